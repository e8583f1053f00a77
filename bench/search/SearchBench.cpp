// The search, headless with its filing, on company files of 10,000 and 100,000 transactions (two lines
// each) with 600 names, 200 items and memos: the time from the search's start to the last batch filed,
// and to the first batch of transactions filed, for a word on about 1 % of the lines and one on about
// 30 %. Against one hand-written SQL query on its own connection giving the same hits (the text
// conditions on every searchable column, the mapping to source lines with the view set, the names' and
// items' sub-queries). Aim: within 2x of the SQL at 10k and 100k, the first transactions within a tenth of
// the total. Also the longest wait of a save on the main connection made while a search runs, and the
// process's peak memory over the searches (aim: at most 300 MB; the transactions are seeded through
// contexts of their own, so that the seeding does not hold them).
//
// TF_BENCH_COUNT replaces the two sizes with one for a quick run. TF_BENCH_PERF_CTL: the searches alone
// are profiled.

#include "support/BenchClock.h"
#include "support/BenchCompany.h"
#include "support/BenchSql.h"
#include "support/PeakRss.h"

#include "core/base/UserDefaults.h"
#include "search/SearchSession.h"
#include "store/StoreValues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kNames = 600;
constexpr int kItems = 200;

QString memoFor(int line) {
    if (line % 100 == 7)
        return QStringLiteral("rare fixture %1").arg(line);
    if (line % 10 < 3)
        return QStringLiteral("common supplies %1").arg(line);
    return QStringLiteral("plain line %1").arg(line);
}

void insertTransaction(store::Context& c, int n, const std::vector<store::ObjectPtr>& names,
                       const std::vector<store::ObjectPtr>& items) {
    const QDateTime start = store::dates::epoch().addYears(20);
    store::ObjectPtr master = c.insert(QStringLiteral("masters"));
    master->setValue(u"recNum", n);
    master->setValue(u"date", start.addDays(n % 2000));
    for (int i = 0; i < 2; ++i) {
        store::ObjectPtr t = c.insert(QStringLiteral("targs"));
        const int line = n * 2 + i;
        t->setValue(u"recNum", line);
        t->setValue(u"view", n % 5 == 0 ? 9 : 2);
        t->setValue(u"isSource", i == 0);
        t->setValue(u"date", start.addDays(n % 2000));
        t->setValue(u"memo", memoFor(line));
        t->setValue(u"document", QStringLiteral("D%1").arg(n));
        t->setValue(u"amount", QVariant::fromValue(store::Decimal::fromInt((i ? 1 : -1) * (100 + n % 900))));
        t->setValue(u"masterMO", QVariant::fromValue(master));
        t->setValue(u"nameMO", QVariant::fromValue(names[size_t(n % names.size())]));
        if (i == 1)
            t->setValue(u"itemMO", QVariant::fromValue(items[size_t(n % items.size())]));
        if (i == 0)
            master->setValue(u"firstTargMO", QVariant::fromValue(t));
    }
}

bool seed(benchsupport::BenchCompany& company, int transactions) {
    store::Context& c = company.context();
    std::vector<store::ObjectPtr> names, items;
    for (int n = 1; n <= kNames; ++n) {
        store::ObjectPtr o = c.insert(QStringLiteral("names"));
        o->setValue(u"recNum", n);
        o->setValue(u"type", n % 3);
        o->setValue(u"name",
                    n % 60 == 0 ? QStringLiteral("Rare Goods %1").arg(n) : QStringLiteral("Name %1").arg(n));
        names.push_back(o);
    }
    for (int i = 1; i <= kItems; ++i) {
        store::ObjectPtr o = c.insert(QStringLiteral("items"));
        o->setValue(u"recNum", i);
        o->setValue(u"name", QStringLiteral("Item %1").arg(i));
        o->setValue(u"desc", i % 10 == 0 ? QStringLiteral("common part") : QStringLiteral("part"));
        items.push_back(o);
    }
    if (!c.save())
        return false;
    for (int start = 1; start <= transactions; start += 5000) {
        store::Context batch(company.doc->store());
        auto here = [&](const std::vector<store::ObjectPtr>& objects) {
            std::vector<store::ObjectPtr> out;
            for (const store::ObjectPtr& o : objects)
                out.push_back(batch.existingObject(o->objectId()));
            return out;
        };
        const std::vector<store::ObjectPtr> batchNames = here(names), batchItems = here(items);
        for (int n = start; n < start + 5000 && n <= transactions; ++n)
            insertTransaction(batch, n, batchNames, batchItems);
        if (!batch.save())
            return false;
    }
    return true;
}

// The hand-written query: every hit of the word, transactions mapped to their source lines.
QByteArray handQuery(const char* word) {
    const QByteArray like = QByteArray("'%") + word + "%'";
    const QByteArray views =
        "(0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30)";
    const QByteArray names = "SELECT Z_PK FROM ZNAMES WHERE ZNAME LIKE " + like + " OR ZCOMPANYNAME LIKE " +
                             like + " OR ZFIRST LIKE " + like + " OR ZLAST LIKE " + like;
    const QByteArray items = "SELECT Z_PK FROM ZITEMS WHERE ZNAME LIKE " + like + " OR ZDESC LIKE " + like;
    return "SELECT Z_PK, ZRECNUM, ZDATE, ZAMOUNT, ZNAMEMO, ZVIEW, ZDOCUMENT, ZMEMO FROM ZTARGS WHERE "
           "ZISSOURCE = 1 "
           "AND ZVIEW IN " +
           views + " AND ZMASTERMO IN (SELECT ZMASTERMO FROM ZTARGS WHERE ZMEMO LIKE " + like +
           " OR ZDOCUMENT LIKE " + like + " OR (ZISSOURCE = 1 AND ZNAMEMO IN (" + names +
           ")) OR ZITEMMO IN (" + items +
           ")) UNION ALL SELECT Z_PK, ZRECNUM, ZTYPE, ZNAME, ZENDINGBAL, 0, 0, 0 FROM ZNAMES WHERE Z_PK IN "
           "(" +
           names +
           ") UNION ALL SELECT Z_PK, ZRECNUM, ZDESC, ZSALESPRICE, 0, 0, 0, 0 FROM ZITEMS WHERE Z_PK IN (" +
           items +
           ") UNION ALL SELECT Z_PK, ZRECNUM, ZTYPE, ZENDINGBAL, 0, 0, 0, 0 FROM ZACCOUNTS WHERE ZNAME "
           "LIKE " +
           like + " OR ZDESC LIKE " + like;
}

struct Timing {
    double total = 0, firstTransactions = -1;
    int hits = 0;
};

Timing timedSearch(search::SearchSession& session, const QString& word) {
    Timing t;
    QElapsedTimer clock;
    QMetaObject::Connection c =
        QObject::connect(&session, &search::SearchSession::resultsChanged, [&](const QString&) {
            if (t.firstTransactions < 0 && session.count(search::ResultKind::Transactions) > 0)
                t.firstTransactions = double(clock.nsecsElapsed()) / 1e6;
        });
    clock.start();
    session.search(word);
    while (session.isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    t.total = double(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(c);
    for (const auto& k : search::ResultKinds())
        t.hits += session.count(k.kind);
    if (!session.errorText().isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(session.errorText()));
    return t;
}

void run(int transactions) {
    QTemporaryDir dir(benchsupport::BenchFolderTemplate("tf-bench-search"));
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    benchsupport::BenchCompany company;
    company.path = dir.filePath(QStringLiteral("Bench.tf2012"));
    benchsupport::InitRecordingEngine();
    if (!company.open() || !seed(company, transactions)) {
        std::fprintf(stderr, "seeding failed\n");
        return;
    }
    company.close();
    if (!company.open())
        return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(company.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return;
    search::SearchSession session;
    session.setCompany(company.path, company.doc->store()->modelPtr());
    benchsupport::ResetPeakRss();
    for (const char* word : {"rare", "common"}) {
        int rows = 0;
        const QByteArray q = handQuery(word);
        const double sql = benchsupport::BestOf3([&] { benchsupport::TimedQuery(db, q.constData(), &rows); });
        Timing best;
        benchsupport::Profiler("enable");
        benchsupport::BestOf3([&] {
            const Timing t = timedSearch(session, QString::fromLatin1(word));
            if (best.total == 0 || t.total < best.total)
                best = t;
        });
        benchsupport::Profiler("disable");
        std::printf("%7d transactions, \"%s\": SQL %8.1f ms (%d rows), search %8.1f ms (%d hits, %.2fx, aim "
                    "2x), first transactions filed at %7.1f ms (%.0f %% of the total, aim 10 %%)\n",
                    transactions, word, sql, rows, best.total, best.hits, best.total / std::max(sql, 0.001),
                    best.firstTransactions, 100.0 * best.firstTransactions / std::max(best.total, 0.001));
    }
    std::printf("%7d transactions: peak memory over the searches %.0f MB (aim: at most 300 MB)\n",
                transactions, benchsupport::PeakRssMB());
    sqlite3_close(db);

    // Saves on the main connection while searches run: the longest wait.
    std::vector<store::ObjectPtr> names, items;
    store::Context& c = company.context();
    for (int n : {1, 2})
        names.push_back(c.fetch(store::FetchRequest(QStringLiteral("names"),
                                                    store::Predicate::fmt(QStringLiteral("recNum == %d"), n)))
                            .front());
    items.push_back(c.fetch(store::FetchRequest(QStringLiteral("items"))).front());
    double longest = 0;
    int saves = 0;
    for (int round = 0; round < 3; ++round) {
        session.search(QStringLiteral("common"));
        while (session.isRunning()) {
            insertTransaction(c, transactions + 1 + saves, names, items);
            QElapsedTimer t;
            t.start();
            if (!c.save()) {
                std::fprintf(stderr, "a save failed while searching\n");
                return;
            }
            longest = std::max(longest, double(t.nsecsElapsed()) / 1e6);
            ++saves;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    std::printf("%7d transactions: %d saves while searching, the longest %7.1f ms\n", transactions, saves,
                longest);
    company.close();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::SetAdminUser();
    for (int n : benchsupport::BenchSizes({10000, 100000}))
        run(n);
    return 0;
}
