/*
 * Keeps each inventory item's quantity on order, quantity on hand, value on hand and average cost,
 * together with dated records of these four figures. Stored lines are walked in item order and
 * pass through applyLine, which moves the figures and gives the cost of goods; a rebuild then
 * corrects stored costs and quantity adjustments that differ. Recording or removing a transaction
 * queues one piece of work per item, and performOne either adds the line to the current figures or
 * regenerates from an earlier record. The work runs inside a store transaction, and the last line
 * applied per item is remembered only if that transaction commits. InstallItemHistory connects the
 * functions to the hook tables through which other code calls them.
 */
#include "purchases/ItemHist.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "purchases/ItemHistories.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransRipple.h"
#include "transactions/engine/TransServices.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace {

const QString kHistories = QStringLiteral("itemHistories");
const QString kTargs = QStringLiteral("targs");

constexpr int16_t kErrDivideByZero = 58;
constexpr int16_t kErrTooManyRecords = 22;

// SetZeroQty gives a zero in the quantity representation, which differs from a default BalType:
// IsEmpty tells the two apart, and the functions below turn empties into this zero before
// calculating.
BalType zeroQty() {
    BalType b;
    b.SetZeroQty();
    return b;
}

// An amount in the quantity representation; empty counts as zero.
BalType qty(const BalType& b) {
    return b.IsEmpty() ? zeroQty() : Bal2Qnty(b);
}

// Purchase orders pass, because they move the quantity on order. Estimates and non-posting sales
// do not: they must neither open a history record nor count as the item's last line.
bool isPostingLine(const Target& line) {
    return !line.isEstimate && !(line.isSale && line.noPost);
}

// A stored record may have empty fields; qty turns them into zeros, so a walk can start from any
// record.
ItemInvFigures figuresOf(const ItemHist& h) {
    return {qty(h.qtyOnOrder), qty(h.qtyOnHand), qty(h.valOnHand), qty(h.avgCost)};
}

// The running value in 1/100,000, so that a value above the quantity layout's limit keeps its decimals.
using Wide = int64_t;
// The greatest magnitude the quantity layout holds, counted in steps of 1/100,000. balOf and
// wideQuotient change their method beyond it.
constexpr Wide kWideLimit = Wide(kBalMaxQtyWhole) * kBalQtyScale + kBalMaxQtyFraction;

// Reads both layouts into one unit: a quantity of 2.5 gives 250,000, and so does $2.50, as 2 x
// 100,000 + 50 x 1,000. Empty and error amounts count as 0, so an error does not travel on through
// the running value.
Wide wideOf(const BalType& b) {
    if (b.IsEmpty() || b.IsError()) {
        return 0;
    }
    uint32_t whole = 0;
    uint32_t fraction = 0;
    Wide v = 0;
    if (b.IsQty()) {
        b.GetQty(&whole, &fraction);
        v = Wide(whole) * kBalQtyScale + fraction;
    } else {
        v = Wide(b.GetDollars()) * kBalQtyScale + Wide(b.GetCents()) * 1000;
    }
    return b.IsNegative() ? -v : v;
}

// A quantity where it fits, else money rounded half up to cents.
BalType balOf(Wide v) {
    // The magnitude is split and rounded without its sign, so negative values mirror positive
    // ones. Past the limit 500 is added before the division by 1,000: a remainder of 499 is
    // dropped, one of 500 gives another cent.
    const uint64_t m = uint64_t(v < 0 ? -v : v);
    if (v >= -kWideLimit && v <= kWideLimit) {
        BalType q = QntyCreate(v < 0 ? kBalNegative : kBalPositive, uint32_t(m / kBalQtyScale),
                               uint32_t(m % kBalQtyScale), false);
        return m == 0 ? zeroQty() : q;
    }
    const uint64_t cents = (m + 500) / 1000;
    return BalCreate(v < 0 ? kBalNegative : kBalPositive, uint32_t(cents / 100), unsigned(cents % 100));
}

BalType moneyOf(Wide v) {
    return Qnty2Bal(balOf(v));
}

// Rounds to whole cents, which are 1,000 steps each, with halves going away from zero: 1,499
// becomes 1,000, 1,500 becomes 2,000 and -1,500 becomes -2,000.
Wide roundCents(Wide v) {
    const Wide m = (v < 0 ? -v : v) + 500;
    const Wide r = m - m % 1000;
    return v < 0 ? -r : r;
}

bool fitsQty(double x) {
    return x > -double(kBalMaxQtyWhole + 1) && x < double(kBalMaxQtyWhole + 1);
}

// a x b with the rounding of a quantity product; beyond the layout the same product in the wide form.
Wide wideProduct(const BalType& a, const BalType& b) {
    // The floating-point product mainly chooses the route. Where it fits, BalMultiplyQnty gives
    // the result, so ordinary figures keep the rounding of the amount library; the double itself
    // is used only beyond the layout.
    const double x = Bal2Double(a) * Bal2Double(b);
    if (fitsQty(x)) {
        return wideOf(BalMultiplyQnty(a, b));
    }
    return Wide(std::llround(x * kBalQtyScale));
}

// v / d as a quantity (ItemHistBalDivide's rules); a wide numerator is divided exactly, rounded half up.
BalType wideQuotient(Wide v, const BalType& d) {
    if (v >= -kWideLimit && v <= kWideLimit) {
        return ItemHistBalDivide(balOf(v), d);
    }
    const Wide dv = wideOf(d);
    // An empty or zero divisor is left to ItemHistBalDivide, so that the division by zero is
    // reported there in the same way as for a small numerator.
    if (d.IsEmpty() || dv == 0) {
        return ItemHistBalDivide(balOf(v), d);
    }
    const bool negative = (v < 0) != (dv < 0);
    const uint64_t n = uint64_t(v < 0 ? -v : v);
    const uint64_t den = uint64_t(dv < 0 ? -dv : dv);
    // (n * scale) / den in two steps, so that nothing passes 64 bits.
    const uint64_t r1 = (n % den) * kBalQtyScale;
    // The whole quotient is scaled first and the scaled remainder added. In small figures, 10 / 3
    // is n = 1,000,000 and den = 300,000: 3 x 100,000 plus 10,000,000,000 / 300,000 = 33,333 gives
    // 333,333, that is 3.33333.
    uint64_t q = (n / den) * kBalQtyScale + r1 / den;
    if ((r1 % den) * 2 >= den) {
        ++q;
    }
    // The result has to be a quantity, for instance an average cost, so one beyond the layout is
    // marked as an error rather than passed to balOf, which would turn it into money.
    if (q > uint64_t(kWideLimit)) {
        BalType error = zeroQty();
        error.SetError();
        return error;
    }
    return balOf(negative ? -Wide(q) : Wide(q));
}

// The four running figures while lines are applied.
struct Running {
    BalType qtyOnOrder = QuantityType();
    BalType qtyOnHand = QuantityType();
    Wide value = 0;
    BalType avgCost = QuantityType();
};

Running runningOf(const ItemInvFigures& f) {
    return {f.qtyOnOrder, f.qtyOnHand, wideOf(f.valOnHand), f.avgCost};
}
// The value passes through balOf here, so one above the limit leaves rounded to cents. Across a
// series of lines carry a Running, and convert only at the end.
ItemInvFigures figuresOf(const Running& r) {
    return {r.qtyOnOrder, r.qtyOnHand, balOf(r.value), r.avgCost};
}

void applyLine(const Target& line, Running& f, BalType* cogs, bool countPurchaseOrders, bool roundToCents);
// Declared ahead because updateAdjustment calls it before its body appears. The unnamed namespace
// reopened further down is the same one within this translation unit, so the definition there
// matches.
BalType adjustmentAmount(const Target& line, Running& f, bool roundValue);

// Gives the item's records in ascending date order, which the callers rely on when they index the
// table or take its last entry. A zero upTo sets no limit; otherwise records dated on that day are
// included. `ok` is false without a context or when the fetch reports an error.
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

// The item's lines by its store object, so that the file's index over item and date serves the fetch; none
// matches an item the store does not hold.
store::Predicate linesOfItem(store::TFCoreDataAccess& connection, int16_t item) {
    store::Context* context = connection.managedObjectContext();
    store::ObjectPtr mo = context ? RecNumToObject(QStringLiteral("items"), *context, item) : nullptr;
    if (!mo) {
        // With no object to compare, the number is matched through the relationship instead, so
        // the caller still gets a valid predicate.
        return store::Predicate::format(QStringLiteral("itemMO.recNum == %d"), {int(item)});
    }
    return store::Predicate::fmt(QStringLiteral("itemMO == %@"), mo);
}

// The item's lines in item order, from `from` (all without it) up to `to` (all without it).
class ItemLines {
public:
    // Both date limits are inclusive, and a zero date leaves its side open. The order set here
    // matters: average cost depends on which line is applied first, so the walk must not be
    // reordered.
    ItemLines(store::TFCoreDataAccess& connection, int16_t item, DateType from, DateType to)
        : cursor_(connection, kTargs) {
        cursor_.predicates << linesOfItem(connection, item);
        if (from.Get() != 0) {
            cursor_.predicates << store::Predicate::format(QStringLiteral("date >= %@"), {DateToStore(from)});
        }
        if (to.Get() != 0) {
            cursor_.predicates << store::Predicate::format(QStringLiteral("date <= %@"), {DateToStore(to)});
        }
        SetTargOrder(cursor_, kTargOrderItem, true);
        // The headers' numbers come in a few narrow reads, not in a fault per line.
        cursor_.SetRelationshipKeyPathsForRecNums({QStringLiteral("masterMO")});
    }
    bool next(Target& line, uint32_t& recNum) {
        // A nonzero Step ends the walk whatever its cause, so a caller sees no difference between
        // the end of the lines and a cursor that could not step on.
        if (cursor_.Step() != 0) {
            return false;
        }
        Target_Entity2Object(*cursor_.current(), line);
        recNum = uint32_t(cursor_.current()->value(u"recNum").toUInt());
        return true;
    }
    // The numbers of every line of the walk, once it has begun.
    std::vector<uint32_t> numbers() const {
        std::vector<uint32_t> out;
        for (const store::ObjectPtr& o : cursor_.fetched()) {
            int64_t n = 0;
            // The integer is read directly from the record-number property; the general value
            // lookup serves only where that gives nothing.
            if (!o->intValue(o->entity().recNumProp, &n)) {
                n = o->value(u"recNum").toLongLong();
            }
            out.push_back(uint32_t(n));
        }
        return out;
    }

private:
    class Cursor : public DatabaseDBKeyWithRecNum {
    public:
        using DatabaseDBKeyWithRecNum::DatabaseDBKeyWithRecNum;
        const std::vector<store::ObjectPtr>& fetched() const {
            // Results do not exist until the cursor has begun. The static empty vector gives the
            // reference something that outlives the call.
            static const std::vector<store::ObjectPtr> none;
            return results ? *results : none;
        }
    };
    Cursor cursor_;
};

// Of the numbers (sorted, each once), those that more than one stored line has: a few reads of the
// numbers alone. All of them when the store cannot tell.
std::vector<uint32_t> sharedNumbers(store::Context& context, const std::vector<uint32_t>& numbers) {
    // Numbers are asked for in groups of 500. Since each number is passed once, it falls into one
    // group only, and seeing it twice means two stored lines: for 4, 7, 9 with rows 4, 7, 7, 9 the
    // answer is 7.
    constexpr size_t kGroup = 500;
    std::vector<uint32_t> seen;
    seen.reserve(numbers.size());
    for (size_t at = 0; at < numbers.size(); at += kGroup) {
        QVariantList group;
        for (size_t i = at; i < std::min(numbers.size(), at + kGroup); ++i) {
            group.push_back(qint64(numbers[i]));
        }
        store::FetchRequest request(
            kTargs, store::Predicate::format(QStringLiteral("recNum IN %@"), {QVariant(group)}));
        request.propertiesToFetch = {QStringLiteral("recNum")};
        store::Error error;
        if (!store::fetchRows(
                context, request,
                [&seen](const store::FetchedRow& row) { seen.push_back(uint32_t(row.integer(0))); },
                &error) ||
            error.isSet()) {
            // Answering that every number is shared is the cautious choice: Corrections then
            // writes each line whole, rather than amounts alone on a line that might not be the
            // only one with its number.
            return numbers;
        }
    }
    std::sort(seen.begin(), seen.end());
    std::vector<uint32_t> shared;
    for (size_t i = 1; i < seen.size(); ++i) {
        // After sorting, equal numbers are neighbours. The check against the last entry keeps a
        // number held by three or more lines from being listed more than once.
        if (seen[i] == seen[i - 1] && (shared.empty() || shared.back() != seen[i])) {
            shared.push_back(seen[i]);
        }
    }
    return shared;
}

// How a walk writes its corrections. With the walk's lines, a line of the walk takes its new amount or
// cost onto its object (a number another line has too is written whole, which refuses it) and the
// balances moved are written back once, at the end; without them, or while WholeLineWrites lives, each
// line is read and written whole and each balance at its move.
class Corrections {
public:
    Corrections(store::TFCoreDataAccess& connection, const ItemLines* walk)
        : connection_(connection), walk_(WholeLineWrites::live() ? nullptr : walk) {
        if (walk_) {
            // Constructed only when there is a walk, and it lives as long as this object; the end
            // of Corrections is therefore the moment at which the deferred balances are due.
            balances_.emplace(connection);
        }
    }
    store::TFCoreDataAccess& connection() { return connection_; }
    // The change of a stored line; `walked` is the line as the walk read it, when it did.
    TargChange change(const Target* walked, uint32_t recNum) {
        if (walk_ && walked) {
            // The line already read by the walk serves as the state before the change, which saves
            // a second read. The number is set separately because the walk delivers it beside the
            // line.
            TargChange c(*walked);
            c.recNum = recNum;
            return c;
        }
        return TargChange(connection_, recNum);
    }
    bool save(TargChange& change) {
        if (!walk_) {
            return change.Save(connection_);
        }
        // Worked out at the first correction only, so a walk that finds nothing to correct pays
        // nothing for it. By then the cursor has stepped, which numbers() needs.
        if (!alone_) {
            alone_ = walk_->numbers();
            std::sort(alone_->begin(), alone_->end());
            alone_->erase(std::unique(alone_->begin(), alone_->end()), alone_->end());
            store::Context* context = connection_.managedObjectContext();
            // Without a context all numbers are taken as shared, which leaves alone_ empty and
            // sends every change through the whole-line Save. Both inputs of the set difference
            // must be sorted.
            const std::vector<uint32_t> shared = context ? sharedNumbers(*context, *alone_) : *alone_;
            std::vector<uint32_t> alone;
            std::set_difference(alone_->begin(), alone_->end(), shared.begin(), shared.end(),
                                std::back_inserter(alone));
            alone_ = std::move(alone);
        }
        // A changed line outside the walk, such as a transaction's first line on another account,
        // is not found here and is therefore written whole.
        return std::binary_search(alone_->begin(), alone_->end(), change.recNum)
                   ? change.SaveAmounts(connection_)
                   : change.Save(connection_);
    }

private:
    store::TFCoreDataAccess& connection_;
    const ItemLines* walk_;
    std::optional<ListWritesAtEnd> balances_;
    std::optional<std::vector<uint32_t>> alone_; // the walk's numbers no other line has, sorted
};

void logDifference(int code, int16_t item, uint32_t line = 0) {
    DebugRPrint(8000, code, int32_t(item), int32_t(line));
}

// A sale or purchase whose stored cost differs from the computed one gets the computed cost.
bool updateCogs(Corrections& writes, const Target& line, uint32_t recNum, const BalType& cogs,
                ItemHistRegenAction action, bool* success) {
    if (!line.isSale && !line.isPurchase) {
        return true;
    }
    // The return value tells only whether writing worked. A difference found while verifying goes
    // to `success`, and true is returned so that the walk continues and reports further
    // differences.
    if (BalCompare(cogs, line.cogsAmount) == 0) {
        return true;
    }
    if (action == kItemHistVerify) {
        logDifference(165, line.item, recNum);
        *success = false;
        return true;
    }
    TargChange change = writes.change(&line, recNum);
    change.after.cogsAmount = cogs;
    // The effect of the old line is taken out before that of the new one goes in, so the dependent
    // balances move by the difference. Both must happen along with the save, or balances and line
    // disagree.
    RippleOut(writes.connection(), change.before);
    RippleIn(writes.connection(), change.after);
    return writes.save(change);
}

bool changeAmount(Corrections& writes, const Target* walked, uint32_t recNum, const BalType& amount) {
    TargChange change = writes.change(walked, recNum);
    change.after.amount = amount;
    RippleOut(writes.connection(), change.before);
    RippleIn(writes.connection(), change.after);
    return writes.save(change);
}

// A quantity adjustment is revalued at the running average cost; its transaction's first line takes the
// difference, so the transaction stays balanced. `f` already includes the line.
bool updateAdjustment(Corrections& writes, const Target& line, uint32_t recNum, Running& f,
                      ItemHistRegenAction action, bool* success) {
    // Only quantity adjustments remain after this test. The other kinds either carry an amount
    // that was entered, or have their cost handled by updateCogs.
    if (line.isPurchOrd || line.isSale || line.isPurchase || line.isValAdj || line.isEstimate) {
        return true;
    }
    const BalType amount = line.amount.IsEmpty() ? DollarType(0, 0, true) : line.amount;
    // This call also moves f.value to the proper amount, in verifying too, so the lines that
    // follow are judged against corrected figures instead of repeating the same difference.
    const BalType proper = adjustmentAmount(line, f, false);
    if (BalCompare(proper, amount) == 0) {
        return true;
    }
    if (action == kItemHistVerify) {
        logDifference(166, line.item, recNum);
        *success = false;
        return true;
    }
    if (!changeAmount(writes, &line, recNum, proper)) {
        return false;
    }
    // With an average cost of 4, an adjustment of 3 units stored at 10 becomes 12. The difference
    // of 2 is taken from the first line, which goes from -10 to -12, and the sum stays zero.
    const BalType difference = BalSubtract(proper, amount);
    Target first;
    const uint32_t firstNum = SrcTargRead(writes.connection(), uint32_t(line.master), recNum, &first);
    // No first line was found, or the adjustment is itself the first line, so there is no other
    // line to take the difference.
    if (firstNum == 0 || firstNum == recNum) {
        return true;
    }
    const BalType firstAmount = first.amount.IsEmpty() ? DollarType(0, 0, true) : first.amount;
    // The first line did not come from the walk's current step, so null is passed and its stored
    // state is read by number.
    return changeAmount(writes, nullptr, firstNum, BalSubtract(firstAmount, difference));
}

} // namespace

namespace {

// One line applied to the running figures; `cogs` as ItemHistApplyLine gives it.
void applyLine(const Target& line, Running& f, BalType* cogs, bool countPurchaseOrders, bool roundToCents) {
    // A purchase order moves only the quantity on order, never stock, value or cost. A received
    // one adds nothing, and the sum is held at zero or above. `cogs` is left untouched on this
    // path.
    if (line.isPurchOrd) {
        if (countPurchaseOrders && !line.received) {
            f.qtyOnOrder = BalAdd(qty(f.qtyOnOrder), OpenFTargetQuantity(line));
            if (f.qtyOnOrder < zeroQty()) {
                f.qtyOnOrder = zeroQty();
            }
        }
        return;
    }
    const Wide a = wideOf(line.amount);
    BalType q = line.quantity;
    if (q.IsEmpty()) {
        // A line without a quantity counts as one unit, its sign taken from the amount: a sale at
        // zero or below and a purchase below zero take a unit out, other lines bring one in.
        const bool out = (line.isSale && a <= 0) || (line.isPurchase && a < 0);
        q = QntyCreate(out ? kBalNegative : kBalPositive, 1, 0, false);
    } else {
        q = Bal2Qnty(q);
    }
    std::optional<Wide> cost;
    const BalType before = f.qtyOnHand;
    if (line.isSale && !line.noPost) {
        f.qtyOnHand = BalAdd(f.qtyOnHand, q);
        // When the last unit leaves, the cost is whatever value remains, so no rounding remnant
        // stays on an empty stock. Three units bought for 10 average 3.33333; two sales take
        // 6.66666 and the third takes 3.33334.
        if (IsZero(f.qtyOnHand)) {
            cost = -f.value;
            f.value = 0;
        } else {
            cost = wideProduct(q, f.avgCost);
            f.value += *cost;
        }
    } else if (line.isPurchase) {
        // The rebuild over the store takes a purchase of no units at its amount, without an error.
        const BalType c = roundToCents && IsZero(q) ? balOf(a) : wideQuotient(a, q);
        // Stock was below zero before this purchase, meaning that units were sold before they were
        // bought and were costed at the old average.
        const bool shortage = !(q < zeroQty()) && before < zeroQty();
        if (q < zeroQty() || shortage) {
            f.qtyOnHand = BalAdd(f.qtyOnHand, q);
            // The stock is used up exactly, so the value must end at zero and the cost takes the
            // rest. With 2 units worth 10 returned for 14, cost is -(10 - 14) = 4.
            if (IsZero(f.qtyOnHand)) {
                cost = -(f.value + a);
                f.value = 0;
            } else {
                if (q < zeroQty()) {
                    // Units go back at the average cost; the vendor's price differs by the cost of goods.
                    cost = wideProduct(q, BalSubtract(f.avgCost, c));
                } else {
                    // The units sold short are costed again at this purchase's price.
                    const BalType fill = std::max(before, BalNegate(q), BalSortLess());
                    // With -3 on hand at an average of 4, worth -12, buying 5 for 30 makes c = 6
                    // and fill = max(-3, -5) = -3. Cost is -3 x 2 = -6, the value becomes -12 + 30
                    // - 6 = 12, and the 2 units left average 6, the new price.
                    cost = wideProduct(fill, BalSubtract(c, f.avgCost));
                }
                // For a return of 2 units at 7 with an average of 5, cost is -2 x (5 - 7) = 4 and
                // the value falls by 14 - 4 = 10, which is two units at the average.
                f.value += a + *cost;
            }
        } else {
            f.qtyOnHand = BalAdd(f.qtyOnHand, q);
            f.value += a;
        }
    } else if (line.isEstimate || (line.isSale && line.noPost)) {
        cost = 0;
    } else {
        f.qtyOnHand = BalAdd(f.qtyOnHand, q);
        f.value += a;
    }
    // Sales and quantity adjustments leave the average as it is. With nothing or less than nothing
    // on hand it is kept too, so that later sales still have a cost to use.
    if ((line.isPurchase || line.isValAdj) && IsGTZero(f.qtyOnHand)) {
        f.avgCost = wideQuotient(f.value, f.qtyOnHand);
    }
    // Rounding comes after the average is computed, so the average is based on the unrounded value
    // of this line while the next line starts from whole cents.
    if (roundToCents) {
        f.value = roundCents(f.value);
        if (cost) {
            cost = roundCents(*cost);
        }
    }
    if (cogs) {
        *cogs = cost ? moneyOf(*cost) : BalType(DollarType());
    }
}

// The amount a quantity adjustment should have; `f` already includes the line and moves to match.
BalType adjustmentAmount(const Target& line, Running& f, bool roundValue) {
    const Wide amount = wideOf(line.amount);
    BalType proper;
    if (!f.qtyOnHand.IsEmpty() && !IsZero(f.qtyOnHand)) {
        // Units remain, so the adjustment is worth quantity times average cost. The line's own
        // amount is already in f.value, hence only the difference to the proper amount is added.
        const Wide wanted = wideProduct(qty(line.quantity), f.avgCost);
        proper = moneyOf(wanted);
        f.value += wideOf(proper) - amount;
    } else {
        // Nothing remains on hand, so the adjustment must remove all value. If 7 was left and the
        // line stored -5, f.value is now 2 and the proper amount is -5 - 2 = -7.
        proper = moneyOf(amount - f.value);
        f.value = 0;
    }
    if (roundValue) {
        f.value = roundCents(f.value);
    }
    return proper;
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

// Expects figures that already include the line, as ItemHistApplyLine leaves them, and changes
// their value to agree with the amount returned.
BalType ItemHistAdjustmentAmount(const Target& line, ItemInvFigures& f, bool roundValue) {
    Running r = runningOf(f);
    const BalType proper = adjustmentAmount(line, r, roundValue);
    f = figuresOf(r);
    return proper;
}

namespace {

// Replaces the item's stored records by the table, reusing the stored objects.
bool writeHistories(store::TFCoreDataAccess& connection, int16_t item, const std::vector<ItemHist>& table) {
    // Records are overwritten in date order, missing ones inserted and surplus ones deleted. A
    // false result may come after some objects have changed, so the caller must then give up the
    // store transaction.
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

// The item keeps its value on hand as money while the other three figures stay quantities, so only
// this one is converted.
void setItemFigures(Item& rec, const ItemInvFigures& f) {
    rec.qtyOnOrder = f.qtyOnOrder;
    rec.qtyOnHand = f.qtyOnHand;
    rec.valOnHand = Qnty2Bal(f.valOnHand);
    rec.avgCost = f.avgCost;
}

// One entry of the history work of a recorded or removed transaction: one per item.
struct HistWork {
    Target line; // the queued line, as recorded (or as it was)
    // The earliest day from which the item's figures may have changed. A zero date asks for a
    // start from nothing.
    DateType date;
    // True when the line alone cannot simply be added: it was taken away or changed, or the item
    // occurs in the work more than once. It rules out applyFast.
    bool remove = false;
};

constexpr uint32_t kReceiptLinkBits = 1u << 15;

// A receipt's history starts at the earliest first line of the purchase orders it received; without
// them (or when one cannot be read) the item starts again from nothing.
DateType receiptDate(store::TFCoreDataAccess& connection, const Target& line, uint32_t master) {
    std::shared_ptr<LinkList> links;
    ReadLinksTrans2Targ(connection, line.master != 0 ? uint32_t(line.master) : master,
                        uint32_t(TargOwnRecNum(line)), links, kReceiptLinkBits);
    // A zero date sorts before all others, so performOne takes it as the effective date and no
    // stored record is kept.
    if (!links || links->empty()) {
        return DateType();
    }
    DateType earliest = HighDate();
    for (const auto& link : *links) {
        Target first;
        if (SrcTargRead(connection, link->getMOne(), 0, &first) == 0 || first.date.Get() == 0) {
            return DateType();
        }
        earliest = std::min(earliest, first.date);
    }
    return earliest;
}

// Keeps one entry per item. A second line of the same item moves the date back to the earlier one
// and forces a regeneration, which reads all of the item's lines, so the queued line itself need
// not be replaced.
void queueWork(store::TFCoreDataAccess& connection, std::vector<HistWork>& queue, const Target& line,
               DateType date, bool remove, uint32_t master) {
    for (HistWork& w : queue) {
        if (w.line.item == line.item) {
            w.date = std::min(w.date, date);
            w.remove = true;
            return;
        }
    }
    queue.push_back({line, date, remove});
    if (line.isReceipt) {
        queue.back().date = receiptDate(connection, line, master);
    }
}

bool isInventoryLine(store::TFCoreDataAccess& connection, const Target& line) {
    return line.item > 0 && TransItemType(connection, line.item) == kItemTypeInventory;
}

// Compares what the histories depend on, apart from the date, which the caller compares for the
// whole transaction. A field that applyLine begins to use has to be added here, or edits to it
// would be skipped.
bool sameInventoryEffect(const Target& a, const Target& b) {
    return a.item == b.item && BalCompare(a.amount, b.amount) == 0 &&
           BalCompare(a.quantity, b.quantity) == 0 && a.received == b.received && a.isValAdj == b.isValAdj &&
           BalCompare(a.cogsAmount, b.cogsAmount) == 0 && a.noPost == b.noPost;
}

// The item's newest stored line by date, then record number; none when it has no line.
ItemHistLastLine newestLine(store::TFCoreDataAccess& connection, int16_t item) {
    // Descending order with a limit of one row makes the first step the newest line; the record
    // number decides between lines of the same day.
    DatabaseDBKeyWithRecNum cursor(connection, kTargs, 1);
    cursor.predicates << linesOfItem(connection, item);
    cursor.AddOrderBy(QStringLiteral("date"), false);
    cursor.AddOrderBy(QStringLiteral("recNum"), false);
    if (cursor.Step() != 0) {
        return {};
    }
    return {DateFromStore(cursor.current()->value(u"date")),
            uint32_t(cursor.current()->value(u"recNum").toUInt())};
}

// The last line applied per item of the open company: kept in memory only, never stored; the next
// company starts without any.
std::unordered_map<int16_t, ItemHistLastLine>& lastLines() {
    static std::unordered_map<int16_t, ItemHistLastLine> lines;
    // The initialiser of this static runs once, at the first call, so a single observer is
    // registered however often the map is asked for. Record numbers mean nothing in another
    // company, hence the clearing.
    static const bool listening = [] {
        NotificationCenter::defaultCenter().addObserver(NOTIFY_SYSTEMCLOSED,
                                                        [](const TFNotice&) { lines.clear(); });
        return true;
    }();
    (void)listening;
    return lines;
}

// The last lines of the work in progress: taken only when its store transaction ended with commit.
std::vector<std::pair<int16_t, ItemHistLastLine>>& pendingLastLines() {
    static std::vector<std::pair<int16_t, ItemHistLastLine>> pending;
    return pending;
}

void rememberLastLine(int16_t item, ItemHistLastLine last) {
    // Several entries for one item are allowed. endWork applies them in order, so the latest one
    // stands.
    pendingLastLines().emplace_back(item, last);
}

bool endWork(store::TFCoreDataAccess& connection, bool commit) {
    // The transaction must be ended even when the work failed, so that call comes first in the
    // condition. The pending lines are dropped in either case and cannot leak into the next piece
    // of work.
    const bool committed = TransEndStoreTransaction(connection, commit) && commit;
    if (committed) {
        for (const auto& [item, last] : pendingLastLines()) {
            lastLines()[item] = last;
        }
    }
    pendingLastLines().clear();
    return committed;
}

// On entry `table` holds the stored records; ItemHistGen cuts it at the starting record and
// extends it. Nothing is written to the records when generation fails, and the false result makes
// the caller abandon corrections already made.
bool regenerate(store::TFCoreDataAccess& connection, int16_t item, Item& rec, DateType date,
                std::vector<ItemHist>& table) {
    ItemInvFigures figures;
    bool success = true;
    ItemHistLastLine last;
    ItemHistGen(connection, item, rec, date, table, figures, kItemHistRegen, nullptr, &success, &last);
    if (!success) {
        return false;
    }
    setItemFigures(rec, figures);
    TransItemDirty(connection, item);
    rememberLastLine(item, last);
    return writeHistories(connection, item, table);
}

// A line added after everything else of the item, in the current period, while units are on hand: the
// item's figures take the line alone and no history record changes.
bool applyFast(store::TFCoreDataAccess& connection, int16_t item, Item& rec, const Target& line,
               ItemHistLastLine last) {
    // The item's own fields are the starting point here, not a history record. An empty average
    // cost is replaced by the one ItemHistEmptyFigures derives for the item.
    Running f = runningOf({qty(rec.qtyOnOrder), qty(rec.qtyOnHand), qty(rec.valOnHand),
                           rec.avgCost.IsEmpty() ? ItemHistEmptyFigures(&rec).avgCost : qty(rec.avgCost)});
    BalType cogs;
    applyLine(line, f, &cogs, true, false);
    bool same = true;
    // There is no walk, so corrections read and write each line whole.
    Corrections writes(connection, nullptr);
    // The cost comes first, then the adjustment, which may still change the value in `f`; the
    // item's figures must therefore be set after both.
    if (!updateCogs(writes, line, uint32_t(TargOwnRecNum(line)), cogs, kItemHistRegen, &same) ||
        !updateAdjustment(writes, line, uint32_t(TargOwnRecNum(line)), f, kItemHistRegen, &same)) {
        return false;
    }
    setItemFigures(rec, figuresOf(f));
    TransItemDirty(connection, item);
    rememberLastLine(item, last);
    return true;
}

bool performOne(store::TFCoreDataAccess& connection, const HistWork& w) {
    const int16_t item = w.line.item;
    // The earlier of the queued date and the line's own date counts, since a moved transaction
    // affects the figures from whichever came first. A line without a date uses the queued one.
    const DateType effective = w.line.date.Get() == 0 || w.date < w.line.date ? w.date : w.line.date;
    Item* rec = TransItem(connection, item);
    if (!rec) {
        return true;
    }
    std::vector<ItemHist> table;
    if (!ItemHistRead(connection, item, table)) {
        return false;
    }
    const DateType nextPeriod = table.empty() ? DateType() : ItemHistNextPeriod(table.back().date);
    ItemHistLastLine last = newestLine(connection, item);
    const uint32_t own = uint32_t(TargOwnRecNum(w.line));
    const bool latest = ItemHistIsLatest(last, effective, own, w.line.isSale && w.line.noPost);
    if (latest) {
        last = {effective, own};
    }
    // applyLine can only add a line, so removals are excluded, and so is a line with a later one
    // stored after it. A receipt also changes earlier purchase orders, which stop counting once
    // received. From nextPeriod on a new record is due, and only a regeneration writes records.
    if (!table.empty() && !w.remove && !w.line.isReceipt && latest && IsGTZero(rec->qtyOnHand) &&
        effective < nextPeriod) {
        return applyFast(connection, item, *rec, w.line, last);
    }
    return regenerate(connection, item, *rec, effective, table);
}

// Inside a store transaction of its own (nested in the caller's), so that the connection's copies of the
// items last only as long as the work.
template <class Queue>
bool performWork(store::TFCoreDataAccess& connection, Queue&& fill) {
    // The queue is filled inside the transaction because the test for inventory items already asks
    // the connection for its item copies. After the first failure the remaining items are skipped
    // and the whole work is given up.
    store::BeginTransaction(connection);
    std::vector<HistWork> queue;
    fill(queue);
    bool ok = true;
    for (const HistWork& w : queue) {
        ok = ok && performOne(connection, w);
    }
    return endWork(connection, ok);
}

// When this is false, update and removal do nothing and report success, so that recording the
// transaction itself can go on.
bool upkeepOn() {
    return ItemHistIsEnabled() && !TransServices().isMultiUser();
}

} // namespace

// Nothing divided by nothing gives a zero quantity without complaint, as for an item with neither
// units nor value. A real amount over zero is reported as an error and gives an empty amount.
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

// Converts to the wide form and back for a single line. Figures handed from call to call lose
// decimals above the quantity limit, which is why the walks here call applyLine directly.
void ItemHistApplyLine(const Target& line, ItemInvFigures& f, BalType* cogs, bool countPurchaseOrders,
                       bool roundToCents) {
    Running r = runningOf(f);
    applyLine(line, r, cogs, countPurchaseOrders, roundToCents);
    f = figuresOf(r);
}

// The day is stepped on first, then moved to the end of its month and stepped again: 15 March goes
// to 16 March, 31 March and 1 April. Because of the first step, 31 March itself gives 1 May. A
// zero month or the high date gives the high date, which ends the loop in ItemHistGen.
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
    // The table cannot be used when it is empty, begins without a date, begins after the earliest
    // line, or begins more than a period before it. The start is then the first day of the
    // earliest line's month.
    if (h.empty() || h.front().date.GetMonth() == 0 || earliest < h.front().date ||
        earliest > ItemHistNextPeriod(h.front().date)) {
        start.date = earliest;
        start.date.SetDay(1);
        start.record = h.empty() ? ItemHistRecordOf(0, DateType(), ItemHistEmptyFigures(nullptr)) : h.front();
        return start;
    }
    size_t at = 0;
    // Picks the last record dated before the target, or the first record if there is none. The
    // comparison is strict, so a record dated on the target day itself is not chosen.
    for (size_t i = 0; i < h.size() && h[i].date < target; ++i) {
        at = i;
    }
    start.record = h[at];
    start.date = h[at].date;
    // Counts the records left untouched before the chosen one, which is itself written anew. With
    // records of 10 January, 1 February and 1 March and a target of 20 February, `at` is 1 and one
    // record is kept. Zero means starting from nothing.
    start.keep = at == 0 || h[at].date <= earliest ? 0 : int(at);
    return start;
}

DateType ItemHistGetEarliestDate(store::TFCoreDataAccess& connection, int16_t item) {
    DatabaseDBKeyWithRecNum cursor(connection, kTargs, 1);
    cursor.predicates << linesOfItem(connection, item);
    cursor.AddOrderBy(QStringLiteral("date"), true);
    if (cursor.Step() != 0) {
        return HighDate();
    }
    const DateType date = DateFromStore(cursor.current()->value(u"date"));
    // The high date stands for an item without lines or with an undated first line, and compares
    // later than ordinary dates.
    return date.Get() != 0 ? date : HighDate();
}

bool ItemHistRead(store::TFCoreDataAccess& connection, int16_t item, std::vector<ItemHist>& out,
                  DateType upTo) {
    bool ok = true;
    const std::vector<store::ObjectPtr> stored = fetchHistories(connection, item, upTo, &ok);
    out.clear();
    out.reserve(std::min<size_t>(stored.size(), kItemHistMaxRecords));
    for (const store::ObjectPtr& mo : stored) {
        // The fetch runs from old to new, so records beyond the maximum are the latest ones, and
        // these are left out.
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
    // A failed read still fills `out` with the item's empty figures, so a caller that ignores the
    // result does not see old values.
    if (!ItemHistRead(connection, item, histories, date)) {
        out = ItemHistEmptyFigures(rec);
        return false;
    }
    if (histories.empty()) {
        out = ItemHistEmptyFigures(rec);
        return true;
    }
    WorkingScope working(true, GetTotalTargets(), 0,
                         AppServices::localizedString(QStringLiteral("WS_DSEARCHING")));
    const ItemHistStart start = ItemHistGetStart(histories, date, ItemHistGetEarliestDate(connection, item));
    Running r = runningOf(figuresOf(start.record));
    // A record holds the figures before the lines of its own date, so the walk begins on that day
    // and includes the lines of the requested day. If the start lies later than that day, the
    // record's figures stand.
    if (!(date < start.date)) {
        ItemLines lines(connection, item, start.date, date);
        Target line;
        uint32_t recNum = 0;
        while (lines.next(line, recNum)) {
            applyLine(line, r, nullptr, countOnOrder, false);
            Percent(1);
        }
    }
    out = figuresOf(r);
    return true;
}

namespace {

void compareWithVerify(int16_t item, const ItemInvFigures& f, const ItemInvFigures& verify, bool& same) {
    const std::pair<const BalType*, const BalType*> pairs[] = {{&f.qtyOnOrder, &verify.qtyOnOrder},
                                                               {&f.qtyOnHand, &verify.qtyOnHand},
                                                               {&f.valOnHand, &verify.valOnHand},
                                                               {&f.avgCost, &verify.avgCost}};
    // The codes follow the order of the pairs: 161 on order, 162 on hand, 163 value, 164 average
    // cost. Reordering the array would change what a logged code means.
    for (int i = 0; i < 4; ++i) {
        if (BalCompare(*pairs[i].first, *pairs[i].second) != 0) {
            logDifference(161 + i, item);
            same = false;
        }
    }
}

} // namespace

// Rebuilds `histories` in place from the record before `date`, and gives the final figures in
// `out`. In regeneration it also writes corrected lines to the store, so it needs an open store
// transaction; in verifying it only logs. `verify`, `success` and `last` may be null, and
// `success` is only ever set to false, so the caller sets it to true beforehand.
void ItemHistGen(store::TFCoreDataAccess& connection, int16_t item, const Item& itemRec, DateType date,
                 std::vector<ItemHist>& histories, ItemInvFigures& out, ItemHistRegenAction action,
                 const ItemInvFigures* verify, bool* success, ItemHistLastLine* last) {
    WorkingScope working(true, GetTotalTargets(), 0,
                         AppServices::localizedString(QStringLiteral("WS_DSEARCHING")));
    const DateType earliest = ItemHistGetEarliestDate(connection, item);
    const ItemHistStart start = ItemHistGetStart(histories, date, earliest);
    Running f = runningOf(start.keep != 0 ? figuresOf(start.record) : ItemHistEmptyFigures(&itemRec));
    histories.resize(size_t(start.keep));
    DateType period = start.keep != 0 ? start.date : DateType();
    ItemHistLastLine newest;
    bool ok = true;   // nothing failed to be written
    bool same = true; // nothing differed (verifying)
    ItemLines lines(connection, item, start.keep != 0 ? start.date : DateType(), DateType());
    // Declared after `lines`, because it keeps a pointer to them and C++ destroys it first.
    Corrections writes(connection, &lines);
    Target line;
    uint32_t recNum = 0;
    bool full = false;
    while (!full && ok && lines.next(line, recNum)) {
        if (!isPostingLine(line)) {
            continue;
        }
        newest = {line.date, recNum};
        if (period.Get() == 0) {
            // Starting from nothing, the first record gets the date of the first posting line
            // rather than the first of a month.
            period = line.date;
        }
        // Writes a record for each period the line has reached, holding the figures before the
        // line. After a record of 10 January, a line of 3 April adds those of 1 February, 1 March
        // and 1 April, also for months without any line.
        while (!period.IsHigh() && !(line.date < period)) {
            if (histories.size() >= size_t(kItemHistMaxRecords)) {
                TF_ERROR(kErrTooManyRecords, 0, 1);
                full = true;
                break;
            }
            histories.push_back(ItemHistRecordOf(item, period, figuresOf(f)));
            period = ItemHistNextPeriod(period);
        }
        if (full) {
            break;
        }
        BalType cogs;
        applyLine(line, f, &cogs, true, false);
        // Costs and adjustments are settled before the next line, since that line's figures build
        // on the corrected value.
        ok = updateCogs(writes, line, recNum, cogs, action, &same);
        ok = ok && updateAdjustment(writes, line, recNum, f, action, &same);
        Percent(1);
    }
    out = figuresOf(f);
    if (action == kItemHistVerify && verify) {
        compareWithVerify(item, out, *verify, same);
    }
    if ((!ok || !same) && success) {
        *success = false;
    }
    if (last) {
        *last = newest;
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
    // Taken before anything changes, as the figures that verifying compares the result with. Empty
    // fields are brought to the same form the walk gives, so they do not count as differences.
    const ItemInvFigures current = {qty(rec->qtyOnOrder), qty(rec->qtyOnHand), qty(rec->valOnHand),
                                    rec->avgCost.IsEmpty() ? ItemHistEmptyFigures(rec).avgCost
                                                           : qty(rec->avgCost)};
    std::vector<ItemHist> table;
    ItemInvFigures figures;
    bool ok = true;
    ItemHistLastLine last;
    // The zero date and the empty table make the walk start from the item's first line, whatever
    // records are stored.
    ItemHistGen(connection, item, *rec, DateType(), table, figures, action, &current, &ok, &last);
    if (success && !ok) {
        *success = false;
    }
    bool written = true;
    if (action == kItemHistRegen) {
        setItemFigures(*rec, figures);
        TransItemDirty(connection, item);
        rememberLastLine(item, last);
        written = writeHistories(connection, item, table);
    }
    // Differences found in verifying reach the caller through `success` and do not make the result
    // false. In regeneration a failed correction or a failed record write gives up everything.
    const bool keep = written && (action == kItemHistVerify || ok);
    return endWork(connection, keep);
}

// Old and new lines are paired by position, and pairs with the same effect are skipped. A
// regeneration reads the lines from the store, so what the store returns at this moment decides
// the figures; the fast way applies the queued copy.
bool ItemHistTransUpdate(store::TFCoreDataAccess& connection, const TEditType& edit) {
    if (!upkeepOn() || !edit.newT) {
        return true;
    }
    const TransType& now = *edit.newT;
    const TransType* was = edit.recMode != 0 && edit.oldT ? edit.oldT.get() : nullptr;
    return performWork(connection, [&](std::vector<HistWork>& queue) {
        // lastTarg is the index of the last line, so -1 makes the loop treat a new transaction as
        // having no old lines.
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
                // The old line is queued first. If the new one has the same item it joins that
                // entry, which takes the earlier of the two dates and regenerates the item.
                queueWork(connection, queue, *o, was->date, true, was->readRecNum);
            }
            if (newCounts) {
                queueWork(connection, queue, *n, now.date, false, now.readRecNum);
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
                // Every entry is marked as a removal, so each item is regenerated from the lines
                // the store returns. A line still found there would be counted again.
                queueWork(connection, queue, line, trans.date, true, trans.readRecNum);
            }
        }
    });
}

ItemHistLastLine ItemHistLastLineOf(int16_t item) {
    const auto it = lastLines().find(item);
    // An item without an entry gets a default value, whose zero date ItemHistIsLatest takes as
    // having no line.
    return it == lastLines().end() ? ItemHistLastLine{} : it->second;
}

bool ItemHistIsLatest(ItemHistLastLine newest, DateType effective, uint32_t own, bool nonPostingSale) {
    if (nonPostingSale) {
        return false;
    }
    return newest.date.Get() == 0 || newest.date < effective ||
           (newest.date == effective && newest.recNum < own);
}

bool ItemHistRegenAll(store::TFCoreDataAccess& connection) {
    const EdListType* items = EdListTypeToList(kItemsListID);
    // Without an items list the total is 0, so the progress display needs no list to exist.
    WorkingScope working(true, items ? items->HighestUsedRecNum() : 0, 0,
                         AppServices::localizedString(QStringLiteral("WS_RebuildItemHist")));
    store::BeginTransaction(connection);
    bool ok = false;
    // An exception would otherwise leave the store transaction open. It is ended without commit
    // and the exception passed on, so the caller still learns of it.
    try {
        DebugNSPrint(QStringLiteral("starting item history generation\n"));
        ok = ItemHistoriesRebuildAll(connection, true);
        DebugNSPrint(QStringLiteral("item history generation complete\n"));
    } catch (...) {
        // Nothing half-rebuilt is kept.
        TransEndStoreTransaction(connection, false);
        throw;
    }
    // True needs both a successful rebuild and a successful commit; the transaction is ended in
    // either case.
    return TransEndStoreTransaction(connection, ok) && ok;
}

// Must run before the hooks are used. The lambdas capture nothing and only pass their arguments
// on, so installing twice sets the same behaviour again.
void InstallItemHistory() {
    ItemHistHookTable& hooks = ItemHistHooks();
    hooks.invDataOn = [](store::TFCoreDataAccess& c, int16_t item, DateType date, bool countOnOrder,
                         ItemInvFigures& out) { return ItemHistFiguresOn(c, item, date, countOnOrder, out); };
    hooks.regen = [](store::TFCoreDataAccess& c, int16_t item) {
        return ItemHistRegenAsOf(c, item, kItemHistRegen, nullptr);
    };
    // Calls the rebuild directly, without the transaction and progress display that
    // ItemHistRegenAll puts around it.
    hooks.rebuildAll = [](store::TFCoreDataAccess& c) { return ItemHistoriesRebuildAll(c); };
    ItemHistTransHookTable& trans = ItemHistTransHooks();
    trans.update = [](store::TFCoreDataAccess& c, const TEditType& edit) {
        return ItemHistTransUpdate(c, edit);
    };
    trans.remove = [](store::TFCoreDataAccess& c, const TransType& t) { return ItemHistTransRemove(c, t); };
}
