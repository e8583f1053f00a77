// Filling a time-activity list with every activity of the company (kind 2), then sorting it by worker
// (order 3) and for the timesheet (order 18), on company files of 10,000 and 100,000 activities spread over
// 60 employees, 4,000 customer:jobs, 30 service items and six years. Against a plain SQL select of the same
// rows ordered by date and record number on the same file: the fill should stay within 3x of it and grow
// linearly from 10k to 100k.
//
// TF_BENCH_COUNT replaces the two sizes with one for a quick run.

#include "support/BenchCompany.h"
#include "support/BenchSql.h"

#include "store/StoreValues.h"
#include "timejobs/time/TActList.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kEmployees = 60;
constexpr int kJobs = 4000;
constexpr int kItems = 30;

bool seed(benchsupport::BenchCompany& company, int activities) {
    store::Context& c = company.context();
    // Names in an order unlike their record numbers, so that the sorts compare by the lists' order.
    for (int n = 1; n <= kEmployees + kJobs; ++n) {
        store::ObjectPtr o = c.insert(QStringLiteral("names"));
        o->setValue(u"recNum", n);
        o->setValue(u"type", n <= kEmployees ? 2 : 0);
        o->setValue(u"name", QStringLiteral("Name %1").arg((n * 7919) % 10007, 5, 10, QLatin1Char('0')));
    }
    for (int i = 1; i <= kItems; ++i)
        company.insertItem(i, 1, QStringLiteral("Service %1").arg((i * 17) % 31));
    company.insertActivities(activities, [](const store::ObjectPtr& a, int i) {
        a->setValue(u"employee", 1 + (i * 13) % kEmployees);
        a->setValue(u"job", kEmployees + 1 + (i * 7) % kJobs);
        a->setValue(u"item", 1 + i % kItems);
        a->setValue(u"duration", QStringLiteral("%1.%2").arg(1 + i % 8).arg(i % 4 * 25));
        a->setValue(u"bits", (i % 3) << 1);
        a->setValue(u"actNote", i % 5 == 0 ? QStringLiteral("Site visit") : QString());
    });
    return c.save();
}

void run(int activities) {
    // Reopened, so that the fill reads the file rather than what the seeding left in memory.
    benchsupport::SeededCompany seeded("tf-bench-time",
                                       [&](benchsupport::BenchCompany& c) { return seed(c, activities); });
    sqlite3* db = seeded.openPlain();
    if (!db)
        return;
    benchsupport::BenchCompany& company = seeded.company;
    const QByteArray table = company.doc->store()->model().entity(QStringLiteral("activities"))->table;
    int rows = 0;
    const QByteArray query = "SELECT * FROM " + table + " ORDER BY ZDATE, ZRECNUM";
    const double plain =
        benchsupport::BestOf3([&] { benchsupport::TimedQuery(db, query.constData(), &rows); });
    sqlite3_close(db);

    int32_t held = 0;
    double sortWorker = 0, sortTimesheet = 0;
    const double fill = benchsupport::BestOf3([&] {
        TActList list(&company.doc->connection());
        list.Create(TActCriteria(), nullptr, kTActListQuiet, 1, 0, 0);
        held = list.count();
    });
    {
        TActList list(&company.doc->connection());
        list.Create(TActCriteria(), nullptr, kTActListQuiet, 1, 0, 0);
        sortWorker = benchsupport::BestOf3([&] {
            list.Sort(1);
            list.Sort(3);
        });
        sortTimesheet = benchsupport::BestOf3([&] {
            list.Sort(1);
            list.Sort(18);
        });
    }
    const EdListType* names = EdListTypeToList(kNamesListID);
    std::printf("%d names in their list; ", names ? int(names->count) : -1);
    std::printf("%7d activities: plain select %8.1f ms (%d rows), fill %8.1f ms (%d held, %.2fx), "
                "sort by worker %7.1f ms, for the timesheet %7.1f ms\n",
                activities, plain, rows, fill, int(held), fill / std::max(plain, 0.001), sortWorker,
                sortTimesheet);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::SetAdminUser();
    for (int n : benchsupport::BenchSizes({10000, 100000}))
        run(n);
    return 0;
}
