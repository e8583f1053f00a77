// Billing time and costs as the user does it: the program's start-up, two billable activities and a
// billable expense on a check for customer Lee, then Customers ▸ Create Invoices, the customer typed and
// left with Tab (the one-time note says Lee has unbilled time), Time/Costs, rows ticked with Space and the
// arrow keys, a 10 % markup typed, OK and Save; a fresh connection reads the lines and the marks. The same
// through Customers ▸ Enter Sales Receipts (the window opens by itself after the customer) and the
// Time/Costs button of Lee's register, and a billable trip chosen and hidden on the Mileage tab. Under the
// virtual display (tests labelled screenshot) pictures of the window's tabs and of the transfer settings
// dialog are written.

#include "../../support/ModalRun.h"
#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/document/MenuCommands.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/names/CustomerCenterLogic.h"
#include "centers/names/ui/CustomerCenterWindow.h"
#include "centers/transwindows/TransWindowModel.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "centers/transwindows/ui/TransWindowSalesKinds.h"
#include "controls/FOTabSet.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EdListVehicle.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "registers/RegWindows.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportPeriods.h"
#include "sales/salesforms/InvoiceTables.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/billing/BillableWindow.h"
#include "timejobs/mileage/VehicleTrips.h"
#include "timejobs/reports/MileageReports.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using centers::TransKind;
using centers::TransWindowController;
using programtest::turn;

// The sign is split off first because BalCreate takes it apart from the whole units and
// hundredths: -250 cents becomes negative, 2 and 50.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Builds a company in which customer Lee owes for two activities and one expense, and drives the
// program's windows against it. Amounts are checked in the open form's edit record, while billing
// marks are checked in the company file, so the tests can tell what is merely chosen from what is
// saved.
class BillableWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone. Without this
        // check the setup would go on with a company that was not fully made.
        if (HasFatalFailure())
            return;
        showMain(1200, 800);
        doc = TFCompanyFileDoc::currentCompanyDoc();
        PrefGetPref()->setIsTimeTrackingActive(true);
        PrefGetPref()->setIsCustJobTrackingActive(true);
        lee = writeName("Lee", 0, 1);
        timber = writeName("Timber Yard", 1, 2);
        dana = writeName("Dana Reyes", 2, 3);
        bank = addAccount("Checking", 0);
        materials = addAccount("Job Materials", 12);
        markupIncome = addAccount("Markup Income", 10);
        // This local item hides the member of the same name, which is why the record number is
        // stored through this->framing below. At 40.00 an hour the two activities come to 80.00
        // and 120.00.
        Item framing;
        framing.type = 0;
        framing.name = QStringLiteral("Framing");
        framing.desc = QStringLiteral("Framing labor");
        framing.salesPrice = RecordAmounts::make(money(4000));
        framing.postAccnt = addAccount("Carpentry Income", 10);
        this->framing = write(gpItemList(), 1, framing);
        ASSERT_TRUE(lee > 0 && timber > 0 && dana > 0 && this->framing > 0 && materials > 0);
        // The year counts from 1900, so these are 5 and 6 December 2026. The activities need dana,
        // lee and framing to be written already, since they store those record numbers.
        first = activity(2, DateType(5, 12, 126));
        second = activity(3, DateType(6, 12, 126));
        cost = expenseOnCheck(2500);
        ASSERT_TRUE(first > 0 && second > 0 && cost > 0);
    }
    // Answers the record number of the new list entry. SetUp takes zero or less as a failed write.
    static int16_t writeName(const char* text, int16_t type, int16_t view) {
        Name n(type);
        n.type = type;
        n.name = QString::fromLatin1(text);
        return write(EdListTypeToList(kNamesListID), view, n);
    }
    // Stores a new billable activity of Dana's for Lee with the framing item and answers its
    // record number. It reads the members that SetUp fills, so it can't be called before them.
    int32_t activity(int hours, DateType date) {
        FTimeActivityFType a;
        a.employee = dana;
        a.job = lee;
        a.item = framing;
        a.date = date;
        a.duration = QntyCreate(kBalPositive, uint32_t(hours), 0, false);
        TActSetStatus(a.bits, kTActBillable);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        store::BeginTransaction(*c);
        const int32_t recNum = FTimeActWrite(*c, 0, a);
        // A zero record number means the write failed, and the transaction is then ended as
        // unsuccessful.
        store::EndTransaction(*c, recNum != 0);
        turn();
        return recNum;
    }
    // A check to the lumber yard whose expense line is a cost of Lee's; answers the expense line.
    uint32_t expenseOnCheck(int64_t cents) {
        // Target 0 is the bank side and target 1 the expense, with opposite amounts so that the
        // check balances: 2500 cents give -25.00 and 25.00. Each failure on the way answers 0,
        // which SetUp's last assertion catches.
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 3;
        TransType& t = *e->newT;
        t.date = DateType(4, 12, 126);
        if (!t.SetTotTargets(1))
            return 0;
        t.targs[0].accnt = bank;
        t.targs[0].amount = money(-cents);
        t.targs[0].name = timber;
        t.targs[1].accnt = materials;
        t.targs[1].amount = money(cents);
        // The customer on the expense line, not the payee on target 0, makes this a cost of Lee's.
        t.targs[1].name = lee;
        t.targs[1].memo = QStringLiteral("Lumber");
        t.numAccntTargs = 1;
        store::BeginTransaction(*c);
        const int32_t master = RecordTrans(*c, *e, false);
        EXPECT_GT(master, 0);
        if (!TransEndStoreTransaction(*c, master > 0))
            return 0;
        turn();
        // RecordTrans answers the number of the whole transaction, but the billing mark belongs to
        // the expense line. The check is therefore read back through a new connection and the line
        // found by its account.
        TransType stored;
        if (ReadTrans(*store::TFCoreDataAccessHelper::newEditConnection(), uint32_t(master), stored, false) !=
            1)
            return 0;
        for (int16_t i = 1; i <= stored.lastTarg; ++i)
            if (stored.targs[size_t(i)].accnt == materials)
                return uint32_t(TargOwnRecNum(stored.targs[size_t(i)]));
        return 0;
    }
    // Runs the sqlite3 command-line tool on the company file, so it sees what has been committed
    // and not what an open form holds. The output is trimmed, which lets a single value be
    // compared directly and makes a query without rows an empty string.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The activities' status and the cost's billing mark as the file holds them: "status status isReimb".
    QString marks() {
        // The mask 6 keeps bits 1 and 2, and halving moves them down: 2 reads as 1, billable, and
        // 4 as 2, billed. The rows are joined with spaces in record number order, so "1 1 0" is
        // the state before billing and "2 2 1" the state after it.
        const QString s = sqlite(QStringLiteral("SELECT (ZBITS & 6) / 2 FROM ZACTIVITIES ORDER BY ZRECNUM;"))
                              .split(QLatin1Char('\n'))
                              .join(QLatin1Char(' '));
        return s + QLatin1Char(' ') +
               sqlite(QStringLiteral("SELECT ZISREIMB FROM ZTARGS WHERE ZRECNUM = %1;").arg(cost));
    }
    // Opens a transaction window by its menu command and keeps its form in the member that
    // typeCustomer and the tests use afterwards. When no window of the kind comes up it answers
    // null and leaves that member as it was, so callers check the result first.
    TransWindowController* open(int32_t command, TransKind kind) {
        EXPECT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        TransWindowController* w = TransWindowController::windowOfKind(doc, kind);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
            form = w->formWin();
        }
        return w;
    }
    // Selecting the old text first makes the typed name replace it. Tab then leaves the field,
    // which is what makes the form take the customer and start the note or window that follows.
    void typeCustomer(const QString& name) {
        QLineEdit* l = field(form, 603);
        ASSERT_NE(l, nullptr);
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(4, l->height() / 2));
        l->selectAll();
        QTest::keyClicks(l, name);
        QTest::keyClick(l, Qt::Key_Tab);
        turn();
    }
    // Answers null for a missing form, a missing object or an object that is not a table, so
    // callers test the pointer before using it.
    static PeloraTable* grid(FormWinType* w, int16_t id) {
        auto* t = w ? dynamic_cast<FOTable*>(FormWinGetObj(w, id)) : nullptr;
        return t ? t->peloraTable() : nullptr;
    }
    static FOTabSet* tabs(FormWinType* w) { return dynamic_cast<FOTabSet*>(FormWinGetObj(w, kTmExpTabs)); }
    // A click on the "use" cell of each of the first rows, as the user ticks them.
    static void tickRows(FormWinType* w, int16_t gridId, int rows) {
        for (int r = 0; r < rows; ++r)
            clickCell(w, gridId, r, kTmExpUseColumn);
    }
    // A click on one cell of a row, as the user ticks it.
    static void clickCell(FormWinType* w, int16_t gridId, int row, int16_t column) {
        PeloraTable* g = grid(w, gridId);
        ASSERT_TRUE(g);
        QWidget* surface = nullptr;
        // The click has to land on the widget that draws the form, which is found by its class
        // name among the visible children. If several match, the last one is used.
        for (QWidget* c : qobject_cast<QWidget*>(FormWinGetWindow(w))->findChildren<QWidget*>())
            if (QByteArray(c->metaObject()->className()) == "FormsBase" && c->isVisible())
                surface = c;
        ASSERT_TRUE(surface);
        // The row is selected before the rectangle is read, because curRect belongs to the column
        // and not to a row. Read earlier, it could describe the cell of another row. An empty
        // rectangle means there is no visible cell to click.
        ASSERT_TRUE(g->selectRow(row, false, column));
        turn();
        const QRectF cell = g->fields()[size_t(column)].curRect;
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseClick(surface, Qt::LeftButton, {}, cell.center().toPoint());
        turn();
    }
    // A missing table, a missing row and a cell without text all give an empty string. A check for
    // emptiness therefore can't tell these cases apart.
    static QString cellText(FormWinType* w, int16_t gridId, int row, size_t column) {
        PeloraTable* g = grid(w, gridId);
        TableRowBuffer* record = g ? TableShownRecord(g, row, nullptr) : nullptr;
        return record ? TableCellShownText(g, row, column, record).value_or(QString()) : QString();
    }
    // A trip as the trip window leaves it: `tenths` miles for the job with the item.
    static int32_t storeTrip(int16_t vehicle, int16_t job, int16_t item, uint32_t tenths, DateType end,
                             int32_t status, const char* notes) {
        // Miles come in tenths and are split into whole miles and hundredths: 125 gives 12 and 50,
        // that is 12.50 miles, with the odometer going from 1000 to 1012.50. The trip starts and
        // ends on the same day.
        VehicleTrip t;
        t.vehicle = vehicle;
        t.customer = job;
        t.item = item;
        t.startDate = end.ToNormalizedNSDate();
        t.endDate = end.ToNormalizedNSDate();
        t.odomStart = Bal2Qnty(BalCreate(kBalPositive, 1000, 0));
        t.odomEnd = Bal2Qnty(BalCreate(kBalPositive, 1000 + tenths / 10, (tenths % 10) * 10));
        t.totalMiles = Bal2Qnty(BalCreate(kBalPositive, tenths / 10, (tenths % 10) * 10));
        t.billingStatus = status;
        t.notes = QString::fromLatin1(notes);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        store::BeginTransaction(*c);
        // Record number 0 asks for a new trip, and the number it is given is the answer. Ending
        // the transaction must report no error.
        const int32_t recNum = VehicleTripDBWrite(*c, 0, t);
        EXPECT_FALSE(store::EndTransaction(*c, recNum > 0).isSet());
        turn();
        return recNum;
    }
    // Trips number their states differently from activities: here 2 is billable and 3 is billed,
    // while marks() shows those states as 1 and 2.
    QString tripStatus(int32_t recNum) {
        return sqlite(
            QStringLiteral("SELECT ZBILLINGSTATUS FROM ZVEHICLETRIPS WHERE ZRECNUM = %1;").arg(recNum));
    }
    // Makes the store itself refuse a save by a trigger that aborts every insert into the
    // transactions' table. The trigger is part of the database and outlives the call, so it has to
    // be dropped before a save is expected to work.
    void refuseNewTransactions(bool on) {
        store::Error error;
        ASSERT_TRUE(doc->store()->exec(on ? "CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                                          : "DROP TRIGGER refuse;",
                                       &error));
    }
    // Without TF_SCREENSHOT_DIR no picture is written, but the turn before that test is still
    // taken. chooseEverything counts on it after switching to the items and mileage tabs, where it
    // takes no turn of its own.
    void shoot(FormWinType* w, const char* name) {
        turn();
        const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(testsupport::SaveScreenshot(qobject_cast<QWidget*>(FormWinGetWindow(w)), {},
                                                folder + QLatin1Char('/') + QString::fromLatin1(name), true));
    }
    // In the open window: both activities and the expense ticked, a 10 % markup to Markup Income, OK.
    void chooseEverything(FormWinType* w, bool markup, const char* pictures = "billable") {
        // Runs while the window is open and ends by pressing OK. It expects exactly the fixture's
        // two activities and one expense, so a test that adds other costs for Lee can't use it
        // unchanged.
        ASSERT_TRUE(tabs(w));
        tabs(w)->setActiveTab(kTmExpTimeTab, true);
        turn();
        tickRows(w, kTmExpTimeGrid, 2);
        // The window's own state is read after the clicks, which shows that the ticks reached the
        // data behind the grid and not just its drawing.
        TmExpEdit* state = TmExpOpenState();
        ASSERT_TRUE(state);
        ASSERT_EQ(state->time.size(), 2u);
        EXPECT_EQ(state->time[0].use, kTmExpChosen);
        EXPECT_EQ(state->time[1].use, kTmExpChosen);
        shoot(w, (std::string(pictures) + "-time.png").c_str());
        tabs(w)->setActiveTab(kTmExpItemsTab, true);
        shoot(w, (std::string(pictures) + "-items.png").c_str());
        tabs(w)->setActiveTab(kTmExpMileageTab, true);
        shoot(w, (std::string(pictures) + "-mileage.png").c_str());
        tabs(w)->setActiveTab(kTmExpExpensesTab, true);
        turn();
        tickRows(w, kTmExpExpenseGrid, 1);
        // Ten percent of the 25.00 expense adds 2.50, posted to the account named here. Callers
        // pass false where the total should be time and cost alone.
        if (markup) {
            type(w, kTmExpMarkup, QStringLiteral("10%"));
            type(w, kTmExpMarkupAccnt, QStringLiteral("Markup Income"));
        }
        shoot(w, (std::string(pictures) + "-expenses.png").c_str());
        {
            // The chosen expenses' total shows below their grid once their tab is shown.
            auto* table = dynamic_cast<FOTable*>(FormWinGetObj(w, kTmExpExpenseGrid));
            // The total sits in a separate footer form that belongs to the grid, with the label as
            // object 0 and the amount as object 1. It stays at 25.00 with a markup too, since the
            // markup is not part of this sum.
            PeloraTable* g = table ? table->peloraTable() : nullptr;
            ASSERT_TRUE(g && g->hFooterForm);
            FormObj* label = FormMgrGetObj(g->hFooterForm.get(), 0);
            FormObj* total = FormMgrGetObj(g->hFooterForm.get(), 1);
            ASSERT_TRUE(label && total);
            EXPECT_FALSE(label->isHidden());
            EXPECT_FALSE(total->isHidden());
            QLineEdit* field = testsupport::LineEditOf(total);
            ASSERT_TRUE(field);
            EXPECT_EQ(field->text(), QStringLiteral("25.00"));
        }
        ASSERT_EQ(state->expenses.size(), 1u);
        EXPECT_EQ(state->expenses[0].use, kTmExpChosen);
        click(w, kOKButtonID);
    }

    // The form is set by open() and belongs to the program. The numbers below are record numbers,
    // zero until SetUp has written the entries.
    TFCompanyFileDoc* doc = nullptr;
    FormWinType* form = nullptr;
    int16_t lee = 0, timber = 0, dana = 0, framing = 0, bank = 0, materials = 0, markupIncome = 0;
    int32_t first = 0, second = 0;
    // Record number of the expense line within the check, not of the check itself; marks() looks
    // up the billing mark with it.
    uint32_t cost = 0;
};

// Answers the frontmost visible report, or null if there is none. The window type is tested before
// the cast because the reference value of another kind of window points to something else.
ReportDefType* frontReport() {
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
            return static_cast<ReportDefType*>(WinGetRefCon(w));
    return nullptr;
}

// A customer's miles of one measure in a mileage summary over all dates (one column).
double customerMiles(ReportDefType* report, int16_t customer, int16_t measureNode, DateType any) {
    // The row index is looked up by the customer's record number and may be shorter than that
    // number, hence the size test. A row, column or measure that isn't found gives -1, so a
    // missing cell can't pass for zero miles.
    const NodeTreeType* rows = report->rowTree.get();
    const int32_t row = rows && size_t(customer) < rows->index.size() ? rows->index[size_t(customer)] : -1;
    const int32_t col = FindDateInDateAxis(report->colTree.get(), any);
    const int32_t sub = FindNodeInAxis(report->subColTree.get(), measureNode);
    return row < 0 || col < 0 || sub < 0 ? -1 : Bal2Double(GetBalFromArray(report, row, col, sub));
}

} // namespace

// Follows the money from the choice to the file: the form shows the lines after OK, the marks stay
// as they were, and Save changes both the transaction and the marks together.
TEST_F(BillableWindowTest, AnInvoiceBillsTheChosenTimeAndCostsWhenSaved) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_NE(w, nullptr);
    // Alerts from opening the window are dropped, so the count below covers what leaving the
    // customer field brings up.
    alerts.shown.clear();
    typeCustomer(QStringLiteral("Lee"));
    ASSERT_EQ(alerts.shown.size(), 1) << "the one-time note on unbilled time";
    EXPECT_TRUE((alerts.shown.front().message + alerts.shown.front().informativeText)
                    .contains(QStringLiteral("billable"), Qt::CaseInsensitive));
    alerts.shown.clear();
    auto* sales = dynamic_cast<centers::SalesTransWindow*>(w);
    ASSERT_NE(sales, nullptr);
    ASSERT_TRUE(sales->timeCostsButton() && sales->timeCostsButton()->isEnabled());

    // The first function opens the window and the second works in it while it is up. Checks on the
    // invoice come after both, once OK has passed the chosen items on.
    const bool ran = withModalForm(
        [&] {
            QTest::mouseClick(sales->timeCostsButton(), Qt::LeftButton);
            turn();
        },
        [&](FormWinType* modal) { chooseEverything(modal, true); });
    ASSERT_TRUE(ran);
    failShown();
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    // Target 0 holds the invoice's total: 2 and 3 hours at 40.00 make 200.00, the expense adds
    // 25.00 and its markup 2.50.
    EXPECT_EQ(Bal2Double(edit->newT->targs[0].amount), 227.5);
    EXPECT_EQ(marks(), "1 1 0") << "nothing is billed before the invoice is saved";

    FormObj* save = FormWinGetObj(form, centers::kTransFormSaveButtonID);
    auto* button = save ? qobject_cast<QPushButton*>(save->viewer()) : nullptr;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    turn();
    failShown();
    EXPECT_EQ(marks(), "2 2 1");
    // The lines below the total carry the opposite sign, so the markup of 2.50 is stored as -2.50.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT printf('%.2f', SUM(ZAMOUNT)) FROM ZTARGS WHERE ZMEMO = 'Markup';")),
        "-2.50");
    // The activities were not combined, so each has a line of its own with a negative quantity.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZISREIMB = 2 AND ZQUANTITY < 0;")),
              "2")
        << "the two activities' lines";
}

// The window opens on its Time tab with the activities listed; after Save the next invoice is blank and
// the list pane, open since before, lists the saved one.
TEST_F(BillableWindowTest, TheTimeTabIsFilledOnOpenAndTheNextInvoiceIsBlank) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_NE(w, nullptr);
    w->toggleListView();
    QTest::qWait(600);
    turn();
    typeCustomer(QStringLiteral("Lee"));
    alerts.shown.clear();
    auto* sales = dynamic_cast<centers::SalesTransWindow*>(w);
    ASSERT_TRUE(sales && sales->timeCostsButton());
    const bool ran = withModalForm(
        [&] {
            QTest::mouseClick(sales->timeCostsButton(), Qt::LeftButton);
            turn();
        },
        [&](FormWinType* modal) {
            ASSERT_TRUE(tabs(modal));
            EXPECT_EQ(tabs(modal)->activeTab(), kTmExpTimeTab);
            PeloraTable* time = grid(modal, kTmExpTimeGrid);
            ASSERT_TRUE(time);
            EXPECT_EQ(TableGetTotRows(time), 2) << "both activities listed at once";
            // The text of all columns of the first row is run together, so the check holds
            // whichever column is filled and fails if the row is counted but shows nothing.
            QString shown;
            for (size_t column = 0; column < time->fields().size(); ++column)
                shown += cellText(modal, kTmExpTimeGrid, 0, column);
            EXPECT_FALSE(shown.isEmpty()) << "the first activity's row shows";
            chooseEverything(modal, false);
        });
    ASSERT_TRUE(ran);
    failShown();
    ASSERT_TRUE(w->listView() && w->listView()->model());
    // Counted just before the save, so the later comparison shows one invoice added whatever the
    // pane listed already.
    const int listed = w->listView()->model()->rowCount();
    FormObj* save = FormWinGetObj(form, centers::kTransFormSaveButtonID);
    auto* button = save ? qobject_cast<QPushButton*>(save->viewer()) : nullptr;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    turn();
    failShown();
    EXPECT_EQ(marks(), "2 2 1");
    EXPECT_EQ(w->listView()->model()->rowCount(), listed + 1) << "the saved invoice is listed";
    // The edit record is asked for again after the save, since the form now stands for the next
    // invoice. A readRecNum of 0 means it was not read from the store.
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    const TransType& t = *edit->newT;
    EXPECT_EQ(t.readRecNum, 0u) << "a new invoice";
    EXPECT_EQ(t.targs[0].name, 0);
    EXPECT_TRUE(t.addr[0].isEmpty()) << t.addr[0].toStdString();
    // Lines start at 1 because target 0 is the invoice's total side. Lines may exist on a blank
    // invoice, but none may have an item.
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        EXPECT_EQ(t.targs[size_t(i)].item, 0) << "line " << i;
    QLineEdit* customer = field(form, 603);
    ASSERT_TRUE(customer);
    EXPECT_TRUE(customer->text().isEmpty()) << customer->text().toStdString();
    // Nothing of Lee's invoice shows on the new one: no field, no line of the grid holds her name or the
    // item; the list pane opened before the save lists her invoice.
    QStringList shown;
    for (QLineEdit* l : w->widget()->findChildren<QLineEdit*>())
        if (l->isVisible())
            shown << l->text();
    for (QPlainTextEdit* l : w->widget()->findChildren<QPlainTextEdit*>())
        if (l->isVisible())
            shown << l->toPlainText();
    // Three rows are looked at because the saved invoice had three lines: two of time and one of
    // the expense. Text left over from it would show in one of them.
    PeloraTable* lines = grid(form, kInvoiceGridID);
    ASSERT_TRUE(lines);
    for (int row = 0; row < 3; ++row)
        for (size_t column = 0; column < lines->fields().size(); ++column)
            shown << cellText(form, kInvoiceGridID, row, column);
    // The separator keeps the texts of neighbouring fields apart, so that the end of one and the
    // start of the next can't form a name by accident.
    const QString all = shown.join(u'|');
    EXPECT_FALSE(all.contains(QStringLiteral("Lee")) || all.contains(QStringLiteral("Framing")))
        << all.toStdString();
    QStringList names;
    for (int row = 0; row < w->listView()->model()->rowCount(); ++row)
        names << w->listView()->model()->index(row, 0).data().toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Lee"))) << names.join(u',').toStdString();
    shoot(form, "billable-next-invoice.png");
}

// Choosing costs changes the open invoice alone. Closing it without saving must leave the marks in
// the file at "1 1 0", so that the same time and costs can be chosen again.
TEST_F(BillableWindowTest, AnInvoiceClosedUnsavedLeavesEverythingBillable) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_NE(w, nullptr);
    typeCustomer(QStringLiteral("Lee"));
    alerts.shown.clear();
    auto* sales = dynamic_cast<centers::SalesTransWindow*>(w);
    ASSERT_TRUE(withModalForm(
        [&] {
            sales->showTimeExpense();
            turn();
        },
        [&](FormWinType* modal) { chooseEverything(modal, false, "billable-unsaved"); }));
    // The answer is put in place before the close, because the question about unsaved changes is
    // asked while close() is still running.
    alerts.answer(2); // close without saving
    w->widget()->close();
    turn();
    EXPECT_EQ(marks(), "1 1 0");
}

// The keyboard alone: Tab reaches the time grid's use mark, Space ticks a row and the down arrow moves on.
TEST_F(BillableWindowTest, SpaceAndTheArrowKeysTickRows) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_NE(w, nullptr);
    typeCustomer(QStringLiteral("Lee"));
    alerts.shown.clear();
    auto* sales = dynamic_cast<centers::SalesTransWindow*>(w);
    ASSERT_TRUE(withModalForm(
        [&] {
            sales->showTimeExpense();
            turn();
        },
        [&](FormWinType* modal) {
            ASSERT_TRUE(tabs(modal));
            tabs(modal)->setActiveTab(kTmExpTimeTab, true);
            turn();
            PeloraTable* g = grid(modal, kTmExpTimeGrid);
            ASSERT_TRUE(g);
            auto* window = qobject_cast<QWidget*>(FormWinGetWindow(modal));
            window->activateWindow();
            turn();
            // The focused widget is looked up at every press, as Tab moves the focus between
            // presses. If nothing has the focus, the window itself gets the key.
            const auto press = [&](Qt::Key key) {
                QWidget* focus = window->focusWidget();
                QTest::keyClick(focus ? focus : window, key);
                turn();
            };
            // The number of Tab presses is limited to 30, so a grid that can't be reached ends in
            // a failure and not in an endless loop.
            for (int i = 0; i < 30 && !(g->isActive && g->focusedField == kTmExpUseColumn); ++i)
                press(Qt::Key_Tab);
            // Cancel is pressed before leaving, so that the modal window is closed and the test
            // can end. A plain ASSERT would return with the window still open.
            if (!(g->isActive && g->focusedField == kTmExpUseColumn)) {
                ADD_FAILURE() << "Tab reaches the use mark";
                click(modal, kCancelButtonID);
                return;
            }
            // The grid may take the focus on either of its two rows. The other one is 1 - start,
            // and the arrow is chosen to match: down from row 0, up from row 1.
            const int32_t start = g->textRow;
            TmExpEdit* state = TmExpOpenState();
            ASSERT_TRUE(state);
            ASSERT_EQ(state->time.size(), 2u);
            press(Qt::Key_Space);
            EXPECT_EQ(state->time[size_t(start)].use, kTmExpChosen);
            press(start == 0 ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_EQ(g->textRow, 1 - start);
            EXPECT_EQ(g->focusedField, kTmExpUseColumn) << "the arrow keeps the column";
            press(Qt::Key_Space);
            EXPECT_EQ(state->time[0].use, kTmExpChosen);
            EXPECT_EQ(state->time[1].use, kTmExpChosen);
            // Space switches the mark back and forth. The third press clears the second row and
            // the fourth ticks it again, so both activities are chosen when OK is pressed.
            press(Qt::Key_Space);
            EXPECT_NE(state->time[size_t(1 - start)].use, kTmExpChosen) << "Space again clears it";
            press(Qt::Key_Space);
            click(modal, kOKButtonID);
        }));
    failShown();
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(Bal2Double(edit->newT->targs[0].amount), 200.0) << "both activities on the invoice";
}

// Typing the customer is itself what opens the window here, so it is passed as the opening step.
// The expected total has no markup: 80.00 and 120.00 for the time and 25.00 for the expense.
TEST_F(BillableWindowTest, ASalesReceiptOpensTheWindowAfterTheCustomer) {
    TransWindowController* w = open(135, TransKind::SalesReceipt);
    ASSERT_NE(w, nullptr);
    const bool ran =
        withModalForm([&] { typeCustomer(QStringLiteral("Lee")); },
                      [&](FormWinType* modal) { chooseEverything(modal, false, "billable-receipt"); });
    ASSERT_TRUE(ran) << "the window came up by itself";
    failShown();
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->targs[0].amount, money(8000 + 12000 + 2500));
}

// Combining is set in a dialog on top of the modal window, and the test then checks that the
// setting reaches both the status text and the invoice lines.
TEST_F(BillableWindowTest, TheTransferSettingsDialogCombinesActivities) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_NE(w, nullptr);
    typeCustomer(QStringLiteral("Lee"));
    alerts.shown.clear();
    auto* sales = dynamic_cast<centers::SalesTransWindow*>(w);
    ASSERT_TRUE(withModalForm(
        [&] {
            sales->showTimeExpense();
            turn();
        },
        [&](FormWinType* modal) {
            tabs(modal)->setActiveTab(kTmExpTimeTab, true);
            turn();
            // The dialog runs over the window: the topmost modal widget is the dialog.
            bool dialog = false;
            // The click on the settings button does not return while the dialog is up, so the
            // dialog has to be worked from a timer that fires inside its event loop. The timer is
            // started before that click for the same reason.
            QTimer poll;
            poll.setInterval(20);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                FormWinType* settings = nullptr;
                // The visible top-level windows are searched for another form with the dialog's
                // form number. Until it is there, a tick does nothing and the next one tries again
                // 20 ms later.
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (FormWinType* f = top->isVisible() ? FormWinFromWindow(top) : nullptr;
                        f && f != modal && FormWinGetMgr(f) && FormWinGetMgr(f)->formID == kTmExpXferForm)
                        settings = f;
                if (!settings || dialog)
                    return;
                // Set before anything is clicked, because the clicks and the picture can let
                // events run and a further tick must not handle the dialog twice. It also records
                // that the dialog really came up.
                dialog = true;
                poll.stop();
                click(settings, 953);
                shoot(settings, "billable-transfer-settings.png");
                click(settings, kOKButtonID);
            });
            poll.start();
            click(modal, kTmExpTimeSettings);
            // Needed if the dialog did not appear: the timer would otherwise go on ticking while
            // the rest of this function works in the window.
            poll.stop();
            turn();
            EXPECT_TRUE(dialog);
            EXPECT_EQ(FormWinGetObjTitle(modal, kTmExpTimeStatus),
                      "Transfer item descriptions; combine activities.");
            tickRows(modal, kTmExpTimeGrid, 2);
            click(modal, kOKButtonID);
        }));
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    // Lines are counted by their links to activities. Uncombined, the two activities would give
    // two such lines; combined, one line stands for both.
    int timeLines = 0;
    for (int16_t i = 1; i <= edit->newT->lastTarg; ++i)
        timeLines += edit->newT->targs[size_t(i)].billedTimeLinks.empty() ? 0 : 1;
    EXPECT_EQ(timeLines, 1) << "two activities of one item on one line";
}

// From a register there is no form left to save, so OK writes the charges and the marks in one go.
// The test therefore checks the file right after the window closes.
TEST_F(BillableWindowTest, ACustomerRegisterRecordsTheChosenCostsAsChargesAtOnce) {
    // The customer center, Lee selected, Use Register.
    ASSERT_GT(addAccount("Accounts Receivable", 1), 0);
    QAction* centerAction = main().menuBar()->findChild<QAction*>(QStringLiteral("customerCenter:"));
    ASSERT_NE(centerAction, nullptr);
    centerAction->trigger();
    turn();
    auto* center = centers::FindListWindow<centers::CustomerCenterWindowController>(doc);
    ASSERT_NE(center, nullptr);
    // Lee is selected by record number, which the register command then works on; the register is
    // found again below by the same number.
    center->updateWithNewSelection(lee);
    turn();
    center->logic().handleMenuCommand(centers::CustomerCmd::UseRegister);
    turn();
    failShown();
    FormWinType* reg = RegFindWindow(true, lee);
    ASSERT_NE(reg, nullptr);
    // Counted before the charges are made, because the fixture's check is already in the table.
    const int64_t before = sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS;")).toLongLong();
    const bool ran = withModalForm(
        [&] {
            click(reg, kRegObjTimeCosts);
            turn();
        },
        [&](FormWinType* modal) {
            // Markup and printing as one item belong to an invoice, so the window hides both when
            // it is opened from a register.
            for (int16_t hidden : {kTmExpMarkup, kTmExpPrintOneItem})
                EXPECT_TRUE(FormWinGetObj(modal, hidden)->isHidden()) << hidden;
            FormObj* date = FormWinGetObj(modal, kTmExpDate);
            ASSERT_TRUE(date && !date->isHidden());
            // The field's first state depends on the choice kept in the window's state, so it is
            // compared with that choice and not with a fixed value. The two clicks then test both
            // settings.
            EXPECT_EQ(date->isEnabled(), TmExpOpenState()->registerEntryDateChoice != 0);
            // The date field follows the choice: usable for one date for every charge.
            click(modal, 785);
            EXPECT_TRUE(date->isEnabled());
            click(modal, 784);
            EXPECT_FALSE(date->isEnabled());
            chooseEverything(modal, false, "billable-register");
        });
    ASSERT_TRUE(ran);
    failShown();
    EXPECT_EQ(marks(), "2 2 1");
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS;")).toLongLong(), before + 3)
        << "two charges of time and one of the expense";
    // Adds up the account lines of each transaction and lists those that don't come to zero, so an
    // empty answer means that every transaction in the file balances. Rounding to cents keeps tiny
    // floating-point remainders from counting as a difference.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS WHERE ZACCNTMO IS NOT NULL GROUP BY ZMASTERMO "
                              "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
        QString());
}

// The preference is switched off before the invoice is opened. chooseEverything can't be used
// here, as it starts on the Time tab.
TEST_F(BillableWindowTest, WithoutTimeTrackingTheWindowHasNoTimeTab) {
    PrefGetPref()->setIsTimeTrackingActive(false);
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_NE(w, nullptr);
    typeCustomer(QStringLiteral("Lee"));
    alerts.shown.clear();
    auto* sales = dynamic_cast<centers::SalesTransWindow*>(w);
    ASSERT_TRUE(withModalForm(
        [&] {
            sales->showTimeExpense();
            turn();
        },
        [&](FormWinType* modal) {
            ASSERT_TRUE(tabs(modal));
            EXPECT_EQ(tabs(modal)->tabCount(), 3);
            // A negative offset is how the tab set says that it has no tab with this number.
            // Together with the count it shows that the Time tab itself is the one left out.
            EXPECT_LT(tabs(modal)->IDToOffset(kTmExpTimeTab), 0);
            click(modal, 52);
        }));
    failShown();
}

// Takes four trips through choosing, hiding, a refused save and a successful one, and compares the
// trip status, the invoice line and the mileage report at each stage.
TEST_F(BillableWindowTest, ATripChosenOnTheMileageTabIsBilledOnlyByTheSavedInvoice) {
    Vehicle van;
    van.vehicleName = QStringLiteral("Van");
    const int16_t vehicle = write(gpVehicleList(), 0, van);
    Item miles;
    miles.type = 0;
    miles.name = QStringLiteral("Mileage");
    miles.desc = QStringLiteral("Miles driven");
    miles.salesPrice = RecordAmounts::make(money(60));
    miles.postAccnt = addAccount("Mileage Income", 10);
    const int16_t mileage = write(gpItemList(), 1, miles);
    const int16_t kim = writeName("Kim", 0, 1);
    ASSERT_TRUE(vehicle > 0 && mileage > 0 && kim > 0);
    // Lee has 12.5 and 20 billable miles and 5 billed ones, and Kim has 7 billable. The billed
    // trip and Kim's trip are there to show that the window leaves out both other states and other
    // customers.
    const int32_t chosen = storeTrip(vehicle, lee, mileage, 125, DateType(7, 12, 126), kTripBillable, "Site");
    const int32_t hidden = storeTrip(vehicle, lee, mileage, 200, DateType(8, 12, 126), kTripBillable, "Yard");
    const int32_t billed = storeTrip(vehicle, lee, mileage, 50, DateType(3, 12, 126), kTripBilled, "Old");
    const int32_t kims = storeTrip(vehicle, kim, mileage, 70, DateType(7, 12, 126), kTripBillable, "Kim");
    ASSERT_TRUE(chosen > 0 && hidden > 0 && billed > 0 && kims > 0);
    // Mileage by Job Summary over all dates, with its billed and unbilled miles.
    QAction* summaryCommand = main().menuBar()->findChild<QAction*>(QStringLiteral("command824"));
    ASSERT_NE(summaryCommand, nullptr);
    summaryCommand->trigger();
    turn();
    ReportDefType* report = frontReport();
    ASSERT_NE(report, nullptr);
    // The report's settings are changed in its record, so it has to be generated again before the
    // new columns and the wider dates hold any figures.
    report->dateCrit.code = kDTCritAll;
    report->compareCols.tripBilledMiles = report->compareCols.tripUnbilledMiles = true;
    ASSERT_TRUE(RptReGen(report));
    // Numbers of the two measures in the report's sub-column axis, as customerMiles looks them up.
    constexpr int16_t kBilledMiles = 521, kUnbilledMiles = 522;
    const DateType december(7, 12, 126);
    // The report starts with the 5 miles billed earlier, and 12.5 and 20 make the 32.5 unbilled
    // ones.
    EXPECT_DOUBLE_EQ(customerMiles(report, lee, kBilledMiles, december), 5);
    EXPECT_DOUBLE_EQ(customerMiles(report, lee, kUnbilledMiles, december), 32.5);

    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_NE(w, nullptr);
    typeCustomer(QStringLiteral("Lee"));
    alerts.shown.clear();
    auto* sales = dynamic_cast<centers::SalesTransWindow*>(w);
    ASSERT_NE(sales, nullptr);
    ASSERT_TRUE(withModalForm(
        [&] {
            sales->showTimeExpense();
            turn();
        },
        [&](FormWinType* modal) {
            ASSERT_TRUE(tabs(modal));
            tabs(modal)->setActiveTab(kTmExpMileageTab, true);
            turn();
            TmExpEdit* state = TmExpOpenState();
            ASSERT_TRUE(state);
            ASSERT_EQ(state->mileage.size(), 2u) << "Lee's billable trips only, oldest first";
            EXPECT_EQ(state->mileage[0].recNum, chosen);
            EXPECT_EQ(state->mileage[1].recNum, hidden);
            // The amount is miles times the item's price of 0.60: 12.50 gives 7.50, and the 20
            // miles of the second row give 12.00.
            EXPECT_EQ(cellText(modal, kTmExpMileageGrid, 0, 3), "12.50");
            EXPECT_EQ(cellText(modal, kTmExpMileageGrid, 0, 4), "0.60");
            EXPECT_EQ(cellText(modal, kTmExpMileageGrid, 0, 5), "7.50");
            EXPECT_EQ(cellText(modal, kTmExpMileageGrid, 1, 5), "12.00");
            EXPECT_EQ(cellText(modal, kTmExpMileageGrid, 0, 6), "Site")
                << "the trip's notes, as the settings say";
            // Hiding a chosen row unchooses it; choosing a hidden one shows it again.
            clickCell(modal, kTmExpMileageGrid, 1, kTmExpUseColumn);
            clickCell(modal, kTmExpMileageGrid, 1, kTmExpMileageHideColumn);
            EXPECT_EQ(state->mileage[1].use, kTmExpNotChosen);
            EXPECT_EQ(state->mileage[1].deleteIt, 1);
            // The first row goes the other way round, hidden first and then ticked, so the tick
            // has to undo the hiding. The total then holds this row's 7.50 alone.
            clickCell(modal, kTmExpMileageGrid, 0, kTmExpMileageHideColumn);
            clickCell(modal, kTmExpMileageGrid, 0, kTmExpUseColumn);
            EXPECT_EQ(state->mileage[0].use, kTmExpChosen);
            EXPECT_EQ(state->mileage[0].deleteIt, 0);
            EXPECT_EQ(state->mileageTotal, money(750));
            EXPECT_EQ(FormWinGetObjTitle(modal, kTmExpMileageStatus),
                      "Transfer mileage notes; don't combine activities.");
            shoot(modal, "billable-mileage-trip.png");
            click(modal, kOKButtonID);
        }));
    failShown();
    // The two trips part here: hiding takes effect in the file as soon as OK is pressed, while the
    // chosen trip waits for the invoice.
    EXPECT_EQ(tripStatus(hidden), "3") << "a hidden trip is billed at OK";
    EXPECT_EQ(tripStatus(chosen), "2") << "nothing is billed before the invoice is saved";
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    const Target* line = nullptr;
    // The line is found by its link to a trip and not by its position, as the form decides where
    // the line goes.
    for (int16_t i = 1; i <= edit->newT->lastTarg; ++i)
        if (!edit->newT->targs[size_t(i)].billedMileageLinks.empty())
            line = &edit->newT->targs[size_t(i)];
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->item, mileage);
    // Like other invoice lines it has the opposite sign of the total, and its service date is the
    // trip's own date.
    EXPECT_EQ(line->amount, money(-750));
    EXPECT_EQ(line->serviceDate, DateType(7, 12, 126));

    // The store refuses the invoice: the trip stays billable and the form keeps its link.
    FormObj* save = FormWinGetObj(form, centers::kTransFormSaveButtonID);
    auto* button = save ? qobject_cast<QPushButton*>(save->viewer()) : nullptr;
    ASSERT_NE(button, nullptr);
    // The refusal covers the first press alone and is lifted before the checks, so that the second
    // press can save the same invoice.
    refuseNewTransactions(true);
    QTest::mouseClick(button, Qt::LeftButton);
    turn();
    refuseNewTransactions(false);
    EXPECT_FALSE(alerts.shown.empty()) << "the refusal is reported";
    alerts.shown.clear();
    EXPECT_EQ(tripStatus(chosen), "2");

    // Nothing is chosen again before this press. The trip becomes billed because the form kept the
    // link through the refused save.
    QTest::mouseClick(button, Qt::LeftButton);
    turn();
    failShown();
    EXPECT_EQ(tripStatus(chosen), "3");
    EXPECT_EQ(tripStatus(kims), "2");
    // At its next generation the summary counts Lee's billed trips as billed miles.
    ASSERT_TRUE(RptReGen(report));
    // The billed miles are now 5, 12.5 and 20, since the hidden trip counts as billed as well. The
    // unbilled figure must be a real 0, as a missing cell would give -1, and Kim's 7 miles are
    // untouched.
    EXPECT_DOUBLE_EQ(customerMiles(report, lee, kBilledMiles, december), 37.5);
    EXPECT_DOUBLE_EQ(customerMiles(report, lee, kUnbilledMiles, december), 0);
    EXPECT_DOUBLE_EQ(customerMiles(report, kim, kUnbilledMiles, december), 7);
    // The item is found through its Z_PK, because that key is what ZITEMMO holds. A single row of
    // output also shows that the hidden trip got no line on the invoice.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.1f %.2f', ZQUANTITY, ZAMOUNT) FROM ZTARGS WHERE "
                                    "ZITEMMO = (SELECT Z_PK FROM ZITEMS WHERE ZNAME = 'Mileage');")),
              "-12.5 -7.50");
}
