#include "lists/EdListCritBits.h"

EdListCritType EdListCritToBitString(EdListType* list, int16_t view, const EdListCritType& crit) {
    EdListCritType out;
    out.blankOnly = crit.blankOnly;
    out.nonBlank = crit.nonBlank;
    out.types = crit.types;
    if (!list)
        return out;
    auto bits = std::make_shared<TFBitMap>(EdListNewBitMap(list));
    EdListCritToBitMap(list, view, *bits, crit);
    out.bitMap = std::move(bits);
    return out;
}
