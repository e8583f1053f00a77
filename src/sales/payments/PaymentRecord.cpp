// A received payment's checks, its transaction, its recording and linking, and the grid's payment rules.

#include "sales/payments/PaymentRecord.h"

#include "core/base/Messages.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "purchases/PayDiscounts.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "sales/salesforms/Merchant.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/KeptEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransValidate.h"
#include "transactions/txlist/TxList.h"

#include <map>

namespace {

constexpr int16_t kPaymentView = 7;
constexpr int16_t kUndepositedKind = 5;
constexpr int16_t kReceivablesType = 1;
constexpr int16_t kDiscountLink = 5;
constexpr int16_t kConfirmCreditTitle = 12;
constexpr int16_t kConfirmCreditText = 77;

// Gives callers an amount set explicitly to zero dollars, so that sums and comparisons never start
// from a default-constructed balance.
BalType zero() {
    BalType z;
    z.SetZeroDollar();
    return z;
}

// An empty amount counts as not negative, so a field left blank passes the sign checks.
bool negative(const BalType& b) {
    return !b.IsEmpty() && BalCompare(b, zero()) < 0;
}

// Holds both lists back from their upkeep while the payment is recorded.
class ListsLocked {
public:
    // The constructor keeps what TxListLock returned and the destructor unlocks exactly that, so
    // each way out of AppPaySave releases both lists.
    explicit ListsLocked(const AppPay& pay)
        : invoices_(TxListLock(pay.invoiceList)), credits_(TxListLock(pay.creditList)) {}
    ~ListsLocked() {
        TxListUnlock(invoices_);
        TxListUnlock(credits_);
    }
    // A copy would unlock the same two lists a second time.
    ListsLocked(const ListsLocked&) = delete;
    ListsLocked& operator=(const ListsLocked&) = delete;

private:
    TxList* invoices_;
    TxList* credits_;
};

void fillDepositLine(AppPay& pay, TFConnection& connection, Target& line) {
    // Without a deposit type the account chosen on the form is ignored and the money goes to the
    // special account of kind 5.
    line.accnt = pay.depositType ? pay.depositAccnt
                                 : int16_t(FindSpecialAccnt(connection, uint8_t(kUndepositedKind), false));
    line.document = pay.payNumber;
    line.payMeth = pay.payMethod;
    line.memo = pay.memo;
    line.name = pay.name;
    line.amount = pay.amountRecvd.IsEmpty() ? zero() : pay.amountRecvd;
}

// The amount arrives with its sign already applied: receivables lines carry the negative of the
// money, against the positive deposit line.
void fillLine(const AppPay& pay, Target& line, int16_t name, const BalType& amount) {
    line.accnt = pay.accnt;
    line.document = pay.payNumber;
    line.memo = pay.memo;
    line.payMeth = pay.payMethod;
    line.name = name;
    line.amount = amount;
}

// The money of the rows by job, in order of the job's record number, and its total.
std::map<int16_t, BalType> moneyByJob(const AppPay& pay, BalType& total) {
    std::map<int16_t, BalType> jobs;
    total = zero();
    for (const AppPayInvoiceRow& r : pay.invoices) {
        // Only the part paid with money counts. A payment of 100 with 30 of credit applied adds
        // 70, and a row covered wholly by credits is skipped and gets no line.
        const BalType money = r.payment - r.creditApplied;
        if (IsZero(money))
            continue;
        // The job starts at zero on its first row and is found again on later ones, so two rows of
        // 40 and 25 for one job become a single line of 65.
        auto [at, added] = jobs.try_emplace(r.name, zero());
        at->second = at->second + money;
        total = total + money;
    }
    return jobs;
}

bool buildMoneyLines(AppPay& pay, TFConnection& connection, TransType& t) {
    fillDepositLine(pay, connection, t.targs[0]);
    BalType total;
    const std::map<int16_t, BalType> jobs = moneyByJob(pay, total);
    const bool over = BalCompare(pay.amountRecvd, total) > 0;
    const int16_t count = int16_t(jobs.size()) + (over ? 1 : 0);
    if (!t.SetTotTargets(count))
        return false;
    // An edited payment may still hold its earlier lines, so each one after the deposit is reset
    // before it is filled.
    for (int16_t i = 1; i <= count; ++i)
        t.targs[size_t(i)] = Target();
    int16_t at = 1;
    // A recorded payment whose amount received is now zero keeps its job lines, but with zero
    // amounts.
    for (const auto& [job, money] : jobs)
        fillLine(pay, t.targs[size_t(at++)], job, IsZero(pay.amountRecvd) ? zero() : -money);
    if (over)
        fillLine(pay, t.targs[size_t(at)], pay.name, -(pay.amountRecvd - total));
    return true;
}

// Stops at the first discount that cannot be added. Those added before it stay in the buffer, so
// after false the buffer has to be given up, as AppPaySave does by restoring it.
bool addDiscounts(AppPay& pay, TEditType& edit) {
    for (const AppPayInvoiceRow& r : pay.invoices) {
        if (r.discount.IsEmpty() || IsZero(r.discount))
            continue;
        if (AddDiscountToPaymentForReceivePayment(edit, int32_t(r.invoiceLine), r.discount, r.discAccnt,
                                                  pay.accnt, r.name, pay.memo, kDiscountLink) == 0)
            return false;
    }
    return true;
}

} // namespace

QString AppPayMethodName(int16_t payMethod) {
    EdListType* list = payMethod > 0 ? EdListTypeToList(kPayMethodsListID) : nullptr;
    return list ? EdListOwnName(list, payMethod) : QString();
}

// The first failing check decides the answer, so the order of the tests is the order in which the
// user meets the warnings. An unchanged payment passes without being looked at.
AppPayProblem AppPayCheck(const AppPay& pay) {
    if (!pay.isDirty)
        return {};
    if (pay.name == 0)
        return {kWarnPayNoCustomer, kAppPayCustomerObj};
    // A discount alone is enough to save, even when there is no money or credit to apply.
    if (IsZero(pay.toApply) && !pay.hasDiscount)
        return {kWarnPayNothingToApply, 0};
    if (negative(pay.amountRecvd))
        return {kWarnPayNegative, kAppPayAmountRecvdObj};
    if (BalCompare(pay.totPayments, pay.toApply) > 0)
        return {kWarnPayOverApplied, kAppPayAmountRecvdObj};
    if (pay.depositType && pay.depositAccnt == 0)
        return {kWarnPayNoDepositAccnt, kAppPayDepositAccntObj};
    // Downloaded card transactions are not made on this form: the method kept for them is refused.
    if (AppPayMethodName(pay.payMethod) == QStringView(kNMSPaymentMethodName))
        return {0, 0, true};
    return {};
}

bool AppPayValidate(const AppPay& pay) {
    const AppPayProblem problem = AppPayCheck(pay);
    // The reserved method comes back with warning 0, so it has to be tested before the warning
    // number or it would pass as valid.
    if (problem.reservedMethod) {
        WarnMsg(
            QStringLiteral("You can’t use the %1 payment method directly. This payment method is only used "
                           "to process %1 transactions.")
                .arg(QString::fromUtf16(kNMSPaymentMethodName)));
        return false;
    }
    if (problem.warning == 0)
        return true;
    WarnMsg(2000, problem.warning);
    return false;
}

// Rebuilds the buffer from the model in a fixed order: old discounts out, money lines rewritten,
// view stamped, new discounts added.
bool AppPayBuildTrans(AppPay& pay, TFConnection& connection) {
    if (!pay.edit || !pay.edit->newT)
        return false;
    TEditType& edit = *pay.edit;
    TransType& t = *edit.newT;
    edit.view = kPaymentView;
    // For a payment already recorded the earlier discounts are taken out first, because
    // addDiscounts adds them all again from the rows and they would otherwise count twice.
    const bool recorded = edit.recMode == 1;
    if (recorded)
        RemoveDiscountsFromPayment(t);
    else
        t.transNum = 0;
    t.date = pay.date;
    if (t.lastTarg < 0 && !t.SetTotTargets(0))
        return false;
    // A recorded payment that has lines is rewritten even with nothing received, so that its old
    // amounts do not survive.
    if (IsNonZero(pay.amountRecvd) || (recorded && t.lastTarg > 0)) {
        if (!buildMoneyLines(pay, connection, t))
            return false;
    } else if (recorded) {
        t.SetTotTargets(0);
    }
    for (int16_t i = 0; i <= t.lastTarg; ++i)
        t.targs[size_t(i)].view = kPaymentView;
    return addDiscounts(pay, edit);
}

// Expects a buffer that AppPayBuildTrans has filled, since neither the edit nor its transaction is
// tested for null. The caller owns the store transaction and must roll it back on -1.
int32_t AppPaySaveTrans(AppPay& pay, TFConnection& connection) {
    TEditType& edit = *pay.edit;
    TransType& t = *edit.newT;
    t.targs[0].openBalance = pay.amountRecvd;
    edit.relinkConfirmed = true;
    if (t.lastTarg <= 0) {
        // Credits only: they are applied by links, no payment is recorded.
        if (!pay.isDirty)
            return 0;
        return LinkAppPay(connection, pay).ok ? 0 : -1;
    }
    if (!pay.isDirty)
        return 0;
    edit.needsRelink = true;
    if (!ValidateTrans(connection, edit, true))
        return -1;
    // Runs over the discount lines too, which fillLine never touched, so the whole transaction
    // carries the deposit line's payment method.
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        t.targs[size_t(i)].payMeth = t.targs[0].payMeth;
    t.targs[0].addToiCal = pay.addToiCal;
    // The flag covers both recording and linking, and goes back to its former value rather than to
    // false, so a caller that had already set it keeps it.
    const bool wasDeaf = pay.deaf;
    pay.deaf = true;
    const int32_t master = RecordTrans(connection, edit, false);
    bool linked = true;
    if (master != -1)
        linked = LinkAppPay(connection, pay).ok;
    pay.deaf = wasDeaf;
    // A payment that was recorded but could not be linked is reported as failed, so the caller
    // rolls the record back as well.
    return linked ? master : -1;
}

int16_t AppPaySave(AppPay& pay, TFConnection& connection, int32_t* recorded) {
    if (!pay.edit || !pay.edit->newT)
        return 3;
    // The buffer and both row lists are copied before anything is changed, because building and
    // linking work directly on the model.
    KeptEdit kept(*pay.edit);
    const std::vector<AppPayInvoiceRow> rows = pay.invoices;
    const std::vector<AppPayCreditRow> credits = pay.credits;
    const auto restore = [&] {
        connection.rollback();
        kept.restore();
        pay.invoices = rows;
        pay.credits = credits;
    };
    if (TEditWarnStoredTransGone(connection, *pay.edit))
        return 3;
    // Held until the function returns, so the lists stay locked through the commit or the restore.
    ListsLocked locked(pay);
    store::BeginTransaction(connection);
    // A payment that cannot be built whole is not recorded at all.
    const int32_t master = AppPayBuildTrans(pay, connection) ? AppPaySaveTrans(pay, connection) : -1;
    if (master < 0) {
        TransEndStoreTransaction(connection, false);
        restore();
        WarnMsg(QStringLiteral("The payment was not recorded. Your entries are still in the form."));
        return 3;
    }
    if (!TransCommitStoreTransactionQuietly(connection)) {
        // The reason is copied out before restore() rolls the connection back.
        const QString why = connection.commitError().description();
        restore();
        WarnMsg(QStringLiteral("The payment could not be saved. %1").arg(why).trimmed());
        return 3;
    }
    // When only credits were linked this stores 0.
    if (recorded)
        *recorded = master;
    // Cleared only after the commit, so that a failed save leaves the payment marked as changed
    // and it can be saved again.
    pay.isDirty = false;
    // Card handling starts once the payment is stored. Its answer becomes the form's answer but no
    // longer undoes the save.
    if (Merchant().masEnabled(pay.payMethod) && pay.processCCOnSave)
        return int16_t(Merchant().handleCreditCard(pay.name, master, 0));
    TransServices().playRecordSound();
    return 0;
}

bool AppPayWarnCreateCredit(const AppPay& pay) {
    if (!pay.isNew || !IsGTZero(pay.amountRecvd) || !IsGTZero(pay.unapplied))
        return true;
    return TFConfirmMsg(kConfirmCreditTitle, kConfirmCreditText);
}

int16_t AppPayCheckRowPayment(const AppPay& pay, size_t row, const BalType& payment) {
    if (row >= pay.invoices.size())
        return 0;
    const AppPayInvoiceRow& r = pay.invoices[row];
    if (negative(payment))
        return kWarnPayNegative;
    if (BalCompare(payment, r.amountDue) > 0)
        return kWarnPayRowAboveDue;
    // The row's present payment is added back, since it is about to be replaced: a row holding 40
    // with 10 unapplied accepts up to 50.
    if (BalCompare(payment, r.payment + pay.unapplied) > 0)
        return kWarnPayRowAboveUnapplied;
    return 0;
}

void AppPaySetRowPayment(AppPay& pay, size_t row, const BalType& payment) {
    if (row >= pay.invoices.size())
        return;
    AppPayInvoiceRow& r = pay.invoices[row];
    r.payment = payment.IsEmpty() ? zero() : payment;
    // Credit may not exceed the payment, or the row's money would turn negative in moneyByJob.
    // Lowering a payment to 50 on a row with 70 of credit leaves 50 of credit.
    if (BalCompare(r.creditApplied, r.payment) > 0)
        r.creditApplied = r.payment;
    r.paid = IsGTZero(r.payment);
    pay.isDirty = true;
    // The row is changed first, so that this test and the totals work from the new payment.
    pay.applyShowing = !AnyInvoicePaid(pay);
    AppPayUpdateUnapplied(pay);
}

int16_t AppPayCheckDepositAccnt(TFConnection& connection, int16_t accnt) {
    if (accnt == 0)
        return 0;
    const Accnt* a = TransAccnt(connection, accnt);
    if (a && a->type == kReceivablesType)
        return kWarnDepositToReceivables;
    if (accnt == FindSpecialAccnt(connection, uint8_t(kUndepositedKind), false))
        return kWarnDepositToUndeposited;
    return 0;
}

BalType AppPayCreditMemoAmount(const AppPay& pay) {
    // With 80 unapplied and 50 of existing credits the memo carries 30 while credits are being
    // applied, and 80 otherwise.
    return pay.applyCredits ? pay.unapplied - pay.existingCred : pay.unapplied;
}
