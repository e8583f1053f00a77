/*
 * Computes the income and expense entries of a date window, on a cash or an accrual basis, and
 * reads totals from a report's cells. Each basis method of GraphManager builds a Reader, which
 * runs the fetches and remembers any failure; helpers then turn the lines and links into entries
 * with signed amounts, in a fixed order of steps. The lists are cached by start date, one cache
 * for income and one for expense, shared by both bases until reset(). The report side stands
 * apart: reportData() finds nothing until createReport() has succeeded.
 */
#include "home/GraphData.h"

#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/DateType.h"
#include "core/values/BalValue.h"
#include "home/SnapshotDateRange.h"
#include "records/RecordEntity.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "store/Context.h"
#include "store/Predicate.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/TransRecordConvert.h"

#include <QDebug>

namespace home {

using store::Decimal;
using store::ObjectPtr;
using store::Predicate;

namespace {

const QString kTargs = QStringLiteral("targs");
const QString kLinks = QStringLiteral("links");

// Transaction views the steps name.
enum : int {
    kViewSalesReceipt = 5,
    kViewJournal = 8,
    kViewPurchaseOrder = 17,
    kViewPaycheck = 20,
    kViewEstimate = 24,
};
// Account types that are tested on their own; both are also members of expenseAccountTypes().
constexpr int kTypeExpense = 12;
constexpr int kTypeCogs = 11;
constexpr int kItemInventory = 1;

// A QSet has no fixed order of iteration, so the values are sorted to give a predicate the same
// argument list on each run.
QVariantList listOf(const QSet<int>& s) {
    QList<int> sorted(s.begin(), s.end());
    std::sort(sorted.begin(), sorted.end());
    QVariantList out;
    for (int v : sorted)
        out << v;
    return out;
}

// DateType counts years from 1900: 5 March 2024 goes in as day 5, month 3, year 124.
QDateTime storeDate(const QDate& d) {
    return DateToStore(DateType(int16_t(d.day()), int16_t(d.month()), int16_t(d.year() - 1900)));
}

// A missing object, or a value that is not a decimal, gives NaN and not zero, so callers can tell
// "no amount" from an amount of 0.
Decimal decimalOf(const ObjectPtr& o, QStringView key) {
    const QVariant v = o ? o->value(key) : QVariant();
    return v.canConvert<Decimal>() ? v.value<Decimal>() : Decimal::nan();
}

// The -1 for a missing object is in none of the account type sets, so a line without an account or
// item fails the membership tests with no null check of its own.
int typeOf(const ObjectPtr& o) {
    return o ? o->value(u"type").toInt() : -1;
}

// NaN counts as neither negative nor positive, here and in isPositive(), so the sign helpers below
// hand a NaN back unchanged.
bool isNegative(const Decimal& d) {
    return !d.isNaN() && d.isNegative();
}
bool isPositive(const Decimal& d) {
    return !d.isNaN() && !d.isZero() && !d.isNegative();
}

// x negated when one of x and y is below zero and the other above it.
Decimal withSignOf(const Decimal& x, const Decimal& y) {
    // With x = 50 and y = -200 the result is -50; with x = -50 and y = -200 it stays -50. When y
    // is zero or NaN, x keeps its own sign.
    return (isNegative(x) && isPositive(y)) || (isPositive(x) && isNegative(y)) ? x.negated() : x;
}

Decimal absOf(const Decimal& x) {
    return isNegative(x) ? x.negated() : x;
}

// a × b ÷ c at two places, half-even; any decimal fault gives 0.
Decimal costShare(const Decimal& a, const Decimal& b, const Decimal& c) {
    // The part of a line's cost that a link covers: a link of 50 on a line of 200 that cost 80
    // gives 50 × 80 ÷ 200 = 20. Signs carry through, so a cost of -80 gives -20. A missing amount
    // arrives as NaN and ends as 0, which callers can add up or skip.
    const TFDecimalBehavior& behavior = TFDecimalBehavior::shared();
    const DecimalNumber product =
        DecimalMultiply(RecordEntity::FromStoreDecimal(a), RecordEntity::FromStoreDecimal(b), behavior);
    const DecimalNumber share = DecimalDivide(product, RecordEntity::FromStoreDecimal(c), behavior);
    const Decimal out = RecordEntity::ToStoreDecimal(share);
    return out.isNaN() ? Decimal::fromInt(0) : out;
}

// The fetches of one computation: any failure marks the whole list as not whole and is logged once.
class Reader {
public:
    // Without a context the reader fails at once. Its fetches then return empty lists, so the
    // steps can run without checks of their own and the caller learns of it from ok().
    Reader(store::Context* context, const QDate& start, const QDate& end)
        : m_context(context), m_start(storeDate(start)), m_end(storeDate(end)) {
        if (!m_context)
            fail(QStringLiteral("no company is open"));
    }
    // The end date is outside the window: 1 January to 1 February takes in 31 January but not 1
    // February. Windows that share a boundary therefore do not count a day twice.
    Predicate window() const {
        return Predicate::format(QStringLiteral("date >= %@ && date < %@"), {m_start, m_end});
    }
    std::vector<ObjectPtr> lines(QList<Predicate> parts) { return fetch(kTargs, std::move(parts)); }
    // The base of the link steps: links of the window, one side of each, types other than 0 and 15.
    std::vector<ObjectPtr> links(const Predicate& extra) {
        // The window tests the date of the link itself, not of the lines it joins, so a line dated
        // earlier is still reached when its link falls in the window.
        return fetch(kLinks,
                     {window(), LinkTypeBitsPredicate(kAllLinkTypes),
                      Predicate::format(QStringLiteral("tOneIsSource != NO && type != %d"), {15}), extra});
    }
    // Once false it stays false for this reader. Ask after the last fetch, because an empty list
    // alone does not tell "nothing found" from "could not read".
    bool ok() const { return m_ok; }

private:
    std::vector<ObjectPtr> fetch(const QString& entity, QList<Predicate> parts) {
        if (!m_context)
            return {};
        // Each part is checked before they are joined, so a malformed format is reported with its
        // own error text and the store is not asked at all.
        for (const Predicate& p : parts) {
            if (!p.isValid()) {
                fail(p.errorString());
                return {};
            }
        }
        store::Error error;
        std::vector<ObjectPtr> out =
            m_context->fetch(store::FetchRequest(entity, Predicate::andOf(parts)), &error);
        // Whatever the store returned is still passed on after an error; the failure shows in
        // ok(), not in the list.
        if (error.isSet())
            fail(error.description());
        return out;
    }
    void fail(const QString& why) {
        // The flag is tested before it is cleared, so the first reason is logged and the later
        // ones stay quiet.
        if (m_ok)
            qWarning().noquote() << QStringLiteral("Graph data unavailable: %1").arg(why);
        m_ok = false;
    }

    store::Context* m_context;
    QDateTime m_start, m_end;
    bool m_ok = true;
};

// Each argument one value: a set stays one list argument.
Predicate P(const char* format, std::initializer_list<QVariant> args = {}) {
    // The arguments must match the placeholders of the format in number and order, as nothing here
    // checks them.
    return Predicate::format(QString::fromLatin1(format), QVariantList(args));
}

QVariant nan() {
    return QVariant::fromValue(Decimal::nan());
}

void add(GraphEntries& out, const ObjectPtr& line, const Decimal& amount, const ObjectPtr& account) {
    out.push_back(GraphEntry{line, amount, account});
}

// The general journal's lines of the account types, as they stand.
void journalLines(Reader& r, const QSet<int>& types, GraphEntries& out) {
    // Amounts keep their sign and NaN amounts are shut out by the query. Cash income uses this;
    // the expense steps collect their journal lines while sorting their own read.
    for (const ObjectPtr& line : r.lines({r.window(), P("view == %d", {kViewJournal}),
                                          P("(accntMO.type IN %@) && amount != %@", {listOf(types), nan()})}))
        add(out, line, decimalOf(line, u"amount"), line->toOne(u"accntMO"));
}

// The line steps of the cash expense, from one read of the window's lines: paychecks' expense, lines paid
// directly, receipts' inventory cost, and the general journal's lines (appended after the link steps).
void cashExpenseLines(Reader& r, GraphEntries& out, GraphEntries& journal) {
    const QSet<int>& E = GraphManager::expenseAccountTypes();
    const QSet<int>& L = GraphManager::linkableAccountTypes();
    const QVariantList e = listOf(E), l = listOf(L);
    // The query joins three alternatives: paycheck lines on a type 12 account, journal lines on
    // expense accounts, and lines with no tTwoLinks that are either paid directly or sold on a
    // receipt. The result does not say which alternative let a line in, so the loop below repeats
    // the tests. Change a condition in both places, or lines are fetched for nothing or never
    // arrive.
    const std::vector<ObjectPtr> lines =
        r.lines({r.window(),
                 P("(view == %d && isSource == NO && accntMO.type == %d) || (view == %d && accntMO.type IN "
                   "%@ && amount "
                   "!= %@) || (tTwoLinks.@count == 0 && isSource == NO && view != %d && ((view != %d && view "
                   "!= %d && "
                   "amount != %@ && ((accntMO.type IN %@ && NOT (siblingAccntMO.type IN %@)) || "
                   "(siblingAccntMO.type IN "
                   "%@ && NOT (accntMO.type IN %@)))) || (view == %d && itemMO.type == %d && "
                   "itemMO.cogsAccntMO.type IN "
                   "%@ && cogsAmount != %@)))",
                   {kViewPaycheck, kTypeExpense, kViewJournal, e, nan(), kViewPaycheck, kViewPurchaseOrder,
                    kViewJournal, nan(), e, l, e, e, kViewSalesReceipt, kItemInventory, e, nan()})});
    // One list for each step, because the store returns the kinds mixed while the result has to
    // list them one kind after the other.
    GraphEntries paychecks, direct, receipts;
    for (const ObjectPtr& line : lines) {
        const int view = line->value(u"view").toInt();
        const ObjectPtr account = line->toOne(u"accntMO");
        const Decimal amount = decimalOf(line, u"amount");
        // The last alternative of the query excludes paychecks, so a paycheck line here has
        // already met the account test and needs no other.
        if (view == kViewPaycheck) {
            add(paychecks, line, amount, account);
            continue;
        }
        // Kept apart in the caller's list, since the entries from links must come before the
        // journal's.
        if (view == kViewJournal) {
            add(journal, line, amount, account);
            continue;
        }
        const ObjectPtr sibling = line->toOne(u"siblingAccntMO");
        // The expense can sit on the line's own account or on the sibling account, seen from the
        // other side.
        const bool own = E.contains(typeOf(account)), other = E.contains(typeOf(sibling));
        // Tested again because the line may be here for its receipt cost alone. The account
        // opposite the expense must not be linkable. A missing one has type -1 and so passes.
        if (view != kViewPurchaseOrder && !amount.isNaN() &&
            ((own && !L.contains(typeOf(sibling))) || (other && !L.contains(typeOf(account))))) {
            // An amount seen from the sibling's side has the opposite sign: a line of -80 whose
            // sibling is an expense account gives 80 on that sibling. If both accounts are expense
            // types, this branch is taken.
            if (other)
                add(direct, line, amount.negated(), sibling);
            else
                add(direct, line, amount, account);
        }
        const ObjectPtr item = line->toOne(u"itemMO");
        const ObjectPtr cogsAccount = item ? item->toOne(u"cogsAccntMO") : nullptr;
        const Decimal cogs = decimalOf(line, u"cogsAmount");
        // Not an "else" of the test above: one receipt line can give both a direct entry and a
        // cost entry. The cost is negated, so a cogsAmount of -30 becomes an expense of 30.
        if (view == kViewSalesReceipt && typeOf(item) == kItemInventory && E.contains(typeOf(cogsAccount)) &&
            !cogs.isNaN())
            add(receipts, line, cogs.negated(), cogsAccount);
    }
    out.insert(out.end(), paychecks.begin(), paychecks.end());
    out.insert(out.end(), direct.begin(), direct.end());
    out.insert(out.end(), receipts.begin(), receipts.end());
}

void cashExpenseLinks(Reader& r, GraphEntries& out) {
    const QVariantList E = listOf(GraphManager::expenseAccountTypes());
    // First pass: links whose second line is on an expense account. The entry takes the amount of
    // the link, not of the line, so a line settled in part counts for that part.
    for (const ObjectPtr& link : r.links(P("tTwoMO.accntMO.type IN %@", {E}))) {
        const Decimal a = decimalOf(link, u"amount");
        const ObjectPtr t2 = link->toOne(u"tTwoMO");
        if (!t2)
            continue;
        const ObjectPtr account = t2->toOne(u"accntMO");
        switch (typeOf(link)) {
        case 4:
        case 5:
        case 11:
            // The entry follows the sign of the line: a link of 50 on a line of -200 gives -50.
            add(out, t2, withSignOf(a, decimalOf(t2, u"amount")), account);
            break;
        case 6:
        case 7:
            add(out, t2, a.negated(), account);
            break;
        case 16: {
            const ObjectPtr t1 = link->toOne(u"tOneMO");
            // The two entries cancel out in the total: with a link of 40, 40 goes to the first
            // line's account and -40 to the second line's. The expense moves between accounts and
            // the sum stays the same.
            add(out, t2, a, t1 ? t1->toOne(u"accntMO") : nullptr);
            add(out, t2, a.negated(), account);
            break;
        }
        default:
            break;
        }
    }
    // Second pass: the cost of inventory items on the second line. It is independent of the first,
    // so a link that matches both queries gives entries in both.
    for (const ObjectPtr& link : r.links(
             P("(tTwoMO.itemMO.type == %d && tTwoMO.itemMO.cogsAccntMO.type IN %@)", {kItemInventory, E}))) {
        const Decimal a = decimalOf(link, u"amount");
        const ObjectPtr t2 = link->toOne(u"tTwoMO");
        if (!t2)
            continue;
        const Decimal share = costShare(a, decimalOf(t2, u"cogsAmount"), decimalOf(t2, u"amount"));
        // This also catches a share that could not be worked out, as costShare() gives 0 for it.
        // The link ends here, before its type is looked at.
        if (share.isZero())
            continue;
        const ObjectPtr item2 = t2->toOne(u"itemMO");
        const ObjectPtr c2 = item2 ? item2->toOne(u"cogsAccntMO") : nullptr;
        const int type = typeOf(link);
        if (type == 6 || type == 7) {
            add(out, t2, share, c2);
        } else if (type == 4 || type == 11) {
            add(out, t2, share.negated(), c2);
        } else if (type == 12) {
            // A type 12 link has a cost on both sides: the second line's share goes in negated,
            // then the first line's share with its sign kept, worked out from that line's own cost
            // and amount.
            add(out, t2, share.negated(), c2);
            const ObjectPtr t1 = link->toOne(u"tOneMO");
            if (!t1)
                continue;
            const ObjectPtr item1 = t1->toOne(u"itemMO");
            add(out, t1, costShare(a, decimalOf(t1, u"cogsAmount"), decimalOf(t1, u"amount")),
                item1 ? item1->toOne(u"cogsAccntMO") : nullptr);
        }
    }
}

// Cash income's links: the entry of each expected type, and the first lines of credit-line links booked to
// income, each once, in the order met.
void cashIncomeLinks(Reader& r, GraphEntries& out, std::vector<ObjectPtr>& creditLines) {
    const QSet<int>& incomeTypes = GraphManager::incomeAccountTypes();
    const QVariantList I = listOf(incomeTypes);
    QSet<store::ObjectId> seen;
    for (const ObjectPtr& link : r.links(P("tTwoMO.accntMO.type IN %@ || (tTwoMO.accntMO.type IN %@ && "
                                           "tTwoMO.itemMO.postAccntMO.type IN %@)",
                                           {I, I, I}))) {
        // The link's amount is the base of each entry below; the type of the link decides which
        // sign it gets.
        const Decimal a = decimalOf(link, u"amount");
        const ObjectPtr t1 = link->toOne(u"tOneMO");
        const ObjectPtr t2 = link->toOne(u"tTwoMO");
        if (!t2)
            continue;
        const ObjectPtr account = t2->toOne(u"accntMO");
        const Decimal t1Amount = decimalOf(t1, u"amount");
        switch (const int type = typeOf(link)) {
        case 2:
            add(out, t2, a.negated(), account);
            break;
        case 4:
        case 11:
            add(out, t2, a, account);
            break;
        case 5:
        case 17:
            // The link's amount takes the sign of the first line and is then flipped: 50 against a
            // first line of -200 becomes -50 and is entered as 50. Without a first line its amount
            // is NaN, and 50 is entered as -50.
            add(out, t2, withSignOf(a, t1Amount).negated(), account);
            break;
        case 6:
            add(out, t2, absOf(a), account);
            break;
        case 12:
            if (t1 && incomeTypes.contains(typeOf(t1->toOne(u"accntMO")))) {
                // Several links can share one credit line. The caller walks all links of each line
                // collected here, so a line listed twice would have its links subtracted twice.
                if (!seen.contains(t1->objectId())) {
                    seen.insert(t1->objectId());
                    creditLines.push_back(t1);
                }
                add(out, t2, a, account);
            } else {
                // The first line is missing or not booked to income, so no later step takes it up,
                // and the entry is signed as for types 5 and 17.
                add(out, t2, withSignOf(a, t1Amount).negated(), account);
            }
            break;
        default:
            // Type and record numbers only: a log is no place for amounts or names.
            qWarning().noquote() << QStringLiteral(
                                        "Graph income: link of type %1 skipped (link %2, lines %3 and %4)")
                                        .arg(type)
                                        .arg(link->value(u"recNum").toLongLong())
                                        .arg(t1 ? t1->value(u"recNum").toLongLong() : 0)
                                        .arg(t2->value(u"recNum").toLongLong());
            break;
        }
    }
}

} // namespace

// Entries without a usable amount are passed over, and an empty list gives 0, not NaN.
Decimal SumOfEntries(const GraphEntries& entries) {
    Decimal sum = Decimal::fromInt(0);
    for (const GraphEntry& e : entries)
        if (!e.amount.isNaN())
            sum = sum.plus(e.amount);
    return sum;
}

GraphManager::GraphManager(store::Context* context) : m_context(context) {
    m_incomeDataDicts.reserve(20);
    m_expenseDataDicts.reserve(20);
}

GraphManager::~GraphManager() {
    // The window may have been closed already, so the pointer is tested and the window checked
    // before closing. createReport() and report() do the same.
    if (m_reportWindow && IsWindow(m_reportWindow.data()))
        WinClose(m_reportWindow.data());
}

bool GraphManager::createReport(int16_t reportId, const TFCSDateRange& range) {
    // The manager holds one report window at a time; the old one is closed first because the
    // assignment below drops the handle to it.
    if (m_reportWindow && IsWindow(m_reportWindow.data()))
        WinClose(m_reportWindow.data());
    m_reportWindow = CreateStdReport(reportId, &range.dateCrit(), nullptr, true, nullptr, false);
    return report() != nullptr;
}

// The report is looked up through its window on each call and not stored, so it reads as null once
// the window is gone. Do not keep the pointer past the next createReport().
ReportDefType* GraphManager::report() const {
    return m_reportWindow && IsWindow(m_reportWindow.data())
               ? static_cast<ReportDefType*>(WinGetRefCon(m_reportWindow.data()))
               : nullptr;
}

const Node* GraphManager::dateNode(const QDate& start, const QDate& end) const {
    const ReportDefType* r = report();
    if (!r || !r->colTree)
        return nullptr;
    // Both ends must match exactly; a column that merely contains the dates is passed over. The
    // result points into the report's column tree and lasts no longer than that tree.
    for (const Node& n : r->colTree->nodes)
        if (DateToQDate(n.fromDate) == start && DateToQDate(n.toDate) == end)
            return &n;
    return nullptr;
}

const Node* GraphManager::dataNodeWithType(int16_t type, const NodeTreeType* axis) {
    if (!axis || axis->nodes.empty())
        return nullptr;
    for (const Node& n : axis->nodes)
        if (n.type == type)
            return &n;
    // With no node of the type, the last node of the axis stands in. A null result therefore means
    // a missing or empty axis, not a missing type.
    return &axis->nodes.back();
}

std::optional<Decimal> GraphManager::cellValue(ReportDefType* report, int row, int col, int sub) {
    // An index of -1 reads as zero, even without a report, while an empty result means that the
    // cell could not be read.
    if (row == -1 || col == -1)
        return Decimal::fromInt(0);
    if (!report || !report->rowTree || !report->colTree)
        return std::nullopt;
    const int rows = int(report->rowTree->nodes.size()), cols = int(report->colTree->nodes.size());
    // Without a sub-column axis there is one sub-column, number 0; the value 0xFFFF also selects
    // number 0.
    const int subs = report->subColTree ? int(report->subColTree->nodes.size()) : 1;
    if (!report->subColTree || sub == 0xFFFF)
        sub = 0;
    // Every index is checked against its axis before a cell is read.
    if (row < 0 || row >= rows || col < 0 || col >= cols || sub < 0 || sub >= subs)
        return std::nullopt;
    const CellType* cell = GetBalArrayCell(report, row, col, sub);
    if (!cell)
        return std::nullopt;
    return RecordEntity::ToStoreDecimal(cell->bal.asNSDecimalNumber());
}

// All or nothing: both totals are returned, or none if the report is closed, no column has exactly
// these dates, or one of the two cells cannot be read.
std::optional<GraphManager::ReportTotals> GraphManager::reportData(const QDate& start,
                                                                   const QDate& end) const {
    ReportDefType* r = report();
    const Node* column = dateNode(start, end);
    if (!r || !column)
        return std::nullopt;
    // The row axis's total income and total expense rows.
    const Node* incomeRow = dataNodeWithType(20, r->rowTree.get());
    const Node* expenseRow = dataNodeWithType(21, r->rowTree.get());
    if (!incomeRow || !expenseRow)
        return std::nullopt;
    const std::optional<Decimal> income = cellValue(r, incomeRow->index, column->index, 0);
    const std::optional<Decimal> expense = cellValue(r, expenseRow->index, column->index, 0);
    if (!income || !expense)
        return std::nullopt;
    return ReportTotals{*income, *expense};
}

// These sets feed both the queries and the tests in memory, so a change here reaches both
// together. The static set is built once and the reference stays valid.
const QSet<int>& GraphManager::expenseAccountTypes() {
    static const QSet<int> s{11, 12, 14};
    return s;
}
const QSet<int>& GraphManager::incomeAccountTypes() {
    static const QSet<int> s{10, 13};
    return s;
}
const QSet<int>& GraphManager::linkableAccountTypes() {
    static const QSet<int> s{1, 5};
    return s;
}

store::Context* GraphManager::context() const {
    // A context given to the constructor wins. Otherwise the current company document is asked on
    // each call, so the answer follows a change of document; null makes the Reader report a
    // failure.
    if (m_context)
        return m_context;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? doc->managedObjectContext() : nullptr;
}

// The end date and the basis are not in the key: a later computation with the same start replaces
// the earlier list, even if it covers a longer window or uses the other basis.
QString GraphManager::cacheKey(const QDate& start) {
    return start.toString(Qt::ISODate);
}

GraphEntries GraphManager::cashBasisExpense(const QDate& start, const QDate& end, bool* ok) {
    Reader r(context(), start, end);
    GraphEntries out, journal;
    cashExpenseLines(r, out, journal);
    // Must run between the lines and the journal, which was read along with the lines but is
    // appended last.
    cashExpenseLinks(r, out);
    out.insert(out.end(), journal.begin(), journal.end());
    // This flag is how a failed read is told to the caller; the list is cached and returned either
    // way. The other basis methods with an ok argument work alike.
    if (ok)
        *ok = r.ok();
    m_expenseDataDicts.insert(cacheKey(start), out);
    return out;
}

GraphEntries GraphManager::cashBasisIncome(const QDate& start, const QDate& end, bool* ok) {
    Reader r(context(), start, end);
    const QVariantList I = listOf(incomeAccountTypes());
    const QVariantList L = listOf(linkableAccountTypes());
    GraphEntries out;
    // The parts are joined with "and". Income lines whose sibling account is linkable are left out
    // here; the step after this one counts income by its links instead.
    for (const ObjectPtr& line :
         r.lines({r.window(), P("isSource == NO"), P("view != %d", {kViewEstimate}), P("view != %d", {19}),
                  P("view != %d", {kViewPurchaseOrder}), P("view != %d", {0}),
                  P("view != %d", {kViewJournal}), P("accntMO.type IN %@", {I}),
                  P("NOT (siblingAccntMO.type IN %@)", {L}), P("amount != %@", {nan()})}))
        add(out, line, decimalOf(line, u"amount"), line->toOne(u"accntMO"));
    std::vector<ObjectPtr> creditLines;
    cashIncomeLinks(r, out, creditLines);
    // Every link of a credit line, whatever its date and type.
    for (const ObjectPtr& t : creditLines) {
        // Takes the credit back out of income by the amounts applied: a credit line with links of
        // 30 and 20 gives entries of -30 and -20.
        for (const ObjectPtr& k : t->toMany(u"tOneLinks")) {
            const ObjectPtr first = k->toOne(u"tOneMO");
            add(out, first, decimalOf(k, u"amount").negated(), first ? first->toOne(u"accntMO") : nullptr);
        }
    }
    journalLines(r, incomeAccountTypes(), out);
    if (ok)
        *ok = r.ok();
    m_incomeDataDicts.insert(cacheKey(start), out);
    return out;
}

namespace {

// The accrual steps' lines of a window: posting lines of the views the steps take, and the general
// journal's lines of the account types.
Predicate accrualExpenseLines() {
    // This query may let in more lines than accrualExpenseOf() uses, but not fewer: a condition
    // that is tighter here silently drops entries there. The cost alternative does not test the
    // amount, because a line without one can still carry a cost.
    const QVariantList E = listOf(GraphManager::expenseAccountTypes());
    const QVariantList L = listOf(GraphManager::linkableAccountTypes());
    return P(
        "(isSource == NO && NOT (view IN %@) && view != %d && ((accntMO.type IN %@ && amount != %@) || "
        "(siblingAccntMO.type IN %@ && amount != %@) || (itemMO.type == %d && cogsAmount != 0 && cogsAmount "
        "!= %@ && (siblingAccntMO.type IN %@ || view == %d)))) || (view == %d && accntMO.type IN %@ && "
        "amount != %@)",
        {QVariant(QVariantList{0, kViewPurchaseOrder, kViewEstimate}), kViewJournal, E, nan(), E, nan(),
         kItemInventory, nan(), L, kViewSalesReceipt, kViewJournal, E, nan()});
}

// The test for a usable amount stands in front of all alternatives, since each income step needs
// one. As with the expense query, it has to stay in line with accrualIncomeOf().
Predicate accrualIncomeLines() {
    const QVariantList I = listOf(GraphManager::incomeAccountTypes());
    return P("amount != %@ && ((isSource == NO && NOT (view IN %@) && view != %d && (accntMO.type IN %@ || "
             "siblingAccntMO.type IN %@)) || (view == %d && accntMO.type IN %@))",
             {nan(), QVariant(QVariantList{0, kViewPurchaseOrder, kViewEstimate}), kViewJournal, I, I,
              kViewJournal, I});
}

// Whether the line is a posting line of a view the accrual steps take (the journal's aside).
bool accrualBase(const ObjectPtr& line, int view) {
    // Repeats the query's view and source tests in memory, so the sorting below does not depend on
    // which query brought the line in.
    return !line->value(u"isSource").toBool() && view != 0 && view != kViewPurchaseOrder &&
           view != kViewEstimate && view != kViewJournal;
}

// The accrual expense steps over lines read in the store's order, each step's entries in that order: a
// line of several kinds is in each of their lists.
GraphEntries accrualExpenseOf(const std::vector<ObjectPtr>& lines) {
    const QSet<int>& E = GraphManager::expenseAccountTypes();
    GraphEntries own, sibling, linked, receipts, journal;
    for (const ObjectPtr& line : lines) {
        const int view = line->value(u"view").toInt();
        const ObjectPtr account = line->toOne(u"accntMO");
        const Decimal amount = decimalOf(line, u"amount");
        if (view == kViewJournal) {
            // The account is tested again because accrualBasis() passes in lines that were fetched
            // for income too.
            if (!amount.isNaN() && E.contains(typeOf(account)))
                add(journal, line, amount, account);
            continue;
        }
        if (!accrualBase(line, view))
            continue;
        const ObjectPtr siblingAccount = line->toOne(u"siblingAccntMO");
        if (!amount.isNaN() && E.contains(typeOf(account)))
            add(own, line, amount, account);
        if (!amount.isNaN() && E.contains(typeOf(siblingAccount)))
            add(sibling, line, amount.negated(), account);
        const ObjectPtr item = line->toOne(u"itemMO");
        const Decimal cogs = decimalOf(line, u"cogsAmount");
        // Past this test the item is known to exist, as a missing one has type -1, so it can be
        // used below without a null check.
        if (typeOf(item) != kItemInventory || cogs.isNaN() || cogs.isZero())
            continue;
        const ObjectPtr cogsAccount = item->toOne(u"cogsAccntMO");
        // A line already on a type 11 account gives its own amount and account. Any other gives
        // its cost negated, on the item's cost account: a cogsAmount of -30 becomes 30.
        if (GraphManager::linkableAccountTypes().contains(typeOf(siblingAccount)))
            add(linked, line, typeOf(account) == kTypeCogs ? amount : cogs.negated(),
                typeOf(account) == kTypeCogs ? account : cogsAccount);
        if (view == kViewSalesReceipt)
            add(receipts, line, absOf(cogs), cogsAccount);
    }
    // The first list becomes the result and the others follow in a fixed order, whatever order the
    // lines were read in.
    GraphEntries out = std::move(own);
    for (GraphEntries* part : {&sibling, &linked, &receipts, &journal})
        out.insert(out.end(), part->begin(), part->end());
    return out;
}

GraphEntries accrualIncomeOf(const std::vector<ObjectPtr>& lines) {
    const QSet<int>& I = GraphManager::incomeAccountTypes();
    GraphEntries out, siblings, journal;
    for (const ObjectPtr& line : lines) {
        const int view = line->value(u"view").toInt();
        const ObjectPtr account = line->toOne(u"accntMO");
        const Decimal amount = decimalOf(line, u"amount");
        // Can come first for income, where no step uses the cost; the expense steps have to test
        // the amount one by one.
        if (amount.isNaN())
            continue;
        if (view == kViewJournal) {
            if (I.contains(typeOf(account)))
                add(journal, line, amount, account);
            continue;
        }
        if (!accrualBase(line, view))
            continue;
        if (I.contains(typeOf(account)))
            add(out, line, amount, account);
        // Not an "else": a line with income accounts on both sides is listed in both steps, once
        // as it stands and once negated.
        if (I.contains(typeOf(line->toOne(u"siblingAccntMO"))))
            add(siblings, line, amount.negated(), account);
    }
    out.insert(out.end(), siblings.begin(), siblings.end());
    out.insert(out.end(), journal.begin(), journal.end());
    return out;
}

} // namespace

// Each from one read of the window's lines, sorted into the steps in memory in the order the steps'
// own reads would give them.
GraphEntries GraphManager::accrualBasisExpense(const QDate& start, const QDate& end, bool* ok) {
    Reader r(context(), start, end);
    GraphEntries out = accrualExpenseOf(r.lines({r.window(), accrualExpenseLines()}));
    if (ok)
        *ok = r.ok();
    m_expenseDataDicts.insert(cacheKey(start), out);
    return out;
}

GraphEntries GraphManager::accrualBasisIncome(const QDate& start, const QDate& end, bool* ok) {
    Reader r(context(), start, end);
    GraphEntries out = accrualIncomeOf(r.lines({r.window(), accrualIncomeLines()}));
    if (ok)
        *ok = r.ok();
    m_incomeDataDicts.insert(cacheKey(start), out);
    return out;
}

bool GraphManager::accrualBasis(const QDate& start, const QDate& end, GraphEntries& income,
                                GraphEntries& expense) {
    Reader r(context(), start, end);
    // One read serves both lists. Each function picks its own lines from the mixed result and
    // ignores the rest, and a line can end up in both.
    const std::vector<ObjectPtr> lines =
        r.lines({r.window(), Predicate::orOf({accrualIncomeLines(), accrualExpenseLines()})});
    income = accrualIncomeOf(lines);
    expense = accrualExpenseOf(lines);
    // Both caches are filled under the same start date, replacing what either held for it. The
    // arguments are overwritten too, not added to.
    m_incomeDataDicts.insert(cacheKey(start), income);
    m_expenseDataDicts.insert(cacheKey(start), expense);
    return r.ok();
}

// Empties the cached lists and leaves an open report window alone. Pointers from cachedIncome()
// and cachedExpense() must not be used afterwards.
void GraphManager::reset() {
    m_incomeDataDicts.clear();
    m_expenseDataDicts.clear();
}

// Null means that nothing was computed for this start date; a computed list with no entries comes
// back as a pointer to an empty list. The pointer leads into the cache, so do not hold it across
// another computation.
const GraphEntries* GraphManager::cachedIncome(const QDate& start) const {
    auto it = m_incomeDataDicts.constFind(cacheKey(start));
    return it == m_incomeDataDicts.constEnd() ? nullptr : &it.value();
}

const GraphEntries* GraphManager::cachedExpense(const QDate& start) const {
    auto it = m_expenseDataDicts.constFind(cacheKey(start));
    return it == m_expenseDataDicts.constEnd() ? nullptr : &it.value();
}

} // namespace home
