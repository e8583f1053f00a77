// The modify-report dialogs of the time summaries and of the profitability and estimate summaries: the
// engine's summary choices and the module's own rows and columns, kept consistent while the user changes
// them.
#include "timejobs/reports/TEJReports.h"

#include "core/base/CarbonResourceMgr.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "lists/engine/EdListCritBits.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "reports/axes/ReportToolbarEdit.h"
#include "reports/center/LayoutDialogSupport.h"
#include "reports/center/ReportToolbars.h"
#include "reports/center/SmryLayout.h"
#include "reports/center/TxLayout.h"
#include "reports/engine/ReportFilterRows.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/ListReportLines.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/TCrit.h"

using namespace layoutdialog;

namespace {

constexpr int16_t kTimeLayoutForm = 16600, kTimeDetailLayoutForm = 640, kTimeSummaryBar = 19010;
constexpr int16_t kTimeDatePick = 105;
constexpr int16_t kEstimateBox = 633, kTimeFormatPop = 634;

// The module's fields of the dialog, beside the engine's layout record.
struct TimeLayoutFields {
    // Held between 0 and 4 when it is stored in the report; only choice 1 can go with the estimate
    // column.
    int8_t timeFormat = 0;
    bool billed = false, unbilled = false, unbillable = false, estimate = false;
};

// The fields of the dialog that is up (the dialogs are modal, one at a time).
TimeLayoutFields* gFields = nullptr;

// The estimate column needs all of these at once: the time by job or time by item report, time
// format 1, and estimating switched on in the preferences. Missing preferences count as switched
// off.
bool estimateAllowed(const ReportDefType* report, int8_t timeFormat) {
    const Prefs* prefs = PrefGetPref();
    const int16_t id = report ? report->reportDefType : 0;
    return (id == kTEJTimeByJob || id == kTEJTimeByItem) && timeFormat == 1 && prefs &&
           prefs->isEstimatingActive();
}

// Does nothing while gFields is null, as it is during a profitability or estimate dialog, because
// those share the dialog procedure with the time summary.
void enableEstimate(FormWinType* dialog, const ReportDefType* report) {
    if (!gFields || !Has(dialog, kEstimateBox))
        return;
    if (estimateAllowed(report, gFields->timeFormat)) {
        FormWinEnableObj(dialog, kEstimateBox);
        return;
    }
    // Clearing the field, not just disabling the box, keeps a forbidden estimate column from
    // reaching the report on OK. The refresh comes last so that the box is drawn from the cleared
    // field.
    gFields->estimate = false;
    FormWinDisableObj(dialog, kEstimateBox);
    FormWinRefreshObj(dialog, kEstimateBox);
}

// The module's columns of the profitability and estimate dialogs.
struct ProfitLayoutFields {
    bool actCost = false, actRevenue = false, profitDiff = false, profitPct = false;
    // The differences and percentages on this line and the next depend on the estimate and the
    // actual amount beside them, and are cleared when either is off.
    bool estCost = false, costDiff = false, costPct = false;
    bool estRevenue = false, revenueDiff = false, revenuePct = false;
};
// Set only while doProfitLayout runs its dialog. A null pointer tells the shared dialog procedure
// that these columns are not in play.
ProfitLayoutFields* gProfit = nullptr;

constexpr int16_t kProfitLayoutForm = 590, kEstimateLayoutForm = 630;
constexpr int16_t kEstCostBox = 638, kEstRevenueBox = 639, kActCostBox = 640, kActRevenueBox = 641;
constexpr int16_t kCostDiffBox = 642, kCostPctBox = 643, kRevenueDiffBox = 644, kRevenuePctBox = 645;

bool comparesEstimates(const ReportDefType* report) {
    const int16_t id = report ? report->reportDefType : 0;
    return id == kTEJJobEstimates || id == kTEJJobEstimatesDetail || id == kTEJItemEstimates;
}

// A difference of an estimate and what happened needs both: without them it is cleared and cannot be set.
void enableDifference(FormWinType* dialog, bool both, bool& diff, bool& pct, int16_t diffBox,
                      int16_t pctBox) {
    // A form may lack one of the boxes, so each is looked up before it is touched.
    for (const int16_t box : {diffBox, pctBox}) {
        if (!Has(dialog, box))
            continue;
        if (both) {
            FormWinEnableObj(dialog, box);
            continue;
        }
        FormWinDisableObj(dialog, box);
    }
    if (both)
        return;
    // Both fields are cleared before either box is refreshed, and also when the form has no such
    // box, so what is written back never holds a difference without its two sides.
    diff = pct = false;
    for (const int16_t box : {diffBox, pctBox})
        if (Has(dialog, box))
            FormWinRefreshObj(dialog, box);
}

// The two flags choose which pair to check again, so a click on a cost box leaves the revenue pair
// alone. Reports that do not compare estimates are left as they are.
void enableDifferences(FormWinType* dialog, const ReportDefType* report, bool cost, bool revenue) {
    if (!gProfit || !comparesEstimates(report))
        return;
    ProfitLayoutFields& f = *gProfit;
    // With estCost set and actCost just switched off, the pair is incomplete: boxes 642 and 643
    // are disabled, and costDiff and costPct become false.
    if (cost)
        enableDifference(dialog, f.estCost && f.actCost, f.costDiff, f.costPct, kCostDiffBox, kCostPctBox);
    if (revenue)
        enableDifference(dialog, f.estRevenue && f.actRevenue, f.revenueDiff, f.revenuePct, kRevenueDiffBox,
                         kRevenuePctBox);
}

// One procedure for the time, profitability and estimate dialogs. The engine's summary procedure
// handles every message first and its answer is returned unchanged; the module's boxes are brought
// in line afterwards. Which part acts depends on whether gFields or gProfit is set.
FormWord TEJSmryLayoutProc(FormWinType* dialog, int16_t message, FormObj* obj, int16_t id, FormWord d1,
                           FormWord d2, FormWord d3) {
    const auto* report = static_cast<const ReportDefType*>(FormWinGetRefCon(dialog));
    const FormWord answer = SmryLayoutProc(dialog, message, obj, id, d1, d2, d3);
    const bool changed = message == kFMObjChanged || message == kFMObjCommand;
    // Checked once at the start, since the report may open with a format that rules the estimate
    // out, and again whenever the format choice changes.
    if (message == kFWInit || (changed && id == kTimeFormatPop))
        enableEstimate(dialog, report);
    // At the start both pairs are checked against the report's stored columns. Later a change to
    // any other control passes false twice and so alters nothing.
    if (message == kFWInit)
        enableDifferences(dialog, report, true, true);
    else if (changed)
        enableDifferences(dialog, report, id == kEstCostBox || id == kActCostBox,
                          id == kEstRevenueBox || id == kActRevenueBox);
    return answer;
}

// Binds a control to a field that lies outside the dialog's edit record: the accessor ignores the
// record it is given and returns an address inside fields. That object must therefore outlive the
// dialog, which the callers ensure by keeping it on their stack across RunDialog.
template <class Fields, class M>
std::shared_ptr<FODataBinder> bindField(M Fields::*member, Fields* fields, const char* name) {
    return BindAt<SmryLayoutEdit, M>([fields, member](SmryLayoutEdit&) { return &(fields->*member); }, name);
}

// The check boxes of the profitability (false) or estimate (true) dialog, in the form's order.
std::vector<std::pair<bool ProfitLayoutFields::*, const char*>> profitChecks(bool estimate) {
    using F = ProfitLayoutFields;
    // The actual cost and revenue fields serve both dialogs; the profit columns are offered only
    // here, and the estimate columns with their differences only in the other list.
    if (!estimate)
        return {{&F::actCost, "showActCost"},
                {&F::actRevenue, "showActRev"},
                {&F::profitDiff, "showProfChange"},
                {&F::profitPct, "showProfPercent"}};
    return {{&F::estCost, "showEstCost"},       {&F::actCost, "showActCost"},
            {&F::costDiff, "showCostChange"},   {&F::costPct, "showCostPercent"},
            {&F::estRevenue, "showEstRev"},     {&F::actRevenue, "showActRev"},
            {&F::revenueDiff, "showRevChange"}, {&F::revenuePct, "showRevPercent"}};
}

// The report's flag of each field of the dialogs, both ways.
constexpr std::pair<bool ProfitLayoutFields::*, uint8_t TEJReportDef::*> kProfitFlags[] = {
    {&ProfitLayoutFields::actCost, &TEJReportDef::actCost},
    {&ProfitLayoutFields::actRevenue, &TEJReportDef::actRevenue},
    {&ProfitLayoutFields::profitDiff, &TEJReportDef::profitDiff},
    {&ProfitLayoutFields::profitPct, &TEJReportDef::profitPct},
    {&ProfitLayoutFields::estCost, &TEJReportDef::estCost},
    {&ProfitLayoutFields::costDiff, &TEJReportDef::costDiff},
    {&ProfitLayoutFields::costPct, &TEJReportDef::costPct},
    {&ProfitLayoutFields::estRevenue, &TEJReportDef::estRevenue},
    {&ProfitLayoutFields::revenueDiff, &TEJReportDef::revenueDiff},
    {&ProfitLayoutFields::revenuePct, &TEJReportDef::revenuePct},
};

// The profitability or the estimate dialog over the report.
bool doProfitLayout(ReportDefType* report, bool estimate) {
    // The result is true in every case, also for a foreign report, a pick list that did not load
    // or a cancelled dialog; it does not tell whether anything changed.
    TEJReportDef* r = TEJReportOf(report);
    if (!r)
        return true;
    std::shared_ptr<PickList> dates = DatePick(kTimeDatePick, r->calendarType);
    std::shared_ptr<PickList> cols(PickList::IDLoadResource(r->colAxisPickID));
    if (!dates || !cols)
        return true;
    SmryLayoutEdit edit;
    ReportToSmryEdit(&edit, r);
    ProfitLayoutFields fields;
    // All ten flags are loaded though a dialog shows only some. The estimate dialog binds eight,
    // so profitDiff and profitPct go through the write-back below with the setting they had.
    for (const auto& [field, flag] : kProfitFlags)
        fields.*field = r->*flag != 0;
    FormBuildArgs args;
    BindDates<SmryLayoutEdit>(args, dates, true);
    args.tag(32)
        .binder(BindAt<SmryLayoutEdit, int8_t>([](SmryLayoutEdit& e) { return &e.colHead; }, "colHead"))
        .pickList(cols);
    for (const auto& [member, name] : profitChecks(estimate))
        args.tag(6).binder(bindField(member, &fields, name));
    // The dialog offers the time reports' date ranges; the report keeps its own list.
    const int16_t datePick = r->datePickID;
    r->datePickID = kTimeDatePick;
    // The previous pointer is kept and put back after the dialog, so gProfit never points at this
    // function's fields once they are gone.
    ProfitLayoutFields* outer = gProfit;
    gProfit = &fields;
    const int32_t button =
        RunDialog(estimate ? kEstimateLayoutForm : kProfitLayoutForm, 0, &TEJSmryLayoutProc,
                  FormDataRef::of(&edit), r, r->window, std::move(args));
    gProfit = outer;
    // Put back before the button is looked at, so a cancelled dialog restores the report's own
    // list too, and the write-back and regeneration already see it.
    r->datePickID = datePick;
    // While the report is marked as inModifyDialog the edits are taken over whatever button ended
    // the dialog.
    if (button == kDialogOK || r->inModifyDialog) {
        SmryEditToReport(r, &edit);
        for (const auto& [field, flag] : kProfitFlags)
            r->*flag = fields.*field ? 1 : 0;
        PostRegenReport(r, true, false);
    }
    return true;
}

} // namespace

// Works on copies: the engine's choices in edit and the module's in fields. The report changes
// only after the dialog ends, so cancelling outside inModifyDialog leaves it untouched. Returns
// true in every case, also when a pick list did not load and no dialog was shown.
bool TEJDoSummaryLayout(ReportDefType* report) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r)
        return true;
    std::shared_ptr<PickList> dates = DatePick(kTimeDatePick, r->calendarType);
    std::shared_ptr<PickList> formats(PickList::IDLoadResource(r->formatPickID));
    std::shared_ptr<PickList> cols(PickList::IDLoadResource(r->colAxisPickID));
    if (!dates || !formats || !cols)
        return true;
    SmryLayoutEdit edit;
    ReportToSmryEdit(&edit, r);
    // The values are matched by position, so their order must follow the declaration of
    // TimeLayoutFields: format, billed, unbilled, unbillable, estimate. Swapping two of the flags
    // would still compile.
    TimeLayoutFields fields{int8_t(r->timeFormat), r->billedCol != 0, r->unbilledCol != 0,
                            r->unbillableCol != 0, r->estimateCol != 0};
    FormBuildArgs args;
    BindDates<SmryLayoutEdit>(args, dates, true);
    args.tag(32).binder(bindField(&TimeLayoutFields::timeFormat, &fields, "rptFmtType")).pickList(formats);
    args.tag(32)
        .binder(BindAt<SmryLayoutEdit, int8_t>([](SmryLayoutEdit& e) { return &e.colHead; }, "colHead"))
        .pickList(cols);
    // These ten are members of the engine's edit record and bind to it directly; the module's four
    // boxes after them lie in fields and need bindField.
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
    for (const auto& [member, name] : checks)
        args.tag(6).binder(FODataBinder::dataBinderWithData(member, QString::fromLatin1(name)));
    args.tag(6).binder(bindField(&TimeLayoutFields::billed, &fields, "billed"));
    args.tag(6).binder(bindField(&TimeLayoutFields::unbilled, &fields, "unbilled"));
    args.tag(6).binder(bindField(&TimeLayoutFields::unbillable, &fields, "unbillable"));
    args.tag(6).binder(bindField(&TimeLayoutFields::estimate, &fields, "estimate"));
    // Set before RunDialog because the dialog procedure already reads it on the initial message,
    // and put back right after, before fields goes out of scope.
    TimeLayoutFields* outer = gFields;
    gFields = &fields;
    const int32_t button = RunDialog(kTimeLayoutForm, 0, &TEJSmryLayoutProc, FormDataRef::of(&edit), r,
                                     r->window, std::move(args));
    gFields = outer;
    if (button == kDialogOK || r->inModifyDialog) {
        SmryEditToReport(r, &edit);
        // The clamp works on the signed value before the cast: -1 becomes 0, where a bare cast
        // would store 255, and 7 becomes 4.
        r->timeFormat = uint8_t(std::clamp<int8_t>(fields.timeFormat, 0, 4));
        r->billedCol = fields.billed ? 1 : 0;
        r->unbilledCol = fields.unbilled ? 1 : 0;
        r->unbillableCol = fields.unbillable ? 1 : 0;
        // Already false here if the format chosen last rules estimates out, because enableEstimate
        // cleared the field.
        r->estimateCol = fields.estimate ? 1 : 0;
        PostRegenReport(r, true, false);
    }
    return true;
}

bool TEJDoProfSmryLayout(ReportDefType* report) {
    return doProfitLayout(report, false);
}

bool TEJDoEstProfSmryLayout(ReportDefType* report) {
    return doProfitLayout(report, true);
}

namespace {

constexpr int16_t kJobChoiceForm = 670;
constexpr int16_t kAllCustomers = 3;

// The customer or job the item reports of one job show (0: every customer).
struct JobChoice {
    // Starts as the record number of a name, not as a criterion; TEJItemZTRptFinishCreate converts
    // it after OK.
    int16_t name = 0;
};

} // namespace

// Sets the default title. Only the two detail reports compared below get the job added; the others
// keep the plain title, as does a criterion for which no job text is found.
void SetItemProfEstRptTitle(const EdListCritType& jobs, ReportDefType* report) {
    if (!report || !report->format)
        return;
    const int16_t id = report->reportDefType;
    // The titles are stored in the order of the report numbers, starting at 119: report 121 takes
    // entry 2. A new report number has to keep to that order.
    const QString plain = GetIndNSString(kTEJReportTitles, uint16_t(id - 119));
    QString title = plain;
    if (id == kTEJJobProfitDetail || id == kTEJJobEstimatesDetail) {
        EdListType* names = EdListTypeToList(kNamesListID);
        const EdListCritType working = EdListCritToBitString(names, 0, jobs);
        const int16_t fixed = EdListCritFixedCount(names, 0);
        // The choice number counts the fixed choices first and the list's names after them. With
        // 10 fixed choices, 12 stands for name 12 - 10 + 1 = 3. The fixed and several-names cases
        // must be ruled out before this subtraction.
        const int16_t s = jobs.crit;
        QString job;
        if (s == kEdListCritAll || s == kAllCustomers)
            job = GetIndNSString(kTEJReportTexts, 28);
        else if (s == kEdListCritSeveral || (working.bitMap && s < fixed))
            job = GetIndNSString(kTEJReportTexts, 29);
        else if (working.types == 0)
            job = EdListItemToNSString(names, int16_t(s - fixed + 1));
        // Both texts are filled in by a single call, so a percent sign with a digit inside a job's
        // name is not taken for a placeholder.
        if (!job.isEmpty())
            title = GetIndNSString(kTEJReportTexts, 27).arg(plain, job);
    }
    // The limit counts UTF-8 bytes, not characters, and leaves one byte of the text's size free;
    // an accented letter can use up two.
    QByteArray utf8 = title.toUtf8();
    utf8.truncate(ReportFormat::kTextBytes - 1);
    report->format->texts[ReportFormat::kDefaultTitleText] = QString::fromUtf8(utf8);
}

// Asks for a customer or job only when the name filter still takes in everything; a filter handed
// over earlier is kept and just shown in the title. False when the report has no criteria or the
// user cancels, and by then TEJRptFinishCreate has already run.
bool TEJItemZTRptFinishCreate(ReportDefType* report) {
    if (!report || !report->critEdit)
        return false;
    TEJRptFinishCreate(report);
    EdListCritType& jobs = report->critEdit->nameCrit;
    if (jobs.crit == kEdListCritAll) {
        JobChoice choice;
        // Offers the first customer in the list's sorted order as the starting choice.
        choice.name = SortedIndexEntry(kNamesListID, FindFirstName(kNameCustomer));
        FormBuildArgs args;
        args.tag(29).binder(FODataBinder::dataBinderWithData(&JobChoice::name, QStringLiteral("name")));
        if (RunDialog(kJobChoiceForm, 0, nullptr, FormDataRef::of(&choice), report, report->window,
                      std::move(args)) != kDialogOK)
            return false;
        // The reverse of the numbering used for the title: with 10 fixed choices, name 3 becomes
        // 10 + 3 - 1 = 12. An empty choice becomes the fixed choice for all customers, so the
        // filter no longer reads as unset.
        jobs.crit = choice.name > 0
                        ? int16_t(EdListCritFixedCount(EdListTypeToList(kNamesListID), 0) + choice.name - 1)
                        : int16_t(kAllCustomers);
    }
    // The title comes last because jobs refers to the report's own filter, which may just have
    // changed.
    SetItemProfEstRptTitle(jobs, report);
    return true;
}

// The filters window is a hook that may be empty; then nothing is shown and the result is still
// true.
bool TEJRptCritDialog(ReportDefType* report) {
    if (const auto& filters = ListReportDialogHooks().filters)
        filters(report, nullptr, reports::kFiltersTime);
    return true;
}

// The transaction types are looked at after the filters call, so that the mask it leaves counts.
// Any nonzero mask leaves noEstimates as it was.
bool TEJRptCritDialogExt(ReportDefType* report) {
    if (const auto& filters = ListReportDialogHooks().filters)
        filters(report, nullptr, reports::kFiltersTimeStandard);
    // Without a transaction type chosen the report takes estimates and the other lines alike.
    if (report && report->critEdit && report->critEdit->viewMask == 0)
        report->critEdit->noEstimates = false;
    return true;
}

bool TEJDoTMTransLayout(ReportDefType* report) {
    // The transaction layout over the time dictionary, with the time reports' date ranges; OK keeps the
    // column choices in the report's memorized dictionary.
    return DoTransLayoutForm(report, kTimeDetailLayoutForm, kTimeDatePick);
}

// Uses the same date range list as the modify-report dialogs, so bar and dialog offer the same
// ranges.
bool TEJDoSummaryToolbar(ReportDefType* report) {
    return DoSummaryToolbarOf(report, kTimeSummaryBar, kTimeDatePick);
}
