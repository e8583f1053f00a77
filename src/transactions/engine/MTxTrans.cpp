/*
 * Stores a transaction as one header record plus a chain of line records, reads it back and
 * deletes it. The header's firstTarg names the first line, and each line's nextTarg names the next
 * until 0 ends the chain. RecordMTxTrans and RemoveMTxTrans each work inside one store
 * transaction, while the read and write helpers for a single record begin none of their own. An
 * address equal to the one on the name's record is stored as the marker gAddrClean, which
 * ReadMTxTrans replaces with that record's current address.
 */
#include "transactions/engine/MTxTrans.h"

#include "core/base/DateType.h"
#include "core/base/ErrorHandler.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace {

const QString kKey = QStringLiteral("recNum");

// Views whose lines marked to print get their number when printed: check, cash refund, bill check,
// sales-tax payment.
bool numberedWhenPrinted(int16_t view) {
    return view == 3 || view == 13 || view == 14 || view == 16;
}

} // namespace

// Number 0 counts as not found without touching the store. On failure the header is reset, so no
// half-read fields stay behind; when a TransType is passed, only its Master part is reset and its
// lines are left alone.
bool MTxMasterRead(TFConnection& connection, uint32_t recNum, Master& master, bool complain) {
    if (recNum != 0 && DBReadRecord(connection, cMemTxnMastersTableID, recNum, &master, kKey) == kReadFound) {
        return true;
    }
    master = Master();
    if (complain) {
        TF_ERROR(kMTxErrMasterRead, int32_t(recNum), 1);
    }
    return false;
}

bool MTxTargRead(TFConnection& connection, uint32_t recNum, Target& target) {
    if (recNum != 0 && DBReadRecord(connection, cMemTxnTargsTableID, recNum, &target, kKey) == kReadFound) {
        return true;
    }
    target = Target();
    return false;
}

// Swaps in the marker only when the whole address equals the name's, so a later change to the name
// shows up when the transaction is read. A name of 0 or one that is not found leaves both
// addresses stored as they are.
bool MTxMasterWrite(TFConnection& connection, uint32_t recNum, Master& master, int16_t name) {
    const Name* n = name != 0 ? TransName(connection, name) : nullptr;
    const QString addr0 = master.addr[0];
    const QString shipTo0 = master.shipTo[0];
    if (n) {
        if (master.addr == n->addr) {
            master.addr[0] = gAddrClean;
        }
        if (master.shipTo == n->shipTo) {
            master.shipTo[0] = gAddrClean;
        }
    }
    const bool written = DBWriteRecord(connection, cMemTxnMastersTableID, recNum, master, kKey) == 1;
    // The marker is meant for the store only; the caller's buffer gets its first address lines
    // back whether or not the write succeeded.
    master.addr[0] = addr0;
    master.shipTo[0] = shipTo0;
    return written;
}

// Works on a copy, so the caller's line keeps its open balance. An open balance equal to the
// amount is stored as empty. Returns the record number, or 0 on failure.
uint32_t MTxTargWrite(TFConnection& connection, uint32_t recNum, const Target& target) {
    Target line = target;
    if (!line.openBalance.IsEmpty() && BalCompare(line.openBalance, line.amount) == 0) {
        line.openBalance.SetEmptyDollar();
    }
    // The number is capped before narrowing: an extracted 3000000000 is stored as 2147483647
    // instead of wrapping negative.
    line.documentNum = int32_t(std::min<uint64_t>(ExtractDocumentNum(line.document), INT32_MAX));
    return DBWriteRecord(connection, cMemTxnTargsTableID, recNum, line, kKey) == 1 ? recNum : 0;
}

// Returns the header's record number, or -1 when nothing was recorded. The buffer is changed along
// the way: it is compressed, and its header and lines receive record numbers.
int32_t RecordMTxTrans(TFConnection& connection, TEditType& edit) {
    if (!edit.newT || !store::BeginTransaction(connection)) {
        return -1;
    }
    // Nothing is kept unless every write and the commit succeed.
    const auto abandon = [&] {
        store::EndTransaction(connection, false);
        return -1;
    };
    TransType& trans = *edit.newT;
    TEditCompressTargs(trans);
    if (trans.lastTarg < 0) {
        return abandon();
    }
    trans.numItemTargets = trans.numItemTargs;
    trans.timeStamp = int32_t(GetTFSystemTime());
    // A buffer that already has a number is written over that same record; only a zero number
    // draws a new one.
    if (trans.readRecNum == 0) {
        trans.readRecNum = TransNextRecNum();
        if (trans.readRecNum == 0) {
            return abandon();
        }
    }
    const uint32_t header = trans.readRecNum;
    // The lines name their header as they are written, so it must exist first.
    if (!store::TFCoreDataAccessHelper::moForTableID(cMemTxnMastersTableID, qint32(header), &connection)) {
        // This placeholder belongs to the same store transaction, and the full header replaces it
        // once the lines are written.
        Master empty;
        empty.recNum = int32_t(header);
        if (DBWriteRecord(connection, cMemTxnMastersTableID, header, empty, kKey) != 1) {
            return abandon();
        }
    }
    // lastTarg is an index, so 1 means two lines and no split, while 2 means three lines and a
    // split.
    const bool split = trans.lastTarg > 1;
    auto ownNumber = [&](Target& line) -> bool {
        if (TargOwnRecNum(line) == 0) {
            TargOwnRecNum(line) = int32_t(TransNextRecNum());
        }
        return TargOwnRecNum(line) != 0;
    };
    Target& source = trans.targs[0];
    // The loop numbers only the line after the current one, so the first line needs its number
    // beforehand.
    if (!ownNumber(source)) {
        return abandon();
    }
    for (int16_t i = 0; i <= trans.lastTarg; ++i) {
        Target& line = trans.targs[size_t(i)];
        line.view = edit.view;
        line.master = int32_t(header);
        if (line.toPrint && numberedWhenPrinted(edit.view)) {
            // Clearing the buffer's own line also leaves the header's sourceDoc empty when this is
            // the first line.
            line.document = QString();
        }
        int32_t next = 0;
        if (i < trans.lastTarg) {
            Target& following = trans.targs[size_t(i + 1)];
            if (!ownNumber(following)) {
                return abandon();
            }
            next = TargOwnRecNum(following);
        }
        // The first line points to the second as its sibling, and every later line points back to
        // the first and takes its due date.
        if (i == 0) {
            line.isSource = true;
            if (trans.lastTarg >= 1) {
                line.siblingAccnt = trans.targs[1].accnt;
                line.siblingName = trans.targs[1].name;
            }
        } else {
            line.isSource = false;
            line.siblingAccnt = source.accnt;
            line.siblingName = source.name;
            line.dueDate = source.dueDate;
        }
        line.isSplit = split;
        const int32_t own = TargOwnRecNum(line);
        line.thisTarg = own;
        // The transaction date and the link go into a copy for the store, not into the buffer's
        // line.
        Target stored = line;
        stored.date = trans.date;
        stored.master = int32_t(header);
        stored.nextTarg = next;
        if (MTxTargWrite(connection, uint32_t(own), stored) == 0) {
            return abandon();
        }
    }
    trans.firstTarg = TargOwnRecNum(source);
    trans.sourceDoc = source.document;
    if (!MTxMasterWrite(connection, header, trans, source.name)) {
        return abandon();
    }
    if (store::EndTransaction(connection, true).isSet()) {
        return -1;
    }
    return int32_t(header);
}

// Returns 1 on success and 0 when the header or a line cannot be read or the chain loops; trans
// may then be partly filled. The two flags are set only if a marker was found and the name could
// be read, so the caller must initialise them.
int16_t ReadMTxTrans(TFConnection& connection, uint32_t recNum, TransType& trans, bool& billToKept,
                     bool& shipToKept) {
    if (!MTxMasterRead(connection, recNum, trans, true)) {
        return 0;
    }
    trans.readRecNum = recNum;
    trans.lastTarg = -1;
    std::unordered_set<uint32_t> seen;
    for (uint32_t next = uint32_t(trans.firstTarg); next != 0;) {
        // A chain that comes back on itself would never end.
        if (!seen.insert(next).second) {
            return 0;
        }
        const int16_t at = trans.NumTargs();
        if (!trans.SetTotTargets(at)) {
            return 0;
        }
        Target& line = trans.targs[size_t(at)];
        if (!MTxTargRead(connection, next, line)) {
            return 0;
        }
        const uint32_t following = uint32_t(line.nextTarg);
        TargOwnRecNum(line) = int32_t(next);
        next = following;
    }
    trans.srcTarg = 0;
    const bool billMarked = trans.addr[0] == gAddrClean;
    const bool shipMarked = trans.shipTo[0] == gAddrClean;
    if (!billMarked && !shipMarked) {
        return 1;
    }
    const int16_t name = trans.lastTarg >= 0 ? trans.targs[0].name : int16_t(0);
    const Name* n = name != 0 ? TransName(connection, name) : nullptr;
    if (n) {
        if (billMarked) {
            trans.addr = n->addr;
        }
        billToKept = !billMarked;
        if (shipMarked) {
            trans.shipTo = n->shipTo;
        }
        shipToKept = !shipMarked;
    } else {
        // With no name to supply the address, the marker is blanked so that it never appears as
        // address text.
        if (billMarked) {
            trans.addr[0] = QString();
        }
        if (shipMarked) {
            trans.shipTo[0] = QString();
        }
    }
    return 1;
}

// An unreadable header deletes nothing, and the result then depends only on the store transaction
// ending without error.
bool RemoveMTxTrans(TFConnection& connection, uint32_t recNum, bool /*flag*/) {
    if (!store::BeginTransaction(connection)) {
        return false;
    }
    Master header;
    if (MTxMasterRead(connection, recNum, header, false)) {
        // The lines first: they are found by their number, and a line of another header stays.
        std::unordered_set<uint32_t> seen;
        Target line;
        for (uint32_t next = uint32_t(header.firstTarg);
             next != 0 && seen.insert(next).second && MTxTargRead(connection, next, line) &&
             uint32_t(line.master) == recNum;
             next = uint32_t(line.nextTarg)) {
            DBDeleteRecord(connection, cMemTxnTargsTableID, int32_t(next));
        }
        DBDeleteRecord(connection, cMemTxnMastersTableID, int32_t(recNum));
    }
    return !store::EndTransaction(connection, true).isSet();
}
