/*
 * Derives what has been received of an order's lines and condenses the line marks into a status
 * stamp. Entry 0 of targs is the source line with the sum and the order's marks; the ordered lines
 * run from 1 to lastTarg. StoreOrigQtys has to run before CalcReceivedValues, which takes an empty
 * original quantity for one unit. The closing functions compare against the received quantities
 * left by that calculation, then let DeterminePOStatus settle the source line.
 */
#include "purchases/POStatus.h"

#include "purchases/InvRecalc.h"
#include "transactions/engine/OpenBalances.h"

namespace {

BalType unitQty() {
    return QntyCreate(kBalPositive, 1, 0, false);
}

// The line's quantity; one unit when it is empty.
BalType effectiveQty(const Target& line) {
    return line.quantity.IsEmpty() ? unitQty() : line.quantity;
}

// The comparison is signed: 10 ordered with 10 or 12 received is full, 10 with 6 is not.
bool receivedInFull(const TransType& trans, int16_t i) {
    const Target& line = trans.targs[size_t(i)];
    return BalCompare(effectiveQty(line), TargReceivedQty(line)) <= 0;
}

} // namespace

void CalcReceivedValues(TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return;
    }
    TransType& trans = *edit.newT;
    BalType total = QntyCreate(kBalPositive, 0, 0, false);
    for (int16_t i = 1; i <= trans.lastTarg; ++i) {
        Target& line = trans.targs[size_t(i)];
        BalType q = line.quantity;
        if (q.IsEmpty() && (TargIsReceivable(trans, i) || line.isSource)) {
            q = unitQty();
        }
        // A line without a quantity has its received value emptied, so a figure from an earlier
        // run cannot linger.
        if (q.IsEmpty() || IsZero(q)) {
            TargReceivedQty(line) = QuantityType();
            continue;
        }
        const BalType orig = TargOrigQty(line).IsEmpty() ? unitQty() : TargOrigQty(line);
        // With 10 as read and 4 still open, 6 were received.
        TargReceivedQty(line) = BalSubtract(orig, OpenTargetQuantity(trans, i));
        total = BalAdd(total, TargReceivedQty(line));
    }
    TargReceivedQty(trans.targs[0]) = total;
}

int16_t DeterminePOStatus(TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return kPOStampNone;
    }
    TransType& trans = *edit.newT;
    bool allReceived = true;
    bool closedByHand = false;
    bool anyReceivable = false;
    for (int16_t i = 1; i <= trans.lastTarg; ++i) {
        if (!TargIsReceivable(trans, i)) {
            continue;
        }
        const Target& line = trans.targs[size_t(i)];
        anyReceivable = true;
        // The marks decide here, not the quantities, and one line closed by hand is enough to turn
        // a received order into a closed one.
        allReceived = allReceived && line.received;
        closedByHand = closedByHand || (line.received && line.manuallyClosed);
    }
    Target& source = trans.targs[0];
    int16_t stamp = kPOStampNone;
    if (anyReceivable && allReceived && closedByHand) {
        source.manuallyClosed = true;
        source.received = true;
        trans.poClosed = true;
        stamp = kPOStampClosed;
    } else if (anyReceivable && allReceived) {
        source.received = true;
        stamp = kPOStampReceived;
    } else {
        // An order without a receivable line also ends here, although allReceived is still true.
        source.manuallyClosed = false;
        source.received = false;
        trans.poClosed = false;
    }
    edit.formShort = stamp;
    return stamp;
}

bool TogglePOTargetClosed(TEditType& edit, int16_t line) {
    if (!edit.newT || line < 1 || line > edit.newT->lastTarg) {
        return false;
    }
    TransType& trans = *edit.newT;
    Target& t = trans.targs[size_t(line)];
    // A short line gets both marks set alike, so DeterminePOStatus can tell it from a line that
    // really arrived.
    if (TargIsReceivable(trans, line) && !receivedInFull(trans, line)) {
        t.manuallyClosed = !t.manuallyClosed;
        t.received = t.manuallyClosed;
        DeterminePOStatus(edit);
    } else {
        t.received = !t.received;
    }
    return t.received;
}

void ClosePO(TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return;
    }
    TransType& trans = *edit.newT;
    // The direction is read once, before the marks change, so all lines go the same way.
    const bool close = !trans.targs[0].received;
    for (int16_t i = 1; i <= trans.lastTarg; ++i) {
        if (TargIsReceivable(trans, i) && !receivedInFull(trans, i)) {
            trans.targs[size_t(i)].manuallyClosed = close;
            trans.targs[size_t(i)].received = close;
        }
    }
    // DeterminePOStatus sets these again from the lines, but leaves manuallyClosed as set here
    // when the order counts as received without a hand-closed line.
    trans.targs[0].received = close;
    trans.targs[0].manuallyClosed = close;
    DeterminePOStatus(edit);
}

// The quantity comes from the caller and need not be the line's own; a line out of range or not
// receivable answers false.
bool DetermineLineItemStatus(const TransType& trans, int16_t line, BalType quantity) {
    if (line < 1 || line > trans.lastTarg || !TargIsReceivable(trans, line)) {
        return false;
    }
    const Target& t = trans.targs[size_t(line)];
    return BalCompare(quantity, TargReceivedQty(t)) <= 0 || t.manuallyClosed;
}

void StoreOrigQtys(TransType& trans, bool invertedAmounts) {
    const BalType unit = QntyCreate(invertedAmounts ? kBalPositive : kBalNegative, 1, 0, false);
    for (int16_t i = 1; i <= trans.lastTarg; ++i) {
        Target& line = trans.targs[size_t(i)];
        TargOrigQty(line) = line.quantity.IsEmpty() ? unit : line.quantity;
    }
}
