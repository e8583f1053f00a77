#pragma once

// Indexes, views and sub-levels: positions in the indexes, the views (contiguous runs of the main index),
// the display index, the tree of sub-entries (each entry directly followed by its descendants), placing
// an entry when it is added, changed or moved, sorting, and full names of the form Parent:Child.
//
// Positions are 1-based places in an index; position 0 holds no entry.

#include "lists/engine/EdList.h"

#include <QString>

#include <cstdint>

// The key that sorts after every entry's name: the end of a view.
const QString& EdListMaxName();

// ---- Positions and views ----

int16_t EdListFindItemInIndex(const EdListType* list, int16_t recNum, int index);
int16_t EdListFirstInView(EdListType* list, int16_t view);
int16_t EdListLastInView(EdListType* list, int16_t view);
// Number of entries of the view (all live entries for view 0).
int16_t EdListViewSize(EdListType* list, int16_t view);
int16_t EdListViewToIndex(EdListType* list, int16_t n, int16_t view, bool activeOnly);
int16_t EdListIndexToView(EdListType* list, int16_t position, int16_t view);
int16_t EdListDisplayOffsetToIndex(EdListType* list, int16_t view, int16_t offset);
int16_t EdListIndexToDisplayOffset(EdListType* list, int16_t view, int16_t recNum);
int16_t EdListOffsetItem(EdListType* list, int16_t view, int16_t position, int16_t offset, bool stopAtEnd);
bool EdListItemInView(EdListType* list, int16_t view, int16_t recNum, uint8_t delCount);
bool VIEW_HAS_SUBS(const EdListType* list, int16_t view);
bool EdListHasFilteredPopupView(const EdListType* list, int16_t view);
int16_t EdListFindItemInFilteredIndex(EdListType* list, int16_t recNum, int index, bool activeOnly);
bool EdListIsIndexActive(EdListType* list, int16_t position, int index);
bool EdListIsItemActive(EdListConnection* connection, EdListType* list, int16_t recNum);
// Text of a row: longName 1 the full name, 0 the own name, other the drop-down text.
QString EdListIndexToNSString(EdListType* list, int16_t view, int16_t row, int16_t longName, bool activeOnly);
QString EdListIndexToDropString(EdListType* list, int16_t view, intptr_t value, int16_t row);

// ---- Sorting control ----

void EdListDisableSort(EdListType* list);
void EdListEnableSort(EdListType* list);
void EdListResortIndexes(EdListType* list, int16_t recNum, const EdListItemHdrType* oldRecord);
// The base behaviour of ResortMyIndexes.
void EdListResortMyIndexesBase(EdListType* list, int16_t recNum, const EdListItemHdrType* oldRecord);
// The same over the live entries only (positions 1..count): freed and deleted record numbers stay after
// them, and the display index is left as it is.
void EdListResortLiveIndexes(EdListType* list, int16_t recNum, const EdListItemHdrType* oldRecord);
// Sorts positions 1..file count of index 1, 2 or 3 with its compare function.
void EdListSortIndex(EdListType* list, int index);
void CopyIndex(EdListType* list, int16_t view);
void EdListResetDisplayIndex(EdListType* list, int16_t view);
void EdListResortList(EdListType* list, int16_t view);
// Rebuilds index 1 from the elements: the live entries in sorted tree order (or sorted), then the rest.
void EdListResortMainIndex(EdListConnection* connection, EdListType* list);
// Index 1 and the count from the elements, without progress or transaction (the load and the resort).
void EdListBuildMainIndex(EdListConnection* connection, EdListType* list);
// The user's resort command; false when the user cancelled.
bool EdListUserResort(EdListConnection* connection, EdListType* list, int16_t view, bool ask,
                      QObject* window);
int16_t EdListReorderIndex(EdListType* list, int16_t from, int16_t size, int16_t after);
void EdListMoveSimple(EdListType* list, int16_t from, int16_t after, int16_t childCount);
void EdListItemMoveInAllIndexes(EdListType* list, int16_t recNum, int16_t position);
void EdListInsertInOtherIndexes(EdListType* list, int16_t recNum, int16_t flavor);
void EdListUpdateMainIndex(EdListConnection* connection, EdListType* list, int16_t view, int16_t oldView,
                           int16_t recNum, int16_t oldParent, int16_t childCount, bool isNew, bool userOrder);
int16_t EdListChangeItemPosition(EdListConnection* connection, EdListType* list, int16_t view, int16_t from,
                                 int16_t to, int16_t level, bool write);

// ---- Sub-levels ----

uint8_t EdListGetSubLevel(EdListConnection* connection, EdListType* list, int16_t recNum);
void EdListSetSubLevel(EdListConnection* connection, EdListType* list, int16_t recNum, uint8_t level);
void EdListSetDeltaSubLevel(EdListConnection* connection, EdListType* list, int16_t recNum, int delta);
int16_t EdListGetChildCount(EdListConnection* connection, EdListType* list, int16_t positionOrRecNum,
                            bool isPosition);
bool EdListIsChild(EdListType* list, int16_t positionOrRecNum, int16_t recNum2, bool isPosition);
// Record number of the nearest entry before `target` whose sub-level is below `level`; 0 when none.
int16_t EdListFindParent(EdListType* list, int16_t positionOrRecNum, int16_t target, int16_t level,
                         bool isPosition);
bool EdListSubLevelTooDeep(EdListType* list, int16_t position, int16_t level);
void EdListUpdateSubLevels(EdListConnection* connection, EdListType* list, int16_t view, uint8_t oldLevel,
                           uint8_t newLevel, int16_t recNum);
int16_t EdListSubToMainIndex(EdListType* list, int index, int16_t position);

// ---- Full names ----

QString EdListItemToNSString(EdListType* list, int16_t recNum);
int EdListCompare(EdListType* list, int16_t recNum1, int16_t recNum2);
QString GetParentName(const QString& fullName);
QString EdListGetUnqualifiedName(const QString& name);
void EdListRefreshFullPathCache(EdListType* list);
// A new entry joins the cache (when the cache is current) instead of making it stale.
void EdListFullPathAdded(EdListType* list, int16_t recNum);
int16_t EdListFullPath2ItemID(EdListType* list, const QString& fullName, int16_t view);
