// What keeping an open register current adds to each save. In company files whose bank account holds
// 10k, 30k and 100k check lines, it records 1,000 checks to that account and then re-dates them, first
// with no list open and then with the account's register open on the document's connection, every save
// reaching the list through the store-save bridge as in the program. It reports the time per save of both
// runs and the share the upkeep adds, and checks that the register heard every save. On a busy machine
// the difference of two runs is noisy, so it also reports the upkeep's own time per save, taken around
// the upkeep's handling of the save's line and link notices, and its share of the recording alone.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT lowers the largest file for a quick run.

#include "support/BenchCompany.h"
#include "support/BridgeDocument.h"
#include "support/UpkeepClock.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/RunLoop.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListNamed.h"
#include "lists/engine/EdListSearch.h"
#include "objects/DisplayOrder.h"
#include "objects/StoreSaveBridge.h"
#include "records/AccountRecords.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListNotices.h"
#include "transactions/txlist/TxListUpkeep.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using testsupport::BridgeDocument;

using benchsupport::money;

DateType dateOf(int n) {
    return DateType(1 + n % 28, 1 + (n / 28) % 12, 112);
}

// Accounts 1 bank and 5 expense.
struct Company : benchsupport::BenchCompany {
    void seed() {
        insertAccounts({{1, 0, 0}, {5, 13, 0}});
        context().save();
    }
};

// Writes `count` checks from the bank account, in store transactions of 1,000, chained as recording
// chains them.
void fill(TFConnection& connection, int count) {
    for (int done = 0; done < count;) {
        store::BeginTransaction(connection);
        for (int k = 0; k < 1000 && done < count; ++k, ++done) {
            const uint32_t master = TransNextRecNum();
            const uint32_t numbers[2] = {TransNextRecNum(), TransNextRecNum()};
            for (int i = 0; i < 2; ++i) {
                Target line;
                line.view = 3;
                line.date = dateOf(done);
                line.isSource = i == 0;
                line.accnt = i == 0 ? 1 : 5;
                line.siblingAccnt = i == 0 ? 5 : 1;
                line.amount = money(i == 0 ? -10000 : 10000);
                line.master = int32_t(master);
                line.nextTarg = i == 0 ? int32_t(numbers[1]) : 0;
                TargWrite(connection, numbers[i], line, false);
            }
            Master m;
            m.date = dateOf(done);
            m.firstTarg = int32_t(numbers[0]);
            MasterWrite(connection, master, m);
        }
        store::EndTransaction(connection, true);
    }
}

struct Run {
    double recordMs = 0;
    double redateMs = 0;
    double recordUpkeepMs = 0;
    double redateUpkeepMs = 0;
};

using benchsupport::UpkeepClock;
UpkeepClock* gClock = nullptr;

// Records 1,000 checks to the bank account, then re-dates each; the time per save of both.
Run saves(TFConnection& connection, int seed) {
    constexpr int kSaves = 1000;
    std::vector<int32_t> masters;
    masters.reserve(kSaves);
    Run run;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kSaves; ++i) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->view = 3;
        e->oldView = 3;
        TransType& trans = *e->newT;
        trans.date = dateOf(seed + i * 37);
        trans.SetTotTargets(1);
        trans.targs[0].accnt = 1;
        trans.targs[0].amount = money(-(1000 + i));
        trans.targs[1].accnt = 5;
        trans.targs[1].amount = money(1000 + i);
        trans.numAccntTargs = 1;
        masters.push_back(RecordTrans(connection, *e, false));
    }
    run.recordMs = double(t.nsecsElapsed()) / 1e6 / kSaves;
    run.recordUpkeepMs = gClock->take() / kSaves;
    t.restart();
    for (int i = 0; i < kSaves; ++i) {
        std::unique_ptr<TEditType> e = NewTEditType();
        if (masters[size_t(i)] <= 0 ||
            !FillTEditBuffer(connection, uint32_t(masters[size_t(i)]), *e, 1, false)) {
            continue;
        }
        const DateType moved = dateOf(seed + i * 53 + 11);
        e->newT->date = moved;
        for (int k = 0; k <= e->newT->lastTarg; ++k) {
            e->newT->targs[size_t(k)].date = moved;
        }
        RecordTrans(connection, *e, false);
    }
    run.redateMs = double(t.nsecsElapsed()) / 1e6 / kSaves;
    run.redateUpkeepMs = gClock->take() / kSaves;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int largest = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfupkeepbench"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    benchsupport::InitRecordingEngine();
    benchsupport::SetAdminUser();
    UpkeepClock clock;
    gClock = &clock;
    TxListAddNoticeListener(&clock.open);
    TxListInitMod();
    TxListAddNoticeListener(&clock.close);

    std::printf("%8s %9s %10s %9s %10s %9s %7s %7s %10s %10s %7s %7s %6s\n", "lines", "register", "record ms",
                "+list ms", "re-date ms", "+list ms", "rec +%", "move +%", "upkeep rec", "upkeep mv",
                "rec +%", "move +%", "heard");
    for (int size : {10000, 30000, 100000}) {
        const int count = std::min(size, largest);
        Company company;
        company.path = temp.filePath(QStringLiteral("Upkeep%1.tf2012").arg(count));
        if (!company.open()) {
            return 1;
        }
        company.seed();
        {
            auto connection = store::TFCoreDataAccessHelper::newEditConnection();
            fill(*connection, count);
        }
        company.close();
        if (!company.open()) {
            return 1;
        }
        BridgeDocument document(*company.doc);
        auto bridge = std::make_unique<objects::StoreSaveBridge>(document);
        bridge->observeCoreDataContextNotifications();
        TxListInit();
        auto edit = store::TFCoreDataAccessHelper::newEditConnection();

        const Run alone = saves(*edit, 3);

        TCritType crit;
        crit.accntCrit.crit = 1;
        crit.sortBy = 10;
        crit.registerMode = true;
        int heard = 0;
        std::unique_ptr<TxList> reg =
            CreateTxList(company.doc->connection(), crit,
                         [&heard](TxList&, int16_t message, TxUpdate*, int32_t) {
                             heard += message == kTxListMsgAdd || message == kTxListMsgUpdate;
                             return 1;
                         },
                         {}, {}, nullptr, 32, 0, nullptr, {});
        const uint32_t registerLines = reg ? reg->count : 0;
        heard = 0;
        const Run followed = saves(*edit, 5);

        std::printf("%8d %9u %10.3f %9.3f %10.3f %9.3f %6.1f%% %6.1f%% %10.4f %10.4f %6.2f%% %6.2f%% %6d\n",
                    count, registerLines, alone.recordMs, followed.recordMs, alone.redateMs,
                    followed.redateMs, 100.0 * (followed.recordMs - alone.recordMs) / alone.recordMs,
                    100.0 * (followed.redateMs - alone.redateMs) / alone.redateMs, followed.recordUpkeepMs,
                    followed.redateUpkeepMs, 100.0 * followed.recordUpkeepMs / alone.recordMs,
                    100.0 * followed.redateUpkeepMs / alone.redateMs, heard);
        std::fflush(stdout);
        reg.reset();
        TxListFini();
        edit.reset();
        bridge.reset();
        RunLoop::drainDeferred();
        company.close();
        if (count >= largest) {
            break;
        }
    }
    TxListTermMod();
    TxListRemoveNoticeListener(&clock.open);
    TxListRemoveNoticeListener(&clock.close);
    TEditTermMod();
    return 0;
}
