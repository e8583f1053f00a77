// The preferences window from Company > Company Settings...: its panes changed through their controls,
// the overview's buttons, back and forward, the search, Edit > Undo, and the closing, checked in the
// company file after the company is closed and opened again. Under the virtual display the pictures of
// the overview with its search highlights and of the company information pane are written.

#include "setup/ui/PreferencesWindow.h"

#include "app/base/UndoManager.h"
#include "app/document/CompanyFiles.h"
#include "app/document/MenuCommands.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListSelect.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsWindowService.h"
#include "prefs/ProgPrefs.h"
#include "purchases/T1099.h"
#include "records/SpecialAccounts.h"
#include "reports/axes/CashFlowSections.h"
#include "setup/ui/PrefsAccountPanes.h"
#include "setup/ui/PrefsPaneSwitcher.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "users/PasswordVerifier.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>

#include <sqlite3.h>

namespace {

using programtest::turn;
using setup::PreferencesWindowController;

// Drives the settings window the way a user does: menu actions through run(), mouse clicks and key
// presses through click() and typeInto(). Results are checked in two places, the live preferences
// behind PrefGetPref() and, once the company is closed, the company file read by stored(). The
// window pointer comes from the program, not from the test, so after performClose() a test that
// goes on asks for a new one through openSettings() or openController().
class PreferencesWindowTest : public programtest::ProgramCompany {
protected:
    // Panes switch at once; the test of the switch sets its own length.
    void SetUp() override {
        // The length is static and so shared by every window of the process. It is set before the
        // base class prepares the company, so that no window of the test starts with an animated
        // switch and panes->currentIndex() can be read straight after a click.
        setup::PrefsPaneSwitcher::setDuration(0);
        ProgramCompany::SetUp();
    }
    void TearDown() override {
        ProgramCompany::TearDown();
        // Put back after the company is torn down, because the static value would otherwise stay
        // at 0 for whatever runs next in the same process.
        setup::PrefsPaneSwitcher::setDuration(400);
    }
    // Looks the action up by its object name below the menu bar, so names such as
    // "companySettings:" must match exactly. A missing action ends this helper with a recorded
    // failure, but the calling test goes on, since ASSERT_NE returns only from the function it
    // stands in.
    void run(const char* action) {
        QAction* a = main().menuBar()->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        turn();
    }
    PreferencesWindowController* openSettings() {
        run("companySettings:");
        PreferencesWindowController* w = PreferencesWindowController::openController();
        // EXPECT and not ASSERT, because the ASSERT macros need a function that returns void. The
        // null pointer therefore reaches the caller, which has to check it before use.
        EXPECT_NE(w, nullptr);
        return w;
    }
    // findChild matches the class as well as the object name, so a control with the right name but
    // another type also gives null. The failure is recorded here with the name, and the null is
    // passed on to the caller.
    template <class T>
    static T* child(PreferencesWindowController* w, const char* name) {
        T* found = w->widget()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Sends a real press and release to the button, so what the test sees went through the
    // button's own hit test and enabled state. For a button 24 pixels high the point is (8, 12).
    static void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        // Near the left edge: a check box takes clicks on its box and title only.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        turn();
    }
    // The number in the button's object name is also the index of the page in the "panes" stack:
    // pane7 brings page 7. The buttons belong to the overview, page 0, so a test that is on
    // another pane goes back with "showAll" before it chooses the next.
    static void clickPane(PreferencesWindowController* w, int pane) {
        click(w->widget()->findChild<QToolButton*>(QStringLiteral("pane%1").arg(pane)));
    }
    // Replaces the text as a user would. selectAll() makes the first key overwrite the old
    // content, and the closing Tab takes the focus away, which is when a QLineEdit reports that
    // editing has finished. Without setFocus() the Tab would have no focus to take away and the
    // value might stay uncommitted.
    static void typeInto(QLineEdit* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    // Returns the record number of the new name, or 0 when it could not be written. The tests use
    // type 0 for customers, 1 for vendors and 2 for employees. With deleted set, the number is
    // still returned after the deletion, so that the row can be looked up in the file.
    static int16_t addName(const char* text, int16_t type, bool deleted = false) {
        Name n;
        n.name = QString::fromUtf8(text);
        n.type = type;
        const int16_t rec = write(gpNameList(), n);
        // The deletion needs the record number, so it runs in a second transaction after the first
        // has been committed. A failed write gives 0 and skips it.
        if (deleted && rec > 0) {
            std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
            c->beginTransaction();
            EXPECT_TRUE(EdListDeleteElement(c.get(), gpNameList(), 0, rec));
            EXPECT_TRUE(c->endTransaction(true));
            turn();
        }
        return rec;
    }
    static int16_t addItem(const char* text, int16_t type) {
        Item i;
        i.name = QString::fromUtf8(text);
        i.type = type;
        return write(gpItemList(), i);
    }
    // Writes one new element in a transaction of its own and returns its record number, or 0 when
    // the transaction does not commit. The record's class must fit the list: Name for
    // gpNameList(), Item for gpItemList(), Accnt for gpAccntList(). Tests check the result for
    // being greater than 0 before they rely on it.
    template <class Rec>
    static int16_t write(EdListType* list, const Rec& record) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), list, 0, 0, record);
        if (!c->endTransaction(true))
            return 0;
        turn();
        return int16_t(rec);
    }
    // One value read by sqlite from the company file (the company is closed).
    QString stored(const char* sql) const {
        QString value;
        sqlite3* db = nullptr;
        // Opened read-only, so the check can neither change the file nor create one at a wrong
        // path. If the file does not open, the result is an empty string, and the caller's
        // comparison with a real value fails.
        if (sqlite3_open_v2(companyFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            // Takes the first column of the first row and nothing more. An SQL error and a query
            // without rows both end in the failure branch, with the statement and SQLite's
            // message.
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            else
                ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
            // Finalized before the close, since sqlite3_close() refuses a connection that still
            // has statements. A null statement, left by a failed prepare, is allowed here.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return value;
    }
    // Answers the sales-tax sheet when it comes up: the two boxes set as given, then OK.
    bool answerTaxSheet(const std::function<void()>& run, bool customers, bool parts) {
        // Returns whether the sheet came up. The parameter run hides the fixture's function of the
        // same name, so run() below calls the action handed in, usually a click on the sales-tax
        // box.
        bool seen = false;
        QTimer poll;
        // The sheet is modal and may hold up the click that opens it until it is answered. The
        // timer keeps firing inside the sheet's own event loop and answers from there, which is
        // why it is started before run() is called.
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!sheet || sheet->objectName() != u"taxWhatSheet" || seen)
                return;
            // Marked and stopped before OK is clicked, so that events handled during the click
            // cannot answer a second time.
            seen = true;
            poll.stop();
            sheet->findChild<QCheckBox*>(QStringLiteral("taxCustomers"))->setChecked(customers);
            sheet->findChild<QCheckBox*>(QStringLiteral("taxInventory"))->setChecked(parts);
            sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        poll.start();
        // When no sheet appears, the wait that follows lasts its full 60 seconds before false is
        // returned. A call that expects no sheet therefore takes a minute.
        run();
        (void)QTest::qWaitFor([&] { return seen; }, 60000);
        turn();
        return seen;
    }
};

// Makes one change on each of three panes, then follows them through the window's closing and the
// company's closing to the file, and back into memory when the file is opened again.
TEST_F(PreferencesWindowTest, ChangesThroughThePanesAreStoredAtClosing) {
    ASSERT_TRUE(testsupport::ConfirmReportPreferences(false)); // as a new company has them
    const int16_t customer = addName("Bakers Dozen", 0);
    // A deleted customer keeps its row in the file, so the test can show that turning sales tax on
    // does not mark it taxable.
    const int16_t gone = addName("Old Customer", 0, true);
    const int16_t vendor = addName("Flour Mill", 1);
    const int16_t part = addItem("Rye Flour", kItemInventoryPart);
    const int16_t other = addItem("Delivery", 0);
    // Each helper returns 0 when it fails, and a single 0 makes the whole product 0, so one check
    // covers all five records.
    ASSERT_GT(customer * gone * vendor * part * other, 0);

    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    auto* panes = child<QStackedWidget>(w, "panes");
    EXPECT_EQ(panes->currentIndex(), 0);
    clickPane(w, 1);
    EXPECT_EQ(panes->currentIndex(), 1);
    typeInto(child<QLineEdit>(w, "companyName"), QStringLiteral("Acme Bakery"));
    EXPECT_EQ(PrefGetPref()->companyName(), QStringLiteral("Acme Bakery"));

    click(child<QToolButton>(w, "back"));
    EXPECT_EQ(panes->currentIndex(), 0);
    // Going back from pane 1 to the overview leaves pane 1 ahead in the history, which is what
    // enables the forward button.
    EXPECT_TRUE(child<QToolButton>(w, "forward")->isEnabled());
    click(child<QToolButton>(w, "forward"));
    EXPECT_EQ(panes->currentIndex(), 1);
    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 7);
    typeInto(child<QLineEdit>(w, "defaultMarkup"), QStringLiteral("25"));
    // The field shows the committed value in its own format: "25" typed comes back as "25.00".
    EXPECT_EQ(child<QLineEdit>(w, "defaultMarkup")->text(), QStringLiteral("25.00"));
    EXPECT_TRUE(PrefGetPref()->defaultMarkup().isPercent());

    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 8);
    auto* salesTax = child<QCheckBox>(w, "salesTaxEnabled");
    ASSERT_FALSE(salesTax->isChecked());
    // The customers box is ticked and the parts box is not. The taxable flags read from the file
    // further down depend on exactly this pair of answers.
    EXPECT_TRUE(answerTaxSheet([&] { click(salesTax); }, true, false));
    EXPECT_TRUE(PrefGetPref()->salesTaxEnabled());

    ASSERT_TRUE(w->performClose());
    turn();
    EXPECT_EQ(PreferencesWindowController::openController(), nullptr);
    failShown();

    // The company has to be closed before stored() reads the file. The live preferences were
    // checked above; from here on the evidence is what was written.
    ASSERT_TRUE(QueryCloseSystemAndBackup(false, true, false));
    turn();
    EXPECT_EQ(stored("SELECT ZVALUE FROM ZCOMPANYSETTINGS WHERE ZKEY = 'companyName'"), u"Acme Bakery");
    // The || operator joins the four flags into one text, so a single comparison covers them.
    // "1110" means that the fiscal month, tax month and sales tax flags are set, the first two
    // although no month was chosen in this test, and that the reports basis flag is not.
    EXPECT_EQ(stored("SELECT ZFIRSTFISCALMONTHWASSET || ZFIRSTTAXMONTHWASSET || ZSALESTAXWASSET || "
                     "ZREPORTSBASISWASSET FROM ZPREFERENCES"),
              u"1110");
    const auto taxable = [&](const char* table, int16_t rec) {
        // COALESCE turns a column that was never filled into 0, so an unset flag and a cleared one
        // compare alike. The byte array made by toUtf8() lives until the end of the whole
        // expression, long enough for stored() to use its pointer.
        return stored(QStringLiteral("SELECT COALESCE(ZTAXABLE, 0) FROM %1 WHERE ZRECNUM = %2")
                          .arg(QString::fromLatin1(table))
                          .arg(rec)
                          .toUtf8()
                          .constData());
    };
    // Of the five records only the live customer is marked. The deleted customer and the vendor
    // stay at 0 although the customers box was ticked, and both items stay at 0 because the parts
    // box was not.
    EXPECT_EQ(taxable("ZNAMES", customer), u"1");
    EXPECT_EQ(taxable("ZNAMES", gone), u"0");
    EXPECT_EQ(taxable("ZNAMES", vendor), u"0");
    EXPECT_EQ(taxable("ZITEMS", part), u"0");
    EXPECT_EQ(taxable("ZITEMS", other), u"0");

    // Opened again: the preferences read from the file.
    ASSERT_TRUE(TFCompanyFileDoc::readFromURL(companyFile(), nullptr));
    turn();
    EXPECT_EQ(PrefGetPref()->companyName(), QStringLiteral("Acme Bakery"));
    EXPECT_TRUE(PrefGetPref()->salesTaxEnabled());
    EXPECT_EQ(setup::MarkupText(PrefGetPref()->defaultMarkup()), QStringLiteral("25.00"));
}

// The window of a closed company may wait for its deletion while the next company opens in the same
// command: its panes hear nothing of the new company's lists.
TEST_F(PreferencesWindowTest, AClosedCompanysWindowHearsNothingOfTheNext) {
    ASSERT_TRUE(openSettings());
    // No turn() follows this closing, on purpose: the old window may then still be waiting for its
    // deletion when the second company opens, which is the situation under test.
    QueryCloseSystem(false, false, false);
    // Stands in for the user's choice of a file for the new company and puts it into the test's
    // own folder.
    companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                      const QString&) {
        return dir.filePath(QStringLiteral("Second.tf2012"));
    };
    ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Second"), QStringLiteral("Second")));
    // A new account changes the accounts list of the second company. A pane of the old window that
    // was still listening would react to it here.
    EXPECT_GT(addAccount("Rent", 13), 0);
    failShown();
}

// Goes through on, off and on again. The first sheet has both boxes ticked and sets both flags,
// turning the tax off leaves them, and the second sheet with both boxes empty clears them. So an
// empty box means "not taxable" and not "leave as it is".
TEST_F(PreferencesWindowTest, SalesTaxOnWithBothBoxesOffAndOffAgainLeavesTheFlags) {
    const int16_t customer = addName("Bakers Dozen", 0);
    const int16_t part = addItem("Rye Flour", kItemNonInventoryPart);
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 8);
    auto* salesTax = child<QCheckBox>(w, "salesTaxEnabled");
    EXPECT_TRUE(answerTaxSheet([&] { click(salesTax); }, true, true));
    // Serves both lists: the element is tried as a Name first and taken as an Item otherwise. It
    // must be one of the two, because the second cast is used without a check. The element is
    // looked up anew at each call, so the flag read is the current one.
    const auto taxable = [](EdListType* list, int16_t rec) {
        return dynamic_cast<const Name*>(list->PeekElement(rec))
                   ? dynamic_cast<const Name*>(list->PeekElement(rec))->taxable
                   : dynamic_cast<const Item*>(list->PeekElement(rec))->taxable;
    };
    EXPECT_TRUE(taxable(gpNameList(), customer));
    EXPECT_TRUE(taxable(gpItemList(), part));
    // Off: no sheet, flags kept.
    EXPECT_FALSE(answerTaxSheet([&] { click(salesTax); }, false, false));
    EXPECT_FALSE(PrefGetPref()->salesTaxEnabled());
    EXPECT_TRUE(taxable(gpNameList(), customer));
    EXPECT_TRUE(answerTaxSheet([&] { click(salesTax); }, false, false));
    EXPECT_FALSE(taxable(gpNameList(), customer));
    EXPECT_FALSE(taxable(gpItemList(), part));
    ASSERT_TRUE(w->performClose());
}

// Tells two notices apart. The company-name notice comes with each committed change, an undo
// included. The preferences notice comes once, when the window closes, and carries the preferences
// as they were at the window's opening together with the live ones.
TEST_F(PreferencesWindowTest, UndoClosingNoticeAndSnapshot) {
    int nameNotices = 0;
    int prefsNotices = 0;
    QString before, after;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Both observers capture local variables by reference, so they are removed before the test
    // returns.
    const auto t1 = center.addObserver(NOTIFY_COMPANYNAME_CHANGED, [&](const TFNotice&) { ++nameNotices; });
    const auto t2 = center.addObserver(NOTIFY_PREFSCHANGED, [&](const TFNotice& n) {
        ++prefsNotices;
        const auto* old = n.dat1().pointerAs<const Prefs>();
        const auto* live = n.dat2().pointerAs<const Prefs>();
        before = old ? old->companyName() : QStringLiteral("(none)");
        after = live ? live->companyName() : QStringLiteral("(none)");
        // The second value of the notice is the live preferences object itself and not a copy, so
        // the addresses must be equal.
        EXPECT_EQ(live, PrefGetPref());
    });

    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 1);
    typeInto(child<QLineEdit>(w, "companyName"), QStringLiteral("First Name"));
    typeInto(child<QLineEdit>(w, "companyName"), QStringLiteral("Second Name"));
    // Two commits give two notices and two undo steps, so the one undo below goes from "Second
    // Name" to "First Name" and not to the name the company started with.
    EXPECT_EQ(nameNotices, 2);
    EXPECT_EQ(w->undoManager().undoActionName(), QStringLiteral("Company Name"));

    run("command11"); // Edit > Undo
    EXPECT_EQ(PrefGetPref()->companyName(), QStringLiteral("First Name"));
    EXPECT_EQ(child<QLineEdit>(w, "companyName")->text(), QStringLiteral("First Name"));
    // The undo sends the notice as well, so that others showing the name follow it: 2 + 1 = 3.
    EXPECT_EQ(nameNotices, 3);
    EXPECT_TRUE(w->undoManager().canRedo());

    // Opening the open window again takes the snapshot again.
    run("companySettings:");
    // The menu command finds the window already open and gives back the same controller. Because
    // the snapshot is taken anew at this point, the closing notice reports "First Name" as the old
    // value and not the name from the first opening.
    EXPECT_EQ(PreferencesWindowController::openController(), w);
    typeInto(child<QLineEdit>(w, "companyName"), QStringLiteral("Third Name"));
    // Still none after three typed names and an undo: this notice waits for the closing.
    EXPECT_EQ(prefsNotices, 0);
    ASSERT_TRUE(w->performClose());
    turn();
    EXPECT_EQ(prefsNotices, 1);
    EXPECT_EQ(before, QStringLiteral("First Name"));
    EXPECT_EQ(after, QStringLiteral("Third Name"));
    center.removeObserver(t1);
    center.removeObserver(t2);
}

TEST_F(PreferencesWindowTest, PanesThroughTheServiceAndRefusedEntries) {
    // The service opens the window directly on a pane and one of its tabs, here pane 5, the
    // reports, with tab 1.
    ASSERT_TRUE(ShowPreferencesInTab(5, 1));
    turn();
    PreferencesWindowController* w = PreferencesWindowController::openController();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QStackedWidget>(w, "panes")->currentIndex(), 5);
    EXPECT_EQ(w->reportsTabs()->currentIndex(), 1);
    EXPECT_TRUE(AlreadyOpenPrefsController());

    // A markup that is not a number keeps the previous one.
    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 7);
    typeInto(child<QLineEdit>(w, "defaultMarkup"), QStringLiteral("12"));
    typeInto(child<QLineEdit>(w, "defaultMarkup"), QStringLiteral("abc"));
    EXPECT_EQ(child<QLineEdit>(w, "defaultMarkup")->text(), QStringLiteral("12.00"));

    // A federal ID in none of the forms is refused with a warning.
    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 1);
    // Remembered because the company may already have an ID. The refusal must leave that one in
    // place, whatever it is.
    const QString kept = PrefGetPref()->empID();
    typeInto(child<QLineEdit>(w, "federalID"), QStringLiteral("12-34"));
    EXPECT_EQ(PrefGetPref()->empID(), kept);
    ASSERT_FALSE(alerts.shown.isEmpty());
    // The warning is taken off the list before the valid ID is typed, so that it is not mistaken
    // for one about the second entry.
    alerts.shown.clear();
    typeInto(child<QLineEdit>(w, "federalID"), QStringLiteral("12-3456789"));
    EXPECT_EQ(PrefGetPref()->empID(), QStringLiteral("12-3456789"));
    failShown();
    ASSERT_TRUE(w->performClose());
}

// Searches from a pane other than the overview: typing must bring the overview back, highlight the
// matching panes and fill the results menu, and clearing the field must undo all of that.
TEST_F(PreferencesWindowTest, SearchHighlightsAndPictures) {
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    auto* search = child<QLineEdit>(w, "search");
    EXPECT_EQ(w->widget()->focusWidget(), search); // typing goes to the search first
    // Leaves the overview first. Without this step the check for page 0 after typing would hold
    // even if the search did not switch.
    clickPane(w, 1);
    QTest::keyClicks(search, QStringLiteral("tax"));
    turn();
    EXPECT_EQ(child<QStackedWidget>(w, "panes")->currentIndex(), 0);
    EXPECT_TRUE(w->searchResult().highlighted.contains(8));
    EXPECT_TRUE(w->searchResult().highlighted.contains(1));
    EXPECT_FALSE(w->searchResult().highlighted.contains(2));
    ASSERT_FALSE(w->searchResultsMenu()->actions().isEmpty());
    // The comparison is made in capitals, so an entry counts as a match whatever the case of its
    // text.
    for (QAction* a : w->searchResultsMenu()->actions())
        EXPECT_TRUE(a->text().toUpper().contains(u"TAX")) << a->text().toStdString();
    EXPECT_TRUE(child<QWidget>(w, "searchHighlights")->isVisible());

    w->widget()->resize(900, 640);
    turn();
    // This local dir hides the fixture's temporary folder of the same name. Pictures are written
    // only when the variable is set; the other checks run either way.
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(testsupport::SaveScreenshot(w->widget(), {},
                                                dir + QStringLiteral("/preferences-search.png"), true));
    }
    // A search result opens its pane without a history entry.
    const qsizetype history = w->history().back().size();
    // The first result for "tax" belongs to pane 1. The size of the back list was noted just
    // before, and it must be the same afterwards.
    w->searchResultsMenu()->actions().front()->trigger();
    turn();
    EXPECT_EQ(child<QStackedWidget>(w, "panes")->currentIndex(), 1);
    EXPECT_EQ(w->history().back().size(), history);
    if (!dir.isEmpty()) {
        EXPECT_TRUE(testsupport::SaveScreenshot(w->widget(), {},
                                                dir + QStringLiteral("/preferences-company.png"), true));
    }

    search->clear();
    turn();
    EXPECT_TRUE(w->searchResult().highlighted.isEmpty());
    EXPECT_TRUE(w->searchResultsMenu()->actions().isEmpty());
    EXPECT_FALSE(child<QWidget>(w, "searchHighlights")->isVisible());
    ASSERT_TRUE(w->performClose());
}

TEST_F(PreferencesWindowTest, InventoryOnWarnsAndClosesTheOtherWindows) {
    // Opens a second window of the company first, so that there is something for the inventory
    // switch to close.
    run("transactionCenter:");
    // Counts the company's window controllers that have a window, leaving out the preferences
    // window, which must stay open.
    const auto others = [] {
        int n = 0;
        for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
            if (!dynamic_cast<PreferencesWindowController*>(c) && c->window())
                ++n;
        return n;
    };
    const int before = others();
    ASSERT_GT(before, 0);
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 17);
    // The box is toggled from whatever state the company starts in, so the check is for a changed
    // value and not for a certain one.
    const bool was = PrefGetPref()->inventory();
    click(child<QCheckBox>(w, "inventory"));
    turn();
    EXPECT_NE(PrefGetPref()->inventory(), was);
    ASSERT_EQ(alerts.shown.size(), 1);
    const AlertRequest& shown = alerts.shown.front();
    // The two texts are searched together, so it does not matter which of them carries the phrase.
    EXPECT_TRUE((shown.message + shown.informativeText).contains(u"closed now"))
        << shown.message.toStdString();
    alerts.shown.clear();
    EXPECT_LT(others(), before);
    EXPECT_EQ(PreferencesWindowController::openController(), w);
    EXPECT_EQ(child<QStackedWidget>(w, "panes")->currentIndex(), 17);
    ASSERT_TRUE(w->performClose());
}

// Runs a table of choices in the income tax form pop-up against one account that has a tax line.
// Each row builds on the state left by the row before it, so their order matters.
TEST_F(PreferencesWindowTest, TheOtherTaxFormIsConfirmedBeforeItIsStored) {
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 1);
    auto* form = child<QComboBox>(w, "incomeTaxForm");
    const int16_t before = PrefGetPref()->incomeTaxForm();
    // An account on a tax line of the old form: a confirmed change takes the line off.
    const int16_t rent = addAccount("Rent", 12);
    ASSERT_GT(rent, 0);
    const auto taxLineOfRent = [&] {
        // Each call opens a connection of its own and fetches the account again, so the value
        // comes from the store and not from an object held since an earlier read. -1 stands for an
        // account that was not found, which differs from 0, a tax line taken off.
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        const std::vector<store::ObjectPtr> found = fresh->managedObjectContext()->fetch(store::FetchRequest(
            QStringLiteral("accounts"), store::Predicate::format(QStringLiteral("recNum == %d"), {rent})));
        return found.empty() ? -1 : found.front()->value(u"taxLineID").toInt();
    };
    {
        // The account is given its tax line directly in the store, in a block of its own, so that
        // this connection is gone before the window's changes begin.
        auto edit = store::TFCoreDataAccessHelper::newEditConnection();
        store::TFCoreDataAccessHelper::beginTransactionWithConnection(*edit);
        const std::vector<store::ObjectPtr> found = edit->managedObjectContext()->fetch(store::FetchRequest(
            QStringLiteral("accounts"), store::Predicate::format(QStringLiteral("recNum == %d"), {rent})));
        ASSERT_EQ(found.size(), 1u);
        found.front()->setValue(u"taxLineID", 1032);
        ASSERT_FALSE(store::TFCoreDataAccessHelper::endTransactionWithConnection(*edit, true).isSet());
    }
    ASSERT_EQ(taxLineOfRent(), 1032);
    bool changed = false;
    // Index and stored value are different numbers: index 6 stores 3 and index 7 stores 9990. An
    // answer of 0 means that no question is expected and none is prepared.
    struct Row {
        const char* what;
        int index;
        int answer; // 1 OK, 2 Cancel
        int16_t stored;
    } rows[] = {
        {"cancelled", 0, 2, before},
        {"the sixth form", 6, 1, 3},
        {"the other form after its message", 7, 1, 9990},
        {"the stored one again: no question", 7, 0, 9990},
    };
    for (const Row& r : rows) {
        alerts.shown.clear();
        // Index 7 brings two alerts in a row, the one-time message and then the question. The
        // answers are used in the order they are queued, so the one for the message goes in first.
        if (r.index == 7 && r.answer)
            alerts.answer(1); // the one-time message
        if (r.answer)
            alerts.answer(r.answer);
        form->setCurrentIndex(r.index);
        // setCurrentIndex() from code does not emit activated(), which Qt keeps for choices made
        // by the user, so the signal is sent by hand to reach the pane.
        Q_EMIT form->activated(r.index);
        turn();
        EXPECT_EQ(PrefGetPref()->incomeTaxForm(), r.stored) << r.what;
        // After a refusal the pop-up must go back to the stored form. In the cancelled row it was
        // set to index 0 and has to show the index of the old form again.
        EXPECT_EQ(form->currentIndex(), setup::PaneTaxFormIndex(r.stored)) << r.what;
        // Once true it stays true, because a line taken off does not come back. Row by row the
        // expected tax line is 1032, 0, 0, 0.
        changed = changed || r.stored != before;
        EXPECT_EQ(taxLineOfRent(), changed ? 0 : 1032) << r.what;
        if (!r.answer) {
            // Other alerts are tolerated in this row; only the question about changing the form
            // must be missing.
            for (const AlertRequest& a : alerts.shown)
                EXPECT_FALSE(a.message.contains(u"Change the income tax form")) << r.what;
        }
    }
    alerts.shown.clear();
    ASSERT_TRUE(w->performClose());
}

TEST_F(PreferencesWindowTest, DefaultDepositAccountRefusesReceivablesAndUndepositedFunds) {
    const int16_t checking = addAccount("Checking", 0);
    const int16_t receivable = addAccount("Receivables", 1);
    int16_t undeposited = 0;
    // Looks for an undeposited funds account the company already has, marked by special 5, and
    // skips deleted ones. One is created further down only if none is found.
    for (int32_t rec = 1; rec < gpAccntList()->GetElementsSize(); ++rec)
        if (const auto* a = dynamic_cast<const Accnt*>(gpAccntList()->PeekElement(int16_t(rec)));
            a && !a->deleted && a->special == 5)
            undeposited = int16_t(rec);
    if (!undeposited) {
        Accnt a;
        a.name = QStringLiteral("Undeposited Funds");
        a.type = 2;
        a.special = 5;
        undeposited = write(gpAccntList(), a);
    }
    ASSERT_GT(checking * receivable * undeposited, 0);

    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 4);
    auto* box = child<QCheckBox>(w, "makeDeposits");
    auto* combo = child<QComboBox>(w, "makeDepositsAccount");
    EXPECT_FALSE(combo->isEnabled());
    click(box);
    EXPECT_TRUE(combo->isEnabled());
    // Chooses by record number and not by position, since the account's row depends on what else
    // the list holds. findData() gives -1 for an account that is not offered, and the assertion
    // then ends this choice.
    const auto choose = [&](int16_t rec) {
        const int index = combo->findData(rec);
        ASSERT_GE(index, 0) << rec;
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        turn();
    };
    choose(checking);
    EXPECT_TRUE(alerts.shown.isEmpty());
    // Both accounts are offered in the combo but refused once chosen. The good choice made before,
    // checking, must come back each time, and each refusal shows one alert.
    const std::pair<int16_t, const char*> refused[] = {{receivable, "receivable"},
                                                       {undeposited, "undeposited"}};
    for (const auto& [rec, what] : refused) {
        alerts.shown.clear();
        choose(rec);
        EXPECT_EQ(alerts.shown.size(), 1) << what;
        EXPECT_EQ(combo->currentData().toInt(), checking) << what;
    }
    alerts.shown.clear();
    // Unticked: the combo goes grey and the account stays.
    click(box);
    EXPECT_FALSE(combo->isEnabled());
    ASSERT_TRUE(w->performClose());
    turn();
    ASSERT_TRUE(QueryCloseSystemAndBackup(false, true, false));
    turn();
    // Read through the company's own connection: a per-user value is kept for the user who set it.
    ASSERT_TRUE(TFCompanyFileDoc::readFromURL(companyFile(), nullptr));
    turn();
    PrefsCompanyConnection* connection = PrefsCurrentConnection();
    ASSERT_NE(connection, nullptr);
    // The two values are stored separately: the box is off, yet the account chosen earlier is
    // still there for the next time it is turned on.
    EXPECT_EQ(connection->preferencesValue(QStringLiteral("useDefaultDepositAccnt")).toInt(), 0);
    EXPECT_EQ(connection->preferencesValue(QStringLiteral("defaultDepositAccnt")).toInt(), checking);
}

// The finance charge account and rate live both in the preferences and in the finance charge item.
// Each change must reach the item, and with a single write.
TEST_F(PreferencesWindowTest, FinanceChargeRateAndAccountWriteTheItemOnce) {
    const int16_t income = addAccount("Finance Charge Income", 11);
    Item charge;
    charge.name = QStringLiteral("Finance Charge");
    charge.type = 5;
    charge.special = 5;
    const int16_t item = write(gpItemList(), charge);
    ASSERT_GT(income * item, 0);
    int writes = 0;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Counts every list-changed notice, so any additional write to a list during a step would show
    // up as a number above 1.
    const auto token = center.addObserver(NOTIFY_EDLISTCHANGED, [&](const TFNotice&) { ++writes; });
    // Returns a copy of the item as it is at the moment of the call, so each use sees the latest
    // write. The name hides the fixture's stored(), which reads the closed file.
    const auto stored = [&] { return *dynamic_cast<const Item*>(gpItemList()->PeekElement(item)); };

    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 18);
    auto* account = child<QComboBox>(w, "finChrgAccnt");
    const int index = account->findData(int(income));
    ASSERT_GE(index, 0);
    account->setCurrentIndex(index);
    Q_EMIT account->activated(index);
    turn();
    EXPECT_EQ(PrefGetPref()->finChrgAccnt(), income);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(stored().postAccnt, income);

    writes = 0;
    typeInto(child<QLineEdit>(w, "percentageRate"), QStringLiteral("18"));
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(PrefGetPref()->percentageRate().isPercent());
    EXPECT_DOUBLE_EQ(setup::FinanceChargeRatePercent(PrefGetPref()->percentageRate()), 18.0);
    // The item's sales price holds the same rate as the preference, so the two are compared
    // directly.
    EXPECT_TRUE(*stored().salesPrice == PrefGetPref()->percentageRate());
    EXPECT_EQ(child<QLineEdit>(w, "percentageRate")->text(), QStringLiteral("18"));

    // Undo of the rate, then of the account: the account's undo writes the item once more.
    run("command11");
    // The counter is cleared between the two undos, so the number below belongs to the account's
    // undo alone.
    writes = 0;
    run("command11");
    EXPECT_EQ(PrefGetPref()->finChrgAccnt(), 0);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(stored().postAccnt, 0);
    center.removeObserver(token);
    ASSERT_TRUE(w->performClose());
}

// Checks how the position in each pop-up maps to the stored value. The rule differs from one to
// the next, so a new entry in one of these menus can shift what is stored.
TEST_F(PreferencesWindowTest, PopUpsAndLabelsStoreTheirKeys) {
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    const auto choose = [&](const char* name, int index) {
        auto* combo = child<QComboBox>(w, name);
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        turn();
    };
    clickPane(w, 1);
    // The months are stored from 1 while the rows count from 0: row 3 becomes 4 and row 11 becomes
    // 12.
    choose("fiscalBegin", 3);
    choose("taxBegin", 11);
    EXPECT_EQ(PrefGetPref()->fiscalBegin(), 4);
    EXPECT_EQ(PrefGetPref()->taxBegin(), 12);
    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 15);
    choose("remindDispBills", 2);
    EXPECT_EQ(PrefGetPref()->remindDispBills(), 2);
    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 5);
    choose("firstDayOfWorkWeek", 1);
    EXPECT_EQ(PrefGetPref()->firstDayOfWorkWeek(), 1); // Monday
    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 7);
    auto* ship = child<QComboBox>(w, "defaultShipMeth");
    // The shipping methods come from the company's data. Without a second row there is nothing to
    // choose and the step is left out.
    if (ship->count() > 1) {
        choose("defaultShipMeth", 1);
        EXPECT_EQ(PrefGetPref()->defaultShipMeth(), ship->itemData(1).toInt());
    }
    typeInto(child<QLineEdit>(w, "defaultFOB"), QStringLiteral("Dock 4"));
    EXPECT_EQ(PrefGetPref()->defaultFOB(), QStringLiteral("Dock 4"));
    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 8);
    choose("taxCollected", 1);
    EXPECT_EQ(PrefGetPref()->taxCollected(), 1);
    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 16);
    typeInto(child<QLineEdit>(w, "jobStatus3"), QStringLiteral("Baking"));
    EXPECT_EQ(PrefGetPref()->jobStatusString(3), QStringLiteral("Baking"));
    // An undo shows the old value in the control.
    run("command11");
    // The undo runs after a job status was typed, yet the value expected back is that of
    // taxCollected, chosen before it. Here the rows run against the values: row 0 stands for 2 and
    // row 1 for 1.
    EXPECT_EQ(PrefGetPref()->taxCollected(), 2);
    EXPECT_EQ(child<QComboBox>(w, "taxCollected")->currentIndex(), 0);
    ASSERT_TRUE(w->performClose());
}

// Covers the limit on a password's length, the matching confirmation, and the question asked when
// a filled-in change is left unapplied. At the end the file is searched to show that the password
// was not written as plain text.
TEST_F(PreferencesWindowTest, PasswordsAreAppliedAsVerifiersAndPendingOnesAsked) {
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 13);
    auto* owner = child<QLineEdit>(w, "ownerPassword");
    auto* confirm = child<QLineEdit>(w, "ownerPasswordConfirm");
    auto* apply = child<QPushButton>(w, "applyChanges");
    EXPECT_FALSE(apply->isEnabled());
    owner->setFocus();
    // Eleven letters are typed and ten are kept; the eleventh brings the one alert that is
    // expected.
    QTest::keyClicks(owner, QStringLiteral("abcdefghijk"));
    turn();
    EXPECT_EQ(owner->text(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(alerts.shown.size(), 1);
    alerts.shown.clear();
    owner->clear();
    QTest::keyClicks(owner, QStringLiteral("secret"));
    // One filled field is not enough. The button becomes available when the confirmation holds the
    // same text.
    EXPECT_FALSE(apply->isEnabled());
    QTest::keyClicks(confirm, QStringLiteral("secret"));
    EXPECT_TRUE(apply->isEnabled());
    click(apply);
    EXPECT_TRUE(owner->text().isEmpty());
    // The preference holds a verifier and not the password, so it is tested with verify() and
    // cannot be compared with the typed text.
    EXPECT_TRUE(PasswordVerifier::verify(QStringLiteral("secret"), PrefGetPref()->ownerPswd()));

    // A closing-date change left pending is asked about when the user leaves the pane.
    child<QDateEdit>(w, "closingDate")->setDate(QDate(2026, 6, 30));
    QTest::keyClicks(child<QLineEdit>(w, "transactionDatePassword"), QStringLiteral("close"));
    QTest::keyClicks(child<QLineEdit>(w, "transactionDatePasswordConfirm"), QStringLiteral("close"));
    EXPECT_TRUE(child<QPushButton>(w, "applyTransactionChanges")->isEnabled());
    // The answer has to be queued before the click, because leaving the pane raises the question
    // during the click itself.
    alerts.answer(1);
    click(child<QToolButton>(w, "showAll"));
    EXPECT_EQ(alerts.shown.size(), 1);
    alerts.shown.clear();
    EXPECT_TRUE(PasswordVerifier::verify(QStringLiteral("close"), PrefGetPref()->datePswd()));
    EXPECT_EQ(DateToQDate(PrefGetPref()->datePswdDate()), QDate(2026, 6, 30));
    ASSERT_TRUE(w->performClose());
    turn();
    failShown();

    ASSERT_TRUE(QueryCloseSystemAndBackup(false, true, false));
    turn();
    EXPECT_TRUE(PasswordVerifier::verify(
        QStringLiteral("secret"),
        stored("SELECT ZVALUE FROM ZCOMPANYSETTINGS WHERE ZKEY = 'cOwnerPswdVerifier'")));
    // The raw bytes of the whole company file are searched, so the password would be found in
    // whichever table it had been written to. This comes after the closing, when the changes have
    // reached the file.
    QFile file(companyFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret"));
}

TEST_F(PreferencesWindowTest, ClosingTheCompanyClosesTheWindowAndKeepsItsChanges) {
    int notices = 0;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const auto token = center.addObserver(NOTIFY_PREFSCHANGED, [&](const TFNotice&) { ++notices; });
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 1);
    typeInto(child<QLineEdit>(w, "companyName"), QStringLiteral("Closed With It"));
    // The window is not closed by the test; the company's closing does it. The name must still be
    // saved and the closing notice sent exactly once. The pointer w is not used after this line.
    ASSERT_TRUE(QueryCloseSystemAndBackup(false, true, false));
    turn();
    EXPECT_EQ(notices, 1);
    center.removeObserver(token);
    EXPECT_EQ(stored("SELECT ZVALUE FROM ZCOMPANYSETTINGS WHERE ZKEY = 'companyName'"), u"Closed With It");
    failShown();
}

TEST_F(PreferencesWindowTest, SoundsPaneChoicesAndAStaleChoice) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Written before the window opens, since the pane has to find the choice already stale when it
    // fills its pop-up.
    defaults.setObject(QStringLiteral("BT_RECORD"), QStringLiteral("BT_RECORD/Gone.wav"));
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 19);
    // A stale choice falls back to the registered default, which is stored.
    auto* record = child<QComboBox>(w, "BT_RECORD");
    EXPECT_EQ(record->currentData().toString(),
              defaults.registeredObjectForKey(QStringLiteral("BT_RECORD")).toString());
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("BT_RECORD")), record->currentData().toString());
    auto* tiny = child<QComboBox>(w, "BT_TINY");
    tiny->setCurrentIndex(0);
    Q_EMIT tiny->activated(0);
    turn();
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("BT_TINY")), QStringLiteral("BT_NONE"));

    // The last item opens the user's sounds folder and chooses nothing.
    QList<QUrl> opened;
    // Replaces the opening of links, so the test collects the address and nothing is started on
    // the desktop. The function refers to the local list and is taken out again by
    // ResetMenuCommandServices().
    menuCommandServices().openURL = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    const int open = tiny->count() - 1;
    EXPECT_EQ(tiny->itemText(open), QStringLiteral("Open Sounds Folder..."));
    Q_EMIT tiny->activated(open);
    turn();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.front().toLocalFile().endsWith(u"/Sounds"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("BT_TINY")), QStringLiteral("BT_NONE"));
    // The entry that opens the folder is an action and not a sound, so the pop-up stays on the
    // choice made before, row 0.
    EXPECT_EQ(tiny->currentIndex(), 0);
    ResetMenuCommandServices();
    // The volume is stored as a fraction.
    child<QSlider>(w, "soundsVolume")->setValue(30);
    // The slider runs in percent: 30 is stored as 30 / 100 = 0.3.
    EXPECT_DOUBLE_EQ(defaults.objectForKey(QStringLiteral("soundsVolume")).toDouble(), 0.3);
    ASSERT_TRUE(w->performClose());
}

// ---- The 1099 pane

TEST_F(PreferencesWindowTest, The1099PaneStoresThresholdsAndAccountsAtOnce) {
    const int16_t rent = addAccount("Rent", 12);
    const int16_t fees = addAccount("Legal Fees", 12);
    const int16_t wages = addAccount("Contract Labor", 12);
    ASSERT_GT(rent * fees * wages, 0);
    T1099Manager* manager = Ensure1099Manager();
    ASSERT_TRUE(manager->m_ReadCategoryList(false));
    // Box 3's threshold keeps the cents it had.
    {
        // Categories count from 0, so index 2 is box 3. It starts at 500.25, because the 25 cents
        // have no field of their own on the pane and the test must see that they survive.
        T1099Category c = *manager->m_GetCategory(2);
        c.threshold = manager->m_GetCategory(2)->threshold;
        c.threshold.SetDollarsAndCents(500, 25);
        manager->m_SetCategory(c, 2);
        ASSERT_TRUE(manager->m_WriteCategoryList());
    }
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 9);
    setup::Prefs1099PaneView* pane = w->pane1099();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->model().loaded());

    // The field takes whole dollars: 500.25 becomes 600.25 and not 600.00.
    typeInto(pane->thresholdField(2), QStringLiteral("600"));
    EXPECT_EQ(manager->m_GetCategory(2)->threshold.GetDollars(), 600u);
    EXPECT_EQ(manager->m_GetCategory(2)->threshold.GetCents(), 25);
    EXPECT_FALSE(manager->changed()) << "written at once";
    // Not a number of dollars: refused with a word, the threshold kept.
    typeInto(pane->thresholdField(2), QStringLiteral("six hundred"));
    EXPECT_EQ(manager->m_GetCategory(2)->threshold.GetDollars(), 600u);
    EXPECT_EQ(alerts.shown.size(), 1);
    alerts.shown.clear();
    EXPECT_EQ(pane->thresholdField(2)->text(), pane->model().thresholdText(2));

    if (const QString shots = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !shots.isEmpty()) {
        EXPECT_TRUE(testsupport::SaveScreenshot(w->widget(), {},
                                                shots + QStringLiteral("/preferences-1099.png"), true));
    }

    // One account for box 1: its row; the separator changes nothing.
    QComboBox* box1 = pane->accountCombo(0);
    // The accounts start after three fixed rows. Row 0 stands for no account, row 1 for several
    // accounts, and row 2 is the separator, so the first account is at row 3.
    const int fixed = pane->model().fixedCount();
    ASSERT_EQ(fixed, 3);
    int rentRow = -1;
    for (int row = fixed; row < box1->count(); ++row)
        if (box1->itemText(row) == u"Rent")
            rentRow = row;
    ASSERT_GT(rentRow, 0);
    Q_EMIT box1->activated(rentRow);
    EXPECT_EQ(pane->model().accounts(0), std::vector<int16_t>{rent});
    EXPECT_EQ(box1->currentIndex(), rentRow);
    // fixed - 1 is the separator. Activating it must leave both the mapping and the shown row as
    // they were.
    Q_EMIT box1->activated(fixed - 1);
    EXPECT_EQ(pane->model().accounts(0), std::vector<int16_t>{rent});
    EXPECT_EQ(box1->currentIndex(), rentRow);

    // Several accounts: three confirmed, then a cancel keeps them, then none confirmed is no account.
    std::vector<int16_t> tick;
    int32_t answer = kEdListSelectOK;
    // Takes the place of the selection dialog. It clicks only the rows whose state differs from
    // the wanted one, because a click toggles. tick and answer are captured by reference, so the
    // test steers the next call by changing them.
    const EdListSelectRunner previous = EdListSetSelectRunner([&](EdListSelect& data, TFWindowRef) {
        for (int32_t row = 0; row < int32_t(data.rows.size()); ++row) {
            const int16_t rec = EdListSelectRowEntry(data, row);
            const bool want = std::find(tick.begin(), tick.end(), rec) != tick.end();
            if (want != EdListSelectRowChosen(data, row))
                EdListSelectClickRow(data, row, true);
        }
        return answer;
    });
    QComboBox* box6 = pane->accountCombo(5);
    tick = {rent, fees, wages};
    Q_EMIT box6->activated(1);
    EXPECT_EQ(pane->model().accounts(5), (std::vector<int16_t>{rent, fees, wages}));
    EXPECT_EQ(box6->currentIndex(), 1);
    // 0 stands for Cancel. All the rows are unticked first, which shows that the changes made in
    // the dialog are dropped and the three accounts stay.
    answer = 0;
    tick = {};
    Q_EMIT box6->activated(1);
    EXPECT_EQ(pane->model().accounts(5).size(), 3u) << "a cancel keeps the accounts";
    answer = kEdListSelectOK;
    Q_EMIT box6->activated(1);
    EXPECT_TRUE(pane->model().accounts(5).empty());
    EXPECT_EQ(box6->currentIndex(), 0);
    // The earlier runner goes back in before the test's tick and answer variables are gone.
    EdListSetSelectRunner(previous);
    ASSERT_TRUE(w->performClose());
    turn();

    // Read again from the company file: the mapping and the threshold were stored.
    manager->m_Reset();
    ASSERT_TRUE(manager->m_ReadCategoryList(false));
    EXPECT_EQ(manager->m_GetCategory(0)->accounts(), std::vector<int16_t>{rent});
    EXPECT_EQ(manager->m_GetCategory(2)->threshold.GetDollars(), 600u);
    EXPECT_EQ(manager->m_GetCategory(2)->threshold.GetCents(), 25);
    PrefGetPref()->setTf1099Enabled(false);
    w = openSettings();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pane1099()->accountCombo(0)->currentText(), QStringLiteral("Rent"));

    // Tracking turned on for the first time: boxes without accounts show "None"; later changes, nothing.
    QComboBox* box2 = w->pane1099()->accountCombo(1);
    // Moves the display alone: without activated() nothing is stored, so box 2 shows an account it
    // does not have. Turning tracking on must correct this to row 0 and leave box 1, which has an
    // account, alone.
    box2->setCurrentIndex(4);
    click(child<QCheckBox>(w, "tf1099Enabled"));
    EXPECT_TRUE(PrefGetPref()->tf1099Enabled());
    EXPECT_EQ(box2->currentIndex(), 0);
    EXPECT_EQ(w->pane1099()->accountCombo(0)->currentText(), QStringLiteral("Rent"));
    // The same wrong display is made again. This time turning tracking off and on must leave it,
    // as the correction belongs to the first time only.
    box2->setCurrentIndex(4);
    PrefGetPref()->setTf1099Enabled(false);
    PrefGetPref()->setTf1099Enabled(true);
    EXPECT_EQ(box2->currentIndex(), 4);
    // An account made meanwhile joins every box; the choices stay.
    ASSERT_GT(addAccount("Freight", 12), 0);
    EXPECT_GE(w->pane1099()->accountCombo(0)->findText(QStringLiteral("Freight")), 3);
    EXPECT_EQ(w->pane1099()->accountCombo(0)->currentText(), QStringLiteral("Rent"));
    failShown();
    ASSERT_TRUE(w->performClose());
}

// ---- The cash-flow classification

TEST_F(PreferencesWindowTest, CashFlowClassificationListsSortsAndWritesTheSections) {
    const int16_t bank = addAccount("Checking", 0);
    const int16_t loan = addAccount("Bank Loan", 7);
    const int16_t truck = addAccount("Truck", 3);
    const int16_t capital = addAccount("Owner Capital", 9);
    ASSERT_GT(bank * loan * truck * capital, 0);
    const int32_t undeposited =
        FindSpecialAccnt(TFCompanyFileDoc::currentCompanyDoc()->connection(), 5, true);
    ASSERT_GT(undeposited, 0);
    turn();
    // A manager kept from earlier would have been built before these accounts existed, so it is
    // dropped before the pane asks for one.
    TCashFlowManagerType::DiscardManager();
    ASSERT_TRUE(ShowPreferencesInTab(5, 1));
    turn();
    PreferencesWindowController* w = PreferencesWindowController::openController();
    ASSERT_NE(w, nullptr);
    setup::PrefsCashFlowPaneView* pane = w->cashFlowPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(w->reportsTabs()->currentWidget(), pane);
    ASSERT_TRUE(pane->model().loaded());
    // Finds the account's line each time it is needed. A row number must not be kept over a
    // change, since the lines can be sorted in another order.
    const auto rowOf = [&](int16_t account) {
        for (size_t i = 0; i < pane->model().lines().size(); ++i)
            if (pane->model().lines()[i].account == account)
                return int(i);
        return -1;
    };
    // Checking and undeposited funds are cash themselves, so the classification does not list
    // them.
    EXPECT_EQ(rowOf(bank), -1);
    EXPECT_EQ(rowOf(int16_t(undeposited)), -1);
    ASSERT_GE(rowOf(truck), 0);
    QTableWidget* table = pane->table();
    EXPECT_EQ(table->rowCount(), int(pane->model().lines().size()));

    // From no section to investing: the one-time word first; on to financing: none.
    const int truckRow = rowOf(truck);
    const bool had = !pane->model().lines()[size_t(truckRow)].categoryString.isEmpty();
    // The truck may come with a section of its own. It is taken out first, so that the step to
    // "Investing" starts from no section, the case that shows the one-time word.
    if (had) {
        table->selectRow(truckRow);
        click(pane->sectionButton(kCashFlowExcluded));
    }
    alerts.shown.clear();
    table->selectRow(rowOf(truck));
    click(pane->sectionButton(kCashFlowInvesting));
    EXPECT_EQ(alerts.shown.size(), 1) << "message 2091";
    alerts.shown.clear();
    EXPECT_EQ(pane->model().lines()[size_t(rowOf(truck))].categoryString, QStringLiteral("Investing"));
    EXPECT_EQ(table->item(rowOf(truck), 1)->text(), QStringLiteral("Investing"));
    EXPECT_TRUE(pane->sectionButton(kCashFlowInvesting)->isChecked());
    click(pane->sectionButton(kCashFlowFinancing));
    EXPECT_TRUE(alerts.shown.isEmpty());
    table->selectRow(rowOf(loan));
    click(pane->sectionButton(kCashFlowExcluded));
    EXPECT_EQ(table->item(rowOf(loan), 1)->foreground().color(), QColor(Qt::gray));

    if (const QString shots = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !shots.isEmpty()) {
        EXPECT_TRUE(testsupport::SaveScreenshot(w->widget(), {},
                                                shots + QStringLiteral("/preferences-cashflow.png"), true));
    }

    // The section column's header twice: one way, then the other.
    table->horizontalHeader()->sectionClicked(1);
    QStringList first;
    for (const setup::CashFlowLine& l : pane->model().lines())
        first << l.categoryString;
    table->horizontalHeader()->sectionClicked(1);
    QStringList second;
    for (const setup::CashFlowLine& l : pane->model().lines())
        second << l.categoryString;
    // The starting direction is left open: the two clicks must give the sorted order and its
    // reverse, whichever comes first. Only the section names are compared, so accounts within one
    // section may stand in any order.
    QStringList sorted = first;
    std::sort(sorted.begin(), sorted.end());
    QStringList reversed = sorted;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_TRUE((first == sorted && second == reversed) || (first == reversed && second == sorted));
    ASSERT_TRUE(w->performClose());
    turn();

    // Written with every change, whatever section came first.
    TCashFlowManagerType::DiscardManager();
    TCashFlowManagerType* manager = TCashFlowManagerType::GetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->m_GetSectionIDByAccnt(truck), kCashFlowFinancing);
    EXPECT_NE(manager->m_GetSectionIDByAccnt(loan), kCashFlowFinancing);
    EXPECT_TRUE(setup::PrefsCashFlowPaneModel::sectionString(manager->m_GetSectionIDByAccnt(loan)).isEmpty());
    failShown();
}

// ---- Rights, the users pane, the small panes

TEST_F(PreferencesWindowTest, PanesTheUserMayNotOpenAreGreyAndTheUsersPaneAsksLater) {
    // Kept so that the administrator can be put back before the second half, which needs a user
    // who may open the panes.
    const auto admin = UsersMgr::sharedInstance().currentUser();
    auto clerk = std::make_shared<TFUserMO>();
    clerk->userUUID = QStringLiteral("clerk");
    clerk->roles = {TFRoleMO{kARUserRoleType, QStringLiteral("Sales")}};
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    // Captures w by reference, so after w is given the second window the same function looks up
    // the buttons there.
    const auto button = [&w](int pane) {
        return w->widget()->findChild<QToolButton*>(QStringLiteral("pane%1").arg(pane));
    };
    EXPECT_TRUE(button(7)->isEnabled()) << "sales: the clerk's role";
    EXPECT_TRUE(button(2)->isEnabled()) << "general: everyone";
    EXPECT_FALSE(button(1)->isEnabled());
    EXPECT_FALSE(button(13)->isEnabled());
    EXPECT_TRUE(button(1)->toolTip().contains(kNotAvailableForUserToolTipSuffix.trimmed()));
    // Asking for a pane by number must respect the user's rights as the grey button does, and the
    // window stays on the overview.
    w->pickATab(1);
    EXPECT_EQ(w->shownPane(), 0) << "a disabled pane cannot be chosen";
    ASSERT_TRUE(w->performClose());
    turn();
    UsersMgr::sharedInstance().setCurrentUser(admin);

    // Pane 12, sub-pane 1, on a closed window: the users pane, then 0.2 s later the administrator's
    // password; a company without users is asked for its first one.
    int adminAsks = 0, addAsks = 0;
    // The two hooks replace the real requests with counters. They must be in place before the pane
    // is opened, as opening it starts the timers.
    setup::UsersPaneRequestHooks() = {[&] { ++adminAsks; }, [&] { ++addAsks; }};
    ASSERT_TRUE(ShowPreferencesInTab(12, 1));
    w = PreferencesWindowController::openController();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->shownPane(), 12);
    EXPECT_TRUE(button(1)->isEnabled());
    // One round of events without waiting: the ask has a delay and must not have happened yet.
    QApplication::processEvents();
    EXPECT_EQ(adminAsks, 0);
    // Two timers bring the two asks, in either order: wait for both.
    const int addsExpected = UsersMgr::sharedInstance().hasUsers() ? 0 : 1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return adminAsks > 0 && addAsks >= addsExpected; }, 60000));
    EXPECT_EQ(adminAsks, 1);
    EXPECT_EQ(addAsks, addsExpected);
    // The hooks refer to local counters, so they are emptied before the test ends.
    setup::UsersPaneRequestHooks() = {};
    ASSERT_TRUE(w->performClose());
}

TEST_F(PreferencesWindowTest, FinanceChargeMinimumTurningOnAndARateThatKeepsThePane) {
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 18);
    typeInto(child<QLineEdit>(w, "minFinChrg"), QStringLiteral("2.5"));
    EXPECT_TRUE(PrefGetPref()->minFinChrg() == TFBalType(2, 50));
    EXPECT_EQ(child<QLineEdit>(w, "minFinChrg")->text(), QStringLiteral("2.50"));
    typeInto(child<QLineEdit>(w, "minFinChrg"), QStringLiteral("-1"));
    // A negative minimum is not taken: the value stays at the 2.50 entered before.
    EXPECT_TRUE(PrefGetPref()->minFinChrg() == TFBalType(2, 50));

    // A first rate without an account: 688 at once, 707 on a later turn.
    ASSERT_LE(PrefGetPref()->finChrgAccnt(), 0);
    // The rate is set to 0 with no account chosen, so that 12 counts as turning the charge on and
    // brings both messages.
    PrefGetPref()->setPercentageRate(*setup::FinanceChargeRateFromNumber(0));
    alerts.shown.clear();
    typeInto(child<QLineEdit>(w, "percentageRate"), QStringLiteral("12"));
    turn();
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown[0].informativeText, GetIndNSString(2000, 688));
    EXPECT_EQ(alerts.shown[1].informativeText, GetIndNSString(2000, 707));
    alerts.shown.clear();

    // A rate the field cannot take keeps the window on the pane.
    auto* rate = child<QLineEdit>(w, "percentageRate");
    // setText() without a Tab leaves the entry uncommitted, so it is the attempt to leave the pane
    // that has to check it. "twelve" keeps the window on pane 18 with one alert, while "10" is
    // stored and lets it go.
    rate->setText(QStringLiteral("twelve"));
    click(child<QToolButton>(w, "showAll"));
    EXPECT_EQ(w->shownPane(), 18);
    EXPECT_EQ(alerts.shown.size(), 1);
    alerts.shown.clear();
    rate->setText(QStringLiteral("10"));
    click(child<QToolButton>(w, "showAll"));
    EXPECT_EQ(w->shownPane(), 0);
    EXPECT_DOUBLE_EQ(setup::FinanceChargeRatePercent(PrefGetPref()->percentageRate()), 10.0);
    failShown();
    ASSERT_TRUE(w->performClose());
}

TEST_F(PreferencesWindowTest, BackupCountsOneTimeMessagesAndEmployeeSort) {
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 21);
    child<QSpinBox>(w, "autoBackupEveryNTimes")->setValue(3);
    EXPECT_EQ(PrefGetPref()->autoBackupEveryNTimes(), 3);

    // The employees' names follow the sort order, also on undo.
    Name e;
    e.first = QStringLiteral("Ann");
    e.last = QStringLiteral("Lee");
    e.name = QStringLiteral("Ann Lee");
    e.type = 2; // an employee
    const int16_t ann = write(gpNameList(), e);
    ASSERT_GT(ann, 0);
    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 2);
    auto* sort = child<QComboBox>(w, "sortEmpByLastName");
    // Chooses the order the company does not have at the moment, so the names are sure to change
    // whatever the starting setting is.
    const int other = PrefGetPref()->sortEmpByLastName() ? 0 : 1;
    const QString before = dynamic_cast<const Name*>(gpNameList()->PeekElement(ann))->name;
    sort->setCurrentIndex(other);
    Q_EMIT sort->activated(other);
    turn();
    EXPECT_EQ(PrefGetPref()->sortEmpByLastName(), other == 1);
    // Looked up again after the change, as the rewriting of the list may have replaced the element
    // read before.
    const QString after = dynamic_cast<const Name*>(gpNameList()->PeekElement(ann))->name;
    EXPECT_NE(after, before);
    run("command11");
    EXPECT_EQ(dynamic_cast<const Name*>(gpNameList()->PeekElement(ann))->name, before);

    // Silenced one-time messages come back.
    alerts.answer(1, true);
    OneTimeMessage(2077, nullptr);
    alerts.shown.clear();
    ASSERT_TRUE(OneTimeMessageAsked(2077));
    click(child<QCheckBox>(w, "oneTimeMessages"));
    EXPECT_FALSE(OneTimeMessageAsked(2077));
    failShown();
    ASSERT_TRUE(w->performClose());
}

} // namespace

namespace {

TEST_F(PreferencesWindowTest, SalesTaxItemMenuApplicationAndCountry) {
    Item tax;
    tax.name = QStringLiteral("State Tax");
    tax.type = kItemSalesTax;
    const int16_t state = write(gpItemList(), tax);
    ASSERT_GT(state, 0);
    PrefGetPref()->setDefaultTaxItem(0);
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 8);
    auto* menu = child<QComboBox>(w, "defaultTaxItem");
    EXPECT_EQ(menu->itemText(0), QStringLiteral("New..."));
    EXPECT_EQ(menu->currentText(), QStringLiteral("None"));
    auto* edit = child<QPushButton>(w, "editCurrentTaxItem");
    EXPECT_FALSE(edit->isEnabled()); // nothing to edit with "None"
    const int at = menu->findData(int(state));
    // Row 0 is "New...", "None" and the line take the next two, and the first tax item follows at
    // row 3.
    ASSERT_EQ(at, 3) << "after the line";
    menu->setCurrentIndex(at);
    Q_EMIT menu->activated(at);
    EXPECT_EQ(PrefGetPref()->defaultTaxItem(), state);
    // "New..." cancelled: the item chosen before stays.
    QTimer::singleShot(50, [] {
        // The editor is modal, so its closing is scheduled before the menu opens it and runs from
        // the editor's own event loop. If no modal window is up by then, nothing is closed.
        if (QWidget* editor = QApplication::activeModalWidget())
            editor->close();
    });
    menu->setCurrentIndex(0);
    Q_EMIT menu->activated(0);
    turn();
    EXPECT_EQ(PrefGetPref()->defaultTaxItem(), state);
    EXPECT_EQ(menu->currentText(), QStringLiteral("State Tax"));

    auto* accrues = child<QComboBox>(w, "taxAppMeth");
    // The stored method is the row less one: row 2 stores 1, and a stored 0 shows row 1. The
    // second direction is checked by setting the preference from code, which the pop-up must
    // follow.
    Q_EMIT accrues->activated(2);
    EXPECT_EQ(PrefGetPref()->taxAppMeth(), 1);
    PrefGetPref()->setTaxAppMeth(0);
    EXPECT_EQ(accrues->currentIndex(), 1);

    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 1);
    auto* country = child<QComboBox>(w, "country");
    const int canada = country->findData(int(Prefs::kCountryCanada));
    Q_EMIT country->activated(canada);
    EXPECT_EQ(PrefGetPref()->country(), Prefs::kCountryCanada);
    Q_EMIT country->activated(0);
    EXPECT_EQ(PrefGetPref()->country(), 0);
    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 8);
    // Edit opens the chosen item in the items' editor.
    ASSERT_TRUE(edit->isEnabled());
    // Collects the visible form windows below the main window, without the preferences window. The
    // list is empty before the click, so the one window found afterwards is the editor the click
    // opened.
    const auto itemEditors = [&] {
        std::vector<QWidget*> out;
        for (QWidget* shown : main().findChildren<QWidget*>())
            if (shown->isVisible() && shown != w->widget() && FormWinFromWindow(shown))
                out.push_back(shown);
        return out;
    };
    ASSERT_TRUE(itemEditors().empty());
    click(edit);
    const std::vector<QWidget*> editors = itemEditors();
    ASSERT_EQ(editors.size(), 1u);
    // Waits until one of the editor's fields shows the item's name, which proves that it opened
    // the chosen item and not a blank one.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QLineEdit*> fields = editors.front()->findChildren<QLineEdit*>();
            return std::any_of(fields.begin(), fields.end(),
                               [](QLineEdit* f) { return f->text() == u"State Tax"; });
        },
        10000));
    // The company closes with the editor still open (the fixture closes it).
    failShown();
    ASSERT_TRUE(w->performClose());
}

} // namespace

namespace {

TEST_F(PreferencesWindowTest, TheLogoWellStoresAPictureAndAFileThatIsNoneEmptiesIt) {
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 1);
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(20, 120, 200));
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(picture.save(png));
    // The panel does not hold up the click, so the test can find it by name and send
    // fileSelected() itself in place of working through the file dialog.
    const auto choose = [&](const QString& file) {
        click(child<QToolButton>(w, "logoWell"));
        auto* panel = w->widget()->findChild<QFileDialog*>(QStringLiteral("logoPanel"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Company Logo File"));
        Q_EMIT panel->fileSelected(file);
        panel->close();
        turn();
    };
    choose(png);
    const QImage stored = setup::ReadCompanyLogo(PrefsCurrentConnection());
    // The logo is read back through the company's connection, with the size and one pixel
    // compared, so a picture that was scaled or replaced would be noticed.
    EXPECT_EQ(stored.size(), QSize(40, 20));
    EXPECT_EQ(stored.pixelColor(5, 5), QColor(20, 120, 200));
    EXPECT_FALSE(child<QToolButton>(w, "logoWell")->icon().isNull());
    // Not a picture: the well and the stored logo are empty.
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    choose(text);
    EXPECT_TRUE(setup::ReadCompanyLogo(PrefsCurrentConnection()).isNull());
    EXPECT_TRUE(child<QToolButton>(w, "logoWell")->icon().isNull());
    failShown();
    ASSERT_TRUE(w->performClose());
}

} // namespace

namespace {

// The backup folder chosen in its panel is kept in the user's program preferences over a closing of the
// company; a folder that is gone by the next opening gives way to the Documents folder; a folder whose
// path cannot be kept is refused and the chosen one stays.
TEST_F(PreferencesWindowTest, TheBackupFolderIsKeptAndAGoneOneGivesWayToTheProgramsBackupFolder) {
    TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
    // A destructor resets the documents folder, so it happens even when an assertion leaves the
    // test early.
    struct Restore {
        ~Restore() { TFCompanyFiles::setDocumentsFolder({}); }
    } restore;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("Backups"));
    ASSERT_TRUE(QDir().mkpath(folder));
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 21);
    const auto choose = [&](const QString& chosen) {
        click(child<QPushButton>(w, "pickNewBackupFolder"));
        auto* panel = w->widget()->findChild<QFileDialog*>(QStringLiteral("backupFolderPanel"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Automatic Backup Folder"));
        EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
        Q_EMIT panel->fileSelected(chosen);
        panel->close();
        turn();
    };
    choose(folder);
    EXPECT_EQ(child<QLineEdit>(w, "autoBackupFolder")->text(), QDir::toNativeSeparators(folder));
    failShown();
    // The folder exists, so it is refused for its path alone, whose last name is 140 letters long.
    // One alert comes up and the folder chosen before stays.
    const QString deep = QDir(dir.path()).filePath(QString(140, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    choose(deep);
    EXPECT_EQ(alerts.shown.size(), 1u);
    alerts.shown.clear();
    EXPECT_EQ(PrefGetPref()->autoBackupURL().toLocalFile(), folder);
    ASSERT_TRUE(w->performClose());

    // Written with the company's closing; read back from the user's preferences.
    ASSERT_TRUE(QueryCloseSystem(false, true, false));
    turn();
    // A fresh Prefs object is filled from the user's program preferences, so the folder read
    // cannot be left over from the closed company's object.
    Prefs read;
    ProgPref2Mem(read);
    EXPECT_EQ(read.autoBackupURL().toLocalFile(), folder);

    // Removed while the company is closed, so that the next opening is the first to find it
    // missing.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    program.delegate().applicationOpenFile(companyFile());
    turn();
    w = openSettings();
    ASSERT_NE(w, nullptr);
    // The folder the automatic backups use when none is chosen, made for them.
    EXPECT_EQ(PrefGetPref()->autoBackupURL().toLocalFile(),
              QDir(dir.path()).filePath(QStringLiteral("Documents/Tallyfold/Backup Files")));
    EXPECT_TRUE(QFileInfo(PrefGetPref()->autoBackupURL().toLocalFile()).isDir());
    // Not a change of the user's: nothing to undo.
    EXPECT_FALSE(w->undoManager().canUndo());
    failShown();
    ASSERT_TRUE(w->performClose());
}

// The payroll-service pop-up stores its setting and names the button's step; turning class tracking off
// turns classes off in the styles once, turning it on leaves them; the data-sync button's default.
TEST_F(PreferencesWindowTest, PayrollChoiceAndClassTracking) {
    // Starts from setting 0, where the button says "Get Started". Menu row 1 stores 3 and names it
    // "Launch"; row 0 stores 2 and names it "Edit Account".
    PrefGetPref()->setPayrollSetting(0);
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    clickPane(w, 3);
    auto* payroll = child<QComboBox>(w, "payrollMenuIndex");
    auto* button = child<QPushButton>(w, "payrollButton");
    EXPECT_EQ(button->text(), QStringLiteral("Get Started"));
    Q_EMIT payroll->activated(1);
    EXPECT_EQ(PrefGetPref()->payrollSetting(), 3);
    EXPECT_EQ(button->text(), QStringLiteral("Launch"));
    Q_EMIT payroll->activated(0);
    EXPECT_EQ(PrefGetPref()->payrollSetting(), 2);
    EXPECT_EQ(button->text(), QStringLiteral("Edit Account"));
    run("command11"); // Edit > Undo
    EXPECT_EQ(PrefGetPref()->payrollSetting(), 3);
    EXPECT_EQ(payroll->currentIndex(), 1);

    int turnedOff = 0;
    const auto kept = setup::PrefsPaneServicesHooks().turnOffClassesInStyles;
    // Counts the calls and reports success each time. The earlier hook was saved and is put back
    // below, as this one refers to a local counter.
    setup::PrefsPaneServicesHooks().turnOffClassesInStyles = [&] { return ++turnedOff > 0; };
    // Turning classes on must not touch the styles. The count goes to 1 with the click that turns
    // them off and stays there when they are turned on again.
    PrefGetPref()->setUseClasses(true);
    EXPECT_EQ(turnedOff, 0);
    click(child<QCheckBox>(w, "useClasses"));
    EXPECT_FALSE(PrefGetPref()->useClasses());
    EXPECT_EQ(turnedOff, 1);
    click(child<QCheckBox>(w, "useClasses"));
    EXPECT_TRUE(PrefGetPref()->useClasses());
    EXPECT_EQ(turnedOff, 1);
    setup::PrefsPaneServicesHooks().turnOffClassesInStyles = kept;
    failShown();
    // The data-sync pane's button shows only for a user who asked for it.
    EXPECT_FALSE(child<QToolButton>(w, "pane10")->isVisibleTo(w->widget()));
    ASSERT_TRUE(w->performClose());
    // Set before the window is opened again, and checked on the new window's overview.
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFShowNDS"), true);
    w = openSettings();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(child<QToolButton>(w, "pane10")->isVisibleTo(w->widget()));
    ASSERT_TRUE(w->performClose());
}

// On a shown window a switch moves the window to the coming pane's size, its top-left corner kept, and
// the pane shows when the move ends; a second choice during the move goes straight to the last pane.
TEST_F(PreferencesWindowTest, PanesSwitchWithTheWindowTakingTheirSize) {
    // Overrides the 0 from SetUp(), because here the animation itself is looked at.
    setup::PrefsPaneSwitcher::setDuration(400);
    PreferencesWindowController* w = openSettings();
    ASSERT_NE(w, nullptr);
    QWidget* window = w->widget();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* panes = child<QStackedWidget>(w, "panes");
    const QPoint corner = window->geometry().topLeft();
    clickPane(w, 1);
    // The chosen pane and the visible page differ during the move: shownPane() already says 1
    // while the stack still shows page 0.
    EXPECT_EQ(w->shownPane(), 1);
    EXPECT_EQ(panes->currentIndex(), 0); // still moving
    // Both clicks come while the first switch is still running, so the window has to turn towards
    // pane 16 without finishing the way to pane 1.
    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 16);
    // The coming pane fades in over the shown one until the switch.
    EXPECT_NE(window->findChild<QLabel*>(QStringLiteral("incomingPane")), nullptr);
    if (const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QTest::qWait(200); // about half way
        QDir().mkpath(dir);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(window, {}, dir + QStringLiteral("/preferences-switch.png"), true));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return panes->currentIndex() == 16; }, 10000));
    auto* switcher = window->findChild<setup::PrefsPaneSwitcher*>();
    ASSERT_NE(switcher, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !switcher->running(); }, 10000));
    EXPECT_EQ(window->geometry().topLeft(), corner);
    // The window fits the jobs pane: no taller than it needs with the toolbar.
    const QWidget* jobs = panes->widget(16);
    // The height has a lower and an upper bound and not one exact value, since the window's own
    // minimum can be larger than what the jobs pane asks for.
    EXPECT_GE(panes->height(), jobs->minimumSizeHint().height());
    EXPECT_LE(panes->height(), std::max(jobs->sizeHint().height(), window->minimumSizeHint().height()));
    EXPECT_EQ(panes->currentWidget()->graphicsEffect(), nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !window->findChild<QLabel*>(QStringLiteral("incomingPane")); }, 10000));
    // Closed while a switch runs: the window goes with nothing left behind.
    click(child<QToolButton>(w, "showAll"));
    clickPane(w, 1);
    ASSERT_TRUE(switcher->running());
    // The guarded pointer becomes null when the window is really destroyed, so the wait below sees
    // the deletion and not merely the hiding.
    QPointer<QWidget> gone(window);
    ASSERT_TRUE(w->performClose());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Deferred deletions are delivered by hand at each check, since ordinary event
            // processing can leave them waiting for an outer event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return gone.isNull();
        },
        10000));
}

} // namespace
