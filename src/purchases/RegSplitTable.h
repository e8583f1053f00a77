#pragma once

// The expense table inside a register's split area.

#include "forms/FormTypes.h"

#include <cstdint>

class PeloraTable;
class RegObj;

// The expense table's procedure on the register's active edit buffer; 0 without a register or buffer.
FormWord RegTblExpenseProc(PeloraTable* table, int16_t message, FormWord row, FormWord data);
// The register as a purchase form: amounts that follow the lines reach its amount fields.
struct PurchTblForm;
PurchTblForm RegSplitPurchForm(RegObj* reg);
