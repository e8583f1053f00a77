#pragma once

// The purchase forms' item table: the lines after the expense lines that carry an item, a quantity, a unit
// cost and an amount, one grid row per line (row r is line E + r + 1). Items take their purchase values;
// a group brings its members and an end line; the amounts follow the quantities and costs, and the item
// total feeds the source amount through the sales-form line calculator.

#include "forms/FormTypes.h"
#include "purchases/PurchTables.h"

#include <QString>

#include <cstdint>

class Item;
class PeloraTable;
class TEditType;
class Target;
class TransType;

namespace ItemColumn {
inline constexpr int16_t kItem = 0;
inline constexpr int16_t kMemo = 1;
inline constexpr int16_t kQuantity = 2;
inline constexpr int16_t kCost = 3;
inline constexpr int16_t kAmount = 4;
inline constexpr int16_t kCustomer = 5;
inline constexpr int16_t kBillable = 6;
inline constexpr int16_t kClass = 7;
inline constexpr int16_t kDocument = 8;
} // namespace ItemColumn

inline constexpr int16_t kItemTableResID = 344;
// A cell format that makes the cell unavailable.
inline constexpr int32_t kItemCellUnavailable = -1;

// What an item puts on a purchase line.
struct PurchItemValues {
    int16_t accnt = 0;
    BalType unitPrice = DollarType();
    QString memo;
};
PurchItemValues PurchItemPurchaseValues(const Item& item);

// The item table's messages: (table, message, row, data) for the form and buffer.
FormWord PurchTblItemProcSwitch(PeloraTable* table, int16_t message, FormWord row, FormWord data,
                                PurchTblForm& form, TEditType& edit);
// Recalculates the item lines with the line calculator (the row given first takes the row's amount and
// item), stores the item total and, while the amount follows the lines, the source amount.
void PurchTblItemRecalc(PurchTblForm& form, TEditType& edit, const TEditTable* row, PeloraTable* table);
// Lines of the item on the line: 1, or for a group its lines through its end line.
int16_t PurchTblGetNumItemLines(const TransType& trans, int16_t line);
// The rows deleting the line's item takes with it (0 for an empty or end line).
int16_t PurchTblGetNumToDel(const TransType& trans, int16_t line);
// The cell format of the line's column by its item's type; kItemCellUnavailable for none.
int32_t PurchTblGetTableFormat(const TEditType& edit, const Target& line, int16_t column);
// Every item line takes its item's purchase account again (a zero account leaves the line).
void PurchTblRefreshItemAccnts(TEditType& edit);
// The item line's amount from its quantity (1 when empty, -1 on a credit) and unit price, for the item
// types whose amount follows them.
void UpdateItemCalcFields(const TEditType& edit, TEditTable& row);
