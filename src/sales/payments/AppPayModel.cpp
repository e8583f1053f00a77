// The receive-payments model: its two lists, its totals and how money and credits reach the rows.

#include "sales/payments/AppPayModel.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "prefs/Prefs.h"
#include "records/ListRecords.h"
#include "records/TransactionRecords.h"
#include "sales/salesforms/RowValues.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/DueDates.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace {

// Both amount rules accept zero, so a line of exactly 0.00 can pass the invoice criteria and the
// credit criteria at once; readOpenLines allows for that when it hands lines out.
constexpr uint8_t kAmountZeroOrMore = 2;
constexpr uint8_t kAmountZeroOrLess = 4;
constexpr uint8_t kOnlyUnpaid = 2;
constexpr uint8_t kSortByDate = 1;
// Link types serve as bit positions in the masks given to the link readers: type 5 is asked for as
// 1u << 5, and type 9 is left out with ~(1u << 9).
constexpr int16_t kDiscountLinkType = 5;
constexpr int16_t kDepositLinkType = 9;
constexpr int16_t kViewNames = 4300;
constexpr int16_t kRefundView = 13;

// A BalType can be empty, which is not the same as a zero amount. Sums and comparisons here start
// from this explicit zero dollar value so that none of them begins with an empty operand.
BalType zero() {
    BalType z;
    z.SetZeroDollar();
    return z;
}

// Gives the size of an amount without its sign, so credits of -30.00 and open charges of 30.00 are
// handled alike. An empty balance counts as zero, and the percent flag is cleared so that the
// result adds up as money.
BalType magnitude(const BalType& b) {
    if (b.IsEmpty())
        return zero();
    BalType m = BalAbs(b);
    m.SetPercent(false);
    return m;
}

// Returns one of its arguments by reference, the first on a tie. Callers pass temporaries such as
// OutstandingAmount(), so the result must be copied into a value within the same statement.
const BalType& smaller(const BalType& a, const BalType& b) {
    return BalCompare(a, b) <= 0 ? a : b;
}

// Reads as off when there are no preferences, so callers need no null test of their own.
bool pref(bool (Prefs::*get)() const) {
    const Prefs* p = PrefGetPref();
    return p && (p->*get)();
}

// The model reaches the screen through the refresh callback alone. With none set the calculations
// still run and nothing is drawn.
void redraw(const AppPay& pay, std::initializer_list<int16_t> objects) {
    if (!pay.refresh)
        return;
    for (int16_t o : objects)
        pay.refresh(o);
}

// No title is stored: the button's text follows from applyShowing through AppPayAutoApplyTitle.
// Call this after applyShowing has its final value, or the old text is drawn.
void setTitle(AppPay& pay) {
    redraw(pay, {kAppPayAutoApplyObj});
}

// Existing credits count towards the amount to apply only while applyCredits is on. With 100
// received and 30 in credits it is 130 when on and 100 when off.
BalType toApplyOf(const AppPay& pay) {
    return pay.applyCredits ? pay.amountRecvd + pay.existingCred : pay.amountRecvd;
}

// A row's payment already contains its creditApplied, so adding creditApplied here would count
// credits twice.
BalType sumPayments(const AppPay& pay) {
    BalType total = zero();
    for (const AppPayInvoiceRow& r : pay.invoices)
        total = total + r.payment;
    return total;
}

// The plain pointers look into the lists that the owned pointers keep alive, so they are cleared
// before the owners let go.
void dropLists(AppPay& pay) {
    pay.invoiceList = nullptr;
    pay.creditList = nullptr;
    pay.ownedInvoiceList.reset();
    pay.ownedCreditList.reset();
}

// What the list's search and its links delivered for one line, before the rows are made in list order.
// The facts of its transaction a row shows; read with the line, or from the header when not.
struct HeaderFacts {
    bool read = false;
    int16_t terms = 0;
    QString sourceDoc;
    bool isRefund = false;
};
// One line can be delivered several times: once by itself, which sets plain, and once for each
// link. The deliveries are gathered under the line's record number so that they end up as a single
// row.
struct Arrival {
    Target line;
    // Set when the line was delivered without a link. makeRow then starts from the open balance
    // before it adds the links' shares.
    bool plain = false;
    std::vector<std::pair<BalType, int16_t>> links;
    // Filled when the facts were read together with the line. When empty, makeRow looks the
    // transaction up itself.
    std::optional<HeaderFacts> header;
};
using Arrivals = std::map<uint32_t, Arrival>;

// The returned callback holds a reference to arrivals, so the map must outlive its use by the
// list. Both callers clear the list's notifyProc right after the list is made, because their map
// is a local variable and the list is kept.
TxListProc collect(Arrivals& arrivals) {
    return [&arrivals](TxList&, int16_t message, TxUpdate* notice, int32_t recNum) -> int32_t {
        if ((message != kTxListMsgTargRead && message != kTxListMsgLinkRead) || !notice || !notice->newTarg)
            return 0;
        Arrival& a = arrivals[uint32_t(recNum)];
        // The line is copied because rows are made after the list has finished reading.
        a.line = *notice->newTarg;
        if (notice->linkType == 0)
            a.plain = true;
        else
            a.links.emplace_back(notice->linkAmount, notice->linkType);
        return 0;
    };
}

// The lines in list order: oldest first, then as they were recorded.
std::vector<std::pair<uint32_t, const Arrival*>> inListOrder(const Arrivals& arrivals) {
    std::vector<std::pair<uint32_t, const Arrival*>> out;
    out.reserve(arrivals.size());
    for (const auto& [recNum, a] : arrivals)
        out.emplace_back(recNum, &a);
    std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) {
        return x.second->line.date.Get() < y.second->line.date.Get();
    });
    return out;
}

// The transactions of the lines, read in a few fetches rather than one per row; the rows then find them
// loaded. Held for as long as the rows are made.
std::vector<store::ObjectPtr> loadHeaders(TFConnection& connection, const Arrivals& arrivals) {
    std::vector<store::ObjectPtr> held;
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return held;
    // Limits how many record numbers one predicate carries: 1,200 lines take three fetches, of
    // 500, 500 and 200.
    constexpr size_t kChunk = 500;
    QVariantList chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        std::vector<store::ObjectPtr> got = context->fetch(
            store::FetchRequest(QStringLiteral("masters"),
                                store::Predicate::format(QStringLiteral("recNum IN %@"), {QVariant(chunk)})));
        held.insert(held.end(), got.begin(), got.end());
        chunk.clear();
    };
    for (const auto& [recNum, a] : arrivals) {
        chunk << qint64(a.line.master);
        if (size_t(chunk.size()) >= kChunk)
            flush();
    }
    // Fetches the last, partly filled chunk; an empty one is skipped inside flush.
    flush();
    return held;
}

// When the transaction can't be read, the defaults stay (no terms, empty document number, not a
// refund) and read is false, so the row is still made.
HeaderFacts headerFacts(TFConnection& connection, const Target& line) {
    HeaderFacts facts;
    Master master;
    facts.read = MasterForRecNum(connection, uint32_t(line.master), master, true);
    if (facts.read) {
        facts.terms = master.terms;
        facts.sourceDoc = master.sourceDoc;
        facts.isRefund = master.isRefund;
    }
    return facts;
}

// The header facts of a row: terms, discount date, number and type text.
void fillFromHeader(AppPayInvoiceRow& row, const HeaderFacts& header, const Target& line) {
    const bool read = header.read;
    row.terms = header.terms;
    // The preferences' discount account is a default for a row that has none. takeRecordedDiscount
    // runs later and may replace it with the account the payment really used.
    if (row.discAccnt == 0) {
        const Prefs* p = PrefGetPref();
        row.discAccnt = p ? p->ARdiscountAccnt() : 0;
    }
    row.invoiceMaster = uint32_t(line.master);
    // Without terms, or when their entry isn't found, the discount date stays at this default
    // value.
    row.discDate = DateType();
    if (const Term* term = row.terms ? PurchTermsEntry(row.terms) : nullptr)
        CalculateDiscountDate(*term, &row.discDate, line.date, line.dueDate);
    row.date = line.date;
    row.dueDate = line.dueDate;
    row.invoiceTotal = line.amount;
    row.doc = header.sourceDoc;
    // A refund is named by the refund view's text instead of its line's own view, and the text is
    // cut to 19 characters. row.view keeps the line's own view either way.
    row.transType =
        GetIndNSString(kViewNames, uint16_t(read && header.isRefund ? kRefundView : line.view)).left(19);
    row.view = line.view;
    row.name = line.name;
}

// One link's share of a row (or none, type 0).
void addAmounts(AppPayInvoiceRow& row, const Target& line, const BalType& linked, int16_t linkType) {
    const BalType open = magnitude(OpenFTargetBalance(line));
    // A discount link adds no payment. It sets the amount due only when the line's open balance
    // still equals its full amount.
    if (linkType == 0 ||
        (linkType == kDiscountLinkType && BalCompare(OpenFTargetBalance(line), line.amount) == 0)) {
        row.amountDue = open;
    } else if (linkType != kDiscountLinkType) {
        row.payment = magnitude(linked);
        // The open balance must enter the sum once. If amountDue is still zero it is added
        // together with the link; otherwise it is already in there and only the linked amount is
        // added.
        row.amountDue = IsZero(row.amountDue) ? open + magnitude(linked) : row.amountDue + magnitude(linked);
    }
    row.paid = IsGTZero(row.payment);
}

// A discount this payment recorded on the invoice: the payment's line linked to it gives the amount and
// the account.
void takeRecordedDiscount(AppPayInvoiceRow& row, TFConnection& connection, const AppPay& pay) {
    if (pay.isNew || !pay.edit || !pay.edit->newT)
        return;
    std::shared_ptr<LinkList> links;
    ReadLinksTrans2Trans(connection, row.invoiceMaster, links, 0, 1u << kDiscountLinkType);
    if (!links)
        return;
    const TransType& payment = *pay.edit->newT;
    for (const std::shared_ptr<Link>& link : *links) {
        if (link->type != kDiscountLinkType)
            continue;
        // Transaction lines are numbered from 1 up to and including lastTarg.
        for (int16_t i = 1; i <= payment.lastTarg; ++i) {
            const Target& l = payment.targs[size_t(i)];
            const uint32_t own = uint32_t(TargOwnRecNum(l));
            // A line without a record number of its own is passed over, so 0 is never matched
            // against a link's end.
            if (own != 0 && (own == link->tOne || own == link->tTwo)) {
                row.discount = l.amount;
                row.discAccnt = l.accnt;
            }
        }
    }
}

// The amounts are set to zero first because addAmounts tests and adds to them. The header facts
// come before the links, since a recorded discount overrides the default discount account.
AppPayInvoiceRow makeRow(TFConnection& connection, const AppPay& pay, uint32_t recNum, const Arrival& a) {
    AppPayInvoiceRow row;
    row.invoiceLine = recNum;
    row.payment = zero();
    row.amountDue = zero();
    row.creditApplied = zero();
    row.discount = zero();
    fillFromHeader(row, a.header ? *a.header : headerFacts(connection, a.line), a.line);
    if (a.plain || a.links.empty())
        addAmounts(row, a.line, zero(), 0);
    for (const auto& [amount, type] : a.links) {
        addAmounts(row, a.line, amount, type);
        if (type == kDiscountLinkType)
            takeRecordedDiscount(row, connection, pay);
    }
    return row;
}

// The criteria both lists share: the account alone, unpaid lines, oldest first.
TCritType baseCriteria(const AppPay& pay) {
    TCritType crit;
    crit.accntCrit.crit = pay.accnt;
    crit.accntCrit.exclusive = 1;
    crit.nameCrit.crit = pay.name;
    crit.noMatch = pay.name == 0 || pay.accnt == 0;
    crit.amount = zero();
    crit.paidFilter = kOnlyUnpaid;
    crit.sortBy = kSortByDate;
    crit.sortNeeded = true;
    return crit;
}

// Takes the transaction number from the payment's first line. It gives 0 when there is no buffer,
// no transaction or no line, and callers read 0 as "not recorded".
uint32_t ownPaymentMaster(const AppPay& pay) {
    const TransType* t = pay.edit ? pay.edit->newT.get() : nullptr;
    return t && t->lastTarg >= 1 ? uint32_t(t->targs[1].master) : 0;
}

// The name is not exclusive here, so charges of the customer's jobs can be listed too, unlike in
// creditCriteria.
TCritType invoiceCriteria(const AppPay& pay) {
    TCritType crit = baseCriteria(pay);
    crit.amountRule = kAmountZeroOrMore;
    crit.plainLinesOnly = true;
    return crit;
}

// Credits are taken for the customer's own name alone. The payment being edited is excluded, or
// its own line would be offered as a credit to apply to itself.
TCritType creditCriteria(const AppPay& pay) {
    TCritType crit = baseCriteria(pay);
    crit.nameCrit.exclusive = 1;
    crit.amountRule = kAmountZeroOrLess;
    crit.excludeMaster = ownPaymentMaster(pay);
    return crit;
}

// The credits' rows and their total.
void takeCredits(AppPay& pay, const Arrivals& arrivals) {
    for (const auto& [recNum, a] : inListOrder(arrivals)) {
        const BalType amount = magnitude(OpenFTargetBalance(a->line));
        pay.credits.push_back(AppPayCreditRow{recNum, uint32_t(a->line.master), amount});
        pay.existingCred = pay.existingCred + amount;
    }
    redraw(pay, {kAppPayExistingCredObj});
}

// The names the invoice criteria take: the customer and, unless it stands alone, its jobs.
QVariantList namesOf(store::Context& context, const EdListCritType& names) {
    QVariantList out;
    const auto add = [&](int32_t recNum) {
        if (store::ObjectPtr o = RecNumToObject(QStringLiteral("names"), context, recNum))
            out << QVariant::fromValue(o);
    };
    if (names.crit != 0)
        add(names.crit);
    else if (names.bitMap)
        for (int32_t r = 1; r < names.bitMap->size(); ++r)
            if (names.bitMap->GetBit(r))
                add(r);
    return out;
}

// These values are positions in the fetched row. They must stay in the same order as the list in
// openColumns: a column added or moved in one place must be changed in the other too.
enum OpenColumn {
    kOpenRecNum,
    kOpenMaster,
    kOpenName,
    kOpenDate,
    kOpenDueDate,
    kOpenAmount,
    kOpenBalance,
    kOpenPaid,
    kOpenView,
    kOpenClass,
    kOpenTerms,
    kOpenSourceDoc,
    kOpenRefund,
};

const QStringList& openColumns() {
    static const QStringList columns = {QStringLiteral("recNum"),
                                        QStringLiteral("masterMO.recNum"),
                                        QStringLiteral("nameMO.recNum"),
                                        QStringLiteral("date"),
                                        QStringLiteral("dueDate"),
                                        QStringLiteral("amount"),
                                        QStringLiteral("openBalance"),
                                        QStringLiteral("paid"),
                                        QStringLiteral("view"),
                                        QStringLiteral("clas"),
                                        QStringLiteral("masterMO.termsMO.recNum"),
                                        QStringLiteral("masterMO.sourceDoc"),
                                        QStringLiteral("masterMO.isRefund")};
    return columns;
}

// The customer's unpaid posting lines on the account, read once as the values both lists and their rows
// use, with their transactions' facts; each goes to the lists whose criteria (as the lists test them)
// it passes.
bool readOpenLines(TFConnection& connection, const AppPay& pay, TCritType invoices, TCritType credits,
                   Arrivals& toInvoices, Arrivals& toCredits) {
    if (invoices.noMatch)
        return true;
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return false;
    VerifyTCrit(invoices);
    VerifyTCrit(credits);
    store::ObjectPtr account = RecNumToObject(QStringLiteral("accounts"), *context, pay.accnt);
    // The names come from the invoice criteria because that set isn't limited to the customer's
    // own name. The credit criteria then narrow the lines one by one.
    const QVariantList names = namesOf(*context, invoices.nameCrit);
    if (!account || names.isEmpty())
        return true;
    store::FetchRequest request(
        QStringLiteral("targs"),
        store::Predicate::andOf({store::Predicate::fmt(QStringLiteral("accntMO == %@"), account),
                                 store::Predicate::format(QStringLiteral("nameMO IN %@"), {QVariant(names)}),
                                 store::Predicate::format(QStringLiteral("paid == NO")),
                                 store::Predicate::format(QStringLiteral("noPost == NO"))}));
    request.propertiesToFetch = openColumns();
    store::Error error;
    const bool ok = store::fetchRows(
        *context, request,
        [&](const store::FetchedRow& row) {
            Arrival a;
            a.plain = true;
            Target& line = a.line;
            line.accnt = pay.accnt;
            line.master = int32_t(row.integer(kOpenMaster));
            line.name = int16_t(row.integer(kOpenName));
            line.date = RowDay(row, kOpenDate);
            line.dueDate = RowDay(row, kOpenDueDate);
            line.amount = RowMoney(row, kOpenAmount);
            line.openBalance = RowMoney(row, kOpenBalance);
            line.paid = row.integer(kOpenPaid) != 0;
            line.view = int16_t(row.integer(kOpenView));
            line.clas = int16_t(row.integer(kOpenClass));
            line.vTargKind = 0;
            // Filling the header here spares makeRow a separate lookup for each row.
            HeaderFacts& h = a.header.emplace();
            h.read = !row.isNull(kOpenMaster);
            h.terms = int16_t(row.integer(kOpenTerms));
            h.sourceDoc = RowText(row, kOpenSourceDoc);
            h.isRefund = row.integer(kOpenRefund) != 0;
            const auto recNum = uint32_t(row.integer(kOpenRecNum));
            // TargInCrit takes the line as a modifiable argument, so each test gets a fresh copy
            // and the stored line keeps the fetched values.
            Target tested = line;
            const bool invoice =
                TargInCrit(connection, tested, recNum, invoices, nullptr, nullptr, nullptr) > 0;
            tested = line;
            const bool credit =
                uint32_t(line.master) != credits.excludeMaster &&
                TargInCrit(connection, tested, recNum, credits, nullptr, nullptr, nullptr) > 0;
            // A zero amount line can belong to both lists. It must then be copied to the credits
            // first, because the step for the invoices moves the value away.
            if (invoice && credit)
                toCredits.emplace(recNum, a);
            else if (credit)
                toCredits.emplace(recNum, std::move(a));
            if (invoice)
                toInvoices.emplace(recNum, std::move(a));
        },
        &error);
    return ok && !error.isSet();
}

} // namespace

// Replaces the whole model, including the customer, account, edit buffer and refresh callback, so
// whatever a caller needs must be set again afterwards. The money fields then go from their
// defaults to explicit zeros.
void AppPayInit(AppPay& pay) {
    pay = AppPay();
    for (BalType* b : {&pay.existingCred, &pay.amountRecvd, &pay.toApply, &pay.totBalance, &pay.totPayments,
                       &pay.unapplied})
        *b = zero();
    pay.processCCOnSave = true;
    pay.applyShowing = true;
    pay.autoCalculateAmountEnabled = true;
}

void AppPayReset(AppPay& pay) {
    AppPayInit(pay);
}

QString AppPayDescription(const AppPay& pay) {
    const auto n = [](const BalType& b) { return QString::number(Bal2Double(b), 'f', 2); };
    return QStringLiteral("amountRecvd = %1\n existingCred = %2\n toApply = %3\n totBalance = %4\n "
                          "totPayments = %5\n unapplied = %6\n\n")
        .arg(n(pay.amountRecvd), n(pay.existingCred), n(pay.toApply), n(pay.totBalance), n(pay.totPayments),
             n(pay.unapplied));
}

// Rebuilds the rows, the credits and the totals for the current customer and account. A new
// payment takes one combined read unless throughList is set; an edited one goes through the list.
// False means that the model is deaf, in which case nothing was changed, or that a read failed
// after the old rows were dropped.
bool AppPayInitList(AppPay& pay, TFConnection& connection, bool throughList) {
    if (pay.deaf)
        return false;
    dropLists(pay);
    pay.invoices.clear();
    TCritType crit = invoiceCriteria(pay);
    // A forced new list starts the money over: the received amount goes to zero and may follow the
    // marked rows again. It also leaves linkMaster unset, so no links of a recorded payment are
    // read.
    if (pay.forceNewList) {
        pay.amountRecvd = zero();
        redraw(pay, {kAppPayAmountRecvdObj});
        pay.autoCalculateAmountEnabled = true;
    } else if (const uint32_t own = ownPaymentMaster(pay); own != 0 && !crit.noMatch) {
        // Charges this payment already closed come back while it is edited.
        crit.linkMaster = own;
        // The mask admits link types other than the deposit link, which ties the payment to its
        // deposit and not to a charge.
        crit.linkTypes = ~(1u << kDepositLinkType);
    }
    Arrivals arrivals;
    // A new payment links to nothing yet: its invoices and credits come from one narrow read of the
    // customer's open lines. The lines a recorded payment closed come with their links through the list.
    const bool readOnce = crit.linkMaster == 0 && !throughList;
    Arrivals credits;
    // Keeps the fetched transactions alive until the rows are made. If they were released earlier,
    // headerFacts could have to read them again one at a time.
    std::vector<store::ObjectPtr> headers;
    if (readOnce) {
        if (!readOpenLines(connection, pay, crit, creditCriteria(pay), arrivals, credits))
            return false;
    } else {
        // The rows are made once here from the lines' values: the list keeps no elements and makes no
        // store objects per line.
        std::shared_ptr<TxList> list = CreateTxList(connection, crit, collect(arrivals), {}, {}, &pay, 0,
                                                    kTxListNoStorage | kTxListValuesOnly, nullptr, {});
        if (!list)
            return false;
        // The callback refers to the local arrivals map, while the list lives on in the model. It
        // must be detached before this function returns.
        list->notifyProc = nullptr;
        pay.ownedInvoiceList = list;
        pay.invoiceList = list.get();
        headers = loadHeaders(connection, arrivals);
    }
    pay.invoices.reserve(arrivals.size());
    for (const auto& [recNum, a] : inListOrder(arrivals))
        pay.invoices.push_back(makeRow(connection, pay, recNum, *a));
    AppPayRecalcTotals(pay);
    redraw(pay, {kAppPayTotalObj});
    if (readOnce) {
        pay.credits.clear();
        pay.existingCred = zero();
        takeCredits(pay, credits);
    } else if (!AppPayGetExistingCredits(pay, connection)) {
        return false;
    }
    pay.totPayments = zero();
    // Runs last, as it needs both the rows and existingCred. It may also spread the money at once
    // when the payment is new and automatic application is on.
    AppPayUpdateToApply(pay, false);
    redraw(pay, {kAppPayGridObj});
    return true;
}

// On failure the credits are left empty with a total of zero, not with the previous customer's
// values.
bool AppPayGetExistingCredits(AppPay& pay, TFConnection& connection) {
    pay.ownedCreditList.reset();
    pay.creditList = nullptr;
    pay.credits.clear();
    pay.existingCred = zero();
    Arrivals arrivals;
    std::shared_ptr<TxList> list = CreateTxList(connection, creditCriteria(pay), collect(arrivals), {}, {},
                                                &pay, 0, kTxListNoStorage | kTxListValuesOnly, nullptr, {});
    if (!list)
        return false;
    list->notifyProc = nullptr;
    pay.ownedCreditList = list;
    pay.creditList = list.get();
    takeCredits(pay, arrivals);
    return true;
}

// Adds up the full amounts due, not what remains after the payments entered, so marking a row
// doesn't change this total.
void AppPayRecalcTotals(AppPay& pay) {
    BalType total = zero();
    for (const AppPayInvoiceRow& r : pay.invoices)
        total = total + r.amountDue;
    pay.totBalance = total;
}

// With 100 to apply and rows of 60 and 30, unapplied is 10. It goes below zero when the rows take
// more than there is, which markApplying tests for.
void AppPayUpdateUnapplied(AppPay& pay) {
    pay.totPayments = sumPayments(pay);
    pay.unapplied = pay.toApply - pay.totPayments;
    redraw(pay, {kAppPayGridFooter, kAppPayUnappliedObj});
}

// Chooses between spreading everything anew, taking credits back and refreshing the difference.
// toApply is set first because BackOutAppliedCredits and AppPayUpdateUnapplied both start from it.
void AppPayUpdateToApply(AppPay& pay, bool turningOffApplyCredits) {
    pay.toApply = toApplyOf(pay);
    if ((pay.isNew && pref(&Prefs::autoApply)) ||
        (pref(&Prefs::autoCalculatePayments) && pay.autoCalculateAmountEnabled && turningOffApplyCredits)) {
        pay.applyShowing = true;
        // turningOffApplyCredits is true for any change of the credits setting, on or off, so
        // applyCredits itself must be tested as well. Turning credits on without automatic
        // application only raises what is unapplied.
        AppPayAuto(pay);
    } else if (turningOffApplyCredits && !pay.applyCredits) {
        BackOutAppliedCredits(pay);
    } else {
        AppPayUpdateUnapplied(pay);
    }
    redraw(pay, {kAppPayToApplyObj});
}

// Keeps the money and removes the credit share: a row paid 100 with 30 from credits goes to 70 and
// stays marked, while one paid by credits alone is unmarked. toApply must already exclude the
// credits.
void BackOutAppliedCredits(AppPay& pay) {
    pay.applyShowing = true;
    pay.unapplied = pay.toApply;
    for (AppPayInvoiceRow& r : pay.invoices) {
        r.payment = r.payment - r.creditApplied;
        pay.unapplied = pay.unapplied - r.payment;
        r.creditApplied = zero();
        r.paid = IsNonZero(r.payment);
        if (r.paid)
            pay.applyShowing = false;
    }
    pay.totPayments = sumPayments(pay);
    pay.isDirty = true;
    redraw(pay, {kAppPayToApplyObj, kAppPayUnappliedObj, kAppPayGridObj});
    setTitle(pay);
}

bool AnyInvoicePaid(const AppPay& pay) {
    return std::any_of(pay.invoices.begin(), pay.invoices.end(),
                       [](const AppPayInvoiceRow& r) { return r.paid; });
}

// Leaves amounts due, discounts and the payment's totals alone; callers reset the totals
// themselves.
void AppPayClearInvoiceTableAmounts(AppPay& pay) {
    for (AppPayInvoiceRow& r : pay.invoices) {
        r.payment = zero();
        r.creditApplied = zero();
        r.paid = false;
    }
}

// Credits are applied only to rows under the customer's own name, so the note is shown when a
// listed row belongs to another name, such as a job.
void AppPayConfirmCreditsApplyToCustomerSelected(const AppPay& pay) {
    if (!pay.applyCredits)
        return;
    const bool jobs = std::any_of(pay.invoices.begin(), pay.invoices.end(),
                                  [&](const AppPayInvoiceRow& r) { return r.name != pay.name; });
    if (jobs)
        OneTimeMessage(kAppPayCreditsNote);
}

namespace {

// Steps 5 to 8 of the automatic application: exact matches first, then oldest first.
void spreadAutomatically(AppPay& pay) {
    BalType moneyLeft = pay.amountRecvd;
    for (AppPayInvoiceRow& r : pay.invoices) {
        if (IsZero(pay.amountRecvd))
            break;
        if (BalCompare(r.OutstandingAmount(), pay.amountRecvd) == 0) {
            r.payment = r.amountDue;
            pay.unapplied = pay.unapplied - pay.amountRecvd;
            // An exact match uses up the money, which keeps the oldest first loop below from
            // spending it again.
            moneyLeft = zero();
            r.paid = true;
            break;
        }
    }
    BalType creditLeft = pay.existingCred;
    if (pay.applyCredits && IsNonZero(creditLeft)) {
        for (AppPayInvoiceRow& r : pay.invoices) {
            // The exact match compares the whole credit total with one row, not single credits,
            // and looks only at rows under the customer's own name.
            if (r.name == pay.name && BalCompare(r.OutstandingAmount(), creditLeft) == 0) {
                r.payment = creditLeft;
                r.creditApplied = creditLeft;
                pay.unapplied = pay.unapplied - creditLeft;
                creditLeft = zero();
                r.paid = true;
                break;
            }
        }
    }
    if (IsGTZero(moneyLeft)) {
        for (AppPayInvoiceRow& r : pay.invoices) {
            if (IsZero(moneyLeft))
                break;
            const BalType due = r.OutstandingAmount();
            const BalType added = BalCompare(due, moneyLeft) < 0 ? due : moneyLeft;
            r.payment = r.payment + added;
            moneyLeft = moneyLeft - added;
            pay.unapplied = pay.unapplied - added;
            r.paid = true;
        }
    }
    // Credits come after the money, so they cover what the money left outstanding. They are added
    // to payment and creditApplied alike, which lets them be backed out later.
    if (pay.applyCredits && IsNonZero(creditLeft)) {
        for (AppPayInvoiceRow& r : pay.invoices) {
            if (IsZero(creditLeft))
                break;
            if (r.name != pay.name)
                continue;
            const BalType added = smaller(r.OutstandingAmount(), creditLeft);
            r.payment = r.payment + added;
            r.creditApplied = r.creditApplied + added;
            pay.unapplied = pay.unapplied - added;
            creditLeft = creditLeft - added;
            r.paid = true;
        }
    }
}

} // namespace

// Works in one of two directions: when the amount follows the marks, the marked rows decide the
// amount received; otherwise the amount received and the credits are spread over the rows and
// decide the marks.
void AppPayAuto(AppPay& pay) {
    if (pay.invoices.empty())
        return;
    if (pref(&Prefs::autoCalculatePayments) && pay.autoCalculateAmountEnabled && AnyInvoicePaid(pay)) {
        RecalculateAutoCalculatedPayments(pay);
        redraw(pay, {kAppPayAmountRecvdObj, kAppPayToApplyObj});
    } else {
        pay.toApply = toApplyOf(pay);
        redraw(pay, {kAppPayToApplyObj});
        // spreadAutomatically subtracts from unapplied as it goes, so it must start at the full
        // amount to apply, with the rows cleared.
        pay.unapplied = pay.toApply;
        pay.totPayments = zero();
        AppPayClearInvoiceTableAmounts(pay);
        AppPayConfirmCreditsApplyToCustomerSelected(pay);
        spreadAutomatically(pay);
        pay.totPayments = sumPayments(pay);
    }
    pay.applyShowing = !AnyInvoicePaid(pay);
    pay.isDirty = true;
    setTitle(pay);
    redraw(pay, {kAppPayUnappliedObj, kAppPayGridObj});
}

// Derives the amount received from the marks, using credits first. With 30 in credits and rows of
// 100 and 50 marked, the first takes 30 credit and 70 money, the second 50 money: received is 120,
// to apply 150, unapplied 0.
void RecalculateAutoCalculatedPayments(AppPay& pay) {
    BalType creditLeft = pay.applyCredits ? pay.existingCred : zero();
    pay.amountRecvd = zero();
    pay.toApply = creditLeft;
    pay.unapplied = creditLeft;
    pay.totPayments = zero();
    for (AppPayInvoiceRow& r : pay.invoices) {
        // Unmarked rows are cleared too, so a row that has just been unmarked gives up its share.
        r.payment = zero();
        r.creditApplied = zero();
        if (!r.paid)
            continue;
        BalType due = r.amountDue;
        if (r.name == pay.name && IsNonZero(creditLeft)) {
            const BalType covered = smaller(due, creditLeft);
            r.payment = r.payment + covered;
            r.creditApplied = r.creditApplied + covered;
            pay.totPayments = pay.totPayments + covered;
            pay.unapplied = pay.unapplied - covered;
            creditLeft = creditLeft - covered;
            due = due - covered;
        }
        pay.amountRecvd = pay.amountRecvd + due;
        // The money raises toApply and totPayments by the same amount, so unapplied changes
        // through credits alone.
        pay.toApply = pay.toApply + due;
        r.payment = r.payment + due;
        pay.totPayments = pay.totPayments + due;
    }
}

namespace {

// A marked row's money and credits while the amount follows the marks of a recorded payment.
void markFollowingAmount(AppPay& pay, AppPayInvoiceRow& row) {
    row.paid = true;
    BalType due = row.OutstandingAmount();
    BalType credits = row.name == pay.name ? pay.existingCred : zero();
    if (pay.applyCredits) {
        // Credits already placed on rows are taken off first, so the same credit isn't used for
        // two rows.
        for (const AppPayInvoiceRow& r : pay.invoices)
            credits = credits - r.creditApplied;
        if (IsNonZero(credits)) {
            const BalType added = smaller(due, credits);
            row.payment = row.payment + added;
            row.creditApplied = row.creditApplied + added;
            pay.totPayments = pay.totPayments + added;
            pay.unapplied = pay.unapplied - added;
            due = due - added;
        }
    }
    // What credits don't cover is added to the amount received, so the payment grows by exactly
    // this row's remainder.
    if (IsNonZero(due)) {
        pay.amountRecvd = pay.amountRecvd + due;
        pay.toApply = pay.toApply + due;
        row.payment = row.payment + due;
        pay.totPayments = pay.totPayments + due;
    }
    redraw(pay, {kAppPayAmountRecvdObj, kAppPayToApplyObj});
}

// A row marked while payments are applied automatically: what money and credits are left.
bool markApplying(AppPay& pay, AppPayInvoiceRow& row) {
    if (!pay.unapplied.IsEmpty() && BalCompare(pay.unapplied, zero()) < 0) {
        WarnMsg(2000, kWarnAppPayOverApplied);
        return false;
    }
    // The row's old amounts are cleared before the loop, or they would count as money and credit
    // already used.
    row.payment = zero();
    row.creditApplied = zero();
    BalType money = pay.amountRecvd;
    BalType creditsUsed = zero();
    for (const AppPayInvoiceRow& r : pay.invoices) {
        // Only the money share of a row reduces the money left; its credit share is counted
        // separately.
        money = money - (r.payment - r.creditApplied);
        creditsUsed = creditsUsed + r.creditApplied;
    }
    const BalType credits = (row.name == pay.name ? pay.existingCred : zero()) - creditsUsed;
    BalType due = row.amountDue;
    if (IsGTZero(money) && IsNonZero(due)) {
        const BalType added = smaller(due, money);
        row.payment = row.payment + added;
        pay.totPayments = pay.totPayments + added;
        pay.unapplied = pay.unapplied - added;
        due = due - added;
    }
    if (row.name == pay.name && pay.applyCredits && IsNonZero(due) && IsGTZero(credits)) {
        const BalType added = smaller(due, credits);
        row.payment = row.payment + added;
        row.creditApplied = row.creditApplied + added;
        pay.totPayments = pay.totPayments + added;
        pay.unapplied = pay.unapplied - added;
    }
    // The row is marked even when no money or credit was left for it, and its payment is then
    // zero.
    row.paid = true;
    return true;
}

} // namespace

// Turns a row's mark on or off. What else changes depends on whether the payment is new, whether
// the amount follows the marks and whether automatic application is on. An index past the list is
// ignored.
void HandleInvoiceSelect(AppPay& pay, size_t index) {
    if (index >= pay.invoices.size())
        return;
    AppPayInvoiceRow& row = pay.invoices[index];
    const bool autoCalc = pref(&Prefs::autoCalculatePayments) && pay.autoCalculateAmountEnabled;
    if (pay.isNew && autoCalc) {
        row.paid = !row.paid;
        // On a new payment the whole set is worked out again, since unmarking one row can free
        // credits for another.
        RecalculateAutoCalculatedPayments(pay);
        redraw(pay, {kAppPayAmountRecvdObj, kAppPayToApplyObj});
        pay.applyShowing = false;
    } else if (row.paid) {
        row.paid = false;
        // The row's payment goes back to unapplied and must be read before it is cleared below.
        // The amount received stays as it is.
        pay.unapplied = pay.unapplied + row.payment;
        pay.totPayments = pay.totPayments - row.payment;
        if (!pay.isNew)
            pay.autoCalculateAmountEnabled = false;
        row.payment = zero();
        row.creditApplied = zero();
        pay.applyShowing = !AnyInvoicePaid(pay);
    } else if (autoCalc) {
        // Reached for recorded payments only, as new ones with the same setting took the first
        // branch.
        markFollowingAmount(pay, row);
        pay.applyShowing = false;
    } else if (pref(&Prefs::autoApply)) {
        if (markApplying(pay, row))
            pay.applyShowing = false;
    } else {
        // With neither preference in effect the mark alone is set, and the payment amount is left
        // as it stands.
        row.paid = true;
    }
    pay.isDirty = true;
    setTitle(pay);
    redraw(pay, {kAppPayGridFooter, kAppPayUnappliedObj, kAppPayGridObj});
}

// Clears the received amount only when it was worked out from the marks. A typed amount of 100 is
// kept and becomes wholly unapplied, plus the credits if they are in use.
void UnpayAllInvoices(AppPay& pay) {
    if (pref(&Prefs::autoCalculatePayments) && pay.autoCalculateAmountEnabled)
        pay.amountRecvd = zero();
    pay.toApply = toApplyOf(pay);
    pay.unapplied = pay.toApply;
    pay.totPayments = zero();
    AppPayClearInvoiceTableAmounts(pay);
    pay.isDirty = true;
    pay.applyShowing = true;
    redraw(pay, {kAppPayAmountRecvdObj, kAppPayToApplyObj, kAppPayUnappliedObj, kAppPayGridObj});
    setTitle(pay);
}

// Acts on the same flag that chooses the button's title, so the button does what it says.
void AppPayAutoApplyButton(AppPay& pay) {
    if (pay.applyShowing)
        AppPayAuto(pay);
    else
        UnpayAllInvoices(pay);
}

// A cleared field counts as zero. Entering an amount other than zero stops it from following the
// marked rows; entering zero lets it follow them again.
void AppPaySetAmountReceived(AppPay& pay, BalType amount) {
    pay.amountRecvd = amount.IsEmpty() ? zero() : amount;
    pay.autoCalculateAmountEnabled = IsZero(pay.amountRecvd);
    pay.isDirty = true;
    AppPayUpdateToApply(pay, false);
}

void AppPaySetApplyCredits(AppPay& pay, bool on) {
    pay.applyCredits = on;
    pay.isDirty = true;
    // Passes true in both directions; AppPayUpdateToApply reads applyCredits, already set above,
    // to tell on from off.
    AppPayUpdateToApply(pay, true);
}

QString AppPayAutoApplyTitle(const AppPay& pay) {
    return GetIndNSString(kAppPayButtonTitles, pay.applyShowing ? kAppPayTitleAutoApply : kAppPayTitleClear);
}
