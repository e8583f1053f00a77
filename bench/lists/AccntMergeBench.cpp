// Merging one account into another against the same line changes done directly (ripple out, change the
// account, ripple in, save), on an account with 10,000 and 100,000 lines. Reports both times, their ratio
// and the time per line, so that the growth can be read off.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT replaces the two sizes with one for a quick run.

#include "support/BenchCompany.h"
#include "support/TwoLineTransactions.h"

#include "app/document/TFCompanyFileDoc.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/AccntRules.h"
#include "lists/kinds/EdListAccnt.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRipple.h"
#include "transactions/engine/TransView.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsupport::money;

// Accounts: 1 bank, 5 and 6 other income (merged into each other), 7 other income (the direct moves).
struct Company : benchsupport::BenchCompany {
    void seed() {
        insertAccounts({{1, 0, 0}, {5, 13, 0}, {6, 13, 0}, {7, 13, 0}});
        context().save();
    }
};

// Stores `count` two-line deposits (bank and account 5), a thousand per store transaction.
bool storeLines(TFConnection& c, int count) {
    return benchsupport::StoreTwoLineTransactions(c, count, [](Target& line, int i) {
        line.view = 2;
        line.accnt = i == 0 ? 1 : 5;
        line.siblingAccnt = i == 0 ? 5 : 1;
    });
}

// The same changes the merge makes, without it: every line of `from` to `to`, its source line's sibling
// with it, in one store transaction.
bool moveDirectly(TFConnection& c, int16_t from, int16_t to) {
    DatabaseDBKeyWithRecNum cursor(c, QStringLiteral("targs"));
    cursor.predicates << store::Predicate::format(QStringLiteral("accntMO.recNum == %d"), {qint64(from)});
    SetTargOrder(cursor, kTargOrderAccnt, true);
    std::vector<uint32_t> numbers;
    while (cursor.Step() == 0) {
        numbers.push_back(cursor.GetRecNum());
    }
    store::BeginTransaction(c);
    for (uint32_t recNum : numbers) {
        TargChange change(c, recNum);
        Master header;
        if (MasterForRecNum(c, uint32_t(change.before.master), header, true)) {
            TargChange source(c, uint32_t(header.firstTarg));
            source.after.siblingAccnt = to;
            source.Save(c);
        }
        RippleOut(c, change.after);
        change.after.accnt = to;
        RippleIn(c, change.after);
        change.Save(c);
    }
    return TransEndStoreTransaction(c, true);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::vector<int> sizes = benchsupport::BenchSizes({10000, 100000});
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfbench"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    TransioInitMod();
    TEditInitMod();
    EdListForgetMakers();
    EdListRegisterMaker(kAccntsListID, makeAccntList);
    std::printf("%8s %12s %12s %8s %14s\n", "lines", "merge ms", "direct ms", "ratio", "merge us/line");
    for (int size : sizes) {
        Company company;
        company.path = temp.filePath(QStringLiteral("Merge%1.tf2012").arg(size));
        if (!company.open()) {
            return 1;
        }
        company.seed();
        company.close();
        if (!company.open()) {
            return 1;
        }
        auto seedConnection = store::TFCoreDataAccessHelper::newEditConnection();
        if (!storeLines(*seedConnection, size)) {
            std::fprintf(stderr, "could not store the lines\n");
            return 1;
        }
        seedConnection.reset();
        company.close();
        if (!company.open()) {
            return 1;
        }
        benchsupport::WarmUpLinesAndHeaders();
        auto connection = company.lists->newEditConnection();
        QElapsedTimer timer;
        timer.start();
        connection->beginTransaction();
        const bool merged = MergeAccnts(connection.get(), gpAccntList(), 5, 6, false);
        const bool committed = connection->endTransaction(merged);
        const double mergeMs = double(timer.nsecsElapsed()) / 1e6;
        if (!merged || !committed) {
            std::fprintf(stderr, "the merge failed\n");
            return 1;
        }
        connection.reset();
        benchsupport::WarmUpLinesAndHeaders();
        auto direct = store::TFCoreDataAccessHelper::newEditConnection();
        timer.restart();
        if (!moveDirectly(*direct, 6, 7)) {
            std::fprintf(stderr, "the direct moves failed\n");
            return 1;
        }
        const double directMs = double(timer.nsecsElapsed()) / 1e6;
        direct.reset();
        company.close();
        std::printf("%8d %12.0f %12.0f %8.2f %14.1f\n", size, mergeMs, directMs, mergeMs / directMs,
                    mergeMs * 1e3 / size);
    }
    TEditTermMod();
    return 0;
}
