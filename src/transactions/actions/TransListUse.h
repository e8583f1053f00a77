#pragma once

// What the list purge asks of the transaction engine: every list entry that a stored or memorized
// transaction uses is marked used, so the purge keeps it. The preferences' own uses are marked in the
// same run.

#include "lists/engine/EdListMerge.h"
#include "store/TFCoreDataAccessHelper.h"

#include <vector>

class EdListConnection;
class Master;
class Target;

// The line's account, class, name, item, payment method, sibling account and name, and payroll item.
bool TEditMarkTargetPartsUsed(store::TFCoreDataAccess& connection, const Target& line,
                              std::vector<EdListPurge>& purges);
// The header's terms, sales rep, customer message and ship method.
bool TEditMarkMasterPartsUsed(store::TFCoreDataAccess& connection, const Master& header,
                              std::vector<EdListPurge>& purges);
// Every stored line in account order, then every stored header; one progress step each. The first
// failing mark stops the walk with false. A connection without a company store has nothing to mark.
bool TEditMarkUsedListItems(EdListConnection* connection, std::vector<EdListPurge>& purges);
// The same over the memorized transactions' lines and headers.
bool MTransMarkUsedListItems(EdListConnection* connection, std::vector<EdListPurge>& purges);

// Registers the markers above and the preferences' marker with the list purge, in the purge's order:
// transactions, memorized transactions, preferences (the time data comes after them).
void TransRegisterListHooks();
