// Pay bills on company files of 10,000, 30,000 and 100,000 lines holding up to 10,000 open bills of 200
// vendors (the other lines are bills already paid): opening the pay-bills list with every bill shown, and
// one save paying 1,000 bills (five of each vendor), each against a plain SQL read of the same lines. The
// open should stay within 5 times its query and grow linearly with the lines; the save linearly with the
// bills it pays.
//
// The company file's folder is TF_BENCH_DIR; without it, a private temporary folder. TF_BENCH_COUNT lowers
// the largest file for a quick run.

#include "support/BenchCompany.h"

#include "prefs/Prefs.h"
#include "purchases/PayBill.h"
#include "purchases/PayBillRecord.h"
#include "store/Context.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using benchsupport::money;

constexpr int kVendors = 200;
constexpr int kOpenBills = 10000;
constexpr int kPaidAtOnce = 1000;
constexpr int16_t kBank = 1;
constexpr int16_t kPayable = 4;
constexpr int16_t kExpense = 7;

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

struct Company : benchsupport::BenchCompany {
    void seed() {
        insertAccounts({{kBank, 0, 0}, {kPayable, 5, 3}, {kExpense, 12, 0}});
        for (int n = 1; n <= kVendors; ++n) {
            store::ObjectPtr o = context().insert(QStringLiteral("names"));
            o->setValue(u"recNum", n);
            o->setValue(u"type", 1);
            o->setValue(u"name", QStringLiteral("V%1").arg(n, 3, 10, QLatin1Char('0')));
        }
        context().save();
    }
};

// Bills of two lines (payable, expense) from `from` up to `lines` lines; the first kOpenBills are open,
// the rest already paid.
int fill(TFConnection& connection, int from, int lines) {
    int n = from / 2;
    store::BeginTransaction(connection);
    for (; n * 2 < lines; ++n) {
        const uint32_t master = TransNextRecNum();
        const uint32_t first = TransNextRecNum(), second = TransNextRecNum();
        const DateType date(1 + n % 28, 1 + (n / 28) % 12, 112);
        const int64_t cents = 1000 + n % 9000;
        for (int i = 0; i < 2; ++i) {
            Target line;
            line.view = 9;
            line.date = date;
            line.dueDate = i == 0 ? DateAdd(date, 30) : DateType();
            line.isSource = i == 0;
            line.accnt = i == 0 ? kPayable : kExpense;
            line.siblingAccnt = i == 0 ? kExpense : kPayable;
            line.name = int16_t(1 + n % kVendors);
            line.amount = money(i == 0 ? -cents : cents);
            line.paid = i == 0 && n >= kOpenBills;
            line.master = int32_t(master);
            line.nextTarg = i == 0 ? int32_t(second) : 0;
            TargWrite(connection, i == 0 ? first : second, line, false);
        }
        Master m;
        m.date = date;
        m.firstTarg = int32_t(first);
        m.sourceDoc = QStringLiteral("B%1").arg(n);
        MasterWrite(connection, master, m);
    }
    store::EndTransaction(connection, true);
    return n * 2;
}

// The plain read of the open payable lines the list shows (limit: how many), with their bills' numbers.
size_t plainRead(const QString& path, int limit) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    size_t rows = 0;
    const char* sql = "SELECT t.Z_PK, t.ZAMOUNT, t.ZOPENBALANCE, t.ZDUEDATE, t.ZDATE, t.ZNAMEMO, t.ZMEMO, "
                      "m.ZSOURCEDOC, m.ZTERMSMO FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO "
                      "JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO WHERE a.ZRECNUM = ?1 AND t.ZPAID = 0 "
                      "ORDER BY t.ZDUEDATE LIMIT ?2";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(s, 1, kPayable);
        sqlite3_bind_int(s, 2, limit);
        while (sqlite3_step(s) == SQLITE_ROW)
            ++rows;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

struct Result {
    int lines = 0;
    size_t rows = 0, plainRows = 0, paid = 0;
    double open = 0, openQuery = 0, save = 0, saveQuery = 0;
    int16_t saved = -1;
};

Result measure(Company& company, int lines) {
    Result r;
    r.lines = lines;
    auto connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    std::unique_ptr<PayBill> state;
    r.open = benchsupport::BestOf3([&] { state = PayBillNew(connection, true); });
    r.rows = state->rows.size();
    r.openQuery = benchsupport::BestOf3([&] { r.plainRows = plainRead(company.path, 1 << 30); });
    // Five bills of each vendor.
    std::vector<int> taken(kVendors + 1, 0);
    for (size_t i = 0; i < state->rows.size() && r.paid < kPaidAtOnce; ++i) {
        int& count = taken[size_t(state->rows[i].vendor)];
        if (count < kPaidAtOnce / kVendors) {
            PayBillToggleRow(*state, i);
            ++count;
            ++r.paid;
        }
    }
    state->accnt = kBank;
    state->printChecks = true;
    QElapsedTimer t;
    t.start();
    r.saved = PayBillSave(*state);
    r.save = msSince(t);
    r.saveQuery = benchsupport::BestOf3([&] { plainRead(company.path, kPaidAtOnce); });
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int largest = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfpaybillbench"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    benchsupport::InitRecordingEngine();
    benchsupport::SetAdminUser();
    TxListInit();
    TxListInitMod();
    std::vector<Result> results;
    for (int lines : {10000, 30000, 100000}) {
        if (lines > largest)
            break;
        Company company;
        company.path = temp.filePath(QStringLiteral("PayBill%1.tf2012").arg(lines));
        if (!company.open())
            return 1;
        company.seed();
        {
            auto connection = store::TFCoreDataAccessHelper::newEditConnection();
            fill(*connection, 0, lines);
        }
        company.close();
        if (!company.open())
            return 1;
        results.push_back(measure(company, lines));
        company.close();
    }
    std::printf("%8s %6s %10s %10s %6s %6s %10s %10s %6s\n", "lines", "rows", "open ms", "query ms", "ratio",
                "paid", "save ms", "query ms", "saved");
    for (const Result& r : results)
        std::printf("%8d %6zu %10.2f %10.2f %6.2f %6zu %10.2f %10.2f %6d%s\n", r.lines, r.rows, r.open,
                    r.openQuery, r.openQuery > 0 ? r.open / r.openQuery : 0.0, r.paid, r.save, r.saveQuery,
                    r.saved, r.rows == r.plainRows ? "" : "  DIFFERENT");
    if (results.size() >= 2) {
        const Result& a = results.front();
        const Result& b = results.back();
        std::printf("open per listed bill, largest / smallest: %.2f; save per paid bill, largest / smallest: "
                    "%.2f (targets near 1)\n",
                    (b.open / double(b.rows)) / (a.open / double(a.rows)),
                    (b.save / double(b.paid)) / (a.save / double(a.paid)));
    }
    TxListTermMod();
    TxListFini();
    TEditTermMod();
    return 0;
}
