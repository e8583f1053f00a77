// tfrescomp: compiles the program's readable resource sources into one C++ table.
//
// Source format (one or more resources per file):
//   # a comment, to the end of the line
//   resource QSTR 1600 "Stop texts"     type code (4 characters, quote as 'POP ' when it has a space),
//   1 "First text"                      id, and an optional name; then the body, in the kind's own form
//   2 "Second text"
//   end
// Strings are double-quoted UTF-8 with the escapes \" \\ \n \r \t and \xHH.
// A malformed source stops the build with the file and line.

#include "LayoutSource.h"
#include "platform/HelpOption.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Resource {
    uint32_t type = 0;
    std::string typeText;
    int16_t id = 0;
    std::string name;
    std::vector<uint8_t> bytes;
    std::string where;
};

struct CompileError {
    std::string message;
};

class LineReader {
public:
    LineReader(std::string file, std::string line, int number)
        : file_(std::move(file)), line_(std::move(line)), number_(number) {}

    [[noreturn]] void fail(const std::string& what) const {
        throw CompileError{file_ + ":" + std::to_string(number_) + ": " + what};
    }
    std::string where() const { return file_ + ":" + std::to_string(number_); }

    void skipSpace() {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t'))
            ++pos_;
        if (pos_ < line_.size() && line_[pos_] == '#')
            pos_ = line_.size();
    }
    bool atEnd() {
        skipSpace();
        return pos_ >= line_.size();
    }
    std::string word() {
        skipSpace();
        size_t start = pos_;
        while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t' && line_[pos_] != '#')
            ++pos_;
        if (start == pos_)
            fail("expected a word");
        return line_.substr(start, pos_ - start);
    }
    // name=  (the name of a field and its equals sign)
    std::string fieldName() {
        skipSpace();
        size_t start = pos_;
        while (pos_ < line_.size() && line_[pos_] != '=' && line_[pos_] != ' ' && line_[pos_] != '\t')
            ++pos_;
        if (start == pos_ || pos_ >= line_.size() || line_[pos_] != '=')
            fail("expected name=value");
        std::string name = line_.substr(start, pos_ - start);
        ++pos_;
        return name;
    }
    long long integer(long long lo, long long hi) {
        skipSpace();
        if (pos_ + 2 < line_.size() && line_[pos_] == '\'' && line_[pos_ + 2] == '\'') {
            long long c = static_cast<unsigned char>(line_[pos_ + 1]);
            pos_ += 3;
            if (c < lo || c > hi)
                fail("character out of range");
            return c;
        }
        std::string w = word();
        size_t used = 0;
        long long v = 0;
        try {
            v = std::stoll(w, &used, 0);
        } catch (...) {
            fail("expected a number, found '" + w + "'");
        }
        if (used != w.size())
            fail("expected a number, found '" + w + "'");
        if (v < lo || v > hi)
            fail("number " + w + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
        return v;
    }
    std::string typeCode() {
        skipSpace();
        std::string code;
        if (pos_ < line_.size() && line_[pos_] == '\'') {
            size_t end = line_.find('\'', pos_ + 1);
            if (end == std::string::npos)
                fail("unterminated type code");
            code = line_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
        } else {
            code = word();
        }
        if (code.size() != 4)
            fail("a type code has four characters: '" + code + "'");
        return code;
    }
    bool peekQuote() {
        skipSpace();
        return pos_ < line_.size() && line_[pos_] == '"';
    }
    std::string quoted() {
        skipSpace();
        if (pos_ >= line_.size() || line_[pos_] != '"')
            fail("expected a quoted string");
        ++pos_;
        std::string out;
        while (true) {
            if (pos_ >= line_.size())
                fail("unterminated string");
            char c = line_[pos_++];
            if (c == '"')
                break;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= line_.size())
                fail("unterminated escape");
            char e = line_[pos_++];
            switch (e) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'x': {
                if (pos_ + 2 > line_.size())
                    fail("bad \\x escape");
                std::string hex = line_.substr(pos_, 2);
                pos_ += 2;
                char* endp = nullptr;
                long v = std::strtol(hex.c_str(), &endp, 16);
                if (endp != hex.c_str() + 2)
                    fail("bad \\x escape");
                out.push_back(static_cast<char>(v));
                break;
            }
            default:
                fail(std::string("unknown escape \\") + e);
            }
        }
        return out;
    }

    // "@ left,top,width,height [hidden]" at the end of the line: cut off and answered; none when the
    // line has no '@' outside quotes and comments.
    struct Position {
        int16_t left = 0, top = 0, width = 0, height = 0;
        bool hidden = false;
    };
    std::optional<Position> takePosition() {
        size_t at = std::string::npos;
        for (size_t k = pos_; k < line_.size(); ++k) {
            const char c = line_[k];
            if (c == '#')
                break;
            if (c == '\'' && k + 2 < line_.size() && line_[k + 2] == '\'') {
                k += 2;
            } else if (c == '"') {
                for (++k; k < line_.size() && line_[k] != '"'; ++k)
                    if (line_[k] == '\\')
                        ++k;
            } else if (c == '@') {
                at = k;
                break;
            }
        }
        if (at == std::string::npos)
            return std::nullopt;
        const std::string clause = line_.substr(at + 1);
        line_.resize(at);
        LineReader r(file_, clause, number_);
        Position p;
        int16_t* parts[] = {&p.left, &p.top, &p.width, &p.height};
        for (size_t k = 0; k < 4; ++k) {
            if (k > 0 && !r.punct(','))
                r.fail("a position is @ left,top,width,height");
            *parts[k] = static_cast<int16_t>(r.signedNumber());
        }
        if (p.width < 0 || p.height < 0)
            r.fail("a position's width and height may not be negative");
        if (!r.atEnd()) {
            if (r.word() != "hidden" || !r.atEnd())
                r.fail("a position may end only with 'hidden'");
            p.hidden = true;
        }
        return p;
    }

private:
    bool punct(char c) {
        skipSpace();
        if (pos_ < line_.size() && line_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // A 16-bit number that ends at a comma, a space or the end.
    long long signedNumber() {
        skipSpace();
        size_t end = pos_;
        while (end < line_.size() && line_[end] != ',' && line_[end] != ' ' && line_[end] != '\t' &&
               line_[end] != '#')
            ++end;
        const std::string w = line_.substr(pos_, end - pos_);
        size_t used = 0;
        long long v = 0;
        try {
            v = std::stoll(w, &used, 0);
        } catch (...) {
            used = 0;
        }
        if (w.empty() || used != w.size())
            fail("a position is @ left,top,width,height");
        if (v < -32768 || v > 32767)
            fail("number " + w + " of the position is out of range -32768..32767");
        pos_ = end;
        return v;
    }

    std::string file_;
    std::string line_;
    int number_;
    size_t pos_ = 0;
};

void putBE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

// 'QSTR' string list: big-endian 16-bit string number, the NUL-terminated text, padding to the next even
// offset; the number 0xFFFF ends the list.
class QstrBody {
public:
    void line(LineReader& r) {
        auto number = static_cast<int16_t>(r.integer(-32768, 32766));
        if (!seen_.insert({number, true}).second)
            r.fail("string number " + std::to_string(number) + " appears twice");
        std::string text = r.quoted();
        if (text.find('\0') != std::string::npos)
            r.fail("a string may not hold a NUL");
        if (!r.atEnd())
            r.fail("unexpected text after the string");
        putBE16(bytes_, static_cast<uint16_t>(number));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        if (bytes_.size() % 2)
            bytes_.push_back(0);
    }
    std::vector<uint8_t> finish() {
        putBE16(bytes_, 0xFFFF);
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
    std::map<int16_t, bool> seen_;
};

// ---- Packed structures of the form engine, toolbars, pop-ups, criteria, print lists and categories ----

// The record layouts the resources are made of (resources/layouts/resources.ddl), by record name.
std::map<std::string, ddl::Layout> gLayouts;

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
    putBE16(out, static_cast<uint16_t>(v >> 16));
    putBE16(out, static_cast<uint16_t>(v & 0xFFFF));
}

// A value in a body line: a number (decimal, 0x hex, or a quoted character 'B') or a quoted text.
struct Value {
    bool isText = false;
    long long number = 0;
    std::string text;
};

// Reads "name=value" pairs up to the end of the line.
std::map<std::string, Value> readFields(LineReader& r) {
    std::map<std::string, Value> fields;
    while (!r.atEnd()) {
        std::string name = r.fieldName();
        if (fields.count(name))
            r.fail("field '" + name + "' is given twice");
        Value v;
        if (r.peekQuote()) {
            v.isText = true;
            v.text = r.quoted();
            if (v.text.find('\0') != std::string::npos)
                r.fail("a text may not hold a NUL");
        } else {
            v.number = r.integer(-2147483648LL, 4294967295LL);
        }
        fields.emplace(name, v);
    }
    return fields;
}

using Position = LineReader::Position;

// An item of a form that creates an object or a tab set: each takes one record of a position set.
struct PlacedItem {
    int kind = 0;
    int id = 0;
    std::optional<Position> pos;
    std::string where;
};

// What a compiled form tells the checks that run once every source is read.
struct FormInfo {
    std::vector<PlacedItem> objects;
    std::string where;
};
std::map<int16_t, FormInfo> gForms;

// A resource a form item names ('PICK', 'PKID', 'MTBL'), checked against every source.
struct Reference {
    std::string type;
    int16_t id = 0;
    std::string where;
};
std::vector<Reference> gReferences;

// One line of "resource FRCT N of FORM M": an object id and its position.
struct PlacementLine {
    int id = 0;
    Position pos;
    std::string where;
};

bool createsObject(int kind) {
    static const std::set<int> kinds = {2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 14, 16, 20, 21, 22, 23,
                                        24, 25, 26, 27, 28, 29, 30, 32, 34, 35, 37, 39, 40, 41, 42, 43, 44,
                                        45, 47, 50, 54, 55, 58, 69, 70, 71, 76, 77, 79, 82, 83, 86};
    return kinds.count(kind) != 0;
}

void putPosition(std::vector<uint8_t>& out, const Position& p) {
    putBE16(out, p.hidden ? 0 : 1);
    putBE16(out, static_cast<uint16_t>(p.left));
    putBE16(out, static_cast<uint16_t>(p.top));
    putBE16(out, static_cast<uint16_t>(p.width));
    putBE16(out, static_cast<uint16_t>(p.height));
}

// What follows the kind word of a form or toolbar item.
enum class Payload { None, Word, TwoWords, Text, Record, Any };

// The payload of each form item kind, and the records it may be.
std::pair<Payload, std::set<std::string>> formItemPayload(int kind) {
    auto rec = [](std::initializer_list<std::string> names) {
        return std::pair{Payload::Record, std::set<std::string>(names)};
    };
    switch (kind) {
    case 1:
        return {Payload::Text, {}};
    case 2:
        return rec({"FormEditRes", "FormMultiLineEditRes"});
    case 3:
    case 4:
    case 5:
    case 14:
    case 86:
        return rec({"FormBtnRes"});
    case 6:
    case 29:
    case 82:
        return rec({"FormCheckRes"});
    case 7:
    case 16:
        return rec({"FormBorderRes"});
    case 12:
        return rec({"FormSetBkgndRes"});
    case 15:
        return rec({"FormSetBdrRes"});
    case 8:
    case 34:
    case 35:
    case 37:
    case 69:
    case 70:
        return rec({"FormPickRes"});
    case 32:
        return rec({"FormUserPickRes"});
    case 20:
        return rec({"FormListRes"});
    case 9:
        return rec({"FormTableRes"});
    case 10:
    case 22:
    case 71:
        return rec({"FormLabelRes"});
    case 13:
        return rec({"FormIconRes"});
    case 21:
        return rec({"FormEdListCrit"});
    case 76:
    case 77:
        return rec({"FormEdListCritRes"});
    case 23:
    case 79:
        return rec({"FormBitmapRes"});
    case 24:
    case 30:
    case 83:
        return rec({"FormRadioRes"});
    case 25:
    case 26:
    case 27:
    case 28:
    case 55:
        return rec({"FormIconBtnRes"});
    case 47:
        return rec({"FormTabSetRes"});
    case 48:
        return {Payload::None, {}};
    case 49:
        return rec({"FormTabRes"});
    case 50:
        return rec({"FormRegRes"});
    case 54:
        return rec({"FormClrRes"});
    case 58:
        return rec({"FormSubFormRes"});
    case 87:
        return rec({"FormNIB"});
    case 88:
        return rec({"FormControllerClassName"});
    case 17:
    case 18:
    case 19:
    case 31:
    case 33:
    case 38:
    case 80:
    case 81:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
        return {Payload::Word, {}};
    case 56:
        return {Payload::TwoWords, {}};
    case 128:
    case 129:
    case 130:
    case 131:
    case 132:
    case 133:
    case 31611:
    case 32125:
        return {Payload::Any, {}};
    default:
        return {Payload::None, {}};
    }
}

// Field types whose edit field item is a multi-line record.
bool isMultiLineFieldType(long long fieldType) {
    return fieldType == 9 || fieldType == 57 || fieldType == 78 || fieldType == 81;
}

bool isInterchangeEnumKind(const std::string& k);

// The body of a resource made of packed records (every resource kind but 'QSTR').
class RecordBody {
public:
    explicit RecordBody(std::string kind, int16_t id = 0, bool positionSetOfForm = false)
        : kind_(std::move(kind)), id_(id), positionSetOfForm_(positionSetOfForm) {}

    // The position set a form's clauses make, in form order; empty when no item has a clause.
    std::vector<uint8_t> positions() const {
        std::vector<uint8_t> out;
        for (const auto& o : objects_)
            if (o.pos)
                putPosition(out, *o.pos);
        return out;
    }
    const std::vector<PlacementLine>& placements() const { return placements_; }

    void line(LineReader& r) {
        if (positionSetOfForm_) {
            placement(r);
        } else if (kind_ == "FORM" || kind_ == "TBAR") {
            if (r.word() != "item")
                r.fail("a '" + kind_ + "' body holds item lines");
            item(r);
        } else if (kind_ == "ECRT") {
            ecrt(r);
        } else if (kind_ == "POP ") {
            popUp(r);
        } else if (kind_ == "OTMG") {
            oneTimeMessage(r);
        } else if (kind_ == "MTXT") {
            menuText(r);
        } else if (kind_ == "LIST") {
            columnList(r);
        } else if (kind_ == "PRCT") {
            printLayoutLine(r);
        } else if (kind_ == "IMLT") {
            lineTypeLine(r);
        } else if (kind_ == "IMFT") {
            fieldTableLine(r);
        } else if (isInterchangeEnumKind(kind_)) {
            enumLine(r);
        } else {
            std::string w = r.word();
            // A label field layout starts with the count of its field records.
            if (kind_ == "LFLD" && w == "record" && columns_++ == 0)
                putBE16(bytes_, 0);
            if (kind_ == "MTBL" && w == "section")
                section(r);
            else
                statement(w, r, allowedRecords());
        }
        if (!r.atEnd())
            r.fail("unexpected text at the end of the line");
    }

    std::vector<uint8_t> finish(LineReader& r) {
        if (kind_ == "FORM" || kind_ == "MTBL" || kind_ == "TFTR" || kind_ == "TLST" || kind_ == "TBAR" ||
            kind_ == "CATL") {
            if (kind_ == "FORM" && tabSetOpen_)
                r.fail("the tab set opened by item 47 is not closed by item 48");
            if (kind_ == "FORM" && openGroups_ > 0)
                r.fail("a layout group opened by item 129, 130, 131 or 31611 is not closed by item 32125");
            if (kind_ == "FORM")
                finishForm();
            if (kind_ == "TFTR" && footerObjects_ == 0)
                r.fail("a 'TFTR' resource needs a label, field or check box");
            putBE16(bytes_, 0);
        } else if (kind_ == "PICK") {
            bytes_.push_back(0);
        } else if (kind_ == "PKID") {
            putBE16(bytes_, 0xFFFF);
        } else if (kind_ == "ECRT") {
            if (!listSeen_)
                r.fail("an 'ECRT' resource needs its list line");
            closeCrits();
            putBE16(bytes_, 0xFFFF);
        } else if (kind_ == "POP ") {
            if (!titleSeen_)
                r.fail("a 'POP ' resource needs its title line");
            putBE16(columnsAt_, 0, columns_);
        } else if (kind_ == "OTMG") {
            if (!messageSeen_)
                r.fail("an 'OTMG' resource needs a message line");
            putBE16(bytes_, 0);
        } else if (kind_ == "MTXT") {
            if (!messageSeen_)
                r.fail("an 'MTXT' resource needs its text line");
        } else if (kind_ == "LIST") {
            if (columns_ == 0)
                r.fail("a 'LIST' resource needs a column, type or box line");
            putBE16(0, bytes_, columns_);
        } else if (kind_ == "LABL") {
            if (bytes_.size() != 18)
                r.fail("a 'LABL' resource is one LabelSheetResource record");
        } else if (kind_ == "LFLD") {
            if (columns_ == 0)
                putBE16(bytes_, 0);
            else
                putBE16(0, bytes_, columns_);
        } else if (kind_ == "IMLT") {
            if (!titleSeen_)
                r.fail("an 'IMLT' resource needs its keyword line");
            putBE16(columnsAt_, 0, columns_);
        } else if (kind_ == "IMFT") {
            if (columns_ == 0)
                putBE16(bytes_, 0);
            else
                putBE16(0, bytes_, columns_);
        } else if (isInterchangeEnumKind(kind_)) {
            putBE16(bytes_, 255);
            pascalText("");
        } else if (kind_ == "PRCT") {
            if (!titleSeen_)
                r.fail("a 'PRCT' resource starts with its header line");
            // The end line: field -1 and kind -1.
            std::vector<uint8_t> end(36, 0);
            end[0] = end[1] = end[34] = end[35] = 0xFF;
            bytes_.insert(bytes_.end(), end.begin(), end.end());
            putBE16(0, bytes_, columns_);
        }
        return std::move(bytes_);
    }

private:
    static void putBE16(std::vector<uint8_t>& out, uint16_t v) { ::putBE16(out, v); }
    static void putBE16(size_t at, std::vector<uint8_t>& out, uint16_t v) {
        out[at] = static_cast<uint8_t>(v >> 8);
        out[at + 1] = static_cast<uint8_t>(v & 0xFF);
    }
    void putBE16(size_t at, int, uint16_t v) { putBE16(at, bytes_, v); }
    void even() {
        if (bytes_.size() % 2)
            bytes_.push_back(0);
    }
    void text(const std::string& t) {
        bytes_.insert(bytes_.end(), t.begin(), t.end());
        bytes_.push_back(0);
        even();
    }

    // section ID "name": a section of the statement of cash flows (a table of its own, never a grid): a
    // non-zero word, the id, twelve spare bytes and the name of at most 40 bytes.
    void section(LineReader& r) {
        const auto id = static_cast<uint16_t>(r.integer(1, 65535));
        const std::string name = r.quoted();
        if (name.empty() || name.size() > 40 || name.find('\0') != std::string::npos)
            r.fail("a section name has 1 to 40 bytes and no NUL");
        putBE16(bytes_, 1);
        putBE16(bytes_, id);
        bytes_.insert(bytes_.end(), 12, 0);
        text(name);
    }

    // A print layout: "header KEYFIELD FLAG" first, then one "line" per field, table, column or label:
    //   line FIELD X Y W H HJUST VJUST TYPE PAGES FONT FLAG5 FLAG4 FLAG3 FLAG2 FLAG1 BORDER KIND
    // Each becomes 36 bytes: fifteen words, the border as a long, the kind; the header line's first word
    // counts the lines, and an end line closes the resource.
    void printLayoutLine(LineReader& r) {
        const std::string w = r.word();
        if (w == "header") {
            if (titleSeen_)
                r.fail("a 'PRCT' resource has one header line");
            titleSeen_ = true;
            putBE16(bytes_, 0);
            putBE16(bytes_, static_cast<uint16_t>(r.integer(-32768, 32767)));
            putBE16(bytes_, static_cast<uint16_t>(r.integer(-32768, 32767)));
            bytes_.insert(bytes_.end(), 30, 0);
            return;
        }
        if (w != "line" || !titleSeen_)
            r.fail("a 'PRCT' body holds a header line, then line lines");
        for (int i = 0; i < 15; ++i)
            putBE16(bytes_, static_cast<uint16_t>(r.integer(-32768, 32767)));
        putBE32(bytes_, static_cast<uint32_t>(r.integer(0, 65535)));
        const auto kind = r.integer(-32768, 32767);
        if (kind == -1)
            r.fail("kind -1 is the end line's");
        putBE16(bytes_, static_cast<uint16_t>(kind));
        if (++columns_ > 1000)
            r.fail("a 'PRCT' resource holds at most 1000 lines");
    }

    std::set<std::string> allowedRecords() const {
        if (kind_ == "FRCT")
            return {"FormViewRes"};
        if (kind_ == "MTBL")
            return {"TableTitleHeightResource", "TableFieldResource"};
        if (kind_ == "TFTR")
            return {"TableFtrBorderStyleRes",    "TableFtrLabelByColRes",   "TableFtrLabelByFieldRes",
                    "TableFtrFieldByColRes",     "TableFtrFieldByFieldRes", "TableFtrCheckBoxByColRes",
                    "TableFtrCheckBoxByFieldRes"};
        if (kind_ == "TLST")
            return {"CTabList::ColRes"};
        if (kind_ == "PKID")
            return {"PickIDItem"};
        if (kind_ == "PLST")
            return {"PListFormResource", "PListLineResource"};
        if (kind_ == "CATL")
            return {"CategoryResource"};
        if (kind_ == "Stok")
            return {"StockFontResource"};
        if (kind_ == "LABL")
            return {"LabelSheetResource"};
        if (kind_ == "LFLD")
            return {"LabelFieldResource"};
        return {};
    }

    // Every object item of a form with positions has one, and the form is known to the later checks.
    void finishForm() {
        const bool anyPlaced = std::any_of(objects_.begin(), objects_.end(),
                                           [](const PlacedItem& o) { return o.pos.has_value(); });
        if (anyPlaced)
            for (const auto& o : objects_)
                if (!o.pos)
                    throw CompileError{o.where + ": item " + std::to_string(o.kind) +
                                       " has no position, while other items of this form have one"};
        gForms[id_] = FormInfo{objects_, {}};
    }

    // id @ left,top,width,height [hidden]
    void placement(LineReader& r) {
        const auto pos = r.takePosition();
        const auto id = static_cast<int>(r.integer(-32768, 32767));
        if (!pos)
            r.fail("a position set of a form lists 'id @ left,top,width,height' lines");
        placements_.push_back({id, *pos, r.where()});
    }

    // word N | long N | text "..." | record NAME[/fixed bytes] field=value ...
    void statement(const std::string& w, LineReader& r, const std::set<std::string>& records) {
        if (w == "word") {
            const auto v = static_cast<uint16_t>(r.integer(-32768, 65535));
            lastWord_ = static_cast<int16_t>(v);
            checkWord(r, v);
            putBE16(bytes_, v);
        } else if (w == "long") {
            putBE32(bytes_, static_cast<uint32_t>(r.integer(-2147483648LL, 4294967295LL)));
        } else if (w == "text") {
            if (kind_ != "PICK" && kind_ != "PLST" && kind_ != "FORM")
                r.fail("a '" + kind_ + "' body holds no plain texts");
            std::string t = r.quoted();
            if (t.find('\0') != std::string::npos)
                r.fail("a text may not hold a NUL");
            if (kind_ == "PICK" && t.empty())
                r.fail("an empty text would end the pick list");
            text(t);
        } else if (w == "record") {
            std::string name = r.word();
            int fixed = -1;
            if (size_t slash = name.find('/'); slash != std::string::npos) {
                fixed = std::atoi(name.c_str() + slash + 1);
                name = name.substr(0, slash);
            }
            if (!records.count(name))
                r.fail("record '" + name + "' does not belong in a '" + kind_ + "' resource");
            lastFields_ = readFields(r);
            lastRecord_ = name;
            lastFixed_ = fixed;
            record(r, name, fixed, lastFields_);
        } else {
            r.fail("expected word, long, text or record, found '" + w + "'");
        }
    }

    void checkWord(LineReader& r, uint16_t v) {
        if (kind_ == "MTBL")
            r.fail(v == 0x3B ? "a ';' item (word 0x3B) ends the program when a grid reads it"
                             : "a 'MTBL' resource holds no plain words");
        if (kind_ == "TFTR") {
            if (v != 64 && v != 65)
                r.fail("a plain word in a 'TFTR' resource is a mode switch, 64 or 65");
            byField_ = v == 65;
        }
    }

    // One record of a layout: its fields in stored order from the given values (0 or an empty text when
    // not given), then padding to an even offset.
    void record(LineReader& r, const std::string& name, int fixed,
                const std::map<std::string, Value>& given) {
        const ddl::Layout& l = gLayouts.at(name);
        std::set<std::string> used;
        std::vector<uint8_t> out;
        std::vector<const ddl::Entry*> flat;
        std::function<void(const std::vector<ddl::Entry>&)> walk = [&](const std::vector<ddl::Entry>& v) {
            for (const auto& e : v) {
                if (e.code == ddl::kSubrecord || e.code == ddl::kBitStart)
                    walk(e.children);
                else if (ddl::isArray(e.code))
                    r.fail("record '" + name + "' has arrays, which resources do not hold");
                else
                    flat.push_back(&e);
            }
        };
        walk(l.fields);
        for (const ddl::Entry* e : flat) {
            if (fixed >= 0 && static_cast<int>(out.size()) >= fixed)
                break;
            const auto it = given.find(e->name);
            const Value v = it == given.end() ? Value{} : it->second;
            if (it != given.end())
                used.insert(e->name);
            const bool wantsText =
                e->code == ddl::kText || e->code == ddl::kDocNumber || e->code == ddl::kString;
            if (it != given.end() && v.isText != wantsText)
                r.fail("field '" + e->name + "' of " + name + " takes " +
                       (wantsText ? "a text" : "a number"));
            auto number = [&](long long lo, long long hi) {
                if (v.number < lo || v.number > hi)
                    r.fail("field '" + e->name + "' of " + name + " is out of range " + std::to_string(lo) +
                           ".." + std::to_string(hi));
                return v.number;
            };
            switch (e->code) {
            case 2:
            case 6:
            case 19:
                putBE16(out, static_cast<uint16_t>(number(-32768, 32767)));
                break;
            case 3:
            case 41:
                putBE16(out, static_cast<uint16_t>(number(0, 65535)));
                break;
            case 15:
                if (e->param == 0 || e->param == 2 || e->param == 4)
                    putBE16(out, static_cast<uint16_t>(number(-32768, 32767)));
                else
                    out.push_back(static_cast<uint8_t>(number(-128, 127)));
                break;
            case 4:
            case 17:
                putBE32(out, static_cast<uint32_t>(number(0, 4294967295LL)));
                break;
            case 46:
                putBE32(out, static_cast<uint32_t>(number(-2147483648LL, 2147483647LL)));
                break;
            case 20:
            case 22:
                out.push_back(static_cast<uint8_t>(number(0, 255)));
                break;
            case 21:
                out.push_back(static_cast<uint8_t>(number(0, 1)));
                break;
            case 29:
                out.insert(out.end(), size_t(e->param), 0);
                break;
            case ddl::kText:
            case ddl::kDocNumber:
            case ddl::kString: {
                const size_t size = e->code == ddl::kDocNumber && e->param == 0 ? 12 : size_t(e->param);
                if (e->code == ddl::kString && size == 0) {
                    out.insert(out.end(), v.text.begin(), v.text.end());
                    out.push_back(0);
                    if ((bytes_.size() + out.size()) % 2)
                        out.push_back(0);
                } else {
                    if (v.text.size() + 1 > size)
                        r.fail("text of field '" + e->name + "' is longer than its " +
                               std::to_string(size - 1) + " bytes");
                    out.insert(out.end(), v.text.begin(), v.text.end());
                    out.insert(out.end(), size - v.text.size(), 0);
                }
                break;
            }
            default:
                r.fail("record '" + name + "' has a field of type code " + std::to_string(e->code) +
                       ", which resources do not hold");
            }
        }
        for (const auto& [field, value] : given)
            if (!used.count(field))
                r.fail("record '" + name + "' has no field '" + field + "'" +
                       (fixed >= 0 ? " within its first " + std::to_string(fixed) + " bytes" : ""));
        checkRecord(r, name, given);
        bytes_.insert(bytes_.end(), out.begin(), out.end());
        even();
    }

    long long number(const std::map<std::string, Value>& f, const std::string& name) const {
        auto it = f.find(name);
        return it == f.end() ? 0 : it->second.number;
    }

    // What the readers of each kind rely on.
    void checkRecord(LineReader& r, const std::string& name, const std::map<std::string, Value>& f) {
        const long long op = number(f, "op");
        if (name == "TableTitleHeightResource" && op != 0x42)
            r.fail("a TableTitleHeightResource has op 0x42");
        if (name == "TableFieldResource" && (op == 0 || op == 0x42 || op == 0x3B))
            r.fail("a TableFieldResource needs an op other than 0, 0x42 and 0x3B");
        if (name == "TableFieldResource" && (op == 8 || op == 34 || op == 69 || op == 70))
            r.fail("column kind " + std::to_string(op) + " ends the program when a grid reads it");
        if (kind_ == "TFTR" && name != "TableFtrBorderStyleRes")
            ++footerObjects_;
        if (kind_ == "TFTR") {
            struct Rule {
                const char* record;
                long long op;
                int mode; // 0 by column, 1 by field, -1 either
            } rules[] = {{"TableFtrFieldByColRes", 2, 0},    {"TableFtrFieldByFieldRes", 2, 1},
                         {"TableFtrCheckBoxByColRes", 6, 0}, {"TableFtrCheckBoxByFieldRes", 6, 1},
                         {"TableFtrLabelByColRes", 10, 0},   {"TableFtrLabelByFieldRes", 10, 1},
                         {"TableFtrBorderStyleRes", 67, -1}};
            for (const Rule& rule : rules) {
                if (name != rule.record)
                    continue;
                if (op != rule.op)
                    r.fail("a " + name + " has op " + std::to_string(rule.op));
                if (rule.mode >= 0 && rule.mode != (byField_ ? 1 : 0))
                    r.fail(std::string("a ") + name + " is read in " +
                           (rule.mode ? "by-field" : "by-column") + " mode; switch with word " +
                           (rule.mode ? "65" : "64"));
            }
        }
        if (name == "CTabList::ColRes" && number(f, "minW") <= 0)
            r.fail("a tab-list column needs a minW above 0 (a first word of 0 ends the list)");
        if (name == "FormViewRes" && (number(f, "pos.width") < 0 || number(f, "pos.height") < 0))
            r.fail("a position's width and height may not be negative");
        if (name == "PickIDItem" && number(f, "anID") == -1)
            r.fail("the id -1 ends a pick list");
        if (name == "CategoryResource" && number(f, "anID") == 0)
            r.fail("the id 0 ends the category list");
    }

    // item KIND [payload]: a form or toolbar item, its payload checked against the kind.
    void item(LineReader& r) {
        const auto pos = kind_ == "FORM" ? r.takePosition() : std::nullopt;
        const auto kind = static_cast<int>(r.integer(1, 32767));
        if (kind_ == "FORM")
            formOrder(r, kind);
        lastFields_.clear();
        lastRecord_.clear();
        lastFixed_ = -1;
        lastWord_ = 0;
        const auto [payload, records] = kind_ == "FORM" ? formPayload(r, kind) : toolbarPayload(r, kind);
        even();
        putBE16(bytes_, static_cast<uint16_t>(kind));
        if (payload == Payload::None) {
            if (!r.atEnd())
                r.fail("item " + std::to_string(kind) + " has no payload");
        } else if (payload == Payload::Any) {
            while (!r.atEnd()) {
                std::string w = r.word();
                statement(w, r, allRecords());
            }
        } else {
            if (r.atEnd())
                r.fail("item " + std::to_string(kind) + " needs its payload");
            std::string w = r.word();
            if (payload == Payload::Word && w != "word")
                r.fail("item " + std::to_string(kind) + " takes a word");
            if (payload == Payload::Text && w != "text")
                r.fail("item " + std::to_string(kind) + " takes a text");
            if (payload == Payload::Record && w != "record")
                r.fail("item " + std::to_string(kind) + " takes a record");
            statement(w, r, records);
            if (payload == Payload::TwoWords) {
                if (r.atEnd() || r.word() != "word")
                    r.fail("item " + std::to_string(kind) + " takes two words");
                statement("word", r, records);
            }
        }
        even();
        if (kind_ == "FORM") {
            recordFitsKind(r, kind);
            formItem(r, kind, pos);
        }
    }

    // The builder reads an item's record by its kind (and an edit field's by its field type): any other
    // size would be read out of step.
    void recordFitsKind(LineReader& r, int kind) {
        if (kind == 2) {
            const bool multi = isMultiLineFieldType(number(lastFields_, "fieldType"));
            if (lastRecord_ != (multi ? "FormMultiLineEditRes" : "FormEditRes") || lastFixed_ != -1)
                r.fail(std::string("item 2 with field type ") +
                       std::to_string(number(lastFields_, "fieldType")) + " takes a whole " +
                       (multi ? "FormMultiLineEditRes" : "FormEditRes"));
        } else if (kind == 23 && lastFixed_ != 8) {
            r.fail("item 23 takes the first 8 bytes of a FormBitmapRes (FormBitmapRes/8)");
        } else if (kind != 23 && lastFixed_ != -1 && !lastRecord_.empty()) {
            r.fail("item " + std::to_string(kind) + " takes a whole " + lastRecord_);
        }
    }

    // The window's own settings precede the window item; tabs belong to a tab set.
    void formOrder(LineReader& r, int kind) {
        if (kind == 1)
            windowSeen_ = true;
        if ((kind == 46 || kind == 85 || kind == 87 || kind == 88) && windowSeen_)
            r.fail("item " + std::to_string(kind) + " sets up the window and must come before item 1");
        if (kind == 49 && !tabSetOpen_)
            r.fail("item 49 adds a tab outside a tab set");
        // The layout manager's groups: 129-131 or "{{" open one (a "{{" right after 129-131 belongs to it),
        // "}}" closes it.
        const bool opensGroup = kind == 129 || kind == 130 || kind == 131;
        if (opensGroup || (kind == 31611 && !afterGroupOpen_))
            ++openGroups_;
        afterGroupOpen_ = opensGroup;
        if (kind == 32125 && openGroups_-- == 0)
            r.fail("item 32125 closes a layout group that is not open");
    }

    // Object ids, positions and the resources an item names.
    void formItem(LineReader& r, int kind, const std::optional<Position>& pos) {
        if (!createsObject(kind)) {
            if (pos)
                r.fail("item " + std::to_string(kind) + " creates no object and takes no position");
            return;
        }
        int id = -1;
        if (kind >= 39 && kind <= 45)
            id = lastWord_;
        else if (kind != 71) // the builder gives this label the id -1
            id = static_cast<int>(static_cast<int16_t>(number(lastFields_, "objID")));
        if (id == 0)
            r.fail("item " + std::to_string(kind) + " has the object id 0");
        if (id != -1) {
            for (const auto& o : objects_)
                if (o.id == id)
                    r.fail("object id " + std::to_string(id) + " is also used at " + o.where);
        }
        objects_.push_back({kind, id, pos, r.where()});
        const char* type = nullptr;
        const char* field = "pickResID";
        if (kind == 8 || kind == 70 || kind == 35)
            type = "PICK";
        else if (kind == 34 || kind == 69 || kind == 37)
            type = "PKID";
        else if (kind == 9) {
            type = "MTBL";
            field = "colResID";
        }
        if (type)
            gReferences.push_back({type, static_cast<int16_t>(number(lastFields_, field)), r.where()});
    }

    std::set<std::string> allRecords() const {
        std::set<std::string> all;
        for (const auto& [name, layout] : gLayouts)
            all.insert(name);
        return all;
    }

    std::pair<Payload, std::set<std::string>> formPayload(LineReader& r, int kind) {
        switch (kind) {
        case 47:
            if (tabSetOpen_)
                r.fail("item 47 opens a tab set while one is open");
            tabSetOpen_ = true;
            break;
        case 48:
            tabSetOpen_ = false;
            break;
        case 59:
            r.fail("item 59 ends the program when it is read");
        default:
            break;
        }
        return formItemPayload(kind);
    }

    std::pair<Payload, std::set<std::string>> toolbarPayload(LineReader& r, int kind) {
        auto rec = [](std::initializer_list<std::string> names) {
            return std::pair{Payload::Record, std::set<std::string>(names)};
        };
        switch (kind) {
        case 2:
            return rec({"ToolbarEditRes"});
        case 5:
        case 6:
        case 82:
            return rec({"ToolbarBtnRes"});
        case 8:
        case 34:
            return rec({"ToolbarPickRes"});
        case 10:
            return rec({"ToolbarLabelRes"});
        case 23:
            return rec({"ToolbarBitmapRes"});
        case 25:
            return rec({"ToolbarIconBtnRes"});
        case 30:
            return rec({"ToolbarRadioRes"});
        case 32:
            return rec({"ToolbarUserPickRes"});
        case 60:
        case 61:
        case 62:
            return {Payload::None, {}};
        case 84:
            return {Payload::Word, {}};
        default:
            r.fail("item " + std::to_string(kind) + " is not a toolbar item");
        }
    }

    // list N | crit ID "name" | view N
    void ecrt(LineReader& r) {
        const std::string w = r.word();
        if (w == "list") {
            if (listSeen_)
                r.fail("the list is given twice");
            listSeen_ = true;
            putBE16(bytes_, static_cast<uint16_t>(r.integer(-32768, 32767)));
        } else if (w == "crit") {
            if (!listSeen_ || viewsStarted_)
                r.fail("criteria names follow the list line and come before the views");
            if (!critsOpen_) {
                putBE16(bytes_, 0x8300);
                critsOpen_ = true;
            }
            std::map<std::string, Value> f;
            f["critId"] = Value{false, r.integer(-32768, 32767), {}};
            if (f["critId"].number == int16_t(0x82FF))
                r.fail("the criterion id 0x82FF ends the names");
            f["name"] = Value{true, 0, r.quoted()};
            record(r, "CritNameResource", -1, f);
        } else if (w == "view") {
            if (!listSeen_)
                r.fail("views follow the list line");
            closeCrits();
            viewsStarted_ = true;
            const auto v = r.integer(-32768, 32767);
            if (v == -1)
                r.fail("the view -1 ends the views");
            putBE16(bytes_, static_cast<uint16_t>(v));
        } else {
            r.fail("expected list, crit or view");
        }
    }
    void closeCrits() {
        if (!viewsStarted_ && !critsClosed_) {
            putBE16(bytes_, 0x82FF);
            critsClosed_ = true;
        }
    }

    // value N | title "..." | column field=value ...
    // title "..." | message "..." | explanation "..." | buttons 3-5 | kind 1-2: each an item code, then its
    // text or value; message and explanation lines add up.
    // One title template: text "..." with %1 and %2 where the parameters go.
    // A column list: "column KIND flexible|fixed WIDTH ALIGN "title"" lines; the count goes first.
    // A list holds one kind of line throughout: column lines, W-2 tracking type lines or W-2 box lines.
    void columnList(LineReader& r) {
        const std::string w = r.word();
        if (w != "column" && w != "type" && w != "box")
            r.fail("a 'LIST' body holds column, type or box lines");
        if (columns_ == 0) {
            listLine_ = w;
            putBE16(bytes_, 0);
        } else if (w != listLine_) {
            r.fail("a 'LIST' body holds " + listLine_ + " lines only, not " + w + " lines");
        }
        if (w == "type")
            trackTypeLine(r);
        else if (w == "box")
            boxLine(r);
        else
            columnLine(r);
        if (columns_ == 0x7FFF)
            r.fail("a 'LIST' resource holds at most 32767 lines");
        ++columns_;
    }
    void columnLine(LineReader& r) {
        const long kind = r.integer(1, 6);
        if (kind == 4)
            r.fail("column kind 4 does not exist (1 date, 2 document, 3 amount, 5 balance, 6 kind text)");
        const std::string fit = r.word();
        if (fit != "flexible" && fit != "fixed")
            r.fail("a column is 'flexible' or 'fixed'");
        const long width = r.integer(1, 32767);
        const long align = r.integer(-32768, 32767);
        const std::string title = r.quoted();
        if (title.find('\0') != std::string::npos)
            r.fail("a text may not hold a NUL");
        if (title.size() > 40)
            r.fail("a column title holds at most 40 bytes");
        putBE16(bytes_, static_cast<uint16_t>(kind));
        putBE16(bytes_, fit == "flexible" ? 1 : 0);
        putBE16(bytes_, static_cast<uint16_t>(width));
        putBE16(bytes_, static_cast<uint16_t>(align));
        text(title);
    }
    // "type ID FLAG "LETTER" "NAME" KEY ...": a W-2 tracking type, whether a payroll item may take it, its
    // box 13 code letter (or none), its name of at most 20 bytes and up to ten box keys; fewer than ten
    // keys end with a 0 key.
    void trackTypeLine(LineReader& r) {
        putBE16(bytes_, static_cast<uint16_t>(r.integer(0, 32767)));
        putBE16(bytes_, static_cast<uint16_t>(r.integer(0, 1)));
        const std::string letter = r.quoted();
        if (letter.size() > 1 || (letter.size() == 1 && (letter[0] < 'A' || letter[0] > 'Z')))
            r.fail("a tracking type's code letter is one of A to Z or empty");
        const std::string name = r.quoted();
        if (name.empty() || name.size() > 20 || name.find('\0') != std::string::npos)
            r.fail("a tracking type's name holds 1 to 20 bytes and no NUL");
        int keys = 0;
        while (!r.atEnd()) {
            if (++keys > 10)
                r.fail("a tracking type has at most ten box keys");
            putBE16(bytes_, static_cast<uint16_t>(r.integer(1, 32767)));
        }
        if (keys < 10)
            putBE16(bytes_, 0);
        text(letter);
        text(name);
    }
    // "box KEY OBJECT": a W-2 box key and the form object that shows its amount.
    void boxLine(LineReader& r) {
        putBE16(bytes_, static_cast<uint16_t>(r.integer(1, 32767)));
        putBE16(bytes_, static_cast<uint16_t>(r.integer(1, 32767)));
    }

    // A length-prefixed text padded to an even length, as the interchange keyword tables hold them.
    void pascalText(const std::string& t) {
        bytes_.push_back(static_cast<uint8_t>(t.size()));
        bytes_.insert(bytes_.end(), t.begin(), t.end());
        even();
    }
    std::string keywordText(LineReader& r) {
        std::string t = r.quoted();
        if (t.size() > 31 || t.find('\0') != std::string::npos || t.find('\t') != std::string::npos)
            r.fail("a keyword has at most 31 bytes and no NUL or tab");
        return t;
    }

    // An interchange line type: "keyword TEXT" once, then "fields N N ..." lines giving the default
    // column layout; the keyword, the count of fields and the field numbers.
    void lineTypeLine(LineReader& r) {
        const std::string w = r.word();
        if (w == "keyword") {
            if (titleSeen_)
                r.fail("an 'IMLT' resource has one keyword line");
            titleSeen_ = true;
            const std::string t = keywordText(r);
            if (t.empty())
                r.fail("a line type's keyword may not be empty");
            pascalText(t);
            columnsAt_ = bytes_.size();
            putBE16(bytes_, 0);
            return;
        }
        if (w != "fields" || !titleSeen_)
            r.fail("an 'IMLT' body holds a keyword line, then fields lines");
        while (!r.atEnd()) {
            putBE16(bytes_, static_cast<uint16_t>(r.integer(2, 32767)));
            if (++columns_ > 128)
                r.fail("a line type has at most 128 default columns");
        }
    }

    // "field N TEXT TYPE": a field number, its keyword and its value type (1 to 18).
    void fieldTableLine(LineReader& r) {
        if (r.word() != "field")
            r.fail("an 'IMFT' body holds field lines");
        if (columns_ == 0)
            putBE16(bytes_, 0);
        putBE16(bytes_, static_cast<uint16_t>(r.integer(2, 32767)));
        pascalText(keywordText(r));
        putBE16(bytes_, static_cast<uint16_t>(r.integer(1, 18)));
        ++columns_;
    }

    // "value N TEXT": one value of an enumeration table (255 is the end mark).
    void enumLine(LineReader& r) {
        if (r.word() != "value")
            r.fail("an enumeration table holds value lines");
        putBE16(bytes_, static_cast<uint16_t>(r.integer(0, 254)));
        pascalText(keywordText(r));
    }

    void menuText(LineReader& r) {
        if (r.word() != "text")
            r.fail("an 'MTXT' body holds one text line");
        if (messageSeen_)
            r.fail("an 'MTXT' resource holds one text");
        std::string t = r.quoted();
        if (t.find('\0') != std::string::npos)
            r.fail("a text may not hold a NUL");
        if (t.empty())
            r.fail("a menu text may not be empty");
        messageSeen_ = true;
        text(t);
    }

    void oneTimeMessage(LineReader& r) {
        const std::string w = r.word();
        auto textItem = [&](uint16_t code) {
            std::string t = r.quoted();
            if (t.find('\0') != std::string::npos)
                r.fail("a text may not hold a NUL");
            putBE16(bytes_, code);
            text(t);
        };
        if (w == "title") {
            if (titleSeen_)
                r.fail("the title is given twice");
            titleSeen_ = true;
            textItem(2);
        } else if (w == "message") {
            messageSeen_ = true;
            textItem(1);
        } else if (w == "explanation") {
            textItem(10);
        } else if (w == "buttons") {
            putBE16(bytes_, static_cast<uint16_t>(r.integer(3, 5)));
        } else if (w == "kind") {
            putBE16(bytes_, 9);
            putBE16(bytes_, static_cast<uint16_t>(r.integer(1, 2)));
        } else {
            r.fail("expected title, message, explanation, buttons or kind");
        }
    }

    void popUp(LineReader& r) {
        const std::string w = r.word();
        if (w == "value") {
            if (titleSeen_ || valueSeen_)
                r.fail("the value comes first, once");
            valueSeen_ = true;
            putBE16(bytes_, static_cast<uint16_t>(r.integer(-32768, 65535)));
        } else if (w == "title") {
            if (!valueSeen_ || titleSeen_)
                r.fail("the title follows the value, once");
            titleSeen_ = true;
            text(r.quoted());
            columnsAt_ = bytes_.size();
            putBE16(bytes_, 0);
        } else if (w == "column") {
            if (!titleSeen_)
                r.fail("columns follow the title");
            ++columns_;
            record(r, "PopUpResource", -1, readFields(r));
        } else {
            r.fail("expected value, title or column");
        }
    }

    std::string kind_;
    int16_t id_ = 0;
    bool positionSetOfForm_ = false;
    std::vector<uint8_t> bytes_;
    std::map<std::string, Value> lastFields_;
    int16_t lastWord_ = 0;
    std::string lastRecord_;
    int lastFixed_ = -1;
    bool windowSeen_ = false;
    std::vector<PlacedItem> objects_;
    std::vector<PlacementLine> placements_;
    bool byField_ = false;
    int footerObjects_ = 0;
    bool tabSetOpen_ = false;
    int openGroups_ = 0;
    bool afterGroupOpen_ = false;
    bool listSeen_ = false, critsOpen_ = false, critsClosed_ = false, viewsStarted_ = false;
    bool valueSeen_ = false, titleSeen_ = false, messageSeen_ = false;
    size_t columnsAt_ = 0;
    uint16_t columns_ = 0;
    std::string listLine_;
};

bool isInterchangeEnumKind(const std::string& k) {
    static const std::set<std::string> kinds = {"IMAT", "IMTT", "IMRT", "IMIT", "IMET", "IMKT",
                                                "IMST", "IMSP", "IMDT", "IMLO", "IMPA", "IMTE"};
    return kinds.count(k) != 0;
}

bool isRecordKind(const std::string& k) {
    static const std::set<std::string> kinds = {"FORM", "FRCT", "MTBL", "TFTR", "TLST", "PICK", "PKID",
                                                "TBAR", "ECRT", "POP ", "PLST", "CATL", "OTMG", "MTXT",
                                                "LIST", "Stok", "LABL", "LFLD", "PRCT", "IMLT", "IMFT"};
    return kinds.count(k) != 0 || isInterchangeEnumKind(k);
}

uint32_t fourCC(const std::string& s) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// A position set given as "resource FRCT N of FORM M", filled in once every form is known.
struct PositionSetOfForm {
    size_t resource = 0;
    int16_t form = 0;
    std::vector<PlacementLine> lines;
    std::string where;
    std::string endWhere;
};
std::vector<PositionSetOfForm> gPositionSets;

void compileFile(const std::string& path, std::vector<Resource>& out) {
    std::ifstream in(path);
    if (!in)
        throw CompileError{path + ": cannot open"};
    std::string text;
    int number = 0;
    std::optional<Resource> current;
    std::optional<QstrBody> qstr;
    std::optional<RecordBody> records;
    std::optional<int16_t> positionsId, ofForm;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        LineReader r(path, text, number);
        if (r.atEnd())
            continue;
        if (!current) {
            if (r.word() != "resource")
                r.fail("expected 'resource'");
            Resource res;
            res.typeText = r.typeCode();
            res.type = fourCC(res.typeText);
            res.id = static_cast<int16_t>(r.integer(-32768, 32767));
            positionsId.reset();
            ofForm.reset();
            // "name", "positions N" (a form's own position set) and "of FORM M" (a further one), any order
            while (!r.atEnd()) {
                if (r.peekQuote()) {
                    if (!res.name.empty())
                        r.fail("the resource is named twice");
                    res.name = r.quoted();
                    continue;
                }
                const std::string w = r.word();
                if (w == "positions" && res.typeText == "FORM" && !positionsId) {
                    positionsId = static_cast<int16_t>(r.integer(-32768, 32767));
                } else if (w == "of" && res.typeText == "FRCT" && !ofForm) {
                    if (r.word() != "FORM")
                        r.fail("a position set is 'of FORM id'");
                    ofForm = static_cast<int16_t>(r.integer(-32768, 32767));
                } else {
                    r.fail("unexpected text after the resource header");
                }
            }
            res.where = r.where();
            if (res.typeText == "QSTR")
                qstr.emplace();
            else if (isRecordKind(res.typeText))
                records.emplace(res.typeText, res.id, ofForm.has_value());
            else
                r.fail("unknown resource type '" + res.typeText + "'");
            current = std::move(res);
            continue;
        }
        LineReader probe = r;
        if (probe.word() == "end" && probe.atEnd()) {
            std::optional<Resource> frct;
            if (qstr) {
                current->bytes = qstr->finish();
            } else if (ofForm) {
                gPositionSets.push_back(
                    {out.size(), *ofForm, records->placements(), current->where, r.where()});
            } else {
                current->bytes = records->finish(r);
                std::vector<uint8_t> pos = records->positions();
                if (positionsId && pos.empty())
                    r.fail("the form names a position set, but no item has a position");
                if (!pos.empty()) {
                    frct = Resource{fourCC("FRCT"), "FRCT",         positionsId.value_or(current->id),
                                    current->name,  std::move(pos), current->where};
                }
            }
            qstr.reset();
            records.reset();
            out.push_back(std::move(*current));
            if (frct)
                out.push_back(std::move(*frct));
            current.reset();
            continue;
        }
        if (qstr)
            qstr->line(r);
        else
            records->line(r);
    }
    if (current)
        throw CompileError{current->where + ": resource without 'end'"};
}

// Position sets of forms get their records, in form order; every resource a form item names exists.
void checkFormReferences(std::vector<Resource>& resources) {
    for (const auto& set : gPositionSets) {
        const auto form = gForms.find(set.form);
        if (form == gForms.end())
            throw CompileError{set.where + ": position set of FORM " + std::to_string(set.form) +
                               ", which no source defines"};
        const auto& objects = form->second.objects;
        std::vector<uint8_t> bytes;
        for (size_t k = 0; k < set.lines.size(); ++k) {
            const auto& line = set.lines[k];
            if (k >= objects.size())
                throw CompileError{line.where + ": FORM " + std::to_string(set.form) + " has only " +
                                   std::to_string(objects.size()) + " object items"};
            if (line.id != objects[k].id)
                throw CompileError{line.where + ": object " + std::to_string(line.id) +
                                   " is not the form's next object item (" + std::to_string(objects[k].id) +
                                   " at " + objects[k].where + ")"};
            putPosition(bytes, line.pos);
        }
        if (set.lines.size() < objects.size())
            throw CompileError{set.endWhere + ": the position set has no position for object " +
                               std::to_string(objects[set.lines.size()].id) + " at " +
                               objects[set.lines.size()].where};
        resources[set.resource].bytes = std::move(bytes);
    }
    std::set<std::pair<std::string, int16_t>> defined;
    for (const auto& r : resources)
        defined.insert({r.typeText, r.id});
    for (const auto& ref : gReferences)
        if (!defined.count({ref.type, ref.id}))
            throw CompileError{ref.where + ": '" + ref.type + "' " + std::to_string(ref.id) +
                               " is not defined by any source"};
}

// ---- Printing a compiled form back as source ----------------------------------------------------------

std::string quote(const std::string& t) {
    std::string out = "\"";
    for (unsigned char c : t) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(char(c));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out.push_back(char(c));
        }
    }
    return out + "\"";
}

// Reads the bytes of one resource from the start, as the compiler wrote them.
class ByteReader {
public:
    ByteReader(const std::vector<uint8_t>& bytes, std::string what) : b_(bytes), what_(std::move(what)) {}
    size_t at() const { return at_; }
    bool atEnd() const { return at_ >= b_.size(); }
    uint32_t unsignedOf(size_t n) {
        if (at_ + n > b_.size())
            throw CompileError{what_ + ": ends inside a value at offset " + std::to_string(at_)};
        uint32_t v = 0;
        for (size_t k = 0; k < n; ++k)
            v = v << 8 | b_[at_++];
        return v;
    }
    int16_t i16() { return static_cast<int16_t>(unsignedOf(2)); }
    std::string text() {
        std::string t;
        while (at_ < b_.size() && b_[at_] != 0)
            t.push_back(static_cast<char>(b_[at_++]));
        if (at_ >= b_.size())
            throw CompileError{what_ + ": a text without its NUL"};
        ++at_;
        even();
        return t;
    }
    std::string fixedText(size_t n) {
        if (at_ + n > b_.size())
            throw CompileError{what_ + ": ends inside a text"};
        std::string t(reinterpret_cast<const char*>(&b_[at_]));
        at_ += n;
        return t.substr(0, std::min(t.size(), n));
    }
    void skip(size_t n) { at_ += n; }
    void even() {
        if (at_ % 2)
            ++at_;
    }

private:
    const std::vector<uint8_t>& b_;
    std::string what_;
    size_t at_ = 0;
};

// "name=value ..." of one record of the layout; `fixed` bytes only when it is not -1.
std::string printRecord(const ddl::Layout& l, int fixed, ByteReader& in) {
    std::vector<const ddl::Entry*> flat;
    std::function<void(const std::vector<ddl::Entry>&)> walk = [&](const std::vector<ddl::Entry>& v) {
        for (const auto& e : v) {
            if (e.code == ddl::kSubrecord || e.code == ddl::kBitStart)
                walk(e.children);
            else
                flat.push_back(&e);
        }
    };
    walk(l.fields);
    const size_t start = in.at();
    std::string out;
    for (const ddl::Entry* e : flat) {
        if (fixed >= 0 && in.at() - start >= size_t(fixed))
            break;
        std::string v;
        switch (e->code) {
        case 2:
        case 6:
        case 19:
            v = std::to_string(in.i16());
            break;
        case 3:
        case 41:
            v = std::to_string(in.unsignedOf(2));
            break;
        case 15:
            if (e->param == 0 || e->param == 2 || e->param == 4)
                v = std::to_string(in.i16());
            else
                v = std::to_string(static_cast<int8_t>(in.unsignedOf(1)));
            break;
        case 4:
        case 17:
            v = std::to_string(in.unsignedOf(4));
            break;
        case 46:
            v = std::to_string(static_cast<int32_t>(in.unsignedOf(4)));
            break;
        case 20:
        case 21:
        case 22:
            v = std::to_string(in.unsignedOf(1));
            break;
        case 29:
            in.skip(size_t(e->param));
            continue;
        case ddl::kText:
        case ddl::kDocNumber:
        case ddl::kString: {
            const size_t size = e->code == ddl::kDocNumber && e->param == 0 ? 12 : size_t(e->param);
            v = quote(e->code == ddl::kString && size == 0 ? in.text() : in.fixedText(size));
            break;
        }
        default:
            throw CompileError{"record '" + l.record + "' has a field the printer cannot read"};
        }
        out += " " + e->name + "=" + v;
    }
    in.even();
    return out;
}

// The source of a compiled form, its items placed by the position set `positions` when that exists.
std::string printForm(const std::vector<Resource>& resources, int16_t formID, int16_t positionsID) {
    const Resource* form = nullptr;
    const Resource* frct = nullptr;
    for (const auto& r : resources) {
        if (r.typeText == "FORM" && r.id == formID)
            form = &r;
        if (r.typeText == "FRCT" && r.id == positionsID)
            frct = &r;
    }
    if (!form)
        throw CompileError{"FORM " + std::to_string(formID) + " is not defined by any source"};
    std::ostringstream o;
    o << "resource FORM " << formID << ' ' << quote(form->name);
    if (frct)
        o << " positions " << positionsID;
    o << '\n';
    ByteReader in(form->bytes, "FORM " + std::to_string(formID));
    std::optional<ByteReader> pos;
    if (frct)
        pos.emplace(frct->bytes, "FRCT " + std::to_string(positionsID));
    for (;;) {
        const int16_t kind = in.i16();
        if (kind == 0)
            break;
        o << "item " << kind;
        const auto [payload, records] = formItemPayload(kind);
        switch (payload) {
        case Payload::None:
            break;
        case Payload::Word:
            o << " word " << in.i16();
            break;
        case Payload::TwoWords: {
            const int16_t a = in.i16();
            o << " word " << a << " word " << in.i16();
            break;
        }
        case Payload::Text:
            o << " text " << quote(in.text());
            break;
        case Payload::Record: {
            std::string name = *records.begin();
            int fixed = -1;
            if (kind == 2) {
                ByteReader peek = in;
                peek.skip(2);
                name = isMultiLineFieldType(peek.i16()) ? "FormMultiLineEditRes" : "FormEditRes";
            } else if (kind == 23) {
                fixed = 8;
            }
            o << " record " << name << (fixed >= 0 ? "/" + std::to_string(fixed) : "")
              << printRecord(gLayouts.at(name), fixed, in);
            break;
        }
        case Payload::Any:
            throw CompileError{"FORM " + std::to_string(formID) + ": item " + std::to_string(kind) +
                               " belongs to the layout manager and cannot be printed"};
        }
        in.even();
        if (pos && createsObject(kind)) {
            if (pos->atEnd())
                throw CompileError{"FRCT " + std::to_string(positionsID) +
                                   " has fewer positions than the form"};
            const int16_t visible = pos->i16();
            const int16_t left = pos->i16(), top = pos->i16(), width = pos->i16(), height = pos->i16();
            o << " @ " << left << ',' << top << ',' << width << ',' << height << (visible ? "" : " hidden");
        }
        o << '\n';
    }
    o << "end\n";
    return o.str();
}

std::string hexOf(const std::vector<Resource>& resources, const std::string& type, int16_t id) {
    for (const auto& r : resources)
        if (r.typeText == type && r.id == id) {
            std::ostringstream o;
            for (size_t k = 0; k < r.bytes.size(); ++k) {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%02x", r.bytes[k]);
                o << buf << ((k + 1) % 16 ? " " : "\n");
            }
            return o.str() + "\n";
        }
    throw CompileError{"'" + type + "' " + std::to_string(id) + " is not defined by any source"};
}

std::string cName(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// A string list may be split over several files (each area keeps its own texts); the parts of one list
// are joined in file order, and a string number may appear only once in the joined list.
void joinStringLists(std::vector<Resource>& resources) {
    std::vector<Resource> joined;
    std::map<std::pair<uint32_t, int16_t>, size_t> where;
    std::map<std::pair<uint32_t, int16_t>, std::map<uint16_t, std::string>> numbers;
    for (auto& r : resources) {
        auto key = std::pair{r.type, r.id};
        if (r.typeText == "QSTR") {
            // Record each entry's number to catch the same number in two parts.
            auto& seen = numbers[key];
            for (size_t k = 0; k + 2 <= r.bytes.size();) {
                uint16_t n = uint16_t(r.bytes[k] << 8 | r.bytes[k + 1]);
                if (n == 0xFFFF)
                    break;
                if (!seen.emplace(n, r.where).second)
                    throw CompileError{r.where + ": string number " + std::to_string(int16_t(n)) +
                                       " of list " + std::to_string(r.id) +
                                       " is also defined in the list at " + seen[n]};
                k += 2;
                while (r.bytes[k] != 0)
                    ++k;
                ++k;
                if (k % 2)
                    ++k;
            }
        }
        auto it = where.find(key);
        if (it == where.end()) {
            where.emplace(key, joined.size());
            joined.push_back(std::move(r));
            continue;
        }
        Resource& first = joined[it->second];
        if (r.typeText != "QSTR")
            throw CompileError{r.where + ": resource '" + r.typeText + "' " + std::to_string(r.id) +
                               " is also defined at " + first.where};
        if (first.bytes.size() >= 2)
            first.bytes.resize(first.bytes.size() - 2); // drop the end mark before appending
        first.bytes.insert(first.bytes.end(), r.bytes.begin(), r.bytes.end());
        if (first.name.empty())
            first.name = r.name;
    }
    resources = std::move(joined);
}

void writeOutput(const std::string& path, std::vector<Resource>& resources) {
    joinStringLists(resources);
    std::stable_sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
        return a.type != b.type ? a.type < b.type : a.id < b.id;
    });
    std::ostringstream o;
    o << "// Generated by tfrescomp from resources/. Do not edit.\n"
         "#include \"platform/ResourceCatalogue.h\"\n\nnamespace {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        o << "alignas(4) const unsigned char r" << i << "[] = {";
        const auto& b = resources[i].bytes;
        for (size_t k = 0; k < b.size(); ++k)
            o << (k % 24 ? "" : "\n    ") << unsigned(b[k]) << ',';
        o << "\n};\n";
    }
    o << "const ResourceRef kTable[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        const auto& r = resources[i];
        o << "    {0x" << std::hex << r.type << std::dec << "u, " << r.id << ", \"" << cName(r.name)
          << "\", {r" << i << ", " << r.bytes.size() << "}},\n";
    }
    if (resources.empty())
        o << "    {0, 0, \"\", {}},\n";
    o << "};\n} // namespace\n\n"
         "std::span<const ResourceRef> ResourceCatalogue::all() {\n"
         "    return {kTable, "
      << resources.size() << "};\n}\n";
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << o.str();
        if (!f)
            throw CompileError{tmp + ": cannot write"};
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
        throw CompileError{path + ": cannot write"};
}

constexpr char kUsage[] = "usage: tfrescomp -o output.cpp [-l layouts.ddl]... source...\n"
                          "       tfrescomp --print-form ID [--positions ID] [-l layouts.ddl]... source...\n"
                          "       tfrescomp --hex TYPE ID [-l layouts.ddl]... source...\n";

} // namespace

int main(int argc, char** argv) {
    if (AnswerHelp(argc, argv, kUsage))
        return 0;
    std::string output;
    std::vector<std::string> inputs;
    std::vector<std::string> layoutFiles;
    std::optional<int16_t> printID;
    std::optional<int16_t> positionsID;
    std::optional<std::pair<std::string, int16_t>> hex;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (a == "-l" && i + 1 < argc)
            layoutFiles.push_back(argv[++i]);
        else if (a == "--print-form" && i + 1 < argc)
            printID = static_cast<int16_t>(std::atoi(argv[++i]));
        else if (a == "--positions" && i + 1 < argc)
            positionsID = static_cast<int16_t>(std::atoi(argv[++i]));
        else if (a == "--hex" && i + 2 < argc) {
            std::string type = argv[++i];
            hex = std::pair{type, static_cast<int16_t>(std::atoi(argv[++i]))};
        } else
            inputs.push_back(a);
    }
    if (output.empty() && !printID && !hex) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        for (const auto& file : layoutFiles) {
            for (auto& l : ddl::parseFile(file).layouts) {
                ddl::checkLayout(l);
                std::string name = l.record;
                gLayouts.emplace(name, std::move(l));
            }
        }
        std::vector<Resource> resources;
        for (const auto& in : inputs)
            compileFile(in, resources);
        checkFormReferences(resources);
        if (printID) {
            std::cout << printForm(resources, *printID, positionsID.value_or(*printID));
        } else if (hex) {
            joinStringLists(resources);
            std::cout << hexOf(resources, hex->first, hex->second);
        } else {
            writeOutput(output, resources);
        }
    } catch (const CompileError& e) {
        std::cerr << e.message << '\n';
        return 1;
    } catch (const ddl::GenError& e) {
        std::cerr << e.message << '\n';
        return 1;
    }
    return 0;
}
