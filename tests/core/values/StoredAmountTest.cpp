/*
 * Checks how amounts are written to stored text and read back. The typed form ends in $, # or %,
 * which carries the kind; the plain form has no such mark, so the caller picks the kind by
 * choosing the dollar or the quantity function. A separate reader takes bytes and must agree with
 * the text reader. The fixture sets a comma as decimal sign and a point as thousands separator, so
 * text that followed those settings would not match.
 */
#include "core/values/StoredAmount.h"

#include <gtest/gtest.h>

#include "../TextFormsTestSupport.h"

namespace {

BalType money(uint32_t units, unsigned cents, bool negative = false) {
    return BalCreate(negative ? kBalNegative : kBalPositive, units, cents);
}
BalType qty(uint32_t whole, uint32_t fraction, bool percent = false, bool negative = false) {
    return QntyCreate(negative ? kBalNegative : kBalPositive, whole, fraction, percent);
}
// An empty amount still has a kind, and same() sees it in the flag word.
BalType emptyOf(BalKind kind) {
    BalType b;
    if (kind == kBalQty)
        b.SetEmptyQty();
    else
        b.SetEmptyDollar();
    return b;
}
bool same(const BalType& a, const BalType& b) {
    return a.FlagWord() == b.FlagWord() && a.Magnitude() == b.Magnitude();
}

class StoredAmountTest : public testing::Test {
protected:
    // Stored text never follows the user's locale.
    StoredAmountTest() {
        TFGetSystemMets()->setDecimal(QStringLiteral(","));
        TFGetSystemMets()->setThouSep(QStringLiteral("."));
    }
    // As a member this is constructed before the constructor body changes the separators, and it
    // is destroyed with the fixture after each test.
    UsAmountFormats restore;
};

TEST_F(StoredAmountTest, TypedTextRoundTrips) {
    struct Row {
        BalType amount;
        const char* text;
    };
    // Money keeps two decimals, quantities drop trailing zeros (3#), and percents keep at least
    // one decimal (100.0%). A fraction of 125 hundred-thousandths is 0.00125.
    const Row rows[] = {
        {money(0, 0), "0.00$"},
        {money(0, 5, true), "-0.05$"},
        {money(1234, 5), "1234.05$"},
        {money(17, 50, true), "-17.50$"},
        {money(4294967295u, 99), "4294967295.99$"},
        {qty(2, 50000), "2.5#"},
        {qty(0, 1), "0.00001#"},
        {qty(0, 125, false, true), "-0.00125#"},
        {qty(3, 0), "3#"},
        {qty(0, 0), "0#"},
        {qty(16777215, 99999), "16777215.99999#"},
        {qty(12, 50000, true), "12.5%"},
        {qty(0, 0, true), "0.0%"},
        {qty(100, 0, true), "100.0%"},
        {qty(7, 12500, true, true), "-7.125%"},
        {emptyOf(kBalDollar), ""},
        {emptyOf(kBalQty), ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(balTypeToCDString(&r.amount).toStdString(), r.text);
        BalType back;
        cdStringToBalType(QString::fromLatin1(r.text), &back);
        // Empty text has no mark to tell the kind, so an empty quantity comes back as an empty
        // dollar amount.
        EXPECT_TRUE(same(back, r.amount.IsEmpty() ? emptyOf(kBalDollar) : r.amount))
            << std::hex << back.FlagWord() << " " << back.Magnitude();
    }
    // A negative zero is written without its sign.
    const BalType negZeroMoney = money(0, 0, true), negZeroQty = qty(0, 0, false, true);
    EXPECT_EQ(balTypeToCDString(&negZeroMoney), "0.00$");
    EXPECT_EQ(balTypeToCDString(&negZeroQty), "0#");
}

TEST_F(StoredAmountTest, ReadingOddText) {
    BalType b;
    // b is reused throughout, so each read must overwrite all that the previous one left, flags
    // included. A number without a mark reads as a quantity.
    cdStringToBalType(QStringLiteral("7"), &b);
    EXPECT_TRUE(same(b, qty(7, 0)));
    cdStringToBalType(QStringLiteral("12.50$"), &b);
    EXPECT_TRUE(same(b, money(12, 50)));
    cdStringToBalType(QStringLiteral("1.239$"), &b);
    EXPECT_TRUE(same(b, money(1, 23))); // further digits are cut
    for (const QString& empty :
         {QString(), QStringLiteral(""), QStringLiteral("NULL"), QStringLiteral("abc$")}) {
        cdStringToBalType(empty, &b);
        EXPECT_TRUE(same(b, emptyOf(kBalDollar))) << empty.toStdString();
    }
    // The mark sets the kind even when the digits cannot be read.
    cdStringToBalType(QStringLiteral("abc#"), &b);
    EXPECT_TRUE(same(b, emptyOf(kBalQty)));

    // A money percent loses its flag; an error amount reads back as an empty amount of its kind.
    BalType moneyPercent = money(12, 50);
    moneyPercent.SetPercent(true);
    EXPECT_EQ(balTypeToCDString(&moneyPercent), "12.50%$");
    cdStringToBalType(balTypeToCDString(&moneyPercent), &b);
    EXPECT_TRUE(same(b, money(12, 50)));
    BalType error = money(0, 0);
    error.SetError();
    const QString errorText = balTypeToCDString(&error);
    // The expected wording is looked up rather than spelled out, so rewording that string does not
    // break the test.
    EXPECT_EQ(errorText, GetIndNSString(1350, 1) + "$");
    cdStringToBalType(errorText, &b);
    EXPECT_TRUE(same(b, emptyOf(kBalDollar)));

    EXPECT_TRUE(cdStringToTFBalType(QStringLiteral("NULL")).isEmpty());
    EXPECT_TRUE(cdStringToTFBalType(QStringLiteral("2.5#")) == TFBalType(qty(2, 50000)));
    EXPECT_EQ(tfBalTypeToCDString(nullptr), "");
    const TFBalType t(money(3, 0));
    EXPECT_EQ(tfBalTypeToCDString(&t), "3.00$");
}

TEST_F(StoredAmountTest, TheBytesOfATextReadAsTheText) {
    // No expected amounts are listed: the text reader's result is the expectation. A change to
    // what a text means has to be made in both readers, or this test fails.
    for (const char* text : {"0.00$", "-0.00$", "0.00", "0#", "0.0%", "12.50$", "-1234.56$", "2.5#", "12.5%",
                             "", "NULL", "abc$", "0.00$ ", "\xef\xbc\x91$",
                             // At the edges of the plain form and just outside it.
                             "-0.5#", "-0#", "7#", "0.00001#", "12345.00001#", "1.123456#", "16777215.99999#",
                             "16777216#", "1.999$", "999999999.99$", "4294967295.99$", "4294967296$", "1.$",
                             ".5$", "-$", "--1$", "1.2.3$", "00012.30$", "+5$", "1e3$", "5 $"}) {
        SCOPED_TRACE(text);
        BalType fromText, fromBytes;
        // One text holds a multi-byte UTF-8 character, which a Latin-1 conversion would split into
        // several characters.
        cdStringToBalType(QString::fromUtf8(text), &fromText);
        cdBytesToBalType(QByteArrayView(text), &fromBytes);
        EXPECT_TRUE(same(fromBytes, fromText))
            << std::hex << fromBytes.FlagWord() << " " << fromText.FlagWord();
    }
    BalType none;
    // A default view has a null data pointer, unlike the view of the empty literal above.
    cdBytesToBalType(QByteArrayView(), &none);
    EXPECT_TRUE(same(none, emptyOf(kBalDollar)));
}

TEST_F(StoredAmountTest, PlainTexts) {
    struct Row {
        BalType amount;
        const char* asMoney;
        const char* asQuantity;
    };
    // The function, not the amount, sets the number of decimals, and further digits are cut:
    // 0.00125 written as money is "0". Whole amounts lose their decimals, and a negative zero
    // keeps its sign here, unlike in the typed form.
    const Row rows[] = {
        {money(12, 0), "12", "12"},
        {money(12, 5), "12.05", "12.05000"},
        {money(3, 50, true), "-3.50", "-3.50000"},
        {money(0, 0, true), "-0", "-0"},
        {qty(2, 50000), "2.50", "2.50000"},
        {qty(0, 125), "0", "0.00125"},
        {emptyOf(kBalDollar), "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.asQuantity);
        EXPECT_EQ(dollarTypeToCDString(&r.amount).toStdString(), r.asMoney);
        EXPECT_EQ(quantityTypeToCDString(&r.amount).toStdString(), r.asQuantity);
    }
    BalType b;
    cdStringToDollarType(QStringLiteral("-3.50"), &b);
    EXPECT_TRUE(same(b, money(3, 50, true)));
    cdStringToQuantityType(QStringLiteral("0.00125"), &b);
    EXPECT_TRUE(same(b, qty(0, 125)));
    cdStringToQuantityType(QStringLiteral("5%"), &b);
    EXPECT_FALSE(b.IsPercent());
    // Without a number, the kind of the empty amount comes from the reader that was called.
    cdStringToQuantityType(QStringLiteral("NULL"), &b);
    EXPECT_TRUE(same(b, emptyOf(kBalQty)));
    cdStringToDollarType(QString(), &b);
    EXPECT_TRUE(same(b, emptyOf(kBalDollar)));
}

} // namespace
