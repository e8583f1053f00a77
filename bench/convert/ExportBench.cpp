// The export for the other edition of companies of 1,000 to 100,000 transactions (a header and two lines
// each), against the sqlite3 shell selecting every row of the same tables into a file (.mode list): it
// should stay within five times that, grow linearly, and keep its peak memory from growing with the store
// file (the store travels in 30,000-byte chunks). Peak memory is reported as a counter.

#include "convert/conversion/FileConverter.h"
#include "convert/export/ExportToOtherEdition.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "store/Context.h"
#include "support/PeakRss.h"
#include "support/StoreFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

namespace {

using benchsupport::BenchFolder;

// A store of n transactions over a few accounts, names and items, made once per size.
QString companyFile(int n) {
    return benchsupport::MakeCurrentStoreFile(n, [n](store::Context& c, convert::TFFileConverter& maker) {
        std::vector<store::ObjectPtr> accounts, names, items;
        for (int i = 1; i <= 20; ++i) {
            store::ObjectPtr a = c.insert(QStringLiteral("accounts"));
            a->setValue(u"recNum", i);
            a->setValue(u"name", QStringLiteral("Account %1").arg(i));
            accounts.push_back(a);
            store::ObjectPtr name = c.insert(QStringLiteral("names"));
            name->setValue(u"recNum", i);
            name->setValue(u"name", QStringLiteral("Customer %1").arg(i));
            names.push_back(name);
            store::ObjectPtr item = c.insert(QStringLiteral("items"));
            item->setValue(u"recNum", i);
            item->setValue(u"type", 1);
            item->setValue(u"name", QStringLiteral("Item %1").arg(i));
            items.push_back(item);
        }
        for (int i = 1; i <= n; ++i) {
            store::ObjectPtr master = c.insert(QStringLiteral("masters"));
            master->setValue(u"recNum", i);
            master->setValue(u"transNum", i);
            for (int l = 0; l < 2; ++l) {
                store::ObjectPtr line = c.insert(QStringLiteral("targs"));
                line->setValue(u"recNum", 2 * i + l);
                line->setValue(u"view", 1);
                line->setValue(u"memo", QStringLiteral("Line %1").arg(2 * i + l));
                line->setValue(u"amount", QVariant::fromValue(store::Decimal::fromInt(l ? -i : i)));
                line->setValue(u"masterMO", QVariant::fromValue(master));
                line->setValue(u"accntMO", QVariant::fromValue(accounts[size_t(i % 20)]));
                line->setValue(u"nameMO", QVariant::fromValue(names[size_t(i % 20)]));
                line->setValue(u"itemMO", QVariant::fromValue(items[size_t(i % 20)]));
                if (l == 0)
                    master->setValue(u"firstTargMO", QVariant::fromValue(line));
            }
            if (i % 20000 == 0 && !maker.processChunk(c))
                qFatal("no chunk");
        }
    });
}

void BM_ExportForOtherEdition(benchmark::State& state) {
    convert::InitDiskIO();
    const QString path = companyFile(int(state.range(0)));
    const QString out = BenchFolder().filePath(QStringLiteral("Export%1.tfw").arg(state.range(0)));
    double peak = 0, growth = 0;
    for (auto _ : state) {
        benchsupport::ResetPeakRss();
        // What the process already holds (the companies made for the runs) is not the export's.
        const double before = benchsupport::RssMB();
        convert::ExportRequest request;
        request.storePath = path;
        request.chosenPath = out;
        if (!convert::ExportCompanyToOtherEdition(request).ok)
            state.SkipWithError("the export failed");
        peak = std::max(peak, benchsupport::PeakRssMB());
        growth = std::max(growth, benchsupport::PeakRssMB() - before);
    }
    state.counters["peakMB"] = peak;
    state.counters["exportMB"] = growth;
    state.counters["storeMB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ExportForOtherEdition)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SqliteShellSelectsTheTables(benchmark::State& state) {
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    const QString path = companyFile(int(state.range(0)));
    const QString out = BenchFolder().filePath(QStringLiteral("Select%1.txt").arg(state.range(0)));
    const QByteArray script = ".mode list\n.output " + QFile::encodeName(out) +
                              "\nSELECT * FROM ZACCOUNTS;\nSELECT * FROM ZNAMES;\nSELECT * FROM ZITEMS;\n"
                              "SELECT * FROM ZMASTERS;\nSELECT * FROM ZTARGS;\n";
    for (auto _ : state) {
        QProcess p;
        p.start(shell, {QStringLiteral("-readonly"), path});
        p.write(script);
        p.closeWriteChannel();
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            state.SkipWithError("the sqlite3 shell failed");
    }
}
BENCHMARK(BM_SqliteShellSelectsTheTables)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::RunBenchmarks(argc, argv);
}
