// The payroll of the pay-run benchmarks: salaried and hourly employees paid weekly with five standing
// items, federal, state, unemployment, disability and a local tax, and the engine's own run over them.
// The items are written through the caller's writer, so a file made by the benchmark or by the program
// takes the same.
#pragma once

#include "support/BenchCompany.h"

#include "payroll/items/EmpData.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "records/ListRecords.h"
#include "records/PayrollDefaults.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace benchsupport {

enum PayrollBenchItem : int {
    kPaySalary,
    kPayHourly,
    kPayWithholding,
    kPaySocialCo,
    kPaySocialEe,
    kPayMedicareCo,
    kPayMedicareEe,
    kPayFUTA,
    kPayStateTax,
    kPaySUI,
    kPaySDI,
    kPayLocal,
    kPayHealth,
    kPayRetirement,
    kPayBonus,
    kPayMatch,
    kPayDues,
    kPayItemCount
};

constexpr int16_t kPayBenchState = 15;
constexpr int16_t kPayBenchLocality = 74;

// Record numbers of the items as they were written.
using PayrollBenchItems = std::array<int16_t, kPayItemCount>;

// Writes the items, each through `write` (its record number back), against the expense and liability
// accounts given.
inline PayrollBenchItems WritePayrollBenchItems(int16_t expense, int16_t liability,
                                                const std::function<int16_t(const PayItemType&)>& write) {
    PayrollBenchItems recs{};
    auto item = [&](PayrollBenchItem which, const char* name, int16_t kind, int16_t special, bool toExpense,
                    bool toLiability, const std::function<void(PayItemType&)>& more = {}) {
        PayItemType p;
        p.name = QString::fromLatin1(name);
        p.payItemType = kind;
        p.special = special;
        p.expenseAccount = toExpense ? expense : 0;
        p.liabilityAccount = toLiability ? liability : 0;
        if (more)
            more(p);
        recs[which] = write(p);
    };
    auto employeeSide = [](PayItemType& p) { p.isEmployeeRec = true; };
    item(kPaySalary, "Salary", 0, 7, true, false);
    item(kPayHourly, "Hourly", 1, 0, true, false);
    item(kPayWithholding, "Federal Withholding", 6, 5, false, true, employeeSide);
    item(kPaySocialCo, "Social Security Company", 6, 2, true, true);
    item(kPaySocialEe, "Social Security Employee", 6, 4, false, true, employeeSide);
    item(kPayMedicareCo, "Medicare Company", 6, 1, true, true);
    item(kPayMedicareEe, "Medicare Employee", 6, 3, false, true, employeeSide);
    item(kPayFUTA, "FUTA", 6, 6, true, true);
    item(kPayStateTax, "State Withholding", 7, 0, false, true, [](PayItemType& p) {
        p.state = kPayBenchState;
        p.isStateRec = true;
        p.isEmployeeRec = true;
    });
    item(kPaySUI, "SUI", 9, 0, true, true, [](PayItemType& p) {
        p.state = kPayBenchState;
        p.isStateRec = true;
        p.paidByCompany = true;
        p.defaultAmount = QntyCreate(kBalPositive, 3, 40000, true);
    });
    item(kPaySDI, "SDI", 8, 0, false, true, [](PayItemType& p) {
        p.state = kPayBenchState;
        p.isStateRec = true;
        p.isEmployeeRec = true;
        p.paidByEmployee = true;
    });
    item(kPayLocal, "City Tax", 10, 0, false, true, [](PayItemType& p) { p.locality = kPayBenchLocality; });
    item(kPayHealth, "Health", 4, 0, false, true, [](PayItemType& p) {
        p.adjustGross = true;
        p.taxEffects = 1 | 2;
    });
    item(kPayRetirement, "Retirement", 4, 0, false, true, [](PayItemType& p) {
        p.adjustGross = true;
        p.taxEffects = 1;
    });
    item(kPayBonus, "Bonus", 3, 0, true, false, [](PayItemType& p) { p.adjustGross = true; });
    item(kPayMatch, "Match", 5, 0, true, true);
    item(kPayDues, "Dues", 4, 0, false, true);
    return recs;
}

// The n-th employee's payroll record: even ones salaried, odd ones hourly.
inline TFPEmpType PayrollBenchRecord(int n, const PayrollBenchItems& items) {
    TFPEmpType r;
    r.payPeriod = 52;
    if (n % 2 == 0) {
        r.salary = money(5200000 + n * 100);
    } else {
        r.numHourlyPayItems = 1;
        r.hourlyPayItems[0] = {items[kPayHourly], money(2000 + n), money(0)};
    }
    r.numCustomPayItems = 5;
    r.customPayItems[0] = {items[kPayHealth], money(-5000), money(0)};
    r.customPayItems[1] = {items[kPayRetirement], QntyCreate(kBalNegative, 3, 0, true), money(0)};
    r.customPayItems[2] = {items[kPayBonus], money(2500), money(0)};
    r.customPayItems[3] = {items[kPayMatch], money(4000), money(0)};
    r.customPayItems[4] = {items[kPayDues], money(-1000), money(-52000)};
    r.taxes = 1 | 2 | 4 | 8;
    r.stateSWH = kPayBenchState;
    r.payItemSWH = items[kPayStateTax];
    r.stateSUI = kPayBenchState;
    r.payItemSUI = items[kPaySUI];
    r.stateSDI = kPayBenchState;
    r.payItemSDI = items[kPaySDI];
    r.localTaxPayItems[0].payItem = items[kPayLocal];
    r.localTaxPayItems[0].locality = kPayBenchLocality;
    return r;
}

// The paid employee for a week from the bank account given; hourly employees get 40 hours.
inline std::unique_ptr<CPaidEmployee> PayrollBenchPaid(store::TFCoreDataAccess& c, int16_t bank,
                                                       int16_t employee, DateType end) {
    auto e = std::make_unique<CPaidEmployee>(&c);
    e->SetCurEmp(employee);
    e->bankAccnt = bank;
    e->checkDate = DateAdd(end, 1);
    e->SetEndDate(end);
    e->PrepareToCalculate();
    e->hourlyItems.ForEach(
        [](CCalcPayItem& item) { item.quantity = QntyCreate(kBalPositive, 40, 0, false); });
    return e;
}

// The payroll engine alone: calculates and records the paychecks of employees first..last; the failures.
inline int PayrollBenchRun(store::TFCoreDataAccess& c, int16_t bank, int first, int last, DateType end) {
    int failed = 0;
    for (int n = first; n <= last; ++n) {
        auto e = PayrollBenchPaid(c, bank, int16_t(n), end);
        bool goOn = true;
        auto edit = NewTEditType();
        if (!e->CalculatePaycheck() || e->CreatePaycheck(*edit, false, &goOn) <= 0)
            ++failed;
    }
    return failed;
}

} // namespace benchsupport
