// The review run, its window's procedure and the recalculation shown after every change.

#include "payroll/paychecks/ReviewPaycheck.h"

#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "payroll/items/PayItemList.h"
#include "payroll/items/TitleFont.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "prefs/Prefs.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QTimer>

#include <cmath>

namespace {

// Entries 3 and 4 are the window title and button text for a new paycheck. Entries 9 to 12 are the
// summary titles, one pair for each summary: overridden or plain.
constexpr int16_t kTexts = 9960;
constexpr int16_t kQuestions = 10220;
constexpr int16_t kProgressTitles = 10130;
constexpr int16_t kCreateButton = 51;
constexpr int kLongName = 25;
constexpr int kShownName = 21;
// As the form lays it out: the summaries hold the longest payroll item names beside their amounts, and
// the company summary its rows.
constexpr QSizeF kFixedSize{800, 460};
constexpr FormWord kKeepWindow = 1;
// The save's answer that ends the save sequence with the window open.
constexpr FormWord kSaveRefused = 3;

// Returned by reference so that runForm can set and restore it. The grid procedures get no review
// argument and find the run through this pointer.
ReviewPaycheck*& current() {
    static ReviewPaycheck* r = nullptr;
    return r;
}

// Set on kFWInit, cleared on kFWDeleted, and put back by runForm when a nested review ends.
FormWinType*& currentWindow() {
    static FormWinType* w = nullptr;
    return w;
}

// ownEdit is filled only by DoReviewPaychecks. TFPReviewPaycheck points hTEdit at its caller's
// buffer and leaves ownEdit null, so this tells a new paycheck from a stored one.
bool isNew(const ReviewPaycheck& r) {
    return r.ownEdit != nullptr;
}

// With a null form the two figures are copied but nothing is redrawn. loadEmployee uses that, as
// its callers see to the display themselves.
void showAvailable(FormWinType* form, ReviewPaycheck& r) {
    r.sickAvailable = r.pPaidEmp->SickAvailable();
    r.vacAvailable = r.pPaidEmp->VacAvailable();
    if (form) {
        FormWinRefreshObj(form, kReviewSick);
        FormWinRefreshObj(form, kReviewVacation);
    }
}

void spreadAvailable(FormWinType* form);

// The class is chosen per paycheck only with classes used and not chosen on the hours.
void classChoice(FormWinType* form) {
    const Prefs* p = PrefGetPref();
    const bool classes = p && p->useClasses();
    const bool onHours = p && p->classOnHours();
    // Three cases: without classes, both the class field and the earnings column are hidden; with
    // classes on the hours, only the column shows; with classes per paycheck, only the field
    // shows.
    if (!classes || onHours) {
        FormWinHideMultObj(form, {kReviewClassLabel, kReviewClass});
        spreadAvailable(form);
    }
    if (PeloraTable* earnings = FormTableGrid(form, kReviewEarnings)) {
        classes&& onHours ? TableShowColumn(earnings, 4) : TableHideColumn(earnings, 4);
    }
}

void tableSettings(FormWinType* form) {
    const Prefs* p = PrefGetPref();
    if (PeloraTable* others = FormTableGrid(form, kReviewOthers)) {
        TableAddFieldFormat(others, 1, 16);
        TableSetDefaultColumnView(others, 0, 12);
    }
    if (PeloraTable* earnings = FormTableGrid(form, kReviewEarnings)) {
        TableSetDefaultColumnView(earnings, 0, 13);
        TableAddFieldFormat(earnings, 2, 0x4000);
        if (!p || !p->custTracking())
            TableHideColumn(earnings, 3);
    }
    if (PeloraTable* co = FormTableGrid(form, kReviewCoSummary))
        TableSetDefaultColumnView(co, 0, 12);
    // The employee summary's net pay stands in its footer.
    for (int16_t id : {kReviewCoSummary, kReviewEmpSummary}) {
        if (PeloraTable* summary = FormTableGrid(form, id)) {
            // A summary without a footer is passed over. Both ids run through the same loop,
            // although only the employee summary's table is built with a footer procedure.
            if (summary->hFooterForm)
                FormMgrShow(summary->hFooterForm.get());
        }
    }
}

// Without a class to choose, the sick and vacation rows share the block's height evenly.
void spreadAvailable(FormWinType* form) {
    FormMgr* fm = FormWinGetMgr(form);
    const QRectF block = FormMgrGetObjRect(fm, kReviewBlock);
    const QRectF sick = FormMgrGetObjRect(fm, kReviewSick);
    const QRectF vacation = FormMgrGetObjRect(fm, kReviewVacation);
    if (block.isEmpty() || sick.isEmpty() || vacation.isEmpty())
        return;
    // The free height is split into three gaps: above, between and below. With a block 100 high
    // and two rows of 20, the gap is trunc(60 / 3) = 20, so the rows start 20 and 60 below the
    // block's top. Truncating keeps the gap a whole number.
    const double gap = std::trunc((block.height() - sick.height() - vacation.height()) / 3);
    const double sickTop = block.top() + gap;
    const double vacationTop = sickTop + sick.height() + gap;
    // Each pair moves by the distance of its named field from its target, so a second call finds
    // that distance zero and moves nothing. The int16_t cast gives the braced list a single
    // element type, which the range-for needs.
    for (int16_t id : {int16_t(29817), kReviewSick})
        FMOffsetObjRect(fm, id, 0, sickTop - sick.top());
    for (int16_t id : {int16_t(29819), kReviewVacation})
        FMOffsetObjRect(fm, id, 0, vacationTop - vacation.top());
}

// The current employee's paycheck; false when no marked row is left.
bool loadEmployee(FormWinType* form, ReviewPaycheck& r) {
    CPaidEmployee& paid = *r.pPaidEmp;
    // pWageItems points at the same items as salaryItems and hourlyItems, so it is emptied before
    // those lists change for another employee.
    r.pWageItems.Clear();
    if (r.listLen > 0) {
        // The previous employee's calculation may have replaced payPeriodEndDate below, so each
        // employee starts again from the run's own date.
        r.payPeriodEndDate = r.payEmployeesDate;
        std::vector<PayEmployeeTable>& rows = *r.hPayEmpList;
        // The search starts at listPos itself. A recorded row has lost its mark and is passed over
        // here, but a skipped row keeps its mark, so the skipping code must advance listPos itself
        // or the same employee would come back.
        while (size_t(r.listPos) < rows.size() && !rows[size_t(r.listPos)].isChecked)
            ++r.listPos;
        if (size_t(r.listPos) >= rows.size())
            return false;
        const PayEmployeeTable& row = rows[size_t(r.listPos)];
        const int16_t employee = row.emp;
        paid.SetCurEmp(employee);
        paid.ClearCurEmp(employee);
        paid.payClass = paid.Clas();
        paid.SetEndDate(r.payPeriodEndDate);
        // Hours are handed over only when the row says they were typed, and before
        // CalculatePaycheck so that they count in the result.
        if (row.hoursTyped)
            paid.SetPeriodHours(row.lastHours);
        paid.CalculatePaycheck();
        // The period is read back from the calculation, which may have settled on other dates than
        // the one passed in.
        r.payPeriodEndDate = paid.periodEnd;
        r.payPeriodBeginDate = paid.periodBegin;
    } else {
        // The sick and vacation warnings stay off while the user edits. validate turns them on
        // just around CreatePaycheck.
        paid.warnSick = false;
        paid.warnVac = false;
    }
    if (PeloraTable* earnings = FormTableGrid(form, kReviewEarnings)) {
        if (paid.EmpUsesTimeCards()) {
            TableShowColumn(earnings, 5);
            TableChangeColumnView(earnings, 5, 1);
        } else {
            TableHideColumn(earnings, 5);
        }
    }
    // The titles depend on which items are overridden, so they are set after the items have been
    // calculated.
    ResetCoTitle(form, r);
    ResetEmployeeTitle(form, r);
    r.clas = paid.payClass;
    showAvailable(nullptr, r);
    // The earnings grid shows one list while the calculation keeps two. Salary rows come first,
    // then hourly ones; an edit through either list reaches the same item.
    paid.salaryItems.ForEach([&r](CCalcPayItem& i) { r.pWageItems.Add(&i); });
    paid.hourlyItems.ForEach([&r](CCalcPayItem& i) { r.pWageItems.Add(&i); });
    // ReviewPaycheckReinitGrid returns at once on a null form, so this call serves to bring
    // r.netCheck up to date.
    RefreshEmpSummary(nullptr, r);
    FormWinSetObjTitle(form, kReviewName, ReviewPaycheckName(paid.GetNameStr()));
    return true;
}

// Turns the shown figures into a paycheck. It returns 0 to let the save go ahead and 1 to refuse.
// For a new paycheck, success leaves the store transaction open for save to finish, or for runForm
// to undo if save never runs.
FormWord validate(FormWinType* form, ReviewPaycheck& r) {
    CPaidEmployee& paid = *r.pPaidEmp;
    paid.warnSick = true;
    paid.warnVac = true;
    // The class is edited in r.clas through the form's binder and has to reach the employee before
    // the paycheck is created.
    paid.payClass = r.clas;
    bool goOn = true;
    const int32_t valid = paid.CreatePaycheck(*r.hTEdit, true, &goOn);
    paid.warnSick = false;
    paid.warnVac = false;
    // The user gave up this employee, not the run. The row stays marked and numChecked is
    // untouched, while listPos and numToDo move past it. r.skip tells the save that follows to
    // record nothing.
    if (!goOn) {
        r.skip = true;
        ++r.listPos;
        --r.numToDo;
        return 0;
    }
    if (valid > 0) {
        if (!isNew(r)) {
            // The paycheck's own form records the lines; its recording writes the employee's record.
            TransEndStoreTransaction(*r.hTEdit->connection, false);
            return 0;
        }
        // The counts drop already here, before anything is recorded. With 3 marked they become 2,
        // and save or runForm must raise them to 3 again if the recording fails or never happens.
        r.transactionOpen = true;
        --r.numChecked;
        --r.numToDo;
        return 0;
    }
    // CreatePaycheck may have changed the available hours even though it refused, so both fields
    // are shown again.
    showAvailable(form, r);
    return 1;
}

// Records the validated new paycheck; a failure keeps the window on the employee and the row marked.
FormWord save(FormWinType* form, ReviewPaycheck& r) {
    if (r.skip) {
        r.skip = false;
        return 0;
    }
    // A stored paycheck is recorded by its own form, and without an open transaction there is
    // nothing to finish.
    if (!isNew(r) || !r.transactionOpen)
        return 0;
    // Cleared before the work starts, so that runForm does not end the same transaction a second
    // time.
    r.transactionOpen = false;
    store::TFCoreDataAccess& c = *r.connection;
    const int32_t recorded = RecordTrans(c, *r.hTEdit, true);
    // The transaction is ended on both paths: with true after a good recording, where its own
    // result still decides, and with false otherwise. The comma expression then yields false.
    const bool ok =
        recorded > 0 ? TransEndStoreTransaction(c, true) : (TransEndStoreTransaction(c, false), false);
    if (!ok) {
        // Takes back what validate counted down and sets the same employee again, so the user can
        // correct the paycheck and retry.
        ++r.numChecked;
        ++r.numToDo;
        r.pPaidEmp->ChangeCurEmp(r.pPaidEmp->CurEmp());
        FormWinSetObjTitle(form, kReviewName, ReviewPaycheckName(r.pPaidEmp->GetNameStr()));
        return kSaveRefused;
    }
    if (r.listLen > 0) {
        // listPos still names the recorded row. It is not advanced here, because the cleared mark
        // makes loadEmployee move on.
        PayEmployeeTable& row = (*r.hPayEmpList)[size_t(r.listPos)];
        row.isChecked = false;
        row.hoursTyped = false;
        // The row's last-paycheck figures follow the latest period only. With lastDate at March
        // 31, a paycheck ending March 15 leaves them alone, while one ending March 31 or later
        // replaces them.
        if (!(r.pPaidEmp->periodEnd < row.lastDate)) {
            row.lastCheck = recorded;
            // Rows filled from time cards keep their lastHours, since those hours were not entered
            // for the row.
            if (!row.isTimeCard)
                row.lastHours = r.pPaidEmp->LastHours(r.hTEdit->newT.get(), nullptr);
            row.lastDate = r.pPaidEmp->periodEnd;
        }
    }
    // DoReviewPaychecks reads this to decide whether to open the window for the next employee.
    r.recorded = true;
    return 0;
}

// Leaves the current employee unpaid and loads the next into the same window. numChecked stays as
// it is, so the row still counts as marked: with 3 marked, one skipped and two recorded, the run
// returns 1.
FormWord skip(FormWinType* form, ReviewPaycheck& r) {
    r.skip = false;
    ++r.listPos;
    --r.numToDo;
    // The count is tested first, so the list is not searched when no employee is left to do.
    if (r.numToDo <= 0 || !loadEmployee(form, r))
        return -2;
    // Equal old and new sizes move nothing. The call is made for its last step, which hides the
    // Skip button once a single employee remains.
    ReviewPaycheckLayout(FormWinGetMgr(form), kFixedSize, kFixedSize, r.numToDo);
    // The grids still hold the former employee's rows and are rebuilt against the new lists.
    for (int16_t id : {kReviewEarnings, kReviewOthers, kReviewCoSummary, kReviewEmpSummary})
        ReviewPaycheckReinitGrid(form, id);
    FormWinRefresh(form);
    return kKeepWindow;
}

// Runs for any changed object, so every change marks the form dirty, but only the two dates have
// further effects.
FormWord dateExit(FormWinType* form, ReviewPaycheck& r, int16_t id) {
    r.formIsDirty = true;
    CPaidEmployee& paid = *r.pPaidEmp;
    if (id == kReviewBeginDate) {
        r.dateIsDirty = true;
        paid.SetBeginDate(r.payPeriodBeginDate);
        DateType begin, end;
        // A new begin date also moves the end date, through the employee's pay period. The
        // computed begin is dropped in favour of the typed one. Changing the end date leaves the
        // begin date alone.
        paid.CalcPayPeriodEnd(r.payPeriodBeginDate, begin, end);
        r.payPeriodEndDate = end;
        paid.SetEndDate(end);
        FormWinRefreshObj(form, kReviewEndDate);
    } else if (id == kReviewEndDate) {
        r.dateIsDirty = true;
        paid.SetEndDate(r.payPeriodEndDate);
    }
    return 0;
}

// The progress shown while the window loads the employee again.
void endRestartProgress(ReviewPaycheck& r) {
    // The flag pairs one DoWorking with one EndWorking, so the three callers need not know whether
    // the progress is up.
    if (r.restartProgress) {
        r.restartProgress = false;
        EndWorking();
    }
}

FormWord open(FormWinType* form, ReviewPaycheck& r) {
    // Set before anything else, because the grid procedures reach the window through
    // ReviewPaycheckWindow while it is being filled.
    currentWindow() = form;
    tableSettings(form);
    if (isNew(r)) {
        FormWinSetTitle(form, GetIndNSString(kTexts, 3));
        FormWinSetObjTitle(form, kCreateButton, GetIndNSString(kTexts, 4));
    }
    payroll::UseEmployeeTitleFont(form, kReviewName);
    classChoice(form);
    // Without a marked row left there is nothing to show, and 1 stops the window from opening.
    if (!loadEmployee(form, r))
        return 1;
    ReviewPaycheckLayout(FormWinGetMgr(form), kFixedSize, kFixedSize, r.numToDo);
    return 0;
}

FormWord reviewProc(FormWinType* form, ReviewPaycheck& r, int16_t message, int16_t id, FormWord d1,
                    FormWord d2) {
    switch (message) {
    case kFWInit:
        return open(form, r);
    case kFMValidateForm:
        return validate(form, r);
    case kFMSave:
        return save(form, r);
    case kFMGotFocus:
    case kFMLeavingByKey:
    case kFMSkipValidation:
        return 0;
    case kFMObjCommand:
        return id == kReviewSkip ? skip(form, r) : 0;
    case kFMObjChanged:
        return dateExit(form, r, id);
    case kFMLoadData:
        // A restart passes through three messages: kFMRestart puts the progress up, kFMLoadData
        // loads the next employee, and kFMRefreshed takes the progress down. A failed load gets no
        // refresh to rely on, so it ends the progress itself.
        if (loadEmployee(form, r))
            return 0;
        endRestartProgress(r);
        return 1;
    case kFMRestart:
        // A repeated restart must not call DoWorking again, as only one EndWorking follows.
        if (!r.restartProgress) {
            DoWorking(1, 0, TFWorking::titleWithResGroup(kProgressTitles, 0));
            r.restartProgress = true;
        }
        return 0;
    case kFMRefreshed:
        endRestartProgress(r);
        return 0;
    case kFMWillResize:
        if (const auto* size = reinterpret_cast<const QSizeF*>(d1)) {
            FormMgr* fm = FormWinGetMgr(form);
            // The old size is read before FormMgrSetSize, because the layout works from the
            // difference between the two.
            const QSizeF was = FormMgrGetSize(fm);
            ReviewPaycheckLayout(fm, was, *size, r.numToDo);
            FormMgrSetSize(fm, *size);
        }
        return 1;
    case kFMMinMax:
        // Smallest and largest are the same size, which keeps the window from being resized by the
        // user.
        if (auto* smallest = reinterpret_cast<QSizeF*>(d1)) {
            *smallest = kFixedSize;
            if (auto* largest = reinterpret_cast<QSizeF*>(d2))
                *largest = kFixedSize;
        }
        return 1;
    case kFMIsDirty:
        // A new paycheck is dirty from the start of the run; a stored one becomes dirty with its
        // first change.
        return r.formIsDirty ? 1 : 0;
    case kFMAskSave:
        return d2 == 0 ? 1 : YesNoCancelMsg(kQuestions, 6, 7, true, FormWinGetWindow(form));
    case kFMDefaultAction:
        return id == kCreateButton ? 0 : -1;
    case kFWDeleted:
        currentWindow() = nullptr;
        return 0;
    default:
        return 0;
    }
}

// The arguments are matched to the form by position, so an entry added, dropped or moved here
// shifts those after it onto the wrong objects.
FormBuildArgs buildArgs(ReviewPaycheck& r) {
    const FormDataRef data = FormDataRef::of(&r);
    const auto binder = [&data](auto member, const char* name) {
        return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), 0, data);
    };
    const auto table = [](FormWord (*proc)(PeloraTable*, int16_t, FormWord, FormWord),
                          FormWord (*footer)(PeloraTable*, int16_t, FormWord, FormWord),
                          FormBuildArgs& args) {
        FOTableBody body;
        body.proc = proc;
        body.rowPrototype = std::make_shared<TableRow<ReviewRow>>();
        // A grid without a footer still passes an empty footer procedure, so that every grid
        // supplies the same number of arguments.
        args.tag(9)
            .word(int32_t(sizeof(ReviewRow)))
            .procedure(body)
            .procedure(footer ? FOTableClientProc(footer) : FOTableClientProc());
    };
    // In the order of the form's bound objects.
    FormBuildArgs args;
    args.tag(7).binder(binder(&ReviewPaycheck::payPeriodBeginDate, "payPeriodBeginDate"));
    args.tag(7).binder(binder(&ReviewPaycheck::payPeriodEndDate, "payPeriodEndDate"));
    table(&EarningsTableProc, nullptr, args);
    args.tag(17).binder(binder(&ReviewPaycheck::clas, "clas"));
    args.tag(90).binder(binder(&ReviewPaycheck::sickAvailable, "sickAvailable"));
    args.tag(90).binder(binder(&ReviewPaycheck::vacAvailable, "vacAvailable"));
    table(&CustomsTableProc, nullptr, args);
    table(&CoSummaryTableProc, nullptr, args);
    table(&EmpSummaryTableProc, &EmpSummaryFtrProc, args);
    return args;
}

// Runs the modal window over the review; the previous review (a paycheck opened from a review) comes back.
void runForm(ReviewPaycheck& r, TFWindowRef parent) {
    ReviewPaycheck* was = current();
    FormWinType* wasWindow = currentWindow();
    current() = &r;
    FormWinProc proc = [&r](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1,
                            FormWord d2, FormWord) { return reviewProc(form, r, message, id, d1, d2); };
    int32_t result = 0;
    FormWinCreate(nullptr, kReviewPaycheckFormID, std::move(proc), FormDataRef::of(&r), 0, parent, 0, 0, &r,
                  true, &result, buildArgs(r));
    // Still open here means that validate succeeded but save did not run before the window closed.
    // The transaction is undone and the counts validate lowered are raised again, so the row is
    // still reported as marked.
    if (r.transactionOpen) {
        TransEndStoreTransaction(*r.connection, false);
        r.transactionOpen = false;
        ++r.numChecked;
        ++r.numToDo;
    }
    // The window may close between a restart and its refresh, so the progress is taken down here
    // as well.
    endRestartProgress(r);
    current() = was;
    currentWindow() = wasWindow;
}

} // namespace

// The balances start as typed values: quantities for the available hours and dollars for the
// check.
ReviewPaycheck::ReviewPaycheck()
    : payEmployeesDate(1, 1, 0), payPeriodBeginDate(1, 1, 0), payPeriodEndDate(1, 1, 0),
      sickAvailable(QuantityType()), vacAvailable(QuantityType()), netCheck(DollarType()) {}

// Defined here because the header only forward-declares CPaidEmployee and TEditType, and
// unique_ptr needs the complete types to delete them.
ReviewPaycheck::~ReviewPaycheck() = default;

ReviewPaycheck* ReviewPaycheckCurrent() {
    return current();
}

FormWinType* ReviewPaycheckWindow() {
    return current() ? currentWindow() : nullptr;
}

// The rows are changed in place and must stay alive for the whole run. The caller must pass the
// true number of marked rows, as both counters start from it and the rows are not counted here.
int16_t DoReviewPaychecks(std::shared_ptr<store::TFCoreDataAccess> connection, int16_t accnt,
                          DateType checkDate, DateType payPeriodEnd, bool toPrint,
                          std::vector<PayEmployeeTable>& rows, int16_t marked) {
    ReviewPaycheck r;
    r.hPayEmpList = &rows;
    r.listLen = int16_t(rows.size());
    r.numChecked = marked;
    r.numToDo = marked;
    r.connection = std::move(connection);
    r.pPaidEmp = std::make_unique<CPaidEmployee>(r.connection.get());
    r.pPaidEmp->bankAccnt = accnt;
    r.pPaidEmp->checkDate = checkDate;
    r.pPaidEmp->toPrint = toPrint;
    r.formIsDirty = true;
    r.payEmployeesDate = payPeriodEnd;
    // Each recorded paycheck closes the window; the next marked employee follows until one is closed.
    do {
        // Every paycheck gets a fresh edit record, and the same CPaidEmployee is set to the next
        // employee by loadEmployee.
        r.ownEdit = NewTEditType();
        r.ownEdit->connection = r.connection;
        r.hTEdit = r.ownEdit.get();
        // Reset before each window, so closing one without recording ends the loop even when
        // employees are left.
        r.recorded = false;
        runForm(r, nullptr);
    } while (r.recorded && r.numToDo > 0);
    r.pWageItems.Clear();
    payroll::ReleaseEmployeeTitleFont();
    return r.numChecked;
}

// Returns false only when the employee cannot be set up from the transaction. Once the window has
// been shown the answer is true, whether the user accepted or cancelled. listLen, numToDo and
// ownEdit stay empty, which selects the stored-paycheck paths elsewhere.
bool TFPReviewPaycheck(FormWinType* paycheckForm, TEditType& edit) {
    ReviewPaycheck r;
    r.payPeriodEndDate = edit.newT ? edit.newT->payPeriodEnd : DateType();
    r.connection = edit.connection;
    // An edit record without a connection falls back on the one its form uses.
    store::TFCoreDataAccess* c =
        edit.connection ? edit.connection.get() : FormMgrGetConnection(FormWinGetMgr(paycheckForm));
    r.pPaidEmp = std::make_unique<CPaidEmployee>(c);
    r.hTEdit = &edit;
    if (!r.pPaidEmp->SetupFromTrans(edit, {}, nullptr))
        return false;
    r.clas = r.pPaidEmp->payClass;
    r.payPeriodEndDate = r.pPaidEmp->periodEnd;
    r.payPeriodBeginDate = r.pPaidEmp->periodBegin;
    // loadEmployee does not calculate when there is no list, so the figures must be ready before
    // the window opens.
    r.pPaidEmp->CalculatePaycheck();
    runForm(r, FormWinGetWindow(paycheckForm));
    r.pWageItems.Clear();
    payroll::ReleaseEmployeeTitleFont();
    return true;
}

// ---- Recalculating and the summaries --------------------------------------------------------------------

namespace {

// The employee summary's footer shows the net pay.
void showNetPay(FormWinType* form) {
    // The footer is bound to r.netCheck, so the caller must set that first.
    if (PeloraTable* summary = FormTableGrid(form, kReviewEmpSummary); summary && summary->hFooterForm)
        FormMgrRefresh(summary->hFooterForm.get());
}

} // namespace

void ReviewPaycheckReinitGrid(FormWinType* form, int16_t id) {
    TFWindowRef window = form ? FormWinGetWindow(form) : nullptr;
    if (!window)
        return;
    // The window serves as the timer's context, so Qt drops the call if the window is destroyed
    // first. The form is looked up again inside instead of being captured, as it may have gone by
    // then.
    QTimer::singleShot(0, window, [window, id] {
        FormWinType* live = FormWinFromWindow(window);
        if (!live)
            return;
        if (FormWinTable* table = peloraTable(live, id)) {
            table->reInitTable();
            table->undoCurrentRowEdits();
        }
        FormWinInvalObj(live, id);
    });
}

// The common last step after an edit. The net pay is copied after the calculation and before the
// footer is redrawn; the two grids follow on a later turn of the loop.
void RecalcAndDisplay(FormWinType* form, ReviewPaycheck& r) {
    CPaidEmployee& paid = *r.pPaidEmp;
    // leaveRow reads this flag as well: once it is off, a row without an item is still refused,
    // but without a warning.
    paid.showErrors = false;
    paid.CalculatePaycheck();
    r.netCheck = paid.netPay;
    ReviewPaycheckReinitGrid(form, kReviewCoSummary);
    ReviewPaycheckReinitGrid(form, kReviewEmpSummary);
    showNetPay(form);
    showAvailable(form, r);
}

// Shows the net pay as last calculated. It does not calculate, so a caller that changed an item
// still needs RecalcAndDisplay.
void RefreshEmpSummary(FormWinType* form, ReviewPaycheck& r) {
    r.netCheck = r.pPaidEmp->netPay;
    ReviewPaycheckReinitGrid(form, kReviewEmpSummary);
    showNetPay(form);
}

void RefreshCoSummary(FormWinType* form) {
    ReviewPaycheckReinitGrid(form, kReviewCoSummary);
}

namespace {

// Stops at the first item whose amount was fixed by hand. Missing items are passed over.
template <class Count, class Nth>
bool anyOverride(Count count, Nth nth) {
    for (int16_t k = 0; k < count(); ++k)
        if (const CCalcPayItem* i = nth(k); i && i->DoNotCalculate())
            return true;
    return false;
}

} // namespace

// Entry 9 is used once any of the employee's items is overridden, and entry 11 when none is.
// ResetCoTitle does the same for the company's items.
void ResetEmployeeTitle(FormWinType* form, ReviewPaycheck& r) {
    const CPaidEmployee& paid = *r.pPaidEmp;
    const bool changed =
        anyOverride([&] { return paid.GetNumEmpItems(); }, [&](int16_t k) { return paid.GetEmpItem(k); });
    if (form)
        FormWinSetObjTitle(form, kReviewEmpTitle, GetIndNSString(kTexts, changed ? 9 : 11));
}

void ResetCoTitle(FormWinType* form, ReviewPaycheck& r) {
    const CPaidEmployee& paid = *r.pPaidEmp;
    const bool changed =
        anyOverride([&] { return paid.GetNumCoItems(); }, [&](int16_t k) { return paid.GetCoItem(k); });
    if (form)
        FormWinSetObjTitle(form, kReviewCoTitle, GetIndNSString(kTexts, changed ? 10 : 12));
}

namespace {

bool sickOrVacation(int16_t item) {
    return PayItemIsSick(nullptr, item) || PayItemIsVacation(nullptr, item);
}

} // namespace

void AddTableRowToDisk(FormWinType*, ReviewPaycheck& r, CCalcPayItem& item) {
    CPaidEmployee& paid = *r.pPaidEmp;
    const int16_t payItem = item.CurItem();
    const int16_t kind = item.Get();
    // The question is put only for an item the employee's record lacks and can still take. Salary,
    // sick and vacation items are left out, as is a kind for which MaxDiskItems answers true.
    if (payItem == 0 || paid.GetDiskItemCount(payItem) > 0 || kind == kPayKindSalary ||
        paid.MaxDiskItems(kind) || sickOrVacation(payItem))
        return;
    if (YesNoMsg(kQuestions, 3, 4, false))
        paid.AddDiskItem(kind, payItem, item.Rate(), item.limit);
    else
        item.SetDiskIndex(0);
}

// Removes an item from the paycheck and, if the user agrees, from the employee's record. It
// refreshes the summaries but does not calculate; the callers do that.
bool DeleteTableRow(FormWinType* form, ReviewPaycheck& r, CCalcPayItem* item) {
    if (!item)
        return true;
    CPaidEmployee& paid = *r.pPaidEmp;
    // Both values are copied now because the item must not be used after DeleteCalcItem.
    const int16_t payItem = item->CurItem();
    const int16_t kind = item->Get();
    bool fromRecord = false;
    if (item->IsInEmpRecord() && kind != kPayKindSalary && paid.GetDiskItemCount(payItem) > 0 &&
        !sickOrVacation(payItem))
        fromRecord = YesNoMsg(kQuestions, 3, 5, false);
    // The grid's list lets go of the item before the owner deletes it, so no stale pointer stays
    // in pWageItems.
    r.pWageItems.DelItem(item);
    paid.DeleteCalcItem(item, fromRecord);
    RefreshEmpSummary(form, r);
    if (kind == kPayKindCoContrib)
        RefreshCoSummary(form);
    return true;
}

// Empty and zero are different here: empty against 0.00 is a change, empty against empty is not.
// BalCompare is reached only with two filled values.
bool ValueChanged(BalType oldAmount, BalType newAmount) {
    const bool oldEmpty = oldAmount.IsEmpty();
    const bool newEmpty = newAmount.IsEmpty();
    if (!oldEmpty && !newEmpty)
        return BalCompare(oldAmount, newAmount) != 0;
    if (oldEmpty)
        return !newEmpty;
    return newEmpty;
}

QString ReviewPaycheckName(const QString& name) {
    // A name of 25 characters is shown whole; one of 26 becomes 21 characters and three dots.
    return name.size() > kLongName ? name.left(kShownName) + QStringLiteral("...") : name;
}

void ReviewPaycheckLayout(FormMgr* fm, QSizeF oldSize, QSizeF newSize, int16_t numToDo) {
    if (!fm)
        return;
    const double dw = std::trunc(newSize.width() - oldSize.width());
    // Three stacked parts share the added height equally. Growing by 100 wide and 90 high gives dw
    // = 100, third = 30 and half = 50: the earnings grow by 30, the other items move down 30 and
    // grow by 30, and the company summary moves down 60 and grows by 30.
    const double third = std::trunc(std::trunc(newSize.height() - oldSize.height()) / 3);
    const double half = std::trunc(dw / 2);
    const auto offset = [fm](std::initializer_list<int16_t> ids, double dx, double dy) {
        for (int16_t id : ids)
            FMOffsetObjRect(fm, id, dx, dy);
    };
    FMResizeObjRect(fm, kReviewEarnings, dw, third);
    FMResizeObjRect(fm, kReviewBlock, 0, third);
    offset({kReviewBlock, kReviewClassLabel, kReviewClass, 29817, kReviewSick, 29819, kReviewVacation}, dw,
           0);
    offset({29821, kReviewOthers}, 0, third);
    FMResizeObjRect(fm, kReviewOthers, half, third);
    offset({kReviewCoTitle, kReviewCoSummary}, 0, 2 * third);
    FMResizeObjRect(fm, kReviewCoSummary, half, third);
    offset({kReviewEmpTitle, kReviewEmpSummary}, half, third);
    // Takes what half leaves over. With dw = 101 it moves right 50 and widens by 51, so the right
    // edge follows the window exactly.
    FMResizeObjRect(fm, kReviewEmpSummary, dw - half, 2 * third);
    // 3 * third instead of the full height difference keeps the buttons level with the grids: for
    // 100 more, third is 33 and everything ends 99 lower.
    offset({kCancelButtonID, kReviewSkip, kCreateButton}, dw, 3 * third);
    offset({kReviewBeginDate, 29814, 29815, kReviewEndDate}, dw, 0);
    // Skipping makes sense only with another employee to go to. A stored paycheck has numToDo 0
    // and never shows the button.
    if (numToDo > 1)
        FormMgrShowObj(fm, kReviewSkip);
    else
        FormMgrHideObj(fm, kReviewSkip);
}
