// Company accounts paired with online accounts on a company the program made: the pairing test, the
// pairing written, the free accounts of a type, the pattern of a new account, the keychain service; the
// accounts of the downloaded-transactions window grouped by institution; and a row recorded directly.

#include "DownloadsFixture.h"

#include "banking/AccountPairing.h"
#include "banking/DLTAccounts.h"
#include "banking/DLTAdding.h"
#include "core/base/SecretStore.h"

namespace {

using namespace bankingtest;

// Pairs company accounts with online accounts and checks the result in three places: the question
// whether a number, bank and type are already paired, the fields written by account name, and the
// menu and direct recording that use them. Accounts go in through the accounts list with setUp and
// come back over a new connection with stored, so the tests compare what reached the store and not
// the list's own copy. They build on the accounts, payees and record numbers of the base fixture.
class AccountPairingTest : public DownloadsCompany {
protected:
    // A helper that the tests call themselves; gtest's own hook is SetUp with a capital. It
    // returns what write gives, which the callers accept only above 0.
    static int16_t setUp(const char* name, int16_t type, const char* bid, const char* number,
                         const char* kind, int method, bool hidden = false) {
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.type = type;
        a.fiBID = QString::fromLatin1(bid);
        a.fiAccountNumber = QString::fromLatin1(number);
        a.fiAccountType = QString::fromLatin1(kind);
        a.fiDownloadMethod = method;
        a.SetIsHidden(hidden);
        return write(gpAccntList(), 0, a);
    }
    // A record that is not found leaves the default Accnt, so a wrong number shows up as differing
    // fields instead of a null dereference.
    Accnt stored(int16_t recNum) {
        auto fresh = DLTConnection::newDLTConnection();
        Accnt a;
        if (store::ObjectPtr o = store::TFCoreDataAccessHelper::moForTableID(cAccountsTableID, recNum,
                                                                             *fresh->managedObjectContext()))
            Entity2Object(*o, a);
        return a;
    }
};

TEST_F(AccountPairingTest, WhatCountsAsPaired) {
    ASSERT_GT(setUp("Old Card", kAccntCreditCard, "7", "5555", "CreditCard", 1), 0);
    ASSERT_GT(setUp("Off", kAccntBank, "30300", "222", "CHECKING", 0), 0);
    // The stored spellings differ from those asked about: 5555 is kept under bank 7 as CreditCard
    // and must be found as 007 with CREDIT, so leading zeros and letter case do not count and
    // CREDIT means a card. 222 agrees in all three values but has method 0, so it is not paired.
    // The 111 and 9999 rows rest on accounts of the base company.
    const struct {
        const char* number;
        const char* bid;
        const char* type;
        bool paired;
    } cases[] = {
        {"111", "30300", "CHECKING", true},   {"111", "030300", "checking", true},
        {"111", "30300", "SAVINGS", false},   {"111", "40400", "CHECKING", false},
        {"222", "30300", "CHECKING", false}, // method 0
        {"5555", "007", "CREDIT", true},      {"5555", "7", "creditcard", true},
        {"9999", "40400", "CREDIT", true},    {"9999", "40400", "CREDITCARD", true},
        {"9999", "40400", "CHECKING", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountPairing::isAccountAssociated(
                      QString::fromLatin1(c.number), QString::fromLatin1(c.bid), QString::fromLatin1(c.type)),
                  c.paired)
            << c.number << " " << c.bid << " " << c.type;
}

TEST_F(AccountPairingTest, PairingIsWrittenByNameAndOnlyFreeAccountsAreOffered) {
    // Empty online values and method 0 make this account free, so it must be offered although it
    // is hidden. Checking is missing from the expected list because it is paired already.
    const int16_t hidden = setUp("Reserve", kAccntBank, "", "", "", 0, true);
    ASSERT_GT(hidden, 0);
    // Hidden ones too, after those the list shows.
    EXPECT_EQ(AccountPairing::tfUnassociatedAccountsArray(kAccntBank), QStringList({"Savings", "Reserve"}));
    EXPECT_TRUE(AccountPairing::tfUnassociatedAccountsArray(kAccntCreditCard).isEmpty());

    EXPECT_FALSE(AccountPairing::associateAccountByName(QStringLiteral("Nobody"), QStringLiteral("1"),
                                                        QStringLiteral("SAVINGS"), QStringLiteral("20200"), 1,
                                                        0));
    // The arguments are name, number, type, bank, method and settings record. Number, type and
    // bank are all strings, so a swap would compile and only the checks of the stored fields below
    // tell them apart.
    ASSERT_TRUE(AccountPairing::associateAccountByName(QStringLiteral("Savings"), QStringLiteral("777"),
                                                       QStringLiteral("SAVINGS"), QStringLiteral("20200"), 1,
                                                       4));
    const Accnt a = stored(savings);
    EXPECT_EQ(a.fiBID, QStringLiteral("20200"));
    EXPECT_EQ(a.fiAccountNumber, QStringLiteral("777"));
    EXPECT_EQ(a.fiAccountType, QStringLiteral("SAVINGS"));
    EXPECT_EQ(a.fiDownloadMethod, 1);
    EXPECT_EQ(a.fiSettingsRecNum, 4);
    EXPECT_EQ(AccountPairing::tfUnassociatedAccountsArray(kAccntBank), QStringList({"Reserve"}));
    EXPECT_TRUE(AccountPairing::isAccountAssociated(QStringLiteral("777"), QStringLiteral("20200"),
                                                    QStringLiteral("Savings")));
}

TEST_F(AccountPairingTest, TheNewAccountsPatternAndTheKeychainService) {
    const int16_t line = addAccount("Line", kAccntOtherCurrentLiab);
    ASSERT_GT(line, 0);
    const struct {
        const char* text;
        int16_t type;
    } cases[] = {{"CREDIT", kAccntCreditCard},           {"Credit card", kAccntCreditCard},
                 {"creditcard", kAccntCreditCard},       {"Line of Credit", kAccntOtherCurrentLiab},
                 {"CREDITLINE", kAccntOtherCurrentLiab}, {"Checking", kAccntBank}};
    for (const auto& c : cases) {
        const int16_t found = BankingSignupServices::acctRecNumForString(QString::fromLatin1(c.text));
        ASSERT_GT(found, 0) << c.text;
        EXPECT_EQ(stored(found).type, c.type) << c.text;
    }
    int16_t opened = -1;
    // The replaced editor holds a reference to the local opened, so it has to be taken out again
    // before the test returns.
    BankingSignupServices::newAccountEditor() = [&](int16_t pattern, TFWindowRef) { opened = pattern; };
    BankingSignupServices::setAccountTypeToCreate(QStringLiteral("CREDITLINE"));
    BankingSignupServices::createNewTFAccount();
    EXPECT_EQ(opened, line);
    // Clearing the type must not leave the credit line in effect: the editor then gets 6 in place
    // of line.
    BankingSignupServices::setAccountTypeToCreate(QString());
    BankingSignupServices::createNewTFAccount();
    EXPECT_EQ(opened, 6);
    BankingSignupServices::newAccountEditor() = {};

    EXPECT_EQ(
        BankingSignupServices::passwordKey(QStringLiteral("Granite Peak Trust"), QStringLiteral("30300")),
        QStringLiteral("BankingAccountPasswordFor Granite Peak Trust BID 30300"));
    InMemorySecretStore keychain;
    BankingSignupServices::savePasswordInKeychain(QStringLiteral("s3cret"), QStringLiteral("30300"),
                                                  QStringLiteral("jdoe"), &keychain);
    // The same bank and user are saved twice, and the later password must be the one found. Only
    // the bank number is passed, yet the entry is found under a service that also holds the
    // institution's name, so the name is looked up from the number.
    BankingSignupServices::savePasswordInKeychain(QStringLiteral("n3w"), QStringLiteral("30300"),
                                                  QStringLiteral("jdoe"), &keychain);
    StoredSecret found;
    ASSERT_EQ(keychain.find(QStringLiteral("BankingAccountPasswordFor Granite Peak Trust BID 30300"),
                            QStringLiteral("jdoe"), &found),
              0);
    EXPECT_EQ(found.password, QStringLiteral("n3w"));
}

TEST_F(AccountPairingTest, TheWindowsAccountsUnderTheirInstitutions) {
    ASSERT_GT(setUp("Alpha Savings", kAccntBank, "30300", "333", "SAVINGS", 1), 0);
    ASSERT_GT(setUp("Gone Bank", kAccntBank, "88888", "1", "CHECKING", 1), 0);
    // Method 2 would qualify this account, so its absence from the expected titles is due to the
    // hidden flag alone.
    ASSERT_GT(setUp("Hidden", kAccntBank, "30300", "444", "CHECKING", 2, true), 0);
    download("U1", -500, QDate(2024, 2, 1));
    std::vector<DLTAccountEntry> accounts = DLTDownloadAccounts(*connection);
    std::vector<DLTAccountMenuItem> menu = DLTAccountMenu(accounts);
    QStringList titles;
    // An item without an account is an institution heading. The two spaces are added here for
    // accounts only: of the five before Visa, three are the title's own, and for Checking the
    // bullet of its pending row takes the third of those places.
    for (const DLTAccountMenuItem& item : menu)
        titles << (item.account ? QStringLiteral("  ") : QString()) + item.title;
    EXPECT_EQ(titles, QStringList({"Bluewater Card Services", "     \tVisa", "Granite Peak Trust",
                                   "     \tAlpha Savings", QStringLiteral("    \u2022\tChecking"),
                                   "Outdated - Bank ID = 88888", "     \tGone Bank"}));
    const DLTAccountEntry& checkingEntry = *menu[4].account;
    EXPECT_EQ(checkingEntry.dictionary().value(QStringLiteral("kAccountPointerKey")).toInt(), checking);
    EXPECT_EQ(checkingEntry.dictionary().value(QStringLiteral("kAccountTypeKey")).toString(),
              QStringLiteral("CHECKING"));

    // Accepted or deleted rows are not pending.
    sql(QStringLiteral("UPDATE ZOLBTRANSACTIONS SET ZACCEPTED = 1"));
    EXPECT_FALSE(DLTAccountHasUnacceptedRows(QStringLiteral("30300"), QStringLiteral("111"),
                                             QStringLiteral("checking"), *DLTConnection::newDLTConnection()));
}

TEST_F(AccountPairingTest, ARowIsRecordedDirectlyWithTheRulesName) {
    const store::ObjectPtr byRule = rule("GROCER", grocer);
    const store::ObjectPtr never = rule("BEAN", 0, true);
    download("R1", -1234, QDate(2024, 2, 3), "GROCER 55");
    download("R2", 2500, QDate(2024, 2, 4), "BEAN CO DEPOSIT");
    download("R3", -100, QDate(2024, 2, 5), "NOBODY");
    std::unique_ptr<DLTModel> model = load();
    DLTTransaction* r1 = rowOf(*model, "R1");
    DLTTransaction* r2 = rowOf(*model, "R2");
    DLTTransaction* r3 = rowOf(*model, "R3");
    ASSERT_TRUE(r1 && r2 && r3);
    EXPECT_EQ(DLTPayeeForRecording(*r1, *connection), grocer);
    // A never-renaming rule records the payee as typed, else as downloaded: a name of the list, else none.
    EXPECT_EQ(DLTPayeeForRecording(*r2, *connection), 0);
    r2->manualPayeeName = QStringLiteral("Nobody Known");
    EXPECT_EQ(DLTPayeeForRecording(*r2, *connection), 0);
    r2->manualPayeeName = QStringLiteral("Bean Co");
    EXPECT_EQ(DLTPayeeForRecording(*r2, *connection), bean);
    EXPECT_EQ(DLTPayeeForRecording(*r3, *connection), 0);
    // The same unknown name gave 0 for r2 above. Without a never-renaming rule it gives -1, and
    // the recording of r3 at the end then returns 0.
    r3->manualPayeeName = QStringLiteral("Nobody Known");
    EXPECT_EQ(DLTPayeeForRecording(*r3, *connection), -1);
    EXPECT_FALSE(DLTRecordsDirectly(*r3, *connection)) << "no rule";

    // The account is set before the question is asked: r1 then has both a payee rule and an
    // account, while r3 has neither.
    r1->accountID = accountObject(groceries)->objectId();
    EXPECT_TRUE(DLTRecordsDirectly(*r1, *connection));
    const uint32_t master = DLTAddNewTransaction(*r1, checking);
    ASSERT_GT(master, 0u);
    // The downloaded -1234 is in hundredths and is stored as -12.34. The payee comes through a
    // LEFT JOIN, so a transaction recorded without one would still give a row, with an empty last
    // field, and the failure would show what was stored.
    EXPECT_EQ(sql(QStringLiteral(
                      "SELECT a.ZRECNUM, t.ZAMOUNT, t.ZCLEARED, n.ZNAME FROM ZMASTERS m JOIN ZTARGS t ON "
                      "t.Z_PK = m.ZFIRSTTARGMO JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO LEFT JOIN ZNAMES n ON "
                      "n.Z_PK = t.ZNAMEMO WHERE m.ZRECNUM = %1")
                      .arg(master)),
              QStringLiteral("%1|-12.34|1|Corner Grocer").arg(checking));
    EXPECT_EQ(DLTAddNewTransaction(*r3, checking), 0u) << "a payee that names nothing is not recorded";
    (void)byRule;
    (void)never;
}

} // namespace
