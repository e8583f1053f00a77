/*
 * Fills, recalculates, checks and deletes the item lines of a sales or purchase form held in
 * edit.newT. Target 0 carries the form's own name and total, and item lines run from 1 to
 * lastTarg. An item is first written to a line, which may expand into a group block; then its
 * rate, quantity and amount are brought into agreement, and RecalcInvoice renews the form totals.
 * The InvoiceValidate functions try values beforehand and return true when a value is refused.
 * Signs depend on the view: on views that do not invert, a sold quantity and its amount are
 * negative. A null grid means there is no window to redraw.
 */
#include "sales/salesforms/SalesGrid.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/StringExt.h"
#include "prefs/Prefs.h"
#include "purchases/InvRecalc.h"
#include "purchases/POStatus.h"
#include "records/AccountRecords.h"
#include "records/RecNumLookup.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesTax.h"
#include "sales/salesforms/SalesTemplates.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

// Account types a sales item should not post to (expense, other expense) and a purchase item (income,
// other income).
constexpr int16_t kAccntTypeExpense = 12;
constexpr int16_t kAccntTypeOtherExpense = 14;
constexpr int16_t kAccntTypeIncome = 10;
constexpr int16_t kAccntTypeOtherIncome = 13;

BalType zeroMoney() {
    BalType b;
    b.SetZeroDollar();
    return b;
}

// Blank is not the same as zero here: computeRow treats a payment rate of zero differently from an
// empty one, so this and zeroMoney cannot be swapped.
BalType emptyMoney() {
    return DollarType();
}

bool inverted(const TEditType& edit) {
    return SalesViewInverts(edit.view);
}

// Usually called with the inversion flag as keep, so a positive figure turns negative on ordinary
// views and stays positive on inverted ones.
BalType negatedUnless(BalType b, bool keep) {
    return keep ? b : BalNegate(b);
}

// Amounts whose magnitude reaches 100,000,000.00 (or in error) do not fit a line.
bool amountTooLarge(BalType amount) {
    // The sign is ignored: -100,000,000.00 is too large just as 100,000,000.00 is, while
    // 99,999,999.99 still fits.
    static const BalType limit = BalCreate(kBalPositive, 100000000, 0);
    return amount.IsError() || BalAbsCompare(amount, limit) >= 0;
}

bool validLine(const TransType& trans, int16_t line) {
    return line >= 1 && line <= trans.lastTarg;
}

// The closing line of the group on line L (the last line when the block is not closed).
int16_t groupEnd(const TransType& trans, int16_t line) {
    // With the header on 3 and the closing line on 6 this gives 6. If the header is itself the
    // last line, i starts past the end and the min below brings it back to lastTarg.
    int16_t i = int16_t(line + 1);
    while (i < trans.lastTarg && trans.targs[size_t(i)].item != kBuiltInGroupItemRecNum) {
        ++i;
    }
    return std::min(i, trans.lastTarg);
}

// The amount the line's figures give, with the signs the item type takes; the line is not changed.
struct RowFigures {
    BalType rate;
    BalType amount;
    BalType quantity;
};

// The line is passed in as t, apart from the stored transaction, so the validators can hand over a
// copy with a trial value. The line above is still read from edit.newT, which must not be null.
RowFigures computeRow(const TEditType& edit, int16_t line, const Target& t) {
    const TransType& trans = *edit.newT;
    const int16_t type = SalesItemType(t.item);
    const bool inv = inverted(edit);
    RowFigures out{t.unitPrice, t.amount, t.quantity};
    // Percentage rates are taken of the amount on the line above. The first line has nothing above
    // it, so its base is zero.
    const BalType previous = line > 1 ? trans.targs[size_t(line - 1)].amount : zeroMoney();
    switch (type) {
    case kItemTypeService:
    case kItemTypeInventory:
    case kItemTypeNonInventory:
    case kItemTypeOtherCharge:
    case kItemTypeDiscount:
    case kItemTypeSalesTax: {
        // A blank quantity counts as one for the multiplication only and stays blank on the line.
        // At a rate of 25.00 on an ordinary view, -1 x 25.00 gives -25.00.
        const BalType q = t.quantity.IsEmpty() ? InvoiceUnitQty(edit.view) : t.quantity;
        out.amount = t.unitPrice.IsPercent() ? (line > 1 ? BalMultiply(previous, t.unitPrice) : zeroMoney())
                                             : BalMultiply(q, t.unitPrice);
        if (type == kItemTypeSalesTax) {
            // Tax has the sign of a charge whatever was typed: 10% below a line of -200.00 gives
            // -20.00 on an ordinary view and +20.00 on an inverted one.
            out.rate = BalAbs(out.rate);
            out.amount = negatedUnless(BalAbs(out.amount), inv);
        } else if (type == kItemTypeDiscount) {
            // A discount runs against the charges: 10% below a line of -200.00 becomes a rate of
            // -10% and an amount of +20.00 on an ordinary view.
            out.rate = BalNegate(BalAbs(out.rate));
            out.amount = inv ? BalNegate(BalAbs(out.amount)) : BalAbs(out.amount);
        }
        break;
    }
    case kItemTypePayment:
        // A rate of exactly zero is turned into a blank rate with a zero amount, so the payment
        // line shows no rate.
        if (!t.unitPrice.IsEmpty() && IsZero(t.unitPrice)) {
            out.rate = emptyMoney();
            out.amount = zeroMoney();
        } else if (t.unitPrice.IsPercent()) {
            out.amount = BalMultiply(previous, t.unitPrice);
        } else {
            out.amount = negatedUnless(t.unitPrice, inv);
        }
        // View 6 keeps the signs worked out above. Elsewhere a payment reduces what is owed, so
        // its amount is forced positive against the negative sales lines.
        if (edit.view != 6) {
            if (!out.rate.IsEmpty()) {
                out.rate = BalNegate(BalAbs(out.rate));
            }
            out.amount = BalAbs(out.amount);
        }
        break;
    default:
        // Subtotals, group headers and other types have no rate times quantity, so they return
        // with their figures unchanged.
        return out;
    }
    // A quantity has no meaning beside a percentage, so it is cleared. This also applies to
    // payment lines.
    if (out.rate.IsPercent()) {
        out.quantity = QuantityType();
    }
    return out;
}

bool stockWatched(const TEditType& edit) {
    const Prefs* prefs = PrefGetPref();
    // Without preferences, stock is not watched. Inverted views are left out as well.
    return prefs && prefs->warnZeroQOH() && !inverted(edit);
}

// Step 2 of filling a line: the account, rate and description of the item on the form's side.
void takeItemSide(TEditType& edit, Target& t, const Item& item) {
    const bool purchase = edit.view == 17;
    if (purchase) {
        t.noPost = true;
    }
    // Only stock items and passed-through items have a cost side. Other items on a purchase form
    // fall to the branch below and take the sales account, price and description.
    if (purchase && (item.type == kItemTypeInventory || item.isPassedThru)) {
        t.accnt = item.type == kItemTypeInventory ? item.invAccnt : item.cogsAccnt;
        t.unitPrice = item.unitCost ? item.unitCost->bal() : zeroMoney();
        t.memo = item.purchaseDesc;
    } else {
        t.accnt = item.postAccnt;
        t.unitPrice = item.salesPrice ? item.salesPrice->bal() : zeroMoney();
        // The group's description is put on its closing line by expandGroup, so the header is left
        // without one.
        t.memo = item.isGroup ? QString() : item.desc;
    }
}

// A payment line takes its name and document from the form itself, and starts with a blank rate
// and a zero amount until figures are entered.
void fillPayment(TransType& trans, Target& t, const Item& item) {
    t.accnt = item.postAccnt;
    t.name = trans.targs[0].name;
    t.document = trans.targs[0].document;
    t.unitPrice = emptyMoney();
    t.amount = zeroMoney();
    t.payMeth = item.paymentMethod;
}

// The member and closing lines of the group on line L.
bool expandGroup(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line, const Item& group,
                 InvoiceGridView* grid) {
    TransType& trans = *edit.newT;
    // The count is used to index the group's fixed member arrays, so it is held between 0 and
    // kMaxGroupMembers whatever the record says.
    const int members = std::clamp<int>(group.subCount, 0, kMaxGroupMembers);
    // The header is finished before the insert below and the reference is not used after it. Keep
    // that order, since inserting lines changes the target list.
    Target& head = trans.targs[size_t(line)];
    head.quantity = QuantityType();
    head.unitPrice = emptyMoney();
    head.amount = emptyMoney();
    head.dontPrintTarg = !group.printSubs;
    if (!InvoiceInsertTargets(trans, line, int16_t(members + 1))) {
        return false;
    }
    if (grid) {
        grid->linesChanged();
    }
    BalType total = zeroMoney();
    for (int i = 0; i < members; ++i) {
        const int16_t at = int16_t(line + 1 + i);
        Target& t = trans.targs[size_t(at)];
        const Item* member = SalesStartGroupMember(trans, at, group, i);
        if (member && member->type == kItemTypeSalesTax) {
            t.name = member->taxAgency;
        }
        if (member && member->type == kItemTypePayment) {
            fillPayment(trans, t, *member);
            // A payment member skips the quantity and amount steps, so it adds nothing to the
            // group total.
            continue;
        }
        if (member) {
            t.isTaxable = edit.view != 17 && member->taxable;
            takeItemSide(edit, t, *member);
            if (grid) {
                InvoiceUpdateCustomItemFields(trans, nullptr, edit, *member, int16_t(at - 1));
            }
        }
        // The group record's quantity takes the form's sign: 2 at 10.00 becomes -2 and -20.00 on
        // an ordinary view.
        t.quantity = negatedUnless(group.groupQty[size_t(i)], inverted(edit));
        const BalType q = t.quantity.IsEmpty() ? InvoiceUnitQty(edit.view) : t.quantity;
        t.amount = BalMultiply(q, t.unitPrice);
        total = BalAdd(total, t.amount);
        if (grid && edit.view != 17 && stockWatched(edit)) {
            // The answer is not used: a shortage warns the user but does not stop the group from
            // being filled in.
            InvoiceCheckInventory(connection, edit, at, q);
        }
    }
    Target& closing = trans.targs[size_t(line + 1 + members)];
    // This item number is what groupEnd looks for. Without it the block would appear to run on to
    // the next closing line or the end of the form.
    closing.item = kBuiltInGroupItemRecNum;
    // InvoiceInsertTargets can have hidden this line along with the members. The closing line
    // carries the group's total and description, so it is set to print again.
    closing.dontPrintTarg = false;
    const Item* marker = SalesLists().item(kBuiltInGroupItemRecNum);
    closing.accnt = marker ? marker->postAccnt : int16_t(0);
    closing.quantity = QuantityType();
    closing.unitPrice = emptyMoney();
    closing.amount = total;
    closing.memo = group.desc;
    return true;
}

} // namespace

BalType InvoiceUnitQty(int16_t view) {
    // One unit with the sign of the view: +1 when it inverts and -1 when it does not. It stands in
    // for a blank quantity throughout the line calculations.
    return QntyCreate(SalesViewInverts(view) ? kBalPositive : kBalNegative, 1, 0, false);
}

// Run this after a change to the lines. The lines are summed first, tax is worked out from their
// taxable total, and the header amount and open balance follow from both.
void RecalcInvoice(TEditType& edit, InvoiceGridView* grid) {
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return;
    }
    TransType& trans = *edit.newT;
    InvRecalcType calc(edit.view == 6);
    // A form marked as old-style tax leaves that state once it has a tax item or a tax line. The
    // flag is cleared even without a grid, when no message is shown.
    if (trans.isOldTaxTrans && (trans.taxItem != 0 || HasSalesTaxLineItems(trans))) {
        if (grid) {
            WarnMsg(2000, 383);
        }
        trans.isOldTaxTrans = false;
    }
    for (int16_t i = 1; i <= trans.lastTarg; ++i) {
        calc.AddTarg(trans, uint32_t(i));
        if (grid) {
            grid->redraw(i);
        }
    }
    BalType total = calc.formTotals[IR_AMOUNT];
    // On the purchase view no tax is added and taxTotal keeps its former value.
    if (edit.view != 17) {
        const BalType tax = CalcTaxAmounts(trans, calc.formTotals[IR_TAXABLE]);
        total = BalAdd(total, tax);
        trans.taxTotal = tax;
    }
    // The header balances the lines, so it takes the opposite sign: lines of -100.00 and -50.00
    // with tax of -7.50 give a header of +157.50.
    trans.targs[0].amount = BalNegate(total);
    trans.targs[0].quantity = calc.receivableQty;
    if (edit.view == 17) {
        DeterminePOStatus(edit);
    }
    SalesEditState& state = SalesState(edit);
    // What has already been applied is taken off the header total: 157.50 with 50.00 applied
    // leaves 107.50 open.
    state.openBalance = BalSubtract(BalNegate(total), state.appliedAmount);
    // A sales receipt is paid as it is made: it owes nothing, however its lines were applied.
    if (edit.view == 5)
        state.openBalance.SetZeroDollar();
}

// New lines go directly below the line given, at after + 1 to after + count. Lines added inside a
// group take on its print setting, so a group that hides its members hides these too.
bool InvoiceInsertTargets(TransType& trans, int16_t after, int16_t count) {
    if (!trans.InsertTargs(int16_t(after + 1), count)) {
        return false;
    }
    const int16_t group = AlreadyInGroup(trans, after);
    const Item* g = group != 0 ? SalesLists().item(group) : nullptr;
    for (int16_t i = 1; g && i <= count; ++i) {
        trans.targs[size_t(after + i)].dontPrintTarg = !g->printSubs;
    }
    return true;
}

// Replaces the item on a line. An old group is first cut down to its header line, and
// InvoiceAddItem then fills that line with the new item.
bool InvoiceNewItem(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line, int16_t item,
                    InvoiceGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line)) {
        return false;
    }
    TransType& trans = *edit.newT;
    if (SalesItemType(trans.targs[size_t(line)].item) == kItemTypeGroup) {
        // Without a window the block cannot be taken apart: the line keeps its group.
        if (!grid) {
            return false;
        }
        const int16_t end = groupEnd(trans, line);
        // Header and closing line on 3 and 6 means three lines are removed from 4 on. Left in
        // place, the old members and closing line would stay below an item they do not belong to.
        if (end > line && !trans.DeleteTargs(int16_t(line + 1), int16_t(end - line))) {
            return false;
        }
        grid->linesChanged();
    }
    return InvoiceAddItem(connection, edit, line, item, grid);
}

// Resets the line and fills it from the item list. Ordinary items get an account, rate and
// description here but no new amount; InvoiceUpdateCalcFields works that out, as
// InvoiceExitTableField does for the item column.
bool InvoiceAddItem(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line, int16_t itemNum,
                    InvoiceGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line)) {
        return false;
    }
    TransType& trans = *edit.newT;
    Target& t = trans.targs[size_t(line)];
    const Item* item = SalesLists().item(itemNum);
    // An item that is not in the list can still have a type by its number. Its account, rate and
    // description are then left as they were on the line.
    const int16_t type = item ? item->type : SalesItemType(itemNum);
    t.item = itemNum;
    if (type != kItemTypeSubtotal && type != kItemTypeGroup) {
        t.clas = trans.targs[0].clas;
    }
    t.isTaxable = item && item->taxable;
    t.name = 0;
    t.payMeth = 0;
    // The work value belongs to the item that was on the line before, so it must not carry over to
    // the new one.
    TargWorkLong(t) = 0;
    t.isTransTax = false;
    t.isReimb = 0;
    // The line above is asked, because this line's own item has just been replaced. A line inside
    // a group that hides its members is hidden as well.
    const int16_t group = AlreadyInGroup(trans, int16_t(line - 1));
    const Item* inGroup = group != 0 ? SalesLists().item(group) : nullptr;
    t.dontPrintTarg = inGroup && !inGroup->printSubs;
    if (item) {
        takeItemSide(edit, t, *item);
    }
    if (item && type == kItemTypeGroup) {
        // The group's own row shows no custom fields; its members take theirs.
        if (std::array<QString, 5>* fields = grid ? grid->rowCustomFields(line) : nullptr) {
            fields->fill(QString());
        }
        // A group leaves here: its header needs none of the payment, tax or vendor steps below,
        // and expandGroup deals with the members.
        return expandGroup(connection, edit, line, *item, grid);
    }
    if (item && grid) {
        InvoiceUpdateCustomItemFields(trans, grid->rowCustomFields(line), edit, *item, int16_t(line - 1));
    }
    if (item && type == kItemTypePayment) {
        fillPayment(trans, t, *item);
    } else if (type == kItemTypeSalesTax || type == kItemTypeDiscount) {
        if (item && type == kItemTypeSalesTax) {
            t.name = item->taxAgency;
        }
        t.quantity = QuantityType();
    }
    // The first item with a preferred vendor names a purchase form that has no name yet. Later
    // items do not replace it.
    if (edit.view == 17 && trans.targs[0].name == 0 && item && item->prefVendor != 0) {
        trans.targs[0].name = item->prefVendor;
    }
    if (grid) {
        grid->redraw(line);
    }
    return true;
}

// Brings the line's amount into line with its rate and quantity. The field does not change the
// arithmetic; it only decides whether the received status and the stock level are checked as well.
void InvoiceUpdateCalcFields(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line,
                             int16_t field, InvoiceGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line)) {
        return;
    }
    TransType& trans = *edit.newT;
    Target& t = trans.targs[size_t(line)];
    const int16_t type = SalesItemType(t.item);
    const bool priced = type == kItemTypeService || type == kItemTypeInventory ||
                        type == kItemTypeNonInventory || type == kItemTypeOtherCharge ||
                        type == kItemTypeDiscount || type == kItemTypeSalesTax;
    if (priced) {
        const BalType q = t.quantity.IsEmpty() ? InvoiceUnitQty(edit.view) : t.quantity;
        if (edit.view == 17 && field == InvoiceColumn::kQuantity) {
            t.received = DetermineLineItemStatus(trans, line, q);
        }
        // Only a new item or quantity can change the stock needed, so editing a rate does not
        // bring up the stock warning.
        if ((field == InvoiceColumn::kItem || field == InvoiceColumn::kQuantity) && grid &&
            stockWatched(edit)) {
            InvoiceCheckInventory(connection, edit, line, q);
        }
    } else if (type != kItemTypePayment) {
        return;
    }
    // The figures are worked out together before the line is written, so the calculation sees the
    // old rate, amount and quantity throughout.
    const RowFigures figures = computeRow(edit, line, t);
    t.amount = figures.amount;
    t.unitPrice = figures.rate;
    t.quantity = figures.quantity;
    if (grid) {
        grid->redraw(line);
    }
}

// The reverse of computeRow: the typed amount stands, and the rate or quantity is changed to fit
// it. With a quantity of -3, an amount of -60.00 gives a rate of 20.00.
void InvoiceUpdateAmountField(TEditType& edit, int16_t line, InvoiceGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line)) {
        return;
    }
    Target& t = edit.newT->targs[size_t(line)];
    const bool inv = inverted(edit);
    const int16_t type = SalesItemType(t.item);
    switch (type) {
    case kItemTypePayment:
        if (edit.view != 6) {
            t.amount = BalAbs(t.amount);
        }
        // A flat rate no longer explains the typed amount and is cleared. A percentage stays.
        if (!t.unitPrice.IsPercent()) {
            t.unitPrice = emptyMoney();
        }
        if (grid) {
            grid->redraw(line);
        }
        return;
    case kItemTypeSalesTax:
        if (grid) {
            // This only informs the user; the typed tax amount is kept, with its sign set below.
            WarnMsg(2000, 382);
        }
        t.amount = negatedUnless(BalAbs(t.amount), inv);
        break;
    case kItemTypeDiscount:
        t.amount = inv ? BalNegate(BalAbs(t.amount)) : BalAbs(t.amount);
        break;
    case kItemTypeService:
    case kItemTypeInventory:
    case kItemTypeNonInventory:
    case kItemTypeOtherCharge:
        break;
    default:
        return;
    }
    // A percentage rate is left alone even if the typed amount no longer agrees with it.
    if (t.unitPrice.IsPercent()) {
        t.quantity = QuantityType();
    } else if (t.quantity.IsEmpty()) {
        // A blank quantity stands for one unit, so the rate is the amount itself: -45.00 on an
        // ordinary view gives a rate of 45.00.
        t.unitPrice = negatedUnless(t.amount, inv);
    } else if (IsZero(t.quantity)) {
        // A zero quantity cannot be a divisor, so the quantity is found from the rate: -60.00 at
        // 20.00 gives -3. If the rate is zero too, nothing can be derived and the amount goes back
        // to zero.
        if (IsZero(t.unitPrice)) {
            t.amount = zeroMoney();
        } else {
            t.quantity = BalDivide(t.amount, t.unitPrice);
        }
    } else {
        t.unitPrice = BalDivide(t.amount, t.quantity);
    }
    if (grid) {
        grid->redraw(line);
    }
}

// Scales a group's members when its quantity changes. Check the quantity with
// InvoiceValidateGroupQty first: a zero stored on the header would be the divisor at the next
// change. Form totals are left to RecalcInvoice.
void InvoiceUpdateGroupCalcFields(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line,
                                  BalType quantity, InvoiceGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line)) {
        return;
    }
    TransType& trans = *edit.newT;
    const BalType unit = InvoiceUnitQty(edit.view);
    Target& head = trans.targs[size_t(line)];
    // The old quantity must be read before the header is overwritten on the next line, because the
    // members are scaled by new over old.
    const BalType oldQty = head.quantity.IsEmpty() ? unit : head.quantity;
    head.quantity = quantity;
    const BalType newQty = quantity.IsEmpty() ? unit : quantity;
    const int16_t end = groupEnd(trans, line);
    for (int16_t i = int16_t(line + 1); i < end; ++i) {
        Target& t = trans.targs[size_t(i)];
        const int16_t type = SalesItemType(t.item);
        if (type == kItemTypeSubtotal || type == kItemTypePayment || TargIsBlank(trans, i)) {
            continue;
        }
        const BalType q = t.quantity.IsEmpty() ? unit : t.quantity;
        // Multiplying before dividing limits rounding. A member of -4 in a group going from -2 to
        // -3 becomes -6.
        t.quantity = BalDivide(BalMultiplyQnty(q, newQty), oldQty);
        InvoiceUpdateCalcFields(connection, edit, i, InvoiceColumn::kQuantity, grid);
    }
}

// Call this when the user leaves a cell: the line is settled first and the form totals second. It
// returns true for a valid line even if the column needs no work of its own.
bool InvoiceExitTableField(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line, int16_t field,
                           InvoiceGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line)) {
        return false;
    }
    TransType& trans = *edit.newT;
    switch (field) {
    case InvoiceColumn::kItem:
        InvoiceUpdateCalcFields(connection, edit, line, field, grid);
        break;
    case InvoiceColumn::kRate:
        InvoiceUpdateCalcFields(connection, edit, line, field, grid);
        break;
    case InvoiceColumn::kQuantity:
        // A group header has no rate to multiply; a change to its quantity is spread over the
        // members by InvoiceUpdateGroupCalcFields.
        if (SalesItemType(trans.targs[size_t(line)].item) != kItemTypeGroup) {
            InvoiceUpdateCalcFields(connection, edit, line, field, grid);
        }
        break;
    case InvoiceColumn::kAmount:
        InvoiceUpdateAmountField(edit, line, grid);
        break;
    default:
        break;
    }
    RecalcInvoice(edit, grid);
    return true;
}

// True means the rate is refused. Only percentages are ever refused: for any item on the purchase
// view, and for stock items elsewhere.
bool InvoiceValidatePrice(const TEditType& edit, int16_t line, BalType rate, bool warn) {
    if (!edit.newT || !validLine(*edit.newT, line) || !rate.IsPercent()) {
        return false;
    }
    int32_t index = 0;
    if (edit.view == 17) {
        index = 390;
    } else if (SalesItemType(edit.newT->targs[size_t(line)].item) == kItemTypeInventory) {
        index = 396;
    }
    if (index != 0 && warn) {
        WarnMsg(2000, index);
    }
    // An index of 0 means no rule was broken. The result is the same whether or not the message
    // was shown.
    return index != 0;
}

bool InvoiceValidateAmount(const TEditType& edit, int16_t line, int16_t field, BalType value, bool warn) {
    if (!edit.newT || !validLine(*edit.newT, line)) {
        return false;
    }
    // The value is tried on a copy, so a refused entry leaves the form as it was.
    Target t = edit.newT->targs[size_t(line)];
    if (field == InvoiceColumn::kQuantity) {
        t.quantity = value;
    } else if (field == InvoiceColumn::kRate) {
        t.unitPrice = value;
    } else {
        t.amount = value;
    }
    // A typed amount is tested as it is; a rate or quantity is tested by the amount it would give.
    // 2,000 at 50,000.00 reaches 100,000,000.00 and is refused, while 1,999 is accepted.
    const BalType amount = field == InvoiceColumn::kAmount ? value : computeRow(edit, line, t).amount;
    if (amountTooLarge(amount)) {
        if (warn) {
            WarnMsg(2000, 139);
        }
        return true;
    }
    return false;
}

bool InvoiceValidateGroupQty(const TEditType& edit, int16_t line, BalType quantity, bool warn) {
    if (!edit.newT || !validLine(*edit.newT, line)) {
        return false;
    }
    const TransType& trans = *edit.newT;
    const BalType unit = InvoiceUnitQty(edit.view);
    const BalType newQty = quantity.IsEmpty() ? unit : quantity;
    // Zero is refused because the members are later scaled by dividing by this quantity. A blank
    // is accepted and counts as one.
    if (IsZero(newQty)) {
        if (warn) {
            WarnMsg(2000, 667);
        }
        return true;
    }
    const Target& head = trans.targs[size_t(line)];
    const BalType oldQty = head.quantity.IsEmpty() ? unit : head.quantity;
    const int16_t end = groupEnd(trans, line);
    for (int16_t i = int16_t(line + 1); i < end; ++i) {
        Target t = trans.targs[size_t(i)];
        const int16_t type = SalesItemType(t.item);
        if (type == kItemTypeSubtotal || type == kItemTypePayment) {
            continue;
        }
        const BalType q = t.quantity.IsEmpty() ? unit : t.quantity;
        // This is the same scaling as in InvoiceUpdateGroupCalcFields. Keep the two alike, or a
        // quantity accepted here could give other amounts there.
        t.quantity = BalDivide(BalMultiplyQnty(q, newQty), oldQty);
        if (amountTooLarge(computeRow(edit, i, t).amount)) {
            if (warn) {
                const Item* member = SalesLists().item(t.item);
                WarnMsg(StringExt::stringFromParamString(GetIndNSString(2000, 480),
                                                         {member ? member->name : QString()}));
            }
            return true;
        }
    }
    return false;
}

namespace {

// Returns true even when silent, so a caller can report and refuse in one statement, or just test
// an item by passing warn as false.
bool refuseItem(bool warn, int32_t index) {
    if (warn) {
        WarnMsg(2000, index);
    }
    return true;
}

// Rule 3 of the item check: a group's own rules.
bool refuseGroup(const TEditType& edit, int16_t line, const Item& group, bool warn) {
    const TransType& trans = *edit.newT;
    // Groups do not nest: if the line above belongs to a group, another group cannot start here.
    if (AlreadyInGroup(trans, int16_t(line - 1)) != 0) {
        return refuseItem(warn, 188);
    }
    const int members = std::clamp<int>(group.subCount, 0, kMaxGroupMembers);
    for (int i = 0; i < members; ++i) {
        const int16_t member = group.subItems[size_t(i)];
        // The form's own tax item must not also come in as a member of the group.
        if (trans.taxItem != 0 && TaxItemCompare(member, trans.taxItem)) {
            return refuseItem(warn, 372);
        }
        if (!DoItemTypesMatch(SalesItemType(member), edit.view == 17 ? 14 : 15)) {
            return refuseItem(warn, 334);
        }
        const Item* m = SalesLists().item(member);
        if (edit.view == 17 && m && m->salesPrice && m->salesPrice->bal().IsPercent()) {
            return refuseItem(warn, 393);
        }
    }
    return false;
}

// Rule 7: an item posting to the other side's accounts is confirmed once per line.
bool refuseAccountSide(TEditType& edit, Target& t, const Item& item, bool window) {
    // View 6, stock items and discounts are exempt from the account check.
    if (edit.view == 6 || item.type == kItemTypeInventory || item.type == kItemTypeDiscount) {
        return false;
    }
    const bool purchase = edit.view == 17;
    const int16_t accnt = purchase && item.isPassedThru ? item.cogsAccnt : item.postAccnt;
    // There is nothing to check without an account, and a line the user has already confirmed is
    // not asked about again.
    if (accnt == 0 || TargWarnedAccntType(t)) {
        return false;
    }
    const std::optional<int16_t> type = TransServices().accountType(accnt);
    const bool wrongSide =
        type && (purchase ? (*type == kAccntTypeIncome || *type == kAccntTypeOtherIncome)
                          : (*type == kAccntTypeExpense || *type == kAccntTypeOtherExpense));
    // Without a window nobody can be asked, so the item is let through. The line is not marked as
    // confirmed, and a later check with a window can still ask.
    if (!wrongSide || !window) {
        return false;
    }
    if (OneTimeMessage(purchase ? 2061 : 2062) == kOneTimeOther) {
        return true;
    }
    TargWarnedAccntType(t) = 1;
    return false;
}

} // namespace

// True means the item is refused. The warn flag allows messages and window allows questions. The
// line's item is not changed here; only its mark for the account warning may be.
bool InvoiceValidateItem(TEditType& edit, int16_t line, int16_t itemNum, bool warn, bool window) {
    if (!edit.newT || !validLine(*edit.newT, line)) {
        return false;
    }
    TransType& trans = *edit.newT;
    const Item* item = SalesLists().item(itemNum);
    const int16_t type = item ? item->type : SalesItemType(itemNum);
    auto groupHasPayment = [](const Item& g) {
        const int members = std::clamp<int>(g.subCount, 0, kMaxGroupMembers);
        return std::any_of(g.subItems.begin(), g.subItems.begin() + members,
                           [](int16_t m) { return SalesItemType(m) == kItemTypePayment; });
    };
    if (edit.view == 5 && type == kItemTypePayment) {
        return refuseItem(warn, 38);
    }
    // A group must not bring in through its members a payment that this view refuses as a single
    // item.
    if (edit.view == 5 && item && type == kItemTypeGroup && groupHasPayment(*item)) {
        return refuseItem(warn, 196);
    }
    if (type == kItemTypeSalesTax) {
        // A tax line is accepted only beside a form tax item, and that item cannot be repeated as
        // a line.
        if (trans.taxItem == 0) {
            return refuseItem(warn, 352);
        }
        if (TaxItemCompare(trans.taxItem, itemNum)) {
            return refuseItem(warn, 351);
        }
    }
    if (item && type == kItemTypeGroup && refuseGroup(edit, line, *item, warn)) {
        return true;
    }
    Target& t = trans.targs[size_t(line)];
    // Changing a group to another item removes its member lines in InvoiceNewItem, so the user is
    // asked first. Declining counts as a refusal.
    if (window && SalesItemType(t.item) == kItemTypeGroup && t.item != itemNum && !TFConfirmMsg(12, 38)) {
        return true;
    }
    if (edit.view == 17 && item && item->salesPrice && item->salesPrice->bal().IsPercent()) {
        return refuseItem(warn, 390);
    }
    // An earlier confirmation was given for the old item and does not cover a different one. It
    // must be cleared before the account check below reads it.
    if (t.item != itemNum) {
        TargWarnedAccntType(t) = 0;
    }
    if (item && refuseAccountSide(edit, t, *item, window)) {
        return true;
    }
    if (item && type == kItemTypeSalesTax && item->taxAgency == 0) {
        return refuseItem(warn, 173);
    }
    return false;
}

// Counts the header, members and closing line: a header on 3 with its closing line on 6 gives 4.
// Other lines, and lines out of range, count as 1.
int16_t InvoiceNumItemLines(const TransType& trans, int16_t line) {
    if (!validLine(trans, line) || SalesItemType(trans.targs[size_t(line)].item) != kItemTypeGroup) {
        return 1;
    }
    return int16_t(groupEnd(trans, line) - line + 1);
}

bool InvoiceDeleteLines(TEditType& edit, int16_t line, int16_t count, InvoiceGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line) || count <= 0) {
        return false;
    }
    TransType& trans = *edit.newT;
    const int16_t type = SalesItemType(trans.targs[size_t(line)].item);
    if (type == kItemTypeGroup) {
        if (!TFConfirmMsg(12, 38)) {
            return false;
        }
        // A group goes as a whole: even a count of 1 on its header is raised to cover the closing
        // line, so no members are left behind.
        count = std::max(count, InvoiceNumItemLines(trans, line));
    } else if (type == kItemTypeEndOfGroup || trans.targs[size_t(line)].item == kBuiltInGroupItemRecNum) {
        // From a closing line the search goes up to the header, and the whole block is then
        // deleted from there. If no header is found, nothing is deleted.
        int16_t head = int16_t(line - 1);
        while (head >= 1 && SalesItemType(trans.targs[size_t(head)].item) != kItemTypeGroup) {
            --head;
        }
        if (head < 1) {
            return false;
        }
        line = head;
        count = InvoiceNumItemLines(trans, head);
    }
    count = std::min<int16_t>(count, int16_t(trans.lastTarg - line + 1));
    for (int16_t i = line; i < line + count; ++i) {
        TargWorkLong(trans.targs[size_t(i)]) = 0;
    }
    if (!trans.DeleteTargs(line, count)) {
        return false;
    }
    if (grid) {
        grid->linesChanged();
    }
    RecalcInvoice(edit, grid);
    return true;
}

// Gives the stock as it would be without this line, so the caller can add the line's own quantity.
// With 10 on hand, a saved line of -4 and another new line of -3, the result is 10 + 4 - 3 = 11.
BalType CurrentQtyOnHand(const TEditType& edit, int16_t line) {
    if (!edit.newT || !validLine(*edit.newT, line)) {
        return QuantityType();
    }
    const TransType& trans = *edit.newT;
    const int16_t item = trans.targs[size_t(line)].item;
    const Item* record = SalesLists().item(item);
    BalType onHand =
        record && !record->qtyOnHand.IsEmpty() ? record->qtyOnHand : QntyCreate(kBalPositive, 0, 0, false);
    // A blank quantity counts as one unit going out, in the saved lines as well as the new ones.
    const BalType unit = QntyCreate(kBalNegative, 1, 0, false);
    auto qtyOf = [&unit](const Target& t) { return t.quantity.IsEmpty() ? unit : t.quantity; };
    // The saved version is taken out of the stock figure before the edited lines are counted;
    // otherwise an existing form would be counted twice.
    if (edit.oldT) {
        for (int16_t i = 1; i <= edit.oldT->lastTarg; ++i) {
            if (edit.oldT->targs[size_t(i)].item == item) {
                onHand = BalSubtract(onHand, qtyOf(edit.oldT->targs[size_t(i)]));
            }
        }
    }
    for (int16_t i = 1; i <= trans.lastTarg; ++i) {
        if (i != line && trans.targs[size_t(i)].item == item) {
            onHand = BalAdd(onHand, qtyOf(trans.targs[size_t(i)]));
        }
    }
    return onHand;
}

// Returns false when the line would take stock below zero, and true otherwise or when the item is
// not a stock item. With 11 available, -12 leaves -1 and warns, while -11 leaves zero and passes.
bool InvoiceCheckInventory(store::TFCoreDataAccess*, TEditType& edit, int16_t line, const BalType& quantity) {
    if (!edit.newT || !validLine(*edit.newT, line)) {
        return true;
    }
    Target& t = edit.newT->targs[size_t(line)];
    if (SalesItemType(t.item) != kItemTypeInventory) {
        return true;
    }
    const BalType after = BalAdd(CurrentQtyOnHand(edit, line), quantity);
    const bool below = after.IsNegative() && !IsZero(after);
    // The user is warned once per item on a line. While the shortage lasts the result stays false
    // without a message; once stock suffices the marks are cleared, so a new shortage warns again.
    if (TargWarnedQtyLT0(t) && TargWarnedItemNo(t) == t.item) {
        if (!below) {
            TargWarnedQtyLT0(t) = 0;
            TargWarnedItemNo(t) = 0;
            return true;
        }
        return false;
    }
    if (!below) {
        return true;
    }
    const Item* item = SalesLists().item(t.item);
    WarnMsg(StringExt::stringFromParamString(GetIndNSString(2000, 318), {item ? item->name : QString()}));
    TargWarnedQtyLT0(t) = 1;
    // The item number is kept with the mark so that a different item on the same line gets its own
    // warning.
    TargWarnedItemNo(t) = t.item;
    return false;
}

namespace {

BalType zeroPercent() {
    return QntyCreate(kBalPositive, 0, 0, true);
}

// x * 100 / y as a percentage; zero when either is zero or empty.
BalType percentOf(BalType x, BalType y) {
    // An empty or zero divisor gives 0% instead of a division error.
    if (x.IsEmpty() || y.IsEmpty() || IsZero(x) || IsZero(y)) {
        return zeroPercent();
    }
    // 50.00 of 200.00 is 0.25, then 25, and finally marked as 25%.
    return Bal2Percent(BalMultiplyQnty(BalDivide(x, y), QntyCreate(kBalPositive, 100, 0, false)));
}

bool fromEstimate(const TEditType& edit, int16_t line) {
    // Progress figures apply only on view 4, for a form with a name, on a line marked as coming
    // from an estimate.
    return edit.newT && validLine(*edit.newT, line) && edit.view == 4 && edit.newT->targs[0].name != 0 &&
           edit.newT->targs[size_t(line)].itemFromEst;
}

} // namespace

InvoiceProgress InvoiceReadProgress(const TEditType& edit, int16_t line) {
    InvoiceProgress p;
    BalType empty = zeroPercent();
    // Sets the empty bit while keeping the percent flag, so the fields start as blank percentages
    // rather than 0%.
    empty.SetRaw(uint16_t(empty.FlagWord() | kBalEmptyBit), 0);
    p.prevPercent = p.curPercent = p.totalPercent = empty;
    if (!fromEstimate(edit, line)) {
        return p;
    }
    const Target& t = edit.newT->targs[size_t(line)];
    EstimateFigures estimate;
    EstimateFigures billed;
    SalesEstimates().linkedEstimateData(t, estimate);
    SalesEstimates().linkedPriorInvoiceData(t, billed);
    // The linked figures come with the sign of sales lines and are turned round for p. The rates
    // keep their sign.
    p.estQuantity = BalNegate(estimate.quantity);
    p.estRate = estimate.rate;
    p.estAmount = BalNegate(estimate.amount);
    p.prevBilledQuantity = BalNegate(billed.quantity);
    p.prevRate = billed.rate;
    p.prevBilledAmount = BalNegate(billed.amount);
    // Earlier billing is measured by amount when both amounts are known, and by quantity
    // otherwise.
    const bool byAmount = !IsZero(billed.amount) && !IsZero(estimate.amount);
    p.prevPercent =
        byAmount ? percentOf(billed.amount, estimate.amount) : percentOf(billed.quantity, estimate.quantity);
    // Both amounts have the line's sign here, so no negation is needed: -50.00 of -200.00 is 25%.
    // With 30% billed before, the total is 55%.
    p.curPercent = percentOf(t.amount, estimate.amount);
    p.totalPercent = BalAdd(p.prevPercent, p.curPercent);
    return p;
}

// Renews the percentages in p after the line's amount has changed. The form itself is not altered;
// it only warns.
void InvoiceProgressAfterAmount(const TEditType& edit, int16_t line, InvoiceProgress& p, bool warn) {
    const Prefs* prefs = PrefGetPref();
    if (!prefs || !prefs->isProgressInvoiceActive() || !fromEstimate(edit, line)) {
        return;
    }
    const TransType& trans = *edit.newT;
    const Target& t = trans.targs[size_t(line)];
    // A stored time of 0 leaves nothing to compare with, and the estimate then counts as
    // unchanged.
    const bool changed = trans.progInvEstModTime != 0 &&
                         SalesEstimates().estimateChangedSince(trans.targs[0].name, trans.progInvEstModTime);
    if (changed && warn) {
        WarnMsg(2000, 949);
    }
    if (p.estAmount.IsEmpty() || IsZero(p.estAmount)) {
        return;
    }
    // p.estAmount was turned round by InvoiceReadProgress but t.amount was not, so the result must
    // be negated: -50.00 against 200.00 becomes 25%.
    p.curPercent = BalNegate(percentOf(t.amount, p.estAmount));
    p.totalPercent = BalAdd(p.prevPercent, p.curPercent);
    const BalType billedInAll = BalAdd(BalNegate(t.amount), p.prevBilledAmount);
    // With 150.00 billed before and 60.00 now, 210.00 exceeds an estimate of 200.00 and warns;
    // exactly 200.00 does not. The message is left out when the estimate has changed.
    if (!changed && warn && BalCompare(billedInAll, p.estAmount) > 0) {
        WarnMsg(2000, 942);
    }
}

// With fromAmount set, only the total percentage is renewed. Otherwise the current percentage
// drives the line, and its amount, quantity and rate are rewritten.
void InvoiceUpdatePercentFields(TEditType& edit, int16_t line, InvoiceProgress& p, bool fromAmount) {
    if (!edit.newT || !validLine(*edit.newT, line) || p.estAmount.IsEmpty() || IsZero(p.estAmount)) {
        return;
    }
    Target& t = edit.newT->targs[size_t(line)];
    if (t.unitPrice.IsPercent()) {
        return;
    }
    p.totalPercent = BalAdd(p.prevPercent, p.curPercent);
    if (fromAmount) {
        return;
    }
    BalType number = p.curPercent;
    // Dropping the percent flag turns 25% into the plain number 25, which divided by 100 gives the
    // fraction 0.25.
    number.SetRaw(uint16_t(number.FlagWord() & ~kBalPercentBit), number.Magnitude());
    const BalType fraction = BalDivide(number, QntyCreate(kBalPositive, 100, 0, false));
    // The estimate in p is positive, so the result is negated to suit a sales line: 25% of 200.00
    // gives -50.00, and an estimated quantity of 8 gives -2.
    t.amount = BalNegate(BalMultiply(fraction, p.estAmount));
    if (!p.estQuantity.IsEmpty()) {
        t.quantity = BalNegate(BalMultiplyQnty(p.estQuantity, fraction));
    }
    // Run last, because it derives the rate from the new amount and quantity: -50.00 over -2 gives
    // 25.00. No grid is passed, so the caller must redraw the line.
    InvoiceUpdateAmountField(edit, line);
}

void InvoiceUpdateTotalPercentFields(TEditType& edit, int16_t line, InvoiceProgress& p,
                                     bool fromTotalColumn) {
    if (!edit.newT || !validLine(*edit.newT, line) || edit.newT->targs[size_t(line)].unitPrice.IsPercent()) {
        return;
    }
    // A typed total fixes the current share as the rest: 75% with 30% billed before leaves 45%.
    // Otherwise the share is read from the line's amount.
    if (fromTotalColumn || p.estAmount.IsEmpty() || IsZero(p.estAmount)) {
        p.curPercent = BalSubtract(p.totalPercent, p.prevPercent);
    } else {
        p.curPercent = BalNegate(percentOf(edit.newT->targs[size_t(line)].amount, p.estAmount));
    }
    // The flag is reversed: a typed total must rewrite the line, while a share read from the
    // amount must leave that amount alone.
    InvoiceUpdatePercentFields(edit, line, p, !fromTotalColumn);
}
