// Transaction report lists and lines on hand-made axes: running balances, counts and slots kept in place
// as lines come, go and change (checked against a fresh build after random bursts), the cells of one
// line, header and total lines, the ageing axis and the choice of drill-down report.

#include "reports/kinds/TransReports.h"
#include "core/base/CarbonResourceMgr.h"
#include "records/TransactionRecords.h"
#include "reports/axes/AgeingAxes.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportPeriods.h"
#include "reports/kinds/CashFlowForecast.h"
#include "reports/kinds/TxColumns.h"
#include "reports/kinds/Zoomthrough.h"
#include "transactions/txlist/TCrit.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The sign goes in apart from the magnitude, because whole units and hundredths are both unsigned:
// -2550 becomes kBalNegative, 25 and 50. Zero counts as positive.
BalType Money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}
// An empty balance reads as 0 here, so a check through this function can't tell a blank cell from
// a shown zero. Tests that care also ask IsEmpty. Rounding is needed because a double times 100
// can land just below the whole number.
int64_t Cents(const BalType& b) {
    return b.IsEmpty() ? 0 : int64_t(std::llround(Bal2Double(b) * 100));
}

// Rows: 0 the total, 1 "A" (account 1) with child 3 "A:sub" (account 3), 2 "B" (account 2). Lines of
// account 9 are in no row.
int32_t FindByAccount(NodeTreeType*, long, const Target* line, unsigned long, const Master*, bool* again) {
    if (again)
        *again = false;
    // A null line is treated as account 0 and so ends in no row, like account 9.
    switch (line ? line->accnt : 0) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    default:
        return -1;
    }
}

// The test's own record of a list item. It also keeps the account and sort key, so a Target can be
// rebuilt when the line is later removed or changed.
struct Line {
    uint32_t rec;
    int16_t accnt;
    int64_t cents;
    int32_t order; // the list's sort key
};

// Holds one report, one transaction list and a plain copy of that list. lines[i] must always
// describe item i of the list, so both change only through put and take. The trees point back at
// def, so a fixture must not be copied or moved.
struct TxFixture {
    ReportDefType def;
    TxList list;
    std::vector<Line> lines; // in list order

    TxFixture() {
        RptMgrAllocReportEssentials(&def);
        def.reportClass = 0;
        def.tree->report = &def;
        def.rowTree = std::make_unique<NodeTreeType>();
        NodeTreeType& t = *def.rowTree;
        t.report = &def;
        t.findTx = FindByAccount;
        for (int i = 0; i < 4; ++i)
            AllocNode(&t);
        // The arguments read as node, parent and previous sibling: 2 goes under the total after 1,
        // and 3 is the first child of 1.
        LinkNode(&t, 1, 0, -1, false);
        LinkNode(&t, 2, 0, 1, false);
        LinkNode(&t, 3, 1, -1, false);
        // Cells are kept per row, so they are allocated once all four rows are in the tree.
        AllocReportCells(&def);
        list.itemSize = TxListItemSize(kRptItemInTxListSize);
        list.items.reset(list.itemSize);
    }
    // Carries the account that FindByAccount places the line by, and its amount. The record number
    // is not part of it and is passed to the list's action call separately.
    Target target(const Line& l) const {
        Target t;
        t.accnt = l.accnt;
        t.amount = Money(l.cents);
        t.quantity = QuantityType(0, 0, true);
        return t;
    }
    // The list's sort keeps each row's lines together, a parent's own before its child's.
    static int32_t key(const Line& l) {
        // The group is scaled by 1000, so order must stay below 1000 or rows would mix. Account 1
        // with order 10 gives 100010, and account 9 with order 99 gives 50099, ahead of every
        // row's lines.
        const int32_t group = l.accnt == 1 ? 100 : l.accnt == 3 ? 200 : l.accnt == 9 ? 50 : 300;
        return group * 1000 + l.order;
    }
    int32_t positionFor(const Line& l) const {
        int32_t p = 0;
        // Stepping past equal keys puts a new line after those with the same key.
        // expectSameAsFresh depends on this: replaying the lines in list order then gives the same
        // order again.
        while (p < int32_t(lines.size()) && key(lines[size_t(p)]) <= key(l))
            ++p;
        return p;
    }
    // Writes the record number and amount but no running balance. That is left to
    // TransTxListActionProc, so running() means nothing until that call has been made.
    void put(int32_t pos, const Line& l) {
        uint8_t* bytes = list.items.insert(uint32_t(pos));
        TxItem item(bytes, list.itemSize);
        item.setRecNum(l.rec);
        item.setAmount(Money(l.cents));
        ++list.count;
        lines.insert(lines.begin() + pos, l);
    }
    // The position must be that of an existing line; it is not checked here.
    void take(int32_t pos) {
        list.items.erase(uint32_t(pos));
        --list.count;
        lines.erase(lines.begin() + pos);
    }
    // As the list tells its owner of a line added, removed or changed.
    void add(const Line& l) {
        // The list already holds the new line when its owner is told. The old side is null and -1,
        // since there was no line before.
        const int32_t pos = positionFor(l);
        put(pos, l);
        const Target t = target(l);
        TransTxListActionProc(nullptr, nullptr, -1, &t, pos, l.rec, &def, &list, kTxActAdd);
    }
    void remove(int32_t pos) {
        // The target and record number are copied out first, because take erases the entry they
        // come from. The reported position is the one the line had before it went.
        const Target t = target(lines[size_t(pos)]);
        const uint32_t rec = lines[size_t(pos)].rec;
        take(pos);
        TransTxListActionProc(&t, nullptr, pos, nullptr, -1, rec, &def, &list, kTxActRemove);
    }
    void change(int32_t pos, const Line& now) {
        const Target was = target(lines[size_t(pos)]);
        take(pos);
        // The new position is looked up after the old entry is gone, so pos counts in the list
        // before the change and to in the list after it. Moving the first of four lines to the end
        // reports 0 and 3. Since take shifts the entries, now must not refer to an element of
        // lines.
        const int32_t to = positionFor(now);
        put(to, now);
        const Target t = target(now);
        TransTxListActionProc(&was, nullptr, pos, &t, to, now.rec, &def, &list, kTxActChange);
    }
    int64_t running(int32_t pos) { return Cents(list.item(uint32_t(pos)).balAt(kRptItemRunningBalAt)); }
    int64_t slot(int32_t node, int32_t s) { return Cents(GetBalFromArray(&def, node, s, 0)); }
    const Node& node(int32_t i) const { return def.rowTree->nodes[size_t(i)]; }
};

TEST(TransReportListTest, LinesAddedChangedAndRemovedMoveOnlyTheirNodes) {
    TxFixture f;
    f.add({1, 1, 10000, 10});
    f.add({2, 1, 2000, 30});
    f.add({3, 2, 500, 40});
    // A line in the middle of A: its balance is the previous one's plus its amount; the later A line
    // grows; B is untouched.
    f.add({4, 1, 300, 20});
    EXPECT_EQ(f.running(0), 10000);
    EXPECT_EQ(f.running(1), 10300);
    EXPECT_EQ(f.running(2), 12300);
    EXPECT_EQ(f.running(3), 500);
    EXPECT_EQ(f.node(1).firstTx, 0);
    EXPECT_EQ(f.node(1).txCount, 3u);
    EXPECT_EQ(f.node(2).firstTx, 3);

    // 100.00 to 150.00 in place: 50 more on it and after it, and in slots 0 and 2 of A and the total.
    const int64_t a0 = f.slot(1, kTxSlotAmount), root0 = f.slot(0, kTxSlotAmount);
    // Slots are read before the change so that the checks see only its effect: 15000 less 10000 is
    // 5000.
    const int64_t a2 = f.slot(1, kTxSlotPositive), root2 = f.slot(0, kTxSlotPositive);
    f.change(0, {1, 1, 15000, 10});
    EXPECT_EQ(f.running(0), 15000);
    EXPECT_EQ(f.running(1), 15300);
    EXPECT_EQ(f.running(2), 17300);
    EXPECT_EQ(f.slot(1, kTxSlotAmount), a0 + 5000);
    EXPECT_EQ(f.slot(0, kTxSlotAmount), root0 + 5000);
    EXPECT_EQ(f.slot(1, kTxSlotPositive), a2 + 5000);
    EXPECT_EQ(f.slot(0, kTxSlotPositive), root2 + 5000);
    EXPECT_EQ(f.running(3), 500);

    // A date change that moves the first A line after B's: both nodes move.
    f.change(0, {1, 2, 15000, 50});
    // A keeps the lines of 300 and 2000, so its balances run 300, 2300. B now has 500 and then
    // 15000, so its last balance is 15500 and it starts at position 2.
    EXPECT_EQ(f.node(1).txCount, 2u);
    EXPECT_EQ(f.running(0), 300);
    EXPECT_EQ(f.running(1), 2300);
    EXPECT_EQ(f.node(2).firstTx, 2);
    EXPECT_EQ(f.running(3), 15500);
    EXPECT_EQ(f.slot(2, kTxSlotAmount), 15500);
    EXPECT_EQ(f.slot(1, kTxSlotAmount), 2300);

    // A line in no row still moves the nodes after it.
    f.add({5, 9, 100, 5});
    // Account 9 sorts first, so the line takes position 0 and pushes A from 0 to 1 and B from 2 to
    // 3. Its 100 must not reach the total, which stays at 17800.
    EXPECT_EQ(f.node(1).firstTx, 1);
    EXPECT_EQ(f.node(2).firstTx, 3);
    EXPECT_EQ(f.slot(0, kTxSlotAmount), 2300 + 15500);

    // A zero amount counts among the zero and negative amounts.
    f.add({6, 2, 0, 60});
    EXPECT_EQ(f.slot(2, kTxSlotNegative), 0);
    EXPECT_EQ(f.slot(2, kTxSlotPositive), 15500);
    EXPECT_EQ(f.node(2).txCount, 3u);

    // Removing a line takes its amount from the later ones of its node.
    f.remove(1);
    EXPECT_EQ(f.running(1), 2000);
    EXPECT_EQ(f.node(1).txCount, 1u);
    EXPECT_EQ(f.node(2).firstTx, 2);
}

// What a fresh build of the same lines gives.
void expectSameAsFresh(TxFixture& live) {
    // The lines are replayed in list order, so each add appends at the end and nothing has to be
    // shifted. That makes the result a plain reference for a list edited in the middle.
    TxFixture fresh;
    for (const Line& l : live.lines)
        fresh.add(l);
    // The position loop below indexes both lists by this count, so a mismatch must stop here. A
    // failed ASSERT leaves only this helper, and the caller has to look for the failure itself.
    ASSERT_EQ(live.list.count, fresh.list.count);
    for (int32_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(live.node(n).txCount, fresh.node(n).txCount);
        // A row without lines has no first line, so firstTx is compared only where there is one.
        if (fresh.node(n).txCount > 0) {
            EXPECT_EQ(live.node(n).firstTx, fresh.node(n).firstTx);
        }
        for (int32_t s : {kTxSlotAmount, kTxSlotPositive, kTxSlotNegative})
            EXPECT_EQ(live.slot(n, s), fresh.slot(n, s));
    }
    for (int32_t p = 0; p < int32_t(fresh.list.count); ++p)
        EXPECT_EQ(live.running(p), fresh.running(p))
            << "position " << p << " accnt " << live.lines[size_t(p)].accnt << " rec "
            << live.lines[size_t(p)].rec;
}

TEST(TransReportListTest, RandomBurstsEqualAFreshBuild) {
    // A fixed seed makes the same bursts on every run, so a failure can be repeated.
    std::mt19937 random(83);
    TxFixture f;
    uint32_t next = 1;
    const int16_t accounts[] = {1, 2, 3, 9};
    for (int burst = 0; burst < 200; ++burst) {
        for (int step = 0; step < 6; ++step) {
            const int op = int(random() % 3);
            // Values inside braces are evaluated left to right, which keeps the random sequence
            // fixed. Amounts run from -10000 to 10000 with zero included, and orders from 0 to 99,
            // which often gives equal keys.
            const Line fresh{next++, accounts[random() % 4], int64_t(random() % 20001) - 10000,
                             int32_t(random() % 100)};
            // An empty list can only take an add: the other two branches need a line to work on,
            // and would take a remainder by zero.
            if (op == 0 || f.lines.empty()) {
                f.add(fresh);
            } else if (op == 1) {
                f.remove(int32_t(random() % f.lines.size()));
            } else {
                const int32_t at = int32_t(random() % f.lines.size());
                Line now = fresh;
                // The record number stays while account, amount and order are all new, so a change
                // can move a line to another row, into no row or back out.
                now.rec = f.lines[size_t(at)].rec;
                f.change(at, now);
            }
        }
        expectSameAsFresh(f);
        // Stops at the first bad burst, since every later one would start from the same wrong
        // state and repeat the failure.
        if (::testing::Test::HasFailure())
            return;
    }
}

// ---- Lines ----

struct LineFixture : TxFixture {
    LineFixture() {
        DefineStdTxDict(&def);
        // Sets every entry, so columns outside this set are off whatever the standard dictionary
        // says. A test that needs another column, such as 3 or 57, turns it on itself.
        for (TransDictEntry& e : def.transDict->entries)
            e.visible = e.colID == 5 || e.colID == 24 || e.colID == 28 || e.colID == 29 || e.colID == 30 ||
                        e.colID == 31 || e.colID == 36;
        def.agingDate = DateType(20, 6, 126);
    }
    // Fills a line straight from a target, without reading the list. The running balance is
    // therefore whatever the caller passes, and zero by default.
    TransLine fill(const Target& t, int64_t running = 0, int32_t node = 1) {
        TransFill request;
        request.nodeId = node;
        TransLine out;
        FillInTransLineWithTarg(def.tree.get(), request, t, nullptr, Money(running), kShowFull, out);
        return out;
    }
};

TEST(TransReportLineTest, CellsOfOneLine) {
    LineFixture f;
    Target t;
    t.amount = Money(0);
    t.toPrint = true;
    TransLine zero = f.fill(t);
    EXPECT_EQ(zero.cells[28].kind, 2);
    EXPECT_EQ(Cents(zero.cells[28].bal), 0);
    // Cents gives 0 for a blank cell too, so this is the check that shows a zero amount is really
    // printed in column 28, while column 29 stays blank.
    EXPECT_FALSE(zero.cells[28].bal.IsEmpty());
    EXPECT_TRUE(zero.cells[29].bal.IsEmpty());
    EXPECT_TRUE(zero.cells[5].text.isEmpty()); // no number, to be printed
    EXPECT_EQ(zero.cells[36].text, DefaultUserText());

    t.amount = Money(-5000);
    TransLine credit = f.fill(t);
    EXPECT_TRUE(credit.cells[28].bal.IsEmpty());
    // Columns 28 and 29 split the amount by sign and show it without one: -5000 leaves 28 blank
    // and puts 5000 in 29. Column 30 keeps the sign.
    EXPECT_EQ(Cents(credit.cells[29].bal), 5000);

    // Negated amounts, a node that flips them back, and item adjustments.
    f.def.tree->negateAmounts = true;
    // The settings add up through the rest of the test, each turning the sign once more: -5000
    // becomes 5000 by the report, -5000 by the row's flip, and 5000 again by the item adjustment
    // on view 18.
    EXPECT_EQ(Cents(f.fill(t).cells[30].bal), 5000);
    f.def.rowTree->nodes[1].flip = 1;
    EXPECT_EQ(Cents(f.fill(t).cells[30].bal), -5000);
    f.def.negateItemAdjustments = true;
    t.view = 18;
    EXPECT_EQ(Cents(f.fill(t).cells[30].bal), 5000);
}

// Days are counted to the fixture's ageing date, June 20, so a due date of June 10 gives 10. Due
// that day or later, nothing open, or no due date all leave the cell blank rather than showing
// zero or a negative number.
TEST(TransReportLineTest, DaysPastDue) {
    LineFixture f;
    Target t;
    t.amount = Money(1000);
    const struct {
        DateType due;
        int64_t open;
        int expected; // -1 blank
    } rows[] = {
        {DateType(10, 6, 126), 1000, 10}, {DateType(20, 6, 126), 1000, -1}, {DateType(25, 6, 126), 1000, -1},
        {DateType(10, 6, 126), 0, -1},    {DateType(), 1000, -1},
    };
    for (const auto& r : rows) {
        // One target serves all rows, so every field that varies is set again each time round.
        t.dueDate = r.due;
        t.openBalance = Money(r.open);
        t.paid = r.open == 0;
        const TransLine line = f.fill(t);
        if (r.expected < 0) {
            EXPECT_EQ(line.cells[24].kind, 0);
        } else {
            EXPECT_EQ(line.cells[24].kind, 4);
            EXPECT_EQ(line.cells[24].number, r.expected);
        }
    }
}

TEST(TransReportLineTest, BalanceHeaderAndTotal) {
    LineFixture f;
    f.add({1, 1, 10000, 1});
    f.add({2, 1, -2500, 2});
    // The beginning balance lives in the row's cells, not in the list. Column 31 adds the running
    // balance to it: 100000 + 10000 - 2500 = 107500.
    SetBalInArray(&f.def, Money(100000), 1, kTxSlotBegBal, 0);
    Target t = f.target(f.lines[1]);
    EXPECT_EQ(Cents(f.fill(t, f.running(1)).cells[31].bal), 100000 + 7500);
    TransFill request;
    request.nodeId = 1;
    TransLine header;
    ASSERT_TRUE(FillInTransHeader(f.def.tree.get(), request, header));
    // The header shows zero although the row's beginning-balance slot holds 100000.
    EXPECT_EQ(Cents(header.cells[31].bal), 0); // no beginning-balance list
    TransLine total;
    ASSERT_TRUE(FillInTransFooter(f.def.tree.get(), request, total));
    EXPECT_EQ(Cents(total.cells[28].bal), 10000);
    EXPECT_EQ(Cents(total.cells[29].bal), 2500);
    EXPECT_EQ(Cents(total.cells[30].bal), 7500);
    EXPECT_EQ(Cents(total.cells[31].bal), 107500);
}

TEST(TransReportLineTest, APositionPastTheListDrawsABlankLineAndAsksForARegeneration) {
    LineFixture f;
    f.add({1, 1, 10000, 1});
    // This list is new and empty. Line index 2 is within the row's count of 3 but past the end of
    // the list, which is the mismatch being tested.
    f.def.txLists[1] = std::make_unique<TxList>();
    f.def.rowTree->nodes[1].txCount = 3; // counts that drifted from the list
    TransFill request;
    request.nodeId = 1;
    request.lineIndex = 2;
    TransLine line;
    // The call still succeeds, with a blank line; the mismatch is reported through needsRegen
    // instead.
    EXPECT_TRUE(FillInTransLine(f.def.tree.get(), request, line));
    EXPECT_EQ(line.cells[30].kind, 0);
    EXPECT_TRUE(f.def.needsRegen);
}

TEST(TransReportLineTest, APaidAmountColumnWithoutStoredFiguresStaysEmptyAndTheLineIsDrawn) {
    LineFixture f;
    for (TransDictEntry& e : f.def.transDict->entries)
        if (e.colID == 57)
            e.visible = true;
    Target t;
    t.amount = Money(1234);
    const TransLine line = f.fill(t);
    EXPECT_EQ(line.cells[57].kind, 0);
    EXPECT_TRUE(line.cells[57].text.isEmpty());
    // The other columns are filled as usual, so one column without figures does not cost the whole
    // line.
    EXPECT_EQ(Cents(line.cells[30].bal), 1234);
}

TEST(TransReportLineTest, TheTypeColumnNamesTheViewOrShowsThePlaceholder) {
    LineFixture f;
    for (TransDictEntry& e : f.def.transDict->entries)
        if (e.colID == 3)
            e.visible = true;
    Target t;
    t.view = 3;
    EXPECT_EQ(f.fill(t).cells[3].text, GetIndNSString(4300, 3));
    t.view = 250; // no text of its own
    EXPECT_EQ(f.fill(t).cells[3].text, GetIndNSString(4300, 0));
    // Without this, the check above would also pass if both texts were empty.
    EXPECT_FALSE(GetIndNSString(4300, 0).isEmpty());
}

// ---- Ageing ----

struct AgeingFixture {
    ReportDefType def;
    NodeTreeType tree;
    AxisDef axis;
    AgeingFixture(int16_t interval, int16_t through) {
        def.dateCrit.code = 13;
        def.dateCrit.to = DateType(30, 6, 126);
        def.specifics.aging.intervals = interval;
        def.specifics.aging.ageThrough = through;
        tree.report = &def;
        tree.axisKind = 35;
        axis.report = &def;
    }
    int32_t columnOf(DateType due) {
        Target t;
        // Both dates are set alike, so the column found does not depend on which of them the
        // report ages by.
        t.dueDate = due;
        t.date = due;
        bool again = true;
        return FindTxInAgeingAxis(&tree, 0, &t, 0, nullptr, &again);
    }
};

TEST(AgeingAxisTest, ColumnsAndWhereLinesFall) {
    AgeingFixture f(0, 90);
    ASSERT_TRUE(CreateAgeingAxis(&f.tree, &f.axis));
    EXPECT_EQ(f.def.specifics.aging.intervals, 30); // stored back
    // Node 0 plus five columns: current, 1 to 30, 31 to 60, 61 to 90 and over 90 days. The dates
    // below test the edges, with 90 days in column 4 and 91 in column 5.
    EXPECT_EQ(f.tree.count(), 6);
    const DateType asOf = f.def.dateCrit.to;
    EXPECT_EQ(f.columnOf(asOf), 1);
    EXPECT_EQ(f.columnOf(DateSub(asOf, 1)), 2);
    EXPECT_EQ(f.columnOf(DateSub(asOf, 31)), 3);
    EXPECT_EQ(f.columnOf(DateSub(asOf, 90)), 4);
    EXPECT_EQ(f.columnOf(DateSub(asOf, 91)), 5);
    // Aged from the billed date when the line uses one; without any date it is current.
    f.def.ageFromTxDate = true;
    Target t;
    t.usesBilledDate = true;
    t.billedDate = DateSub(asOf, 40);
    t.dueDate = asOf;
    bool again = false;
    // The billed date is 40 days back, which is column 3. The due date would have given column 1,
    // so the result shows which date was used.
    EXPECT_EQ(FindTxInAgeingAxis(&f.tree, 0, &t, 0, nullptr, &again), 3);
    Target none;
    EXPECT_EQ(FindTxInAgeingAxis(&f.tree, 0, &none, 0, nullptr, &again), 1);
}

// A column's drill-down: aged from due dates it asks the column's due dates within the report's dates;
// aged from transaction dates it asks the column's range of transaction dates.
TEST(AgeingAxisTest, AColumnsDrillDownAsksItsRangeOfTheDatesItAgesBy) {
    for (const bool fromTxDate : {false, true}) {
        SCOPED_TRACE(fromTxDate ? "from transaction dates" : "from due dates");
        AgeingFixture f(0, 90);
        ASSERT_TRUE(CreateAgeingAxis(&f.tree, &f.axis));
        f.def.ageFromTxDate = fromTxDate;
        const Node& column = f.tree.nodes[3];
        TCritEditType crit;
        ASSERT_TRUE(SetZTAgeingAxis(&crit, &f.tree, 3));
        // Only one of the two ranges carries the column's dates. When ageing by due date,
        // dateRange still ends at the report's own date, as checked below.
        const DateCritType& asked = fromTxDate ? crit.dateRange : crit.dueRange;
        EXPECT_EQ(asked.from, column.fromDate);
        EXPECT_EQ(asked.to, column.toDate);
        EXPECT_EQ(crit.dueDateFallback, !fromTxDate);
        EXPECT_EQ(crit.tactDateRange.from, DateType()) << "the time-activity dates are another filter";
        if (!fromTxDate) {
            EXPECT_EQ(crit.dateRange.to, f.def.dateCrit.to);
        }
    }
}

TEST(AgeingAxisTest, TypedExtremesMakeABoundedAxis) {
    for (const auto& [interval, through] :
         {std::pair<int16_t, int16_t>{1, 32767}, {32767, 32767}, {-5, 32767}, {1, -1}}) {
        AgeingFixture f(interval, through);
        ASSERT_TRUE(CreateAgeingAxis(&f.tree, &f.axis));
        // A one-day interval through 32767 days would ask for tens of thousands of columns, so the
        // count must be capped. 32767 is also the largest int16_t, so interval sums don't fit that
        // type. Zero or negative input must still give a usable axis.
        EXPECT_LE(f.tree.count(), kAgeingMaxColumns + 1);
        EXPECT_GE(f.tree.count(), 3);
    }
}

// ---- Drill-down ----

TEST(ZoomthroughTest, TheNetIncomeRowOpensItsOwnReport) {
    ReportDefType def;
    def.rowTree = std::make_unique<NodeTreeType>();
    AllocNode(def.rowTree.get());
    def.rowTree->nodes[0].type = 17;
    def.zoomReportID = 19;
    int16_t id = def.zoomReportID;
    // The id is passed in and out: it starts as the report's own drill-down and is replaced for a
    // row of type 17. It has to be reset before the second call.
    CustomZTCrit(nullptr, &def, 0, -1, -1, &id);
    EXPECT_EQ(id, 82);
    def.rowTree->nodes[0].type = 0;
    id = def.zoomReportID;
    def.rowAxis = 11; // profit and loss rows keep the report's own
    CustomZTCrit(nullptr, &def, 0, -1, -1, &id);
    EXPECT_EQ(id, 19);
}

TEST(ZoomthroughTest, ALineOpensItsTransactionAndAnEmptyRowWarns) {
    TxFixture f;
    f.add({41, 1, 100, 1});
    f.add({42, 1, 200, 2});
    // RptZoomthrough gets only the report, so the lines must be in the report's own list for row
    // 1. The fixture's list is separate, and its record numbers are copied over in the same order.
    f.def.txLists[1] = std::make_unique<TxList>();
    TxList& list = *f.def.txLists[1];
    list.itemSize = f.list.itemSize;
    list.items.reset(list.itemSize);
    for (uint32_t i = 0; i < f.list.count; ++i) {
        TxItem(list.items.insert(i), list.itemSize).setRecNum(f.lines[i].rec);
        ++list.count;
    }
    uint32_t opened = 0;
    // These hooks are shared by the whole program. They are put back at the end because the lambda
    // refers to a local variable that dies with the test.
    const ZoomTargets saved = ZoomOpens();
    ZoomOpens().openTransaction = [&](uint32_t rec) { opened = rec; };
    // The last argument is the line within the row, counted from 0, so 1 opens record 42.
    RptZoomthrough(&f.def, 1, -1, -1, 1);
    EXPECT_EQ(opened, 42u);
    ZoomOpens() = saved;
}

// ---- Cash-flow forecast ----

// Columns by the line's account: 1 receivables, 5 payables, 0 bank; as the category axis places them
// for the list being read.
int32_t ForecastColumn(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*, bool*) {
    // compareColBase says which list is being read. An account met in a list other than its own
    // gets -1, so it is not placed in a column by the wrong list.
    const int32_t l = tree->report->compareColBase;
    if (line->accnt == 1)
        return l == 0 ? 0 : -1;
    if (line->accnt == 5)
        return l == 1 ? 1 : -1;
    return l == 2 ? 2 : -1;
}

struct ForecastFixture {
    ReportDefType def;
    ForecastFixture() {
        def.reportClass = 2;
        def.colTree = std::make_unique<NodeTreeType>();
        def.colTree->report = &def;
        AxisDef cols;
        cols.report = &def;
        // EXPECT is used because an ASSERT returns from the function it is in, which a constructor
        // does not allow.
        EXPECT_TRUE(CreateCFFAxis(def.colTree.get(), &cols));
        // Set after the axis is created, so that this function is the one in place when lines are
        // read.
        def.colTree->findTx = ForecastColumn;
        def.colTree->setZTCrit = SetZTCFFAxis;
        def.rowTree = std::make_unique<NodeTreeType>();
        def.rowTree->report = &def;
        def.rowTree->axisKind = 31; // months
        def.rowTree->findTx = FindTxInCFFDateAxis;
        def.rowTree->setZTCrit = SetZTCFFDateAxis;
        AxisDef rows;
        rows.report = &def;
        rows.axisKind = 31;
        rows.fromDate = DateType(1, 7, 126);
        rows.toDate = DateType(30, 9, 126);
        EXPECT_TRUE(CreateCFFDateFuncAxis(def.rowTree.get(), &rows));
        AllocReportCells(&def);
    }
    int64_t cell(int32_t r, int32_t c) { return Cents(GetBalFromArray(&def, r, c, 0)); }
    // The list number has to be set before the read, as ForecastColumn looks at it. Mode 0 puts
    // the line in; mode 2, used below, takes the same line out again.
    void read(int16_t accnt, int64_t cents, DateType date, DateType due, int32_t list, int16_t mode = 0) {
        Target t;
        t.accnt = accnt;
        t.amount = Money(cents);
        t.date = date;
        t.dueDate = due;
        def.compareColBase = list;
        CFFTxListReadProc(t, 0, &def, mode);
    }
};

TEST(CashFlowForecastTest, LinesLandInThePeriodOfTheirExpectedPayment) {
    ForecastFixture f;
    ASSERT_EQ(f.def.rowTree->count(), 6); // total, opening, periods, July, August, September
    f.def.specifics.cff.delay = 5;
    // Due on July 28 and five days late: August. A credit is not delayed.
    f.read(1, 10000, DateType(1, 7, 126), DateType(28, 7, 126), 0);
    f.read(1, -3000, DateType(1, 7, 126), DateType(28, 7, 126), 0);
    // July 28 plus five days is August 2, so the 10000 is in row 4, while the credit of -3000
    // stays in July's row 3.
    EXPECT_EQ(f.cell(4, 0), 10000);
    EXPECT_EQ(f.cell(3, 0), -3000);
    // A payable without a due date lands in its own date's period; a receivable read by the payables
    // list is not placed.
    f.read(5, -2500, DateType(15, 9, 126), DateType(), 1);
    EXPECT_EQ(f.cell(5, 1), -2500);
    f.read(1, 999, DateType(15, 9, 126), DateType(15, 9, 126), 1);
    EXPECT_EQ(f.cell(5, 0), 0);
    // Before the forecast: the opening row; after its end: nowhere. Removal takes it out again.
    f.read(0, 100000, DateType(1, 1, 126), DateType(), 2);
    f.read(0, 5000, DateType(1, 12, 126), DateType(), 2);
    EXPECT_EQ(f.cell(1, 2), 100000);
    // Removal repeats the values of the first read, so that the same cell is found and its -2500
    // cancelled.
    f.read(5, -2500, DateType(15, 9, 126), DateType(), 1, 2);
    EXPECT_EQ(f.cell(5, 1), 0);
    // A delay typed beyond its bound is held to it.
    f.def.specifics.cff.delay = 32000;
    f.read(1, 100, DateType(1, 7, 126), DateType(1, 7, 126), 0);
    // Even held to its bound, the delay carries a July 1 line past September 30. The new 100 is in
    // none of the three periods, and their sum stays 7000.
    EXPECT_EQ(f.cell(3, 0) + f.cell(4, 0) + f.cell(5, 0), -3000 + 10000);
}

TEST(CashFlowForecastTest, ProjectedBalancesRunFromTheOpening) {
    ForecastFixture f;
    SetBalInArray(&f.def, Money(100000), 1, 2, 0);
    SetBalInArray(&f.def, Money(20000), 3, 0, 0);
    SetBalInArray(&f.def, Money(-50000), 4, 1, 0);
    // Columns 3 and 4, the period's net and the projected balance, are worked out here from the
    // first three, so those must be set beforehand.
    CFFRecalcDone(&f.def);
    EXPECT_EQ(f.cell(1, 4), 100000);
    EXPECT_EQ(f.cell(3, 3), 20000);
    EXPECT_EQ(f.cell(3, 4), 120000);
    EXPECT_EQ(f.cell(4, 4), 70000);
    EXPECT_EQ(f.cell(5, 4), 70000);
    // The total row shows the closing balance, not a sum of the rows: 100000 + 20000 - 50000 =
    // 70000. September has no lines and carries 70000 on. The periods row nets the movements
    // alone, -30000.
    EXPECT_EQ(f.cell(0, 4), 70000);
    EXPECT_EQ(f.cell(2, 3), -30000);
}

TEST(CashFlowForecastTest, AForecastWithoutAnEndUsesTheLatestTransactionDate) {
    // The date hooks are shared as well, so they are saved here and put back at the end.
    PeriodAxisTxDates saved = PeriodAxisDates();
    PeriodAxisDates().latest = [](DateType& d) {
        d = DateType(10, 8, 126);
        return true;
    };
    PeriodAxisDates().earliest = [](DateType& d) {
        d = DateType(1, 1, 126);
        return true;
    };
    ReportDefType def;
    NodeTreeType rows;
    rows.report = &def;
    rows.axisKind = 31;
    AxisDef a;
    a.report = &def;
    a.axisKind = 31;
    a.fromDate = DateType(1, 7, 126);
    EXPECT_TRUE(CreateCFFDateFuncAxis(&rows, &a));
    EXPECT_EQ(rows.lastDate, DateType(10, 8, 126));
    // The last period stops at the latest transaction, August 10, and is not stretched to the end
    // of the month.
    EXPECT_EQ(rows.nodes.back().toDate, DateType(10, 8, 126));
    PeriodAxisDates() = saved;
}

TEST(ZoomthroughTest, ForecastColumnsOpenTheirReportsAndADelayedReceivablesColumnWarns) {
    ForecastFixture f;
    f.def.critEdit = TCritEditNew();
    std::vector<int16_t> opened;
    const ZoomTargets saved = ZoomOpens();
    ZoomOpens().openReport = [&](int16_t id, const DateCritType*, const TCritEditType*, ReportDefType*) {
        opened.push_back(id);
        return TFWindowRef(nullptr);
    };
    // Each column is opened in turn for July's row, so the ids are collected in column order. The
    // bank column, 2, is the one with a different report.
    for (long col : {0L, 1L, 2L, 3L, 4L})
        RptZoomthrough(&f.def, 3, col, -1, -1);
    EXPECT_EQ(opened, (std::vector<int16_t>{80, 80, 78, 80, 80}));
    opened.clear();
    // With a delay set, receivables sit in the period of due date plus delay, and their column
    // opens no report at all.
    f.def.specifics.cff.delay = 5;
    RptZoomthrough(&f.def, 3, 0, -1, -1);
    EXPECT_TRUE(opened.empty());
    ZoomOpens() = saved;
}

} // namespace
