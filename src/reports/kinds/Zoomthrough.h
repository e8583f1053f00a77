#pragma once

// Drill-down from a report cell or line (a summary cell opens the transaction report behind it, a
// transaction line its form or register) and the quick reports opened for one list entry. Main thread
// only.

#include "reports/engine/ReportDef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class EdListType;
struct EdListCritType;

void RptZoomthrough(ReportDefType* report, long row, long col, long subCol, long line);
void SummaryReportZT(ReportDefType* report, long row, long col, long subCol);
void TxReportZT(ReportDefType* report, long row, long line);
// The criteria of the clicked nodes joined with the report's own filters; none when a node refuses.
std::unique_ptr<TCritEditType> SetZTCrit(TCritEditType* criteria, ReportDefType* report, long row, long col,
                                         long subCol, int16_t* reportID);
int32_t CustomZTCrit(TCritEditType* criteria, ReportDefType* report, long row, long col, long subCol,
                     int16_t* reportID);
std::unique_ptr<TCritEditType> AndTheCrit(const TCritEditType* a, const TCritEditType* b);

// What drill-down and quick reports open. The program's own by default; tests record instead.
struct ZoomTargets {
    std::function<TFWindowRef(int16_t reportID, const DateCritType* dates, const TCritEditType* criteria,
                              ReportDefType* parent)>
        openReport;
    std::function<void(uint32_t lineRecNum)> openTransaction;
};
ZoomTargets& ZoomOpens();

// ---- Quick reports of one list entry ----
inline constexpr int16_t kGlanceListChooses = 23;
bool FillInGRCrit(TCritEditType* criteria, int16_t registerAccount, EdListType* list, int16_t entry,
                  int16_t* reportID, bool balance);
void RptGlance(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry);
TFWindowRef RptGlance2(int16_t reportID, TCritEditType* criteria);
// With a list criterion that replaces the names criterion (names list) or the accounts criterion
// (accounts list); other lists ignore it.
void RptGlance3(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry,
                const EdListCritType* listCrit);
void RptGlanceBal(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry,
                  const EdListCritType* listCrit);
// As RptGlance3 with the dates given (all dates for none).
TFWindowRef RptGlance4(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry,
                       const EdListCritType* listCrit, const DateCritType* range);
// A vendor's open purchase orders; a customer's active estimates.
void RptGlanceOpenPOs(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry);
void RptGlanceActiveEstimates(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry);
// Several chosen entries of one list in one report.
void RptGlanceEntries(int16_t listId, const std::vector<int16_t>& entries);

// Fills the register's, the transaction forms' and the drill-down hooks; part of the report module's start.
void InstallZoomthrough();

inline constexpr int16_t kWarnAuditHistory = 4;
inline constexpr int16_t kWarnNoLines = 5;
inline constexpr int16_t kWarnForecastDelay = 6;
