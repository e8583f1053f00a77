// Loading the match candidates of a bank account with 100,000 register transactions (the cut-off keeping
// 20,000, then 40,000) through the matcher, against a plain SQL query that fetches the same lines with
// their headers; and the matching pass of 1,000 downloaded rows over them. Aims: the candidate fetch
// within 3 times of plain SQL, and the pass growing at most 2.2 times when the candidates double; both
// printed at the end from processor time.
//
// Usage: bench_banking_match   (a Release build)

#include "banking/TFDownloadSession.h"
#include "banking/TransactionMatcher.h"
#include "core/base/DebugLog.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "support/BenchClock.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Processor ms per run, by benchmark and candidates.
std::map<std::pair<std::string, int>, double>& cpuMs() {
    // Built on first use and shared by the benchmarks and main. Indexing a key that no benchmark
    // stored creates it with 0, which is why main tests for figures above 0 before it divides.
    static std::map<std::pair<std::string, int>, double> figures;
    return figures;
}

// Keeps a benchmark's processor time per run under its name.
class CpuPerRun {
public:
    // The members are initialised in the order of their declaration, so the clock is read last,
    // after the name has been moved in.
    CpuPerRun(benchmark::State& state, std::string name)
        : m_state(state), m_name(std::move(name)), m_start(benchsupport::ProcessCpuMs()) {}
    // The figure is stored when the object goes out of scope. A benchmark therefore declares it
    // after its set-up, and whatever runs before the closing brace still counts. A run skipped
    // before its first iteration would divide by 0 without the floor of 1.
    ~CpuPerRun() {
        const double runs = std::max<double>(1, double(m_state.iterations()));
        cpuMs()[{m_name, int(m_state.range(0))}] = (benchsupport::ProcessCpuMs() - m_start) / runs;
    }

private:
    benchmark::State& m_state;
    std::string m_name;
    double m_start;
};

// 100,000 transactions at 100 a day fill days 0 to 999.
constexpr int kTransactions = 100000;
constexpr int kPerDay = 100;

// Day 0 is 1 January 2020 and day 999 is 26 September 2022. Midnight UTC keeps the dates the same
// in whatever time zone the machine runs.
QDateTime dayOf(int day) {
    return QDateTime(QDate(2020, 1, 1).addDays(day), QTime(0, 0), QTimeZone::utc());
}

// Cents of transaction i: a few hundred transactions share each amount.
qint64 centsOf(int i) {
    // 37 shares no factor with 5000, so the amounts run through 5,000 different values from -1.00
    // to -50.99 before they repeat. For i = 200, 7400 % 5000 = 2400 gives -2500 cents.
    return -(100 + (qint64(i) * 37) % 5000);
}

// The folder is declared before the store, so it is destroyed after it: the store lets go of the
// file before the folder is removed.
struct Books {
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<store::Store> store;

    Books() {
        path = dir.filePath(QStringLiteral("bench.tf"));
        store::Error error;
        store = store::Store::open(path, store::CoreDataSimpleDocument::currentModel(), {}, &error);
        store::Context context(store);
        // The bank ID, account number and account type must stay equal to those set in matcherFor,
        // and recNum 1 to the account number in the plain SQL; otherwise the two sides do not
        // select the same lines.
        store::ObjectPtr bank = context.insert(cAccountsTableID);
        bank->setValue(u"recNum", 1);
        bank->setValue(u"name", QStringLiteral("Checking"));
        bank->setValue(u"fiBID", QStringLiteral("1234"));
        bank->setValue(u"fiAccountNumber", QStringLiteral("111"));
        bank->setValue(u"fiAccountType", QStringLiteral("CHECKING"));
        bank->setValue(u"fiDownloadMethod", 2);
        store::ObjectPtr expense = context.insert(cAccountsTableID);
        expense->setValue(u"recNum", 2);
        expense->setValue(u"name", QStringLiteral("Supplies"));
        expense->setValue(u"type", 12);
        store::ObjectPtr payee = context.insert(QStringLiteral("names"));
        payee->setValue(u"recNum", 1);
        payee->setValue(u"name", QStringLiteral("SUPPLY HOUSE"));
        // Saved before the batches start, because each batch looks these three rows up by object
        // ID from a context of its own.
        context.save();
        // Twenty batches of 5,000 transactions, each adding 15,000 objects (a header and two lines
        // per transaction), so that no single context has to hold all 300,000.
        for (int start = 0; start < kTransactions; start += 5000) {
            store::Context batch(store);
            store::ObjectPtr b = batch.existingObject(bank->objectId());
            store::ObjectPtr e = batch.existingObject(expense->objectId());
            store::ObjectPtr n = batch.existingObject(payee->objectId());
            for (int i = start; i < std::min(kTransactions, start + 5000); ++i)
                transaction(batch, i, b, e, n);
            batch.save();
        }
    }
    static void transaction(store::Context& c, int i, const store::ObjectPtr& bank,
                            const store::ObjectPtr& expense, const store::ObjectPtr& payee) {
        store::ObjectPtr m = c.insert(cMastersTableID);
        m->setValue(u"recNum", i + 1);
        m->setValue(u"date", dayOf(i / kPerDay));
        store::ObjectPtr source = c.insert(cTargsTableID);
        store::ObjectPtr other = c.insert(cTargsTableID);
        source->setValue(u"recNum", 2 * i + 1);
        other->setValue(u"recNum", 2 * i + 2);
        source->setValue(u"thisTarg", 2 * i + 1);
        other->setValue(u"thisTarg", 2 * i + 2);
        source->setValue(u"nextTarg", 2 * i + 2);
        source->setValue(u"isSource", true);
        source->setValue(u"date", dayOf(i / kPerDay));
        other->setValue(u"date", dayOf(i / kPerDay));
        // The two lines carry opposite amounts and cancel out: -1.00 and 1.00 for transaction 0.
        source->setValue(u"amount", QVariant::fromValue(store::Decimal(centsOf(i), 2)));
        other->setValue(u"amount", QVariant::fromValue(store::Decimal(-centsOf(i), 2)));
        source->setValue(u"document", QString::number(1000 + i));
        source->setToOne(u"accntMO", bank);
        // The second line belongs to the expense account, so each transaction puts exactly one
        // line, hence one candidate, on the bank account.
        other->setToOne(u"accntMO", expense);
        source->setToOne(u"nameMO", payee);
        source->setToOne(u"masterMO", m);
        other->setToOne(u"masterMO", m);
        // The plain SQL follows this link from the header to its first line to read that line's
        // next line number.
        m->setToOne(u"firstTargMO", source);
    }
};

// Filled once, on the first call. The benchmarks call it before they start their clock, so filling
// the file is in none of the figures.
Books& books() {
    static Books b;
    return b;
}

// The cut-off day that keeps that many candidates.
QDateTime cutOffFor(int candidates) {
    // For 20,000 candidates the cut-off is day 800, and days 800 to 999 hold 200 times 100
    // transactions; for 40,000 it is day 600. The count is exact for multiples of 100.
    return dayOf((kTransactions - candidates) / kPerDay);
}

// The account's identity and the cut-off are set before reloadSearchList, which loads the
// candidates by them.
banking::TransactionMatcher matcherFor(DLTConnection& connection, int candidates) {
    banking::TransactionMatcher m;
    m.setBankID(QStringLiteral("1234"));
    m.setBankAcctNum(QStringLiteral("111"));
    m.setBankAcctType(QStringLiteral("CHECKING"));
    m.setEarliestSearch(cutOffFor(candidates));
    m.reloadSearchList(connection);
    return m;
}

void BM_CandidateFetch(benchmark::State& state) {
    Books& b = books();
    const CpuPerRun cpu(state, "fetch");
    for (auto _ : state) {
        // A new context for each run, so that objects loaded by the run before are not at hand in
        // it. Opening it is part of the measured time.
        DLTConnection connection(std::make_unique<store::Context>(b.store));
        const banking::TransactionMatcher m = matcherFor(connection, int(state.range(0)));
        // A fetch that finds more or fewer lines than the plain SQL would make the ratio
        // meaningless, so the run is reported as an error.
        if (int(m.currentSearchList().size()) != state.range(0))
            state.SkipWithError("not the candidates expected");
    }
}

void BM_PlainSqlCandidates(benchmark::State& state) {
    Books& b = books();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(b.path).constData(), &db);
    sqlite3_stmt* s = nullptr;
    // IS NOT 1 also keeps headers whose flag is NULL, as it is for rows that never set it; <> 1
    // would drop them. The left joins keep lines without a payee or a first line.
    sqlite3_prepare_v2(
        db,
        "SELECT t.ZRECNUM, m.ZRECNUM, t.ZISSOURCE, t.ZNEXTTARG, t.ZDATE, t.ZAMOUNT, t.ZDOCUMENT, "
        "t.ZMEMO, n.ZNAME, m.ZFITID, m.ZFITID2, f.ZNEXTTARG FROM ZTARGS t JOIN ZMASTERS m ON "
        "t.ZMASTERMO = m.Z_PK JOIN ZACCOUNTS a ON t.ZACCNTMO = a.Z_PK LEFT JOIN ZNAMES n ON "
        "t.ZNAMEMO = n.Z_PK LEFT JOIN ZTARGS f ON m.ZFIRSTTARGMO = f.Z_PK WHERE a.ZRECNUM = 1 AND "
        "m.ZDATE >= ?1 AND m.ZDONOTMATCH IS NOT 1 AND m.ZDONOTMATCH2 IS NOT 1",
        -1, &s, nullptr);
    // Declared after the statement is prepared, so the figure covers running the query and closing
    // down, not opening and preparing.
    const CpuPerRun cpu(state, "sql");
    for (auto _ : state) {
        sqlite3_bind_double(s, 1, store::dates::toStoreSeconds(cutOffFor(int(state.range(0)))));
        int rows = 0;
        double sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            // Reads a date and the length of two texts from each row, so that values are really
            // taken out of the result; DoNotOptimize then keeps the sum alive.
            sum +=
                sqlite3_column_double(s, 4) + double(sqlite3_column_bytes(s, 6) + sqlite3_column_bytes(s, 8));
        }
        // SQLite refuses to bind to a statement that is still running, so the reset must come
        // before the next run binds its cut-off.
        sqlite3_reset(s);
        benchmark::DoNotOptimize(sum);
        if (rows != state.range(0))
            state.SkipWithError("not the candidates expected");
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// 1,000 downloaded rows dated in the last days, matched in one pass (a fresh copy of the matcher each time).
void BM_MatchingPass(benchmark::State& state) {
    Books& b = books();
    DLTConnection connection(std::make_unique<store::Context>(b.store));
    // Loaded once, outside the clock; the passes work on copies.
    const banking::TransactionMatcher loaded = matcherFor(connection, int(state.range(0)));
    std::vector<banking::DLTTransaction> rows(1000);
    for (int i = 0; i < 1000; ++i) {
        // Steps back 7 transactions per row, from 99,999 down to 93,006, which is day 930. That
        // lies after both cut-offs, so every row has its transaction among the candidates at
        // either size.
        const int t = kTransactions - 1 - i * 7;
        rows[size_t(i)].fitid = QStringLiteral("D%1").arg(i);
        rows[size_t(i)].amount = store::Decimal(centsOf(t), 2);
        // Posted one day after the register date, so no row agrees with its transaction on the
        // date itself.
        rows[size_t(i)].datePosted = dayOf(t / kPerDay + 1);
        rows[size_t(i)].name = QStringLiteral("SUPPLY HOUSE #12");
    }
    int matched = 0;
    const CpuPerRun cpu(state, "pass");
    for (auto _ : state) {
        // Matching may change the matcher and the rows, so each pass starts from the same state.
        // Both copies are made inside the measured time.
        banking::TransactionMatcher m = loaded;
        std::vector<banking::DLTTransaction> work = rows;
        // Reset in each pass, so the counter shows the matches of one pass and not the sum over
        // the iterations.
        matched = 0;
        for (banking::DLTTransaction& row : work)
            matched += m.fullMatch(row) ? 1 : 0;
    }
    state.counters["matched"] = matched;
}

} // namespace

// The arguments are also the keys under which main looks up the figures; a size changed here has
// to change there too.
BENCHMARK(BM_CandidateFetch)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainSqlCandidates)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MatchingPass)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Sends Qt's standard locations to test folders, away from the user's own data. It comes
    // before the benchmarks open anything.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir logs;
    DebugSetLogsFolder(logs.filePath(QStringLiteral("Logs")));
    // Takes the library's own flags out of the arguments. With a filter some benchmarks do not
    // run, and the lines below that need their figures are left out.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& ms = cpuMs();
    for (int candidates : {20000, 40000}) {
        const double fetch = ms[{"fetch", candidates}], sql = ms[{"sql", candidates}];
        if (fetch > 0 && sql > 0)
            std::printf(
                "%6d candidates: the matcher's fetch %6.1f ms CPU, plain SQL %6.1f ms CPU: %.1fx (aim: at "
                "most 3x)\n",
                candidates, fetch, sql, fetch / sql);
    }
    if (ms[{"pass", 20000}] > 0 && ms[{"pass", 40000}] > 0)
        std::printf(
            "the matching pass, 20,000 to 40,000 candidates: %.1f to %.1f ms CPU, %.2fx (aim: at most "
            "2.2x)\n",
            ms[{"pass", 20000}], ms[{"pass", 40000}], ms[{"pass", 40000}] / ms[{"pass", 20000}]);
    // The aims are printed for the reader and do not affect the exit code.
    return 0;
}
