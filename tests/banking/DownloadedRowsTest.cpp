// Renaming rules and downloaded-transaction rows on their own: how a rule's kind compares, the payee a
// rule shows, check numbers, payments and deposits, the 30-day test, and a row read from its stored
// download with its rule, account and register transaction.

#include "banking/DLTTransaction.h"
#include "banking/PayeeAlias.h"
#include "banking/TFDownloadSession.h"
#include "core/base/DebugLog.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace banking;

namespace {

// Runs the rule table through PayeeRuleMatches. Two things hold in the rows: letter case is
// ignored, so "bank" matches "BANK OF X", and the rule's text is taken literally, so "B*K" does
// not match "BANK" but does match "MY B*K". An empty rule matches an empty payee and does not
// match "BANK".
TEST(RenamingRules, EachKindComparesAsItSays) {
    const struct {
        const char* rule;
        // A plain int rather than an enum, so that the table can also hold 7, which falls back to
        // the contains comparison.
        int kind;
        const char* payee;
        bool matches;
    } rows[] = {
        {"bank", kMatchBeginsWith, "BANK OF X", true},
        {"bank", kMatchBeginsWith, "MY BANK", false},
        {"bank", kMatchEndsWith, "MY BANK", true},
        {"bank", kMatchEndsWith, "BANK OF X", false},
        {"bank", kMatchContains, "BANK OF X", true},
        {"bank", kMatchContains, "MY BANK", true},
        {"bank", kMatchContains, "MYBANKS", true},
        {"bank", kMatchExactly, "BANK", true},
        {"bank", kMatchExactly, "MY BANK", false},
        {"bank", 7, "MYBANKS", true}, // any other kind contains
        {"B*K", kMatchContains, "BANK", false},
        {"B*K", kMatchContains, "MY B*K", true},
        {"BAN?", kMatchBeginsWith, "BANK", false},
        {"", kMatchContains, "", true},
        {"", kMatchContains, "BANK", false},
        {"", kMatchBeginsWith, "BANK", false},
    };
    // EXPECT_EQ lets the loop go on after a failing row, so the streamed rule, kind and payee are
    // what tell the failing rows apart.
    for (const auto& r : rows)
        EXPECT_EQ(PayeeRuleMatches(QString::fromLatin1(r.rule), r.kind, QString::fromLatin1(r.payee)),
                  r.matches)
            << r.rule << " / " << r.kind << " / " << r.payee;
    // A null QString is not the same as the empty rule in the table. fromLatin1("") gives an empty
    // but non-null string, which matches an empty payee; a null rule matches nothing here,
    // although the payee is null as well.
    EXPECT_FALSE(PayeeRuleMatches(QString(), kMatchContains, QString())) << "a rule without text";
}

// Gives a test a fresh company file in a temporary folder and one connection that owns a context
// on it. The store is kept apart from the connection, so a test can open a second context on the
// same file and see what was really stored.
class StoredDownloads : public ::testing::Test {
protected:
    // The log folder is redirected before the store opens, so messages from the opening already
    // land in the temporary folder. A failed ASSERT here keeps the test body from running, which
    // is why the bodies use the store and the connection without checking them.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        DebugSetLogsFolder(m_dir.filePath(QStringLiteral("Logs")));
        m_path = m_dir.filePath(QStringLiteral("company.tf"));
        store::Error error;
        m_store = store::Store::open(m_path, store::CoreDataSimpleDocument::currentModel(), {}, &error);
        ASSERT_TRUE(m_store);
        m_connection = std::make_shared<DLTConnection>(std::make_unique<store::Context>(m_store));
    }
    // Runs before the members are destroyed, so the log path is reset while the temporary folder
    // still exists.
    void TearDown() override { DebugSetLogsFolder(QString()); }
    // Borrowed from m_connection, which owns the context; the reference must not outlive the
    // fixture.
    store::Context& context() { return *m_connection->managedObjectContext(); }
    // Changes the company file from a separate sqlite3 process, behind the back of the open
    // contexts. It waits up to 30 seconds and returns trimmed standard output. An empty answer can
    // also mean that the tool did not run, so the callers look for sqlite3 first.
    QString sql(const QString& query) const {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {m_path, query});
        sqlite.waitForFinished(30000);
        return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
    }
    // Reads the whole log anew at each call. A log that cannot be opened gives an empty string, so
    // a check for some text then fails instead of crashing.
    QString log() const {
        QFile f(DebugLogPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Declared first and so destroyed last: the connection and the store are released before the
    // folder with their file is removed.
    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<store::Store> m_store;
    std::shared_ptr<DLTConnection> m_connection;
};

// Covers the payee a rule shows, how an equal rule is looked up, and what a stored rule does once
// the name it points to has been deleted from the file.
TEST_F(StoredDownloads, ARulesPayeeAndARuleWhoseNameIsGone) {
    store::ObjectPtr name = context().insert(QStringLiteral("names"));
    name->setValue(u"recNum", 5);
    name->setValue(u"name", QStringLiteral("Bean Co"));
    // No kind is set on this rule. It still describes itself as "Contains" below and is found
    // under kMatchContains, so that is the kind of a new rule.
    store::ObjectPtr rule = context().insert(cPayeeAliasTableID);
    rule->setValue(u"inputName", QStringLiteral("coffee"));
    rule->setToOne(u"result", name);
    store::ObjectPtr keep = context().insert(cPayeeAliasTableID);
    keep->setValue(u"inputName", QStringLiteral("FEE"));
    keep->setValue(u"neverRename", true);
    // The save puts the rows into the file, where sqlite3 and the second context will look for
    // them.
    ASSERT_TRUE(context().save());
    EXPECT_EQ(PayeeAlias(rule).payeeName(), QStringLiteral("Bean Co"));
    // Matching ignores case, so "coffee" is found in "COFFEE 12". The look-up for an existing rule
    // further down does not: there "COFFEE" and "coffee" are different rules.
    EXPECT_TRUE(PayeeAlias(rule).matches(QStringLiteral("COFFEE 12")));
    EXPECT_EQ(PayeeAlias(rule).matchDescription(), QStringLiteral("Contains"));
    // A never-rename rule has no result to show and answers with this fixed text instead of a
    // name.
    EXPECT_EQ(PayeeAlias(keep).payeeName(), QStringLiteral("Don't Rename"));
    EXPECT_EQ(PayeeAlias::existingAlias(context(), QStringLiteral("coffee"), kMatchContains), rule);
    EXPECT_FALSE(PayeeAlias::existingAlias(context(), QStringLiteral("COFFEE"), kMatchContains))
        << "case counts";
    // The kind is part of the look-up: the same text under another kind is not the same rule.
    EXPECT_FALSE(PayeeAlias::existingAlias(context(), QStringLiteral("coffee"), kMatchExactly));

    // The checks above need no tool and have already run; the skip leaves out just the part that
    // deletes a row from outside.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup installs it)";
    // The name deleted by another program: the rule answers empty and loses its result.
    sql(QStringLiteral("DELETE FROM ZNAMES"));
    // The first context still holds the objects it inserted. A second context on the same store
    // fetches the rule anew and so meets the missing name.
    auto fresh = std::make_shared<DLTConnection>(std::make_unique<store::Context>(m_store));
    const auto rules = fresh->managedObjectContext()->fetch(store::FetchRequest(
        cPayeeAliasTableID, store::Predicate::format(QStringLiteral("inputName == 'coffee'"))));
    ASSERT_EQ(rules.size(), 1u);
    // The payee is asked for before the relation is looked at, so the next check sees the rule as
    // it stands after the failed look-up.
    EXPECT_EQ(PayeeAlias(rules[0]).payeeName(), QString());
    EXPECT_FALSE(rules[0]->toOne(u"result"));
}

// Works on rows built in memory, with no store: check number clean-up, the split of an amount into
// payment or deposit, the 30-day window, and the image for a match status.
TEST(DownloadedRows, CheckNumbersAmountsAndTheThirtyDays) {
    // Non-digits go from both ends and then zeros from the front: "CHK00123" becomes "00123" and
    // then "123", while "000" leaves nothing. Letters between digits stay, as in "12A34".
    const struct {
        const char* in;
        const char* out;
    } numbers[] = {{"CHK00123", "123"}, {"000", ""}, {"12A34", "12A34"},
                   {"0042x", "42"},     {"", ""},    {"ÉCH7É", "7"}};
    for (const auto& n : numbers) {
        // A new row for each number, so that a value left from the case before cannot make a check
        // pass.
        DLTTransaction row;
        // UTF-8 because one case has accented letters, which must be dropped like other
        // non-digits.
        row.setCheckNumber(QString::fromUtf8(n.in));
        EXPECT_EQ(row.getCheckNumber(), QString::fromUtf8(n.out)) << n.in;
    }
    DLTTransaction row;
    row.setCheckNumber(QStringLiteral("55"));
    row.setCheckNumber(std::nullopt);
    EXPECT_EQ(row.getCheckNumber(), QStringLiteral("55")) << "none leaves it";

    // The sign decides the column and the getters answer without it: -25.00 is a payment of 25 and
    // no deposit. The two decimals make no difference to the comparison with 25.
    row.amount = store::Decimal::fromString(u"-25.00");
    EXPECT_EQ(row.getPayment(), std::optional(store::Decimal::fromString(u"25")));
    EXPECT_FALSE(row.getDeposit());
    row.amount = store::Decimal::fromString(u"25.00");
    EXPECT_EQ(row.getDeposit(), std::optional(store::Decimal::fromString(u"25")));
    EXPECT_FALSE(row.getPayment());
    // Zero belongs to neither side, so both getters answer nothing rather than 0.
    row.amount = store::Decimal::fromInt(0);
    EXPECT_FALSE(row.getPayment() || row.getDeposit());

    // UTC has no clock changes, so a day added here is exactly 24 hours and the limit below is
    // exact.
    const QDateTime day(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    DLTTransaction a, b;
    a.datePosted = day;
    // 29 days and 23 hours is still inside the window, while exactly 30 days is already outside.
    // Both directions are checked because the order of the two rows must not matter.
    b.datePosted = day.addDays(29).addSecs(23 * 3600);
    EXPECT_TRUE(a.postedWithinThirtyDaysOf(b));
    EXPECT_TRUE(b.postedWithinThirtyDaysOf(a));
    b.datePosted = day.addDays(30);
    EXPECT_FALSE(a.postedWithinThirtyDaysOf(b));
    EXPECT_FALSE(b.postedWithinThirtyDaysOf(a));
    a.matchStatus = kDLTMatched;
    EXPECT_TRUE(a.isMatched());
    EXPECT_EQ(a.matchImageName(), QStringLiteral("matching"));
    // A status outside the known values counts as unmatched and falls back to the "NoMatch" image.
    a.matchStatus = 99;
    EXPECT_FALSE(a.isMatched());
    EXPECT_EQ(a.matchImageName(), QStringLiteral("NoMatch"));
}

// Reads stored downloads into rows with fromOLBMO: one tied to a register transaction, one tied to
// none and one with an unreadable number. Then the tied one is read again after its account has
// been deleted.
TEST_F(StoredDownloads, ARowTakesItsTransactionRuleAndAccountAndLosesWhatIsGone) {
    store::ObjectPtr master = context().insert(cMastersTableID);
    master->setValue(u"recNum", 17);
    store::ObjectPtr first = context().insert(cTargsTableID);
    first->setValue(u"recNum", 40);
    // Master and targ point at each other. The record numbers differ, 17 and 40, so the checks can
    // tell masterRecNum from currentTarg.
    first->setToOne(u"masterMO", master);
    master->setToOne(u"firstTargMO", first);
    store::ObjectPtr account = context().insert(cAccountsTableID);
    account->setValue(u"recNum", 3);
    account->setValue(u"name", QStringLiteral("Supplies"));
    store::ObjectPtr rule = context().insert(cPayeeAliasTableID);
    rule->setValue(u"inputName", QStringLiteral("FEE"));
    rule->setValue(u"neverRename", true);
    // The downloads differ in fiTID and transNum alone, so a difference between the rows read from
    // them comes from transNum. The payee, the original payee and the rule's text are spelled
    // differently, which shows which of them ends up as the alias name.
    const auto download = [&](const char* fitid, const char* transNum) {
        store::ObjectPtr d = context().insert(cOlbTransactionsTableID);
        d->setValue(u"fiTID", QString::fromLatin1(fitid));
        d->setValue(u"transNum", QString::fromLatin1(transNum));
        d->setValue(u"amount", QStringLiteral("-25.00"));
        d->setValue(u"checkNum", QStringLiteral("CHK0017"));
        d->setValue(u"payee", QStringLiteral("MONTHLY FEE"));
        d->setValue(u"originalPayee", QStringLiteral("Fee"));
        d->setToOne(u"payeeAlias", rule);
        d->setToOne(u"account", account);
        return d;
    };
    store::ObjectPtr tied = download("T17", "17");
    store::ObjectPtr loose = download("T0", "");
    store::ObjectPtr bad = download("TX", "abc");
    ASSERT_TRUE(context().save());

    // transNum "17" leads to the master with that recNum and from there to targ 40; the same
    // number also fills forcedMatchRecNum.
    DLTTransaction row = DLTTransaction::fromOLBMO(tied, *m_connection);
    EXPECT_EQ(row.masterRecNum, 17u);
    EXPECT_EQ(row.forcedMatchRecNum, 17u);
    EXPECT_EQ(row.currentTarg, 40u);
    EXPECT_EQ(row.getCheckNumber(), QStringLiteral("17"));
    EXPECT_EQ(row.getPayment(), std::optional(store::Decimal::fromInt(25)));
    EXPECT_EQ(row.payeeAliasID, rule->objectId());
    EXPECT_EQ(row.payeeAliasName, QStringLiteral("Fee")) << "a never-rename rule shows the typed payee";
    EXPECT_EQ(row.accountID, account->objectId());
    EXPECT_EQ(row.accountName, QStringLiteral("Supplies"));
    row = DLTTransaction::fromOLBMO(loose, *m_connection);
    // One sum for three numbers: an empty transNum leaves them at 0.
    EXPECT_EQ(row.masterRecNum + row.forcedMatchRecNum + row.currentTarg, 0u);
    // "abc" is no number. The row is still built, without a master, and the log says so.
    row = DLTTransaction::fromOLBMO(bad, *m_connection);
    EXPECT_EQ(row.masterRecNum, 0u);
    EXPECT_TRUE(log().contains(QLatin1String("names no register transaction"))) << log().toStdString();

    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup installs it)";
    // The account deleted by another program is taken off the stored row.
    sql(QStringLiteral("DELETE FROM ZACCOUNTS"));
    auto fresh = std::make_shared<DLTConnection>(std::make_unique<store::Context>(m_store));
    const auto again = fresh->managedObjectContext()->fetch(store::FetchRequest(
        cOlbTransactionsTableID, store::Predicate::format(QStringLiteral("fiTID == 'T17'"))));
    ASSERT_EQ(again.size(), 1u);
    // The row is read through the connection whose context fetched the object. The reading itself
    // meets the missing account, so the empty relation and the log text are checked after it.
    row = DLTTransaction::fromOLBMO(again[0], *fresh);
    EXPECT_TRUE(row.accountID.isNull());
    EXPECT_EQ(row.accountName, QString());
    EXPECT_FALSE(again[0]->toOne(u"account"));
    EXPECT_TRUE(log().contains(QLatin1String("Trying to access an invalid account")));
}

} // namespace
