#pragma once

#include <cstdint>

#include <QString>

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
