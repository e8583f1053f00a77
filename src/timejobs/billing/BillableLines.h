#pragma once

// The chosen time and costs as lines of the sales transaction: their order, fields, groups, combining and
// markup; what happens to hidden sources; and the marking of billed time when the sales form is saved.

#include "timejobs/billing/BillableCosts.h"

class TransType;

// Builds the lines into `trans` (normally the state's transaction) and writes the hidden sources' new
// status on the connection, inside the caller's store transaction. False when a write failed or the line
// array could not grow (lines appended so far stay); `why` then says what went wrong.
bool TeAddItems(store::TFCoreDataAccess& connection, TmExpEdit& state, TransType& trans,
                QString* why = nullptr);
// The number of chosen time rows; a hidden activity is made not billable. False in `ok` when a write
// failed.
int32_t ProcessTActlist(store::TFCoreDataAccess& connection, TmExpEdit& state, bool* ok = nullptr);
// Marks billed every activity the lines' billed-time links name (read by record number alone; one that
// is gone is skipped) and empties the links, as a level of the caller's store transaction. False when a
// write failed: the links of the line that failed and those after it stay.
bool TeMarkTimeBilled(store::TFCoreDataAccess& connection, TransType& trans);
// Whether any line still names a time activity or a trip to mark.
bool TeHasPendingBilledLinks(const TransType& trans);

// OK of the window (its message 2): 0 closes it, 3 keeps it open. Invoices and sales receipts take the
// lines into the form's transaction; the customer register records them at once as statement charges
// and marks what they bill.
int16_t TmExpAddChosen(TmExpEdit& state);
