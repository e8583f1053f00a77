// A pay run in a company file of 100k lines over the shipped tax table: the paychecks of 1,000 employees
// (salaried or hourly, five standing items, federal, state, unemployment, disability and a local tax)
// calculated and recorded, against recording the same 1,000 paychecks, built beforehand, straight
// through RecordTrans (aim: within 1.5x); and 100 employees against 1,000 (aim: 1,000 within 12x of 100).
// Reports milliseconds.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT lowers the line count for a quick run.

#include "support/BenchCompany.h"
#include "support/TwoLineTransactions.h"

#include "payroll/EmpData.h"
#include "payroll/PaidEmployee.h"
#include "payroll/PayItemList.h"
#include "payroll/PayrollHooks.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "transactions/TransLists.h"
#include "transactions/TransRecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsupport::money;

constexpr int kEmployees = 1000;
constexpr int16_t kBank = 1, kExpense = 5, kLiability = 6;
constexpr int16_t kState = 15;

enum : int16_t {
    kSalary = 1,
    kHourly,
    kWithholding,
    kSocialCo,
    kSocialEe,
    kMedicareCo,
    kMedicareEe,
    kFUTA,
    kStateTax,
    kSUI,
    kSDI,
    kLocal,
    kHealth,
    kRetirement,
    kBonus,
    kMatch,
    kDues,
};

struct Company : benchsupport::BenchCompany {
    void item(int16_t rec, const char* name, int16_t kind, int16_t special, bool expense, bool liability,
              const std::function<void(PayItemType&)>& more = {}) {
        PayItemType p;
        p.name = QString::fromLatin1(name);
        p.payItemType = kind;
        p.special = special;
        p.expenseAccount = expense ? kExpense : 0;
        p.liabilityAccount = liability ? kLiability : 0;
        if (more)
            more(p);
        store::ObjectPtr o = context().insert(QStringLiteral("payItems"));
        Object2Entity(p, *o);
        o->setValue(u"recNum", rec);
    }
    void seed() {
        insertAccounts({{kBank, 0, 0}, {2, 1, 0}, {3, 10, 0}, {kExpense, 13, 0}, {kLiability, 7, 0}});
        item(kSalary, "Salary", 0, 7, true, false);
        item(kHourly, "Hourly", 1, 0, true, false);
        item(kWithholding, "Federal Withholding", 6, 5, false, true,
             [](PayItemType& p) { p.isEmployeeRec = true; });
        item(kSocialCo, "Social Security Company", 6, 2, true, true);
        item(kSocialEe, "Social Security Employee", 6, 4, false, true,
             [](PayItemType& p) { p.isEmployeeRec = true; });
        item(kMedicareCo, "Medicare Company", 6, 1, true, true);
        item(kMedicareEe, "Medicare Employee", 6, 3, false, true,
             [](PayItemType& p) { p.isEmployeeRec = true; });
        item(kFUTA, "FUTA", 6, 6, true, true);
        item(kStateTax, "State Withholding", 7, 0, false, true, [](PayItemType& p) {
            p.state = kState;
            p.isStateRec = true;
            p.isEmployeeRec = true;
        });
        item(kSUI, "SUI", 9, 0, true, true, [](PayItemType& p) {
            p.state = kState;
            p.isStateRec = true;
            p.paidByCompany = true;
            p.defaultAmount = QntyCreate(kBalPositive, 3, 40000, true);
        });
        item(kSDI, "SDI", 8, 0, false, true, [](PayItemType& p) {
            p.state = kState;
            p.isStateRec = true;
            p.isEmployeeRec = true;
            p.paidByEmployee = true;
        });
        item(kLocal, "City Tax", 10, 0, false, true, [](PayItemType& p) { p.locality = 74; });
        item(kHealth, "Health", 4, 0, false, true, [](PayItemType& p) {
            p.adjustGross = true;
            p.taxEffects = 1 | 2;
        });
        item(kRetirement, "Retirement", 4, 0, false, true, [](PayItemType& p) {
            p.adjustGross = true;
            p.taxEffects = 1;
        });
        item(kBonus, "Bonus", 3, 0, true, false, [](PayItemType& p) { p.adjustGross = true; });
        item(kMatch, "Match", 5, 0, true, true);
        item(kDues, "Dues", 4, 0, false, true);
        for (int n = 1; n <= kEmployees; ++n) {
            store::ObjectPtr o = context().insert(QStringLiteral("names"));
            o->setValue(u"recNum", n);
            o->setValue(u"type", 2);
            o->setValue(u"name", QStringLiteral("E%1").arg(n));
        }
        context().save();
        for (int n = 1; n <= kEmployees; ++n) {
            TFPEmpType r;
            r.payPeriod = 52;
            if (n % 2 == 0) {
                r.salary = money(5200000 + n * 100);
            } else {
                r.numHourlyPayItems = 1;
                r.hourlyPayItems[0] = {kHourly, money(2000 + n), money(0)};
            }
            r.numCustomPayItems = 5;
            r.customPayItems[0] = {kHealth, money(-5000), money(0)};
            r.customPayItems[1] = {kRetirement, QntyCreate(kBalNegative, 3, 0, true), money(0)};
            r.customPayItems[2] = {kBonus, money(2500), money(0)};
            r.customPayItems[3] = {kMatch, money(4000), money(0)};
            r.customPayItems[4] = {kDues, money(-1000), money(-52000)};
            r.taxes = 1 | 2 | 4 | 8;
            r.stateSWH = kState;
            r.payItemSWH = kStateTax;
            r.stateSUI = kState;
            r.payItemSUI = kSUI;
            r.stateSDI = kState;
            r.payItemSDI = kSDI;
            r.localTaxPayItems[0].payItem = kLocal;
            r.localTaxPayItems[0].locality = 74;
            TFPWriteEmpData(doc->connection(), &r, int16_t(n));
        }
    }
};

// The paid employee for a week; hourly employees get 40 hours.
std::unique_ptr<CPaidEmployee> paid(store::TFCoreDataAccess& c, int16_t employee, DateType end) {
    auto e = std::make_unique<CPaidEmployee>(&c);
    e->SetCurEmp(employee);
    e->bankAccnt = kBank;
    e->checkDate = DateAdd(end, 1);
    e->SetEndDate(end);
    e->PrepareToCalculate();
    e->hourlyItems.ForEach(
        [](CCalcPayItem& item) { item.quantity = QntyCreate(kBalPositive, 40, 0, false); });
    return e;
}

// Calculates and records the paychecks of employees first..last; the failures.
int payRun(store::TFCoreDataAccess& c, int first, int last, DateType end) {
    int failed = 0;
    for (int n = first; n <= last; ++n) {
        auto e = paid(c, int16_t(n), end);
        bool goOn = true;
        auto edit = NewTEditType();
        if (!e->CalculatePaycheck() || e->CreatePaycheck(*edit, false, &goOn) <= 0)
            ++failed;
    }
    return failed;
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
        auto e = paid(c, int16_t(n), DateType(7, 1, 126));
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
