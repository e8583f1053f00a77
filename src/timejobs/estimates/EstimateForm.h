#pragma once

// The estimate form (form 16400): the customer:job with its addresses and contacts, date, number, terms,
// rep, class, the line grid (object 420) with its footer, the sales-tax item and the template. It records
// through the transaction engine in one store transaction; the lines post nothing. A transaction window
// hosts it: the window calls EditEstimate with itself as the forms delegate.

#include "forms/FormTypes.h"

#include <cstdint>

class EstimateStyle;
class FormObj;
class FormWinType;
class FormsDelegate;
class TEditType;
class PeloraTable;

inline constexpr int16_t kEstimateFormID = 16400;
inline constexpr int16_t kEstimateTitleObj = 406;
inline constexpr int16_t kEstimateGridObj = 420;

// Without a delegate the estimate window is asked to show the buffer (nullptr then); with one the form is
// built inside the delegate's window on the buffer, showing the estimate masterRecNum (0: a new one).
FormWinType* EditEstimate(TEditType& edit, uint32_t masterRecNum, FormsDelegate* delegate);

FormWord EstimateProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                      FormWord d2, FormWord d3);

// Records the estimate in the buffer inside one store transaction: 0 when it was recorded (the record
// sound played when it had changes), 3 when it was refused or not stored (the form keeps the entries).
int16_t EstimateSaveAnswer(TEditType& edit);
// The template of the form changed: the title follows.
void EstimateStyleDidChange(FormWinType* form, TEditType& edit, int32_t templateRecNum);
// The company's preferences changed: the style's form is laid out again, the class shows or hides and the
// estimate takes the style's title.
void EstimateTEJNotifyProc(EstimateStyle* style);
// The form's line grid, or nullptr.
PeloraTable* EstimateGridOf(FormWinType* form);
// How many forms share the title font now, and whether the font exists.
int EstimateTitleFontUsers();
bool EstimateTitleFontExists();
