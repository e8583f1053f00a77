#pragma once

// The payroll view of one employee: the payroll record and name record read on first use, the tax
// settings, standing pay items, pay periods, last paycheck and sick and vacation hours, the changes to the
// standing items, and the record written back. EmpNotifyTransChanged keeps the last paycheck and the hours
// in step when paychecks are added, changed, voided or deleted.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "records/AccountRecords.h"
#include "records/PayrollDefaults.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <cstdint>

class TransType;
class TEditType;

class CPayrollEmployee {
public:
    explicit CPayrollEmployee(store::TFCoreDataAccess* connection);

    // A new current employee (the records go back to their defaults until the next access reads them).
    bool SetCurEmp(int16_t employee);
    // The same, and the next access reads the store again even for the same employee.
    bool ChangeCurEmp(int16_t employee);
    int16_t CurEmp() const { return cur_; }
    store::TFCoreDataAccess* Connection() const { return connection_; }
    // Reads the records of the current employee once; the read's result, 0 when nothing was read.
    int EnsureMemMatchesDisk();
    bool WritePayrollRecord();
    // The working payroll record (read first), for the paycheck code that adjusts it.
    TFPEmpType& Record();
    // The employee's name record (read first).
    const Name& NameRecord();

    int16_t PayPeriod();
    int16_t Clas();
    DateType ReleaseDate();
    int32_t LastCheckMaster();
    DateType LastCheckDate();
    // The tax table's codes of the filing status (512, 256, 128, 64 for index 0-3).
    int32_t FederalFilingStatus();
    int32_t StateFilingStatus();
    int16_t FederalAllowances();
    int16_t StateAllowances();
    BalType FederalExtraAmt();
    BalType StateExtraAmt();
    QString StateMisc();
    bool SubjectToFWH();
    bool SubjectToSSEC();
    bool SubjectToMCARE();
    bool SubjectToFUTA();
    bool SubjectToStateTax(int16_t& state);
    bool SubjectToSDI(int16_t& state);
    bool SubjectToSUI(int16_t& state);
    int16_t PayItemSWH();
    int16_t LWH1Locality();
    int16_t LWH2Locality();
    bool SubjectToLWH1();
    bool SubjectToLWH2();
    QString GetLocality1Name();
    QString GetLocality2Name();
    QString GetNameStr();
    QString GetSSNStr();
    bool EmpUsesTimeCards();
    // The salary item when a salary is set, else 0.
    int16_t EmpIsSalaried();

    // The pay period that starts on the date, and the one that ends on it.
    void CalcPayPeriodEnd(DateType start, DateType& begin, DateType& end);
    void CalcPayPeriodBegin(DateType endDate, DateType& begin, DateType& end);
    DateType NextCheckDate();
    QString PayPeriodString();
    bool HourlyHasRate(int16_t item);

    // Standing items: the custom list for kinds 2-5, the hourly list for kind 1.
    int GetDiskItemCount(int16_t item);
    bool MaxDiskItems(int16_t kind);
    // Appends the entry to the list of the kind and writes; false for a kind without a list or a full list.
    bool AddDiskItem(int16_t kind, int16_t item, BalType rate, BalType limit);
    bool DeleteDiskItem(int16_t kind, int16_t item);
    // The rate of a standing item as a paycheck left it: the first custom entry, or every hourly entry.
    bool SaveCalcIntoDiskItem(int16_t kind, int16_t item, BalType rate);

    // The hours a paycheck used come back; with accrual, the hours it accrued go away. Writes.
    bool UndoSickVac(const TransType& paycheck, bool withAccrual);
    bool AdjustSickVacUsed(BalType sick, BalType vacation);
    // The latest paycheck again from the employee's lines, leaving out one line (0 none).
    bool ResetLastCheck(uint32_t excludedLine, bool write);
    bool HasPayChecksThisYear(DateType date);
    bool HasPayChecksAnyYear();
    bool PayItemInUse(int16_t item, int16_t kind, int16_t state);
    bool MergePayItem(int16_t kept, int16_t merged, int16_t kind, BalType amount, BalType limit);

private:
    void resetRecords();

    store::TFCoreDataAccess* connection_;
    int16_t cur_ = 0;
    TFPEmpType spare_;
    TFPEmpType record_;
    Name spareName_;
    Name name_;
    bool loaded_ = false;
};

// Follows a paycheck or year-to-date adjustment being added (13), changed (15) or deleted (27): the
// employee's last paycheck and sick and vacation hours. `edit` for 13 and 15, `deleted` for 27.
void EmpNotifyTransChanged(store::TFCoreDataAccess& connection, int message, uint32_t transaction,
                           const TEditType* edit, const TransType* deleted);
