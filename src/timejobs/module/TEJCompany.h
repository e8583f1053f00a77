#pragma once

// What the time-and-jobs module keeps of the open company: whether it already holds job types,
// estimates and time activities, the time-tracking switch, and the six job status texts.

#include "forms/PickList.h"

#include <QString>

#include <cstdint>
#include <memory>

// The estimates' special account exists and holds a transaction line.
bool TEJDataHasEstimates();
bool TEJDataHasJobTypes();
// At least one time activity exists.
bool TEJDataHasTimeCards();
// Computes the three flags into the current company document.
void TEJCacheCompanyInfo();

// The time-tracking switch of the company preferences (off without preferences).
bool TEJTimeEnabled();

// The text of status 0-5 as it is stored: at most 12 bytes of UTF-8, cut on a character boundary.
QString JobStatusGetStatusString(int16_t status);
// Six items, values 0 to 5, titled with the status texts.
std::unique_ptr<PickList> JobStatusGetPickList();
