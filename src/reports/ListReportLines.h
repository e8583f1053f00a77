#pragma once

// The lines of a list report: the live sub-list of the entries that pass the report's checks (kept in
// report order by the list engine, each change asking the report for a refresh), the row axis with its one
// total node, the line callback of line style 11 and the fill function of each kind, the memorized column
// set's refresh and recall, and the two dialogs the engine opens (modify report, filters). Main thread only.

#include "reports/ReportDef.h"
#include "reports/ReportDraw.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class EdListItemHdrType;
class ElfList;
struct TransFill;

// The entries a list report shows, in report order.
class ListReportDataList {
public:
    explicit ListReportDataList(ListReportDefType* report);
    ~ListReportDataList();
    ListReportDataList(const ListReportDataList&) = delete;
    ListReportDataList& operator=(const ListReportDataList&) = delete;

    bool valid() const;
    int32_t count() const;
    int16_t recNumAt(int32_t position) const;

private:
    int32_t m_key = 0;
    std::unique_ptr<ElfList> m_list;
};

// The row axis (kind 76).
bool CreateListReportAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInListReportAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                               const Master* header, bool* again);
bool SetZTListReportAxis(TCritEditType* edit, NodeTreeType* tree, long index);
void SetTCritListReportAxis(NodeTreeType* tree, TCritType* crit);

// The report procedure and the report's message callback.
int32_t ListReportEdListRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
void EdListRptMsgProc(ReportDefType* report, int16_t message, long a, long b);
// The line callback of line style 11.
int32_t ListReportRTEdListCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// The line of the entry at a position of the data list; false when there is none.
bool FillInListReportLine(ListReportDefType* report, int32_t position, TransLine& out);
// The line of one entry of the report's list: the cells of the visible columns, the rest unset.
bool FillInListReportEntry(ListReportDefType* report, const EdListItemHdrType& entry, int16_t recNum,
                           TransLine& out);

void MemorizeEdListReportDict(ReportDefType* report);
void ListReportRecallTxDict(ReportDefType* report);

// The employee's tax identification number as the current user may see it: in full for administrators
// and payroll users, else with all but the last four digits masked.
QString TaxIDShownToCurrentUser(const QString& taxID);

// The modify-report dialog and the filters window; the report window's side fills them in.
struct ListReportDialogs {
    std::function<bool(ReportDefType* report)> layout;
    std::function<void(ReportDefType* report, TCritEditType* edit, int32_t group)> filters;
};
ListReportDialogs& ListReportDialogHooks();
bool ListReportLayout(ReportDefType* report);
bool ListReportCritDialog(ReportDefType* report);

// The row axis and line style into the engine's registries.
void RptRegisterListReportLines();
