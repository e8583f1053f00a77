#pragma once

// Previous and Next on a transaction form: the header to show next, stepping through the transactions
// of the same account, or of the same view by date, past the lines the user may not see. 0 means a
// blank new transaction of the buffer's view; the current header means stay.

#include "transactions/engine/TransType.h"

#include <cstdint>
#include <functional>

// View-class bits -1 stand for the bits of the buffer's view.
uint32_t TEditNext(TEditType& edit, int32_t viewBits);
uint32_t TEditPrev(TEditType& edit, int32_t viewBits);
uint32_t TEditNextByDate(TEditType& edit, bool byDocNum);
uint32_t TEditPrevByDate(TEditType& edit, bool byDocNum);

// The tiny alert sound when stepping cannot go on; none in tests unless set.
void SetTEditStepBeep(std::function<void()> beep);
