/*
 * Rewrites what refers to a payroll item when it is merged into another: standing entries of
 * employee records and the template, year-to-date lists and posted lines.
 * PayItemMergeStandingItems picks the fields by the kept item's kind, and both the template and
 * the employee route go through it. movedAccount decides where a line's account goes; the
 * closing-date check and the line walk share it, so they agree on which lines change account. The
 * check has to run before PayItemMergeLines, because after the walk the lines no longer name the
 * merged item and it would find nothing to test.
 */
#include "payroll/items/PayItemMerge.h"

#include "core/base/Progress.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItemList.h"
#include "payroll/items/PayItemYTD.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRipple.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

constexpr int kCustomSlots = 10;

BalType zeroMoney() {
    return BalCreate(kBalPositive, 0, 0);
}

// Removes entry k of the first count, moving the later ones up and clearing the freed last one.
template <class E, size_t N>
void removeEntry(E (&entries)[N], int16_t& count, int k) {
    // The count is clamped to the array, and k must lie below it. With n = 3 and k = 0, entries 1
    // and 2 move to 0 and 1, and entry 2 is cleared.
    const int n = std::clamp<int>(count, 0, int(N));
    std::move(entries + k + 1, entries + n, entries + k);
    entries[n - 1] = E();
    entries[n - 1].amount = zeroMoney();
    entries[n - 1].limit = zeroMoney();
    --count;
}

// Gives the index of the first entry naming the item, or -1; entries beyond the count are ignored
// even if they still hold an item.
template <class E, size_t N>
int findEntry(const E (&entries)[N], int16_t count, int16_t item) {
    const int n = std::clamp<int>(count, 0, int(N));
    for (int k = 0; k < n; ++k) {
        if (entries[k].payItem == item) {
            return k;
        }
    }
    return -1;
}

// Renames duplicates too and leaves rates, limits and the count alone, so it merges nothing if the
// new item is already present.
template <class E, size_t N>
bool renameEntries(E (&entries)[N], int16_t count, int16_t from, int16_t into) {
    bool changed = false;
    const int n = std::clamp<int>(count, 0, int(N));
    for (int k = 0; k < n; ++k) {
        if (entries[k].payItem == from) {
            entries[k].payItem = into;
            changed = true;
        }
    }
    return changed;
}

// A plain rename is enough while the kept item is absent. Once it is present, the merged entries
// are folded into it so that the record does not list the kept item twice.
bool mergeHourly(TFPEmpType& r, int16_t into, int16_t from) {
    if (findEntry(r.hourlyPayItems, r.numHourlyPayItems, into) < 0) {
        return renameEntries(r.hourlyPayItems, r.numHourlyPayItems, from, into);
    }
    bool changed = false;
    // Removing an entry shifts the later ones, so both indexes are looked up afresh on each pass.
    for (int k = findEntry(r.hourlyPayItems, r.numHourlyPayItems, from); k >= 0;
         k = findEntry(r.hourlyPayItems, r.numHourlyPayItems, from)) {
        TFEmpPayItem& survivor = r.hourlyPayItems[findEntry(r.hourlyPayItems, r.numHourlyPayItems, into)];
        // A kept entry without a rate takes the merged one's rate and limit.
        if (IsZero(survivor.amount)) {
            // With a kept rate of zero and a merged rate of 15.00, the kept entry ends at 15.00
            // with the merged limit. With a kept rate of 12.00 it stays at 12.00 and the merged
            // rate is dropped.
            survivor.amount = r.hourlyPayItems[k].amount;
            survivor.limit = r.hourlyPayItems[k].limit;
        }
        removeEntry(r.hourlyPayItems, r.numHourlyPayItems, k);
        changed = true;
    }
    return changed;
}

// The merged entry is dropped only if the record holds the kept item at exactly its default amount
// and limit. Otherwise it is renamed with its own amount, so a kept item standing at a different
// amount can end up listed twice, each entry with its own figures.
bool mergeCustom(TFPEmpType& r, int16_t into, int16_t from, const PayItemType& kept) {
    const int n = std::clamp<int>(r.numCustomPayItems, 0, kCustomSlots);
    const bool same = std::any_of(r.customPayItems, r.customPayItems + n, [&](const TFEmpPayItem& e) {
        return e.payItem == into && BalCompare(e.amount, kept.defaultAmount) == 0 &&
               BalCompare(e.limit, kept.payLimit) == 0;
    });
    if (!same) {
        return renameEntries(r.customPayItems, r.numCustomPayItems, from, into);
    }
    bool changed = false;
    for (int k = findEntry(r.customPayItems, r.numCustomPayItems, from); k >= 0;
         k = findEntry(r.customPayItems, r.numCustomPayItems, from)) {
        removeEntry(r.customPayItems, r.numCustomPayItems, k);
        changed = true;
    }
    return changed;
}

bool replaceItem(int16_t& field, int16_t from, int16_t into) {
    if (field != from) {
        return false;
    }
    field = into;
    return true;
}

// The accounts a line of the kept kind moves between: expense, liability or both. A line never moves to
// no account: one the kept item lacks leaves it where it is.
int16_t movedAccount(int16_t account, const PayItemType& merged, const PayItemType& kept) {
    const int16_t kind = kept.payItemType;
    const bool expense = kind == kPayKindCoContrib || (kind >= kPayKindHourly && kind <= kPayKindAddition);
    const bool liability = kind == kPayKindCoContrib || kind == kPayKindDeduction;
    // Expense is tried before liability, which matters for company contributions, the one kind
    // that uses both. If the merged item has expense account 40 and the kept one 55, a line on 40
    // goes to 55 and a line on 41 stays.
    if (expense && account == merged.expenseAccount && merged.expenseAccount != 0 &&
        kept.expenseAccount != 0) {
        return kept.expenseAccount;
    }
    if (liability && account == merged.liabilityAccount && merged.liabilityAccount != 0 &&
        kept.liabilityAccount != 0) {
        return kept.liabilityAccount;
    }
    return account;
}

std::vector<uint32_t> linesOf(store::TFCoreDataAccess& connection, int16_t item) {
    DatabaseDBKeyWithRecNum cursor(connection, QStringLiteral("targs"));
    cursor.predicates << store::Predicate::format(QStringLiteral("payItem == %d"), {int(item)});
    std::vector<uint32_t> numbers;
    while (cursor.Step() == 0) {
        numbers.push_back(cursor.GetRecNum());
    }
    return numbers;
}

} // namespace

bool PayItemMergeStandingItems(TFPEmpType& r, int16_t into, int16_t from, const PayItemType& kept,
                               bool taxes) {
    switch (kept.payItemType) {
    case kPayKindHourly:
        return mergeHourly(r, into, from);
    case kPayKindCommission:
    case kPayKindAddition:
    case kPayKindDeduction:
    case kPayKindCoContrib:
        return mergeCustom(r, into, from, kept);
    case kPayKindStateTax:
        return taxes && replaceItem(r.payItemSWH, from, into);
    case kPayKindSDI:
        return taxes && replaceItem(r.payItemSDI, from, into);
    case kPayKindSUI:
        return taxes && replaceItem(r.payItemSUI, from, into);
    case kPayKindLocal: {
        if (!taxes) {
            return false;
        }
        // Both local tax slots have to be replaced. The second call stands before the || so that
        // it still runs when the first slot has already changed.
        bool changed = replaceItem(r.localTaxPayItems[0].payItem, from, into);
        changed = replaceItem(r.localTaxPayItems[1].payItem, from, into) || changed;
        return changed;
    }
    default:
        return false;
    }
}

// Passing false for taxes leaves the state and local tax fields alone. The change is made in
// memory, and the caller has to store the template.
bool PayItemMergeTemplate(TFPEmpType& record, int16_t into, int16_t from, const PayItemType& kept) {
    return PayItemMergeStandingItems(record, into, from, kept, false);
}

bool PayItemMergeIntoEmployee(store::TFCoreDataAccess& connection, int16_t employee, TFPEmpType& record,
                              int16_t into, int16_t from, const PayItemType& kept) {
    if (PayItemMergeStandingItems(record, into, from, kept, true) &&
        !TFPWriteEmpData(connection, &record, employee)) {
        return false;
    }
    const Prefs* prefs = PrefGetPref();
    if (!prefs) {
        return true;
    }
    for (const ExtraDataRef& slot : prefs->YTDRefs()) {
        if (slot.year == 0) {
            continue;
        }
        // DeletePayItemYTD returns true only when it moved figures to the kept item, so lists that
        // never held the merged item are not written again.
        auto list = ReadPayItemYTDList(connection, slot.recNum, employee);
        if (list && DeletePayItemYTD(*list, from, into) && !WritePayItemYTDList(connection, *list)) {
            return false;
        }
    }
    return true;
}

bool PayItemMergeClosingDateAllows(store::TFCoreDataAccess& connection, int16_t from,
                                   const PayItemType& merged, const PayItemType& kept) {
    std::optional<DateType> earliest;
    for (uint32_t recNum : linesOf(connection, from)) {
        Target line;
        // A line that merely changes its item name does not count here; only one whose account
        // would move can bring the closing date into play.
        if (TargetForRecNum(connection, recNum, line, true) &&
            movedAccount(line.accnt, merged, kept) != line.accnt && (!earliest || line.date < *earliest)) {
            earliest = line.date;
        }
    }
    if (!earliest) {
        return true;
    }
    const QDate date = DateToQDate(*earliest);
    return PasswordTransAvailable(6, 0, date, date);
}

bool PayItemMergeLines(store::TFCoreDataAccess& connection, int16_t from, const PayItemType& merged,
                       int16_t into, const PayItemType& kept) {
    // The record numbers first: the walk changes the very lines the query selects.
    for (uint32_t recNum : linesOf(connection, from)) {
        TargChange change(connection, recNum);
        // The number list was taken beforehand, so the line is tested again and skipped if it no
        // longer names the merged item.
        if (change.before.payItem != from) {
            continue;
        }
        change.after.payItem = into;
        const int16_t account = movedAccount(change.before.accnt, merged, kept);
        // The amount is taken off the old account while change.after still carries it, then added
        // with the new one. Setting the account before the first call would take the amount off
        // the wrong account.
        if (account != change.before.accnt) {
            // The year-to-date lists are folded per employee; only the account balances move here.
            RippleTarg(connection, change.after, false);
            change.after.accnt = account;
            RippleTarg(connection, change.after, true);
        }
        if (!change.Save(connection)) {
            return false;
        }
        Percent(1);
    }
    return true;
}
