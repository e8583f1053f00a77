/*
 * Checks what is typed into an estimate's lines and answers what the grid may do with each row,
 * working on the transaction in the edit buffer and not on a window. The validators return true to
 * refuse a value, so a missing buffer or a line outside 1 to lastTarg counts as accepted. Quantity
 * checks run the estimate calculation on a scratch buffer, which leaves the real lines untouched
 * until the value is taken. Deleting lines does change the transaction, then tells the grid and
 * recalculates. The remaining functions are lookups by item kind for editable cells and display
 * formats, plus the blank-row test and the Return key mapping.
 */
#include "timejobs/estimates/EstimateGrid.h"

#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/StringExt.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/RecNumLookup.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesTax.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

constexpr int16_t kWarnGroup = 1501;
constexpr int16_t kGroupQuestions = 2200;
constexpr int16_t kAccntTypeExpense = 12;
constexpr int16_t kAccntTypeOtherExpense = 14;
constexpr int16_t kExpenseItemMessage = 2062;

namespace Refuse {
// Each number picks a message in string group 1501, so it has to stay in step with that group.
constexpr int16_t kGroupInGroup = 12;
constexpr int16_t kPercentOnStock = 13;
constexpr int16_t kQuantityTooLarge = 14;
constexpr int16_t kPaymentItem = 16;
constexpr int16_t kGroupWithPayment = 17;
constexpr int16_t kGroupIsTaxItem = 21;
constexpr int16_t kNoTaxItem = 22;
constexpr int16_t kSameTaxItem = 23;
constexpr int16_t kTaxWithoutAgency = 24;
constexpr int16_t kZeroQuantityAmountMarkup = 54;
constexpr int16_t kMemberTooLarge = 480;
} // namespace Refuse

// The result is true even when no warning is shown, so a validator can return this call directly
// as its refusal.
bool refuse(bool warn, int16_t n) {
    if (warn)
        WarnMsg(kWarnGroup, n);
    return true;
}

bool validLine(const TransType& trans, int16_t line) {
    return line >= 1 && line <= trans.lastTarg;
}

// An empty quantity counts as one unit. The unit is negative because these lines hold sold
// quantities with a negative sign, and a positive one would flip the sign of the scaled members.
BalType quantityOrUnit(BalType q) {
    return q.IsEmpty() ? QntyCreate(kBalNegative, 1, 0, false) : q;
}

bool askReplaceGroup() {
    return ConfirmMsg(kGroupQuestions, 7, 8);
}

// A scratch copy of line L at quantity q, recomputed as the grid would: does a total outgrow a line?
bool tooLargeAt(const TEditType& edit, int16_t line, const Target& t, BalType q, bool markupShown) {
    TEditType scratch;
    scratch.view = edit.view;
    scratch.newT = std::make_shared<TransType>();
    scratch.newT->SetTotTargets(line);
    // The scratch buffer keeps the line at its own index and receives just the amount of the line
    // directly above; lines further up are not copied.
    if (line > 1)
        scratch.newT->targs[size_t(line - 1)].amount = edit.newT->targs[size_t(line - 1)].amount;
    Target& s = scratch.newT->targs[size_t(line)];
    s = t;
    s.quantity = q;
    // The calculation gets this small view in place of the real grid, so a trial quantity is
    // computed with the right markup setting without involving the window.
    struct Shown : EstimateGridView {
        bool shown = true;
        bool markupShown() const override { return shown; }
    } view;
    view.shown = markupShown;
    EstimateUpdateCalcFields(scratch, line, &view);
    return EstimateAmountTooLarge(s.amount) || EstimateAmountTooLarge(s.nomTotal);
}

// Tries the new group quantity on each member before it is accepted, since changing the header
// rescales the whole block. The header is at line and the end marker at line + count - 1, so the
// loop covers what lies between them.
bool refuseGroupQuantity(const TEditType& edit, int16_t line, BalType q, bool warn, bool markupShown) {
    const TransType& trans = *edit.newT;
    // Later changes scale the members by dividing by the header's old quantity, so a typed zero is
    // refused. Clearing the cell is allowed and means one unit.
    if (!q.IsEmpty() && IsZero(q)) {
        if (warn)
            TFWarnMsg(667);
        return true;
    }
    const BalType newQty = quantityOrUnit(q);
    const BalType oldQty = quantityOrUnit(trans.targs[size_t(line)].quantity);
    const int16_t count = EstimateNumItemLines(trans, line);
    // An old quantity of zero skips the loop, because the scaling below would divide by it.
    for (int16_t i = int16_t(line + 1); i < line + count - 1 && !IsZero(oldQty); ++i) {
        const Target& m = trans.targs[size_t(i)];
        const int16_t kind = SalesItemType(m.item);
        if (kind == kItemTypeSubtotal || kind == kItemTypePayment)
            continue;
        // Members keep their proportion to the group: when the header goes from 2 to 5, a member
        // of 4 is tried at 5 x 4 / 2 = 10.
        const BalType scaled = BalDivide(BalMultiplyQnty(newQty, quantityOrUnit(m.quantity)), oldQty);
        if (tooLargeAt(edit, i, m, scaled, markupShown)) {
            const Item* item = SalesLists().item(m.item);
            WarnMsg(GetIndNSString(kWarnGroup, Refuse::kMemberTooLarge)
                        .replace(QStringLiteral("%1"), item ? item->name : QString()));
            return true;
        }
    }
    return false;
}

// The kinds whose cells follow from the rate.
bool pricedKind(int16_t kind) {
    return kind == kItemTypeService || kind == kItemTypeInventory || kind == kItemTypeNonInventory ||
           kind == kItemTypeOtherCharge;
}

} // namespace

// Runs the checks in order and stops at the first refusal. The buffer is not const because the
// line remembers whether the expense account message was already answered.
bool EstimateValidateItem(TEditType& edit, int16_t line, int16_t itemNo, bool warn, bool window) {
    if (!edit.newT || !validLine(*edit.newT, line))
        return false;
    TransType& trans = *edit.newT;
    const Item* item = SalesLists().item(itemNo);
    const int16_t kind = item ? item->type : SalesItemType(itemNo);
    if (item && kind == kItemTypeGroup) {
        // The stored member count is clamped so that the search stays inside the fixed member
        // array whatever the record says.
        const int members = std::clamp<int>(item->subCount, 0, kMaxGroupMembers);
        if (std::any_of(item->subItems.begin(), item->subItems.begin() + members,
                        [](int16_t m) { return SalesItemType(m) == kItemTypePayment; }))
            return refuse(warn, Refuse::kGroupWithPayment);
        if (EstimateAlreadyInGroup(trans, line) != 0)
            return refuse(warn, Refuse::kGroupInGroup);
        if (trans.taxItem != 0 && TaxItemCompare(trans.taxItem, itemNo))
            return refuse(warn, Refuse::kGroupIsTaxItem);
    }
    if (kind == kItemTypePayment)
        return refuse(warn, Refuse::kPaymentItem);
    // A tax line needs a tax item on the form, and it must be a different one from the form's own.
    if (kind == kItemTypeSalesTax) {
        if (trans.taxItem == 0)
            return refuse(warn, Refuse::kNoTaxItem);
        if (TaxItemCompare(trans.taxItem, itemNo))
            return refuse(warn, Refuse::kSameTaxItem);
    }
    Target& t = trans.targs[size_t(line)];
    // Retyping the same item neither asks about the group nor clears the flag. A different item
    // clears it, so the account message can come up again for the new item.
    if (t.item != itemNo) {
        if (window && SalesItemType(t.item) == kItemTypeGroup && !askReplaceGroup())
            return true;
        TargWarnedAccntType(t) = 0;
    }
    if (item && kind != kItemTypeInventory && kind != kItemTypeDiscount && item->postAccnt != 0 &&
        !TargWarnedAccntType(t)) {
        const std::optional<int16_t> type = TransServices().accountType(item->postAccnt);
        if (type && (*type == kAccntTypeExpense || *type == kAccntTypeOtherExpense) && window) {
            // Declining refuses the item without a 1501 warning. Accepting sets the flag, so
            // validating the same item again does not repeat the question.
            if (OneTimeMessage(kExpenseItemMessage) == kOneTimeOther)
                return true;
            TargWarnedAccntType(t) = 1;
        }
    }
    if (item && kind == kItemTypeSalesTax && item->taxAgency == 0)
        return refuse(warn, Refuse::kTaxWithoutAgency);
    return false;
}

bool EstimateValidateRate(const TEditType& edit, int16_t line, BalType rate, bool warn) {
    if (!edit.newT || !validLine(*edit.newT, line))
        return false;
    const bool stock = SalesItemType(edit.newT->targs[size_t(line)].item) == kItemTypeInventory;
    // The order of the conditions matters: refuse comes last, so its warning appears just when a
    // percentage was typed for an inventory item.
    return stock && rate.IsPercent() && refuse(warn, Refuse::kPercentOnStock);
}

bool EstimateValidateQuantity(const TEditType& edit, int16_t line, BalType quantity, bool warn,
                              bool markupShown) {
    if (!edit.newT || !validLine(*edit.newT, line))
        return false;
    const Target& t = edit.newT->targs[size_t(line)];
    // A group header has its own check, because its quantity acts on the members and not on an
    // amount of its own line.
    if (SalesItemType(t.item) == kItemTypeGroup)
        return refuseGroupQuantity(edit, line, quantity, warn, markupShown);
    // The limits and the zero quantity under an amount markup warn whoever asks.
    if (tooLargeAt(edit, line, t, quantity, markupShown))
        return refuse(true, Refuse::kQuantityTooLarge);
    if (markupShown && !quantity.IsEmpty() && IsZero(quantity) && !t.markup.IsEmpty() &&
        !t.markup.IsPercent())
        return refuse(true, Refuse::kZeroQuantityAmountMarkup);
    return false;
}

bool EstimateDeleteLines(TEditType& edit, int16_t line, int16_t count, EstimateGridView* grid) {
    if (!edit.newT || !validLine(*edit.newT, line) || count <= 0)
        return false;
    TransType& trans = *edit.newT;
    const int16_t kind = SalesItemType(trans.targs[size_t(line)].item);
    if (kind == kItemTypeGroup) {
        if (!askReplaceGroup())
            return false;
        // The count grows to cover the whole block, so a header is not removed while its members
        // and end marker stay behind.
        count = std::max(count, EstimateNumItemLines(trans, line));
    } else if (kind == kItemTypeEndOfGroup) {
        int16_t head = int16_t(line - 1);
        while (head >= 1 && SalesItemType(trans.targs[size_t(head)].item) != kItemTypeGroup)
            --head;
        if (head < 1)
            return false;
        line = head;
        count = EstimateNumItemLines(trans, head);
    }
    count = std::min<int16_t>(count, int16_t(trans.lastTarg - line + 1));
    if (!trans.DeleteTargs(line, count))
        return false;
    // The grid hears of the removed rows before the recalculation, which is handed the same grid
    // and works with the new line numbers.
    if (grid)
        grid->linesChanged();
    RecalcEstimate(edit, grid);
    return true;
}

std::array<bool, EstimateColumn::kCount> EstimateSetupRow(const TransType& trans, int16_t line) {
    std::array<bool, EstimateColumn::kCount> on{};
    on.fill(true);
    if (!validLine(trans, line))
        return on;
    const Target& t = trans.targs[size_t(line)];
    const Prefs* prefs = PrefGetPref();
    // When accounts are required, a row with just a description has nowhere to post, so columns 8
    // to 15 stay closed until it has an item or an account.
    if (prefs && prefs->requireAccnts() && t.accnt == 0 && t.item == 0 && !t.memo.isEmpty()) {
        for (int16_t c : {9, 11, 12, 13, 8, 10, 14, 15})
            on[size_t(c)] = false;
        return on;
    }
    // Columns 0, 1, the custom fields 2 to 6 as one, then 7 to 15, by kind.
    struct Row {
        int16_t kind;
        std::array<bool, 15> cells; // 0, 1, 2-6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    };
    static const Row rows[] = {
        {kItemTypeSubtotal, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {kItemTypeGroup, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {kItemTypeDiscount, {1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 1}},
        {kItemTypePayment, {1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 1}},
        {kItemTypeSalesTax, {1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1}},
        {kItemTypeSalesTaxGroup, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {kItemTypeEndOfGroup, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    const int16_t kind = SalesItemType(t.item);
    // The row for kinds missing from the table. Column 12, at index 8, is closed here and in every
    // table row as well.
    std::array<bool, 15> cells = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1};
    for (const Row& r : rows)
        if (r.kind == kind)
            cells = r.cells;
    // Index 5 is column 9, which closes when a priced item carries a percentage as its rate.
    if (pricedKind(kind) && t.unitPrice.IsPercent())
        cells[5] = false;
    on[0] = cells[0];
    on[1] = cells[1];
    for (size_t c = 2; c <= 6; ++c)
        on[c] = cells[2];
    // Columns 2 to 6 share one entry, so later columns sit four places lower: column 7 reads entry
    // 3 and column 15 entry 11.
    for (size_t c = 7; c <= 15; ++c)
        on[c] = cells[c - 4];
    return on;
}

FormWord EstimateCellFormat(const TEditType& edit, int16_t line, int16_t column) {
    if (!edit.newT || !validLine(*edit.newT, line))
        return 0;
    const int16_t kind = SalesItemType(edit.newT->targs[size_t(line)].item);
    if (kind < 0 || kind > kItemTypeEndOfGroup)
        return 0;
    // In views that do not invert, the quantity, cost and total formats are higher by 4, for
    // example 2052 in place of 2048 for a quantity.
    const bool inv = SalesViewInverts(edit.view);
    const auto in = [kind](std::initializer_list<int16_t> kinds) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    switch (column) {
    case EstimateColumn::kItem:
        return kind == kItemTypeEndOfGroup ? -1 : 0;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return in({6, 10, 11, 12}) ? -1 : 0;
    case EstimateColumn::kQuantity:
        if (in({6, 8, 9, 10, 11, 12}))
            return -1;
        return in({0, 1, 3, 5, 7}) ? (inv ? 2048 : 2052) : 0;
    case EstimateColumn::kRate:
        if (in({6, 7, 11, 12}))
            return -1;
        if (kind == kItemTypeInventory)
            return 1024;
        return in({0, 3, 5, 8, 9, 10}) ? 1040 : 0;
    case EstimateColumn::kCost:
    case EstimateColumn::kTotal:
        if (in({7, 11}))
            return -1;
        return in({0, 1, 3, 5, 6, 8, 9, 10, 12}) && !inv ? 4 : 0;
    default:
        return 0;
    }
}

bool EstimateLineBlank(const Target& t) {
    const auto nothing = [](BalType b) { return b.IsEmpty() || IsZero(b); };
    // A zero counts the same as an empty value here. The account is not looked at, so a row
    // holding nothing else still counts as blank.
    return t.item == 0 && nothing(t.unitPrice) && nothing(t.quantity) && nothing(t.nomTotal) &&
           nothing(t.markup) && nothing(t.amount) && t.memo.isEmpty() && t.other2.isEmpty() &&
           t.other3.isEmpty();
}

int32_t EstimateMapKey(int32_t key) {
    const Prefs* prefs = PrefGetPref();
    // With Return acting as Tab the key passes unchanged; without loaded preferences the up and
    // down mapping applies.
    if (prefs && prefs->crIsTab())
        return key;
    if (key == FormKey::kReturn)
        return FormKey::kDownArrow;
    if (key == FormKey::kBackReturn)
        return FormKey::kUpArrow;
    return key;
}
