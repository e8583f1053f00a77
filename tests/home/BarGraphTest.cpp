// The bar graphs' scale, period labels, bar and hover-box geometry and bar growth.

#include "home/BarGraph.h"
#include "core/values/DateText.h"
#include "home/GraphData.h"
#include "home/SnapshotDateRange.h"

#include "core/base/DateType.h"
#include "core/values/DateRanges.h"

#include <gtest/gtest.h>

using namespace home;
using namespace home::bargraph;

namespace {

// Checks the functions behind the bar graphs against worked numbers: the top of the scale and its
// labels, the bar frames drawn against that top, the hover box, the growth over time and the
// period labels. These take plain values and give plain results, so they are tested without a
// window. One test reads through GraphManager with no company open, to see how a failed read is
// reported and cached. The label tests fix today's date first, because the ranges they use are
// relative to it.
TEST(BarGraphTest, TheScaleRoundsTheMaximumUpToTwoDigits) {
    struct Case {
        std::vector<double> income, expense;
        double roundMax;
        QStringList labels;
    };
    // The largest value of both lists is rounded up to two significant digits and the labels are
    // its fifths: 12345 gives 13000 in steps of 2,600, and 0.456 gives 0.46, whose first fifth
    // 0.092 shows as 0.09.
    const Case cases[] = {
        {{12345}, {800}, 13000, {"2,600", "5,200", "7,800", "10,400", "13,000"}},
        {{1}, {3.2}, 3.2, {"0.64", "1.28", "1.92", "2.56", "3.2"}},
        {{100}, {}, 100, {"20", "40", "60", "80", "100"}},
        {{999}, {}, 1000, {"200", "400", "600", "800", "1,000"}},
        {{0.456}, {0.1}, 0.46, {"0.09", "0.18", "0.28", "0.37", "0.46"}},
        // Only refunds: no scale, the labels stay as they were.
        {{-50, -3}, {-7}, 0, {"", "", "", "", ""}},
        {{0}, {0}, 0, {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        const Scale s = ComputeScale(c.income, c.expense);
        EXPECT_NEAR(s.roundMax, c.roundMax, 1e-9) << c.roundMax;
        EXPECT_EQ(s.labels, c.labels) << c.roundMax;
    }
}

TEST(BarGraphTest, DataThatSumsToZeroIsNoData) {
    // Income and expense are summed together, so 50 and -50 cancel out although neither list is
    // empty.
    EXPECT_FALSE(HasData({50}, {-50}));
    EXPECT_FALSE(HasData({}, {}));
    EXPECT_TRUE(HasData({50}, {0}));
}

TEST(BarGraphTest, BarsMeetAtTheirTicksAndSmallValuesStillShow) {
    const QRectF x = XAxisFrame(QSizeF(470, 260));
    const double H = YAxisFrame(QSizeF(470, 260)).height();
    EXPECT_EQ(x, QRectF(70, 0, 400, 37));
    EXPECT_EQ(H, 200);
    // Heights are value / 100 * 200: 100 gives 200 and 50 gives 100. The value 0.01 would give
    // 0.02 and is raised to 5.
    const std::vector<BarPair> bars = BarFrames(x, H, {100, 0.01}, {50, -20}, 100);
    ASSERT_EQ(bars.size(), 2u);
    // Ticks at 1/3 and 2/3 of the axis; w = min(400/2, 20) = 20, gap trunc(12) / 2 = 6.
    const double t1 = 70 + 400.0 / 3;
    // The income bar runs from t1 - 14 to t1, where the expense bar begins, so the pair touches at
    // the tick and the gap falls on the outer side.
    EXPECT_DOUBLE_EQ(bars[0].income.x(), t1 - 20 + 6);
    EXPECT_DOUBLE_EQ(bars[0].income.width(), 14);
    EXPECT_DOUBLE_EQ(bars[0].expense.x(), t1);
    EXPECT_DOUBLE_EQ(bars[0].income.y(), 37);
    EXPECT_DOUBLE_EQ(bars[0].income.height(), 200);
    EXPECT_DOUBLE_EQ(bars[0].expense.height(), 100);
    EXPECT_DOUBLE_EQ(bars[1].income.height(), 5);  // tiny but positive
    EXPECT_DOUBLE_EQ(bars[1].expense.height(), 0); // a refund draws nothing
    // A zero top of the scale draws no bar at all.
    EXPECT_DOUBLE_EQ(BarFrames(x, H, {0}, {0}, 0)[0].income.height(), 0);
}

TEST(BarGraphTest, TheHoverBoxFlipsLeftNearTheRightEdge) {
    EXPECT_EQ(HoverBoxFrame(QPointF(100, 50), QStringLiteral("1,234.00"), 400), QRectF(100, 50, 64, 16));
    // The box is 64 wide: from 350 it would reach 414, past the limit of 400, so it ends at the
    // pointer instead and starts at 350 - 64 = 286.
    EXPECT_EQ(HoverBoxFrame(QPointF(350, 50), QStringLiteral("1,234.00"), 400), QRectF(286, 50, 64, 16));
    EXPECT_EQ(AmountText(-1234.5), QStringLiteral("1,234.50"));
}

// The values fit a growth that lasts 0.2 and starts 0.02 later for each further bar: bar 3 is
// still at 0 at 0.06 and full at 0.26.
TEST(BarGraphTest, BarsGrowOneAfterAnother) {
    EXPECT_EQ(BarGrowth(0, 0), 0);
    EXPECT_EQ(BarGrowth(0, 0.2), 1);
    EXPECT_EQ(BarGrowth(3, 0.06), 0);
    EXPECT_GT(BarGrowth(3, 0.07), 0);
    EXPECT_LT(BarGrowth(3, 0.25), 1);
    EXPECT_EQ(BarGrowth(3, 0.26), 1);
}

// Without a company nothing can be read: the answer is marked as not whole, so that no graph draws it as a
// figure, and it is still cached as the empty list it is.
TEST(BarGraphTest, AReadThatCannotBeMadeIsNotWhole) {
    GraphManager m;
    // Starts as true, so the check below proves that the read itself cleared it.
    bool ok = true;
    EXPECT_TRUE(m.cashBasisIncome(QDate(2026, 1, 1), QDate(2026, 2, 1), &ok).empty());
    EXPECT_FALSE(ok);
    ok = true;
    m.accrualBasisExpense(QDate(2026, 1, 1), QDate(2026, 2, 1), &ok);
    EXPECT_FALSE(ok);
    // The cache is asked by the start date alone, and an empty list still counts as an entry.
    EXPECT_TRUE(m.cachedExpense(QDate(2026, 1, 1)));
}

class BarGraphLabelTest : public ::testing::Test {
protected:
    void SetUp() override { SetTodayOverride(DateFromQDate(QDate(2026, 3, 5))); }
    // Clears the fixed date, which would otherwise stay in force for tests that run later.
    void TearDown() override { SetTodayOverride(std::nullopt); }
};

TEST_F(BarGraphLabelTest, PeriodsAreLabelledByTheirRange) {
    TFCSDateRange month(QStringLiteral("This Month"), kDTCritThisMonth, 0);
    EXPECT_EQ(PeriodLabel(month, QDate(2026, 3, 5), QDate(2026, 3, 5)), QStringLiteral("Mar 5"));
    // A period of one day shows a single date; a longer one shows both ends on two lines.
    EXPECT_EQ(PeriodLabel(month, QDate(2026, 3, 1), QDate(2026, 3, 4)), QStringLiteral("Mar 1 thru\nMar 4"));

    TFCSDateRange year(QStringLiteral("This Year"), kDTCritThisYear, 0);
    year.setShowYear(true);
    // With the year switched on, January and December carry it and June does not, so the year
    // stands at the ends of the axis.
    EXPECT_EQ(PeriodLabel(year, QDate(2026, 1, 1), QDate(2026, 1, 31)), QStringLiteral("Jan\n2026"));
    EXPECT_EQ(PeriodLabel(year, QDate(2026, 6, 1), QDate(2026, 6, 30)), QStringLiteral("Jun"));
    EXPECT_EQ(PeriodLabel(year, QDate(2026, 12, 1), QDate(2026, 12, 31)), QStringLiteral("Dec\n2026"));
    year.setShowYear(false);
    EXPECT_EQ(PeriodLabel(year, QDate(2026, 1, 1), QDate(2026, 1, 31)), QStringLiteral("Jan"));

    TFCSDateRange week(QStringLiteral("This Week"), kDTCritThisWeek, 0);
    // Within a week the weekday is enough; 5 March 2026 is a Thursday.
    EXPECT_EQ(PeriodLabel(week, QDate(2026, 3, 5), QDate(2026, 3, 5)), QStringLiteral("Thu"));
    TFCSDateRange today(QStringLiteral("Today"), kDTCritToday, 0);
    today.setShowYear(true);
    EXPECT_EQ(PeriodLabel(today, QDate(2026, 3, 5), QDate(2026, 3, 5)),
              QStringLiteral("Thursday March 5, 2026"));
    today.setShowYear(false);
    EXPECT_EQ(PeriodLabel(today, QDate(2026, 3, 5), QDate(2026, 3, 5)), QStringLiteral("Thursday March 5"));
    TFCSDateRange custom(QStringLiteral("Custom"), QDate(2026, 2, 1), QDate(2026, 3, 5));
    EXPECT_EQ(PeriodLabel(custom, QDate(2026, 2, 1), QDate(2026, 3, 5)),
              DateToNSString(QDate(2026, 2, 1)) + QStringLiteral(" - ") + DateToNSString(QDate(2026, 3, 5)));
    TFCSDateRange next(QStringLiteral("Next Month"), kDTCritNextMonth, 0);
    // A range with no label form gives a null string, which is stricter than an empty one.
    EXPECT_TRUE(PeriodLabel(next, QDate(2026, 4, 1), QDate(2026, 4, 30)).isNull());
}

} // namespace
