// Mileage by Vehicle Summary and Mileage by Job Detail over N trips spread over 20 vehicles and 400
// customer:jobs, each against a plain SQL sum of the miles per vehicle and per job on the same file. Aim:
// within 5x of the plain query, linear from 5k to 50k. Each figure is the best of three runs, on the wall
// clock and in this thread's processor time (steadier on a loaded machine); the ratios of both are shown.
//
// TF_BENCH_COUNT replaces the sizes for a quick run. TF_BENCH_PERF_CTL names the control fifo of a
// `perf record --delay=-1 --control=fifo:...` run, which then samples the reports' generations alone.

#include "reports/center/StdReportTables.h"
#include "support/BenchClock.h"
#include "support/BenchCompany.h"
#include "support/BenchSql.h"

#include "core/values/DateExt.h"
#include "lists/kinds/ListKindHooks.h"
#include "records/SettingsRecords.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/mileage/VehicleTrips.h"
#include "timejobs/reports/MileageReports.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>
#include <optional>

namespace {

constexpr int kVehicles = 20;
constexpr int kJobs = 400;

bool seed(benchsupport::BenchCompany& company, int size) {
    store::Context& c = company.context();
    company.insertCustomers(kJobs);
    for (int v = 1; v <= kVehicles; ++v) {
        store::ObjectPtr o = c.insert(QStringLiteral("vehicles"));
        o->setValue(u"recNum", v);
        o->setValue(u"vehicleName", QStringLiteral("V%1").arg(v));
    }
    if (!c.save())
        return false;
    store::TFCoreDataAccess& connection = company.doc->connection();
    if (!store::BeginTransaction(connection))
        return false;
    const DateType start(1, 1, 120);
    bool ok = true;
    for (int i = 0; i < size && ok; ++i) {
        VehicleTrip t;
        // Every 50th trip has no vehicle.
        t.vehicle = int16_t(i % 50 == 0 ? 0 : 1 + i % kVehicles);
        t.customer = int16_t(1 + (i * 7) % kJobs);
        const DateType end = JDate2Date(Date2JDate(start) + (i * 37) % 1460);
        t.startDate = t.endDate = end.ToNormalizedNSDate();
        const uint32_t miles = uint32_t(5 + i % 90);
        t.odomStart = Bal2Qnty(BalCreate(kBalPositive, 0, 0));
        t.odomEnd = Bal2Qnty(BalCreate(kBalPositive, miles, 0));
        t.totalMiles = t.odomEnd;
        t.billingStatus = 1 + i % 3;
        ok = VehicleTripDBWrite(connection, 0, t) > 0;
    }
    return !store::EndTransaction(connection, ok).isSet() && ok;
}

// The best of three runs: wall clock and processor time, in ms.
struct Timing {
    double wall = 1e300, cpu = 1e300;
};

template <class Fn>
Timing bestOf3(Fn&& fn) {
    Timing best;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        const double cpu0 = benchsupport::ThreadCpuMs();
        t.start();
        fn();
        best.wall = std::min(best.wall, double(t.nsecsElapsed()) / 1e6);
        best.cpu = std::min(best.cpu, benchsupport::ThreadCpuMs() - cpu0);
    }
    return best;
}

// A made report generated over all dates, or none when it could not be made.
std::optional<Timing> generated(int16_t id, int32_t* rows, int32_t* lines) {
    VehicleReportDef report;
    DateCritType allDates;
    allDates.code = kDTCritAll;
    if (!CreateNewReport(&report, id, QString(), &allDates, nullptr, nullptr))
        return std::nullopt;
    bool made = true;
    benchsupport::Profiler("enable");
    const Timing ms = bestOf3([&] {
        report.needsRegen = false;
        made = made && GenReport(&report);
        AllocReportCells(&report);
        made = made && timejobs::BuildVehicleRptMileageLists(&report);
    });
    benchsupport::Profiler("disable");
    *rows = report.rowTree ? report.rowTree->count() : 0;
    // The lines a detail placed, every trip once.
    *lines = 0;
    if (report.rowTree && report.reportClass == timejobs::kMileageDetailClass)
        for (const Node& n : report.rowTree->nodes)
            if (n.parent != -1)
                *lines += int32_t(n.txCount);
    report.Teardown();
    return made ? std::optional<Timing>(ms) : std::nullopt;
}

void run(int size) {
    // The vehicle list as the program makes it: it has no plain stand-in.
    benchsupport::SeededCompany seeded(
        "tf-bench-mileage-reports", [&](benchsupport::BenchCompany& c) { return seed(c, size); },
        &EdListRegisterSmallKinds);
    sqlite3* db = seeded.openPlain();
    if (!db)
        return;
    int vehicleRows = 0, jobRows = 0;
    const Timing vehicleSql = bestOf3([&] {
        benchsupport::TimedQuery(db,
                                 "SELECT ZVEHICLE, SUM(CAST(rtrim(ZTOTALMILES, '#') AS REAL)) FROM "
                                 "ZVEHICLETRIPS GROUP BY ZVEHICLE",
                                 &vehicleRows);
    });
    const Timing jobSql = bestOf3([&] {
        benchsupport::TimedQuery(db,
                                 "SELECT ZCUSTOMER, SUM(CAST(rtrim(ZTOTALMILES, '#') AS REAL)) FROM "
                                 "ZVEHICLETRIPS GROUP BY ZCUSTOMER",
                                 &jobRows);
    });
    sqlite3_close(db);
    int32_t summaryRows = 0, detailRows = 0, none = 0, lines = 0;
    const std::optional<Timing> summary = generated(timejobs::kMileageByVehicleSummary, &summaryRows, &none);
    const std::optional<Timing> detail = generated(timejobs::kMileageByJobDetail, &detailRows, &lines);
    if (!summary || !detail) {
        std::fprintf(stderr, "a report could not be made\n");
        return;
    }
    const auto ratio = [](double report, double sql) { return report / std::max(sql, 0.001); };
    std::printf("%7d trips: GROUP BY vehicle %7.1f ms (cpu %7.1f), Mileage by Vehicle Summary %7.1f ms (cpu "
                "%7.1f) (%d rows, %.2fx, cpu %.2fx)\n",
                size, vehicleSql.wall, vehicleSql.cpu, summary->wall, summary->cpu, summaryRows,
                ratio(summary->wall, vehicleSql.wall), ratio(summary->cpu, vehicleSql.cpu));
    std::printf("%7d trips: GROUP BY job     %7.1f ms (cpu %7.1f), Mileage by Job Detail     %7.1f ms (cpu "
                "%7.1f) (%d rows, %d lines, %.2fx, cpu %.2fx)\n",
                size, jobSql.wall, jobSql.cpu, detail->wall, detail->cpu, detailRows, lines,
                ratio(detail->wall, jobSql.wall), ratio(detail->cpu, jobSql.cpu));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::SetAdminUser();
    ReportInitMod();
    timejobs::RptRegisterMileageReports();
    for (int n : benchsupport::BenchSizes({5000, 50000}))
        run(n);
    return 0;
}
