#include "purchases/PurchUtils.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListEdit.h"
#include "purchases/PurchEditState.h"
#include "records/AccountRecords.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

constexpr int16_t kNameTypeVendor = 1;
constexpr int16_t kNameTypeEmployee = 2;
// The memo an item receipt's source line carries.
constexpr int16_t kFixedTexts = 1000;
constexpr int16_t kReceiptMemo = 186;

QString withoutPeriods(QString text) {
    return text.remove(QLatin1Char('.'));
}

bool isCreditCardRefund(int16_t view) {
    return view == 11;
}

bool isBillCredit(int16_t view) {
    return view == 11 || view == 12;
}

// Switches the credit flag; flips every line's sign when the credit-ness changed.
bool toggle(TEditType& edit, bool wasCredit, bool credit) {
    // The flag is stored before the early return, so a caller that passes the current view as the
    // old one still gets it set, with no sign flipped.
    PurchState(edit).credit = credit;
    if (wasCredit == credit || !edit.newT)
        return false;
    TEditFlipSign(*edit.newT);
    return true;
}

// One line of the vendor's that matches the condition, found or not; false when the store refused.
bool anyLine(store::Context& context, const store::ObjectPtr& vendor, const QString& condition, bool* found) {
    store::FetchRequest request(QStringLiteral("targs"),
                                store::Predicate::format(QStringLiteral("nameMO == %@ AND ") + condition,
                                                         {QVariant::fromValue(vendor)}));
    request.limit = 1;
    store::Error error;
    const auto lines = context.fetch(request, &error);
    if (error.isSet())
        return false;
    *found = !lines.empty();
    return true;
}

} // namespace

void PurchFillAddr(TEditType& edit, const Name* payee) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return;
    if (!payee)
        payee = PurchLists().name(edit.newT->targs[0].name);
    const bool empty = CheckFillAddr(edit, payee);
    PurchEditState& state = PurchState(edit);
    state.addressEdited = false;
    state.addressEmpty = empty;
}

std::optional<QString> CheckPrintAsText(const Name& payee) {
    if (payee.type == kNameTypeVendor) {
        if (payee.nameOnCheck.isEmpty() || payee.nameOnCheck == payee.name)
            return std::nullopt;
        return EdListCutText(payee.nameOnCheck, kCheckAddrLineChars);
    }
    // Periods count for vendors but not here: a vendor "Acme Inc" with "Acme Inc." on its checks
    // prints the latter, while another name with that first address line prints nothing.
    const QString name = withoutPeriods(payee.name);
    const QString first = withoutPeriods(payee.addr[0]);
    const QString second = withoutPeriods(payee.addr[1]);
    if ((payee.type == kNameTypeEmployee && !second.isEmpty() && second == name) || first.isEmpty() ||
        first == name)
        return std::nullopt;
    return EdListCutText(payee.addr[0], kCheckAddrLineChars);
}

// With a bill read as -100, an edit to -120 takes the stamp away and one to -80 keeps it.
bool PaidStampShows(const TEditType& edit) {
    if (edit.view != 9 || edit.recMode == 0 || !edit.newT || !edit.oldT || edit.newT->lastTarg < 0 ||
        edit.oldT->lastTarg < 0)
        return false;
    const Target& now = edit.newT->targs[0];
    const Target& read = edit.oldT->targs[0];
    // The source amount of a bill is negative: a larger bill compares below the amount as read.
    return now.paid && BalCompare(now.amount, read.amount) >= 0 && now.name == read.name;
}

bool VendorHasItemReceiptsOrOpenPOs(store::TFCoreDataAccess& connection, int16_t vendor, bool* receipts,
                                    bool* openOrders) {
    if (receipts)
        *receipts = false;
    if (openOrders)
        *openOrders = false;
    store::Context* context = connection.managedObjectContext();
    const store::ObjectPtr name =
        vendor > 0 ? store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), vendor, &connection)
                   : nullptr;
    // No context counts as a failed read. A zero or unknown vendor is a good read with both
    // answers left at no.
    if (!context || !name)
        return context != nullptr;
    // Each answer is one look-up that stops at the first line found.
    DoWorking(std::max<qint64>(GetTotalTransactions(), 1), 0,
              AppServices::localizedString(QStringLiteral("WS_INUSE")));
    bool ok = true;
    if (receipts) {
        ok = anyLine(*context, name, QStringLiteral("isItemRcpt == YES"), receipts);
        Percent(1);
    }
    if (ok && openOrders) {
        ok = anyLine(*context, name, QStringLiteral("isPurchOrd == YES AND received == NO"), openOrders);
        Percent(1);
    }
    // Also reached after a refused look-up, which skips the second one but must still end the
    // progress display begun above.
    EndWorking();
    return ok;
}

bool CCardToggleLines(TEditType& edit, int16_t oldView) {
    return toggle(edit, isCreditCardRefund(oldView), isCreditCardRefund(edit.view));
}

bool BillToggleLines(TEditType& edit, int16_t oldView) {
    return toggle(edit, isBillCredit(oldView), isBillCredit(edit.view));
}

void BillClearBillFields(TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return;
    TransType& t = *edit.newT;
    t.discountDate.SetZero();
    t.terms = 0;
    t.targs[0].dueDate.SetZero();
}

void BillDropReceiptMemo(TEditType& edit) {
    // Only an exact match is cleared, so a memo the user reworded stays. If the resource text is
    // empty, nothing is compared.
    const QString receiptMemo = GetIndNSString(kFixedTexts, kReceiptMemo);
    for (TransType* t : {edit.newT.get(), edit.oldT.get()}) {
        if (t && t->lastTarg >= 0 && !receiptMemo.isEmpty() && t->targs[0].memo == receiptMemo)
            t->targs[0].memo = QString();
    }
}
