// Record I/O over the store: writing transaction lines in one store transaction, converting an
// unchanged record again, reading a list's records through a cursor, and reading the committed values
// of fetched lines and headers, one of their fields changed.

#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/CoreDataSimpleDocument.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Runs each benchmark against its own store file in a temporary folder, so one benchmark's records
// never reach another. The constructor opens the store and writes account 1, which the lines made
// by line() refer to through accnt. conn is declared after dir and so is destroyed before it: the
// connection goes first, then the folder is deleted. The benchmarks fill the store through
// DBWriteRecord and then time writing, rewriting or reading on the same connection.
struct Company {
    QTemporaryDir dir;
    std::unique_ptr<store::TFCoreDataAccessHelper> conn;
    Company() {
        store::Error e;
        auto s = store::Store::open(dir.filePath(QStringLiteral("bench.tf")),
                                    store::CoreDataSimpleDocument::currentModel(), {}, &e);
        conn =
            std::make_unique<store::TFCoreDataAccessHelper>(std::make_unique<store::Context>(s), true, true);
        Accnt a;
        a.recNum = 1;
        a.name = QStringLiteral("Bank");
        DBWriteRecord(*conn, cAccountsTableID, 1, a, QStringLiteral("recNum"));
    }
};

// The number goes into the record number, amount and memo, so no two lines of a run hold the same
// values, while the account stays 1, the one Company has written.
Target line(int32_t n) {
    Target l;
    l.recNum = n;
    l.accnt = 1;
    l.amount = BalCreate(kBalPositive, uint32_t(n), 0);
    l.memo = QStringLiteral("line %1").arg(n);
    return l;
}

void BM_WriteLinesInOneTransaction(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        // A fresh company for each iteration, built off the clock: in a store already filled,
        // records 1 to n would exist and the loop would time rewrites instead of inserts.
        state.PauseTiming();
        Company c;
        state.ResumeTiming();
        BeginTransaction(*c.conn);
        for (int i = 1; i <= n; ++i)
            DBWriteRecord(*c.conn, cTargsTableID, uint32_t(i), line(i), QStringLiteral("recNum"));
        EndTransaction(*c.conn, true);
    }
    // The rate is n times the iterations over the elapsed time, and kInvert turns it into seconds
    // per line: 1000 lines in 50 ms show as 50 us.
    state.counters["s/line"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_WriteLinesInOneTransaction)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_RewriteUnchangedLine(benchmark::State& state) {
    Company c;
    const Target l = line(1);
    // The untimed first write creates the record, so each timed call finds the same values already
    // stored.
    DBWriteRecord(*c.conn, cTargsTableID, 1, l, QStringLiteral("recNum"));
    for (auto _ : state)
        benchmark::DoNotOptimize(DBWriteRecord(*c.conn, cTargsTableID, 1, l, QStringLiteral("recNum")));
}
BENCHMARK(BM_RewriteUnchangedLine)->Unit(benchmark::kMicrosecond);

void BM_ReadListThroughCursor(benchmark::State& state) {
    Company c;
    const int n = int(state.range(0));
    BeginTransaction(*c.conn);
    // Starts at 2 because Company has already written account 1; with an argument of 1000 the list
    // holds 1000 accounts.
    for (int i = 2; i <= n; ++i) {
        Accnt a;
        a.recNum = i;
        a.name = QStringLiteral("Account %1").arg(i);
        DBWriteRecord(*c.conn, cAccountsTableID, uint32_t(i), a, QStringLiteral("recNum"));
    }
    EndTransaction(*c.conn, true);
    for (auto _ : state) {
        Accnt rec;
        // The cursor fills rec through the pointer, so rec is declared first and outlives it.
        // Opening the cursor is part of the timed work.
        DatabaseDBKeyWithPointer cursor(*c.conn, cAccountsTableID, &rec);
        int count = 0;
        while (cursor.Step() == 0)
            ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ReadListThroughCursor)->Arg(1000)->Unit(benchmark::kMillisecond);

// Argument: read from the fetched rows (1) or through the objects' reads (0).
void BM_CommittedLinesAndHeaders(benchmark::State& state) {
    Company c;
    constexpr int n = 500;
    BeginTransaction(*c.conn);
    for (int i = 1; i <= n; ++i) {
        Master m;
        m.recNum = i;
        m.refDoc = QString::number(i);
        // Header i and line i point at each other through firstTarg and master, giving 500 pairs.
        m.firstTarg = i;
        DBWriteRecord(*c.conn, cMastersTableID, uint32_t(i), m, QStringLiteral("recNum"));
        Target l = line(i);
        l.master = i;
        DBWriteRecord(*c.conn, cTargsTableID, uint32_t(i), l, QStringLiteral("recNum"));
    }
    EndTransaction(*c.conn, true);
    store::Context& ctx = *c.conn->managedObjectContext();
    auto lines = ctx.fetch(store::FetchRequest(cTargsTableID));
    auto headers = ctx.fetch(store::FetchRequest(cMastersTableID));
    // Set after the fetch and not saved, so each line carries a pending value that differs from
    // the committed one while it is read. The headers stay unchanged.
    for (const store::ObjectPtr& o : lines)
        o->setValue(u"cleared", 1);
    // The switch is a reference to state shared beyond this function, so it is set before the loop
    // and put back to true after it; otherwise the run with argument 0 would leave it off for
    // whatever follows.
    RecordEntity::CommittedRowReads() = state.range(0) != 0;
    for (auto _ : state) {
        for (const store::ObjectPtr& o : lines) {
            Target t;
            CommittedEntity2Object(*o, t);
            benchmark::DoNotOptimize(t.recNum);
        }
        for (const store::ObjectPtr& o : headers) {
            Master m;
            CommittedEntity2Object(*o, m);
            benchmark::DoNotOptimize(m.recNum);
        }
    }
    RecordEntity::CommittedRowReads() = true;
    // Counted per pair: one iteration converts 1000 objects, a line and a header for each of the
    // 500.
    state.counters["s/pair"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_CommittedLinesAndHeaders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
