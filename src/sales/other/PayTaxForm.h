#pragma once

// The pay-sales-tax window: form 9900 over the pay-sales-tax state, one at a time. Its grid lists what each
// tax item and agency is owed (a snapshot taken when the window opens, when the through date changes and
// when the changes are undone), its footer the two totals. The window holds the pay-sales-tax feature lock
// while it is open, and the saved desktop reopens it through the menu command.

#include "app/document/MenuCommands.h"
#include "dict/BatchCommand.h"
#include "forms/FormTypes.h"

#include <cstdint>
#include <memory>

class FormObj;
class FormWinType;
class PeloraTable;
struct PayTax;

inline constexpr int16_t kPayTaxFormID = 9900;
inline constexpr int16_t kPayTaxAccntObj = 9901;
inline constexpr int16_t kPayTaxCheckDateObj = 9902;
inline constexpr int16_t kPayTaxTaxDateObj = 9903;
inline constexpr int16_t kPayTaxGridObj = 9904;
inline constexpr int16_t kPayTaxCheckBalObj = 9905;
inline constexpr int16_t kPayTaxSelectAllObj = 9906;
inline constexpr int16_t kPayTaxToPrintObj = 9907;
inline constexpr int16_t kPayTaxBatchKind = 17;
inline constexpr int32_t kPayTaxCommand = 254;

// The grid's columns.
enum PayTaxColumn : int16_t { kPayTaxPaid, kPayTaxItem, kPayTaxVendor, kPayTaxDue, kPayTaxPay };

// Opens the window or brings the open one forward (menu command 254 and the saved desktop).
void DoPayTax();
// The open window and its state; nullptr when none is open.
FormWinType* PayTaxFindWindow();
PayTax* PayTaxCurrent();

FormWord PayTaxFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                        FormWord d2, FormWord d3);
FormWord PayTaxTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);
FormWord PayTaxTableFtrProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);

// The saved desktop's handler of kind 17 (a stored menu command 254), made once at start-up.
using PaySalesTaxBatchHandler = MenuItemBatchHandler<kPayTaxBatchKind, kPayTaxCommand>;
void SalesTaxInitMod();
