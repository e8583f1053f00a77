#pragma once

// The tax table file in memory, as the assembler writes it and the disassembler reads it back.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace taxasm {

struct Step {
    int opcode = 0;
    int modeA = 0, valueA = 0, modeB = 0, valueB = 0;
    uint32_t word() const {
        return uint32_t(opcode) << 16 | uint32_t(modeA) << 14 | uint32_t(valueA) << 8 | uint32_t(modeB) << 6 |
               uint32_t(valueB);
    }
};

struct Version {
    uint32_t firstDate = 0, lastDate = 0;
    uint32_t mask = 0;
    uint32_t periods = 0, rounding = 0, options = 0, flag = 0;
    uint32_t spare30 = 0, spare33 = 0;
    std::vector<uint32_t> data;
    std::vector<Step> steps;
    // Where a bracket table starts, with its layout (16, 17, 18): the disassembler's reading aid.
    std::map<size_t, int> tables;
};

struct Law {
    int number = 0;
    std::string name;
    uint32_t type = 0, jurisdiction = 0, payer = 0, mask = 0;
    std::vector<Version> versions;
};

struct Table {
    uint32_t number = 0;
    uint32_t kept = 0;
    int lawCount = 0;
    std::map<int, Law> laws;
};

struct Error {
    std::string file;
    int line = 0;
    std::string message;
};

// Reads the source text; the first error stops it.
std::optional<Table> Parse(const std::string& text, const std::string& fileName, Error* error);
// The file's bytes.
std::vector<uint8_t> Write(const Table& table);
// Reads a file's bytes back; false with a message when it is not a table file.
bool Read(const std::vector<uint8_t>& bytes, Table* table, std::string* message);
// The source text of a table.
std::string Print(const Table& table);

// Opcode names of the source.
const char* Mnemonic(int opcode);

} // namespace taxasm
