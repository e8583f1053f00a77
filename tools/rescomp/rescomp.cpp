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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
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
    long long integer(long long lo, long long hi) {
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

private:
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

uint32_t fourCC(const std::string& s) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

void compileFile(const std::string& path, std::vector<Resource>& out) {
    std::ifstream in(path);
    if (!in)
        throw CompileError{path + ": cannot open"};
    std::string text;
    int number = 0;
    std::optional<Resource> current;
    std::optional<QstrBody> qstr;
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
            if (r.peekQuote())
                res.name = r.quoted();
            if (!r.atEnd())
                r.fail("unexpected text after the resource header");
            res.where = r.where();
            if (res.typeText == "QSTR")
                qstr.emplace();
            else
                r.fail("unknown resource type '" + res.typeText + "'");
            current = std::move(res);
            continue;
        }
        LineReader probe = r;
        if (probe.word() == "end" && probe.atEnd()) {
            current->bytes = qstr->finish();
            qstr.reset();
            out.push_back(std::move(*current));
            current.reset();
            continue;
        }
        qstr->line(r);
    }
    if (current)
        throw CompileError{current->where + ": resource without 'end'"};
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

} // namespace

int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else
            inputs.push_back(a);
    }
    if (output.empty()) {
        std::cerr << "usage: tfrescomp -o output.cpp source...\n";
        return 2;
    }
    try {
        std::vector<Resource> resources;
        for (const auto& in : inputs)
            compileFile(in, resources);
        writeOutput(output, resources);
    } catch (const CompileError& e) {
        std::cerr << e.message << '\n';
        return 1;
    }
    return 0;
}
