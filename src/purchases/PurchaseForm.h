#pragma once

// The purchase forms: the check form (300), the credit-card form (400) and the bill form (500), one form
// procedure for all three. The entries build a form inside the window of a hosting controller on an edit
// buffer; without a controller they ask the program's transaction window to show the buffer.

#include "forms/FormTypes.h"

#include <QSizeF>

#include <functional>

#include <cstdint>

class FormObj;
class FormWinType;
class FormsDelegate;
class PeloraTable;
class TEditType;

inline constexpr int16_t kCheckFormID = 300;
inline constexpr int16_t kCreditCardFormID = 400;
inline constexpr int16_t kBillFormID = 500;

// Objects of the purchase forms the program and its tests reach by number.
namespace PurchObj {
inline constexpr int16_t kAccount = 304;
inline constexpr int16_t kDocument = 307;
inline constexpr int16_t kDate = 308;
inline constexpr int16_t kPayee = 309;
inline constexpr int16_t kAmount = 310;
inline constexpr int16_t kSpelled = 311;
inline constexpr int16_t kAddress = 312; // to 316
inline constexpr int16_t kExpenseTable = 318;
inline constexpr int16_t kCharge = 319; // also "Bill"
inline constexpr int16_t kCredit = 320; // also "Credit"
inline constexpr int16_t kDueDate = 322;
inline constexpr int16_t kPrintAs = 325;
inline constexpr int16_t kMemo = 327;
inline constexpr int16_t kFormTitle = 328;
inline constexpr int16_t kCardTitle = 330;
inline constexpr int16_t kItemTable = 344;
inline constexpr int16_t kTerms = 346;
inline constexpr int16_t kTabs = 349;
inline constexpr int16_t kExpenseTab = 339;
inline constexpr int16_t kItemTab = 340;
inline constexpr int16_t kBillReceived = 354;
inline constexpr int16_t kReceiptNotice = 355;
inline constexpr int16_t kPaidStamp = 356;
inline constexpr int16_t kClearSplits = 401;
inline constexpr int16_t kRecalc = 323;
inline constexpr int16_t kPaycheckSummary = 357; // the heading; the figures follow to 373
inline constexpr int16_t kPaycheckDetail = 374;
inline constexpr int16_t kLiabilityTabs = 375;
inline constexpr int16_t kLiabilityItemTab = 376;
inline constexpr int16_t kLiabilityTable = 377;
inline constexpr int16_t kLiabilityExpenseTab = 378;
inline constexpr int16_t kLiabilityExpenseTable = 379;
inline constexpr int16_t kThroughDate = 386;
} // namespace PurchObj

// What the check form asks of payroll for paychecks (view 20) and liability checks (view 21). Payroll
// stands above purchases and fills these at start-up; until it does, a paycheck is shown as it was read.
struct PurchPayrollHookSet {
    // The paycheck's summary figures from its pay items.
    std::function<void(TEditType&)> calculatePaycheckSummary;
    // The paycheck detail window over the form; false when it changed nothing.
    std::function<bool(FormWinType*, TEditType&)> reviewPaycheck;
    // The liability account of a payroll item; 0 when it has none.
    std::function<int16_t(int16_t payrollItem)> findLiabilityAccount;
    // The table procedure of a liability check's payroll-liability lines (table 377: row r is line E + r + 1,
    // its rows TEditTable records with the payroll item in `item`). Until payroll fills it, the table shows
    // the stored lines and takes no edits.
    std::function<FormWord(PeloraTable* table, int16_t message, FormWord row, FormWord data,
                           FormWinType* form, TEditType& edit)>
        liabilityTable;
};
PurchPayrollHookSet& PurchPayrollHooks();
// The tables' link to the purchase form on the window (for its totals); nullptr for another window.
struct PurchTblForm;
PurchTblForm* PurchFormTables(FormWinType* win);

// A new check when the record number is 0 (a paycheck view becomes a check).
FormWinType* EditCheck(TEditType& edit, uint32_t recNum, FormsDelegate* controller);
// The bill form, on its item tab when asked.
FormWinType* EditBill(TEditType& edit, uint32_t recNum, bool onItemTab, FormsDelegate* controller);
FormWinType* EditCCard(TEditType& edit, uint32_t recNum, FormsDelegate* controller);

// The form procedure of the three purchase forms.
FormWord PurchaseProc(FormWinType* win, int16_t message, FormObj* object, int16_t id, FormWord d1,
                      FormWord d2, FormWord d3);
// Writes the amount in words of a check into the form (object 311); other views leave it alone.
void CheckRedrawSpelled(FormWinType* win, TEditType& edit);
// Shows the paid stamp of a bill when it applies, else hides it.
void UpdatePaidStamp(FormWinType* win, TEditType& edit);
// Lays the form out for a new size, never below the size it was laid out at: the tab set and its tables
// take the room, the buttons to its right keep to its right edge, the purchase-order buttons to its
// bottom.
void PurchaseResize(FormWinType* win, int16_t formID, QSizeF size, QSizeF laidOut);
