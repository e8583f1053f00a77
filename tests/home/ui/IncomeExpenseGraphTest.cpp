// The income and expense graph as the user meets it: the program's start-up, Company ▸ Company Snapshot
// (the default layout holds the graph), transactions recorded through the transaction engine; the This Year
// bars and labels, a recorded invoice redrawing the graph two seconds later, the hover box, a click opening
// the report of the bar's month, Shift-click the graph data window, and the basis switch. Under the virtual
// display (tests labelled screenshot) a picture of the graph with its hover box is written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/DateType.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/IncomeExpenseGraph.h"
#include "home/ui/IncomeExpenseYOYGraph.h"
#include "home/ui/PieChartWidget.h"
#include "home/ui/SnapshotWidgetFactory.h"
#include "home/ui/SnapshotWindow.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "reports/engine/ReportDef.h"
#include "sales/salesforms/InvoiceTables.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TCrit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace home::ui;
using programtest::turn;

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

class IncomeExpenseGraphTest : public programtest::ProgramCompany {
protected:
    programtest::ClockFrom clock{programtest::booksYearNow()};
    void SetUp() override {
        ProgramCompany::SetUp();
        if (HasFatalFailure())
            return;
        bank = addAccount("Checking", 0);
        sales = addAccount("Sales", 10);
        rent = addAccount("Rent", 12);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        receivables = int16_t(FindSpecialAccnt(*c, 2, true));
        turn();
        ASSERT_TRUE(bank > 0 && sales > 0 && rent > 0 && receivables > 0);
        PrefGetPref()->setCashBasis(false);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("GraphMgrDataWindow"))
                w->close();
        ProgramCompany::TearDown();
    }
    void record(int16_t view, DateType date, int16_t first, int16_t second, int64_t cents) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = view;
        TransType& t = *e->newT;
        t.date = date;
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = first;
        t.targs[0].amount = money(cents);
        t.targs[1].accnt = second;
        t.targs[1].amount = money(-cents);
        t.numAccntTargs = 1;
        ASSERT_TRUE(store::BeginTransaction(*connection));
        const int32_t rec = RecordTrans(*connection, *e, false);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, rec > 0));
        ASSERT_GT(rec, 0);
        turn();
    }
    CSBarGraphWidget* openGraph() {
        QAction* item = main().menuBar()->findChild<QAction*>(QStringLiteral("companySnapshot:"));
        EXPECT_TRUE(item);
        if (!item)
            return nullptr;
        if (auto* menu = qobject_cast<QMenu*>(item->parent()))
            Q_EMIT menu->aboutToShow();
        item->trigger();
        turn();
        DSCSWindowController* w = DSCSWindowController::openWindow();
        EXPECT_TRUE(w);
        if (!w)
            return nullptr;
        for (const auto& widget : w->widgetsInUse())
            if (auto* g = dynamic_cast<CSBarGraphWidget*>(widget.get()))
                return g;
        ADD_FAILURE() << "no income and expense graph";
        return nullptr;
    }
    static void wait(double seconds) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < seconds * 1000) {
            QTest::qWait(20);
            turn();
        }
    }
    static constexpr qint64 earliest(qint64 ms) { return programtest::earliestTimerFiring(ms); }
    template <class Done>
    static bool waitUntil(Done done) {
        return programtest::waitUntil(done);
    }
    // A sub-account as the New Account form leaves it.
    static int16_t addSubAccount(const char* name, int16_t type, int16_t parent) {
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.type = type;
        a.parent = parent;
        a.subLevel = 1;
        return write(gpAccntList(), 0, a);
    }
    // Runs SQL on the company file from another process, as a damaged or tampered file would meet us.
    bool sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    static void basis(bool cash) {
        PrefGetPref()->setCashBasis(cash);
        TFNotice changed;
        changed.name = NOTIFY_PREFSCHANGED.toString();
        NotificationCenter::defaultCenter().post(changed);
        turn();
    }
    int16_t bank = 0, sales = 0, rent = 0, receivables = 0;
};

TEST_F(IncomeExpenseGraphTest, TheYearsMonthsRedrawAfterASaveAndOpenTheirReports) {
    record(4, DateType(15, 1, 126), receivables, sales, 25000); // January invoice
    record(3, DateType(5, 3, 126), bank, rent, -10000);         // March check
    showMain(1100, 800);
    CSBarGraphWidget* widget = openGraph();
    ASSERT_TRUE(widget);
    TFCSGraph* graph = widget->graph();
    ASSERT_TRUE(graph);
    ASSERT_EQ(widget->selectedRange()->name(), QStringLiteral("This Year"));
    ASSERT_EQ(graph->barCount(), 12);
    EXPECT_EQ(graph->labels().first(), QStringLiteral("Jan\n2026"));
    EXPECT_EQ(graph->labels()[5], QStringLiteral("Jun"));
    EXPECT_EQ(graph->labels().last(), QStringLiteral("Dec\n2026"));
    EXPECT_EQ(graph->incomeData()[0], 250.0); // income shown positive
    EXPECT_EQ(graph->expenseData()[2], 100.0);
    EXPECT_TRUE(graph->veilText().isEmpty());

    // A May invoice recorded in another connection: nothing at once, one rebuild two seconds later. Only
    // what is read before the two seconds are up tells "nothing yet": a busy machine may read it later.
    const int before = widget->rebuilds();
    QElapsedTimer saved;
    saved.start();
    record(4, DateType(20, 5, 126), receivables, sales, 4000);
    EXPECT_TRUE(widget->rebuildPending());
    wait(1.0);
    if (const int early = widget->rebuilds(); saved.elapsed() < earliest(2000)) {
        EXPECT_EQ(early, before);
    }
    ASSERT_TRUE(waitUntil([&] { return widget->rebuilds() > before; }));
    EXPECT_GE(saved.elapsed(), earliest(2000));
    EXPECT_EQ(widget->rebuilds(), before + 1);
    EXPECT_EQ(graph->incomeData()[4], 40.0);

    // The pointer resting on March's expense bar for a second shows its amount.
    wait(0.5);
    const QRect march = graph->barRect(2, false);
    ASSERT_FALSE(march.isEmpty());
    QElapsedTimer rested;
    rested.start();
    QTest::mouseMove(graph, march.center());
    wait(0.5);
    if (const bool none = graph->hoverText().isEmpty(); rested.elapsed() < earliest(1000)) {
        EXPECT_TRUE(none);
    }
    ASSERT_TRUE(waitUntil([&] { return !graph->hoverText().isEmpty(); }));
    EXPECT_GE(rested.elapsed(), earliest(1000));
    EXPECT_EQ(graph->hoverText(), QStringLiteral("100.00"));
    if (const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(testsupport::SaveScreenshot(
            &main(), {}, QString::fromLocal8Bit(dir) + "/income-expense-graph.png", true));
    }

    // A click opens the income and expense report of March; a second click replaces that window.
    QTest::mouseClick(graph, Qt::LeftButton, {}, march.center());
    turn();
    QObject* first = widget->barReportWindow(2);
    ASSERT_TRUE(first);
    EXPECT_TRUE(IsWindow(first));
    QTest::mouseClick(graph, Qt::LeftButton, Qt::ShiftModifier, march.center());
    turn();
    wait(0.1);
    EXPECT_TRUE(widget->barReportWindow(2));
    EXPECT_NE(widget->barReportWindow(2), first);
    // Shift also showed the graph data of March.
    ASSERT_TRUE(widget->lastDebugWindow());
    QTreeWidget* list = widget->lastDebugWindow()->list();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    ASSERT_EQ(list->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->child(0)->text(2), QStringLiteral("Rent"));

    // The cash basis: invoices not yet paid leave the income out, at once.
    PrefGetPref()->setCashBasis(true);
    TFNotice changed;
    changed.name = NOTIFY_PREFSCHANGED.toString();
    NotificationCenter::defaultCenter().post(changed);
    EXPECT_EQ(graph->incomeData()[0], 0.0);
    EXPECT_EQ(graph->expenseData()[2], 100.0);
    PrefGetPref()->setCashBasis(false);
}

// The invoice's first row, tabbed into from the last header field, then its cells by column.
void typeInvoiceCell(centers::TransWindowController* w, int16_t column, const QString& text) {
    auto* t = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), kInvoiceGridID));
    ASSERT_TRUE(t && t->peloraTable());
    PeloraTable* grid = t->peloraTable();
    if (grid->textRow == -1) {
        QLineEdit* last = testsupport::LineEditOf(FormWinGetObj(w->formWin(), 637));
        ASSERT_TRUE(last);
        QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(4, last->height() / 2));
        QTest::keyClick(last, Qt::Key_Tab);
        turn();
    }
    ASSERT_EQ(grid->textRow, 0);
    QLineEdit* field = testsupport::LineEditOf(TableGetObj(grid, GetFieldIndex(grid, column)));
    ASSERT_TRUE(field && field->isVisible()) << column;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    turn();
}

TEST_F(IncomeExpenseGraphTest, AnInvoiceTypedInCreateInvoicesRedrawsTheGraphTwoSecondsLater) {
    Name cafe;
    cafe.type = 0;
    cafe.name = QStringLiteral("Harbour Cafe");
    ASSERT_GT(write(EdListTypeToList(kNamesListID), 1, cafe), 0);
    Item design;
    design.name = QStringLiteral("Design");
    design.type = kItemService;
    design.postAccnt = sales;
    ASSERT_GT(write(gpItemList(), 0, design), 0);
    showMain(1100, 800);
    CSBarGraphWidget* widget = openGraph();
    ASSERT_TRUE(widget);
    TFCSGraph* graph = widget->graph();
    ASSERT_TRUE(graph);
    const int before = widget->rebuilds();

    // Customers ▸ Create Invoices, typed and saved in its own window.
    ASSERT_TRUE(DoMenuCommand(132, nullptr));
    turn();
    centers::TransWindowController* invoice = centers::TransWindowController::windowOfKind(
        TFCompanyFileDoc::currentCompanyDoc(), centers::TransKind::Invoice);
    ASSERT_TRUE(invoice);
    QLineEdit* customer = testsupport::LineEditOf(FormWinGetObj(invoice->formWin(), 603));
    ASSERT_TRUE(customer);
    QTest::mouseClick(customer, Qt::LeftButton, {}, QPoint(4, customer->height() / 2));
    customer->selectAll();
    QTest::keyClicks(customer, QStringLiteral("Harbour Cafe"));
    QTest::keyClick(customer, Qt::Key_Tab);
    turn();
    typeInvoiceCell(invoice, InvoiceColumn::kItem, QStringLiteral("Design"));
    typeInvoiceCell(invoice, InvoiceColumn::kRate, QStringLiteral("1,200.00"));
    // The form's date (today, or the date the last recording left for the next one) picks the bar.
    auto* edit = static_cast<TEditType*>(FormWinGetRefCon(invoice->formWin()));
    ASSERT_TRUE(edit && edit->newT);
    const int month = edit->newT->date.GetMonth() - 1;
    ASSERT_TRUE(month >= 0 && month < 12);
    const double earlier = graph->incomeData()[month];
    FormObj* saveButton = FormWinGetObj(invoice->formWin(), centers::kTransFormSaveButtonID);
    auto* save = saveButton ? qobject_cast<QAbstractButton*>(saveButton->viewer()) : nullptr;
    ASSERT_TRUE(save);
    QElapsedTimer saved;
    saved.start();
    QTest::mouseClick(save, Qt::LeftButton);
    turn();

    // Nothing at once (as far as a read before the two seconds tells); one rebuild two seconds after the
    // save, with the sale in this month's bar.
    EXPECT_TRUE(widget->rebuildPending());
    wait(1.0);
    if (const int early = widget->rebuilds(); saved.elapsed() < earliest(2000)) {
        EXPECT_EQ(early, before);
    }
    ASSERT_TRUE(waitUntil([&] { return widget->rebuilds() > before; }));
    EXPECT_GE(saved.elapsed(), earliest(2000));
    EXPECT_EQ(widget->rebuilds(), before + 1);
    EXPECT_EQ(graph->incomeData()[month], earlier + 1200.0);
}

TEST_F(IncomeExpenseGraphTest, NothingToShowOrASaveOfANameOnly) {
    showMain(1100, 800);
    CSBarGraphWidget* widget = openGraph();
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->graph()->veilText(), QStringLiteral("No data to display."));
    // The income pie of a company without income says so; a sale shows positive once recorded.
    DSCSWindowController* w = DSCSWindowController::openWindow();
    w->dropWidget(home::kIncomePieChartWidget, QPoint(200, 300));
    turn();
    CSPieChartWidget* incomePie = nullptr;
    for (const auto& x : w->widgetsInUse())
        if (auto* p = dynamic_cast<CSPieChartWidget*>(x.get()))
            incomePie = p;
    ASSERT_TRUE(incomePie && incomePie->income());
    EXPECT_EQ(incomePie->pie()->legendTexts(), QStringList{QStringLiteral("No data to display")});
    record(5, DateType(5, 3, 126), bank, sales, 5000);
    incomePie->update(true);
    EXPECT_EQ(incomePie->pie()->legendTexts(), (QStringList{"Sales", "Total: $50.00"}));
    // A new account is saved, no line or link: no rebuild is scheduled.
    widget->update(true);
    ASSERT_FALSE(widget->rebuildPending());
    addAccount("Supplies", 12);
    EXPECT_FALSE(widget->rebuildPending());
}

TEST_F(IncomeExpenseGraphTest, AReadThatFailsVeilsTheGraphAndThePieInsteadOfPartFigures) {
    record(3, DateType(5, 3, 126), bank, rent, -10000);
    record(5, DateType(6, 3, 126), bank, sales, 4000);
    showMain(1100, 800);
    CSBarGraphWidget* widget = openGraph();
    ASSERT_TRUE(widget);
    DSCSWindowController* w = DSCSWindowController::openWindow();
    w->dropWidget(home::kExpensePieChartWidget, QPoint(200, 300));
    turn();
    CSPieChartWidget* pie = nullptr;
    for (const auto& x : w->widgetsInUse())
        if (auto* p = dynamic_cast<CSPieChartWidget*>(x.get()))
            pie = p;
    ASSERT_TRUE(pie);
    EXPECT_EQ(widget->graph()->expenseData()[2], 100.0);
    // The cash basis reads the links, which the file has lost: the lines alone would be a wrong figure.
    ASSERT_TRUE(sqlite(QStringLiteral("ALTER TABLE ZLINKS RENAME TO ZLINKS_AWAY;")));
    basis(true);
    EXPECT_EQ(widget->graph()->veilText(), QStringLiteral("Data unavailable"));
    EXPECT_FALSE(widget->graph()->hasData());
    EXPECT_EQ(pie->pie()->legendTexts(), QStringList{QStringLiteral("Data unavailable")});
    EXPECT_TRUE(pie->pie()->wedges().empty());
    if (const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(testsupport::SaveScreenshot(
            &main(), {}, QString::fromLocal8Bit(dir) + "/graph-data-unavailable.png", true));
    }
    // The accrual basis needs no link: its figures come back.
    basis(false);
    EXPECT_TRUE(widget->graph()->veilText().isEmpty());
    EXPECT_EQ(widget->graph()->expenseData()[2], 100.0);
    EXPECT_EQ(pie->pie()->legendTexts().last(), QStringLiteral("Total: $100.00"));
    ASSERT_TRUE(sqlite(QStringLiteral("ALTER TABLE ZLINKS_AWAY RENAME TO ZLINKS;")));
    basis(true);
    EXPECT_TRUE(widget->graph()->veilText().isEmpty());
    EXPECT_EQ(widget->graph()->incomeData()[2], 40.0);
    PrefGetPref()->setCashBasis(false);
}

// A burst of saves rebuilds once, two seconds after the last; a double click on the background opens the
// income and expense report of the whole range; the pie's "Other" opens the accounts folded into it.
TEST_F(IncomeExpenseGraphTest, ABurstRebuildsOnceTheBackgroundOpensTheYearAndOtherItsAccounts) {
    const int16_t stamps = addAccount("Stamps", 12), pens = addAccount("Pens", 12);
    record(3, DateType(5, 3, 126), bank, rent, -100000);
    record(3, DateType(6, 3, 126), bank, stamps, -900); // each under 1 %, together more
    record(3, DateType(7, 3, 126), bank, pens, -900);
    showMain(1100, 800);
    CSBarGraphWidget* widget = openGraph();
    ASSERT_TRUE(widget);
    const int before = widget->rebuilds();
    // Each save puts the rebuild off: one rebuild in all only while no two saves came two seconds apart,
    // as a busy machine may make them.
    QElapsedTimer last;
    bool burst = true;
    for (int day = 1; day <= 3; ++day) {
        burst = burst && (day == 1 || last.elapsed() < earliest(2000));
        last.start();
        record(4, DateType(int16_t(day), 6, 126), receivables, sales, 1000);
        wait(0.8);
    }
    if (const int early = widget->rebuilds(); burst && last.elapsed() < earliest(2000)) {
        EXPECT_EQ(early, before); // 0.8 s after the last
    }
    ASSERT_TRUE(waitUntil([&] { return !widget->rebuildPending(); }));
    EXPECT_GE(last.elapsed(), earliest(2000)) << "two seconds after the last";
    if (burst) {
        EXPECT_EQ(widget->rebuilds(), before + 1);
    }
    EXPECT_EQ(widget->graph()->incomeData()[5], 30.0);

    // The background, away from every bar.
    TFCSGraph* graph = widget->graph();
    waitUntil([&] { return !graph->growing(); });
    QTest::mouseDClick(graph, Qt::LeftButton, {}, QPoint(graph->width() - 20, 20));
    turn();
    ASSERT_TRUE(widget->rangeReportWindow());
    const auto* year = static_cast<ReportDefType*>(WinGetRefCon(widget->rangeReportWindow()));
    ASSERT_TRUE(year);
    EXPECT_EQ(year->reportDefType, 29);
    EXPECT_EQ(DateToQDate(year->dateCrit.from), QDate(2026, 1, 1));
    EXPECT_EQ(DateToQDate(year->dateCrit.to), QDate(2026, 12, 31));

    DSCSWindowController* w = DSCSWindowController::openWindow();
    w->dropWidget(home::kExpensePieChartWidget, QPoint(200, 300));
    turn();
    CSPieChartWidget* pie = nullptr;
    for (const auto& x : w->widgetsInUse())
        if (auto* p = dynamic_cast<CSPieChartWidget*>(x.get()))
            pie = p;
    ASSERT_TRUE(pie);
    ASSERT_EQ(pie->pie()->legendTexts(), (QStringList{"Rent", "Other", "Total: $1,018.00"}));
    QTest::mouseClick(pie->pie(), Qt::LeftButton, {}, pie->pie()->pointInWedge(1));
    turn();
    ASSERT_TRUE(pie->reportWindow());
    const auto* other = static_cast<ReportDefType*>(WinGetRefCon(pie->reportWindow()));
    ASSERT_TRUE(other && other->critEdit && other->critEdit->accntCrit.selection);
    std::vector<int16_t> chosen;
    for (const EdListSelItemType& item : other->critEdit->accntCrit.selection->items)
        chosen.push_back(item.item);
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, (std::vector<int16_t>{stamps, pens}));
}

TEST_F(IncomeExpenseGraphTest, TheExpensePieFoldsSmallAccountsAndDrillsDown) {
    const int16_t office = addAccount("Office", 12), shop = addAccount("Shop", 12);
    const int16_t officePhone = addSubAccount("Phone", 12, office),
                  shopPhone = addSubAccount("Phone", 12, shop);
    const int16_t stamps = addAccount("Stamps", 12);
    ASSERT_TRUE(officePhone > 0 && shopPhone > 0 && stamps > 0);
    record(3, DateType(5, 3, 126), bank, rent, -10000);
    record(3, DateType(6, 3, 126), bank, officePhone, -3000);
    record(3, DateType(7, 3, 126), bank, shopPhone, -2000);
    record(3, DateType(8, 3, 126), bank, stamps, -50);
    showMain(1100, 800);
    ASSERT_TRUE(openGraph());
    DSCSWindowController* w = DSCSWindowController::openWindow();
    w->dropWidget(home::kExpensePieChartWidget, QPoint(200, 300));
    turn();
    CSPieChartWidget* widget = nullptr;
    for (const auto& x : w->widgetsInUse())
        if (auto* p = dynamic_cast<CSPieChartWidget*>(x.get()))
            widget = p;
    ASSERT_TRUE(widget);
    ASSERT_EQ(widget->selectedRange()->name(), QStringLiteral("This Year"));
    PieChart* pie = widget->pie();
    // Two sub-accounts of one name are two wedges; the stamps (0.3 %) go into "Other", drawn last.
    EXPECT_EQ(pie->legendTexts(), (QStringList{"Rent", "Phone", "Phone", "Other", "Total: $150.50"}));
    ASSERT_EQ(pie->wedges().size(), 4u);
    EXPECT_EQ(pie->wedges().back().stopAngle, 360);
    EXPECT_EQ(pie->shown().items[1].accounts.front()->value(u"recNum").toInt(), officePhone);
    EXPECT_EQ(pie->shown().items[2].accounts.front()->value(u"recNum").toInt(), shopPhone);

    // Resting on the first wedge for a second shows its box.
    const QPoint rentPoint = pie->pointInWedge(0);
    QElapsedTimer rested;
    rested.start();
    QTest::mouseMove(pie, rentPoint + QPoint(-10, 0));
    QTest::mouseMove(pie, rentPoint);
    wait(0.5);
    if (const bool none = pie->amountBoxText().isEmpty(); rested.elapsed() < earliest(1000)) {
        EXPECT_TRUE(none);
    }
    ASSERT_TRUE(waitUntil([&] { return !pie->amountBoxText().isEmpty(); }));
    EXPECT_GE(rested.elapsed(), earliest(1000));
    EXPECT_EQ(pie->amountBoxText(), QStringLiteral("\n  Rent: 66%\n  $100.00"));
    if (const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(
            testsupport::SaveScreenshot(&main(), {}, QString::fromLocal8Bit(dir) + "/expense-pie.png", true));
    }
    // A click on the second Phone opens a Glancereport; a click on the first replaces it.
    QTest::mouseClick(pie, Qt::LeftButton, {}, pie->pointInWedge(2));
    turn();
    QPointer<QObject> first = widget->reportWindow();
    ASSERT_TRUE(first);
    QTest::mouseClick(pie, Qt::LeftButton, {}, pie->pointInWedge(1));
    turn();
    wait(0.1);
    ASSERT_TRUE(widget->reportWindow());
    EXPECT_TRUE(IsWindow(widget->reportWindow()));
    // The first window was closed.
    EXPECT_FALSE(first && IsWindow(first.data()));

    // A save of an account only schedules nothing; a check redraws it two seconds later.
    addAccount("Travel", 12);
    EXPECT_FALSE(widget->rebuildPending());
    record(3, DateType(9, 3, 126), bank, rent, -5000);
    EXPECT_TRUE(widget->rebuildPending());
    EXPECT_TRUE(waitUntil([&] { return !widget->rebuildPending(); }));
    EXPECT_EQ(pie->legendTexts().last(), QStringLiteral("Total: $200.50"));
}

TEST_F(IncomeExpenseGraphTest, YearOverYearComparesTheAccountWithItsSubAccountsAYearEarlier) {
    const int16_t storage = addSubAccount("Storage", 12, rent);
    ASSERT_GT(storage, 0);
    record(3, DateType(5, 3, 126), bank, rent, -10000);
    record(3, DateType(5, 3, 125), bank, rent, -4000);
    record(3, DateType(9, 3, 125), bank, storage, -1000);
    showMain(1100, 800);
    ASSERT_TRUE(openGraph());
    DSCSWindowController* w = DSCSWindowController::openWindow();
    w->dropWidget(home::kExpenseYOYGraphWidget, QPoint(200, 300));
    turn();
    CSYOYGraphWidget* widget = nullptr;
    for (const auto& x : w->widgetsInUse())
        if (auto* y = dynamic_cast<CSYOYGraphWidget*>(x.get()))
            widget = y;
    ASSERT_TRUE(widget);
    QComboBox* chooser = widget->accountChooser();
    const int rentRow = chooser->findText(QStringLiteral("Rent"));
    ASSERT_GE(rentRow, 0);
    EXPECT_EQ(chooser->itemText(rentRow + 1), QStringLiteral("Rent:Storage")); // by path name
    chooser->setCurrentIndex(rentRow);
    turn();
    TFCSGraph* graph = widget->graph();
    ASSERT_EQ(graph->barCount(), 12);
    EXPECT_EQ(graph->labels().first(), QStringLiteral("Jan")); // no year on these graphs
    EXPECT_EQ(graph->expenseData()[2], 100.0);                 // this March, right
    EXPECT_EQ(graph->incomeData()[2], 50.0);                   // last March with the sub-account, left
    EXPECT_EQ(widget->barRanges()[4], std::make_pair(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    EXPECT_EQ(widget->saveInfo().value(kSavedAccntSelectedIndexKey).toInt(), rentRow);

    // The left bar opens the transactions of the account for last March, once it has grown.
    waitUntil([&] { return !graph->growing(); });
    ASSERT_FALSE(graph->growing());
    const QRect left = graph->barRect(2, true);
    ASSERT_FALSE(left.isEmpty());
    // The transactions report (23) of Rent alone for last March, on the company's basis; a second click
    // on the cash basis replaces it.
    for (const bool cash : {false, true}) {
        PrefGetPref()->setCashBasis(cash);
        QPointer<QObject> before = widget->reportWindow();
        QTest::mouseClick(graph, Qt::LeftButton, {}, left.center());
        turn();
        wait(0.1);
        ASSERT_TRUE(widget->reportWindow());
        EXPECT_TRUE(IsWindow(widget->reportWindow()));
        EXPECT_FALSE(before && IsWindow(before.data()));
        const auto* r = static_cast<ReportDefType*>(WinGetRefCon(widget->reportWindow()));
        ASSERT_TRUE(r && r->critEdit);
        EXPECT_EQ(r->reportDefType, 23);
        EXPECT_EQ(r->basis, cash ? 1 : 0);
        EXPECT_EQ(r->critEdit->accntCrit.crit, rent + EdListCritHowMany(gpAccntList(), 0, false) - 1);
        EXPECT_EQ(DateToQDate(r->dateCrit.from), QDate(2025, 3, 1));
        EXPECT_EQ(DateToQDate(r->dateCrit.to), QDate(2025, 3, 31));
    }
    PrefGetPref()->setCashBasis(false);

    // A new expense account joins the chooser in its place by path; an income account does not.
    const int listed = chooser->count();
    addSubAccount("Annex", 12, rent);
    addAccount("Fees", 10);
    turn();
    EXPECT_EQ(chooser->count(), listed + 1);
    EXPECT_EQ(chooser->itemText(chooser->findText(QStringLiteral("Rent")) + 1), QStringLiteral("Rent:Annex"));

    // A saved index outside the list chooses the first account.
    QVariantMap info{{kSavedAccntSelectedIndexKey, 999}};
    std::unique_ptr<CSWidget> fresh = MakeSnapshotWidget(home::kExpenseYOYGraphWidget, &info);
    ASSERT_TRUE(fresh);
    fresh->widgetView();
    EXPECT_EQ(static_cast<CSYOYGraphWidget*>(fresh.get())->accountChooser()->currentIndex(), 0);
    fresh->removeObservers();
}

} // namespace
