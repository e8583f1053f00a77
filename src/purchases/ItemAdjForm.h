#pragma once

// The windows of the inventory adjustments (form 12700, opened for a transaction of view 18) and of the
// price changes (form 12680, expanded to 12695), over the record and rules of ItemAdj.h. One grid
// procedure and one form procedure serve both; the form id tells them apart.

#include "forms/FormTypes.h"

#include <cstdint>
#include <memory>

class FormObj;
class FormWinType;
class PeloraTable;
class TEditType;
struct AdjustItem;

// Opens the adjustment form on the buffer, showing the adjustment recNum (0: a new one); none when the
// company file is shared (an alert says why) or no window could be made.
FormWinType* EditItemAdj(std::shared_ptr<TEditType> edit, uint32_t recNum);

// Opens the price window for the item type, or brings the open one forward. Nothing on a shared company
// file. The item list window's Adjust Prices command calls it with the type of the single selected item
// when exactly one item is selected and its type is 5 or less, else with 0; the saved desktop with 0.
void DoAdjustPrices(int16_t type);

// The open windows (tests and the saved desktop); none when closed.
FormWinType* ItemAdjOpenForm();
FormWinType* AdjustPricesOpenForm();
// The record an open window of either kind works on.
AdjustItem* AdjustItemOf(FormWinType* form);

FormWord AdjustItemFormProc(FormWinType* win, int16_t message, FormObj* object, int16_t id, FormWord d1,
                            FormWord d2, FormWord d3);

// Registers the adjustment form for view 18, the batch command of the price window (id 13) and the
// inventory menu validator.
bool ItemUpdInitMod();
