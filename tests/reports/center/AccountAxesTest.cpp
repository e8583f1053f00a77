/*
 * Tests the axes that sort accounts into node trees: the account list, balance sheet, income
 * statement, cash flow, purchase-order and graph axes. A test seeds a chart and opens the company
 * with OpenWith, then calls build, which hands AxisBuild a definition pointing at the fixture's
 * one report. The tree that comes back is checked through its account index and sibling links, or
 * by placing sample lines with FindTxInAxis. Options on the shared report steer both building and
 * placing, so a test sets them before the step they should affect.
 */
#include "reports/axes/AccountAxes.h"
#include "../../lists/ListFixtures.h"
#include "../ReportFakes.h"
#include "records/TransactionRecords.h"
#include "reports/axes/CashFlowSections.h"
#include "reports/center/StdReportTables.h"
#include "reports/engine/ReportManager.h"

#include <gtest/gtest.h>

namespace {

// DateType wants the day first and the year counted from 1900, so D(2011, 12, 31) becomes
// DateType(31, 12, 111).
DateType D(int y, int m, int d) {
    return DateType(d, m, y - 1900);
}

// The parent is given as the number of an account in the chart, counted from 1; 0 makes a
// top-level account.
Accnt Account(int16_t type, const char* name, int16_t parent = 0, uint8_t subLevel = 0, uint8_t special = 0) {
    Accnt a;
    a.type = type;
    a.name = QString::fromLatin1(name);
    a.parent = parent;
    a.subLevel = subLevel;
    a.special = special;
    return a;
}

// 1 Checking, 2 Utilities with 3 Gas and 4 Water, 5 Retained Earnings, 6 Sales.
std::vector<Accnt> SmallChart(bool withRetainedEarnings = true) {
    // Account numbers follow from the order here: Gas and Water name Utilities by its number 2,
    // and the tests use the numbers as literals. Append new accounts at the end, or those numbers
    // shift.
    return {Account(0, "Checking"),
            Account(12, "Utilities"),
            Account(12, "Gas", 2, 1),
            Account(12, "Water", 2, 1),
            Account(9, "Retained Earnings", 0, 0, withRetainedEarnings ? 8 : 0),
            Account(10, "Sales")};
}

// Holds one report for several builds in a row. Seeding and opening are left to OpenWith, because
// the tests need different charts.
class AccountAxesTest : public ListCompany {
protected:
    void SetUp() override {
        ListCompany::SetUp();
        EdListRegisterMaker(kAccntsListID, [] { return std::make_unique<TestAccountList>(); });
        ReportInitMod();
        RptMgrAllocReportEssentials(&report);
    }
    void OpenWith(const std::vector<Accnt>& chart) {
        Seed<TestAccountList>(chart);
        Open();
    }
    // Gives the caller a tree of its own, or null when the axis cannot be built. The definition is
    // gone on return, but the report it points to stays with the fixture.
    std::unique_ptr<NodeTreeType> build(int16_t kind, bool omitUnassigned = false) {
        AxisDef def;
        def.report = &report;
        def.axisKind = kind;
        def.omitUnassigned = omitUnassigned;
        return AxisBuild(&report, &def);
    }
    // Follows the sibling chain and returns the first child of that type, or -1. The parent must
    // be a real node index, so callers rule out -1 before passing on a result.
    static int32_t childOfType(const NodeTreeType& t, int32_t parent, int16_t type) {
        for (int32_t c = t.nodes[size_t(parent)].firstChild; c != -1; c = t.nodes[size_t(c)].next)
            if (t.nodes[size_t(c)].type == type)
                return c;
        return -1;
    }
    // The keys come in sibling order, so a comparison checks the sequence of the children as well
    // as their presence.
    static std::vector<int16_t> childKeys(const NodeTreeType& t, int32_t parent) {
        std::vector<int16_t> keys;
        for (int32_t c = t.nodes[size_t(parent)].firstChild; c != -1; c = t.nodes[size_t(c)].next)
            keys.push_back(t.nodes[size_t(c)].key);
        return keys;
    }
    // Gives just the first place of a line, as the flag starts out false and is dropped
    // afterwards. A line that counts in two places needs the flag kept between calls, as in the
    // cash flow test.
    int32_t place(NodeTreeType& t, int16_t account, DateType date) {
        Target line;
        line.accnt = account;
        line.date = date;
        bool again = false;
        return FindTxInAxis(&t, &line, 1, nullptr, &again);
    }

    // Placing a line reads this report too: a changed compareListIndex alters the result of place
    // without a rebuild.
    ReportDefType report;
};

TEST_F(AccountAxesTest, SubAccountsGetAnOtherNodeOrLieFlat) {
    OpenWith(SmallChart());
    auto tree = build(12);
    ASSERT_TRUE(tree);
    const NodeTreeType& t = *tree;
    const int32_t utilities = t.index[3] == -1 ? -1 : t.nodes[size_t(t.index[3])].parent;
    ASSERT_NE(utilities, -1);
    EXPECT_EQ(t.nodes[size_t(utilities)].key, 2);
    const int32_t other = childOfType(t, utilities, kNodeAccntOther);
    ASSERT_NE(other, -1);
    // Utilities has sub-accounts, so its index entry leads to the extra child and not to the
    // heading. Lines posted straight to the parent thus stay apart from the total.
    EXPECT_EQ(t.index[2], other);
    // The extra child has its parent's key 2 and comes after the real sub-accounts 3 and 4.
    EXPECT_EQ(childKeys(t, utilities), (std::vector<int16_t>{3, 4, 2}));
    EXPECT_NE(childOfType(t, 0, kNodeNoAccnt), -1);
    EXPECT_EQ(t.retEarnNode, t.index[5]);

    // With the flat list the three accounts hang directly below the root. Gas then needs its
    // parent's name in the label, and Utilities needs no extra child.
    report.flatList = true;
    auto flat = build(12);
    ASSERT_TRUE(flat);
    for (int16_t a : {2, 3, 4}) {
        const Node& n = flat->nodes[size_t(flat->index[size_t(a)])];
        EXPECT_EQ(n.parent, 0) << a;
        EXPECT_EQ(n.type, kNodeAccntEntry);
    }
    EXPECT_EQ(NodeLabelText(flat.get(), flat->nodes[size_t(flat->index[3])].headerLabel),
              QStringLiteral("Utilities:Gas"));
    EXPECT_EQ(FindNodeInAxis(flat.get(), kNodeAccntOther), -1);
}

TEST_F(AccountAxesTest, BalanceSheetClosesEarlierYearsIntoRetainedEarnings) {
    FiscalBegin fiscal(1);
    OpenWith(SmallChart());
    report.dateCrit.from = D(2011, 1, 1);
    report.dateCrit.to = D(2011, 12, 31);
    auto tree = build(9);
    ASSERT_TRUE(tree);
    NodeTreeType& t = *tree;
    ASSERT_NE(t.netIncomeNode, -1);
    // This date decides which year is still open. As of 31 December 2011 a Gas line of June 2010
    // belongs to a closed year and one of June 2011 to net income.
    t.asOfDate = D(2011, 12, 31);
    EXPECT_EQ(place(t, 3, D(2010, 6, 1)), t.retEarnNode);
    EXPECT_EQ(place(t, 3, D(2011, 6, 1)), t.netIncomeNode);
    // Checking is a balance sheet account, so even a 2009 line stays on its own node.
    EXPECT_EQ(place(t, 1, D(2009, 6, 1)), t.index[1]);
    EXPECT_EQ(t.nodes[size_t(t.index[1])].type, kNodeAccntEntry);
    // The previous-year comparison judges by the year before.
    report.compareListIndex = 2;
    // Judged one year back, June 2010 lies in the open year, so the line that went to retained
    // earnings above now goes to net income.
    EXPECT_EQ(place(t, 3, D(2010, 6, 1)), t.netIncomeNode);
    report.compareListIndex = 0;

    // The summary has no nodes for single accounts: Sales and Gas share the equity node, and
    // Checking falls on a group node.
    auto summary = build(10);
    ASSERT_TRUE(summary);
    const int32_t equity = FindNodeInAxis(summary.get(), kNodeEquity);
    EXPECT_EQ(summary->index[6], equity);
    EXPECT_EQ(summary->index[3], equity);
    EXPECT_EQ(summary->index[1], FindNodeInAxis(summary.get(), 2));
}

TEST_F(AccountAxesTest, PlainIncomeStatement) {
    OpenWith(SmallChart());
    auto tree = build(11);
    ASSERT_TRUE(tree);
    const NodeTreeType& t = *tree;
    EXPECT_EQ(t.nodes[0].type, kNodeIncExpRoot);
    EXPECT_EQ(childKeys(t, 0).size(), 2u);
    const int32_t income = childOfType(t, 0, kNodeIncome);
    ASSERT_NE(income, -1);
    EXPECT_EQ(t.nodes[size_t(income)].lineClass, 2);
    EXPECT_NE(childOfType(t, 0, kNodeExpense), -1);
    // Sales stands two levels below the root: root, income, Sales.
    EXPECT_EQ(t.nodes[size_t(t.index[6])].indent, 2);
    EXPECT_EQ(t.nodes[size_t(t.index[6])].parent, income);
    // An index entry of -1 means that the account has no place on the axis; a bank account is no
    // part of an income statement.
    EXPECT_EQ(t.index[1], -1);
}

TEST_F(AccountAxesTest, NoRetainedEarningsAccountFailsWithAWarning) {
    OpenWith(SmallChart(false));
    // Counting from here keeps alerts raised while opening out of the result. The two failed
    // builds add one each, and the income statement, which needs no retained earnings, adds none.
    const size_t before = alerts.shown.size();
    EXPECT_FALSE(build(12));
    EXPECT_FALSE(build(9));
    EXPECT_EQ(alerts.shown.size(), before + 2);
    EXPECT_TRUE(build(11));
}

TEST_F(AccountAxesTest, CashFlowCountsIncomeTwiceAndCashOnlyBeforeTheStart) {
    OpenWith(SmallChart());
    // Needed for this axis: the same build at the end, without the option, returns null.
    report.flatList = true;
    report.dateCrit.code = kDTCritCustom;
    report.dateCrit.from = D(2011, 1, 1);
    report.dateCrit.to = D(2011, 12, 31);
    TCashFlowManagerType* sections = TCashFlowManagerType::GetManager();
    ASSERT_NE(sections, nullptr);
    ASSERT_TRUE(
        sections->m_AddAccountToSection(3, TCashFlowManagerType::AccountDelCount(3), kCashFlowOperating));
    auto tree = build(77);
    ASSERT_TRUE(tree);
    NodeTreeType& t = *tree;
    // Unlike place, this leaves the flag with the caller, so that a second call can go on with the
    // same line.
    const auto find = [&](int16_t account, DateType date, bool* again) {
        Target line;
        line.accnt = account;
        line.date = date;
        return FindTxInAxis(&t, &line, 1, nullptr, again);
    };
    bool again = false;
    // Gas, in the operating section: in net income and in its own node.
    EXPECT_EQ(find(3, D(2011, 5, 1), &again), t.netIncomeNode);
    ASSERT_TRUE(again);
    // The flag is still true from the first call, which asks for the second place; the lookup
    // clears it when no more follow.
    const int32_t own = find(3, D(2011, 5, 1), &again);
    EXPECT_FALSE(again);
    ASSERT_NE(own, -1);
    EXPECT_EQ(t.nodes[size_t(own)].key, 3);
    EXPECT_EQ(t.nodes[size_t(t.nodes[size_t(own)].parent)].type, 505);
    // Sales, in no section: net income only.
    again = false;
    EXPECT_EQ(find(6, D(2011, 5, 1), &again), t.netIncomeNode);
    // The flag is carried over on purpose: the repeated call looks for a second place and finds
    // none.
    EXPECT_EQ(find(6, D(2011, 5, 1), &again), -1);
    // Retained earnings (equity) is financing by default.
    again = false;
    EXPECT_EQ(t.nodes[size_t(t.nodes[size_t(find(5, D(2011, 5, 1), &again))].parent)].type, 510);
    // The bank: before the start in the cash at the start, later nowhere; outside the range nothing.
    again = false;
    EXPECT_EQ(t.nodes[size_t(find(1, D(2010, 12, 31), &again))].type, kNodeCashAccnts);
    EXPECT_EQ(find(1, D(2011, 3, 1), &again), -1);
    EXPECT_EQ(find(3, D(2012, 1, 1), &again), -1);

    // Without the flat-list option sections with accounts make no axis.
    report.flatList = false;
    EXPECT_FALSE(build(77));
    // The manager is reached through a static call, so the section given to Gas would otherwise
    // last beyond this test.
    TCashFlowManagerType::DiscardManager();
}

// The account axis ends with the no-account node (unless unassigned lines are left out); the purchase-order
// axis has the non-posting accounts in its place.
TEST_F(AccountAxesTest, AccountAndPurchaseOrderAxes) {
    std::vector<Accnt> chart = SmallChart();
    // Added last, so the accounts 1 to 6 keep their numbers.
    chart.push_back(Account(15, "Purchase Orders")); // 7
    OpenWith(chart);
    for (bool omit : {false, true}) {
        auto accounts = build(12, omit);
        ASSERT_TRUE(accounts);
        const int32_t none = FindNodeInAxis(accounts.get(), kNodeNoAccnt);
        EXPECT_EQ(none == -1, omit);
        // Lines without an account look up entry 0, which leads to the no-account node, or to -1
        // when that node is left out.
        EXPECT_EQ(accounts->index[0], none);
        EXPECT_EQ(accounts->index[7], -1);
        EXPECT_EQ(accounts->nodes[size_t(accounts->index[5])].type, kNodeAccntEntry);
        EXPECT_EQ(accounts->retEarnNode, accounts->index[5]);
    }
    auto orders = build(57);
    ASSERT_TRUE(orders);
    EXPECT_EQ(FindNodeInAxis(orders.get(), kNodeNoAccnt), -1);
    ASSERT_NE(orders->index[7], -1);
    EXPECT_EQ(orders->nodes[size_t(orders->index[7])].key, 7);
    EXPECT_NE(orders->index[6], -1);
}

TEST_F(AccountAxesTest, GraphAxes) {
    OpenWith(SmallChart());
    auto balances = build(36);
    ASSERT_TRUE(balances);
    const NodeTreeType& b = *balances;
    // In the balance graph the root itself is the assets node, so Checking is its direct child.
    EXPECT_EQ(b.nodes[0].type, kNodeAssets);
    EXPECT_EQ(b.nodes[size_t(b.index[1])].parent, 0);
    ASSERT_NE(b.netIncomeNode, -1);
    EXPECT_EQ(b.nodes[size_t(b.netIncomeNode)].parent, FindNodeInAxis(&b, kNodeEquity));
    // Sales has no node of its own here; its lines count in net income, below equity.
    EXPECT_EQ(b.index[6], b.netIncomeNode);
    auto income = build(34);
    ASSERT_TRUE(income);
    EXPECT_EQ(income->nodes[size_t(income->nodes[size_t(income->index[6])].parent)].type, kNodeIncome);
    // Gas may lie below Utilities, so the walk climbs until it meets the expense node. It ends at
    // -1 when there is none above.
    int32_t up = income->index[3];
    while (up != -1 && income->nodes[size_t(up)].type != kNodeExpense)
        up = income->nodes[size_t(up)].parent;
    EXPECT_NE(up, -1);
    auto budgets = build(38);
    ASSERT_TRUE(budgets);
    EXPECT_EQ(budgets->budgetKey, 2);
    EXPECT_NE(budgets->index[6], -1);
    EXPECT_EQ(budgets->index[1], -1);
}

} // namespace
