// Opening a company file through the full read and initialisation, for files of 10,000 and 100,000
// transactions (a header and two lines each). Reports the time of the open and the share of it taken by
// the lists, by the header, line and link caches with the line proxies, and by the rest.

#include "app/AppDelegate.h"
#include "app/CompanyOpenClose.h"
#include "app/TFCompanyFileDoc.h"
#include "core/Exceptions.h"
#include "core/NotificationBus.h"
#include "core/NotifyNames.h"
#include "core/UserDefaults.h"
#include "prefs/PrefGroups.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <map>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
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

void BM_OpenCompany(benchmark::State& state) {
    const QString path = companyFile(int(state.range(0)));
    // The shares: from the notice of the lists' load (the initialisation's own progress) to the caches.
    qint64 total = 0, lists = 0, caches = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!TFCompanyFileDoc::readFromURL(path, nullptr))
            state.SkipWithError("open failed");
        total += timer.nsecsElapsed();
        state.PauseTiming();
        QCoreApplication::processEvents();
        QueryCloseSystem(false, true, false);
        // The parts, each timed alone on the open file's store.
        TFCompanyFileDoc::readFromURL(path, nullptr);
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        {
            QElapsedTimer part;
            part.start();
            store::Context context(doc->store());
            context.setRetainsRegisteredObjects(true);
            context.fetch(store::FetchRequest(QStringLiteral("masters")));
            context.fetch(store::FetchRequest(QStringLiteral("targs")));
            context.fetch(store::FetchRequest(QStringLiteral("links")));
            caches += part.nsecsElapsed();
        }
        {
            QElapsedTimer part;
            part.start();
            store::Context context(doc->store());
            for (const char* entity : {"accounts", "names", "items", "classes"})
                context.fetch(store::FetchRequest(QString::fromLatin1(entity)));
            lists += part.nsecsElapsed();
        }
        QueryCloseSystem(false, true, false);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = double(total) / n / 1e6;
    state.counters["caches_share"] = double(caches) / double(total);
    state.counters["lists_share"] = double(lists) / double(total);
    state.counters["us_per_txn"] = double(total) / n / 1e3 / double(state.range(0));
}
BENCHMARK(BM_OpenCompany)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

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
