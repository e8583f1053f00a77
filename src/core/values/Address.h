#pragma once

#include <cstdint>
#include <span>

#include <QString>

// The postal code found in an address.
struct ZipCodeInfo {
    int32_t reserved = 0;
    int32_t kind = 0; // kZipUS, kZipCanada or kZipUK
    char code[16] = {};
    int16_t line = 0; // index of the address line that holds the code
};

enum ZipCodeKind { kZipUS = 0, kZipCanada = 1, kZipUK = 2 };

// Finds a United States ZIP code, a Canadian postal code or a United Kingdom postcode in the address lines
// (line 0 first, at most five), looking from the last line up and from the end of each line. normalise
// writes one blank between the halves of Canadian and United Kingdom codes. Returns true when found; the
// result is cleared otherwise.
bool ExtractZipCode(std::span<const QString> lines, ZipCodeInfo* result, bool normalise);

// The lines that have a value, one per line, with trailing white space removed.
QString AddressAsString(std::span<const QString> lines);
// True when no line has a value.
bool AddressIsEmpty(std::span<const QString> lines);
// True when the text holds no decimal digit.
bool IsPureAlpha(const char* text);
