#include "purchases/ItemHistories.h"

#include "purchases/ItemHist.h"
#include "records/RecordConverters.h"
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

bool ItemHistoriesRebuildAll(store::TFCoreDataAccess& connection) {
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
        ItemHistApplyLine(line, f, nullptr, true, true);
        if (!line.isPurchOrd && !line.isSale && !line.isPurchase && !line.isValAdj) {
            ItemHistAdjustmentAmount(line, f, true);
        }
    }
    for (size_t i = reused; i < records.size(); ++i) {
        context->deleteObject(records[i]);
    }
    return true;
}
