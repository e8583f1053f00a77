/*
 * Decides whether a dragged entry may land at its target; it only checks and moves nothing.
 */
#include "lists/kinds/JobTypeMoves.h"

#include "core/base/Messages.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListSearch.h"

namespace {
constexpr int16_t kTimeWarnings = 1501;
constexpr int16_t kTimeWarnNameAtLevel = 7;
} // namespace

bool ValidNewPositionInPopup(EdListType* list, int16_t from, int16_t to, int16_t toSubLevel,
                             TFWindowRef window) {
    // Positions are 1-based: with a count of 5, both 0 and 6 are refused, without a warning.
    if (!list || from < 1 || from > list->count || to < 1 || to > list->count)
        return false;
    if (EdListDuplicateAtDropPlace(list, 0, from, to, toSubLevel)) {
        WarnMsg(kTimeWarnings, kTimeWarnNameAtLevel, window);
        return false;
    }
    return true;
}
