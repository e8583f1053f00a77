#pragma once

// After a check printed alone: the question whether it printed right, and the answer recorded. Yes numbers
// the check, clears its to-print mark, sets the bank account's last printed number and a bill payment's
// credits printed, and records the check, all in one store transaction that commits only when the check
// is recorded; no puts back the number, mark and date the check had before it printed.

#include "transactions/engine/TransLists.h"

#include <cstdint>
#include <functional>

class FormWinType;
class TEditType;

enum class CheckConfirmResult {
    Nothing,  // no number to confirm
    Restored, // answered no: the buffer is as it was before printing
    Recorded, // answered yes and the check is recorded
    Kept,     // answered yes but the save was refused or failed: nothing stored, the form stays open
};

// Records the answer on the buffer; the reason of a refused or failed save was shown. After a recorded
// check that was made from a discount line, newCheck tells the form to start a new one.
CheckConfirmResult PostPrintCheckRecord(TFConnection& connection, TEditType& edit, bool printedRight,
                                        bool* newCheck = nullptr);
// Asks (yes the default) and records the answer; the check form then shows the saved check or a new one.
void PostPrintCheckConfirmation(FormWinType* window, TEditType& edit);
// The check form's Print (destination 0) and E-mail (1): the check alone through the print view under the
// company's check-printing lock, then the confirmation when it was printed or saved. False when nothing
// was printed (the lock refused, no view, or the job not done).
bool PurchasePrintCheck(FormWinType* window, TEditType& edit, uint32_t destination = 0);
// The form's check printed straight to the print manager's current destination: nothing while the form
// holds changes the user may not record; a paycheck prints as one.
bool CheckPrintThisCheck(FormWinType* window, TEditType& edit, bool dirty);

// Paychecks print through payroll, which stands above purchases and fills the hook at start-up.
struct PurchPrintHookSet {
    std::function<bool(TFConnection&, TEditType&)> printPaycheck;
};
PurchPrintHookSet& PurchPrintHooks();
