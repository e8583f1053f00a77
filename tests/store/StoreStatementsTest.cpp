#include "StoreFixture.h"

#include <QFile>

#include <sqlite3.h>

using namespace store;
using storetest::StoreTest;

namespace {

FetchRequest req(const char* entity) {
    return FetchRequest(QString::fromLatin1(entity));
}

// Statements on the connection whose text starts so and that still hold a bound value (expanded, their
// parameters show as NULL when none is bound).
std::vector<std::string> statementsWithBinds(sqlite3* db, const QByteArrayList& starts) {
    std::vector<std::string> out;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
        const QByteArray text = sqlite3_sql(s);
        if (std::none_of(starts.begin(), starts.end(),
                         [&](const QByteArray& b) { return text.startsWith(b); }))
            continue;
        char* expanded = sqlite3_expanded_sql(s);
        const QByteArray e = expanded;
        sqlite3_free(expanded);
        if (e.count("NULL") != sqlite3_bind_parameter_count(s))
            out.push_back(e.toStdString());
    }
    return out;
}

QStringList accountNames(const std::shared_ptr<Store>& st) {
    QStringList out;
    for (const ObjectPtr& a : Context(st).fetch(req("accounts")))
        out << a->value(u"name").toString();
    out.sort();
    return out;
}

// Another connection on the file.
struct Other {
    explicit Other(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &db); }
    ~Other() { sqlite3_close(db); }
    int exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3* db = nullptr;
};

} // namespace

// A save binds its rows' texts from bytes that go with it: the statements it leaves in the cache keep
// none of them, whether their rows were written or refused.
TEST_F(StoreTest, ASavesStatementsKeepNoBoundValuesOnceItEnds) {
    const QByteArrayList writes = {"INSERT INTO ZACCOUNTS", "UPDATE ZACCOUNTS"};
    Context c(store);
    auto cash = account(c, 1, QStringLiteral("Cash"));
    cash->setValue(u"number", QStringLiteral("1000 \u20ac"));
    cash->setValue(u"endingBal", QVariant::fromValue(Decimal::fromString(u"-12.50")));
    account(c, 2, QStringLiteral("Bank"));
    ASSERT_TRUE(c.save());
    cash->setValue(u"name", QStringLiteral("Petty cash"));
    cash->setValue(u"endingBal", QVariant::fromValue(Decimal::fromString(u"3.75")));
    ASSERT_TRUE(c.save());
    EXPECT_EQ(statementsWithBinds(store->handle(), writes), std::vector<std::string>());

    int recNum = 2;
    for (const char* refused : {"INSERT", "UPDATE"}) {
        SCOPED_TRACE(refused);
        const QByteArray trigger = QByteArray("CREATE TRIGGER refuse BEFORE ") + refused +
                                   " ON ZACCOUNTS BEGIN SELECT RAISE(ABORT, 'refused'); END";
        ASSERT_EQ(sqlite3_exec(store->handle(), trigger.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        account(c, ++recNum, QStringLiteral("Loan ") + QLatin1String(refused));
        cash->setValue(u"name", QStringLiteral("Cash ") + QLatin1String(refused));
        Error e;
        EXPECT_FALSE(c.save(&e));
        EXPECT_EQ(e.domain, kSQLiteErrorDomain);
        EXPECT_EQ(statementsWithBinds(store->handle(), writes), std::vector<std::string>());
        ASSERT_EQ(sqlite3_exec(store->handle(), "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_TRUE(c.save(&e)) << e.description().toStdString();
        EXPECT_EQ(statementsWithBinds(store->handle(), writes), std::vector<std::string>());
    }
    EXPECT_EQ(accountNames(store), (QStringList{"Bank", "Cash UPDATE", "Loan INSERT", "Loan UPDATE"}));
    Context r(store);
    auto read = r.fetch(req("accounts"));
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read[0]->value(u"number").toString(), QStringLiteral("1000 \u20ac"));
    EXPECT_EQ(read[0]->value(u"endingBal").value<Decimal>().toString(), QStringLiteral("3.75"));
}

// The transaction statements the store keeps compiled answer as running their text alone does: the same
// result, error and transaction state after each step, with another connection holding the file too.
TEST_F(StoreTest, TransactionStatementsAnswerAsTheirTextRunAlone) {
    reopenWaitingBriefly();
    ASSERT_TRUE(store);
    struct Step {
        const char* other; // run first on the other connection, if any
        const char* sql;
    };
    const char* insert = "INSERT INTO ZNAMES (Z_ENT, Z_OPT, ZRECNUM) VALUES (4, 1, 9)";
    struct Scenario {
        const char* name;
        std::vector<Step> steps;
    };
    const Scenario scenarios[] = {
        {"nothing to end", {{nullptr, "COMMIT"}, {nullptr, "ROLLBACK"}}},
        {"a write and its commit",
         {{nullptr, "BEGIN IMMEDIATE"}, {nullptr, insert}, {nullptr, "COMMIT"}, {nullptr, "COMMIT"}}},
        {"a write undone",
         {{nullptr, "BEGIN"}, {nullptr, insert}, {nullptr, "ROLLBACK"}, {nullptr, "ROLLBACK"}}},
        {"a begin inside",
         {{nullptr, "BEGIN"}, {nullptr, "BEGIN IMMEDIATE"}, {nullptr, "BEGIN"}, {nullptr, "COMMIT"}}},
        {"another writer",
         {{"BEGIN IMMEDIATE", "BEGIN IMMEDIATE"}, {"ROLLBACK", "BEGIN IMMEDIATE"}, {nullptr, "ROLLBACK"}}},
        {"a reader at the commit",
         {{nullptr, "BEGIN IMMEDIATE"},
          {nullptr, insert},
          {"BEGIN; SELECT count(*) FROM ZNAMES;", "COMMIT"},
          {nullptr, "COMMIT"},
          {"COMMIT", "COMMIT"}}},
        {"a reader, then undone",
         {{nullptr, "BEGIN IMMEDIATE"},
          {nullptr, insert},
          {"BEGIN; SELECT count(*) FROM ZNAMES;", "COMMIT"},
          {nullptr, "ROLLBACK"},
          {"COMMIT", "BEGIN"},
          {nullptr, "COMMIT"}}},
    };
    // How a step ended: its result, error and whether a transaction is still open.
    auto outcome = [&](bool ok, const Error& e) {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(ok)
            .arg(e.domain)
            .arg(e.code)
            .arg(e.description())
            .arg(sqlite3_get_autocommit(store->handle()));
    };
    auto run = [&](const Scenario& s, bool alone) {
        Other other(path);
        QStringList out;
        for (const Step& step : s.steps) {
            if (step.other) {
                EXPECT_EQ(other.exec(step.other), SQLITE_OK) << step.other;
            }
            Error e;
            bool ok = false;
            if (alone) {
                char* msg = nullptr;
                const int rc = sqlite3_exec(store->handle(), step.sql, nullptr, nullptr, &msg);
                ok = rc == SQLITE_OK;
                if (!ok)
                    e = Error::make(kSQLiteErrorDomain, rc, QString::fromUtf8(msg));
                sqlite3_free(msg);
            } else {
                ok = store->exec(step.sql, &e);
            }
            out << outcome(ok, e);
        }
        other.exec("ROLLBACK");
        out << QString::number(Context(store).count(req("names")));
        EXPECT_TRUE(store->exec("DELETE FROM ZNAMES", nullptr));
        return out;
    };
    for (const Scenario& s : scenarios) {
        const QStringList compiled = run(s, false);
        EXPECT_EQ(compiled, run(s, true)) << s.name;
        EXPECT_TRUE(sqlite3_get_autocommit(store->handle())) << s.name;
    }
    // What the table compares: a commit that meets a reader fails busy and keeps its transaction.
    const QStringList busy = run(scenarios[5], false);
    ASSERT_EQ(busy.size(), 6);
    EXPECT_TRUE(busy[2].startsWith(QStringLiteral("0 %1 5 ").arg(kSQLiteErrorDomain)))
        << busy[2].toStdString();
    EXPECT_TRUE(busy[2].endsWith(QStringLiteral(" 0"))) << busy[2].toStdString();
    EXPECT_EQ(busy[5], QStringLiteral("1"));
}

// A save whose commit meets a reader fails busy, undoes its writes and keeps its changes for the next save.
TEST_F(StoreTest, ASaveWhoseCommitMeetsAReaderIsUndoneAndSavesLater) {
    reopenWaitingBriefly();
    ASSERT_TRUE(store);
    Context c(store);
    account(c, 1, QStringLiteral("Cash"));
    Other reader(path);
    ASSERT_EQ(reader.exec("BEGIN; SELECT count(*) FROM ZACCOUNTS;"), SQLITE_OK);
    Error e;
    EXPECT_FALSE(c.save(&e));
    EXPECT_EQ(e.domain, kSQLiteErrorDomain);
    EXPECT_EQ(e.code & 0xff, SQLITE_BUSY);
    EXPECT_TRUE(sqlite3_get_autocommit(store->handle()));
    EXPECT_TRUE(c.hasChanges());
    ASSERT_EQ(reader.exec("COMMIT"), SQLITE_OK);
    EXPECT_EQ(accountNames(store), QStringList());
    ASSERT_TRUE(c.save(&e)) << e.description().toStdString();
    EXPECT_EQ(accountNames(store), QStringList{"Cash"});
}

// Updates of one entity that write different columns, by turns and again in a later save, each write their
// own columns and leave the others as they were.
TEST_F(StoreTest, UpdatesOfColumnSetsByTurnsWriteEachRowsOwnColumns) {
    Context c(store);
    std::vector<ObjectPtr> rows;
    QStringList names, numbers;
    for (int i = 0; i < 6; ++i) {
        rows.push_back(account(c, i + 1, QStringLiteral("A%1").arg(i)));
        rows.back()->setValue(u"number", QStringLiteral("N%1").arg(i));
        names << QStringLiteral("A%1").arg(i);
        numbers << QStringLiteral("N%1").arg(i);
    }
    ASSERT_TRUE(c.save());
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 6; ++i) {
            const int turn = (i + round) % 3;
            if (turn != 1) {
                names[i] = QStringLiteral("A%1 %2").arg(i).arg(round);
                rows[size_t(i)]->setValue(u"name", names[i]);
            }
            if (turn != 0) {
                numbers[i] = QStringLiteral("N%1 %2 \u00e9").arg(i).arg(round);
                rows[size_t(i)]->setValue(u"number", numbers[i]);
            }
        }
        Error e;
        ASSERT_TRUE(c.save(&e)) << e.description().toStdString();
        Context r(store);
        for (int i = 0; i < 6; ++i) {
            const ObjectPtr read = r.objectWithId(rows[size_t(i)]->objectId());
            ASSERT_TRUE(read);
            EXPECT_EQ(read->value(u"name").toString(), names[i]) << round << " " << i;
            EXPECT_EQ(read->value(u"number").toString(), numbers[i]) << round << " " << i;
        }
    }
}
