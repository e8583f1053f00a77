/*
 * Checks the date field's typing rules: the shortcut keys that move a date, the reading of typed
 * text, and what the field holds when editing ends. The rules depend on two global settings, the
 * date order and today's date, which the fixture fixes before each test so that results don't
 * change with the calendar. Dates are compared as short text, which shows two digits of the year.
 */
#include "app/base/DateFieldRules.h"

#include <gtest/gtest.h>

namespace {

class DateFieldRules : public ::testing::Test {
protected:
    void SetUp() override {
        DateInitModWith(QStringLiteral("M/d/yy"), "N");
        // The arguments are day, month and years since 1900, so 126 is 2026.
        SetTodayOverride(DateType(15, 6, 126)); // 06/15/2026
    }
    // The override is global, so it has to be dropped or later tests would run with the fixed day.
    void TearDown() override { SetTodayOverride(std::nullopt); }

    // Gives the new date as short text, or "none" when the key is no shortcut or the text can't be
    // read as a date.
    QString key(const char* k, const char* text) const {
        const auto d = DateForShortcutKey(QString::fromLatin1(k), QString::fromLatin1(text), formatter);
        return d ? formatter.stringForDate(*d) : QStringLiteral("none");
    }
    TFShortDateFormatter formatter;
};

// Keys for the start or end of a period step to the neighbouring one when the date is already
// there: 12/27/26 is a Sunday, so W goes back to 12/20. Month steps cut the day to the month's
// length, as 03/31 to 02/28. At the ends of the year range the date stays: R on 12/31/2099 still
// gives 99, where another year would show 00.
TEST_F(DateFieldRules, ShortcutKeys) {
    struct Case {
        const char* key;
        // Empty text counts as today, and a missing year is today's year. T ignores the text
        // altogether.
        const char* text;
        const char* result;
    } cases[] = {
        {"R", "12/31/2026", "12/31/27"}, {"R", "12/31/2027", "12/31/28"}, {"R", "03/04/2010", "12/31/10"},
        {"R", "12/31/2099", "12/31/99"}, {"+", "12/31/2027", "01/01/28"}, {"Y", "01/01/2028", "01/01/27"},
        {"Y", "01/01/1929", "01/01/28"}, {"Y", "01/01/1928", "01/01/28"}, {"y", "05/05/10", "01/01/10"},
        {"t", "garbage", "06/15/26"},    {"T", "", "06/15/26"},           {"+", "12/31/26", "01/01/27"},
        {"=", "12/31/26", "01/01/27"},   {"-", "01/01/27", "12/31/26"},   {"+", "", "06/16/26"},
        {"M", "03/01/26", "02/01/26"},   {"H", "02/10/24", "02/29/24"},   {"W", "12/27/26", "12/20/26"},
        {"K", "12/27/26", "01/02/27"},   {"[", "12/27/26", "12/20/26"},   {"]", "12/27/26", "01/03/27"},
        {";", "03/31/26", "02/28/26"},   {"'", "01/31/26", "02/28/26"},   {"+", "3/4", "03/05/26"},
        {"x", "12/27/26", "none"},       {"+", "not a date", "none"},     {"+", "12/27/26 and more", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key(c.key, c.text), QString::fromLatin1(c.result)) << c.key << " on " << c.text;
}

// Six digits are split in twos, 12|31|10, and four digits take this year. Other lengths shown here
// give an error, as does a day the month lacks, such as 02/30.
TEST_F(DateFieldRules, FormatterReadsDigits) {
    struct Case {
        const char* text;
        const char* result; // short date, "" for the null date, or the error
    } cases[] = {
        {"123110", "12/31/10"},
        {"1231", "12/31/26"},
        {"12310", "insufficient digits in date"},
        {"1", "insufficient digits in date"},
        // Digit-only years follow the two-digit rule rather than always the 2000s.
        {"123199", "12/31/99"},
        {"010128", "01/01/28"},
        {"123127", "12/31/27"},
        {"023026", "not a date"},
        {"12/25/2013", "12/25/13"},
        {"", ""},
    };
    for (const Case& c : cases) {
        QString error;
        const auto date = formatter.dateForString(QString::fromLatin1(c.text), &error);
        const QString got = date ? formatter.stringForDate(*date) : error;
        EXPECT_EQ(got, QString::fromLatin1(c.result)) << c.text;
    }
    // The short text shows 99 for 1999 and 2099 alike, so the full year is checked separately.
    EXPECT_EQ(formatter.dateForString("123199")->GetFullYear(), 1999);
}

TEST_F(DateFieldRules, DayFirstOrder) {
    // The formatter was built before this call, so it has to look up the order when used. The next
    // SetUp puts the month first again.
    DateInitModWith(QStringLiteral("d/M/yy"), "N");
    EXPECT_EQ(formatter.dateForString("311210")->GetMonth(), 12);
    EXPECT_EQ(formatter.stringForDate(DateType(31, 12, 110)), "31/12/10");
}

TEST_F(DateFieldRules, EndOfEditing) {
    EXPECT_EQ(DateFieldEndEditingText("", formatter), QString("06/15/26"));
    EXPECT_EQ(DateFieldEndEditingText("12/31/26", formatter), QString("12/31/26"));
    EXPECT_EQ(DateFieldEndEditingText("3/4", formatter), QString("03/04/26"));
    EXPECT_EQ(DateFieldEndEditingText("13/45/26", formatter), std::nullopt);
    EXPECT_EQ(DateFieldEndEditingText("a much longer text", formatter), std::nullopt);
    // "3/4" alone is accepted above, so the accented letter is what makes this fail.
    EXPECT_EQ(DateFieldEndEditingText(QString::fromUtf8("3/4\u00e9"), formatter), std::nullopt);
}

} // namespace
