/*
 * Connects the bill rows kept in the form's purchase state to the table object on the check and
 * card forms. Setup lists the bills and swaps the table in for the expense and item objects; after
 * that the row procedure answers the table's messages. Edits go to the bill-payment functions, and
 * each accepted one then redraws the row's pay cells, the amount field and the amount in words.
 * The table sees copies of rows in display sign, while the state keeps the stored sign.
 */
#include "purchases/BillPmtGrid.h"

#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "forms/FormWin.h"
#include "purchases/BillPmt.h"
#include "purchases/PayBillForm.h"
#include "purchases/PurchEditState.h"
#include "purchases/PurchaseForm.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransType.h"

namespace {

// The tab set with the expense and item tables and the receiving buttons.
constexpr int16_t kTabsObj = 349;
constexpr int16_t kExpenseTableObj = 318;
constexpr int16_t kItemTableObj = 344;
constexpr int16_t kSelectPOObj = 345;
constexpr int16_t kReceiveAllObj = 341;
constexpr int16_t kShowPOObj = 343;
constexpr uint32_t kCheckColumnFormat = 1;

// Null when there is no window, the form lacks the object or the object is not a table.
PeloraTable* gridOf(FormWinType* win) {
    auto* object = win ? dynamic_cast<FOTable*>(FormWinGetObj(win, kBillPmtTableObj)) : nullptr;
    return object ? object->peloraTable() : nullptr;
}

// A mark or an amount changed: the payment's amount, its words and the row follow.
void paymentChanged(FormWinType* win, TEditType& edit, PeloraTable* table, int32_t row) {
    const BillPmtTable& bills = PurchState(edit).billPmt;
    edit.changed = true;
    // A row outside the list is redrawn with a null row instead of being read past the end.
    const bool listed = row >= 0 && size_t(row) < bills.rows.size();
    PayBillRedrawPayCells(table, row, listed ? &bills.rows[size_t(row)] : nullptr);
    FormWinRefreshObj(win, PurchObj::kAmount);
    CheckRedrawSpelled(win, edit);
}

} // namespace

void BillPmtSetUpTable(FormWinType* win, TEditType& edit) {
    if (!win || !FormWinValidObjID(win, kBillPmtTableObj))
        return;
    if (!BillPmtPaysBills(edit)) {
        FormWinHideObj(win, kBillPmtTableObj);
        return;
    }
    PurchEditState& state = PurchState(edit);
    BillPmtInitList(edit, state.billPmt);
    // Remembers the vendor the rows were listed for; 0 stands for a buffer without a source line.
    state.billPmtVendor = edit.newT && edit.newT->lastTarg >= 0 ? edit.newT->targs[0].name : int16_t(0);
    PurchBillPmtListed(edit);
    FormWinHideMultObj(win,
                       {kTabsObj, kExpenseTableObj, kItemTableObj, kSelectPOObj, kReceiveAllObj, kShowPOObj});
    FormWinShowObj(win, kBillPmtTableObj);
    if (PeloraTable* table = gridOf(win)) {
        TableSetFieldFormat(table, kPayBillPaidCol, kCheckColumnFormat);
        for (int16_t c = kPayBillDueCol; c <= kPayBillDiscDateCol; ++c)
            TableDisableColumn(table, c, false);
        TableReinit(table);
    }
}

FormWord BillPmtTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q, FormWinType* win,
                          TEditType& edit) {
    // Column offsets are answered before the view check, so the table can be built for a buffer
    // that pays no bills. Later messages return 0 for such a buffer, including the row count.
    if (message == TableMsg::kBuild)
        return TableSetOffsets(table, int32_t(p), PayBillColumnBindings());
    if (!BillPmtPaysBills(edit) || !edit.newT)
        return 0;
    BillPmtTable& bills = PurchState(edit).billPmt;
    const auto valid = [&bills](FormWord row) { return row >= 0 && size_t(row) < bills.rows.size(); };
    switch (message) {
    case TableMsg::kRowCount:
        return FormWord(bills.rows.size());
    case TableMsg::kReadRow:
        if (PayBillRow* r = TableRowOf<PayBillRow>(q); r && valid(p))
            *r = PayBillShownRow(bills.rows[size_t(p)]);
        return 0;
    case TableMsg::kValidateChoice: {
        // p carries two values: the column in its low 16 bits and, in the high 16 bits, whether to
        // show warnings. Only the pay column is checked here.
        if (FormLo16(p) != kPayBillPayCol || !table || !valid(table->textRow))
            return 0;
        const auto* value = reinterpret_cast<const FormFieldValue*>(q);
        const BalType* amount = value ? std::get_if<BalType>(value) : nullptr;
        if (!amount)
            return 0;
        const PayBillRow& row = bills.rows[size_t(table->textRow)];
        // The cell holds the display sign, so 40 in the cell equals -40 in the row. Leaving the
        // cell unchanged must not mark the transaction as changed.
        if (BalCompare(*amount, -row.amtPaid) == 0)
            return 0;
        // Returning 1 refuses the value, after the cells are redrawn from the stored row. The
        // reference to that row stays valid because setting an amount never adds or removes rows.
        if (!BillPmtSetAmountPaid(edit, bills, size_t(table->textRow), *amount, FormHi16(p) != 0)) {
            PayBillRedrawPayCells(table, table->textRow, &row);
            return 1;
        }
        paymentChanged(win, edit, table, table->textRow);
        return 0;
    }
    case TableMsg::kValueChanged:
        if (q == kPayBillPayCol && table && valid(p)) {
            const PayBillRow* open =
                table->hElementData ? table->hElementData->ref().as<PayBillRow>() : nullptr;
            // Validation may already have stored this amount; the comparison then finds no
            // difference and the payment is not applied twice. Warnings are off here, and a
            // refused amount is dropped without a redraw.
            if (open && BalCompare(open->amtPaid, -bills.rows[size_t(p)].amtPaid) != 0 &&
                BillPmtSetAmountPaid(edit, bills, size_t(p), open->amtPaid, false))
                paymentChanged(win, edit, table, int32_t(p));
        }
        return 0;
    case TableMsg::kCheckToggled:
        if (table && valid(table->textRow)) {
            BillPmtToggle(edit, bills, size_t(table->textRow));
            // The table's open copy is refreshed from the toggled row, otherwise it would still
            // hold the old mark and amount.
            if (PayBillRow* r = TableRowOf<PayBillRow>(q))
                *r = PayBillShownRow(bills.rows[size_t(table->textRow)]);
            paymentChanged(win, edit, table, table->textRow);
        }
        return 0;
    default:
        return 0;
    }
}

void InstallBillPmtServices() {
    // The hook gets its rows from the buffer's purchase state when it is called, so it captures
    // nothing and one installation serves all buffers.
    SalesHooks().billPaymentRows = [](TEditType& edit) { return PurchBillPmtRows(edit); };
}
