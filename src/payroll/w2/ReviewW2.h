#pragma once

// The Review W-2 window (form 30500, modal): the composed W-2 of each checked employee of Process W-2s in
// turn, laid out like the form, its texts and box 13 items edited in place and any box amount through the
// adjustment dialog (form 30700); checked against the form's rules before it is saved, and the employee
// marked reviewed when nothing was found to warn about.

#include "core/base/AlertService.h"
#include "forms/FormTypes.h"
#include "payroll/w2/W2.h"

#include <QStringList>

#include <optional>

class FormObj;
class FormWinType;
class PeloraTable;

inline constexpr int16_t kReviewW2FormID = 30500;
inline constexpr int16_t kW2AdjustFormID = 30700;
inline constexpr int16_t kReviewW2Background = 30501;
inline constexpr int16_t kReviewW2Text0 = 30550;  // + text slot
inline constexpr int16_t kReviewW2Box0 = 30580;   // + amount slot, 30580-30602
inline constexpr int16_t kReviewW2Check0 = 30610; // + checkbox, 30610-30616
inline constexpr int16_t kReviewW2Box13Table = 30630;
inline constexpr int16_t kReviewW2Next = 54;
inline constexpr int16_t kReviewW2Previous = 55;
inline constexpr int16_t kW2AdjustDatabase = 30701;
inline constexpr int16_t kW2AdjustNew = 30702;
inline constexpr int16_t kW2AdjustLines = 30703;

using W2RecordOp = std::function<bool(store::TFCoreDataAccess&, W2&)>;

// Runs the review over the count checked rows of the window; 0.
int ReviewW2(int count, W2RecordOp getRecord, W2RecordOp saveRecord, W2Rows* processWindow);
FormWinType* ReviewW2Window();
W2* ReviewW2Current();
// The adjustment dialog while it runs, and the box it adjusts.
FormWinType* W2AdjustWindow();
W2OneBalAdjust* W2AdjustCurrent();

// The valid box 13 codes (string list 30730, item 6).
QStringList W2ValidBox13Codes();
// The W-2 checks; false when refused (the user stays). Sets validated when nothing was found.
bool ValidateW2(W2& w2, TFWindowRef window);
// The check of a code typed into box 13 row `row`: the code as it is to be shown (upper case, 4
// characters), or nullopt when refused with its warning (an item from the payroll lines keeps its code).
std::optional<QString> CheckBox13Code(W2& w2, size_t row, const QString& typed, TFWindowRef window);
// The dialog's title for box slot i: "Adjustments to box %1, %2", or empty without a caption.
QString W2AdjustTitle(FormWinType* review, int slot);

FormWord DisplayW2FormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                           FormWord d2, FormWord d3);
FormWord W2Box13TableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);
FormWord W2BalAdjustmentFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                                 FormWord d2, FormWord d3);
FormWord W2BalAdjustmentTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);
