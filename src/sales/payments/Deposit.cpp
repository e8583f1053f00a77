// Deposits: lines from waiting payments, totals, the special line, checks, the save, and Payments to
// Deposit.

#include "sales/payments/Deposit.h"

#include "app/document/ErrorPresentation.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/MultiUserErrors.h"
#include "core/base/OneTimeMsg.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "records/TransactionRecords.h"
#include "sales/salesforms/Merchant.h"
#include "sales/salesforms/RowValues.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/KeptEdit.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Passed to FindSpecialAccnt and SpecialAccntExists to find the account whose lines wait to be
// deposited.
constexpr uint8_t kUndepositedKind = 5;
constexpr int kMultiUserPaymentDeletedError = 11;
constexpr int16_t kPayMethNames = 6725;
constexpr int16_t kChecksEntry = 3;
constexpr int16_t kCashEntry = 4;
constexpr int16_t kFirstCardEntry = 7;
constexpr int16_t kLastCardEntry = 24;
constexpr int16_t kNewDepositMemo = 129;
constexpr int16_t kExpenseType = 12;
constexpr int16_t kReceivablesType = 1;
constexpr uint8_t kNotDeposited = 1;
constexpr uint8_t kSortPayToDep = 16;
constexpr size_t kMemoBytes = 99;

BalType zero() {
    BalType z;
    z.SetZeroDollar();
    return z;
}

// An empty amount differs from zero here: the form fields use empty for "nothing entered", and
// several branches below depend on that difference.
bool filled(const BalType& b) {
    return !b.IsEmpty();
}

// Returns 0 when there is no such account. Callers must rule out 0 before comparing, or a line
// without an account would match.
int16_t undeposited(TFConnection& connection) {
    return int16_t(FindSpecialAccnt(connection, kUndepositedKind, false));
}

// The special line, appended blank when there is none yet.
Target& specialLine(TransType& t, bool cashBack) {
    // Index 0 is the deposit account's own line, so a result of 0 from the lookups means the
    // special line does not exist yet.
    const int16_t at = cashBack ? DepositGetLCBTarg(t) : DepositGetCCFeesTarg(t);
    if (at > 0)
        return t.targs[size_t(at)];
    // Stripping comes first so that the new line directly follows the last one kept. SetTotTargets
    // takes the last index, not a count. The returned reference points into t.targs, so use it
    // before lines are added or removed.
    TEditStripTargs(t);
    t.SetTotTargets(t.lastTarg + 1);
    t.targs[size_t(t.lastTarg)] = Target();
    return t.targs[size_t(t.lastTarg)];
}

// The limit counts UTF-8 bytes, not characters, so accented text reaches it sooner than plain
// ASCII.
QString cut(const QString& memo) {
    return QString::fromUtf8(memo.toUtf8().left(qsizetype(kMemoBytes)));
}

// Deposit lines carry payments as negative amounts, so subtracting them gives a positive total:
// check lines of -40 and -60 return 2 with a total of 100. Methods are matched by name, not by
// list number.
int countByMethod(const TransType& t, int16_t entry, BalType& total) {
    const QString wanted = GetIndNSString(kPayMethNames, uint16_t(entry));
    total = zero();
    int n = 0;
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        const Target& l = t.targs[size_t(i)];
        if (l.isLCB || DepositPayMethodName(l.payMeth) != wanted)
            continue;
        ++n;
        total = total - l.amount;
    }
    return n;
}

const Accnt* accountOf(TFConnection& connection, int16_t accnt) {
    return accnt > 0 ? TransAccnt(connection, accnt) : nullptr;
}

// Returns 0 when the account is acceptable, otherwise the warning to show. A number that finds no
// account gets the same warning as an account of the wrong type.
int16_t checkFeeAccount(TFConnection& connection, const TransType& t, int16_t accnt) {
    if (accnt == 0)
        return kWarnFeeNoAccnt;
    const Accnt* a = accountOf(connection, accnt);
    if (!a || a->type != kExpenseType)
        return kWarnFeeNotExpense;
    if (accnt == t.targs[0].accnt)
        return kWarnFeeSame;
    return 0;
}

int16_t checkCashBackAccount(const TransType& t, int16_t accnt) {
    if (accnt == 0)
        return kWarnCashBackNoAccnt;
    if (!TEditIsValidAccntView(accnt, kDepositView))
        return kWarnCashBackKind;
    if (accnt == t.targs[0].accnt)
        return kWarnCashBackSame;
    return 0;
}

// The payment lines the stored deposit's lines took, by the deposit line's own number.
std::map<uint32_t, uint32_t> storedPaymentLines(TFConnection& connection, const TransType& t) {
    std::map<uint32_t, uint32_t> out;
    if (t.readRecNum == 0)
        return out;
    // A link has two ends and the deposit may be either one, so both are tested. With deposit 900
    // as mOne, tOne 901 and tTwo 702, the map gets 901 -> 702.
    LinkList links;
    ReadLinksTarg2Trans(connection, t.readRecNum, links, 1u << kDepositLinkType);
    for (const std::shared_ptr<Link>& l : links) {
        if (l->type != kDepositLinkType)
            continue;
        if (l->mOne == t.readRecNum)
            out[l->tOne] = l->tTwo;
        else if (l->mTwo == t.readRecNum)
            out[l->tTwo] = l->tOne;
    }
    return out;
}

// Puts the payment's line number back on each stored deposit line, so that DepositPaymentLineOf
// answers for a reopened deposit as it does for one just filled by DepUpdateTarg. Lines without a
// deposit link stay as they were.
void rememberPaymentLines(TFConnection& connection, TransType& t) {
    const std::map<uint32_t, uint32_t> lines = storedPaymentLines(connection, t);
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        Target& l = t.targs[size_t(i)];
        const auto found = lines.find(uint32_t(TargOwnRecNum(l)));
        if (found != lines.end()) {
            l.linkTarg = int32_t(found->second);
            l.linkType = kDepositLinkType;
        }
    }
}

void loadSpecialFields(TransType& t, bool* showFees) {
    const int16_t fee = DepositGetCCFeesTarg(t);
    // Fees apply when a fee line exists or every payment is by card. The lastTarg test is needed
    // because AllCCPayMethods is true for a deposit without lines.
    const bool fees = fee > 0 || (t.lastTarg > 0 && AllCCPayMethods(t));
    // All fields are cleared first, so nothing from an earlier state survives. The cash back
    // amount becomes empty rather than zero, which DepositCheck and DepositSetCashBackLine read as
    // not entered. In fees mode the cash back fields stay cleared.
    t.cashBackAmt = DollarType();
    t.cashBackAccnt = 0;
    t.cashBackMemo.clear();
    t.netDeposit = DollarType();
    t.ccFeeAmt = zero();
    t.ccFeeAccnt = 0;
    t.ccFeeMemo.clear();
    if (fees) {
        if (fee > 0) {
            t.ccFeeAccnt = t.targs[size_t(fee)].accnt;
            t.ccFeeMemo = cut(t.targs[size_t(fee)].memo);
        }
    } else if (const int16_t cb = DepositGetLCBTarg(t); cb > 0) {
        t.cashBackAmt = t.targs[size_t(cb)].amount;
        t.cashBackAccnt = t.targs[size_t(cb)].accnt;
        t.cashBackMemo = cut(t.targs[size_t(cb)].memo);
    }
    if (showFees)
        *showFees = fees;
    // The fee amount and net deposit are not copied from the fee line. They come from this
    // retotal, so it must run after the clearing above.
    DepositRetotal(t);
}

} // namespace

// Splits the lines after index 0 into three sums with their signs turned. Payments of -100 and -50
// with a fee line of 3 give payments 150 and fees -3. Cash back and fees therefore come out
// negative when they reduce the deposit, and empty amounts count as zero.
void DepositComputeTotals(const TransType& t, BalType& payments, BalType& cashBack, BalType& fees) {
    payments = zero();
    cashBack = zero();
    fees = zero();
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        const Target& l = t.targs[size_t(i)];
        const BalType amount = filled(l.amount) ? l.amount : zero();
        if (l.isLCB)
            cashBack = cashBack - amount;
        else if (l.isCCFee)
            fees = fees - amount;
        else
            payments = payments - amount;
    }
}

void DepositRetotal(TransType& t) {
    if (t.lastTarg < 0)
        return;
    BalType p, c, f;
    DepositComputeTotals(t, p, c, f);
    t.depositSubtotal = p;
    t.targs[0].amount = p + c + f;
    t.ccFeeAmt = -f;
    t.netDeposit = t.depositSubtotal - t.ccFeeAmt;
}

int16_t DepositGetLCBTarg(const TransType& t) {
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        if (t.targs[size_t(i)].isLCB)
            return i;
    return 0;
}

int16_t DepositGetCCFeesTarg(const TransType& t) {
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        if (t.targs[size_t(i)].isCCFee)
            return i;
    return 0;
}

// Counts the rows of payments and typed lines, leaving out the deposit account's line and the
// special lines. A lastTarg of 5 with a fee line gives 4.
int16_t DepositRowCount(const TransType& t) {
    int16_t n = t.lastTarg < 0 ? 0 : t.lastTarg;
    n -= DepositGetLCBTarg(t) > 0 ? 1 : 0;
    n -= DepositGetCCFeesTarg(t) > 0 ? 1 : 0;
    return std::max<int16_t>(n, 0);
}

QString DepositPayMethodName(int16_t payMeth) {
    EdListType* list = payMeth > 0 ? EdListTypeToList(kPayMethodsListID) : nullptr;
    return list ? EdListOwnName(list, payMeth) : QString();
}

bool IsCCPayMethod(const QString& name) {
    if (name.isEmpty())
        return false;
    // This name must match exactly, while the card names from the string list below match in any
    // letter case.
    if (name == QStringView(kNMSPaymentMethodName))
        return true;
    for (int16_t i = kFirstCardEntry; i <= kLastCardEntry; ++i)
        if (name.compare(GetIndNSString(kPayMethNames, uint16_t(i)), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool AtLeastOneCCPayment(const TransType& t) {
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        if (IsCCPayMethod(DepositPayMethodName(t.targs[size_t(i)].payMeth)))
            return true;
    return false;
}

bool AllCCPayMethods(const TransType& t) {
    // Leaving out the fee line by shortening the range works only while that line is the last one;
    // PayToDepMerge keeps it there. With no lines left to test the answer is true.
    const int16_t n = t.lastTarg - (DepositGetCCFeesTarg(t) > 0 ? 1 : 0);
    for (int16_t i = 1; i <= n; ++i)
        if (!IsCCPayMethod(DepositPayMethodName(t.targs[size_t(i)].payMeth)))
            return false;
    return true;
}

int DepositComputeCheckTotal(const TransType& t, BalType& total) {
    return countByMethod(t, kChecksEntry, total);
}

int DepositComputeCashTotal(const TransType& t, BalType& total) {
    return countByMethod(t, kCashEntry, total);
}

bool DepositHasPayments(TFConnection& connection, const TransType& t) {
    const int16_t funds = undeposited(connection);
    // Without this exit, a line with account 0 would count as a payment when there is no
    // undeposited funds account.
    if (funds == 0)
        return false;
    // Starts at 0, so a deposit made into the undeposited funds account itself counts too.
    for (int16_t i = 0; i <= t.lastTarg; ++i)
        if (t.targs[size_t(i)].accnt == funds)
            return true;
    return false;
}

// The payment's line number can sit in the link fields or in the work fields, and the link fields
// win. A result of 0 means the line did not come from a payment.
uint32_t DepositPaymentLineOf(const Target& line) {
    if (line.linkType == kDepositLinkType && line.linkTarg != 0)
        return uint32_t(line.linkTarg);
    return line.workShort == kDepositLinkType ? uint32_t(TargWorkLong(line)) : 0;
}

// Fills a deposit line from a waiting payment. If the payment cannot be read, it returns false and
// leaves the line untouched. It also returns false when the payment is posted to another account
// than undeposited funds, but then the line is filled. PayToDepMerge tells the two apart by the
// line's account.
bool DepUpdateTarg(TFConnection& connection, uint32_t paymentLine, Target& line) {
    Target payment;
    if (paymentLine == 0 || !TargetForRecNum(connection, paymentLine, payment, true))
        return false;
    line = Target();
    line.name = payment.name;
    line.date = payment.date;
    line.accnt = payment.accnt;
    line.payMeth = payment.payMeth;
    line.clas = payment.clas;
    // The sign turns because the deposit takes the money out of the account the payment put it in:
    // a payment of 75 becomes a line of -75.
    line.amount = -payment.amount;
    TargWorkLong(line) = int32_t(paymentLine);
    line.workShort = kDepositLinkType;
    line.linkTarg = int32_t(paymentLine);
    line.linkMaster = payment.master;
    line.linkType = kDepositLinkType;
    line.document = payment.document;
    // For these views the document shown is the transaction's refDoc. If the master cannot be
    // read, the payment line's own document stays.
    if (payment.view == 4 || payment.view == 5 || payment.view == 6) {
        Master master;
        if (MasterForRecNum(connection, uint32_t(payment.master), master, true))
            line.document = master.refDoc;
    }
    line.memo = payment.memo;
    return line.accnt == undeposited(connection);
}

bool DepositDropVanishedPayments(TFConnection& connection, TransType& t) {
    bool dropped = false;
    // Runs from the last line down, so a deletion does not shift lines still to be tested.
    for (int16_t i = t.lastTarg; i >= 1; --i) {
        const uint32_t p = DepositPaymentLineOf(t.targs[size_t(i)]);
        Target probe;
        if (p != 0 && !TargetForRecNum(connection, p, probe, true)) {
            t.DeleteTargs(i, 1);
            dropped = true;
        }
    }
    if (dropped)
        DepositRetotal(t);
    return dropped;
}

// Opens a stored deposit when recNum is not 0. Otherwise it starts a blank one, or keeps what the
// caller already put in newT when edit.prefilled is set. The prefilled mark serves one load only,
// as it is cleared here. False means the buffer could not be filled.
bool DepositLoad(TFConnection& connection, TEditType& edit, uint32_t recNum, bool* showFees) {
    edit.view = kDepositView;
    if (recNum != 0) {
        if (!FillTEditBuffer(connection, recNum, edit, 1, false))
            return false;
        rememberPaymentLines(connection, *edit.newT);
        if (edit.oldT)
            rememberPaymentLines(connection, *edit.oldT);
    } else if (!edit.prefilled) {
        if (!FillTEditBuffer(connection, 0, edit, 0, false))
            return false;
        edit.newT->targs[0].memo = GetIndNSString(1000, kNewDepositMemo);
        if (edit.newT->date.Get() == 0)
            edit.newT->date = TransServices().newTransDate();
        // The old copy gets the same memo and date, so these defaults do not make the two copies
        // differ.
        if (edit.oldT && edit.oldT->lastTarg >= 0) {
            edit.oldT->targs[0].memo = edit.newT->targs[0].memo;
            edit.oldT->date = edit.newT->date;
        }
    }
    edit.prefilled = false;
    edit.view = kDepositView;
    edit.changed = false;
    edit.voided = false;
    TransType& t = *edit.newT;
    if (t.lastTarg < 0 && !t.SetTotTargets(0))
        return false;
    if (t.targs[0].accnt == 0) {
        int32_t first = 0;
        AccntTypeHasMult(connection, 0, 0, &first, false);
        t.targs[0].accnt = int16_t(first);
    }
    loadSpecialFields(t, showFees);
    return true;
}

// Reads the form's fee and cash back fields again from the lines. Values entered in those fields
// but not yet written to the special line are overwritten.
void DepositRebuildSpecial(TransType& t, bool* showFees) {
    loadSpecialFields(t, showFees);
}

void DepositSetFeesLine(TransType& t, int16_t rememberedAccnt) {
    Target& fee = specialLine(t, false);
    fee.memo = t.ccFeeMemo;
    // The remembered account is proposed only when a net amount was entered and no account was
    // chosen, so a choice by the user is kept.
    if (t.ccFeeAccnt == 0 && filled(t.netDeposit))
        t.ccFeeAccnt = rememberedAccnt;
    fee.accnt = t.ccFeeAccnt;
    fee.isCCFee = true;
    // The user enters what the bank paid, and the fee is the difference: payments of 150 with a
    // net of 147 give a fee of 3. An empty net falls back to the subtotal, which makes the fee
    // zero when that subtotal is current.
    const BalType bank = filled(t.netDeposit) ? t.netDeposit : t.depositSubtotal;
    BalType p, c, f;
    DepositComputeTotals(t, p, c, f);
    fee.amount = p - bank;
    DepositRetotal(t);
    const int16_t at = DepositGetCCFeesTarg(t);
    if (at > 0)
        t.targs[size_t(at)].amount = t.ccFeeAmt;
}

void DepositSetCashBackLine(TransType& t, int16_t rememberedAccnt) {
    Target& cb = specialLine(t, true);
    cb.memo = t.cashBackMemo;
    if (t.cashBackAccnt == 0 && filled(t.cashBackAmt))
        t.cashBackAccnt = rememberedAccnt;
    cb.accnt = t.cashBackAccnt;
    cb.isLCB = true;
    cb.amount = filled(t.cashBackAmt) ? t.cashBackAmt : zero();
    DepositRetotal(t);
}

// Returns the first warning that applies, or 0. Amounts are taken from the lines but accounts from
// the form's fields, so both must be in step before the call. A fee or cash back equal to the
// whole of the payments passes; only more is refused.
int16_t DepositCheck(TFConnection& connection, TEditType& edit) {
    TransType& t = *edit.newT;
    BalType p, c, f;
    DepositComputeTotals(t, p, c, f);
    const BalType fee = -f;
    const BalType cashBack = -c;
    if (BalCompare(fee, zero()) < 0)
        return kWarnFeeNegative;
    if (BalCompare(fee, p) > 0)
        return kWarnFeeTooLarge;
    // The account matters only when there is a fee to post, so a zero fee line may go without one.
    if (DepositGetCCFeesTarg(t) > 0 && IsNonZero(f))
        if (const int16_t w = checkFeeAccount(connection, t, t.ccFeeAccnt))
            return w;
    if (BalCompare(cashBack, zero()) < 0)
        return kWarnCashBackNegative;
    if (BalCompare(cashBack, p) > 0)
        return kWarnCashBackTooLarge;
    if (filled(t.cashBackAmt) && IsNonZero(c))
        if (const int16_t w = checkCashBackAccount(t, t.cashBackAccnt))
            return w;
    return 0;
}

bool DepositValidate(TFConnection& connection, TEditType& edit) {
    // The deposit's own checks come first and end the validation, so the user sees one warning
    // from them and ValidateTrans does not run.
    if (const int16_t warning = DepositCheck(connection, edit)) {
        WarnMsg(2000, warning);
        return false;
    }
    return ValidateTrans(connection, edit, true);
}

// Returns 0 once the deposit is committed, and 3 for every failure. The caller's recorded number
// is written only on success.
int16_t DepositSave(TFConnection& connection, TEditType& edit, int32_t* recorded) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return 3;
    if (TEditWarnStoredTransGone(connection, edit))
        return 3;
    // Taken before the edit is changed below, so that both failure paths can put the user's
    // entries back.
    KeptEdit kept(edit);
    TransType& t = *edit.newT;
    if (Prefs* prefs = PrefGetPref()) {
        // An account of 0 leaves the remembered one as it was.
        if (t.cashBackAccnt != 0)
            prefs->setPDSLCBAccnt(t.cashBackAccnt);
        if (t.ccFeeAccnt != 0)
            prefs->setPDSCCFeesAccnt(t.ccFeeAccnt);
    }
    for (int16_t i = 0; i <= t.lastTarg; ++i)
        t.targs[size_t(i)].view = kDepositView;
    store::BeginTransaction(connection);
    const int32_t master = RecordTrans(connection, edit, false);
    // A negative master means nothing was recorded. The transaction is ended and rolled back and
    // the entries restored before the message, which tells the user they are still in the form.
    if (master < 0) {
        TransEndStoreTransaction(connection, false);
        connection.rollback();
        kept.restore();
        WarnMsg(QStringLiteral("The deposit was not recorded. Your entries are still in the form."));
        return 3;
    }
    if (!TransCommitStoreTransactionQuietly(connection)) {
        // The reason is read before the rollback, so the message describes the failed commit
        // whatever the rollback does to the connection's state.
        const QString why = connection.commitError().description();
        connection.rollback();
        kept.restore();
        WarnMsg(QStringLiteral("The deposit could not be saved. %1").arg(why).trimmed());
        return 3;
    }
    if (recorded)
        *recorded = master;
    TransServices().playRecordSound();
    return 0;
}

int16_t DepositCheckToAccnt(TFConnection& connection, int16_t accnt) {
    const Accnt* a = accountOf(connection, accnt);
    if (a && a->type == kReceivablesType)
        return kWarnDepToReceivables;
    // The test for 0 keeps an empty account field from matching when there is no undeposited funds
    // account.
    if (accnt != 0 && accnt == undeposited(connection))
        return kWarnDepToUndeposited;
    return 0;
}

int16_t DepositCheckRow(TFConnection& connection, const TransType& t, int16_t row,
                        const DepositRowValue& value) {
    const int16_t index = int16_t(row + 1);
    const int16_t funds = undeposited(connection);
    // A row past the last line is a new entry, so only the typed account is checked.
    if (index > t.lastTarg) {
        if (value.accnt != 0 && value.accnt == t.targs[0].accnt)
            return kWarnDepFromDepositAccnt;
        return value.accnt != 0 && value.accnt == funds ? kWarnDepTypedUndeposited : 0;
    }
    const Target& l = t.targs[size_t(index)];
    // A line from a waiting payment must stay as the payment has it. The grid shows the amount
    // with its sign turned: a line of -75 accepts 75 with the same name, account and method, while
    // 80 returns kWarnDepFromPayment.
    if (funds != 0 && l.accnt == funds) {
        const BalType shown = -l.amount;
        const bool same = value.name == l.name && value.accnt == l.accnt && value.payMeth == l.payMeth &&
                          filled(value.amount) && BalCompare(value.amount, shown) == 0;
        return same ? 0 : kWarnDepFromPayment;
    }
    if (value.accnt != 0 && value.accnt == t.targs[0].accnt)
        return kWarnDepFromDepositAccnt;
    if (value.accnt != 0 && value.accnt == funds)
        return kWarnDepTypedUndeposited;
    return 0;
}

// ---- Payments to Deposit

namespace {

// The amount keeps the payment's own sign, unlike a deposit line, so ticked rows add up directly.
PayToDepRow payToDepRow(uint32_t recNum, const Target& l, bool ticked) {
    PayToDepRow row;
    row.line = recNum;
    row.master = uint32_t(l.master);
    row.date = l.date;
    row.view = l.view;
    row.doc = l.document;
    row.payMeth = l.payMeth;
    row.name = l.name;
    row.amount = filled(l.amount) ? l.amount : zero();
    row.ticked = ticked;
    return row;
}

// These are positions in waitingColumns, so both lists must change together and keep the same
// order.
enum WaitingColumn {
    kWaitRecNum,
    kWaitMaster,
    kWaitName,
    kWaitPayMeth,
    kWaitDate,
    kWaitView,
    kWaitDocument,
    kWaitAmount,
    kWaitCleared,
    kWaitClass,
};

const QStringList& waitingColumns() {
    static const QStringList columns = {QStringLiteral("recNum"),        QStringLiteral("masterMO.recNum"),
                                        QStringLiteral("nameMO.recNum"), QStringLiteral("payMethMO.recNum"),
                                        QStringLiteral("date"),          QStringLiteral("view"),
                                        QStringLiteral("document"),      QStringLiteral("amount"),
                                        QStringLiteral("cleared"),       QStringLiteral("clas")};
    return columns;
}

// The undeposited funds' posting lines not deposited yet, read as the values the rows and the list's line
// tests use; each that passes the criteria goes to `each`.
bool readWaitingLines(TFConnection& connection, int16_t funds, TCritType crit,
                      const std::function<void(uint32_t, const Target&)>& each) {
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return false;
    VerifyTCrit(crit);
    store::ObjectPtr account = RecNumToObject(QStringLiteral("accounts"), *context, funds);
    // A missing account is not a failure: there are simply no waiting lines.
    if (!account)
        return true;
    store::FetchRequest request(
        QStringLiteral("targs"),
        store::Predicate::andOf({store::Predicate::fmt(QStringLiteral("accntMO == %@"), account),
                                 store::Predicate::format(QStringLiteral("noPost == NO")),
                                 store::Predicate::format(QStringLiteral("cleared != %d"), {qint64(2)})}));
    request.propertiesToFetch = waitingColumns();
    store::Error error;
    const bool ok = store::fetchRows(
        *context, request,
        [&](const store::FetchedRow& row) {
            Target line;
            line.accnt = funds;
            line.master = int32_t(row.integer(kWaitMaster));
            line.name = int16_t(row.integer(kWaitName));
            line.payMeth = int16_t(row.integer(kWaitPayMeth));
            line.date = RowDay(row, kWaitDate);
            line.view = int16_t(row.integer(kWaitView));
            line.document = RowText(row, kWaitDocument);
            line.amount = RowMoney(row, kWaitAmount);
            line.cleared = uint8_t(row.integer(kWaitCleared) & 3);
            line.clas = int16_t(row.integer(kWaitClass));
            line.vTargKind = 0;
            const auto recNum = uint32_t(row.integer(kWaitRecNum));
            // The test works on a copy, so the line handed on holds the fetched values whatever
            // TargInCrit does to its argument.
            Target tested = line;
            if (TargInCrit(connection, tested, recNum, crit, nullptr, nullptr, nullptr) > 0)
                each(recNum, line);
        },
        &error);
    // Lines may already have gone to `each` before an error, so after false the caller must treat
    // its rows as incomplete.
    return ok && !error.isSet();
}

} // namespace

// Fills the selection with waiting payments plus those already on this deposit. False means there
// is no undeposited funds account or the search failed; true with no rows means nothing is
// waiting.
bool PayToDepBuild(TFConnection& connection, const TransType& deposit, SelPayToDep& sel, bool throughList) {
    sel.rows.clear();
    const int16_t funds = int16_t(SpecialAccntExists(connection, kUndepositedKind));
    if (funds == 0)
        return false;
    TCritType crit;
    crit.accntCrit.crit = funds;
    crit.accntCrit.exclusive = 1;
    crit.clearedFilter = kNotDeposited;
    crit.sortBy = kSortPayToDep;
    crit.sortNeeded = true;
    // Payments the form already carries, saved or not. A row found in this set starts ticked.
    std::set<uint32_t> onDeposit;
    for (int16_t i = 1; i <= deposit.lastTarg; ++i)
        if (const uint32_t p = DepositPaymentLineOf(deposit.targs[size_t(i)]))
            onDeposit.insert(p);
    // The rows come from the lines' values alone: no element storage, no store objects per line.
    std::set<uint32_t> listed;
    // Both ways of reading end here, so a line reported twice still gives one row.
    const auto take = [&](uint32_t recNum, const Target& line) {
        if (listed.insert(recNum).second)
            sel.rows.push_back(payToDepRow(recNum, line, onDeposit.count(recNum) != 0));
    };
    if (!throughList) {
        if (!readWaitingLines(connection, funds, crit, take))
            return false;
    } else {
        const TxListProc collect = [&](TxList&, int16_t message, TxUpdate* notice,
                                       int32_t recNum) -> int32_t {
            if (message == kTxListMsgTargRead && notice && notice->newTarg)
                take(uint32_t(recNum), *notice->newTarg);
            return 0;
        };
        if (!CreateTxList(connection, crit, collect, {}, {}, nullptr, 0, kTxListNoStorage | kTxListValuesOnly,
                          nullptr, {}))
            return false;
    }
    // Lines this deposit already took are deposited, so the search leaves them out: they come back ticked.
    for (uint32_t p : onDeposit) {
        // A payment that can no longer be read is left out, and so are those the search already
        // listed.
        Target l;
        if (!listed.count(p) && TargetForRecNum(connection, p, l, true))
            sel.rows.push_back(payToDepRow(p, l, true));
    }
    // By payment method, then date, as the list sorts them.
    std::stable_sort(sel.rows.begin(), sel.rows.end(), [](const PayToDepRow& a, const PayToDepRow& b) {
        // The unsigned comparison puts method 0 first and a negative number after all positive
        // ones. The line number settles ties, so the order is the same at each build.
        if (a.payMeth != b.payMeth)
            return uint16_t(a.payMeth) < uint16_t(b.payMeth);
        if (a.date.Get() != b.date.Get())
            return a.date.Get() < b.date.Get();
        return a.line < b.line;
    });
    // Many rows share a method, so each name is looked up once per build.
    std::map<int16_t, QString> methods;
    for (PayToDepRow& row : sel.rows) {
        auto [at, added] = methods.try_emplace(row.payMeth);
        if (added)
            at->second = DepositPayMethodName(row.payMeth);
        row.payMethName = at->second;
    }
    PayToDepRecount(sel);
    return true;
}

// Call it after ticks change, as total and ticked are stored rather than derived on reading. Rows
// of 30 and 50 ticked and 20 unticked give 80 and 2.
void PayToDepRecount(SelPayToDep& sel) {
    sel.total = zero();
    sel.ticked = 0;
    for (const PayToDepRow& r : sel.rows) {
        if (!r.ticked)
            continue;
        sel.total = sel.total + r.amount;
        ++sel.ticked;
    }
}

// Relies on the method names filled by PayToDepBuild. Exactly kMostChecksOnASlip checks pass
// without a question; above that, only the kOneTimeOther answer returns false.
bool PayToDepConfirmOK(const SelPayToDep& sel) {
    const QString checks = GetIndNSString(kPayMethNames, kChecksEntry);
    int n = 0;
    for (const PayToDepRow& r : sel.rows)
        n += r.ticked && r.payMethName == checks ? 1 : 0;
    if (n <= kMostChecksOnASlip)
        return true;
    return OneTimeMessage(kMsgManyChecks, nullptr, nullptr, "Cancel", nullptr, true) != kOneTimeOther;
}

// Makes the deposit's lines follow the ticks. Lines already there and still ticked are kept as
// they are, unticked ones are deleted, and newly ticked payments are appended. The caller's
// vanished flag is only ever set here, so it can gather results over several merges.
void PayToDepMerge(TFConnection& connection, TransType& deposit, SelPayToDep& sel, bool* vanished) {
    std::vector<uint32_t> added;
    for (PayToDepRow& r : sel.rows) {
        int16_t carrying = 0;
        for (int16_t i = 1; i <= deposit.lastTarg; ++i)
            if (DepositPaymentLineOf(deposit.targs[size_t(i)]) == r.line)
                carrying = i;
        if (r.ticked) {
            Target probe;
            // Another user may have deleted the payment since the list was built, so each ticked
            // one is read again before it is added.
            if (!TargetForRecNum(connection, r.line, probe, true)) {
                r.ticked = false;
                if (vanished)
                    *vanished = true;
            } else if (carrying == 0) {
                added.push_back(r.line);
            }
        } else if (carrying > 0) {
            deposit.DeleteTargs(carrying, 1);
        }
    }
    // The special line is lifted out and put back at the end, so new payments go before it and
    // AllCCPayMethods can rely on a fee line being last.
    Target special;
    const int16_t at = std::max(DepositGetLCBTarg(deposit), DepositGetCCFeesTarg(deposit));
    const bool hasSpecial = at > 0;
    if (hasSpecial) {
        special = deposit.targs[size_t(at)];
        deposit.DeleteTargs(at, 1);
    }
    TEditStripTargs(deposit);
    const int16_t n = std::max<int16_t>(deposit.lastTarg, 0);
    // Makes room for every added payment. With 3 lines and 2 additions the last index becomes 5,
    // and slots 4 and 5 are filled below.
    deposit.SetTotTargets(int16_t(n + int16_t(added.size())));
    int16_t next = int16_t(n + 1);
    for (uint32_t line : added) {
        Target& l = deposit.targs[size_t(next)];
        // A slot counts as used if the payment was read, even when it is posted to another
        // account. After a failed read the slot still has account 0 and the next payment takes it.
        if (DepUpdateTarg(connection, line, l) || l.accnt != 0)
            ++next;
    }
    // Trims unused slots: with 3 lines and three additions of which one fails, next ends at 6 and
    // the last index becomes 5.
    deposit.SetTotTargets(int16_t(next - 1));
    if (hasSpecial) {
        deposit.SetTotTargets(int16_t(deposit.lastTarg + 1));
        deposit.targs[size_t(deposit.lastTarg)] = special;
    }
    DepositRetotal(deposit);
}

// Shows the selection through run and merges the result, repeating while the user wants to change
// a mix of cards and other methods. Returns true once any merge has happened, even if a later
// round is cancelled.
bool DepositGetTxList(TFConnection& connection, TEditType& edit, bool warnWhenEmpty,
                      const PayToDepRunner& run) {
    if (SpecialAccntExists(connection, kUndepositedKind) == 0 || !edit.newT || !run)
        return false;
    bool vanished = false;
    bool changed = false;
    for (;;) {
        // Built anew each round from the current lines, so payments merged in the round before
        // come back ticked.
        SelPayToDep sel;
        sel.warnWhenEmpty = warnWhenEmpty;
        if (!PayToDepBuild(connection, *edit.newT, sel))
            break;
        if (sel.rows.empty()) {
            if (warnWhenEmpty)
                WarnMsg(2000, kWarnDepNothingWaiting);
            break;
        }
        if (!run(sel))
            break;
        edit.voided = false;
        PayToDepMerge(connection, *edit.newT, sel, &vanished);
        changed = true;
        // Only a mix leads to the question: two card payments and a check ask, while all cards or
        // no cards end the loop.
        if (!AtLeastOneCCPayment(*edit.newT) || AllCCPayMethods(*edit.newT))
            break;
        if (OneTimeMessage(kMsgMixedCards, nullptr, nullptr, "Cancel", "Continue", true) != kOneTimeOther)
            break;
    }
    // Reported once after the loop, however many payments vanished or rounds were run.
    if (vanished) {
        // The users layer's text of a payment deleted by another user.
        TFError error;
        error.domain = ErrorDomains::veravorAvidaMultiUser();
        error.code = kMultiUserPaymentDeletedError;
        PresentError(error);
    }
    return changed;
}
