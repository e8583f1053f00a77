#pragma once

// The discount dialog (form 13000) over one bill row of the bill-paying tables.

#include "core/base/AlertService.h"
#include "forms/FormTypes.h"
#include "purchases/PayDiscounts.h"

#include <vector>

class Accnt;
class FormObj;
class FormWinType;

inline constexpr int16_t kAPDiscFormID = 13000;

// Runs the dialog modally on the row and writes its result back; false when nothing changed.
bool PayBillDiscountDialog(size_t row, std::vector<PayBillTable>& rows, TFWindowRef window);
// What is wrong with a discount dialog's entries; index 0 when valid.
using APDiscChecker = APDiscProblem (*)(const APDiscData& data, const Accnt* account, bool requireAccnts);
// Runs the dialog modally over the record: the bill's form, or another form of the same objects with its
// own check; the object that closed it (51 Done).
int16_t APDiscRunDialog(APDiscData& data, TFWindowRef window, int16_t formID = kAPDiscFormID,
                        APDiscChecker check = &APDiscCheck);
FormWord APDiscFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                        FormWord d2, FormWord d3);
