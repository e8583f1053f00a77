#pragma once

// The items list's work in transactions: moving an item's lines to another account or its sales-tax
// agency, and pointing every line of one item at another when items are merged. Registered with the items
// list at start-up.

#include "transactions/TransIO.h"

#include <cstdint>

// Points every line of `from` at `to` and, in each item adjustment that then holds two lines of `to`,
// adds the second line's amount and quantity to the first and removes it. Inside the caller's store
// transaction; false at the first line that could not be changed.
bool ItemMoveLines(TFConnection& connection, int16_t from, int16_t to);

// Answers the items list's transaction questions with these functions.
void TransRegisterItemHooks();
