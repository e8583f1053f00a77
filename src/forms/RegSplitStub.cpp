// Stand-ins for the split area until it lands: splitting is refused quietly and nothing opens.

#include "forms/RegSplit.h"

int16_t RegObjOkToSplit(RegObj*, bool, bool) {
    return 1;
}
void RegObjTurnOnSplits(RegObj*, bool, bool) {}
void RegObjGotoSplitTarg(RegObj*, uint32_t, bool, int16_t) {}
void RegObjSetSplitTableAmountFormat(RegObj*) {}
void RegObjUpdateSplitTableTotals(RegObj*) {}
void RegObjSplitRecalc(RegObj*) {}
void RegObjSplitClear(RegObj*) {}
int32_t RegObjSplitCurRow(RegObj*) {
    return -1;
}
