/*
 * Checks decimal arithmetic, rounding, conversion and text forms, then the stored amount that
 * pairs such a decimal with a flag byte. Expected decimals are written as text and parsed by the
 * class under test, so those checks rest on its parser, while bit patterns and the string form are
 * compared directly. The amount tests carry a BalType through Set into flags and value and back
 * through GetBalType, and compare flag word and magnitude so that a lost sign, kind or marker
 * shows.
 */
#include "core/values/Decimal64.h"

#include <gtest/gtest.h>

namespace {

TFDecimal64 D(const char* s) {
    return TFDecimal64(s);
}

TEST(Decimal64Test, ZeroIsPositiveZeroWithExponentZero) {
    // == takes 1.0 and 1 as equal, so it cannot tell one exponent from another; the raw bits can.
    EXPECT_EQ(TFDecimal64().GetInternalToUInt64(), 0x31C0000000000000ull);
    EXPECT_EQ(TFDecimal64::Zero().GetInternalToUInt64(), 0x31C0000000000000ull);
    EXPECT_TRUE(TFDecimal64::GetMax() == D("9999999999999.99"));
    EXPECT_TRUE(TFDecimal64::GetMin() == -TFDecimal64::GetMax());
}

TEST(Decimal64Test, RoundingAtAPlace) {
    struct Row {
        const char* value;
        int place;
        const char* up;   // ties away from zero
        const char* even; // ties to even
        const char* down; // toward zero
    };
    // The place is a power of ten: -2 keeps two decimals, 0 keeps units, 2 keeps hundreds. Ties
    // tell the modes apart: 1250 at place 2 lies midway, so half-up gives 1300 and half-even 1200,
    // because 12 is even. -2.349 is no tie, so both give -2.35.
    const Row rows[] = {
        {"2.345", -2, "2.35", "2.34", "2.34"},
        {"-2.349", -2, "-2.35", "-2.35", "-2.34"},
        {"-2.345", -2, "-2.35", "-2.34", "-2.34"},
        {"2.5", 0, "3", "2", "2"},
        {"3.5", 0, "4", "4", "3"},
        {"1234", 2, "1200", "1200", "1200"},
        {"1250", 2, "1300", "1200", "1200"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        TFDecimal64 up = D(r.value), even = D(r.value), down = D(r.value), same = D(r.value);
        EXPECT_TRUE(up.RoundHalfUp(r.place) == D(r.up)) << up.GetStringValue().toStdString();
        EXPECT_TRUE(even.RoundHalfEven(r.place) == D(r.even)) << even.GetStringValue().toStdString();
        EXPECT_TRUE(down.RoundDown(r.place) == D(r.down)) << down.GetStringValue().toStdString();
        EXPECT_TRUE(same.RoundUp(r.place) == D(r.value));
    }
}

TEST(Decimal64Test, RemainderWholeAndFraction) {
    // The quotient is rounded to the nearest integer, ties to even, so a remainder can be
    // negative: 7 / 2 = 3.5 goes to 4 and leaves 7 - 8 = -1.
    EXPECT_TRUE(D("7") % D("2") == D("-1"));
    EXPECT_TRUE(D("8") % D("3") == D("-1"));
    TFDecimal64 x = D("-1.25");
    EXPECT_TRUE(x.GetSignedFraction() == D("0.25"));
    EXPECT_TRUE(x.GetFraction() == D("0.25"));
    EXPECT_TRUE(x.GetSignedWhole() == D("-1"));
    EXPECT_TRUE(x.GetWhole() == D("1"));
    // Replacing one part keeps the other part and the sign, so a positive 7 turns -1.25 into
    // -7.25.
    x.SetWhole(D("7"));
    EXPECT_TRUE(x == D("-7.25"));
    x.SetFraction(D("0.5"));
    EXPECT_TRUE(x == D("-7.5"));
    EXPECT_TRUE(TFDecimal64::FMA(D("1.5"), D("2"), D("0.25")) == D("3.25"));
}

TEST(Decimal64Test, ConversionStatus) {
    TFDecimal64::Status st;
    D("-1").GetUInt32Value(st);
    EXPECT_TRUE(st.failed());
    // Conversion cuts toward zero, so -2.7 below gives -2 and not -3, and a dropped fraction is no
    // failure.
    EXPECT_EQ(D("2.7").GetInt64Value(st), 2);
    EXPECT_FALSE(st.failed());
    EXPECT_EQ(D("-2.7").GetInt32Value(st), -2);
    EXPECT_FALSE(st.failed());
    EXPECT_DOUBLE_EQ(D("12.34").GetDoubleValue(st), 12.34); // inexact only: a success
    EXPECT_FALSE(st.failed());
    D("1E20").GetInt64Value(st);
    EXPECT_TRUE(st.failed());
    // Division by zero gives infinity, and infinity minus infinity is NaN.
    TFDecimal64 nan = D("1") / D("0") - D("1") / D("0");
    EXPECT_TRUE(nan.IsNaN());
    nan.GetUInt64Value(st);
    EXPECT_TRUE(st.failed());
    // A failure is not carried into the next conversion.
    EXPECT_EQ(D("5").GetUInt32Value(st), 5u);
    EXPECT_FALSE(st.failed());
}

TEST(Decimal64Test, ComparisonsWithNaN) {
    TFDecimal64 nan = D("NaN");
    ASSERT_TRUE(nan.IsNaN());
    // NaN is unordered: even against itself == is false, and != is the one comparison here that
    // holds.
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != D("1"));
    EXPECT_FALSE(nan < D("1"));
    EXPECT_FALSE(nan >= D("1"));
    EXPECT_TRUE(D("1") < D("1.01"));
    EXPECT_TRUE(D("1.0") == D("1"));
    EXPECT_TRUE((-TFDecimal64()).IsNegative());
    EXPECT_TRUE(D("-0").IsZero());
}

TEST(Decimal64Test, TextAndIntegerForms) {
    EXPECT_EQ(D("2.35").GetStringValue(), "+235E-2");
    TFDecimal64 v;
    v.SetUInt64Value(4294967295ull);
    EXPECT_TRUE(v == D("4294967295"));
    v.SetInt32Value(-12);
    EXPECT_TRUE(v == D("-12"));
    EXPECT_TRUE(TFDecimal64(0.5) == D("0.5"));
    EXPECT_TRUE(D("1.5").ScaleB(2) == D("150"));
}

} // namespace

namespace {

BalType money(uint32_t units, unsigned cents, bool negative = false) {
    return BalCreate(negative ? kBalNegative : kBalPositive, units, cents);
}
// The fraction counts hundred-thousandths, so 1.5 is qty(1, 50000).
BalType qty(uint32_t whole, uint32_t fraction, bool percent = false, bool negative = false) {
    return QntyCreate(negative ? kBalNegative : kBalPositive, whole, fraction, percent);
}
bool same(const BalType& a, const BalType& b) {
    return a.FlagWord() == b.FlagWord() && a.Magnitude() == b.Magnitude();
}

TEST(WinBalTypeTest, AmountsOfTheOtherPlatformFiles) {
    BalType emptyMoney, errorMoney = money(0, 0), negZero = money(0, 0, true);
    emptyMoney.SetEmptyDollar();
    errorMoney.SetError();
    BalType emptyQty;
    emptyQty.SetEmptyQty();
    struct Row {
        BalType amount;
        uint8_t flags;
        const char* value;
        BalType back;
    };
    // In the expected flags 0x01 marks a quantity, 0x08 a percent, 0x10 an empty amount and 0x04
    // an error. The quantity 12345678.5 changes kind: it is stored without 0x01 and comes back as
    // money.
    const Row rows[] = {
        {money(12, 34), 0x00, "12.34", money(12, 34)},
        {money(0, 50, true), 0x00, "-0.50", money(0, 50, true)},
        {negZero, 0x00, "-0", negZero},
        {qty(1, 50000), 0x01, "1.5", qty(1, 50000)},
        {qty(5, 0, true), 0x09, "5", qty(5, 0, true)},
        {qty(12345678, 50000), 0x00, "12345678.50", money(12345678, 50)},
        {emptyMoney, 0x10, "0", emptyMoney},
        {emptyQty, 0x11, "0", emptyQty},
        {errorMoney, 0x04, "0", errorMoney},
        {money(4294967295u, 99), 0x00, "4294967295.99", money(4294967295u, 99)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        TFWinBalType w;
        w.Set(r.amount);
        EXPECT_EQ(w.GetFlags(), r.flags);
        EXPECT_TRUE(w.GetValue() == TFDecimal64(r.value)) << w.GetValue().GetStringValue().toStdString();
        // Decimal -0 equals 0, so the value check above cannot see a lost sign; this one can.
        EXPECT_EQ(w.GetValue().IsNegative(), r.amount.IsNegative() && !r.amount.IsError());
        EXPECT_TRUE(same(w.GetBalType(), r.back)) << std::hex << w.GetBalType().FlagWord();
    }
    // Digits beyond the kind are cut; the value is little-endian after the flag byte.
    TFWinBalType w;
    w.SetValue(TFDecimal64("1.239"));
    EXPECT_TRUE(same(w.GetBalType(), money(1, 23)));
    w.SetFlags(0x01);
    w.SetValue(TFDecimal64("1.2345678"));
    EXPECT_TRUE(same(w.GetBalType(), qty(1, 23456)));
    w.SetValue(TFDecimal64("0"));
    // No padding may separate the flag byte from the value. Zero is 0x31C0000000000000, so its top
    // byte 0x31 lands at index 8 and 0xC0 at index 7.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&w);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[8], 0x31);
    EXPECT_EQ(bytes[7], 0xC0);
    // A value that no 64-bit number holds gives 0 dollars.
    w.SetFlags(0);
    w.SetValue(TFDecimal64("1E30"));
    EXPECT_EQ(w.GetDollars(), 0u);
}

} // namespace
