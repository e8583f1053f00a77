// The chart of accounts' rules without its window: names and search in outline and flat mode, the online
// badge, the balance roll-up, the commands and their enabled states, access refusals, and one window
// per company.

#include "AccountFixture.h"

#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "entries/ChartOfAccounts.h"
#include "lists/engine/EdListServices.h"
#include "lists/kinds/AccntServices.h"
#include "users/UsersMgr.h"

#include <QFile>

namespace {

using namespace entrytest;
using namespace entries::chart;

// 1 Assets (bank 100), 2 Checking (bank 1000, online, under 1), 3 Petty Cash (bank, under 2), 4 Savings
// (bank 1010, online, inactive), 5 Receivables (A/R), 6 Payables (A/P), 7 Sales (income), 8 Rent
// (expense), 9 Undeposited Funds, 10 Visa (credit card), 11 Bob's 100% "Fund" (bank).
class ChartTest : public EntryCompany {
protected:
    // Builds the chart that the record numbers in the tests refer to, then gives the commands
    // services that write their name and argument to calls, so a test can check what was run and
    // in which order. Savings is made inactive after OpenWith because the seed has no field for
    // it. The current user starts as the phantom user, who acts as the administrator; clerkFor
    // narrows that.
    void SetUp() override {
        EntryCompany::SetUp();
        OpenWith(
            {{kAccntBank, "100", "Assets", 0, 0, "10.00"},
             {kAccntBank, "1000", "Checking", 1, 1, "200.00", 1},
             {kAccntBank, "", "Petty Cash", 2, 2, "3.50"},
             {kAccntBank, "1010", "Savings", 0, 0, "0.00", 2},
             {kAccntAR, "1200", "Receivables"},
             {kAccntAP, "2000", "Payables"},
             {kAccntIncome, "4000", "Sales"},
             {kAccntExpense, "6000", "Rent"},
             {kAccntOtherCurrentAsset, "1499", "Undeposited Funds", 0, 0, "0.00", 0, kAccntSpecialUndepFunds},
             {kAccntCreditCard, "2100", "Visa", 0, 0, "40.00"},
             {kAccntBank, "1020", "Bob's 100% \"Fund\""}});
        account(4).setIsActive(false);
        EdListSetAccountSettings({true, false});
        users().setRightsTable(RightsTable::standard());
        users().setCurrentUser(users().phantomUser());
        services.openRegister = [this](qint16 a) {
            calls << QStringLiteral("register %1").arg(a);
            return true;
        };
        services.canReconcile = nullptr; // the reconciliation's own rule
        services.reconcile = [this](qint16 a) { calls << QStringLiteral("reconcile %1").arg(a); };
        // Joins the ids with commas in the order received, so a report on 8,7 differs from one on
        // 7,8.
        services.glanceReport = [this](const std::vector<qint16>& ids) {
            QStringList text;
            for (qint16 id : ids)
                text << QString::number(id);
            calls << QStringLiteral("report %1").arg(text.join(u','));
        };
        services.showValidationError = [this] { calls << QStringLiteral("no access"); };
    }
    void TearDown() override {
        // UsersMgr is one shared object: a clerk left in it would limit the tests that follow.
        users().setRightsTable(RightsTable::standard());
        users().setCurrentUser(nullptr);
        EntryCompany::TearDown();
    }
    static UsersMgr& users() { return UsersMgr::sharedInstance(); }
    // The current user may use only these accounts.
    void clerkFor(const QSet<int64_t>& accounts) {
        // Replaces the whole rights table with one role that holds an Account grant for each given
        // id and nothing else. An empty set therefore makes a user without access to any account.
        RightsTable table;
        RoleRights rights;
        for (int64_t a : accounts)
            rights.grants.insert({int(RightArea::Account), a});
        table.setRole(QStringLiteral("clerk"), rights);
        users().setRightsTable(table);
        auto clerk = std::make_shared<TFUserMO>();
        clerk->userUUID = QStringLiteral("clerk-uuid");
        // The first value matches the name given to setRole; through it the user gets the grants
        // above.
        clerk->roles = {TFRoleMO{QStringLiteral("clerk"), QStringLiteral("Clerk")}};
        users().setCurrentUser(clerk);
    }
    // Keeps the order of ids, which matters to the report and to the copied text.
    std::vector<TFAccount> select(std::initializer_list<qint16> ids) {
        std::vector<TFAccount> out;
        for (qint16 id : ids)
            out.push_back(account(id));
        return out;
    }

    ChartCommandServices services;
    QStringList calls;
};

TEST_F(ChartTest, NamesAndSearchInOutlineAndFlatMode) {
    EXPECT_EQ(nameColumnText(account(3), false), QStringLiteral("Petty Cash"));
    EXPECT_EQ(nameColumnText(account(3), true),
              QStringLiteral("100 \u2014 Assets:1000 \u2014 Checking:Petty Cash"));
    // An empty search makes no predicate at all, and matchesSearch then accepts the account.
    EXPECT_FALSE(searchFilterPredicate(QString(), true));
    EXPECT_TRUE(matchesSearch(account(3), QString(), false));

    struct Row {
        const char* what;
        const char* search;
        bool flat;
        // Record numbers in rising order, as the loop below collects them. In flat mode CHECK also
        // finds Petty Cash, 3, because its path contains its parent Checking.
        QList<qint16> found;
    };
    const Row rows[] = {
        {"outline: the account's own number and name", "check", false, {2}},
        {"flat: anywhere in the path, ignoring case", "CHECK", true, {2, 3}},
        {"flat: across the levels", "assets:1000", true, {2, 3}},
        {"outline: a parent's name is not searched", "assets:1000", false, {}},
        {"a number", "1010", false, {4}},
        {"predicate characters are plain text", "100% \"", false, {11}},
        {"a quote is plain text", "bob's", true, {11}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QList<qint16> found;
        // Savings, 4, is inactive and still found by 1010: activity plays no part in the search.
        for (qint16 id = 1; id <= 11; ++id)
            if (matchesSearch(account(id), QString::fromUtf8(r.search), r.flat))
                found << id;
        EXPECT_EQ(found, r.found);
    }
    EXPECT_EQ(searchKey(true), QStringLiteral("pathNumberAndName"));
    EXPECT_EQ(searchKey(false), QStringLiteral("numberAndName"));
}

TEST_F(ChartTest, OnlineBadgeOnlyOnActiveOnlineAccounts) {
    EXPECT_TRUE(showsOnlineBadge(account(2)));
    // The account itself stays online, so the missing badge below comes from its being inactive.
    EXPECT_TRUE(account(4).online());
    EXPECT_FALSE(showsOnlineBadge(account(4))) << "inactive";
    EXPECT_FALSE(showsOnlineBadge(account(1))) << "not set up";
    EXPECT_EQ(onlineToolTip(true), QStringLiteral("Online Banking Enabled"));
    EXPECT_TRUE(onlineToolTip(false).isEmpty());
    EXPECT_TRUE(QFile::exists(kOnlineImageResource));
}

TEST_F(ChartTest, WindowSettingsAndMinimumSize) {
    EXPECT_EQ(autoSaveName(QStringLiteral("U-1")), QStringLiteral("ChartOfAccounts:U-1"));
    EXPECT_EQ(windowTitle(QStringLiteral("Riverside Bakery")),
              QStringLiteral("Riverside Bakery - Chart of Accounts"));
    EXPECT_EQ(displayedObjectMenuName(false), QStringLiteral("Account"));
    EXPECT_EQ(displayedObjectMenuName(true), QStringLiteral("Accounts"));
    struct Row {
        QSize proposed, answered;
    };
    // Width and height are raised separately to at least 350 and 300: 349 x 600 becomes 350 x 600
    // and keeps its height.
    for (const Row& r : {Row{{200, 100}, {350, 300}}, Row{{349, 600}, {350, 600}},
                         Row{{800, 299}, {800, 300}}, Row{{640, 480}, {640, 480}}})
        EXPECT_EQ(windowWillResize(r.proposed), r.answered)
            << r.proposed.width() << "x" << r.proposed.height();
}

TEST_F(ChartTest, BalancesRollUpAndOneChangeTouchesOnlyAncestors) {
    const std::vector<TFAccount> all = TFAccount::rootDescendentsAsFlatArrayOfNodes();
    ASSERT_EQ(all.size(), 11u);
    ChartBalances balances(all);
    for (const TFAccount& a : all) {
        SCOPED_TRACE(a.name().toStdString());
        // The table of balances has to agree with the sum that each account works out for itself.
        EXPECT_EQ(balances.endingNodeBalance(a.itemID()), a.endingNodeBalance());
        EXPECT_EQ(balances.displayableEndingNodeBalance(a.itemID()), a.displayableEndingNodeBalance());
    }
    // 10.00 of its own, 200.00 from Checking and 3.50 from Petty Cash below that.
    EXPECT_EQ(balances.endingNodeBalance(1), Dec("213.50"));
    EXPECT_EQ(balances.displayableEndingNodeBalance(10), Dec("-40"));
    EXPECT_TRUE(balances.displayableEndingNodeBalance(8).IsNaN());
    // An account that is not held reads as not a number, so it can't be mistaken for one with a
    // balance of 0.
    EXPECT_TRUE(balances.endingNodeBalance(99).IsNaN());

    // The amount is the new balance, not a difference. Petty Cash goes from 3.50 to 13.50, so
    // 10.00 is added to Checking and to Assets, and the answer lists the changed accounts from the
    // account itself up to the top.
    EXPECT_EQ(balances.balanceChanged(3, Dec("13.50")), (std::vector<qint16>{3, 2, 1}));
    EXPECT_EQ(balances.endingNodeBalance(1), Dec("223.50"));
    EXPECT_EQ(balances.endingNodeBalance(2), Dec("213.50"));
    EXPECT_EQ(balances.endingNodeBalance(4), Dec("0"));
    EXPECT_TRUE(balances.balanceChanged(3, Dec("13.50")).empty()) << "no change";
    EXPECT_TRUE(balances.balanceChanged(99, Dec("1")).empty()) << "not held";
    EXPECT_EQ(balances.balanceChanged(10, Dec("-5")), (std::vector<qint16>{10}));
}

TEST_F(ChartTest, BalancesFollowTheListAndHideWhatTheUserMayNotSee) {
    ChartBalances balances(TFAccount::rootDescendentsAsFlatArrayOfNodes());
    std::vector<std::vector<qint16>> told;
    {
        // The follower listens for as long as it lives, and the inner block ends it before the
        // last notification. On a notification it takes the account's balance from the list and
        // passes the ids that changed to the callback.
        ChartBalanceFollower follower(balances, [&](const std::vector<qint16>& ids) { told.push_back(ids); });
        // Posting changes the list's element and then says so.
        dynamic_cast<Accnt*>(Accounts()->GetElement(3))->endingBal =
            RecordAmounts::make(NSString2Bal("53.50"));
        NotifyAll(true, NOTIFY_ACCNTBALCHANGED, {}, int32_t(3));
        NotifyAll(true, NOTIFY_ACCNTBALCHANGED, {}, int32_t(3)); // the same balance: nothing to redraw
        NotifyAll(true, NOTIFY_ACCNTBALCHANGED, {}, int32_t(-7));
    }
    NotifyAll(true, NOTIFY_ACCNTBALCHANGED, {}, int32_t(3)); // no longer followed
    // Of the four notifications one is told. Petty Cash rises by 50.00, which takes Assets from
    // 213.50 to 263.50.
    EXPECT_EQ(told, (std::vector<std::vector<qint16>>{{3, 2, 1}}));
    EXPECT_EQ(balances.endingNodeBalance(1), Dec("263.50"));

    EXPECT_EQ(balanceCellValue(account(1), balances), std::optional<DecimalNumber>(Dec("263.50")));
    // A value that is not a number means that the account shows no balance, while no value at all,
    // as below, means that the user has no access. Code that reads the cell has to tell the two
    // apart.
    EXPECT_TRUE(balanceCellValue(account(7), balances)->IsNaN());
    clerkFor({7});
    // The table still holds the amount; it is the cell that withholds it, according to the current
    // user's rights.
    EXPECT_EQ(balanceCellValue(account(1), balances), std::nullopt);
    EXPECT_TRUE(balanceCellValue(account(7), balances).has_value());
}

TEST_F(ChartTest, ListWindowRowTextsAreNameTypeAndRolledUpBalance) {
    // The list's procedure answers with the address of a byte array, or null where there is no
    // such row. A null becomes an empty list, which the checks for records 0 and 99 rely on.
    // Splitting also yields empty parts after the third text, and mid drops them.
    const auto rowTexts = [this](qint16 rec) {
        const auto* buffer =
            reinterpret_cast<const QByteArray*>(Accounts()->proc(0, kEdProcRowAttributes, 0, rec, 0));
        // Three texts, each ended by a null, and one null after them.
        return buffer ? QString::fromUtf8(*buffer).split(QChar(0)).mid(0, 3) : QStringList();
    };
    struct Row {
        const char* what;
        qint16 rec;
        QStringList texts;
    };
    const Row rows[] = {
        {"a parent with its sub-accounts' balances", 1, {"100 \u2014 Assets", "Bank", "213.50"}},
        {"an account without a number", 3, {"Petty Cash", "Bank", "3.50"}},
        {"a credit card shows its sign", 10, {"2100 \u2014 Visa", "Credit Card", "-40.00"}},
        {"an income account shows no balance", 7, {"4000 \u2014 Sales", "Income", ""}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(rowTexts(r.rec), r.texts);
    }
    EXPECT_TRUE(rowTexts(0).isEmpty());
    EXPECT_TRUE(rowTexts(99).isEmpty());
    clerkFor({7});
    EXPECT_EQ(rowTexts(1), (QStringList{"100 \u2014 Assets", "Bank", ""}))
        << "a user without access to the account sees no balance";
}

TEST_F(ChartTest, DoubleClickOpensTheRightThingOrRefuses) {
    struct Row {
        const char* what;
        std::vector<qint16> selected;
        QSet<int64_t> clerkAccounts; // empty: the administrator
        ChartOutcome outcome;
        QStringList calls;
    };
    const Row rows[] = {
        {"a bank account opens its register", {2}, {}, ChartOutcome::Done, {"register 2"}},
        {"an income account opens its report", {7}, {}, ChartOutcome::Done, {"report 7"}},
        {"an expense account and another, the report on both",
         {8, 7},
         {},
         ChartOutcome::Done,
         {"report 8,7"}},
        {"nothing selected", {}, {}, ChartOutcome::Nothing, {}},
        {"without access to the account", {2}, {1}, ChartOutcome::Refused, {"no access"}},
        {"without access to one of the selected", {7, 8}, {7}, ChartOutcome::Refused, {"no access"}},
        {"a clerk with access", {2}, {2}, ChartOutcome::Done, {"register 2"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.clerkAccounts.isEmpty())
            users().setCurrentUser(users().phantomUser());
        else
            clerkFor(r.clerkAccounts);
        // Each row compares the whole list of calls, so those of the row before must go.
        calls.clear();
        ChartOfAccountsCommands commands(services);
        std::vector<TFAccount> selection;
        for (qint16 id : r.selected)
            selection.push_back(account(id));
        // One account without access refuses the whole selection: no report runs for the rest, and
        // the single call recorded is the refusal.
        EXPECT_EQ(commands.doubleClick(selection), r.outcome);
        EXPECT_EQ(calls, r.calls);
    }
}

TEST_F(ChartTest, RegisterAndReconcileEnabledStates) {
    ChartOfAccountsCommands commands(services);
    struct Row {
        const char* what;
        std::vector<qint16> selected;
        // menu142 is the answer expected for kUseRegisterTag. It differs from useRegister for the
        // expense account, since the menu command also needs a balance that is a number.
        bool useRegister, menu142, reconcile;
    };
    const Row rows[] = {
        {"a bank account", {2}, true, true, true},
        {"a credit card", {10}, true, true, true},
        {"an expense shows no balance", {8}, true, false, false},
        {"receivables cannot be reconciled", {5}, true, true, false},
        {"payables cannot be reconciled", {6}, true, true, false},
        {"undeposited funds cannot be reconciled", {9}, true, true, false},
        {"two accounts", {1, 2}, false, false, false},
        {"none", {}, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<TFAccount> selection;
        for (qint16 id : r.selected)
            selection.push_back(account(id));
        EXPECT_EQ(commands.validateUseRegister(selection), r.useRegister);
        EXPECT_EQ(commands.validateMenuCommand(kUseRegisterTag, selection), std::optional<bool>(r.menu142));
        EXPECT_EQ(commands.validateReconcile(selection), r.reconcile);
        EXPECT_EQ(ChartOfAccountsCommands::selectionBalanceIsANumber(selection),
                  r.selected.size() == 1 && r.menu142);
    }
    // No value is not the same as false: false disables the command, while no value leaves it
    // undecided here.
    EXPECT_EQ(commands.validateMenuCommand(114, select({2})), std::nullopt) << "the base decides";

    // Without access nothing is enabled.
    clerkFor({1});
    EXPECT_FALSE(commands.validateUseRegister(select({2})));
    // value() would throw if the command were left undecided, so this also checks that the answer
    // is a plain no.
    EXPECT_FALSE(commands.validateMenuCommand(kUseRegisterTag, select({2})).value());
    EXPECT_FALSE(commands.validateReconcile(select({2})));

    // Nobody to start a reconciliation: never enabled.
    users().setCurrentUser(users().phantomUser());
    // A copy with one service removed, so the missing reconcile is the one reason for the answer.
    ChartCommandServices noRecon = services;
    noRecon.reconcile = nullptr;
    EXPECT_FALSE(ChartOfAccountsCommands(noRecon).validateReconcile(select({2})));
}

TEST_F(ChartTest, MenuCommandsAskAgainWhenTheyRun) {
    ChartOfAccountsCommands commands(services);
    EXPECT_EQ(commands.handleMenuCommand(kReconcileTag, select({2})), ChartOutcome::Done);
    // Receivables cannot be reconciled, so the command is worked out again when it runs and ends
    // as Base, without an alert. Two selected accounts and the tag 117 end the same way; Refused
    // is kept for missing access.
    EXPECT_EQ(commands.handleMenuCommand(kReconcileTag, select({5})), ChartOutcome::Base);
    EXPECT_EQ(commands.handleMenuCommand(kReconcileTag, select({1, 2})), ChartOutcome::Base);
    EXPECT_EQ(commands.handleMenuCommand(kUseRegisterTag, select({10})), ChartOutcome::Done);
    EXPECT_EQ(commands.handleMenuCommand(117, select({10})), ChartOutcome::Base);
    EXPECT_EQ(calls, (QStringList{"reconcile 2", "register 10"}));

    calls.clear();
    clerkFor({1});
    EXPECT_EQ(commands.handleMenuCommand(kUseRegisterTag, select({10})), ChartOutcome::Refused);
    EXPECT_EQ(commands.reconcile(select({2})), ChartOutcome::Refused);
    // Each refusal calls the alert once, whether it came through the menu or from the direct
    // method, and no service is run.
    EXPECT_EQ(calls, (QStringList{"no access", "no access"}));

    // Two accounts are selected, but the text is that of the first one given, 2.
    EXPECT_EQ(ChartOfAccountsCommands::pasteboardText(select({2, 1})),
              QStringLiteral("1000 \u2014 Checking"));
    EXPECT_TRUE(ChartOfAccountsCommands::resortsForMutatedObject(account(2).entry().get()));
    // The same number 2 but another class: the class decides, not the number.
    const auto customer = EdListItem::initWithAnItemID(ProxyClass::Customer, 2);
    EXPECT_FALSE(ChartOfAccountsCommands::resortsForMutatedObject(customer.get()));
}

TEST_F(ChartTest, DefaultsReachTheAccountListAndTheUsersAlert) {
    // The register opener is the account list's: an income account has none, a bank account goes to the
    // registered registers.
    QList<qint16> opened;
    // AccntServices is shared, so the opener set here is taken out again below.
    AccntServices().openRegister = [&](int16_t a) {
        opened << a;
        return true;
    };
    // Made without services, so the defaults are in force instead of those from SetUp.
    ChartOfAccountsCommands commands;
    EXPECT_EQ(commands.useRegister(select({7})), ChartOutcome::Nothing);
    EXPECT_EQ(commands.useRegister(select({2})), ChartOutcome::Done);
    EXPECT_EQ(opened, QList<qint16>{2});
    AccntServices().openRegister = nullptr;
    // No report registered: nothing happens. Reconciling follows the reconciliation's own rule.
    EXPECT_EQ(commands.doubleClick(select({7})), ChartOutcome::Nothing);
    EXPECT_TRUE(commands.validateReconcile(select({2})));
    EXPECT_FALSE(commands.validateReconcile(select({5})));
    EXPECT_FALSE(commands.validateReconcile(select({9})));
    EXPECT_EQ(commands.handleMenuCommand(kReconcileTag, select({5})), ChartOutcome::Base);

    // Counts from here, so alerts shown earlier do not matter.
    const qsizetype before = alerts.shown.size();
    clerkFor({});
    EXPECT_EQ(commands.doubleClick(select({2})), ChartOutcome::Refused);
    ASSERT_EQ(alerts.shown.size(), before + 1);
    EXPECT_EQ(alerts.shown.back().message, QStringLiteral("You do not have access to this."));
}

// One object that is both a window controller, which a document can hold, and a chart window,
// which showChartOfAccountsList returns. It has no real window and counts how often it is shown.
struct FakeChartWindow : WindowControllerInfo, ChartOfAccountsWindow {
    TFWindowRef window() const override { return nullptr; }
    void close() override {}
    bool performClose() override { return true; }
    void setReleasedWhenClosed(bool) override {}
    void showWindow() override { ++shown; }
    int shown = 0;
};

// A controller that is not a chart window. It is added to the first document ahead of the chart,
// so the search has to go by type and not take the first controller.
struct OtherWindow : WindowControllerInfo {
    TFWindowRef window() const override { return nullptr; }
    void close() override {}
    bool performClose() override { return true; }
    void setReleasedWhenClosed(bool) override {}
};

TEST_F(ChartTest, OneChartWindowPerCompany) {
    TFCompanyFileDoc first, second;
    OtherWindow other;
    first.addWindowController(&other);
    std::vector<std::unique_ptr<FakeChartWindow>> made;
    const ChartWindowMaker make = [&](TFCompanyFileDoc& doc) {
        made.push_back(std::make_unique<FakeChartWindow>());
        // Without this the document would not know the window, and the next call would make
        // another.
        doc.addWindowController(made.back().get());
        return made.back().get();
    };
    ChartOfAccountsWindow* a = showChartOfAccountsList(&first, make);
    ChartOfAccountsWindow* again = showChartOfAccountsList(&first, make);
    ChartOfAccountsWindow* b = showChartOfAccountsList(&second, make);
    // Three calls, two windows. A failure must end the test here because made[0] is read below.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(a, again);
    EXPECT_NE(a, b);
    EXPECT_EQ(made[0]->shown, 2);
    EXPECT_EQ(showChartOfAccountsList(nullptr, make), nullptr);

    // A user who may not open the accounts list gets the alert and no window.
    clerkFor({2});
    TFCompanyFileDoc third;
    const qsizetype alertsBefore = alerts.shown.size();
    // Access to one account is not access to the list, so the maker is not called and made keeps
    // its two windows.
    EXPECT_EQ(showChartOfAccountsList(&third, make), nullptr);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(alerts.shown.size(), alertsBefore + 1);
}

TEST_F(ChartTest, AccountListOpensTheChartThroughItsOpener) {
    int made = 0;
    // Counts its calls, so a window made without a current company would show up in made.
    SetChartOfAccountsWindowMaker([&](TFCompanyFileDoc&) -> ChartOfAccountsWindow* {
        ++made;
        return nullptr;
    });
    RegisterChartOfAccountsOpener();
    // No company is open: nothing opens.
    EXPECT_EQ(Accounts()->proc(0, kEdProcShowListWindow, 0, 0, 0), 1);
    // The procedure above answers 1 and this one 0, yet in neither case is the maker called.
    EXPECT_EQ(EdListOpenListWindow(kAccntsListID), 0);
    EXPECT_EQ(made, 0);
    // Openers and the maker are shared registrations, and the next test must start without them.
    EdListForgetWindowOpeners();
    SetChartOfAccountsWindowMaker({});
}

TEST_F(ChartTest, StoredCommandArchive) {
    const ChartOfAccountsDisplayWindowStoredCommand command;
    const QByteArray archive = command.encodeWithCoder();
    EXPECT_TRUE(ChartOfAccountsDisplayWindowStoredCommand::initWithCoder(archive));
    // Bytes that are not this command's archive, and an empty archive, are refused rather than
    // read as a default command.
    EXPECT_FALSE(ChartOfAccountsDisplayWindowStoredCommand::initWithCoder(QByteArray("\xa1\x61x", 3)));
    EXPECT_FALSE(ChartOfAccountsDisplayWindowStoredCommand::initWithCoder(QByteArray()));

    // The saved desktop reads the toolbar's command back through the chart's decoder.
    RegisterChartOfAccountsOpener();
    // The decoder is found through the registration just made, so that has to come before
    // DecodeStoredCommand. The result is a pointer to the base type, and the cast below checks
    // which command it holds.
    const std::unique_ptr<StoredCommand> toolbar = storedCommandForNorvaneToolbar();
    const std::unique_ptr<StoredCommand> decoded = DecodeStoredCommand(toolbar->encodeWithCoder());
    EXPECT_TRUE(dynamic_cast<ChartOfAccountsDisplayWindowStoredCommand*>(decoded.get()));
    EXPECT_FALSE(DecodeStoredCommand(QByteArray("\xa1\x61x", 3)));
    EdListForgetWindowOpeners();
}

} // namespace
