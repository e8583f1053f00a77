/*
 * Runs the list of items on top of the list engine: proc receives the engine's messages and either
 * answers them directly or hands them to a helper, CritProc or the named-list base. An edit
 * travels from FillEdit or NewTypedItem through ItemValidate and EditToRecord to Saved, and the
 * preference changes gathered in EditToRecord stay pending until Saved commits or drops them. The
 * item type decides which fields a record keeps, and a single-type view number is the type plus
 * one. Lookups go through Entry, which hides deleted records, so most callers must handle a null
 * item. Sales tax groups store the sum of their members' rates, so that sum is recalculated after
 * a tax item is saved.
 */
#include "lists/kinds/EdListItems.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/ItemRules.h"
#include "prefs/Prefs.h"
#include "records/CustomDict.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

#include <algorithm>

namespace {

constexpr int16_t kSingularNames = 800;
constexpr int16_t kPluralNames = 850;
// The singular and plural names sit at this same index in two separate string lists.
constexpr int16_t kListNameIndex = 3;
constexpr int16_t kEditSize = 836;
constexpr int16_t kSecondTextLimit = 39;

// Criteria choices: 0 all, 1 several, 2 and 11 separators, 3-10 by type, 12 on single entries.
constexpr int16_t kChoiceSalesTypes = 8;
// A single entry's criteria choice is its record number plus this value, so record 1 is choice 12
// and choice 20 means record 9.
constexpr int16_t kFixedChoices = 11;
constexpr int16_t kFirstSingleChoice = 12;

const QString kMemTxnTargets = QStringLiteral("memTxnTargets");

// The cast is unchecked: T must be the type the sender of the message put into the parameter. Zero
// becomes a null pointer, which callers test where the parameter is optional.
template <class T>
T* arg(intptr_t p) {
    return reinterpret_cast<T*>(p);
}

// The integer goes back to the base pointer type first and is then narrowed by dynamic_cast, so
// zero or another kind of edit buffer gives null. The cast reads the object, so a marker value
// such as -1 must be filtered out before the call.
IEdit* editOf(intptr_t p) {
    return dynamic_cast<IEdit*>(reinterpret_cast<EdListViewEditBase*>(p));
}

Item* recordOf(intptr_t p) {
    return dynamic_cast<Item*>(reinterpret_cast<EdListItemHdrType*>(p));
}

// The numbers in the callers' sets are item types, in the order of the built-in names in
// ItemTypeName: 0 is a service, 1 an inventory part, 3 a non-inventory part, 8 a discount, 10 a
// sales tax item.
constexpr bool inSet(int16_t type, std::initializer_list<int16_t> set) {
    for (int16_t t : set) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

BalType emptyMoney() {
    BalType b;
    b.SetEmptyDollar();
    return b;
}

BalType zeroQty() {
    BalType b;
    b.SetZeroQty();
    return b;
}

// Starting value for adding up tax rates, and therefore also the rate of a tax group without
// members.
BalType zeroPercent() {
    return QntyCreate(kBalPositive, 0, 0, true);
}

// An amount reference may be null; it then reads as a default-constructed amount, so callers need
// no test of their own.
BalType amountOf(const TFBalTypeRef& ref) {
    return ref ? ref->bal() : BalType();
}

// The types that choices 3-10 select.
bool critTypeMatches(int16_t type, int16_t choice) {
    switch (choice) {
    case 3:
        return type == kItemService;
    case 4:
        return type == kItemInventoryPart;
    case 5:
        return type == kItemNonInventoryPart;
    case 6:
        return type == kItemOtherCharge;
    case 7:
        return type == kItemDiscount;
    case kChoiceSalesTypes:
        // This set is the union of what choices 3 to 7 select one by one. The kEdProcCritAnd case
        // relies on that when it picks the narrower of two criteria.
        return inSet(type, {0, 1, 3, 5, 8});
    case 9:
        return type == kItemSalesTax;
    case 10:
        return type == kItemPayment;
    default:
        // The choices for all, several, separators and single entries do not select by type, so
        // they match nothing here.
        return false;
    }
}

// The built-in record of the group-closing item.
const Item& groupEndRecord() {
    // Built once, on the first call, and kept for the life of the program, because
    // ItemRecToItemPTR hands out its address.
    static const Item record = [] {
        Item r;
        r.recNum = kItemGroupEndRecNum;
        r.type = kItemGroupEnd;
        return r;
    }();
    return record;
}

} // namespace

// ---- Types and views ------------------------------------------------------------------------------------

bool ItemTypeInView(int16_t type, int16_t view) {
    // Negative types must be refused first, since the upper-bound tests below would let them
    // through.
    if (type < 0) {
        return false;
    }
    if (view == 0) {
        return true;
    }
    // Views 1 to 13 show one type each: view 2 shows type 1, the inventory parts.
    if (view >= 1 && view <= 13) {
        return type == view - 1;
    }
    switch (view) {
    case kItemViewSalesTypes:
        // These bounds depend on the numeric order of the types. This view takes types 0 to 5
        // without gaps, so it leaves out discounts (8), which criteria choice 8 includes.
        return type <= kItemOtherCharge;
    case kItemViewTo7:
        return type <= kItemGroup;
    case kItemViewTo10:
        return type <= kItemSalesTax;
    case kItemViewAll:
        return true;
    case kItemViewSalesTax:
        return type == kItemSalesTax || type == kItemSalesTaxGroup;
    case kItemViewTo9:
        return type <= kItemPayment;
    default:
        return false;
    }
}

QString ItemTypeName(int16_t type) {
    static const std::array<const char*, 13> builtIn = {
        "Service",        "Inventory Part",  "Assembly", "Non-inventory Part", "Fixed Asset",
        "Other Charge",   "Subtotal",        "Group",    "Discount",           "Payment",
        "Sales Tax Item", "Sales Tax Group", ""};
    // Text from the string list wins; the built-in table is the fallback when that text is empty.
    // A negative type, or one past the table such as 13, gives an empty string.
    const QString listed = type >= 0 ? GetIndNSString(kItemTypeNames, uint16_t(type)) : QString();
    if (!listed.isEmpty()) {
        return listed;
    }
    return type >= 0 && size_t(type) < builtIn.size() ? QString::fromLatin1(builtIn[size_t(type)])
                                                      : QString();
}

bool IsAcctgItem(int16_t type) {
    return inSet(type, {0, 1, 3, 5, 8, 9, 10});
}

// The set lists the exceptions, so a type number outside the known range counts as needing a
// quantity.
bool ItemTypeNeedsQty(int16_t type) {
    return !inSet(type, {6, 8, 9, 10, 11, 12});
}

bool ItemTypeIsTaxable(int16_t type) {
    return inSet(type, {0, 1, 2, 3, 4, 5, 8});
}

// Not the inverse of ItemTypeAllowsSubs. Types 2 and 4 are in neither set: they may be placed
// under a parent but cannot have subs themselves.
bool ItemTypeMayNotBeSub(int16_t type) {
    return inSet(type, {6, 7, 9, 10, 11});
}

bool ItemTypeAllowsSubs(int16_t type) {
    return inSet(type, {0, 1, 3, 5, 8});
}

// The casts compare the record part with Item's own operator, and the edit-only fields follow.
// Amounts still sitting in priceField and costField are not looked at here, so TakeFormAmounts has
// to run before a comparison, as ItemEditIsDirty does. A new edit-only field must be added here or
// changes to it go unnoticed.
bool IEdit::operator==(const IEdit& o) const {
    return static_cast<const Item&>(*this) == static_cast<const Item&>(o) &&
           openingQtyDate == o.openingQtyDate && isSubItem == o.isSubItem &&
           changeIncomeAccntInTxns == o.changeIncomeAccntInTxns &&
           becomesInventoryPart == o.becomesInventoryPart && saveInProgress == o.saveInProgress &&
           depositTypeChoice == o.depositTypeChoice &&
           changeExpenseAccntInTxns == o.changeExpenseAccntInTxns && mIsHidden == o.mIsHidden &&
           rows == o.rows;
}

void IEdit::TakeFormAmounts() {
    // FillEdit sets salesPrice but not priceField, so without this test a buffer with no form
    // attached would have its real price and cost replaced by unfilled form fields.
    if (formBound) {
        salesPrice = RecordAmounts::make(priceField);
        unitCost = RecordAmounts::make(costField);
    }
}

// The reverse of TakeFormAmounts: loads the form fields from the record amounts, with a null
// reference becoming a default amount.
void IEdit::GiveFormAmounts() {
    priceField = amountOf(salesPrice);
    costField = amountOf(unitCost);
}

// ---- The list -------------------------------------------------------------------------------------------

ItemsEdList::ItemsEdList()
    : EdListNamedTemplate(cItemsTableID, kItemsListID, 1, kEditSize, kItemNameChars, kSecondTextLimit,
                          ItemCompare, ItemNameCompare) {}

QString ItemsEdList::ListName(bool plural) const {
    return GetIndNSString(plural ? kPluralNames : kSingularNames, kListNameIndex);
}

// Gives null for zero, negative, deleted or unknown records and for the group-closing number,
// which ItemRecToItemPTR answers instead. Record 0 is the search key that kEdProcSetKeyName fills,
// so it must not pass for an entry. Without a connection the list's own is used.
const Item* ItemsEdList::Entry(int16_t recNum, EdListConnection* c) {
    if (recNum <= 0 || recNum == kItemGroupEndRecNum) {
        return nullptr;
    }
    const Item* i = GetElement(recNum, c ? c : connection);
    return i && !i->GetDeleted() ? i : nullptr;
}

bool ItemsEdList::MTransTargUsesItem(EdListConnection* c, int16_t recNum) {
    // Without a connection there is nothing to ask, and the answer is that no memorized target
    // uses the item.
    return c && c->entryHasRelated(*this, recNum, kMemTxnTargets);
}

void ItemsEdList::MergeEnded(int16_t, int16_t, bool committed) {
    ItemMergeEnded(committed);
}

void ItemsEdList::MTransUpdateItemInTargs(EdListConnection* c, int16_t from, int16_t to) {
    ItemMemLinesRepoint(c, from, to);
}

// Resets the buffer, then fills it in one of three ways: a copy of entry recNum, a new item
// modelled on preFillRec, or a blank new item. A recNum that Entry cannot find falls through to
// the new-item path.
void ItemsEdList::FillEdit(EdListConnection* c, int16_t recNum, int16_t preFillRec, IEdit& edit) {
    edit = IEdit();
    if (const Item* entry = recNum > 0 ? Entry(recNum, c) : nullptr) {
        static_cast<Item&>(edit) = *entry;
        // The buffer carries no identity of its own. EditToRecord restores the record number and
        // delete count from the target record.
        edit.recNum = 0;
        edit.delCount = 0;
        edit.deleted = false;
        edit.mIsHidden = entry->GetIsHidden();
        edit.isSubItem = entry->parent != 0;
        edit.depositTypeChoice = uint8_t(entry->depositType);
        if (entry->type == kItemGroup) {
            for (int i = 0; i < kItemMaxMembers; ++i) {
                edit.rows[size_t(i)].item = entry->subItems[size_t(i)];
                edit.rows[size_t(i)].groupQty = entry->groupQty[size_t(i)];
            }
        } else if (entry->type == kItemSalesTaxGroup) {
            // The count comes from a stored record, so it is clamped to keep the loop inside the
            // fixed-size arrays.
            const int n = std::clamp<int>(entry->subCount, 0, kItemMaxMembers);
            for (int i = 0; i < n; ++i) {
                ItemTable& row = edit.rows[size_t(i)];
                row.item = entry->subItems[size_t(i)];
                // Rate, vendor and description are looked up from the member each time. If Entry
                // does not return the member, its number stays in the row and the other three keep
                // their defaults.
                if (const Item* member = Entry(row.item, c)) {
                    row.rate = amountOf(member->salesPrice);
                    row.vendor = member->taxAgency;
                    row.desc = member->desc;
                }
            }
        } else {
            edit.subCount = 0;
            edit.subItems.fill(0);
            edit.groupQty.fill(QuantityType());
        }
        return;
    }
    edit.openingQtyDate = GetSystemDate();
    // The model supplies the type, the tax and pass-through flags and the accounts. Name,
    // description and price stay blank, and the deposit type comes from the preferences rather
    // than the model.
    if (const Item* model = preFillRec > 0 ? Entry(preFillRec, c) : nullptr) {
        Prefs* prefs = PrefGetPref();
        edit.depositType = prefs ? prefs->pmtItemDepositType() : 0;
        edit.depositTypeChoice = uint8_t(edit.depositType);
        edit.taxable = model->taxable;
        edit.isPassedThru = model->isPassedThru;
        edit.type = model->type;
        edit.invAccnt = model->invAccnt;
        edit.cogsAccnt = model->cogsAccnt;
        // A sales tax item starts without an account because EditToRecord looks it up when the
        // item is saved.
        if (model->type == kItemSalesTax) {
            edit.postAccnt = 0;
        } else if (model->type == kItemPayment) {
            // EditToRecord keeps this account only when the deposit choice is 1; otherwise it is
            // replaced on saving.
            edit.postAccnt = prefs ? prefs->defaultDepositAccnt() : int16_t(0);
        } else {
            edit.postAccnt = model->postAccnt;
        }
    }
}

void ItemsEdList::NewTypedItem(EdListConnection* c, int16_t view, IEdit& edit, const QString& text,
                               int16_t parent) {
    FillEdit(c, 0, 0, edit);
    edit.name = EdListCutText(text.trimmed(), kItemNameChars);
    // A valid parent overrides the view: the new sub takes its parent's type and tax flag. If the
    // parent cannot be found, the item becomes a top-level one typed by the view.
    if (const Item* p = parent > 0 ? Entry(parent, c) : nullptr) {
        edit.type = p->type;
        edit.taxable = p->taxable;
        edit.parent = parent;
        edit.isSubItem = true;
        return;
    }
    if (view >= 1 && view <= kItemTypeCount) {
        // View 4, for example, gives type 3, a non-inventory part. Views that cover several types
        // fall back to a service, except the sales tax view.
        edit.type = int16_t(view - 1);
    } else if (view == kItemViewSalesTax) {
        edit.type = kItemSalesTax;
    } else {
        edit.type = kItemService;
    }
    edit.parent = 0;
    edit.isSubItem = false;
    Prefs* prefs = PrefGetPref();
    edit.taxable = prefs && prefs->salesTaxEnabled();
}

// Rebuilds the record from the buffer and clears whatever its type does not use. For an existing
// item the dependent changes are carried before the preferences are touched. False means the save
// is refused, which proc reports as kEdProcRefused.
bool ItemsEdList::EditToRecord(EdListConnection* c, IEdit& edit, Item& record, int16_t editRecNum,
                               const IEdit* asRead) {
    edit.saveInProgress = true;
    edit.TakeFormAmounts();
    // Discards preference changes left by an earlier attempt, so that Saved commits just those
    // gathered by this one.
    ItemDropPrefChanges();
    const bool isNew = editRecNum <= 0;
    // This copy must be made before record is overwritten below, because ItemCarryChanges needs
    // both the old and the new values.
    const Item stored = isNew ? Item() : record;
    // The record keeps its own identity (record number, delete count) and takes everything else.
    const int32_t recNum = record.recNum;
    const int16_t delCount = record.delCount;
    // The assignment copies just the Item part, so edit-only fields such as rows and
    // depositTypeChoice have to be moved over by the type cases below.
    record = static_cast<const Item&>(edit);
    record.recNum = recNum;
    record.delCount = delCount;
    record.deleted = false;
    record.SetIsHidden(edit.mIsHidden);
    // The isSubItem flag decides: a parent number left in the buffer with the flag off is dropped.
    // The level is one more than the parent's, so a sub of a level 1 item gets 2, and it is 1 if
    // the parent cannot be found.
    if (edit.isSubItem && edit.parent > 0) {
        const Item* p = Entry(edit.parent, c);
        record.parent = edit.parent;
        record.subLevel = uint8_t(p ? p->subLevel + 1 : 1);
    } else {
        record.parent = 0;
        record.subLevel = 0;
    }
    if (record.type != kItemGroup && record.type != kItemSalesTaxGroup) {
        record.subCount = 0;
        record.subItems.fill(0);
    }
    if (record.type != kItemGroup) {
        record.groupQty[0] = QuantityType();
    }
    ItemPrefChanges prefs;
    switch (record.type) {
    case kItemService:
    case kItemNonInventoryPart:
    case kItemOtherCharge:
        // The finance charge item doubles as a setting: its account and price are also passed to
        // the preferences through prefs at the end of this method.
        if (record.special == kItemSpecialFinanceCharge) {
            prefs.finChrgAccnt = record.postAccnt;
            prefs.percentageRate = amountOf(record.salesPrice);
        }
        break;
    case kItemInventoryPart:
        prefs.inventoryAssetAccnt = record.invAccnt;
        break;
    case kItemSubtotal:
    case kItemGroup:
        record.salesPrice = RecordAmounts::make(emptyMoney());
        record.postAccnt = 0;
        if (record.type == kItemGroup) {
            // Rows are copied by position up to the count, so a gap survives: items 7, 0, 9 with a
            // count of 3 are stored just like that. Sales tax groups below close such gaps.
            const int n = std::clamp<int>(edit.subCount, 0, kItemMaxMembers);
            record.subCount = int16_t(n);
            record.subItems.fill(0);
            for (int i = 0; i < n; ++i) {
                record.subItems[size_t(i)] = edit.rows[size_t(i)].item;
                record.groupQty[size_t(i)] = edit.rows[size_t(i)].groupQty;
            }
        }
        break;
    case kItemPayment:
        record.depositType = edit.depositTypeChoice;
        // Deposit type 1 keeps the account chosen in the form; any other value posts to the
        // special account found for undeposited funds.
        record.postAccnt =
            record.depositType == 1 ? edit.postAccnt : ItemFindSpecialAccnt(c, kItemSpecialUndepFunds);
        record.salesPrice = RecordAmounts::make(emptyMoney());
        break;
    case kItemSalesTax:
        record.postAccnt = ItemFindSpecialAccnt(c, kItemSpecialSalesTax);
        break;
    case kItemSalesTaxGroup: {
        record.isGroup = true;
        record.subItems.fill(0);
        int16_t n = 0;
        BalType rate = zeroPercent();
        // Goes through all rows whatever the buffer's count says, skips blank ones and packs the
        // rest together. Items 7, 0, 9 are stored as 7, 9 with a count of 2, and rates of 5 and
        // 2.25 give the group a stored rate of 7.25.
        for (const ItemTable& row : edit.rows) {
            if (row.item != 0) {
                record.subItems[size_t(n++)] = row.item;
                rate = BalAdd(rate, row.rate);
            }
        }
        record.subCount = n;
        record.salesPrice = RecordAmounts::make(rate);
        record.postAccnt = 0;
        break;
    }
    default:
        break;
    }
    // Clears stock figures left over from another type, since the whole buffer was copied above.
    // The purchase description, cost, account and vendor survive on a passed-through item.
    if (record.type != kItemInventoryPart) {
        record.invAccnt = 0;
        record.qtyOnOrder = zeroQty();
        record.qtyOnHand = zeroQty();
        record.avgCost = zeroQty();
        record.valOnHand = BalType();
        record.reorderPoint = QuantityType();
        if (!record.isPassedThru) {
            record.purchaseDesc = EmptyText();
            record.unitCost = RecordAmounts::make(zeroQty());
            record.cogsAccnt = 0;
            record.prefVendor = 0;
        }
    }
    // A new item has no earlier values to carry. When carrying fails, the method returns before
    // the preference changes are applied.
    if (!isNew && !ItemCarryChanges(c, edit, stored, record, int16_t(editRecNum), asRead)) {
        return false;
    }
    return ItemApplyPrefChanges(c, prefs);
}

bool ItemsEdList::Saved(EdListConnection* c, IEdit& edit, int32_t saved) {
    // The value packs two things: the low 16 bits are the record number and bit 16 marks a new
    // record. 65541 is 65536 + 5, so it means new record 5.
    const int16_t recNum = int16_t(saved & 0xFFFF);
    const bool isNew = (saved & 65536) != 0;
    bool ok = true;
    if (edit.type == kItemSalesTax) {
        // This has to follow the write of the tax item, because the groups' sums are read from the
        // stored member records.
        ok = UpdateTaxGroupsWithItem(this, c, recNum);
    }
    if (ok && edit.type == kItemInventoryPart) {
        ok = ItemInventorySaved(c, edit, recNum, isNew);
    }
    // Preferences come last, so a failure in the tax groups or the inventory step leaves them as
    // they were.
    if (ok) {
        ok = ItemCommitPrefChanges(c);
    } else {
        ItemDropPrefChanges();
    }
    edit.saveInProgress = false;
    // After a failure the flag stays set, so the buffer still says that the item is turning into
    // an inventory part.
    if (ok) {
        edit.becomesInventoryPart = false;
    }
    return ok;
}

// The meaning of p1 to p3, and of the result, changes with each message. Validation, deletion and
// merging answer 1 for success, while the record-building and saved messages answer 0 for success
// and kEdProcRefused for failure. The first view holds the edit in progress for validating and
// saving.
intptr_t ItemsEdList::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    EdListView* v0 = views.empty() ? nullptr : views[0].get();
    switch (message) {
    case kEdProcPreFillEdit:
        if (IEdit* edit = editOf(p3)) {
            const auto* preFill = arg<CEdListPreFill>(p1);
            FillEdit(connection, int16_t(p2), preFill ? int16_t(preFill->GetPreFillRec()) : int16_t(0),
                     *edit);
        }
        return 0;
    case kEdProcValidateEdit: {
        auto* edit = v0 ? dynamic_cast<IEdit*>(v0->editItem) : nullptr;
        if (!edit) {
            return 0;
        }
        const auto* asRead = dynamic_cast<const IEdit*>(v0->editItemAsRead);
        // Amounts typed into the form must reach the record fields before validation looks at
        // them.
        edit->TakeFormAmounts();
        return ItemValidate(arg<EdListConnection>(p3), this, *edit, asRead, arg<QObject>(p1),
                            v0->editRecNum > 0 ? v0->editRecNum : int16_t(0))
                   ? 1
                   : 0;
    }
    case kEdProcEditToRecord: {
        IEdit* edit = editOf(p1);
        Item* record = recordOf(p2);
        if (!edit || !record) {
            return 0;
        }
        const auto* asRead = v0 ? dynamic_cast<const IEdit*>(v0->editItemAsRead) : nullptr;
        // Without a view the record number is passed as 0, which EditToRecord treats as a new
        // item.
        return EditToRecord(connection, *edit, *record, v0 ? v0->editRecNum : int16_t(0), asRead)
                   ? 0
                   : kEdProcRefused;
    }
    case kEdProcPopupRow: {
        // The row position is in the bits above the lower 16, so a p1 of 196608 (3 * 65536) is
        // position 3. It is a display position and must be mapped to a record number before use.
        const int16_t position = int16_t(p1 >> 16);
        const int16_t rec = EdListIndexToItem(this, position, kEdListDisplayIndex);
        auto* row = arg<PopUpRow>(p2);
        const Item* i = Entry(rec);
        if (!i || !row) {
            return 0;
        }
        // Cuts at the first line feed or carriage return, whichever comes first, so that a
        // description with several lines stays on one row.
        const QString firstLine = i->desc.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
        QString accnt;
        if (EdListType* accounts = EdListTypeToList(kAccntsListID); accounts && i->postAccnt > 0) {
            accnt = EdListItemToNSString(accounts, i->postAccnt);
        }
        const QString qty = i->type == kItemInventoryPart ? Money2NSString(i->qtyOnHand, 0) : QString();
        BuildPopUpStrings(arg<PopUpList>(p3), *row,
                          {EdListItemToNSString(this, rec), firstLine, ItemTypeName(i->type), accnt, qty,
                           Money2NSString(amountOf(i->salesPrice), 0)});
        return 0;
    }
    case kEdProcSetKeyName: {
        Item* key = GetElement(0);
        // A p2 of -1 is a marker for the highest possible name, not a pointer, so it must be
        // tested before the cast.
        key->name = p2 == -1 ? EdListMaxName() : *arg<const QString>(p2);
        key->type = int16_t(p3);
        return 0;
    }
    case kEdProcClearKeyName: {
        Item* key = GetElement(0);
        key->name = QString();
        key->type = 0;
        return 0;
    }
    case kEdProcCanDelete:
        return ItemCanDelete(arg<EdListConnection>(p3), this, int16_t(p1), arg<QObject>(p2)) ? 1 : 0;
    case kEdProcSetNewItemName: {
        IEdit* edit = editOf(p1);
        const auto* text = arg<const QString>(p2);
        if (!edit || !text) {
            // For this message 1 reports failure and 0 success, the opposite of validation and
            // merging.
            return 1;
        }
        NewTypedItem(connection, view, *edit, *text, int16_t(p3));
        return 0;
    }
    case kEdProcGetParent:
        // Both 0 and -1 stand for no record, so they are answered here and do not reach the base
        // class.
        if (p1 == 0 || p1 == -1) {
            return 0;
        }
        return NamedProc(view, message, p1, p2, p3);
    case kEdProcSetParent:
        if (p1 == 0 || p1 == -1) {
            return 0;
        }
        return NamedProc(view, message, p1, p2, p3);
    case kEdProcGetEditName:
        if (const IEdit* edit = editOf(p1); edit && p2) {
            *arg<QString>(p2) = edit->name;
        }
        return 0;
    case kEdProcMerge:
        return ItemMerge(arg<EdListConnection>(p3), this, int16_t(p1), int16_t(p2)) ? 1 : 0;
    case kEdProcInitViews:
        if (v0) {
            v0->windowId = kItemStringGroup;
            v0->formId = kItemEditForm;
            v0->popupListId = kItemStringGroup;
            v0->critResId = kItemCritResource;
            v0->hasSubs = true;
            v0->allowsSetUp = false;
        }
        return 0;
    case kEdProcSetEditType:
        if (p1 != 0 && p1 != -1) {
            if (IEdit* edit = editOf(p1)) {
                edit->type = int16_t(p2);
            }
        }
        return 0;
    case kEdProcSetEditParent:
        if (IEdit* edit = editOf(p1)) {
            edit->parent = int16_t(p2);
            // The flag has to move with the parent number, because EditToRecord ignores a parent
            // when the flag is off.
            edit->isSubItem = p2 != 0;
        }
        return 0;
    case kEdProcSetEditName:
        if (IEdit* edit = editOf(p1); edit && p2) {
            edit->name = EdListCutText(*arg<const QString>(p2), kItemNameChars);
        }
        return 0;
    case kEdProcChooseNewItemView:
        // An existing record in p2 decides the view: an inventory part, type 1, gives view 2. With
        // p2 at 0 the view proposed in p3 stands.
        return p2 != 0 ? ItemGet(int16_t(p2)) + 1 : p3;
    case kEdProcSaved:
        if (IEdit* edit = editOf(p1)) {
            return Saved(connection, *edit, int32_t(p3)) ? 0 : kEdProcRefused;
        }
        return 0;
    case kEdProcGetBalance:
        if (auto* balance = arg<BalType>(p2)) {
            const Item* i = Entry(int16_t(p1));
            *balance = i ? i->qtyOnHand : zeroQty();
        }
        return 0;
    case kEdProcGetDropString:
        if (auto* text = arg<QString>(p2)) {
            const Item* i = GetElement(int16_t(p1));
            *text = i->name + QLatin1Char('\t') + i->desc.section(QLatin1Char('\n'), 0, 0);
        }
        return 0;
    case kEdProcIsEditDirty:
        // The result goes through p2; the return value of 1 does not mean dirty. Without an edit,
        // or without the copy taken when it was read, the answer is not dirty.
        if (auto* dirty = arg<bool>(p2)) {
            const EdListView* v = View(view);
            IEdit* edit = v ? dynamic_cast<IEdit*>(v->editItem) : nullptr;
            const auto* asRead = v ? dynamic_cast<const IEdit*>(v->editItemAsRead) : nullptr;
            *dirty = edit && asRead && ItemEditIsDirty(*edit, *asRead, v->editRecNum <= 0);
        }
        return 1;
    case kEdProcOpenEditForm:
    case kEdProcFormObjectChanged:
    case kEdProcFormCommand:
    case kEdProcFieldExit:
    case kEdProcFormCreated:
    case kEdProcFormNotice:
    case kEdProcFormReset:
    case kEdProcFieldCheck:
        // Form messages go to the handler installed through ItemFormProc; while none is installed
        // they answer 0.
        if (const ItemFormProcType& form = ItemFormProc()) {
            return form(view, message, p1, p2, p3);
        }
        return 0;
    case kEdProcCanHaveSubs:
        return 1;
    case kEdProcRowAttributes: {
        const QStringList strings = ItemRowAttributes(this, int16_t(p2));
        if (strings.isEmpty()) {
            return 0;
        }
        // The caller receives the address of this member, so the buffer must outlive the call. The
        // next request for a row overwrites it.
        attributesBuffer_ = StringExt::bufferWithNULLSeparatedStrings(strings);
        return reinterpret_cast<intptr_t>(&attributesBuffer_);
    }
    case kEdProcTypeAllowsSubs: {
        const Item* i = Entry(int16_t(p1));
        return i && ItemTypeAllowsSubs(i->type) ? 1 : 0;
    }
    case kEdProcGetItemView:
        // The engine asks with 1 for an entry, 2 for a buffer, and otherwise for a record.
        if (p2 == 1) {
            return ItemGet(int16_t(p1)) + 1;
        }
        if (p2 == 2) {
            const IEdit* edit = editOf(p1);
            return edit ? edit->type + 1 : 0;
        }
        if (const Item* item = recordOf(p1)) {
            return item->type + 1;
        }
        return 0;
    case kEdProcGetItemType:
        return p1 == 0 || p1 == -1 ? 0 : ItemGet(int16_t(p1), arg<EdListConnection>(p2));
    case kEdProcMarkUsed:
        if (auto* purges = arg<std::vector<EdListPurge>>(p2)) {
            return ItemMarkItemUsed(this, arg<EdListConnection>(p3), int16_t(p1), *purges) ? 1 : 0;
        }
        // With no purge list there is nothing to mark, which counts as success.
        return 1;
    case kEdProcShowListWindow:
        EdListOpenListWindow(listId);
        return 1;
    case kEdProcMarkUses:
        if (auto* purges = arg<std::vector<EdListPurge>>(p1)) {
            return ItemMarkUses(this, arg<EdListConnection>(p3), *purges);
        }
        return 0;
    case kEdProcSetRecordDeleted:
        if (auto* record = arg<EdListItemHdrType>(p1)) {
            record->SetDeleted(p2 != 0);
        }
        // Deleting or restoring a record changes how many entries count, so totals kept from
        // before no longer hold.
        InvalidateTotCache();
        return 0;
    case kEdProcEditIsActive:
        if (const IEdit* edit = editOf(p1)) {
            return edit->mIsHidden ? 0 : 1;
        }
        return 0;
    case kEdProcCritChoiceCount:
    case kEdProcCritChoiceName:
    case kEdProcCritAnd:
    case kEdProcCritToBits:
    case kEdProcItemNotInView:
        return CritProc(view, message, p1, p2, p3);
    default:
        return NamedProc(view, message, p1, p2, p3);
    }
}

// ---- Criteria -------------------------------------------------------------------------------------------

intptr_t ItemsEdList::CritProc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    switch (message) {
    case kEdProcCritChoiceCount:
        // With entries the count is 12, covering choices 0 to 11 and so the second separator. An
        // empty list stops at 11 and leaves out that separator, as no single entries follow it.
        return EdListGetTot(this, view, kEdListTotAll) > 0 ? kFirstSingleChoice : kFixedChoices;
    case kEdProcCritChoiceName:
        if (auto* text = arg<QString>(p2)) {
            const int16_t choice = int16_t(p1);
            // Choices 0 and 1 use strings 1 and 2, and choices 3 to 10 use strings 26 to 33. For a
            // single-entry choice the caller's text is left unchanged.
            if (choice == 0 || choice == 1) {
                *text = GetIndNSString(kItemCritNames, uint16_t(choice + 1));
            } else if (choice == 2 || choice == 11) {
                *text = QStringLiteral("-");
            } else if (choice >= 3 && choice <= 10) {
                *text = GetIndNSString(kItemCritNames, uint16_t(choice + 23));
            }
        }
        return 0;
    case kEdProcItemNotInView: {
        if (view == 0) {
            return 0;
        }
        // The sense is reversed: 1 means the item is outside the view.
        return ItemTypeInView(ItemGet(int16_t(p1)), view) ? 0 : 1;
    }
    case kEdProcCritToBits: {
        auto* bits = arg<TFBitMap>(p1);
        const auto* crit = arg<const EdListCritType>(p2);
        if (!bits || !crit) {
            return 0;
        }
        // Bits are set but not cleared, so matches are added to whatever the map already holds.
        // Deleted records are skipped by Entry.
        const int32_t highest = HighestUsedRecNum();
        for (int32_t r = 1; r <= highest; ++r) {
            const Item* i = Entry(int16_t(r));
            if (i && critTypeMatches(i->type, crit->crit)) {
                bits->SetBit(r);
            }
        }
        return 0;
    }
    case kEdProcCritAnd: {
        // Reduces two criteria to the one that covers their overlap and stores it in result
        // through give. A return of 1 means that no single criterion was found for the pair.
        const auto [result, first, second] = EdListCritAndArgs(p1, p2, p3);
        if (!result) {
            return 1;
        }
        auto give = [target = result](const EdListCritType& c) { return EdListCritTake(*target, c); };
        const int16_t f = first->crit;
        const int16_t e = second->crit;
        auto isType = [](int16_t c) { return c >= 3 && c <= 10; };
        auto isSingle = [](int16_t c) { return c >= kFirstSingleChoice; };
        auto entryType = [&](int16_t c) { return ItemGet(int16_t(c - kFixedChoices)); };
        if (f == e) {
            return give(*first);
        }
        // Choice 8 contains the types of choices 3 to 7, so the overlap is the single-type
        // criterion.
        if (f == kChoiceSalesTypes && e >= 3 && e <= 7) {
            return give(*second);
        }
        if (e == kChoiceSalesTypes && f >= 3 && f <= 7) {
            return give(*first);
        }
        // A type and a single entry overlap just when the entry has that type, and the entry is
        // then the narrower of the two.
        if (isType(f) && isSingle(e)) {
            return critTypeMatches(entryType(e), f) ? give(*second) : 1;
        }
        if (isType(e) && isSingle(f)) {
            return critTypeMatches(entryType(f), e) ? give(*first) : 1;
        }
        if (isSingle(f) && isSingle(e)) {
            const int16_t fr = int16_t(f - kFixedChoices);
            const int16_t er = int16_t(e - kFixedChoices);
            // A criterion on a parent also covers its subs unless it is exclusive. If record 9 is
            // a sub of record 5, choices 16 and 20 combine to 20, or to no match when choice 16 is
            // exclusive.
            if (EdListItemIsChild(this, 0, fr, er)) {
                return first->exclusive ? 1 : give(*second);
            }
            if (EdListItemIsChild(this, 0, er, fr)) {
                return second->exclusive ? 1 : give(*first);
            }
        }
        return 1;
    }
    default:
        return 0;
    }
}

// ---- Attributes and criteria ----------------------------------------------------------------------------

void AddItemTaxableCriteria(DatabaseDBKeyBase& cursor) {
    QList<store::Predicate> types;
    // The same types as in ItemTypeIsTaxable; the two lists must be changed together or queries
    // and single checks will disagree.
    for (int type : {0, 1, 2, 3, 5, 8, 4}) {
        types << store::Predicate::format(QStringLiteral("type == %d"), {type});
    }
    cursor.predicates << store::Predicate::orOf(types);
}

QStringList ItemRowAttributes(ItemsEdList* list, int16_t recNum) {
    const Item* i = list ? list->Entry(recNum) : nullptr;
    if (!i) {
        return {};
    }
    const bool inventory = i->type == kItemInventoryPart;
    const auto accntName = [](int16_t accnt) {
        EdListType* accounts = EdListTypeToList(kAccntsListID);
        return accounts && accnt > 0 ? EdListItemToNSString(accounts, accnt) : QString();
    };
    const auto vendorName = [](int16_t vendor) {
        EdListType* names = EdListTypeToList(kNamesListID);
        return names && vendor > 0 ? EdListItemToNSString(names, vendor) : QString();
    };
    const auto amount = [](const BalType& b) { return b.IsEmpty() ? QString() : Money2NSString(b, 0); };
    const auto onlyInventory = [inventory](const QString& text) { return inventory ? text : QString(); };
    // Stock value is average cost times quantity on hand: 4 pieces at 2.50 give 10.00.
    const BalType value = Qnty2Bal(BalMultiplyQnty(i->avgCost, i->qtyOnHand));
    // Columns are recognised by position, so a value that does not apply is added as an empty
    // string rather than left out. There are 17 fixed columns, then a label and a value for each
    // of 5 custom slots, 27 in all.
    QStringList t;
    t << i->name << ItemTypeName(i->type) << i->desc << QString() << QString()
      << amount(amountOf(i->salesPrice)) << (i->taxable ? GetIndNSString(kItemTaxableMarks, 1) : QString())
      << accntName(i->invAccnt) << onlyInventory(amount(amountOf(i->unitCost))) << accntName(i->postAccnt)
      << onlyInventory(amount(i->avgCost)) << accntName(i->cogsAccnt) << onlyInventory(amount(value))
      << onlyInventory(amount(i->reorderPoint)) << onlyInventory(vendorName(i->prefVendor))
      << onlyInventory(amount(i->qtyOnHand)) << onlyInventory(amount(i->qtyOnOrder));
    const EdListView* v = list->View(0);
    for (int slot = 0; slot < 5; ++slot) {
        // Each slot holds the number of the custom field it shows, 0 to 4. Any other number, or no
        // view, yields an empty pair to keep the column count.
        const int16_t k = v ? v->customFields[size_t(slot)] : int16_t(-1);
        if (k < 0 || k >= 5) {
            t << QString() << QString();
            continue;
        }
        t << CustomDictGetLabel(kItemsListID, k) << i->custFieldData[size_t(k)];
    }
    return t;
}

// ---- The form's hooks -----------------------------------------------------------------------------------

ItemFormProcType& ItemFormProc() {
    // Returned by reference so that the form code can install its handler by assignment. It starts
    // empty, and proc tests for that.
    static ItemFormProcType proc;
    return proc;
}

// This changes the buffer it checks: typed amounts are taken over and the member count of a group
// is brought up to date. EditToRecord uses that count when it copies a group's rows.
bool ItemEditIsDirty(IEdit& edit, const IEdit& asRead, bool isNew) {
    edit.TakeFormAmounts();
    if (edit.type == kItemGroup || edit.type == kItemSalesTaxGroup) {
        // The row after the last counted one is where a member typed into the blank row lands.
        const int upTo = std::clamp<int>(edit.subCount, 0, kItemMaxMembers - 1);
        int16_t last = 0;
        for (int r = 0; r <= upTo; ++r) {
            if (edit.rows[size_t(r)].item != 0) {
                last = int16_t(r + 1);
            }
        }
        edit.subCount = last;
    }
    if (!isNew) {
        return !(edit == asRead);
    }
    // For a new item, picking another type does not count as a change by itself, so the types are
    // made equal on a copy and the real buffer keeps its choice.
    IEdit same = edit;
    same.type = asRead.type;
    return !(same == asRead);
}

// ---- Making it ------------------------------------------------------------------------------------------

std::unique_ptr<EdListType> makeItemsEdList() {
    return std::make_unique<ItemsEdList>();
}

void EdListRegisterItemsKind() {
    EdListRegisterMaker(kItemsListID, makeItemsEdList);
}

// Gives null when no list is found for the ID or it is of another class, so callers must test the
// result.
ItemsEdList* gpItemList() {
    return dynamic_cast<ItemsEdList*>(EdListTypeToList(kItemsListID));
}

const Item* ItemRecToItemPTR(int16_t recNum, EdListConnection* c) {
    // Must come before the list lookup, because Entry refuses this number.
    if (recNum == kItemGroupEndRecNum) {
        return &groupEndRecord();
    }
    ItemsEdList* list = gpItemList();
    return list ? list->Entry(recNum, c) : nullptr;
}

int16_t ItemGet(int16_t recNum, EdListConnection* c) {
    if (recNum == kItemGroupEndRecNum) {
        return kItemGroupEnd;
    }
    const Item* i = recNum >= 1 ? ItemRecToItemPTR(recNum, c) : nullptr;
    // An unknown or deleted record reads as a non-inventory part, so the result cannot be used to
    // tell whether an item exists.
    return i ? i->type : int16_t(kItemNonInventoryPart);
}

bool ItemIsSellable(int16_t recNum) {
    if (recNum < 1 || recNum == kItemGroupEndRecNum) {
        return false;
    }
    const Item* i = ItemRecToItemPTR(recNum);
    // Discounts are not in this set, although criteria choice 8 groups them with these types.
    return i && inSet(i->type, {0, 1, 3, 5});
}

bool ItemIsTaxable(int16_t recNum) {
    if (recNum < 1 || recNum == kItemGroupEndRecNum) {
        return false;
    }
    const Item* i = ItemRecToItemPTR(recNum);
    return i && i->taxable;
}

bool ItemIsActive(int16_t recNum) {
    if (recNum < 1 || recNum == kItemGroupEndRecNum) {
        // A line without an item, or with the group-closing one, counts as active. A positive
        // number that finds no record does not.
        return true;
    }
    const Item* i = ItemRecToItemPTR(recNum);
    return i && !i->GetIsHidden();
}

bool ItemInventoryInUse() {
    ItemsEdList* list = gpItemList();
    if (!list) {
        return false;
    }
    const int32_t highest = list->HighestUsedRecNum();
    for (int32_t r = 1; r <= highest; ++r) {
        const Item* i = list->Entry(int16_t(r));
        // Inactive parts count too, since Entry filters out just the deleted ones. The scan stops
        // at the first match.
        if (i && i->type == kItemInventoryPart) {
            return true;
        }
    }
    return false;
}

void BuildItemParentString(int16_t recNum, QString& buffer) {
    ItemsEdList* list = gpItemList();
    if (!list) {
        return;
    }
    QStringList names;
    // The depth is at most five levels; a damaged chain that runs back on itself stops the walk.
    for (int16_t r = recNum, guard = 0; r > 0 && guard < 8; ++guard) {
        const Item* i = list->Entry(r);
        if (!i) {
            break;
        }
        // The walk goes from the item up to its topmost parent, so each name is put in front. The
        // item itself is included and every name gets a colon: Oak under Wood appends "Wood:Oak:"
        // to whatever the buffer already holds.
        names.prepend(i->name);
        r = i->parent;
    }
    for (const QString& n : names) {
        buffer += n + QLatin1Char(':');
    }
}

// Sums the stored rates of the counted members. A member that Entry does not return adds nothing,
// and the list must not be null.
BalType ItemTaxGroupRate(ItemsEdList* list, EdListConnection* c, const Item& group) {
    BalType rate = zeroPercent();
    const int n = std::clamp<int>(group.subCount, 0, kItemMaxMembers);
    for (int k = 0; k < n; ++k) {
        if (const Item* member = list->Entry(group.subItems[size_t(k)], c)) {
            rate = BalAdd(rate, amountOf(member->salesPrice));
        }
    }
    return rate;
}

bool UpdateTaxGroupsWithItem(ItemsEdList* list, EdListConnection* c, int16_t taxItem) {
    if (!list || taxItem <= 0) {
        return true;
    }
    const int32_t highest = list->HighestUsedRecNum();
    for (int32_t r = 1; r <= highest; ++r) {
        const Item* g = list->Entry(int16_t(r), c);
        if (!g || g->type != kItemSalesTaxGroup) {
            continue;
        }
        const int n = std::clamp<int>(g->subCount, 0, kItemMaxMembers);
        // Searches just the counted members, so a number left in a slot beyond the count does not
        // trigger a rewrite.
        if (std::find(g->subItems.begin(), g->subItems.begin() + n, taxItem) == g->subItems.begin() + n) {
            continue;
        }
        // Entry gives a read-only record, so the new sum is put into a copy and written through
        // the engine.
        Item changed = *g;
        changed.salesPrice = RecordAmounts::make(ItemTaxGroupRate(list, c, changed));
        // The first failed write ends the scan, and groups after it are not reached. Saved then
        // drops the pending preference changes and reports failure.
        if (EdListWriteElement(c, list, 0, r, changed) <= 0) {
            return false;
        }
    }
    return true;
}
