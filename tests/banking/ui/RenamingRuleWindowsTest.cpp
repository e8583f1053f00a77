// The renaming-rules window and the rule sheet from the program's start-up: Banking > Online Banking >
// Renaming Rules, the search, New, Edit and Delete with their checks, and the sheet and the window reached
// from the downloaded-transactions window.

#include "DLTWindowFixture.h"

#include "support/ModalRun.h"

#include "banking/ui/PayeeAliasWindows.h"
#include "entries/ui/TFComboBox.h"
#include "lists/engine/EdListEdit.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace bankingtest {
namespace {

using banking::PayeeAliasEdit;
using banking::PayeeAliasListController;

// Works on the company with downloaded transactions from the base class and adds helpers for the
// rules window and its modal sheet. The order is the same throughout: onSheet queues a script,
// then a button or menu item opens the sheet, the script runs inside the sheet's event loop, and
// the opening call returns once the sheet is gone. Results are then checked in the window's table,
// in the messages shown and by SQL on the company file.
class RenamingRuleWindowsTest : public DLTWindowCompany {
protected:
    // The rules window is reached through a static accessor and may be left open by a test. It is
    // closed here while its company still exists, before the base takes that down.
    void TearDown() override {
        if (PayeeAliasListController* w = PayeeAliasListController::existingInstance())
            w->close();
        turn();
        DLTWindowCompany::TearDown();
    }
    // Returns null when the menu item is missing or no window came up. Calling it with the window
    // already open gives the same window again.
    PayeeAliasListController* openRules() {
        QAction* item = menuItem("showPayeeAliases:");
        EXPECT_TRUE(item && item->isEnabled());
        if (!item)
            return nullptr;
        item->trigger();
        settle();
        return PayeeAliasListController::existingInstance();
    }
    // Reads the model the table itself shows, so the order and the search filter are those on
    // screen. Column 0 holds the payee text and column 2 the resulting name or Don't Rename.
    static QStringList shownTexts(PayeeAliasListController& w, int column = 0) {
        QStringList out;
        for (int row = 0; row < w.tableView()->model()->rowCount(); ++row)
            out << w.tableView()->model()->index(row, column).data().toString();
        return out;
    }
    // Picks the first row with that payee text and clicks its middle. It does not scroll, so the
    // row has to be within the visible part of the table. The assertion ends this helper, not the
    // calling test.
    static void selectRule(PayeeAliasListController& w, const QString& text) {
        const QStringList texts = shownTexts(w);
        ASSERT_TRUE(texts.contains(text)) << text.toStdString();
        const QModelIndex index = w.tableView()->model()->index(int(texts.indexOf(text)), 0);
        QTest::mouseClick(w.tableView()->viewport(), Qt::LeftButton, {},
                          w.tableView()->visualRect(index).center());
        turn();
    }
    // Runs the script on the rule sheet when it comes up; a sheet still open afterwards is cancelled.
    static void onSheet(std::function<void(PayeeAliasEdit&)> script) {
        // The script is copied into the callback because it runs after onSheet has returned.
        // Locals that a test's script captures by reference must live until the call that opens
        // the sheet comes back.
        testsupport::whenModalRuns<PayeeAliasEdit>(
            [](QWidget* w) { return qobject_cast<PayeeAliasEdit*>(w); },
            [script](PayeeAliasEdit& sheet) {
                script(sheet);
                // A sheet left open would keep the call that opened it from returning. Scripts
                // here rely on this to end a sheet they have no more use for, and nothing they
                // changed is saved then.
                if (sheet.isVisible())
                    sheet.reject();
            });
    }
    static void typeName(PayeeAliasEdit& sheet, const char* name) {
        sheet.nameBox()->setFocus();
        // Selecting all first makes the typed text replace what the box holds.
        sheet.nameBox()->selectAll();
        QTest::keyClicks(sheet.nameBox(), QLatin1String(name));
        // Tab leaves the box and so completes the entry. A name that is not in the list raises its
        // question during this helper, so an answer has to be queued before calling it.
        QTest::keyClick(sheet.nameBox(), Qt::Key_Tab);
        turn();
    }
    static void chooseKind(PayeeAliasEdit& sheet, int kind) {
        // Looks the kind up by its data, not its position. A kind the pop-up lacks gives -1, which
        // would leave nothing selected.
        sheet.kindPopup()->setCurrentIndex(sheet.kindPopup()->findData(kind));
    }
    static void typePayee(PayeeAliasEdit& sheet, const char* text) {
        sheet.payeeField()->selectAll();
        QTest::keyClicks(sheet.payeeField(), QLatin1String(text));
    }
    // Deletes through the list engine and not through a window, so it can be called while a modal
    // sheet is open. The edit connection lives for this one deletion, and the result tells whether
    // the name was removed.
    static bool removeName(int16_t name, int16_t view) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        const bool done = EdListDoDelete(gpNameList(), view, name, false, false, nullptr, c.get(), nullptr);
        settle();
        return done;
    }
    // On the button's circle: its text does not reach across the row.
    static void pick(QRadioButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        turn();
    }
    // A click on a disabled button does nothing, and a refused save leaves the sheet open, so
    // callers check isVisible afterwards to learn what happened.
    static void clickOK(PayeeAliasEdit& sheet) {
        QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
        turn();
    }
};

TEST_F(RenamingRuleWindowsTest, TheSearchAndTheChecksOfNewAndEditedRules) {
    const int16_t mart = addName("Mart Foods", 1);
    ASSERT_GT(mart, 0);
    // The rules differ in what a search can find: the payee text, the resulting name, or a rule
    // without a name that never renames.
    rule("SMART SHOP 12", bean);
    rule("coffee", mart);
    rule("walmart", 0, true);
    rule("BEAN", bean);
    PayeeAliasListController* w = openRules();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("Renaming Rules"));
    EXPECT_TRUE(CompanyWindowArea::subWindowOf(w->widget())) << "a window of the company";
    EXPECT_EQ(shownTexts(*w).size(), 4);
    EXPECT_EQ(shownTexts(*w, 2).first(), QStringLiteral("Bean Co")) << "by the name shown";
    EXPECT_TRUE(shownTexts(*w, 2).contains(QStringLiteral("Don't Rename")));
    // No rule is selected yet, so there is nothing to edit.
    EXPECT_FALSE(w->editButton()->isEnabled());

    QTest::keyClicks(w->searchField(), QStringLiteral("mart"));
    turn();
    // Two rules match by payee text, and coffee matches by its resulting name, Mart Foods; BEAN
    // with Bean Co matches by neither. The order follows the name shown: Bean Co, Don't Rename,
    // Mart Foods.
    EXPECT_EQ(shownTexts(*w), QStringList({"SMART SHOP 12", "walmart", "coffee"}));
    w->searchField()->clear();
    turn();
    ASSERT_EQ(shownTexts(*w).size(), 4);

    // ACME begins-with is saved; acme contains is the same payee text.
    onSheet([&](PayeeAliasEdit& sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("New Renaming Rule"));
        EXPECT_EQ(sheet.kindPopup()->currentData().toInt(), banking::kMatchContains);
        // OK stays off for an empty new rule and is on once payee and name are filled in.
        EXPECT_FALSE(sheet.okButton()->isEnabled());
        typePayee(sheet, "ACME");
        chooseKind(sheet, banking::kMatchBeginsWith);
        typeName(sheet, "Corner Grocer");
        EXPECT_TRUE(sheet.okButton()->isEnabled());
        clickOK(sheet);
        EXPECT_FALSE(sheet.isVisible());
    });
    // Returns after the sheet has closed, so the query below already sees the saved rule.
    press(w->newButton());
    // Columns come back joined by bars. The join also proves that the rule points at an existing
    // name, since a rule without a result would give no row; the 0 is what begins-with is stored
    // as.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT r.ZINPUTNAME, r.ZMATCHPATTERN, n.ZNAME FROM ZPAYEEALIAS r JOIN ZNAMES n "
                           "ON n.Z_PK = r.ZRESULT WHERE r.ZINPUTNAME = 'ACME'")),
        QStringLiteral("ACME|0|Corner Grocer"));
    EXPECT_TRUE(shownTexts(*w).contains(QStringLiteral("ACME")));
    failShown();

    // Counted after ACME was saved, so that the refused rules below can be told from it.
    const QString before = sql(QStringLiteral("SELECT count(*) FROM ZPAYEEALIAS"));
    onSheet([&](PayeeAliasEdit& sheet) {
        // Differs from the saved ACME in letter case and in kind, contains against begins-with.
        // Neither makes it a new payee, so the check compares the text alone and ignores case.
        typePayee(sheet, "acme");
        typeName(sheet, "Bean Co");
        clickOK(sheet);
        EXPECT_TRUE(sheet.isVisible()) << "refused";
        EXPECT_EQ(shownMessages(),
                  QStringList({"You have already created a renaming rule for this downloaded payee."}));
        // Three spaces leave OK enabled; they are refused when the sheet saves. The single message
        // expected below also shows that shownMessages returns what came since it was last called.
        typePayee(sheet, "   ");
        clickOK(sheet);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(shownMessages(),
                  QStringList({"You cannot create a renaming rule with only spaces in the payee."}));
    });
    press(w->newButton());
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZPAYEEALIAS")), before)
        << "nothing of a cancelled sheet";

    // Editing a rule without changing its text is no duplicate of itself; Cancel reverts what changed.
    selectRule(*w, QStringLiteral("ACME"));
    onSheet([&](PayeeAliasEdit& sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Edit Renaming Rule"));
        EXPECT_EQ(sheet.payeeField()->text(), QStringLiteral("ACME"));
        EXPECT_EQ(sheet.kindPopup()->currentData().toInt(), banking::kMatchBeginsWith);
        EXPECT_EQ(sheet.nameBox()->text(), QStringLiteral("Corner Grocer"));
        EXPECT_TRUE(sheet.okButton()->isEnabled());
        // Two changes are made and then cancelled; the stored row must still read 0 for the kind
        // and 0 for never renaming.
        chooseKind(sheet, banking::kMatchExactly);
        pick(sheet.neverRenameButton());
        sheet.reject();
    });
    press(w->editButton());
    EXPECT_EQ(
        sql(QStringLiteral("SELECT ZMATCHPATTERN, ZNEVERRENAME FROM ZPAYEEALIAS WHERE ZINPUTNAME = 'ACME'")),
        QStringLiteral("0|0"));
    onSheet([&](PayeeAliasEdit& sheet) {
        chooseKind(sheet, banking::kMatchEndsWith);
        clickOK(sheet);
        EXPECT_FALSE(sheet.isVisible()) << "no duplicate of itself";
    });
    // ACME is not selected again: the row chosen before the cancelled edit must still be selected
    // for this to open the same rule.
    press(w->editButton());
    // Ends-with is stored as 1, so the row has changed from the 0 it had since it was created.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZMATCHPATTERN FROM ZPAYEEALIAS WHERE ZINPUTNAME = 'ACME'")),
              QStringLiteral("1"));
    failShown();
}

// A name the list does not hold yet, added from the sheet: Quick Add asks the kind of the new name in a
// window that opens above the sheet and takes the keys the window system hands it.
TEST_F(RenamingRuleWindowsTest, QuickAddFromTheSheetAsksTheNamesKindAboveIt) {
    PayeeAliasListController* w = openRules();
    ASSERT_NE(w, nullptr);
    // Set by the timer below and checked at the end. Without it, a window that never appeared
    // would leave the checks in the timer unrun and the test could still pass them by.
    bool asked = false;
    onSheet([&](PayeeAliasEdit& sheet) {
        typePayee(sheet, "CORNER CAFE");
        // The kind's window: checked, then answered by Return as the window system delivers it, once the
        // window system has made it the active window (keys go nowhere else). One that never becomes
        // active is let go after 10 s so that the test goes on.
        auto* poll = new QTimer(&sheet);
        // A timer is needed because typeName does not return while the kind's window runs. It
        // belongs to the sheet and so cannot outlast it.
        poll->setInterval(20);
        // Shared and captured by value, so the count carries over from tick to tick.
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [&, poll, tries] {
            for (QWidget* v : QApplication::allWidgets()) {
                // The window is recognised by a visible form that holds object 10201; other
                // widgets and forms are passed over.
                FormWinType* form = v->isVisible() ? FormWinFromWindow(v) : nullptr;
                if (!form || !FormWinGetObj(form, 10201))
                    continue;
                QWidget* kind = v->window();
                // While the window is inactive, the count rises once per tick: 500 ticks of 20 ms
                // make the 10 s. At the 500th the condition fails, the code goes on, and the
                // expectation below reports the inactive window instead of the test hanging.
                if (!kind->isActiveWindow() && ++*tries < 500)
                    return;
                // Stopped before the key is sent, so that a further tick cannot find the same
                // window and answer it twice.
                poll->stop();
                asked = true;
                EXPECT_TRUE(kind->isActiveWindow()) << "the kind's window never took the keyboard";
                EXPECT_NE(kind, &main()) << "a window of its own, not one of the company's window area";
                EXPECT_EQ(QApplication::activeModalWidget(), kind);
                ASSERT_TRUE(kind->windowHandle());
                EXPECT_EQ(kind->windowHandle()->transientParent(), sheet.windowHandle())
                    << "kept above the sheet";
                // Closing the form may destroy the widget, so it is held by a pointer that turns
                // null, and the form is looked up again after the key.
                const QPointer<QWidget> live(v);
                // Sent to the window and not to a widget, so the key takes the route through the
                // window's focus that a real one takes.
                QTest::keyClick(kind->windowHandle(), Qt::Key_Return);
                // Return answers the window at once: its run is ended before the key returns.
                if (FormWinType* still = live ? FormWinFromWindow(live) : nullptr;
                    still && FormWinGetMgr(still)->modalResult == 0) {
                    ADD_FAILURE() << "Return did not close the kind's window";
                    // Ends the form's run by force; otherwise typeName would wait for it for ever.
                    FormWinAbort(still);
                }
                return;
            }
        });
        // Has to be running before the name is typed, since the question and the kind's window
        // both come up within typeName.
        poll->start();
        // Name Not Found: Quick Add.
        alerts.answer(1);
        typeName(sheet, "Corner Cafe");
        // Covers the case that the kind's window never came, when the timer would still be
        // polling.
        poll->stop();
        // One message, the question about the unknown name; the kind's window is a form and is not
        // counted among the alerts.
        EXPECT_EQ(shownMessages().size(), 1);
        EXPECT_TRUE(sheet.okButton()->isEnabled());
        clickOK(sheet);
    });
    press(w->newButton());
    EXPECT_TRUE(asked);
    // The new name is stored with type 1, although the test chose no kind and merely pressed
    // Return.
    EXPECT_EQ(sql(QStringLiteral("SELECT n.ZNAME, n.ZTYPE FROM ZPAYEEALIAS r JOIN ZNAMES n ON n.Z_PK = "
                                 "r.ZRESULT WHERE r.ZINPUTNAME = 'CORNER CAFE'")),
              QStringLiteral("Corner Cafe|1"));
}

TEST_F(RenamingRuleWindowsTest, NeverRenamingAndNamesThatAreGone) {
    const int16_t gone = addName("Gone Goods", 1);
    ASSERT_GT(gone, 0);
    rule("GONE GOODS", gone);
    PayeeAliasListController* w = openRules();
    ASSERT_NE(w, nullptr);

    onSheet([&](PayeeAliasEdit& sheet) {
        typePayee(sheet, "TOLL ROAD");
        pick(sheet.neverRenameButton());
        EXPECT_TRUE(sheet.neverRenameButton()->isChecked());
        // Don't Rename makes a result name unnecessary, and the row is stored with the flag set
        // and no result, read back as 1|1.
        EXPECT_TRUE(sheet.okButton()->isEnabled()) << "no name needed";
        clickOK(sheet);
        EXPECT_FALSE(sheet.isVisible());
    });
    press(w->newButton());
    EXPECT_EQ(sql(QStringLiteral("SELECT ZNEVERRENAME, ZRESULT IS NULL FROM ZPAYEEALIAS WHERE ZINPUTNAME = "
                                 "'TOLL ROAD'")),
              QStringLiteral("1|1"));
    // Both columns are read with no change in between, so the payee's position in one list is its
    // row in the other.
    const QStringList payees = shownTexts(*w);
    EXPECT_EQ(shownTexts(*w, 2)[payees.indexOf(QStringLiteral("TOLL ROAD"))], QStringLiteral("Don't Rename"));

    // Back to renaming: OK waits for a name chosen again.
    selectRule(*w, QStringLiteral("GONE GOODS"));
    // The rule still has its name here, so OK starts enabled. Going to Don't Rename and back drops
    // that name as the result even though its text stays in the box.
    onSheet([&](PayeeAliasEdit& sheet) {
        ASSERT_TRUE(sheet.okButton()->isEnabled());
        pick(sheet.neverRenameButton());
        EXPECT_TRUE(sheet.okButton()->isEnabled());
        pick(sheet.renameButton());
        EXPECT_FALSE(sheet.okButton()->isEnabled()) << "even with the rule's name in the box";
        typeName(sheet, "Bean Co");
        EXPECT_TRUE(sheet.okButton()->isEnabled());
        // The chosen name is deleted while the sheet is open.
        EXPECT_TRUE(removeName(bean, 4));
        // No key was typed and no button pressed since the deletion: the sheet has to follow
        // changes of the name list by itself.
        EXPECT_FALSE(sheet.okButton()->isEnabled());
        // Its checks say so too, and empty the box.
        EXPECT_FALSE(sheet.save());
        EXPECT_EQ(shownMessages(), QStringList({"The output name is no longer valid."}));
        EXPECT_TRUE(sheet.nameBox()->text().isEmpty());
    });
    press(w->editButton());
    failShown();

    // The result name deleted: the rule opens with OK disabled until a name or Don't Rename is chosen.
    ASSERT_TRUE(removeName(gone, 2));
    selectRule(*w, QStringLiteral("GONE GOODS"));
    // Now the name is gone before the sheet opens, unlike above. The box comes up empty, and
    // choosing another name gives the rule a result again.
    onSheet([&](PayeeAliasEdit& sheet) {
        EXPECT_FALSE(sheet.okButton()->isEnabled());
        EXPECT_TRUE(sheet.nameBox()->text().isEmpty());
        typeName(sheet, "Corner Grocer");
        EXPECT_TRUE(sheet.okButton()->isEnabled());
        clickOK(sheet);
        EXPECT_FALSE(sheet.isVisible());
    });
    press(w->editButton());
    EXPECT_EQ(
        sql(QStringLiteral("SELECT n.ZNAME FROM ZPAYEEALIAS r JOIN ZNAMES n ON n.Z_PK = r.ZRESULT WHERE "
                           "r.ZINPUTNAME = 'GONE GOODS'")),
        QStringLiteral("Corner Grocer"));
    failShown();
}

TEST_F(RenamingRuleWindowsTest, FromTheDownloadedTransactionsWindow) {
    // The rule's payee is part of R1's text, BEAN CO 77, so R1 is renamed; U1's HARBOR PARKING
    // matches no rule.
    rule("BEAN CO", bean);
    download("R1", -450, QDate(2024, 1, 5), "BEAN CO 77");
    download("U1", -120, QDate(2024, 1, 6), "HARBOR PARKING");
    DLTWindowController* dlt = openWindow();
    ASSERT_NE(dlt, nullptr);
    chooseAccount(*dlt, QStringLiteral("Checking"));
    settle();
    ASSERT_EQ(dlt->model().arrayController().rowCount(), 2);

    // Edit Rule of the renamed row's pull-down opens the sheet on this window.
    clickRow(*dlt, "R1");
    ASSERT_NE(dlt->renamePopup(), nullptr);
    QAction* editRule = dlt->renamePopup()->menu()->findChild<QAction*>(QStringLiteral("editRule"));
    ASSERT_TRUE(editRule && editRule->isEnabled());
    bool edited = false;
    // The script just looks; onSheet cancels the sheet, so the rule is unchanged for the steps
    // below.
    onSheet([&](PayeeAliasEdit& sheet) {
        edited = true;
        // Opened from this pull-down, the sheet belongs to the downloads window; the rules window
        // need not be open for it.
        EXPECT_EQ(sheet.parentWidget(), dlt->widget());
        EXPECT_EQ(sheet.payeeField()->text(), QStringLiteral("BEAN CO"));
    });
    editRule->trigger();
    EXPECT_TRUE(edited);

    // The toolbar's Renaming Rules; New takes the payee of the selected row that no rule renames.
    clickRow(*dlt, "U1");
    auto* toolbar = dlt->widget()->findChild<QToolBar*>(QStringLiteral("DLTToolbar"));
    ASSERT_NE(toolbar, nullptr);
    QAction* rules = toolbar->findChild<QAction*>(QStringLiteral("showRenamingRules:"));
    ASSERT_NE(rules, nullptr);
    rules->trigger();
    settle();
    PayeeAliasListController* w = PayeeAliasListController::existingInstance();
    ASSERT_NE(w, nullptr);
    onSheet([&](PayeeAliasEdit& sheet) {
        // The payee comes from the row selected in the downloads window, although New is pressed
        // in the rules window. The sheet is then cancelled, so no rule for it is stored.
        EXPECT_EQ(sheet.payeeField()->text(), QStringLiteral("HARBOR PARKING"));
        if (const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            EXPECT_TRUE(testsupport::SaveScreenshot(
                &main(), {&sheet}, folder + QStringLiteral("/renaming-rules-sheet.png"), true));
        }
    });
    press(w->newButton());

    // Delete: nothing selected asks nothing; Cancel keeps the rule; OK removes it from the file and the rows.
    w->deleteSelected();
    // A question would come from a timer, so its absence can be judged only after giving it time
    // to appear.
    QTest::qWait(200);
    EXPECT_TRUE(shownMessages().isEmpty());
    selectRule(*w, QStringLiteral("BEAN CO"));
    // Answer 2 is Cancel, and it must be queued before the button is pressed.
    alerts.answer(2);
    press(w->deleteButton());
    // The question comes from a timer: waited for, however long the machine takes.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !alerts.shown.isEmpty(); }, 60000));
    EXPECT_EQ(shownMessages(), QStringList({"Delete the selected renaming rule?"}));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZPAYEEALIAS WHERE ZINPUTNAME = 'BEAN CO'")),
              QStringLiteral("1"));
    selectRule(*w, QStringLiteral("BEAN CO"));
    // No answer is queued this time, and the question is taken as confirmed.
    press(w->deleteButton());
    // Waits for a new question; this works because shownMessages emptied the list after the first
    // one.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !alerts.shown.isEmpty(); }, 60000));
    settle();
    EXPECT_EQ(shownMessages(), QStringList({"Delete the selected renaming rule?"}));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZPAYEEALIAS WHERE ZINPUTNAME = 'BEAN CO'")),
              QStringLiteral("0"));
    EXPECT_FALSE(shownTexts(*w).contains(QStringLiteral("BEAN CO")));
    // The open downloads window must follow the deletion: the row loses both the rule's ID and the
    // name it was given.
    EXPECT_TRUE(rowOf(dlt->model(), "R1")->payeeAliasID.isNull());
    EXPECT_TRUE(rowOf(dlt->model(), "R1")->payeeAliasName.isEmpty());
}

TEST_F(RenamingRuleWindowsTest, OnlyAUserWithTheRightOpensTheRules) {
    // The current user is shared by the whole program, so it is kept here and put back before the
    // checks that follow, among them an assertion that can leave the test early.
    const auto before = UsersMgr::sharedInstance().currentUser();
    auto clerk = std::make_shared<TFUserMO>();
    clerk->userUUID = QStringLiteral("C-1");
    clerk->roles = {TFRoleMO{QStringLiteral("ar"), QStringLiteral("Receivables")}};
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    // The item can still be triggered by this user; the refusal comes as a message when it is, and
    // no window is made.
    menuItem("showPayeeAliases:")->trigger();
    turn();
    UsersMgr::sharedInstance().setCurrentUser(before);
    EXPECT_EQ(PayeeAliasListController::existingInstance(), nullptr);
    EXPECT_EQ(shownMessages(), QStringList({"You don't have access to online banking."}));
    ASSERT_NE(openRules(), nullptr);
    EXPECT_EQ(openRules(), PayeeAliasListController::existingInstance()) << "one window";

    // The Edit menu's New and Delete act on the rules while the window is in front.
    QAction* newItem = main().findChild<QAction*>(QStringLiteral("command116"));
    QAction* deleteItem = main().findChild<QAction*>(QStringLiteral("command117"));
    ASSERT_TRUE(newItem && deleteItem);
    // The action's parent is the menu that holds it, which spares looking the Edit menu up by
    // name.
    auto* menu = qobject_cast<QMenu*>(newItem->parent());
    ASSERT_NE(menu, nullptr);
    // Showing the menu is what brings its items up to date with the window in front. Unlike exec,
    // popup returns at once, so the texts can be read while it is open.
    menu->popup(QPoint(10, 10));
    turn();
    EXPECT_EQ(newItem->text(), QStringLiteral("New Rule"));
    EXPECT_EQ(deleteItem->text(), QStringLiteral("Delete Rule"));
    EXPECT_FALSE(deleteItem->isEnabled()) << "no rule selected";
    // Put away before the item is triggered, so that the open menu does not hold the mouse and
    // keys when the sheet comes up.
    menu->hide();
    turn();
    bool asked = false;
    // Records that the sheet for a new rule came up; onSheet cancels it, so no rule is added.
    onSheet([&](PayeeAliasEdit& sheet) {
        asked = true;
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("New Renaming Rule"));
    });
    newItem->trigger();
    settle();
    EXPECT_TRUE(asked);
}

} // namespace
} // namespace bankingtest
