/*
 * Holds the rules an item passes through when it is deleted, saved, moved, merged or purged, and
 * carries its changes on to lines, groups, memorized transactions and preferences. A save runs
 * ItemValidate first, which records the user's answers in the edit; ItemCarryChanges then acts on
 * those answers, and ItemInventorySaved books opening quantities. Work on recorded lines goes
 * through ItemHooks; without a hook, such a change succeeds only for an item that has no lines.
 * Two values outlive a single call: the pending preference changes, and the default tax item as it
 * was before a merge.
 */
#include "lists/kinds/ItemRules.h"

#include "lists/engine/EdListCompanyStore.h"
#include "prefs/PrefGroups.h"
#include "prefs/StorePrefsConnection.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/StringExt.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "prefs/StorePrefsConnection.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

#include <algorithm>
#include <set>

namespace {

constexpr int16_t kWarnTypeWithSubs = 379;
constexpr int16_t kWarnNameRequired = 200;
constexpr int16_t kWarnValueNoQty = 180;
constexpr int16_t kWarnValueSign = 336;
constexpr int16_t kWarnPercentPrice = 430;
constexpr int16_t kWarnNoParent = 89;
constexpr int16_t kWarnTooDeep = 314;
constexpr int16_t kWarnParentIsChild = 239;
constexpr int16_t kWarnParentType = 73;
constexpr int16_t kWarnNoExpense = 437;
constexpr int16_t kWarnIncomeRequired = 74;
constexpr int16_t kWarnIncomeRequiredTwoSided = 438;
constexpr int16_t kWarnDepositRequired = 617;
constexpr int16_t kWarnTaxGroupEmpty = 349;
constexpr int16_t kWarnRateNotPercent = 76;
constexpr int16_t kWarnAgencyRequired = 173;
constexpr int16_t kWarnNoAsset = 439;
constexpr int16_t kWarnNoCogs = 436;
constexpr int16_t kWarnIncomeUnsuitable = 120;
constexpr int16_t kWarnAssetUnsuitable = 397;
constexpr int16_t kWarnExpenseUnsuitable = 398;
constexpr int16_t kWarnOtherTypeName = 79;
constexpr int16_t kMergeQuestion = 21;
constexpr uint8_t kSpecialOtherLiability = 9;

// Objects of the item form the warnings name.
constexpr int16_t kObjName = 902;
constexpr int16_t kObjParent = 904;
constexpr int16_t kObjExpense = 909;
constexpr int16_t kObjPrice = 915;
constexpr int16_t kObjIncome = 917;
constexpr int16_t kObjAsset = 918;
constexpr int16_t kObjAgency = 921;
constexpr int16_t kObjValue = 931;
constexpr int16_t kObjTaxGrid = 941;
constexpr int16_t kObjDeposit = 955;

const QString kTargets = QStringLiteral("targets");

const Item* itemAt(ItemsEdList* list, int16_t recNum, EdListConnection* c = nullptr) {
    return list ? list->Entry(recNum, c) : nullptr;
}

// False also when there is no connection or list, so a caller that must be sure has to check those
// first, as ItemMerge does.
bool hasLines(EdListConnection* c, ItemsEdList* list, int16_t item) {
    return c && list && c->entryHasRelated(*list, item, kTargets);
}

BalType amountOf(const TFBalTypeRef& ref) {
    return ref ? ref->bal() : BalType();
}

bool isPercent(const BalType& b) {
    return (b.FlagWord() & kBalPercentBit) != 0;
}

bool isZeroOrEmpty(const BalType& b) {
    return b.IsEmpty() || b.Magnitude() == 0;
}

// A warning on a form object; without a form nothing shows.
bool refuse(TFWindowRef form, int16_t warning, int16_t object) {
    if (form) {
        AccntFormWarning(form, warning, object);
    }
    return false;
}

void warnWithParam(int16_t warning, TFWindowRef window) {
    WarnMsg(StringExt::stringFromParamString(GetIndNSString(2000, uint16_t(warning)),
                                             {GetIndNSString(2000, uint16_t(kItemWarnParamText))}),
            window);
}

bool memberOf(const Item& entry, int16_t item) {
    // The stored count is held between 0 and kItemMaxMembers, so a bad count cannot take the
    // search past the rows.
    const int n = std::clamp<int>(entry.subCount, 0, kItemMaxMembers);
    return std::find(entry.subItems.begin(), entry.subItems.begin() + n, item) != entry.subItems.begin() + n;
}

bool markIn(EdListConnection* c, int16_t listId, int16_t recNum, std::vector<EdListPurge>& purges) {
    // A reference of 0 marks nothing and counts as success, which lets callers pass optional
    // fields unchecked. A list that is not there also counts as success; otherwise a zero answer
    // from proc means failure.
    if (recNum <= 0) {
        return true;
    }
    EdListType* list = EdListTypeToList(listId);
    return !list || list->proc(0, kEdProcMarkUsed, recNum, reinterpret_cast<intptr_t>(&purges),
                               reinterpret_cast<intptr_t>(c)) != 0;
}

// Preference changes of the save under way.
ItemPrefChanges& pendingPrefs() {
    // One set for the whole program: ItemApplyPrefChanges fills it, and ItemCommitPrefChanges or
    // ItemDropPrefChanges empties it.
    static ItemPrefChanges pending;
    return pending;
}

std::optional<int16_t>& defaultTaxItemBeforeMerge() {
    // Set by ItemMerge when it moves the default tax item, and read and cleared by ItemMergeEnded.
    static std::optional<int16_t> before;
    return before;
}

int64_t progressTotal(EdListConnection* c) {
    int64_t total = 0;
    // Without the hook the recorded lines are left out, so the total may be 0; Working raises that
    // to 1.
    if (const auto& lines = ItemHooks().totalLines) {
        total += lines(c);
    }
    if (EdListType* memorized = EdListTypeToList(kMemTransListID)) {
        total += memorized->count;
    }
    return total;
}

// A progress window for the length of a scope.
struct Working {
    Working(int64_t total, const QString& titleKey) {
        DoWorking(std::max<int64_t>(total, 1), 1,
                  titleKey.isEmpty() ? QString() : AppServices::localizedString(titleKey));
    }
    // The destructor closes the progress window on early returns too; copying is forbidden because
    // two copies would end it twice.
    ~Working() { EndWorking(); }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;
};

} // namespace

// ---- Hooks ----------------------------------------------------------------------------------------------

ItemHookTable& ItemHooks() {
    static ItemHookTable table;
    return table;
}

void ItemResetHooks() {
    ItemHooks() = ItemHookTable();
}

void ItemRegisterListHooks() {
    AccntServices().itemReplaceAccnt = [](EdListConnection* c, int16_t item, int16_t to, int16_t from,
                                          int16_t which) {
        // The final false means that recorded lines move along with the memorized ones.
        return ItemReplaceAccnt(c, item, to, from, which, false);
    };
    NameHooks().repointItemVendor = ItemRepointVendor;
}

namespace {
// Initialising this constant runs the registration as the program starts, with no call needed from
// elsewhere.
const bool registered = [] {
    ItemRegisterListHooks();
    return true;
}();
} // namespace

int16_t ItemFindSpecialAccnt(EdListConnection* c, uint8_t kind) {
    return AccntFindSpecial(c, kind);
}

bool ItemApplyPrefChanges(EdListConnection*, const ItemPrefChanges& changes) {
    // The new set replaces the pending one whole: changes still waiting from an earlier call are
    // dropped, not combined.
    pendingPrefs() = changes;
    return true;
}

namespace {
void applyPrefChanges(Prefs& prefs, const ItemPrefChanges& p) {
    if (p.finChrgAccnt) {
        prefs.setFinChrgAccnt(*p.finChrgAccnt);
    }
    if (p.percentageRate) {
        prefs.setPercentageRate(TFBalType(*p.percentageRate));
    }
    if (p.inventoryAssetAccnt) {
        prefs.setInventoryAssetAccnt(*p.inventoryAssetAccnt);
    }
}
} // namespace

bool ItemCommitPrefChanges(EdListConnection* c) {
    const ItemPrefChanges p = pendingPrefs();
    // The pending set is emptied before anything can fail, so a failed save leaves nothing behind
    // for the next one to pick up.
    pendingPrefs() = ItemPrefChanges();
    Prefs* live = PrefGetPref();
    if (!live || (!p.finChrgAccnt && !p.percentageRate && !p.inventoryAssetAccnt)) {
        return true;
    }
    // The file takes them in the save's own store transaction; the preferences in memory follow only
    // once that transaction commits.
    if (auto* company = dynamic_cast<EdListCompanyConnection*>(c)) {
        // The changes are made on a copy, so a failed write leaves the preferences in memory as
        // they were.
        Prefs changed = *live;
        applyPrefChanges(changed, p);
        StorePrefsConnection prefsOnSave(company->access());
        if (!PrefsWriteCompanyTo(prefsOnSave, changed)) {
            return false;
        }
    }
    // With no connection there is no commit to wait for, so the preferences in memory change at
    // once.
    if (!c) {
        applyPrefChanges(*live, p);
        return true;
    }
    // The changes are captured by value because the local p is gone by the time the callback runs,
    // and the preferences are looked up again at that moment.
    c->afterCommit([p] {
        if (Prefs* prefs = PrefGetPref()) {
            applyPrefChanges(*prefs, p);
        }
    });
    return true;
}

void ItemDropPrefChanges() {
    pendingPrefs() = ItemPrefChanges();
}

// ---- Deleting -------------------------------------------------------------------------------------------

bool ItemCanDelete(EdListConnection* c, ItemsEdList* list, int16_t item, TFWindowRef window) {
    const Item* entry = itemAt(list, item, c);
    if (!entry) {
        return false;
    }
    const int16_t type = entry->type;
    const int16_t special = entry->special;
    int16_t r = 0;
    if (hasLines(c, list, item)) {
        // Recorded lines are tested first; if there are some, the search through groups and
        // memorized transactions is skipped, as one reason is enough to refuse.
        r = kItemWarnInUse;
    } else {
        const int32_t highest = list->HighestUsedRecNum();
        for (int32_t other = 1; other <= highest && r == 0; ++other) {
            const Item* o = other != item ? itemAt(list, int16_t(other), c) : nullptr;
            if (o && memberOf(*o, item)) {
                r = kItemWarnGroupMember;
            }
        }
        if (r == 0 && list->MTransTargUsesItem(c, item)) {
            r = kItemWarnMemTrans;
        }
    }
    // This test and the default tax item test below do not look at r, so their warning replaces an
    // earlier one. An item that has lines and is also the default tax item is refused as the
    // default tax item.
    if (special == kItemSpecialFinanceCharge && ItemHooks().financeChargesOpen &&
        ItemHooks().financeChargesOpen()) {
        r = kItemWarnFinanceCharges;
    }
    if (Prefs* prefs = PrefGetPref(); prefs && prefs->defaultTaxItem() == item) {
        r = kItemWarnDefaultTaxItem;
    }
    // Customers refer to tax items and tax groups, so the names are searched just for these two
    // types, and only while no other reason has been found.
    if (r == 0 && (type == kItemSalesTax || type == kItemSalesTaxGroup)) {
        if (EdListType* names = EdListTypeToList(kNamesListID)) {
            Working working(names->HighestUsedRecNum(), QStringLiteral("WS_FIND"));
            const int32_t highest = names->HighestUsedRecNum();
            for (int32_t n = 1; n <= highest && r == 0; ++n) {
                const auto* name = dynamic_cast<const Name*>(names->GetElement(int16_t(n), c));
                if (name && !name->GetDeleted() && name->type == kNameCustomer && name->taxItem == item) {
                    r = kItemWarnCustomerTaxItem;
                }
                Percent(1);
            }
        }
    }
    if (r == 0) {
        // Trips are counted in the store because they are not held in a list; without store access
        // this test is passed over.
        store::TFCoreDataAccess* access = EdListStoreAccess(c);
        // A failed count reads as in use: deleting on a guess could orphan the trips.
        if (access &&
            CountRecords(*access, cVehicleTripsTableID,
                         store::Predicate::format(QStringLiteral("item == %d"), {qint64(item)})) != 0) {
            r = kItemWarnInUse;
        }
    }
    if (r != 0) {
        warnWithParam(r, window);
        return false;
    }
    return true;
}

// ---- Validating -----------------------------------------------------------------------------------------

bool ItemValidate(EdListConnection* c, ItemsEdList* list, IEdit& edit, const IEdit* asRead, TFWindowRef form,
                  int16_t recNum) {
    if (!list) {
        return false;
    }
    Prefs* prefs = PrefGetPref();
    const bool requireAccnts = prefs && prefs->requireAccnts();
    const bool isNew = recNum <= 0;
    // The stored entry and the edit as first read are separate inputs: stored says what the list
    // holds now, asRead what the form started from. A new item has no stored entry and uses its
    // own type as the old type.
    const Item* stored = isNew ? nullptr : itemAt(list, recNum, c);
    const int16_t oldType = stored ? stored->type : edit.type;
    // Changing the type to Service or Inventory Part needs the user's consent; other type changes
    // pass here and are tested further down.
    if (!isNew && asRead && edit.type != asRead->type) {
        if (edit.type == kItemService && !TFConfirmMsg(72, 73, form)) {
            return false;
        }
        if (edit.type == kItemInventoryPart) {
            if (!TFConfirmMsg(72, 74, form)) {
                return false;
            }
        }
    }
    // An existing item turned into an Inventory Part has its lines and quantities converted after the save.
    edit.becomesInventoryPart =
        !isNew && stored && oldType != kItemInventoryPart && edit.type == kItemInventoryPart;
    if (edit.name.trimmed().isEmpty()) {
        return refuse(form, kWarnNameRequired, kObjName);
    }
    // An opening value needs a quantity other than zero with the same sign. A quantity of 5 with a
    // value of -10 is refused, as is a value of 10 with no quantity; a quantity without a value
    // passes.
    if (isNew && edit.type == kItemInventoryPart && !isZeroOrEmpty(edit.valOnHand)) {
        if (isZeroOrEmpty(edit.qtyOnHand)) {
            return refuse(form, kWarnValueNoQty, kObjValue);
        }
        if (edit.valOnHand.IsNegative() != edit.qtyOnHand.IsNegative()) {
            return refuse(form, kWarnValueSign, kObjValue);
        }
    }
    // Inventory Parts and items with a purchase side need plain amounts, so a percentage in either
    // the price or the cost is refused.
    if ((edit.type == kItemInventoryPart || edit.isPassedThru) &&
        (isPercent(amountOf(edit.salesPrice)) || isPercent(amountOf(edit.unitCost)))) {
        return refuse(form, kWarnPercentPrice, kObjPrice);
    }
    if (ItemTypeMayNotBeSub(edit.type)) {
        // For types that may not be subitems the parent is cleared quietly instead of being
        // refused, so the tests below see a top-level item.
        edit.isSubItem = false;
        edit.parent = 0;
    } else if (edit.isSubItem) {
        const Item* parent = itemAt(list, edit.parent, c);
        if (!parent) {
            return refuse(form, kWarnNoParent, kObjParent);
        }
        // The level tested is the one the item would get: under a parent at level 2 it is level 3.
        if (EdListSubLevelTooDeep(list, 0, int16_t(parent->subLevel + 1))) {
            return refuse(form, kWarnTooDeep, kObjParent);
        }
    }
    if (!isNew && edit.isSubItem && edit.parent > 0) {
        // An item under itself or under one of its own subitems would close the parent chain into
        // a loop.
        if (edit.parent == recNum || EdListItemIsChild(list, 0, recNum, edit.parent)) {
            return refuse(form, kWarnParentIsChild, kObjParent);
        }
    }
    if (!isNew && stored) {
        bool hasSubs = false;
        const int32_t highest = list->HighestUsedRecNum();
        for (int32_t r = 1; r <= highest && !hasSubs; ++r) {
            const Item* o = itemAt(list, int16_t(r), c);
            // One entry naming this item as its parent is enough, so the search stops at the
            // first.
            hasSubs = o && o->parent == recNum;
        }
        if (hasSubs && edit.type != oldType) {
            // The type is put back in the edit before the refusal, so the edit again agrees with
            // its subitems.
            edit.type = oldType;
            return refuse(form, kWarnTypeWithSubs, kObjName);
        }
        if (edit.isSubItem) {
            const Item* parent = itemAt(list, edit.parent, c);
            if (parent && parent->type != edit.type) {
                return refuse(form, kWarnParentType, kObjName);
            }
        }
    }
    // Items with a purchase side need an expense account here; Inventory Parts are left out
    // because their cost account has its own test and warning below.
    const bool twoSidedNonInv = edit.isPassedThru && edit.type != kItemInventoryPart;
    if (twoSidedNonInv && requireAccnts && edit.cogsAccnt == 0) {
        return refuse(form, kWarnNoExpense, kObjExpense);
    }
    const bool depositToAccnt = edit.type == kItemPayment && edit.depositTypeChoice == 1;
    // A payment that goes straight to an account needs that account whatever the preferences say.
    // For the other types a missing income account is refused only when the preferences require
    // accounts.
    if (edit.postAccnt == 0) {
        if (depositToAccnt) {
            return refuse(form, kWarnDepositRequired, kObjDeposit);
        }
        if (requireAccnts && (edit.type == kItemService || edit.type == kItemNonInventoryPart ||
                              edit.type == kItemOtherCharge || edit.type == kItemDiscount)) {
            return refuse(form, edit.isPassedThru ? kWarnIncomeRequiredTwoSided : kWarnIncomeRequired,
                          kObjIncome);
        }
    }
    // A tax group needs at least one row that names an item; empty rows do not count.
    if (edit.type == kItemSalesTaxGroup &&
        std::none_of(edit.rows.begin(), edit.rows.end(), [](const ItemTable& r) { return r.item != 0; })) {
        return refuse(form, kWarnTaxGroupEmpty, kObjTaxGrid);
    }
    if (edit.type == kItemSalesTax) {
        // A zero or empty rate passes without an agency. Any other rate must be a percentage and
        // must name the agency it is owed to.
        const BalType rate = amountOf(edit.salesPrice);
        if (!isZeroOrEmpty(rate) && !isPercent(rate)) {
            return refuse(form, kWarnRateNotPercent, kObjPrice);
        }
        if (!isZeroOrEmpty(rate) && edit.taxAgency == 0) {
            return refuse(form, kWarnAgencyRequired, kObjAgency);
        }
    }
    if (edit.type == kItemInventoryPart) {
        if (requireAccnts && edit.postAccnt == 0) {
            return refuse(form, kWarnIncomeRequiredTwoSided, kObjIncome);
        }
        // The asset account is required even when the preferences do not ask for accounts, unlike
        // the income and cost accounts on either side of it.
        if (edit.invAccnt == 0) {
            return refuse(form, kWarnNoAsset, kObjAsset);
        }
        if (requireAccnts && edit.cogsAccnt == 0) {
            return refuse(form, kWarnNoCogs, kObjExpense);
        }
    }
    // Accounts that no item line may post to.
    auto unsuitable = [&](int16_t accnt, bool allowUndeposited, bool allowSalesTax) {
        // A missing account is not unsuitable: whether it may be missing was settled by the tests
        // above.
        if (accnt <= 0) {
            return false;
        }
        const int16_t type = AccntGet(accnt);
        EdListType* accounts = EdListTypeToList(kAccntsListID);
        if (type == kAccntAR || type == kAccntAP || type == kAccntNonPosting ||
            IsSpecialAccnt(accounts, accnt, kSpecialOtherLiability)) {
            return true;
        }
        // The two exceptions are granted by the calls below: a payment item may use the
        // undeposited funds account and a sales tax item the sales tax account, both for postAccnt
        // only.
        return (!allowUndeposited && IsSpecialAccnt(accounts, accnt, kItemSpecialUndepFunds)) ||
               (!allowSalesTax && IsSpecialAccnt(accounts, accnt, kItemSpecialSalesTax));
    };
    if (unsuitable(edit.postAccnt, edit.type == kItemPayment, edit.type == kItemSalesTax)) {
        return refuse(form, kWarnIncomeUnsuitable, kObjIncome);
    }
    if (unsuitable(edit.invAccnt, false, false)) {
        return refuse(form, kWarnAssetUnsuitable, kObjAsset);
    }
    if (unsuitable(edit.cogsAccnt, false, false)) {
        return refuse(form, kWarnExpenseUnsuitable, kObjExpense);
    }
    if (!isNew && stored && edit.type != kItemPayment) {
        // Asks whether existing transactions should follow a changed account. Nothing is asked
        // when the account is unchanged or was empty before. Answer 2 abandons the save, 1 stores
        // 1 and other answers store 0, which ItemCarryChanges reads as leaving recorded lines
        // alone.
        auto ask = [&](int16_t before, int16_t now, uint8_t& answer) {
            if (before == now || before == 0) {
                return true;
            }
            const int16_t a = YesNoCancelMsg(4900, 36, 37, false, form);
            if (a == 2) {
                return false;
            }
            answer = a == 1 ? 1 : 0;
            return true;
        };
        if (!ask(stored->postAccnt, edit.postAccnt, edit.changeIncomeAccntInTxns)) {
            return false;
        }
        // Inventory Parts are not asked about the cost account.
        if (edit.isPassedThru && edit.type != kItemInventoryPart &&
            !ask(stored->cogsAccnt, edit.cogsAccnt, edit.changeExpenseAccntInTxns)) {
            return false;
        }
    }
    if (isNew && list->HighestUsedRecNum() >= kItemHighestRecNum) {
        return refuse(form, kItemWarnListFull, kObjName);
    }
    const int16_t parent = edit.isSubItem ? edit.parent : int16_t(0);
    // Names need to differ only under the same parent, and an existing item's own number is passed
    // so that it is not found as its own duplicate.
    const int16_t duplicate = EdListFindDuplicate(list, 0, edit.name, parent, isNew ? int16_t(0) : recNum);
    if (duplicate <= 0) {
        return true;
    }
    // A new item has nothing to merge, so a taken name is refused; renaming an existing item to a
    // taken name can lead to a merge instead.
    if (isNew) {
        return refuse(form, kItemWarnDuplicateName, kObjName);
    }
    const Item* other = itemAt(list, duplicate, c);
    // The other item is compared with the type the form started from, so changing the type and the
    // name together does not open the way to a merge across types.
    const int16_t typeAsRead = asRead ? asRead->type : oldType;
    if (!other || other->type != typeAsRead) {
        return refuse(form, kWarnOtherTypeName, kObjName);
    }
    if (other->special == kItemSpecialFinanceCharge ||
        (stored && stored->special == kItemSpecialFinanceCharge)) {
        return refuse(form, kItemWarnMergeFinanceCharge, kObjName);
    }
    // From here the outcome of the merge is the answer of the validation.
    return EdListDoMerge(c, list, 0, recNum, duplicate, kMergeQuestion, form);
}

// ---- Moving ---------------------------------------------------------------------------------------------

bool ItemValidateMove(EdListConnection* c, ItemsEdList* list, int16_t view, int16_t from, int16_t to,
                      int16_t level, TFWindowRef window) {
    if (!list) {
        return false;
    }
    // A negative target stands for the end of the list.
    const int16_t drop = to < 0 ? list->count : to;
    auto at = [&](int16_t position) {
        return list->Entry(EdListIndexToItem(list, position, kEdListMainIndex), c);
    };
    const Item* moved = at(from);
    const Item* target = at(drop);
    if (!moved || !target) {
        return false;
    }
    // At the end of the list there is no next entry; the moved item stands in for it, so the upper
    // type test below cannot fail there.
    const Item* next = drop < list->count ? at(int16_t(drop + 1)) : moved;
    const int16_t nextType = next ? next->type : moved->type;
    if (moved->subLevel > 0 && moved->type != target->type) {
        TFWarnMsg(kItemWarnMoveSubType, window);
        return false;
    }
    // The list stays ordered by type, so the moved type must lie between those of its new
    // neighbours. Between types 1 and 3 a type 2 fits, while a type 4 is refused because 4 is
    // above 3.
    if (moved->type < target->type || moved->type > nextType) {
        TFWarnMsg(kItemWarnMoveType, window);
        return false;
    }
    // The parent is worked out for the place after the target, since the item lands behind it;
    // that parent decides which names count as duplicates.
    const int16_t parent = EdListFindParent(list, from, int16_t(drop + 1), level, true);
    const int16_t movedRec = int16_t(moved->recNum);
    if (const int16_t other = EdListFindDuplicate(list, view, moved->name, parent, movedRec); other > 0) {
        const Item* o = list->Entry(other, c);
        if ((o && o->special == kItemSpecialFinanceCharge) || moved->special == kItemSpecialFinanceCharge) {
            TFWarnMsg(kItemWarnMergeFinanceCharge, window);
            return false;
        }
        // The answer is false even if the merge goes through: the merge takes the place of the
        // move, so there is no move left to make.
        EdListDoMerge(c, list, view, movedRec, other, kMergeQuestion, window);
        return false;
    }
    return true;
}

// ---- Purge marking --------------------------------------------------------------------------------------

bool ItemMarkItemUsed(ItemsEdList* list, EdListConnection* c, int16_t item,
                      std::vector<EdListPurge>& purges) {
    // Cases with nothing to mark count as success, including the end marker of a group, which is
    // not a real item.
    if (!list || item <= 0 || item == kItemGroupEndRecNum || size_t(kItemsListID) >= purges.size()) {
        return true;
    }
    TFBitMap* used = purges[size_t(kItemsListID)].usedBitmap();
    if (!used || used->GetBit(item)) {
        return true;
    }
    // The bit is set before the references are followed. An item reached again through a parent or
    // a group then returns at the test above, which ends the recursion even when references form a
    // circle.
    used->SetBit(item);
    const Item* i = list->Entry(item, c);
    // A used subitem keeps its parent, and through the same call the parent's parent, up to the
    // top.
    if (i && i->parent > 0 && !ItemMarkItemUsed(list, c, i->parent, purges)) {
        return false;
    }
    return ItemMarkWhatItemUses(list, c, item, purges);
}

bool ItemMarkWhatItemUses(ItemsEdList* list, EdListConnection* c, int16_t item,
                          std::vector<EdListPurge>& purges) {
    const Item* stored = list ? list->Entry(item, c) : nullptr;
    if (!stored) {
        return true;
    }
    // A copy is used because the calls below read other entries through the same connection while
    // these fields are still needed.
    const Item copy = *stored;
    if (copy.isGroup || copy.type == kItemGroup) {
        const int n = std::clamp<int>(copy.subCount, 0, kItemMaxMembers);
        for (int k = 0; k < n; ++k) {
            if (!ItemMarkItemUsed(list, c, copy.subItems[size_t(k)], purges)) {
                return false;
            }
        }
    }
    if (!markIn(c, kAccntsListID, copy.postAccnt, purges)) {
        return false;
    }
    if (copy.type == kItemInventoryPart && (!markIn(c, kAccntsListID, copy.invAccnt, purges) ||
                                            !markIn(c, kAccntsListID, copy.cogsAccnt, purges))) {
        return false;
    }
    return markIn(c, kPayMethodsListID, copy.paymentMethod, purges) &&
           markIn(c, kNamesListID, copy.taxAgency, purges);
}

// The answer runs the other way from the marking functions: 1 is a failure, 0 is success. When the
// items list is itself being purged nothing is marked here, because items not yet known to be used
// must not keep their accounts and names alive.
intptr_t ItemMarkUses(ItemsEdList* list, EdListConnection* c, std::vector<EdListPurge>& purges) {
    if (!list || size_t(kItemsListID) >= purges.size() || purges[size_t(kItemsListID)].purgeList()) {
        return 0;
    }
    // The counter is 32 bits wide, so it can step past the last record number and end the loop
    // without wrapping round.
    const int32_t highest = std::min<int32_t>(list->HighestUsedRecNum(), kEdListMaxRecNum);
    for (int32_t r = 1; r <= highest; ++r) {
        if (list->Entry(int16_t(r), c) && !ItemMarkWhatItemUses(list, c, int16_t(r), purges)) {
            return 1;
        }
    }
    return 0;
}

// ---- Member rows ----------------------------------------------------------------------------------------

bool ItemGroupQtyAllowed(const BalType& qty, const BalType& price) {
    // A row still missing its quantity or price has no product to test, so it is allowed.
    if (qty.IsEmpty() || price.IsEmpty()) {
        return true;
    }
    const BalType product = BalMultiply(qty, price);
    // The limit is given in cents and divided by 100 for whole units. The absolute product must
    // stay below it, so a product equal to the limit is refused, and so is one that overflows into
    // an error.
    const BalType limit = BalCreate(kBalPositive, uint32_t(kItemGroupAmountLimitCents / 100), 0);
    return !product.IsError() && BalAbs(product) < limit;
}

bool ItemInsertMemberRow(IEdit& edit, int at, TFWindowRef window) {
    const int used = int(
        std::count_if(edit.rows.begin(), edit.rows.end(), [](const ItemTable& r) { return r.item != 0; }));
    // The filled rows and the stored count can differ while the user edits, so the larger of the
    // two decides whether there is room.
    const int members = std::max<int>(used, edit.subCount);
    if (members >= kItemMaxMembers || at < 0 || at >= kItemMaxMembers) {
        TFWarnMsg(kItemWarnTooManyMembers, window);
        return false;
    }
    // Rows from the position onwards move down one and the last row drops out. Inserting at 1 into
    // A, B, C gives A, an empty row, B, C, and the count goes from 3 to 4. Moving backward keeps a
    // row from being overwritten before it is copied.
    std::move_backward(edit.rows.begin() + at, edit.rows.end() - 1, edit.rows.end());
    edit.rows[size_t(at)] = ItemTable();
    edit.subCount = int16_t(members + 1);
    return true;
}

// ---- Changes carried to lines ---------------------------------------------------------------------------

bool ItemReplaceAccnt(EdListConnection* c, int16_t item, int16_t newAccnt, int16_t oldAccnt, int16_t which,
                      bool leaveRecorded) {
    if (!c || item <= 0) {
        return false;
    }
    Working working(progressTotal(c), QStringLiteral("WS_REPLACEPOSTACCNT"));
    c->beginTransaction();
    bool ok = true;
    // Leaving recorded lines alone does not exempt the memorized ones, which the step below still
    // changes.
    if (!leaveRecorded) {
        if (const auto& update = ItemHooks().updateItemAccnt) {
            ok = update(c, item, newAccnt, oldAccnt, which);
        } else {
            // Nothing can move the lines: only an item without lines has nothing to move.
            ItemsEdList* list = gpItemList();
            ok = !hasLines(c, list, item);
        }
    }
    // Memorized lines are touched only for the codes from kItemLinesSales to kItemLinesBoth; for
    // other codes the recorded lines are the whole job.
    if (ok && which >= kItemLinesSales && which <= kItemLinesBoth) {
        ok = MTransUpdateItemAccnt(c, item, newAccnt, which);
    }
    // The transaction is ended on failure too, with ok telling it the outcome. Success needs both
    // the work and the ending to succeed.
    const bool ended = c->endTransaction(ok);
    return ok && ended;
}

bool ItemChangeTaxAgency(EdListConnection* c, int16_t item, int16_t vendor) {
    if (!c || item <= 0) {
        return false;
    }
    Working working(progressTotal(c), QStringLiteral("WS_REPLACETAXVENDOR"));
    c->beginTransaction();
    bool ok = true;
    // Recorded lines go first through the hook, then memorized lines; if the first step fails the
    // second is not tried.
    if (const auto& update = ItemHooks().updateItemVendor) {
        ok = update(c, item, vendor);
    } else {
        ok = !hasLines(c, gpItemList(), item);
    }
    ok = ok && MTransUpdateItemVendor(c, item, vendor);
    const bool ended = c->endTransaction(ok);
    return ok && ended;
}

// Compares the stored item with the record about to replace it and moves the lines for each
// account that differs. An old account of 0 is skipped, since no lines are to be moved off it. The
// first failure stops the rest.
bool ItemCarryChanges(EdListConnection* c, const IEdit& edit, const Item& stored, const Item& record,
                      int16_t recNum, const IEdit* asRead) {
    if (stored.type != kItemInventoryPart && record.type == kItemInventoryPart) {
        return false; // refused at validation; never booked without the item's history
    }
    const bool inventory = record.type == kItemInventoryPart;
    // The asset account has no question attached: recorded lines follow it whatever the user
    // answered about other accounts.
    if (inventory && stored.invAccnt != 0 && stored.invAccnt != record.invAccnt &&
        !ItemReplaceAccnt(c, recNum, record.invAccnt, stored.invAccnt, kItemLinesPurchase, false)) {
        return false;
    }
    if (stored.postAccnt != 0 && stored.postAccnt != record.postAccnt) {
        // An item with a purchase side gives its income account to its sales lines only. An item
        // with a single account uses it for sales and purchases alike, so both kinds move.
        const int16_t which = inventory || record.isPassedThru ? kItemLinesSales : kItemLinesBoth;
        if (!ItemReplaceAccnt(c, recNum, record.postAccnt, stored.postAccnt, which,
                              edit.changeIncomeAccntInTxns != 1)) {
            return false;
        }
    }
    if (stored.cogsAccnt != 0 && stored.cogsAccnt != record.cogsAccnt) {
        if ((record.isPassedThru || inventory) &&
            !ItemReplaceAccnt(c, recNum, record.cogsAccnt, stored.cogsAccnt, kItemLinesPurchase,
                              edit.changeExpenseAccntInTxns != 1)) {
            return false;
        }
        // The derived cost postings of an Inventory Part always follow its cost account.
        if (inventory &&
            !ItemReplaceAccnt(c, recNum, record.cogsAccnt, stored.cogsAccnt, kItemLinesCost, false)) {
            return false;
        }
    }
    // The agency is compared with the one the form was opened with, where that is known, so the
    // lines follow the change made in the form.
    const int16_t agencyBefore = asRead ? asRead->taxAgency : stored.taxAgency;
    if (record.type == kItemSalesTax && stored.type == kItemSalesTax && agencyBefore != record.taxAgency &&
        !ItemChangeTaxAgency(c, recNum, record.taxAgency)) {
        return false;
    }
    return true;
}

// Folds the item from into the item into, within one transaction: accounts are aligned first, then
// lines move, histories are rebuilt, and groups, the default tax item and memorized lines are
// pointed at the survivor. The entry of from is not removed here.
bool ItemMerge(EdListConnection* c, ItemsEdList* list, int16_t from, int16_t into) {
    const Item* f = itemAt(list, from, c);
    const Item* t = itemAt(list, into, c);
    if (!c || !f || !t) {
        return false;
    }
    if (f->special == kItemSpecialFinanceCharge || t->special == kItemSpecialFinanceCharge) {
        TFWarnMsg(kItemWarnMergeFinanceCharge, nullptr);
        return false;
    }
    // Copies: writing elements empties the connection's element cache, which f and t point into.
    Item merged = *f;
    const Item survivor = *t;
    const Item before = *f;
    Working working(list->HighestUsedRecNum() + progressTotal(c), QString());
    c->beginTransaction();
    // History upkeep is off while lines change hands and is switched on again below whether or not
    // that worked; both histories are then rebuilt in one go.
    ItemHistDisable();
    bool ok = true;
    // The lines are moved to the survivor's accounts while they still belong to the merged item,
    // so that item can be used to find them and the survivor's own lines are not touched.
    if (merged.invAccnt != survivor.invAccnt) {
        ok = ItemReplaceAccnt(c, from, survivor.invAccnt, merged.invAccnt, kItemLinesPurchase, false);
        merged.invAccnt = survivor.invAccnt;
    }
    if (ok && merged.cogsAccnt != survivor.cogsAccnt) {
        ok = ItemReplaceAccnt(c, from, survivor.cogsAccnt, merged.cogsAccnt, kItemLinesCost, false);
        merged.cogsAccnt = survivor.cogsAccnt;
    }
    if (ok) {
        if (const auto& move = ItemHooks().mergeItemLines) {
            ok = move(c, from, into);
        } else {
            ok = !hasLines(c, list, from);
        }
    }
    ItemHistEnable();
    if (ok) {
        ok = ItemHistRegen(c, from);
        // The call stands before ok so that the second history is rebuilt even when the first one
        // failed.
        ok = ItemHistRegen(c, into) && ok;
    }
    // Members: the merged item's rows name the survivor; a tax group already listing it keeps it once.
    const int32_t highest = list->HighestUsedRecNum();
    for (int32_t r = 1; ok && r <= highest; ++r) {
        Percent(1);
        const Item* e = itemAt(list, int16_t(r), c);
        if (!e || r == from || !memberOf(*e, from)) {
            continue;
        }
        Item changed = *e;
        const bool taxGroup = changed.type == kItemSalesTaxGroup;
        const bool hasSurvivor = memberOf(changed, into);
        int n = std::clamp<int>(changed.subCount, 0, kItemMaxMembers);
        for (int k = 0; k < n; ++k) {
            if (changed.subItems[size_t(k)] != from) {
                continue;
            }
            // The row is closed up, and k steps back so that the row moved into this place is
            // looked at too. With rows 4, 7, 9, merging 7 into 9 gives 4, 9, 0 and a count of 2.
            // Other groups keep their rows, and may then name the survivor twice.
            if (taxGroup && hasSurvivor) {
                std::move(changed.subItems.begin() + k + 1, changed.subItems.begin() + n,
                          changed.subItems.begin() + k);
                changed.subItems[size_t(n - 1)] = 0;
                --n;
                --k;
            } else {
                changed.subItems[size_t(k)] = into;
            }
        }
        changed.subCount = int16_t(n);
        if (taxGroup) {
            // Dropping or replacing a member can change the group's total rate, so it is worked
            // out again from the new rows before the write.
            changed.salesPrice = RecordAmounts::make(ItemTaxGroupRate(list, c, changed));
        }
        ok = EdListWriteElement(c, list, 0, r, changed) > 0;
    }
    // The merged item's entry is written only if one of its accounts was changed above.
    if (ok && (merged.invAccnt != before.invAccnt || merged.cogsAccnt != before.cogsAccnt)) {
        ok = EdListWriteElement(c, list, 0, from, merged) > 0;
    }
    if (ok) {
        if (Prefs* prefs = PrefGetPref(); prefs && prefs->defaultTaxItem() == from) {
            // The preference in memory is not undone by the store transaction, so the old value is
            // kept for ItemMergeEnded to put back.
            defaultTaxItemBeforeMerge() = from;
            prefs->setDefaultTaxItem(into);
        }
        ok = ItemMemLinesRepoint(c, from, into);
    }
    const bool ended = c->endTransaction(ok);
    return ok && ended;
}

// Must follow a merge once its fate is known: a merge that was not committed gets its old default
// tax item back, and the remembered value is cleared either way so it cannot affect a later merge.
void ItemMergeEnded(bool committed) {
    if (!committed && defaultTaxItemBeforeMerge()) {
        if (Prefs* prefs = PrefGetPref()) {
            prefs->setDefaultTaxItem(*defaultTaxItemBeforeMerge());
        }
    }
    defaultTaxItemBeforeMerge().reset();
}

// Both vendor fields are handled, as one item can name the vendor as tax agency, as preferred
// vendor or as both. There is no transaction here, so after a failed write the entries already
// written are left for the caller to undo.
bool ItemRepointVendor(EdListConnection* c, int16_t from, int16_t to) {
    ItemsEdList* list = gpItemList();
    if (!list) {
        return true;
    }
    const int32_t highest = list->HighestUsedRecNum();
    for (int32_t r = 1; r <= highest; ++r) {
        const Item* e = list->Entry(int16_t(r), c);
        if (!e || (e->taxAgency != from && e->prefVendor != from)) {
            continue;
        }
        Item changed = *e;
        if (changed.taxAgency == from) {
            changed.taxAgency = to;
        }
        if (changed.prefVendor == from) {
            changed.prefVendor = to;
        }
        if (EdListWriteElement(c, list, 0, r, changed) <= 0) {
            return false;
        }
    }
    return true;
}

// ---- Memorized lines ------------------------------------------------------------------------------------

namespace {

// The memorized lines of the item, fetched before any of them changes.
std::vector<store::ObjectPtr> memLinesOf(store::Context& context, int16_t item, store::Error* error) {
    return context.fetch(
        store::FetchRequest(cMemTxnTargsTableID,
                            store::Predicate::format(QStringLiteral("itemMO.recNum == %d"), {qint64(item)})),
        error);
}

int64_t recNumOf(const store::ObjectPtr& o) {
    // A missing object gives 0, so an unset reference compares as record number 0.
    return o ? o->value(u"recNum").toLongLong() : 0;
}

// Changes the memorized lines of an item against the entry recNum of tableId, in one commit; a file without
// its store changes nothing and fails only when it is shared.
template <class Change>
bool updateMemLines(EdListConnection* c, int16_t item, const QString& tableId, int16_t recNum, Change change) {
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    if (!access || !access->managedObjectContext()) {
        return !c || !c->isMultiUser();
    }
    store::Context& context = *access->managedObjectContext();
    store::Error error;
    const std::vector<store::ObjectPtr> lines = memLinesOf(context, item, &error);
    if (error.isSet()) {
        return false;
    }
    // The target is looked up once and shared by all the lines, and the lines are committed
    // together after the last change.
    const store::ObjectPtr target = store::TFCoreDataAccessHelper::moForTableID(tableId, recNum, context);
    for (const store::ObjectPtr& line : lines) {
        change(line, target);
    }
    return !store::CommitPendingChanges(*access).isSet();
}

} // namespace

bool MTransUpdateItemAccnt(EdListConnection* c, int16_t item, int16_t accnt, int16_t flags) {
    return updateMemLines(c, item, cAccountsTableID, accnt, [&](const store::ObjectPtr& line,
                                                                const store::ObjectPtr& target) {
        // A line already on the new account is left as it is, along with the other account named
        // on its transaction's first line.
        if (recNumOf(line->toOne(u"accntMO")) == accnt) {
            return;
        }
        const bool sale = line->value(u"isSale").toBool();
        const bool purchase = line->value(u"isPurchase").toBool();
        const bool adjustment = line->value(u"view").toInt() == 18;
        // A line must match a flag that was asked for: sales lines need kItemLinesSales, purchase
        // and adjustment lines need kItemLinesPurchase. With only the sales flag set, a purchase
        // line stays on its old account.
        if (!((sale && (flags & kItemLinesSales)) ||
              ((purchase || adjustment) && (flags & kItemLinesPurchase)))) {
            return;
        }
        line->setToOne(u"accntMO", target);
        if (!line->value(u"isSplit").toBool()) {
            // A two-line transaction names its other account on its first line.
            const store::ObjectPtr header = line->toOne(u"masterMO");
            if (const store::ObjectPtr first = header ? header->toOne(u"firstTargMO") : nullptr) {
                first->setToOne(u"siblingAccntMO", target);
            }
        }
    });
}

bool MTransUpdateItemVendor(EdListConnection* c, int16_t item, int16_t vendor) {
    return updateMemLines(c, item, cNamesTableID, vendor,
                          [&](const store::ObjectPtr& line, const store::ObjectPtr& target) {
                              if (recNumOf(line->toOne(u"nameMO")) != vendor) {
                                  line->setToOne(u"nameMO", target);
                              }
                          });
}

bool ItemMemLinesRepoint(EdListConnection* c, int16_t from, int16_t to) {
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    if (!access || !access->managedObjectContext()) {
        return true;
    }
    store::Context& context = *access->managedObjectContext();
    const store::ObjectPtr target = store::TFCoreDataAccessHelper::moForTableID(cItemsTableID, to, context);
    store::Error error;
    const std::vector<store::ObjectPtr> lines = memLinesOf(context, from, &error);
    if (error.isSet()) {
        return false;
    }
    for (const store::ObjectPtr& line : lines) {
        // Only the item reference changes; the lines keep the accounts and names they have.
        line->setToOne(u"itemMO", target);
    }
    return !store::CommitPendingChanges(*access).isSet();
}

// ---- After an Inventory Part was saved ------------------------------------------------------------------

namespace {
constexpr int16_t kMemoMarkers = 600;
constexpr int16_t kOpeningMemo = 1;
constexpr int16_t kConversionMemos = 6450;
constexpr int16_t kConversionMemo = 2;
constexpr int kMemoBytes = 4095;

QString cutMemo(const QString& memo) {
    QString out = memo;
    // The limit counts UTF-8 bytes, not characters, so the length is measured again after each
    // character taken off. A memo of 2048 letters é is 4096 bytes, one too many, and loses one
    // letter to become 4094.
    while (out.toUtf8().size() > kMemoBytes) {
        out.chop(1);
    }
    return out;
}

// An empty field on the form stands for zero, given as a zero quantity or as a default amount to
// suit the subtraction it goes into.
BalType orZero(const BalType& b, bool quantity) {
    if (!b.IsEmpty()) {
        return b;
    }
    BalType zero;
    if (quantity) {
        zero.SetZeroQty();
    }
    return zero;
}
} // namespace

bool ItemInventorySaved(EdListConnection* c, const IEdit& edit, int16_t recNum, bool isNew) {
    if (edit.type != kItemInventoryPart || recNum <= 0) {
        return true;
    }
    const ItemHookTable& hooks = ItemHooks();
    // History upkeep is off while the conversion rewrites the lines and on again before the
    // regeneration.
    ItemHistDisable();
    bool ok = true;
    int16_t equity = 0;
    if (edit.becomesInventoryPart) {
        equity = ItemFindSpecialAccnt(c, kItemSpecialEquity);
        // A conversion needs both the hook and an equity account to post against; without either
        // the answer is false and nothing is converted.
        ok = hooks.convertToInventory && equity > 0 &&
             hooks.convertToInventory(c, recNum, edit.invAccnt, equity,
                                      GetIndNSString(kConversionMemos, kConversionMemo));
    }
    ItemHistEnable();
    if (ok) {
        ItemHistRegen(c, recNum);
    }
    // Opening figures are booked just for new and newly converted items; for an ordinary save of
    // an existing part the work ends here.
    if (!ok || (!edit.becomesInventoryPart && !isNew)) {
        return ok;
    }
    BalType qtyAsOf;
    // Zero figures are set first so that the subtraction below also works when there is no store
    // to ask.
    qtyAsOf.SetZeroQty();
    BalType valueAsOf;
    valueAsOf.SetZeroQty();
    if (store::TFCoreDataAccess* access = EdListStoreAccess(c)) {
        ItemHistInvDataOn(*access, recNum, edit.openingQtyDate, nullptr, &qtyAsOf, &valueAsOf, nullptr);
    }
    const BalType qty = orZero(edit.qtyOnHand, true);
    // Only the gap between the entered quantity and the history at the opening date is booked.
    // With 10 entered and 4 in the history, 6 is added; with the field left empty, 4 is taken
    // away.
    const BalType difference = BalSubtract(qty, qtyAsOf);
    // With equal quantities nothing is booked, even if the values differ.
    if (IsZero(difference)) {
        return true;
    }
    // The equity account was looked up above only for a conversion, so a new item finds it here.
    if (equity <= 0) {
        equity = ItemFindSpecialAccnt(c, kItemSpecialEquity);
    }
    // History values come in the quantity representation, so the value is converted back to an
    // amount before it is subtracted from the one entered.
    const BalType value = BalSubtract(orZero(edit.valOnHand, false), Qnty2Bal(valueAsOf));
    const QString memo = cutMemo(edit.name + QLatin1Char(' ') + GetIndNSString(kMemoMarkers, kOpeningMemo));
    // A difference that cannot be booked, for want of the hook or of an equity account, is
    // reported as a failure.
    return hooks.adjustQuantity && equity > 0 &&
           hooks.adjustQuantity(c, edit.openingQtyDate, equity, edit.invAccnt, recNum, difference, value,
                                memo);
}
