/*
 * Ties item lines of a purchase transaction to the purchase order lines they receive, and keeps
 * quantities, amounts and order details in step with those orders. A tie lives in the work fields
 * of the line itself, so the lookups, the removal and the quantity steps all read it from there.
 * Choosing orders drops the lines of orders no longer chosen, rebuilds the side list of receivable
 * order lines, then inserts a tied line for each listed line not yet tied. After that the side
 * list reports store changes through its callback, which updates, unties or inserts lines. For a
 * transaction read from the store, the ties are rebuilt from its recorded links.
 */
#include "purchases/PurchPoReceive.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "purchases/PurchEditState.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransServices.h"
#include "transactions/txlist/TxList.h"

#include <algorithm>

namespace {

constexpr int16_t kVendorNameType = 1;

// An empty quantity on an order line or a recorded line counts as one, and this is the value put
// in its place.
BalType oneQty() {
    return QntyCreate(kBalPositive, 1, 0, false);
}

BalType zeroQty() {
    BalType q;
    q.SetZeroQty();
    return q;
}

// Both marks are needed: the work fields are general, so a record number counts as an order line
// only beside the receipt link type.
bool isTied(const Target& line) {
    return TargWorkLong(line) != 0 && line.workShort == kLinkPOReceipt;
}

int16_t firstItem(const TransType& t) {
    return int16_t(t.lastTarg - t.numItemTargs + 1);
}

// What of the order line is still open for this transaction: its quantity (one when none) less what the
// other transactions received.
BalType openFor(const Target& line) {
    const BalType expected = line.workBal2.IsEmpty() ? oneQty() : line.workBal2;
    return BalSubtract(expected, line.workBal3.IsEmpty() ? zeroQty() : line.workBal3);
}

// The tied line's own quantity as read from the store; zero for a line inserted since.
BalType origQty(const Target& line) {
    return line.workBal1.IsEmpty() ? zeroQty() : line.workBal1;
}

// Quantity and amount are set together so that they cannot drift apart; an empty unit price
// multiplies as zero.
void setQuantity(Target& line, const BalType& quantity) {
    line.quantity = quantity;
    line.amount = BalMultiply(quantity, line.unitPrice.IsEmpty() ? DollarType(0, 0, true) : line.unitPrice);
}

// The item count has to fall with the line because firstItem is worked out from it: 7 and 3 give
// 5, and after one deletion 6 and 2 still give 5.
void deleteLine(TransType& t, int16_t index) {
    t.DeleteTargs(index, 1);
    if (t.numItemTargs > 0) {
        --t.numItemTargs;
    }
}

} // namespace

// One dialog function shared by the whole program. It stays empty until something is assigned to
// it, so test it before calling.
PurchPoSelectDialog& PurchPoSelectHook() {
    static PurchPoSelectDialog dialog;
    return dialog;
}

// Zero means untied. For that reason 0 is no usable key for GetReceiptTargIndex, as it would match
// the first untied line.
uint32_t PurchPoTiedLine(const Target& line) {
    return isTied(line) ? uint32_t(TargWorkLong(line)) : 0;
}

uint32_t PurchPoTiedOrder(const Target& line) {
    return isTied(line) ? uint32_t(line.linkMaster) : 0;
}

QString PurchPoTiedDoc(const Target& line) {
    return isTied(line) ? line.workText : QString();
}

// Orders that cannot be read are passed over. The result follows the given order of the orders and
// then their line order, which InsertReceiptTarg relies on for placing lines.
std::vector<PoSideLine> PurchPoOpenLines(TFConnection& connection, const TFSet& orders) {
    std::vector<PoSideLine> side;
    for (uint32_t order : orders) {
        TransType po;
        if (ReadTrans(connection, order, po, false) != 1) {
            continue;
        }
        for (int16_t i = 1; i <= po.lastTarg; ++i) {
            const Target& l = po.targs[size_t(i)];
            if (!FTargIsReceivable(l) || l.received) {
                continue;
            }
            side.push_back({uint32_t(TargOwnRecNum(l)), order,
                            po.sourceDoc.isEmpty() ? po.targs[0].document : po.sourceDoc, l});
        }
    }
    return side;
}

// Needs workBal1 set beforehand, since the line's own recorded quantity is taken out of what
// others received. With 10 ordered, 4 still open and 2 recorded here, others received 10 - 4 - 2 =
// 4, so openFor then gives 10 - 4 = 6.
void UpdateTargetFromPO(Target& line, const Target& poLine) {
    const BalType expected = poLine.quantity.IsEmpty() ? oneQty() : poLine.quantity;
    line.workBal2 = expected;
    line.item = poLine.item;
    line.memo = poLine.memo;
    // What the other transactions received: this line's own quantity as read is open to it again.
    line.workBal3 = BalSubtract(BalSubtract(expected, OpenFTargetQuantity(poLine)), origQty(line));
    line.unitPrice = poLine.unitPrice;
    line.accnt = poLine.accnt;
    line.clas = poLine.clas;
    // The quantity stays as it is; the amount follows the new price.
    line.amount = BalMultiply(line.quantity.IsEmpty() ? zeroQty() : line.quantity,
                              line.unitPrice.IsEmpty() ? DollarType(0, 0, true) : line.unitPrice);
}

// Holds the document of the last insert that named its order; an insert given order 0 takes its
// text from here.
QString& PurchPoRememberedDoc() {
    static QString remembered;
    return remembered;
}

int16_t PurchPoInsertIndex(const TransType& t, const std::vector<uint32_t>& listedBefore) {
    // Below the tied line of the nearest order line listed before this one.
    for (auto k = listedBefore.rbegin(); k != listedBefore.rend(); ++k) {
        // The search runs backwards through the listed lines, so the closest predecessor that is
        // tied decides the place and the tied lines keep the side list's order.
        if (const int16_t tied = GetReceiptTargIndex(t, *k); tied >= 0) {
            return int16_t(tied + 1);
        }
    }
    // Else after the last item line that is not blank, ahead of the trailing blank lines.
    const int16_t first = std::max<int16_t>(1, firstItem(t));
    if (t.numItemTargs == 0) {
        return first;
    }
    int16_t last = t.lastTarg;
    while (last > first && TargIsBlank(t, last)) {
        --last;
    }
    return t.numItemTargs == 1 ? last : int16_t(last + 1);
}

int16_t PurchPoInsertTied(TransType& t, int16_t at, const Target& poLine, uint32_t poLineRec,
                          uint32_t poMaster, const QString& poDoc) {
    if (poMaster != 0) {
        PurchPoRememberedDoc() = poDoc;
    }
    // A finished order line or a failed insert gives -1 and leaves the lines and the item count as
    // they were.
    if (poLine.received || !t.InsertTargs(at, 1)) {
        return -1;
    }
    ++t.numItemTargs;
    Target& line = t.targs[size_t(at)];
    line = Target();
    TargWorkLong(line) = int32_t(poLineRec);
    line.workShort = kLinkPOReceipt;
    line.isReceipt = true;
    // Zero marks that nothing of this line is recorded yet. UpdateTargetFromPO reads it below, and
    // the update notice later uses it to decide whether the tie may be cut.
    line.workBal1 = zeroQty();
    line.linkMaster = int32_t(poMaster != 0 ? poMaster : uint32_t(poLine.master));
    line.workText = PurchPoRememberedDoc();
    line.workFlag3 = 1; // the account warning counts as given
    UpdateTargetFromPO(line, poLine);
    const BalType open = openFor(line);
    // openFor works only after UpdateTargetFromPO has filled the expected and received balances.
    // With 10 ordered and 4 open the line starts at 4; an order line received in full or beyond
    // starts at zero, not below.
    setQuantity(line, open.IsNegative() || IsZero(open) ? zeroQty() : open);
    return at;
}

// The lines ahead of this one in the side list serve as anchors, so the position depends on which
// of them are already tied.
int16_t InsertReceiptTarg(TransType& t, const std::vector<PoSideLine>& side, size_t which) {
    std::vector<uint32_t> before;
    before.reserve(which);
    for (size_t k = 0; k < which; ++k) {
        before.push_back(side[k].poLine);
    }
    const PoSideLine& s = side[which];
    return PurchPoInsertTied(t, PurchPoInsertIndex(t, before), s.line, s.poLine, s.poMaster, s.poDoc);
}

int16_t GetReceiptTargIndex(const TransType& t, uint32_t poLine) {
    for (int16_t i = firstItem(t); i <= t.lastTarg; ++i) {
        if (PurchPoTiedLine(t.targs[size_t(i)]) == poLine) {
            return i;
        }
    }
    return -1;
}

// Runs from the last line up so that a deletion does not shift lines still to be visited. Untied
// lines answer order 0 and are kept.
int RemoveReceiptTargs(TransType& t, const TFSet& orders) {
    int removed = 0;
    for (int16_t i = t.lastTarg; i >= firstItem(t) && i >= 1; --i) {
        const uint32_t order = PurchPoTiedOrder(t.targs[size_t(i)]);
        if (order != 0 && std::find(orders.begin(), orders.end(), order) != orders.end()) {
            deleteLine(t, i);
            ++removed;
        }
    }
    return removed;
}

namespace {

// The line itself stays, with its item, quantity, price and amount, and goes on as an ordinary
// item line. All tie fields must be cleared together, because isReceipt alone still makes
// PurchPoAgainstOrder answer true.
void cutTie(Target& line) {
    TargWorkLong(line) = 0;
    line.workShort = 0;
    line.linkMaster = 0;
    line.workText.clear();
    line.isReceipt = false;
    line.workBal2.SetEmptyQty();
    line.workBal3.SetEmptyQty();
    line.workBal1 = zeroQty();
}

} // namespace

// An index outside the lines is ignored.
void PurchPoResetReceiptTarg(TransType& t, int16_t index) {
    if (index >= 0 && index <= t.lastTarg) {
        cutTie(t.targs[size_t(index)]);
    }
}

// Deletes the receipt lines outright, whereas PurchPoResetReceiptTarg only unties one and keeps
// it.
void PurchPoResetReceipt(TransType& t) {
    for (int16_t i = t.lastTarg; i >= firstItem(t) && i >= 1; --i) {
        if (isTied(t.targs[size_t(i)]) || t.targs[size_t(i)].isReceipt) {
            deleteLine(t, i);
        }
    }
}

bool PurchPoAgainstOrder(const TransType& t) {
    for (int16_t i = firstItem(t); i <= t.lastTarg; ++i) {
        if (i >= 1 && (t.targs[size_t(i)].isReceipt || isTied(t.targs[size_t(i)]))) {
            return true;
        }
    }
    return false;
}

// True when each receipt line takes at least what is open: with 6 open, 6 passes and 5 does not.
// An empty quantity counts as one, a zero or negative one fails even if nothing is open, and a
// transaction without receipt lines answers true.
bool PurchPoReceiveAllState(const TransType& t) {
    for (int16_t i = std::max<int16_t>(1, firstItem(t)); i <= t.lastTarg; ++i) {
        const Target& line = t.targs[size_t(i)];
        if (!line.isReceipt) {
            continue;
        }
        const BalType q = line.quantity.IsEmpty() ? oneQty() : line.quantity;
        if (q.IsNegative() || IsZero(q) || BalCompare(q, openFor(line)) < 0) {
            return false;
        }
    }
    return true;
}

// Rewrites every item line, not just the tied ones: untied lines get a zero quantity and amount
// whether the switch is on or off.
void PurchPoReceiveAll(TransType& t, bool on) {
    for (int16_t i = std::max<int16_t>(1, firstItem(t)); i <= t.lastTarg; ++i) {
        Target& line = t.targs[size_t(i)];
        setQuantity(line, on && isTied(line) ? openFor(line) : zeroQty());
    }
}

// Chosen from the quantities at the time of the call, so it has to be asked for again once they
// change.
QString PurchPoReceiveAllTitle(const TransType& t) {
    return GetIndNSString(3300, PurchPoReceiveAllState(t) ? 7 : 6);
}

namespace {

constexpr uint8_t kSortByTrans = 11;
constexpr uint8_t kDetailLinesOnly = 2;
// The line test keeps every line with 0 (1: non-posting lines only, 2: posting lines only); an order's
// lines do not post.
constexpr uint8_t kPostingAndNonPosting = 0;

QString orderDoc(const TransType& po) {
    return po.sourceDoc.isEmpty() && po.lastTarg >= 0 ? po.targs[0].document : po.sourceDoc;
}

// The side list's lines in its order, each read with its order (one store read per order).
std::vector<PoSideLine> listedLines(TFConnection& connection, TxList& list) {
    std::vector<PoSideLine> side;
    std::vector<std::pair<uint32_t, TransType>> read;
    for (uint32_t i = 0; i < list.count; ++i) {
        TxItem e = list.item(i);
        // The sort key serves as the order's number, which holds because the list is built sorted
        // by transaction. Another sort would break this lookup.
        const uint32_t order = e.sortKey();
        auto po = std::find_if(read.begin(), read.end(), [order](const auto& r) { return r.first == order; });
        if (po == read.end()) {
            read.emplace_back(order, TransType());
            // Appending may move the vector's storage, so the iterator is taken afresh.
            po = read.end() - 1;
            if (ReadTrans(connection, order, po->second, false) != 1) {
                // A failed read stays in the cache with no lines, so its entries are skipped
                // without reading the order again.
                po->second.lastTarg = -1;
            }
        }
        for (int16_t k = 1; k <= po->second.lastTarg; ++k) {
            const Target& l = po->second.targs[size_t(k)];
            // An entry whose line is not found in its order is left out, so the result can be
            // shorter than the list.
            if (uint32_t(TargOwnRecNum(l)) == e.recNum()) {
                side.push_back({e.recNum(), order, orderDoc(po->second), l});
                break;
            }
        }
    }
    return side;
}

void linesChanged(TEditType& edit) {
    edit.changed = true;
    if (const auto& changed = PurchState(edit).receivedLinesChanged) {
        changed();
    }
}

// An order line added to the list: its tied line goes below those of the lines listed before it.
void orderLineAdded(TFConnection& connection, TEditType& edit, TxList& list, const TxUpdate& notice) {
    // A line already tied is not inserted twice.
    TransType& t = *edit.newT;
    if (!notice.newTarg || GetReceiptTargIndex(t, uint32_t(notice.targRecNum)) >= 0) {
        return;
    }
    std::vector<uint32_t> before;
    // Bounded by the new line's position and by the list's count; a negative position leaves no
    // anchors.
    for (int32_t i = 0; i < notice.newIndex && uint32_t(i) < list.count; ++i) {
        before.push_back(list.item(uint32_t(i)).recNum());
    }
    const auto order = uint32_t(notice.newTarg->master);
    QString doc;
    if (order != 0) {
        TransType po;
        doc = ReadTrans(connection, order, po, false) == 1 ? orderDoc(po) : QString();
    }
    if (PurchPoInsertTied(t, PurchPoInsertIndex(t, before), *notice.newTarg, uint32_t(notice.targRecNum),
                          order, doc) >= 0) {
        linesChanged(edit);
    }
}

} // namespace

int32_t PurchaseOrderTxListProc(TFConnection& connection, TEditType& edit, TxList& list, int16_t message,
                                const TxUpdate* notice) {
    // While the transaction is being recorded its lines are left alone, and notices arriving then
    // are dropped, not queued.
    if (!notice || !edit.newT || PurchState(edit).recording) {
        return 0;
    }
    TransType& t = *edit.newT;
    const int16_t tied = GetReceiptTargIndex(t, uint32_t(notice->targRecNum));
    switch (message) {
    case kTxListMsgUpdate:
        if (tied < 0 || !notice->newTarg) {
            return 0;
        }
        // A line nothing of which was recorded here is let go once its order line is done.
        if (IsZero(origQty(t.targs[size_t(tied)])) && notice->newTarg->received) {
            cutTie(t.targs[size_t(tied)]);
        } else {
            UpdateTargetFromPO(t.targs[size_t(tied)], *notice->newTarg);
        }
        linesChanged(edit);
        return 0;
    // When an order line leaves the list, its tied line is untied but not deleted, so the quantity
    // entered on it survives.
    case kTxListMsgRemove:
        if (tied >= 0) {
            cutTie(t.targs[size_t(tied)]);
            linesChanged(edit);
        }
        return 0;
    case kTxListMsgAdd:
        orderLineAdded(connection, edit, list, *notice);
        return 0;
    default:
        return 0;
    }
}

// The old list goes first, so a failure leaves none in place. No orders counts as success, also
// without a list, so callers must still check PurchPoSideList for null.
bool CreatePurchasePOTxList(TFConnection& connection, TEditType& edit, const TFSet& orders) {
    PurchSideList& slot = PurchState(edit).orderLines;
    slot.list.reset();
    if (orders.empty()) {
        return true;
    }
    TCritType crit;
    crit.masters = std::make_shared<TFSet>(orders);
    crit.srcFilter = kDetailLinesOnly;
    crit.postingFilter = kPostingAndNonPosting;
    crit.receivableOnly = true;
    crit.plainLinesOnly = true;
    crit.sortBy = kSortByTrans;
    crit.sortNeeded = true;
    // The callback keeps plain pointers, so the buffer and the connection must outlive the list.
    TEditType* buffer = &edit;
    TFConnection* store = &connection;
    TxListProc notify = [buffer, store](TxList& list, int16_t message, TxUpdate* notice, int32_t) {
        return PurchaseOrderTxListProc(*store, *buffer, list, message, notice);
    };
    slot.list = CreateTxList(connection, crit, std::move(notify), nullptr, {}, &edit, 0, 0, nullptr, {});
    return slot.list != nullptr;
}

TxList* PurchPoSideList(TEditType& edit) {
    return PurchState(edit).orderLines.list.get();
}

bool PurchPoFillItemOrder(TFConnection& connection, TEditType& edit, TFSet& orders) {
    TransType& t = *edit.newT;
    // Zero stands for no name yet, which is let through to the dialog; a name of any type other
    // than vendor is refused.
    int16_t vendor = t.lastTarg >= 0 ? t.targs[0].name : int16_t(0);
    if (vendor != 0 && TransServices().nameType(vendor) != std::optional<int16_t>(kVendorNameType)) {
        WarnMsg(2000, 385);
        return false;
    }
    PurchPoSelectDialog& dialog = PurchPoSelectHook();
    if (!dialog) {
        WarnMsg(
            QStringLiteral("Purchase orders cannot be chosen here yet: the window that selects them is not "
                           "part of this program."));
        return false;
    }
    const TFSet before = orders;
    bool error = false;
    // The dialog works on a copy, so cancelling leaves the caller's orders untouched.
    TFSet chosen = orders;
    if (!dialog(vendor, chosen, error)) {
        if (error) {
            WarnMsg(QStringLiteral("A purchase order you ticked could not be found."));
        }
        return false;
    }
    if (vendor != 0 && t.lastTarg >= 0) {
        t.targs[0].name = vendor;
    }
    TFSet dropped;
    // Only orders no longer chosen lose their lines: from 3 and 5 to 5 and 8, just 3 is dropped,
    // and the lines of 5 keep the quantities already entered.
    for (uint32_t o : before) {
        if (std::find(chosen.begin(), chosen.end(), o) == chosen.end()) {
            dropped.push_back(o);
        }
    }
    RemoveReceiptTargs(t, dropped);
    orders = chosen;
    edit.changed = true;
    if (!CreatePurchasePOTxList(connection, edit, chosen)) {
        return true;
    }
    if (TxList* list = PurchPoSideList(edit)) {
        const std::vector<PoSideLine> side = listedLines(connection, *list);
        // Going in list order lets each inserted line anchor the next one.
        for (size_t k = 0; k < side.size(); ++k) {
            if (GetReceiptTargIndex(t, side[k].poLine) < 0) {
                InsertReceiptTarg(t, side, k);
            }
        }
    }
    if (error) {
        WarnMsg(QStringLiteral("A purchase order you ticked could not be found."));
    }
    return true;
}

// Rebuilds the ties of a transaction read from the store by following each item line's recorded
// receipt link; lines without an item, record number or link stay untied. The orders are returned
// once each, in order of first appearance.
TFSet PurchPoGetPoInfo(TFConnection& connection, TransType& t) {
    TFSet orders;
    uint32_t lastOrder = 0;
    QString doc;
    for (int16_t i = std::max<int16_t>(1, firstItem(t)); i <= t.lastTarg; ++i) {
        Target& line = t.targs[size_t(i)];
        Target probe;
        probe.master = line.master;
        probe.thisTarg = TargOwnRecNum(line);
        Target poLine;
        if (line.item == 0 || probe.thisTarg == 0 ||
            !ReadLinkedTarget(connection, probe, poLine, 1u << kLinkPOReceipt)) {
            continue;
        }
        const auto order = uint32_t(poLine.master);
        // Neighbouring lines of the same order share one read of it.
        if (order != lastOrder) {
            TransType po;
            doc = ReadTrans(connection, order, po, false) == 1
                      ? (po.sourceDoc.isEmpty() && po.lastTarg >= 0 ? po.targs[0].document : po.sourceDoc)
                      : QString();
            doc = doc.left(11);
            lastOrder = order;
        }
        TargWorkLong(line) = poLine.recNum;
        line.workShort = kLinkPOReceipt;
        line.isReceipt = true;
        line.linkMaster = int32_t(order);
        line.workText = doc;
        const BalType expected = poLine.quantity.IsEmpty() ? oneQty() : poLine.quantity;
        const BalType own = line.quantity.IsEmpty() ? oneQty() : line.quantity;
        // The recorded quantity is kept apart from the editable one, so later edits do not change
        // what counts as received here. With 10 ordered, 3 open and 5 on this line, others
        // received 2, and up to 8 is open to it.
        line.workBal1 = own;
        line.workBal2 = expected;
        // What the other transactions received: this line's own quantity is open to it again.
        line.workBal3 = BalSubtract(BalSubtract(expected, OpenFTargetQuantity(poLine)), own);
        if (std::find(orders.begin(), orders.end(), order) == orders.end()) {
            orders.push_back(order);
        }
    }
    return orders;
}

uint32_t PurchPoOrderToShow(const TransType& t, int32_t row) {
    int16_t index = row >= 0 ? int16_t(firstItem(t) + row) : int16_t(-1);
    if (index < 0) {
        for (int16_t i = std::max<int16_t>(1, firstItem(t)); i <= t.lastTarg && index < 0; ++i) {
            if (isTied(t.targs[size_t(i)])) {
                index = i;
            }
        }
    }
    const uint32_t order = index >= std::max<int16_t>(1, firstItem(t)) && index <= t.lastTarg
                               ? PurchPoTiedOrder(t.targs[size_t(index)])
                               : 0;
    if (order == 0) {
        WarnMsg(2000, 362);
    }
    return order;
}

void PurchPoNotifyTransChanged(TFConnection& connection, TransType& t, uint32_t order) {
    QString doc;
    bool read = false;
    for (int16_t i = std::max<int16_t>(1, firstItem(t)); i <= t.lastTarg; ++i) {
        Target& line = t.targs[size_t(i)];
        if (PurchPoTiedOrder(line) != order) {
            continue;
        }
        // The order is read only once a line tied to it turns up; if that read fails, the texts
        // shown so far stay.
        if (!read) {
            TransType po;
            if (ReadTrans(connection, order, po, false) != 1) {
                return;
            }
            doc = po.sourceDoc.isEmpty() && po.lastTarg >= 0 ? po.targs[0].document : po.sourceDoc;
            read = true;
        }
        line.workText = doc;
    }
}

// Connects the sales-form code to the ties kept here; until this runs, those two hooks do not
// reach this code.
void InstallPurchPoServices() {
    SalesHooks().enteredAgainstOrder = [](const TransType& t) { return PurchPoAgainstOrder(t); };
    SalesHooks().resetReceiptLine = [](Target& line) { cutTie(line); };
}
