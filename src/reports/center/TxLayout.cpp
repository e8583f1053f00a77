/*
 * Runs the modal dialogs that change a transaction report's dates, shown columns and other
 * settings. TxLayoutFor maps a report number to a layout function; each of these describes its
 * dialog in a TxDialog and hands it to runTx, which fills a TxLayoutEdit, shows the form and
 * applies the result. While the form is open, its procedure receives the messages and reaches the
 * same edit record and report through the dialog. Ticks in the column list go straight into the
 * report's dictionary, so runTx saves the shown columns before the dialog opens and restores them
 * on a cancel.
 */
#include "reports/center/TxLayout.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "records/CustomDict.h"
#include "reports/axes/ReportToolbarEdit.h"
#include "reports/center/LayoutDialogSupport.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/TransReports.h"
#include "reports/kinds/TxColumns.h"
#include "reports/output/ReportLayout.h"
#include "transactions/txlist/IncomeTax.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>
#include <memory>

using namespace layoutdialog;

namespace {

constexpr int16_t kColumnTexts = 7200;
constexpr int16_t kLeadColumnText = 1;
// Positions in the column title texts: the amount column's entry switches between these two as the
// basis changes.
constexpr int16_t kAmountTitle = 40;
constexpr int16_t kPaidAmountTitle = 74;
constexpr int16_t kAmountColumn = 30;
constexpr int16_t kPaidColumn = 57;
// Custom field columns are numbered from here, so column 70 takes custom label 70 - 68 = 2.
constexpr int16_t kFirstCustomColumn = 68;
constexpr int16_t kWarnNoColumn = 13;
constexpr int16_t kWarnDaysPastDue = 30;
// Check marks before the titles, inside a frame.
constexpr int32_t kColumnListStyle = 5120;
constexpr int16_t kListObjectKind = 20;

// The state the last press gave, for the rows a drag passes over; the dialogs are modal, so one list at a
// time uses it.
bool& rememberedState() {
    static bool state = false;
    return state;
}

// What a dialog binds after its dates, in resource order.
enum class Bind : uint8_t { List, Include, OpenBal, TotalBy, Basis, Detail, ModDates, Deleted, DaysPastDue };

enum class Dates : uint8_t { None, Range, AsOf };

// Filled by position in the layout functions below, so a new field goes at the end or every one of
// those braces has to be changed with it.
struct TxDialog {
    int16_t form = 0;
    int16_t positions = 0; // the position set; 0 lays the form out as it is
    FormWinProc proc;
    Dates dates = Dates::Range;
    // A view of the caller's braced list, not a copy. The array behind it lives until the runTx
    // call expression ends, so a TxDialog must not be kept beyond that call.
    std::initializer_list<Bind> binds;
    bool collect = false;
    int16_t datePick = kDatePickID;
};

template <class M>
std::shared_ptr<FODataBinder> bindEdit(M TxLayoutEdit::*member, const char* name) {
    return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name));
}

// Two objects standing one after the other edit the same field, each with a binder of its own;
// that is why a maker is passed instead of one finished binder.
void bindPair(FormBuildArgs& args, int16_t tag, std::shared_ptr<FODataBinder> (*make)()) {
    args.tag(tag).binder(make());
    args.tag(tag).binder(make());
}

// Builds the arguments in the order the form expects its objects: the dates first, then the binds
// as listed. Swapping two entries of a list would tie fields to the wrong controls.
FormBuildArgs dialogArgs(const TxDialog& d, std::shared_ptr<PickList> dates) {
    FormBuildArgs args;
    if (d.dates != Dates::None)
        BindDates<TxLayoutEdit>(args, dates, d.dates == Dates::Range);
    for (Bind b : d.binds) {
        switch (b) {
        case Bind::List:
            args.tag(kListObjectKind).binder(bindEdit(&TxLayoutEdit::listSelection, "listSelection"));
            args.word(kColumnListStyle);
            break;
        case Bind::Include:
            bindPair(args, 24, [] { return bindEdit(&TxLayoutEdit::include, "include"); });
            break;
        case Bind::OpenBal:
            bindPair(args, 24, [] { return bindEdit(&TxLayoutEdit::calcOpenBal, "calcOpenBal"); });
            break;
        case Bind::TotalBy:
            args.tag(34).binder(bindEdit(&TxLayoutEdit::totalBy, "totalBy"));
            break;
        case Bind::Basis:
            bindPair(args, 24, [] { return bindEdit(&TxLayoutEdit::basis, "basis"); });
            break;
        case Bind::Detail:
            args.tag(6).binder(bindEdit(&TxLayoutEdit::showDetail, "showDetail"));
            break;
        case Bind::ModDates:
            // The modification dates share the pick list of the report dates but write to their
            // own criterion, with two date fields whatever d.dates says.
            BindDates<TxLayoutEdit>(args, dates, true, &TxLayoutEdit::modDateCrit);
            break;
        case Bind::Deleted:
            args.tag(6).binder(bindEdit(&TxLayoutEdit::showDeleted, "showDeleted"));
            break;
        case Bind::DaysPastDue:
            args.tag(3).binder(bindEdit(&TxLayoutEdit::daysPastDue, "daysPastDue"));
            break;
        }
    }
    return args;
}

// The collections report's days past due reach its criteria too, and start a comparison there.
void takeDaysPastDue(ReportDefType* report, const TxLayoutEdit& edit) {
    if (!report->critEdit)
        return;
    // Must run before the settings are applied, so that a regeneration posted there finds the new
    // figure. A due mode other than 0 is kept: 0 becomes 1, 2 stays 2.
    report->critEdit->agingDays = edit.daysPastDue;
    if (report->critEdit->dueMode == 0)
        report->critEdit->dueMode = 1;
}

// The common course of the layout functions. It returns true on every path, also when no dialog
// could be shown or the user cancelled, so the result does not tell whether the report changed.
bool runTx(ReportDefType* report, const TxDialog& d) {
    if (!report)
        return true;
    TxLayoutEdit edit;
    // The map from list rows to dictionary entries has to exist before the form opens, since the
    // column list asks for its rows through it.
    if (!SetupTxDictionaryMap(report, &edit))
        return true;
    std::shared_ptr<PickList> dates = DatePick(d.datePick, report->calendarType);
    if (!dates)
        return true;
    ReportToTxLayoutEdit(report, &edit);
    // Has to come before RunDialog: clicks in the list change the dictionary itself, and this
    // saved state is what a cancel goes back to.
    SaveTxDictVisBits(report);
    const int32_t button = RunDialog(d.form, d.positions, d.proc, FormDataRef::of(&edit), report,
                                     report->window, dialogArgs(d, std::move(dates)));
    // While inModifyDialog is set, a cancel does not end here: it goes on to TxLayoutApply, which
    // then posts the regeneration that the report still needs.
    if (button != kOKButtonID && !report->inModifyDialog) {
        RestoreTxDictVisBits(report);
        return true;
    }
    MemorizeTxDict(report);
    if (d.collect)
        takeDaysPastDue(report, edit);
    TxLayoutApply(report, edit);
    return true;
}

bool anyColumnShown(const ReportDefType* report) {
    // A report without a dictionary has no columns to tick and passes. An existing but empty
    // dictionary counts as nothing shown, because any_of over no entries is false.
    if (!report || !report->transDict)
        return true;
    const auto& entries = report->transDict->entries;
    return std::any_of(entries.begin(), entries.end(), [](const TransDictEntry& e) { return e.visible; });
}

// Object 2103 and 2115 only mean something while the lines are not totalled by an axis.
void enableNoTotalObjects(FormWinType* dialog, const TxLayoutEdit& edit) {
    // With totalBy 0 both objects are enabled, with 3 both are disabled. The presence of the first
    // stands for the pair, so forms without it are left alone.
    if (Has(dialog, kTxNoTotalObj))
        EnableIf(dialog, edit.totalBy == 0, {kTxNoTotalObj2, kTxNoTotalObj});
}

// Accrual titles the amount column plainly and offers no paid column; cash shows the paid amounts.
void amountColumns(ReportDefType* report, bool cash) {
    if (!report->transDict)
        return;
    auto& entries = report->transDict->entries;
    // The column numbers are turned into positions in the dictionary. A report may lack either
    // column, so each position is checked against both ends before use.
    const int16_t amount = StdTxColumnIndex(kAmountColumn);
    const int16_t paid = StdTxColumnIndex(kPaidColumn);
    if (amount >= 0 && size_t(amount) < entries.size())
        entries[size_t(amount)].titleIndex = cash ? kPaidAmountTitle : kAmountTitle;
    if (paid >= 0 && size_t(paid) < entries.size()) {
        // Choosing cash ticks the paid column even if the user had hidden it; choosing accrual
        // hides it and also marks it unavailable, so the row map must be rebuilt afterwards.
        entries[size_t(paid)].visible = cash;
        entries[size_t(paid)].unavailable = !cash;
    }
}

void txOpened(FormWinType* dialog, const TxLayoutEdit& edit, const ReportDefType* report) {
    FormatDateFields(dialog, kTxFromObj, kTxToObj);
    FormatDateFields(dialog, kTxModFromObj, kTxModToObj);
    enableNoTotalObjects(dialog, edit);
    // This report's form comes from DoTxRptLayout and so has the total-by choice bound like its
    // siblings; here it is greyed out together with its label.
    if (report && report->reportDefType == kStdRepProjBillables)
        EnableIf(dialog, false, {kTxTotalByObj, kTxTotalByLabelObj});
}

// Keeps dependent controls in step after a change: picking a named range fills the date fields,
// and typing a date updates the pop-up in turn.
void txObjectDone(FormWinType* dialog, TxLayoutEdit& edit, ReportDefType* report, int16_t id) {
    switch (id) {
    case kTxDatesPopObj:
        ExpandDates(dialog, edit.dateCrit, kTxFromObj, kTxToObj);
        break;
    case kTxTotalByObj:
        enableNoTotalObjects(dialog, edit);
        break;
    case kTxFromObj:
    case kTxToObj:
        DatesTyped(dialog, edit.dateCrit, kTxDatesPopObj);
        // A form with a single date has no from field, so the range is closed on the typed date:
        // entering 30 June gives from 30 June to 30 June.
        if (id == kTxToObj && !Has(dialog, kTxFromObj))
            edit.dateCrit.from = edit.dateCrit.to;
        break;
    case kTxModDatesPopObj:
        ExpandDates(dialog, edit.modDateCrit, kTxModFromObj, kTxModToObj);
        break;
    case kTxModFromObj:
    case kTxModToObj:
        DatesTyped(dialog, edit.modDateCrit, kTxModDatesPopObj);
        break;
    case kTxAccrualObj:
    case kTxCashObj:
        // The columns follow the basis for report class 0 alone; for other classes the choice is
        // stored without touching the dictionary. The resync comes second because it reads the
        // availability just set.
        if (report && report->reportClass == 0) {
            amountColumns(report, id == kTxCashObj);
            ResyncTxColumns(dialog);
        }
        break;
    default:
        break;
    }
}

// The column list's messages: a row's text and check mark, the row count, presses and drags. Drags are
// taken only where `drags` is set; the leading column is row 0 where `leadIsRowZero` is set.
FormWord columnListMessage(FormWinType* dialog, TxLayoutEdit& edit, ReportDefType* report, int16_t message,
                           FormWord d1, FormWord d2, FormWord d3, bool drags, bool leadIsRowZero) {
    const auto row = int32_t(d1);
    switch (message) {
    case kFMObjMsg14: {
        auto* text = reinterpret_cast<QString*>(d2);
        auto* checked = reinterpret_cast<bool*>(d3);
        // Cleared before the lookup, so a row past the map comes back unticked rather than with
        // whatever the caller's variable held.
        if (checked)
            *checked = false;
        const TransDictEntry* e = TxLayoutEntryOfRow(report, edit, row);
        if (!e)
            return 0;
        if (checked)
            *checked = e->visible;
        // Where the lead is row zero, that row gets the fixed text whatever entry the map holds
        // for it; its check mark still comes from the entry.
        if (text)
            *text = leadIsRowZero && row == 0 ? GetIndNSString(kColumnTexts, kLeadColumnText)
                                              : TxLayoutRowTitle(report, edit, row);
        return 0;
    }
    case kFMObjMsg15:
        return FormWord(edit.mapCount);
    case kFMObjMsg31:
        // A d2 of 0 means the mouse was dragged onto the row, any other value a press. Without
        // drags, 0 tells the form that the message was not taken.
        if (d2 == 0 && !drags)
            return 0;
        ClickInTxLayoutColumnList(dialog, row, d2 != 0);
        return 1;
    case kFMDefaultAction:
        // A double click in the list only ticks; it does not end the dialog.
        return -1;
    default:
        return 0;
    }
}

bool isColumnListMessage(int16_t message) {
    return message == kFMObjMsg14 || message == kFMObjMsg15 || message == kFMObjMsg31 ||
           message == kFMDefaultAction;
}

// Message 1: a dialog whose columns are all hidden cannot be accepted.
FormWord validateColumns(FormWinType* dialog, const ReportDefType* report) {
    // For this message 0 accepts the form and 1 keeps it open.
    if (anyColumnShown(report))
        return 0;
    WarnMsg(kReportWarnings, kWarnNoColumn, FormWinGetWindow(dialog));
    return 1;
}

// The ageing-style dialogs: their as-of date, the dates pop-up and the column list.
FormWord asOfDialogProc(FormWinType* dialog, int16_t message, int16_t id, FormWord d1, FormWord d2,
                        FormWord d3, int16_t popID, int16_t fromID, int16_t toID, int16_t listID) {
    TxLayoutEdit* edit = EditOf<TxLayoutEdit>(dialog);
    auto* report = static_cast<ReportDefType*>(FormWinGetRefCon(dialog));
    if (!edit)
        return 0;
    // List messages are taken out before the switch, as they would otherwise fall to its default
    // and the list would show no rows.
    if (id == listID && isColumnListMessage(message))
        return columnListMessage(dialog, *edit, report, message, d1, d2, d3, false, true);
    switch (message) {
    case kFWInit:
        FormatDateFields(dialog, fromID, toID);
        return 0;
    case kFMValidateForm:
        return validateColumns(dialog, report);
    case kFMIsDirty:
        return 1;
    case kFMObjCommand:
    case kFMObjChanged:
        if (id == popID) {
            ExpandDates(dialog, edit->dateCrit, fromID, toID);
        } else if (id == fromID || id == toID) {
            DatesTyped(dialog, edit->dateCrit, popID);
            // An as-of report has one date, so whichever field was typed, both ends become the to
            // date. The copy follows DatesTyped because that call is given the criterion to
            // update.
            edit->dateCrit.from = edit->dateCrit.to;
        }
        return 0;
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    default:
        return 0;
    }
}

// TxLayoutFor hands out plain functions taking just the report, so these small wrappers fix the
// remaining arguments for each variant.
bool noSortTwoDates(ReportDefType* r) {
    return DoTransLayoutNoSort(r, true, true);
}
bool noSortTwoDatesNoCash(ReportDefType* r) {
    return DoTransLayoutNoSort(r, true, false);
}
bool noSortOneDate(ReportDefType* r) {
    return DoTransLayoutNoSort(r, false, true);
}
bool noSortOneDateNoCash(ReportDefType* r) {
    return DoTransLayoutNoSort(r, false, false);
}
bool journalCash(ReportDefType* r) {
    return DoJournalLayout(r, 6600);
}
bool journalNoCash(ReportDefType* r) {
    return DoJournalLayout(r, 6690);
}
bool transHistory(ReportDefType* r) {
    return DoJournalLayout(r, 6691);
}

} // namespace

// ---- The column list ----

TransDictEntry* TxLayoutEntryOfRow(ReportDefType* report, const TxLayoutEdit& edit, int32_t row) {
    // Checks the row against mapCount and the map's real size, then the mapped index against the
    // dictionary. With map {0, 4, 7}, row 2 gives entry 7, while row 3 gives null.
    if (!report || !report->transDict || row < 0 || row >= edit.mapCount || size_t(row) >= edit.map.size())
        return nullptr;
    const int16_t index = edit.map[size_t(row)];
    auto& entries = report->transDict->entries;
    return index >= 0 && size_t(index) < entries.size() ? &entries[size_t(index)] : nullptr;
}

void ClickInTxLayoutColumnList(ReportDefType* report, TxLayoutEdit& edit, int32_t row, bool firstClick) {
    TransDictEntry* e = TxLayoutEntryOfRow(report, edit, row);
    if (!e)
        return;
    if (firstClick) {
        e->visible = !e->visible;
        // Stored after the flip, so a drag copies the new state and does not flip each row: a
        // press that hides one column hides the shown ones dragged over and leaves hidden ones
        // hidden.
        rememberedState() = e->visible;
    } else {
        e->visible = rememberedState();
    }
}

void ClickInTxLayoutColumnList(FormWinType* dialog, int32_t row, bool firstClick) {
    TxLayoutEdit* edit = EditOf<TxLayoutEdit>(dialog);
    auto* report = static_cast<ReportDefType*>(FormWinGetRefCon(dialog));
    if (edit && report)
        ClickInTxLayoutColumnList(report, *edit, row, firstClick);
}

QString TxLayoutRowTitle(const ReportDefType* report, const TxLayoutEdit& edit, int32_t row) {
    // The lookup returns a changeable entry and so wants a changeable report; the cast is sound
    // here because the entry is only read.
    const TransDictEntry* e = TxLayoutEntryOfRow(const_cast<ReportDefType*>(report), edit, row);
    if (!e)
        return QString();
    // Reading the map without a check is allowed here, since the lookup above returned an entry
    // and so has already verified the row.
    if (edit.map[size_t(row)] == 0 || e->colID == 1)
        return GetIndNSString(kColumnTexts, kLeadColumnText);
    // The titles the report draws come from the same texts; hidden columns have none drawn.
    if (e->customField)
        return CustomDictGetLabelDirectIndex(e->colID - kFirstCustomColumn);
    // A report may bring its own list of titles; 0 means it has none and the standard texts are
    // used.
    const int16_t titles =
        report->transDict && report->transDict->titleList ? report->transDict->titleList : kColumnTexts;
    return GetIndNSString(titles, uint16_t(e->titleIndex));
}

void ResyncTxColumns(FormWinType* dialog) {
    TxLayoutEdit* edit = EditOf<TxLayoutEdit>(dialog);
    auto* report = static_cast<ReportDefType*>(FormWinGetRefCon(dialog));
    if (!edit || !report)
        return;
    // The map goes first, then the drawn titles, and the lists are refreshed last so that they ask
    // for their rows against the new map.
    SetupTxDictionaryMap(report, edit);
    if (report->tree)
        AddTxDictStringsToTree(report->tree.get(), report);
    // The three dialogs number their column lists differently, and this function serves any of
    // them, so each number is tried.
    for (int16_t list : {kTxColumnsObj, kCollectColumnsObj, kAgeDetailColumnsObj})
        RefreshIf(dialog, list);
}

void TxLayoutApply(ReportDefType* report, TxLayoutEdit& edit) {
    // The first pass of a report opened with its dialog read no lines yet: it is made whatever changed.
    if (TxLayoutEditToReport(report, &edit) || report->inModifyDialog) {
        PostRegenReport(report, true, false);
        return;
    }
    // Reached when the settings did not change, leaving the columns as the sole difference. With 0
    // nothing is done, 1 redoes the layout of an existing view, and 2 regenerates even with a
    // view.
    const int16_t changed = TxDictVisChanged(report);
    Report* view = report->tree ? static_cast<Report*>(report->tree->view) : nullptr;
    // Without a view there is no layout to redo: the next generation takes the columns.
    if (changed == 2 || (changed == 1 && !view))
        PostRegenReport(report, true, false);
    else if (changed == 1)
        TransDictChanged(view);
}

// ---- The procedures ----

FormWord TxLayoutProc(FormWinType* dialog, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                      FormWord d3) {
    TxLayoutEdit* edit = EditOf<TxLayoutEdit>(dialog);
    auto* report = static_cast<ReportDefType*>(FormWinGetRefCon(dialog));
    if (!edit)
        return 0;
    if (id == kTxColumnsObj && isColumnListMessage(message))
        return columnListMessage(dialog, *edit, report, message, d1, d2, d3, true, false);
    switch (message) {
    case kFWInit:
        txOpened(dialog, *edit, report);
        return 0;
    case kFMValidateForm:
        return validateColumns(dialog, report);
    case kFMClose:
        // Drops the row map with the dialog. The edit record itself belongs to runTx and outlives
        // this message, and with a count of 0 later row lookups give null.
        edit->map.clear();
        edit->mapCount = 0;
        return 0;
    case kFMIsDirty:
        return 1;
    case kFMObjCommand:
    case kFMObjChanged:
        txObjectDone(dialog, *edit, report, id);
        return 0;
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    default:
        return 0;
    }
}

FormWord CollectLayoutProc(FormWinType* dialog, int16_t message, FormObj*, int16_t id, FormWord d1,
                           FormWord d2, FormWord d3) {
    if (message == kFMValidateForm) {
        // Out of the ageing's reach the figure is refused and the dialog stays.
        const TxLayoutEdit* edit = EditOf<TxLayoutEdit>(dialog);
        // Both ends are allowed: 0 and 3650 pass, -1 and 3651 are refused. A figure that passes
        // still goes on to asOfDialogProc, where the check for a shown column follows.
        if (edit && (edit->daysPastDue < 0 || edit->daysPastDue > kMaxDaysPastDue)) {
            WarnMsg(kReportWarnings, kWarnDaysPastDue, FormWinGetWindow(dialog));
            // Puts the user back in the field that was refused.
            if (Has(dialog, kCollectDaysObj))
                FormWinSelectObj(dialog, kCollectDaysObj, kFocusTypeMove);
            return 1;
        }
    }
    return asOfDialogProc(dialog, message, id, d1, d2, d3, kCollectDatesPopObj, kCollectFromObj,
                          kCollectToObj, kCollectColumnsObj);
}

FormWord AgeDetailLayoutProc(FormWinType* dialog, int16_t message, FormObj*, int16_t id, FormWord d1,
                             FormWord d2, FormWord d3) {
    return asOfDialogProc(dialog, message, id, d1, d2, d3, kAgeDetailDatesPopObj, kAgeDetailFromObj,
                          kAgeDetailToObj, kAgeDetailColumnsObj);
}

// ---- The layout functions ----

bool DoTransLayout(ReportDefType* report) {
    // The form depends on whether income tax is on, and this is asked at each opening, so a
    // changed setting counts from the next dialog.
    return runTx(report, {IsIncomeTaxOn() ? int16_t(2100) : int16_t(2150),
                          0,
                          &TxLayoutProc,
                          Dates::Range,
                          {Bind::List, Bind::Include, Bind::OpenBal, Bind::TotalBy, Bind::Basis}});
}

bool DoTxRptLayout(ReportDefType* report) {
    return runTx(report, {IsIncomeTaxOn() ? int16_t(5400) : int16_t(5450),
                          0,
                          &TxLayoutProc,
                          Dates::Range,
                          {Bind::List, Bind::Include, Bind::OpenBal, Bind::TotalBy, Bind::Basis}});
}

bool DoTransLayoutNoSort(ReportDefType* report, bool twoDates, bool withBasis) {
    const int16_t form = twoDates ? 6300 : 8600;
    // The form follows the number of dates and the position set follows the basis: two dates with
    // basis give 6300 and 6300, without it 6300 and 6390; one date gives 8600 with 8600 or 8690.
    const int16_t positions = twoDates ? (withBasis ? 6300 : 6390) : (withBasis ? 8600 : 8690);
    return runTx(report, {form,
                          positions,
                          &TxLayoutProc,
                          twoDates ? Dates::Range : Dates::AsOf,
                          {Bind::List, Bind::Include, Bind::OpenBal, Bind::Basis}});
}

// The false below stands for collect and is there just to reach datePick, the last field, which
// replaces the standard date choices with the kind's own.
bool DoTransLayoutForm(ReportDefType* report, int16_t form, int16_t datePick) {
    return runTx(report, {form,
                          0,
                          &TxLayoutProc,
                          Dates::Range,
                          {Bind::List, Bind::Include, Bind::OpenBal, Bind::Basis},
                          false,
                          datePick});
}

// The journals share one form, and the position set decides how it is laid out. The column list is
// bound last here, unlike in the dialogs above, because the binds follow the form's object order.
bool DoJournalLayout(ReportDefType* report, int16_t positions) {
    return runTx(report,
                 {6600, positions, &TxLayoutProc, Dates::Range, {Bind::Basis, Bind::Detail, Bind::List}});
}

bool DoColumnsLayout(ReportDefType* report, int16_t form) {
    return runTx(report, {form, 0, &TxLayoutProc, Dates::Range, {Bind::List}});
}

bool DoMissCheckLayout(ReportDefType* report) {
    return runTx(report, {5200, 0, &TxLayoutProc, Dates::Range, {Bind::List}});
}

bool DoAuditTrailLayout(ReportDefType* report) {
    return runTx(report,
                 {12100, 0, &TxLayoutProc, Dates::Range, {Bind::ModDates, Bind::List, Bind::Deleted}});
}

bool DoInvSmryLayout(ReportDefType* report) {
    // The empty list leaves the dates as the only bound controls; the form has no column list
    // bound.
    return runTx(report, {12800, 0, &TxLayoutProc, Dates::Range, {}});
}

bool DoCollectLayout(ReportDefType* report) {
    // The closing true sets collect, which makes runTx pass the days past due on to the report's
    // criteria.
    return runTx(report, {4400,
                          0,
                          &CollectLayoutProc,
                          Dates::AsOf,
                          {Bind::List, Bind::Include, Bind::OpenBal, Bind::DaysPastDue},
                          true});
}

bool DoAgeDetailLayout(ReportDefType* report) {
    return runTx(report, {4300, 0, &AgeDetailLayoutProc, Dates::AsOf, {Bind::List, Bind::OpenBal}});
}

// Callers must be ready for null, which means that the report has no transaction-style dialog.
TxLayoutFunction TxLayoutFor(int16_t reportID) {
    switch (reportID) {
    case 44:
    case 49:
    case 52:
    case 53:
    case 88:
        return &DoTransLayout;
    case 19:
    case 23:
    case 82:
    case 108:
    case 109:
    case 203:
    case 206:
    case 207:
    case 209:
    case 210:
    case 237:
    case 111: // payroll
        return &DoTxRptLayout;
    case 4:
    case 8:
    case 11:
    case 42:
    case 55:
    case 57:
    case 77:
    case 78:
    case 80:
    case 81:
    case 83:
    case 86:
    case 96:
    case 201:
    case 204:
    case 205:
    case 232:
    case 233:
    case 249:
    case 110: // payroll
    case 113:
    case 131: // time and jobs
        return &noSortTwoDates;
    case 39:
    case 97:
    case 132: // time and jobs
        return &noSortTwoDatesNoCash;
    case 74:
    case 75:
        return &noSortOneDate;
    case 45:
    case 46:
        return &noSortOneDateNoCash;
    case 118:
        return &journalCash;
    case 20:
    case 21:
    case 28:
    case 79:
    case 91:
    case 93:
    case 107:
    case 112:
    case 115:
    case 116:
    case 208:
        return &journalNoCash;
    case 114:
        return &transHistory;
    case 25:
        return &DoMissCheckLayout;
    case 84:
        return &DoAuditTrailLayout;
    case 89:
    case 90:
    case 92:
        return &DoInvSmryLayout;
    case 14:
        return &DoCollectLayout;
    case 13:
    case 16:
        return &DoAgeDetailLayout;
    default:
        // The range is tested after the cases, so a number with its own case keeps it. Report 65
        // gets the two-date dialog, 74 was already matched above as a one-date report, and 59
        // gives null.
        return reportID >= 60 && reportID <= 73 ? &noSortTwoDates : nullptr;
    }
}
