// The Edit menu's Transaction History on a real register: with the main window's menus in front and the
// register behind, the item follows the register's selected line (on for the invoice, off on the blank
// line) and choosing it opens the history window of that invoice with its two payments. Under the
// virtual display (tests labelled screenshot) a picture of the menu over the register and one of the
// history window go to screenshots/.

#include "FormTestSupport.h"
#include "QtFormObjects.h"
#include "support/BridgeDocument.h"
#include "transactions/TxListFixture.h"

#include "app/document/AppObject.h"
#include "app/document/DocActions.h"
#include "app/document/MenuCommands.h"
#include "app/ui/MainMenus.h"
#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "forms/FormWin.h"
#include "objects/StoreSaveBridge.h"
#include "printing/engine/DrawingObjects.h"
#include "registers/FOReg.h"
#include "registers/RegKeys.h"
#include "registers/RegObj.h"
#include "registers/RegWindows.h"
#include "registers/TransHistoryWin.h"
#include "registers/ui/RegHostQt.h"
#include "support/Screenshot.h"
#include "transactions/actions/TransHistory.h"
#include "transactions/engine/Links.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace txntest;

namespace {

// Runs the real menus, register and history window on a small company file. Setup replaces several
// process-wide hooks and services, so teardown has to put them back or later tests would inherit
// them.
class HistoryMenuTest : public CritTest {
protected:
    static void SetUpTestSuite() { CQ_Init(); }
    void SetUp() override {
        CritTest::SetUp();
        TxListInit();
        ASSERT_TRUE(TxListInitMod());
        defaults = std::make_unique<QTemporaryDir>();
        // Settings go to a file in a temporary folder, so the run neither reads nor changes the
        // user's own.
        UserDefaults::standardUserDefaults().setStorageFile(
            defaults->filePath(QStringLiteral("defaults.ini")));
        qtForms.emplace();
        RegisterRegFormObject();
        RegInitMod();
        InstallRegHostQt();
        // The hooks and services are copied before the install call below, which would otherwise
        // leave nothing original to restore.
        savedHistoryHooks = tHistWindowHooks();
        savedHistoryServices = tHistWindowServices();
        THistWindowInstall();
        savedUser = UsersMgr::sharedInstance().currentUser();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        // The bridge works on this document wrapper, so the wrapper is created first and must
        // outlive it.
        document = std::make_unique<testsupport::BridgeDocument>(*doc);
        bridge = std::make_unique<objects::StoreSaveBridge>(*document);
        bridge->observeCoreDataContextNotifications();

        main.emplace();
        main->setWindowTitle(QStringLiteral("Tallyfold"));
        main->resize(640, 80);
        InstallMainMenus(*main);
        fill();
    }
    void TearDown() override {
        // Windows go first, while the form objects, hooks and lists they depend on still exist.
        // The loop runs over a list returned by value, so destroying a form does not disturb the
        // iteration itself.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* form = FormWinFromWindow(w); form && THistOf(form))
                FormWinDestroy(form);
        // Looks up again after each destroy, until no register window is found.
        while (FormWinType* form = RegFindWindow(false, 11))
            FormWinDestroy(form);
        QApplication::processEvents();
        main.reset();
        // The bridge is released before the deferred work is drained, and the document it refers
        // to stays until the fixture is destroyed.
        bridge.reset();
        RunLoop::drainDeferred();
        // Handlers, services and router are shared by the whole process, and the menus installed
        // in setup registered with them; they are emptied once the main window is gone.
        MenuCommandHandlers::shared().clear();
        ResetMenuCommandServices();
        CommandRouter::shared() = CommandRouter();
        tHistWindowHooks() = savedHistoryHooks;
        tHistWindowServices() = savedHistoryServices;
        RegEditing() = RegDefaultEditing();
        RegServices() = {};
        UsersMgr::sharedInstance().setCurrentUser(savedUser);
        qtForms.reset();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        // From here the steps undo the start of setup in reverse, with the base fixture last.
        TxListTermMod();
        TxListFini();
        CritTest::TearDown();
    }

    // An invoice of 100.00 to name 1 in account 11, paid by 60.00 and then 40.00.
    void fill() {
        // Receives the record numbers of the invoice's lines in the order given, so the first is
        // the line on account 11, the one the register selects.
        std::vector<uint32_t> lines;
        invoice =
            put(4, DateType(2, 3, 124), {{11, 10000, 1, 0, 0, QStringLiteral("1042")}, {12, -10000}}, &lines);
        invoiceLine = lines[0];
        payment1 = put(7, DateType(10, 3, 124), {{12, -6000, 1, 0, 0, QStringLiteral("881")}, {11, 6000}});
        payment2 = put(7, DateType(20, 3, 124), {{12, -4000, 1, 0, 0, QStringLiteral("907")}, {11, 4000}});
        // Both links are written in one store transaction, and ending it must report no error.
        // They tie the payments to the invoice and give the history its two rows.
        ASSERT_TRUE(store::BeginTransaction(*edit));
        writeLink(invoice, payment1, kLinkInvoiceToPayment, -6000, DateType(10, 3, 124));
        writeLink(invoice, payment2, kLinkInvoiceToPayment, -4000, DateType(20, 3, 124));
        EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());
    }

    // Null when the form has no grid object or when that object is of another type, so callers can
    // test one result.
    static RegObj* gridOf(FormWinType* form) {
        auto* grid = dynamic_cast<FOReg*>(FormWinGetObj(form, kRegObjGrid));
        return grid ? grid->regObj() : nullptr;
    }

    // Waits until the window system really makes the window active, because the menus choose their
    // target by window order. A failed assertion here leaves only this helper; the calling test
    // carries on.
    static void activate(QWidget* window) {
        window->show();
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QApplication::processEvents();
    }

    // Searches direct children only, so a nested menu of the same name is not picked up.
    QMenu* editMenu() const {
        return main->menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"), Qt::FindDirectChildrenOnly);
    }
    // Finds the item by its object name, which carries the command number 121. Null when the menu
    // or the item is absent.
    QAction* historyItem() const {
        QMenu* menu = editMenu();
        return menu ? menu->findChild<QAction*>(QStringLiteral("command121")) : nullptr;
    }
    // The item as the user finds it: the Edit menu validated as it opens.
    bool historyItemEnabled() {
        QMenu* menu = editMenu();
        EXPECT_TRUE(menu);
        // An expectation records the failure but does not return, so the null pointer needs its
        // own exit.
        if (!menu)
            return false;
        // Sends the signal a menu gives before opening, which runs the validation without showing
        // anything. Reading the item without this would give the state left by the previous
        // validation.
        Q_EMIT menu->aboutToShow();
        QAction* item = historyItem();
        return item && item->isEnabled();
    }

    // Invisible windows are passed over, so a null result means that no history is on screen.
    static FormWinType* historyWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* form = FormWinFromWindow(w); form && THistOf(form) && w->isVisible())
                return form;
        return nullptr;
    }

    // The register of account 11 with the invoice's line selected, behind the main window.
    FormWinType* registerOnTheInvoice() {
        // This helper returns a value, so the fatal assertions cannot be used in it; failures are
        // recorded and null is returned for the caller to assert on.
        FormWinType* form = RegAccnt(11);
        EXPECT_TRUE(form);
        if (!form)
            return nullptr;
        auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        activate(window);
        RegObj* reg = gridOf(form);
        EXPECT_TRUE(reg && reg->txList);
        if (!reg)
            return nullptr;
        EXPECT_TRUE(reg->atEndTx) << "the blank line is selected as the register opens";
        return form;
    }

    // Record numbers filled in by fill(). The payments and the invoice are whole transactions,
    // while invoiceLine is a single line, the kind of number the register selects by.
    uint32_t invoice = 0, invoiceLine = 0, payment1 = 0, payment2 = 0;
    std::unique_ptr<QTemporaryDir> defaults;
    // Optional, so that setup decides when it starts and teardown can end it after the forms are
    // destroyed but before the lists are closed.
    std::optional<ScopedQtFormObjects> qtForms;
    std::unique_ptr<testsupport::BridgeDocument> document;
    std::unique_ptr<objects::StoreSaveBridge> bridge;
    std::optional<QMainWindow> main;
    THistWindowHooks savedHistoryHooks;
    THistWindowServices savedHistoryServices;
    std::shared_ptr<TFUserMO> savedUser;
    ScriptedAlertPresenter alerts;
    // Declared after the presenter it points to, so it is destroyed first and never refers to a
    // dead one.
    ScopedAlertPresenter alertScope{&alerts};
};

TEST_F(HistoryMenuTest, TheEditMenusItemFollowsTheRegisterLineAndOpensItsHistory) {
    ASSERT_TRUE(historyItem()) << "the Edit menu has Transaction History";
    EXPECT_EQ(historyItem()->text(), QStringLiteral("Transaction History"));
    // Only the main window is open at this point, which gives the item nothing to act on.
    activate(&*main);
    EXPECT_FALSE(historyItemEnabled()) << "no window for it to act on";

    FormWinType* form = registerOnTheInvoice();
    ASSERT_TRUE(form);
    RegObj* reg = gridOf(form);
    // The user goes to the menus: the main window is key, the register just behind it.
    activate(&*main);
    EXPECT_FALSE(historyItemEnabled()) << "the blank line has no history";
    // Choosing the disabled item has to be refused as well, not just shown grey, and must open no
    // window.
    EXPECT_FALSE(TriggerMenuAction(historyItem()));
    EXPECT_EQ(historyWindow(), nullptr);

    // On the invoice's line the item is on and opens the invoice's history.
    ASSERT_TRUE(RegObjGotoTarg(reg, invoiceLine, true, nullptr));
    QApplication::processEvents();
    // Confirms the selection has left the blank line, without which the enabled item below would
    // prove nothing.
    ASSERT_FALSE(reg->atEndTx);
    ASSERT_EQ(uint32_t(reg->curTargNum), invoiceLine);
    activate(&*main);
    // The main window has the focus, yet the commands resolve to the register behind it.
    EXPECT_EQ(menuCommandServices().keyWindow(), FormWinGetWindow(form)) << "the window the menus are for";
    EXPECT_TRUE(historyItemEnabled());
    historyItem()->trigger();
    QApplication::processEvents();
    FormWinType* history = historyWindow();
    ASSERT_TRUE(history);
    EXPECT_TRUE(alerts.shown.isEmpty());
    THist* hist = THistOf(history);
    ASSERT_TRUE(hist);
    // The history is opened for the selected line's record number, not for that of its
    // transaction.
    EXPECT_EQ(hist->recNum, invoiceLine);
    ASSERT_EQ(hist->rows.size(), 2u);
    EXPECT_EQ(hist->rows[0].master, payment1);
    // The balance is what remains after the row's payment: 10000 less 6000 leaves 4000, and the
    // second payment of 4000 brings it to 0.
    EXPECT_EQ(hist->rows[0].balance, Money(4000));
    EXPECT_EQ(hist->rows[1].master, payment2);
    EXPECT_EQ(hist->rows[1].balance, Money(0));
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(history));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Transaction History: Invoice"));
    // The name is shown only: a plain field, without the button of a list.
    FormObj* name = FormWinGetObj(history, 7701);
    ASSERT_TRUE(name && name->viewer());
    // The viewer could be a combo box itself or a container holding one, so both are ruled out.
    EXPECT_EQ(qobject_cast<QComboBox*>(name->viewer()), nullptr);
    EXPECT_EQ(name->viewer()->findChild<QComboBox*>(), nullptr);
    auto* nameText = qobject_cast<QLineEdit*>(name->viewer());
    ASSERT_TRUE(nameText);
    EXPECT_FALSE(nameText->text().isEmpty());
    EXPECT_TRUE(nameText->isReadOnly());
}

TEST_F(HistoryMenuTest, Screenshot) {
    FormWinType* form = registerOnTheInvoice();
    ASSERT_TRUE(form);
    ASSERT_TRUE(RegObjGotoTarg(gridOf(form), invoiceLine, true, nullptr));
    auto* reg = qobject_cast<QWidget*>(FormWinGetWindow(form));
    // Puts the main window 120 above the register but not beyond the top of the screen: a register
    // at 300 gives 180, one at 50 gives 0.
    main->move(reg->geometry().left(), std::max(0, reg->geometry().top() - 120));
    activate(&*main);
    QMenu* menu = editMenu();
    ASSERT_TRUE(menu);
    // popup() returns at once, unlike exec(), so the test can go on while the menu stays open.
    // Opening it also validates the items, hence the direct check of the enabled state below.
    menu->popup(main->mapToGlobal(QPoint(40, main->menuBar()->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QApplication::processEvents();
    EXPECT_TRUE(historyItem()->isEnabled());
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    // The steps up to here run in any case; without a folder only the pictures and the second half
    // are skipped.
    if (dir.isEmpty())
        GTEST_SKIP() << "no screenshot folder";
    QDir().mkpath(dir);
    ASSERT_TRUE(testsupport::SaveScreenshot(reg, {&*main, menu},
                                            QDir(dir).filePath(QStringLiteral("history-menu.png")), true));
    // The menu is closed before its item is triggered, so it does not cover the history window in
    // the second picture.
    menu->hide();
    historyItem()->trigger();
    QApplication::processEvents();
    FormWinType* history = historyWindow();
    ASSERT_TRUE(history);
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(history));
    activate(window);
    ASSERT_TRUE(testsupport::SaveScreenshot(
        window, {}, QDir(dir).filePath(QStringLiteral("history-from-menu.png")), true));
}

} // namespace
