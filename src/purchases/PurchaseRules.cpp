/*
 * Checks, fills and saves the purchase transaction held in a TEditType buffer. Leaving the payee
 * runs PurchaseExitName, which shows the vendor's messages, copies the address and, for a new
 * transaction, fills in lines, terms and dates, reporting back to the form through its hooks.
 * PurchaseValidate decides whether the buffer may be saved; PurchaseSaveAnswer doesn't call it,
 * and records the buffer in one store transaction, restoring it on failure. The two stages share
 * creditLimitWarned in PurchEditState, so that a bill whose payee was already reported over the
 * limit is not questioned again.
 */
#include "purchases/PurchaseRules.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "prefs/Prefs.h"
#include "purchases/PurchEditState.h"
#include "purchases/PurchUtils.h"
#include "records/AccountRecords.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/KeptEdit.h"
#include "transactions/engine/DueDates.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"

namespace {

constexpr int16_t kWarnings = 2000;
constexpr int16_t kAlerts = 4900;
constexpr int16_t kNameTypeVendor = 1;
// Messages of this file (2000 warnings, 4900 alert texts).
constexpr int16_t kWarnReceiptsWaiting = 344;
constexpr int16_t kAskOpenOrdersTitle = 46;
constexpr int16_t kAskOpenOrders = 45;
constexpr int16_t kNotRecorded = 1996;
constexpr int16_t kNotSaved = 1997;
// The one-time message for a vendor the company owes, by inventory and sales tax.
constexpr int16_t kOweVendor = 2063;

// A name without a limit gives a default amount, which callers must test with IsEmpty before
// comparing.
BalType limitOf(const Name& n) {
    return n.creditLimit ? n.creditLimit->bal() : DollarType();
}

QString nameText(int16_t recNum) {
    const Name* n = PurchLists().name(recNum);
    return n ? n->name : QString();
}

bool isPurchaseOrderView(int16_t view) {
    return view == 1 || view == 3 || view == 9 || view == 19;
}

// The warning of the view when its amount has the wrong sign; 0 when it has not.
int16_t signWarning(int16_t view, BalType amount) {
    const bool positive = IsGTZero(amount);
    const bool negative = !amount.IsEmpty() && amount.IsNegative() && !IsZero(amount);
    switch (view) {
    case 1:
        return positive ? 231 : 0;
    case 9:
        return positive ? 229 : 0;
    case 11:
        return negative ? 232 : 0;
    case 12:
        return negative ? 230 : 0;
    case 19:
        return positive ? 226 : 0;
    default:
        return 0;
    }
}

// A bill payment pays exactly what its table's rows pay; 0 when it does, or when no table lists its bills.
int16_t billPaymentWarning(TEditType& edit) {
    if (edit.view != 14 && edit.view != 15)
        return 0;
    const std::vector<PayBillRow>* rows = PurchBillPmtRows(edit);
    if (!rows)
        return 0;
    // The sum starts at an explicit zero because blank rows are skipped. A table that exists but
    // pays nothing therefore totals zero and still draws the warning when the payment's amount is
    // not zero.
    BalType paid = DollarType(0, 0, true);
    for (const PayBillRow& r : *rows)
        if (!r.amtPaid.IsEmpty())
            paid = paid + r.amtPaid;
    const BalType& amount = edit.newT->targs[0].amount;
    if (BalCompare(paid, amount.IsEmpty() ? DollarType(0, 0, true) : amount) == 0)
        return 0;
    return edit.view == 14 ? 399 : 656;
}

bool billCreditLimitPasses(TEditType& edit) {
    const TransType& t = *edit.newT;
    const PurchEditState* state = PurchStateIfAny(edit);
    // Bills alone are checked, and not again once the payee exit has warned.
    if (edit.view != 9 || (state && state->creditLimitWarned))
        return true;
    const int16_t root = PurchRootName(t.targs[0].name);
    const Name* top = PurchLists().name(root);
    if (!top)
        return true;
    // The limit is tested on the root name's balance with this bill added. When a stored bill
    // keeps its payee, its old amount is taken out so it doesn't count twice: a balance of -900
    // holding an old -200, with a new amount of -300, gives -900 - 300 + 200 = -1000.
    BalType balance = BalAdd(PurchLists().endingBalance(root), t.targs[0].amount);
    if (edit.recMode != 0 && edit.oldT && edit.oldT->lastTarg >= 0 &&
        edit.oldT->targs[0].name == t.targs[0].name)
        balance = BalSubtract(balance, edit.oldT->targs[0].amount);
    const BalType limit = limitOf(*top);
    if (limit.IsEmpty() || !PurchOverCreditLimit(balance, limit))
        return true;
    // True from the warning means the user declined, hence the negation.
    return !PurchaseWarnCreditLimit(root, balance, limit, true);
}

void vendorMessages(TFConnection& connection, TEditType& edit, const PurchExitHooks& hooks,
                    bool* usedOrders) {
    const TransType& t = *edit.newT;
    const int16_t payee = t.targs[0].name;
    const Prefs& prefs = *PrefGetPref();
    const bool inventory = prefs.inventory();
    // Four consecutive messages cover the two preferences: 2063 with neither, 2064 with sales tax,
    // 2065 with inventory, 2066 with both.
    if ((edit.view == 3 || edit.view == 1) && PurchLists().endingBalance(payee).IsNegative() &&
        IsNonZero(PurchLists().endingBalance(payee)))
        OneTimeMessage(int16_t(kOweVendor + (inventory ? 2 : 0) + (prefs.salesTaxEnabled() ? 1 : 0)));
    if (!inventory)
        return;
    bool receipts = false;
    bool openOrders = false;
    VendorHasItemReceiptsOrOpenPOs(connection, payee, &receipts, &openOrders);
    // For a bill, waiting receipts come first and end the messages, so the open-orders question
    // isn't put as well.
    if (edit.view == 9 && receipts) {
        WarnMsg(kWarnings, kWarnReceiptsWaiting);
        return;
    }
    // Without a fillItemOrder hook the question is never asked. The hook's result later keeps
    // newTransactionFill from autofilling over the order's lines.
    if (isPurchaseOrderView(edit.view) && openOrders && hooks.fillItemOrder &&
        YesNoMsg(kAlerts, kAskOpenOrdersTitle, kAskOpenOrders, true))
        *usedOrders = hooks.fillItemOrder();
}

void copyAddress(TEditType& edit, const Name* payee) {
    PurchFillAddr(edit, payee);
    TransType& t = *edit.newT;
    PurchEditState& state = PurchState(edit);
    // When the transaction pays bills, its second target has to carry the same name as the first.
    if (state.paysBills && t.lastTarg >= 1)
        t.targs[1].name = t.targs[0].name;
    bool rest = true;
    // The first address line is left out of the test, so an address holding nothing but that line
    // counts as empty.
    for (size_t i = 1; i < t.addr.size(); ++i)
        rest = rest && t.addr[i].isEmpty();
    state.addressEmpty = rest;
}

// Zero means the view gets no autofill; other values are passed to AutoFill as its mode.
int16_t fillMode(int16_t view) {
    switch (view) {
    case 11:
    case 12:
        return 1;
    case 1:
    case 3:
    case 9:
    case 19:
    case 21:
        return -1;
    default:
        return 0;
    }
}

void newTransactionFill(TFConnection& connection, TEditType& edit, const Name* payee, bool usedOrders,
                        const PurchExitHooks& hooks) {
    TransType& t = *edit.newT;
    const int16_t mode = fillMode(edit.view);
    if (!usedOrders && mode != 0 && AutoFill(connection, edit, mode, true, edit.view, 0) && hooks.filled)
        hooks.filled();
    // The payee's terms are a fallback, taken after the autofill so that terms it brought in are
    // kept. The dates come last because they are worked out only once terms are known.
    if (edit.view == 9 && t.terms == 0 && payee)
        t.terms = payee->terms;
    if (t.terms != 0) {
        PurchBillDates(edit, 2);
        if (hooks.datesChanged)
            hooks.datesChanged();
    }
}

using KeptBuffer = KeptEditWithState<PurchEditState, PurchState>;

} // namespace

bool PurchOverCreditLimit(BalType balance, BalType limit) {
    if (limit.IsEmpty())
        return false;
    // Money owed is a negative balance, so it is negated before comparing, while the limit's sign
    // is ignored. With a limit of 1000, a balance of -1200 is over, -1000 is not, and a positive
    // balance never is.
    BalType owed = BalNegate(balance.IsEmpty() ? DollarType(0, 0, true) : balance);
    return BalCompare(owed, BalAbs(limit)) > 0;
}

// With ask set, returns true when the user answers no, meaning the caller should stop. Without it
// the text is just shown and the result is always false.
bool PurchaseWarnCreditLimit(int16_t name, BalType balance, BalType limit, bool ask) {
    const QString text = StringExt::stringFromParamString(
        GetIndNSString(kWarnings, ask ? 127 : 114),
        {nameText(name), Money2NSString(BalAbs(balance), 0), Money2NSString(BalAbs(limit), 0)});
    if (ask)
        return !YesNoMsg(kAlerts, 1, text, false);
    WarnMsg(text);
    return false;
}

// The first check that fails shows its message and ends the rest. The credit limit comes last, so
// its question is put only for a transaction that passed everything else.
bool PurchaseValidate(TFConnection& connection, TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return false;
    if (!ValidateTrans(connection, edit, true))
        return false;
    if (const int16_t warning = signWarning(edit.view, edit.newT->targs[0].amount)) {
        WarnMsg(kWarnings, warning);
        return false;
    }
    if (const int16_t warning = billPaymentWarning(edit)) {
        WarnMsg(kWarnings, warning);
        return false;
    }
    return billCreditLimitPasses(edit);
}

void PurchBillDates(TEditType& edit, int16_t which) {
    CalcBillTxDates(edit, which == 1 ? kBillDueDateField : kBillTransDateField);
}

void PurchaseExitName(TFConnection& connection, TEditType& edit, const PurchExitHooks& hooks) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return;
    TransType& t = *edit.newT;
    const int16_t payeeNum = t.targs[0].name;
    const Name* payee = PurchLists().name(payeeNum);
    const bool stored = edit.recMode != 0;
    // Leaving the field with the stored payee unchanged skips the vendor messages; the address is
    // still copied.
    const bool sameAsRead =
        stored && edit.oldT && edit.oldT->lastTarg >= 0 && edit.oldT->targs[0].name == payeeNum;
    const bool chosen = payeeNum != 0 && !sameAsRead;
    bool usedOrders = false;
    if (chosen && payee && payee->type == kNameTypeVendor)
        vendorMessages(connection, edit, hooks, &usedOrders);

    copyAddress(edit, payee);
    if ((edit.view == 3 || edit.view == 14 || edit.view == 21) && hooks.addressChanged)
        hooks.addressChanged();

    if (edit.view == 9 && payee && !limitOf(*payee).IsEmpty()) {
        const BalType balance = PurchLists().endingBalance(payeeNum);
        // This tests the payee's own balance and limit, without the amount of the bill being
        // entered.
        if (PurchOverCreditLimit(balance, limitOf(*payee))) {
            PurchaseWarnCreditLimit(payeeNum, balance, limitOf(*payee), false);
            PurchState(edit).creditLimitWarned = true;
        }
    }
    // Stored transactions keep their lines, terms and dates when the payee changes.
    if (!stored)
        newTransactionFill(connection, edit, payee, usedOrders, hooks);
    if (hooks.paidStamp)
        hooks.paidStamp();
}

int32_t PurchaseSaveTrans(TFConnection& connection, TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return -1;
    // Bill payments (their discount lines and fix-up) come with paying bills; no form opens them yet.
    edit.newT->targs[0].view = edit.view;
    return RecordTrans(connection, edit, false);
}

// Returns 0 when the transaction is committed and 3 when it is not.
int16_t PurchaseSaveAnswer(TFConnection& connection, TEditType& edit, int32_t* recorded) {
    if (!edit.newT)
        return 3;
    if (TEditWarnStoredTransGone(connection, edit))
        return 3;
    // The copy must be taken before recording starts, since both failure paths restore the buffer
    // from it.
    KeptBuffer kept(edit);
    store::BeginTransaction(connection);
    const int32_t master = PurchaseSaveTrans(connection, edit);
    if (master < 0) {
        // Ended without commit, nothing of the transaction stays; the form keeps the user's entries.
        TransEndStoreTransaction(connection, false);
        connection.rollback();
        kept.restore();
        WarnMsg(kWarnings, kNotRecorded);
        return 3;
    }
    if (!TransCommitStoreTransactionQuietly(connection)) {
        // The reason is read before the rollback, so that it still describes the failed commit.
        const QString why = connection.commitError().description();
        connection.rollback();
        kept.restore();
        WarnMsg(StringExt::stringFromParamString(GetIndNSString(kWarnings, kNotSaved), {why}).trimmed());
        return 3;
    }
    // Set only after the commit, so a caller never receives the number of a transaction that was
    // rolled back.
    if (recorded)
        *recorded = master;
    if (edit.changed)
        TransServices().playRecordSound();
    return 0;
}

void InstallPurchaseHooks() {
    SalesHooks().enterMemorizedBill = [](TFConnection&, TEditType& edit) { PurchBillDates(edit, 2); };
}
