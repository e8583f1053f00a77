// Opening a company file through the full read and initialisation, for files of 10,000 and 100,000
// transactions (a header and two lines each): medians over the opens, the first one (which repairs the
// headers out of step with their lines) also on its own.

#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Exceptions.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "prefs/PrefGroups.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/BenchClock.h"
#include "support/PeakRss.h"

#include "objects/TransactionTargetManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// TF_BENCH_KEEP=1 keeps the folder and its company files for a look with sqlite3 afterwards.
QTemporaryDir& folder() {
    static QTemporaryDir dir = [] {
        QTemporaryDir d;
        d.setAutoRemove(!qEnvironmentVariableIsSet("TF_BENCH_KEEP"));
        return d;
    }();
    return dir;
}

// A company file with n transactions, made once per size.
QString companyFile(int n) {
    static std::map<int, QString> made;
    if (auto it = made.find(n); it != made.end())
        return it->second;
    const QString path = folder().filePath(QStringLiteral("Bench%1.tf2012").arg(n));
    TFError error;
    if (TFCompanyFileDoc::openDocumentWithContentsOfURL(path, true, false, QStringLiteral("Bench"), false,
                                                        nullptr, &error) != 1)
        qFatal("no company: %s", qPrintable(error.localizedDescription()));
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context context(doc->store());
    const QDateTime day(QDate(2012, 1, 1), QTime(0, 0), QTimeZone::utc());
    int recNum = 1000;
    for (int t = 0; t < n; ++t) {
        store::ObjectPtr header = context.insert(QStringLiteral("masters"));
        header->setValue(u"recNum", recNum++);
        header->setValue(u"transNum", t + 1);
        store::ObjectPtr previous;
        for (int l = 0; l < 2; ++l) {
            store::ObjectPtr line = context.insert(QStringLiteral("targs"));
            const int lineNum = recNum++;
            line->setValue(u"recNum", lineNum);
            line->setValue(u"thisTarg", lineNum);
            line->setValue(u"isSource", l == 0);
            line->setValue(u"view", 4);
            line->setValue(u"date", day.addDays(t % 700));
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

double heapMB() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// The floor: the same file's headers and source lines read by plain SQL, every column stepped.
double plainReadMs(const QString& path) {
    sqlite3* db = nullptr;
    QElapsedTimer t;
    t.start();
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    int rows = 0;
    for (const char* query : {"SELECT * FROM ZMASTERS", "SELECT * FROM ZTARGS WHERE ZISSOURCE = 1"}) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, query, -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0, n = sqlite3_column_count(s); c < n; ++c)
                rows += sqlite3_column_type(s, c) != SQLITE_NULL;
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    benchmark::DoNotOptimize(rows);
    return double(t.nsecsElapsed()) / 1e6;
}

// The open to the usable program (the read, the initialisation and its notices), its peak resident size
// and the heap it keeps; then the first read of the transaction proxies, which loads the headers and
// source lines the open no longer reads (open + first read is what an open that loads them costs).
void BM_OpenCompany(benchmark::State& state) {
    const QString path = companyFile(int(state.range(0)));
    std::vector<double> open, openCpu, firstRead, plain, peak, heapOpen, heapRead;
    for (auto _ : state) {
        state.PauseTiming();
        const double heap0 = heapMB();
        benchsupport::ResetPeakRss();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = benchsupport::ThreadCpuMs();
        if (!open.empty()) // the profiler samples the opens after the first, which repairs
            benchsupport::Profiler("enable");
        if (!TFCompanyFileDoc::readFromURL(path, nullptr))
            state.SkipWithError("open failed");
        QCoreApplication::processEvents();
        benchsupport::Profiler("disable");
        open.push_back(double(timer.nsecsElapsed()) / 1e6);
        openCpu.push_back(benchsupport::ThreadCpuMs() - cpu0);
        state.PauseTiming();
        peak.push_back(benchsupport::PeakRssMB());
        heapOpen.push_back(heapMB() - heap0);
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        timer.restart();
        const size_t proxies = doc && doc->targetMgr() ? doc->targetMgr()->targets().size() : 0;
        firstRead.push_back(double(timer.nsecsElapsed()) / 1e6);
        heapRead.push_back(heapMB() - heap0);
        if (proxies != size_t(state.range(0)))
            state.SkipWithError("wrong proxy count");
        QueryCloseSystem(false, true, false);
        plain.push_back(plainReadMs(path));
        state.ResumeTiming();
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["open_ms"] = median(open);
    state.counters["open_cpu_ms"] = median(openCpu);
    state.counters["first_open_ms"] = open.empty() ? 0.0 : open.front();
    state.counters["peak_rss_mb"] = median(peak);
    state.counters["heap_open_mb"] = median(heapOpen);
    state.counters["first_read_ms"] = median(firstRead);
    state.counters["heap_read_mb"] = median(heapRead);
    state.counters["open_and_read_ms"] = median(open) + median(firstRead);
    state.counters["plain_read_ms"] = median(plain);
}
BENCHMARK(BM_OpenCompany)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(6);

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
