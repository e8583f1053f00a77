#pragma once
// Inside the store: stored forms of values and the SQL form of bound predicates and sorts.

#include "store/Model.h"
#include "store/Predicate.h"

#include <QByteArray>
#include <QVariantList>

#include <sqlite3.h>

#include <algorithm>

namespace store::sql {

// Room for the texts of one row, bound from here without SQLite's copy of each. The bytes stay until the
// next row starts, so the row is stepped before that, and its statement forgets them before they go (see
// Store::Stmt::forgetBindsAtRelease). A text past the room left is copied by SQLite as without it.
class RowBytes {
public:
    static constexpr qsizetype kSize = 8192;
    // A smaller room lets tests reach the fallback.
    explicit RowBytes(qsizetype capacity = kSize) : m_capacity(std::min(capacity, kSize)) {}
    void startRow() { m_used = 0; }
    // n bytes to write until the next startRow(), none when the row has used up the room; keep() takes
    // what was written.
    char* room(qsizetype n) { return n <= m_capacity - m_used ? m_bytes + m_used : nullptr; }
    void keep(qsizetype n) { m_used += n; }

private:
    qsizetype m_capacity;
    qsizetype m_used = 0;
    char m_bytes[kSize]; // on the writer's stack, left unset
};

// Stored form of a normalised value (null, qlonglong, double, QString or QByteArray).
QVariant toStorage(AttrType type, const QVariant& v);
QVariant refToStorage(const QVariant& objectIdOrNull);
void bind(sqlite3_stmt* s, int index, const QVariant& storage);
// Binds a normalised value of an attribute type in its stored form, without a copy in between; its text
// from the row's bytes when given, else copied by SQLite.
void bindAttribute(sqlite3_stmt* s, int index, AttrType type, const QVariant& v, RowBytes* bytes = nullptr);
// Reads a column as a normalised value of the type (untrusted text gives NaN for decimals).
QVariant readColumn(sqlite3_stmt* s, int col, AttrType type);
QVariant readRef(sqlite3_stmt* s, int col, int destEntityNumber);
// A decimal column of any storage class, as readColumn reads it; none is NaN.
Decimal readDecimal(sqlite3_stmt* s, int col);
// Decimal text as stored (UTF-8), without a QString where it is plain.
Decimal decimalFromText(const unsigned char* text, int bytes);

struct BoundSort {
    BoundPath path;
    bool ascending = true;
    QString comparison;
};

struct Query {
    QByteArray joins; // after "FROM <table> t0"
    QByteArray where; // empty: every row
    QByteArray orderBy;
    QVariantList binds;
};

// Builds the SQL of a bound predicate and sorts. Aliases t0 (the entity), t1... (joins).
bool compile(const Model& model, const EntityDesc& entity, const BoundPredicate* predicate,
             const std::vector<BoundSort>& sorts, Query* out, Error* error,
             const std::vector<BoundPath>* columns = nullptr, QList<QByteArray>* columnSql = nullptr);
// Reads the value of a bound path from a result column.
QVariant readPath(sqlite3_stmt* s, int col, const Model& model, const BoundPath& path);
// A column expression for a bound path, adding the joins it needs.
class Compiler;

// Collation name used in SQL for a sort comparison on a type.
QByteArray collationFor(AttrType type, const QString& comparison);

} // namespace store::sql
