// A payroll item's liability account changed with posted lines: the social security company item's lines
// moved to the new account with their balances, as saving the item does, on company files of 50,000 and
// 100,000 lines (half of them the item's), against one SQL UPDATE of the same rows on the same file
// (aim: within 10x, and linear: twice the lines within 2.4x the time). Reports milliseconds.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT sets the larger line count for a quick run.

#include "support/BenchCompany.h"
#include "support/BenchSql.h"
#include "support/TwoLineTransactions.h"

#include "lists/engine/EdListCompanyStore.h"
#include "payroll/editors/PayItemEditor.h"
#include "payroll/editors/PayrollHooks.h"
#include "records/RecordConverters.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int16_t kBank = 1, kOldLiability = 6, kNewLiability = 7, kExpense = 8;
constexpr int16_t kSocialSecurity = 1;

struct Timing {
    int lines = 0;
    int moved = 0;
    double programMs = 0;
    double sqlMs = 0;
};

// A file of `transactions` two-line transactions: a bank line and a social security company line.
bool makeCompany(benchsupport::BenchCompany& company, int transactions) {
    if (!company.openWithAccounts(
            {{kBank, 0, 0}, {kOldLiability, 7, 0}, {kNewLiability, 7, 0}, {kExpense, 13, 0}}))
        return false;
    PayItemType p;
    p.name = QStringLiteral("Social Security Company");
    p.payItemType = 6;
    p.special = 2;
    p.expenseAccount = kExpense;
    p.liabilityAccount = kOldLiability;
    store::ObjectPtr o = company.context().insert(QStringLiteral("payItems"));
    Object2Entity(p, *o);
    o->setValue(u"recNum", kSocialSecurity);
    company.context().save();
    const bool stored = benchsupport::StoreTwoLineTransactions(
        company.doc->connection(), transactions, [](Target& line, int i) {
            line.view = 20;
            line.hasPayItem = true;
            line.accnt = i == 0 ? kBank : kOldLiability;
            line.payItem = i == 0 ? int16_t(0) : kSocialSecurity;
        });
    company.close();
    return stored && company.open();
}

// Moves the item's lines from one account to the other in one store transaction, as the item's save does.
bool move(int16_t from, int16_t to) {
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    const bool moved = ChangeAccountForPayItem(c.get(), from, to, kSocialSecurity);
    return c->endTransaction(moved) && moved;
}

bool measure(const QString& folder, int transactions, Timing& t) {
    benchsupport::BenchCompany company;
    company.path = folder + QStringLiteral("/Bench%1.tf2012").arg(transactions);
    if (!makeCompany(company, transactions))
        return false;
    benchsupport::WarmUpLinesAndHeaders();
    t.lines = transactions * 2;
    t.moved = transactions;
    bool ok = true;
    // Back and forth, so that each run moves the same lines.
    bool forward = true;
    t.programMs = benchsupport::BestOf3([&] {
        ok = ok && move(forward ? kOldLiability : kNewLiability, forward ? kNewLiability : kOldLiability);
        forward = !forward;
    });
    if (!forward)
        ok = ok && move(kNewLiability, kOldLiability);
    company.close();
    if (!ok)
        return false;

    sqlite3* db = nullptr;
    sqlite3_open_v2(qPrintable(company.path), &db, SQLITE_OPEN_READWRITE, nullptr);
    int rows = 0;
    t.sqlMs = benchsupport::BestOf3([&] {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        benchsupport::TimedQuery(
            db,
            "UPDATE ZTARGS SET ZACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = 7) WHERE ZPAYITEM = 1 "
            "AND ZACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = 6)",
            &rows);
        rows = sqlite3_changes(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    sqlite3_close(db);
    return rows == t.moved;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lines = benchsupport::BenchLineCount(100000);
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfbench"));
    if (!temp.isValid())
        return 1;
    benchsupport::InitRecordingEngine();
    TFPInitModule();
    benchsupport::SetAdminUser();

    Timing half, full;
    if (!measure(temp.path(), lines / 4, half) || !measure(temp.path(), lines / 2, full)) {
        std::fprintf(stderr, "the lines did not move\n");
        return 1;
    }
    for (const Timing* t : {&half, &full}) {
        std::printf("%7d lines, %6d of the item: moved %9.1f ms, SQL UPDATE %8.1f ms, %6.2f x (aim 10)\n",
                    t->lines, t->moved, t->programMs, t->sqlMs, t->sqlMs > 0 ? t->programMs / t->sqlMs : 0.0);
    }
    std::printf("twice the lines:                   %9.2f x the time (aim 2.4)\n",
                half.programMs > 0 ? full.programMs / half.programMs : 0.0);
    return 0;
}
