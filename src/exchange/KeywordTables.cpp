/*
 * Keeps the interchange vocabulary in memory and fills the program's copy from resources. The
 * first call to ProgramKeywordTables parses a line resource and an optional field table for each
 * line type, then the twelve enumeration resources, and hands them to the setters; later calls
 * return the same object. The base class lookups scan the vectors that the overriding getters
 * return by reference, so they work on tables from either source. A damaged or missing resource
 * leaves its table short or empty, and lookups then give their fallback values.
 */
#include "exchange/KeywordTables.h"

#include "core/base/CarbonResourceMgr.h"

namespace exchange {

// Compares whole byte strings, so case matters, and the first matching entry wins. A table entry
// whose own value is 0 can't be told from a text that was not found.
uint16_t KeywordTables::enumValue(EnumTable table, const QByteArray& text) const {
    for (const EnumEntry& e : enumeration(table))
        if (e.text == text)
            return e.value;
    return 0;
}

QByteArray KeywordTables::enumText(EnumTable table, uint16_t value) const {
    for (const EnumEntry& e : enumeration(table))
        if (e.value == value)
            return e.text;
    return {};
}

QByteArray KeywordTables::fieldKeyword(int lineType, uint16_t field) const {
    for (const FieldKeyword& f : fields(lineType))
        if (f.field == field)
            return f.keyword;
    return {};
}

uint16_t KeywordTables::fieldType(int lineType, uint16_t field) const {
    for (const FieldKeyword& f : fields(lineType))
        if (f.field == field)
            return f.valueType;
    // The same default that FieldKeyword gives valueType.
    return 1;
}

void MemoryKeywordTables::setLine(int lineType, const QByteArray& keyword, std::vector<uint16_t> columns,
                                  std::vector<FieldKeyword> fieldTable) {
    if (lineType < 0 || lineType >= kLineTypeCount)
        return;
    lines_[lineType] = {keyword, std::move(columns), std::move(fieldTable)};
}

void MemoryKeywordTables::setEnumeration(EnumTable table, std::vector<EnumEntry> entries) {
    // The enumerators run from 0 to 11 in declaration order, which is what makes the cast a valid
    // index into the twelve slots.
    enums_[int(table)] = std::move(entries);
}

QByteArray MemoryKeywordTables::lineKeyword(int lineType) const {
    return lineType >= 0 && lineType < kLineTypeCount ? lines_[lineType].keyword : QByteArray();
}

std::vector<uint16_t> MemoryKeywordTables::defaultColumns(int lineType) const {
    return lineType >= 0 && lineType < kLineTypeCount ? lines_[lineType].columns : std::vector<uint16_t>();
}

const std::vector<FieldKeyword>& MemoryKeywordTables::fields(int lineType) const {
    // Callers get a reference, so the empty answer for an unknown line type has to outlive the
    // call.
    static const std::vector<FieldKeyword> none;
    return lineType >= 0 && lineType < kLineTypeCount ? lines_[lineType].fields : none;
}

const std::vector<EnumEntry>& MemoryKeywordTables::enumeration(EnumTable table) const {
    return enums_[int(table)];
}

namespace {

// A length-prefixed text padded to an even length; false when it runs past the resource.
bool readPascal(const uint8_t* base, uint32_t size, uint32_t& at, QByteArray* out) {
    if (at >= size)
        return false;
    const uint32_t length = base[at];
    if (at + 1 + length > size)
        return false;
    *out = QByteArray(reinterpret_cast<const char*>(base + at + 1), int(length));
    at += 1 + length;
    // Counted from the start of the resource: a text of 4 bytes at offset 0 ends at 5 and moves on
    // to 6, while one of 3 bytes ends at 4 and stays. The step may pass the end by one, which the
    // next read's bounds check catches.
    at += at % 2;
    return true;
}

bool readWord(const uint8_t* base, uint32_t size, uint32_t& at, uint16_t* out) {
    // Words are stored high byte first: 0x01 0x02 reads as 258. On failure neither the offset nor
    // the output changes.
    if (at + 2 > size)
        return false;
    *out = uint16_t((base[at] << 8) | base[at + 1]);
    at += 2;
    return true;
}

using CarbonResourceMgr::fourCC;
constexpr CarbonResourceMgr::ResType kEnumCodes[12] = {
    fourCC("IMAT"), fourCC("IMTT"), fourCC("IMRT"), fourCC("IMIT"), fourCC("IMET"), fourCC("IMKT"),
    fourCC("IMST"), fourCC("IMSP"), fourCC("IMDT"), fourCC("IMLO"), fourCC("IMPA"), fourCC("IMTE")};

MemoryKeywordTables loadResources() {
    MemoryKeywordTables t;
    for (int lt = 0; lt < kLineTypeCount; ++lt) {
        CarbonResourceMgr::Resource line(fourCC("IMLT"), int16_t(lt));
        if (!line.Exists())
            continue;
        const uint8_t* base = line.GetBase();
        const uint32_t size = line.GetSize();
        uint32_t at = 0;
        QByteArray keyword;
        uint16_t count = 0;
        std::vector<uint16_t> columns;
        if (!readPascal(base, size, at, &keyword) || !readWord(base, size, at, &count))
            continue;
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t field = 0;
            // A list cut short keeps the columns read so far.
            if (!readWord(base, size, at, &field))
                break;
            columns.push_back(field);
        }
        std::vector<FieldKeyword> fields;
        CarbonResourceMgr::Resource table(fourCC("IMFT"), int16_t(lt));
        if (table.Exists()) {
            const uint8_t* tb = table.GetBase();
            const uint32_t ts = table.GetSize();
            uint32_t tat = 0;
            uint16_t n = 0;
            // When the table is too short for its count, n stays 0 and the line type gets no
            // fields.
            readWord(tb, ts, tat, &n);
            for (uint16_t i = 0; i < n; ++i) {
                FieldKeyword f;
                // Field number 1 ends the table early, whatever the count says. An entry that
                // breaks off in any of its three parts is dropped whole.
                if (!readWord(tb, ts, tat, &f.field) || f.field == 1 ||
                    !readPascal(tb, ts, tat, &f.keyword) || !readWord(tb, ts, tat, &f.valueType))
                    break;
                fields.push_back(f);
            }
        }
        t.setLine(lt, keyword, std::move(columns), std::move(fields));
    }
    for (int e = 0; e < 12; ++e) {
        // The position in kEnumCodes becomes the EnumTable value below, so both lists must keep
        // the same order.
        CarbonResourceMgr::Resource r(kEnumCodes[e], 1);
        std::vector<EnumEntry> entries;
        const uint8_t* base = r.GetBase();
        const uint32_t size = r.GetSize();
        uint32_t at = 0;
        while (r.Exists()) {
            EnumEntry entry;
            // The value 255 marks the end of the entries and can't be used as a value itself.
            if (!readWord(base, size, at, &entry.value) || entry.value == 255 ||
                !readPascal(base, size, at, &entry.text))
                break;
            entries.push_back(entry);
        }
        t.setEnumeration(EnumTable(e), std::move(entries));
    }
    return t;
}

} // namespace

const KeywordTables& ProgramKeywordTables() {
    static const MemoryKeywordTables tables = loadResources();
    return tables;
}

} // namespace exchange
