/*
 * Rebuilds the history records of all inventory parts in a single pass over their lines, which
 * arrive grouped by item and in date order. Running figures start afresh at each new item; a
 * record of them is written for each period start reached before the next line is applied. Lines
 * whose stored cost of goods or adjustment amount differs from the computed one can be corrected
 * on the way, along with the account and name balances that depend on them. Rows are read as plain
 * values, and objects are loaded only for corrections. Nothing here saves or rolls back, so that
 * is left to the caller.
 */
#include "purchases/ItemHistories.h"

#include "purchases/ItemHist.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"

#include <cstdint>
#include <vector>

namespace {

const QString kHistories = QStringLiteral("itemHistories");

// Converts the item's unit cost from money to the quantity representation that the running average
// uses. NaN and empty both become a zero quantity, so the average never starts out empty.
BalType unitCostOf(const store::Decimal& v) {
    if (v.isNaN()) {
        BalType zero;
        zero.SetZeroQty();
        return zero;
    }
    const BalType cost = DecimalToBal(v, kBalDollar);
    if (cost.IsEmpty()) {
        BalType zero;
        zero.SetZeroQty();
        return zero;
    }
    return Bal2Qnty(cost);
}

} // namespace

// Gives the first day of the following month: 15 December 2023 gives 1 January 2024. A date with
// month 0 comes back unchanged, so callers that loop must check for it.
DateType ItemHistoryNextPeriod(DateType date) {
    if (date.GetMonth() == 0) {
        return date;
    }
    if (date.GetMonth() == 12) {
        return DateType(1, 1, date.GetYear() + 1);
    }
    return DateType(1, date.GetMonth() + 1, date.GetYear());
}

// Gives the first day of the date's own month, so 15 March gives 1 March and 1 March gives itself.
DateType ItemHistoryPrevPeriod(DateType date) {
    if (date.GetMonth() == 0) {
        return date;
    }
    return DateType(1, date.GetMonth(), date.GetYear());
}

namespace {

// A null object, a missing value and an empty amount all read as zero money, so the sums and
// comparisons below need no case for empty.
BalType moneyAt(const store::ObjectPtr& mo, QStringView key) {
    const QVariant v = mo ? mo->value(key) : QVariant();
    if (!v.isValid() || v.isNull()) {
        return DollarType(0, 0, true);
    }
    const BalType b = DecimalToBal(v.value<store::Decimal>(), kBalDollar);
    return b.IsEmpty() ? DollarType(0, 0, true) : b;
}

// One inventory line as the rebuild reads it: the columns the figures and the corrections need, in a typed
// row read, so that only the lines to correct become objects.
struct InventoryRow {
    store::ObjectId line;
    store::ObjectId item;
    int32_t itemRecNum = 0;
    store::Decimal unitCost;
    BalType amount, quantity, openQty, cogsAmount;
    DateType date;
    uint8_t flags = 0; // the flags of inventoryColumns() from kColFirstFlag, one bit each
};

// Must equal the number of pointers in fillLine and of flag columns at the end of
// inventoryColumns(). Eight fills the uint8_t in InventoryRow; a ninth flag needs a wider type.
constexpr int kInventoryFlags = 8;

// The row's values in the line record the figures take.
void fillLine(const InventoryRow& r, Target& t) {
    t.amount = r.amount;
    t.quantity = r.quantity;
    t.openQty = r.openQty;
    t.cogsAmount = r.cogsAmount;
    t.date = r.date;
    // The order here must match the flag columns, since bit i sets entry i. A non-posting sale has
    // bits 3 and 5, so flags is 8 + 32 = 40.
    bool* flags[kInventoryFlags] = {&t.isPurchOrd, &t.received, &t.manuallyClosed, &t.isSale,
                                    &t.isPurchase, &t.noPost,   &t.isEstimate,     &t.isValAdj};
    for (int i = 0; i < kInventoryFlags; ++i) {
        *flags[i] = (r.flags >> i) & 1;
    }
}

// These are positions in inventoryColumns(), so both lists must change together. Flag i is read at
// kColFirstFlag + i, which puts isSale at 9 + 3 = 12.
enum InventoryColumn {
    kColLine,
    kColItem,
    kColItemRecNum,
    kColUnitCost,
    kColAmount,
    kColQuantity,
    kColOpenQty,
    kColCogs,
    kColDate,
    kColFirstFlag,
};

const QStringList& inventoryColumns() {
    static const QStringList columns = {
        QStringLiteral("objectID"),        QStringLiteral("itemMO"),     QStringLiteral("itemMO.recNum"),
        QStringLiteral("itemMO.unitCost"), QStringLiteral("amount"),     QStringLiteral("quantity"),
        QStringLiteral("openQty"),         QStringLiteral("cogsAmount"), QStringLiteral("date"),
        QStringLiteral("isPurchOrd"),      QStringLiteral("received"),   QStringLiteral("manuallyClosed"),
        QStringLiteral("isSale"),          QStringLiteral("isPurchase"), QStringLiteral("noPost"),
        QStringLiteral("isEstimate"),      QStringLiteral("isValAdj")};
    return columns;
}

// Every line of an inventory part in item order (by item, date and line number).
bool readInventoryRows(store::Context& context, std::vector<InventoryRow>& out) {
    store::FetchRequest request(
        QStringLiteral("targs"),
        store::Predicate::format(QStringLiteral("itemMO.type == %d"), {int(kItemTypeInventory)}));
    // Sorting by item first keeps the rows of one item together; the rebuild recognises a new item
    // only by the id changing from one row to the next.
    request.sort = {{QStringLiteral("itemMO"), true, QString()},
                    {QStringLiteral("date"), true, QString()},
                    {QStringLiteral("thisTarg"), true, QString()}};
    request.propertiesToFetch = inventoryColumns();
    store::Error error;
    const bool ok = store::fetchRows(
        context, request,
        [&out](const store::FetchedRow& row) {
            InventoryRow r;
            r.line = row.objectId(kColLine);
            r.item = row.objectId(kColItem);
            r.itemRecNum = int32_t(row.integer(kColItemRecNum));
            r.unitCost = row.decimal(kColUnitCost);
            r.amount = DecimalToBal(row.decimal(kColAmount), kBalDollar);
            r.quantity = DecimalToBal(row.decimal(kColQuantity), kBalQty);
            r.openQty = DecimalToBal(row.decimal(kColOpenQty), kBalQty);
            r.cogsAmount = DecimalToBal(row.decimal(kColCogs), kBalDollar);
            r.date =
                row.isNull(kColDate) ? NullDate() : RecordEntity::DayFromStoreSeconds(row.real(kColDate));
            for (int i = 0; i < kInventoryFlags; ++i) {
                r.flags |= uint8_t((row.integer(kColFirstFlag + i) != 0 ? 1 : 0) << i);
            }
            out.push_back(std::move(r));
        },
        &error);
    return ok && !error.isSet();
}

// The -1 for a missing object matches none of the types that nameCounts tests.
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
    // A line that does not post keeps its stored amount as well as leaving the balances alone.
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
void correctCogs(const store::ObjectPtr& line, const store::ObjectPtr& item, const BalType& before,
                 const BalType& cost) {
    if (!line || !item) {
        return;
    }
    if (BalCompare(before, cost) == 0) {
        return;
    }
    if (!line->value(u"noPost").toBool()) {
        // The two accounts move by opposite amounts: going from 60.00 to 65.00 adds 5.00 to the
        // asset account and takes 5.00 from the cost account. A non-posting line skips this but
        // still gets its new cost below.
        const BalType change = BalSubtract(cost, before);
        moveEndingBal(item->toOne(u"invAccntMO"), change);
        moveEndingBal(item->toOne(u"cogsAccntMO"), BalNegate(change));
    }
    line->setValue(u"cogsAmount", RecordEntity::DecimalValue(cost));
}

// A quantity adjustment takes its proper amount; its transaction's first line takes the difference.
void correctAdjustment(const store::ObjectPtr& line, const BalType& proper) {
    if (!line) {
        return;
    }
    const BalType amount = moneyAt(line, u"amount");
    if (BalCompare(proper, amount) == 0) {
        return;
    }
    moveLineAmount(line, amount, proper);
    const store::ObjectPtr master = line->toOne(u"masterMO");
    const store::ObjectPtr first = master ? master->toOne(u"firstTargMO") : nullptr;
    // Keeps the transaction's total unchanged. If the line goes from -20.00 to -23.00, a first
    // line of 20.00 becomes 20.00 - (-3.00) = 23.00. When the line is itself the first, this step
    // would undo the correction just made.
    if (first && first != line) {
        const BalType firstAmount = moneyAt(first, u"amount");
        moveLineAmount(first, firstAmount, BalSubtract(firstAmount, BalSubtract(proper, amount)));
    }
}

} // namespace

// With shouldUpdateTargets false only the history records change. The failures that return false
// all come before the first change to the context.
bool ItemHistoriesRebuildAll(store::TFCoreDataAccess& connection, bool shouldUpdateTargets) {
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return false;
    }
    store::Error error;
    // The old records serve as slots to overwrite, whichever item they belonged to, so their order
    // does not matter.
    const std::vector<store::ObjectPtr> records = context->fetch(store::FetchRequest(kHistories), &error);
    if (error.isSet()) {
        return false;
    }
    std::vector<InventoryRow> rows;
    if (!readInventoryRows(*context, rows)) {
        return false;
    }
    size_t reused = 0;
    int32_t item = -1;
    store::ObjectId lastItem;
    DateType period;
    ItemInvFigures f;
    Target line;
    for (size_t n = 0; n < rows.size(); ++n) {
        const InventoryRow& row = rows[n];
        fillLine(row, line);
        if (n == 0 || !(row.item == lastItem)) {
            lastItem = row.item;
            item = row.itemRecNum;
            // Set before estimates and non-posting sales are skipped, so even such a line, when
            // first, fixes where the item's history begins.
            period = ItemHistoryPrevPeriod(line.date);
            f = ItemHistEmptyFigures(nullptr);
            f.avgCost = unitCostOf(row.unitCost);
        }
        if (line.isEstimate || (line.isSale && line.noPost)) {
            continue;
        }
        // Must run before the line is applied, because a record holds the figures at the start of
        // its day. With lines on 10 January and 5 March, the first writes 1 January with the
        // opening figures, and the second writes 1 February and 1 March, both with the figures
        // after the January line.
        while (period.GetMonth() != 0 && !(line.date < period)) {
            store::ObjectPtr h = reused < records.size() ? records[reused++] : context->insert(kHistories);
            Object2Entity(ItemHistRecordOf(int16_t(item), period, f), *h);
            const DateType next = ItemHistoryNextPeriod(period);
            // A next period that is not later would keep the loop running for ever.
            period = period < next ? next : DateType(); // none after the last month in use
        }
        // Fresh for each line, since a purchase-order line leaves it untouched and would otherwise
        // show the previous line's cost.
        BalType cost;
        ItemHistApplyLine(line, f, &cost, true, true);
        if (shouldUpdateTargets && (line.isSale || line.isPurchase) && !line.isPurchOrd) {
            // Empty and zero count as equal on both sides, so a line without a cost is not
            // rewritten just for that.
            const BalType stored =
                line.cogsAmount.IsEmpty() ? BalType(DollarType(0, 0, true)) : line.cogsAmount;
            const BalType proper = cost.IsEmpty() ? DollarType(0, 0, true) : cost;
            if (BalCompare(stored, proper) != 0) {
                correctCogs(context->objectWithId(row.line), context->objectWithId(row.item), stored, proper);
            }
        }
        if (!line.isPurchOrd && !line.isSale && !line.isPurchase && !line.isValAdj) {
            // Called even when lines are not to be corrected, because it also moves the value in
            // f, on which the later records depend. It expects figures that already include the
            // line, so it has to follow ItemHistApplyLine.
            const BalType proper = ItemHistAdjustmentAmount(line, f, true);
            const BalType amount = line.amount.IsEmpty() ? BalType(DollarType(0, 0, true)) : line.amount;
            if (shouldUpdateTargets && BalCompare(proper, amount) != 0) {
                correctAdjustment(context->objectWithId(row.line), proper);
            }
        }
    }
    // Removes the old records that were not needed: with 40 fetched and 37 reused, the last 3 go.
    // When more were needed than fetched, the loop does nothing.
    for (size_t i = reused; i < records.size(); ++i) {
        context->deleteObject(records[i]);
    }
    return true;
}
