// The document's named actions and the report submenus on a real company file: the router's order,
// desktop-saving choices and their check marks, the https-only pages, and the recent, favourite and
// memorized report menus per user and per company.

#include "app/document/DocActions.h"
#include "app/base/LocalizedStrings.h"
#include "app/base/MenuModel.h"
#include "app/document/AppDelegate.h"
#include "app/document/AppObject.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/PrintHooks.h"
#include "app/document/ReportMenus.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/AppServices.h"
#include "core/base/Exceptions.h"
#include "core/base/UserDefaults.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "support/FrontWindowsGlue.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sends named actions through a small menu item and checks what reaches the handlers, the alerts,
// the opened addresses and the built submenus. DocActionsTest opens a fresh company in a temporary
// folder for each test; Item carries an action and a tag in, and a check mark and a submenu out. A
// test changes defaults, the current user or the registered handlers, asks validation or the
// router, and reads the result. Handlers, services, hooks, router and current user are shared by
// the whole process, so SetUp prepares them and TearDown clears or restores them.
class Item : public TFMenuItem {
public:
    // The tag and the represented object have defaults, so an item for an action that needs
    // neither is built from its name alone.
    Item(QString action, int32_t tag = 0, QVariant represented = {})
        : m_action(std::move(action)), m_tag(tag), m_represented(std::move(represented)) {}
    int tag() const override { return m_tag; }
    QString action() const override { return m_action; }
    bool isMenuItem() const override { return true; }
    void setChecked(bool c) override { checked = c; }
    void setSubmenu(const MenuModel& items) override { submenu = items; }
    QVariant representedObject() const override { return m_represented; }

    // Stays empty until setChecked is called, so a test can tell an item that was never marked
    // from one that was marked off.
    std::optional<bool> checked;
    // Holds the last menu handed to setSubmenu. Read it after the validation under test, as a
    // later one may replace it.
    MenuModel submenu;

private:
    QString m_action;
    int32_t m_tag;
    QVariant m_represented;
};

// Flattens a menu into one string per entry, so that titles, order and separators are checked in
// one comparison. A Balance Sheet entry, a separator and Clear Menu give {"Balance Sheet", "-",
// "Clear Menu"}; a separator's own title is ignored.
QStringList titles(const MenuModel& menu) {
    QStringList out;
    for (const MenuEntry& e : menu)
        out << (e.kind == MenuEntry::Kind::Separator ? QStringLiteral("-") : e.title);
    return out;
}

// Fixture with one open company. TearDown runs before the members are destroyed, so the company is
// closed while the delegate, the alert presenter and the folder still exist.
class DocActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Set before PrefsInit and before the company opens, so that what they read and write in
        // the defaults stays in the temporary folder and does not mix with the settings of whoever
        // runs the tests.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        // The hooks are copied before the next line changes one of them; TearDown writes the whole
        // set back.
        hooks = companyShellHooks();
        // 512 shifted by 20 bits is 536,870,912, which is 512 MiB when read as bytes. A fixed
        // answer keeps the tests independent of the machine they run on.
        companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; };
        // An empty function, so that this hook does nothing when a test closes its company.
        delegate.hooks().noCompanyOpenChecker = [] {};
        MenuCommandHandlers::shared().clear();
        ResetMenuCommandServices();
        // Records the address and reports success instead of starting a browser. Tests compare the
        // whole list, which also shows that no other page was opened.
        menuCommandServices().openURL = [this](const QUrl& url) {
            opened << url.toString();
            return true;
        };
        // TearDown assigns a default-constructed router, so both targets have to be installed
        // again for each test.
        CommandRouter::shared().documentTarget = [] { return DocumentActionTarget(); };
        CommandRouter::shared().delegateTarget = ApplicationActionTarget();
        // Comes last because the open runs with the defaults, strings and hooks set above. If it
        // fails, gtest does not run the test body, so the tests can use doc() without checking it
        // first.
        ASSERT_TRUE(open(QStringLiteral("Acme.tf2012"), QStringLiteral("Acme")));
    }
    // Closes the company first, while the hooks and services it may use are still in place. It
    // also runs after a test that has closed the company itself, so closing must be harmless when
    // no company is open.
    void TearDown() override {
        QueryCloseSystem(false, false, false);
        MenuCommandHandlers::shared().clear();
        ResetMenuCommandServices();
        // A new router also drops a key window target that a test left behind; its lambda may
        // refer to locals that no longer exist.
        CommandRouter::shared() = CommandRouter();
        companyShellHooks() = hooks;
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
    }
    // Opens the named file inside the temporary folder. Success is exactly the answer 1; every
    // other answer becomes false, and the error text is dropped.
    bool open(const QString& name, const QString& company) {
        TFError error;
        return TFCompanyFileDoc::openDocumentWithContentsOfURL(dir.filePath(name), true, false, company,
                                                               false, nullptr, &error) == 1;
    }
    // Looks the document up at each call, so it answers null as soon as the company is closed.
    // Callers such as memorize need an open company.
    TFCompanyFileDoc* doc() const { return TFCompanyFileDoc::currentCompanyDoc(); }
    QString user() const { return UsersMgr::sharedInstance().currentUser()->userUUID; }
    // The setting is a map from company to a list of ids. The whole map is read, one entry is
    // replaced and the map is stored again; storing a map with just the new entry would lose the
    // lists of the other companies.
    void setList(const char* key, const QString& company, const QStringList& ids) {
        UserDefaults& d = UserDefaults::standardUserDefaults();
        QVariantMap lists = d.objectForKey(ReportListKey(key)).toMap();
        lists.insert(company, ids);
        d.setObject(ReportListKey(key), lists);
    }
    // Each record takes the next number, starting at 1 in each test, so no two share a recNum. A
    // deleted report is still a record, marked by tfdeleted. The assertion ends just this helper
    // when the save fails; the calling test goes on.
    void memorize(const QString& name, bool deleted) {
        store::Context* context = doc()->managedObjectContext();
        auto report = context->insert(QStringLiteral("memRpts"));
        report->setValue(u"recNum", ++memorized);
        report->setValue(u"name", name);
        report->setValue(u"tfdeleted", deleted);
        ASSERT_TRUE(context->save());
    }

    // Declared first and therefore destroyed last: the company file and the defaults stay on disk
    // until the members below are gone.
    QTemporaryDir dir;
    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    // Takes the address of alerts, so it has to be declared after it; it is then also destroyed
    // before it.
    ScopedAlertPresenter scopedAlerts{&alerts};
    CompanyShellHooks hooks;
    QStringList opened;
    int memorized = 0;
};

// Follows one action through four states: no handler, a handler, a key window in front, and no
// company. Finding a target and enabling the item are separate questions: before the handler is
// registered the document is already the target, yet validation refuses the item.
TEST_F(DocActionsTest, WithNoWindowKeyTheDocumentTakesItsActionsWhileItsHandlerIsRegistered) {
    Item center(QStringLiteral("reportCenter:"));
    EXPECT_EQ(CommandRouter::shared().targetForAction(center.action()), DocumentActionTarget());
    EXPECT_FALSE(CommandRouter::shared().validate(center)) << "no report centre is registered yet";
    int shown = 0;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("reportCenter:"), [&](int32_t) { ++shown; });
    EXPECT_TRUE(CommandRouter::shared().validate(center));
    EXPECT_TRUE(CommandRouter::shared().sendAction(center.action(), &center));
    EXPECT_EQ(shown, 1);

    // A key window that takes the action comes first.
    struct Window : ActionTarget {
        bool respondsToAction(const QString& a) const override { return a == QLatin1String("reportCenter:"); }
        // The comma expression counts the call and then answers true, which tells the router that
        // the action was handled.
        bool performAction(const QString&, TFMenuItem*) override { return ++taken, true; }
        int8_t validateItem(TFMenuItem&) override { return 1; }
        int taken = 0;
    } window;
    CommandRouter::shared().keyWindowTarget = [&] { return &window; };
    CommandRouter::shared().sendAction(center.action(), &center);
    // The window's count rises to 1 while shown stays at 1: the action stops at the first target
    // that takes it and is not passed on to the document as well.
    EXPECT_EQ(window.taken, 1);
    EXPECT_EQ(shown, 1);
    // The window is a local of this test and would still take the action, so it is removed before
    // the checks on the closed company.
    CommandRouter::shared().keyWindowTarget = nullptr;

    // Closed company: the document no longer takes anything.
    QueryCloseSystem(false, false, false);
    EXPECT_EQ(CommandRouter::shared().targetForAction(center.action()), nullptr);
    EXPECT_FALSE(CommandRouter::shared().validate(center));
}

// A new company starts with automatic saving: the mark is on that choice and the save command is
// disabled. Choosing manual saving moves the mark and enables the command.
TEST_F(DocActionsTest, DesktopSavingChoicesShowOneCheckMarkAndManualSavingSaves) {
    Item autoSave(QStringLiteral("setDesktopSaveAuto:")), manual(QStringLiteral("setDesktopSaveManual:")),
        saveNow(QStringLiteral("saveCurrentDesktop:"));
    // Validates both choices for the sake of their marks, but returns the answer for the save
    // command alone, 0 or 1.
    auto validateAll = [&] {
        ValidateUserInterfaceItem(autoSave);
        ValidateUserInterfaceItem(manual);
        return ValidateUserInterfaceItem(saveNow);
    };
    EXPECT_EQ(validateAll(), 0);
    EXPECT_EQ(autoSave.checked, true);
    EXPECT_EQ(manual.checked, false);

    ASSERT_TRUE(PerformDocumentAction(manual.action(), &manual));
    EXPECT_TRUE(DesktopIsManual());
    EXPECT_EQ(validateAll(), 1);
    EXPECT_EQ(autoSave.checked, false);
    EXPECT_EQ(manual.checked, true);

    // The action itself has no condition: after switching back, saving still saves, and the shutter sounds.
    struct Shutter : AlertAudio {
        bool hasOutputDevice() const override { return true; }
        // Calls done before returning, as if the sound had already ended, so that nobody is left
        // waiting for the end of a sound that is not played.
        bool play(const QString& path, float, std::function<void()> done) override {
            played << path;
            done();
            return true;
        }
        void stop() override {}
        void systemBeep() override {}
        QStringList played;
    };
    // The test keeps its own reference so that it can read played afterwards. The audio is taken
    // out again at the end, because the setting is static and would carry over into later tests.
    auto audio = std::make_shared<Shutter>();
    TFAlerts::setAudio(audio);
    ASSERT_TRUE(PerformDocumentAction(autoSave.action(), &autoSave));
    EXPECT_TRUE(PerformDocumentAction(saveNow.action(), &saveNow));
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(audio->played, QStringList{QStringLiteral(":/bundle/SoundsUI/System/Camera.wav")});
    EXPECT_TRUE(TFAlerts::systemSoundNamed(QStringLiteral("Glass")).isEmpty());
    TFAlerts::setAudio(nullptr);
}

// The tag chooses the page and two settings supply the address and the partner code: 555666 gives
// a=payday, 333444 gives a=paytaxes, and 42, which has no page, gives an invalid URL.
TEST_F(DocActionsTest, PayrollAndCardPagesOpenOnlyAsHttpsAddressesFromSettings) {
    UserDefaults& d = UserDefaults::standardUserDefaults();
    d.setObject(QStringLiteral("TFOnlinePayrollURL"), QStringLiteral("https://payroll.example.com"));
    d.setObject(QStringLiteral("TFPayrollPartnerCode"), QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(PayrollPageURL(555666).toString(),
              QStringLiteral("https://payroll.example.com/elink?a=payday&SC=0123456789ABCDEF"));
    EXPECT_FALSE(PayrollPageURL(42).isValid());
    // The code becomes part of the query, where an & would start a parameter of its own and bring
    // in a second a=. Such a code is dropped together with its SC= part, and the page keeps its
    // plain address.
    d.setObject(QStringLiteral("TFPayrollPartnerCode"), QStringLiteral("x&a=evil"));
    EXPECT_EQ(PayrollPageURL(333444).toString(),
              QStringLiteral("https://payroll.example.com/elink?a=paytaxes"));
    // An http base gives no address at all; it is not turned into https.
    d.setObject(QStringLiteral("TFOnlinePayrollURL"), QStringLiteral("http://payroll.example.com"));
    EXPECT_FALSE(PayrollPageURL(555666).isValid());

    // Tag 111222 with the payroll-forms service chosen exports instead of opening a page.
    int exports = 0;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("DoVellumExport"), [&](int32_t) { ++exports; });
    TFCompanyFileDoc::prefs()->setPayrollSetting(1);
    // The action reads the tag from the item, so the same action name serves several pages. One
    // export and an empty opened list show that exactly one of the two ways was taken.
    Item forms(QStringLiteral("handlePayrollFromNav:"), 111222);
    EXPECT_TRUE(PerformDocumentAction(forms.action(), &forms));
    EXPECT_EQ(exports, 1);
    EXPECT_TRUE(opened.isEmpty());

    // Validation looks at the scheme and reads the setting again each time: ftp disables the item,
    // and the https address enables it without anything being rebuilt.
    d.setObject(QStringLiteral("TFProcessCreditCardsUrlNoTicket"), QStringLiteral("ftp://cards.example.com"));
    Item cards(QStringLiteral("processCreditCards:"));
    EXPECT_EQ(ValidateUserInterfaceItem(cards), 0);
    d.setObject(QStringLiteral("TFProcessCreditCardsUrlNoTicket"),
                QStringLiteral("https://cards.example.com/go"));
    EXPECT_EQ(ValidateUserInterfaceItem(cards), 1);
    EXPECT_TRUE(PerformDocumentAction(cards.action(), &cards));
    EXPECT_EQ(opened, QStringList{"https://cards.example.com/go"});
}

// Recent entries are plain description ids, while favourites carry the prefix FAVORITE:. The
// prefix is left out of the title but stays in descID.
TEST_F(DocActionsTest, RecentAndFavouriteReportsArePerUserAndPerCompany) {
    // Checked first because an unknown description falls back to its id as the title; the title
    // checks below would then fail for a reason that has nothing to do with the menus.
    ASSERT_TRUE(ReportDescriptions().contains(QStringLiteral("DESC_PNL_STD")));
    const QString acme = doc()->companyUUID();
    // An empty id would still work as a map key, and the checks per company would then prove
    // little about companies.
    ASSERT_FALSE(acme.isEmpty());
    setList(kReportRecentsKey, acme,
            {QStringLiteral("DESC_BS_STD"), QStringLiteral("DESC_PNL_STD")});
    setList(kReportRecentsKey, QStringLiteral("other-company"), {QStringLiteral("DESC_JOURNAL")});
    setList(kReportFavoritesKey, acme,
            {QStringLiteral("FAVORITE:DESC_TRIALBAL"), QStringLiteral("FAVORITE:Unknown")});

    Item recent(QStringLiteral("recentReports:"));
    EXPECT_EQ(ValidateUserInterfaceItem(recent), 1);
    // Entries keep the order in which they were stored. The separator and Clear Menu belong to a
    // list with entries; an empty list shows None by itself.
    EXPECT_EQ(titles(recent.submenu), (QStringList{"Balance Sheet Standard", "Profit & Loss", "-", "Clear Menu"}));
    // The description names its report; the name is the profit and loss, not the comparison.
    EXPECT_EQ(
        ReportIDOfDescription(recent.submenu[1].representedObject.toMap().value(QStringLiteral("reportID"))),
        0);

    Item favorites(QStringLiteral("favoriteReports:"));
    ValidateUserInterfaceItem(favorites);
    ASSERT_EQ(favorites.submenu.size(), 2u);
    EXPECT_EQ(favorites.submenu[0].title, QStringLiteral("Trial Balance"));
    EXPECT_EQ(favorites.submenu[0].representedObject.toMap().value(QStringLiteral("descID")),
              QStringLiteral("FAVORITE:DESC_TRIALBAL"));
    EXPECT_EQ(favorites.submenu[1].title, QStringLiteral("Unknown")) << "an unknown description keeps its id";

    // Another user of the same file sees lists of their own.
    auto other = std::make_shared<TFUserMO>(*UsersMgr::sharedInstance().currentUser());
    const auto admin = UsersMgr::sharedInstance().currentUser();
    // The copy differs from the current user in this id alone, so nothing but the id can explain
    // the empty menu below.
    other->userUUID = QStringLiteral("another-user");
    UsersMgr::sharedInstance().setCurrentUser(other);
    EXPECT_EQ(titles(RecentReportsMenu()), QStringList{"None"});
    // The first user has to be current again, so that the clear below works on the list that has
    // entries.
    UsersMgr::sharedInstance().setCurrentUser(admin);

    // Clear Menu empties this company's list only.
    Item clear(QStringLiteral("clearRecentReports:"));
    EXPECT_TRUE(CommandRouter::shared().sendAction(clear.action(), &clear));
    EXPECT_EQ(titles(RecentReportsMenu()), QStringList{"None"});
    EXPECT_EQ(RecentReportsMenu().front().action, QString()) << "None does nothing";
    // The other company's list sits in the same map. A clear that removed the whole setting would
    // pass the two checks above and fail here.
    EXPECT_EQ(UserDefaults::standardUserDefaults()
                  .objectForKey(ReportListKey(kReportRecentsKey))
                  .toMap()
                  .value(QStringLiteral("other-company"))
                  .toStringList(),
              QStringList{"DESC_JOURNAL"});

    // An entry opens its report through the report opener, and is disabled while there is none.
    Item entry(QStringLiteral("displayReport:"), 0, recent.submenu[0].representedObject);
    EXPECT_EQ(ValidateUserInterfaceItem(entry), 0);
    QString opening;
    // A handler receives just a number, which cannot carry a report. The report is therefore
    // fetched with ReportToOpen() from inside the handler, while the action is being performed.
    MenuCommandHandlers::shared().setHandler(QString::fromLatin1(kReportOpenerHandler), [&](int32_t) {
        opening = ReportToOpen().value(QStringLiteral("descID")).toString();
    });
    EXPECT_EQ(ValidateUserInterfaceItem(entry), 1);
    EXPECT_TRUE(PerformDocumentAction(entry.action(), &entry));
    // The recent list was cleared above, yet the entry still opens its report: it carries its own
    // represented object and does not depend on a place in the list.
    EXPECT_EQ(opening, QStringLiteral("DESC_BS_STD"));
}

// The heading and the separator are there in all four cases; only what follows them changes. Year
// End is stored before Audit but shown after it, and Old is left out because it is marked as
// deleted.
TEST_F(DocActionsTest, MemorizedReportsShowUndeletedOnesByNameToThoseWhoMaySeeThem) {
    EXPECT_EQ(titles(MemorizedReportsMenu()), (QStringList{"Memorized Report List", "-", "None"}));
    memorize(QStringLiteral("Year End"), false);
    memorize(QStringLiteral("Audit"), false);
    memorize(QStringLiteral("Old"), true);
    const auto admin = UsersMgr::sharedInstance().currentUser();
    // Confirms why the next menu is filled: this user sees the reports as an administrator,
    // without the role given to the clerk below.
    ASSERT_TRUE(admin && admin->isAdmin);
    EXPECT_EQ(titles(MemorizedReportsMenu()), (QStringList{"Memorized Report List", "-", "Audit", "Year End"}));

    // The clerk has an id and no roles. The menu shows None, just as it does when nothing is
    // memorized, so it does not reveal that there are reports.
    auto clerk = std::make_shared<TFUserMO>();
    clerk->userUUID = QStringLiteral("clerk");
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    EXPECT_EQ(titles(MemorizedReportsMenu()), (QStringList{"Memorized Report List", "-", "None"}));
    // The role is added to the object that is already the current user. The next menu shows the
    // reports, so the rights are read each time the menu is built.
    clerk->roles = {TFRoleMO{kSensitiveFinancialRoleType, QStringLiteral("Sensitive")}};
    EXPECT_EQ(titles(MemorizedReportsMenu()), (QStringList{"Memorized Report List", "-", "Audit", "Year End"}));
    UsersMgr::sharedInstance().setCurrentUser(admin);
}

TEST_F(DocActionsTest, HelpCountsEveryUseAndSearchOpensTheWindowTheUserPrefers) {
    Prefs* prefs = TFCompanyFileDoc::prefs();
    // The stored count may not begin at zero, so the test checks the difference: one use from the
    // menu command and one from the topic make before + 2.
    const int32_t before = prefs->timesHelpUsed();
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFHelpBookURL"),
                                                   QStringLiteral("https://help.example.com/book"));
    EXPECT_TRUE(DoMenuCommand(MenuCmd::Help, nullptr));
    // The topic is added to the book's address as a fragment: pay-bills gives book#pay-bills.
    TFApplicationShowHelp(HelpSender::text(QStringLiteral("pay-bills")));
    EXPECT_EQ(prefs->timesHelpUsed(), before + 2);
    EXPECT_EQ(opened,
              (QStringList{"https://help.example.com/book", "https://help.example.com/book#pay-bills"}));

    QStringList shown;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("showSearchWindow"),
                                             [&](int32_t) { shown << "search"; });
    MenuCommandHandlers::shared().setHandler(QStringLiteral("showFindWindow"),
                                             [&](int32_t) { shown << "find"; });
    Item search(QStringLiteral("handleSearch:"));
    EXPECT_TRUE(CommandRouter::shared().validate(search));
    CommandRouter::shared().sendAction(search.action(), &search);
    // The key ends with the user's id, so each user has a preference of their own. Without a value
    // the search window opens; the text "1" chooses the find window at the next use.
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFFindPref_%1").arg(user()),
                                                   QStringLiteral("1"));
    CommandRouter::shared().sendAction(search.action(), &search);
    EXPECT_EQ(shown, (QStringList{"search", "find"}));

    EXPECT_GT(GetDiskSize(), 0u);
    SetSalesTaxIsCharged(true);
    EXPECT_TRUE(GetSalesTaxIsCharged());
    SetSalesTaxIsCharged(false);
}

TEST_F(DocActionsTest, CommandsOfWindowsNotBuiltYetAreDisabledAndLockedWindowsKeepTheirLock) {
    // The command number travels as the tag. The item is disabled until a handler with the name of
    // the command's window is registered, and enabled from then on.
    Item email(QString::fromLatin1(kHandleMenuCommandAction), 851);
    EXPECT_EQ(ValidateUserInterfaceItem(email), 0);
    QObject controller;
    // A handler returns nothing, so it passes on the controller it opened through
    // NoteOpenedController. A plain QObject is enough here, as the test needs just its address.
    MenuCommandHandlers::shared().setHandler(QStringLiteral("EmailMultipleFormTypesWindow"),
                                             [&](int32_t) { NoteOpenedController(&controller); });
    EXPECT_EQ(ValidateUserInterfaceItem(email), 1);
    EXPECT_TRUE(DoMenuCommand(851, nullptr));
    // Single user: the lock is granted at once and recorded on the window's controller.
    EXPECT_TRUE(doc()->heldLocks().isEmpty());

    // The home page window is remembered for the saved desktop.
    MenuCommandHandlers::shared().setHandler(QStringLiteral("SuperNavWindow"),
                                             [&](int32_t) { NoteOpenedController(&controller); });
    EXPECT_TRUE(DoMenuCommand(MenuCmd::HomePage, nullptr));
    EXPECT_EQ(MenuItemWindowSaver::shared().commandFor(&controller), MenuCmd::HomePage);
    // The saver is shared and knows the controller by its address. It is told that the window
    // closes before this local object disappears.
    MenuItemWindowSaver::shared().windowWillClose(&controller);
}

// A window controller that prints what its window shows.
class PrintingController : public WindowControllerInfo, public WindowContentsPrinter {
public:
    // In a const method window_ is const too, so the cast gives back the plain pointer a window
    // reference needs. The controller in the test is not const, which makes this allowed.
    TFWindowRef window() const override { return const_cast<QObject*>(&window_); }
    void close() override {}
    bool performClose() override { return true; }
    void setReleasedWhenClosed(bool) override {}
    bool canPrintContents() const override { return canPrint; }
    void printContents() override { ++printed; }

    QObject window_;
    bool canPrint = true;
    int printed = 0;
};

// One counter tells whether the window did the printing: 2 after two actions, still 2 once it
// cannot print, and 3 after one more with the company closed.
TEST_F(DocActionsTest, PrintGoesToAKeyWindowThatPrintsItsContentsWithOrWithoutACompany) {
    PrintingController controller;
    // The window goes into a list and its controller into a map keyed by the window. Emptying the
    // list at the end leaves no key window although the controller is still known.
    FrontWindowsGlue windowing({controller.window()});
    windowing.controllers.insert(controller.window(), &controller);
    InstallPrintHooks(delegate);
    CommandRouter& router = CommandRouter::shared();
    Item print(QStringLiteral("printTF:"));

    EXPECT_TRUE(router.validate(print));
    EXPECT_TRUE(router.sendAction(QStringLiteral("printTF:"), &print));
    // Both action names lead to the same window, so one call of each makes 2.
    EXPECT_TRUE(router.sendAction(QStringLiteral("printDocument:"), &print));
    EXPECT_EQ(controller.printed, 2);
    // A window that cannot print now is not asked; the document's own print command takes the item.
    controller.canPrint = false;
    EXPECT_FALSE(delegate.canPrintTF());
    router.sendAction(QStringLiteral("printTF:"), &print);
    EXPECT_EQ(controller.printed, 2);

    // With no company open the application answers, enabled only while the key window can print.
    QueryCloseSystem(false, false, false);
    ASSERT_EQ(doc(), nullptr);
    controller.canPrint = true;
    EXPECT_TRUE(router.validate(print));
    EXPECT_TRUE(router.sendAction(QStringLiteral("printTF:"), &print));
    EXPECT_EQ(controller.printed, 3);
    controller.canPrint = false;
    EXPECT_FALSE(router.validate(print));
    // The action is refused when it is sent and not just disabled in the menu, so a call that
    // skips validation prints nothing either.
    EXPECT_FALSE(router.sendAction(QStringLiteral("printTF:"), &print));
    // No key window at all.
    windowing.windows.clear();
    // Printing is allowed again so that the missing window is the one reason left for the refusal.
    controller.canPrint = true;
    EXPECT_FALSE(router.validate(print));
    EXPECT_EQ(controller.printed, 3);
    // TearDown does not reset these hooks. Left in place, they would reach later tests after this
    // test's delegate and windows are gone.
    menuValidationHooks() = MenuValidationHooks();
}

} // namespace
