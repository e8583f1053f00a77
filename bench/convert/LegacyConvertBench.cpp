// An older Mac 2005 record file of n names, n/5 items and 10n transactions (a header and a line each),
// written by the record-file layer as the tests' builder does, converted into a new store as a small file
// and as a forced large file, against the bootstrapper pouring a schema-199 file of n names and 10n
// transactions (the tests' schema fixture) into a store. Aim: within three times the bootstrapper, linear
// growth from 1,000 to 10,000 names, and the large way's peak memory flat in the file's size. The counters
// give the store's transactions and the lines wired to their headers.

#include "support/LegacyCompanyBuilder.h"
#include "support/LegacyFileBuilder.h"
#include "support/PeakRss.h"
#include "support/SchemaFixture.h"
#include "support/StoreFile.h"

#include "app/base/LocalizedStrings.h"
#include "convert/conversion/CIndexToDB.h"
#include "convert/conversion/CoreDataBootstrapper.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "core/base/UserDefaults.h"
#include "dict/gen/OldfilesLayouts.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <map>

#include <sqlite3.h>

namespace {

using namespace convert;

using benchsupport::BenchFolder;

template <class Record>
void write(std::unique_ptr<DataListInfo> layout, Record& record, DBRecord&& at) {
    LegacyDataList list(std::move(layout));
    CompressedRecordBuffer out(list, &record, PDataFile());
    if (!at.Write(out))
        qFatal("a record was not written");
}

QString legacyFile(int names) {
    static std::map<int, QString> made;
    if (auto it = made.find(names); it != made.end())
        return it->second;
    const QString path = BenchFolder().filePath(QStringLiteral("Acme%1").arg(names));
    legacytest::LegacyFileBuilder b(path, 43, 2);
    if (!b.begin() || !legacytest::putDefaultPrefs(43, 2))
        qFatal("no file");
    for (uint32_t a = 1; a <= 20; ++a) {
        OldAccnt account;
        account.name = QStringLiteral("Account %1").arg(a);
        write(AccntDataListInfo40(), account, DBRecord(PDataFile(), 1, 2, a));
    }
    for (int n = 1; n <= names; ++n) {
        OldName name;
        name.name = QStringLiteral("Customer %1").arg(n);
        name.addr[0] = name.name;
        name.addr[1] = QStringLiteral("%1 Main Street").arg(n);
        name.addr[2] = QStringLiteral("Springfield, IL 62701");
        write(NameDataListInfo40(), name, DBRecord(PDataFile(), 1, 1, uint32_t(n)));
    }
    for (int i = 1; i <= names / 5; ++i) {
        OldItem item;
        item.name = QStringLiteral("Item %1").arg(i);
        write(ItemDataListInfo40(), item, DBRecord(PDataFile(), 1, 3, uint32_t(i)));
    }
    // Each line names its header, an account and a name, so that the wiring has its full work.
    for (int t = 1; t <= 10 * names; ++t) {
        OldMaster header;
        header.transNum = uint32_t(t);
        header.firstTarg = uint32_t(t);
        write(MasterDataListInfo40(), header, DBRecord(PDataFile(), 8, 0, uint32_t(t)));
        OldTarget line;
        line.master = uint32_t(t);
        line.accnt = int16_t(1 + t % 20);
        line.name = int16_t(1 + t % names);
        line.document = QString::number(t);
        write(TargDataListInfo40(), line, DBRecord(PDataFile(), 49, "", uint32_t(t)));
    }
    if (!b.end())
        qFatal("no file");
    PDataFile().Clear();
    made.emplace(names, path);
    return path;
}

QString schemaFile(int names) {
    static std::map<int, QString> made;
    if (auto it = made.find(names); it != made.end())
        return it->second;
    const QString path = BenchFolder().filePath(QStringLiteral("Acme%1.tf2009").arg(names));
    schemafixture::Options o;
    o.version = 199;
    o.extraNames = names;
    o.extraTransactions = 10 * names;
    QString error;
    if (!schemafixture::write(path, o, &error))
        qFatal("no fixture: %s", qPrintable(error));
    made.emplace(names, path);
    return path;
}

// One number the store answers; -1 when it cannot.
qint64 count(const QString& store, const char* sql) {
    sqlite3* db = nullptr;
    qint64 value = -1;
    if (sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            value = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return value;
}

template <class Converter>
void convertEach(benchmark::State& state, const QString& source, bool large) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (large)
        defaults.setObject(QStringLiteral("forceUpgradeAsLargeFile"), QStringLiteral("1"));
    int run = 0;
    double peak = 0;
    for (auto _ : state) {
        const QString store = BenchFolder().filePath(QStringLiteral("store-%1.tf2012").arg(++run));
        QFile(store).open(QIODevice::WriteOnly);
        benchsupport::ResetPeakRss();
        {
            Converter converter(source, store);
            converter.run();
            if (converter.isCancelled())
                state.SkipWithError("the conversion failed");
        }
        peak = std::max(peak, benchsupport::PeakRssMB());
        state.counters["transactions"] = double(count(store, "SELECT count(*) FROM ZMASTERS"));
        state.counters["wiredLines"] =
            double(count(store, "SELECT count(*) FROM ZTARGS WHERE ZMASTERMO > 0"));
        QFile::remove(store);
    }
    defaults.removeObjectForKey(QStringLiteral("forceUpgradeAsLargeFile"));
    state.counters["peakMB"] = peak;
}

void BM_LegacyConvert(benchmark::State& state) {
    convertEach<CIndexToDB>(state, legacyFile(int(state.range(0))), false);
}
BENCHMARK(BM_LegacyConvert)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LegacyConvertLargeFile(benchmark::State& state) {
    convertEach<CIndexToDB>(state, legacyFile(int(state.range(0))), true);
}
BENCHMARK(BM_LegacyConvertLargeFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The yardstick: the same rows poured from a schema-199 file.
void BM_BootstrapSchema199(benchmark::State& state) {
    convertEach<CoreDataBootstrapper>(state, schemaFile(int(state.range(0))), false);
}
BENCHMARK(BM_BootstrapSchema199)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    UserDefaults::standardUserDefaults().setStorageFile(
        BenchFolder().filePath(QStringLiteral("defaults.ini")));
    InstallLocalizedStrings();
    InitDiskIO();
    CoreDataBootstrapper::physicalMemory() = [] { return int64_t(8) << 30; };
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
