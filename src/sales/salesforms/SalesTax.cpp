/*
 * Turns the chosen tax item into cached tax lines, prices them, and swaps them between the cache
 * and the transaction's line array. SetTransTaxItem builds the lines without amounts, so
 * CalcTaxAmounts has to follow it. PrepareTaxTargs does the swap through InvoiceAppendTaxTargs and
 * InvoiceExtractTaxTargs and records where the lines are in the edit's taxState. That state
 * matters to the other functions: pricing and the caption read the cache, while the check of the
 * tax item and the tax indicator read the line array. Slot 0 of the cache holds the tax item
 * itself and a group's members follow it.
 */
#include "sales/salesforms/SalesTax.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/RecNumLookup.h"
#include "records/SpecialAccounts.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesLists.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

// The sales-tax payable account.
constexpr uint8_t kSpecialSalesTaxPayable = 4;
// Groups nest no deeper than this; a loop in bad data stops here.
constexpr int kMaxGroupDepth = 8;
// Slot 0 is taken by the tax item's own line, so a cache of 21 lines leaves room for 20 members.
constexpr int kMaxTaxGroupMembers = kMaxTaxTargs - 1;

// The lookup through TransServices also serves as the fallback when the connection yields no
// account number above 0.
int16_t salesTaxAccount(store::TFCoreDataAccess* connection) {
    if (connection) {
        if (const int32_t accnt = FindSpecialAccnt(*connection, kSpecialSalesTaxPayable, true); accnt > 0) {
            return int16_t(accnt);
        }
    }
    return TransServices().findSpecialAccnt(kSpecialSalesTaxPayable);
}

// Builds one line with its rate in unitPrice and leaves the amount to CalcTaxAmounts. A group's
// own line carries neither agency, account nor noPost, because its members carry them; otherwise
// the same tax would stand against the account twice.
Target taxLine(int16_t recNum, const Item& item, int16_t clas, int16_t accnt, bool pending, bool member) {
    Target t;
    t.item = recNum;
    t.clas = clas;
    t.unitPrice = item.salesPrice ? item.salesPrice->bal() : BalType();
    t.quantity = QuantityType();
    t.isTransTax = true;
    if (member || !item.isGroup) {
        t.name = item.taxAgency;
        t.accnt = accnt;
        t.noPost = pending;
    }
    // Member lines are kept out of print and get no memo, so the group's own line speaks for them.
    if (member) {
        t.dontPrintTarg = true;
    } else {
        t.memo = item.desc;
    }
    return t;
}

// The caller must have checked that the cache exists, since it is dereferenced here. The answer
// comes from the item list, not from the number of cached lines: a group whose members are all
// missing is still a group.
bool cacheIsGroup(const TransType& trans) {
    const Item* first = SalesLists().item((*trans.taxTargs)[0].item);
    return first && first->isGroup;
}

BalType zeroMoney() {
    BalType b;
    b.SetZeroDollar();
    return b;
}

// Equal numbers match at once; otherwise a group is opened and each member compared one level
// deeper. With a tax group of items 7 and 8 as item2 and plain item 8 as item1, item2 is opened
// and its second member matches at depth 1. The depth limit ends the recursion when groups contain
// each other.
bool sameTax(int16_t item1, int16_t item2, int depth) {
    if (item1 == item2) {
        return true;
    }
    if (item1 == 0 || item2 == 0 || item1 == kBuiltInGroupItemRecNum || item2 == kBuiltInGroupItemRecNum ||
        depth >= kMaxGroupDepth) {
        return false;
    }
    auto anyMember = [depth](int16_t group, int16_t other) {
        const Item* g = SalesLists().item(group);
        if (!g) {
            return false;
        }
        // subCount comes from the record, so it is held within the size of the array before it is
        // used as a bound.
        const int n = std::clamp<int>(g->subCount, 0, int(g->subItems.size()));
        for (int i = 0; i < n; ++i) {
            if (sameTax(g->subItems[size_t(i)], other, depth + 1)) {
                return true;
            }
        }
        return false;
    };
    const int16_t type1 = SalesItemType(item1);
    if (type1 == kItemTypeGroup || type1 == kItemTypeSalesTaxGroup) {
        return anyMember(item1, item2);
    }
    if (SalesItemType(item2) == kItemTypeSalesTaxGroup) {
        return anyMember(item2, item1);
    }
    return false;
}

} // namespace

// Clearing with item 0 is a success and answers 1. An item number that the list does not know
// clears the tax in the same way but answers 0.
int16_t SetTransTaxItem(store::TFCoreDataAccess* connection, TEditType& edit, int16_t taxItem, bool pending) {
    if (edit.view == 17 || !edit.newT) {
        return 0;
    }
    TransType& trans = *edit.newT;
    const Item* item = taxItem != 0 ? SalesLists().item(taxItem) : nullptr;
    if (!item) {
        trans.taxTargs.reset();
        trans.numTaxTargs = 0;
        trans.taxItem = 0;
        trans.taxTotal = zeroMoney();
        trans.taxTargsBal = zeroMoney();
        return taxItem == 0 ? 1 : 0;
    }
    if (!trans.taxTargs) {
        trans.taxTargs = std::make_unique<TaxTargBlock>();
    }
    // Lines of the previous tax item would otherwise remain beyond the new count.
    trans.taxTargs->fill(Target());
    trans.taxItem = taxItem;
    const int16_t clas = trans.lastTarg >= 0 ? trans.targs[0].clas : int16_t(0);
    const int16_t accnt = salesTaxAccount(connection);
    (*trans.taxTargs)[0] = taxLine(taxItem, *item, clas, accnt, pending, false);
    // Counts the lines really written, so a member missing from the list leaves no gap: a group of
    // three members with one missing gives 3 lines, the group and two members.
    int16_t count = 1;
    if (item->isGroup) {
        const int members = std::clamp<int>(item->subCount, 0, kMaxTaxGroupMembers);
        for (int i = 0; i < members; ++i) {
            const int16_t memberNum = item->subItems[size_t(i)];
            if (const Item* member = SalesLists().item(memberNum)) {
                (*trans.taxTargs)[size_t(count++)] = taxLine(memberNum, *member, clas, accnt, pending, true);
            }
        }
    }
    trans.numTaxTargs = count;
    // Must come after numTaxTargs is set, because the call does nothing while the count is 0.
    SetTaxTargsPrintStatus(trans);
    return 1;
}

BalType CalcTaxAmounts(TransType& trans, BalType taxableTotal) {
    if (!trans.taxTargs || trans.numTaxTargs <= 0) {
        return zeroMoney();
    }
    TaxTargBlock& lines = *trans.taxTargs;
    auto taxOf = [&](const Target& line) {
        if (!trans.nameTaxable || line.unitPrice.IsEmpty() || taxableTotal.IsEmpty()) {
            return zeroMoney();
        }
        return BalMultiply(line.unitPrice, taxableTotal);
    };
    BalType total = zeroMoney();
    if (cacheIsGroup(trans)) {
        const int16_t count = std::min<int16_t>(trans.numTaxTargs, kMaxTaxTargs);
        for (int16_t i = 1; i < count; ++i) {
            lines[size_t(i)].amount = taxOf(lines[size_t(i)]);
            total = BalAdd(total, lines[size_t(i)].amount);
        }
        lines[0].amount = total;
    } else {
        lines[0].amount = taxOf(lines[0]);
        total = lines[0].amount;
    }
    trans.taxTotal = total;
    trans.taxTargsBal = total;
    return total;
}

int16_t FindFirstTaxTarg(const TransType& trans) {
    int16_t first = -1;
    for (int16_t i = trans.lastTarg; i >= 1; --i) {
        if (TargIsBlank(trans, i)) {
            continue;
        }
        if (!trans.targs[size_t(i)].isTransTax) {
            break;
        }
        first = i;
    }
    return first;
}

int16_t InvoiceAppendTaxTargs(TransType& trans, bool withSeparator) {
    if (!trans.taxTargs || trans.numTaxTargs <= 0) {
        return trans.numTaxTargs;
    }
    const int16_t count = std::min<int16_t>(trans.numTaxTargs, kMaxTaxTargs);
    const int16_t remembered = std::max<int16_t>(trans.lastTarg, 0);
    TEditStripTargs(trans);
    const int16_t last = std::max<int16_t>(trans.lastTarg, 0);
    // A trailing blank that is already there serves as the separator; a line is added only when
    // stripping found none.
    const bool addBlank = withSeparator && last == remembered;
    const int16_t at = int16_t(last + 1 + (withSeparator ? 1 : 0));
    const int16_t newLast = int16_t(remembered + (addBlank ? 1 : 0) + count);
    if (!trans.SetTotTargets(newLast)) {
        // Stripping may have lowered lastTarg, so it is put back. The cache has not been emptied
        // yet and still holds the tax lines.
        trans.lastTarg = remembered;
        return 0;
    }
    for (int16_t i = 0; i < count; ++i) {
        trans.targs[size_t(at + i)] = (*trans.taxTargs)[size_t(i)];
    }
    trans.taxTargs.reset();
    trans.numTaxTargs = 0;
    return 0;
}

int16_t InvoiceExtractTaxTargs(TransType& trans) {
    int16_t first = FindFirstTaxTarg(trans);
    if (first < 0) {
        return 0;
    }
    if (!trans.taxTargs) {
        trans.taxTargs = std::make_unique<TaxTargBlock>();
    }
    const int16_t remembered = trans.lastTarg;
    TEditStripTargs(trans);
    const int16_t last = trans.lastTarg;
    if (last - first + 1 > kMaxTaxTargs) {
        DebugPrint(
            QStringLiteral("Transaction %1: %2 trailing tax lines; the first %3 stay ordinary lines.\n")
                .arg(trans.readRecNum)
                .arg(last - first + 1)
                .arg(last - first + 1 - kMaxTaxTargs));
        first = int16_t(last - kMaxTaxTargs + 1);
    }
    const int16_t count = int16_t(last - first + 1);
    trans.taxTargs->fill(Target());
    for (int16_t i = 0; i < count; ++i) {
        (*trans.taxTargs)[size_t(i)] = trans.targs[size_t(first + i)];
        // When blanks followed the tax, these slots can still lie within the shortened lastTarg,
        // so they must read as blank.
        trans.targs[size_t(first + i)] = Target();
    }
    trans.lastTarg = int16_t(remembered - count);
    trans.numTaxTargs = count;
    return count;
}

// Answers 0 when the lines are already where the mode wants them, so a nested StPrepareTaxTargs
// leaves the undoing to the outer one.
int16_t PrepareTaxTargs(TEditType* edit, int16_t mode) {
    if (!edit || !edit->newT) {
        return 2;
    }
    SalesEditState& state = SalesState(*edit);
    const int16_t was = state.taxState;
    if (edit->view == 17 || was == mode) {
        return edit->view == 17 ? was : int16_t(0);
    }
    TransType& trans = *edit->newT;
    int16_t restore = 0;
    if (mode == kTaxLinesInLines) {
        // A separator is written only if the transaction as read had one; a new transaction has no
        // such copy and gets none.
        InvoiceAppendTaxTargs(trans, edit->oldT && TransHasSeperator(*edit->oldT));
        trans.nameIsTaxable = trans.nameTaxable;
        // From the unprepared state there is no earlier place to return to, so the opposite mode
        // is given as the way back.
        restore = was == kTaxLinesUnprepared ? int16_t(kTaxLinesInCache) : was;
    } else if (mode == kTaxLinesInCache) {
        InvoiceExtractTaxTargs(trans);
        // The taxable flag must be copied before nameIsTaxable goes back to the value as read; in
        // the reverse order the user's change would be lost.
        trans.nameTaxable = trans.nameIsTaxable;
        if (edit->oldT) {
            trans.nameIsTaxable = edit->oldT->nameIsTaxable;
        }
        if (trans.taxTargs && trans.numTaxTargs > 0) {
            trans.taxItem = (*trans.taxTargs)[0].item;
            trans.taxTotal = (*trans.taxTargs)[0].amount;
            trans.taxTargsBal = trans.taxTotal;
        }
        restore = was == kTaxLinesUnprepared ? int16_t(kTaxLinesInLines) : was;
    } else {
        return 0;
    }
    state.taxState = mode;
    return restore;
}

bool TaxItemCompare(int16_t item1, int16_t item2) {
    return sameTax(item1, item2, 0);
}

// Call it with the tax lines in the cache: in the line array, the chosen item's own line would
// count as a match.
bool ValidateTaxItem(const TransType& trans, int16_t taxItem, bool warn) {
    if (taxItem == 0) {
        if (warn) {
            WarnMsg(2000, 339);
        }
        return false;
    }
    for (int16_t i = 0; i <= trans.lastTarg; ++i) {
        const int16_t item = trans.targs[size_t(i)].item;
        if (item != 0 && TaxItemCompare(item, taxItem)) {
            if (warn) {
                WarnMsg(2000, 389);
            }
            return true;
        }
    }
    return false;
}

// For a group the member rates are added, so 5% and 2.25% are shown as 7.25%. Without cached lines
// the starting rate of zero is shown.
QString TaxPercentCaption(const TransType& trans) {
    BalType rate = QntyCreate(kBalPositive, 0, 0, true);
    if (trans.taxTargs && trans.numTaxTargs > 0) {
        const TaxTargBlock& lines = *trans.taxTargs;
        if (cacheIsGroup(trans)) {
            const int16_t count = std::min<int16_t>(trans.numTaxTargs, kMaxTaxTargs);
            for (int16_t i = 1; i < count; ++i) {
                if (!lines[size_t(i)].unitPrice.IsEmpty()) {
                    rate = BalAdd(rate, lines[size_t(i)].unitPrice);
                }
            }
        } else if (!lines[0].unitPrice.IsEmpty()) {
            rate = lines[0].unitPrice;
        }
    }
    const QString text = Money2NSString(rate, 8);
    return rate.IsPercent() ? text : StringExt::stringFromParamString(GetIndNSString(1000, 181), {text});
}

bool TaxPartsShown(const TEditType& edit) {
    if (!edit.newT) {
        return false;
    }
    const TransType& trans = *edit.newT;
    const Prefs* prefs = PrefGetPref();
    const bool noTax = trans.taxItem == 0 || IsZero(trans.taxTotal) || edit.view == 17;
    const bool taxOff = !prefs || !prefs->salesTaxEnabled() || edit.view == 17 ||
                        (trans.lastTarg >= 0 && trans.targs[0].isFinChrg);
    return !(noTax && taxOff);
}

// Compares counts alone, with a missing cache as 0: going from a single item to a group with two
// members is 1 against 3 and answers true.
bool TaxOnInvoiceChanged(const TEditType& edit) {
    auto cached = [](const std::shared_ptr<TransType>& t) -> int16_t {
        return t && t->taxTargs ? std::max<int16_t>(t->numTaxTargs, 0) : int16_t(0);
    };
    return cached(edit.newT) != cached(edit.oldT);
}

// Reads nameTaxable as it is now, so a later change of that flag needs another call.
void SetTaxTargsPrintStatus(TransType& trans) {
    if (trans.taxTargs && trans.numTaxTargs > 0) {
        (*trans.taxTargs)[0].dontPrintTarg = !trans.nameTaxable;
    }
}

// A taxable line shows it directly. The closing line of a group shows it for the whole group,
// provided the lines above it up to the group's own line are taxable, subtotals and blanks aside.
bool InvoiceShowTaxIndicator(const TEditType& edit, int16_t line, int16_t item) {
    const Prefs* prefs = PrefGetPref();
    if (!edit.newT || !prefs || !prefs->salesTaxEnabled() || !prefs->printTaxIndicator() || edit.view == 17 ||
        line < 0 || line > edit.newT->lastTarg) {
        return false;
    }
    const TransType& trans = *edit.newT;
    if (!trans.nameIsTaxable || SalesItemType(item) == kItemTypeDiscount) {
        return false;
    }
    if (trans.targs[size_t(line)].isTaxable) {
        return true;
    }
    if (item != kBuiltInGroupItemRecNum && SalesItemType(item) != kItemTypeEndOfGroup) {
        return false;
    }
    for (int16_t i = int16_t(line - 1); i >= 1; --i) {
        const Target& t = trans.targs[size_t(i)];
        if (t.item == 0 && (t.amount.IsEmpty() || IsZero(t.amount))) {
            continue;
        }
        const int16_t type = SalesItemType(t.item);
        if (type == kItemTypeGroup) {
            const Item* group = SalesLists().item(t.item);
            // A group that prints its members has the indicator on those lines, so its closing
            // line goes without.
            return group && !group->printSubs;
        }
        if (type != kItemTypeSubtotal && !t.isTaxable) {
            return false;
        }
    }
    return false;
}
