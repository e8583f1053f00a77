#pragma once

// The purchase forms' expense table: the lines after a purchase's source line that carry an account and an
// amount, one grid row per line (row r is line r + 1), the expense and item totals that feed the source
// amount, and the balancing expense line that takes what the other lines leave over. The same table edits a
// register's split lines. The purchase forms themselves come later; a form that shows the tables answers
// what the tables ask of it through PurchTblForm.

#include "core/base/AlertService.h"
#include "core/values/BalType.h"
#include "forms/FormTypes.h"

#include <QString>

#include <cstdint>
#include <functional>

class PeloraTable;
class TEditType;
class Target;
class TransType;

// One row of the expense table while it is edited.
struct TEditTable {
    int16_t item = 0;
    int16_t accnt = 0;
    int16_t name = 0;
    int16_t clas = 0;
    BalType qnty = QuantityType();
    BalType oldQnty = QuantityType(); // the quantity before the current edit
    BalType unitPrice = DollarType();
    BalType debit = DollarType(); // the line's amount
    QString memo;
    QString doc;
    uint8_t billable = 0; // 0 not billable, 1 billable; other values cannot be changed here
    // Item rows only: what the order line the row receives asks and what other transactions received of
    // it (empty for a row that receives no order).
    BalType expectedQty = QuantityType();
    BalType receivedQty = QuantityType();
};

// The columns of the expense table (positions; the column resource gives each its position as field id).
namespace ExpenseColumn {
inline constexpr int16_t kAccount = 0;
inline constexpr int16_t kAmount = 1;
inline constexpr int16_t kMemo = 2;
inline constexpr int16_t kCustomer = 3;
inline constexpr int16_t kBillable = 4;
inline constexpr int16_t kClass = 5;
} // namespace ExpenseColumn

inline constexpr int16_t kExpenseTableResID = 20000;
// Formats of the amount column: as stored, and shown negated.
inline constexpr uint32_t kExpenseAmountPlain = 0;
inline constexpr uint32_t kExpenseAmountNegated = 4;

// What the tables ask of the window they lie on.
struct PurchTblForm {
    TFWindowRef window = nullptr;
    // The source amount changed with the lines: the form refreshes its amount fields.
    std::function<void()> srcAmountChanged;
    // The lines were inserted or deleted: the form gives its objects the transaction again.
    std::function<void()> dataChanged;
    // The second title of a tab (339 expenses, 340 items) becomes the total.
    std::function<void(int16_t tab, const QString& title)> setTabTitle;
    // The payee was filled from an item's preferred vendor: the form shows it (and a check its address).
    std::function<void()> payeeChanged;
    // The table is a register's split table.
    bool inRegister = false;
};

// The row record of a row buffer the grid hands over, and the grid's open row; nullptr for none.
TEditTable* PurchTblRowOf(FormWord buffer);
TEditTable* PurchTblOpenRow(PeloraTable* table);
// A line into a row of either table and back: one row record serves both.
void PurchLineToRow(const Target& line, TEditTable& row);
void PurchRowToLine(const TEditTable& row, Target& line);
// Whether the row's (or else the line's) line may be billed: in the mask the column's bit is cleared when it
// may and set when not; with show the column's cell is shown when it may and hidden when not.
void SetupBillableField(PeloraTable* table, int16_t column, const TEditTable* row, const Target* line,
                        uint32_t* mask, bool show);

// Marking a line billable: 1 becomes 0; 0 asks first (4900/75-76), and Yes keeps it 0; other values stay.
void PurchasesTableBillableChanged(TEditTable& row);

// The number of expense lines (lines 1 to E) and item lines of the transaction.
int16_t PurchTblExpenseCount(const TransType& trans);
int16_t PurchTblItemCount(const TransType& trans);

// The expense table's messages: (table, message, row, data) for the form, transaction and buffer.
FormWord TblExpenseProcSwitch(PeloraTable* table, int16_t message, FormWord row, FormWord data,
                              PurchTblForm& form, TransType& trans, TEditType& edit, bool inRegister);

// Recomputes the expense and item totals and, while the amount follows the lines, the source amount.
// force: store and show the totals even when unchanged; countsOnly: only the line counts.
void PurchTblUpdateTotals(PurchTblForm& form, TEditType& edit, bool force, bool countsOnly);
// Sets the balancing expense line. mode: 0 the expense tab, 1 the item tab; amountTyped: the amount field
// was just changed.
void PurchTblSetBalanceTarg(PurchTblForm& form, TEditType& edit, int16_t mode, bool amountTyped,
                            PeloraTable* table);

// What a liability check's lines leave unbalanced: the sum of every line's amount (the source line's too)
// but the payroll-liability lines'.
BalType GetLiabBalance(const TransType& trans);
// Sets a liability check's balancing payroll-liability line (the last line) from the amount; mode 0 (the
// expense tab) leaves the lines alone. table is the payroll-liability table, which inserts the first line.
void PurchTblSetLiabBalanceTarg(PurchTblForm& form, TEditType& edit, int16_t mode, PeloraTable* table);
