#include "purchases/PoListCrit.h"

#include "transactions/txlist/LineTest.h"

namespace {

constexpr uint8_t kSortNameThenDate = 3;
constexpr uint8_t kNotReceived = 1;
// The line test keeps every line with 0 (1: non-posting lines only, 2: posting lines only); an order's
// lines do not post.
constexpr uint8_t kPostingAndNonPosting = 0;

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
