/*
 * Keeps the lines of an estimate consistent as its fields change: choosing an item, typing a
 * quantity, rate, markup or total, and expanding a group item into member lines. Each line holds a
 * rate, a quantity, a cost (nomTotal), a markup and a total (amount), and a change to one is
 * worked through to the others by EstimateUpdateCalcFields or, backwards from a typed total, by
 * EstimateTotalTyped. Everything works directly on the edited transaction, and the grid may be
 * null, in which case nothing is redrawn. Only EstimateExitTableField goes on to RecalcEstimate,
 * so after the other entry points the form's totals still have to be brought up to date by the
 * caller.
 */
#include "timejobs/estimates/EstimateCalc.h"

#include "core/base/Messages.h"
#include "purchases/InvRecalc.h"
#include "records/AccountRecords.h"
#include "records/RecNumLookup.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesTax.h"
#include "sales/salesforms/SalesTemplates.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int16_t kWarnGroup = 1501;
constexpr int16_t kMarkupTooLarge = 41;
constexpr int16_t kTaxTotalTyped = 15;

BalType zeroMoney() {
    BalType b;
    b.SetZeroDollar();
    return b;
}

BalType zeroPercent() {
    return QntyCreate(kBalPositive, 0, 0, true);
}

// One unit with a credit's sign.
BalType creditUnit() {
    return QntyCreate(kBalNegative, 1, 0, false);
}

// An empty quantity means one unit, while a zero quantity stays zero. With a rate of 80 and no
// quantity the cost is therefore -80, because a sale's quantities and totals are held as negative
// amounts.
BalType quantityOrUnit(BalType q) {
    return q.IsEmpty() ? creditUnit() : q;
}

// A product in quantity precision, or in money where a quantity cannot hold it.
BalType product(BalType a, BalType b) {
    const BalType q = BalMultiplyQnty(a, b);
    return q.IsError() ? BalMultiply(a, b) : q;
}

bool emptyOrZero(BalType b) {
    return b.IsEmpty() || IsZero(b);
}

// In a view that does not invert, a sale's quantity of 2 is stored as -2 and its total is
// negative; an inverted view holds both the other way round.
bool inverted(const TEditType& edit) {
    return SalesViewInverts(edit.view);
}

// Without a grid the markup column counts as shown, so a recalculation with no window keeps the
// line's markup instead of clearing it.
bool markupShown(const EstimateGridView* grid) {
    return !grid || grid->markupShown();
}

bool validLine(const TransType& trans, int16_t line) {
    return line >= 1 && line <= trans.lastTarg;
}

void redraw(EstimateGridView* grid, int16_t line) {
    if (grid)
        grid->redraw(line);
}

// The kinds whose cost and total follow from rate, quantity and markup.
bool calculatedKind(int16_t kind) {
    switch (kind) {
    case kItemTypeService:
    case kItemTypeInventory:
    case kItemTypeNonInventory:
    case kItemTypeOtherCharge:
    case kItemTypeSubtotal:
    case kItemTypeDiscount:
    case kItemTypeSalesTax:
        return true;
    default:
        return false;
    }
}

// The rate and markup a line takes from its item: at cost with the item's markup when the markup column
// shows and the item re-bills its cost or is stock; else at the sales price without markup.
void takePrices(Target& t, const Item& item, bool withMarkup) {
    const BalType price = item.salesPrice ? item.salesPrice->bal() : zeroMoney();
    const BalType cost = item.unitCost ? item.unitCost->bal() : zeroMoney();
    if (withMarkup && (item.isPassedThru || item.type == kItemTypeInventory)) {
        t.unitPrice = cost;
        t.markup = CalculateMarkup(price, cost);
    } else {
        t.unitPrice = price;
        t.markup = DollarType();
    }
}

void fillPaymentMember(TransType& trans, Target& t, const Item& member) {
    t.accnt = TransServices().findSpecialAccnt(kSpecialUndepositedFunds);
    t.name = trans.targs[0].name;
    t.document = trans.targs[0].document;
    t.unitPrice = DollarType();
    t.amount = zeroMoney();
    t.payMeth = member.paymentMethod;
    t.memo = member.desc;
}

// The member's cost and line total at its quantity, in money precision.
BalType priceMember(Target& t) {
    const BalType q = quantityOrUnit(t.quantity);
    t.nomTotal = BalMultiply(q, t.unitPrice);
    const bool pct = t.markup.IsPercent();
    t.amount = BalAdd(t.nomTotal, pct ? BalMultiply(t.markup, t.nomTotal) : BalNegate(t.markup));
    if (t.markup.IsEmpty())
        t.amount = t.nomTotal;
    return t.amount;
}

// The members and end marker of the group on line L.
void expandGroup(TEditType& edit, int16_t line, const Item& group, EstimateGridView* grid) {
    TransType& trans = *edit.newT;
    // The count stored in the item is clamped so that the loop below cannot index groupQty beyond
    // the group's member limit.
    const int members = std::clamp<int>(group.subCount, 0, kMaxGroupMembers);
    Target& head = trans.targs[size_t(line)];
    head.quantity = QuantityType();
    head.unitPrice = DollarType();
    head.nomTotal = DollarType();
    head.markup = DollarType();
    head.amount = DollarType();
    head.dontPrintTarg = !group.printSubs;
    redraw(grid, line);
    if (!trans.InsertTargs(int16_t(line + 1), int16_t(members + 1)))
        return;
    if (grid)
        grid->linesChanged();
    BalType total = zeroMoney();
    for (int i = 0; i < members; ++i) {
        const int16_t at = int16_t(line + 1 + i);
        Target& t = trans.targs[size_t(at)];
        const Item* member = SalesStartGroupMember(trans, at, group, i);
        if (member && member->type == kItemTypePayment) {
            fillPaymentMember(trans, t, *member);
        } else if (member) {
            if (member->type == kItemTypeSalesTax)
                t.name = member->taxAgency;
            t.isTaxable = member->taxable;
            t.noPost = true;
            t.isEstimate = true;
            takePrices(t, *member, markupShown(grid));
            t.memo = member->desc;
        }
        // The item keeps its member quantities unsigned by view, so they get the sale's negative
        // sign here unless the view inverts: 2 becomes -2.
        t.quantity = inverted(edit) ? group.groupQty[size_t(i)] : BalNegate(group.groupQty[size_t(i)]);
        total = BalAdd(total, priceMember(t));
        if (member && grid)
            InvoiceUpdateCustomItemFields(trans, nullptr, edit, *member, int16_t(at - 1));
        redraw(grid, at);
    }
    // The marker closes the block for EstimateNumItemLines and EstimateAlreadyInGroup, which find
    // the group's extent by it, and it carries the sum of the members' totals.
    Target& end = trans.targs[size_t(line + 1 + members)];
    end.item = int16_t(kBuiltInGroupItemRecNum);
    end.dontPrintTarg = false;
    end.quantity = QuantityType();
    end.openQty = QuantityType();
    end.amount = total;
    end.memo = group.desc;
    end.noPost = true;
    end.isEstimate = true;
    if (grid)
        InvoiceUpdateCustomItemFields(trans, nullptr, edit, group, int16_t(line + members));
    redraw(grid, int16_t(line + 1 + members));
}

// Removes the block after a group header that is being replaced; false when it cannot be removed.
bool dropOldGroup(TEditType& edit, int16_t line, EstimateGridView* grid) {
    TransType& trans = *edit.newT;
    const int16_t after = int16_t(EstimateNumItemLines(trans, line) - 1);
    if (after <= 0)
        return true;
    if (!trans.DeleteTargs(int16_t(line + 1), after))
        return false;
    if (grid)
        grid->linesChanged();
    return true;
}

// Steps 2 to 7 of a new item: the line takes the item's defaults.
void takeItem(TEditType& edit, int16_t line, int16_t itemNo, const Item* item, EstimateGridView* grid) {
    TransType& trans = *edit.newT;
    Target& t = trans.targs[size_t(line)];
    const int16_t kind = SalesItemType(itemNo);
    t.item = itemNo;
    t.isTaxable = item && item->taxable;
    // The class comes from the source line; a subtotal or group header keeps whatever class it
    // had.
    if (kind != kItemTypeSubtotal && kind != kItemTypeGroup)
        t.clas = trans.targs[0].clas;
    // What belonged to the previous item is cleared, so that the new item does not inherit its
    // name, payment method or links to billed time and mileage. The quantity is left alone, and
    // EstimateNewItem empties it for the kinds that have none.
    t.name = 0;
    t.payMeth = 0;
    TargWorkLong(t) = 0;
    t.workShort = 0;
    t.billedTimeLinks.clear();
    t.billedMileageLinks.clear();
    t.isTransTax = false;
    t.isReimb = 0;
    const int16_t group = EstimateAlreadyInGroup(trans, line);
    const Item* g = group != 0 ? SalesLists().item(group) : nullptr;
    // A line inside a group follows the group's own setting for printing its members; outside a
    // group it prints.
    t.dontPrintTarg = g && !g->printSubs;
    t.noPost = true;
    t.isEstimate = true;
    if (item) {
        takePrices(t, *item, markupShown(grid));
        t.memo = kind == kItemTypeGroup ? QString() : item->desc;
        if (kind != kItemTypeGroup && grid)
            InvoiceUpdateCustomItemFields(trans, grid->rowCustomFields(line), edit, *item, int16_t(line - 1));
    } else {
        t.unitPrice = zeroMoney();
        t.markup = DollarType();
    }
}

} // namespace

bool EstimateAmountTooLarge(BalType amount) {
    static const BalType limit = BalCreate(kBalPositive, 100000000, 0);
    // Magnitudes are compared, so sign does not matter, and the limit itself already counts as too
    // large.
    return amount.IsError() || BalAbsCompare(amount, limit) >= 0;
}

// The markup is the percentage by which the price exceeds the cost: price 150 over cost 100 gives
// 50%, and a price of 80 gives -20%. An empty, zero or percent price or cost yields an empty
// markup, which also avoids a division by zero. A result that cannot be held warns the user and
// becomes 0%.
BalType CalculateMarkup(BalType price, BalType cost) {
    if (emptyOrZero(price) || emptyOrZero(cost) || price.IsPercent() || cost.IsPercent())
        return DollarType();
    const double c = Bal2Double(Bal2Qnty(cost));
    const double markup = (Bal2Double(Bal2Qnty(price)) - c) * 100.0 / c;
    BalType result = Bal2Percent(Double2Bal(markup, kBalQty, false));
    if (result.IsError() || !std::isfinite(markup)) {
        WarnMsg(kWarnGroup, kMarkupTooLarge);
        return zeroPercent();
    }
    return result;
}

// Derives the line total from cost and markup without changing the line. A money markup is
// subtracted because a sale's cost is negative: -100 with a markup of 20 gives -120.
BalType EstimateCalcDebit(const Target& line) {
    const BalType m = line.markup;
    const BalType c = line.nomTotal;
    BalType total;
    if (m.IsEmpty()) {
        total = c;
    } else if (!m.IsPercent()) {
        total = BalSubtract(c, m);
    } else if (line.unitPrice.IsPercent()) {
        total = BalAdd(c, product(c, m));
    } else {
        // The markup is worked out per unit and then multiplied by the quantity: rate 50 at 20% is
        // 10 a unit, times -2 is -20, which brings a cost of -100 to -120.
        total = BalAdd(c, product(product(line.unitPrice, m), quantityOrUnit(line.quantity)));
    }
    return Qnty2Bal(total);
}

// The reverse of EstimateCalcDebit: finds the markup that leads from cost to total, keeping its
// form as percent or money. Cost -100 and total -150 give 50% or 50. It returns false when the
// markup was too large and was reset to zero, in which case the total passed in no longer fits the
// line.
bool RecomputeMarkup(BalType& markup, BalType cost, BalType total) {
    bool ok = true;
    if (markup.IsPercent()) {
        if (emptyOrZero(cost)) {
            // No percentage can be taken of a zero cost, so the markup turns into money and makes
            // up the whole total: a total of -80 gives a markup of 80.
            markup = Qnty2Bal(BalNegate(total));
        } else {
            const double c = Bal2Double(cost);
            const double pct = (Bal2Double(total) - c) / c * 100.0;
            markup = Bal2Percent(Double2Bal(pct, kBalQty, false));
            if (markup.IsError() || !std::isfinite(pct)) {
                WarnMsg(kWarnGroup, kMarkupTooLarge);
                markup = zeroPercent();
                ok = false;
            }
        }
    } else {
        markup = BalNegate(BalSubtract(total, cost));
    }
    if (!markup.IsPercent() && EstimateAmountTooLarge(markup)) {
        WarnMsg(kWarnGroup, kMarkupTooLarge);
        markup = zeroMoney();
        return false;
    }
    return ok;
}

void EstimateUpdateCalcFields(TEditType& edit, int16_t line, EstimateGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line))
        return;
    TransType& trans = *edit.newT;
    Target& t = trans.targs[size_t(line)];
    const int16_t kind = SalesItemType(t.item);
    if (calculatedKind(kind)) {
        if (!markupShown(grid))
            t.markup = DollarType();
        if (t.unitPrice.IsPercent()) {
            const BalType above = line > 1 ? trans.targs[size_t(line - 1)].amount : zeroMoney();
            t.nomTotal = product(above, t.unitPrice);
        } else {
            t.nomTotal = product(quantityOrUnit(t.quantity), t.unitPrice);
        }
        // The total is computed before the cost is converted to money, so that it is built on the
        // cost's finer quantity precision.
        t.amount = EstimateCalcDebit(t);
        t.nomTotal = Qnty2Bal(t.nomTotal);
        // Tax and discount signs are forced by kind, whatever sign was entered. In a view that
        // does not invert, tax is negative like a sale and a discount positive, so that it reduces
        // the form; an inverted view swaps them.
        if (kind == kItemTypeSalesTax) {
            t.unitPrice = BalAbs(t.unitPrice);
            t.amount = inverted(edit) ? BalAbs(t.amount) : BalNegate(BalAbs(t.amount));
        } else if (kind == kItemTypeDiscount) {
            t.unitPrice = BalNegate(BalAbs(t.unitPrice));
            t.amount = inverted(edit) ? BalNegate(BalAbs(t.amount)) : BalAbs(t.amount);
            t.nomTotal = BalAbs(t.nomTotal);
        } else if (kind == kItemTypeSubtotal) {
            t.nomTotal = DollarType();
        }
    }
    // A percent rate has no quantity; EstimateTotalTyped relies on the same rule to choose its
    // case.
    if (t.unitPrice.IsPercent())
        t.quantity = QuantityType();
    if (!t.isEstimate) {
        t.isEstimate = true;
        t.noPost = true;
    }
    redraw(grid, line);
}

bool EstimateNewItem(store::TFCoreDataAccess*, TEditType& edit, int16_t line, int16_t item,
                     EstimateGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line))
        return false;
    TransType& trans = *edit.newT;
    // The old members must go before takeItem overwrites the header's item, because the block is
    // measured from a line that is still a group. If they cannot be removed, the line keeps its
    // old item.
    if (SalesItemType(trans.targs[size_t(line)].item) == kItemTypeGroup && !dropOldGroup(edit, line, grid))
        return false;
    const Item* chosen = item != 0 ? SalesLists().item(item) : nullptr;
    takeItem(edit, line, item, chosen, grid);
    Target& t = trans.targs[size_t(line)];
    switch (SalesItemType(item)) {
    case kItemTypeSubtotal:
        t.quantity = QuantityType();
        t.nomTotal = DollarType();
        break;
    case kItemTypeGroup:
        if (chosen)
            expandGroup(edit, line, *chosen, grid);
        break;
    case kItemTypeSalesTax:
        t.name = chosen ? chosen->taxAgency : int16_t(0);
        t.quantity = QuantityType();
        break;
    case kItemTypeDiscount:
        t.quantity = QuantityType();
        break;
    default:
        break;
    }
    if (SalesItemType(item) != kItemTypeGroup)
        EstimateUpdateCalcFields(edit, line, grid);
    return true;
}

void EstimateQuantityChanged(TEditType& edit, int16_t line, BalType quantity, EstimateGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line))
        return;
    TransType& trans = *edit.newT;
    Target& head = trans.targs[size_t(line)];
    if (SalesItemType(head.item) != kItemTypeGroup) {
        head.quantity = quantity;
        EstimateUpdateCalcFields(edit, line, grid);
        return;
    }
    // The old quantity has to be read before the header is overwritten, since the members are
    // scaled by the ratio of new to old. A freshly expanded group has an empty quantity and so
    // starts from one unit.
    const BalType oldQty = quantityOrUnit(head.quantity);
    const BalType newQty = quantityOrUnit(quantity);
    head.quantity = quantity;
    redraw(grid, line);
    const int16_t count = EstimateNumItemLines(trans, line);
    // Fewer than three lines means no members between header and marker, and a zero old quantity
    // gives no ratio to scale by.
    if (count < 3 || IsZero(oldQty))
        return;
    // Members are handled from top to bottom because one with a percent rate reads the total of
    // the line above it.
    for (int16_t i = int16_t(line + 1); i < line + count - 1; ++i) {
        Target& m = trans.targs[size_t(i)];
        const int16_t kind = SalesItemType(m.item);
        if (m.item == 0 || kind == kItemTypeSubtotal || kind == kItemTypePayment)
            continue;
        // With the header going from empty (-1) to -3, a member at -2 becomes -3 times -2 over -1,
        // that is -6.
        m.quantity = BalDivide(BalMultiplyQnty(newQty, quantityOrUnit(m.quantity)), oldQty);
        EstimateUpdateCalcFields(edit, i, grid);
    }
}

// Accepts a typed total and works back to the field that must give way: the markup when its column
// shows, otherwise the rate, or the quantity when that is zero and there is a rate to divide by.
void EstimateTotalTyped(TEditType& edit, int16_t line, BalType total, EstimateGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line))
        return;
    Target& t = edit.newT->targs[size_t(line)];
    const int16_t kind = SalesItemType(t.item);
    const bool hidden = !markupShown(grid);
    if (hidden)
        t.markup = DollarType();
    const bool recomputed = kind == kItemTypeService || kind == kItemTypeInventory ||
                            kind == kItemTypeNonInventory || kind == kItemTypeOtherCharge ||
                            kind == kItemTypeDiscount || kind == kItemTypeSalesTax;
    // Other kinds, such as subtotals, have no rate or markup to solve for and just store the
    // total.
    if (!recomputed) {
        t.amount = total;
        redraw(grid, line);
        return;
    }
    if (kind == kItemTypeDiscount) {
        total = inverted(edit) ? BalNegate(BalAbs(total)) : BalAbs(total);
    } else if (kind == kItemTypeSalesTax) {
        WarnMsg(kWarnGroup, kTaxTotalTyped);
        total = inverted(edit) ? BalAbs(total) : BalNegate(BalAbs(total));
    }
    t.amount = total;
    if (t.unitPrice.IsPercent())
        t.quantity = QuantityType();
    // Captures the total after its sign was corrected above. When the markup had to be reset, the
    // line total is recomputed from it, so the typed total is dropped rather than left in conflict
    // with the cost.
    const auto fromMarkup = [&t, total] {
        if (!RecomputeMarkup(t.markup, t.nomTotal, total))
            t.amount = EstimateCalcDebit(t);
    };
    if (t.quantity.IsEmpty()) {
        if (hidden) {
            t.nomTotal = total;
            // The missing quantity counts as -1, so the rate is the total with its sign turned:
            // -80 gives 80.
            t.unitPrice = BalNegate(total);
        } else {
            fromMarkup();
        }
    } else if (IsZero(t.quantity)) {
        if (emptyOrZero(t.unitPrice)) {
            t.nomTotal = zeroMoney();
            t.amount = zeroMoney();
        } else {
            if (hidden)
                t.nomTotal = total;
            else
                fromMarkup();
            t.quantity = BalDivide(t.nomTotal, t.unitPrice);
        }
    } else if (hidden) {
        t.nomTotal = total;
        // A total of -120 at quantity -3 gives a rate of 40.
        t.unitPrice = Qnty2Bal(BalDivide(total, t.quantity));
    } else {
        fromMarkup();
    }
    redraw(grid, line);
}

void EstimateExitTableField(store::TFCoreDataAccess*, TEditType& edit, int16_t line, int16_t column,
                            EstimateGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line))
        return;
    Target& t = edit.newT->targs[size_t(line)];
    switch (column) {
    case EstimateColumn::kMemo:
        t.noPost = true;
        t.isEstimate = true;
        break;
    case EstimateColumn::kRate:
    case EstimateColumn::kMarkup:
        EstimateUpdateCalcFields(edit, line, grid);
        break;
    default:
        break;
    }
    // The form's totals are refreshed whichever column was left, even when the line itself was not
    // recalculated here.
    RecalcEstimate(edit, grid);
}

void RecalcEstimate(TEditType& edit, EstimateGridView* grid) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return;
    TransType& trans = *edit.newT;
    InvRecalcType calc(false);
    for (int16_t i = 1; i <= trans.lastTarg; ++i) {
        calc.AddTarg(trans, uint32_t(i));
        redraw(grid, i);
    }
    // Tax needs the taxable sum of all lines, so it can only follow the loop; it is then added to
    // the form's total.
    const BalType tax = CalcTaxAmounts(trans, calc.formTotals[IR_TAXABLE]);
    const BalType total = BalAdd(calc.formTotals[IR_AMOUNT], tax);
    trans.taxTotal = tax;
    Target& source = trans.targs[0];
    // The source line balances the item lines and so takes their total, tax included, with the
    // opposite sign. Its cost is turned likewise, but the markup keeps its sign.
    source.amount = BalNegate(total);
    source.quantity = calc.receivableQty;
    source.markup = calc.formTotals[IR_MARKUP];
    source.nomTotal = BalNegate(calc.formTotals[IR_NOMTOTAL]);
}

int16_t EstimateNumItemLines(const TransType& trans, int16_t line) {
    if (!validLine(trans, line) || SalesItemType(trans.targs[size_t(line)].item) != kItemTypeGroup)
        return 1;
    int16_t count = 2;
    // The header and its end marker count; the members in between are the lines up to the marker.
    while (line + count - 1 <= trans.lastTarg &&
           trans.targs[size_t(line + count - 1)].item != int16_t(kBuiltInGroupItemRecNum)) {
        ++count;
    }
    // If no marker is found, the loop runs one past the end and this cuts the count back to the
    // last line, so everything below the header then counts as the group.
    return std::min<int16_t>(count, int16_t(trans.lastTarg - line + 1));
}

int16_t EstimateAlreadyInGroup(const TransType& trans, int16_t line) {
    for (int16_t i = int16_t(std::min<int>(line, trans.lastTarg + 1) - 1); i >= 1; --i) {
        const int16_t item = trans.targs[size_t(i)].item;
        const int16_t kind = SalesItemType(item);
        if (kind == kItemTypeEndOfGroup)
            return 0;
        if (kind == kItemTypeGroup)
            return item;
    }
    return 0;
}
