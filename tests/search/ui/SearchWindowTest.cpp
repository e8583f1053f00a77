// The search window on a company file, started as the program starts and opened by Edit > Search… with
// keys: typing, the half-second pause, the counts of the source list, the kinds by keys, double-clicks
// that open the vendor centre and the transaction, clearing, the frame kept per user, the saved desktop,
// and the openers of every kind. Under the virtual display (tests labelled screenshot) a picture of the
// window with its counts and a results table is written.

#include "../../entries/ui/NameKindFixture.h"
#include "../../support/Screenshot.h"

#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/names/ui/VendorCenterWindow.h"
#include "centers/transwindows/TransWindowKinds.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "core/base/DateType.h"
#include "core/base/UserDefaults.h"
#include "kit/CompanyWindowArea.h"
#include "kit/ToolbarWindow.h"
#include "kit/WindowZoom.h"
#include "records/SpecialAccounts.h"
#include "search/SavedSearches.h"
#include "search/ui/RuleEditor.h"
#include "search/ui/SearchWindowController.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "users/UsersMgr.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using programtest::turn;
using search::ResultKind;
using search::SearchWindowController;

// Turns signed cents into the program's amount by passing the sign apart from the magnitude. The
// division and the remainder work on the absolute value, so -120000 becomes kBalNegative, 1200 and
// 0, and 4500 becomes kBalPositive, 45 and 0. Zero counts as positive.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Lets time pass with the event loop turning, so that timers due in the meantime really fire. A
// plain sleep would hold them back, and a check that nothing started would then prove nothing.
void waitMs(int ms) {
    QDeadlineTimer t(ms);
    while (!t.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Each test gets a company with one expense account, two vendors and a bill from each. The bills
// differ in every text a test searches for but share the account, so a count of one for "rent"
// also shows that a transaction isn't found by its account's name.
class SearchWindowTest : public nametest::NameKindFixture {
protected:
    // Builds the data in order of need: the account, the vendor and the payables account must
    // exist before bill() posts to them. A failed assertion here or in bill() leaves only its own
    // function, but gtest then skips the test body.
    void SetUp() override {
        NameKindFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the company document is used.
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        rentAccount = addAccount("Rent Expense", 12);
        landlord = addName(QStringLiteral("Rent Landlords"), 1);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        payables = int16_t(FindSpecialAccnt(*c, 3, false));
        // The three numbers start at 0, so this stops the setup before a bill is recorded against
        // an account or name that wasn't made.
        ASSERT_TRUE(rentAccount > 0 && landlord > 0 && payables > 0);
        // The landlord's bill carries "rent" in its vendor and its memo and is worth 1,200.00. The
        // next one, 45.00 from Paper Mill, has "paper" there instead, so each word finds exactly
        // one of the two.
        bill(landlord, 120000, "March rent", "R-1");
        bill(addName(QStringLiteral("Paper Mill"), 1), 4500, "copy paper", "P-1");
    }
    // Puts the shared openers back first, since a test may have installed lambdas that refer to
    // its own local variables. The window is closed and the event queue run before the base class
    // takes the company down, so nothing of the window outlives its document.
    void TearDown() override {
        search::HitOpeners() = saved;
        if (SearchWindowController* w = SearchWindowController::openWindow())
            w->close();
        turn();
        NameKindFixture::TearDown();
    }
    // Records a two-sided bill straight through the transaction engine, without a window. The
    // payables side gets the negative amount and the document number, the expense side the
    // positive amount and the memo, and both name the vendor. Its assertions end only this helper,
    // so a caller goes on after a failure.
    void bill(int16_t vendor, int64_t cents, const char* memo, const char* number) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 9;
        // A reference into the edit record: what is set on t below is what RecordTrans receives
        // through e.
        TransType& t = *e->newT;
        t.date = DateType(1, 3, 111);
        // Has to come before targs is indexed. The argument is 1 although entries 0 and 1 are both
        // filled below, so it isn't the number of entries in use.
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = payables;
        // The two amounts cancel out, as a balanced entry needs: for the March rent -1,200.00 here
        // and +1,200.00 on the expense line.
        t.targs[0].amount = money(-cents);
        t.targs[0].name = vendor;
        t.targs[0].document = QString::fromLatin1(number);
        t.targs[1].accnt = rentAccount;
        t.targs[1].amount = money(cents);
        t.targs[1].name = vendor;
        t.targs[1].memo = QString::fromLatin1(memo);
        t.numAccntTargs = 1;
        // RecordTrans runs between the begin and the end of a store transaction, and the true
        // passed at the end goes with a bill that is to be kept.
        ASSERT_TRUE(store::BeginTransaction(*connection));
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        // Runs the queued events, so that whatever the recording has posted is handled before the
        // caller searches or records again.
        turn();
    }

    // Edit > Search… chosen with the keyboard: the Edit menu opened by its mnemonic, the item by arrows.
    SearchWindowController* openByKeys() {
        // Checks use EXPECT with an explicit return because gtest's ASSERT macros work only in
        // functions that return void. The result may be null, so callers assert it before use.
        QMenu* edit = main().menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"));
        EXPECT_TRUE(edit);
        if (!edit)
            return nullptr;
        QAction* item = edit->findChild<QAction*>(QStringLiteral("handleSearch:"));
        EXPECT_TRUE(item);
        // Emitted by hand so that the slots connected to the menu's opening have run before the
        // item's enabled state is read; the menu itself isn't open yet.
        Q_EMIT edit->aboutToShow();
        EXPECT_TRUE(item && item->isEnabled()) << "Edit > Search… is enabled with a company open";
        QTest::keyClick(&main(), Qt::Key_E, Qt::AltModifier);
        turn();
        EXPECT_TRUE(edit->isVisible()) << "the Edit menu opens by its key";
        // Steps down until the wanted item is the active one. The limit of 20 presses turns an
        // item that can't be reached into a failed check instead of an endless loop.
        for (int i = 0; i < 20 && edit->isVisible() && edit->activeAction() != item; ++i)
            QTest::keyClick(edit, Qt::Key_Down);
        EXPECT_EQ(edit->activeAction(), item);
        QTest::keyClick(edit, Qt::Key_Return);
        turn();
        return SearchWindowController::openWindow();
    }
    // Waits through both stages of a search: the pause after typing, when nothing runs yet, and
    // then the run itself. Checking only the session would return during the pause, before any hit
    // exists. With nothing pending or running it comes back at once; after 20 seconds it gives up,
    // and returns false if the session is still running.
    bool waitForSearch(SearchWindowController* w) {
        QDeadlineTimer deadline(20000);
        while ((w->fetchPending() || w->session().isRunning()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        turn();
        return !w->session().isRunning();
    }
    // Walks the source list from its current row to the kind's row, one arrow press per row. It
    // takes the enum's number as the row, so the list has to show the kinds at its top level in
    // enum order. At most one of the two loops does anything, and neither does if the row is
    // already current.
    void chooseKindByKeys(SearchWindowController* w, ResultKind kind) {
        QTreeView* list = w->sourceList();
        list->setFocus();
        const int now = list->currentIndex().row();
        const int to = int(kind);
        for (int i = now; i < to; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        for (int i = now; i > to; --i)
            QTest::keyClick(list, Qt::Key_Up);
        turn();
    }
    // Sends the events to the viewport, because visualRect gives viewport coordinates. The single
    // click comes first since a Qt item view accepts a double click only on the cell that was last
    // pressed; otherwise it treats it as another press.
    static void doubleClickRow(QTableView* table, int row) {
        const QRect r = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, r.center());
        turn();
    }
    static QString rowText(QTableView* table, int row) {
        QStringList cells;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            cells << table->model()->index(row, c).data().toString();
        return cells.join(QStringLiteral(" | "));
    }
    // Finds the first row with a cell that contains the text, in any column and with case
    // respected, or -1. It is a substring match: "R-1" would also be found in "R-10".
    static int rowOf(QTableView* table, const QString& text) {
        for (int r = 0; r < table->model()->rowCount(); ++r)
            for (int c = 0; c < table->model()->columnCount(); ++c)
                if (table->model()->index(r, c).data().toString().contains(text))
                    return r;
        return -1;
    }

    // A pop-up's entry chosen with the keys: the list opened, the arrows down to the entry, Return.
    static void chooseByKeys(QComboBox* popUp, const QString& text) {
        popUp->setFocus();
        QTest::keyClick(popUp, Qt::Key_Down, Qt::AltModifier);
        turn();
        QAbstractItemView* list = popUp->view();
        ASSERT_TRUE(list->isVisible()) << "the pop-up opens";
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < popUp->count() && list->currentIndex().data().toString() != text; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        turn();
        ASSERT_EQ(popUp->currentText(), text);
    }
    // Row `row` of the rule editor set by keys: key, operator and a typed value.
    static void typeRule(search::RuleEditor* editor, int row, const char* key, const char* op,
                         const char* value) {
        chooseByKeys(editor->keyPopUp(row), QString::fromUtf8(key));
        chooseByKeys(editor->opPopUp(row), QString::fromUtf8(op));
        auto* field = qobject_cast<QLineEdit*>(editor->valueEditor(row));
        ASSERT_TRUE(field);
        field->setFocus();
        QTest::keyClicks(field, QString::fromUtf8(value));
        turn();
    }
    // Scrolls first, because the click needs a rectangle inside the visible part of the list. A
    // real click runs the same path as the user's, including the search that choosing a saved or
    // recent row starts.
    void clickSourceRow(SearchWindowController* w, const QModelIndex& index) {
        QTreeView* list = w->sourceList();
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        turn();
    }
    // Reads the titles of the saved or the recent group in list order, asking for row after row
    // until the window returns an invalid index. An empty group gives an empty list.
    static QStringList groupTitles(SearchWindowController* w, bool saved) {
        QStringList out;
        for (int r = 0;; ++r) {
            const QModelIndex i = saved ? w->savedSearchIndex(r) : w->recentSearchIndex(r);
            if (!i.isValid())
                return out;
            out << i.data().toString();
        }
    }

    // Belongs to the company that is open now. A test that closes and reopens the file has to
    // fetch it again before using it.
    TFCompanyFileDoc* doc = nullptr;
    // Account and name numbers, filled in by SetUp; 0 means not yet made.
    int16_t rentAccount = 0, landlord = 0, payables = 0;
    // A copy taken when the fixture is constructed, before a test can replace an opener. TearDown
    // writes it back.
    search::SearchHitOpeners saved = search::HitOpeners();
};

// The path of the issue: Edit > Search… by keys, "rent", the counts, the vendor and the bill opened.
TEST_F(SearchWindowTest, RentFindsTheBillTheVendorAndTheAccount) {
    SearchWindowController* w = openByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("Search"));
    // The search box has the keyboard as the window opens: typing goes there at once.
    ASSERT_EQ(QApplication::focusWidget(), w->searchField());
    // Typed into whichever widget has the focus, not into the search field by name, so the check
    // covers what a user meets right after opening the window.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("rent"));
    ASSERT_TRUE(waitForSearch(w));
    EXPECT_TRUE(w->errorText().isEmpty()) << w->errorText().toStdString();
    // Only the landlord's bill counts: the Paper Mill bill is posted to Rent Expense too, but
    // neither its vendor, memo nor number contains "rent".
    EXPECT_EQ(w->shownCount(ResultKind::Transactions), 1);
    EXPECT_EQ(w->shownCount(ResultKind::Vendors), 1);
    // At least one and not exactly one, because the company may hold other accounts with "rent" in
    // their name besides the one from SetUp.
    EXPECT_GE(w->shownCount(ResultKind::Accounts), 1);
    EXPECT_EQ(w->shownCount(ResultKind::Customers), 0);
    EXPECT_FALSE(w->spinnerShown());
    EXPECT_TRUE(w->reloadEnabled());

    chooseKindByKeys(w, ResultKind::Vendors);
    QTableView* vendors = w->table(ResultKind::Vendors);
    ASSERT_TRUE(vendors->isVisible());
    const int row = rowOf(vendors, QStringLiteral("Rent Landlords"));
    ASSERT_GE(row, 0);
    doubleClickRow(vendors, row);
    auto* center = centers::FindListWindow<centers::VendorCenterWindowController>(doc);
    ASSERT_TRUE(center) << "the vendor centre opens";
    // Opening the hit must also select it: one item is selected, and it is the landlord and not
    // just some vendor.
    ASSERT_EQ(center->logic().selectedItems().size(), 1u);
    EXPECT_EQ(center->logic().selectedItems().front()->itemID(), landlord);

    // The vendor centre has just been opened by the double click, so the search window is brought
    // back before keys are sent to its list.
    w->showWindow();
    chooseKindByKeys(w, ResultKind::Transactions);
    QTableView* transactions = w->table(ResultKind::Transactions);
    ASSERT_TRUE(transactions->isVisible());
    ASSERT_EQ(transactions->model()->rowCount(), 1);
    EXPECT_GE(rowOf(transactions, QStringLiteral("R-1")), 0);
    EXPECT_GE(rowOf(transactions, QStringLiteral("Rent Landlords")), 0);
    // 120000 cents as the table prints them, with the thousands separator.
    EXPECT_GE(rowOf(transactions, QStringLiteral("1,200.00")), 0) << rowText(transactions, 0).toStdString();
    doubleClickRow(transactions, 0);
    EXPECT_TRUE(centers::TransWindowController::windowOfKind(doc, centers::TransKind::Bill))
        << "the bill opens in its transaction window";
    failShown();
}

// Follows one word letter by letter to show that the delay is restarted with each change and that
// a single run comes out of it. Then it empties the field and checks that everything the run had
// shown is gone.
TEST_F(SearchWindowTest, TypingWaitsForAPauseAndClearingEmptiesEverything) {
    SearchWindowController* w = SearchWindowController::showSearchWindow();
    ASSERT_TRUE(w);
    int started = 0;
    // Adds the bool itself, so a start counts 1 and an end counts 0. The total is the number of
    // runs, however often the state changes.
    QObject::connect(&w->session(), &search::SearchSession::runningChanged, [&](bool on) { started += on; });
    QLineEdit* field = w->searchField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("r"));
    EXPECT_FALSE(w->fetchPending()) << "one letter starts nothing";
    // Longer than the half-second pause, so a search wrongly armed by the single letter would have
    // started by now.
    waitMs(700);
    EXPECT_EQ(started, 0);
    QTest::keyClicks(field, QStringLiteral("e"));
    ASSERT_TRUE(w->fetchPending()) << "the second letter arms the search";
    // Still above 0, so it hasn't fired, and no more than the full 500 ms. Both bounds hold
    // without knowing how long the key press itself took.
    EXPECT_GT(w->fetchRemainingMs(), 0);
    EXPECT_LE(w->fetchRemainingMs(), 500) << "half a second after the last change";
    EXPECT_EQ(started, 0);
    QTest::keyClicks(field, QStringLiteral("n"));
    ASSERT_TRUE(w->fetchPending()) << "the third letter puts the search off";
    EXPECT_EQ(started, 0);
    ASSERT_TRUE(waitForSearch(w));
    // Two of the three letters armed the search, for "re" and for "ren", yet only one run
    // followed: the later change replaced the earlier one.
    EXPECT_EQ(started, 1);
    EXPECT_GT(w->shownCount(ResultKind::Vendors), 0);

    // Selecting all first makes the clearing a single change, from "ren" to empty, without passing
    // through shorter texts.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    turn();
    for (const auto& k : search::ResultKinds())
        EXPECT_EQ(w->shownCount(k.kind), 0) << k.title;
    EXPECT_FALSE(w->spinnerShown());
    EXPECT_FALSE(w->reloadEnabled());
    EXPECT_FALSE(w->fetchPending());
    // White space alone searches nothing.
    QTest::keyClicks(field, QStringLiteral("   "));
    // The result isn't needed. Had the blanks armed a search, this would wait for it to run, and
    // the count below would be 2.
    waitForSearch(w);
    EXPECT_EQ(started, 1);
}

// Covers the ways the window comes back: opened again, through its toolbar button, and with the
// saved desktop. A second user then shows that the name the frame is stored under follows the
// current user.
TEST_F(SearchWindowTest, TheFrameIsKeptPerUserAndTheDesktopBringsTheWindowBack) {
    SearchWindowController* w = SearchWindowController::showSearchWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(SearchWindowController::showSearchWindow(), w) << "one window per company";
    const auto user = UsersMgr::sharedInstance().currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(w->frameAutosaveName(), QStringLiteral("TFSearchWindow_%1").arg(user->userUUID));
    // Inside the company area the window sits in a parent widget that carries the position and
    // size; on its own it carries them itself. The geometry has to be read from the same one both
    // times.
    QWidget* frame = w->widget()->parentWidget() ? w->widget()->parentWidget() : w->widget();
    frame->setGeometry(QRect(40, 30, 820, 470));
    turn();
    // Read back after the events have run and not taken from the requested rectangle, since the
    // area may have adjusted it. The comparison is about what was really in place at closing.
    const QRect kept = frame->geometry();
    w->close();
    turn();
    w = SearchWindowController::showSearchWindow();
    ASSERT_TRUE(w);
    // Looked up again, because the closed window's frame isn't the new window's.
    frame = w->widget()->parentWidget() ? w->widget()->parentWidget() : w->widget();
    EXPECT_EQ(frame->geometry(), kept) << "the window reopens where the user left it";

    // Memorized on the company toolbar, its button reopens it.
    NorvaneToolbarController& toolbar = NorvaneToolbarController::sharedInstance();
    ASSERT_TRUE(toolbar.windowCanBeMemorized(w->widget()));
    const QString button = toolbar.addOpenWindowButtonWithTitle(QStringLiteral("Search"), QString(),
                                                                QStringLiteral("custom_1"), w->widget());
    ASSERT_FALSE(button.isEmpty());
    // Closed first, so that an open window after the button has run can only be the button's
    // doing.
    w->close();
    turn();
    EXPECT_TRUE(toolbar.runToolbarSelector(button.toInt()));
    turn();
    EXPECT_TRUE(SearchWindowController::openWindow());

    ASSERT_TRUE(reopenWithDesktop());
    // The file was closed and opened again, so the pointer from SetUp no longer stands for the
    // open company.
    doc = TFCompanyFileDoc::currentCompanyDoc();
    EXPECT_TRUE(SearchWindowController::openWindow()) << "the saved desktop reopens it";
    // A copy that differs only in its UUID. The first user's object stays as it was and can be set
    // back at the end.
    auto other = std::make_shared<TFUserMO>(*user);
    other->userUUID = QStringLiteral("another-user");
    UsersMgr::sharedInstance().setCurrentUser(other);
    // The open window was made for the first user. Closing it makes the next call build a new one,
    // which takes its frame name from the user who is current then.
    SearchWindowController::openWindow()->close();
    turn();
    w = SearchWindowController::showSearchWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->frameAutosaveName(), QStringLiteral("TFSearchWindow_another-user"));
    UsersMgr::sharedInstance().setCurrentUser(user);
}

// The maximize button zooms the window to the room the docked company toolbar leaves.
TEST_F(SearchWindowTest, ZoomingStaysClearOfTheToolbar) {
    SearchWindowController* w = SearchWindowController::showSearchWindow();
    ASSERT_TRUE(w);
    // Starts from a frame of its own, so the comparison below tests a move made by maximize() and
    // not a size the window happened to open with.
    CompanyWindowArea::setFrame(w->widget(), QRect(30, 30, 700, 420));
    turn();
    CompanyWindowArea::maximize(w->widget());
    turn();
    // Zooming only sets a new frame. Qt's own maximized state would fill the whole area, including
    // the part the toolbar covers.
    EXPECT_FALSE(CompanyWindowArea::frameOf(w->widget())->isMaximized());
    EXPECT_EQ(CompanyWindowArea::frame(w->widget()), StandardWindowFrame(w->widget()));
}

// Replaces every opener with one that writes down its name and argument, so the choice made by
// openHit can be read as text without opening windows. The lambdas hold references to the local
// list, which is why TearDown has to restore the originals.
TEST_F(SearchWindowTest, TheOpenersByKind) {
    QStringList calls;
    search::SearchHitOpeners& o = search::HitOpeners();
    o.transaction = [&](uint32_t line) { calls << QStringLiteral("trans %1").arg(line); };
    o.account = [&](int16_t n) { calls << QStringLiteral("register %1").arg(n); };
    o.item = [&](int16_t n) { calls << QStringLiteral("item %1").arg(n); };
    o.activity = [&](DateType d, int32_t n) {
        calls << QStringLiteral("activity %1 %2").arg(n).arg(d.GetDay());
    };
    o.trip = [&](int32_t n) { calls << QStringLiteral("trip %1").arg(n); };
    o.customer = [&](int16_t n) { calls << QStringLiteral("customer %1").arg(n); };
    o.vendor = [&](int16_t n) { calls << QStringLiteral("vendor %1").arg(n); };
    o.employee = [&](int16_t n) { calls << QStringLiteral("employee %1").arg(n); };
    o.otherName = [&](int16_t n) { calls << QStringLiteral("other %1").arg(n); };
    o.editName = [&](int16_t n) { calls << QStringLiteral("edit %1").arg(n); };
    SearchWindowController* w = SearchWindowController::showSearchWindow();
    ASSERT_TRUE(w);
    // Midnight UTC, the moment at which a shift to a zone west of Greenwich would give the day
    // before. The expected "activity 9 2" therefore also checks that the day stays the 2nd.
    const QDateTime march2(QDate(2011, 3, 2), QTime(0, 0), QTimeZone::utc());
    // Rows of result type, stored values and the expected call, where an empty call means that
    // nothing may open. 0x10000 is 65536, too large for the opener's int16_t: cut to 16 bits it
    // would become 0 and open a wrong register. For "names" the type value picks the opener, and
    // "vehicles" has none.
    const struct {
        const char* type;
        QVariantMap row;
        QString call;
    } cases[] = {
        {"targs", {{"recNum", 701}}, QStringLiteral("trans 701")},
        {"accounts", {{"recNum", 12}}, QStringLiteral("register 12")},
        {"accounts", {{"recNum", 0x10000}}, QString()},
        {"items", {{"recNum", 4}}, QStringLiteral("item 4")},
        {"activities", {{"recNum", 9}, {"date", march2}}, QStringLiteral("activity 9 2")},
        {"vehicleTrips", {{"recNum", 3}}, QStringLiteral("trip 3")},
        {"names", {{"recNum", 5}, {"type", 0}}, QStringLiteral("customer 5")},
        {"names", {{"recNum", 5}, {"type", 1}}, QStringLiteral("vendor 5")},
        {"names", {{"recNum", 5}, {"type", 2}}, QStringLiteral("employee 5")},
        {"names", {{"recNum", 5}, {"type", 3}}, QStringLiteral("other 5")},
        {"names", {{"recNum", 5}, {"type", 4}}, QStringLiteral("edit 5")},
        {"vehicles", {{"recNum", 5}}, QString()},
    };
    for (const auto& k : cases) {
        calls.clear();
        w->openHit(search::SearchResult(QString::fromLatin1(k.type), k.row));
        // Compares the whole list, so a second opener called for the same hit fails as well as a
        // wrong one.
        EXPECT_EQ(calls, k.call.isEmpty() ? QStringList() : QStringList{k.call}) << k.type;
    }
    // A hit whose object was deleted in the company's context opens nothing.
    store::Context* context = doc->managedObjectContext();
    // Finds the landlord's own object, since the hit below needs its real object ID. The cases
    // above carry none and are opened by their number alone.
    store::FetchRequest vendors(QStringLiteral("names"),
                                store::Predicate::fmt(QStringLiteral("recNum == %d"), landlord));
    const std::vector<store::ObjectPtr> found = context->fetch(vendors);
    ASSERT_EQ(found.size(), 1u);
    context->deleteObject(found.front());
    calls.clear();
    // Apart from the object ID this hit equals the vendor case in the table and would open vendor
    // number landlord. An empty list therefore shows that the deleted object is what stops it.
    w->openHit(
        search::SearchResult(QStringLiteral("names"),
                             {{QStringLiteral("objectID"), QVariant::fromValue(found.front()->objectId())},
                              {QStringLiteral("recNum"), landlord},
                              {QStringLiteral("type"), 1}}));
    EXPECT_TRUE(calls.isEmpty());
    // Takes the unsaved deletion back, so the company is torn down with its vendor in place.
    context->rollback();
}

// The rules by the toolbar's Filter item and keys: amount above 100 keeps the rent bill alone, an empty
// text row waits, an invalid pattern filters nothing and says so, eleven rows keep the pane of ten, and
// Remove brings every hit back.
TEST_F(SearchWindowTest, RulesNarrowTheHitsByKeys) {
    SearchWindowController* w = openByKeys();
    ASSERT_TRUE(w);
    // A second hit for "rent", worth 50.00 and so below the limit of 100 used later. It is
    // recorded before the typing, so the search finds both bills.
    bill(addName(QStringLiteral("Rent Garage"), 1), 5000, "garage rent", "R-2");
    QTest::keyClicks(w->searchField(), QStringLiteral("rent"));
    ASSERT_TRUE(waitForSearch(w));
    ASSERT_EQ(w->shownCount(ResultKind::Transactions), 2);
    ASSERT_EQ(w->shownCount(ResultKind::Vendors), 2);
    QToolButton* filter = w->addPredicateButton();
    EXPECT_EQ(filter->text(), "Filter");
    // One button for both directions: without rules it adds the first row and then reads "Remove";
    // with rules it takes them all away.
    QTest::mouseClick(filter, Qt::LeftButton);
    turn();
    search::RuleEditor* rules = w->ruleEditor();
    ASSERT_EQ(rules->rowCount(), 1);
    EXPECT_EQ(filter->text(), "Remove");
    // 1,200.00 passes and 50.00 doesn't. Kinds without an amount, such as vendors and accounts,
    // have nothing to compare and drop to 0.
    typeRule(rules, 0, "Amount", "is greater than", "100");
    EXPECT_EQ(w->shownCount(ResultKind::Transactions), 1) << "the 50.00 bill is hidden";
    EXPECT_EQ(w->shownCount(ResultKind::Vendors), 0) << "names have no amount";
    EXPECT_EQ(w->shownCount(ResultKind::Accounts), 0);
    EXPECT_GE(rowOf(w->table(ResultKind::Transactions), QStringLiteral("1,200.00")), 0);
    EXPECT_EQ(w->table(ResultKind::Transactions)->model()->index(0, 0).data().toString(), "Bill")
        << "the view by its name";

    // A second row, a text still empty: the first rule stays in force.
    QTest::mouseClick(rules->findChildren<QToolButton*>(QStringLiteral("addRow")).first(), Qt::LeftButton);
    turn();
    ASSERT_EQ(rules->rowCount(), 2);
    chooseByKeys(rules->keyPopUp(1), QStringLiteral("Number"));
    EXPECT_EQ(w->shownCount(ResultKind::Transactions), 1);
    ASSERT_TRUE(w->rulePredicate());
    // The predicate holds the first rule alone, which shows that the unfinished row is left out
    // and not joined as a condition nothing meets.
    EXPECT_EQ(w->rulePredicate()->text(), "amount > 100");
    chooseByKeys(rules->opPopUp(1), QStringLiteral("matches"));
    // The open parenthesis makes the pattern invalid. Like an empty row, it is then left out of
    // the filter, so the count below stays at 1.
    QTest::keyClicks(qobject_cast<QLineEdit*>(rules->valueEditor(1)), QStringLiteral("(R"));
    turn();
    EXPECT_TRUE(rules->problemLabel(1)->isVisible()) << "the row says its pattern is invalid";
    EXPECT_EQ(w->shownCount(ResultKind::Transactions), 1);
    // Typed after the text already there, which completes "(R" to "(R-2)" and makes the pattern
    // valid.
    QTest::keyClicks(qobject_cast<QLineEdit*>(rules->valueEditor(1)), QStringLiteral("-2)"));
    turn();
    EXPECT_FALSE(rules->problemLabel(1)->isVisible());
    // The rows are joined with "and": the amount keeps only R-1, the pattern only R-2, so no bill
    // meets both.
    EXPECT_EQ(w->shownCount(ResultKind::Transactions), 0) << "R-1 is not R-2";

    // Eleven rows: the pane stays as tall as ten.
    while (rules->rowCount() < 10) {
        rules->addRow();
        turn();
    }
    // Taken as the reference at exactly ten rows; the eleventh must leave it unchanged, so that
    // row has to be reached by scrolling.
    const int tenRows = w->ruleScrollView()->height();
    EXPECT_EQ(tenRows, 10 * search::RuleEditor::kRowHeight);
    rules->addRow();
    turn();
    EXPECT_EQ(w->ruleScrollView()->height(), tenRows);

    QTest::mouseClick(filter, Qt::LeftButton);
    // The pane slides shut; on a busy machine that may take longer than the slide's own time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->ruleScrollView()->height() == 0; }, 10000));
    // The rows and the predicate are gone by the time the pane has closed, and the earlier hits
    // return without a new search being typed.
    EXPECT_EQ(rules->rowCount(), 0);
    EXPECT_FALSE(w->rulePredicate());
    EXPECT_EQ(filter->text(), "Filter");
    EXPECT_EQ(w->ruleScrollView()->height(), 0) << "the results take the full height again";
    EXPECT_EQ(w->shownCount(ResultKind::Transactions), 2);
    EXPECT_EQ(w->shownCount(ResultKind::Vendors), 2);
    failShown();
}

// Saving from the toolbar, the sheet's name, Cancel, the saved search after the company is closed and
// opened again, its rerun, the recent searches and their Delete key, and deleting the saved search.
TEST_F(SearchWindowTest, SavedAndRecentSearchesComeBackAfterTheCompanyReopens) {
    SearchWindowController* w = openByKeys();
    ASSERT_TRUE(w);
    QTest::keyClicks(w->searchField(), QStringLiteral("rent"));
    ASSERT_TRUE(waitForSearch(w));
    QTest::mouseClick(w->addPredicateButton(), Qt::LeftButton);
    typeRule(w->ruleEditor(), 0, "Amount", "is greater than", "100");

    QTest::mouseClick(w->saveSearchButton(), Qt::LeftButton);
    turn();
    QDialog* sheet = w->saveSearchSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("searchName"));
    // The sheet proposes a name made from the searched text.
    EXPECT_EQ(name->text(), "Search for rent");
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    turn();
    EXPECT_TRUE(groupTitles(w, true).isEmpty());
    QTest::mouseClick(w->saveSearchButton(), Qt::LeftButton);
    turn();
    // The sheet and its name field are used again after Cancel. Selecting all makes the typing
    // replace the proposal instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Big rent"));
    QTest::keyClick(name, Qt::Key_Return);
    turn();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(groupTitles(w, true), QStringList({"Big rent"}));

    // A failed save tells the user and adds nothing.
    search::SearchSaveFailureForTests() = [] { return QStringLiteral("The disk is full."); };
    QTest::mouseClick(w->saveSearchButton(), Qt::LeftButton);
    turn();
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("save")), Qt::LeftButton);
    turn();
    // Removed before the next assertion can leave the test, so the forced failure doesn't reach
    // later saves.
    search::SearchSaveFailureForTests() = nullptr;
    ASSERT_EQ(alerts.shown.size(), 1)
        << (alerts.shown.isEmpty() ? std::string() : alerts.shown[0].message.toStdString());
    // Joined because the reason may stand in either part of the alert.
    const QString said = alerts.shown[0].message + u' ' + alerts.shown[0].informativeText;
    EXPECT_TRUE(said.contains(QStringLiteral("The disk is full."))) << said.toStdString();
    // Emptied once checked, so only alerts raised from here on remain in the list.
    alerts.shown.clear();
    EXPECT_EQ(groupTitles(w, true), QStringList({"Big rent"}));

    // Without rules, "paper".
    QTest::mouseClick(w->addPredicateButton(), Qt::LeftButton);
    w->searchField()->selectAll();
    QTest::keyClicks(w->searchField(), QStringLiteral("paper"));
    ASSERT_TRUE(waitForSearch(w));
    // Newest first, and each text once.
    EXPECT_EQ(groupTitles(w, false), QStringList({"paper", "rent"}));
    ASSERT_TRUE(reopenWithDesktop());
    doc = TFCompanyFileDoc::currentCompanyDoc();
    w = SearchWindowController::openWindow();
    // The desktop may or may not have brought the window back; that is another test's subject, so
    // here the menu serves as the second way.
    if (!w)
        w = openByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(groupTitles(w, true), QStringList({"Big rent"}));
    EXPECT_EQ(groupTitles(w, false), QStringList({"paper", "rent"}));

    // The delete button shows on the selected row only.
    auto* savedDelete =
        qobject_cast<QToolButton*>(w->sourceList()->indexWidget(w->savedSearchIndex(0).siblingAtColumn(1)));
    ASSERT_TRUE(savedDelete);
    EXPECT_FALSE(savedDelete->isEnabled());
    EXPECT_TRUE(savedDelete->text().isEmpty());
    // The saved search reruns with its rule. The search it starts half a second later deselects the source
    // list, whenever that comes: the row is chosen again (its text unchanged, nothing more starts) before the
    // delete button is looked at.
    clickSourceRow(w, w->savedSearchIndex(0));
    EXPECT_EQ(w->searchField()->text(), "rent");
    ASSERT_EQ(w->ruleEditor()->rowCount(), 1);
    ASSERT_TRUE(waitForSearch(w));
    EXPECT_EQ(w->shownCount(ResultKind::Transactions), 1);
    EXPECT_EQ(w->shownCount(ResultKind::Vendors), 0);
    clickSourceRow(w, w->savedSearchIndex(0));
    EXPECT_FALSE(w->fetchPending());
    EXPECT_TRUE(savedDelete->isEnabled());
    EXPECT_FALSE(savedDelete->text().isEmpty());
    // The recent "paper" had no rules: choosing it removes the editor's.
    const int paper = int(groupTitles(w, false).indexOf(QStringLiteral("paper")));
    ASSERT_GE(paper, 0);
    clickSourceRow(w, w->recentSearchIndex(paper));
    EXPECT_EQ(w->ruleEditor()->rowCount(), 0);
    EXPECT_FALSE(w->rulePredicate());
    ASSERT_TRUE(waitForSearch(w));
    EXPECT_EQ(w->shownCount(ResultKind::Transactions), 1);

    // The Delete key removes a recent search; after the close it is gone from the file too. The row is chosen
    // again once the search its first choice started has run.
    clickSourceRow(w, w->recentSearchIndex(0));
    ASSERT_TRUE(waitForSearch(w));
    // Read only after that search has finished, because a run can reorder the recent list and the
    // expected result is built from this order.
    const QStringList before = groupTitles(w, false);
    clickSourceRow(w, w->recentSearchIndex(0));
    // The text is unchanged by the second click, so nothing is armed that could deselect the row
    // before the Delete key arrives.
    EXPECT_FALSE(w->fetchPending());
    QTest::keyClick(w->sourceList(), Qt::Key_Delete);
    turn();
    QStringList after = before;
    after.removeFirst();
    EXPECT_EQ(groupTitles(w, false), after);
    EXPECT_TRUE(w->searchField()->text().isEmpty());
    w->close();
    turn();
    // Created after the window has closed, directly on the store, so it shows what was written and
    // not what a window still holds in memory.
    search::UserSearches stored(doc->store(), UsersMgr::sharedInstance().currentUser());
    QStringList storedTexts;
    for (const auto& r : stored.recentSearches())
        storedTexts << r.text;
    EXPECT_EQ(storedTexts, after);

    // Deleting the selected saved search empties the field and the counts and selects Transactions.
    w = openByKeys();
    ASSERT_TRUE(w);
    // Chosen twice for the same reason as above: the first click starts a search that deselects
    // the row, the second selects it again so that its delete button can be used.
    clickSourceRow(w, w->savedSearchIndex(0));
    ASSERT_TRUE(waitForSearch(w));
    clickSourceRow(w, w->savedSearchIndex(0));
    auto* remove =
        qobject_cast<QToolButton*>(w->sourceList()->indexWidget(w->savedSearchIndex(0).siblingAtColumn(1)));
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    turn();
    EXPECT_TRUE(groupTitles(w, true).isEmpty());
    EXPECT_TRUE(w->searchField()->text().isEmpty());
    EXPECT_EQ(w->shownCount(ResultKind::Transactions), 0);
    EXPECT_EQ(w->sourceList()->currentIndex().data().toString(), "Transactions");
    // The same object as before the deletion: the check relies on savedSearches() reading the
    // store when called and not keeping the state from its construction.
    EXPECT_TRUE(stored.savedSearches().isEmpty());
    failShown();
}

// Another user of the file sees neither list of the first.
TEST_F(SearchWindowTest, AnotherUserSeesNeitherList) {
    SearchWindowController* w = openByKeys();
    ASSERT_TRUE(w);
    QTest::keyClicks(w->searchField(), QStringLiteral("rent"));
    ASSERT_TRUE(waitForSearch(w));
    QTest::mouseClick(w->saveSearchButton(), Qt::LeftButton);
    turn();
    QTest::mouseClick(w->saveSearchSheet()->findChild<QPushButton*>(QStringLiteral("save")), Qt::LeftButton);
    turn();
    ASSERT_EQ(groupTitles(w, true).size(), 1);
    // Closed before the user changes, so that the next window is built from the start for the
    // other user.
    w->close();
    turn();
    const auto first = UsersMgr::sharedInstance().currentUser();
    // A user made from nothing, with only a UUID and an ID, who can't bring along anything from
    // the first user.
    auto other = std::make_shared<TFUserMO>();
    other->userUUID = QStringLiteral("another-user");
    other->userID = QStringLiteral("Pat");
    UsersMgr::sharedInstance().setCurrentUser(other);
    // The other user's own window (the menu is the first user's path above).
    w = SearchWindowController::showSearchWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(groupTitles(w, true).isEmpty());
    EXPECT_TRUE(groupTitles(w, false).isEmpty());
    w->close();
    turn();
    // Set back so that taking the company down runs as the user it was opened with.
    UsersMgr::sharedInstance().setCurrentUser(first);
    failShown();
}

// The search is run and checked on every machine; only the picture depends on TF_SCREENSHOT_DIR.
// Without it the test is reported as skipped, not as passed.
TEST_F(SearchWindowTest, Screenshot) {
    SearchWindowController* w = openByKeys();
    ASSERT_TRUE(w);
    if (auto* sub = w->widget()->parentWidget())
        sub->resize(960, 560);
    QTest::keyClicks(w->searchField(), QStringLiteral("rent"));
    ASSERT_TRUE(waitForSearch(w));
    w->showKind(ResultKind::Transactions);
    w->table(ResultKind::Transactions)->resizeColumnsToContents();
    turn();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are written under the virtual display";
    QDir().mkpath(dir);
    // The parent, if there is one, is photographed so that the window's frame and title are in the
    // picture.
    QWidget* shown = w->widget()->parentWidget() ? w->widget()->parentWidget() : w->widget();
    ASSERT_TRUE(testsupport::SaveScreenshot(shown, {}, dir + QStringLiteral("/search-window.png"), true));
}

// The window with two rules, under the virtual display.
TEST_F(SearchWindowTest, ScreenshotWithTwoRules) {
    SearchWindowController* w = openByKeys();
    ASSERT_TRUE(w);
    if (auto* sub = w->widget()->parentWidget())
        sub->resize(1000, 600);
    QTest::keyClicks(w->searchField(), QStringLiteral("rent"));
    ASSERT_TRUE(waitForSearch(w));
    QTest::mouseClick(w->addPredicateButton(), Qt::LeftButton);
    typeRule(w->ruleEditor(), 0, "Amount", "is greater than", "100");
    // Inserts the new row after row 0, so the next rule goes to row 1.
    w->ruleEditor()->addRow(0);
    typeRule(w->ruleEditor(), 1, "Number", "begins with", "R-");
    w->showKind(ResultKind::Transactions);
    w->table(ResultKind::Transactions)->resizeColumnsToContents();
    turn();
    // The landlord's bill meets both rules, with 1,200.00 above 100 and the number R-1. R-2
    // belongs to another test and doesn't exist here.
    EXPECT_EQ(w->shownCount(ResultKind::Transactions), 1);
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are written under the virtual display";
    QDir().mkpath(dir);
    QWidget* shown = w->widget()->parentWidget() ? w->widget()->parentWidget() : w->widget();
    ASSERT_TRUE(
        testsupport::SaveScreenshot(shown, {}, dir + QStringLiteral("/search-window-rules.png"), true));
}

} // namespace
