// The Assess Finance Charges window (form 11800) on a company file, started as the program starts and
// opened by its menu command (Customers > Assess Finance Charges…): ticks by clicks, a typed charge by keys,
// Assess Charges by a click, and the finance-charge invoice read back by a fresh connection. Under the
// virtual display (tests labelled screenshot) a picture of the window is written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportDef.h"
#include "sales/other/FinChrg.h"
#include "sales/other/FinChrgForm.h"
#include "setup/ui/PreferencesWindow.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using programtest::turn;

// Day, month, year. With today fixed, the days overdue and the charges expected below come out the
// same whenever the tests run.
const DateType kToday(15, 3, 124);

// Takes cents and splits them into whole units and hundredths: money(-247) becomes negative, 2 and
// 47. The sign is taken off first, so the division and remainder work on a magnitude.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// The fixture prepares two accounts, two customers and the finance-charge settings. A test then
// adds the finance-charge item, records invoices with overdue(), calls open(), and works the form
// through the static helpers. The window's results are checked on the grid and, through
// storedCharges(), in the file.
class FinChrgWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        // Set before the base class starts the program, so that the start already sees the fixed
        // date.
        SetTodayOverride(kToday);
        ProgramCompanyBase::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be looked for here before the company is used.
        if (HasFatalFailure())
            return;
        receivables = addAccount("Receivables", 1);
        income = addAccount("Finance Charge Income", 10);
        ASSERT_TRUE(receivables > 0 && income > 0);
        Name customer;
        customer.name = QStringLiteral("Baker Supplies");
        customer.type = 0;
        // The same Name is reused for the second customer. addEntry() takes its record by value,
        // so only the name needs changing.
        baker = addEntry(gpNameList(), customer);
        customer.name = QStringLiteral("Corner Cafe");
        corner = addEntry(gpNameList(), customer);
        ASSERT_TRUE(baker > 0 && corner > 0);
        Prefs& p = *PrefGetPref();
        // A yearly rate of 18 percent with no minimum and no grace days leaves a charge that
        // depends on amount and days alone. The expected figures follow amount × 0.18 × days /
        // 365.
        p.setPercentageRate(TFBalType(QntyCreate(kBalPositive, 18, 0, true)));
        p.setMinFinChrg(TFBalType(money(0)));
        p.setGracePeriod(0);
        p.setFinChrgDocNum(1);
        p.setFinChrgAccnt(income);
        p.setFinChrgTitle(QStringLiteral("Finance Charge"));
    }
    // Reverse order of SetUp: the base class shuts down under the fixed date, and the real date
    // returns afterwards.
    void TearDown() override {
        ProgramCompanyBase::TearDown();
        SetTodayOverride(std::nullopt);
    }
    template <class Record, class List>
    static int16_t addEntry(List* list, Record r) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), list, 0, 0, r);
        if (!c->endTransaction(true))
            return 0;
        turn();
        return int16_t(rec);
    }
    // Must run before open(): without an item carrying this special mark the command shows an
    // alert and no window. Its posting account is the income account made in SetUp.
    void addFinanceChargeItem() {
        Item item;
        item.name = QStringLiteral("Fin Chg");
        item.desc = QStringLiteral("Finance charge");
        item.type = 5;
        item.special = kFinChrgItemSpecial;
        item.postAccnt = income;
        ASSERT_GT(addEntry(gpItemList(), item), 0);
    }
    // An invoice to the customer due `days` before today; its transaction's record number.
    uint32_t overdue(int16_t customer, int64_t cents, int days) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 4;
        TransType& t = *e->newT;
        t.date = DateSub(kToday, days + 30);
        EXPECT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = receivables;
        t.targs[0].name = customer;
        t.targs[0].amount = money(cents);
        t.targs[0].dueDate = DateSub(kToday, days);
        t.targs[1].accnt = income;
        // The income line is the receivables line with its sign turned, so the transaction sums to
        // zero.
        t.targs[1].amount = money(-cents);
        t.numAccntTargs = 1;
        EXPECT_TRUE(store::BeginTransaction(*connection));
        const int32_t master = RecordTrans(*connection, *e, false);
        EXPECT_GT(master, 0);
        EXPECT_TRUE(TransEndStoreTransaction(*connection, true));
        // Needed by tests that already have the window open: they read the grid right after this
        // helper, with no wait of their own.
        turn();
        // A failed recording gives 0 instead of a negative number wrapping round to a huge
        // unsigned one.
        return uint32_t(std::max(master, 0));
    }
    // Loads the transaction into an edit buffer and deletes it over a connection of its own, so an
    // open window meets the change as one made elsewhere.
    void deleteTrans(uint32_t master) {
        auto other = store::TFCoreDataAccessHelper::newEditConnection();
        TEditType edit;
        edit.connection = other;
        ASSERT_TRUE(FillTEditBuffer(*other, master, edit, 1, false));
        ASSERT_TRUE(DeleteTrans(*other, edit, true, nullptr));
        turn();
    }
    // Goes through the menu command rather than calling the window's code. The result is null when
    // no window came up, so callers assert it before use.
    FormWinType* open() {
        EXPECT_TRUE(DocCommandIsAvailable(267));
        EXPECT_TRUE(DoMenuCommand(267, nullptr));
        turn();
        FormWinType* form = FinChrgFindWindow();
        if (form) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(windowOf(form)));
        }
        return form;
    }
    static QWidget* windowOf(FormWinType* form) {
        return form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
    }
    // Gives null for a null form or an unknown id, and the helpers built on it pass that null
    // along instead of crashing.
    static QObject* viewOf(FormWinType* form, int16_t id) {
        FormObj* object = form ? FormWinGetObj(form, id) : nullptr;
        return object ? object->viewer() : nullptr;
    }
    // A control's view may be the line edit itself or a widget that contains one; in the second
    // case the first one found among its descendants is taken.
    static QLineEdit* editOf(QObject* view) {
        if (auto* edit = qobject_cast<QLineEdit*>(view))
            return edit;
        return view ? view->findChild<QLineEdit*>() : nullptr;
    }
    static QAbstractButton* buttonOf(FormWinType* form, int16_t id) {
        return qobject_cast<QAbstractButton*>(viewOf(form, id));
    }
    // Presses the real widget in its middle. The ASSERT ends this helper only, so the test goes on
    // after a missing button and its later checks still run.
    static void click(FormWinType* form, int16_t id) {
        QAbstractButton* button = buttonOf(form, id);
        ASSERT_TRUE(button) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
    }
    static PeloraTable* gridOf(FormWinType* form) {
        auto* t = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kFinChrgGridObj)) : nullptr;
        return t ? t->peloraTable() : nullptr;
    }
    // A missing grid gives -1, which keeps it apart from a grid that is present with 0 rows.
    static int32_t rowCount(FormWinType* form) {
        PeloraTable* g = gridOf(form);
        return g ? TableGetTotRows(g) : -1;
    }
    // What a cell shows.
    static QString cell(FormWinType* form, int32_t row, int16_t column) {
        PeloraTable* g = gridOf(form);
        // The marker text keeps a missing grid from passing for an empty cell, since some tests
        // expect exactly an empty string.
        if (!g)
            return QStringLiteral("<no grid>");
        TableRowBuffer* record = TableShownRecord(g, row, nullptr);
        return TableCellShownText(g, row, size_t(column), record).value_or(QString());
    }
    // Reads the model, not the drawing. False also covers a closed window and a row outside the
    // model; a negative row becomes a very large size_t and fails the range test.
    static bool ticked(FormWinType* form, int32_t row) {
        const FinChrg* state = FinChrgCurrent();
        return state && size_t(row) < state->model->Rows().size() && state->model->Rows()[size_t(row)].assess;
    }
    // A click on the row's assess mark, as the grid takes it from its view.
    static void clickCheck(FormWinType* form, int32_t row) {
        PeloraTable* g = gridOf(form);
        ASSERT_TRUE(g);
        // Probes the grid's body every two units, from one unit inside its top left corner, until
        // a point lies both in the assess column and on the wanted row. Both loops stop at the
        // first hit, so no column widths or row heights are written into the test.
        std::optional<QPointF> at;
        for (double y = g->bodyRect.top() + 1; !at && y < g->bodyRect.bottom(); y += 2)
            for (double x = g->bodyRect.left() + 1; !at && x < g->bodyRect.right(); x += 2)
                if (TablePoint2Column(g, {x, y}) == kFinChrgAssessCol && ListPointToItem(*g, {x, y}) == row)
                    at = QPointF(x + 3, y + 3);
        ASSERT_TRUE(at) << "row " << row;
        FormEvent click;
        click.location = *at;
        ASSERT_TRUE(TableClick(g, &click));
        turn();
    }
    // The column has one editor object, which serves the row being edited, so the row is selected
    // before the editor is asked for. Selecting the text makes the keys replace the old charge,
    // and Tab leaves the cell so that the entry is taken over.
    static void typeCharge(FormWinType* form, int32_t row, const QString& text) {
        PeloraTable* g = gridOf(form);
        ASSERT_TRUE(g && g->selectRow(row, true, kFinChrgChargeCol));
        turn();
        FormObj* editor = TableGetObj(g, kFinChrgChargeCol);
        QLineEdit* field = editor ? editOf(editor->viewer()) : nullptr;
        ASSERT_TRUE(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    // The finance-charge invoices as a fresh connection reads them: (customer, amount, number).
    std::vector<std::tuple<int16_t, int64_t, QString>> storedCharges() {
        // A separate context on the same store, so the result does not depend on objects the
        // window's own connection holds.
        auto fresh = std::make_shared<store::TFCoreDataAccessHelper>(
            std::make_unique<store::Context>(TFCompanyFileDoc::currentCompanyDoc()->store()), false, true);
        std::vector<std::tuple<int16_t, int64_t, QString>> out;
        for (const store::ObjectPtr& o :
             fresh->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("masters")))) {
            TransType t;
            // The line index is tested before the first line is read, so a transaction without
            // lines is passed over. Ordinary invoices drop out because their first line lacks the
            // finance-charge mark.
            if (ReadTrans(*fresh, uint32_t(o->value(u"recNum").toInt()), t, false) == 1 && t.lastTarg >= 0 &&
                t.targs[0].isFinChrg)
                out.emplace_back(t.targs[0].name, int64_t(t.targs[0].amount.AsPennies()),
                                 t.targs[0].document);
        }
        return out;
    }
    // Leaves by Cancel, so nothing is assessed, and waits until the window can no longer be found.
    // A test may then open it again.
    void closeWindow(FormWinType* form) {
        click(form, kCancelButtonID);
        EXPECT_TRUE(QTest::qWaitFor([] { return FinChrgFindWindow() == nullptr; }, 10000));
    }

    // Record numbers filled in by SetUp. Zero means not yet created.
    int16_t receivables = 0, income = 0, baker = 0, corner = 0;
};

TEST_F(FinChrgWindowTest, TickATypedChargeAndAssess) {
    addFinanceChargeItem();
    // 1,000.00 × 0.18 × 30 / 365 = 14.79, the charge expected for this row.
    overdue(baker, 100000, 30);
    // 500.00 × 0.18 × 10 / 365 = 2.47, the charge that must come back after the row is unticked
    // and ticked again.
    overdue(corner, 50000, 10);
    FormWinType* form = open();
    ASSERT_TRUE(form);
    ASSERT_EQ(rowCount(form), 2);
    EXPECT_EQ(cell(form, 0, kFinChrgCustCol), QStringLiteral("Baker Supplies"));
    EXPECT_EQ(cell(form, 0, kFinChrgChargeCol), QStringLiteral("14.79"));
    EXPECT_EQ(cell(form, 0, kFinChrgOverdueCol), QStringLiteral("1,000.00"));
    EXPECT_FALSE(editOf(viewOf(form, kFinChrgAccntObj))->isVisible()) << "one receivables account";
    // Corner Cafe unticked, then ticked again: its charge comes back. An untick hands the selection to
    // the topmost row still assessed, or to none.
    PeloraTable* grid = gridOf(form);
    clickCheck(form, 1);
    EXPECT_FALSE(ticked(form, 1));
    EXPECT_EQ(cell(form, 1, kFinChrgChargeCol), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->selection == 0; }, 10000)) << grid->selection;
    // Row 1 is already unticked, so this click leaves no assessed row and the selection has to
    // become -1.
    clickCheck(form, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->selection == -1; }, 10000)) << grid->selection;
    clickCheck(form, 0);
    EXPECT_TRUE(ticked(form, 0));
    clickCheck(form, 1);
    EXPECT_TRUE(ticked(form, 1));
    EXPECT_EQ(cell(form, 1, kFinChrgChargeCol), QStringLiteral("2.47"));
    // A typed charge for Baker Supplies.
    typeCharge(form, 0, QStringLiteral("20.00"));
    EXPECT_EQ(cell(form, 0, kFinChrgChargeCol), QStringLiteral("20.00"));
    click(form, kOKButtonID);
    EXPECT_TRUE(QTest::qWaitFor([] { return FinChrgFindWindow() == nullptr; }, 10000))
        << "the window closes once recorded";
    auto charges = storedCharges();
    // The tuples sort by customer first. Baker Supplies was added before Corner Cafe and is
    // expected to have the lower record number, so it comes first with its typed 20.00.
    std::sort(charges.begin(), charges.end());
    ASSERT_EQ(charges.size(), 2u);
    EXPECT_EQ(std::get<0>(charges[0]), baker);
    EXPECT_EQ(std::get<1>(charges[0]), 2000);
    EXPECT_EQ(std::get<1>(charges[1]), 247);
    // The numbers are compared as a sorted pair because the test does not fix which customer gets
    // which. Two invoices starting at 1 leave 3 as the next number.
    QStringList numbers{std::get<2>(charges[0]), std::get<2>(charges[1])};
    numbers.sort();
    EXPECT_EQ(numbers, QStringList({"FC 1", "FC 2"}));
    EXPECT_EQ(PrefGetPref()->finChrgDocNum(), 3);
}

// A failed recording keeps the window with the user's choices and stores nothing.
TEST_F(FinChrgWindowTest, AFailedRecordingKeepsTheWindow) {
    addFinanceChargeItem();
    overdue(baker, 100000, 30);
    FormWinType* form = open();
    ASSERT_TRUE(form);
    typeCharge(form, 0, QStringLiteral("20.00"));
    // Stands in for the recording step and reports failure for whatever transaction it is given.
    FinChrgRecordForTesting() = [](TFConnection&, TEditType&) { return -1; };
    alerts.shown.clear();
    click(form, kOKButtonID);
    // Taken out again before the first ASSERT, since an early return would otherwise leave it in
    // place for the tests that follow.
    FinChrgRecordForTesting() = nullptr;
    ASSERT_EQ(FinChrgFindWindow(), form);
    EXPECT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(cell(form, 0, kFinChrgChargeCol), QStringLiteral("20.00"));
    EXPECT_TRUE(storedCharges().empty());
    // The next document number is still 1: a failed run uses up none.
    EXPECT_EQ(PrefGetPref()->finChrgDocNum(), 1);
    closeWindow(form);
}

// Another assessment date builds the rows again: fewer days overdue, a smaller charge; a date before the
// due date leaves nothing overdue. New finance-charge settings recompute the rows.
TEST_F(FinChrgWindowTest, ANewAssessmentDateBuildsTheRowsAgain) {
    addFinanceChargeItem();
    overdue(baker, 100000, 30);
    FormWinType* form = open();
    ASSERT_TRUE(form);
    QLineEdit* date = editOf(viewOf(form, kFinChrgDateObj));
    ASSERT_TRUE(date);
    // Types the date as a user would. Tab ends the entry, and the rows are read only after the
    // loop has had its turn.
    const auto typeDate = [&](DateType d) {
        QTest::mouseClick(date, Qt::LeftButton);
        date->selectAll();
        QTest::keyClicks(date, DateToNSString(d));
        QTest::keyClick(date, Qt::Key_Tab);
        turn();
    };
    // The invoice fell due 30 days ago, so an assessment date 20 days ago leaves 10 days overdue:
    // 1,000.00 × 0.18 × 10 / 365 = 4.93.
    typeDate(DateSub(kToday, 20));
    ASSERT_EQ(rowCount(form), 1);
    EXPECT_EQ(cell(form, 0, kFinChrgChargeCol), QStringLiteral("4.93")) << "10 days overdue";
    // New settings: a minimum charge recomputes the rows; the print mark follows its setting.
    PrefGetPref()->setMinFinChrg(TFBalType(money(1000)));
    PrefGetPref()->setPrintFinChrg(true);
    // Setting a preference does not by itself reach the open window in this test; the notification
    // is what the rows and the print mark are expected to answer.
    NotifyAll(true, NOTIFY_PREFSCHANGED);
    turn();
    EXPECT_EQ(cell(form, 0, kFinChrgChargeCol), QStringLiteral("10.00"));
    EXPECT_TRUE(buttonOf(form, kFinChrgPrintObj)->isChecked());
    // This is the invoice's due date itself: zero days overdue removes the row, and the minimum
    // charge does not keep it.
    typeDate(DateSub(kToday, 30));
    EXPECT_EQ(rowCount(form), 0);
    EXPECT_FALSE(buttonOf(form, kFinChrgMarkAllObj)->isEnabled());
    closeWindow(form);
}

TEST_F(FinChrgWindowTest, WithoutAFinanceChargeItemNoWindowOpens) {
    overdue(baker, 100000, 30);
    // The command still reports true here: it was handled, although the outcome is an alert and
    // not a window.
    EXPECT_TRUE(DoMenuCommand(267, nullptr));
    turn();
    EXPECT_EQ(FinChrgFindWindow(), nullptr);
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(alerts.shown.last().message.contains(GetIndNSString(4700, 52)) ||
                alerts.shown.last().informativeText.contains(GetIndNSString(4700, 53)));
    // Its OK opens the settings on the finance-charge pane.
    setup::PreferencesWindowController* settings = setup::PreferencesWindowController::openController();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->shownPane(), 18);
    settings->close();
    turn();
    EXPECT_EQ(setup::PreferencesWindowController::openController(), nullptr);
    // A closed window goes at the loop's next deferred deletion; its panes must not outlive the company.
    QPointer<setup::PreferencesWindowController> gone(settings);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // The lock was given back: with the item the window opens.
    addFinanceChargeItem();
    FormWinType* form = open();
    ASSERT_TRUE(form);
    closeWindow(form);
}

// The live lists: an invoice recorded elsewhere adds its customer's row (a typed charge elsewhere stays);
// a deleted one takes its row away; a finance charge recorded elsewhere recomputes from its date.
TEST_F(FinChrgWindowTest, TheWindowFollowsInvoicesRecordedElsewhere) {
    addFinanceChargeItem();
    overdue(baker, 100000, 30);
    FormWinType* form = open();
    ASSERT_TRUE(form);
    ASSERT_EQ(rowCount(form), 1);
    typeCharge(form, 0, QStringLiteral("20.00"));
    // Recorded while the window is open. The record number is kept so that the same invoice can be
    // deleted again below.
    const uint32_t cafe = overdue(corner, 50000, 10);
    ASSERT_EQ(rowCount(form), 2);
    EXPECT_EQ(cell(form, 1, kFinChrgCustCol), QStringLiteral("Corner Cafe"));
    EXPECT_EQ(cell(form, 1, kFinChrgChargeCol), QStringLiteral("2.47"));
    // Adding a row must not recompute the others: the untouched figure for this row would be
    // 14.79.
    EXPECT_EQ(cell(form, 0, kFinChrgChargeCol), QStringLiteral("20.00")) << "a typed charge stays";
    deleteTrans(cafe);
    ASSERT_EQ(rowCount(form), 1);
    EXPECT_EQ(cell(form, 0, kFinChrgCustCol), QStringLiteral("Baker Supplies"));
    closeWindow(form);
}

// The report button asks the collections report of the chosen row's customer (through the report
// engine's hook, answered here); with no row chosen it says so; while no report engine answers, it is off.
TEST_F(FinChrgWindowTest, TheReportButtonAsksTheChosenCustomersCollections) {
    addFinanceChargeItem();
    overdue(baker, 100000, 30);
    overdue(corner, 50000, 30);
    PrefGetPref()->setGracePeriod(5);
    std::vector<FinChrgReportAsk> asked;
    // A copy of the real hooks. The replacement below refers to the local list of requests, so the
    // copy has to go back before that list goes out of scope.
    const FinChrgReportServices saved = FinChrgReportHooks();
    EXPECT_TRUE(saved.available && saved.available()) << "the report engine runs the collections report";
    FinChrgReportHooks() = {[] { return true; },
                            [&asked](const FinChrgReportAsk& ask) { asked.push_back(ask); }};
    FormWinType* form = open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(buttonOf(form, kFinChrgReportObj)->isEnabled());
    alerts.shown.clear();
    // Nothing is selected yet, so the click must lead to the alert and not to the hook.
    click(form, kFinChrgReportObj);
    EXPECT_TRUE(asked.empty());
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(alerts.shown.last().message.contains(GetIndNSString(2000, 333)) ||
                alerts.shown.last().informativeText.contains(GetIndNSString(2000, 333)));
    ASSERT_TRUE(gridOf(form)->selectRow(0, true, kFinChrgChargeCol));
    turn();
    click(form, kFinChrgReportObj);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].customer, baker);
    EXPECT_EQ(asked[0].account, receivables);
    // The test set five grace days, so the report runs through 10 March, not through today.
    EXPECT_EQ(asked[0].through, DateSub(kToday, 5)) << "the assessment date less the grace days";
    closeWindow(form);

    // The report engine's own answer: the collections report of the customer through the grace days.
    FinChrgReportHooks() = saved;
    form = open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(gridOf(form)->selectRow(0, true, kFinChrgChargeCol));
    turn();
    click(form, kFinChrgReportObj);
    ReportDefType* shown = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* w : CompanyWindowArea::frontToBack())
                if (GetWindowType(w) == kWinTypeReport)
                    shown = static_cast<ReportDefType*>(WinGetRefCon(w));
            return shown != nullptr;
        },
        10000));
    EXPECT_EQ(shown->reportDefType, 14);
    ASSERT_TRUE(shown->critEdit);
    EXPECT_EQ(shown->dateCrit.to, DateSub(kToday, 5));
    EXPECT_EQ(shown->specifics.collect.daysPastDue, 1) << "the lines the window counts as overdue";
    ASSERT_TRUE(shown->rowTree);
    const NodeTreeType& rows = *shown->rowTree;
    // The index is looked up by customer record and gives a position among the nodes, with a
    // negative value for none. Both the range and the sign are checked before the node is read.
    ASSERT_LT(size_t(baker), rows.index.size());
    ASSERT_GE(rows.index[size_t(baker)], 0);
    EXPECT_GT(rows.nodes[size_t(rows.index[size_t(baker)])].txCount, 0) << "the overdue invoice is listed";
    // The customer may be absent in three ways: beyond the end of the index, without a node, or
    // with a node that lists nothing. The order of the tests keeps each lookup within range.
    EXPECT_TRUE(size_t(corner) >= rows.index.size() || rows.index[size_t(corner)] < 0 ||
                rows.nodes[size_t(rows.index[size_t(corner)])].txCount == 0)
        << "another customer's is not";
    closeWindow(form);

    // Changed while no window is open; the button's state is then read from a newly opened one.
    FinChrgReportHooks().available = [] { return false; };
    form = open();
    ASSERT_TRUE(form);
    EXPECT_FALSE(buttonOf(form, kFinChrgReportObj)->isEnabled());
    FinChrgReportHooks() = saved;
    closeWindow(form);
}

// The saved desktop brings the window back on its account; a replay whose account changed since (its
// delete count differs) opens it as the menu command does, on the first receivables account.
TEST_F(FinChrgWindowTest, TheSavedDesktopReopensTheWindowOnItsAccount) {
    addFinanceChargeItem();
    const int16_t second = addAccount("Receivables 2", 1);
    ASSERT_GT(second, 0);
    // Opens the window directly on the second account, since the menu command would choose the
    // first.
    AssessFinanceCharges(second);
    ASSERT_TRUE(FinChrgFindWindow());
    turn();
    ASSERT_TRUE(reopenWithDesktop());
    // Looked up again after the reopening; a form pointer from before it would belong to the
    // closed window.
    FormWinType* form = FinChrgFindWindow();
    ASSERT_TRUE(form);
    EXPECT_EQ(FinChrgCurrent()->model->Account(), second);
    closeWindow(form);

    std::unique_ptr<BatchCommand> command = BatchNewCommand(kFinChrgWindowKind);
    auto* replay = dynamic_cast<FinChrgBatchCommand*>(command.get());
    ASSERT_TRUE(replay);
    // The stored pair is the account and its delete count. The 99 is there to disagree with the
    // account's real count, so the replay must not trust the record number.
    replay->stored = {second, 99};
    replay->Execute();
    turn();
    form = FinChrgFindWindow();
    ASSERT_TRUE(form);
    EXPECT_NE(FinChrgCurrent()->model->Account(), second);
    EXPECT_TRUE(editOf(viewOf(form, kFinChrgAccntObj))->isVisible()) << "two receivables accounts";
    closeWindow(form);
}

// A larger window: the grid takes the room, the buttons keep to the bottom right corner, the print mark to
// the bottom; the account and date stay.
TEST_F(FinChrgWindowTest, ResizingGrowsTheGridAndMovesTheButtons) {
    addFinanceChargeItem();
    overdue(baker, 100000, 30);
    FormWinType* form = open();
    ASSERT_TRUE(form);
    // A missing object gives an empty rectangle, which lets the comparisons fail instead of
    // reading through null.
    const auto rectOf = [&](int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        return o ? o->rect() : QRectF();
    };
    // Holds every id used in the table of moves. An id left out would get an empty rectangle from
    // the map's operator[] and be compared against that.
    const std::vector<int16_t> ids = {kFinChrgGridObj,      kFinChrgReportObj, kFinChrgMarkAllObj,
                                      kFinChrgUnmarkAllObj, kFinChrgPrefsObj,  kFinChrgPrintObj,
                                      kOKButtonID,          kCancelButtonID,   kFinChrgDateObj};
    std::map<int16_t, QRectF> before;
    for (int16_t id : ids)
        before[id] = rectOf(id);
    const double grid = before[kFinChrgGridObj].width();
    QWidget* window = windowOf(form);
    window->resize(window->width() + 120, window->height() + 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rectOf(kFinChrgGridObj).width() > grid; }, 10000));
    // The growth is measured on the grid and not taken from the 120 and 80 asked for, so the
    // checks compare the controls with one another.
    const double dx = rectOf(kFinChrgGridObj).width() - grid;
    const double dy = rectOf(kFinChrgGridObj).height() - before[kFinChrgGridObj].height();
    EXPECT_GT(dy, 0);
    // How far each control should travel: both ways for those held to the bottom right corner,
    // down only for the print mark, not at all for the date.
    const struct {
        int16_t id;
        double x, y;
    } moves[] = {{kFinChrgReportObj, dx, dy}, {kFinChrgMarkAllObj, dx, dy}, {kFinChrgUnmarkAllObj, dx, dy},
                 {kFinChrgPrefsObj, dx, dy},  {kOKButtonID, dx, dy},        {kCancelButtonID, dx, dy},
                 {kFinChrgPrintObj, 0, dy},   {kFinChrgDateObj, 0, 0}};
    for (const auto& m : moves) {
        EXPECT_EQ(rectOf(m.id).topLeft() - before[m.id].topLeft(), QPointF(m.x, m.y)) << m.id;
        EXPECT_EQ(rectOf(m.id).size(), before[m.id].size()) << m.id;
    }
    // The grid grows to the right and downwards from a corner that stays where it was.
    EXPECT_EQ(rectOf(kFinChrgGridObj).topLeft(), before[kFinChrgGridObj].topLeft());
    closeWindow(form);
}

TEST_F(FinChrgWindowTest, Screenshot) {
    addFinanceChargeItem();
    overdue(baker, 100000, 30);
    overdue(corner, 50000, 10);
    FormWinType* form = open();
    ASSERT_TRUE(form);
    // One row is unticked so that the picture shows an assessed row and one that is not.
    clickCheck(form, 1);
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    // Tested only after the window was opened and clicked, so those steps are exercised even where
    // no picture is taken.
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_TRUE(
        testsupport::SaveScreenshot(windowOf(form), {}, dir + QStringLiteral("/finance-charges.png"), true));
}

} // namespace
