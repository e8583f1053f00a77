#pragma once

// The integrity rules of the items list and what an item change does to the books: when an item may not
// be deleted or moved, validating an edit without a form, purge marking, carrying a changed account or
// tax agency to the recorded and memorized lines, and merging one item into another. The recorded lines
// are the transaction engine's: it registers its answers in ItemHooks() at start-up; until then an item
// whose lines would have to change is refused.

#include "core/base/AlertService.h"
#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListStore.h"
#include "lists/kinds/ItemHistHooks.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Item;
class ItemsEdList;
struct IEdit;

// Warnings (group 2000) of the rules.
enum : int16_t {
    kItemWarnInUse = 69,
    kItemWarnGroupMember = 70,
    kItemWarnListFull = 84,
    kItemWarnMemTrans = 222,
    kItemWarnParamText = 255,
    kItemWarnMoveSubType = 316,
    kItemWarnMoveType = 317,
    kItemWarnMergeFinanceCharge = 342,
    kItemWarnFinanceCharges = 408,
    kItemWarnDefaultTaxItem = 452,
    kItemWarnCustomerTaxItem = 629,
    kItemWarnEmptyName = 72,
    kItemWarnDuplicateName = 81,
    kItemWarnTooManyMembers = 176,
};

// Special-account kinds the items use.
enum : uint8_t {
    kItemSpecialEquity = 1,
    kItemSpecialSalesTax = 4,
    kItemSpecialUndepFunds = 5,
};

// New items are refused once the highest record number in use reaches this.
inline constexpr int32_t kItemHighestRecNum = 14500;
// A group row's quantity times the member's price must stay below this, in cents.
inline constexpr int64_t kItemGroupAmountLimitCents = 100000000;

// Which lines an account replacement moves.
enum : int16_t {
    kItemLinesSales = 1,
    kItemLinesPurchase = 2,
    kItemLinesBoth = 3,
    kItemLinesCost = 4,
};

struct ItemHookTable {
    // Moves the item's recorded lines from oldAccnt to newAccnt with the balances (which: the selector
    // above), inside the caller's store transaction.
    std::function<bool(EdListConnection*, int16_t item, int16_t newAccnt, int16_t oldAccnt, int16_t which)>
        updateItemAccnt;
    // Names the vendor on every recorded line of the item, moving the vendors' balances.
    std::function<bool(EdListConnection*, int16_t item, int16_t vendor)> updateItemVendor;
    // Points every recorded line of `from` at `to` and combines item adjustments left with two lines of
    // `to`.
    std::function<bool(EdListConnection*, int16_t from, int16_t to)> mergeItemLines;
    // The number of recorded lines in the company (progress only).
    std::function<int64_t(EdListConnection*)> totalLines;
    // Whether the finance-charge assessment window is open.
    std::function<bool()> financeChargesOpen;
    // Records an item adjustment of one line dated `date`: the item's quantity and value on its asset
    // account, offset on the equity account; false when it was not recorded.
    std::function<bool(EdListConnection*, DateType date, int16_t equity, int16_t asset, int16_t item,
                       const BalType& qty, const BalType& value, const QString& memo)>
        adjustQuantity;
    // An item turned into an Inventory Part: its purchase lines move to the asset account and, when the
    // quantities of its posting lines sum below zero, that many units are adjusted back the day before
    // the earliest of them (memo `memo`).
    std::function<bool(EdListConnection*, int16_t item, int16_t asset, int16_t equity, const QString& memo)>
        convertToInventory;
};

ItemHookTable& ItemHooks();
void ItemResetHooks();
// Registers the items' repointers with the accounts merge and the names merge.
void ItemRegisterListHooks();

// The company's special account of the kind (made when missing); 0 when none.
int16_t ItemFindSpecialAccnt(EdListConnection* connection, uint8_t kind);

// Preferences a save changes.
struct ItemPrefChanges {
    std::optional<int16_t> finChrgAccnt;
    std::optional<BalType> percentageRate;
    std::optional<int16_t> inventoryAssetAccnt;
};
// Keeps the changes for the end of the save.
bool ItemApplyPrefChanges(EdListConnection* connection, const ItemPrefChanges& changes);
// Writes the kept changes into the file inside the save's store transaction; the preferences in memory
// take them when that transaction commits, and keep their values when it does not. False when the file
// refused them.
bool ItemCommitPrefChanges(EdListConnection* connection);
void ItemDropPrefChanges();

// ---- Rules ----

// True when the item may be deleted; otherwise the reason is shown.
bool ItemCanDelete(EdListConnection* connection, ItemsEdList* list, int16_t item, TFWindowRef window);
// True when the edit may be saved (recNum: the item being edited, 0 for a new one). Without a form the
// refusals show no field.
bool ItemValidate(EdListConnection* connection, ItemsEdList* list, IEdit& edit, const IEdit* asRead,
                  TFWindowRef form, int16_t recNum);
// True when the entry at position `from` of the main index may move after position `to`.
bool ItemValidateMove(EdListConnection* connection, ItemsEdList* list, int16_t view, int16_t from, int16_t to,
                      int16_t level, TFWindowRef window);

// Purge marking; false stops the scan.
bool ItemMarkItemUsed(ItemsEdList* list, EdListConnection* connection, int16_t item,
                      std::vector<EdListPurge>& purges);
bool ItemMarkWhatItemUses(ItemsEdList* list, EdListConnection* connection, int16_t item,
                          std::vector<EdListPurge>& purges);
intptr_t ItemMarkUses(ItemsEdList* list, EdListConnection* connection, std::vector<EdListPurge>& purges);

// ---- Member rows ----

// Whether a Group row may hold the quantity: quantity times the member's price must be a valid amount
// below 1,000,000.00 in absolute value.
bool ItemGroupQtyAllowed(const BalType& qty, const BalType& price);
// Inserts an empty member row at `at` (0-based), the rows below moving down; refused (warning 176) when
// the buffer already has 20 members.
bool ItemInsertMemberRow(IEdit& edit, int at, TFWindowRef window);

// ---- Changes carried to lines ----

// Replaces an account on the item's lines (recorded ones unless leaveRecorded, memorized ones for the
// sales and purchase selectors), nested in the caller's store transaction; false fails it.
bool ItemReplaceAccnt(EdListConnection* connection, int16_t item, int16_t newAccnt, int16_t oldAccnt,
                      int16_t which, bool leaveRecorded);
// Gives the recorded and memorized lines of a sales-tax item its new agency.
bool ItemChangeTaxAgency(EdListConnection* connection, int16_t item, int16_t vendor);
// The account and vendor changes of a saved existing entry; false fails the save.
bool ItemCarryChanges(EdListConnection* connection, const IEdit& edit, const Item& stored, const Item& record,
                      int16_t recNum, const IEdit* asRead);
// Merges `from` into `into`; false (nothing kept) when a step failed or the merge is refused.
bool ItemMerge(EdListConnection* connection, ItemsEdList* list, int16_t from, int16_t into);
// A merge ended: one not committed gives the default tax item back.
void ItemMergeEnded(bool committed);
// Moves items' tax agency and preferred vendor from one vendor to another.
bool ItemRepointVendor(EdListConnection* connection, int16_t from, int16_t to);

// ---- Memorized lines ----

bool MTransUpdateItemAccnt(EdListConnection* connection, int16_t item, int16_t accnt, int16_t flags);
bool MTransUpdateItemVendor(EdListConnection* connection, int16_t item, int16_t vendor);
// The memorized lines of one item made to name another; false when they could not be read or stored.
bool ItemMemLinesRepoint(EdListConnection* connection, int16_t from, int16_t to);

// After an Inventory Part was written (inside the save's store transaction): the conversion of an item
// that became one, and the opening quantity of a new one as an item adjustment. False fails the save.
bool ItemInventorySaved(EdListConnection* connection, const IEdit& edit, int16_t recNum, bool isNew);
