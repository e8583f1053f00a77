/*
 * Keeps open reports current by turning program notices into a regeneration, a redraw or nothing.
 * RptSubscribeNotices ties a forwarder to one report, RptMgrNotifyProc receives its notices and
 * guards against exceptions, and dispatch picks the reaction by notice name and report kind. List
 * notices go on to listNotice, which asks RptUsesEdList whether the report depends on the entry. A
 * balance notice only leaves a mark on the report, which the next list notice consumes, so the
 * order of those two matters.
 */
#include "reports/kinds/ReportNotices.h"
#include "reports/kinds/ListReportDefs.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/DebugLog.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/CustomDict.h"
#include "records/SpecialAccounts.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "reports/output/ReportLayout.h"
#include "transactions/txlist/TCrit.h"

#include <exception>
#include <utility>

namespace {

constexpr int16_t kAccountsList = 1;
constexpr int16_t kItemsList = 3;
constexpr uint8_t kSpecialCashFlowAccount = 5;
constexpr int kCustomLabelBytes = 80;

// Preferences are missing here because the forwarder is created with that name. A name added to
// this table also needs a branch in dispatch, or its notice is ignored.
const QStringView kSubscribed[] = {
    NOTIFY_EDLISTDELETE,          NOTIFY_EDLISTCHANGED,         NOTIFY_EDLISTMERGED,
    NOTIFY_EDLISTCHANGEWASMAJOR,  NOTIFY_BUDGETCHANGED,         NOTIFY_TRANSCHANGED,
    NOTIFY_TRANSLINKCHANGED,      NOTIFY_1099CATEGORYCHANGED,   NOTIFY_SCDTABLECHANGED,
    NOTIFY_CUSTFIELDCHANGED,      NOTIFY_AUDIT_RECORD_ADDED,    NOTIFY_TEJ_TACT_ADDED,
    NOTIFY_TEJ_TACT_MODIFIED,     NOTIFY_TEJ_TACT_DELETING,     NOTIFY_VEHICLE_TRIP_ADDED,
    NOTIFY_VEHICLE_TRIP_MODIFIED, NOTIFY_VEHICLE_TRIP_DELETING, NOTIFY_ACCNTBALCHANGED,
};

// The first flag asks for the full regeneration; RptPrefsChanged and RptCustomFieldsChanged also
// post with it false.
void regenerate(ReportDefType* report) {
    PostRegenReport(report, true, false);
}

// Transaction-style classes show names and items by their current texts: a change is a redraw.
bool redrawsOnListChange(const ReportDefType* report) {
    switch (report->reportClass) {
    case 0:
    case 5:
    case 8:
    case 9:
    case 10:
    case 13:
        return true;
    default:
        return false;
    }
}

void redraw(ReportDefType* report) {
    if (report->tree && report->tree->view)
        RepViewInvalidate(static_cast<Report*>(report->tree->view));
}

// An axis view of 0 covers the whole list, and an old view of 0 means the view is unknown, so both
// match. Otherwise the old and the new view are tested: an axis on view 2 is affected by an entry
// going from 2 to 5 or from 5 to 2, but not from 5 to 6.
bool axisUses(const NodeTreeType* axis, int16_t listId, int16_t before, int16_t after) {
    return axis && axis->listId == listId &&
           (before == 0 || axis->listView == 0 || axis->listView == before || axis->listView == after);
}

// An unknown record or old view counts as used, as does a move into or out of views 1, 2, 6 and 7.
// Any other account matters only if it is the special cash flow account: record 12 staying in view
// 3 counts only when that lookup returns 12.
bool cashForecastUsesAccount(int16_t before, int16_t after, uint16_t recNum) {
    if (recNum == 0 || before == 0 || before == 1 || before == 2 || before == 6 || before == 7 ||
        after == 1 || after == 2 || after == 6 || after == 7)
        return true;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc && FindSpecialAccnt(doc->connection(), kSpecialCashFlowAccount, false) == recNum;
}

void listNotice(ReportDefType* report, const TFNotice& notice, int number) {
    intptr_t dat1 = 0, dat2 = 0;
    GetNotifyParms(notice, &dat1, &dat2);
    // The first parameter packs the list id in its low 16 bits and the record number in the next
    // 16: 0x00070001 is record 7 of list 1. The second may be null, and both views then read as 0,
    // which the tests below take as unknown.
    const auto listId = int16_t(dat1 & 0xFFFF);
    const auto recNum = uint16_t((uint32_t(dat1) >> 16) & 0xFFFF);
    const auto* change = reinterpret_cast<const EdListChangeNotify*>(dat2);
    const int16_t before = change ? int16_t(change->oldView) : int16_t(0);
    const int16_t after = change ? int16_t(change->newView) : int16_t(0);
    // A recording moved the account's balance and nothing else: its lines reach the report through the
    // report's own lists, so the layout stays as it is.
    const int16_t moved = std::exchange(report->balanceMovedAccount, int16_t(0));
    if (notice.name == NOTIFY_EDLISTCHANGED && listId == kAccountsList && moved != 0 && moved == recNum &&
        change && change->kind == 0 && change->oldParent == change->newParent)
        return;
    if (notice.name == NOTIFY_EDLISTMERGED) {
        if (redrawsOnListChange(report))
            redraw(report);
        return;
    }
    // A list report's live list follows its own entries; the other lists only reach its lines' texts.
    if (report->reportClass == kListReportClass) {
        redraw(report);
        return;
    }
    // Regeneration takes precedence, as it covers the redraw. A deleted entry the report does not
    // use needs neither; only a change can alter texts that are still shown.
    if (RptUsesEdList(report, number, listId, before, after, recNum))
        regenerate(report);
    else if (notice.name == NOTIFY_EDLISTCHANGED && redrawsOnListChange(report))
        redraw(report);
}

void dispatch(ReportDefType* report, const TFNotice& notice) {
    const QString& name = notice.name;
    if (name == NOTIFY_PREFSCHANGED) {
        intptr_t dat1 = 0, dat2 = 0;
        GetNotifyParms(notice, &dat1, &dat2);
        RptPrefsChanged(report, reinterpret_cast<const Prefs*>(dat1), reinterpret_cast<const Prefs*>(dat2));
    } else if (name == NOTIFY_EDLISTDELETE || name == NOTIFY_EDLISTCHANGED || name == NOTIFY_EDLISTMERGED) {
        listNotice(report, notice, GetNotifyEnum(notice));
    } else if (name == NOTIFY_ACCNTBALCHANGED) {
        // Nothing is redrawn yet; the account is remembered for listNotice to compare with the
        // next list notice.
        intptr_t dat1 = 0;
        GetNotifyParms(notice, &dat1, nullptr);
        report->balanceMovedAccount = int16_t(dat1);
    } else if (name == NOTIFY_EDLISTCHANGEWASMAJOR) {
        regenerate(report);
    } else if (name == NOTIFY_BUDGETCHANGED) {
        // Only class 1 reports that show budget columns or are limited to budgeted rows depend on
        // budgets.
        if (report->reportClass == 1 && (report->compareCols.budget || report->withBudgetsOnly))
            regenerate(report);
    } else if (name == NOTIFY_TRANSCHANGED || name == NOTIFY_AUDIT_RECORD_ADDED) {
        if (report->reportClass == 5)
            regenerate(report);
    } else if (name == NOTIFY_TRANSLINKCHANGED) {
        if (report->reportClass == 9 || report->reportClass == 10)
            regenerate(report);
    } else if (name == NOTIFY_1099CATEGORYCHANGED) {
        if (report->colAxis == 72)
            regenerate(report);
    } else if (name == NOTIFY_SCDTABLECHANGED) {
        if (report->colAxis == 71 || report->colAxis == 73)
            regenerate(report);
    } else if (name == NOTIFY_CUSTFIELDCHANGED) {
        RptCustomFieldsChanged(report);
    } else if (name == NOTIFY_TEJ_TACT_ADDED || name == NOTIFY_TEJ_TACT_MODIFIED ||
               name == NOTIFY_TEJ_TACT_DELETING) {
        if (report->reportDefType >= 120 && report->reportDefType <= 199)
            regenerate(report);
    } else if (name == NOTIFY_VEHICLE_TRIP_ADDED || name == NOTIFY_VEHICLE_TRIP_MODIFIED ||
               name == NOTIFY_VEHICLE_TRIP_DELETING) {
        if (report->reportDefType >= 250 && report->reportDefType <= 253)
            regenerate(report);
    }
}

} // namespace

void RptSubscribeNotices(ReportDefType* report) {
    if (!report)
        return;
    // The report travels as a raw pointer and comes back as refCon, where RptMgrNotifyProc checks
    // its destroyed flag before using it.
    report->notifier = NotificationForwarder::newWithParms(&RptMgrNotifyProc, NOTIFY_PREFSCHANGED, report);
    if (!report->notifier)
        return;
    for (QStringView name : kSubscribed)
        report->notifier->addNotification(name);
}

void RptMgrNotifyProc(const TFNotice& notice, void* refCon) {
    auto* report = static_cast<ReportDefType*>(refCon);
    if (!report || report->destroyed)
        return;
    try {
        dispatch(report, notice);
    } catch (const std::exception& e) {
        // A notice must not take the program down; the report cannot be trusted any more.
        DebugNSPrint(
            QStringLiteral("Report notice %1 failed: %2\n").arg(notice.name, QLatin1String(e.what())));
        RptFailedAtEntry(report);
    } catch (...) {
        DebugNSPrint(QStringLiteral("Report notice %1 failed\n").arg(notice.name));
        RptFailedAtEntry(report);
    }
}

bool RptUsesEdList(ReportDefType* report, int, int16_t listId, int16_t before, int16_t after,
                   uint16_t recNum) {
    if (!report)
        return false;
    if (axisUses(report->rowTree.get(), listId, before, after) ||
        axisUses(report->colTree.get(), listId, before, after))
        return true;
    // For types 9 and 17 the special list decides alone: once the axes do not match, these tests
    // return without consulting the filters.
    if (report->reportDefType == 9 && listId == kAccountsList)
        return cashForecastUsesAccount(before, after, recNum);
    if (report->reportDefType == 17 && listId == kItemsList)
        return recNum == 0 || before == 0 || before == 10 || before == 11 || after == 10 || after == 11;
    return report->critEdit && CritEditUsesEdList(*report->critEdit, listId, before, after);
}

bool RptPrefsChanged(ReportDefType* report, const Prefs* before, const Prefs* after) {
    if (!report || !before || !after)
        return false;
    // A report with an empty first format text follows the default format, so it must react when
    // that default changes. A difference in case alone does not count. This by itself posts a
    // regeneration that is not full.
    const bool recalc = report->format && report->format->texts[0].isEmpty() &&
                        before->defaultRptFormat().texts[0].compare(after->defaultRptFormat().texts[0],
                                                                    Qt::CaseInsensitive) != 0;
    bool full = false;
    if (before->taxAppMeth() != after->taxAppMeth()) {
        full = full || report->basis == 1;
        if (report->reportDefType == 17) {
            // Type 17 takes its basis from the preference, 1 for method 0 and 0 otherwise, and it
            // must be stored before the regeneration is posted. Other reports keep their basis and
            // regenerate only when it is 1.
            report->basis = after->taxAppMeth() == 0 ? 1 : 0;
            full = true;
        }
    }
    // Type 26 regenerates on every preferences notice, whichever setting changed.
    if (report->reportDefType == 26)
        full = true;
    if (before->fiscalBegin() != after->fiscalBegin() && report->calendarType == kDateCritFiscal)
        full = true;
    if (report->specificsKind == 3 && before->ageFromTxDate() != after->ageFromTxDate())
        full = true;
    if (before->taxBegin() != after->taxBegin() && report->calendarType == kDateCritIncomeTax)
        full = true;
    if ((report->reportDefType == 119 || report->reportDefType == 201) &&
        before->incomeTaxForm() != after->incomeTaxForm())
        full = true;
    if (before->rptAccntShow() != after->rptAccntShow()) {
        // The report holds its own copy of this setting, so it is renewed before the regeneration.
        report->rptAccntShow = after->rptAccntShow();
        full = true;
    }
    if (!recalc && !full)
        return false;
    PostRegenReport(report, full, false);
    return true;
}

void RptCustomFieldsChanged(ReportDefType* report) {
    if (!report || !report->transDict)
        return;
    // k counts custom-field entries only and serves as the index into the custom dictionary. With
    // entries name, custom, amount, custom, the two custom ones get 0 and 1.
    int k = 0;
    for (TransDictEntry& e : report->transDict->entries) {
        if (!e.customField)
            continue;
        if (CustomDictIndexInUse(k, 0) >= 0) {
            char label[kCustomLabelBytes] = {};
            CustomDictGetLabelDirectIndex(label, sizeof label, k);
            if (report->tree && report->tree->strings) {
                // The label joins the view's row strings, which go with the view.
                auto* view = static_cast<Report*>(report->tree->view);
                uint16_t spare = 0;
                e.title = report->tree->strings->AddString(view ? &view->hRowStrings : &spare, label);
            }
            e.unavailable = false;
        } else {
            e.unavailable = true;
            // A field that goes out of use is hidden as well. When it comes back only the
            // unavailable flag is cleared, so the column stays hidden until something else shows
            // it.
            e.visible = false;
        }
        // Advances for unavailable fields too; otherwise every later column would take its
        // neighbour's label.
        ++k;
    }
    PostRegenReport(report, false, false);
}
