// The downloaded-transactions window from the program's start-up and the menu command: who may open it,
// its accounts menu and column titles, adding rows directly and through the register, matching by hand
// and by register changes, and the payee and account cells. The store is read afresh after each step.

#include "DLTWindowFixture.h"

#include "app/document/ToolbarActions.h"
#include "banking/BankingLinks.h"
#include "dict/BatchCommand.h"
#include "lists/engine/EdListEdit.h"
#include "users/MultiUser.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

namespace {

using namespace bankingtest;

// Drives the downloaded-transactions window as a user would, with clicks, typing and menu choices,
// then checks the result twice: in the window's rows and in the stored tables through SQL. A
// typical test first seeds downloads, renaming rules and register transactions, then opens the
// window and chooses an account, because matching shows up once that account's rows are loaded.
// Answers to questions are queued with alerts.answer() before the action that asks. Each check of
// alerts expects just the messages since the last check, so leftovers must be cleared before the
// next step.
class DLTWindowTest : public DLTWindowCompany {
protected:
    // Stores a new account (record 0) that is paired with a bank, and returns its record number;
    // callers treat a positive number as success. The bank ID given here decides which heading the
    // account gets in the accounts menu.
    static int16_t setUp(const char* name, int16_t type, const char* bid, const char* number,
                         const char* kind) {
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.type = type;
        a.fiBID = QString::fromLatin1(bid);
        a.fiAccountNumber = QString::fromLatin1(number);
        a.fiAccountType = QString::fromLatin1(kind);
        a.fiDownloadMethod = 1;
        return write(gpAccntList(), 0, a);
    }
    // Reads the menu's lines in order. The item model is used because QComboBox itself does not
    // tell whether a single line is enabled, and institution headings differ from accounts in just
    // that. States are appended to the given list, so pass an empty one.
    static QStringList menuTitles(DLTWindowController& w, QList<bool>* enabled = nullptr) {
        QStringList out;
        auto* items = qobject_cast<QStandardItemModel*>(w.accountPopup()->model());
        for (int i = 0; i < items->rowCount(); ++i) {
            out << items->item(i)->text();
            if (enabled)
                *enabled << items->item(i)->isEnabled();
        }
        return out;
    }
    // Down arrows on the accounts menu until the account is chosen.
    static QStringList headers(DLTWindowController& w) {
        QStringList out;
        // These three titles change with the kind of account; a bank account gives Payment,
        // Deposit, Number and a credit card Charge, Payment, Ref.
        for (int c :
             {DLTRowsModel::kPaymentColumn, DLTRowsModel::kDepositColumn, DLTRowsModel::kNumberColumn})
            out << w.model().arrayController().headerData(c, Qt::Horizontal).toString();
        return out;
    }
};

TEST_F(DLTWindowTest, OnlyAUserWithTheRightOpensItAndNoAccountsOffersTheSetUp) {
    // The current user lives in a shared manager that outlasts the test, so it is kept here and
    // put back after each attempt.
    const auto before = UsersMgr::sharedInstance().currentUser();
    auto clerk = std::make_shared<TFUserMO>();
    clerk->userUUID = QStringLiteral("C-1");
    // A role that deals with receivables is not enough to open the window.
    clerk->roles = {TFRoleMO{QStringLiteral("ar"), QStringLiteral("Receivables")}};
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    menuItem("showDLTWindow:")->trigger();
    turn();
    // Put back before the checks: a failing ASSERT leaves the test at once and would otherwise
    // leave the clerk signed in for the tests that follow.
    UsersMgr::sharedInstance().setCurrentUser(before);
    // A refused user gets the alert alone; no window object may be left behind.
    EXPECT_EQ(DLTWindowController::existingInstance(), nullptr);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("You don't have access to online banking."));
    alerts.shown.clear();

    // A user with the sensitive-accounting role may.
    auto bookkeeper = std::make_shared<TFUserMO>();
    bookkeeper->userUUID = QStringLiteral("B-1");
    bookkeeper->roles = {TFRoleMO{kSensitiveAccountingRoleType, QStringLiteral("Sensitive")}};
    UsersMgr::sharedInstance().setCurrentUser(bookkeeper);
    DLTWindowController* w = openWindow();
    // The right has to hold at the moment of opening; the rest of the test runs as the original
    // user again.
    UsersMgr::sharedInstance().setCurrentUser(before);
    ASSERT_NE(w, nullptr);
    // Closed and settled so that the next opening builds a new window, whose menu is read from the
    // changed accounts.
    w->close();
    settle();
    alerts.shown.clear();

    // No account set up for downloads.
    for (const char* name : {"Checking", "Visa"})
        ASSERT_TRUE(AccountPairing::associateAccountByName(QString::fromLatin1(name), QString(), QString(),
                                                           QString(), 0, 0));
    // With both pairings emptied the window still opens, but its menu holds a single placeholder
    // line, the help message appears and there is nothing to add.
    w = openWindow();
    ASSERT_NE(w, nullptr);
    settle();
    EXPECT_EQ(menuTitles(*w), QStringList({"No Accounts Set Up"}));
    EXPECT_EQ(shownMessages(), QStringList({"How to do banking in Tallyfold"}));
    EXPECT_FALSE(w->addToRegisterButton()->isEnabled());
}

TEST_F(DLTWindowTest, TheAccountsMenuGroupsByInstitutionAndTitlesFollowTheKind) {
    ASSERT_GT(setUp("Alpha Savings", kAccntBank, "30300", "333", "SAVINGS"), 0);
    // No institution is known for this bank ID, so the account ends up under an "Outdated" heading
    // that quotes the ID.
    ASSERT_GT(setUp("Gone Bank", kAccntBank, "88888", "1", "CHECKING"), 0);
    ASSERT_GT(setUp("Credit Line", kAccntOtherCurrentLiab, "10100", "77", "CREDITLINE"), 0);
    download("U1", -500, QDate(2024, 2, 1), "HARDWARE", "", "", "30300", "111", "CHECKING");
    // Same account, date and amount as the download U1, which is what lets the window match the
    // two by itself.
    record(0, QDate(2024, 2, 1), checking, groceries, -500);
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    QList<bool> enabled;
    EXPECT_EQ(menuTitles(*w, &enabled),
              QStringList({"Bluewater Card Services", "   \tVisa", "Granite Peak Trust", "   \tAlpha Savings",
                           QStringLiteral("  \u2022\tChecking"), "Harbor & Pine Credit Union",
                           "   \tCredit Line", "Outdated - Bank ID = 88888", "   \tGone Bank"}));
    // The four false values are the institution headings at positions 0, 2, 5 and 7. Accounts stay
    // selectable, even the one under the outdated heading.
    EXPECT_EQ(enabled, QList<bool>({false, true, false, true, true, false, true, false, true}));

    chooseAccount(*w, QStringLiteral("Checking"));
    EXPECT_EQ(headers(*w), QStringList({"Payment", "Deposit", "Number"}));
    ASSERT_EQ(w->model().displayListArray().size(), 1u);
    // Choosing the account was enough to match: no button was pressed before this check.
    EXPECT_EQ(w->model().displayListArray()[0]->matchStatus, kDLTMatched);
    chooseAccount(*w, QStringLiteral("Credit Line"));
    EXPECT_EQ(headers(*w), QStringList({"Increase", "Decrease", "Ref"}));
    alerts.answer(1); // the matched row of the checking account is accepted on the way
    chooseAccount(*w, QStringLiteral("Visa"));
    EXPECT_EQ(headers(*w), QStringList({"Charge", "Payment", "Ref"}));
    chooseAccount(*w, QStringLiteral("Checking"));
    EXPECT_EQ(shownMessages(), QStringList({"Add the matched transactions to the register?"}));
    EXPECT_TRUE(w->model().displayListArray().empty());
    // Accepting a matched row leaves traces in both tables: the downloaded row stays in the store
    // but is flagged as deleted, and the register transaction carries a marker in place of the
    // download's ID. The row being kept means a count of all rows would not show the change.
    EXPECT_EQ(count("ZOLBTRANSACTIONS", "ZDELETED = 1"), QStringLiteral("1"));
    EXPECT_EQ(count("ZMASTERS", "ZFITID = 'MATCHEDANDREMOVED'"), QStringLiteral("1"));

    // The next time the menu opens the account has nothing pending.
    EXPECT_TRUE(menuTitles(*w).contains(QStringLiteral("  \u2022\tChecking")));
    w->accountPopup()->showPopup();
    turn();
    w->accountPopup()->hidePopup();
    EXPECT_TRUE(menuTitles(*w).contains(QStringLiteral("   \tChecking")));
    // Losing the bullet changes the line's text but not the choice, so code that looks up an
    // account by its full menu title must allow for both forms.
    EXPECT_EQ(w->accountPopup()->currentText(), QStringLiteral("   \tChecking"));
}

TEST_F(DLTWindowTest, OnlyTheSavesOfOtherConnectionsAreFollowed) {
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    DLTSaveHandler& saves = w->saveHandler();
    // An edit connection of its own plays the part of the register or another window; its saves
    // are the ones the window has to react to.
    auto edit = store::TFCoreDataAccessHelper::newEditConnection();
    EXPECT_TRUE(saves.shouldProcessContext(edit->managedObjectContext()));
    // Following its own saves would make the window react to changes it has just made itself.
    EXPECT_FALSE(saves.shouldProcessContext(connection->managedObjectContext())) << "online banking's own";
    // A save that only acknowledges a remote commit.
    QVariantMap multiUser;
    multiUser.insert(kRemoteCommitVersionAckKey, 7);
    // The same context that was accepted above is refused once this marker is in its user info, so
    // the marker alone decides the outcome.
    edit->managedObjectContext()->userInfo().insert(QStringLiteral("tfMultiUser"), multiUser);
    EXPECT_FALSE(saves.shouldProcessContext(edit->managedObjectContext()));
    // A context made directly on the store belongs to no connection, so nothing tells whose save
    // it would be.
    store::Context loose(TFCompanyFileDoc::currentCompanyDoc()->store());
    EXPECT_FALSE(saves.shouldProcessContext(&loose)) << "no connection";
}

TEST_F(DLTWindowTest, RowsWithAnAccountAndARuleAreRecordedAtOnce) {
    rule("GROCER", grocer);
    // Amounts are in hundredths: -1234 is stored in the register as -12.34. "GROCER 55" and
    // "GROCER 77" both fall under the one GROCER rule, while A3 and A4 have no rule.
    download("A1", -1234, QDate(2024, 2, 3), "GROCER 55");
    download("A2", -2000, QDate(2024, 2, 4), "GROCER 77");
    download("A3", -300, QDate(2024, 2, 5), "STRANGER");
    download("A4", -50, QDate(2024, 2, 6), "NO ACCOUNT");
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    ASSERT_EQ(w->model().displayListArray().size(), 4u);
    EXPECT_FALSE(w->addMultipleButton()->isEnabled()) << "no row has an account yet";

    // Return after the account cell goes to the next row; after the payee cell it does not.
    typeInCell(*w, "A1", DLTRowsModel::kAccountColumn, QStringLiteral("Groceries"));
    // A1 and A2 are neighbours in the list, so the selection moving on shows as A2.
    EXPECT_EQ(w->model().getCurrentlySelectedTransaction()->fitid, QStringLiteral("A2"));
    EXPECT_EQ(rowOf(w->model(), "A1")->accountName, QStringLiteral("Groceries"));
    EXPECT_EQ(rowOf(w->model(), "A2")->accountName, QStringLiteral("Groceries")) << "the rule's other row";
    EXPECT_TRUE(w->addMultipleButton()->isEnabled());
    typeInCell(*w, "A3", DLTRowsModel::kPayeeColumn, QStringLiteral("Stranger"), Qt::Key_Tab);
    EXPECT_EQ(w->model().getCurrentlySelectedTransaction()->fitid, QStringLiteral("A3"));

    clickRow(*w, "A1");
    press(w->addToRegisterButton());
    failShown();
    // The rule supplies the payee and the cell the account, so nothing is left for the user to
    // fill in and the window does not enter its adding state.
    EXPECT_EQ(w->currentDLTWindowState(), kDLTWindowStateNormal);
    EXPECT_EQ(rowOf(w->model(), "A1")->matchStatus, kDLTMatched);
    // After recording, the selection moves on to the next unmatched row, so the button can be
    // pressed again for A2.
    EXPECT_EQ(w->model().getCurrentlySelectedTransaction()->fitid, QStringLiteral("A2"));
    // The query follows the transaction to its first line and that line's name. It proves that the
    // line is marked cleared, that the payee is the rule's name rather than "GROCER 55", and that
    // the download's ID is kept on the transaction for later matching.
    EXPECT_EQ(sql(QStringLiteral(
                  "SELECT t.ZAMOUNT, t.ZCLEARED, n.ZNAME, m.ZFITID FROM ZMASTERS m JOIN ZTARGS t ON "
                  "t.Z_PK = m.ZFIRSTTARGMO JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO WHERE m.ZFITID = 'A1'")),
              QStringLiteral("-12.34|1|Corner Grocer|A1"));

    // Several rows without rules are recorded directly; one without an account is passed over.
    typeInCell(*w, "A3", DLTRowsModel::kAccountColumn, QStringLiteral("Groceries"));
    clickRow(*w, "A3");
    clickRow(*w, "A4", Qt::ControlModifier);
    // Two selected rows take another path than one. A single row without a rule is handed to the
    // register to finish, but in a larger selection A3 is recorded directly, and A4, which has no
    // account, is left as it was.
    ASSERT_EQ(w->model().getSelectionIndexes().size(), 2u);
    press(w->addToRegisterButton());
    failShown();
    EXPECT_EQ(rowOf(w->model(), "A3")->matchStatus, kDLTMatched);
    EXPECT_EQ(rowOf(w->model(), "A4")->matchStatus, kDLTNotMatched);
    EXPECT_EQ(count("ZMASTERS", "ZFITID = 'A3'"), QStringLiteral("1"));

    // Add All: only with a row that has an account and a rule, then also rows without a rule; a rule that
    // never renames records the payee as downloaded (a name of the list, or none).
    rule("SERVICE FEE", 0, true);
    // A 0 for the name with the last argument true makes a rule that exists but does not rename.
    // "Bean Co" is a name of the list and "SERVICE FEE" is not, which gives the two outcomes
    // checked below.
    rule("BEAN CO", 0, true);
    download("A5", -900, QDate(2024, 2, 7), "ELSEWHERE");
    download("A6", -1200, QDate(2024, 2, 8), "SERVICE FEE");
    download("A7", -450, QDate(2024, 2, 9), "Bean Co");
    // These downloads arrive after the window has loaded its rows, so it has to read the store
    // again before they can be typed in.
    w->refresh();
    typeInCell(*w, "A5", DLTRowsModel::kAccountColumn, QStringLiteral("Groceries"));
    typeInCell(*w, "A6", DLTRowsModel::kAccountColumn, QStringLiteral("Groceries"));
    typeInCell(*w, "A7", DLTRowsModel::kAccountColumn, QStringLiteral("Groceries"));
    // A2 got its account from A1's entry and has a rule, which is what makes the button available;
    // A5, without a rule, goes along with it.
    press(w->addMultipleButton());
    failShown();
    EXPECT_EQ(count("ZMASTERS", "ZFITID IN ('A2', 'A5', 'A6', 'A7')"), QStringLiteral("4"));
    // The left join keeps A6 in the result although its line has no name; an inner join would drop
    // it. Whole amounts come back without decimals, so -1200 reads as -12 while -450 reads as
    // -4.50.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT m.ZFITID, t.ZAMOUNT, ifnull(n.ZNAME, '') FROM ZMASTERS m JOIN ZTARGS t "
                           "ON t.Z_PK = m.ZFIRSTTARGMO LEFT JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO WHERE "
                           "m.ZFITID IN ('A6', 'A7') ORDER BY m.ZFITID")),
        QStringLiteral("A6|-12|\nA7|-4.50|Bean Co"));
    EXPECT_EQ(count("ZMASTERS", "ZFITID = 'A4'"), QStringLiteral("0"));
    EXPECT_FALSE(w->addMultipleButton()->isEnabled()) << "A4 alone is left, without an account";
}

TEST_F(DLTWindowTest, ARowWithoutARuleIsFinishedInTheRegister) {
    // No rule covers this payee, so adding the row alone leads through the register instead of
    // recording it at once.
    download("B1", -4500, QDate(2024, 2, 8), "BEAN CO 123");
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    typeInCell(*w, "B1", DLTRowsModel::kAccountColumn, QStringLiteral("Groceries"));
    clickRow(*w, "B1");
    press(w->addToRegisterButton());
    failShown();
    // The entry now sits unrecorded in the register, and the window waits in this state until it
    // is recorded or restored.
    ASSERT_EQ(w->currentDLTWindowState(), kDLTWindowStateAddingToRegister);
    EXPECT_EQ(rowOf(w->model(), "B1")->matchStatus, kDLTBeingAdded);
    // While the entry is open the window can neither start another action nor move to another
    // account or row, since the pending row has to stay the one that the register finishes.
    for (QWidget* control : std::initializer_list<QWidget*>{
             w->addToRegisterButton(), w->matchButton(), w->unmatchButton(), w->deleteButton(),
             w->tableView(), w->accountPopup(), w->showMatchedButton()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(w->addToRegisterButton()->toolTip(), QStringLiteral("To enable, save register transaction"));
    EXPECT_EQ(w->tableView()->toolTip(), QStringLiteral("To enable, save register transaction"));
    picture("downloaded-transactions-entering.png");
    // Closing is refused rather than queued: the window would lose track of the row being entered.
    EXPECT_FALSE(w->performClose());
    EXPECT_EQ(shownMessages(), QStringList({"Save transaction before closing"}));
    // Handing the row over has written nothing yet; the transaction appears in the store when the
    // register records it.
    EXPECT_EQ(count("ZMASTERS", "ZFITID = 'B1'"), QStringLiteral("0"));

    // The user names the payee in the register and records.
    QLineEdit* payee = registerField(checking, kRegFieldPayee);
    ASSERT_NE(payee, nullptr);
    QTest::mouseClick(payee, Qt::LeftButton);
    payee->selectAll();
    QTest::keyClicks(payee, QStringLiteral("Bean Co"));
    // Tab leaves the field, which makes the register take the typed name before Record is clicked.
    QTest::keyClick(payee, Qt::Key_Tab);
    // (The register leaves the line's account to the user as well.)
    if (QLineEdit* account = registerField(checking, kRegFieldAccount);
        account && account->text().isEmpty()) {
        QTest::mouseClick(account, Qt::LeftButton);
        QTest::keyClicks(account, QStringLiteral("Groceries"));
        QTest::keyClick(account, Qt::Key_Tab);
    }
    QAbstractButton* recordButton = registerButton(checking, kRegObjRecord);
    ASSERT_NE(recordButton, nullptr);
    QTest::mouseClick(recordButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(w->currentDLTWindowState(), kDLTWindowStateNormal);
    const DLTTransaction* b1 = rowOf(w->model(), "B1");
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b1->matchStatus, kDLTMatched);
    // The row must point at the very transaction that was stored, as later unmatching and
    // scrolling find the transaction through this number.
    EXPECT_EQ(sql(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m WHERE m.ZFITID = 'B1'")),
              QString::number(b1->masterRecNum));
    // Recording under a name that differs from the downloaded payee creates a rule by itself:
    // "BEAN CO 123" now leads to Bean Co, with renaming on. The next download of that payee would
    // then need no register entry.
    EXPECT_EQ(sql(QStringLiteral(
                  "SELECT r.ZMATCHPATTERN, r.ZNEVERRENAME, n.ZNAME FROM ZPAYEEALIAS r JOIN ZNAMES n ON "
                  "n.Z_PK = r.ZRESULT WHERE r.ZINPUTNAME = 'BEAN CO 123'")),
              QStringLiteral("2|0|Bean Co"));
    // The note on the rules comes from a timer: wait for it rather than for its delay; nothing else shows.
    EXPECT_TRUE(waitForRulesNote());
    EXPECT_EQ(shownMessages(), QStringList({"Renaming rules were created"}));

    // A second row entered and restored returns to the list; a deposit recorded elsewhere meanwhile is
    // matched once the entry ends.
    download("B2", -700, QDate(2024, 2, 9), "HARDWARE CITY");
    download("B3", 1500, QDate(2024, 2, 10), "REFUND");
    // B2 and B3 were downloaded behind the open window's back and appear after this.
    w->refresh();
    typeInCell(*w, "B2", DLTRowsModel::kAccountColumn, QStringLiteral("Groceries"));
    clickRow(*w, "B2");
    press(w->addToRegisterButton());
    ASSERT_EQ(w->currentDLTWindowState(), kDLTWindowStateAddingToRegister);
    // A transaction that fits B3 in date and amount is recorded while B2 is still being entered,
    // so a match becomes possible at a moment when the list must not change.
    ASSERT_GT(record(0, QDate(2024, 2, 10), checking, sales, 1500), 0u);
    settle();
    // The save was noticed but its matching put off. Matching now could alter rows while one of
    // them is tied to the open register entry.
    EXPECT_TRUE(w->saveHandler().matchingPending());
    EXPECT_EQ(rowOf(w->model(), "B3")->matchStatus, kDLTNotMatched);
    QAbstractButton* restore = registerButton(checking, kRegObjRestore);
    ASSERT_NE(restore, nullptr);
    // Restoring throws the entry away. That ends the adding state just as recording does, and the
    // postponed matching runs then.
    QTest::mouseClick(restore, Qt::LeftButton);
    settle();
    failShown();
    EXPECT_EQ(w->currentDLTWindowState(), kDLTWindowStateNormal);
    EXPECT_EQ(rowOf(w->model(), "B2")->matchStatus, kDLTNotMatched);
    EXPECT_EQ(rowOf(w->model(), "B3")->matchStatus, kDLTMatched);
    EXPECT_FALSE(w->saveHandler().matchingPending());
    // B2 is back as an unmatched row and left no transaction behind.
    EXPECT_EQ(count("ZMASTERS", "ZFITID = 'B2'"), QStringLiteral("0"));
}

// A downloaded payee that is not a name goes into the register's payee field as typed; recording asks to
// add it as any typed new name does, and a Quick Add records the line with the new name.
TEST_F(DLTWindowTest, APayeeNotInTheNamesIsOfferedForAddingWhenTheRegisterRecords) {
    // "CORNER CAFE" has neither a rule nor an entry in the names list.
    download("N1", -1250, QDate(2024, 2, 8), "CORNER CAFE");
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    typeInCell(*w, "N1", DLTRowsModel::kAccountColumn, QStringLiteral("Groceries"));
    clickRow(*w, "N1");
    press(w->addToRegisterButton());
    failShown();
    ASSERT_EQ(w->currentDLTWindowState(), kDLTWindowStateAddingToRegister);
    QLineEdit* payee = registerField(checking, kRegFieldPayee);
    ASSERT_NE(payee, nullptr);
    // The downloaded text is carried over unchanged, so that the register treats it like a name
    // the user typed.
    EXPECT_EQ(payee->text(), QStringLiteral("CORNER CAFE"));
    QAbstractButton* recordButton = registerButton(checking, kRegObjRecord);
    ASSERT_NE(recordButton, nullptr);

    // Cancel keeps the entry unrecorded.
    alerts.answer(2);
    QTest::mouseClick(recordButton, Qt::LeftButton);
    settle();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown.front().informativeText.startsWith(QStringLiteral("CORNER CAFE")))
        << alerts.shown.front().informativeText.toStdString();
    // Answers are counted from 1 in this order: 1 is Quick Add and 2, used above, is Cancel.
    EXPECT_EQ(alerts.shown.front().buttons, QStringList({"Quick Add", "Cancel", "Set Up"}));
    alerts.shown.clear();
    EXPECT_EQ(count("ZMASTERS", "ZFITID = 'N1'"), QStringLiteral("0"));
    EXPECT_EQ(count("ZNAMES", "ZNAME = 'CORNER CAFE'"), QStringLiteral("0"));
    // After Cancel the entry is still open in the register and the window still waits for it, so
    // the same Record button can be pressed again.
    EXPECT_EQ(w->currentDLTWindowState(), kDLTWindowStateAddingToRegister);

    // Quick Add, the name's kind answered Vendor: the line is recorded with the new name and matched.
    alerts.answer(1);
    bool kindAsked = false;
    // The click brings up a form that has to be answered while the click is still being handled.
    // The first function therefore triggers it and the second one fills in the form and closes it.
    EXPECT_TRUE(withModalForm([&] { QTest::mouseClick(recordButton, Qt::LeftButton); },
                              [&](FormWinType* kind) {
                                  // Noted before the form closes, because its objects cannot be
                                  // looked up afterwards.
                                  kindAsked = FormWinGetObj(kind, 10202) != nullptr;
                                  click(kind, 10202);
                                  click(kind, kOKButtonID);
                              }));
    settle();
    EXPECT_TRUE(kindAsked);
    // The downloaded payee now names the new name: the note on the rules comes from a timer, at a moment
    // that depends on the machine, so it is waited for here.
    EXPECT_TRUE(waitForRulesNote());
    // One question about the name is expected: a second "Name Not Found" would mean that recording
    // ran its check again after the name had been added.
    EXPECT_EQ(shownMessages(), QStringList({"Name Not Found", "Renaming rules were created"}))
        << "the name asked about once";
    alerts.shown.clear();
    // The kind chosen on the form reaches the stored name; 1 is the vendor type.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZTYPE FROM ZNAMES WHERE ZNAME = 'CORNER CAFE'")),
              QStringLiteral("1"));
    EXPECT_EQ(count("ZMASTERS", "ZFITID = 'N1'"), QStringLiteral("1"));
    EXPECT_EQ(sql(QStringLiteral("SELECT t.ZAMOUNT, n.ZNAME FROM ZMASTERS m JOIN ZTARGS t ON t.Z_PK = "
                                 "m.ZFIRSTTARGMO JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO WHERE m.ZFITID = 'N1'")),
              QStringLiteral("-12.50|CORNER CAFE"));
    EXPECT_NE(w->currentDLTWindowState(), kDLTWindowStateAddingToRegister);
    ASSERT_NE(rowOf(w->model(), "N1"), nullptr);
    EXPECT_EQ(rowOf(w->model(), "N1")->matchStatus, kDLTMatched);
    failShown();
}

// A new name on a downloaded withdrawal is offered as a vendor (a deposit's as a customer): OK on the
// question of its kind, nothing chosen, makes it of that kind.
TEST_F(DLTWindowTest, ANewNameIsOfferedAsAVendorForAWithdrawalAndACustomerForADeposit) {
    // The sign of the amount is what separates the cases: negative is money going out, positive
    // money coming in.
    download("W1", -4200, QDate(2024, 2, 8), "HARBOR HARDWARE");
    download("D1", 9000, QDate(2024, 2, 9), "MAPLE CLINIC");
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    const struct {
        const char* fitid;
        const char* name;
        int16_t offered; // the radio button of the kind that is on when the question comes
        const char* type;
        const char* shot;
    } cases[] = {{"W1", "HARBOR HARDWARE", 10202, "1", "new-name-kind-withdrawal.png"},
                 {"D1", "MAPLE CLINIC", 10201, "0", "new-name-kind-deposit.png"}};
    // Both rows run in one window, so each round must end with the entry recorded and its alerts
    // read before the next begins.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fitid);
        typeInCell(*w, c.fitid, DLTRowsModel::kAccountColumn, QStringLiteral("Groceries"));
        clickRow(*w, c.fitid);
        press(w->addToRegisterButton());
        failShown();
        QAbstractButton* recordButton = registerButton(checking, kRegObjRecord);
        ASSERT_NE(recordButton, nullptr);
        alerts.answer(1);
        std::vector<int16_t> on;
        EXPECT_TRUE(withModalForm([&] { QTest::mouseClick(recordButton, Qt::LeftButton); },
                                  [&](FormWinType* kind) {
                                      // The picture is taken first, since the OK click below
                                      // closes the form.
                                      picture(c.shot, qobject_cast<QWidget*>(FormWinGetWindow(kind)));
                                      // Collects the buttons that are on instead of testing the
                                      // expected one, so a form with two choices on, or none,
                                      // fails as well. IDs without an object are passed over.
                                      for (int16_t id = 10201; id <= 10205; ++id)
                                          if (FormObj* o = FormWinGetObj(kind, id))
                                              if (auto* b = qobject_cast<QAbstractButton*>(o->viewer());
                                                  b && b->isChecked())
                                                  on.push_back(id);
                                      // OK alone, without touching a choice, so the stored type
                                      // can come from nothing but the offered kind.
                                      click(kind, kOKButtonID);
                                  }));
        settle();
        EXPECT_EQ(on, std::vector<int16_t>({c.offered}));
        EXPECT_EQ(
            sql(QStringLiteral("SELECT ZTYPE FROM ZNAMES WHERE ZNAME = '%1'").arg(QLatin1String(c.name))),
            QLatin1String(c.type));
        EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZMASTERS WHERE ZFITID = '%1'")
                          .arg(QLatin1String(c.fitid))),
                  QStringLiteral("1"));
        // The note on the renaming rules comes from a timer: waited for, so that the next row's checks
        // do not meet it.
        EXPECT_TRUE(waitForRulesNote());
        EXPECT_EQ(shownMessages(), QStringList({"Name Not Found", "Renaming rules were created"}));
    }
}

// A matched row shows the account its register transaction went to, not the one its rule guessed from
// the name's earlier use.
TEST_F(DLTWindowTest, AMatchedRowShowsTheAccountOfItsTransaction) {
    rule("WATER WORKS", bean);
    // The name's two earlier transactions go to different accounts, Sales first and Groceries
    // later, so a guess from the name and the real account of a match can be told apart.
    ASSERT_GT(record(0, QDate(2024, 1, 5), checking, sales, -900, bean), 0u);
    ASSERT_GT(record(0, QDate(2024, 1, 10), checking, groceries, -2500, bean), 0u);
    // Fits the second transaction in amount and date (-2500 on January 10), so it is matched on
    // loading; W2 fits neither.
    download("W1", -2500, QDate(2024, 1, 10), "WATER WORKS 12");
    download("W2", -3100, QDate(2024, 1, 25), "WATER WORKS 13");
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    // Goes through the arranged list, which is what the table shows, rather than the row's own
    // fields; its position can differ from the order of the downloads.
    const auto shownAccount = [&](const char* fitid) {
        return w->model()
            .arrayController()
            .index(arrangedIndex(*w, fitid), DLTRowsModel::kAccountColumn)
            .data()
            .toString();
    };
    ASSERT_EQ(rowOf(w->model(), "W1")->matchStatus, kDLTMatched);
    // The guess would have been Sales, as W2 shows on the next line.
    EXPECT_EQ(shownAccount("W1"), QStringLiteral("Groceries"));
    EXPECT_EQ(shownAccount("W2"), QStringLiteral("Sales")) << "unmatched: the name's earlier use";

    // Recorded from the window to the account typed in the row, it shows that account.
    typeInCell(*w, "W2", DLTRowsModel::kAccountColumn, QStringLiteral("Groceries"));
    clickRow(*w, "W2");
    press(w->addToRegisterButton());
    failShown();
    ASSERT_EQ(rowOf(w->model(), "W2")->matchStatus, kDLTMatched);
    EXPECT_EQ(shownAccount("W2"), QStringLiteral("Groceries"));
}

TEST_F(DLTWindowTest, MatchingByHandAndByWhatTheRegisterDoes) {
    // Far from their downloads' dates, so that only a hand match ties them.
    const uint32_t far = record(0, QDate(2023, 12, 20), checking, groceries, -777);
    // Recorded for -200 while M2 is for -100, so that a match by hand has to be refused.
    const uint32_t other = record(0, QDate(2023, 12, 21), checking, groceries, -200);
    // This one and the next agree with U1 and D1 in date and amount and are matched as soon as the
    // account is loaded.
    const uint32_t near = record(0, QDate(2024, 2, 1), checking, groceries, -500);
    const uint32_t gone = record(0, QDate(2024, 2, 2), checking, groceries, -650);
    ASSERT_TRUE(far && other && near && gone);
    download("M1", -777, QDate(2024, 2, 12), "SUPPLIES");
    download("M2", -100, QDate(2024, 2, 13), "SUPPLIES");
    download("U1", -500, QDate(2024, 2, 1), "HARDWARE");
    download("D1", -650, QDate(2024, 2, 2), "HARDWARE");
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    ASSERT_EQ(rowOf(w->model(), "U1")->matchStatus, kDLTMatched);
    ASSERT_EQ(rowOf(w->model(), "D1")->matchStatus, kDLTMatched);
    ASSERT_EQ(rowOf(w->model(), "M1")->matchStatus, kDLTNotMatched);
    picture("downloaded-transactions.png");

    // The register's current transaction, matched by hand.
    clickRow(*w, "M1");
    ASSERT_TRUE(RegAccntIsOpen(checking));
    // Finds the record number of a transaction's first line. The register scrolls to lines,
    // whereas record() gives the number of the whole transaction, so the two must not be mixed up.
    auto lineOf = [&](uint32_t master) {
        return sql(QStringLiteral(
                       "SELECT t.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON t.Z_PK = m.ZFIRSTTARGMO WHERE "
                       "m.ZRECNUM = %1")
                       .arg(master))
            .toInt();
    };
    // Matching by hand takes the selected row here and the current transaction of the register, so
    // the register has to be in place before the button is pressed.
    RegScrollToTransactionInRegister(checking, lineOf(far));
    turn();
    press(w->matchButton());
    failShown();
    EXPECT_EQ(rowOf(w->model(), "M1")->matchStatus, kDLTMatched);
    // The transaction gets the download's ID, which is how the match outlasts the window.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZFITID FROM ZMASTERS WHERE ZRECNUM = %1").arg(far)),
              QStringLiteral("M1"));

    // The register is moved first and the row clicked second; M2 is unmatched, so clicking it does
    // not scroll the register away again.
    RegScrollToTransactionInRegister(checking, lineOf(other));
    turn();
    clickRow(*w, "M2");
    press(w->matchButton());
    EXPECT_EQ(rowOf(w->model(), "M2")->matchStatus, kDLTNotMatched);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Could not match the selected items."));
    EXPECT_EQ(alerts.shown[0].informativeText, QStringLiteral("The amounts do not match."));
    alerts.shown.clear();
    // The other reasons for a refusal are passed in directly as codes, which checks their texts
    // without building a case for each.
    const struct {
        int code;
        const char* text;
    } messages[] = {{2, "The check numbers do not match."},
                    {3, "You can't match to a transaction that is already matched or cleared."},
                    {4, "The transactions contain data that does not match."}};
    for (const auto& m : messages) {
        w->showMatchErr(m.code);
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown[0].informativeText, QLatin1String(m.text));
        alerts.shown.clear();
    }

    // A matched row scrolls the register to its transaction while this window has the keyboard only.
    auto registersCurrent = [&] {
        // Gives the number of the transaction the register stands on, or 0 when it has no current
        // one, a value that no recorded transaction here has.
        TEditType* edit = RegObjGetTEdit(RegGetRegObjForAccount(checking));
        return edit && edit->newT ? uint32_t(edit->newT->readRecNum) : 0u;
    };
    clickRow(*w, "D1");
    EXPECT_EQ(registersCurrent(), gone);
    // Brings the register to the front, taking the keyboard away from this window.
    CompanyWindowArea::show(qobject_cast<QWidget*>(FormWinGetWindow(RegFindWindow(false, checking))), true);
    turn();
    // M1 is matched to the transaction from December, so a register that followed the selection
    // would now stand on that one instead.
    w->model().setSelectedIndex(arrangedIndex(*w, "M1"));
    turn();
    EXPECT_EQ(registersCurrent(), gone);
    CompanyWindowArea::show(w->widget(), true);
    turn();

    // Un-clearing the matched line in the register: the row is unmatched and never matched to it again.
    {
        // The change comes through a separate connection because the window ignores the saves of
        // its own.
        auto edit = store::TFCoreDataAccessHelper::newEditConnection();
        store::ObjectPtr line = store::TFCoreDataAccessHelper::moForTableID(
            QStringLiteral("targs"), lineOf(near), *edit->managedObjectContext());
        ASSERT_TRUE(line);
        // Matching has marked the line cleared; without that, setting 0 below would change nothing
        // and the test would prove nothing.
        ASSERT_EQ(line->value(u"cleared").toInt(), 1);
        line->setValue(u"cleared", 0);
        ASSERT_TRUE(edit->managedObjectContext()->save());
    }
    settle();
    EXPECT_EQ(rowOf(w->model(), "U1")->matchStatus, kDLTNotMatched);
    // The row keeps the number of the transaction it was wrongly tied to. Date and amount still
    // agree, so without this number the refresh below would match the same pair again.
    EXPECT_EQ(rowOf(w->model(), "U1")->badMatchRecordNum, near);
    w->refresh();
    EXPECT_EQ(rowOf(w->model(), "U1")->matchStatus, kDLTNotMatched) << "the rejection is remembered";

    // Deleting a matched transaction unmatches its row without that memory.
    deleteTransaction(gone);
    EXPECT_EQ(rowOf(w->model(), "D1")->matchStatus, kDLTNotMatched);
    // Zero means that no transaction is ruled out. The deleted one cannot come back as a
    // candidate, so there is nothing to remember.
    EXPECT_EQ(rowOf(w->model(), "D1")->badMatchRecordNum, 0u);
    failShown();
}

TEST_F(DLTWindowTest, ThePayeeCellOfARenamedRowAsksHowToChange) {
    rule("GROCER", grocer);
    // A second rule for the same name, so that L3 can test changing a rule after the steps on L1
    // have altered the first one.
    rule("COFFEE", grocer);
    download("L1", -1000, QDate(2024, 2, 3), "GROCER 9");
    download("L2", -2000, QDate(2024, 2, 4), "PLAIN");
    download("L3", -3000, QDate(2024, 2, 5), "COFFEE HOUSE");
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    ASSERT_EQ(rowOf(w->model(), "L1")->payeeAliasName, QStringLiteral("Corner Grocer"));

    // The renaming pop-up sits at the right end of a renamed row's payee cell only.
    clickRow(*w, "L2");
    EXPECT_EQ(w->renamePopup(), nullptr);
    clickRow(*w, "L1");
    ASSERT_NE(w->renamePopup(), nullptr);
    // Renaming is offered inside the cell itself, within 20 pixels of its right edge, which leaves
    // the rest of the cell for the payee's text.
    const QRect payeeCell = cell(*w, "L1", DLTRowsModel::kPayeeColumn);
    EXPECT_TRUE(payeeCell.contains(w->renamePopup()->geometry()));
    EXPECT_GE(w->renamePopup()->geometry().left(), payeeCell.right() - 20);

    // The rule's own payee typed again: nothing to ask.
    typeInCell(*w, "L1", DLTRowsModel::kPayeeColumn, QStringLiteral("Corner Grocer"));
    EXPECT_TRUE(alerts.shown.isEmpty());
    // Another payee: asked; Cancel keeps the rule's payee.
    alerts.answer(3);
    typeInCell(*w, "L1", DLTRowsModel::kPayeeColumn, QStringLiteral("Bean Co"));
    EXPECT_EQ(shownMessages(), QStringList({"Change the payee of this transaction?"}));
    EXPECT_EQ(rowOf(w->model(), "L1")->payeeAliasName, QStringLiteral("Corner Grocer"));
    // Cancel must leave the rule alone too, not just the text in the row.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZNEVERRENAME FROM ZPAYEEALIAS WHERE ZINPUTNAME = 'GROCER'")),
              QStringLiteral("0"));
    // This row only: the rule no longer renames.
    alerts.answer(1);
    typeInCell(*w, "L1", DLTRowsModel::kPayeeColumn, QStringLiteral("Bean Co"));
    // The question comes again for the same row and the same name: a cancelled change is not
    // remembered as an answer.
    EXPECT_EQ(shownMessages(), QStringList({"Change the payee of this transaction?"}));
    EXPECT_EQ(rowOf(w->model(), "L1")->payeeAliasName, QStringLiteral("Bean Co"));
    // The rule is switched off rather than deleted, so other rows under GROCER are no longer
    // renamed either.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZNEVERRENAME FROM ZPAYEEALIAS WHERE ZINPUTNAME = 'GROCER'")),
              QStringLiteral("1"));
    // With renaming off, the typed name has to be kept in the row itself, where it replaces the
    // downloaded "GROCER 9".
    EXPECT_EQ(sql(QStringLiteral("SELECT ZORIGINALPAYEE FROM ZOLBTRANSACTIONS WHERE ZFITID = 'L1'")),
              QStringLiteral("Bean Co"));
    // Change the rule: it gives the new name.
    alerts.answer(2);
    typeInCell(*w, "L3", DLTRowsModel::kPayeeColumn, QStringLiteral("Bean Co"));
    EXPECT_EQ(shownMessages(), QStringList({"Change the payee of this transaction?"}));
    // In contrast to the choice for one row, renaming stays on here and it is the rule's target
    // that moves from Corner Grocer to Bean Co.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT r.ZNEVERRENAME, n.ZNAME FROM ZPAYEEALIAS r JOIN ZNAMES n ON n.Z_PK = "
                           "r.ZRESULT WHERE r.ZINPUTNAME = 'COFFEE'")),
        QStringLiteral("0|Bean Co"));

    // An account the list does not have changes nothing.
    typeInCell(*w, "L2", DLTRowsModel::kAccountColumn, QStringLiteral("No Such Account"));
    // The typed text is dropped, and both the row and the store stay without an account, so the
    // row cannot be added by mistake.
    EXPECT_TRUE(rowOf(w->model(), "L2")->accountID.isNull());
    EXPECT_EQ(sql(QStringLiteral("SELECT ZACCOUNT IS NULL FROM ZOLBTRANSACTIONS WHERE ZFITID = 'L2'")),
              QStringLiteral("1"));
    failShown();
}

TEST_F(DLTWindowTest, WebPagesOpenOnlyAsWebAddressesAndTheToolbarReopensTheWindow) {
    QList<QUrl> opened;
    // The function that opens pages can be replaced; the present one is kept so that it can be put
    // back at the end.
    const auto browser = bankingPageOpener();
    // Records the address and reports success, so no browser starts during the test. It refers to
    // the local list and must not stay installed after this test.
    bankingPageOpener() = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    press(w->widget()->findChild<QPushButton*>(QStringLiteral("bankWebpage")));
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("https://granitepeak.example/"))}));
    opened.clear();
    QPushButton* tutorial = w->widget()->findChild<QPushButton*>(QStringLiteral("bankingTutorial"));
    // A local file, a script, the program's own scheme and an empty setting: none of them may
    // reach the opener, although the address comes from the user's own preferences.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "tallyfold://run", ""}) {
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("bankingTutorialURL"),
                                                       QString::fromLatin1(refused));
        press(tutorial);
    }
    EXPECT_TRUE(opened.isEmpty());
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("bankingTutorialURL"),
                                                   QStringLiteral("https://help.example/banking"));
    press(tutorial);
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("https://help.example/banking"))}));
    bankingPageOpener() = browser;

    // The company toolbar's button keeps the window's command and replays it.
    const QByteArray archive = w->storedCommandForNorvaneToolbar()->encodeWithCoder();
    w->close();
    settle();
    // Without this check the toolbar action might merely bring the old window forward and still
    // seem to work.
    ASSERT_EQ(DLTWindowController::existingInstance(), nullptr);
    EXPECT_TRUE(RunToolbarAction(kExecuteStoredCommandAction, archive));
    settle();
    ASSERT_NE(DLTWindowController::existingInstance(), nullptr);
    EXPECT_TRUE(DLTWindowController::existingInstance()->widget()->isVisible());
}

TEST_F(DLTWindowTest, MatchedRowsShownOrHiddenAndTheirFateAtClosing) {
    // Gives one matched row (U1) and, with U2, one unmatched row, so hiding the matched ones
    // changes the count from 2 to 1.
    record(0, QDate(2024, 2, 1), checking, groceries, -500);
    download("U1", -500, QDate(2024, 2, 1), "HARDWARE");
    download("U2", -900, QDate(2024, 2, 6), "ELSEWHERE");
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    ASSERT_EQ(w->model().arrayController().rowCount(), 2);
    // Clicks near the left edge, where the button's box is, because the middle of a wide button
    // may lie outside the part that reacts.
    QTest::mouseClick(w->showMatchedButton(), Qt::LeftButton, {},
                      QPoint(6, w->showMatchedButton()->height() / 2));
    turn();
    EXPECT_EQ(w->model().arrayController().rowCount(), 1);
    // The choice is kept as a preference as well as applied to the list.
    EXPECT_FALSE(
        UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("showMatchedInDLTWindow")).toBool());
    QTest::mouseClick(w->showMatchedButton(), Qt::LeftButton, {},
                      QPoint(6, w->showMatchedButton()->height() / 2));
    turn();
    EXPECT_EQ(w->model().arrayController().rowCount(), 2);

    // Closing with a matched row asks; kept, and not asked again.
    alerts.answer(2, true);
    // Answer 2 keeps the matched rows in the list, and the second argument goes with the choice
    // not to be asked again. Closing goes ahead either way.
    EXPECT_TRUE(w->performClose());
    settle();
    EXPECT_EQ(shownMessages(), QStringList({"Add the matched transactions to the register?"}));
    EXPECT_EQ(count("ZOLBTRANSACTIONS", "ZDELETED = 1"), QStringLiteral("0"));
    w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    // The remembered answer is to keep, so closing is silent and nothing is accepted: the count of
    // flagged rows stays at 0.
    EXPECT_TRUE(w->performClose());
    settle();
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(count("ZOLBTRANSACTIONS", "ZDELETED = 1"), QStringLiteral("0"));
    // The choice to accept them, kept: accepted without asking.
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFRemoveMatchedTransactionsOnWindowClose"),
                                                   true);
    w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    EXPECT_TRUE(w->performClose());
    settle();
    EXPECT_TRUE(alerts.shown.isEmpty());
    // Just the matched row is accepted at closing; U2 remains as a pending download.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZFITID FROM ZOLBTRANSACTIONS WHERE ZDELETED = 1")),
              QStringLiteral("U1"));
}

TEST_F(DLTWindowTest, ANameDeletedElsewhereLeavesTheRowsAndTakesItsRule) {
    const int16_t shop = addName("Shop Co", 1);
    ASSERT_GT(shop, 0);
    rule("SHOP", shop);
    download("S1", -1200, QDate(2024, 2, 3), "SHOP 12");
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    ASSERT_EQ(rowOf(w->model(), "S1")->payeeAliasName, QStringLiteral("Shop Co"));

    // The deletion runs on a connection of its own, as if made in the names list, so the window
    // learns of it from the save.
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    ASSERT_TRUE(EdListDoDelete(gpNameList(), 2, shop, false, false, nullptr, c.get(), nullptr));
    settle();
    failShown();
    // The row is looked up again, since the list may have been rebuilt and an earlier pointer
    // would then be stale.
    const DLTTransaction* s1 = rowOf(w->model(), "S1");
    ASSERT_NE(s1, nullptr);
    EXPECT_TRUE(s1->payeeAliasName.isEmpty());
    EXPECT_TRUE(s1->payeeAliasID.isNull());
    EXPECT_EQ(count("ZPAYEEALIAS", "ZINPUTNAME = 'SHOP'"), QStringLiteral("0"));
    // The stored row gives up its link to the rule as well; otherwise it would point at a rule
    // that no longer exists.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZPAYEEALIAS IS NULL FROM ZOLBTRANSACTIONS WHERE ZFITID = 'S1'")),
              QStringLiteral("1"));
}

} // namespace

// The toolbar's accounts menu shows the chosen account's name whole, in a window as narrow as the
// toolbar's items allow too.
TEST_F(DLTWindowTest, TheToolbarsAccountMenuShowsItsAccountWhole) {
    // A name much longer than "Checking", so that a menu sized for short names would cut it off.
    ASSERT_GT(setUp("Harbor Checking Reserve", kAccntBank, "30300", "555", "CHECKING"), 0);
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Harbor Checking Reserve"));
    QComboBox* popup = w->accountPopup();
    // Returns an empty text when the name fits and otherwise a message with the needed and
    // available widths, so a failure shows by how much it was cut.
    const auto cut = [popup] {
        // Pending layout changes are delivered first; otherwise the width measured could be the
        // one from before the resize.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QStyleOptionComboBox option;
        option.initFrom(popup);
        // Asks the style for the part of the box that holds text, because the arrow and the frame
        // take away some of the full width.
        const int room =
            popup->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, popup)
                .width();
        // Measured as the box paints it, the tab after the mark included.
        const QString text = popup->currentText();
        const int needed = popup->fontMetrics().boundingRect(QRect(0, 0, 2000, 100), 0, text).width();
        return needed > room ? QStringLiteral("%1 needs %2 of %3").arg(text).arg(needed).arg(room)
                             : QString();
    };
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(cut().toStdString(), "");
    // The window's frame in the main window, made as narrow as it goes.
    QWidget* frame = w->widget();
    // Climbs from the window's content to the frame around it, stopping at the outermost widget if
    // there is no such frame. Resizing the content alone would not narrow the window.
    while (frame->parentWidget() && !qobject_cast<QMdiSubWindow*>(frame))
        frame = frame->parentWidget();
    // The frame's own minimum is used, so the toolbar's items decide how narrow this gets and the
    // account menu must hold its width within that.
    frame->resize(frame->minimumSizeHint().width(), frame->height());
    turn();
    EXPECT_EQ(cut().toStdString(), "");
    picture("dlt-account-menu.png");
}

// The rows' dates read as the register's ("02/03/24"), and an account's name with "&" as it is named.
TEST_F(DLTWindowTest, TheRowsShowDatesAndAccountNamesAsTheRegisterDoes) {
    // The "&" matters because Qt controls commonly take it as the mark of a shortcut key, which
    // would drop it from the name or double it.
    const int16_t meals = addAccount("Meals & Entertainment", kAccntExpense);
    ASSERT_GT(meals, 0);
    download("D1", -1234, QDate(2024, 2, 3), "CAFE");
    download("D2", -2000, QDate(2024, 2, 14), "DINER");
    DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    chooseAccount(*w, QStringLiteral("Checking"));
    typeInCell(*w, "D1", DLTRowsModel::kAccountColumn, QStringLiteral("Meals & Entertainment"));
    EXPECT_EQ(rowOf(w->model(), "D1")->accountName, QStringLiteral("Meals & Entertainment"));
    // Takes the text from the delegate of the cell, which turns the model's value into what is
    // painted; the model's date alone would not show the format. With another kind of delegate the
    // result is empty and the comparisons fail.
    const auto shown = [&](const char* fitid, int column) {
        const QModelIndex index = w->model().arrayController().index(arrangedIndex(*w, fitid), column);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(w->tableView()->itemDelegateForIndex(index));
        return delegate ? delegate->displayText(index.data(), QLocale()) : QString();
    };
    EXPECT_EQ(shown("D1", DLTRowsModel::kDateColumn), QStringLiteral("02/03/24"));
    // A day above 12 shows that the month comes first, which 02/03/24 by itself leaves open.
    EXPECT_EQ(shown("D2", DLTRowsModel::kDateColumn), QStringLiteral("02/14/24"));
    // The name must pass unchanged through typing, the row and the painted text; the row's own
    // field was checked above.
    EXPECT_EQ(shown("D1", DLTRowsModel::kAccountColumn), QStringLiteral("Meals & Entertainment"));
    picture("dlt-dates-and-names.png", w->widget()->window());
}
