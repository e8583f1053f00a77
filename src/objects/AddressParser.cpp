/*
 * Splits an address block of five lines into streets, city, state, postal code, country, note and
 * telephone, and composes such parts back into lines. Parse reads from the bottom up and leaves
 * its results in the parser's members as well as in the detail; ComposeAddressBlock takes an
 * unchanged detail's parts from those members. The country row found on the way picks the scanner,
 * validator, check and composer, so a country on a low line changes how the lines above it are
 * read. Parse does not reset the members first, so a new block needs a new parser.
 */
#include "objects/AddressParser.h"

#include "core/base/CString.h"
#include "core/base/CarbonResourceMgr.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace objects {

namespace {

constexpr size_t kLineMax = kAddrLineSize - 1; // 41
// In bytes, and one less than a line buffer holds, so a line that passed fits() is not cut when
// SetAddrField stores it.
constexpr size_t kComposeMax = 40;
// Words past the twentieth are left out. A line of 41 bytes made of single letters with spaces
// between them has 21 words, so its last one is dropped.
constexpr int kMaxTokens = 20;
constexpr int16_t kNoteKeywordsList = 14406;

// Character classes of the default locale: bytes of 128 and above are never letters, digits or space.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Changes ASCII letters only and leaves the bytes of accented letters alone; the country and state
// lookups use folded() instead.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lowerAscii(text[i]) != lowerAscii(prefix[i]))
            return false;
    return true;
}
// Counts bytes, not characters, and may return less than max so that no UTF-8 character is split.
std::string cut(std::string_view s, size_t max) {
    return std::string(Utf8Prefix(s, max));
}
// One trailing comma dropped.
std::string_view withoutTrailingComma(std::string_view s) {
    if (!s.empty() && s.back() == ',')
        s.remove_suffix(1);
    return s;
}
// Folds case beyond ASCII, which the accented state forms need: "Québec" and "QUÉBEC" give the
// same key. The tables and the lookups both go through here, so a change applies to both sides at
// once.
QString folded(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toCaseFolded();
}

// ---- Countries

enum class Validator { US, Canada, General, UK, Germany, Dutch, Sweden, China };
// Names the parts an address must have to count as complete; the rules themselves are in
// AddressBlockParser::check.
enum class Check { CityStateZip, ZipCity, City, NotParsed };
// The order the parts are written in: "Austin, TX 78701" for the first, "75001 Paris" for the
// second.
enum class Composer { CityStateZip, ZipCityState };
// How runScanner takes the words of a city line apart. The first two look for the postal code at
// the end, the next three at the start.
enum class ScanKind {
    CityStateZip,
    CanadianCityStateZip,
    ZipCity,
    DutchZipCity,
    SwedishZipCity,
    Chinese,
    Skip
};

// One row for each way of writing a country, so the United States has five rows that share one set
// of rules. The pointers lead to string literals and stay valid for the whole run.
struct CountryRow {
    const char* name;
    const char* stored; // the text written into the country field, when it differs from the name
    ScanKind scanner;
    Validator validator;
    Check check;
    Composer composer;
};

// Names that share the same four rules, used only while the table is built. In each pair the first
// text is what is looked up and the second what is stored, or nullptr when both are the same.
struct CountryGroup {
    ScanKind scanner;
    Validator validator;
    Check check;
    Composer composer;
    std::vector<std::pair<const char*, const char*>> names;
};

// Flattens the groups into one row per name and sorts the rows. A row number is just a position in
// the sorted result, so adding a name shifts the numbers after it; code that needs a certain
// country looks it up by name, as usRow does.
std::vector<CountryRow> buildCountries() {
    using S = ScanKind;
    using V = Validator;
    using C = Check;
    using K = Composer;
    const std::vector<CountryGroup> groups{
        {S::CityStateZip,
         V::US,
         C::CityStateZip,
         K::CityStateZip,
         {{"U.S.A.", "USA"},
          {"United States", "USA"},
          {"United States of America", "USA"},
          {"US", "USA"},
          {"USA", nullptr}}},
        {S::CanadianCityStateZip, V::Canada, C::CityStateZip, K::CityStateZip, {{"Canada", nullptr}}},
        {S::CityStateZip,
         V::General,
         C::CityStateZip,
         K::CityStateZip,
         {{"Australia", nullptr}, {"India", nullptr}, {"Mexico", nullptr}}},
        {S::CityStateZip,
         V::UK,
         C::ZipCity,
         K::CityStateZip,
         {{"England", nullptr},
          {"Great Britain", nullptr},
          {"Scotland", nullptr},
          {"UK", nullptr},
          {"United Kingdom", nullptr},
          {"Wales", nullptr}}},
        {S::CityStateZip,
         V::General,
         C::ZipCity,
         K::CityStateZip,
         {{"Brunei", nullptr},
          {"Brunei Darussalam", nullptr},
          {"Bulgaria", nullptr},
          {"Colombia", nullptr},
          {"Costa Rica", nullptr},
          {"Egypt", nullptr},
          {"Indonesia", nullptr},
          {"Jamaica", nullptr},
          {"Nicaragua", nullptr},
          {"Panama", nullptr},
          {"Russian Federation", nullptr},
          {"Saudi Arabia", nullptr},
          {"Serbia and Montenegro", nullptr},
          {"Singapore", nullptr},
          {"Slovenia", nullptr},
          {"South Africa", nullptr}}},
        {S::CityStateZip,
         V::General,
         C::City,
         K::CityStateZip,
         {{"Bahrain", nullptr},
          {"Ireland", nullptr},
          {"New Zealand", nullptr},
          {"Peru", nullptr},
          {"Venezuela", nullptr}}},
        {S::ZipCity,
         V::General,
         C::ZipCity,
         K::ZipCityState,
         {{"Argentina", nullptr},
          {"Austria", nullptr},
          {"Belarus", nullptr},
          {"Belgium", nullptr},
          {"Bolivia", nullptr},
          {"Bosnia and Herzegovina", nullptr},
          {"Brazil", nullptr},
          {"Chile", nullptr},
          {"Croatia", nullptr},
          {"Czech", nullptr},
          {"Czech Republic", nullptr},
          {"Denmark", nullptr},
          {"Dominican Republic", nullptr},
          {"Ecuador", nullptr},
          {"Estonia", nullptr},
          {"Finland", nullptr},
          {"France", nullptr},
          {"Greece", nullptr},
          {"Greenland", nullptr},
          {"Guatemala", nullptr},
          {"Hong Kong", nullptr},
          {"Hungary", nullptr},
          {"Iceland", nullptr},
          {"Israel", nullptr},
          {"Italy", nullptr},
          {"Jordan", nullptr},
          {"Kuwait", nullptr},
          {"Latvia", nullptr},
          {"Lebanon", nullptr},
          {"Liechtenstein", nullptr},
          {"Lithuania", nullptr},
          {"Luxembourg", nullptr},
          {"Macau", nullptr},
          {"Malaysia", nullptr},
          {"Monaco", nullptr},
          {"Morocco", nullptr},
          {"Norway", nullptr},
          {"Oman", nullptr},
          {"Paraguay", nullptr},
          {"Poland", nullptr},
          {"Portugal", nullptr},
          {"Qatar", nullptr},
          {"Romania", nullptr},
          {"Russia", nullptr},
          {"Slovak Republic", nullptr},
          {"Slovakia", nullptr},
          {"Spain", nullptr},
          {"Switzerland", nullptr},
          {"Syrian Arab Republic", nullptr},
          {"Turkey", nullptr},
          {"U.A.E.", nullptr},
          {"UAE", nullptr},
          {"Ukraine", nullptr},
          {"United Arab Emirates", nullptr},
          {"Uruguay", nullptr},
          {"Yemen", nullptr}}},
        {S::ZipCity, V::General, C::ZipCity, K::CityStateZip, {{"Macedonia", nullptr}}},
        {S::ZipCity,
         V::General,
         C::City,
         K::ZipCityState,
         {{"Kenya", nullptr}, {"Philippines", nullptr}, {"Vietnam", nullptr}}},
        {S::ZipCity, V::Germany, C::ZipCity, K::ZipCityState, {{"Germany", nullptr}}},
        {S::DutchZipCity,
         V::Dutch,
         C::ZipCity,
         K::ZipCityState,
         {{"Holland", nullptr}, {"Netherlands", "The Netherlands"}}},
        {S::SwedishZipCity, V::Sweden, C::ZipCity, K::ZipCityState, {{"Sweden", nullptr}}},
        {S::Chinese,
         V::China,
         C::City,
         K::CityStateZip,
         {{"China", nullptr},
          {"P.R.O.C.", nullptr},
          {"PROC", nullptr},
          {"R.O.C.", nullptr},
          {"ROC", nullptr},
          {"Taiwan", nullptr}}},
        {S::Skip,
         V::General,
         C::NotParsed,
         K::CityStateZip,
         {{"Japan", nullptr},
          {"North Korea", nullptr},
          {"Pakistan", nullptr},
          {"Republic of Korea", "South Korea"},
          {"South Korea", nullptr},
          {"Thailand", nullptr}}},
    };
    std::vector<CountryRow> rows;
    for (const CountryGroup& g : groups)
        for (const auto& [name, stored] : g.names)
            rows.push_back({name, stored, g.scanner, g.validator, g.check, g.composer});
    // Sorted by the folded name, so capitals do not affect the order in which AddressCountryName
    // lists the rows.
    std::sort(rows.begin(), rows.end(),
              [](const CountryRow& a, const CountryRow& b) { return folded(a.name) < folded(b.name); });
    return rows;
}

// Built at the first call and constant from then on, so row numbers and references into it hold
// until the program ends.
const std::vector<CountryRow>& countries() {
    static const std::vector<CountryRow> rows = buildCountries();
    return rows;
}

const QHash<QString, int32_t>& countryIndex() {
    static const QHash<QString, int32_t> index = [] {
        QHash<QString, int32_t> h;
        const auto& rows = countries();
        for (size_t i = 0; i < rows.size(); ++i)
            h.insert(folded(rows[i].name), int32_t(i));
        return h;
    }();
    return index;
}

// Returns -1 for empty or unknown text. A single comma at the end is dropped but nothing else is,
// so "usa," is found while "usa." is not.
int32_t countryRowOf(std::string_view text) {
    text = withoutTrailingComma(Utf8Prefix(text, 127));
    if (text.empty())
        return -1;
    return countryIndex().value(folded(text), -1);
}

// The country assumed until another is read. "US" has to stay in the table: a result of -1 would
// later be used as an index into countries().
int32_t usRow() {
    static const int32_t row = countryRowOf("US");
    return row;
}

// ---- States

constexpr std::array<const char*, 79> kStateTexts{
    "",   "AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "HI", "IA", "ID", "IL",
    "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE", "NH",
    "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA", "PR", "RI", "SC", "SD", "TN", "TX", "UT", "VA",
    "VT", "WA", "WI", "WV", "WY", "",   "AB", "BC", "MB", "NB", "NF", "NS", "NT", "NU", "ON", "PE",
    "QC", "SK", "YT", "ZZ", "",   "AA", "AE", "AP", "AS", "GU", "MH", "FM", "MP", "PW", "VI"};

// The code is the index into kStateTexts, so the two tables must change together: 5 is "CA" there
// and lists "CALIF" here. Codes 53 and 68 have an empty text there, and 67 has a text but no forms
// here.
struct StateForms {
    int16_t code;
    const char* forms; // separated by '|'
};

// Every form a state or province is written in, by code.
const StateForms kStateForms[] = {
    {1, "A.K.|AK|AK.|ALASKA"},
    {2, "AL|AL.|ALA|ALA.|ALABAMA"},
    {3, "A.R.|AR|AR.|ARK|ARK.|ARKANSAS"},
    {4, "A.Z.|ARIZ|ARIZ.|ARIZONA|AZ|AZ."},
    {5, "C.A.|CA|CA.|CALIF|CALIF.|CALIFORNIA"},
    {6, "C.O.|CO|CO.|COL|COL.|COLO|COLO.|COLORADO"},
    {7, "C.T.|CONN|CONN.|CONNECTICUT|CT|CT."},
    {8, "D. C.|D.C.|DC|DC.|DIST. OF CO.|DISTRICT OF COLUMBIA"},
    {9, "D.E.|DE|DE.|DEL|DEL.|DELAWARE"},
    {10, "F.L.|FL|FL.|FLA|FLA.|FLORIDA"},
    {11, "G.A.|GA|GA.|GEORG|GEORG.|GEORGIA"},
    {12, "H.A.|H.I.|HA|HA.|HAW|HAW.|HAWAII|HI|HI."},
    {13, "I.A.|IA|IA.|IO|IO.|IOWA|IW|IW."},
    {14, "I.D.|ID|ID.|IDA|IDA.|IDAHO"},
    {15, "I.L.|IL|IL.|ILL|ILL.|ILLINOIS"},
    {16, "I.N.|IN|IN.|IND|IND.|INDIANA"},
    {17, "K.S.|KAN|KAN.|KANS|KANS.|KANSAS|KS|KS."},
    {18, "K.Y.|KEN|KEN.|KENT|KENT.|KENTUCKY|KY|KY."},
    {19, "L.A.|LA|LA.|LOU|LOU.|LOUIS|LOUIS.|LOUISIANA"},
    {20, "M.A.|MA|MA.|MASS|MASS.|MASSACHUSETTS"},
    {21, "M.D.|MARY|MARY.|MARYL|MARYL.|MARYLAND|MD|MD."},
    {22, "M.E.|MAINE|ME|ME."},
    {23, "M.I.|MI|MI.|MICH|MICH.|MICHIGAN"},
    {24, "M.N.|MINN|MINN.|MINNESOTA|MN|MN."},
    {25, "M.O.|MISSOURI|MO|MO."},
    {26, "M.S.|MISS|MISS.|MISSISSIPPI|MS|MS."},
    {27, "M.T.|MON|MON.|MONT|MONT.|MONTANA|MT|MT."},
    {28, "N CAROLINA|N. C.|N. CAROLINA|N.C.|NC|NC.|NORTH CAROLINA"},
    {29, "N DAK|N DAK.|N DAKOTA|N. D.|N. DAK|N. DAK.|N. DAKOTA|N.D.|ND|ND.|NORTH DAKOTA"},
    {30, "NE|NE.|NEB|NEB.|NEBRASKA"},
    {31, "N HAMP|N HAMP.|N HAMPSHIRE|N. H.|N. HAMP|N. HAMP.|N. HAMPSHIRE|N.H.|NEW HAMPSHIRE|NH|NH."},
    {32, "N JERSEY|N. J.|N. JERSEY|N.J.|NEW JERSEY|NJ|NJ."},
    {33, "N MEX|N MEX.|N. M.|N. MEX|N. MEX.|N.M.|NEW MEXICO|NM|NM."},
    {34, "N.V.|NEV|NEV.|NEVADA|NV|NV."},
    {35, "N YORK|N. Y.|N. YORK|N.Y.|NEW YORK|NY|NY."},
    {36, "O.H.|OH|OH.|OHIO"},
    {37, "O.K.|OK|OK.|OKLA|OKLA.|OKLAHOMA"},
    {38, "O.R.|OR|OR.|OREG|OREG.|OREGON"},
    {39, "P.A.|PA|PA.|PENN|PENN.|PENNA|PENNA.|PENNSYLVANIA"},
    {40, "PR"},
    {41, "R ISLAND|R. I.|R. ISLAND|R.I.|RHODE ISLAND|RI|RI."},
    {42, "S CAROLINA|S. C.|S. CAROLINA|S.C.|SC|SC.|SOUTH CAROLINA"},
    {43, "S DAK|S DAK.|S DAKOTA|S. D.|S. DAK|S. DAK.|S. DAKOTA|S.D.|SD|SD.|SOUTH DAKOTA"},
    {44, "TENN|TENN.|TENNESSEE|TN|TN."},
    {45, "T.X.|TEX|TEX.|TEXAS|TX|TX."},
    {46, "U.T.|UT|UT.|UTAH"},
    {47, "V.A.|VA|VA.|VIR|VIR.|VIRG|VIRG.|VIRGINIA"},
    {48, "V.T.|VER|VER.|VERM|VERM.|VERMONT|VT|VT."},
    {49, "W.A.|WA|WA.|WASH|WASH.|WASHINGTON"},
    {50, "W.I.|WI|WI.|WIS|WIS.|WISC|WISC.|WISCONSIN"},
    {51, "W VIR|W VIR.|W VIRG|W VIRG.|W VIRGINIA|W. V.|W. VIR|W. VIR.|W. VIRG|W. VIRG.|W. VIRGINIA|W.V.|"
         "WEST VIRGINIA|WV|WV."},
    {52, "W.Y.|WY|WY.|WYOM|WYOM.|WYOMING"},
    {54, "AB|AB.|ALB|ALB.|ALBERTA|ALTA|ALTA."},
    {55, "B-C|B.-C|B.-C.|B.C|B.C.|BC|BRIT-COLUMBIA|BRIT COLUMBIA|BRIT.-COLUMBIA|BRIT. COLUMBIA|"
         "BRITISH-COLUMBIA|BRITISH COLUMBIA|C-B|C.-B|C.-B.|C.B|C.B.|CB|COLOMBIE-BRIT|COLOMBIE-BRIT.|"
         "COLOMBIE-BRITANIQUE|COLOMBIE-BRITANNIQUE|COLOMBIE BRIT|COLOMBIE BRIT.|COLOMBIE BRITANIQUE|"
         "COLOMBIE BRITANNIQUE"},
    {56, "MAN|MAN.|MANIT|MANIT.|MANITOBA|MB|MB."},
    {57, "N-B|N.-B|N.-B.|N.B|N.B.|NB|NEW-BRUNSWICK|NEW BRUNSWICK|NOUV-BRUNSWICK|NOUV BRUNSWICK|"
         "NOUV.-BRUNSWICK|NOUV. BRUNSWICK|NOUVEAU-BRUNSWICK|NOUVEAU BRUNSWICK"},
    {58, "NEWFOUNDLAND|NF|NF.|NFLD|T-N|T.-N|T.-N.|T.N|T.N.|TERRE-NEUVE|TERRE NEUVE"},
    {59, "N-E|N-\u00C9|N-S|N.-E|N.-\u00C9|N.-E.|N.-\u00C9.|N.-S|N.-S.|N.E|N.\u00C9|N.E.|N.\u00C9.|N.S|N.S.|"
         "NOUV-ECOSSE|NOUV-\u00C9COSSE|NOUV ECOSSE|NOUV \u00C9COSSE|NOUV.-ECOSSE|NOUV.-\u00C9COSSE|"
         "NOUV. ECOSSE|NOUV. \u00C9COSSE|NOUVELLE-ECOSSE|NOUVELLE-\u00C9COSSE|NOUVELLE ECOSSE|"
         "NOUVELLE \u00C9COSSE|NOVA-SCOTIA|NOVA SCOTIA|NS"},
    {60, "N-T|N-W-T|N-W-T.|N.-T|N.-T.|N.-W.-T.|N.T|N.T.|N.W.T.|NORD-OUEST|NORD OUEST|"
         "NORTHWEST-TERRITORIES|NORTHWEST-TERRITORY|NORTHWEST TERRITORIES|NORTHWEST TERRITORY|NT|NWT|NWT.|"
         "T-N-O|T-N-O.|T-NO|T-NO.|T.-N.-O.|T.-N.O.|T.N.-O.|T.N.O.|TERRITOIRE-DU-NORD-OUEST|"
         "TERRITOIRE-NORD-OUEST|TERRITOIRE DU NORD-OUEST|TERRITOIRE DU NORD OUEST|TERRITOIRE NORD-OUEST|"
         "TERRITOIRE NORD OUEST|TERRITOIRES-DU-NORD-OEST|TERRITOIRES-NORD-OUEST|TERRITOIRES DU NORD-OEST|"
         "TERRITOIRES DU NORD OEST|TERRITOIRES NORD-OUEST|TERRITOIRES NORD OUEST|TN-O|TN-O.|TNO|TNO."},
    {61, "NU|NUN|NUNAVUT"},
    {62, "ON|ON.|ONT|ONT.|ONTARIO"},
    {63, "I-P-E|I-P-\u00C9|I-P-E.|I-P-\u00C9.|I.-P.-E.|I.-P.-\u00C9.|I.P.E.|I.P.\u00C9.|"
         "ILE-DU-PRINCE-EDOUARD|ILE-DU-PRINCE-\u00C9DOUARD|ILE-DU-PRINCE-EDWARD|ILE DU PRINCE-EDOUARD|"
         "ILE DU PRINCE-\u00C9DOUARD|ILE DU PRINCE-EDWARD|ILE DU PRINCE EDOUARD|ILE DU PRINCE \u00C9DOUARD|"
         "ILE DU PRINCE EDWARD|IPE|IP\u00C9|IPE.|IP\u00C9.|P-E|P-E-I|P-E-I.|P-E.|P.-E.|P.-E.-I.|P.E.|"
         "P.E.I.|PE|PE.|PEI|PEI.|PRINCE-EDWARD-ISLAND|PRINCE EDWARD ISLAND"},
    {64, "P.Q.|PQ|PQ.|QC|QC.|QUE|QU\u00C9|QUE.|QU\u00C9.|QUEBEC|QU\u00C9BEC"},
    {65, "SASK|SASK.|SASKATCHEWAN|SK|SK."},
    {66, "TERRITOIRE-DU-YUKON|TERRITOIRE DU YUKON|TERRITOIRES-DU-YUKON|TERRITOIRES DU YUKON|Y-T|Y-T.|Y.-T|"
         "Y.-T.|Y.K.|Y.T|Y.T.|YK|YK.|YT|YT.|YUK|YUK.|YUKON|YUKON-TERRITORIES|YUKON-TERRITORY|"
         "YUKON TERRITORIES|YUKON TERRITORY"},
    {69, "AA"},
    {70, "AE"},
    {71, "AP"},
    {72, "AMERICAN SAMOA|AS"},
    {73, "GU|GUAM"},
    {74, "MARSHALL ISLANDS|MH"},
    {75, "FM|MICRONESIA"},
    {76, "MP|NORTH MARIANA ISLANDS"},
    {77, "PALAU|PW"},
    {78, "U.S. VIRGIN ISLANDS|U.S.V.I.|US VIRGIN ISLANDS|USVI|V.I.|VI|VIRGIN ISLANDS"},
};

// Maps the folded form to its code, built at the first call. A form listed under two codes would
// end up with the later one, since insert replaces the earlier value.
const QHash<QString, int16_t>& stateIndex() {
    static const QHash<QString, int16_t> index = [] {
        QHash<QString, int16_t> h;
        for (const StateForms& s : kStateForms) {
            for (const QString& form : QString::fromUtf8(s.forms).split(u'|'))
                h.insert(form.toCaseFolded(), s.code);
        }
        return h;
    }();
    return index;
}

// ---- Postal-code fallbacks

struct Fallback {
    Validator validator;
    const char* country; // nullptr: names none
};
// Tried in this order when the code does not fit the current country. US has to come before
// General, which would accept "12345" too but names no country.
constexpr Fallback kFallbacks[] = {{Validator::US, "US"},         {Validator::Canada, "Canada"},
                                   {Validator::General, nullptr}, {Validator::Germany, "Germany"},
                                   {Validator::UK, "England"},    {Validator::Sweden, "Sweden"}};

// Tells only whether the text has the shape of such a code; no list of real codes is consulted.
bool validate(Validator v, std::string_view s) {
    switch (v) {
    case Validator::US:
        return IsValidZipUS(s);
    case Validator::Canada:
        return IsValidZipCanada(s);
    case Validator::General:
        return IsValidZipGeneral(s);
    case Validator::UK:
        return IsValidZipUK(s);
    case Validator::Germany:
        return IsValidZipGermany(s);
    case Validator::Dutch:
        return IsValidZipDutch(s);
    case Validator::Sweden:
        return IsValidZipSweden(s);
    case Validator::China:
        return IsValidZipChina(s);
    }
    return false;
}

// Matches a pattern of 'A' letters, '9' digits and ' ' separators (space or hyphen) at the text's start.
bool matchesPattern(std::string_view s, std::string_view pattern) {
    // Text after the pattern is not looked at, so a caller that wants an exact match has to
    // compare the size as well.
    if (s.size() < pattern.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = s[i];
        switch (pattern[i]) {
        case 'A':
            if (!isAlpha(c))
                return false;
            break;
        case '9':
            if (!isDigit(c))
                return false;
            break;
        default:
            if (c != ' ' && c != '-')
                return false;
        }
    }
    return true;
}

// True for an empty view too, so a minimum length is the caller's to check; IsValidZipGeneral asks
// for four characters before it calls this.
bool allDigitsOrHyphens(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return isDigit(c) || c == '-'; });
}

// The separator goes in only once something has been written, so an empty first part does not
// leave one at the front.
std::string joinLines(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty())
            out += sep;
        out += p;
    }
    return out;
}

// The line being composed, and the lines written so far (five at most).
struct BlockWriter {
    // The caller's own vector, which may already hold street lines; those count towards the limit.
    std::vector<std::string>& lines;
    bool overflow = false;
    // A line too many is dropped and noted in overflow instead of being reported at once, so a
    // composer has to look at overflow after its last write.
    void write(const std::string& line) {
        if (lines.size() >= kAddrBlockLines) {
            overflow = true;
            return;
        }
        lines.push_back(line);
    }
    bool full() const { return lines.size() >= kAddrBlockLines; }
};

// Counts UTF-8 bytes, so an accented letter uses up two of the 40.
bool fits(size_t n) {
    return n <= kComposeMax;
}

// Appends 'part' after 'sep' when the result fits; answers whether it did.
bool appendIfFits(std::string& pending, std::string_view sep, const std::string& part) {
    // Leaves pending untouched when it refuses, so the caller can try again with a shorter
    // separator: 37 bytes, ", " and a state of two make 41 and fail, while "," makes 40 and fits.
    if (!fits(pending.size() + sep.size() + part.size()))
        return false;
    pending += sep;
    pending += part;
    return true;
}

// A note after the other lines; with all five used lines 4 and 5 share one line.
int32_t placeNote(BlockWriter& w, const std::string& note) {
    if (note.empty())
        return 0;
    if (!w.full()) {
        w.write(note);
        return 0;
    }
    // The fifth line is freed for the note by joining it to the fourth. Lines of 20 and 19 bytes
    // make 40 with the space and fit; one byte more is refused, and both lines stay as they were.
    const std::string joined = w.lines[3] + " " + w.lines[4];
    if (!fits(joined.size()))
        return kAddrDoesNotFit;
    w.lines[3] = joined;
    w.lines[4] = note;
    return 0;
}

// An "@" after the first character and the first "." after the "@". A dot before the "@" is taken for
// a contact's written name, so such a line stays where the user typed it.
bool looksLikeEmail(const QString& s) {
    const qsizetype at = s.indexOf(u'@');
    return at >= 1 && s.indexOf(u'.') > at;
}

std::string utf8(const QString& s) {
    return s.toUtf8().toStdString();
}
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

// ---- Fields

std::string_view Utf8Prefix(std::string_view text, size_t max) {
    if (text.size() <= max)
        return text;
    // text[n] is the first byte left out, and the cut is good only if a character starts there.
    // "café" has five bytes; with max 4 the byte left out is the second half of "é", so n goes
    // back to 3 and the result is "caf".
    size_t n = max;
    // Back off continuation bytes so that no character is split.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// The size includes the closing zero, so a buffer of 42 takes 41 bytes of text. A size of 0 has to
// return early, since size - 1 would wrap round to a huge number. The text must not overlap the
// field, as the bytes go through memcpy.
void SetAddrField(char* field, size_t size, std::string_view text) {
    if (size == 0)
        return;
    const std::string_view kept = Utf8Prefix(text, size - 1);
    std::memcpy(field, kept.data(), kept.size());
    field[kept.size()] = '\0';
}

// Empties each text by zeroing its first byte alone; old bytes stay behind it, so details have to
// be compared as strings and not as memory. showDetails is taken from the preferences, 0 without
// them, and is also the return value.
int16_t AddressDetailType::Clear() {
    for (auto& l : blockLines)
        l[0] = '\0';
    for (auto& l : editLines)
        l[0] = '\0';
    for (auto& s : street)
        s[0] = '\0';
    allStreets[0] = city[0] = state[0] = postalCode[0] = country[0] = note[0] = telephone[0] = '\0';
    stateCode = 0;
    result = 0;
    changed = 0;
    const Prefs* prefs = PrefGetPref();
    showDetails = prefs && prefs->showAddressDetails() ? 1 : 0;
    return showDetails;
}

// Copies the parts but not the block lines, the edit lines, allStreets or result, which keep the
// values of this detail.
void AddressDetailType::CopyFieldsFrom(const AddressDetailType& o) {
    std::memcpy(street, o.street, sizeof street);
    std::memcpy(city, o.city, sizeof city);
    std::memcpy(state, o.state, sizeof state);
    std::memcpy(postalCode, o.postalCode, sizeof postalCode);
    std::memcpy(country, o.country, sizeof country);
    std::memcpy(note, o.note, sizeof note);
    std::memcpy(telephone, o.telephone, sizeof telephone);
    stateCode = o.stateCode;
    showDetails = o.showDetails;
    changed = o.changed;
}

// ---- Parser

AddressBlockParser::AddressBlockParser(const char* const lines[kAddrBlockLines]) {
    init(lines);
}

// Turns the detail's two-dimensional array into the pointers that init takes. init copies the
// text, so the array is not needed afterwards.
AddressBlockParser::AddressBlockParser(const char (&lines)[kAddrBlockLines][kAddrLineSize]) {
    const char* ptrs[kAddrBlockLines];
    for (size_t i = 0; i < kAddrBlockLines; ++i)
        ptrs[i] = lines[i];
    init(ptrs);
}

void AddressBlockParser::init(const char* const lines[kAddrBlockLines]) {
    for (size_t i = 0; i < kAddrBlockLines; ++i) {
        // A null pointer counts as an empty line, and a longer line is cut to 41 bytes.
        const std::string_view in =
            Utf8Prefix(lines[i] ? std::string_view(lines[i]) : std::string_view(), kLineMax);
        std::string out;
        size_t added = 0;
        for (size_t k = 0; k < in.size(); ++k) {
            out += in[k];
            const bool spaced = k + 1 < in.size() && (in[k + 1] == ' ' || in[k + 1] == '\t');
            // A comma gets a space after it, so that words split there, while the line still fits.
            if (in[k] == ',' && k + 1 < in.size() && !spaced && in.size() + added + 1 <= kLineMax) {
                // "Austin,TX 78701" becomes "Austin, TX 78701", which tokenize can split into
                // three words. The count in added keeps several commas together from pushing the
                // line past 41 bytes.
                out += ' ';
                ++added;
            }
        }
        m_lines[i] = out;
    }
    for (uint16_t k = 0; k < 4; ++k) {
        // The list counts from 1. A word that cannot be had becomes empty, and isNoteLine skips
        // empty words because an empty prefix would match every line.
        const char* word = GetIndStringPtr(kNoteKeywordsList, uint16_t(k + 1));
        m_keywords[k] = word ? word : "";
    }
    m_countryRow = usRow();
}

// Stores -1 for a name that is not in the table, and returns it. The row is used as an index
// without a check, so after -1 a valid row must be set, for instance with SetDefaultCountryIndex,
// before parsing or composing.
int32_t AddressBlockParser::SetCountryIndex(std::string_view text) {
    m_countryRow = countryRowOf(text);
    return m_countryRow;
}

void AddressBlockParser::SetDefaultCountryIndex() {
    m_countryRow = usRow();
}

// Replaces the words of the line read before. The positions passed to the scan methods refer to
// m_tokens, so they are valid only until the next call. Runs of spaces count as one gap.
int AddressBlockParser::tokenize(size_t line) {
    m_tokens.clear();
    const std::string& s = m_lines[line];
    size_t i = 0;
    while (i < s.size() && int(m_tokens.size()) < kMaxTokens) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ')
            ++j;
        if (j > i)
            m_tokens.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return int(m_tokens.size());
}

// Joins the words from "from" up to but not including "to", with one space between them. Positions
// outside the line are clipped, so an empty or reversed range gives an empty string.
std::string AddressBlockParser::concatTokens(int from, int to) const {
    std::string out;
    for (int i = std::max(from, 0); i < to && i < int(m_tokens.size()); ++i) {
        if (!out.empty())
            out += ' ';
        out += m_tokens[size_t(i)];
    }
    return out;
}

bool AddressBlockParser::isNoteLine(std::string_view line) const {
    for (const std::string& k : m_keywords)
        if (!k.empty() && startsWithNoCase(line, k))
            return true;
    return false;
}

// Wants exactly ten digits with spaces, hyphens and one bracketed group at the very start. In
// "(212) 555-0100" 14 characters are read, and 10 + 2 separators + 2 brackets is 14, so it passes.
// "1-212-555-0100" also reads 14 but allows only 10 + 3, so it fails. A match is stored in
// m_telephone as a side effect.
bool AddressBlockParser::isPhoneNumberLine(std::string_view line) {
    if (line.size() < 10)
        return false;
    bool open = false;
    bool closed = false;
    bool digit = false;
    size_t counted = 0;
    size_t read = 0;
    for (; read < line.size(); ++read) {
        const size_t i = read;
        const char c = line[i];
        if (isDigit(c)) {
            digit = true;
        } else if (c == ' ' || c == '-') {
            ++counted;
        } else if (c == '(') {
            // A bracket counts only as the first character. One further on is read but not added
            // to the sum, so the comparison below fails.
            open = open || i == 0;
        } else if (c == ')') {
            closed = closed || open;
        } else {
            break;
        }
    }
    const size_t brackets = closed ? 2 : open ? 1 : 0;
    // What follows the number (an extension, a word) does not count.
    if (!digit || read != 10 + counted + brackets)
        return false;
    // Taken from the whole line, so an extension after the number is kept as far as 21 bytes
    // reach.
    m_telephone = cut(line, 21);
    return true;
}

// Tries one or two words as a postal code, first by the rules of the current country and then by
// those in kFallbacks. m_zip is emptied at the start, so an empty m_zip afterwards means that
// nothing matched.
void AddressBlockParser::scanZip(int from, int to) {
    m_zip.clear();
    if (to - from < 1 || to - from > 2)
        return;
    const std::string join = concatTokens(from, to);
    const CountryRow& row = countries()[size_t(m_countryRow)];
    if (validate(row.validator, join)) {
        m_zip = cut(join, kLineMax);
        return;
    }
    for (const Fallback& f : kFallbacks) {
        if (f.validator == row.validator || !validate(f.validator, join))
            continue;
        const std::string rest = lowered(concatTokens(from, int(m_tokens.size())));
        for (std::string_view word : {"fax", "tel", "ph", "data"}) {
            if (rest.starts_with(word)) {
                m_zipOfOtherCountry = false; // a telephone line
                return;
            }
        }
        m_zip = cut(join, kLineMax);
        // Stays set for the rest of the parse, and Parse reports it at the end. The row follows
        // the code only while no country has been read, because a written country outranks one
        // that is merely inferred. m_country stays empty, so no country is added that the user did
        // not type.
        m_zipOfOtherCountry = true;
        if (m_country.empty() && f.country)
            m_countryRow = countryRowOf(f.country);
        return;
    }
}

// Sets m_state and m_stateCode together, or leaves both empty when the words are no known state.
int16_t AddressBlockParser::scanState(int from, int to) {
    m_state.clear();
    m_stateCode = 0;
    const std::string join = concatTokens(from, to);
    int16_t code = GetStateTypeFromString(join);
    // With two words around a comma either one may be the state. In "Austin, TX, Travis" the words
    // after the city are "TX, Travis", which is unknown as a whole, but "TX," alone gives 45.
    if (code == 0 && to - from == 2 && join.find(',') != std::string::npos) {
        code = GetStateTypeFromString(m_tokens[size_t(from)]);
        if (code == 0)
            code = GetStateTypeFromString(m_tokens[size_t(from + 1)]);
    }
    if (code != 0) {
        // Stores the short form from the table, so "Calif." comes out as "CA".
        m_state = StateNameFromStateType(code);
        m_stateCode = code;
    }
    return code;
}

// Splits at the first word that ends in a comma, and without one looks for a state in the last
// word and then in the last two. "Raleigh North Carolina" fails on "Carolina", matches on "North
// Carolina" and leaves "Raleigh" as the city. "New York" alone is read as the state, with an empty
// city. Returns the state's code, or 0.
int16_t AddressBlockParser::scanCityState(int from, int to) {
    m_city.clear();
    m_state.clear();
    m_stateCode = 0;
    if (to <= from)
        return 0;
    for (int i = from; i < to; ++i) {
        if (!m_tokens[size_t(i)].ends_with(','))
            continue;
        // The comma stays on the city here; Parse and ComposeAddressBlock drop it when they hand
        // the city out.
        m_city = cut(concatTokens(from, i + 1), kLineMax);
        if (i + 1 >= to)
            return 0;
        const int16_t code = scanState(i + 1, to);
        // Text after the comma that is no known state is kept only for ParsePreserveState. Its
        // code stays 0, so check() still counts the state as missing.
        if (code == 0 && m_keepUnrecognisedState)
            m_state = cut(concatTokens(i + 1, to), kLineMax);
        return code;
    }
    int stateFrom = to - 1;
    int16_t code = scanState(to - 1, to);
    if (code == 0 && to - from >= 2) {
        stateFrom = to - 2;
        code = scanState(to - 2, to);
    }
    // Without a state the whole range is the city.
    m_city = cut(concatTokens(from, code != 0 ? stateFrom : to), kLineMax);
    return code;
}

// For countries where the text after the city is not matched against the state list: whatever
// follows the first comma goes into m_state as written, and the code stays 0.
void AddressBlockParser::scanCity(int from, int to) {
    m_city.clear();
    m_state.clear();
    m_stateCode = 0;
    for (int i = from; i < to; ++i) {
        if (m_tokens[size_t(i)].ends_with(',')) {
            m_city = cut(concatTokens(from, i + 1), kLineMax);
            m_state = cut(concatTokens(i + 1, to), kLineMax);
            return;
        }
    }
    m_city = cut(concatTokens(from, to), kLineMax);
}

// Tries the last word, then the last two, three and four, and returns how many words stand before
// the country: n when none was found, 0 when the line is nothing else. "United States of America"
// matches at four words, is stored as "USA" and returns 0.
int AddressBlockParser::scanCountry(int n) {
    for (int m = 1; m <= 4 && m <= n; ++m) {
        const std::string join = concatTokens(n - m, n);
        if (m == 4 && join.find(',') != std::string::npos)
            break;
        const int32_t row = countryRowOf(join);
        if (row < 0)
            continue;
        const CountryRow& r = countries()[size_t(row)];
        // The stored text wins over the one that was typed, so "Republic of Korea" becomes "South
        // Korea".
        m_country = cut(r.stored ? r.stored : r.name, 21);
        m_countryRow = row;
        return n - m;
    }
    return n;
}

// Used when no word passed as a postal code. In "Boston MA 021" the whole line shows no state, but
// without the last word "MA" is found and "Boston" is the city. The third try leaves out two
// words, for a code that was written in two parts.
bool AddressBlockParser::scanCityStateZipNoZip(int from, int to) {
    if (scanCityState(from, to) != 0)
        return true;
    if (to - 1 > from && scanCityState(from, to - 1) != 0)
        return true;
    if (to - from > 2 && scanCityState(from, to - 2) != 0)
        return true;
    // The tries above have overwritten the members, so the whole range is set again as the city.
    m_city = cut(concatTokens(from, to), kLineMax);
    m_state.clear();
    m_stateCode = 0;
    return false;
}

// Reads the words "from" to "to" by the rules of the current country; n is the word count of the
// whole line, so to < n means that a country followed them. The return value tells whether a state
// was recognised, and Parse goes by the members instead. depth counts how often the line has been
// handed to another country's rules.
bool AddressBlockParser::runScanner(int from, int to, int n, int depth) {
    // Skip is let through even with no words, because it still has to set m_stopScanning.
    if (to <= from && countries()[size_t(m_countryRow)].scanner != ScanKind::Skip)
        return false;
    switch (countries()[size_t(m_countryRow)].scanner) {
    case ScanKind::CityStateZip:
    case ScanKind::CanadianCityStateZip: {
        const bool canadian = countries()[size_t(m_countryRow)].scanner == ScanKind::CanadianCityStateZip;
        const int32_t rowBefore = m_countryRow;
        int zipFrom = to - 1;
        scanZip(to - 1, to);
        if (m_zip.empty() && to - from >= 2) {
            // A code may be two words: in "K1A 0B1" the last word alone matches nothing, and both
            // together pass as Canadian.
            zipFrom = to - 2;
            scanZip(to - 2, to);
        }
        if (m_zip.empty())
            return scanCityStateZipNoZip(from, to);
        if (!canadian) {
            // The postal code told another country: its own rules read the line.
            if (m_countryRow != rowBefore && depth < 2) {
                // "London SW1A 1AA" starts with the US rules; the code passes only as a UK one, so
                // the row becomes England and the line is read again, giving the city "London".
                // The depth limit keeps two countries from passing the line back and forth without
                // end.
                runScanner(from, to, n, depth + 1);
                return false;
            }
            return zipFrom > from && scanCityState(from, zipFrom) != 0;
        }
        int before = zipFrom;
        // The country may stand before the code. In "Ottawa ON Canada K1A 0B1" the word "Canada"
        // is stepped over, so that "ON" is the last word scanCityState sees.
        if (before > from && lowered(m_tokens[size_t(before - 1)]) == "canada") {
            --before;
            if (m_country.empty())
                m_country = countries()[size_t(m_countryRow)].name;
        }
        if (before <= from) {
            // The line held no more than the code, so the city is left to a line above.
            m_city.clear();
            return false;
        }
        return scanCityState(from, before) != 0;
    }
    case ScanKind::ZipCity:
        // The code is the first word alone. If it does not pass, as in a line without a code, the
        // whole range is taken as the city.
        scanZip(from, from + 1);
        scanCity(m_zip.empty() ? from : from + 1, to);
        return false;
    case ScanKind::DutchZipCity:
        // scanCountry matches "Netherlands" by itself, which leaves the "The" before it at the end
        // of the range. It is dropped here so that it does not become part of the city.
        if (to - from >= 1 && lowered(m_tokens[size_t(to - 1)]) == "the")
            --to;
        if (to <= from)
            return false;
        // A Dutch code takes two words, such as "1012 AB". std::min keeps the range inside a line
        // of one word.
        scanZip(from, std::min(from + 2, to));
        scanCity(m_zip.empty() ? from : std::min(from + 2, to), to);
        return false;
    case ScanKind::SwedishZipCity:
        // The code is two words here as well, such as "123 45", and the city starts at the third.
        scanZip(from, std::min(from + 2, to));
        scanCity(m_zip.empty() ? from : from + 2, to);
        return false;
    case ScanKind::Chinese:
        if (from == 0 && to < n) {
            // Words in front of the country on the same line are kept with it: "Taiwan R.O.C."
            // matches on "R.O.C." and is stored whole. No city is set, so it is left to the lines
            // above.
            m_country = cut(concatTokens(0, to + 1), 21);
            return false;
        }
        scanZip(to - 1, to);
        if (!m_zip.empty()) {
            if (to - 1 > from)
                scanCity(from, to - 1);
        } else {
            scanCity(from, to);
            if (m_city == "HONG KONG") {
                m_state = m_city;
                m_city.clear();
            }
        }
        return false;
    case ScanKind::Skip:
        // Keeps what stands before the country on its line as the city. Nothing is taken apart for
        // these countries, and the lines the scan has not reached become streets.
        if (from == 0 && to < n)
            m_city = cut(concatTokens(0, to), kLineMax);
        m_stopScanning = true;
        return false;
    }
    return false;
}

// Compares the parts found with those the country needs. The state is judged by its code, so a
// region kept as plain text does not count as one.
int32_t AddressBlockParser::check() const {
    const bool c = !m_city.empty();
    const bool s = m_stateCode != 0;
    const bool z = !m_zip.empty();
    switch (countries()[size_t(m_countryRow)].check) {
    case Check::CityStateZip:
        // Holds when all three parts are there and also when none is, so a block without a city
        // line is not an error.
        if (c == s && s == z)
            return 0;
        if (s && !c && !z)
            return kAddrOnlyState;
        if (z && !c && !s)
            return kAddrOnlyZip;
        if (c && !s && !z)
            return kAddrOnlyCity;
        // From here exactly two of the three parts are present, since none, one and three are
        // dealt with above.
        if (c && s)
            return kAddrZipMissing;
        if (c && z)
            return kAddrStateMissing;
        return kAddrCityMissing;
    case Check::ZipCity:
        // Both parts or neither; a state plays no role in these countries.
        if (c == z)
            return 0;
        return c ? kAddrZipMissing : kAddrCityMissing;
    case Check::City:
        return c ? 0 : kAddrCityMissing;
    case Check::NotParsed:
        return kAddrNotParsed;
    }
    return 0;
}

int32_t AddressBlockParser::ParsePreserveState(AddressDetailType& detail, bool scanAll) {
    // Nothing switches this off again, so later parses with the same parser keep such text as
    // well.
    m_keepUnrecognisedState = true;
    return Parse(detail, scanAll);
}

// Walks the lines from the last to the first and fills the members, then sorts the unused lines
// into streets and copies the whole into the detail. Without scanAll the first line is left out.
// The return value, also stored in detail.result, is 0 or the code of what is missing.
int32_t AddressBlockParser::Parse(AddressDetailType& detail, bool scanAll) {
    const int first = scanAll ? 0 : 1;
    int phoneLine = -1;
    int movedAside = -1;
    int stoppedAt = -1; // the line the scan stopped on, not used by the scan
    // Finds the nearest line above i that holds text, or -1 when there is none within the range
    // scanned.
    auto openAbove = [&](int i) {
        for (int j = i - 1; j >= first; --j)
            if (!m_lines[size_t(j)].empty())
                return j;
        return -1;
    };
    int i = int(kAddrBlockLines) - 1;
    while (i >= first) {
        const std::string& line = m_lines[size_t(i)];
        if (line.empty()) {
            --i;
            continue;
        }
        // Once the city is known, or the country's rules ended the scan, this line and those above
        // it are streets.
        if (m_stopScanning || !m_city.empty()) {
            stoppedAt = i;
            break;
        }
        // The number goes into the note as well as m_telephone, and marking the line as the note's
        // keeps it out of the streets. The test on phoneLine comes first because isPhoneNumberLine
        // overwrites m_telephone when it matches.
        if (phoneLine < 0 && isPhoneNumberLine(line)) {
            phoneLine = i;
            m_note = cut(line, kLineMax);
            m_noteLine = i;
            --i;
            continue;
        }
        if (m_noteLine < 0 && isNoteLine(line)) {
            m_note = cut(line, kLineMax);
            m_noteLine = i;
            --i;
            continue;
        }
        // A line below gave a state but no city, so this whole line is the city. With "New York"
        // above "NY 10001" this is what keeps "New York" from being read as a state.
        if (!m_state.empty()) {
            m_city = cut(line, kLineMax);
            --i;
            continue;
        }
        int n = tokenize(size_t(i));
        if (n == 0) {
            --i;
            continue;
        }
        // A line below held just the postal code, so the city and state are looked for here.
        if (!m_zip.empty()) {
            scanCityState(0, n);
            --i;
            continue;
        }
        // k is the number of words in front of the country; 0 means that the country had the line
        // to itself.
        int k = n;
        if (m_country.empty()) {
            k = scanCountry(n);
            if (k == 0) {
                --i;
                continue;
            }
        }
        runScanner(0, k, n);
        if (m_stopScanning && m_city.empty()) {
            stoppedAt = i;
            break;
        }
        int above = openAbove(i);
        // The line is finished when it gave a postal code, when its country asks for nothing more,
        // when one line has already been set aside, or when nothing is left above it.
        if (!m_zip.empty() || check() == 0 || movedAside >= 0 || above < 0) {
            --i;
            continue;
        }
        // This line is incomplete on its own: the line above may hold the city, state and postal code.
        if (m_noteLine < 0 && isNoteLine(m_lines[size_t(above)])) {
            // A note between the two lines is taken now, so that the line above it can be tried.
            m_note = cut(m_lines[size_t(above)], kLineMax);
            m_noteLine = above;
            above = openAbove(above);
            if (above < 0) {
                --i;
                continue;
            }
        }
        // What this line gave is kept while the line above is tried. In a block that ends with
        // "Springfield IL 62701" and "Building 7", the last line first passes as a city; the line
        // above then yields a state and a code, so "Building 7" is set aside and "Springfield"
        // becomes the city.
        const std::string keptCity = m_city;
        const std::string keptState = m_state;
        const int16_t keptCode = m_stateCode;
        m_city.clear();
        // Written back without the country's words, so that a line set aside does not repeat the
        // country in the note or a street.
        m_lines[size_t(i)] = concatTokens(0, k);
        n = tokenize(size_t(above));
        if (n == 0) {
            i = above;
            continue;
        }
        k = n;
        if (m_country.empty()) {
            k = scanCountry(n);
            if (k == 0) {
                movedAside = i;
                i = above - 1;
                continue;
            }
        }
        runScanner(0, k, n);
        // The line above is the real city line, so the one below it is set aside and the scan goes
        // on above both.
        if (!m_state.empty() || !m_zip.empty()) {
            movedAside = i;
            i = above - 1;
            continue;
        }
        // The line above held neither a state nor a code, so the first reading stands. If it had a
        // city, the next turn of the loop stops at the line above and makes it a street.
        m_city = keptCity;
        m_state = keptState;
        m_stateCode = keptCode;
        m_lines[size_t(above)] = concatTokens(0, k);
        i = above;
    }
    if (stoppedAt >= first) {
        for (int j = first; j <= stoppedAt; ++j) {
            const std::string& line = m_lines[size_t(j)];
            if (line.empty() || j == m_noteLine || j == movedAside)
                continue;
            // The first three street slots fill in order, and the fourth takes what comes after
            // them.
            auto freeSlot = std::find_if(m_street.begin(), m_street.begin() + 3,
                                         [](const std::string& s) { return s.empty(); });
            if (freeSlot != m_street.begin() + 3)
                *freeSlot = line;
            else
                m_street[3] = line;
        }
    }
    // A block with the single line "Reception" is first read as a city and ends up as the first
    // street. If both of the first two street slots are taken, the city stays.
    if (!m_city.empty() && m_zip.empty() && m_stateCode == 0) {
        // A lone city is a street line.
        if (m_street[0].empty() && m_street[1].empty()) {
            m_street[0] = m_city;
            m_city.clear();
        } else if (m_street[1].empty()) {
            m_street[1] = m_city;
            m_city.clear();
        }
    }
    // The line set aside is kept rather than lost: as the note if there is none, otherwise in a
    // free street slot, and failing that joined to the fourth street.
    if (movedAside >= 0) {
        const std::string& aside = m_lines[size_t(movedAside)];
        if (m_note.empty()) {
            m_note = aside;
        } else if (auto freeSlot = std::find_if(m_street.begin(), m_street.end(),
                                                [](const std::string& s) { return s.empty(); });
                   freeSlot != m_street.end()) {
            *freeSlot = aside;
        } else {
            m_street[3] = cut(m_street[3] + " " + aside, kLineMax);
        }
    }

    for (size_t s = 0; s < 4; ++s)
        SetAddrField(detail.street[s], kAddrLineSize, m_street[s]);
    // Stops at the first empty street, since the slots are filled from the front.
    std::string all = m_street[0];
    for (size_t s = 1; s < 4 && !m_street[s].empty(); ++s)
        all += " " + m_street[s];
    SetAddrField(detail.allStreets, sizeof detail.allStreets, all);
    // The sizes given here and below as numbers must not exceed the arrays declared in
    // AddressDetailType, or SetAddrField writes past their end.
    SetAddrField(detail.city, 50, withoutTrailingComma(m_city));
    SetAddrField(detail.state, 50,
                 m_stateCode == 0 ? withoutTrailingComma(m_state) : std::string_view(m_state));
    SetAddrField(detail.postalCode, 20, m_zip);
    SetAddrField(detail.country, 30, m_country);
    SetAddrField(detail.note, sizeof detail.note, m_note);
    SetAddrField(detail.telephone, sizeof detail.telephone, m_telephone);
    detail.stateCode = m_stateCode;
    // Checked after a lone city has become a street, so a US block of streets alone gives 0.
    int32_t result = check();
    // Reported only when no part is missing, so a missing part takes precedence.
    if (result == 0 && m_zipOfOtherCountry)
        result = kAddrZipOfOtherCountry;
    detail.result = result;
    return result;
}

// ---- Composing

int32_t AddressBlockParser::composeCityStateZip(std::vector<std::string>& out, const std::string& city,
                                                const std::string& state, const std::string& zip,
                                                const std::string& country, const std::string& note) {
    // The vector already holds the street lines. pending is the line being built, and it goes into
    // the block when the next part no longer fits.
    BlockWriter w{out};
    std::string pending = city;
    if (!state.empty()) {
        if (pending.empty())
            pending = state;
        else if (!appendIfFits(pending, ", ", state) && !appendIfFits(pending, ",", state)) {
            w.write(pending);
            pending = state;
        }
    }
    if (!zip.empty()) {
        if (appendIfFits(pending, " ", zip)) {
            // With the code the city line is complete. A code that does not fit starts a line of
            // its own, which the country may share.
            w.write(pending);
            pending.clear();
        } else {
            w.write(pending);
            pending = zip;
        }
    } else {
        w.write(pending);
        pending.clear();
    }
    if (!country.empty()) {
        if (w.full()) {
            if (!fits(w.lines[4].size() + 1 + country.size()))
                return kAddrDoesNotFit;
            // With five lines used, the country goes behind the text of the last one, if 40 bytes
            // allow it.
            w.lines[4] += " " + country;
        } else if (note.empty() && w.lines.size() <= 3 && !pending.empty()) {
            // Three lines or fewer and no note leave room for two more, so the code and the
            // country each get their own line. Otherwise they share one if they fit.
            w.write(pending);
            w.write(country);
        } else if (pending.empty()) {
            w.write(country);
        } else if (appendIfFits(pending, " ", country)) {
            w.write(pending);
        } else {
            w.write(pending);
            w.write(country);
        }
        pending.clear();
    } else if (!pending.empty()) {
        w.write(pending);
    }
    // Tested before the note is placed, since a line has already been lost by then and adding the
    // note would not bring it back.
    if (w.overflow)
        return kAddrDoesNotFit;
    const int32_t r = placeNote(w, note);
    return w.overflow ? kAddrDoesNotFit : r;
}

// Builds "code city, state" and puts the country behind it. The three parts share one line as long
// as they fit in 40 bytes, and a part that does not fit begins the next line.
int32_t AddressBlockParser::composeZipCityState(std::vector<std::string>& out, const std::string& city,
                                                const std::string& state, const std::string& zip,
                                                const std::string& country, const std::string& note) {
    BlockWriter w{out};
    std::string pending = zip;
    // An empty part adds neither text nor separator, so a missing code does not leave a space in
    // front of the city.
    auto add = [&](std::string_view sep, const std::string& part) {
        if (part.empty())
            return;
        if (pending.empty())
            pending = part;
        else if (!appendIfFits(pending, sep, part)) {
            w.write(pending);
            pending = part;
        }
    };
    add(" ", city);
    if (!state.empty()) {
        if (pending.empty())
            pending = state;
        else if (!appendIfFits(pending, ", ", state) && !appendIfFits(pending, ",", state)) {
            w.write(pending);
            pending = state;
        }
    }
    if (!country.empty()) {
        if (w.full()) {
            if (!pending.empty() || !fits(w.lines[4].size() + 1 + country.size()))
                return kAddrDoesNotFit;
            w.lines[4] += " " + country;
        } else if (pending.empty()) {
            w.write(country);
        } else if (appendIfFits(pending, ",", country)) {
            // The country follows a bare comma: "75001 Paris" and "France" make 11 + 1 + 6 = 18
            // bytes, "75001 Paris,France". A later parse puts the space after the comma back in
            // init and finds the country as the last word.
            w.write(pending);
        } else {
            w.write(pending);
            w.write(country);
        }
    } else if (!pending.empty()) {
        w.write(pending);
    }
    if (w.overflow)
        return kAddrDoesNotFit;
    const int32_t r = placeNote(w, note);
    return w.overflow ? kAddrDoesNotFit : r;
}

// Writes the composed block into detail.editLines. A changed detail supplies its own fields and
// edit lines, while an unchanged one is composed from what this parser read, so Parse has to run
// first in that case.
int32_t AddressBlockParser::ComposeAddressBlock(AddressDetailType& detail, const AddressDetailType* kept) {
    // A changed country picks the composer anew, with the US layout for a name not in the table.
    // If kept is null or has the same country, the row the parser already has stays in force.
    if (detail.changed && kept && GlueCompare(detail.country, kept->country) != 0) {
        const int32_t row = countryRowOf(detail.country);
        m_countryRow = row >= 0 ? row : usRow();
    }
    std::vector<std::string> lines;
    std::string city, state, zip, country, note;
    if (detail.changed) {
        size_t used = 0;
        for (size_t i = 0; i < kAddrBlockLines; ++i)
            if (detail.editLines[i][0] != '\0')
                used = i + 1;
        for (size_t i = 0; i < used; ++i)
            lines.emplace_back(detail.editLines[i]);
        city = detail.city;
        state = detail.state;
        zip = detail.postalCode;
        country = detail.country;
        note = detail.note;
        if (used == kAddrBlockLines) {
            const bool more =
                !city.empty() || !state.empty() || !zip.empty() || !country.empty() || !note.empty();
            // Leaves before the edit lines are written, so they stay exactly as the user typed
            // them.
            return more ? kAddrDoesNotFit : 0; // a full block with nothing to add is kept as it is
        }
    } else {
        for (size_t s = 0; s < 4 && !m_street[s].empty(); ++s)
            lines.push_back(m_street[s]);
        // The parts as the parse hands them out: a city's own comma is not written twice.
        city = withoutTrailingComma(m_city);
        state = m_stateCode == 0 ? withoutTrailingComma(m_state) : std::string_view(m_state);
        zip = m_zip;
        country = m_country;
        note = m_note;
    }
    const int32_t r = countries()[size_t(m_countryRow)].composer == Composer::CityStateZip
                          ? composeCityStateZip(lines, city, state, zip, country, note)
                          : composeZipCityState(lines, city, state, zip, country, note);
    // Done after a failure too, so the edit lines then hold what could be composed. Lines without
    // text are emptied.
    for (size_t i = 0; i < kAddrBlockLines; ++i)
        SetAddrField(detail.editLines[i], kAddrLineSize, i < lines.size() ? lines[i] : std::string());
    return r;
}

// ---- Front

int32_t NameParser::ParseAddress(AddressDetailType& detail) {
    AddressBlockParser parser(detail.blockLines);
    return parser.Parse(detail, true);
}

int32_t NameParser::ComposeAddressBlock(AddressDetailType& detail, const AddressDetailType* kept) {
    AddressBlockParser parser(detail.blockLines);
    // An unchanged detail is composed from its block's parts: the parser reads them first.
    if (!detail.changed) {
        // Parsed into a copy, because only the parts left in the parser are wanted and the
        // caller's fields should not change.
        AddressDetailType parsed = detail;
        parser.Parse(parsed, true);
    }
    return parser.ComposeAddressBlock(detail, kept);
}

// Reads the address and the ship-to block of a record and overwrites the city, region, postal
// code, country, note and street fields of both. After that it looks for an e-mail address, but
// only if the record has none.
void NameParser::ParseANameEntry(Name& record) {
    for (int set = 0; set < 2; ++set) {
        const std::array<QString, 5>& block = set == 0 ? record.addr : record.shipTo;
        AddressDetailType detail;
        detail.Clear();
        for (size_t i = 0; i < kAddrBlockLines; ++i)
            detail.setBlockLine(i, block[i]);
        ParseAddress(detail);
        // Compares the streets with the record's name and company, so those have to be filled in
        // before this method is called.
        CopyStreetsAndSkipNames(record, detail, set);
        record.city[size_t(set)] = QString::fromUtf8(detail.city);
        record.region[size_t(set)] = QString::fromUtf8(detail.state);
        record.postalCode[size_t(set)] = QString::fromUtf8(detail.postalCode);
        record.country[size_t(set)] = QString::fromUtf8(detail.country);
        (set == 0 ? record.note : record.shipToNote) = QString::fromUtf8(detail.note);
    }
    if (!record.email.isEmpty())
        return;
    if (looksLikeEmail(record.contact2)) {
        record.email = record.contact2;
        // The address is moved out of contact2, whereas one found in a custom field below is
        // copied and stays there too.
        record.contact2 = EmptyText();
        return;
    }
    for (const QString& field : record.customField) {
        // Only the first 29 characters are looked at and copied.
        const QString head = field.left(29);
        if (looksLikeEmail(head)) {
            record.email = head;
            return;
        }
    }
}

// ---- Free functions

std::array<QString, kAddrBlockLines>
ComposeAddrBlockFromAddrFields(const QString& company, const QString& salutation, const QString& first,
                               const QString& middle, const QString& last, const QString& street1,
                               const QString& street2, const QString& street3, const QString& street4,
                               const QString& city, int16_t stateCode, const QString& zip,
                               const QString& country, const QString& note, const QString& stateText) {
    std::vector<std::string> lines;
    auto free = [&] { return lines.size() < kAddrBlockLines; };
    // Cuts a long line at 41 bytes rather than refusing it; nothing here reports an error.
    auto put = [&](const std::string& s) { lines.push_back(cut(s, kLineMax)); };
    if (!company.isEmpty())
        put(utf8(company));
    if (!first.isEmpty() || !last.isEmpty()) {
        std::string line;
        // A part that would take the line past 40 bytes is left out whole, and a shorter one after
        // it may still go in.
        for (const QString* part : {&salutation, &first, &middle}) {
            const std::string p = utf8(*part);
            if (!p.empty() && line.size() + p.size() + 1 <= kComposeMax)
                line += p + " ";
        }
        const std::string l = utf8(last);
        if (!l.empty() && line.size() + l.size() <= kComposeMax)
            line += l;
        put(line);
    }
    // The first street line is dropped when it contains both the first and the last name, in
    // whatever order, so the name does not appear twice.
    const bool repeatsName = !lines.empty() && !first.isEmpty() && !last.isEmpty() &&
                             street1.contains(first) && street1.contains(last);
    if (!street1.isEmpty() && !repeatsName && free())
        put(utf8(street1));
    for (const QString* s : {&street2, &street3, &street4})
        if (!s->isEmpty() && free())
            put(utf8(*s));
    if (free()) {
        const std::string c = utf8(city);
        // The text of the state code comes first; the typed text is used only when the code has
        // none.
        std::string s(StateNameFromStateType(stateCode));
        if (s.empty())
            s = utf8(stateText.trimmed());
        const std::string z = utf8(zip);
        // Gives "Austin, TX 78701" with all three parts, "TX 78701" without the city and "Austin,
        // 78701" without the state.
        std::string line;
        if (!c.empty() && !s.empty())
            line = c + ", " + s + (z.empty() ? "" : " " + z);
        else if (!s.empty())
            line = z.empty() ? s : s + " " + z;
        else if (!c.empty())
            line = z.empty() ? c : c + ", " + z;
        else
            line = z;
        put(line);
    }
    // A full block takes the country at the end of its last line, cut at 41 bytes, while a note is
    // written only if a line is still free.
    if (!country.isEmpty()) {
        if (free())
            put(utf8(country));
        else
            lines.back() = cut(lines.back() + " " + utf8(country), kLineMax);
    }
    if (!note.isEmpty() && free())
        put(utf8(note));
    std::array<QString, kAddrBlockLines> out;
    for (size_t i = 0; i < kAddrBlockLines; ++i)
        out[i] = i < lines.size() ? qs(lines[i]) : EmptyText();
    return out;
}

// Fills the record's four street fields from the parsed streets without the lines that only repeat
// the company or the person. A set of 0 means the first address, another value the second.
void CopyStreetsAndSkipNames(Name& record, const AddressDetailType& detail, int set) {
    const size_t k = set == 0 ? 0 : 1;
    std::array<QString*, 4> fields{&record.street1[k], &record.street2[k], &record.street3[k],
                                   &record.street4[k]};
    for (QString* f : fields)
        *f = EmptyText();
    // Built from the parts when both first and last name are there, with the middle initial
    // between them; otherwise the name is compared as it is stored.
    QString person = record.name;
    if (!record.first.isEmpty() && !record.last.isEmpty()) {
        person = record.first + u' ';
        if (!record.mi.isEmpty())
            person += record.mi + u' ';
        person += record.last;
    }
    for (size_t i = 0; i < 4; ++i) {
        const QString line = QString::fromUtf8(detail.street[i]);
        // The whole line must match, capitals included, so a street that merely contains the name
        // is kept.
        if (line != record.companyName && line != person)
            *fields[i] = line;
    }
    // Closed up: no empty street line before one with text.
    for (size_t i = 0; i < 3; ++i) {
        // If the company stood in the first line and the third was blank, the fields hold "", "5
        // Elm St", "", "Suite 2"; the loop moves them up to "5 Elm St", "Suite 2" and two empty
        // ones.
        if (!fields[i]->isEmpty())
            continue;
        for (size_t j = i + 1; j < 4; ++j) {
            if (!fields[j]->isEmpty()) {
                *fields[i] = *fields[j];
                *fields[j] = EmptyText();
                break;
            }
        }
    }
}

// Returns 0 for empty or unknown text. One comma at the end is dropped, so "Calif.," gives 5.
int16_t GetStateTypeFromString(std::string_view text) {
    text = withoutTrailingComma(Utf8Prefix(text, 127));
    if (text.empty())
        return 0;
    return stateIndex().value(folded(text), 0);
}

std::string GetStateStringInfoRev2(int16_t code, const char* text) {
    // The text passed in counts only when the code is 0; for another code the table decides, and a
    // code outside it gives an empty string.
    if (code != 0 || !text)
        return std::string(StateNameFromStateType(code));
    return text;
}

std::string_view StateNameFromStateType(int16_t code) {
    // The view leads to a string literal and stays valid. Negative codes, 0 and those past the
    // table give an empty text.
    return code > 0 && size_t(code) < kStateTexts.size() ? kStateTexts[size_t(code)] : "";
}

void ParseAddressCityStateZip(std::string_view line, std::string& city, int16_t& stateCode,
                              std::string& zip) {
    AddressDetailType detail;
    detail.Clear();
    // The line goes into the second slot because Parse, called without scanAll, leaves the first
    // one out. A line with just a city name comes back with no city, since Parse turns a lone city
    // into a street.
    detail.setBlockLine(1, line);
    AddressBlockParser parser(detail.blockLines);
    parser.Parse(detail, false);
    city = detail.city;
    stateCode = detail.stateCode;
    zip = detail.postalCode;
}

// Joins the parts that are not empty with single spaces and without a comma, then strips spaces
// from the end: "Austin", "" and "78701" give "Austin 78701".
std::string MergeCityStateZip(std::string_view city, std::string_view state, std::string_view zip,
                              std::string_view country) {
    std::vector<std::string> parts;
    for (std::string_view p : {city, state, zip, country})
        if (!p.empty())
            parts.emplace_back(p);
    std::string out = joinLines(parts, " ");
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Removes the first occurrence of each name, matching capitals exactly; the second name is
// searched for in what the first removal left. Spaces at the front are then dropped, while those
// inside or at the end stay.
std::string ExtractNamesFromStreetAddress(std::string_view text, std::string_view name1,
                                          std::string_view name2) {
    std::string out(text);
    for (std::string_view name : {name1, name2}) {
        if (name.empty())
            continue;
        if (const size_t at = out.find(name); at != std::string::npos)
            out.erase(at, name.size());
    }
    const size_t start = out.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : out.substr(start);
}

// Accepts five digits, or nine with a space, a hyphen or nothing after the fifth: "78701",
// "78701-1234" and "787011234". Spaces in front are skipped, but text behind the code makes it
// fail.
bool IsValidZipUS(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    if (!matchesPattern(s, "99999"))
        return false;
    s.remove_prefix(5);
    if (s.empty())
        return true;
    if (s.front() == ' ' || s.front() == '-')
        s.remove_prefix(1);
    return s.size() == 4 && matchesPattern(s, "9999");
}

// The gap in the middle may be a space, a hyphen or nothing, as in "K1A0B1". Text behind the sixth
// letter or digit is not checked.
bool IsValidZipCanada(std::string_view s) {
    if (!matchesPattern(s, "A9A"))
        return false;
    s.remove_prefix(3);
    return matchesPattern(s, " 9A9") || matchesPattern(s, "9A9");
}

bool IsValidZipUK(std::string_view s) {
    // The separator is required, so "SW1A1AA" is not recognised. As matchesPattern looks only at
    // the start, text after the code does not make it fail.
    for (std::string_view p : {"A9 9AA", "A9A 9AA", "A99 9AA", "AA9 9AA", "AA99 9AA", "AA9A 9AA"})
        if (matchesPattern(s, p))
            return true;
    return false;
}

// Drops a leading "D-" and leaves the rest to the general rule, so the number of digits is not
// held to five.
bool IsValidZipGermany(std::string_view s) {
    if (!s.empty() && !isDigit(s.front()) && s.size() >= 2 && (s[0] == 'D' || s[0] == 'd') && s[1] == '-')
        s.remove_prefix(2);
    return IsValidZipGeneral(s);
}

bool IsValidZipSweden(std::string_view s) {
    if (s.size() >= 3 && (s[0] == 'S' || s[0] == 's') && (s[1] == 'E' || s[1] == 'e') && s[2] == '-')
        s.remove_prefix(3);
    // The extra test on s[3] is needed because matchesPattern would also take a hyphen there.
    // "SE-123 45" passes once its prefix is removed.
    return s.size() == 6 && matchesPattern(s, "999 99") && s[3] == ' ';
}

bool IsValidZipDutch(std::string_view s) {
    return s.size() == 7 && matchesPattern(s, "9999 AA");
}

bool IsValidZipChina(std::string_view s) {
    return s.size() == 6 && matchesPattern(s, "999999");
}

// Wants at least four characters: digits and hyphens after a first digit, or the same after one
// letter and a hyphen, as in "A-1010".
bool IsValidZipGeneral(std::string_view s) {
    if (s.size() < 4)
        return false;
    if (isDigit(s.front()))
        return allDigitsOrHyphens(s.substr(1));
    return isAlpha(s[0]) && s[1] == '-' && allDigitsOrHyphens(s.substr(2));
}

// Counts distinct forms after case folding, not states.
int32_t AddressStateFormCount() {
    return int32_t(stateIndex().size());
}

// Counts the names in the table, so a country with several spellings is counted once for each.
int32_t AddressCountryCount() {
    return int32_t(countries().size());
}

// A row outside the table, such as the -1 of a failed lookup, gives an empty text.
std::string_view AddressCountryName(int32_t row) {
    return row >= 0 && size_t(row) < countries().size() ? countries()[size_t(row)].name : "";
}

} // namespace objects
