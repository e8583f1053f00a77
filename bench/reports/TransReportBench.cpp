// The general ledger (42) and transactions by account (19) over all dates on books of 10,000, 30,000 and
// 100,000 bank transactions: generation (the list's search and its ordered read with running balances)
// and the first screenful of 50 lines built through the render callback, beside a plain SQL query of the
// same lines by account (their counts and sums checked equal). Goal: the cost per line does not rise
// from 10k to 100k. Then the A/R ageing summary (12) over as many open receivables (goal 0.3 s at 100k,
// warm: the second of two runs). Run by hand: bench_trans_report [TF_BENCH_COUNT=...].

#include "support/BankLines.h"
#include "support/BenchCompany.h"

#include "app/TFCompanyFileDoc.h"
#include "reports/AxisTree.h"
#include "reports/Report.h"
#include "reports/ReportCells.h"
#include "reports/ReportDef.h"
#include "reports/ReportManager.h"
#include "reports/SummaryLists.h"
#include "reports/TransReports.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/TransIO.h"
#include "transactions/TransView.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>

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

// The ageing summary's generation and population; ms, and the lines it placed.
double ageingSummary(uint32_t* placed = nullptr) {
    auto report = std::make_unique<ReportDefType>();
    if (!CreateNewReport(report.get(), 12, QString(), nullptr, nullptr, nullptr))
        return -1;
    QElapsedTimer t;
    t.start();
    if (!GenReport(report.get()))
        return -1;
    AllocReportCells(report.get());
    RepInitSummaryNodes(report.get());
    RepGetSummaryTxs(report.get());
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (placed)
        *placed = report->colTree && report->colTree->count() ? report->colTree->nodes[0].txCount : 0;
    report->Teardown();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tftxreportbench"));
    if (!temp.isValid())
        return 1;
    benchsupport::InitRecordingEngine();
    ReportInitMod();
    benchsupport::SetAdminUser();

    benchsupport::BenchCompany company;
    company.path = temp.filePath(QStringLiteral("TxReport.tf2012"));
    if (!company.open())
        return 1;
    benchsupport::SeedBankCompany(company.context(), 12, 50);
    company.insertAccounts({{9, 9, 8}, {2, 1, 0}}); // retained earnings, receivables
    company.context().save();
    int filled = 0;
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
        company.close();
        if (!company.open())
            return 1;
        for (int16_t id : {int16_t(42), int16_t(19)}) {
            const Run r = runReport(id, company.path);
            std::printf("%8d %6d %12.1f %12.2f %12.2f %6s\n", filled * 2, id, r.generate,
                        r.generate * 1000.0 / (filled * 2), r.screen, r.equal ? "yes" : "NO");
        }
        if (upTo >= total)
            break;
    }
    // The ageing summary over as many open receivables as bank transactions.
    {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        fillReceivables(*connection, 0, filled);
    }
    company.close();
    if (!company.open())
        return 1;
    ageingSummary();
    uint32_t placed = 0;
    const double warm = ageingSummary(&placed);
    std::printf("A/R ageing summary over %d receivables: %.1f ms warm (aim 300), %u lines placed\n", filled,
                warm, placed);
    company.close();
    return 0;
}
