// The snapshot's named periods: expansion for today, stepping, the fiscal-year change and the lists.

#include "home/SnapshotDateRange.h"

#include "core/base/CorePrefs.h"
#include "core/base/DateType.h"
#include "core/base/NotifyNames.h"

#include <gtest/gtest.h>

using namespace home;

namespace {

// A preferences source with one value a test can move, the month in which the fiscal year begins.
// The others are constants, so any change in a range after a preferences notice comes from begin
// alone.
class FiscalPrefs : public CorePrefsSource {
public:
    bool autoDecimal() const override { return false; }
    bool timeFormat() const override { return false; }
    uint8_t timeUnit() const override { return 0; }
    int16_t fiscalBegin() const override { return begin; }
    int16_t taxBegin() const override { return 1; }
    TFBitMap* oneTimeMsgMap() const override { return nullptr; }
    // A month number from 1. With 1 the fiscal year is the calendar year; with 7 it runs from July
    // 1 to June 30.
    int16_t begin = 1;
};

class SnapshotDateRangeTest : public ::testing::Test {
protected:
    // Both hooks are global, not part of the fixture. The span callback returns false, which
    // stands for a company without transactions, so a range over all dates has nothing to measure
    // unless a test installs its own callback.
    void SetUp() override {
        SetCorePrefsSource(&prefs);
        SetTransDateSpanForTesting([](QDate&, QDate&) { return false; });
    }
    // The source must be cleared here, because prefs is a member and is destroyed with the fixture
    // while the global pointer would still refer to it. Clearing the date override and the span
    // callback keeps one test's settings out of the next.
    void TearDown() override {
        SetCorePrefsSource(nullptr);
        SetTodayOverride(std::nullopt);
        SetTransDateSpanForTesting({});
    }
    // Call this before building a range, since the named periods are worked out from this date.
    static void today(int y, int m, int d) { SetTodayOverride(DateFromQDate(QDate(y, m, d))); }
    FiscalPrefs prefs;
};

TEST_F(SnapshotDateRangeTest, ThisMonthFromAThursdayStepsToSundayThenByWeeksAndEndsTheDayAfter) {
    today(2021, 4, 14); // April 2021 begins on a Thursday and has 30 days
    TFCSDateRange range(QStringLiteral("This Month"), kDTCritThisMonth, 0);
    EXPECT_EQ(range.startDate(), QDate(2021, 4, 1));
    EXPECT_EQ(range.endDate(), QDate(2021, 4, 30));
    EXPECT_EQ(range.stopDate(), QDate(2021, 5, 1));
    // The first step goes only to Sunday, April 4, so later steps are whole calendar weeks. A week
    // after April 25 would be May 2, past the stop date, so the last step is cut to May 1.
    const QDate steps[] = {{2021, 4, 4}, {2021, 4, 11}, {2021, 4, 18}, {2021, 4, 25}, {2021, 5, 1}};
    for (const QDate& step : steps)
        EXPECT_EQ(range.nextDate(), step);
    EXPECT_EQ(range.curDate(), QDate(2021, 5, 1));
    // The graphs' walk: the same five periods, and it ends.
    const auto periods = range.periods();
    ASSERT_EQ(periods.size(), 5u);
    EXPECT_EQ(periods.front().first, QDate(2021, 4, 1));
    EXPECT_EQ(periods.back().second, QDate(2021, 5, 1));
}

TEST_F(SnapshotDateRangeTest, LengthsAndDayStepsOfNamedPeriods) {
    today(2012, 3, 15);
    const struct {
        const char* name;
        int16_t macro;
        QDate start, end, firstStep;
        int years, months, days;
    } rows[] = {
        {"This Year-to-date", kDTCritThisYTD, {2012, 1, 1}, {2012, 3, 15}, {2012, 2, 1}, 0, 2, 14},
        {"This Year", kDTCritThisYear, {2012, 1, 1}, {2012, 12, 31}, {2012, 2, 1}, 0, 11, 30},
        {"Today", kDTCritToday, {2012, 3, 15}, {2012, 3, 15}, {2012, 3, 16}, 0, 0, 0},
        {"Yesterday", kDTCritYesterday, {2012, 3, 14}, {2012, 3, 14}, {2012, 3, 15}, 0, 0, 0},
        {"Last Year", kDTCritLastYear, {2011, 1, 1}, {2011, 12, 31}, {2011, 2, 1}, 0, 11, 30},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TFCSDateRange range(QString::fromLatin1(row.name), row.macro, 0);
        EXPECT_EQ(range.startDate(), row.start);
        EXPECT_EQ(range.endDate(), row.end);
        // The three values together are the distance from start to end, with the end day itself
        // not counted. January 1 to March 15 is 2 months and 14 days; a full year is 11 months and
        // 30 days, and a single day is all zeros.
        EXPECT_EQ(range.yearsDiff(), row.years);
        EXPECT_EQ(range.monthsDiff(), row.months);
        EXPECT_EQ(range.daysDiff(), row.days);
        EXPECT_EQ(range.nextDate(), row.firstStep);
    }
}

TEST_F(SnapshotDateRangeTest, PeriodsThatDoNotStepEndTheWalk) {
    today(2012, 3, 15);
    TFCSDateRange next(QStringLiteral("Next Week"), kDTCritNextWeek, 0);
    // For this period the step returns the start date again, so a loop waiting for the stop date
    // would not end. The empty list from periods() tells a caller that there is nothing to walk.
    EXPECT_EQ(next.nextDate(), next.startDate());
    EXPECT_TRUE(next.periods().empty());
    // "All Dates" and custom ranges are one step.
    TFCSDateRange custom(QStringLiteral("c"), QDate(2012, 1, 5), QDate(2012, 3, 31));
    ASSERT_EQ(custom.periods().size(), 1u);
    // One step covers the whole range and lands on the stop date, the day after March 31.
    EXPECT_EQ(custom.nextDate(), QDate(2012, 4, 1));
}

TEST_F(SnapshotDateRangeTest, FiscalStartChangeReexpandsFiscalRangesOnly) {
    today(2012, 3, 15);
    DateRangeList list = StandardDateRanges();
    // The test reaches both ranges by position, so the names are checked first; a reordered list
    // fails there and not in the date checks.
    TFCSDateRange& fiscalYear = *list[11];
    TFCSDateRange& year = *list[9];
    ASSERT_EQ(fiscalYear.name(), QStringLiteral("This Fiscal Year"));
    ASSERT_EQ(year.name(), QStringLiteral("This Year"));
    EXPECT_EQ(fiscalYear.startDate(), QDate(2012, 1, 1));
    // Moves this range off its start, to February 1. If the notice re-expanded it, the position
    // would fall back to January 1 and the last check would show it.
    year.nextDate();
    prefs.begin = 7;
    // Changing begin announces nothing by itself; the ranges learn of it through this notice.
    NotificationCenter::defaultCenter().post(TFNotice{NOTIFY_PREFSCHANGED.toString(), {}, {}});
    // With a July start, March 15, 2012 lies in the fiscal year that began in July 2011.
    EXPECT_EQ(fiscalYear.startDate(), QDate(2011, 7, 1));
    EXPECT_EQ(fiscalYear.endDate(), QDate(2012, 6, 30));
    EXPECT_EQ(fiscalYear.stopDate(), QDate(2012, 7, 1));
    // Re-expansion also puts the position back to the new start.
    EXPECT_EQ(fiscalYear.curDate(), QDate(2011, 7, 1));
    EXPECT_EQ(fiscalYear.monthsDiff(), 11);
    EXPECT_EQ(year.startDate(), QDate(2012, 1, 1));
    EXPECT_EQ(year.curDate(), QDate(2012, 2, 1)); // untouched
}

TEST_F(SnapshotDateRangeTest, ListsHoldTheNamedPeriodsAndTheCustomEntry) {
    today(2012, 3, 15);
    const DateRangeList standard = StandardDateRanges();
    ASSERT_EQ(standard.size(), 26u);
    EXPECT_EQ(standard[kThisYearPosition]->name(), QStringLiteral("This Year"));
    EXPECT_EQ(standard[25]->name(), QStringLiteral("Last Fiscal Year-to-date"));

    // Saved dates are used only when both can be read, are in order and lie within the accepted
    // years. Anything else yields the plain "Custom..." entry and not an error. The rows sit close
    // to the limits: a start at the end of 1927 and an end on January 1, 2100 are refused, while
    // December 31, 2099 is accepted.
    const struct {
        QVariantMap saved;
        const char* last;
    } rows[] = {
        {CustomDateSaveInfo({2012, 4, 1}, {2012, 6, 30}), "Custom: 04/01/12 - 06/30/12"},
        {{}, "Custom..."},
        {CustomDateSaveInfo({2012, 6, 30}, {2012, 4, 1}), "Custom..."}, // end before start
        {CustomDateSaveInfo({1927, 12, 31}, {2012, 4, 1}), "Custom..."},
        {CustomDateSaveInfo({2012, 4, 1}, {2027, 12, 31}), "Custom: 04/01/12 - 12/31/27"},
        {CustomDateSaveInfo({2028, 1, 1}, {2031, 6, 30}), "Custom: 01/01/28 - 06/30/31"},
        {CustomDateSaveInfo({2099, 1, 1}, {2099, 12, 31}), "Custom: 01/01/99 - 12/31/99"},
        {CustomDateSaveInfo({2099, 1, 1}, {2100, 1, 1}), "Custom..."},
        {{{QStringLiteral("startDate"), QStringLiteral("x")}, {QStringLiteral("endDate"), 5}}, "Custom..."},
    };
    for (const auto& row : rows) {
        const DateRangeList extended = ExtendedDateRanges(row.saved);
        // The 26 standard periods come first, then "All Dates" at 26 and the custom entry at 27,
        // so positions in the standard list hold in this one too.
        ASSERT_EQ(extended.size(), 28u);
        EXPECT_EQ(extended[26]->name(), QStringLiteral("All Dates"));
        EXPECT_EQ(extended[27]->name(), QString::fromLatin1(row.last));
        EXPECT_EQ(extended[27]->dateCritType(), kDTCritCustom);
    }
    const DateRangeList saved = ExtendedDateRanges(CustomDateSaveInfo({2012, 4, 1}, {2012, 6, 30}));
    EXPECT_EQ(saved[27]->startDate(), QDate(2012, 4, 1));
    EXPECT_EQ(saved[27]->stopDate(), QDate(2012, 7, 1));
    EXPECT_EQ(CustomRangeName({2012, 1, 5}, {2012, 3, 31}), QStringLiteral("Custom: 01/05/12 - 03/31/12"));
}

TEST_F(SnapshotDateRangeTest, AllDatesSpansTheTransactionsOrIsToday) {
    today(2012, 3, 15);
    TFCSDateRange none(QStringLiteral("All Dates"), kDTCritAll, 0);
    EXPECT_EQ(none.startDate(), QDate(2012, 3, 15));
    EXPECT_EQ(none.endDate(), QDate(2012, 3, 15));
    // The range shows today's date, but its criterion stays open at both ends, so it does not
    // limit a query to that one day.
    EXPECT_FALSE(none.dateCrit().from.Get() || none.dateCrit().to.Get());
    // Installed before the second range is built, since the span supplies its start and end.
    SetTransDateSpanForTesting([](QDate& first, QDate& last) {
        first = QDate(2010, 2, 3);
        last = QDate(2012, 1, 9);
        return true;
    });
    TFCSDateRange some(QStringLiteral("All Dates"), kDTCritAll, 0);
    EXPECT_EQ(some.startDate(), QDate(2010, 2, 3));
    EXPECT_EQ(some.stopDate(), QDate(2012, 1, 10));
    EXPECT_EQ(some.nextDate(), some.stopDate());
}

} // namespace
