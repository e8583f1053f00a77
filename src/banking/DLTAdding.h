#pragma once

// Adding a downloaded row to the books directly: the name it is recorded with, whether a single row can be
// recorded without the register, and the two-line transaction recorded through the engine (so the books
// stay balanced). A row that cannot be recorded directly is entered in the account's register instead.

#include "banking/DLTTransaction.h"

#include <QString>

#include <cstdint>

namespace store {
class TFCoreDataAccess;
}

namespace banking {

// The names-list record number the row is recorded with: 0 for no name, -1 when the row's payee names
// nothing in the list (then it is not recorded directly).
int32_t DLTPayeeForRecording(const DLTTransaction& row, store::TFCoreDataAccess& connection);
// One selected row is recorded directly when it has a renaming rule whose payee resolves and an account.
bool DLTRecordsDirectly(const DLTTransaction& row, store::TFCoreDataAccess& connection);
// Records the row in the account as a two-line transaction, its line cleared; the header's record number,
// 0 when it was not recorded (no payee, or the engine refused).
uint32_t DLTAddNewTransaction(const DLTTransaction& row, int16_t account);
// "The transaction for <amount> on <date> could not be added to the register".
QString DLTCouldNotAddText(const DLTTransaction& row);

} // namespace banking
