#pragma once

// Budgets of a deleted list entry go with it: every budget that names the account, the class or the name.

#include "store/TFCoreDataAccessHelper.h"

#include <cstdint>

// Deletes every budget that names any of the non-zero record numbers (inside the caller's store
// transaction, if one is open). All three 0 deletes nothing. False when the delete failed.
bool RemoveBudget(store::TFCoreDataAccess& connection, int16_t account, int16_t clas, int16_t name);
// Makes the names list delete a deleted name's budgets (done at start-up).
void ReportsRegisterNameHooks();
