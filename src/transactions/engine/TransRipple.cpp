/*
 * Keeps account and name balances in step with stored lines by subtracting a line's old effect and
 * adding its new one. RippleOut and RippleIn cover the line's account and the cost lines computed
 * from its item, while TargAffectNameBal handles the name separately, so a caller changing a name
 * must use that one. The item updates run inside a store transaction: they gather the line
 * numbers, change and save each line, and let endWalk commit everything or nothing.
 * MasterUpdateRep touches headers alone and moves no balance.
 */
#include "transactions/engine/TransRipple.h"

#include "core/base/Progress.h"
#include "records/RecordIO.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"

namespace {

// A balance that was not set yet reads as a default BalType, so the first ripple needs no special
// case.
BalType balanceOf(const TFBalTypeRef& ref) {
    return ref ? ref->bal() : BalType();
}

// The stored lines of the item, in item order, without payroll lines.
std::vector<uint32_t> itemLines(TFConnection& connection, int16_t item) {
    // The numbers are collected before the caller changes a line, so rewriting lines cannot
    // disturb the cursor that finds them.
    DatabaseDBKeyWithRecNum cursor(connection, QStringLiteral("targs"));
    cursor.predicates << store::Predicate::format(QStringLiteral("itemMO.recNum == %d"), {int(item)})
                      << store::Predicate::format(QStringLiteral("hasPayItem == NO"), {});
    SetTargOrder(cursor, kTargOrderItem, true);
    std::vector<uint32_t> numbers;
    while (cursor.Step() == 0) {
        numbers.push_back(cursor.GetRecNum());
    }
    return numbers;
}

bool endCommitted(TFConnection& connection) {
    // The level has to be read before EndTransaction, which closes this level. Inside an enclosing
    // transaction the list copies stay, because the outer work still relies on the balances
    // changed in them.
    const bool outermost = connection.transactionNestingLevel() == 1;
    const bool ok = !store::EndTransaction(connection, true).isSet();
    if (outermost) {
        TransDropListCopies(connection);
    }
    return ok;
}

// Commits what the walk wrote when every line was written; otherwise nothing of it is kept.
bool endWalk(TFConnection& connection, bool allSaved) {
    if (allSaved) {
        return endCommitted(connection);
    }
    // The rippled balances sit in the list copies, so after a rollback at the outermost level they
    // are dropped as well; otherwise later reads would see balances that were not stored.
    const bool outermost = connection.transactionNestingLevel() == 1;
    store::EndTransaction(connection, false);
    if (outermost) {
        TransDropListCopies(connection);
    }
    return false;
}

// A line's cost line as the store transaction sees its item (an item changed in it is read from there).
bool costTarg(TFConnection& connection, const Target& line, int16_t kind, uint32_t recNum, Target& out) {
    return line.item > 0 && InvCostTarg(TransItem(connection, line.item), line, kind, recNum, out);
}

} // namespace

// Posts one amount to one account and marks that account dirty. With a balance of 100 and a line
// of 25, rippling in gives 125 and rippling out gives 75. Non-posting lines, multi-user companies
// and unknown accounts leave everything unchanged.
void RippleTarg(TFConnection& connection, const Target& line, bool in) {
    if (line.noPost || TransServices().isMultiUser()) {
        return;
    }
    Accnt* account = TransAccnt(connection, line.accnt);
    if (!account) {
        return;
    }
    const BalType old = balanceOf(account->endingBal);
    account->endingBal = RecordAmounts::make(in ? BalAdd(old, line.amount) : BalSubtract(old, line.amount));
    TransAccntDirty(connection, line.accnt);
}

// The two cost lines are computed on the fly from the line and its item. Since the item is read at
// the time of the call, rippling out cancels an earlier ripple in as long as the item's cost data
// and accounts are still the same.
void RippleInvTargets(TFConnection& connection, const Target& line, bool in) {
    for (int16_t kind : {int16_t(2), int16_t(3)}) {
        Target virtualLine;
        if (costTarg(connection, line, kind, uint32_t(line.thisTarg), virtualLine)) {
            RippleTarg(connection, virtualLine, in);
        }
    }
}

void RippleOut(TFConnection& connection, const Target& line) {
    RippleTarg(connection, line, false);
    RippleInvTargets(connection, line, false);
}

void RippleIn(TFConnection& connection, const Target& line) {
    RippleTarg(connection, line, true);
    RippleInvTargets(connection, line, true);
}

void RippleOutMemTarg(TFConnection& connection, const Target& line) {
    const Target copy = line;
    RippleOut(connection, copy);
}

// An account whose type is unknown affects no name. The special kind is looked up just for vendors
// on accounts that are not payables.
bool AffectsNameBalance(TFConnection& connection, int16_t nameType, int16_t accnt) {
    const std::optional<int16_t> type = TransAccntType(connection, accnt);
    if (!type) {
        return false;
    }
    if (nameType == 0) {
        return *type == kAccntTypeAR;
    }
    if (nameType == 1) {
        return *type == kAccntTypeAP || TransAccntSpecial(connection, accnt) == kSpecialNeedsVendor;
    }
    return false;
}

bool TargAffectNameBal(TFConnection& connection, const Target& line, DateType date, bool in) {
    if (!TransServices().isMultiUser() && line.name > 0) {
        if (Name* name = TransName(connection, line.name)) {
            BalType amount;
            // When the line does not count for this name, the amount stays empty and the balance
            // keeps its value; the name is then not marked dirty, which spares a needless write.
            if (!line.noPost && AffectsNameBalance(connection, name->type, line.accnt)) {
                amount = line.amount;
            }
            const BalType old = balanceOf(name->endingBal);
            name->endingBal = RecordAmounts::make(in ? BalAdd(old, amount) : BalSubtract(old, amount));
            if (!IsZero(amount)) {
                TransNameDirty(connection, line.name);
            }
        }
    }
    // Year-to-date figures follow the employee on the sibling line, not the line's own name. This
    // part is independent of the checks above, so it also runs for multi-user companies and
    // non-posting lines.
    if ((line.view == 20 || line.view == 22) && !line.isSource && line.siblingName > 0 &&
        TransNameType(connection, line.siblingName) == std::optional<int16_t>(2) && !line.minorPayItem &&
        line.payItem > 0) {
        return TransServices().adjustPayItemYTD(connection, line, date, in);
    }
    return true;
}

// Works in two parts for each line: cost lines that still fall on oldAccnt have their balances
// moved, then the stored line itself is rewritten if its side of the item changed. A failed save
// does not stop the walk, but makes endWalk discard all of it.
bool TransUpdateItemAccnt(TFConnection& connection, int16_t item, int16_t newAccnt, int16_t oldAccnt,
                          int16_t which) {
    store::BeginTransaction(connection);
    bool allSaved = true;
    ForEachLoadedLine(
        connection, itemLines(connection, item), true, [&](const LoadedLines& loaded, uint32_t recNum) {
            Target line;
            // A line that cannot be read is passed over and does not count as a failed save.
            if (!TargetForRecNum(connection, recNum, line, false)) {
                return true;
            }
            if (which == kItemAccntPurchase || which == kItemAccntCogs) {
                Target virtualLine;
                const int16_t kind = which == kItemAccntPurchase ? 2 : 3;
                if (costTarg(connection, line, kind, recNum, virtualLine) && virtualLine.item == item &&
                    virtualLine.accnt == oldAccnt) {
                    // Cost lines are not stored, so moving one means changing two balances. A cost
                    // of 40 leaves oldAccnt and arrives on newAccnt.
                    Target moved = virtualLine;
                    moved.accnt = newAccnt;
                    RippleTarg(connection, virtualLine, false);
                    RippleTarg(connection, moved, true);
                }
            }
            // The side is tested by bits. With kItemAccntCogs (4) both masks, 1 and 2, give 0, so
            // a cost-of-goods change rewrites no stored line and moves balances alone.
            const bool wanted = ((line.isSale && (which & kItemAccntIncome)) ||
                                 (line.isPurchase && (which & kItemAccntPurchase)) ||
                                 (line.view == 18 && (which & kItemAccntPurchase)));
            if (line.accnt != newAccnt && wanted) {
                TargChange change(line);
                change.recNum = recNum;
                if (!line.isSplit) {
                    // A two-line transaction names its other account on its source line.
                    const store::ObjectPtr header = MasterMOForRecNum(connection, uint32_t(line.master));
                    const int32_t source = header ? RelatedRecNum(*header, u"firstTargMO") : 0;
                    if (source != 0) {
                        TargChange sourceChange(connection, uint32_t(source));
                        sourceChange.after.siblingAccnt = newAccnt;
                        // The save stands before && so that it still runs after an earlier
                        // failure.
                        allSaved = loaded.save(connection, sourceChange) && allSaved;
                    }
                }
                // The ripple out must come before the account is replaced, as it posts to the
                // account the line holds at that moment. For a line of 40 going from account 5 to
                // 8, account 5 loses 40 and account 8 gains 40.
                RippleOut(connection, change.after);
                change.after.accnt = newAccnt;
                RippleIn(connection, change.after);
                allSaved = loaded.save(connection, change) && allSaved;
            }
            Percent(1);
            return true;
        });
    return endWalk(connection, allSaved);
}

bool TransUpdateItemVendor(TFConnection& connection, int16_t item, int16_t vendor) {
    store::BeginTransaction(connection);
    bool allSaved = true;
    for (uint32_t recNum : itemLines(connection, item)) {
        TargChange change(connection, recNum);
        // The old name's balance is reduced while the line still carries that name; after the
        // switch the vendor's balance takes the amount. Reversing the steps would charge both to
        // the vendor.
        TargAffectNameBal(connection, change.after, change.after.date, false);
        change.after.name = vendor;
        TargAffectNameBal(connection, change.after, change.after.date, true);
        allSaved = change.Save(connection) && allSaved;
        Percent(1);
    }
    return endWalk(connection, allSaved);
}

bool MasterUpdateRep(TFConnection& connection, int16_t oldRep, int16_t newRep) {
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return false;
    }
    store::Error error;
    const std::vector<store::ObjectPtr> headers = context->fetch(
        store::FetchRequest(QStringLiteral("masters"),
                            store::Predicate::format(QStringLiteral("repMO.recNum == %d"), {int(oldRep)})),
        &error);
    // No header on the old rep counts as success, a failed fetch does not.
    if (error.isSet() || headers.empty()) {
        return !error.isSet();
    }
    // The new rep is looked up once and shared by all headers; record number 0 gives a null rep.
    const store::ObjectPtr rep = RecNumToObject(QStringLiteral("names"), *context, newRep);
    for (const store::ObjectPtr& header : headers) {
        header->setToOne(u"repMO", rep);
    }
    return !store::CommitPendingChanges(connection).isSet();
}
