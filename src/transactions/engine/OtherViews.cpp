/*
 * Supplies the transfer and estimate answers that need a text, an account or a service, and
 * registers the estimate view. Editing and the estimate's final check are handed on to
 * TransServices, so these views keep no state of their own.
 */
#include "transactions/engine/OtherViews.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "prefs/Prefs.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

// ---- Transfers

bool TransferView::GetNewSourceAccnt(store::TFCoreDataAccess*, NewSourceAccnt* out) {
    out->accntType = kAccntTypeBank;
    out->accnt = TransServices().checkingAccnt();
    return true;
}

QString TransferView::GetTransViewString(int16_t size) {
    // The size counts from one, while the text index counts from zero: size 1 asks for text 0.
    return TransViewText(4300, 26, size - 1);
}

bool TransferView::IsValidAccnt(int16_t type) {
    // Balance-sheet accounts but receivables and payables.
    return type == 0 || type == 2 || type == 3 || type == 4 || type == 6 || type == 7 || type == 8 ||
           type == 9;
}

QString TransferView::GetTxTypeString(bool) {
    return GetIndNSString(8500, 26);
}

TFWindowRef TransferView::EditTrans(TEditType* edit, uint32_t masterRecNum) {
    // Without an edit buffer no window is opened and the answer is null.
    return edit ? TransServices().editTransfer(*edit, masterRecNum) : nullptr;
}

// ---- Estimates

bool EstimateView::GetNewSourceAccnt(store::TFCoreDataAccess*, NewSourceAccnt* out) {
    // The account is looked up by its special role, and its type is reported as non-posting.
    out->accnt = TransServices().findSpecialAccnt(kSpecialEstimates);
    out->accntType = kAccntTypeNonPosting;
    return true;
}

QString EstimateView::GetTransViewString(int16_t size) {
    return TransViewText(4300, 24, size - 1);
}

QString EstimateView::GetTxTypeString(bool) {
    return GetIndNSString(8500, 24);
}

bool EstimateView::WantDupDocWarning(bool) {
    return TransServices().warnDupEstimate();
}

bool EstimateView::GetWarnDupDocFormatStr(QString* format) {
    *format = TransViewText(2300, 23, 99);
    return true;
}

TFWindowRef EstimateView::EditTrans(TEditType* edit, uint32_t masterRecNum) {
    return edit ? TransServices().editEstimate(*edit, masterRecNum) : nullptr;
}

// Runs the account rule before the service's own check, so a line that fails it ends the
// validation early. With warn false the result is the same but the account message is not shown.
bool EstimateView::PreValidateTrans(TEditType* edit, bool warn) {
    if (!edit || !edit->newT)
        return false;
    const TransType& t = *edit->newT;
    const Prefs* prefs = PrefGetPref();
    // An amount on a line must post somewhere when the company asks for accounts on every line.
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        const Target& line = t.targs[size_t(i)];
        // A line passes when it has no amount, or when either an account or an item is set. The
        // loop starts at 0, so the source line is tested too.
        if (line.amount.IsEmpty() || IsZero(line.amount) || line.accnt != 0 || line.item != 0)
            continue;
        if (prefs && prefs->requireAccnts()) {
            if (warn)
                TFWarnMsg(31);
            return false;
        }
    }
    return TransServices().validateEstimate(*edit, warn);
}

void AddOnMain() {
    // A view already registered under 24 is kept, so calling this again changes nothing.
    if (!TransViewGet(24)) {
        TransViewRegister(24, std::make_unique<EstimateView>());
    }
}
