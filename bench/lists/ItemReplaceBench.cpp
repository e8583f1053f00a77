// Replacing an item's income account on its lines (recorded and memorized, in one store transaction)
// against the engine's line move alone, on an item with 10,000 and 100,000 lines. Reports both times,
// their ratio and the time per line, so that the growth can be read off.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT replaces the two sizes with one for a quick run.

#include "support/BenchCompany.h"
#include "support/TwoLineTransactions.h"

#include "app/document/TFCompanyFileDoc.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/ItemRules.h"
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

// Accounts: 1 receivables, 5, 6 and 7 income. Item 1 a service posting to 5.
struct Company : benchsupport::BenchCompany {
    void seed() {
        insertAccounts({{1, 1, 0}, {5, 10, 0}, {6, 10, 0}, {7, 10, 0}});
        insertItem(1, 0, QStringLiteral("I1"));
        context().save();
    }
};

// Stores `count` two-line invoices (receivables and a sales line of item 1 on account 5), a thousand per
// store transaction.
bool storeLines(TFConnection& c, int count) {
    return benchsupport::StoreTwoLineTransactions(c, count, [](Target& line, int i) {
        line.view = 4;
        line.isSale = i == 1;
        line.item = i == 1 ? 1 : 0;
        line.accnt = i == 0 ? 1 : 5;
        line.siblingAccnt = i == 0 ? 5 : 1;
    });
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
    EdListRegisterMaker(kItemsListID, makeItemsEdList);
    std::printf("%8s %12s %12s %8s %14s\n", "lines", "replace ms", "engine ms", "ratio", "replace us/line");
    for (int size : sizes) {
        Company company;
        company.path = temp.filePath(QStringLiteral("ItemReplace%1.tf2012").arg(size));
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
        const bool replaced = ItemReplaceAccnt(connection.get(), 1, 6, 5, kItemLinesBoth, false);
        const bool committed = connection->endTransaction(replaced);
        const double mergeMs = double(timer.nsecsElapsed()) / 1e6;
        if (!replaced || !committed) {
            std::fprintf(stderr, "the replacement failed\n");
            return 1;
        }
        connection.reset();
        benchsupport::WarmUpLinesAndHeaders();
        auto direct = store::TFCoreDataAccessHelper::newEditConnection();
        timer.restart();
        if (!TransUpdateItemAccnt(*direct, 1, 7, 6, kItemLinesBoth)) {
            std::fprintf(stderr, "the engine's move failed\n");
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
