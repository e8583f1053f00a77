// The timecard window: its object, the form and grid procedures and the keeping of the display in step
// with the data. The commands and the checks while typing are in TimecardCommands.cpp.

#include "timejobs/time/TimecardForm.h"

#include "timejobs/time/TimecardWindow.h"

#include "app/document/SavedDesktop.h"
#include "app/document/WinGlue.h"
#include "controls/FODrawn.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertSounds.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/WindowGlue.h"
#include "dict/BatchCommand.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/TEditForms.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawingObjects.h"
#include "records/ByteOrder.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/time/TActList.h"
#include "timejobs/time/TimeEntryChecks.h"

#include <QStringList>

namespace {

constexpr int16_t kTimeInfoTexts = 2400;
constexpr int16_t kTimeWarnings = 1501;
constexpr int16_t kNotSavedText = 60;
constexpr int16_t kFirstDayChangedText = 3;
constexpr int16_t kNamesAllView = 6;
constexpr int16_t kEmployeesView = 3;
constexpr int16_t kPayrollItemsView = 13;
constexpr int16_t kServiceItemsView = 1;
constexpr int16_t kClassColumn = 4;
constexpr int16_t kPayrollColumn = 2;
constexpr int16_t kBillTitlePicture = 2399;
constexpr int16_t kNotBillablePicture = 2400;
constexpr int16_t kBilledPicture = 2401;
constexpr int16_t kBillablePicture = 2402;

// Holds the one open timecard without owning it. The window object lives in shared pointers
// captured by the form, grid and footer procedures, so this pointer must be cleared when the form
// goes.
TimecardWindow*& openWindow() {
    static TimecardWindow* w = nullptr;
    return w;
}

// Joins a column kind to a plain member of the row. The day hours are elements of an array inside
// the row and have no such member pointer, so they need a located binder instead.
template <class M>
TableBinding bindRow(int32_t kind, M TimecardTableData::*member, const char* name) {
    return {kind, FODataBinder::dataBinderWithData(member, QString::fromLatin1(name))};
}

// The position in this list is the grid's column number: customer 0, service item 1, payroll item
// 2, note 3, class 4, days 5 to 11, row total 12, billing 13. The column constants here and in the
// header depend on this order, so a column put in the middle means changing them too.
std::vector<TableBinding> columnBindings() {
    std::vector<TableBinding> b = {
        bindRow(29, &TimecardTableData::customer, "customer"),
        bindRow(16, &TimecardTableData::serviceItem, "serviceItem"),
        bindRow(14, &TimecardTableData::payrollItem, "payrollItem"),
        {2, FODataBinder::dataBinderWithData(&TimecardTableData::actNote, QStringLiteral("actNote"), 4095)},
        bindRow(17, &TimecardTableData::proj, "proj"),
    };
    // Each binder captures its own day by value. Day 2 lands in column 7 and finds its hours in
    // days[2] of whichever row it is given.
    for (int d = 0; d < kTimecardDays; ++d) {
        b.push_back({71, FODataBinder::locatedBinder<TimecardTableData, BalType>(
                             [d](TimecardTableData& r) { return &r.days[d].hours; },
                             QStringLiteral("itemRecHrs_%1_duration").arg(d))});
    }
    b.push_back(bindRow(72, &TimecardTableData::itemRecTotalHrs, "itemRecTotalHrs"));
    b.push_back(bindRow(54, &TimecardTableData::billInfo, "billInfo"));
    return b;
}

// Unlike the column binders, which get a row each time, these are tied at once to one header
// object: seven day totals, then the period total. That object must live as long as the footer.
std::vector<TableBinding> footerBindings(TimecardData& header) {
    const FormDataRef base = FormDataRef::of(&header);
    std::vector<TableBinding> b;
    for (int d = 0; d < kTimecardDays; ++d) {
        b.push_back({72, FODataBinder::locatedBinder<TimecardData, BalType>(
                             [d](TimecardData& h) { return &h.dayTotalHrs[d]; },
                             QStringLiteral("dayTotalHrs_%1").arg(d))});
        b.back().binder->setData(base);
    }
    b.push_back({72, FODataBinder::dataBinderWithData(&TimecardData::periodTotalHrs,
                                                      QStringLiteral("periodTotalHrs"), 0, base)});
    return b;
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kWeekdays[] = {"Su", "M", "Tu", "W", "Th", "F", "Sa"};

// A month outside 1 to 12 gives an empty name, which keeps the index inside the table.
QString monthName(DateType d) {
    const int m = d.GetMonth();
    return m >= 1 && m <= 12 ? QString::fromLatin1(kMonths[m - 1]) : QString();
}

class TimeCardBatchCommand : public BatchCommand {
public:
    TimeCardBatchCommand() : BatchCommand(kTimecardBatchKind, kHostByteOrder) { setDataVersion(1); }
    // Restoring the desktop opens the timecard of no one for today's week. The command carries
    // neither the person nor the week that was showing.
    void Execute() override { TimecardEdit(0, GetSystemDate(), false); }
};

class TimecardBatchHandler : public BatchHandler {
public:
    TimecardBatchHandler() : BatchHandler(kTimecardBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override {
        return std::make_unique<TimeCardBatchCommand>();
    }
};

std::unique_ptr<TimecardBatchHandler> gTimecardBatchHandler;
// The restore command is handed out as a bare pointer. This owner keeps it alive until the next
// request replaces it.
std::unique_ptr<BatchCommand> gLastRestoreCommand;

} // namespace

// The year is written once when both ends share it, as in "Jan 5 to Jan 11, 2025". A week across
// New Year names both, as in "Dec 29, 2024 to Jan 4, 2025".
QString TimecardHeading(DateType start, DateType end) {
    if (start.GetYear() == end.GetYear()) {
        return QStringLiteral("Timesheet for week of: %1 %2 to %3 %4, %5")
            .arg(monthName(start))
            .arg(start.GetDay())
            .arg(monthName(end))
            .arg(end.GetDay())
            .arg(end.GetFullYear());
    }
    return QStringLiteral("Timesheet for week of: %1 %2, %3 to %4 %5, %6")
        .arg(monthName(start))
        .arg(start.GetDay())
        .arg(start.GetFullYear())
        .arg(monthName(end))
        .arg(end.GetDay())
        .arg(end.GetFullYear());
}

QString TimecardDayTitle(DateType day) {
    // The remainder keeps the index inside the seven names, so a weekday of 7 would give the same
    // name as 0. The negative width pads a one-digit day with a blank on its right.
    return QStringLiteral("%1\n%2")
        .arg(QString::fromLatin1(kWeekdays[DayOfWeek(day) % 7]))
        .arg(day.GetDay(), -2);
}

// ---- The window's object ----------------------------------------------------------------------------------

TimecardWindow::TimecardWindow() {
    dayLimit = QntyCreate(kBalPositive, 24, 0, false);
}

TimecardWindow::~TimecardWindow() = default;

// Null while there is no form or the object is not a table. The data can call its owner before the
// form exists, so callers test the result each time.
PeloraTable* TimecardWindow::grid() const {
    auto* object = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kTimecardGridID)) : nullptr;
    return object ? object->peloraTable() : nullptr;
}

// This is the grid's own buffer for the row being edited, with billable and billed exchanged as
// the grid keeps them. Move it to and from the data with SyncDataWithForm, not by plain
// assignment, or the two statuses swap.
TimecardTableData* TimecardWindow::openRow() const {
    PeloraTable* g = grid();
    return g && g->hElementData && g->textRow >= 0 ? g->hElementData->ref().as<TimecardTableData>() : nullptr;
}

// The index can equal the data's row count while the user is on the blank row below the last one.
// Check it against rowCount() before using it on the data.
int32_t TimecardWindow::openRowIndex() const {
    PeloraTable* g = grid();
    return g && g->hElementData ? g->textRow : -1;
}

store::TFCoreDataAccess* TimecardWindow::Connection() {
    return connection.get();
}

void TimecardWindow::UpdateNumRows(int32_t count) {
    if (PeloraTable* g = grid()) {
        TableSetTotRows(g, count);
    }
}

void TimecardWindow::DrawTableRow(int32_t row) {
    if (PeloraTable* g = grid()) {
        TableRedrawRow(g, row);
    }
}

// The footer's binders read formHeader, not the data's header, so new totals must be copied across
// before the redraw. A day outside 0 to 6 refreshes the period total alone.
void TimecardWindow::UpdateTableFtrField(int16_t day) {
    const TimecardData& h = data.header();
    formHeader.periodTotalHrs = h.periodTotalHrs;
    if (day >= 0 && day < kTimecardDays) {
        formHeader.dayTotalHrs[day] = h.dayTotalHrs[day];
    }
    redrawFooter();
}

void TimecardWindow::redrawFooter() {
    if (PeloraTable* g = grid(); g && g->hFooterForm) {
        FormMgrRefresh(g->hFooterForm.get());
    }
}

// While the display is suppressed, both the redraw and the copying of the footer totals are
// skipped. Otherwise column 7, for example, redraws the row and then the total of day 2.
void TimecardWindow::UpdateTableField(int32_t row, int16_t column) {
    if (suppressed) {
        return;
    }
    DrawTableRow(row);
    const int day = column - kTimecardFirstDayColumn;
    if (day >= 0 && day < kTimecardDays) {
        UpdateTableFtrField(int16_t(day));
    }
}

void TimecardWindow::UpdateTableFromRowDown(int32_t row) {
    if (suppressed) {
        return;
    }
    // The loop runs one past the last row on purpose, so the blank row below the data is repainted
    // as well.
    for (int32_t r = row; r <= data.rowCount(); ++r) {
        DrawTableRow(r);
    }
    UpdateFormTotals();
}

void TimecardWindow::UpdateFormTotals() {
    // The whole header is about to be overwritten by the data's copy. The heading text and the
    // person belong to the form, so they are saved here and put back afterwards.
    const QString label = formHeader.periodLabel;
    const int16_t person = formHeader.employee;
    data.GetHdrData(formHeader);
    formHeader.periodLabel = label;
    formHeader.employee = person;
    // The open row is shown from the grid's buffer, so its total is copied there separately. The
    // blank row past the end has no data row to take a total from.
    if (TimecardTableData* open = openRow(); open && openRowIndex() < data.rowCount()) {
        open->itemRecTotalHrs = data.row(openRowIndex()).itemRecTotalHrs;
    }
    if (PeloraTable* g = grid()) {
        // The mask has one bit per column: 1 << 12 is 4096, the row total column alone.
        TableRedrawFields(g, 1 << kTimecardTotalColumn, -1);
        TableInval(g);
    }
    redrawFooter();
}

void TimecardWindow::ChangeTableData(BalType hours, int32_t row, int16_t day) {
    if (!data.ChangeTimeEntry(row, day, hours)) {
        return;
    }
    UpdateTableFtrField(day);
    // The open row's buffer must take the new hours too. Left stale, it would write the old hours
    // back at the next copy from the grid to the data.
    if (row == openRowIndex()) {
        SyncDataWithForm(false);
    }
    UpdateTableField(row, int16_t(kTimecardFirstDayColumn + day));
}

// Copies nothing when no row is open or when the open row is the blank one past the end.
// PutStrings and GetStrings convert the billing status on the way.
void TimecardWindow::SyncDataWithForm(bool toData) {
    TimecardTableData* open = openRow();
    const int32_t r = openRowIndex();
    if (!open || r < 0 || r >= data.rowCount()) {
        return;
    }
    if (toData) {
        data.PutStrings(r, *open);
    } else {
        data.GetStrings(r, *open);
        if (PeloraTable* g = grid()) {
            // The buffer alone does not change what is displayed; this refills the fields from it.
            TableFillFields(g);
        }
    }
}

// Row redraws asked for during suppression are dropped, not queued, so switching it off repaints
// the whole grid.
void TimecardWindow::SetSuppressTALUpdateDisplay(bool flag) {
    suppressed = flag;
    if (!flag) {
        if (PeloraTable* g = grid()) {
            TableInval(g);
        }
    }
}

// The rows are cleared and the grid is told of zero rows before reading, because the read is made
// with style 0, without the bit that replaces existing rows. The grid is rebuilt last, when the
// new row count is known.
void TimecardWindow::GetNewTableData() {
    data.ClearTableData();
    UpdateNumRows(0);
    int32_t count = 0;
    data.ReadTableData(0, 0, &count);
    UpdateFormTotals();
    if (PeloraTable* g = grid()) {
        TableReinit(g);
    }
}

void TimecardWindow::Read() {
    int32_t count = 0;
    data.ReadTableData(0, 0, &count);
    UpdateFormTotals();
    if (PeloraTable* g = grid()) {
        TableReinit(g);
    }
}

// Works from the dates in formHeader, so they must be set first. The title is cut to 59
// characters; a week across New Year, "Timesheet for week of: Dec 29, 2024 to Jan 4, 2025", takes
// 50.
void TimecardWindow::writeHeading() {
    formHeader.periodLabel = TimecardHeading(formHeader.startDate, formHeader.endDate).left(59);
    if (form) {
        FormWinSetObjTitle(form, kTimecardHeadingObj, formHeader.periodLabel);
    }
    if (PeloraTable* g = grid()) {
        for (int d = 0; d < kTimecardDays; ++d) {
            TableSetColumnTitle(g, int16_t(kTimecardFirstDayColumn + d),
                                TimecardDayTitle(DateAdd(formHeader.startDate, d)));
        }
        TableInval(g);
    }
}

// Moves the window to another person and week but does not read the rows; GetNewTableData does
// that when the form asks for its data.
void TimecardWindow::SetNewHdrData(int16_t person, DateType periodEnd) {
    if (PeloraTable* g = grid()) {
        // The row being edited is closed while the data still has the old person and week, before
        // anything under it changes.
        PeloraTableClose(g, false, 0, 0);
    }
    data.SetPeriodEnd(periodEnd);
    data.ChangeEmployee(person);
    formHeader.employee = person;
    // Both dates are taken back from the data, which works out the start from the period end. The
    // heading below reads these copies.
    formHeader.endDate = data.header().endDate;
    formHeader.startDate = data.header().startDate;
    if (form) {
        FormWinRefreshObj(form, kTimecardNameObj);
    }
    writeHeading();
    gridFollowsPerson();
}

// Without a person the grid takes no rows: Tab passes it by, a click still says why.
void TimecardWindow::gridFollowsPerson() {
    if (FormObj* g = form ? FormWinGetObj(form, kTimecardGridID) : nullptr) {
        g->setIsLocked(formHeader.employee == 0);
    }
}

void TimecardWindow::SetColumnVisibility() {
    PeloraTable* g = grid();
    if (!g) {
        return;
    }
    // Whether the class column shows depends on the person as well as the preferences, so this
    // must run again whenever either changes.
    if (TimeFormNeedsClass(connection.get(), formHeader.employee)) {
        TableShowColumn(g, kClassColumn);
    } else {
        TableHideColumn(g, kClassColumn);
    }
    // The payroll column stays hidden in both cases but keeps its place in the bindings, so the
    // day columns still begin at 5.
    TableHideColumn(g, kPayrollColumn);
    TableInval(g);
}

void TimecardWindow::PrefUpdate(const Prefs* one, const Prefs* other) {
    PeloraTable* g = grid();
    if (!one || !other) {
        // A notice that does not say what changed: the columns as the preferences now have them.
        SetColumnVisibility();
        return;
    }
    // The two sets are compared for inequality alone, so it does not matter which of them is the
    // older.
    if (one->timeFormat() != other->timeFormat() || one->timeUnit() != other->timeUnit()) {
        // The hours in their new form.
        if (g) {
            TableFillFields(g);
            TableInval(g);
        }
    } else if (one->useClasses() != other->useClasses() || one->payrollState() != other->payrollState() ||
               one->classOnHours() != other->classOnHours()) {
        SetColumnVisibility();
    }
    if (one->firstDayOfWorkWeek() != other->firstDayOfWorkWeek()) {
        // The open week keeps its start and end dates; the change is only announced here. The new
        // first day counts when a period end is next worked out.
        InfoMsg(kTimeInfoTexts, kFirstDayChangedText);
    }
}

// Runs once the form is running, after kFWInit has stored the form and given it the connection.
// Headings, columns and the lock are settled before the grid and its footer are shown.
void TimecardWindow::layOut() {
    if (FormObj* name = form ? FormWinGetObj(form, kTimecardNameObj) : nullptr) {
        name->changeView(kNamesAllView);
        name->setDefaultView(kEmployeesView);
    }
    if (PeloraTable* g = grid()) {
        TableChangeColumnView(g, kPayrollColumn, kPayrollItemsView);
        TableChangeColumnView(g, 1, kServiceItemsView);
        // The data works out the row total from the day cells, so the user does not type in this
        // column.
        TableDisableColumn(g, kTimecardTotalColumn, false);
        // The billing status as pictures: not billable, billed, billable (grid values 0, 1, 2).
        TableSetColumnTitleIcon(g, kTimecardBillColumn, kBillTitlePicture);
        if (auto* mark = dynamic_cast<FOClr*>(TableGetObj(g, kTimecardBillColumn))) {
            mark->setGraphics(kNotBillablePicture, kBilledPicture, kBillablePicture, true);
        }
    }
    // The button starts disabled; the grid's focus messages enable it when the editor enters a day
    // column.
    FormWinDisableObj(form, kTimecardEditActivityObj);
    writeHeading();
    SetColumnVisibility();
    gridFollowsPerson();
    CreateResources();
    FormWinShowObj(form, kTimecardGridID);
    if (PeloraTable* g = grid(); g && g->hFooterForm) {
        FormMgrShow(g->hFooterForm.get());
    }
    // The week may have been read before the footer showed.
    redrawFooter();
    // Typing goes to the person first.
    FormMgrSelectFirstObj(FormWinGetMgr(form), 0, kFocusTypeMove);
}

bool TimecardWindow::CreateResources() {
    if (FormObj* bold = FormWinGetObj(form, kTimecardBoldLabelObj)) {
        bold->setObjFont(int16_t(CQ_GetPeloraFontBold()));
    }
    // Zero means no font yet. The test keeps a repeated call from making a second font and losing
    // the first.
    if (labelFont == 0) {
        MLogFont description;
        description.lfFaceName = QStringLiteral("Lucida Grande");
        description.lfHeight = 13.0;
        description.lfWeight = 1;
        labelFont = CQ_MCreateFontIndirect(description);
    }
    if (labelFont == 0) {
        // Without the font the heading keeps the one it has. The window still opens, since layOut
        // does not look at this result.
        return false;
    }
    if (FormObj* heading = FormWinGetObj(form, kTimecardHeadingObj)) {
        heading->setObjFont(int16_t(labelFont));
    }
    return true;
}

void TimecardWindow::ReleaseResources() {
    if (labelFont != 0) {
        CQ_MDestroyFont(labelFont);
        // Setting the handle back to zero makes a second release do nothing and lets
        // CreateResources build the font again.
        labelFont = 0;
    }
}

// ---- Notices ----------------------------------------------------------------------------------------------

void TimecardWindow::listNotice(int16_t listId, int16_t recNum, int16_t into, int kind) {
    // What was typed in the open row goes into the data first, so the list change is applied to it
    // too. Without this, the copy back at the end would overwrite the typing.
    SyncDataWithForm(true);
    // The record is the timecard's own person. Kind 0 is a merge, 1 a deletion and 2 another
    // change. If person 12 is merged into 7, the data and the form's header both move to 7 and the
    // week is read again.
    if (listId == kNamesListID && recNum == formHeader.employee && recNum != 0) {
        if (kind == 0) {
            data.ChangeEmployee(into);
            formHeader.employee = into;
            FormWinRefreshObj(form, kTimecardNameObj);
            Read();
        } else if (kind == 1) {
            // A deleted person leaves the timecard with no one, and gridFollowsPerson then locks
            // the grid.
            data.ChangeEmployee(0);
            formHeader.employee = 0;
            FormWinRefreshObj(form, kTimecardNameObj);
        } else {
            FormWinRefreshObj(form, kTimecardNameObj);
        }
        SetColumnVisibility();
        gridFollowsPerson();
        if (PeloraTable* g = grid()) {
            TableInval(g);
        }
        return;
    }
    switch (kind) {
    case 0:
        data.EdListItemMerged(listId, recNum, into);
        break;
    case 1:
        data.EdListItemDeleted(listId, recNum);
        break;
    default:
        data.EdListItemChanged(listId, recNum);
        break;
    }
    // Brings the row back into the grid's buffer, now with any item numbers the data has replaced.
    SyncDataWithForm(false);
}

FormWord TimecardWindow::HandleNotify(FormWord number, const FormNotify* n) {
    // The notice numbers are looked up by name on the first call and kept for the rest of the run.
    static const FormWord kPrefsChanged = GetNotifyEnum(NOTIFY_PREFSCHANGED);
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    static const FormWord kListMerged = GetNotifyEnum(u"NOTIFY_EDLISTMERGED");
    static const FormWord kListMayMerge = GetNotifyEnum(u"NOTIFY_EDLISTMAYMERGE");
    static const FormWord kAdded = GetNotifyEnum(NOTIFY_TEJ_TACT_ADDED);
    static const FormWord kModified = GetNotifyEnum(NOTIFY_TEJ_TACT_MODIFIED);
    static const FormWord kDeleting = GetNotifyEnum(NOTIFY_TEJ_TACT_DELETING);
    if (!n) {
        return 0;
    }
    // List notices pack two numbers into one word: 0x00050002 means list 2, record 5. For the
    // other notices the same word is a pointer or a date, so these two values are used in the list
    // branches alone.
    const auto listId = int16_t(n->lData1 & 0xFFFF);
    const auto recNum = int16_t((n->lData1 >> 16) & 0xFFFF);
    if (number == kPrefsChanged) {
        SyncDataWithForm(true);
        // The sets before and after the change (which is which does not matter).
        PrefUpdate(reinterpret_cast<const Prefs*>(n->lData1), reinterpret_cast<const Prefs*>(n->lData2));
    } else if (number == kListChanged) {
        listNotice(listId, recNum, 0, 2);
    } else if (number == kListDeleted) {
        listNotice(listId, recNum, 0, 1);
    } else if (number == kListMerged || number == kListMayMerge) {
        listNotice(listId, recNum, int16_t(n->lData2), 0);
    } else if (number == kAdded || number == kModified) {
        TActList* list = data.LiveList();
        const auto* activity = reinterpret_cast<const FTimeActivityFType*>(n->lData1);
        // An empty week takes a new activity too: the cell the single-activity editor filled gets its
        // record number, so the save does not write the activity a second time.
        if (list && activity) {
            list->NotifyFTActWritten(*activity, int32_t(n->lData2));
        }
    } else if (number == kDeleting) {
        // A deletion brings just a date and a number, not an activity, so the date is rebuilt from
        // its packed form. Without a live list there is nothing to tell.
        if (TActList* list = data.LiveList()) {
            DateType date;
            date.Set(uint32_t(n->lData1));
            list->NotifyFTActDeleted(date, int32_t(n->lData2));
        }
    }
    return 0;
}

// ---- Procedures ---------------------------------------------------------------------------------------

FormWord TimecardWindow::tableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    switch (message) {
    case TableMsg::kRowCount:
        return data.rowCount();
    case TableMsg::kReadRow:
        if (auto* r = TableRowOf<TimecardTableData>(q)) {
            if (p >= 0 && p < data.rowCount()) {
                data.GetStrings(int32_t(p), *r);
            } else {
                data.GetStrings(data.rowCount(), *r);
                *r = data.emptyRow();
                // The empty row holds the data's encoding while the grid expects the exchanged
                // one, so billable goes from 1 to 2.
                r->billInfo = TimecardGridBillInfo(r->billInfo);
            }
        }
        return 0;
    case TableMsg::kValidateChoice:
        return ValidateTableEntry(table, int16_t(p & 0xFFFF), reinterpret_cast<const FormFieldValue*>(q),
                                  ((p >> 16) & 0xFFFF) != 0);
    case TableMsg::kStoreRow:
        // A row index at or past the count is ignored, since there is no data row to receive it.
        if (const auto* r = TableRowOf<TimecardTableData>(q); r && p >= 0 && p < data.rowCount()) {
            data.PutStrings(int32_t(p), *r);
        }
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        return InsertRows(int32_t(p), int32_t(q)) ? 1 : 0;
    case TableMsg::kFocusLeft:
        FormWinDisableObj(form, kTimecardEditActivityObj);
        return 0;
    case TableMsg::kEditorFocused: {
        const int column = int(p);
        // Columns 5 to 11 are the day cells. Elsewhere in the row there is no single activity to
        // open, so the button is disabled.
        if (column >= kTimecardFirstDayColumn && column < kTimecardFirstDayColumn + kTimecardDays) {
            FormWinEnableObj(form, kTimecardEditActivityObj);
        } else {
            FormWinDisableObj(form, kTimecardEditActivityObj);
        }
        return 0;
    }
    case TableMsg::kValidateRow: {
        const auto* r = TableRowOf<TimecardTableData>(q);
        bool invalid = false;
        if (r) {
            // The verdict comes back through the last argument, not the return value. The upper
            // half of p says whether to warn the user, and a call without a row counts as valid.
            data.ValidateFormRowData(*r, ((p >> 16) & 0xFFFF) != 0, &invalid);
        }
        return invalid ? 1 : 0;
    }
    case TableMsg::kValueChanged:
        TableDataChanged(table, int16_t(q));
        return 0;
    case TableMsg::kDeleteRows:
        return DeleteRows(int32_t(p), int32_t(q)) ? 1 : 0;
    default:
        return 0;
    }
}

FormWord TimecardWindow::formProc(FormWinType* win, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    switch (message) {
    case kFWInit:
        form = win;
        FormMgrSetConnection(FormWinGetMgr(win), connection.get());
        return 0;
    case kFWRunning:
        layOut();
        return 0;
    case kFMValidateForm:
        // The form reads 0 as valid, so the result of Validate is turned round.
        return Validate() ? 0 : 1;
    case kFMSave: {
        // Save reports failure through the error it returns. The description goes into the warning
        // text, and the nonzero answer tells the form that the save did not happen.
        const store::Error failed = Save();
        if (failed.isSet()) {
            // Never taken for saved: the window stays open, dirty, with what was typed.
            QString text = GetIndNSString(kTimeWarnings, kNotSavedText);
            text.replace(QLatin1String("%1"), failed.description());
            WarnMsg(text, FormWinGetWindow(win));
            return 3;
        }
        TFAlerts::TFBeep(AlertSound::kRecord);
        return 0;
    }
    case kFMGotFocus:
        if (id == kTimecardNameObj) {
            FormWinDisableObj(win, kTimecardEditActivityObj);
        }
        return 0;
    case kFMObjCommand:
        return ButtonClick(id);
    case kFMIsDirty:
        // Passing true makes rows without hours count as unsaved changes too.
        return data.IsDirty(true) ? 1 : 0;
    case kFMObjChanged:
        if (id == kTimecardNameObj) {
            EmployeeChanged();
        }
        return 0;
    case kFMLoadData:
        GetNewTableData();
        return 0;
    case kFMRestart:
        restart(int16_t(d1));
        return 0;
    case kFWNotice:
        return HandleNotify(d1, reinterpret_cast<const FormNotify*>(d2));
    case kFMWillResize:
        if (auto* size = reinterpret_cast<QSizeF*>(d1)) {
            return Resize(*size);
        }
        return 0;
    case kFMMenuCommand:
        return DoMenuCommand(int32_t(d1)) ? 1 : 0;
    case kFWSaveDesktop: {
        TimeCardBatchCommand command;
        SaveWindowRestoreInfo(FormWinGetWindow(win), kTimecardBatchKind, &command);
        return 0;
    }
    case kFMAskSave:
        return OkToCloseForm(FormHi16(d1), d2 != 0);
    case kFWJoinsDesktop:
        return 1;
    case kFWBatchCommand:
        // A new command replaces the one handed out before, so a pointer from an earlier request
        // must not be used after this.
        gLastRestoreCommand = std::make_unique<TimeCardBatchCommand>();
        return FormWord(reinterpret_cast<intptr_t>(gLastRestoreCommand.get()));
    case kFMValidateMenuItem: {
        const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
        return item && validateUserInterfaceItem(*item) ? 1 : 0;
    }
    default:
        return 0;
    }
}

// There are three cases: -5 just attaches the connection again, -1 also resets it but keeps the
// person and week, and other values go on to the pending person and week.
void TimecardWindow::restart(int16_t value) {
    if (value == -5) {
        FormMgrSetConnection(FormWinGetMgr(form), connection.get());
        return;
    }
    // The connection is reset only when no transaction is open on it, because a reset would pull
    // the state out from under one in progress.
    if (auto* helper = dynamic_cast<store::TFCoreDataAccessHelper*>(connection.get());
        helper && helper->transactionNestingLevel() == 0) {
        helper->reset();
    }
    FormMgrSetConnection(FormWinGetMgr(form), connection.get());
    if (value != -1) {
        SetNewHdrData(pendingPerson, pendingEnd);
        SetColumnVisibility();
    }
}

// Measured once, on the first resize and before any object has moved, then kept. It is therefore
// the size of the form as laid out, which Resize uses as the minimum.
QSizeF TimecardWindow::laidOutSize() {
    if (laidOut.isEmpty()) {
        laidOut = CalcCurFormSize(FormWinGetMgr(form));
    }
    return laidOut;
}

FormWord TimecardWindow::Resize(QSizeF& asked) {
    FormMgr* fm = FormWinGetMgr(form);
    // The size is raised to the minimum in the caller's own variable, so the caller sees the size
    // really used.
    asked = asked.expandedTo(laidOutSize());
    const QSizeF current = FormMgrGetSize(fm);
    // Objects are moved by differences. Going from 800 by 500 to 900 by 560 moves the OK, Cancel
    // and week buttons 100 right and 60 down, moves the left-hand buttons 60 down, and makes the
    // grid 100 wider and 60 higher.
    const double dw = asked.width() - current.width();
    const double dh = asked.height() - current.height();
    if (dw != 0) {
        for (int16_t id : {kTimecardHeadingObj, kTimecardSetDateObj}) {
            FMOffsetObjRect(fm, id, dw, 0);
        }
    }
    for (int16_t id :
         {int16_t(kOKButtonID), int16_t(kCancelButtonID), kTimecardPrevWeekObj, kTimecardNextWeekObj}) {
        FMOffsetObjRect(fm, id, dw, dh);
    }
    for (int16_t id : {kTimecardBlankObj, kTimecardRecallObj, kTimecardEditActivityObj}) {
        FMOffsetObjRect(fm, id, 0, dh);
    }
    FMResizeObjRect(fm, kTimecardGridID, dw, dh);
    FormMgrInval(fm);
    // The new size is recorded after the objects have moved. The next resize takes its differences
    // from it, so leaving this out would move everything twice.
    FormMgrSetSize(fm, asked);
    return 1;
}

// ---- Opening ----------------------------------------------------------------------------------------------

namespace {

// The captured shared pointer keeps the window object alive for as long as the form holds this
// procedure. The deletion message is handled here because it ends the link between the form and
// the object.
FormWinProc procOf(const std::shared_ptr<TimecardWindow>& w) {
    return [w](FormWinType* win, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
               FormWord) -> FormWord {
        if (message == kFWDeleted) {
            // Cleared only if it still points to this window, so a late deletion cannot wipe out
            // the entry of another one.
            if (openWindow() == w.get()) {
                openWindow() = nullptr;
            }
            // The grid procedure can hold the object after the form is gone. From here on the flag
            // makes later messages return 0 instead of reaching a window without a form.
            w->closed = true;
            w->form = nullptr;
            w->ReleaseResources();
            w->forwarder.reset();
            // Closing forgets the removed rows' activities: nothing is deleted from the store.
            w->data.DeleteCacheEmpty();
            FormWinSetRefCon(win, nullptr);
            return 0;
        }
        return w->closed ? 0 : w->formProc(win, message, id, d1, d2);
    };
}

FOTableBody gridBody(const std::shared_ptr<TimecardWindow>& w) {
    FOTableBody body;
    body.proc = [w](PeloraTable* table, int16_t message, FormWord p, FormWord q) -> FormWord {
        // Building is answered before the closed test and without the window, because it needs
        // nothing but the column bindings.
        if (message == TableMsg::kBuild) {
            return TableSetOffsets(table, int32_t(p), columnBindings());
        }
        return w->closed ? 0 : w->tableProc(table, message, p, q);
    };
    // Fixes the type of the grid's row buffers. openRow and tableProc read those buffers as
    // TimecardTableData, so the types must agree.
    body.rowPrototype = std::make_shared<TableRow<TimecardTableData>>();
    return body;
}

// The footer's binders point into formHeader inside the window object, so capturing the shared
// pointer also keeps their data alive.
FOTableClientProc gridFooter(const std::shared_ptr<TimecardWindow>& w) {
    return [w](PeloraTable* table, int16_t message, FormWord p, FormWord) -> FormWord {
        if (message != TableMsg::kBuild) {
            return 0;
        }
        return TableInitFooter(table, FormDataRef::of(&w->formHeader), int16_t(p),
                               footerBindings(w->formHeader));
    };
}

} // namespace

void TimecardEdit(int16_t person, DateType date, bool restartIfOpen) {
    // The date can be any day of the wanted week. With a work week that starts on Monday, a
    // Wednesday gives the following Sunday.
    const DateType periodEnd = PeriodEndForDate(date);
    // There is one timecard window at a time. An open one is brought to the front and moves to the
    // new person and week only when restartIfOpen is set.
    if (TimecardWindow* open = openWindow(); open && open->form) {
        if (TFWindowRef window = FormWinGetWindow(open->form)) {
            ChooseWindow(window);
        }
        if (restartIfOpen) {
            open->Restart(person, periodEnd);
        }
        return;
    }
    auto w = std::make_shared<TimecardWindow>();
    w->connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (!w->connection || !w->data.Initialize(w.get(), person, periodEnd, kTimecardDays)) {
        // Nothing refers to the new object yet, so returning here frees it and leaves no trace of
        // an open timecard.
        return;
    }
    w->formHeader.employee = person;
    w->formHeader.endDate = w->data.header().endDate;
    w->formHeader.startDate = w->data.header().startDate;
    w->pendingPerson = person;
    w->pendingEnd = periodEnd;
    TimecardWindow* raw = w.get();
    w->forwarder = NotificationForwarder::newWithParms(
        [raw](const TFNotice& notice, void*) {
            if (raw->closed) {
                return;
            }
            // The begin and done notices bracket a timecard write. Row redraws between them are
            // dropped and made up for by one repaint at the end.
            if (notice.name == NOTIFY_TEJ_TIMECARD_WRITEBEGIN) {
                raw->SetSuppressTALUpdateDisplay(true);
            } else if (notice.name == NOTIFY_TEJ_TIMECARD_WRITEDONE) {
                raw->SetSuppressTALUpdateDisplay(false);
            }
        },
        NOTIFY_TEJ_TIMECARD_WRITEBEGIN);
    if (!w->forwarder) {
        return;
    }
    w->forwarder->addNotification(NOTIFY_TEJ_TIMECARD_WRITEDONE);
    // Registered before the form is created, so code that runs during creation can already find
    // the data and header of this timecard.
    openWindow() = raw;
    FormBuildArgs args;
    args.tag(6).binder(FODataBinder::dataBinderWithData(&TimecardData::employee, QStringLiteral("employee"),
                                                        0, FormDataRef::of(&w->formHeader)));
    args.tag(9).word(int32_t(sizeof(TimecardTableData))).procedure(gridBody(w)).procedure(gridFooter(w));
    FormWinType* form = FormWinCreate(nullptr, kTimecardFormID, procOf(w), FormDataRef::of(&w->formHeader), 0,
                                      nullptr, 0, 0, raw, false, nullptr, std::move(args));
    // A failed creation must not leave a dangling entry, since the object is freed with the last
    // procedure that holds it. The comparison covers the case where the deletion message has
    // cleared it already.
    if (!form && openWindow() == raw) {
        openWindow() = nullptr;
    }
}

void TimecardEdit() {
    TimecardEdit(0, GetSystemDate(), false);
}

bool TimecardInitMod() {
    // A repeated call keeps the handler already made.
    if (!gTimecardBatchHandler) {
        gTimecardBatchHandler = std::make_unique<TimecardBatchHandler>();
    }
    // A person given (Record Time, the single-activity window) moves an open timecard to them; the
    // menu's timecard of no one leaves an open one as it is.
    SetTimecardOpener([](std::shared_ptr<store::TFCoreDataAccess>, int16_t person, DateType date) {
        TimecardEdit(person, date, person != 0);
        // TimecardEdit returns nothing, so success is judged by whether a timecard form exists
        // afterwards.
        return TimecardOpenForm() != nullptr;
    });
    return gTimecardBatchHandler != nullptr;
}

FormWinType* TimecardOpenForm() {
    return openWindow() ? openWindow()->form : nullptr;
}

CTimecardData* TimecardOpenData() {
    return openWindow() ? &openWindow()->data : nullptr;
}

// This is the form's copy of the header, the one its fields are bound to. Writing to it does not
// change the header inside the data.
TimecardData* TimecardOpenHeader() {
    return openWindow() ? &openWindow()->formHeader : nullptr;
}
