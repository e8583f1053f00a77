#pragma once

// A list criterion of the edit form (the filter controls' coding) turned into the working form a check
// tests an entry against: the chosen entries as a bit set over the list's record numbers.

#include "lists/EdListCrit.h"

// The working criterion: every chosen record number's bit set, blank-only and non-blank kept. An unused
// criterion (all entries) gives one whose set holds every entry.
EdListCritType EdListCritToBitString(EdListType* list, int16_t view, const EdListCritType& crit);
