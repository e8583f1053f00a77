#pragma once

// The average-cost engine of the inventory. Every Inventory Part carries four running figures in its
// item record (quantity on order, on hand, value on hand, average cost) and, in the store, a history of
// the same figures at the start of each period ("itemHistories"), so that its figures on any date start
// from the last record before the date and apply only the lines after it. Applying the lines also costs
// every sale and every return to a vendor, and revalues quantity adjustments at the running average;
// lines whose stored cost is out of date are corrected on the way.
//
// Lines of one item are always applied in the item order of the line walks (date, then line number).

#include "lists/kinds/ItemHistHooks.h"
#include "records/StoreRecordKinds.h"
#include "transactions/engine/TransType.h"

#include <cstdint>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

// The most history records one item keeps.
inline constexpr int kItemHistMaxRecords = 1250;

enum ItemHistRegenAction : int16_t {
    kItemHistRegen = 0,  // lines whose cost or adjustment amount is out of date are corrected
    kItemHistVerify = 1, // differences clear the success flag; nothing is written
};

// Applies one line to running figures (quantity representation). `cogs` receives the line's cost of
// goods sold as money: empty where the line has none, untouched for a purchase-order line. Purchase
// orders add their open quantity to the quantity on order only when countPurchaseOrders is set.
void ItemHistAddInvTarg(const Target& line, ItemInvFigures& figures, BalType* cogs, bool countPurchaseOrders);

// The same rules; with roundToCents (the rebuild over the store) the value and the cost are rounded to
// cents after the line and a purchase of no units is costed at its amount.
void ItemHistApplyLine(const Target& line, ItemInvFigures& figures, BalType* cogs, bool countPurchaseOrders,
                       bool roundToCents);
// The amount a quantity adjustment should have at the running average cost (all the remaining value when
// nothing is left on hand), the value moved to match. `figures` already include the line.
BalType ItemHistAdjustmentAmount(const Target& line, ItemInvFigures& figures, bool roundValue);

// n / d as a quantity; a zero or empty denominator gives zero (a continuable internal error when n is
// not zero).
BalType ItemHistBalDivide(const BalType& n, const BalType& d);

// The history record of the item's figures at the period start `date`.
ItemHist ItemHistRecordOf(int16_t item, DateType date, const ItemInvFigures& figures);

// The period start after a date: the day after the last day of the month in which date + 1 falls.
DateType ItemHistNextPeriod(DateType date);

// Where a recomputation starts: the record whose figures are taken, the date from which lines are
// applied, and how many records before it are kept (0: everything is recomputed from the first line).
struct ItemHistStart {
    ItemHist record;
    DateType date;
    int keep = 0;
};
ItemHistStart ItemHistGetStart(const std::vector<ItemHist>& histories, DateType target, DateType earliest);

// The date of the item's first line (of any kind); the highest date in use when it has none.
DateType ItemHistGetEarliestDate(store::TFCoreDataAccess& connection, int16_t item);

// The item's history records in date order, up to and including `upTo` (all without it).
bool ItemHistRead(store::TFCoreDataAccess& connection, int16_t item, std::vector<ItemHist>& out,
                  DateType upTo = DateType());

// The item's figures at the end of the date (lines of the date included): one fetch of the records up to
// the date and one of the lines after the last of them. False when the store failed.
bool ItemHistFiguresOn(store::TFCoreDataAccess& connection, int16_t item, DateType date, bool countOnOrder,
                       ItemInvFigures& out);

// Recomputes the item from the start that `date` gives over the loaded records, leaving the new history
// in `histories` and the figures after the last line in `figures`. Lines are corrected in
// kItemHistRegen; in kItemHistVerify a difference (or one with `verify`'s figures) clears *success.
// `last` receives the last posting line applied (no date and 0 when none).
struct ItemHistLastLine {
    DateType date;
    uint32_t recNum = 0;
};
void ItemHistGen(store::TFCoreDataAccess& connection, int16_t item, const Item& itemRec, DateType date,
                 std::vector<ItemHist>& histories, ItemInvFigures& figures, ItemHistRegenAction action,
                 const ItemInvFigures* verify, bool* success, ItemHistLastLine* last = nullptr);

// Regenerates (or verifies) the whole history of an Inventory Part; nothing for other items or while
// upkeep is off. Regeneration writes the item's figures and replaces its history records. False when
// the store refused.
bool ItemHistRegenAsOf(store::TFCoreDataAccess& connection, int16_t item, ItemHistRegenAction action,
                       bool* success);

// The last posting line the history applied to the item (its date and record number), as the last
// recording, removal or regeneration left it; kept in memory only. No date and 0 when none.
ItemHistLastLine ItemHistLastLineOf(int16_t item);
// Whether a queued line comes after the item's newest stored line: that line has no date, is dated before
// the effective date, or on it with a lower record number. A sale that does not post never does.
bool ItemHistIsLatest(ItemHistLastLine newest, DateType effective, uint32_t own, bool nonPostingSale);

// Rebuilds every item's history in one store transaction, correcting lines whose cost of goods sold or
// adjustment amount is out of date (and the balances with them). When the rebuild fails or throws,
// nothing of it is kept; the exception goes on to the caller. False when it failed.
bool ItemHistRegenAll(store::TFCoreDataAccess& connection);

// After a recording was committed and after a removal, inside the caller's store transaction: every
// inventory item whose lines changed is recomputed from the earliest date that changed. False when the
// store refused.
bool ItemHistTransUpdate(store::TFCoreDataAccess& connection, const TEditType& edit);
bool ItemHistTransRemove(store::TFCoreDataAccess& connection, const TransType& trans);

// Fills the inventory-history hooks of the lists and the transaction engine.
void InstallItemHistory();
