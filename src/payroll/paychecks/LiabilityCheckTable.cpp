/*
 * Answers the messages that the table of a check's liability lines sends, working straight on the
 * check's own transaction. A table row becomes a line index by stepping past the source line and
 * the expense lines, for reading and storing as well as for inserting and deleting. Inserting and
 * deleting also keep the count of item lines in step, then hand the form the transaction again and
 * refresh its totals. Building the columns needs no transaction; the other messages give 0 until
 * the edit has one.
 */
#include "payroll/paychecks/LiabilityCheckTable.h"

#include "controls/LineItemTable.h"
#include "core/base/Messages.h"
#include "forms/FODataBinder.h"
#include "forms/FormWin.h"
#include "payroll/items/PayItemYTD.h"
#include "purchases/PurchItemTable.h"
#include "purchases/PurchTables.h"
#include "purchases/PurchaseForm.h"
#include "registers/RegEdit.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

constexpr int16_t kWarnings = 2500;
constexpr int16_t kWarnNoItem = 518;
constexpr int16_t kItemCol = 0;
constexpr int16_t kAmountCol = 1;

bool zero(BalType b) {
    return b.IsEmpty() || IsZero(b);
}

void updateTotals(FormWinType* form, TEditType& edit);

// The lines moved: the form takes the transaction again, then its totals.
void linesChanged(FormWinType* form, TEditType& edit) {
    if (form)
        FormWinSetData(form, FormDataRef::of(edit.newT.get()));
    updateTotals(form, edit);
}

void updateTotals(FormWinType* form, TEditType& edit) {
    if (PurchTblForm* tables = PurchFormTables(form))
        PurchTblUpdateTotals(*tables, edit, true, false);
}

// Empty lines after the table's line `at` (the count given); the first takes what balances the check
// (the negated sum of the source line and the lines) while its amount was typed rather than following
// the lines.
FormWord insertLines(FormWinType* form, TEditType& edit, FormWord at, FormWord count) {
    TransType& t = *edit.newT;
    const int16_t first = int16_t(PurchTblExpenseCount(t) + 1);
    const auto n = int16_t(std::max<FormWord>(count, 1));
    const auto where = int16_t(first + std::clamp<FormWord>(at, 0, PurchTblItemCount(t)));
    if (!t.InsertTargs(where, n))
        return 0;
    t.numItemTargs = uint16_t(t.numItemTargs + n);
    // A typed check amount of -500.00 against lines of 300.00 leaves 200.00 for the new line.
    // Where the amount follows the lines there is nothing to balance, so the line stays empty.
    if (!RegTEditAutoSrcAmt(edit))
        t.targs[size_t(where)].amount = BalNegate(BalAdd(t.targs[0].amount, SetBalance(t)));
    linesChanged(form, edit);
    return 1;
}

// A chosen payroll item takes its liability account; one without is refused (the check warns).
FormWord chooseItem(PeloraTable* table, FormWord q) {
    // The message word carries the address of the field's value. A cleared choice is let through
    // with 0; 1 refuses the choice.
    const auto* value = reinterpret_cast<const FormFieldValue*>(q);
    const int32_t* item = value ? std::get_if<int32_t>(value) : nullptr;
    if (!item || *item == 0)
        return 0;
    const int16_t account = TFPCheckLiabilityAccnt(int16_t(*item));
    if (account == 0)
        return 1;
    if (TEditTable* open = PurchTblOpenRow(table))
        open->accnt = account;
    return 0;
}

} // namespace

FormWord LiabilityCheckTableProc(PeloraTable* table, int16_t message, FormWord row, FormWord data,
                                 FormWinType* form, TEditType& edit) {
    // For this message `row` is no row number but a value handed on to the table, so it is dealt
    // with before the range test below.
    if (message == TableMsg::kBuild) {
        return TableSetOffsets(
            table, int32_t(row),
            {{69, FODataBinder::dataBinderWithData(&TEditTable::item, QStringLiteral("payItem"))},
             {11, FODataBinder::dataBinderWithData(&TEditTable::debit, QStringLiteral("debit"))},
             {79, FODataBinder::dataBinderWithData(&TEditTable::memo, QStringLiteral("memo"))},
             {17, FODataBinder::dataBinderWithData(&TEditTable::clas, QStringLiteral("clas"))}});
    }
    if (!edit.newT)
        return 0;
    TransType& t = *edit.newT;
    const int16_t first = int16_t(PurchTblExpenseCount(t) + 1);
    const int16_t count = PurchTblItemCount(t);
    const bool inTable = row >= 0 && row < count;
    Target* line = inTable ? &t.targs[size_t(first + row)] : nullptr;
    switch (message) {
    case TableMsg::kRowCount:
        return count;
    case TableMsg::kReadRow:
        if (TEditTable* r = PurchTblRowOf(data); r && line) {
            PurchLineToRow(*line, *r);
            // Set after the general copy, since in this table the row's item column holds the
            // payroll item.
            r->item = line->payItem;
        }
        return 0;
    case TableMsg::kValidateChoice:
        return FormLo16(row) == kItemCol ? chooseItem(table, data) : 0;
    case TableMsg::kStoreRow:
        if (const TEditTable* r = PurchTblRowOf(data); r && line) {
            PurchRowToLine(*r, *line);
            line->payItem = r->item;
            // The account is worked out again from the item, so the stored line does not depend on
            // the choice step having run; a row without an item keeps its own account.
            line->accnt = r->item != 0 ? TFPCheckLiabilityAccnt(r->item) : r->accnt;
            line->hasPayItem = true;
        }
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        return insertLines(form, edit, message == TableMsg::kAddRows ? row + 1 : row, data);
    case TableMsg::kValidateRow:
        if (const TEditTable* r = PurchTblRowOf(data); r && r->item == 0 && !zero(r->debit)) {
            form ? FormWinWarnMsg(form, 377, kWarnings, kWarnNoItem) : (void)WarnMsg(kWarnings, kWarnNoItem);
            return 1;
        }
        return 0;
    case TableMsg::kValueChanged:
        if (data == kAmountCol && line) {
            // The typed amount goes to the line before the row is stored, so that the totals count
            // it at once.
            if (const TEditTable* open = PurchTblOpenRow(table))
                line->amount = open->debit;
            updateTotals(form, edit);
        }
        return 0;
    case TableMsg::kCellFormat:
        return line ? FormWord(PurchTblGetTableFormat(edit, *line, FormHi16(row))) : 0;
    case TableMsg::kDeleteRows:
        if (line && t.DeleteTargs(int16_t(first + row), 1)) {
            // The stored count is unsigned, so it is held at 0 instead of wrapping to 65535.
            t.numItemTargs = uint16_t(std::max(0, t.numItemTargs - 1));
            linesChanged(form, edit);
        }
        return 1;
    case TableMsg::kRowEmpty:
        if (const TEditTable* r = PurchTblRowOf(data))
            return r->item == 0 && r->clas == 0 && zero(r->debit) && r->memo.isEmpty() ? 1 : 0;
        return 0;
    case 35:
        return line ? PurchTblGetNumItemLines(t, int16_t(first + row)) : 0;
    default:
        return 0;
    }
}
