/*
 * Runs the layout dialogs of the summary, balance sheet, ageing, cash flow and budget reports. A
 * layout function copies the report's settings into an edit record on its stack, binds the form's
 * objects to that record and runs the form. While the form is up, its dialog procedure keeps
 * dependent objects in step and refuses bad entries. On OK, or when the report is in the modify
 * dialog, the record is written back and the report regenerated; otherwise it is dropped. The
 * advanced options repeat this one level down, on a copy taken from the parent dialog's record.
 * DoLayoutDialog starts the function registered for a report's kind.
 */
#include "reports/center/SmryLayout.h"

#include "controls/FOPick.h"
#include "controls/LegacyToolbar.h"
#include "core/base/Messages.h"
#include "core/base/SystemMetrics.h"
#include "core/base/TextSubst.h"
#include "core/values/DateRanges.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "reports/axes/AgeingAxes.h"
#include "reports/center/LayoutDialogSupport.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/CashFlowForecast.h"
#include "transactions/txlist/IncomeTax.h"
#include "transactions/txlist/TCrit.h"

#include <memory>
#include <string>

using namespace layoutdialog;

namespace {

constexpr int16_t kCFFDatePickID = 1543;
// Message numbers within the kReportWarnings group. This one is shown by both the summary and the
// budget procedure when ValidateRowCol refuses the chosen rows and columns.
constexpr int16_t kWarnSameFamily = 15;
constexpr int16_t kWarnAgingBounds = 16;
constexpr int16_t kWarnDelayBounds = 17;
// The change boxes whose titles name the currency.
constexpr int16_t kCurrencyTitled[] = {kSmryPPDiffObj, kSmryPYDiffObj};
// Objects that smryOpened hides on the income tax summary. Both lists are applied through Has, so
// an id that a form lacks is skipped.
constexpr int16_t kHiddenOnIncomeTax[] = {2003, 2040, 2014, 2015};
constexpr int16_t kShownOn1099[] = {2041, 2042, 2043, 2044, 2045};

// The columns a dialog binds, in resource order after the date triple.
enum class Part : uint8_t {
    Basis,
    ColPick,
    ColRes,
    RowRes,
    QtyAmount,
    Checks,
    Hours,
    Pct,
    Pct2,
    Budget,
    Only1099
};

// Ties one member of the edit record to one form object. M follows from the member pointer, so the
// same helper serves flags, numbers and axis heads; the name must be that of the member passed
// with it.
template <class M>
std::shared_ptr<FODataBinder> bindEdit(M SmryLayoutEdit::*member, const char* name) {
    return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name));
}

// Adds one tag 6 binder for each pair, in list order. The order must follow the check boxes of the
// form, because a binder is told apart from its neighbours only by its place among those of the
// same tag.
void bindChecks(FormBuildArgs& args,
                std::initializer_list<std::pair<bool SmryLayoutEdit::*, const char*>> list) {
    for (const auto& [member, name] : list)
        args.tag(6).binder(bindEdit(member, name));
}

// Binds the previous-period and previous-year triples, six boxes in all, and with withYtd the two
// year-to-date boxes after them, eight in all. The balance sheet passes false because its form has
// only the six.
void bindPeriodChecks(FormBuildArgs& args, bool withYtd) {
    bindChecks(args, {{&SmryLayoutEdit::prevPeriod, "prevPeriod"},
                      {&SmryLayoutEdit::ppDiff, "ppDiff"},
                      {&SmryLayoutEdit::ppPct, "ppPct"},
                      {&SmryLayoutEdit::prevYear, "prevYear"},
                      {&SmryLayoutEdit::pyDiff, "pyDiff"},
                      {&SmryLayoutEdit::pyPct, "pyPct"}});
    if (withYtd)
        bindChecks(args, {{&SmryLayoutEdit::ytd, "ytd"}, {&SmryLayoutEdit::ytdPct, "ytdPct"}});
}

// Describes one run of runSummary: the form, whether the report's window is its parent, and the
// parts to bind in order. The parts are an initializer list, which does not own its elements:
// build the value in the call itself, as the layout functions do, and do not store it for later.
struct SmryDialog {
    int16_t form = 0;
    bool withParent = true;
    std::initializer_list<Part> parts;
};

// Shared body of most summary layouts. It returns true on every path, including a cancelled
// dialog, a null report and a pick list that did not load, so the result does not tell a caller
// whether the report changed.
bool runSummary(ReportDefType* report, const SmryDialog& d) {
    if (!report)
        return true;
    SmryLayoutEdit edit;
    std::shared_ptr<PickList> cols;
    // The column pick list comes from the report's own resource id and is loaded only when the
    // form has a column pop-up. The test for null waits until that part is bound.
    for (Part p : d.parts)
        if (p == Part::ColPick)
            cols = std::shared_ptr<PickList>(PickList::IDLoadResource(report->colAxisPickID));
    std::shared_ptr<PickList> dates = DatePick(kDatePickID, report->calendarType);
    if (!dates)
        return true;
    ReportToSmryEdit(&edit, report);
    // Only the two forms of DoSmryRptLayout let the user choose rows as well as columns, so only
    // they need the check in kFMValidateForm that the two choices go together.
    edit.validateAxes = d.form == 5300 || d.form == 5350;

    FormBuildArgs args;
    // The dates are bound before any part because they come first in the form's resource order;
    // the parts then follow in the order the caller listed them.
    BindDates<SmryLayoutEdit>(args, dates, true);
    for (Part p : d.parts) {
        switch (p) {
        case Part::Basis:
            // Two radio buttons share one value, and each needs its own binder, so the same
            // binding is added twice. QtyAmount below does the same for its three buttons.
            args.tag(24).binder(bindEdit(&SmryLayoutEdit::basis, "basis"));
            args.tag(24).binder(bindEdit(&SmryLayoutEdit::basis, "basis"));
            break;
        case Part::ColPick:
            if (!cols)
                return true;
            // A column pop-up has tag 32 and needs its pick list handed over here. The ColRes and
            // RowRes objects have tag 34 and get a binder alone.
            args.tag(32).binder(bindEdit(&SmryLayoutEdit::colHead, "colHead")).pickList(cols);
            break;
        case Part::ColRes:
            args.tag(34).binder(bindEdit(&SmryLayoutEdit::colHead, "colHead"));
            break;
        case Part::RowRes:
            args.tag(34).binder(bindEdit(&SmryLayoutEdit::rowHead, "rowHead"));
            break;
        case Part::QtyAmount:
            for (int i = 0; i < 3; ++i)
                args.tag(24).binder(bindEdit(&SmryLayoutEdit::qtyAmount, "qtyAmount"));
            break;
        case Part::Checks:
            bindPeriodChecks(args, true);
            break;
        case Part::Hours:
            bindChecks(args, {{&SmryLayoutEdit::hours, "hours"}, {&SmryLayoutEdit::rate, "rate"}});
            break;
        case Part::Pct:
            bindChecks(args, {{&SmryLayoutEdit::pctRow, "pctRow"}, {&SmryLayoutEdit::pctCol, "pctCol"}});
            break;
        case Part::Pct2:
            bindChecks(args, {{&SmryLayoutEdit::pctIncome, "pctIncome"},
                              {&SmryLayoutEdit::pctExpense, "pctExpense"},
                              {&SmryLayoutEdit::pctRow, "pctRow"},
                              {&SmryLayoutEdit::pctCol, "pctCol"}});
            break;
        case Part::Budget:
            bindChecks(args, {{&SmryLayoutEdit::budget, "budget"}});
            break;
        case Part::Only1099:
            args.tag(8).binder(bindEdit(&SmryLayoutEdit::only1099Vendors, "only1099Vendors"));
            args.tag(8).binder(bindEdit(&SmryLayoutEdit::only1099Accounts, "only1099Accounts"));
            args.tag(8).binder(bindEdit(&SmryLayoutEdit::ignore1099Thresholds, "ignore1099Thresholds"));
            break;
        }
    }
    // The binders write into edit on this stack frame, so it has to outlive the call. The report
    // goes along as the dialog's reference value, which SmryLayoutProc casts back to
    // ReportDefType.
    const int32_t button = RunDialog(d.form, 0, &SmryLayoutProc, FormDataRef::of(&edit), report,
                                     d.withParent ? report->window : nullptr, std::move(args));
    // Inside the modify dialog the edits are taken whatever button is returned. The settings must
    // be in the report before PostRegenReport asks for it to be made again.
    if (button == kDialogOK || report->inModifyDialog) {
        SmryEditToReport(report, &edit);
        PostRegenReport(report, true, false);
    }
    return true;
}

// The advanced options' three radio groups: rows, columns and the reporting calendar.
FormBuildArgs advancedArgs() {
    FormBuildArgs args;
    for (int i = 0; i < 3; ++i)
        args.tag(24).binder(FODataBinder::dataBinderWithData(&SmryAdvancedEdit::rowInclude, "rowInclude"));
    for (int i = 0; i < 3; ++i)
        args.tag(24).binder(FODataBinder::dataBinderWithData(&SmryAdvancedEdit::colInclude, "colInclude"));
    for (int i = 0; i < 3; ++i)
        args.tag(24).binder(
            FODataBinder::dataBinderWithData(&SmryAdvancedEdit::calendarType, "calendarType"));
    return args;
}

// Copies out the four settings the advanced dialog works on. takeAdvanced copies the same four
// back, so a setting added to one must be added to the other, or it is lost between the dialogs.
SmryAdvancedEdit advancedOf(const SmryLayoutEdit& edit) {
    SmryAdvancedEdit adv;
    adv.colInclude = edit.colInclude;
    adv.rowInclude = edit.rowInclude;
    adv.calendarType = edit.calendarType;
    adv.budgetOnly = edit.budgetOnly;
    return adv;
}

void takeAdvanced(SmryLayoutEdit& edit, const SmryAdvancedEdit& adv) {
    edit.colInclude = adv.colInclude;
    edit.rowInclude = adv.rowInclude;
    edit.calendarType = adv.calendarType;
    edit.budgetOnly = adv.budgetOnly;
}

// Returns the dialog's edit record, or null when the dialog carries data of another type. The type
// is compared before the cast because the form keeps only an untyped pointer; callers treat null
// as a dialog they must leave alone.
SmryLayoutEdit* smryEditOf(FormWinType* dialog) {
    const FormDataRef data = FormWinGetData(dialog);
    return data.type && *data.type == typeid(SmryLayoutEdit) ? static_cast<SmryLayoutEdit*>(data.ptr)
                                                             : nullptr;
}

// Changes the wording of the date pop-up to suit the calendar. The strings are altered in the list
// the pop-up already holds, so the list is set again and the object refreshed to bring the new
// words to the screen. Without such a pop-up or list nothing happens.
void rewordDates(FormWinType* dialog, int16_t popID, int16_t calendarType) {
    auto* pop = dynamic_cast<FOPick*>(FormWinGetObj(dialog, popID));
    if (!pop || !pop->pickList())
        return;
    SetCalendarTypeString(pop->pickList().get(), calendarType);
    pop->setPickList(pop->pickList());
    FormWinRefreshObj(dialog, popID);
}

// Prepares a form just before it is used. One routine serves all the summary forms, and a form has
// only some of these objects, which is why each id is tested with Has before it is touched.
void smryOpened(FormWinType* dialog, SmryLayoutEdit& edit, const ReportDefType* report) {
    const SystemMetrics* metrics = SystemMetrics::sharedInstance();
    // Without system metrics the titles fall back to the dollar sign, which ParamString then puts
    // into the title text.
    const std::string currency = metrics ? metrics->currencyUtf8() : std::string("$");
    for (int16_t id : kCurrencyTitled)
        if (Has(dialog, id))
            FormWinSetObjTitle(dialog, id, ParamString(FormWinGetObjTitle(dialog, id), currency.c_str()));
    EnableSmryColFields(dialog, &edit);
    for (int16_t id : {kSmryFromObj, kSmryToObj})
        if (Has(dialog, id))
            FormWinSetObjFormat(dialog, id, kDateDisplayFormat);
    EnableSmryHoursFields(dialog, &edit);
    // -1 stands for no report, so the two comparisons below need no null test of their own.
    const int16_t kind = report ? report->reportDefType : int16_t(-1);
    if (kind == kStdRepIncomeTaxSmry)
        for (int16_t id : kHiddenOnIncomeTax)
            if (Has(dialog, id))
                FormWinHideObj(dialog, id);
    if (kind == kStdRep1099)
        for (int16_t id : kShownOn1099)
            if (Has(dialog, id))
                FormWinShowObj(dialog, id);
}

// Reacts to a finished object by updating what depends on it. Both date routes end in
// EnableSmryColFields because the comparison columns are available only while the report has a
// start date.
void smryObjectDone(FormWinType* dialog, SmryLayoutEdit& edit, ReportDefType* report, int16_t id) {
    switch (id) {
    case kSmryDatesPopObj:
        ExpandDates(dialog, edit.dateCrit, kSmryFromObj, kSmryToObj);
        EnableSmryColFields(dialog, &edit);
        break;
    case kSmryPrevPeriodObj:
    case kSmryPrevYearObj:
    case kSmryYtdObj:
    case kSmryColRulesObj:
        EnableSmryColFields(dialog, &edit);
        break;
    case kSmryFromObj:
    case kSmryToObj:
        DatesTyped(dialog, edit.dateCrit, kSmryDatesPopObj);
        EnableSmryColFields(dialog, &edit);
        break;
    case kSmryAdvancedObj: {
        // The old calendar is kept so that the pop-up is reworded and the dates worked out again
        // only after a real change. By then DoSmryAdvanced has already put the new calendar into
        // dateCrit.kind, so ExpandDates is given the updated criterion.
        const int16_t before = edit.calendarType;
        DoSmryAdvanced(report, &edit, dialog);
        if (edit.calendarType != before) {
            rewordDates(dialog, kSmryDatesPopObj, edit.calendarType);
            ExpandDates(dialog, edit.dateCrit, kSmryFromObj, kSmryToObj);
        }
        break;
    }
    case kSmryHoursObj:
        EnableSmryHoursFields(dialog, &edit);
        break;
    default:
        break;
    }
}

} // namespace

// ---- The dialog procedure and its rules ----

FormWord SmryLayoutProc(FormWinType* dialog, int16_t message, FormObj*, int16_t id, FormWord, FormWord d2,
                        FormWord) {
    SmryLayoutEdit* edit = smryEditOf(dialog);
    auto* report = static_cast<ReportDefType*>(FormWinGetRefCon(dialog));
    if (!edit)
        return 0;
    switch (message) {
    case kFWInit:
        smryOpened(dialog, *edit, report);
        return 0;
    case kFMValidateForm:
        // A result of 1 keeps the dialog open, and 0 lets it go on. Forms without both axis
        // choices have validateAxes false and pass without a check.
        if (edit->validateAxes && !ValidateRowCol(edit->rowHead, edit->colHead)) {
            WarnMsg(kReportWarnings, kWarnSameFamily, FormWinGetWindow(dialog));
            return 1;
        }
        return 0;
    // Always claims changes, so that the form is validated before its values are taken, as in the
    // ageing procedure below.
    case kFMIsDirty:
        return 1;
    case kFMObjCommand:
    case kFMObjChanged:
        smryObjectDone(dialog, *edit, report, id);
        return 0;
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    default:
        return 0;
    }
}

// Enables the comparison boxes from the top down and clears each flag whose box is not available,
// so no hidden choice reaches the report. For example, with prevPeriod and ppPct set, a change to
// date code 0 makes dated false; prevPeriod is cleared, pp is then false, and ppPct and ppDiff are
// cleared as well.
void EnableSmryColFields(FormWinType* dialog, SmryLayoutEdit* edit) {
    if (!dialog || !edit)
        return;
    // Both parts are needed: a date choice with code 0 counts as undated, and so does a start date
    // whose month is 0.
    const bool dated = edit->dateCrit.code != 0 && edit->dateCrit.from.GetMonth() != 0;
    if (!dated)
        edit->prevYear = edit->prevPeriod = edit->ytd = false;
    EnableIf(dialog, dated, {kSmryYtdObj, kSmryPrevPeriodObj, kSmryPrevYearObj});
    const bool pp = dated && edit->prevPeriod;
    if (!pp)
        edit->ppPct = edit->ppDiff = false;
    EnableIf(dialog, pp, {kSmryPPDiffObj, kSmryPPPctObj});
    const bool py = dated && edit->prevYear;
    if (!py)
        edit->pyPct = edit->pyDiff = false;
    EnableIf(dialog, py, {kSmryPYDiffObj, kSmryPYPctObj});
    // Tests the flag alone, because the undated case above has already cleared ytd. Moving this
    // step before that one would leave ytdPct set on an undated report.
    if (!edit->ytd)
        edit->ytdPct = false;
    EnableIf(dialog, edit->ytd, {kSmryYtdPctObj});
}

// The rate box can be used only while hours are shown. Only its enabled state changes here; the
// rate flag in the record keeps its value.
void EnableSmryHoursFields(FormWinType* dialog, SmryLayoutEdit* edit) {
    if (!dialog || !edit || !Has(dialog, kSmryRateObj))
        return;
    if (edit->hours)
        FormWinEnableObj(dialog, kSmryRateObj);
    else
        FormWinDisableObj(dialog, kSmryRateObj);
}

void DoSmryAdvanced(ReportDefType*, SmryLayoutEdit* edit, FormWinType* dialog) {
    if (!edit)
        return;
    // The dialog edits a copy, so leaving it by any button but OK keeps the parent's record as it
    // was.
    SmryAdvancedEdit adv = advancedOf(*edit);
    FormBuildArgs args = advancedArgs();
    // Here the reference value is the parent dialog and not the report, because SmryAdvProc looks
    // up the parent's edit record through it.
    const int32_t button = RunDialog(3200, 0, &SmryAdvProc, FormDataRef::of(&adv), dialog,
                                     dialog ? FormWinGetWindow(dialog) : nullptr, std::move(args));
    if (button != kDialogOK)
        return;
    takeAdvanced(*edit, adv);
    // The date criterion carries its own copy of the calendar. It has to follow the setting, or
    // the dates would still be worked out for the old one.
    edit->dateCrit.kind = adv.calendarType;
}

// Acts only on opening: the budget-only box is disabled unless the parent dialog's record has its
// budget flag set. A missing parent, or one with another kind of record, counts as no budget.
FormWord SmryAdvProc(FormWinType* dialog, int16_t message, FormObj*, int16_t, FormWord, FormWord, FormWord) {
    if (message != kFWInit)
        return 0;
    auto* parent = static_cast<FormWinType*>(FormWinGetRefCon(dialog));
    const SmryLayoutEdit* edit = parent ? smryEditOf(parent) : nullptr;
    if ((!edit || !edit->budget) && Has(dialog, kSmryAdvBudgetOnlyObj))
        FormWinDisableObj(dialog, kSmryAdvBudgetOnlyObj);
    return 0;
}

// ---- The layout functions ----

bool DoSummaryLayout(ReportDefType* report) {
    return runSummary(report, {2000, true, {Part::Basis, Part::ColPick, Part::Checks, Part::Pct}});
}

bool DoSummaryLayoutNoCash(ReportDefType* report) {
    return runSummary(report, {13300, true, {Part::ColPick, Part::Checks, Part::Pct}});
}

// Has no column pop-up, but binds the three 1099 boxes last. This and the payroll summary are the
// two layouts that run without the report's window as parent.
bool DoSummaryLayoutNoCol(ReportDefType* report) {
    return runSummary(report, {6400, false, {Part::Checks, Part::Pct, Part::Only1099}});
}

bool DoSummaryLayoutDatesCols(ReportDefType* report, int16_t form) {
    return runSummary(report, {form, true, {Part::ColPick}});
}

bool DoSummaryLayoutPaySmry(ReportDefType* report) {
    return runSummary(report, {14100, false, {Part::ColPick, Part::Hours, Part::Checks}});
}

bool DoIncExpLayout(ReportDefType* report) {
    return runSummary(report, {10100, true, {Part::Basis, Part::ColPick, Part::Checks, Part::Pct2}});
}

bool DoBSLayout(ReportDefType* report) {
    if (!report)
        return true;
    // The balance sheet has no year-to-date columns: its dialog binds six period boxes, not eight.
    SmryLayoutEdit edit;
    std::shared_ptr<PickList> cols(PickList::IDLoadResource(report->colAxisPickID));
    std::shared_ptr<PickList> dates = DatePick(kDatePickID, report->calendarType);
    if (!cols || !dates)
        return true;
    ReportToSmryEdit(&edit, report);
    FormBuildArgs args;
    BindDates<SmryLayoutEdit>(args, dates, true);
    args.tag(24).binder(bindEdit(&SmryLayoutEdit::basis, "basis"));
    args.tag(24).binder(bindEdit(&SmryLayoutEdit::basis, "basis"));
    args.tag(32).binder(bindEdit(&SmryLayoutEdit::colHead, "colHead")).pickList(cols);
    bindPeriodChecks(args, false);
    bindChecks(args, {{&SmryLayoutEdit::pctRow, "pctRow"}, {&SmryLayoutEdit::pctCol, "pctCol"}});
    const int32_t button =
        RunDialog(10500, 0, &SmryLayoutProc, FormDataRef::of(&edit), report, report->window, std::move(args));
    if (button == kDialogOK || report->inModifyDialog) {
        SmryEditToReport(report, &edit);
        PostRegenReport(report, true, false);
    }
    return true;
}

bool DoGraphLayout(ReportDefType* report) {
    return runSummary(report, {10600, true, {Part::Basis, Part::ColPick}});
}

bool DoTrialBalLayout(ReportDefType* report) {
    return runSummary(report, {6500, true, {Part::Basis}});
}

bool DoSalesTaxLayout(ReportDefType* report) {
    return runSummary(report, {9800, true, {Part::Basis}});
}

bool DoSmryRptLayout(ReportDefType* report) {
    // The form depends on whether income tax is on. Both forms take the same parts, and runSummary
    // checks the axes for both, so a third form number would have to be added there too.
    const int16_t form = IsIncomeTaxOn() ? 5300 : 5350;
    return runSummary(report, {form,
                               true,
                               {Part::Basis, Part::ColRes, Part::RowRes, Part::QtyAmount, Part::Checks,
                                Part::Pct, Part::Budget}});
}

// Returns the id of the object to correct, or 0 when the bounds are good. The interval is tested
// first, which also keeps 0 out of the division below.
int16_t AgingBoundsProblem(int16_t intervals, int16_t ageThrough) {
    if (intervals < 1 || intervals > kAgeingMaxInterval)
        return kAgingIntervalsObj;
    // Limits the number of columns as well as the range. The division drops the remainder: an
    // interval of 30 through 100 days counts as 3 and is compared with kAgeingMaxColumns.
    if (ageThrough < 0 || ageThrough > kAgeingMaxThrough || ageThrough / intervals > kAgeingMaxColumns)
        return kAgingThroughObj;
    return 0;
}

FormWord AgingLayoutProc(FormWinType* dialog, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                         FormWord) {
    AgingLayoutEdit* edit = EditOf<AgingLayoutEdit>(dialog);
    if (!edit)
        return 0;
    // Asked for changes, the dialog has some: its figures are then checked before they are taken.
    if (message == kFMIsDirty)
        return 1;
    if (message == kFMValidateForm) {
        // Typed bounds decide how many columns the report makes: out of range, the dialog stays.
        if (const int16_t bad = AgingBoundsProblem(edit->intervals, edit->ageThrough)) {
            WarnMsg(kReportWarnings, kWarnAgingBounds, FormWinGetWindow(dialog));
            if (Has(dialog, bad))
                FormWinSelectObj(dialog, bad, kFocusTypeMove);
            return 1;
        }
        return 0;
    }
    if (message == kFWInit) {
        FormatDateFields(dialog, kAgingFromObj, kAgingToObj);
    } else if (message == kFMObjCommand || message == kFMObjChanged) {
        if (id == kAgingFromObj || id == kAgingToObj) {
            DatesTyped(dialog, edit->dateCrit, kAgingDatesPopObj);
            // After a typed date the range shrinks to its end: with 31 March as the end, the start
            // becomes 31 March too. It must come after DatesTyped, which works on the same
            // criterion.
            edit->dateCrit.from = edit->dateCrit.to;
        } else if (id == kAgingDatesPopObj) {
            ExpandDates(dialog, edit->dateCrit, kAgingFromObj, kAgingToObj);
        }
    }
    return 0;
}

bool DoAgingLayout(ReportDefType* report) {
    if (!report)
        return true;
    AgingLayoutEdit edit;
    edit.dateCrit = report->dateCrit;
    edit.intervals = report->specifics.aging.intervals;
    edit.ageThrough = report->specifics.aging.ageThrough;
    edit.calcOpenBal = report->calcOpenBal;
    std::shared_ptr<PickList> dates = DatePick(kDatePickID, report->calendarType);
    if (!dates)
        return true;
    FormBuildArgs args;
    BindDates<AgingLayoutEdit>(args, dates, false);
    args.tag(3).binder(FODataBinder::dataBinderWithData(&AgingLayoutEdit::intervals, "intervals"));
    args.tag(3).binder(FODataBinder::dataBinderWithData(&AgingLayoutEdit::ageThrough, "ageThrough"));
    // The form has two objects of tag 24 (the two open-balance buttons): one binder each.
    args.tag(24).binder(FODataBinder::dataBinderWithData(&AgingLayoutEdit::calcOpenBal, "calcOpenBal"));
    args.tag(24).binder(FODataBinder::dataBinderWithData(&AgingLayoutEdit::calcOpenBal, "calcOpenBal"));
    const int32_t button =
        RunDialog(3700, 0, &AgingLayoutProc, FormDataRef::of(&edit), report, report->window, std::move(args));
    if (button == kDialogOK || report->inModifyDialog) {
        report->dateCrit = edit.dateCrit;
        report->specifics.aging.intervals = edit.intervals;
        report->specifics.aging.ageThrough = edit.ageThrough;
        report->calcOpenBal = edit.calcOpenBal;
        PostRegenReport(report, true, false);
    }
    return true;
}

FormWord CFFLayoutProc(FormWinType* dialog, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                       FormWord) {
    CFFLayoutEdit* edit = EditOf<CFFLayoutEdit>(dialog);
    if (!edit)
        return 0;
    if (message == kFMIsDirty)
        return 1;
    if (message == kFMValidateForm) {
        // Both 0 and kCFFMaxDelay itself are allowed. Outside them the warning is shown, the field
        // is selected for correction if the form has it, and 1 keeps the dialog open.
        if (edit->delay < 0 || edit->delay > kCFFMaxDelay) {
            WarnMsg(kReportWarnings, kWarnDelayBounds, FormWinGetWindow(dialog));
            if (Has(dialog, kCFFDelayObj))
                FormWinSelectObj(dialog, kCFFDelayObj, kFocusTypeMove);
            return 1;
        }
        return 0;
    }
    if (message == kFWInit) {
        FormatDateFields(dialog, kCFFFromObj, kCFFToObj);
    } else if (message == kFMObjCommand || message == kFMObjChanged) {
        if (id == kCFFFromObj || id == kCFFToObj) {
            DatesTyped(dialog, edit->dateCrit, kCFFDatesPopObj);
        } else if (id == kCFFDatesPopObj) {
            ExpandDates(dialog, edit->dateCrit, kCFFFromObj, kCFFToObj);
        }
    }
    return 0;
}

bool DoCFFLayout(ReportDefType* report) {
    if (!report)
        return true;
    CFFLayoutEdit edit;
    edit.dateCrit = report->dateCrit;
    edit.delay = report->specifics.cff.delay;
    // The dialog works with the low byte of the row axis: 0x0105 is shown as 5. On acceptance
    // rowAxis is set from this value.
    edit.rowHead = int8_t(report->rowAxis & 0xFF);
    std::shared_ptr<PickList> dates = DatePick(kCFFDatePickID, report->calendarType);
    if (!dates)
        return true;
    FormBuildArgs args;
    BindDates<CFFLayoutEdit>(args, dates, true);
    args.tag(34).binder(FODataBinder::dataBinderWithData(&CFFLayoutEdit::rowHead, "rowHead"));
    args.tag(3).binder(FODataBinder::dataBinderWithData(&CFFLayoutEdit::delay, "delay"));
    const int32_t button =
        RunDialog(2200, 0, &CFFLayoutProc, FormDataRef::of(&edit), report, report->window, std::move(args));
    if (button == kDialogOK || report->inModifyDialog) {
        report->dateCrit = edit.dateCrit;
        report->rowAxis = edit.rowHead;
        report->specifics.cff.delay = edit.delay;
        PostRegenReport(report, true, false);
    }
    return true;
}

// ---- The budget dialogs ----

namespace {

constexpr int16_t kBudgetDatePickID = 1542;
constexpr int16_t kBudDiffObj = 2017;
constexpr int16_t kBudPctObj = 2018;
constexpr int16_t kBudAdvancedObj = 2030;
constexpr int16_t kBudActualsObj = 2031;
constexpr int16_t kBudFiltersObj = 2037;

// Names the form and the two pick list resources of a budget dialog, for columns and for rows.
// runBudget needs both lists to load, otherwise it shows no dialog.
struct BudgetPicks {
    int16_t form = 9000;
    int16_t cols = 1536;
    int16_t rows = 1539;
    bool actualsFirst = true; // the form's box order: actuals and budget boxes before the pop-ups
};

void bindBudgetBoxes(FormBuildArgs& args) {
    bindChecks(args, {{&SmryLayoutEdit::includeActuals, "includeActuals"},
                      {&SmryLayoutEdit::budDiff, "budDiff"},
                      {&SmryLayoutEdit::budPct, "budPct"}});
}

// Budget counterpart of runSummary, with the same write-back rule and the same constant true
// result. It differs in having pop-ups for both axes, and its procedure checks their combination
// in every budget form.
bool runBudget(ReportDefType* report, const BudgetPicks& p) {
    if (!report)
        return true;
    std::shared_ptr<PickList> dates = DatePick(kBudgetDatePickID, report->calendarType);
    std::shared_ptr<PickList> cols(PickList::IDLoadResource(p.cols));
    std::shared_ptr<PickList> rows(PickList::IDLoadResource(p.rows));
    if (!dates || !cols || !rows)
        return true;
    SmryLayoutEdit edit;
    ReportToSmryEdit(&edit, report);
    FormBuildArgs args;
    BindDates<SmryLayoutEdit>(args, dates, true);
    args.tag(24).binder(bindEdit(&SmryLayoutEdit::basis, "basis"));
    args.tag(24).binder(bindEdit(&SmryLayoutEdit::basis, "basis"));
    // The boxes are bound on one side of the pop-ups or the other, to match the form. The budget
    // graph is the caller that passes false.
    if (p.actualsFirst)
        bindBudgetBoxes(args);
    args.tag(32).binder(bindEdit(&SmryLayoutEdit::colHead, "colHead")).pickList(cols);
    args.tag(32).binder(bindEdit(&SmryLayoutEdit::rowHead, "rowHead")).pickList(rows);
    if (!p.actualsFirst)
        bindBudgetBoxes(args);
    const int32_t button = RunDialog(p.form, 0, &BudgetLayoutProc, FormDataRef::of(&edit), report,
                                     report->window, std::move(args));
    if (button == kDialogOK || report->inModifyDialog) {
        SmryEditToReport(report, &edit);
        PostRegenReport(report, true, false);
    }
    return true;
}

void budgetAdvanced(FormWinType* dialog, SmryLayoutEdit& edit) {
    SmryAdvancedEdit adv = advancedOf(edit);
    FormBuildArgs args = advancedArgs();
    // Form 9100 has a budget-only box that form 3200 is not given a binder for, so this one is
    // added after the nine shared radio binders.
    args.tag(6).binder(FODataBinder::dataBinderWithData(&SmryAdvancedEdit::budgetOnly, "budgetOnly"));
    const int32_t button = RunDialog(9100, 0, &SmryAdvProc, FormDataRef::of(&adv), dialog,
                                     FormWinGetWindow(dialog), std::move(args));
    if (button != kDialogOK)
        return;
    // Unlike the summary dialogs, the dates stay: the calendar reaches the report when it is applied.
    takeAdvanced(edit, adv);
}

// Opens the report's filters from within the layout dialog. Dates not yet accepted are first put
// into the report's criteria so the filters start from them; if the filters are accepted, the date
// range comes back into the edit record and the three date objects are redrawn.
void budgetFilters(FormWinType* dialog, SmryLayoutEdit& edit, ReportDefType* report) {
    const std::function<bool(ReportDefType*)>& filters = BudgetFiltersDialog();
    if (!report || !filters)
        return;
    SetDateInRptCrit(report, edit.dateCrit);
    if (filters(report) && report->critEdit) {
        edit.dateCrit = report->critEdit->dateRange;
        for (int16_t id : {kSmryDatesPopObj, kSmryFromObj, kSmryToObj})
            RefreshIf(dialog, id);
    }
}

} // namespace

// Returns a reference so that other code can install the filters window by assigning to it. It is
// empty until then, and callers must test it first: calling an empty std::function throws.
std::function<bool(ReportDefType*)>& BudgetFiltersDialog() {
    static std::function<bool(ReportDefType*)> dialog;
    return dialog;
}

// The difference and percentage boxes make sense only beside actual figures. Unlike
// EnableSmryColFields, this leaves the two flags as they are and changes only whether the boxes
// can be used.
void EnableBudgetColFields(FormWinType* dialog, SmryLayoutEdit* edit) {
    if (dialog && edit)
        EnableIf(dialog, edit->includeActuals, {kBudDiffObj, kBudPctObj});
}

FormWord BudgetLayoutProc(FormWinType* dialog, int16_t message, FormObj*, int16_t id, FormWord, FormWord d2,
                          FormWord) {
    SmryLayoutEdit* edit = smryEditOf(dialog);
    auto* report = static_cast<ReportDefType*>(FormWinGetRefCon(dialog));
    if (!edit)
        return 0;
    switch (message) {
    case kFWInit:
        EnableBudgetColFields(dialog, edit);
        // The filters need the report filters window run for the report; without it the button is off.
        if (!BudgetFiltersDialog() && Has(dialog, kBudFiltersObj))
            FormWinDisableObj(dialog, kBudFiltersObj);
        return 0;
    case kFMValidateForm:
        if (!ValidateRowCol(edit->rowHead, edit->colHead)) {
            WarnMsg(kReportWarnings, kWarnSameFamily, FormWinGetWindow(dialog));
            return 1;
        }
        return 0;
    case kFMIsDirty:
        return 1;
    case kFMObjCommand:
    case kFMObjChanged:
        switch (id) {
        case kSmryDatesPopObj:
            ExpandDates(dialog, edit->dateCrit, kSmryFromObj, kSmryToObj);
            EnableBudgetColFields(dialog, edit);
            break;
        case kSmryFromObj:
        case kSmryToObj:
            DatesTyped(dialog, edit->dateCrit, kSmryDatesPopObj);
            EnableBudgetColFields(dialog, edit);
            break;
        case kBudActualsObj:
            EnableBudgetColFields(dialog, edit);
            break;
        case kBudAdvancedObj:
            // The two buttons open their dialogs on a command only. A change message for the same
            // object falls through to the common return and opens nothing.
            if (message == kFMObjCommand)
                budgetAdvanced(dialog, *edit);
            break;
        case kBudFiltersObj:
            if (message == kFMObjCommand)
                budgetFilters(dialog, *edit, report);
            break;
        default:
            break;
        }
        return 0;
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    default:
        return 0;
    }
}

// Style 1 picks the balance sheet's lists, 1541 for columns and 1540 for rows; any other style
// gets the profit and loss lists, 1536 and 1539. The form is 9000 in both cases.
bool DoBudgetLayout(ReportDefType* report, int16_t style) {
    return runBudget(report,
                     style == 1 ? BudgetPicks{9000, 1541, 1540, true} : BudgetPicks{9000, 1536, 1539, true});
}

bool DoBudgetLayoutForPL(ReportDefType* report) {
    return DoBudgetLayout(report, 0);
}

bool DoBudgetLayoutForBS(ReportDefType* report) {
    return DoBudgetLayout(report, 1);
}

bool DoGraphBudgetLayout(ReportDefType* report) {
    return runBudget(report, {10700, 1544, 1545, false});
}

// ---- Dispatch ----

bool DoLayoutDialog(ReportDefType* report) {
    if (!report)
        return true;
    // The toolbar field being edited is checked first, so the dialog does not open over an entry
    // that was refused. That case returns true as well, like a report kind with no layout
    // function.
    if (report->toolbar && !ToolbarValidateCurObj(report->toolbar.get()))
        return true;
    const CreateReportFuncs* kind = RptListGetCopy(report->reportDefType);
    return kind && kind->layout ? kind->layout(report) : true;
}

// Gives the layout function for a report id, or null for an id not listed; DoLayoutDialog takes a
// null layout as nothing to show. Layouts that need a second argument, such as DoBudgetLayout, do
// not fit this signature, so the table uses wrappers: id 24 gives DoBudgetLayoutForPL, which
// passes style 0.
LayoutFunction SmryLayoutFor(int16_t reportID) {
    switch (reportID) {
    case 43:
    case 48:
    case 54:
    case 56:
    case 85:
    case 87:
        return &DoSummaryLayout;
    case 50:
    case 51:
        return &DoSummaryLayoutNoCash;
    case 18:
        return &DoSummaryLayoutNoCol;
    case 0:
    case 1:
    case 2:
    case 3:
    case 76:
        return &DoIncExpLayout;
    case 5:
    case 6:
    case 7:
    case 30:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 119:
        return &DoBSLayout;
    case 10:
    case 29:
    case 211:
        return &DoGraphLayout;
    case 26:
    case 27:
        return &DoTrialBalLayout;
    case 17:
    case 238:
        return &DoSalesTaxLayout;
    case 22:
        return &DoSmryRptLayout;
    case 12:
    case 15:
        return &DoAgingLayout;
    case 9:
        return &DoCFFLayout;
    case 24:
    case 40:
    case 58:
    case 59:
        return &DoBudgetLayoutForPL;
    case 41:
    case 47:
        return &DoBudgetLayoutForBS;
    case 31:
    case 37:
    case 38:
        return &DoGraphBudgetLayout;
    default:
        return nullptr;
    }
}
