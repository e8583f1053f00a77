#pragma once

// Inventory adjustments and price changes: one record per open window, with one row per item of the
// window's item type. The adjustment form (12700) lists every inventory part with its quantity and value
// as of the adjustment date; the rows the user changes become the lines of one item-adjustment
// transaction (view 18). The price window (12680, expanded 12695) sets new sales prices by hand or for the
// marked rows from the price or the cost plus an amount or a percentage; its save writes the prices.
//
// Quantities, the average cost and the value differences are quantities (five decimals); the old and new
// values are money.

#include "core/base/DateType.h"
#include "core/values/BalType.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace store {
class TFCoreDataAccess;
}
class EdListConnection;
class TEditType;

inline constexpr int16_t kItemAdjFormID = 12700;
inline constexpr int16_t kAdjPriceFormID = 12680;
inline constexpr int16_t kAdjPriceExpandedID = 12695;
inline constexpr int16_t kItemAdjView = 18;
inline constexpr int16_t kItemAdjGridID = 12682;

// The grid's columns.
enum AdjustItemColumn : int {
    kAdjColMark = 0,
    kAdjColItem = 1,
    kAdjColDesc = 2,
    kAdjColOldPrice = 3,
    kAdjColNewPrice = 4,
    kAdjColOldQty = 5,
    kAdjColNewQty = 6,
    kAdjColQtyDiff = 7,
    kAdjColOldValue = 8,
    kAdjColNewValue = 9,
    kAdjColValueDiff = 10,
};

struct AdjustItemData {
    int16_t itemRef = 0;
    bool markup = false;
    BalType newPrice = QuantityType();
    BalType newQty = QuantityType();
    BalType oldQty = QuantityType();
    BalType qtyDiff = QuantityType();
    bool newQtyTyped = false;
    BalType avgCost = QuantityType();
    BalType newValue = DollarType();
    BalType oldValue = DollarType();
    BalType valueDiff = QuantityType();
    bool newValueTyped = false;
    int16_t targIndex = 0; // the item's line in the buffer's transaction; 0: none
};

struct AdjustItem {
    int16_t type = 0; // the rows are the items of item view type + 1
    DateType date;
    QString memo;
    int16_t accnt = 0;
    int16_t name = 0;
    int16_t proj = 0;
    QString docNo;
    bool editValue = false; // value-adjustment mode
    BalType total = DollarType(0, 0, true);
    std::vector<AdjustItemData> itemRows;
    uint32_t transRecNum = 0;
    bool saving = false;
    BalType markupAmt = QuantityType();
    int32_t source = 0; // 0 from the sales price, 1 from the cost
    bool markShown = false;
};

// The items of item view `type` + 1, in list order.
std::vector<int16_t> AdjustItemViewItems(int16_t type);

// Fills every row from the item list and, with an edit buffer, the as-of figures and the buffer's lines.
// False when an item could not be read (the rows filled so far stay).
bool InitItemAdj(store::TFCoreDataAccess& connection, AdjustItem& record, const TEditType* edit);

// Loads the buffer's transaction into the record (a new one takes the remembered adjustment account and
// the next reference number), then InitItemAdj.
bool ItemAdjLoad(store::TFCoreDataAccess& connection, AdjustItem& record, TEditType& edit);

// A cell of the row was typed into (empty: cleared): the row's other figures and the total follow.
void AdjustItemCellChanged(AdjustItem& record, size_t row, int column, const BalType& typed);

// The as-of figures again after a date change or another transaction's change; typed figures stay.
bool UpdateTableQtys(store::TFCoreDataAccess& connection, AdjustItem& record, const TEditType& edit);

// Validation before saving: 0 valid, 27 no account, 34 nothing to adjust, -1 stopped by the user at the
// question about opposite signs (askSigns answers true to go on; it gets the item's name).
int ItemAdjValidate(const AdjustItem& record, const TEditType& edit,
                    const std::function<bool(const QString& itemName)>& askSigns);

// Whether an adjustment account of the type is taken without asking (income and expense kinds).
bool ItemAdjAccountTypeTaken(int16_t accntType);

// The adjustment's save: builds the lines in the buffer and records them in one store transaction; the
// account used is remembered as the default adjustment account (unless it is the opening-balance
// equity account) once the transaction committed. Answers 0 (nothing built, or recorded), 3 when the
// recording or the commit failed (nothing kept, reason set).
int ItemAdjSave(store::TFCoreDataAccess& connection, AdjustItem& record, TEditType& edit, uint32_t* recNumOut,
                QString* reason);

// Whether the window holds unsaved changes.
bool IsAdjustItemFormDirty(const AdjustItem& record, const TEditType* edit);

// ---- Price changes

// New prices for the marked rows: from the price (source 0) or the cost (source 1; an item without cost
// that is not passed through uses its price) plus markupAmt, a percentage when it carries the flag.
void AdjustPricesCompute(AdjustItem& record);
void SelectItems(AdjustItem& record, bool on);
// Rows with a new price that differs from the item's price.
bool AdjustPricesDirty(const AdjustItem& record);
// Writes the changed prices in one store transaction of the connection (the finance-charge item's price
// is the finance-charge rate too). Answers 0 when saved, 3 when nothing was kept (reason set).
int AdjustPricesSave(EdListConnection& lists, AdjustItem& record, QString* reason);
// The rows rebuilt for another item type.
void AdjustPricesSetType(AdjustItem& record, int16_t type);
