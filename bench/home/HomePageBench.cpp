// The home page's badge sets on company files of 1,000, 10,000 and 100,000 transactions (two lines
// each; most invoices and bills paid, most payments deposited, a few hundred of each open): the time until
// the five badge sets are read and counted, as the home page reads them when it opens, against six plain
// SQL COUNT queries of the same conditions (the five sets and the bank accounts) on their own connection.
// Aim: the part that grows with the file within 2x of the SQL, growing no faster than the file.
//
// TF_BENCH_COUNT replaces the three sizes with one for a quick run.

#include "support/BenchCompany.h"
#include "support/BenchSql.h"

#include "core/base/UserDefaults.h"
#include "home/HomePageBadges.h"
#include "store/StoreValues.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

enum : int { kAR = 1, kAP = 2, kUndeposited = 3, kBank = 4, kIncome = 5, kTax = 6 };

struct Kind {
    int view, source, other;
};

// One transaction in twenty is open: a few hundred open of each kind in the largest file.
void insertTransaction(store::Context& c, int n, const std::vector<store::ObjectPtr>& accounts) {
    static const Kind kinds[] = {{4, kAR, kIncome},          {9, kAP, kIncome},  {7, kUndeposited, kAR},
                                 {5, kUndeposited, kIncome}, {24, kAR, kIncome}, {16, kTax, kAR}};
    const Kind& k = kinds[size_t(n % 6)];
    const bool open = n % 20 < 1;
    const QDateTime start = store::dates::epoch().addYears(20);
    store::ObjectPtr master = c.insert(QStringLiteral("masters"));
    master->setValue(u"recNum", n);
    master->setValue(u"date", start.addDays(n % 2000));
    for (int i = 0; i < 2; ++i) {
        store::ObjectPtr t = c.insert(QStringLiteral("targs"));
        t->setValue(u"recNum", n * 2 + i);
        t->setValue(u"view", k.view);
        t->setValue(u"isSource", i == 0);
        t->setValue(u"date", start.addDays(n % 2000));
        const int cents = 100 + n % 900;
        t->setValue(u"amount", QVariant::fromValue(store::Decimal::fromInt(i ? -cents : cents)));
        t->setValue(u"openBalance", QVariant::fromValue(store::Decimal::fromInt(open && i == 0 ? cents : 0)));
        t->setValue(u"paid", !open);
        t->setValue(u"cleared", open ? 0 : 2);
        t->setValue(u"isActive", open);
        t->setValue(u"masterMO", QVariant::fromValue(master));
        t->setValue(u"accntMO", QVariant::fromValue(accounts[size_t(i ? k.other : k.source) - 1]));
        if (i == 0)
            master->setValue(u"firstTargMO", QVariant::fromValue(t));
    }
}

bool seed(benchsupport::BenchCompany& company, int transactions) {
    store::Context& c = company.context();
    const struct { int type, special; } made[] = {{1, 2}, {5, 3}, {2, 5}, {0, 0}, {10, 0}, {7, 4}};
    std::vector<store::ObjectPtr> accounts;
    for (int i = 0; i < 6; ++i) {
        store::ObjectPtr a = c.insert(QStringLiteral("accounts"));
        a->setValue(u"recNum", i + 1);
        a->setValue(u"type", made[i].type);
        a->setValue(u"special", made[i].special);
        a->setValue(u"name", QStringLiteral("A%1").arg(i + 1));
        accounts.push_back(a);
    }
    for (int n = 1; n <= transactions; ++n) {
        insertTransaction(c, n, accounts);
        if (n % 20000 == 0 && !c.save())
            return false;
    }
    return c.save();
}

// The same conditions as plain SQL, one COUNT each.
const char* const kCounts[] = {
    "SELECT COUNT(*) FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 4 AND ZPAID = 0 AND ZNOPOST = 0",
    "SELECT COUNT(*) FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE t.ZISSOURCE = 1 AND "
    "t.ZVIEW IN (9, 12) AND t.ZPAID = 0 AND a.ZTYPE = 5",
    "SELECT COUNT(*) FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 16 AND CAST(ZOPENBALANCE AS REAL) <> 0",
    "SELECT COUNT(*) FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE t.ZISSOURCE = 1 AND "
    "t.ZCLEARED = 0 AND a.ZTYPE = 2 AND (t.ZVIEW = 7 OR (t.ZVIEW = 5 AND a.ZSPECIAL = 5))",
    "SELECT COUNT(*) FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 24 AND ZISACTIVE = 1",
    "SELECT COUNT(*) FROM ZACCOUNTS WHERE ZTYPE = 0 AND ZTFDELETED = 0",
};

void run(int transactions) {
    QTemporaryDir dir(benchsupport::BenchFolderTemplate("tf-bench-home"));
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    benchsupport::BenchCompany company;
    company.path = dir.filePath(QStringLiteral("Bench.tf2012"));
    benchsupport::InitRecordingEngine();
    if (!company.open() || !seed(company, transactions)) {
        std::fprintf(stderr, "seeding failed\n");
        return;
    }
    company.close();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(company.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return;
    int sqlTotal = 0;
    const double sql = benchsupport::BestOf3([&] {
        sqlTotal = 0;
        for (const char* q : kCounts) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, q, -1, &s, nullptr);
            if (s && sqlite3_step(s) == SQLITE_ROW)
                sqlTotal += sqlite3_column_int(s, 0);
            sqlite3_finalize(s);
        }
    });
    sqlite3_close(db);
    int counted = 0;
    // Each run on a freshly opened file, as the home page meets it.
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        if (!company.open())
            return;
        QElapsedTimer t;
        t.start();
        counted = 0;
        for (home::BadgeSet set : home::kBadgeSets)
            counted += int(home::FetchBadgeSet(company.context(), nullptr, set).size());
        counted += int(home::FetchCheckRegisterAccounts(company.context()).size());
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        company.close();
    }
    std::printf("%7d transactions: SQL %7.2f ms (%d counted), badge sets %7.2f ms (%d counted, %.2fx)\n",
                transactions, sql, sqlTotal, best, counted, best / std::max(sql, 0.001));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::SetAdminUser();
    for (int n : benchsupport::BenchSizes({1000, 10000, 100000}))
        run(n);
    return 0;
}
