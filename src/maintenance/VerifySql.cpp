/*
 * Turns entity and property names into the table and column names from which the checks build
 * their SQL, and answers a few questions about the store directly. An entity counts only if the
 * model knows it and the store holds it; otherwise names come back empty and counts as 0. The
 * search for broken references goes through the held entities one at a time, collects the findings
 * of a table and then hands them to a callback that can end the whole search. Whether the reading
 * succeeded is reported apart from whether something was found.
 */
#include "maintenance/VerifySql.h"

#include "core/base/DebugLog.h"
#include "store/Model.h"
#include "store/Store.h"

#include <sqlite3.h>

namespace maintenance {

namespace {

// Null covers both an unknown name and an entity the store does not hold, so callers need a single
// test.
const store::EntityDesc* heldEntity(store::Store& st, const QString& name) {
    const store::EntityDesc* e = st.model().entity(name);
    return e && st.holdsEntity(e->index) ? e : nullptr;
}

// The single integer a query answers; 0 for none or NULL.
qint64 scalar(store::Store& st, const QByteArray& sql) {
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    if (!s) {
        ConsoleLog(QStringLiteral("Verify: ") + error.description());
        return 0;
    }
    return sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
}

// The to-one relationships of `e` whose rows the file holds.
std::vector<const store::PropertyDesc*> heldReferences(store::Store& st, const store::EntityDesc& e) {
    std::vector<const store::PropertyDesc*> found;
    for (const store::PropertyDesc& p : e.properties) {
        // References to entities kept outside the file are not the file's to check.
        if (p.isToOne() && p.destEntity >= 0 && st.holdsEntity(p.destEntity))
            found.push_back(&p);
    }
    return found;
}

// One pass over the table for all its relationships: a table read once, not once per relationship. The
// rows found are reported relationship by relationship, each in the order of its rows.
bool scanEntity(store::Store& st, const store::EntityDesc& e,
                const std::function<bool(const BrokenReference&)>& found, bool* stop) {
    const std::vector<const store::PropertyDesc*> refs = heldReferences(st, e);
    if (refs.empty())
        return true;
    const bool hasRecNum = e.recNumProp >= 0;
    const QByteArray recNum = hasRecNum ? "t." + e.properties[size_t(e.recNumProp)].column : QByteArray("0");
    QByteArray tests, any;
    for (const store::PropertyDesc* p : refs) {
        const store::EntityDesc& dest = st.model().entities()[size_t(p->destEntity)];
        // A reference is broken when it has a value but no row with that key; NULL means no
        // reference and is fine. The same test serves as a 0 or 1 column per relationship and,
        // joined by OR, as the filter.
        const QByteArray broken = "(t." + p->column + " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " +
                                  dest.table + " d WHERE d.Z_PK = t." + p->column + "))";
        tests += ", " + broken;
        any += (any.isEmpty() ? QByteArray() : QByteArray(" OR ")) + broken;
    }
    const QByteArray sql =
        "SELECT t.Z_PK, " + recNum + tests + " FROM " + e.table + " t WHERE " + any + " ORDER BY t.Z_PK";
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    if (!s) {
        ConsoleLog(QStringLiteral("Verify: ") + error.description());
        return false;
    }
    // Gathered per relationship to get the promised order. If row 5 is broken in A and B and row 9
    // in A, the callback sees A5, A9, B5.
    std::vector<std::vector<BrokenReference>> byReference(refs.size());
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        for (size_t i = 0; i < refs.size(); ++i) {
            // Columns 0 and 1 are the key and the record number, so the test of relationship i is
            // in column i + 2.
            if (sqlite3_column_int(s.get(), int(i) + 2) != 0)
                byReference[i].push_back({&e, refs[i], sqlite3_column_int64(s.get(), 0),
                                          sqlite3_column_int64(s.get(), 1), hasRecNum});
        }
    }
    for (const std::vector<BrokenReference>& rows : byReference) {
        for (const BrokenReference& r : rows) {
            if (!found(r)) {
                *stop = true;
                // Being stopped by the callback is no failure, so it travels through stop and the
                // result stays true.
                return true;
            }
        }
    }
    // Any other code means that reading broke off; the rows found until then have still been
    // reported.
    return rc == SQLITE_DONE;
}

} // namespace

TableSql::TableSql(store::Store& st, const QString& entity) : desc(heldEntity(st, entity)) {}

QByteArray TableSql::table() const {
    return desc ? desc->table : QByteArray();
}

// An unknown or unstored property gives an empty name, which callers can test before putting it
// into a statement.
QByteArray TableSql::column(const char* property) const {
    const store::PropertyDesc* p = desc ? desc->property(QString::fromLatin1(property)) : nullptr;
    return p && p->isStored() ? p->column : QByteArray();
}

QByteArray TableSql::recNum() const {
    return desc && desc->recNumProp >= 0 ? desc->properties[size_t(desc->recNumProp)].column
                                         : QByteArray("0");
}

qint64 CountRows(store::Store& st, const QString& entity) {
    const store::EntityDesc* e = heldEntity(st, entity);
    return e ? scalar(st, "SELECT COUNT(*) FROM " + e->table) : 0;
}

// The mask undoes a signed reading: 3000000000 stored as -1294967296 becomes 3000000000 again and
// is compared as such. MAX of an empty table is NULL, which scalar turns into 0.
qint64 MaxRecNum(store::Store& st, const QString& entity) {
    const store::EntityDesc* e = heldEntity(st, entity);
    if (!e || e->recNumProp < 0)
        return 0;
    const QByteArray column = e->properties[size_t(e->recNumProp)].column;
    // Record numbers are unsigned 32-bit numbers.
    return scalar(st, "SELECT MAX(" + column + " & 4294967295) FROM " + e->table);
}

bool ForEachBrokenReference(store::Store& st, const std::function<bool(const BrokenReference&)>& found) {
    bool ok = true;
    bool stop = false;
    for (const store::EntityDesc& e : st.model().entities()) {
        if (!st.holdsEntity(e.index))
            continue;
        // scanEntity stands before ok so that it runs even after an earlier table failed; one
        // unreadable table does not keep the others from being searched.
        ok = scanEntity(st, e, found, &stop) && ok;
        if (stop)
            return ok;
    }
    return ok;
}

} // namespace maintenance
