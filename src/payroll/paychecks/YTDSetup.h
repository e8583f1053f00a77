#pragma once

// Setting up year-to-date payroll: what each employee was paid this year before payroll started in the
// program, entered as year-to-date adjustments (view-22 transactions whose lines carry payroll items, one
// an employee and period). The periods and their dates, the summary's counts per employee and period,
// and recording one adjustment.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

inline constexpr int16_t kYTDAdjustmentView = 22;
inline constexpr int16_t kYTDAdjustmentForm = 30200;

enum YTDPeriodKind : int16_t { kYTDAnnual = 0, kYTDQuarterly = 1, kYTDMonthly = 2, kYTDRecorded = 3 };

// The end of the next (forward) or previous period from the adjustment date d: annual gives the as-of
// date forward and the start of its year backward; quarters and months step from d, held to the year up to
// the as-of date.
DateType YTDPeriodDate(int16_t period, bool forward, DateType adjustDate, DateType asOf);
// The date of the first adjustment of an employee without one: the first period's end.
DateType YTDFirstAdjustmentDate(int16_t period, DateType asOf);

// The summary's columns: 0 the name, 1-12 the months, 13-16 the quarters, 17 the lines up to the as-of
// date, 18 those after it. The columns the period kind shows for the as-of date.
std::vector<int> YTDVisibleColumns(int16_t period, DateType asOf);

// One employee's counts of adjustment lines.
struct YTDSummaryRow {
    int16_t employee = 0;
    std::array<int16_t, 12> months{};
    std::array<int16_t, 4> quarters{};
    int16_t upToAsOf = 0;
    int16_t afterAsOf = 0;
    // The counter of a column (0 for the name column or one out of range).
    int16_t count(int column) const;
};

// The summary's state: a row per employee of the employees list, counting the year's adjustment lines.
struct YTDSummary {
    int16_t period = kYTDMonthly;
    DateType asOf;
    DateType startOfYear;
    std::vector<YTDSummaryRow> rows;
    int16_t total = 0;
    int16_t afterTotal = 0;

    // Adds (delta 1) or removes (-1) one adjustment of the employee dated `date`.
    void countLine(int16_t employee, DateType date, int delta);
    // Counts every adjustment (view 22) of the as-of year; false when the store cannot answer.
    bool load(store::TFCoreDataAccess& connection);
};
// The summary for the as-of date: every employee, the period kind of the preferences.
YTDSummary YTDSummaryCreate(DateType asOf);
// The text a counter cell shows: nothing for 0, a check mark for 1, else the number.
QString YTDCellText(int16_t count);

// One row of an adjustment: the payroll item, the amount as typed (its magnitude), hours of a wage item
// and a wage base (empty: calculated).
struct YTDAdjustmentRow {
    int16_t payItem = 0;
    BalType amount;
    BalType hours;
    BalType wageBase;
    // On: the wage base is worked out from the rows, as it is whenever it is empty or zero.
    bool autoWageBase = false;
    bool figuresWageBase() const;
};

enum YTDAccountsAffected : int32_t { kYTDNoAccounts = 0, kYTDEquityAccount = 1, kYTDChosenAccount = 2 };

struct YTDAdjustment {
    // The recorded adjustment the rows were read from and that recording rewrites (0: a new one).
    uint32_t master = 0;
    int16_t employee = 0;
    DateType date;
    int32_t accountsAffected = kYTDChosenAccount;
    int16_t account = 0;
    int16_t clas = 0;
    std::vector<YTDAdjustmentRow> wages;
    std::vector<YTDAdjustmentRow> others;
};

// The amount a row of the other items stores: as typed for a company-paid item (one with an expense
// account), negated otherwise.
BalType YTDStoredAmount(int16_t payItem, const BalType& typed);

// The recorded adjustment of the employee nearest to `from` in the direction: forward the earliest dated
// on or after it (after it when `strict`), backward the latest on or before it (before it). Its
// transaction's record number, 0 when there is none.
uint32_t GetBeginBalTx(store::TFCoreDataAccess& connection, int16_t employee, DateType from, bool forward,
                       bool strict);
// Reads a recorded adjustment back: its date, rows (typed magnitudes), class and the accounts it affects.
bool YTDLoadAdjustment(store::TFCoreDataAccess& connection, uint32_t master, YTDAdjustment& out);
// The rows a new adjustment of the employee starts with: the employee's standing payroll items, wages
// (salary and hourly) and the others apart, their figures empty.
void YTDInitialRows(store::TFCoreDataAccess& connection, YTDAdjustment& a);

// Works the wage bases of the other items out again from the rows (those the user typed are kept): a tax
// takes the wages and the additions and deductions that change it, other items none.
void YTDUpdateWageBases(store::TFCoreDataAccess& connection, YTDAdjustment& a);

// Whether a row may be left: an amount or hours without a payroll item may not (warning 2500/518).
bool YTDRowMayBeLeft(const YTDAdjustmentRow& row);

// Records the adjustment in one store transaction with the employee's sick and vacation hours used;
// answers the transaction's record number, 0 when refused (its warning shown) or failed (nothing kept).
// `confirmPaychecks` asks whether to go on when the employee has paychecks in the year.
int32_t RecordYTDAdjustment(store::TFCoreDataAccess& connection, const YTDAdjustment& adjustment,
                            const std::function<bool()>& confirmPaychecks = {});

// A recorded adjustment opened from a register or a report: the alert that it cannot be edited.
void EditBeginBals();
