#pragma once

// Check printing: one check transaction (a written check, a bill payment with the bills, discounts and
// credits it pays, a liability check) made into a check record and its voucher lines for the engine, a
// check printed alone in a job of its own, the bill credits a payment's voucher listed marked as printed,
// the bank account's last printed number, and misprinted checks marked to print again.

#include "core/base/DateType.h"
#include "printing/engine/PrintRecords.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Name;
class TEditType;
using TFConnection = store::TFCoreDataAccess;

// The number, to-print mark and date of the check last printed alone, as they were before it printed:
// the confirmation puts them back when the check did not print right.
struct SavedCheckState {
    QString docNo;
    bool toPrint = false;
    DateType date;
};
SavedCheckState& PrintSavedCheckState();

// The payee a check prints for the name: a vendor's name on checks (else its name); for other names the
// first address line, unless an employee's second address line is the name itself (periods ignored).
QString PrintCheckPayeeText(const Name& name);

// The check record of the buffer's transaction (number 0 until the engine numbers it).
std::unique_ptr<CHECK1_INFO> MakeCheckRecord(TFConnection& connection, const TEditType& edit);
// The voucher texts of one detail line: column 0 as the company's full-voucher choice makes it.
QString CheckVoucherColumn0(TFConnection& connection, const TEditType& edit, int16_t line);

// Prints the buffer's check and its voucher lines into the current job; `printed` takes the number the
// engine gave the check. True when the last form handed over printed.
bool PrintCheck(TFConnection& connection, TEditType& edit, int32_t* printed);
// The same for the transaction of a stored line; false when it cannot be read.
bool PrintCheckRec(TFConnection& connection, uint32_t lineRecNum, int32_t* printed);
// One check in a job of its own (the state above saved first); the print manager's number for the
// confirmation is the one the check got. A paycheck prints as the paycheck printer below prints it.
bool PrintOneCheck(TFConnection& connection, TEditType& edit);
// A paycheck alone in a job of its own, with its pay stub (the payroll area installs it); without one a
// paycheck prints as a check.
using OnePaycheckPrinter = std::function<bool(TFConnection& connection, TEditType& edit)>;
OnePaycheckPrinter& PrintOnePaycheckHook();

// Sets the printed mark of the credits applied to the bills the payment paid (both halves of each
// stored link). Without a buffer the transaction of the line is read. Commits when the caller holds no
// store transaction of its own; false when a link could not be written.
bool MarkBillCreditLinks(TFConnection& connection, uint32_t lineRecNum, TEditType* edit, bool printed);

// The account's last printed check number, when the number is not 0; inside the caller's store
// transaction when it holds one. False when the account cannot be written.
bool PrintComputeAccntFirstToPrintDate(TFConnection& connection, int16_t accnt, int32_t number);

// A line of a batch list: its record number and whether the user marked it.
struct RedoLine {
    uint32_t lineRecNum = 0;
    bool marked = false;
};
// Marks the misprinted checks of a batch for printing again, from the first marked line whose number is
// `firstBad` on: to print again, numbers (and a bill payment's credit marks) cleared when asked; the
// earliest of their dates is kept in `earliest`. `lastGood` takes firstBad − 1 when that is positive.
// Writes in one store transaction; false when it could not be stored (nothing then changed).
bool PrintRedoForms(TFConnection& connection, const QString& firstBad, const std::vector<RedoLine>& lines,
                    int32_t* lastGood, DateType* earliest, bool clearNumbers);
