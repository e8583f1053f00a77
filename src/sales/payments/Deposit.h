#pragma once

// Deposits without the window: the lines a deposit takes from received payments waiting in undeposited
// funds, its totals, its one special line (cash kept back or the card fee, always the last line), its
// checks and its save, and Payments to Deposit: the waiting payments and how the ticked ones become the
// deposit's lines.
//
// The source line (line 0) is the bank line and carries the deposit total; every other line is a from
// line stored negated (a payment of 100.00 gives -100.00). The special fields live in the transaction's
// deposit extension: depositSubtotal (the payments P), cashBackAccnt/Memo/Amt, netDeposit (the bank total
// after card fees), ccFeeAmt (the fee), ccFeeAccnt/Memo.

#include "core/base/DateType.h"
#include "core/values/BalType.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TEditType;
class TransType;
class Target;
namespace store {
class TFCoreDataAccess;
}
using TFConnection = store::TFCoreDataAccess;

inline constexpr int16_t kDepositView = 2;
inline constexpr int16_t kDepositLinkType = 9;
// Warnings of group 2000.
inline constexpr int16_t kWarnDepFromPayment = 58;
inline constexpr int16_t kWarnDepCustomerBalance = 59;
inline constexpr int16_t kWarnDepNothingWaiting = 61;
inline constexpr int16_t kWarnDepFromDepositAccnt = 122;
inline constexpr int16_t kWarnDepTypedUndeposited = 215;
inline constexpr int16_t kWarnDepMemorize = 235;
inline constexpr int16_t kWarnDepToReceivables = 60;
inline constexpr int16_t kWarnDepToUndeposited = 166;
inline constexpr int16_t kWarnCashBackNoAccnt = 907;
inline constexpr int16_t kWarnCashBackKind = 908;
inline constexpr int16_t kWarnCashBackSame = 909;
inline constexpr int16_t kWarnCashBackTooLarge = 910;
inline constexpr int16_t kWarnCashBackNegative = 911;
inline constexpr int16_t kWarnFeeNoAccnt = 917;
inline constexpr int16_t kWarnFeeNotExpense = 918;
inline constexpr int16_t kWarnFeeSame = 919;
inline constexpr int16_t kWarnFeeTooLarge = 920;
inline constexpr int16_t kWarnFeeNegative = 921;
// One-time messages of Payments to Deposit.
inline constexpr int16_t kMsgManyChecks = 2098;
inline constexpr int16_t kMsgMixedCards = 2101;
inline constexpr int kMostChecksOnASlip = 18;

// Payments P, cash back C and card fees F over lines 1..last (C and F come out negative).
void DepositComputeTotals(const TransType& t, BalType& payments, BalType& cashBack, BalType& fees);
// Recomputes the subtotal, the fee, the bank total and the deposit total (line 0).
void DepositRetotal(TransType& t);
// 1..last index of the cash-back or card-fee line; 0 for none.
int16_t DepositGetLCBTarg(const TransType& t);
int16_t DepositGetCCFeesTarg(const TransType& t);
// Grid rows: every line but line 0 and the special line.
int16_t DepositRowCount(const TransType& t);

bool IsCCPayMethod(const QString& name);
QString DepositPayMethodName(int16_t payMeth);
bool AtLeastOneCCPayment(const TransType& t);
// Every line 1..n is paid by card, n leaving out a card-fee line; true also for no lines.
bool AllCCPayMethods(const TransType& t);
// Lines (not cash back) paid by check (entry 3 of list 6725) or by cash (entry 4): the count, and the
// negated sum of their amounts in total.
int DepositComputeCheckTotal(const TransType& t, BalType& total);
int DepositComputeCashTotal(const TransType& t, BalType& total);

bool DepositHasPayments(TFConnection& connection, const TransType& t);
// Fills the deposit line from the payment line: true when the payment still waits in undeposited funds;
// false, leaving the line as it was, when it is gone.
bool DepUpdateTarg(TFConnection& connection, uint32_t paymentLine, Target& line);
// Lines of payments deleted elsewhere leave the open deposit, which is retotalled; true when any left.
bool DepositDropVanishedPayments(TFConnection& connection, TransType& t);
// The payment line a deposit line takes, 0 for a typed line.
uint32_t DepositPaymentLineOf(const Target& line);

// Loads a stored deposit (recNum) or starts a new one, then rebuilds the special fields from the lines.
// showFees: the card-fee group shows instead of the cash-back group.
bool DepositLoad(TFConnection& connection, TEditType& edit, uint32_t recNum, bool* showFees = nullptr);
// The special fields rebuilt from the lines (after a revert); showFees as for DepositLoad.
void DepositRebuildSpecial(TransType& t, bool* showFees);
// The bank-total field left: the card-fee line follows it. And the cash-back amount field left.
void DepositSetFeesLine(TransType& t, int16_t rememberedAccnt);
void DepositSetCashBackLine(TransType& t, int16_t rememberedAccnt);

// The checks before saving, the first failing one with its warning; 0 when the deposit may be saved.
int16_t DepositCheck(TFConnection& connection, TEditType& edit);
bool DepositValidate(TFConnection& connection, TEditType& edit);
// Records in one store transaction: 0 saved, 3 kept open (reason shown, nothing stored, entries kept).
int16_t DepositSave(TFConnection& connection, TEditType& edit, int32_t* recorded = nullptr);

// The account chosen as deposit-to account: the warning it gets, 0 when it may be used.
int16_t DepositCheckToAccnt(TFConnection& connection, int16_t accnt);
// A grid cell changed on a row (line row+1); column 0 name, 1 account, 4 payment method, 6 amount.
// The warning of group 2000, 0 when the value is taken.
struct DepositRowValue {
    int16_t name = 0;
    int16_t accnt = 0;
    int16_t payMeth = 0;
    BalType amount; // as shown: the line's amount negated
};
int16_t DepositCheckRow(TFConnection& connection, const TransType& t, int16_t row,
                        const DepositRowValue& value);

// ---- Payments to Deposit
struct PayToDepRow {
    uint32_t line = 0; // the payment's undeposited-funds line
    uint32_t master = 0;
    DateType date;
    int16_t view = 0;
    QString doc;
    int16_t payMeth = 0;
    QString payMethName;
    int16_t name = 0;
    BalType amount;
    bool ticked = false;
};
struct SelPayToDep {
    std::vector<PayToDepRow> rows;
    BalType total;
    int ticked = 0;
    bool warnWhenEmpty = false;
};
// The waiting payments in date order, those already on the deposit ticked. False when there is no
// undeposited-funds account. The lines are read narrowly; throughList walks them through a transaction
// list instead, with the same answer.
bool PayToDepBuild(TFConnection& connection, const TransType& deposit, SelPayToDep& sel,
                   bool throughList = false);
void PayToDepRecount(SelPayToDep& sel);
// OK pressed: more than 18 checks ask 2098; false to stay in the dialog.
bool PayToDepConfirmOK(const SelPayToDep& sel);
// The ticks become the deposit's lines; vanished tells that a ticked payment was gone.
void PayToDepMerge(TFConnection& connection, TransType& deposit, SelPayToDep& sel, bool* vanished);

// Runs the dialog through the runner (true for OK) and merges; card and other payments mixed ask 2101,
// whose Cancel runs the dialog again. Nothing when there is no undeposited-funds account. With nothing
// waiting the dialog does not open (2000/61 when warnWhenEmpty). A payment gone meanwhile is reported
// as the users layer's error 11. True when the deposit's lines were changed.
using PayToDepRunner = std::function<bool(SelPayToDep& sel)>;
bool DepositGetTxList(TFConnection& connection, TEditType& edit, bool warnWhenEmpty,
                      const PayToDepRunner& run);
