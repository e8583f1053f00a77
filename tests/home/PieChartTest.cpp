// The pies' fold into "Other", their wedges' angles and colours, the hit test and the amount box.

#include "home/PieChart.h"

#include <gtest/gtest.h>

using namespace home::pie;

namespace {

std::vector<Item> items(std::initializer_list<std::pair<const char*, double>> sums) {
    std::vector<Item> out;
    for (auto [name, sum] : sums)
        out.push_back(Item{sum, QString::fromLatin1(name), {}, false});
    return out;
}

QStringList names(const Shown& s) {
    QStringList out;
    for (const Item& i : s.items)
        out << i.name + QLatin1Char('=') + QString::number(i.sum);
    return out;
}

TEST(PieChartTest, SmallItemsFoldIntoOtherDrawnLast) {
    struct Case {
        std::vector<Item> in;
        QStringList shown;
    };
    const Case cases[] = {
        // 0.5 of 100 is 0.5 %: folded; exactly 1 % stays.
        {items({{"A", 0.5}, {"B", 98.5}, {"C", 1}}), {"B=98.5", "C=1", "Other=0.5"}},
        // Every item at 1 % or more: no "Other".
        {items({{"A", 50}, {"B", 50}}), {"A=50", "B=50"}},
        // A small refund folds with its absolute value.
        {items({{"A", 200}, {"R", -1}, {"S", 1}}), {"A=200", "Other=2"}},
        // Only refunds, or parts that cancel: nothing to draw.
        {items({{"A", -10}, {"B", -5}}), {}},
        {items({{"A", 10}, {"B", -10}}), {}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(FoldSmallItems(c.in)), c.shown);
    EXPECT_EQ(FoldSmallItems(items({{"A", 0.5}, {"B", 99.5}})).currentTotal, 100);
    EXPECT_EQ(kOtherThreshold, 0.009999999776482582);
}

TEST(PieChartTest, WedgesTurnFromZeroToAFullCircleWithEveryOtherColour) {
    const std::vector<Item> shown =
        items({{"A", 30}, {"B", 20}, {"C", 10}, {"D", 10}, {"E", 10}, {"F", 10}, {"G", 10}});
    const std::vector<Wedge> w = WedgesOf(shown, 10);
    ASSERT_EQ(w.size(), 7u);
    EXPECT_EQ(w[0].startAngle, 0);
    EXPECT_DOUBLE_EQ(w[0].stopAngle, 108);
    EXPECT_DOUBLE_EQ(w[1].startAngle, 108);
    EXPECT_DOUBLE_EQ(w.back().stopAngle, 360);
    EXPECT_DOUBLE_EQ(w[0].percent, 0.3);
    std::vector<int> colours;
    for (const Wedge& x : w)
        colours.push_back(x.colorIndex);
    EXPECT_EQ(colours, (std::vector<int>{0, 2, 4, 6, 8, 0, 2}));
}

TEST(PieChartTest, TheHitTestFindsTheWedgeByAngleInsideTheRadius) {
    const std::vector<Wedge> w = WedgesOf(items({{"A", 25}, {"B", 25}, {"C", 50}}), 10);
    const QRectF frame(0, 0, 200, 100); // centre (100, 50), radius 45
    EXPECT_EQ(Radius(frame), 45);
    EXPECT_EQ(HitTest(w, frame, QPointF(120, 70)), 0);  // 45°
    EXPECT_EQ(HitTest(w, frame, QPointF(80, 70)), 1);   // 135°
    EXPECT_EQ(HitTest(w, frame, QPointF(100, 20)), 2);  // 270°
    EXPECT_EQ(HitTest(w, frame, QPointF(130, 40)), 2);  // below the x axis: 360° - a little
    EXPECT_EQ(HitTest(w, frame, QPointF(190, 50)), -1); // outside the radius
    EXPECT_EQ(HitTest(w, frame, QPointF(100, 50)), -1); // the centre is at 0°, on no wedge's inside
}

TEST(PieChartTest, TheAmountBoxNamesTheWedgeItsShareAndItsAmount) {
    EXPECT_EQ(AmountBoxText(Item{1234.5, QStringLiteral("Rent"), {}, false}, 0.25),
              QStringLiteral("\n  Rent: 25%\n  $1,234.50"));
    EXPECT_EQ(MoneyText(-3), QStringLiteral("-$3.00"));
}

} // namespace
