/*
 * Reads the columns of one fetched row as typed values, from a list of variants when there is one
 * and otherwise from the current row of an SQLite statement. The bound path of a column tells
 * whether it is a reference or an attribute and of which type, and the getters use it to read both
 * sources alike. The column number indexes the paths and values unchecked, so it must be in range.
 */
#include "store/FetchedRow.h"

#include "store/StoreSql.h"

namespace store {

namespace {
bool isRef(const BoundPath& p) {
    return p.kind == BoundPath::ObjectRef;
}
} // namespace

bool FetchedRow::isNull(int col) const {
    if (m_values)
        return !(*m_values)[size_t(col)].isValid();
    if (sqlite3_column_type(m_stmt, col) == SQLITE_NULL)
        return true;
    // A reference without a positive key reads as none.
    return isRef(m_paths[size_t(col)]) && sqlite3_column_int64(m_stmt, col) <= 0;
}

int64_t FetchedRow::integer(int col) const {
    const BoundPath& p = m_paths[size_t(col)];
    if (m_values) {
        const QVariant& v = (*m_values)[size_t(col)];
        return isRef(p) ? (v.isValid() ? v.value<ObjectId>().pk : 0) : v.toLongLong();
    }
    // None reads as 0 without asking the column's type first; so does a reference without a positive key.
    const int64_t v = sqlite3_column_int64(m_stmt, col);
    // Keys of 0 or -3 both give 0, in step with isNull().
    if (isRef(p))
        return v > 0 ? v : 0;
    // Any flag that is set reads as 1, whatever number a writer left in it.
    return p.kind == BoundPath::Attribute && p.type == AttrType::Bool ? (v != 0 ? 1 : 0) : v;
}

double FetchedRow::real(int col) const {
    const BoundPath& p = m_paths[size_t(col)];
    if (m_values) {
        const QVariant& v = (*m_values)[size_t(col)];
        if (!v.isValid())
            return 0;
        // A variant holds a date as a QDateTime; it is turned into the seconds that the
        // statement's column holds already.
        return p.kind == BoundPath::Attribute && p.type == AttrType::Date
                   ? dates::toStoreSeconds(v.toDateTime())
                   : v.toDouble();
    }
    return sqlite3_column_double(m_stmt, col);
}

std::optional<double> FetchedRow::realIfAny(int col) const {
    // References go through isNull(), so a stored key of 0 gives no value instead of 0.0.
    if (m_values || isRef(m_paths[size_t(col)]))
        return isNull(col) ? std::nullopt : std::optional<double>(real(col));
    // The type is asked before the value is read, as SQLite leaves it undefined after a
    // conversion.
    if (sqlite3_column_type(m_stmt, col) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(m_stmt, col);
}

Decimal FetchedRow::decimal(int col) const {
    const BoundPath& p = m_paths[size_t(col)];
    if (m_values) {
        const QVariant& v = (*m_values)[size_t(col)];
        // NaN stands for no amount, which keeps it apart from a real zero.
        return v.isValid() ? v.value<Decimal>() : Decimal::nan();
    }
    if (p.kind == BoundPath::Attribute && p.type == AttrType::Decimal)
        return sql::readDecimal(m_stmt, col);
    // Other types go by way of their text: an integer 12 becomes "12" and then the decimal 12.
    const QVariant v = sql::readPath(m_stmt, col, m_model, p);
    return v.isValid() ? Decimal::fromString(v.toString()) : Decimal::nan();
}

ObjectId FetchedRow::objectId(int col) const {
    const BoundPath& p = m_paths[size_t(col)];
    if (!isRef(p))
        return {};
    if (m_values)
        return isNull(col) ? ObjectId{} : (*m_values)[size_t(col)].value<ObjectId>();
    // None reads as 0: one read answers both whether there is a target and which.
    const int64_t pk = sqlite3_column_int64(m_stmt, col);
    if (pk <= 0)
        return {};
    return ObjectId{m_model.entities()[size_t(p.refEntity)].number, pk};
}

QString FetchedRow::text(int col) const {
    return value(col).toString();
}

bool FetchedRow::textBytes(int col, QByteArrayView* out) const {
    const BoundPath& p = m_paths[size_t(col)];
    // On false, out is left as it was and the caller has to read the column another way, such as
    // text().
    if (m_values || p.kind != BoundPath::Attribute || p.type != AttrType::String)
        return false;
    // The text is asked for before its length, so that the length is that of the UTF-8 form. The
    // view points into SQLite's own memory and ends with the next step, reset or finalize of the
    // statement, so bytes needed longer must be copied. Null gives true with a null view.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    *out = t ? QByteArrayView(t, sqlite3_column_bytes(m_stmt, col)) : QByteArrayView();
    return true;
}

QVariant FetchedRow::value(int col) const {
    if (m_values)
        return (*m_values)[size_t(col)];
    return sql::readPath(m_stmt, col, m_model, m_paths[size_t(col)]);
}

} // namespace store
