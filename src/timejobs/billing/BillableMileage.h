#pragma once

// The mileage tab of the billable time and costs window: a customer:job's billable trips as rows, their
// descriptions and status line, the hiding of trips at OK and the billing of the trips a sales form's lines
// link to when the form is saved. It fills the window's mileage hooks (BillableCosts.h).

#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <cstdint>

struct TmExpEdit;
class TransType;

// The customer:job's billable trips, exactly that job's, as the window's rows; a trip a line of the form
// already links is "in this form". False without a connection or when the list could not be made.
bool TeMileageInitList(TmExpEdit& state);
// Each row's text: the trip's notes when notes are transferred, else its item's description.
void TeMileageItemNotes(TmExpEdit& state);
QString TeMileageXferStatus(const TmExpEdit& state);
// Bills the hidden, unchosen trips (status 3) by record number; the number of chosen rows, or -1 when a
// hidden trip could not be written.
int32_t ProcessMileageList(store::TFCoreDataAccess& connection, TmExpEdit& state);
// Bills every trip a line of the transaction links to, by record number alone, in one store transaction
// (nested in the caller's), and empties the links; a trip gone from the store is skipped. False when a
// trip could not be written: the links stay, so the save that asked fails.
bool TeMarkMileageBilled(store::TFCoreDataAccess& connection, TransType& trans);
// Whether the customer:job has a billable trip: one count in the store.
bool TeHasUnbilledMileage(store::TFCoreDataAccess& connection, int16_t customerJob);

// Fills the window's mileage hooks.
void BillableMileageInitMod();
