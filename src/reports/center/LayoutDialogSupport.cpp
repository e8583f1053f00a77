/*
 * Helpers that dialogs call around a modal form: a pick list is fetched and worded, the form runs
 * until its button answers, and the others act on its objects while it is open. Nothing is kept
 * between calls; the edit record behind `data` carries the state. Object ids a form lacks are
 * skipped, so one caller can serve differing layouts.
 */
#include "reports/center/LayoutDialogSupport.h"

#include "core/values/DateRanges.h"
#include "forms/PickList.h"
#include "reports/engine/ReportUtil.h"

namespace layoutdialog {

std::shared_ptr<PickList> DatePick(int16_t resID, int16_t calendarType) {
    std::shared_ptr<PickList> pick(RptUtilGetPick(resID));
    if (pick)
        SetCalendarTypeString(pick.get(), calendarType);
    return pick;
}

int32_t RunDialog(int16_t formID, int16_t positions, FormWinProc proc, FormDataRef data, void* refCon,
                  TFWindowRef parent, FormBuildArgs args) {
    // Stays 0 unless the form window writes its answer here, so the local must outlive the modal
    // run.
    int32_t result = 0;
    if (positions != 0)
        FormWinMultiPosCreate(nullptr, formID, positions, std::move(proc), data, 0, parent, 0, 0, refCon,
                              true, &result, std::move(args));
    else
        FormWinCreate(nullptr, formID, std::move(proc), data, 0, parent, 0, 0, refCon, true, &result,
                      std::move(args));
    return result;
}

bool Has(FormWinType* dialog, int16_t id) {
    return FormWinValidObjID(dialog, id);
}

void EnableIf(FormWinType* dialog, bool on, std::initializer_list<int16_t> ids) {
    for (int16_t id : ids) {
        if (!Has(dialog, id))
            continue;
        if (on) {
            FormWinEnableObj(dialog, id);
        } else {
            FormWinDisableObj(dialog, id);
            FormWinRefreshObj(dialog, id);
        }
    }
}

void RefreshIf(FormWinType* dialog, int16_t id) {
    if (Has(dialog, id))
        FormWinRefreshObj(dialog, id);
}

void DatesTyped(FormWinType* dialog, DateCritType& dates, int16_t popID) {
    // The code is set before the redraw, since the pop-up shows it.
    dates.code = kCustomRange;
    RefreshIf(dialog, popID);
}

void FormatDateFields(FormWinType* dialog, int16_t fromID, int16_t toID) {
    for (int16_t obj : {fromID, toID})
        if (Has(dialog, obj))
            FormWinSetObjFormat(dialog, obj, kDateDisplayFormat);
}

void ExpandDates(FormWinType* dialog, DateCritType& dates, int16_t fromID, int16_t toID) {
    ExpandDateCrit(&dates);
    // -1 takes the place of a date field the form does not have.
    FODateRangeRefresh(FormWinGetMgr(dialog), Has(dialog, fromID) ? fromID : int16_t(-1),
                       Has(dialog, toID) ? toID : int16_t(-1));
}

} // namespace layoutdialog
