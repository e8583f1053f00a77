#pragma once

// Recording a transaction from an edit buffer: record numbers for a new transaction, the header and the
// chained lines written, removed lines deleted, account, inventory and name balances rippled, links
// re-created, the name's information, the remembered defaults and the notices. All of it commits in one
// store transaction or none of it is stored.

#include "transactions/engine/TransIO.h"

// The header record number, or -1 when nothing was stored (the buffer is then kept as it was, no notice
// goes out and no balance moved). When only the follow-up (item histories, the after-record step) fails,
// the transaction stays recorded, its number is answered and the user is told.
int32_t RecordTrans(TFConnection& connection, TEditType& edit, bool beep);
// True when the buffer holds a stored transaction whose header is no longer in the file (deleted elsewhere
// since it was read): recording it would make it a new one, so RecordTrans refuses it and a form's save says
// so first (TEditWarnStoredTransGone).
bool TEditStoredTransGone(TFConnection& connection, const TEditType& edit);
// TEditStoredTransGone, telling the user when it is; true when the save must stop.
bool TEditWarnStoredTransGone(TFConnection& connection, const TEditType& edit);
// RecordTrans keeping the default date of new transactions.
int32_t RecordTransKeepDefDate(TFConnection& connection, TEditType& edit, bool beep);
// Builds and records a two-line transaction; what RecordTrans answers, 0 when it could not be built.
int32_t CreateSimpleTrans(TFConnection& connection, int16_t view, DateType date, int16_t accnt0,
                          int16_t accnt1, const BalType& amount, int16_t name, const QString& memo,
                          uint8_t cleared, int32_t templateNum);
