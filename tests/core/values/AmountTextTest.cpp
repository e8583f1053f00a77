/*
 * Checks the path an amount takes between an edit field and storage. LegalAmount tests the typed
 * text and rewrites it into a plain form, the String2 functions turn that form into an amount, and
 * the Money2 functions turn an amount back into text. Flags choose money, quantity, percent or
 * time on the way in and the layout on the way out. The fixture's formats and the shared system
 * metrics influence these steps, so a test changes them before the calls that depend on them.
 */
#include "core/values/AmountText.h"

#include <gtest/gtest.h>

#include "../TextFormsTestSupport.h"

namespace {

struct Typed {
    // Rejected rows leave the result null, which is fine because it is compared for accepted text
    // alone.
    const char* text;
    uint32_t flags;
    long warning;       // 0: accepted
    const char* result; // the rewritten text when accepted
};

void checkTyped(const Typed& t) {
    SCOPED_TRACE(testing::Message() << '"' << t.text << "\" flags 0x" << std::hex << t.flags);
    // A copy, since LegalAmount rewrites the string it is given.
    std::string text = t.text;
    long error = 0;
    // The third argument keeps warnings from being shown; the code arrives through the pointer
    // instead and stays 0 for accepted text.
    const bool ok = LegalAmount(text, t.flags, false, &error);
    EXPECT_EQ(ok, t.warning == 0);
    EXPECT_EQ(error, t.warning);
    if (ok) {
        EXPECT_EQ(text, t.result);
    }
}

BalType money(uint32_t units, unsigned cents, bool negative = false) {
    return BalCreate(negative ? kBalNegative : kBalPositive, units, cents);
}
// The fraction counts hundred-thousandths: 50000 is a half and 1 is 0.00001.
BalType qty(uint32_t whole, uint32_t fraction, bool percent = false, bool negative = false) {
    return QntyCreate(negative ? kBalNegative : kBalPositive, whole, fraction, percent);
}

class AmountTextTest : public testing::Test {
protected:
    // Built anew for each test, so a setting changed in one test is made on that test's own
    // object.
    UsAmountFormats formats;
};

TEST_F(AmountTextTest, TypedAmounts) {
    // Separators are dropped, but a comma must be followed by a full group, so 1,23 fails. A
    // trailing minus moves to the front. Money takes two decimals and a quantity five. The size
    // limits lie just past the largest accepted rows: 99999999.99 for money and 9999999.99999 for
    // quantities. A percent sign needs a flag that allows it; with kAmtPercent it is added when
    // missing, and a lone sign reads as 0%.
    const Typed rows[] = {
        {"1,234.5", 0, 0, "1234.5"},
        {" 1 234.50 ", 0, 0, "1234.50"},
        {"1,23", 0, 138, nullptr},
        {"12.345", 0, 136, nullptr},
        {"12.345", kAmtQuantity, 0, "12.345"},
        {"12.34567", kAmtFiveDecimals, 0, "12.34567"},
        {"12.345678", kAmtQuantity, 135, nullptr},
        {"12.3.", 0, 134, nullptr},
        {"1-2", 0, 137, nullptr},
        {"12-", 0, 0, "-12"},
        {"12a", 0, 138, nullptr},
        {"5%", 0, 140, nullptr},
        {"5%", kAmtPercentAllowed, 0, "5%"},
        {"5.125", kAmtPercent, 0, "5.125%"},
        {"%", kAmtPercent, 0, "0%"},
        {"", 0, 0, ""},
        {"   ", 0, 0, ""},
        {"100000000", 0, 139, nullptr},
        {"-100000000", 0, 139, nullptr},
        {"99999999.99", 0, 0, "99999999.99"},
        {"10000000", kAmtQuantity, 139, nullptr},
        {"9999999.99999", kAmtQuantity, 0, "9999999.99999"},
        {"5000000%", kAmtPercent, 0, "5000000%"},
        {"10000000%", kAmtPercent, 139, nullptr},
        {"1234", 0, 0, "1234"}, // no automatic decimal point unless the user asks for it
    };
    for (const Typed& t : rows)
        checkTyped(t);
}

TEST_F(AmountTextTest, AutomaticDecimalPoint) {
    formats.setAutoDecimal(true);
    // The last two digits become the cents: 1234 gives 12.34, and 7 is padded to .07. Text that
    // already has a point is left alone, and so are percents. Quantities join in when
    // kAmtAutoDecimalQty is set, while kAmtNoAutoDecimal switches the point off for a single call.
    const Typed rows[] = {
        {"1234", 0, 0, "12.34"},
        {"7", 0, 0, ".07"},
        {"-7", 0, 0, "-.07"},
        {"7-", 0, 0, "-.07"},
        {"123-", 0, 0, "-1.23"},
        {"-", 0, 0, ".00"},
        {"12.5", 0, 0, "12.5"},
        {"1234", kAmtQuantity, 0, "1234"},
        {"1234", kAmtQuantity | kAmtAutoDecimalQty, 0, "12.34"},
        {"1234", kAmtNoAutoDecimal, 0, "1234"},
        {"5%", kAmtPercentAllowed, 0, "5%"},
        {"12", kAmtPercent, 0, "12%"},
    };
    for (const Typed& t : rows)
        checkTyped(t);
}

TEST_F(AmountTextTest, TypedHours) {
    // Minutes become a fraction of an hour, 1:30 being 1 + 30 / 60. A range gives the time between
    // its ends, and an end before the start is taken twelve hours later: 9-5 is 17 - 9 = 8, and
    // 8:30-5 is 17 - 8.5 = 8.5. With 13-12 the start is past twelve, so the range is refused.
    // Equal ends at 0 count as a full day, 24. A leading minus is a sign under kAmtNegativeTime
    // and otherwise a range without a start.
    const Typed minutes[] = {
        {"1:30", kAmtTime, 0, "1.50000"},
        {":45", kAmtTime, 0, "0.75000"},
        {"2.5", kAmtTime, 0, "2.50000"},
        {"1.12345", kAmtTime, 0, "1.12345"},
        {"1.123456", kAmtTime, 469, nullptr},
        {"1:60", kAmtTime, 418, nullptr},
        {"1:234", kAmtTime, 470, nullptr},
        {"1:30:00", kAmtTime, 415, nullptr},
        {"1.5:3", kAmtTime, 415, nullptr},
        {"1h", kAmtTime, 138, nullptr},
        {"10000000", kAmtTime, 139, nullptr},
        {"9-5", kAmtTime, 0, "8.00000"},
        {"12-1", kAmtTime, 0, "1.00000"},
        {"8:30-5", kAmtTime, 0, "8.50000"},
        {"13-12", kAmtTime, 420, nullptr},
        {"13-15", kAmtTime, 0, "2.00000"},
        {"0-0", kAmtTime, 0, "24.00000"},
        {"9-", kAmtTime, 419, nullptr},
        {"24-1", kAmtTime, 418, nullptr},
        {"9-5:75", kAmtTime, 418, nullptr},
        {"9-5:305", kAmtTime, 470, nullptr},
        {"9.5-11", kAmtTime, 138, nullptr},
        {"-1:30", kAmtTime | kAmtNegativeTime, 0, "-1.50000"},
        {"-1:30", kAmtTime, 419, nullptr}, // a range with an empty start
    };
    for (const Typed& t : minutes)
        checkTyped(t);

    // Format 1 works with two decimals instead of five, so 1.255 is refused here although the
    // first table accepts 1.12345.
    formats.setTimeFormat(1);
    const Typed decimal[] = {
        {"1.25", kAmtTime, 0, "1.25"},
        {"1.255", kAmtTime, 416, nullptr},
        {"1:15", kAmtTime, 0, "1.25"},
        {"9-5", kAmtTime, 0, "8.00"},
    };
    for (const Typed& t : decimal)
        checkTyped(t);
}

TEST_F(AmountTextTest, WarningsAreShownOnlyWhenAsked) {
    WarningRecorder warnings;
    std::string text = "12a";
    // The error pointer may be null when the caller has no use for the code.
    EXPECT_FALSE(LegalAmount(text, 0, false, nullptr));
    EXPECT_TRUE(warnings.take().empty());
    // Set again because the call before received the string by reference and may change it.
    text = "12a";
    EXPECT_FALSE(LegalAmount(text, 0, true, nullptr));
    EXPECT_EQ(warnings.take(), std::vector<int>{138});

    // The buffer form never writes past its size.
    formats.setAutoDecimal(true);
    // The full result 12.34 needs six bytes with its terminator, so in five bytes the last digit
    // is cut off.
    char small[5] = "1234";
    EXPECT_TRUE(LegalAmount(small, sizeof small, 0, false, nullptr));
    EXPECT_STREQ(small, "12.3");
    QString q = QStringLiteral("1,234");
    // The automatic decimal point is still on: the comma goes first, then 1234 becomes 12.34.
    EXPECT_TRUE(LegalAmount(q, 0, false, nullptr));
    EXPECT_EQ(q, "12.34");
}

TEST_F(AmountTextTest, TextToAmounts) {
    // Three decimals do not fit into cents, so the text becomes a quantity with 23400
    // hundred-thousandths. Comparing both words covers the kind as well as the value.
    EXPECT_EQ(String2Bal("1.234").FlagWord(), qty(1, 23400).FlagWord());
    EXPECT_EQ(String2Bal("1.234").Magnitude(), qty(1, 23400).Magnitude());
    const BalType m = String2Bal("1.23");
    EXPECT_TRUE(m.IsDollar());
    EXPECT_EQ(m.GetDollars(), 1u);
    EXPECT_EQ(m.GetCents(), 23);
    const BalType p = String2Bal("5%");
    EXPECT_TRUE(p.IsQty() && p.IsPercent());
    EXPECT_EQ(Bal2Double(p), 0.05);
    // Empty text gives a zero amount of money, which is not the same as an empty amount.
    const BalType e = String2Bal("");
    EXPECT_TRUE(e.IsDollar() && !e.IsEmpty() && IsZero(e));
    EXPECT_TRUE(String2Bal("-12.50").IsNegative());
    EXPECT_TRUE(String2Qnty("", false).IsQty());
    EXPECT_TRUE(String2Qnty("3", false).IsQty());
    EXPECT_TRUE(String2Qnty("12.5%", false).IsPercent());

    // Hours are rounded by the time unit: 1.3 hours are 78 minutes, the nearest quarter 1.25.
    formats.setTimeUnit(2);
    // 75 minutes are 3 away from 78 and 90 minutes are 12 away, so the result goes down to 75.
    EXPECT_EQ(Bal2Double(String2Qnty("1.30000", true)), 1.25);

    EXPECT_EQ(String2Double("1,234.5"), 1234.5);
    // Text without a usable number, such as a lone point or sign, reads as 0 and reports no
    // failure.
    EXPECT_EQ(String2Double("."), 0);
    EXPECT_EQ(String2Double("-"), 0);
    EXPECT_EQ(String2Double("abc"), 0);
    EXPECT_EQ(String2Double("-.5"), -0.5);
}

TEST_F(AmountTextTest, OtherSeparators) {
    // The comma and period swap roles here, so the same characters as in the other tests mean
    // something else.
    SystemMetrics* sm = TFGetSystemMets();
    sm->setDecimal(QStringLiteral(","));
    sm->setThouSep(QStringLiteral("."));
    sm->setCurrency(QStringLiteral("\u20AC"));
    // The C library's number reading follows the process locale; the amount text never does.
    std::string text = "1.234,5";
    EXPECT_TRUE(LegalAmount(text, 0, false, nullptr));
    // The checked text keeps the local decimal sign, so whatever reads it next must use the same
    // separators.
    EXPECT_EQ(text, "1234,5");
    EXPECT_EQ(String2Double("1.234,56"), 1234.56);
    const BalType b = String2Bal("1234,56");
    EXPECT_EQ(b.GetDollars(), 1234u);
    EXPECT_EQ(b.GetCents(), 56);
    // The literal is split after the currency sign's bytes because the digit 1 would otherwise be
    // read as part of the last escape.
    EXPECT_EQ(Money2NSString(money(1234567, 8), kAmtCurrency), QString::fromUtf8("\xE2\x82\xAC"
                                                                                 "1.234.567,08"));
    text = "1.50";
    long error = 0;
    // Refused for the same reason as 1,23 in the first table: two digits after a thousands
    // separator are not a full group.
    EXPECT_FALSE(LegalAmount(text, 0, false, &error)); // the period is a thousands separator here
    EXPECT_EQ(error, 138);

    // A narrow no-break space takes three bytes in UTF-8, so neither direction may treat the
    // separator as a single char.
    sm->setThouSep(QString(QChar(0x202F)));
    EXPECT_EQ(Money2NSString(money(1234567, 8), 0), QString::fromUtf8("1\xE2\x80\xAF"
                                                                      "234\xE2\x80\xAF"
                                                                      "567,08"));
    text = "1\xE2\x80\xAF"
           "234,5";
    EXPECT_TRUE(LegalAmount(text, 0, false, nullptr));
    EXPECT_EQ(text, "1234,5");
}

struct Shown {
    BalType amount;
    uint32_t flags;
    const char* text;
};

TEST_F(AmountTextTest, AmountsToText) {
    const BalType m1234 = money(1234, 56);
    const BalType n1234 = money(1234, 56, true);
    // A zero with the negative sign set; the rows using it show that no minus is printed, even
    // when kAmtNegate is given.
    BalType negZero = money(0, 0, true);
    BalType emptyMoney;
    emptyMoney.SetEmptyDollar();
    BalType errorMoney = money(0, 0);
    // Kept out of the table because its text comes from the string lists and not from a literal.
    errorMoney.SetError();
    // A trailing minus wins over parentheses when both are asked for. Thousands are rounded to one
    // decimal, so 12345.67 gives 12.3 and 999.99 gives 1.0. Under kAmtOneDecimal money is cut,
    // 2.99 to 2.9, while a quantity is rounded, 2.99 to 3. Time is rounded to the nearest minute:
    // 0.50834 of an hour is 30.5004 minutes and gives 1:31, while 0.50833 is 30.4998 and gives
    // 1:30. A fraction of 0.99999 carries over to the next hour.
    const Shown rows[] = {
        {m1234, 0, "1,234.56"},
        {m1234, kAmtCurrency, "$1,234.56"},
        {n1234, kAmtParens | kAmtCurrency, "($1,234.56)"},
        {n1234, kAmtTrailingMinus, "1,234.56-"},
        {n1234, kAmtTrailingMinus | kAmtParens, "1,234.56-"},
        {n1234, kAmtCurrency, "-$1,234.56"},
        {n1234, 0, "-1,234.56"},
        {n1234, kAmtAbsolute, "1,234.56"},
        {m1234, kAmtNegate, "-1,234.56"},
        {n1234, kAmtNegativeAsZero, "0.00"},
        {negZero, 0, "0.00"},
        {negZero, kAmtNegate, "0.00"},
        {emptyMoney, kAmtCurrency, ""},
        {money(1234, 50), kAmtNoGrouping, "1234.50"},
        {money(1234567890, 5), 0, "1,234,567,890.05"},
        {money(0, 7), 0, "0.07"},
        {qty(2, 50000), 0, "2.5"},
        {qty(3, 0), 0, "3"},
        {qty(3, 0), kAmtMinTwoDecimals, "3.00"},
        {qty(2, 12300), kAmtMinTwoDecimals, "2.123"},
        {qty(0, 1), 0, "0.00001"},
        {qty(5, 0, true), 0, "5.0%"},
        {qty(5, 25000, true), 0, "5.25%"},
        {qty(5, 0, true), kAmtMinTwoDecimals, "5.0%"},
        {qty(7, 50000, true, true), kAmtParens, "(7.5%)"},
        {qty(5, 0, true), kAmtThousands, "5.0%"},
        {money(12345, 67), kAmtThousands, "12.3"},
        {money(12355, 0), kAmtThousands, "12.4"},
        {money(999, 99), kAmtThousands | kAmtCurrency, "$1.0"},
        {money(2, 99), kAmtWholeUnits, "3"},
        {money(2, 49), kAmtWholeUnits | kAmtCurrency, "$2"},
        {qty(2, 50000), kAmtWholeUnits, "3"},
        {money(2, 99), kAmtOneDecimal, "2.9"},
        {qty(2, 99000), kAmtOneDecimal, "3"},
        {qty(2, 4000), kAmtOneDecimal, "2"},
        {qty(2, 6000), kAmtOneDecimal, "2.1"},
        {qty(1, 25000), kAmtTime, "1:15"},
        {qty(1, 99999), kAmtTime, "2:00"},
        {qty(1, 50834), kAmtTime, "1:31"},
        {qty(1, 50833), kAmtTime, "1:30"},
        {qty(1234, 50000, false, true), kAmtTime | kAmtTrailingMinus, "1,234:30-"},
    };
    for (const Shown& r : rows) {
        SCOPED_TRACE(testing::Message() << r.text << " flags 0x" << std::hex << r.flags);
        char buffer[32];
        // The char buffer form and the QString form have to agree on every row.
        EXPECT_STREQ(Money2Str(buffer, r.amount, r.flags), r.text);
        EXPECT_EQ(Money2NSString(r.amount, r.flags).toStdString(), r.text);
    }
    char buffer[32];
    EXPECT_EQ(QString::fromUtf8(Money2Str(buffer, errorMoney, kAmtCurrency)), GetIndNSString(1350, 1));

    formats.setTimeFormat(1);
    EXPECT_EQ(Money2NSString(qty(1, 25000), kAmtTime), "1.25");
    // Decimal hours are rounded to two places: 1.996 carries to 2.00, while 1.994 stays at 1.99.
    EXPECT_EQ(Money2NSString(qty(1, 99600), kAmtTime), "2.00");
    EXPECT_EQ(Money2NSString(qty(1, 99400), kAmtTime), "1.99");
}

TEST_F(AmountTextTest, TypedTextReadsBackAsShown) {
    // What an edit field does: check, convert, show with the same flags.
    struct Row {
        const char* typed;
        uint32_t flags;
        const char* shown;
    };
    // The typed form may differ from the shown one: 12.5- is rewritten to -12.5 and shown as
    // (12.50), and the range 9-5 is stored as 8 hours and shown as 8:00.
    const Row rows[] = {
        {"1,234.5", kAmtCurrency, "$1,234.50"},
        {"12.5-", kAmtParens, "(12.50)"},
        {"2.50000", kAmtQuantity, "2.5"},
        {"5.25%", kAmtPercentAllowed, "5.25%"},
        {"1:45", kAmtTime, "1:45"},
        {"9-5", kAmtTime, "8:00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        std::string text = r.typed;
        // The conversion reads the text as rewritten by this call, so a refused text must end the
        // test here.
        ASSERT_TRUE(LegalAmount(text, r.flags, false, nullptr));
        // Time is tested first and money is what remains. The percent row has neither flag and
        // goes through String2Bal, which recognises the sign in the text by itself.
        const BalType b = (r.flags & kAmtTime)       ? String2Qnty(text.c_str(), true)
                          : (r.flags & kAmtQuantity) ? String2Qnty(text.c_str(), false)
                                                     : String2Bal(text.c_str());
        EXPECT_EQ(Money2NSString(b, r.flags).toStdString(), r.shown);
    }
}

} // namespace
