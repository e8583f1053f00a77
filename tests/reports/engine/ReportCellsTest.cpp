/*
 * Checks how report cells are sized, indexed and changed, how line counts climb an axis tree, how
 * list notices become cell changes, recalculations or regenerations, and how report settings turn
 * into date and sort criteria. Most tests fill a ReportDefType by hand, call an engine function
 * and read the fields it left behind. Two tests use a LiveReport instead, where the work waits in
 * a message queue and its counters are read after RunQueuedMessages. Tables of rows drive the
 * larger tests. The date callbacks behind PeriodAxisDates outlive a single test, so the tests that
 * replace them save the old ones first and put them back at the end.
 */
#include "reports/engine/ReportCells.h"
#include "../ReportFakes.h"
#include "core/base/AlertService.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportPeriods.h"
#include "transactions/txlist/TCrit.h"

#include <gtest/gtest.h>

namespace {

// DateType takes the day first and counts years from 1900, so D(2011, 6, 30) becomes DateType(30,
// 6, 111).
DateType D(int y, int m, int d) {
    return DateType(d, m, y - 1900);
}
// The sign travels apart from the magnitude: Money(-1250) is negative, 12 whole and 50 hundredths.
// Zero counts as positive.
BalType Money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Links every node under parent -1, so all are top-level and their indexes run from 0 to count -
// 1. The tree keeps a plain pointer to the report, which must stay in place while the tree is in
// use.
std::unique_ptr<NodeTreeType> flatTree(ReportDefType* report, int32_t count) {
    auto tree = std::make_unique<NodeTreeType>();
    tree->report = report;
    for (int32_t i = 0; i < count; ++i)
        LinkNode(tree.get(), AllocNode(tree.get()), -1, -1, false);
    return tree;
}

TEST(ReportCellsTest, LayoutsByClassAndCheckedIndexes) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    // With 4 rows and 5 columns, the row stride is 9 for classes 0 and 9 and for class 1 with
    // transaction rows, 14 for class 7, and exactly 5 for class 1 without them. Cell (2, 3, 1)
    // therefore sits at 2 * 9 + 3 = 21, at 31, or at 13. A sub-column tree of 2 multiplies the
    // whole layout: (2 * 5 + 3) * 2 + 1 = 27. Without such a tree the sub index 1 adds nothing to
    // the position.
    const struct {
        uint8_t reportClass;
        bool txRows, subs;
        size_t size;
        int64_t at; // of (2, 3, 1)
    } rows[] = {
        {0, false, false, 4 * 9, 2 * 9 + 3}, {9, false, false, 4 * 9, 2 * 9 + 3},
        {1, true, false, 4 * 9, 2 * 9 + 3},  {7, false, false, 4 * 14, 2 * 14 + 3},
        {1, false, false, 4 * 5, 2 * 5 + 3}, {1, false, true, 4 * 5 * 2, (2 * 5 + 3) * 2 + 1},
    };
    for (const auto& r : rows) {
        ReportDefType report;
        report.reportClass = r.reportClass;
        report.hasTxRows = r.txRows;
        report.rowTree = flatTree(&report, 4);
        report.colTree = flatTree(&report, 5);
        if (r.subs)
            report.subColTree = flatTree(&report, 2);
        // The array is sized from the trees and the class, so these must be set before the call.
        AllocReportCells(&report);
        ASSERT_EQ(report.cells.size(), r.size) << int(r.reportClass);
        EXPECT_EQ(GetBalArrayCell(&report, 2, 3, 1) - report.cells.data(), r.at) << int(r.reportClass);
        // A fresh cell is money zero; an empty one is no figure.
        const BalType fresh = GetBalFromArray(&report, 2, 3, 1);
        EXPECT_TRUE(fresh.IsDollar() && !fresh.IsEmpty() && IsZero(fresh));
        // A default DollarType is empty, and storing it must keep it empty instead of turning it
        // into zero.
        SetBalInArray(&report, DollarType(), 2, 3, 1);
        EXPECT_TRUE(GetBalFromArray(&report, 2, 3, 1).IsEmpty());
        // The cell starts at money zero, so 0 + 12.50 - 2.50 leaves 10.00.
        AddBalToArray(&report, Money(1250), 1, 1, 0);
        SubBalFromArray(&report, Money(250), 1, 1, 0);
        EXPECT_EQ(GetBalFromArray(&report, 1, 1, 0), Money(1000));
    }
    // Misses: one continuable error each, zero read, nothing written.
    ReportDefType report;
    // Class 1 without transaction rows has a stride equal to its column count, so column 2 of 2
    // has no spare cell to land in.
    report.reportClass = 1;
    report.rowTree = flatTree(&report, 2);
    report.colTree = flatTree(&report, 2);
    AllocReportCells(&report);
    const std::vector<CellType> before = report.cells;
    // Alerts are counted from here, so that the three misses below are measured apart from
    // anything the layout loop showed.
    const size_t shown = alerts.shown.size();
    // The misses are one row past the end, a negative column, and one column past the end on a
    // read.
    SetBalInArray(&report, Money(5), 2, 0, 0);
    AddBalToArray(&report, Money(5), 0, -1, 0);
    EXPECT_TRUE(IsZero(GetBalFromArray(&report, 0, 2, 0)));
    EXPECT_EQ(alerts.shown.size(), shown + 3);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(report.cells[i].bal, before[i].bal);
}

// Uses a chain of root, parent and leaf: a line counted on the leaf must also show on both nodes
// above it. Nodes are held by index, which stays valid while the tree grows.
TEST(ReportCellsTest, CountsFollowLinesUpTheTree) {
    ReportDefType report;
    NodeTreeType tree;
    tree.report = &report;
    const int32_t root = AllocNode(&tree);
    LinkNode(&tree, root, -1, -1, false);
    const int32_t parent = AllocNode(&tree);
    LinkNode(&tree, parent, root, -1, false);
    const int32_t leaf = AllocNode(&tree);
    LinkNode(&tree, leaf, parent, -1, false);

    // Node -1 stands for no node: its count reads 0, and counting on it changes nothing, as the
    // root's total of 2 further down confirms. The last argument may be null when the caller does
    // not need the answer.
    EXPECT_EQ(GetTxRefCount(&tree, -1), 0u);
    IncTxRefCount(&tree, -1, 0, nullptr);
    bool first = false;
    IncTxRefCount(&tree, leaf, 4, &first);
    EXPECT_TRUE(first);
    IncTxRefCount(&tree, leaf, 5, &first);
    EXPECT_FALSE(first);
    EXPECT_EQ(GetTxRefCount(&tree, root), 2u);
    EXPECT_EQ(tree.nodes[size_t(parent)].firstTx, 4);
    // Removing the first of two keeps firstTx: the next line moves into its place.
    bool emptied = true;
    // The flag starts as true so that the false checked next must have been written by the call.
    DecTxRefCount(&tree, leaf, 4, &emptied);
    EXPECT_FALSE(emptied);
    EXPECT_EQ(tree.nodes[size_t(leaf)].firstTx, 4);
    DecTxRefCount(&tree, leaf, 4, &emptied);
    EXPECT_TRUE(emptied);
    EXPECT_EQ(tree.nodes[size_t(leaf)].firstTx, -1);
    EXPECT_EQ(tree.nodes[size_t(root)].firstTx, -1);
    EXPECT_EQ(GetTxRefCount(&tree, root), 0u);

    IncTxRefCount(&tree, leaf, 3, nullptr);
    IncTxRefCount(&tree, root, -1, nullptr);
    // Bumping up moves a firstTx at or after the given position, so 3 becomes 4. Bumping down
    // moves one strictly after it: position 4 leaves 4 alone, while position 2 turns 4 into 3.
    BumpUpFirstTargs(&tree, 3);
    EXPECT_EQ(tree.nodes[size_t(leaf)].firstTx, 4);
    BumpDownFirstTargs(&tree, 4);
    EXPECT_EQ(tree.nodes[size_t(leaf)].firstTx, 4);
    BumpDownFirstTargs(&tree, 2);
    EXPECT_EQ(tree.nodes[size_t(leaf)].firstTx, 3);
    // Beginning-balance references climb the tree in the same way but have a counter of their own.
    IncBegBalRefCount(&tree, leaf);
    EXPECT_EQ(tree.nodes[size_t(root)].begBalCount, 1);
    DecBegBalRefCount(&tree, leaf);
    EXPECT_EQ(tree.nodes[size_t(parent)].begBalCount, 0);
}

// The total lives in the object the caller passes, so two reads in progress cannot mix. Mode 1
// starts it at 1.00, mode 2 adds 0.50, and mode 0 returns 1.50 while ignoring the amount passed
// with it.
TEST(ReportCellsTest, RunningBalanceBelongsToItsRead) {
    RptRunningBal one, other;
    RptTxRunningBal(one, 1, Money(100));
    RptTxRunningBal(one, 2, Money(50));
    RptTxRunningBal(other, 1, Money(0));
    EXPECT_EQ(RptTxRunningBal(one, 0, Money(999)), Money(150));
    EXPECT_TRUE(IsZero(RptTxRunningBal(other, 0, Money(7))));
}

// The notice protocol: what each notice does to the cells (through the line procedure) and the flags.
TEST(ReportCellsTest, NoticeProtocol) {
    // The earliest callback set in the loop captures locals by reference, so it must not remain
    // installed after the test. The checks are EXPECT rather than ASSERT, which lets a failing row
    // still reach the restore at the end.
    const PeriodAxisTxDates saved = PeriodAxisDates();
    struct Row {
        const char* what;
        int16_t message;
        bool needsRegen, flag, openRange, newEarliest, addsOnRead;
        // Each digit is one call: 1 adds a line, 2 takes one away, 0 reads. A change gives "21",
        // the old line out before the new one goes in. Where a regeneration is due the string is
        // empty, since no line is applied to the cells.
        const char* calls; // line procedure modes, in order
        bool regen, recalc;
    } rows[] = {
        {"rebuild", 41, false, false, false, false, true, "", true, false},
        {"add", 42, false, false, false, false, true, "1", false, true},
        {"remove", 43, false, false, false, false, true, "2", false, true},
        {"change", 44, false, false, false, false, true, "21", false, true},
        {"add while waiting", 42, true, false, false, false, true, "", true, false},
        {"change while waiting", 44, true, false, false, false, true, "", true, false},
        {"add, regen flag", 42, false, true, false, false, true, "", true, false},
        {"remove, regen flag", 43, false, true, false, false, true, "", true, false},
        {"complete range, new earliest", 42, false, false, false, true, true, "1", false, true},
        {"open range, new earliest", 42, false, false, true, true, true, "", true, false},
        {"open range, same dates", 42, false, false, true, false, true, "1", false, true},
        {"read", 45, false, false, false, false, true, "0", false, false},
        {"read, list read later", 45, false, false, false, false, false, "", false, false},
        {"creation", 38, false, false, false, false, true, "", false, false},
    };
    for (const Row& r : rows) {
        ReportDefType report;
        report.needsRegen = r.needsRegen;
        report.regenOnTxAdd = report.regenOnTxDelete = report.regenOnTxChange = r.flag;
        // An open start makes the range depend on the data. When the earliest date moves to
        // 2009-05-05, before the tree's 2010-01-01, the existing columns no longer reach it and
        // the report must regenerate. With a fixed start the same notice just adds its line.
        report.dateCrit.from = r.openRange ? NullDate() : D(2011, 1, 1);
        report.dateCrit.to = D(2011, 12, 31);
        report.colAxis = 6;
        report.colTree = std::make_unique<NodeTreeType>();
        report.colTree->firstDate = D(2010, 1, 1);
        report.colTree->lastDate = D(2011, 6, 1);
        PeriodAxisDates().earliest = [&](DateType& d) {
            d = r.newEarliest ? D(2009, 5, 5) : D(2010, 1, 1);
            return true;
        };
        PeriodAxisDates().latest = [](DateType& d) {
            d = D(2011, 6, 1);
            return true;
        };
        std::string calls;
        ReportLineProc proc = [&](ReportDefType*, TxList&, const Target&, const Master*, uint32_t,
                                  int16_t m) { calls += char('0' + m); };
        TxList list;
        Target oldLine, newLine;
        TxUpdate notice;
        notice.oldTarg = &oldLine;
        notice.newTarg = &newLine;
        // The last argument decides whether a read notice passes its line to the procedure; when
        // false, the call string stays empty.
        EXPECT_EQ(RptListNotice(&report, list, r.message, &notice, 7, proc, r.addsOnRead), 0);
        EXPECT_EQ(calls, r.calls) << r.what;
        EXPECT_EQ(report.needsRegen, r.regen) << r.what;
        EXPECT_EQ(report.needsRecalc, r.recalc) << r.what;
    }
    PeriodAxisDates() = saved;
}

// With all three flags set, no notice may reach the line procedure, and the three requests must
// merge into one queued message and one regeneration.
TEST(ReportCellsTest, OpenBalanceReportsRegenerateOnEveryChange) {
    LiveReport live;
    ReportDefType& report = *live.report;
    report.regenOnTxAdd = report.regenOnTxDelete = report.regenOnTxChange = true;
    int lines = 0;
    ReportLineProc proc = [&](ReportDefType*, TxList&, const Target&, const Master*, uint32_t, int16_t) {
        ++lines;
    };
    TxList list;
    Target line;
    TxUpdate notice;
    notice.oldTarg = notice.newTarg = &line;
    for (int16_t m : {kTxListMsgAdd, kTxListMsgRemove, kTxListMsgUpdate})
        RptListNotice(&report, list, m, &notice, 1, proc, true);
    EXPECT_EQ(lines, 0);
    RunQueuedMessages();
    EXPECT_EQ(live.windowing.regenMessages, 1);
    EXPECT_EQ(live.regens, 1);
}

// Five changes leave one message in the queue. The regenMessages counter includes it even though
// it leads to a recalculation, which is why regens is checked separately.
TEST(ReportCellsTest, ABurstOfLineNoticesIsOneRecalculation) {
    LiveReport live;
    ReportLineProc proc = [](ReportDefType*, TxList&, const Target&, const Master*, uint32_t, int16_t) {};
    TxList list;
    Target line;
    TxUpdate notice;
    notice.oldTarg = notice.newTarg = &line;
    for (int i = 0; i < 5; ++i)
        RptListNotice(live.report, list, kTxListMsgUpdate, &notice, 1, proc, true);
    RunQueuedMessages();
    EXPECT_EQ(live.windowing.regenMessages, 1);
    EXPECT_EQ(live.recalcs, 1);
    EXPECT_EQ(live.regens, 0);
}

// ---- Criteria

TEST(ReportCriteriaTest, DatesByRole) {
    const PeriodAxisTxDates saved = PeriodAxisDates();
    PeriodAxisDates().earliest = [](DateType& d) {
        d = D(2010, 3, 4);
        return true;
    };
    PeriodAxisDates().latest = [](DateType& d) {
        d = D(2012, 8, 9);
        return true;
    };
    // Each row gives the report's range, the role asked for and the resulting limits. A half-open
    // range is filled with LowDate or HighDate, but one open at both ends stays null. The previous
    // year of 2012-02-01 to 2012-02-29 ends on 2011-02-28, as that February is shorter. A
    // beginning balance ends the day before the range starts: 2011-03-01 gives 2011-02-28.
    // Filtering by due date puts the range in the due limits and leaves the ordinary ones null.
    const struct {
        const char* what;
        int16_t mode;
        DateType from, to;
        int16_t calendarType = 0;
        int16_t priorBalances = 0;
        bool yearStart = false, byDue = false, balanceReport = false;
        bool result;
        DateType low, high, dueLow, dueHigh;
    } rows[] = {
        {"all dates", 0, NullDate(), NullDate(), 0, 0, false, false, false, true, NullDate(), NullDate(),
         NullDate(), NullDate()},
        {"only the end", 0, NullDate(), D(2011, 6, 30), 0, 0, false, false, false, true, LowDate(),
         D(2011, 6, 30), NullDate(), NullDate()},
        {"only the start", 0, D(2011, 6, 1), NullDate(), 0, 0, false, false, false, true, D(2011, 6, 1),
         HighDate(), NullDate(), NullDate()},
        {"prev period, open start", 1, NullDate(), D(2010, 1, 31), 0, 0, false, false, false, true,
         D(2009, 12, 31), D(2009, 12, 31), NullDate(), NullDate()},
        {"prev year", 2, D(2012, 2, 1), D(2012, 2, 29), 0, 0, false, false, false, true, D(2011, 2, 1),
         D(2011, 2, 28), NullDate(), NullDate()},
        {"beginning balance from 1/1", 4, D(2011, 1, 1), D(2011, 12, 31), 0, 0, false, false, true, true,
         LowDate(), D(2010, 12, 31), NullDate(), NullDate()},
        {"beginning balance, not a balance report", 4, D(2011, 1, 1), D(2011, 12, 31), 0, 0, false, false,
         false, false, LowDate(), D(2010, 12, 31), NullDate(), NullDate()},
        {"beginning balance from the year start", 4, D(2011, 3, 1), D(2011, 9, 30), 0, 1, true, false, true,
         true, D(2011, 1, 1), D(2011, 2, 28), NullDate(), NullDate()},
        {"beginning balance over due dates", 4, D(2011, 3, 1), D(2011, 9, 30), 0, 0, false, true, true, false,
         NullDate(), NullDate(), NullDate(), NullDate()},
        {"lines by due date", 5, D(2011, 3, 1), D(2011, 9, 30), 0, 0, false, true, false, true, NullDate(),
         NullDate(), D(2011, 3, 1), D(2011, 9, 30)},
        {"year to date, tax year", 3, D(2011, 5, 10), D(2011, 5, 20), 3, 0, false, false, false, true,
         D(2011, 1, 1), D(2011, 5, 20), NullDate(), NullDate()},
    };
    for (const auto& r : rows) {
        ReportDefType report;
        report.colAxis = 6;
        report.dateCrit.from = r.from;
        report.dateCrit.to = r.to;
        report.calendarType = r.calendarType;
        report.needsPriorBalances = r.priorBalances;
        report.begBalFromYearStart = r.yearStart;
        report.filterByDueDate = r.byDue;
        report.balanceReport = r.balanceReport;
        TCritType c;
        EXPECT_EQ(SetCritDates(&report, r.mode, &c), r.result) << r.what;
        // For this row the return value is the whole check, and the dates in the table are
        // fillers. The other refused row still has its limits compared.
        if (r.what == std::string("beginning balance over due dates"))
            continue;
        EXPECT_EQ(c.dateFrom, r.low) << r.what;
        EXPECT_EQ(c.dateTo, r.high) << r.what;
        EXPECT_EQ(c.dueFrom, r.dueLow) << r.what;
        EXPECT_EQ(c.dueTo, r.dueHigh) << r.what;
    }
    PeriodAxisDates() = saved;
}

TEST(ReportCriteriaTest, SortFollowsTheRowAxis) {
    RptRegistriesReset();
    // For row axis 0 the code follows the sortBy setting; the other axes here choose it
    // themselves. Axis 35 gives 5, or 25 when ageing runs from the transaction date. Axis 11 gives
    // 2 for class 9 but 0 for class 1.
    const struct {
        uint8_t reportClass;
        int16_t rowAxis, sortBy;
        bool ageFromTxDate;
        uint8_t code;
    } rows[] = {
        {0, 0, 1, false, 12}, {0, 0, 6, false, 25}, {0, 0, 9, false, 1},  {0, 6, 0, false, 1},
        {9, 11, 0, false, 2}, {0, 15, 0, false, 3}, {0, 35, 0, false, 5}, {0, 35, 0, true, 25},
        {0, 19, 0, false, 7}, {1, 11, 0, false, 0},
    };
    for (const auto& r : rows) {
        ReportDefType report;
        report.reportClass = r.reportClass;
        report.rowAxis = r.rowAxis;
        report.specifics.tx.sortBy = r.sortBy;
        report.ageFromTxDate = r.ageFromTxDate;
        TCritType c;
        SetSortBy(&report, &c);
        EXPECT_EQ(c.sortBy, r.code) << r.rowAxis << "/" << r.sortBy;
    }
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    ReportDefType report;
    // An axis with no known order leaves the sort code at 0 and shows one alert.
    report.rowAxis = 99;
    TCritType c;
    SetSortBy(&report, &c);
    EXPECT_EQ(c.sortBy, 0);
    EXPECT_EQ(alerts.shown.size(), 1);
}

} // namespace
