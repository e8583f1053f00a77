// Storing downloaded statements in a company file through the download session, checked with sqlite3:
// FITIDs already known are never stored again, an older statement keeps the newer record, and a store
// that fails stores nothing of the statement and says why.

#include "OfxTestDocuments.h"

#include "banking/OFXRootController.h"
#include "banking/TFDownloadSession.h"
#include "core/base/DebugLog.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ofxtest;

namespace {

// Opens a new company file in a temporary folder for each test and drives one download session
// against it. store() parses a text with a fresh controller tied to that session and returns the
// controller's count, while sql() asks the sqlite3 program about the same file, so those checks
// see what reached the disk and not what the context holds in memory. Checks that need no sqlite3
// go through the session or its context. Rows pile up within a test, so the expected counts depend
// on the order of the steps.
class TFDownloadSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        DebugSetLogsFolder(m_dir.filePath(QStringLiteral("Logs")));
        m_path = m_dir.filePath(QStringLiteral("company.tf"));
        store::Error error;
        m_store = store::Store::open(m_path, store::CoreDataSimpleDocument::currentModel(), {}, &error);
        // A fatal failure in SetUp keeps the test body from running without a store.
        ASSERT_TRUE(m_store);
        m_session = std::make_unique<TFDownloadSession>(
            std::make_shared<DLTConnection>(std::make_unique<store::Context>(m_store)),
            QStringLiteral("1234"), QStringLiteral("jdoe"));
    }
    void TearDown() override { DebugSetLogsFolder(QString()); }

    // Reads the text as a statement file and stores it; the number stored.
    int store(const QString& text) {
        // A new controller for every call: what carries over between downloads is the session and
        // the file, not an earlier document.
        OFXRootController controller;
        // The controller gets a plain pointer; m_session keeps ownership and outlives this local
        // controller.
        controller.setOnlineSessionObject(m_session.get());
        controller.openOFXData(text.toUtf8(), false);
        // EXPECT, because a function that returns int cannot use ASSERT.
        EXPECT_TRUE(controller.isOfxRootValid());
        // Besides a count, this can be -1 when the store failed, so 0 means that nothing was new
        // or wanted.
        return controller.store();
    }
    // What sqlite3 answers on the company file.
    QString sql(const QString& query) const {
        QProcess sqlite;
        // The query is passed as one argument without a shell, so its quotes need no escaping.
        sqlite.start(QStringLiteral("sqlite3"), {m_path, query});
        sqlite.waitForFinished(30000);
        // sqlite3 separates columns with "|" and ends each row with a newline; trimming removes
        // the last one, so a single row compares as "1|111|Harbor".
        return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
    }
    static QString statement(const QString& lines, const QString& ledgerDay = QStringLiteral("20240131"),
                             const QString& account = QStringLiteral("<ACCTID>111<ACCTTYPE>CHECKING")) {
        QString s = bankStatement(lines, account);
        // bankStatement writes a fixed ledger day, so it is replaced in the finished text. The tag
        // is part of the pattern because the same date also stands in DTEND.
        s.replace(QStringLiteral("<DTASOF>20240131"), QStringLiteral("<DTASOF>") + ledgerDay);
        return document(signOn() + bankMessages(s));
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<store::Store> m_store;
    // Declared after the store and the folder, so it is destroyed first, while both still exist.
    std::unique_ptr<TFDownloadSession> m_session;
};

TEST_F(TFDownloadSessionTest, KnownFitidsAreNeverStoredTwice) {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup installs it)";
    // F1 occurs twice in one statement, the second time with the default amount and payee, so the
    // repeat is caught by its FITID and not by equal content.
    const QString twice =
        statement(line(QStringLiteral("F1"), QStringLiteral("-45.10"), QStringLiteral("Grocer")) +
                  line(QStringLiteral("F2")) + line(QStringLiteral("F1")));
    // F1 and F2 are stored; the second F1 is dropped.
    EXPECT_EQ(store(twice), 2);
    EXPECT_EQ(store(twice), 0);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZOLBTRANSACTIONS")), QStringLiteral("2"));
    // The payee is Grocer, so the first of the two F1 lines is the one kept. The sign-on reply
    // carries the bank id 01234, while the row holds 1234.
    EXPECT_EQ(sql(QStringLiteral(
                  "SELECT ZFITID, ZPAYEE, ZFIBID, ZFIACCOUNTTYPE, ZMATCHSTATUS FROM ZOLBTRANSACTIONS "
                  "ORDER BY ZFITID LIMIT 1")),
              QStringLiteral("F1|Grocer|1234|CHECKING|30"));
    // Two downloads of the same account leave one statement record.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*), ZFIACCOUNTNUMBER, ZFINAME FROM ZOLBSTATEMENTS")),
              QStringLiteral("1|111|Harbor"));
    EXPECT_EQ(sql(QStringLiteral("SELECT ZFIBID, ZFINAME FROM ZFINANCIALINSTITUTIONS")),
              QStringLiteral("1234|Harbor"));

    // Case matters; another account number or type is another account; an older statement keeps the record.
    EXPECT_EQ(store(statement(line(QStringLiteral("f1")), QStringLiteral("20240115"))), 1);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZOLBSTATEMENTS")), QStringLiteral("1"));
    // The column counts seconds from the start of 2001 in UTC; adding 978307200 gives Unix time,
    // which sqlite3 can format. The day is still the 31st, although the last download said the
    // 15th.
    EXPECT_EQ(sql(QStringLiteral("SELECT date(ZLEDGERDATE + 978307200, 'unixepoch') FROM ZOLBSTATEMENTS")),
              QStringLiteral("2024-01-31"));
    // F1 is already known for account 111, but under 222 it is new.
    EXPECT_EQ(store(statement(line(QStringLiteral("F1")), QStringLiteral("20240131"),
                              QStringLiteral("<ACCTID>222<ACCTTYPE>CHECKING"))),
              1);
    EXPECT_EQ(store(statement(line(QStringLiteral("F1")), QStringLiteral("20240131"),
                              QStringLiteral("<ACCTID>111<ACCTTYPE>SAVINGS"))),
              1);
    // One record each for 111 checking, 222 checking and 111 savings.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZOLBSTATEMENTS")), QStringLiteral("3"));

    // Rows the user deleted or accepted still block their FITIDs.
    EXPECT_EQ(sql(QStringLiteral("UPDATE ZOLBTRANSACTIONS SET ZDELETED = 1 WHERE ZFITID = 'F1'; "
                                 "UPDATE ZOLBTRANSACTIONS SET ZACCEPTED = 1 WHERE ZFITID = 'F2'; "
                                 "SELECT count(*) FROM ZOLBTRANSACTIONS WHERE ZDELETED = 1")),
              QStringLiteral("3"));
    // The update above marked the three F1 rows as deleted, not "f1", since the comparison is case
    // sensitive. F1 and F2 of this account stay blocked all the same.
    EXPECT_EQ(store(twice), 0);
    // F1, F2 and f1 for 111 checking, plus one F1 each for 222 and for savings.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZOLBTRANSACTIONS")), QStringLiteral("5"));
    // The look-up goes through the index over the four identity columns.
    const QString plan =
        sql(QStringLiteral("EXPLAIN QUERY PLAN SELECT 1 FROM ZOLBTRANSACTIONS WHERE ZFITID = 'F1' "
                           "AND ZFIACCOUNTTYPE = 'CHECKING' AND ZFIACCOUNTNUMBER = '111' AND "
                           "ZFIBID = '1234'"));
    // SQLite names the index in its plan when it uses one; a full scan of the table would not show
    // this name.
    EXPECT_TRUE(plan.contains(QLatin1String("_ZFITID_ZFIACCOUNTNUMBER_ZFIACCOUNTTYPE_ZFIBID_INDEX")))
        << plan.toStdString();
    // The rows were also changed by another process, so the file's structure is checked at the
    // end.
    EXPECT_EQ(sql(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(TFDownloadSessionTest, RegisterIdentitiesBlockTheirFitids) {
    // The session's own context, so the record is written through the same connection that the
    // download uses.
    store::Context& context = *m_session->connection().managedObjectContext();
    const store::ObjectPtr master = context.insert(cMastersTableID);
    // One register record carries two identities: M1 in the plain fields and M2 in those ending in
    // 2. Both have to be searched.
    for (const auto& [key, value] : {std::pair{"fiTID2", "M2"}, std::pair{"fiAccountType2", "CHECKING"},
                                     std::pair{"fiAccountNumber2", "111"}, std::pair{"fiBID2", "1234"},
                                     std::pair{"fiTID", "M1"}, std::pair{"fiAccountType", "CHECKING"},
                                     std::pair{"fiAccountNumber", "111"}, std::pair{"fiBID", "1234"}})
        master->setValue(QString::fromLatin1(key), QString::fromLatin1(value));
    // The look-up reads the masters table, so the record has to be saved before the download.
    ASSERT_TRUE(context.save());
    // M1 and M2 are blocked, which leaves M3.
    EXPECT_EQ(store(statement(line(QStringLiteral("M1")) + line(QStringLiteral("M2")) +
                              line(QStringLiteral("M3")))),
              1);
}

TEST_F(TFDownloadSessionTest, OnlyTheWindowsAccountsAreStoredAndAFailureStoresNothing) {
    // The list names only checking account 999, while the statement is for 111.
    m_session->setValidImportedAccounts(
        std::vector<QVariantMap>{{{QStringLiteral("kAccountTypeKey"), QStringLiteral("checking")},
                                  {QStringLiteral("kAccountFINumberKey"), QStringLiteral("999")}}});
    EXPECT_EQ(store(statement(line(QStringLiteral("F1")))), 0);
    store::Context& context = *m_session->connection().managedObjectContext();
    // An account outside the list leaves no trace: neither a statement record nor an institution
    // is created.
    EXPECT_EQ(context.count(store::FetchRequest(cOlbStatementsTableID)), 0);
    EXPECT_EQ(context.count(store::FetchRequest(cFinancialInstitutionsTableID)), 0);
    // Lifts the restriction; otherwise the next download would be left out for its account and
    // return 0 before the failure could show.
    m_session->setValidImportedAccounts(std::nullopt);

    // The checks above need no sqlite3, so they have already run when the rest is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup installs it)";
    // A store that cannot answer whether a FITID is known: nothing of the statement, and the reason.
    sql(QStringLiteral("DROP TABLE ZMASTERS"));
    // The look-up needs the dropped table, and -1 sets this failure apart from a download with
    // nothing new.
    EXPECT_EQ(store(statement(line(QStringLiteral("F1")))), -1);
    EXPECT_FALSE(m_session->lastFailure().isEmpty());
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZOLBTRANSACTIONS")), QStringLiteral("0"));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZOLBSTATEMENTS")), QStringLiteral("0"));
    // The institution and the statement record must be gone too, not just the transactions.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZFINANCIALINSTITUTIONS")), QStringLiteral("0"));
}

TEST_F(TFDownloadSessionTest, AccountsSettingsAndTheClientId) {
    store::Context& context = *m_session->connection().managedObjectContext();
    struct Account {
        const char* name;
        int type;
        const char* number;
        int method;
    } accounts[] = {
        {"Savings", 0, "300", 2}, {"Card", 6, "400", 2}, {"Checking", 0, "100", 2}, {"Offline", 0, "500", 0}};
    // Numbers the accounts 1 to 4 in the order of the table above.
    int recNum = 1;
    for (const Account& a : accounts) {
        const store::ObjectPtr object = context.insert(cAccountsTableID);
        object->setValue(QStringLiteral("recNum"), recNum++);
        object->setValue(QStringLiteral("name"), QString::fromLatin1(a.name));
        object->setValue(QStringLiteral("type"), a.type);
        object->setValue(QStringLiteral("fiBID"), QStringLiteral("1234"));
        object->setValue(QStringLiteral("fiAccountNumber"), QString::fromLatin1(a.number));
        object->setValue(QStringLiteral("fiDownloadMethod"), a.method);
    }
    ASSERT_TRUE(context.save());
    // The bank id, number and type must all match, and the type is compared without regard to
    // case: "creditcard" finds the card below.
    EXPECT_EQ(
        m_session->tfAccountName(QStringLiteral("1234"), QStringLiteral("CHECKING"), QStringLiteral("100")),
        QStringLiteral("Checking"));
    EXPECT_EQ(
        m_session->tfAccountName(QStringLiteral("1234"), QStringLiteral("creditcard"), QStringLiteral("400")),
        QStringLiteral("Card"));
    // Number 400 exists, but as the card, so asking for a checking account finds nothing.
    EXPECT_EQ(
        m_session->tfAccountName(QStringLiteral("1234"), QStringLiteral("CHECKING"), QStringLiteral("400")),
        QString());
    // As specified, a savings statement finds no account.
    EXPECT_EQ(
        m_session->tfAccountName(QStringLiteral("1234"), QStringLiteral("SAVINGS"), QStringLiteral("300")),
        QString());
    // Bank id and number match, but this account has download method 0, and no name is returned.
    EXPECT_EQ(
        m_session->tfAccountName(QStringLiteral("1234"), QStringLiteral("CHECKING"), QStringLiteral("500")),
        QString());

    // Leading zeros of the bank id do not count: "001234" matches "1234".
    EXPECT_TRUE(m_session->isAccountAssociatedByAccountNumber(QStringLiteral("400"), QStringLiteral("credit"),
                                                              QStringLiteral("001234")));
    // Unlike tfAccountName, this finds account 100 even when asked for a card, so the type given
    // does not have to match.
    EXPECT_TRUE(m_session->isAccountAssociatedByAccountNumber(
        QStringLiteral("100"), QStringLiteral("creditcard"), QStringLiteral("1234")));
    EXPECT_FALSE(m_session->isAccountAssociatedByAccountNumber(
        QStringLiteral("500"), QStringLiteral("CREDITCARD"), QStringLiteral("1234")));
    // The offline account is listed too. ASSERT, because the next line indexes the list.
    ASSERT_EQ(m_session->listOfAccounts().size(), 4u);
    // Index 1 is the card, so the list follows the record numbers; sorted by name or by number,
    // another account would stand there.
    EXPECT_EQ(m_session->listOfAccounts()[1].value(QStringLiteral("ClientAccountType")).toInt(), 6);
    const std::vector<QVariantMap> offered{{{QStringLiteral("accountType"), QStringLiteral("SAVINGS")}},
                                           {{QStringLiteral("accountType"), QStringLiteral("CREDITCARD")}},
                                           {{QStringLiteral("accountType"), QStringLiteral("IRA")}},
                                           {{QStringLiteral("accountType"), QStringLiteral("checking")}}};
    // Each filter keeps one of the four entries, so at least one entry passes none of them.
    EXPECT_EQ(TFDownloadSession::filterAccountsArrayForBanking(offered).size(), 1u);
    EXPECT_EQ(TFDownloadSession::filterAccountsArrayForCreditCard(offered).size(), 1u);
    EXPECT_EQ(TFDownloadSession::filterAccountsArrayForInvestments(offered).size(), 1u);

    // Settings: a new record number per account, the same one again for the same account.
    FIAccountSettings settings;
    // Only the bank id is set at first; the account number and type go in as arguments but are
    // still empty in the settings.
    settings.bankBID = QStringLiteral("1234");
    EXPECT_EQ(m_session->storeAccountSettings(QStringLiteral("100"), QStringLiteral("CHECKING"),
                                              QStringLiteral("1234"), settings),
              1);
    settings.bankAccountNum = QStringLiteral("100");
    settings.accountType = QStringLiteral("CHECKING");
    // The same arguments now give 2: record 1 was saved without an account number and type, so it
    // is not taken for this account.
    EXPECT_EQ(m_session->storeAccountSettings(QStringLiteral("100"), QStringLiteral("CHECKING"),
                                              QStringLiteral("1234"), settings),
              2);
    // Record 2 holds the full identity, so it is found again and no third record is added.
    EXPECT_EQ(m_session->storeAccountSettings(QStringLiteral("100"), QStringLiteral("CHECKING"),
                                              QStringLiteral("1234"), settings),
              2);
    // The client id goes to the first record and keeps every record number.
    EXPECT_EQ(m_session->clientUID(), QString());
    ASSERT_TRUE(m_session->storeClientUID(QStringLiteral("CLIENT-1")));
    EXPECT_EQ(m_session->clientUID(), QStringLiteral("CLIENT-1"));
    store::FetchRequest all(cFiAccountSettingsTableID);
    // Sorted by record number, so that index 0 is sure to be record 1.
    all.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
    const auto records = context.fetch(all);
    // Storing the client id added no record of its own.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->value(QStringLiteral("recNum")).toInt(), 1);
    EXPECT_EQ(records[0]->value(QStringLiteral("clientUID")).toString(), QStringLiteral("CLIENT-1"));
    EXPECT_EQ(records[1]->value(QStringLiteral("recNum")).toInt(), 2);
    // 32 hexadecimal digits and 4 hyphens, without braces.
    EXPECT_EQ(TFDownloadSession::getNewUUID().size(), 36);
}

} // namespace
