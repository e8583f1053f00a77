// The item table's messages, its group blocks and the item lines' figures.

#include "purchases/PurchItemTable.h"

#include "controls/LineItemTable.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/StringExt.h"
#include "forms/FODataBinder.h"
#include "prefs/Prefs.h"
#include "purchases/InvRecalc.h"
#include "purchases/PurchEditState.h"
#include "purchases/PurchUtils.h"
#include "records/AccountRecords.h"
#include "records/RecNumLookup.h"
#include "registers/RegEdit.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int16_t kWarnings = 2000;
constexpr int16_t kWarnNotPurchasable = 363;
constexpr int16_t kWarnPercentService = 390;
constexpr int16_t kWarnGroupInGroup = 188;
constexpr int16_t kWarnGroupNotPurchasable = 364;
constexpr int16_t kWarnPercentMember = 393;
constexpr int16_t kWarnZeroGroupQty = 667;
constexpr int16_t kWarnMemberTooLarge = 480;
constexpr int16_t kWarnAmountTooLarge = 139;
constexpr int16_t kOneTimeIncomeAccount = 2061;
constexpr int16_t kConfirmTitle = 12;
constexpr int16_t kConfirmReplaceGroup = 38;
constexpr int16_t kMsgRowsOfLine = 35;
constexpr int16_t kAccntTypeIncome = 10;
constexpr int16_t kAccntTypeOtherIncome = 13;
constexpr int16_t kItemViewInventory = 2;
constexpr int16_t kItemViewNoInventory = 4;
constexpr uint32_t kFormatQuantity = 2048;
constexpr uint32_t kFormatCreditQuantity = 2052;
constexpr uint32_t kFormatCost = 1024;
constexpr uint32_t kFormatNegated = 4;
constexpr uint32_t kFormatReceived = 8;

bool paysBills(const TEditType& edit) {
    return edit.view == 14 || edit.view == 15;
}

BalType zeroMoney() {
    BalType b;
    b.SetZeroDollar();
    return b;
}

// The quantity that a blank quantity stands for: 1, or -1 on a credit. With a price of 25.00 a
// blank line so comes to 25.00 on a bill and -25.00 on a credit.
BalType unitQty(const TEditType& edit) {
    return QntyCreate(PurchIsCredit(edit) ? kBalNegative : kBalPositive, 1, 0, false);
}

// The sign is ignored, and the limit itself is already too large. An error value is refused like
// an amount out of range.
bool tooLarge(BalType amount) {
    static const BalType limit = BalCreate(kBalPositive, 100000000, 0);
    return amount.IsError() || BalAbsCompare(amount, limit) >= 0;
}

// An item the list reader does not return has its type looked up by the transaction services, so a
// line without an item goes through here as well.
int16_t typeOf(int16_t item) {
    if (const Item* i = PurchLists().item(item))
        return i->type;
    return TransServices().itemType(item);
}

BalType priceOf(const Item& item) {
    return item.salesPrice ? item.salesPrice->bal() : DollarType();
}

BalType costOf(const Item& item) {
    return item.unitCost ? item.unitCost->bal() : DollarType();
}

// Decides which half of the item's fields a purchase uses. Account, price, description and the
// percent test must all follow this one choice, or a line would mix the cost side with the sales
// side.
bool buysAtCost(const Item& item) {
    return item.type == kItemTypeInventory || item.isPassedThru;
}

int16_t firstItemLine(const TransType& trans) {
    return int16_t(PurchTblExpenseCount(trans) + 1);
}

// The line of the table's row; 0 when the row has no line yet.
int16_t lineOfRow(const TransType& trans, FormWord row) {
    if (row < 0 || row >= PurchTblItemCount(trans))
        return 0;
    return int16_t(firstItemLine(trans) + row);
}

// The end line of the group on the line (the last line when the block is not closed).
int16_t groupEnd(const TransType& trans, int16_t line) {
    int16_t i = int16_t(line + 1);
    while (i < trans.lastTarg && trans.targs[size_t(i)].item != kBuiltInGroupItemRecNum)
        ++i;
    return std::min(i, trans.lastTarg);
}

// What is left after the expenses counts as item lines: a last line of 7 with 3 expenses leaves 4.
// Callers take the expense count before they insert or delete lines and pass it here afterwards.
void recount(TransType& trans, int16_t expenses) {
    trans.numItemTargs = uint16_t(std::max(0, int(trans.lastTarg) - int(expenses)));
    trans.numAccntTargs = uint16_t(expenses);
}

std::vector<TableBinding> itemBindings() {
    return {{62, FODataBinder::dataBinderWithData(&TEditTable::item, QStringLiteral("item"))},
            {79, FODataBinder::dataBinderWithData(&TEditTable::memo, QStringLiteral("memo"))},
            {18, FODataBinder::dataBinderWithData(&TEditTable::qnty, QStringLiteral("qnty"))},
            {18, FODataBinder::dataBinderWithData(&TEditTable::unitPrice, QStringLiteral("unitPrice"))},
            {11, FODataBinder::dataBinderWithData(&TEditTable::debit, QStringLiteral("debit"))},
            {29, FODataBinder::dataBinderWithData(&TEditTable::name, QStringLiteral("name"))},
            {54, FODataBinder::dataBinderWithData(&TEditTable::billable, QStringLiteral("billable"))},
            {17, FODataBinder::dataBinderWithData(&TEditTable::clas, QStringLiteral("clas"))},
            {93, FODataBinder::dataBinderWithData(&TEditTable::doc, QStringLiteral("doc"))}};
}

void enableColumns(PeloraTable* table, int16_t from, int16_t to, bool enable) {
    for (int16_t c = from; c <= to; ++c) {
        if (enable)
            TableEnableColumn(table, c);
        else
            TableDisableColumn(table, c, true);
    }
}

// Opens and closes the columns for the type of the item on the line. The column calls take no row,
// so each item type has to set all six columns; one left out would keep the state of the row
// opened before.
void setupItemRow(const TEditType& edit, PeloraTable* table, int16_t line) {
    if (!table || !edit.newT || line < 1 || line > edit.newT->lastTarg)
        return;
    const Target& t = edit.newT->targs[size_t(line)];
    // A line with only a memo takes no figures while accounts are required, as it has no account
    // to post them to.
    if (PrefGetPref()->requireAccnts() && t.accnt == 0 && t.item == 0 && !t.memo.isEmpty()) {
        enableColumns(table, ItemColumn::kQuantity, ItemColumn::kAmount, false);
    } else {
        switch (typeOf(t.item)) {
        case kItemTypeSubtotal:
            enableColumns(table, 0, 1, true);
            enableColumns(table, 2, 5, false);
            break;
        case kItemTypeGroup:
            enableColumns(table, 0, 0, true);
            enableColumns(table, 2, 2, true);
            enableColumns(table, 1, 1, false);
            enableColumns(table, 3, 5, false);
            break;
        case kItemTypeEndOfGroup:
            enableColumns(table, 0, 0, false);
            enableColumns(table, 1, 1, true);
            enableColumns(table, 2, 5, false);
            break;
        default:
            enableColumns(table, 0, 5, true);
            break;
        }
    }
    SetupBillableField(table, ItemColumn::kBillable, nullptr, &t, nullptr, true);
    if (t.isReceipt)
        TableAddFieldFormat(table, ItemColumn::kQuantity, kFormatReceived);
    else
        TableClearFieldFormat(table, ItemColumn::kQuantity, kFormatReceived);
}

// ---- Validating a cell -----------------------------------------------------------------------------------

// The warning of a refused item type, 0 when the item may go on the line; -1 refuses silently.
int16_t itemTypeRule(TEditType& edit, const Item& item, int16_t line) {
    const TransType& t = *edit.newT;
    switch (item.type) {
    case kItemTypeDiscount:
    case kItemTypePayment:
    case kItemTypeSalesTax:
    case kItemTypeSalesTaxGroup:
        return kWarnNotPurchasable;
    case kItemTypeService:
    case kItemTypeNonInventory:
    case kItemTypeOtherCharge: {
        if (priceOf(item).IsPercent())
            return kWarnPercentService;
        // An account whose type cannot be read does not count as income. A passed-through item is
        // not asked about, since its purchase posts to cogsAccnt instead of this account.
        const std::optional<int16_t> type = TransServices().accountType(item.postAccnt);
        const bool income = type && (*type == kAccntTypeIncome || *type == kAccntTypeOtherIncome);
        QSet<int16_t>& warned = PurchState(edit).incomeItemLines;
        if (!item.isPassedThru && income && !warned.contains(line)) {
            // Refusing returns -1, so no second message follows, and leaves the line unremembered,
            // so the next try asks again.
            if (OneTimeMessage(kOneTimeIncomeAccount) == kOneTimeOther)
                return -1;
            warned.insert(line);
        }
        return 0;
    }
    case kItemTypeGroup: {
        // The line above is tested, because a group placed under it would open inside that line's
        // block.
        if (line > 1 && AlreadyInGroup(t, int16_t(line - 1)) != 0)
            return kWarnGroupInGroup;
        for (int16_t k = 0; k < item.subCount && k < int16_t(item.subItems.size()); ++k) {
            const int16_t type = typeOf(item.subItems[size_t(k)]);
            // The range test relies on the numeric order of the type constants: whatever lies from
            // discount to sales tax group is refused.
            if (type >= kItemTypeDiscount && type <= kItemTypeSalesTaxGroup)
                return kWarnGroupNotPurchasable;
        }
        return 0;
    }
    default:
        return 0;
    }
}

FormWord validateItem(TEditType& edit, int16_t line, int32_t chosen, bool show) {
    const TransType& t = *edit.newT;
    const int16_t held = line > 0 ? t.targs[size_t(line)].item : int16_t(0);
    // Another item has to be asked about its income account anew, so the line's earlier answer is
    // dropped before the rule is tested.
    if (chosen != held && line > 0)
        PurchState(edit).incomeItemLines.remove(line);
    const Item* item = chosen > 0 ? PurchLists().item(int16_t(chosen)) : nullptr;
    const int16_t rule = item ? itemTypeRule(edit, *item, std::max<int16_t>(line, firstItemLine(t))) : 0;
    // Choosing a different item deletes the group's members, so this is asked while the old item
    // still stands. A declined question refuses at once, before a warning about the new item is
    // shown.
    if (line > 0 && chosen != held && typeOf(held) == kItemTypeGroup &&
        !TFConfirmMsg(kConfirmTitle, kConfirmReplaceGroup))
        return 1;
    if (rule > 0 && show)
        WarnMsg(kWarnings, rule);
    return rule != 0 ? 1 : 0;
}

// A new group quantity rescales each member; the first member whose amount does not fit refuses it.
FormWord validateGroupQty(const TEditType& edit, int16_t line, BalType quantity, bool show) {
    const TransType& t = *edit.newT;
    const BalType unit = unitQty(edit);
    const BalType newQty = quantity.IsEmpty() ? unit : quantity;
    // A zero would become the divisor the next time the quantity changes, and the members'
    // proportions would be lost.
    if (IsZero(newQty)) {
        if (show)
            WarnMsg(kWarnings, kWarnZeroGroupQty);
        return 1;
    }
    const BalType oldQty = t.targs[size_t(line)].quantity.IsEmpty() ? unit : t.targs[size_t(line)].quantity;
    const int16_t end = groupEnd(t, line);
    for (int16_t i = int16_t(line + 1); i < end; ++i) {
        const Target& m = t.targs[size_t(i)];
        const int16_t type = typeOf(m.item);
        if (type == kItemTypeSubtotal || type == kItemTypePayment)
            continue;
        // The same sum that figuresChanged stores: a member of 6 in a group going from 2 to 5
        // becomes 6 * 5 / 2 = 15. Dividing last avoids rounding a ratio such as 1/3 before it is
        // multiplied.
        const BalType q =
            BalDivide(BalMultiplyQnty(m.quantity.IsEmpty() ? unit : m.quantity, newQty), oldQty);
        if (tooLarge(BalMultiply(q, m.unitPrice))) {
            if (show) {
                const Item* member = PurchLists().item(m.item);
                WarnMsg(StringExt::stringFromParamString(GetIndNSString(kWarnings, kWarnMemberTooLarge),
                                                         {member ? member->name : QString()}));
            }
            return 1;
        }
    }
    return 0;
}

// The word carries two values: the column in the low 16 bits and, above them, whether warnings are
// shown. 0x10002 is column 2 with warnings, and 2 is the same test in silence. A result of 1
// refuses the cell, 0 accepts it.
FormWord validateItemCell(PeloraTable* table, FormWord word, const FormFieldValue* value, TEditType& edit) {
    const int16_t column = int16_t(word & 0xFFFF);
    const bool show = ((word >> 16) & 0xFFFF) != 0;
    const TransType& t = *edit.newT;
    const int16_t line = lineOfRow(t, table ? table->textRow : -1);
    const TEditTable* row = PurchTblOpenRow(table);
    if (column == ItemColumn::kQuantity && line > 0 && typeOf(t.targs[size_t(line)].item) == kItemTypeGroup) {
        const BalType* q = value ? std::get_if<BalType>(value) : nullptr;
        return validateGroupQty(edit, line, q ? *q : QuantityType(), show);
    }
    if ((column == ItemColumn::kQuantity || column == ItemColumn::kCost) && row) {
        const BalType* v = value ? std::get_if<BalType>(value) : nullptr;
        // The value being typed is not in the open row yet. It is taken from the argument and the
        // other factor from the row, so 3 typed as quantity beside a cost of 20.00 tests 60.00.
        const BalType q = column == ItemColumn::kQuantity ? (v ? *v : QuantityType()) : row->qnty;
        const BalType price = column == ItemColumn::kCost ? (v ? *v : DollarType()) : row->unitPrice;
        if (price.IsEmpty() || price.IsPercent())
            return 0;
        if (tooLarge(BalMultiply(q.IsEmpty() ? unitQty(edit) : q, price))) {
            if (show)
                WarnMsg(kWarnings, kWarnAmountTooLarge);
            return 1;
        }
        return 0;
    }
    if (column == ItemColumn::kItem) {
        const int32_t* chosen = value ? std::get_if<int32_t>(value) : nullptr;
        const FormWord refused = validateItem(edit, line, chosen ? *chosen : 0, show);
        if (refused && table)
            TableDataChanged(table, ItemColumn::kItem);
        return refused;
    }
    return 0;
}

// ---- Rows inserted and deleted ---------------------------------------------------------------------------

FormWord insertItemRows(FormWord row, FormWord count, PurchTblForm& form, TEditType& edit) {
    TransType& t = *edit.newT;
    if (row < 0 || count <= 0)
        return 1;
    const int16_t e = PurchTblExpenseCount(t);
    const int16_t at = int16_t(firstItemLine(t) + std::min<FormWord>(row, PurchTblItemCount(t)));
    if (!t.InsertTargs(at, int16_t(count)))
        return 0;
    recount(t, e);
    if (form.dataChanged)
        form.dataChanged();
    // Lines added inside a group take over whether its members print. The second test leaves out
    // the first item line, which has only an expense or the source above it.
    if (const int16_t group = AlreadyInGroup(t, int16_t(at - 1)); group != 0 && at > firstItemLine(t)) {
        const Item* g = PurchLists().item(group);
        const bool hideMembers = g && !g->printSubs;
        for (int16_t i = at; i < at + count; ++i)
            t.targs[size_t(i)].dontPrintTarg = hideMembers;
    }
    return 1;
}

FormWord deleteItemRows(PeloraTable* table, FormWord row, FormWord count, PurchTblForm& form,
                        TEditType& edit);

// Deletes rows through the table (which asks this table again), or the lines themselves without one.
bool deleteRows(PeloraTable* table, FormWord row, FormWord count, PurchTblForm& form, TEditType& edit) {
    if (count <= 0)
        return true;
    return table ? TableDeleteRows(table, int32_t(row), int32_t(count))
                 : deleteItemRows(nullptr, row, count, form, edit) != 0;
}

FormWord deleteItemRows(PeloraTable* table, FormWord row, FormWord count, PurchTblForm& form,
                        TEditType& edit) {
    TransType& t = *edit.newT;
    const int16_t first = firstItemLine(t);
    const int16_t line = int16_t(first + row);
    if (row < 0 || line > t.lastTarg)
        return 1;
    const int16_t n = int16_t(std::min<FormWord>(count, t.lastTarg - line + 1));
    const bool withGroup = PurchState(edit).deletingGroupMembers;
    const int16_t type = typeOf(t.targs[size_t(line)].item);
    if (type == kItemTypeGroup && !withGroup && !TFConfirmMsg(kConfirmTitle, kConfirmReplaceGroup))
        return 0;
    // An end line cannot go alone, or its block would run on into the lines below. The search goes
    // up to the group's line and deletes the block from there, and the answer is 0 because the
    // nested call has dealt with the rows.
    if (type == kItemTypeEndOfGroup && !withGroup) {
        for (int16_t i = int16_t(line - 1); i >= first; --i) {
            if (typeOf(t.targs[size_t(i)].item) == kItemTypeGroup) {
                deleteRows(table, i - first, PurchTblGetNumItemLines(t, i), form, edit);
                break;
            }
        }
        return 0;
    }
    const int16_t e = PurchTblExpenseCount(t);
    if (n <= 0 || !t.DeleteTargs(line, n))
        return 0;
    recount(t, e);
    if (form.dataChanged)
        form.dataChanged();
    // No open row is passed: its amount and item would be written into whichever line has moved up
    // to its place.
    PurchTblItemRecalc(form, edit, nullptr, table);
    return 1;
}

// ---- A cell changed --------------------------------------------------------------------------------------

bool groupHasPercentMember(const Item& group) {
    for (int16_t k = 0; k < group.subCount && k < int16_t(group.subItems.size()); ++k) {
        const Item* m = PurchLists().item(group.subItems[size_t(k)]);
        if (m && (buysAtCost(*m) ? costOf(*m) : priceOf(*m)).IsPercent())
            return true;
    }
    return false;
}

void fillGroupMembers(PeloraTable* table, FormWord row, const Item& group, PurchTblForm& form,
                      TEditType& edit) {
    TransType& t = *edit.newT;
    const int16_t members = std::min<int16_t>(group.subCount, int16_t(group.subItems.size()));
    const bool inserted = table ? TableInsertRows(table, int32_t(row + 1), members + 1)
                                : insertItemRows(row + 1, members + 1, form, edit) != 0;
    if (!inserted)
        return;
    const int16_t line = lineOfRow(t, row);
    const bool credit = PurchIsCredit(edit);
    BalType total = zeroMoney();
    for (int16_t k = 0; k < members; ++k) {
        Target& m = t.targs[size_t(line + 1 + k)];
        m.item = group.subItems[size_t(k)];
        if (const Item* item = PurchLists().item(m.item)) {
            const PurchItemValues v = PurchItemPurchaseValues(*item);
            m.accnt = v.accnt;
            m.unitPrice = v.unitPrice;
            m.memo = v.memo;
        }
        const BalType q = group.groupQty[size_t(k)];
        // A blank member quantity stays blank on a credit too, because the multiplication below
        // already puts -1 in its place.
        m.quantity = credit && !q.IsEmpty() ? BalNegate(q) : q;
        m.amount = BalMultiply(m.quantity.IsEmpty() ? unitQty(edit) : m.quantity, m.unitPrice);
        m.dontPrintTarg = !group.printSubs;
        total = BalAdd(total, m.amount);
    }
    // The end line carries the members' total and the group's description, while the group's own
    // line keeps both blank.
    Target& end = t.targs[size_t(line + 1 + members)];
    end.item = int16_t(kBuiltInGroupItemRecNum);
    const Item* builtIn = PurchLists().item(int16_t(kBuiltInGroupItemRecNum));
    end.accnt = builtIn ? builtIn->postAccnt : int16_t(0);
    end.quantity = QuantityType();
    end.unitPrice = DollarType();
    end.amount = total;
    end.memo = group.desc;
}

// Chosen item: the line takes it with its purchase values; false when nothing more is to run.
bool itemChosen(PeloraTable* table, FormWord row, TEditTable& r, PurchTblForm& form, TEditType& edit) {
    TransType& t = *edit.newT;
    int16_t line = lineOfRow(t, row);
    if (line == 0)
        return false;
    // The line still holds the old item here while the open row has the new one, which is how a
    // group being replaced is recognised.
    if (typeOf(t.targs[size_t(line)].item) == kItemTypeGroup) {
        // The group's members and end line go first; the end line goes with them, not its group.
        PurchEditState& state = PurchState(edit);
        // Without the mark, a deletion that starts at an end line would look up its group and
        // delete that as well, asking once more. It is cleared right after, so that later
        // deletions ask again.
        state.deletingGroupMembers = true;
        // The whole block: the count of lines to delete leaves an end line behind for a group without
        // a description.
        const int16_t n = int16_t(PurchTblGetNumItemLines(t, line) - 1);
        // A group with 3 members and its end line is 5 lines. Its own line stays for the new item,
        // so 4 are deleted from the row below.
        const bool deleted = deleteRows(table, row + 1, n, form, edit);
        state.deletingGroupMembers = false;
        if (!deleted) {
            r.item = t.targs[size_t(line)].item;
            return false;
        }
    }
    Target& l = t.targs[size_t(line)];
    l.item = r.item;
    // What belonged to the previous item is cleared before the new values arrive: a name or a
    // reimbursement mark must not pass to another item.
    l.name = 0;
    l.payMeth = 0;
    l.isTransTax = false;
    l.isReimb = 0;
    l.dontPrintTarg = false;
    r.name = 0;
    r.billable = 0;
    const Item* item = PurchLists().item(r.item);
    if (item && item->type == kItemTypeGroup && groupHasPercentMember(*item)) {
        WarnMsg(kWarnings, kWarnPercentMember);
        return false;
    }
    if (item) {
        const PurchItemValues v = PurchItemPurchaseValues(*item);
        // Line and open row get the same values, because the row is a copy that is stored over the
        // line later.
        l.accnt = r.accnt = v.accnt;
        l.unitPrice = r.unitPrice = v.unitPrice;
        l.memo = r.memo = v.memo;
    }
    // The reset above made the line print again, so inside a group the group's setting has to be
    // put back.
    if (const int16_t group = AlreadyInGroup(t, int16_t(line - 1)); group != 0 && line > firstItemLine(t)) {
        const Item* g = PurchLists().item(group);
        l.dontPrintTarg = g && !g->printSubs;
    }
    const int16_t type = typeOf(r.item);
    if (type == kItemTypeSubtotal || type == kItemTypeEndOfGroup)
        l.name = r.name = 0;
    if (item && type == kItemTypeGroup) {
        r.qnty = l.quantity = QuantityType();
        r.unitPrice = l.unitPrice = DollarType();
        r.debit = l.amount = DollarType();
        fillGroupMembers(table, row, *item, form, edit);
    }
    Target& source = t.targs[0];
    // A purchase without a vendor takes the item's preferred one; a vendor already chosen is kept.
    // In the views that fill the address here, this happens before the form is told of the new
    // payee.
    if (item && source.name == 0 && item->prefVendor != 0) {
        source.name = item->prefVendor;
        if (edit.view == 3 || edit.view == 14 || edit.view == 20 || edit.view == 21)
            PurchFillAddr(edit);
        if (form.payeeChanged)
            form.payeeChanged();
    }
    if (table) {
        TableFillFields(table);
        TableRedrawRow(table, int32_t(row));
        setupItemRow(edit, table, lineOfRow(t, row));
    }
    return true;
}

// The line of a row whose figures were typed, its VAT no longer set by hand; 0 for none.
int16_t typedLine(TransType& t, FormWord row) {
    const int16_t line = lineOfRow(t, row);
    if (line != 0)
        t.targs[size_t(line)].manualVat = false;
    return line;
}

// A typed quantity or unit price; a group's quantity rescales its members.
void figuresChanged(FormWord row, TEditTable& r, TEditType& edit, PeloraTable* table) {
    TransType& t = *edit.newT;
    const int16_t line = typedLine(t, row);
    if (line == 0)
        return;
    Target& l = t.targs[size_t(line)];
    if (typeOf(r.item) != kItemTypeGroup) {
        UpdateItemCalcFields(edit, r);
        l.amount = r.debit;
        l.unitPrice = r.unitPrice;
        l.quantity = r.qnty;
        if (table) {
            TableFillFields(table);
            TableRedrawFields(table, 1 << ItemColumn::kAmount, int32_t(row));
        }
        return;
    }
    const BalType unit = unitQty(edit);
    // Read before the line takes the new quantity, since the old one is the divisor. Right after a
    // group is chosen both are blank, so the ratio is 1 and the members keep their amounts.
    const BalType oldQty = l.quantity.IsEmpty() ? unit : l.quantity;
    const BalType newQty = r.qnty.IsEmpty() ? unit : r.qnty;
    l.quantity = r.qnty;
    const int16_t end = groupEnd(t, line);
    for (int16_t i = int16_t(line + 1); i < end; ++i) {
        Target& m = t.targs[size_t(i)];
        const int16_t type = typeOf(m.item);
        if (type == kItemTypeSubtotal || type == kItemTypePayment || TargIsBlank(t, i))
            continue;
        // On a credit a blank quantity is -1 and the signs still work out: a member of -2 in a
        // blank group set to -3 becomes -2 * -3 / -1 = -6. A blank member gets a written quantity
        // here.
        m.quantity = BalDivide(BalMultiplyQnty(m.quantity.IsEmpty() ? unit : m.quantity, newQty), oldQty);
        if (type == kItemTypeService || type == kItemTypeInventory || type == kItemTypeNonInventory ||
            type == kItemTypeOtherCharge || type == kItemTypeDiscount)
            m.amount = BalMultiply(m.quantity, m.unitPrice);
        if (table)
            TableRedrawRow(table, int32_t(i - firstItemLine(t)));
    }
}

// A typed amount: the unit price (or quantity) follows.
void amountChanged(FormWord row, TEditTable& r, TEditType& edit, PeloraTable* table) {
    TransType& t = *edit.newT;
    const int16_t line = typedLine(t, row);
    if (line == 0)
        return;
    Target& l = t.targs[size_t(line)];
    const int16_t type = typeOf(r.item);
    if (type == kItemTypeService || type == kItemTypeInventory || type == kItemTypeNonInventory ||
        type == kItemTypeOtherCharge) {
        // The typed amount stands and another figure gives way. A percent price drops the
        // quantity. A blank quantity makes the price the amount, so -40.00 on a credit gives
        // 40.00. A zero quantity is worked out, 50.00 at 10.00 giving 5; otherwise 60.00 for 4
        // gives a price of 15.00. With quantity and price both zero no figure can be worked out,
        // so the amount returns to zero.
        if (r.unitPrice.IsPercent())
            r.qnty = QuantityType();
        else if (r.qnty.IsEmpty())
            r.unitPrice = PurchIsCredit(edit) ? BalNegate(r.debit) : r.debit;
        else if (IsZero(r.qnty) && IsZero(r.unitPrice))
            r.debit = zeroMoney();
        else if (IsZero(r.qnty))
            r.qnty = BalDivide(r.debit, r.unitPrice);
        else
            r.unitPrice = BalDivide(r.debit, r.qnty);
    }
    // Item types outside the test above arrive here with the typed amount and their quantity and
    // price untouched.
    l.quantity = r.qnty;
    l.unitPrice = r.unitPrice;
    l.amount = r.debit;
    if (table) {
        TableFillFields(table);
        TableRedrawFields(table, (1 << ItemColumn::kQuantity) | (1 << ItemColumn::kCost), int32_t(row));
    }
}

void itemCellChanged(PeloraTable* table, FormWord row, int16_t column, PurchTblForm& form, TEditType& edit) {
    TEditTable* r = PurchTblOpenRow(table);
    if (!r)
        return;
    TransType& t = *edit.newT;
    switch (column) {
    case ItemColumn::kItem:
        if (!itemChosen(table, row, *r, form, edit))
            return;
        TableRedrawFields(table, 0x3E, int32_t(row));
        // A chosen item passes through the same calculation as a typed quantity, which turns its
        // new price into an amount.
        figuresChanged(row, *r, edit, table);
        break;
    case ItemColumn::kQuantity:
    case ItemColumn::kCost:
        figuresChanged(row, *r, edit, table);
        break;
    case ItemColumn::kAmount:
        amountChanged(row, *r, edit, table);
        break;
    case ItemColumn::kBillable:
        PurchasesTableBillableChanged(*r);
        TableRedrawFields(table, 1 << ItemColumn::kBillable, int32_t(row));
        break;
    default:
        break;
    }
    SetupBillableField(table, ItemColumn::kBillable, r, nullptr, nullptr, true);
    PurchTblItemRecalc(form, edit, r, table);
    // The recalculation copies only amount and item from the open row, so the billable mark is
    // written to the line here.
    if (const int16_t line = lineOfRow(t, row); column == ItemColumn::kBillable && line > 0)
        t.targs[size_t(line)].isReimb = r->billable;
}

bool emptyItemRow(const TEditTable& row) {
    // A row with nothing but a billable mark or a doc still counts as empty.
    return row.item == 0 && IsZero(row.unitPrice) && IsZero(row.qnty) && IsZero(row.debit) && row.clas == 0 &&
           row.name == 0 && row.memo.isEmpty();
}

} // namespace

PurchItemValues PurchItemPurchaseValues(const Item& item) {
    PurchItemValues v;
    // Inventory posts to its invAccnt and a passed-through item to its cogsAccnt, both at cost;
    // everything else uses postAccnt and the sales price.
    if (buysAtCost(item)) {
        v.accnt = item.type == kItemTypeInventory ? item.invAccnt : item.cogsAccnt;
        v.unitPrice = costOf(item);
        v.memo = item.purchaseDesc;
    } else {
        v.accnt = item.postAccnt;
        v.unitPrice = priceOf(item);
        v.memo = item.desc;
    }
    // The group's description goes on its end line and would otherwise stand there twice, above
    // and below the members.
    if (item.type == kItemTypeGroup)
        v.memo = QString();
    return v;
}

// Types not named here, such as a subtotal, keep the amount they have. The result is left in the
// row, and the caller copies it to the line.
void UpdateItemCalcFields(const TEditType& edit, TEditTable& row) {
    const int16_t type = typeOf(row.item);
    if (type == kItemTypeService || type == kItemTypeInventory || type == kItemTypeNonInventory ||
        type == kItemTypeOtherCharge || type == kItemTypeDiscount)
        row.debit = BalMultiply(row.qnty.IsEmpty() ? unitQty(edit) : row.qnty, row.unitPrice);
}

int16_t PurchTblGetNumItemLines(const TransType& trans, int16_t line) {
    if (line < 1 || line > trans.lastTarg || typeOf(trans.targs[size_t(line)].item) != kItemTypeGroup)
        return 1;
    return int16_t(groupEnd(trans, line) - line + 1);
}

int16_t PurchTblGetNumToDel(const TransType& trans, int16_t line) {
    if (line < 1 || line > trans.lastTarg)
        return 0;
    const Target& t = trans.targs[size_t(line)];
    const Item* item = PurchLists().item(t.item);
    const int16_t type = typeOf(t.item);
    if (TargIsBlank(trans, line) || type == kItemTypeEndOfGroup)
        return 0;
    const int16_t own = item && !(buysAtCost(*item) ? item->purchaseDesc : item->desc).isEmpty() ? 1 : 0;
    if (type != kItemTypeGroup)
        return own;
    int16_t i = int16_t(line + 1);
    while (i <= trans.lastTarg && trans.targs[size_t(i)].item != kBuiltInGroupItemRecNum)
        ++i;
    return int16_t(own + 1 + (i - line - 1));
}

int32_t PurchTblGetTableFormat(const TEditType& edit, const Target& line, int16_t column) {
    const int16_t type = typeOf(line.item);
    const bool credit = PurchIsCredit(edit);
    const auto in = [type](std::initializer_list<int16_t> types) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    switch (column) {
    case ItemColumn::kItem:
        return type == kItemTypeEndOfGroup ? kItemCellUnavailable : 0;
    case ItemColumn::kQuantity:
        // A credit's format is 2048 + 4, the quantity's with the negated bit, because a credit's
        // quantities are held negative, as in unitQty.
        if (in({0, 1, 3, 5, 7}))
            return int32_t(credit ? kFormatCreditQuantity : kFormatQuantity);
        return in({6, 8, 9, 12}) ? kItemCellUnavailable : 0;
    case ItemColumn::kCost:
        if (in({0, 1, 3, 5, 8, 9}))
            return int32_t(kFormatCost);
        return in({6, 7, 12}) ? kItemCellUnavailable : 0;
    case ItemColumn::kAmount:
        if (in({0, 1, 3, 5, 6, 9, 12}))
            return credit ? int32_t(kFormatNegated) : 0;
        return type == kItemTypeGroup ? kItemCellUnavailable : 0;
    default:
        return 0;
    }
}

void PurchTblRefreshItemAccnts(TEditType& edit) {
    if (!edit.newT)
        return;
    TransType& t = *edit.newT;
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        Target& line = t.targs[size_t(i)];
        const Item* item = line.item ? PurchLists().item(line.item) : nullptr;
        if (!item)
            continue;
        int16_t accnt = 0;
        if (item->type == kItemTypeService || item->type == kItemTypeNonInventory ||
            item->type == kItemTypeOtherCharge)
            accnt = item->isPassedThru ? item->cogsAccnt : item->postAccnt;
        else if (item->type == kItemTypeInventory)
            accnt = item->invAccnt;
        // Groups, subtotals and other types arrive with 0 and keep the account they have, as does
        // an item with no account set.
        if (accnt != 0)
            line.accnt = accnt;
    }
}

void PurchTblItemRecalc(PurchTblForm& form, TEditType& edit, const TEditTable* row, PeloraTable* table) {
    if (!edit.newT)
        return;
    TransType& t = *edit.newT;
    const int16_t first = firstItemLine(t);
    // The open row is newer than its line until it is stored, so its amount and item go into the
    // line first; otherwise the recalculation would work from the old ones.
    if (row && table) {
        if (const int16_t line = lineOfRow(t, table->textRow)) {
            t.targs[size_t(line)].amount = row->debit;
            t.targs[size_t(line)].item = row->item;
        }
    }
    InvRecalcType calc(false);
    for (int16_t i = first; i <= t.lastTarg; ++i) {
        // AddTarg stands first in the test so that it runs for each item line even without a
        // table. The lines go through one calculation in order, starting at the first item line.
        if (!calc.AddTarg(t, uint32_t(i)) || !table)
            continue;
        // The open row is a copy: its amount has to change along with the line's, or storing the
        // row would put the old amount back.
        if (TEditTable* open = PurchTblOpenRow(table); open && i - first == table->textRow) {
            open->debit = t.targs[size_t(i)].amount;
            TableRedrawFields(table, 1 << ItemColumn::kAmount, table->textRow);
        } else {
            TableRedrawRow(table, int32_t(i - first));
        }
    }
    PurchTblUpdateTotals(form, edit, false, false);
}

// Row and data change their meaning with the message: validation passes its packed word as row and
// a pointer to the value as data, a key message passes the column as row, and the blank cells
// message passes a pointer to the flags as row.
FormWord PurchTblItemProcSwitch(PeloraTable* table, int16_t message, FormWord row, FormWord data,
                                PurchTblForm& form, TEditType& edit) {
    // For a buffer that pays bills only the set-up message gets through. The others answer 0, the
    // row count among them.
    if (!edit.newT || (paysBills(edit) && message != TableMsg::kBuild))
        return 0;
    TransType& t = *edit.newT;
    switch (message) {
    case TableMsg::kRowCount:
        return PurchTblItemCount(t);
    case TableMsg::kReadRow:
        if (TEditTable* r = PurchTblRowOf(data); r && lineOfRow(t, row)) {
            const Target& line = t.targs[size_t(lineOfRow(t, row))];
            PurchLineToRow(line, *r);
            // These two quantities travel in the row's own fields, and storing the row writes them
            // back to the line. The two directions must stay paired.
            r->expectedQty = line.workBal2;
            r->receivedQty = line.workBal3;
        }
        return TableMsg::kRowHasBlankCells;
    case TableMsg::kValidateChoice:
        return validateItemCell(table, row, reinterpret_cast<const FormFieldValue*>(data), edit);
    case TableMsg::kStoreRow:
        if (const TEditTable* r = PurchTblRowOf(data); r && lineOfRow(t, row)) {
            Target& line = t.targs[size_t(lineOfRow(t, row))];
            PurchRowToLine(*r, line);
            line.workBal2 = r->expectedQty;
            line.workBal3 = r->receivedQty;
        }
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        return insertItemRows(row, data, form, edit);
    case TableMsg::kRowOpened:
        setupItemRow(edit, table, lineOfRow(t, row));
        return 0;
    case TableMsg::kValueChanged:
        itemCellChanged(table, row, int16_t(data), form, edit);
        return 0;
    case TableMsg::kCellFormat:
        if (const int16_t line = lineOfRow(t, row))
            return PurchTblGetTableFormat(edit, t.targs[size_t(line)], int16_t(data));
        return 0;
    case TableMsg::kDeleteRows:
        return deleteItemRows(table, row, data, form, edit);
    case TableMsg::kBuild: {
        const int16_t failed = TableSetOffsets(table, int32_t(row), itemBindings());
        if (failed == 0) {
            TableSetDefaultColumnView(table, ItemColumn::kItem,
                                      PrefGetPref()->inventory() ? kItemViewInventory : kItemViewNoInventory);
        }
        return failed;
    }
    case TableMsg::kRowEmpty:
        if (const TEditTable* r = PurchTblRowOf(data))
            return emptyItemRow(*r) ? 1 : 0;
        return 0;
    case kMsgRowsOfLine:
        return PurchTblGetNumToDel(t, lineOfRow(t, row));
    case TableMsg::kKey:
        // In the memo cell Return moves down a row and the backward Return up, unless Return is Tab.
        if (auto* const* key = reinterpret_cast<FormKeyRecord* const*>(data);
            row == ItemColumn::kMemo && key && *key && !PrefGetPref()->crIsTab()) {
            // The key is changed in place, so whoever sent the message goes on with an arrow key.
            if ((*key)->key == FormKey::kReturn)
                (*key)->key = FormKey::kDownArrow;
            else if ((*key)->key == FormKey::kBackReturn)
                (*key)->key = FormKey::kUpArrow;
        }
        return 0;
    case TableMsg::kBlankCells:
        SetupBillableField(nullptr, ItemColumn::kBillable, PurchTblRowOf(data), nullptr,
                           reinterpret_cast<uint32_t*>(row), false);
        return 0;
    default:
        return 0;
    }
}
