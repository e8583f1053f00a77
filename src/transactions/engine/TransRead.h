#pragma once

// Reading a stored transaction whole into memory, and removing it with everything that hangs on it: its
// links (giving the linked transactions their open balances back), its lines and their effect on balances,
// its audit copy and its item histories.

#include "transactions/engine/TransIO.h"

// 1 when the transaction was read, 0 otherwise (a missing header leaves an empty header in trans). A line
// that is missing, or that the chain meets a second time, ends the chain with a continuable error: a
// damaged file never hangs the reading.
int16_t ReadTrans(TFConnection& connection, uint32_t recNum, TransType& trans, bool withLinks,
                  store::ObjectPtr* headerObject = nullptr);

// Removes the transaction in one store transaction. True when it was committed; an audit failure or a
// store failure rolls everything back, is reported, and answers false.
bool RemoveTrans(TFConnection& connection, uint32_t recNum);
