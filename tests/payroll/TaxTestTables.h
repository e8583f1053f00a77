#pragma once

// Test tables for the tax engine: written in the assembler's source form and assembled in the test,
// and the few byte patches that make the damaged files the assembler refuses to write.

#include "TaxSource.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace taxtest {

inline QByteArray Assemble(const std::string& source) {
    taxasm::Error error;
    const auto table = taxasm::Parse(source, "test.tas", &error);
    if (!table) {
        ADD_FAILURE() << "test table refused at line " << error.line << ": " << error.message;
        return {};
    }
    const auto bytes = taxasm::Write(*table);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline uint32_t Get(const QByteArray& b, int at, int width) {
    uint32_t v = 0;
    for (int k = 0; k < width; ++k) {
        v = v << 8 | static_cast<uint8_t>(b[at + k]);
    }
    return v;
}

inline void Put(QByteArray& b, int at, uint32_t v, int width) {
    for (int k = width - 1; k >= 0; --k) {
        b[at++] = static_cast<char>(v >> (8 * k));
    }
}

// Offset of the first version header of a law.
inline int FirstVersion(const QByteArray& b, int law) {
    return static_cast<int>(Get(b, static_cast<int>(Get(b, 20, 3)) + 3 * (law - 1), 3));
}

// A law with one version over all of 2026 for filing status 1, the given data and steps.
inline std::string OneLaw(int number, const std::string& data, const std::string& steps,
                          const std::string& versionFields = "") {
    return "law " + std::to_string(number) + " \"Law " + std::to_string(number) +
           "\"\n  type 0\n  jurisdiction 0\n  payer 2\n  mask 1\n  version 1/1/2026 12/31/2026\n    mask "
           "1\n" +
           "    periods 60\n    rounding 1\n" + versionFields + "    data\n" + data + "    steps\n" + steps;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace taxtest
