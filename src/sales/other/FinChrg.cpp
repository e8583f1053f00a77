/*
 * Computes finance charges per customer for one account and records the assessed ones as invoices.
 * Build opens three live transaction lists in a fixed order: charge dates, overdue lines, credits.
 * The dates come first because an overdue line's charge runs from the customer's last one. The
 * list procedures find the model through the list's reference value and keep the rows in step with
 * later notices, except while it builds or records. A row's overdue amount and charge are sums
 * over the customer's held overdue lines, so both must change together. Record writes the invoices
 * in one store transaction.
 */
#include "sales/other/FinChrg.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "sales/salesforms/SalesStyles.h"
#include "sales/salesforms/SalesTemplates.h"
#include "sales/styles/FormStyle.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/CheckAddress.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransValidate.h"
#include "transactions/txlist/LineTest.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint16_t kDocPrefix = 1;
constexpr uint16_t kMemoFormat = 2;
constexpr int16_t kTypeNames = 4300;
constexpr int16_t kInvoiceView = 4;
constexpr int kCustomerTextBytes = 210;
constexpr uint8_t kUnpaidOnly = 2;
constexpr uint8_t kFinChrgOnly = 2;
constexpr uint8_t kNoFinChrg = 1;
constexpr uint8_t kSortByName = 3;
constexpr uint8_t kSortByDate = 0;
const QString kTemplateDefault = QStringLiteral("TFMostRecentlyUsedInvoiceTemplate");

// n / d rounded half away from zero (d positive).
int64_t divRound(int64_t n, int64_t d) {
    // Doubling before the division keeps the half: 5 / 2 gives q = 5 and r = 3, while 7 / 3 gives
    // q = 4 and r = 2. The work is done on the magnitude, so -5 / 2 gives -3, the mirror of the
    // positive result; leaveOverdue relies on that symmetry.
    const int64_t q = (n < 0 ? -n : n) * 2 / d;
    const int64_t r = (q + 1) / 2;
    return n < 0 ? -r : r;
}

bool isNone(DateType d) {
    return d.IsZero();
}

// The date an overdue line ages from; zero when it has none.
DateType ageDate(const Target& line, bool fromTransaction) {
    // A line without a due date falls back to its transaction's date even when charges are to age
    // from due dates.
    if (fromTransaction || isNone(line.dueDate)) {
        return line.usesBilledDate ? line.billedDate : line.date;
    }
    return line.dueDate;
}

// The names list's display order, one position per name record number.
std::unordered_map<int16_t, int32_t> namePositions() {
    // Positions start at 1. A customer missing from the map reads as 0 through the index operator
    // and so sorts ahead of the known names.
    std::unordered_map<int16_t, int32_t> out;
    const int32_t n = SortedIndexSize(kNamesListID);
    out.reserve(size_t(std::max(n, 0)));
    for (int32_t p = 1; p <= n; ++p) {
        out.emplace(SortedIndexEntry(kNamesListID, p), p);
    }
    return out;
}

// A live list of the model's: its procedure hears every notice and keeps what it needs of each line, so
// the list stores no elements; the lines' values are all it reads.
std::unique_ptr<TxList> makeLiveList(TFConnection& connection, const TCritType& crit, TxListProc notify,
                                     const FinChrgModel* model) {
    return CreateTxList(connection, crit, std::move(notify), nullptr, nullptr, model, 0,
                        kTxListValuesOnly | kTxListNoStorage, nullptr, nullptr);
}

// The cast undoes the const that makeLiveList's parameter adds. The value is the model's own
// address, so a model must not be moved or destroyed while its lists live.
FinChrgModel* modelOf(TxList& list) {
    return const_cast<FinChrgModel*>(static_cast<const FinChrgModel*>(TxListGetRefCon(&list)));
}

// The customer a line counts for: its own name, else its transaction's.
int16_t customerOf(const Target& line) {
    return line.name != 0 ? line.name : line.siblingName;
}

// Shared by the live list of charges and by FindMostRecentFC, so both mean the same thing by a
// finance charge: an invoice on the account that passes the charges-only filter.
TCritType chargeCrit(int16_t account) {
    TCritType crit;
    crit.accntCrit.crit = account;
    crit.viewMask = int32_t(TView2CView(kInvoiceView));
    crit.finChrgFilter = kFinChrgOnly;
    crit.dupSourceName = true;
    crit.sortBy = kSortByDate;
    return crit;
}

} // namespace

// Without preferences the structure's own defaults stand.
FinChrgTerms FinChrgTerms::fromPrefs() {
    FinChrgTerms t;
    if (const Prefs* p = PrefGetPref()) {
        t.rate = p->percentageRate().bal();
        t.minimum = p->minFinChrg().bal();
        t.graceDays = p->gracePeriod();
        t.chargeOnCharges = p->assessFConFC();
        t.ageFromTransaction = p->finChrgAgeFromTx();
    }
    return t;
}

// Example: 1000.00 for 30 days at 18 percent. The balance is 100000 cents, rate is 1800000 and p1
// is 3000000. p2 is 540000 cent-days; p3 goes through 14794521 to 1479452, and the result is 1479
// cents, or 14.79. Each stage rounds on its own, so merging the divisions could move the last
// cent. Zero days give a zero charge; negative days give no value, which modCustCharge treats as a
// bar on the whole row.
std::optional<int64_t> FinChrgPieceCents(int64_t balanceCents, int32_t days, const FinChrgTerms& terms) {
    if (days < 0) {
        return std::nullopt;
    }
    // The rate in hundred-thousandths of a percent (a percentage reads as its fraction).
    const int64_t rate =
        terms.rate.IsEmpty() || terms.rate.IsError()
            ? 0
            : int64_t(std::llround(Bal2Double(terms.rate) * (terms.rate.IsPercent() ? 1e7 : 1e5)));
    const int64_t p1 = balanceCents * days;
    const int64_t p2 = divRound(p1 * rate, 100LL * 100000LL);
    // P3 in hundred-thousandths of a unit, from millionths rounded half up.
    const int64_t p3 = divRound(divRound(p2 * 10000, 365), 10);
    return divRound(p3, 1000);
}

FinChrgModel::FinChrgModel(TFConnection& connection, int16_t account, DateType date)
    : m_connection(connection), m_account(account), m_date(date) {}

FinChrgModel::~FinChrgModel() = default;

// An account number of zero or less succeeds with no rows. If one of the lists cannot be made, the
// later ones are not tried and everything is cleared, so a half-filled model is not left behind.
// While m_building is set, followsLive turns live notices away and the lines being read are
// collected instead.
bool FinChrgModel::Build() {
    Clear();
    m_terms = FinChrgTerms::fromPrefs();
    m_position = namePositions();
    if (m_account <= 0) {
        return true;
    }
    m_building = true;
    const bool ok = buildChargeDates() && buildOverdue() && buildCredits();
    m_building = false;
    m_lastCharges.clear();
    if (!ok) {
        Clear();
    }
    return ok;
}

void FinChrgModel::Clear() {
    m_chargeList.reset();
    m_overdueList.reset();
    m_creditList.reset();
    m_rows.clear();
    m_overdue.clear();
    m_lastCharges.clear();
    m_credits.clear();
}

// The latest finance charge of every customer on the account.
bool FinChrgModel::buildChargeDates() {
    m_chargeList = makeLiveList(m_connection, chargeCrit(m_account), &FinChrgFCDateTxListProc, this);
    return m_chargeList != nullptr;
}

bool FinChrgModel::buildOverdue() {
    TCritType crit;
    crit.accntCrit.crit = m_account;
    crit.paidFilter = kUnpaidOnly;
    // Unless charges may be assessed on earlier charges, finance-charge lines are filtered out
    // here and never become part of an overdue balance.
    crit.finChrgFilter = m_terms.chargeOnCharges ? 0 : kNoFinChrg;
    crit.dupSourceName = true;
    crit.sortBy = kSortByName;
    std::vector<FinChrgOverdue> found;
    // The list's procedure stores lines through this pointer while CreateTxList reads them. It is
    // reset straight afterwards because it points to a local vector.
    m_found = &found;
    m_overdueList = makeLiveList(m_connection, crit, &FinChrgOverdueBalTxListProc, this);
    m_found = nullptr;
    if (!m_overdueList) {
        return false;
    }
    // Kept by customer in display order, then as found.
    std::stable_sort(found.begin(), found.end(), [this](const FinChrgOverdue& a, const FinChrgOverdue& b) {
        return m_position[a.customer] < m_position[b.customer];
    });
    // The lines come customer by customer: one row lookup per customer.
    int16_t customer = 0;
    size_t row = 0;
    for (const FinChrgOverdue& line : found) {
        if (line.customer != customer || row >= m_rows.size() || m_rows[row].customer != customer) {
            customer = line.customer;
            const std::optional<size_t> at = Row(customer);
            row = at ? *at : addCustomerRows(customer);
        }
        modCustCharge(m_rows[row], line.open, line.ageDate);
    }
    // Handed over only after the rows are filled; leaveOverdue and RecalcCharge work from these
    // held lines later.
    m_overdue = std::move(found);
    return true;
}

bool FinChrgModel::buildCredits() {
    TCritType crit;
    crit.accntCrit.crit = m_account;
    crit.paidFilter = kUnpaidOnly;
    crit.viewMask = int32_t(TView2CView(7) | TView2CView(6) | TView2CView(8));
    crit.dupSourceName = true;
    crit.sortBy = kSortByDate;
    m_creditList = makeLiveList(m_connection, crit, &FinChrgUnAppTxListProc, this);
    return m_creditList != nullptr;
}

// ---- The live lists

// The overdue line's values when it counts: not negative, with a customer, aged on or before the cut-off.
std::optional<FinChrgOverdue> FinChrgModel::overdueLine(const Target& line, int32_t recNum) const {
    // The line must be more than the grace period old. With a charge date of June 30 and 10 days
    // of grace the cut-off is June 19: a line aged from June 19 counts, one from June 20 does not.
    const int16_t customer = customerOf(line);
    if (line.amount.IsNegative() || customer == 0) {
        return std::nullopt;
    }
    const DateType age = ageDate(line, m_terms.ageFromTransaction);
    const DateType cutoff = DateSub(m_date, int32_t(m_terms.graceDays) + 1);
    if (isNone(age) || age > cutoff) {
        return std::nullopt;
    }
    return FinChrgOverdue{uint32_t(recNum), uint32_t(line.master), customer, OpenFTargetBalance(line), age};
}

void FinChrgModel::enterOverdue(const FinChrgOverdue& line) {
    const std::optional<size_t> at = Row(line.customer);
    const size_t row = at ? *at : addCustomerRows(line.customer);
    modCustCharge(m_rows[row], line.open, line.ageDate);
    m_overdue.push_back(line);
}

// The amounts come from the held copy of the line and not from the notice, so what is taken off is
// what was once added. A line that never counted is not found, and nothing happens.
void FinChrgModel::leaveOverdue(int32_t recNum) {
    const auto it = std::find_if(m_overdue.begin(), m_overdue.end(), [recNum](const FinChrgOverdue& o) {
        return o.targRecNum == uint32_t(recNum);
    });
    if (it == m_overdue.end()) {
        return;
    }
    // Copied before the erase, which makes the iterator invalid.
    const FinChrgOverdue line = *it;
    m_overdue.erase(it);
    const std::optional<size_t> row = Row(line.customer);
    if (!row) {
        return;
    }
    // Entering the negated amount with the same age date takes the line's piece off again to the
    // cent, as long as the terms and the row's last charge date are unchanged, because the
    // rounding is symmetric.
    modCustCharge(m_rows[*row], BalFromSignedPennies(-BalSignedPennies(line.open)), line.ageDate);
    if (BalSignedPennies(m_rows[*row].overdue) == 0) {
        RemoveParents(*row);
    }
}

// Drops a row that no longer owes anything, then climbs. Rows stand in display order, so a deeper
// row right below means the customer still has a job listed, and the row stays, unassessed.
// Otherwise it is erased, and the parent goes too if it stands directly above with nothing
// overdue. With Customer, Job A and Job B, removing A keeps Customer because B follows; removing B
// afterwards removes both.
void FinChrgModel::RemoveParents(size_t d) {
    if (d >= m_rows.size()) {
        return;
    }
    const int16_t customer = m_rows[d].customer;
    const Name* name = ListName(customer);
    const int level = name ? int(name->subLevel) : 0;
    if (d + 1 < m_rows.size()) {
        const Name* next = ListName(m_rows[d + 1].customer);
        if (next && int(next->subLevel) > level) {
            m_rows[d].assess = false;
            return;
        }
    }
    m_rows.erase(m_rows.begin() + std::ptrdiff_t(d));
    const int16_t parent = name ? name->parent : int16_t(0);
    if (parent > 0 && d > 0 && m_rows[d - 1].customer == parent &&
        BalSignedPennies(m_rows[d - 1].overdue) == 0) {
        RemoveParents(d - 1);
    }
}

// True only for an add, remove or update that the model should apply itself. A regeneration cannot
// be applied line by line, so the owner is asked to rebuild and the caller stops.
bool FinChrgModel::followsLive(int16_t message, const TxUpdate* notice) {
    if (busy || m_building) {
        return false;
    }
    if (message == kTxListMsgRegen) {
        changed(true);
        return false;
    }
    return notice && (message == kTxListMsgAdd || message == kTxListMsgRemove || message == kTxListMsgUpdate);
}

void FinChrgModel::changed(bool rebuild) {
    if (rowsChanged) {
        rowsChanged(rebuild);
    }
}

// Lines read while the list is being made carry their record number in recNum; live notices carry
// it in targRecNum. An update is handled as a removal followed by an entry, so a line that was
// paid, re-dated or moved to another customer ends up where it now belongs, or nowhere.
int32_t FinChrgModel::OverdueNotice(int16_t message, const TxUpdate* notice, int32_t recNum) {
    if (message == kTxListMsgTargRead) {
        if (m_found && notice && notice->newTarg) {
            if (std::optional<FinChrgOverdue> line = overdueLine(*notice->newTarg, recNum)) {
                m_found->push_back(*line);
            }
        }
        return 0;
    }
    if (!followsLive(message, notice)) {
        return 0;
    }
    if (message != kTxListMsgAdd) {
        leaveOverdue(notice->targRecNum);
    }
    if (message != kTxListMsgRemove && notice->newTarg) {
        if (std::optional<FinChrgOverdue> line = overdueLine(*notice->newTarg, notice->targRecNum)) {
            enterOverdue(*line);
        }
    }
    changed(false);
    return 0;
}

// Reads the customer's charges through a short-lived list whose procedure keeps the latest date;
// the list itself is dropped on return. The date stays empty when no charge is found. The excluded
// transaction is the one being removed, so that its own date cannot win.
DateType FinChrgModel::FindMostRecentFC(int16_t customer, uint32_t excludedMaster) {
    TCritType crit = chargeCrit(m_account);
    crit.nameCrit.crit = customer;
    DateType latest;
    const auto list = CreateTxList(
        m_connection, crit, nullptr, nullptr,
        [&](TxList&, int16_t, TxUpdate* n, int32_t) {
            if (n && n->newTarg && uint32_t(n->newTarg->master) != excludedMaster &&
                customerOf(*n->newTarg) == customer) {
                latest = std::max(latest, n->newTarg->date);
            }
            return 0;
        },
        nullptr, 0, kTxListValuesOnly | kTxListNoStorage, nullptr, nullptr);
    return latest;
}

int32_t FinChrgModel::ChargeDateNotice(int16_t message, const TxUpdate* notice) {
    if (message == kTxListMsgTargRead) {
        if (m_building && notice && notice->newTarg) {
            // A new entry starts with an empty date and the maximum is kept, so the result does
            // not depend on the order in which lines are read.
            DateType& held = m_lastCharges[customerOf(*notice->newTarg)];
            held = std::max(held, notice->newTarg->date);
        }
        return 0;
    }
    if (!followsLive(message, notice)) {
        return 0;
    }
    // Only customers whose last charge date may have moved are recalculated: the old one when the
    // line left it, and the new one when the line is new to it or its date changed. A charge
    // edited in its amount alone costs no recalculation.
    const Target* oldLine = message == kTxListMsgAdd ? nullptr : notice->oldTarg;
    const Target* newLine = message == kTxListMsgRemove ? nullptr : notice->newTarg;
    const int16_t oldCustomer = oldLine ? customerOf(*oldLine) : int16_t(0);
    const int16_t newCustomer = newLine ? customerOf(*newLine) : int16_t(0);
    const uint32_t excluded = message == kTxListMsgRemove && oldLine ? uint32_t(oldLine->master) : 0;
    std::vector<int16_t> customers;
    if (oldCustomer != 0 && oldCustomer != newCustomer) {
        customers.push_back(oldCustomer);
    }
    if (newCustomer != 0 && (oldCustomer != newCustomer || !oldLine || oldLine->date != newLine->date)) {
        customers.push_back(newCustomer);
    }
    for (int16_t customer : customers) {
        if (const std::optional<size_t> row = Row(customer)) {
            // The date must be set before RecalcCharge, which counts the days from it.
            m_rows[*row].lastCharge = FindMostRecentFC(customer, excluded);
            RecalcCharge(*row);
        }
    }
    changed(false);
    return 0;
}

// A line of view 8 counts only when its amount is negative. The count is held at zero or above, so
// a removal that was never counted cannot push it below.
void FinChrgModel::countCredit(const Target* line, int32_t step) {
    if (!line || (line->view == 8 && !line->amount.IsNegative())) {
        return;
    }
    int32_t& count = m_credits[customerOf(*line)];
    count = std::max(0, count + step);
}

int32_t FinChrgModel::CreditNotice(int16_t message, const TxUpdate* notice) {
    if (message == kTxListMsgTargRead) {
        if (m_building && notice) {
            countCredit(notice->newTarg, 1);
        }
        return 0;
    }
    if (!followsLive(message, notice)) {
        return 0;
    }
    // An update takes the old line off and puts the new one on, which also moves the count when
    // the line changed customers.
    if (message != kTxListMsgAdd) {
        countCredit(notice->oldTarg, -1);
    }
    if (message != kTxListMsgRemove) {
        countCredit(notice->newTarg, 1);
    }
    changed(false);
    return 0;
}

int32_t FinChrgOverdueBalTxListProc(TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
    FinChrgModel* model = modelOf(list);
    return model ? model->OverdueNotice(message, notice, value) : 0;
}

int32_t FinChrgFCDateTxListProc(TxList& list, int16_t message, TxUpdate* notice, int32_t) {
    FinChrgModel* model = modelOf(list);
    return model ? model->ChargeDateNotice(message, notice) : 0;
}

int32_t FinChrgUnAppTxListProc(TxList& list, int16_t message, TxUpdate* notice, int32_t) {
    FinChrgModel* model = modelOf(list);
    return model ? model->CreditNotice(message, notice) : 0;
}

// The customer's row with a row for every ancestor above it (those not assessed); answers the customer's.
size_t FinChrgModel::addCustomerRows(int16_t customer) {
    // The chain runs from the customer up to its topmost ancestor, and its limit of 64 ends the
    // walk should the parent links form a loop. Rows are then inserted from the top down: for a
    // chain of Sub, Job, Customer the order is Customer, Job, Sub. The customer goes last, so the
    // returned index is not shifted by a later insert. Callers make sure the customer has no row
    // yet.
    std::vector<int16_t> chain;
    for (int16_t c = customer; c > 0 && chain.size() < 64;) {
        chain.push_back(c);
        const Name* n = ListName(c);
        c = n ? n->parent : 0;
    }
    for (size_t i = chain.size(); i-- > 1;) {
        if (!Row(chain[i])) {
            insertRow(chain[i], false);
        }
    }
    return insertRow(customer, true);
}

// Keeps the rows sorted by display position. An insert shifts the rows after it, so indexes and
// references taken earlier must be looked up again.
size_t FinChrgModel::insertRow(int16_t customer, bool assess) {
    const int32_t at = m_position[customer];
    auto it = std::upper_bound(m_rows.begin(), m_rows.end(), at,
                               [this](int32_t p, const FinChrgRow& r) { return p < m_position[r.customer]; });
    FinChrgRow row;
    row.customer = customer;
    row.assess = assess;
    auto last = m_lastCharges.find(customer);
    row.lastCharge = last == m_lastCharges.end() ? DateType() : last->second;
    const auto inserted = m_rows.insert(it, row);
    return size_t(inserted - m_rows.begin());
}

std::optional<size_t> FinChrgModel::Row(int16_t customer) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].customer == customer) {
            return i;
        }
    }
    return std::nullopt;
}

void FinChrgModel::modCustCharge(FinChrgRow& row, BalType amount, DateType age) {
    row.overdue = BalFromSignedPennies(BalSignedPennies(row.overdue) + BalSignedPennies(amount));
    // Days already charged for are not charged again. For a line aged from May 1, a last charge on
    // May 31 and a charge date of June 30, the piece covers 30 days, not 60.
    const DateType from = isNone(row.lastCharge) || age > row.lastCharge ? age : row.lastCharge;
    const std::optional<int64_t> piece =
        FinChrgPieceCents(BalSignedPennies(amount), DateMinusDate(m_date, from), m_terms);
    // The last charge or the age date lies after the charge date. The amount stays in the overdue
    // total, but the row is barred from assessment, and further lines do not lift that; only
    // RecalcCharge clears the flag.
    if (!piece) {
        row.noCharge = true;
        row.assess = false;
        return;
    }
    row.charge = BalFromSignedPennies(BalSignedPennies(row.charge) + *piece);
    row.assess = !row.noCharge;
    if (BalSignedPennies(row.charge) <= BalSignedPennies(m_terms.minimum)) {
        row.enteredByHand = false;
    }
}

// An unassessed row shows an empty amount, not a zero. An amount entered by hand comes before the
// computed one, and a computed charge is shown as at least the minimum: with a minimum of 5.00, a
// charge of 3.20 shows as 5.00.
BalType FinChrgModel::Shown(size_t row) const {
    const FinChrgRow& r = m_rows.at(row);
    if (!r.assess || r.noCharge) {
        return DollarType();
    }
    if (r.enteredByHand) {
        return r.entered;
    }
    return BalSignedPennies(r.charge) > BalSignedPennies(m_terms.minimum)
               ? r.charge
               : BalFromSignedPennies(BalSignedPennies(m_terms.minimum));
}

// Checks the rows against the names list as it is now. A name that is gone, or two rows out of
// strict order, answers false and leaves m_position as it was, matching the order the rows still
// have. The new positions are taken over only when the rows already fit them, so later inserts
// search correctly.
bool FinChrgModel::RowsInNameOrder() {
    std::unordered_map<int16_t, int32_t> now = namePositions();
    const auto at = [&now](int16_t customer) {
        const auto it = now.find(customer);
        return it == now.end() ? -1 : it->second;
    };
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (at(m_rows[i].customer) < 0 || (i > 0 && at(m_rows[i - 1].customer) >= at(m_rows[i].customer))) {
            return false;
        }
    }
    m_position = std::move(now);
    return true;
}

int32_t FinChrgModel::Credits(int16_t customer) const {
    auto it = m_credits.find(customer);
    return it == m_credits.end() ? 0 : it->second;
}

QString FinChrgModel::Text(size_t row) const {
    const int16_t customer = m_rows.at(row).customer;
    const Name* n = ListName(customer);
    // Two spaces per sub-level, then an asterisk when the customer has open credits: a first-level
    // job with credits reads as two spaces, the asterisk and the name.
    QString text(n ? int(n->subLevel) * 2 : 0, QLatin1Char(' '));
    if (Credits(customer) > 0) {
        text += QLatin1Char('*');
    }
    if (n) {
        text += n->name;
    }
    // The limit is in UTF-8 bytes, not characters, so the size is measured again after each cut. A
    // surrogate pair is removed whole, since half of one would not be valid text.
    while (text.toUtf8().size() > kCustomerTextBytes) {
        text.chop(text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return text;
}

// A barred row cannot be switched on. Either way the amount entered by hand is given up, and the
// computed charge applies again.
void FinChrgModel::SetAssess(size_t row, bool on) {
    FinChrgRow& r = m_rows.at(row);
    r.assess = on && !r.noCharge;
    r.enteredByHand = false;
}

// Entering an amount also assesses the row; clearing it takes the assessment away. On a barred row
// the entry is ignored.
void FinChrgModel::SetEnteredCharge(size_t row, std::optional<BalType> charge) {
    FinChrgRow& r = m_rows.at(row);
    const bool has = charge && !charge->IsEmpty() && !r.noCharge;
    r.assess = has;
    r.enteredByHand = has;
    r.entered = has ? BalFromSignedPennies(BalSignedPennies(*charge)) : DollarType(0, 0, true);
}

void FinChrgModel::MarkAll(bool on) {
    for (FinChrgRow& r : m_rows) {
        // Ancestor rows that are listed only for their jobs have nothing overdue and stay
        // unmarked. Marking on keeps amounts entered by hand; marking off drops them.
        r.assess = on && !r.noCharge && BalSignedPennies(r.overdue) != 0;
        if (!on) {
            r.enteredByHand = false;
        }
    }
}

bool FinChrgModel::AnyAssessed() const {
    return std::any_of(m_rows.begin(), m_rows.end(), [](const FinChrgRow& r) { return r.assess; });
}

// Starts the sums at zero and replays the customer's held lines. The bar must be cleared first, or
// modCustCharge would keep it. The assess mark is saved because modCustCharge overwrites it with
// each line, and then restored unless the row is barred again. An amount entered by hand is lost.
void FinChrgModel::RecalcCharge(size_t row) {
    FinChrgRow& r = m_rows.at(row);
    const bool assess = r.assess;
    r.overdue = DollarType(0, 0, true);
    r.charge = DollarType(0, 0, true);
    r.enteredByHand = false;
    r.noCharge = false;
    for (const FinChrgOverdue& line : m_overdue) {
        if (line.customer == r.customer) {
            modCustCharge(r, line.open, line.ageDate);
        }
    }
    r.assess = assess && !r.noCharge;
}

// Applies the current terms to the lines already held. Which lines count, and the date each ages
// from, was settled when they entered, so only Build takes up a new grace period or ageing choice.
void FinChrgModel::RecalcAll() {
    m_terms = FinChrgTerms::fromPrefs();
    for (size_t row = 0; row < m_rows.size(); ++row) {
        RecalcCharge(row);
    }
}

// ---- Recording

namespace {

// The buffer of one customer's finance-charge invoice: the charge line, then one memo line per overdue line.
bool fillInvoice(TFConnection& connection, TEditType& edit, const FinChrgModel& model, int16_t customer,
                 BalType charge, const std::vector<const FinChrgOverdue*>& lines,
                 const std::shared_ptr<FormStyle>& style) {
    const int16_t itemNum = FinChrgItem();
    const Item* item = ListItem(itemNum);
    edit.view = kInvoiceView;
    edit.oldView = kInvoiceView;
    if (!item || !FillTEditBuffer(connection, 0, edit, 0, false)) {
        return false;
    }
    edit.availChecked = true;
    TransType& t = *edit.newT;
    // Target 0 is the source, target 1 the charge and the memo lines start at 2, so three overdue
    // lines need a highest index of 4, which is 1 + 3.
    if (!t.SetTotTargets(int16_t(1 + lines.size()))) {
        return false;
    }
    const Prefs* prefs = PrefGetPref();
    t.date = model.Date();
    t.invTitle = prefs->finChrgTitle();
    t.template_ = UserDefaults::standardUserDefaults().objectForKey(kTemplateDefault).toInt();
    Target& source = t.targs[0];
    source.dueDate = model.Date();
    source.memo = prefs->finChrgTitle();
    source.accnt = model.Account();
    source.name = customer;
    source.amount = charge;
    source.isFinChrg = true;
    source.toPrint = model.print;
    Target& line = t.targs[1];
    line.item = itemNum;
    line.accnt = item->postAccnt;
    // The item line carries the opposite of the source amount, so the two cancel out; the memo
    // lines get no amount.
    line.amount = BalNegate(charge);
    line.unitPrice = charge;
    line.memo = item->desc;
    line.isFinChrg = true;
    const QString format = GetIndNSString(kFinChrgTexts, kMemoFormat);
    for (size_t i = 0; i < lines.size(); ++i) {
        Target src;
        SrcTargRead(connection, lines[i]->master, 0, &src);
        Target& memo = t.targs[2 + i];
        memo.isFinChrg = true;
        memo.memo = QString(format).arg(GetIndNSString(kTypeNames, uint16_t(src.view)), src.document,
                                        Money2NSString(lines[i]->open, 0), DateToNSString(src.date));
    }
    t.numAccntTargs = uint16_t(t.lastTarg);
    CheckFillAddr(edit, ListName(customer));
    // The customer's and the item's custom fields that the invoice style prints; the invoice's form state
    // starts anew.
    edit.formRef.reset();
    edit.formStyle = style;
    UpdateCustomFields(nullptr, edit);
    InvoiceUpdateCustomItemFields(t, nullptr, edit, *item, 0);
    return true;
}

// The company's invoice style, made once for a whole recording.
std::shared_ptr<FormStyle> invoiceStyle() {
    const int16_t kind = StyleKindForView(kInvoiceView);
    FormStyle* made = StyleNew(kind);
    // The deleter keeps the kind because StyleDelete needs it. The style is freed when the last
    // edit buffer or recording that shares it lets go.
    return made ? std::shared_ptr<FormStyle>(made, [kind](FormStyle* s) { StyleDelete(s, kind); }) : nullptr;
}

} // namespace

bool FinChrgModel::recordCustomer(size_t row, const std::vector<const FinChrgOverdue*>& lines,
                                  const std::shared_ptr<FormStyle>& style) {
    const FinChrgRow& r = m_rows[row];
    int64_t cents = r.enteredByHand ? BalSignedPennies(r.entered) : BalSignedPennies(r.charge);
    cents = std::max(cents, BalSignedPennies(m_terms.minimum));
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!fillInvoice(m_connection, *edit, *this, r.customer, BalFromSignedPennies(cents), lines, style)) {
        return false;
    }
    if (!ValidateTrans(m_connection, *edit, true)) {
        return false;
    }
    // Numbered only once the transaction has passed validation. A replacement recorder, when set,
    // stands in for RecordTrans; from either one a negative answer means failure.
    FinChrgGetNextDoc(*edit);
    const auto& record = FinChrgRecordForTesting();
    return (record ? record(m_connection, *edit) : RecordTrans(m_connection, *edit, false)) >= 0;
}

// All or nothing: the first customer that fails stops the run, is reported through failedCustomer,
// and the invoices recorded before it are undone. Answers 0 on success or when nothing is
// assessed, and 3 on failure.
int16_t FinChrgModel::Record(int16_t* failedCustomer) {
    if (failedCustomer) {
        *failedCustomer = 0;
    }
    if (!AnyAssessed()) {
        return 0;
    }
    Prefs* prefs = PrefGetPref();
    // Kept because the rollback covers the store, while the document number lives in the
    // preferences and has to be put back by hand.
    const uint16_t number = prefs->finChrgDocNum();
    const qint64 invoices =
        std::count_if(m_rows.begin(), m_rows.end(), [](const FinChrgRow& r) { return r.assess; });
    const WorkingScope working(true, invoices, 1,
                               AppServices::localizedString(QStringLiteral("WS_RECORDTRANS")));
    const std::shared_ptr<FormStyle> style = invoiceStyle();
    // The recording's own lines are not followed: the lists hear nothing of them until it is over.
    struct Quiet {
        FinChrgModel& m;
        TxList* charges;
        TxList* overdue;
        explicit Quiet(FinChrgModel& model)
            : m(model), charges(TxListLock(model.m_chargeList.get())),
              overdue(TxListLock(model.m_overdueList.get())) {
            // With this set the model ignores notices, so m_rows and m_overdue do not change
            // during the loop and the pointers collected in lines stay valid.
            m.busy = true;
        }
        ~Quiet() {
            if (charges == m.m_chargeList.get())
                TxListUnlock(charges);
            if (overdue == m.m_overdueList.get())
                TxListUnlock(overdue);
            // Cleared after the unlocking, so notices that arrive while the lists are released are
            // still ignored.
            m.busy = false;
        }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    } quiet(*this);
    store::BeginTransaction(m_connection);
    bool ok = true;
    for (size_t row = 0; ok && row < m_rows.size(); ++row) {
        if (!m_rows[row].assess) {
            continue;
        }
        Percent(1);
        std::vector<const FinChrgOverdue*> lines;
        for (const FinChrgOverdue& line : m_overdue) {
            // fillInvoice reads the transaction behind each line by its master number, so a line
            // without one gets no memo.
            if (line.customer == m_rows[row].customer && line.master != 0) {
                lines.push_back(&line);
            }
        }
        if (!recordCustomer(row, lines, style)) {
            ok = false;
            if (failedCustomer) {
                *failedCustomer = m_rows[row].customer;
            }
        }
    }
    if (!ok) {
        TransEndStoreTransaction(m_connection, false);
        m_connection.rollback();
        prefs->setFinChrgDocNum(number);
        return 3;
    }
    if (!TransEndStoreTransaction(m_connection, true)) {
        m_connection.rollback();
        prefs->setFinChrgDocNum(number);
        return 3;
    }
    // Written after the store transaction has ended well, so the saved document number does not
    // run ahead of the invoices.
    PrefsWriteAll(0);
    TransServices().playRecordSound();
    return 0;
}

// The hook is empty unless set, and it is made on first use, so it can be reached at any point of
// start-up.
std::function<int32_t(TFConnection&, TEditType&)>& FinChrgRecordForTesting() {
    static std::function<int32_t(TFConnection&, TEditType&)> hook;
    return hook;
}

// The lowest record number wins if several items carry the mark; 0 means there is none.
int16_t FinChrgItem() {
    EdListType* items = EdListTypeToList(kItemsListID);
    const int32_t highest = items ? items->HighestUsedRecNum() : 0;
    for (int32_t r = 1; r <= highest; ++r) {
        const Item* item = ListItem(int16_t(r));
        if (item && item->special == kFinChrgItemSpecial) {
            return int16_t(r);
        }
    }
    return 0;
}

// ---- Numbering

QString FinChrgNextDocText() {
    // Only reads the number, so asking repeatedly gives the same text until FinChrgIncDoc moves it
    // on.
    return QStringLiteral("%1 %2")
        .arg(GetIndNSString(kFinChrgTexts, kDocPrefix))
        .arg(unsigned(PrefGetPref()->finChrgDocNum()));
}

void FinChrgGetNextDoc(TEditType& edit) {
    edit.newT->targs[0].document = FinChrgNextDocText();
    edit.newT->noIncDoc = true;
}

void FinChrgIncDoc() {
    Prefs* prefs = PrefGetPref();
    uint16_t next = uint16_t(prefs->finChrgDocNum() + 1);
    // The number has 16 bits: after 65535 the sum wraps to 0, which is skipped in favour of 1.
    if (next == 0) {
        next = 1;
    }
    prefs->setFinChrgDocNum(next);
}

FinChrgReportServices& FinChrgReportHooks() {
    static FinChrgReportServices hooks;
    return hooks;
}

FinChrgReportAsk FinChrgReportRequest(const FinChrgModel& model, size_t row) {
    const FinChrgTerms terms = FinChrgTerms::fromPrefs();
    FinChrgReportAsk ask;
    // A row index past the end gives customer 0 instead of failing.
    ask.customer = row < model.Rows().size() ? model.Rows()[row].customer : int16_t(0);
    ask.account = model.Account();
    ask.through = DateSub(model.Date(), terms.graceDays);
    ask.chargeOnCharges = terms.chargeOnCharges;
    return ask;
}

void FinChrgInitMod() {
    SalesHookTable& hooks = SalesHooks();
    hooks.finChrgGetNextDoc = FinChrgNextDocText;
    hooks.finChrgIncDoc = FinChrgIncDoc;
}
