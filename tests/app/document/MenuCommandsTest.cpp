// Numbered menu commands without a company: the dispatch order (window procedure, subsystem claims, the
// document's table), the rows of the table, stored and batch commands, the window saver, validation of
// numbered items (the appearance pass, modal windows, unregistered handlers, roles last), help anchors
// and the https-only web addresses.

#include "app/document/MenuCommands.h"
#include "app/base/LocalizedStrings.h"
#include "app/base/MenuModel.h"
#include "app/document/AppObject.h"
#include "app/document/DocActions.h"
#include "app/document/MenuValidation.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AlertService.h"
#include "core/base/UserDefaults.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/ByteOrder.h"
#include "users/UsersMgr.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// These three globals stand outside the fixture because testProc is a plain function and cannot
// capture a test object. SetUp resets them, so no test starts with another's log or answers.
QStringList gProcLog;
// With -1 the procedure declines the commands these tests send, so they go on to the later steps
// of the dispatch until a test names one to take.
int32_t gProcTakes = -1;   // the command the test window's procedure handles
WinWord gProcValidate = 0; // its answer to menu validation

// The command number arrives in lParam. Returning 1 claims the command and 0 passes it on: with
// gProcTakes at 4, command 4 sent with wParam 1 logs "proc 4 1" and is claimed.
WinWord testProc(TFWindowRef, int16_t message, WinWord wParam, WinWord lParam, TFDefWindowProc) {
    if (message == kWMCommand) {
        // Logged before the claim is decided, so a command the procedure declines leaves an entry
        // too.
        gProcLog << QStringLiteral("proc %1 %2").arg(lParam).arg(wParam);
        return lParam == gProcTakes ? 1 : 0;
    }
    if (message == kWMValidateMenu)
        return gProcValidate;
    return 0;
}

// An item that records what validation did to it.
class RecordingItem : public TFMenuItem {
public:
    // The default action is that of the numbered items, which makes the tag alone decide how an
    // item validates.
    RecordingItem(int32_t tag, QString action = QString::fromLatin1(kHandleMenuCommandAction))
        : m_tag(tag), m_action(std::move(action)) {}
    int tag() const override { return m_tag; }
    QString action() const override { return m_action; }
    bool isMenuItem() const override { return true; }
    bool canTakeTitle() const override { return true; }
    void setTitle(const QString& t) override { title = t; }
    void setHidden(bool h) override { hidden = h; }
    void setChecked(bool c) override { checked = c; }
    QVariantMap tfPermissions() const override { return permissions; }
    QString toolTip() const override { return tip; }
    void setToolTip(const QString& t) override { tip = t; }

    // These are optional so that a setter never called differs from one called with false: a check
    // that hidden equals false passes only if validation really called setHidden(false).
    std::optional<QString> title;
    std::optional<bool> hidden;
    std::optional<bool> checked;
    // What tfPermissions() reports for the item, keyed by role identifier. Left empty, the item
    // asks for no role.
    QVariantMap permissions;
    QString tip;

private:
    int32_t m_tag;
    QString m_action;
};

// The services behind the commands are replaced by lambdas that write into one shared log, so a
// test can compare both which calls were made and their order across services. Nothing here opens
// a company.
class MenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here ends SetUp, and GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(dir.isValid());
        // The defaults are pointed at the temporary directory before PrefsInit and the tests' own
        // settings, so what is written through them stays within this test's directory.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        MenuCommandHandlers::shared().clear();
        ResetMenuCommandServices();
        // A reference to the services every command uses, not a copy. The assignments below must
        // come after the reset above, which would otherwise drop them.
        MenuCommandServices& s = menuCommandServices();
        // The null window returned does not make the command count as unhandled: the table test
        // expects true for 132 all the same.
        s.editTransFromMenu = [this](int16_t view, int32_t command) -> TFWindowRef {
            log << QStringLiteral("edit %1 %2").arg(view).arg(command);
            return nullptr;
        };
        s.edListPopup = [this](int16_t list, int16_t mode) {
            log << QStringLiteral("list %1 %2").arg(list).arg(mode);
        };
        // The test's forms and list windows open unless a case says they are not there.
        s.editTransFromMenuOpens = [this](int16_t) { return formsOpen; };
        // Like the lambdas around it, this reads the fixture's field at each call, so a test can
        // flip formsOpen between two validations without installing the service again.
        s.edListPopupOpens = [this](int16_t, int16_t) { return formsOpen; };
        s.oneTimeMessage = [this](int16_t n, TFWindowRef) { log << QStringLiteral("once %1").arg(n); };
        s.warn = [this](int32_t n) { log << QStringLiteral("warn %1").arg(n); };
        s.warnText = [this](const QString& text) { log << QStringLiteral("warn ") + text; };
        s.winClose = [this](TFWindowRef) { log << QStringLiteral("close window"); };
        s.closeCompany = [this] {
            log << QStringLiteral("close company");
            return true;
        };
        s.closeRuncalcWindow = [this] { log << QStringLiteral("close tape"); };
        // The attempt is logged before it is answered. With fileManager false a file URL therefore
        // leaves an "open" entry and still returns false, while other schemes succeed.
        s.openURL = [this](const QUrl& url) {
            log << QStringLiteral("open ") + url.toString();
            return fileManager || url.scheme() != QLatin1String("file");
        };
        // Null until makeKeyWindow() runs, so by default no window procedure takes part in a test.
        s.keyWindow = [this] { return key; };
        s.modalWindowIsUp = [this] { return modal; };
        gProcLog.clear();
        gProcTakes = -1;
        gProcValidate = 0;
    }
    // The services hold lambdas that capture this fixture, and the handlers hold references to
    // locals of the test body. Both sets outlive the test object, so they are dropped here before
    // anything can call into storage that is gone.
    void TearDown() override {
        MenuCommandHandlers::shared().clear();
        ResetMenuCommandServices();
        SetCurDataURL(QString());
        // The roles test installs a user in the shared manager; left there, it would affect how
        // guarded items validate in later tests.
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        AppServices::setLocalizer({});
    }
    // A glue window with the test procedure, of the given type.
    void makeKeyWindow(int16_t type = kWinTypeForm) {
        // The window's procedure and type live in the extra data, whose ownership passes to the
        // window. Setting key afterwards is what makes the keyWindow service report this window.
        auto extra = std::make_unique<WinExtra>();
        extra->proc = testProc;
        extra->windowType = type;
        AttachWinExtra(&window, std::move(extra));
        key = &window;
    }
    void setting(const char* key, const QString& value) {
        UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(key), value);
    }

    QTemporaryDir dir;
    QStringList log;
    QObject window;
    TFWindowRef key = nullptr;
    bool modal = false;
    bool fileManager = true;
    bool formsOpen = true;
    // Must be declared before scopedAlerts, which takes its address. Members are destroyed in
    // reverse order, so the scope ends while the presenter still exists.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
};

// With no key window and no subsystem handler installed, each command falls through to the table.
TEST_F(MenuCommandsTest, TheTableRunsEachRowWithItsValueAndAnswersYesForEveryRow) {
    QStringList ran;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("DoPayBill"),
                                             [&](int32_t a) { ran << QStringLiteral("paybill %1").arg(a); });
    MenuCommandHandlers::shared().setHandler(QStringLiteral("PrintInvoiceLikeForms"),
                                             [&](int32_t a) { ran << QStringLiteral("print %1").arg(a); });
    // For each command: whether it counts as handled, the service calls it makes, and the
    // registered handlers it runs. 137 and 953 share DoPayBill but pass 0 and 1, so a handler gets
    // the value of its row and not the command number.
    const struct {
        int32_t command;
        bool handled;
        QStringList log;
        QStringList ran;
    } cases[] = {
        {132, true, {"edit 4 132"}, {}},
        {1380, true, {"edit 26 1380"}, {}},
        {263, true, {"edit 9 263"}, {}},
        {122, true, {"list 1 0"}, {}},
        {124, true, {"list 2 2"}, {}},
        {142, true, {"list 1 0", "once 2049"}, {}},
        {137, true, {}, {"paybill 0"}},
        {953, true, {}, {"paybill 1"}},
        {855, true, {}, {"print 24"}},
        {158, true, {}, {}}, // a row whose handler is not registered: still YES, nothing runs
        {207, true, {}, {}},
        {257, true, {"warn 431"}, {}},
        {298, true, {"warn 431"}, {}},
        {101, true, {"close company"}, {}},
        {102, true, {}, {}}, // no server program: the company is not closed
        {9999, false, {}, {}},
        {0, false, {}, {}},
    };
    for (const auto& c : cases) {
        log.clear();
        ran.clear();
        // The return value says only that a row exists. 158 returns true with both lists empty,
        // while 9999 has no row and returns false.
        EXPECT_EQ(ObeyCommand(c.command, nullptr), c.handled) << c.command;
        EXPECT_EQ(log, c.log) << c.command;
        EXPECT_EQ(ran, c.ran) << c.command;
    }
}

// The same command number, 169, opens view 6 with the preference off and view 13 with it on.
// Nothing is rebuilt between the two calls, so the choice cannot be fixed in the table in advance.
TEST_F(MenuCommandsTest, CreditMemoFollowsThePreferenceAtTheMomentOfTheCommand) {
    PrefGetPref()->setCreditIsRefund(false);
    ObeyCommand(MenuCmd::CreditMemo, nullptr);
    PrefGetPref()->setCreditIsRefund(true);
    ObeyCommand(MenuCmd::CreditMemo, nullptr);
    EXPECT_EQ(log, (QStringList{"edit 6 169", "edit 13 169"}));
}

TEST_F(MenuCommandsTest, NumberedItemsRunTheAbsoluteValueOfTheirTagOnTheOpenCompanyOnly) {
    // Without a company the document takes nothing.
    HandleMenuCommand(-132);
    // HandleMenuCommand returns nothing, so the empty log is the evidence. ObeyCommand runs the
    // same 132 without a company in the table test; the refusal belongs to the route through the
    // document.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(DoMenuCommand(132, nullptr));
}

TEST_F(MenuCommandsTest, TheKeyWindowsProcedureGetsCommandsFirstThenTheSubsystemsThenTheTable) {
    makeKeyWindow();
    QStringList claims;
    MenuCommandHandlers& h = MenuCommandHandlers::shared();
    // Claims the journal command only. It also records whether it was given the key window, which
    // shows that the dispatch passes that window on even though ObeyCommand was called with a null
    // one.
    h.tejDoCommand = [&](int32_t c, TFWindowRef w) {
        claims << QStringLiteral("tej %1 %2").arg(c).arg(w == &window);
        return c == MenuCmd::Journal;
    };
    h.rptMgrDoCommand = [&](int32_t c, TFWindowRef) {
        claims << QStringLiteral("rpt %1").arg(c);
        return c == 170;
    };
    // Declines everything, so its entry in claims shows that the handlers before it declined as
    // well.
    h.graphDoCommand = [&](int32_t c, TFWindowRef) {
        claims << QStringLiteral("graph %1").arg(c);
        return false;
    };
    // The window handles Close itself: nothing further is asked.
    gProcTakes = MenuCmd::CloseWindow;
    EXPECT_TRUE(ObeyCommand(MenuCmd::CloseWindow, nullptr));
    EXPECT_EQ(gProcLog, QStringList{"proc 4 1"});
    EXPECT_TRUE(claims.isEmpty());
    EXPECT_TRUE(log.isEmpty());

    // The journal is taken by the time-and-jobs handler; a report command by the report manager.
    EXPECT_TRUE(ObeyCommand(MenuCmd::Journal, nullptr));
    EXPECT_TRUE(ObeyCommand(170, nullptr));
    // The exact list proves where the dispatch stops: 257 ends at the first handler, and 170 is
    // declined there, taken by the second and never reaches the third.
    EXPECT_EQ(claims, (QStringList{"tej 257 1", "tej 170 1", "rpt 170"}));
    EXPECT_TRUE(log.isEmpty());

    // Nobody takes it: the table warns.
    claims.clear();
    // An unset handler is passed over. The other two then decline 257, and its table row gives
    // warning 431.
    h.tejDoCommand = nullptr;
    EXPECT_TRUE(ObeyCommand(MenuCmd::Journal, nullptr));
    EXPECT_EQ(claims, (QStringList{"rpt 257", "graph 257"}));
    EXPECT_EQ(log, QStringList{"warn 431"});
}

TEST_F(MenuCommandsTest, TheCalculatorTapeClosesBeforeACommandGoesOn) {
    // The window has the tape's type, but its procedure still declines every command, so closing
    // the tape comes from the dispatch and not from the window.
    makeKeyWindow(kWinTypeCalcTape);
    ObeyCommand(132, nullptr);
    // Command 0 leaves no entry, neither a second "close tape" nor a form, so the tape is closed
    // only ahead of a real command.
    ObeyCommand(0, nullptr);
    EXPECT_EQ(log, (QStringList{"close tape", "edit 4 132"}));
}

TEST_F(MenuCommandsTest, TheFolderAndTheMerchantCentreOpenOnlyWhatIsSafe) {
    SetCurDataURL(dir.filePath(QStringLiteral("Acme.tf2012")));
    ObeyCommand(MenuCmd::ShowInFolder, nullptr);
    // The URL opened is that of the folder holding the file, not of the file itself.
    EXPECT_EQ(log, QStringList{"open " + QUrl::fromLocalFile(dir.path()).toString()});
    // Without a file manager the command says where the file is.
    log.clear();
    fileManager = false;
    ObeyCommand(MenuCmd::ShowInFolder, nullptr);
    // The first entry is the failed attempt to open the folder, the second the warning. This must
    // be an assertion because the next check indexes entry 1.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log.at(1).startsWith(QStringLiteral("warn ")) &&
                log.at(1).endsWith(dir.filePath(QStringLiteral("Acme.tf2012"))))
        << log.join('|').toStdString();
    fileManager = true;

    // A bare host gains the https scheme, a trailing slash is not doubled, and the path /tfms is
    // added. Plain http, another scheme, a user name in the address or an empty value opens
    // nothing.
    const struct {
        const char* value;
        const char* opens; // nullptr: nothing opens
    } cases[] = {
        {"merchant.example.com", "https://merchant.example.com/tfms"},
        {"https://merchant.example.com/", "https://merchant.example.com/tfms"},
        {"http://merchant.example.com", nullptr},
        {"javascript:alert(1)", nullptr},
        {"https://user:pw@merchant.example.com", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        log.clear();
        setting("TFMerchantWebCenterHost", QString::fromLatin1(c.value));
        // The command counts as handled even when the address is refused, so the log alone tells
        // whether something opened.
        EXPECT_TRUE(ObeyCommand(MenuCmd::MerchantCenter, nullptr));
        EXPECT_EQ(log, c.opens ? QStringList{QStringLiteral("open ") + QString::fromLatin1(c.opens)}
                               : QStringList())
            << c.value;
        // Availability has to agree with the outcome: the command is offered just when running it
        // would open an address.
        EXPECT_EQ(DocCommandIsAvailable(MenuCmd::MerchantCenter), c.opens != nullptr) << c.value;
    }
}

TEST_F(MenuCommandsTest, StoredAndBatchCommandsCarryTheCommandInBothByteOrders) {
    // Zero and a negative value are included because both must survive encoding as ordinary
    // commands and not be read as "no command".
    for (int32_t command : {0, 132, -7, 1801}) {
        const auto decoded =
            MenuItemStoredCommand::initWithCoder(MenuItemStoredCommand(command).encodeWithCoder());
        ASSERT_TRUE(decoded) << command;
        EXPECT_EQ(decoded->command, command);
    }
    // Data that cannot be decoded yields an empty result, which callers must test before using it.
    EXPECT_FALSE(MenuItemStoredCommand::initWithCoder(QByteArray("not an archive")));

    class Handler : public BatchHandler {
    public:
        Handler() : BatchHandler(43) {}
        std::unique_ptr<BatchCommand> NewBatchCommand() override {
            // The new command carries 0, so the 0x01020304 found after a replay below can only
            // have come from the stored bytes. The 43 must match the number the handler and the
            // commands are made with.
            return std::make_unique<MenuItemBatchCommand>(43, 0, kHostByteOrder);
        }
    } handler;
    ASSERT_TRUE(handler.registered());
    // A command whose item is not among the main menu's own runs unless a modal window is up.
    MenuItemBatchCommand pending(43, 132, kHostByteOrder);
    EXPECT_TRUE(pending.CanExecute());
    // The same pending command changes its answer, so the modal state is read at each CanExecute()
    // and not when the command is made.
    modal = true;
    EXPECT_FALSE(pending.CanExecute());
    modal = false;
    RecordingItem unavailable(158);
    // Returns the same item for any tag. Item 158 has a row but no registered handler, so it
    // validates as 0 and the batch command may not execute.
    menuCommandServices().mainMenuItemWithTag = [&](int32_t) -> TFMenuItem* { return &unavailable; };
    MenuItemBatchCommand payChecks(43, 158, kHostByteOrder);
    EXPECT_FALSE(payChecks.CanExecute()) << "its item validates as disabled";
    for (int32_t order : {kByteOrderBig, kByteOrderLittle}) {
        // Four different bytes make a missing or doubled swap visible: stored big-endian they read
        // 01 02 03 04, little-endian 04 03 02 01.
        MenuItemBatchCommand command(43, 0x01020304, kHostByteOrder);
        const StoredBatchCommand stored = BatchStoreCommand(command, order);
        ASSERT_EQ(stored.data.size(), 4);
        const QByteArray expected =
            order == kByteOrderBig ? QByteArray("\x01\x02\x03\x04", 4) : QByteArray("\x04\x03\x02\x01", 4);
        EXPECT_EQ(stored.data, expected) << order;
        // Storing in the other byte order must not leave the command in memory swapped, or running
        // it after it was stored would use the wrong number.
        EXPECT_EQ(command.command(), 0x01020304) << "the command keeps its value in memory";
        const auto replayed = BatchReplayCommand(stored);
        ASSERT_TRUE(replayed);
        // The cast holds because the handler above creates only MenuItemBatchCommand objects.
        EXPECT_EQ(static_cast<MenuItemBatchCommand&>(*replayed).command(), 0x01020304) << order;
    }
}

TEST_F(MenuCommandsTest, StoredCommandsThatCannotRunSayWhyAndQueuedCommandsNeedACompany) {
    // Counts its runs, so the test can tell a refusal with an alert from an alert shown after the
    // command ran anyway.
    struct Refusing : StoredCommand {
        bool canExecute() override { return false; }
        void execute() override { ++ran; }
        int ran = 0;
    } refusing;
    ExecuteStoredCommand(refusing);
    EXPECT_EQ(refusing.ran, 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.front().message, AppServices::localizedString(QStringLiteral("functionUnavail")));
    // Guards the check above: if the lookup merely gave back its key, both sides would be equal
    // and the user would see the raw key.
    EXPECT_NE(alerts.shown.front().message, QStringLiteral("functionUnavail"));
    EXPECT_EQ(alerts.shown.front().buttons, QStringList{"OK"});

    // A queued command finds no company when its turn comes: it is dropped.
    PostCommand(132, nullptr);
    // Runs the queue now instead of waiting for an event loop. The company is looked for at this
    // point, not when the command was posted.
    TFAction::processAllPending();
    EXPECT_TRUE(log.isEmpty());

    // Without a company a home-page click reaches no one.
    int payroll = 0;
    // Registered so that a count of 0 means the message did not reach the handler, and not that
    // there was none to reach.
    MenuCommandHandlers::shared().setHandler(QStringLiteral("wageloopWebWindow:"),
                                             [&](int32_t) { ++payroll; });
    EXPECT_FALSE(HandleSuperNavMsg(730311));
    EXPECT_EQ(payroll, 0);
}

TEST_F(MenuCommandsTest, TheWindowSaverKeepsOneEntryPerControllerAndForgetsClosedOnes) {
    QList<int32_t> saved;
    MenuItemWindowSaver& saver = MenuItemWindowSaver::shared();
    // The saver is shared, and the replacement below captures the local list. The previous
    // recorder is put back at the end so that no later save writes into a list that no longer
    // exists.
    const auto previous = saver.recordWindow;
    saver.recordWindow = [&](QObject*, const StoredCommand& command) {
        saved << static_cast<const MenuItemStoredCommand&>(command).command;
    };
    {
        QObject home;
        // Held by pointer so that the test can destroy this controller while the saver still has
        // an entry for it.
        auto gone = std::make_unique<QObject>();
        MenuItemWindowSaver::saveWindowForCommandID(MenuCmd::Snapshot, &home);
        // The second save for the same controller replaces its Snapshot entry, which gives two
        // entries for three calls.
        MenuItemWindowSaver::saveWindowForCommandID(MenuCmd::HomePage, &home);
        MenuItemWindowSaver::saveWindowForCommandID(MenuCmd::Snapshot, gone.get());
        EXPECT_EQ(saver.count(), 2u);
        // Destroyed without a call to windowWillClose. saveDesktop() must pass over its entry
        // instead of handing a dead controller to recordWindow.
        gone.reset();
        saver.saveDesktop();
        EXPECT_EQ(saved, QList<int32_t>{MenuCmd::HomePage});
        EXPECT_EQ(saver.commandFor(&home), MenuCmd::HomePage);
        // The orderly way out: closing removes the live controller's entry. The count of 0 shows
        // that the destroyed one's entry is gone as well.
        saver.windowWillClose(&home);
        EXPECT_EQ(saver.count(), 0u);
    }
    saver.recordWindow = previous;
}

TEST_F(MenuCommandsTest, NumberedItemsValidateByTheTableAndTheRolesHaveTheLastWord) {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("DoPayBill"), [](int32_t) {});
    const struct {
        int32_t tag;
        int8_t answer;
    } cases[] = {
        {132, 1},  {122, 1},  {137, 1}, // built rows and a registered handler
        {158, 0},                       // its handler is not registered: nothing would happen
        {0, 0},    {9999, 0},           // no tag, no row
        {102, 0},                       // no multi-user server
        {149, 1},  {154, 0},            // a tag nobody here carries out
        {257, 0},                       // the journal warning is no reason to enable the item
        {264, 1},                       // an inventory form, while no inventory validator owns it
        {1800, 0},                      // the home page is not registered
    };
    for (const auto& c : cases) {
        RecordingItem item(c.tag);
        // Validation is stricter than dispatch: 158, 102 and 257 are handled by ObeyCommand in the
        // table test, yet their items are disabled here.
        EXPECT_EQ(ValidateUserInterfaceItem(item), c.answer) << c.tag;
    }
    // A form or a list window that is not there leaves its command disabled.
    formsOpen = false;
    // One tag for each kind: a form, a list window and an inventory form. Each was enabled above
    // while formsOpen was true.
    for (const int32_t tag : {132, 122, 264}) {
        RecordingItem missing(tag);
        EXPECT_EQ(ValidateUserInterfaceItem(missing), 0) << tag;
    }
    formsOpen = true;
    // Item 264 was enabled by the table a moment ago. Once this validator is installed its 0
    // stands, although the form could open.
    MenuCommandHandlers::shared().inventoryValidate = [](TFMenuItem&) -> int8_t { return 0; };
    RecordingItem owned(264);
    EXPECT_EQ(ValidateUserInterfaceItem(owned), 0) << "the inventory validator has the say";
    MenuCommandHandlers::shared().inventoryValidate = nullptr;
    // A modal window disables everything that reaches the document.
    modal = true;
    RecordingItem underModal(132);
    EXPECT_EQ(ValidateUserInterfaceItem(underModal), 0);
    modal = false;

    // The key window's procedure answers first.
    makeKeyWindow();
    // Item 154 was answered 0 by the table above; the 1 from the window's procedure now enables
    // it.
    gProcValidate = 1;
    RecordingItem byWindow(154);
    EXPECT_EQ(ValidateUserInterfaceItem(byWindow), 1);
    // The procedure would still answer 1, so the key window is taken away before the role checks.
    key = nullptr;

    // Roles: an item only a role grants is disabled for a user without it, and marked.
    auto user = std::make_shared<TFUserMO>();
    user->userUUID = QStringLiteral("U1");
    UsersMgr::sharedInstance().setCurrentUser(user);
    RecordingItem guarded(134);
    // The item asks for the role "banking". The user starts with no roles, which gives 0 and a
    // note in the tool tip; with the role granted the same item gives 1.
    guarded.permissions = {{QStringLiteral("banking"), true}};
    EXPECT_EQ(ValidateUserInterfaceItem(guarded), 0);
    EXPECT_TRUE(guarded.tip.contains(QStringLiteral("Not available with your user settings")));
    user->roles = {TFRoleMO{QStringLiteral("banking"), QStringLiteral("Banking")}};
    EXPECT_EQ(ValidateUserInterfaceItem(guarded), 1);
}

TEST_F(MenuCommandsTest, TheAppearancePassHidesAndRetitlesByTheCompanysFeatures) {
    Prefs* prefs = PrefGetPref();
    prefs->setSalesTaxEnabled(false);
    prefs->setInventory(false);
    // Always answers yes, so the 0 expected for the sales-tax item can only come from the
    // appearance pass overruling it.
    MenuCommandHandlers::shared().salesTaxValidate = [](TFMenuItem&) -> int8_t { return 1; };
    MenuCommandHandlers::shared().setHandler(QStringLiteral("Reconcile"), [](int32_t) {});
    RecordingItem salesTax(MenuCmd::PaySalesTax), po(260), liability(188), reconcile(MenuCmd::Reconcile),
        close(MenuCmd::CloseCompany);
    // The sales-tax validator would enable 254, but sales tax is off.
    EXPECT_EQ(ValidateUserInterfaceItem(salesTax), 0);
    ValidateUserInterfaceItem(po);
    ValidateUserInterfaceItem(liability);
    EXPECT_EQ(ValidateUserInterfaceItem(reconcile), 1);
    ValidateUserInterfaceItem(close);
    EXPECT_EQ(salesTax.hidden, true);
    EXPECT_EQ(po.hidden, true);
    EXPECT_EQ(liability.hidden, true);
    EXPECT_EQ(liability.title, QStringLiteral("Sales Tax Liability"));
    EXPECT_EQ(reconcile.title, QStringLiteral("Reconcile\u2026"));
    EXPECT_EQ(close.title, QStringLiteral("Close Company"));

    prefs->setSalesTaxEnabled(true);
    prefs->setInventory(true);
    // Fresh items, because the earlier ones still hold what the first pass set on them.
    RecordingItem salesTaxOn(MenuCmd::PaySalesTax), poOn(260);
    EXPECT_EQ(ValidateUserInterfaceItem(salesTaxOn), 1);
    ValidateUserInterfaceItem(poOn);
    // False here means the pass called setHidden(false), not that it left the item alone. An item
    // hidden earlier needs that call to appear again when the feature is turned on.
    EXPECT_EQ(salesTaxOn.hidden, false);
    EXPECT_EQ(poOn.hidden, false);
    prefs->setSalesTaxEnabled(false);
    prefs->setInventory(false);
}

TEST_F(MenuCommandsTest, HelpTakesItsAnchorFromTheSenderAndOpensOnlyAnHttpsBook) {
    auto titled = [](int32_t tag, const char* title) {
        HelpSender s;
        s.tag = tag;
        s.title = QString::fromLatin1(title);
        return s;
    };
    // The cases show what wins: a text sender is its own anchor, a tag other than 0 beats the
    // title (5 gives "5"), and tag 0 falls back to the title. Tag 147 gives no anchor although it
    // has a title.
    EXPECT_EQ(HelpAnchorForSender(HelpSender::text(QStringLiteral("invoices"))), QStringLiteral("invoices"));
    EXPECT_EQ(HelpAnchorForSender(titled(147, "Tallyfold Help")), QString());
    EXPECT_EQ(HelpAnchorForSender(titled(0, "Pay Bills")), QStringLiteral("Pay Bills"));
    EXPECT_EQ(HelpAnchorForSender(titled(5, "Ignored")), QStringLiteral("5"));
    EXPECT_EQ(HelpAnchorForSender(HelpSender::number(26000)), QStringLiteral("26000"));
    EXPECT_EQ(HelpAnchorForSender(HelpSender::none()), QString());

    setting("TFHelpBookURL", QStringLiteral("http://help.example.com/book"));
    EXPECT_FALSE(HelpBookURL(QString()).isValid());
    // With the address refused, nothing is opened and exactly one alert appears, so the request
    // does not fail silently.
    TFApplicationShowHelp(HelpSender::number(26000));
    EXPECT_TRUE(log.isEmpty());
    ASSERT_EQ(alerts.shown.size(), 1) << "the user is told the help could not be opened";

    setting("TFHelpBookURL", QStringLiteral("https://help.example.com/book"));
    makeKeyWindow();
    ObeyCommand(MenuCmd::WindowHelp, nullptr);
    ObeyCommand(MenuCmd::Help, nullptr);
    EXPECT_EQ(log, (QStringList{"open https://help.example.com/book", "open https://help.example.com/book"}))
        << "a window without a help id opens the book at its start";
}

TEST_F(MenuCommandsTest, TheHelpMenusTechnicalSupportItemRunsItsHandlerWhileOneIsInstalled) {
    bool found = false;
    // Searches the menu model itself, since the checks below use an item made by hand and would
    // pass even if the real menu lacked it.
    for (const MenuEntry& menu : MainMenuModel())
        for (const MenuEntry& e : menu.items)
            found = found || (e.action == QLatin1String("showTechSupport:") &&
                              menu.objectName == QLatin1String("helpMenu"));
    EXPECT_TRUE(found);
    int shown = 0;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("showTechSupport:"), [&](int32_t) { ++shown; });
    // The tag is 0, so the item is found by its action name and not by a command number.
    PlainMenuItem item(0, QStringLiteral("showTechSupport:"));
    // The router reaches the application's actions through this target; validate() and
    // sendAction() below both depend on it.
    CommandRouter::shared().delegateTarget = ApplicationActionTarget();
    EXPECT_TRUE(CommandRouter::shared().validate(item));
    EXPECT_TRUE(CommandRouter::shared().sendAction(item.action(), &item));
    EXPECT_EQ(shown, 1);
    // Storing an empty function takes the handler away, after which the action counts as not
    // handled.
    MenuCommandHandlers::shared().setHandler(QStringLiteral("showTechSupport:"), {});
    EXPECT_FALSE(CommandRouter::shared().sendAction(item.action(), &item));
}

TEST_F(MenuCommandsTest, CopyingResetsTheInternalClipboardKindEvenWhenNothingTakesTheCopy) {
    // Starts from a value other than 0 so that the reset can be seen. The function returns a
    // reference, which makes the assignment possible.
    ihaScrapKind() = 3;
    PlainMenuItem copy(0, QStringLiteral("copy:"));
    // No target takes the copy, so this returns false, yet the kind is already 0 afterwards: the
    // reset does not depend on the copy succeeding.
    EXPECT_FALSE(CommandRouter::shared().sendAction(QStringLiteral("copy:"), &copy));
    EXPECT_EQ(ihaScrapKind(), 0);
}

TEST_F(MenuCommandsTest, AFailedDesktopSaveIsReported) {
    // No company is open, so there is nothing to save the desktop into.
    EXPECT_FALSE(SaveCurrentDesktop());
    // The failure has to reach the user as well as the caller. The word may stand in either text
    // of the alert, so the check does not tie the wording to one of them.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown.front().message.contains(QStringLiteral("desktop")) ||
                alerts.shown.front().informativeText.contains(QStringLiteral("desktop")));
}

} // namespace
