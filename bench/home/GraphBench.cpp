// The snapshot's This Year income and expense graph (24 entry lists: income and expense of each month)
// on the accrual and on the cash basis, and the This Year expense pie, on company files of 10,000 and
// 100,000 transactions: invoices and the payments that close half of them, bills and the checks that pay
// half of them, plain checks and sales receipts of an inventory item. Against plain SQL over the same file
// that yields the same monthly totals: on the accrual basis the month's lines of income and expense accounts
// with the receipts' cost; on the cash basis the UNION ALL of the lines paid directly, the receipts' cost
// and the links dated in the month. The two must agree to the cent. Aim: within 2x of the SQL on each basis,
// and no faster growth than the file.
//
// TF_BENCH_COUNT replaces the transaction counts for a quick run.

#include "support/BenchCompany.h"
#include "support/BenchSql.h"

#include "home/GraphData.h"
#include "store/StoreValues.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

using store::ObjectPtr;

enum Account { kBank = 1, kAR, kAP, kSales, kRent, kSupplies, kCogs, kStock };

struct Writer {
    store::Context& c;
    std::map<int, ObjectPtr> accounts;
    ObjectPtr mug;
    int nextLine = 1, nextMaster = 1, nextLink = 1;

    // A two-line transaction: the source line on `source`, the other on `other` with -cents.
    std::pair<ObjectPtr, ObjectPtr> transaction(int view, const QDate& day, int source, int other,
                                                qint64 cents) {
        const QDateTime when(day, QTime(12, 0), QTimeZone::utc());
        ObjectPtr m = c.insert(QStringLiteral("masters"));
        m->setValue(u"recNum", nextMaster++);
        m->setValue(u"date", when);
        ObjectPtr first = c.insert(QStringLiteral("targs")), second = c.insert(QStringLiteral("targs"));
        first->setValue(u"isSource", true);
        first->setToOne(u"accntMO", accounts[source]);
        first->setToOne(u"siblingAccntMO", accounts[other]);
        first->setValue(u"amount", QVariant::fromValue(store::Decimal(cents, 2)));
        second->setToOne(u"accntMO", accounts[other]);
        second->setToOne(u"siblingAccntMO", accounts[source]);
        second->setValue(u"amount", QVariant::fromValue(store::Decimal(-cents, 2)));
        for (const ObjectPtr& t : {first, second}) {
            t->setToOne(u"masterMO", m);
            t->setValue(u"view", view);
            t->setValue(u"date", when);
            t->setValue(u"recNum", nextLine++);
        }
        m->setToOne(u"firstTargMO", first);
        return {first, second};
    }
    void link(int type, const QDate& day, const ObjectPtr& one, const ObjectPtr& two, qint64 cents) {
        ObjectPtr l = c.insert(QStringLiteral("links"));
        l->setValue(u"recNum", nextLink++);
        l->setValue(u"type", type);
        l->setValue(u"date", QDateTime(day, QTime(12, 0), QTimeZone::utc()));
        l->setValue(u"amount", QVariant::fromValue(store::Decimal(cents, 2)));
        l->setValue(u"tOneIsSource", true);
        l->setToOne(u"tOneMO", one);
        l->setToOne(u"tTwoMO", two);
    }
};

// Six kinds of transactions in turn over this year and the last: an invoice, the payment of the invoice
// before it when even, a bill, the check paying it when even, a plain check and a sales receipt of mugs.
bool fill(benchsupport::BenchCompany& company, int transactions, int year) {
    store::Context& c = company.context();
    company.insertAccounts({{kBank, 0, 0},
                            {kAR, 1, 0},
                            {kAP, 5, 0},
                            {kSales, 10, 0},
                            {kRent, 12, 0},
                            {kSupplies, 12, 0},
                            {kCogs, 11, 0},
                            {kStock, 2, 0}});
    Writer w{c, {}, {}};
    for (const ObjectPtr& a : c.fetch(store::FetchRequest(QStringLiteral("accounts"), store::Predicate())))
        w.accounts[a->value(u"recNum").toInt()] = a;
    company.insertItem(1, 1, QStringLiteral("Mug"));
    w.mug = c.fetch(store::FetchRequest(QStringLiteral("items"), store::Predicate()))[0];
    w.mug->setToOne(u"cogsAccntMO", w.accounts[kCogs]);
    w.mug->setToOne(u"postAccntMO", w.accounts[kSales]);
    w.mug->setToOne(u"invAccntMO", w.accounts[kStock]);
    ObjectPtr invoiceLine, billLine;
    qint64 invoiceCents = 0, billCents = 0;
    for (int i = 0; i < transactions; ++i) {
        const QDate day = QDate(year - (i % 2), 1, 1).addDays((i / 2) % 365);
        const qint64 cents = 1000 + i % 97;
        switch (i % 6) {
        case 0:
            invoiceLine = w.transaction(4, day, kAR, kSales, cents).second;
            invoiceCents = cents;
            break;
        case 1:
            if (i % 4 == 1) {
                const ObjectPtr pay = w.transaction(7, day, kBank, kAR, invoiceCents).first;
                w.link(4, day, pay, invoiceLine, -invoiceCents);
            } else {
                w.transaction(3, day, kBank, kSupplies, -cents);
            }
            break;
        case 2:
            billLine = w.transaction(9, day, kAP, kRent, -cents).second;
            billCents = cents;
            break;
        case 3:
            if (i % 4 == 3) {
                const ObjectPtr check = w.transaction(14, day, kBank, kAP, -billCents).first;
                w.link(6, day, check, billLine, -billCents);
            } else {
                w.transaction(3, day, kBank, kSupplies, -cents);
            }
            break;
        case 4:
            w.transaction(3, day, kBank, kRent, -cents);
            break;
        default: {
            const ObjectPtr line = w.transaction(5, day, kBank, kSales, cents).second;
            line->setToOne(u"itemMO", w.mug);
            line->setValue(u"cogsAmount", QVariant::fromValue(store::Decimal(-cents / 2, 2)));
            break;
        }
        }
        if (i % 2500 == 2499 && !c.save())
            return false;
    }
    return c.save();
}

// Month number to {income, expense} in cents, income shown positive.
using Months = std::map<int, std::pair<qint64, qint64>>;

Months sqlMonths(sqlite3* db, const QByteArray& query, int* rows) {
    Months out;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, query.constData(), -1, &s, nullptr);
    *rows = 0;
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        ++*rows;
        out[sqlite3_column_int(s, 0)] = {std::llround(-100 * sqlite3_column_double(s, 1)),
                                         std::llround(100 * sqlite3_column_double(s, 2))};
    }
    if (!s)
        std::fprintf(stderr, "SQL: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(s);
    return out;
}

QByteArray accrualQuery(double from, double to) {
    return QStringLiteral(
               "SELECT m, SUM(CASE WHEN ty IN (10, 13) THEN a ELSE 0 END), SUM(CASE WHEN ty IN (11, 12, 14) "
               "THEN a "
               "ELSE 0 END) FROM (SELECT CAST(strftime('%m', t.ZDATE + 978307200, 'unixepoch') AS INTEGER) "
               "AS m, "
               "ac.ZTYPE AS ty, t.ZAMOUNT AS a FROM ZTARGS t JOIN ZACCOUNTS ac ON ac.Z_PK = t.ZACCNTMO WHERE "
               "t.ZDATE >= %1 AND t.ZDATE < %2 AND t.ZISSOURCE = 0 AND t.ZVIEW NOT IN (0, 8, 17, 24) AND "
               "ac.ZTYPE "
               "IN (10, 11, 12, 13, 14) UNION ALL SELECT CAST(strftime('%m', t.ZDATE + 978307200, "
               "'unixepoch') AS "
               "INTEGER), 11, ABS(t.ZCOGSAMOUNT) FROM ZTARGS t JOIN ZITEMS i ON i.Z_PK = t.ZITEMMO WHERE "
               "t.ZDATE "
               ">= %1 AND t.ZDATE < %2 AND t.ZVIEW = 5 AND i.ZTYPE = 1 AND t.ZCOGSAMOUNT != 0) GROUP BY m;")
        .arg(from, 0, 'f', 0)
        .arg(to, 0, 'f', 0)
        .toUtf8();
}

QByteArray cashQuery(double from, double to) {
    return QStringLiteral(
               "SELECT m, SUM(CASE WHEN ty IN (10, 13) THEN a ELSE 0 END), SUM(CASE WHEN ty IN (11, 12, 14) "
               "THEN a "
               "ELSE 0 END) FROM (SELECT CAST(strftime('%m', t.ZDATE + 978307200, 'unixepoch') AS INTEGER) "
               "AS m, "
               "ac.ZTYPE AS ty, t.ZAMOUNT AS a FROM ZTARGS t JOIN ZACCOUNTS ac ON ac.Z_PK = t.ZACCNTMO JOIN "
               "ZACCOUNTS sib ON sib.Z_PK = t.ZSIBLINGACCNTMO WHERE t.ZDATE >= %1 AND t.ZDATE < %2 AND "
               "t.ZISSOURCE = 0 AND t.ZVIEW NOT IN (0, 8, 17, 24) AND ac.ZTYPE IN (10, 11, 12, 13, 14) AND "
               "sib.ZTYPE NOT IN (1, 5) AND NOT EXISTS (SELECT 1 FROM ZLINKS k WHERE k.ZTTWOMO = t.Z_PK) "
               "UNION "
               "ALL SELECT CAST(strftime('%m', t.ZDATE + 978307200, 'unixepoch') AS INTEGER), 11, "
               "-t.ZCOGSAMOUNT "
               "FROM ZTARGS t JOIN ZITEMS i ON i.Z_PK = t.ZITEMMO WHERE t.ZDATE >= %1 AND t.ZDATE < %2 AND "
               "t.ZVIEW = 5 AND i.ZTYPE = 1 AND t.ZISSOURCE = 0 UNION ALL SELECT CAST(strftime('%m', k.ZDATE "
               "+ "
               "978307200, 'unixepoch') AS INTEGER), ac.ZTYPE, CASE WHEN k.ZTYPE = 4 THEN k.ZAMOUNT ELSE "
               "-k.ZAMOUNT END FROM ZLINKS k JOIN ZTARGS t ON t.Z_PK = k.ZTTWOMO JOIN ZACCOUNTS ac ON "
               "ac.Z_PK = "
               "t.ZACCNTMO WHERE k.ZDATE >= %1 AND k.ZDATE < %2 AND k.ZTONEISSOURCE != 0 AND k.ZTYPE IN (4, "
               "6) "
               "AND ac.ZTYPE IN (10, 11, 12, 13, 14)) GROUP BY m;")
        .arg(from, 0, 'f', 0)
        .arg(to, 0, 'f', 0)
        .toUtf8();
}

// The graph's 24 lists of one basis, as its update makes them: reset, then income and expense a month (on
// the accrual basis both from one read).
Months graphMonths(store::Context& c, bool cash, int year) {
    home::GraphManager manager(&c);
    manager.reset();
    Months out;
    for (int month = 1; month <= 12; ++month) {
        const QDate start(year, month, 1), next = start.addMonths(1);
        home::GraphEntries incomeEntries, expenseEntries;
        if (cash) {
            incomeEntries = manager.cashBasisIncome(start, next);
            expenseEntries = manager.cashBasisExpense(start, next);
        } else {
            manager.accrualBasis(start, next, incomeEntries, expenseEntries);
        }
        const double income = home::SumOfEntries(incomeEntries).toDouble();
        const double expense = home::SumOfEntries(expenseEntries).toDouble();
        if (income != 0 || expense != 0)
            out[month] = {std::llround(-100 * income), std::llround(100 * expense)};
    }
    return out;
}

void run(int transactions) {
    QTemporaryDir dir(benchsupport::BenchFolderTemplate("tf-bench-graph"));
    benchsupport::BenchCompany company;
    company.path = dir.filePath(QStringLiteral("Bench.tf2012"));
    const int year = QDate::currentDate().year();
    if (!company.open() || !fill(company, transactions, year))
        return;
    // Read as a company opened afresh reads it, not from the objects just written.
    company.close();
    if (!company.open())
        return;
    store::Context& c = company.context();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(company.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return;
    const QDate start(year, 1, 1), stop(year + 1, 1, 1);
    const double from = double(store::dates::epoch().secsTo(start.startOfDay(QTimeZone::utc())));
    const double to = double(store::dates::epoch().secsTo(stop.startOfDay(QTimeZone::utc())));

    for (const bool cash : {false, true}) {
        Months graph, sql;
        const double graphMs = benchsupport::BestOf3([&] { graph = graphMonths(c, cash, year); });
        int rows = 0;
        const QByteArray query = cash ? cashQuery(from, to) : accrualQuery(from, to);
        const double sqlMs = benchsupport::BestOf3([&] { sql = sqlMonths(db, query, &rows); });
        std::printf(
            "transactions %d: This Year bar graph, %s basis, 24 lists %.1f ms (%.2f ms per 1k); SQL %d "
            "months %.1f ms, %.2fx; totals %s\n",
            transactions, cash ? "cash" : "accrual", graphMs, graphMs * 1000 / transactions, rows, sqlMs,
            graphMs / sqlMs, graph == sql ? "agree" : "DIFFER");
        if (graph != sql)
            for (const auto& [month, v] : sql)
                std::printf("  month %d: SQL %lld/%lld, graph %lld/%lld\n", month, v.first, v.second,
                            graph[month].first, graph[month].second);
    }
    // The pie: one accrual expense list of the year, against the SQL's whole-year expense.
    double pieTotal = 0;
    const double pieMs = benchsupport::BestOf3([&] {
        home::GraphManager manager(&c);
        pieTotal = home::SumOfEntries(manager.accrualBasisExpense(start, stop)).toDouble();
    });
    int rows = 0;
    Months sql;
    const QByteArray query = accrualQuery(from, to);
    const double sqlMs = benchsupport::BestOf3([&] { sql = sqlMonths(db, query, &rows); });
    qint64 sqlTotal = 0;
    for (const auto& [month, v] : sql)
        sqlTotal += v.second;
    std::printf(
        "transactions %d: This Year expense pie %.1f ms (%.2f ms per 1k); SQL %.1f ms, %.2fx; total %s\n",
        transactions, pieMs, pieMs * 1000 / transactions, sqlMs, pieMs / sqlMs,
        std::llround(pieTotal * 100) == sqlTotal ? "agrees" : "DIFFERS");
    sqlite3_close(db);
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
