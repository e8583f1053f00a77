// The Process W-2s window: its rows and marks, the buttons, the notices it follows and its opening.

#include "payroll/w2/ProcessW2.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "controls/SheetWindow.h"
#include "core/base/CString.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/Progress.h"
#include "entries/EdListEditForm.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/FormWindowHost.h"
#include "forms/PickList.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "payroll/items/PayItemYTD.h"
#include "payroll/items/W2AdjustRecords.h"
#include "payroll/paychecks/PayEmployees.h"
#include "payroll/paychecks/PayrollEmployee.h"
#include "payroll/w2/ReviewW2.h"
#include "payroll/w2/W2Adjust.h"
#include "payroll/w2/W2Print.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ByteOrder.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransType.h"

#include <QGuiApplication>

#include <cmath>
#include <optional>
#include <set>

namespace {

constexpr int16_t kTexts = 9960;
constexpr int16_t kMarkAllText = 1, kUnmarkAllText = 2;
constexpr int16_t kWarnings = 10200;
constexpr int16_t kWarnNoRows = 37, kWarnNoneChecked = 38, kWarnNoneReviewed = 39, kWarnNotAllReviewed = 132;
constexpr int16_t kWarnNoYears = 129, kWarnFormOfTheYear = 222;
constexpr int16_t kQuestions = 10220, kConfirmations = 10210;
constexpr int16_t kCheckIcon = 1017;
constexpr int16_t kErrTooFewChecked = 352;
constexpr uint32_t kCheckColumnFormat = 1;
// Bits in the header of an employee's year-to-date record. SaveCheckmarks changes these two and
// keeps the others.
constexpr uint32_t kReviewedBit = 1, kPrintedBit = 2;
constexpr int16_t kEmployeesView = 3;
constexpr FormWord kCloseWindow = -3;
constexpr int16_t kLastYearSince1900 = 199; // 2099, the last year of the books' dates

using ProcessW2Slot = sheetwindow::Slot<SProcessW2>;

constexpr auto slot = sheetwindow::Held<ProcessW2Slot>;

// Holds the function set by SetOptionKeyForTests; while it is empty the keyboard itself is asked.
std::function<bool()>& optionKeyForTests() {
    static std::function<bool()> held;
    return held;
}

// Option held while Review is chosen: Alt here.
bool optionKeyHeld() {
    if (optionKeyForTests())
        return optionKeyForTests()();
    return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
}

// Null when no company file is current or the file has no store, so callers test it before use.
store::TFCoreDataAccess* connection() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc && doc->store() ? &doc->connection() : nullptr;
}

// A date inside the given full year, for calls that ask about a year but take a date: 2024 is
// passed as year 124.
DateType midYear(int year) {
    return DateType(1, 6, year - 1900);
}

void redraw(FormWinType* form) {
    if (PeloraTable* t = FormTableGrid(form, kProcessW2TableObj))
        TableReinit(t);
}

// The title tells what the next click does: text 1 while it would check all rows, text 2 while it
// would uncheck them. Without a form nothing happens, since ProcessW2Check may run with no window.
void showMarkAll(FormWinType* form, const SProcessW2& s) {
    if (form)
        FormWinSetObjTitle(form, kProcessW2MarkAllObj,
                           GetIndNSString(kTexts, s.markAllShowing ? kMarkAllText : kUnmarkAllText));
}

TFWindowRef windowOf() {
    FormWinType* form = ProcessW2Window();
    return form ? FormWinGetWindow(form) : nullptr;
}

// Empty when the names list or the entry is missing, or the entry is not a Name. At most 25
// characters take part in the sorting.
QString lastNameOf(int16_t employee) {
    const auto* n = gpNameList() ? dynamic_cast<const Name*>(gpNameList()->PeekElement(employee)) : nullptr;
    return n ? n->last.left(25) : QString();
}

// By last name, a Shell sort as the rows always were; with sortEmpByLastName on the list's order stays.
void sortEmployees(std::vector<ProcessW2Table>& rows) {
    const Prefs* p = PrefGetPref();
    if (p && p->sortEmpByLastName())
        return;
    // The keys are read once before sorting, so the comparisons below need no lookup in the names
    // list.
    for (ProcessW2Table& r : rows)
        r.lastNameKey = lastNameOf(r.emp);
    const int count = int(rows.size());
    // With 5 rows the gaps are 2 and then 1. The last pass compares neighbours, which completes
    // the order.
    for (int gap = count / 2; gap > 0; gap /= 2) {
        for (int i = 0; i + gap < count; ++i) {
            // Carries a smaller row towards the front in steps of gap until its pair is in order.
            for (int j = i; j >= 0; j -= gap) {
                const QByteArray a = rows[size_t(j)].lastNameKey.toUtf8();
                const QByteArray b = rows[size_t(j + gap)].lastNameKey.toUtf8();
                // Equal names end the walk too, so two rows with the same key are not exchanged
                // with each other.
                if (GlueCompare(a.constData(), b.constData()) <= 0)
                    break;
                std::swap(rows[size_t(j)], rows[size_t(j + gap)]);
            }
        }
    }
}

// One row's marks, kept by employee number while the rows are built again.
struct CheckTable {
    int16_t emp = 0;
    bool isChecked = false, isReviewed = false, isPrinted = false;
};

// Puts the kept marks on the new rows, matching by employee because positions may have changed.
// The search starts at the old position, goes forward to the end and then backward: for k = 3 and
// 6 rows it looks at 3, 4, 5, 2, 1, 0.
void restoreCheckmarks(SProcessW2& s, const std::vector<CheckTable>& kept) {
    for (size_t k = 0; k < kept.size(); ++k) {
        const CheckTable& c = kept[k];
        ProcessW2Table* found = nullptr;
        for (size_t r = k; !found && r < s.rows.size(); ++r)
            if (s.rows[r].emp == c.emp)
                found = &s.rows[r];
        // The new list may be shorter than k, so the start is held to its size: with k = 5 and 3
        // rows the backward search begins at row 2.
        for (size_t r = std::min(k, s.rows.size()); !found && r-- > 0;)
            if (s.rows[r].emp == c.emp)
                found = &s.rows[r];
        if (found) {
            found->isChecked = c.isChecked;
            found->isReviewed = c.isReviewed;
            // This employee has no row any more, so its check mark leaves the count that the
            // caller carried over.
            found->isPrinted = c.isPrinted;
        } else if (c.isChecked && s.checkedCount > 0) {
            --s.checkedCount;
        }
    }
}

// An empty list counts as not all checked, where all_of alone would say true.
bool allChecked(const SProcessW2& s) {
    return !s.rows.empty() &&
           std::all_of(s.rows.begin(), s.rows.end(), [](const ProcessW2Table& r) { return r.isChecked; });
}

int16_t countChecked(const SProcessW2& s) {
    return int16_t(
        std::count_if(s.rows.begin(), s.rows.end(), [](const ProcessW2Table& r) { return r.isChecked; }));
}

// Needs a row and a check mark. With the Option key held it first offers to delete the W-2
// adjustments, then starts the review of the checked rows.
void review(FormWinType* form, SProcessW2& s) {
    if (s.rows.empty())
        return;
    if (s.checkedCount <= 0) {
        WarnMsg(kWarnings, kWarnNoneChecked, FormWinGetWindow(form));
        return;
    }
    if (optionKeyHeld()) {
        // No gives up the review as well, not only the deletion.
        if (!YesNoMsg(QString(), GetIndNSString(kConfirmations, 10), GetIndNSString(kConfirmations, 11),
                      false, FormWinGetWindow(form)))
            return;
        if (store::TFCoreDataAccess* c = connection())
            DeleteAllW2Adjustments(*c, 0);
    }
    // The count has to agree with the marks in the rows: the review addresses W-2s by their place
    // among the checked rows, and EmployeeOf reports an error for a place past the last one.
    ReviewW2(s.checkedCount, GetW2Record, SaveW2Record, &s);
}

// The checked rows that are reviewed, in the window's order: the W-2s that print.
std::vector<W2Chosen> reviewedChecked(const SProcessW2& s) {
    std::vector<W2Chosen> who;
    for (const ProcessW2Table& r : s.rows)
        if (r.isChecked && r.isReviewed)
            who.push_back({r.emp, true});
    return who;
}

// Prints the W-2s that are both checked and reviewed. The warnings come in a fixed order, reviewed
// before checked, then the questions about rows that would be left out. Rows are marked printed
// only after PrintW2Forms reports success; the caller stores the marks.
void printW2s(FormWinType* form, SProcessW2& s) {
    if (s.rows.empty())
        return;
    if (s.reviewedCount <= 0) {
        WarnMsg(kWarnings, kWarnNoneReviewed, FormWinGetWindow(form));
        return;
    }
    if (s.checkedCount <= 0) {
        WarnMsg(kWarnings, kWarnNoneChecked, FormWinGetWindow(form));
        return;
    }
    // The first checked row still to review. Its index is also the row selected in the table when
    // the user chooses to go on reviewing.
    const auto first = std::find_if(s.rows.begin(), s.rows.end(),
                                    [](const ProcessW2Table& r) { return r.isChecked && !r.isReviewed; });
    if (first != s.rows.end()) {
        // Yes leaves the W-2s still to review checked; No prints the reviewed ones.
        if (YesNoMsg(QString(), GetIndNSString(kQuestions, 11), GetIndNSString(kQuestions, 12), true,
                     FormWinGetWindow(form))) {
            for (ProcessW2Table& r : s.rows)
                if (r.isChecked && r.isReviewed)
                    r.isChecked = false;
            // Several marks changed at once, so the count is taken again from the rows.
            s.checkedCount = countChecked(s);
            if (PeloraTable* t = FormTableGrid(form, kProcessW2TableObj))
                t->selectRow(int32_t(first - s.rows.begin()), true, kW2CheckCol);
            return;
        }
    } else if (!allChecked(s)) {
        // Every checked row is reviewed here, but some rows are unchecked: asks before printing
        // only part of the list.
        if (!YesNoMsg(QString(), GetIndNSString(kQuestions, 11), GetIndNSString(kQuestions, 13), true,
                      FormWinGetWindow(form)))
            return;
    }
    store::TFCoreDataAccess* c = connection();
    if (!c)
        return;
    const std::vector<W2Chosen> who = reviewedChecked(s);
    if (who.empty()) {
        // No asked for the reviewed W-2s to print, and no checked one is reviewed.
        WarnMsg(kWarnings, kWarnNoneReviewed, FormWinGetWindow(form));
        return;
    }
    // When this returns false no row is marked as printed, so the marks keep telling which W-2s
    // still have to be printed.
    if (!PrintW2Forms(ComposeW2s(*c, int16_t(s.year), who), int16_t(s.year), FormWinGetWindow(form)))
        return;
    // By employee: the rows may have been built again while the print panel was up.
    std::set<int16_t> printed;
    for (const W2Chosen& w : who)
        printed.insert(w.employee);
    for (ProcessW2Table& r : s.rows)
        if (printed.count(r.emp))
            r.isPrinted = true;
}

// The W-3 adds up every W-2 of the year: it prints only when each was reviewed.
void printW3(FormWinType* form, SProcessW2& s) {
    if (s.rows.empty())
        return;
    // All rows count here, checked or not: with 12 rows and 11 reviewed the warning comes up.
    if (s.reviewedCount < int16_t(s.rows.size())) {
        WarnMsg(kWarnings, kWarnNotAllReviewed, FormWinGetWindow(form));
        return;
    }
    store::TFCoreDataAccess* c = connection();
    if (!c)
        return;
    std::vector<W2Chosen> who;
    // Unlike the W-2s, the W-3 takes every row whatever its check mark, and printing it sets no
    // printed mark.
    for (const ProcessW2Table& r : s.rows)
        who.push_back({r.emp, r.isReviewed});
    PrintW3Form(ComposeW2s(*c, int16_t(s.year), who), int16_t(s.year), FormWinGetWindow(form));
}

// Answers 1 for a button it handled, the close code for OK and 0 for any other object. Review and
// Print W-2s end by saving the reviewed and printed marks; Mark All changes check marks alone,
// which are not stored, so it does not save.
FormWord objectCommand(FormWinType* form, SProcessW2& s, int16_t id) {
    switch (id) {
    case kProcessW2MarkAllObj:
        // Starting from 0 is right both for unmarking and for an empty list; only marking existing
        // rows raises the count again.
        s.checkedCount = 0;
        if (!s.rows.empty()) {
            for (ProcessW2Table& r : s.rows)
                r.isChecked = s.markAllShowing;
            if (s.markAllShowing)
                s.checkedCount = int16_t(s.rows.size());
        }
        // The button turns into its opposite, so a second click undoes the first.
        s.markAllShowing = !s.markAllShowing;
        showMarkAll(form, s);
        redraw(form);
        return 1;
    case kProcessW2ReviewObj:
        review(form, s);
        redraw(form);
        SaveCheckmarks(s);
        return 1;
    case kProcessW2PrintObj:
        printW2s(form, s);
        redraw(form);
        SaveCheckmarks(s);
        return 1;
    case kProcessW2PrintW3Obj:
        printW3(form, s);
        return 1;
    case kOKButtonID:
        return kCloseWindow;
    default:
        return 0;
    }
}

// The list comes first because building it also sets markAllShowing, which the title then shows.
void rebuild(FormWinType* form, SProcessW2& s, int mode) {
    ProcessW2InitList(s, mode);
    showMarkAll(form, s);
    redraw(form);
}

// The employee of a transaction notice's paycheck or beginning-balance check; -1 for another kind of
// transaction, nothing when the notice names no transaction (a deleted one).
std::optional<int16_t> employeeOfNotice(const FormNotify& n) {
    // The transaction edit comes from the notice's object, or from lData2 when the object holds
    // none.
    const auto* edit = n.object.pointerAs<const TEditType>();
    if (!edit)
        edit = reinterpret_cast<const TEditType*>(n.lData2);
    if (!edit)
        return std::nullopt;
    // Transactions of other views cannot concern a W-2 row; notice() ignores the -1.
    if (edit->view != 20 && edit->view != 22)
        return -1;
    // The new version is asked first; the old one serves when there is no new version or it has no
    // targets. The name on the first target is the employee.
    for (const auto& t : {edit->newT, edit->oldT})
        if (t && t->targs.size() > 0)
            return t->targs[0].name;
    // Neither version had a target. Unlike -1 this is not ignored: notice() looks for a row with
    // number 0 and rebuilds the list when it finds none.
    return 0;
}

// A names-list change. One entry changed in its view: its row takes the new social security number and
// the rows are sorted again, the others stay as they are; an employee paid in the year without a row, an
// entry added, moved or any wider change rebuilds the rows keeping the marks.
void namesChanged(FormWinType* form, SProcessW2& s, const FormNotify& n) {
    const auto* change = reinterpret_cast<const EdListChangeNotify*>(n.lData2);
    // The high 16 bits of lData1 hold the changed entry, so 0x0007 there means employee 7. The low
    // 16 bits hold the list, which notice() has already tested.
    const auto employee = int16_t(uint32_t(n.lData1) >> 16);
    store::TFCoreDataAccess* c = connection();
    if (!c || !change || change->kind != 0 || change->oldView != change->newView || employee <= 0) {
        rebuild(form, s, kW2KeepMarks);
        return;
    }
    const auto row = std::find_if(s.rows.begin(), s.rows.end(),
                                  [employee](const ProcessW2Table& r) { return r.emp == employee; });
    if (row == s.rows.end()) {
        // The same two conditions under which ProcessW2InitList makes a row: a payroll employee,
        // and paid in the window's year. A change to any other name leaves the window alone.
        const std::vector<int16_t> employees = PayrollEmployees();
        if (std::find(employees.begin(), employees.end(), employee) == employees.end() ||
            !TFPEmployeesPaidThisYear(*c, midYear(s.year)).count(employee))
            return;
        rebuild(form, s, kW2KeepMarks);
        if (s.rows.empty())
            WarnMsg(kWarnings, kWarnNoRows, FormWinGetWindow(form));
        return;
    }
    CPayrollEmployee payroll(c);
    payroll.SetCurEmp(employee);
    row->ssNumber = payroll.GetSSNStr();
    // The shown text is derived from the number, so the two have to change together.
    row->ssShown = SSNLastFour(row->ssNumber);
    // The last name may have changed too. Sorting moves the rows, so the iterator row no longer
    // stands for this employee afterwards.
    sortEmployees(s.rows);
    redraw(form);
}

// Keeps the rows in step with changes made elsewhere. A changed paycheck takes away its employee's
// reviewed and printed marks, and changes to the names list update or rebuild the rows. The answer
// is 0 in every case.
FormWord notice(FormWinType* form, SProcessW2& s, FormWord number, const FormNotify* n) {
    // The notice numbers are looked up by name at the first notice and kept for the later ones.
    static const FormWord kAdded = GetNotifyEnum(u"NOTIFY_TRANSADDED");
    static const FormWord kDeleted = GetNotifyEnum(u"NOTIFY_TRANSDELETED");
    static const FormWord kChanged = GetNotifyEnum(u"NOTIFY_TRANSCHANGED");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    if (number == kAdded || number == kDeleted || number == kChanged) {
        const std::optional<int16_t> paidTo = n ? employeeOfNotice(*n) : std::nullopt;
        if (!paidTo) {
            // With no employee to go by, the whole list is read again with its stored marks, and
            // the check marks start cleared.
            rebuild(form, s, kW2ReadMarks);
            return 0;
        }
        const int16_t employee = *paidTo;
        if (employee < 0)
            return 0;
        auto row = std::find_if(s.rows.begin(), s.rows.end(),
                                [employee](const ProcessW2Table& r) { return r.emp == employee; });
        if (row == s.rows.end()) {
            // The employee has no row yet, for instance at the first paycheck of the year, so the
            // list is built again with the marks of the others kept.
            rebuild(form, s, kW2KeepMarks);
            return 0;
        }
        // The figures may differ from those reviewed, so the W-2 has to be reviewed and printed
        // again. The saved copies of the marks stay as they are: the difference is what makes the
        // next SaveCheckmarks store the cleared marks.
        if (row->isReviewed || row->isPrinted) {
            if (row->isReviewed && s.reviewedCount > 0)
                --s.reviewedCount;
            row->isReviewed = false;
            row->isPrinted = false;
            redraw(form);
        }
        return 0;
    }
    // The low 16 bits of lData1 tell which list changed; only the names list matters here.
    if (!n || int16_t(n->lData1 & 0xFFFF) != kNamesListID)
        return 0;
    if (number == kListChanged)
        namesChanged(form, s, *n);
    else if (number == kListDeleted)
        rebuild(form, s, kW2KeepMarks);
    return 0;
}

// Sets up the icon and format of the mark columns, then fills the list with the marks stored for
// the year. An empty list gives no warning at this point; that waits for kFWRunning.
FormWord open(FormWinType* form, SProcessW2& s) {
    slot()->form = form;
    if (PeloraTable* t = FormTableGrid(form, kProcessW2TableObj)) {
        TableSetColumnTitleIcon(t, kW2CheckCol, kCheckIcon);
        for (int16_t c : {kW2CheckCol, kW2ReviewedCol, kW2PrintedCol})
            TableSetFieldFormat(t, c, kCheckColumnFormat);
    }
    ProcessW2InitList(s, kW2ReadMarks);
    showMarkAll(form, s);
    redraw(form);
    return 0;
}

// d1 points to the new size. The buttons move sideways with the right edge, while a change in
// height is only recorded.
void resized(FormWinType* form, FormWord d1) {
    FormMgr* fm = FormWinGetMgr(form);
    const auto* size = reinterpret_cast<const QSizeF*>(d1);
    if (!fm || !size)
        return;
    const QSizeF current = FormMgrGetSize(fm);
    // Cut to a whole number, and the same dx goes into the stored width, so nothing drifts: from
    // 500 to 507.6 the buttons move 7 and the width kept is 507, leaving the 0.6 to count in the
    // next resize.
    const double dx = std::trunc(size->width() - current.width());
    for (int16_t id :
         {kOKButtonID, kProcessW2PrintW3Obj, kProcessW2PrintObj, kProcessW2ReviewObj, kProcessW2MarkAllObj})
        FMOffsetObjRect(fm, id, dx, 0);
    FormMgrInval(fm);
    FormMgrSetSize(fm, QSizeF(current.width() + dx, size->height()));
}

// File > Print prints the checked W-2s, as Print W-2s does; every other item is off.
FormWord validateMenuItem(FormWinType* form, FormWord d1) {
    const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
    FormWinType* key = FormWinFromWindow(TFFormWindowHost().keyWindow());
    // Another form that is modal and in front turns Print off; this window being in front does
    // not.
    const bool modalUp = key && key != form && FormWinIsModal(key);
    return item && item->tag == MenuCmd::PrintWindow && !modalUp ? 1 : 0;
}

// Routes the form's messages to the functions above. Messages not named here answer 0.
FormWord dispatch(FormWinType* form, SProcessW2& s, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    switch (message) {
    case kFMObjCommand:
        return objectCommand(form, s, id);
    case kFMObjChanged:
        if (id == kProcessW2YearObj) {
            // Each year has its own stored marks, so they are read afresh and the check marks of
            // the former year are dropped.
            rebuild(form, s, kW2ReadMarks);
            if (s.rows.empty())
                WarnMsg(kWarnings, kWarnNoRows, FormWinGetWindow(form));
        }
        return 0;
    case kFWNotice:
        return notice(form, s, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFMWillResize:
        resized(form, d1);
        return 1;
    case kFWSaveDesktop:
    case kFWBatchCommand:
        return *sheetwindow::DesktopAnswer(form, message, [] { return std::make_unique<W2BatchCommand>(); });
    case kFMAskSave:
    case kFWJoinsDesktop:
        return 1;
    case kFWRunning:
        // The warning about an empty list comes here, not in open(), which only fills the window.
        if (s.rows.empty())
            WarnMsg(kWarnings, kWarnNoRows, FormWinGetWindow(form));
        return 0;
    case kFMValidateMenuItem:
        return validateMenuItem(form, d1);
    case kFMMenuCommand:
        // Goes through the button's own path, so the menu item gets the same warnings and
        // questions and also saves the marks.
        return d1 == MenuCmd::PrintWindow ? objectCommand(form, s, kProcessW2PrintObj) : 0;
    default:
        return 0;
    }
}

constexpr TableColumns<ProcessW2Table> bind{};

// Supplies what the form's objects need: tag 32 gets the binding and the choices of the year, tag
// 9 the row size and the procedures of the table.
FormBuildArgs buildArgs(SProcessW2& s) {
    // The binder works on the address of s, so the state has to stay in place as long as the form
    // uses it.
    const FormDataRef data = FormDataRef::of(&s);
    auto years = std::make_shared<PickList>();
    // Offers each year from first to last without gaps: years 2021 and 2024 give four choices,
    // even if the books hold nothing for 2022.
    for (int y = s.minYear; y <= s.maxYear; ++y)
        years->AddItem(y, QString::number(y));
    FOTableBody body;
    body.proc = &ProcessW2TableProc;
    body.rowPrototype = std::make_shared<TableRow<ProcessW2Table>>();
    FormBuildArgs args;
    args.tag(32)
        .binder(FODataBinder::dataBinderWithData(&SProcessW2::year, QStringLiteral("year"), 0, data))
        .pickList(std::move(years));
    args.tag(9).word(int32_t(sizeof(ProcessW2Table))).procedure(body).procedure(FOTableClientProc());
    return args;
}

} // namespace

// Turns a place among the checked rows, counted from 1, into a row index. With rows 0, 2 and 5
// checked, n = 3 gives 5. Returns -1 when fewer rows are checked or n is below 1.
int SProcessW2::RowOfChecked(int n) const {
    int seen = 0;
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].isChecked && ++seen == n)
            return int(r);
    return -1;
}

// Gives 0 for an n below 1 without complaint, but reports an error before giving 0 when n is past
// the last checked row.
int16_t SProcessW2::EmployeeOf(int n) const {
    if (n <= 0)
        return 0;
    const int r = RowOfChecked(n);
    if (r < 0) {
        // The review counts on more checked rows than there are.
        TF_ERROR(kErrTooFewChecked, n, 1);
        return 0;
    }
    return rows[size_t(r)].emp;
}

bool SProcessW2::IsReviewed(int n) const {
    const int r = RowOfChecked(n);
    return r >= 0 && rows[size_t(r)].isReviewed;
}

// A row already reviewed is left alone, so a second call for it does not count it twice.
void SProcessW2::MarkAsReviewed(int n) {
    const int r = RowOfChecked(n);
    if (r >= 0 && !rows[size_t(r)].isReviewed) {
        rows[size_t(r)].isReviewed = true;
        ++reviewedCount;
    }
}

// Redraws the table itself, whereas MarkAsReviewed leaves the drawing to its caller. The reviewed
// mark and its count are not touched.
void SProcessW2::MarkAsNotPrinted(int n) {
    const int r = RowOfChecked(n);
    if (r >= 0)
        rows[size_t(r)].isPrinted = false;
    redraw(ProcessW2Window());
}

// Finds the first and last year that the year-to-date references cover. False means there is
// nothing to show: without preferences or payroll employees the two years are left as they were,
// and without a usable reference both are 0.
bool TaxYearsSupported(int16_t& minYear, int16_t& maxYear) {
    const Prefs* p = PrefGetPref();
    if (!p || PayrollEmployees().empty())
        return false;
    minYear = maxYear = 0;
    for (const ExtraDataRef& slot : p->YTDRefs()) {
        // Years since 1900, as far as the dates of the books go.
        if (slot.year <= 0 || slot.year > kLastYearSince1900)
            continue;
        const int16_t full = int16_t(slot.year + 1900);
        // 0 stands for no year found yet, so the first usable one is taken as it is. References
        // for 121 and 124 end as 2021 and 2024.
        minYear = minYear == 0 ? full : std::min(minYear, full);
        maxYear = std::max(maxYear, full);
    }
    return minYear != 0;
}

// Builds the rows of the chosen year, one for each payroll employee paid in it. kW2ReadMarks takes
// the reviewed and printed marks from the file and leaves the rows unchecked; kW2KeepMarks carries
// all three marks over from the old rows. Without a company file the list ends up empty.
void ProcessW2InitList(SProcessW2& s, int mode) {
    std::vector<CheckTable> kept;
    // The marks are copied out first because the rows are cleared just below.
    if (mode == kW2KeepMarks) {
        for (const ProcessW2Table& r : s.rows)
            kept.push_back({r.emp, r.isChecked, r.isReviewed, r.isPrinted});
        s.prevCount = int16_t(s.rows.size());
    }
    s.rows.clear();
    if (s.year == 0) {
        const DateType today = GetSystemDate();
        // Early in the year the W-2s to prepare are those of the year before: in 2025 a month
        // number of 1 or 2 gives 125 + 1900 - 1 = 2024, later months give 2025. A year outside the
        // supported range falls back to the first one.
        int year = today.GetYear() + 1900 - (today.GetMonth() <= 2 ? 1 : 0);
        if (year < s.minYear || year > s.maxYear)
            year = s.minYear;
        s.year = year;
    }
    // Set aside before the reset, so that an early return leaves a count of 0 to match the empty
    // list.
    const int16_t checkedBefore = s.checkedCount;
    s.checkedCount = 0;
    store::TFCoreDataAccess* c = connection();
    if (!c)
        return;
    int16_t recId = 0;
    if (mode == kW2ReadMarks) {
        // Counted again from the marks read in the loop below.
        s.reviewedCount = 0;
        recId = YTDRecordId(midYear(s.year));
    }
    CPayrollEmployee payroll(c);
    const std::set<int16_t> paid = TFPEmployeesPaidThisYear(*c, midYear(s.year));
    for (int16_t employee : PayrollEmployees()) {
        if (!paid.count(employee))
            continue;
        payroll.SetCurEmp(employee);
        ProcessW2Table row;
        row.emp = employee;
        row.ssNumber = payroll.GetSSNStr();
        row.ssShown = SSNLastFour(row.ssNumber);
        PayItemYTDHdr header;
        // A record number of 0 means the year has no record. Then, or when the employee's header
        // cannot be read, the row keeps its default marks.
        if (mode == kW2ReadMarks && recId != 0 && ReadPayItemYTDHeader(*c, recId, employee, &header)) {
            // The saved copy starts equal to the mark, so SaveCheckmarks finds a difference only
            // after a real change.
            row.isReviewed = row.savedReviewed = (header.bits & kReviewedBit) != 0;
            row.isPrinted = row.savedPrinted = (header.bits & kPrintedBit) != 0;
            if (row.isReviewed)
                ++s.reviewedCount;
        }
        s.rows.push_back(row);
    }
    if (mode == kW2KeepMarks) {
        // The old count goes back first, because restoreCheckmarks lowers it for every checked
        // employee who has lost the row.
        s.checkedCount = checkedBefore;
        restoreCheckmarks(s, kept);
    }
    sortEmployees(s.rows);
    if (!s.markAllShowing)
        s.markAllShowing = true;
}

// Stores the reviewed and printed marks that differ from their saved copies, all in one
// transaction. Check marks belong to the window alone and are not stored.
void SaveCheckmarks(SProcessW2& s) {
    store::TFCoreDataAccess* c = connection();
    if (!c)
        return;
    bool begun = false;
    bool ok = true;
    int16_t recId = 0;
    for (ProcessW2Table& r : s.rows) {
        if (r.isReviewed == r.savedReviewed && r.isPrinted == r.savedPrinted)
            continue;
        // The transaction and the progress display wait for the first changed row, so a save
        // without changes opens neither. A year without a record leaves before either has begun,
        // so nothing has to be closed.
        if (!begun) {
            recId = YTDRecordId(midYear(s.year));
            if (recId == 0)
                return;
            DoWorking(0, 0, GetIndNSString(10130, 0));
            store::BeginTransaction(*c);
            begun = true;
        }
        // An employee without a stored list is passed over. The saved copies then stay different,
        // so the row is tried again at the next save.
        std::optional<PayItemYTDList> list = ReadPayItemYTDList(*c, recId, r.emp);
        if (!list)
            continue;
        // Clears the two mark bits and sets them anew, keeping the rest: header bits 13 with
        // reviewed off and printed on become 14.
        list->header.bits = (list->header.bits & ~(kReviewedBit | kPrintedBit)) |
                            (r.isReviewed ? kReviewedBit : 0) | (r.isPrinted ? kPrintedBit : 0);
        if (!WritePayItemYTDList(*c, *list)) {
            ok = false;
            break;
        }
        r.savedReviewed = r.isReviewed;
        r.savedPrinted = r.isPrinted;
    }
    if (begun) {
        // The loop is left only by its end or by break once the transaction has begun, so each
        // begin meets its end here, and DoWorking its EndWorking. A failed write passes ok as
        // false.
        const store::Error e = store::EndTransaction(*c, ok);
        EndWorking();
        if (!ok || e.isSet()) {
            // Nothing was stored: the marks stay to be stored at the next save.
            for (ProcessW2Table& r : s.rows) {
                PayItemYTDHdr header;
                // Rows written before the failure already had their saved copies updated. Reading
                // them back from the file makes them count as changed again; otherwise their marks
                // would never be stored.
                if (ReadPayItemYTDHeader(*c, recId, r.emp, &header)) {
                    r.savedReviewed = (header.bits & kReviewedBit) != 0;
                    r.savedPrinted = (header.bits & kPrintedBit) != 0;
                }
            }
        }
    }
}

// Sets one check mark and keeps checkedCount and the Mark All title in step with it. A row out of
// range or a mark that already has the wanted value changes nothing, so the count cannot be moved
// twice for one state.
void ProcessW2Check(SProcessW2& s, size_t row, bool checked) {
    if (row >= s.rows.size() || s.rows[row].isChecked == checked)
        return;
    FormWinType* form = ProcessW2Window();
    if (checked) {
        // Taken before the mark is set, to tell afterwards whether this very click completed the
        // list.
        const bool wasAll = allChecked(s);
        s.rows[row].isChecked = true;
        ++s.checkedCount;
        // A W-2 needs the social security number, so checking an employee without one offers to
        // open the name entry for editing. The row stays checked whatever the answer.
        if (s.rows[row].ssNumber.isEmpty() && YesNoMsg(QString(), GetIndNSString(kQuestions, 9),
                                                       GetIndNSString(kQuestions, 10), true, windowOf()))
            EdListDoEdit(gpNameList(), kEmployeesView, s.rows[row].emp, 0, nullptr, windowOf(), false);
        if (!wasAll && allChecked(s)) {
            s.markAllShowing = false;
            showMarkAll(form, s);
        }
        return;
    }
    // Has to be tested while this row is still checked: it catches the first mark taken from a
    // fully checked list, when the button must offer Mark All again.
    if (allChecked(s)) {
        s.markAllShowing = true;
        showMarkAll(form, s);
    }
    s.rows[row].isChecked = false;
    if (s.checkedCount > 0)
        --s.checkedCount;
}

FormWinType* ProcessW2Window() {
    return sheetwindow::FormOf(slot());
}

SProcessW2* ProcessW2Current() {
    return sheetwindow::StateOf(slot());
}

// Passes the form's messages on with the window's state at hand: open() sets the window up and
// dispatch() takes the messages after that. The last function does nothing, as this window adds no
// step of its own there.
FormWord ProcessW2FormProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                           FormWord) {
    return sheetwindow::FormProc(
        slot(), form, message, [form](SProcessW2& s) { return open(form, s); },
        [&](SProcessW2& s) { return dispatch(form, s, message, id, d1, d2); }, [](SProcessW2&) {});
}

// Counts digits from the right and puts an X over each one beyond the fourth, leaving separators
// in place: 000-12-3456 becomes XXX-XX-3456. A text with four digits or fewer comes back
// unchanged.
QString SSNLastFour(const QString& number) {
    QString shown = number;
    int kept = 0;
    for (qsizetype i = shown.size() - 1; i >= 0; --i)
        if (shown[i].isDigit() && ++kept > 4)
            shown[i] = QLatin1Char('X');
    return shown;
}

// Ties the table to the rows of the window's state: it describes the columns when the table is
// built and afterwards turns clicks into calls of ProcessW2Check.
FormWord ProcessW2TableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    if (message == TableMsg::kBuild) {
        // The order of this list is the order of the columns: check mark, employee, shortened
        // number, reviewed, printed. The column shows ssShown, so the full number does not appear
        // in the table.
        return TableSetOffsets(table, int32_t(p),
                               {bind(TableColumnOp::kCheck, &ProcessW2Table::isChecked, "isChecked"),
                                bind(15, &ProcessW2Table::emp, "emp"),
                                bind(1, &ProcessW2Table::ssShown, "ssShown"),
                                bind(TableColumnOp::kCheck, &ProcessW2Table::isReviewed, "isReviewed"),
                                bind(TableColumnOp::kCheck, &ProcessW2Table::isPrinted, "isPrinted")});
    }
    SProcessW2* s = ProcessW2Current();
    // Row messages that need nothing special are answered by the shared code; the switch below
    // sees only the rest.
    if (const std::optional<FormWord> answer = sheetwindow::StateRowsAnswer(s, message, p, q))
        return *answer;
    const auto valid = [s](FormWord row) { return sheetwindow::RowIn(s->rows, row); };
    switch (message) {
    case TableMsg::kStoreRow:
        // Of the table's copy only the check mark is taken back, so the reviewed and printed marks
        // in the state cannot be overwritten from there.
        if (const ProcessW2Table* r = TableRowOf<ProcessW2Table>(q); r && valid(p))
            s->rows[size_t(p)].isChecked = r->isChecked;
        return 0;
    case TableMsg::kCheckToggled:
        if (p != kW2CheckCol) {
            // The reviewed and printed marks are the review's: a click leaves them as they are.
            if (table)
                TableReinit(table);
            return 0;
        }
        // A click in the check column and one outside the cells both act on the mark of the
        // table's current row.
        [[fallthrough]];
    case TableMsg::kClickOutsideCells:
        if (table && valid(table->textRow)) {
            const ProcessW2Table* r = TableRowOf<ProcessW2Table>(q);
            // The table's row already carries the new value; without such a row the stored mark is
            // turned over instead.
            const bool checked = r ? r->isChecked : !s->rows[size_t(table->textRow)].isChecked;
            ProcessW2Check(*s, size_t(table->textRow), checked);
        }
        return 0;
    default:
        return 0;
    }
}

// Opens the window, or brings it forward when it is already open. The notice about the year's form
// is shown at each call, before either happens.
void ProcessW2() {
    WarnMsg(kWarnings, kWarnFormOfTheYear);
    if (sheetwindow::BringForward(slot()))
        return;
    if (!connection())
        return;
    auto w = std::make_unique<ProcessW2Slot>();
    w->state = std::make_unique<SProcessW2>();
    // The range of years must be known before the form is created, because buildArgs makes the
    // year choices from it. Without any year the new state is dropped and no window opens.
    if (!TaxYearsSupported(w->state->minYear, w->state->maxYear)) {
        WarnMsg(kWarnings, kWarnNoYears);
        return;
    }
    sheetwindow::CreateForm(slot(), std::move(w), kProcessW2FormID, &ProcessW2FormProc, &buildArgs);
}

// An empty function gives the question back to the keyboard.
void SetOptionKeyForTests(std::function<bool()> held) {
    optionKeyForTests() = std::move(held);
}

// Connects the menu command to ProcessW2; it has to run before the command can open the window.
void ProcessW2InitMod() {
    sheetwindow::InstallWindowCommand<W2BatchHandler, &ProcessW2>(QStringLiteral("processW2s:"));
}
