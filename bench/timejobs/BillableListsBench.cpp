// Opening the billable time and costs lists (expenses, items, time, and the mileage slot) for one
// customer:job that has 2,000 billable expense lines and 2,000 billable activities, in a company of 100,000
// two-line transactions and 100,000 activities spread over 400 customer:jobs. Against plain SQL counts of
// the same rows on the same file: the four lists should stay within 5x of them.
//
// TF_BENCH_COUNT replaces the company's size (transactions and activities) for a quick run.

#include "support/BenchCompany.h"
#include "support/BenchSql.h"
#include "support/TwoLineTransactions.h"

#include "store/StoreValues.h"
#include "timejobs/billing/BillableCosts.h"
#include "timejobs/time/TActList.h"
#include "transactions/engine/TransType.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kJobs = 400;
constexpr int kBilledJob = 1;
constexpr int kPerJob = 2000;
constexpr int kBank = 1, kExpense = 2;

bool seed(benchsupport::BenchCompany& company, int size) {
    company.insertJobsCompany(kBank, kExpense, kJobs);
    // The billed job's activities come first, the rest spread over the other jobs.
    company.insertActivities(size, [](const store::ObjectPtr& a, int i) {
        a->setValue(u"job", i < kPerJob ? kBilledJob : 2 + i % (kJobs - 1));
        a->setValue(u"item", 1);
        a->setValue(u"duration", QStringLiteral("1.50"));
        a->setValue(u"bits", 2);
    });
    if (!company.context().save()) {
        return false;
    }
    // Checks whose expense line is a billable cost of a job; the first 2,000 the billed job's.
    return benchsupport::StoreTwoLineTransactions(company.doc->connection(), size, [&](Target& line, int i) {
        static int n = 0;
        if (i == 0) {
            line.accnt = kBank;
            line.view = 3;
            return;
        }
        line.accnt = kExpense;
        line.view = 3;
        if (qEnvironmentVariableIsSet("TF_BENCH_MEMOS"))
            line.memo = QStringLiteral("Lumber");
        line.name = int16_t(n < kPerJob ? kBilledJob : 2 + n % (kJobs - 1));
        ++n;
    });
}

void run(int size) {
    benchsupport::SeededCompany seeded("tf-bench-billable",
                                       [&](benchsupport::BenchCompany& c) { return seed(c, size); });
    sqlite3* db = seeded.openPlain();
    if (!db)
        return;
    benchsupport::BenchCompany& company = seeded.company;
    int rows = 0, lines = 0;
    const QByteArray activities = "SELECT COUNT(*) FROM ZACTIVITIES WHERE ZJOB = 1 AND (ZBITS & 6) = 2";
    const QByteArray costs = "SELECT COUNT(*) FROM ZTARGS t JOIN ZNAMES n ON t.ZNAMEMO = n.Z_PK "
                             "WHERE n.ZRECNUM = 1 AND t.ZISREIMB = 0 AND t.ZISSOURCE = 0";
    const double plain = benchsupport::BestOf3([&] {
        benchsupport::TimedQuery(db, activities.constData(), &rows);
        benchsupport::TimedQuery(db, costs.constData(), &lines);
    });
    sqlite3_close(db);

    size_t time = 0, expenses = 0;
    const double lists = benchsupport::BestOf3([&] {
        TransType sale;
        sale.SetTotTargets(0);
        sale.targs[0].name = kBilledJob;
        TmExpEdit state;
        state.customerJob = kBilledJob;
        state.trans = &sale;
        state.connection = std::shared_ptr<store::TFCoreDataAccess>(&company.doc->connection(),
                                                                    [](store::TFCoreDataAccess*) {});
        TmExpFillLists(state);
        time = state.time.size();
        expenses = state.expenses.size();
    });
    TransType sale;
    sale.SetTotTargets(0);
    double e = benchsupport::BestOf3(
        [&] { TeExpenseInitCreateTxList(company.doc->connection(), kBilledJob, &sale); });
    double it =
        benchsupport::BestOf3([&] { TeItemInitCreateTxList(company.doc->connection(), kBilledJob, &sale); });
    double tl =
        benchsupport::BestOf3([&] { TeUnbilledTimeCreateList(company.doc->connection(), kBilledJob); });
    std::printf("expense list %.1f ms, item list %.1f ms, time list %.1f ms; ", e, it, tl);
    std::printf("%7d transactions and activities: plain counts %8.1f ms, the four lists %8.1f ms "
                "(%zu activities, %zu expenses, %.2fx)\n",
                size, plain, lists, time, expenses, lists / std::max(plain, 0.001));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::SetAdminUser();
    for (int n : benchsupport::BenchSizes({100000}))
        run(n);
    return 0;
}
