#pragma once

// The integrity rules of the names list: when a name may not be deleted, how one name is merged into
// another across transactions, memorized transactions, items and payroll items, how a job is made from a
// customer that still carries job information, where a name may be dragged in a list window, and the
// purge of unused names.

#include "core/base/AlertService.h"
#include "lists/engine/EdList.h"

#include <cstdint>
#include <vector>

class EdListPurge;

// Deletion checks: false (after the warning) when something still refers to the name.
bool NameCanDelete(EdListConnection* connection, EdListType* list, int16_t recNum, TFWindowRef window);
// Whether merging `from` into `to` is allowed (warns 433 when not).
bool NameMergeCheck(EdListType* list, int16_t from, int16_t to, TFWindowRef window);
// Moves every use of `from` to `to` in one store transaction; false (nothing kept) at the first failure.
bool NameMergeInto(EdListConnection* connection, EdListType* list, int16_t from, int16_t to);
// Prepares a customer to receive a job: 1 to go on (recNum then names the customer to add the job
// under), 0 when cancelled or when the change could not be saved (nothing is left behind).
int16_t TEJAddJob(EdListType* list, int16_t view, int16_t& recNum, TFWindowRef window);
// Checks a drag in a list window (positions of the display index; a target with bit 15 set means after
// the last entry); 1 allows it.
int16_t NameValidateMove(EdListConnection* connection, EdListType* list, int16_t view, int16_t position,
                         int16_t target, int32_t value, TFWindowRef window);

// Purge: deletes the unused names whose kind is flagged, jobs before their customers and employees only
// once released; false when a delete failed.
bool NamePurge(EdListConnection* connection, EdListType* list, std::vector<EdListPurge>& purges);
// Marks what the kept names use; 1 at the first failing mark, else 0.
intptr_t NameMarkUses(EdListConnection* connection, EdListType* list, std::vector<EdListPurge>& purges);
bool NameMarkNameUsed(EdListConnection* connection, EdListType* list, int16_t recNum,
                      std::vector<EdListPurge>& purges);
bool NameMarkWhatItemUses(EdListConnection* connection, EdListType* list, int16_t recNum,
                          std::vector<EdListPurge>& purges);

// Whether a vehicle trip names the customer.
bool CustomerUsedInVehicleTrip(EdListConnection* connection, int16_t recNum);
