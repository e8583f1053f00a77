// A schema-60 company file of n names and 10n transactions (a header and two lines each) from the tests'
// schema fixture, updated to schema 199 and poured into a new store, against copying the same rows with one
// INSERT ... SELECT per table into a fresh file: it should stay within five times that, grow linearly from
// 1,000 to 10,000 names, and with "forceUpgradeAsLargeFile" 1 keep its peak memory flat in the file's size.
// At the end it prints each chain's ratio to the copy with the aim (at most 10x for now) and its peak memory
// with the aim (at most 300 MB). Run on a Release build with TF_BUILD_BENCH=ON:
//   build/rel/bench/convert/convert_schema_bench
// The machine's load changes the times; read the ratios, which compare runs of the same moment.

#include "support/PeakRss.h"
#include "support/SchemaFixture.h"

#include "convert/conversion/CoreDataBootstrapper.h"
#include "convert/conversion/SchemaUpdater.h"
#include "core/base/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString sourceFile(int names) {
    static std::map<int, QString> made;
    if (auto it = made.find(names); it != made.end())
        return it->second;
    const QString path = folder().filePath(QStringLiteral("Acme%1.tf2006").arg(names));
    schemafixture::Options o;
    o.version = 60;
    o.extraNames = names;
    o.extraTransactions = 10 * names;
    QString error;
    if (!schemafixture::write(path, o, &error))
        qFatal("no fixture: %s", qPrintable(error));
    made.emplace(names, path);
    return path;
}

// What the runs measured, for the summary: by (large-file way, names) the chain's time and peak, and by
// names the copy's fastest time.
struct Measured {
    double ms = 0;
    double peakMB = 0;
    double startMB = 0;
};
std::map<std::pair<bool, int>, Measured>& chains() {
    static std::map<std::pair<bool, int>, Measured> m;
    return m;
}
std::map<int, double>& copies() {
    static std::map<int, double> m;
    return m;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The upgrade and the pour into a store, as the driver runs them.
bool chain(const QString& source, int run) {
    const QString updated = folder().filePath(QStringLiteral("updated-%1").arg(run));
    const QString store = folder().filePath(QStringLiteral("store-%1.tf2012").arg(run));
    convert::SchemaUpdater updater(source, updated);
    updater.run();
    if (updater.isCancelled())
        return false;
    QFile(store).open(QIODevice::WriteOnly);
    convert::CoreDataBootstrapper bootstrapper(updated, store);
    bootstrapper.run();
    const bool ok = !bootstrapper.isCancelled();
    QFile::remove(updated);
    QFile::remove(store);
    return ok;
}

void runChain(benchmark::State& state, bool large) {
    const QString source = sourceFile(int(state.range(0)));
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (large)
        defaults.setObject(QStringLiteral("forceUpgradeAsLargeFile"), QStringLiteral("1"));
    int run = 0;
    double peak = 0, start = 0;
    for (auto _ : state) {
        benchsupport::ResetPeakRss();
        // What the process holds before the chain (the fixture's rows, freed but not all handed back).
        start = std::max(start, benchsupport::RssMB());
        const auto began = std::chrono::steady_clock::now();
        if (!chain(source, ++run))
            state.SkipWithError("the conversion failed");
        chains()[{large, int(state.range(0))}].ms = msSince(began);
        peak = std::max(peak, benchsupport::PeakRssMB());
    }
    defaults.removeObjectForKey(QStringLiteral("forceUpgradeAsLargeFile"));
    state.counters["peakMB"] = peak;
    state.counters["startMB"] = start;
    Measured& m = chains()[{large, int(state.range(0))}];
    m.peakMB = peak;
    m.startMB = start;
}

void BM_SchemaChain(benchmark::State& state) {
    runChain(state, false);
}
BENCHMARK(BM_SchemaChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SchemaChainLargeFile(benchmark::State& state) {
    runChain(state, true);
}
BENCHMARK(BM_SchemaChainLargeFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The two halves on their own: the upgrade to schema 199, and the pour of its result into a store.
void BM_SchemaUpdateOnly(benchmark::State& state) {
    const QString source = sourceFile(int(state.range(0)));
    int run = 0;
    for (auto _ : state) {
        const QString updated = folder().filePath(QStringLiteral("only-updated-%1").arg(++run));
        convert::SchemaUpdater updater(source, updated);
        updater.run();
        if (updater.isCancelled())
            state.SkipWithError("the upgrade failed");
        QFile::remove(updated);
    }
}
BENCHMARK(BM_SchemaUpdateOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BootstrapOnly(benchmark::State& state) {
    const QString updated = folder().filePath(QStringLiteral("bootstrap-source-%1").arg(state.range(0)));
    {
        convert::SchemaUpdater updater(sourceFile(int(state.range(0))), updated);
        updater.run();
    }
    int run = 0;
    for (auto _ : state) {
        const QString store = folder().filePath(QStringLiteral("only-store-%1.tf2012").arg(++run));
        QFile(store).open(QIODevice::WriteOnly);
        convert::CoreDataBootstrapper bootstrapper(updated, store);
        bootstrapper.run();
        if (bootstrapper.isCancelled())
            state.SkipWithError("the pour failed");
        QFile::remove(store);
    }
}
BENCHMARK(BM_BootstrapOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: every table copied with one INSERT ... SELECT into a fresh file.
void BM_SqliteCopy(benchmark::State& state) {
    const QByteArray source = QFile::encodeName(sourceFile(int(state.range(0))));
    int run = 0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        const QByteArray copy = QFile::encodeName(folder().filePath(QStringLiteral("copy-%1").arg(++run)));
        sqlite3* db = nullptr;
        sqlite3_open(copy.constData(), &db);
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_stmt* attach = nullptr;
        sqlite3_prepare_v2(db, "ATTACH ? AS src", -1, &attach, nullptr);
        sqlite3_bind_text(attach, 1, source.constData(), -1, SQLITE_STATIC);
        sqlite3_step(attach);
        sqlite3_finalize(attach);
        std::vector<std::pair<QByteArray, QByteArray>> tables;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, sql FROM src.sqlite_master WHERE type = 'table'", -1, &s,
                           nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        sqlite3_finalize(s);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& [name, create] : tables) {
            sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
            const QByteArray insert = "INSERT INTO main.\"" + name + "\" SELECT * FROM src.\"" + name + "\"";
            sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QFile::remove(QString::fromLocal8Bit(copy));
        const double ms = msSince(began);
        auto [it, first] = copies().emplace(int(state.range(0)), ms);
        if (!first)
            it->second = std::min(it->second, ms);
    }
}

void printSummary() {
    constexpr double kAimRatio = 10.0;
    constexpr double kAimPeakMB = 300.0;
    for (const auto& [key, m] : chains()) {
        const auto copy = copies().find(key.second);
        std::printf("schema chain%s, %d names: %.0f ms", key.first ? " (large-file way)" : "", key.second,
                    m.ms);
        if (copy != copies().end() && copy->second > 0)
            std::printf(" against the copy's %.0f ms: %.1fx (aim <= %.0fx)", copy->second,
                        m.ms / copy->second, kAimRatio);
        std::printf("; peak %.0f MB (aim <= %.0f MB), %.0f MB held before it\n", m.peakMB, kAimPeakMB,
                    m.startMB);
    }
}
BENCHMARK(BM_SqliteCopy)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    UserDefaults::standardUserDefaults().setStorageFile(home.filePath(QStringLiteral("defaults.ini")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
