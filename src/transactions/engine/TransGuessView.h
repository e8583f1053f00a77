#pragma once

// The view of a transaction read from the store, guessed from its source line: the account type of
// line 0 and the sign of its amount, kept where the view is one a guess must not change.

#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransType.h"

#include <cstdint>

// The view the buffer's transaction should be shown in.
int16_t TEditGetGuessedView(store::TFCoreDataAccess* connection, const TEditType& edit);
// The same, stored in the buffer's view; answers it.
int16_t TEditGuessView(store::TFCoreDataAccess* connection, TEditType& edit);
