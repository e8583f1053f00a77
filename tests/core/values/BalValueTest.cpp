/*
 * Pins down how money amounts, exact decimals and typed number text behave at their edges: zero
 * against empty, carries, signs, NaN and rounding. Two small builders make the inputs, and the
 * checks compare the packed parts or the text that comes back. For formatted amounts the order of
 * calls matters: validation rewrites the text in place, and the setter then stores what it is
 * given. The decimal checks run the same operations under two rounding behaviours, one that throws
 * and one that answers zero.
 */
#include "core/values/BalValue.h"

#include <gtest/gtest.h>

#include "../TextFormsTestSupport.h"
#include "core/base/Exceptions.h"
#include "core/values/AmountText.h"

namespace {

// Text that is not a number yields NaN rather than an error, so a mistyped literal shows up in the
// comparison that uses it.
DecimalNumber D(const char* s) {
    return DecimalNumberFromString(QString::fromLatin1(s));
}
// The sign travels apart from the size: money(12, 34, true) is -12.34, with 12 and 34 both stored
// as positive counts.
BalType money(uint32_t units, unsigned cents, bool negative = false) {
    return BalCreate(negative ? kBalNegative : kBalPositive, units, cents);
}

TEST(BalValueTest, SharedObjectsAndPredicates) {
    // Compares addresses, not amounts: repeated calls must hand out the same object.
    EXPECT_EQ(&TFBalType::zeroDollar(), &TFBalType::zeroDollar());
    EXPECT_TRUE(TFBalType::zeroDollar().isEqual(TFBalType::emptyDollar()));
    // The two are equal as amounts yet differ here, so equality cannot tell an empty field from a
    // zero one.
    EXPECT_NE(TFBalType::zeroDollar().isEmpty(), TFBalType::emptyDollar().isEmpty());
    EXPECT_TRUE(TFBalType::zeroQuantity().isZeroDollar());
    BalType error = money(0, 0);
    // Marking an error leaves isZero true but turns isZeroDollar false, so the two tests are not
    // interchangeable.
    error.SetError();
    EXPECT_TRUE(TFBalType(error).isZero());
    EXPECT_FALSE(TFBalType(error).isZeroDollar());
    const TFMutableBalType m(money(2, 50));
    const TFBalType sum = m.plus(TFBalType(money(1, 0)));
    EXPECT_TRUE(sum == TFBalType(money(3, 50)));
    EXPECT_TRUE(m.negate().isNegative());
    EXPECT_EQ(TFBalType(nullptr).bal().FlagWord(), 0);
    EXPECT_EQ(TFBalType(12, 150).bal().GetCents(), 150); // stored as given

    TFBalType odd(12, 150);
    // False reports that the amount had to be changed: 150 cents become 50 with one dollar
    // carried, 12 to 13. A second call finds nothing to carry and returns true.
    EXPECT_FALSE(ValidateTFBalTypeAmount(&odd));
    EXPECT_EQ(odd.bal().GetDollars(), 13u);
    EXPECT_EQ(odd.bal().GetCents(), 50);
    EXPECT_TRUE(ValidateTFBalTypeAmount(&odd));
}

TEST(BalValueTest, FormattedAmountsReadAndShowText) {
    UsAmountFormats formats;
    formats.setAutoDecimal(true);
    TFFormattedBalType f(BalType(), kAmtWholeUnits | kAmtCurrency, 11);
    QString text = QStringLiteral("12"), error;
    // Validation adds the decimal point to the caller's text. With automatic decimals on, that
    // point is what makes the setter read 12 dollars instead of 12 cents.
    EXPECT_TRUE(f.validateStringValue(&text, &error));
    EXPECT_EQ(text, "12.");
    f.setStringValue(text);
    EXPECT_EQ(f.bal().GetDollars(), 12u);
    f.setStringValue(QStringLiteral("12")); // without the validation step the cents take the digits
    EXPECT_EQ(f.bal().GetDollars(), 0u);
    EXPECT_EQ(f.bal().GetCents(), 12);
    // A trailing minus is accepted and moved to the front.
    text = QStringLiteral("12-");
    EXPECT_TRUE(f.validateStringValue(&text, &error));
    EXPECT_EQ(text, "-12.");
    text = QStringLiteral("12a");
    EXPECT_FALSE(f.validateStringValue(&text, &error));
    EXPECT_EQ(error, GetIndNSString(2000, 138));
    f.setStringValue(QStringLiteral("12a")); // refused: unchanged
    EXPECT_EQ(f.bal().GetCents(), 12);
    f.setStringValue(QString());
    EXPECT_TRUE(f.isEmpty());
    EXPECT_EQ(f.stringValue(), "");

    // The negative column of a pair: a zero leaves the amount, clearing empties only a negative amount.
    TFFormattedBalType col(money(5, 0), kAmtNegate, 67);
    col.setStringValue(QStringLiteral("0"));
    EXPECT_EQ(col.bal().GetDollars(), 5u);
    col.setStringValue(QString());
    EXPECT_FALSE(col.isEmpty());
    // Typed without a sign, 7.00 is stored as negative because of kAmtNegate, and that is what
    // lets the next clearing take effect.
    col.setStringValue(QStringLiteral("7.00"));
    EXPECT_TRUE(col.isNegative());
    col.setStringValue(QString());
    EXPECT_TRUE(col.isEmpty());
    // A change of formatting must count as a change of the text, or a bound field would go on
    // showing the old form.
    EXPECT_TRUE(
        TFFormattedBalType::keyPathsForValuesAffectingValueForKey("stringValue").contains("formatting"));
}

TEST(BalValueTest, DecimalNumbers) {
    using namespace DecimalExt;
    EXPECT_TRUE(cdStringToDecimalNumber("12.50$") == D("12.5"));
    // Empty text counts as zero here, not as NaN.
    EXPECT_TRUE(cdStringToDecimalNumber("").IsZero());
    EXPECT_EQ(qtyString(D("2.5")), "2.5#");
    EXPECT_TRUE(flipSign(D("2.5")) == D("-2.5"));
    EXPECT_TRUE(flipSign(DecimalNumber::NotANumber()).IsNaN());
    // Zero counts as positive, so the 3 keeps its sign.
    EXPECT_TRUE(copySignFromNumber(D("3"), DecimalNumber::Zero()) == D("3"));
    EXPECT_TRUE(copySignFromNumber(D("3"), D("-1")) == D("-3"));
    EXPECT_TRUE(isPositive(DecimalNumber::Zero()));
    EXPECT_TRUE(isLessThanOrEqualToZero(D("-0.001")));
    EXPECT_FALSE(isGreaterThanZero(DecimalNumber::NotANumber()));
    EXPECT_TRUE(abs(D("-4.25")) == D("4.25"));
    // A NaN opening balance is treated as zero, so the first entry becomes the balance.
    EXPECT_TRUE(endingBalanceDecimalNumberByAdding(DecimalNumber::NotANumber(), D("5")) == D("5"));
    EXPECT_TRUE(endingBalanceDecimalNumberBySubtracting(D("5"), D("7.25")) == D("-2.25"));

    // The default behaviour rounds plainly at five places and raises when that loses digits; the
    // dashboard's rounds to even at two places and answers zero for every error.
    EXPECT_THROW(DecimalDivide(D("1"), D("3")), TFException);
    EXPECT_THROW(DecimalDivide(D("1"), D("0")), TFException);
    // One eighth ends after three places, so five places hold it exactly and nothing is raised.
    EXPECT_TRUE(DecimalDivide(D("1"), D("8")) == D("0.125"));
    const auto& dash = TFDecimalBehavior::shared();
    EXPECT_TRUE(DecimalDivide(D("1"), D("3"), dash).IsZero());
    EXPECT_TRUE(DecimalMultiply(D("1.25"), D("1"), dash) == D("1.25"));
    EXPECT_TRUE(DecimalAdd(D("0.125"), D("0"), dash).IsZero()); // inexact: zero, not 0.12
    EXPECT_TRUE(DecimalDivide(D("1"), D("0"), dash).IsZero());
    EXPECT_EQ(DecimalCompare(D("0.001"), DecimalNumber::Zero()), 1);
    EXPECT_TRUE(D("1e3") == D("1000"));
    EXPECT_TRUE(D("-.5") == D("-0.5"));
    EXPECT_TRUE(D("abc").IsNaN());
}

TEST(BalValueTest, NumbersToAmounts) {
    using namespace NumberExt;
    // 1.996 rounds to 200 cents, which must carry into the dollars instead of staying as 100
    // cents.
    const BalType a = tfbaltype(1.996).bal();
    EXPECT_EQ(a.GetDollars(), 2u);
    EXPECT_EQ(a.GetCents(), 0);
    // Half a cent rounds away from zero, giving one cent with the negative flag; 0.00496 lies just
    // under the half and gives none.
    const BalType b = tfbaltype(-0.005).bal();
    EXPECT_TRUE(b.IsNegative());
    EXPECT_EQ(b.GetCents(), 1);
    EXPECT_EQ(tfbaltype(0.00496).bal().GetCents(), 0);
    EXPECT_TRUE(tfbaltype(std::nan("")).isEmpty());
    const BalType c = money(12, 34, true);
    EXPECT_EQ(numberWithBalType(&c), -12.34);
    EXPECT_EQ(numberWithCDString("12.50$").toDouble(), 12.5);
    // Empty text gives an integer variant, so a caller that looks at the type must be ready for
    // more than doubles.
    EXPECT_EQ(numberWithCDString("").typeId(), QMetaType::Int);
}

} // namespace

namespace {

TEST(BalValueTest, PartialNumberFormatterRefusesUnreadableText) {
    int beeps = 0;
    // The beeper belongs to the class, not to one formatter, and this one holds a reference to a
    // local counter.
    PartialNumberFormatter::SetBeeper([&] { ++beeps; });
    PartialNumberFormatter f;
    f.setLocale(QLocale(QLocale::German, QLocale::Germany));
    // Empty text must pass so that a field can be cleared. In the German locale the comma is the
    // decimal separator, so "1,5" is one and a half.
    for (const char* ok : {"", "12", "1,5", "-3"})
        EXPECT_TRUE(f.isPartialStringValid(QString::fromLatin1(ok), nullptr, nullptr)) << ok;
    EXPECT_EQ(beeps, 0);
    for (const char* bad : {"1,5x", "abc"})
        EXPECT_FALSE(f.isPartialStringValid(QString::fromLatin1(bad), nullptr, nullptr)) << bad;
    EXPECT_EQ(beeps, 2);
    double v = 0;
    EXPECT_TRUE(f.getObjectValue(&v, QStringLiteral("1,5"), nullptr));
    EXPECT_EQ(v, 1.5);
    // Takes the beeper out before the counter it refers to goes out of scope.
    PartialNumberFormatter::SetBeeper({});
}

} // namespace
