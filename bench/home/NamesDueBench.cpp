// The company snapshot's customers and vendors rows (amount due, earliest due date) on a company file of
// 100,000 transaction lines with 2,000 customers (a third of them with a job) and 500 vendors, against
// plain SQL over the same file: the open receivable lines grouped by top-level customer, the open payable
// lines grouped by vendor. Aim: within 2x of the SQL.
//
// TF_BENCH_COUNT replaces the line count for a quick run.

#include "support/BenchCompany.h"
#include "support/BenchSql.h"

#include "home/CustomersVendorsRows.h"
#include "store/StoreValues.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Seeds one company file, times the two row builders on the context that wrote it, then times the
// SQL on a second connection. A failed open or save ends the run without printing a result.
void run(int lines) {
    QTemporaryDir dir(benchsupport::BenchFolderTemplate("tf-bench-names-due"));
    benchsupport::BenchCompany company;
    company.path = dir.filePath(QStringLiteral("Bench.tf2012"));
    if (!company.open())
        return;
    store::Context& c = company.context();
    company.insertAccounts({{1, 1, 0}, {2, 5, 0}, {3, 10, 0}});
    // Indexing with [0] relies on the accounts inserted just above: one of type 1 and one of type
    // 5.
    const store::ObjectPtr ar = c.fetch(store::FetchRequest(
        QStringLiteral("accounts"), store::Predicate::fmt(QStringLiteral("type == %d"), 1)))[0];
    const store::ObjectPtr ap = c.fetch(store::FetchRequest(
        QStringLiteral("accounts"), store::Predicate::fmt(QStringLiteral("type == %d"), 5)))[0];
    constexpr int kCustomers = 2000, kVendors = 500;
    std::vector<store::ObjectPtr> customers, vendors;
    // Record numbers 1 to 2000 become customers (type 0) and 2001 to 2500 vendors (type 1).
    for (int i = 1; i <= kCustomers + kVendors; ++i) {
        store::ObjectPtr n = c.insert(QStringLiteral("names"));
        n->setValue(u"recNum", i);
        n->setValue(u"type", i <= kCustomers ? 0 : 1);
        n->setValue(u"name", QStringLiteral("Name %1").arg(i, 5, 10, QLatin1Char('0')));
        n->setValue(u"endingBal", QVariant::fromValue(store::Decimal(i * 100, 2)));
        (i <= kCustomers ? customers : vendors).push_back(n);
    }
    // 2000 / 3 gives 666 jobs, numbered from 2501. They are appended behind the customers, so
    // indexes below 2000 still name top-level customers while the loop picks parents.
    for (int i = 0; i < kCustomers / 3; ++i) {
        store::ObjectPtr job = c.insert(QStringLiteral("names"));
        job->setValue(u"recNum", kCustomers + kVendors + 1 + i);
        job->setValue(u"type", 0);
        job->setValue(u"name", QStringLiteral("Job %1").arg(i));
        job->setToOne(u"parentMO", customers[size_t(i)]);
        customers.push_back(job);
    }
    const QDateTime start = store::dates::epoch().addYears(20);
    for (int i = 0; i < lines; ++i) {
        const bool sale = i % 4 != 0;
        store::ObjectPtr t = c.insert(QStringLiteral("targs"));
        t->setToOne(u"nameMO",
                    sale ? customers[size_t(i) % customers.size()] : vendors[size_t(i / 4) % vendors.size()]);
        t->setToOne(u"accntMO", sale ? ar : ap);
        t->setValue(u"view", sale ? (i % 7 == 0 ? 25 : 4) : 9);
        t->setValue(u"amount",
                    QVariant::fromValue(store::Decimal(sale ? 1000 + i % 50 : -(1000 + i % 50), 2)));
        t->setValue(u"paid", i % 3 == 0);
        t->setValue(u"dueDate", start.addDays(i % 700));
        if (i % 5000 == 4999 && !c.save())
            return;
    }
    // Saves the lines left after the last full 5000; the SQL connection can see only what has been
    // saved.
    if (!c.save())
        return;

    size_t shown = 0;
    const double customersMs = benchsupport::BestOf3([&] { shown = home::CustomerDueRows(c).size(); });
    size_t shownVendors = 0;
    const double vendorsMs = benchsupport::BestOf3([&] { shownVendors = home::VendorDueRows(c).size(); });
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(company.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return;
    int rows = 0;
    // COALESCE folds a job into its parent, one level up, which is as deep as the seeded names go.
    // The LEFT JOIN keeps customers without an open line, with a null due date.
    const double customersSql = benchsupport::BestOf3([&] {
        benchsupport::TimedQuery(
            db,
            "SELECT b.top, b.bal, d.due FROM (SELECT COALESCE(n.ZPARENTMO, n.Z_PK) AS top, "
            "SUM(n.ZENDINGBAL) AS bal FROM ZNAMES n WHERE n.ZTYPE = 0 GROUP BY top) b LEFT JOIN "
            "(SELECT COALESCE(m.ZPARENTMO, m.Z_PK) AS top, MIN(t.ZDUEDATE) AS due FROM ZTARGS t "
            "JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO JOIN ZNAMES m ON m.Z_PK = t.ZNAMEMO WHERE "
            "a.ZTYPE = 1 AND t.ZPAID = 0 AND t.ZVIEW IN (4, 6, 25) GROUP BY top) d ON d.top = b.top;",
            &rows);
    });
    // The CASE lets only view 9 lines set the due date, while the sum takes every unpaid payable
    // line except view 16.
    const double vendorsSql = benchsupport::BestOf3([&] {
        benchsupport::TimedQuery(
            db,
            "SELECT t.ZNAMEMO, SUM(t.ZAMOUNT), MIN(CASE WHEN t.ZVIEW = 9 THEN t.ZDUEDATE END) "
            "FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE a.ZTYPE = 5 AND "
            "t.ZPAID = 0 AND t.ZVIEW != 16 GROUP BY t.ZNAMEMO;",
            &rows);
    });
    sqlite3_close(db);
    std::printf(
        "lines %d: customers %zu rows %.1f ms (SQL %.1f ms, %.2fx); vendors %zu rows %.1f ms (SQL %.1f ms, "
        "%.2fx)\n",
        lines, shown, customersMs, customersSql, customersMs / customersSql, shownVendors, vendorsMs,
        vendorsSql, vendorsMs / vendorsSql);
    company.close();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::SetAdminUser();
    bool ok = false;
    // An unset or non-numeric variable leaves ok false, so it falls back to 100000 lines, as do
    // zero and negative counts.
    const int count = qEnvironmentVariableIntValue("TF_BENCH_COUNT", &ok);
    run(ok && count > 0 ? count : 100000);
    return 0;
}
