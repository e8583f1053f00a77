/*
 * Runs two editable grids of payroll items, both through one message handler that differs by an
 * hourly flag. Apart from the build message, each call first finds the payroll data behind the
 * grid's form and wraps its row array, row count and capacity, then reads or changes those rows in
 * place. The row being edited lives in a separate buffer of the table, so the change handlers
 * correct that buffer and refill the fields from it. Hourly rows that share an item are kept at
 * one rate, while the other grid fills in an item's defaults and fixes the sign of typed amounts.
 * Item facts come from a replaceable look-up held in a function-local static.
 */
#include "payroll/items/PayItemGrids.h"

#include "core/base/Messages.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/NEdit.h"
#include "records/ListRecords.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

#include <algorithm>

namespace {

constexpr int16_t kWarnGroup = 2500;
constexpr int16_t kWarnRateWithoutItem = 512;
constexpr int16_t kWarnAmountWithoutItem = 518;
constexpr int16_t kWarnNoMoreRows = 526;
constexpr int16_t kQuestionGroup = 4950;
constexpr int16_t kQuestionSameItem = 58;
constexpr int16_t kQuestionSameItemDetail = 59;
// Payroll item types whose amounts are deductions (negative) and additions (positive).
constexpr int16_t kPayItemDeduction = 4;
constexpr int16_t kPayItemAddition = 3;
constexpr int16_t kPayrollFormBare = 2;
constexpr int16_t kPayrollFormInBuffer = 1;
constexpr FormWord kAmountColumnFormat = 16;
constexpr FormWord kRateColumnFormat = 4096;
constexpr int16_t kItemColumn = 0;
constexpr int16_t kAmountColumn = 1;
constexpr int16_t kLimitColumn = 2;

// A function-local static is built on first use, so the look-up can be set or read during start-up
// whatever the initialization order of other files.
PayItemLookup& lookup() {
    static PayItemLookup current;
    return current;
}

// Reads the item straight from the company store by record number. Without a current store, with a
// store that is not a company connection, or when the record is not found, there are no facts and
// the callers leave the row as it is.
std::optional<PayItemFacts> storedPayItem(int16_t payItem) {
    EdListDocumentStore* store = EdListCurrentStore();
    auto* company = store ? dynamic_cast<EdListCompanyConnection*>(&store->utilityConnection()) : nullptr;
    PayItemType read;
    if (!company || payItem <= 0 ||
        DBReadRecord(company->access(), cPayItemsTableID, uint32_t(payItem), &read,
                     QStringLiteral("recNum")) != kReadFound) {
        return std::nullopt;
    }
    return PayItemFacts{read.payItemType, read.defaultAmount, read.payLimit};
}

// Non-positive items are turned away before the look-up is chosen, so a replacement look-up is
// never asked about item 0, the value of a blank row.
std::optional<PayItemFacts> payItemFacts(int16_t payItem) {
    if (payItem <= 0) {
        return std::nullopt;
    }
    return lookup() ? lookup()(payItem) : storedPayItem(payItem);
}

// One grid: its rows in the payroll data and how many it may hold.
struct Grid {
    // Neither pointer is owned. Both lead into the form's payroll data, so writing through a const
    // Grid& still changes that data.
    TFEmpPayItem* rows = nullptr;
    int16_t* count = nullptr;
    int16_t limit = 0;
    bool hourly = false;

    explicit operator bool() const { return rows && count; }
    // Rows count from 0. This dereferences count, so test the grid with operator bool first.
    bool has(FormWord row) const { return row >= 0 && row < *count; }
};

// Returns an empty Grid when the form has no payroll data, and gridProc then answers 0 to the
// message.
Grid gridOf(PeloraTable* table, bool hourly) {
    TFPEmpType* payroll = PayItemGridPayroll(table);
    if (!payroll) {
        return {};
    }
    if (hourly) {
        return {payroll->hourlyPayItems, &payroll->numHourlyPayItems, int16_t(kEmpHourlyRows), true};
    }
    return {payroll->customPayItems, &payroll->numCustomPayItems, int16_t(kEmpCustomRows), false};
}

BalType emptyAmount() {
    BalType b;
    b.SetEmptyDollar();
    return b;
}

// Treats a blank amount and 0.00 alike. Code that must tell them apart calls IsEmpty directly.
bool emptyOrZero(const BalType& b) {
    return b.IsEmpty() || IsZero(b);
}

// Emptiness is compared first, so blank and 0.00 count as different and BalCompare sees just
// amounts that are both filled.
bool sameAmount(const BalType& a, const BalType& b) {
    return a.IsEmpty() == b.IsEmpty() && (a.IsEmpty() || BalCompare(a, b) == 0);
}

// The edit buffer of the current row, which can differ from the stored row until kStoreRow copies
// it over. It is null when the table has no element data.
TFEmpPayItem* current(PeloraTable* table) {
    return table && table->hElementData ? table->hElementData->ref().as<TFEmpPayItem>() : nullptr;
}

// Inserts blank rows, at least one, and answers 0 without changing anything when they don't all
// fit. With 6 hourly rows and a limit of 8, asking for 3 gives 9 and is refused.
FormWord insertRows(const Grid& g, FormWord row, FormWord count) {
    count = std::max<FormWord>(count, 1);
    if (*g.count + count > g.limit) {
        WarnMsg(kWarnGroup, kWarnNoMoreRows, nullptr);
        return 0;
    }
    const int16_t at = int16_t(std::clamp<FormWord>(row, 0, *g.count));
    // Source and target overlap, so the tail has to be moved from its end. Inserting 2 rows at row
    // 1 of 5 moves rows 1 to 4 to 3 to 6, blanks rows 1 and 2, and the count becomes 7.
    std::move_backward(g.rows + at, g.rows + *g.count, g.rows + *g.count + count);
    for (int16_t k = at; k < at + count; ++k) {
        g.rows[k] = TFEmpPayItem{0, emptyAmount(), emptyAmount()};
    }
    *g.count = int16_t(*g.count + count);
    return 1;
}

FormWord deleteRows(const Grid& g, FormWord row, FormWord count) {
    // The row index stays put because the following rows close up after each deletion. A count of
    // 0 still deletes one row.
    for (FormWord k = 0; k < std::max<FormWord>(count, 1); ++k) {
        TFPDelTblRow(int16_t(row), g.rows, *g.count);
    }
    return 1;
}

FormWord build(PeloraTable* table, FormWord tableID, bool hourly) {
    // Building sets the form type to 1, so a grid that works on bare payroll data must have its
    // type 2 assigned after this message.
    table->payrollFormType = kPayrollFormInBuffer;
    // The order of the bindings has to follow the column constants: item 0, amount 1 and, outside
    // the hourly grid, limit 2.
    std::vector<TableBinding> bindings{
        {69, FODataBinder::dataBinderWithData(&TFEmpPayItem::payItem, QStringLiteral("payItem"))},
        {11, FODataBinder::dataBinderWithData(&TFEmpPayItem::amount, QStringLiteral("amount"))}};
    if (!hourly) {
        bindings.push_back(
            {11, FODataBinder::dataBinderWithData(&TFEmpPayItem::limit, QStringLiteral("limit"))});
    }
    return TableSetOffsets(table, int32_t(tableID), bindings);
}

// Column 1 of the hourly grid: a changed rate may be set in every row of the same payroll item.
FormWord checkRate(PeloraTable* table, const Grid& g, FormWord which, FormFieldValue* candidate) {
    BalType* rate = candidate ? std::get_if<BalType>(candidate) : nullptr;
    const TFEmpPayItem* buffer = current(table);
    // Only the low 16 bits of which name the column: 0x00030001 gives column 1.
    if (int16_t(which & 0xFFFF) != kAmountColumn || !rate) {
        return 0;
    }
    if (rate->IsNegative()) {
        // Changes the candidate itself, so the caller goes on with the positive rate: -15.00
        // becomes 15.00.
        rate->Negate();
    }
    const int32_t row = table->textRow;
    // Nothing to ask when the row has no item yet or the rate equals the one already stored.
    if (!buffer || buffer->payItem == 0 || (g.has(row) && sameAmount(g.rows[row].amount, *rate))) {
        return 0;
    }
    bool differs = false;
    for (int16_t k = 0; k < *g.count; ++k) {
        differs = differs ||
                  (k != row && g.rows[k].payItem == buffer->payItem && !sameAmount(g.rows[k].amount, *rate));
    }
    if (!differs) {
        return 0;
    }
    if (!ConfirmMsg(kQuestionGroup, kQuestionSameItem, kQuestionSameItemDetail, nullptr)) {
        return 1;
    }
    // Includes the edited row itself if its stored item matches, so all stored rows of the item
    // end at the same rate.
    for (int16_t k = 0; k < *g.count; ++k) {
        if (g.rows[k].payItem == buffer->payItem) {
            g.rows[k].amount = *rate;
        }
    }
    return 0;
}

void hourlyChanged(PeloraTable* table, const Grid& g, FormWord row, FormWord column) {
    TableAddFieldFormat(table, kAmountColumn, uint32_t(kRateColumnFormat));
    TFEmpPayItem* buffer = current(table);
    if ((column != kItemColumn && column != kAmountColumn) || !buffer || buffer->payItem == 0) {
        return;
    }
    if (buffer->amount.IsNegative()) {
        buffer->amount.Negate();
        TableFillFields(table);
    }
    if (!g.has(row)) {
        return;
    }
    // The item is stored at once, ahead of kStoreRow, because checkRate compares and updates the
    // stored rows by their item.
    g.rows[row].payItem = buffer->payItem;
    // The first other row with this item supplies the rate, both to the buffer and to the stored
    // row. After an accepted rate change checkRate has already set the other rows, so this copies
    // back the new rate.
    for (int16_t k = 0; k < *g.count; ++k) {
        if (k != row && g.rows[k].payItem == buffer->payItem) {
            buffer->amount = g.rows[k].amount;
            g.rows[row].amount = g.rows[k].amount;
            TableFillFields(table);
            TableSelectField(table, kAmountColumn, 0, 32767, true);
            break;
        }
    }
}

// Picking an item overwrites limit and amount with its defaults, but a blank or zero default
// leaves the present value alone. Editing an amount or limit only corrects its sign: for a
// deduction 50.00 becomes -50.00, for an addition -20.00 becomes 20.00, and for other types the
// sign stays as typed.
void customChanged(PeloraTable* table, FormWord column) {
    TFEmpPayItem* buffer = current(table);
    const std::optional<PayItemFacts> facts = buffer ? payItemFacts(buffer->payItem) : std::nullopt;
    if (!facts) {
        return;
    }
    if (column == kItemColumn) {
        if (!emptyOrZero(facts->payLimit)) {
            buffer->limit = facts->payLimit;
        }
        if (!emptyOrZero(facts->defaultAmount)) {
            buffer->amount = facts->defaultAmount;
        }
        TableFillFields(table);
        return;
    }
    BalType* amount = column == kAmountColumn  ? &buffer->amount
                      : column == kLimitColumn ? &buffer->limit
                                               : nullptr;
    if (!amount || amount->IsEmpty()) {
        return;
    }
    const bool wantNegative = facts->type == kPayItemDeduction;
    if ((wantNegative && !amount->IsNegative()) ||
        (facts->type == kPayItemAddition && amount->IsNegative())) {
        amount->Negate();
        TableFillFields(table);
    }
}

FormWord gridProc(PeloraTable* table, int16_t message, FormWord p1, FormWord p2, bool hourly) {
    // Handled before gridOf, since building needs no payroll data and sets the form type that
    // gridOf depends on.
    if (message == TableMsg::kBuild) {
        return table ? build(table, p1, hourly) : 1;
    }
    const Grid g = gridOf(table, hourly);
    if (!g) {
        return 0;
    }
    switch (message) {
    case TableMsg::kRowCount:
        return *g.count;
    case TableMsg::kReadRow:
        // A row outside the stored range reads as a blank one instead of touching the array.
        if (TFEmpPayItem* r = TableRowOf<TFEmpPayItem>(p2)) {
            *r = g.has(p1) ? g.rows[p1] : TFEmpPayItem{0, emptyAmount(), emptyAmount()};
        }
        if (!hourly) {
            TableAddFieldFormat(table, kAmountColumn, uint32_t(kAmountColumnFormat));
        }
        return 0;
    case TableMsg::kStoreRow:
        if (const TFEmpPayItem* r = TableRowOf<TFEmpPayItem>(p2); r && g.has(p1)) {
            g.rows[p1] = *r;
            if (hourly) {
                // The hourly grid binds no limit column, so whatever the buffer carries there is
                // dropped.
                g.rows[p1].limit = BalType();
            }
        }
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        return insertRows(g, p1, p2);
    case TableMsg::kValidateRow: {
        const TFEmpPayItem* r = TableRowOf<TFEmpPayItem>(p2);
        // A row with an item always passes. Without one, the hourly grid tolerates a rate of 0.00,
        // whereas the other grid refuses any filled amount or limit, zero included.
        if (!r || r->payItem != 0) {
            return 0;
        }
        if (hourly && !emptyOrZero(r->amount)) {
            WarnMsg(kWarnGroup, kWarnRateWithoutItem, nullptr);
            return 1;
        }
        if (!hourly && (!r->amount.IsEmpty() || !r->limit.IsEmpty())) {
            WarnMsg(kWarnGroup, kWarnAmountWithoutItem, nullptr);
            return 1;
        }
        return 0;
    }
    case TableMsg::kValidateChoice:
        return hourly ? checkRate(table, g, p1, reinterpret_cast<FormFieldValue*>(p2)) : 0;
    case TableMsg::kValueChanged:
        if (hourly) {
            hourlyChanged(table, g, p1, p2);
        } else {
            customChanged(table, p2);
        }
        return 0;
    case TableMsg::kCellFormat:
        // The upper bound is inclusive, so the row just past the last stored one is formatted too:
        // with 3 rows, 0 to 3 qualify.
        return p2 == kAmountColumn && p1 >= 0 && p1 <= *g.count ? kAmountColumnFormat : 0;
    case TableMsg::kDeleteRows:
        return deleteRows(g, p1, p2);
    case TableMsg::kRowEmpty: {
        if (!hourly) {
            return 0;
        }
        const TFEmpPayItem* r = TableRowOf<TFEmpPayItem>(p2);
        return !g.has(p1) || !r || (r->payItem == 0 && emptyOrZero(r->amount)) ? 1 : 0;
    }
    default:
        return 0;
    }
}

} // namespace

// Returns the look-up that was in force, so a caller can install its own for a while and put the
// old one back afterwards.
PayItemLookup SetPayItemLookup(PayItemLookup next) {
    PayItemLookup previous = std::move(lookup());
    lookup() = std::move(next);
    return previous;
}

// The form type decides how the form's data is read: as a bare payroll record for type 2,
// otherwise as a name edit buffer. The result points into that data and must not outlive it.
TFPEmpType* PayItemGridPayroll(const PeloraTable* table) {
    FormMgr* fm = table ? table->form : nullptr;
    if (!fm) {
        return nullptr;
    }
    if (table->payrollFormType == kPayrollFormBare) {
        return fm->data.as<TFPEmpType>();
    }
    NEdit* edit = fm->data.as<NEdit>();
    return edit ? &edit->payroll : nullptr;
}

FormWord TFHourlyItemTableProc(PeloraTable* table, int16_t message, FormWord p1, FormWord p2) {
    return gridProc(table, message, p1, p2, true);
}

FormWord TFPayItemTableProc(PeloraTable* table, int16_t message, FormWord p1, FormWord p2) {
    return gridProc(table, message, p1, p2, false);
}
