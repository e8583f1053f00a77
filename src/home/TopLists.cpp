/*
 * Groups graph entries by customer, vendor or inventory item, adds up each group and returns the
 * largest. RankTopList first loads the table of names or items, then subjectsOf assigns each entry
 * a subject from it: an item directly, a name through the transaction's source line and up the
 * parents. Entries without a subject of the wanted kind drop out; the others are summed, sorted
 * and cut to the number asked for. A failed read at any stage clears the success flag and gives an
 * empty ranking.
 */
#include "home/TopLists.h"

#include "store/Context.h"
#include "store/FetchedRow.h"
#include "store/Object.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace home {

using store::Decimal;
using store::ObjectId;

namespace {

// The customer and vendor values are types of names and kInventoryPart is a type of items. The
// shared value 1 does not clash, because each is compared only against its own table.
constexpr int kCustomerType = 0;
constexpr int kVendorType = 1;
constexpr int kInventoryPart = 1;
constexpr qsizetype kIdsPerRead = 500;

// Gives the id at the other end of a to-one relation, or a null id for a null object. The direct
// read by property index is tried first and the generic value is the fallback; a value that holds
// no ObjectId also ends as null.
ObjectId toOne(const store::ObjectPtr& o, QStringView key) {
    if (!o)
        return {};
    ObjectId id;
    const int prop = o->entity().propertyIndex(key);
    if (prop >= 0 && o->toOneId(prop, &id))
        return id;
    return o->value(key).value<ObjectId>();
}

struct Subject {
    ObjectId parent;
    int type = -1;
    int32_t recNum = 0;
    QString name;
};
using SubjectTable = QHash<ObjectId, Subject>;

// Every name or item with its parent (names only), type, number and name: one read.
bool readSubjects(store::Context& context, const QString& entity, SubjectTable& out) {
    const bool names = entity == u"names";
    store::FetchRequest request(entity);
    request.propertiesToFetch = {QStringLiteral("objectID"), QStringLiteral("type"), QStringLiteral("recNum"),
                                 QStringLiteral("name")};
    // Only names ask for parentMO, which makes it column 4 below; for items `parent` stays null.
    if (names)
        request.propertiesToFetch << QStringLiteral("parentMO");
    return store::fetchRows(context, request, [&](const store::FetchedRow& row) {
        Subject s;
        s.type = int(row.integer(1));
        s.recNum = int32_t(row.integer(2));
        s.name = row.text(3);
        if (names)
            s.parent = row.objectId(4);
        out.insert(row.objectId(0), std::move(s));
    });
}

// The date span of the entries' lines in store seconds (none when none has a date).
std::optional<std::pair<double, double>> dateSpan(const GraphEntries& entries) {
    std::optional<std::pair<double, double>> span;
    for (const GraphEntry& e : entries) {
        if (!e.target)
            continue;
        const int prop = e.target->entity().propertyIndex(u"date");
        double seconds = 0;
        bool none = true;
        // When the direct read fails, the date is taken as a QDateTime and counted from the
        // store's epoch, so both paths give seconds in the same scale.
        if (!e.target->dateSeconds(prop, &seconds, &none)) {
            const QDateTime d = e.target->value(prop).toDateTime();
            none = !d.isValid();
            seconds = none ? 0 : double(store::dates::epoch().msecsTo(d)) / 1000.0;
        }
        if (none)
            continue;
        // The first date opens the span at both ends: 300, 100 and 200 end as {100, 300}.
        if (!span)
            span = std::pair{seconds, seconds};
        span->first = std::min(span->first, seconds);
        span->second = std::max(span->second, seconds);
    }
    return span;
}

// The name of each transaction's source line: first one read of the transactions dated within the
// entries' span (a transaction's lines share its date), then those still unknown by their ids in groups.
bool readSourceNames(store::Context& context, const GraphEntries& entries, const QList<ObjectId>& masters,
                     QHash<ObjectId, ObjectId>& out) {
    out.reserve(masters.size());
    if (const auto span = dateSpan(entries)) {
        // The date range also brings in transactions that no entry refers to, so the rows are
        // filtered by id.
        const QSet<ObjectId> wanted(masters.begin(), masters.end());
        store::FetchRequest dated(
            QStringLiteral("masters"),
            store::Predicate::format(QStringLiteral("date >= %@ && date <= %@"),
                                     {store::dates::epoch().addMSecs(qint64(span->first * 1000)),
                                      store::dates::epoch().addMSecs(qint64(span->second * 1000))}));
        dated.propertiesToFetch = {QStringLiteral("objectID"), QStringLiteral("firstTargMO.nameMO")};
        if (!store::fetchRows(context, dated, [&](const store::FetchedRow& row) {
                if (const ObjectId m = row.objectId(0); wanted.contains(m))
                    out.insert(m, row.objectId(1));
            }))
            return false;
    }
    QList<ObjectId> rest;
    // A transaction found above without a source name is in `out` with a null id, so it is not
    // read a second time.
    for (const ObjectId& m : masters)
        if (!out.contains(m))
            rest << m;
    // Keeps each id list at 500 or fewer: 1200 left over take three reads of 500, 500 and 200.
    for (qsizetype at = 0; at < rest.size(); at += kIdsPerRead) {
        QVariantList some;
        for (const ObjectId& id : rest.mid(at, kIdsPerRead))
            some << QVariant::fromValue(id);
        store::FetchRequest request(QStringLiteral("masters"),
                                    store::Predicate::format(QStringLiteral("self IN %@"), {QVariant(some)}));
        request.propertiesToFetch = {QStringLiteral("objectID"), QStringLiteral("firstTargMO.nameMO")};
        if (!store::fetchRows(context, request, [&](const store::FetchedRow& row) {
                out.insert(row.objectId(0), row.objectId(1));
            }))
            return false;
    }
    return true;
}

// The top-level name above a name; a loop in the parents ends the walk where it closes.
ObjectId topLevel(const SubjectTable& names, ObjectId at) {
    // A chain without a loop needs fewer moves than there are names, so the bound matters only for
    // loops. A parent that is not in the table counts as none, and a starting id that is not there
    // comes back unchanged.
    for (qsizetype steps = 0; steps <= names.size(); ++steps) {
        const auto n = names.constFind(at);
        if (n == names.constEnd() || n->parent.isNull() || !names.contains(n->parent))
            return at;
        at = n->parent;
    }
    return at;
}

Decimal zero() {
    return Decimal::fromInt(0);
}

// A row being built, with the set that counts a transaction once however many of its lines fall in
// the row.
struct Grouped {
    TopListRow row;
    QSet<ObjectId> transactions;
};

// Which row each entry belongs to (a null id: none).
std::vector<ObjectId> subjectsOf(store::Context& context, TopListKind kind, const GraphEntries& entries,
                                 const SubjectTable& table, bool* ok) {
    // One slot per entry in the same order, null until a subject is found; RankTopList walks the
    // two side by side.
    std::vector<ObjectId> out(entries.size());
    if (kind == TopListKind::Items) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const ObjectId item = toOne(entries[i].target, u"itemMO");
            const auto s = table.constFind(item);
            if (s != table.constEnd() && s->type == kInventoryPart)
                out[i] = item;
        }
        return out;
    }
    QSet<ObjectId> seen;
    QList<ObjectId> masters;
    std::vector<ObjectId> masterOf(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        masterOf[i] = toOne(entries[i].target, u"masterMO");
        if (!masterOf[i].isNull() && !seen.contains(masterOf[i])) {
            seen.insert(masterOf[i]);
            masters << masterOf[i];
        }
    }
    QHash<ObjectId, ObjectId> sourceName;
    if (!readSourceNames(context, entries, masters, sourceName)) {
        *ok = false;
        return out;
    }
    const int wanted = kind == TopListKind::Customers ? kCustomerType : kVendorType;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ObjectId name = sourceName.value(masterOf[i]);
        if (name.isNull())
            continue;
        // The type is tested on the top-level name, so the type of a name below it plays no part.
        const ObjectId top = topLevel(table, name);
        if (const auto s = table.constFind(top); s != table.constEnd() && s->type == wanted)
            out[i] = top;
    }
    return out;
}

} // namespace

std::vector<int> TopCounts() {
    std::vector<int> out;
    for (int n = 5; n <= 15; ++n)
        out.push_back(n);
    return out;
}

std::vector<TopListRow> RankTopList(store::Context& context, TopListKind kind, const GraphEntries& entries,
                                    int n, bool* ok) {
    bool fine = true;
    SubjectTable table;
    // Without entries there is nothing to look up, so the table is not read and `fine` stays true.
    if (!entries.empty())
        fine = readSubjects(
            context, kind == TopListKind::Items ? QStringLiteral("items") : QStringLiteral("names"), table);
    const std::vector<ObjectId> subjects =
        fine ? subjectsOf(context, kind, entries, table, &fine) : std::vector<ObjectId>(entries.size());
    QHash<ObjectId, Grouped> rows;
    // QHash gives no dependable order, so the first-seen order is kept apart and the stable sort
    // gets a repeatable input.
    std::vector<ObjectId> order;
    for (size_t i = 0; fine && i < entries.size(); ++i) {
        if (subjects[i].isNull())
            continue;
        auto r = rows.find(subjects[i]);
        if (r == rows.end()) {
            // The subject is certain to be in the table, since subjectsOf hands out only ids it
            // found there; otherwise operator[] would add an empty one.
            const Subject& s = table[subjects[i]];
            Grouped g;
            g.row.subject = subjects[i];
            g.row.recNum = s.recNum;
            g.row.name = s.name;
            g.row.sum = zero();
            g.row.count = zero();
            r = rows.insert(subjects[i], std::move(g));
            order.push_back(subjects[i]);
        }
        const GraphEntry& e = entries[i];
        r->row.data.push_back(e);
        // An entry without an amount stays in the row's data but adds nothing. Customer and item
        // amounts change sign: -100 and -50 give 150, while a vendor's 80 stays 80.
        if (!e.amount.isNaN())
            r->row.sum = r->row.sum.plus(kind == TopListKind::Vendors ? e.amount : e.amount.negated());
        if (kind == TopListKind::Items) {
            const QVariant q = e.target ? e.target->value(u"quantity") : QVariant();
            // A line with quantity -3 adds 3 to the count, and one without a usable quantity adds
            // 1.
            const Decimal quantity = q.canConvert<Decimal>() ? q.value<Decimal>() : Decimal::nan();
            r->row.count = r->row.count.plus(quantity.isNaN() ? Decimal::fromInt(1) : quantity.negated());
        } else if (const ObjectId master = toOne(e.target, u"masterMO"); !master.isNull()) {
            r->transactions.insert(master);
        }
    }
    if (ok)
        *ok = fine;
    std::vector<TopListRow> out;
    out.reserve(order.size());
    for (const ObjectId& id : order) {
        Grouped& g = rows[id];
        // The count must be set before the row is moved out below.
        if (kind != TopListKind::Items)
            g.row.count = Decimal::fromInt(g.transactions.size());
        out.push_back(std::move(g.row));
    }
    std::stable_sort(out.begin(), out.end(), [](const TopListRow& a, const TopListRow& b) {
        if (const int c = Decimal::compare(a.sum, b.sum); c != 0)
            return c > 0;
        if (const int c = QString::compare(a.name, b.name, Qt::CaseInsensitive); c != 0)
            return c < 0;
        return a.recNum < b.recNum;
    });
    // A negative `n` is taken as 0; cast straight to size_t it would be huge and cut nothing.
    if (out.size() > size_t(std::max(n, 0)))
        out.resize(size_t(std::max(n, 0)));
    return out;
}

std::vector<int32_t> RowAccountRecNums(const TopListRow& row) {
    std::vector<int32_t> out;
    QSet<int32_t> seen;
    for (const GraphEntry& e : row.data) {
        if (!e.account)
            continue;
        const int32_t rec = e.account->value(u"recNum").toInt();
        // Accounts whose record number is 0 or less are left out.
        if (rec > 0 && !seen.contains(rec)) {
            seen.insert(rec);
            out.push_back(rec);
        }
    }
    return out;
}

} // namespace home
