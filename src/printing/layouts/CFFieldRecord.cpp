/*
 * Converts one designer field between its 76-byte little-endian record and CF_FIELD, byte by byte,
 * so neither alignment nor the host's byte order matters. Reader and writer share one set of
 * offsets, and a change to one has to be made in the other. Neither checks the buffer: the caller
 * provides all 76 bytes.
 */
#include "printing/layouts/CFFieldRecord.h"

#include <cstring>

namespace {

uint16_t le16(const uint8_t* b) {
    return uint16_t(b[0] | b[1] << 8);
}
// Widening before the shift keeps b[3] << 24 out of signed int, which a byte of 0x80 or more would
// overflow.
uint32_t le32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
void put16(uint8_t* b, uint16_t v) {
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
}
void put32(uint8_t* b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[i] = uint8_t(v >> (8 * i));
}

} // namespace

CF_FIELD ReadCFField(const uint8_t* b) {
    CF_FIELD f;
    f.tag = le16(b);
    // Bytes 2-3, 22-23 and 52-59 belong to no field and are skipped.
    f.x = int32_t(le32(b + 4));
    f.y = int32_t(le32(b + 8));
    f.w = int32_t(le32(b + 12));
    f.h = int32_t(le32(b + 16));
    f.just = int16_t(le16(b + 20));
    f.vjust = int32_t(le32(b + 24));
    f.kind = int32_t(le32(b + 28));
    f.pages = int32_t(le32(b + 32));
    f.fontKind = int32_t(le32(b + 36));
    f.fontIndex = int16_t(le16(b + 40));
    f.format = {b[42], b[43], b[44], b[45], b[46], b[47]};
    f.border = int16_t(le16(b + 48));
    f.labelOffset = le16(b + 50);
    f.background = {le16(b + 60), le16(b + 62), le16(b + 64)};
    f.foreground = {le16(b + 66), le16(b + 68), le16(b + 70)};
    f.imageNumber = int16_t(le16(b + 72));
    f.rising = b[74] != 0;
    f.footer = b[75] != 0;
    return f;
}

void WriteCFField(const CF_FIELD& f, uint8_t* b) {
    // Clearing first gives the bytes that no field covers a fixed zero, so equal fields give equal
    // records.
    std::memset(b, 0, kCFFieldSize);
    put16(b, f.tag);
    put32(b + 4, uint32_t(f.x));
    put32(b + 8, uint32_t(f.y));
    put32(b + 12, uint32_t(f.w));
    put32(b + 16, uint32_t(f.h));
    put16(b + 20, uint16_t(f.just));
    put32(b + 24, uint32_t(f.vjust));
    put32(b + 28, uint32_t(f.kind));
    put32(b + 32, uint32_t(f.pages));
    put32(b + 36, uint32_t(f.fontKind));
    put16(b + 40, uint16_t(f.fontIndex));
    const uint8_t fmt[6] = {f.format.noThousandsSep, f.format.printZero,      f.format.amountKind,
                            f.format.multiLine,      f.format.currencySymbol, f.format.quantityDecimals};
    std::memcpy(b + 42, fmt, 6);
    put16(b + 48, uint16_t(f.border));
    put16(b + 50, f.labelOffset);
    const uint16_t colours[6] = {f.background.red, f.background.green, f.background.blue,
                                 f.foreground.red, f.foreground.green, f.foreground.blue};
    for (int i = 0; i < 6; ++i)
        put16(b + 60 + 2 * i, colours[i]);
    put16(b + 72, uint16_t(f.imageNumber));
    b[74] = f.rising ? 1 : 0;
    b[75] = f.footer ? 1 : 0;
}
