/*
 * Converts tax tables between an assembler text and a big-endian binary image, in both directions.
 * Parse runs a line-driven Parser that gathers a law and its versions, keeps the steps as text
 * until the version is complete, then resolves labels and data names into operands. Write lays the
 * resulting Table out as header, index, names and linked version blocks, and Read walks those
 * links back into a Table. Print turns a Table into text in the syntax the Parser reads, so the
 * layout offsets in Write and Read, and the syntax in Print and Parser, have to change together.
 */
#include "TaxSource.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

namespace taxasm {

namespace {

// The largest number a 3-byte field holds, 16777215; data numbers, offsets and dates are all
// written in 3 bytes.
constexpr uint32_t kMax24 = 0xFFFFFF;
// A step is named by a 6-bit operand value, so 63 is the highest step number an operand can reach.
constexpr int kMaxSteps = 63;
constexpr size_t kMaxName = 41;
// Write puts the index directly after these bytes, and Read refuses an input shorter than this.
constexpr size_t kHeaderSize = 28;
// Each version block starts with a header of this size; the data of that version follows at once.
constexpr size_t kVersionSize = 44;

// The position in this list is the opcode: JUMP is 3, RETURN 12, and the bracket opcodes are 16 to
// 18. Other code here tests those numbers directly, so reordering or inserting a name changes what
// the programs mean.
const char* const kMnemonics[22] = {"NOP",           "ADD",     "DIV",    "JUMP",   "IFEQ",    "IFLT",
                                    "IFLE",          "IFNE",    "MAX",    "MIN",    "MUL",     "RATE",
                                    "RETURN",        "ROUND",   "STORE",  "SUBPOS", "BRACKET", "BRACKETFLAT",
                                    "BRACKETDEDUCT", "DOLLARS", "RATEOF", "DATA"};

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) {
        ++a;
    }
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) {
        --b;
    }
    return s.substr(a, b - a);
}

std::string upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// Words of a line, a quoted text kept as one word with its quotes.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        size_t j = i;
        if (line[i] == '"') {
            ++j;
            while (j < line.size() && line[j] != '"') {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the word. This can step past the end of the line, which the min below brings
                // back.
                j += line[j] == '\\' ? 2 : 1;
            }
            j = std::min(j + 1, line.size());
        } else {
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) {
                ++j;
            }
        }
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The line without its comment: '#' starts one at the start of a line or before a blank; "#name" is an
// operand (the step number of a label, the number of a data name).
std::string stripComment(const std::string& line) {
    bool quoted = false;
    bool seenText = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A '#' between quotes belongs to the name, so the quotes have to be followed even though
        // nothing else is parsed here.
        if (c == '"' && (i == 0 || line[i - 1] != '\\')) {
            quoted = !quoted;
        } else if (!quoted && c == '#') {
            const bool blankAfter =
                i + 1 >= line.size() || std::isspace(static_cast<unsigned char>(line[i + 1]));
            if (!seenText || blankAfter) {
                return line.substr(0, i);
            }
        }
        // Set only after the test above, so a '#' that is itself the first text of the line still
        // counts as a comment.
        seenText = seenText || !std::isspace(static_cast<unsigned char>(c));
    }
    return line;
}

// Names of the form g12, s3 or d7 are operands; only the name the disassembler gives (d and the data
// number itself, s and the step number itself) may be defined.
bool reservedName(const std::string& name, size_t ownNumber, char ownPrefix) {
    if (name.size() < 2 || (name[0] != 'g' && name[0] != 's' && name[0] != 'd')) {
        return false;
    }
    if (!std::all_of(name.begin() + 1, name.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return false;
    }
    // The data section passes 'd' and the index from 0, the steps pass 's' and the number from 1.
    // The fourth step may thus be labelled s4 but not s5, which would read as another step's
    // result.
    return !(name[0] == ownPrefix && name.substr(1) == std::to_string(ownNumber));
}

// Holds the state of one parse: a line either adds to the open law or version, or closes it and
// opens the next. An object serves for one text, since nothing resets the table or the line
// number.
class Parser {
public:
    Parser(const std::string& fileName, Error* error) : file_(fileName), error_(error) {}
    std::optional<Table> run(const std::string& text);

private:
    // Decides how a line is read. Table is a state inside Data that lasts until the row "end",
    // after which Data resumes.
    enum class Section { Top, Law, Version, Data, Table, Steps };
    // A step as written. Its operands may name labels further down, so they are resolved only when
    // the whole version has been read.
    struct PendingStep {
        int line = 0;
        std::string label;
        std::string mnemonic;
        std::vector<std::string> operands;
    };
    // The optionals tell a field that was not written from one written as 0, which agree() needs
    // to compare only what a version really states.
    struct LawFields {
        std::optional<std::string> name;
        std::optional<uint32_t> type, jurisdiction, payer;
    };

    // Returns false so that a caller can report and give up in one statement. The error carries
    // line_, so code checking something read earlier moves line_ there first.
    bool fail(const std::string& message) {
        if (error_) {
            *error_ = Error{file_, line_, message};
        }
        return false;
    }
    bool topLine(const std::vector<std::string>& w);
    bool lawLine(const std::vector<std::string>& w);
    bool versionLine(const std::vector<std::string>& w);
    bool dataLine(const std::vector<std::string>& w);
    bool tableRow(const std::vector<std::string>& w);
    bool stepLine(const std::string& text);
    bool startLaw(const std::vector<std::string>& w);
    bool startVersion(const std::vector<std::string>& w);
    bool finishVersion();
    bool buildVersion();
    bool finishLaw();
    bool checkOverlaps(const Law& law);
    bool number(const std::string& word, uint32_t* out, uint32_t max = kMax24);
    bool value(const std::string& word, uint32_t* out);
    bool date(const std::string& word, uint32_t* out);
    bool text(const std::string& word, std::string* out);
    bool operand(const std::string& word, const PendingStep& s, int* mode, int* value);
    bool lawField(const std::string& key, const std::string& word, LawFields* fields);
    bool agree(const LawFields& version);

    std::string file_;
    Error* error_;
    int line_ = 0;
    Table table_;
    bool haveTableNumber_ = false;
    Section section_ = Section::Top;
    std::optional<Law> law_;
    // Collected apart from law_ and copied into it by finishLaw; versions are compared with these
    // values.
    LawFields lawFields_;
    int lawLine_ = 0;
    std::optional<Version> version_;
    LawFields versionFields_;
    // Runs parallel to law_->versions, one entry per version in the same order, so that an overlap
    // found later can name the line of the version at fault.
    std::vector<int> versionLines_;
    // Maps a name to its index in the version's data; for a bracket table that is the index of its
    // first number.
    std::map<std::string, size_t> dataNames_;
    size_t tableStart_ = 0;
    int tableRowWidth_ = 2;
    std::vector<PendingStep> steps_;
    // Set by a "laws N" line; without one, the count is taken from the highest law number.
    bool explicitLawCount_ = false;
};

// Commas are dropped wherever they stand, so 7,000 reads as 7000. Signs, points and blanks are
// refused, and max is the largest value the target field can hold.
bool Parser::number(const std::string& word, uint32_t* out, uint32_t max) {
    std::string digits;
    for (char c : word) {
        if (c == ',') {
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return fail("not a number: " + word);
        }
        digits.push_back(c);
    }
    // Ten digits are enough for any 32-bit value and keep std::stoull from throwing on overflow.
    // Leading zeros count towards the ten.
    if (digits.empty() || digits.size() > 10) {
        return fail(digits.empty() ? "not a number: " + word : "number too large: " + word);
    }
    const unsigned long long v = std::stoull(digits);
    if (v > max) {
        return fail("number does not fit: " + word);
    }
    *out = static_cast<uint32_t>(v);
    return true;
}

// A data number: money (a point: 7,000.00 is 700000 cents), a rate (a percent sign: 6.2% is 6200),
// or a plain number; each must fit 3 bytes.
bool Parser::value(const std::string& word, uint32_t* out) {
    std::string w = word;
    int scale = 0; // decimals the unit holds
    if (!w.empty() && w.back() == '%') {
        w.pop_back();
        scale = 3;
    } else if (w.find('.') != std::string::npos) {
        scale = 2;
    } else {
        return number(w, out);
    }
    const size_t point = w.find('.');
    std::string whole = point == std::string::npos ? w : w.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : w.substr(point + 1);
    if (fraction.size() > static_cast<size_t>(scale) ||
        fraction.find_first_not_of("0123456789") != std::string::npos) {
        return fail("too many decimals or not a number: " + word);
    }
    // Padding with zeros brings the fraction to the unit's full decimals: the 2 of 6.2% becomes
    // 200 thousandths, and 6 * 1000 + 200 gives 6200.
    fraction.append(static_cast<size_t>(scale) - fraction.size(), '0');
    uint32_t wholeValue = 0, fractionValue = 0;
    // The whole part gets the full 32-bit range here because the limit that matters applies to the
    // scaled result. An empty whole part counts as 0, so .50 is 50 cents.
    if (!number(whole.empty() ? "0" : whole, &wholeValue, 0xFFFFFFFFu) ||
        (!fraction.empty() && !number(fraction, &fractionValue))) {
        return false;
    }
    // Computed in 64 bits, since a 32-bit whole part times 1000 would wrap and could slip under
    // the limit. The largest amount of money that fits is 167,772.15.
    const uint64_t v = uint64_t{wholeValue} * (scale == 3 ? 1000u : 100u) + fractionValue;
    if (v > kMax24) {
        return fail("number does not fit 3 bytes: " + word);
    }
    *out = static_cast<uint32_t>(v);
    return true;
}

// M/D/YYYY, or a tax date written as its number.
bool Parser::date(const std::string& word, uint32_t* out) {
    if (word.find('/') == std::string::npos) {
        return number(word, out);
    }
    unsigned m = 0, d = 0, y = 0;
    char extra = 0;
    // The trailing %c picks up text after the year: a fourth converted item makes the count 4 and
    // the word is refused. The year limit keeps the result within 3 bytes, 12/31/3500 being
    // 16001231.
    if (std::sscanf(word.c_str(), "%u/%u/%u%c", &m, &d, &y, &extra) != 3 || m < 1 || m > 12 || d < 1 ||
        d > 31 || y < 1900 || y > 3500) {
        return fail("not a date (M/D/YYYY): " + word);
    }
    *out = (y - 1900) * 10000 + m * 100 + d;
    return true;
}

// Takes one word as words() cuts it, quotes included, and undoes the backslashes that quoted()
// adds.
bool Parser::text(const std::string& word, std::string* out) {
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') {
        return fail("a name is written in double quotes");
    }
    out->clear();
    for (size_t i = 1; i + 1 < word.size(); ++i) {
        // A backslash is dropped and the character after it kept as it is; one standing right
        // before the closing quote is kept itself.
        if (word[i] == '\\' && i + 2 < word.size()) {
            ++i;
        }
        out->push_back(word[i]);
    }
    if (out->size() > kMaxName) {
        return fail("a law name has at most 41 characters");
    }
    return true;
}

// Shared by laws and versions, which pass their own LawFields. Any key but name, type and payer
// lands in jurisdiction, so callers check the key first.
bool Parser::lawField(const std::string& key, const std::string& word, LawFields* fields) {
    uint32_t v = 0;
    if (key == "name") {
        std::string s;
        if (!text(word, &s)) {
            return false;
        }
        fields->name = s;
        return true;
    }
    // The limits match the widths Write gives these fields: 2 bytes for the type, 1 for the payer,
    // 3 for the jurisdiction.
    if (!number(word, &v, key == "type" ? 0xFFFF : key == "payer" ? 0xFF : kMax24)) {
        return false;
    }
    (key == "type" ? fields->type : key == "payer" ? fields->payer : fields->jurisdiction) = v;
    return true;
}

std::optional<Table> Parser::run(const std::string& source) {
    std::istringstream in(source);
    std::string raw;
    while (std::getline(in, raw)) {
        ++line_;
        const std::string body = trim(stripComment(raw));
        if (body.empty()) {
            continue;
        }
        const auto w = words(body);
        bool ok = true;
        const std::string key = w[0];
        // Tested before the keywords, so inside a bracket table every line is a row until "end".
        if (section_ == Section::Table) {
            ok = tableRow(w);
        } else if (key == "law") {
            // The open version must close before its law, because finishLaw stores the law with
            // the versions it has by then. Both do nothing when nothing is open, and a failure
            // stops the chain.
            ok = finishVersion() && finishLaw() && startLaw(w);
        } else if (key == "version") {
            ok = finishVersion() && startVersion(w);
        } else if (section_ == Section::Top) {
            // Once a version has started, section_ is no longer Law, so a law's own fields have to
            // stand before its first version.
            ok = topLine(w);
        } else if (section_ == Section::Law) {
            ok = lawLine(w);
        } else if (key == "data" && w.size() == 1) {
            section_ = Section::Data;
        } else if (key == "steps" && w.size() == 1) {
            section_ = Section::Steps;
        } else if (section_ == Section::Version) {
            ok = versionLine(w);
        } else if (section_ == Section::Data) {
            ok = dataLine(w);
        } else {
            // A step gets the whole text instead of the words, because it is split at its colon
            // and commas.
            ok = stepLine(body);
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    // Errors about the text as a whole are given the line after the last one.
    ++line_;
    if (section_ == Section::Table) {
        fail("a table without its end");
        return std::nullopt;
    }
    // The last version and law have no following line to close them, so it is done here.
    if (!finishVersion() || !finishLaw()) {
        return std::nullopt;
    }
    if (!haveTableNumber_) {
        fail("no table number (table N)");
        return std::nullopt;
    }
    // The map is ordered by law number, so its last key is the highest. Laws 1 and 4 alone give a
    // count of 4, with 2 and 3 left as gaps in the index.
    if (!explicitLawCount_) {
        table_.lawCount = table_.laws.empty() ? 0 : table_.laws.rbegin()->first;
    } else if (!table_.laws.empty() && table_.laws.rbegin()->first > table_.lawCount) {
        // Write gives the index exactly lawCount entries and places a law by its number, so a
        // higher number would land outside the index.
        fail("a law beyond the law count");
        return std::nullopt;
    }
    return table_;
}

bool Parser::topLine(const std::vector<std::string>& w) {
    if (w.size() != 2) {
        return fail("expected: table N, kept N or laws N");
    }
    uint32_t v = 0;
    if (w[0] == "table") {
        haveTableNumber_ = true;
        return number(w[1], &table_.number, 0xFFFFFFFFu);
    }
    if (w[0] == "kept") {
        return number(w[1], &table_.kept);
    }
    if (w[0] == "laws") {
        explicitLawCount_ = true;
        if (!number(w[1], &v, 0xFFFF)) {
            return false;
        }
        table_.lawCount = static_cast<int>(v);
        return true;
    }
    return fail("unknown line: " + w[0]);
}

bool Parser::startLaw(const std::vector<std::string>& w) {
    if (w.size() < 2 || w.size() > 3) {
        return fail("expected: law N \"name\"");
    }
    uint32_t n = 0;
    if (!number(w[1], &n, 0xFFFF)) {
        return false;
    }
    // The index entry of law n is at position n - 1, which leaves no place for a law 0.
    if (n == 0) {
        return fail("laws are numbered from 1");
    }
    // The previous law is already stored when this runs, so looking in the table covers all laws
    // before this one.
    if (table_.laws.count(static_cast<int>(n))) {
        return fail("law " + w[1] + " is defined twice");
    }
    law_ = Law{};
    law_->number = static_cast<int>(n);
    lawFields_ = LawFields{};
    lawLine_ = line_;
    if (w.size() == 3 && !lawField("name", w[2], &lawFields_)) {
        return false;
    }
    section_ = Section::Law;
    versionLines_.clear();
    return true;
}

bool Parser::lawLine(const std::vector<std::string>& w) {
    if (w.size() != 2) {
        return fail("expected a law's field and its value");
    }
    if (w[0] == "mask") {
        return number(w[1], &law_->mask, 0xFFFF);
    }
    if (w[0] == "type" || w[0] == "jurisdiction" || w[0] == "payer" || w[0] == "name") {
        return lawField(w[0], w[1], &lawFields_);
    }
    return fail("unknown law field: " + w[0]);
}

// Opens a version with both dates inclusive, and clears the names, steps and repeated fields of
// the one before: labels and data names hold only within their version.
bool Parser::startVersion(const std::vector<std::string>& w) {
    if (!law_) {
        return fail("a version outside a law");
    }
    if (w.size() != 3) {
        return fail("expected: version FIRST LAST");
    }
    Version v;
    if (!date(w[1], &v.firstDate) || !date(w[2], &v.lastDate)) {
        return false;
    }
    if (v.firstDate > kMax24 || v.lastDate > kMax24) {
        return fail("a date that does not fit 3 bytes");
    }
    // Dates are numbers of the form years since 1900, month, day, so comparing them as integers
    // compares them in time.
    if (v.lastDate < v.firstDate) {
        return fail("a version that ends before it starts");
    }
    version_ = v;
    versionFields_ = LawFields{};
    versionLines_.push_back(line_);
    dataNames_.clear();
    steps_.clear();
    section_ = Section::Version;
    return true;
}

bool Parser::versionLine(const std::vector<std::string>& w) {
    const std::string& k = w[0];
    // The one field with two values, so it is taken before the check for exactly two words.
    if (k == "spare" && w.size() == 3) {
        return number(w[1], &version_->spare30) && number(w[2], &version_->spare33, 0xFFFF);
    }
    if (w.size() != 2) {
        return fail("expected a version's field and its value");
    }
    if (k == "mask") {
        return number(w[1], &version_->mask, 0xFFFF);
    }
    if (k == "periods") {
        return number(w[1], &version_->periods, 0xFF);
    }
    if (k == "rounding") {
        return number(w[1], &version_->rounding, 0xFF);
    }
    if (k == "options") {
        return number(w[1], &version_->options, 0xFFFFFFFFu);
    }
    if (k == "flag") {
        return number(w[1], &version_->flag, 0xFF);
    }
    if (k == "type" || k == "jurisdiction" || k == "payer" || k == "name") {
        return lawField(k, w[1], &versionFields_);
    }
    return fail("unknown version field: " + k);
}

bool Parser::dataLine(const std::vector<std::string>& w) {
    const std::string& name = w[0];
    if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) {
        return fail("a data number needs a name: " + name);
    }
    if (dataNames_.count(name)) {
        return fail("data name defined twice: " + name);
    }
    auto& data = version_->data;
    if (reservedName(name, data.size(), 'd')) {
        return fail("a data name that reads as an operand: " + name);
    }
    // The index is taken before anything is pushed, so the name stands for the number about to be
    // added. For a table it is the slot that holds the table's end.
    dataNames_[name] = data.size();
    if (w.size() == 2) {
        uint32_t v = 0;
        if (!value(w[1], &v)) {
            return false;
        }
        data.push_back(v);
        return true;
    }
    // NAME table plain|flat|deduct top RATE [AMOUNT]
    const bool plain = w.size() == 5 && w[2] == "plain";
    const bool three = w.size() == 6 && (w[2] == "flat" || w[2] == "deduct");
    if (w[1] != "table" || (!plain && !three) || w[3] != "top") {
        return fail("expected: NAME VALUE, or NAME table plain|flat|deduct top RATE [AMOUNT]");
    }
    // In the data a table is its end index, the top rate, for flat and deduct also an amount, then
    // the rows. A plain table at 3 with two rows has its end in 3, the rate in 4, the rows in 5 to
    // 8, and the end value is 9.
    tableStart_ = data.size();
    tableRowWidth_ = plain ? 2 : 3;
    data.push_back(0); // the end, known once the rows are read
    uint32_t v = 0;
    for (size_t i = 4; i < w.size(); ++i) {
        if (!value(w[i], &v)) {
            return false;
        }
        data.push_back(v);
    }
    // The layout is recorded as the opcode that reads it: 16 BRACKET, 17 BRACKETFLAT, 18
    // BRACKETDEDUCT.
    version_->tables[tableStart_] = plain ? 16 : w[2] == "flat" ? 17 : 18;
    section_ = Section::Table;
    return true;
}

// Adds one row to the open table, or on "end" closes it and returns to the data section.
bool Parser::tableRow(const std::vector<std::string>& w) {
    auto& data = version_->data;
    if (w.size() == 1 && w[0] == "end") {
        if (data.size() > kMax24) {
            return fail("a table too long");
        }
        // The end is the index just past the last row, counted from the start of the version's
        // data and not of the table.
        data[tableStart_] = static_cast<uint32_t>(data.size());
        section_ = Section::Data;
        return true;
    }
    if (w.size() != static_cast<size_t>(tableRowWidth_)) {
        return fail(tableRowWidth_ == 2 ? "a row is: WIDTH RATE" : "a row is: WIDTH RATE AMOUNT");
    }
    for (const auto& word : w) {
        uint32_t v = 0;
        if (!value(word, &v)) {
            return false;
        }
        data.push_back(v);
    }
    return true;
}

// Splits "label: MNEMONIC A, B" into a PendingStep. Only the label is checked here; the opcode and
// operands wait for buildVersion.
bool Parser::stepLine(const std::string& body) {
    PendingStep s;
    s.line = line_;
    std::string rest = body;
    const size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        s.label = trim(rest.substr(0, colon));
        rest = trim(rest.substr(colon + 1));
        if (s.label.empty() || !std::isalpha(static_cast<unsigned char>(s.label[0]))) {
            return fail("a step label starts with a letter");
        }
        // Labels share one set of names with the data, since a bare word as operand may mean
        // either.
        for (const auto& other : steps_) {
            if (other.label == s.label) {
                return fail("step label defined twice: " + s.label);
            }
        }
        if (dataNames_.count(s.label)) {
            return fail("a step label with a data name: " + s.label);
        }
        // This step is not in the list yet, so its own number is the current size plus one.
        if (reservedName(s.label, steps_.size() + 1, 's')) {
            return fail("a step label that reads as an operand: " + s.label);
        }
    }
    const size_t space = rest.find_first_of(" \t");
    // Opcode names may be written in either case; labels and data names are compared exactly.
    s.mnemonic = upper(rest.substr(0, space));
    const std::string ops = space == std::string::npos ? "" : trim(rest.substr(space));
    if (s.mnemonic == "OP") {
        // OP N [A [, B]]: an opcode without a name.
        const auto w = words(ops);
        if (w.empty()) {
            return fail("expected: OP N [A [, B]]");
        }
        // The opcode number travels inside the mnemonic, as in "OP 30", and buildVersion cuts it
        // out again.
        s.mnemonic = "OP " + w[0];
    }
    // For OP the first word is that number, so the operands start after it: "30 g1, s2" leaves
    // "g1, s2".
    std::string list =
        s.mnemonic.rfind("OP ", 0) == 0
            ? trim(ops.substr(ops.find_first_of(" \t") == std::string::npos ? ops.size()
                                                                            : ops.find_first_of(" \t")))
            : ops;
    if (!list.empty()) {
        std::stringstream ss(list);
        std::string item;
        while (std::getline(ss, item, ',')) {
            s.operands.push_back(trim(item));
        }
    }
    if (s.operands.size() > 2) {
        return fail("a step has at most two operands");
    }
    steps_.push_back(s);
    if (steps_.size() > static_cast<size_t>(kMaxSteps)) {
        return fail("more than 63 steps");
    }
    return true;
}

// Turns one operand into a mode and a value of 0 to 63. Mode 0 is the plain number itself, 1 a g
// number, 2 the result of a step, 3 a data number. It needs the complete steps and data, so it is
// called from buildVersion only.
bool Parser::operand(const std::string& word, const PendingStep& s, int* mode, int* value) {
    (void)s;
    if (word.empty()) {
        return fail("an empty operand");
    }
    // Searches the whole list, so a label further down can be named, as a forward jump needs. The
    // result counts from 1, and -1 means there is no such label.
    auto stepOf = [&](const std::string& label) -> int {
        for (size_t i = 0; i < steps_.size(); ++i) {
            if (steps_[i].label == label) {
                return static_cast<int>(i + 1);
            }
        }
        return -1;
    };
    auto small = [&](const std::string& digits, int* out) {
        uint32_t v = 0;
        if (!number(digits, &v, 0xFFFF)) {
            return false;
        }
        // The limit is the 6 bits an operand value has in the step word.
        if (v > 63) {
            return fail("an operand above 63: " + word);
        }
        *out = static_cast<int>(v);
        return true;
    };
    const int count = static_cast<int>(steps_.size());
    const int dataCount = static_cast<int>(version_->data.size());
    if (std::isdigit(static_cast<unsigned char>(word[0]))) {
        *mode = 0;
        return small(word, value);
    }
    // '#' gives the number behind a name instead of its content: "JUMP #done" holds the step
    // number of done, while plain "done" would mean that step's result.
    if (word[0] == '#') {
        const std::string name = word.substr(1);
        *mode = 0;
        if (const int n = stepOf(name); n > 0) {
            *value = n;
            return true;
        }
        if (auto it = dataNames_.find(name); it != dataNames_.end()) {
            // A version may hold more data than this, such as the rows of a long table, but
            // operands can name only the first 64 numbers.
            if (it->second > 63) {
                return fail("data number above 63 cannot be an operand: " + name);
            }
            *value = static_cast<int>(it->second);
            return true;
        }
        return fail("no step or data named " + name);
    }
    // Forms such as g12 are taken before labels and names. reservedName lets a name of this form
    // through only where it equals its own number, so s4 or d7 means the same either way.
    const bool digitsAfter = word.size() > 1 && std::all_of(word.begin() + 1, word.end(), [](char c) {
                                 return std::isdigit(static_cast<unsigned char>(c));
                             });
    if (digitsAfter && (word[0] == 'g' || word[0] == 's' || word[0] == 'd')) {
        *mode = word[0] == 'g' ? 1 : word[0] == 's' ? 2 : 3;
        if (!small(word.substr(1), value)) {
            return false;
        }
        if (*mode == 2 && *value > count) {
            return fail("a result of no step: " + word);
        }
        // Data numbers count from 0, so the data count itself is already too high, whereas a step
        // number may equal the step count.
        if (*mode == 3 && *value >= dataCount) {
            return fail("no such data number: " + word);
        }
        return true;
    }
    if (const int n = stepOf(word); n > 0) {
        *mode = 2;
        *value = n;
        return true;
    }
    if (auto it = dataNames_.find(word); it != dataNames_.end()) {
        if (it->second > 63) {
            return fail("data number above 63 cannot be an operand: " + word);
        }
        *mode = 3;
        *value = static_cast<int>(it->second);
        return true;
    }
    return fail("unknown operand: " + word);
}

// Closes the open version, if there is one, and reports whether parsing may go on.
bool Parser::finishVersion() {
    if (!version_) {
        return true;
    }
    // Errors name the line of their step or version; the line being read stays the current one.
    const int current = line_;
    const bool ok = buildVersion();
    if (ok) {
        line_ = current;
    }
    return ok;
}

// Runs when the version's text is complete: replaces FAIL, encodes the steps, checks the whole and
// hands the version to the law. Order matters, as FAIL may add a data number that the operand
// checks must already see.
bool Parser::buildVersion() {
    // FAIL: a multiplication that overflows on purpose (status 13), over a data number of the largest
    // value added for it.
    auto& data = version_->data;
    std::optional<size_t> failData;
    for (auto& s : steps_) {
        if (s.mnemonic != "FAIL") {
            continue;
        }
        if (!s.operands.empty()) {
            line_ = s.line;
            return fail("FAIL takes no operands");
        }
        // All FAIL steps of a version share one added number. It goes at the end, so the existing
        // data numbers keep their places.
        if (!failData) {
            failData = data.size();
            data.push_back(kMax24);
            // The rewritten step names this number as an operand, so at most 63 data numbers may
            // stand before it.
            if (*failData > 63) {
                line_ = s.line;
                return fail("no room for FAIL's data number");
            }
        }
        s.mnemonic = "MUL";
        s.operands = {"d" + std::to_string(*failData), "d" + std::to_string(*failData)};
    }
    if (data.empty()) {
        line_ = versionLines_.back();
        return fail("a version needs at least one data number");
    }
    // The length of the data is written in 2 bytes, which allows 21845 numbers of 3 bytes each.
    if (data.size() * 3 > 0xFFFF) {
        return fail("too many data numbers");
    }
    for (const auto& s : steps_) {
        line_ = s.line;
        Step st;
        if (s.mnemonic.rfind("OP ", 0) == 0) {
            uint32_t op = 0;
            if (!number(s.mnemonic.substr(3), &op, 255)) {
                return false;
            }
            st.opcode = static_cast<int>(op);
        } else {
            const auto* it = std::find_if(std::begin(kMnemonics), std::end(kMnemonics),
                                          [&](const char* m) { return s.mnemonic == m; });
            if (it == std::end(kMnemonics)) {
                return fail("unknown opcode: " + s.mnemonic);
            }
            // The place of the name in the list is its opcode.
            st.opcode = static_cast<int>(it - std::begin(kMnemonics));
        }
        if (s.operands.size() > 0 && !operand(s.operands[0], s, &st.modeA, &st.valueA)) {
            return false;
        }
        if (s.operands.size() > 1 && !operand(s.operands[1], s, &st.modeB, &st.valueB)) {
            return false;
        }
        // operand() accepts any plain number up to 63, so the target of an immediate jump is held
        // against the step count here.
        if (st.opcode == 3 && st.modeA == 0 && st.valueA > static_cast<int>(steps_.size())) {
            return fail("a jump to no step");
        }
        version_->steps.push_back(st);
    }
    // This refuses an empty program too. It is tested after the loop, so an unknown opcode or
    // operand is reported first.
    if (version_->steps.empty() || version_->steps.back().opcode != 12) {
        line_ = steps_.empty() ? versionLines_.back() : steps_.back().line;
        return fail("a program must end with RETURN");
    }
    // What follows concerns the version as a whole, so an error names its first line and not the
    // last step.
    line_ = versionLines_.back();
    if (!agree(versionFields_)) {
        return false;
    }
    law_->versions.push_back(*version_);
    version_.reset();
    section_ = Section::Law;
    return true;
}

// A version may repeat the law's name, type, jurisdiction and payer, never change them: the law cache
// takes them from the first version.
bool Parser::agree(const LawFields& v) {
    if (v.name && lawFields_.name.value_or("") != *v.name) {
        return fail("a version's name differs from its law's");
    }
    if (v.type && lawFields_.type.value_or(0) != *v.type) {
        return fail("a version's type differs from its law's");
    }
    if (v.jurisdiction && lawFields_.jurisdiction.value_or(0) != *v.jurisdiction) {
        return fail("a version's jurisdiction differs from its law's");
    }
    if (v.payer && lawFields_.payer.value_or(0) != *v.payer) {
        return fail("a version's payer differs from its law's");
    }
    return true;
}

bool Parser::checkOverlaps(const Law& law) {
    for (size_t i = 0; i < law.versions.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            const Version& a = law.versions[i];
            const Version& b = law.versions[j];
            // Two inclusive ranges meet when each starts no later than the other ends. With a
            // shared mask bit, a version ending 12/31/2024 clashes with one starting that day, but
            // not with one starting 1/1/2025. Versions without a common bit may cover the same
            // dates.
            if ((a.mask & b.mask) != 0 && a.firstDate <= b.lastDate && b.firstDate <= a.lastDate) {
                line_ = versionLines_[i];
                return fail("versions of one filing status overlap in their dates");
            }
        }
    }
    return true;
}

bool Parser::finishLaw() {
    if (!law_) {
        return true;
    }
    // Write would leave the index entry of such a law at 0, and Read takes 0 to mean that the law
    // is not there.
    if (law_->versions.empty()) {
        line_ = lawLine_;
        return fail("a law without versions");
    }
    if (!checkOverlaps(*law_)) {
        return false;
    }
    law_->name = lawFields_.name.value_or("");
    law_->type = lawFields_.type.value_or(0);
    law_->jurisdiction = lawFields_.jurisdiction.value_or(0);
    law_->payer = lawFields_.payer.value_or(0);
    table_.laws[law_->number] = *law_;
    law_.reset();
    section_ = Section::Top;
    return true;
}

// Writes the highest byte first: 1240315 in 3 bytes becomes 12 EC FB in hex. Bits above the width
// are dropped without a word, and out must already be large enough.
void put(std::vector<uint8_t>& out, size_t at, uint32_t v, int width) {
    for (int k = width - 1; k >= 0; --k) {
        out[at++] = static_cast<uint8_t>(v >> (8 * k));
    }
}

// The reverse of put, for widths up to 4. It checks no bounds; Read tests each block with inside()
// before taking fields from it.
uint32_t get(const std::vector<uint8_t>& in, size_t at, int width) {
    uint32_t v = 0;
    for (int k = 0; k < width; ++k) {
        v = v << 8 | in[at + static_cast<size_t>(k)];
    }
    return v;
}

} // namespace

// Null for an opcode without a name, which printSteps then writes as "OP N".
const char* Mnemonic(int opcode) {
    return opcode >= 0 && opcode < 22 ? kMnemonics[opcode] : nullptr;
}

// Each call builds a fresh Parser. On failure the result is empty and error, which may be null,
// receives the first problem met.
std::optional<Table> Parse(const std::string& text, const std::string& fileName, Error* error) {
    return Parser(fileName, error).run(text);
}

// Header, index, names, then each law's versions in law order, every version header followed by its
// data and its steps.
std::vector<uint8_t> Write(const Table& table) {
    const size_t n = static_cast<size_t>(table.lawCount);
    // The names begin with a single zero byte, so no name has position 0 and that value can mean
    // "no name".
    std::vector<uint8_t> names(1, 0);
    std::map<int, size_t> namePos;
    for (const auto& [number, law] : table.laws) {
        if (!law.name.empty()) {
            namePos[number] = names.size();
            names.insert(names.end(), law.name.begin(), law.name.end());
            names.push_back(0);
        }
    }
    const size_t indexAt = kHeaderSize;
    const size_t namesAt = indexAt + 3 * n;
    std::vector<uint8_t> out(namesAt + names.size(), 0);
    put(out, 6, table.number, 4);
    put(out, 12, table.kept, 3);
    put(out, 18, static_cast<uint32_t>(n), 2);
    // An offset of 0 says there is no index, which Read takes as a table without laws.
    put(out, 20, n > 0 ? static_cast<uint32_t>(indexAt) : 0, 3);
    put(out, 23, static_cast<uint32_t>(namesAt), 3);
    put(out, 26, static_cast<uint32_t>(names.size()), 2);
    std::copy(names.begin(), names.end(), out.begin() + static_cast<long>(namesAt));
    for (const auto& [number, law] : table.laws) {
        size_t previous = 0;
        for (const auto& v : law.versions) {
            // A version starts where the output ends now, so its place is known before the output
            // grows.
            const size_t at = out.size();
            // The versions of a law form a chain: the index points to the first, and the first 3
            // bytes of each point to the next. Offset 0 lies in the header, so it can stand for
            // "none yet". The last version keeps its zero bytes, which end the chain.
            if (previous == 0) {
                put(out, indexAt + 3 * static_cast<size_t>(number - 1), static_cast<uint32_t>(at), 3);
            } else {
                put(out, previous, static_cast<uint32_t>(at), 3);
            }
            previous = at;
            const size_t dataAt = at + kVersionSize;
            const size_t stepsAt = dataAt + 3 * v.data.size();
            // Growing comes before the writes below, since put needs the bytes to exist. The extra
            // 3 bytes are for the step count in front of the steps.
            out.resize(stepsAt + 3 * (v.steps.size() + 1), 0);
            put(out, at + 3, v.firstDate, 3);
            put(out, at + 6, v.lastDate, 3);
            put(out, at + 9, law.mask, 2);
            put(out, at + 11, v.mask, 2);
            put(out, at + 13, v.periods, 1);
            put(out, at + 14, v.rounding, 1);
            put(out, at + 15, v.options, 4);
            put(out, at + 19, v.flag, 1);
            put(out, at + 20, static_cast<uint32_t>(dataAt), 3);
            put(out, at + 23, static_cast<uint32_t>(3 * v.data.size()), 2);
            put(out, at + 25, static_cast<uint32_t>(stepsAt), 3);
            put(out, at + 28, static_cast<uint32_t>(3 * (v.steps.size() + 1)), 2);
            put(out, at + 30, v.spare30, 3);
            put(out, at + 33, v.spare33, 2);
            // These law-wide fields are repeated in each version's header, although Read takes
            // them from the first alone.
            put(out, at + 35, law.jurisdiction, 3);
            put(out, at + 38, law.type, 2);
            put(out, at + 40, law.payer, 1);
            put(out, at + 41, namePos.count(number) ? static_cast<uint32_t>(namePos[number]) : 0, 3);
            for (size_t i = 0; i < v.data.size(); ++i) {
                put(out, dataAt + 3 * i, v.data[i], 3);
            }
            put(out, stepsAt, static_cast<uint32_t>(v.steps.size()), 3);
            for (size_t i = 0; i < v.steps.size(); ++i) {
                put(out, stepsAt + 3 * (i + 1), v.steps[i].word(), 3);
            }
        }
    }
    return out;
}

namespace {

// The bracket tables the steps name (opcodes 16-18 with an immediate table number), where the data
// holds one of the assembler's layout exactly.
void findTables(Version& v) {
    // Only a table found here is printed with its rows; other data comes out as single numbers.
    // printData relies on each entry of v.tables having passed the checks below.
    for (const auto& s : v.steps) {
        if (s.opcode < 16 || s.opcode > 18 || s.modeB != 0) {
            continue;
        }
        const size_t t = static_cast<size_t>(s.valueB);
        const size_t head = s.opcode == 16 ? 2 : 3;
        const size_t width = s.opcode == 16 ? 2 : 3;
        // The end index, the top rate and, outside opcode 16, the amount must lie within the data
        // before the end is looked at.
        if (t + head > v.data.size()) {
            continue;
        }
        const size_t end = v.data[t];
        // The rest must divide into whole rows. A plain table at 3 with end 9 leaves 9 - 3 - 2 = 4
        // numbers, two rows of 2.
        if (end < t + head || end > v.data.size() || (end - t - head) % width != 0) {
            continue;
        }
        bool clash = false;
        for (const auto& [start, layout] : v.tables) {
            const size_t otherEnd = v.data[start];
            // A table sharing any number with one already found is left out, because a number can
            // be printed only once. The same table named by several steps is no clash.
            clash = clash || (start < end && t < otherEnd && !(start == t && layout == s.opcode));
        }
        if (!clash) {
            v.tables[t] = s.opcode;
        }
    }
}

} // namespace

bool Read(const std::vector<uint8_t>& in, Table* table, std::string* message) {
    // A block may end exactly at the end of the input.
    auto inside = [&](size_t at, size_t len) { return at + len <= in.size(); };
    if (!inside(0, kHeaderSize)) {
        *message = "shorter than a table header";
        return false;
    }
    *table = Table{};
    table->number = get(in, 6, 4);
    table->kept = get(in, 12, 3);
    table->lawCount = static_cast<int>(get(in, 18, 2));
    const size_t indexAt = get(in, 20, 3);
    const size_t namesAt = get(in, 23, 3);
    const size_t namesLen = get(in, 26, 2);
    if ((indexAt != 0 && !inside(indexAt, 3 * static_cast<size_t>(table->lawCount))) ||
        !inside(namesAt, namesLen)) {
        *message = "the index or the names lie beyond the end of the file";
        return false;
    }
    for (int law = 1; indexAt != 0 && law <= table->lawCount; ++law) {
        size_t at = get(in, indexAt + 3 * static_cast<size_t>(law - 1), 3);
        // An entry of 0 is a number without a law. It gets no place in the map, but lawCount still
        // counts it.
        if (at == 0) {
            continue;
        }
        Law l;
        l.number = law;
        std::set<size_t> walked;
        for (bool firstVersion = true; at != 0; firstVersion = false) {
            // Offsets come from the input, so a chain could lead back to a version already read;
            // remembering the visited ones ends such a loop with an error.
            if (!walked.insert(at).second || !inside(at, kVersionSize)) {
                *message = "law " + std::to_string(law) + ": a damaged version chain";
                return false;
            }
            // Name, type, jurisdiction, payer and the law's mask are the same for the whole law as
            // Write lays it out, so one reading is enough.
            if (firstVersion) {
                l.mask = get(in, at + 9, 2);
                l.jurisdiction = get(in, at + 35, 3);
                l.type = get(in, at + 38, 2);
                l.payer = get(in, at + 40, 1);
                const size_t pos = get(in, at + 41, 3) & 0xFFFF;
                // A name runs to its zero byte or, failing that, to the end of the names block;
                // position 0 leaves it empty.
                for (size_t i = pos; pos != 0 && i < namesLen && in[namesAt + i] != 0; ++i) {
                    l.name.push_back(static_cast<char>(in[namesAt + i]));
                }
            }
            Version v;
            v.firstDate = get(in, at + 3, 3);
            v.lastDate = get(in, at + 6, 3);
            v.mask = get(in, at + 11, 2);
            v.periods = get(in, at + 13, 1);
            v.rounding = get(in, at + 14, 1);
            v.options = get(in, at + 15, 4);
            v.flag = get(in, at + 19, 1);
            v.spare30 = get(in, at + 30, 3);
            v.spare33 = get(in, at + 33, 2);
            const size_t dataAt = get(in, at + 20, 3), dataLen = get(in, at + 23, 2);
            const size_t stepsAt = get(in, at + 25, 3), stepsLen = get(in, at + 28, 2);
            // The step block needs at least the 3 bytes of its count, which is read below.
            if (!inside(dataAt, dataLen) || !inside(stepsAt, stepsLen) || stepsLen < 3) {
                *message = "law " + std::to_string(law) + ": data or steps beyond the end of the file";
                return false;
            }
            for (size_t i = 0; i + 3 <= dataLen; i += 3) {
                v.data.push_back(get(in, dataAt + i, 3));
            }
            const size_t count = get(in, stepsAt, 3);
            // The count word takes up room too, so 5 steps need a block of 18 bytes; a longer
            // block is accepted.
            if (3 * (count + 1) > stepsLen) {
                *message = "law " + std::to_string(law) + ": more steps than the step block holds";
                return false;
            }
            for (size_t i = 1; i <= count; ++i) {
                const uint32_t w = get(in, stepsAt + 3 * i, 3);
                // A step word holds the opcode in its top 8 bits, then twice a 2-bit mode with a
                // 6-bit value. 0x0AC781 is opcode 10, mode 3 value 7, mode 2 value 1, printed as
                // MUL d7, s1.
                v.steps.push_back(Step{static_cast<int>(w >> 16), static_cast<int>(w >> 14 & 3),
                                       static_cast<int>(w >> 8 & 63), static_cast<int>(w >> 6 & 3),
                                       static_cast<int>(w & 63)});
            }
            findTables(v);
            l.versions.push_back(v);
            // The link to the next version is in the first 3 bytes of the header; 0 ends the loop.
            at = get(in, at, 3);
        }
        table->laws[law] = l;
    }
    return true;
}

namespace {

// Undoes the packing of Parser::date: 1240315 splits into 124, 3 and 15 and prints as 3/15/2024. A
// number without a valid month and day is printed as it is, a form the parser reads as well.
std::string dateText(uint32_t d) {
    const uint32_t y = d / 10000, m = d / 100 % 100, day = d % 100;
    if (m < 1 || m > 12 || day < 1 || day > 31) {
        return std::to_string(d);
    }
    return std::to_string(m) + "/" + std::to_string(day) + "/" + std::to_string(1900 + y);
}

// The mode picks the prefix directly, so it has to be 0 to 3, which the 2 bits of a step word
// guarantee for steps from Read.
std::string operandText(int mode, int value) {
    static const char* const prefix[4] = {"", "g", "s", "d"};
    return prefix[mode] + std::to_string(value);
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out + "\"";
}

// Names each number by its own index, the one d-name the parser lets a data line define. Values
// are written as plain numbers, without the money or percent forms.
void printData(std::ostringstream& o, const Version& v) {
    o << "    data\n";
    for (size_t i = 0; i < v.data.size(); ++i) {
        const auto t = v.tables.find(i);
        if (t == v.tables.end()) {
            o << "      d" << i << " " << v.data[i] << "\n";
            continue;
        }
        const int layout = t->second;
        const size_t end = v.data[i];
        const size_t width = layout == 16 ? 2 : 3;
        o << "      d" << i << " table "
          << (layout == 16   ? "plain"
              : layout == 17 ? "flat"
                             : "deduct")
          << " top " << v.data[i + 1];
        if (layout != 16) {
            o << " " << v.data[i + 2];
        }
        o << "\n";
        // Rows start behind the end index, the top rate and the amount if there is one. The end
        // itself is not printed, since the parser works it out from the rows.
        for (size_t r = i + (layout == 16 ? 2 : 3); r < end; r += width) {
            o << "       ";
            for (size_t k = 0; k < width; ++k) {
                o << " " << v.data[r + k];
            }
            o << "\n";
        }
        o << "      end\n";
        // The loop's own increment then moves to the first number after the table.
        i = end - 1;
    }
}

void printSteps(std::ostringstream& o, const Version& v) {
    o << "    steps\n";
    for (size_t i = 0; i < v.steps.size(); ++i) {
        const Step& s = v.steps[i];
        o << "      s" << (i + 1) << ": ";
        if (const char* m = Mnemonic(s.opcode)) {
            o << m;
        } else {
            o << "OP " << s.opcode;
        }
        // An operand of mode 0 and value 0 is left out. A is still written when B is there,
        // because only the position tells them apart.
        const bool hasB = s.modeB != 0 || s.valueB != 0;
        const bool hasA = hasB || s.modeA != 0 || s.valueA != 0;
        // Bracket tables and jumps name their data number or step as an immediate.
        if (hasA) {
            o << " " << operandText(s.modeA, s.valueA);
        }
        if (hasB) {
            // A table was printed under its d-name, so "#d5" resolves to the number 5 again. Where
            // no table was recognised, that name may not exist in the text, and the plain number
            // is written instead.
            const bool table = s.opcode >= 16 && s.opcode <= 18 && s.modeB == 0 &&
                               v.tables.count(static_cast<size_t>(s.valueB));
            o << ", " << (table ? "#d" + std::to_string(s.valueB) : operandText(s.modeB, s.valueB));
        }
        o << "\n";
    }
}

} // namespace

std::string Print(const Table& table) {
    std::ostringstream o;
    o << "# Disassembled tax table.\n";
    o << "table " << table.number << "\n";
    if (table.kept != 0) {
        o << "kept " << table.kept << "\n";
    }
    // Written even when it equals the highest law number, so that empty entries at the end of the
    // index keep their count.
    o << "laws " << table.lawCount << "\n";
    for (const auto& [number, law] : table.laws) {
        o << "\nlaw " << number;
        if (!law.name.empty()) {
            o << " " << quoted(law.name);
        }
        // The law's fields come before its versions because the parser accepts them only there.
        o << "\n  type " << law.type << "\n  jurisdiction " << law.jurisdiction << "\n  payer " << law.payer
          << "\n  mask " << law.mask << "\n";
        for (const auto& v : law.versions) {
            o << "  version " << dateText(v.firstDate) << " " << dateText(v.lastDate) << "\n";
            o << "    mask " << v.mask << "\n    periods " << v.periods << "\n    rounding " << v.rounding
              << "\n    options " << v.options << "\n    flag " << v.flag << "\n";
            if (v.spare30 != 0 || v.spare33 != 0) {
                o << "    spare " << v.spare30 << " " << v.spare33 << "\n";
            }
            // Data goes before the steps, in the order in which the parser can check step labels
            // against the data names.
            printData(o, v);
            printSteps(o, v);
        }
    }
    return o.str();
}

} // namespace taxasm
