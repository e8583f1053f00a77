/*
 * Works out what is owed to each sales-tax agency and turns the chosen amounts into payments.
 * PayTaxNew fills a state, and PayTaxInitList gathers its rows from the payable account, through a
 * transaction list or a narrow fetch, both ending in addLine. The calls that choose rows or
 * amounts then sum the paid total again before the account balance, which subtracts it. PayTaxSave
 * builds and validates the payments in memory first and only then opens a store transaction, so a
 * refusal at either stage leaves the books as they were.
 */
#include "sales/other/PayTax.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/Undo.h"
#include "core/values/DateRanges.h"
#include "prefs/Prefs.h"
#include "purchases/PayRows.h"
#include "records/SpecialAccounts.h"
#include "sales/salesforms/RowValues.h"
#include "sales/salesforms/SalesSave.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransValidate.h"
#include "transactions/txlist/CashBasis.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TxList.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

constexpr int16_t kSalesTaxPayable = 4;
constexpr int16_t kPaymentView = 16;
constexpr int kItemNameLength = 31;

BalType zero() {
    return DollarType(0, 0, true);
}

// A line dated after the through date still counts when it pays tax: checks, journal entries and
// sales-tax payments.
bool countsAfterDate(int16_t view) {
    return view == 3 || view == 8 || view == kPaymentView;
}

// Adds one payable line to the row of its item and agency, making the row on first sight. Tax
// charged arrives as a negative amount: a line of -50 raises the row's amtDue from 0 to 50 while
// state.amtDue goes to -50. The total and the rows differ in sign until PayTaxInitList negates the
// total at its end.
void addLine(PayTax& state, const Target& line) {
    if (line.date.Get() > state.taxDate.Get() && !countsAfterDate(line.view)) {
        return;
    }
    // A line without a name of its own takes its sibling's; with neither, the agency is 0 and its
    // name is empty.
    const int16_t agency = line.name != 0 ? line.name : line.siblingName;
    auto row = std::find_if(state.rows.begin(), state.rows.end(),
                            [&](const PayTaxRow& r) { return r.item == line.item && r.taxVendor == agency; });
    if (row == state.rows.end()) {
        PayTaxRow added;
        added.item = line.item;
        added.taxVendor = agency;
        const Item* item = line.item > 0 ? TransItem(*state.connection, line.item) : nullptr;
        added.itemName = item ? SalesCutText(item->name, kItemNameLength) : QString();
        state.rows.push_back(added);
        row = state.rows.end() - 1;
    }
    row->amtDue = row->amtDue - line.amount;
    state.amtDue = state.amtDue + line.amount;
}

QString agencyName(store::TFCoreDataAccess& connection, int16_t agency) {
    const Name* name = agency > 0 ? TransName(connection, agency) : nullptr;
    return name ? name->name : QString();
}

// Rows owed come first and rows owing nothing go; then by agency, an agency's items before its lines
// without an item.
void sortRows(PayTax& state) {
    // Rows that net to zero, such as tax of 50 with 50 already paid, go before the sort. They add
    // nothing, so state.amtDue stays right.
    std::erase_if(state.rows, [](const PayTaxRow& r) { return IsZero(r.amtDue); });
    std::vector<std::pair<QString, PayTaxRow>> keyed;
    keyed.reserve(state.rows.size());
    for (PayTaxRow& r : state.rows) {
        keyed.emplace_back(agencyName(*state.connection, r.taxVendor), std::move(r));
    }
    // The stable sort keeps rows with equal keys in the order their lines were first met.
    // buildPayments starts a new group wherever taxVendor changes from one row to the next, so
    // this order also decides how rows fall into payments.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (const int c = a.first.compare(b.first); c != 0) {
            return c < 0;
        }
        return (a.second.item != 0) > (b.second.item != 0);
    });
    state.rows.clear();
    for (auto& [name, r] : keyed) {
        state.rows.push_back(std::move(r));
    }
}

} // namespace

DateType PayTaxThroughDate(int taxCollected) {
    DateCritType crit;
    switch (taxCollected) {
    case 2:
        crit.code = kDTCritLastMonth;
        break;
    case 1:
        crit.code = kDTCritLastQuarter;
        break;
    case 0:
        crit.code = kDTCritLastYear;
        break;
    default:
        crit.code = kDTCritThisYTD;
        break;
    }
    ExpandDateCrit(&crit);
    // Only the end of the expanded range is used: on 15 May, last month gives 30 April.
    return crit.to;
}

std::unique_ptr<PayTax> PayTaxNew(std::shared_ptr<store::TFCoreDataAccess> connection) {
    auto state = std::make_unique<PayTax>();
    state->connection = std::move(connection);
    const Prefs* prefs = PrefGetPref();
    state->checkDate = GetSystemDate();
    state->taxDate = PayTaxThroughDate(prefs ? prefs->taxCollected() : 0);
    state->accnt = GetNewSourceAccnt(*state->connection, kPaymentView);
    state->printChecks = prefs && prefs->checkToPrint();
    // The rows are cut at taxDate and the balance is read from accnt, so both calls must follow
    // the assignments above.
    PayTaxInitList(*state);
    PayTaxRecalcCheckBal(*state);
    return state;
}

namespace {

// Both ways of gathering share this criterion, the list directly and the fetch through TargInCrit;
// a change made for one alone would let their answers drift apart.
TCritType payableCrit(int16_t payable) {
    TCritType crit;
    crit.accntCrit.crit = payable;
    crit.sortBy = 1;
    crit.plainLinesOnly = true;
    crit.sortNeeded = true;
    return crit;
}

void addListedLines(PayTax& state, int16_t payable, bool cash) {
    // The list is created for its notifications alone: the lines read go to addLine and the list
    // itself is not kept. The callback holds a bare pointer, so the state must outlive the walk.
    PayTax* self = &state;
    TxListProc notify = [self](TxList&, int16_t message, TxUpdate* notice, int32_t) -> int32_t {
        if (message == kTxListMsgTargRead && notice && notice->newTarg) {
            addLine(*self, *notice->newTarg);
        }
        return 0;
    };
    CreateTxList(*state.connection, payableCrit(payable), std::move(notify),
                 cash ? TxListProc(CashBasisFilterProc) : nullptr, {}, &state, 0,
                 kTxListNoStorage | kTxListValuesOnly, nullptr, {},
                 cash ? TxListFilterKind::CashBasis : TxListFilterKind::Plain);
}

// These values index the fetched row, so they must keep the order of the names in owedColumns; a
// column inserted in one place only would shift the values after it.
enum OwedColumn { kOwedDate, kOwedView, kOwedAmount, kOwedName, kOwedSiblingName, kOwedItem, kOwedClass };

const QStringList& owedColumns() {
    static const QStringList columns = {QStringLiteral("date"),
                                        QStringLiteral("view"),
                                        QStringLiteral("amount"),
                                        QStringLiteral("nameMO.recNum"),
                                        QStringLiteral("siblingNameMO.recNum"),
                                        QStringLiteral("itemMO.recNum"),
                                        QStringLiteral("clas")};
    return columns;
}

// The payable account's lines in the order the account's list walks them, each read as the few values
// the rows and the list's own line tests use: a wide line read per row costs most of the gathering.
bool addReadLines(PayTax& state, int16_t payable) {
    store::Context* context = state.connection->managedObjectContext();
    if (!context) {
        return false;
    }
    store::ObjectPtr account = RecNumToObject(QStringLiteral("accounts"), *context, payable);
    if (!account) {
        return true;
    }
    const TCritType crit = payableCrit(payable);
    store::FetchRequest request(
        QStringLiteral("targs"),
        store::Predicate::andOf({store::Predicate::fmt(QStringLiteral("accntMO == %@"), account),
                                 store::Predicate::format(QStringLiteral("noPost == NO"))}));
    request.sort = GetTargOrderDescriptors(kTargOrderAccnt, true);
    request.propertiesToFetch = owedColumns();
    store::Error error;
    const bool ok = store::fetchRows(
        *context, request,
        [&](const store::FetchedRow& row) {
            // Fields not set here keep their defaults. If the criterion comes to test another
            // field, that field must be fetched and copied too.
            Target line;
            line.accnt = payable;
            line.date = RowDay(row, kOwedDate);
            line.view = int16_t(row.integer(kOwedView));
            line.amount = RowMoney(row, kOwedAmount);
            line.name = int16_t(row.integer(kOwedName));
            line.siblingName = int16_t(row.integer(kOwedSiblingName));
            line.item = int16_t(row.integer(kOwedItem));
            line.clas = int16_t(row.integer(kOwedClass));
            line.vTargKind = 0;
            if (TargInCrit(*state.connection, line, 0, crit, nullptr, nullptr, nullptr) > 0) {
                addLine(state, line);
            }
        },
        &error);
    if (!ok) {
        DebugNSPrint(QStringLiteral("Pay sales tax: lines could not be read: %1\n").arg(error.description()));
    }
    return ok;
}

} // namespace

void PayTaxInitList(PayTax& state, bool throughList) {
    // Paid marks and typed amounts go with the old rows. The check balance is not touched here, so
    // the caller has to recompute it afterwards.
    state.amtDue = zero();
    state.amtPaid = zero();
    state.rows.clear();
    state.selectAllShowing = true;
    const int16_t payable = int16_t(SpecialAccntExists(*state.connection, kSalesTaxPayable));
    if (payable != 0) {
        const Prefs* prefs = PrefGetPref();
        const bool cash = prefs && prefs->taxAppMeth() == 0;
        // Cash basis dates tax by the payments' links, which only the list's filter follows.
        if (cash || throughList) {
            addListedLines(state, payable, cash);
        } else {
            addReadLines(state, payable);
        }
    }
    sortRows(state);
    state.amtDue = -state.amtDue;
}

void PayTaxRecalcTotals(PayTax& state) {
    // The sum takes amtPaid whatever the paid mark says, so code that changes a mark has to set
    // the amount as well.
    BalType total = zero();
    for (const PayTaxRow& r : state.rows) {
        total = total + r.amtPaid;
    }
    state.amtPaid = total;
}

void PayTaxRecalcCheckBal(PayTax& state) {
    // Without a balance to show, the figure stays zero and hidden. amtPaid must be current: 1000
    // in the account with 150 chosen shows 850.
    state.checkBal = zero();
    state.checkBalShown = false;
    const std::optional<BalType> balance = PayFromAccountBalance(*state.connection, state.accnt);
    if (!balance) {
        return;
    }
    state.checkBal = *balance - state.amtPaid;
    state.checkBalShown = true;
}

void PayTaxSelectAll(PayTax& state) {
    // The flag says what the button does now, so it is read before the loop and flipped after it.
    // One press gives each row its full amtDue, negative ones included, and the next sets them
    // back to zero.
    const bool selecting = state.selectAllShowing;
    for (PayTaxRow& r : state.rows) {
        r.paid = selecting;
        r.amtPaid = selecting ? r.amtDue : zero();
    }
    state.selectAllShowing = !selecting;
    PayTaxRecalcTotals(state);
    PayTaxRecalcCheckBal(state);
}

void PayTaxToggleRow(PayTax& state, size_t row) {
    if (row >= state.rows.size()) {
        return;
    }
    PayRowsToggle(state.rows, row, state.selectAllShowing, [](PayTaxRow& r) { r.amtPaid = zero(); });
    PayTaxRecalcTotals(state);
    PayTaxRecalcCheckBal(state);
}

bool PayTaxSetAmountPaid(PayTax& state, size_t row, BalType amount, bool warn) {
    if (row >= state.rows.size()) {
        return false;
    }
    PayTaxRow& r = state.rows[row];
    // A negative amount is taken only on a row that owes nothing or less: with 80 due, -5 is
    // refused; with -20 due, -20 is accepted. The IsNonZero test lets a zero with a negative sign
    // through.
    if (amount.IsNegative() && IsNonZero(amount) && IsGTZero(r.amtDue)) {
        if (warn) {
            WarnMsg(2000, 178);
        }
        return false;
    }
    // An emptied cell counts as zero, and the mark follows the amount: 30 typed against 80 due
    // marks the row paid at 30.
    r.amtPaid = amount.IsEmpty() ? zero() : amount;
    r.paid = IsNonZero(r.amtPaid);
    PayTaxRecalcTotals(state);
    PayTaxRecalcCheckBal(state);
    return true;
}

QString PayTaxSelectButtonTitle(const PayTax& state) {
    return GetIndNSString(3325, state.selectAllShowing ? 3 : 2);
}

bool PayTaxValidate(const PayTax& state) {
    if (state.accnt == 0) {
        WarnMsg(2000, 177);
        return false;
    }
    return true;
}

namespace {

struct Payment {
    std::unique_ptr<TEditType> edit;
    QString agency;
};

// The payment to the agency of the rows [first, last), or none when nothing of it is paid or it pays
// nothing or less (the user is told of a refund).
std::unique_ptr<TEditType> buildPayment(PayTax& state, size_t first, size_t last, int16_t payable,
                                        const QString& number) {
    store::TFCoreDataAccess& c = *state.connection;
    const int16_t agency = state.rows[first].taxVendor;
    const Name* name = agency > 0 ? TransName(c, agency) : nullptr;
    const QString note = name ? name->noteOrAccNum : QString();
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!edit) {
        return nullptr;
    }
    edit->view = kPaymentView;
    edit->newT->SetTotTargets(0);
    edit->newT->targs[0].accnt = state.accnt;
    if (!FillTEditBuffer(c, 0, *edit, 0, false)) {
        return nullptr;
    }
    TransType& t = *edit->newT;
    BalType source = zero();
    int16_t n = 0;
    for (size_t i = first; i < last; ++i) {
        const PayTaxRow& r = state.rows[i];
        if (!IsNonZero(r.amtPaid)) {
            continue;
        }
        // The list grows before the line is written, and the reference is taken after that, in
        // case growing moves the lines.
        if (!t.SetTotTargets(++n)) {
            return nullptr;
        }
        Target& line = t.targs[size_t(n)];
        line.name = agency;
        line.amount = r.amtPaid;
        line.item = r.item;
        line.accnt = payable;
        line.memo = note;
        // The source collects the opposite sign so that the payment balances: rows paying 60 and
        // 40 give lines of 60 and 40 and a source of -100.
        source = source - r.amtPaid;
    }
    if (n == 0) {
        return nullptr;
    }
    // Only a source below zero is money going out. Rows of 20 and -50 give a source of 30, a net
    // refund, so the user is told and no payment is made.
    if (!source.IsNegative() || IsZero(source)) {
        InfoMsg(0, GetIndNSString(12100, 17) + (name ? name->name : QString()) + GetIndNSString(12100, 18));
        return nullptr;
    }
    t.numAccntTargs = uint16_t(n);
    edit->changed = true;
    t.date = state.checkDate;
    if (name) {
        t.addr = name->addr;
    }
    Target& s = t.targs[0];
    s.amount = source;
    s.memo = note;
    s.name = agency;
    s.accnt = state.accnt;
    s.toPrint = state.printChecks;
    if (!state.printChecks) {
        s.document = number;
    }
    return edit;
}

// Every agency's payment, built and validated; false (the user told why) when one is refused.
bool buildPayments(PayTax& state, std::vector<Payment>& out) {
    store::TFCoreDataAccess& c = *state.connection;
    const int16_t payable = int16_t(FindSpecialAccnt(c, kSalesTaxPayable, false));
    // Earlier payments are not recorded while later ones are built, so the next number is asked
    // for once and then counted on in memory.
    QString number = GetNextDoc(c, state.accnt, true);
    for (size_t first = 0; first < state.rows.size();) {
        size_t last = first + 1;
        while (last < state.rows.size() && state.rows[last].taxVendor == state.rows[first].taxVendor) {
            ++last;
        }
        if (std::unique_ptr<TEditType> edit = buildPayment(state, first, last, payable, number)) {
            const QString agency = agencyName(c, state.rows[first].taxVendor);
            if (!ValidateTrans(c, *edit, true)) {
                WarnMsg(QStringLiteral("Nothing was recorded: the payment to %1 was refused.").arg(agency));
                return false;
            }
            out.push_back({std::move(edit), agency});
            // The number moves on only when a payment has used it: starting at 501, an agency with
            // nothing to pay takes none, and the next one still gets 501.
            if (!state.printChecks) {
                number = IncrementDoc(number, true);
            }
        }
        first = last;
    }
    return true;
}

} // namespace

int16_t PayTaxSave(PayTax& state) {
    store::TFCoreDataAccess& c = *state.connection;
    // A date once granted stays granted for later tries on this state; the form clears dateAllowed
    // when the check date changes.
    if (!state.dateAllowed) {
        const QDate date = DateToQDate(state.checkDate);
        if (!PasswordTransAvailable(6, 0, date, date)) {
            return 3;
        }
        state.dateAllowed = true;
    }
    if (state.rows.empty()) {
        return 0;
    }
    std::vector<Payment> payments;
    if (!buildPayments(state, payments)) {
        return 3;
    }
    if (payments.empty()) {
        return 0;
    }
    store::BeginTransaction(c);
    const auto& record = PayTaxRecordForTesting();
    for (Payment& p : payments) {
        if ((record ? record(c, *p.edit) : RecordTrans(c, *p.edit, false)) < 0) {
            // One failure also undoes the payments recorded earlier in this loop, as they all
            // belong to the same transaction.
            TransEndStoreTransaction(c, false);
            c.rollback();
            WarnMsg(QStringLiteral("Nothing was recorded: the payment to %1 could not be recorded.")
                        .arg(p.agency));
            return 3;
        }
    }
    if (!TransCommitStoreTransactionQuietly(c)) {
        // The reason is copied out before the rollback, so the message tells why the commit itself
        // failed.
        const QString why = c.commitError().description();
        c.rollback();
        DebugNSPrint(QStringLiteral("Pay sales tax: commit failed: %1\n").arg(why));
        WarnMsg(QStringLiteral("The payments could not be saved. %1").arg(why).trimmed());
        return 3;
    }
    for (size_t i = 0; i < payments.size(); ++i) {
        TransServices().playRecordSound();
    }
    return 0;
}

std::function<int32_t(store::TFCoreDataAccess&, TEditType&)>& PayTaxRecordForTesting() {
    // One hook serves the whole program and is returned by reference so that it can be set. While
    // it is empty PayTaxSave uses RecordTrans; once set, it stays in force until it is emptied.
    static std::function<int32_t(store::TFCoreDataAccess&, TEditType&)> hook;
    return hook;
}

int8_t SalesTaxMenuValidate(TFValidatedItem& item, bool windowOpen) {
    const Prefs* prefs = PrefGetPref();
    const bool canada = prefs && prefs->salesTaxEnabled() && prefs->canadianGSTEnabled();
    switch (item.tag()) {
    case 254:
    case 188:
        if (item.canTakeTitle()) {
            // The Canadian title follows the plain one by one: tag 254 takes string 225 or 226,
            // tag 188 takes 227 or 228.
            item.setTitle(MenuItemNSString(int16_t((item.tag() == 254 ? 225 : 227) + (canada ? 1 : 0))));
        }
        return windowOpen ? 0 : 1;
    case 333:
    case 334:
        return canada && !windowOpen ? 1 : 0;
    default:
        return 0;
    }
}
