// Leaving the payee field of a new bill: whether the vendor has item receipts waiting and open purchase
// orders, for a vendor with up to 20,000 lines (half of each file) in company files of 10k, 30k and 100k
// lines, against a plain SQL query of the same two answers. Timed twice: with neither kind (every line of
// the vendor looked at) and with a receipt and an open order among the vendor's first lines (the search
// stops once both are known). The aim is within 5 times the query and linear in the vendor's lines.
//
// The company file's folder is TF_BENCH_DIR; without it, a private temporary folder. TF_BENCH_COUNT lowers
// the largest file for a quick run.

#include "support/BenchCompany.h"

#include "purchases/PurchUtils.h"
#include "store/Context.h"
#include "transactions/engine/TransIO.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using benchsupport::money;

constexpr int16_t kBusyVendor = 1;
constexpr int16_t kOtherVendor = 2;
constexpr int kMostVendorLines = 20000;
constexpr int16_t kPayable = 4;
constexpr int16_t kExpense = 7;

struct Company : benchsupport::BenchCompany {
    void seed() {
        insertAccounts({{kPayable, 5, 3}, {kExpense, 12, 0}});
        for (int n : {kBusyVendor, kOtherVendor}) {
            store::ObjectPtr o = context().insert(QStringLiteral("names"));
            o->setValue(u"recNum", n);
            o->setValue(u"type", 1);
            o->setValue(u"name", QStringLiteral("V%1").arg(n));
        }
        context().save();
    }
};

// Bills of two lines from `from` up to `lines` lines: the busy vendor's until it has its share, then the
// other vendor's. With `kinds`, the busy vendor's first bill is an item receipt and its second an open
// purchase order.
int fill(TFConnection& connection, int from, int lines, bool kinds) {
    const int busyLines = std::min(kMostVendorLines, lines / 2);
    int n = from / 2;
    store::BeginTransaction(connection);
    for (; n * 2 < lines; ++n) {
        const uint32_t master = TransNextRecNum();
        const uint32_t first = TransNextRecNum(), second = TransNextRecNum();
        const DateType date(1 + n % 28, 1 + (n / 28) % 12, 112);
        const bool busy = n * 2 < busyLines;
        for (int i = 0; i < 2; ++i) {
            Target line;
            line.view = 9;
            line.date = date;
            line.isSource = i == 0;
            line.accnt = i == 0 ? kPayable : kExpense;
            line.siblingAccnt = i == 0 ? kExpense : kPayable;
            line.name = busy ? kBusyVendor : kOtherVendor;
            line.amount = money(i == 0 ? -1000 : 1000);
            line.isItemRcpt = kinds && busy && n == 0;
            line.isPurchOrd = kinds && busy && n == 1;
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
    return std::min(lines, busyLines);
}

// The same two answers straight from the file.
std::pair<bool, bool> plainAnswers(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::pair<bool, bool> answers{false, false};
    const char* sql =
        "SELECT EXISTS(SELECT 1 FROM ZTARGS t JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO WHERE n.ZRECNUM = ?1 "
        "AND t.ZISITEMRCPT = 1), EXISTS(SELECT 1 FROM ZTARGS t JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO "
        "WHERE n.ZRECNUM = ?1 AND t.ZISPURCHORD = 1 AND t.ZRECEIVED = 0)";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(s, 1, kBusyVendor);
        if (sqlite3_step(s) == SQLITE_ROW)
            answers = {sqlite3_column_int(s, 0) != 0, sqlite3_column_int(s, 1) != 0};
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return answers;
}

struct Result {
    int lines = 0, vendorLines = 0;
    bool kinds = false, same = false;
    double engine = 0, query = 0;
};

Result measure(Company& company, int lines, int vendorLines, bool kinds) {
    Result r;
    r.lines = lines;
    r.vendorLines = vendorLines;
    r.kinds = kinds;
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    std::pair<bool, bool> found;
    r.engine = benchsupport::BestOf3(
        [&] { VendorHasItemReceiptsOrOpenPOs(*connection, kBusyVendor, &found.first, &found.second); });
    std::pair<bool, bool> plain;
    r.query = benchsupport::BestOf3([&] { plain = plainAnswers(company.path); });
    r.same = found == plain && found == std::pair<bool, bool>{kinds, kinds};
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int largest = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfvendorsearchbench"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    benchsupport::InitRecordingEngine();
    benchsupport::SetAdminUser();
    std::vector<Result> results;
    for (bool kinds : {false, true}) {
        for (int lines : {10000, 30000, 100000}) {
            if (lines > largest)
                break;
            Company company;
            company.path = temp.filePath(QStringLiteral("Vendor%1%2.tf2012").arg(lines).arg(int(kinds)));
            if (!company.open())
                return 1;
            company.seed();
            int vendorLines = 0;
            {
                auto connection = store::TFCoreDataAccessHelper::newEditConnection();
                vendorLines = fill(*connection, 0, lines, kinds);
            }
            company.close();
            if (!company.open())
                return 1;
            results.push_back(measure(company, lines, vendorLines, kinds));
            company.close();
        }
    }
    std::printf("%8s %8s %6s %10s %10s %7s\n", "lines", "vendor", "found", "engine ms", "query ms", "ratio");
    for (const Result& r : results)
        std::printf("%8d %8d %6s %10.3f %10.3f %7.2f%s\n", r.lines, r.vendorLines, r.kinds ? "both" : "none",
                    r.engine, r.query, r.query > 0 ? r.engine / r.query : 0.0, r.same ? "" : "  DIFFERENT");
    TEditTermMod();
    return 0;
}
