/*
 * Names the line fields that decide where a transaction line falls on a report axis. The axis is
 * told by its find function, so axis kinds that share one, such as the period kinds 1 to 8, get
 * the same answer. A missing tree or find function gives the empty set.
 */
#include "reports/AxisLineFields.h"

#include "reports/AccountAxes.h"
#include "reports/AgeingAxes.h"
#include "reports/AxisTree.h"
#include "reports/CompareAxis.h"
#include "reports/ItemAxes.h"
#include "reports/NameAxes.h"
#include "reports/OtherAxes.h"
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
    if (find == FindTxInClassAxis)
        return {"clas"};
    if (find == FindTxInPayMethAxis)
        return {"payMethMO"};
    if (find == FindTxInItemAxis)
        return {"itemMO"};
    if (find == FindTxInIncExpSmryAxis)
        return {"accntMO"};
    if (find == FindTxInDRCRAxis)
        return {"amount"};
    // The sales rep is the header's.
    if (find == FindTxInRepAxis)
        return {};
    if (find == FindTxInAgeingAxis)
        return {"date", "dueDate", "billedDate", "usesBilledDate"};
    // An axis not listed above counts every field, so a new find function costs extra work until
    // it gets its own case, but no change is missed.
    return LineFields::every();
}
