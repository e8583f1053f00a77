// Go To's full pass over a register's list of 50,000 lines of one bank account (300 names, a memo on each
// line): a memo and a payee that no line has, so that every line is read and tested, from the first line
// to the end. Against a plain SQL scan of the account's lines on its own connection with the same test
// (the memo ignoring case, the name's display text). Aim: within 2x of the SQL.
//
// The company file's folder is TF_BENCH_DIR; without it, a private temporary folder. TF_BENCH_COUNT
// replaces the line count for a quick run.

#include "support/BankLines.h"
#include "support/BenchCompany.h"

#include "core/base/CString.h"
#include "printing/engine/DrawingObjects.h"
#include "search/GotoSearch.h"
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

// The account's lines, read and tested by a plain query.
int plainScan(const QString& path, const char* sql, const QByteArray& wanted, bool exact) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_stmt* st = nullptr;
    int matches = 0, rows = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (exact ? (text && wanted == text) : MidStrCompare(wanted.constData(), text))
                ++matches;
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return matches ? -matches : rows;
}

// A memo on every line, set in the closed file: the lines as the bank-lines filler wrote them, with a text
// that no search below matches.
bool addMemos(const QString& path) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, "UPDATE ZTARGS SET ZMEMO = 'Office supplies ' || ZRECNUM", nullptr,
                                 nullptr, nullptr) == SQLITE_OK;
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
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("gotobench"));
    const int count = benchsupport::BenchLineCount(50000);
    Company company;
    company.path = temp.filePath(QStringLiteral("goto.tfcompany"));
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

    TCritType crit;
    crit.accntCrit.crit = 1;
    crit.sortBy = 10;
    crit.registerMode = true;
    std::unique_ptr<TxList> list =
        CreateTxList(company.doc->connection(), crit, {}, {}, {}, nullptr, 32, 0, nullptr, {});
    if (!list)
        return 1;
    std::printf("%-8s %8s %12s %12s %7s\n", "test", "lines", "goto ms", "sql ms", "ratio");
    const struct {
        const char* what;
        search::GotoField field;
        const char* text;
        const char* sql;
    } cases[] = {
        {"memo", search::GotoField::Memo, "no such memo",
         "SELECT t.ZRECNUM, t.ZMEMO FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE a.ZRECNUM = "
         "1"},
        {"payee", search::GotoField::Payee, "No Such Name",
         "SELECT t.ZRECNUM, COALESCE(n.ZNAME, s.ZNAME) FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO "
         "LEFT JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO LEFT JOIN ZTARGS sib ON sib.ZMASTERMO = t.ZMASTERMO AND "
         "sib.Z_PK != t.Z_PK LEFT JOIN ZNAMES s ON s.Z_PK = sib.ZNAMEMO WHERE a.ZRECNUM = 1"},
    };
    for (const auto& c : cases) {
        int64_t found = 1;
        const double gotoMs = benchsupport::BestOf3([&] {
            search::GotoData d;
            d.whichField = int16_t(c.field);
            d.searchStr = QString::fromLatin1(c.text);
            d.bSearchBackwards = false;
            d.hTxList = list.get();
            found = search::GotoDoFind(d, false, list->count, search::TxListGotoReader(list.get()), {});
        });
        int rows = 0;
        const double sqlMs = benchsupport::BestOf3([&] {
            rows = plainScan(company.path, c.sql, QByteArray(c.text), c.field == search::GotoField::Payee);
        });
        std::printf("%-8s %8u %12.2f %12.2f %7.2f%s\n", c.what, list->count, gotoMs, sqlMs, gotoMs / sqlMs,
                    found == 0 && rows >= int(list->count) ? "" : "  DIFFERENT");
    }
    list.reset();
    company.close();
    return 0;
}
