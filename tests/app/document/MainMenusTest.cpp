// The main window's menus on a real company file, driven through their Qt objects: the menu bar's order,
// validation as a menu opens (hidden, disabled and retitled items, the report submenus), and items that
// reach the document's dispatch and change what the program keeps.

#include "app/ui/MainMenus.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/AppObject.h"
#include "app/document/ChatMenu.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/AppShellUI.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/Exceptions.h"
#include "core/base/UserDefaults.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "store/StoreEnvironment.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"
#include "users/TFSharedFileClient.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a window with the full set of menus over a newly created company. Menu items pass
// through process-wide tables of handlers and services, which SetUp fills with recorders and
// TearDown empties again. Items are validated when their menu opens, so a test changes a setting,
// calls openAndClose and only then looks at the items.
class MainMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        // Kept for TearDown, because the table is shared by the whole process and the next line
        // changes it.
        hooks = companyShellHooks();
        companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; };
        delegate.hooks().noCompanyOpenChecker = [] {};
        // Handlers or services left by an earlier test would enable items that are expected to be
        // disabled here, so both tables start empty.
        MenuCommandHandlers::shared().clear();
        ResetMenuCommandServices();
        // Each request for a list window is noted as text, so list 1 in mode 0 becomes "1 0".
        menuCommandServices().edListPopup = [this](int16_t list, int16_t mode) {
            lists << QStringLiteral("%1 %2").arg(list).arg(mode);
        };
        // The bill form and the lists' windows are there; a form that is not stays disabled.
        menuCommandServices().editTransFromMenuOpens = [](int16_t view) { return view == 9; };
        menuCommandServices().edListPopupOpens = [](int16_t, int16_t) { return true; };
        // The File menu as the company windows make it: Open, Close, then Quit.
        QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
        file->setObjectName(QStringLiteral("fileMenu"));
        file->addAction(QStringLiteral("Open Company\u2026"))->setObjectName(QStringLiteral("openCompany"));
        file->addAction(QStringLiteral("Close Company"))->setObjectName(QStringLiteral("closeCompany"));
        file->addSeparator();
        file->addAction(QStringLiteral("Quit"))->setObjectName(QStringLiteral("quit"));
        // The File menu must exist before these two calls, which add further items to it, such as
        // the desktop choices, and still have to leave Quit at the end.
        InstallApplicationMenus(delegate, window);
        InstallMainMenus(window);
        window.show();
        TFError error;
        ASSERT_EQ(TFCompanyFileDoc::openDocumentWithContentsOfURL(dir.filePath(QStringLiteral("Acme.tf2012")),
                                                                  true, false, QStringLiteral("Acme"), false,
                                                                  nullptr, &error),
                  1);
        // The preferences belong to the open company, so they can be set only after the open has
        // succeeded.
        Prefs* prefs = TFCompanyFileDoc::prefs();
        prefs->setSalesTaxEnabled(false);
        prefs->setInventory(false);
    }
    void TearDown() override {
        // Closing comes before the resets, because it still works with the hooks and the store
        // environment.
        QueryCloseSystem(false, false, false);
        MenuCommandHandlers::shared().clear();
        ResetMenuCommandServices();
        // A new router replaces the shared one, so no registration made for this window reaches
        // the next test.
        CommandRouter::shared() = CommandRouter();
        companyShellHooks() = hooks;
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
    }
    QMenu* menu(const char* name) {
        // Only direct children of the menu bar are searched, so a submenu deeper down cannot be
        // taken for a main menu. The result is null when the name is unknown.
        return window.menuBar()->findChild<QMenu*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }
    // The search goes through the whole subtree, so items of submenus are found too, such as the
    // desktop choices below the File menu.
    QAction* item(QMenu* m, const QString& name) { return m->findChild<QAction*>(name); }
    // Opens the menu as the user does, so that it validates its items; then closes it.
    void openAndClose(QMenu* m) {
        // Unlike exec, popup returns at once, so the test can go on and hide the menu itself after
        // a short turn of the event loop.
        m->popup(window.mapToGlobal(QPoint(10, 10)));
        QTest::qWait(10);
        m->hide();
    }

    QTemporaryDir dir;
    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    CompanyShellHooks hooks;
    // Declared after the delegate so that it is destroyed first: its menus were installed with a
    // reference to the delegate.
    QMainWindow window;
    QStringList lists;
};

TEST_F(MainMenusTest, TheMenuBarHoldsTheCompanyMenusBeforeHelp) {
    QStringList names;
    // Actions without a menu are passed over, so the list compares the menus and their order only.
    for (QAction* a : window.menuBar()->actions())
        if (a->menu())
            names << a->menu()->objectName();
    EXPECT_EQ(names, (QStringList{"fileMenu", "editMenu", "listsMenu", "companyMenu", "customersMenu",
                                  "vendorsMenu", "employeesMenu", "bankingMenu", "reportsMenu", "helpMenu"}));
    // The File menu keeps Quit at its end.
    EXPECT_EQ(menu("fileMenu")->actions().last()->objectName(), QStringLiteral("quit"));
}

TEST_F(MainMenusTest, OpeningAMenuHidesSwitchedOffFeaturesAndDisablesWhatNothingCarriesOut) {
    QMenu* vendors = menu("vendorsMenu");
    // The sales tax and inventory preferences were switched off after the menus were built, so the
    // items show this only once the menu has opened.
    openAndClose(vendors);
    EXPECT_FALSE(item(vendors, QStringLiteral("command254"))->isVisible()) << "sales tax is off";
    EXPECT_FALSE(item(vendors, QStringLiteral("command260"))->isVisible()) << "inventory is off";
    EXPECT_TRUE(item(vendors, QStringLiteral("command136"))->isEnabled());
    QAction* payBills = item(vendors, QStringLiteral("command137"));
    EXPECT_FALSE(payBills->isEnabled()) << "pay bills is not built: the item would do nothing";

    int paid = 0;
    // Registering a handler is what makes the item available, but the item itself changes only at
    // the next opening below.
    MenuCommandHandlers::shared().setHandler(QStringLiteral("DoPayBill"), [&](int32_t) { ++paid; });
    TFCompanyFileDoc::prefs()->setSalesTaxEnabled(true);
    openAndClose(vendors);
    EXPECT_TRUE(item(vendors, QStringLiteral("command254"))->isVisible());
    ASSERT_TRUE(payBills->isEnabled());
    // Triggering a disabled action does nothing in Qt, so the enabled state is asserted first to
    // make a wrong count easier to trace.
    payBills->trigger();
    EXPECT_EQ(paid, 1);

    QMenu* file = menu("fileMenu");
    openAndClose(file);
    EXPECT_FALSE(item(file, QStringLiteral("command102"))->isEnabled()) << "no multi-user server";
    QMenu* banking = menu("bankingMenu");
    openAndClose(banking);
    EXPECT_EQ(item(banking, QStringLiteral("command141"))->text(), QStringLiteral("Reconcile\u2026"));
    EXPECT_FALSE(item(banking, QStringLiteral("command138"))->isEnabled())
        << "no check form: nothing would open";
}

TEST_F(MainMenusTest, ItemsReachTheDispatchAndTheUserSettings) {
    QMenu* lists = menu("listsMenu");
    openAndClose(lists);
    QAction* accounts = item(lists, QStringLiteral("command122"));
    ASSERT_TRUE(accounts->isEnabled());
    accounts->trigger();
    // The member has to be named through this, because the local menu pointer hides it.
    EXPECT_EQ(this->lists, QStringList{"1 0"});

    // File > Desktop: the choice is kept per user and shows as one check mark.
    QMenu* file = menu("fileMenu");
    QAction* manual = item(file, QStringLiteral("setDesktopSaveManual:"));
    QAction* automatic = item(file, QStringLiteral("setDesktopSaveAuto:"));
    QAction* saveNow = item(file, QStringLiteral("saveCurrentDesktop:"));
    // The submenu is reached through one of its actions: the first object the action was added to
    // is the menu that shows it. The cast gives null if that object is no menu.
    QMenu* desktop = manual->associatedObjects().isEmpty()
                         ? nullptr
                         : qobject_cast<QMenu*>(manual->associatedObjects().front());
    ASSERT_TRUE(desktop);
    // The submenu is opened by itself, so that its own items are validated. With a new defaults
    // file, automatic saving is the choice in force, and saving by hand is therefore disabled.
    openAndClose(desktop);
    EXPECT_FALSE(saveNow->isEnabled());
    EXPECT_TRUE(automatic->isChecked());
    manual->trigger();
    EXPECT_TRUE(DesktopIsManual());
    // The trigger changed the stored setting; the check marks and the Save item are compared after
    // another opening has validated them.
    openAndClose(desktop);
    EXPECT_TRUE(saveNow->isEnabled());
    EXPECT_TRUE(manual->isChecked());
    EXPECT_FALSE(automatic->isChecked());
    saveNow->trigger();
    EXPECT_TRUE(alerts.shown.isEmpty()) << "the desktop was saved";
    // The absence of an alert alone would not prove a save, so the stored entry is looked up as
    // well.
    EXPECT_FALSE(UserDefaults::standardUserDefaults().objectForKey(DesktopDictionaryKey()).isNull());
}

TEST_F(MainMenusTest, ItemsAreFoundByTagBelowAMenuWithTheirParents) {
    QMenu* file = menu("fileMenu");
    int index = -1, parentIndex = -1;
    QAction* parent = nullptr;
    // The index counts within the menu that directly holds the item. An item of the searched menu
    // itself has no parent, so parent comes back null.
    QAction* backup = GetItemWithTag(file, 326, &index, &parent, &parentIndex);
    ASSERT_TRUE(backup);
    EXPECT_EQ(file->actions().at(index), backup);
    EXPECT_EQ(parent, nullptr);

    QMenu top(QStringLiteral("Top"));
    BuildMenu(&top, {MenuEntry::command(7, QStringLiteral("First")),
                     MenuEntry::submenu(QStringLiteral("Sub"),
                                        {MenuEntry::command(8, QStringLiteral("Inner")),
                                         MenuEntry::command(7, QStringLiteral("Inner seven"))})});
    // Scanned from the last item: the submenu's seven is found before the first item's.
    QAction* seven = GetItemWithTag(&top, 7, &index, &parent, &parentIndex);
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->text(), QStringLiteral("Inner seven"));
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->text(), QStringLiteral("Sub"));
    EXPECT_EQ(parentIndex, 1);
    // The output pointers may be left out, and an unknown tag gives null.
    EXPECT_EQ(GetItemWithTag(&top, 99), nullptr);

    // Close Company is command 101: its title follows whether the company has users.
    QAction* close = item(file, QStringLiteral("closeCompany"));
    // A wrong title is put in on purpose, so the right one can be back only if opening the menu
    // has written it.
    close->setText(QStringLiteral("x"));
    openAndClose(file);
    EXPECT_EQ(close->text(), QStringLiteral("Close Company"));
    EXPECT_TRUE(close->isEnabled());
}

TEST_F(MainMenusTest, TheReportSubmenusAreFilledWhenTheReportsMenuOpens) {
    QMenu* reports = menu("reportsMenu");
    openAndClose(reports);
    QAction* recent = item(reports, QStringLiteral("recentReports:"));
    ASSERT_TRUE(recent && recent->menu());
    // A new company has no recent reports, and the submenu then holds one disabled placeholder
    // instead of being empty.
    ASSERT_EQ(recent->menu()->actions().size(), 1);
    EXPECT_EQ(recent->menu()->actions().front()->text(), QStringLiteral("None"));
    EXPECT_FALSE(recent->menu()->actions().front()->isEnabled());
}

// A chat controller that counts what validation asks of it.
class CountingChat : public TFChatController {
public:
    // The counters belong to the caller and must outlive the controller, since the destructor
    // still writes to one of them. The second may be null.
    explicit CountingChat(int* updates, int* freed = nullptr) : updates_(updates), freed_(freed) {}
    ~CountingChat() override {
        if (freed_)
            ++*freed_;
    }
    void updateEnabledOfChatMenuParent(TFMenuItem& parent) override {
        ++*updates_;
        // The controller enables the item itself, which is how the item stays on at openings where
        // the maker is not called.
        parent.setEnabledNow(true);
    }

private:
    int* updates_;
    int* freed_;
};

TEST_F(MainMenusTest, TheChatSubmenuIsOnlyForASharedCompanyWithChat) {
    QMenu* company = menu("companyMenu");
    QAction* chat = item(company, QStringLiteral("command1806"));
    ASSERT_TRUE(chat && chat->menu());
    EXPECT_EQ(chat->text(), QStringLiteral("Chat"));
    openAndClose(company);
    EXPECT_FALSE(chat->isEnabled()) << "a company of one user";

    // A shared company without a chat service: still off, and nothing is made.
    TFSharedFileClient client;
    // The document is given the address of a local object, so the test sets it back to null before
    // that object goes away.
    TFCompanyFileDoc::currentCompanyDoc()->setSharedFileClient(&client);
    openAndClose(company);
    EXPECT_FALSE(chat->isEnabled());
    EXPECT_EQ(DocumentChatController(), nullptr);

    // With one the controller is made once, when the menu first opens, and asked at every later opening.
    int made = 0, updates = 0, freed = 0;
    // The maker is shared by the whole process and captures local counters by reference, so it has
    // to be emptied before the test returns.
    chatControllerMaker() = [&](TFCompanyFileDoc&, TFMenuItem& parent) -> std::unique_ptr<TFChatController> {
        ++made;
        parent.setEnabledNow(true);
        return std::make_unique<CountingChat>(&updates, &freed);
    };
    openAndClose(company);
    EXPECT_TRUE(chat->isEnabled());
    EXPECT_EQ(made, 1);
    // The opening that makes the controller does not ask it as well. The two openings that follow
    // do, which brings the count to 2 while made stays at 1.
    EXPECT_EQ(updates, 0);
    ASSERT_NE(DocumentChatController(), nullptr);
    openAndClose(company);
    openAndClose(company);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(updates, 2);

    // Back to one user: off again; another company gets a controller of its own.
    TFCompanyFileDoc::currentCompanyDoc()->setSharedFileClient(nullptr);
    openAndClose(company);
    EXPECT_FALSE(chat->isEnabled());
    // The close has to succeed here, because the file is opened again at the same path below.
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    EXPECT_EQ(freed, 1) << "the close lets the company's controller go";
    EXPECT_EQ(DocumentChatController(), nullptr);
    TFError error;
    // The second argument is false where SetUp passes true: the file now exists and is opened, not
    // created.
    ASSERT_EQ(TFCompanyFileDoc::openDocumentWithContentsOfURL(dir.filePath(QStringLiteral("Acme.tf2012")),
                                                              false, false, QString(), false, nullptr,
                                                              &error),
              1);
    TFCompanyFileDoc::currentCompanyDoc()->setSharedFileClient(&client);
    openAndClose(company);
    // The maker runs a second time, so the first controller was not carried over to the reopened
    // company.
    EXPECT_EQ(made, 2);
    TFCompanyFileDoc::currentCompanyDoc()->setSharedFileClient(nullptr);
    chatControllerMaker() = {};
    // Runs while the counters are still alive, because freeing the controller adds to freed.
    ClearDocumentChatController();
}

TEST_F(MainMenusTest, MainMenusScreenshot) {
    QMenu* vendors = menu("vendorsMenu");
    TFCompanyFileDoc::prefs()->setInventory(true);
    window.resize(720, 420);
    // The menu is placed by the window's position on the screen, so the window has to be showing
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The menu stays open until the picture is taken, so popup is used directly instead of
    // openAndClose.
    vendors->popup(window.mapToGlobal(QPoint(200, window.menuBar()->height())));
    QTest::qWait(50);
    EXPECT_TRUE(testsupport::SaveScreenshot(&window, {vendors},
                                            testsupport::BesideTest(QStringLiteral("main-menus.png"))));
    vendors->hide();
}

} // namespace
