// Reconciling a bank account of 2,000, 5,000, 10,000 and 20,000 uncleared lines (checks and deposits, one
// store transaction to write them): the time to open the reconciliation (both lists and the opening
// balance), to Mark All (one store transaction) and to Reconcile Now (every line reconciled in one
// commit, the full report stored), with the store's requests and the process's CPU time for each step,
// and beside them the plain SQL floor of a mark (the same lines' state written by a prepared statement).
// Each step should grow at most linearly with the lines.
//
// The company file's folder is TF_BENCH_DIR; without it, a private temporary folder. TF_BENCH_COUNT
// lowers the largest file for a quick run; TF_BENCH_PROFILE_STEP samples one step (BenchClock.h).

#include "support/BankLines.h"
#include "support/BenchClock.h"
#include "support/BenchCompany.h"
#include "support/BridgeDocument.h"

#include "core/base/RunLoop.h"
#include "objects/DisplayOrder.h"
#include "objects/StoreSaveBridge.h"
#include "registers/Recon.h"
#include "store/Store.h"
#include "store/StoreValues.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using testsupport::BridgeDocument;

using benchsupport::money;

// No window; the report is not printed, only stored.
class BenchHost : public ReconHost {
public:
    bool openWindow(std::unique_ptr<ReconData>) override { return true; }
    void warn(int16_t, int16_t) override {}
    bool askAdjustment(ReconData&, ReconAdjData&) override { return false; }
    bool askReport(ReconData&, ReconRptPrompt&) override { return false; }
};

// TF_BENCH_PROFILE_STEP ("mark" or "finish") names the step a waiting profiler samples.
void profile(const char* step, const char* command) {
    if (qgetenv("TF_BENCH_PROFILE_STEP") == step)
        benchsupport::Profiler(command);
}

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

struct Result {
    int lines = 0;
    double open = 0, markAll = 0, finish = 0, floor = 0;
    double markCpu = 0, finishCpu = 0;
    qint64 openFetches = 0, markFetches = 0, finishFetches = 0;
    bool ok = false;
};

Result measure(benchsupport::BenchCompany& company, int count) {
    Result r;
    r.lines = count;
    store::Store& st = company.doc->managedObjectContext()->store();
    QElapsedTimer t;
    qint64 before = st.fetchCount();
    t.start();
    std::unique_ptr<ReconData> data = ReconNew(1);
    r.open = msSince(t);
    r.openFetches = st.fetchCount() - before;
    if (!data || !data->creditList || !data->debitList ||
        int(data->creditList->count + data->debitList->count) != count) {
        std::fprintf(stderr, "the reconciliation lists the wrong lines\n");
        return r;
    }
    before = st.fetchCount();
    double cpu = benchsupport::ProcessCpuMs();
    t.restart();
    profile("mark", "enable");
    ReconToggleAll(*data, true);
    profile("mark", "disable");
    r.markAll = msSince(t);
    r.markCpu = benchsupport::ProcessCpuMs() - cpu;
    r.markFetches = st.fetchCount() - before;
    ReconSetEndBal(*data, data->cleared);
    before = st.fetchCount();
    cpu = benchsupport::ProcessCpuMs();
    t.restart();
    profile("finish", "enable");
    r.ok = ReconFinish(*data) == 0;
    profile("finish", "disable");
    r.finish = msSince(t);
    r.finishCpu = benchsupport::ProcessCpuMs() - cpu;
    r.finishFetches = st.fetchCount() - before;
    return r;
}

// The plain SQL floor of a mark: the reconciled lines' keys read and each line's state, version and
// modification date written by one prepared statement, in one transaction on a connection of its own.
double plainMark(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return 0;
    }
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::vector<sqlite3_int64> keys;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT Z_PK FROM ZTARGS WHERE ZCLEARED = 2", -1, &s, nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "UPDATE ZTARGS SET Z_OPT = Z_OPT + 1, ZCLEARED = 1, ZTFMODDATE = ? WHERE Z_PK = ?",
                       -1, &s, nullptr);
    const double now = store::dates::toStoreSeconds(QDateTime::currentDateTimeUtc());
    for (sqlite3_int64 key : keys) {
        sqlite3_bind_double(s, 1, now);
        sqlite3_bind_int64(s, 2, key);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = msSince(t);
    sqlite3_close(db);
    return keys.empty() ? 0 : ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TxListInit();
    TxListInitMod();
    BenchHost host;
    SetReconHost(&host);
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("reconbench"));
    const int largest = benchsupport::BenchLineCount(20000);
    const DateType today = GetSystemDate();
    std::vector<Result> results;
    for (int count : {2000, 5000, 10000, 20000}) {
        if (count > largest)
            break;
        benchsupport::BenchCompany company;
        company.path = temp.filePath(QStringLiteral("recon%1.tfcompany").arg(count));
        EdListForgetMakers();
        benchsupport::RegisterPlainLists();
        if (!company.open())
            return 1;
        company.insertAccounts({{1, 0, 0}, {5, 13, 0}, {3, 10, 0}, {13, 9, 1}});
        company.context().save();
        benchsupport::FillBankLines(
            company.doc->connection(),
            {count, [count, today](int n) { return DateSub(today, 1 + (count - n) * 300 / count); }});
        company.close();
        if (!company.open())
            return 1;
        BridgeDocument document(*company.doc);
        objects::StoreSaveBridge bridge(document);
        bridge.observeCoreDataContextNotifications();
        results.push_back(measure(company, count));
        bridge.removeObserverCoreDataContextNotifications();
        RunLoop::drainDeferred();
        company.close();
        results.back().floor = plainMark(company.path);
    }
    std::printf("%8s %10s %10s %10s %10s %10s %10s %10s %8s %8s %8s %4s %10s %8s\n", "lines", "open ms",
                "mark ms", "mark cpu", "finish ms", "fin cpu", "us/l mark", "us/l fin", "f/open", "f/mark",
                "f/finish", "ok", "floor ms", "mark/fl");
    for (const Result& r : results)
        std::printf(
            "%8d %10.2f %10.2f %10.2f %10.2f %10.2f %10.3f %10.3f %8lld %8lld %8lld %4s %10.2f %8.1f\n",
            r.lines, r.open, r.markAll, r.markCpu, r.finish, r.finishCpu, r.markAll * 1000 / r.lines,
            r.finish * 1000 / r.lines, (long long)r.openFetches, (long long)r.markFetches,
            (long long)r.finishFetches, r.ok ? "yes" : "NO", r.floor,
            r.floor > 0 ? r.markAll / r.floor : 0.0);
    if (results.size() >= 2) {
        const Result& a = results.front();
        const Result& b = results.back();
        std::printf(
            "per line, largest / smallest: open %.2f, mark all %.2f, finish %.2f (target at most 1.5)\n",
            (b.open / b.lines) / (a.open / a.lines), (b.markAll / b.lines) / (a.markAll / a.lines),
            (b.finish / b.lines) / (a.finish / a.lines));
    }
    SetReconHost(nullptr);
    TxListTermMod();
    TxListFini();
    return 0;
}
