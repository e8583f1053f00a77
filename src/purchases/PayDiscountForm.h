#pragma once

// The discount dialog (form 13000) over one bill row of the bill-paying tables.

#include "core/AlertService.h"
#include "forms/FormTypes.h"
#include "purchases/PayDiscounts.h"

#include <vector>

class FormObj;
class FormWinType;

inline constexpr int16_t kAPDiscFormID = 13000;

// Runs the dialog modally on the row and writes its result back; false when nothing changed.
bool PayBillDiscountDialog(size_t row, std::vector<PayBillTable>& rows, TFWindowRef window);
// Runs the dialog modally over the record; the object that closed it (51 Done).
int16_t APDiscRunDialog(APDiscData& data, TFWindowRef window);
FormWord APDiscFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                        FormWord d2, FormWord d3);
