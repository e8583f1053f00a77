#pragma once

// The employee being paid (`CPaidEmployee`): for one employee and pay period, the paycheck's calculated
// items gathered from the employee's standing payroll data, the last paycheck or the timesheets and the
// tax settings, worked out pass by pass (wage base, gross, taxes, net); the paycheck transaction made
// from them, and a stored paycheck read back into them.

#include "payroll/paychecks/CalcPayItem.h"
#include "payroll/paychecks/PayrollEmployee.h"
#include "records/SettingsRecords.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

class FTimeActivityFType;
struct PayItemYTDList;
class TActList;

class CPaidEmployee : public CPayrollEmployee {
public:
    static constexpr int kLastYTDEntries = 36;

    explicit CPaidEmployee(store::TFCoreDataAccess* connection);

    bool SetCurEmp(int16_t employee);
    bool ClearCurEmp(int16_t employee);
    void SetEndDate(DateType date) { periodEnd = date; }
    void SetBeginDate(DateType date) { periodBegin = date; }

    void PrepareToCalculate();
    // The hours of the period typed for the paycheck (prepared when needed): the hourly wages' hours
    // make that total, the difference going on the first hourly wage; without one, the salary's hours.
    void SetPeriodHours(const BalType& hours);
    // Prepares when needed and runs the passes; true when every item was figured.
    bool CalculatePaycheck();
    // Gross wages and the additions and deductions that change the tax of the effect bit.
    BalType IncomeSubjectToTax(int16_t effect);

    CCalcPayItem* AddCalcItem(int16_t item);
    void DeleteCalcItem(CCalcPayItem* item, bool alsoFromRecord);
    // The amount (and limit) proposed for an item the user adds.
    void InitCalcItem(CCalcPayItem& item);
    void SetCustomLimit(CCalcPayItem& item);
    void UpdateTimeCard();
    void ResetYTD(CCalcList& list, const PayItemYTDList* ytd, bool tax);
    void SetupPayItemYTD(CCalcPayItem& item, const PayItemYTDList* ytd);
    void SetupLastYTD();
    void ReAddWageBase();
    int16_t GetNumEmpItems() const;
    CCalcPayItem* GetEmpItem(int16_t n) const;
    int16_t GetNumCoItems() const;
    CCalcPayItem* GetCoItem(int16_t n) const;
    // Builds the standing items one by one for the callback; stops at its first false.
    using ItemCallback = std::function<bool(store::TFCoreDataAccess*, CCalcPayItem&, void*)>;
    bool ProcessDiskItems(const ItemCallback& callback, void* data);
    BalType GetDiskSalary();
    BalType SalaryOrHourlyRate();
    // Hours or quantity of the item (-1: any item) on the paycheck; occurrence 0: all lines.
    BalType LastQnty(int16_t item, int16_t occurrence, bool andLater, const TransType* paycheck);
    std::unique_ptr<TransType> ReadLastCheck();
    // The hours of the pay period: from the employee's time activities in the list for an employee paid
    // from time data (those of items with a rate), else of the paycheck.
    BalType LastHours(const TransType* paycheck, TActList* activities);
    // The payroll item a time activity is paid on: its own, else the employee's first hourly wage item
    // (a timesheet names none); 0 when there is neither.
    int16_t ActivityPayItem(int16_t pItem);
    // Whether the activity's hours are the employee's of the pay period: paid on an hourly item with a rate.
    bool ActivityCountsForHours(const FTimeActivityFType& activity);

    // The paycheck transaction made from the items, and a stored paycheck read back (Paycheck.cpp).
    // CreatePaycheck answers the new record number; 0 when refused or declined (goOn cleared), -1 when
    // the recording failed; with doNotRecord 1 for a valid paycheck, its store transaction left begun.
    int32_t CreatePaycheck(TEditType& edit, bool doNotRecord, bool* goOn);
    BalType SickAvailable();
    BalType VacAvailable();
    bool SetupFromTrans(TEditType& edit, const ItemCallback& callback, void* data);
    int FillYTDList(const TransType& paycheck);

    CCalcList salaryItems;
    CCalcList hourlyItems;
    CCalcList customItems;
    CCalcList taxItems;
    int16_t bankAccnt = 0;
    DateType checkDate;
    DateType periodEnd;
    DateType periodBegin;
    bool toPrint = false;
    int16_t payClass = 0;
    BalType salaryPerPeriod;
    BalType grossWages;
    BalType grossPay;
    BalType netPay;
    bool showErrors = false;
    bool prepared = false;
    BalType sickAccruedThisCheck;
    BalType vacAccruedThisCheck;
    BalType sickUsedThisCheck;
    BalType vacUsedThisCheck;
    bool warnSick = false;
    bool warnVac = false;
    // The hours used (and restarting balances) were zeroed in memory for a paycheck of a new year.
    bool yearReset = false;
    // The first tax item the table could not work out at the last calculation; 0 when every one was.
    int16_t failedTax = 0;
    std::vector<PayItemYTD> lastYTD;

    // The connection the items read their payroll items through (none: the list's own elements).
    EdListConnection* itemConnection() const { return nullptr; }

private:
    void clearPaycheck();
    bool newYear();
    void setupSalary(const TransType* last);
    void setupHourly(const TransType* last);
    void setupCustom(const TransType* last);
    void setupTax();
    void setupTimeCardItems();
    bool calcWageBase();
    bool calcGrossPayItems();
    bool calcTaxPayItems();
    bool calcNetPayItems();
    BalType available(bool sick);
    bool classOnHours() const;
};
