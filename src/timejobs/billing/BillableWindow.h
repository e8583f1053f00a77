#pragma once

// The billable time and costs window over an invoice, a sales receipt or a customer's register (command
// 427), and its transfer settings dialog.

#include "core/base/AlertService.h"
#include "timejobs/billing/BillableCosts.h"

#include <cstdint>

class FormWinType;

inline constexpr int16_t kTmExpForm = 750;
inline constexpr int16_t kTmExpFormNoTime = 799;
inline constexpr int16_t kTmExpXferForm = 950;
// Objects of the window.
inline constexpr int16_t kTmExpTabs = 753, kTmExpTimeTab = 754, kTmExpItemsTab = 759, kTmExpExpensesTab = 761,
                         kTmExpMileageTab = 787;
inline constexpr int16_t kTmExpTimeGrid = 758, kTmExpItemGrid = 760, kTmExpExpenseGrid = 762,
                         kTmExpMileageGrid = 788;
inline constexpr int16_t kTmExpMarkup = 764, kTmExpMarkupAccnt = 781, kTmExpMarkupAmount = 768,
                         kTmExpTaxable = 773, kTmExpTotal = 772, kTmExpTimeStatus = 778,
                         kTmExpMileageStatus = 791, kTmExpPrintOneItem = 770, kTmExpDate = 786;
inline constexpr int16_t kTmExpSelectExpenses = 774, kTmExpSelectTime = 775, kTmExpSelectItems = 776,
                         kTmExpSelectMileage = 790, kTmExpTimeSettings = 777, kTmExpMileageSettings = 789;
// Grid columns.
inline constexpr int16_t kTmExpUseColumn = 0;
inline constexpr int16_t kTmExpTimeHideColumn = 8, kTmExpTimeTextColumn = 7;
inline constexpr int16_t kTmExpItemHideColumn = 7;
inline constexpr int16_t kTmExpExpenseAmountColumn = 4, kTmExpExpenseHideColumn = 5;
inline constexpr int16_t kTmExpMileageHideColumn = 7, kTmExpMileageTextColumn = 6;

// One row of any of the window's grids as the grid reads and writes it.
struct TmExpGridRow {
    uint8_t use = 0;
    DateType date;
    int16_t employee = 0;
    int16_t item = 0;
    int16_t vendor = 0;
    BalType quantity = QuantityType();
    BalType rate = DollarType();
    BalType amount = DollarType();
    QString memo;
    uint8_t deleteIt = 0;
};

// Command 427 for the form window: 0 when the window is not one the command serves, else 1 (the billable
// window ran, or the user was told why not).
int16_t AddTimeExp(TFWindowRef window);
// The open window's form and state while it runs modally; none otherwise.
FormWinType* TmExpOpenForm();
TmExpEdit* TmExpOpenState();
// The transfer settings dialog over the window for the list (1 time, 3 mileage); applies the result.
void TmExpChangeXferSettings(TmExpEdit& state, FormWinType* window, int16_t listKind);
// Whether the customer:job has time or costs to bill (the sales forms' question).
bool TmExpHasUnbilled(int16_t customerJob);
// Installs command 427's hooks into the sales forms; once at start-up.
void BillableWindowInitMod();
