#pragma once

// The payroll reports: four axis kinds built from the payroll items list (61 payroll summary, 62
// liabilities, 66 payroll items, 68 liability items), each with an index from payroll item to row, and the
// six report kinds that use them (104 payroll summary, 105 payroll liabilities, 110 payroll item
// Glancereport, 111 and 113 transactions by payroll item and by liability item, 202 employee journal).
// Main thread only.

#include "reports/engine/AxisTree.h"

#include <cstdint>

// Node kinds of the payroll axes.
enum : int16_t {
    kPayNodeItem = 128,
    kPayNodeOther = 129, // the own amounts of an item that has sub-items
    kPayNodeNoItem = 130,
    kPayNodeNetPay = 132,
    kPayNodeGross = 133,
    kPayNodeGrossWages = 134,
    kPayNodeEmployeeTaxes = 136,
    kPayNodeCompany = 139,
    kPayNodeLiabRoot = 157,
    kPayNodeItemRoot = 159,
};

// Group codes: the payroll items a group of rows takes.
enum : int16_t {
    kPayGroupSalary = 140,
    kPayGroupLocal = 156,
};

inline constexpr int16_t kPaySummaryAxis = 61;
inline constexpr int16_t kPayLiabAxis = 62;
inline constexpr int16_t kPayItemAxis = 66;
inline constexpr int16_t kPayLiabItemAxis = 68;

namespace TFPReportDef {
// The six report kinds, then the four axes, into the report engine's registries.
void RegisterStdReports();
void RegisterStdAxes();
} // namespace TFPReportDef

bool CreatePaySmryAxis(NodeTreeType* tree, AxisDef* def);
bool CreatePayLiabAxis(NodeTreeType* tree, AxisDef* def);
bool CreatePayItemAxis(NodeTreeType* tree, AxisDef* def);
bool CreatePayLiabItemAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInPaySmryAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                            bool* again);
int32_t FindTxInPayLiabAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                            bool* again);
int32_t FindTxInPayItemAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                            bool* again);
bool SetZTPaySmryAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTPayLiabAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTPayItemAxis(TCritEditType* crit, NodeTreeType* tree, long index);

// One group's items below the parent (the sub-items of the item at *start when start is given).
bool AddPayItemNodes(NodeTreeType* tree, int32_t parent, int16_t level, int16_t depth, int16_t group,
                     int32_t* start, int32_t* outLast);

// The report kinds' creators.
bool TFPRptCreateSmry(ReportDefType* report, ReportDefType* parent);
bool TFPRptCreateLiab(ReportDefType* report, ReportDefType* parent);
bool TFPRptCreatePayItemGR(ReportDefType* report, ReportDefType* parent);
bool TFPRptCreateTransByPayItem(ReportDefType* report, ReportDefType* parent);
bool TFPRptCreateTransByPayLiabItem(ReportDefType* report, ReportDefType* parent);
bool TFPRptCreateEmployeeJournal(ReportDefType* report, ReportDefType* parent);
