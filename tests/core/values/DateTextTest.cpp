/*
 * Checks date text in both directions: completing what a user typed, parsing it, explaining a
 * refusal, and writing dates, ranges and times. Completion comes before parsing, since the parser
 * refuses unpadded text such as 4/5/10 that completion would turn into 04/05/10. Two global
 * settings steer the results: today, which supplies missing parts and the window for two-digit
 * years, and the month-first flag, which sets the order of the fields. The fixture restores both,
 * and tests change them freely in between.
 */
#include "core/values/DateText.h"

#include <cstring>

#include <gtest/gtest.h>

#include "core/base/CarbonResourceMgr.h"

namespace {

// Takes the arguments month first, while the packed form wants the day first and years since 1900.
DateType mdy(int m, int d, int fullYear) {
    return DateType(d, m, fullYear - 1900);
}

// Today fixed and the field order chosen for the life of a test.
class DateTextTest : public testing::Test {
protected:
    // The order is saved but not set, so a test that depends on it has to choose one itself.
    DateTextTest() : savedOrder_(IsAmericanDate) { SetTodayOverride(mdy(12, 15, 2010)); }
    ~DateTextTest() override {
        SetTodayOverride(std::nullopt);
        IsAmericanDate = savedOrder_;
    }
    static std::string complete(const char* typed, uint32_t flags = 0) {
        // Ten characters and a terminator, enough for a date with a four-digit year. The text is
        // completed in place, so the buffer must have room for the finished form, not just for
        // what was typed.
        char buffer[11] = {};
        // Copies at most ten characters into a zeroed buffer, so the text stays terminated even
        // when the input is longer.
        std::strncpy(buffer, typed, 10);
        InsertSlashes(buffer, flags);
        return buffer;
    }
    uint8_t savedOrder_;
};

TEST_F(DateTextTest, CompletesTypedDates) {
    struct Row {
        bool monthFirst;
        uint32_t flags;
        const char* typed;
        const char* result;
    };
    // Parts left out come from today, 12/15/10: "/5" gets the month and "4//11" the day. Flag 4
    // fills a missing day with the month's last, flag 2 with its first, and 4 wins when both are
    // set; a typed day is left alone, as in day-first "5/2". Flag 1 keeps empty text empty. A
    // letter is carried through as "a=/15/10", which the parser then refuses, so a typing error
    // does not turn into a date.
    const Row rows[] = {
        {true, 0, "", "12/15/10"},
        {true, 0, "4", "04/15/10"},
        {true, 0, "4/5", "04/05/10"},
        {true, 0, "0405", "04/05/10"},
        {true, 0, "040510", "04/05/10"},
        {true, 0, "4/5/2011", "04/05/2011"},
        {true, 0, "/5", "12/05/10"},
        {true, 0, "4//11", "04/15/11"},
        {true, 0, "  4-5", "04/05/10"},
        {true, 4, "2", "02/28/10"},
        {true, 4, "4", "04/30/10"},
        {true, 4, "12", "12/31/10"},
        {true, 2, "4", "04/01/10"},
        {true, 6, "4", "04/30/10"},
        {true, 1, "", ""},
        {true, 0, "a", "a=/15/10"},
        {true, 0, "4/5/2011999", "04/05/2011"},
        {false, 0, "5", "05/12/10"},
        {false, 0, "/4", "15/04/10"},
        {false, 0, "5/4", "05/04/10"},
        {false, 4, "5/2", "05/02/10"},
        {false, 4, "/2", "28/02/10"},
        {false, 0, "", "15/12/10"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << (r.monthFirst ? "M/D " : "D/M ") << r.flags << " '" << r.typed << "'");
        // Set for each row because the table mixes both orders: "5" is a month in one and a day in
        // the other.
        IsAmericanDate = r.monthFirst ? 1 : 0;
        EXPECT_EQ(complete(r.typed, r.flags), r.result);
    }
    // The last-day default follows the leap years of the default year.
    IsAmericanDate = 1;
    // "2" with flag 4 has no year of its own, so today's year decides between 29 and 28.
    SetTodayOverride(mdy(6, 1, 2012));
    EXPECT_EQ(complete("2", 4), "02/29/12");
    SetTodayOverride(mdy(6, 1, 2011));
    EXPECT_EQ(complete("2", 4), "02/28/11");
}

TEST_F(DateTextTest, ParsesDateText) {
    struct Row {
        const char* text;
        bool yearFirst;
        bool ok;
        DateType date;
    };
    IsAmericanDate = 1;
    // The parser wants two-digit months and days, but takes years of one, two or four digits;
    // "04/05/9" is 2009 and three digits are refused. Empty text succeeds with a null date, so
    // success alone does not mean there is a date. Year-first text may use dashes, but must still
    // have all three parts.
    const Row rows[] = {
        {"02/29/12", false, true, mdy(2, 29, 2012)},
        {"02/29/11", false, false, {}},
        // Two-digit years in 2010: 1930-2029.
        {"12/31/27", false, true, mdy(12, 31, 2027)},
        {"01/01/28", false, true, mdy(1, 1, 2028)},
        {"12/31/29", false, true, mdy(12, 31, 2029)},
        {"01/01/30", false, true, mdy(1, 1, 1930)},
        {"12/31/2028", false, true, mdy(12, 31, 2028)},
        {"02/29/2028", false, true, mdy(2, 29, 2028)},
        {"12/31/2099", false, true, mdy(12, 31, 2099)},
        {"01/01/2100", false, false, {}},
        {"01/01/1927", false, false, {}},
        {"04/05/2010", false, true, mdy(4, 5, 2010)},
        {"04/05/9", false, true, mdy(4, 5, 2009)},
        {"04/05/100", false, false, {}},
        {"13/01/10", false, false, {}},
        {"00/10/10", false, false, {}},
        {"ab/10/10", false, false, {}},
        {"04/31/10", false, false, {}},
        {"a=/15/10", false, false, {}},
        {"4/5/10", false, false, {}},
        {"04/05", false, false, {}},
        {"", false, true, {}},
        {"2010/04/15", true, true, mdy(4, 15, 2010)},
        {"10-04-15", true, true, mdy(4, 15, 2010)},
        {"04-15", true, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // Starts from a real date so that the refused rows prove something: a failed parse must
        // leave the null date, not the earlier value.
        DateType d = mdy(1, 1, 2000);
        EXPECT_EQ(StringToDate(d, r.text, r.yearFirst), r.ok);
        EXPECT_EQ(d, r.date);
    }
    // The window moves with today.
    const struct {
        DateType today;
        const char* text;
        DateType date;
    } windows[] = {
        {mdy(6, 1, 2026), "01/01/46", mdy(1, 1, 1946)},
        {mdy(6, 1, 2026), "12/31/45", mdy(12, 31, 2045)},
        {mdy(6, 1, 2030), "01/01/50", mdy(1, 1, 1950)},
        {mdy(6, 1, 2030), "12/31/49", mdy(12, 31, 2049)},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.text);
        SetTodayOverride(w.today);
        DateType d;
        EXPECT_TRUE(StringToDate(d, w.text, false));
        EXPECT_EQ(d, w.date);
    }
    // Completion below takes the missing year from today, so the date has to go back to 2010
    // first.
    SetTodayOverride(mdy(12, 15, 2010));
    // Day first: the same text is day, month, year, and completion and parsing agree.
    IsAmericanDate = 0;
    DateType d;
    ASSERT_TRUE(StringToDate(d, "05/04/10", false));
    EXPECT_EQ(d, mdy(4, 5, 2010));
    // Read day first, 31 would be the month, and the parser does not try the other order.
    EXPECT_FALSE(StringToDate(d, "12/31/10", false));
    ASSERT_TRUE(StringToDate(d, complete("5/4").c_str(), false));
    EXPECT_EQ(d, mdy(4, 5, 2010));
}

// Text whose day is past its month's end is told so, in either field order; anything else that is not a
// date gets the range of dates in use.
TEST_F(DateTextTest, TheWarningNamesADayPastItsMonthsEnd) {
    // Taken from the same string table the warning uses, so the check does not depend on the
    // wording.
    const std::string range = GetIndNSString(2000, 12).toStdString();
    // The message quotes the text as typed but spells out the month and the full year, so "13"
    // appears as 2013. A day past the month's end is not enough by itself: 12/32/1927 still gets
    // the range, because its year is out of range too.
    const struct {
        bool monthFirst;
        const char* text;
        std::string warning;
    } rows[] = {
        {true, "11/31/13", "11/31/13 is not a date: November 2013 has 30 days."},
        {true, "02/29/13", "02/29/13 is not a date: February 2013 has 28 days."},
        {true, "02/30/2012", "02/30/2012 is not a date: February 2012 has 29 days."},
        {false, "31/11/13", "31/11/13 is not a date: November 2013 has 30 days."},
        {true, "13/01/10", range},
        {true, "04/00/10", range},
        {true, "12/32/1927", range},
        {true, "ab/31/10", range},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        IsAmericanDate = r.monthFirst ? 1 : 0;
        EXPECT_EQ(DateTextWarning(r.text).toStdString(), r.warning);
    }
}

TEST_F(DateTextTest, NamedStyles) {
    // Month names are looked up instead of written out, so the checks hold whatever names the
    // program supplies.
    const std::string shortApr = ShortMonthName(4).toStdString(), longApr = LongMonthName(4).toStdString();
    // An empty name would turn up in both the expected and the actual text and hide a failed
    // lookup.
    ASSERT_FALSE(shortApr.empty());
    // The index is the style number. The first five put the month first, the last five the day.
    const std::string expected[] = {
        "04/05/10",
        shortApr + " 5, '10",
        longApr + " 5, '10",
        shortApr + " 5, 2010",
        longApr + " 5, 2010",
        "05/04/10",
        "05 " + shortApr + " 10",
        "5 " + longApr + ", 10",
        "5 " + shortApr + ", 2010",
        "5 " + longApr + ", 2010",
    };
    IsAmericanDate = 1;
    for (int style = 0; style < 10; ++style) {
        // Filled beforehand so that a call which writes nothing is noticed; a refused style or
        // date must still leave an empty string.
        char buffer[64] = "junk";
        FormatDate(buffer, sizeof buffer, mdy(4, 5, 2010), style);
        EXPECT_EQ(buffer, expected[style]) << style;
    }
    char buffer[64] = "junk";
    // Style 0 is the program's own form, so it follows a day-first order as the fields do; style 5 keeps
    // the day first whatever the order.
    IsAmericanDate = 0;
    FormatDate(buffer, sizeof buffer, mdy(4, 5, 2010), 0);
    EXPECT_STREQ(buffer, "05/04/10");
    FormatDate(buffer, sizeof buffer, mdy(4, 5, 2010), 5);
    EXPECT_STREQ(buffer, "05/04/10");
    IsAmericanDate = 1;
    FormatDate(buffer, sizeof buffer, mdy(4, 5, 2010), 5);
    EXPECT_STREQ(buffer, "05/04/10");
    // Ten is one past the last style and gives empty text.
    FormatDate(buffer, sizeof buffer, mdy(4, 5, 2010), 10);
    EXPECT_STREQ(buffer, "");
    // Day and month are set but the year is zero, and that too is written as empty text.
    FormatDate(buffer, sizeof buffer, DateType(5, 4, 0), 0);
    EXPECT_STREQ(buffer, "");
    // The size counts the terminator, so four bytes hold three characters of the date and the rest
    // is cut off.
    FormatDate(buffer, 4, mdy(4, 5, 2010), 0);
    EXPECT_STREQ(buffer, "04/");
}

// The framework's calendar dates and date editors take the program's one form, in either order.
TEST_F(DateTextTest, TheOneDateFormOfCalendarDatesAndEditors) {
    // An invalid date is written as empty text, while the editor format depends on the order
    // alone.
    const struct {
        uint8_t monthFirst;
        QDate date;
        const char* text;
        const char* editor;
    } cases[] = {
        {1, QDate(2026, 12, 31), "12/31/26", "MM/dd/yy"},
        {0, QDate(2026, 12, 31), "31/12/26", "dd/MM/yy"},
        {1, QDate(1999, 2, 3), "02/03/99", "MM/dd/yy"},
        {0, QDate(), "", "dd/MM/yy"},
    };
    for (const auto& c : cases) {
        IsAmericanDate = c.monthFirst;
        EXPECT_EQ(DateToNSString(c.date), QLatin1String(c.text)) << c.text;
        EXPECT_EQ(DateEditDisplayFormat(), QLatin1String(c.editor));
        if (c.date.isValid()) {
            // The calendar date and its packed form must give the same text; invalid dates are
            // left out of this comparison.
            EXPECT_EQ(DateToNSString(DateFromQDate(c.date)), DateToNSString(c.date));
        }
    }
}

TEST_F(DateTextTest, RangeHeadings) {
    auto heading = [](DateType a, DateType b, uint32_t flags) {
        char buffer[128];
        DateRangeFormat(buffer, sizeof buffer, a, b, flags);
        return std::string(buffer);
    };
    auto L = [](int m) { return LongMonthName(m).toStdString(); };
    auto S = [](int m) { return ShortMonthName(m).toStdString(); };
    // The joining texts for the long and short forms are separate strings, and both are looked up
    // so that the expected headings follow the program's own.
    const std::string ls = GetIndNSString(1000, 168).toStdString(),
                      ss = GetIndNSString(1000, 169).toStdString();
    const std::string through = GetIndNSString(1000, 173).toStdString();
    struct Row {
        DateType a, b;
        uint32_t flags;
        std::string text;
    };
    // Whole months drop their days, so 4/1-4/30 is just the month and year, and dates given in
    // reverse are put in order first. "Week of" needs a Sunday to Saturday range; starting on
    // Monday 12/13 gives plain days instead. kRangeExactDays turns both shortenings off. A year or
    // month shared by both ends is written once. A null start reads as "through" the end date, and
    // three of the flags show just the end even when a start is given.
    const Row rows[] = {
        {mdy(4, 1, 2010), mdy(4, 30, 2010), kRangeLong, L(4) + " 2010"},
        {mdy(4, 30, 2010), mdy(4, 1, 2010), 0, S(4) + " '10"},
        {mdy(1, 1, 2010), mdy(3, 31, 2010), kRangeLong, L(1) + ls + L(3) + " 2010"},
        {mdy(1, 1, 2010), mdy(3, 31, 2010), 0, S(1) + ss + S(3) + " '10"},
        {mdy(11, 1, 2010), mdy(2, 28, 2011), kRangeLong, L(11) + " 2010" + ls + L(2) + " 2011"},
        {mdy(12, 12, 2010), mdy(12, 18, 2010), 0, "Week of " + S(12) + " 12, '10"},
        {mdy(12, 12, 2010), mdy(12, 18, 2010), kRangeExactDays, S(12) + " 12, '10" + ss + S(12) + " 18, '10"},
        {mdy(12, 13, 2010), mdy(12, 18, 2010), 0, S(12) + " 13" + ss + "18, '10"},
        {mdy(4, 1, 2010), mdy(4, 30, 2010), kRangeExactDays | kRangeLong,
         L(4) + " 1, 2010" + ls + L(4) + " 30, 2010"},
        {mdy(4, 2, 2010), mdy(4, 30, 2010), kRangeLong, L(4) + " 2 - 30, 2010"},
        {mdy(3, 5, 2010), mdy(4, 7, 2010), kRangeLong, L(3) + " 5" + ls + L(4) + " 7, 2010"},
        {mdy(3, 5, 2009), mdy(4, 7, 2010), 0, S(3) + " 5, '09" + ss + S(4) + " 7, '10"},
        {mdy(3, 5, 2010), mdy(3, 5, 2010), kRangeLong, L(3) + " 5, 2010"},
        {NullDate(), mdy(3, 5, 2010), kRangeLong, through + " " + L(3) + " 5, 2010"},
        {mdy(3, 1, 2010), mdy(3, 5, 2010), kRangeToAlone, S(3) + " 5, '10"},
        {mdy(3, 1, 2010), mdy(3, 5, 2010), kRangeThrough, through + " " + S(3) + " 5, '10"},
        {mdy(3, 1, 2010), mdy(3, 5, 2010), kRangeNumericEnd, "03/05/10"},
        {NullDate(), NullDate(), kRangeLong, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(heading(r.a, r.b, r.flags), r.text);
}

TEST_F(DateTextTest, DateAndTimeInTheUsersStyles) {
    // Zero means no time is recorded, so a fixed text is shown instead of a date in 1970.
    EXPECT_EQ(DateAndTimeToString(0), GetIndNSString(1000, 183));
    // A default-built locale copies the current default, which makes it possible to put it back at
    // the end.
    const QLocale saved;
    // 12/15/2010 14:30 UTC, whatever the computer's zone.
    const int64_t t = 1292423400;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString us = DateAndTimeToString(t);
    // Compares just the beginning, because the locale data decides which space and which AM or PM
    // mark follow the minutes.
    EXPECT_TRUE(us.startsWith("12/15/10 2:30")) << us.toStdString();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The same instant in British style has a four-digit year and a 24-hour clock, so both come
    // from the locale and not from the month-first flag.
    EXPECT_EQ(DateAndTimeToString(t).toStdString(), "15/12/2010 14:30");
    // The default locale is shared by the whole process, so later tests would otherwise format in
    // British style.
    QLocale::setDefault(saved);
}

} // namespace
