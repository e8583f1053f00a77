#pragma once

// What program notices do to an open report: a changed preference, list entry, budget, custom field or
// audit record leaves it alone, redraws it, or asks for a recalculation or a regeneration, always
// through PostRegenReport, so that a burst of notices costs one regeneration. Main thread only.

#include "reports/engine/ReportDef.h"

class Prefs;
struct TFNotice;

// Makes the report's subscription (its notifier) to every notice a report listens to.
void RptSubscribeNotices(ReportDefType* report);
// The subscription's procedure; the reference value is the report. Catches what its steps throw.
void RptMgrNotifyProc(const TFNotice& notice, void* report);
// Whether a change to the entry of list listId (views before and after) can change the report.
bool RptUsesEdList(ReportDefType* report, int notice, int16_t listId, int16_t before, int16_t after,
                   uint16_t recNum);
// The preference rules: asks for a regeneration or recalculation when the change matters; true when it
// asked.
bool RptPrefsChanged(ReportDefType* report, const Prefs* before, const Prefs* after);
// The custom-field rule: columns of fields no longer in use are hidden and unavailable, the others take
// their labels; then a recalculation.
void RptCustomFieldsChanged(ReportDefType* report);
