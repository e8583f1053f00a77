/*
 * Runs its checks in a fixed order and stops at the first failure, showing the message when warn
 * is set, or regardless of it for an estimate of nothing but tax lines. The stripped line count is
 * used only to count tax lines and is put back before the later refusals.
 */
#include "timejobs/estimates/EstimateRules.h"

#include "core/base/Messages.h"
#include "prefs/Prefs.h"
#include "sales/salesforms/SalesTax.h"
#include "transactions/engine/TransType.h"

namespace {

constexpr int16_t kWarnGroup = 1501;
constexpr int16_t kEstimateView = 24;

bool refuse(bool warn, int16_t n) {
    if (warn)
        WarnMsg(kWarnGroup, n);
    return false;
}

} // namespace

bool ValidateEstimate(TEditType& edit, bool warn) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return false;
    TransType& t = *edit.newT;
    const Target& source = t.targs[0];
    if (edit.view == kEstimateView && source.name == 0)
        return refuse(warn, 9);
    if (edit.view == kEstimateView && !source.amount.IsEmpty() && source.amount.IsNegative() &&
        !IsZero(source.amount))
        return refuse(warn, 10);
    const int16_t lastTarg = t.lastTarg;
    TEditStripTargs(t);
    const int16_t lineCount = t.lastTarg;
    const int16_t first = FindFirstTaxTarg(t);
    t.lastTarg = lastTarg;
    int16_t taxLines = first < 0 ? int16_t(0) : int16_t(lineCount - first + 1);
    const Prefs* prefs = PrefGetPref();
    if (prefs && prefs->salesTaxEnabled() && taxLines == 0 && !t.isOldTaxTrans && !source.isFinChrg)
        return refuse(warn, 25);
    if (taxLines != 0 && edit.oldT && TransHasSeperator(*edit.oldT))
        ++taxLines;
    // Tax lines alone are no estimate, whoever asks.
    if (taxLines != 0 && taxLines >= lineCount)
        return refuse(true, 11);
    return true;
}
