#pragma once

// The amount of the core: every balance, price, rate, quantity, percentage and number of hours.
// Six bytes in sign-and-magnitude form: a 16-bit flag word and a 32-bit magnitude, in that order
// and in the processor's byte order, so records keep a fixed layout.
//
// Two kinds: money, kept to the cent (magnitude = units, flag word high byte = cents), and
// quantity, kept to 1/100,000 (24-bit whole part and 17-bit fraction spread over both words).
// Arithmetic is exact integer arithmetic; an overflow or an invalid operation gives the error
// value, which later arithmetic carries. Only multiplication, scaling and conversions from
// double go through floating point, rounding half up.

#include "core/values/BalDecimal.h"

#include <QVariant>

#include <cstdint>
#include <functional>

enum BalKind : uint8_t { kBalDollar = 0, kBalQty = 1 };
enum BalSign : uint8_t { kBalPositive = 0, kBalNegative = 1 };

// Flag word bits.
inline constexpr uint16_t kBalKindBit = 0x0001;
inline constexpr uint16_t kBalNegativeBit = 0x0002;
inline constexpr uint16_t kBalErrorBit = 0x0004;
inline constexpr uint16_t kBalPercentBit = 0x0008;
inline constexpr uint16_t kBalEmptyBit = 0x0010;
inline constexpr uint16_t kBalFraction16Bit = 0x0080;

// Limits of the two kinds.
inline constexpr uint32_t kBalMaxDollars = 0xFFFFFFFFu;
inline constexpr uint32_t kBalMaxCents = 99;
inline constexpr uint32_t kBalMaxQtyWhole = 16777215u;
inline constexpr uint32_t kBalMaxQtyFraction = 99999u;
inline constexpr uint32_t kBalQtyScale = 100000u;

#pragma pack(push, 2)
class BalType {
public:
    // Zero money: records are made zero-filled.
    constexpr BalType() = default;
    // Raw construction: flag word = b << 8 plus the kind, negative and percent bits; magnitude = a.
    // For money a and b are the units and cents; for a quantity the packed form.
    constexpr BalType(uint32_t a, uint8_t b, BalKind kind, bool positive, bool percent)
        : fFlags(static_cast<uint16_t>((b << 8) | (kind != kBalDollar ? kBalKindBit : 0) |
                                       (positive ? 0 : kBalNegativeBit) | (percent ? kBalPercentBit : 0))),
          fMagnitude(a) {}

    // ---- Raw words ----
    constexpr uint16_t FlagWord() const { return fFlags; }
    constexpr uint32_t Magnitude() const { return fMagnitude; }
    constexpr void SetRaw(uint16_t flags, uint32_t magnitude) {
        fFlags = flags;
        fMagnitude = magnitude;
    }

    constexpr void SetZeroDollar() { SetRaw(0x0000, 0); }
    constexpr void SetEmptyDollar() { SetRaw(kBalEmptyBit, 0); }
    constexpr void SetZeroQty() { SetRaw(kBalKindBit, 0); }
    constexpr void SetEmptyQty() { SetRaw(kBalEmptyBit | kBalKindBit, 0); }

    // ---- Kind ----
    constexpr void SetKindDollar() { fFlags &= static_cast<uint16_t>(~kBalKindBit); }
    constexpr void SetKindQty() { fFlags |= kBalKindBit; }
    constexpr void SetKind(BalKind kind) {
        if (kind != kBalDollar)
            SetKindQty();
        else
            SetKindDollar();
    }
    constexpr BalKind GetKind() const { return (fFlags & kBalKindBit) ? kBalQty : kBalDollar; }
    constexpr bool IsDollar() const { return !(fFlags & kBalKindBit); }
    constexpr bool IsQty() const { return (fFlags & kBalKindBit) != 0; }

    // ---- Error, sign, percent, empty ----
    constexpr void SetError() { fFlags |= kBalErrorBit; }
    constexpr bool IsError() const { return (fFlags & kBalErrorBit) != 0; }
    constexpr BalSign GetSign() const { return (fFlags & kBalNegativeBit) ? kBalNegative : kBalPositive; }
    constexpr bool IsNegative() const { return (fFlags & kBalNegativeBit) != 0; }
    constexpr bool IsPositive() const { return !(fFlags & kBalNegativeBit); }
    constexpr void SetNegative() { fFlags |= kBalNegativeBit; }
    constexpr void SetPositive() { fFlags &= static_cast<uint16_t>(~kBalNegativeBit); }
    // Any non-zero sign is negative.
    constexpr void SetSign(int sign) {
        if (sign != 0)
            SetNegative();
        else
            SetPositive();
    }
    // Flips the sign, also on zero.
    constexpr void Negate() { fFlags ^= kBalNegativeBit; }
    constexpr void SetPercent(bool percent) {
        if (percent)
            fFlags |= kBalPercentBit;
        else
            fFlags &= static_cast<uint16_t>(~kBalPercentBit);
    }
    constexpr bool IsPercent() const { return (fFlags & kBalPercentBit) != 0; }
    constexpr void ClearEmpty() { fFlags &= static_cast<uint16_t>(~kBalEmptyBit); }
    constexpr bool IsEmpty() const { return (fFlags & kBalEmptyBit) != 0; }

    // ---- Money parts (raw) ----
    constexpr void SetDollars(uint32_t units) { fMagnitude = units; }
    constexpr uint32_t GetDollars() const { return fMagnitude; }
    constexpr void SetCents(uint8_t cents) {
        fFlags = static_cast<uint16_t>((fFlags & 0x00FF) | (cents << 8));
    }
    constexpr uint8_t GetCents() const { return static_cast<uint8_t>(fFlags >> 8); }
    constexpr void SetDollarsAndCents(uint32_t units, uint8_t cents) {
        SetDollars(units);
        SetCents(cents);
    }
    constexpr void SetFromPennies(uint32_t pennies) {
        SetDollarsAndCents(pennies / 100, static_cast<uint8_t>(pennies % 100));
    }

    // ---- Quantity parts ----
    // Stores a quantity's whole part and fraction (in 1/100,000; the caller keeps it at most
    // 99,999). A whole part beyond 16,777,215 does not fit the quantity layout: the value then
    // becomes money with that whole part and the fraction rounded half up to cents.
    void PutQty(uint32_t whole, uint32_t fraction);
    constexpr void GetQty(uint32_t* whole, uint32_t* fraction) const {
        *whole = fMagnitude >> 8;
        *fraction =
            ((fMagnitude << 8) & 0xFFFF) + (fFlags >> 8) + ((fFlags & kBalFraction16Bit) ? 0x10000 : 0);
    }

    // Money: magnitude = whole, cents = fraction (low byte of the flag word kept); quantity: PutQty.
    void Compose(uint32_t whole, uint32_t fraction, BalKind kind);
    void Decompose(uint32_t* whole, uint32_t* fraction, BalKind* kind) const;

    // Cents of the amount, sign ignored; a quantity's fraction is rounded half up to cents.
    uint32_t AsPennies() const;
    constexpr BalType Abs() const {
        BalType r = *this;
        r.SetPositive();
        return r;
    }
    // Sentinels beyond every amount, used as open bounds of ranges; set in place, keeping flag bits
    // 2-7 (money) or 2-6 (quantity). The money sentinels hold 127 cents, above every normal amount.
    constexpr void LargePositiveDollar() {
        fFlags = static_cast<uint16_t>(0x7F00 | (fFlags & 0x00FC));
        fMagnitude = 0xFFFFFFFFu;
    }
    constexpr void LargeNegativeDollar() {
        LargePositiveDollar();
        SetNegative();
    }
    // 16,777,215.99999.
    constexpr void LargePositiveQty() {
        fFlags = static_cast<uint16_t>(0x9F00 | kBalFraction16Bit | (fFlags & 0x007C) | kBalKindBit);
        fMagnitude = 0xFFFFFF86u;
    }
    constexpr void LargeNegativeQty() {
        LargePositiveQty();
        SetNegative();
    }

    // Reverses the bytes of the flag word and of the magnitude (for records of the other byte order).
    void Swap();

    // The value as a decimal number (not-a-number when empty); equal to Bal2Double exactly.
    DecimalNumber asNSDecimalNumber() const;
    // The value as a framework number holding Bal2Double of the amount.
    QVariant asNSNumber() const;

    BalType& operator+=(const BalType& other);
    BalType& operator-=(const BalType& other);

    // Comparisons as the user sees them: the empty flag is ignored and money and quantities compare
    // by value. An error amount compares below everything in both orders (e < x and x < e), so these
    // operators do not order amounts: sort with BalSortLess.
    friend bool operator==(const BalType& a, const BalType& b);
    friend bool operator!=(const BalType& a, const BalType& b);
    friend bool operator<(const BalType& a, const BalType& b);
    friend bool operator>(const BalType& a, const BalType& b);
    friend bool operator<=(const BalType& a, const BalType& b);
    friend bool operator>=(const BalType& a, const BalType& b);

private:
    uint16_t fFlags = 0;
    uint32_t fMagnitude = 0;
};
#pragma pack(pop)

static_assert(sizeof(BalType) == 6);

// Money; empty when made without a value.
class DollarType : public BalType {
public:
    constexpr DollarType() { SetEmptyDollar(); }
    constexpr DollarType(uint32_t units, uint8_t cents, bool positive)
        : BalType(units, cents, kBalDollar, positive, false) {}
    // Copies both words; the kind is not forced.
    constexpr DollarType(const BalType& b) : BalType(b) {}
    constexpr DollarType& operator=(const BalType& b) {
        BalType::operator=(b);
        return *this;
    }
};

// A quantity; empty when made without a value.
class QuantityType : public BalType {
public:
    constexpr QuantityType() { SetEmptyQty(); }
    // a and b are the packed form (magnitude and high byte of the flag word).
    constexpr QuantityType(uint32_t a, uint8_t b, bool positive) : BalType(a, b, kBalQty, positive, false) {}
    // Copies both words; the kind is not forced.
    constexpr QuantityType(const BalType& b) : BalType(b) {}
    constexpr QuantityType& operator=(const BalType& b) {
        BalType::operator=(b);
        return *this;
    }
};

static_assert(sizeof(DollarType) == 6 && sizeof(QuantityType) == 6);

// ---- Building values ----

// Bit 1 becomes the sign bit (bit 15) of the argument.
void BalSetSign(BalType* b, int16_t sign);
// Decompose plus the largest fraction of the kind (99 or 99,999).
void ExtractBal(const BalType* b, uint32_t* whole, uint32_t* fraction, uint32_t* limit, BalKind* kind);
BalType BalAbs(BalType b);
BalType BalCreate(BalSign sign, uint32_t units, unsigned int cents);
// An amount as signed cents and back; the empty and the error value count as zero cents.
int64_t BalSignedPennies(BalType b);
BalType BalFromSignedPennies(int64_t cents);
// Error quantity for a whole part above 16,777,215 or a fraction above 99,999.
BalType QntyCreate(BalSign sign, uint32_t whole, uint32_t fraction, bool percent);
// The nearest amount of the kind: a remainder of 0.495 of the last unit or more rounds up. NaN gives
// the empty value, a value beyond the kind's limit the error value. With time set the value is a
// number of hours: a quantity, rounded by the time format and time unit preferences.
BalType Double2Bal(double x, BalKind kind, bool time);
// Kind 1 is quantity, anything else money; digits beyond the kind are dropped, not rounded. A value
// beyond the kind's limit gives the error value.
BalType NSDecimalNumber2Bal(const DecimalNumber& n, int kind);
BalType Bal2Percent(BalType b);
BalType Bal2Qnty(BalType b);
BalType Qnty2Bal(BalType b);

// ---- Computing ----

// Quiet NaN for an empty amount, 0.0 for an error amount; a percent is divided by 100.
double Bal2Double(BalType b);
// Zero magnitude, whatever the sign, error, percent and empty bits say.
bool IsZero(BalType b);
bool IsNonZero(BalType b);
bool IsGTZero(BalType b);
BalType BalNegate(BalType b);
BalType operator-(const BalType& b);
BalType BalAdd(BalType a, BalType b);
BalType BalSubtract(BalType a, BalType b);
// The product as money (5% x 3% is 15 money: two percents multiply as their numbers).
BalType BalMultiply(BalType a, BalType b);
BalType BalMultiplyQnty(BalType a, BalType b);
// x * y / z as money or quantity; a zero z gives the error value.
BalType BalScale(BalType x, BalType y, BalType z);
BalType QtyScale(BalType x, BalType y, BalType z);
// The quotient as a quantity with five decimals; dividing by zero is reported as an internal error
// (continuable) and gives the error quantity.
BalType BalDivide(BalType a, BalType b);
BalType operator+(const BalType& a, const BalType& b);
BalType operator-(const BalType& a, const BalType& b);
BalType operator*(const BalType& a, const BalType& b);
BalType operator/(const BalType& a, const BalType& b);
// Rounds half up to fractionDigits places (0-2 for money, 0-5 for quantities) or to a multiple of
// 10^wholeDigits; at most one of the two may be non-zero (else error money).
BalType BalRound(BalType a, int16_t wholeDigits, int16_t fractionDigits);

// -1, 0 or 1 comparing magnitudes; an error value is below everything.
int BalAbsCompare(BalType a, BalType b);
// -1, 0 or 1. An error value gives -1 against a normal value in both orders; a percent is below every
// non-percent; with ignoreEmpty false an empty amount is below a non-empty one of equal value.
int BalPickyCompare(BalType a, BalType b, bool ignoreEmpty);
int BalCompare(BalType a, BalType b);

// A strict weak ordering of amounts for sorting: error values first (all equal), then as
// BalCompare orders the rest.
int BalSortCompare(BalType a, BalType b);
struct BalSortLess {
    bool operator()(const BalType& a, const BalType& b) const { return BalSortCompare(a, b) < 0; }
};

// Normalises in place (cents or fraction carried, a money percent made a quantity); true when the
// amount was already normal, false when anything changed or it is in error.
bool ValidateAmount(BalType* b);

// ---- Time preferences ----

// Time format (0 hours and minutes, else decimal hours) and rounding unit of entered hours.
struct BalTimePrefs {
    uint8_t timeFormat = 0;
    uint8_t timeUnit = 0;
};
using BalTimePrefsSource = std::function<BalTimePrefs()>;
// Where Double2Bal reads the time preferences; null (the normal case) reads the open company's
// preferences.
void SetBalTimePrefsSource(BalTimePrefsSource source);

// Containers of amounts order with the strict weak ordering, never with operator<.
namespace std {
template <>
struct less<BalType> : BalSortLess {};
template <>
struct less<DollarType> : BalSortLess {};
template <>
struct less<QuantityType> : BalSortLess {};
} // namespace std
