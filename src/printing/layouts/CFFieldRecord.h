#pragma once

// The 76-byte field record of a designer template block (little-endian), as the template builder writes
// it and the template forms read it. Plain data: no printing, so that the block reader stands alone.

#include "records/RGBColor.h"

#include <cstddef>
#include <cstdint>

struct CF_FORMAT {
    uint8_t noThousandsSep = 0;
    uint8_t printZero = 0;
    uint8_t amountKind = 0;
    uint8_t multiLine = 0;
    uint8_t currencySymbol = 0;
    uint8_t quantityDecimals = 0;
};

enum : int32_t {
    kCFBalance = 0,
    kCFPercentage = 1,
    kCFQuantity = 2,
    kCFString = 3,
    kCFDate = 4,
    kCFLogo = 5,
    kCFLabel = 6,
    kCFImage = 7,
    kCFLine = 8,
};

// CF_PAGES bits.
enum : int32_t { kCFFirstPage = 1, kCFMiddlePages = 2, kCFLastPage = 4, kCFPreprinted = 8 };

inline constexpr size_t kCFFieldSize = 76;

// One field record as the template block holds it (little-endian).
struct CF_FIELD {
    uint16_t tag = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    int16_t just = 0;
    int32_t vjust = 0;
    int32_t kind = 0;
    int32_t pages = 0;
    int32_t fontKind = 0;
    int16_t fontIndex = 0;
    CF_FORMAT format;
    int16_t border = 0;
    uint16_t labelOffset = 0xFFFF;
    RGBColor background, foreground;
    int16_t imageNumber = 0;
    bool rising = false;
    bool footer = false;
};
// The record at the block's start (76 bytes).
CF_FIELD ReadCFField(const uint8_t* bytes);
// Writes the record (for the template builder and tests).
void WriteCFField(const CF_FIELD& field, uint8_t* bytes);
