// The expense table's messages, the purchase totals and the balancing expense line.

#include "purchases/PurchTables.h"

#include "controls/LineItemTable.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "core/values/AmountText.h"
#include "forms/FODataBinder.h"
#include "purchases/PurchEditState.h"
#include "registers/RegEdit.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

// Message number shown by validateCell when the undeposited funds account is picked in an expense
// line.
constexpr int16_t kWarnUndepositedFunds = 216;
// The one-time questions before an expense line takes the special account of kind 4, or the transaction's
// own source account.
constexpr int16_t kOneTimeSpecialKind = 4;
constexpr int16_t kOneTimeSpecialAccount = 2052;
constexpr int16_t kOneTimeSourceAccount = 2080;
constexpr int16_t kExpenseTab = 339;
constexpr int16_t kItemTab = 340;
// A liability check's tabs: its expense lines and its payroll-liability lines.
constexpr int16_t kLiabExpenseTab = 378;
constexpr int16_t kLiabItemTab = 376;
constexpr int16_t kLiabilityCheckView = 21;
constexpr uint32_t kTabTitleFlags = 8192;
constexpr uint32_t kTabTitleCreditFlags = 8196;
// Account types whose lines read as income: a split line in one turns the amount column round.
constexpr int16_t kAccntTypeIncome = 10;
constexpr int16_t kAccntTypeOtherIncome = 13;
// The name column's list views: every name, or vendors only for lines in an A/P account.
constexpr int16_t kNameViewAll = 1;
constexpr int16_t kNameViewVendors = 2;
constexpr int16_t kAccountDefaultView = 13;

// In views 14 and 15 the expense table answers kBuild alone, so it has no rows, and
// PurchTblUpdateTotals leaves their totals untouched.
bool paysBills(const TEditType& edit) {
    return edit.view == 14 || edit.view == 15;
}

bool isPaycheckView(int16_t view) {
    return view >= 20 && view <= 23;
}

// Empty amounts add as zero.
BalType zeroMoney() {
    // Sums start from this value, so a range without lines still totals to a dollar zero that
    // BalCompare can weigh against the kept total.
    BalType b;
    b.SetZeroDollar();
    return b;
}

BalType plus(BalType total, BalType amount) {
    return amount.IsEmpty() ? total : BalAdd(total, amount);
}

// The transaction's balance over every line, the source line included.
BalType wholeBalance(const TransType& trans) {
    // Reads targs[0] unchecked, so the transaction must already have its source line. A result of
    // zero means the lines and the source amount cancel out.
    return plus(SetBalance(trans), trans.targs[0].amount);
}

// The line counts after lines were inserted or deleted: the item range keeps its count.
void recount(TransType& trans) {
    // Must follow each insertion or deletion of expense lines, because lastTarg has moved by then.
    // With lastTarg going from 5 to 6 and 2 item lines, the expense count goes from 3 to 4.
    trans.numAccntTargs = uint16_t(PurchTblExpenseCount(trans));
}

void expensesSetupRow(PeloraTable* table, int16_t accnt) {
    // An account whose type is unknown gets the list of every name, like any account that is not
    // A/P.
    const std::optional<int16_t> type = TransServices().accountType(accnt);
    TableChangeColumnView(table, ExpenseColumn::kCustomer,
                          type && *type == kAccntTypeAP ? kNameViewVendors : kNameViewAll);
}

bool emptyRow(const TEditTable& row) {
    // Item, price, document and the billable state are not looked at, so a row holding nothing but
    // those still counts as empty.
    return row.accnt == 0 && row.name == 0 && row.clas == 0 && IsZero(row.qnty) && IsZero(row.debit) &&
           row.memo.isEmpty();
}

std::vector<TableBinding> expenseBindings() {
    return {{5, FODataBinder::dataBinderWithData(&TEditTable::accnt, QStringLiteral("accnt"))},
            {11, FODataBinder::dataBinderWithData(&TEditTable::debit, QStringLiteral("debit"))},
            {79, FODataBinder::dataBinderWithData(&TEditTable::memo, QStringLiteral("memo"))},
            {6, FODataBinder::dataBinderWithData(&TEditTable::name, QStringLiteral("name"))},
            {54, FODataBinder::dataBinderWithData(&TEditTable::billable, QStringLiteral("billable"))},
            {17, FODataBinder::dataBinderWithData(&TEditTable::clas, QStringLiteral("clas"))}};
}

FormWord insertRows(PeloraTable* table, FormWord row, FormWord count, PurchTblForm& form, TransType& trans,
                    TEditType& edit) {
    if (row < 0 || count <= 0)
        return 1;
    const int16_t at = int16_t(std::min<FormWord>(row, PurchTblExpenseCount(trans)) + 1);
    if (!trans.InsertTargs(at, int16_t(count)))
        return 0;
    recount(trans);
    if (!form.inRegister && form.dataChanged)
        form.dataChanged();
    const bool atActiveTop = row == 0 && table && table->isActive;
    // The first new line takes whatever brings the transaction to zero: a source of -100 with one
    // line of 60 leaves -40, so the new line gets 40. This is skipped when the source amount
    // follows the lines, since there is then no fixed amount to split, in view 21, and for a line
    // put in at the top of the active table.
    if (!RegTEditAutoSrcAmt(edit) && edit.view != 21 && !atActiveTop) {
        trans.targs[size_t(at)].amount = BalNegate(wholeBalance(trans));
        PurchTblUpdateTotals(form, edit, false, false);
    }
    return 1;
}

FormWord deleteRows(FormWord row, FormWord count, PurchTblForm& form, TransType& trans, TEditType& edit) {
    const int16_t e = PurchTblExpenseCount(trans);
    if (row < 0 || row >= e)
        return 1;
    const int16_t n = int16_t(std::min<FormWord>(count, e - row));
    if (n <= 0 || !trans.DeleteTargs(int16_t(row + 1), n))
        return 0;
    recount(trans);
    if (!form.inRegister && form.dataChanged)
        form.dataChanged();
    // Totals come after recount, because they use the counts to tell expense lines from item
    // lines.
    PurchTblUpdateTotals(form, edit, false, false);
    return 1;
}

// Answers 1 to refuse the choice and 0 to accept it. The low 16 bits of `data` are the column, the
// next 16 say whether messages may be shown; columns other than the account, and account 0, pass
// unchecked.
FormWord validateCell(FormWord data, const FormFieldValue* value, TransType& trans) {
    const int16_t column = int16_t(data & 0xFFFF);
    const bool show = ((data >> 16) & 0xFFFF) != 0;
    if (column != ExpenseColumn::kAccount || !value)
        return 0;
    int32_t accnt = 0;
    if (const auto* v = std::get_if<int32_t>(value))
        accnt = *v;
    if (accnt == 0)
        return 0;
    const int16_t special = TransServices().accountSpecial(int16_t(accnt));
    // Undeposited funds is refused whether or not a message may be shown; the flag decides only
    // about the warning.
    if (special == kSpecialUndepositedFunds) {
        if (show)
            TFWarnMsg(kWarnUndepositedFunds);
        return 1;
    }
    // Only a Cancel refuses: a silenced message, or its first button, lets the account stand.
    if (special == kOneTimeSpecialKind && show && OneTimeMessage(kOneTimeSpecialAccount) == kOneTimeOther)
        return 1;
    if (!trans.targs.empty() && accnt == trans.targs[0].accnt &&
        OneTimeMessage(kOneTimeSourceAccount) == kOneTimeOther)
        return 1;
    return 0;
}

// Runs after an edit in the open row. The amount and the billable state go to the transaction's
// line at once, while the other columns stay in the open record until kStoreRow copies the whole
// row.
void cellChanged(PeloraTable* table, FormWord row, int16_t column, PurchTblForm& form, TransType& trans,
                 TEditType& edit) {
    TEditTable* r = PurchTblOpenRow(table);
    if (!r)
        return;
    const int16_t e = PurchTblExpenseCount(trans);
    switch (column) {
    case ExpenseColumn::kBillable:
        PurchasesTableBillableChanged(*r);
        TableRedrawFields(table, 1 << ExpenseColumn::kBillable, int32_t(row));
        break;
    case ExpenseColumn::kAmount:
        if (row >= 0 && row < e) {
            // The line has to hold the new amount first, because the totals are summed from the
            // transaction's lines and not from the open record.
            trans.targs[size_t(row + 1)].amount = r->debit;
            PurchTblUpdateTotals(form, edit, false, false);
        }
        break;
    case ExpenseColumn::kAccount:
        expensesSetupRow(table, r->accnt);
        // The first split line of a transaction without an amount yet decides which way amounts read.
        if (form.inRegister && row == 0 && IsZero(trans.targs[0].amount)) {
            const std::optional<int16_t> type = TransServices().accountType(r->accnt);
            const bool income = type && (*type == kAccntTypeIncome || *type == kAccntTypeOtherIncome);
            TableSetFieldFormat(table, ExpenseColumn::kAmount,
                                income ? kExpenseAmountNegated : kExpenseAmountPlain);
        }
        break;
    default:
        break;
    }
    // Done for whichever column changed, because account and name both bear on whether the line
    // can be billable.
    SetupBillableField(table, ExpenseColumn::kBillable, r, nullptr, nullptr, true);
    if (column == ExpenseColumn::kBillable && row >= 0 && row < e)
        trans.targs[size_t(row + 1)].isReimb = r->billable;
}

// The row shows the line's new amount: the row being edited takes it into its open record.
void showRowAmount(PeloraTable* table, int32_t row, const BalType& amount) {
    if (!table)
        return;
    // The open record must get the amount too. Otherwise its old `debit` would be written back
    // over the line when the row is stored.
    if (table->textRow == row) {
        if (TEditTable* r = PurchTblOpenRow(table))
            r->debit = amount;
        TableFillFields(table);
    } else {
        TableRedrawRow(table, row);
    }
}

} // namespace

TEditTable* PurchTblRowOf(FormWord buffer) {
    return TableRowOf<TEditTable>(intptr_t(buffer));
}

TEditTable* PurchTblOpenRow(PeloraTable* table) {
    // Null when there is no table or no row record is open, so callers must test the result.
    return table && table->hElementData ? table->hElementData->ref().as<TEditTable>() : nullptr;
}

// Loads the line into the row; `oldQnty` starts equal to the quantity, keeping the value from
// before any edit. PurchRowToLine is the way back and does not store `oldQnty`.
void PurchLineToRow(const Target& line, TEditTable& row) {
    row.item = line.item;
    row.accnt = line.accnt;
    row.name = line.name;
    row.clas = line.clas;
    row.qnty = line.quantity;
    row.oldQnty = line.quantity;
    row.unitPrice = line.unitPrice;
    row.debit = line.amount;
    row.memo = line.memo;
    row.doc = line.document;
    row.billable = uint8_t(line.isReimb);
}

void PurchRowToLine(const TEditTable& row, Target& line) {
    line.item = row.item;
    line.accnt = row.accnt;
    line.name = row.name;
    line.clas = row.clas;
    line.quantity = row.qnty;
    line.unitPrice = row.unitPrice;
    line.amount = row.debit;
    line.memo = row.memo;
    line.document = row.doc;
    // Any state other than 0 or 1 stays on the line, so storing a row cannot undo the mark of a
    // line already billed.
    if (line.isReimb == 0 || line.isReimb == 1)
        line.isReimb = row.billable;
}

// Decides from the row when there is one, else from the line; with neither, the field counts as
// not allowed. The result can go to a mask, to the table, or to both.
void SetupBillableField(PeloraTable* table, int16_t column, const TEditTable* row, const Target* line,
                        uint32_t* mask, bool show) {
    const bool may = row ? TargIsReimb(row->accnt, row->name, row->item)
                         : line && TargIsReimb(line->accnt, line->name, line->item);
    if (mask) {
        // A set bit means a blank cell. For column 3, bit value 8 is cleared when the line may be
        // billable and set when it may not.
        const uint32_t bit = 1u << column;
        *mask = may ? *mask & ~bit : *mask | bit;
    }
    if (show && table) {
        if (may)
            TableShowField(table, column);
        else
            TableHideField(table, column);
    }
}

// Switching off asks nothing. Switching on asks first and goes ahead when YesNoMsg answers false.
void PurchasesTableBillableChanged(TEditTable& row) {
    // Only the two plain states switch; a line already billed stays as it is.
    if (row.billable == 1)
        row.billable = 0;
    else if (row.billable == 0 && !YesNoMsg(4900, 75, 76, false))
        row.billable = 1;
}

int16_t PurchTblExpenseCount(const TransType& trans) {
    return int16_t(std::max(0, int(trans.lastTarg) - int(trans.numItemTargs)));
}

int16_t PurchTblItemCount(const TransType& trans) {
    // Taken from the expense count so that both ranges together always make up lastTarg: with
    // lastTarg 3 and numItemTargs 4, this gives 0 expenses and 3 items.
    return int16_t(std::max(0, int(trans.lastTarg) - int(PurchTblExpenseCount(trans))));
}

// Dispatches the expense table's messages. `row` and `data` change meaning with the message:
// usually a row number and a buffer or count, but kValidateChoice packs column and flag into `row`
// and passes the value's address in `data`, and kBlankCells passes the mask's address in `row`.
FormWord TblExpenseProcSwitch(PeloraTable* table, int16_t message, FormWord row, FormWord data,
                              PurchTblForm& form, TransType& trans, TEditType& edit, bool inRegister) {
    // Kept on the form because the insert, delete and cell handlers read it from there.
    form.inRegister = inRegister;
    if (paysBills(edit) && message != TableMsg::kBuild)
        return 0;
    const int16_t e = PurchTblExpenseCount(trans);
    switch (message) {
    case TableMsg::kRowCount:
        return e;
    case TableMsg::kReadRow:
        if (TEditTable* r = PurchTblRowOf(data); r && row >= 0 && row < e)
            PurchLineToRow(trans.targs[size_t(row + 1)], *r);
        return TableMsg::kRowHasBlankCells;
    case TableMsg::kValidateChoice:
        return validateCell(row, reinterpret_cast<const FormFieldValue*>(data), trans);
    case TableMsg::kStoreRow:
        if (const TEditTable* r = PurchTblRowOf(data); r && row >= 0 && row < e)
            PurchRowToLine(*r, trans.targs[size_t(row + 1)]);
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        return insertRows(table, row, data, form, trans, edit);
    case TableMsg::kRowOpened:
        if (row >= 0 && row < trans.lastTarg) {
            const Target& line = trans.targs[size_t(row + 1)];
            expensesSetupRow(table, line.accnt);
            SetupBillableField(table, ExpenseColumn::kBillable, nullptr, &line, nullptr, true);
        }
        return 0;
    case TableMsg::kValueChanged:
        cellChanged(table, row, int16_t(data), form, trans, edit);
        return 0;
    case TableMsg::kCellFormat:
        return data == ExpenseColumn::kAmount && PurchIsCredit(edit) ? kExpenseAmountNegated
                                                                     : kExpenseAmountPlain;
    case TableMsg::kDeleteRows:
        return deleteRows(row, data, form, trans, edit);
    case TableMsg::kBuild: {
        // A result other than 0 is a failure and is handed back; the account column's default view
        // is set only after the bindings succeeded.
        const int16_t failed = TableSetOffsets(table, int32_t(row), expenseBindings());
        if (failed == 0 && !paysBills(edit))
            TableSetDefaultColumnView(table, ExpenseColumn::kAccount, kAccountDefaultView);
        return failed;
    }
    case TableMsg::kRowEmpty:
        if (const TEditTable* r = PurchTblRowOf(data))
            return emptyRow(*r) ? 1 : 0;
        return 0;
    // No table is passed here: only the caller's mask changes, and no field is shown or hidden.
    case TableMsg::kBlankCells:
        SetupBillableField(nullptr, ExpenseColumn::kBillable, PurchTblRowOf(data), nullptr,
                           reinterpret_cast<uint32_t*>(row), false);
        return 0;
    default:
        return 0;
    }
}

// Sums both line ranges afresh and keeps the results on the buffer. A tab title is rewritten only
// when its total changed, or when `force` is set. With `countsOnly` it stops once the expense
// count is right.
void PurchTblUpdateTotals(PurchTblForm& form, TEditType& edit, bool force, bool countsOnly) {
    if (paysBills(edit) || !edit.newT)
        return;
    TransType& trans = *edit.newT;
    if (trans.numItemTargs == 0)
        trans.numAccntTargs = uint16_t(std::max<int16_t>(trans.lastTarg, 0));
    if (countsOnly)
        return;
    const int16_t e = PurchTblExpenseCount(trans);
    const bool credit = PurchIsCredit(edit);
    const uint32_t titleFlags = credit ? kTabTitleCreditFlags : kTabTitleFlags;

    BalType expenses = zeroMoney();
    for (int16_t i = 1; i <= e; ++i)
        expenses = plus(expenses, trans.targs[size_t(i)].amount);
    if (force || BalCompare(expenses, edit.expenseTotal) != 0) {
        edit.expenseTotal = expenses;
        if (form.setTabTitle && !isPaycheckView(edit.view))
            form.setTabTitle(kExpenseTab, Money2NSString(expenses, titleFlags));
        if (form.setTabTitle && edit.view == kLiabilityCheckView)
            form.setTabTitle(kLiabExpenseTab, Money2NSString(expenses, titleFlags));
    }

    const TransEngineServices& services = TransServices();
    BalType items = zeroMoney();
    for (int16_t i = int16_t(e + 1); i <= trans.lastTarg; ++i) {
        const Target& t = trans.targs[size_t(i)];
        const int16_t type = services.itemType(t.item);
        // Subtotal and end-of-group lines are left out so that amounts are not counted twice:
        // items of 10 and 20 with a subtotal of 30 total 30, not 60.
        if (type != kItemTypeSubtotal && type != kItemTypeEndOfGroup)
            items = plus(items, t.amount);
    }
    if (force || BalCompare(items, edit.itemTotal) != 0) {
        edit.itemTotal = items;
        if (form.setTabTitle && edit.view != 20 && edit.view != kLiabilityCheckView)
            form.setTabTitle(kItemTab, Money2NSString(items, titleFlags));
        if (form.setTabTitle && edit.view == kLiabilityCheckView)
            form.setTabTitle(kLiabItemTab, Money2NSString(items, titleFlags));
    }

    // The source amount follows the lines.
    if (RegTEditAutoSrcAmt(edit)) {
        // The source carries the opposite sign of its lines: expenses of 60 and items of 40 make
        // it -100. Both kept totals must be up to date here, so this comes after the two sums.
        trans.targs[0].amount = BalNegate(BalAdd(edit.expenseTotal, edit.itemTotal));
        if (form.srcAmountChanged)
            form.srcAmountChanged();
    }
}

// Works on the last expense line. Mode 1 takes a balancing amount out again, other modes fill it
// in; mode 0 also creates the line when there are no expense lines.
void PurchTblSetBalanceTarg(PurchTblForm& form, TEditType& edit, int16_t mode, bool amountTyped,
                            PeloraTable* table) {
    if (!edit.newT)
        return;
    TransType& trans = *edit.newT;
    if (mode == 0 && PurchTblExpenseCount(trans) == 0) {
        const bool inserted = table ? TableInsertRows(table, 0, 1) : trans.InsertTargs(1, 1);
        if (!inserted)
            return;
        recount(trans);
    }
    const int16_t e = PurchTblExpenseCount(trans);
    if (e == 0)
        return;
    Target& line = trans.targs[size_t(e)];
    // The amount is deliberately not part of this test, since a line filled here earlier has
    // nothing but an amount. A line with other content is touched only in mode 0, when an amount
    // was typed and it is the sole expense line.
    const bool blank = line.accnt == 0 && line.name == 0 && line.memo.isEmpty() && line.clas == 0;
    if (!blank && !(amountTyped && e == 1 && mode == 0))
        return;

    // The line's own amount is cleared before the balance is taken, or it would count against
    // itself. The old value is kept for the exits that must put it back.
    const BalType remembered = line.amount;
    line.amount = DollarType();
    line.vatAmount = DollarType();
    const BalType balance = BalNegate(wholeBalance(trans));
    if (mode == 1) {
        // Only an amount that equals the balance is removed. With a source of -100 and another
        // line of 60, a blank line holding 40 is emptied, but one holding 25 keeps its 25.
        if (BalCompare(remembered, balance) != 0) {
            line.amount = remembered;
            return;
        }
    } else {
        // A transaction without an amount never fills the balancing line.
        if (IsZero(trans.targs[0].amount)) {
            line.amount = remembered;
            return;
        }
        line.amount = balance;
        showRowAmount(table, e - 1, line.amount);
    }
    PurchTblUpdateTotals(form, edit, false, false);
}

// Sums the lines that have no `payItem`, starting at index 0 so that the source amount is
// included.
BalType GetLiabBalance(const TransType& trans) {
    BalType sum = zeroMoney();
    for (int16_t i = 0; i <= trans.lastTarg; ++i)
        if (trans.targs[size_t(i)].payItem == 0)
            sum = plus(sum, trans.targs[size_t(i)].amount);
    return sum;
}

// The counterpart of PurchTblSetBalanceTarg for liability lines: it fills the last line so that
// GetLiabBalance comes to zero. Mode 0 does nothing.
void PurchTblSetLiabBalanceTarg(PurchTblForm& form, TEditType& edit, int16_t mode, PeloraTable* table) {
    if (mode == 0 || !edit.newT)
        return;
    TransType& trans = *edit.newT;
    if (PurchTblItemCount(trans) == 0) {
        // The new line goes after the expense lines, in the liability range.
        const int16_t at = int16_t(trans.lastTarg + 1);
        if (!(table ? TableInsertRows(table, 0, 1) : trans.InsertTargs(at, 1)))
            return;
        if (!table)
            trans.numItemTargs = uint16_t(trans.numItemTargs + 1);
    }
    const int16_t items = PurchTblItemCount(trans);
    if (items == 0)
        return;
    Target& line = trans.targs[size_t(trans.lastTarg)];
    // A line with content is still overwritten when it is the only liability line; with several,
    // the last one must be blank.
    const bool blank = line.accnt == 0 && line.name == 0 && line.memo.isEmpty();
    if (!blank && items != 1)
        return;
    const BalType remembered = line.amount;
    line.amount = DollarType();
    if (IsZero(trans.targs[0].amount)) {
        line.amount = remembered;
        return;
    }
    // The line was cleared above, so its old amount does not enter: a source of -500 and expenses
    // of 120 leave -380, and the line gets 380.
    line.amount = BalNegate(GetLiabBalance(trans));
    // Table rows here count from the first liability line, so the last line is row `items - 1`,
    // not its index in the transaction.
    showRowAmount(table, items - 1, line.amount);
    PurchTblUpdateTotals(form, edit, false, false);
}
