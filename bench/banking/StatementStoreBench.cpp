// Storing a downloaded statement of 2,000 lines into a company file that holds 100,000 register
// transactions and 50,000 (then 100,000) stored downloaded transactions, new and then all duplicates,
// through the download session; against plain SQL over the same file (the same look-ups by the four
// identity columns and the inserts, in one transaction, rolled back). Aim: within 3 times of plain SQL,
// and no growth when the stored downloads double; both printed at the end from processor time.
//
// Usage: bench_banking_store   (a Release build)

#include "banking/OFXModel.h"
#include "banking/TFDownloadSession.h"
#include "core/base/DebugLog.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "support/BenchClock.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Processor ms per run of the timed part, by benchmark and stored downloads.
std::map<std::pair<std::string, int>, double>& cpuMs() {
    // A function-local static, filled by the benchmarks and read by main after they have finished.
    static std::map<std::pair<std::string, int>, double> figures;
    return figures;
}

// A company file in its own temporary folder. The members are destroyed in reverse order, so the
// store goes before the folder that holds its file.
struct Company {
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<store::Store> store;
    int downloads = 0;

    explicit Company(int storedDownloads) {
        path = dir.filePath(QStringLiteral("bench.tf"));
        store::Error error;
        store = store::Store::open(path, store::CoreDataSimpleDocument::currentModel(), {}, &error);
        // The register rows share one bank and account with the stored downloads and the new
        // statement, so a look-up by the four identity columns is decided by the fiTID alone.
        fill(cMastersTableID, 100000, [](store::Object& o, int i) {
            o.setValue(QStringLiteral("fiTID"), QStringLiteral("REG%1").arg(i));
            o.setValue(QStringLiteral("fiBID"), QStringLiteral("1234"));
            o.setValue(QStringLiteral("fiAccountNumber"), QStringLiteral("111"));
            o.setValue(QStringLiteral("fiAccountType"), QStringLiteral("CHECKING"));
        });
        addDownloads(storedDownloads);
    }
    void addDownloads(int n) {
        // Numbers the new rows after those already there. With 50,000 stored, a further call would
        // begin at OLD50000, so the fiTIDs stay unique.
        const int from = downloads;
        fill(cOlbTransactionsTableID, n, [from](store::Object& o, int i) {
            o.setValue(QStringLiteral("fiTID"), QStringLiteral("OLD%1").arg(from + i));
            o.setValue(QStringLiteral("fiBID"), QStringLiteral("1234"));
            o.setValue(QStringLiteral("fiAccountNumber"), QStringLiteral("111"));
            o.setValue(QStringLiteral("fiAccountType"), QStringLiteral("CHECKING"));
        });
        downloads += n;
    }
    // Inserts n objects in batches of 10,000, with a context of its own and a save for each, and
    // lets set fill in object i. For n = 25,000 the batches are 10,000, 10,000 and 5,000; for n =
    // 0 nothing happens.
    template <class Fill>
    void fill(const QString& entity, int n, Fill set) {
        for (int start = 0; start < n; start += 10000) {
            store::Context context(store);
            for (int i = start; i < std::min(n, start + 10000); ++i)
                set(*context.insert(entity), i);
            context.save();
        }
    }
};

// One company per number of stored downloads, built on first request and kept until the program
// ends. The session and the plain SQL of the same size therefore work on the same file.
Company& company(int downloads) {
    static std::map<int, std::unique_ptr<Company>> companies;
    auto& c = companies[downloads];
    if (!c)
        c = std::make_unique<Company>(downloads);
    return *c;
}

// Builds the statement in memory, without going through the OFX reader. The bank, account and type
// match those of the stored rows; run goes into each fitid, so a different run gives lines not
// seen before.
OFXRoot statementRoot(int lines, int run) {
    OFXRoot root;
    root.bid = QStringLiteral("1234");
    root.org = QStringLiteral("Harbor");
    auto statement = std::make_shared<OFXStatement>();
    statement->acctID = QStringLiteral("111");
    statement->acctTypeField = QStringLiteral("CHECKING");
    statement->ledgerBalance = QStringLiteral("10.00");
    statement->ledgerDate = QDate(2024, 1, 31);
    for (int i = 0; i < lines; ++i) {
        auto line = std::make_shared<OFXTransaction>();
        line->type = QStringLiteral("DEBIT");
        line->fitid = QStringLiteral("NEW%1-%2").arg(run).arg(i);
        line->datePosted = QDate(2024, 1, 1 + i % 28);
        line->amount = TFDecimal64("-12.50");
        line->name_ = QStringLiteral("Payee %1").arg(i % 50);
        statement->transactions.push_back(line);
    }
    root.statements.push_back(statement);
    return root;
}

// Arguments: stored downloads; second store of the same statement (all duplicates) or a new one.
void BM_SessionStore(benchmark::State& state) {
    // Building the file takes place here, before the loop, and is not timed.
    Company& c = company(int(state.range(0)));
    int run = 0;
    double spent = 0;
    for (auto _ : state) {
        // Pausing takes the set-up out of the library's timer; the processor time in spent leaves
        // it out by being read around the two store calls.
        state.PauseTiming();
        // Adding the size keeps the fitids apart: runs 50001 and 50002 for 50,000 downloads,
        // 100001 and 100002 for 100,000. None can collide with a REG or OLD fitid.
        const OFXRoot root = statementRoot(2000, ++run + int(state.range(0)));
        // Each run gets a new session on a new context, so it does not start with objects that an
        // earlier run had loaded.
        TFDownloadSession session(std::make_shared<DLTConnection>(std::make_unique<store::Context>(c.store)),
                                  QStringLiteral("1234"), QString());
        state.ResumeTiming();
        const double cpu = benchsupport::ProcessCpuMs();
        // The first call has to store all 2,000 lines and the second none, as each line is then a
        // duplicate. Any other count means that the time was spent on different work.
        const int first = session.storeStatement(*root.statements[0], root);
        const int again = session.storeStatement(*root.statements[0], root);
        spent += benchsupport::ProcessCpuMs() - cpu;
        if (first != 2000 || again != 0)
            state.SkipWithError("the statement was not stored as expected");
    }
    cpuMs()[{"session", int(state.range(0))}] = spent / double(state.iterations());
}

// The same look-ups and inserts in plain SQL, rolled back.
void BM_PlainSql(benchmark::State& state) {
    Company& c = company(int(state.range(0)));
    sqlite3* db = nullptr;
    // A second connection to the file that the store also has open.
    sqlite3_open(QFile::encodeName(c.path).constData(), &db);
    // All three number their parameters alike (fitid, account type, account number, bank ID), so
    // one set of bindings serves each of them. The last one searches the second set of identity
    // columns in the headers.
    const char* lookups[] = {"SELECT count(*) FROM ZOLBTRANSACTIONS WHERE ZFITID=?1 AND ZFIACCOUNTTYPE=?2 "
                             "AND ZFIACCOUNTNUMBER=?3 AND ZFIBID=?4",
                             "SELECT count(*) FROM ZMASTERS WHERE ZFITID=?1 AND ZFIACCOUNTTYPE=?2 AND "
                             "ZFIACCOUNTNUMBER=?3 AND ZFIBID=?4",
                             "SELECT count(*) FROM ZMASTERS WHERE ZFITID2=?1 AND ZFIACCOUNTTYPE2=?2 AND "
                             "ZFIACCOUNTNUMBER2=?3 AND ZFIBID2=?4"};
    std::vector<sqlite3_stmt*> statements;
    for (const char* sql : lookups) {
        sqlite3_stmt* s = nullptr;
        // Prepared once, before the loop, so parsing the SQL is not in the figure.
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        statements.push_back(s);
    }
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO ZOLBTRANSACTIONS (Z_ENT, Z_OPT, ZFITID, ZFIACCOUNTTYPE, ZFIACCOUNTNUMBER, ZFIBID) "
        "VALUES (0, 1, ?1, 'CHECKING', '111', '1234')",
        -1, &insert, nullptr);
    int run = 0;
    double spent = 0;
    for (auto _ : state) {
        ++run;
        const double cpu = benchsupport::ProcessCpuMs();
        // Both passes share one transaction, so the second sees the rows that the first inserted
        // although nothing is committed.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // The first pass finds nothing: 2,000 lines cost 6,000 look-ups and 2,000 inserts. In the
        // second each line is found by the first look-up, so it costs 2,000 look-ups and no
        // insert.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < 2000; ++i) {
                const QByteArray fitid = QStringLiteral("SQL%1-%2").arg(run).arg(i).toUtf8();
                bool known = false;
                for (sqlite3_stmt* s : statements) {
                    // SQLite copies the fitid, whose buffer lasts for one turn of the loop; the
                    // literals below live as long as the program and need no copy.
                    sqlite3_bind_text(s, 1, fitid.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(s, 2, "CHECKING", -1, SQLITE_STATIC);
                    sqlite3_bind_text(s, 3, "111", -1, SQLITE_STATIC);
                    sqlite3_bind_text(s, 4, "1234", -1, SQLITE_STATIC);
                    // count(*) returns a row even when nothing matches, so the count has to be
                    // read to tell a known line from a new one.
                    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) > 0)
                        known = true;
                    // Before the break, so that a statement which found the line is also reset;
                    // otherwise the next line could not bind to it.
                    sqlite3_reset(s);
                    if (known)
                        break;
                }
                if (!known) {
                    sqlite3_bind_text(insert, 1, fitid.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_step(insert);
                    sqlite3_reset(insert);
                }
            }
        // Takes the inserted rows out again, so each run meets the same table. It is inside the
        // measured time.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        spent += benchsupport::ProcessCpuMs() - cpu;
    }
    cpuMs()[{"sql", int(state.range(0))}] = spent / double(state.iterations());
    // The statements are finalised first, because sqlite3_close refuses to close a connection that
    // still has some.
    for (sqlite3_stmt* s : statements)
        sqlite3_finalize(s);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

} // namespace

// main looks the figures up by these same two sizes.
BENCHMARK(BM_SessionStore)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainSql)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Keeps Qt's standard locations apart from the user's own files while the benchmark runs.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir logs;
    DebugSetLogsFolder(logs.filePath(QStringLiteral("Logs")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& ms = cpuMs();
    for (int downloads : {50000, 100000}) {
        const double session = ms[{"session", downloads}], sql = ms[{"sql", downloads}];
        // A benchmark left out by a filter has 0 here; its line is skipped and nothing is divided
        // by 0.
        if (session > 0 && sql > 0)
            std::printf(
                "%6d stored downloads: the session %6.1f ms CPU, plain SQL %6.1f ms CPU: %.1fx (aim: at most "
                "3x)\n",
                downloads, session, sql, session / sql);
    }
    // Compares the session with itself at the two sizes: 300 ms and then 330 ms would print 1.10x.
    if (ms[{"session", 50000}] > 0 && ms[{"session", 100000}] > 0)
        std::printf("the session with the stored downloads doubled: %.2fx (aim: no growth, 1x)\n",
                    ms[{"session", 100000}] / ms[{"session", 50000}]);
    return 0;
}
