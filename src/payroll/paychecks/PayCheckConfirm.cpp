/*
 * Chooses the question from the view of the transaction's first target and, for a delete, from
 * whether that target is reconciled. The answer to the question is returned; any other view gives
 * true with nothing asked.
 */
#include "payroll/paychecks/PayCheckConfirm.h"

#include "core/base/Messages.h"
#include "transactions/engine/TransType.h"

namespace {

constexpr int16_t kPaycheckView = 20;
constexpr int16_t kYTDAdjustmentView = 22;
constexpr int16_t kTexts = 4800;
constexpr int16_t kTitle = 62;
constexpr int16_t kDeletePaycheck = 56, kDeleteReconciled = 57, kVoidPaycheck = 59, kDeleteAdjustment = 60,
                  kVoidAdjustment = 61;
constexpr int16_t kReconciled = 2;

} // namespace

bool ConfirmPayCheckDelete(const TransType& trans, bool* asked, TFWindowRef parent) {
    // A negative lastTarg means the transaction has no targets, so targs[0] must not be read.
    if (trans.lastTarg < 0)
        return true;
    const Target& source = trans.targs[0];
    int16_t text = 0;
    if (source.view == kPaycheckView)
        text = source.cleared == kReconciled ? kDeleteReconciled : kDeletePaycheck;
    else if (source.view == kYTDAdjustmentView)
        text = kDeleteAdjustment;
    if (text == 0)
        return true;
    // Set only when a question is about to be shown and never cleared here, so the caller
    // initialises it.
    if (asked)
        *asked = true;
    return ConfirmMsg(kTexts, kTitle, text, parent);
}

bool ConfirmPayCheckVoid(const TransType& trans) {
    const int16_t view = trans.lastTarg >= 0 ? trans.targs[0].view : int16_t(0);
    if (view == kPaycheckView)
        return ConfirmMsg(kTexts, kTitle, kVoidPaycheck);
    if (view == kYTDAdjustmentView)
        return ConfirmMsg(kTexts, kTitle, kVoidAdjustment);
    return true;
}
