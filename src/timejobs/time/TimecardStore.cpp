// The timecard's week read from the store through its live list, its changes written back as time
// activities, and the changes made elsewhere taken into its rows.

#include "timejobs/time/TimecardData.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListTypes.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/time/TActList.h"
#include "timejobs/time/TimeActivityRecords.h"

namespace {

constexpr int16_t kPayrollItemsListID = 18;
constexpr int16_t kTimecardWarnings = 1501;
constexpr int16_t kTimecardNotWritten = 61;
constexpr int16_t kTimecardNotDeleted = 62;

// Day is counted from 0 at header_.startDate, so day 2 of a week starting on the 8th is the 10th
// and lands two columns after kTimecardFirstDayColumn. The columns before that one hold the row's
// own fields.
int16_t gridColumnOf(int day) {
    return int16_t(kTimecardFirstDayColumn + day);
}

} // namespace

CTimecardData::CTimecardData() = default;
CTimecardData::~CTimecardData() = default;

// The flag goes down with both lists. If it stayed up, a later RestoreTActList would move an empty
// pointer over whatever list had been read since.
void CTimecardData::dropLiveList() {
    list_.reset();
    setAside_.reset();
    listSetAside_ = false;
}

// The result points into the list's own entry, so use it at once and don't keep it across a
// reread, a dropLiveList or a change to the list. Without a list, or with a record the list
// doesn't hold, it is nullptr.
const FTimeActivityFType* CTimecardData::liveActivity(uint32_t recNum) const {
    if (!list_) {
        return nullptr;
    }
    const int32_t index = list_->RecNumToIndex(int32_t(recNum));
    return index < 0 ? nullptr : &list_->GetEntry(index).activity;
}

BalType CTimecardData::GetEntryDuration(uint32_t recNum) const {
    const FTimeActivityFType* stored = liveActivity(recNum);
    return stored ? stored->duration : BalType();
}

// weekShift is in days, and the shift is applied to the end date, from which the start is counted
// back. With an end on the 14th, a shift of -7 and dayCount_ 7, the range is the 1st to the 7th,
// both included.
bool CTimecardData::PopulateTActList(store::TFCoreDataAccess& connection, int32_t weekShift) {
    TActCriteria criteria;
    criteria.endDate = DateAdd(header_.endDate, weekShift);
    criteria.startDate = DateSub(criteria.endDate, dayCount_ - 1);
    criteria.workerCrit.crit = header_.employee;
    criteria.workerCrit.nonBlank = 1;
    criteria.workerCrit.exclusive = 1;
    std::unique_ptr<TActList> list = TActListNew(&connection);
    if (!list) {
        return false;
    }
    // The list keeps this callback, which holds a bare this. The object must therefore stay at its
    // address as long as the list lives, whether in list_ or set aside.
    auto client = [this](TActList&, TActListMessage message, const TActListUpdateEntry* added,
                         const TActListUpdateEntry* old) -> int32_t {
        switch (message) {
        case kTActMsgAdded:
            if (added) {
                TActListInsert(added->activity);
            }
            break;
        case kTActMsgRemoved:
            if (old) {
                TActListDelete(old->activity);
            }
            break;
        // The old entry isn't needed here: TActListUpdate finds the cell by record number and
        // compares it with the new values.
        case kTActMsgReplaced:
            if (added) {
                TActListUpdate(added->activity);
            }
            break;
        default:
            break;
        }
        return 0;
    };
    const bool filled = list->Create(criteria, client, kTActListReported, kTActSortForTimesheet, 0,
                                     reinterpret_cast<intptr_t>(this));
    list->Sort(kTActSortForTimesheet);
    // The new list takes over even when Create reported failure, and the list held before is
    // destroyed here. A caller that still needs the earlier one must call SaveTActList first.
    list_ = std::move(list);
    return filled;
}

// Reads the list for the week moved by weekShift and spreads its activities over the rows of the
// week on show. True with a count of 0 means there was nothing to add; false means there was no
// connection, the list could not be filled or the old rows could not be removed.
bool CTimecardData::ReadTableData(int32_t weekShift, int style, int32_t* activityCount) {
    if (activityCount) {
        *activityCount = 0;
    }
    if (header_.employee == 0) {
        return true;
    }
    store::TFCoreDataAccess* connection = owner_ ? owner_->Connection() : nullptr;
    if (!connection || !PopulateTActList(*connection, weekShift)) {
        return false;
    }
    const int32_t count = list_->count();
    // The rows are replaced only when the list found something, so reading an empty week leaves
    // what is already entered.
    if (count > 0 && (style & kTimecardAddReplaceRows) && HasNonEmptyRow()) {
        if (!DeleteRows(0, rowCount_)) {
            return false;
        }
        if (owner_) {
            owner_->UpdateNumRows(rowCount_);
            owner_->UpdateFormTotals();
        }
    }
    int32_t firstRow = 0;
    const FTimeActivityFType* previous = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        FTimeActivityFType activity = list_->GetEntry(i).activity;
        // The list is sorted by this same comparison, so activities that belong together are
        // adjacent. When the group changes, firstRow moves to the end of the rows, which keeps the
        // new group from being put into rows of earlier ones. The first group starts at row 0 and
        // may join existing rows.
        if (previous && TActCompareForTimesheet(*previous, activity) != 0) {
            firstRow = rowCount_;
        }
        // Points at the list's entry and not at the local copy, which ends with each pass and may
        // have had its status altered below.
        previous = &list_->GetEntry(i).activity;
        // A copy is new work that has not been invoiced itself, so it must not carry over the
        // billed status of its source.
        if ((style & kTimecardAddCopy) && TActStatus(activity.bits) == kTActBilled) {
            TActSetStatus(activity.bits, kTActBillable);
        }
        // The shift is negated to bring the entry back to the week on show: read with -7, an
        // activity of the 3rd goes to the 10th.
        AddTimeEntry(activity, -weekShift, style, nullptr, nullptr, firstRow);
    }
    if (owner_) {
        owner_->UpdateNumRows(rowCount_);
    }
    if (activityCount) {
        *activityCount = count;
    }
    return true;
}

// The live list is locked first so that the window's own writes don't come back through its
// callback while rows are being walked. Changed cells are written before the cached deletions,
// which are not tried if the writing fails. After success the list is left locked.
bool CTimecardData::SaveChanges() {
    saveFailure_.clear();
    if (list_) {
        list_->lockUpdates();
    }
    if (IsDirty(false) && (!SaveTableData() || !DeleteCachedEntries())) {
        // The window stays open with the typed hours: the list must hear of changes made elsewhere.
        if (list_) {
            list_->unlockUpdates();
        }
        return false;
    }
    return true;
}

// Returns false in every case, so that a caller can record the message and fail in one expression.
bool CTimecardData::failSave(int16_t reason, DateType date) {
    QString text = GetIndNSString(kTimecardWarnings, uint16_t(reason));
    text.replace(QLatin1String("%1"), DateToNSString(date));
    saveFailure_ = text;
    return false;
}

// Has three outcomes: the cell is written, its stored activity is deleted, or nothing needs doing,
// which counts as success. The row supplies everything but the date, hours and record number,
// which belong to the cell.
bool CTimecardData::writeCell(store::TFCoreDataAccess& connection, int32_t r, int d) {
    const TimecardTableData& row = rows_[size_t(r)];
    const TimecardDayCell& cell = row.days[d];
    if (ShouldWrite(r, d)) {
        FTimeActivityFType activity;
        activity.job = row.customer;
        activity.employee = header_.employee;
        activity.item = row.serviceItem;
        activity.pItem = row.payrollItem;
        activity.duration = cell.hours;
        activity.proj = row.proj;
        activity.bits = 0;
        TActSetStatus(activity.bits, row.billInfo);
        activity.date = dayDate(d);
        activity.actNote = row.actNote;
        // 0: no record number was free, or the store refused the activity.
        return FTimeActWrite(connection, int32_t(cell.recNum), activity) != 0 ||
               failSave(kTimecardNotWritten, activity.date);
    }
    // Only a cell the user emptied: one whose stored hours could not be read shows empty too, and stays.
    if (cell.hours.IsEmpty() && cell.recNum != 0 && cell.changed) {
        return FTimeActDelete(connection, dayDate(d), int32_t(cell.recNum)) ||
               failSave(kTimecardNotDeleted, dayDate(d));
    }
    return true;
}

bool CTimecardData::SaveTableData() {
    store::TFCoreDataAccess* connection = owner_ ? owner_->Connection() : nullptr;
    if (!connection) {
        return false;
    }
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection);
    NotifyAll(true, NOTIFY_TEJ_TIMECARD_WRITEBEGIN);
    bool written = true;
    for (int32_t r = 0; written && r < rowCount_; ++r) {
        const TimecardTableData& row = rows_[size_t(r)];
        // A change to a row field such as the customer touches each activity in the row, so all
        // its days are visited and writeCell decides for each one.
        if (!row.rowChanged && !row.hoursChanged) {
            continue;
        }
        for (int d = 0; written && d < dayCount_; ++d) {
            written = writeCell(*connection, r, d);
        }
    }
    // One refused write fails the whole save: no level of it commits, so the week stays as it was.
    const store::Error closed =
        store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection, written);
    // Sent after a failed save too, so that listeners who acted on the begin notice also get its
    // end.
    NotifyAll(true, NOTIFY_TEJ_TIMECARD_WRITEDONE);
    // The store's text is taken only if every cell was written; otherwise failSave has already
    // named the date that was refused, and that message is kept.
    if (written && closed.isSet()) {
        saveFailure_ = closed.description();
    }
    return written && !closed.isSet();
}

// Deletes the stored activities behind entries removed from the timecard. The first refusal ends
// the loop, and the transaction is closed as failed. The cache is then kept, so another save can
// try again.
bool CTimecardData::DeleteCachedEntries() {
    store::TFCoreDataAccess* connection = owner_ ? owner_->Connection() : nullptr;
    if (!connection) {
        return true;
    }
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection);
    bool deleted = true;
    for (const CachedEntry& entry : deleted_) {
        if (!FTimeActDelete(*connection, entry.date, int32_t(entry.recNum))) {
            deleted = failSave(kTimecardNotDeleted, entry.date);
            break;
        }
    }
    const store::Error closed =
        store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection, deleted);
    if (deleted && closed.isSet()) {
        saveFailure_ = closed.description();
    }
    // Inside the window's own transaction the cache goes only once that commits (the window empties it).
    if (deleted && !closed.isSet() && connection->transactionNestingLevel() == 0) {
        deleted_.clear();
    }
    return deleted && !closed.isSet();
}

bool CTimecardData::DeleteTableData() {
    // What the timecard showed, for a delete the store refuses.
    const std::vector<TimecardTableData> rows = rows_;
    const int32_t count = rowCount_;
    const TimecardData header = header_;
    const std::vector<CachedEntry> cache = deleted_;
    // A timecard without rows can still have cached deletions from earlier, so those are carried
    // out below in either case.
    bool deleted = rowCount_ == 0 || DeleteRows(0, rowCount_);
    if (deleted) {
        if (owner_) {
            owner_->UpdateNumRows(rowCount_);
            owner_->UpdateFormTotals();
        }
        deleted = DeleteCachedEntries();
    }
    if (!deleted) {
        if (store::TFCoreDataAccess* connection = owner_ ? owner_->Connection() : nullptr) {
            connection->rollback();
        }
        // Removing the rows changes these members together, so they are put back together:
        // rowCount_ must match rows_, and the cache must not list activities that are on show
        // again.
        rows_ = rows;
        rowCount_ = count;
        header_ = header;
        deleted_ = cache;
        if (owner_) {
            owner_->UpdateNumRows(rowCount_);
            owner_->UpdateFormTotals();
        }
    }
    return deleted;
}

// A second call before the restore does nothing, so the first list set aside is not overwritten.
// The flag is needed because that list may itself be empty, which the pointer alone could not tell
// from nothing set aside.
void CTimecardData::SaveTActList() {
    if (!listSetAside_) {
        setAside_ = std::move(list_);
        listSetAside_ = true;
    }
}

void CTimecardData::RestoreTActList() {
    // Whatever list was read in between is destroyed by this move.
    if (listSetAside_) {
        list_ = std::move(setAside_);
        listSetAside_ = false;
    }
}

// ---- Changes made elsewhere -----------------------------------------------------------------------------

bool CTimecardData::drawing() const {
    // Also covers a missing owner, so code behind this check may use owner_ directly.
    return owner_ && !owner_->DisplaySuppressed();
}

bool CTimecardData::inWeek(const FTimeActivityFType& activity) const {
    return activity.employee == header_.employee &&
           DateInRange(activity.date, header_.startDate, header_.endDate);
}

// The row is chosen by AddTimeEntry, searching from row 0, and comes back in used. The activity
// must lie in the week, since the column is worked out from its distance to the start date.
void CTimecardData::placeAndRedraw(const FTimeActivityFType& activity) {
    int32_t used = -1;
    if (!AddTimeEntry(activity, 0, 0, &used, nullptr, 0) || !drawing()) {
        return;
    }
    const int day = DateMinusDate(activity.date, header_.startDate);
    owner_->UpdateTableField(used, gridColumnOf(day));
}

void CTimecardData::clearCellAndRedraw(int32_t row, int day) {
    bool removed = false;
    if (!DeleteTimeEntry(row, day, &removed) || !drawing()) {
        return;
    }
    // When the row itself went, the rows below moved up, so all from here down are redrawn;
    // otherwise one cell is enough. The day's total changes in both cases.
    if (removed) {
        owner_->UpdateTableFromRowDown(row);
    } else {
        owner_->UpdateTableField(row, gridColumnOf(day));
    }
    owner_->UpdateTableFtrField(int16_t(day));
}

void CTimecardData::DeleteTimeEntryAndUpdate(int32_t row, int day) {
    clearCellAndRedraw(row, day);
}

void CTimecardData::TActListInsert(const FTimeActivityFType& activity) {
    if (owner_) {
        owner_->SyncDataWithForm(true);
    }
    // The current cell may hold typed hours that this new activity came from. The branches below
    // make sure those hours end up shown once, in the activity's place, and not a second time in
    // the cell where they were typed.
    const bool hasCurrent = currentRow_ >= 0 && currentDay_ >= 0 && validCell(currentRow_, currentDay_);
    if (inWeek(activity)) {
        if (!hasCurrent) {
            placeAndRedraw(activity);
        } else if (CompareNonDaySpecific(activity, currentRow_)) {
            const int day = DateMinusDate(activity.date, header_.startDate);
            if (day == currentDay_) {
                // Taking over the record number ties the cell to the stored activity: later
                // updates and deletions find it by that number, and a save writes to that record.
                rows_[size_t(currentRow_)].days[day].recNum = uint32_t(activity.recNum);
                SetTimeEntry(currentRow_, day, activity.duration);
                if (drawing()) {
                    owner_->UpdateTableField(currentRow_, gridColumnOf(day));
                }
            } else {
                TimecardDayCell& cell = rows_[size_t(currentRow_)].days[day];
                // A free cell in the same row takes the activity directly. One with a record or
                // hours must not be overwritten, so AddTimeEntry finds another place.
                if (cell.recNum == 0 && cell.hours.IsEmpty()) {
                    cell.recNum = uint32_t(activity.recNum);
                    SetTimeEntry(currentRow_, day, activity.duration);
                    if (drawing()) {
                        owner_->UpdateTableField(currentRow_, gridColumnOf(day));
                    }
                } else {
                    placeAndRedraw(activity);
                }
                // The hours typed in the current cell went with the activity to its own day.
                clearCellAndRedraw(currentRow_, currentDay_);
            }
            clearCurrentCell();
        } else {
            // The activity no longer matches the row it was typed in, so the typed cell is emptied
            // and the activity placed by its own fields. The current cell is forgotten only after
            // the clearing, which needs its row and day.
            clearCellAndRedraw(currentRow_, currentDay_);
            clearCurrentCell();
            placeAndRedraw(activity);
        }
    } else if (hasCurrent) {
        // The activity went to another person or week. Hours without a record are the typed ones
        // and leave with it; a cell that has its own record stays.
        const TimecardDayCell& cell = rows_[size_t(currentRow_)].days[currentDay_];
        if (cell.recNum == 0 && !cell.hours.IsEmpty()) {
            clearCellAndRedraw(currentRow_, currentDay_);
        }
    }
    if (owner_) {
        owner_->SyncDataWithForm(false);
    }
}

void CTimecardData::TActListUpdate(const FTimeActivityFType& activity) {
    if (owner_) {
        owner_->SyncDataWithForm(true);
    }
    size_t cached = 0;
    int32_t row = -1;
    int day = -1;
    // The cache is checked first because a removed entry has no cell to find. A change made
    // elsewhere cancels the pending deletion, and the activity shows again if it still belongs to
    // this week.
    if (FindEntryInDeletedCache(uint32_t(activity.recNum), &cached)) {
        RemoveEntryFromDeletedCache(cached);
        if (inWeek(activity)) {
            placeAndRedraw(activity);
        }
    } else if (FindTimeEntry(&row, &day, uint32_t(activity.recNum))) {
        if (activity.employee != header_.employee) {
            // A new date or different row fields mean another cell, so the entry is taken out and
            // placed afresh. It disappears if the new date is outside the week.
            clearCellAndRedraw(row, day);
        } else if (dayDate(day) != activity.date || !CompareNonDaySpecific(activity, row)) {
            clearCellAndRedraw(row, day);
            if (inWeek(activity)) {
                // Emptiness is compared separately, since an empty duration and a zero one can
                // compare as equal amounts yet differ as entries.
                placeAndRedraw(activity);
            }
        } else if (BalCompare(rows_[size_t(row)].days[day].hours, activity.duration) != 0 ||
                   rows_[size_t(row)].days[day].hours.IsEmpty() != activity.duration.IsEmpty()) {
            if (owner_) {
                owner_->ChangeTableData(activity.duration, row, int16_t(day));
            } else {
                ChangeTimeEntry(row, day, activity.duration);
            }
        }
    } else if (inWeek(activity)) {
        placeAndRedraw(activity);
    }
    if (owner_) {
        owner_->SyncDataWithForm(false);
    }
}

void CTimecardData::TActListDelete(const FTimeActivityFType& activity) {
    if (owner_) {
        owner_->SyncDataWithForm(true);
    }
    int32_t row = -1;
    int day = -1;
    // The record number identifies the cell, so the person is not compared; the date check spares
    // the search for activities outside the week.
    if (DateInRange(activity.date, header_.startDate, header_.endDate) &&
        FindTimeEntry(&row, &day, uint32_t(activity.recNum))) {
        clearCellAndRedraw(row, day);
    }
    if (owner_) {
        owner_->SyncDataWithForm(false);
    }
}

namespace {

// The row's field a list refers to, and its grid column; nullptr for lists the timecard does not show.
int16_t* listField(TimecardTableData& row, int16_t listId, int16_t* column) {
    // Returns the address inside the row so that a merge can change the field in place. The column
    // is set only when a field is returned, and is a plain grid column, not one counted from the
    // first day.
    switch (listId) {
    case kNamesListID:
        *column = 0;
        return &row.customer;
    case kItemsListID:
        *column = 1;
        return &row.serviceItem;
    case kClassesListID:
        *column = 4;
        return &row.proj;
    case kPayrollItemsListID:
        *column = 2;
        return &row.payrollItem;
    default:
        return nullptr;
    }
}

} // namespace

// Rows that used the merged item now refer to its replacement. The rows' change flags are not
// touched here, so the merge by itself doesn't mark them for saving.
void CTimecardData::EdListItemMerged(int16_t listId, int16_t recNum, int16_t into) {
    for (int32_t r = 0; r < rowCount_; ++r) {
        int16_t column = 0;
        int16_t* field = listField(rows_[size_t(r)], listId, &column);
        // Depends on the list alone, so the first row answers for all of them.
        if (!field) {
            return;
        }
        if (*field == recNum) {
            *field = into;
            if (drawing()) {
                owner_->UpdateTableField(r, column);
            }
        }
    }
}

// A deletion is a merge into 0: with customer 12 deleted, each row holding 12 gets 0 and its field
// is redrawn.
void CTimecardData::EdListItemDeleted(int16_t listId, int16_t recNum) {
    EdListItemMerged(listId, recNum, 0);
}

// The reference stays the same and only what the grid shows for it may differ, so the rows are
// redrawn without altering data.
void CTimecardData::EdListItemChanged(int16_t listId, int16_t recNum) {
    for (int32_t r = 0; r < rowCount_; ++r) {
        int16_t column = 0;
        const int16_t* field = listField(rows_[size_t(r)], listId, &column);
        if (!field) {
            return;
        }
        if (*field == recNum && drawing()) {
            owner_->UpdateTableField(r, column);
        }
    }
}
