/*
 * Parses a stored form template from raw bytes into a TemplateBlock, or returns nothing at all if
 * one check fails. The fixed header gives counts and offsets, fits shows that a run of records
 * lies inside the block before it is read, and sound checks each field's position, size and label.
 * Tables are read after the fields, each pointing to its own run of column records.
 */
#include "printing/layouts/TemplateBlock.h"

#include <cstring>

namespace {

constexpr int32_t kDimLimit = 36000 * 200; // 200 inches

uint16_t le16(const uint8_t* b) {
    return uint16_t(b[0] | b[1] << 8);
}
// The bytes are joined unsigned and converted last; FF FF FF FF gives -1, which fits rejects as a
// count.
int32_t le32(const uint8_t* b) {
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

bool inRange(int32_t v, int32_t low, int32_t high) {
    return v >= low && v <= high;
}

bool sound(const CF_FIELD& f, const uint8_t* bytes, size_t size) {
    if (!inRange(f.x, -kDimLimit, kDimLimit) || !inRange(f.y, -kDimLimit, kDimLimit) ||
        !inRange(f.w, 0, kDimLimit) || !inRange(f.h, 0, kDimLimit))
        return false;
    if (f.kind == kCFLabel && f.labelOffset != 0xFFFF) {
        // 0xFFFF stands for no label. Any other offset must lie in the block with a zero byte at
        // or after it, or reading the text would run past the end.
        if (f.labelOffset >= size || !std::memchr(bytes + f.labelOffset, 0, size - f.labelOffset))
            return false;
    }
    return true;
}

// count records of `each` bytes at offset lie inside the block.
// No entries fit anywhere: a form without tables gives its table offset as -1.
bool fits(int32_t count, size_t offset, size_t each, size_t size) {
    if (count == 0)
        return true;
    // The subtraction would wrap if offset were above size, so that test comes first. A 148-byte
    // block with tables at 48 has 100 bytes left: two 40-byte tables fit, three do not.
    return count > 0 && count <= 10000 && offset <= size && size_t(count) * each <= size - offset;
}

} // namespace

std::optional<TemplateBlock> ReadTemplateBlock(const uint8_t* b, size_t size) {
    if (!b || size < kTemplateHeaderSize)
        return std::nullopt;
    TemplateBlock t;
    t.version = le32(b);
    if (t.version < 1 || t.version > 3)
        return std::nullopt;
    t.formId = int16_t(le16(b + 4));
    const int32_t fieldCount = le32(b + 8);
    const size_t fieldOffset = le16(b + 12);
    const int32_t tableCount = le32(b + 16);
    const size_t tableOffset = le16(b + 20);
    t.textMarginH = le32(b + 24);
    t.textMarginV = le32(b + 28);
    t.keyField = int16_t(le16(b + 32));
    t.orientation = le32(b + 36);
    t.scaleFactor = le32(b + 44);
    if (!inRange(t.textMarginH, 0, kDimLimit) || !inRange(t.textMarginV, 0, kDimLimit) ||
        !fits(fieldCount, fieldOffset, kCFFieldSize, size) ||
        !fits(tableCount, tableOffset, kCFTableSize, size))
        return std::nullopt;
    if (t.version < 3) {
        t.orientation = 0;
        t.scaleFactor = 3000;
    }
    for (int32_t i = 0; i < fieldCount; ++i) {
        const CF_FIELD f = ReadCFField(b + fieldOffset + size_t(i) * kCFFieldSize);
        if (!sound(f, b, size))
            return std::nullopt;
        t.fields.push_back(f);
    }
    // Version 1 takes the key from its first field, so this has to wait until the fields are read.
    if (t.version == 1)
        t.keyField = t.fields.empty() ? 0 : int16_t(t.fields.front().tag);
    for (int32_t i = 0; i < tableCount; ++i) {
        const uint8_t* r = b + tableOffset + size_t(i) * kCFTableSize;
        TemplateBlock::Table table;
        table.x = le32(r);
        table.y = le32(r + 4);
        table.w = le32(r + 8);
        table.h = le32(r + 12);
        table.pages = le32(r + 16);
        table.border = int16_t(le16(r + 20));
        table.fillColor = uint32_t(le32(r + 24));
        table.borderColor = uint32_t(le32(r + 28));
        const int32_t columns = le32(r + 32);
        const size_t columnOffset = le16(r + 36);
        if (!inRange(table.x, -kDimLimit, kDimLimit) || !inRange(table.y, -kDimLimit, kDimLimit) ||
            !inRange(table.w, 0, kDimLimit) || !inRange(table.h, 0, kDimLimit) ||
            !fits(columns, columnOffset, 2 * kCFFieldSize, size))
            return std::nullopt;
        for (int32_t c = 0; c < columns; ++c) {
            // A column is two records in a row, heading then cell, so column 1 starts at the third
            // record.
            const uint8_t* pair = b + columnOffset + size_t(c) * 2 * kCFFieldSize;
            const CF_FIELD heading = ReadCFField(pair), cell = ReadCFField(pair + kCFFieldSize);
            if (!sound(heading, b, size) || !sound(cell, b, size))
                return std::nullopt;
            table.columns.emplace_back(heading, cell);
        }
        t.tables.push_back(std::move(table));
    }
    return t;
}
