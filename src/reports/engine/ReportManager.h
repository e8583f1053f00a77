#pragma once

// The road from a request for a report id to a generated report and back: the record and its essentials,
// the kind's creator, dates and filters laid over it, the filter bar, generation through the report
// class's procedure, the window and view, the recent-reports list, regeneration in place, the pending
// recalculation and teardown. The window and view steps go through ReportWindowing, which the report
// window fills in. Main thread only.

#include "reports/engine/ReportDef.h"

#include <QVariantMap>

#include <functional>

// What creation and regeneration ask of the report window and its view.
class ReportWindowing {
public:
    virtual ~ReportWindowing() = default;
    // Makes the report's window (report->window); false when none could be had.
    virtual bool createWindow(ReportDefType* report, int16_t windowNum, const QString& title,
                              bool hidden) = 0;
    // Makes the view and shows the window when asked; on failure the report is already destroyed.
    virtual bool createViewer(ReportDefType* report, bool show) = 0;
    // The window's button bar.
    virtual void createButtonBar(ReportDefType* report) = 0;
    // Lays the view out again after a regeneration; false when that failed.
    virtual bool reLayout(ReportDefType* report) = 0;
    // Recalculates totals, reformats, lays out and refills the view without repopulating cells.
    virtual void refresh(ReportDefType* report, bool rebuildRows) = 0;
    virtual void autoPosition(ReportDefType* report) = 0;
    virtual void redraw(ReportDefType* report) = 0;
    virtual void updateInspectors(ReportDefType* report) = 0;
    // Disposes of the window; its window procedure frees the report.
    virtual void disposeWindow(ReportDefType* report) = 0;
    // Closes the report inspectors when no report window is left.
    virtual void closeInspectorsIfNoReports() = 0;
    // The preferences checker looks at the report's preferences.
    virtual void checkReportPrefs(ReportDefType* report) = 0;
};
// Not owned; nullptr removes it (then no report can be shown).
void SetReportWindowing(ReportWindowing* windowing);
ReportWindowing* reportWindowing();

// What the recent-reports list reads: the report descriptions and the open company's UUID. The program's
// own by default; tests install theirs.
struct RecentReportsSource {
    std::function<QVariantMap()> descriptions;
    std::function<QString()> companyUUID;
};
RecentReportsSource& RecentReports();
inline constexpr int kReportRecentsMenuLength = 10;
// Puts the description key of the first description that names the report id at the head of the current
// user's list for the company (an entry already there keeps its place); nothing when none names it.
void RememberRecentReport(int16_t reportID);

// The recalculation steps of the report classes (each class fills its own at the module's start); an
// empty step does nothing.
struct ReportRecalcSteps {
    std::function<void(ReportDefType*)> txRecalcDone;
    std::function<void(ReportDefType*)> summaryRecalcStart;
    std::function<bool(ReportDefType*)> summaryRecalcDone; // true: rebuild the rows
    std::function<void(ReportDefType*)> fixupDRCRColsStop;
    std::function<void(ReportDefType*)> cffRecalcDone;
    std::function<void(ReportDefType*)> auditTrailRecalcDone;
};
ReportRecalcSteps& RecalcSteps();
// The render callback of a report class that has none of its own; the module start fills it.
ReportRenderProc& DefaultRenderCallBack();

// The entries.
TFWindowRef CreateStdReport(int16_t reportID, const DateCritType* dates, const TCritEditType* filters,
                            bool hidden, ReportDefType* parent, bool modifyOnOpen);
ReportDefType* RptCreateHReport(int16_t reportID, int16_t windowNum, const DateCritType* dates,
                                const TCritEditType* filters, ReportDefType* parent, bool hidden,
                                bool modifyOnOpen, const QString& title);
bool CreateNewReport(ReportDefType* report, int16_t reportID, const QString& title, const DateCritType* dates,
                     const TCritEditType* filters, ReportDefType* parent);
bool RptDoReport(ReportDefType* report);
bool GenReport(ReportDefType* report);
bool RptReGen(ReportDefType* report);
void HandleRptRegenMsg(ReportDefType* report);
void DestroyReportInternals(ReportDefType* report, bool withDict);
void RptDestroy(ReportDefType* report);
// A step that threw at an entry (a callback, a notice, a window message): the user is warned that the
// report could not be made, and its window closes on a later turn; the program goes on.
void RptFailedAtEntry(ReportDefType* report);
bool RptMgrAllocReportEssentials(ReportDefType* report);
void RptMgrFreeReportEssentials(ReportDefType* report);
void RptFillOutFormat(ReportFormat* format);

// Set while a generation runs; a report message that arrives then waits for a later turn.
bool RptGenerationRunning();

// The summary report procedure and its steps.
int32_t SummaryRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
bool CreateSummaryReport(Tree* tree, ReportDefType* report);
bool CreateSmryRpt(Tree* tree, ReportDefType* report);
void SetSubColAxis(ReportDefType* report);

// Axis dispatch.
int32_t FindTxInAxis(NodeTreeType* tree, const Target* line, unsigned long lineRecNum, const Master* header,
                     bool* again);
bool SetZTForAxis(TCritEditType* crit, NodeTreeType* tree, long index);
void SetTCritForAxis(NodeTreeType* tree, TCritType* crit);

// After the totals: a collapsed parent standing for the same entry as a child of it, none of whose
// children holds a line, shows that child's row of cells.
void FixupRowParents(ReportDefType* report);

// Column dictionary memory of transaction-style reports.
void MemorizeTxDict(ReportDefType* report);
void RecallTxDict(ReportDefType* report);

// The kinds of the reverse-sign rule: 1 for account types 5-10 and 13, 2 for 11, 12 and 14, else 0.
int16_t FlipForAccnt(int16_t accountType);
// The reverse-sign flag the filters give a report, with the account and item types looked up through
// the two functions.
bool ReverseSignFromFilters(const TCritEditType& filters, int16_t accntFixedCount, int16_t itemFixedCount,
                            const std::function<int16_t(int16_t)>& accountType,
                            const std::function<int16_t(int16_t)>& itemType);
// Whether the format reverses the signs of the nodes whose sign follows it (its reverse-sign flag).
bool RptFormatReversesSign(const ReportFormat* format);

// The narrow start of a report record for its kind: report id, new filters, the kind's creator; and its
// finish step.
bool RepDefCreate(ReportDefType* report, int16_t reportID, ReportDefType* parent);
bool RptFinishCreate(ReportDefType* report);

inline constexpr int16_t kBadDefinitionClass = 338;
