#pragma once
// Addresses of names in their two forms: the five-line block the user types and the separate fields
// (street lines, city, state, postal code, country, note). The parser reads a block from the bottom up
// (telephone and note lines, a country, a postal code, a state or province, a city by the country's
// order of those parts); the composers build a block from fields. Texts are UTF-8 bytes held in fixed
// fields; a text too long for its field is cut at a character boundary.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Name;

namespace objects {

// Result codes of a parse or a composition.
inline constexpr int32_t kAddrComplete = 0;
inline constexpr int32_t kAddrCityMissing = 6144;
inline constexpr int32_t kAddrStateMissing = 6145;
inline constexpr int32_t kAddrZipMissing = 6146;
inline constexpr int32_t kAddrOnlyState = 6147;
inline constexpr int32_t kAddrOnlyZip = 6148;
inline constexpr int32_t kAddrOnlyCity = 6149;
inline constexpr int32_t kAddrZipOfOtherCountry = 6150;
inline constexpr int32_t kAddrNotParsed = 6151;
inline constexpr int32_t kAddrDoesNotFit = 6152;

inline constexpr size_t kAddrLineSize = 42; // 41 bytes and the terminating zero
inline constexpr size_t kAddrBlockLines = 5;

// Copies text into a field of size bytes: at most size - 1 bytes, cut at a character boundary, then a zero.
void SetAddrField(char* field, size_t size, std::string_view text);
// The longest start of the text within max bytes that ends at a character boundary.
std::string_view Utf8Prefix(std::string_view text, size_t max);

struct AddressDetailType {
    char blockLines[kAddrBlockLines][kAddrLineSize]{};
    char editLines[kAddrBlockLines][kAddrLineSize]{};
    char street[4][kAddrLineSize]{};
    char allStreets[164]{};
    char city[51]{};
    char state[51]{};
    int16_t stateCode = 0;
    char postalCode[21]{};
    char country[31]{};
    char note[kAddrLineSize]{};
    char telephone[kAddrLineSize]{};
    int16_t showDetails = 0;
    int32_t result = 0;
    uint8_t changed = 0;

    AddressDetailType() = default;
    // A copy is whole: the line sets, all streets and the result too (CopyFieldsFrom copies the fields only).
    AddressDetailType(const AddressDetailType& other) = default;
    AddressDetailType& operator=(const AddressDetailType& other) = default;

    // Empties everything; show details takes the company's preference, which is answered.
    int16_t Clear();
    void CopyFieldsFrom(const AddressDetailType& other);

    void setBlockLine(size_t i, std::string_view text) { SetAddrField(blockLines[i], kAddrLineSize, text); }
    void setBlockLine(size_t i, const QString& text) { setBlockLine(i, std::string_view(text.toUtf8())); }
};

class AddressBlockParser {
public:
    // The five block lines (any of them may be null).
    explicit AddressBlockParser(const char* const lines[kAddrBlockLines]);
    explicit AddressBlockParser(const char (&lines)[kAddrBlockLines][kAddrLineSize]);

    // Parses into the detail; with scanAll false the first line (the name) is left out of the scan.
    int32_t Parse(AddressDetailType& detail, bool scanAll);
    // As Parse, keeping a state text that is not in the state table.
    int32_t ParsePreserveState(AddressDetailType& detail, bool scanAll);
    // Composes the detail's edit lines from its fields; 0 or kAddrDoesNotFit.
    int32_t ComposeAddressBlock(AddressDetailType& detail, const AddressDetailType* kept);

    // The row of the country in the country table, or -1; the parser's country row takes the answer.
    int32_t SetCountryIndex(std::string_view text);
    void SetDefaultCountryIndex();
    int32_t countryIndex() const { return m_countryRow; }

private:
    void init(const char* const lines[kAddrBlockLines]);
    int tokenize(size_t line);
    std::string concatTokens(int from, int to) const;
    bool isNoteLine(std::string_view line) const;
    bool isPhoneNumberLine(std::string_view line);
    void scanZip(int from, int to);
    int16_t scanState(int from, int to);
    int16_t scanCityState(int from, int to);
    void scanCity(int from, int to);
    int scanCountry(int n);
    bool runScanner(int from, int to, int n, int depth = 0);
    bool scanCityStateZipNoZip(int from, int to);
    int32_t check() const;
    int32_t composeCityStateZip(std::vector<std::string>& out, const std::string& city,
                                const std::string& state, const std::string& zip, const std::string& country,
                                const std::string& note);
    int32_t composeZipCityState(std::vector<std::string>& out, const std::string& city,
                                const std::string& state, const std::string& zip, const std::string& country,
                                const std::string& note);

    std::array<std::string, kAddrBlockLines> m_lines;
    std::vector<std::string> m_tokens;
    std::array<std::string, 4> m_street;
    std::string m_city, m_state, m_zip, m_country, m_note, m_telephone;
    std::array<std::string, 4> m_keywords;
    int16_t m_stateCode = 0;
    int32_t m_countryRow = 0;
    int32_t m_noteLine = -1;
    bool m_zipOfOtherCountry = false;
    bool m_stopScanning = false;
    bool m_keepUnrecognisedState = false;
};

// The front the name entries call; each operation makes its own parser.
namespace NameParser {
int32_t ParseAddress(AddressDetailType& detail);
int32_t ComposeAddressBlock(AddressDetailType& detail, const AddressDetailType* kept);
// Fills the record's separate address fields from its two blocks; an e-mail address kept as the second
// contact or in a custom field moves to the e-mail field when that is empty.
void ParseANameEntry(Name& record);
} // namespace NameParser

// A block from separate fields: five lines of at most 41 bytes (empty texts for nothing). A state the
// table does not know is written as `stateText`, so the typed text is not lost.
std::array<QString, kAddrBlockLines> ComposeAddrBlockFromAddrFields(
    const QString& company, const QString& salutation, const QString& first, const QString& middle,
    const QString& last, const QString& street1, const QString& street2, const QString& street3,
    const QString& street4, const QString& city, int16_t stateCode, const QString& zip,
    const QString& country, const QString& note, const QString& stateText = QString());
// The detail's street lines into the record's set (0 main, 1 ship-to), leaving out lines that only
// repeat the company or the person's name, closed up.
void CopyStreetsAndSkipNames(Name& record, const AddressDetailType& detail, int set);

// State codes 0..78 (0 none).
int16_t GetStateTypeFromString(std::string_view text);
inline int16_t GetStateTypeFromString(const QString& text) {
    return GetStateTypeFromString(std::string_view(text.toUtf8()));
}
// The code's text when the code is not 0 or the text is null, else the text.
std::string GetStateStringInfoRev2(int16_t code, const char* text);
std::string_view StateNameFromStateType(int16_t code);
// One line of city, state and postal code.
void ParseAddressCityStateZip(std::string_view line, std::string& city, int16_t& stateCode, std::string& zip);
// The parts that have text joined by single spaces.
std::string MergeCityStateZip(std::string_view city, std::string_view state, std::string_view zip,
                              std::string_view country);
// The text without the first occurrence of name 1, then of name 2, then without leading spaces.
std::string ExtractNamesFromStreetAddress(std::string_view text, std::string_view name1,
                                          std::string_view name2);

bool IsValidZipUS(std::string_view s);
bool IsValidZipCanada(std::string_view s);
bool IsValidZipUK(std::string_view s);
bool IsValidZipGermany(std::string_view s);
bool IsValidZipSweden(std::string_view s);
bool IsValidZipDutch(std::string_view s);
bool IsValidZipChina(std::string_view s);
bool IsValidZipGeneral(std::string_view s);

// The country table: its number of rows and a row's name (for tests and pick lists).
int32_t AddressCountryCount();
int32_t AddressStateFormCount();
std::string_view AddressCountryName(int32_t row);

} // namespace objects
