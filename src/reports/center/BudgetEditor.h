#pragma once

// The budget editor: one fiscal year of one key (an account, optionally narrowed to a name or a class) as
// twelve monthly amounts in the user's sign, on form 2800 of the form engine. Buttons step the year, store
// the amounts and fill the following months from one by a fixed amount or a percentage (form 2900). The
// amounts typed for a key are stored under that key before another key or year is shown. One editor at a
// time; it holds the feature lock of its menu command while it is open. Main thread only.

#include "dict/BatchCommand.h"
#include "forms/FormTypes.h"
#include "records/SettingsRecords.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class FormObj;
class FormWinType;

inline constexpr int16_t kBudgetFormID = 2800;
inline constexpr int16_t kBudgetAdjustFormID = 2900;
inline constexpr int16_t kBudgetYearObj = 2801;
inline constexpr int16_t kBudgetNextYearObj = 2802;
inline constexpr int16_t kBudgetPrevYearObj = 2803;
inline constexpr int16_t kBudgetAccountObj = 2804;
inline constexpr int16_t kBudgetFirstTitleObj = 2805;
inline constexpr int16_t kBudgetFirstAmountObj = 2817;
inline constexpr int16_t kBudgetLastAmountObj = 2828;
inline constexpr int16_t kBudgetNameObj = 2829;
inline constexpr int16_t kBudgetClassObj = 2830;
inline constexpr int16_t kBudgetSaveObj = 2832;
inline constexpr int16_t kBudgetAdjustObj = 2833;
inline constexpr int16_t kBudgetIncByObj = 2901;
inline constexpr int16_t kBudgetBatchKind = 39;
inline constexpr int32_t kEditBudgetCommand = 143;

// Warnings of group 2000 the editor shows.
inline constexpr int16_t kBudgetWarnYear = 12;
inline constexpr int16_t kBudgetWarnNoAccount = 143;
inline constexpr int16_t kBudgetWarnOverflow = 204;
inline constexpr int16_t kBudgetWarnNameAndClass = 699;

// The editor's record: the key and the amounts in fiscal-slot order, the year label and whether the
// amounts on screen differ from the stored ones.
class BudAmountsType40WithKeyEdit : public BudAmountsType40 {
public:
    QString yearStr;
    uint8_t dirty = 0;
};

// The year label: four blanks and the year when the fiscal year is the calendar year, else "2011-12".
void BudSetYearStr(BudAmountsType40WithKeyEdit* record);
QString BudYearLabel(int16_t year, int16_t fiscalBegin);
// The twelve month titles ("Jan 05") of the fiscal year that begins in the year.
std::array<QString, 12> BudMonthTitles(int16_t year, int16_t fiscalBegin);
void BudRedrawMonths(FormWinType* form, BudAmountsType40* record);

// Fills the slots after the start slot from the one before each, by the amount or the percentage. The
// start: the focused slot (or the one before it when the focused one is empty and that one is not), else
// the first slot holding an amount. A sum that overflows becomes 0.00 and is reported.
struct BudAdjustResult {
    int16_t start = 12;
    bool overflow = false;
};
BudAdjustResult BudAdjustAmounts(BalType* slots, int16_t monthFocus, const BalType& incBy);

// Opens the editor, or brings the open one forward (menu command 143 and the saved desktop).
void EditBudget();
// The open editor; nullptr when none is open.
FormWinType* BudgetEditorWindow();
BudAmountsType40WithKeyEdit* BudgetEditorRecord();
// The slot of the amount that last took the focus; -1 for none.
int16_t BudgetMonthFocus();

FormWord MakeBudgetProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                        FormWord d2, FormWord d3);
FormWord BudgetIncFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                           FormWord d2, FormWord d3);

class BudgetBatchCommand : public BatchCommand {
public:
    BudgetBatchCommand() : BatchCommand(kBudgetBatchKind, 1) {}
    void Execute() override { EditBudget(); }
};

class BudgetBatchHandler : public BatchHandler {
public:
    BudgetBatchHandler() : BatchHandler(kBudgetBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override {
        return std::make_unique<BudgetBatchCommand>();
    }
};

// Registers the editor's saved-desktop handler; once at start-up.
void BudgetInitMod();
