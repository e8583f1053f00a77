#include "purchases/PoListCrit.h"

#include "transactions/LineTest.h"

namespace {

constexpr uint8_t kSortNameThenDate = 3;
constexpr uint8_t kNotReceived = 1;
constexpr uint8_t kPostingAndNonPosting = 2;

} // namespace

void PoListFillCrit(TCritType& crit, int16_t vendor, bool includeReceived, int16_t poAccnt) {
    crit = TCritType();
    crit.nameCrit.crit = vendor;
    crit.accntCrit.crit = poAccnt;
    crit.viewMask = int32_t(TView2CView(kViewPurchaseOrder));
    crit.postingFilter = kPostingAndNonPosting;
    crit.plainLinesOnly = true;
    crit.sortBy = kSortNameThenDate;
    crit.receivedFilter = includeReceived ? 0 : kNotReceived;
}
