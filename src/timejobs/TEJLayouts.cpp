// The modify-report dialog of the time summaries: the engine's summary choices and the module's own row
// grouping and hours columns, kept consistent while the user changes them.
#include "timejobs/TEJReports.h"

#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "prefs/Prefs.h"
#include "reports/LayoutDialogSupport.h"
#include "reports/ReportToolbarEdit.h"
#include "reports/ReportUtil.h"
#include "reports/SmryLayout.h"

using namespace layoutdialog;

namespace {

constexpr int16_t kTimeLayoutForm = 16600;
constexpr int16_t kTimeDatePick = 105;
constexpr int16_t kEstimateBox = 633, kTimeFormatPop = 634;

// The module's fields of the dialog, beside the engine's layout record.
struct TimeLayoutFields {
    int8_t timeFormat = 0;
    bool billed = false, unbilled = false, unbillable = false, estimate = false;
};

// The fields of the dialog that is up (the dialogs are modal, one at a time).
TimeLayoutFields* gFields = nullptr;

// An estimate column is offered in just two reports, time by job and time by item, and there only
// with time format 1 while estimating is active in the preferences. A missing report or missing
// preferences means no.
bool estimateAllowed(const ReportDefType* report, int8_t timeFormat) {
    const Prefs* prefs = PrefGetPref();
    const int16_t id = report ? report->reportDefType : 0;
    return (id == kTEJTimeByJob || id == kTEJTimeByItem) && timeFormat == 1 && prefs &&
           prefs->isEstimatingActive();
}

// Brings the estimate box in line with the current report and time format. It does nothing when no
// fields are set up or the form lacks the box.
void enableEstimate(FormWinType* dialog, const ReportDefType* report) {
    if (!gFields || !Has(dialog, kEstimateBox))
        return;
    if (estimateAllowed(report, gFields->timeFormat)) {
        FormWinEnableObj(dialog, kEstimateBox);
        return;
    }
    // The value is cleared along with disabling the box, so a tick made under another format
    // cannot reach the report when the dialog closes. The refresh then shows the box unticked.
    gFields->estimate = false;
    FormWinDisableObj(dialog, kEstimateBox);
    FormWinRefreshObj(dialog, kEstimateBox);
}

FormWord TEJSmryLayoutProc(FormWinType* dialog, int16_t message, FormObj* obj, int16_t id, FormWord d1,
                           FormWord d2, FormWord d3) {
    const auto* report = static_cast<const ReportDefType*>(FormWinGetRefCon(dialog));
    // The engine's procedure handles every message first and its answer is returned unchanged; the
    // estimate box is only adjusted afterwards.
    const FormWord answer = SmryLayoutProc(dialog, message, obj, id, d1, d2, d3);
    // The box depends on the time format, so it is checked when the dialog starts and again
    // whenever the format popup changes or is used.
    if (message == kFWInit ||
        ((message == kFMObjChanged || message == kFMObjCommand) && id == kTimeFormatPop))
        enableEstimate(dialog, report);
    return answer;
}

template <class M>
std::shared_ptr<FODataBinder> bindField(M TimeLayoutFields::*member, TimeLayoutFields* fields,
                                        const char* name) {
    // The binder ignores the layout record it is given and returns an address inside the module's
    // own fields, so those fields must live as long as the dialog does.
    return BindAt<SmryLayoutEdit, M>([fields, member](SmryLayoutEdit&) { return &(fields->*member); }, name);
}

} // namespace

// Copies the report's settings into two local records, lets the dialog edit them and copies them
// back on acceptance. It returns true even when it does nothing, as for another class of report.
bool TEJDoSummaryLayout(ReportDefType* report) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r)
        return true;
    std::shared_ptr<PickList> dates = DatePick(kTimeDatePick, r->calendarType);
    std::shared_ptr<PickList> formats(PickList::IDLoadResource(r->formatPickID));
    std::shared_ptr<PickList> cols(PickList::IDLoadResource(r->colAxisPickID));
    // Without any one of the three pick lists the dialog is not shown and the report stays
    // unchanged.
    if (!dates || !formats || !cols)
        return true;
    SmryLayoutEdit edit;
    ReportToSmryEdit(&edit, r);
    // The values follow the order in which TimeLayoutFields declares its members, so a new member
    // there has to be matched here.
    TimeLayoutFields fields{int8_t(r->timeFormat), r->billedCol != 0, r->unbilledCol != 0,
                            r->unbillableCol != 0, r->estimateCol != 0};
    FormBuildArgs args;
    BindDates<SmryLayoutEdit>(args, dates, true);
    args.tag(32).binder(bindField(&TimeLayoutFields::timeFormat, &fields, "rptFmtType")).pickList(formats);
    args.tag(32)
        .binder(BindAt<SmryLayoutEdit, int8_t>([](SmryLayoutEdit& e) { return &e.colHead; }, "colHead"))
        .pickList(cols);
    const std::pair<bool SmryLayoutEdit::*, const char*> checks[] = {
        {&SmryLayoutEdit::prevPeriod, "prevPeriod"},
        {&SmryLayoutEdit::ppDiff, "ppDiff"},
        {&SmryLayoutEdit::ppPct, "ppPct"},
        {&SmryLayoutEdit::prevYear, "prevYear"},
        {&SmryLayoutEdit::pyDiff, "pyDiff"},
        {&SmryLayoutEdit::pyPct, "pyPct"},
        {&SmryLayoutEdit::ytd, "ytd"},
        {&SmryLayoutEdit::ytdPct, "ytdPct"},
        {&SmryLayoutEdit::pctRow, "pctRow"},
        {&SmryLayoutEdit::pctCol, "pctCol"}};
    // The ten engine choices are bound ahead of the module's four boxes, so the order of the
    // arguments has to be kept with the form's in mind.
    for (const auto& [member, name] : checks)
        args.tag(6).binder(FODataBinder::dataBinderWithData(member, QString::fromLatin1(name)));
    args.tag(6).binder(bindField(&TimeLayoutFields::billed, &fields, "billed"));
    args.tag(6).binder(bindField(&TimeLayoutFields::unbilled, &fields, "unbilled"));
    args.tag(6).binder(bindField(&TimeLayoutFields::unbillable, &fields, "unbillable"));
    args.tag(6).binder(bindField(&TimeLayoutFields::estimate, &fields, "estimate"));
    // The previous pointer is saved and put back after the dialog, so gFields does not go on
    // pointing at this function's local fields.
    TimeLayoutFields* outer = gFields;
    gFields = &fields;
    const int32_t button = RunDialog(kTimeLayoutForm, 0, &TEJSmryLayoutProc, FormDataRef::of(&edit), r,
                                     r->window, std::move(args));
    gFields = outer;
    // Inside the modify dialog the edits are taken over whichever button ended this page;
    // otherwise only OK applies them.
    if (button == kDialogOK || r->inModifyDialog) {
        SmryEditToReport(r, &edit);
        // The format is held within 0 to 4 before it becomes unsigned: 7 turns into 4, and -1 into
        // 0 instead of 255.
        r->timeFormat = uint8_t(std::clamp<int8_t>(fields.timeFormat, 0, 4));
        r->billedCol = fields.billed ? 1 : 0;
        r->unbilledCol = fields.unbilled ? 1 : 0;
        r->unbillableCol = fields.unbillable ? 1 : 0;
        r->estimateCol = fields.estimate ? 1 : 0;
        // Regeneration is requested last, once all the new settings are on the report.
        PostRegenReport(r, true, false);
    }
    return true;
}
