/*
 * Lists the customers and the vendors with an amount due, each with its earliest due date. Both
 * lists start by reading the whole names table into memory and then scan the unpaid lines of one
 * account type. Customers take their amounts from the stored balances, summed up to the top-level
 * name, and use the lines only for dates; vendors take both from the lines and are not summed to a
 * parent. Rows gather in a hash by name id and leave through sortedByName, which drops those with
 * nothing due.
 */
#include "home/CustomersVendorsRows.h"

#include "core/base/DateType.h"
#include "store/FetchedRow.h"

#include <QHash>

#include <algorithm>

namespace home {

namespace {

constexpr int kCustomerType = 0;
constexpr int kVendorType = 1;
constexpr int kARAccountType = 1;
constexpr int kAPAccountType = 5;
constexpr int kBillView = 9;
constexpr int kSalesTaxPaymentView = 16;

// What is kept of one name while a list is built. A null parent marks a top-level name, and the
// balance may be NaN.
struct NameFacts {
    store::ObjectId parent;
    int type = 0;
    bool deleted = false;
    int32_t recNum = 0;
    QString name;
    store::Decimal balance;
};

using NameTable = QHash<store::ObjectId, NameFacts>;

NameTable readNames(store::Context& context, bool* ok, store::Error* error) {
    store::FetchRequest request(QStringLiteral("names"));
    // The order matters: the row reader below fetches each value by its position in this list, so
    // the two must change together.
    request.propertiesToFetch = {QStringLiteral("objectID"), QStringLiteral("parentMO"),
                                 QStringLiteral("type"),     QStringLiteral("tfdeleted"),
                                 QStringLiteral("recNum"),   QStringLiteral("name"),
                                 QStringLiteral("endingBal")};
    NameTable names;
    *ok = store::fetchRows(
        context, request,
        [&](const store::FetchedRow& row) {
            NameFacts f;
            f.parent = row.objectId(1);
            f.type = int(row.integer(2));
            f.deleted = row.integer(3) != 0;
            f.recNum = int32_t(row.integer(4));
            f.name = row.text(5);
            f.balance = row.decimal(6);
            names.insert(row.objectId(0), std::move(f));
        },
        error);
    return names;
}

// The top-level name above each name (itself at the top); a loop in the parents ends the walk.
QHash<store::ObjectId, store::ObjectId> topLevelOf(const NameTable& names) {
    QHash<store::ObjectId, store::ObjectId> top;
    top.reserve(names.size());
    for (auto it = names.begin(); it != names.end(); ++it) {
        store::ObjectId at = it.key();
        // Every name passed on the way gets the same answer, so later walks stop at the first one
        // known. If C is under B and B under A, starting from C settles all three as A.
        std::vector<store::ObjectId> path;
        while (true) {
            if (auto known = top.constFind(at); known != top.constEnd()) {
                at = known.value();
                break;
            }
            path.push_back(at);
            const auto n = names.constFind(at);
            // The walk ends at a name without a parent or with one that is not in the table. A
            // path longer than the table must have repeated a name, which is how a loop is caught;
            // no name in a loop has a null parent, so none of them gets a customer row.
            if (n == names.constEnd() || n->parent.isNull() || !names.contains(n->parent) ||
                path.size() > size_t(names.size()))
                break;
            at = n->parent;
        }
        for (const store::ObjectId& p : path)
            top.insert(p, at);
    }
    return top;
}

std::optional<QDate> dueDateOf(const store::FetchedRow& row, int col) {
    const std::optional<double> s = row.realIfAny(col);
    // A line recorded without a due date holds a distant past: the store's, or the first day of year 1
    // the transaction engine writes for an empty date. No date, never overdue.
    static const double enginePast = store::dates::toStoreSeconds(DistantPast());
    // The later of the two pasts is the limit, so either marker counts as no date.
    if (!s || *s <= std::max(store::dates::kDistantPastSeconds, enginePast))
        return std::nullopt;
    // The day is read in UTC, so it does not shift with the local time zone.
    const QDate d = store::dates::fromStoreSeconds(*s).toUTC().date();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

void keepEarliest(std::optional<QDate>& at, const std::optional<QDate>& d) {
    if (d && (!at || *d < *at))
        at = d;
}

// Also removes amounts that are NaN. The hash has no useful order, so names are compared without
// regard to case and equal ones by recNum, which keeps the list the same from run to run.
std::vector<NameDueRow> sortedByName(QHash<store::ObjectId, NameDueRow>&& rows) {
    std::vector<NameDueRow> out;
    out.reserve(size_t(rows.size()));
    for (NameDueRow& r : rows)
        if (!r.amountDue.isNaN() && r.amountDue.toDouble() != 0)
            out.push_back(std::move(r));
    std::sort(out.begin(), out.end(), [](const NameDueRow& a, const NameDueRow& b) {
        const int c = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.recNum < b.recNum;
    });
    return out;
}

NameDueRow rowFor(const store::ObjectId& id, const NameFacts& f) {
    NameDueRow row;
    row.id = id;
    row.recNum = f.recNum;
    row.name = f.name;
    // Starts from zero and not from f.balance, because the callers add up the amounts themselves;
    // copying it here would count a customer's own balance twice.
    row.amountDue = store::Decimal::fromInt(0);
    return row;
}

store::Decimal orZero(const store::Decimal& d) {
    return d.isNaN() ? store::Decimal::fromInt(0) : d;
}

} // namespace

bool IsOverdue(const std::optional<QDate>& dueDate, const QDate& today) {
    // An item due today is not yet overdue, and one without a date never is.
    return dueDate && today > *dueDate;
}

std::vector<NameDueRow> CustomerDueRows(store::Context& context, store::Error* error) {
    bool ok = false;
    const NameTable names = readNames(context, &ok, error);
    if (!ok)
        return {};
    const QHash<store::ObjectId, store::ObjectId> top = topLevelOf(names);
    QHash<store::ObjectId, NameDueRow> rows;
    // Only undeleted top-level customers get a row. Jobs have a parent and are added to the row
    // above them.
    for (auto it = names.begin(); it != names.end(); ++it)
        if (it->type == kCustomerType && it->parent.isNull() && !it->deleted)
            rows.insert(it.key(), rowFor(it.key(), *it));
    // The customer's own balance and its jobs'.
    for (auto it = names.begin(); it != names.end(); ++it)
        if (auto r = rows.find(top.value(it.key())); r != rows.end())
            r->amountDue = r->amountDue.plus(orZero(it->balance));
    store::FetchRequest lines(
        QStringLiteral("targs"),
        store::Predicate::fmt(QStringLiteral("accntMO.type == %d && paid == NO && view IN %@"),
                              kARAccountType, QVariantList{4, 6, 25}));
    lines.propertiesToFetch = {QStringLiteral("nameMO"), QStringLiteral("dueDate")};
    ok = store::fetchRows(
        context, lines,
        [&](const store::FetchedRow& row) {
            // A job's line counts for its customer, so the earliest date may come from any job.
            // The amount is left alone, since the balances already hold it.
            if (auto r = rows.find(top.value(row.objectId(0))); r != rows.end())
                keepEarliest(r->minDueDate, dueDateOf(row, 1));
        },
        error);
    // A failed read gives an empty list and not the rows gathered so far.
    return ok ? sortedByName(std::move(rows)) : std::vector<NameDueRow>{};
}

std::vector<NameDueRow> VendorDueRows(store::Context& context, store::Error* error) {
    bool ok = false;
    const NameTable names = readNames(context, &ok, error);
    if (!ok)
        return {};
    QHash<store::ObjectId, NameDueRow> rows;
    // Unlike customers, a vendor under a parent keeps a row of its own.
    for (auto it = names.begin(); it != names.end(); ++it)
        if (it->type == kVendorType && !it->deleted)
            rows.insert(it.key(), rowFor(it.key(), *it));
    store::FetchRequest lines(
        QStringLiteral("targs"),
        store::Predicate::fmt(QStringLiteral("accntMO.type == %d && paid == NO && view != %d"),
                              kAPAccountType, kSalesTaxPaymentView));
    lines.propertiesToFetch = {QStringLiteral("nameMO"), QStringLiteral("openBalance"),
                               QStringLiteral("amount"), QStringLiteral("dueDate"), QStringLiteral("view")};
    ok = store::fetchRows(
        context, lines,
        [&](const store::FetchedRow& row) {
            auto r = rows.find(row.objectId(0));
            // Lines of other names, or of deleted vendors, find no row and are skipped.
            if (r == rows.end())
                return;
            const store::Decimal open = row.decimal(1);
            // A line's open balance counts when it has one that is not zero, otherwise its full
            // amount. The sign is then turned: -80 open of -200 adds 80 to the amount due, and
            // with no open balance the same line adds 200.
            const store::Decimal counted = open.isNaN() || open.isZero() ? orZero(row.decimal(2)) : open;
            r->amountDue = r->amountDue.plus(counted.negated());
            // Lines of other views still change the amount, but only bills set the due date.
            if (row.integer(4) == kBillView)
                keepEarliest(r->minDueDate, dueDateOf(row, 3));
        },
        error);
    return ok ? sortedByName(std::move(rows)) : std::vector<NameDueRow>{};
}

} // namespace home
