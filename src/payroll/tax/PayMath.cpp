/*
 * Turns each figure into an exact fraction with exactOf, combines the fractions in 128-bit
 * integers, and rounds a single time in roundedCents before PayFromCents builds the money. No
 * intermediate result is rounded, so swapping the factors of a product cannot change a cent.
 */
#include "payroll/tax/PayMath.h"

namespace {

__extension__ typedef __int128 Wide;

// The figure as a signed numerator over a power-of-ten denominator.
struct Exact {
    Wide num = 0;
    Wide den = 1;
};

Exact exactOf(BalType b) {
    Exact e;
    if (b.IsEmpty() || b.IsError()) {
        return e;
    }
    uint32_t whole = 0;
    uint32_t fraction = 0;
    BalKind kind = kBalDollar;
    b.Decompose(&whole, &fraction, &kind);
    if (kind == kBalDollar) {
        e.num = Wide(whole) * 100 + fraction;
        e.den = 100;
    } else {
        e.num = Wide(whole) * kBalQtyScale + fraction;
        e.den = kBalQtyScale;
        // The percentage's hundredth goes into the denominator: 2.5% becomes 0.025, so 12.34 times
        // it is 30.85 cents and rounds to 0.31.
        if (b.IsPercent()) {
            e.den *= 100;
        }
    }
    if (b.IsNegative()) {
        e.num = -e.num;
    }
    return e;
}

// num ÷ den in cents, half away from zero.
int64_t roundedCents(Wide num, Wide den) {
    if (den == 0) {
        return 0;
    }
    // A negative divisor hands its sign to num, since the rounding below needs a positive den.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool negative = num < 0;
    const Wide magnitude = negative ? -num : num;
    // Adding half of den before the truncating division rounds: 5 ÷ 2 gives (10 + 2) / 4 = 3, and
    // -5 ÷ 2 gives -3.
    const Wide cents = (magnitude * 2 + den) / (den * 2);
    return int64_t(negative ? -cents : cents);
}

} // namespace

BalType PayZero() {
    return BalCreate(kBalPositive, 0, 0);
}

BalType PayFromCents(int64_t cents) {
    const bool negative = cents < 0;
    const uint64_t magnitude = negative ? uint64_t(-cents) : uint64_t(cents);
    return BalCreate(negative ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                     unsigned(magnitude % 100));
}

int64_t PayCents(BalType b) {
    const Exact e = exactOf(b);
    return roundedCents(e.num * 100, e.den);
}

BalType PayMoneyProduct(BalType a, BalType b) {
    const Exact x = exactOf(a);
    const Exact y = exactOf(b);
    return PayFromCents(roundedCents(x.num * y.num * 100, x.den * y.den));
}

BalType PayMoneyScale(BalType x, BalType num, BalType den) {
    const Exact a = exactOf(x);
    const Exact n = exactOf(num);
    const Exact d = exactOf(den);
    if (d.num == 0) {
        return PayZero();
    }
    // Dividing by d turns its fraction over, so d.den multiplies above and d.num below.
    return PayFromCents(roundedCents(a.num * n.num * d.den * 100, a.den * n.den * d.num));
}

BalType PayMoneyDivide(BalType x, int64_t n) {
    if (n == 0) {
        return PayZero();
    }
    const Exact a = exactOf(x);
    return PayFromCents(roundedCents(a.num * 100, a.den * n));
}
