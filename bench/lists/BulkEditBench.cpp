// The three bulk edits of the lists on one company file of N two-line invoices (10,000 and 100,000): a
// merge of two customers, a merge of two income accounts and an item's account replaced on its lines.
// Every one rewrites all 2N lines (the changed line and its transaction's other line). Each runs on a
// fresh open of the file; printed: wall and processor time, the phase's peak resident size, and beside it
// the plain SQL UPDATEs of the same rows on a copy of the file as it stood before the edit (one
// transaction; the file's triggers fire for it as for the edit).
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT replaces the two sizes with one. TF_BENCH_PERF_CTL: the edits alone are profiled.

#include "support/BenchClock.h"
#include "support/BenchCompany.h"
#include "support/PeakRss.h"
#include "support/TwoLineTransactions.h"

#include "lists/kinds/AccntRules.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/ItemRules.h"
#include "lists/kinds/NameRules.h"
#include "records/RecordIO.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using benchsupport::money;

// Accounts: 2 receivables, 5, 6 and 7 income. Customers 1 and 2. Item 1 a service posting to 5.
struct Company : benchsupport::BenchCompany {
    void seed() {
        insertAccounts({{2, 1, 0}, {5, 10, 0}, {6, 10, 0}, {7, 10, 0}});
        insertCustomers(2);
        insertItem(1, 0, QStringLiteral("I1"));
        context().save();
    }
};

// `count` invoices of customer 1: receivables and a sales line of item 1 on account 5, a thousand per
// store transaction.
bool storeInvoices(TFConnection& c, int count) {
    return benchsupport::StoreTwoLineTransactions(c, count, [](Target& line, int i) {
        line.view = 4;
        line.isSale = i == 1;
        line.item = i == 1 ? 1 : 0;
        line.accnt = i == 0 ? 2 : 5;
        line.siblingAccnt = i == 0 ? 5 : 2;
        line.name = 1;
        line.siblingName = 1;
    });
}

// The plain form of an edit: its UPDATEs in one transaction on a copy of the file; the time in ms.
double plainUpdates(const QString& path, const std::vector<const char*>& statements) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        return -1;
    }
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const char* statement : statements) {
        char* message = nullptr;
        if (sqlite3_exec(db, statement, nullptr, nullptr, &message) != SQLITE_OK) {
            std::fprintf(stderr, "plain: %s\n", message ? message : "?");
            sqlite3_free(message);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

struct Edit {
    const char* name;
    std::function<bool(EdListConnection*)> run;
    std::vector<const char*> plain;
};

const std::vector<Edit>& edits() {
    static const std::vector<Edit> all{
        {"name merge",
         [](EdListConnection* c) { return NameMergeInto(c, gpNameList(), 1, 2); },
         {"UPDATE ZTARGS SET Z_OPT = Z_OPT + 1, ZNAMEMO = (SELECT Z_PK FROM ZNAMES WHERE ZRECNUM = 2) "
          "WHERE ZNAMEMO = (SELECT Z_PK FROM ZNAMES WHERE ZRECNUM = 1)",
          "UPDATE ZTARGS SET Z_OPT = Z_OPT + 1, ZSIBLINGNAMEMO = (SELECT Z_PK FROM ZNAMES WHERE ZRECNUM = 2) "
          "WHERE ZSIBLINGNAMEMO = (SELECT Z_PK FROM ZNAMES WHERE ZRECNUM = 1)"}},
        {"account merge",
         [](EdListConnection* c) { return MergeAccnts(c, gpAccntList(), 5, 6, false); },
         {"UPDATE ZTARGS SET Z_OPT = Z_OPT + 1, ZACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = 6) "
          "WHERE ZACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = 5)",
          "UPDATE ZTARGS SET Z_OPT = Z_OPT + 1, ZSIBLINGACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM "
          "= "
          "6) WHERE ZSIBLINGACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = 5)"}},
        {"item replace",
         [](EdListConnection* c) {
             c->beginTransaction();
             const bool replaced = ItemReplaceAccnt(c, 1, 7, 6, kItemLinesBoth, false);
             return c->endTransaction(replaced) && replaced;
         },
         {"UPDATE ZTARGS SET Z_OPT = Z_OPT + 1, ZACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = 7) "
          "WHERE ZACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = 6) AND ZITEMMO IS NOT NULL",
          "UPDATE ZTARGS SET Z_OPT = Z_OPT + 1, ZSIBLINGACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM "
          "= "
          "7) WHERE ZSIBLINGACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = 6)"}},
    };
    return all;
}

bool makeCompany(Company& company, int size) {
    if (!company.open()) {
        return false;
    }
    company.seed();
    company.close();
    if (!company.open()) {
        return false;
    }
    auto seedConnection = store::TFCoreDataAccessHelper::newEditConnection();
    const bool stored = storeInvoices(*seedConnection, size);
    seedConnection.reset();
    company.close();
    return stored;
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
    EdListRegisterNameKinds();
    EdListRegisterMaker(kAccntsListID, makeAccntList);
    EdListRegisterMaker(kItemsListID, makeItemsEdList);
    benchsupport::SetAdminUser();
    std::printf("%8s %-14s %10s %10s %9s %10s %8s %12s\n", "lines", "edit", "wall ms", "cpu ms", "peak MB",
                "plain ms", "ratio", "cpu us/line");
    for (int size : sizes) {
        Company company;
        company.path = temp.filePath(QStringLiteral("Bulk%1.tf2012").arg(size));
        if (!makeCompany(company, size)) {
            std::fprintf(stderr, "could not make the company\n");
            return 1;
        }
        for (const Edit& edit : edits()) {
            const QString copy = company.path + QStringLiteral(".plain");
            QFile::remove(copy);
            QFile::copy(company.path, copy);
            if (!company.open()) {
                return 1;
            }
            benchsupport::WarmUpLinesAndHeaders();
            auto connection = company.lists->newEditConnection();
            benchsupport::ResetPeakRss();
            QElapsedTimer timer;
            timer.start();
            const double cpu0 = benchsupport::ProcessCpuMs();
            benchsupport::Profiler("enable");
            const bool done = edit.run(connection.get());
            benchsupport::Profiler("disable");
            const double cpuMs = benchsupport::ProcessCpuMs() - cpu0;
            const double wallMs = double(timer.nsecsElapsed()) / 1e6;
            const double peak = benchsupport::PeakRssMB();
            connection.reset();
            company.close();
            const double plainMs = plainUpdates(copy, edit.plain);
            QFile::remove(copy);
            if (!done) {
                std::fprintf(stderr, "%s failed\n", edit.name);
                return 1;
            }
            std::printf("%8d %-14s %10.0f %10.0f %9.0f %10.0f %8.1f %12.1f\n", 2 * size, edit.name, wallMs,
                        cpuMs, peak, plainMs, plainMs > 0 ? wallMs / plainMs : 0.0, cpuMs * 1e3 / (2 * size));
            std::fflush(stdout);
        }
    }
    TEditTermMod();
    return 0;
}
