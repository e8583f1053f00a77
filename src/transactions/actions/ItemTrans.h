#pragma once

// The items list's work in transactions: moving an item's lines to another account or its sales-tax
// agency, and pointing every line of one item at another when items are merged. Registered with the items
// list at start-up.

#include "transactions/engine/TransIO.h"

#include <cstdint>

// Points every line of `from` at `to` and, in each item adjustment that then holds two lines of `to`,
// adds the second line's amount and quantity to the first and removes it. Inside the caller's store
// transaction; false at the first line that could not be changed.
bool ItemMoveLines(TFConnection& connection, int16_t from, int16_t to);

// Records a transaction of the view with one line: the item's quantity and value (as the line's amount)
// on lineAccnt, offset on sourceAccnt for the name. `flag` marks a value adjustment in view 18, a purchase
// elsewhere. Answers the recording's result: the header's record number, or -1 when nothing was recorded.
int32_t CreateSimpleQtyTrans(TFConnection& connection, int16_t view, DateType date, int16_t sourceAccnt,
                             int16_t lineAccnt, int16_t item, const BalType& qty, const BalType& value,
                             int16_t name, const QString& memo, bool flag);

// An item that became an Inventory Part: its purchase lines move to the asset account with their balances,
// and when the quantities of its posting lines sum below zero an item adjustment of the missing units is
// dated the day before the earliest of them. Inside the caller's store transaction.
bool ItemConvertLines(TFConnection& connection, int16_t item, int16_t asset, int16_t equity,
                      const QString& memo);

// Answers the items list's transaction questions with these functions.
void TransRegisterItemHooks();
