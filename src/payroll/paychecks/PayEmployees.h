#pragma once

// A payroll run's data: the employees still employed at the pay period's end with their pay period, rate,
// hours and last paycheck, the marks of those to pay, the bank account and dates, and the paychecks made
// for the marked rows without review. The hours of employees paid from timecards follow the time
// activities of the period through a live activity list. Paychecks are recorded in groups of ten, each
// group one store transaction: a row is unmarked only once its group is in the file.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/time/TActList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CPaidEmployee;

inline constexpr int16_t kPayEmployeeBatchKind = 21;
inline constexpr int kPaychecksPerGroup = 10;

// One row of the employee list.
struct PayEmployeeTable {
    int32_t lastCheck = 0; // record number of the last paycheck
    QString payPeriod;
    int16_t emp = 0;
    DateType lastDate;
    BalType rate;
    BalType lastHours;
    bool isTimeCard = false;
    bool isChecked = false;
    // The hours were typed in the list: the paycheck is made for them.
    bool hoursTyped = false;
};

// The window's record.
struct PayEmployee {
    int16_t accnt = 0;
    DateType checkDate;
    DateType payPeriodEndDate;
    // The check date the window proposed last; while the check date is still this one it follows the
    // pay period end.
    DateType proposedCheckDate;
    bool printChecks = false;
    bool review = false;
    bool closingDateOk = false;
    bool busy = false;
    int16_t numEmps = 0;
    DateType timeRangeBegin;
    DateType timeRangeEnd;
    // The connection outlives the time list made on it.
    std::shared_ptr<store::TFCoreDataAccess> connection;
    std::unique_ptr<TActList> timeList;

    std::vector<PayEmployeeTable> rows;
    int16_t numChecked = 0;
    // The mark-all button marks every row (else it unmarks them).
    bool payAllShowing = true;
    // Called when the rows changed in a way the list must show.
    std::function<void()> redraw;
    // The released employees the window last said it leaves out.
    std::vector<int16_t> releasedSaid;
};

// The record of a new run on its own edit connection, from the preferences, dated today.
// Hours typed in the row's Hours cell; an empty or negative entry is refused (false).
bool PayEmployeeTypeHours(PayEmployee& s, size_t row, const BalType& hours);

// The employees left out of the list because they were released before the pay period ends, who may
// still be owed pay: released after their last paycheck, or never paid.
std::vector<int16_t> PayEmployeeReleasedUnpaid(PayEmployee& s);

// A marked employee whose pay period ending on the run's pay period end begins on or before the last day
// his last paycheck paid: the new paycheck would pay those days again (a salary in full).
struct PayPeriodOverlap {
    int16_t employee = 0;
    DateType begin;
    DateType end;
    DateType paidThrough; // the end of the last paycheck's pay period
};
std::vector<PayPeriodOverlap> PayEmployeeOverlappingPeriods(PayEmployee& s);

std::unique_ptr<PayEmployee> PayEmployeeNew();

// The check date a run proposes: today, or the pay period end when the period ends later (a paycheck is
// not dated before the period it pays has ended). Taken as the check date while the user has not typed
// another; true when the check date changed.
bool PayEmployeeProposeCheckDate(PayEmployee& s);

// The day of the year's tax-table reminder by the first letter of the legal (else the company) name.
DateType PayTaxTableReminderDate(const QString& legalName, const QString& companyName, int year);

// The employees of the names list's employee view, in list order.
std::vector<int16_t> PayrollEmployees();

void SetPayPeriodRange(PayEmployee& s);
void PayEmployeeInitList(PayEmployee& s);
// The set of employees may have changed: rows of employees still listed are kept with their marks.
void PayEmployeeRefillList(PayEmployee& s);
// Values may have changed, the employees have not: rows are rebuilt, their marks kept.
void PayEmployeeRefreshList(PayEmployee& s);
// A change of the time list: the hours of the rows it counts for.
void PayEmpTimeNotify(PayEmployee& s, TActListMessage message, const TActListUpdateEntry* added,
                      const TActListUpdateEntry* removed);

void PayEmployeeMarkAll(PayEmployee& s);
// The mark of a row set by hand.
void PayEmployeeSetMark(PayEmployee& s, size_t row, bool marked);

// A recorded paycheck's figures taken into its row (the row unmarked).
void PayEmployeeTakePaycheck(PayEmployee& s, PayEmployeeTable& row, int32_t paycheck, BalType hours,
                             DateType periodEnd);

// How a run without review ended.
struct PayRunResult {
    int recorded = 0;
    bool failed = false;        // a recording or a group's commit failed; the run stopped
    int16_t failedEmployee = 0; // the employee it failed at
};

// Creates the paychecks of the marked rows without review.
PayRunResult PayEmployeeCreateChecks(PayEmployee& s);

// What ends a group of paychecks (a test replaces it to make a commit fail).
using PayGroupEnd = std::function<bool(store::TFCoreDataAccess&, bool commit)>;
void SetPayGroupEndForTests(PayGroupEnd end);
