/*
 * Builds the toolbars of report windows and answers what the user does in them. ReportToolbarFor
 * maps a report kind to a builder, which hands a BarDef to buildBar; that ties the controls to
 * fields of the ReportDefType and stores the bar in the report. The bar then calls its procedure
 * with messages: focus, keys and box commands go through common, while a committed change adjusts
 * the report's dates or criteria and ends in regenerate. The report is the state they share, and
 * procedures get it back from the bar through reportOf.
 */
#include "reports/center/ReportToolbars.h"

#include "core/base/Messages.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormTypes.h"
#include "forms/PickList.h"
#include "prefs/PrefsWindowService.h"
#include "prefs/ReportFormat.h"
#include "reports/axes/AgeingAxes.h"
#include "reports/axes/ReportToolbarEdit.h"
#include "reports/axes/TaxAxes.h"
#include "reports/center/TxLayout.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/CashFlowForecast.h"
#include "reports/output/ReportView.h"
#include "reports/output/SpreadsheetExport.h"
#include "transactions/txlist/IncomeTax.h"
#include "transactions/txlist/TCrit.h"

#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The date code of a range typed by hand. Procedures also test for it after a pop-up choice:
// picking the custom entry asks for no new report, while a named range does.
constexpr int16_t kCustomMacro = 13;
constexpr int16_t kReportWarnings = 25000;
constexpr int16_t kWarnSameFamily = 15;
constexpr uint32_t kDateDisplayFormat = 1;
constexpr uint16_t kDownArrowKey = 0xF701;
constexpr int16_t kTitleStrings = 7200;
constexpr int16_t kBarBuilt = 0; // the bar's first message, once its objects are made

// Objects of the bars (see resources/toolbars/16000-reports.tfres).
enum : int16_t {
    kDatesPop = 1,
    kHeaderBox = 4,
    kCollapseBox = 5,
    kReceivedButton = 8,
    kSmryColumnPop = 14,
    kModDatesPop = 50,
    kExportButton = 105,
    kPrefsButton = 106,
    k1099Vendors = 19005,
    k1099Accounts = 19006,
    k1099Thresholds = 19007,
};

// What a bar binds, in resource order.
enum class Bind : uint8_t {
    Macro,
    Low,
    High,
    ModMacro,
    ModLow,
    ModHigh,
    ColPick, // pop-up over the report's column pick list
    ColRes,  // pop-up over the resource's pick list
    RowRes,
    Intervals,
    AgeThrough,
    Delay,
    DaysPastDue,
    Vendors1099,
    Accounts1099,
    Thresholds1099,
    Header,
    Collapse,
};

// Describes one bar as data. The initializer_list members refer to their arrays without owning
// them, so copying a BarDef does not copy the lists, and the arrays must outlive every use of it.
struct BarDef {
    int16_t resID;
    int16_t datePick; // the dates pop-up's pick list
    ToolbarProc proc;
    std::initializer_list<Bind> binds;
    std::initializer_list<int16_t> dateObjects; // shown as dates (format 1)
};

ReportDefType* reportOf(Toolbar* bar) {
    FormMgr* fm = bar ? ToolbarGetMgr(bar) : nullptr;
    if (!fm)
        return nullptr;
    const FormDataRef data = FormMgrGetData(fm);
    // The stored type is compared before the cast because the form's data pointer is untyped. A
    // bar that carries other data gives null, and the procedures then answer 0.
    return data.type && *data.type == typeid(ReportDefType) ? static_cast<ReportDefType*>(data.ptr) : nullptr;
}

// Reaches a field through a function instead of a member pointer, since one pointer to member
// cannot name a field nested in a record such as dateCrit.from.
template <class M>
std::shared_ptr<FODataBinder> bindAt(std::function<M*(ReportDefType&)> locate, const char* name) {
    return FODataBinder::locatedBinder<ReportDefType, M>(std::move(locate), QString::fromLatin1(name));
}

std::shared_ptr<PickList> datesPick(int16_t resID, int16_t calendarType) {
    // The shared_ptr takes over the list from RptUtilGetPick. The result may be null, in which
    // case the binding carries no list.
    std::shared_ptr<PickList> pick(RptUtilGetPick(resID));
    if (pick)
        SetCalendarTypeString(pick.get(), calendarType);
    return pick;
}

// A binding of a field of the report, or of a field inside one of its records.
template <class M>
ToolbarBinding field(int16_t kind, M ReportDefType::*member, const char* name) {
    return {kind, FODataBinder::dataBinderWithData(member, QString::fromLatin1(name)), nullptr};
}
template <class M>
ToolbarBinding inner(int16_t kind, std::function<M*(ReportDefType&)> locate, const char* name,
                     std::shared_ptr<PickList> list = nullptr) {
    return {kind, bindAt<M>(std::move(locate), name), std::move(list)};
}

// Turns one Bind into a control binding. The report is read here just for its calendar type and
// column pick list; the field bindings name a member or a locator, not an address inside this
// report.
ToolbarBinding binding(Bind b, ReportDefType& r, int16_t datePick) {
    using R = ReportDefType;
    switch (b) {
    case Bind::Macro:
        return inner<int16_t>(
            32, [](R& x) { return &x.dateCrit.code; }, "dateCrit.macro", datesPick(datePick, r.calendarType));
    case Bind::Low:
        return inner<DateType>(
            7, [](R& x) { return &x.dateCrit.from; }, "lowDate");
    case Bind::High:
        return inner<DateType>(
            7, [](R& x) { return &x.dateCrit.to; }, "highDate");
    case Bind::ModMacro:
        return inner<int16_t>(
            32, [](R& x) { return &x.modDateCrit.code; }, "modDateCrit.macro",
            datesPick(datePick, r.calendarType));
    case Bind::ModLow:
        return inner<DateType>(
            7, [](R& x) { return &x.modDateCrit.from; }, "modLowDate");
    case Bind::ModHigh:
        return inner<DateType>(
            7, [](R& x) { return &x.modDateCrit.to; }, "modHighDate");
    case Bind::ColPick: {
        // Uses the same field as ColRes but kind 32 with an explicit list, because the columns on
        // offer depend on the report's colAxisPickID. ColRes passes kind 34 and no list.
        ToolbarBinding col = field(32, &R::colAxis, "colAxis");
        col.list = std::shared_ptr<PickList>(PickList::IDLoadResource(r.colAxisPickID));
        return col;
    }
    case Bind::ColRes:
        return field(34, &R::colAxis, "colAxis");
    case Bind::RowRes:
        return field(34, &R::rowAxis, "rowAxis");
    case Bind::Intervals:
        return inner<int16_t>(
            3, [](R& x) { return &x.specifics.aging.intervals; }, "intervals");
    case Bind::AgeThrough:
        return inner<int16_t>(
            3, [](R& x) { return &x.specifics.aging.ageThrough; }, "ageThrough");
    case Bind::Delay:
        return inner<int16_t>(
            3, [](R& x) { return &x.specifics.cff.delay; }, "delay");
    case Bind::DaysPastDue:
        return inner<int16_t>(
            3, [](R& x) { return &x.specifics.collect.daysPastDue; }, "daysPastDue");
    case Bind::Vendors1099:
        return field(8, &R::only1099Vendors, "only1099Vendors");
    case Bind::Accounts1099:
        return field(8, &R::only1099Accounts, "only1099Accounts");
    case Bind::Thresholds1099:
        return field(8, &R::ignore1099Thresholds, "ignore1099Thresholds");
    case Bind::Header:
        return field(6, &R::rvHeaderHidden, "rvHeaderHidden");
    case Bind::Collapse:
    // Shares the Collapse case, so an enumerator added without its own case would silently bind
    // isCollapsed.
    default:
        return field(6, &R::isCollapsed, "isCollapsed");
    }
}

bool buildBar(ReportDefType* report, const BarDef& def) {
    // A bar is made of controls: without a window system (the engine run on its own) there is none.
    if (!report || !report->window || def.resID == 0 ||
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    std::vector<ToolbarBinding> bindings;
    // The order of def.binds is kept, as bindings carry no object ID and are matched to the
    // resource by position.
    for (Bind b : def.binds)
        bindings.push_back(binding(b, *report, def.datePick));
    report->toolbar = ToolbarCreate(report->window, 0, ToolbarInitMod().textHeight, def.resID, def.proc,
                                    FormDataRef::of(report), ToolbarOwner(), std::move(bindings));
    if (!report->toolbar)
        return false;
    // Runs after creation because the format is set on objects of the finished bar; an ID the
    // resource lacks is skipped.
    for (int16_t id : def.dateObjects)
        if (ToolbarValidObjID(report->toolbar.get(), id))
            ToolbarSetObjFormat(report->toolbar.get(), id, kDateDisplayFormat);
    return true;
}

constexpr int16_t kStdDates = 1514, kBudgetDates = 1542, kForecastDates = 1543;

using enum Bind;

// ---- Regeneration steps shared by the procedures ----

// One request covers a typed date's pending one too (so the focus leaving later asks for no second).
void regenerate(ReportDefType* r) {
    r->regenOnFocusExit = false;
    PostRegenReport(r, true, false);
}

// A date typed into the bar: the range becomes the custom one, which the pop-up shows.
void custom(Toolbar* bar, DateCritType& range, int16_t popID) {
    // Just the code changes here; the typed dates stay as they are. The pop-up is redrawn when the
    // bar has one.
    range.code = kCustomMacro;
    if (ToolbarValidObjID(bar, popID))
        ToolbarRefreshObj(bar, popID);
}

// A named range chosen: both date objects follow it.
void expand(Toolbar* bar, ReportDefType* r, DateCritType& range, int16_t lowID, int16_t highID) {
    // The calendar type has to be in the range before the expansion, since ExpandDateCrit is given
    // nothing but the range.
    range.kind = r->calendarType;
    ExpandDateCrit(&range);
    // An ID of -1 stands for a date object this bar does not have, so one-date bars can use the
    // same call.
    FODateRangeRefresh(ToolbarGetMgr(bar), ToolbarValidObjID(bar, lowID) ? lowID : int16_t(-1),
                       ToolbarValidObjID(bar, highID) ? highID : int16_t(-1));
}

void memorize(ReportDefType* r) {
    MemorizeTxDict(r);
}

// The header and collapse boxes act on their command (message 9); their commit asks for nothing more.
bool boxOf(int16_t id) {
    return id == kHeaderBox || id == kCollapseBox;
}

bool isOneOf(int16_t id, std::initializer_list<int16_t> ids) {
    for (int16_t i : ids)
        if (i == id)
            return true;
    return false;
}

// The messages every procedure answers alike; true when handled, the answer in `answer`.
bool common(Toolbar* bar, ReportDefType* r, int16_t message, int16_t id, FormWord d1,
            std::initializer_list<int16_t> dateEntries, FormWord& answer) {
    // The answer is cleared first, so a handled message that sets nothing returns 0. When the
    // result is false the caller goes on with its own handling.
    answer = 0;
    switch (message) {
    case kFMFocusPastEnd:
        SetViewerFocus(r, 1);
        answer = 1;
        return true;
    case kFMFocusEnters:
        SetViewerFocus(r, 2);
        return true;
    case kFMGotFocus:
        // A pending change is carried out once the focus reaches an object outside dateEntries. On
        // the ageing bar, going from 12 to 13 keeps waiting, while a move to the dates pop-up
        // regenerates.
        if (r->regenOnFocusExit && !isOneOf(id, dateEntries)) {
            r->regenOnFocusExit = false;
            regenerate(r);
        }
        return true;
    case kFMObjCommand:
        // When RptStabalize fails the command counts as handled and is dropped, so no command
        // below acts on a report in that state.
        if (!RptStabalize(r))
            return true;
        if (id == kHeaderBox) {
            // The view exists only once the report has a tree with one, so both are checked before
            // the header is shown or hidden.
            if (r->tree && r->tree->view)
                RepViewShowHeader(static_cast<Report*>(r->tree->view), !r->rvHeaderHidden);
        } else if (id == kCollapseBox) {
            ToggleExpandMode(r);
        } else if (id == kExportButton) {
            HandleExportToExcel(r, false);
        } else {
            // Any other command is left to the calling procedure.
            return false;
        }
        return true;
    case kFMKey: {
        // For a key message d1 carries a pointer to a pointer to the key record, so both levels
        // are checked before the key is read.
        const auto* const* handle = reinterpret_cast<const FormKeyRecord* const*>(d1);
        if (!handle || !*handle || (*handle)->key != kDownArrowKey)
            return true;
        // Focus leaves the bar only if the current entry validates. The answer is 1 either way, so
        // the down arrow counts as used even when the entry is refused.
        if (ToolbarValidateCurObj(bar))
            SetViewerFocus(r, 1);
        answer = 1;
        return true;
    }
    default:
        return false;
    }
}

// The figures a bar takes are those the reports can age or delay by; anything else is refused with its
// warning before a regeneration is asked for.
constexpr int16_t kWarnAgingBounds = 16, kWarnDelayBounds = 17, kWarnDaysPastDue = 30;

// Limits for one numeric entry. The field pointer aims into the report and also identifies the
// figure: boundsProblem and refuseOutOfBounds compare it with the ageing fields to apply the
// column limit.
struct Bounded {
    int16_t* field;
    int16_t low, high, warning;
};

// The warning of a value outside its object's bounds; 0 when it may be taken.
int16_t boundsProblem(ReportDefType* r, const Bounded& b, int16_t value) {
    // This test must come first: the interval's low bound of 1 keeps zero out of the division
    // below.
    if (value < b.low || value > b.high)
        return b.warning;
    // Ageing through 90 by intervals of 30 gives 90 / 30 = 3, and intervals of 10 give 9; that
    // quotient may not exceed kAgeingMaxColumns. A short interval can therefore be refused
    // although it lies within its own bounds.
    if (b.field == &r->specifics.aging.intervals && r->specifics.aging.ageThrough / value > kAgeingMaxColumns)
        return b.warning;
    // The same limit seen from the other figure. The stored interval may still be 0 here, hence
    // the guard before dividing.
    if (b.field == &r->specifics.aging.ageThrough && r->specifics.aging.intervals > 0 &&
        value / r->specifics.aging.intervals > kAgeingMaxColumns)
        return b.warning;
    return 0;
}

// Message 7 asks whether a proposed value may be taken (d1 asks for the warning, d2 points to the value);
// a committed value out of bounds is refused after the fact: warned, brought back within them, the field
// shown again, nothing regenerated. True when the value was refused.
bool refuseOutOfBounds(Toolbar* bar, ReportDefType* r, const std::optional<Bounded>& b, int16_t message,
                       int16_t id, FormWord d1, FormWord d2, FormWord& answer) {
    // Objects without limits pass straight through, so callers can hand over every message
    // unfiltered.
    if (!b)
        return false;
    if (message == kFMObjMsg7) {
        // At this stage the value is still a proposal, so it is read through d2 and the report's
        // field is left alone. A null pointer counts as acceptable.
        const auto* proposed = reinterpret_cast<const int16_t*>(d2);
        const int16_t warning = proposed ? boundsProblem(r, *b, *proposed) : 0;
        if (warning && d1)
            WarnMsg(kReportWarnings, warning, r->window);
        // An answer of 1 refuses the value and 0 accepts it, whether or not the warning was shown.
        answer = warning ? 1 : 0;
        return true;
    }
    if (message != kFMObjChanged)
        return false;
    const int16_t warning = boundsProblem(r, *b, *b->field);
    if (!warning)
        return false;
    WarnMsg(kReportWarnings, warning, r->window);
    *b->field = std::clamp(*b->field, b->low, b->high);
    // The clamp looks at one figure alone, so the pair is fitted next. With intervals of 30,
    // ageThrough is cut to at most 30 * kAgeingMaxColumns. The product is computed in a wider
    // type, and the minimum with an int16_t value fits back into one.
    if (b->field == &r->specifics.aging.ageThrough && r->specifics.aging.intervals > 0)
        *b->field = int16_t(std::min<int32_t>(*b->field, r->specifics.aging.intervals * kAgeingMaxColumns));
    // A changed interval wins over the other figure: the interval keeps its clamped value and
    // ageThrough is lowered to what the columns can cover.
    if (b->field == &r->specifics.aging.intervals)
        r->specifics.aging.ageThrough =
            int16_t(std::min<int32_t>(r->specifics.aging.ageThrough, int32_t(*b->field) * kAgeingMaxColumns));
    ToolbarRefreshObj(bar, id);
    answer = 0;
    return true;
}

} // namespace

// ---- The procedures ----

FormWord SmryToolbarProc(Toolbar* bar, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                         FormWord) {
    ReportDefType* r = reportOf(bar);
    if (!r)
        return 0;
    FormWord answer = 0;
    // Answered before common, so opening the preferences does not depend on RptStabalize.
    if (message == kFMObjCommand && id == kPrefsButton) {
        ShowPreferencesInTab(5, 0);
        return 1;
    }
    if (common(bar, r, message, id, d1, {2, 3}, answer))
        return answer;
    // A column choice is tested against the row axis before it is stored. The answer 1 refuses it,
    // and the warning appears only when d1 asks for it.
    if (message == kFMObjMsg7 && id == kSmryColumnPop) {
        const auto* proposed = reinterpret_cast<const int16_t*>(d2);
        if (proposed && !ValidateRowCol(r->rowAxis, *proposed)) {
            if (d1)
                WarnMsg(kReportWarnings, kWarnSameFamily, r->window);
            return 1;
        }
        return 0;
    }
    // From here on only committed changes matter. The boxes are left out because common already
    // acted on their command, and a second request would regenerate twice.
    if (message != kFMObjChanged || boxOf(id))
        return 0;
    switch (id) {
    case kDatesPop:
        expand(bar, r, r->dateCrit, 2, 3);
        if (r->dateCrit.code != kCustomMacro)
            regenerate(r);
        break;
    case 2:
    case 3:
        custom(bar, r->dateCrit, kDatesPop);
        r->regenOnFocusExit = true;
        // A bar with no low date object covers a single day, so the low end has to follow the
        // typed date or the range would keep its old start.
        if (id == 3 && !ToolbarValidObjID(bar, 2))
            r->dateCrit.from = r->dateCrit.to;
        regenerate(r);
        break;
    case kSmryColumnPop:
        // Repeats the message 7 test on the stored value, for a pair that reached the report
        // without being refused there. The column falls back to 0 and the whole bar is refreshed
        // to show it.
        if (!ValidateRowCol(r->rowAxis, r->colAxis)) {
            WarnMsg(kReportWarnings, kWarnSameFamily, r->window);
            r->colAxis = 0;
            // If the refresh fails the report lets go of its bar. `bar` must not be used after
            // this; the code that follows works on the report alone.
            if (!ToolbarRefresh(bar))
                r->toolbar.reset();
        }
        regenerate(r);
        break;
    case kExportButton:
        HandleExportToExcel(r, false);
        break;
    default:
        break;
    }
    return 0;
}

namespace {

// Transaction bars: the total-by row axis hides objects 5 and 2 when the bar has an object 2.
void showTotalBy(Toolbar* bar, const ReportDefType* r) {
    // Object 2 decides for the pair, so a bar without it keeps object 5 as it is.
    if (!ToolbarValidObjID(bar, 2))
        return;
    for (int16_t id : {int16_t(5), int16_t(2)}) {
        if (r->rowAxis != 0)
            ToolbarHideObj(bar, id);
        else
            ToolbarShowObj(bar, id);
    }
}

// Handles a committed change on the transaction bars. Settings are memorized before the
// regeneration is requested, and a dates pop-up choice is memorized even when it is the custom
// entry and no new report follows.
FormWord txChanged(Toolbar* bar, ReportDefType* r, int16_t id, bool layout) {
    switch (id) {
    case kDatesPop:
        expand(bar, r, r->dateCrit, 6, 7);
        memorize(r);
        if (r->dateCrit.code != kCustomMacro)
            regenerate(r);
        break;
    case 6:
    case 7:
        custom(bar, r->dateCrit, kDatesPop);
        r->regenOnFocusExit = true;
        // Applies to layout bars with object 7 but no object 6: the range shrinks to the one typed
        // day.
        if (layout && id == 7 && !ToolbarValidObjID(bar, 6))
            r->dateCrit.from = r->dateCrit.to;
        memorize(r);
        regenerate(r);
        break;
    // The modification dates follow the same steps as the transaction dates, on modDateCrit and
    // objects 50 to 52.
    case kModDatesPop:
        expand(bar, r, r->modDateCrit, 51, 52);
        memorize(r);
        if (r->modDateCrit.code != kCustomMacro)
            regenerate(r);
        break;
    case 51:
    case 52:
        custom(bar, r->modDateCrit, kModDatesPop);
        r->regenOnFocusExit = true;
        if (id == 52 && !ToolbarValidObjID(bar, 51))
            r->modDateCrit.from = r->modDateCrit.to;
        memorize(r);
        regenerate(r);
        break;
    case kExportButton:
        HandleExportToExcel(r, false);
        break;
    default:
        // Any other control, such as the row axis pop-up, has already written its field through
        // its binding, so saving and regenerating is enough.
        memorize(r);
        regenerate(r);
        break;
    }
    return 0;
}

// Shared by both transaction procedures. `layout` adds the received button, the modification date
// entries and the single-date rule for object 7.
FormWord txProc(Toolbar* bar, int16_t message, int16_t id, FormWord d1, bool layout) {
    ReportDefType* r = reportOf(bar);
    if (!r)
        return 0;
    // Visibility and button titles depend on the report, so they are set when the bar is built and
    // again after each refresh.
    if (message == kBarBuilt || message == kFMRefreshed) {
        showTotalBy(bar, r);
        if (layout && ToolbarValidObjID(bar, kReceivedButton))
            SetShowPOMode(r);
        return 0;
    }
    if (layout && message == kFMObjCommand && id == kReceivedButton) {
        if (!RptStabalize(r) || !r->critEdit)
            return 0;
        // Flips between 0 and 1, with any other value going to 0. SetShowPOMode follows at once so
        // the titles match the filter before the new report is requested.
        r->critEdit->receivedFilter = r->critEdit->receivedFilter == 0 ? 1 : 0;
        SetShowPOMode(r);
        regenerate(r);
        return 0;
    }
    FormWord answer = 0;
    if (common(bar, r, message, id, d1,
               layout ? std::initializer_list<int16_t>{6, 7, 51, 52} : std::initializer_list<int16_t>{6, 7},
               answer))
        return answer;
    // Export and box commands were answered by common; what is left is a committed change, and the
    // boxes are excluded from it.
    return message == kFMObjChanged && !boxOf(id) ? txChanged(bar, r, id, layout) : 0;
}

} // namespace

FormWord GenericTxToolbarProc(Toolbar* bar, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord,
                              FormWord) {
    return txProc(bar, message, id, d1, false);
}

FormWord TxLayoutToolbarProc(Toolbar* bar, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord,
                             FormWord) {
    return txProc(bar, message, id, d1, true);
}

namespace {

// The one-date bars of ageing and collections: a typed figure waits for the focus to leave the bar's
// entries; a typed date is taken at once.
FormWord oneDateProc(Toolbar* bar, int16_t message, int16_t id, FormWord d1, FormWord d2,
                     const std::function<std::optional<Bounded>(ReportDefType*, int16_t)>& bounded,
                     std::initializer_list<int16_t> dateEntries, int16_t dateObj,
                     std::initializer_list<int16_t> waiting,
                     const std::function<void(ReportDefType*)>& other) {
    ReportDefType* r = reportOf(bar);
    if (!r)
        return 0;
    FormWord answer = 0;
    // The order matters: common takes focus, keys and commands, then the bounds check can refuse a
    // figure, and only an accepted change reaches the branches below.
    if (common(bar, r, message, id, d1, dateEntries, answer))
        return answer;
    // A refused figure returns here, so it neither sets regenOnFocusExit nor starts a report.
    if (refuseOutOfBounds(bar, r, bounded(r, id), message, id, d1, d2, answer))
        return answer;
    if (message != kFMObjChanged || boxOf(id))
        return 0;
    if (id == kDatesPop) {
        expand(bar, r, r->dateCrit, int16_t(dateObj - 1), dateObj);
        if (r->dateCrit.code != kCustomMacro)
            regenerate(r);
    } else if (id == dateObj) {
        // A typed date recomputes as soon as it is taken (Tab or Return), as the other bars' dates do.
        custom(bar, r->dateCrit, kDatesPop);
        // These reports take one date, so the range is kept to a single day ending where the user
        // typed.
        r->dateCrit.from = r->dateCrit.to;
        regenerate(r);
    } else if (isOneOf(id, waiting)) {
        // Only marks the report as due. common starts the regeneration when the focus leaves the
        // bar's entries, so interval and ageThrough can be typed one after the other for one new
        // report.
        r->regenOnFocusExit = true;
    } else if (id == kExportButton) {
        HandleExportToExcel(r, false);
    } else {
        // `other` may be empty. It runs before the regeneration, so criteria it copies are in
        // place when the report is requested.
        if (other)
            other(r);
        regenerate(r);
    }
    return 0;
}

} // namespace

FormWord AgingToolbarProc(Toolbar* bar, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                          FormWord) {
    // The interval starts at 1 because it is a divisor, while ageThrough may be 0.
    const auto bounded = [](ReportDefType* r, int16_t obj) -> std::optional<Bounded> {
        if (obj == 12)
            return Bounded{&r->specifics.aging.intervals, 1, kAgeingMaxInterval, kWarnAgingBounds};
        if (obj == 13)
            return Bounded{&r->specifics.aging.ageThrough, 0, kAgeingMaxThrough, kWarnAgingBounds};
        return std::nullopt;
    };
    // Objects 12 and 13 wait for the focus to leave; 12 to 15 count as the bar's entries, so
    // moving among them does not start the report.
    return oneDateProc(bar, message, id, d1, d2, bounded, {12, 13, 14, 15}, 15, {12, 13}, nullptr);
}

FormWord CollectToolbarProc(Toolbar* bar, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                            FormWord) {
    const auto bounded = [](ReportDefType* r, int16_t obj) -> std::optional<Bounded> {
        if (obj == 13)
            return Bounded{&r->specifics.collect.daysPastDue, 0, kMaxDaysPastDue, kWarnDaysPastDue};
        return std::nullopt;
    };
    // The days past due are held twice, in the report's own settings and in its criteria, so a
    // change is copied across. The waiting list is empty, so the report follows at once.
    return oneDateProc(bar, message, id, d1, d2, bounded, {13, 14}, 14, {}, [](ReportDefType* r) {
        if (r->critEdit)
            r->critEdit->agingDays = r->specifics.collect.daysPastDue;
    });
}

FormWord CFFToolbarProc(Toolbar* bar, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                        FormWord) {
    ReportDefType* r = reportOf(bar);
    if (!r)
        return 0;
    FormWord answer = 0;
    if (common(bar, r, message, id, d1, {14, 15}, answer))
        return answer;
    // Object 17 is the only entry with bounds on this bar. For other objects the value stays empty
    // and refuseOutOfBounds lets them through.
    const std::optional<Bounded> delay =
        id == 17 ? std::optional<Bounded>(Bounded{&r->specifics.cff.delay, 0, kCFFMaxDelay, kWarnDelayBounds})
                 : std::nullopt;
    if (refuseOutOfBounds(bar, r, delay, message, id, d1, d2, answer))
        return answer;
    if (message != kFMObjChanged || boxOf(id))
        return 0;
    if (id == kDatesPop) {
        expand(bar, r, r->dateCrit, 14, 15);
        if (r->dateCrit.code != kCustomMacro)
            regenerate(r);
    } else if (id == 14 || id == 15) {
        custom(bar, r->dateCrit, kDatesPop);
        r->regenOnFocusExit = true;
        memorize(r);
        regenerate(r);
    } else if (id == kExportButton) {
        HandleExportToExcel(r, false);
    } else {
        // The row axis and an accepted delay end up here; their bindings have already stored the
        // value.
        regenerate(r);
    }
    return 0;
}

FormWord Do1099ToolbarProc(Toolbar* bar, int16_t message, FormObj* object, int16_t id, FormWord d1,
                           FormWord d2, FormWord d3) {
    ReportDefType* r = reportOf(bar);
    // The criteria are brought in line with the chosen option before the regeneration. The
    // thresholds option has no criteria to synchronize and just asks for a new report.
    if (r && message == kFMObjChanged) {
        if (id == k1099Vendors) {
            SynchReportCriteriaTo1099Options(r, false, true);
            regenerate(r);
        } else if (id == k1099Accounts) {
            SynchReportCriteriaTo1099Options(r, true, false);
            regenerate(r);
        } else if (id == k1099Thresholds) {
            regenerate(r);
        }
    }
    // The message is passed on even after an option was handled. SmryToolbarProc has no case for
    // the three option IDs, so this does not regenerate a second time.
    return SmryToolbarProc(bar, message, object, id, d1, d2, d3);
}

// ---- Builders ----

namespace {

// In these tables the date object IDs must agree with the procedure: SmryToolbarProc handles 2 and
// 3, the transaction procedures 6 and 7 or 51 and 52, CFFToolbarProc 14 and 15. A mismatch would
// leave a typed date without its handling.
const BarDef kSummaryBar{
    16000, kStdDates, &SmryToolbarProc, {Macro, Low, High, ColPick, Header, Collapse}, {2, 3}};
// Low is not bound and only object 3 is formatted, which pairs with the single-date rule in
// SmryToolbarProc.
const BarDef kSummaryOneDateBar{
    16050, kStdDates, &SmryToolbarProc, {Macro, High, ColPick, Header, Collapse}, {3}};
const BarDef kSummaryNoColBar{
    17200, kStdDates, &SmryToolbarProc, {Macro, Low, High, Header, Collapse}, {2, 3}};
const BarDef kSummaryNoColPrefBar{
    17202, kStdDates, &SmryToolbarProc, {Macro, Low, High, Header, Collapse}, {2, 3}};
const BarDef kSmryRptBar{
    17700, kStdDates, &SmryToolbarProc, {Macro, Low, High, ColRes, Header, Collapse}, {2, 3}};
// No date objects are listed, so buildBar sets no date format on this bar.
const BarDef kBudgetBar{
    18300, kBudgetDates, &SmryToolbarProc, {Macro, Low, High, ColPick, Header, Collapse}, {}};
const BarDef k1099SummaryBar{19000,
                             kStdDates,
                             &Do1099ToolbarProc,
                             {Macro, Low, High, Vendors1099, Accounts1099, Thresholds1099, Header, Collapse},
                             {2, 3}};
const BarDef k1099DetailBar{19001,
                            kStdDates,
                            &Do1099ToolbarProc,
                            {Macro, Low, High, Vendors1099, Accounts1099, Header, Collapse},
                            {2, 3}};
const BarDef kAgingBar{
    16400, kStdDates, &AgingToolbarProc, {Macro, High, Intervals, AgeThrough, Header, Collapse}, {15}};
const BarDef kCFFBar{
    16300, kForecastDates, &CFFToolbarProc, {Macro, Low, High, RowRes, Delay, Header, Collapse}, {14, 15}};
const BarDef kCollectBar{
    17500, kStdDates, &CollectToolbarProc, {Macro, High, DaysPastDue, Header, Collapse}, {14}};
const BarDef kTxRptBar{
    17800, kStdDates, &GenericTxToolbarProc, {Macro, Low, High, RowRes, Header, Collapse}, {6, 7}};
const BarDef kTxRptNoTaxBar{
    17850, kStdDates, &GenericTxToolbarProc, {Macro, Low, High, RowRes, Header, Collapse}, {6, 7}};
const BarDef kJournalBar{
    17900, kStdDates, &TxLayoutToolbarProc, {Macro, Low, High, Header, Collapse}, {6, 7}};
const BarDef kTxTwoDatesBar{
    17300, kStdDates, &TxLayoutToolbarProc, {Macro, Low, High, Header, Collapse}, {6, 7}};
const BarDef kTxOneDateBar{18200, kStdDates, &TxLayoutToolbarProc, {Macro, High, Header, Collapse}, {7}};
const BarDef kTxPOBar{18600, kStdDates, &TxLayoutToolbarProc, {Macro, Low, High, Header, Collapse}, {6, 7}};
const BarDef kMissCheckBar{
    17600, kStdDates, &TxLayoutToolbarProc, {Macro, Low, High, Header, Collapse}, {6, 7}};
// The one bar bound to modDateCrit; it uses the branches for objects 50 to 52 in txChanged.
const BarDef kAuditTrailBar{
    18700, kStdDates, &TxLayoutToolbarProc, {ModMacro, ModLow, ModHigh, Header, Collapse}, {51, 52}};

} // namespace

bool DoSummaryToolbar(ReportDefType* r) {
    return buildBar(r, kSummaryBar);
}
// A summary bar with a resource and dates list chosen by the caller. A resID of 0 builds nothing
// and gives false.
bool DoSummaryToolbarOf(ReportDefType* r, int16_t resID, int16_t datePick) {
    // The lists live as long as the program: the bar definition only points at them.
    static const std::initializer_list<Bind> binds = {Macro, Low, High, ColPick, Header, Collapse};
    static const std::initializer_list<int16_t> dates = {2, 3};
    const BarDef def{resID, datePick, &SmryToolbarProc, binds, dates};
    return buildBar(r, def);
}
bool DoSummaryToolbarOneDate(ReportDefType* r) {
    return buildBar(r, kSummaryOneDateBar);
}
bool DoSummaryToolbarNoCol(ReportDefType* r) {
    return buildBar(r, kSummaryNoColBar);
}
bool DoSummaryToolbarNoColPref(ReportDefType* r) {
    return buildBar(r, kSummaryNoColPrefBar);
}
bool DoSmryRptToolbar(ReportDefType* r) {
    return buildBar(r, kSmryRptBar);
}
bool DoBudgetToolbar(ReportDefType* r) {
    return buildBar(r, kBudgetBar);
}
bool Do1099SummaryToolbar(ReportDefType* r) {
    return buildBar(r, k1099SummaryBar);
}
bool Do1099DetailToolbar(ReportDefType* r) {
    return buildBar(r, k1099DetailBar);
}
bool DoAgingToolbar(ReportDefType* r) {
    return buildBar(r, kAgingBar);
}
bool DoCFFToolbar(ReportDefType* r) {
    return buildBar(r, kCFFBar);
}
bool DoCollectToolbar(ReportDefType* r) {
    return buildBar(r, kCollectBar);
}
bool DoTxRptToolbar(ReportDefType* r) {
    // The tax setting is read when the bar is built, so a later change shows only in a bar built
    // after it.
    return buildBar(r, IsIncomeTaxOn() ? kTxRptBar : kTxRptNoTaxBar);
}
bool DoJournalToolbar(ReportDefType* r) {
    return buildBar(r, kJournalBar);
}
bool DoTxToolbarNoCol2Dates(ReportDefType* r) {
    return buildBar(r, kTxTwoDatesBar);
}
bool DoTxToolbarNoColOneDate(ReportDefType* r) {
    return buildBar(r, kTxOneDateBar);
}
bool DoTxToolbarPO(ReportDefType* r) {
    return buildBar(r, kTxPOBar);
}
bool DoMissCheckToolbar(ReportDefType* r) {
    return buildBar(r, kMissCheckBar);
}
bool DoAuditTrailToolbar(ReportDefType* r) {
    return buildBar(r, kAuditTrailBar);
}

// Returns the builder without calling it, or null for a kind with no bar here, so the result needs
// a check before use. The ID lists do not overlap, so the order of the tests has no effect. Kind
// 14, for example, gives DoCollectToolbar and with it resource 17500.
bool (*ReportToolbarFor(int16_t id))(ReportDefType*) {
    const auto in = [id](std::initializer_list<int16_t> ids) { return isOneOf(id, ids); };
    if (in({0, 1, 2, 3, 10, 29, 32, 33, 34, 35, 36, 43, 48, 50, 51, 54, 56, 76, 85, 87, 211}))
        return DoSummaryToolbar;
    if (in({5, 6, 7, 30}))
        return DoSummaryToolbarOneDate;
    if (in({17, 26, 27, 119}))
        return DoSummaryToolbarNoCol;
    if (id == 238)
        return DoSummaryToolbarNoColPref;
    if (id == 22)
        return DoSmryRptToolbar;
    if (in({24, 31, 37, 38, 40, 41, 47, 58, 59}))
        return DoBudgetToolbar;
    if (id == 18)
        return Do1099SummaryToolbar;
    if (id == 39)
        return Do1099DetailToolbar;
    if (in({12, 13, 15, 16}))
        return DoAgingToolbar;
    if (id == 9)
        return DoCFFToolbar;
    if (id == 14)
        return DoCollectToolbar;
    if (in({19, 23, 82, 108, 109, 203, 206, 207, 209, 210}))
        return DoTxRptToolbar;
    if (in({20, 21, 28, 79, 107, 118, 201, 208, 237}))
        return DoJournalToolbar;
    if (in({4,  8,  11, 42, 44, 49, 52, 53, 55, 57, 60, 61, 62, 63, 64,  65,  66,  67,  68,  69,  70, 71,
            72, 73, 77, 78, 80, 81, 83, 86, 88, 89, 90, 93, 96, 97, 115, 116, 204, 205, 232, 233, 249}))
        return DoTxToolbarNoCol2Dates;
    if (in({45, 46, 74, 75, 92}))
        return DoTxToolbarNoColOneDate;
    if (in({91, 112}))
        return DoTxToolbarPO;
    if (id == 25)
        return DoMissCheckToolbar;
    if (id == 84)
        return DoAuditTrailToolbar;
    return nullptr; // 94, 95, 114 and the kinds of other subsystems
}

// Builds the bar through the builder registered for the report's kind. The pointer returned is
// borrowed: the report keeps the bar, and it is gone once report->toolbar is reset.
Toolbar* DoLayoutToolbar(ReportDefType* report) {
    if (!report)
        return nullptr;
    const CreateReportFuncs* kind = RptListGetCopy(report->reportDefType);
    // An unknown kind, a kind without a builder and a failed build all give null.
    if (!kind || !kind->toolbar || !kind->toolbar(report))
        return nullptr;
    return report->toolbar.get();
}

// Keeps the received button and the report's default title in step with receivedFilter. It changes
// texts only, so a caller that flips the filter must request the new report itself.
void SetShowPOMode(ReportDefType* r) {
    if (!r || !r->critEdit)
        return;
    const bool received = r->critEdit->receivedFilter == 1;
    // The filter value 1 picks strings 66 and 68, any other value 67 and 69. The title is set even
    // when the bar has no such button.
    if (r->toolbar && ToolbarValidObjID(r->toolbar.get(), kReceivedButton))
        ToolbarSetObjTitle(r->toolbar.get(), kReceivedButton,
                           GetIndNSString(kTitleStrings, received ? 66 : 67));
    if (r->format)
        r->format->texts[ReportFormat::kDefaultTitleText] =
            FormCutText(GetIndNSString(kTitleStrings, received ? 68 : 69), 79);
}

// Applies isCollapsed as it stands and does not flip it: the collapse box's binding owns that
// field, so another caller has to set it first.
void ToggleExpandMode(ReportDefType* r) {
    if (!r)
        return;
    // One axis is folded, columns or rows according to collapseColumns. A missing tree is skipped,
    // and the regeneration is still requested.
    NodeTreeType* axis = r->collapseColumns ? r->colTree.get() : r->rowTree.get();
    if (axis)
        AxisExpandCollapse(axis, r->isCollapsed, false);
    regenerate(r);
}
