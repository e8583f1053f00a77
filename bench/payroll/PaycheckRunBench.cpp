// A pay run in a company file of 100k lines over the shipped tax table: the paychecks of 1,000 employees
// (salaried or hourly, five standing items, federal, state, unemployment, disability and a local tax)
// calculated and recorded, against recording the same 1,000 paychecks, built beforehand, straight
// through RecordTrans (aim: within 1.5x); and 100 employees against 1,000 (aim: 1,000 within 12x of 100).
// Reports milliseconds.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT lowers the line count for a quick run.

#include "PayrollBenchSeed.h"
#include "support/BenchCompany.h"
#include "support/TwoLineTransactions.h"

#include "payroll/editors/PayrollHooks.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kEmployees = 1000;
constexpr int16_t kBank = 1, kExpense = 5, kLiability = 6;
struct Company : benchsupport::BenchCompany {
    benchsupport::PayrollBenchItems items{};

    void seed() {
        insertAccounts({{kBank, 0, 0}, {2, 1, 0}, {3, 10, 0}, {kExpense, 13, 0}, {kLiability, 7, 0}});
        int16_t next = 1;
        items = benchsupport::WritePayrollBenchItems(kExpense, kLiability, [&](const PayItemType& p) {
            store::ObjectPtr o = context().insert(QStringLiteral("payItems"));
            Object2Entity(p, *o);
            o->setValue(u"recNum", next);
            return next++;
        });
        for (int n = 1; n <= kEmployees; ++n) {
            store::ObjectPtr o = context().insert(QStringLiteral("names"));
            o->setValue(u"recNum", n);
            o->setValue(u"type", 2);
            o->setValue(u"name", QStringLiteral("E%1").arg(n));
        }
        context().save();
        for (int n = 1; n <= kEmployees; ++n) {
            const TFPEmpType r = benchsupport::PayrollBenchRecord(n, items);
            TFPWriteEmpData(doc->connection(), &r, int16_t(n));
        }
    }
};

int payRun(store::TFCoreDataAccess& c, int first, int last, DateType end) {
    return benchsupport::PayrollBenchRun(c, kBank, first, last, end);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfbench"));
    if (!temp.isValid())
        return 1;
    TransioInitMod();
    TEditInitMod();
    EdListForgetMakers();
    benchsupport::RegisterPlainLists();
    TFPInitModule();
    benchsupport::SetAdminUser();

    Company company;
    company.path = temp.filePath(QStringLiteral("Bench.tf2012"));
    if (!company.open())
        return 1;
    company.seed();
    benchsupport::StoreTwoLineTransactions(company.doc->connection(), total / 2, [](Target& line, int i) {
        line.accnt = i == 0 ? kBank : 3;
        line.view = 5;
    });
    company.close();
    if (!company.open())
        return 1;
    store::TFCoreDataAccess& c = company.doc->connection();

    // The same paychecks built beforehand: made without recording, the store transaction given up.
    std::vector<std::unique_ptr<TEditType>> built;
    for (int n = 1; n <= kEmployees; ++n) {
        auto e = benchsupport::PayrollBenchPaid(c, kBank, int16_t(n), DateType(7, 1, 126));
        auto edit = NewTEditType();
        bool goOn = true;
        e->CalculatePaycheck();
        if (e->CreatePaycheck(*edit, true, &goOn) > 0)
            built.push_back(std::move(edit));
        TransEndStoreTransaction(c, false);
    }
    QElapsedTimer t;
    t.start();
    int recordFailed = 0;
    for (auto& edit : built) {
        store::BeginTransaction(c);
        const bool ok = RecordTrans(c, *edit, false) > 0;
        recordFailed += ok ? 0 : 1;
        TransEndStoreTransaction(c, ok);
    }
    const double recordMs = double(t.nsecsElapsed()) / 1e6;

    t.restart();
    const int failed100 = payRun(c, 1, 100, DateType(14, 1, 126));
    const double run100Ms = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    const int failed1000 = payRun(c, 1, kEmployees, DateType(21, 1, 126));
    const double run1000Ms = double(t.nsecsElapsed()) / 1e6;

    std::printf("company of %d lines, %d employees\n", total, kEmployees);
    std::printf("record %zu built paychecks:        %9.1f ms (%d failed)\n", built.size(), recordMs,
                recordFailed);
    std::printf("calculate and record 100:          %9.1f ms (%d failed)\n", run100Ms, failed100);
    std::printf("calculate and record 1,000:        %9.1f ms (%d failed)\n", run1000Ms, failed1000);
    std::printf("pay run / recording alone:         %9.2f x (aim 1.5)\n",
                recordMs > 0 ? run1000Ms / recordMs : 0.0);
    std::printf("1,000 / 100 employees:             %9.2f x (aim 12)\n",
                run100Ms > 0 ? run1000Ms / run100Ms : 0.0);
    company.close();
    return 0;
}
