/*
 * Checks how amounts, lengths and dates become text and how that text is made to fit a field. The
 * formatting functions take no conventions as arguments; they read them from the print manager, so
 * the fixture sets a known state before each test and the tests change single fields through
 * conv() between calls. The fitting tests compare against widths measured with the same font
 * service, so they hold without fixed numbers for the font.
 */
#include "printing/engine/ValueFormat.h"
#include "../PrintEngineFixture.h"
#include "core/base/AppServices.h"

#include <QDate>

#include <cstring>

namespace {

// Fractions count hundred-thousandths: 50000 is .50, 5000 is .05 and 1000 is .01.
PR_VAL Val(uint32_t dollars, uint32_t fractions, bool negative = false) {
    PR_VAL v;
    v.dollars = dollars;
    v.fractions = fractions;
    v.sign = negative;
    return v;
}

// Leaves the decimals unset, so the two places come from numDecimals in the conventions.
Fmt Money(bool currency = false) {
    Fmt f;
    f.kind = 1;
    f.showCurrency = currency;
    return f;
}

class ValueFormatTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        // The conventions live in the print manager, so the base SetUp has to come first.
        PR_INTNL_FMT_TYPE& c = gPrintMgr->PR_IFmts;
        c.showLeadingZero = 1;
        c.thousandSeparator = ',';
        c.decimalRadix = '.';
        c.numDecimals = 2;
        std::strcpy(c.dateFmt, "mm/dd/yy");
        c.negHow = 2;
        c.yenWhere = 0;
        std::strcpy(c.yenString, "$");
    }
    // Returns the live conventions; a change counts from the next formatting call on.
    PR_INTNL_FMT_TYPE& conv() { return gPrintMgr->PR_IFmts; }
};

TEST_F(ValueFormatTest, AmountsByFormat) {
    struct Case {
        PR_VAL value;
        Fmt format;
        bool leadingZero;
        const char* text;
    };
    Fmt thousands = Money();
    thousands.inThousands = true;
    Fmt thousandsWhole = thousands;
    thousandsWhole.hideCents = true;
    Fmt quantity;
    quantity.kind = 2;
    Fmt quantity2 = quantity;
    quantity2.decimals = 2;
    Fmt plain5;
    plain5.decimals = 5;
    Fmt hideCents = Money();
    hideCents.hideCents = true;
    Fmt noSeparators = Money();
    noSeparators.noGroupSeparator = true;
    Fmt percent;
    percent.kind = 3;
    percent.decimals = 1;
    Fmt taxable = Money();
    taxable.kind = 4;
    PR_VAL taxed = Val(7, 0);
    taxed.taxable = true;
    PR_VAL taxedRefund = taxed;
    taxedRefund.sign = true;
    // In thousands, 1234567.891 is 1234.567891, which rounds to 1,234.6, or to 1,235 without
    // decimals. Rounding carries into the whole: 9.996 without cents gives 10, and 2.9999 with one
    // decimal gives 3.0. Formats other than money drop trailing zeros unless told otherwise:
    // 3.10000 prints as 3.1 for a quantity, and as 3.10 once the quantity asks for two decimals. A
    // plain zero prints as nothing.
    const Case cases[] = {
        {Val(0, 50000), Money(), false, ".50"},
        {Val(0, 50000), Money(), true, "0.50"},
        {Val(1234567, 89100), thousands, true, "1,234.6"},
        {Val(1234567, 89100), thousandsWhole, true, "1,235"},
        {Val(1999950, 0), thousands, true, "2,000.0"}, // a rounded 9 carries into the thousands
        {Val(3, 10000), quantity, true, "3.1"},
        {Val(3, 10000), quantity2, true, "3.10"},
        {Val(1, 12300), plain5, true, "1.123"},
        {Val(12, 50000), Money(), true, "12.50"},
        {Val(12, 0), Money(), true, "12.00"},
        {Val(12, 5000), Money(), true, "12.05"}, // the fraction's leading zero
        {Val(3, 1000), quantity, true, "3.01"},
        {Val(9, 99600), hideCents, true, "10"},
        {Val(1234567, 0), noSeparators, true, "1234567.00"},
        {Val(12, 34000), percent, true, "12.3%"},
        {Val(2, 99990), percent, true, "3.0%"},
        {taxed, taxable, true, "7.00 T"}, // the taxable mark apart from the figure, after its sign
        {taxedRefund, taxable, true, "-7.00 T"},
        {Val(0, 0), Money(), true, ""},
    };
    for (const Case& c : cases) {
        // Set for each row, because the conventions keep their value from one row to the next.
        conv().showLeadingZero = c.leadingZero;
        EXPECT_EQ(Bal_To_St(c.value, c.format), c.text) << c.text;
    }
}

TEST_F(ValueFormatTest, EmptyZeroAndOverflow) {
    PR_VAL empty = Val(5, 0);
    empty.empty = true;
    PR_VAL overflow = Val(5, 0);
    overflow.error = true;
    Fmt shown = Money();
    shown.showZero = true;
    // The empty flag wins over both the value 5 and the wish to show zeros; the error flag
    // replaces the figure by a marker in the same way.
    EXPECT_EQ(Bal_To_St(empty, shown), "");
    EXPECT_EQ(Bal_To_St(overflow, Money()), "*overflow*");
    EXPECT_EQ(Bal_To_St(Val(0, 0), shown), "0.00");
    // A shown zero with no decimals still prints its digit.
    conv().showLeadingZero = 0;
    shown.hideCents = true;
    EXPECT_EQ(Bal_To_St(Val(0, 0), shown), "0");
}

TEST_F(ValueFormatTest, NegativeStylesAndCurrencyPlaces) {
    // The index is the negative style. yenWhere stays 0 for all of them, yet some put the currency
    // sign last, so for a negative amount the style alone decides where both signs go.
    const char* negatives[] = {"($1.1)", "-$1.1", "$-1.1",  "$1.1-",  "(1.1$)", "-1.1$",
                               "1.1-$",  "1.1$-", "-1.1 $", "-$ 1.1", "$ 1.1-"};
    Fmt oneDecimal;
    oneDecimal.decimals = 1;
    oneDecimal.showCurrency = true;
    for (int style = 0; style <= 10; ++style) {
        conv().negHow = style;
        EXPECT_EQ(Bal_To_St(Val(1, 10000, true), oneDecimal), negatives[style]) << style;
        EXPECT_TRUE(IsNegativeNumberString(negatives[style])) << style;
    }
    // A style past the end of the list prints the amount with no minus sign.
    conv().negHow = 11;
    EXPECT_EQ(Bal_To_St(Val(1, 10000, true), oneDecimal), "$1.1");
    const char* positives[] = {"$1.1", "1.1$", "$ 1.1", "1.1 $"};
    for (int place = 0; place <= 3; ++place) {
        conv().yenWhere = place;
        EXPECT_EQ(Bal_To_St(Val(1, 10000), oneDecimal), positives[place]) << place;
    }
    conv().yenWhere = 0;
    conv().negHow = 0;
    EXPECT_EQ(Bal_To_St(Val(12, 50000, true), Money(true)), "($12.50)");
    conv().negHow = 5;
    // Without the currency sign, style 5 keeps just its minus.
    EXPECT_EQ(Bal_To_St(Val(12, 50000, true), Money(false)), "-12.50");
    EXPECT_FALSE(IsNegativeNumberString("12.50"));
}

TEST_F(ValueFormatTest, NumberTextsAndWidthFitting) {
    conv().negHow = 0;
    // What counts as a number follows the current negative style: brackets pass in style 0 while a
    // minus does not, and style 1 accepts the minus, even after a space.
    EXPECT_TRUE(IsNumberString("(12.50)"));
    EXPECT_FALSE(IsNumberString("1,234.00")); // separators make it no number
    EXPECT_FALSE(IsNumberString("-5"));
    conv().negHow = 1;
    EXPECT_TRUE(IsNumberString(" -5"));
    EXPECT_FALSE(IsNumberNSString(QString()));
    EXPECT_EQ(StringWithoutSpaces(" 1 2 "), "12");
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("   "), "");
    std::string s = "a--b--c";
    subst(s, "--", "-");
    EXPECT_EQ(s, "a-b-c");

    const uint16_t f = font("Liberation Sans", 10);
    EXPECT_EQ(FormatVal(Val(1234567, 0), 1'000'000, Money(), f), "1,234,567.00");
    // 500 units are a single point, so nothing fits. The separators are given up first, and the
    // figure is then returned even though it is still too wide.
    EXPECT_EQ(FormatVal(Val(1234567, 0), 500, Money(), f), "1234567.00");
    // The decimal tab covers at least ".99" and the text's own tail.
    const int32_t tab = DecimalTabPoint(f, Money(), "12.50");
    const auto nines = fonts().GetTextExtentDim(".99", 3, f);
    ASSERT_TRUE(nines);
    // The tail ".50" is no wider than ".99", so the minimum decides here; the five decimals below
    // need more room and move the tab.
    EXPECT_EQ(tab, nines->x);
    EXPECT_GT(DecimalTabPoint(f, Money(), "1.12345"), tab);
}

TEST_F(ValueFormatTest, AmountsInWords) {
    EXPECT_EQ(Spell(false, 1234, 56, "", ""), "One Thousand Two Hundred Thirty-Four and 56/100");
    EXPECT_EQ(Spell(false, 1000, 0, "", ""), "One Thousand and 00/100");
    EXPECT_EQ(Spell(false, 14, 0, "", ""), "Fourteen and 00/100");
    EXPECT_EQ(Spell(false, 0, 5, "", ""), "Zero and 05/100");
    EXPECT_EQ(Spell(false, 2'300'100, 0, "Dollars", "Cents"),
              "Two Million Three Hundred Thousand One Hundred Dollars and 00 Cents");
    EXPECT_EQ(Spell(false, 999'999'999, 99, "", ""),
              "Nine Hundred Ninety-Nine Million Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Nine "
              "and 99/100");
    // One billion is one more than the largest amount spelt above. It gives a row of 55 stars
    // instead of words, and so does a first argument of true.
    EXPECT_EQ(Spell(false, 1'000'000'000, 0, "", ""), std::string(55, '*'));
    EXPECT_EQ(Spell(true, 12, 0, "", ""), std::string(55, '*'));

    std::string s = "Fourteen and 00/100";
    // The two levels do different work: 2 turns the number words below a hundred into digits and
    // leaves Thousand alone, while 1 shortens the words for hundred, thousand and million and
    // leaves the numbers in words.
    EXPECT_TRUE(AbbreviateSpelling(s, 2));
    EXPECT_EQ(s, "14 and 00/100");
    s = "Seventy-Seven Thousand Thirty-Four and 00/100";
    AbbreviateSpelling(s, 2);
    EXPECT_EQ(s, "77 Thousand 34 and 00/100");
    s = Spell(false, 2'300'100, 0, "", "");
    AbbreviateSpelling(s, 1);
    EXPECT_EQ(s, "Two Mill Three Hndrd Thsnd One Hndrd and 00/100");
    EXPECT_FALSE(AbbreviateSpelling(s, 3));
}

TEST_F(ValueFormatTest, WordsFitTheirField) {
    const uint16_t f = font("Liberation Sans", 10);
    // Measures the text as one piece, because the sum of single character widths may differ from
    // it.
    auto width = [&](const std::string& t) {
        return fonts().GetTextExtentDim(t.data(), int32_t(t.size()), f)->x;
    };
    const std::string full = Spell(false, 1234, 56, "", "");
    // Room for the words and about ten stars: the run is as long as fits measured whole, with one
    // device unit to spare, so that the drawing never cuts it short.
    const int32_t field = width(full) + 10 * width("*") + width("*") / 2;
    const int32_t unit = ElementsToDim(1, fonts().xDensity());
    const std::string filled = SpellValWithCurrency(200, Val(1234, 56000), field, f, "", "");
    // Has to hold before the subtraction below, which is unsigned and would wrap if the result
    // were shorter than the words.
    ASSERT_GT(filled.size(), full.size());
    EXPECT_EQ(filled, full + std::string(filled.size() - full.size(), '*'));
    // Together the two checks fix the count exactly: this many stars fit with the spare unit, and
    // one more would not.
    EXPECT_LE(width(filled) + unit, field);
    EXPECT_GT(width(filled + "*") + unit, field);
    // The buffer caps the stars.
    EXPECT_EQ(SpellValWithCurrency(int32_t(full.size()) + 4, Val(1234, 56000), field, f, "", ""),
              full + "***");
    // Too narrow: abbreviated down to digits.
    const std::string narrow = SpellValWithCurrency(200, Val(1234, 56000), width("1"), f, "", "");
    // Both levels of shortening have been applied. The text is still wider than a single digit,
    // but it is returned rather than cut.
    EXPECT_EQ(narrow, "1 Thsnd 2 Hndrd 34 and 56/100");
    EXPECT_EQ(SpellValWithCurrency(200, Val(1'000'000'000, 0), 10, f, "", ""), std::string(55, '*'));
    // A fraction of five digits rounds half up to cents, and 0.995 or more carries into the whole.
    const struct {
        uint32_t whole, fraction;
        const char* words;
    } carries[] = {
        {41, 99999, "Forty-Two and 00/100"}, {41, 99500, "Forty-Two and 00/100"},
        {41, 99499, "Forty-One and 99/100"}, {999, 99999, "One Thousand and 00/100"},
        {0, 499, "Zero and 00/100"},         {0, 500, "Zero and 01/100"},
    };
    // 41.99500 has 99.5 cents, which round to 100 and make it 42.00, while 99.499 cents stay at
    // 99. The field is exactly as wide as the expected words, so no star can follow them.
    for (const auto& c : carries)
        EXPECT_EQ(SpellValWithCurrency(200, Val(c.whole, c.fraction), width(c.words), f, "", ""), c.words)
            << c.words;
}

TEST_F(ValueFormatTest, Lengths) {
    struct Case {
        const char* text;
        char radix;
        bool ok;
        int32_t dim;
    };
    // A bare number counts as inches, so 2 is 72000. Unit names ignore case, and a pica is 12
    // points, or 6000 units. A negative length, an unknown unit and a value too large are refused.
    const Case cases[] = {
        {"2.5 in", '.', true, 90000},      {"1,5cm", ',', true, 21258},   {"  +3\"", '.', true, 108000},
        {"2", '.', true, 72000},           {"12 PT", '.', true, 6000},    {"1.23456 mm", '.', true, 1749},
        {"1 pica", '.', true, 6000},       {"3 furlongs", '.', false, 0}, {"-1in", '.', false, 0},
        {"99999999999 in", '.', false, 0},
    };
    for (const Case& c : cases) {
        conv().decimalRadix = c.radix;
        // The odd start value shows that a refused text leaves the output untouched.
        int32_t dim = -7;
        EXPECT_EQ(dimf_parse(c.text, &dim), c.ok) << c.text;
        EXPECT_EQ(dim, c.ok ? c.dim : -7) << c.text;
    }
    // The function takes the size of a unit, not a length: 500 is a point and 36000 an inch, and a
    // size that matches no unit gives an empty name.
    EXPECT_STREQ(dimf2_UnitName(500), "pt.");
    EXPECT_STREQ(dimf2_UnitName(36000), "in.");
    EXPECT_STREQ(dimf2_UnitName(37), "");
}

TEST_F(ValueFormatTest, Dates) {
    // The year is stored as an offset from 1900, so 2012 becomes 112.
    auto date = [](int d, int m, int y) {
        PR_DATE p;
        p.day = uint16_t(d);
        p.month = uint16_t(m);
        p.year = uint16_t(y - 1900);
        return p;
    };
    EXPECT_EQ(FormatDate(date(5, 1, 2012)), "01/05/12");
    EXPECT_EQ(FormatDate(date(31, 12, 2027)), "12/31/27");
    EXPECT_EQ(FormatDate(PR_DATE{}), "");
    // A single d is not padded, and mmm gives the month's full name.
    std::strcpy(conv().dateFmt, "d-mmm-yyyy");
    EXPECT_EQ(FormatDate(date(3, 2, 1999)), "3-February-1999");
    EXPECT_EQ(FormatDate(date(31, 12, 2027)), "31-December-2027");
    std::strcpy(conv().dateFmt, "dd.mm.yyyy x");
    // Two-letter codes pad with a zero, and the x, which is no date code, comes out as a capital.
    EXPECT_EQ(FormatDate(date(9, 9, 1999)), "09.09.1999 X");
    // Today is the user's calendar date, whatever the process's zone.
    std::strcpy(conv().dateFmt, "yyyy-mm-dd");
    EXPECT_EQ(FormatCurrDate(),
              AppServices::now().toLocalTime().date().toString(u"yyyy-MM-dd").toStdString());
}

TEST_F(ValueFormatTest, Ellipsis) {
    const uint16_t f = font("Liberation Sans", 10);
    auto width = [&](const std::string& t) {
        return fonts().GetTextExtentDim(t.data(), int32_t(t.size()), f)->x;
    };
    std::string fits = "Rent";
    // The width is exactly that of the text, which still counts as fitting.
    ElliptifyString(fits, 4, width("Rent"), f);
    EXPECT_EQ(fits, "Rent");
    std::string text = "Équipement de bureau";
    // The length passed is in bytes, and É takes two of them in UTF-8, so a cut has to fall
    // between characters and not between bytes.
    ElliptifyString(text, int32_t(text.size()), width("Équip..."), f);
    EXPECT_EQ(text, "Équip...");
    std::string tiny = "Équipement";
    ElliptifyString(tiny, int32_t(tiny.size()), width("É"), f);
    // There is no room for the dots, so the text is cut without them, and the two bytes of É stay
    // together.
    EXPECT_EQ(tiny, "É");
}

} // namespace
