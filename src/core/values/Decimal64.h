#pragma once

#include <cstdint>

#include <QString>

#include "core/values/BalType.h"

// An IEEE 754-2008 decimal64 value in the binary integer decimal encoding, held as the decimal library's
// 64-bit integer in the processor's byte order. Copied by value.
class TFDecimal64 {
public:
    // Result of a conversion: flag 0 success, 1 failure.
    struct Status {
        int flag = 0;
        bool failed() const { return flag != 0; }
    };

    TFDecimal64() : m_value(m_internal_zero) {}
    explicit TFDecimal64(const char* text) { SetStringValue(text); }
    explicit TFDecimal64(const double& value) { SetDoubleValue(value); }
    explicit TFDecimal64(long long value) { SetInt64Value(value); }
    explicit TFDecimal64(int value) { SetInt32Value(value); }

    // +0 with exponent 0.
    static constexpr uint64_t m_internal_zero = 0x31C0000000000000ull;

    static const TFDecimal64& Zero();
    static const TFDecimal64& GetMax(); // 9999999999999.99, the largest amount of the other-platform files
    static const TFDecimal64& GetMin(); // -9999999999999.99

    TFDecimal64& SetStringValue(const char* text);
    TFDecimal64& SetDoubleValue(const double& value);
    TFDecimal64& SetInt64Value(long long value);
    TFDecimal64& SetUInt64Value(unsigned long long value);
    TFDecimal64& SetInt32Value(int value);
    TFDecimal64& SetUInt32Value(unsigned int value);
    TFDecimal64& SetInternallFromUInt64(uint64_t raw) {
        m_value = raw;
        return *this;
    }
    uint64_t GetInternalToUInt64() const { return m_value; }
    TFDecimal64& SetZero() {
        m_value = m_internal_zero;
        return *this;
    }
    TFDecimal64& Copy(const TFDecimal64& other) {
        m_value = other.m_value;
        return *this;
    }

    // The library's text form: sign, coefficient digits, "E" and the exponent ("+235E-2").
    QString GetStringValue() const;

    // Conversions; integers are rounded toward zero. Invalid operation, division by zero, overflow and
    // underflow are failures; an inexact result is not.
    double GetDoubleValue(Status& status) const;
    long long GetInt64Value(Status& status) const;
    unsigned long long GetUInt64Value(Status& status) const;
    int GetInt32Value(Status& status) const;
    unsigned int GetUInt32Value(Status& status) const;

    TFDecimal64 operator+(const TFDecimal64& other) const;
    TFDecimal64 operator-(const TFDecimal64& other) const;
    TFDecimal64 operator*(const TFDecimal64& other) const;
    TFDecimal64 operator/(const TFDecimal64& other) const;
    // IEEE remainder: the quotient is rounded to nearest, so 7 % 2 is -1.
    TFDecimal64 operator%(const TFDecimal64& other) const;
    TFDecimal64& operator+=(const TFDecimal64& other) { return *this = *this + other; }
    TFDecimal64& operator-=(const TFDecimal64& other) { return *this = *this - other; }
    TFDecimal64& operator*=(const TFDecimal64& other) { return *this = *this * other; }
    TFDecimal64& operator/=(const TFDecimal64& other) { return *this = *this / other; }
    TFDecimal64& operator%=(const TFDecimal64& other) { return *this = *this % other; }

    // a * b + c with one rounding.
    static TFDecimal64 FMA(const TFDecimal64& a, const TFDecimal64& b, const TFDecimal64& c);

    TFDecimal64 operator-() const;
    TFDecimal64& Negate();
    TFDecimal64 Abs() const;
    TFDecimal64& MakeAbs();
    TFDecimal64& ScaleByPowerOf10(int n); // in place
    TFDecimal64 ScaleB(int n) const;      // copy

    // In place, to a multiple of 10^n (n = -2 rounds to cents).
    TFDecimal64& RoundToPlace(int n); // ties away from zero
    TFDecimal64& RoundHalfUp(int n) { return RoundToPlace(n); }
    TFDecimal64& RoundHalfEven(int n);
    TFDecimal64& RoundDown(int n); // toward zero
    TFDecimal64& RoundUp(int) { return *this; }

    TFDecimal64 GetWhole() const;       // magnitude truncated toward zero
    TFDecimal64 GetSignedWhole() const; // truncated toward zero with its sign
    TFDecimal64 GetFraction() const;    // magnitude of value - truncated value
    TFDecimal64 GetSignedFraction() const { return GetFraction(); }
    TFDecimal64& SetWhole(const TFDecimal64& whole);       // keeps the fraction and the sign
    TFDecimal64& SetFraction(const TFDecimal64& fraction); // keeps the whole part and the sign

    // Quiet comparisons: a NaN on either side makes all false but !=.
    bool operator==(const TFDecimal64& other) const;
    bool operator!=(const TFDecimal64& other) const;
    bool operator<(const TFDecimal64& other) const;
    bool operator<=(const TFDecimal64& other) const;
    bool operator>(const TFDecimal64& other) const;
    bool operator>=(const TFDecimal64& other) const;

    bool IsNaN() const;
    bool IsInfinite() const;
    bool IsZero() const;
    bool IsSubnormal() const;
    bool IsSignaling() const;
    bool IsCanonical() const;
    bool IsNegative() const { return (m_value >> 63) != 0; }
    bool IsPositive() const { return !IsNegative(); }

    // The library's status flags of the last call (cleared before every call).
    static unsigned int LastFlags();

private:
    uint64_t m_value;
};

// An amount of the other-platform company files: a flag byte (bit 0 quantity, bit 2 error, bit 3 percent,
// bit 4 empty) and a decimal64 value, stored as its 64-bit integer in little-endian order. Nine bytes.
#pragma pack(push, 1)
class TFWinBalType {
public:
    static constexpr uint8_t kQuantityBit = 0x01;
    static constexpr uint8_t kErrorBit = 0x04;
    static constexpr uint8_t kPercentBit = 0x08;
    static constexpr uint8_t kEmptyBit = 0x10;

    TFWinBalType() { SetValue(TFDecimal64()); }

    void Set(const BalType& amount);
    BalType GetBalType() const;

    uint8_t GetFlags() const { return m_flags; }
    void SetFlags(uint8_t flags) { m_flags = flags; }
    TFDecimal64 GetValue() const;
    void SetValue(const TFDecimal64& value);

    void SetKind(BalKind kind);
    void SetPercent(unsigned char percent);
    void ClearEmpty() { m_flags &= uint8_t(~kEmptyBit); }
    void SetError();
    bool IsNegative() const { return GetValue().IsNegative(); }
    bool IsPositive() const { return GetValue().IsPositive(); }
    BalSign GetSign() const { return IsNegative() ? kBalNegative : kBalPositive; }
    void Negate() { SetValue(-GetValue()); }
    void SetNegative();
    void SetPositive() { SetValue(GetValue().Abs()); }
    void SetSign(BalSign sign) {
        if (sign == kBalNegative)
            SetNegative();
        else
            SetPositive();
    }
    TFWinBalType Abs() const {
        TFWinBalType copy = *this;
        copy.SetPositive();
        return copy;
    }

    // The parts as unsigned 64-bit numbers; a value that cannot be converted is logged and gives 0.
    uint64_t GetDollars() const;
    uint64_t GetCents() const;
    void GetQty(uint64_t* whole, uint64_t* fraction) const;
    void Decompose(uint64_t* whole, uint64_t* fraction, BalKind* kind) const;

    void SetDollars(uint64_t units);
    void SetCents(uint64_t cents);
    void SetDollarsAndCents(uint64_t units, uint64_t cents);
    // A whole part of 10,000,000 or more is stored as money (the fraction cut to cents).
    void SetQty(uint64_t whole, uint64_t fraction);
    void Compose(uint64_t whole, uint64_t fraction, BalKind kind);

private:
    uint8_t m_flags = 0;
    uint8_t m_value[8] = {};
};
#pragma pack(pop)

static_assert(sizeof(TFWinBalType) == 9);
