// Item history upkeep and reads in company files whose one inventory part has 10k, 30k and 100k lines
// (purchases and sales over four years, the last 1,000 in the last month). For each file it times the
// regeneration of the whole history (the first one also writes every sale's cost), the item's first line, a
// read of its history records, the figures on a date in the middle (a history read and the lines since the
// month began), the upkeep after one new sale in the last month (from the last month's record: flat in the
// older lines), and the same upkeep with the sale dated in the first month (everything after it costed
// again), and the rebuild of every history with line correction beside a plain SQL read of the same lines in
// the same order (aim: within 5x, linear). Then the adjustment form's rows over 250, 500 and 1,000 inventory
// parts with 24 lines each (one figures read per item: linear). Reports milliseconds.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT lowers the largest file for a quick run.

#include "support/BenchClock.h"
#include "support/BenchCompany.h"

#include "lists/kinds/EdListItems.h"
#include "purchases/ItemAdj.h"
#include "purchases/ItemHist.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using benchsupport::money;

constexpr int kDays = 4 * 336; // 4 years of 12 x 28 days
constexpr int kLastMonthLines = 1000;

// The older lines spread over the first 47 months; the last 1,000 of every file fall in the last month,
// so that an update there meets the same month whatever the file's size.
DateType dateOf(int n, int total) {
    const int older = std::max(total - kLastMonthLines, 1);
    const int day =
        n >= older ? kDays - 28 + (n - older) * 28 / kLastMonthLines : int(int64_t(n) * (kDays - 28) / older);
    return DateType(1 + day % 28, 1 + (day / 28) % 12, 110 + day / 336);
}

BalType units(int n) {
    return QntyCreate(n < 0 ? kBalNegative : kBalPositive, uint32_t(n < 0 ? -n : n), 0, false);
}

// Accounts 1 bank, 2 receivables, 3 income, 6 inventory asset, 7 cost of goods; item 1 an inventory part.
struct Company : benchsupport::BenchCompany {
    void seed() {
        insertAccounts({{1, 0, 0}, {2, 1, 0}, {3, 10, 0}, {6, 2, 0}, {7, 12, 0}});
        insertCustomers(1);
        store::Context& c = context();
        store::ObjectPtr item = c.insert(QStringLiteral("items"));
        item->setValue(u"recNum", 1);
        item->setValue(u"type", 1);
        item->setValue(u"name", QStringLiteral("I1"));
        item->setToOne(u"invAccntMO", RecNumToObject(QStringLiteral("accounts"), c, 6));
        item->setToOne(u"cogsAccntMO", RecNumToObject(QStringLiteral("accounts"), c, 7));
        context().save();
    }
};

// Every inventory line in item order, read by plain SQL: the rebuild's own read without the engine.
double plainRead(const QString& path, int64_t* rows) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    const char* sql =
        "SELECT t.Z_PK, t.ZAMOUNT, t.ZQUANTITY, t.ZCOGSAMOUNT, t.ZDATE, t.ZISSALE, t.ZISPURCHASE "
        "FROM ZTARGS t JOIN ZITEMS i ON t.ZITEMMO = i.Z_PK WHERE i.ZTYPE = 1 "
        "ORDER BY t.ZITEMMO, t.ZDATE, t.ZTHISTARG";
    *rows = 0;
    double sum = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            sum += sqlite3_column_double(s, 1) + sqlite3_column_double(s, 2) + sqlite3_column_double(s, 3);
            ++*rows;
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return sum == 0.5 ? 0 : double(t.nsecsElapsed()) / 1e6;
}

// Lines from..upTo of `total`: every third buys 3 units, the others sell one; one line per transaction.
void fill(TFConnection& connection, int from, int upTo, int total) {
    for (int done = from; done < upTo;) {
        store::BeginTransaction(connection);
        for (int k = 0; k < 1000 && done < upTo; ++k, ++done) {
            const bool buy = done % 3 == 0;
            const uint32_t master = TransNextRecNum();
            const uint32_t recNum = TransNextRecNum();
            Target line;
            line.view = buy ? 3 : 4;
            line.date = dateOf(done, total);
            line.accnt = buy ? 6 : 3;
            line.item = 1;
            line.isPurchase = buy;
            line.isSale = !buy;
            line.quantity = units(buy ? 3 : -1);
            line.amount = money(buy ? 3000 + done % 7 : -1500);
            line.master = int32_t(master);
            TargWrite(connection, recNum, line, false);
            Master m;
            m.date = line.date;
            m.firstTarg = int32_t(recNum);
            MasterWrite(connection, master, m);
        }
        store::EndTransaction(connection, true);
    }
}

double timed(const std::function<void()>& fn) {
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

// A recorded sale of one unit on the date, as the recording hands it to the history.
TEditType saleOn(DateType date) {
    TEditType edit;
    edit.newT = std::make_shared<TransType>();
    edit.newT->date = date;
    edit.newT->SetTotTargets(0);
    Target& line = edit.newT->targs[0];
    line.date = date;
    line.item = 1;
    line.isSale = true;
    line.quantity = units(-1);
    line.amount = money(-1500);
    return edit;
}

// Inventory parts 1..items, each with `perItem` lines over two years: every third buys 3, the others sell 1.
struct ManyItems : benchsupport::BenchCompany {
    void seed(int items, int perItem) {
        insertAccounts({{1, 0, 0}, {2, 1, 0}, {3, 10, 0}, {6, 2, 0}, {7, 12, 0}});
        insertCustomers(1);
        store::Context& c = context();
        for (int n = 1; n <= items; ++n) {
            store::ObjectPtr item = c.insert(QStringLiteral("items"));
            item->setValue(u"recNum", n);
            item->setValue(u"type", 1);
            item->setValue(u"name", QStringLiteral("I%1").arg(n, 5, 10, QLatin1Char('0')));
            item->setToOne(u"invAccntMO", RecNumToObject(QStringLiteral("accounts"), c, 6));
            item->setToOne(u"cogsAccntMO", RecNumToObject(QStringLiteral("accounts"), c, 7));
        }
        context().save();
        TFConnection& connection = doc->connection();
        store::BeginTransaction(connection);
        for (int n = 1; n <= items; ++n) {
            for (int k = 0; k < perItem; ++k) {
                const bool buy = k % 3 == 0;
                const uint32_t master = TransNextRecNum();
                const uint32_t recNum = TransNextRecNum();
                Target line;
                line.view = buy ? 3 : 4;
                line.date = DateType(1 + k % 28, 1 + k % 12, 112 + k / 12 % 2);
                line.accnt = buy ? 6 : 3;
                line.item = int16_t(n);
                line.isPurchase = buy;
                line.isSale = !buy;
                line.quantity = units(buy ? 3 : -1);
                line.amount = money(buy ? 3000 : -1500);
                line.master = int32_t(master);
                TargWrite(connection, recNum, line, false);
                Master m;
                m.date = line.date;
                m.firstTarg = int32_t(recNum);
                MasterWrite(connection, master, m);
            }
        }
        store::EndTransaction(connection, true);
    }
};

// The adjustment form's rows as its load fills them: the figures of every inventory part on the date.
void adjustmentRows(const QTemporaryDir& temp) {
    std::printf("\n%8s %10s %14s %14s\n", "items", "lines", "rows ms", "us per item");
    for (int items : {250, 500, 1000}) {
        ManyItems company;
        company.path = temp.filePath(QStringLiteral("Items%1.tf2012").arg(items));
        if (!company.open()) {
            return;
        }
        company.seed(items, 24);
        company.close();
        if (!company.open()) {
            return;
        }
        TFConnection& c = company.doc->connection();
        ItemHistRegenAll(c);
        TEditType edit;
        edit.newT = std::make_shared<TransType>();
        edit.newT->SetTotTargets(0);
        AdjustItem record;
        record.type = 1;
        record.date = DateType(15, 6, 113);
        const double ms = benchsupport::BestOf3([&] { InitItemAdj(c, record, &edit); });
        std::printf("%8d %10d %14.2f %14.2f%s\n", items, items * 24, ms, ms * 1000.0 / items,
                    int(record.itemRows.size()) == items ? "" : "  (rows missing)");
        company.close();
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfhistbench"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    benchsupport::InitRecordingEngine();
    EdListRegisterItemsKind();
    InstallItemHistory();
    std::printf("%8s %10s %10s %10s %12s %10s %12s %13s %12s %10s %7s\n", "lines", "regen ms", "regen cpu",
                "first ms", "history ms", "on date ms", "late sale ms", "early sale ms", "regen all ms",
                "SQL ms", "ratio");
    for (int checkpoint : {10000, 30000, 100000}) {
        const int lines = std::min(checkpoint, total);
        Company company;
        company.path = temp.filePath(QStringLiteral("Hist%1.tf2012").arg(lines));
        if (!company.open()) {
            return 1;
        }
        company.seed();
        TFConnection& c = company.doc->connection();
        fill(c, 0, lines, lines);
        benchsupport::Profiler("enable");
        const double regenCpu0 = benchsupport::ThreadCpuMs();
        const double regen = timed([&] { ItemHistRegenAsOf(c, 1, kItemHistRegen, nullptr); });
        const double regenCpu = benchsupport::ThreadCpuMs() - regenCpu0;
        benchsupport::Profiler("disable");
        ItemInvFigures f;
        const double onDate = timed([&] { ItemHistFiguresOn(c, 1, DateType(15, 6, 112), true, f); });
        DateType first;
        const double earliest = timed([&] { first = ItemHistGetEarliestDate(c, 1); });
        std::vector<ItemHist> records;
        const double read = timed([&] { ItemHistRead(c, 1, records); });
        const double late = timed([&] { ItemHistTransUpdate(c, saleOn(DateType(20, 12, 113))); });
        const double early = timed([&] { ItemHistTransUpdate(c, saleOn(DateType(2, 1, 110))); });
        // The rebuild of every history with line correction against one plain read of the same lines.
        const double regenAll = timed([&] { ItemHistRegenAll(c); });
        int64_t rows = 0;
        const double plain = plainRead(company.path, &rows);
        std::printf("%8d %10.2f %10.2f %10.2f %12.2f %10.2f %12.2f %13.2f %12.2f %10.2f %6.1fx\n", lines,
                    regen, regenCpu, earliest, read, onDate, late, early, regenAll, plain,
                    plain > 0 ? regenAll / plain : 0.0);
        company.close();
        if (lines >= total) {
            break;
        }
    }
    adjustmentRows(temp);
    TEditTermMod();
    return 0;
}
