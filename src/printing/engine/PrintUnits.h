#pragma once

// Layout units of the printing engine. Everything above the device back-ends measures in DIM, a signed
// 32-bit count of 1/36000 inch (500 DIM to a point); back-ends work in device elements and convert at their
// edge. Every conversion truncates toward zero, never to the nearest.

#include <algorithm>
#include <cstdint>

inline constexpr int32_t kDimPerInch = 36000;
inline constexpr int32_t kDimPerPoint = 500;
inline constexpr int32_t kDimLine = 6000;    // one sixth of an inch: a text line at six lines per inch
inline constexpr int32_t kDimLineGap = 1000; // one 36th of an inch: the gap under an underline

struct D_RECT {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    bool operator==(const D_RECT&) const = default;
};

struct D_POINT {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const D_POINT&) const = default;
};

// A rectangle in device elements, by its edges.
struct FixedRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const FixedRect&) const = default;
};

// The truncated quotient x * n / d without intermediate overflow; 0 for d = 0.
int32_t PR_xn_over_d(int32_t x, int32_t n, int32_t d);
// Whole units of `unit` DIM in the value; 0 for a unit of 0.
int32_t PR_DimToUnit(int32_t value, int32_t unit);
int32_t PR_UnitToDim(int32_t count, int32_t unit);

// DIM to device elements at the given density, and back.
inline int32_t DimToElements(int32_t dim, int32_t elementsPerInch) {
    return PR_xn_over_d(dim, elementsPerInch, kDimPerInch);
}
inline int32_t ElementsToDim(int32_t elements, int32_t elementsPerInch) {
    // The usual density, 72 to the inch, divides an inch exactly: the same result without a division.
    if (elementsPerInch == 72)
        return int32_t(std::clamp<int64_t>(int64_t(elements) * (kDimPerInch / 72), INT32_MIN, INT32_MAX));
    return PR_xn_over_d(elements, kDimPerInch, elementsPerInch);
}
// Each edge converted on its own.
FixedRect DRectToFixedRect(const D_RECT& rect, int32_t xElementsPerInch, int32_t yElementsPerInch);
