#pragma once

// After a check printed alone: the question whether it printed right, and the answer recorded. Yes numbers
// the check, clears its to-print mark, sets the bank account's last printed number and a bill payment's
// credits printed, and records the check, all in one store transaction that commits only when the check
// is recorded; no puts back the number, mark and date the check had before it printed.

#include "transactions/TransLists.h"

#include <cstdint>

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
// The check form's Print: the check alone through the print view, then the confirmation when it was
// printed or saved. False when nothing was printed.
bool PurchasePrintCheck(FormWinType* window, TEditType& edit);
