/*
 * Holds the time activities that match a set of criteria and tells a client what was found and
 * what changed afterwards. Create copies the criteria and runs Search, which tests each stored row
 * and hands the matching ones to AddTAct; later writes and deletions come in through the Notify
 * methods and end in an add, a replacement or a removal. A virtual list stores no entries and
 * passes activities straight to its client, so a lookup by record number finds nothing in it.
 * While searching_ is set the client hears of activities as found, and afterwards as added. The
 * functions at the end are a plain interface over the class.
 */
#include "timejobs/time/TActList.h"

#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/FetchedRow.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/txlist/LineTest.h"

#include "core/base/DebugLog.h"
#include "core/values/StoredAmount.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int32_t kGrowBy = 20;

// Entries of one list compare by their full names, which is the order of the list's main index.
int compareInList(int16_t listId, int16_t a, int16_t b) {
    if (a == b) {
        return 0;
    }
    // The position in the main index stands for the name, which saves comparing texts. A blank
    // field counts as position 0. When the list is missing or the positions are equal the record
    // numbers decide, so two different entries never compare as equal.
    if (const EdListType* list = EdListTypeToList(listId)) {
        const int16_t pa = a > 0 ? list->MainIndexPosition(a) : int16_t(0);
        const int16_t pb = b > 0 ? list->MainIndexPosition(b) : int16_t(0);
        if (pa != pb) {
            return pa < pb ? -1 : 1;
        }
    }
    return a < b ? -1 : 1;
}

int byWorker(const FTimeActivityFType& a, const FTimeActivityFType& b) {
    return compareInList(kNamesListID, a.employee, b.employee);
}
int byJob(const FTimeActivityFType& a, const FTimeActivityFType& b) {
    return compareInList(kNamesListID, a.job, b.job);
}
int byItem(const FTimeActivityFType& a, const FTimeActivityFType& b) {
    return compareInList(kItemsListID, a.item, b.item);
}
int byPayItem(const FTimeActivityFType& a, const FTimeActivityFType& b) {
    return compareInList(kPayItemsListID, a.pItem, b.pItem);
}
int byClass(const FTimeActivityFType& a, const FTimeActivityFType& b) {
    return compareInList(kClassesListID, a.proj, b.proj);
}

using KeyFn = int (*)(const FTimeActivityFType&, const FTimeActivityFType&);

template <KeyFn... Keys>
int chain(const FTimeActivityFType& a, const FTimeActivityFType& b) {
    // The comparisons run in turn and stop at the first that differs; with byWorker and byJob, two
    // activities of one worker are ordered by job. Full ties fall to the date and then the record
    // number, so the order does not depend on how the entries arrived.
    int r = 0;
    ((r == 0 ? (r = Keys(a, b)) : 0), ...);
    return r != 0 ? r : TActCompareDates(a, b);
}

bool critTypeMatches(const EdListCritType& crit, int16_t recNum, const std::function<bool(int16_t)>& inType) {
    // The type is stored one higher than its value so that 0 can mean no type: types 4 asks for
    // type 3. A crit other than 0 has already settled the choice in DoesELCritMatch, so the type
    // is not looked at. A blank field never has a type.
    if (crit.types == 0 || crit.crit != 0) {
        return true;
    }
    return recNum > 0 && inType(int16_t(crit.types - 1));
}

// The stored columns of an activity, in the order readActivityRow reads them.
enum ActivityColumn {
    kColRecNum,
    kColBits,
    kColDate,
    kColDuration,
    kColJob,
    kColEmployee,
    kColItem,
    kColPayItem,
    kColClass,
    kColNote,
};

const QStringList& activityColumns() {
    // Rows are read by position, so this order has to match ActivityColumn exactly; a column added
    // to one must be added to the other at the same place.
    static const QStringList columns = {
        QStringLiteral("recNum"),   QStringLiteral("bits"),  QStringLiteral("date"),
        QStringLiteral("duration"), QStringLiteral("job"),   QStringLiteral("employee"),
        QStringLiteral("item"),     QStringLiteral("pItem"), QStringLiteral("proj"),
        QStringLiteral("actNote"),
    };
    return columns;
}

// Older models keep the duration as amount text rather than a decimal.
bool durationIsDecimal(const store::Context& context) {
    // A model without the entity or the property counts as text storage.
    const store::EntityDesc* entity = context.model().entity(cActivitiesTableID);
    const store::PropertyDesc* p = entity ? entity->property(u"duration") : nullptr;
    return p && p->isAttribute() && p->type == store::AttrType::Decimal;
}

BalType rowDuration(const store::FetchedRow& row, bool decimal, int32_t recNum) {
    if (decimal)
        return NSDecimalNumber2Bal(RecordEntity::FromStoreDecimal(row.decimal(kColDuration)), 1);
    BalType amount;
    QByteArrayView bytes;
    // Declared outside the branch because bytes may point into it and is still read after the
    // branch ends.
    QByteArray text;
    if (!row.textBytes(kColDuration, &bytes)) {
        text = row.text(kColDuration).toUtf8();
        bytes = text;
    }
    cdBytesToBalType(bytes, &amount);
    // Text that cannot be read as an amount is reported in the debug log, but the activity stays
    // in the list with no duration. Empty text and the word NULL are ordinary blanks and are not
    // reported.
    if (amount.IsEmpty() && !bytes.isEmpty() && bytes != QByteArrayView("NULL"))
        DebugPrintf("Time activity %d: its duration is no amount and reads as none\n", int(recNum));
    return amount;
}

// One activity as the record reader would fill it, from a row of activityColumns(): a report walks every
// activity of its dates, so no object is made for any of them.
void readActivityRow(const store::FetchedRow& row, bool decimal, FTimeActivityFType& a) {
    // The caller uses one record for all rows, so it has to be emptied first. The note is set only
    // when the row has one and would otherwise carry over from the row before.
    a = FTimeActivityFType();
    a.recNum = int32_t(row.integer(kColRecNum));
    a.bits = uint32_t(row.integer(kColBits));
    const std::optional<double> seconds = row.realIfAny(kColDate);
    a.date = seconds ? RecordEntity::DayFromStoreSeconds(*seconds) : NullDate();
    a.duration = rowDuration(row, decimal, a.recNum);
    a.job = int16_t(row.integer(kColJob));
    a.employee = int16_t(row.integer(kColEmployee));
    a.item = int16_t(row.integer(kColItem));
    a.pItem = int16_t(row.integer(kColPayItem));
    a.proj = int16_t(row.integer(kColClass));
    if (!row.isNull(kColNote))
        a.actNote = row.text(kColNote);
}

} // namespace

int32_t TActRecordSize() {
    return int32_t(sizeof(FTimeActivityFType));
}

int TActCompareDates(const FTimeActivityFType& a, const FTimeActivityFType& b) {
    // The record number breaks ties within a day, so two different records never compare as equal.
    if (a.date != b.date) {
        return a.date < b.date ? -1 : 1;
    }
    if (a.recNum != b.recNum) {
        return a.recNum < b.recNum ? -1 : 1;
    }
    return 0;
}

int TActCompareForTimesheet(const FTimeActivityFType& a, const FTimeActivityFType& b) {
    // The worker, date, duration and record number take no part, so activities that differ only in
    // these compare as equal. The notes are compared as exact text, upper and lower case apart.
    if (int r = byJob(a, b)) {
        return r;
    }
    if (int r = byItem(a, b)) {
        return r;
    }
    if (int r = byPayItem(a, b)) {
        return r;
    }
    if (int r = QString::compare(a.actNote, b.actNote)) {
        return r < 0 ? -1 : 1;
    }
    if (int r = byClass(a, b)) {
        return r;
    }
    const int16_t sa = TActStatus(a.bits), sb = TActStatus(b.bits);
    return sa == sb ? 0 : (sa < sb ? -1 : 1);
}

// Orders 2 to 17 end with the date and record number through chain; 18 has no such tie-break. An
// unknown order gives null, which Sort accepts.
TActCompareFn TActComparator(int16_t order) {
    switch (order) {
    case 1:
        return TActCompareDates;
    case 2:
        return chain<byJob>;
    case 3:
        return chain<byWorker>;
    case 4:
        return chain<byItem>;
    case 5:
        return chain<byPayItem, byJob>;
    case 6:
        return chain<byWorker, byJob>;
    case 7:
        return chain<byWorker, byItem>;
    case 8:
        return chain<byWorker, byJob, byItem>;
    case 9:
        return chain<byWorker, byItem, byJob>;
    case 10:
        return chain<byJob, byWorker>;
    case 11:
        return chain<byJob, byItem>;
    case 12:
        return chain<byJob, byWorker, byItem>;
    case 13:
        return chain<byJob, byItem, byWorker>;
    case 14:
        return chain<byItem, byWorker>;
    case 15:
        return chain<byItem, byJob>;
    case 16:
        return chain<byItem, byWorker, byJob>;
    case 17:
        return chain<byItem, byJob, byWorker>;
    case 18:
        return TActCompareForTimesheet;
    default:
        return nullptr;
    }
}

// ---- Criteria ----

TActCriteria::TActCriteria() : startDate(LowDate()), endDate(HighDate()) {}

TActCriteria& TActCriteria::operator=(const TActCriteria& other) {
    if (this == &other) {
        return *this;
    }
    startDate = other.startDate;
    endDate = other.endDate;
    durationAmount = other.durationAmount;
    billingStatus = other.billingStatus;
    durationComparison = other.durationComparison;
    // Copies field by field, so that the selection and the bit set are shared with the source
    // instead of being duplicated by EdListCritType's own assignment. A caller that needs its own
    // copies uses CopyFrom.
    auto share = [](EdListCritType& to, const EdListCritType& from) {
        to.crit = from.crit;
        to.selection = from.selection;
        to.bitMap = from.bitMap;
        to.types = from.types;
        to.exclusive = from.exclusive;
        to.blankOnly = from.blankOnly;
        to.nonBlank = from.nonBlank;
        to.extra = from.extra;
    };
    share(workerCrit, other.workerCrit);
    share(jobCrit, other.jobCrit);
    share(itemCrit, other.itemCrit);
    share(payItemCrit, other.payItemCrit);
    share(classCrit, other.classCrit);
    return *this;
}

void TActCriteria::CopyFrom(const TActCriteria& other) {
    *this = other;
    // EdListCritType's own assignment copies the selection and the bit set.
    workerCrit = EdListCritType(other.workerCrit);
    jobCrit = EdListCritType(other.jobCrit);
    itemCrit = EdListCritType(other.itemCrit);
    payItemCrit = EdListCritType(other.payItemCrit);
    classCrit = EdListCritType(other.classCrit);
}

// ---- The list ----

bool TActList::Create(const TActCriteria& criteria, TActClientProc client, TActFilterProc filter,
                      TActListKind kind, int16_t sortOrder, int32_t entrySize, intptr_t refCon,
                      intptr_t filterRefCon) {
    // Without a filter the list keeps the one it has, along with its refCon.
    if (filter) {
        filter_ = std::move(filter);
        filterRefCon_ = filterRefCon;
    }
    client_ = std::move(client);
    kind_ = kind;
    sortOrder_ = sortOrder;
    const uint32_t wanted = uint32_t(entrySize > 0 ? entrySize : TActRecordSize());
    // The slot size is rounded up to a power of two and is never less than the record: a request
    // for 100 bytes gives 128 when the record is no larger. What lies beyond the record becomes
    // the slot's client data.
    slotSize_ = int32_t(std::bit_ceil(std::max<uint32_t>(wanted, uint32_t(TActRecordSize()))));
    criteria_.CopyFrom(criteria);
    refCon_ = refCon;
    // Everything else has to be set before this, because the search calls the client and the
    // filter, and they may ask the list for its refCon.
    return Search();
}

bool TActList::RefreshWithNewCriteria(const TActCriteria& criteria) {
    // The refresh also lifts the update lock. Client, kind, order and slot size stay, and the
    // client hears of the matching activities as found once more, with no removal notice for the
    // entries dropped.
    updateLocked_ = false;
    criteria_ = criteria;
    DisposeOfTheList();
    return Search();
}

bool TActList::Search() {
    store::Context* context = connection_ ? connection_->managedObjectContext() : nullptr;
    // Without a store there is nothing to read, which counts as an empty list and not as a
    // failure.
    if (!context)
        return true;
    searching_ = true;
    // The store applies the date range, so MatchesCriteria is called below without its date check.
    QString where = QStringLiteral("date >= %@ AND date <= %@");
    QVariantList args{RecordEntity::DayValue(criteria_.startDate), RecordEntity::DayValue(criteria_.endDate)};
    // One customer:job (the billable time of a job): only its activities are read.
    if (criteria_.jobCrit.crit > 0 && !criteria_.jobCrit.selection && !criteria_.jobCrit.bitMap) {
        where += QStringLiteral(" AND job == %d");
        // The argument has to be appended in the same place as its condition, since the arguments
        // are matched to the text in order.
        args.append(qint64(criteria_.jobCrit.crit));
    }
    store::FetchRequest request(cActivitiesTableID, store::Predicate::format(where, args));
    // A list that keeps no entries hands each activity to its client's sums: their order changes nothing.
    if (kind_ != kTActListVirtual)
        request.sort = {{QStringLiteral("date"), true, {}}, {QStringLiteral("recNum"), true, {}}};
    request.propertiesToFetch = activityColumns();
    const bool decimal = durationIsDecimal(*context);
    bool added = true;
    store::Error error;
    FTimeActivityFType scratch;
    const bool read = store::fetchRows(
        *context, request,
        [&](const store::FetchedRow& row) {
            // After an add has failed, the remaining rows are passed over without being read or
            // tested.
            if (!added)
                return;
            readActivityRow(row, decimal, scratch);
            if (MatchesCriteria(scratch, false))
                added = AddTAct(&scratch, scratch.recNum);
        },
        &error);
    // From here on the client hears of new activities as added. The entries are still in the order
    // they were read, by date and record number; the list's own order is applied at the next Sort.
    searching_ = false;
    return read && added && !error.isSet();
}

TActSlot TActList::makeSlot(const FTimeActivityFType* activity, int32_t recNum) const {
    TActSlot slot;
    if (activity) {
        slot.activity = *activity;
    }
    slot.activity.recNum = recNum;
    // The client's part of the slot starts as zeros; a slot no larger than the record has none.
    // Without an activity the slot is a blank record with its number.
    const int32_t extra = slotSize_ - TActRecordSize();
    if (extra > 0) {
        slot.clientData = QByteArray(extra, '\0');
    }
    return slot;
}

bool TActList::AddTAct(const FTimeActivityFType* activity, int32_t recNum) {
    if (kind_ != kTActListVirtual) {
        // The capacity is counted in steps of 20 slots; the array itself grows geometrically, so that
        // filling a list is linear however many activities the company holds.
        if (count() == capacity_) {
            capacity_ += kGrowBy;
        }
        entries_.push_back(makeSlot(activity, recNum));
        sorted_ = false;
    }
    // A quiet list stays silent while it is being filled but still reports later changes.
    if (!client_ || (kind_ == kTActListQuiet && searching_)) {
        return true;
    }
    TActListUpdateEntry entry;
    if (activity) {
        entry.activity = *activity;
    }
    entry.activity.recNum = recNum;
    if (kind_ != kTActListVirtual) {
        // During the search the new entry is the last one. Afterwards the list is sorted again,
        // which can move it, so its place is looked up.
        if (searching_) {
            entry.index = count() - 1;
        } else {
            Sort(sortOrder_);
            entry.index = RecNumToIndex(recNum);
        }
        entry.activity = entries_[size_t(entry.index)].activity;
    }
    // The client answers 0 to go on. Anything else makes the add fail, and during a search that
    // makes Search fail.
    return client_(*this, searching_ ? kTActMsgFound : kTActMsgAdded, &entry, nullptr) == 0;
}

void TActList::DeleteTAct(DateType date, int32_t recNum) {
    const int32_t index = RecNumToIndex(recNum);
    TActListUpdateEntry old;
    bool haveOld = false;
    if (client_) {
        // The old activity is copied before the erase, because the client is told afterwards and
        // the entry is gone by then. A virtual list has no entry and has to read the record from
        // the store.
        if (kind_ != kTActListVirtual) {
            if (index >= 0) {
                old.index = index;
                old.activity = entries_[size_t(index)].activity;
                haveOld = true;
            }
        } else if (connection_ && FTimeActRead(*connection_, date, recNum, old.activity)) {
            old.index = -1;
            haveOld = true;
        }
    }
    if (kind_ != kTActListVirtual && index >= 0) {
        entries_.erase(entries_.begin() + index);
    }
    if (client_) {
        // The client is told of the removal even when the old activity could not be found; it then
        // gets null for it and has to allow for that.
        client_(*this, kTActMsgRemoved, nullptr, haveOld ? &old : nullptr);
    }
}

void TActList::ReplaceTAct(int32_t index, int32_t recNum, const FTimeActivityFType& activity) {
    TActListUpdateEntry old;
    if (client_) {
        if (kind_ != kTActListVirtual) {
            old.index = index;
            old.activity = entries_[size_t(index)].activity;
        } else {
            // A virtual list has nothing stored of the old activity, so the client gets a blank
            // one with just its record number.
            old.activity.recNum = recNum;
        }
    }
    TActListUpdateEntry now;
    if (kind_ != kTActListVirtual) {
        TActSlot& slot = entries_[size_t(index)];
        slot.activity = activity;
        slot.activity.recNum = recNum;
        // Without this Sort would return at once, as the order itself has not changed. The new key
        // can move the entry, so the index passed in no longer holds after the sort.
        sorted_ = false;
        Sort(sortOrder_);
        now.index = RecNumToIndex(recNum);
        now.activity = entries_[size_t(now.index)].activity;
    } else {
        now.activity = activity;
        now.activity.recNum = recNum;
    }
    if (client_) {
        client_(*this, kTActMsgReplaced, &now, &old);
    }
}

bool TActList::MatchesCriteria(const FTimeActivityFType& a, bool checkDate) {
    const TActCriteria& c = criteria_;
    // The search has already limited the dates in its query; the notices have not, so they ask for
    // this check.
    if (checkDate && !DateInDateRange(a.date)) {
        return false;
    }
    const auto nameOfType = [](int16_t recNum) {
        return [recNum](int16_t type) { return NameGet(recNum) == type; };
    };
    if (!DoesELCritMatch(a.employee, c.workerCrit) ||
        !critTypeMatches(c.workerCrit, a.employee, nameOfType(a.employee))) {
        return false;
    }
    if (!DoesELCritMatch(a.job, c.jobCrit) || !critTypeMatches(c.jobCrit, a.job, nameOfType(a.job))) {
        return false;
    }
    if (!DoesELCritMatch(a.item, c.itemCrit) || !critTypeMatches(c.itemCrit, a.item, [&](int16_t type) {
            return ItemTypeEqualsItemCrit(LineItemType(a.item), type);
        })) {
        return false;
    }
    if (!DoesELCritMatch(a.pItem, c.payItemCrit) ||
        !critTypeMatches(c.payItemCrit, a.pItem,
                         [&](int16_t type) { return LineTestHooks().payItemInGroup(a.pItem, type); })) {
        return false;
    }
    if (!DoesELCritMatch(a.proj, c.classCrit)) {
        return false;
    }
    const int16_t status = TActStatus(a.bits);
    // Status 1 keeps what is not billable, 2 what is billable and 3 what is billed. Any other
    // value lets all of them through.
    if ((c.billingStatus == 1 && status != kTActNotBillable) ||
        (c.billingStatus == 2 && status != kTActBillable) ||
        (c.billingStatus == 3 && status != kTActBilled)) {
        return false;
    }
    // Comparison 1 keeps durations below the amount, 2 those equal to it and 3 those above it.
    // With 3 and an amount of 8 hours, 8.5 passes and 8 does not. Other values switch the test
    // off.
    if (c.durationComparison >= 1 && c.durationComparison <= 3) {
        const int r = BalCompare(a.duration, c.durationAmount);
        if ((c.durationComparison == 1 && r >= 0) || (c.durationComparison == 2 && r != 0) ||
            (c.durationComparison == 3 && r <= 0)) {
            return false;
        }
    }
    // The filter comes last and sees only activities that passed all the other tests.
    return !filter_ || filter_(*this, a, filterRefCon_);
}

bool TActList::NotifyFTActWritten(const FTimeActivityFType& activity, int32_t recNum) {
    if (updateLocked_) {
        return true;
    }
    FTimeActivityFType copy = activity;
    copy.recNum = recNum;
    // A written activity may have entered or left the criteria, so the new match is set against
    // the old presence. If its date moves from March to April, a list for March that holds it no
    // longer matches it and removes it. A virtual list finds no index, so a matching write reaches
    // its client as added and one that does not match is not reported.
    const bool matches = MatchesCriteria(copy, true);
    const int32_t index = RecNumToIndex(recNum);
    if (matches && index < 0) {
        return AddTAct(&copy, recNum);
    }
    if (matches) {
        ReplaceTAct(index, recNum, copy);
    } else if (index >= 0) {
        DeleteTAct(copy.date, recNum);
    }
    return true;
}

void TActList::NotifyFTActDeleted(DateType date, int32_t recNum) {
    if (updateLocked_) {
        return;
    }
    if (RecNumToIndex(recNum) >= 0) {
        DeleteTAct(date, recNum);
        return;
    }
    // A virtual list cannot tell from its entries whether it had counted the activity, so the
    // record is read and tested again. If it can no longer be read, the client hears nothing.
    if (kind_ == kTActListVirtual && client_ && connection_) {
        TActListUpdateEntry old;
        if (FTimeActRead(*connection_, date, recNum, old.activity) && MatchesCriteria(old.activity, true)) {
            client_(*this, kTActMsgRemoved, nullptr, &old);
        }
    }
}

void TActList::Sort(int16_t order) {
    // Both conditions are needed: the same order still has to be applied again after an add or a
    // replacement.
    if (order == sortOrder_ && sorted_) {
        return;
    }
    sortOrder_ = order;
    sorted_ = false;
    if (entries_.empty()) {
        return;
    }
    // An unknown order leaves the entries as they are but still marks them sorted. The sort does
    // not preserve the order of equal entries, which matters for order 18.
    if (const TActCompareFn compare = TActComparator(order)) {
        std::sort(entries_.begin(), entries_.end(), [compare](const TActSlot& a, const TActSlot& b) {
            return compare(a.activity, b.activity) < 0;
        });
    }
    sorted_ = true;
}

int32_t TActList::RecNumToIndex(int32_t recNum) const {
    // Walks the entries one by one, so its cost grows with the list; a virtual list always gives
    // -1.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].activity.recNum == recNum) {
            return int32_t(i);
        }
    }
    return -1;
}

bool TActList::DateInDateRange(DateType date) const {
    // Both end dates belong to the range, as they do in the query of Search.
    return date >= criteria_.startDate && date <= criteria_.endDate;
}

void TActList::DisposeOfTheList() {
    // Frees the entries and their storage but leaves the criteria, client and order in place, so
    // the list can be filled again by Search.
    entries_.clear();
    entries_.shrink_to_fit();
    capacity_ = 0;
    sorted_ = false;
}

void TActList::ConvertToVirtual() {
    // The client is not told that the entries are gone. It goes on hearing of later changes, now
    // without an index.
    DisposeOfTheList();
    kind_ = kTActListVirtual;
}

// ---- Plain interface ----

std::unique_ptr<TActList> TActListNew(store::TFCoreDataAccess* connection) {
    return std::make_unique<TActList>(connection);
}
std::unique_ptr<TActCriteria> TActCritNew() {
    return std::make_unique<TActCriteria>();
}
void TActCritCopyFrom(TActCriteria& destination, const TActCriteria& source) {
    destination.CopyFrom(source);
}
bool TActListCreate(TActList& list, const TActCriteria& criteria, TActClientProc client, TActListKind kind,
                    int16_t sortOrder, int32_t entrySize, intptr_t refCon) {
    return list.Create(criteria, std::move(client), kind, sortOrder, entrySize, refCon);
}
bool TActListRefreshWithNewCriteria(TActList& list, const TActCriteria& criteria) {
    return list.RefreshWithNewCriteria(criteria);
}
void TActListSort(TActList& list, int16_t order) {
    list.Sort(order);
}
int32_t TActListNumInList(const TActList& list) {
    return list.count();
}
TActSlot& TActListGetEntry(TActList& list, int32_t index) {
    return list.GetEntry(index);
}
int32_t TActListRecNumToIndex(const TActList& list, int32_t recNum) {
    return list.RecNumToIndex(recNum);
}
intptr_t TActListGetRefCon(const TActList& list) {
    return list.refCon();
}
void TActListSetRefCon(TActList& list, intptr_t value) {
    list.setRefCon(value);
}
bool TActListIsUpdateLocked(const TActList& list) {
    return list.isUpdateLocked();
}
void TActListLockUpdates(TActList& list) {
    // Notices that come while the list is locked are dropped and not kept for later;
    // RefreshWithNewCriteria lifts the lock and reads the activities again.
    list.lockUpdates();
}
void TActListConvertToVirtual(TActList& list) {
    list.ConvertToVirtual();
}
