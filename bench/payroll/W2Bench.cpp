// Process W-2s over a year of weekly paychecks: the window's rows built (the year's paid employees, their
// numbers and marks) and the W-2 of every employee composed, for 1,000 employees of 52 paychecks of seven
// lines each, against a plain SQL sum of the same lines by employee and payroll item (aim: within 5x); and
// 100 employees' W-2s against 1,000 (aim: linear, 1,000 within 12x of 100). Reports milliseconds.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT lowers the employee count for a quick run.

#include "support/BenchCompany.h"
#include "support/BenchSql.h"

#include "lists/kinds/EdListName.h"
#include "payroll/editors/PayrollHooks.h"
#include "payroll/items/EmpData.h"
#include "payroll/w2/ProcessW2.h"
#include "payroll/w2/W2.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/RecordConverters.h"
#include "records/RecordIO.h"
#include "transactions/engine/TransIO.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using benchsupport::money;

constexpr int16_t kBank = 1, kExpense = 5, kLiability = 6;
constexpr int kWeeks = 52;

// The items of a paycheck and their W-2 tracking: wages, federal withholding, social security and
// Medicare (with their wage bases), state withholding, a 401(k) deferral.
struct Line {
    int16_t item, tracking;
    int64_t cents, wageBase;
};
constexpr Line kLines[] = {{1, 1, 100000, 0},      {2, 18, -12000, 0},    {3, 19, -6200, 100000},
                           {4, 20, -1450, 100000}, {5, 26, -3000, 97000}, {6, 50, -3000, 0}};

struct Company : benchsupport::BenchCompany {
    void seed(int employees) {
        insertAccounts({{kBank, 0, 0}, {kExpense, 13, 0}, {kLiability, 7, 0}});
        for (const Line& l : kLines) {
            PayItemType p;
            p.name = QStringLiteral("Item %1").arg(l.item);
            p.payItemType = l.tracking == 1 ? 0 : 6;
            p.w2Tracking = l.tracking;
            p.state = l.tracking == 26 ? 5 : 0;
            p.expenseAccount = l.tracking == 1 ? kExpense : 0;
            p.liabilityAccount = l.tracking == 1 ? 0 : kLiability;
            store::ObjectPtr o = context().insert(QStringLiteral("payItems"));
            Object2Entity(p, *o);
            o->setValue(u"recNum", l.item);
        }
        for (int n = 1; n <= employees; ++n) {
            store::ObjectPtr o = context().insert(QStringLiteral("names"));
            o->setValue(u"recNum", n);
            o->setValue(u"type", 2);
            o->setValue(u"name", QStringLiteral("E%1").arg(n));
            o->setValue(u"last", QStringLiteral("L%1").arg(n % 97));
            o->setValue(u"taxID", QStringLiteral("000-00-%1").arg(n, 4, 10, QLatin1Char('0')));
        }
        context().save();
        for (int n = 1; n <= employees; ++n) {
            TFPEmpType r;
            r.payPeriod = 52;
            TFPWriteEmpData(doc->connection(), &r, int16_t(n));
        }
        PrefGetPref()->YTDRefs()[0] = {126, 900};
    }
    // The year's paychecks written straight to the store: a source line and the item lines of each.
    bool paychecks(int employees) {
        TFConnection& c = doc->connection();
        for (int week = 0; week < kWeeks; ++week) {
            store::BeginTransaction(c);
            const DateType date = DateAdd(DateType(2, 1, 126), week * 7);
            for (int n = 1; n <= employees; ++n) {
                const uint32_t master = TransNextRecNum();
                std::vector<uint32_t> numbers;
                for (size_t k = 0; k <= std::size(kLines); ++k)
                    numbers.push_back(TransNextRecNum());
                for (size_t k = 0; k < numbers.size(); ++k) {
                    Target line;
                    line.date = date;
                    line.view = 20;
                    line.master = int32_t(master);
                    line.nextTarg = k + 1 < numbers.size() ? int32_t(numbers[k + 1]) : 0;
                    line.name = int16_t(n);
                    if (k == 0) {
                        line.isSource = true;
                        line.hasPayItem = true;
                        line.accnt = kBank;
                        line.amount = money(-72350);
                    } else {
                        const Line& l = kLines[k - 1];
                        line.payItem = l.item;
                        line.accnt = l.tracking == 1 ? kExpense : kLiability;
                        line.amount = money(l.cents);
                        line.wageBase = money(l.wageBase);
                    }
                    if (TargWrite(c, numbers[k], line, false) == 0)
                        return false;
                }
                Master m;
                m.date = date;
                m.firstTarg = int32_t(numbers.front());
                if (!MasterWrite(c, master, m))
                    return false;
            }
            if (store::EndTransaction(c, true).isSet())
                return false;
        }
        return true;
    }
};

// Composes the W-2s of the first `count` rows (every row checked); the box 1 total, so that nothing is
// left out by the optimiser.
int64_t composeAll(store::TFCoreDataAccess& c, SProcessW2& rows, int count) {
    int64_t total = 0;
    auto w2 = SetupW2();
    w2->processWindow = &rows;
    w2->empCount = int16_t(count);
    for (int n = 1; n <= count; ++n) {
        w2->empIndex = int16_t(n);
        W2GetW2(c, *w2);
        total += int64_t(w2->bals[0].Magnitude());
    }
    return total;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int employees = benchsupport::BenchLineCount(1000);
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfbench"));
    if (!temp.isValid())
        return 1;
    benchsupport::InitRecordingEngine();
    // The program's own names list: its employee view lists the rows.
    EdListRegisterNameKinds();
    TFPInitModule();
    benchsupport::SetAdminUser();

    Company company;
    company.path = temp.filePath(QStringLiteral("Bench.tf2012"));
    if (!company.open())
        return 1;
    company.seed(employees);
    if (!company.paychecks(employees))
        return 1;
    PrefsWriteAll(0);
    company.close();
    if (!company.open())
        return 1;
    store::TFCoreDataAccess& c = company.doc->connection();

    SProcessW2 rows;
    rows.minYear = rows.maxYear = 2026;
    rows.year = 2026;
    const double openMs = benchsupport::BestOf3([&] { ProcessW2InitList(rows, kW2ReadMarks); });
    for (ProcessW2Table& r : rows.rows)
        r.isChecked = true;
    const int hundred = std::min<int>(100, int(rows.rows.size()));
    int64_t sum = 0;
    const double composeHundredMs = benchsupport::BestOf3([&] { sum += composeAll(c, rows, hundred); });
    const double composeAllMs =
        benchsupport::BestOf3([&] { sum += composeAll(c, rows, int(rows.rows.size())); });

    sqlite3* db = nullptr;
    sqlite3_open_v2(qPrintable(company.path), &db, SQLITE_OPEN_READONLY, nullptr);
    int sqlRows = 0;
    const double sqlMs = benchsupport::BestOf3([&] {
        benchsupport::TimedQuery(db,
                                 "SELECT ZNAMEMO, ZPAYITEM, SUM(ZAMOUNT), SUM(ZWAGEBASE) FROM ZTARGS WHERE "
                                 "ZPAYITEM > 0 GROUP BY ZNAMEMO, ZPAYITEM",
                                 &sqlRows);
    });
    sqlite3_close(db);

    std::printf("%d employees, %d weekly paychecks each (%d rows listed, %d SQL rows, check %lld)\n",
                employees, kWeeks, int(rows.rows.size()), sqlRows, static_cast<long long>(sum));
    std::printf("build the rows:                    %9.1f ms\n", openMs);
    std::printf("compose %4d W-2s:                 %9.1f ms\n", hundred, composeHundredMs);
    std::printf("compose %4d W-2s:                 %9.1f ms\n", int(rows.rows.size()), composeAllMs);
    std::printf("SQL sum by employee and item:      %9.1f ms\n", sqlMs);
    std::printf("rows and W-2s / SQL:               %9.2f x (aim 5)\n",
                sqlMs > 0 ? (openMs + composeAllMs) / sqlMs : 0.0);
    std::printf("1,000 / 100 W-2s:                  %9.2f x (aim 12)\n",
                composeHundredMs > 0 ? composeAllMs / composeHundredMs : 0.0);
    company.close();
    return 0;
}
