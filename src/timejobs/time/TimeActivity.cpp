/*
 * Edits one time activity: two copies of it are held, the values being edited (current_) and the
 * baseline they are compared with (saved_), plus a parked request for what to show next
 * (pending_). Opening, reloading and stepping to a neighbour all fill pending_ through
 * SetGetDataInfo; GetData later moves it into the two copies and resets it. Write sends current_
 * to the store, and the written and deleted notices bring the editor back in line with it. Editors
 * are registered in a shared list, which TimeActivityEdit searches for a window to reuse.
 */
#include "timejobs/time/TimeActivity.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/WinGlue.h"
#include "core/base/AlertSounds.h"
#include "core/base/Messages.h"
#include "core/base/Undo.h"
#include "forms/FormWin.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "timejobs/time/TimeEntryChecks.h"

#include <algorithm>

namespace {

constexpr int16_t kQuestions = 2300;
// Message numbers within this editor: the kWarn values go to TimeWarnMessage, while the title and
// text numbers below go with kQuestions to the confirm and save questions.
constexpr int16_t kWarnTooLong = 26, kWarnNoWorker = 29, kWarnNoDate = 30, kWarnNoDuration = 32,
                  kWarnBillableNeedsJobAndItem = 34, kWarnNoPayItem = 37, kWarnVendorBillable = 48;
constexpr int16_t kSaveTitle = 1, kSaveText = 18, kBilledTitle = 14, kBilledSaveText = 21,
                  kBilledUncheckText = 22;
constexpr int16_t kMenuRevert = 110, kMenuNew = 116, kMenuNotes = 119, kMenuDelete = 117;
constexpr int16_t kNewTitle = 208, kDeleteTitle = 209;

// Holds plain pointers and owns nothing. An editor has to be taken out with TimeActivityForget
// before it is destroyed, or later walks over the list would touch a dead object.
std::vector<TimeActivity*>& editors() {
    static std::vector<TimeActivity*> list;
    return list;
}

// With no modal-window service installed the answer is false, so the menu commands stay available.
bool modalUp() {
    const auto& up = menuCommandServices().modalWindowIsUp;
    return up && up();
}

// The record number is not carried over; callers keep it beside the data, in recNum_ or
// pending_.recNum.
TimeActivityDataType fromRecord(const FTimeActivityFType& record) {
    TimeActivityDataType data;
    TimeActivityFTimeActToTimeAct(record, data);
    return data;
}

// The note is left out because IsDirty compares it by itself. The billable and billed flags are
// not compared either: a change of status shows through bits, which is why FldDataChanged has to
// keep bits in step with the flags.
bool sameFields(const TimeActivityDataType& a, const TimeActivityDataType& b) {
    return a.date == b.date && a.job == b.job && a.employee == b.employee && a.item == b.item &&
           a.pItem == b.pItem && BalPickyCompare(a.duration, b.duration, false) == 0 && a.proj == b.proj &&
           a.bits == b.bits;
}

} // namespace

TimeActivityServices& TimeActivityHooks() {
    static TimeActivityServices services;
    return services;
}

// The default is a billable, unbilled activity dated today. The flags and the status in bits are
// set together, since later code reads both.
void TimeActivityInitializeData(TimeActivityDataType& data) {
    data = TimeActivityDataType();
    data.duration = QuantityType();
    data.date = GetSystemDate();
    data.billable = true;
    data.billed = false;
    TActSetStatus(data.bits, kTActBillable);
    data.actNote = QString(QLatin1String(""));
}

void TimeActivityFTimeActToTimeAct(const FTimeActivityFType& r, TimeActivityDataType& data) {
    data.job = r.job;
    data.employee = r.employee;
    data.item = r.item;
    data.pItem = r.pItem;
    data.duration = r.duration;
    data.proj = r.proj;
    data.bits = r.bits;
    data.date = r.date;
    data.actNote = r.actNote;
    data.billable = TActIsBillable(r.bits);
    data.billed = TActIsBilled(r.bits);
}

// The status in the record's bits is derived afresh from the two flags and overrides what
// data.bits carried. Billed counts only together with billable: billable false with billed true is
// stored as not billable. The record number is not set here; Write passes it separately.
void TimeActToFTimeAct(const TimeActivityDataType& data, FTimeActivityFType& r) {
    r.job = data.job;
    r.employee = data.employee;
    r.item = data.item;
    r.pItem = data.pItem;
    r.duration = data.duration;
    r.proj = data.proj;
    r.bits = data.bits;
    r.date = data.date;
    r.actNote = data.actNote;
    TActSetStatus(r.bits, data.billable ? (data.billed ? kTActBilled : kTActBillable) : kTActNotBillable);
}

// ---- The editor ----

TimeActivity::TimeActivity(std::shared_ptr<store::TFCoreDataAccess> connection)
    : connection_(std::move(connection)) {
    // The longest duration ValidateField accepts: exactly 24 passes, anything above it is refused.
    maxDuration_ = QntyCreate(kBalPositive, 24, 0, false);
    Initialize();
}

void TimeActivity::setConnection(std::shared_ptr<store::TFCoreDataAccess> connection) {
    connection_ = std::move(connection);
}

// Baseline and current values start out equal, so the editor is not dirty afterwards. GetData
// replaces the baseline when the given values differ from the stored record.
void TimeActivity::Initialize(int32_t recNum, const TimeActivityDataType& data) {
    TimeActivityInitializeData(current_);
    current_ = data;
    recNum_ = recNum;
    saved_ = current_;
}

void TimeActivity::Initialize() {
    TimeActivityInitializeData(current_);
    saved_ = current_;
    recNum_ = 0;
}

// Prepares a new activity for a date other than today's default. The payroll item comes from the
// defaultWagePayrollItem hook, or is 0 when no hook is installed.
TimeActivityDataType TimeActivity::newPendingData(DateType date) const {
    TimeActivityDataType data;
    TimeActivityInitializeData(data);
    data.date = date;
    data.actNote = QString();
    const auto& wage = TimeActivityHooks().defaultWagePayrollItem;
    data.pItem = wage ? wage() : int16_t(0);
    return data;
}

// Parks an activity for GetData without touching what is being edited. With read set, the stored
// record replaces the given values if it can be read, looked up by data.date and recNum. Without
// read, the given values are kept as edits of that record.
void TimeActivity::SetGetDataInfo(int32_t recNum, const TimeActivityDataType& data, bool read) {
    pending_.data = data;
    if (read && recNum != 0 && connection_) {
        FTimeActivityFType record;
        if (FTimeActRead(*connection_, data.date, recNum, record)) {
            pending_.data = fromRecord(record);
        }
    }
    pending_.recNum = recNum;
    pending_.active = true;
    // Given values for an existing record may already differ from it. This flag makes GetData
    // fetch the stored copy as the baseline, so those differences count as unsaved changes.
    pending_.readSavedCopy = !read && recNum != 0;
}

// Record number 0, a missing connection or a failed read all lead to the defaults for the date.
// The baseline will equal the loaded values, so no second read is requested.
void TimeActivity::SetGetDataInfo(DateType date, int32_t recNum) {
    FTimeActivityFType record;
    if (recNum != 0 && connection_ && FTimeActRead(*connection_, date, recNum, record)) {
        pending_.data = fromRecord(record);
    } else {
        pending_.data = newPendingData(date);
    }
    pending_.recNum = recNum;
    pending_.active = true;
    pending_.readSavedCopy = false;
}

void TimeActivity::SetGetDataInfo(int16_t code) {
    switch (code) {
    case kTActReload:
        SetGetDataInfo(current_.date, recNum_);
        break;
    case kTActPrevious:
        GetPrevDataInfo();
        break;
    case kTActNext:
        GetNextDataInfo();
        break;
    default:
        break;
    }
}

// Applies the parked request and then clears it, so a second call does nothing. An inactive
// request, such as GetPrevDataInfo leaves when there is no earlier activity, keeps the present
// values.
void TimeActivity::GetData() {
    if (!pending_.active) {
        return;
    }
    Initialize();
    Initialize(pending_.recNum, pending_.data);
    FTimeActivityFType stored;
    if (pending_.readSavedCopy && connection_ &&
        FTimeActRead(*connection_, pending_.data.date, pending_.recNum, stored)) {
        saved_ = fromRecord(stored);
    } else {
        // Also the fallback when the stored copy can't be read: the given values become their own
        // baseline and the editor starts out not dirty.
        saved_ = current_;
    }
    AdjustFieldAppearances();
    pending_ = Pending();
}

// Number 0 means a new activity with defaults for the date. For an existing one, a failed read
// returns false before anything is assigned, so the current values, baseline and number survive.
bool TimeActivity::Read(DateType date, int32_t recNum) {
    if (recNum == 0) {
        TimeActivityInitializeData(current_);
        current_.date = date;
        current_.duration = QuantityType();
    } else {
        FTimeActivityFType record;
        if (!connection_ || !FTimeActRead(*connection_, date, recNum, record)) {
            return false;
        }
        current_ = fromRecord(record);
    }
    saved_ = current_;
    recNum_ = recNum;
    return true;
}

bool TimeActivity::Revert() {
    // The baseline's date is used because the record is looked up by date and number together. If
    // the user moved an activity from the 3rd to the 5th without saving, it is still stored under
    // the 3rd.
    return Read(saved_.date, recNum_);
}

// The number returned by the store becomes the editor's own, which is how a new activity (0) gets
// its number; 0 back means the write failed. The baseline is not updated here but in
// NotifyFTActWritten.
bool TimeActivity::Write() {
    if (!connection_) {
        return false;
    }
    FTimeActivityFType record;
    TimeActToFTimeAct(current_, record);
    recNum_ = FTimeActWrite(*connection_, recNum_, record);
    return recNum_ != 0;
}

// An activity without a number or date is not in the store, so it is just reset. A failed delete
// is signalled by a beep, and the editor returns to a blank new activity in either case.
void TimeActivity::Delete() {
    if (recNum_ != 0 && !current_.date.IsZero() && connection_ &&
        !FTimeActDelete(*connection_, current_.date, recNum_)) {
        TFAlerts::TFBeep(AlertSound::kDelete);
    }
    Initialize();
}

// While the date is empty the field comparison is skipped and only a changed note makes the editor
// dirty. Null and empty notes count as equal, which matters because new activities may start with
// either.
bool TimeActivity::IsDirty() const {
    if (!current_.date.IsZero() && !sameFields(current_, saved_)) {
        return true;
    }
    const bool someNote = !current_.actNote.isEmpty() || !saved_.actNote.isEmpty();
    return someNote && current_.actNote != saved_.actNote;
}

bool TimeActivity::workerIsVendor() const {
    return current_.employee > 0 && NameGet(current_.employee) == kNameVendor;
}

// Asks about paid or billed time first, then looks for missing fields and reports just the first
// problem. For example, a billable activity with worker, date and duration but neither item nor
// payroll item gets the job-and-item warning; the payroll item is mentioned on the next try.
bool TimeActivity::Validate() {
    store::TFCoreDataAccess* c = connection_.get();
    const bool needsPayItem = TimeFormNeedsPayrollItem(c, current_.employee);
    if (needsPayItem && !WarnIfPaidFor(c, current_.employee, current_.date)) {
        return false;
    }
    if (current_.billed && !ConfirmMsg(kQuestions, kBilledTitle, kBilledSaveText,
                                       window_ ? FormWinGetWindow(window_) : nullptr)) {
        return false;
    }
    int16_t warning = 0;
    if (current_.date.IsZero()) {
        warning = kWarnNoDate;
    } else if (current_.employee == 0) {
        warning = kWarnNoWorker;
    } else if (current_.duration.IsEmpty()) {
        warning = kWarnNoDuration;
    } else if (current_.billable && (current_.job == 0 || current_.item == 0)) {
        warning = kWarnBillableNeedsJobAndItem;
    } else if (needsPayItem && current_.pItem == 0) {
        // The payroll item is demanded only of workers whose form shows that field, by the same
        // test AdjustFieldAppearances uses.
        warning = kWarnNoPayItem;
    } else if (current_.billable && workerIsVendor()) {
        warning = kWarnVendorBillable;
    }
    if (warning != 0) {
        TimeWarnMessage(warning, 0);
        return false;
    }
    return true;
}

// Tests the duration alone; other fields and an empty duration pass, as Validate catches the empty
// one on saving. The report flag governs the message, not the result.
bool TimeActivity::ValidateField(int16_t objID, const BalType& value, bool report) {
    if (objID != kTActObjDuration || value.IsEmpty() || BalCompare(value, maxDuration_) <= 0) {
        return true;
    }
    if (report) {
        TimeWarnMessage(kWarnTooLong, 0);
    }
    return false;
}

void TimeActivity::refresh(int16_t objID) {
    if (window_) {
        FormWinRefreshObj(window_, objID);
    }
}

// Reacts after the form has put the new value into current_. Fields changed here in turn need a
// refresh to appear in the window.
void TimeActivity::FldDataChanged(int16_t objID) {
    store::TFCoreDataAccess* c = connection_.get();
    switch (objID) {
    case kTActObjWorker:
        AdjustFieldAppearances();
        // Time of a vendor can't be billable, so the flags and the status bits are cleared
        // together instead of leaving Validate to refuse the activity later.
        if (workerIsVendor()) {
            current_.billable = false;
            current_.billed = false;
            TActSetStatus(current_.bits, kTActNotBillable);
            refresh(kTActObjBillable);
        }
        break;
    case kTActObjItem: {
        const int16_t suggested = TimeGetPayItemPreFill(c, current_.employee, current_.item);
        // A suggestion of -1 leaves the payroll item alone; any other value, 0 included, replaces
        // it.
        if (suggested != -1 && suggested != current_.pItem) {
            current_.pItem = suggested;
            refresh(kTActObjPayItem);
        }
        break;
    }
    case kTActObjPayItem:
        if (current_.pItem > 0) {
            // Passes on the choice for this worker and item, the same pair the item case above
            // asks a suggestion for.
            TimeSetPayItemPreFill(c, current_.employee, current_.item, current_.pItem);
        }
        break;
    case kTActObjBillable: {
        // The click has changed the billable flag but not yet bits, so bits still tell the status
        // before it. That is why bits are written last.
        const int16_t before = TActStatus(current_.bits);
        if (before == kTActBilled && !ConfirmMsg(kQuestions, kBilledTitle, kBilledUncheckText,
                                                 window_ ? FormWinGetWindow(window_) : nullptr)) {
            // When the user declines, restoring the flag is enough: billed and bits have not been
            // touched and still say billed.
            current_.billable = true;
            refresh(kTActObjBillable);
            return;
        }
        if (before == kTActNotBillable && workerIsVendor()) {
            current_.billable = false;
            current_.billed = false;
            TActSetStatus(current_.bits, kTActNotBillable);
            refresh(kTActObjBillable);
            TimeWarnMessage(kWarnVendorBillable, 0);
            return;
        }
        // Unchecking a billed activity takes it back one step, to billable but not yet billed.
        // Starting at billed, a confirmed first click clears billed, sets billable again and
        // stores kTActBillable; a second click finds that status, skips this block and stores
        // kTActNotBillable. A vendor's activity goes straight to not billable.
        if (current_.billed) {
            current_.billed = false;
            current_.billable = !workerIsVendor();
            refresh(kTActObjBillable);
            AdjustFieldAppearances();
        }
        TActSetStatus(current_.bits, current_.billable ? kTActBillable : kTActNotBillable);
        break;
    }
    default:
        break;
    }
}

FormWord TimeActivity::ProcessButtonClick(int16_t objID) {
    switch (objID) {
    case 51:
        return -3;
    case 54:
        return FormWord(int32_t(-131076)); // save, then the next activity
    case 55:
        return FormWord(int32_t(-196612)); // save, then the previous activity
    case kTActObjTimecard:
        // Uses the worker and date now in the editor, saved or not.
        TimecardEdit(connection_, current_.employee, current_.date);
        return 1;
    default:
        return 0;
    }
}

// A stored activity gives 3 for the three listed actions when the warnOnEdit preference is set; a
// new one gives 1. Without preferences the answer is 1, while flag forces 3 before any of this is
// looked at.
FormWord TimeActivity::OkToCloseForm(int16_t action, bool flag) const {
    if (flag) {
        return 3;
    }
    if (recNum_ != 0 && (action == -4 || action == -3 || action == -2)) {
        const Prefs* prefs = PrefGetPref();
        return prefs && prefs->warnOnEdit() ? 3 : 1;
    }
    return 1;
}

// A modal window disables every command. Revert needs unsaved changes and Delete a stored
// activity; New and Delete also get their titles filled in with the word Activity.
bool TimeActivity::validateUserInterfaceItem(TFValidatedItem& item) const {
    if (modalUp()) {
        return false;
    }
    switch (item.tag()) {
    case kMenuRevert:
        return IsDirty();
    case kMenuNew:
        if (item.canTakeTitle()) {
            item.setTitle(MenuItemNSString(kNewTitle, QStringLiteral("Activity")));
        }
        return true;
    case kMenuNotes:
        return true;
    case kMenuDelete:
        if (item.canTakeTitle()) {
            item.setTitle(MenuItemNSString(kDeleteTitle, QStringLiteral("Activity")));
        }
        return recNum_ != 0;
    default:
        return false;
    }
}

// Number 0 is rejected first, because every unsaved new activity has it and would otherwise match.
// On a match both copies take the written values, so unsaved edits are replaced and the editor is
// no longer dirty.
void TimeActivity::NotifyFTActWritten(const FTimeActivityFType& activity, int32_t recNum) {
    if (recNum == 0 || recNum != recNum_) {
        return;
    }
    current_ = fromRecord(activity);
    saved_ = current_;
    if (window_) {
        AdjustFieldAppearances();
        FormWinRefresh(window_);
    }
}

// Closes the window by aborting it, since saving would write the deleted activity again. The
// message appears only when another user deleted it.
void TimeActivity::NotifyFTActDeleted(DateType date, int32_t recNum, bool fromAnotherUser) {
    if (recNum == 0 || recNum != recNum_ || date != current_.date) {
        return;
    }
    if (fromAnotherUser) {
        WarnMsg(QStringLiteral("Another user deleted this time activity. The window closes without saving."),
                window_ ? FormWinGetWindow(window_) : nullptr);
    }
    if (window_) {
        FormWinAbort(window_);
    }
}

// Expects SetGetDataInfo to have been called. If activity 7 is open and is requested again from
// the store, the request is dropped and the window keeps its unsaved edits. A request with given
// values (readSavedCopy) restarts the window even for the same number, so that those values get
// in.
void TimeActivity::WinRestart(int32_t recNum) {
    if (recNum != 0 && recNum == recNum_ && pending_.recNum == recNum && !pending_.readSavedCopy) {
        pending_ = Pending();
        return;
    }
    if (window_) {
        FormWinSaveNRestart(window_, true, -2, kQuestions, kSaveTitle, kSaveText);
    }
}

// Unlike WinRestart it restarts even when the same activity is asked for. The field being edited
// is validated before the request is parked.
void TimeActivity::Restart(DateType date, int32_t recNum) {
    if (window_) {
        FormWinValidateCurObj(window_, true, true);
    }
    SetGetDataInfo(date, recNum);
    if (window_) {
        FormWinSaveNRestart(window_, true, -2, kQuestions, kSaveTitle, kSaveText);
    }
}

// Walks back in order of date, then record number, starting from the date now in the editor. A new
// activity has no place in that order, so its predecessor is the very last one in the store.
void TimeActivity::GetPrevDataInfo() {
    if (!connection_) {
        return;
    }
    FTimeActivityFType found;
    bool any = false;
    {
        FTimeActivityFType scratch;
        DatabaseDBKeyWithPointer cursor(*connection_, cActivitiesTableID, &scratch, recNum_ == 0 ? 1 : 0);
        if (recNum_ != 0) {
            cursor.predicates.append(store::Predicate::format(QStringLiteral("date <= %@"),
                                                              {RecordEntity::DayValue(current_.date)}));
        }
        cursor.AddOrderBy(QStringLiteral("date"), false);
        cursor.AddOrderBy(QStringLiteral("recNum"), false);
        // The predicate still lets through the activity itself and later ones of the same day.
        // From number 12 on the 5th, rows 14 and 12 of that day are passed over and 9 is taken.
        while (cursor.Step() == 0) {
            scratch.recNum = int32_t(cursor.GetRecNum());
            if (recNum_ == 0 || scratch.date < current_.date ||
                (scratch.date == current_.date && scratch.recNum < recNum_)) {
                found = scratch;
                any = true;
                break;
            }
        }
    }
    if (any) {
        // The cursor's block has ended by now; found is a copy made because scratch went with it.
        SetGetDataInfo(found.date, found.recNum);
        return;
    }
    TFAlerts::TFBeep(AlertSound::kTiny);
    pending_.data = newPendingData(current_.date);
    pending_.recNum = recNum_;
    // Left inactive on purpose: GetData then returns at once and the present activity stays in the
    // window.
    pending_.active = false;
}

// Mirrors GetPrevDataInfo with rising order, but differs at the end: past the last activity it
// offers a new one on the same date instead of staying put.
void TimeActivity::GetNextDataInfo() {
    if (connection_ && recNum_ != 0) {
        FTimeActivityFType scratch;
        DatabaseDBKeyWithPointer cursor(*connection_, cActivitiesTableID, &scratch);
        cursor.predicates.append(
            store::Predicate::format(QStringLiteral("date >= %@"), {RecordEntity::DayValue(current_.date)}));
        cursor.AddOrderBy(QStringLiteral("date"));
        cursor.AddOrderBy(QStringLiteral("recNum"));
        while (cursor.Step() == 0) {
            scratch.recNum = int32_t(cursor.GetRecNum());
            // The number can be compared without testing for the same day, because the predicate
            // excludes earlier dates and the first half of the test takes later ones.
            if (scratch.date > current_.date || scratch.recNum > recNum_) {
                SetGetDataInfo(scratch.date, scratch.recNum);
                return;
            }
        }
    }
    if (recNum_ == 0) {
        TFAlerts::TFBeep(IsDirty() ? AlertSound::kTiny : QString());
    }
    SetGetDataInfo(current_.date, 0);
}

// Brings the optional fields in line with the worker and the billed mark in line with the status.
// Without a window it does nothing, so it can be called while data is loaded before one exists.
void TimeActivity::AdjustFieldAppearances() {
    if (!window_) {
        return;
    }
    store::TFCoreDataAccess* c = connection_.get();
    if (TimeFormNeedsClass(c, current_.employee)) {
        FormWinShowMultObj(window_, {kTActObjClass, kTActObjClassLabel});
    } else {
        FormWinHideMultObj(window_, {kTActObjClass, kTActObjClassLabel});
    }
    if (TimeFormNeedsPayrollItem(c, current_.employee)) {
        FormWinShowMultObj(window_, {kTActObjPayItemLabel, kTActObjPayItem});
    } else {
        FormWinHideMultObj(window_, {kTActObjPayItemLabel, kTActObjPayItem});
    }
    // The timesheet button leads to the weekly timecard once it is installed.
    // Not from a window run over the timecard: that would restart the timecard under it.
    if (TimecardAvailable() && !modal_) {
        FormWinEnableObj(window_, kTActObjTimecard);
    } else {
        FormWinDisableObj(window_, kTActObjTimecard);
    }
    if (current_.billed) {
        FormWinShowObj(window_, kTActObjBilled);
        FormWinHideObj(window_, kTActObjNotBilled);
    } else {
        FormWinHideObj(window_, kTActObjBilled);
        FormWinShowObj(window_, kTActObjNotBilled);
    }
}

// ---- Opening ----

const std::vector<TimeActivity*>& TimeActivityEditors() {
    return editors();
}

// Takes the editor off the list without deleting it; one that isn't listed is ignored.
void TimeActivityForget(TimeActivity* editor) {
    auto& list = editors();
    list.erase(std::remove(list.begin(), list.end(), editor), list.end());
}

// Takes one of three routes: a modal editor over another window, a new window, or the window
// already open. Without data, the defaults of a new activity are used.
bool TimeActivityEdit(std::shared_ptr<store::TFCoreDataAccess> connection, int32_t recNum,
                      const TimeActivityDataType* data, bool load, bool read, bool newWindow,
                      int16_t* closingButton, int32_t* recNumOut, QObject* modalOver) {
    if (closingButton) {
        *closingButton = 0;
    }
    TimeActivityDataType given;
    if (data) {
        given = *data;
    } else {
        TimeActivityInitializeData(given);
    }
    if (modalOver) {
        // This editor lives on the stack and EditModal returns when it is done, so it must leave
        // the list before this block ends. The result tells whether a button closed it (non-zero).
        TimeActivity editor(
            connection ? connection : store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects());
        editor.Initialize(recNum, given);
        editor.SetGetDataInfo(recNum, given, read);
        editors().push_back(&editor);
        const int32_t button = editor.EditModal(modalOver);
        TimeActivityForget(&editor);
        if (closingButton) {
            *closingButton = int16_t(button);
        }
        if (recNumOut) {
            *recNumOut = editor.recNum();
        }
        return button != 0;
    }
    TimeActivity* open = nullptr;
    // The loop doesn't stop at a match, so with several windows open the one registered last is
    // reused.
    for (TimeActivity* e : editors()) {
        if (e->window() && FormWinGetWindow(e->window())) {
            open = e;
        }
    }
    if (newWindow || !open) {
        auto editor = std::make_unique<TimeActivity>(
            connection ? connection : store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects());
        editor->Initialize(recNum, given);
        editor->SetGetDataInfo(recNum, given, read);
        TimeActivity* raw = editor.get();
        // Registered before Edit runs: the check after a failed Edit looks in the list to learn
        // whether the editor still exists. Once released, it is deleted here only if it is still
        // listed; otherwise it goes with its window.
        editors().push_back(raw);
        editor.release();
        if (!raw->Edit(newWindow)) {
            // A window that went during its creation took its editor with it.
            auto& list = editors();
            if (std::find(list.begin(), list.end(), raw) != list.end()) {
                TimeActivityForget(raw);
                delete raw;
            }
            return false;
        }
        if (recNumOut) {
            *recNumOut = raw->recNum();
        }
        return true;
    }
    ChooseWindow(FormWinGetWindow(open->window()));
    // Without load the open window just comes to the front: the given data, number and connection
    // are ignored and recNumOut is not set.
    if (!load) {
        return true;
    }
    // The form manager gets a bare pointer, which the editor's shared pointer keeps alive, so both
    // must change together. This has to precede SetGetDataInfo, which may read through the new
    // connection.
    if (connection) {
        open->setConnection(connection);
        FormMgrSetConnection(FormWinGetMgr(open->window()), connection.get());
    }
    open->SetGetDataInfo(recNum, given, read);
    open->WinRestart(recNum);
    if (recNumOut) {
        *recNumOut = open->recNum();
    }
    return true;
}

// Starts a new activity for a worker, dated today. Number 0 means there is nothing to read from
// the store.
bool TimeActivityEdit(std::shared_ptr<store::TFCoreDataAccess> connection, int16_t name, bool load) {
    TimeActivityDataType data;
    TimeActivityInitializeData(data);
    data.employee = name;
    return TimeActivityEdit(std::move(connection), 0, &data, load, false, false, nullptr, nullptr);
}

// Opens a stored activity by its date and number; the date in data serves as the lookup key for
// the read. With number 0 it becomes the date of a new activity.
bool TimeActivityEdit(std::shared_ptr<store::TFCoreDataAccess> connection, DateType date, int32_t recNum,
                      bool load) {
    TimeActivityDataType data;
    TimeActivityInitializeData(data);
    data.date = date;
    return TimeActivityEdit(std::move(connection), recNum, &data, load, true, false, nullptr, nullptr);
}
