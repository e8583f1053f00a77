// The find window through the program's start-up: Edit > Search… opens the search window, its Find
// button flips to the find window (and Edit > Search… then opens the find window), the memo filter picked
// and typed, Find, the count and the lines against sqlite3, a double-click that opens the line's
// transaction; the panels' own changes (a named range fills both dates, a typed date makes the range
// custom, the type choice's mask, the amount's sign), the stale results after a change, Reset, a saved
// desktop that runs the find again, and the flip back. Under the virtual display a picture of the window
// with its results is written.

#include "support/ProgramCompany.h"
#include "support/Screenshot.h"

#include "app/document/SavedDesktop.h"
#include "controls/FOList.h"
#include "controls/FOSubForm.h"
#include "core/base/UserDefaults.h"
#include "forms/FormMgr.h"
#include "forms/SubForm.h"
#include "records/ByteOrder.h"
#include "search/FindForm.h"
#include "search/ui/FindWindowController.h"
#include "search/ui/SearchWindowController.h"
#include "store/Store.h"
#include "support/FormEngineUI.h"
#include "transactions/engine/TransRecord.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>
#include <QToolButton>

namespace {

using programtest::turn;
using search::FindWindowController;
using search::SearchWindowController;

// Splits a signed count of cents into the sign, whole units and remaining cents that BalCreate
// takes. For example, -1250 becomes kBalNegative, 12 and 50. Zero counts as positive. The sign is
// taken off before the division, so neither part is negative.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Each test starts with a company of its own that holds two accounts and four dated transactions.
// The helpers work the window as a user would, with clicks and keys on the widgets behind the form
// objects, and the tests then read the shared FindData to see what reached the criteria and
// results.
class FindWindowTest : public programtest::ProgramCompany {
protected:
    void SetUp() override {
        ProgramCompany::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the accounts would be added to a company that may not be there.
        if (HasFatalFailure())
            return;
        checking = addAccount("Checking", 0);
        rent = addAccount("Rent", 12);
        ASSERT_TRUE(checking > 0 && rent > 0);
        const char* memos[] = {"January rent", "paper", "February rent", "ink"};
        int day = 1;
        // The tests lean on these four memos. Two hold "rent", which gives the list at least two
        // lines, and "ink" is the one without the letter "e". Each memo gets its own day, 1 to 4
        // of the same month, and 12.50 goes from Checking to Rent.
        for (const char* memo : memos) {
            auto c = store::TFCoreDataAccessHelper::newEditConnection();
            ASSERT_GT(CreateSimpleTrans(*c, 3, DateType(day++, 3, 126), checking, rent, money(-1250), 0,
                                        QString::fromLatin1(memo), 0, 0),
                      0);
        }
        turn();
        failShown();
    }
    // Closes whichever of the two windows a test left open, also after a failed ASSERT, and then
    // drops the flip preference. The preference has to go because it decides which window Edit >
    // Search… opens: left behind, it would give the next test the find window where openByFlip
    // expects the search window. The base TearDown comes last because prefKey still needs the
    // current user.
    void TearDown() override {
        if (FindWindowController* w = FindWindowController::openWindow(); w && w->formWin())
            FormWinClose(w->formWin(), kFormDontSave, kFormClose);
        if (SearchWindowController* w = SearchWindowController::openWindow())
            w->close();
        UserDefaults::standardUserDefaults().removeObjectForKey(prefKey());
        turn();
        ProgramCompany::TearDown();
    }
    // The preference is kept per user, so the key changes with the current user. With no user the
    // key ends at the underscore.
    static QString prefKey() {
        const auto user = UsersMgr::sharedInstance().currentUser();
        return QStringLiteral("TFFindPref_%1").arg(user ? user->userUUID : QString());
    }
    // Edit > Search…, as the menu runs it.
    void editSearch() {
        QMenu* edit = main().menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"));
        ASSERT_TRUE(edit);
        QAction* item = edit->findChild<QAction*>(QStringLiteral("handleSearch:"));
        ASSERT_TRUE(item);
        // Triggering the action from code does not open the menu, so the signal is sent by hand.
        // Whatever the menu brings up to date on opening is then done before the item's state is
        // read.
        Q_EMIT edit->aboutToShow();
        // QAction ignores a trigger while it is disabled, so without this check a disabled item
        // would show up later as a missing window and not here as the real cause.
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        turn();
    }
    // Edit > Search…, then the search window's Find button: the find window in its place.
    FindWindowController* openByFlip() {
        editSearch();
        SearchWindowController* s = SearchWindowController::openWindow();
        EXPECT_TRUE(s);
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a pointer. The EXPECT records the failure and this return stops the click on a
        // null window.
        if (!s)
            return nullptr;
        // Qt reports a child widget as not visible while its window is hidden, so the button's
        // visibility is judged just when the search window itself is visible.
        EXPECT_TRUE(s->flipButton()->isVisible() || !s->widget()->isVisible());
        QTest::mouseClick(s->flipButton(), Qt::LeftButton);
        turn();
        // Asked for afresh after the turn, since s belongs to the window that was just replaced.
        // The result is null if the flip did not happen, and callers assert on it.
        return FindWindowController::openWindow();
    }
    // This and the next helpers pass null through, so a chain such as viewOf(panelObj(form, id))
    // ends in one null that the caller asserts on, wherever in the chain the object was missing.
    static FormWinType* formOf(FindWindowController* w) { return w ? w->formWin() : nullptr; }
    static QWidget* viewOf(FormObj* o) { return o ? qobject_cast<QWidget*>(o->viewer()) : nullptr; }
    // The criteria fields of the chosen filter sit in a sub-form with its own form manager. Their
    // IDs are therefore looked up through panelObj, while the buttons, lists and titles around the
    // panel are found with FormWinGetObj.
    static SubForm* panel(FormWinType* form) {
        auto* holder = dynamic_cast<FOSubForm*>(FormWinGetObj(form, search::kFindPanel));
        return holder ? holder->subForm() : nullptr;
    }
    static FormObj* panelObj(FormWinType* form, int16_t id) {
        SubForm* sub = panel(form);
        return sub ? FormMgrGetObj(sub->hFormMgr(), id) : nullptr;
    }
    static void click(QWidget* view) {
        auto* button = qobject_cast<QAbstractButton*>(view);
        ASSERT_TRUE(button);
        // A disabled button swallows the click without a sign, so its state is asserted first.
        // This also makes each click on Find a check that the criteria count as changed, because
        // Find is off after a search.
        ASSERT_TRUE(button->isEnabled());
        // A radio button takes a press on its circle or its title only.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        turn();
    }
    static void clickObj(FormWinType* form, int16_t id) { click(viewOf(FormWinGetObj(form, id))); }
    // An object that is missing or has no widget reads as disabled.
    static bool enabled(FormWinType* form, int16_t id) {
        QWidget* v = viewOf(FormWinGetObj(form, id));
        return v && v->isEnabled();
    }
    // Where a row of a drawn list lies in the list's view (the list draws in form-view coordinates).
    static QPoint rowPoint(FOList* list, int32_t row) {
        // Gives the middle of the row's height, 20 units in from the left edge. With a list top of
        // 100, a row height of 16 and row 2 scrolled to the top, row 5 lies at 100 + 16 * 3 + 8 =
        // 156. The view's own position is then taken off, because mouse events count from the
        // view's corner. The row must be scrolled into view for the point to hit it.
        const ListObj* drawn = list->listObj();
        QWidget* view = viewOf(list);
        const QPointF at(drawn->listRect.left() + 20, drawn->listRect.top() +
                                                          drawn->rowHeight * (row - drawn->currentTopRow) +
                                                          drawn->rowHeight / 2.0);
        return at.toPoint() - (view ? view->geometry().topLeft() : QPoint());
    }
    // A click on the filter list's row.
    static void pickFilter(FormWinType* form, search::FindFilter filter) {
        auto* list = dynamic_cast<FOList*>(FormWinGetObj(form, search::kFindFilterList));
        ASSERT_TRUE(list);
        QWidget* view = viewOf(list);
        ASSERT_TRUE(view);
        // Read before the click, which changes the bound value. The filter's enum value serves
        // both as the row number to click and as the value the list is bound to.
        const bool another = list->boundValue() != int32_t(filter);
        QTest::mouseClick(view, Qt::LeftButton, {}, rowPoint(list, int32_t(filter)));
        turn();
        ASSERT_EQ(list->boundValue(), int32_t(filter));
        // Picking the filter that is already chosen changes nothing, so no claim is made about the
        // list's active state in that case.
        if (another) {
            EXPECT_FALSE(list->isListActive()) << "picking another filter leaves the list inactive";
        }
    }
    static void type(FormWinType* form, int16_t id, const QString& text) {
        QLineEdit* field = testsupport::LineEditOf(panelObj(form, id));
        ASSERT_TRUE(field) << id;
        // The old text is selected so that the typed characters replace it and are not added to
        // it. The Tab afterwards leaves the field, and the tests read the criteria after that.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    // The lines whose memo holds the text, by a plain query of the file.
    QStringList sqliteMemos(const QString& text) {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        QProcess sqlite;
        // Asks the sqlite3 program and not the store's own classes, so the expected lines do not
        // depend on the code under test. The placeholder stands between two percent signs, so
        // "rent" becomes the pattern '%rent%'. A memo on several lines comes back once for each
        // line.
        sqlite.start(
            QStringLiteral("sqlite3"),
            {doc->store()->path(),
             QStringLiteral("SELECT ZMEMO FROM ZTARGS WHERE ZMEMO LIKE '%%1%' ORDER BY ZMEMO;").arg(text)});
        // If sqlite3 cannot be run the output is empty. The caller asserts that the expected list
        // is not empty, so that case fails and does not pass as two empty lists being equal.
        sqlite.waitForFinished();
        return QString::fromUtf8(sqlite.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList foundMemos(const search::FindData& find) {
        QStringList out;
        FOTxlTxList* list = FOTxlGetTxList(find.results.get());
        // The list is null before a find and after Reset, which gives an empty result here. A line
        // that cannot be read is left out and so shows as a difference from the sqlite3 lines.
        for (int32_t i = 0; list && i < list->count(); ++i) {
            FOTxlLine line;
            if (list->readLine(i, &line))
                out << line.memo;
        }
        // Sorted to match the ORDER BY of sqliteMemos, so the comparison does not depend on the
        // order in which the window lists its lines.
        out.sort();
        return out;
    }
    // Picks Memo, types the text and presses Find.
    void findByMemo(FormWinType* form, const QString& text) {
        // The filter comes first because the memo field, 3591, is looked up in the panel that is
        // showing. The text is typed and left with Tab before Find is pressed, since Find is
        // enabled by the changed criterion.
        pickFilter(form, search::FindFilter::Memo);
        type(form, 3591, text);
        clickObj(form, search::kFindButton);
    }

    int16_t checking = 0, rent = 0;
};

TEST_F(FindWindowTest, FindsByMemoFromTheFlipAndOpensALine) {
    FindWindowController* w = openByFlip();
    ASSERT_TRUE(w);
    EXPECT_EQ(UserDefaults::standardUserDefaults().objectForKey(prefKey()).toString(),
              QStringLiteral("TFFindPref"));
    EXPECT_FALSE(SearchWindowController::openWindow()) << "the find window took the search window's place";
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("Find"));
    FormWinType* form = formOf(w);
    ASSERT_TRUE(form);
    // The pointer shares the window's own data, so the later checks see each change the window
    // makes without fetching it again.
    const std::shared_ptr<search::FindData> find = w->findStruct();
    ASSERT_TRUE(find);
    EXPECT_FALSE(enabled(form, search::kFindGoTo));
    EXPECT_FALSE(enabled(form, search::kFindReport));

    findByMemo(form, QStringLiteral("rent"));
    EXPECT_EQ(FormWinGetObjTitle(form, search::kFindPanelTitle), QStringLiteral("Memo"));
    const QStringList expected = sqliteMemos(QStringLiteral("rent"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(foundMemos(*find), expected);
    EXPECT_TRUE(find->searched);
    EXPECT_EQ(FormWinGetObjTitle(form, search::kFindCount),
              QStringLiteral("%1 matches found").arg(expected.size()));
    EXPECT_TRUE(enabled(form, search::kFindGoTo));
    EXPECT_TRUE(enabled(form, search::kFindReport));
    EXPECT_FALSE(enabled(form, search::kFindButton)) << "Find waits for a change of the criteria";
    EXPECT_EQ(search::FindFilterText(*find, search::FindFilter::Memo, 1), QStringLiteral("rent"));

    // A double-click on a line opens its transaction.
    const int before = int(TFCompanyFileDoc::currentCompanyDoc()->windowControllers().size());
    auto* results = dynamic_cast<FOList*>(FormWinGetObj(form, search::kFindResults));
    ASSERT_TRUE(results);
    ASSERT_TRUE(viewOf(results));
    // Row 0 is the first line shown, and findSelect counts from zero in the same way.
    QTest::mouseDClick(viewOf(results), Qt::LeftButton, {}, rowPoint(results, 0));
    turn();
    EXPECT_EQ(find->findSelect, 0);
    EXPECT_GT(int(TFCompanyFileDoc::currentCompanyDoc()->windowControllers().size()), before);

    // Report makes the standard report of the same criteria; Filters edits them all in the filters window,
    // and its Cancel leaves them.
    const auto reportsBefore = int(TFCompanyFileDoc::currentCompanyDoc()->windowControllers().size());
    clickObj(form, search::kFindReport);
    EXPECT_GT(int(TFCompanyFileDoc::currentCompanyDoc()->windowControllers().size()), reportsBefore);
    bool filtersShown = false;
    // The timer is set before the click because the filters window is modal: the click does not
    // return until the dialog closes. The timer fires inside the dialog's event loop and cancels
    // it there. The flag shows that a dialog really came up.
    QTimer::singleShot(200, [&filtersShown] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            filtersShown = true;
            dialog->reject();
        }
    });
    clickObj(form, search::kFindFilters);
    EXPECT_TRUE(filtersShown);
    EXPECT_EQ(find->crit->memo, QStringLiteral("rent"));
    failShown();

    // A criterion changed: the results are stale, Find is on again, the lines stay.
    type(form, 3591, QStringLiteral("paper"));
    EXPECT_FALSE(find->searched);
    EXPECT_TRUE(enabled(form, search::kFindButton));
    EXPECT_EQ(FOTxlGetItemCount(find->results.get()), expected.size());

    // Reset empties the criteria and the list and hides the count.
    clickObj(form, search::kFindReset);
    EXPECT_TRUE(find->crit->memo.isEmpty());
    // After Reset there is no list at all, as opposed to a list with no lines, so code that reads
    // the results has to allow for null.
    EXPECT_EQ(FOTxlGetTxList(find->results.get()), nullptr);
    EXPECT_FALSE(viewOf(FormWinGetObj(form, search::kFindCount))->isVisible());
    EXPECT_FALSE(enabled(form, search::kFindGoTo));
    EXPECT_FALSE(enabled(form, search::kFindReport));
    failShown();
}

TEST_F(FindWindowTest, EditSearchOpensTheFindWindowUntilItFlipsBack) {
    ASSERT_TRUE(openByFlip());
    // Closing is different from flipping back: the preference stays, and the next Edit > Search…
    // still leads to the find window.
    FindWindowController::openWindow()->performClose();
    turn();
    editSearch();
    FindWindowController* w = FindWindowController::openWindow();
    ASSERT_TRUE(w) << "Edit > Search… opens the find window the user flipped to";
    // A double click on the flip button flips once.
    QTest::mouseDClick(w->gotoSearchButton(), Qt::LeftButton);
    // This click comes before the turn and goes through w again, so the test relies on the find
    // window outliving the handler of the first flip. Had the extra clicks flipped a second time,
    // the find window would be open below.
    QTest::mouseClick(w->gotoSearchButton(), Qt::LeftButton);
    turn();
    EXPECT_FALSE(FindWindowController::openWindow());
    EXPECT_TRUE(SearchWindowController::openWindow());
    // Flipping back removes the preference altogether, and an absent key gives an invalid
    // QVariant.
    EXPECT_FALSE(UserDefaults::standardUserDefaults().objectForKey(prefKey()).isValid());
    SearchWindowController::openWindow()->close();
    turn();
    editSearch();
    EXPECT_TRUE(SearchWindowController::openWindow());
    EXPECT_FALSE(FindWindowController::openWindow());
}

TEST_F(FindWindowTest, ThePanelsKeepTheirFieldsInStep) {
    FindWindowController* w = FindWindowController::showFindWindow();
    ASSERT_TRUE(w);
    FormWinType* form = formOf(w);
    const std::shared_ptr<search::FindData> find = w->findStruct();
    ASSERT_TRUE(form && find);

    // Date: a named range fills both dates; a typed date makes the range custom.
    auto* range = qobject_cast<QComboBox*>(viewOf(panelObj(form, search::kFindDateRange)));
    ASSERT_TRUE(range);
    range->setCurrentIndex(3); // This Month
    // Setting the index from code does not send activated, which QComboBox keeps for a choice made
    // by the user, so the signal is sent by hand. No filter was picked before this, so the test
    // also relies on a new window starting with the date panel.
    Q_EMIT range->activated(3);
    turn();
    EXPECT_EQ(find->crit->dateRange.code, 3);
    EXPECT_FALSE(find->crit->dateRange.from.IsZero());
    EXPECT_FALSE(find->crit->dateRange.to.IsZero());
    type(form, search::kFindDateFrom, QStringLiteral("03/02/2026"));
    EXPECT_EQ(find->crit->dateRange.code, 13);

    // Type: choice 1 is bit 0; the mask of a choice outside 1-32 is none.
    pickFilter(form, search::FindFilter::Type);
    auto* types = qobject_cast<QComboBox*>(viewOf(panelObj(form, search::kFindTypePick)));
    ASSERT_TRUE(types);
    types->setCurrentIndex(1);
    Q_EMIT types->activated(1);
    turn();
    EXPECT_EQ(find->crit->viewChoice, 1);
    // The mask is 1 shifted left by the choice less one, so choice 1 gives 1 and choice 2 would
    // give 2.
    EXPECT_EQ(find->crit->viewMask, 1);

    // Amount: any amount empties and disables the amount; another sign enables it.
    pickFilter(form, search::FindFilter::Amount);
    QWidget* amount = viewOf(panelObj(form, search::kFindAmount));
    ASSERT_TRUE(amount);
    EXPECT_FALSE(amount->isEnabled()) << "a panel opened on any amount starts with the amount off";
    click(viewOf(panelObj(form, 3574)));
    EXPECT_EQ(find->crit->amountRule, 2);
    EXPECT_TRUE(amount->isEnabled());
    type(form, search::kFindAmount, QStringLiteral("12.50"));
    // Makes sure there is an amount to lose. Without this, the empty amount after the click on the
    // any-amount button would prove nothing.
    EXPECT_FALSE(find->crit->amount.IsEmpty());
    auto* any = qobject_cast<QAbstractButton*>(viewOf(panelObj(form, search::kFindAnyAmount)));
    ASSERT_TRUE(any);
    click(any);
    EXPECT_EQ(find->crit->amountRule, 3);
    EXPECT_TRUE(find->crit->amount.IsEmpty());
    EXPECT_FALSE(amount->isEnabled());
    failShown();

    clickObj(form, search::kFindClose);
    EXPECT_FALSE(FindWindowController::openWindow()) << "Close closes the window";
}

TEST_F(FindWindowTest, TheSavedDesktopReopensTheFindAndRunsItWhenItHadRun) {
    // The first pass saves a window whose find has run. The second changes the memo to "ink" after
    // the find, so the saved criteria are newer than the results and the find must not run again
    // on reopening.
    for (const bool searched : {true, false}) {
        FindWindowController* w = FindWindowController::showFindWindow();
        ASSERT_TRUE(w);
        FormWinType* form = formOf(w);
        findByMemo(form, QStringLiteral("rent"));
        if (!searched)
            type(form, 3591, QStringLiteral("ink"));
        ASSERT_TRUE(SaveDesktop());
        ASSERT_TRUE(QueryCloseSystem(false, false, false));
        turn();
        // The old window has to be gone, or the lookup after reopening could return it and the
        // test would pass without anything being restored.
        ASSERT_FALSE(FindWindowController::openWindow());

        program.delegate().applicationOpenFile(companyFile());
        for (int i = 0; i < 4; ++i)
            turn();
        failShown();
        FindWindowController* again = FindWindowController::openWindow();
        ASSERT_TRUE(again) << searched;
        const std::shared_ptr<search::FindData> find = again->findStruct();
        EXPECT_EQ(find->crit->memo, searched ? QStringLiteral("rent") : QStringLiteral("ink"));
        EXPECT_EQ(find->searched, searched);
        // A desktop saved with a changed criterion brings back the text but no lines, even though
        // "ink" would match.
        EXPECT_EQ(FOTxlGetItemCount(find->results.get()) > 0, searched);
        again->performClose();
        turn();
    }
}

TEST_F(FindWindowTest, APayrollCheckIsListedForTheAdministratorAndPayrollRolesOnly) {
    Accnt wages;
    wages.name = QStringLiteral("Wages");
    wages.type = 12;
    wages.isPayrollAccount = true;
    const int16_t payroll = write(gpAccntList(), 0, wages);
    ASSERT_GT(payroll, 0);
    {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        // Pays 500.00 from Checking to the payroll account, which is what makes this a payroll
        // check. The search is made on its memo, a text that no other transaction has.
        ASSERT_GT(CreateSimpleTrans(*c, 3, DateType(9, 3, 126), checking, payroll, money(-50000), 0,
                                    QStringLiteral("salary March"), 0, 0),
                  0);
    }
    turn();
    UsersMgr& users = UsersMgr::sharedInstance();
    const std::shared_ptr<TFUserMO> administrator = users.currentUser();
    // Checking-account users may see checks, but not a payroll check.
    const RightsTable rights = users.rightsTable();
    // Changed in a copy, so the original table can be put back at the end.
    RightsTable withChecks = rights;
    withChecks.setRole(kCheckingAndCCRoleType, RoleRights{false, {{int(RightArea::TransactionView), 3}}});
    users.setRightsTable(withChecks);
    auto userWith = [](const QString& role) {
        auto u = std::make_shared<TFUserMO>();
        // The length of the role's name, padded to four digits, completes the last group of the
        // ID: a name of seven letters gives 0007. Roles whose names differ in length therefore get
        // different IDs.
        u->userUUID =
            QStringLiteral("{6b1c0e52-0d5e-4b7e-9a43-2c1d0f3e%1}").arg(role.size(), 4, 10, QLatin1Char('0'));
        u->roles = {TFRoleMO{role, role}};
        return u;
    };
    FindWindowController* w = FindWindowController::showFindWindow();
    ASSERT_TRUE(w);
    FormWinType* form = formOf(w);
    const std::shared_ptr<search::FindData> find = w->findStruct();
    const struct {
        std::shared_ptr<TFUserMO> user;
        bool listed;
    } cases[] = {
        {administrator, true}, {userWith(kPayrollRoleType), true}, {userWith(kCheckingAndCCRoleType), false}};
    for (const auto& c : cases) {
        // The user changes while the window stays open, so the rights that count are those of the
        // user at the time Find is pressed, not those of the user who opened the window.
        users.setCurrentUser(c.user);
        findByMemo(form, QStringLiteral("salary"));
        const int32_t count = FOTxlGetItemCount(find->results.get());
        EXPECT_EQ(count > 0, c.listed) << c.user->roles.front().roleType.toStdString();
        // The count is also shown when nothing is listed, as "0 matches found".
        EXPECT_EQ(FormWinGetObjTitle(form, search::kFindCount),
                  QStringLiteral("%1 matches found").arg(count));
        EXPECT_EQ(enabled(form, search::kFindGoTo), c.listed);
        EXPECT_EQ(enabled(form, search::kFindReport), c.listed);
        // The next find starts from a changed criterion.
        type(form, 3591, QString());
    }
    // The same user sees the checks of other accounts.
    users.setCurrentUser(userWith(kCheckingAndCCRoleType));
    findByMemo(form, QStringLiteral("rent"));
    EXPECT_GT(FOTxlGetItemCount(find->results.get()), 0);
    // The administrator has to be back before TearDown, which builds the preference key from the
    // current user.
    users.setCurrentUser(administrator);
    users.setRightsTable(rights);
}

TEST_F(FindWindowTest, TheDesktopBufferKeepsItsLimitAndTheTypeChoiceItsMask) {
    // Choice 32 reaches the top bit, so its mask is negative as an int32_t and is written through
    // an unsigned constant. Choices of 33 and more need a case of their own, because C++ does not
    // define a shift by 32 or more bits on a 32-bit value.
    const std::pair<int32_t, int32_t> masks[] = {{0, 0},  {1, 1},  {2, 2}, {32, int32_t(0x80000000u)},
                                                 {33, 0}, {40, 0}, {-1, 0}};
    for (const auto& [choice, mask] : masks)
        EXPECT_EQ(search::FindTypeMask(choice), mask) << choice;

    // A buffer up to the limit goes out and comes back whole; one byte more is neither saved nor read.
    for (const size_t size :
         {size_t(30001), size_t(search::kFindMaxBuffer), size_t(search::kFindMaxBuffer) + 1}) {
        search::FindBatchCommand out;
        out.setBuffer(std::vector<uint8_t>(size, 7), kByteOrderBig);
        const StoredBatchCommand stored = BatchStoreCommand(out, kByteOrderBig);
        const bool kept = size <= search::kFindMaxBuffer;
        // A buffer over the limit is dropped whole and not cut to fit, since part of a saved
        // criteria buffer could not be read back.
        EXPECT_EQ(size_t(stored.data.size()), kept ? size : 0) << size;
        search::FindBatchCommand in;
        uint16_t room = 0;
        auto* place = static_cast<uint8_t*>(in.GetReadBuffer(&room));
        // The read buffer has to be larger than the limit. Just then does the smaller of room and
        // size stay at limit + 1 in the last pass, so that the byte too many is really handed
        // over. It also keeps the size within uint16_t.
        ASSERT_GT(size_t(room), size_t(search::kFindMaxBuffer));
        std::fill(place, place + std::min<size_t>(room, size), uint8_t(7));
        in.ReleaseAndFlipReadBufferPtr(kHostByteOrder, uint16_t(std::min<size_t>(room, size)));
        EXPECT_EQ(in.buffer().size(), kept ? size : 0) << size;
    }

    // The criteria come back from their buffer; a damaged one changes nothing.
    TCritEditType crit;
    crit.memo = QStringLiteral("rent");
    crit.amountRule = 2;
    // The true is the searched flag, which travels in the buffer with the criteria and comes back
    // below in a variable that starts as false. Both calls must be given the same byte order.
    const std::vector<uint8_t> buffer = search::FindBufferFromCrit(crit, true, kByteOrderLittle);
    ASSERT_FALSE(buffer.empty());
    TCritEditType back;
    bool searched = false;
    ASSERT_TRUE(search::FindCritFromBuffer(back, buffer, kByteOrderLittle, &searched));
    EXPECT_EQ(back.memo, QStringLiteral("rent"));
    EXPECT_EQ(back.amountRule, 2);
    EXPECT_TRUE(searched);
    TCritEditType untouched;
    EXPECT_FALSE(
        search::FindCritFromBuffer(untouched, std::vector<uint8_t>(40, 0xff), kByteOrderLittle, &searched));
    EXPECT_TRUE(untouched.memo.isEmpty());
}

TEST_F(FindWindowTest, ScreenshotOfTheFindWindowWithResults) {
    FindWindowController* w = FindWindowController::showFindWindow();
    ASSERT_TRUE(w);
    findByMemo(formOf(w), QStringLiteral("rent"));
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    // The find above has already run at this point, so the test still exercises it when no folder
    // for pictures is set. GTEST_SKIP returns from the test.
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are written under the virtual display";
    QDir().mkpath(dir);
    ASSERT_TRUE(testsupport::SaveScreenshot(&main(), {}, dir + QStringLiteral("/find-window.png"), true));
    // The date panel with a named range.
    pickFilter(formOf(w), search::FindFilter::Date);
    auto* range = qobject_cast<QComboBox*>(viewOf(panelObj(formOf(w), search::kFindDateRange)));
    ASSERT_TRUE(range);
    range->setCurrentIndex(3);
    Q_EMIT range->activated(3);
    turn();
    ASSERT_TRUE(
        testsupport::SaveScreenshot(&main(), {}, dir + QStringLiteral("/find-window-dates.png"), true));
}

} // namespace

namespace {

// A line picked in the results does not stay highlighted over the lines of the next find: the list gives
// up its highlight, and takes it again when a line is clicked.
TEST_F(FindWindowTest, ANewFindDoesNotShowTheOldPickedLine) {
    FindWindowController* w = FindWindowController::showFindWindow();
    ASSERT_TRUE(w);
    FormWinType* form = formOf(w);
    const std::shared_ptr<search::FindData> find = w->findStruct();
    ASSERT_TRUE(form && find);
    findByMemo(form, QStringLiteral("rent"));
    auto* results = dynamic_cast<FOList*>(FormWinGetObj(form, search::kFindResults));
    ASSERT_TRUE(results && results->listObj());
    // Row 1 is clicked next, so at least two lines are needed. The two rent memos supply them.
    ASSERT_GE(FOTxlGetItemCount(find->results.get()), 2);
    QTest::mouseClick(viewOf(results), Qt::LeftButton, {}, rowPoint(results, 1));
    turn();
    ASSERT_EQ(find->findSelect, 1);
    ASSERT_TRUE(results->listObj()->active) << "a clicked list highlights its line";
    // "e" matches "January rent", "paper" and "February rent", so the new list again has a row 1.
    // A highlight kept from the old pick would therefore fall on a real line and be seen.
    type(form, 3591, QStringLiteral("e"));
    clickObj(form, search::kFindButton);
    EXPECT_FALSE(results->listObj()->active) << "no highlight over the new lines";
    EXPECT_FALSE(results->isListActive());
    // Another row than the first time, so findSelect going from 1 to 0 shows that this click was
    // taken.
    QTest::mouseClick(viewOf(results), Qt::LeftButton, {}, rowPoint(results, 0));
    turn();
    EXPECT_EQ(find->findSelect, 0);
    EXPECT_TRUE(results->listObj()->active);
    failShown();
}

// Tab leaves a date of the date filter for the next field, back-tab for the one before, and the last date
// leaves the filter for the buttons under the list.
TEST_F(FindWindowTest, TheDatesHandTheKeyboardOn) {
    FindWindowController* w = FindWindowController::showFindWindow();
    ASSERT_TRUE(w);
    FormWinType* form = formOf(w);
    ASSERT_TRUE(form);
    // Turns the focused widget into the ID of its form object, so that the checks do not depend on
    // which inner widget of a field holds the focus. It gives -1 when nothing has the focus or the
    // widget belongs to no form object.
    const auto focusedObj = [] {
        QWidget* focus = QApplication::focusWidget();
        FormObj* o = focus ? FormObjOf(focus) : nullptr;
        return o ? o->objID() : int16_t(-1);
    };
    QLineEdit* from = testsupport::LineEditOf(panelObj(form, search::kFindDateFrom));
    ASSERT_TRUE(from);
    from->setFocus();
    QTest::keyClicks(from, QStringLiteral("03/02/2026"));
    QTest::keyClick(from, Qt::Key_Tab);
    turn();
    EXPECT_EQ(focusedObj(), search::kFindDateTo);
    // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, so both are sent. The key goes
    // to whichever widget has the focus now, as it would from a keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    turn();
    EXPECT_EQ(focusedObj(), search::kFindDateFrom);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    turn();
    // The second of two Tabs: the first goes from the start date to the end date, and this one
    // leaves the end date.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    turn();
    EXPECT_EQ(focusedObj(), search::kFindFilters) << "out of the filter's panel";
    failShown();
}

} // namespace
