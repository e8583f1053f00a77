// The receive-payments discount dialog and the rows' discount marks.

#include "sales/PaymentDiscount.h"

#include "core/CarbonResourceMgr.h"
#include "core/Messages.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "lists/EdList.h"
#include "lists/EdListDocument.h"
#include "lists/EdListTypes.h"
#include "prefs/Prefs.h"
#include "purchases/DueDates.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"

#include <algorithm>

namespace {

constexpr int16_t kInvoiceView = 4;
constexpr int16_t kStatementChargeView = 25;
constexpr int16_t kNumberObj = 6110;
constexpr int16_t kDateObj = 6111;
constexpr int16_t kTermsObj = 6114;

BalType zero() {
    BalType z;
    z.SetZeroDollar();
    return z;
}

// An empty balance becomes a real zero dollar amount, so sums and comparisons of discounts need no
// separate case for a row without one.
BalType orZero(const BalType& b) {
    return b.IsEmpty() ? zero() : b;
}

// Null when the list is missing, when the number lies outside 1 to the highest used record, or
// when the element is not an account.
const Accnt* accountOf(int16_t accnt) {
    EdListType* list = EdListTypeToList(kAccntsListID);
    if (!list || accnt <= 0 || accnt > list->HighestUsedRecNum())
        return nullptr;
    return dynamic_cast<const Accnt*>(list->GetElement(accnt));
}

template <class M>
std::shared_ptr<FODataBinder> bind(M APDiscData::*member, const char* name, APDiscData& data,
                                   int16_t limit = 0) {
    return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), limit, FormDataRef::of(&data));
}

FormWord validate(FormWinType* form, APDiscData& data) {
    const Prefs* prefs = PrefGetPref();
    const APDiscProblem problem =
        AppPayDiscCheck(data, accountOf(data.discAccnt), prefs && prefs->requireAccnts());
    if (problem.index == 0)
        return 0;
    WarnMsg(2000, problem.index);
    if (FormWinValidObjID(form, problem.object))
        FormWinSelectObj(form, problem.object, kFocusTypeMove);
    return 1;
}

// txBalance is what was owed before any discount: a row with 95.00 due and a 5.00 discount gives
// 100.00. discDue is the invoice total scaled by the terms' percentage over 100, so 2 percent on
// 500.00 suggests 10.00; without terms or a percentage it is zero.
APDiscData recordOf(const AppPayInvoiceRow& r) {
    APDiscData data;
    const Term* term = r.terms ? PurchTermsEntry(r.terms) : nullptr;
    data.discDue = term && term->discPerc > 0
                       ? BalScale(r.invoiceTotal, BalCreate(kBalPositive, uint32_t(term->discPerc), 0),
                                  BalCreate(kBalPositive, 100, 0))
                       : zero();
    data.txNumber = r.doc.left(11);
    data.txAmount = r.invoiceTotal;
    data.txBalance = r.amountDue + orZero(r.discount);
    data.discAmount = orZero(r.discount);
    data.discDate = r.discDate;
    data.txTerms = r.terms;
    data.discAccnt = r.discAccnt;
    return data;
}

} // namespace

APDiscProblem AppPayDiscCheck(const APDiscData& data, const Accnt* account, bool requireAccnts) {
    APDiscProblem problem = APDiscCheck(data, account, requireAccnts);
    if (problem.index == kWarnDiscountNoAccount)
        problem.index = kWarnPayDiscNoAccount;
    return problem;
}

// The reference value is the APDiscData given by AppPayDiscRunDialog. An object change sets its
// changed flag, which answers the dirty question here and later tells AppPayCalcDisc whether there
// is anything to take over.
FormWord DiscFormProc(FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord d2,
                      FormWord) {
    auto* data = static_cast<APDiscData*>(FormWinGetRefCon(form));
    if (!data)
        return 0;
    switch (message) {
    case kFWRunning:
        for (int16_t id : {kNumberObj, kDateObj, kTermsObj})
            if (FormWinValidObjID(form, id))
                FormWinDisableObj(form, id);
        return 0;
    case kFMValidateForm:
        return validate(form, *data);
    case kFMIsDirty:
        return data->changed ? 1 : 0;
    case kFMObjChanged:
        data->changed = true;
        return 0;
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    default:
        return 0;
    }
}

// The binders point into data, and the answer is read as soon as FormWinCreate returns, so data
// must stay in place for the whole call. APDiscOpen prepares the record before anything is bound
// to it.
int16_t AppPayDiscRunDialog(APDiscData& data, TFWindowRef window) {
    APDiscOpen(data);
    FormBuildArgs args;
    args.tag(2).binder(bind(&APDiscData::txNumber, "txNumber", data, 11));
    args.tag(7).binder(bind(&APDiscData::discDate, "discDate", data));
    args.tag(12).binder(bind(&APDiscData::txAmount, "txAmount", data));
    args.tag(12).binder(bind(&APDiscData::txBalance, "txBalance", data));
    args.tag(22).binder(bind(&APDiscData::txTerms, "txTerms", data));
    args.tag(12).binder(bind(&APDiscData::discDue, "discDue", data));
    args.tag(11).binder(bind(&APDiscData::discAmount, "discAmount", data));
    args.tag(5).binder(bind(&APDiscData::discAccnt, "discAccnt", data));
    int32_t answer = 0;
    FormWinCreate(nullptr, kAppPayDiscFormID, &DiscFormProc, FormDataRef::of(&data), 0, window, 0, 0, &data,
                  true, &answer, std::move(args));
    return int16_t(answer);
}

// Example: a row has 95.00 due, a 5.00 discount and a 95.00 payment. The due amount goes back to
// 100.00; a new discount of 8.00 makes it 92.00, and the payment is cut to 92.00. If the dialog is
// cancelled, the due amount returns to 95.00.
bool AppPayCalcDisc(AppPay& pay, size_t index, const APDiscRunner& run) {
    if (index >= pay.invoices.size() || !run)
        return false;
    AppPayInvoiceRow& r = pay.invoices[index];
    if (r.view != kInvoiceView && r.view != kStatementChargeView) {
        WarnMsg(2000, kWarnPayDiscKind);
        return false;
    }
    // The record must be taken before the old discount is added back to the row below, because
    // recordOf adds it itself; in the other order it would count twice.
    APDiscData data = recordOf(r);
    const BalType before = orZero(r.discount);
    // The dialog works on the balance before any discount.
    r.amountDue = r.amountDue + before;
    // Accepting the dialog without a change counts as not taken, so the payment is not marked
    // dirty and the preferences stay as they are.
    const bool taken = run(data) == kAPDiscOK && data.changed;
    if (taken) {
        pay.isDirty = true;
        r.amountDue = r.amountDue - orZero(data.discAmount);
        r.discAccnt = data.discAccnt;
        r.discount = orZero(data.discAmount);
        // A larger discount can leave the payment above what is still due. The payment is cut
        // first, then the credits within it, and the unapplied amount follows from both. A smaller
        // discount does not raise the payment.
        if (BalCompare(r.payment, r.amountDue) > 0) {
            r.payment = r.amountDue;
            if (BalCompare(r.creditApplied, r.payment) > 0)
                r.creditApplied = r.payment;
            r.paid = IsGTZero(r.payment);
            AppPayUpdateUnapplied(pay);
        }
        AppPayRecalcTotals(pay);
        // The account used last becomes the default for later discounts; the preference is written
        // only when it differs.
        Prefs* prefs = PrefGetPref();
        if (prefs && r.discAccnt != prefs->ARdiscountAccnt())
            prefs->setARdiscountAccnt(r.discAccnt);
    } else {
        r.amountDue = r.amountDue - before;
    }
    // Looked up afresh over the rows, since setting this row's discount to zero may have removed
    // the last one.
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
    return AppPayCalcDisc(pay, *row,
                          [window](APDiscData& data) { return AppPayDiscRunDialog(data, window); });
}

// The first mark stands for a discount that can still be had, the second for one already taken,
// which replaces the first. The deadline day itself counts: with a discount date of the 10th, a
// payment dated the 10th is marked and one dated the 11th is not.
void AppPaySetDiscString(AppPay& pay, size_t index) {
    if (index >= pay.invoices.size())
        return;
    AppPayInvoiceRow& r = pay.invoices[index];
    r.discIndicator.clear();
    const Term* term = r.terms ? PurchTermsEntry(r.terms) : nullptr;
    // The deadline is the discount date the terms give the invoice, for date-driven terms too.
    if (term && term->discPerc != 0 && r.discDate.Get() != 0 && !(r.discDate < pay.date))
        r.discIndicator = GetIndNSString(kDiscMarks, 1);
    if (!r.discount.IsEmpty() && IsNonZero(r.discount))
        r.discIndicator = GetIndNSString(kDiscMarks, 2);
    r.discIndicator = r.discIndicator.left(5);
}

// The marks depend on the payment's date, so a new date makes the marks of the whole grid stale.
void AppPayCheckDiscounts(AppPay& pay) {
    for (size_t i = 0; i < pay.invoices.size(); ++i)
        AppPaySetDiscString(pay, i);
}
