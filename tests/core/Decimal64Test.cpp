/*
 * Checks the decimal type by building values from text and comparing them with the type's own
 * operators, so the expected results are exact decimals and not binary approximations. Rounding
 * and arithmetic are pinned by values at ties and signs, conversions by the status object they
 * fill in. Zero, NaN and the text form are checked on their own, because plain equality cannot
 * tell their special cases apart.
 */
#include "core/Decimal64.h"

#include <gtest/gtest.h>

namespace {

TFDecimal64 D(const char* s) {
    return TFDecimal64(s);
}

TEST(Decimal64Test, ZeroIsPositiveZeroWithExponentZero) {
    // Compared as bits, since numeric equality would also accept a negative zero or one with
    // another exponent.
    EXPECT_EQ(TFDecimal64().GetInternalToUInt64(), 0x31C0000000000000ull);
    EXPECT_EQ(TFDecimal64::Zero().GetInternalToUInt64(), 0x31C0000000000000ull);
    EXPECT_TRUE(TFDecimal64::GetMax() == D("9999999999999.99"));
    EXPECT_TRUE(TFDecimal64::GetMin() == -TFDecimal64::GetMax());
}

TEST(Decimal64Test, RoundingAtAPlace) {
    struct Row {
        const char* value;
        // A power of ten: -2 keeps two decimals, 0 whole numbers, 2 hundreds. So 1250 at 2 is a
        // tie between 1200 and 1300.
        int place;
        const char* up;   // ties away from zero
        const char* even; // ties to even
        const char* down; // toward zero
    };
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
        // Each rounding gets its own copy, so no result can depend on an earlier call.
        TFDecimal64 up = D(r.value), even = D(r.value), down = D(r.value), same = D(r.value);
        EXPECT_TRUE(up.RoundHalfUp(r.place) == D(r.up)) << up.GetStringValue().toStdString();
        EXPECT_TRUE(even.RoundHalfEven(r.place) == D(r.even)) << even.GetStringValue().toStdString();
        EXPECT_TRUE(down.RoundDown(r.place) == D(r.down)) << down.GetStringValue().toStdString();
        EXPECT_TRUE(same.RoundUp(r.place) == D(r.value));
    }
}

TEST(Decimal64Test, RemainderWholeAndFraction) {
    // The quotient is rounded to nearest, ties to even: 7 / 2 = 3.5 becomes 4, and 7 - 8 = -1.
    EXPECT_TRUE(D("7") % D("2") == D("-1"));
    EXPECT_TRUE(D("8") % D("3") == D("-1"));
    TFDecimal64 x = D("-1.25");
    EXPECT_TRUE(x.GetSignedFraction() == D("0.25"));
    EXPECT_TRUE(x.GetFraction() == D("0.25"));
    EXPECT_TRUE(x.GetSignedWhole() == D("-1"));
    EXPECT_TRUE(x.GetWhole() == D("1"));
    // The setters take a magnitude and keep the sign and the other part: -1.25 becomes -7.25, then
    // -7.5.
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
    // Conversion cuts toward zero, and the lost fraction does not count as a failure.
    EXPECT_EQ(D("2.7").GetInt64Value(st), 2);
    EXPECT_FALSE(st.failed());
    EXPECT_EQ(D("-2.7").GetInt32Value(st), -2);
    EXPECT_FALSE(st.failed());
    EXPECT_DOUBLE_EQ(D("12.34").GetDoubleValue(st), 12.34); // inexact only: a success
    EXPECT_FALSE(st.failed());
    D("1E20").GetInt64Value(st);
    EXPECT_TRUE(st.failed());
    // Division by zero gives infinity, and infinity minus infinity is NaN, which no integer can
    // hold.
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
    // Sign, whole coefficient, then exponent: 2.35 is 235 times 10 to the -2.
    EXPECT_EQ(D("2.35").GetStringValue(), "+235E-2");
    TFDecimal64 v;
    v.SetUInt64Value(4294967295ull);
    EXPECT_TRUE(v == D("4294967295"));
    v.SetInt32Value(-12);
    EXPECT_TRUE(v == D("-12"));
    EXPECT_TRUE(TFDecimal64(0.5) == D("0.5"));
    // Shifts the decimal exponent, so 1.5 becomes 1.5 * 100.
    EXPECT_TRUE(D("1.5").ScaleB(2) == D("150"));
}

} // namespace
