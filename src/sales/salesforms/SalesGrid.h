#pragma once

// The sales form's line grid without its window: putting an item on a line (a group expands into its
// member lines and a closing line), recomputing quantity, rate and amount when one of them changes, the
// checks of what the user types, deleting lines and group blocks, the stock warning, and the whole
// transaction's recalculation through the line calculator. Line L is grid row L - 1.
//
// Signs: on invoices and sales receipts the quantity and amount of a sale line are stored negative; on
// credit memos and purchase orders (inverted amounts) positive. An empty quantity counts as one unit of
// that sign.

#include "core/values/BalType.h"
#include "records/TransactionRecords.h"
#include "sales/salesforms/SalesChecks.h"

#include <array>
#include <cstdint>

class TEditType;
class TransType;
namespace store {
class TFCoreDataAccess;
}

// The grid's columns that the calculations tell apart.
namespace InvoiceColumn {
inline constexpr int16_t kItem = 1;
inline constexpr int16_t kMemo = 2;
inline constexpr int16_t kQuantity = 10;
inline constexpr int16_t kRate = 13;
inline constexpr int16_t kAmount = 14;
inline constexpr int16_t kTaxable = 15;
inline constexpr int16_t kClosed = 16;
inline constexpr int16_t kCurPercent = 17;
inline constexpr int16_t kPrevPercent = 24;
} // namespace InvoiceColumn

// What the grid asks of its window; without one (nullptr) nothing is asked or redrawn.
class InvoiceGridView {
public:
    virtual ~InvoiceGridView() = default;
    virtual void redraw(int16_t line) {}
    // The lines moved (inserted or deleted): the window gives its objects the transaction again.
    virtual void linesChanged() {}
    // The custom fields of the row being edited when it shows the line; nullptr otherwise.
    virtual std::array<QString, 5>* rowCustomFields(int16_t line) { return nullptr; }
};

// The marks that keep a warning from repeating while the form is open (memory-only fields of the line).
inline uint8_t& TargWarnedQtyLT0(Target& t) {
    return t.workFlag1;
}
inline uint8_t& TargWarnedAccntType(Target& t) {
    return t.workFlag2;
}
inline int16_t& TargWarnedItemNo(Target& t) {
    return t.workCount;
}

// One unit of the view's sign.
BalType InvoiceUnitQty(int16_t view);
// Recalculates every line, the tax lines and the source amount; purchase orders update their status.
void RecalcInvoice(TEditType& edit, InvoiceGridView* grid = nullptr);

// Puts the item on line L (replacing a group's block first). False when the change was refused.
bool InvoiceNewItem(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line, int16_t item,
                    InvoiceGridView* grid = nullptr);
// Fills line L from the item: account, rate, description, and for a group its member and closing lines.
bool InvoiceAddItem(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line, int16_t item,
                    InvoiceGridView* grid = nullptr);
// Inserts count blank lines after `after`; inside a group they print as the group's members do.
bool InvoiceInsertTargets(TransType& trans, int16_t after, int16_t count);

// Recomputes line L's amount (and the signs of rate and amount) after a change of `field`.
void InvoiceUpdateCalcFields(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line,
                             int16_t field, InvoiceGridView* grid = nullptr);
// The amount of line L was typed: the rate (or the quantity) follows from it.
void InvoiceUpdateAmountField(TEditType& edit, int16_t line, InvoiceGridView* grid = nullptr);
// The group line L takes the quantity and scales its members by new ÷ old.
void InvoiceUpdateGroupCalcFields(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line,
                                  BalType quantity, InvoiceGridView* grid = nullptr);
// The user left `field` of line L (the line already holds what was typed); then everything is recalculated.
// A group line's quantity goes through InvoiceUpdateGroupCalcFields instead, while the line still holds
// the old quantity.
bool InvoiceExitTableField(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line, int16_t field,
                           InvoiceGridView* grid = nullptr);

// Checks of what is typed; true when the value is refused (with its warning when warn).
bool InvoiceValidatePrice(const TEditType& edit, int16_t line, BalType rate, bool warn);
bool InvoiceValidateAmount(const TEditType& edit, int16_t line, int16_t field, BalType value, bool warn);
bool InvoiceValidateGroupQty(const TEditType& edit, int16_t line, BalType quantity, bool warn);
// window: the question before replacing a group and the one-time account-type messages may be asked.
bool InvoiceValidateItem(TEditType& edit, int16_t line, int16_t item, bool warn, bool window);

// The lines line L takes: 1, or for a group the lines up to and including its closing line.
int16_t InvoiceNumItemLines(const TransType& trans, int16_t line);
// Deletes count lines from line L: a closing line deletes its whole block, a group line asks first
// (4700/38) and deletes its block. False when nothing was deleted.
bool InvoiceDeleteLines(TEditType& edit, int16_t line, int16_t count, InvoiceGridView* grid = nullptr);

// Progress invoicing: the figures of a line made from an estimate as the grid shows them (the estimate's
// and the earlier invoices' quantity and amount negated), and the percentages billed before, now and in
// total.
struct InvoiceProgress {
    BalType estQuantity = QuantityType();
    BalType estRate = DollarType();
    BalType estAmount = DollarType();
    BalType prevBilledQuantity = QuantityType();
    BalType prevRate = DollarType();
    BalType prevBilledAmount = DollarType();
    BalType prevPercent;
    BalType curPercent;
    BalType totalPercent;
};
// The figures of line L (all empty unless it is an invoice line made from the customer's estimate).
InvoiceProgress InvoiceReadProgress(const TEditType& edit, int16_t line);
// After line L's amount changed: the percentage billed now and in total; warning 2000/949 when the
// estimate changed since, else 2000/942 when more than the estimate is billed (with warn).
void InvoiceProgressAfterAmount(const TEditType& edit, int16_t line, InvoiceProgress& progress, bool warn);
// The percentage billed now was typed (total: the percentage in total): the amount and quantity follow.
void InvoiceUpdatePercentFields(TEditType& edit, int16_t line, InvoiceProgress& progress, bool fromAmount);
void InvoiceUpdateTotalPercentFields(TEditType& edit, int16_t line, InvoiceProgress& progress,
                                     bool fromTotalColumn);

// What will be on hand of line L's item once the transaction is recorded as edited, before line L.
BalType CurrentQtyOnHand(const TEditType& edit, int16_t line);
