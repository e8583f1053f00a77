#pragma once

// What each kind of transaction window does around its form, without widgets: the flag segments and the
// flags they stand for, the enabling rules of the kinds' commands, the status stamps, the titles and
// texts that depend on the view, the bill window's memo default and accounts-payable field, the check
// window's account figures, the list orders by amount and by account, and the journal's renumbering.

#include "centers/transwindows/TransWindowKinds.h"
#include "core/values/BalType.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TEditType;
class TransType;

namespace centers {

// ---- Flags segments ----------------------------------------------------------------------------------

// The flag a segment of a kind's flags control stands for.
enum class TransFlag : int {
    ToPrint,       // the source line is to be printed
    ToEmail,       // the source line is to be e-mailed
    AddToCalendar, // kept in memory only
    CustomerTaxable,
    SourceActive, // an estimate's source line is active
    POClosed,
};

// The segments of the kind's flags control, in order; empty for a kind without one.
const std::vector<TransFlag>& TransFlagSegments(TransKind kind);

// What the window keeps of a transaction beside its buffer: the add-to-calendar flag lives in memory.
struct TransFlagState {
    bool addToCalendar = false;
};

bool TransFlagValue(const TEditType& edit, const TransFlagState& state, TransFlag flag);
// Writes one flag; false without a transaction.
bool SetTransFlagValue(TEditType& edit, TransFlagState& state, TransFlag flag, bool on);

// What clicking a segment asks of the form besides the flag itself.
enum class SegmentFollowUp { None, RecalcAndTaxPrint, ClosePO };
SegmentFollowUp TransFlagFollowUp(TransKind kind, int clickedSegment);
// Whether the segment can be clicked: a purchase order received in full cannot be closed by hand.
bool TransFlagSegmentEnabled(TransKind kind, int segment, int16_t poStatus);

// ---- Status stamps, conditions and texts ---------------------------------------------------------------

inline constexpr char kStampPaid[] = "Stamp_Paid";
inline constexpr char kStampReceivedInFull[] = "Stamp_ReceivedInFull";
inline constexpr char kStampClosed[] = "Stamp_Closed";

// The invoice's stamp: paid when the stored invoice has a customer, a line and is paid; else none (the
// panes' own stamp).
std::optional<QString> InvoiceStatusStamp(const TEditType& edit, uint32_t masterRecNum);
// The purchase order's stamp: received in full (status 1) or closed (2), stored orders only.
std::optional<QString> POStatusStamp(const TEditType& edit, int16_t poStatus);

// Receive payments for an invoice: only while something is due on it.
bool InvoiceIsPaymentEnabled(const BalType& balanceDue);
// History: the invoice leaves out links of types 18 and 19; the other kinds take any link.
bool IsHistoryEnabled(TransKind kind, const std::vector<int16_t>& linkTypes);
// The credit memo reads "Remaining Credit" where the others read "Balance Due".
QString CreditMemoBalanceText(const QString& baseText);

// The check window's commands by the view (the bill-payment grid showing for clear splits on view 14).
struct CheckCommands {
    bool isPaycheck = false;
    bool isDiscountEnabled = false;
    bool isRecalcEnabled = false;
    bool isClearSplitsEnabled = false;
};
CheckCommands CheckCommandsFor(int16_t view, bool billPaymentGridShows);
// The card window's discount command: bill payments (14, 15).
bool CardDiscountEnabled(int16_t view);

// Negative balances show in red.
bool BalanceShowsRed(const BalType& balance);
// A colour notice repaints only the window of the account it names (compared as 16-bit numbers).
bool ColorNoticeConcernsAccount(int64_t noticeAccount, int16_t sourceAccount);

// The bill window's title and switch: "Credit" on view 12, else "Bill"; the switch's segment after a
// restart (none for an item receipt); the switch is enabled while the bill is received.
QString BillFormTitle(int16_t view);
std::optional<int> BillSwitchSegment(int16_t view);
// The card window's title and switch.
QString CardFormTitle(std::optional<int16_t> view, bool credit);
std::optional<int> CardSwitchSegment(int16_t view);

// The memo of an item receipt: the default text while the bill has not come, cleared when it has (a
// memo the user typed stays). Answers the memo to set, or none to leave it.
std::optional<QString> ItemReceiptMemo(bool billReceived, const QString& memo, const QString& defaultText);

// The accounts-payable field after an accounts-list notice: show it with more than one such account,
// hide it when a deletion left one and the deleted account is not the bill's; none leaves it.
enum class PayablesField { Show, Hide };
std::optional<PayablesField> PayablesFieldAfterNotice(bool recording, bool deleted, int16_t list,
                                                      int16_t account, int payablesCount,
                                                      int16_t billAccount);

// The card window's recalculation: a charge or refund takes the negated sum of its lines; a bill
// payment (14, 15) the amount of the bills it pays (through the bill-payment hook), its line 1 the
// negated amount, unless the source line is a discount. False when nothing could be recalculated.
using BillPaymentAmount = std::function<std::optional<BalType>(const TEditType& edit)>;
bool CardRecalcAmount(TEditType& edit, const BillPaymentAmount& billPayment);

// ---- List orders ----------------------------------------------------------------------------------------

// A row of a list sorted by a key with ties newest first.
struct SortRow {
    BalType amount;      // billInverseAmount / creditCardInverseAmount
    QString accountKey;  // genJrlNumberName
    int64_t created = 0; // creationDate
    uint32_t recNum = 0;
};
// Highest amount first, equal amounts newest first.
void SortByInverseAmount(std::vector<SortRow>& rows);
// The journal's account sort: account number and name descending, numbers compared as numbers, then
// newest first.
void SortByAccount(std::vector<SortRow>& rows);
// The account key of a journal row: number and name while account numbers are on, else the name.
QString GenJrlNumberName(const QString& number, const QString& name, bool useAccountNumbers);

// ---- The journal ---------------------------------------------------------------------------------------

// A new entry in a shared company whose number is still the one it began with takes the next number.
bool GenJrlRenumbersAfterMerge(bool multiUser, int16_t recMode, const QString& document,
                               const QString& sourceDoc);
// The journal window is never lower than this.
inline constexpr int kGenJrlMinHeight = 500;

} // namespace centers
