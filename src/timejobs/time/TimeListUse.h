#pragma once

// What the lists ask of the time activities: whether an entry may be deleted, how a merge carries over to
// the activities, and which entries the activities keep in use when condense purges the lists. Every walk
// goes over all activities in ascending date, then record number.

#include "lists/engine/EdListStore.h"

#include <cstdint>
#include <vector>

class EdListPurge;

// True when no time activity uses the entry (names: worker or customer:job; items; classes; payroll items
// by list id 18). With warn, a used entry is refused with a warning naming the list.
bool TimeEdListItemDeletable(EdListConnection* connection, int16_t listId, int16_t recNum, bool warn);
// Puts `into` in place of `from` in every activity that refers to it, each written once; false when a
// read or write failed.
bool TimeEdListItemMerge(EdListConnection* connection, int16_t listId, int16_t from, int16_t into);
// Marks the entries every activity uses; false (condense then purges no list) when a marking failed.
bool TEJShrinkMarkUsedListItems(EdListConnection* connection, std::vector<EdListPurge>& purges);

// Registers the three with the list engine.
void TimeRegisterListHooks();
