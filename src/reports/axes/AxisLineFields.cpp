/*
 * Maps the find function installed on a tree to the stored line fields that function reads, by
 * comparing function pointers. The lists are kept by hand, so a find function that starts to read
 * another field needs its entry here extended too. A function that is not listed gets every field,
 * which costs more reading but leaves nothing out.
 */
#include "reports/axes/AxisLineFields.h"

#include "reports/axes/AccountAxes.h"
#include "reports/axes/AgeingAxes.h"
#include "reports/axes/CompareAxis.h"
#include "reports/axes/ItemAxes.h"
#include "reports/axes/NameAxes.h"
#include "reports/axes/OtherAxes.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportPeriods.h"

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
    // Both ways of ageing are covered, by due date and by transaction date, because the choice is
    // made per report inside the find function.
    if (find == FindTxInAgeingAxis)
        return {"date", "dueDate", "billedDate", "usesBilledDate"};
    return LineFields::every();
}
