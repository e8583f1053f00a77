// The journal (28) over all dates on books of 10,000, 30,000 and 100,000 bank transactions: generation (the
// rows, one per transaction, and the lines placed in them through the row map) beside a plain SQL query of
// the same lines (their transaction and line counts checked equal); goal: growth at most n log n from 10k
// to 100k. Then the stock status by item (89) over 1,000 inventory parts on the same books; goal: growth
// at most linear in the lines. And the check detail (115) over one year's checks, each check paying the line
// of the transaction before it (a link pair), beside a plain SQL count of the same checks; goal: growth at
// most n log n. Run by hand: bench_journal [TF_BENCH_COUNT=...].

#include "reports/center/StdReportTables.h"
#include "support/BankLines.h"
#include "support/BenchCompany.h"

#include "lists/kinds/EdListAccnt.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "reports/kinds/InventoryReports.h"
#include "reports/kinds/TransDetailReport.h"
#include "reports/kinds/TransReports.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kItems = 1000;

struct Plain {
    int64_t transactions = 0, lines = 0;
    double ms = 0;
};

Plain plainJournal(const QString& path) {
    Plain out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* s = nullptr;
    const char* sql = "SELECT ZMASTERMO, ZAMOUNT FROM ZTARGS ORDER BY ZDATE, ZMASTERMO";
    int64_t previous = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++out.lines;
            const int64_t master = sqlite3_column_int64(s, 0);
            if (master != previous)
                ++out.transactions;
            previous = master;
        }
    sqlite3_finalize(s);
    out.ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return out;
}

struct Run {
    double ms = 0;
    int64_t rows = 0, lines = 0;
};

Run journal() {
    Run run;
    auto report = std::make_unique<ReportDefType>();
    const DateCritType allDates{};
    if (!CreateNewReport(report.get(), 28, QString(), &allDates, nullptr, nullptr))
        return run;
    QElapsedTimer t;
    t.start();
    if (!GenReport(report.get()))
        return run;
    AllocReportCells(report.get());
    BuildTransReportTxList(report.get());
    run.ms = double(t.nsecsElapsed()) / 1e6;
    for (const Node& n : report->rowTree->nodes)
        if (n.type == 92) {
            ++run.rows;
            run.lines += n.txCount;
        }
    report->Teardown();
    return run;
}

// The checks of 2021: source lines below zero on a bank account.
Plain plainChecks(const QString& path) {
    Plain out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer t;
    t.start();
    const QDate base(2001, 1, 1);
    const int64_t from = base.daysTo(QDate(2021, 1, 1)) * 86400, to = base.daysTo(QDate(2022, 1, 1)) * 86400;
    sqlite3_stmt* s = nullptr;
    const char* sql = "SELECT l.ZMASTERMO FROM ZTARGS l JOIN ZACCOUNTS a ON a.Z_PK = l.ZACCNTMO "
                      "WHERE l.ZISSOURCE = 1 AND CAST(l.ZAMOUNT AS REAL) < 0 AND a.ZTYPE = 0 "
                      "AND l.ZDATE >= ?1 AND l.ZDATE < ?2";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(s, 1, from);
        sqlite3_bind_int64(s, 2, to);
        while (sqlite3_step(s) == SQLITE_ROW)
            ++out.transactions;
    }
    sqlite3_finalize(s);
    out.ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return out;
}

Run checkDetail() {
    Run run;
    auto report = std::make_unique<ReportDefType>();
    DateCritType year;
    year.code = 13;
    year.from = DateType(1, 1, 121);
    year.to = DateType(31, 12, 121);
    if (!CreateNewReport(report.get(), 115, QString(), &year, nullptr, nullptr))
        return run;
    QElapsedTimer t;
    t.start();
    if (!GenReport(report.get()))
        return run;
    AllocReportCells(report.get());
    report->tree->callback(report->tree.get(), 3, 0, 0);
    run.ms = double(t.nsecsElapsed()) / 1e6;
    for (int32_t c = report->rowTree->nodes[0].firstChild; c != -1;
         c = report->rowTree->nodes[size_t(c)].next)
        if (report->rowTree->nodes[size_t(c)].keyTrans != 0)
            ++run.rows;
    report->Teardown();
    return run;
}

double stockStatus(int64_t* rows) {
    auto report = std::make_unique<ReportDefType>();
    if (!CreateNewReport(report.get(), 89, QString(), nullptr, nullptr, nullptr))
        return -1;
    QElapsedTimer t;
    t.start();
    if (!GenReport(report.get()))
        return -1;
    AllocReportCells(report.get());
    BuildInvSummaryTxList(report.get());
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *rows = report->rowTree ? report->rowTree->count() : 0;
    report->Teardown();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfjournalbench"));
    if (!temp.isValid())
        return 1;
    benchsupport::InitRecordingEngine();
    // The program's own account list: the check detail chooses the bank accounts by their type.
    EdListRegisterAccntKind();
    ReportInitMod();
    benchsupport::SetAdminUser();

    benchsupport::BenchCompany company;
    company.path = temp.filePath(QStringLiteral("Journal.tf2012"));
    if (!company.open())
        return 1;
    benchsupport::SeedBankCompany(company.context(), 12, 50);
    company.insertAccounts({{9, 9, 8}, {4, 2, 0}, {6, 11, 0}});
    for (int n = 1; n <= kItems; ++n) {
        store::ObjectPtr o = company.context().insert(QStringLiteral("items"));
        o->setValue(u"recNum", n);
        o->setValue(u"type", 1);
        o->setValue(u"name", QStringLiteral("Part %1").arg(n, 4, 10, QLatin1Char('0')));
    }
    company.context().save();
    int filled = 0;
    std::printf("%8s %12s %12s %8s %12s %8s %14s %12s %8s %10s %8s\n", "lines", "journal ms", "us per line",
                "equal", "plain ms", "rows", "stock 1k ms", "checks ms", "checks", "plain ms", "equal");
    for (int checkpoint : {10000, 30000, 100000}) {
        const int upTo = std::min(checkpoint, total);
        if (upTo > filled) {
            auto connection = store::TFCoreDataAccessHelper::newEditConnection();
            benchsupport::BankLines more;
            more.count = upTo - filled;
            more.names = 50;
            more.date = [](int n) { return DateType(1 + n % 28, 1 + (n / 28) % 12, 120 + n / 336 % 6); };
            more.checksPayTheLineBefore = true;
            benchsupport::FillBankLines(*connection, more);
            filled = upTo;
        }
        company.close();
        if (!company.open())
            return 1;
        const Run j = journal();
        const Plain p = plainJournal(company.path);
        int64_t stockRows = 0;
        stockStatus(&stockRows);
        const double stock = stockStatus(&stockRows);
        const bool equal = j.rows == p.transactions && j.lines == p.lines;
        const Run c = checkDetail();
        const Plain pc = plainChecks(company.path);
        std::printf("%8d %12.1f %12.2f %8s %12.1f %8lld %14.1f %12.1f %8lld %10.1f %8s\n", filled * 2, j.ms,
                    j.ms * 1000.0 / (filled * 2), equal ? "yes" : "NO", p.ms,
                    static_cast<long long>(stockRows), stock, c.ms, static_cast<long long>(c.rows), pc.ms,
                    c.rows == pc.transactions ? "yes" : "NO");
        if (upTo >= total)
            break;
    }
    company.close();
    return 0;
}
