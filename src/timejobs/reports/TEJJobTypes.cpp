// The job-type rows (axis 87) and the job types' QuickReport: the transactions of the customers and jobs
// of each job type.
#include "timejobs/reports/TEJReports.h"

#include "core/base/ErrorHandler.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "records/AccountRecords.h"
#include "records/TransactionRecords.h"
#include "reports/axes/NameAxes.h"
#include "reports/kinds/TxColumns.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/TCrit.h"

namespace {

constexpr int16_t kAllCustomers = 3;
constexpr int16_t kTypeRowsWithSubRows = 246;

} // namespace

bool CreateJobTypeAxis(NodeTreeType* tree, AxisDef* def) {
    return BuildNTypeAxis(tree, def, kJobTypesListID);
}

// Goes from the line's name to the customer's jobType, and uses that as the position in
// tree->index. A customer of job type 4 gets the row in index[4]; one of type 0 looks up index[0].
// A line without a name, a name that is not a customer, and a key outside the index give -1.
int32_t FindTxInJobTypeAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                            bool* again) {
    if (again)
        *again = false;
    if (!tree || !line || line->name == 0)
        return -1;
    const Name* name = ListName(line->name);
    if (!name || name->type != kNameCustomer)
        return -1;
    const int32_t key = name->jobType;
    return key >= 0 && size_t(key) < tree->index.size() ? tree->index[size_t(key)] : -1;
}

// Narrows the criteria to the clicked row. Returns true even when there is nothing to narrow by: a
// missing argument, an invalid index or another node type leaves the criteria as they came.
bool SetZTJobTypeAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    if (!crit || !tree || !tree->valid(int32_t(index)))
        return true;
    const Node& node = tree->nodes[size_t(index)];
    switch (node.type) {
    case kNodeTypeRoot:
        crit->nameCrit.crit = kAllCustomers;
        break;
    case kNodeTypeEntry:
        if (node.firstChild != -1)
            ErrorHandler(__FILE__, __LINE__, kTypeRowsWithSubRows, 0, 1);
        crit->jobType = node.key;
        break;
    case kNodeTypeOther:
        crit->jobType = node.key;
        break;
    // The flag goes with the zero, so that this row asks for blank job types only.
    case kNodeNoType:
        crit->jobType = 0;
        crit->jobTypeBlankOnly = true;
        break;
    default:
        break;
    }
    return true;
}

void SetTCritJobTypeAxis(NodeTreeType*, TCritType* crit) {
    // A line without the type's customer counts under its transaction's name.
    if (crit)
        crit->dupSourceName = true;
}

void SetSortByJobTypeAxis(ReportDefType* report, TCritType* crit) {
    if (!crit)
        return;
    // Only the low byte of the report's sort choice is kept, so 0x0103 would give 3; without a
    // report it is 0.
    crit->sortBy = 1;
    crit->sortParam = report ? uint8_t(report->specifics.tx.sortBy & 0xFF) : 0;
}

bool TEJCreateJobTypeGR(ReportDefType* report, ReportDefType*) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r || !r->critEdit)
        return false;
    r->rowAxis = kTEJJobTypeAxis;
    r->colAxis = 0;
    r->colAxisPickID = 0;
    r->reportClass = 0;
    r->dateCrit.code = kDTCritThisYTD;
    // The standard dictionary is defined only after the column choice was accepted; either step
    // failing fails the creation.
    return SetMemTxDict(r, {0, 2, 7, 8, 10, 12, 42, 60}) && DefineStdTxDict(r);
}
