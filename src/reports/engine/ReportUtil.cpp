/*
 * Supports report windows and their settings: it maps axis kinds to period functions, checks axes
 * against filters, words calendar types, moves a date range one period back and schedules
 * rebuilds. RptPrevPeriod takes its arithmetic from the gDateFuncs row that RptAxisToDateFunc
 * picks. For rebuilds, a change can wait in regenOnFocusExit until SetViewerFocus or RptStabalize
 * picks it up; PostRegenReport then records what is due in needsRegen or needsRecalc.
 */
#include "reports/engine/ReportUtil.h"

#include "app/document/WinGlue.h"
#include "controls/LegacyToolbar.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "forms/PickList.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportPeriods.h"
#include "transactions/txlist/TCrit.h"

#include <cstring>

namespace {

constexpr int16_t kReportWarnings = 25000;
constexpr int16_t kCalendarWords = 12200;
constexpr int kTextBytes = 1023;

// Set while SetViewerFocus runs, so that a call made from inside it returns at once. It is shared
// by all reports.
bool settingFocus = false;

bool isPeriodKind(int16_t k) {
    // Kinds 26 to 33 stand for the same periods as 1 to 8, numbered 25 higher.
    return (k >= 1 && k <= 8) || (k >= 26 && k <= 33);
}

int32_t dayDiff(DateType a, DateType b) {
    return DateMinusDate(a, b);
}

bool isLastOfMonth(DateType d) {
    return d.GetDay() == DaysInMonth(d.GetMonth(), d.GetYear());
}

DateType lastOfItsMonth(DateType d) {
    d.SetDay(DaysInMonth(d.GetMonth(), d.GetYear()));
    return d;
}

// The start of the earlier stretch for half-month, month, quarter and year axes.
DateType prevStartByHalfMonths(int16_t colAxis, DateType f0, DateType s0, DateType from) {
    const DateFuncs& h = gDateFuncs[4];
    from = h.fromNum(h.toNum(from) + h.toNum(f0) - h.toNum(s0), false);
    const int day = f0.GetDay();
    if (day == 15) {
        // On a half-month axis the 15th is the last day of its half, so it must land on the last
        // day of the earlier half: 15 May goes to 30 April.
        if (colAxis == 5 && from.GetDay() > 15)
            return lastOfItsMonth(from);
        from.SetDay(15);
        return from;
    }
    if (isLastOfMonth(f0)) {
        // The reverse case: 31 May ends the second half, so the start moves to 15 May.
        if (colAxis == 5 && from.GetDay() < 16) {
            from.SetDay(15);
            return from;
        }
        return lastOfItsMonth(from);
    }
    if (day == 1 || day == 16)
        return from;
    // Any other day keeps its distance from the start of its half: 20 May is 4 days in, and 16
    // April becomes 20 April. The result is held before the half that contains the old start.
    const DateType x = h.fromNum(h.toNum(f0), false);
    from = DateAdd(from, dayDiff(f0, x));
    if (from >= x)
        from = DateSub(x, 1);
    return from;
}

} // namespace

bool AxisIsDateFunc(int16_t axisKind) {
    return isPeriodKind(axisKind);
}

// Returns a row of gDateFuncs, one below the kind: 27 becomes 2 and gives row 1. Calendar type 0
// swaps the fiscal quarter and year for rows 8 and 9. A kind that is no period is reported and
// gets row 0.
int16_t RptAxisToDateFunc(const ReportDefType* report, int16_t k) {
    if (!isPeriodKind(k)) {
        ErrorHandler("Code/reports/rptutil", 94, kNotAPeriodAxis, k, 1);
        return 0;
    }
    const int16_t kind = k >= 26 ? int16_t(k - 25) : k;
    if (report && report->calendarType == 0) {
        if (kind == 7)
            return 8;
        if (kind == 8)
            return 9;
    }
    return int16_t(kind - 1);
}

bool ReportTypeUsesTxDict(uint8_t c) {
    switch (c) {
    case 0:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
        return true;
    default:
        return false;
    }
}

// True means the caller may go on. Only the first mismatch is raised, even when both axes have
// one; without confirm it simply fails, otherwise the user's answer decides.
bool RptCheckAxisAndFilter(int16_t row, int16_t col, const TCritEditType* filters, bool confirm,
                           TFWindowRef window) {
    if (!filters)
        return true;
    auto either = [&](std::initializer_list<int16_t> kinds) {
        for (int16_t k : kinds) {
            if (row == k || col == k)
                return true;
        }
        return false;
    };
    int32_t index = 0;
    if (either({9, 10}) && !AccntCritInCrit(*filters, 16))
        index = 19;
    else if (either({11}) && !AccntCritInCrit(*filters, 24))
        index = 20;
    else if (either({13, 14}) && !NameCritInCrit(*filters, 0))
        index = 21;
    else if (either({15, 16}) && !NameCritInCrit(*filters, 1))
        index = 22;
    else if (either({17, 74}) && !NameCritInCrit(*filters, 2))
        index = 23;
    if (index == 0)
        return true;
    return confirm && ConfirmMsg(kReportWarnings, 1, index, window);
}

void SetCalendarTypeString(PickList* list, int16_t calendarType) {
    if (!list)
        return;
    const int16_t group = calendarType == 0   ? 12301
                          : calendarType == 2 ? 12303
                          : calendarType == 3 ? 12302
                                              : 12300;
    // The text is looked up by item id, not by position, so the items may stand in any order.
    for (uint16_t i = 0; i < list->GetItemCount(); ++i)
        list->SetNthItemText(int16_t(i), GetIndNSString(group, uint16_t(list->GetItemID(int16_t(i)))));
}

QString InsertCalendarTypeWord(const QString& text, int16_t calendarType) {
    auto cut = [](QByteArray bytes) {
        if (bytes.size() > kTextBytes)
            bytes.truncate(kTextBytes);
        return bytes;
    };
    const QByteArray item = cut(text.toUtf8());
    const QByteArray w1 =
        QByteArray(GetIndStringPtr(kCalendarWords, 1) ? GetIndStringPtr(kCalendarWords, 1) : "");
    const QByteArray w2 =
        QByteArray(GetIndStringPtr(kCalendarWords, 2) ? GetIndStringPtr(kCalendarWords, 2) : "");
    const uint16_t which = calendarType == 3 ? 5 : calendarType == 0 ? 4 : 3;
    const char* insert = GetIndStringPtr(kCalendarWords, which);
    // The second word is tried first and the first word only if that is not found. An empty word
    // is skipped because a search for it would match at position 0. The calendar word goes in
    // front of the match.
    qsizetype at = w2.isEmpty() ? -1 : item.indexOf(w2);
    if (at < 0)
        at = w1.isEmpty() ? -1 : item.indexOf(w1);
    if (at < 0)
        return QString::fromUtf8(item);
    QByteArray out = item.left(at);
    out += insert ? insert : "";
    out += item.mid(at);
    return QString::fromUtf8(cut(out));
}

void InsertCalendarTypeString(PickList* list, int16_t calendarType) {
    if (!list)
        return;
    for (uint16_t i = 0; i < list->GetItemCount(); ++i)
        list->SetNthItemText(int16_t(i),
                             InsertCalendarTypeWord(list->GetNthItemText(int16_t(i)), calendarType));
}

std::unique_ptr<PickList> RptUtilGetPick(int16_t resID) {
    return PickList::IDLoadResource(resID);
}

void SetDateInRptCrit(ReportDefType* report, const DateCritType& dates) {
    if (!report || !report->critEdit)
        return;
    TCritEditType& crit = *report->critEdit;
    if (report->filterByDueDate) {
        crit.dueRange = dates;
        // The dates now apply to the due date, so the transaction date range is emptied; otherwise
        // both would restrict the report.
        crit.dateRange.code = 0;
        crit.dateRange.from = DateType();
        crit.dateRange.to = DateType();
    } else {
        crit.dateRange = dates;
    }
    crit.modRange = report->modDateCrit;
}

DateType RptAgingDate(const ReportDefType* report) {
    // An open end, stored as the highest date, is no use for counting days, so today is taken
    // instead.
    if (report && report->dateCrit.code != 0 && LegalDate(report->dateCrit.to, false) &&
        report->dateCrit.to != HighDate())
        return report->dateCrit.to;
    return GetSystemDate();
}

void RptPrevPeriod(const ReportDefType* report, DateType* from, DateType* to) {
    if (!report || !from || !to)
        return;
    const int16_t colAxis = report->colAxis;
    if (!isPeriodKind(colAxis)) {
        GenericPrevPeriod(from, to);
        return;
    }
    const DateFuncs& r = gDateFuncs[RptAxisToDateFunc(report, colAxis)];
    const DateFuncs& h = gDateFuncs[4];
    const bool byHalfMonths = colAxis >= 5 && colAxis <= 8;
    // The old ends are kept because from and to are overwritten at once, and the later steps
    // measure against the old ones.
    const DateType f0 = *from, t0 = *to;
    r.prev(from, false);
    r.prev(to, true);
    DateType prevOfF0 = f0;
    r.prev(&prevOfF0, true);
    const DateType s0 = r.fromNum(r.toNum(f0), false);
    // A start on the first day of its period is already right after prev. Any other start keeps
    // its distance into the period but may not pass the last day of the period before the old
    // start.
    if (f0 != s0) {
        if (byHalfMonths) {
            *from = prevStartByHalfMonths(colAxis, f0, s0, *from);
        } else {
            *from = DateAdd(*from, dayDiff(f0, s0));
            if (*from > prevOfF0)
                *from = prevOfF0;
        }
    }
    const DateType e0 = r.fromNum(r.toNum(t0), true);
    if (t0 == e0)
        return;
    // Ends on the 15th or the last of a month move by half months, not days: on a month axis 15
    // May is one half before 31 May, so 30 April becomes 15 April.
    if (byHalfMonths && (t0.GetDay() == 15 || isLastOfMonth(t0))) {
        *to = h.fromNum(h.toNum(*to) + h.toNum(t0) - h.toNum(e0), true);
        return;
    }
    DateType f = f0, n = *from;
    DateType prevOfT0 = t0;
    r.prev(&prevOfT0, true);
    // Only the stretch from the last day of the previous period is measured, so month lengths
    // earlier in the range don't matter. On a month axis, 1 January to 20 May counts 20 days from
    // 30 April and adds them to 31 March, giving 20 April.
    if (byHalfMonths) {
        const DateType p = prevOfT0;
        if (f0 < p)
            f = p;
        DateType p2 = p;
        r.prev(&p2, true);
        if (n < p2)
            n = p2;
    }
    *to = DateAdd(n, dayDiff(t0, f));
    // A shorter period can be overrun: 1 to 30 March gives 1 February plus 29 days, which is held
    // at the last day of February.
    if (*to > prevOfT0)
        *to = prevOfT0;
}

void PostRegenReport(ReportDefType* report, bool full, bool now) {
    if (!report)
        return;
    if (now) {
        report->needsRegen = true;
        HandleRptRegenMsg(report);
        return;
    }
    // One message serves all requests made while a flag is set. The test must come before the
    // flags are set below, or no message would ever be sent.
    if (!report->needsRegen && !report->needsRecalc)
        SendTFWindowsMessage(false, report->window, kWMRegenerate, 0, 0, true);
    if (full)
        report->needsRegen = true;
    else
        report->needsRecalc = true;
}

ViewerFocus SetViewerFocus(ReportDefType* report, ViewerFocus focus) {
    if (settingFocus)
        return 0;
    settingFocus = true;
    if (report) {
        const ViewerFocus current = report->viewerFocus;
        // Focus 1 is handled even when it is already current. Leaving focus 2 needs the toolbar's
        // consent; if ToolbarExit returns 0, the focus and any waiting rebuild stay as they are.
        if ((focus == 1 || focus != current) &&
            (current != 2 || !report->toolbar || ToolbarExit(report->toolbar.get()) != 0)) {
            if (report->regenOnFocusExit) {
                report->regenOnFocusExit = false;
                PostRegenReport(report, true, false);
            }
            report->viewerFocus = focus;
        }
    }
    settingFocus = false;
    return 0;
}

bool RptStabalize(ReportDefType* report) {
    if (!report)
        return false;
    // The toolbar's current entry has to be accepted before the rebuild; if it is refused,
    // regenOnFocusExit stays set for a later try.
    if (report->toolbar && !ToolbarValidateCurObj(report->toolbar.get()))
        return false;
    if (!report->regenOnFocusExit)
        return true;
    report->regenOnFocusExit = false;
    return RptReGen(report);
}

// A report marked destroyed counts as none, so callers need only test for null.
ReportDefType* RptLiveReport(Tree* tree) {
    return tree && tree->report && !tree->report->destroyed ? tree->report : nullptr;
}

int32_t AnswerTransDict(Tree* tree, ReportDefType* report, intptr_t a,
                        void (*addTitles)(Tree* tree, ReportDefType* report)) {
    if (!report)
        return 0;
    RecallTxDict(report);
    addTitles(tree, report);
    // The caller passes the address of a TransDict pointer as an integer. The dictionary still
    // belongs to the report, so the caller must not free it.
    if (auto** out = reinterpret_cast<TransDict**>(a))
        *out = report->transDict.get();
    return 0;
}

void RptClearShiftedPeriods(ReportDefType* report) {
    for (NodeTreeType* t : {report->rowTree.get(), report->colTree.get(), report->subColTree.get()})
        if (t)
            t->shiftedPeriods = 0;
}

bool RptDateComplete(DateType d) {
    return d.GetDay() && d.GetMonth() && d.GetYear();
}
