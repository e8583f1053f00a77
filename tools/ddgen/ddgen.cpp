// tfddgen: turns the readable layout sources (resources/layouts/*.ddl) into the data-dictionary tables, the
// in-memory structures of the layouts that have their own, the member offsets of the hand-written records,
// and a catalogue of every table for the run-time self-check. See LayoutSource.h for the source format.

#include "LayoutSource.h"
#include "platform/HelpOption.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ddl;

// ---------------------------------------------------------------- structures

std::string memberType(int code, int param, std::string& dims) {
    switch (code) {
    case 1:
        dims = "[" + std::to_string(param) + "]";
        return "char";
    case 2:
    case 6:
    case 19:
    case 47:
        return "int16_t";
    case 3:
    case 41:
        return "uint16_t";
    case 4:
    case 17:
    case 42:
        return "uint32_t";
    case 46:
        return "int32_t";
    case 7:
        return "DateType";
    case 8:
        return "DateTypeWin";
    case 9:
    case 10:
        return "QDateTime";
    case 11:
    case 13:
        return "BalType";
    case 12:
        return "TFBalTypeRef";
    case 14:
        return param == 2 ? "int16_t" : "int32_t";
    case 15:
        return (param == 0 || param == 2 || param == 4) ? "int16_t" : "int32_t";
    case 16:
        dims = "[" + std::to_string(param == 0 ? 12 : param) + "]";
        return "char";
    case 18:
        dims = "[" + std::to_string(param) + "]";
        return "uint16_t";
    case 20:
    case 21:
    case 22:
    case 25:
    case 26:
    case 27:
        return "uint8_t";
    case 28:
    case 35:
        return "int16_t";
    case 37:
        return "QString";
    case 38:
        dims = "[" + std::to_string(param) + "]";
        return "uint8_t";
    case 40:
        return "TimeType70";
    case 48:
        dims = "[" + std::to_string(param) + "]";
        return "char";
    default:
        return "";
    }
}

struct StructDef;
struct Member {
    std::string name;
    std::string type; // a plain type, or empty for the nested structure
    std::string dims; // leaf dimensions (text sizes)
    int count = 0;    // array elements by index ("addr[4]"), or of an array entry
    bool pointer = false;
    std::shared_ptr<StructDef> nested;
    std::string where;
};
struct StructDef {
    std::vector<Member> members;
    Member* find(const std::string& n) {
        for (auto& m : members)
            if (m.name == n)
                return &m;
        return nullptr;
    }
};

bool isIdent(const std::string& s) {
    if (s.empty() || !(isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Splits "a.b[3]" into components; each with its index or -1.
std::vector<std::pair<std::string, int>> splitPath(const std::string& path, const std::string& where) {
    std::vector<std::pair<std::string, int>> out;
    std::stringstream ss(path);
    std::string comp;
    while (std::getline(ss, comp, '.')) {
        int index = -1;
        size_t b = comp.find('[');
        if (b != std::string::npos) {
            if (comp.back() != ']')
                throw GenError{where + ": bad member path '" + path + "'"};
            index = std::stoi(comp.substr(b + 1, comp.size() - b - 2));
            comp = comp.substr(0, b);
        }
        if (!isIdent(comp))
            throw GenError{where + ": '" + path + "' is not a member path; give the member with @name"};
        out.emplace_back(comp, index);
    }
    return out;
}

// The member at a path, made (with its intermediate structures) when missing. Leaves must be new.
Member& place(StructDef& s, const std::string& path, const std::string& where, bool leaf) {
    auto comps = splitPath(path, where);
    StructDef* cur = &s;
    for (size_t i = 0; i < comps.size(); ++i) {
        const auto& [name, index] = comps[i];
        bool last = i + 1 == comps.size();
        Member* m = cur->find(name);
        if (m && last && leaf && index < 0)
            throw GenError{where + ": member '" + path +
                           "' appears twice; give one a member name with @name"};
        if (!m) {
            cur->members.push_back(Member{name, "", "", 0, false, nullptr, where});
            m = &cur->members.back();
            if (!last)
                m->nested = std::make_shared<StructDef>();
        }
        if (index >= 0) {
            if (!last)
                throw GenError{where + ": an index is allowed on the last component only: '" + path + "'"};
            m->count = std::max(m->count, index + 1);
        }
        if (!last) {
            if (!m->nested)
                throw GenError{where + ": '" + name + "' is a field and a structure"};
            cur = m->nested.get();
        } else {
            return *m;
        }
    }
    throw GenError{where + ": empty member path"};
}

void buildStruct(StructDef& s, const std::vector<Entry>& v) {
    for (const auto& e : v) {
        if (e.code == kPad || e.code == kIndexKey || e.code == kBitPad)
            continue;
        if (e.code == kBitStart) {
            buildStruct(s, e.children);
            continue;
        }
        if (e.code == kSubrecord) {
            Member& m = place(s, e.member, e.where, true);
            m.nested = std::make_shared<StructDef>();
            buildStruct(*m.nested, e.children);
            continue;
        }
        if (isArray(e.code)) {
            Member& m = place(s, e.member, e.where, true);
            m.count = e.param;
            m.pointer = e.code == kPtrArray || e.code == kDynPtrArray;
            if (e.code == kDynArray || e.code == kDynPtrArray)
                throw GenError{
                    e.where +
                    ": a generated structure cannot hold a dynamic array; use a hand-written record"};
            // An element of one unnamed field is that field's value itself.
            if (e.children.size() == 1 && isSelfName(e.children[0].name) && !isArray(e.children[0].code) &&
                e.children[0].code != kSubrecord && e.children[0].code != kBitStart) {
                m.type = memberType(e.children[0].code, e.children[0].param, m.dims);
            } else {
                m.nested = std::make_shared<StructDef>();
                buildStruct(*m.nested, e.children);
            }
            continue;
        }
        if (isSelfName(e.member))
            throw GenError{e.where + ": field '" + e.name + "' has no member name; give it one with @name"};
        Member& m = place(s, e.member, e.where, true);
        std::string dims;
        std::string type = memberType(e.code, e.param, dims);
        if (type.empty())
            throw GenError{e.where + ": type code " + std::to_string(e.code) + " has no memory form"};
        if (!m.type.empty() && (m.type != type || m.dims != dims))
            throw GenError{e.where + ": elements of '" + m.name + "' differ in type"};
        m.type = type;
        m.dims = dims;
    }
}

void emitStruct(std::ostream& o, const StructDef& s, int indent) {
    std::string pad(indent * 4, ' ');
    for (const auto& m : s.members) {
        std::string count = (m.count > 0 && !m.pointer) ? "[" + std::to_string(m.count) + "]" : "";
        if (m.nested) {
            o << pad << "struct " << m.name << "_t {\n";
            emitStruct(o, *m.nested, indent + 1);
            o << pad << "};\n";
            if (m.pointer)
                o << pad << m.name << "_t* " << m.name << " = nullptr; // " << m.count
                  << " elements, owned by the user\n";
            else
                o << pad << m.name << "_t " << m.name << count << "{};\n";
        } else if (m.pointer) {
            o << pad << m.type << (m.dims.empty() ? "" : " (") << "* " << m.name
              << (m.dims.empty() ? "" : ")" + m.dims) << " = nullptr;\n";
        } else {
            o << pad << m.type << ' ' << m.name << count << m.dims << "{};\n";
        }
    }
}

// ---------------------------------------------------------------- tables

std::string cString(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            o.push_back('\\');
        o.push_back(c);
    }
    return o + "\"";
}

const char* codeName(int code) {
    static const char* names[] = {"kDDEnd",
                                  "kDDText",
                                  "kDDShort",
                                  "kDDUShort",
                                  "kDDULong",
                                  "kDDIndexKey",
                                  "kDDVatCode",
                                  "kDDDate",
                                  "kDDWinDate",
                                  "kDDDateObject",
                                  "kDDDateObjectAlt",
                                  "kDDAmount",
                                  "kDDAmountObject",
                                  "kDDWinAmount",
                                  "kDDLongOrShort",
                                  "kDDEnum",
                                  "kDDDocNumber",
                                  "kDDModTime",
                                  "kDDShortArray",
                                  "kDDRecNum",
                                  "kDDByteFlag",
                                  "kDDBool",
                                  "kDDByte",
                                  "kDDBitStart",
                                  "kDDBitEnd",
                                  "kDDBitFlag",
                                  "kDDBitBool",
                                  "kDDBitByte",
                                  "kDDBitShort",
                                  "kDDPad",
                                  "kDDArray",
                                  "kDDDynArray",
                                  "kDDPtrArray",
                                  "kDDDynPtrArray",
                                  "kDDArrayEnd",
                                  "kDDBitShortAlt",
                                  "kDDBitPad",
                                  "kDDString",
                                  "kDDBytes",
                                  "kDDSubrecord",
                                  "kDDTime",
                                  "kDDColor",
                                  "kDDAttributes",
                                  "43",
                                  "44",
                                  "45",
                                  "kDDRecNum32",
                                  "kDDRecNum32To16",
                                  "kDDChars"};
    return names[code];
}

class TableWriter {
public:
    TableWriter(const Layout& l, std::ostream& rows, std::ostream& pre) : l_(l), rows_(rows), pre_(pre) {}

    void run(const std::string& base) { level(l_.fields, base); }

private:
    std::string proto(const std::string& typeExpr) {
        std::string name = "p" + std::to_string(++protos_);
        pre_ << "        const auto& " << name << " = DDPrototype<" << typeExpr << ">();\n";
        return name;
    }
    std::string path(const std::string& base, const std::string& member) {
        return isSelfName(member) ? base : base + "." + member;
    }
    void row(int code, const std::string& param, const std::string& offset, const std::string& name) {
        rows_ << "            {" << codeName(code) << ", " << param << ", " << offset << ", " << cString(name)
              << "},\n";
    }
    void check(const Entry& e, const std::string& expr) {
        pre_ << "        static_assert(DDMemberFits<std::remove_cvref_t<decltype(" << expr << ")>>("
             << codeName(e.code) << ", " << e.param << "), "
             << cString(l_.table + ": member " + e.member + " does not fit its type code") << ");\n";
    }
    void level(const std::vector<Entry>& v, const std::string& base) {
        for (const auto& e : v) {
            if (e.code == kPad || e.code == kIndexKey) {
                row(e.code, std::to_string(e.param), "0", e.name);
            } else if (e.code == kBitStart) {
                row(kBitStart, "0", "0", "bit start");
                level(e.children, base);
                row(kBitEnd, "0", "0", "bit end");
            } else if (e.code == kBitPad) {
                row(kBitPad, std::to_string(e.param), "0", e.name);
            } else if (e.code == kSubrecord) {
                std::string sub = path(base, e.member);
                row(kSubrecord, "0", "DDOffset(" + base + ", " + sub + ")", e.name);
                level(e.children, sub);
                row(kSubrecord, "1", "0", "subrecord end");
            } else if (isArray(e.code)) {
                std::string arr = path(base, e.member);
                std::string param = std::to_string(e.param);
                if (e.code == kDynArray || e.code == kDynPtrArray)
                    param = "DDOffset(" + base + ", " + path(base, e.countField) + ")";
                row(e.code, param, "DDOffset(" + base + ", " + arr + ")", e.name);
                std::string elem;
                if (e.code == kArray || e.code == kDynArray) {
                    pre_ << "        static_assert(std::is_array_v<std::remove_cvref_t<decltype(" << arr
                         << ")>>, " << cString(l_.table + ": member " + e.member + " is not an array")
                         << ");\n";
                    elem = arr + "[0]";
                } else {
                    pre_ << "        static_assert(std::is_pointer_v<std::remove_cvref_t<decltype(" << arr
                         << ")>>, " << cString(l_.table + ": member " + e.member + " is not a reference")
                         << ");\n";
                    elem = proto("std::remove_cvref_t<decltype(*" + arr + ")>");
                }
                level(e.children, elem);
                row(kArrayEnd, "static_cast<int16_t>(sizeof(" + elem + "))", "0", e.name);
            } else {
                std::string m = path(base, e.member);
                check(e, m);
                row(e.code, std::to_string(e.param), "DDOffset(" + base + ", " + m + ")", e.name);
            }
        }
    }

    const Layout& l_;
    std::ostream& rows_;
    std::ostream& pre_;
    int protos_ = 0;
};

void writeIfChanged(const std::string& path, const std::string& text) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            if (ss.str() == text)
                return;
        }
    }
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f)
            throw GenError{tmp + ": cannot write"};
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
        throw GenError{path + ": cannot write"};
}

// Accessors of record files of older company files answer the file's description, not only its layout.
bool isListAccessor(const Layout& l) {
    return l.accessor.find("DataListInfo") != std::string::npos;
}

std::string memType(const Layout& l) {
    return l.memName;
}

void writeFamily(const Family& f, const std::string& outDir) {
    std::ostringstream h, c;
    // The source's path from resources/ (else its name alone): no folder of the build machine goes into
    // the header, so a clone elsewhere makes the same bytes and its compiles hit the cache.
    const std::size_t from = f.source.rfind("resources/") != std::string::npos ? f.source.rfind("resources/")
                             : f.source.rfind('/') != std::string::npos        ? f.source.rfind('/') + 1
                                                                               : 0;
    h << "// Generated by tfddgen from " << f.source.substr(from)
      << ". Do not edit.\n#pragma once\n\n#include \"dict/DataDict.h\"\n#include "
         "\"dict/DataDictTypes.h\"\n#include \"dict/DataListInfo.h\"\n";
    for (const auto& inc : f.includes)
        h << "#include \"" << inc << "\"\n";
    h << "\n#include <memory>\n\n";
    for (const auto& l : f.layouts) {
        if (l.mem != MemKind::Struct)
            continue;
        StructDef s;
        buildStruct(s, l.fields);
        h << "// The in-memory form of " << l.table << ".\nstruct " << l.memName << " {\n";
        emitStruct(h, s, 1);
        h << "};\n\n";
    }
    for (const auto& l : f.layouts) {
        h << "TFDataDict* " << l.table << "();\n";
        if (l.globalWrapper)
            h << "const DataDictInfo& " << l.accessor << "();\n";
        else if (isListAccessor(l))
            h << "std::unique_ptr<DataListInfo> " << l.accessor << "();\n";
        else
            h << "std::unique_ptr<DataDictInfo> " << l.accessor << "();\n";
    }

    c << "// Generated by tfddgen. Do not edit.\n#include \"dict/gen/" << f.name
      << ".h\"\n#include \"dict/DataDictGen.h\"\n#include \"dict/DataDictCatalogue.h\"\n\n";
    for (const auto& l : f.layouts) {
        std::ostringstream rows, pre;
        TableWriter w(l, rows, pre);
        w.run("p0");
        c << "TFDataDict* " << l.table << "() {\n"
          << "    static TFDataDict* const table = [] {\n"
          << "        const auto& p0 = DDPrototype<" << memType(l) << ">();\n"
          << "        static_assert(sizeof(" << memType(l) << ") <= 32767);\n"
          << pre.str() << "        static TFDataDict t[] = {\n"
          << rows.str() << "            {kDDEnd, 0, 0, \"END OF LIST\"},\n        };\n"
          << "        DataDictInfo::OneTimeAdjustOffsets(t);\n"
          << "        return t;\n    }();\n    return table;\n}\n\n";
        if (l.globalWrapper) {
            c << "const DataDictInfo& " << l.accessor << "() {\n    static const DataDictInfo info("
              << l.table << "(), static_cast<int16_t>(sizeof(" << memType(l) << ")), " << cString(l.record)
              << ");\n    return info;\n}\n\n";
        } else if (isListAccessor(l)) {
            c << "std::unique_ptr<DataListInfo> " << l.accessor
              << "() {\n    return std::make_unique<DataListInfo>(std::make_unique<DataDictInfo>(" << l.table
              << "(), static_cast<int16_t>(sizeof(" << memType(l) << ")), " << cString(l.record)
              << "));\n}\n\n";
        } else {
            c << "std::unique_ptr<DataDictInfo> " << l.accessor
              << "() {\n    return std::make_unique<DataDictInfo>(" << l.table
              << "(), static_cast<int16_t>(sizeof(" << memType(l) << ")), " << cString(l.record)
              << ");\n}\n\n";
        }
    }
    c << "namespace {\n";
    for (const auto& l : f.layouts) {
        c << "void* make_" << l.table << "() { return new " << memType(l) << "(); }\n"
          << "void free_" << l.table << "(void* p) { delete static_cast<" << memType(l) << "*>(p); }\n";
        if (l.globalWrapper)
            c << "std::unique_ptr<DataDictInfo> wrap_" << l.table
              << "() { return std::make_unique<DataDictInfo>(" << l.accessor << "()); }\n";
        else if (isListAccessor(l))
            c << "std::unique_ptr<DataDictInfo> wrap_" << l.table
              << "() { return std::make_unique<DataDictInfo>(" << l.accessor << "()->dictInfo()); }\n";
    }
    c << "const DataDictLayout kLayouts[] = {\n";
    for (const auto& l : f.layouts) {
        c << "    {" << cString(l.table) << ", " << cString(l.accessor) << ", "
          << (l.globalWrapper || isListAccessor(l) ? "wrap_" + l.table : l.accessor) << ", " << l.disk << ", "
          << l.entries << ", " << (l.texts ? "true" : "false") << ", "
          << (l.mem == MemKind::Struct || l.mem == MemKind::Same ? "true" : "false") << ", make_" << l.table
          << ", free_" << l.table << "},\n";
    }
    c << "};\n} // namespace\n\nstd::span<const DataDictLayout> " << f.name
      << "Catalogue() {\n    return kLayouts;\n}\n";
    writeIfChanged(outDir + "/" + f.name + ".h", h.str());
    writeIfChanged(outDir + "/" + f.name + ".cpp", c.str());
}

void writeCatalogue(const std::vector<Family>& fams, const std::string& outDir) {
    std::ostringstream c;
    c << "// Generated by tfddgen. Do not edit.\n#include \"dict/DataDictCatalogue.h\"\n\n#include "
         "<vector>\n\n";
    for (const auto& f : fams)
        c << "std::span<const DataDictLayout> " << f.name << "Catalogue();\n";
    c << "\nstd::span<const DataDictLayout> DataDictCatalogue() {\n    static const "
         "std::vector<DataDictLayout> all = [] {\n"
         "        std::vector<DataDictLayout> v;\n";
    for (const auto& f : fams)
        c << "        for (const auto& l : " << f.name << "Catalogue())\n            v.push_back(l);\n";
    c << "        return v;\n    }();\n    return all;\n}\n";
    writeIfChanged(outDir + "/LayoutCatalogue.cpp", c.str());
}

constexpr char kUsage[] = "usage: tfddgen -o output-folder [--no-catalogue] layout-source...\n";

} // namespace

int main(int argc, char** argv) {
    if (AnswerHelp(argc, argv, kUsage))
        return 0;
    std::string outDir;
    std::vector<std::string> inputs;
    bool catalogue = true; // off for layouts of tests, which join no program catalogue
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            outDir = argv[++i];
        else if (a == "--no-catalogue")
            catalogue = false;
        else
            inputs.push_back(a);
    }
    if (outDir.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        std::vector<Family> fams;
        std::set<std::string> tables, accessors, structs;
        for (const auto& in : inputs) {
            fams.push_back(parseFile(in));
            for (const auto& l : fams.back().layouts) {
                checkLayout(l);
                if (!tables.insert(l.table).second)
                    throw GenError{l.where + ": table " + l.table + " is defined twice"};
                if (!accessors.insert(l.accessor).second)
                    throw GenError{l.where + ": accessor " + l.accessor + " is defined twice"};
                if (l.mem == MemKind::Struct && !structs.insert(l.memName).second)
                    throw GenError{l.where + ": structure " + l.memName + " is generated twice"};
            }
        }
        for (const auto& f : fams)
            for (const auto& l : f.layouts)
                if (l.mem == MemKind::Same && !structs.count(l.memName))
                    throw GenError{l.where + ": structure " + l.memName + " is not generated by any layout"};
        for (const auto& f : fams)
            writeFamily(f, outDir);
        if (catalogue)
            writeCatalogue(fams, outDir);
    } catch (const GenError& e) {
        std::cerr << e.message << '\n';
        return 1;
    }
    return 0;
}
