// The general ledger (42) and transactions by account (19) over all dates on books of 10,000, 30,000 and
// 100,000 bank transactions: generation (the list's search and its ordered read with running balances)
// and the first screenful of 50 lines built through the render callback, beside a plain SQL query of the
// same lines by account (their counts and sums checked equal). Goal: the cost per line does not rise
// from 10k to 100k. At each size, one journal entry recorded between two accounts of 200 lines each while
// the general ledger is open: the time the open ledger's in-place update takes (its node's later lines,
// the node chain), which should not grow with the books. Then the A/R ageing summary (12) over as many
// open receivables (goal 0.3 s at 100k, warm: the second of two runs). The profit and loss (0) and the
// balance sheet (1) over all dates are generated at each size too, beside one plain GROUP BY by account
// over the same lines (the floor) and their ratio. Run by hand: bench_trans_report
// [TF_BENCH_COUNT=...] [TF_BENCH_AGEING_ONLY=1] [TF_BENCH_STATEMENTS_ONLY=1 TF_BENCH_STATEMENT_RUNS=n]
// [TF_BENCH_COMPARE_READS=1] [TF_BENCH_FIELD_TABLE=1] [TF_BENCH_AGEING_RUNS=n TF_BENCH_PERF_CTL=fifo].

#include "reports/center/StdReportTables.h"
#include "support/BankLines.h"
#include "support/BenchClock.h"
#include "support/BenchCompany.h"
#include "support/BridgeDocument.h"
#include "support/UpkeepClock.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/RunLoop.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "objects/StoreSaveBridge.h"
#include "records/TargetRows.h"
#include "reports/axes/SummaryLists.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "reports/kinds/TransReports.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListNotices.h"
#include "transactions/txlist/TxListUpkeep.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

int64_t cents(BalType b) {
    return int64_t(std::llround(Bal2Double(b) * 100));
}

// account -> (lines, cents) from the store file.
std::map<int, std::pair<int64_t, int64_t>> plainByAccount(const QString& path) {
    std::map<int, std::pair<int64_t, int64_t>> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    const char* sql =
        "SELECT a.ZRECNUM, COUNT(*), SUM(CAST(ROUND(CAST(t.ZAMOUNT AS REAL) * 100) AS INTEGER)) "
        "FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO GROUP BY a.ZRECNUM "
        "ORDER BY a.ZRECNUM";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            out[sqlite3_column_int(s, 0)] = {sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2)};
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

struct Run {
    double generate = 0, screen = 0;
    bool equal = false;
};

Run runReport(int16_t id, const QString& path) {
    Run run;
    auto report = std::make_unique<ReportDefType>();
    const DateCritType allDates{};
    if (!CreateNewReport(report.get(), id, QString(), &allDates, nullptr, nullptr))
        return run;
    QElapsedTimer t;
    t.start();
    if (!GenReport(report.get()))
        return run;
    AllocReportCells(report.get());
    BuildTransReportTxList(report.get());
    run.generate = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    int built = 0;
    TransLine line;
    for (const Node& n : report->rowTree->nodes) {
        for (uint32_t i = 0; i < n.txCount && built < 50 && n.firstChild < 0; ++i, ++built) {
            TransFill fill;
            fill.nodeId = n.index;
            fill.lineIndex = int32_t(i);
            FillInTransLine(report->tree.get(), fill, line);
        }
    }
    run.screen = double(t.nsecsElapsed()) / 1e6;
    const auto plain = plainByAccount(path);
    run.equal = !plain.empty();
    for (const auto& [account, figures] : plain) {
        const int32_t node =
            size_t(account) < report->rowTree->index.size() ? report->rowTree->index[size_t(account)] : -1;
        if (node < 0 || int64_t(report->rowTree->nodes[size_t(node)].txCount) != figures.first ||
            cents(GetBalFromArray(report.get(), node, kTxSlotAmount, 0)) != figures.second)
            run.equal = false;
    }
    report->Teardown();
    return run;
}

// Open receivables of the 50 customers against income account 3, due over the last 200 days.
void fillReceivables(TFConnection& connection, int from, int to) {
    store::BeginTransaction(connection);
    for (int n = from; n < to; ++n) {
        const DateType date = DateSub(GetSystemDate(), 30 + n % 200);
        const uint32_t master = TransNextRecNum();
        const uint32_t first = TransNextRecNum(), second = TransNextRecNum();
        for (int i = 0; i < 2; ++i) {
            Target line;
            line.view = 8;
            line.date = date;
            line.dueDate = DateAdd(date, 30);
            line.isSource = i == 0;
            line.accnt = i == 0 ? 2 : 3;
            line.siblingAccnt = i == 0 ? 3 : 2;
            line.name = int16_t(1 + n % 50);
            const int64_t c = 10000 + n % 7000;
            line.amount = benchsupport::money(i == 0 ? c : -c);
            if (i == 0)
                line.openBalance = line.amount; // nothing paid yet
            line.master = int32_t(master);
            line.nextTarg = i == 0 ? int32_t(second) : 0;
            TargWrite(connection, i == 0 ? first : second, line, false);
        }
        Master m;
        m.date = date;
        m.firstTarg = int32_t(first);
        MasterWrite(connection, master, m);
    }
    store::EndTransaction(connection, true);
}

// A made summary report generated and populated; ms, or -1 when it could not be generated.
double populated(ReportDefType* report) {
    QElapsedTimer t;
    t.start();
    if (!GenReport(report))
        return -1;
    AllocReportCells(report);
    RepInitSummaryNodes(report);
    RepGetSummaryTxs(report);
    return double(t.nsecsElapsed()) / 1e6;
}

// The ageing summary's generation and population in ms; `placed` the total it shows in cents, `cpu` its
// processor time in ms.
double ageingSummary(int64_t* placed = nullptr, double* cpu = nullptr) {
    auto report = std::make_unique<ReportDefType>();
    if (!CreateNewReport(report.get(), 12, QString(), nullptr, nullptr, nullptr))
        return -1;
    const double startedCpu = benchsupport::ProcessCpuMs();
    const double ms = populated(report.get());
    if (cpu)
        *cpu = benchsupport::ProcessCpuMs() - startedCpu;
    if (ms < 0)
        return -1;
    if (placed) {
        // Every customer's ageing columns (totals are the recalculation's, not measured here).
        *placed = 0;
        const NodeTreeType& rows = *report->rowTree;
        for (int32_t r = 0; r < rows.count(); ++r)
            for (int32_t c = 1; rows.nodes[size_t(r)].firstChild < 0 && c < report->colTree->count(); ++c)
                *placed += cents(GetBalFromArray(report.get(), r, c, 0));
    }
    report->Teardown();
    return ms;
}

// A summary statement over all dates (the profit and loss 0, the balance sheet 1): generation and
// population in ms, warm (the median of five runs after a first one); `cpu` the median of their
// processor time (steadier than the clock on a loaded machine).
double statement(int16_t id, double* cpu = nullptr) {
    std::vector<double> runs, cpus;
    for (int run = 0; run < 6; ++run) {
        auto report = std::make_unique<ReportDefType>();
        DateCritType all;
        all.code = kDTCritAll;
        if (!CreateNewReport(report.get(), id, QString(), &all, nullptr, nullptr))
            return -1;
        const double startedCpu = benchsupport::ProcessCpuMs();
        const double ms = populated(report.get());
        const double usedCpu = benchsupport::ProcessCpuMs() - startedCpu;
        report->Teardown();
        if (run > 0) {
            runs.push_back(ms);
            cpus.push_back(usedCpu);
        }
    }
    std::sort(runs.begin(), runs.end());
    std::sort(cpus.begin(), cpus.end());
    if (cpu)
        *cpu = cpus[cpus.size() / 2];
    return runs[runs.size() / 2];
}

// Journal entries between the two small accounts 6 and 7, dated over the books' years.
void fillSmallAccounts(TFConnection& connection, int count) {
    store::BeginTransaction(connection);
    for (int n = 0; n < count; ++n) {
        const DateType date(1 + n % 28, 1 + n % 12, 120 + n % 6);
        const uint32_t master = TransNextRecNum();
        const uint32_t first = TransNextRecNum(), second = TransNextRecNum();
        for (int i = 0; i < 2; ++i) {
            Target line;
            line.view = 8;
            line.date = date;
            line.isSource = i == 0;
            line.accnt = i == 0 ? 6 : 7;
            line.siblingAccnt = i == 0 ? 7 : 6;
            line.amount = benchsupport::money(i == 0 ? 4000 : -4000);
            line.master = int32_t(master);
            line.nextTarg = i == 0 ? int32_t(second) : 0;
            TargWrite(connection, i == 0 ? first : second, line, false);
        }
        Master m;
        m.date = date;
        m.firstTarg = int32_t(first);
        MasterWrite(connection, master, m);
    }
    store::EndTransaction(connection, true);
}

benchsupport::UpkeepClock* gClock = nullptr;

struct OneLine {
    double upkeepMs = -1;
    uint32_t nodeLines = 0;
    bool moved = false; // the node's later balances and its total followed
};

// The general ledger open over all dates; one journal entry of 25.00 from account 7 to account 6 in the
// middle of their years, recorded as the program records it; the ledger's update in place, timed.
OneLine oneLine(benchsupport::BenchCompany& company) {
    OneLine out;
    testsupport::BridgeDocument document(*company.doc);
    auto bridge = std::make_unique<objects::StoreSaveBridge>(document);
    bridge->observeCoreDataContextNotifications();
    TxListInit();
    auto report = std::make_unique<ReportDefType>();
    const DateCritType allDates{};
    if (CreateNewReport(report.get(), 42, QString(), &allDates, nullptr, nullptr) &&
        GenReport(report.get())) {
        AllocReportCells(report.get());
        BuildTransReportTxList(report.get());
        const NodeTreeType& rows = *report->rowTree;
        const int32_t node = size_t(6) < rows.index.size() ? rows.index[6] : -1;
        const int64_t before = node >= 0 ? cents(GetBalFromArray(report.get(), node, kTxSlotAmount, 0)) : 0;
        std::unique_ptr<TEditType> e = NewTEditType();
        e->view = e->oldView = 8;
        TransType& t = *e->newT;
        t.date = DateType(15, 6, 122);
        t.SetTotTargets(1);
        t.targs[0].accnt = 6;
        t.targs[0].amount = benchsupport::money(2500);
        t.targs[1].accnt = 7;
        t.targs[1].amount = benchsupport::money(-2500);
        t.numAccntTargs = 1;
        auto edit = store::TFCoreDataAccessHelper::newEditConnection();
        gClock->total = 0;
        if (RecordTrans(*edit, *e, false) > 0 && node >= 0) {
            RunLoop::drainDeferred();
            out.upkeepMs = double(gClock->total) / 1e6;
            out.nodeLines = rows.nodes[size_t(node)].txCount;
            out.moved = cents(GetBalFromArray(report.get(), node, kTxSlotAmount, 0)) == before + 2500;
        }
        // Taken out again, so that every size finds the two accounts as they were.
        const int32_t master = e->newT->targs[0].master;
        if (master > 0)
            RemoveTrans(*edit, uint32_t(master));
        RunLoop::drainDeferred();
        edit.reset();
    }
    report->Teardown();
    report.reset();
    TxListFini();
    bridge.reset();
    RunLoop::drainDeferred();
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tftxreportbench"));
    if (!temp.isValid())
        return 1;
    temp.setAutoRemove(!qEnvironmentVariableIsSet("TF_BENCH_KEEP"));
    // TF_BENCH_FIELD_TABLE=1: lines are read through the field table, as before the direct reads.
    TargetRowReader::directReads() = !qEnvironmentVariableIsSet("TF_BENCH_FIELD_TABLE");
    benchsupport::InitRecordingEngine();
    // The program's own account and name lists: the ageing summary chooses the receivables accounts by their
    // type and the customers by their kind.
    EdListRegisterAccntKind();
    EdListRegisterNameKinds();
    ReportInitMod();
    benchsupport::SetAdminUser();
    benchsupport::UpkeepClock clock;
    gClock = &clock;
    TxListAddNoticeListener(&clock.open);
    TxListInitMod();
    TxListAddNoticeListener(&clock.close);

    benchsupport::BenchCompany company;
    company.path = temp.filePath(QStringLiteral("TxReport.tf2012"));
    if (!company.open())
        return 1;
    benchsupport::SeedBankCompany(company.context(), 12, 50);
    company.insertAccounts({{9, 9, 8}, {2, 1, 0}, {6, 12, 0}, {7, 12, 0}}); // and two small expense accounts
    company.context().save();
    {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        fillSmallAccounts(*connection, 200);
    }
    int filled = 0;
    // TF_BENCH_AGEING_ONLY=1: the books are filled, only the ageing summary is measured (for profiling).
    const bool onlyAgeing = qEnvironmentVariableIntValue("TF_BENCH_AGEING_ONLY") != 0;
    // TF_BENCH_STATEMENTS_ONLY=1: only the profit and loss and the balance sheet, the profit and loss run
    // TF_BENCH_STATEMENT_RUNS more times (for profiling).
    const bool onlyStatements = qEnvironmentVariableIntValue("TF_BENCH_STATEMENTS_ONLY") != 0;
    // TF_BENCH_COMPARE_READS=1: each statement also with its lines read through the field table.
    const bool compareReads = qEnvironmentVariableIntValue("TF_BENCH_COMPARE_READS") != 0;
    std::printf("%8s %6s %12s %12s %12s %6s\n", "lines", "report", "generate ms", "us per line", "screen ms",
                "equal");
    for (int checkpoint : {10000, 30000, 100000}) {
        const int upTo = std::min(checkpoint, total);
        if (upTo > filled) {
            auto connection = store::TFCoreDataAccessHelper::newEditConnection();
            benchsupport::BankLines more;
            more.count = upTo - filled;
            more.names = 50;
            more.date = [](int n) { return DateType(1 + n % 28, 1 + (n / 28) % 12, 120 + n / 336 % 6); };
            benchsupport::FillBankLines(*connection, more);
            filled = upTo;
        }
        if (onlyAgeing)
            continue;
        company.close();
        if (!company.open())
            return 1;
        for (int run = onlyStatements ? qEnvironmentVariableIntValue("TF_BENCH_STATEMENT_RUNS") : 0; run > 1;
             --run)
            statement(0);
        for (int16_t id : {int16_t(42), int16_t(19)}) {
            if (onlyStatements)
                break;
            const Run r = runReport(id, company.path);
            std::printf("%8d %6d %12.1f %12.2f %12.2f %6s\n", filled * 2, id, r.generate,
                        r.generate * 1000.0 / (filled * 2), r.screen, r.equal ? "yes" : "NO");
        }
        // The floor: one plain GROUP BY by account over the same lines.
        const double floor = benchsupport::BestOf3([&] { plainByAccount(company.path); });
        for (int16_t id : {int16_t(0), int16_t(1)}) {
            double cpu = 0;
            const double ms = statement(id, &cpu);
            std::printf("%8d %6d %12.1f %12.2f %12s %6s  (GROUP BY %.1f ms, %.1fx; cpu %.1f ms)\n",
                        filled * 2, id, ms, ms * 1000.0 / (filled * 2), "-", "-", floor, ms / floor, cpu);
            if (compareReads) {
                // The same statement with its lines read through the field table.
                TargetRowReader::directReads() = false;
                const double table = statement(id, &cpu);
                TargetRowReader::directReads() = true;
                std::printf("%8d %6d %12.1f %12.2f   (field table; cpu %.1f ms)\n", filled * 2, id, table,
                            table * 1000.0 / (filled * 2), cpu);
            }
        }
        if (onlyStatements) {
            if (upTo >= total)
                break;
            continue;
        }
        const OneLine one = oneLine(company);
        std::printf("%8d one line into a node of %u lines: ledger update %.3f ms, balances %s\n", filled * 2,
                    one.nodeLines, one.upkeepMs, one.moved ? "followed" : "NOT FOLLOWED");
        if (upTo >= total)
            break;
    }
    // The ageing summary over as many open receivables as bank transactions.
    if (!onlyStatements) {
        {
            auto connection = store::TFCoreDataAccessHelper::newEditConnection();
            fillReceivables(*connection, 0, filled);
        }
        company.close();
        if (!company.open())
            return 1;
        ageingSummary();
        int64_t shown = 0;
        double warmCpu = 0;
        const double warm = ageingSummary(&shown, &warmCpu);
        // With TF_BENCH_PERF_CTL, the profile holds these runs only.
        benchsupport::Profiler("enable");
        std::vector<double> wall{warm}, cpu{warmCpu};
        for (int run = qEnvironmentVariableIntValue("TF_BENCH_AGEING_RUNS"); run > 1; --run) {
            double used = 0;
            wall.push_back(ageingSummary(nullptr, &used));
            cpu.push_back(used);
        }
        benchsupport::Profiler("disable");
        if (wall.size() > 1) {
            std::sort(wall.begin(), wall.end());
            std::sort(cpu.begin(), cpu.end());
            std::printf("A/R ageing summary, %zu warm runs: median %.1f ms, least %.1f ms (cpu median %.1f, "
                        "least %.1f ms)\n",
                        wall.size(), wall[wall.size() / 2], wall.front(), cpu[cpu.size() / 2], cpu.front());
        }
        // What the customers owe (names of even numbers are customers, the others vendors).
        int64_t owed = 0;
        for (int n = 0; n < filled; ++n)
            if ((1 + n % 50) % 2 == 0)
                owed += 10000 + n % 7000;
        std::printf("A/R ageing summary over %d receivables: %.1f ms warm (aim 300; cpu %.1f ms), total %s\n",
                    filled, warm, warmCpu, shown == owed ? "equal" : "NOT EQUAL");
    }
    company.close();
    TxListTermMod();
    TxListRemoveNoticeListener(&clock.open);
    TxListRemoveNoticeListener(&clock.close);
    return 0;
}
