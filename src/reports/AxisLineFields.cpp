#include "reports/AxisLineFields.h"

#include "reports/AccountAxes.h"
#include "reports/AgeingAxes.h"
#include "reports/AxisTree.h"
#include "reports/CompareAxis.h"
#include "reports/NameAxes.h"
#include "reports/ReportPeriods.h"

LineFields AxisLineFields(const NodeTreeType* tree) {
    if (!tree || !tree->findTx)
        return {};
    const auto find = tree->findTx;
    if (find == FindTxInSummaryAxis || find == FindTxInCompareAxis)
        return {};
    if (find == FindTxInDateAxis)
        return {"date"};
    // Income and expense lines move to retained earnings by their dates; cash lines by theirs.
    if (find == FindTxInAccntAxis || find == FindTxInCashFlowAxis)
        return {"accntMO", "date"};
    if (find == FindTxInNameAxis || find == FindTxInNameTypeAxis)
        return {"nameMO"};
    if (find == FindTxInEmployeeAxis)
        return {"nameMO", "siblingNameMO", "isSource"};
    if (find == FindTxInAgeingAxis)
        return {"date", "dueDate", "billedDate", "usesBilledDate"};
    return LineFields::every();
}
