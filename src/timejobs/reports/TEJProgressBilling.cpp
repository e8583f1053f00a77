// Progress billing: one line per estimate, with what has been invoiced against it.
#include "timejobs/reports/TEJReports.h"

#include "reports/kinds/TxColumns.h"
#include "transactions/txlist/TCrit.h"

namespace {

constexpr int16_t kCustomerJobRows = 13;
constexpr int16_t kHideInactiveRows = 1;
constexpr uint32_t kEstimatesOnly = 0x400000;
constexpr uint8_t kSourceLinesOnly = 1;
// Positions in the standard dictionary: the invoiced amount and percentage of the estimate.
constexpr int16_t kInvoicedAmount = 61, kInvoicedPercent = 62;

} // namespace

bool TEJRptCreateProgressBilling(ReportDefType* report, ReportDefType*) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r || !r->critEdit)
        return false;
    r->rowAxis = kCustomerJobRows;
    // Only the customers and jobs that have an estimate in the period are listed.
    r->rowInclude = kHideInactiveRows;
    r->colAxis = 0;
    r->colAxisPickID = 0;
    r->reportClass = 0;
    r->dateCrit.code = kDTCritThisYTD;
    TCritEditType& c = *r->critEdit;
    c.viewMask = int32_t(kEstimatesOnly);
    c.srcFilter = kSourceLinesOnly;
    c.postingFilter = 0; // estimates do not post
    if (!SetMemTxDict(r, {0, 2, 7, 8, 47, 60, kInvoicedAmount, kInvoicedPercent}))
        return false;
    TransDict* dict = DefineStdTxDict(r);
    if (!dict)
        return false;
    DisallowTotals(r);
    for (int16_t position : {kInvoicedAmount, kInvoicedPercent})
        if (size_t(position) < dict->entries.size())
            dict->entries[size_t(position)].unavailable = false;
    return true;
}
