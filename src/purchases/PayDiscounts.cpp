// Discount lines of payments and the discount dialog's rules.

#include "purchases/PayDiscounts.h"

#include "core/base/Messages.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "transactions/engine/DueDates.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

namespace {

constexpr int16_t kBillView = 9;
constexpr int16_t kJournalView = 8;

BalType emptyMoney() {
    return DollarType();
}

// Appends one line; false when the array cannot grow.
Target* appendLine(TransType& trans) {
    // SetTotTargets takes the index of the last line, not a count, and moves lastTarg to it.
    if (!trans.SetTotTargets(int16_t(trans.lastTarg + 1)))
        return nullptr;
    return &trans.targs[size_t(trans.lastTarg)];
}

// The line remembers what it discounts: the bill's or invoice's line goes into the work long and
// the kind of link into workShort.
void fillDiscountLine(Target& line, int32_t onLine, BalType amount, int16_t discountAccnt, int16_t name,
                      const QString& memo, int16_t linkKind) {
    line.accnt = discountAccnt;
    line.amount = amount;
    TargWorkLong(line) = onLine;
    line.workShort = linkKind;
    line.name = name;
    line.memo = memo;
    line.isReimb = kDiscountReimbStatus;
    line.isAppliedDiscount = true;
}

// The companion carries the opposite sign of its discount, so the two cancel and the payment's
// total stays the same: a discount of 5 gives a companion of -5 and a discount line of 5.
void fillCompanion(Target& line, BalType amount, int16_t accnt, int16_t name, const QString& memo) {
    line.accnt = accnt;
    line.openBalance = emptyMoney();
    line.isDiscount = true;
    line.amount = -amount;
    line.name = name;
    line.memo = memo;
}

// Refuses by account type first, then by special role, so an account of an accepted type can still
// be refused for its role.
bool isAccountKindRefused(const Accnt& account) {
    switch (account.type) {
    case kAccntTypeAR:
    case kAccntTypeAP:
    case 11: // cost of goods sold
        return true;
    default:
        break;
    }
    switch (account.special) {
    case kSpecialNeedsVendor:
    case kSpecialUndepositedFunds:
    case 8:
    case kSpecialPurchaseOrders:
        return true;
    default:
        return false;
    }
}

} // namespace

int AddDiscountToPayment(TEditType& edit, int32_t billLine, BalType amount, int16_t discountAccnt,
                         int16_t payableAccnt, int16_t name, const QString& memo, int16_t linkKind) {
    if (!edit.newT)
        return 0;
    TransType& trans = *edit.newT;
    // Grow first, so that a payment that cannot take the lines is left as it was.
    bool hasCompanion = false;
    for (int16_t i = 0; i <= trans.lastTarg; ++i)
        hasCompanion = hasCompanion || trans.targs[size_t(i)].isDiscount;
    const int16_t last = trans.lastTarg;
    if (!trans.SetTotTargets(int16_t(last + (hasCompanion ? 1 : 2))))
        return 0;
    // Growing moved lastTarg; setting it back lets appendLine hand out the new slots in order and
    // keeps the loop below on the old lines.
    trans.lastTarg = last;
    for (int16_t i = 0; i <= trans.lastTarg; ++i) {
        Target& line = trans.targs[size_t(i)];
        line.openBalance = emptyMoney();
        // The one companion gathers all discounts: after 5 and then 3 it holds -8, followed by
        // discount lines of 5 and 3.
        if (line.isDiscount)
            line.amount = line.amount - amount;
    }
    if (!hasCompanion)
        fillCompanion(*appendLine(trans), amount, payableAccnt, name, memo);
    fillDiscountLine(*appendLine(trans), billLine, amount, discountAccnt, name, memo, linkKind);
    return 1;
}

int AddDiscountToPaymentForReceivePayment(TEditType& edit, int32_t invoiceLine, BalType amount,
                                          int16_t discountAccnt, int16_t receivableAccnt, int16_t name,
                                          const QString& memo, int16_t linkKind) {
    if (!edit.newT)
        return 0;
    TransType& trans = *edit.newT;
    const int16_t last = trans.lastTarg;
    const Target* tail = last >= 0 ? &trans.targs[size_t(last)] : nullptr;
    const bool reuse = tail && tail->name == 0 && (tail->amount.IsEmpty() || IsZero(tail->amount));
    const int16_t companion = reuse ? last : int16_t(last + 1);
    if (!trans.SetTotTargets(int16_t(companion + 1)))
        return 0;
    fillCompanion(trans.targs[size_t(companion)], amount, receivableAccnt, name, memo);
    fillDiscountLine(trans.targs[size_t(companion + 1)], invoiceLine, amount, discountAccnt, name, memo,
                     linkKind);
    return 1;
}

void RemoveDiscountsFromPayment(TransType& trans) {
    for (int16_t i = 0; i <= trans.lastTarg; ++i) {
        if (!trans.targs[size_t(i)].isDiscount)
            continue;
        trans.targs[size_t(i)].isDiscount = false;
        trans.ClearTargets(i, int16_t(trans.lastTarg - i + 1));
        trans.SetTotTargets(int16_t(i - 1));
        return;
    }
}

void PayBillFixupPayment(TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 1)
        return;
    TransType& trans = *edit.newT;
    if (!IsZero(trans.targs[0].amount))
        return;
    // The loop stops before the last line, since a companion needs at least one discount line
    // after it.
    for (int16_t i = 1; i < trans.lastTarg; ++i) {
        if (!trans.targs[size_t(i)].isDiscount)
            continue;
        trans.DeleteTargs(0, i);
        edit.view = kJournalView;
        return;
    }
}

// A discount of zero counts as not entered, so one set to zero earlier is suggested anew. Setting
// changed makes a plain OK store the suggestion.
void APDiscOpen(APDiscData& data) {
    if (data.discAmount.IsEmpty() || IsZero(data.discAmount)) {
        data.discAmount = data.discDue;
        data.changed = true;
    }
}

// The first problem found wins. Size is compared without sign, so with 50 due a discount of -60 is
// reported as too large and -10 as negative; exactly 50 passes. The account's kind is tested even
// when the discount is zero.
APDiscProblem APDiscCheck(const APDiscData& data, const Accnt* account, bool requireAccnts) {
    const BalType discount = data.discAmount.IsEmpty() ? BalType(DollarType()) : data.discAmount;
    if (!discount.IsEmpty() && BalAbsCompare(discount, data.txBalance) > 0)
        return {kWarnDiscountTooLarge, kAPDiscAmountObj};
    if (!discount.IsEmpty() && IsNonZero(discount) && !IsGTZero(discount))
        return {kWarnDiscountNegative, kAPDiscAmountObj};
    const bool nonZero = !discount.IsEmpty() && IsNonZero(discount);
    if (requireAccnts && nonZero && data.discAccnt == 0)
        return {kWarnDiscountNoAccount, kAPDiscAccntObj};
    if (data.discAccnt != 0 && account && isAccountKindRefused(*account))
        return {kWarnDiscountAccountKind, kAPDiscAccntObj};
    return {};
}

bool PayBillDiscount(size_t row, std::vector<PayBillTable>& rows, const APDiscRunner& run) {
    if (row >= rows.size() || !run)
        return false;
    // Work happens on a copy, so a refused or cancelled dialog leaves the row as it was.
    PayBillTable r = rows[row];
    if (r.view != kBillView) {
        WarnMsg(2000, kWarnDiscountNotBill);
        return false;
    }
    // The dialog shows amounts in display sign.
    r.billAmt = -r.billAmt;
    r.amtDue = -r.amtDue;
    r.amtPaid = -r.amtPaid;
    Prefs* prefs = PrefGetPref();
    const int16_t defaultAccnt = prefs ? prefs->APdiscountAccnt() : 0;
    APDiscData data;
    data.txNumber = r.billNo.left(11);
    data.discDate = r.discDate;
    data.txAmount = r.billAmt;
    data.txTerms = r.terms;
    data.discAmount = r.discAmount;
    data.discAccnt = r.discAccnt != 0 ? r.discAccnt : defaultAccnt;
    // The amount due is already net of the row's discount, so it is added back: 98 due after a
    // discount of 2 gives a balance of 100.
    data.txBalance = r.amtDue + (r.discAmount.IsEmpty() ? BalType(DollarType()) : r.discAmount);
    const Term* term = PurchTermsEntry(r.terms);
    // The suggestion is taken from the whole bill, not from what is still due: 2 percent of 100 is
    // 2. Unknown terms suggest zero.
    data.discDue = BalScale(r.billAmt, BalCreate(kBalPositive, uint32_t(term ? term->discPerc : 0), 0),
                            BalCreate(kBalPositive, 100, 0));
    if (run(data) != kAPDiscOK || !data.changed)
        return false;
    r.isDirty = true;
    r.discAmount = data.discAmount;
    r.discAccnt = data.discAccnt;
    r.amtDue = data.txBalance - data.discAmount;
    // Lowers the payment to the new amount due but does not raise it. From a balance of 100 with
    // 98 paid, a discount of 5 cuts the payment to 95, while a discount of 0 leaves it at 98.
    if (BalCompare(r.amtPaid, r.amtDue) > 0)
        r.amtPaid = r.amtDue;
    // The account chosen here becomes the default for later rows that have none of their own.
    if (prefs && data.discAccnt != defaultAccnt)
        prefs->setAPdiscountAccnt(data.discAccnt);
    r.billAmt = -r.billAmt;
    r.amtDue = -r.amtDue;
    r.amtPaid = -r.amtPaid;
    rows[row] = r;
    return true;
}
