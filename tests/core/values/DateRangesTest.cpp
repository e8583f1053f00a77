/*
 * Checks how period codes turn into date ranges, how two ranges combine, which period comes before
 * a given one, and how dates map to running period numbers and back. Much of this depends on
 * today, on the fiscal and tax start months and on the year-to-date setting, so the fixture fixes
 * all of them and restores them afterwards. Some tests change these settings partway, so their
 * statements cannot be reordered freely. Results that would leave 1928-2099 are held at its first
 * or last day.
 */
#include "core/values/DateRanges.h"

#include <gtest/gtest.h>

#include "prefs/Prefs.h"

namespace {

// Day comes first in the packed form and the year is counted from 1900, so 2010 is stored as 110.
DateType mdy(int m, int d, int fullYear) {
    return DateType(d, m, fullYear - 1900);
}

// A null date gets a word of its own, and months and days are not padded, so the expected ranges
// read 1/8/2011 and not 01/08/2011.
std::string show(DateType d) {
    return d.IsZero() ? std::string("null")
                      : std::to_string(d.GetMonth()) + "/" + std::to_string(d.GetDay()) + "/" +
                            std::to_string(d.GetFullYear());
}

// Wednesday 12/15/2010, a fiscal year from April, the income-tax year from January.
class DateRangesTest : public testing::Test {
protected:
    // Both settings are copied before the body overwrites them.
    DateRangesTest() : saved_(*PrefGetPref()), savedYtd_(YTDFullMonth) {
        SetTodayOverride(mdy(12, 15, 2010));
        PrefGetPref()->setFiscalBegin(4);
        PrefGetPref()->setTaxBegin(1);
        YTDFullMonth = 0;
    }
    ~DateRangesTest() override {
        SetTodayOverride(std::nullopt);
        *PrefGetPref() = saved_;
        YTDFullMonth = savedYtd_;
    }
    // ExpandDateCrit writes the range into the criterion it is given. Turning the result into text
    // makes a failed row readable, and the dates default to null because most codes are tried
    // without any.
    static std::string expand(int code, int kind, DateType from = {}, DateType to = {}) {
        DateCritType c{int16_t(code), int16_t(kind), from, to};
        ExpandDateCrit(&c);
        return show(c.from) + "-" + show(c.to);
    }
    Prefs saved_;
    uint8_t savedYtd_;
};

TEST_F(DateRangesTest, ExpandsPeriodCodes) {
    struct Row {
        int code, kind;
        const char* range;
    };
    // With today on Wednesday 12/15, code 22 runs from last week's Sunday to its Wednesday, 12/5
    // to 12/8, and code 24 covers the previous quarter up to the matching day, 9/15. Code 15 takes
    // four whole weeks from this Sunday, ending 1/8. In the year codes kind 0 means January; kinds
    // 1 and 2 both give the year from April here. Quarters from April fall on the calendar ones,
    // so the kind makes no difference to them in this table.
    const Row rows[] = {
        {0, 0, "null-null"},
        {1, 0, "12/15/2010-12/15/2010"},
        {2, 0, "12/12/2010-12/18/2010"},
        {3, 0, "12/1/2010-12/31/2010"},
        {4, 0, "10/1/2010-12/31/2010"},
        {4, 1, "10/1/2010-12/31/2010"},
        {4, 3, "10/1/2010-12/31/2010"},
        {5, 0, "1/1/2010-12/31/2010"},
        {5, 1, "4/1/2010-3/31/2011"},
        {5, 2, "4/1/2010-3/31/2011"},
        {6, 1, "4/1/2010-12/15/2010"},
        {7, 0, "12/14/2010-12/14/2010"},
        {8, 0, "12/5/2010-12/11/2010"},
        {9, 0, "11/1/2010-11/30/2010"},
        {10, 0, "7/1/2010-9/30/2010"},
        {10, 1, "7/1/2010-9/30/2010"},
        {11, 0, "1/1/2009-12/31/2009"},
        {11, 1, "4/1/2009-3/31/2010"},
        {12, 0, "1/1/2009-12/15/2009"},
        {12, 1, "4/1/2009-12/15/2009"},
        {14, 0, "12/19/2010-12/25/2010"},
        {15, 0, "12/12/2010-1/8/2011"},
        {16, 0, "1/1/2011-1/31/2011"},
        {17, 0, "1/1/2011-3/31/2011"},
        {17, 1, "1/1/2011-3/31/2011"},
        {18, 0, "1/1/2011-12/31/2011"},
        {18, 1, "4/1/2011-3/31/2012"},
        {19, 0, "12/12/2010-12/15/2010"},
        {20, 0, "12/1/2010-12/15/2010"},
        {21, 1, "10/1/2010-12/15/2010"},
        {22, 0, "12/5/2010-12/8/2010"},
        {23, 0, "11/1/2010-11/15/2010"},
        {24, 0, "7/1/2010-9/15/2010"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(expand(r.code, r.kind), r.range) << "code " << r.code << " kind " << r.kind;

    // Code 13 takes the caller's dates and fills a missing end with today; with both missing, the
    // range is today alone.
    EXPECT_EQ(expand(13, 0), "12/15/2010-12/15/2010");
    EXPECT_EQ(expand(13, 0, mdy(1, 2, 2010)), "1/2/2010-12/15/2010");
    EXPECT_EQ(expand(-1, 0, mdy(1, 2, 2010), mdy(1, 3, 2010)), "1/2/2010-1/3/2010");
    // An unknown code leaves the dates as they were, including the null end.
    EXPECT_EQ(expand(99, 0, mdy(1, 2, 2010)), "1/2/2010-null");
    EXPECT_STREQ(DateCritKey(3), "DTCRIT_THISMONTH");
    EXPECT_STREQ(DateCritKey(-1), "DTCRIT_NO_DATE");
    // One past the last known code gives a null pointer, so a caller must check before using the
    // key as text.
    EXPECT_EQ(DateCritKey(25), nullptr);

    // With this setting on, a year to date runs to the end of the month, 12/31 instead of 12/15.
    YTDFullMonth = 1;
    EXPECT_EQ(expand(6, 1), "4/1/2010-12/31/2010");
    EXPECT_EQ(expand(12, 0), "1/1/2009-12/31/2009");
}

TEST_F(DateRangesTest, MonthEndsAndTheEdgesOfTheRange) {
    SetTodayOverride(mdy(3, 31, 2010));
    // The 31st has no match in February, so the end is cut back to the 28th.
    EXPECT_EQ(expand(23, 0), "2/1/2010-2/28/2010");
    SetTodayOverride(mdy(5, 31, 2010));
    // May is the second month of its quarter, so the match is February, the second month of the
    // quarter before, again cut back to its last day.
    EXPECT_EQ(expand(24, 0), "1/1/2010-2/28/2010");
    // A fiscal year from November: the year of 2/10/2011 began 11/1/2010.
    PrefGetPref()->setFiscalBegin(11);
    SetTodayOverride(mdy(2, 10, 2011));
    // Quarters from November begin in November, February, May and August, so here the fiscal
    // quarter no longer matches a calendar one.
    EXPECT_EQ(expand(4, 1), "2/1/2011-4/30/2011");
    EXPECT_EQ(expand(5, 1), "11/1/2010-10/31/2011");
    EXPECT_EQ(expand(10, 1), "11/1/2010-1/31/2011");
    PrefGetPref()->setFiscalBegin(4);
    // Nothing falls outside 1928-2099.
    SetTodayOverride(mdy(2, 10, 1928));
    // This fiscal year began in April 1927; its start is held at 1/1/1928 while its end stays in
    // place.
    EXPECT_EQ(expand(5, 1), "1/1/1928-3/31/1928");
    // The year before lies wholly outside, so both ends land on the first day, giving a one-day
    // range rather than a null one.
    EXPECT_EQ(expand(11, 0), "1/1/1928-1/1/1928");
    EXPECT_EQ(expand(8, 0), "1/29/1928-2/4/1928");
    SetTodayOverride(mdy(12, 30, 2027));
    EXPECT_EQ(expand(18, 0), "1/1/2028-12/31/2028");
    EXPECT_EQ(expand(5, 1), "4/1/2027-3/31/2028");
    EXPECT_EQ(expand(14, 0), "1/2/2028-1/8/2028");
    SetTodayOverride(mdy(12, 30, 2099));
    // The same happens at the top: 2100 shrinks to the last day of 2099.
    EXPECT_EQ(expand(18, 0), "12/31/2099-12/31/2099");
    EXPECT_EQ(expand(5, 1), "4/1/2099-12/31/2099");
    EXPECT_EQ(expand(14, 0), "12/31/2099-12/31/2099");
}

TEST_F(DateRangesTest, CombinesCriteria) {
    DateCritType out;
    const DateCritType month{3, 0, {}, {}}, week{2, 0, {}, {}};
    // The week of 12/12 lies inside December, so the narrower criterion is kept with its own code,
    // whichever comes first.
    EXPECT_TRUE(DateCritAnd(&out, month, week));
    EXPECT_EQ(out.code, 2);
    EXPECT_TRUE(DateCritAnd(&out, week, month));
    EXPECT_EQ(out.code, 2);

    const DateCritType a{13, 0, mdy(11, 1, 2010), mdy(11, 20, 2010)},
        b{13, 0, mdy(11, 15, 2010), mdy(12, 10, 2010)};
    // Neither range holds the other, so the result is a custom range from the later start to the
    // earlier end.
    EXPECT_TRUE(DateCritAnd(&out, a, b));
    EXPECT_EQ(out.code, 13);
    EXPECT_EQ(show(out.from) + "-" + show(out.to), "11/15/2010-11/20/2010");

    const DateCritType c{13, 0, mdy(11, 1, 2010), mdy(11, 10, 2010)},
        d{13, 0, mdy(11, 15, 2010), mdy(11, 20, 2010)};
    // The cleared result looks just like an open range, code 0 with null dates, so the return
    // value is what tells "nothing in common" from "no limit".
    EXPECT_FALSE(DateCritAnd(&out, c, d));
    EXPECT_EQ(out.code, 0);
    EXPECT_TRUE(out.from.IsZero() && out.to.IsZero());

    // Equal codes are not expanded, even though the kinds differ: the dates of 2000 come through
    // although the code means this month.
    const DateCritType q1{3, 1, mdy(1, 1, 2000), mdy(1, 2, 2000)}, q2{3, 0, {}, {}};
    EXPECT_TRUE(DateCritAnd(&out, q1, q2));
    EXPECT_EQ(out.from, mdy(1, 1, 2000)); // the first, unchanged

    // An open range gives way to the other's dates.
    const DateCritType all{0, 0, {}, {}}, thisMonth{3, 0, mdy(12, 1, 2010), mdy(12, 31, 2010)};
    EXPECT_TRUE(DateCritAnd(&out, all, thisMonth));
    EXPECT_EQ(show(out.from) + "-" + show(out.to), "12/1/2010-12/31/2010");
}

TEST_F(DateRangesTest, PeriodBefore) {
    struct Row {
        DateType from, to;
        const char* before;
    };
    // Whole months move back by their own number: the 18 months from 1/1/2010 are preceded by the
    // 18 from 7/1/2008. Half months step to the neighbouring half, so 12/1-12/15 gives
    // 11/16-11/30, fifteen days ending on a month's end. Month ends follow the calendar, hence
    // 2/29 in 2012. A week moves by seven days.
    const Row rows[] = {
        {mdy(4, 1, 2010), mdy(6, 30, 2010), "1/1/2010-3/31/2010"},
        {mdy(1, 1, 2010), mdy(12, 31, 2010), "1/1/2009-12/31/2009"},
        {mdy(1, 1, 2009), mdy(12, 31, 2010), "1/1/2007-12/31/2008"},
        {mdy(4, 1, 2010), mdy(3, 31, 2011), "4/1/2009-3/31/2010"},
        {mdy(1, 1, 2010), mdy(6, 30, 2011), "7/1/2008-12/31/2009"},
        {mdy(5, 1, 2010), mdy(7, 31, 2010), "2/1/2010-4/30/2010"},
        {mdy(12, 1, 2010), mdy(12, 15, 2010), "11/16/2010-11/30/2010"},
        {mdy(12, 16, 2010), mdy(12, 31, 2010), "12/1/2010-12/15/2010"},
        {mdy(12, 5, 2010), mdy(12, 11, 2010), "11/28/2010-12/4/2010"},
        {mdy(3, 1, 2012), mdy(3, 31, 2012), "2/1/2012-2/29/2012"},
        {mdy(1, 1, 1928), mdy(12, 31, 1928), "1/1/1928-1/1/1928"},
    };
    for (const Row& r : rows) {
        // Works on copies because the call overwrites both dates, and the originals are needed for
        // the failure message.
        DateType from = r.from, to = r.to;
        GenericPrevPeriod(&from, &to);
        EXPECT_EQ(show(from) + "-" + show(to), r.before) << show(r.from) << "-" << show(r.to);
    }
    // Fiscal quarters of a year from February: May-July is one of them but not a calendar quarter.
    PrefGetPref()->setFiscalBegin(2);
    DateType from = mdy(5, 1, 2010), to = mdy(7, 31, 2010);
    GenericPrevPeriod(&from, &to);
    EXPECT_EQ(show(from) + "-" + show(to), "2/1/2010-4/30/2010");
}

TEST_F(DateRangesTest, PeriodNumbers) {
    // Months are numbered from January 1901.
    EXPECT_EQ(DateToMonth(DateType(1, 1, 1)), 0);
    // Quarters are numbered from 1900 instead, four to a year: 4 * 110 + 0 = 440. A month number
    // divided by three is therefore not a quarter number.
    EXPECT_EQ(DateToQuarter(mdy(1, 1, 2010)), 440);
    EXPECT_EQ(MonthToDate(-1, false), LowDate());
    // The second argument picks the end of the period: true gives its last day, false its first.
    EXPECT_EQ(MonthToDate(DateToMonth(mdy(2, 10, 2012)), true), mdy(2, 29, 2012));
    EXPECT_EQ(QuarterToDate(512, true), mdy(3, 31, 2028));
    EXPECT_EQ(QuarterToDate(4 * 200, true), HighDate());
    EXPECT_EQ(QuarterToDate(440, true), mdy(3, 31, 2010));
    // A fiscal quarter is numbered by the year its fiscal year began in, so March 2010 is index 3
    // of 2009, and the next day starts index 0 of 2010.
    EXPECT_EQ(DateToFiscalQuarter(mdy(3, 31, 2010)), 4 * 109 + 3);
    EXPECT_EQ(DateToFiscalQuarter(mdy(4, 1, 2010)), 4 * 110 + 0);
    EXPECT_EQ(FiscalQuarterToDate(4 * 109 + 3, false), mdy(1, 1, 2010));
    EXPECT_EQ(FiscalQuarterToDate(4 * 109 + 3, true), mdy(3, 31, 2010));
    EXPECT_EQ(DateToIncomeTaxQuarter(mdy(5, 1, 2010)), 441);
    EXPECT_EQ(IncomeTaxQuarterToDate(441, true), mdy(6, 30, 2010));

    const DateType sunday = mdy(12, 12, 2010);
    // Going to a number and back loses the day within the period, which is how a date is moved to
    // the start or end of its week.
    EXPECT_EQ(WeekToDate(DateToWeek(mdy(12, 15, 2010)), false), sunday);
    EXPECT_EQ(WeekToDate(DateToWeek(sunday), true), mdy(12, 18, 2010));
    EXPECT_EQ(DateToHalfMonth(DateType(1, 1, 1)), 0);
    // The second half starts on the 16th and runs to the month's end, whatever its length.
    EXPECT_EQ(HalfMonthToDate(DateToHalfMonth(mdy(2, 20, 2012)), false), mdy(2, 16, 2012));
    EXPECT_EQ(HalfMonthToDate(DateToHalfMonth(mdy(2, 20, 2012)), true), mdy(2, 29, 2012));
    EXPECT_EQ(HalfMonthToDate(DateToHalfMonth(mdy(2, 2, 2012)), true), mdy(2, 15, 2012));
    EXPECT_EQ(LastDateOfMonth(DateToMonth(mdy(4, 3, 2010))), mdy(4, 30, 2010));
    EXPECT_EQ(LastDateOfMonth(99999), HighDate());

    EXPECT_EQ(BeginningOfYear(mdy(2, 10, 2010), 1), mdy(4, 1, 2009));
    // Here kind 2 follows the income-tax start in January, unlike the year codes above, where it
    // gave the year from April.
    EXPECT_EQ(BeginningOfYear(mdy(2, 10, 2010), 2), mdy(1, 1, 2010));
    EXPECT_EQ(EndOfYear(mdy(2, 10, 2010), 1), mdy(3, 31, 2010));
    EXPECT_EQ(EndOfYear(mdy(2, 10, 2010), 0), mdy(12, 31, 2010));
    // Years of a kind that reach outside the range keep to it.
    EXPECT_EQ(BeginningOfYear(mdy(2, 10, 1928), 1), LowDate());
    EXPECT_EQ(EndOfYear(mdy(5, 10, 2027), 1), mdy(3, 31, 2028)) << "a fiscal year that starts in 2027 ends";
    EXPECT_EQ(EndOfYear(mdy(5, 10, 2099), 1), HighDate());
    DateType d = mdy(2, 10, 1928);
    // Changes its argument in place. The fiscal year of 2/10/1928 began in 1927, so the result is
    // held at the earliest date.
    FirstDateOfFisYear(d);
    EXPECT_EQ(d, LowDate());
    d = mdy(2, 10, 2011);
    FirstDateOfIncomeTaxYear(d);
    EXPECT_EQ(d, mdy(1, 1, 2011));
}

} // namespace
