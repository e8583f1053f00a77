#pragma once

// Printing a paycheck: the check to the employee and its pay stub, a row per payroll item (this check's
// amount with hours and rate, and the year to date) beside a column of free text (the employee's address
// and masked social security number, sick and vacation hours, the company's address).

#include "payroll/items/PayItemYTD.h"
#include "printing/engine/PrintRecords.h"
#include "transactions/engine/TransLists.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TEditType;
class Name;
class TFPEmpType;

// One payroll item of the stub.
struct PayStubEntry {
    int16_t payItem = 0;
    BalType amount = DollarType(0, 0, true);
    BalType yearToDate = DollarType(0, 0, true);
    BalType rate;
    BalType hours = QuantityType(0, 0, true);
};

// The social security number as the stub shows it: its last four digits only.
QString MaskedTaxID(const QString& taxID);
// The free-text column (lines of at most 41 characters; the voucher's detail area decides how many print).
QStringList PayStubFreeText(const TEditType& edit, const Name& employee, const TFPEmpType& payroll);
// This check's items (company-paid items and empty salary lines left off), then the items only the
// year-to-date list holds.
std::vector<PayStubEntry> PayStubEntries(TFConnection& connection, const TEditType& edit,
                                         const std::optional<PayItemYTDList>& yearToDate);
// The item's name with its hours (and rate for an hourly item), at most 29 characters together.
QString PayStubItemText(const PayStubEntry& entry);
// The pay period of the check (at most 129 characters).
QString PayPeriodText(const TEditType& edit);
// The check record of the paycheck (number 0 until the engine numbers it).
std::unique_ptr<CHECK1_INFO> MakePayCheckRecord(TFConnection& connection, const TEditType& edit);

// Prints the paycheck and its stub into the current job; `printed` takes its number.
bool PrintPayCheck(TFConnection& connection, TEditType& edit, int32_t* printed);
bool PrintPayCheckRec(TFConnection& connection, uint32_t lineRecNum, int32_t* printed);
// One paycheck in its own job; the check confirmation then reads the saved state.
bool PrintOnePaycheck(TFConnection& connection, TEditType& edit);

// Paychecks in a batch of checks print through PrintPayCheckRec, and one from its form through
// PrintOnePaycheck.
void InstallPaycheckBatchPrinting();
