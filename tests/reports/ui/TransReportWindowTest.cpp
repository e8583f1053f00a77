// Transaction reports as a user opens them: the general ledger from the Reports menu with its lines and
// running balances, a recorded deposit moving them in place, drill-down from the profit and loss to the
// transactions behind a cell and on to the check, and the register's quick report.

#include "app/base/MenuModel.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/ReportMenus.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/TFMainWindow.h"
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "core/base/WindowGlue.h"
#include "kit/CompanyWindowArea.h"
#include "kit/TFWindowController.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "program/ui/ProgramStartUp.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "registers/FOReg.h"
#include "registers/RegKeys.h"
#include "registers/RegObj.h"
#include "registers/RegWindows.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/kinds/TransReports.h"
#include "reports/kinds/Zoomthrough.h"
#include "reports/output/ReportLayout.h"
#include "reports/ui/ReportView.h"
#include "reports/ui/ReportWindow.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TCrit.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QMdiArea>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "ReportWindowFixture.h"

namespace {

// Gives these tests a suite name of their own; the company, its accounts and helpers such as
// open(), record() and sums() come from the base fixture.
class TransReportWindowTest : public ReportWindowTest {};

// Each line of the front report's groups: node, offset, amount and the balance column.
struct Shown {
    // Index of the node in the report's row tree that the line belongs to.
    int32_t node;
    // Both in cents, and 0 when the report has no such column, so a zero balance alone does not
    // show that the column is there.
    int64_t amount, balance;
};
// Goes through the nodes as they are stored and fills every line of each one, so lines of one node
// stand together in list order. A report without lines gives an empty vector.
std::vector<Shown> linesOf(ReportDefType* report) {
    std::vector<Shown> out;
    const NodeTreeType& rows = *report->rowTree;
    for (const Node& n : rows.nodes) {
        // Only nodes without children are asked for lines; a parent is passed over whatever its
        // count, so no line is taken twice.
        if (n.firstChild >= 0 || n.txCount == 0)
            continue;
        for (int32_t i = 0; i < int32_t(n.txCount); ++i) {
            TransFill fill;
            fill.nodeId = n.index;
            fill.lineIndex = i;
            TransLine line;
            EXPECT_TRUE(FillInTransLine(report->tree.get(), fill, line));
            // Cell 30 is the line's amount and 31 the running balance. cell() can give null, which
            // is why both are tested before use.
            const TransCell* a = line.cell(30);
            const TransCell* b = line.cell(31);
            out.push_back({n.index, a ? Cents(a->bal) : 0, b ? Cents(b->bal) : 0});
        }
    }
    return out;
}

// A customer owing 300.00 on a receivable due 40 days ago (a journal entry against sales).
struct Receivable {
    // Record numbers in the name list and the account list, as the reports' row indexes expect
    // them.
    int16_t customer = 0, account = 0;
};
// Adds the customer first, in a list transaction of its own, because the entry needs the record
// number. It then records a two-line entry dated today: cents on the receivable and the same
// amount negated on sales. A negative daysAgo puts the due date ahead, so -5 means due in five
// days.
Receivable recordReceivable(int16_t receivables, int16_t sales, int64_t cents, int daysAgo,
                            const QString& name = QStringLiteral("Acme Client")) {
    Receivable r;
    r.account = receivables;
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    Name customer(0);
    customer.name = name;
    r.customer = int16_t(EdListWriteElement(c.get(), gpNameList(), 0, 0, customer));
    EXPECT_TRUE(c->endTransaction(true));
    turn();
    std::unique_ptr<TEditType> e = NewTEditType();
    e->recMode = 0;
    e->view = e->oldView = 8;
    TransType& t = *e->newT;
    const QDate today = AppServices::now().toLocalTime().date();
    // DateType counts years from 1900 in one byte: 2025 is stored as 125.
    t.date = DateType(uint8_t(today.day()), uint8_t(today.month()), uint8_t(today.year() - 1900));
    EXPECT_TRUE(t.SetTotTargets(1));
    t.targs[0].accnt = r.account;
    t.targs[0].amount = Money(cents);
    t.targs[0].name = r.customer;
    t.targs[0].dueDate = DateSub(t.date, daysAgo);
    t.targs[1].accnt = sales;
    t.targs[1].amount = Money(-cents);
    t.numAccntTargs = 1;
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    // RecordTrans gives the transaction's number, and a result of 0 or less means nothing was
    // recorded.
    EXPECT_GT(RecordTrans(*connection, *e, false), 0);
    turn();
    return r;
}

// Compares the ledger with the stored sums, then records a deposit while it is open and checks
// that the same tree and list have followed.
TEST_F(TransReportWindowTest, TheGeneralLedgerListsEveryLineWithRunningBalancesThatFollowADeposit) {
    TFWindowRef window = open(215);
    ASSERT_TRUE(window);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->reportDefType, 42);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
    // Summed outside the report code, so the ledger is not compared with figures of its own
    // making.
    const std::map<int, int64_t> stored = sums();
    const NodeTreeType& rows = *report->rowTree;
    // Each account's group: its lines, the last running balance is the account's total as sqlite3 sums it.
    for (int16_t a : {checking, owner, sales, rent, supplies}) {
        SCOPED_TRACE(a);
        // The tree's index goes from an account's record number to its node. It can be shorter
        // than the number asked for and can hold a negative entry, so both are checked before the
        // node is used.
        ASSERT_LT(size_t(a), rows.index.size());
        const int32_t node = rows.index[size_t(a)];
        ASSERT_GE(node, 0);
        const Node& n = rows.nodes[size_t(node)];
        ASSERT_GT(n.txCount, 0u);
        int64_t running = 0;
        for (const Shown& s : linesOf(report)) {
            if (s.node != node)
                continue;
            running += s.amount;
        }
        EXPECT_EQ(running, stored.at(a));
        // The group's total is kept in a slot apart from its lines, so it is checked against the
        // stored sum as well.
        EXPECT_EQ(Cents(GetBalFromArray(report, node, kTxSlotAmount, 0)), stored.at(a));
    }
    // The node number and the reference to the row tree are used again after the deposit. That
    // holds only while the report keeps its tree, which the unchanged populate counter below
    // confirms.
    const int32_t bankNode = rows.index[size_t(checking)];
    const uint32_t before = rows.nodes[size_t(bankNode)].txCount;
    const int64_t bankBefore = stored.at(checking);

    // A deposit recorded while the ledger is open: its line joins the checking group and the running
    // balances after it move by its amount, without making the report again.
    const int32_t populates = ReportRefreshCounters().populates;
    record(2, sales, 7500);
    turn();
    EXPECT_EQ(ReportRefreshCounters().populates, populates);
    EXPECT_EQ(rows.nodes[size_t(bankNode)].txCount, before + 1);
    int64_t running = 0;
    for (const Shown& s : linesOf(report)) {
        if (s.node != bankNode)
            continue;
        running += s.amount;
        // The balance starts from zero at the account's first line, so each line has to show the
        // sum of the amounts up to and including itself, wherever the new line was put in.
        EXPECT_EQ(s.balance, running);
    }
    EXPECT_EQ(running, bankBefore + 7500);
    // The store has moved by the same 75.00, so ledger and store still agree.
    EXPECT_EQ(sums().at(checking), bankBefore + 7500);
}

// The general ledger shows each line with its account's sign as stored: on the bank account a deposit
// adds (positive) and a check takes away (negative); the running balance follows.
TEST_F(TransReportWindowTest, TheGeneralLedgerShowsDepositsPositiveAndChecksNegativeOnTheBank) {
    TFWindowRef window = open(215);
    ASSERT_TRUE(window);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report);
    const int32_t bank = report->rowTree->index[size_t(checking)];
    std::vector<int64_t> amounts;
    for (const Shown& s : linesOf(report))
        if (s.node == bank)
            amounts.push_back(s.amount);
    // Sorted so that the check does not depend on the order in which the ledger lists them.
    std::sort(amounts.begin(), amounts.end());
    // These are the five lines the fixture's books have on the bank account, two checks and three
    // deposits; a later test counts on the same five.
    EXPECT_EQ(amounts, (std::vector<int64_t>{-80000, -4599, 20000, 123456, 500000}));
    const int32_t rentNode = report->rowTree->index[size_t(rent)];
    // The -80000 on the bank account shows as 80000 here, the same check seen from its other line.
    for (const Shown& s : linesOf(report)) {
        if (s.node == rentNode) {
            EXPECT_EQ(s.amount, 80000) << "the expense side of the check";
        }
    }
}

TEST_F(TransReportWindowTest, AProfitAndLossAmountDrillsDownToItsTransactionsAndTheirCheck) {
    TFWindowRef window = open(172);
    ReportDefType* pl = reportOf(window);
    ASSERT_TRUE(pl);
    const int32_t rentRow = pl->rowTree->index[size_t(rent)];
    // Zooms into the rent row's amount in column 0. The detail opens in a window of its own and
    // the profit and loss stays as it was.
    RptZoomthrough(pl, rentRow, 0, -1, 0);
    turn();
    TFWindowRef detail = frontReport();
    ASSERT_TRUE(detail);
    ASSERT_NE(detail, window);
    ReportDefType* tx = reportOf(detail);
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->reportDefType, 19);
    EXPECT_EQ(tx->reportClass, 0);
    // Only the rent lines of the period.
    int64_t total = 0;
    size_t lines = 0;
    for (const Shown& s : linesOf(tx)) {
        total += s.amount;
        ++lines;
    }
    // A single line whose amount is the whole of the account's stored sum shows that neither the
    // criteria nor the dates let in or left out anything.
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(total, sums().at(rent));
    // The line opens its transaction.
    uint32_t opened = 0;
    // The shared zoom targets are saved and put back around the hook. The checks in between are
    // EXPECTs, which do not leave the test, so the restore is always reached.
    const ZoomTargets saved = ZoomOpens();
    ZoomOpens().openTransaction = [&](uint32_t recNum) { opened = recNum; };
    const Node& n = tx->rowTree->nodes[size_t(tx->rowTree->index[size_t(rent)])];
    RptZoomthrough(tx, n.index, -1, -1, 0);
    EXPECT_NE(opened, 0u);
    // The zoom has to pass the record number of the line itself; the group's first line stands at
    // firstTx in the report's list.
    EXPECT_EQ(opened, tx->txLists[1]->item(uint32_t(n.firstTx)).recNum());
    ZoomOpens() = saved;
}

// Follows one open receivable from the summary's column to the lines behind it and on to the
// detail report.
TEST_F(TransReportWindowTest, TheAgeingSummaryPutsOpenBalancesInTheirColumns) {
    // Due 40 days ago, which falls in 31-60 and leaves the columns on either side empty.
    const Receivable owed = recordReceivable(account("Accounts Receivable", 1), sales, 30000, 40);
    TFWindowRef window = open(183);
    ASSERT_TRUE(window);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->reportDefType, 12);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
    // Current, 1-30, 31-60, 61-90 and over 90 under the total; the customer's 300.00 is 31-60 days old.
    const NodeTreeType& cols = *report->colTree;
    // Six nodes: the total is 0 and the five ages are 1 to 5, so 31-60 is column 3 and 1-30 is
    // column 2.
    ASSERT_EQ(cols.count(), 6);
    ASSERT_LT(size_t(owed.customer), report->rowTree->index.size());
    const int32_t row = report->rowTree->index[size_t(owed.customer)];
    // A customer without a row would have a negative entry here, which must not be used as a row
    // number below.
    ASSERT_GE(row, 0);
    EXPECT_EQ(Cents(GetBalFromArray(report, row, 3, 0)), 30000);
    EXPECT_EQ(Cents(GetBalFromArray(report, row, 2, 0)), 0);
    // Its cell drills down to the customer's open lines of that age.
    RptZoomthrough(report, row, 3, -1, -1);
    turn();
    TFWindowRef zoomed = frontReport();
    ASSERT_TRUE(zoomed);
    ASSERT_NE(zoomed, window);
    EXPECT_EQ(reportOf(zoomed)->reportDefType, 74);
    // The zoom keeps the customer and the age of the cell, which leaves just the one entry.
    EXPECT_EQ(linesOf(reportOf(zoomed)).size(), 1u);
    // The 1-30 column has none of its lines.
    RptZoomthrough(report, row, 2, -1, -1);
    turn();
    // An empty cell still opens a report, only one without lines.
    ASSERT_TRUE(frontReport());
    EXPECT_TRUE(linesOf(reportOf(frontReport())).empty());
    // The detail lists the line under its ageing column, 40 days past due.
    TFWindowRef detail = open(184);
    ASSERT_TRUE(detail);
    ReportDefType* lines = reportOf(detail);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->reportDefType, 13);
    const std::vector<Shown> shown = linesOf(lines);
    ASSERT_EQ(shown.size(), 1u);
    // The detail has its ages as row nodes, numbered like the summary's columns, so 31-60 is node
    // 3 again.
    EXPECT_EQ(shown[0].node, 3);
    TransFill fill;
    fill.nodeId = 3;
    TransLine line;
    ASSERT_TRUE(FillInTransLine(lines->tree.get(), fill, line));
    // Cell 25 is the amount still open and 24 the days past due. A cell of kind 4 carries its
    // value in number and not in bal.
    EXPECT_EQ(Cents(line.cells[25].bal), 30000);
    EXPECT_EQ(line.cells[24].kind, 4);
    EXPECT_EQ(line.cells[24].number, 40);
}

// The collections report lists open receivables due at least its days past due before its date; typed or
// stored days beyond ten years are held to ten years.
TEST_F(TransReportWindowTest, CollectionsListTheReceivablesPastDueByItsDays) {
    const int16_t receivables = account("Accounts Receivable", 1);
    // Three receivables around the limit: 40 days past due, due today and due in five days.
    const Receivable late = recordReceivable(receivables, sales, 30000, 40);
    const Receivable today = recordReceivable(receivables, sales, 7000, 0, QStringLiteral("Best Client"));
    const Receivable soon = recordReceivable(receivables, sales, 5000, -5, QStringLiteral("Cafe Client"));
    ReportDefType* report = reportOf(open(185));
    ASSERT_TRUE(report);
    ASSERT_EQ(report->reportDefType, 14);
    // The report starts with one day, so a receivable due today is not in it yet.
    EXPECT_EQ(report->specifics.collect.daysPastDue, 1);
    // Reads the row tree anew on each call, because the report is generated again between calls. A
    // customer counts only if it has a node and that node has lines.
    const auto owing = [&] {
        std::set<int16_t> names;
        const NodeTreeType& rows = *report->rowTree;
        for (int16_t c : {late.customer, today.customer, soon.customer})
            if (size_t(c) < rows.index.size() && rows.index[size_t(c)] >= 0 &&
                rows.nodes[size_t(rows.index[size_t(c)])].txCount > 0)
                names.insert(c);
        return names;
    };
    EXPECT_EQ(owing(), std::set<int16_t>{late.customer});
    // The days put into the report, the days it holds after generating, and the customers it
    // should then list.
    struct Days {
        int16_t typed, held;
        std::set<int16_t> names;
    };
    // With 0 the one due today comes in (0 >= 0), but not the one due in five days (-5). The limit
    // is inclusive: 40 keeps the late one and 41 drops it. 30000 is cut to 3650, ten years of 365
    // days.
    for (const Days& d : {Days{0, 0, {late.customer, today.customer}}, Days{40, 40, {late.customer}},
                          Days{41, 41, {}}, Days{30000, 3650, {}}}) {
        SCOPED_TRACE(d.typed);
        report->specifics.collect.daysPastDue = d.typed;
        // The typed value goes straight into the report's settings, so it is generating that
        // brings it into range.
        ASSERT_TRUE(RptReGen(report));
        EXPECT_EQ(report->specifics.collect.daysPastDue, d.held);
        EXPECT_EQ(owing(), d.names);
    }
}

// Selects a payee's line in the register, presses its quick report button and expects only that
// payee on that account.
TEST_F(TransReportWindowTest, TheRegistersQuickReportShowsThePayeesLines) {
    // A payee on a check of the checking account.
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    Name landlord(1);
    landlord.name = QStringLiteral("Landlord");
    const int16_t payee = int16_t(EdListWriteElement(c.get(), gpNameList(), 0, 0, landlord));
    ASSERT_TRUE(c->endTransaction(true));
    turn();
    ASSERT_GT(payee, 0);
    {
        // The block ends the life of the entry and its edit connection before the register is
        // opened.
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = e->oldView = 3;
        TransType& t = *e->newT;
        t.date = firstOfMonth();
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = checking;
        t.targs[0].amount = Money(-12000);
        // The payee stands on both lines of the check, so the single line expected at the end
        // shows that the report also limits the account and not only the name.
        t.targs[0].name = payee;
        t.targs[1].accnt = rent;
        t.targs[1].amount = Money(12000);
        t.targs[1].name = payee;
        t.numAccntTargs = 1;
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }
    FormWinType* form = RegAccnt(checking);
    ASSERT_TRUE(form);
    turn();
    auto* grid = dynamic_cast<FOReg*>(FormWinGetObj(form, kRegObjGrid));
    // The form's object is asked for by its key and then cast, so the grid and its register data
    // have to be there before the list is read.
    ASSERT_TRUE(grid && grid->regObj());
    RegObj* reg = grid->regObj();
    // The payee's line: the last recorded one.
    int64_t line = -1;
    // Runs to the end without stopping at a match, so the last matching line is the one kept; -1
    // means that none was found.
    for (int64_t i = 0; i < int64_t(reg->txList->count); ++i) {
        Target t;
        if (TxListTargRead(reg->txList.get(), uint32_t(i), t) && t.name == payee)
            line = i;
    }
    ASSERT_GE(line, 0);
    // The quick report takes its payee from the register's current line, so the line has to be
    // selected before the button's command is sent.
    ASSERT_TRUE(GotoRegLine(reg, line, false));
    turn();
    // Sends the form the command that pressing its button would, with the object and its key.
    RegFormProc(form, kFMObjCommand, FormWinGetObj(form, kRegObjQuickReport), kRegObjQuickReport, 0, 0, 0);
    turn();
    TFWindowRef window = frontReport();
    ASSERT_TRUE(window);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->reportDefType, 72); // a bank account's register
    EXPECT_EQ(report->dateCrit.code, 0);  // all dates
    // Only the payee's line of the checking account.
    int64_t total = 0;
    size_t lines = 0;
    for (const Shown& s : linesOf(report)) {
        total += s.amount;
        ++lines;
    }
    EXPECT_EQ(lines, 1u);
    // The check's line on the bank account; the rent line of the same payee would have added 12000
    // and brought the sum to zero.
    EXPECT_EQ(total, -12000);
    FormWinDestroy(form);
    turn();
}

// Works with real mouse events on the chart's tree, so the way from the view to the report is
// tested as well.
TEST_F(TransReportWindowTest, ADoubleClickOnAnExpenseAccountInTheChartOpensItsReport) {
    ASSERT_TRUE(DoMenuCommand(122, nullptr));
    turn();
    centers::ChartOfAccountsWindowController* chart = nullptr;
    // The chart comes as one window among others, so the windows are searched for the one whose
    // controller has its type.
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (auto* c =
                dynamic_cast<centers::ChartOfAccountsWindowController*>(TFWindowController::controllerOf(w)))
            chart = c;
    ASSERT_TRUE(chart);
    // An account under a collapsed parent has no visible rectangle to click on, so the whole tree
    // is opened first.
    chart->logic().expandAll();
    turn();
    QTreeView* view = chart->outline();
    const QModelIndex index = chart->model()->indexForNode(chart->nodeForAccount(rent), 0);
    ASSERT_TRUE(index.isValid());
    // Scrolling moves the rows, so it has to come before the rectangle is asked for.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    // Clicks go to the viewport because visualRect() gives positions in it. A single click comes
    // before the double click, as from a user's mouse.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    turn();
    TFWindowRef window = frontReport();
    ASSERT_TRUE(window);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->reportDefType, 61);
    int64_t total = 0;
    for (const Shown& s : linesOf(report))
        total += s.amount;
    EXPECT_EQ(total, sums().at(rent));
}

// The live ledger against a fresh one: counts, first positions, slots and every running balance.
void expectSameAsFresh(ReportDefType* live, ReportDefType* fresh) {
    // Works on positions, not on record numbers: the trees must have the same number of nodes and
    // the lists the same length, or comparing entry by entry would mean nothing. That is why those
    // checks are fatal and the rest are not.
    const NodeTreeType& a = *live->rowTree;
    const NodeTreeType& b = *fresh->rowTree;
    ASSERT_EQ(a.count(), b.count());
    for (int32_t n = 0; n < a.count(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(a.nodes[size_t(n)].txCount, b.nodes[size_t(n)].txCount);
        // The first position is compared only for nodes with lines; for an empty node it points at
        // nothing, and the two reports may differ in it.
        if (b.nodes[size_t(n)].txCount > 0) {
            EXPECT_EQ(a.nodes[size_t(n)].firstTx, b.nodes[size_t(n)].firstTx);
        }
        for (int32_t s : {kTxSlotAmount, kTxSlotPositive, kTxSlotNegative})
            EXPECT_EQ(Cents(GetBalFromArray(live, n, s, 0)), Cents(GetBalFromArray(fresh, n, s, 0)));
    }
    // List 1 holds the lines that the nodes point into with firstTx and txCount.
    TxList* la = live->txLists[1].get();
    TxList* lb = fresh->txLists[1].get();
    ASSERT_TRUE(la && lb);
    ASSERT_EQ(la->count, lb->count);
    // The running balance is kept with each item, so this also catches a line that was put in the
    // right group but at another place.
    for (uint32_t i = 0; i < la->count; ++i)
        EXPECT_EQ(Cents(la->item(i).balAt(kRptItemRunningBalAt)),
                  Cents(lb->item(i).balAt(kRptItemRunningBalAt)))
            << "position " << i;
}

// Keeps a ledger, a forecast and an invoice report open through six bursts of four random steps,
// and after each burst compares every one of them with a report opened just then.
TEST_F(TransReportWindowTest, AnOpenLedgerKeptThroughRandomRecordingChangingAndDeletingEqualsAFreshOne) {
    const int16_t receivables = account("Accounts Receivable", 1);
    // Receivables of three customers, owed from the books' start; the bursts add, change and delete more.
    std::vector<int16_t> customers;
    // These three entries are never put in the list of changeable ones, so they stay to the end
    // and count in the number of open invoices expected below.
    for (const char* name : {"Ash Client", "Birch Client", "Cedar Client"})
        customers.push_back(
            recordReceivable(receivables, sales, 10000, 10, QString::fromLatin1(name)).customer);
    // All three reports are open before the first change, so they can only get the later entries
    // by following them.
    TFWindowRef forecastWindow = open(170);
    ASSERT_TRUE(forecastWindow);
    ReportDefType* forecast = reportOf(forecastWindow);
    ASSERT_TRUE(forecast);
    TFWindowRef invoicesWindow = open(222);
    ASSERT_TRUE(invoicesWindow);
    ReportDefType* invoices = reportOf(invoicesWindow);
    ASSERT_TRUE(invoices && invoices->reportDefType == 45);
    TFWindowRef window = open(215);
    ASSERT_TRUE(window);
    ReportDefType* live = reportOf(window);
    ASSERT_TRUE(live);
    // The seed is fixed and the generator's raw numbers are used, so the draws are the same on
    // every run; only the limit taken from today's day changes the dates made from them.
    std::mt19937 random(83);
    // Transaction numbers that may still be changed or deleted: checks and deposits in the first,
    // receivables in the second.
    std::vector<int32_t> recorded, owed;
    // The day of the month limits the random dates: on the 15th an offset of 0 to 14 is drawn, so
    // no entry is dated after today.
    const int today = AppServices::now().toLocalTime().date().day();
    for (int burst = 0; burst < 6; ++burst) {
        // The ledger's list stays the one it was made with: its lines move in place.
        const QString listID = live->txLists[1] ? live->txLists[1]->uuid : QString();
        for (int step = 0; step < 4; ++step) {
            // About one step in four works on a receivable; the others work on the bank account.
            if (random() % 4 == 0) {
                // A receivable recorded, changed or deleted.
                const int16_t customer = customers[random() % customers.size()];
                const int64_t cents = 100 + int64_t(random() % 50000);
                auto connection = store::TFCoreDataAccessHelper::newEditConnection();
                std::unique_ptr<TEditType> e = NewTEditType();
                // 0 records, 1 changes and 2 deletes. With nothing left to change or delete, only
                // recording is possible, which also keeps the remainder below from dividing by
                // zero.
                const int choice = owed.empty() ? 0 : int(random() % 3);
                if (choice == 2) {
                    const size_t at = random() % owed.size();
                    ASSERT_TRUE(RemoveTrans(*connection, uint32_t(owed[at])));
                    owed.erase(owed.begin() + long(at));
                    // This way out skips the turn() at the end of the step, so it takes one of its
                    // own.
                    turn();
                    continue;
                }
                TransType& t = *e->newT;
                if (choice == 1) {
                    // Read as stored and copied to oldT before any edit, so that the recorder has
                    // the former state beside the new one.
                    ASSERT_EQ(ReadTrans(*connection, uint32_t(owed[random() % owed.size()]), t, false), 1);
                    *e->oldT = t;
                    e->recMode = 1;
                } else {
                    e->recMode = 0;
                    ASSERT_TRUE(t.SetTotTargets(1));
                    t.numAccntTargs = 1;
                }
                e->view = e->oldView = 8;
                // Subtracting a negative number of days goes forward from the first of the month.
                t.date = DateSub(firstOfMonth(), -int32_t(random() % uint32_t(today)));
                t.targs[0].accnt = receivables;
                t.targs[0].name = customer;
                t.targs[0].amount = Money(cents);
                // Due 0 to 59 days after its date, so the receivables spread over the weeks of the
                // forecast.
                t.targs[0].dueDate = DateSub(t.date, -int32_t(random() % 60));
                t.targs[1].accnt = sales;
                t.targs[1].amount = Money(-cents);
                // Each line has a date of its own beside the header's, so both have to move
                // together. lastTarg is an index, so the loop includes it.
                for (int16_t i = 0; i <= t.lastTarg; ++i)
                    t.targs[size_t(i)].date = t.date;
                const int32_t master = RecordTrans(*connection, *e, false);
                ASSERT_GT(master, 0);
                if (choice == 0)
                    owed.push_back(master);
            } else if (!recorded.empty() && random() % 4 == 0) {
                // A recorded transaction changed: another amount and another day.
                const int32_t master = recorded[random() % recorded.size()];
                auto connection = store::TFCoreDataAccessHelper::newEditConnection();
                std::unique_ptr<TEditType> e = NewTEditType();
                ASSERT_EQ(ReadTrans(*connection, uint32_t(master), *e->newT, false), 1);
                *e->oldT = *e->newT;
                e->recMode = 1;
                // The list holds checks as well as deposits, so the kind is taken from the stored
                // line and not assumed.
                e->view = e->oldView = e->newT->targs[0].view;
                TransType& t = *e->newT;
                const int64_t cents = 100 + int64_t(random() % 50000);
                // The bank line of a check is negative. Keeping its sign means that only the
                // amount changes: a check of -500 may become -730 but never a deposit.
                const bool check = t.targs[0].amount.IsNegative();
                t.targs[0].amount = Money(check ? -cents : cents);
                t.targs[1].amount = Money(check ? cents : -cents);
                t.date = DateSub(firstOfMonth(), -int32_t(random() % uint32_t(today)));
                for (int16_t i = 0; i <= t.lastTarg; ++i)
                    t.targs[size_t(i)].date = t.date;
                ASSERT_GT(RecordTrans(*connection, *e, false), 0);
            } else if (!recorded.empty() && random() % 3 == 0) {
                // The number leaves the list together with the transaction, so a later step cannot
                // draw it again.
                const size_t at = random() % recorded.size();
                auto connection = store::TFCoreDataAccessHelper::newEditConnection();
                ASSERT_TRUE(RemoveTrans(*connection, uint32_t(recorded[at])));
                recorded.erase(recorded.begin() + long(at));
            } else {
                std::unique_ptr<TEditType> e = NewTEditType();
                e->recMode = 0;
                // A check (3) takes money from the bank to rent or supplies, and a deposit (2)
                // brings it in from sales.
                const bool check = random() % 2 == 0;
                e->view = e->oldView = check ? 3 : 2;
                TransType& t = *e->newT;
                t.date = DateSub(firstOfMonth(), -int32_t(random() % uint32_t(today)));
                ASSERT_TRUE(t.SetTotTargets(1));
                const int64_t cents = 100 + int64_t(random() % 50000);
                const int16_t other = check ? (random() % 2 ? rent : supplies) : sales;
                t.targs[0].accnt = checking;
                t.targs[0].amount = Money(check ? -cents : cents);
                t.targs[1].accnt = other;
                t.targs[1].amount = Money(check ? cents : -cents);
                t.numAccntTargs = 1;
                auto connection = store::TFCoreDataAccessHelper::newEditConnection();
                const int32_t master = RecordTrans(*connection, *e, false);
                ASSERT_GT(master, 0);
                recorded.push_back(master);
            }
            turn();
        }
        turn();
        // A report still waiting to be made again would be compared in its old state, so all three
        // have to be settled first.
        ASSERT_FALSE(live->needsRegen || live->needsRecalc || forecast->needsRegen || forecast->needsRecalc ||
                     invoices->needsRegen || invoices->needsRecalc);
        ASSERT_TRUE(live->txLists[1]);
        EXPECT_EQ(live->txLists[1]->uuid, listID) << "kept in place, not made again";
        TFWindowRef other = open(215);
        ASSERT_TRUE(other);
        // The command opens a second ledger instead of bringing the first to the front, otherwise
        // the report would be compared with itself.
        ASSERT_NE(other, window);
        expectSameAsFresh(live, reportOf(other));
        // A change moved its transaction rather than adding one: five lines of the books plus those kept.
        const NodeTreeType& rows = *live->rowTree;
        EXPECT_EQ(rows.nodes[size_t(rows.index[size_t(checking)])].txCount, 5 + recorded.size());
        // Each fresh report is closed again, so that only the three kept ones are open during the
        // next burst.
        WinClose(other);
        turn();
        // The open forecast (made again on every change) equals a fresh one cell for cell.
        TFWindowRef freshForecast = open(170);
        ASSERT_TRUE(freshForecast);
        // The cells are compared by index, so the sizes have to agree first.
        ASSERT_EQ(forecast->cells.size(), reportOf(freshForecast)->cells.size());
        for (size_t c = 0; c < forecast->cells.size(); ++c)
            EXPECT_EQ(Cents(forecast->cells[c].bal), Cents(reportOf(freshForecast)->cells[c].bal))
                << "cell " << c;
        WinClose(freshForecast);
        turn();
        // The open invoices equal fresh ones, and list exactly the open receivables.
        TFWindowRef freshInvoices = open(222);
        ASSERT_TRUE(freshInvoices);
        expectSameAsFresh(invoices, reportOf(freshInvoices));
        // One line for each receivable: the three customers' first ones and those still in the
        // list. With four left, that makes seven.
        EXPECT_EQ(invoices->txLists[1]->count, customers.size() + owed.size());
        WinClose(freshInvoices);
        turn();
        // A fatal failure in expectSameAsFresh() ends only that function. Stopping here keeps the
        // first burst that differs from being followed by the same messages from the later ones.
        if (HasFailure())
            return;
    }
}

// A deposit recorded, changed and deleted on the document's own connection: the open ledger follows each
// save as it follows an edit connection's, and equals a fresh one.
TEST_F(TransReportWindowTest, AnOpenLedgerFollowsSavesOnTheDocumentsOwnConnection) {
    TFWindowRef window = open(215);
    ASSERT_TRUE(window);
    ReportDefType* live = reportOf(window);
    ASSERT_TRUE(live);
    const NodeTreeType& rows = *live->rowTree;
    const int32_t bankNode = rows.index[size_t(checking)];
    const uint32_t before = rows.nodes[size_t(bankNode)].txCount;
    // The connection that the open document reads through, not one made for editing as in the
    // other tests.
    store::TFCoreDataAccess& own = TFCompanyFileDoc::currentCompanyDoc()->connection();
    // Checks one step: the number of bank lines, the bank total and then everything against a
    // fresh ledger, which is closed again so that the next step starts with the same windows.
    const auto compare = [&](const char* step, uint32_t lines, int64_t bank) {
        SCOPED_TRACE(step);
        turn();
        EXPECT_EQ(rows.nodes[size_t(bankNode)].txCount, lines);
        EXPECT_EQ(Cents(GetBalFromArray(live, bankNode, kTxSlotAmount, 0)), bank);
        TFWindowRef fresh = open(215);
        ASSERT_TRUE(fresh && fresh != window);
        expectSameAsFresh(live, reportOf(fresh));
        WinClose(fresh);
        turn();
    };
    // Taken before the first save; each step below is compared with this amount and not with the
    // step before it.
    const int64_t bank = sums().at(checking);
    std::unique_ptr<TEditType> e = NewTEditType();
    e->recMode = 0;
    e->view = e->oldView = 2;
    TransType& t = *e->newT;
    t.date = firstOfMonth();
    ASSERT_TRUE(t.SetTotTargets(1));
    t.targs[0].accnt = checking;
    t.targs[0].amount = Money(4200);
    t.targs[1].accnt = sales;
    t.targs[1].amount = Money(-4200);
    t.numAccntTargs = 1;
    const int32_t master = RecordTrans(own, *e, false);
    ASSERT_GT(master, 0);
    compare("recorded", before + 1, bank + 4200);

    // A new edit record is read from the store for the change instead of using the first one
    // again, so its old side is what was really saved.
    std::unique_ptr<TEditType> change = NewTEditType();
    ASSERT_EQ(ReadTrans(own, uint32_t(master), *change->newT, false), 1);
    *change->oldT = *change->newT;
    change->recMode = 1;
    change->view = change->oldView = 2;
    change->newT->targs[0].amount = Money(6100);
    change->newT->targs[1].amount = Money(-6100);
    ASSERT_GT(RecordTrans(own, *change, false), 0);
    // Still one line more than at the start, and the total is up by 6100 and not by 4200 + 6100 =
    // 10300: the change replaces the amount.
    compare("changed", before + 1, bank + 6100);

    ASSERT_TRUE(RemoveTrans(own, uint32_t(master)));
    // Back to the line count and the total from before the deposit.
    compare("deleted", before, bank);
}

// Catches the reports that quick reports ask for, without opening them, and checks the report id,
// dates and criteria chosen for each list and account.
TEST_F(TransReportWindowTest, QuickReportsChooseTheirKindsAndCriteria) {
    const int16_t receivables = account("Accounts Receivable", 1);
    const Receivable owed = recordReceivable(receivables, sales, 30000, 40);
    // One request as the hook received it. Dates and criteria are kept by value, because they are
    // read after the calls have ended.
    struct Opened {
        int16_t id;
        DateCritType dates;
        TCritEditType crit;
    };
    std::vector<Opened> opened;
    const ZoomTargets saved = ZoomOpens();
    ZoomOpens().openReport = [&](int16_t id, const DateCritType* dates, const TCritEditType* crit,
                                 ReportDefType*) {
        // Either pointer may be null; the entry then keeps default dates or criteria.
        Opened o{id, dates ? *dates : DateCritType{}, {}};
        if (crit)
            TCritEditCopy(o.crit, *crit);
        opened.push_back(o);
        // No window is made, so the caller gets null.
        return TFWindowRef(nullptr);
    };
    EdListType* names = EdListTypeToList(kNamesListID);
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    // Six requests in a fixed order, which the indexes below depend on: two from registers, two
    // from the account list and two from the name list.
    RegServices().rptGlance(23, receivables, kNamesListID, 0, owed.customer);
    RegServices().rptGlance(23, checking, kNamesListID, 0, owed.customer);
    RptGlance(23, 0, accounts, checking);
    RptGlance(23, 0, accounts, rent);
    RptGlanceBal(23, 0, names, owed.customer, nullptr);
    RptGlance(19, 0, names, owed.customer);
    // Put back before the first ASSERT, since the hook refers to a local vector that is gone once
    // the test has ended.
    ZoomOpens() = saved;
    ASSERT_EQ(opened.size(), 6u);
    // The same payee asked for from a receivable register and from a bank register gives two kinds
    // of report, so the account's type decides.
    EXPECT_EQ(opened[0].id, 73);
    EXPECT_EQ(opened[0].dates.code, 0);
    EXPECT_EQ(opened[1].id, 72);
    EXPECT_EQ(opened[2].id, 83);
    EXPECT_EQ(opened[2].dates.code, 0);
    EXPECT_EQ(opened[3].id, 61);
    // The bank account is reported over all dates (0), while the expense account gets a period.
    EXPECT_EQ(opened[3].dates.code, 6);
    EXPECT_EQ(opened[4].id, 232);
    EXPECT_EQ(opened[4].crit.paidFilter, 2);
    EXPECT_EQ(opened[4].crit.accntCrit.crit, 7);
    // Another id than 23 keeps the criteria the list gives.
    EXPECT_EQ(opened[5].id, 19);
    EXPECT_EQ(opened[5].crit.nameCrit.crit, opened[4].crit.nameCrit.crit);
    // Without this, the comparison above would also hold if neither request had any name criteria.
    EXPECT_NE(opened[5].crit.nameCrit.crit, 0);
}

TEST_F(TransReportWindowTest, ScreenshotGeneralLedgerAndAgeingSummary) {
    // Gives both pictures something to show: one more bank line for the ledger and an amount in
    // the 31-60 column for the ageing.
    record(2, sales, 7500);
    recordReceivable(account("Accounts Receivable", 1), sales, 30000, 40);
    for (const auto& [command, name] :
         {std::pair{215, "report_general_ledger.png"}, std::pair{183, "report_ar_ageing_summary.png"}}) {
        TFWindowRef window = open(command);
        ASSERT_TRUE(window);
        QWidget* w = qobject_cast<QWidget*>(window);
        w->repaint();
        turn();
        testsupport::SaveScreenshot(&main(), {}, screenshotPath(name), true);
        // Closed before the next command, so that each picture has only its own report in it.
        WinClose(window);
        turn();
    }
}

TEST_F(TransReportWindowTest, ScreenshotOfATransactionReportScrolledToTheMiddle) {
    // Deposits and checks take turns, with amounts from 1000 to 1000 + 137 * 59 = 9083 cents that
    // are all different, enough lines to need a scroll bar.
    for (int i = 0; i < 60; ++i)
        record(i % 2 ? 3 : 2, i % 2 ? rent : sales, 1000 + 137 * i);
    TFWindowRef window = open(215);
    ASSERT_TRUE(window);
    ReportView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    QScrollBar* bar = view->verticalBar();
    // The bar has no range until the report has been laid out, and half of a maximum of 0 would
    // leave it at the top; so this waits, for ten seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->maximum() > 0; }, 10000));
    bar->setValue(bar->maximum() / 2);
    turn();
    const auto* r = static_cast<const Report*>(reportOf(window)->tree->view);
    // Strictly between the first row and the last one it can scroll to, which shows that moving
    // the bar moved the report and did not run to its end.
    EXPECT_GT(r->firstRow, 0);
    EXPECT_LT(r->firstRow, r->lastScrollRow);
    qobject_cast<QWidget*>(window)->repaint();
    turn();
    testsupport::SaveScreenshot(&main(), {}, screenshotPath("report_general_ledger_middle.png"), true);
}

} // namespace
