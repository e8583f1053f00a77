#include "purchases/PurchPoReceive.h"

#include "core/CarbonResourceMgr.h"
#include "core/Messages.h"
#include "transactions/LinkRead.h"
#include "transactions/Links.h"
#include "transactions/OpenBalances.h"
#include "transactions/SalesHooks.h"
#include "transactions/TransEdit.h"
#include "transactions/TransLists.h"
#include "transactions/TransRead.h"
#include "transactions/TransServices.h"

#include <algorithm>

namespace {

constexpr int16_t kVendorNameType = 1;

BalType oneQty() {
    return QntyCreate(kBalPositive, 1, 0, false);
}

BalType zeroQty() {
    BalType q;
    q.SetZeroQty();
    return q;
}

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

void setQuantity(Target& line, const BalType& quantity) {
    line.quantity = quantity;
    line.amount = BalMultiply(quantity, line.unitPrice.IsEmpty() ? DollarType(0, 0, true) : line.unitPrice);
}

void deleteLine(TransType& t, int16_t index) {
    t.DeleteTargs(index, 1);
    if (t.numItemTargs > 0) {
        --t.numItemTargs;
    }
}

} // namespace

PurchPoSelectDialog& PurchPoSelectHook() {
    static PurchPoSelectDialog dialog;
    return dialog;
}

uint32_t PurchPoTiedLine(const Target& line) {
    return isTied(line) ? uint32_t(TargWorkLong(line)) : 0;
}

uint32_t PurchPoTiedOrder(const Target& line) {
    return isTied(line) ? uint32_t(line.linkMaster) : 0;
}

QString PurchPoTiedDoc(const Target& line) {
    return isTied(line) ? line.workText : QString();
}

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

void UpdateTargetFromPO(Target& line, const Target& poLine) {
    line.item = poLine.item;
    line.memo = poLine.memo;
    line.accnt = poLine.accnt;
    line.clas = poLine.clas;
    line.unitPrice = poLine.unitPrice;
    const BalType expected = poLine.quantity.IsEmpty() ? oneQty() : poLine.quantity;
    line.workBal2 = expected;
    line.workBal3 = BalSubtract(expected, OpenFTargetQuantity(poLine));
    setQuantity(line, openFor(line));
}

int16_t InsertReceiptTarg(TransType& t, const std::vector<PoSideLine>& side, size_t which) {
    const PoSideLine& s = side[which];
    int16_t at = firstItem(t);
    // Below the tied lines of the side lines listed before this one.
    for (int16_t i = firstItem(t); i <= t.lastTarg; ++i) {
        const uint32_t tied = PurchPoTiedLine(t.targs[size_t(i)]);
        for (size_t k = 0; k < which; ++k) {
            if (side[k].poLine == tied) {
                at = int16_t(i + 1);
            }
        }
    }
    if (!t.InsertTargs(at, 1)) {
        return -1;
    }
    ++t.numItemTargs;
    Target& line = t.targs[size_t(at)];
    line = Target();
    UpdateTargetFromPO(line, s.line);
    line.name = t.targs[0].name;
    TargWorkLong(line) = int32_t(s.poLine);
    line.workShort = kLinkPOReceipt;
    line.linkMaster = int32_t(s.poMaster);
    line.workText = s.poDoc;
    line.workFlag3 = 1; // the account warning counts as given
    return at;
}

int16_t GetReceiptTargIndex(const TransType& t, uint32_t poLine) {
    for (int16_t i = firstItem(t); i <= t.lastTarg; ++i) {
        if (PurchPoTiedLine(t.targs[size_t(i)]) == poLine) {
            return i;
        }
    }
    return -1;
}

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

void cutTie(Target& line) {
    TargWorkLong(line) = 0;
    line.workShort = 0;
    line.linkMaster = 0;
    line.workText.clear();
    line.isReceipt = false;
}

} // namespace

void PurchPoResetReceiptTarg(TransType& t, int16_t index) {
    if (index >= 0 && index <= t.lastTarg) {
        cutTie(t.targs[size_t(index)]);
    }
}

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

bool PurchPoReceiveAllState(const TransType& t) {
    bool any = false;
    for (int16_t i = firstItem(t); i <= t.lastTarg; ++i) {
        const Target& line = t.targs[size_t(i)];
        if (i < 1 || !isTied(line)) {
            continue;
        }
        any = true;
        if (BalCompare(line.quantity.IsEmpty() ? oneQty() : line.quantity, openFor(line)) != 0) {
            return false;
        }
    }
    return any;
}

void PurchPoReceiveAll(TransType& t, bool on) {
    for (int16_t i = std::max<int16_t>(1, firstItem(t)); i <= t.lastTarg; ++i) {
        Target& line = t.targs[size_t(i)];
        setQuantity(line, on && isTied(line) ? openFor(line) : zeroQty());
    }
}

QString PurchPoReceiveAllTitle(const TransType& t) {
    return GetIndNSString(3300, PurchPoReceiveAllState(t) ? 7 : 6);
}

bool PurchPoFillItemOrder(TFConnection& connection, TEditType& edit, TFSet& orders) {
    TransType& t = *edit.newT;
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
    for (uint32_t o : before) {
        if (std::find(chosen.begin(), chosen.end(), o) == chosen.end()) {
            dropped.push_back(o);
        }
    }
    RemoveReceiptTargs(t, dropped);
    orders = chosen;
    const std::vector<PoSideLine> side = PurchPoOpenLines(connection, chosen);
    for (size_t k = 0; k < side.size(); ++k) {
        if (GetReceiptTargIndex(t, side[k].poLine) < 0) {
            InsertReceiptTarg(t, side, k);
        }
    }
    edit.changed = true;
    return true;
}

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

void InstallPurchPoServices() {
    SalesHooks().enteredAgainstOrder = [](const TransType& t) { return PurchPoAgainstOrder(t); };
    SalesHooks().resetReceiptLine = [](Target& line) { cutTie(line); };
}
