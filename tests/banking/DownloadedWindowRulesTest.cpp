// What the downloaded-transactions window decides without a company: column titles by account kind, the
// online balance's text, which files are statement files, the files waiting to be read, and the checks a
// statement file must pass against the institution directory before anything of it is stored.

#include "OfxTestDocuments.h"
#include "core/values/DateText.h"

#include "banking/DLTAccounts.h"
#include "banking/DLTStatementFile.h"
#include "banking/FidirModel.h"
#include "banking/OFXRootController.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace banking;

// The account type is compared without regard to case, as "savings" and "MoneyMrkt" show. An empty
// type gets the same titles as a credit card. "Payment" heads the payment column for bank accounts
// but the deposit column for cards, so a title alone does not tell which column it is.
TEST(DownloadedWindowRules, ColumnTitlesFollowTheAccountKind) {
    const struct {
        const char* type;
        const char* payment;
        const char* deposit;
        const char* number;
    } cases[] = {
        {"CHECKING", "Payment", "Deposit", "Number"},  {"savings", "Payment", "Deposit", "Number"},
        {"MoneyMrkt", "Payment", "Deposit", "Number"}, {"CREDITLINE", "Increase", "Decrease", "Ref"},
        {"CREDITCARD", "Charge", "Payment", "Ref"},    {"", "Charge", "Payment", "Ref"},
    };
    for (const auto& c : cases) {
        const DLTColumnTitles t = DLTColumnTitlesForType(QString::fromLatin1(c.type));
        EXPECT_EQ(t.payment, QLatin1String(c.payment)) << c.type;
        EXPECT_EQ(t.deposit, QLatin1String(c.deposit)) << c.type;
        EXPECT_EQ(t.number, QLatin1String(c.number)) << c.type;
    }
}

// Decimals are given as digits and a count of decimal places: (123450, 2) is 1234.50. The text
// rounds to cents, so 1234567.891 shows .89 and -4.995 shows -$5.00. The minus sign stands before
// the dollar sign, and zero has no dollar sign at all.
TEST(DownloadedWindowRules, OnlineBalanceText) {
    const QDateTime day(QDate(2024, 1, 31), QTime(0, 0), QTimeZone::utc());
    const struct {
        store::Decimal amount;
        const char* text;
    } cases[] = {
        {store::Decimal(123450, 2), "Online Balance on %1: $1,234.50"},
        {store::Decimal(-5, 0), "Online Balance on %1: -$5.00"},
        {store::Decimal(0, 2), "Online Balance on %1: 0.00"},
        {store::Decimal(1234567891, 3), "Online Balance on %1: $1,234,567.89"},
        {store::Decimal(-4995, 3), "Online Balance on %1: -$5.00"},
    };
    // The date goes into %1 through DateToNSString, so the table does not depend on how that
    // function writes a date.
    for (const auto& c : cases)
        EXPECT_EQ(DLTOnlineBalanceText(c.amount, day),
                  QString::fromLatin1(c.text).arg(DateToNSString(day.date())))
            << c.text;
    // Without an amount or without a valid date there is no text at all, not a half-filled one.
    EXPECT_TRUE(DLTOnlineBalanceText(std::nullopt, day).isEmpty());
    EXPECT_TRUE(DLTOnlineBalanceText(store::Decimal(1, 0), QDateTime()).isEmpty());
}

// The ending decides, in either case: "/a/tfo" has no dot and "/a/b.tfo.zip" ends otherwise, so
// both are refused.
TEST(DownloadedWindowRules, StatementFilesByNameAndTheWaitingFile) {
    for (const char* path : {"/a/b.tfo", "/a/b.OFX", "c.Tfo"})
        EXPECT_TRUE(IsStatementFilePath(QString::fromLatin1(path))) << path;
    for (const char* path : {"/a/b.qfx", "/a/tfo", "/a/b.tfo.zip", ""})
        EXPECT_FALSE(IsStatementFilePath(QString::fromLatin1(path))) << path;

    // The queue shows one waiting file and remembers the names handed over. A new name replaces
    // the waiting one; a remembered name changes nothing.
    StatementFileQueue queue;
    queue.setTfoFileName(QStringLiteral("/x/one.tfo"));
    EXPECT_EQ(queue.waiting(), QStringLiteral("/x/one.tfo"));
    queue.setTfoFileName(QStringLiteral("/x/two.tfo"));
    EXPECT_EQ(queue.waiting(), QStringLiteral("/x/two.tfo"));
    // Handed over again while waiting: not read a second time.
    queue.setTfoFileName(QStringLiteral("/x/one.tfo"));
    EXPECT_EQ(queue.waiting(), QStringLiteral("/x/two.tfo"));
    // An empty name clears the waiting file and the memory too, which is why one.tfo is accepted
    // again afterwards.
    queue.setTfoFileName(QString());
    EXPECT_TRUE(queue.waiting().isEmpty());
    EXPECT_FALSE(queue.isHandedOver(QStringLiteral("/x/one.tfo")));
    queue.setTfoFileName(QStringLiteral("/x/one.tfo"));
    EXPECT_EQ(queue.waiting(), QStringLiteral("/x/one.tfo"));
}

// Runs CheckStatementFile against the directory shipped with the program, loaded into a model of
// its own, so a downloaded directory cannot change the verdicts.
class StatementFileChecks : public ::testing::Test {
protected:
    void SetUp() override {
        QFile shipped(FidirModel::fiBundleFilePath());
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        directory.loadDataStore(shipped.readAll());
    }
    // Builds a document with one bank statement and, on request, one card statement under the same
    // institution id, then reads it with a new reader so that nothing carries over between calls.
    StatementFileVerdict check(const QString& bid, bool withCard) {
        QString body = ofxtest::signOn(bid) +
                       ofxtest::bankMessages(ofxtest::bankStatement(ofxtest::line(QStringLiteral("B1"))));
        if (withCard)
            body += ofxtest::cardMessages(ofxtest::cardStatement(ofxtest::line(QStringLiteral("C1"))));
        OFXRootController reader;
        reader.openOFXData(ofxtest::document(body).toLatin1(), false);
        return CheckStatementFile(reader, directory);
    }
    FidirModel directory;
};

// One statement without its service is enough to refuse the file. 20200 passes with the bank
// statement alone, but the same bank statement together with a card statement gives
// MissingInstitution. An institution that is unknown and one that lacks the service get the same
// verdict.
TEST_F(StatementFileChecks, EveryStatementNeedsItsServiceOrTheWholeFileIsRefused) {
    // 10100 offers statement files for banking and cards; 20200 for banking only; 30300 none; 99999 is
    // not in the directory.
    EXPECT_EQ(check(QStringLiteral("10100"), true), StatementFileVerdict::Accepted);
    EXPECT_EQ(check(QStringLiteral("20200"), false), StatementFileVerdict::Accepted);
    EXPECT_EQ(check(QStringLiteral("20200"), true), StatementFileVerdict::MissingInstitution);
    EXPECT_EQ(check(QStringLiteral("30300"), false), StatementFileVerdict::MissingInstitution);
    EXPECT_EQ(check(QStringLiteral("99999"), false), StatementFileVerdict::MissingInstitution);

    // The shipped sample file for trying the window.
    QFile sample(QStringLiteral(":/fixtures/harbor-pine-checking.tfo"));
    // The path starts with a colon, so the sample comes from the resources built into the program
    // and not from the disk.
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    OFXRootController reader;
    reader.openOFXData(sample.readAll(), false);
    EXPECT_EQ(CheckStatementFile(reader, directory), StatementFileVerdict::Accepted);
    EXPECT_EQ(reader.totalNumberOfTransactions(), 4);
    EXPECT_EQ(reader.accountID(0), QStringLiteral("123456789"));

    // Text that is no statement gets a verdict of its own, so the caller can tell a broken file
    // from a missing institution.
    OFXRootController garbage;
    garbage.openOFXData(QByteArray("not a statement"), false);
    EXPECT_EQ(CheckStatementFile(garbage, directory), StatementFileVerdict::Unreadable);
}

} // namespace
