// The first open of a freshly copied company file of 10,000 and 100,000 transactions recorded through the
// transaction engine, as a user's file holds them (a check of two lines each, every other one to be
// printed): the whole open, with its repair of headers and source lines (aim: at most 0.5 s at 100,000),
// against the next open of the same file. Then the repair alone on a file of as many transactions whose
// every header is out of step with its source line and marked, as an older writer left them (aim: at most
// 0.5 s at 100,000; its peak resident size), and again on that file in step, the pass every open pays.
//
// Usage: app_repairs_bench [--benchmark_filter=/100000]   (a Release build; read the ratio on a busy machine)

#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/OpenRepairs.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Exceptions.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/ListKindHooks.h"
#include "prefs/PrefGroups.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/BenchCompany.h"
#include "support/PeakRss.h"
#include "support/RecordedChecks.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void newCompany(const QString& path) {
    TFError error;
    if (TFCompanyFileDoc::openDocumentWithContentsOfURL(path, true, false, QStringLiteral("Bench"), false,
                                                        nullptr, &error) != 1)
        qFatal("no company: %s", qPrintable(error.localizedDescription()));
}

// A company file with n checks recorded through the engine in the open company, a thousand to a store
// transaction, made once per size: a bank account 1 and an expense account 5.
QString recordedFile(int n) {
    static std::map<int, QString> made;
    if (auto it = made.find(n); it != made.end())
        return it->second;
    const QString path = folder().filePath(QStringLiteral("Recorded%1.tf2012").arg(n));
    newCompany(path);
    {
        store::Context& context = *TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext();
        for (auto [recNum, type] : {std::pair{1, 0}, {5, 13}}) {
            store::ObjectPtr o = context.insert(QStringLiteral("accounts"));
            o->setValue(u"recNum", recNum);
            o->setValue(u"type", type);
            o->setValue(u"name", QStringLiteral("A%1").arg(recNum));
        }
        if (!context.save())
            qFatal("save failed");
    }
    QueryCloseSystem(false, true, false);
    if (!TFCompanyFileDoc::readFromURL(path, nullptr))
        qFatal("no open");
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    for (int done = 0; done < n; done += 1000)
        benchsupport::RecordChecks(*connection, done, std::min(1000, n - done));
    connection.reset();
    QueryCloseSystem(false, true, false);
    made[n] = path;
    return path;
}

// A company file with n transactions out of step, made once per size: headers without creation date,
// the odd source lines dated a day after their header, the even ones to be printed.
QString outOfStepFile(int n) {
    static std::map<int, QString> made;
    if (auto it = made.find(n); it != made.end())
        return it->second;
    const QString path = folder().filePath(QStringLiteral("Sync%1.tf2012").arg(n));
    newCompany(path);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context context(doc->store());
    const QDateTime day(QDate(2012, 1, 1), QTime(0, 0), QTimeZone::utc());
    int recNum = 1000;
    for (int t = 0; t < n; ++t) {
        const QDateTime date = day.addDays(t % 700);
        store::ObjectPtr header = context.insert(QStringLiteral("masters"));
        header->setValue(u"recNum", recNum++);
        header->setValue(u"transNum", t + 1);
        header->setValue(u"date", date);
        store::ObjectPtr previous;
        for (int l = 0; l < 2; ++l) {
            store::ObjectPtr line = context.insert(QStringLiteral("targs"));
            const int lineNum = recNum++;
            line->setValue(u"recNum", lineNum);
            line->setValue(u"thisTarg", lineNum);
            line->setValue(u"isSource", l == 0);
            line->setValue(u"view", 4);
            line->setValue(u"date", l == 0 && t % 2 == 1 ? date.addDays(1) : date);
            line->setValue(u"toPrint", l == 0 && t % 2 == 0);
            line->setValue(u"document", QString::number(t + 1));
            line->setToOne(u"masterMO", header);
            if (l == 0) {
                header->setValue(u"firstTarg", lineNum);
                header->setToOne(u"firstTargMO", line);
            } else {
                previous->setValue(u"nextTarg", lineNum);
            }
            previous = line;
        }
        if (t % 5000 == 4999 && !context.save())
            qFatal("save failed");
    }
    if (!context.save())
        qFatal("save failed");
    QueryCloseSystem(false, true, false);
    made[n] = path;
    return path;
}

void BM_SyncHeadersAndSourceLines(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString recorded = recordedFile(n), outOfStep = outOfStepFile(n);
    const QString path = folder().filePath(QStringLiteral("Work%1.tf2012").arg(n));
    qint64 firstOpen = 0, laterOpen = 0, repairOutOfStep = 0, inStep = 0;
    double peak = 0;
    const auto open = [&] {
        QElapsedTimer timer;
        timer.start();
        if (!TFCompanyFileDoc::readFromURL(path, nullptr))
            state.SkipWithError("open failed");
        const qint64 took = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        return took;
    };
    const auto freshCopy = [&](const QString& made) {
        QFile::remove(path);
        if (!QFile::copy(made, path))
            state.SkipWithError("no copy");
    };
    for (auto _ : state) {
        // The first open of a fresh copy, its repairs committed, and the next open of the same file.
        state.PauseTiming();
        freshCopy(recorded);
        state.ResumeTiming();
        firstOpen += open();
        state.PauseTiming();
        QueryCloseSystem(false, true, false);
        laterOpen += open();
        QueryCloseSystem(false, true, false);

        // The repair alone: a fresh copy of the file out of step, opened without letting the open's own
        // repair commit.
        freshCopy(outOfStep);
        OpenRepairCommitCheck() = [](const QString& name) { return name != kHeaderSyncRepairName; };
        open();
        OpenRepairCommitCheck() = {};
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        benchsupport::ResetPeakRss();
        QElapsedTimer timer;
        timer.start();
        if (!SyncHeadersOnItsOwn(doc->store(), &doc->connection()))
            state.SkipWithError("sync failed");
        repairOutOfStep += timer.nsecsElapsed();
        peak = std::max(peak, benchsupport::PeakRssMB());
        timer.restart();
        if (!SyncHeadersOnItsOwn(doc->store(), &doc->connection()))
            state.SkipWithError("sync failed");
        inStep += timer.nsecsElapsed();
        QueryCloseSystem(false, true, false);
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    const double first = double(firstOpen) / iterations / 1e6, later = double(laterOpen) / iterations / 1e6;
    state.counters["first_open_ms"] = first;
    state.counters["later_open_ms"] = later;
    const double repair = double(repairOutOfStep) / iterations / 1e6;
    state.counters["out_of_step_ms"] = repair;
    state.counters["in_step_ms"] = double(inStep) / iterations / 1e6;
    state.counters["peak_rss_mb"] = peak;
    std::printf("%7d transactions: first open of a fresh copy of the recorded file %7.1f ms (aim: at most "
                "500 ms), later open %6.1f ms (%.1fx); the repair alone on a file out of step %7.1f ms (aim: "
                "at most 500 ms), %.0f MB peak, in step %5.1f ms\n",
                n, first, later, later > 0 ? first / later : 0.0, repair, peak,
                double(inStep) / iterations / 1e6);
}
BENCHMARK(BM_SyncHeadersAndSourceLines)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (!folder().isValid())
        return 1;
    UserDefaults::standardUserDefaults().setStorageFile(folder().filePath(QStringLiteral("defaults.ini")));
    PrefsInit();
    // The engine, the program's lists and its services, as the program starts them.
    TransioInitMod();
    TEditInitMod();
    EdListInitMod();
    InstallCompanyListServices();
    benchsupport::SetAdminUser();
    TFAppDelegate delegate;
    companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; }; // no background loader
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TEditTermMod();
    store::setStoreEnvironment(nullptr);
    return 0;
}
