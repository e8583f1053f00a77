#pragma once

// The rebuild of every inventory item's history straight from the store, in one pass: one fetch of all
// history records and one of all inventory lines (their items loaded along), walked once. Periods start
// on the 1st of each month; the value is rounded to cents after every line. Records are reused, not
// deleted and inserted again. No line is changed and nothing is saved: that is the caller's.

#include "core/base/DateType.h"

namespace store {
class TFCoreDataAccess;
}

// The 1st of the month after the date's month, and the 1st of the date's own month.
DateType ItemHistoryNextPeriod(DateType date);
DateType ItemHistoryPrevPeriod(DateType date);

// With shouldUpdateTargets, lines whose cost of goods sold or adjustment amount is out of date are
// corrected, and the ending balances of their accounts, names and the items' asset and cost accounts move
// with them. False when a fetch failed (nothing changed then).
bool ItemHistoriesRebuildAll(store::TFCoreDataAccess& connection, bool shouldUpdateTargets = false);
