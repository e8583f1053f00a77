#pragma once

// The interchange file's syntax: reading lines with their line ends, choosing the delimiter, splitting a
// line into fields, classifying it by its first field, the definitions of the line types, and turning the
// text of a field into a value of its value type. Both the reader and the writer work through this.

#include "core/values/BalType.h"
#include "exchange/KeywordTables.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QIODevice;

namespace exchange {

// Value types of the fields.
enum ValueType : uint16_t {
    kValueNone = 1,
    kValueMoney = 2,
    kValueText = 3,
    kValueReal = 4,
    kValueDate = 5,
    kValueStamp = 6,
    kValueAccountType = 7,
    kValueFlag = 8,
    kValueLong = 9,
    kValueShort = 10,
    kValuePeriod = 11,
    kValueTransType = 12,
    kValueRecordId = 13,
    kValueCleared = 14,
    kValueReimb = 15,
    kValueItemType = 16,
    kValueExtra = 17,
    kValueQuantity = 18,
};

// Line types the reader itself gives.
inline constexpr uint16_t kLineUnknown = 1;
inline constexpr uint16_t kLineComment = 2;
inline constexpr uint16_t kLineDefinition = 3;
inline constexpr uint16_t kLineInSkippedSection = 28;

// A line holds at most this many bytes before its line end.
inline constexpr int kMaxLineBytes = 8190;
// A definition holds at most this many columns after its first.
inline constexpr int kMaxColumns = 128;

// Reads the lines of a file: a line ends at the first CR (a LF right after it belongs to the end) or,
// when the bytes read hold no CR, at the first LF; a last line without an end ends with the file. A line
// that finds no end within 8191 bytes is cut there and the rest read as a further line.
class LineReader {
public:
    explicit LineReader(QIODevice& in) : in_(in) {}
    // False at the end of the file.
    bool next(QByteArray* line, bool* tooLong);

private:
    // Holds more than a line's most past the next line's start, or the rest of the file.
    void fill();

    QIODevice& in_;
    // Read in large pieces, so that a line costs no read and no buffer of its own.
    std::vector<char> buffer_;
    size_t at_ = 0;
    size_t end_ = 0;
    bool atEnd_ = false;
};

// The delimiter a line chooses: tab or comma, the first met outside double quotes; 0 when the line
// leaves the choice open (a comment, or a line with neither).
char ChooseDelimiter(const QByteArray& line);
// The values of the fields of a line (delimiter 0 splits at tabs).
std::vector<QByteArray> SplitFields(const QByteArray& line, char delimiter);

// A date as the file gave it, and the date it means.
struct LxfDate {
    bool null = true;        // no date (also month 0 or day 0)
    bool outOfRange = false; // a date that is not a day of 1/1/1928 to 12/31/2099
    int month = 0;
    int day = 0;
    int year = 0; // years since 1900
    QByteArray text;
};
LxfDate ConvertDate(const QByteArray& text);
// The text of a field: UTF-8 or else Mac Roman; "\n" becomes a line feed and "\\" one backslash.
QString ConvertText(const QByteArray& text);
// An amount or quantity in the program's number locale; a trailing "%" makes a percent amount; empty
// text gives the empty amount. Text that is no amount gives the empty amount and `ok` false.
BalType ConvertAmount(const QByteArray& text, bool quantity, bool* ok = nullptr);
// The leading decimal number of the text (0 without digits), held within the given bounds.
int64_t ConvertInteger(const QByteArray& text, int64_t low, int64_t high);
double ConvertReal(const QByteArray& text);

struct LxfField {
    uint16_t field = 1;
    uint16_t type = kValueNone;
    QByteArray raw;
    BalType amount;
    QString text;
    LxfDate date;
    int64_t integer = 0;
    double real = 0;
};

struct LxfRecord {
    uint16_t lineType = kLineUnknown;
    uint32_t lineNumber = 0;
    std::vector<LxfField> fields;
};

struct Column {
    uint16_t field = 1;
    uint16_t type = kValueNone;
};

struct Definition {
    uint16_t lineType = kLineUnknown;
    QByteArray keyword;
    bool defined = false;
    std::vector<Column> columns;
};

// What a line turned into.
struct LineResult {
    uint16_t lineType = kLineUnknown; // of the line (3 for a definition, 28 when in a section switched off)
    bool hasRecord = false;
    bool splitIdsDropped = false; // a split definition dropped its split numbers while they were in use
    bool columnsCut = false;      // a definition had more than 128 columns
    QByteArray definedKeyword;
};

// The reading state of one file: definitions, delimiter, sections and split numbers.
class FormatState {
public:
    explicit FormatState(const KeywordTables& tables);
    // Every line type gets its default definition; the delimiter is open, sections on, split numbers off.
    void reset();
    void setSectionSelector(const QByteArray& selector) { selector_ = selector; }

    // Reads one line (without its end) into the record.
    LineResult readLine(const QByteArray& line, uint32_t lineNumber, LxfRecord* record);

    uint16_t classify(const QByteArray& firstField) const;
    const Definition& definition(uint16_t lineType) const { return definitions_[lineType]; }
    char delimiter() const { return delimiter_; }
    bool sectionsOn() const { return sectionsOn_; }
    bool splitIdsInUse() const { return splitIds_; }
    const KeywordTables& tables() const { return tables_; }

private:
    void define(uint16_t lineType, const std::vector<QByteArray>& fields, LineResult* result);
    void fillRecord(uint16_t lineType, const std::vector<QByteArray>& fields, LxfRecord* record) const;
    LxfField convert(const Column& column, const QByteArray& text) const;

    const KeywordTables& tables_;
    QHash<QByteArray, uint16_t> keywords_;
    Definition definitions_[kLineTypeCount];
    QByteArray selector_;
    char delimiter_ = 0;
    bool sectionsOn_ = true;
    bool splitIds_ = false;
};

// ---- Writing

// The text of a value as the writer writes it: double quotes become apostrophes, a CR a LF, a backslash
// two and a LF the two characters backslash and "n"; trailing blanks go; a value holding a tab or comma
// is put in double quotes.
QByteArray WriteTextValue(const QString& text);
// The same appended to out, from the text or from its UTF-8 bytes.
void AppendTextValue(std::string& out, QStringView text);
void AppendTextValue(std::string& out, QByteArrayView utf8);
// An amount or quantity as the program formats money; empty for the empty amount.
QString WriteAmount(const BalType& amount);
// "month/day/year" with a two-digit year; 0/0/0 for the null date.
QByteArray WriteDate(int month, int day, int yearSince1900, bool fourDigitYear = false);
// The same with the year of today given (a writer of many dates reads the clock once); 0 reads it.
QByteArray WriteDate(int month, int day, int yearSince1900, bool fourDigitYear, int thisFullYear);
// The same appended to out.
void AppendDate(std::string& out, int month, int day, int yearSince1900, bool fourDigitYear,
                int thisFullYear);

} // namespace exchange
