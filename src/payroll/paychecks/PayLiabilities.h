#pragma once

// Pay Liabilities: the payroll liabilities due through a date, one row per payroll item, kept by a live
// list of liability lines, and the liability checks (view 21) that pay them, one per agency. The window is
// form 30550 (one at a time), opened by Employees > Pay Payroll Liabilities… and by the saved desktop
// through the batch command of kind 26.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "dict/BatchCommand.h"
#include "forms/FormTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace store {
class TFCoreDataAccess;
}
class FormObj;
class FormWinType;
class PeloraTable;
class QObject;
class Target;
class TxList;

inline constexpr int16_t kPayLiabFormID = 30550;
inline constexpr int16_t kPayLiabBatchKind = 26;
inline constexpr int16_t kPayLiabSortObj = 30551;
inline constexpr int16_t kPayLiabBankObj = 30552;
inline constexpr int16_t kPayLiabThruObj = 30553;
inline constexpr int16_t kPayLiabCheckDateObj = 30554;
inline constexpr int16_t kPayLiabGridObj = 30555;
inline constexpr int16_t kPayLiabBalanceObj = 30556;
inline constexpr int16_t kPayLiabPayAllObj = 30557;
inline constexpr int16_t kPayLiabRowsAtMost = 99;

enum PayLiabColumn : int16_t {
    kPayLiabPaidCol,
    kPayLiabItemCol,
    kPayLiabVendorCol,
    kPayLiabDueCol,
    kPayLiabAmtCol
};
enum PayLiabSortKind : int32_t { kPayLiabByItem = 0, kPayLiabByVendor = 1, kPayLiabByAmount = 2 };

struct PayLiabItem {
    int16_t vendor = 0;
    BalType amtDue;
    BalType amtPaid;
    bool paid = false;
    int16_t payItem = 0;
    // From the line that made the row.
    uint32_t transRecNum = 0;
    int16_t accnt = 0;
    int16_t view = 0;
};

struct PayLiab {
    int32_t sortBy = kPayLiabByItem;
    int16_t bankAccnt = 0;
    int16_t liabAccnt = 0;
    int16_t bankAccntType = 0;
    DateType thruDate;
    DateType checkDate;
    BalType totAmtDue;
    BalType totAmtPaid;
    BalType checkBal;
    bool printChecks = true;
    int16_t viewCheck = 0;
    bool warnedTooMany = false;
    bool listChanged = false;
    // The latest date of a liability line the list took in.
    DateType latestLineDate;
    bool closingDateOk = false;
    bool creatingChecks = false;
    bool payAllShowing = true;
    std::vector<PayLiabItem> rows;
    int16_t clickBalance = 0;
    std::shared_ptr<store::TFCoreDataAccess> connection;
    std::unique_ptr<TxList> liabList;
    // Called after the rows changed outside the grid.
    std::function<void()> redraw;
};

// A new window record on its own connection: today's check date, through the end of this month.
std::unique_ptr<PayLiab> PayLiabNew();
// Lists the liabilities due again: a new live list through thruDate.
void PayLiabInitList(PayLiab& liab);
// The check date moved up to the latest liability line listed: a check cannot pay taxes before the
// paychecks that withheld them.
void PayLiabCheckDateFollowsLines(PayLiab& liab);
// A liability line comes or goes: its negated amount is added to (sign 1) or taken from (-1) its row.
void PayLiabAddLine(PayLiab& liab, const Target& line, int sign);
// Removes, keeping order, every row whose amount due is not above zero.
void PayLiabCompact(PayLiab& liab);
// Sorts by kind (999: by sortBy).
void PayLiabSort(PayLiab& liab, int32_t kind = 999);
void PayLiabRecalcTotals(PayLiab& liab);
void PayLiabRecalcCheckBal(PayLiab& liab);
// The check of a typed amount to pay; 0 accepted, else the refusing warning of group 10200.
int16_t PayLiabAmountRefusal(const BalType& typed, const BalType& due);
// A typed amount to pay: stored, the row checked exactly when it is not zero.
void PayLiabSetAmount(PayLiab& liab, size_t row, const BalType& amount);
// A click on a row's checkmark: 0 done, -1 refused (after the question or warning).
int32_t PayLiabClick(PayLiab& liab, size_t row, QObject* window);
// A key typed in a row: true when the row refuses it, after the same question or warning as a click.
bool PayLiabRowRefusesKey(PayLiab& liab, size_t row, QObject* window);
// Pay All or Clear Selections.
void PayLiabPayAll(PayLiab& liab, QObject* window);
// The question for the agencies of the tax items (of the federal taxes and of each state's) that have
// none, given to the items when answered; true when it was answered. Set by the payroll windows.
using PayLiabAgencyQuestion = std::function<bool(const std::vector<int16_t>& items, QObject* window)>;
void PayLiabSetAgencyQuestion(PayLiabAgencyQuestion ask);
// The title of the Pay All / Clear Selections button.
QString PayLiabButtonTitle(const PayLiab& liab);
// Creates the checks of the checked rows in one store transaction; 0 saved (or nothing to save), 2 when
// nothing was kept. The check to open afterwards (with viewCheck) in *shown.
int16_t PayLiabCreateChecks(PayLiab& liab, QObject* window, uint32_t* shown);

// A test's failure of the recording or of the commit of a run.
struct PayLiabFaults {
    int failRecordAt = 0; // the n-th check's recording fails (from 1)
    bool failCommit = false;
};
PayLiabFaults& PayLiabFaultsForTests();

// ---- The window ----

void DoPayLiabilities();
FormWinType* PayLiabWindow();
PayLiab* PayLiabCurrent();
FormWord PayLiabFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                         FormWord d2, FormWord d3);
FormWord PayLiabTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);

using PayLiabBatchCommand = WindowBatchCommand<kPayLiabBatchKind, &DoPayLiabilities>;
using PayLiabBatchHandler = WindowBatchHandler<PayLiabBatchCommand>;

// The batch handler of kind 26 and the menu command, made once by the payroll module's start.
void PayLiabInitMod();
