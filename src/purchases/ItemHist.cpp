#include "purchases/ItemHist.h"

#include "core/DebugLog.h"
#include "core/ErrorHandler.h"
#include "purchases/ItemHistories.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/AccntTypeGroups.h"
#include "transactions/OpenBalances.h"
#include "transactions/TransIO.h"
#include "transactions/TransLists.h"
#include "transactions/TransQueries.h"
#include "transactions/TransRecordConvert.h"
#include "transactions/TransRipple.h"
#include "transactions/TransServices.h"

#include <algorithm>

namespace {

const QString kHistories = QStringLiteral("itemHistories");
const QString kTargs = QStringLiteral("targs");

constexpr int16_t kErrDivideByZero = 58;
constexpr int16_t kErrTooManyRecords = 22;

BalType zeroQty() {
    BalType b;
    b.SetZeroQty();
    return b;
}

// An amount in the quantity representation; empty counts as zero.
BalType qty(const BalType& b) {
    return b.IsEmpty() ? zeroQty() : Bal2Qnty(b);
}

bool isPostingLine(const Target& line) {
    return !line.isEstimate && !(line.isSale && line.noPost);
}

ItemInvFigures figuresOf(const ItemHist& h) {
    return {qty(h.qtyOnOrder), qty(h.qtyOnHand), qty(h.valOnHand), qty(h.avgCost)};
}

std::vector<store::ObjectPtr> fetchHistories(store::TFCoreDataAccess& connection, int16_t item, DateType upTo,
                                             bool* ok) {
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        *ok = false;
        return {};
    }
    QList<store::Predicate> ps{store::Predicate::format(QStringLiteral("recNum == %d"), {int(item)})};
    if (upTo.Get() != 0) {
        ps << store::Predicate::format(QStringLiteral("date <= %@"), {DateToStore(upTo)});
    }
    store::FetchRequest request(kHistories, store::Predicate::andOf(ps));
    request.sort = {{QStringLiteral("date"), true, QString()}};
    store::Error error;
    std::vector<store::ObjectPtr> found = context->fetch(request, &error);
    *ok = !error.isSet();
    return found;
}

// The item's lines in item order, from `from` (all without it) up to `to` (all without it).
class ItemLines {
public:
    ItemLines(store::TFCoreDataAccess& connection, int16_t item, DateType from, DateType to)
        : cursor_(connection, kTargs) {
        cursor_.predicates << store::Predicate::format(QStringLiteral("itemMO.recNum == %d"), {int(item)});
        if (from.Get() != 0) {
            cursor_.predicates << store::Predicate::format(QStringLiteral("date >= %@"), {DateToStore(from)});
        }
        if (to.Get() != 0) {
            cursor_.predicates << store::Predicate::format(QStringLiteral("date <= %@"), {DateToStore(to)});
        }
        SetTargOrder(cursor_, kTargOrderItem, true);
    }
    bool next(Target& line, uint32_t& recNum) {
        if (cursor_.Step() != 0) {
            return false;
        }
        Target_Entity2Object(*cursor_.current(), line);
        recNum = uint32_t(cursor_.current()->value(u"recNum").toUInt());
        return true;
    }

private:
    DatabaseDBKeyWithRecNum cursor_;
};

void logDifference(int code, int16_t item, uint32_t line = 0) {
    DebugNSPrint(
        QStringLiteral("item history: difference %1 for item %2 line %3\n").arg(code).arg(item).arg(line));
}

// A sale or purchase whose stored cost differs from the computed one gets the computed cost.
bool updateCogs(store::TFCoreDataAccess& connection, const Target& line, uint32_t recNum, const BalType& cogs,
                ItemHistRegenAction action, bool* success) {
    if (!line.isSale && !line.isPurchase) {
        return true;
    }
    if (BalCompare(cogs, line.cogsAmount) == 0) {
        return true;
    }
    if (action == kItemHistVerify) {
        logDifference(165, line.item, recNum);
        *success = false;
        return true;
    }
    TargChange change(connection, recNum);
    change.after.cogsAmount = cogs;
    RippleOut(connection, change.before);
    RippleIn(connection, change.after);
    return change.Save(connection);
}

bool changeAmount(store::TFCoreDataAccess& connection, uint32_t recNum, const BalType& amount) {
    TargChange change(connection, recNum);
    change.after.amount = amount;
    RippleOut(connection, change.before);
    RippleIn(connection, change.after);
    return change.Save(connection);
}

// A quantity adjustment is revalued at the running average cost; its transaction's first line takes the
// difference, so the transaction stays balanced. `f` already includes the line.
bool updateAdjustment(store::TFCoreDataAccess& connection, const Target& line, uint32_t recNum,
                      ItemInvFigures& f, ItemHistRegenAction action, bool* success) {
    if (line.isPurchOrd || line.isSale || line.isPurchase || line.isValAdj || line.isEstimate) {
        return true;
    }
    const BalType amount = line.amount.IsEmpty() ? DollarType(0, 0, true) : line.amount;
    const BalType proper = ItemHistAdjustmentAmount(line, f, false);
    if (BalCompare(proper, amount) == 0) {
        return true;
    }
    if (action == kItemHistVerify) {
        logDifference(166, line.item, recNum);
        *success = false;
        return true;
    }
    if (!changeAmount(connection, recNum, proper)) {
        return false;
    }
    const BalType difference = BalSubtract(proper, amount);
    Target first;
    const uint32_t firstNum = SrcTargRead(connection, uint32_t(line.master), recNum, &first);
    if (firstNum == 0 || firstNum == recNum) {
        return true;
    }
    const BalType firstAmount = first.amount.IsEmpty() ? DollarType(0, 0, true) : first.amount;
    return changeAmount(connection, firstNum, BalSubtract(firstAmount, difference));
}

} // namespace

ItemHist ItemHistRecordOf(int16_t item, DateType date, const ItemInvFigures& f) {
    ItemHist h;
    h.recNum = item;
    h.date = date;
    h.qtyOnOrder = f.qtyOnOrder;
    h.qtyOnHand = f.qtyOnHand;
    h.valOnHand = f.valOnHand;
    h.avgCost = f.avgCost;
    return h;
}

BalType ItemHistAdjustmentAmount(const Target& line, ItemInvFigures& f, bool roundValue) {
    const BalType amount = line.amount.IsEmpty() ? DollarType(0, 0, true) : line.amount;
    BalType proper;
    if (!f.qtyOnHand.IsEmpty() && !IsZero(f.qtyOnHand)) {
        proper = Qnty2Bal(BalMultiplyQnty(qty(line.quantity), f.avgCost));
        f.valOnHand = BalAdd(f.valOnHand, BalSubtract(qty(proper), qty(amount)));
    } else {
        proper = Qnty2Bal(BalSubtract(qty(amount), f.valOnHand));
        f.valOnHand = zeroQty();
    }
    if (roundValue) {
        f.valOnHand = BalRound(f.valOnHand, 0, 2);
    }
    return proper;
}

namespace {

// Replaces the item's stored records by the table, reusing the stored objects.
bool writeHistories(store::TFCoreDataAccess& connection, int16_t item, const std::vector<ItemHist>& table) {
    bool ok = true;
    std::vector<store::ObjectPtr> stored = fetchHistories(connection, item, DateType(), &ok);
    store::Context* context = connection.managedObjectContext();
    if (!ok || !context) {
        return false;
    }
    size_t i = 0;
    for (const ItemHist& h : table) {
        store::ObjectPtr mo = i < stored.size() ? stored[i++] : context->insert(kHistories);
        if (!mo) {
            return false;
        }
        Object2Entity(h, *mo);
    }
    for (; i < stored.size(); ++i) {
        context->deleteObject(stored[i]);
    }
    return true;
}

void setItemFigures(Item& rec, const ItemInvFigures& f) {
    rec.qtyOnOrder = f.qtyOnOrder;
    rec.qtyOnHand = f.qtyOnHand;
    rec.valOnHand = Qnty2Bal(f.valOnHand);
    rec.avgCost = f.avgCost;
}

// One entry of the history work of a recorded or removed transaction: one per item.
struct HistWork {
    int16_t item = 0;
    DateType date;
};

void queueWork(std::vector<HistWork>& queue, const Target& line, DateType date) {
    // A receipt's history depends on the purchase orders it received: the item starts again from
    // nothing.
    if (line.isReceipt) {
        date = DateType();
    }
    for (HistWork& w : queue) {
        if (w.item == line.item) {
            w.date = std::min(w.date, date);
            return;
        }
    }
    queue.push_back({line.item, date});
}

bool isInventoryLine(store::TFCoreDataAccess& connection, const Target& line) {
    return line.item > 0 && TransItemType(connection, line.item) == kItemTypeInventory;
}

bool sameInventoryEffect(const Target& a, const Target& b) {
    return a.item == b.item && BalCompare(a.amount, b.amount) == 0 &&
           BalCompare(a.quantity, b.quantity) == 0 && a.received == b.received && a.isValAdj == b.isValAdj &&
           BalCompare(a.cogsAmount, b.cogsAmount) == 0 && a.noPost == b.noPost;
}

bool regenerateFrom(store::TFCoreDataAccess& connection, int16_t item, DateType date) {
    Item* rec = TransItem(connection, item);
    if (!rec) {
        return true;
    }
    std::vector<ItemHist> table;
    if (!ItemHistRead(connection, item, table)) {
        return false;
    }
    ItemInvFigures figures;
    bool success = true;
    ItemHistGen(connection, item, *rec, date, table, figures, kItemHistRegen, nullptr, &success);
    if (!success) {
        return false;
    }
    setItemFigures(*rec, figures);
    TransItemDirty(connection, item);
    return writeHistories(connection, item, table);
}

// Inside a store transaction of its own (nested in the caller's), so that the connection's copies of the
// items last only as long as the work.
template <class Queue>
bool performWork(store::TFCoreDataAccess& connection, Queue&& fill) {
    store::BeginTransaction(connection);
    std::vector<HistWork> queue;
    fill(queue);
    bool ok = true;
    for (const HistWork& w : queue) {
        ok = ok && regenerateFrom(connection, w.item, w.date);
    }
    return TransEndStoreTransaction(connection, ok) && ok;
}

bool upkeepOn() {
    return ItemHistIsEnabled() && !TransServices().isMultiUser();
}

} // namespace

BalType ItemHistBalDivide(const BalType& n, const BalType& d) {
    if (!d.IsEmpty() && !IsZero(d)) {
        return BalDivide(n, d);
    }
    if (!n.IsEmpty() && !IsZero(n)) {
        TF_ERROR(kErrDivideByZero, 0, 1);
        return BalType();
    }
    return zeroQty();
}

void ItemHistAddInvTarg(const Target& line, ItemInvFigures& f, BalType* cogs, bool countPurchaseOrders) {
    ItemHistApplyLine(line, f, cogs, countPurchaseOrders, false);
}

void ItemHistApplyLine(const Target& line, ItemInvFigures& f, BalType* cogs, bool countPurchaseOrders,
                       bool roundToCents) {
    if (line.isPurchOrd) {
        if (countPurchaseOrders && !line.received) {
            f.qtyOnOrder = BalAdd(qty(f.qtyOnOrder), OpenFTargetQuantity(line));
            if (f.qtyOnOrder < zeroQty()) {
                f.qtyOnOrder = zeroQty();
            }
        }
        return;
    }
    const BalType a = qty(line.amount);
    BalType q = line.quantity;
    if (q.IsEmpty()) {
        const bool out = (line.isSale && !IsGTZero(a)) || (line.isPurchase && a < zeroQty());
        q = QntyCreate(out ? kBalNegative : kBalPositive, 1, 0, false);
    } else {
        q = Bal2Qnty(q);
    }
    BalType cost = QuantityType();
    const BalType before = f.qtyOnHand;
    if (line.isSale && !line.noPost) {
        f.qtyOnHand = BalAdd(f.qtyOnHand, q);
        if (IsZero(f.qtyOnHand)) {
            cost = BalNegate(f.valOnHand);
            f.valOnHand = zeroQty();
        } else {
            cost = BalMultiplyQnty(q, f.avgCost);
            f.valOnHand = BalAdd(f.valOnHand, cost);
        }
    } else if (line.isPurchase) {
        // The rebuild over the store takes a purchase of no units at its amount, without an error.
        const BalType c = roundToCents && IsZero(q) ? a : ItemHistBalDivide(a, q);
        const bool shortage = !(q < zeroQty()) && before < zeroQty();
        if (q < zeroQty() || shortage) {
            f.qtyOnHand = BalAdd(f.qtyOnHand, q);
            if (IsZero(f.qtyOnHand)) {
                cost = BalNegate(BalAdd(f.valOnHand, a));
                f.valOnHand = zeroQty();
            } else {
                if (q < zeroQty()) {
                    // Units go back at the average cost; the vendor's price differs by the cost of goods.
                    cost = BalMultiplyQnty(q, BalSubtract(f.avgCost, c));
                } else {
                    // The units sold short are costed again at this purchase's price.
                    const BalType fill = std::max(before, BalNegate(q), BalSortLess());
                    cost = BalMultiplyQnty(fill, BalSubtract(c, f.avgCost));
                }
                f.valOnHand = BalAdd(f.valOnHand, BalAdd(a, cost));
            }
        } else {
            f.qtyOnHand = BalAdd(f.qtyOnHand, q);
            f.valOnHand = BalAdd(f.valOnHand, a);
        }
    } else if (line.isEstimate || (line.isSale && line.noPost)) {
        cost = zeroQty();
    } else {
        f.qtyOnHand = BalAdd(f.qtyOnHand, q);
        f.valOnHand = BalAdd(f.valOnHand, a);
    }
    if ((line.isPurchase || line.isValAdj) && IsGTZero(f.qtyOnHand)) {
        f.avgCost = ItemHistBalDivide(f.valOnHand, f.qtyOnHand);
    }
    if (roundToCents) {
        f.valOnHand = BalRound(f.valOnHand, 0, 2);
        if (!cost.IsEmpty()) {
            cost = BalRound(cost, 0, 2);
        }
    }
    if (cogs) {
        *cogs = cost.IsEmpty() ? BalType(DollarType()) : Qnty2Bal(cost);
    }
}

DateType ItemHistNextPeriod(DateType date) {
    DateType next = date;
    IncDate(next);
    if (next.GetMonth() == 0 || next.IsHigh()) {
        return HighDate();
    }
    next.SetDay(DaysInMonth(next.GetMonth(), next.GetYear()));
    IncDate(next);
    return next;
}

ItemHistStart ItemHistGetStart(const std::vector<ItemHist>& h, DateType target, DateType earliest) {
    ItemHistStart start;
    if (h.empty() || h.front().date.GetMonth() == 0 || earliest < h.front().date ||
        earliest > ItemHistNextPeriod(h.front().date)) {
        start.date = earliest;
        start.date.SetDay(1);
        start.record = h.empty() ? ItemHistRecordOf(0, DateType(), ItemHistEmptyFigures(nullptr)) : h.front();
        return start;
    }
    size_t at = 0;
    for (size_t i = 0; i < h.size() && h[i].date < target; ++i) {
        at = i;
    }
    start.record = h[at];
    start.date = h[at].date;
    start.keep = at == 0 || h[at].date <= earliest ? 0 : int(at);
    return start;
}

DateType ItemHistGetEarliestDate(store::TFCoreDataAccess& connection, int16_t item) {
    DatabaseDBKeyWithRecNum cursor(connection, kTargs, 1);
    cursor.predicates << store::Predicate::format(QStringLiteral("itemMO.recNum == %d"), {int(item)});
    cursor.AddOrderBy(QStringLiteral("date"), true);
    if (cursor.Step() != 0) {
        return HighDate();
    }
    const DateType date = DateFromStore(cursor.current()->value(u"date"));
    return date.Get() != 0 ? date : HighDate();
}

bool ItemHistRead(store::TFCoreDataAccess& connection, int16_t item, std::vector<ItemHist>& out,
                  DateType upTo) {
    bool ok = true;
    const std::vector<store::ObjectPtr> stored = fetchHistories(connection, item, upTo, &ok);
    out.clear();
    out.reserve(std::min<size_t>(stored.size(), kItemHistMaxRecords));
    for (const store::ObjectPtr& mo : stored) {
        if (out.size() == size_t(kItemHistMaxRecords)) {
            break;
        }
        ItemHist h;
        Entity2Object(*mo, h);
        out.push_back(h);
    }
    return ok;
}

bool ItemHistFiguresOn(store::TFCoreDataAccess& connection, int16_t item, DateType date, bool countOnOrder,
                       ItemInvFigures& out) {
    // The document's list: a search holds no store transaction for the connection's own copies.
    const Item* rec = ListItem(item);
    std::vector<ItemHist> histories;
    if (!ItemHistRead(connection, item, histories, date)) {
        out = ItemHistEmptyFigures(rec);
        return false;
    }
    if (histories.empty()) {
        out = ItemHistEmptyFigures(rec);
        return true;
    }
    const ItemHistStart start = ItemHistGetStart(histories, date, ItemHistGetEarliestDate(connection, item));
    out = figuresOf(start.record);
    if (!(date < start.date)) {
        ItemLines lines(connection, item, start.date, date);
        Target line;
        uint32_t recNum = 0;
        while (lines.next(line, recNum)) {
            ItemHistAddInvTarg(line, out, nullptr, countOnOrder);
        }
    }
    return true;
}

void ItemHistGen(store::TFCoreDataAccess& connection, int16_t item, const Item& itemRec, DateType date,
                 std::vector<ItemHist>& histories, ItemInvFigures& f, ItemHistRegenAction action,
                 const ItemInvFigures* verify, bool* success) {
    const DateType earliest = ItemHistGetEarliestDate(connection, item);
    const ItemHistStart start = ItemHistGetStart(histories, date, earliest);
    f = start.keep != 0 ? figuresOf(start.record) : ItemHistEmptyFigures(&itemRec);
    histories.resize(size_t(start.keep));
    DateType period = start.keep != 0 ? start.date : DateType();
    bool ok = true;   // nothing failed to be written
    bool same = true; // nothing differed (verifying)
    ItemLines lines(connection, item, start.keep != 0 ? start.date : DateType(), DateType());
    Target line;
    uint32_t recNum = 0;
    bool full = false;
    while (!full && ok && lines.next(line, recNum)) {
        if (!isPostingLine(line)) {
            continue;
        }
        if (period.Get() == 0) {
            period = line.date;
        }
        while (!period.IsHigh() && !(line.date < period)) {
            if (histories.size() >= size_t(kItemHistMaxRecords)) {
                TF_ERROR(kErrTooManyRecords, 0, 1);
                full = true;
                break;
            }
            histories.push_back(ItemHistRecordOf(item, period, f));
            period = ItemHistNextPeriod(period);
        }
        if (full) {
            break;
        }
        BalType cogs;
        ItemHistAddInvTarg(line, f, &cogs, true);
        ok = updateCogs(connection, line, recNum, cogs, action, &same);
        ok = ok && updateAdjustment(connection, line, recNum, f, action, &same);
    }
    if (action == kItemHistVerify && verify) {
        const std::pair<const BalType*, const BalType*> pairs[] = {{&f.qtyOnOrder, &verify->qtyOnOrder},
                                                                   {&f.qtyOnHand, &verify->qtyOnHand},
                                                                   {&f.valOnHand, &verify->valOnHand},
                                                                   {&f.avgCost, &verify->avgCost}};
        for (int i = 0; i < 4; ++i) {
            if (BalCompare(*pairs[i].first, *pairs[i].second) != 0) {
                logDifference(161 + i, item);
                same = false;
            }
        }
    }
    if ((!ok || !same) && success) {
        *success = false;
    }
}

bool ItemHistRegenAsOf(store::TFCoreDataAccess& connection, int16_t item, ItemHistRegenAction action,
                       bool* success) {
    if (!ItemHistIsEnabled()) {
        return true;
    }
    store::BeginTransaction(connection);
    Item* rec = TransItemType(connection, item) == kItemTypeInventory ? TransItem(connection, item) : nullptr;
    if (!rec) {
        return TransEndStoreTransaction(connection, true);
    }
    const ItemInvFigures current = {qty(rec->qtyOnOrder), qty(rec->qtyOnHand), qty(rec->valOnHand),
                                    rec->avgCost.IsEmpty() ? ItemHistEmptyFigures(rec).avgCost
                                                           : qty(rec->avgCost)};
    std::vector<ItemHist> table;
    ItemInvFigures figures;
    bool ok = true;
    ItemHistGen(connection, item, *rec, DateType(), table, figures, action, &current, &ok);
    if (success && !ok) {
        *success = false;
    }
    bool written = true;
    if (action == kItemHistRegen) {
        setItemFigures(*rec, figures);
        TransItemDirty(connection, item);
        written = writeHistories(connection, item, table);
    }
    const bool keep = written && (action == kItemHistVerify || ok);
    return TransEndStoreTransaction(connection, keep) && keep;
}

bool ItemHistTransUpdate(store::TFCoreDataAccess& connection, const TEditType& edit) {
    if (!upkeepOn() || !edit.newT) {
        return true;
    }
    const TransType& now = *edit.newT;
    const TransType* was = edit.recMode != 0 && edit.oldT ? edit.oldT.get() : nullptr;
    return performWork(connection, [&](std::vector<HistWork>& queue) {
        const int16_t oldCount = was ? was->lastTarg : -1;
        const bool sameDate = was && was->date == now.date;
        for (int16_t i = 0; i <= std::max(oldCount, now.lastTarg); ++i) {
            const Target* o = i <= oldCount ? &was->targs[size_t(i)] : nullptr;
            const Target* n = i <= now.lastTarg ? &now.targs[size_t(i)] : nullptr;
            const bool oldCounts = o && isInventoryLine(connection, *o);
            const bool newCounts = n && isInventoryLine(connection, *n);
            if (oldCounts && newCounts && sameDate && sameInventoryEffect(*o, *n)) {
                continue;
            }
            if (oldCounts) {
                queueWork(queue, *o, was->date);
            }
            if (newCounts) {
                queueWork(queue, *n, now.date);
            }
        }
    });
}

bool ItemHistTransRemove(store::TFCoreDataAccess& connection, const TransType& trans) {
    if (!upkeepOn()) {
        return true;
    }
    return performWork(connection, [&](std::vector<HistWork>& queue) {
        for (int16_t i = 0; i <= trans.lastTarg; ++i) {
            const Target& line = trans.targs[size_t(i)];
            if (isInventoryLine(connection, line)) {
                queueWork(queue, line, trans.date);
            }
        }
    });
}

void InstallItemHistory() {
    ItemHistHookTable& hooks = ItemHistHooks();
    hooks.invDataOn = [](store::TFCoreDataAccess& c, int16_t item, DateType date, bool countOnOrder,
                         ItemInvFigures& out) { return ItemHistFiguresOn(c, item, date, countOnOrder, out); };
    hooks.regen = [](store::TFCoreDataAccess& c, int16_t item) {
        return ItemHistRegenAsOf(c, item, kItemHistRegen, nullptr);
    };
    hooks.rebuildAll = [](store::TFCoreDataAccess& c) { return ItemHistoriesRebuildAll(c); };
    ItemHistTransHookTable& trans = ItemHistTransHooks();
    trans.update = [](store::TFCoreDataAccess& c, const TEditType& edit) {
        return ItemHistTransUpdate(c, edit);
    };
    trans.remove = [](store::TFCoreDataAccess& c, const TransType& t) { return ItemHistTransRemove(c, t); };
}
