/*
 * Does the transaction side of changes to items: recording quantity adjustments, turning an item
 * into an inventory item and merging one item into another. The items list reaches this code
 * through hooks registered at program start; each hook that changes lines first gets the store
 * behind the list connection and answers false without one. Line walks collect record numbers
 * first, then load and save one line at a time. The conversion and the adjustment hook share one
 * path for recording an adjustment, and hooks that can move balances clear the list's cached
 * elements afterwards.
 */
#include "transactions/actions/ItemTrans.h"

#include "core/base/AppServices.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/ItemRules.h"
#include "records/RecordIO.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRipple.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransView.h"

#include <optional>
#include <set>
#include <vector>

namespace {

constexpr int16_t kItemAdjustmentView = 18;

// Adds the second line of `to` into the first one; true when the adjustment changed.
bool combineLines(TransType& t, int16_t to) {
    int16_t first = -1;
    for (int16_t i = 0; i < t.NumTargs(); ++i) {
        if (t.targs[size_t(i)].item != to) {
            continue;
        }
        if (first < 0) {
            first = i;
            continue;
        }
        Target& a = t.targs[size_t(first)];
        Target& b = t.targs[size_t(i)];
        a.amount = BalAdd(a.amount, b.amount);
        a.quantity = BalAdd(a.quantity, b.quantity);
        b.amount = BalType();
        // The count of account lines has to shrink along with the deleted line, but not below
        // zero.
        if (t.numAccntTargs > 0) {
            --t.numAccntTargs;
        }
        // Returns after one pair, so a third line of the same item would stay separate.
        return t.DeleteTargs(i, 1);
    }
    return false;
}

// The record numbers of the item's lines (taken before a walk changes them); `posting` only those that post.
std::vector<uint32_t> itemLineNums(TFConnection& connection, int16_t item, bool posting) {
    DatabaseDBKeyWithRecNum cursor(connection, QStringLiteral("targs"));
    cursor.predicates << store::Predicate::format(QStringLiteral("itemMO.recNum == %d"), {qint64(item)});
    if (posting) {
        cursor.predicates << store::Predicate::format(QStringLiteral("noPost == NO"));
    }
    SetTargOrder(cursor, kTargOrderAccnt, true);
    std::vector<uint32_t> lines;
    while (cursor.Step() == 0) {
        lines.push_back(cursor.GetRecNum());
    }
    return lines;
}

} // namespace

// Builds a transaction with one item line in memory and records it. Gives -1 when the buffer or
// the line cannot be made, otherwise what RecordTrans answers; callers take a result above zero as
// success.
int32_t CreateSimpleQtyTrans(TFConnection& connection, int16_t view, DateType date, int16_t sourceAccnt,
                             int16_t lineAccnt, int16_t item, const BalType& qty, const BalType& value,
                             int16_t name, const QString& memo, bool flag) {
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!edit) {
        return -1;
    }
    SetQtyBaseTrans(*edit, view, date, sourceAccnt, name, memo, 2);
    if (!AddTargToQtyTrans(*edit, lineAccnt, value, qty, item, memo, flag)) {
        return -1;
    }
    return RecordTrans(connection, *edit, false);
}

// Works in two passes: purchase lines move to the asset account first, then the quantities of the
// posting lines are totalled and a shortage is made up by one adjustment. The second pass does not
// start unless every line of the first was saved.
bool ItemConvertLines(TFConnection& connection, int16_t item, int16_t asset, int16_t equity,
                      const QString& memo) {
    bool allSaved = true;
    for (uint32_t recNum : itemLineNums(connection, item, false)) {
        TargChange change(connection, recNum);
        // Lines that are not purchases keep their account, and lines already on the asset account
        // are skipped, so their balances are not moved twice.
        if (change.before.item != item || !TEditViewIsPurchase(change.before.view) ||
            change.after.accnt == asset) {
            continue;
        }
        // The line has to leave the old account's balances while it still names that account, and
        // enter the new one's after the change.
        RippleOut(connection, change.after);
        change.after.accnt = asset;
        RippleIn(connection, change.after);
        // Save stands first in the expression so that it still runs after an earlier line has
        // failed; the failure is remembered for the check below.
        allSaved = change.Save(connection) && allSaved;
    }
    if (!allSaved) {
        return false;
    }
    // What the lines sold and bought so far: a sale short of stock leaves the item below zero.
    BalType sum;
    sum.SetZeroQty();
    const BalType one = QntyCreate(kBalPositive, 1, 0, false);
    std::optional<DateType> earliest;
    const std::vector<uint32_t> posting = itemLineNums(connection, item, true);
    DoWorking(qint64(posting.size()), 1, AppServices::localizedString(QStringLiteral("WS_ITEMINUSE")));
    for (uint32_t recNum : posting) {
        Percent(1);
        Target line;
        if (!TargetForRecNum(connection, recNum, line, false) || line.item != item) {
            continue;
        }
        BalType q = line.quantity;
        // A line without a quantity counts as one unit, negative when amount and unit price differ
        // in sign: amount -50 at price 50 counts as -1, amount 50 at price 50 as 1.
        if (q.IsEmpty()) {
            q = line.amount.IsNegative() != line.unitPrice.IsNegative() ? BalNegate(one) : one;
        }
        sum = BalAdd(sum, q);
        if (!earliest || line.date < *earliest) {
            earliest = line.date;
        }
    }
    // The loop above skips lines but does not return, so the progress display opened before it is
    // closed on every path.
    EndWorking();
    // No adjustment is needed without posting lines or when the total is zero or more. With
    // quantities 5 and -8 the total is -3, so 3 units are added at zero value, dated the day
    // before the earliest line.
    if (!earliest || !sum.IsNegative() || IsZero(sum)) {
        return true;
    }
    BalType value;
    value.SetZeroDollar();
    // The adjustment is dated before the item's lines; the date proposed for new transactions stays.
    const DateType proposed = TransServices().newTransDate();
    const bool made = CreateSimpleQtyTrans(connection, kItemAdjustmentView, DateAdd(*earliest, -1), equity,
                                           asset, item, BalNegate(sum), value, 0, memo, false) > 0;
    TransServices().setNewTransDate(proposed);
    return made;
}

// Saves the new item on each line, then tidies the adjustments touched, since one that listed both
// items now has two lines for the same item. Accounts and amounts stay as they are in the first
// walk, so it needs no ripple of balances.
bool ItemMoveLines(TFConnection& connection, int16_t from, int16_t to) {
    // The record numbers first: the walk changes the very lines the query selects.
    DatabaseDBKeyWithRecNum cursor(connection, QStringLiteral("targs"));
    cursor.predicates << store::Predicate::format(QStringLiteral("itemMO.recNum == %d"), {qint64(from)});
    SetTargOrder(cursor, kTargOrderAccnt, true);
    std::vector<uint32_t> lines;
    while (cursor.Step() == 0) {
        lines.push_back(cursor.GetRecNum());
    }
    std::set<uint32_t> adjustments;
    for (uint32_t recNum : lines) {
        TargChange change(connection, recNum);
        if (change.before.item != from) {
            continue;
        }
        change.after.item = to;
        if (!change.Save(connection)) {
            return false;
        }
        if (change.before.view == kItemAdjustmentView) {
            // A set, so an adjustment with several moved lines is handled once, after all its
            // lines are saved.
            adjustments.insert(uint32_t(change.before.master));
        }
    }
    for (uint32_t master : adjustments) {
        std::unique_ptr<TEditType> edit = NewTEditType();
        // An adjustment that cannot be read stays as it is.
        if (!FillTEditBuffer(connection, master, *edit, 1, false)) {
            continue;
        }
        // Recorded again only when two lines were really combined; other adjustments keep what the
        // first walk saved.
        if (combineLines(*edit->newT, to) && RecordTrans(connection, *edit, false) <= 0) {
            return false;
        }
    }
    return true;
}

void TransRegisterItemHooks() {
    ItemHookTable& hooks = ItemHooks();
    hooks.updateItemAccnt = [](EdListConnection* c, int16_t item, int16_t newAccnt, int16_t oldAccnt,
                               int16_t which) {
        TFConnection* access = EdListStoreAccess(c);
        if (!access) {
            return false;
        }
        const bool ok = TransUpdateItemAccnt(*access, item, newAccnt, oldAccnt, which);
        // The balances moved through the engine's own copies: the list reads the accounts again.
        c->clearElementCache();
        return ok;
    };
    hooks.updateItemVendor = [](EdListConnection* c, int16_t item, int16_t vendor) {
        TFConnection* access = EdListStoreAccess(c);
        if (!access) {
            return false;
        }
        const bool ok = TransUpdateItemVendor(*access, item, vendor);
        c->clearElementCache();
        return ok;
    };
    hooks.mergeItemLines = [](EdListConnection* c, int16_t from, int16_t to) {
        TFConnection* access = EdListStoreAccess(c);
        return access && ItemMoveLines(*access, from, to);
    };
    hooks.totalLines = [](EdListConnection*) { return GetTotalTargets(); };
    hooks.adjustQuantity = [](EdListConnection* c, DateType date, int16_t equity, int16_t asset, int16_t item,
                              const BalType& qty, const BalType& value, const QString& memo) {
        TFConnection* access = EdListStoreAccess(c);
        if (!access) {
            return false;
        }
        // The equity account becomes the source of the transaction and the asset account goes on
        // the item line.
        const bool ok = CreateSimpleQtyTrans(*access, kItemAdjustmentView, date, equity, asset, item, qty,
                                             value, 0, memo, false) > 0;
        c->clearElementCache();
        return ok;
    };
    hooks.convertToInventory = [](EdListConnection* c, int16_t item, int16_t asset, int16_t equity,
                                  const QString& memo) {
        TFConnection* access = EdListStoreAccess(c);
        if (!access) {
            return false;
        }
        const bool ok = ItemConvertLines(*access, item, asset, equity, memo);
        c->clearElementCache();
        return ok;
    };
}

namespace {
const bool registered = [] {
    TransRegisterItemHooks();
    return true;
}();
} // namespace
