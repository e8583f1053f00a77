/*
 * Turns the choice held in a PayBill into stored payments, at most one for each vendor, and into
 * links between vendor credits and bills. PayBillSave works on a copy of the rows: it spends the
 * credits, sorts the copy into vendor runs, and builds and validates the payments before a store
 * transaction begins. Storing then links the credits, records each payment and links it to its
 * bills, and a failure rolls all of it back. When checks are numbered at once, AssignCheckNumbers
 * has to run before the save; it leaves a flag for accepted duplicate numbers that the save uses
 * up.
 */
#include "purchases/PayBillRecord.h"

#include "purchases/PayDiscounts.h"

#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "prefs/Prefs.h"
#include "purchases/PurchUtils.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"
#include "users/UsersMgr.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int16_t kBillCheckView = 14;
constexpr int16_t kBillCardView = 15;
constexpr int16_t kBankType = 0;
constexpr int kMemoLength = 99;

BalType zero() {
    return DollarType(0, 0, true);
}

// The size of an amount with its percent mark cleared, so that it can be added and subtracted as
// plain money.
BalType magnitude(const BalType& b) {
    BalType m = BalAbs(b);
    m.SetPercent(false);
    return m;
}

// Empty when there is no vendor or the name is not found; it is used for messages.
QString vendorName(store::TFCoreDataAccess& c, int16_t vendor) {
    const Name* n = vendor > 0 ? TransName(c, vendor) : nullptr;
    return n ? n->name : QString();
}

// One credit applied to one bill.
struct CreditUse {
    // The lines say what is linked to what; the masters are the transactions linkCredit reads to
    // do it.
    uint32_t creditLine = 0, creditMaster = 0;
    uint32_t billLine = 0, billMaster = 0;
    BalType amount; // in the bill's sign
    int16_t vendor = 0;
};

// A payment built but not yet stored. Its row numbers refer to the copy as sorted by vendor, so
// those rows must not be reordered before storeAll has linked them.
struct Payment {
    std::unique_ptr<TEditType> edit;
    size_t first = 0, end = 0; // the vendor's rows
    QString vendor;
};

// The duplicate-number warning off while the save records, back on at every way out.
class DupCheckOff {
public:
    explicit DupCheckOff(bool off) : m_off(off) {
        // The user's setting is kept before it is switched off. When no duplicate was accepted the
        // preference is not touched at all.
        if (m_off && PrefGetPref()) {
            m_was = PrefGetPref()->warnDupCheck();
            PrefGetPref()->setWarnDupCheck(false);
        }
    }
    ~DupCheckOff() {
        if (m_off && PrefGetPref()) {
            PrefGetPref()->setWarnDupCheck(m_was);
        }
        // Cleared even when the warning was never switched off, so an accepted duplicate counts
        // for one save only.
        ACNAlertedDuplicates() = false;
    }
    DupCheckOff(const DupCheckOff&) = delete;
    DupCheckOff& operator=(const DupCheckOff&) = delete;

private:
    bool m_off;
    bool m_was = true;
};

// Credits first, largest first; then each vendor's bills by smallest amount due, then oldest bill date.
// Every credit goes to its vendor's selected bills from there on; the bills then pay less cash.
std::vector<CreditUse> applyCredits(PayBill& state, std::vector<PayBillRow>& rows) {
    for (PayBillRow& r : rows) {
        // Negated so that credits sort first: a credit of 80 becomes -80 and stands before a bill
        // whose balance is 100.
        r.balance = -r.amtDue;
        // The payable account fills the high 16 bits and the day the low 16: account 3 and day
        // 5000 give 196608 + 5000 = 201608. Within one account the earlier day is therefore
        // smaller.
        r.key = int32_t((uint32_t(uint16_t(state.apAccnt)) << 16) | DayKey16(r.billDate));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const PayBillRow& a, const PayBillRow& b) {
        if (const int n = BalCompare(a.balance, b.balance); n != 0) {
            return n < 0;
        }
        // The line number settles the remaining ties, so the same choice spends its credits in the
        // same way each time.
        return a.key != b.key ? a.key < b.key : a.sourceLine < b.sourceLine;
    });
    std::vector<CreditUse> uses;
    for (size_t c = 0; c < rows.size(); ++c) {
        const PayBillRow& credit = rows[c];
        // Passes over bills, and credits of which nothing is used.
        if (!IsGTZero(credit.amtDue) || !IsGTZero(credit.amtPaid)) {
            continue;
        }
        BalType left = magnitude(credit.amtPaid);
        // Bills sort after credits, so the search can begin at the credit's own place; the sign
        // test below skips the credits in between.
        for (size_t b = c; b < rows.size() && IsGTZero(left); ++b) {
            PayBillRow& bill = rows[b];
            if (bill.vendor != credit.vendor || !bill.amtPaid.IsNegative() || IsZero(bill.amtPaid)) {
                continue;
            }
            // The smaller of what is left and what the bill pays. A credit of 80 meeting bills
            // paid -50 and -100 gives 50 to the first and 30 to the second, which then pay 0 and
            // -70. A bill brought to 0 is skipped by later credits.
            const BalType take = BalAbsCompare(left, bill.amtPaid) <= 0 ? left : magnitude(bill.amtPaid);
            uses.push_back(
                {credit.sourceLine, credit.master, bill.sourceLine, bill.master, -take, bill.vendor});
            left = left - take;
            bill.amtPaid = bill.amtPaid + take;
        }
    }
    return uses;
}

// Rows by vendor name, then due date: one run per vendor.
void sortByVendor(PayBill& state, std::vector<PayBillRow>& rows) {
    // A temporary state lets PayBillResort do the sorting without changing the window's own sort
    // order. It needs the connection as well as the rows.
    PayBill sorted;
    sorted.connection = state.connection;
    sorted.sortBy = kPayBillByVendor;
    sorted.rows = std::move(rows);
    PayBillResort(sorted);
    rows = std::move(sorted.rows);
}

// The payment of the vendor's rows [first, end); none when the vendor pays nothing.
std::unique_ptr<TEditType> buildPayment(PayBill& state, std::vector<PayBillRow>& rows, size_t first,
                                        size_t end, QString& number, bool numberNow) {
    store::TFCoreDataAccess& c = *state.connection;
    // An account whose type is not known compares unequal to the bank type and gets the card view.
    const bool bank = TransAccntType(c, state.accnt) == std::optional<int16_t>(kBankType);
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!edit) {
        return nullptr;
    }
    edit->view = bank ? kBillCheckView : kBillCardView;
    // The argument is the last index, not a count: 0 leaves the source line alone, and 1 below
    // adds the payable line. The account is set before the buffer is filled.
    edit->newT->SetTotTargets(0);
    edit->newT->targs[0].accnt = state.accnt;
    if (!FillTEditBuffer(c, 0, *edit, 0, false) || !edit->newT->SetTotTargets(1)) {
        return nullptr;
    }
    TransType& t = *edit->newT;
    const int16_t vendor = rows[first].vendor;
    BalType cash = zero();
    int bills = 0;
    QString billMemo;
    bool needed = false;
    DateType date = state.checkDate;
    int16_t payable = rows[first].accnt;
    for (size_t i = first; i < end; ++i) {
        PayBillRow& r = rows[i];
        if (!r.paid) {
            continue;
        }
        // Only bills add cash. Credits are positive here and have already lowered the bills they
        // were applied to, so counting them would deduct them twice.
        if (r.amtPaid.IsNegative() && IsNonZero(r.amtPaid)) {
            cash = cash + r.amtPaid;
            // The memo is kept from the first bill and used below only if it stayed the only one.
            if (bills++ == 0) {
                billMemo = state.memos[r.sourceLine].left(kMemoLength);
            }
            needed = true;
            payable = r.accnt;
        }
        // The sheet leaves the check's number and date in the rows. The last chosen row of the run
        // decides.
        if (state.userAssignsNumbers) {
            number = r.billNo;
            date = r.billDate;
        }
        if (IsNonZero(r.discAmount)) {
            // The row holds the discount taken (positive); the payment carries it in its own sign.
            AddDiscountToPayment(*edit, int32_t(r.sourceLine), -r.discAmount, r.discAccnt, state.apAccnt,
                                 vendor, QString(), kLinkBillDiscount);
            // A discount alone is enough for a payment, even when the cash comes to 0.
            needed = true;
        }
    }
    // A vendor whose bills are wholly covered by credits ends here; the credit links settle those
    // bills, and no number is used up.
    if (!needed) {
        return nullptr;
    }
    edit->changed = true;
    t.date = date;
    // These references are taken after the loop, when the discounts have finished changing the
    // payment.
    Target& source = t.targs[0];
    Target& ap = t.targs[1];
    source.amount = cash;
    source.accnt = state.accnt;
    source.toPrint = state.printChecks;
    source.name = vendor;
    ap.amount = -cash;
    ap.accnt = payable;
    ap.name = vendor;
    const Name* name = vendor > 0 ? TransName(c, vendor) : nullptr;
    PurchFillAddr(*edit, name);
    if (numberNow && !number.isEmpty()) {
        source.document = number;
        if (!state.userAssignsNumbers) {
            t.sourceDoc = number;
        }
        // The number belongs to the caller, so moving it on here gives the next vendor's payment
        // the following one.
        number = IncrementDoc(number, true);
    }
    // The vendor's own note or account number comes first, then the memo of a single bill; a
    // payment of several bills without such a note has none.
    source.memo = name && !name->noteOrAccNum.isEmpty() ? name->noteOrAccNum
                  : bills == 1                          ? billMemo
                                                        : QString();
    t.numAccntTargs = uint16_t(t.lastTarg);
    PayBillFixupPayment(*edit);
    return edit;
}

// Every vendor's payment, built and validated before anything is stored; false (the vendor named) when
// one is refused.
bool buildPayments(PayBill& state, std::vector<PayBillRow>& rows, std::vector<Payment>& out) {
    store::TFCoreDataAccess& c = *state.connection;
    const bool numberNow = !state.printChecks;
    // Left empty for checks to be printed, which makes buildPayment skip the numbering.
    QString number = numberNow ? GetNextDoc(c, state.accnt, true) : QString();
    for (size_t first = 0; first < rows.size();) {
        size_t end = first + 1;
        // Relies on the sort by vendor: vendors 7, 7, 9 give the runs [0, 2) and [2, 3). Unsorted
        // rows would split a vendor into several payments.
        while (end < rows.size() && rows[end].vendor == rows[first].vendor) {
            ++end;
        }
        if (std::unique_ptr<TEditType> edit = buildPayment(state, rows, first, end, number, numberNow)) {
            const QString vendor = vendorName(c, rows[first].vendor);
            if (!ValidateTrans(c, *edit, true)) {
                WarnMsg(QStringLiteral("Nothing was recorded: the payment to %1 was refused.").arg(vendor));
                return false;
            }
            out.push_back({std::move(edit), first, end, vendor});
        }
        first = end;
    }
    return true;
}

// Checks numbered in the sheet carry the dates typed there: the earliest passes the closing date as the
// window's own date does (a later one is then open too, or the password already given covers it).
bool paymentDatesAllowed(const PayBill& state, const std::vector<Payment>& payments) {
    std::optional<DateType> earliest;
    for (const Payment& p : payments) {
        const DateType date = p.edit->newT->date;
        // Payments on the window's date are left out because PayBillSave has already had that date
        // allowed.
        if (date != state.checkDate && (!earliest || date < *earliest)) {
            earliest = date;
        }
    }
    if (!earliest) {
        return true;
    }
    const QDate date = DateToQDate(*earliest);
    return PasswordTransAvailable(6, 0, date, date);
}

// Both transactions are read anew for each use, since a credit or bill can occur in several uses
// and an earlier link may have changed it. The link is tried only when both were read.
bool linkCredit(store::TFCoreDataAccess& c, const CreditUse& use) {
    TransType credit, bill;
    return ReadTrans(c, use.creditMaster, credit, false) == 1 &&
           ReadTrans(c, use.billMaster, bill, false) == 1 &&
           LinkTrans2Trans(c, use.creditLine, use.billLine, credit, bill, use.amount, kLinkBillToCredit);
}

// Everything stored in the one store transaction; false (the reason shown) when a step failed, nothing
// then committed.
bool storeAll(PayBill& state, std::vector<PayBillRow>& rows, const std::vector<CreditUse>& credits,
              std::vector<Payment>& payments) {
    store::TFCoreDataAccess& c = *state.connection;
    for (const CreditUse& use : credits) {
        if (!linkCredit(c, use)) {
            WarnMsg(QStringLiteral("Nothing was recorded: a credit could not be applied to %1.")
                        .arg(vendorName(c, use.vendor)));
            return false;
        }
    }
    for (Payment& p : payments) {
        // Recorded before it is linked, because the links need a stored payment to point to.
        if (RecordTrans(c, *p.edit, false) < 0) {
            WarnMsg(QStringLiteral("Nothing was recorded: the payment to %1 could not be recorded.")
                        .arg(p.vendor));
            return false;
        }
        if (!LinkBillPayment(c, rows, *p.edit->newT, p.first, p.end).ok) {
            WarnMsg(
                QStringLiteral("Nothing was recorded: the payment to %1 could not be linked to its bills.")
                    .arg(p.vendor));
            return false;
        }
    }
    return true;
}

} // namespace

// Empty until a sheet is installed, a case AssignCheckNumbers tests for.
AssignCheckNumbersSheet& AssignCheckNumbersSheetHook() {
    static AssignCheckNumbersSheet sheet;
    return sheet;
}

// Set by AssignCheckNumbers, read once at the start of PayBillSave and cleared when that save
// ends.
bool& ACNAlertedDuplicates() {
    static bool alerted = false;
    return alerted;
}

bool AssignCheckNumbers(PayBill& state, bool* anySelected) {
    ACNAlertedDuplicates() = false;
    const bool any = std::any_of(state.rows.begin(), state.rows.end(),
                                 [](const PayBillRow& r) { return IsNonZero(r.amtPaid); });
    // Written before the early return, so the caller can tell an empty choice from a sheet that
    // was cancelled.
    if (anySelected) {
        *anySelected = any;
    }
    if (!any) {
        return false;
    }
    AssignCheckNumbersSheet& sheet = AssignCheckNumbersSheetHook();
    if (!sheet) {
        WarnMsg(QStringLiteral("Checks cannot be numbered now: the window that assigns check numbers is not "
                               "part of this program yet. Choose To be printed to pay the bills."));
        return false;
    }
    const AssignCheckNumbersAnswer answer = sheet(state);
    // A duplicate accepted in a sheet that was then cancelled does not count.
    ACNAlertedDuplicates() = answer.confirmed && answer.acceptedDuplicate;
    return answer.confirmed;
}

int16_t PayBillSave(PayBill& state) {
    store::TFCoreDataAccess& c = *state.connection;
    // Made first so that it covers the validation as well as the storing, and is undone at each
    // return below.
    DupCheckOff dupCheck(ACNAlertedDuplicates());
    if (!state.dateAllowed) {
        const QDate date = DateToQDate(state.checkDate);
        if (!PasswordTransAvailable(6, 0, date, date)) {
            return 3;
        }
        state.dateAllowed = true;
    }
    // Spending the credits lowers the amounts paid, so it is done on a copy; after a failure the
    // window still holds what the user chose.
    std::vector<PayBillRow> rows = state.rows;
    const std::vector<CreditUse> credits = applyCredits(state, rows);
    // Must follow applyCredits, which leaves the rows in order of balance; buildPayments needs
    // each vendor's rows together.
    sortByVendor(state, rows);
    std::vector<Payment> payments;
    if (!buildPayments(state, rows, payments) || !paymentDatesAllowed(state, payments)) {
        return 3;
    }
    if (payments.empty() && credits.empty()) {
        return 0;
    }
    // From here until it is cleared the live list's notices are not applied, so rows do not change
    // or leave while their payments are being stored. Each way out below resets it.
    state.saving = true;
    store::BeginTransaction(c);
    const bool stored = storeAll(state, rows, credits, payments);
    if (!stored) {
        TransEndStoreTransaction(c, false);
        c.rollback();
        state.saving = false;
        return 3;
    }
    if (!TransCommitStoreTransactionQuietly(c)) {
        // The reason is read before the rollback, while the failed commit is still the
        // connection's latest event.
        const QString why = c.commitError().description();
        c.rollback();
        state.saving = false;
        DebugNSPrint(QStringLiteral("Pay bills: commit failed: %1\n").arg(why));
        WarnMsg(QStringLiteral("The payments could not be saved. %1").arg(why).trimmed());
        return 3;
    }
    state.saving = false;
    TransServices().playRecordSound();
    return 0;
}
