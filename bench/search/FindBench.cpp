// The find window's search over 100,000 transactions of one bank account (300 names; one memo in fifty
// holds "rent"): a memo criterion over all dates, the live list built as the find builds it, against one
// plain SQL query giving the same lines. Aim: within 2x of the SQL.
//
// The company file's folder is TF_BENCH_DIR; without it, a private temporary folder. TF_BENCH_COUNT
// replaces the transaction count for a quick run.

#include "support/BankLines.h"
#include "support/BenchCompany.h"

#include "printing/engine/DrawingObjects.h"
#include "search/FindForm.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kNames = 300;

struct Company : benchsupport::BenchCompany {
    bool open() {
        EdListForgetMakers();
        benchsupport::RegisterPlainLists();
        return BenchCompany::open();
    }
};

// The lines whose memo holds the text, by a plain query; -1 when the file cannot be read.
int plainQuery(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_stmt* st = nullptr;
    int rows = 0;
    if (sqlite3_prepare_v2(db, "SELECT ZRECNUM, ZMEMO, ZDATE, ZAMOUNT FROM ZTARGS WHERE ZMEMO LIKE '%rent%'",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            ++rows;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// One memo in fifty names the rent, set in the closed file.
bool addMemos(const QString& path) {
    sqlite3* db = nullptr;
    const bool ok =
        sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
        sqlite3_exec(db,
                     "UPDATE ZTARGS SET ZMEMO = CASE WHEN ZRECNUM % 50 = 0 THEN 'Office rent ' || "
                     "ZRECNUM ELSE 'Office supplies ' || ZRECNUM END",
                     nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    CQ_Init();
    TransioInitMod();
    benchsupport::SetAdminUser();
    TxListInit();
    TxListInitMod();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("findbench"));
    const int count = benchsupport::BenchLineCount(100000);
    Company company;
    company.path = temp.filePath(QStringLiteral("find.tfcompany"));
    if (!company.open())
        return 1;
    benchsupport::SeedBankCompany(company.context(), 13, kNames);
    const DateType today = GetSystemDate();
    benchsupport::FillBankLines(company.doc->connection(),
                                {count,
                                 [count, today](int n) { return DateSub(today, (count - n) * 2000 / count); },
                                 kNames, 0, false});
    company.close();
    if (!addMemos(company.path) || !company.open())
        return 1;

    uint32_t found = 0;
    const double findMs = benchsupport::BestOf3([&] {
        TCritEditType edit;
        edit.memo = QStringLiteral("rent");
        std::unique_ptr<TCritType> crit = search::FindCriteria(edit);
        std::unique_ptr<TxList> list =
            crit ? CreateTxList(company.doc->connection(), *crit, {}, {}, {}, nullptr, 32, 0, nullptr, {})
                 : nullptr;
        found = list ? list->count : 0;
    });
    int rows = 0;
    const double sqlMs = benchsupport::BestOf3([&] { rows = plainQuery(company.path); });
    std::printf("%-8s %8s %12s %12s %7s\n", "test", "lines", "find ms", "sql ms", "ratio");
    std::printf("%-8s %8u %12.2f %12.2f %7.2f%s\n", "memo", found, findMs, sqlMs, findMs / sqlMs,
                int(found) == rows ? "" : "  DIFFERENT");
    company.close();
    return 0;
}
