/*
 * Holds the payable lines that can be paid, what is to be paid of them, and the totals and account
 * balance that follow. The transaction list reports its lines to listNotice, which turns them into
 * rows; during a search the bill headers are put off and then read in batches. Row amounts are
 * negative for bills and positive for credits, while the totals in the state have the opposite
 * sign for display. After paid amounts change, PayBillRecalcTotals must run before
 * PayBillRecalcCheckBal, which uses its sums.
 */
#include "purchases/PayBill.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "prefs/Prefs.h"
#include "purchases/PayRows.h"
#include "records/SpecialAccounts.h"
#include "store/FetchedRow.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/DueDates.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"
#include "users/UsersMgr.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr int16_t kAccntTypeAP = 5;
constexpr int16_t kItemReceiptView = 19;
constexpr int16_t kBillCheckView = 14;
constexpr int16_t kCardView = 1;
constexpr int kBillNoLength = 11;
// Location code of a list that could not be made even empty.
constexpr int16_t kPayBillNoList = 18;

BalType zero() {
    return DollarType(0, 0, true);
}

// An empty balance becomes a real zero, so the sums and comparisons over the rows work on amounts.
BalType orZero(const BalType& b) {
    return b.IsEmpty() ? zero() : b;
}

// The sign of the amount due decides; a row with nothing due is treated as a bill.
bool isCredit(const PayBillRow& r) {
    return IsGTZero(r.amtDue);
}

// A listed bill's header as a row needs it: its first line and its terms.
struct RowHeader {
    // Zero means the first line is unknown, and such a row is not listed.
    uint32_t firstTarg = 0;
    int16_t terms = 0;
};

void applyHeader(PayBillRow& row, const RowHeader& header) {
    // The listed line is the bill's payable line, its first line.
    row.sourceLine = header.firstTarg;
    row.terms = header.terms;
    // Without known terms the discount date is not calculated, and sorting by it falls back to the
    // due date or bill date.
    if (const Term* term = header.terms > 0 ? PurchTermsEntry(header.terms) : nullptr) {
        CalculateDiscountDate(*term, &row.discDate, row.billDate, row.dueDate);
    }
}

// Copies what the line itself knows. The source line, terms and discount date are filled in later
// from the bill's header.
PayBillRow rowOf(const Target& line) {
    PayBillRow row;
    row.master = uint32_t(line.master);
    row.accnt = line.accnt;
    row.billDate = line.date;
    row.dueDate = line.dueDate;
    row.vendor = line.name;
    row.billNo = line.document.left(kBillNoLength);
    row.billAmt = orZero(line.amount);
    row.amtDue = orZero(OpenFTargetBalance(line));
    row.discAmount = zero();
    row.amtPaid = zero();
    row.view = line.view;
    return row;
}

// Adds a row in one of two ways: during a search it is parked with its memo until
// readListedHeaders completes it, otherwise its header is applied at once, read here if the notice
// brought none.
void fillRow(PayBill& state, const Target& line, const Master* master) {
    if (line.view == kItemReceiptView) {
        return;
    }
    PayBillRow row = rowOf(line);
    if (!master && state.listing) {
        // While the list is searched the headers are read afterwards, all in one go; a bill's listed line
        // is its source line, the first of its lines.
        row.sourceLine = line.isSource ? uint32_t(line.recNum) : 0;
        // The memo cannot be filed under its source line yet, as that may still be unknown. It is
        // queued in step with the row, because readListedHeaders pairs the two by index.
        state.pendingMemos.push_back(line.memo);
        state.rows.push_back(std::move(row));
        return;
    }
    Master read;
    if (!master && MasterForRecNum(*state.connection, uint32_t(line.master), read, true)) {
        master = &read;
    }
    if (master) {
        applyHeader(row, {uint32_t(master->firstTarg), master->terms});
    }
    // A row without a source line has no key for its memo or for later notices, so it is left out.
    if (row.sourceLine == 0) {
        return;
    }
    state.memos[row.sourceLine] = line.memo;
    state.rows.push_back(std::move(row));
}

// The headers of the rows listed by the search, read in a few fetches instead of one a row: the terms of
// those that have any, and the first line of a row whose listed line is not its transaction's source
// line. A row whose header is gone is dropped.
void readListedHeaders(PayBill& state) {
    store::Context* context = state.connection->managedObjectContext();
    std::unordered_map<uint32_t, RowHeader> headers;
    const auto fetch = [&](const QString& predicate, const QString& column, bool first,
                           const std::vector<uint32_t>& masters) {
        // The record numbers go out in slices: 9000 bills take three fetches of 4000, 4000 and
        // 1000. Without a context nothing is fetched, and rows that know their source line stay,
        // just without terms.
        constexpr size_t kChunk = 4000;
        for (size_t at = 0; context && at < masters.size(); at += kChunk) {
            QVariantList wanted;
            for (size_t i = at; i < std::min(masters.size(), at + kChunk); ++i) {
                wanted.push_back(qint64(masters[i]));
            }
            store::FetchRequest request(QStringLiteral("masters"),
                                        store::Predicate::format(predicate, {QVariant(wanted)}));
            // The order matters: the callback reads the record number from column 0 and the wanted
            // value from column 1.
            request.propertiesToFetch = {QStringLiteral("recNum"), column};
            store::fetchRows(*context, request, [&headers, first](const store::FetchedRow& row) {
                RowHeader& h = headers[uint32_t(row.integer(0))];
                if (first) {
                    h.firstTarg = uint32_t(row.integer(1));
                } else {
                    h.terms = int16_t(row.integer(1));
                }
            });
        }
    };
    std::unordered_set<uint32_t> asked;
    std::vector<uint32_t> all, notSource;
    for (const PayBillRow& r : state.rows) {
        // Several listed lines can belong to one bill, so its number is asked for once.
        if (asked.insert(r.master).second) {
            all.push_back(r.master);
        }
        if (r.sourceLine == 0) {
            notSource.push_back(r.master);
        }
    }
    // Bills without terms are missing from this result, which the loop below reads as terms 0.
    fetch(QStringLiteral("termsMO != nil && recNum IN %@"), QStringLiteral("termsMO.recNum"), false, all);
    fetch(QStringLiteral("recNum IN %@"), QStringLiteral("firstTargMO.recNum"), true, notSource);
    // Rows are kept by moving them forward in place. If the second of three is dropped, the third
    // moves to index 1 and the list shrinks to two; the memos are still read by the old index i.
    size_t kept = 0;
    for (size_t i = 0; i < state.rows.size(); ++i) {
        PayBillRow& row = state.rows[i];
        auto h = headers.find(row.master);
        const RowHeader header{row.sourceLine != 0  ? row.sourceLine
                               : h != headers.end() ? h->second.firstTarg
                                                    : 0,
                               h != headers.end() ? h->second.terms : int16_t(0)};
        if (header.firstTarg == 0) {
            continue;
        }
        // This has to come before the memo is filed, since it sets the source line used as the
        // key.
        applyHeader(row, header);
        state.memos[row.sourceLine] = std::move(state.pendingMemos[i]);
        if (kept != i) {
            state.rows[kept] = std::move(row);
        }
        ++kept;
    }
    state.rows.resize(kept);
    state.pendingMemos.clear();
}

// A due date of 0 means none was given, so the bill date stands in.
DateType dueOrBillDate(const PayBillRow& r) {
    return r.dueDate.Get() != 0 ? r.dueDate : r.billDate;
}

std::vector<PayBillRow>::iterator rowOfLine(PayBill& state, uint32_t line) {
    return std::find_if(state.rows.begin(), state.rows.end(),
                        [line](const PayBillRow& r) { return r.sourceLine == line; });
}

// The row and its memo leave together; a line that is not listed changes nothing.
void dropRow(PayBill& state, uint32_t line) {
    if (auto it = rowOfLine(state, line); it != state.rows.end()) {
        state.memos.erase(line);
        state.rows.erase(it);
    }
}

// A line that joined, changed or left the list; the rows follow and the window is told.
int32_t listNotice(PayBill& state, TxList& list, int16_t message, TxUpdate* notice) {
    // A line read during a search just adds its row and returns. The other handled messages go on
    // to the shared end, so sorting and totals run once per change and not once per line read.
    switch (message) {
    case kTxListMsgTargRead:
        if (notice && notice->newTarg) {
            fillRow(state, *notice->newTarg, notice->master);
        }
        return 0;
    case kTxListMsgRegen:
        if (state.saving) {
            return 0;
        }
        // The rows are built anew, so amounts paid and discounts entered before are gone after a
        // new search.
        state.rows.clear();
        state.memos.clear();
        // While this is set, fillRow puts off the headers that the call after the search then
        // reads together.
        state.listing = true;
        list.SearchTrans();
        state.listing = false;
        readListedHeaders(state);
        break;
    case kTxListMsgAdd:
    case kTxListMsgRemove:
    case kTxListMsgUpdate: {
        // The save's own changes are not applied: a failed save keeps the rows, a good one lists again.
        if (state.saving || !notice) {
            return 0;
        }
        const uint32_t line = uint32_t(notice->targRecNum);
        // An update is a removal followed by a fresh row, so the row comes back with no payment
        // and no discount. Dropping first also keeps the line from being listed twice.
        dropRow(state, line);
        if (message != kTxListMsgRemove && notice->newTarg) {
            fillRow(state, *notice->newTarg, notice->master);
        }
        break;
    }
    default:
        return 0;
    }
    PayBillResort(state);
    PayBillRecalcTotals(state);
    PayBillRecalcCheckBal(state);
    // With no row marked any more, the next PayBillSelectAll pays everything instead of clearing.
    if (std::none_of(state.rows.begin(), state.rows.end(), [](const PayBillRow& r) { return r.paid; })) {
        state.payAllShowing = true;
    }
    if (state.rowsChanged) {
        state.rowsChanged();
    }
    return 0;
}

} // namespace

// Returned by reference so that a discount window can be installed from elsewhere; PayBillDiscount
// checks whether one is there.
PayBillDiscountRunner& PayBillDiscountDialogHook() {
    static PayBillDiscountRunner dialog;
    return dialog;
}

std::unique_ptr<PayBill> PayBillNew(std::shared_ptr<store::TFCoreDataAccess> connection, bool showAll) {
    auto state = std::make_unique<PayBill>();
    state->connection = std::move(connection);
    const Prefs* prefs = PrefGetPref();
    state->printChecks = prefs && prefs->billCheckToPrint();
    // Both dates start equal, which is how PayBillProposeCheckDate knows that the date has not
    // been changed by hand.
    state->checkDate = state->proposedCheckDate = GetSystemDate();
    state->showAllBills = showAll;
    state->dueDate = DateAdd(GetSystemDate(), prefs ? prefs->remindBillDays() : 0);
    // The order counts: the payable account must be known before the list is made, and the paying
    // account and the totals before the balance is worked out.
    PayBillSetMultiAP(*state);
    PayBillSetAccnt(*state);
    PayBillInitList(*state);
    PayBillRecalcCheckBal(*state);
    return state;
}

void PayBillSetMultiAP(PayBill& state) {
    int32_t first = 0;
    // No kind: a company without a payable account gets none made here; it simply lists nothing.
    state.multiAP = AccntTypeHasMult(*state.connection, kAccntTypeAP, 0, &first, false);
    // With several payable accounts a choice already made is kept; otherwise the account found is
    // taken, or 0 if there is none.
    if (!state.multiAP || state.apAccnt == 0) {
        state.apAccnt = int16_t(first);
    }
}

void PayBillSetAccnt(PayBill& state) {
    state.accnt = GetNewSourceAccnt(*state.connection, state.accntType == 1 ? kCardView : kBillCheckView);
}

void PayBillInitList(PayBill& state) {
    state.txList.reset();
    state.rows.clear();
    state.memos.clear();
    state.totalAmount = state.creditsUsed = state.paymentsTotal = state.amtDue = state.amtPaid = zero();
    state.payAllShowing = true;
    TCritType crit;
    crit.accntCrit.crit = state.apAccnt;
    crit.paidFilter = 2;
    crit.dueFrom = LowDate();
    // Unless all bills are wanted, the list stops at the chosen due date.
    crit.dueTo = state.showAllBills ? HighDate() : state.dueDate;
    crit.dueDateFallback = true;
    crit.plainLinesOnly = true;
    crit.sortBy = 1;
    crit.sortNeeded = true;
    if (state.apAccnt == 0) {
        // Without a payable account nothing is listed; a new account lists again through its notice.
        PayBillResort(state);
        PayBillRecalcTotals(state);
        return;
    }
    // The list's callback keeps this address, so the state must stay where it is in memory for as
    // long as the list can report to it.
    PayBill* self = &state;
    TxListProc notify = [self](TxList& list, int16_t message, TxUpdate* notice, int32_t) -> int32_t {
        return listNotice(*self, list, message, notice);
    };
    // Lines can be reported while the list is still being created, so the flag has to be set
    // before the call.
    state.listing = true;
    state.txList = CreateTxList(*state.connection, crit, std::move(notify), nullptr, {}, &state, 0,
                                kTxListNoStorage | kTxListValuesOnly, nullptr, {});
    state.listing = false;
    // Runs before the check for a missing list, so the queue of memos is emptied in that case too.
    readListedHeaders(state);
    if (!state.txList) {
        // Nothing to stand on: the program's own fault, not the user's.
        state.rows.clear();
        state.memos.clear();
        TF_ERROR(kPayBillNoList, 0, 0);
    }
    PayBillResort(state);
    PayBillRecalcTotals(state);
}

void PayBillResort(PayBill& state) {
    store::TFCoreDataAccess& c = *state.connection;
    std::unordered_map<int16_t, QString> names;
    // Looks a vendor's name up once per sort, however often the row is compared. References into
    // an unordered_map stay valid when it grows, so two names can be held at the same time.
    const auto nameOf = [&](int16_t vendor) -> const QString& {
        auto it = names.find(vendor);
        if (it == names.end()) {
            const Name* n = vendor > 0 ? TransName(c, vendor) : nullptr;
            it = names.emplace(vendor, n ? n->name : QString()).first;
        }
        return it->second;
    };
    // The last tie-break, which gives equal rows the same order after every sort.
    const auto byLine = [](const PayBillRow& a, const PayBillRow& b) { return a.sourceLine < b.sourceLine; };
    switch (state.sortBy) {
    case kPayBillByDiscDate:
        std::stable_sort(state.rows.begin(), state.rows.end(), [&](const PayBillRow& a, const PayBillRow& b) {
            // A bill without a discount date counts with its due date: one with a discount until
            // the 10th and due on the 30th comes before one without a discount due on the 15th.
            const auto key = [](const PayBillRow& r) {
                return std::pair(r.discDate.Get() != 0 ? r.discDate.Get() : dueOrBillDate(r).Get(),
                                 dueOrBillDate(r).Get());
            };
            return key(a) != key(b) ? key(a) < key(b) : byLine(a, b);
        });
        break;
    case kPayBillByVendor:
        std::stable_sort(state.rows.begin(), state.rows.end(), [&](const PayBillRow& a, const PayBillRow& b) {
            if (const int n = nameOf(a.vendor).compare(nameOf(b.vendor), Qt::CaseInsensitive); n != 0) {
                return n < 0;
            }
            // Two vendors can share a name; comparing their numbers keeps the bills of one from
            // mixing with those of the other.
            if (a.vendor != b.vendor) {
                return a.vendor < b.vendor;
            }
            const auto da = dueOrBillDate(a).Get(), db = dueOrBillDate(b).Get();
            return da != db ? da < db : byLine(a, b);
        });
        break;
    case kPayBillByAmtDue:
        // Ascending in the rows' sign: the largest bill first, the credits last from the smallest.
        std::stable_sort(state.rows.begin(), state.rows.end(), [&](const PayBillRow& a, const PayBillRow& b) {
            // For example -500, -100, 20, 80.
            if (const int n = BalCompare(a.amtDue, b.amtDue); n != 0) {
                return n < 0;
            }
            return a.billDate.Get() != b.billDate.Get() ? a.billDate.Get() < b.billDate.Get() : byLine(a, b);
        });
        break;
    default:
        std::stable_sort(state.rows.begin(), state.rows.end(), [&](const PayBillRow& a, const PayBillRow& b) {
            const auto da = dueOrBillDate(a).Get(), db = dueOrBillDate(b).Get();
            return da != db ? da < db : byLine(a, b);
        });
        break;
    }
}

void PayBillRecalcTotals(PayBill& state) {
    BalType total = zero(), due = zero(), paid = zero(), payments = zero(), credits = zero();
    for (const PayBillRow& r : state.rows) {
        total = total + r.billAmt;
        due = due + r.amtDue;
        paid = paid + r.amtPaid;
        // A bill of -100 and a credit of 30, both taken in full, give payments of 100, credits
        // used of -30 and 70 paid in the state.
        if (r.amtPaid.IsNegative()) {
            payments = payments + r.amtPaid;
        } else {
            credits = credits + r.amtPaid;
        }
    }
    state.totalAmount = -total;
    state.amtDue = -due;
    state.amtPaid = -paid;
    state.paymentsTotal = -payments;
    state.creditsUsed = -credits;
}

void PayBillRecalcCheckBal(PayBill& state) {
    state.checkBal = zero();
    state.checkBalShown = false;
    const std::optional<BalType> shown = PayFromAccountBalance(*state.connection, state.accnt);
    // Without a balance to show, checkBalShown stays false, so the zero in checkBal is not to be
    // taken for a real balance.
    if (!shown) {
        return;
    }
    BalType balance = *shown;
    if (IsNonZero(state.amtPaid)) {
        // Display sign: payments positive, credits negative; credits count only as far as the payments.
        BalType credits = state.creditsUsed;
        // With a balance of 500, payments of 100 and credits of -30 leave 430. Credits of -130 are
        // cut to -100 and leave 500, so surplus credit does not raise the balance.
        if (BalAbsCompare(credits, state.paymentsTotal) > 0) {
            credits = -state.paymentsTotal;
        }
        balance = balance - (state.paymentsTotal + credits);
    }
    state.checkBal = balance;
    state.checkBalShown = true;
}

void PayBillSelectAll(PayBill& state) {
    if (state.payAllShowing) {
        for (PayBillRow& r : state.rows) {
            // The sign is carried over, so bills are paid and credits used up in the same pass.
            r.amtPaid = r.amtDue;
            r.paid = true;
        }
        state.payAllShowing = false;
    } else {
        for (PayBillRow& r : state.rows) {
            // Puts the discount back: -98 due after a discount of 2 becomes -100 again. It must
            // happen before the discount is set to zero.
            r.amtDue = r.amtDue - r.discAmount; // the discount taken is positive
            r.discAmount = zero();
            r.amtPaid = zero();
            r.paid = false;
        }
        state.payAllShowing = true;
    }
    PayBillRecalcTotals(state);
    PayBillRecalcCheckBal(state);
}

QString PayBillSelectButtonTitle(const PayBill& state) {
    return GetIndNSString(3325, state.payAllShowing ? 1 : 2);
}

void PayBillToggleRow(PayBill& state, size_t row) {
    if (row >= state.rows.size()) {
        return;
    }
    // The callback resets a row that is no longer paid. It gives the discount back to the amount
    // due before clearing it, and also forgets the discount account.
    PayRowsToggle(state.rows, row, state.payAllShowing, [](PayBillRow& r) {
        r.amtPaid = zero();
        r.amtDue = r.amtDue - r.discAmount; // the discount taken is positive
        r.discAmount = zero();
        r.discAccnt = 0;
    });
    PayBillRecalcTotals(state);
    PayBillRecalcCheckBal(state);
}

// Takes the amount in display sign and stores it negated: 50 typed for a bill becomes -50. An
// empty entry counts as zero. False means the row was left untouched.
bool PayBillSetAmountPaid(PayBill& state, size_t row, BalType shown, bool warn) {
    if (row >= state.rows.size()) {
        return false;
    }
    PayBillRow& r = state.rows[row];
    const BalType stored = shown.IsEmpty() ? zero() : -shown;
    int16_t refusal = 0;
    // A bill refuses a negative entry. A credit of 30 refuses 25, which has the wrong sign, and
    // -40, which is more than it holds, but takes -30. Zero passes for both, and the size of a
    // payment is limited for credits alone.
    if (!isCredit(r) && IsGTZero(stored)) {
        refusal = 194;
    } else if (isCredit(r) && stored.IsNegative() && IsNonZero(stored)) {
        refusal = 197;
    } else if (isCredit(r) && BalAbsCompare(stored, r.amtDue) > 0) {
        refusal = 217;
    }
    if (refusal != 0) {
        if (warn) {
            WarnMsg(2000, refusal);
        }
        return false;
    }
    r.amtPaid = stored;
    // A row can count as paid through its discount alone, with no amount paid.
    r.paid = IsNonZero(r.amtPaid) || IsNonZero(r.discAmount);
    if (r.paid) {
        state.payAllShowing = false;
    }
    PayBillRecalcTotals(state);
    PayBillRecalcCheckBal(state);
    return true;
}

// The row is signed so that a negative number can stand for no selection, which is answered with a
// warning.
bool PayBillDiscount(PayBill& state, int row) {
    if (row < 0 || size_t(row) >= state.rows.size()) {
        WarnMsg(2000, 361);
        return false;
    }
    PayBillDiscountRunner& dialog = PayBillDiscountDialogHook();
    if (!dialog) {
        WarnMsg(QStringLiteral("Discounts and credits cannot be chosen here yet: the discount window is not "
                               "part of this program."));
        return false;
    }
    const bool changed = dialog(state, size_t(row));
    // The sums are refreshed whatever the dialog answers, so they match the rows in either case.
    PayBillRecalcTotals(state);
    PayBillRecalcCheckBal(state);
    return changed;
}

void PayBillTermsChanged(PayBill& state, int16_t terms) {
    for (PayBillRow& r : state.rows) {
        if (r.terms != terms) {
            continue;
        }
        // Cleared first, so that no date from the old terms remains when the entry is no longer
        // found.
        r.discDate = DateType();
        if (const Term* term = terms > 0 ? PurchTermsEntry(terms) : nullptr) {
            CalculateDiscountDate(*term, &r.discDate, r.billDate, r.dueDate);
        }
    }
}

// Moves the check date along with the marked bills as long as it still equals the last proposal; a
// date entered by hand is kept. If today is the 10th and a marked bill is dated the 15th, the 15th
// is proposed, and unmarking that bill brings back the 10th.
bool PayBillProposeCheckDate(PayBill& state) {
    if (state.checkDate != state.proposedCheckDate)
        return false;
    DateType proposed = GetSystemDate();
    for (const PayBillRow& r : state.rows)
        if (r.paid && proposed < r.billDate)
            proposed = r.billDate;
    // Compared before both dates are overwritten, otherwise a change could no longer be seen.
    const bool changed = proposed != state.checkDate;
    state.checkDate = state.proposedCheckDate = proposed;
    // The closing date was passed for the old date only.
    if (changed)
        state.dateAllowed = false;
    return changed;
}

// The answer points into the rows, so it must not be used after they are sorted, listed again or
// dropped. Null means no marked bill is dated after the check date.
const PayBillRow* PayBillPaidBeforeItsDate(const PayBill& state) {
    for (const PayBillRow& r : state.rows)
        if (r.paid && state.checkDate < r.billDate)
            return &r;
    return nullptr;
}

// Gives for example "bill 123 from" and the vendor's name; without a number it says "the bill",
// and without a known vendor the last part is left off.
QString PayBillRowBillText(const PayBill& state, const PayBillRow& row) {
    const Name* vendor =
        state.connection && row.vendor > 0 ? TransName(*state.connection, row.vendor) : nullptr;
    const QString bill =
        row.billNo.isEmpty() ? QStringLiteral("the bill") : QStringLiteral("bill %1").arg(row.billNo);
    return vendor && !vendor->name.isEmpty() ? QStringLiteral("%1 from %2").arg(bill, vendor->name) : bill;
}

// Looks at the amounts and not at the paid marks, so a row marked with nothing due does not count
// as a change.
bool PayBillIsDirty(const PayBill& state) {
    return std::any_of(state.rows.begin(), state.rows.end(),
                       [](const PayBillRow& r) { return IsNonZero(r.amtPaid) || IsNonZero(r.discAmount); });
}

bool PayBillValidate(PayBill& state) {
    if (state.accnt == 0) {
        WarnMsg(2000, 168);
        return false;
    }
    for (size_t i = 0; i < state.rows.size(); ++i) {
        const PayBillRow& r = state.rows[i];
        if (IsNonZero(r.discAmount) && r.discAccnt == 0) {
            WarnMsg(2000, 380);
            // The discount window is opened for the first row that lacks an account. The answer is
            // false even if the account is then filled in, so the caller has to validate again.
            PayBillDiscount(state, int(i));
            return false;
        }
    }
    return true;
}
