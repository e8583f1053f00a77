#include "centers/transwindows/TransWindowKindRules.h"

#include "transactions/engine/TransType.h"

#include <algorithm>

namespace centers {

namespace {

const Target* sourceOf(const TEditType& edit) {
    return edit.newT && edit.newT->lastTarg >= 0 ? &edit.newT->targs[0] : nullptr;
}

bool salesKind(TransKind kind) {
    // Purchase orders are left out because their fourth segment closes the order instead of
    // setting the tax.
    return kind == TransKind::Invoice || kind == TransKind::SalesReceipt || kind == TransKind::CreditMemo ||
           kind == TransKind::Estimate;
}

// Runs of digits compare as numbers, the rest case-insensitively.
int numericCompare(const QString& a, const QString& b) {
    // Both texts are walked together. For "a10" and "a9" the letters match, then the digit runs 10
    // and 9 are compared whole, so "a9" comes first.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype si = i, sj = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            QStringView x = QStringView(a).mid(si, i - si), y = QStringView(b).mid(sj, j - sj);
            // Leading zeros are dropped but one digit is kept, so "007" equals "7" and "0" stays
            // "0".
            while (x.size() > 1 && x.front() == u'0')
                x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0')
                y = y.mid(1);
            // Without leading zeros the longer run is the larger number, and equal lengths compare
            // digit by digit. Nothing is converted to an integer, so long runs cannot overflow.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0)
                return c;
            continue;
        }
        const int c = QString::compare(a.mid(i, 1), b.mid(j, 1), Qt::CaseInsensitive);
        if (c != 0)
            return c;
        ++i;
        ++j;
    }
    // When one text ends first, the one with characters left is greater: "12" against "12a" gives
    // -1.
    return (a.size() - i > 0) - (b.size() - j > 0);
}

} // namespace

const std::vector<TransFlag>& TransFlagSegments(TransKind kind) {
    using F = TransFlag;
    // The order here is the order of the segments. Position 3 has follow-up and enabling rules
    // below, so a flag moved to or from it would change what a click does.
    static const std::vector<TransFlag> sales = {F::ToPrint, F::ToEmail, F::AddToCalendar,
                                                 F::CustomerTaxable};
    static const std::vector<TransFlag> estimate = {F::ToPrint, F::ToEmail, F::SourceActive,
                                                    F::CustomerTaxable};
    static const std::vector<TransFlag> order = {F::ToPrint, F::ToEmail, F::AddToCalendar, F::POClosed};
    static const std::vector<TransFlag> bill = {F::AddToCalendar};
    static const std::vector<TransFlag> check = {F::ToPrint, F::AddToCalendar};
    static const std::vector<TransFlag> none;
    switch (kind) {
    case TransKind::Invoice:
    case TransKind::SalesReceipt:
    case TransKind::CreditMemo:
        return sales;
    case TransKind::Estimate:
        return estimate;
    case TransKind::PurchaseOrder:
        return order;
    case TransKind::Bill:
        return bill;
    case TransKind::Check:
        return check;
    default:
        return none;
    }
}

bool TransFlagValue(const TEditType& edit, const TransFlagState& state, TransFlag flag) {
    const Target* source = sourceOf(edit);
    if (!source)
        return false;
    // The flags live in three places: on the source line, on the transaction, and, for the
    // calendar, in the separate state.
    switch (flag) {
    case TransFlag::ToPrint:
        return source->toPrint;
    case TransFlag::ToEmail:
        return source->toEmail;
    case TransFlag::AddToCalendar:
        return state.addToCalendar;
    case TransFlag::CustomerTaxable:
        return edit.newT->nameTaxable;
    case TransFlag::SourceActive:
        return source->isActive;
    case TransFlag::POClosed:
        return edit.newT->poClosed;
    }
    return false;
}

bool SetTransFlagValue(TEditType& edit, TransFlagState& state, TransFlag flag, bool on) {
    // Without a source line nothing is set, not even the calendar flag, which is kept outside the
    // edit.
    if (!sourceOf(edit))
        return false;
    Target& source = edit.newT->targs[0];
    switch (flag) {
    case TransFlag::ToPrint:
        source.toPrint = on;
        break;
    case TransFlag::ToEmail:
        source.toEmail = on;
        break;
    case TransFlag::AddToCalendar:
        state.addToCalendar = on;
        break;
    case TransFlag::CustomerTaxable:
        edit.newT->nameTaxable = on;
        break;
    case TransFlag::SourceActive:
        source.isActive = on;
        break;
    case TransFlag::POClosed:
        edit.newT->poClosed = on;
        break;
    }
    return true;
}

SegmentFollowUp TransFlagFollowUp(TransKind kind, int clickedSegment) {
    // Only the fourth segment has a consequence: the taxable flag in the sales kinds and the
    // closed flag in purchase orders.
    if (clickedSegment != 3)
        return SegmentFollowUp::None;
    if (salesKind(kind))
        return SegmentFollowUp::RecalcAndTaxPrint;
    return kind == TransKind::PurchaseOrder ? SegmentFollowUp::ClosePO : SegmentFollowUp::None;
}

bool TransFlagSegmentEnabled(TransKind kind, int segment, int16_t poStatus) {
    // An order with status 1, the one stamped as received in full, cannot have its closed segment
    // switched.
    return !(kind == TransKind::PurchaseOrder && segment == 3 && poStatus == 1);
}

std::optional<QString> InvoiceStatusStamp(const TEditType& edit, uint32_t masterRecNum) {
    const Target* source = sourceOf(edit);
    // Besides being paid, the invoice needs a name, at least one line after the source line and a
    // nonzero master record number.
    if (source && source->paid && source->name != 0 && edit.newT->lastTarg >= 1 && masterRecNum != 0)
        return QString::fromLatin1(kStampPaid);
    return std::nullopt;
}

std::optional<QString> POStatusStamp(const TEditType& edit, int16_t poStatus) {
    if (!sourceOf(edit) || edit.recMode != 1)
        return std::nullopt;
    if (poStatus == 1)
        return QString::fromLatin1(kStampReceivedInFull);
    if (poStatus == 2)
        return QString::fromLatin1(kStampClosed);
    return std::nullopt;
}

bool InvoiceIsPaymentEnabled(const BalType& balanceDue) {
    return !balanceDue.IsEmpty() && IsNonZero(balanceDue);
}

bool IsHistoryEnabled(TransKind kind, const std::vector<int16_t>& linkTypes) {
    if (kind != TransKind::Invoice)
        return !linkTypes.empty();
    // For an invoice, links of types 18 and 19 do not count: {18, 19} gives false and {18, 5}
    // gives true.
    return std::any_of(linkTypes.begin(), linkTypes.end(), [](int16_t t) { return t != 18 && t != 19; });
}

QString CreditMemoBalanceText(const QString& baseText) {
    QString text = baseText;
    const int at = text.indexOf(QStringLiteral("Balance Due"));
    // Only the first occurrence is replaced, and 11 is the length of "Balance Due". A text without
    // it comes back unchanged.
    if (at >= 0)
        text.replace(at, 11, QStringLiteral("Remaining Credit"));
    return text;
}

CheckCommands CheckCommandsFor(int16_t view, bool billPaymentGridShows) {
    CheckCommands c;
    c.isPaycheck = view == 20;
    c.isDiscountEnabled = view == 14;
    c.isRecalcEnabled = view == 3 || view == 14 || view == 21;
    // View 14 can clear splits only while the bill payment grid shows, though its recalculation is
    // enabled either way.
    c.isClearSplitsEnabled = view == 3 || view == 21 || (view == 14 && billPaymentGridShows);
    return c;
}

bool CardDiscountEnabled(int16_t view) {
    return view == 14 || view == 15;
}

bool BalanceShowsRed(const BalType& balance) {
    return !balance.IsEmpty() && balance.IsNegative() && IsNonZero(balance);
}

bool ColorNoticeConcernsAccount(int64_t noticeAccount, int16_t sourceAccount) {
    return sourceAccount != 0 && int16_t(noticeAccount) == sourceAccount;
}

QString BillFormTitle(int16_t view) {
    return view == 12 ? QStringLiteral("Credit") : QStringLiteral("Bill");
}

std::optional<int> BillSwitchSegment(int16_t view) {
    // The segments match the two titles, 1 for a credit and 0 for a bill. Other views are titled
    // "Bill" but select no segment.
    if (view == 12)
        return 1;
    if (view == 9)
        return 0;
    return std::nullopt;
}

QString CardFormTitle(std::optional<int16_t> view, bool credit) {
    // Without a view the title is the purchase one, even when credit is set.
    if (!view || *view == 1 || *view == 11)
        return view && credit ? QStringLiteral("Credit Card Credit/Refund")
                              : QStringLiteral("Credit Card Purchase/Charge");
    return QStringLiteral("Credit Card Bill Payment");
}

std::optional<int> CardSwitchSegment(int16_t view) {
    if (view == 1)
        return 0;
    if (view == 11)
        return 1;
    return std::nullopt;
}

std::optional<QString> ItemReceiptMemo(bool billReceived, const QString& memo, const QString& defaultText) {
    // The answer has three meanings: an empty text clears the memo, the default text fills it, and
    // no value leaves it alone. A memo the user has changed is therefore neither cleared nor
    // overwritten.
    if (billReceived && memo == defaultText)
        return QString();
    if (!billReceived && memo.isEmpty())
        return defaultText;
    return std::nullopt;
}

std::optional<PayablesField> PayablesFieldAfterNotice(bool recording, bool deleted, int16_t list,
                                                      int16_t account, int payablesCount,
                                                      int16_t billAccount) {
    if (recording || list != 1)
        return std::nullopt;
    if (payablesCount > 1)
        return PayablesField::Show;
    // With one payables account left, the field is hidden only after a deletion, and only if the
    // deleted account is not the bill's own.
    if (payablesCount == 1 && deleted && account != billAccount)
        return PayablesField::Hide;
    return std::nullopt;
}

bool CardRecalcAmount(TEditType& edit, const BillPaymentAmount& billPayment) {
    if (!sourceOf(edit))
        return false;
    TransType& t = *edit.newT;
    Target& source = t.targs[0];
    // The amount is reset before anything else, so the reset value remains when the payment is a
    // discount or no amount can be found.
    source.amount = DollarType(0, 0, true);
    if (edit.view != 14 && edit.view != 15) {
        BalType sum = DollarType(0, 0, true);
        // Lines without an amount are skipped. Amounts of 30 and 20 make the source -50, which
        // balances the transaction.
        for (int16_t i = 1; i <= t.lastTarg; ++i)
            if (!t.targs[size_t(i)].amount.IsEmpty())
                sum = sum + t.targs[size_t(i)].amount;
        source.amount = -sum;
        return true;
    }
    if (source.isDiscount)
        return true;
    // An empty callback is treated like one that finds no amount: the answer is false.
    const std::optional<BalType> amount = billPayment ? billPayment(edit) : std::nullopt;
    if (!amount)
        return false;
    source.amount = *amount;
    // The first line after the source takes the opposite amount, so the two cancel out: -80 on the
    // source puts 80 here.
    if (t.lastTarg >= 1)
        t.targs[1].amount = -*amount;
    return true;
}

void SortByInverseAmount(std::vector<SortRow>& rows) {
    // Larger amounts come first and, among equal ones, the later created; rows equal in both keep
    // their order.
    std::stable_sort(rows.begin(), rows.end(), [](const SortRow& a, const SortRow& b) {
        const int c = BalCompare(a.amount, b.amount);
        if (c != 0)
            return c > 0;
        return a.created > b.created;
    });
}

void SortByAccount(std::vector<SortRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const SortRow& a, const SortRow& b) {
        // Account keys run downwards, with "1000" ahead of "200" because digit runs compare by
        // value.
        const int c = numericCompare(a.accountKey, b.accountKey);
        if (c != 0)
            return c > 0;
        return a.created > b.created;
    });
}

QString GenJrlNumberName(const QString& number, const QString& name, bool useAccountNumbers) {
    if (!useAccountNumbers || number.isEmpty())
        return name;
    // Number and name are joined by a plain space, whereas the overload taking a store object puts
    // a dash between them.
    return number + QLatin1Char(' ') + name;
}

bool GenJrlRenumbersAfterMerge(bool multiUser, int16_t recMode, const QString& document,
                               const QString& sourceDoc) {
    // A document number that already differs from the source's is kept.
    return multiUser && recMode == 0 && document == sourceDoc;
}

} // namespace centers
