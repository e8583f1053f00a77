// The timecard's rows, cells and totals; reading, saving and following outside changes are in
// TimecardStore.cpp.

#include "timejobs/time/TimecardData.h"

#include "prefs/Prefs.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "timejobs/time/TimeEntryChecks.h"

#include <algorithm>
#include <new>

namespace {

// Keeps one week as a block of rows with a cell per day, plus running totals per row, per day and
// for the period. Hours enter through SetTimeEntry, which moves the three totals by the same
// difference, and leave through it or DeleteRows. Change flags on cell, row and header mark
// candidates, and a comparison with the stored activity then decides whether a cell really
// differs. Records of deleted rows are remembered with their dates, and the owner is told when the
// row count changes through single activities or a clear.
constexpr int kRowIncrement = 15;

// The status never written (3) reads as not billable.
uint8_t statusOf(const FTimeActivityFType& activity) {
    const int16_t status = TActStatus(activity.bits);
    return status == 3 ? kTimeNotBillable : uint8_t(status);
}

// Empty equals only empty, so a cell with zero hours differs from one with none. Two filled values
// must match exactly in flags and magnitude.
bool hoursEqual(BalType a, BalType b) {
    if (a.IsEmpty() || b.IsEmpty()) {
        return a.IsEmpty() == b.IsEmpty();
    }
    return a.FlagWord() == b.FlagWord() && a.Magnitude() == b.Magnitude();
}

} // namespace

DateType PeriodEndForDate(DateType date, int16_t firstDayOfWorkWeek) {
    const int w = DayOfWeek(date);
    const int f = std::clamp<int>(firstDayOfWorkWeek, 0, 6);
    // The period ends on the day before the first day of the week, wrapping from 0 to 6. The
    // result is never earlier than the date: with first day 1, last is 0, and a date on weekday 3
    // moves 0 - 3 + 7 = 4 days forward.
    const int last = f == 0 ? 6 : f - 1;
    if (w == last) {
        return date;
    }
    return DateAdd(date, w < last ? last - w : last - w + 7);
}

DateType PeriodEndForDate(DateType date) {
    const Prefs* prefs = PrefGetPref();
    // Without preferences the week starts on day 0 and so ends on day 6.
    return PeriodEndForDate(date, prefs ? prefs->firstDayOfWorkWeek() : 0);
}

// Resets the sheet to the current week without a person. The order counts: the day count must
// stand before the period is set, and the empty row before the rows are filled from it. False
// means there was no memory for the rows.
bool CTimecardData::Initialize(TimecardDataOwner* owner, int dayCount) {
    owner_ = owner;
    dayCount_ = std::clamp(dayCount, 1, kTimecardDays);
    rowCount_ = 0;
    clearCurrentCell();
    empty_ = TimecardTableData();
    // The empty row has no customer, so it is not billable.
    empty_.billInfo = kTimeNotBillable;
    customerBillInfo_ = kTimeBillable;
    header_ = TimecardData();
    SetPeriodEnd(PeriodEndForDate(GetSystemDate()));
    try {
        rows_.assign(size_t(kTimecardInitialRows), empty_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The fresh header's totals are set to zero hours here, so that later differences are added to
    // a number.
    InitTableData();
    dropLiveList();
    return true;
}

bool CTimecardData::Initialize(TimecardDataOwner* owner, int16_t person, DateType periodEnd, int dayCount) {
    // The general setup has to run first, because it replaces the header and would wipe out the
    // person and period set below.
    if (!Initialize(owner, dayCount)) {
        return false;
    }
    ChangeEmployee(person);
    SetPeriodEnd(periodEnd);
    return true;
}

void CTimecardData::SetPeriodEnd(DateType periodEnd) {
    header_.endDate = periodEnd;
    // Both ends count as days of the period: with 7 days and an end on the 21st, the start is the
    // 15th.
    header_.startDate = DateSub(periodEnd, dayCount_ - 1);
}

void CTimecardData::ChangeEmployee(int16_t person) {
    header_.employee = person;
    // This is the status a row takes when it receives its first customer. Without a person, or
    // with a vendor, it is not billable.
    customerBillInfo_ = person != 0 && !TimeNameIsVendor(person) ? kTimeBillable : kTimeNotBillable;
}

// Returns the row's resulting status in data's encoding, so the caller can update the grid. A row
// out of range changes nothing and reads as not billable.
uint8_t CTimecardData::ChangeCustomer(int32_t row, int16_t customer) {
    if (row < 0 || row >= rowCount_) {
        return kTimeNotBillable;
    }
    TimecardTableData& r = rows_[size_t(row)];
    // Losing the customer makes a billable row not billable, while a billed row keeps its status.
    // Only the first customer brings in the default; going from one customer to another leaves the
    // status alone.
    if (customer == 0 && r.billInfo == kTimeBillable) {
        r.billInfo = kTimeNotBillable;
    } else if (customer != 0 && r.customer == 0 && r.billInfo == kTimeNotBillable) {
        r.billInfo = customerBillInfo_;
    }
    r.customer = customer;
    return r.billInfo;
}

bool CTimecardData::validCell(int32_t row, int day) const {
    return row >= 0 && row < rowCount_ && day >= 0 && day < dayCount_;
}

// Changes the hours and totals without setting change flags, so reading stored activities does not
// make the sheet look edited. False means the cell is out of range or was empty and stays so.
bool CTimecardData::SetTimeEntry(int32_t row, int day, BalType hours) {
    if (!validCell(row, day)) {
        return false;
    }
    TimecardTableData& r = rows_[size_t(row)];
    TimecardDayCell& cell = r.days[day];
    const BalType old = cell.hours;
    if (hours.IsEmpty() && old.IsEmpty()) {
        return false;
    }
    BalType difference;
    if (hours.IsEmpty()) {
        difference = BalNegate(old);
    } else if (old.IsEmpty()) {
        difference = hours;
    } else {
        difference = BalSubtract(hours, old);
    }
    difference.ClearEmpty();
    // The same difference goes to period, day and row, so each total remains the sum of its cells:
    // 8 hours replaced by 6 adds -2 to all three.
    header_.periodTotalHrs = BalAdd(header_.periodTotalHrs, difference);
    header_.dayTotalHrs[day] = BalAdd(header_.dayTotalHrs[day], difference);
    r.itemRecTotalHrs = BalAdd(r.itemRecTotalHrs, difference);
    cell.hours = hours;
    return true;
}

bool CTimecardData::ChangeTimeEntry(int32_t row, int day, BalType hours) {
    if (!SetTimeEntry(row, day, hours)) {
        return false;
    }
    TimecardTableData& r = rows_[size_t(row)];
    // The flags are needed on all three levels. IsValid and IsDirty skip unflagged rows and return
    // early on an unflagged header, so a missing one would hide the edit.
    r.days[day].changed = 1;
    r.hoursChanged = 1;
    header_.changed = 1;
    return true;
}

void CTimecardData::MarkRowDirty(int32_t row) {
    if (row < 0 || row >= rowCount_) {
        return;
    }
    // The row flag makes each filled cell of the row a candidate for writing, because customer,
    // item and note are part of every activity in it.
    rows_[size_t(row)].rowChanged = 1;
    header_.changed = 1;
}

bool CTimecardData::ChangePayrollItem(int32_t row, int16_t payrollItem) {
    if (row < 0 || row >= rowCount_) {
        return false;
    }
    rows_[size_t(row)].payrollItem = payrollItem;
    MarkRowDirty(row);
    return true;
}

// Sets the text only. The caller has to mark the row, unlike with ChangePayrollItem, which does so
// itself.
bool CTimecardData::ChangeNoteText(int32_t row, const QString& text) {
    if (row < 0 || row >= rowCount_) {
        return false;
    }
    rows_[size_t(row)].actNote = text;
    return true;
}

// Takes over the fields a row shares across its days but neither hours nor payroll item, and sets
// no change flag.
void CTimecardData::ChangeNonTimeRowData(int32_t row, const FTimeActivityFType& activity) {
    if (row < 0 || row >= rowCount_) {
        return;
    }
    TimecardTableData& r = rows_[size_t(row)];
    r.customer = activity.job;
    r.serviceItem = activity.item;
    r.proj = activity.proj;
    r.billInfo = statusOf(activity);
    r.actNote = activity.actNote;
}

uint8_t CTimecardData::SetNextBillState(int32_t row) {
    if (row < 0 || row >= rowCount_) {
        return 0;
    }
    uint8_t& status = rows_[size_t(row)].billInfo;
    // Toggles between two states: billable becomes not billable, and both billed and not billable
    // become billable. A billed row therefore does not return to billed.
    status = status != kTimeBillable ? kTimeBillable : kTimeNotBillable;
    return status;
}

bool CTimecardData::ExpandTable(int32_t count) {
    try {
        // Grows by at least 15 rows, so adding single rows does not reallocate each time: a count
        // of 3 adds 15, a count of 20 adds 20. If memory runs out the existing rows remain as they
        // were.
        rows_.resize(rows_.size() + size_t(std::max(kRowIncrement, count)), empty_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CTimecardData::InsertRows(int32_t row, int32_t count) {
    // A row equal to the row count is allowed and appends at the end.
    if (count <= 0 || row < 0 || row > rowCount_) {
        return false;
    }
    // Growing already at equality keeps a spare empty row behind the used ones: with capacity 15
    // and 14 rows, adding one expands first.
    if (rowCount_ + count >= capacity() && !ExpandTable(count)) {
        return false;
    }
    // Taken after the expansion, since resizing can move the rows and leave earlier iterators
    // invalid.
    const auto at = rows_.begin() + row;
    // The ranges overlap, so the move starts from the back. Inserting 2 rows at row 1 of 4 moves
    // rows 1 to 3 to places 3 to 5, and rows 1 and 2 are then emptied.
    std::move_backward(at, rows_.begin() + rowCount_, rows_.begin() + rowCount_ + count);
    std::fill(at, at + count, empty_);
    rowCount_ += count;
    return true;
}

bool CTimecardData::DeleteRows(int32_t row, int32_t count) {
    if (row < 0 || row >= rowCount_ || count <= 0) {
        return false;
    }
    // A count reaching past the end is cut to the rows that exist.
    count = std::min(count, rowCount_ - row);
    for (int32_t r = row; r < row + count; ++r) {
        for (int d = 0; d < dayCount_; ++d) {
            const TimecardDayCell& cell = rows_[size_t(r)].days[d];
            if (cell.recNum != 0) {
                // Cells with a stored record are noted with their date, since the row that held
                // them is gone afterwards. The header's change flag is not set, so this list is
                // what tells IsDirty about the deletion.
                deleted_.push_back({cell.recNum, dayDate(d)});
            }
            if (!cell.hours.IsEmpty()) {
                header_.dayTotalHrs[d] = BalSubtract(header_.dayTotalHrs[d], cell.hours);
                header_.periodTotalHrs = BalSubtract(header_.periodTotalHrs, cell.hours);
            }
        }
    }
    std::move(rows_.begin() + row + count, rows_.begin() + rowCount_, rows_.begin() + row);
    // Rows behind the used ones have to be empty, because GetStrings can read them. Deleting 2
    // rows at row 1 of 6 moves rows 3 to 5 to places 1 to 3 and clears rows 4 and 5.
    std::fill(rows_.begin() + rowCount_ - count, rows_.begin() + rowCount_, empty_);
    rowCount_ -= count;
    return true;
}

bool CTimecardData::DeleteTimeEntry(int32_t row, int day, bool* rowRemoved) {
    if (rowRemoved) {
        *rowRemoved = false;
    }
    if (!validCell(row, day)) {
        return false;
    }
    TimecardTableData& r = rows_[size_t(row)];
    // The record number goes first, so that DeleteRows below does not list the record for
    // deletion. The hours go through SetTimeEntry, which corrects the totals without marking an
    // edit.
    r.days[day].recNum = 0;
    SetTimeEntry(row, day, TimecardEmptyHours());
    const bool anything = std::any_of(r.days, r.days + dayCount_, [](const TimecardDayCell& c) {
        return c.recNum != 0 || !c.hours.IsEmpty();
    });
    // A row left with neither records nor hours is removed, even if its customer or note is
    // filled.
    if (!anything) {
        DeleteRows(row, 1);
        if (owner_) {
            owner_->UpdateNumRows(rowCount_);
        }
        if (rowRemoved) {
            *rowRemoved = true;
        }
    }
    return true;
}

// Places an activity in the first row from firstRow on with the same fields and a free cell that
// day, otherwise in an empty last row or a new one. False means its date is outside the week or no
// row could be added.
bool CTimecardData::AddTimeEntry(const FTimeActivityFType& activity, int32_t dayShift, int style,
                                 int32_t* rowUsed, bool* rowAppended, int32_t firstRow) {
    if (rowAppended) {
        *rowAppended = false;
    }
    // Counts back from the period end: with 7 days, an end on the 21st and a shifted date on the
    // 18th, the day is 7 - 1 - 3 = 3.
    const int day = dayCount_ - 1 - DateMinusDate(header_.endDate, DateAdd(activity.date, dayShift));
    if (day < 0 || day >= dayCount_) {
        return false;
    }
    const bool copy = (style & kTimecardAddCopy) != 0;
    // A copy gets no record number and is entered as an edit, so it will be stored as a new
    // activity. A stored activity keeps its number and sets no flag.
    const uint32_t recNum = copy ? 0 : uint32_t(activity.recNum);
    const auto fill = [&](int32_t r) {
        rows_[size_t(r)].days[day].recNum = recNum;
        copy ? ChangeTimeEntry(r, day, activity.duration) : SetTimeEntry(r, day, activity.duration);
    };
    for (int32_t r = std::max(firstRow, 0); r < rowCount_; ++r) {
        const TimecardDayCell& cell = rows_[size_t(r)].days[day];
        // The cell must be free of both record and hours, so two activities with equal fields on
        // one day end up in separate rows.
        if (cell.recNum == 0 && cell.hours.IsEmpty() && CompareNonDaySpecific(activity, r)) {
            fill(r);
            if (rowUsed) {
                *rowUsed = r;
            }
            if (owner_) {
                owner_->UpdateNumRows(rowCount_);
            }
            return true;
        }
    }
    int32_t r = rowCount_ - 1;
    if (rowCount_ == 0 || !RowIsEmpty(r)) {
        if (!InsertRows(rowCount_, 1)) {
            return false;
        }
        r = rowCount_ - 1;
        if (rowAppended) {
            *rowAppended = true;
        }
    }
    // The reference is taken only now, because InsertRows may have reallocated the rows.
    TimecardTableData& target = rows_[size_t(r)];
    target.customer = activity.job;
    target.serviceItem = activity.item;
    target.payrollItem = activity.pItem;
    target.proj = activity.proj;
    target.billInfo = statusOf(activity);
    target.actNote = activity.actNote;
    fill(r);
    if (rowUsed) {
        *rowUsed = r;
    }
    if (owner_) {
        owner_->UpdateNumRows(rowCount_);
    }
    return true;
}

bool CTimecardData::FindTimeEntry(int32_t* row, int* day, uint32_t recNum) const {
    // Zero marks a cell without a stored record, so searching for it would hit an arbitrary
    // unsaved cell.
    if (recNum == 0) {
        return false;
    }
    for (int32_t r = 0; r < rowCount_; ++r) {
        for (int d = 0; d < dayCount_; ++d) {
            if (rows_[size_t(r)].days[d].recNum == recNum) {
                if (row) {
                    *row = r;
                }
                if (day) {
                    *day = d;
                }
                return true;
            }
        }
    }
    return false;
}

void CTimecardData::GetStrings(int32_t row, TimecardTableData& grid) const {
    // The limit is the capacity and not the row count, so the grid can fetch the empty row below
    // the last used one.
    if (row < 0 || row >= capacity()) {
        return;
    }
    grid = rows_[size_t(row)];
    grid.billInfo = TimecardGridBillInfo(grid.billInfo);
}

void CTimecardData::PutStrings(int32_t row, const TimecardTableData& grid) {
    if (row < 0 || row >= capacity()) {
        return;
    }
    rows_[size_t(row)] = grid;
    // The mapping used in GetStrings is applied again to get back to data's encoding, which works
    // only as long as applying it twice restores the value.
    rows_[size_t(row)].billInfo = TimecardGridBillInfo(grid.billInfo);
}

// Empties the rows but keeps their capacity, the person, the week and the remembered deletions.
void CTimecardData::InitTableData() {
    std::fill(rows_.begin(), rows_.end(), empty_);
    for (BalType& total : header_.dayTotalHrs) {
        total = TimecardZeroHours();
    }
    header_.periodTotalHrs = TimecardZeroHours();
    header_.changed = 0;
    rowCount_ = 0;
}

void CTimecardData::ClearTableData() {
    DeleteCacheEmpty();
    InitTableData();
    if (owner_) {
        owner_->UpdateNumRows(0);
    }
}

void CTimecardData::InitRowData(int32_t row) {
    if (row >= 0 && row < capacity()) {
        rows_[size_t(row)] = empty_;
    }
}

bool CTimecardData::keysEqual(const TimecardTableData& a, const TimecardTableData& b) const {
    return a.customer == b.customer && a.serviceItem == b.serviceItem && a.payrollItem == b.payrollItem &&
           a.actNote == b.actNote && a.proj == b.proj && a.billInfo == b.billInfo;
}

bool CTimecardData::RowIsEmpty(int32_t row) const {
    if (row < 0 || row >= capacity()) {
        return false;
    }
    const TimecardTableData& r = rows_[size_t(row)];
    // A set change flag is enough to make a row count as filled, so a row that was edited and then
    // cleared is not empty. A row out of range is not empty either.
    if (!keysEqual(r, empty_) || r.rowChanged || r.hoursChanged ||
        !hoursEqual(r.itemRecTotalHrs, empty_.itemRecTotalHrs)) {
        return false;
    }
    return std::all_of(r.days, r.days + dayCount_, [](const TimecardDayCell& c) {
        return c.recNum == 0 && c.hours.IsEmpty() && !c.changed;
    });
}

bool CTimecardData::HasNonEmptyRow() const {
    for (int32_t r = 0; r < rowCount_; ++r) {
        if (!RowIsEmpty(r)) {
            return true;
        }
    }
    return false;
}

bool CTimecardData::RowHasNonDaySpecificData(int32_t row) const {
    return row >= 0 && row < rowCount_ && !keysEqual(rows_[size_t(row)], empty_);
}

bool CTimecardData::RowHasNonEmptyEntry(int32_t row, int* firstDay) const {
    if (row < 0 || row >= rowCount_) {
        return false;
    }
    for (int d = 0; d < dayCount_; ++d) {
        if (!rows_[size_t(row)].days[d].hours.IsEmpty()) {
            if (firstDay) {
                *firstDay = d;
            }
            return true;
        }
    }
    return false;
}

bool CTimecardData::RowWithNoDuration(int32_t row) const {
    // A row out of range also counts as having no hours.
    return !RowHasNonEmptyEntry(row, nullptr);
}

bool CTimecardData::HasRowWithNoDuration() const {
    if (!header_.changed) {
        return false;
    }
    for (int32_t r = 0; r < rowCount_; ++r) {
        const TimecardTableData& row = rows_[size_t(r)];
        // Only rows touched since loading are considered, so an untouched row does not bring up
        // the question before saving.
        if ((row.rowChanged || row.hoursChanged) && RowWithNoDuration(r)) {
            return true;
        }
    }
    return false;
}

bool CTimecardData::HasBilledRow() const {
    for (int32_t r = 0; r < rowCount_; ++r) {
        if (rows_[size_t(r)].billInfo == kTimeBilled) {
            return true;
        }
    }
    return false;
}

bool CTimecardData::CompareNonDaySpecific(const FTimeActivityFType& activity, int32_t row) const {
    if (row < 0 || row >= rowCount_) {
        return false;
    }
    const TimecardTableData& r = rows_[size_t(row)];
    // The status goes through statusOf, so an activity with the unwritten status still matches a
    // row that shows it as not billable.
    return activity.job == r.customer && activity.item == r.serviceItem && activity.pItem == r.payrollItem &&
           activity.proj == r.proj && statusOf(activity) == r.billInfo && activity.actNote == r.actNote;
}

bool CTimecardData::CompareAll(const FTimeActivityFType& activity, int32_t row, int day) const {
    if (!validCell(row, day) || !CompareNonDaySpecific(activity, row)) {
        return false;
    }
    const TimecardDayCell& cell = rows_[size_t(row)].days[day];
    return cell.recNum == uint32_t(activity.recNum) && hoursEqual(cell.hours, activity.duration);
}

// Without a record, any hours make the cell unsaved. With one, the cell is compared with the live
// activity, so changing 8 to 6 and back to 8 is not dirty; an activity missing from the live list
// is.
bool CTimecardData::IsDirtyEntry(int32_t row, int day) const {
    if (!validCell(row, day)) {
        return false;
    }
    const TimecardDayCell& cell = rows_[size_t(row)].days[day];
    if (cell.recNum == 0) {
        return !cell.hours.IsEmpty();
    }
    const FTimeActivityFType* stored = liveActivity(cell.recNum);
    return !stored || !CompareAll(*stored, row, day);
}

bool CTimecardData::RowHasTrulyDirtyEntry(int32_t row) const {
    if (row < 0 || row >= rowCount_) {
        return false;
    }
    const TimecardTableData& r = rows_[size_t(row)];
    for (int d = 0; d < dayCount_; ++d) {
        // The flags are tested first, which spares untouched cells the lookup of their stored
        // activity.
        if ((r.rowChanged || r.days[d].changed) && IsDirtyEntry(row, d)) {
            return true;
        }
    }
    return false;
}

bool CTimecardData::ShouldWrite(int32_t row, int day) const {
    if (!validCell(row, day)) {
        return false;
    }
    const TimecardTableData& r = rows_[size_t(row)];
    // A cell emptied by the user is dirty but fails here for lack of hours, so this test covers
    // only cells to be written, not stored ones to be removed.
    return !r.days[day].hours.IsEmpty() && (r.rowChanged || r.days[day].changed) && IsDirtyEntry(row, day);
}

bool CTimecardData::IsDirty(bool countRowsWithoutHours) {
    if (owner_) {
        // The open row has to reach data first, or the latest typing would be overlooked.
        owner_->SyncDataWithForm(true);
    }
    // Tested before the header flag, which DeleteRows leaves alone; otherwise a sheet with nothing
    // but deleted rows would pass for unchanged.
    if (!deleted_.empty()) {
        return true;
    }
    if (!header_.changed) {
        return false;
    }
    for (int32_t r = 0; r < rowCount_; ++r) {
        const TimecardTableData& row = rows_[size_t(r)];
        if (!row.rowChanged && !row.hoursChanged) {
            continue;
        }
        if (RowHasTrulyDirtyEntry(r)) {
            return true;
        }
        if (countRowsWithoutHours && RowHasNonDaySpecificData(r) && RowWithNoDuration(r)) {
            return true;
        }
    }
    return false;
}

// Only billable cells with hours are checked. 1 means the customer or service item is missing, 5
// that the person is a vendor, 0 that there is no objection; the missing fields are reported
// first.
int CTimecardData::IsInvalidEntry(int32_t row, int day) const {
    if (!validCell(row, day)) {
        return 0;
    }
    const TimecardTableData& r = rows_[size_t(row)];
    if (r.days[day].hours.IsEmpty() || r.billInfo != kTimeBillable) {
        return 0;
    }
    if (r.customer == 0 || r.serviceItem == 0) {
        return 1;
    }
    if (TimeNameIsVendor(header_.employee)) {
        return 5;
    }
    return 0;
}

// Reports the first objection, row by row and day by day. Cells equal to their stored activity are
// passed over, so old entries do not block a save. The outputs are written only when the result is
// false.
bool CTimecardData::IsValid(int32_t* row, int* day, int* code) const {
    if (!header_.changed) {
        return true;
    }
    for (int32_t r = 0; r < rowCount_; ++r) {
        const TimecardTableData& tr = rows_[size_t(r)];
        if (!tr.rowChanged && !tr.hoursChanged) {
            continue;
        }
        for (int d = 0; d < dayCount_; ++d) {
            if (!(tr.rowChanged || tr.days[d].changed) || !IsDirtyEntry(r, d)) {
                continue;
            }
            if (const int c = IsInvalidEntry(r, d); c != 0) {
                if (row) {
                    *row = r;
                }
                if (day) {
                    *day = d;
                }
                if (code) {
                    *code = c;
                }
                return false;
            }
        }
    }
    return true;
}

bool CTimecardData::ValidateFormRowData(const TimecardTableData& grid, bool warn, bool* invalid) const {
    const bool hours = std::any_of(grid.days, grid.days + dayCount_,
                                   [](const TimecardDayCell& c) { return !c.hours.IsEmpty(); });
    // The row comes in the grid's encoding, where the billed constant stands for billable. The
    // rule is thus the one for missing fields in IsInvalidEntry, applied before the row reaches
    // data.
    const bool bad = hours && grid.billInfo == kTimeBilled && (grid.customer == 0 || grid.serviceItem == 0);
    if (bad && warn) {
        TimeWarnMessage(58, 0);
    }
    if (invalid) {
        *invalid = bad;
    }
    return !bad;
}

// Builds an activity from a cell. A bad row or column gives defaults with the person and the
// week's first day; a column that is not a day adds the row's fields but leaves the record number
// at 0.
void CTimecardData::GetActivityData(int32_t row, int16_t column, FTimeActivityFType& data,
                                    uint32_t* recNum) const {
    data = FTimeActivityFType();
    data.date = header_.startDate;
    TActSetStatus(data.bits, kTimeBillable);
    data.actNote = QStringLiteral("");
    data.employee = header_.employee;
    if (recNum) {
        *recNum = 0;
    }
    if (row < 0 || row >= rowCount_ || column < 0 || column > kTimecardTotalColumn) {
        return;
    }
    const TimecardTableData& r = rows_[size_t(row)];
    data.job = r.customer;
    data.item = r.serviceItem;
    data.pItem = r.payrollItem;
    data.actNote = r.actNote;
    data.proj = r.proj;
    TActSetStatus(data.bits, r.billInfo);
    const int day = column - kTimecardFirstDayColumn;
    if (day >= 0 && day < dayCount_) {
        data.date = dayDate(day);
        data.duration = r.days[day].hours;
        data.recNum = int32_t(r.days[day].recNum);
        if (recNum) {
            *recNum = r.days[day].recNum;
        }
    }
}

bool CTimecardData::FindEntryInDeletedCache(uint32_t recNum, size_t* position) const {
    for (size_t i = 0; i < deleted_.size(); ++i) {
        if (deleted_[i].recNum == recNum) {
            if (position) {
                *position = i;
            }
            return true;
        }
    }
    return false;
}

// Later entries move down by one, so a position found earlier for another record may no longer fit
// afterwards.
void CTimecardData::RemoveEntryFromDeletedCache(size_t position) {
    if (position < deleted_.size()) {
        deleted_.erase(deleted_.begin() + std::ptrdiff_t(position));
    }
}
