/*
 * Packs, converts, computes, rounds and compares amounts, and gives decimal numbers their text,
 * double and equality. Addition, subtraction and division unpack both amounts with Split into
 * 64-bit whole and fraction parts, bring them to one scale, compute in integers and check the
 * range before packing the result. BalAdd and BalSubtract pass operands of opposite sign to each
 * other, while BalScale, QtyScale and BalMultiplyQnty go through Bal2Double and Double2Bal. The
 * comparison operators rest on BalPickyCompare, which puts a negative zero below a positive one,
 * so several operations clear the sign of a zero result. The only mutable shared state is the
 * source of time preferences, read when Double2Bal converts hours.
 */
#include "core/values/BalType.h"

#include "core/base/CorePrefs.h"
#include "core/base/ErrorHandler.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr uint32_t kMoneyScale = 100;
constexpr uint16_t kErrorMoneyFlags = kBalErrorBit;
constexpr uint16_t kErrorQtyFlags = kBalErrorBit | kBalKindBit;

// Empty means that TimePrefs asks CorePrefs; SetBalTimePrefsSource replaces it.
BalTimePrefsSource gTimePrefs;

// The index is the power. 10^9 is the last one that fits 32 bits, so BalRound builds 10^10 by a
// 64-bit multiplication.
constexpr uint32_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

BalType Raw(uint16_t flags, uint32_t magnitude) {
    BalType b;
    b.SetRaw(flags, magnitude);
    return b;
}

// An error value has zero magnitude, so IsZero is true for it. Code that treats zero specially has
// to test IsError first, or the error passes for a plain zero.
BalType ErrorMoney() {
    return Raw(kErrorMoneyFlags, 0);
}
BalType ErrorQty() {
    return Raw(kErrorQtyFlags, 0);
}
BalType ErrorOf(BalKind kind) {
    return kind == kBalQty ? ErrorQty() : ErrorMoney();
}
BalType EmptyOf(BalKind kind) {
    return Raw(kind == kBalQty ? kBalEmptyBit | kBalKindBit : kBalEmptyBit, 0);
}
BalType ZeroOf(BalKind kind) {
    return Raw(kind == kBalQty ? kBalKindBit : 0, 0);
}

bool ZeroOrEmpty(const BalType& b) {
    return b.IsEmpty() || IsZero(b);
}

BalType Flipped(BalType b) {
    b.Negate();
    return b;
}

// Rounds a fraction in 1/100,000 half up to cents, carrying into the whole part.
void RoundFractionToCents(uint64_t& whole, uint64_t& fraction) {
    // Works on 1/100,000: 12,345 becomes 12,845, is cut to 12,000 and gives 12 cents. 99,600
    // becomes 100,100, is cut to 100,000 and gives one more whole unit and 0 cents.
    uint64_t f = fraction + 500;
    f -= f % 1000;
    whole += f / kBalQtyScale;
    fraction = (f % kBalQtyScale) / 1000;
}

// An operand of addition, subtraction or division: whole part and fraction on its own scale.
struct Operand {
    uint64_t whole = 0;
    uint64_t fraction = 0;
    bool qtyScale = false; // fraction counted in 1/100,000, else in cents
};

// Carries over only the parts and the kind. Sign, percent, empty and error must still be read from
// the amount itself, and raw cents above 99 arrive here uncarried.
Operand Split(const BalType& b) {
    uint32_t whole;
    uint32_t fraction;
    BalKind kind;
    b.Decompose(&whole, &fraction, &kind);
    return {whole, fraction, kind == kBalQty};
}

// A lone percent operand counts as its number divided by 100, on the quantity fraction scale (a
// percent held as money is first put on that scale).
void DividePercent(Operand& o) {
    if (!o.qtyScale) {
        o.fraction *= 1000;
        o.qtyScale = true;
    }
    // The remainder of the whole part moves into the fraction: 5.5 % has whole 5 and fraction
    // 50,000, which gives whole 0 and (500,000 + 50,000) / 100 = 5,500, that is 0.055. Digits past
    // the fifth decimal are cut off.
    uint64_t w = o.whole;
    o.whole = w / 100;
    o.fraction = ((w % 100) * kBalQtyScale + o.fraction) / 100;
}

// Brings both operands onto the result's scale (100,000 for two quantities, else cents) with their
// fractions carried into the whole part.
uint64_t PrepareOperands(const BalType& a, const BalType& b, bool qtyResult, Operand& oa, Operand& ob) {
    oa = Split(a);
    ob = Split(b);
    // The percent is divided before anything is rounded to cents. Next to money, 5.5 % becomes
    // 0.055 and then 6 cents; rounding first would work on 5.50 instead. Two percents keep their
    // numbers and are not divided.
    if (a.IsPercent() != b.IsPercent())
        DividePercent(a.IsPercent() ? oa : ob);
    uint64_t scale = qtyResult ? kBalQtyScale : kMoneyScale;
    for (Operand* o : {&oa, &ob}) {
        if (!qtyResult && o->qtyScale)
            RoundFractionToCents(o->whole, o->fraction);
        o->whole += o->fraction / scale;
        o->fraction %= scale;
    }
    return scale;
}

// Builds the result of addition or subtraction; a whole part beyond the kind's range is the error value.
BalType ComposeResult(uint64_t whole, uint64_t fraction, bool qty, bool percent, bool negative) {
    // The check comes before Compose, because PutQty would turn a quantity that is too large into
    // money instead of an error.
    if (whole > (qty ? kBalMaxQtyWhole : kBalMaxDollars))
        return qty ? ErrorQty() : ErrorMoney();
    BalType r;
    r.SetPercent(percent);
    r.Compose(static_cast<uint32_t>(whole), static_cast<uint32_t>(fraction), qty ? kBalQty : kBalDollar);
    r.SetSign(negative);
    return r;
}

int CompareParts(uint64_t wa, uint64_t fa, uint64_t wb, uint64_t fb) {
    if (wa != wb)
        return wa < wb ? -1 : 1;
    if (fa != fb)
        return fa < fb ? -1 : 1;
    return 0;
}

// Magnitudes of two amounts on a common scale (1/100,000 when either is a quantity).
int CompareMagnitudes(const BalType& a, const BalType& b) {
    // Compares the bare numbers: sign, percent, empty and error are ignored, so 5 % and $5.00 are
    // equal here. Money is raised to the finer scale rather than the quantity rounded, so $1.00
    // and 1.00001 stay different.
    Operand oa = Split(a);
    Operand ob = Split(b);
    if (oa.qtyScale || ob.qtyScale) {
        if (!oa.qtyScale)
            oa.fraction *= 1000;
        if (!ob.qtyScale)
            ob.fraction *= 1000;
    }
    return CompareParts(oa.whole, oa.fraction, ob.whole, ob.fraction);
}

BalTimePrefs TimePrefs() {
    if (gTimePrefs)
        return gTimePrefs();
    const CorePrefsSource& prefs = CorePrefs();
    return BalTimePrefs{prefs.timeFormat(), prefs.timeUnit()};
}

} // namespace

// ---- Members ----

void BalType::PutQty(uint32_t whole, uint32_t fraction) {
    if (whole <= kBalMaxQtyWhole) {
        // The 17-bit fraction is split three ways: bits 8-15 go to the low byte of the magnitude,
        // bit 16 to flag bit 7, bits 0-7 to the high byte of the flag word. For 1.5 the fraction
        // 50,000 is 0xC350, so the magnitude is 0x1C3 and the high byte 0x50. Flag bits 0-6 stay,
        // so sign, percent, empty and error survive.
        fMagnitude = (whole << 8) | ((fraction >> 8) & 0xFF);
        fFlags = static_cast<uint16_t>((fFlags & 0x007F) | (((fraction >> 16) & 1) ? kBalFraction16Bit : 0) |
                                       ((fraction & 0xFF) << 8));
        return;
    }
    // Beyond the quantity layout: money with that whole part, the fraction rounded to cents.
    uint64_t w = whole;
    uint64_t f = fraction;
    RoundFractionToCents(w, f);
    // Rounding can carry past the 32-bit limit: 4,294,967,295 with a fraction of 99,500 or more
    // would need a whole part of 2^32.
    if (w > kBalMaxDollars) {
        SetRaw(kErrorMoneyFlags, 0);
        return;
    }
    // The mask also clears the kind bit, which makes the value money; sign, percent, empty and
    // error stay.
    fFlags = static_cast<uint16_t>((fFlags & 0x007E) | (f << 8));
    fMagnitude = static_cast<uint32_t>(w);
}

void BalType::Compose(uint32_t whole, uint32_t fraction, BalKind kind) {
    // The kind is set before the parts because PutQty keeps the kind bit for a whole part that
    // fits and clears it for one that doesn't. After a call with kBalQty the amount can therefore
    // be money.
    SetKind(kind);
    if (kind == kBalQty) {
        PutQty(whole, fraction);
    } else {
        fMagnitude = whole;
        SetCents(static_cast<uint8_t>(fraction));
    }
}

void BalType::Decompose(uint32_t* whole, uint32_t* fraction, BalKind* kind) const {
    *kind = GetKind();
    if (IsQty()) {
        GetQty(whole, fraction);
    } else {
        *whole = fMagnitude;
        *fraction = GetCents();
    }
}

uint32_t BalType::AsPennies() const {
    if (IsDollar())
        return fMagnitude * 100u + GetCents();
    uint32_t whole;
    uint32_t fraction;
    GetQty(&whole, &fraction);
    uint64_t w = whole;
    uint64_t f = fraction;
    RoundFractionToCents(w, f);
    // The largest quantity gives about 1.68 billion cents, which fits 32 bits.
    return static_cast<uint32_t>(w * 100 + f);
}

// Swapping twice restores the amount. While it is swapped, the accessors read the wrong bytes, so
// a foreign record has to be swapped before any other use.
void BalType::Swap() {
    fFlags = static_cast<uint16_t>((fFlags >> 8) | (fFlags << 8));
    uint32_t m = fMagnitude;
    fMagnitude = (m >> 24) | ((m >> 8) & 0x0000FF00u) | ((m << 8) & 0x00FF0000u) | (m << 24);
}

DecimalNumber BalType::asNSDecimalNumber() const {
    if (IsEmpty())
        return DecimalNumber::NotANumber();
    uint32_t whole;
    uint32_t fraction;
    BalKind kind;
    Decompose(&whole, &fraction, &kind);
    if (whole == 0 && fraction == 0)
        return DecimalNumber::Zero();
    // A percent is divided by 100 through the exponent alone, which loses no digits: 5.5 % as a
    // quantity gives 550,000 x 10^-7, which is 0.055. The percent flag itself has no place in the
    // decimal number, so converting back gives a plain amount.
    int16_t percentShift = IsPercent() ? -2 : 0;
    if (fraction == 0)
        return DecimalNumber::Make(whole, percentShift, IsNegative());
    if (kind == kBalQty)
        return DecimalNumber::Make(uint64_t{whole} * kBalQtyScale + fraction,
                                   static_cast<int16_t>(-5 + percentShift), IsNegative());
    return DecimalNumber::Make(uint64_t{whole} * kMoneyScale + fraction,
                               static_cast<int16_t>(-2 + percentShift), IsNegative());
}

QVariant BalType::asNSNumber() const {
    return QVariant(Bal2Double(*this));
}

BalType& BalType::operator+=(const BalType& other) {
    return *this = BalAdd(*this, other);
}
BalType& BalType::operator-=(const BalType& other) {
    return *this = BalSubtract(*this, other);
}

bool operator==(const BalType& a, const BalType& b) {
    return BalPickyCompare(a, b, true) == 0;
}
bool operator!=(const BalType& a, const BalType& b) {
    return BalPickyCompare(a, b, true) != 0;
}
bool operator<(const BalType& a, const BalType& b) {
    return BalPickyCompare(a, b, true) < 0;
}
bool operator>(const BalType& a, const BalType& b) {
    return BalPickyCompare(a, b, true) > 0;
}
bool operator<=(const BalType& a, const BalType& b) {
    return a < b || a == b;
}
bool operator>=(const BalType& a, const BalType& b) {
    return a > b || a == b;
}

// ---- Building values ----

void BalSetSign(BalType* b, int16_t sign) {
    // Only bit 15 counts: -1 makes the amount negative, while 1, the value of kBalNegative, makes
    // it positive.
    b->SetSign(static_cast<uint16_t>(sign) & 0x8000);
}

void ExtractBal(const BalType* b, uint32_t* whole, uint32_t* fraction, uint32_t* limit, BalKind* kind) {
    b->Decompose(whole, fraction, kind);
    *limit = *kind == kBalQty ? kBalMaxQtyFraction : kBalMaxCents;
}

BalType BalAbs(BalType b) {
    return b.Abs();
}

// Takes the cents as given, without a carry; ValidateAmount is what brings cents of 100 or more
// into the units.
BalType BalCreate(BalSign sign, uint32_t units, unsigned int cents) {
    return Raw(static_cast<uint16_t>((cents << 8) | (sign != kBalPositive ? kBalNegativeBit : 0)), units);
}

int64_t BalSignedPennies(BalType b) {
    if (b.IsEmpty() || b.IsError())
        return 0;
    const int64_t c = int64_t(b.AsPennies());
    return b.IsNegative() ? -c : c;
}

BalType BalFromSignedPennies(int64_t cents) {
    // The sign is taken off first, so both the division and the remainder work on a positive
    // number: -1234 gives 12 units, 34 cents and the negative sign.
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

BalType QntyCreate(BalSign sign, uint32_t whole, uint32_t fraction, bool percent) {
    // With both parts in range, PutQty below can't take its money branch, so the result is a
    // quantity in every case. The error value carries neither the sign nor the percent flag asked
    // for.
    if (whole > kBalMaxQtyWhole || fraction > kBalMaxQtyFraction)
        return ErrorQty();
    BalType r = ZeroOf(kBalQty);
    r.SetSign(sign);
    r.SetPercent(percent);
    r.PutQty(whole, fraction);
    return r;
}

// NaN is answered before time forces the quantity kind, so an empty time has the kind the caller
// asked for.
BalType Double2Bal(double x, BalKind kind, bool time) {
    if (std::isnan(x))
        return EmptyOf(kind);
    BalKind k = time ? kBalQty : kind;
    bool qty = k == kBalQty;
    double ax = std::fabs(x);
    // Must come before the casts below: converting a double beyond the range of uint32_t is
    // undefined. Infinity also ends here.
    if (ax > (qty ? 16777215.99999 : 4294967295.99))
        return ErrorOf(k);
    bool negative = x < 0;
    auto w = static_cast<uint32_t>(ax);
    uint32_t scale = qty ? kBalQtyScale : kMoneyScale;
    // Raised by 0.505 of the last unit and truncated: 0.495 of a unit or more rounds up.
    auto f = static_cast<uint32_t>((ax - w + 505.0 / (1000.0 * scale)) * scale);
    if (time) {
        // Hours are rounded in two steps, first to whole minutes when the format is hours and
        // minutes, then to the time unit. With both, 0.33 hours becomes 20 minutes and, with unit
        // 2, a quarter of an hour.
        BalTimePrefs prefs = TimePrefs();
        if (prefs.timeFormat == 0) {
            // Hours and minutes: the fraction holds whole minutes.
            uint32_t minutes = (f + 833) / 1667;
            // Turns minutes back into the nearest 1/100,000 of an hour; the added 0.000005 is half
            // of that unit. 20 minutes give 33,333, and 60 minutes give 100,000, which is carried
            // into the whole part below.
            f = static_cast<uint32_t>(std::floor((minutes / 60.0 + 0.000005) * 100000.0));
        }
        // In 1/100,000 of an hour, so 10,000 is a tenth and 25,000 a quarter. The default of 1
        // leaves the fraction as it is.
        uint32_t unit = 1;
        switch (prefs.timeUnit) {
        case 1:
            unit = 10000;
            break;
        case 2:
            unit = 25000;
            break;
        case 3:
            unit = 50000;
            break;
        case 4:
            unit = 100000;
            break;
        default:
            break;
        }
        // Rounds half up to a multiple of the unit: with 25,000, a fraction of 40,000 becomes
        // 52,500 and is cut to 50,000.
        f = (f + unit / 2) - (f + unit / 2) % unit;
    }
    // Rounding can fill the fraction: 0.9999 as money gives 100 cents, which become one unit and 0
    // cents. The range is checked again afterwards because this carry can pass the limit.
    uint64_t whole = uint64_t{w} + f / scale;
    f %= scale;
    if (whole > (qty ? kBalMaxQtyWhole : kBalMaxDollars))
        return ErrorOf(k);
    BalType r = ZeroOf(k);
    r.Compose(static_cast<uint32_t>(whole), f, k);
    // A value that rounds to zero is a plain zero: a negative zero would compare below $0.00.
    if (negative && !IsZero(r))
        r.SetNegative();
    return r;
}

BalType NSDecimalNumber2Bal(const DecimalNumber& n, int kind) {
    BalKind k = kind == 1 ? kBalQty : kBalDollar;
    if (n.IsNaN())
        return EmptyOf(k);
    if (n.IsZero())
        return ZeroOf(k);
    int digits = k == kBalQty ? 5 : 2;
    uint64_t whole = 0;
    uint64_t fraction = 0;
    if (n.exponent >= 0) {
        whole = n.mantissa;
        for (int i = 0; i < n.exponent; ++i) {
            // Tested before each multiplication, so the product stays far below 2^64. As the
            // mantissa isn't zero, a large exponent ends the loop after a few rounds.
            if (whole > std::numeric_limits<uint32_t>::max())
                return ErrorOf(k);
            whole *= 10;
        }
    } else {
        int places = -n.exponent;
        uint64_t rest = n.mantissa;
        // 10^19 is the largest power of ten that fits 64 bits. With more places a 64-bit mantissa
        // is always below one, so the whole part stays 0 and all digits belong to the fraction.
        if (places <= 19) {
            uint64_t p = 1;
            for (int i = 0; i < places; ++i)
                p *= 10;
            whole = n.mantissa / p;
            rest = n.mantissa % p;
        }
        // Digits beyond the kind are dropped, not rounded.
        if (places >= digits) {
            // 12.345 as money has rest 345 with three places; one division by ten leaves 34 cents.
            // The loop stops once the fraction is 0, so a very small number doesn't run through
            // all its places.
            fraction = rest;
            for (int i = 0; i < places - digits && fraction != 0; ++i)
                fraction /= 10;
        } else {
            // Fewer places than the kind holds are filled up: 1.5 as a quantity has rest 5 with
            // one place and gives 5 x 10^4 = 50,000.
            fraction = rest * kPow10[digits - places];
        }
    }
    if (whole > (k == kBalQty ? kBalMaxQtyWhole : kBalMaxDollars))
        return ErrorOf(k);
    BalType r = ZeroOf(k);
    r.Compose(static_cast<uint32_t>(whole), static_cast<uint32_t>(fraction), k);
    if (n.negative)
        r.SetNegative();
    return r;
}

// Keeps the number and changes its meaning: $5.50 becomes 5.5 %, not 550 %. A whole part above the
// quantity limit gives the error quantity.
BalType Bal2Percent(BalType b) {
    Operand o = Split(b);
    if (!o.qtyScale)
        o.fraction *= 1000;
    return QntyCreate(b.GetSign(), static_cast<uint32_t>(o.whole), static_cast<uint32_t>(o.fraction), true);
}

BalType Bal2Qnty(BalType b) {
    // Money beyond the quantity range comes back unchanged, so a caller can't rely on getting a
    // quantity.
    if (b.IsDollar() && b.GetDollars() <= kBalMaxQtyWhole)
        return QntyCreate(b.GetSign(), b.GetDollars(), uint32_t{b.GetCents()} * 1000, false);
    return b;
}

BalType Qnty2Bal(BalType b) {
    if (b.IsEmpty())
        return EmptyOf(kBalDollar);
    if (IsZero(b))
        return ZeroOf(kBalDollar);
    if (b.IsDollar())
        return b;
    // A percent gives its number, not a hundredth of it: 5.5 % becomes $5.50.
    Operand o = Split(b);
    RoundFractionToCents(o.whole, o.fraction);
    BalType r = ZeroOf(kBalDollar);
    r.SetDollarsAndCents(static_cast<uint32_t>(o.whole), static_cast<uint8_t>(o.fraction));
    // Rounded to no cents it is a plain zero, like any zero.
    r.SetSign(b.IsNegative() && !IsZero(r));
    return r;
}

// ---- Computing ----

double Bal2Double(BalType b) {
    if (b.IsEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    if (b.IsError())
        return 0.0;
    Operand o = Split(b);
    double v = static_cast<double>(o.whole) +
               static_cast<double>(o.fraction) / (o.qtyScale ? double{kBalQtyScale} : double{kMoneyScale});
    if (b.IsNegative())
        v = -v;
    if (b.IsPercent())
        v /= 100.0;
    return v;
}

bool IsZero(BalType b) {
    Operand o = Split(b);
    return o.whole == 0 && o.fraction == 0;
}

bool IsNonZero(BalType b) {
    return !b.IsEmpty() && !IsZero(b);
}
bool IsGTZero(BalType b) {
    return !b.IsEmpty() && !b.IsNegative() && !IsZero(b);
}

BalType BalNegate(BalType b) {
    if (IsZero(b))
        b.SetPositive();
    else
        b.Negate();
    return b;
}

BalType operator-(const BalType& b) {
    return BalNegate(b);
}

BalType BalAdd(BalType a, BalType b) {
    // Errors are tested before zeros: an error value has zero magnitude and would otherwise be
    // taken for nothing, and the sum would hide it.
    if (a.IsError() || b.IsError())
        return ErrorMoney();
    // A zero or empty operand returns the other one untouched, with its kind and percent flag, so
    // nothing plus 5 % stays 5 % instead of 0.05. Two empties stay empty, but an empty added to a
    // real zero is a zero.
    if (ZeroOrEmpty(a)) {
        if (!a.IsEmpty())
            b.ClearEmpty();
        return b;
    }
    if (ZeroOrEmpty(b))
        return a;
    // Only reached with two non-zero amounts. After the flip both have the same sign, so
    // BalSubtract does the work itself and doesn't call back here.
    if (a.IsNegative() != b.IsNegative())
        return BalSubtract(a, Flipped(b));
    // One money operand makes the sum money, and the quantity is rounded to cents before adding:
    // $1.10 + 0.255 is 1.10 + 0.26 = $1.36.
    bool qty = a.IsQty() && b.IsQty();
    Operand oa;
    Operand ob;
    uint64_t scale = PrepareOperands(a, b, qty, oa, ob);
    uint64_t fraction = oa.fraction + ob.fraction;
    uint64_t whole = oa.whole + ob.whole + fraction / scale;
    return ComposeResult(whole, fraction % scale, qty, a.IsPercent() && b.IsPercent(), a.IsNegative());
}

BalType BalSubtract(BalType a, BalType b) {
    if (a.IsError() || b.IsError())
        return ErrorMoney();
    bool qty = a.IsQty() && b.IsQty();
    bool aNone = ZeroOrEmpty(a);
    bool bNone = ZeroOrEmpty(b);
    if (aNone && bNone)
        return Raw(
            static_cast<uint16_t>((a.IsEmpty() && b.IsEmpty() ? kBalEmptyBit : 0) | (qty ? kBalKindBit : 0)),
            0);
    if (aNone)
        return BalNegate(b.IsQty() && !qty ? Qnty2Bal(b)
                                           : b); // a quantity that rounds to $0.00 stays unsigned
    if (bNone)
        return a.IsQty() && b.IsDollar() ? Qnty2Bal(a) : a;
    if (a.IsNegative() != b.IsNegative())
        return BalAdd(a, Flipped(b));
    Operand oa;
    Operand ob;
    uint64_t scale = PrepareOperands(a, b, qty, oa, ob);
    // The smaller magnitude is taken from the larger, so the unsigned parts can't go below zero.
    // For $5.25 - $8.10 the operands trade places: whole 3, fraction 10 is less than 25, so one
    // unit is borrowed, giving 2 and 110 - 25 = 85, then the sign makes it -$2.85. Equal amounts
    // give a positive zero.
    int cmp = CompareParts(oa.whole, oa.fraction, ob.whole, ob.fraction);
    const Operand& minuend = cmp < 0 ? ob : oa;
    const Operand& subtrahend = cmp < 0 ? oa : ob;
    uint64_t whole = minuend.whole - subtrahend.whole;
    uint64_t fraction = minuend.fraction;
    if (fraction < subtrahend.fraction) {
        fraction += scale;
        whole -= 1;
    }
    fraction -= subtrahend.fraction;
    bool negative = (a.IsPositive() && cmp < 0) || (a.IsNegative() && cmp > 0);
    return ComposeResult(whole, fraction, qty, a.IsPercent() && b.IsPercent(), negative);
}

BalType BalMultiply(BalType a, BalType b) {
    if (a.IsError() || b.IsError())
        return ErrorMoney();
    // One empty operand counts as zero here; only two empty ones give an empty product.
    if (ZeroOrEmpty(a) || ZeroOrEmpty(b))
        return Raw(a.IsEmpty() && b.IsEmpty() ? kBalEmptyBit : 0, 0);
    // Exact in decimal, then Double2Bal's rounding: 0.495 of a cent or more rounds up. A binary product
    // of 5.5 % and 0.09 falls just short of 0.495 and would round down.
    __extension__ typedef unsigned __int128 Wide;
    // The amount as an integer count of its smallest unit, with that scale handed back. The
    // largest product, with the factors applied below, stays under 10^30 and so fits 128 bits.
    const auto scaled = [](const BalType& v, Wide& scale) {
        const Operand o = Split(v);
        scale = o.qtyScale ? kBalQtyScale : kMoneyScale;
        return Wide(o.whole) * scale + o.fraction;
    };
    Wide sa = 1, sb = 1;
    const Wide product = scaled(a, sa) * scaled(b, sb);
    Wide scale = sa * sb;
    if (a.IsPercent() != b.IsPercent())
        scale *= 100;
    // Adds 0.505 of a cent and truncates. For 5.5 % x $0.09 the product is 550,000 x 9 = 4,950,000
    // and the scale 10^9, so the numerator is 4.95 x 10^11 + 5.05 x 10^11 = 10^12, which divided
    // by 10^12 is exactly 1 cent.
    const Wide cents = (product * kMoneyScale * 1000 + 505 * scale) / (scale * 1000);
    const Wide whole = cents / kMoneyScale;
    if (whole > kBalMaxDollars)
        return ErrorMoney();
    BalType r = ZeroOf(kBalDollar);
    r.Compose(static_cast<uint32_t>(whole), static_cast<uint32_t>(cents % kMoneyScale), kBalDollar);
    if (a.IsNegative() != b.IsNegative() && !IsZero(r))
        r.SetNegative();
    return r;
}

// Unlike BalMultiply, a single empty operand makes the result empty, since its NaN passes through
// the product into Double2Bal.
BalType BalMultiplyQnty(BalType a, BalType b) {
    return Double2Bal(Bal2Double(a) * Bal2Double(b), kBalQty, false);
}

namespace {
BalType Scale(BalType x, BalType y, BalType z, BalKind kind) {
    double divisor = Bal2Double(z);
    // Scaling by a zero amount has no result; it must not pass for an empty amount (0 / 0 is NaN).
    if (divisor == 0.0)
        return ErrorOf(kind);
    return Double2Bal(Bal2Double(x) * Bal2Double(y) / divisor, kind, false);
}
} // namespace

BalType BalScale(BalType x, BalType y, BalType z) {
    return Scale(x, y, z, kBalDollar);
}
BalType QtyScale(BalType x, BalType y, BalType z) {
    return Scale(x, y, z, kBalQty);
}

BalType BalDivide(BalType a, BalType b) {
    if (a.IsError() || b.IsError())
        return ErrorQty();
    if (ZeroOrEmpty(b)) {
        TF_ERROR(239, 0, 1);
        return ErrorQty();
    }
    if (ZeroOrEmpty(a))
        return ZeroOf(kBalQty);
    bool negative = a.IsNegative() != b.IsNegative();
    auto viaDouble = [&] { return Double2Bal(Bal2Double(a) / Bal2Double(b), kBalQty, false); };

    Operand oa = Split(a);
    Operand ob = Split(b);
    // Both operands go onto the same scale, so the scale cancels out in the quotient.
    for (Operand* o : {&oa, &ob}) {
        if (!o->qtyScale) {
            o->fraction *= 1000;
            o->qtyScale = true;
        }
    }
    if (a.IsPercent() != b.IsPercent())
        DividePercent(a.IsPercent() ? oa : ob);
    constexpr uint64_t k32 = std::numeric_limits<uint32_t>::max();
    uint64_t n = oa.whole * kBalQtyScale + oa.fraction;
    uint64_t d = ob.whole * kBalQtyScale + ob.fraction;
    // The integer path takes operands up to 42,949.67295; larger ones go through double. The
    // divisor can be 0 here although it isn't zero: 0.0005 % divided by 100 falls below the last
    // decimal. Bal2Double keeps such a value.
    if (n > k32 || d > k32 || d == 0)
        return viaDouble();
    uint64_t q = n / d;
    uint64_t r = n % d;
    uint64_t fraction = 0;
    // Long division, one decimal per round: for 2 / 3 the remainder 200,000 becomes 2,000,000,
    // which gives digit 6 and leaves 200,000 again, up to 66,666.
    for (uint64_t power = 10000;; power /= 10) {
        r *= 10;
        if (r > k32)
            return viaDouble();
        fraction += (r / d) * power;
        r %= d;
        if (power == 1)
            break;
    }
    if (r * 10 > k32)
        return viaDouble();
    // The sixth digit decides the rounding: 2 / 3 has a 6 there and ends as 0.66667. A fraction of
    // 99,999 rounded up becomes a whole unit.
    if (r * 10 / d >= 5 && ++fraction == kBalQtyScale) {
        fraction = 0;
        ++q;
    }
    if (q > kBalMaxQtyWhole)
        return ErrorQty();
    BalType result = ZeroOf(kBalQty);
    result.PutQty(static_cast<uint32_t>(q), static_cast<uint32_t>(fraction));
    result.SetSign(negative && (q != 0 || fraction != 0));
    return result;
}

BalType operator+(const BalType& a, const BalType& b) {
    return BalAdd(a, b);
}
BalType operator-(const BalType& a, const BalType& b) {
    return BalSubtract(a, b);
}
BalType operator*(const BalType& a, const BalType& b) {
    return BalMultiply(a, b);
}
BalType operator/(const BalType& a, const BalType& b) {
    return BalDivide(a, b);
}

BalType BalRound(BalType a, int16_t wholeDigits, int16_t fractionDigits) {
    if ((wholeDigits != 0 && fractionDigits != 0) || fractionDigits < 0)
        return ErrorMoney();
    bool qty = a.IsQty();
    // An amount in error stays in error.
    if (a.IsError())
        return qty ? ErrorQty() : ErrorMoney();
    int places = qty ? 5 : 2;
    uint64_t scale = qty ? kBalQtyScale : kMoneyScale;
    Operand o = Split(a);
    int dropped = fractionDigits < places ? places - fractionDigits : 0;
    // Adds half of the last place kept, then cuts the dropped digits: money 12.75 to one place is
    // 75 + 5 = 80, so 12.80. To no places it is 75 + 50 = 125, which carries to 13 and drops the
    // remaining 25.
    uint64_t t = o.fraction + (dropped > 0 ? 5 * kPow10[dropped - 1] : 0);
    uint64_t whole = o.whole + t / scale;
    uint64_t fraction = t % scale;
    fraction -= fraction % kPow10[dropped];
    if (wholeDigits > 0) {
        if (wholeDigits > 10) {
            whole = 0; // every amount is below half of 10^11
        } else {
            // With two digits the unit is 100, so 1,250 becomes 1,300. Ten digits need 10^10,
            // which is why the multiplication is done in 64 bits.
            uint64_t unit = uint64_t{kPow10[wholeDigits - 1]} * 10;
            whole += unit / 2;
            whole -= whole % unit;
        }
    }
    if (!qty) {
        if (whole > kBalMaxDollars)
            return ErrorMoney();
        // Only the sign is kept from the money flags, so an empty amount becomes a zero.
        return Raw(static_cast<uint16_t>((fraction << 8) | (a.IsNegative() ? kBalNegativeBit : 0)),
                   static_cast<uint32_t>(whole));
    }
    if (whole > kBalMaxQtyWhole)
        return ErrorQty();
    return QntyCreate(a.GetSign(), static_cast<uint32_t>(whole), static_cast<uint32_t>(fraction),
                      a.IsPercent());
}

int BalAbsCompare(BalType a, BalType b) {
    if (a.IsError() || b.IsError())
        return -1;
    int cmp = CompareMagnitudes(a, b);
    if (cmp != 0)
        return cmp;
    if (a.IsEmpty() != b.IsEmpty())
        return a.IsEmpty() ? -1 : 1;
    return 0;
}

int BalPickyCompare(BalType a, BalType b, bool ignoreEmpty) {
    if (a.IsError())
        return b.IsError() ? 0 : -1;
    if (b.IsError())
        return -1;
    // The tests run from flag to value: percent and sign decide before the numbers are looked at.
    // 500 % is therefore below $1.00, and a zero with the negative bit is below a plain zero.
    if (a.IsPercent() != b.IsPercent())
        return a.IsPercent() ? -1 : 1;
    if (a.IsNegative() != b.IsNegative())
        return a.IsNegative() ? -1 : 1;
    int cmp = CompareMagnitudes(a, b);
    // Of two negative amounts the one with the larger magnitude is the smaller.
    if (a.IsNegative())
        cmp = -cmp;
    if (cmp != 0 || ignoreEmpty)
        return cmp;
    if (a.IsEmpty() != b.IsEmpty())
        return a.IsEmpty() ? -1 : 1;
    return 0;
}

int BalCompare(BalType a, BalType b) {
    return BalPickyCompare(a, b, true);
}

int BalSortCompare(BalType a, BalType b) {
    // Decides errors here because BalPickyCompare answers -1 in both orders when one side is in
    // error, which would break sorting and the containers that use BalSortLess.
    if (a.IsError() || b.IsError())
        return a.IsError() == b.IsError() ? 0 : (a.IsError() ? -1 : 1);
    return BalPickyCompare(a, b, true);
}

bool ValidateAmount(BalType* b) {
    bool normal = !b->IsError();
    if (b->IsDollar() && b->IsPercent()) {
        *b = QntyCreate(b->GetSign(), b->GetDollars(), uint32_t{b->GetCents()} * 1000, true);
        normal = false;
    }
    if (b->IsQty()) {
        uint32_t whole;
        uint32_t fraction;
        b->GetQty(&whole, &fraction);
        // The packed fraction has 17 bits and can hold up to 131,071, so at most one whole unit is
        // carried.
        if (fraction >= kBalQtyScale) {
            uint64_t w = uint64_t{whole} + fraction / kBalQtyScale;
            fraction %= kBalQtyScale;
            if (w > kBalMaxQtyWhole) {
                w = 0;
                fraction = 0;
                // PutQty keeps the error bit, so setting it before the parts are stored is enough.
                b->SetError();
            }
            b->PutQty(static_cast<uint32_t>(w), fraction);
            normal = false;
        }
    } else if (b->GetCents() >= 100) {
        // 10 units with 250 cents become 12 units with 50 cents. The low flag byte is left alone,
        // so sign and empty survive; an overflow replaces the whole amount with the error value.
        uint64_t units = uint64_t{b->GetDollars()} + b->GetCents() / 100;
        if (units > kBalMaxDollars)
            *b = ErrorMoney();
        else
            b->SetDollarsAndCents(static_cast<uint32_t>(units), static_cast<uint8_t>(b->GetCents() % 100));
        normal = false;
    }
    return normal;
}

// ---- Services ----

void SetBalTimePrefsSource(BalTimePrefsSource source) {
    // The source stays in force until the next call, and an empty function brings back CorePrefs.
    // The variable has no lock, so it must not be set while another thread converts hours.
    gTimePrefs = std::move(source);
}

// ---- Decimal numbers ----

double DecimalNumber::ToDouble() const {
    if (notANumber)
        return std::numeric_limits<double>::quiet_NaN();
    // Dividing by an exact power of ten rounds once, so 150000e-5 is exactly 1.5.
    double v = exponent >= 0 ? static_cast<double>(mantissa) * std::pow(10.0, exponent)
                             : static_cast<double>(mantissa) / std::pow(10.0, -exponent);
    return negative ? -v : v;
}

QString DecimalNumber::ToString() const {
    if (notANumber)
        return QStringLiteral("NaN");
    // Every zero prints as "0", whatever its sign and exponent.
    if (mantissa == 0)
        return QStringLiteral("0");
    QString digits = QString::number(mantissa);
    if (exponent >= 0) {
        digits += QString(exponent, QLatin1Char('0'));
    } else {
        qsizetype places = -exponent;
        // Pads so that one digit stands before the point: mantissa 5 with exponent -2 becomes
        // "005" and then "0.05". Trailing zeros of the mantissa are kept, so 150 with exponent -2
        // prints "1.50".
        if (digits.size() <= places)
            digits = QString(places - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - places, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

namespace {
// Mantissa and exponent with trailing zeros of the mantissa moved into the exponent.
std::pair<uint64_t, int> Reduced(const DecimalNumber& n) {
    uint64_t m = n.mantissa;
    int e = n.exponent;
    // 150 x 10^-2 becomes 15 x 10^-1, the same pair as for 1.5. The test for zero is needed
    // because 0 % 10 is 0 and the loop would never end.
    while (m != 0 && m % 10 == 0) {
        m /= 10;
        ++e;
    }
    return {m, e};
}
} // namespace

bool operator==(const DecimalNumber& a, const DecimalNumber& b) {
    if (a.notANumber || b.notANumber)
        return a.notANumber && b.notANumber;
    // Zeros are settled before sign and exponent are compared, so these can't make two zeros
    // differ.
    if (a.mantissa == 0 || b.mantissa == 0)
        return a.mantissa == b.mantissa;
    return a.negative == b.negative && Reduced(a) == Reduced(b);
}
