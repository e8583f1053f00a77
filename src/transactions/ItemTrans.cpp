/*
 * Moves transaction lines from one item to another and answers the items list's hooks.
 * ItemMoveLines gathers record numbers, rewrites each line, then reopens the adjustments it
 * touched so that a doubled item becomes one line. The hooks that work on records first turn the
 * list's connection into the company's data connection, and a static initializer installs them
 * all.
 */
#include "transactions/ItemTrans.h"

#include "lists/EdListCompanyStore.h"
#include "lists/EdListDocument.h"
#include "lists/ItemRules.h"
#include "records/RecordIO.h"
#include "transactions/TransEdit.h"
#include "transactions/TransQueries.h"
#include "transactions/TransRecord.h"
#include "transactions/TransRipple.h"
#include "transactions/TransType.h"

#include <set>
#include <vector>

namespace {

constexpr int16_t kItemAdjustmentView = 18;

// A null argument falls back to the current store's utility connection. The result is null when
// there is no current store or the connection is not a company connection, so callers test it
// before use.
TFConnection* accessOf(EdListConnection* c) {
    if (!c) {
        EdListDocumentStore* current = EdListCurrentStore();
        c = current ? &current->utilityConnection() : nullptr;
    }
    auto* company = dynamic_cast<EdListCompanyConnection*>(c);
    return company ? &company->access() : nullptr;
}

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
        if (t.numAccntTargs > 0) {
            --t.numAccntTargs;
        }
        return t.DeleteTargs(i, 1);
    }
    return false;
}

} // namespace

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
        // The set holds each adjustment once, so two moved lines with master 40 lead to one edit.
        // Combining waits until the lines are saved, since combineLines looks for the pair by
        // `to`.
        if (change.before.view == kItemAdjustmentView) {
            adjustments.insert(uint32_t(change.before.master));
        }
    }
    for (uint32_t master : adjustments) {
        std::unique_ptr<TEditType> edit = NewTEditType();
        // An adjustment that cannot be read stays as it is.
        if (!FillTEditBuffer(connection, master, *edit, 1, false)) {
            continue;
        }
        // RecordTrans runs only when two lines were combined; a result of zero or less ends the
        // move with false.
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
        TFConnection* access = accessOf(c);
        if (!access) {
            return false;
        }
        const bool ok = TransUpdateItemAccnt(*access, item, newAccnt, oldAccnt, which);
        // The balances moved through the engine's own copies: the list reads the accounts again.
        c->clearElementCache();
        return ok;
    };
    hooks.updateItemVendor = [](EdListConnection* c, int16_t item, int16_t vendor) {
        TFConnection* access = accessOf(c);
        if (!access) {
            return false;
        }
        const bool ok = TransUpdateItemVendor(*access, item, vendor);
        // Reached whether or not the update succeeded, as the result is only returned afterwards.
        c->clearElementCache();
        return ok;
    };
    hooks.mergeItemLines = [](EdListConnection* c, int16_t from, int16_t to) {
        TFConnection* access = accessOf(c);
        return access && ItemMoveLines(*access, from, to);
    };
    hooks.totalLines = [](EdListConnection*) { return GetTotalTargets(); };
}

namespace {
// Initializing this constant runs the registration during static initialization, so ItemHooks()
// has to be usable that early.
const bool registered = [] {
    TransRegisterItemHooks();
    return true;
}();
} // namespace
