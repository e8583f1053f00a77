// The receive-payments discount dialog and the rows' discount marks.

#include "sales/payments/PaymentDiscount.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "purchases/PayDiscountForm.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "transactions/engine/DueDates.h"

#include <algorithm>

namespace {

constexpr int16_t kInvoiceView = 4;
constexpr int16_t kStatementChargeView = 25;

BalType zero() {
    BalType z;
    z.SetZeroDollar();
    return z;
}

// Discounts may be empty, meaning none; the sums and comparisons here need a real zero.
BalType orZero(const BalType& b) {
    return b.IsEmpty() ? zero() : b;
}

// Must run while amountDue is still net of the row's discount, because it adds that discount back
// itself.
APDiscData recordOf(const AppPayInvoiceRow& r) {
    APDiscData data;
    const Term* term = r.terms ? PurchTermsEntry(r.terms) : nullptr;
    // The discount the terms offer: 2 percent on a total of 500.00 gives 10.00. No terms, or terms
    // without a percentage, give zero.
    data.discDue = term && term->discPerc > 0
                       ? BalScale(r.invoiceTotal, BalCreate(kBalPositive, uint32_t(term->discPerc), 0),
                                  BalCreate(kBalPositive, 100, 0))
                       : zero();
    data.txNumber = r.doc.left(11);
    data.txAmount = r.invoiceTotal;
    // With 90 due and a discount of 10 already taken, the balance is 100.
    data.txBalance = r.amountDue + orZero(r.discount);
    data.discAmount = orZero(r.discount);
    data.discDate = r.discDate;
    data.txTerms = r.terms;
    data.discAccnt = r.discAccnt;
    return data;
}

} // namespace

// Applies the rules of APDiscCheck and changes only the message number for a missing account;
// other problems pass through as they are.
APDiscProblem AppPayDiscCheck(const APDiscData& data, const Accnt* account, bool requireAccnts) {
    APDiscProblem problem = APDiscCheck(data, account, requireAccnts);
    if (problem.index == kWarnDiscountNoAccount)
        problem.index = kWarnPayDiscNoAccount;
    return problem;
}

int16_t AppPayDiscRunDialog(APDiscData& data, TFWindowRef window) {
    return APDiscRunDialog(data, window, kAppPayDiscFormID, &AppPayDiscCheck);
}

// Both ways out of the dialog end in the same tail, which refreshes the flag, the row's mark and
// the display.
bool AppPayCalcDisc(AppPay& pay, size_t index, const APDiscRunner& run) {
    if (index >= pay.invoices.size() || !run)
        return false;
    AppPayInvoiceRow& r = pay.invoices[index];
    if (r.view != kInvoiceView && r.view != kStatementChargeView) {
        WarnMsg(2000, kWarnPayDiscKind);
        return false;
    }
    // Taken before amountDue is raised below; afterwards the old discount would be added twice,
    // giving 110 instead of 100.
    APDiscData data = recordOf(r);
    const BalType before = orZero(r.discount);
    // The dialog works on the balance before any discount.
    r.amountDue = r.amountDue + before;
    // OK without a change is treated like Cancel.
    const bool taken = run(data) == kAPDiscOK && data.changed;
    if (taken) {
        pay.isDirty = true;
        r.amountDue = r.amountDue - orZero(data.discAmount);
        r.discAccnt = data.discAccnt;
        r.discount = orZero(data.discAmount);
        // The payment may not exceed what is left due. With 100 before discount and a new discount
        // of 25, 75 is due, so a payment of 90 drops to 75 and an applied credit of 80 drops with
        // it.
        if (BalCompare(r.payment, r.amountDue) > 0) {
            r.payment = r.amountDue;
            if (BalCompare(r.creditApplied, r.payment) > 0)
                r.creditApplied = r.payment;
            r.paid = IsGTZero(r.payment);
            AppPayUpdateUnapplied(pay);
        }
        AppPayRecalcTotals(pay);
        Prefs* prefs = PrefGetPref();
        // The account chosen last is kept as the preference.
        if (prefs && r.discAccnt != prefs->ARdiscountAccnt())
            prefs->setARdiscountAccnt(r.discAccnt);
    } else {
        // Undoes the increase made before the dialog: 100 less the old 10 is 90 again.
        r.amountDue = r.amountDue - before;
    }
    // Looks at all rows, since another invoice may still have a discount after this one's was
    // cleared.
    pay.hasDiscount = std::any_of(pay.invoices.begin(), pay.invoices.end(), [](const AppPayInvoiceRow& row) {
        return !row.discount.IsEmpty() && IsNonZero(row.discount);
    });
    AppPaySetDiscString(pay, index);
    if (pay.refresh) {
        pay.refresh(kAppPayGridObj);
        pay.refresh(kAppPayTotalObj);
    }
    return taken;
}

bool AppPayDiscountButton(AppPay& pay, std::optional<size_t> row, TFWindowRef window) {
    if (!row) {
        WarnMsg(2000, kWarnPayDiscNoRow);
        return false;
    }
    // The dialog is passed in as a function, so AppPayCalcDisc does not depend on a window.
    return AppPayCalcDisc(pay, *row,
                          [window](APDiscData& data) { return AppPayDiscRunDialog(data, window); });
}

void AppPaySetDiscString(AppPay& pay, size_t index) {
    if (index >= pay.invoices.size())
        return;
    AppPayInvoiceRow& r = pay.invoices[index];
    // Cleared first, so the mark of an offer that has lapsed disappears.
    r.discIndicator.clear();
    const Term* term = r.terms ? PurchTermsEntry(r.terms) : nullptr;
    // The deadline is the discount date the terms give the invoice, for date-driven terms too.
    if (term && term->discPerc != 0 && r.discDate.Get() != 0 && !(r.discDate < pay.date))
        r.discIndicator = GetIndNSString(kDiscMarks, 1);
    // Tested last, so a discount already taken replaces the mark for one merely available.
    if (!r.discount.IsEmpty() && IsNonZero(r.discount))
        r.discIndicator = GetIndNSString(kDiscMarks, 2);
    r.discIndicator = r.discIndicator.left(5);
}

// The marks depend on pay.date, so after a change of that date they are out of date until this has
// run.
void AppPayCheckDiscounts(AppPay& pay) {
    for (size_t i = 0; i < pay.invoices.size(); ++i)
        AppPaySetDiscString(pay, i);
}
