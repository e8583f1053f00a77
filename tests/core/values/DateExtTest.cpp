/*
 * Checks the passage between packed dates and QDateTime instants, and the XML text, fiscal
 * periods, calendar arithmetic and field formatter built on it. Dates are instants at midnight UTC
 * throughout, so results do not depend on the computer's zone. The fixture saves the preferences
 * and the field order, starts the fiscal year in April and puts both back afterwards. The override
 * of today is not part of that, so a test that sets it must also clear it.
 */
#include "core/values/DateExt.h"

#include <gtest/gtest.h>

#include "prefs/Prefs.h"

namespace {

// Reorders the arguments and stores years since 1900: 12/15/2010 becomes DateType(15, 12, 110).
DateType mdy(int m, int d, int fullYear) {
    return DateType(d, m, fullYear - 1900);
}
QDateTime at(int m, int d, int y) {
    return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc());
}

class DateExtTest : public testing::Test {
protected:
    // The copies are taken in the initializer list, before the body changes the fiscal start, so
    // they hold the settings as they were.
    DateExtTest() : saved_(*PrefGetPref()), order_(IsAmericanDate) { PrefGetPref()->setFiscalBegin(4); }
    ~DateExtTest() override {
        *PrefGetPref() = saved_;
        IsAmericanDate = order_;
    }
    Prefs saved_;
    uint8_t order_;
};

TEST_F(DateExtTest, PackedDatesAndInstants) {
    using namespace DateExt;
    // Three ways of having no usable date: nothing set, a month of zero, and the day before the
    // earliest date that converts, 1/1/1928.
    const DateType none, noMonth = DateType(5, 0, 110), early = mdy(12, 31, 1927), first = mdy(1, 1, 1928);
    EXPECT_TRUE(isNullDate(dateWithDateType(&none)));
    EXPECT_TRUE(isNullDate(dateWithDateType(&noMonth)));
    EXPECT_TRUE(isNullDate(dateWithDateType(&early)));
    EXPECT_EQ(dateWithDateType(&first), at(1, 1, 1928));
    EXPECT_EQ(startOfFirstDay(), at(1, 1, 1928));
    // DistantPast stands for "no date" among instants, so it must come back as the null packed
    // date.
    EXPECT_EQ(dateType(DistantPast()), NullDate());
    EXPECT_EQ(dateTypeWithPossibleNullDate(nullptr), NullDate());
    const QDateTime d = at(12, 15, 2010);
    EXPECT_EQ(dateType(d), mdy(12, 15, 2010));
    EXPECT_EQ(compareWithDateType(d, &first), 1);
    EXPECT_EQ(year(d), 2010);
    // A Wednesday. The value 3 fits both a count from Sunday as 0 and one from Monday as 1, so
    // this check does not settle Sunday's number.
    EXPECT_EQ(dayOfWeek(d), 3);
    EXPECT_EQ(dayOfCommonEra(QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc())), 1);
    SetTodayOverride(mdy(12, 15, 2013));
    EXPECT_EQ(currentTime(), at(12, 15, 2013));
    // Without this, later tests in the same process would run with a today in 2013.
    SetTodayOverride(std::nullopt);
}

TEST_F(DateExtTest, XmlDates) {
    using namespace DateExt;
    const QDateTime d = at(12, 15, 2010);
    EXPECT_EQ(tfxmlDateStringWithTime(d, false), "2010-12-15");
    EXPECT_EQ(tfxmlDateStringWithTime(d, true), "2010-12-15T00:00:00+00:00");
    EXPECT_EQ(dateFromTFXMLDate("2010-12-15"), d);
    EXPECT_EQ(dateFromTFXMLDate("2010-12-15T00:00:00+00:00"), d);
    // Five in the morning at five hours ahead is midnight UTC; the offset may be written without
    // its colon.
    EXPECT_EQ(dateFromTFXMLDate("2010-12-15T05:00:00+0500"), d);
    // 16:00 on the 14th plus the eight hours of the offset is midnight UTC on the 15th.
    EXPECT_EQ(dateFromTFXMLDate("2010-12-14T16:00:00-08:00"), d);
    EXPECT_FALSE(dateFromTFXMLDate("2010-13-15").isValid());
    // A time without seconds and an offset is refused, not read as UTC.
    EXPECT_FALSE(dateFromTFXMLDate("2010-12-15T00:00").isValid());
    EXPECT_FALSE(dateFromTFXMLDate("yesterday").isValid());
}

TEST_F(DateExtTest, PeriodStarts) {
    using namespace DateExt;
    const QDateTime d = at(12, 15, 2010);
    // Counted from April, October to December is the third quarter.
    EXPECT_EQ(currentFiscalQtr(d), 3);
    EXPECT_EQ(startOfThisFiscalQuarter(d), at(10, 1, 2010));
    EXPECT_EQ(startOfThisFiscalYear(d), at(4, 1, 2010));
    EXPECT_EQ(startOfLastFiscalYear(d), at(4, 1, 2009));
    EXPECT_EQ(startOfNextFiscalQuarter(d), at(1, 1, 2011));
    const QDateTime feb = at(2, 10, 2011);
    // February lies in the fourth quarter of the fiscal year that began the April before, so the
    // year start falls in 2010.
    EXPECT_EQ(currentFiscalQtr(feb), 4);
    EXPECT_EQ(startOfThisFiscalQuarter(feb), at(1, 1, 2011));
    EXPECT_EQ(startOfThisFiscalYear(feb), at(4, 1, 2010));
    // A month before 3/31 is cut back to 2/28, and the day after that is 3/1.
    EXPECT_EQ(startOfDayAfterLastMonthToRelativeDate(at(3, 31, 2010)), at(3, 1, 2010));
    EXPECT_EQ(startOfDayAfterLastMonthToRelativeDate(d), at(11, 16, 2010));
    // Weeks run from Sunday to Saturday, so both ends of this one give the same Sunday.
    EXPECT_EQ(startOfThisWeek(at(12, 12, 2010)), at(12, 12, 2010));
    EXPECT_EQ(startOfThisWeek(at(12, 18, 2010)), at(12, 12, 2010));
    EXPECT_EQ(startOfDayAfterLastWeekToRelativeDate(d), at(12, 9, 2010));
    EXPECT_EQ(startOfDayAfterLastFiscalYearToRelativeDate(d), at(12, 16, 2009));
    // A time of day does not move the day.
    EXPECT_EQ(startOfToday(d.addSecs(23 * 3600)), d);
    PrefGetPref()->setFiscalBegin(2);
    // Three months back from 1/20 is 10/20, and the range begins the next day; the fiscal start
    // month does not shift it.
    EXPECT_EQ(startOfDayAfterLastFiscalQuarterToRelativeDate(at(1, 20, 2011)), at(10, 21, 2010));
}

TEST_F(DateExtTest, CalendarArithmeticAndZones) {
    using namespace DateExt;
    // The counts after the date run years, months, days, hours, minutes, seconds. A month after
    // 1/31 is cut back to 2/28.
    EXPECT_EQ(dateByAddingYears(at(1, 31, 2010), 0, 1, 0, 0, 0, 0), at(2, 28, 2010));
    EXPECT_EQ(dateByAddingYears(at(2, 29, 2012), 1, 0, 1, 1, 0, 0), at(3, 1, 2013).addSecs(3600));
    int y = 0, m = 0, dd = 0, h = 0, mi = 0, s = 0;
    // 3661 seconds are one hour, one minute and one second, so each of the six parts gets a value
    // that can be checked.
    yearsMonthsDaysSince(at(3, 5, 2011).addSecs(3661), at(1, 2, 2010), &y, &m, &dd, &h, &mi, &s);
    EXPECT_EQ((std::vector<int>{y, m, dd, h, mi, s}), (std::vector<int>{1, 2, 3, 1, 1, 1}));
    // With no place to put the years, they are folded into the months: one year and two months
    // become 14, negative because the order is reversed.
    yearsMonthsDaysSince(at(1, 2, 2010), at(3, 5, 2011), nullptr, &m, &dd, nullptr, nullptr, nullptr);
    EXPECT_EQ(m, -14);
    EXPECT_EQ(dd, -3);
    // A picker in a zone west of UTC shows 12/15 for midnight UTC of 12/15, and gives that instant back.
    const QTimeZone west("America/Los_Angeles");
    const QDateTime shown = dateWithComponentsFromTimeZone(at(12, 15, 2010), QTimeZone::utc(), west);
    EXPECT_EQ(shown.toTimeZone(west).date(), QDate(2010, 12, 15));
    EXPECT_EQ(dateWithComponentsFromTimeZone(shown, west, QTimeZone::utc()), at(12, 15, 2010));
    // The last field is the day of the year: 31 + 28 + 31 + 5 = 95, padded to three digits.
    EXPECT_EQ(
        descriptionWithCalendarFormat(at(4, 5, 2010).addSecs(13 * 3600 + 7 * 60), "%m/%d/%y %I:%M %p %j"),
        "04/05/10 01:07 PM 095");
    EXPECT_EQ(dateWithString("04/05/10", "%m/%d/%y"), at(4, 5, 2010));
    // Two-digit years in 2013: 1933-2032.
    SetTodayOverride(mdy(12, 15, 2013));
    EXPECT_EQ(dateWithString("04/05/28", "%m/%d/%y"), at(4, 5, 2028));
    EXPECT_EQ(dateWithString("04/05/33", "%m/%d/%y"), at(4, 5, 1933));
    SetTodayOverride(std::nullopt);
    // A day of 35 is refused, not rolled over into May.
    EXPECT_FALSE(dateWithString("04/35/10", "%m/%d/%y").isValid());
}

TEST_F(DateExtTest, EmptyDateFormatter) {
    EmptyDateFormatter f;
    EXPECT_EQ(f.stringForObjectValue(QVariant(DistantPast())), "");
    // A real date in 1929 shows as blank while 1/1/1930 is shown, so a blank field does not prove
    // that no date is stored.
    EXPECT_EQ(f.stringForObjectValue(QVariant(at(6, 1, 1929))), "");
    EXPECT_EQ(f.stringForObjectValue(QVariant()), "");
    EXPECT_EQ(f.stringForObjectValue(QVariant(QStringLiteral("12/15/10"))), "");
    EXPECT_EQ(f.stringForObjectValue(QVariant(at(1, 1, 1930))), "01/01/30");
    QVariant v;
    QString error;
    EXPECT_TRUE(f.getObjectValue(&v, QString(), &error));
    // Empty text reads as DistantPast, which is shown as empty text again.
    EXPECT_EQ(v.toDateTime(), DistantPast());
    EXPECT_TRUE(f.getObjectValue(&v, "12/15/10", &error));
    EXPECT_EQ(v.toDateTime(), at(12, 15, 2010));
    EXPECT_FALSE(f.getObjectValue(&v, "13/15/10", &error));
    EXPECT_FALSE(error.isEmpty());

    // Day first: shown and read day, month, year.
    IsAmericanDate = 0;
    // Built after the switch to day first; the formatter made earlier is kept for the typing
    // checks below.
    EmptyDateFormatter dayFirst;
    EXPECT_EQ(dayFirst.stringForObjectValue(QVariant(at(4, 5, 2010))), "05/04/10");
    EXPECT_TRUE(dayFirst.getObjectValue(&v, "05/04/10", &error));
    EXPECT_EQ(v.toDateTime(), at(4, 5, 2010));

    struct Row {
        const char* typed;
        bool accepted;
        // Null when no replacement is offered. A refused "12" offers "12/", which is how the slash
        // appears during typing, and "123" loses its third digit.
        const char* offered;
    };
    const Row rows[] = {
        {"1", true, nullptr},        {"12", false, "12/"},          {"123", false, "12/"},
        {"12/1", true, nullptr},     {"12/15", false, "12/15/"},    {"12/153", false, "12/15/"},
        {"12/15/10", true, nullptr}, {"12/15/201", false, nullptr}, {"1/2/3/4", true, nullptr},
    };
    for (const Row& r : rows) {
        // Made anew for each row, so an earlier offer cannot pass for one made now.
        QString offered;
        EXPECT_EQ(f.isPartialStringValid(r.typed, &offered, nullptr), r.accepted) << r.typed;
        EXPECT_EQ(offered, r.offered ? QString::fromLatin1(r.offered) : QString()) << r.typed;
    }
}

} // namespace
