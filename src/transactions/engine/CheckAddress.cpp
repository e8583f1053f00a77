/*
 * Rewrites the address lines of the edit buffer from the payee's and tests emptiness after the
 * cut, so an earlier payee's lines don't linger.
 */
#include "transactions/engine/CheckAddress.h"

#include "lists/engine/EdListEdit.h"
#include "records/AccountRecords.h"
#include "transactions/engine/TransType.h"

bool CheckFillAddr(TEditType& edit, const Name* payee) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return false;
    TransType& t = *edit.newT;
    bool empty = true;
    for (size_t i = 0; i < t.addr.size(); ++i) {
        t.addr[i] = payee ? EdListCutText(payee->addr[i], kCheckAddrLineChars) : QString();
        empty = empty && t.addr[i].isEmpty();
    }
    return empty;
}
