/*
 * Recalculates the amounts of a transaction's lines in one pass from top to bottom. Running totals
 * are kept in four scopes: the form, the stretch since the last subtotal, the current group, and
 * the stretch since the last subtotal inside that group. Flags remember what kind of line came
 * before, because percentage lines, subtotals and group ends take their amounts from earlier
 * lines. Lines must therefore be added in order and once each, on a fresh object for each pass. A
 * factory for the calculator is registered during static initialisation.
 */
#include "purchases/InvRecalc.h"

#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransServices.h"

#include <memory>

namespace {

// Each scope is one bit, so ClearTotals can take several at once.
constexpr uint16_t kFormScope = 1;
constexpr uint16_t kSubScope = 2;
constexpr uint16_t kGroupScope = 4;
constexpr uint16_t kGroupSubScope = 8;

BalType zeroMoney() {
    BalType b;
    b.SetZeroDollar();
    return b;
}

bool isSaleType(int16_t type) {
    return type == kItemTypeService || type == kItemTypeInventory || type == kItemTypeNonInventory ||
           type == kItemTypeOtherCharge;
}

bool itemIsReceivable(int16_t item) {
    return item != 0 && IsAcctgItemType(LineItemType(item));
}

void add(BalType& total, BalType amount) {
    total = BalAdd(total, amount);
}

} // namespace

BalType ItemQuantity(const TransType& trans, uint32_t line) {
    const Target& t = trans.targs[line];
    // A blank quantity on a receivable item counts as 1; a quantity that was entered is returned
    // as it stands.
    if (t.quantity.IsEmpty() && itemIsReceivable(t.item)) {
        return QntyCreate(kBalPositive, 1, 0, false);
    }
    return t.quantity;
}

InvRecalcType::InvRecalcType(bool invert) : invertAmounts(invert) {
    // These totals need a real dollar zero to start from. salesTotal and receivableQty are not
    // part of any scope, so ClearTotals never resets them and they run over the whole transaction.
    ClearTotals(kFormScope | kSubScope | kGroupScope | kGroupSubScope);
    prevAmount = zeroMoney();
    salesTotal = zeroMoney();
    receivableQty.SetZeroQty();
}

void InvRecalcType::ClearTotals(uint16_t mask) {
    for (auto [bit, totals] : {std::pair{kFormScope, &formTotals},
                               {kSubScope, &subTotals},
                               {kGroupScope, &grpTotals},
                               {kGroupSubScope, &grpSubTotals}}) {
        if (mask & bit) {
            totals->fill(zeroMoney());
        }
    }
}

void InvRecalcType::addToScopes(int16_t kind, BalType amount, bool groups) {
    add(formTotals[size_t(kind)], amount);
    add(subTotals[size_t(kind)], amount);
    if (groups) {
        addToGroups(kind, amount);
    }
}

void InvRecalcType::addToGroups(int16_t kind, BalType amount) {
    // Outside a group the group totals stay frozen. That keeps the finished group's totals
    // available to a percentage line that follows the end of the group.
    if (inGroup) {
        add(grpTotals[size_t(kind)], amount);
        add(grpSubTotals[size_t(kind)], amount);
    }
}

// Returns whether the line's amount changed, so the caller can tell which lines were recalculated
// to a new value.
bool InvRecalcType::AddTarg(TransType& trans, uint32_t i) {
    Target& line = trans.targs[i];
    const int16_t type = LineItemType(line.item);
    const BalType before = line.amount;
    // An empty line leaves the flags and running totals alone, so a blank line between a subtotal
    // and a discount does not break the connection between them.
    if (line.item == 0 && IsZero(line.amount)) {
        return false;
    }
    switch (type) {
    case kItemTypeService:
    case kItemTypeInventory:
    case kItemTypeNonInventory:
    case kItemTypeOtherCharge:
    case kItemTypeDiscount:
    case kItemTypePayment:
    case kItemTypeSalesTax:
        HandleNormalItem(trans, i, type);
        break;
    case kItemTypeSubtotal:
        HandleSubtotal(trans, i);
        break;
    case kItemTypeGroup:
        HandleGroupBegin();
        break;
    case kItemTypeEndOfGroup:
        HandleGroupEnd(trans, i);
        break;
    default:
        break;
    }
    // Must come after the handler: a discount's own amount may join the run only once its
    // percentage has been worked out.
    UpdateRunningDiscounts(trans, i, type);
    // Percentage lines do not become the previous amount, so several in a row share one base.
    // After an item of 100, lines of -10% and -5% give -10 and -5, not -10 and -4.50.
    if (!line.unitPrice.IsPercent()) {
        prevAmount = line.amount;
    }
    return line.amount != before;
}

void InvRecalcType::HandleGroupBegin() {
    // A clear still pending from a subtotal before the group is carried out now, so the group's
    // items start a new subtotal stretch.
    if (subtotalClearPending) {
        ClearTotals(kSubScope);
        subtotalClearPending = false;
    }
    ClearTotals(kGroupScope | kGroupSubScope);
    inGroup = true;
    afterSubtotal = prevTaxable = afterGroupEnd = afterDoubleSubtotal = prevWasDiscount = false;
    discAfterSubtotal = discAfterGroupEnd = discAfterDoubleSubtotal = prevWasPayment = prevWasTaxLine = false;
}

void InvRecalcType::HandleSubtotal(TransType& trans, uint32_t i) {
    // A second subtotal in a row covers the whole form, or the whole group inside one. Items of
    // 100 and 50, a subtotal, an item of 30 and two subtotals give 150, 30 and 180.
    if (afterSubtotal) {
        afterDoubleSubtotal = true;
    }
    afterSubtotal = true;
    // The stretch is not cleared yet, because this subtotal and any percentage or discount lines
    // right after it still read its totals. The next ordinary line or group start clears it.
    subtotalClearPending = true;
    prevTaxable = afterGroupEnd = prevWasDiscount = false;
    discAfterSubtotal = discAfterGroupEnd = discAfterDoubleSubtotal = prevWasPayment = prevWasTaxLine = false;
    trans.targs[i].amount = DerivePreviousAmount(IR_AMOUNT, true);
}

void InvRecalcType::HandleGroupEnd(TransType& trans, uint32_t i) {
    // The group's lines were added to the form totals one by one, so the end line only shows their
    // sum and is not added again.
    trans.targs[i].amount = grpTotals[IR_AMOUNT];
    inGroup = afterSubtotal = prevTaxable = afterDoubleSubtotal = prevWasDiscount = false;
    discAfterSubtotal = discAfterGroupEnd = discAfterDoubleSubtotal = prevWasPayment = prevWasTaxLine = false;
    afterGroupEnd = true;
}

void InvRecalcType::HandleNormalItem(TransType& trans, uint32_t i, int16_t type) {
    Target& line = trans.targs[i];
    if (itemIsReceivable(line.item)) {
        add(receivableQty, ItemQuantity(trans, i));
    }
    const bool percent = line.unitPrice.IsPercent();
    // The percentage is worked out before the pending clear and before the flags change, since it
    // depends on the totals and flags the earlier lines left.
    if (percent) {
        CalculatePercentItem(trans, i, type);
    }
    // A percentage line or a discount right after a subtotal still counts into the scope it closed.
    if (subtotalClearPending && !percent && type != kItemTypeDiscount) {
        ClearTotals(inGroup ? kGroupSubScope : kSubScope);
        subtotalClearPending = false;
    }
    if (isSaleType(type)) {
        HandleSaleItems(trans, i);
    } else if (type == kItemTypeDiscount) {
        HandleDiscount(trans, i);
    } else if (type == kItemTypePayment) {
        HandlePayment(trans, i, IR_PAYMENTS);
    } else if (type == kItemTypeSalesTax) {
        HandlePayment(trans, i, IR_TAXLINES);
    }
    prevWasDiscount = prevWasPayment = prevWasTaxLine = false;
    if (type == kItemTypeDiscount) {
        // A run of discounts carries forward what it followed, so the second discount after a
        // subtotal still refers to that subtotal. prevTaxable is left alone and keeps describing
        // the line before the run. Any other line handled here ends the run.
        prevWasDiscount = true;
        discAfterSubtotal = afterSubtotal || discAfterSubtotal;
        discAfterGroupEnd = afterGroupEnd || discAfterGroupEnd;
        discAfterDoubleSubtotal = afterDoubleSubtotal || discAfterDoubleSubtotal;
    } else {
        if (type == kItemTypePayment) {
            prevWasPayment = true;
            prevTaxable = false;
        } else if (type == kItemTypeSalesTax) {
            prevWasTaxLine = true;
        } else {
            prevTaxable = line.isTaxable;
        }
        discAfterSubtotal = discAfterGroupEnd = discAfterDoubleSubtotal = false;
    }
    afterSubtotal = afterGroupEnd = afterDoubleSubtotal = false;
}

// Finds what a line refers to: a subtotal first, then a finished group, then the previous line
// alone. The disc flags let later discounts of a run see the same source. An unknown kind gives
// zero instead of indexing past the totals.
BalType InvRecalcType::DerivePreviousAmount(int16_t kind, bool zeroAfterDiscount) const {
    const size_t k = size_t(kind);
    if (k >= kIRTotalKinds) {
        return zeroMoney();
    }
    const bool doubled = afterDoubleSubtotal || discAfterDoubleSubtotal;
    if (afterSubtotal || discAfterSubtotal) {
        if (inGroup) {
            return doubled ? grpTotals[k] : grpSubTotals[k];
        }
        return doubled ? formTotals[k] : subTotals[k];
    }
    if (afterGroupEnd || discAfterGroupEnd) {
        return grpTotals[k];
    }
    switch (kind) {
    case IR_AMOUNT:
        return prevAmount;
    case IR_TAXABLE:
        // zeroAfterDiscount matters only here. A sales tax line directly after a discounted item
        // gets a zero base, while HandlePercentDiscountTaxes passes false so that each discount of
        // a run still sees the item's taxable amount.
        return prevTaxable && !(prevWasDiscount && zeroAfterDiscount) ? prevAmount : zeroMoney();
    case IR_PAYMENTS:
        return prevWasPayment ? prevAmount : zeroMoney();
    case IR_TAXLINES:
        return prevWasTaxLine ? prevAmount : zeroMoney();
    default:
        return zeroMoney();
    }
}

void InvRecalcType::CalcAmount(TransType& trans, uint32_t i) {
    const Target& line = trans.targs[i];
    // A percentage markup is worked back from the line in the sign a flat markup uses, where a
    // negative value raises the price. An amount of 110 on a nominal 100 gives -10.
    const BalType markup =
        line.markup.IsPercent() ? BalNegate(BalSubtract(line.amount, line.nomTotal)) : line.markup;
    // Only the form and subtotal scopes are served here; callers add the amount to the group
    // scopes themselves.
    for (Totals* totals : {&formTotals, &subTotals}) {
        add((*totals)[IR_AMOUNT], line.amount);
        add((*totals)[IR_MARKUP], markup);
        add((*totals)[IR_NOMTOTAL], line.nomTotal);
    }
}

void InvRecalcType::HandleSaleItems(TransType& trans, uint32_t i) {
    const Target& line = trans.targs[i];
    CalcAmount(trans, i);
    if (line.isTaxable) {
        add(formTotals[IR_TAXABLE], line.amount);
        add(subTotals[IR_TAXABLE], line.amount);
    }
    addToGroups(IR_AMOUNT, line.amount);
    if (line.isTaxable) {
        addToGroups(IR_TAXABLE, line.amount);
    }
    // Sales and discounts make up salesTotal; payments and tax lines are left out.
    add(salesTotal, line.amount);
}

void InvRecalcType::HandleDiscount(TransType& trans, uint32_t i) {
    const Target& line = trans.targs[i];
    if (line.isTaxable) {
        if (line.unitPrice.IsPercent()) {
            HandlePercentDiscountTaxes(trans, i);
        } else {
            HandleFlatRateDiscountTaxes(trans, i);
        }
    }
    add(salesTotal, line.amount);
    CalcAmount(trans, i);
    addToScopes(IR_DISCOUNTS, line.amount, true);
    addToGroups(IR_AMOUNT, line.amount);
}

void InvRecalcType::HandlePayment(TransType& trans, uint32_t i, int16_t kind) {
    const Target& line = trans.targs[i];
    CalcAmount(trans, i);
    // Payments and tax lines count both under their own kind and in IR_AMOUNT, which is why the
    // flat discount has to take them out of its base again.
    addToScopes(kind, line.amount, true);
    addToGroups(IR_AMOUNT, line.amount);
}

void InvRecalcType::HandleFlatRateDiscountTaxes(TransType& trans, uint32_t i) {
    const BalType discount = trans.targs[i].amount;
    for (Totals* x : {&formTotals, &subTotals, &grpTotals, &grpSubTotals}) {
        // Outside a group the group totals belong to a finished group and must not change.
        if (!inGroup && (x == &grpTotals || x == &grpSubTotals)) {
            continue;
        }
        Totals& t = *x;
        // The base is the sales amount before payments, tax lines and discounts, worked out for
        // each scope on its own. With 60 taxable out of 100, a discount of -10 takes -6 off the
        // taxable total.
        const BalType base = BalSubtract(
            BalSubtract(BalSubtract(t[IR_AMOUNT], t[IR_PAYMENTS]), t[IR_TAXLINES]), t[IR_DISCOUNTS]);
        // Without sales in the scope there is no proportion to take, and the base would be a zero
        // divisor.
        if (IsZero(base)) {
            continue;
        }
        // Earlier shares are taken out again. After the -6 the taxable total is 54, and 54 - (-6)
        // gives 60 for the next discount.
        const BalType taxable = BalSubtract(t[IR_TAXABLE], t[IR_TAXABLEDISC]);
        const BalType share = BalScale(discount, taxable, base);
        add(t[IR_TAXABLE], share);
        add(t[IR_TAXABLEDISC], share);
    }
}

void InvRecalcType::HandlePercentDiscountTaxes(TransType& trans, uint32_t i) {
    // The run's earlier shares are taken off again, so each discount of a run sees the same base.
    const BalType share = BalMultiply(
        BalSubtract(DerivePreviousAmount(IR_TAXABLE, false), DerivePreviousAmount(IR_RUNPCTDISC, true)),
        trans.targs[i].unitPrice);
    addToScopes(IR_TAXABLE, share, true);
    addToScopes(IR_TAXABLEDISC, share, true);
    addToScopes(IR_RUNPCTDISC, share, true);
}

void InvRecalcType::CalculatePercentItem(TransType& trans, uint32_t i, int16_t type) {
    Target& line = trans.targs[i];
    const BalType rate = line.unitPrice;
    switch (type) {
    case kItemTypeSalesTax:
        // The form's Tax box: a stored transaction reads it from its stored flag.
        line.amount =
            trans.nameTaxable ? BalMultiply(DerivePreviousAmount(IR_TAXABLE, true), rate) : zeroMoney();
        line.nomTotal = line.amount;
        return;
    case kItemTypeDiscount:
        // Earlier discounts of the run are taken back out of the base. After a subtotal of 100 and
        // a discount of -10, the total is 90 and the next discount is again worked out on 100.
        line.amount = BalMultiply(
            BalSubtract(DerivePreviousAmount(IR_AMOUNT, true), DerivePreviousAmount(IR_RUNDISC, true)), rate);
        line.nomTotal = line.amount;
        return;
    case kItemTypePayment:
        // With inverted amounts a percentage payment is negative whatever the sign of its base:
        // 50% of 200 or of -200 gives -100. Otherwise it is calculated like an ordinary percentage
        // line.
        if (invertAmounts) {
            line.amount = BalNegate(BalAbs(BalMultiply(DerivePreviousAmount(IR_AMOUNT, true), rate)));
            return;
        }
        break;
    default:
        break;
    }
    const BalType base = BalMultiply(DerivePreviousAmount(IR_AMOUNT, true), rate);
    // nomTotal keeps the value before markup so that CalcAmount can work the markup back. On a
    // base of 100, a 20% markup gives 120, and a flat markup of -5 gives 105 because it is
    // subtracted.
    if (!line.markup.IsEmpty() && !IsZero(line.markup)) {
        line.nomTotal = base;
        line.amount = line.markup.IsPercent() ? BalAdd(base, BalMultiply(line.markup, base))
                                              : BalSubtract(base, line.markup);
    } else {
        line.amount = base;
        line.nomTotal = base;
    }
}

void InvRecalcType::UpdateRunningDiscounts(TransType& trans, uint32_t i, int16_t type) {
    if (type == kItemTypeDiscount) {
        addToScopes(IR_RUNDISC, trans.targs[i].amount, true);
        return;
    }
    // Any line that reaches this point and is not a discount ends the run in all four scopes, so
    // the next discount starts from an unadjusted base.
    for (Totals* totals : {&formTotals, &subTotals, &grpTotals, &grpSubTotals}) {
        (*totals)[IR_RUNDISC] = zeroMoney();
        (*totals)[IR_RUNPCTDISC] = zeroMoney();
    }
}

void InstallInvRecalc() {
    SetInvRecalcMaker(
        [](bool invert) -> std::unique_ptr<InvRecalc> { return std::make_unique<InvRecalcType>(invert); });
}

namespace {
// The initialiser registers the maker as a side effect before the value true is stored, so no
// explicit start-up call is needed.
const bool gInstalled = (InstallInvRecalc(), true);
} // namespace
