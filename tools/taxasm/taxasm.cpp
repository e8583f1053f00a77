// The tax table assembler: reads the readable source of a tax table and writes the table file.
//   tftaxasm -o OUT SOURCE      assembles
//   tftaxasm --disassemble FILE prints a table file in the source form (assembling the print gives the
//                               same bytes for a table this tool wrote)
// A source that is wrong stops it with the file, the line and what is wrong.

#include "TaxSource.h"
#include "platform/HelpOption.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

bool readFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

constexpr char kUsage[] = "usage: tftaxasm -o OUT SOURCE\n       tftaxasm --disassemble FILE\n";

int usage() {
    std::cerr << kUsage;
    return 2;
}

int disassemble(const std::string& path) {
    std::string bytes;
    if (!readFile(path, &bytes)) {
        std::cerr << path << ": cannot be read\n";
        return 1;
    }
    taxasm::Table table;
    std::string message;
    if (!taxasm::Read(std::vector<uint8_t>(bytes.begin(), bytes.end()), &table, &message)) {
        std::cerr << path << ": " << message << "\n";
        return 1;
    }
    std::cout << taxasm::Print(table);
    return 0;
}

int assemble(const std::string& source, const std::string& outPath) {
    std::string text;
    if (!readFile(source, &text)) {
        std::cerr << source << ": cannot be read\n";
        return 1;
    }
    taxasm::Error error;
    const auto table = taxasm::Parse(text, source, &error);
    if (!table) {
        std::cerr << error.file << ":" << error.line << ": " << error.message << "\n";
        return 1;
    }
    const auto bytes = taxasm::Write(*table);
    // Written beside and renamed, so a failed run leaves no half file for the build to take.
    const std::string partial = outPath + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << outPath << ": cannot be written\n";
            return 1;
        }
    }
    if (std::rename(partial.c_str(), outPath.c_str()) != 0) {
        std::cerr << outPath << ": cannot be written\n";
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (AnswerHelp(argc, argv, kUsage))
        return 0;
    if (argc == 3 && std::strcmp(argv[1], "--disassemble") == 0) {
        return disassemble(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "-o") == 0) {
        return assemble(argv[3], argv[2]);
    }
    return usage();
}
