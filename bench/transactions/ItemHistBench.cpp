// Item history upkeep and reads in company files whose one inventory part has 10k, 30k and 100k lines
// (purchases and sales spread over four years). For each file it times the regeneration of the whole
// history (the first one also writes every sale's cost), the item's first line, a read of its history
// records, the figures on a date in the middle (a history read and the lines since the month began), the
// upkeep after one new sale in the last month, and the same upkeep with the sale dated in the first month
// (everything after it costed again). Reports milliseconds.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT lowers the largest file for a quick run.

#include "support/BenchCompany.h"

#include "purchases/ItemHist.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/TransIO.h"
#include "transactions/TransRecordConvert.h"
#include "transactions/TransView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using benchsupport::money;

constexpr int kDays = 4 * 336; // 4 years of 12 x 28 days

DateType dateOf(int n, int total) {
    const int day = int(int64_t(n) * kDays / total);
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
    InstallItemHistory();
    std::printf("%8s %10s %10s %12s %10s %12s %13s %12s %10s\n", "lines", "regen ms", "first ms",
                "history ms", "on date ms", "late sale ms", "early sale ms", "regen all ms", "read ms");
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
        const double regen = timed([&] { ItemHistRegenAsOf(c, 1, kItemHistRegen, nullptr); });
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
        const double plain = timed([&] {
            store::FetchRequest request(QStringLiteral("targs"),
                                        store::Predicate::format(QStringLiteral("itemMO.type == %d"), {1}));
            request.sort = {{QStringLiteral("date"), true, QString()}};
            c.managedObjectContext()->fetch(request);
        });
        std::printf("%8d %10.2f %10.2f %12.2f %10.2f %12.2f %13.2f %12.2f %10.2f\n", lines, regen, earliest,
                    read, onDate, late, early, regenAll, plain);
        company.close();
        if (lines >= total) {
            break;
        }
    }
    TEditTermMod();
    return 0;
}
