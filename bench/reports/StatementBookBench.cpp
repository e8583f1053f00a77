// The statements on a book of 1,000 accounts of every type (a quarter of them sub-accounts, one retained
// earnings account), 500 names and 10,000 then 100,000 transactions of 2-4 lines over 2010 and 2011, with
// budgets for 200 income and expense accounts; one inventory part, whose cost of goods every tenth
// transaction carries (so the statements add its cost lines). Warm (the company open, the lists loaded, each
// report generated once before; medians of five runs): a profit and loss for 2011 (rows 11, one column) and a
// balance sheet as of its end (rows 9, balance report), each beside one plain GROUP BY by account over the
// same lines (the floor) and their ratio; a profit and loss by month with previous-year, difference and
// budget columns; the profit and loss on cash basis and the statement of cash flows for 2011 (each beside
// the same GROUP BY); while both statements are live, one entry recorded, its amount changed and the entry
// moved to the year before (medians of five: the time in the lists' notices and the recalculation after
// each, which should not grow with the book; no statement generated again). Goals: at
// most 0.1 s for each statement at 100k, growth at most linear from 10k to 100k. Run by hand:
// bench_statement_book [TF_BENCH_COUNT=...] [TF_BENCH_FIELD_TABLE=1] [TF_BENCH_PROFILE=n].

#include "reports/center/StdReportTables.h"
#include "support/BenchClock.h"
#include "support/BenchCompany.h"
#include "support/BridgeDocument.h"
#include "support/UpkeepClock.h"

#include "core/base/RunLoop.h"
#include "core/values/DateRanges.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "objects/StoreSaveBridge.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/TargetRows.h"
#include "reports/SummaryPopulate.h"
#include "reports/axes/Budgets.h"
#include "reports/axes/SummaryFigures.h"
#include "reports/engine/ReportManager.h"
#include "store/Store.h"
#include "store/StoreValues.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kAccounts = 1000;
constexpr int kTypes = 15;
constexpr int kRetained = 10; // the first equity account
constexpr int kNames = 500;

DateType D(int y, int m, int d) {
    return DateType(d, m, y - 1900);
}

int16_t typeOf(int account) {
    return int16_t((account - 1) % kTypes);
}

// Every fourth account past the first of each type sits under that first one; retained earnings has none.
int16_t parentOf(int account) {
    const int top = (account - 1) % kTypes + 1;
    return account > kTypes && account % 4 == 0 && top != kRetained ? int16_t(top) : int16_t(0);
}

constexpr int16_t kStockItem = 1;
constexpr int kStockAsset = 3, kCostOfGoods = 12; // an other current asset, a cost-of-goods account

bool writeAccounts(TFConnection& c) {
    store::BeginTransaction(c);
    for (int k = 1; k <= kAccounts; ++k) {
        Accnt a;
        a.recNum = k;
        a.type = typeOf(k);
        a.name = QStringLiteral("Account %1").arg(k, 4, 10, QLatin1Char('0'));
        a.parent = parentOf(k);
        a.subLevel = a.parent ? 1 : 0;
        a.special = k == kRetained ? 8 : 0;
        if (DBWriteRecord(c, cAccountsTableID, uint32_t(k), a, QStringLiteral("recNum")) != 1)
            return false;
    }
    // The item names its accounts: written after them.
    Item stock;
    stock.recNum = kStockItem;
    stock.type = kItemTypeInventory;
    stock.name = QStringLiteral("Stock");
    stock.invAccnt = kStockAsset;
    stock.cogsAccnt = kCostOfGoods;
    if (DBWriteRecord(c, cItemsTableID, uint32_t(kStockItem), stock, QStringLiteral("recNum")) != 1)
        return false;
    return !store::EndTransaction(c, true).isSet();
}

// Budgets of 200 income and expense accounts for both years, 100.00 to 199.00 a month.
bool writeBudgets(TFConnection& c) {
    int made = 0;
    for (int k = 1; k <= kAccounts && made < 200; ++k) {
        if (typeOf(k) != 10 && typeOf(k) != 12)
            continue;
        ++made;
        for (int16_t year : {int16_t(110), int16_t(111)}) {
            BudAmountsType40 b;
            b.year = year;
            b.account = int16_t(k);
            Clear12BudgetBals(&b);
            for (int m = 0; m < 12; ++m)
                b.monthAmounts[size_t(m)] = benchsupport::money(10000 + 100 * ((k + m) % 100));
            if (!PutBudget(c, &b))
                return false;
        }
    }
    return true;
}

// Transactions from..to: a bank line and 1-3 others on accounts spread over the chart (never retained
// earnings), dated over 2010 and 2011.
void writeLines(TFConnection& c, int from, int to) {
    uint32_t seed = 69u + uint32_t(from);
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    store::BeginTransaction(c);
    for (int n = from; n < to; ++n) {
        const DateType date = D(2010 + n % 2, 1 + (n / 2) % 12, 1 + (n / 24) % 28);
        const int count = 2 + n % 3;
        const uint32_t master = TransNextRecNum();
        std::vector<uint32_t> numbers(static_cast<size_t>(count));
        for (uint32_t& x : numbers)
            x = TransNextRecNum();
        int64_t total = 0;
        for (int i = count - 1; i >= 0; --i) {
            Target line;
            line.view = 8;
            line.date = date;
            line.isSource = i == 0;
            int account = 1 + kTypes * int(next(kAccounts / kTypes)); // a bank account
            if (i > 0)
                do
                    account = 1 + int(next(kAccounts));
                while (account == kRetained);
            line.accnt = int16_t(account);
            if (typeOf(account) == 1 || typeOf(account) == 5)
                line.name = int16_t(1 + n % kNames);
            const int64_t cents = i == 0 ? -total : int64_t(next(200000)) - 100000;
            total += cents;
            line.amount = benchsupport::money(cents);
            if (i == 1 && n % 10 == 0) {
                line.item = kStockItem;
                line.cogsAmount = benchsupport::money(int64_t(next(50000)));
            }
            line.master = int32_t(master);
            line.nextTarg = i + 1 < count ? int32_t(numbers[size_t(i + 1)]) : 0;
            TargWrite(c, numbers[size_t(i)], line, false);
        }
        Master m;
        m.date = date;
        m.firstTarg = int32_t(numbers[0]);
        MasterWrite(c, master, m);
    }
    store::EndTransaction(c, true);
}

// The floor: one plain GROUP BY by account over the lines of 2011 (a balance sheet's, up to its end).
double floorMs(const QString& path, bool balance) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const double from = store::dates::toStoreSeconds(DateToStore(D(2011, 1, 1)));
    const double to = store::dates::toStoreSeconds(DateToStore(D(2011, 12, 31)));
    const char* sql =
        "SELECT a.ZRECNUM, COUNT(*), SUM(CAST(ROUND(CAST(t.ZAMOUNT AS REAL) * 100) AS INTEGER)) "
        "FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE t.ZDATE >= ? AND t.ZDATE <= ? "
        "GROUP BY a.ZRECNUM";
    const double ms = benchsupport::BestOf3([&] {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            return;
        sqlite3_bind_double(s, 1, balance ? -1e12 : from);
        sqlite3_bind_double(s, 2, to);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
    });
    sqlite3_close(db);
    return ms;
}

struct Timing {
    double ms = -1, cpu = -1;
};

// Generation and population, warm: the median of five runs after a first one.
template <class Make>
Timing measure(Make&& make) {
    std::vector<double> wall, cpu;
    for (int run = 0; run < 6; ++run) {
        QElapsedTimer t;
        t.start();
        const double started = benchsupport::ProcessCpuMs();
        std::unique_ptr<ReportDefType> report = make();
        if (!report || !PopulateSummary(report.get()))
            return {};
        if (run > 0) {
            wall.push_back(double(t.nsecsElapsed()) / 1e6);
            cpu.push_back(benchsupport::ProcessCpuMs() - started);
        }
        report->Teardown();
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

// Whether two generations of one statement hold the same cells and line counts.
bool sameStatement(const ReportDefType& a, const ReportDefType& b) {
    if (a.cells.size() != b.cells.size() || a.rowTree->count() != b.rowTree->count())
        return false;
    for (size_t i = 0; i < a.cells.size(); ++i) {
        const BalType x = a.cells[i].bal, y = b.cells[i].bal;
        if (x.IsEmpty() != y.IsEmpty() || (!x.IsEmpty() && Bal2Double(x) != Bal2Double(y)))
            return false;
    }
    for (int32_t i = 0; i < a.rowTree->count(); ++i)
        if (a.rowTree->nodes[size_t(i)].txCount != b.rowTree->nodes[size_t(i)].txCount)
            return false;
    return true;
}

// One journal entry of 25.00 from a bank account to an expense account recorded, as the program records
// it, while the profit and loss and the balance sheet are live; then its amount changed to 40.00; then the
// entry moved to the year before. For each step: the time the save spends in the lists' notices, the
// recalculation after it, whether the profit and loss followed, and how many statements asked to be
// generated again.
struct LiveStep {
    const char* what = "";
    double noticeMs = -1, recalcMs = -1;
    int regenerated = 0;
    bool followed = false;
};

std::vector<LiveStep> liveEdit(benchsupport::BenchCompany& company, benchsupport::UpkeepClock& clock) {
    constexpr int16_t kExpense = 43; // an expense account without sub-accounts
    std::vector<LiveStep> out;
    testsupport::BridgeDocument document(*company.doc);
    auto bridge = std::make_unique<objects::StoreSaveBridge>(document);
    bridge->observeCoreDataContextNotifications();
    TxListInit();
    std::unique_ptr<ReportDefType> statements[] = {
        MakeSummaryStatement(11, 0, D(2011, 1, 1), D(2011, 12, 31), false),
        MakeSummaryStatement(9, 0, LowDate(), D(2011, 12, 31), true)};
    bool live = true;
    for (auto& r : statements)
        live = live && r && PopulateSummary(r.get());
    auto cell = [&](ReportDefType* r) {
        const int32_t node = r->rowTree->index[size_t(kExpense)];
        return node < 0 ? 0.0 : Bal2Double(GetBalFromArray(r, node, 0, 0));
    };
    auto edit = store::TFCoreDataAccessHelper::newEditConnection();
    int32_t master = 0;
    const auto step = [&](const char* what, TEditType& e, double expected) {
        LiveStep s;
        s.what = what;
        clock.total = 0;
        const int32_t recorded = RecordTrans(*edit, e, false);
        if (recorded > 0) {
            master = recorded;
            RunLoop::drainDeferred();
            s.noticeMs = double(clock.total) / 1e6;
            QElapsedTimer timer;
            timer.start();
            for (auto& r : statements)
                RecalcSummary(r.get());
            s.recalcMs = double(timer.nsecsElapsed()) / 1e6;
            for (auto& r : statements)
                s.regenerated += r->needsRegen ? 1 : 0;
            s.followed = std::llround(cell(statements[0].get()) * 100) == std::llround(expected * 100);
        }
        out.push_back(s);
    };
    if (live) {
        const double before = cell(statements[0].get());
        std::unique_ptr<TEditType> e = NewTEditType();
        e->view = e->oldView = 8;
        TransType& t = *e->newT;
        t.date = D(2011, 6, 15);
        t.SetTotTargets(1);
        t.targs[0].accnt = kExpense;
        t.targs[0].amount = benchsupport::money(2500);
        t.targs[1].accnt = 1;
        t.targs[1].amount = benchsupport::money(-2500);
        t.numAccntTargs = 1;
        step("one entry recorded", *e, before + 25.0);
        const auto reread = [&]() -> std::unique_ptr<TEditType> {
            std::unique_ptr<TEditType> again = NewTEditType();
            if (master <= 0 || !FillTEditBuffer(*edit, uint32_t(master), *again, 1, false))
                return nullptr;
            return again;
        };
        if (auto changed = reread()) {
            for (int k = 0; k <= changed->newT->lastTarg; ++k) {
                Target& l = changed->newT->targs[size_t(k)];
                l.amount = benchsupport::money(l.accnt == kExpense ? 4000 : -4000);
            }
            step("its amount changed", *changed, before + 40.0);
        }
        if (auto moved = reread()) {
            moved->newT->date = D(2010, 6, 15);
            for (int k = 0; k <= moved->newT->lastTarg; ++k)
                moved->newT->targs[size_t(k)].date = D(2010, 6, 15);
            step("moved to the year before", *moved, before);
        }
        // Taken out again, so that the next size finds the book as it was.
        if (master > 0)
            RemoveTrans(*edit, uint32_t(master));
        RunLoop::drainDeferred();
    }
    for (auto& r : statements)
        if (r)
            r->Teardown();
    TxListFini();
    bridge.reset();
    RunLoop::drainDeferred();
    return out;
}

// The live edit five times: per step the median times, the generations of all runs, and whether the
// figures followed in every run.
std::vector<LiveStep> liveEditMedians(benchsupport::BenchCompany& company, benchsupport::UpkeepClock& clock) {
    std::vector<std::vector<LiveStep>> runs;
    for (int run = 0; run < 5; ++run)
        runs.push_back(liveEdit(company, clock));
    std::vector<LiveStep> out = runs.front();
    for (size_t step = 0; step < out.size(); ++step) {
        std::vector<double> notices, recalcs;
        for (const auto& run : runs) {
            if (step >= run.size())
                return {};
            notices.push_back(run[step].noticeMs);
            recalcs.push_back(run[step].recalcMs);
        }
        std::sort(notices.begin(), notices.end());
        std::sort(recalcs.begin(), recalcs.end());
        LiveStep& s = out[step];
        s.noticeMs = notices[notices.size() / 2];
        s.recalcMs = recalcs[recalcs.size() / 2];
        s.regenerated = 0;
        s.followed = true;
        for (const auto& run : runs) {
            s.regenerated += run[step].regenerated;
            s.followed = s.followed && run[step].followed;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfstatementbook"));
    if (!temp.isValid())
        return 1;
    temp.setAutoRemove(!qEnvironmentVariableIsSet("TF_BENCH_KEEP"));
    // TF_BENCH_FIELD_TABLE=1: lines are read through the field table, as before the direct reads.
    TargetRowReader::directReads() = !qEnvironmentVariableIsSet("TF_BENCH_FIELD_TABLE");
    benchsupport::InitRecordingEngine();
    EdListRegisterAccntKind();
    EdListRegisterNameKinds();
    EdListRegisterItemsKind();
    ReportInitMod();
    benchsupport::SetAdminUser();
    benchsupport::UpkeepClock clock;
    TxListAddNoticeListener(&clock.open);
    TxListInitMod();
    TxListAddNoticeListener(&clock.close);

    benchsupport::BenchCompany company;
    company.path = temp.filePath(QStringLiteral("Book.tf2012"));
    if (!company.open())
        return 1;
    company.insertCustomers(kNames);
    company.context().save();
    {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        if (!writeAccounts(*c) || !writeBudgets(*c)) {
            std::fprintf(stderr, "the book could not be made\n");
            return 1;
        }
    }
    std::printf("%8s %-34s %10s %10s %12s %10s %7s %10s %6s\n", "trans", "statement", "ms", "cpu ms",
                "us per line", "floor ms", "ratio", "lines ms", "same");
    int filled = 0;
    for (int checkpoint : {10000, 100000}) {
        const int upTo = std::min(checkpoint, total);
        if (upTo > filled) {
            auto c = store::TFCoreDataAccessHelper::newEditConnection();
            writeLines(*c, filled, upTo);
            filled = upTo;
        }
        company.close();
        if (!company.open())
            return 1;
        std::printf("%8d open: monthly figures %s in %.1f ms\n", filled,
                    company.figuresRebuilt ? "made" : "checked", company.figuresMs);
        // What an open of a file without them costs: made again from the lines.
        if (company.context().store().exec("DROP TRIGGER IF EXISTS TFACCNTFIGS_UPD_5", nullptr)) {
            company.close();
            if (!company.open())
                return 1;
            std::printf("%8d open: monthly figures %s in %.1f ms\n", filled,
                        company.figuresRebuilt ? "made" : "checked", company.figuresMs);
        }
        // Lines in 2011 (a balance sheet reads those before too: about twice as many).
        const double yearLines = filled * 3.0 / 2;
        struct Kind {
            const char* what;
            int16_t rows, cols;
            DateType from;
            bool balance, compared;
            int16_t basis = 0;
            bool cashFlowBasis = false;
        };
        const Kind kinds[] = {
            {"profit and loss 2011", 11, 0, D(2011, 1, 1), false, false},
            {"balance sheet as of 12/31/2011", 9, 0, LowDate(), true, false},
            {"profit and loss by month, compared", 11, 6, D(2011, 1, 1), false, true},
            {"profit and loss 2011, cash basis", 11, 0, D(2011, 1, 1), false, false, 1},
            {"statement of cash flows 2011", 77, 0, D(2011, 1, 1), false, false, 0, true},
        };
        // TF_BENCH_PROFILE=n: a listening profiler samples the figures' runs of statement n (0-4) only.
        const int profiled = qEnvironmentVariableIsSet("TF_BENCH_PROFILE")
                                 ? qEnvironmentVariableIntValue("TF_BENCH_PROFILE")
                                 : -1;
        for (const Kind& k : kinds) {
            const bool profile = profiled == int(&k - kinds);
            const auto make = [&] {
                return MakeSummaryStatement(k.rows, k.cols, k.from, D(2011, 12, 31), k.balance, k.compared,
                                            k.basis, k.cashFlowBasis);
            };
            // The same statement read from the lines (no monthly figures), and whether both agree.
            SummaryFiguresAllowed() = false;
            const Timing byLines = measure(make);
            auto fromLines = make();
            const bool populated = fromLines && PopulateSummary(fromLines.get());
            SummaryFiguresAllowed() = true;
            const uint64_t folds = SummaryFigureFolds();
            if (profile)
                benchsupport::Profiler("enable");
            const Timing t = measure(make);
            if (profile)
                benchsupport::Profiler("disable");
            // Lists that took the figures, per generation (measure makes six).
            const uint64_t foldedLists = (SummaryFigureFolds() - folds) / 6;
            const bool folded = foldedLists > 0;
            auto fromFigures = make();
            const bool same = populated && fromFigures && PopulateSummary(fromFigures.get()) &&
                              sameStatement(*fromFigures, *fromLines);
            const QByteArray agree =
                !folded ? QByteArray("lines") : (same ? "yes/" : "NO/") + QByteArray::number(foldedLists);
            const double lines = k.balance ? yearLines * 2 : yearLines;
            if (k.compared) {
                std::printf("%8d %-34s %10.1f %10.1f %12.2f %10s %7s %10.1f %6s\n", filled, k.what, t.ms,
                            t.cpu, t.ms * 1000 / lines, "-", "-", byLines.ms, agree.constData());
            } else {
                const double floor = floorMs(company.path, k.balance);
                std::printf("%8d %-34s %10.1f %10.1f %12.2f %10.1f %6.1fx %10.1f %6s\n", filled, k.what, t.ms,
                            t.cpu, t.ms * 1000 / lines, floor, t.ms / floor, byLines.ms, agree.constData());
            }
            for (auto* r : {fromLines.get(), fromFigures.get()})
                if (r)
                    r->Teardown();
            if (folded && !same)
                return 1;
        }
        for (const LiveStep& one : liveEditMedians(company, clock))
            std::printf("%8d %s, both statements live: notices %.3f ms, recalculation %.3f ms, %d generated "
                        "again, figures %s\n",
                        filled, one.what, one.noticeMs, one.recalcMs, one.regenerated,
                        one.followed ? "followed" : "NOT FOLLOWED");
        if (upTo >= total)
            break;
    }
    company.close();
    TxListTermMod();
    TxListRemoveNoticeListener(&clock.open);
    TxListRemoveNoticeListener(&clock.close);
    return 0;
}
