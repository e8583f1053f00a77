#pragma once

// Saving a new entry under its full colon-separated name: the parents the name gives are found, or made
// as entries of the list's default kind with only their name, and the entry goes under the last of them.

#include "lists/engine/EdList.h"

#include <QString>

#include <cstdint>

// Answers the new entry's record number, 0 when nothing was saved. The whole save commits at once (nested
// in the caller's store transaction when there is one); a flat list takes the last part of the name.
int16_t EdListSaveQualifiedName(EdListConnection* connection, EdListType* list, int16_t view,
                                EdListItemHdrType& record, const QString& fullName);
