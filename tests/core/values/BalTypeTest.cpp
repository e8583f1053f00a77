/*
 * Checks the value type for money and quantities: its packed layout, rounding, arithmetic,
 * ordering and conversions. Small builders turn signed integers into amounts, most tests run
 * tables of such cases through one operation, and the results are compared as text that exposes
 * the stored words. That text matters because the type's own equality works by value and would let
 * a wrong kind or an empty figure pass. The fixture redirects logs and alerts before each test and
 * clears the process-wide settings afterwards, so division errors can be counted and no test
 * inherits another's time preferences.
 */
#include "core/values/BalType.h"

#include "core/base/AlertService.h"
#include "core/base/DebugLog.h"
#include "prefs/Prefs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Money from signed cents.
BalType M(int64_t cents) {
    // The sign is split off first, so the division and remainder see a magnitude: -1234 gives 12
    // and 34 with the negative kind of sign. Zero counts as positive. The whole part must fit 32
    // bits, since the cast drops higher bits.
    uint64_t a = static_cast<uint64_t>(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, static_cast<uint32_t>(a / 100),
                     static_cast<unsigned>(a % 100));
}

// A quantity from signed 1/100,000 units.
BalType Q(int64_t units, bool percent = false) {
    // Five decimals are kept: 150000 is 1.5, split into whole 1 and fraction 50000. With the
    // percent flag the same digits are a percent number, so 550000 means 5.5 %, worth 0.055 in
    // arithmetic with money.
    uint64_t a = static_cast<uint64_t>(units < 0 ? -units : units);
    return QntyCreate(units < 0 ? kBalNegative : kBalPositive, static_cast<uint32_t>(a / 100000),
                      static_cast<uint32_t>(a % 100000), percent);
}
BalType Pct(int64_t units) {
    return Q(units, true);
}

// Writes the two stored words directly, bypassing the creating functions. This is how the tests
// get states those would not be asked for, such as a zero that carries the negative flag (0x0002).
BalType RawBal(uint16_t flags, uint32_t magnitude) {
    BalType b;
    b.SetRaw(flags, magnitude);
    return b;
}
// Flag bits used here and below: 0x01 quantity, 0x02 negative, 0x04 error, 0x08 percent, 0x10
// empty. Empty means "no figure" and is distinct from a stored zero, although both have magnitude
// 0.
const BalType kEmptyMoney = RawBal(0x0010, 0);
const BalType kEmptyQty = RawBal(0x0011, 0);
const BalType kErrorMoney = RawBal(0x0004, 0);
const BalType kErrorQty = RawBal(0x0005, 0);

// Exact form, for comparing kind, flags and magnitude rather than value.
std::string Raw(const BalType& b) {
    // The buffer is filled exactly in the longest case: 25 characters up to the parenthesis, 13
    // for the longest %g result, the closing parenthesis and the terminator. Any addition to the
    // format needs a larger buffer. Printing also lets two NaN values match, which comparing
    // doubles would not.
    char text[40];
    std::snprintf(text, sizeof text, "flags=%04X mag=%08X (%g)", b.FlagWord(), b.Magnitude(), Bal2Double(b));
    return text;
}

// Internal errors go to a private log folder and a scripted alert presenter.
class BalTypeTest : public ::testing::Test {
protected:
    // The assertion stops the test before the log folder is pointed at a path that was never
    // created.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        DebugSetLogsFolder(dir.filePath(QStringLiteral("Logs")));
    }
    // Runs before the fixture's members are destroyed, so logging no longer refers to the
    // temporary folder when that is deleted. Dropping the preferences keeps the hour-rounding
    // settings of one test out of the next.
    void TearDown() override {
        DebugSetLogsFolder(QString());
        PrefSetPref(nullptr);
    }
    // Location codes of the internal errors alerted so far.
    std::vector<int> reported() const {
        // Takes the digits between "C=" and the next comma, so "C=239,..." yields 239. An alert
        // without that marker becomes -1 rather than being skipped, which keeps the number of
        // codes equal to the number of alerts.
        std::vector<int> codes;
        for (const AlertRequest& a : alerts.shown) {
            qsizetype at = a.informativeText.indexOf(QStringLiteral("C="));
            codes.push_back(at < 0 ? -1
                                   : a.informativeText.mid(at + 2).section(QLatin1Char(','), 0, 0).toInt());
        }
        return codes;
    }
    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    // Must stay declared after the presenter it points to: members are destroyed in reverse order,
    // so this registration ends while the presenter still exists.
    ScopedAlertPresenter scoped{&alerts};
};

// Pins the packed form bit by bit. Money keeps its cents in the high byte of the flag word. A
// quantity has a 24-bit whole part and a 17-bit fraction, which is spread over both words.
TEST_F(BalTypeTest, LayoutIsSixBytesFlagWordThenMagnitude) {
    BalType q = Q(150000);
    EXPECT_EQ(q.Magnitude(), 0x000001C3u);
    EXPECT_EQ(q.FlagWord(), 0x5001);
    // 99999 is 0x1869F: 0x9F goes to the high byte of the flag word, 0x86 to the low byte of the
    // magnitude, and the remaining bit 16 to flag 0x80. With the quantity bit 0x01 the word is
    // 0x9F81. Only a fraction above 65,535 exercises that extra bit.
    BalType top = QntyCreate(kBalPositive, 16777215, 99999, false);
    EXPECT_EQ(top.Magnitude(), 0xFFFFFF86u);
    EXPECT_EQ(top.FlagWord(), 0x9F81);
    uint32_t whole, fraction;
    top.GetQty(&whole, &fraction);
    EXPECT_EQ(whole, 16777215u);
    EXPECT_EQ(fraction, 99999u);

    BalType money = BalCreate(kBalNegative, 0x01020304, 0x2A);
    unsigned char bytes[6];
    static_assert(sizeof money == sizeof bytes);
    std::memcpy(bytes, &money, sizeof bytes);
    // The expected bytes assume a little-endian host: the flag word 0x2A02 is stored as 02 2A and
    // the magnitude follows with its lowest byte first. Swapping reverses the bytes within each
    // word separately and leaves the words in place.
    const unsigned char expected[6] = {0x02, 0x2A, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 6));
    money.Swap();
    EXPECT_EQ(money.FlagWord(), 0x022A);
    EXPECT_EQ(money.Magnitude(), 0x04030201u);

    EXPECT_EQ(Raw(DollarType()), Raw(kEmptyMoney));
    EXPECT_EQ(Raw(QuantityType()), Raw(kEmptyQty));
    EXPECT_EQ(Raw(BalType()), Raw(M(0)));
    DollarType d;
    d = Q(5);
    EXPECT_TRUE(d.IsQty()) << "assigning copies the words; the kind is not forced";
    EXPECT_EQ(Raw(DollarType(12, 34, false)), Raw(M(-1234)));
    // The first boolean is the positive sign and the second the percent flag, so 0x4009 is
    // fraction byte 0x40 plus the percent and quantity bits, without the negative bit.
    EXPECT_EQ(Raw(BalType(7, 0x40, kBalQty, true, true)), Raw(RawBal(0x4009, 7)));
}

// The money sentinels carry 127 in the cents byte, more than a normal amount's 99, which puts them
// outside the largest money amount. The quantity sentinel is simply the largest normal quantity,
// so it can equal a real figure.
TEST_F(BalTypeTest, SentinelsLieBeyondEveryAmount) {
    BalType hi, lo, qhi, qlo;
    hi.LargePositiveDollar();
    lo.LargeNegativeDollar();
    qhi.LargePositiveQty();
    qlo.LargeNegativeQty();
    EXPECT_EQ(hi.FlagWord(), 0x7F00);
    EXPECT_EQ(lo.FlagWord(), 0x7F02);
    EXPECT_EQ(Raw(qhi), Raw(QntyCreate(kBalPositive, 16777215, 99999, false)));
    EXPECT_TRUE(qlo.IsNegative() && qlo.IsQty());
    const BalType maxMoney = BalCreate(kBalPositive, 0xFFFFFFFF, 99);
    EXPECT_GT(hi, maxMoney);
    EXPECT_LT(lo, M(-maxMoney.AsPennies()));
    EXPECT_LT(lo, BalNegate(maxMoney));
    EXPECT_GT(hi, qhi);
}

// Rounding works on the magnitude, so -0.125 becomes -0.13, not -0.12. The step lies slightly
// below half a cent: 0.00496 already gives one cent, and 2.675 gives 2.68 although its nearest
// double is a little smaller. Overflow gives an unsigned error of the requested kind, and NaN
// gives an empty amount.
TEST_F(BalTypeTest, FromDoubleRoundsHalfUpInBothSigns) {
    struct Case {
        double x;
        BalKind kind;
        BalType expected;
    };
    const Case cases[] = {
        {0.00494, kBalDollar, M(0)},
        {0.00496, kBalDollar, M(1)},
        {2.675, kBalDollar, M(268)},
        {-1.005, kBalDollar, M(-101)},
        {2.5, kBalDollar, M(250)},
        {-0.125, kBalDollar, M(-13)},
        {0.125, kBalDollar, M(13)},
        {-0.001, kBalDollar, M(0)}, // a plain zero, not a negative one
        {1.5, kBalQty, Q(150000)},
        {-0.000015, kBalQty, Q(-2)},
        {4294967295.99, kBalDollar, BalCreate(kBalPositive, 0xFFFFFFFF, 99)},
        {4294967296.0, kBalDollar, kErrorMoney},
        {16777216.0, kBalQty, kErrorQty},
        {-16777216.0, kBalQty, kErrorQty},
        {INFINITY, kBalDollar, kErrorMoney},
        {NAN, kBalQty, kEmptyQty},
        {NAN, kBalDollar, kEmptyMoney},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raw(Double2Bal(c.x, c.kind, false)), Raw(c.expected)) << c.x;
    EXPECT_EQ(Raw(Double2Bal(1.0, kBalDollar, true)), Raw(Q(100000))) << "hours are quantities";
}

TEST_F(BalTypeTest, FromDoubleAsHoursFollowsTimePreferences) {
    struct Case {
        uint8_t format;
        uint8_t unit;
        double hours;
        int64_t expected; // 1/100,000 hour
    };
    // Format 0 rounds to whole minutes before the unit applies, and format 1 works on decimal
    // hours. With format 0 and unit 2, 1.3 hours is 78 minutes, or 5.2 quarters, hence 5 quarters
    // and 1.25. In format 1, halves turn 1.25 into 2.5 steps, rounded up to 3, hence 1.5.
    const Case cases[] = {
        {0, 2, 1.3, 125000},                           // 78 minutes, then the nearest quarter hour
        {0, 0, 1.01, 101667},                          // 61 minutes (0.6 minutes round up to one)
        {0, 0, 0.999999, 100000}, {1, 0, 1.3, 130000}, // decimal hours, unrounded
        {1, 1, 1.26, 130000},                          // tenths
        {1, 3, 1.2, 100000},                           // halves
        {1, 3, 1.25, 150000},     {1, 4, 7.5, 800000}, // whole hours
        {1, 9, 1.23456, 123456},                       // an unknown unit leaves the hours alone
        {1, 1, -1.26, -130000},
    };
    for (const Case& c : cases) {
        auto prefs = std::make_shared<Prefs>();
        prefs->setTimeFormat(c.format);
        prefs->setTimeUnit(c.unit);
        // Preferences are process-wide, so they have to be installed before the conversion reads
        // them; each case replaces the previous object.
        PrefSetPref(prefs);
        EXPECT_EQ(Raw(Double2Bal(c.hours, kBalQty, true)), Raw(Q(c.expected)))
            << c.hours << " format " << int(c.format) << " unit " << int(c.unit);
    }
}

TEST_F(BalTypeTest, Addition) {
    const BalType maxMoney = BalCreate(kBalPositive, 0xFFFFFFFF, 99);
    struct Case {
        const char* what;
        BalType a, b, sum;
    };
    const Case cases[] = {
        {"money + quantity rounds the quantity to cents", M(125), Q(400), M(125)},
        {"quantity + quantity", Q(125000), Q(400), Q(125400)},
        {"money + quantity with carry", M(199), Q(995), M(200)},
        {"quantity + percent", Q(150000), Pct(500000), Q(155000)},
        {"percent + percent", Pct(500000), Pct(250000), Pct(750000)},
        {"money carry into units", M(199), M(1), M(200)},
        {"signs differ", M(300), M(-500), M(-200)},
        {"both negative", M(-300), M(-5), M(-305)},
        {"overflow", maxMoney, M(1), kErrorMoney},
        {"quantity overflow", Q(1677721500000), Q(100000), kErrorQty},
        {"error operand", kErrorQty, M(100), kErrorMoney},
        {"error operand second", M(100), kErrorMoney, kErrorMoney},
        {"empty + empty", kEmptyMoney, kEmptyMoney, kEmptyMoney},
        {"empty + zero", kEmptyMoney, M(0), M(0)},
        {"zero + empty", M(0), kEmptyMoney, M(0)},
        {"zero + amount", M(0), Q(5), Q(5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Raw(BalAdd(c.a, c.b)), Raw(c.sum)) << c.what;
        EXPECT_EQ(Raw(c.a + c.b), Raw(c.sum)) << c.what;
    }
    BalType running = M(100);
    running += M(250);
    EXPECT_EQ(Raw(running), Raw(M(350)));
}

// Zero is not a shortcut here as it is in addition: money zero minus 0.125 is rounded to money,
// -0.13, and 0.125 minus money zero becomes 0.13. An empty quantity on the right leaves the
// quantity as it was. Results that come to nothing lose their sign.
TEST_F(BalTypeTest, Subtraction) {
    struct Case {
        const char* what;
        BalType a, b, difference;
    };
    const Case cases[] = {
        {"equal amounts give a positive zero", M(1000), M(1000), M(0)},
        {"larger subtrahend", M(300), M(500), M(-200)},
        {"both negative", M(-300), M(-500), M(200)},
        {"both negative, larger minuend", M(-500), M(-300), M(-200)},
        {"borrow", M(1000), M(1), M(999)},
        {"percent minus quantity", Pct(500000), Q(100000), Q(-95000)},
        {"quantity borrow", Q(100000), Q(1), Q(99999)},
        {"signs differ", M(300), M(-500), M(800)},
        {"zero minus quantity, money", M(0), Q(12500), M(-13)},
        {"zero minus quantity, quantity", Q(0), Q(12500), Q(-12500)},
        {"zero minus quantity below a cent", M(0), Q(400), M(0)},
        {"quantity minus zero money", Q(12500), M(0), M(13)},
        {"quantity minus empty quantity", Q(12500), kEmptyQty, Q(12500)},
        {"both empty", kEmptyQty, kEmptyQty, kEmptyQty},
        {"empty minus zero", kEmptyQty, Q(0), Q(0)},
        {"error operand", M(100), kErrorQty, kErrorMoney},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Raw(BalSubtract(c.a, c.b)), Raw(c.difference)) << c.what;
        EXPECT_EQ(Raw(c.a - c.b), Raw(c.difference)) << c.what;
    }
    EXPECT_EQ(Raw(BalNegate(M(0)).Abs()), Raw(M(0)));
    EXPECT_FALSE(BalNegate(RawBal(0x0002, 0)).IsNegative()) << "negating a zero clears the sign";
    EXPECT_EQ(Raw(-M(5)), Raw(M(-5)));
}

// The operator gives money whatever the operand kinds, while the quantity variant keeps five
// decimals. One percent counts as a hundredth of its number, but two percents multiply as bare
// numbers: 5 and 3 give 15.00, not 0.0015.
TEST_F(BalTypeTest, MultiplicationAndScaling) {
    struct Case {
        const char* what;
        BalType a, b, product;
    };
    const Case cases[] = {
        {"money by percent", M(20000), Pct(500000), M(1000)},
        {"two percents multiply as numbers", Pct(500000), Pct(300000), M(1500)},
        {"rounds half up", M(100), Q(500), M(1)},
        {"negative", M(-100), Q(50000), M(-50)},
        {"overflow", M(10000000), M(10000000), kErrorMoney},
        {"error operand", kErrorMoney, M(100), kErrorMoney},
        {"empty by empty", kEmptyQty, kEmptyMoney, kEmptyMoney},
        {"empty by amount", kEmptyMoney, M(500), M(0)},
        // 0.495 of a cent or more rounds up, exactly as the decimal product reads.
        {"5.5 % of 0.09", M(9), Pct(550000), M(1)},
        {"5.4 % of 0.09", M(9), Pct(540000), M(0)},
        {"5.5 % of -0.09", M(-9), Pct(550000), M(-1)},
        {"0.00494", M(1), Q(49400), M(0)},
        {"0.0049499", M(1), Q(49499), M(0)},
        {"0.00495", M(1), Q(49500), M(1)},
        {"0.00496", M(1), Q(49600), M(1)},
        {"2.675", M(1070), Pct(2500000), M(268)},
        {"2.67494", M(100), Q(267494), M(267)},
        {"percent of a quantity", Q(300000), Pct(1250000), M(38)},
    };
    // The threshold is tested on exact decimals: 0.01 times 0.495 is 0.00495 and gives a cent,
    // while 0.0049499 gives none. Doing the product in binary floating point could push such a
    // case to the wrong side.
    for (const Case& c : cases)
        EXPECT_EQ(Raw(c.a * c.b), Raw(c.product)) << c.what;
    EXPECT_FALSE((Pct(500000) * Pct(300000)).IsPercent());

    EXPECT_EQ(Raw(BalMultiplyQnty(Q(150000), Q(250000))), Raw(Q(375000)));
    EXPECT_EQ(Raw(BalMultiplyQnty(kEmptyMoney, Q(250000))), Raw(kEmptyQty));
    EXPECT_EQ(Raw(BalMultiplyQnty(kErrorMoney, Q(250000))), Raw(Q(0)));

    // Both scale functions compute first times second divided by third: 100 × 3 / 4 = 75.00. They
    // differ in the kind returned, so 1 × 1 / 3 keeps 0.33333 as a quantity.
    EXPECT_EQ(Raw(BalScale(M(10000), Q(300000), Q(400000))), Raw(M(7500)));
    EXPECT_EQ(Raw(QtyScale(M(100), Q(100000), Q(300000))), Raw(Q(33333)));
    // Scaling by zero has no result: it must not pass for "no figure".
    EXPECT_EQ(Raw(BalScale(M(0), M(100), M(0))), Raw(kErrorMoney));
    // An empty divisor gives an empty result, whereas a zero divisor gives an error, so callers
    // can tell "nothing entered" from "cannot be computed".
    EXPECT_EQ(Raw(QtyScale(M(500), M(100), kEmptyMoney)), Raw(kEmptyQty));
    EXPECT_EQ(Raw(QtyScale(M(500), M(100), Q(0))), Raw(kErrorQty));
}

// Quotients are quantities rounded to five decimals. 42,949 is the largest whole number whose
// 1/100,000 units fit 32 bits, so 50,000 / 2 tests the route beyond that. 1.99999 / 2 is 0.999995,
// which rounds to 1.00000 and must carry into the whole part.
TEST_F(BalTypeTest, Division) {
    struct Case {
        const char* what;
        BalType a, b, quotient;
    };
    const Case cases[] = {
        {"thirds round down", M(100), Q(300000), Q(33333)},
        {"thirds round up", M(200), Q(300000), Q(66667)},
        {"negative", M(-100), Q(300000), Q(-33333)},
        {"both negative", M(-100), M(-300), Q(33333)},
        {"whole part beyond 42,949 goes through double", M(5000000), Q(200000), Q(2500000000)},
        {"one percent counts its number / 100", M(100), Pct(5000000), Q(200000)},
        {"two percents divide as they stand", Pct(1000000), Pct(500000), Q(200000)},
        {"rounding carries into the whole part", Q(199999), Q(200000), Q(100000)},
        {"beyond the quantity range", M(100000), Q(1), kErrorQty},
        {"tiny quotient is a plain zero", M(-1), M(100000000), Q(0)},
        {"zero dividend", M(0), Q(300000), Q(0)},
        {"error operand", kErrorMoney, M(300), kErrorQty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raw(c.a / c.b), Raw(c.quotient)) << c.what;
    // None of the cases divides by zero, so nothing may be alerted, not even for the out-of-range
    // quotient or the error operand.
    EXPECT_TRUE(reported().empty());
}

TEST_F(BalTypeTest, DivisionByZeroIsReportedAndGivesErrorQuantity) {
    // Zero money, zero quantity, an empty amount and a negative-flagged zero all have to count as
    // zero divisors.
    for (BalType zero : {M(0), Q(0), kEmptyMoney, RawBal(0x0002, 0)}) {
        // Cleared for each divisor so that the check below proves exactly one report per division,
        // not a running total.
        alerts.shown.clear();
        EXPECT_EQ(Raw(BalDivide(M(500), zero)), Raw(kErrorQty)) << Raw(zero);
        EXPECT_EQ(reported(), std::vector<int>{239}) << "reported once, continuable, then work goes on";
    }
    // The error then travels on through later arithmetic.
    BalType total = BalAdd(M(100), BalDivide(M(100), M(0)));
    EXPECT_TRUE(total.IsError());
    EXPECT_TRUE(BalRound(total, 0, 0).IsError());
}

// The first count is how many whole digits become zeros, the second how many decimals remain: (2,
// 0) turns 1234.56 into 1200. Giving both, or a negative count of decimals, is an error. Halves
// move away from zero, and rounding the largest money amount to whole units overflows to an error.
// Percents are rounded on their percent number, 5.12345 to 5.1.
TEST_F(BalTypeTest, Rounding) {
    const BalType maxMoney = BalCreate(kBalPositive, 0xFFFFFFFF, 99);
    struct Case {
        BalType a;
        int16_t wholeDigits, fractionDigits;
        BalType expected;
    };
    const Case cases[] = {
        {Q(234567), 0, 2, Q(235000)},   {M(235), 0, 1, M(240)},           {M(234), 0, 1, M(230)},
        {M(250), 0, 0, M(300)},         {M(-250), 0, 0, M(-300)},         {M(-249), 0, 0, M(-200)},
        {Q(-250000), 0, 0, Q(-300000)}, {M(123456), 2, 0, M(120000)},     {M(125000), 2, 0, M(130000)},
        {M(199), 0, 5, M(199)},         {Pct(512345), 0, 1, Pct(510000)}, {M(123), 1, 1, kErrorMoney},
        {M(123), 0, -1, kErrorMoney},   {maxMoney, 0, 0, kErrorMoney},    {kErrorQty, 0, 2, kErrorQty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raw(BalRound(c.a, c.wholeDigits, c.fractionDigits)), Raw(c.expected))
            << Raw(c.a) << " (" << c.wholeDigits << ", " << c.fractionDigits << ")";
}

TEST_F(BalTypeTest, ComparisonsAsUsersSeeThem) {
    EXPECT_TRUE(M(0) == kEmptyMoney);
    EXPECT_TRUE(M(100) == Q(100000)) << "money against quantity compares by value";
    EXPECT_TRUE(M(150) == Q(150000));
    EXPECT_TRUE(M(150) < Q(150001));
    EXPECT_TRUE(M(-100) < M(0));
    EXPECT_TRUE(M(-200) < M(-100));
    EXPECT_TRUE(Q(-150001) < M(-150));
    // 5 % ranks below 0.01 even though its value as a factor is 0.05, so a percent and a money
    // amount are not compared by value.
    EXPECT_TRUE(Pct(500000) < M(1));
    EXPECT_FALSE(M(1) < Pct(500000));
    EXPECT_TRUE(M(5) >= M(5));
    EXPECT_TRUE(M(5) <= Q(5000));
    EXPECT_TRUE(M(5) != M(-5));
    // An error amount compares below a normal one in both orders.
    EXPECT_TRUE(kErrorMoney < M(100));
    EXPECT_TRUE(M(100) < kErrorMoney);
    EXPECT_EQ(BalCompare(kErrorMoney, kErrorQty), 0);

    // Unlike the equality above, this comparison tells empty from zero and puts empty lower. The
    // kind still plays no part: empty money and empty quantity are equal.
    EXPECT_EQ(BalPickyCompare(kEmptyMoney, M(0), false), -1);
    EXPECT_EQ(BalPickyCompare(M(0), kEmptyQty, false), 1);
    EXPECT_EQ(BalPickyCompare(kEmptyQty, kEmptyMoney, false), 0);
    EXPECT_EQ(BalAbsCompare(M(-500), M(400)), 1);
    EXPECT_EQ(BalAbsCompare(M(0), kEmptyMoney), 1);
    // An error on either side gives -1, so swapping the operands does not flip the result.
    EXPECT_EQ(BalAbsCompare(M(100), kErrorMoney), -1);
    EXPECT_EQ(BalAbsCompare(kErrorMoney, M(100)), -1);
}

// Runs through all triples of 16 values to check that nothing precedes itself, no pair precedes
// each other, and both "less" and "equivalent" are transitive. std::sort and std::set have
// undefined behaviour if any of these fails. The values mix kinds, duplicates, errors, an empty, a
// negative-flagged zero and a sentinel, where a special case is most likely to break the chain.
TEST_F(BalTypeTest, SortOrderIsAStrictWeakOrdering) {
    BalType hi;
    hi.LargePositiveDollar();
    const std::vector<BalType> values = {
        M(100),    kErrorMoney,       Q(100000), Pct(500000), M(-100), kEmptyMoney, M(0),        kErrorQty,
        Pct(-100), RawBal(0x0002, 0), Q(-5),     hi,          M(1),    Q(99999),    Pct(500000), M(-250),
    };
    for (const BalType& a : values) {
        EXPECT_FALSE(BalSortLess()(a, a)) << Raw(a);
        for (const BalType& b : values) {
            bool ab = BalSortLess()(a, b);
            EXPECT_FALSE(ab && BalSortLess()(b, a)) << Raw(a) << " / " << Raw(b);
            for (const BalType& c : values) {
                bool bc = BalSortLess()(b, c);
                if (ab && bc) {
                    EXPECT_TRUE(BalSortLess()(a, c)) << Raw(a) << " < " << Raw(b) << " < " << Raw(c);
                }
                bool equivAB = !ab && !BalSortLess()(b, a);
                bool equivBC = !bc && !BalSortLess()(c, b);
                bool equivAC = !BalSortLess()(a, c) && !BalSortLess()(c, a);
                if (equivAB && equivBC) {
                    EXPECT_TRUE(equivAC) << Raw(a) << " ~ " << Raw(b) << " ~ " << Raw(c);
                }
            }
        }
    }
    std::vector<BalType> sorted = values;
    std::sort(sorted.begin(), sorted.end(), BalSortLess());
    EXPECT_TRUE(sorted.front().IsError());
    EXPECT_TRUE(sorted[1].IsError());
    EXPECT_EQ(Raw(sorted.back()), Raw(hi));
    // Ordered containers of amounts use the same ordering.
    std::set<BalType> set(values.begin(), values.end());
    // Both error amounts went in, but they are equivalent under the ordering, so the set keeps
    // only one.
    EXPECT_EQ(std::count_if(set.begin(), set.end(), [](const BalType& b) { return b.IsError(); }), 1);
}

BalType UnnormalQty(uint32_t whole, uint32_t fraction) {
    // Starting from a zero quantity supplies the quantity flag before the parts are stored.
    // QntyCreate cannot be used, as it turns a fraction of 100,000 or more into an error.
    BalType b = Q(0);
    b.PutQty(whole, fraction); // the 17-bit fraction holds up to 131,071
    return b;
}

// Validation repairs the amount in place and returns true only if nothing had to change. A
// fraction of 120000 carries one into the whole part, so 1 becomes 2.20000. If the carry leaves
// the range, the amount becomes an error with magnitude 0. An existing error stays and returns
// false.
TEST_F(BalTypeTest, ValidateAmount) {
    struct Case {
        const char* what;
        BalType in;
        BalType out;
        bool wasNormal;
    };
    const Case cases[] = {
        {"cents carried", BalCreate(kBalPositive, 7, 150), M(850), false},
        {"normal amount", M(-1234), M(-1234), true},
        {"normal quantity", Q(150000), Q(150000), true},
        {"money percent", BalType(5, 25, kBalDollar, true, true), Pct(525000), false},
        {"fraction carried", UnnormalQty(1, 120000), Q(220000), false},
        {"quantity overflow", UnnormalQty(16777215, 120000), RawBal(0x0005, 0), false},
        {"money overflow", BalCreate(kBalPositive, 0xFFFFFFFF, 100), kErrorMoney, false},
        {"error", kErrorMoney, kErrorMoney, false},
    };
    for (const Case& c : cases) {
        BalType b = c.in;
        EXPECT_EQ(ValidateAmount(&b), c.wasNormal) << c.what;
        EXPECT_EQ(Raw(b), Raw(c.out)) << c.what;
    }
}

TEST_F(BalTypeTest, ConversionsBetweenKinds) {
    EXPECT_EQ(Raw(Bal2Qnty(M(-1234))), Raw(Q(-1234000)));
    // 16,777,216 is one more than a quantity's 24-bit whole part can hold, so the money amount
    // comes back unchanged. Callers must not assume that the result is a quantity.
    EXPECT_EQ(Raw(Bal2Qnty(BalCreate(kBalPositive, 16777216, 0))), Raw(BalCreate(kBalPositive, 16777216, 0)));
    EXPECT_EQ(Raw(Bal2Qnty(Q(5))), Raw(Q(5)));
    EXPECT_EQ(Raw(Qnty2Bal(Q(12500))), Raw(M(13)));
    EXPECT_EQ(Raw(Qnty2Bal(Q(-99950))), Raw(M(-100)));
    EXPECT_EQ(Raw(Qnty2Bal(RawBal(0x0003, 0))), Raw(M(0))) << "zero loses its sign";
    EXPECT_EQ(Raw(Qnty2Bal(Q(-400))), Raw(M(0))) << "so does a quantity below half a cent";
    EXPECT_EQ(Raw(Qnty2Bal(kEmptyQty)), Raw(kEmptyMoney));
    EXPECT_EQ(Raw(Qnty2Bal(Pct(150000))), Raw(M(150))) << "the percent bit is not carried";
    // The number is kept and only its meaning changes: 5.25 becomes 5.25 %, not 525 %.
    EXPECT_EQ(Raw(Bal2Percent(M(525))), Raw(Pct(525000)));
    EXPECT_EQ(Raw(Bal2Percent(Q(-3))), Raw(Pct(-3)));

    // The count of cents is rounded and has no sign: 1.995 gives 200, and -0.01234 gives 1.
    EXPECT_EQ(Q(199500).AsPennies(), 200u);
    EXPECT_EQ(Q(-1234).AsPennies(), 1u);
    EXPECT_EQ(M(-123456).AsPennies(), 123456u);

    // Only empty maps to NaN. An error becomes 0.0, so it has to be tested for before converting
    // or it looks like a real zero.
    EXPECT_TRUE(std::isnan(Bal2Double(kEmptyMoney)));
    EXPECT_EQ(Bal2Double(kErrorMoney), 0.0);
    EXPECT_DOUBLE_EQ(Bal2Double(Pct(525000)), 0.0525);
    EXPECT_DOUBLE_EQ(Bal2Double(M(-1234)), -12.34);
    EXPECT_DOUBLE_EQ(M(250).asNSNumber().toDouble(), 2.5);

    // Error and empty amounts count as zero here, so a zero test alone does not prove that there
    // is a figure.
    EXPECT_TRUE(IsZero(kErrorMoney) && IsZero(kEmptyQty) && IsZero(RawBal(0x0002, 0)));
    EXPECT_FALSE(IsNonZero(kEmptyMoney));
    EXPECT_TRUE(IsNonZero(M(-1)));
    EXPECT_FALSE(IsGTZero(M(-1)));
    EXPECT_TRUE(IsGTZero(Q(1)));

    EXPECT_EQ(Raw(QntyCreate(kBalPositive, 16777216, 0, false)), Raw(kErrorQty));
    EXPECT_EQ(Raw(QntyCreate(kBalPositive, 1, 100000, false)), Raw(kErrorQty));

    // A whole part beyond the quantity layout becomes money, the fraction rounded to cents.
    BalType big = Q(0);
    big.PutQty(20000000, 12500);
    EXPECT_EQ(Raw(big), Raw(BalCreate(kBalPositive, 20000000, 13)));
}

TEST_F(BalTypeTest, DecimalNumbers) {
    struct ToCase {
        BalType amount;
        DecimalNumber decimal;
    };
    // The exponent follows the kind: -2 for money, -5 for quantities and -7 for percents, whose
    // value is a hundredth of the number. Money without cents is given as a whole number with
    // exponent 0, so -12.00 is 12 and not 1200.
    const ToCase to[] = {
        {M(1234), DecimalNumber::Make(1234, -2)},
        {Q(150000), DecimalNumber::Make(150000, -5)},
        {Pct(550000), DecimalNumber::Make(550000, -7)},
        {M(-1200), DecimalNumber::Make(12, 0, true)},
        {BalCreate(kBalPositive, 5, 0), DecimalNumber::Make(5, 0)},
    };
    for (const ToCase& c : to) {
        DecimalNumber d = c.amount.asNSDecimalNumber();
        // The parts are compared one by one because decimal equality ignores scale, treating 150 ×
        // 10^-2 and 15 × 10^-1 as the same.
        EXPECT_EQ(d.mantissa, c.decimal.mantissa) << Raw(c.amount);
        EXPECT_EQ(d.exponent, c.decimal.exponent) << Raw(c.amount);
        EXPECT_EQ(d.negative, c.decimal.negative) << Raw(c.amount);
        EXPECT_EQ(d.ToDouble(), Bal2Double(c.amount)) << Raw(c.amount);
    }
    EXPECT_TRUE(kEmptyMoney.asNSDecimalNumber().IsNaN());
    DecimalNumber negZero = RawBal(0x0002, 0).asNSDecimalNumber();
    EXPECT_TRUE(negZero.IsZero());
    EXPECT_FALSE(negZero.negative);
    EXPECT_EQ(Pct(550000).asNSDecimalNumber().ToString(), QStringLiteral("0.0550000"));

    struct FromCase {
        DecimalNumber decimal;
        int kind;
        BalType amount;
    };
    // This direction truncates, unlike the conversion from double: 1.239 gives 1.23. Values of
    // 2^32 for money or 2^24 for quantities give an error of the requested kind, while digits too
    // small to store leave a plain zero.
    const FromCase from[] = {
        {DecimalNumber::Make(1239, -3), 0, M(123)}, // dropped, not rounded
        {DecimalNumber::Make(1239, -3), 1, Q(123900)},
        {DecimalNumber::Make(125, -1, true), 0, M(-1250)},
        {DecimalNumber::Make(12, 3), 7, M(1200000)}, // any kind but 1 is money
        {DecimalNumber::Make(123456789, -30), 0, M(0)},
        {DecimalNumber::NotANumber(), 1, kEmptyQty},
        {DecimalNumber::Zero(), 1, Q(0)},
        {DecimalNumber::Make(4294967296ull, 0), 0, kErrorMoney},
        {DecimalNumber::Make(16777216, 0), 1, kErrorQty},
        {DecimalNumber::Make(1, 30), 0, kErrorMoney},
    };
    for (const FromCase& c : from)
        EXPECT_EQ(Raw(NSDecimalNumber2Bal(c.decimal, c.kind)), Raw(c.amount))
            << c.decimal.ToString().toStdString();

    // The largest quantity, 16777215.99999, and the largest money amount must survive the trip out
    // and back without losing a digit. The kind is passed along because the decimal does not carry
    // it.
    for (BalType b : {M(-1234), Q(1), Q(1677721599999), BalCreate(kBalPositive, 0xFFFFFFFF, 99)})
        EXPECT_EQ(Raw(NSDecimalNumber2Bal(b.asNSDecimalNumber(), b.GetKind())), Raw(b));

    EXPECT_EQ(DecimalNumber::Make(150, -2), DecimalNumber::Make(15, -1));
    EXPECT_FALSE(DecimalNumber::Make(15, -1) == DecimalNumber::Make(15, -1, true));
}

} // namespace
