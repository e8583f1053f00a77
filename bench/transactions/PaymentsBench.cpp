// Building the receive-payments rows of a customer with 2,000 open invoices, and the Payments to Deposit
// list of 5,000 payments waiting in undeposited funds, each against a plain SQL query of the same lines, in
// company files of 10k, 30k and 100k lines (the rest are other customers' paid-up invoices). For each file
// it times both lists and both queries, checks once that the counts agree, and reports the time per row.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT lowers the largest file for a quick run.

#include "support/BenchCompany.h"

#include "app/document/TFCompanyFileDoc.h"
#include "prefs/Prefs.h"
#include "sales/payments/AppPayModel.h"
#include "sales/payments/Deposit.h"
#include "store/Context.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransView.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

using benchsupport::money;

constexpr int16_t kBank = 1;
constexpr int16_t kReceivables = 2;
constexpr int16_t kIncome = 3;
constexpr int16_t kUndeposited = 8;
// Customer 1 gets open invoices only; the payments and paid-up invoices go to customers 2 to 20,
// so this customer's row count does not change as the file grows.
constexpr int16_t kBusyCustomer = 1;
constexpr int kOpenInvoices = 2000;
constexpr int kWaitingPayments = 5000;

// Months are cut to 28 days so that every date exists in any month; n = 30 gives day 3 of month 2,
// and the dates repeat after 336 transactions.
DateType dateOf(int n) {
    return DateType(1 + n % 28, 1 + (n / 28) % 12, 112);
}

// One stored transaction of two lines, written as recording writes them.
void put(TFConnection& connection, int16_t view, int16_t source, int16_t other, int16_t name, int64_t cents,
         int n, bool closed) {
    // All three numbers are taken before anything is written, because the first line stores the
    // second's number in nextTarg and both lines store the master's.
    const uint32_t master = TransNextRecNum();
    const uint32_t first = TransNextRecNum();
    const uint32_t second = TransNextRecNum();
    for (int i = 0; i < 2; ++i) {
        Target line;
        line.view = view;
        line.date = dateOf(n);
        line.isSource = i == 0;
        line.accnt = i == 0 ? source : other;
        line.siblingAccnt = i == 0 ? other : source;
        // The two lines carry opposite amounts, so the transaction sums to zero.
        line.amount = money(i == 0 ? cents : -cents);
        // Only the source line of an unpaid transaction has an open balance; paid, by contrast, is
        // set alike on both lines.
        line.openBalance = money(closed || i != 0 ? 0 : cents);
        line.paid = closed;
        line.name = name;
        line.master = int32_t(master);
        line.nextTarg = i == 0 ? int32_t(second) : 0;
        TargWrite(connection, i == 0 ? first : second, line, false);
    }
    Master m;
    m.date = dateOf(n);
    m.firstTarg = int32_t(first);
    MasterWrite(connection, master, m);
}

// The busy customer's open invoices and the waiting payments first, then paid-up invoices of others.
int fill(TFConnection& connection, int from, int upToLines) {
    int lines = from;
    // Two lines make one transaction, so half the line count is the next transaction's number: a
    // file of 10,000 lines resumes at n = 5,000. This needs an even `from`; an odd `upToLines` is
    // passed by one line, and the returned count includes it.
    for (int n = from / 2; lines < upToLines;) {
        store::BeginTransaction(connection);
        for (int k = 0; k < 1000 && lines < upToLines; ++k, ++n) {
            // The kind depends on n alone, so filling in several calls gives the same sequence as
            // one call. The first 10,000 lines hold 2,000 open invoices and 3,000 payments; all
            // 5,000 payments are in once the file reaches 14,000 lines.
            if (n < kOpenInvoices)
                put(connection, 4, kReceivables, kIncome, kBusyCustomer, 10000 + n, n, false);
            else if (n < kOpenInvoices + kWaitingPayments)
                put(connection, 7, kUndeposited, kReceivables, int16_t(2 + n % 19), 5000, n, false);
            else
                put(connection, 4, kReceivables, kIncome, int16_t(2 + n % 19), 10000, n, true);
            lines += 2;
        }
        store::EndTransaction(connection, true);
    }
    return lines;
}

// Counts the rows of a query over its own read-only connection. Opening the file and preparing the
// statement fall inside the caller's timing.
size_t plainCount(const QString& path, const char* sql, int accnt, int name) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    size_t rows = 0;
    // A statement that cannot be prepared leaves the count at 0, which shows up as a mismatch when
    // the engine found rows.
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(s, 1, accnt);
        sqlite3_bind_int(s, 2, name);
        while (sqlite3_step(s) == SQLITE_ROW)
            ++rows;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// Lines refer to accounts and names by Z_PK, so the joins are needed to select by record number.
// The test for a positive amount keeps out the credit side of a transaction.
const char* kOpenInvoicesSql =
    "SELECT t.Z_PK, t.ZDATE, t.ZAMOUNT, t.ZOPENBALANCE FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO "
    "JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO WHERE a.ZRECNUM = ?1 AND n.ZRECNUM = ?2 AND t.ZPAID = 0 "
    "AND t.ZAMOUNT > 0 ORDER BY t.ZDATE";
// The condition ?2 = ?2 holds for any bound number; it gives this query the same two parameters as
// the other, so plainCount can serve both.
const char* kWaitingSql = "SELECT t.Z_PK, t.ZDATE, t.ZAMOUNT FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = "
                          "t.ZACCNTMO WHERE a.ZRECNUM = ?1 AND ?2 = ?2 AND t.ZCLEARED <> 2 ORDER BY t.ZDATE";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount();
    // Declared before the company, so the folder outlives it and is removed last.
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfpaymentsbench"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    benchsupport::InitRecordingEngine();
    benchsupport::SetAdminUser();
    PrefGetPref()->setAutoApply(false);

    benchsupport::BenchCompany company;
    company.path = temp.filePath(QStringLiteral("Payments.tf2012"));
    if (!company.open())
        return 1;
    company.insertAccounts({{kBank, 0, 0}, {kReceivables, 1, 0}, {kIncome, 10, 0}, {kUndeposited, 2, 5}});
    company.insertCustomers(20);
    company.context().save();
    int lines = 0;
    std::printf("%8s %6s %10s %10s %8s %6s %10s %10s %8s\n", "lines", "open", "engine ms", "plain ms",
                "ratio", "wait", "engine ms", "plain ms", "ratio");
    for (int checkpoint : {10000, 30000, 100000}) {
        // One file grows through the checkpoints; each pass adds only the lines still lacking.
        const int upTo = std::min(checkpoint, total);
        {
            // The inner block ends this connection's scope before the company is closed and
            // reopened for the measurements.
            auto connection = store::TFCoreDataAccessHelper::newEditConnection();
            lines = fill(*connection, lines, upTo);
        }
        company.close();
        if (!company.open())
            return 1;
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        AppPay pay;
        size_t open = 0;
        // The setup is part of the timed function, so every run starts from AppPayInit and sets
        // the customer and account again before building the list.
        const double payMs = benchsupport::BestOf3([&] {
            AppPayInit(pay);
            pay.isNew = true;
            pay.name = kBusyCustomer;
            pay.accnt = kReceivables;
            AppPayInitList(pay, *connection);
            open = pay.invoices.size();
        });
        size_t plainOpen = 0;
        const double plainPayMs = benchsupport::BestOf3(
            [&] { plainOpen = plainCount(company.path, kOpenInvoicesSql, kReceivables, kBusyCustomer); });
        TransType deposit;
        deposit.SetTotTargets(0);
        SelPayToDep sel;
        const double depMs = benchsupport::BestOf3([&] { PayToDepBuild(*connection, deposit, sel); });
        size_t plainWaiting = 0;
        // The name argument has no effect on this query, so 0 will do.
        const double plainDepMs = benchsupport::BestOf3(
            [&] { plainWaiting = plainCount(company.path, kWaitingSql, kUndeposited, 0); });
        // The check compares row counts only, not amounts or order; either list differing marks
        // the line.
        std::printf("%8d %6zu %10.2f %10.2f %8.2f %6zu %10.2f %10.2f %8.2f%s\n", lines, open, payMs,
                    plainPayMs, payMs / plainPayMs, sel.rows.size(), depMs, plainDepMs, depMs / plainDepMs,
                    open == plainOpen && sel.rows.size() == plainWaiting ? "" : "  DIFFERENT");
        // With a total of 20,000 the second pass stops at 20,000 lines and ends the loop; a third
        // would measure the same file again.
        if (upTo >= total)
            break;
    }
    company.close();
    TEditTermMod();
    return 0;
}
