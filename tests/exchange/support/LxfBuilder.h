#pragma once

// Writes interchange files for the tests by line type and field number through the keyword tables, so the
// awkward bytes (line ends, long lines, commas, sections, quotes) are made in code and no keyword text is
// spelled out in a test.

#include "exchange/KeywordTables.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace exchangetest {

class LxfBuilder {
public:
    explicit LxfBuilder(const exchange::KeywordTables& tables, QByteArray lineEnd = "\n",
                        char delimiter = '\t')
        : tables_(tables), end_(std::move(lineEnd)), delimiter_(delimiter) {}

    // A definition line: "!" and the keyword, then the field keywords.
    LxfBuilder& define(uint16_t lineType, std::vector<uint16_t> fields) {
        QByteArray line = '!' + tables_.lineKeyword(lineType);
        for (const uint16_t f : fields)
            line += delimiter_ + tables_.fieldKeyword(lineType, f);
        columns_[lineType] = std::move(fields);
        return raw(line);
    }
    // A data line in the order of the line type's last definition (the default columns before one).
    LxfBuilder& line(uint16_t lineType, const std::map<uint16_t, QByteArray>& values) {
        std::vector<uint16_t> fields =
            columns_.count(lineType) ? columns_[lineType] : tables_.defaultColumns(lineType);
        QByteArray line = tables_.lineKeyword(lineType);
        std::map<uint16_t, int> seen;
        for (const uint16_t f : fields) {
            line += delimiter_;
            const auto it = values.find(f);
            if (it != values.end() && seen[f]++ == 0)
                line += it->second;
        }
        return raw(line);
    }
    // Repeated columns of one field (a budget's twelve amounts) from a list.
    LxfBuilder& lineRepeated(uint16_t lineType, const std::map<uint16_t, std::vector<QByteArray>>& values) {
        std::vector<uint16_t> fields =
            columns_.count(lineType) ? columns_[lineType] : tables_.defaultColumns(lineType);
        QByteArray line = tables_.lineKeyword(lineType);
        std::map<uint16_t, size_t> seen;
        for (const uint16_t f : fields) {
            line += delimiter_;
            const auto it = values.find(f);
            const size_t n = seen[f]++;
            if (it != values.end() && n < it->second.size())
                line += it->second[n];
        }
        return raw(line);
    }
    LxfBuilder& raw(const QByteArray& line) {
        bytes_ += line + end_;
        return *this;
    }
    // The last line without a line end.
    LxfBuilder& rawNoEnd(const QByteArray& line) {
        bytes_ += line;
        return *this;
    }
    const QByteArray& bytes() const { return bytes_; }
    bool save(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes_) == bytes_.size();
    }

private:
    const exchange::KeywordTables& tables_;
    QByteArray end_;
    char delimiter_;
    QByteArray bytes_;
    std::map<uint16_t, std::vector<uint16_t>> columns_;
};

} // namespace exchangetest
