// The graph model over small built reports: picking, sorting and cutting items and groups with "Other",
// paging, signs and colours, shares, the fixed presentation of the kinds, and the value axis.

#include "../GraphFixture.h"

#include "reports/graphs/GraphDraw.h"

#include <gtest/gtest.h>

namespace {

using namespace graphtest;

// Small reports with known figures are built, parsed into a graph, and the resulting items,
// groups, colours and axis are compared with values worked out by hand. The usual path is a books
// object, an analyzer from its analysis call, then parsed(), which fills the graph and records
// whether it found data. Anything that steers parsing, such as the graph count or the item and
// group keys, has to be set before that call. Percentages, special cases and the value axis are
// separate steps that work on the parsed result, so they come after it.
std::vector<ItemSpec> named(int n, uint32_t flip = 0) {
    std::vector<ItemSpec> out;
    for (int i = 0; i < n; ++i)
        out.push_back({QStringLiteral("Account %1").arg(i + 1), flip});
    return out;
}

// A pie (definition 1) of the expense accounts over the whole range.
struct PieBooks : GraphBooks {
    // A NaN in values marks a cell that is never set, which lets a test tell an empty cell from
    // one holding zero.
    explicit PieBooks(const std::vector<double>& values, uint32_t flip = 0)
        : GraphBooks(21, 26, named(int(values.size()), flip), 29, 29, 3) {
        for (size_t i = 0; i < values.size(); ++i)
            if (!std::isnan(values[i]))
                set(int32_t(i), -1, values[i]);
    }
};

// GraphParseReport answers true when there is something to draw, so its result is stored negated
// in noData. The reference returned is to the analyzer's own graph, which later calls such as
// StdNextGroup go on changing.
CGraph& parsed(CAnalyzer& a, int32_t g = 0) {
    a.graphs[size_t(g)]->noData = !a.graphs[size_t(g)]->GraphParseReport();
    return *a.graphs[size_t(g)];
}

TEST(GraphModel, APieOfFourteenShowsTenAndOtherThenPagesAndReturns) {
    // Account k holds 100 x k, listed out of order.
    std::vector<double> values;
    // The shuffled order makes the test depend on sorting: taken in report order, the first slice
    // would be 300 instead of 1400.
    for (int k : {3, 14, 1, 9, 12, 5, 7, 2, 11, 6, 13, 4, 8, 10})
        values.push_back(100.0 * k);
    PieBooks books(values);
    auto a = books.analysis(0, {1});
    a->graphCount = 1;
    CGraph& g = parsed(*a);
    ASSERT_FALSE(g.noData);
    ASSERT_EQ(g.itemsShown, 11);
    EXPECT_TRUE(g.itemsCut);
    // The ten largest run from 1400 down to 500, which leaves 400, 300, 200 and 100, together
    // 1000, for the Other slice.
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(D(g.GetDataItem(i, 0)), 100.0 * (14 - i)) << i;
    EXPECT_EQ(g.items[10].name, QStringLiteral("Other"));
    EXPECT_EQ(g.items[10].otherMark, kOtherMark);
    EXPECT_DOUBLE_EQ(D(g.GetDataItem(10, 0)), 100.0 * (4 + 3 + 2 + 1));

    // The next page starts after the ten items already shown. The four left over fit on it, so no
    // Other slice is added.
    a->StdNextGroup();
    ASSERT_EQ(g.itemsShown, 4);
    EXPECT_FALSE(g.itemsCut);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(D(g.GetDataItem(i, 0)), 100.0 * (4 - i)) << i;
        EXPECT_NE(g.items[size_t(i)].name, QStringLiteral("Other"));
    }
    // Past the last page, paging wraps round to the first one, with its Other slice rebuilt.
    a->StdNextGroup();
    EXPECT_EQ(g.firstItem, 0);
    EXPECT_EQ(g.itemsShown, 11);
    EXPECT_DOUBLE_EQ(D(g.GetDataItem(0, 0)), 1400.0);
}

TEST(GraphModel, PieZerosAndEmptyCells) {
    const double empty = std::nan("");
    const struct {
        const char* what;
        std::vector<double> values;
        // The count is taken after the cut, so {0, 5, 0, 3} gives 2: sorting moves both zeros to
        // the end, where they are dropped.
        int shown; // -1: no data
        std::vector<double> expected;
    } rows[] = {
        {"trailing zeros are cut", {0, 5, 0, 3}, 2, {5, 3}},
        {"all zero has no data", {0, 0, 0}, -1, {}},
        {"an empty cell sorts below zero and is cut", {empty, 2, 0, 1}, 2, {2, 1}},
        {"a negative value sorts by size", {-7, 2}, 2, {-7, 2}},
    };
    for (const auto& row : rows) {
        PieBooks books(row.values);
        auto a = books.analysis(0, {1});
        a->graphCount = 1;
        CGraph& g = parsed(*a);
        if (row.shown < 0) {
            EXPECT_TRUE(g.noData) << row.what;
            continue;
        }
        ASSERT_FALSE(g.noData) << row.what;
        ASSERT_EQ(g.itemsShown, row.shown) << row.what;
        for (int i = 0; i < row.shown; ++i)
            EXPECT_DOUBLE_EQ(D(g.GetDataItem(i, 0)), row.expected[size_t(i)]) << row.what << " item " << i;
    }
}

// The sign class comes from the flip value given to the items. With 1, a stored -300 is shown as
// 300 in the first green slot; with 0, values keep their sign and the slots are red. The slot
// number follows the item's position in both cases.
TEST(GraphModel, SignClassOneIsNegatedAndGreen) {
    PieBooks books({-300, -100}, 1);
    auto a = books.analysis(0, {1});
    a->graphCount = 1;
    CGraph& g = parsed(*a);
    ASSERT_EQ(g.itemsShown, 2);
    EXPECT_DOUBLE_EQ(D(g.GetDataItem(0, 0)), 300.0);
    EXPECT_EQ(g.items[0].colour, GreenSlot(0));
    EXPECT_EQ(g.items[1].colour, GreenSlot(1));
    PieBooks red({300, 100}, 0);
    auto b = red.analysis(0, {1});
    b->graphCount = 1;
    EXPECT_EQ(parsed(*b).items[1].colour, RedSlot(1));
}

// 4 of 100004 is about 0.004 percent, which would round to 0.00, so the share is raised to 0.01.
// The large item is really about 99.996 percent, hence the tolerance on its check.
TEST(GraphModel, ATinyShareShowsAsOneHundredth) {
    PieBooks books({100000, 4});
    auto a = books.analysis(0, {1});
    a->graphCount = 1;
    CGraph& g = parsed(*a);
    ASSERT_TRUE(g.GraphCalcPercentages());
    EXPECT_DOUBLE_EQ(D(g.Percentage(1, 0)), 0.01);
    EXPECT_DOUBLE_EQ(GraphLegendShare(g, 1), 0.01);
    EXPECT_NEAR(D(g.Percentage(0, 0)), 100.0, 0.01);
    EXPECT_DOUBLE_EQ(D(g.parentTotal), 100004.0);
}

TEST(GraphModel, ABarChartOfTwentyFiveItemsShowsSeventeenAndOther) {
    GraphBooks books(18, 26, named(25), 29, 29, 3);
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 3; ++j)
            books.set(i, j, 10.0 * (i + 1));
    auto a = books.analysis(0, {0});
    a->graphCount = 1;
    CGraph& g = parsed(*a);
    ASSERT_FALSE(g.noData);
    ASSERT_EQ(g.itemsShown, 18);
    EXPECT_EQ(g.groupsShown, 3);
    // Bars keep their report order.
    EXPECT_DOUBLE_EQ(D(g.GetDataItem(0, 1)), 10.0);
    EXPECT_EQ(g.items[17].name, QStringLiteral("Other"));
    // Items 18 to 25 go into Other. Their numbers add up to 172, and with 10 per number in each of
    // three groups the sum is 172 x 10 x 3 = 5160; otherValue therefore covers all groups, not
    // one.
    double rest = 0;
    for (int i = 17; i < 25; ++i)
        rest += 3 * 10.0 * (i + 1);
    EXPECT_DOUBLE_EQ(D(g.otherValue), rest);
    // Item colours cycle over the thirteen filled slots.
    EXPECT_EQ(g.items[13].colour, RedSlot(0));
}

TEST(GraphModel, BudgetGroupsAreSortedAndCutUnlessTheyArePeriods) {
    // Definition 4: items the period node (kind 29, alone), groups the accounts under kind 25.
    const auto build = [](int16_t groupKind) {
        // Only the kind of the group axis differs between the two builds; the eight figures are
        // the same, so any difference in order or cutting comes from that kind. The figures go
        // into sub-column 2, which is why both cases below set subColumn to 2.
        auto books =
            std::make_unique<GraphBooks>(29, 29, named(1), groupKind == 25 ? int16_t(25) : int16_t(29),
                                         groupKind == 25 ? int16_t(26) : int16_t(29), 8, 3);
        const double diffs[8] = {5, -80, 20, 1, 300, -7, 40, 2};
        for (int j = 0; j < 8; ++j)
            books->set(-1, j, diffs[j], 2);
        return books;
    };
    {
        auto books = build(25);
        auto a = books->analysis(3, {3});
        a->graphCount = 1;
        CGraph& g = *a->graphs[0];
        // Both keys are cleared first, so that nothing analysis() put there still narrows or
        // redirects the parse.
        g.groupKey = PARSE_TYPE{};
        g.groupKey.nodeKind = 25;
        g.groupKey.keyMode = 1;
        g.itemKey = PARSE_TYPE{};
        g.itemKey.nodeKind = 29;
        g.swapAxes = false;
        g.subColumn = 2;
        parsed(*a);
        ASSERT_FALSE(g.noData);
        ASSERT_EQ(g.groupsShown, 6);
        EXPECT_TRUE(g.groupsCut);
        // Groups are ordered by size without regard to sign, so -80 comes before 40. Five are
        // kept, and the smallest three, 5, 2 and 1, make an Other group of 8.
        const double sorted[5] = {300, -80, 40, 20, -7};
        for (int j = 0; j < 5; ++j)
            EXPECT_DOUBLE_EQ(D(g.GetDataItem(0, j)), sorted[j]) << j;
        EXPECT_EQ((*g.groups)[5].name, QStringLiteral("Other"));
        EXPECT_DOUBLE_EQ(D(g.GetDataItem(0, 5)), 5 + 2 + 1);
    }
    {
        auto books = build(29);
        auto a = books->analysis(3, {3});
        a->graphCount = 1;
        CGraph& g = *a->graphs[0];
        g.swapAxes = false;
        g.itemKey.nodeKind = 29;
        g.itemKey.keyMode = 0;
        g.groupKey.nodeKind = 29;
        g.groupKey.keyMode = 1;
        g.subColumn = 2;
        parsed(*a);
        ASSERT_FALSE(g.noData);
        // Periods have a natural order that sorting would destroy, so all eight stay and -80 is
        // still second.
        EXPECT_EQ(g.groupsShown, 8);
        EXPECT_FALSE(g.groupsCut);
        EXPECT_DOUBLE_EQ(D(g.GetDataItem(0, 1)), -80.0);
    }
}

// SpecialCaseCreate replaces names, colours and item kinds that parsing has already filled in, so
// each block parses first. The first argument of analysis() picks the kind whose presentation is
// checked.
TEST(GraphModel, SpecialCasesOfTheKinds) {
    GraphBooks books(18, 26, named(3), 29, 29, 2);
    for (int i = 0; i < 3; ++i)
        books.set(i, 0, 10);
    {
        auto a = books.analysis(2, {0});
        a->graphCount = 1;
        parsed(*a);
        SpecialCaseCreate(*a);
        const CGraph& g = *a->graphs[0];
        EXPECT_EQ(g.items[0].itemKind, kItemStacked);
        EXPECT_EQ(g.items[1].itemKind, kItemStacked);
        EXPECT_EQ(g.items[1].signClass, 0);
        EXPECT_EQ(g.items[2].itemKind, kItemLine);
    }
    {
        auto a = books.analysis(0, {0});
        a->graphCount = 1;
        parsed(*a);
        SpecialCaseCreate(*a);
        EXPECT_EQ(a->graphs[0]->items[0].colour, GraphIncomeGreen());
        EXPECT_EQ(a->graphs[0]->items[1].colour, GraphExpenseRed());
    }
    // Both kinds rename their first item in the same way and differ only in its colour.
    for (uint32_t kind : {5u, 6u}) {
        auto a = books.analysis(kind, {0});
        a->graphCount = 1;
        parsed(*a);
        SpecialCaseCreate(*a);
        EXPECT_EQ(a->graphs[0]->items[0].name, QStringLiteral("Amount Due"));
        EXPECT_EQ(a->graphs[0]->items[0].colour, kind == 5 ? GraphAmountDueBlue() : GraphExpenseRed());
    }
    {
        auto a = books.analysis(4, {0});
        a->graphCount = 1;
        parsed(*a);
        SpecialCaseCreate(*a);
        EXPECT_TRUE(a->graphs[0]->items[0].name.endsWith(QStringLiteral(" Sales")));
    }
    {
        // This kind has two graphs, and both are parsed before the single SpecialCaseCreate call
        // that adjusts them together. The upper one swaps its normal legend for two custom
        // entries; the lower one shows actual against budget, with the budget item reading
        // sub-column 1.
        auto a = books.analysis(3, {0, 0});
        parsed(*a, 0);
        parsed(*a, 1);
        SpecialCaseCreate(*a);
        const CGraph& top = *a->graphs[0];
        EXPECT_FALSE(top.showLegend);
        ASSERT_EQ(top.customLegendCount, 2);
        EXPECT_EQ(top.customLegend[0].colour, GraphAmountDueBlue());
        EXPECT_EQ(top.customLegend[1].colour, GraphExpenseRed());
        EXPECT_EQ(top.items[0].colour, QColor(Qt::black));
        const CGraph& low = *a->graphs[1];
        EXPECT_EQ(low.items[0].name, QStringLiteral("Actual"));
        EXPECT_EQ(low.items[0].colour, GraphActualGold());
        EXPECT_EQ(low.items[1].name, QStringLiteral("Budget"));
        EXPECT_EQ(low.items[1].itemSubColumn, 1);
    }
}

TEST(GraphModel, ValueAxis) {
    const struct {
        const char* what;
        std::vector<double> values;
        // The ends are widened to whole steps: with a step of 10000, -1234 goes down to -10000 and
        // 56789 up to 60000. An end already on a step stays put, as 5000 does. When all values are
        // zero, a fixed axis of 0 to 100 avoids an empty range.
        double lo, hi, step, divisor;
    } rows[] = {
        {"-1234..56789", {-1234, 56789}, -10000, 60000, 10000, 1000},
        {"0..0", {0, 0}, 0, 100, 25, 1},
        {"a step of 1000", {0, 5000}, 0, 5000, 1000, 1},
        {"a step of 2000", {0, 14000}, 0, 14000, 2000, 1000},
    };
    for (const auto& row : rows) {
        // One item with one group per value, so the values of the row are the only ones the axis
        // has to cover.
        GraphBooks books(18, 26, named(1), 29, 29, int32_t(row.values.size()));
        for (size_t j = 0; j < row.values.size(); ++j)
            books.set(0, int32_t(j), row.values[j]);
        auto a = books.analysis(0, {0});
        a->graphCount = 1;
        CGraph& g = parsed(*a);
        ASSERT_FALSE(g.noData) << row.what;
        GraphCalcYAxis(g);
        EXPECT_DOUBLE_EQ(D(g.yMin), row.lo) << row.what;
        EXPECT_DOUBLE_EQ(D(g.yMax), row.hi) << row.what;
        EXPECT_DOUBLE_EQ(D(g.yStep), row.step) << row.what;
        EXPECT_DOUBLE_EQ(D(g.yDivisor), row.divisor) << row.what;
    }
}

} // namespace
