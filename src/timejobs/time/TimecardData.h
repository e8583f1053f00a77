#pragma once

// The weekly timecard's model: one person's week of time activities as rows, one row per combination of
// customer:job, service item, payroll item, note, class and billing status, each with seven day cells
// that hold at most one activity apiece. It keeps the row, day and week totals by difference, records
// what changed, remembers the stored activities of removed rows until the save deletes them, writes the
// changes back as activities and follows the changes made elsewhere. The window that owns it shows
// everything through the owner's services.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "records/SettingsRecords.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace store {
class TFCoreDataAccess;
}
class TActList;
struct TActListUpdateEntry;

inline constexpr int kTimecardDays = 7;
inline constexpr int32_t kTimecardInitialRows = 15;

// The billing status of a row and of an activity: 0 not billable, 1 billable, 2 billed. The grid edits
// the open row with 1 and 2 exchanged.
inline constexpr uint8_t kTimeNotBillable = 0;
inline constexpr uint8_t kTimeBillable = 1;
inline constexpr uint8_t kTimeBilled = 2;
// Between the row's and the grid's encoding (the exchange is its own inverse).
constexpr uint8_t TimecardGridBillInfo(uint8_t status) {
    return status == kTimeBillable ? kTimeBilled : status == kTimeBilled ? kTimeBillable : status;
}

constexpr BalType TimecardZeroHours() {
    return BalType(0, 0, kBalQty, true, false);
}
constexpr BalType TimecardEmptyHours() {
    BalType b;
    b.SetEmptyQty();
    return b;
}

// The timecard's header; the window's form shows a copy of it.
struct TimecardData {
    int16_t employee = 0;
    DateType startDate;
    DateType endDate;
    QString periodLabel;
    BalType periodTotalHrs = TimecardZeroHours();
    uint8_t changed = 0;
    BalType dayTotalHrs[kTimecardDays] = {TimecardZeroHours(), TimecardZeroHours(), TimecardZeroHours(),
                                          TimecardZeroHours(), TimecardZeroHours(), TimecardZeroHours(),
                                          TimecardZeroHours()};
};

struct TimecardDayCell {
    BalType hours = TimecardEmptyHours(); // empty: no entry
    uint32_t recNum = 0;                  // the activity it shows; 0: not stored yet
    uint8_t changed = 0;
};

// One row of the timecard.
struct TimecardTableData {
    int16_t customer = 0;
    int16_t serviceItem = 0;
    int16_t payrollItem = 0;
    QString actNote = QStringLiteral("");
    int16_t proj = 0;
    uint8_t billInfo = 0;
    BalType itemRecTotalHrs = TimecardZeroHours();
    uint8_t rowChanged = 0;
    uint8_t hoursChanged = 0;
    TimecardDayCell days[kTimecardDays];
};

// What the data asks of the window that owns it.
class TimecardDataOwner {
public:
    virtual ~TimecardDataOwner() = default;
    virtual store::TFCoreDataAccess* Connection() = 0;
    virtual void UpdateNumRows(int32_t count) = 0;
    virtual void DrawTableRow(int32_t row) = 0;
    // Redraws a row and, for a day column (5 ... 11), that day's footer total.
    virtual void UpdateTableField(int32_t row, int16_t column) = 0;
    virtual void UpdateTableFtrField(int16_t day) = 0;
    // Every row from the given one down, and every footer field.
    virtual void UpdateTableFromRowDown(int32_t row) = 0;
    virtual void UpdateFormTotals() = 0;
    // Copies the grid's open row into the data (true) or back.
    virtual void SyncDataWithForm(bool toData) = 0;
    virtual bool DisplaySuppressed() const = 0;
    // Hours changed elsewhere, taken into a cell as a change.
    virtual void ChangeTableData(BalType hours, int32_t row, int16_t day) = 0;
};

// Style bits of placing an activity.
enum TimecardAddEntryStyleTag : int {
    kTimecardAddCopy = 1,        // a new, unsaved entry
    kTimecardAddReplaceRows = 2, // the existing rows go first (reading only)
};

// The grid column of day column 0; the row total's and the billing picture's columns.
inline constexpr int16_t kTimecardFirstDayColumn = 5;
inline constexpr int16_t kTimecardTotalColumn = 12;
inline constexpr int16_t kTimecardBillColumn = 13;

// The period end of the week holding the date: the first day on or after it that falls on the last
// day of the work week (the day before the preference's first day).
DateType PeriodEndForDate(DateType date);
DateType PeriodEndForDate(DateType date, int16_t firstDayOfWorkWeek);

class CTimecardData {
public:
    CTimecardData();
    ~CTimecardData();
    CTimecardData(const CTimecardData&) = delete;
    CTimecardData& operator=(const CTimecardData&) = delete;

    bool Initialize(TimecardDataOwner* owner, int dayCount);
    bool Initialize(TimecardDataOwner* owner, int16_t person, DateType periodEnd, int dayCount);
    void ChangeEmployee(int16_t person);
    // A row's customer: billing needs one, so a row without a customer is not billable, and a row that
    // gets its first customer takes the person's billing status of new rows. The row's new status.
    uint8_t ChangeCustomer(int32_t row, int16_t customer);
    // Puts the period end and its start into the header.
    void SetPeriodEnd(DateType periodEnd);

    // ---- Cells and rows
    bool SetTimeEntry(int32_t row, int day, BalType hours);
    bool ChangeTimeEntry(int32_t row, int day, BalType hours);
    bool ChangePayrollItem(int32_t row, int16_t payrollItem);
    bool ChangeNoteText(int32_t row, const QString& text);
    void ChangeNonTimeRowData(int32_t row, const FTimeActivityFType& activity);
    void MarkRowDirty(int32_t row);
    uint8_t SetNextBillState(int32_t row);
    bool InsertRows(int32_t row, int32_t count);
    bool DeleteRows(int32_t row, int32_t count);
    bool ExpandTable(int32_t count);
    bool DeleteTimeEntry(int32_t row, int day, bool* rowRemoved);
    bool AddTimeEntry(const FTimeActivityFType& activity, int32_t dayShift, int style, int32_t* rowUsed,
                      bool* rowAppended, int32_t firstRow = 0);
    bool AddTimeEntry(const FTimeActivityFType& activity, int32_t dayShift, int style) {
        return AddTimeEntry(activity, dayShift, style, nullptr, nullptr);
    }
    bool FindTimeEntry(int32_t* row, int* day, uint32_t recNum) const;
    // Row to the grid's open row and back, converting the billing status.
    void GetStrings(int32_t row, TimecardTableData& grid) const;
    void PutStrings(int32_t row, const TimecardTableData& grid);
    void ClearTableData();
    void InitTableData();
    void GetHdrData(TimecardData& out) const { out = header_; }
    void InitRowData(int32_t row);
    void CheckData() {}
    void CheckRowData(int32_t) {}

    // ---- Questions
    bool RowIsEmpty(int32_t row) const;
    bool HasNonEmptyRow() const;
    bool RowHasNonDaySpecificData(int32_t row) const;
    bool RowHasNonEmptyEntry(int32_t row, int* firstDay) const;
    bool RowWithNoDuration(int32_t row) const;
    bool HasRowWithNoDuration() const;
    bool HasBilledRow() const;
    bool CompareNonDaySpecific(const FTimeActivityFType& activity, int32_t row) const;
    bool CompareAll(const FTimeActivityFType& activity, int32_t row, int day) const;
    bool IsDirtyEntry(int32_t row, int day) const;
    bool RowHasTrulyDirtyEntry(int32_t row) const;
    bool ShouldWrite(int32_t row, int day) const;
    bool IsDirty(bool countRowsWithoutHours);
    bool IsValid(int32_t* row, int* day, int* code) const;
    int IsInvalidEntry(int32_t row, int day) const;
    // The grid's open row (billable is 2 there): hours, billable and no customer:job or service item
    // make it invalid; with warn the user is told.
    bool ValidateFormRowData(const TimecardTableData& grid, bool warn, bool* invalid) const;
    BalType GetEntryDuration(uint32_t recNum) const;
    // The single-activity editor's start for a grid cell.
    void GetActivityData(int32_t row, int16_t column, FTimeActivityFType& data, uint32_t* recNum) const;
    // The deleted-entry cache.
    void DeleteCacheEmpty() { deleted_.clear(); }
    bool FindEntryInDeletedCache(uint32_t recNum, size_t* position) const;
    void RemoveEntryFromDeletedCache(size_t position);

    // ---- Reading and writing
    bool PopulateTActList(store::TFCoreDataAccess& connection, int32_t weekShift);
    bool ReadTableData(int32_t weekShift, int style, int32_t* activityCount);
    // False when a write, a delete or a commit of the save failed: nothing of it is stored (the caller's
    // transaction must end without commit), the rows, their flags and the removed rows' cache stay, and
    // saveFailure() says what failed.
    bool SaveChanges();
    const QString& saveFailure() const { return saveFailure_; }
    bool SaveTableData();
    bool DeleteCachedEntries();
    bool DeleteTableData();
    void SaveTActList();
    void RestoreTActList();
    TActList* LiveList() const { return list_.get(); }

    // ---- Keeping current
    void TActListInsert(const FTimeActivityFType& activity);
    void TActListUpdate(const FTimeActivityFType& activity);
    void TActListDelete(const FTimeActivityFType& activity);
    void DeleteTimeEntryAndUpdate(int32_t row, int day);
    void EdListItemMerged(int16_t listId, int16_t recNum, int16_t into);
    void EdListItemDeleted(int16_t listId, int16_t recNum);
    void EdListItemChanged(int16_t listId, int16_t recNum);

    // ---- State
    const TimecardData& header() const { return header_; }
    TimecardData& header() { return header_; }
    int32_t rowCount() const { return rowCount_; }
    int32_t capacity() const { return int32_t(rows_.size()); }
    const TimecardTableData& row(int32_t r) const { return rows_[size_t(r)]; }
    TimecardTableData& row(int32_t r) { return rows_[size_t(r)]; }
    const TimecardTableData& emptyRow() const { return empty_; }
    int dayCount() const { return dayCount_; }
    DateType dayDate(int day) const { return DateAdd(header_.startDate, day); }
    int32_t currentRow() const { return currentRow_; }
    int currentDay() const { return currentDay_; }
    void setCurrentCell(int32_t row, int day) {
        currentRow_ = row;
        currentDay_ = day;
    }
    void clearCurrentCell() { setCurrentCell(-1, -1); }
    struct CachedEntry {
        uint32_t recNum = 0;
        DateType date;
    };
    const std::vector<CachedEntry>& deletedCache() const { return deleted_; }

private:
    bool validCell(int32_t row, int day) const;
    // Writes or deletes one cell's activity as the save needs; false (with the reason) when the store
    // refused.
    bool writeCell(store::TFCoreDataAccess& connection, int32_t row, int day);
    bool failSave(int16_t reason, DateType date);
    bool keysEqual(const TimecardTableData& a, const TimecardTableData& b) const;
    bool inWeek(const FTimeActivityFType& activity) const;
    // Places the activity from row 0 and redraws what it used.
    void placeAndRedraw(const FTimeActivityFType& activity);
    void clearCellAndRedraw(int32_t row, int day);
    bool drawing() const;
    const FTimeActivityFType* liveActivity(uint32_t recNum) const;
    void dropLiveList();

    TimecardDataOwner* owner_ = nullptr;
    int dayCount_ = kTimecardDays;
    TimecardData header_;
    int32_t rowCount_ = 0;
    int32_t currentRow_ = -1;
    int currentDay_ = -1;
    std::vector<TimecardTableData> rows_;
    TimecardTableData empty_;
    // The status a row takes with its first customer: billable for a person who is not a vendor.
    uint8_t customerBillInfo_ = kTimeBillable;
    std::unique_ptr<TActList> list_;
    std::unique_ptr<TActList> setAside_;
    bool listSetAside_ = false;
    std::vector<CachedEntry> deleted_;
    QString saveFailure_;
};
