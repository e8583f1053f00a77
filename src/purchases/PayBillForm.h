#pragma once

// The pay-bills window: form 3100 over the pay-bills state, one at a time. Its grid lists the unpaid bills
// and vendor credits of one payable account from a live list (bills recorded, changed or paid elsewhere
// join, refresh or leave while it is open), its footer the totals. The window holds the pay-bills feature
// lock while it is open, and the saved desktop reopens it through the menu command.

#include "app/document/MenuCommands.h"
#include "controls/LineItemTable.h"
#include "dict/BatchCommand.h"
#include "forms/FormTypes.h"
#include "transactions/actions/BulkApply.h"

#include <cstdint>
#include <memory>
#include <vector>

class FormObj;
class FormWinType;
class PeloraTable;
struct PayBill;

inline constexpr int16_t kPayBillFormID = 3100;
inline constexpr int16_t kPayBillSortObj = 3101;
inline constexpr int16_t kPayBillAccntObj = 3102;
inline constexpr int16_t kPayBillDueDateObj = 3103;
inline constexpr int16_t kPayBillCheckDateObj = 3104;
inline constexpr int16_t kPayBillGridObj = 3105;
inline constexpr int16_t kPayBillCheckBalObj = 3106;
inline constexpr int16_t kPayBillSelectAllObj = 3107;
inline constexpr int16_t kPayBillByCheckObj = 3108;
inline constexpr int16_t kPayBillByCardObj = 3109;
inline constexpr int16_t kPayBillAPAccntObj = 3111;
inline constexpr int16_t kPayBillAPLabelObj = 3112;
inline constexpr int16_t kPayBillToPrintObj = 3113;
inline constexpr int16_t kPayBillAssignObj = 3114;
inline constexpr int16_t kPayBillBalLabelObj = 3115;
inline constexpr int16_t kPayBillBalLabel2Obj = 3116;
inline constexpr int16_t kPayBillDiscountObj = 3117;
inline constexpr int16_t kPayBillDueOnObj = 3118;
inline constexpr int16_t kPayBillShowAllObj = 3119;
inline constexpr int16_t kPayBillPayAndStayObj = 54;
inline constexpr int16_t kPayBillBatchKind = 19;
inline constexpr int32_t kPayBillCommand = 137;

// The grid's columns.
enum PayBillColumn : int16_t {
    kPayBillPaidCol,
    kPayBillDueCol,
    kPayBillVendorCol,
    kPayBillRefCol,
    kPayBillBillAmtCol,
    kPayBillAmtDueCol,
    kPayBillDiscDateCol,
    kPayBillPayCol
};

// The columns of a grid of bills to pay (here and in the bill-payment table of the check and card forms),
// a row as they show it (amounts negated), and its pay cells drawn again after its row changed; the row
// being edited takes `current` into its editors, which would otherwise give their old values back.
std::vector<TableBinding> PayBillColumnBindings();
PayBillRow PayBillShownRow(const PayBillRow& row);
void PayBillRedrawPayCells(PeloraTable* table, int32_t row, const PayBillRow* current);

// Opens the window or brings the open one forward (menu commands 137 and 953, the saved desktop); with
// showAll every unpaid bill is listed, else those due by the user's days ahead.
void DoPayBill(bool showAll);
// The open window and its state; nullptr when none is open.
FormWinType* PayBillFindWindow();
PayBill* PayBillCurrent();

FormWord PayBillFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                         FormWord d2, FormWord d3);
FormWord PayBillTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);
FormWord PayBillTableFtrProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);

// The saved desktop's handler of kind 19 (a stored menu command 137), made once at start-up.
using PayBillBatchHandler = MenuItemBatchHandler<kPayBillBatchKind, kPayBillCommand>;
void PayBillInitMod();
