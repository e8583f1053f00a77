// The header and source-line sync of the open over files of 10,000 and 100,000 transactions (a header
// and two lines each): once with every header and half the source lines out of step (one read of the
// source lines with their headers, grouped fetches of the objects to change, a commit every few
// thousand pairs; its peak resident size), and again on the file in step, the pass every open pays.

#include "app/AppDelegate.h"
#include "app/CompanyOpenClose.h"
#include "app/OpenRepairs.h"
#include "app/TFCompanyFileDoc.h"
#include "core/Exceptions.h"
#include "core/UserDefaults.h"
#include "prefs/PrefGroups.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/PeakRss.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

namespace {

const QString kSyncName = kHeaderSyncRepairName;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// A company file with n transactions out of step, made once per size: headers without creation date,
// the odd source lines dated a day after their header, the even ones to be printed.
QString companyFile(int n) {
    static std::map<int, QString> made;
    if (auto it = made.find(n); it != made.end())
        return it->second;
    const QString path = folder().filePath(QStringLiteral("Sync%1.tf2012").arg(n));
    TFError error;
    if (TFCompanyFileDoc::openDocumentWithContentsOfURL(path, true, false, QStringLiteral("Bench"), false,
                                                        nullptr, &error) != 1)
        qFatal("no company: %s", qPrintable(error.localizedDescription()));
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

// The repair as the open runs it, committed in groups.
bool sync(TFCompanyFileDoc* doc) {
    return RunRepairOnItsOwn(doc->store(), nullptr, kSyncName, QString(),
                             [](store::TFCoreDataAccessHelper& own, store::Error* error) {
                                 return SyncHeadersInCommittedGroups(own, error);
                             });
}

void BM_SyncHeadersAndSourceLines(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString made = companyFile(n);
    const QString path = folder().filePath(QStringLiteral("Work%1.tf2012").arg(n));
    qint64 outOfStep = 0, inStep = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy out of step, opened without letting the open's own sync commit.
        QFile::remove(path);
        if (!QFile::copy(made, path))
            state.SkipWithError("no copy");
        OpenRepairCommitCheck() = [](const QString& name) { return name != kSyncName; };
        if (!TFCompanyFileDoc::readFromURL(path, nullptr))
            state.SkipWithError("open failed");
        OpenRepairCommitCheck() = {};
        QCoreApplication::processEvents();
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        benchsupport::ResetPeakRss();
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        if (!sync(doc))
            state.SkipWithError("sync failed");
        outOfStep += timer.nsecsElapsed();

        state.PauseTiming();
        peak = std::max(peak, benchsupport::PeakRssMB());
        timer.restart();
        if (!sync(doc))
            state.SkipWithError("sync failed");
        inStep += timer.nsecsElapsed();
        QueryCloseSystem(false, true, false);
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["out_of_step_ms"] = double(outOfStep) / iterations / 1e6;
    state.counters["in_step_ms"] = double(inStep) / iterations / 1e6;
    state.counters["us_per_txn"] = double(outOfStep) / iterations / 1e3 / double(n);
    state.counters["peak_rss_mb"] = peak;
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
    TFAppDelegate delegate;
    companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; }; // no background loader
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    store::setStoreEnvironment(nullptr);
    return 0;
}
