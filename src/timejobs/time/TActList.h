#pragma once

// The live list of time activities chosen by criteria: filled once from the store, sortable in 18
// orders, kept current by its owner forwarding the activity notices, and reporting every change to its
// client. The weekly timecard, paychecks from timecards, billable time and the time reports each use one.

#include "lists/engine/EdListCrit.h"
#include "records/SettingsRecords.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Which activities a list holds. A type byte of a criterion (0 = no test) means: worker and
// customer:job, the name type + 1; item, the item-type choice + 1; payroll item, the category + 1.
struct TActCriteria {
    DateType startDate;
    DateType endDate;
    BalType durationAmount;
    // 0 any; 1 not billable; 2 billable, not yet billed; 3 billed; any other value selects all.
    int16_t billingStatus = 0;
    // 0 none; 1 less than the amount; 2 equal; 3 greater.
    uint8_t durationComparison = 0;
    EdListCritType workerCrit;
    EdListCritType jobCrit;
    EdListCritType itemCrit;
    EdListCritType payItemCrit;
    EdListCritType classCrit;

    // Every activity: the lowest to the highest date, no other test.
    TActCriteria();
    TActCriteria(const TActCriteria& other) { *this = other; }
    // Copies every field; the bit sets are shared.
    TActCriteria& operator=(const TActCriteria& other);
    // Copies every field with bit sets of its own.
    void CopyFrom(const TActCriteria& other);
};

enum TActListKind : int16_t {
    kTActListVirtual = 0,  // keeps no entries: only the client sees the activities
    kTActListReported = 1, // keeps entries and reports each one found while filling
    kTActListQuiet = 2,    // keeps entries, reports nothing while filling
};

enum TActListMessage : int16_t {
    kTActMsgFound = 0,
    kTActMsgAdded = 1,
    kTActMsgRemoved = 2,
    kTActMsgReplaced = 3,
};

// An entry as the client hears of it: its index in the list (-1 when the list does not hold it).
struct TActListUpdateEntry {
    int32_t index = -1;
    FTimeActivityFType activity;
};

// One entry: the activity (its record number set) and the client's own bytes, which move with it.
struct TActSlot {
    FTimeActivityFType activity;
    QByteArray clientData;
};

class TActList;
// (list, message, new entry, old entry) -> 0; non-zero for messages 0 and 1 refuses the add.
using TActClientProc = std::function<int32_t(TActList&, TActListMessage, const TActListUpdateEntry*,
                                             const TActListUpdateEntry*)>;
// (list, activity, filter reference value) -> whether the activity belongs; the last test of every match.
using TActFilterProc = std::function<bool(TActList&, const FTimeActivityFType&, intptr_t)>;

inline constexpr int16_t kTActSortFirst = 1;
inline constexpr int16_t kTActSortDates = 1;
inline constexpr int16_t kTActSortForTimesheet = 18;
inline constexpr int16_t kTActSortLast = 18;

class TActList {
public:
    explicit TActList(store::TFCoreDataAccess* connection) : connection_(connection) {}
    TActList(const TActList&) = delete;
    TActList& operator=(const TActList&) = delete;

    // Stores the procedures, kind, order and slot size, copies the criteria and fills the list; false
    // when an add failed (the entries found so far stay).
    bool Create(const TActCriteria& criteria, TActClientProc client, TActFilterProc filter, TActListKind kind,
                int16_t sortOrder, int32_t entrySize, intptr_t refCon, intptr_t filterRefCon);
    bool Create(const TActCriteria& criteria, TActClientProc client, TActListKind kind, int16_t sortOrder,
                int32_t entrySize, intptr_t refCon) {
        return Create(criteria, std::move(client), nullptr, kind, sortOrder, entrySize, refCon, 0);
    }
    // Clears the update lock, takes the criteria, drops every entry silently and fills again.
    bool RefreshWithNewCriteria(const TActCriteria& criteria);

    void Sort(int16_t order);
    // No bounds check: callers keep the index below the count.
    TActSlot& GetEntry(int32_t index) { return entries_[size_t(index)]; }
    TActSlot& operator[](int32_t index) { return GetEntry(index); }
    int32_t RecNumToIndex(int32_t recNum) const;
    bool DateInDateRange(DateType date) const;

    // What the owner forwards of NOTIFY_TEJ_TACT_ADDED / _MODIFIED and NOTIFY_TEJ_TACT_DELETING.
    bool NotifyFTActWritten(const FTimeActivityFType& activity, int32_t recNum);
    void NotifyFTActDeleted(DateType date, int32_t recNum);

    void DisposeOfTheList();
    void ConvertToVirtual();

    bool AddTAct(const FTimeActivityFType* activity, int32_t recNum);
    void DeleteTAct(DateType date, int32_t recNum);
    void ReplaceTAct(int32_t index, int32_t recNum, const FTimeActivityFType& activity);
    bool MatchesCriteria(const FTimeActivityFType& activity, bool checkDate);

    int32_t count() const { return int32_t(entries_.size()); }
    int32_t capacity() const { return capacity_; }
    int32_t slotSize() const { return slotSize_; }
    TActListKind kind() const { return kind_; }
    int16_t sortOrder() const { return sortOrder_; }
    bool isSorted() const { return sorted_; }
    const TActCriteria& criteria() const { return criteria_; }
    intptr_t refCon() const { return refCon_; }
    void setRefCon(intptr_t value) { refCon_ = value; }
    bool isUpdateLocked() const { return updateLocked_; }
    void lockUpdates() { updateLocked_ = true; }
    void unlockUpdates() { updateLocked_ = false; }
    store::TFCoreDataAccess* connection() const { return connection_; }

private:
    bool Search();
    TActSlot makeSlot(const FTimeActivityFType* activity, int32_t recNum) const;

    store::TFCoreDataAccess* connection_;
    TActCriteria criteria_;
    std::vector<TActSlot> entries_;
    int32_t capacity_ = 0;
    int32_t slotSize_ = 0;
    TActListKind kind_ = kTActListVirtual;
    int16_t sortOrder_ = 0;
    bool sorted_ = false;
    TActClientProc client_;
    intptr_t refCon_ = 0;
    TActFilterProc filter_;
    intptr_t filterRefCon_ = 0;
    bool updateLocked_ = false;
    bool searching_ = false;
};

// The size of the record at the head of every slot.
int32_t TActRecordSize();

// Three-way comparisons of the orders (negative, 0, positive).
int TActCompareDates(const FTimeActivityFType& a, const FTimeActivityFType& b);
int TActCompareForTimesheet(const FTimeActivityFType& a, const FTimeActivityFType& b);
// The comparison of an order 1-18; nullptr for any other.
using TActCompareFn = int (*)(const FTimeActivityFType&, const FTimeActivityFType&);
TActCompareFn TActComparator(int16_t order);

// The plain interface for the other modules.
std::unique_ptr<TActList> TActListNew(store::TFCoreDataAccess* connection);
std::unique_ptr<TActCriteria> TActCritNew();
void TActCritCopyFrom(TActCriteria& destination, const TActCriteria& source);
bool TActListCreate(TActList& list, const TActCriteria& criteria, TActClientProc client, TActListKind kind,
                    int16_t sortOrder, int32_t entrySize, intptr_t refCon);
bool TActListRefreshWithNewCriteria(TActList& list, const TActCriteria& criteria);
void TActListSort(TActList& list, int16_t order);
int32_t TActListNumInList(const TActList& list);
TActSlot& TActListGetEntry(TActList& list, int32_t index);
int32_t TActListRecNumToIndex(const TActList& list, int32_t recNum);
intptr_t TActListGetRefCon(const TActList& list);
void TActListSetRefCon(TActList& list, intptr_t value);
bool TActListIsUpdateLocked(const TActList& list);
void TActListLockUpdates(TActList& list);
void TActListConvertToVirtual(TActList& list);
