#pragma once

// The interchange file's vocabulary: the keyword and default columns of each line type, the fields each
// line type takes (number, keyword, value type) and the enumeration tables. The program's tables are
// resources; tests give tables of their own.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace exchange {

inline constexpr int kLineTypeCount = 67;

struct FieldKeyword {
    uint16_t field = 1;
    QByteArray keyword;
    uint16_t valueType = 1;
};

struct EnumEntry {
    uint16_t value = 0;
    QByteArray text;
};

// The twelve enumeration tables.
enum class EnumTable { IMAT, IMTT, IMRT, IMIT, IMET, IMKT, IMST, IMSP, IMDT, IMLO, IMPA, IMTE };

class KeywordTables {
public:
    virtual ~KeywordTables() = default;
    // Empty: the line type has no keyword and cannot appear in a file.
    virtual QByteArray lineKeyword(int lineType) const = 0;
    virtual std::vector<uint16_t> defaultColumns(int lineType) const = 0;
    // The tables themselves, read for every field of every line: no copies.
    virtual const std::vector<FieldKeyword>& fields(int lineType) const = 0;
    virtual const std::vector<EnumEntry>& enumeration(EnumTable table) const = 0;

    // Lookups built on the above.
    // 0 when the text is not in the table.
    uint16_t enumValue(EnumTable table, const QByteArray& text) const;
    // Empty when the value is not in the table.
    QByteArray enumText(EnumTable table, uint16_t value) const;
    // The field's keyword in the line type's table; empty when it has none.
    QByteArray fieldKeyword(int lineType, uint16_t field) const;
    // The field's value type in the line type's table; 1 when it has none.
    uint16_t fieldType(int lineType, uint16_t field) const;
};

// The tables of the program's resources, read once.
const KeywordTables& ProgramKeywordTables();

// Tables held in memory, filled by their owner.
class MemoryKeywordTables : public KeywordTables {
public:
    void setLine(int lineType, const QByteArray& keyword, std::vector<uint16_t> columns,
                 std::vector<FieldKeyword> fieldTable);
    void setEnumeration(EnumTable table, std::vector<EnumEntry> entries);

    QByteArray lineKeyword(int lineType) const override;
    std::vector<uint16_t> defaultColumns(int lineType) const override;
    const std::vector<FieldKeyword>& fields(int lineType) const override;
    const std::vector<EnumEntry>& enumeration(EnumTable table) const override;

private:
    struct Line {
        QByteArray keyword;
        std::vector<uint16_t> columns;
        std::vector<FieldKeyword> fields;
    };
    Line lines_[kLineTypeCount];
    std::vector<EnumEntry> enums_[12];
};

} // namespace exchange
