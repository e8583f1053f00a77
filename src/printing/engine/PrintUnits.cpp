/*
 * Scales 32-bit lengths through one saturating multiply-and-divide, so an oversized result stops
 * at the type's limit instead of wrapping.
 */
#include "printing/engine/PrintUnits.h"

#include <limits>

int32_t PR_xn_over_d(int32_t x, int32_t n, int32_t d) {
    if (d == 0)
        return 0;
    // 64-bit products are exact for any 32-bit pair; the quotient truncates toward zero as C++ division does.
    const int64_t q = int64_t(x) * int64_t(n) / int64_t(d);
    if (q > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (q < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(q);
}

int32_t PR_DimToUnit(int32_t value, int32_t unit) {
    if (unit == 0)
        return 0;
    return PR_xn_over_d(value, 1, unit);
}

int32_t PR_UnitToDim(int32_t count, int32_t unit) {
    return PR_xn_over_d(count, unit, 1);
}

FixedRect DRectToFixedRect(const D_RECT& rect, int32_t xElementsPerInch, int32_t yElementsPerInch) {
    // Right and bottom come from the summed position, so adjoining rectangles share an edge. At 72
    // per inch, x 400 and w 400 give edges 0 and 1, though 400 alone converts to 0.
    return {DimToElements(rect.x, xElementsPerInch), DimToElements(rect.y, yElementsPerInch),
            DimToElements(rect.x + rect.w, xElementsPerInch),
            DimToElements(rect.y + rect.h, yElementsPerInch)};
}
