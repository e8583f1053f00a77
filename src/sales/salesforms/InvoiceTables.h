#pragma once

// The sales form's line grid (object 641) and its footer: the row buffer the grid edits, the grid's
// table procedure over the lines of the form's transaction (grid row r shows line r + 1), and the footer
// procedure that binds the customer message, the one-time message, the sales-tax item, the tax total and
// the total. The calculations are SalesGrid's; these procedures move values between the grid and the
// lines and redraw.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "forms/FormTypes.h"
#include "sales/salesforms/SalesGrid.h"

#include <QString>

#include <array>
#include <cstdint>

class PeloraTable;
class TEditType;

// One row of the grid while it is edited.
struct InvoiceTableRow {
    int16_t item = 0;
    int16_t clas = 0;
    BalType qnty = QuantityType();
    BalType openQty = QuantityType(); // purchase orders: the quantity received
    BalType unitPrice = DollarType();
    BalType debit = DollarType(); // the amount
    QString memo;
    bool cleared = false; // purchase orders: the line is closed
    bool isTaxable = false;
    DateType serviceDate;
    QString other2;
    QString other3;
    std::array<QString, 5> custFieldData;
    // Progress invoicing: the estimate's figures, what was billed before, and the percentages.
    InvoiceProgress progress;
};

// The grid's table id and its resources ('MTBL' and 'TFTR' 641).
inline constexpr int16_t kInvoiceGridID = 641;

// The footer's objects, in the footer resource's order.
namespace InvoiceFooter {
inline constexpr int16_t kMessage = 1;
inline constexpr int16_t kOneTimeMessage = 2;
inline constexpr int16_t kTaxLabel = 3;
inline constexpr int16_t kTaxItem = 4;
inline constexpr int16_t kTaxRate = 5;
inline constexpr int16_t kTaxTotal = 6;
inline constexpr int16_t kTotal = 8;
} // namespace InvoiceFooter

// The grid's procedure on the form's buffer.
FormWord InvoiceTableProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q);
// The footer's procedure.
FormWord InvTblFooterProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q);
// Recalculates the transaction over the grid: every row, the footer's totals and the balance due.
void InvoiceRecalcShown(TEditType& edit, PeloraTable* table);
// Puts the item into the open row's item cell and takes it as the cell's exit would (the line is filled
// from the item); false when no row of the form's lines is open or the item was refused.
bool InvoiceTableTakeItem(TEditType& edit, PeloraTable* table, int16_t item);
