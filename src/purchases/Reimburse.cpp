/*
 * Walks an invoice's lines and marks the cost line behind each as billed, saving one mark at a
 * time on the caller's connection. After a mark is saved, the cost's transaction is read again and
 * announced, so listeners receive it with the new mark.
 */
#include "purchases/Reimburse.h"

#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransType.h"

namespace {

// Tells the windows that show the cost's transaction that it changed.
void announce(TFConnection& connection, uint32_t master) {
    std::shared_ptr<TEditType> edit = NewTEditType();
    if (!edit || master == 0 || ReadTrans(connection, master, *edit->newT, false) != 1) {
        return;
    }
    NotifyAll(true, NOTIFY_TRANSMAYCHANGE, kNotificationSourceLocal, qint64(master),
              NoticeValue::holding(edit), NoticeValue::pointer(&connection));
}

} // namespace

bool MarkTargetsAsReimbursed(TFConnection& connection, TransType& trans) {
    for (int16_t i = 0; i <= trans.lastTarg; ++i) {
        Target& line = trans.targs[size_t(i)];
        // The line's work value holds the cost line's record number; 0 means there is none.
        const uint32_t cost = uint32_t(TargWorkLong(line));
        if (cost == 0 || line.itemFromEst) {
            continue;
        }
        if (!TargetMOForRecNum(connection, cost, true)) {
            continue;
        }
        TargChange change(connection, cost);
        change.after.isReimb = 1;
        if (!change.Save(connection)) {
            return false;
        }
        // The pointer is cleared only once the mark is saved, so a second pass does not mark the
        // same cost again.
        TargWorkLong(line) = 0;
        announce(connection, uint32_t(change.after.master));
    }
    return true;
}
