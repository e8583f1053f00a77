/*
 * Decides whether a row of a list popup may be dropped at a new position, refusing the drop with a
 * warning when another entry under the future parent already has its name.
 */
#include "timejobs/JobTypeMoves.h"

#include "core/Messages.h"
#include "lists/EdListIndex.h"
#include "lists/EdListSearch.h"

namespace {
constexpr int16_t kTimeWarnings = 1501;
constexpr int16_t kTimeWarnNameAtLevel = 7;
} // namespace

bool ValidNewPositionInPopup(EdListType* list, int16_t from, int16_t to, int16_t toSubLevel,
                             TFWindowRef window) {
    if (!list || from < 1 || from > list->count || to < 1 || to > list->count)
        return false;
    // Positions are rows counted from 1, so the dragged row is turned into its record number
    // before its name is read.
    const int16_t recNum = EdListIndexToItem(list, from, kEdListMainIndex);
    // The parent comes from the rows above the drop place, as the move itself finds it.
    const int16_t parentTarget = to > from ? int16_t(to + 1) : to;
    const int16_t parent =
        toSubLevel > 0 ? EdListFindParent(list, from, parentTarget, toSubLevel, true) : int16_t(0);
    const QString name = EdListOwnName(list, recNum);
    // The record's own number goes along with the search, so the moved entry can be told from a
    // real duplicate.
    if (EdListFindDuplicate(list, 0, name, parent, recNum) > 0) {
        WarnMsg(kTimeWarnings, kTimeWarnNameAtLevel, window);
        return false;
    }
    return true;
}
