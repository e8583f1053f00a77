// The set-up assistant's panes without a window: the pane that follows each one for the shipped sample
// institutions and two of one location each, the stack that Back walks down, the starting pane, when Next
// may be pressed, and the texts of the error pane and the connection alerts.

#include "banking/BankingSignupFlow.h"
#include "banking/FidirModel.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace banking;

// GoogleTest builds a new fixture for each test, so the temporary folder and the loaded directory
// are not shared between tests. A fatal failure in SetUp keeps the test body from running.
class BankingSignupFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // No downloaded blueprints here: the shipped ones serve.
        FidirModel::setDownloadDirectory(dir.path());
        // The shipped file is opened for reading only. The extra institutions are added to the
        // copy in memory, so the file itself stays as it is.
        QFile shipped(FidirModel::fiBundleFilePath());
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QByteArray bytes = shipped.readAll();
        // The added rows take the line ending that the file already uses, so the combined table
        // has one kind of line end throughout.
        const QByteArray end = bytes.contains("\r\n") ? "\r\n" : "\n";
        // Without this line end the first added row would run on into the last shipped row and
        // both would be lost as rows.
        if (!bytes.endsWith(end))
            bytes += end;
        // One location with Direct Connect only, one location with both ways.
        for (const char* row : {"60600\t0\t60600\t60600\tOne Branch "
                                "Bank\thttps://one.example/\t555\thttps://one.example/e\tACTIVE\t"
                                "\t\t\t\t\t0",
                                "60601\t1\t60600\t60601\tOne Branch Bank - "
                                "Main\thttps://one.example/m\t555\thttps://one.example/e\t"
                                "ACTIVE\tDIRECT BANKING\t\t\t\t\t0",
                                "70700\t0\t70700\t70700\tTwo Ways "
                                "Bank\thttps://two.example/\t555\thttps://two.example/e\tACTIVE\t"
                                "\t\t\t\t\t0",
                                "70701\t1\t70700\t70701\tTwo Ways Bank - "
                                "Main\thttps://two.example/m\t555\thttps://two.example/e\t"
                                "ACTIVE\tDIRECT BANKING\tWEB-CONNECT BANKING\t\t\t\t0"})
            bytes += QByteArray(row) + end;
        directory.loadDataStore(bytes);
        // The third column of row 60601 names 60600 as its parent, but so does that of row 60600
        // itself. A count of 1 shows both that the added rows were parsed and that an institution
        // is not listed among its own children.
        ASSERT_EQ(directory.children(QStringLiteral("60600")).size(), 1u);
    }
    // The download directory is a static setting that outlives the fixture, while the folder it
    // points to is deleted along with dir.
    void TearDown() override { FidirModel::setDownloadDirectory(QString()); }

    QTemporaryDir dir;
    FidirModel directory;
};

// One walk through the panes: the institution picked on pane 0, the location on pane 1, the connection on
// pane 2, then Next with the choices until the assistant finishes or the steps run out.
struct Walk {
    const char* name;
    // Passed to saveInstitution only when the choices say that a row is selected.
    const char* institution;
    // Stays 0 in the walks that never show the locations pane, where it is not used.
    int location;
    // One set of choices serves for the whole walk, and each pane takes from it what it needs.
    SignupChoices choices;
    std::vector<int> panes; // shown after each Next; -1 finishes
    // Differs from institution once a location has taken its place: 60600 ends as 60601, and 10100
    // ends as 10102.
    const char* finalBid;
};

// The two added institutions show the shortcuts. 60600 has a single location, so pane 1 is
// skipped, and that location offers one way to connect, so pane 2 is skipped too and the first
// Next gives 6. 70700 skips pane 1 as well, but 70701 offers both ways, so pane 2 appears; with
// web connect chosen, Next leads to 9 and then stays there.
TEST_F(BankingSignupFlowTest, EachInstitutionLeadsThroughItsPanes) {
    const Walk walks[] = {
        {"three locations, then both ways",
         "10100",
         10102,
         {true, false, 0, 0},
         {1, 2, 6, 5, 3, 8, -1},
         "10102"},
        {"one location replaces the institution", "60600", 0, {true, false, 0, 0}, {6, 5, 3, 8, -1}, "60601"},
        {"one location with both ways asks how", "70700", 0, {true, true, 0, 0}, {2, 9, 9}, "70701"},
        {"web connect only stays on its pane", "20200", 0, {true, false, 0, 0}, {9, 9, 9}, "20200"},
        {"a special PIN that the user has", "30300", 0, {true, false, 0, 0}, {11, 3, 4, 8, -1}, "30300"},
        {"a special PIN still to ask for", "30300", 0, {true, false, 0, 1}, {11, 7, -1}, "30300"},
        {"not yet contacted", "40400", 0, {true, false, 1, 0}, {2, 6, 7, -1}, "40400"},
        {"no row selected asks how", "", 0, {false, false, 0, 0}, {2}, ""},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.name);
        BankingSignupFlow flow(directory);
        std::vector<int> shown;
        // The expected list also limits the number of presses. A walk that stays on pane 9 never
        // finishes, so a loop that waited for the finish would not end.
        for (size_t step = 0; step < walk.panes.size(); ++step) {
            // The save calls stand in for the user's picks and must come before advance, which
            // works out the next pane from the institution and connection saved by then.
            if (flow.currentTab == kSignupInstitution && walk.choices.institutionRowSelected)
                flow.saveInstitution(QLatin1String(walk.institution));
            if (flow.currentTab == kSignupLocations)
                flow.saveLocation(walk.location);
            if (flow.currentTab == kSignupConnection)
                flow.saveConnection(walk.choices.webConnectChosen);
            const int next = flow.advance(walk.choices);
            shown.push_back(next);
            // A walk that finishes too early leaves a shorter list than expected, so the
            // comparison after the loop catches that as well as a wrong pane.
            if (next == kSignupFinish)
                break;
        }
        EXPECT_EQ(shown, walk.panes);
        EXPECT_EQ(flow.currentBID, QLatin1String(walk.finalBid));
    }
}

// Asks nextTabNumber about one pane at a time, which covers panes that no walk passes through,
// such as the error pane. Leaving the contact pane finishes when one of the last two choices is 1,
// and returns to the institution pane when both are 0.
TEST_F(BankingSignupFlowTest, SinglePanesAndTheirChoices) {
    struct Step {
        int pane;
        const char* bid;
        SignupChoices choices;
        int next;
    } const steps[] = {
        {kSignupConnection, "30300", {true, false, 0, 0}, kSignupPIN},
        {kSignupContact, "40400", {true, false, 0, 0}, kSignupInstitution},
        {kSignupContact, "30300", {true, false, 0, 1}, kSignupFinish},
        {kSignupContacted, "40400", {true, false, 0, 0}, kSignupManual},
        {kSignupContacted, "30300", {true, false, 0, 0}, kSignupSignIn},
        {kSignupError, "40400", {}, kSignupPIN},
        {kSignupManual, "40400", {}, kSignupSignIn},
        {kSignupSignIn, "30300", {}, kSignupAccounts},
        {kSignupSignIn, "40400", {}, kSignupDone},
        {kSignupFinish, "40400", {}, kSignupInstitution},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pane);
        BankingSignupFlow flow(directory);
        // Pane and institution are set directly, without advance, so the answer can depend only on
        // these two, the choices and the directory.
        flow.currentTab = step.pane;
        flow.currentBID = QLatin1String(step.bid);
        EXPECT_EQ(flow.nextTabNumber(step.choices), step.next);
    }
}

// Seven slots hold 0, 1, 2, 6, 5, 3 and 4. With the stack full, 8 replaces 4 in the top slot and 9
// then replaces 8, so the older panes below keep their order and Back still reaches pane 0.
TEST_F(BankingSignupFlowTest, BackWalksDownASevenDeepStack) {
    SignupPaneStack stack;
    EXPECT_EQ(stack.pop(), 0) << "the bottom gives pane 0";
    const int left[] = {0, 1, 2, 6, 5, 3, 4, 8, 9};
    for (const int pane : left)
        stack.push(pane);
    std::vector<int> back;
    // Nine pops for seven entries: the last two meet an empty stack, which must go on giving 0.
    for (int i = 0; i < 9; ++i)
        back.push_back(stack.pop());
    // The seventh and eighth panes left were overwritten by the ninth.
    EXPECT_EQ(back, (std::vector<int>{9, 3, 5, 6, 2, 1, 0, 0, 0}));

    BankingSignupFlow flow(directory);
    flow.saveInstitution(QStringLiteral("40400"));
    EXPECT_EQ(flow.advance({true, false, 0, 0}), kSignupConnection);
    // Going back returns the pane that advance had left and also makes it the current one, which
    // the next line checks.
    EXPECT_EQ(flow.back(), kSignupInstitution);
    EXPECT_EQ(flow.currentTab, kSignupInstitution);
}

TEST_F(BankingSignupFlowTest, TheStoredStateGivesTheStartingPane) {
    // Wraps a tab value in a map as the stored state holds it. The cases below pass the number as
    // text.
    auto state = [](const QVariant& tab) { return QVariantMap{{QStringLiteral("currentTabNumber"), tab}}; };
    EXPECT_EQ(BankingSignupFlow::startingPane(QVariant()), 0);
    EXPECT_EQ(BankingSignupFlow::startingPane(state(QStringLiteral("5"))), 5);
    // 11 is the highest pane accepted and 12 the first one refused. The whole text has to be a
    // number, so "5x" is not read as 5.
    EXPECT_EQ(BankingSignupFlow::startingPane(state(QStringLiteral("11"))), 11);
    for (const char* bad : {"12", "-1", "five", "", "5x"})
        EXPECT_EQ(BankingSignupFlow::startingPane(state(QLatin1String(bad))), 0) << bad;
}

// Next on the sign-in pane needs a user name and two equal, filled passwords; "pw" against "Pw"
// shows that case counts.
TEST(BankingSignupNext, SignInAndManualDetailsEnableNext) {
    struct SignIn {
        const char *user, *password, *confirmation;
        bool enabled;
    } const signIns[] = {
        {"harbor", "pw", "pw", true}, {"", "pw", "pw", false},       {"harbor", "", "", false},
        {"harbor", "pw", "", false},  {"harbor", "pw", "Pw", false},
    };
    for (const SignIn& s : signIns)
        EXPECT_EQ(SignupSignInComplete(QLatin1String(s.user), QLatin1String(s.password),
                                       QLatin1String(s.confirmation)),
                  s.enabled)
            << s.user << "/" << s.password << "/" << s.confirmation;
    // A false result means there is no objection. Otherwise the result carries the alert, so it is
    // asserted before its message is read.
    EXPECT_FALSE(SignupCheckPasswords(QStringLiteral("a"), QStringLiteral("a")));
    const auto mismatch = SignupCheckPasswords(QStringLiteral("a"), QStringLiteral("b"));
    ASSERT_TRUE(mismatch);
    EXPECT_EQ(mismatch->message, QStringLiteral("Password mismatch"));

    // The number "123" passes and "12" does not. For a checking account a routing number of nine
    // digits passes and one of eight does not. Tag 2 passes without a routing number, tag 3 does
    // not, and the list's prompt text does not count as an account.
    struct Manual {
        const char *number, *routing;
        int tag;
        const char* account;
        bool enabled;
    } const manuals[] = {
        {"123", "121000358", 0, "Checking", true},
        {"12", "121000358", 0, "Checking", false},
        {"123", "12100035", 0, "Checking", false},
        {"123", "1210003580", 1, "Checking", false},
        {"123", "", 2, "Visa", true},
        {"123", "", 3, "Line", false},
        {"123", "121000358", 0, "Select an Account", false},
        {"123", "121000358", 0, "", false},
    };
    for (const Manual& m : manuals)
        EXPECT_EQ(SignupManualComplete(QLatin1String(m.number), QLatin1String(m.routing), m.tag,
                                       QLatin1String(m.account)),
                  m.enabled)
            << m.number << "/" << m.routing << "/" << m.tag << "/" << m.account;
    // Here a true result is the objection: no real account was picked. One real pick is enough,
    // even if other lists still show the prompt.
    EXPECT_TRUE(SignupCheckAccountPicks({QStringLiteral("Select an Account")}));
    EXPECT_TRUE(SignupCheckAccountPicks({}));
    EXPECT_FALSE(SignupCheckAccountPicks({QStringLiteral("Select an Account"), QStringLiteral("Savings")}));
}

TEST(BankingSignupAccounts, TypesAndDownloadNumbers) {
    // The index is the tag. Tag 5 gives the same text as tag 0, yet it has no company type below.
    const char* types[] = {"CHECKING", "SAVINGS", "CREDITCARD", "CREDITLINE", "MONEYMRKT", "CHECKING"};
    for (int tag = 0; tag < 6; ++tag)
        EXPECT_EQ(SignupStringForAcctType(tag), QLatin1String(types[tag])) << tag;
    EXPECT_EQ(SignupCompanyTypeForTag(2), std::optional<int16_t>(6));
    EXPECT_EQ(SignupCompanyTypeForTag(3), std::optional<int16_t>(7));
    // Zero is a real company type here, so the comparison is with an optional that holds 0, not
    // with an empty one as for tag 5.
    EXPECT_EQ(SignupCompanyTypeForTag(4), std::optional<int16_t>(0));
    EXPECT_FALSE(SignupCompanyTypeForTag(5));

    // For a credit line the bill-pay id wins once it is filled: 77 is used until 78 is set.
    OFXAccounts line;
    line.acctType = QStringLiteral("CreditLine");
    line.bankAccountID = QStringLiteral("77");
    EXPECT_EQ(SignupDownloadAccountNumber(line), QStringLiteral("77")) << "no bill-pay id";
    line.bpAccountID = QStringLiteral("78");
    EXPECT_EQ(SignupDownloadAccountNumber(line), QStringLiteral("78"));
    OFXAccounts card;
    card.ccAccountID = QStringLiteral("44");
    EXPECT_EQ(SignupDownloadAccountNumber(card), QStringLiteral("44"));
    OFXAccounts checking;
    checking.acctType = QStringLiteral("CHECKING");
    checking.bankAccountID = QStringLiteral("11");
    EXPECT_EQ(SignupDownloadAccountNumber(checking), QStringLiteral("11"));
}

TEST(BankingSignupTexts, ErrorPaneAndConnectionAlerts) {
    EXPECT_FALSE(SignupErrorPaneText(0).contains(QLatin1String("Important")));
    EXPECT_TRUE(
        SignupErrorPaneText(15500).contains(QLatin1String("Important: Your account has been set up")));
    EXPECT_TRUE(SignupErrorPaneText(15500).endsWith(QLatin1String("error message number 15500")));
    // A single blank line shows that leaving out the "Important" paragraph leaves no empty gap
    // behind.
    EXPECT_EQ(SignupErrorPaneText(0).count(QStringLiteral("\n\n")), 1);

    EXPECT_EQ(SignupConnectionErrorTitle(500),
              QStringLiteral("Tallyfold was unable to connect to the server"));
    EXPECT_EQ(SignupConnectionErrorTitle(100), QStringLiteral("Connection Error"));
    struct Case {
        int step;
        // Absent when there is no error record to describe. Its own message is optional too, and
        // one that is present but empty must lead to the general advice, not to an empty quotation
        // from the bank.
        std::optional<DCError> error;
        const char* starts;
    } const cases[] = {
        {100, std::nullopt, "We were unable to connect to Norvane"},
        {300, DCError{0, QStringLiteral("ERROR"), std::nullopt}, "We could not log into your bank"},
        {500, DCError{2000, QStringLiteral("ERROR"), std::nullopt}, "2000\r\n"},
        {200, DCError{0, QStringLiteral("ERROR"), QStringLiteral("Closed today")},
         "The message from your bank was: \r\nClosed today"},
        {600, DCError{0, QStringLiteral("ERROR"), QString()}, "Please try and connect again later."},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SignupConnectionErrorText(c.step, c.error).startsWith(QLatin1String(c.starts)))
            << c.step << ": " << SignupConnectionErrorText(c.step, c.error).toStdString();
    // A step without a text of its own gives an empty string when there is no error either.
    EXPECT_TRUE(SignupConnectionErrorText(700, std::nullopt).isEmpty());
}

} // namespace
