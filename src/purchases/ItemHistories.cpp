#include "purchases/ItemHistories.h"

#include "purchases/ItemHist.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/TransRecordConvert.h"
#include "transactions/TransServices.h"

#include <cstdint>

namespace {

const QString kHistories = QStringLiteral("itemHistories");

BalType unitCostOf(const store::ObjectPtr& item) {
    const QVariant v = item ? item->value(u"unitCost") : QVariant();
    if (!v.isValid() || v.isNull()) {
        BalType zero;
        zero.SetZeroQty();
        return zero;
    }
    const BalType cost = DecimalToBal(v.value<store::Decimal>(), kBalDollar);
    if (cost.IsEmpty()) {
        BalType zero;
        zero.SetZeroQty();
        return zero;
    }
    return Bal2Qnty(cost);
}

} // namespace

DateType ItemHistoryNextPeriod(DateType date) {
    if (date.GetMonth() == 0) {
        return date;
    }
    if (date.GetMonth() == 12) {
        return DateType(1, 1, date.GetYear() + 1);
    }
    return DateType(1, date.GetMonth() + 1, date.GetYear());
}

DateType ItemHistoryPrevPeriod(DateType date) {
    if (date.GetMonth() == 0) {
        return date;
    }
    return DateType(1, date.GetMonth(), date.GetYear());
}

namespace {

BalType moneyAt(const store::ObjectPtr& mo, QStringView key) {
    const QVariant v = mo ? mo->value(key) : QVariant();
    if (!v.isValid() || v.isNull()) {
        return DollarType(0, 0, true);
    }
    const BalType b = DecimalToBal(v.value<store::Decimal>(), kBalDollar);
    return b.IsEmpty() ? DollarType(0, 0, true) : b;
}

int typeOf(const store::ObjectPtr& mo) {
    return mo ? mo->value(u"type").toInt() : -1;
}

// The ending balance of the account or name moves by `change`.
void moveEndingBal(const store::ObjectPtr& mo, const BalType& change) {
    if (mo && !IsZero(change)) {
        mo->setValue(u"endingBal", RecordEntity::DecimalValue(BalAdd(moneyAt(mo, u"endingBal"), change)));
    }
}

// Whether a name's balance counts the line's account: a customer's receivables, a vendor's payables.
bool nameCounts(const store::ObjectPtr& name, const store::ObjectPtr& accnt) {
    const int nameType = typeOf(name);
    const int accntType = typeOf(accnt);
    return (nameType == 0 && accntType == 1) ||
           (nameType == 1 && (accntType == 5 || (accnt && accnt->value(u"special").toInt() == 4)));
}

// A posting line's amount changes from `before` to `after`: its account and, where it counts, its name.
void moveLineAmount(const store::ObjectPtr& line, const BalType& before, const BalType& after) {
    if (line->value(u"noPost").toBool()) {
        return;
    }
    const BalType change = BalSubtract(after, before);
    const store::ObjectPtr accnt = line->toOne(u"accntMO");
    moveEndingBal(accnt, change);
    const store::ObjectPtr name = line->toOne(u"nameMO");
    if (name && nameCounts(name, accnt)) {
        moveEndingBal(name, change);
    }
    line->setValue(u"amount", RecordEntity::DecimalValue(after));
}

// A sale's or purchase's cost of goods moves between the item's asset and cost accounts.
void correctCogs(const store::ObjectPtr& line, const store::ObjectPtr& item, const BalType& cost) {
    const BalType before = moneyAt(line, u"cogsAmount");
    if (BalCompare(before, cost) == 0) {
        return;
    }
    if (!line->value(u"noPost").toBool()) {
        const BalType change = BalSubtract(cost, before);
        moveEndingBal(item->toOne(u"invAccntMO"), change);
        moveEndingBal(item->toOne(u"cogsAccntMO"), BalNegate(change));
    }
    line->setValue(u"cogsAmount", RecordEntity::DecimalValue(cost));
}

// A quantity adjustment takes its proper amount; its transaction's first line takes the difference.
void correctAdjustment(const store::ObjectPtr& line, const BalType& proper) {
    const BalType amount = moneyAt(line, u"amount");
    if (BalCompare(proper, amount) == 0) {
        return;
    }
    moveLineAmount(line, amount, proper);
    const store::ObjectPtr master = line->toOne(u"masterMO");
    const store::ObjectPtr first = master ? master->toOne(u"firstTargMO") : nullptr;
    if (first && first != line) {
        const BalType firstAmount = moneyAt(first, u"amount");
        moveLineAmount(first, firstAmount, BalSubtract(firstAmount, BalSubtract(proper, amount)));
    }
}

} // namespace

bool ItemHistoriesRebuildAll(store::TFCoreDataAccess& connection, bool shouldUpdateTargets) {
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return false;
    }
    store::Error error;
    const std::vector<store::ObjectPtr> records = context->fetch(store::FetchRequest(kHistories), &error);
    if (error.isSet()) {
        return false;
    }
    DatabaseDBKeyWithRecNum lines(connection, QStringLiteral("targs"));
    lines.predicates << store::Predicate::format(QStringLiteral("itemMO.type == %d"),
                                                 {int(kItemTypeInventory)});
    lines.AddOrderBy(QStringLiteral("itemMO.recNum"), true);
    lines.AddOrderBy(QStringLiteral("date"), true);
    lines.AddOrderBy(QStringLiteral("thisTarg"), true);
    lines.SetRelationshipKeyPathsForPrefetching({QStringLiteral("itemMO")});

    size_t reused = 0;
    int32_t item = -1;
    DateType period;
    ItemInvFigures f;
    Target line;
    while (lines.Step() == 0) {
        const store::ObjectPtr& mo = lines.current();
        const store::ObjectPtr itemMO = mo->toOne(u"itemMO");
        const int32_t recNum = itemMO ? itemMO->value(u"recNum").toInt() : 0;
        Target_Entity2Object(*mo, line);
        if (recNum != item) {
            item = recNum;
            period = ItemHistoryPrevPeriod(line.date);
            f = ItemHistEmptyFigures(nullptr);
            f.avgCost = unitCostOf(itemMO);
        }
        if (line.isEstimate || (line.isSale && line.noPost)) {
            continue;
        }
        while (period.GetMonth() != 0 && !(line.date < period)) {
            store::ObjectPtr h = reused < records.size() ? records[reused++] : context->insert(kHistories);
            Object2Entity(ItemHistRecordOf(item, period, f), *h);
            const DateType next = ItemHistoryNextPeriod(period);
            period = period < next ? next : DateType(); // none after the last month in use
        }
        BalType cost;
        ItemHistApplyLine(line, f, &cost, true, true);
        if (shouldUpdateTargets && (line.isSale || line.isPurchase) && !line.isPurchOrd) {
            correctCogs(mo, itemMO, cost.IsEmpty() ? DollarType(0, 0, true) : cost);
        }
        if (!line.isPurchOrd && !line.isSale && !line.isPurchase && !line.isValAdj) {
            const BalType proper = ItemHistAdjustmentAmount(line, f, true);
            if (shouldUpdateTargets) {
                correctAdjustment(mo, proper);
            }
        }
    }
    for (size_t i = reused; i < records.size(); ++i) {
        context->deleteObject(records[i]);
    }
    return true;
}
