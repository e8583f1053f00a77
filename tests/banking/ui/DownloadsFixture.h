/*
 * Tests act on the company through the program's own lists, edit buffers and store contexts, and
 * check it through a separate sqlite3 process, so a checked value is one that has reached the
 * file. SetUp makes the accounts and names first and opens the shared connection last; downloads,
 * rules and model loads all go through that connection. The usual path of a test is record,
 * download, load, then a look at the model's rows and at the stored columns. TearDown checks the
 * books after a test that passed.
 */
#pragma once

// A company made by the program as it starts, with a checking account and a card set up for downloads,
// expense, income and savings accounts, two names, and helpers that record register transactions as the
// forms do, store downloads, load the downloads model and read the file with sqlite3.

#include "../../support/ProgramCompany.h"

#include "banking/DLTModel.h"
#include "banking/PayeeAlias.h"
#include "banking/TFDownloadSession.h"
#include "lists/kinds/EdListName.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/SettingsRecords.h"
#include "store/Context.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>

namespace bankingtest {

using namespace banking;

// Splits signed cents into a sign, whole units and a remainder below 100: -4510 becomes negative,
// 45 and 10. Zero counts as positive. The whole units must fit 32 bits.
inline BalType money(int64_t cents) {
    const uint64_t magnitude = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                     unsigned(magnitude % 100));
}

// Midnight in UTC, the same form that download gives to posted dates, so the two can be compared
// without a shift between time zones.
inline QDateTime dayStart(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::utc());
}

class DownloadsCompany : public programtest::ProgramCompanyBase {
protected:
    // Set in the constructor because that runs before SetUp, so the base class finds the time when
    // it starts the program. Rows dated in January are then in the past and one dated in May is in
    // the future.
    DownloadsCompany() { clockStart = QDateTime(QDate(2024, 2, 20), QTime(12, 0), QTimeZone::utc()); }
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            GTEST_SKIP() << "sqlite3 is not installed (scripts/setup installs it)";
        checking = online("Checking", kAccntBank, "30300", "111", "CHECKING");
        card = online("Visa", kAccntCreditCard, "40400", "9999", "CREDITCARD");
        savings = addAccount("Savings", kAccntBank);
        groceries = addAccount("Groceries", kAccntExpense);
        sales = addAccount("Sales", kAccntIncome);
        grocer = addName("Corner Grocer", 1);
        bean = addName("Bean Co", 3);
        // The record numbers must all be positive. A 0 would later be taken as a missing name or
        // as the default account, and a test would fail far from the cause.
        ASSERT_TRUE(checking > 0 && card > 0 && savings > 0 && groceries > 0 && sales > 0 && grocer > 0 &&
                    bean > 0);
        connection = DLTConnection::newDLTConnection();
        ASSERT_TRUE(connection);
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when there may be no connection. The
        // books are not checked after a failure, so the first error is not followed by others that
        // stem from it.
        if (connection && !HasFailure()) {
            EXPECT_TRUE(booksBalance());
        }
        // The connection is let go before the base class takes down the company it belongs to.
        connection.reset();
        ProgramCompanyBase::TearDown();
    }

    static int16_t online(const char* name, int16_t type, const char* bid, const char* number,
                          const char* kind) {
        // Institution, account number and account type together form the identity that downloaded
        // rows carry. The values have to agree with the defaults of download and load for the rows
        // to belong to this account.
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.type = type;
        a.fiBID = QString::fromLatin1(bid);
        a.fiAccountNumber = QString::fromLatin1(number);
        a.fiAccountType = QString::fromLatin1(kind);
        a.fiDownloadMethod = 2;
        return write(gpAccntList(), 0, a);
    }
    static int16_t addName(const char* name, int16_t type) {
        Name n(type);
        n.name = QString::fromLatin1(name);
        // The second argument is one more than the name's type, so the type 1 name is written with
        // 2 and the type 3 name with 4.
        return write(gpNameList(), int16_t(type + 1), n);
    }
    // A two-line transaction as its form records it: the first line in a0 with the amount, the second in
    // a1 with the opposite.
    static uint32_t record(int16_t view, const QDate& day, int16_t a0, int16_t a1, int64_t cents,
                           int16_t name = 0, const char* number = "", const char* memo = "",
                           uint8_t cleared = 0) {
        std::unique_ptr<TEditType> edit = NewTEditType();
        // The 1 covers two lines, targs[0] and targs[1]; numAccntTargs below counts in the same
        // way.
        if (!edit || !edit->newT->SetTotTargets(1))
            return 0;
        edit->recMode = 0;
        edit->view = view;
        TransType& t = *edit->newT;
        t.date = DateFromQDate(day);
        Target& l0 = t.targs[0];
        l0.accnt = a0;
        l0.amount = money(cents);
        l0.name = name;
        l0.document = QString::fromLatin1(number);
        l0.memo = QString::fromLatin1(memo);
        l0.cleared = cleared;
        Target& l1 = t.targs[1];
        l1.accnt = a1;
        // The opposite amount makes the transaction sum to zero, as booksBalance expects. Name,
        // number and cleared state are set on the first line only.
        l1.amount = money(-cents);
        l1.memo = QString::fromLatin1(memo);
        t.numAccntTargs = 1;
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        const int32_t recNum = c ? RecordTrans(*c, *edit, false) : -1;
        programtest::turn();
        // A missing connection and a failed recording both come out as 0, so a test can check the
        // result with a plain ASSERT_TRUE.
        return recNum > 0 ? uint32_t(recNum) : 0;
    }
    // A stored download of the checking account (or the identity given).
    void download(const char* fitid, int64_t cents, const QDate& posted, const char* payee = "",
                  const char* number = "", const char* transNum = "", const char* bid = "30300",
                  const char* acct = "111", const char* type = "CHECKING") {
        OLBTransaction r;
        r.fiTID = QString::fromLatin1(fitid);
        r.fiBID = QString::fromLatin1(bid);
        r.fiAccountNumber = QString::fromLatin1(acct);
        r.fiAccountType = QString::fromLatin1(type);
        r.amount = money(cents);
        r.datePosted = QDateTime(posted, QTime(0, 0), QTimeZone::utc());
        r.payee = QString::fromLatin1(payee);
        r.checkNum = QString::fromLatin1(number);
        r.transNum = QString::fromLatin1(transNum);
        // The row goes straight into the context that load reads later, without the OFX reader. It
        // is saved at once, so the sql helper can see it too.
        store::Context& c = *connection->managedObjectContext();
        Object2Entity(r, *c.insert(cOlbTransactionsTableID));
        store::Error error;
        ASSERT_TRUE(c.save(&error)) << error.description().toStdString();
    }
    std::unique_ptr<DLTModel> load(bool keepMatched = true, const char* bid = "30300",
                                   const char* acct = "111", const char* type = "CHECKING",
                                   int16_t account = 0) {
        auto model = std::make_unique<DLTModel>();
        model->setCurrentBankID(QString::fromLatin1(bid));
        model->setCurrentAccountID(QString::fromLatin1(acct));
        model->setCurrentAccountType(QString::fromLatin1(type));
        // An account of 0 means checking. A load for the card must give the card's record number
        // along with its identity, or its rows would be matched against the checking register.
        model->setCurrentAccountNum(account ? account : checking);
        model->loadUnacceptedTransactions(keepMatched, *connection);
        return model;
    }
    // Gives null when no row has the FITID. The pointer is borrowed from the model, so it must not
    // be used once the row or the model is gone.
    static DLTTransaction* rowOf(DLTModel& model, const char* fitid) {
        for (const DLTRow& r : model.displayListArray())
            if (r->fitid == QLatin1String(fitid))
                return r.get();
        return nullptr;
    }
    // Selects the row of that FITID in the arranged rows.
    static void select(DLTModel& model, const char* fitid) {
        // Walks the sorted order, which may differ from that of displayListArray, because
        // setSelectedIndex counts in it. If no row fits, the selection stays as it was.
        for (int i = 0; i < model.arrayController().rowCount(); ++i)
            if (model.getTransactionFromSortedIndex(i)->fitid == QLatin1String(fitid))
                model.setSelectedIndex(i);
    }
    QString sql(const QString& query) const {
        QProcess sqlite;
        // Columns come back separated by a bar and rows by a line break. Only standard output is
        // read, so a query that fails gives an empty string, just as one without rows does.
        sqlite.start(QStringLiteral("sqlite3"), {companyFile(), query});
        sqlite.waitForFinished(30000);
        return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
    }
    // The first identity, second identity and the cleared states of the first two lines of a transaction.
    QString identities(uint32_t master) const {
        // The first line is found by its primary key and the second by its record number, through
        // ZNEXTTARG. Without a second line the last field is empty.
        return sql(
            QStringLiteral(
                "SELECT m.ZFITID, m.ZFIBID, m.ZFIACCOUNTTYPE, m.ZFITID2, m.ZDONOTMATCH, m.ZDONOTMATCH2, "
                "t.ZCLEARED, (SELECT n.ZCLEARED FROM ZTARGS n WHERE n.ZRECNUM = t.ZNEXTTARG) "
                "FROM ZMASTERS m JOIN ZTARGS t ON t.Z_PK = m.ZFIRSTTARGMO WHERE m.ZRECNUM = %1")
                .arg(master));
    }
    bool booksBalance() const {
        // Adds up the lines of each transaction and counts those that do not come to zero. The
        // small tolerance allows for rounding when SQLite adds fractions.
        const QString unbalanced =
            sql(QStringLiteral("SELECT count(*) FROM (SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO HAVING "
                               "abs(sum(ZAMOUNT)) > 0.000001)"));
        const QString check = sql(QStringLiteral("PRAGMA integrity_check"));
        EXPECT_EQ(unbalanced, QStringLiteral("0"));
        EXPECT_EQ(check, QStringLiteral("ok"));
        return unbalanced == QLatin1String("0") && check == QLatin1String("ok");
    }
    store::ObjectPtr nameObject(int16_t recNum) const {
        return store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), recNum,
                                                           *connection->managedObjectContext());
    }
    store::ObjectPtr accountObject(int16_t recNum) const {
        return store::TFCoreDataAccessHelper::moForTableID(cAccountsTableID, recNum,
                                                           *connection->managedObjectContext());
    }
    store::ObjectPtr rule(const char* text, int16_t result, bool neverRename = false,
                          int kind = kMatchContains) {
        // The rule and the name it points to come from the same context, as a link between two
        // objects needs. A result of 0 leaves the rule without a name.
        store::Context& c = *connection->managedObjectContext();
        store::ObjectPtr r = c.insert(cPayeeAliasTableID);
        r->setValue(u"inputName", QString::fromLatin1(text));
        r->setValue(u"matchPattern", kind);
        r->setValue(u"neverRename", neverRename);
        if (result)
            r->setToOne(u"result", nameObject(result));
        store::Error error;
        EXPECT_TRUE(c.save(&error)) << error.description().toStdString();
        return r;
    }

    int16_t checking = 0, card = 0, savings = 0, groceries = 0, sales = 0;
    int16_t grocer = 0, bean = 0;
    // Shared by the helpers and handed to the model by the tests, so they work on one context and
    // see each other's rows.
    std::shared_ptr<DLTConnection> connection;
};

} // namespace bankingtest
