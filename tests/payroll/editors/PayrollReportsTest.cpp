// The payroll axes and reports in a company made by the program: the rows each axis gives the payroll
// items, where a paycheck's lines land, the drill-down criteria, and the reports from the Reports menu.

#include "../PayRunFixture.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/ReportMenus.h"
#include "app/document/WinGlue.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/PayItemListWindow.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/WindowGlue.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListCrit.h"
#include "payroll/editors/PayItemStateLocal.h"
#include "payroll/editors/PayrollHooks.h"
#include "payroll/editors/PayrollReports.h"
#include "reports/center/ReportCommands.h"
#include "reports/center/RptMemFormat.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/ui/ReportView.h"
#include "reports/ui/ReportWindow.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <QTreeView>

namespace paytest {
namespace {

// One line of a test paycheck. The cents are signed as posted, so a charge to expense is positive
// and a withheld or owed amount negative. A company-paid item takes two lines: major marks its
// expense side and minor its liability side. Both stay false for an item the employee earns or
// pays.
struct Line {
    int16_t item = 0;
    int16_t accnt = 0;
    int64_t cents = 0;
    bool major = false, minor = false;
};

// Adds a local tax and a company contribution to the items, accounts and employee that the base
// fixture sets up, with helpers to record a paycheck, build an axis without a report, and reach
// the report window in front.
class PayrollReportsTest : public PayRunTest {
protected:
    void SetUp() override {
        PayRunTest::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so the failure
        // has to be looked for here before its items and accounts are used.
        ASSERT_FALSE(HasFatalFailure());
        // The kind is a plain deduction and only the flag makes it a local tax. The axis tests
        // rely on this mix: the item must land among the employee taxes in spite of its kind.
        localTax = addItem("City Tax", kPayKindDeduction, 0, 0, liability,
                           [](PayItemType& p) { p.isLocalTax = true; });
        // A contribution needs both accounts, because the company's cost goes to expense and the
        // same amount is owed as a liability.
        pension = addItem("Pension", kPayKindCoContrib, 0, expense, liability);
    }
    // A paycheck of Robin's on the date with the lines given; the bank line balances it.
    uint32_t paycheck(DateType date, const std::vector<Line>& lines) {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = e->oldView = 20;
        TransType& t = *e->newT;
        t.date = date;
        // Target 0 is the bank line, so the lines given occupy targets 1 to lines.size(). The room
        // must be made before the loop below indexes them.
        EXPECT_TRUE(t.SetTotTargets(int32_t(lines.size())));
        int64_t total = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            Target& l = t.targs[k + 1];
            l.accnt = lines[k].accnt;
            l.amount = Money(lines[k].cents);
            l.payItem = lines[k].item;
            // Item 0 stands for no payroll item, so the flag follows the number and the two cannot
            // disagree.
            l.hasPayItem = lines[k].item != 0;
            l.majorPayItem = lines[k].major;
            l.minorPayItem = lines[k].minor;
            l.name = robin;
            total += lines[k].cents;
        }
        t.targs[0].accnt = bank;
        // The bank line takes the opposite of the sum, so the whole transaction adds up to zero.
        // With robinsLines() the lines come to 88050 cents and the bank gets -88050.
        t.targs[0].amount = Money(-total);
        t.targs[0].name = robin;
        t.targs[0].hasPayItem = true;
        t.numAccntTargs = uint16_t(lines.size());
        EXPECT_TRUE(store::BeginTransaction(*c));
        // A result that is not positive means nothing was recorded. The same test decides what is
        // passed on to the end of the store transaction and what the caller gets back.
        const int32_t master = RecordTrans(*c, *e, false);
        EXPECT_TRUE(TransEndStoreTransaction(*c, master > 0));
        programtest::turn();
        // Zero reports failure, which is why the tests begin with ASSERT_GT(paycheck(...), 0u):
        // without a paycheck the report figures after it would mean nothing.
        return master > 0 ? uint32_t(master) : 0;
    }
    // Pay of 100000 less 10000, 1450 and 500 leaves 88050. The company Medicare and the pension
    // each have two lines that cancel, 1450 with -1450 and 3000 with -3000, so they do not change
    // the net but do show whether an axis counts one side or both.
    std::vector<Line> robinsLines() {
        return {{salary, expense, 100000},
                {withholding, liability, -10000},
                {medicareEe, liability, -1450},
                {medicareCo, expense, 1450, true},
                {medicareCo, liability, -1450, false, true},
                {localTax, liability, -500},
                {pension, expense, 3000, true},
                {pension, liability, -3000, false, true}};
    }
    // Sets just the fields that tell an item's lines apart. The liability side of a company-paid
    // item is expressed here by major being false; the minor flag is not set.
    static Target lineOf(int16_t item, bool major = false) {
        Target t;
        t.payItem = item;
        t.hasPayItem = item != 0;
        t.majorPayItem = major;
        return t;
    }
    struct Built {
        NodeTreeType tree;
        bool made = false;
    };
    // Returns an object even when the axis could not be made, so a caller must test made before it
    // uses the tree. The AxisDef is dropped on return; the tests work on the tree alone.
    static std::unique_ptr<Built> build(bool (*create)(NodeTreeType*, AxisDef*)) {
        auto b = std::make_unique<Built>();
        AxisDef def;
        b->made = create(&b->tree, &def);
        return b;
    }
    // The kinds of the nodes from the row of the item up to the root.
    static std::vector<int16_t> path(const NodeTreeType& tree, int32_t node) {
        std::vector<int16_t> kinds;
        // Follows the parent links until the index is no longer valid, so the item's own kind
        // comes first and the root's last. An invalid starting index gives an empty path.
        for (int32_t n = node; tree.valid(n); n = tree.nodes[size_t(n)].parent)
            kinds.push_back(tree.nodes[size_t(n)].type);
        return kinds;
    }
    static int32_t row(NodeTreeType& tree,
                       int32_t (*find)(NodeTreeType*, long, const Target*, unsigned long, const Master*,
                                       bool*),
                       const Target& line) {
        // Starts as true so that the finder has to clear it. A finder that left it set would be
        // asking to be called again for a further row of the same line, and here each line belongs
        // to one row at most.
        bool again = true;
        const int32_t r = find(&tree, 0, &line, 0, nullptr, &again);
        EXPECT_FALSE(again);
        return r;
    }
    TFWindowRef frontReport() {
        // The windows come in order from the front, so the first visible report is the one the
        // user would be working in. This is how a test picks up a drill-down that has just opened
        // over its source.
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                return w;
        return nullptr;
    }
    static ReportDefType* reportOf(TFWindowRef window) {
        // The reference value is cast unchecked, so the window must be a report window. A null
        // window gives null, which lets a caller's ASSERT_TRUE report a missing report in place of
        // a crash.
        return window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
    }

    // Does nothing unless TF_SCREENSHOT_DIR is set, so an ordinary run neither waits nor writes
    // files.
    static void shot(QWidget* widget, const char* file) {
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QTest::qWait(200);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(widget, {}, dir + QLatin1Char('/') + QLatin1String(file), true));
    }

    // Item numbers given by addItem in SetUp; 0 means no item.
    int16_t localTax = 0, pension = 0;
};

// Where each item's lines land in each axis, and the rows of the summary's tree.
TEST_F(PayrollReportsTest, EachAxisPlacesTheItemsByTheirKind) {
    auto items = build(CreatePayItemAxis);
    auto liabilities = build(CreatePayLiabAxis);
    auto summary = build(CreatePaySmryAxis);
    auto liabilityItems = build(CreatePayLiabItemAxis);
    ASSERT_TRUE(items->made && liabilities->made && summary->made && liabilityItems->made);
    EXPECT_EQ(items->tree.listId, kPayItemsListID) << "regenerates on the payroll items' notices";

    // One kind of line and where it should land. The summary is checked by its full path, since
    // the group matters there; for the two liability axes it is enough to know whether the line
    // has a row.
    struct Case {
        const char* what;
        int16_t item;
        bool major;
        std::vector<int16_t> inSummary; // the path of the summary row, or empty for none
        bool inLiabilities, inLiabilityItems;
    };
    // The company Medicare cases show how the liability axes differ: the liabilities axis takes
    // only the line with major false, while the liability item axis takes both. The salary is in
    // neither, and a line with no item is in no axis at all.
    const std::vector<Case> cases = {
        {"salary",
         salary,
         false,
         {kPayNodeItem, kPayNodeGrossWages, kPayNodeGross, kPayNodeNetPay},
         false,
         false},
        {"withholding",
         withholding,
         false,
         {kPayNodeItem, kPayNodeEmployeeTaxes, kPayNodeNetPay},
         true,
         true},
        {"local-tax deduction",
         localTax,
         false,
         {kPayNodeItem, kPayNodeEmployeeTaxes, kPayNodeNetPay},
         true,
         true},
        {"company Medicare, liability line", medicareCo, false, {kPayNodeItem, kPayNodeCompany}, true, true},
        {"company Medicare, expense line", medicareCo, true, {kPayNodeItem, kPayNodeCompany}, false, true},
        {"company contribution, expense line", pension, true, {kPayNodeItem, kPayNodeCompany}, false, true},
        {"no payroll item", 0, false, {}, false, false},
    };
    for (const Case& c : cases) {
        const Target line = lineOf(c.item, c.major);
        const int32_t s = row(summary->tree, FindTxInPaySmryAxis, line);
        if (c.inSummary.empty())
            EXPECT_EQ(s, -1) << c.what;
        else
            EXPECT_EQ(path(summary->tree, s), c.inSummary) << c.what;
        const int32_t l = row(liabilities->tree, FindTxInPayLiabAxis, line);
        EXPECT_EQ(l >= 0, c.inLiabilities) << c.what;
        if (l >= 0) {
            // A row's key is the item number, so this catches a line that found a row belonging to
            // another item.
            EXPECT_EQ(liabilities->tree.nodes[size_t(l)].key, c.item) << c.what;
        }
        // The same finder serves the full item axis and the liability item axis; which items have
        // a row depends only on the tree it is given.
        EXPECT_EQ(row(liabilityItems->tree, FindTxInPayItemAxis, line) >= 0, c.inLiabilityItems) << c.what;
        EXPECT_EQ(row(items->tree, FindTxInPayItemAxis, line) >= 0, c.item != 0) << c.what;
    }
    // The local-tax deduction has one row, with the local taxes after the state ones and never among the
    // deductions.
    for (const auto* t : {&items->tree, &liabilities->tree, &summary->tree}) {
        std::vector<int16_t> order;
        for (const Node& n : t->nodes)
            if (n.type == kPayNodeItem)
                order.push_back(n.key);
        // Counting matters because the item qualifies both as a tax, by its flag, and as a
        // deduction, by its kind. A builder that looked at the two separately would give it two
        // rows.
        EXPECT_EQ(std::count(order.begin(), order.end(), localTax), 1);
        if (t != &summary->tree) {
            const auto at = [&](int16_t item) {
                return std::find(order.begin(), order.end(), item) - order.begin();
            };
            EXPECT_LT(at(medicareEe), at(localTax));
            EXPECT_LT(at(localTax), at(pension)) << "the deductions and contributions come last";
        }
    }
    // Deductions come before additions under net pay; company taxes and contributions follow net pay.
    std::vector<int16_t> underNet;
    // Node 0 is net pay. Its children hang on firstChild and are chained by next, with -1 at the
    // end, so the list keeps the order in which the rows are shown.
    for (int32_t c = summary->tree.nodes[0].firstChild; c != -1; c = summary->tree.nodes[size_t(c)].next)
        underNet.push_back(summary->tree.nodes[size_t(c)].type);
    EXPECT_EQ(underNet, (std::vector<int16_t>{kPayNodeGross, kPayNodeEmployeeTaxes, 146, 145}));
    // The company group is a sibling of net pay and not a child, so what the company pays stays
    // out of the employee's net.
    EXPECT_EQ(summary->tree.nodes[size_t(summary->tree.nodes[0].next)].type, kPayNodeCompany);

    // An item made after the axis was built has no row until the axis is built again.
    const int16_t later =
        addItem("Bonus", kPayKindAddition, 0, expense, 0, [](PayItemType& p) { p.adjustGross = true; });
    // The item list already holds the new item but the tree's index dates from the build, so the
    // finder has to answer -1 for a number the index does not cover.
    EXPECT_EQ(row(items->tree, FindTxInPayItemAxis, lineOf(later)), -1);
    auto again = build(CreatePaySmryAxis);
    EXPECT_EQ(path(again->tree, row(again->tree, FindTxInPaySmryAxis, lineOf(later))),
              (std::vector<int16_t>{kPayNodeItem, kPayNodeGrossWages, kPayNodeGross, kPayNodeNetPay}));
}

TEST_F(PayrollReportsTest, DrillDownNarrowsToTheRowsItems) {
    auto summary = build(CreatePaySmryAxis);
    auto liabilities = build(CreatePayLiabAxis);
    // A criterion names an item by its place after the fixed choices, and items count from 1,
    // hence fixed + item - 1. With 10 fixed choices, item 3 would be criterion 12.
    const int16_t fixed = EdListCritFixedCount(gpPayItemList(), 0);
    const auto drill = [](NodeTreeType& tree, bool (*set)(TCritEditType*, NodeTreeType*, long),
                          int32_t node) {
        TCritEditType crit;
        EXPECT_TRUE(set(&crit, &tree, node));
        return crit;
    };
    const int32_t company = FindNodeInAxis(&summary->tree, kPayNodeCompany);
    // Group rows use a fixed criterion of their own, whereas a single item's row uses the offset
    // worked out above.
    EXPECT_EQ(drill(summary->tree, SetZTPaySmryAxis, company).payItemCrit.crit, 3);
    EXPECT_EQ(drill(summary->tree, SetZTPaySmryAxis, FindNodeInAxis(&summary->tree, kPayNodeNetPay))
                  .payItemCrit.crit,
              9);
    // The tree's index gives the node for an item number directly, without a search.
    const int32_t salaryRow = summary->tree.index[size_t(salary)];
    const TCritEditType one = drill(summary->tree, SetZTPaySmryAxis, salaryRow);
    EXPECT_EQ(one.payItemCrit.crit, fixed + salary - 1);
    EXPECT_EQ(one.payItemCrit.exclusive, 0);
    // A liabilities row leaves out the expense side of a company-paid item.
    const TCritEditType liability =
        drill(liabilities->tree, SetZTPayLiabAxis, liabilities->tree.index[size_t(medicareCo)]);
    EXPECT_EQ(liability.payItemCrit.crit, fixed + medicareCo - 1);
    EXPECT_TRUE(liability.noMajorPayItems);
    // Setting the root still succeeds, as drill expects, but the expense side is not excluded.
    EXPECT_FALSE(drill(liabilities->tree, SetZTPayLiabAxis, 0).noMajorPayItems) << "the root sets nothing";
}

// With no payroll items the axes are their fixed rows, every line left out.
TEST(PayrollAxesWithoutItems, AreTheirFixedRows) {
    NodeTreeType tree;
    AxisDef def;
    ASSERT_TRUE(CreatePaySmryAxis(&tree, &def));
    // The index keeps a slot for number 0, which no item uses, so one slot means no items. Item 3
    // below therefore lies past its end and must be refused without being read.
    EXPECT_EQ(tree.index.size(), 1u);
    for (const Node& n : tree.nodes)
        EXPECT_NE(n.type, kPayNodeItem);
    Target line;
    line.payItem = 3;
    // The finder must also accept a null flag from a caller that does not want to know about
    // further rows.
    EXPECT_EQ(FindTxInPaySmryAxis(&tree, 0, &line, 0, nullptr, nullptr), -1);
    NodeTreeType items;
    ASSERT_TRUE(CreatePayItemAxis(&items, &def));
    EXPECT_EQ(items.count(), 1);
    EXPECT_EQ(FindTxInPayItemAxis(&items, 0, &line, 0, nullptr, nullptr), -1);
}

// Reports > Employees & Payroll: the summary by employee with hours and rates, a double click on a cell
// lists its lines; the liabilities count the liability lines once; only the journal has a report key.
TEST_F(PayrollReportsTest, TheReportsFromTheMenuAndTheirDrillDown) {
    // The summary's date range is relative to the current day, as its date code below shows, so
    // the paycheck must fall inside that range for the cells to hold its amounts.
    ASSERT_GT(paycheck(DateType(15, 12, 126), robinsLines()), 0u);
    programtest::turn();
    for (int32_t command : {506, 507, 520}) {
        PlainMenuItem item(command, QString::fromLatin1(kHandleMenuCommandAction));
        EXPECT_EQ(RptMgrValidate(item), 1) << command;
    }
    QAction* payrollSummary = walk::menuAction(main(), QStringLiteral("command506"));
    ASSERT_TRUE(payrollSummary && payrollSummary->isEnabled())
        << "Reports > Employees & Payroll > Payroll Summary";
    EXPECT_EQ(payrollSummary->text(), QStringLiteral("Payroll Summary"));
    payrollSummary->trigger();
    programtest::turn();
    TFWindowRef window = frontReport();
    ReportDefType* summary = reportOf(window);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->reportDefType, 104);
    EXPECT_TRUE(summary->compareCols.hours && summary->compareCols.rate);
    EXPECT_EQ(summary->dateCrit.code, 20);
    // Refers to the tree inside the report, so it may be used only while the summary window is
    // open.
    const NodeTreeType& rows = *summary->rowTree;
    // One column per employee (and the total), each split into hours, rate and amount.
    ASSERT_EQ(summary->colTree->count(), 2);
    EXPECT_EQ(summary->colTree->nodes[1].key, robin);
    ASSERT_EQ(summary->subColTree->count(), 3);
    const auto cellOf = [&](int16_t item) {
        return Cents(GetBalFromArray(summary, rows.index[size_t(item)], 1, 2));
    };
    // Row 0 is net pay: 100000 - 10000 - 1450 - 500 = 88050, the amount the bank line paid out.
    // The company's items are not in it.
    EXPECT_EQ(Cents(GetBalFromArray(summary, 0, 1, 2)), 100000 - 10000 - 1450 - 500) << "net pay";
    EXPECT_EQ(cellOf(salary), 100000);
    EXPECT_EQ(cellOf(withholding), -10000);
    // The two Medicare lines are 1450 and -1450. Adding both would show 0 and adding their sizes
    // 2900; the cell must show 1450.
    EXPECT_EQ(cellOf(medicareCo), 1450) << "the company share counted once";
    EXPECT_EQ(cellOf(pension), 3000);

    Report* r = static_cast<Report*>(summary->tree->view);
    ReportView* view =
        ReportWindowController::of(window) ? ReportWindowController::of(window)->reportView() : nullptr;
    ASSERT_TRUE(r && view);
    // repaint() paints at once where update() would only queue it, so the view has been drawn
    // before the cell positions are asked for.
    view->repaint();
    // Every total stands at the right of its column, as the items' amounts do.
    int totals = 0;
    for (const RowEntry& e : r->rows)
        if (e.kind == kEntryTotal) {
            EXPECT_EQ(e.indentClass, 0) << "the total of node " << e.nodeId;
            ++totals;
        }
    EXPECT_GE(totals, 4);
    int32_t salaryRow = -1;
    // The view's rows are numbered apart from the report's entries, so each is translated by
    // MapRow before its node is compared. The view row is kept, since that is what the cell
    // rectangle needs.
    for (int32_t v = 0; v < r->numVRows; ++v)
        if (r->rows[size_t(MapRow(r->hVRows, v))].nodeId == rows.index[size_t(salary)])
            salaryRow = v;
    ASSERT_GE(salaryRow, 0);
    BigRect cell;
    // Columns count from the row headings. Past those, 0 is Robin's hours, 1 the rate and 2 the
    // amount, so the double click falls on the salary's amount.
    ASSERT_TRUE(GetRowColRect(r, salaryRow, r->rowHeaders + 2, &cell));
    const QPoint centre(int((cell.left + cell.right) / 2), int((cell.top + cell.bottom) / 2));
    QTest::mouseMove(view, centre);
    QTest::mouseDClick(view, Qt::LeftButton, {}, centre);
    programtest::turn();
    ReportDefType* detail = reportOf(frontReport());
    ASSERT_TRUE(detail && detail != summary);
    EXPECT_EQ(detail->reportDefType, 111);
    EXPECT_FALSE(detail->negateAmounts) << "own signs, as the summary";
    // The detail must be narrowed to the item of the row clicked, with the same offset as in the
    // drill-down test.
    EXPECT_EQ(detail->critEdit->payItemCrit.crit, EdListCritFixedCount(gpPayItemList(), 0) + salary - 1);
    if (auto* w = qobject_cast<QWidget*>(window))
        shot(w, "payroll-summary.png");
    // The detail is in front, so it goes first; the summary is closed by the reference kept from
    // before.
    WinClose(frontReport());
    WinClose(window);
    programtest::turn();

    ASSERT_TRUE(DoMenuCommand(507, nullptr));
    programtest::turn();
    ReportDefType* liabilities = reportOf(frontReport());
    ASSERT_TRUE(liabilities);
    EXPECT_EQ(liabilities->reportDefType, 105);
    EXPECT_TRUE(liabilities->negateAmounts);
    const NodeTreeType& lrows = *liabilities->rowTree;
    // An item left out of the axis keeps its slot in the index, with -1 in place of a node.
    EXPECT_EQ(lrows.index[size_t(salary)], -1);
    // The size is compared because this report reverses signs. Had the expense line been taken in
    // as well, 1450 and -1450 would give 0.
    EXPECT_EQ(std::abs(Cents(GetBalFromArray(liabilities, lrows.index[size_t(medicareCo)], 0, 0))), 1450)
        << "only the liability line of the company share";
    // The root adds up what is owed: 10000 + 1450 + 1450 + 500 + 3000 = 16400, with the salary and
    // both expense lines left out.
    EXPECT_EQ(std::abs(Cents(GetBalFromArray(liabilities, 0, 0, 0))), 10000 + 1450 + 1450 + 500 + 3000);
    WinClose(frontReport());
    programtest::turn();

    // The journal: employees down, payroll items across, this month to date.
    ASSERT_TRUE(DoMenuCommand(520, nullptr));
    programtest::turn();
    ReportDefType* journal = reportOf(frontReport());
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->rowAxis, 17);
    EXPECT_EQ(journal->colAxis, kPayItemAxis);
    EXPECT_EQ(journal->dateCrit.code, 20);
    WinClose(frontReport());
    programtest::turn();

    // Of the six kinds only the journal has a report key.
    std::vector<int32_t> keyed;
    for (auto it = reportIDs().constBegin(); it != reportIDs().constEnd(); ++it)
        for (int32_t id : {104, 105, 110, 111, 113, 202})
            if (it.value().toInt() == id)
                keyed.push_back(id);
    EXPECT_EQ(keyed, std::vector<int32_t>{202});
}

// A drill-down of the liabilities opens the liability item lines with the summary's reversed sign; the
// transactions report alone keeps the engine's sign.
TEST_F(PayrollReportsTest, TheDetailTakesItsSourcesSign) {
    ASSERT_GT(paycheck(DateType(15, 12, 126), robinsLines()), 0u);
    const TFWindowRef liabilities = CreateStdReport(105, nullptr, nullptr, true, nullptr, false);
    ReportDefType* source = reportOf(liabilities);
    ASSERT_TRUE(source);
    // The source is passed along with its criteria, and from it the detail takes its reversed
    // sign. The criteria still belong to the source report, so that window stays open until the
    // end of the test.
    const TFWindowRef detail = CreateStdReport(113, nullptr, source->critEdit.get(), true, source, false);
    ASSERT_TRUE(reportOf(detail));
    EXPECT_TRUE(reportOf(detail)->negateAmounts);
    // The contrasting case: with no source report there is no sign to take over.
    const TFWindowRef alone = CreateStdReport(111, nullptr, nullptr, true, nullptr, false);
    ASSERT_TRUE(reportOf(alone));
    EXPECT_FALSE(reportOf(alone)->negateAmounts);
    for (TFWindowRef w : {detail, alone, liabilities})
        WinClose(w);
    programtest::turn();
}

// The payroll item reports are memorized as the engine's transaction reports are: their sort comes back.
TEST_F(PayrollReportsTest, TheItemReportsKeepTheirSortWhenMemorized) {
    for (const int16_t id : {110, 111, 113}) {
        const TFWindowRef shown = CreateStdReport(id, nullptr, nullptr, true, nullptr, false);
        ReportDefType* report = reportOf(shown);
        ASSERT_TRUE(report) << id;
        report->dateCrit = {kDTCritCustom, 1, DateType(1, 1, 126), DateType(31, 12, 126)};
        report->specifics.tx.sortBy = 3;
        const std::unique_ptr<MemRptType> mem = RptMemNew(report, 1);
        ASSERT_TRUE(mem && mem->complete) << id;
        const TFWindowRef again = CreateStdReport(id, nullptr, nullptr, true, nullptr, false);
        ReportDefType* back = reportOf(again);
        ASSERT_TRUE(back) << id;
        // A new report must not start with sort 3, or finding 3 after the restore would prove
        // nothing.
        ASSERT_NE(back->specifics.tx.sortBy, 3) << id;
        EXPECT_TRUE(BuildReportFromMemorizedBuf(back, mem->data, 1)) << id;
        EXPECT_EQ(back->specifics.tx.sortBy, 3) << id;
        for (TFWindowRef w : {again, shown})
            WinClose(w);
        programtest::turn();
    }
}

// The module's notices: a merge of another list leaves the payroll items, a notice the module was not
// given never reaches it, and an open that finishes asks it with no notice.
TEST_F(PayrollReportsTest, OnlyTheNoticesGivenReachTheModule) {
    // A second account for the merge to move the items to. The notices name the liability account
    // as the entry merged and this one as the entry kept.
    const int16_t other = addAccount("Old Payroll Liabilities", 7);
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    const auto merge = [&](QStringView name, int16_t list) {
        NotifyAll(true, name, NoticeValue(), EdListNoticeValue(liability, list), int32_t(other),
                  NoticeValue::pointer(c.get()));
        programtest::turn();
    };
    // The entry number is that of the liability account but the list is the names, so the module
    // has to look at the list and not just the number. The two cases that change nothing come
    // first, because after the accounts merge the item no longer points at the old account.
    merge(NOTIFY_EDLISTMAYMERGE, kNamesListID);
    EXPECT_EQ(gpPayItemList()->Entry(withholding)->liabilityAccount, liability) << "a merge of names";
    merge(NOTIFY_EDLISTABOUTMERGE, kAccntsListID);
    EXPECT_EQ(gpPayItemList()->Entry(withholding)->liabilityAccount, liability) << "a notice not given";
    merge(NOTIFY_EDLISTMAYMERGE, kAccntsListID);
    EXPECT_EQ(gpPayItemList()->Entry(withholding)->liabilityAccount, other) << "the accounts merged";
    ASSERT_TRUE(companyShellHooks().payrollNotice);
    companyShellHooks().payrollNotice();
    // Called with neither notice nor data, as when an open finishes; the test asks only that the
    // call returns.
    TFPayNotifyProc(nullptr, nullptr);
}

// Opening the company again: the payroll module starts its item set-up afresh, is asked once with no
// notice as the open finishes, and its items stay as they were.
TEST_F(PayrollReportsTest, OpeningTheCompanyStartsThePayrollSetUpAfresh) {
    // The mode travels in the upper 16 bits: (3 << 16) | 5 is 196613, and the mode reads back as
    // 3. This leaves something behind that the reopening has to clear.
    PayItemPrepareSetup(int32_t((3 << 16) | 5)); // a state tax item prepared for one state
    ASSERT_EQ(PayItemPreparedSetup().mode, 3);
    const std::function<void()> real = companyShellHooks().payrollNotice;
    ASSERT_TRUE(real);
    int asked = 0;
    // Counts the calls and passes them on to the real hook, so the company still opens as usual.
    companyShellHooks().payrollNotice = [&] {
        ++asked;
        real();
    };
    const bool reopened = reopenWithDesktop();
    // Put back before the first ASSERT after the reopening. The counting hook refers to local
    // variables, and an ASSERT that returned early would leave it installed after they are gone.
    companyShellHooks().payrollNotice = real;
    ASSERT_TRUE(reopened);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(PayItemPreparedSetup().mode, 0);
    EXPECT_TRUE(PayItemPreparedSetup().name.isEmpty());
    // The list is fetched again through the global, since reopening the company may have replaced
    // the one used before.
    ASSERT_TRUE(gpPayItemList() && gpPayItemList()->Entry(withholding));
    EXPECT_EQ(gpPayItemList()->Entry(withholding)->liabilityAccount, liability);
    failShown();
}

} // namespace
} // namespace paytest

namespace paytest {
namespace {

// Lists > Payroll Item List, an item chosen, QuickReport: the item's lines by their liability side.
TEST_F(PayrollReportsTest, TheItemListsQuickReportListsTheItemsLines) {
    ASSERT_GT(paycheck(DateType(15, 12, 126), robinsLines()), 0u);
    QAction* list = walk::menuAction(main(), QStringLiteral("payrollItemList:"));
    ASSERT_TRUE(list && list->isEnabled());
    list->trigger();
    programtest::turn();
    auto* w =
        centers::FindListWindow<centers::PayItemListWindowController>(TFCompanyFileDoc::currentCompanyDoc());
    ASSERT_TRUE(w);
    QTreeView* tree = w->outline();
    // Searches all levels for the exact name and stops at the first hit, as items may be nested
    // under others.
    const QModelIndexList found =
        tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Medicare Company"),
                             1, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    // visualRect() answers in viewport coordinates, so the click is sent to the viewport and not
    // to the tree. It makes the item current before the menu is asked for.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.front()).center());
    programtest::turn();
    QAction* quick = nullptr;
    // The point lies outside the list, so the menu has to act on the item already chosen and not
    // on a row under the pointer.
    for (QAction* a : w->contextMenuAt(QPoint(-10, -10), false)->actions())
        if (a->objectName() == QStringLiteral("command209"))
            quick = a;
    ASSERT_TRUE(quick && quick->isEnabled()) << "QuickReport";
    quick->trigger();
    programtest::turn();
    ReportDefType* report = reportOf(frontReport());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->reportDefType, 110);
    EXPECT_EQ(report->critEdit->payItemCrit.crit, EdListCritFixedCount(gpPayItemList(), 0) + medicareCo - 1);
    EXPECT_TRUE(report->critEdit->noMajorPayItems) << "the liability side only";
    ASSERT_TRUE(report->txLists[1]);
    // The paycheck has two lines for this item, 1450 to expense and -1450 to the liability. With
    // the major lines excluded only the second is left.
    EXPECT_EQ(report->txLists[1]->count, 1u);
    WinClose(frontReport());
    programtest::turn();
}

} // namespace
} // namespace paytest
