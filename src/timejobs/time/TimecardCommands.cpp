// What the timecard window does when the user acts on it as a whole (buttons, menu commands, the check
// before saving, the save, another person or week) and the checks made while typing in its grid.

#include "timejobs/time/TimecardWindow.h"

#include "app/document/MenuCommands.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertSounds.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/RunLoop.h"
#include "core/base/Undo.h"
#include "core/base/WindowGlue.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "timejobs/time/TActList.h"
#include "timejobs/time/TimeActivity.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "timejobs/time/TimeEntryChecks.h"
#include "timejobs/time/TimecardForm.h"

namespace {

// Carries window-wide actions through to the row data and, where the form has to reload, records
// the wanted person and period end before a save-and-restart answer goes back. OkToCloseForm then
// reads those pending values to choose its question. Typing in the grid passes two stages:
// ValidateTableEntry weighs the new value against the open row and may refuse it, and
// TableDataChanged carries the open row's value into data and copies the totals back to the form.
// SyncDataWithForm(true) comes before code that reads rows, because the open row is a separate
// copy.
constexpr int16_t kWarnings = 1501;
constexpr int16_t kQuestions = 2300;
constexpr int16_t kChangedTitle = 3;
constexpr int16_t kBilledTitle = 14;
constexpr int16_t kDeleteTitle = 9;
constexpr int16_t kRecallTitle = 26;
constexpr int16_t kDateFormID = 940;
constexpr int32_t kCmdRevert = 110;
constexpr int32_t kCmdNew = 116;
constexpr int32_t kCmdDelete = 117;
constexpr int32_t kCmdNotepad = 119;
constexpr int16_t kMenuTitleNew = 208;
constexpr int16_t kMenuTitleDelete = 209;
constexpr int16_t kWindowKinds = 275;
constexpr int16_t kTimesheetKind = 2;

// The answer that saves and restarts the form with the reason.
constexpr FormWord saveAndRestart(int16_t reason) {
    // The reason sits in the upper 16 bits and -4 in the lower 16. Reason -2 becomes 0xFFFE,
    // giving 0xFFFEFFFC. Both halves go through uint16_t, since a sign-extended -4 would fill the
    // reason's half with ones.
    return FormWord(int32_t(uint32_t(uint16_t(reason)) << 16 | uint16_t(-4)));
}

// A person of zero or below, or an unavailable names list, gives an empty string, so a message
// with a name placeholder still comes out, only without the name.
QString fullName(int16_t person) {
    EdListType* names = EdListTypeToList(kNamesListID);
    return person > 0 && names ? EdListItemToNSString(names, person) : QString();
}

bool modalWindowIsUp() {
    // The hook may be unset, so it is tested before the call. Either source alone is enough: the
    // hook's answer or a nested modal run loop.
    const auto& up = menuCommandServices().modalWindowIsUp;
    return (up && up()) || RunLoop::modalDepth() > 0;
}

} // namespace

// ---- Buttons ----------------------------------------------------------------------------------------------

FormWord TimecardWindow::ButtonClick(int16_t object) {
    // The person comes from the form header, which can be ahead of data while a new name is being
    // chosen; the week comes from data.
    const int16_t person = formHeader.employee;
    const DateType end = data.header().endDate;
    switch (object) {
    case kOKButtonID:
        return -3;
    case kTimecardPrevWeekObj:
        pendingPerson = person;
        // Moving by exactly 7 days keeps the period end on the same weekday, so the new week needs
        // no realignment. OkToCloseForm treats reasons -4 and -3 alike, as a change of week.
        pendingEnd = DateSub(end, 7);
        return saveAndRestart(-4);
    case kTimecardNextWeekObj:
        pendingPerson = person;
        pendingEnd = DateAdd(end, 7);
        return saveAndRestart(-3);
    case kTimecardBlankObj:
        ButtonNewSheet();
        // Reason -2 sends OkToCloseForm into the change-of-person question, where the pending
        // person of 0 set by ButtonNewSheet picks the wording.
        return saveAndRestart(-2);
    case kTimecardEditActivityObj:
        return ButtonEditEvent() ? 1 : 0;
    case kTimecardSetDateObj:
        // Only a date in another period restarts the form. A cancelled box or a day in the week
        // already shown answers 1 and leaves the form as it is.
        return ButtonSetDate() ? saveAndRestart(-3) : 1;
    case kTimecardRecallObj:
        RecallLastTimeCard();
        return 0;
    default:
        return 0;
    }
}

void TimecardWindow::ButtonNewSheet() {
    pendingPerson = 0;
    pendingEnd = data.header().endDate;
}

// Lets the user pick a day and turns it into a pending period end. True means the pending values
// are set and the caller must restart the form to show them.
bool TimecardWindow::ButtonSetDate() {
    struct DateBox {
        DateType newDate;
    } box{data.header().startDate};
    int32_t result = 0;
    FormBuildArgs args;
    args.tag(7).binder(FODataBinder::dataBinderWithData(&DateBox::newDate, QStringLiteral("newDate"), 0,
                                                        FormDataRef::of(&box)));
    FormWinProc proc = [](FormWinType*, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                          FormWord) -> FormWord {
        return message == kFMObjCommand && id == kOKButtonID ? -3 : 0;
    };
    // The binder works on box, a local variable, so box has to outlive the date form. Both result
    // and box are read straight after this call.
    FormWinCreate(nullptr, kDateFormID, std::move(proc), FormDataRef::of(&box), 0, FormWinGetWindow(form), 0,
                  0, nullptr, true, &result, std::move(args));
    if (result != kOKButtonID || box.newDate.IsZero()) {
        return false;
    }
    // Any day of a week leads to the same period end, so the user need not pick an exact boundary.
    // The comparison below then catches a day from the week already shown.
    const DateType chosen = PeriodEndForDate(box.newDate);
    if (chosen == data.header().endDate) {
        return false;
    }
    pendingEnd = chosen;
    pendingPerson = formHeader.employee;
    return true;
}

// Opens the last active cell's activity in the activity editor, on a connection and transaction of
// its own, and then brings the grid up to date. Returns whether the editor ran, not whether
// anything was changed.
bool TimecardWindow::ButtonEditEvent() {
    PeloraTable* g = grid();
    if (!g) {
        return false;
    }
    const int32_t row = TableGetLastActiveRow(g);
    const int16_t column = TableGetLastActiveField(g);
    // Has to come before GetActivityData, or hours or fields just typed in the open row would be
    // missing from the activity handed to the editor.
    SyncDataWithForm(true);
    FTimeActivityFType activity;
    uint32_t recNum = 0;
    data.GetActivityData(row, column, activity, &recNum);
    const int day = column - kTimecardFirstDayColumn;
    // The last active column may be a customer, note or total column, which makes day negative or
    // too large. Such a column still opens the editor with the row's fields, but no cell is
    // tracked.
    const bool dayCell = row >= 0 && row < data.rowCount() && day >= 0 && day < kTimecardDays;
    bool cellChanged = false;
    if (recNum != 0) {
        // Asked before the editor runs, because the stored activity may change there and the
        // comparison would then no longer tell whether the cell held unsaved typing.
        cellChanged = data.IsDirtyEntry(row, day);
    } else if (dayCell) {
        // The activity the editor stores for this cell lands in it (or takes its typed hours away).
        data.setCurrentCell(row, day);
    }
    TimeActivityDataType start;
    TimeActivityFTimeActToTimeAct(activity, start);
    auto editing = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (!editing) {
        // The current cell may have been set above, so this early way out has to clear it like the
        // normal end does. A leftover cell could take in an unrelated activity later.
        data.clearCurrentCell();
        return false;
    }
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*editing);
    int16_t button = 0;
    const bool ran = TimeActivityEdit(editing, int32_t(recNum), &start, true, false, true, &button, nullptr,
                                      FormWinGetWindow(form));
    // The activity notices come with the commit: the current cell takes a new activity from them, and
    // a stored one's cell its new hours.
    const store::Error closed = store::TFCoreDataAccessHelper::endTransactionWithConnection(*editing, true);
    // An editor that could not store told the user itself; a refused commit after its OK is told here.
    if (closed.isSet() && button == kOKButtonID) {
        WarnMsg(closed.description(), FormWinGetWindow(form));
    }
    // The cell still shows the activity (a change of its key or date moved it elsewhere).
    const bool stillThere = dayCell && row < data.rowCount() && data.row(row).days[day].recNum == recNum;
    // Only a cell that differed from its stored activity beforehand needs this: its typed hours
    // give way to the duration the editor stored. A cancelled editor or a refused commit leaves
    // the typing alone.
    if (cellChanged && button == kOKButtonID && !closed.isSet() && stillThere) {
        ChangeTableData(data.GetEntryDuration(recNum), row, int16_t(day));
    }
    data.clearCurrentCell();
    SyncDataWithForm(false);
    DrawTableRow(row);
    return ran;
}

// Puts an activity's hours and row fields into the last active cell without storing anything. The
// cell is marked as current for the duration of the change and released after the redraw.
void TimecardWindow::ModifyTableEntry(const FTimeActivityFType& activity) {
    PeloraTable* g = grid();
    if (!g) {
        return;
    }
    const int32_t row = TableGetLastActiveRow(g);
    const int day = TableGetLastActiveField(g) - kTimecardFirstDayColumn;
    data.setCurrentCell(row, day);
    ChangeTableData(activity.duration, row, int16_t(day));
    data.ChangeNonTimeRowData(row, activity);
    DrawTableRow(row);
    data.clearCurrentCell();
}

// Copies the person's last earlier week into this one. True means rows were read; a missing
// person, a cancelled question or nothing to copy gives false.
bool TimecardWindow::RecallLastTimeCard() {
    const int16_t person = formHeader.employee;
    if (person == 0) {
        TimeWarnMessage(39, 0);
        return false;
    }
    SyncDataWithForm(true);
    int style = kTimecardAddCopy;
    // The question is put only if some row holds something. Answer 1 replaces the rows, 0 adds to
    // them, and anything else cancels before the data is touched.
    if (data.HasNonEmptyRow()) {
        const int16_t answer = YesNoCancelMsg(kQuestions, kRecallTitle, 27, true, FormWinGetWindow(form));
        if (answer == 1) {
            style = kTimecardAddCopy | kTimecardAddReplaceRows;
        } else if (answer != 0) {
            return false;
        } else {
            // The rows at the end without hours go; the first row always stays.
            int32_t first = data.rowCount();
            // Walks up from the end and stops at the first row with hours. With 5 rows and hours
            // in rows 0 and 2, rows 4 and 3 pass, first becomes 3 and two rows go. Empty rows
            // between filled ones stay.
            for (int32_t r = data.rowCount() - 1; r >= 1 && data.RowWithNoDuration(r); --r) {
                first = r;
            }
            if (first < data.rowCount()) {
                PeloraTable* g = grid();
                if (g) {
                    // The selection moves to row 0, which always survives, so that the grid's open
                    // row is not one of those about to be deleted.
                    g->selectRow(0, false, -1);
                }
                data.DeleteRows(first, data.rowCount() - first);
                UpdateNumRows(data.rowCount());
                UpdateFormTotals();
                if (g) {
                    // After the deletion the row count equals first, so the minimum gives the last
                    // remaining row: with first at 3, row 2 is selected.
                    g->selectRow(std::min(first, data.rowCount() - 1), false, -1);
                }
            }
        }
    }
    data.SaveTActList();
    const bool read = ReadLast(style);
    // The list is restored before the result is looked at, so a failed read gets it back as well.
    data.RestoreTActList();
    if (!read) {
        QString text = GetIndNSString(kWarnings, 55);
        text.replace(QLatin1String("%1"), fullName(person));
        WarnMsg(text, FormWinGetWindow(form));
        return false;
    }
    return true;
}

// Finds the week of the latest earlier activity and has data read that week in, shifted by whole
// weeks. Without a connection or an earlier activity nothing is changed.
bool TimecardWindow::ReadLast(int style) {
    if (!connection) {
        return false;
    }
    // The person's latest activity before this week: the first of a cursor newest first.
    const DateType start = data.header().startDate;
    DateType latest;
    FTimeActivityFType scratch;
    DatabaseDBKeyWithPointer cursor(*connection, cActivitiesTableID, &scratch);
    // The comparison with the week's first day is strict, so activities of the week on screen
    // cannot be found as the earlier ones.
    cursor.predicates.append(
        store::Predicate::format(QStringLiteral("date < %@ AND employee == %d"),
                                 {RecordEntity::DayValue(start), int(formHeader.employee)}));
    cursor.AddOrderBy(QStringLiteral("date"), false);
    cursor.AddOrderBy(QStringLiteral("recNum"), false);
    if (cursor.Step() == 0) {
        latest = scratch.date;
    }
    // The date stays zero when the cursor's first step delivers no row, so this one test covers
    // both an empty result and a failed step.
    if (latest.IsZero()) {
        return false;
    }
    // Toward zero to whole weeks: the shift from this week to the one holding the activity.
    const int32_t days = DateMinusDate(latest, data.header().endDate);
    // With the week ending on the 21st, an activity on the 10th gives days -11, 11 / 7 is 1 and
    // the shift is -7, the week ending on the 14th. One on the 7th gives -14 and a shift of -14.
    const int32_t shift = -((-days) / 7) * 7;
    int32_t count = 0;
    const bool read = data.ReadTableData(shift, style, &count);
    // Totals and grid are refreshed whatever the read returned, since it may have altered rows
    // before it failed.
    UpdateFormTotals();
    if (PeloraTable* g = grid()) {
        TableReinit(g);
    }
    return read;
}

// ---- Menu commands ----------------------------------------------------------------------------------------

bool TimecardWindow::DoMenuCommand(int32_t command) {
    switch (command) {
    case kCmdRevert:
        GetNewTableData();
        return true;
    case kCmdNew:
        // Person 0 with the present period end opens a sheet without a person for the same week.
        // Restart checks the field being edited first, so a refused field keeps the present sheet.
        Restart(0, data.header().endDate);
        return true;
    case kCmdDelete:
        Delete();
        return true;
    case kCmdNotepad:
        Notepad(FormWinGetWindow(form), 0, formHeader.employee);
        return true;
    default:
        return false;
    }
}

// Returns whether the item is enabled and also sets the titles of New and Delete. While a modal
// window is up nothing is enabled and no title is touched.
bool TimecardWindow::validateUserInterfaceItem(const FormMenuItem& item) {
    if (modalWindowIsUp()) {
        return false;
    }
    const QString kind = GetIndNSString(kWindowKinds, kTimesheetKind);
    switch (item.tag) {
    case kCmdRevert:
        // The form's own flag is tested first. IsDirty then pulls in the open row, so checking the
        // menu can move typed values into data; its argument makes rows with fields but no hours
        // count too.
        return formHeader.changed != 0 || data.IsDirty(true);
    case kCmdNew:
        if (item.item && item.item->canTakeTitle()) {
            item.item->setTitle(MenuItemNSString(kMenuTitleNew, kind));
        }
        return true;
    case kCmdDelete:
        if (item.item && item.item->canTakeTitle()) {
            item.item->setTitle(MenuItemNSString(kMenuTitleDelete, kind));
        }
        return true;
    case kCmdNotepad:
        return true;
    default:
        return false;
    }
}

// Deletes the whole week after a confirmation, then restarts without a person. Billed rows always
// bring up their own question; otherwise the preference decides whether one is asked at all.
void TimecardWindow::Delete() {
    SyncDataWithForm(true);
    const Prefs* prefs = PrefGetPref();
    if (data.HasBilledRow()) {
        if (!YesNoMsg(kQuestions, kDeleteTitle, 25, false, FormWinGetWindow(form))) {
            return;
        }
    } else if (prefs && prefs->warnOnDel() &&
               !YesNoMsg(kQuestions, kDeleteTitle, 8, false, FormWinGetWindow(form))) {
        return;
    }
    if (PeloraTable* g = grid()) {
        // The grid is closed before its rows disappear, so that it holds no open row over data
        // being deleted.
        PeloraTableClose(g, false, 0, 0);
    }
    if (data.DeleteTableData()) {
        TFAlerts::TFBeep(AlertSound::kDelete);
        Restart(0, data.header().endDate);
    }
}

// ---- Saving -----------------------------------------------------------------------------------------------

bool TimecardWindow::Validate() {
    if (formHeader.employee == 0) {
        TimeWarnMessage(44, 0);
        return false;
    }
    if (data.header().endDate.GetMonth() == 0) {
        TimeWarnMessage(30, 0);
        return false;
    }
    bool valid = true;
    int32_t row = 0;
    int day = 0;
    int code = 0;
    if (!data.IsValid(&row, &day, &code)) {
        valid = false;
        // Code 5, billable time for a vendor, has its own text; the other code, a missing customer
        // or service item, shares text 47.
        const int16_t text = code == 5 ? 49 : 47;
        QString message = GetIndNSString(kWarnings, uint16_t(text));
        // Rows count from 0 in data and from 1 for the user, so row 0 is reported as 1.
        message.replace(QLatin1String("%1"), QString::number(row + 1));
        WarnMsg(message, FormWinGetWindow(form));
    }
    if (data.HasRowWithNoDuration()) {
        const bool yes = YesNoMsg(kQuestions, kChangedTitle, 24, false, FormWinGetWindow(form));
        // A yes accepts the rows without hours but cannot undo a failed row check, hence the
        // combination with the earlier result.
        valid = valid && yes;
    }
    return valid;
}

// Writes the changes in one transaction and returns an error that is set unless both the writing
// and the commit succeeded.
store::Error TimecardWindow::Save() {
    // A refused commit is told once, by the window's own warning.
    if (store::Context* context = connection->managedObjectContext()) {
        context->userInfo().insert(store::kShouldFailSilentlyKey, true);
    }
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection);
    const bool saved = data.SaveChanges();
    // Passing on the result of SaveChanges means a half-written save is not committed.
    const store::Error closed =
        store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection, saved);
    if (store::Context* context = connection->managedObjectContext()) {
        context->userInfo().remove(store::kShouldFailSilentlyKey);
    }
    if (saved && !closed.isSet()) {
        // The remembered deletions are dropped only after the commit. Done earlier, a failed save
        // would lose them and the next one would leave those records stored.
        data.DeleteCacheEmpty();
        return closed;
    }
    // Nothing of the save may reach a later one: the next save writes every change again.
    connection->rollback();
    if (TActList* list = data.LiveList()) {
        list->unlockUpdates();
    }
    // If the writing failed, its own text explains more than the transaction's; if only the commit
    // failed, the commit's text is used. The commit's text also fills in when the first is empty.
    QString why = saved ? closed.description() : data.saveFailure();
    if (why.isEmpty()) {
        why = closed.description();
    }
    if (!why.isEmpty() && !why.endsWith(QLatin1Char('.'))) {
        why += QLatin1Char('.');
    }
    // SaveChanges can fail while the transaction ends without an error. The store's domain and
    // code 1 stand in then, so that the caller still receives an error that is set.
    return store::Error::make(closed.isSet() ? closed.domain : store::kStoreErrorDomain,
                              closed.isSet() ? closed.code : 1, why);
}

// ---- The person and restarting -------------------------------------------------------------------------

void TimecardWindow::EmployeeChanged() {
    const int16_t p = formHeader.employee;
    const int16_t had = data.header().employee;
    // Rows typed before a person was chosen are kept: the header takes the new person and the
    // sheet is read again without a restart. The message only warns in this case and returns 1, so
    // its answer needs no check.
    if (p != 0 && had == 0 && data.HasNonEmptyRow()) {
        TimeEmployeeChangeMessage(0, p);
        SetNewHdrData(p, data.header().endDate);
        Read();
        return;
    }
    if (!Restart(p, data.header().endDate)) {
        // A refused restart puts the cursor back in the name field, where the change began.
        FormWinSelectObj(form, kTimecardNameObj, kFocusTypeMove);
    }
}

bool TimecardWindow::Restart(int16_t person, DateType periodEnd) {
    // The field being edited has to be accepted first; if it is not, neither the pending values
    // nor the connection change.
    if (!FormWinValidateCurObj(form, true, true)) {
        return false;
    }
    // The connection is reset only outside a transaction, since a reset inside one would drop work
    // the transaction still holds.
    if (auto* helper = dynamic_cast<store::TFCoreDataAccessHelper*>(connection.get());
        helper && helper->transactionNestingLevel() == 0) {
        helper->reset();
    }
    // Both values must be in place before the restart call, because OkToCloseForm reads
    // pendingPerson to choose its question.
    pendingPerson = person;
    pendingEnd = periodEnd;
    return FormWinSaveNRestart(form, false, -2, 0, 0, 0);
}

// Answers 1 to save and go on, 0 to go on without saving, and another value to stay. Which
// question appears depends on whether there was a person before and whether there is one now.
int16_t TimecardWindow::TimeEmployeeChangeMessage(int16_t oldPerson, int16_t newPerson) {
    TFWindowRef window = FormWinGetWindow(form);
    if (oldPerson == 0 && newPerson == 0) {
        const int16_t answer = YesNoCancelMsg(kQuestions, kChangedTitle, 16, true, window);
        if (answer != 1) {
            return answer;
        }
        TimeWarnMessage(44, 0);
        // The user wants to save, but a sheet without a person cannot be saved, so after the
        // warning the answer becomes 2 and the form stays open.
        return 2;
    }
    if (oldPerson != 0) {
        QString text;
        if (newPerson != 0) {
            text = GetIndNSString(kQuestions, 2);
            text.replace(QLatin1String("%1"), fullName(oldPerson))
                .replace(QLatin1String("%2"), fullName(newPerson));
        } else {
            text = GetIndNSString(kQuestions, 17);
            text.replace(QLatin1String("%1"), fullName(oldPerson));
        }
        return YesNoCancelMsg(kQuestions, kChangedTitle, text, true, window);
    }
    TimeWarnMessage(43, 0);
    return 1;
}

FormWord TimecardWindow::OkToCloseForm(int16_t reason, bool ask) {
    if (ask) {
        return 3;
    }
    int16_t answer = 1;
    if (reason == -2) {
        answer = TimeEmployeeChangeMessage(data.header().employee, pendingPerson);
        if (answer != 1 && answer != 0) {
            // Staying means the name typed in the form no longer applies, so the person still held
            // by data goes back into the header and the field is redrawn.
            formHeader.employee = data.header().employee;
            FormWinRefreshObj(form, kTimecardNameObj);
        }
    } else if (reason == -4 || reason == -3) {
        const Prefs* prefs = PrefGetPref();
        TActList* list = data.LiveList();
        // A change of week asks only if the preference wants it and the live list has entries.
        // Otherwise the answer remains 1 and the save goes ahead without a question.
        if (prefs && prefs->warnOnEdit() && list && list->count() > 0) {
            answer = YesNoCancelMsg(kQuestions, kChangedTitle, 16, true, FormWinGetWindow(form));
        }
    }
    return answer == 1 ? 1 : answer == 0 ? 0 : 2;
}

// ---- Grid entry and checks -------------------------------------------------------------------------------

namespace {

bool openRowHasHours(const TimecardTableData& r) {
    return std::any_of(r.days, r.days + kTimecardDays,
                       [](const TimecardDayCell& c) { return !c.hours.IsEmpty(); });
}

BalType hoursOf(const FormFieldValue* value) {
    const BalType* b = value ? std::get_if<BalType>(value) : nullptr;
    // A missing value or one of another type counts as empty hours, which the check reads as
    // clearing the cell.
    return b ? *b : TimecardEmptyHours();
}

} // namespace

// A nonzero answer refuses the entry. Day columns go to the hours check with the column turned
// into a day index; the rest go to the check of the row's fields.
FormWord TimecardWindow::ValidateTableEntry(PeloraTable* table, int16_t column, const FormFieldValue* value,
                                            bool interactive) {
    FormWord refused = 0;
    if (column >= kTimecardFirstDayColumn && column < kTimecardFirstDayColumn + kTimecardDays) {
        refused = ValidateTimeEntry(table, column - kTimecardFirstDayColumn, hoursOf(value), interactive);
    } else {
        refused = ValidateNonTimeEntry(table, column, value, interactive);
    }
    if (refused != 0) {
        // The cell shows the open row's value again.
        ::TableDataChanged(table, column);
    }
    return refused;
}

FormWord TimecardWindow::ValidateTimeEntry(PeloraTable*, int day, BalType hours, bool interactive) {
    const TimecardTableData* open = openRow();
    if (!open) {
        return 0;
    }
    const TimecardDayCell& cell = open->days[day];
    if (hours.IsEmpty() && cell.hours.IsEmpty()) {
        return 0;
    }
    // An empty side counts as nothing: clearing 8 gives -8, typing 5 into an empty cell gives 5,
    // and changing 8 to 6 gives -2.
    BalType difference = hours.IsEmpty()        ? BalNegate(cell.hours)
                         : cell.hours.IsEmpty() ? hours
                                                : BalSubtract(hours, cell.hours);
    difference.ClearEmpty();
    // Retyping the same hours passes without questions. An empty cell given 0 goes on, because
    // empty and zero are different contents.
    if (!cell.hours.IsEmpty() && !hours.IsEmpty() && IsZero(difference)) {
        return 0;
    }
    TFWindowRef window = FormWinGetWindow(form);
    if (interactive && open->billInfo == kTimeBillable /* billed in the grid's encoding */ &&
        !YesNoMsg(kQuestions, kBilledTitle, cell.recNum != 0 ? 19 : 20, false, window)) {
        return 1;
    }
    // The limit for a single cell is strict with or without a user present; only the warning
    // depends on interactive. Hours equal to the limit pass.
    if (!hours.IsEmpty() && BalCompare(hours, dayLimit) > 0) {
        if (interactive) {
            TimeWarnMessage(26, 0);
        }
        return 1;
    }
    // The day total still contains the old hours, so only the difference is added: a total of 20
    // with a cell going from 8 to 14 compares 26 with the limit. Going over it warns but does not
    // refuse.
    if (interactive && BalCompare(BalAdd(formHeader.dayTotalHrs[day], difference), dayLimit) > 0) {
        TimeWarnMessage(27, 0);
    }
    return 0;
}

FormWord TimecardWindow::ValidateNonTimeEntry(PeloraTable*, int16_t column, const FormFieldValue* value,
                                              bool interactive) {
    const TimecardTableData* open = openRow();
    if (!open || !value || !interactive) {
        return 0;
    }
    bool differs = false;
    // A value of another type yields nothing, so differs stays false and no question is asked for
    // it.
    const auto asInt = [value]() -> std::optional<int32_t> {
        if (const int32_t* i = std::get_if<int32_t>(value)) {
            return *i;
        }
        return std::nullopt;
    };
    switch (column) {
    case 0:
        differs = asInt() && *asInt() != open->customer;
        break;
    case 1:
        differs = asInt() && *asInt() != open->serviceItem;
        break;
    case 2:
        differs = asInt() && *asInt() != open->payrollItem;
        break;
    case 3:
        if (const QString* s = std::get_if<QString>(value)) {
            differs = *s != open->actNote;
        }
        break;
    case 4:
        differs = asInt() && *asInt() != open->proj;
        break;
    case kTimecardBillColumn:
        differs = true;
        break;
    default:
        return 0;
    }
    // The question comes last in the condition, so it appears only for a real change to a billed
    // row with hours. The open row uses the grid's encoding here.
    if (differs && openRowHasHours(*open) && open->billInfo == kTimeBillable &&
        !YesNoMsg(kQuestions, kBilledTitle, 19, false, FormWinGetWindow(form))) {
        return 1;
    }
    return 0;
}

bool TimecardWindow::ValidateBillingStatusToggle(PeloraTable* table, bool interactive) {
    const int32_t r = openRowIndex();
    if (r < 0 || r >= data.rowCount()) {
        return false;
    }
    bool allowed = true;
    // The status is read from data, not from the open row, so the constants below have their plain
    // meaning and not the grid's.
    const uint8_t status = data.row(r).billInfo;
    if (status == kTimeBilled) {
        allowed = !interactive || YesNoMsg(kQuestions, kBilledTitle, 15, false, FormWinGetWindow(form));
    } else if (status == kTimeNotBillable && TimeNameIsVendor(formHeader.employee)) {
        allowed = false;
        if (interactive) {
            TimeWarnMessage(48, 0);
        }
    }
    if (!allowed) {
        TableRedrawFields(table, 1 << kTimecardBillColumn, r);
    }
    return allowed;
}

void TimecardWindow::markRow(int32_t row) {
    if (row >= 0 && row < data.rowCount()) {
        data.MarkRowDirty(row);
    }
    if (TimecardTableData* open = openRow()) {
        // The open copy needs the flag too, since PutStrings overwrites the whole stored row with
        // it and would erase a flag set only in data.
        open->rowChanged = 1;
    }
    formHeader.changed = 1;
}

void TimecardWindow::TableDataChanged(PeloraTable* table, int16_t column) {
    TimecardTableData* open = openRow();
    const int32_t row = openRowIndex();
    if (!open || row < 0) {
        return;
    }
    if (row >= data.rowCount()) {
        // A cell typed below the rows: the row the grid added first.
        if (!InsertRows(data.rowCount(), row - data.rowCount() + 1)) {
            return;
        }
        UpdateNumRows(data.rowCount());
    }
    const int day = column - kTimecardFirstDayColumn;
    if (day >= 0 && day < kTimecardDays) {
        if (!data.ChangeTimeEntry(row, day, open->days[day].hours)) {
            return;
        }
        // ChangeTimeEntry has updated the totals inside data. The form header and the open row
        // hold copies, which must be refreshed before the footer and total column are redrawn.
        formHeader.periodTotalHrs = data.header().periodTotalHrs;
        formHeader.dayTotalHrs[day] = data.header().dayTotalHrs[day];
        open->itemRecTotalHrs = data.row(row).itemRecTotalHrs;
        open->hoursChanged = 1;
        open->days[day].changed = 1;
        formHeader.changed = 1;
        redrawFooter();
        TableRedrawFields(table, 1 << kTimecardTotalColumn, row);
        TableFillFields(table);
        return;
    }
    switch (column) {
    case 2:
        if (open->payrollItem != 0) {
            TimeSetPayItemPreFill(connection.get(), formHeader.employee, open->serviceItem,
                                  open->payrollItem);
            ChangePayrollItem(row, open->payrollItem);
        }
        markRow(row);
        break;
    case 3:
        data.ChangeNoteText(row, open->actNote);
        markRow(row);
        break;
    case kTimecardBillColumn: {
        const bool allowed = ValidateBillingStatusToggle(table, true);
        if (allowed) {
            data.SetNextBillState(row);
        }
        // Runs even when the toggle was refused, so that the open row shows the status held by
        // data again in the grid's encoding.
        open->billInfo = TimecardGridBillInfo(data.row(row).billInfo);
        TableRedrawFields(table, 1 << kTimecardBillColumn, row);
        if (allowed) {
            markRow(row);
        }
        break;
    }
    case 0:
        // Setting or clearing the customer can change the billing status, so the returned status
        // goes into the open row and its column is redrawn.
        open->billInfo = TimecardGridBillInfo(data.ChangeCustomer(row, open->customer));
        TableRedrawFields(table, 1 << kTimecardBillColumn, row);
        markRow(row);
        break;
    case 1:
    case 4:
    case kTimecardTotalColumn:
        markRow(row);
        break;
    default:
        break;
    }
}

// A person without an hourly rate for the item brings a warning only; the item is set all the
// same.
bool TimecardWindow::ChangePayrollItem(int32_t row, int16_t payrollItem) {
    if (payrollItem != 0 && formHeader.employee != 0 &&
        !TimeEmployeeHasHourlyRate(connection.get(), formHeader.employee, payrollItem)) {
        TimeWarnMessage(33, 0);
    }
    return data.ChangePayrollItem(row, payrollItem);
}

bool TimecardWindow::InsertRows(int32_t row, int32_t count) {
    if (formHeader.employee != 0) {
        if (data.header().employee != formHeader.employee) {
            // Data has to know the person before rows are added, because ChangeEmployee decides
            // which billing status a row gets with its first customer.
            data.ChangeEmployee(formHeader.employee);
        }
        return data.InsertRows(row, count);
    }
    // After the current event: the warning, then the cursor in the name field.
    FormWinType* win = form;
    // The deferred call may run after the window is gone. The raw pointer is therefore used only
    // once the weak reference shows the form is still alive.
    std::weak_ptr<FormWinType> alive = FormWinWeakRef(win);
    RunLoop::performInDefaultMode([alive, win] {
        if (alive.expired()) {
            return;
        }
        TimeWarnMessage(45, 0);
        FormWinSelectObj(win, kTimecardNameObj, kFocusTypeMove);
    });
    return false;
}

bool TimecardWindow::DeleteRows(int32_t row, int32_t count) {
    if (!data.DeleteRows(row, count)) {
        return false;
    }
    // Deleting rows takes their hours out of the totals in data, so the form's copies have to
    // follow.
    UpdateFormTotals();
    return true;
}
