// The company snapshot's top customers of the year (the graph data's accrual income entries ranked by
// top-level customer) on a company file of 100,000 transaction lines, 2,000 customers (a third of them
// with a job) and 500 vendors, against plain SQL over the same file: the income lines of the year grouped
// by the top-level name of their transaction's source line. Aim: within 2x of the SQL.
//
// TF_BENCH_COUNT replaces the line count for a quick run.

#include "support/BenchCompany.h"
#include "support/BenchSql.h"

#include "home/GraphData.h"
#include "home/TopLists.h"
#include "store/StoreValues.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sqlite3.h>

#include <cstdio>

namespace {

void run(int lines) {
    QTemporaryDir dir(benchsupport::BenchFolderTemplate("tf-bench-top-customers"));
    benchsupport::BenchCompany company;
    company.path = dir.filePath(QStringLiteral("Bench.tf2012"));
    if (!company.open())
        return;
    store::Context& c = company.context();
    company.insertAccounts({{1, 1, 0}, {2, 5, 0}, {3, 10, 0}, {4, 12, 0}});
    const auto accountOfType = [&](int type) {
        return c.fetch(store::FetchRequest(QStringLiteral("accounts"),
                                           store::Predicate::fmt(QStringLiteral("type == %d"), type)))[0];
    };
    const store::ObjectPtr ar = accountOfType(1), ap = accountOfType(5), income = accountOfType(10),
                           expense = accountOfType(12);
    constexpr int kCustomers = 2000, kVendors = 500;
    std::vector<store::ObjectPtr> customers, vendors;
    for (int i = 1; i <= kCustomers + kVendors; ++i) {
        store::ObjectPtr n = c.insert(QStringLiteral("names"));
        n->setValue(u"recNum", i);
        n->setValue(u"type", i <= kCustomers ? 0 : 1);
        n->setValue(u"name", QStringLiteral("Name %1").arg(i, 5, 10, QLatin1Char('0')));
        (i <= kCustomers ? customers : vendors).push_back(n);
    }
    for (int i = 0; i < kCustomers / 3; ++i) {
        store::ObjectPtr job = c.insert(QStringLiteral("names"));
        job->setValue(u"recNum", kCustomers + kVendors + 1 + i);
        job->setValue(u"type", 0);
        job->setValue(u"name", QStringLiteral("Job %1").arg(i));
        job->setToOne(u"parentMO", customers[size_t(i)]);
        customers.push_back(job);
    }
    // Two lines a transaction: the source line of the name and one income or expense line. Half of the
    // transactions lie in this year, the others in the two years before.
    const int year = QDate::currentDate().year();
    for (int i = 0; i < lines / 2; ++i) {
        const bool sale = i % 4 != 0;
        const QDate day = QDate(year - (i % 2 ? 0 : 1 + i % 4 / 2), 1, 1).addDays(i % 360);
        const QDateTime when(day, QTime(12, 0), QTimeZone::utc());
        store::ObjectPtr m = c.insert(QStringLiteral("masters"));
        m->setValue(u"recNum", i + 1);
        m->setValue(u"date", when);
        store::ObjectPtr source = c.insert(QStringLiteral("targs"));
        store::ObjectPtr detail = c.insert(QStringLiteral("targs"));
        const qint64 cents = 1000 + i % 50;
        source->setToOne(u"nameMO", sale ? customers[size_t(i) % customers.size()]
                                         : vendors[size_t(i / 4) % vendors.size()]);
        source->setToOne(u"accntMO", sale ? ar : ap);
        source->setValue(u"isSource", true);
        source->setValue(u"amount", QVariant::fromValue(store::Decimal(sale ? cents : -cents, 2)));
        detail->setToOne(u"accntMO", sale ? income : expense);
        detail->setValue(u"amount", QVariant::fromValue(store::Decimal(sale ? -cents : cents, 2)));
        for (const store::ObjectPtr& t : {source, detail}) {
            t->setToOne(u"masterMO", m);
            t->setValue(u"view", sale ? 4 : 9);
            t->setValue(u"date", when);
            t->setValue(u"recNum", int(t == source ? 2 * i + 1 : 2 * i + 2));
        }
        m->setToOne(u"firstTargMO", source);
        if (i % 2500 == 2499 && !c.save())
            return;
    }
    if (!c.save())
        return;
    // Read as a company opened afresh reads it, not from the objects just written.
    company.close();
    if (!company.open())
        return;
    store::Context& c2 = company.context();

    size_t shown = 0;
    const QDate start(year, 1, 1), stop(year + 1, 1, 1);
    home::GraphEntries entries;
    const double entriesMs = benchsupport::BestOf3([&] {
        home::GraphManager manager(&c2);
        entries = manager.accrualBasisIncome(start, stop);
    });
    const double rankOnlyMs = benchsupport::BestOf3(
        [&] { shown = home::RankTopList(c2, home::TopListKind::Customers, entries, 5).size(); });
    const double rankMs = entriesMs + rankOnlyMs;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(company.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return;
    const double from = double(store::dates::epoch().secsTo(start.startOfDay(QTimeZone::utc())));
    const double to = double(store::dates::epoch().secsTo(stop.startOfDay(QTimeZone::utc())));
    const QByteArray query =
        QStringLiteral(
            "SELECT COALESCE(n.ZPARENTMO, n.Z_PK) AS top, -SUM(t.ZAMOUNT) AS total, COUNT(DISTINCT "
            "t.ZMASTERMO) "
            "FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO "
            "JOIN ZTARGS s ON s.Z_PK = m.ZFIRSTTARGMO JOIN ZNAMES n ON n.Z_PK = s.ZNAMEMO WHERE a.ZTYPE IN "
            "(10, 13) AND t.ZISSOURCE = 0 AND t.ZDATE >= %1 AND t.ZDATE < %2 GROUP BY top ORDER BY total "
            "DESC "
            "LIMIT 5;")
            .arg(from, 0, 'f', 0)
            .arg(to, 0, 'f', 0)
            .toUtf8();
    int rows = 0;
    const double sqlMs =
        benchsupport::BestOf3([&] { benchsupport::TimedQuery(db, query.constData(), &rows); });
    sqlite3_close(db);
    std::printf("lines %d: top customers %zu rows %.1f ms (entries %.1f ms, ranking %.1f ms; SQL %d rows "
                "%.1f ms, %.2fx)\n",
                lines, shown, rankMs, entriesMs, rankOnlyMs, rows, sqlMs, rankMs / sqlMs);
    company.close();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::SetAdminUser();
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("TF_BENCH_COUNT", &ok);
    run(ok && count > 0 ? count : 100000);
    return 0;
}
