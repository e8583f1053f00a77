// Time by Job in format 1 with its billed and unbilled columns over N activities spread over 400
// customer:jobs, and Job Profitability Summary over N two-line checks whose expense lines are charged to
// those jobs; each against a plain SQL aggregate of the same numbers on the same file (GROUP BY job and
// status, and GROUP BY job). Aim: within 5x of the plain query, linear from 10k to 100k.
//
// TF_BENCH_COUNT replaces the sizes for a quick run.

#include "reports/center/StdReportTables.h"
#include "support/BenchCompany.h"
#include "support/BenchSql.h"
#include "support/TwoLineTransactions.h"

#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "store/StoreValues.h"
#include "timejobs/reports/TEJReports.h"
#include "transactions/engine/TransType.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kJobs = 400;
constexpr int kBank = 1, kExpense = 2;

bool seed(benchsupport::BenchCompany& company, int size) {
    company.insertJobsCompany(kBank, kExpense, kJobs);
    company.insertActivities(size, [](const store::ObjectPtr& a, int i) {
        a->setValue(u"job", 1 + i % kJobs);
        a->setValue(u"employee", 1 + (i * 7) % kJobs);
        a->setValue(u"item", 1);
        a->setValue(u"duration", QStringLiteral("1.50"));
        a->setValue(u"bits", (i % 3) * 2); // not billable, billable, billed
    });
    if (!company.context().save())
        return false;
    return benchsupport::StoreTwoLineTransactions(company.doc->connection(), size, [&](Target& line, int i) {
        static int n = 0;
        line.view = 3;
        if (i == 0) {
            line.accnt = kBank;
            return;
        }
        line.accnt = kExpense;
        line.name = int16_t(1 + n++ % kJobs);
    });
}

// A made report generated and its cells filled; ms, or -1 when it could not be made.
template <class Fill>
double generated(int16_t id, Fill fill, int32_t* rows) {
    TEJReportDef report;
    DateCritType allDates;
    allDates.code = kDTCritAll;
    if (!CreateNewReport(&report, id, QString(), &allDates, nullptr, nullptr))
        return -1;
    report.billedCol = report.unbilledCol = 1;
    const double ms = benchsupport::BestOf3([&] {
        report.needsRegen = false;
        if (!GenReport(&report))
            return;
        AllocReportCells(&report);
        fill(&report);
    });
    *rows = report.rowTree ? report.rowTree->count() : 0;
    report.Teardown();
    return ms;
}

void run(int size) {
    benchsupport::SeededCompany seeded("tf-bench-time-reports",
                                       [&](benchsupport::BenchCompany& c) { return seed(c, size); });
    sqlite3* db = seeded.openPlain();
    if (!db)
        return;
    int hoursRows = 0, costRows = 0;
    const double hoursSql = benchsupport::BestOf3([&] {
        benchsupport::TimedQuery(db,
                                 "SELECT ZJOB, ZITEM, (ZBITS & 6) / 2, SUM(CAST(ZDURATION AS REAL)) FROM "
                                 "ZACTIVITIES GROUP BY ZJOB, ZITEM, (ZBITS & 6) / 2",
                                 &hoursRows);
    });
    const double costSql = benchsupport::BestOf3([&] {
        benchsupport::TimedQuery(
            db,
            "SELECT n.ZRECNUM, SUM(CAST(t.ZAMOUNT AS REAL)) FROM ZTARGS t JOIN ZNAMES n ON "
            "t.ZNAMEMO = n.Z_PK WHERE t.ZISSOURCE = 0 GROUP BY n.ZRECNUM",
            &costRows);
    });
    sqlite3_close(db);
    int32_t timeRows = 0, jobRows = 0;
    const double time = generated(kTEJTimeByJob, BuildTEJRptTActLists, &timeRows);
    const double jobs = generated(kTEJJobProfit, PopulateJobProfitReport, &jobRows);
    std::printf(
        "%7d activities: GROUP BY job, item, status %8.1f ms, Time by Job %8.1f ms (%d rows, %.2fx)\n", size,
        hoursSql, time, timeRows, time / std::max(hoursSql, 0.001));
    std::printf("%7d lines:      GROUP BY job %8.1f ms, Job Profitability %8.1f ms (%d rows, %.2fx)\n", size,
                costSql, jobs, jobRows, jobs / std::max(costSql, 0.001));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::SetAdminUser();
    ReportInitMod();
    RegisterTEJReports();
    RegisterTEJAxises();
    RegisterTEJCallBacks();
    for (int n : benchsupport::BenchSizes({10000, 100000}))
        run(n);
    return 0;
}
