// Classification of company files of 1,000 to 100,000 transactions (a header and two lines each) against
// opening the file with SQLite and reading its metadata row: it should stay within twice that and flat in
// the file's size. And the relationship wiring by SQL of 10,000 to 100,000 lines with four relationships
// against one UPDATE ... FROM join over the same file: within three times, growing linearly.

#include "support/StoreFile.h"

#include "convert/conversion/FileClassification.h"
#include "convert/conversion/FileConverter.h"
#include "store/Context.h"
#include "store/Model.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

namespace {

using benchsupport::BenchFolder;

// A current store of n transactions, made once per size.
QString companyFile(int n) {
    // The builder captures n by value, and BM_Classify and BM_SqliteMetadataRow both call this
    // with the same sizes, so the two are measured over the same content.
    return benchsupport::MakeCurrentStoreFile(n, [n](store::Context& c, convert::TFFileConverter& maker) {
        store::ObjectPtr account = c.insert(QStringLiteral("accounts"));
        account->setValue(u"recNum", 1);
        for (int i = 1; i <= n; ++i) {
            store::ObjectPtr master = c.insert(QStringLiteral("masters"));
            master->setValue(u"recNum", i);
            for (int l = 0; l < 2; ++l) {
                store::ObjectPtr line = c.insert(QStringLiteral("targs"));
                line->setValue(u"recNum", 2 * i + l);
                // The two lines carry i and -i, so each transaction sums to zero.
                line->setValue(u"amount", QVariant::fromValue(store::Decimal::fromInt(l ? -i : i)));
                line->setValue(u"masterMO", QVariant::fromValue(master));
                line->setValue(u"accntMO", QVariant::fromValue(account));
            }
            // Only the 100,000 size gets here, five times; smaller stores leave the loop without a
            // chunk.
            if (i % 20000 == 0 && !maker.processChunk(c))
                qFatal("no chunk");
        }
    });
}

void BM_Classify(benchmark::State& state) {
    // The store is made before the loop, so building it is not timed.
    const QString path = companyFile(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(convert::classifyDocument(path));
}
BENCHMARK(BM_Classify)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SqliteMetadataRow(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(companyFile(int(state.range(0))));
    for (auto _ : state) {
        sqlite3* db = nullptr;
        // Opening and closing sit inside the loop because classification also starts from a bare
        // path; SQLite reads the schema only when the statement is prepared, so that cost is
        // counted too.
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT Z_PLIST FROM Z_METADATA WHERE Z_VERSION = 1", -1, &s, nullptr);
        benchmark::DoNotOptimize(sqlite3_step(s));
        // The statement goes first: sqlite3_close refuses to close a connection that still has an
        // unfinalized statement.
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_SqliteMetadataRow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The join in BM_WireByOneJoin spells out the tables and columns that come from these names
// (ZLINES, ZAMO and so on), so a rename here has to be made there as well.
const char kWiringModel[] = R"(model Wiring
entity heads HeadMO
    recNum int32 required default=0 tf2009=recNum
    a ->> lines inverse=aMO
    b ->> lines inverse=bMO
    c ->> lines inverse=cMO
    d ->> lines inverse=dMO
end
entity lines LineMO
    recNum int32 required default=0 tf2009=recNum
    aMO -> heads inverse=a tf2009=a
    bMO -> heads inverse=b tf2009=b
    cMO -> heads inverse=c tf2009=c
    dMO -> heads inverse=d tf2009=d
end
)";

// The lines of a large conversion saved in chunks, their four targets still to be wired.
struct Unwired {
    std::unique_ptr<convert::TFFileConverter> converter;
    QString path;
};
Unwired unwired(int n, int run) {
    // Parsed on the first call and shared by every later store.
    static const auto model = [] {
        store::Error e;
        return std::shared_ptr<const store::Model>(
            store::Model::parse(QString::fromLatin1(kWiringModel), "Wiring", &e));
    }();
    Unwired u;
    u.path = BenchFolder().filePath(QStringLiteral("Wiring%1-%2.tf2012").arg(n).arg(run));
    u.converter = std::make_unique<convert::TFFileConverter>(QString(), u.path);
    u.converter->setLargeFile(true);
    if (!u.converter->createDestinationFile(model))
        qFatal("no store");
    store::Context& c = *u.converter->document()->managedObjectContext();
    u.converter->entityInfo(QStringLiteral("heads"));
    convert::TFEntityInfo& lines = u.converter->entityInfo(QStringLiteral("lines"), quint32(n));
    // n must be at least 10, or the remainder below would divide by zero.
    const int heads = n / 10;
    for (int h = 1; h <= heads; ++h)
        c.insert(QStringLiteral("heads"))->setValue(u"recNum", h);
    // The heads go out in a chunk of their own before the first line is inserted.
    u.converter->processChunk(c);
    for (int l = 1; l <= n; ++l) {
        c.insert(QStringLiteral("lines"))->setValue(u"recNum", l);
        const quint32 t = quint32(l % heads + 1);
        // The targets are only noted here by record number; no relationship is set on the inserted
        // object, which leaves that work to the timed step.
        lines.appendRecord(quint32(l), {t, t, t, t});
        if (l % 40000 == 0)
            u.converter->processChunk(c);
    }
    // Takes what the loop left over: the last 20,000 of 100,000 lines, or all of 10,000.
    u.converter->processChunk(c);
    return u;
}

void BM_WireBySql(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Unwired u = unwired(int(state.range(0)), ++run);
        state.ResumeTiming();
        u.converter->connectLargishFile(u.path);
        if (u.converter->isCancelled())
            state.SkipWithError("wiring failed");
    }
}
// The count is fixed because every iteration builds a whole new store outside the timer, and the
// library would otherwise repeat until the timed part alone was long enough.
BENCHMARK(BM_WireBySql)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same wiring as one join: each line's four targets are the head of the same record number.
void BM_WireByOneJoin(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Adding 1000 keeps these file names apart from those of BM_WireBySql, which counts from 1
        // for the same n.
        Unwired u = unwired(int(state.range(0)), 1000 + ++run);
        // Must come before the raw connection below opens the same file, so that the join finds
        // all the rows.
        u.converter->saveAndCloseDocument();
        // Has to equal the number of heads made in unwired, since the join recomputes each target
        // from it.
        const int heads = int(state.range(0)) / 10;
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(u.path).constData(), &db);
        // SQLite then does not wait for the disk to flush, so the time is mostly that of the join.
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        const QByteArray sql =
            "UPDATE ZLINES SET ZAMO = h.Z_PK, ZBMO = h.Z_PK, ZCMO = h.Z_PK, ZDMO = h.Z_PK FROM "
            "ZHEADS h WHERE h.ZRECNUM = ZLINES.ZRECNUM % " +
            QByteArray::number(heads) + " + 1";
        state.ResumeTiming();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        // The timer has to be running again when the body ends, as the next pass begins by pausing
        // it.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WireByOneJoin)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::RunBenchmarks(argc, argv);
}
