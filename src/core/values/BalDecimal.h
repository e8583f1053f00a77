#pragma once

// A decimal number: mantissa x 10^exponent with a sign, or not-a-number. Amounts go to and from the
// store's decimal attributes in this form, exactly (no binary rounding).

#include <QString>

#include <cstdint>

struct DecimalNumber {
    uint64_t mantissa = 0;
    int16_t exponent = 0;
    bool negative = false;
    bool notANumber = false;

    static constexpr DecimalNumber NotANumber() {
        DecimalNumber n;
        n.notANumber = true;
        return n;
    }
    static constexpr DecimalNumber Zero() { return DecimalNumber(); }
    static constexpr DecimalNumber Make(uint64_t mantissa, int16_t exponent, bool negative = false) {
        DecimalNumber n;
        n.mantissa = mantissa;
        n.exponent = exponent;
        n.negative = negative;
        return n;
    }

    constexpr bool IsNaN() const { return notANumber; }
    constexpr bool IsZero() const { return !notANumber && mantissa == 0; }
    double ToDouble() const;
    // Plain decimal text ("-12.34", "0", "NaN").
    QString ToString() const;

    // Equal by value: 1.50 equals 1.5, and every zero equals every other; NaN equals only NaN.
    friend bool operator==(const DecimalNumber& a, const DecimalNumber& b);
};
