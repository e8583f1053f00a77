#pragma once

// The items list (list 3): every product, service and pseudo-line a sales or purchase line can name.
// Item types and the fixed sets of types that share a property, the views by type, the item edit buffer
// and its record, typed new items, tax-group rates, criteria choices and the list procedure. The rules
// that refuse deletions and moves, purge marking, validation and what an item change does to recorded
// lines are in ItemRules.h.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "lists/engine/EdListNamed.h"
#include "records/AccountRecords.h"
#include "records/ListTextLimits.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// ---- Item types ----

enum : int16_t {
    kItemService = 0,
    kItemInventoryPart = 1,
    kItemAssembly = 2,
    kItemNonInventoryPart = 3,
    kItemFixedAsset = 4,
    kItemOtherCharge = 5,
    kItemSubtotal = 6,
    kItemGroup = 7,
    kItemDiscount = 8,
    kItemPayment = 9,
    kItemSalesTax = 10,
    kItemSalesTaxGroup = 11,
    kItemGroupEnd = 12,
};
inline constexpr int16_t kItemTypeCount = 12;

// The pseudo item that closes a group on transaction lines; never an entry of the list.
inline constexpr int16_t kItemGroupEndRecNum = 32001;
// The finance-charge item's special marker.
inline constexpr int16_t kItemSpecialFinanceCharge = 5;
inline constexpr int kItemMaxMembers = 20;
inline constexpr int kItemNameChars = listlimits::kItemName;

// Views: 1-13 one type each (view - 1), then these composites.
enum : int16_t {
    kItemViewSalesTypes = 14, // 0-5
    kItemViewTo7 = 15,        // 0-7
    kItemViewTo10 = 16,       // 0-10
    kItemViewAll = 17,        // every type
    kItemViewSalesTax = 18,   // 10-11
    kItemViewTo9 = 19,        // 0-9
    kItemViewInventory = 2,
    kItemViewSalesTaxGroups = 12,
};

// String lists and resources of the items list.
inline constexpr int16_t kItemTypeNames = 1200;
inline constexpr int16_t kItemCritNames = 4025;
inline constexpr int16_t kItemStringGroup = 15080;
inline constexpr int16_t kItemEditForm = 900;
inline constexpr int16_t kItemCritResource = 3006;
inline constexpr int16_t kItemTaxableMarks = 6400;

// Whether an item of the type belongs to the view (views above: composites; 0: every type).
bool ItemTypeInView(int16_t type, int16_t view);
// The type's display name (string list 1200, with built-in English names).
QString ItemTypeName(int16_t type);

bool IsAcctgItem(int16_t type);
bool ItemTypeNeedsQty(int16_t type);
bool ItemTypeIsTaxable(int16_t type);
// Types that validation takes out of any hierarchy.
bool ItemTypeMayNotBeSub(int16_t type);
// Types that may stand in a hierarchy.
bool ItemTypeAllowsSubs(int16_t type);

// ---- The edit buffer ----

// One member row of a Group or a Sales Tax Group.
struct ItemTable {
    int16_t item = 0; // 0: empty row
    BalType rate = EmptyMoney();
    int16_t vendor = 0;
    QString desc;
    BalType groupQty = QuantityType();

    static BalType EmptyMoney() {
        BalType b;
        b.SetEmptyDollar();
        return b;
    }
    bool operator==(const ItemTable& o) const = default;
};

// One item while it is edited: the whole entry record plus the form's own fields.
struct IEdit : EdListViewEditBase, Item {
    DateType openingQtyDate;
    bool isSubItem = false;
    uint8_t changeIncomeAccntInTxns = 0; // 1: carry a changed income account to recorded lines
    bool becomesInventoryPart = false;
    bool saveInProgress = false;
    uint8_t depositTypeChoice = 0;        // the Payment item's deposit choice
    uint8_t changeExpenseAccntInTxns = 0; // 1: carry a changed expense account to recorded lines
    bool mIsHidden = false;
    std::array<ItemTable, kItemMaxMembers> rows{};
    // The price and cost as the form's fields edit them (the record keeps shared amounts); they go back
    // into salesPrice and unitCost before validation and saving while formBound is set.
    BalType priceField;
    BalType costField;
    bool formBound = false;

    // The record's price and cost from the form's fields (while a form is bound), and back.
    void TakeFormAmounts();
    void GiveFormAmounts();

    bool operator==(const IEdit& o) const;
};

// ---- The list ----

class DatabaseDBKeyBase;

class ItemsEdList : public EdListNamedTemplate<Item, IEdit> {
public:
    ItemsEdList();

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;
    bool MTransTargUsesItem(EdListConnection* connection, int16_t recNum) override;
    void MergeEnded(int16_t from, int16_t into, bool committed) override;
    void MTransUpdateItemInTargs(EdListConnection* connection, int16_t from, int16_t to) override;

    // The item's element as the connection sees it; nullptr for 0, a negative number or a deleted one.
    const Item* Entry(int16_t recNum, EdListConnection* connection = nullptr);
    // Fills the buffer: from entry recNum, else shaped on the pre-fill item, else a default Service.
    void FillEdit(EdListConnection* connection, int16_t recNum, int16_t preFillRec, IEdit& edit);
    // A new entry typed in a field: the name trimmed, the type by the view or the parent's.
    void NewTypedItem(EdListConnection* connection, int16_t view, IEdit& edit, const QString& text,
                      int16_t parent);
    // The record a save writes from the buffer (message 3). False when the save cannot go on (a carried
    // change to the recorded lines failed).
    bool EditToRecord(EdListConnection* connection, IEdit& edit, Item& record, int16_t editRecNum,
                      const IEdit* asRead);
    // After the record was written (message 33). False refuses the save.
    bool Saved(EdListConnection* connection, IEdit& edit, int32_t saved);

protected:
    bool TreeList() const override { return true; }
    int16_t ViewOfRecord(const Item& record) const override { return int16_t(record.type + 1); }
    QString ListName(bool plural) const override;
    QString PopupKind(const Item& record) const override { return ItemTypeName(record.type); }

private:
    QByteArray attributesBuffer_;
    intptr_t CritProc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3);
};

// The item edit form's answers to the list's form messages (open, object changed, command, field exit,
// created, form notice, reset, field check); the form code above the lists fills it in at start-up.
using ItemFormProcType =
    std::function<intptr_t(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3)>;
ItemFormProcType& ItemFormProc();

// The dirty test of an edit buffer against the buffer as read: a Group's or Sales Tax Group's member count
// is recounted first; a new entry compares as if it had the type read, so choosing a type alone is no
// change.
bool ItemEditIsDirty(IEdit& edit, const IEdit& asRead, bool isNew);

std::unique_ptr<EdListType> makeItemsEdList();
void EdListRegisterItemsKind();
// The items list of the open document (nullptr while none is open).
ItemsEdList* gpItemList();

// Adds to a store cursor the predicate of the types an item may be taxable in.
void AddItemTaxableCriteria(DatabaseDBKeyBase& cursor);

// The attribute strings of an entry: name, type, description, two empty strings, price, taxable mark,
// asset account, cost, income account, average cost, cost-of-goods account, value, reorder point,
// preferred vendor, quantity on hand and on order (the inventory figures empty for other types), then
// five pairs of custom-field label and value in display order.
QStringList ItemRowAttributes(ItemsEdList* list, int16_t recNum);

// The item's record: the element, or a fixed built-in record of type 12 for the group-closing item;
// nullptr when neither.
const Item* ItemRecToItemPTR(int16_t recNum, EdListConnection* connection = nullptr);
// The type: 3 below 1 or for a missing entry, 12 for the group-closing item.
int16_t ItemGet(int16_t recNum, EdListConnection* connection = nullptr);
bool ItemIsSellable(int16_t recNum);
bool ItemIsTaxable(int16_t recNum);
bool ItemIsActive(int16_t recNum);
// True when the list has an Inventory Part.
bool ItemInventoryInUse();
// Appends the names of the item's ancestors from the top down and then its own, each followed by ":".
void BuildItemParentString(int16_t recNum, QString& buffer);
// Recomputes the rates of the Sales Tax Groups that list the tax item and writes the changed ones;
// false when a write failed.
bool UpdateTaxGroupsWithItem(ItemsEdList* list, EdListConnection* connection, int16_t taxItem);
// The rate of a Sales Tax Group: a zero percentage plus its members' current rates.
BalType ItemTaxGroupRate(ItemsEdList* list, EdListConnection* connection, const Item& group);
