#pragma once

// Memorized transactions in the store: the pattern of a transaction kept for reuse, with its header in
// "memTxnMasters" and its lines in "memTxnTargs", chained like a real transaction's. Storing one touches
// no balance, link, audit record or notice.

#include "records/TransactionRecords.h"
#include "transactions/engine/TransType.h"

#include <cstdint>

namespace store {
class TFCoreDataAccess;
}
using TFConnection = store::TFCoreDataAccess;

// Stores the buffer's transaction as a memorized transaction; its header number, or -1 with nothing
// stored when the store transaction cannot be opened or a write or the commit fails.
int32_t RecordMTxTrans(TFConnection& connection, TEditType& edit);
// 1 on success; 0 when the header or a line cannot be read or the chain comes back to a line already
// read (the lines read so far are in trans). When an address group held the marker, its flag tells
// whether the stored address was kept (true) or the name's was taken (false); else it is left alone.
int16_t ReadMTxTrans(TFConnection& connection, uint32_t recNum, TransType& trans, bool& billToKept,
                     bool& shipToKept);
// Deletes the header and the lines that name it; true when the store transaction committed.
bool RemoveMTxTrans(TFConnection& connection, uint32_t recNum, bool flag);

// recNum 0 or a failed read: master reset, false, and with complain a continuable internal error.
bool MTxMasterRead(TFConnection& connection, uint32_t recNum, Master& master, bool complain);
bool MTxTargRead(TFConnection& connection, uint32_t recNum, Target& target);
// With a name, the first bill-to and ship-to lines hold the address marker while they are written when
// their group equals the name's; the header keeps its own values.
bool MTxMasterWrite(TFConnection& connection, uint32_t recNum, Master& master, int16_t name);
// recNum; 0 when nothing was written.
uint32_t MTxTargWrite(TFConnection& connection, uint32_t recNum, const Target& target);

inline constexpr int16_t kMTxErrMasterRead = 225;
