// The transaction center and the reminders list on a company file, started as the program starts and
// opened by Company > Transaction Center and Company > Reminders. Bills, invoices and checks are recorded
// through the transaction engine. The center: the first open's kind, picking Vendors > Bills by a click,
// the filter-by entries, the dates and the search, the sum row, a bill recorded while it is open, a
// double-click opening the bill, the reopened window's kind, the bank-account filters kept across a new
// account. The reminders: the overdue invoice and the check to print, the double-clicks on a row and on a
// group, the text file read back by python3, the PDF handed to a fake mail program and read by
// pdftotext, holding the list back and the refresh. The selection window of due memorized transactions:
// a group's rows, a row unticked after a sort, OK and Cancel. Under the virtual display (tests labelled
// screenshot) pictures of the center with its sum row and of the reminders list are written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"
#include "core/values/DateText.h"

#include "app/document/AppDelegate.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/listwindows/ui/MemTxSelectWindow.h"
#include "centers/names/ui/TransCenterWindow.h"
#include "centers/reminders/RemindersModule.h"
#include "centers/reminders/ui/RemindersWindow.h"
#include "centers/sources/MemTxSelectRows.h"
#include "core/base/DateType.h"
#include "kit/WindowZoom.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/MTransSchedule.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsWindowService.h"
#include "records/RecordEntity.h"
#include "records/SpecialAccounts.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/MTxTrans.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using centers::RemindersListWindowController;
using centers::TransactionCenterWindowController;
using centers::TransCenterColumnIDs;
using programtest::turn;

// Records bills, invoices and checks in a temporary company and checks how the transaction center,
// the reminders list and the selection window of memorized transactions show them. Amounts are
// given in signed cents and split here into sign, whole units and hundredths, so -7500 becomes a
// negative 75 and 00. CentersProgramTest fixes the date, makes the accounts and names and holds
// the recording helpers, and the other two fixtures extend it. Its record and addName end in turn,
// which lets open windows catch up before a test reads them.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// The year counts from 1900, so 111 is 2011. The overdue checks hang on this date: a bill due on
// 10 March is overdue, one due on 16 March is not.
const DateType kToday(16, 3, 111); // Wednesday 16 March 2011

class CentersProgramTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        // Today is fixed before the base starts the program, so whatever start-up works out
        // already uses this date.
        SetTodayOverride(kToday);
        ProgramCompanyBase::SetUp();
        // A fatal failure inside the base's SetUp returns from that function only, so it is asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        showMain(1200, 760);
        checking = addAccount("Checking", 0);
        rent = addAccount("Rent", 12);
        sales = addAccount("Sales", 10);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        // bill and invoice put their source lines on these two accounts, so both are looked up
        // before a test records anything.
        payables = int16_t(FindSpecialAccnt(*c, 3, true));
        receivables = int16_t(FindSpecialAccnt(*c, 2, true));
        turn();
        power = addName("Power Co", 1);
        water = addName("Water Works", 1);
        smith = addName("Smith, Jones", 0);
        // The transactions are recorded against these accounts, so a missing one ends the set-up
        // here and not as a puzzling amount later.
        ASSERT_TRUE(checking > 0 && rent > 0 && sales > 0 && payables > 0 && receivables > 0);
    }
    void TearDown() override {
        ProgramCompanyBase::TearDown();
        // Lifted after the base's TearDown, so the program still closes under the fixed date and
        // later tests get the real one.
        SetTodayOverride(std::nullopt);
    }
    // Writes the name through the list engine in a transaction of its own and returns its record
    // number, or 0 when that transaction does not commit. In these tests type 1 makes a vendor and
    // type 0 a customer.
    static int16_t addName(const char* text, int16_t type) {
        Name n;
        n.name = QString::fromUtf8(text);
        n.type = type;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        if (!c->endTransaction(true))
            return 0;
        turn();
        return int16_t(rec);
    }
    // A two-line transaction: the source line on the account with the name, the other side balancing it.
    static int32_t record(int16_t view, int16_t accnt, int16_t other, int16_t name, int64_t cents,
                          DateType date, DateType due = DateType(), bool toPrint = false) {
        // Each call has its own connection and edit record. It returns 0 when the lines cannot be
        // made, the transaction cannot begin or it does not end well, which is why callers assert
        // a result above 0.
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        // The view number decides the kind of transaction: bill passes 9, invoice 4, and the check
        // in the reminders fixture 3.
        e->view = view;
        TransType& t = *e->newT;
        t.date = date;
        // Asks for one target beside the source line, and must come before the lines are filled:
        // targs[0] is the source and targs[1] the other side.
        if (!t.SetTotTargets(1))
            return 0;
        t.targs[0].accnt = accnt;
        t.targs[0].amount = money(cents);
        t.targs[0].name = name;
        t.targs[0].dueDate = due;
        t.targs[0].toPrint = toPrint;
        t.targs[1].accnt = other;
        // The opposite sign makes the two lines sum to zero: a bill of 12000 cents puts -120.00 on
        // payables and 120.00 on Rent.
        t.targs[1].amount = money(-cents);
        t.targs[1].name = name;
        t.numAccntTargs = 1;
        if (!store::BeginTransaction(*connection))
            return 0;
        const int32_t rec = RecordTrans(*connection, *e, false);
        // The result of RecordTrans decides the ending: with a number of 0 or less the transaction
        // is ended as failed.
        if (!TransEndStoreTransaction(*connection, rec > 0))
            return 0;
        // Open windows hear of the new record here, so a caller can check them on its next line.
        turn();
        return rec;
    }
    int32_t bill(int16_t vendor, int64_t cents, DateType date, DateType due) {
        // The sign is turned round here, so callers give positive cents for bills and invoices
        // alike.
        return record(9, payables, rent, vendor, -cents, date, due);
    }
    int32_t invoice(int16_t customer, int64_t cents, DateType date, DateType due) {
        return record(4, receivables, sales, customer, cents, date, due);
    }

    void run(const char* action) {
        // Actions are found by object name and not by title, since titles can change while the
        // program runs, as the reminders' print and save entries do.
        QAction* a = main().menuBar()->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        turn();
    }
    // Returns the open center, or null. A closed controller may still be on the document's list,
    // so isClosed is asked as well.
    TransactionCenterWindowController* center() {
        for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
            if (auto* w = dynamic_cast<TransactionCenterWindowController*>(c); w && !w->isClosed())
                return w;
        return nullptr;
    }
    // The windows shown: the company's windows in the main window and the windows of their own.
    static size_t windowCount() {
        size_t n = 0;
        // Walks all widgets and not only the top-level ones, because a company window sits in a
        // QMdiSubWindow, which is a child of the main window's area. Tests compare the count
        // before and after an action.
        for (QWidget* w : QApplication::allWidgets())
            if (w->isVisible() && (w->isWindow() || qobject_cast<QMdiSubWindow*>(w)))
                ++n;
        return n;
    }

    // heading and source are row numbers from 0 in the two-level tree: 1 and 2 mean the third kind
    // under the second heading, Bills.
    static void clickSource(TransactionCenterWindowController* w, int heading, int source) {
        QTreeView* view = w->sourceListView();
        const QModelIndex i = view->model()->index(source, 0, view->model()->index(heading, 0));
        view->scrollTo(i);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
        turn();
    }
    static void choose(QComboBox* box, const QString& text) {
        // findText matches the whole text. A missing entry gives -1 and must stop here, because
        // the loop below could never arrive at it.
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box->setFocus();
        // The keys a user presses on the closed menu to walk to the entry.
        while (box->currentIndex() != at)
            QTest::keyClick(box, box->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up);
        turn();
    }
    // Returns the texts as the cells show them, in row order, so the sum row comes last.
    static QStringList column(TransactionCenterWindowController* w, const char* id) {
        QStringList out;
        for (int r = 0; r < w->transactionsModel()->rowCount(); ++r)
            out << w->transactionsModel()->cellText(r, QString::fromLatin1(id));
        return out;
    }

    int16_t checking = 0, rent = 0, sales = 0, payables = 0, receivables = 0;
    int16_t power = 0, water = 0, smith = 0;
};

// ---- The transaction center ----------------------------------------------------------------------------

TEST_F(CentersProgramTest, TheCenterListsNarrowsAndOpensBills) {
    ASSERT_GT(bill(power, 12000, DateType(1, 3, 111), DateType(10, 3, 111)), 0); // overdue
    ASSERT_GT(bill(water, 4550, DateType(2, 3, 111), DateType(16, 3, 111)), 0);  // due today
    // Dated in February, so This Month leaves this bill out, and due on 25 March, so it is not
    // overdue either.
    ASSERT_GT(bill(power, 123456, DateType(20, 2, 111), DateType(25, 3, 111)), 0);
    run("transactionCenter:");
    TransactionCenterWindowController* w = center();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->selectedPath(), std::make_pair(0, 0)); // customer Checks first
    EXPECT_EQ(w->widget()->minimumSize(), QSize(575, 350));

    clickSource(w, 1, 2);
    ASSERT_NE(w->selectedSource(), nullptr);
    EXPECT_EQ(w->selectedSource()->title, QStringLiteral("Bills"));
    // Newest first: 2 March, 1 March, 20 February, and then the sum row.
    EXPECT_EQ(column(w, "name"), QStringList({"Water Works", "Power Co", "Power Co", "Total"}));
    // 45.50 + 120.00 + 1,234.56 = 1,400.06.
    EXPECT_EQ(column(w, "absAmount"), QStringList({"45.50", "120.00", "1,234.56", "1,400.06"}));
    // The columns depend on the kind chosen: Bills shows the due date and hides the account name.
    EXPECT_FALSE(w->transactionsView()->isColumnHidden(TransCenterColumnIDs().indexOf("dueDate")));
    EXPECT_TRUE(w->transactionsView()->isColumnHidden(TransCenterColumnIDs().indexOf("accountName")));

    choose(w->filterByMenu(), QStringLiteral("Overdue"));
    // Of the three due dates only 10 March lies before the fixed today; the bill due on 16 March
    // itself does not count.
    EXPECT_EQ(column(w, "name"), QStringList({"Power Co", "Total"}));
    choose(w->filterByMenu(), QStringLiteral("Show All"));
    choose(w->dateMenu(), QStringLiteral("This Month"));
    // The Overdue filter was taken off first, because filter and dates narrow together. The two
    // March bills remain: 45.50 + 120.00 = 165.50.
    EXPECT_EQ(column(w, "absAmount"), QStringList({"45.50", "120.00", "165.50"}));
    QTest::keyClicks(w->searchField(), QStringLiteral("water"));
    turn();
    EXPECT_EQ(column(w, "name"), QStringList({"Water Works", "Total"}));

    // A bill recorded while the window is open joins at once.
    choose(w->dateMenu(), QStringLiteral("All Dates"));
    // The dates and the search are both widened again before the new bill is recorded, so that the
    // total takes in all four.
    w->searchField()->clear();
    turn();
    ASSERT_GT(bill(water, 1000, DateType(14, 3, 111), DateType(30, 3, 111)), 0);
    // The earlier total of 1,400.06 plus the new 10.00.
    EXPECT_EQ(column(w, "absAmount").last(), QStringLiteral("1,410.06"));
    // A number is found by its plain digits as well as by the text its cell shows.
    for (const char* typed : {"1234", "1,234.5"}) {
        QTest::keyClicks(w->searchField(), QString::fromLatin1(typed));
        turn();
        // The same text twice: the one bill that matches, and the sum row, which adds up only what
        // the search leaves.
        EXPECT_EQ(column(w, "absAmount"), QStringList({"1,234.56", "1,234.56"})) << typed;
        w->searchField()->clear();
        turn();
    }

    // Another kind starts unsearched.
    QTest::keyClicks(w->searchField(), QStringLiteral("power"));
    turn();
    clickSource(w, 0, 3);
    EXPECT_EQ(w->selectedSource()->title, QStringLiteral("Invoices"));
    EXPECT_TRUE(w->searchField()->text().isEmpty());
    EXPECT_TRUE(w->searchCategory().isEmpty());

    // A double-click on a bill opens it.
    clickSource(w, 1, 2);
    // A rise in the number of windows shows that something opened, without tying the test to the
    // type of the bill window.
    const size_t before = windowCount();
    QTableView* table = w->transactionsView();
    const QModelIndex first = table->model()->index(0, TransCenterColumnIDs().indexOf("name"));
    // With a real mouse the first press of a double-click arrives as a plain click, so one is sent
    // ahead of it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(first).center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(first).center());
    turn();
    EXPECT_GT(windowCount(), before);
    failShown();

    // Reopened, the center shows the last kind chosen.
    w->close();
    turn();
    run("transactionCenter:");
    ASSERT_NE(center(), nullptr);
    // Bills was chosen last; a center that had forgotten it would come back on the pair 0, 0 of
    // the first opening.
    EXPECT_EQ(center()->selectedPath(), std::make_pair(1, 2));
}

TEST_F(CentersProgramTest, ANewBankAccountKeepsTheChosenAccountFilter) {
    run("transactionCenter:");
    TransactionCenterWindowController* w = center();
    ASSERT_NE(w, nullptr);
    clickSource(w, 1, 3); // vendor Checks
    ASSERT_EQ(w->selectedSource()->title, QStringLiteral("Checks"));
    EXPECT_EQ(w->filterByMenu()->itemText(0), QStringLiteral("Show All Bank Accounts"));
    choose(w->filterByMenu(), QStringLiteral("Checking"));
    // The account arrives while a filter is chosen, so the menu must gain Savings and still stand
    // on Checking.
    ASSERT_GT(addAccount("Savings", 0), 0);
    EXPECT_EQ(w->filterByMenu()->currentText(), QStringLiteral("Checking"));
    EXPECT_GE(w->filterByMenu()->findText(QStringLiteral("Savings")), 0);
    // Three kinds carry account filters, not just the one on show, so the filters of each are read
    // from the source list itself.
    for (const auto& [h, s] : {std::pair{1, 3}, {3, 0}, {3, 1}}) {
        QStringList names;
        for (const centers::Filter& f : w->sourceList()[size_t(h)].sources[size_t(s)].secondaryFilters)
            names << f.name;
        EXPECT_TRUE(names.contains(QStringLiteral("Savings"))) << h << "/" << s;
        EXPECT_EQ(names.front(), QStringLiteral("Show All Bank Accounts"));
    }
    // An income account changes none of them.
    const int count = w->filterByMenu()->count();
    ASSERT_GT(addAccount("Interest", 10), 0);
    EXPECT_EQ(w->filterByMenu()->count(), count);
    EXPECT_EQ(w->filterByMenu()->currentText(), QStringLiteral("Checking"));
}

TEST_F(CentersProgramTest, TheSourcePaneKeepsItsWidthAndTheAddButtonFollowsTheDivider) {
    run("transactionCenter:");
    TransactionCenterWindowController* w = center();
    ASSERT_NE(w, nullptr);
    turn();
    QSplitter* split = w->splitView();
    const int pane = split->sizes().value(0);
    // Mapped to window coordinates, so the pane's width and the divider are part of the value; the
    // button stands 20 pixels to the right of the divider.
    const auto buttonX = [&] { return w->addButton()->mapTo(w->widget(), QPoint(0, 0)).x(); };
    EXPECT_EQ(buttonX(), pane + split->handleWidth() + 20);
    // The window grows by 200 while the pane keeps its width, so the transactions' side takes the
    // whole gain.
    w->widget()->resize(w->widget()->width() + 200, w->widget()->height());
    turn();
    EXPECT_EQ(split->sizes().value(0), pane);
    // The divider moved right: the button follows.
    const QList<int> sizes = split->sizes();
    // The two sizes change by 60 in opposite directions to keep their sum; otherwise QSplitter
    // would share out the difference and the pane would not grow by exactly 60.
    split->setSizes({sizes[0] + 60, sizes[1] - 60});
    turn();
    EXPECT_EQ(split->sizes().value(0), pane + 60);
    EXPECT_EQ(buttonX(), pane + 60 + split->handleWidth() + 20);
}

// The divider keeps the source pane at least 170 wide and leaves the transactions the room of the source
// list's column and a scroller, however far it is set.
TEST_F(CentersProgramTest, TheDividerStaysWithinItsLimits) {
    run("transactionCenter:");
    TransactionCenterWindowController* w = center();
    ASSERT_NE(w, nullptr);
    turn();
    QSplitter* split = w->splitView();
    // The handle takes part of the splitter's width, so it is left out; each pair given to
    // setSizes then adds up to the room the two panes really have.
    const int room = split->width() - split->handleWidth();
    split->setSizes({10, room - 10});
    turn();
    EXPECT_EQ(split->sizes().value(0), centers::kSourcePaneLeast);
    split->setSizes({room - 10, 10});
    turn();
    // The cast is needed because QTreeView declares sizeHintForColumn protected, while it is
    // public in QAbstractItemView. The call is virtual, so the tree's own version still runs.
    const int column = static_cast<QAbstractItemView*>(w->sourceListView())->sizeHintForColumn(0);
    EXPECT_GT(column, 0);
    EXPECT_GE(split->sizes().value(1),
              column + w->sourceListView()->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_GT(split->sizes().value(0), centers::kSourcePaneLeast) << "the divider did move right";
}

// Zooming (the maximize button) gives the center and the reminders list the area's room the company
// toolbar leaves, as a plain frame; zooming again brings back the frame they had.
TEST_F(CentersProgramTest, TheCenterAndTheRemindersZoomAndBack) {
    run("transactionCenter:");
    TransactionCenterWindowController* c = center();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(DoMenuCommand(168, nullptr));
    turn();
    RemindersListWindowController* r = RemindersListWindowController::openList();
    ASSERT_NE(r, nullptr);
    for (QWidget* window : {c->widget(), r->widget()}) {
        WindowZoomer* zoomer = window == c->widget() ? c->zoomer() : r->zoomer();
        ASSERT_TRUE(zoomer);
        const QRect before = CompanyWindowArea::frame(window);
        const QRect standard = StandardWindowFrame(window);
        // If the window already had the standard frame, zooming in and back could not be told from
        // doing nothing.
        ASSERT_NE(before, standard);
        QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(window);
        ASSERT_TRUE(sub) << "a window of the main window's area";
        // Stands for the maximize button. The sub-window does not stay maximized but takes the
        // zoomed frame, so the wait is for both: no longer maximized, and zoomed.
        sub->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sub->isMaximized() && zoomer->isZoomed(); }, 10000));
        EXPECT_EQ(CompanyWindowArea::frame(window), standard);
        zoomer->zoom();
        turn();
        EXPECT_EQ(CompanyWindowArea::frame(window), before);
    }
}

TEST_F(CentersProgramTest, ScreenshotOfTheCenter) {
    ASSERT_GT(bill(power, 12000, DateType(1, 3, 111), DateType(10, 3, 111)), 0);
    ASSERT_GT(bill(water, 4550, DateType(2, 3, 111), DateType(16, 3, 111)), 0);
    ASSERT_GT(bill(power, 123456, DateType(20, 2, 111), DateType(25, 3, 111)), 0);
    run("transactionCenter:");
    TransactionCenterWindowController* w = center();
    ASSERT_NE(w, nullptr);
    clickSource(w, 1, 2);
    w->widget()->resize(960, 480);
    turn();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    // The bills, the click and the resize run even without a directory; the test is then reported
    // as skipped and no picture is written.
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/transaction-center.png"), true));
}

// ---- The reminders list --------------------------------------------------------------------------------

class RemindersProgramTest : public CentersProgramTest {
protected:
    void SetUp() override {
        CentersProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GT(invoice(smith, 123456, DateType(1, 2, 111), DateType(3, 3, 111)), 0); // 13 days overdue
        ASSERT_GT(invoice(smith, 5000, DateType(1, 3, 111), DateType(16, 3, 111)), 0);  // due today
        // The check is recorded directly, 75.00 out of Checking, with the due date left at its
        // default to reach the last argument, toPrint, which puts it in the group of checks to
        // print.
        ASSERT_GT(record(3, checking, rent, power, -7500, DateType(15, 3, 111), DateType(), true), 0);
    }
    // Returns the list that is open, or null; the test of held reminders relies on the null.
    RemindersListWindowController* list() { return RemindersListWindowController::openList(); }
    // Looks a group up by its type, because the rows can shift when the list is rebuilt. It
    // returns -1 when the group is not shown; rows for which groupAtRow gives null are passed
    // over.
    static int groupRow(RemindersListWindowController* w, int type) {
        for (int r = 0; r < w->outlineModel()->rowCount(); ++r)
            if (w->groupAtRow(r) && w->groupAtRow(r)->type == type)
                return r;
        return -1;
    }
    void dclick(RemindersListWindowController* w, const QModelIndex& i) {
        QTreeView* view = w->outlineView();
        // Brings the row into the viewport first, so that its rectangle is a place the mouse can
        // hit.
        view->scrollTo(i);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
        turn();
    }
};

TEST_F(RemindersProgramTest, OverdueInvoicesAndChecksToPrintOpenFromTheList) {
    run("command168");
    RemindersListWindowController* w = list();
    ASSERT_NE(w, nullptr);
    run("command168");
    EXPECT_EQ(list(), w); // the same window comes forward
    const int overdue = groupRow(w, centers::reminder::kOverdueInvoices);
    ASSERT_GE(overdue, 0);
    // Used only until the next invoice is recorded. The list may be rebuilt then, so the later
    // checks ask groupAtRow anew.
    const centers::ReminderGroup* g = w->groupAtRow(overdue);
    ASSERT_EQ(g->rows.size(), 1u); // the invoice due today is not overdue
    EXPECT_EQ(g->rows[0].title(), QStringLiteral("Smith, Jones"));
    EXPECT_EQ(centers::AmountText(g->amount()), QStringLiteral("1,234.56"));
    const int checks = groupRow(w, centers::reminder::kChecksToPrint);
    ASSERT_GE(checks, 0);
    EXPECT_EQ(w->groupAtRow(checks)->rows.size(), 1u);
    // An invoice recorded while the list is open joins its group, the total following.
    ASSERT_GT(invoice(smith, 10000, DateType(1, 2, 111), DateType(5, 3, 111)), 0);
    EXPECT_EQ(w->groupAtRow(overdue)->rows.size(), 2u);
    // 1,234.56 + 100.00 = 1,334.56.
    EXPECT_EQ(centers::AmountText(w->groupAtRow(overdue)->amount()), QStringLiteral("1,334.56"));

    // The row opens the invoice; a group row runs its command (here Enter Sales Receipts).
    size_t before = windowCount();
    QStandardItemModel* items = w->outlineModel();
    // Row 0 under the group is an invoice, while the calls further down click the group rows
    // themselves.
    dclick(w, items->index(0, 0, items->index(overdue, 0)));
    EXPECT_GT(windowCount(), before);
    before = windowCount();
    dclick(w, items->index(groupRow(w, centers::reminder::kSalesReceiptsToPrint), 1));
    EXPECT_GT(windowCount(), before);
    // The printing groups run nothing.
    before = windowCount();
    dclick(w, items->index(groupRow(w, centers::reminder::kChecksToPrint), 1));
    EXPECT_EQ(windowCount(), before);
    failShown();

    // Hidden by its preference once the list is rebuilt, and back.
    PrefGetPref()->setRemindDispChecks(2);
    // The new preference takes effect when the list is rebuilt by this call; 2 hides the group and
    // 1 shows it.
    centers::RemindersRefresh();
    EXPECT_LT(groupRow(w, centers::reminder::kChecksToPrint), 0);
    PrefGetPref()->setRemindDispChecks(1);
    centers::RemindersRefresh();
    EXPECT_GE(groupRow(w, centers::reminder::kChecksToPrint), 0);
}

TEST_F(RemindersProgramTest, TheListSavesAsTextAndGoesByMailAsAPDF) {
    run("command168");
    RemindersListWindowController* w = list();
    ASSERT_NE(w, nullptr);
    const QString path = dir.filePath(QStringLiteral("reminders.txt"));
    // The separator is a comma, and both the name Smith, Jones and the amount 1,234.56 contain
    // one, so the file reads back as three fields only if such values are quoted.
    ASSERT_TRUE(w->saveAsText(path, u','));
    // Python's csv module reads the file independently of the code that wrote it. Where python3 is
    // not installed this part is left out and does not fail.
    if (!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) {
        QProcess py;
        py.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys\nfor r in csv.reader(open(sys.argv[1], encoding='utf-8')):\n"
                                 " print(len(r), r[1], r[2])"),
                  path});
        ASSERT_TRUE(py.waitForFinished(10000));
        const QString out = QString::fromUtf8(py.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("3 Smith, Jones 1,234.56"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("3 Overdue Invoices 1,234.56"))) << out.toStdString();
    }

    // A fake mail program on PATH records what it was handed.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString record = dir.filePath(QStringLiteral("mail-args.txt"));
    // Programs started by name are looked up along PATH, so a script called xdg-email in a folder
    // put first there takes the place of the real one.
    QFile script(bin + QStringLiteral("/xdg-email"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The arguments go to a .tmp file that is renamed when complete. The test waits for the final
    // name to exist, so it cannot read a half-written file.
    script.write(
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1.tmp'\nmv '%1.tmp' '%1'\n")
            .arg(record)
            .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + oldPath);
    const QString pdf = w->emailAsPDF();
    // PATH is put back straight after the call, before an assertion can leave the test with the
    // changed one.
    qputenv("PATH", oldPath);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(pdf.startsWith(centers::RemindersRunFolder()));
    EXPECT_TRUE(pdf.endsWith(QStringLiteral("_RemindersList.pdf")));
    // In QFileDevice's permission flags 0x0077 covers read, write and execute for the group and
    // for others, so the folder must be open to its owner alone.
    EXPECT_EQ(QFileInfo(centers::RemindersRunFolder()).permissions() & 0x0077, 0);
    // The script runs as a process of its own and may finish after emailAsPDF has returned, hence
    // the wait of up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
    QFile args(record);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The script writes one argument to a line, so this compares their order and number as well as
    // their text.
    EXPECT_EQ(QString::fromUtf8(args.readAll()),
              QStringLiteral("--utf8\n--subject\nReminders List\n--attach\n%1\n").arg(pdf));
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QStringLiteral("Overdue Invoices"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Checks to Print"))) << text.toStdString();
    }
}

// The bottom edge's button opens the preferences on the reminders' pane.
TEST_F(RemindersProgramTest, SetPreferencesOpensTheRemindersPane) {
    run("command168");
    ASSERT_NE(list(), nullptr);
    std::vector<std::pair<int, int>> opened;
    // The service is replaced by one that notes its arguments. It is cleared right after the
    // click, because the lambda refers to the local vector and must not outlive it.
    SetPreferencesWindowService({[&](int pane, int subPane) { opened.emplace_back(pane, subPane); }, {}});
    auto* button = list()->widget()->findChild<QPushButton*>(QStringLiteral("prefsButton"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    SetPreferencesWindowService({});
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{15, 0}}));
}

TEST_F(RemindersProgramTest, TheMainMenuCarriesTheListsTitlesWhileItIsOpen) {
    run("command168");
    ASSERT_NE(list(), nullptr);
    turn();
    QAction* print = main().menuBar()->findChild<QAction*>(QStringLiteral("printTF:"));
    QAction* save = main().menuBar()->findChild<QAction*>(QStringLiteral("command853"));
    ASSERT_TRUE(print && save);
    // Kept for comparison, since the list's titles stand in the menu only while it is open and
    // must give way to these afterwards.
    const QString printTitle = print->text(), saveTitle = save->text();
    QMenu* file = nullptr;
    // The menu is recognised by the print action it contains, so its title does not matter.
    for (QMenu* m : main().menuBar()->findChildren<QMenu*>())
        if (m->actions().contains(print))
            file = m;
    ASSERT_NE(file, nullptr);
    // The titles change in answer to this signal, so emitting it is enough and no menu has to
    // appear on the screen.
    Q_EMIT file->aboutToShow();
    EXPECT_EQ(print->text(), QStringLiteral("Print Reminders List..."));
    EXPECT_EQ(save->text(), QStringLiteral("Save Reminders List as Text..."));
    Q_EMIT file->aboutToHide();
    EXPECT_EQ(print->text(), printTitle);
    EXPECT_EQ(save->text(), saveTitle);
}

// Run as a child by the next test: a mailed PDF in the run folder, the folder's path told, the program ends.
TEST_F(RemindersProgramTest, DISABLED_MailsAFileAndEnds) {
    run("command168");
    ASSERT_NE(list(), nullptr);
    // Replaces the hand-off by one that reports success, so no mail program is started; an empty
    // one is set again after the call.
    centers::SetEmailAttachmentHandoff([](const QString&, const QString&) { return true; });
    const QString pdf = list()->emailAsPDF();
    centers::SetEmailAttachmentHandoff({});
    ASSERT_TRUE(QFile::exists(pdf));
    // The parent process looks for this mark in the output and reads up to the line's end, so the
    // two must change together.
    std::printf("RUNFOLDER=%s\n", qPrintable(QFileInfo(pdf).path()));
    // Output to a pipe is buffered, so the line is pushed out at once instead of waiting for the
    // program's end.
    std::fflush(stdout);
}

TEST(RemindersRunFolder, IsGoneWhenTheProgramEnds) {
    // What happens at the end of the program cannot be checked from inside it, so the test starts
    // its own executable again and has it run just the disabled test above.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=RemindersProgramTest.DISABLED_MailsAFileAndEnds")});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("RUNFOLDER="));
    ASSERT_GE(at, 0) << out.toStdString();
    // The mark RUNFOLDER= is ten characters long; the path is what follows it up to the first line
    // break.
    const QString folder = out.mid(at + 10).section(u'\n', 0, 0).trimmed();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
}

TEST_F(RemindersProgramTest, HeldRemindersShowWhenTheLastHoldGoes) {
    PrefGetPref()->setRemindOnStart(true);
    // Two holds are set, so the first EnableReminders still leaves one and nothing shows; the
    // holds go 2, 1, 0.
    centers::DisableReminders();
    centers::DisableReminders();
    // The request comes while reminders are held and is not lost: the list appears with the last
    // release, without a second call.
    centers::RemindNotifyProc();
    turn();
    EXPECT_EQ(list(), nullptr);
    centers::EnableReminders(true);
    turn();
    EXPECT_EQ(list(), nullptr);
    centers::EnableReminders(true);
    turn();
    EXPECT_NE(list(), nullptr);
    EXPECT_FALSE(centers::RemindersHeld());
    PrefGetPref()->setRemindOnStart(false);
}

TEST_F(RemindersProgramTest, ScreenshotOfTheReminders) {
    run("command168");
    RemindersListWindowController* w = list();
    ASSERT_NE(w, nullptr);
    w->widget()->resize(560, 420);
    turn();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/reminders-list.png"), true));
}

// ---- The selection window of due memorized transactions ------------------------------------------------

class MemTxSelectTest : public CentersProgramTest {
protected:
    // Puts a memorized transaction, or a group, straight into the main context and leaves saving
    // to the caller. recNum is the number the selection window gives back for a ticked row, and
    // parent makes the entry a member of a group.
    store::ObjectPtr memorize(int32_t recNum, const char* name, const QString& amount, bool group = false,
                              store::ObjectPtr parent = nullptr) {
        store::Context& c = *TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext();
        store::ObjectPtr o = c.insert(cMemTransTableID);
        o->setValue(u"recNum", recNum);
        o->setValue(u"name", QString::fromUtf8(name));
        o->setValue(u"tView", group ? 0 : 3);
        o->setValue(u"sourceAccnt", int(checking));
        // In the selection rows 6 reads as Monthly and 2 as Weekly.
        o->setValue(u"freq", group ? 6 : 2);
        // The group is due on 14 March and the others on 14 February, so the date in a member's
        // row shows whether it was taken from the group or from the member.
        o->setValue(u"nextDate", QDateTime(QDate(2011, group ? 3 : 2, 14), QTime(0, 0), Qt::UTC));
        o->setValue(u"isGroup", group);
        o->setValue(u"amount", amount);
        if (parent)
            o->setToOne(u"parentMO", parent);
        return o;
    }
};

TEST_F(MemTxSelectTest, AGroupGivesOneRowPerMemberAndOKAnswersTheTickedOnes) {
    store::ObjectPtr group = memorize(10, "Monthly", QStringLiteral("0.00"), true);
    memorize(11, "Rent", QStringLiteral("-$120.00"), false, group);
    memorize(12, "Power", QStringLiteral("$45.50"), false, group);
    memorize(13, "Water", QStringLiteral("$1,234.56"), false, group);
    store::ObjectPtr single = memorize(20, "Alone", QStringLiteral("$5.00"));

    // The function supplies the account's name, and the last argument is the currency sign that
    // the rows leave out: -$120.00 becomes -120.00.
    const auto rows = centers::MemTxSelectionRows(
        {group, single}, [](int16_t) { return QStringLiteral("Checking"); }, QStringLiteral("$"));
    ASSERT_EQ(rows.size(), 4u);
    const QString march = DateToNSString(QDate(2011, 3, 14));
    // The first three rows are the members. They take the date and frequency of the group, not
    // their own February date and weekly frequency, and carry its name as a prefix.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].date, march) << i;
        EXPECT_EQ(rows[i].freq, QStringLiteral("Monthly")) << i;
        EXPECT_TRUE(rows[i].mark);
        EXPECT_TRUE(rows[i].name.startsWith(QStringLiteral("Monthly:"))) << rows[i].name.toStdString();
    }
    EXPECT_EQ(rows[0].amount, QStringLiteral("-120.00")); // a refund keeps its sign
    EXPECT_EQ(rows[3].freq, QStringLiteral("Weekly"));
    EXPECT_EQ(rows[3].account, QStringLiteral("Checking"));

    // Sorted by amount, one row unticked, OK: the others in the order shown.
    std::vector<int32_t> chosen;
    // selectedMemTrans does not return until the window closes, so the clicks are queued
    // beforehand and run from the window's own event loop.
    QTimer::singleShot(0, [&] {
        auto* window =
            qobject_cast<centers::MemTransSelectionWindowController*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        QTableView* table = window->table();
        // A click on the header sorts by section 4, the amounts; the point lies 5 pixels inside
        // that section.
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(table->horizontalHeader()->sectionViewportPosition(4) + 5, 5));
        // After the sort, row 1 is Alone with 5.00: the order goes by value, so -120.00 comes
        // before it and 45.50 and 1,234.56 after it.
        const QModelIndex mark = table->model()->index(1, 0);
        table->model()->setData(mark, Qt::Unchecked, Qt::CheckStateRole);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
    });
    centers::MemTransSelectionWindowController window(rows, &main());
    chosen = window.selectedMemTrans();
    // Shown as -120.00, 5.00 (unticked), 45.50, 1,234.56.
    EXPECT_EQ(chosen, std::vector<int32_t>({11, 12, 13}));
}

TEST_F(MemTxSelectTest, ClosingTheWindowIsCancel) {
    store::ObjectPtr single = memorize(20, "Alone", QStringLiteral("$5.00"));
    // Queued before the window exists, as it blocks once shown. The window is closed from outside,
    // without using one of its buttons.
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    centers::MemTransSelectionWindowController window(
        centers::MemTxSelectionRows({single}, {}, QStringLiteral("$")), &main());
    // Without OK nothing is chosen, whatever boxes are ticked at that moment.
    EXPECT_TRUE(window.selectedMemTrans().empty());
}

// At company open with due memorized transactions: one member of the due group unticked, OK, and the store
// holds exactly the others.
TEST_F(MemTxSelectTest, AtCompanyOpenOnlyTheTickedOnesAreEntered) {
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    // Records the check that a memorized entry will repeat and returns its record number, which
    // becomes the entry's masterRec below.
    auto stored = [&](int64_t cents) {
        auto e = NewTEditType();
        e->view = 3;
        e->oldView = 3;
        TransType& t = *e->newT;
        t.date = DateType(14, 2, 111);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so does not
        // compile in a lambda that returns one.
        EXPECT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = checking;
        t.targs[0].amount = money(-cents);
        t.targs[0].name = power;
        t.targs[1].accnt = rent;
        t.targs[1].amount = money(cents);
        t.targs[1].name = power;
        t.numAccntTargs = 1;
        return RecordMTxTrans(*c, *e);
    };
    // Three different amounts, so that the store can show afterwards which of the members were
    // entered.
    const int32_t m1 = stored(1111), m2 = stored(2222), m3 = stored(3333);
    ASSERT_TRUE(m1 > 0 && m2 > 0 && m3 > 0);
    store::ObjectPtr group = memorize(10, "Monthly", QStringLiteral("0.00"), true);
    // The group carries the schedule: automatic, without a limit and next due on 14 March, two
    // days before the fixed today, so it is due when the company opens.
    group->setValue(u"enterType", kMTransAutomatic);
    group->setValue(u"numLeft", kMTransNoLimit);
    group->setValue(u"nextDate", MTransStoredDate(DateType(14, 3, 111)));
    group->setValue(u"origDay", 14);
    int32_t rec = 11;
    for (int32_t master : {m1, m2, m3}) {
        store::ObjectPtr m = memorize(rec, QStringLiteral("Bill %1").arg(rec).toUtf8().constData(),
                                      QStringLiteral("0.00"), false, group);
        m->setValue(u"masterRec", master);
        // A member has no schedule of its own but goes with the group, so the frequency that
        // memorize wrote is set to 0.
        m->setValue(u"enterType", kMTransWithGroup);
        m->setValue(u"freq", 0);
        m->setValue(u"subLevel", 1);
        ++rec;
    }
    // memorize does not save, and the company is closed and read again below, so the entries have
    // to be in the store by now.
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext()->save());
    PrefGetPref()->setPutStandingOnStart(true);
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();

    bool seen = false;
    // The window comes up at some point during the opening, so a timer looks for it every 20
    // milliseconds. seen keeps the clicks from being sent twice.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window =
            qobject_cast<centers::MemTransSelectionWindowController*>(QApplication::activeModalWidget());
        if (!window || seen)
            return;
        seen = true;
        poll.stop();
        QTableView* table = window->table();
        ASSERT_EQ(table->model()->rowCount(), 3);
        // A click on the second row's box unticks it.
        const QRect box = table->visualRect(table->model()->index(1, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
        EXPECT_FALSE(window->model()->rows()[1].mark);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
    });
    poll.start();
    // The modal window may come up in this call or in one of the turns after it, so the timer runs
    // on through both.
    program.delegate().applicationOpenFile(companyFile());
    for (int i = 0; i < 8; ++i)
        turn();
    poll.stop();
    // Checked before the store is read, so that a window that never came up is reported as such
    // and not as wrong amounts.
    ASSERT_TRUE(seen);
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());

    // A fresh connection reads what was entered: the first and third members, once each.
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    store::FetchRequest request;
    request.entity = QStringLiteral("targs");
    // Only the source line of each check is fetched, which gives one amount per transaction; a
    // member entered twice would show as an extra one.
    request.predicate = store::Predicate::fmt(QStringLiteral("view == %d && isSource == YES"), 3);
    QStringList amounts;
    for (const store::ObjectPtr& line : fresh->managedObjectContext()->fetch(request))
        amounts << line->value(u"amount").value<store::Decimal>().normalized().toString();
    // The fetch asks for no order, so the texts are sorted before the comparison. The unticked
    // second member, -22.22, must be missing.
    amounts.sort();
    EXPECT_EQ(amounts, QStringList({"-11.11", "-33.33"}));
}

} // namespace
