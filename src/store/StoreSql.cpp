/*
 * Converts values between their Qt form and what SQLite stores, and compiles bound predicates,
 * sorts and columns into SQL text with positional parameters. Writing goes through toStorage() and
 * bind(), or through bindAttribute(), which handles the usual types directly and falls back to
 * that pair; readColumn() and readRef() are the way back. compile() drives one Compiler, whose
 * alias table lets columns, predicate and sorts share their joins. Each "?" in the text is matched
 * by position with the query's binds, so values must be pushed in the order their marks appear.
 * The generated SQL needs the TF collations and the tf_strop function registered on the connection
 * that runs it.
 */
#include "store/StoreSql.h"

#include <QHash>

#include <cstring>
#include <iterator>

namespace store::sql {

// Only an invalid variant, or a null Blob, becomes SQL NULL. A null QString inside a valid variant
// is stored as empty text, so "no value" and "empty text" stay distinct in the file.
QVariant toStorage(AttrType type, const QVariant& v) {
    if (!v.isValid())
        return {};
    switch (type) {
    case AttrType::Int16:
    case AttrType::Int32:
    case AttrType::Int64:
        // A double keeps its fraction even for an integer attribute: a predicate value of 2.5 is
        // compared as 2.5, where toLongLong() would turn it into a whole number and shift the
        // boundary.
        if (v.typeId() == QMetaType::Double)
            return v.toDouble();
        return v.toLongLong();
    case AttrType::Bool:
        return qlonglong(v.toBool() ? 1 : 0);
    case AttrType::Double:
    case AttrType::Float:
        return v.toDouble();
    case AttrType::Decimal:
        return v.value<Decimal>().toString();
    case AttrType::String:
        return v.toString().isNull() ? QStringLiteral("") : v.toString();
    case AttrType::Date:
        return dates::toStoreSeconds(v.toDateTime());
    case AttrType::Binary:
        return v.toByteArray();
    case AttrType::Value:
        return v.value<Blob>().isNull() ? QVariant() : QVariant(v.value<Blob>().encoded());
    }
    return {};
}

// Only the row key is stored; the entity number is dropped here and supplied again from the model
// by readRef().
QVariant refToStorage(const QVariant& v) {
    if (!v.isValid())
        return {};
    return qlonglong(v.value<ObjectId>().pk);
}

// Chooses the SQLite type from the variant's own type, so the value should already have been
// through toStorage(). Types without a case of their own are bound as their UTF-8 text.
void bind(sqlite3_stmt* s, int i, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(s, i);
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        sqlite3_bind_int64(s, i, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(s, i, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy during the call, which is needed because
        // the local array is gone when this block ends.
        sqlite3_bind_blob64(s, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray u = v.toString().toUtf8();
        sqlite3_bind_text64(s, i, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
}

namespace {

// A text of plain ASCII is its own UTF-8: bound as such, SQLite converts nothing and stores the bytes the
// UTF-16 binding would. Written to the row's bytes when they have room, else, when short, copied by SQLite.
// False for any other text.
bool bindAscii(sqlite3_stmt* s, int i, const QString& t, RowBytes* bytes) {
    constexpr qsizetype kMost = 256;
    const qsizetype n = t.size();
    char* kept = bytes ? bytes->room(n) : nullptr;
    // Without room in the row's bytes the text must fit the stack buffer, so 256 characters still
    // pass and 257 go to the UTF-16 binding.
    if (!kept && n > kMost)
        return false;
    char buf[kMost];
    char* out = kept ? kept : buf;
    const QChar* p = t.constData(); // utf16() would copy a literal's text to end it
    for (qsizetype k = 0; k < n; ++k) {
        // Giving up halfway is harmless to the row's bytes: keep() has not been called yet, so
        // what was written so far is not claimed.
        if (p[k].unicode() >= 0x80)
            return false;
        out[k] = char(p[k].unicode());
    }
    if (kept) {
        bytes->keep(n);
        // SQLITE_STATIC means SQLite reads these bytes in place. They must stay alive and
        // unchanged until the parameter is bound again or the statement is finalized.
        sqlite3_bind_text(s, i, kept, int(n), SQLITE_STATIC);
    } else {
        sqlite3_bind_text(s, i, buf, int(n), SQLITE_TRANSIENT);
    }
    return true;
}

// The fallback for text bindAscii() refuses. SQLite takes the length in bytes, hence twice the
// number of UTF-16 units: 300 units are 600 bytes.
void bindUtf16(sqlite3_stmt* s, int i, const QString& t, RowBytes* bytes) {
    // SQLite binds a null pointer as NULL, so a null string is pointed at an empty literal to
    // remain a text.
    const void* text = t.isNull() ? static_cast<const void*>(u"") : static_cast<const void*>(t.constData());
    const qsizetype n = t.size() * 2;
    if (char* kept = bytes ? bytes->room(n) : nullptr) {
        std::memcpy(kept, text, size_t(n));
        bytes->keep(n);
        sqlite3_bind_text16(s, i, kept, int(n), SQLITE_STATIC);
        return;
    }
    sqlite3_bind_text16(s, i, text, int(n), SQLITE_TRANSIENT);
}

} // namespace

// Gives the same stored value as bind() on toStorage(), but reads the variant's content in place
// to spare the intermediate variant and string. Each cast of constData() is valid only because the
// type id was checked just before it; a variant of another type leaves the switch and takes the
// general route at the end. With bytes given, texts may be bound without a copy, so that buffer
// must outlive the binding.
void bindAttribute(sqlite3_stmt* s, int i, AttrType type, const QVariant& v, RowBytes* bytes) {
    if (!v.isValid()) {
        sqlite3_bind_null(s, i);
        return;
    }
    switch (type) {
    case AttrType::Int16:
    case AttrType::Int32:
    case AttrType::Int64:
        switch (v.typeId()) {
        case QMetaType::Double:
            sqlite3_bind_double(s, i, v.toDouble());
            return;
        case QMetaType::LongLong:
            sqlite3_bind_int64(s, i, *static_cast<const qlonglong*>(v.constData()));
            return;
        case QMetaType::Int:
            sqlite3_bind_int64(s, i, *static_cast<const int*>(v.constData()));
            return;
        default:
            sqlite3_bind_int64(s, i, v.toLongLong());
            return;
        }
    case AttrType::Bool:
        if (v.typeId() == QMetaType::Bool)
            sqlite3_bind_int(s, i, *static_cast<const bool*>(v.constData()) ? 1 : 0);
        else
            sqlite3_bind_int(s, i, v.toBool() ? 1 : 0);
        return;
    case AttrType::Double:
    case AttrType::Float:
        sqlite3_bind_double(s, i, v.toDouble());
        return;
    case AttrType::Decimal: {
        if (v.typeId() != qMetaTypeId<Decimal>())
            break;
        constexpr qsizetype kMost = 48; // what toChars() may write
        const Decimal& d = *static_cast<const Decimal*>(v.constData());
        // Room is asked for the longest possible result before the length is known, then only what
        // was written is kept: a text of 6 characters takes 6 of the 48 bytes.
        if (char* kept = bytes ? bytes->room(kMost) : nullptr) {
            const int n = d.toChars(kept);
            bytes->keep(n);
            sqlite3_bind_text(s, i, kept, n, SQLITE_STATIC);
            return;
        }
        char buf[kMost];
        const int n = d.toChars(buf);
        sqlite3_bind_text(s, i, buf, n, SQLITE_TRANSIENT);
        return;
    }
    case AttrType::String: {
        if (v.typeId() != QMetaType::QString)
            break;
        const QString& t = *static_cast<const QString*>(v.constData());
        if (!bindAscii(s, i, t, bytes))
            bindUtf16(s, i, t, bytes);
        return;
    }
    case AttrType::Date:
        if (v.typeId() != QMetaType::QDateTime)
            break;
        sqlite3_bind_double(s, i, dates::toStoreSeconds(*static_cast<const QDateTime*>(v.constData())));
        return;
    case AttrType::Binary:
    case AttrType::Value:
        break;
    }
    // Reached by binary and Blob values, and by decimals, strings and dates whose variant holds
    // some other type and needs converting.
    bind(s, i, toStorage(type, v));
}

static QString columnText(sqlite3_stmt* s, int col) {
    // The text is fetched before its length, because sqlite3_column_text() may convert the value
    // and the byte count must be that of the converted form.
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return QString::fromUtf8(t, sqlite3_column_bytes(s, col));
}

// The attribute type decides the result, not the type SQLite reports; only NULL is taken from the
// latter and gives an invalid variant.
QVariant readColumn(sqlite3_stmt* s, int col, AttrType type) {
    const int ct = sqlite3_column_type(s, col);
    if (ct == SQLITE_NULL)
        return {};
    switch (type) {
    case AttrType::Int16:
    case AttrType::Int32:
    case AttrType::Int64:
        return qlonglong(sqlite3_column_int64(s, col));
    case AttrType::Bool:
        return sqlite3_column_int64(s, col) != 0;
    case AttrType::Double:
        return sqlite3_column_double(s, col);
    case AttrType::Float:
        // Narrowing to float and widening again gives the value a float can hold: a stored 0.1
        // reads as about 0.100000001490116.
        return double(float(sqlite3_column_double(s, col)));
    case AttrType::Decimal:
        return QVariant::fromValue(readDecimal(s, col));
    case AttrType::String:
        return columnText(s, col);
    case AttrType::Date:
        return dates::fromStoreSeconds(sqlite3_column_double(s, col));
    case AttrType::Binary:
        // SQLite returns a null pointer for a blob of no length, so an empty blob reads as a null
        // QByteArray inside a valid variant, still different from SQL NULL.
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, col)),
                          sqlite3_column_bytes(s, col));
    case AttrType::Value:
        return QVariant::fromValue(Blob::decode(
            QByteArray(static_cast<const char*>(sqlite3_column_blob(s, col)), sqlite3_column_bytes(s, col))));
    }
    return {};
}

// Decimal text as the store writes it ("-12.50") is short and plain: read it without a QString.
Decimal decimalFromText(const unsigned char* t, int n) {
    // Three attempts, cheapest first: the store's own plain form, then ASCII widened on the stack,
    // then a QString for text that is longer than 64 bytes or not ASCII. A null pointer skips to
    // the last and is parsed as empty text.
    if (t) {
        if (const std::optional<Decimal> plain =
                Decimal::fromStoreText(QByteArrayView(reinterpret_cast<const char*>(t), n)))
            return *plain;
    }
    char16_t buf[64];
    if (t && n <= int(std::size(buf))) {
        bool ascii = true;
        for (int i = 0; i < n && ascii; ++i) {
            ascii = t[i] < 0x80;
            buf[i] = char16_t(t[i]);
        }
        if (ascii)
            return Decimal::fromString(QStringView(buf, n));
    }
    return Decimal::fromString(QString::fromUtf8(reinterpret_cast<const char*>(t), n));
}

// SQLite types each value rather than the column, so an amount may come back as an integer or a
// real as well as text. NULL gives not-a-number here, whereas readColumn() has already returned an
// invalid variant for it.
Decimal readDecimal(sqlite3_stmt* s, int col) {
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
        return Decimal::nan();
    case SQLITE_INTEGER:
        return Decimal::fromInt(sqlite3_column_int64(s, col));
    case SQLITE_FLOAT:
        return Decimal::fromDouble(sqlite3_column_double(s, col));
    default: {
        // Text that is no number reads as an empty amount.
        const unsigned char* t = sqlite3_column_text(s, col);
        return decimalFromText(t, sqlite3_column_bytes(s, col));
    }
    }
}

QVariant readRef(sqlite3_stmt* s, int col, int destEntityNumber) {
    if (sqlite3_column_type(s, col) == SQLITE_NULL)
        return {};
    qint64 pk = sqlite3_column_int64(s, col);
    // Keys start at 1 for this reader: zero or a negative number counts as no reference, like
    // NULL.
    if (pk <= 0)
        return {};
    return QVariant::fromValue(ObjectId{destEntityNumber, pk});
}

// An empty result means SQLite's own comparison is enough. Decimals are stored as text, so they
// need a numeric collation: by bytes "10" would sort before "9". The comparison name matters only
// for strings; a name not listed, such as "abc", gives TFC_616263.
QByteArray collationFor(AttrType type, const QString& comparison) {
    if (type == AttrType::Decimal)
        return "TFDEC";
    if (type != AttrType::String)
        return {};
    if (comparison.isEmpty())
        return "TFSTR";
    if (comparison == u"caseInsensitive")
        return "TFNOCASE";
    if (comparison == u"localized")
        return "TFLOCALIZED";
    if (comparison == u"localizedCaseInsensitive")
        return "TFLOCALIZEDNOCASE";
    if (comparison == u"localizedStandard")
        return "TFSTANDARD";
    // Registered collations are named by a hex form so any name is a safe SQL identifier.
    return "TFC_" + comparison.toUtf8().toHex();
}

// Builds the expressions of a single query. It keeps references to the model and entity and writes
// joins and binds straight into the Query, so all three must outlive it. Aliases belong to that
// query too; a second one needs its own Compiler.
class Compiler {
public:
    Compiler(const Model& m, const EntityDesc& e, Query* q) : m_model(m), m_entity(e), m_q(q) {}

    // Walks the to-one steps from the root table t0 and returns the alias of the last table
    // reached. Joins are keyed by the path so far: "a.b" registers "a." as t1 and "a.b." as t2,
    // and a later "a.c" reuses t1 and adds t3. A prefix is joined before whatever hangs on it, so
    // each ON clause refers to an alias already introduced.
    QByteArray alias(const BoundPath& p) {
        QByteArray a = "t0";
        QByteArray key;
        const EntityDesc* cur = &m_entity;
        for (const PropertyDesc* step : p.toOnes) {
            key += step->name.toUtf8() + '.';
            auto it = m_aliases.find(key);
            QByteArray next;
            const EntityDesc& dest = m_model.entities()[size_t(step->destEntity)];
            if (it == m_aliases.end()) {
                next = "t" + QByteArray::number(m_aliases.size() + 1);
                m_aliases.insert(key, next);
                // LEFT JOIN keeps root rows whose to-one is empty; their columns from the joined
                // table read as NULL, which the comparisons below allow for.
                m_q->joins += " LEFT JOIN " + dest.table + " " + next + " ON " + next + ".Z_PK = " + a + "." +
                              step->column;
            } else {
                next = it.value();
            }
            a = next;
            cur = &dest;
        }
        (void)cur;
        return a;
    }

    // The expression never contains a "?", so callers may repeat it, as the NULL tests do, without
    // pushing a value again.
    QByteArray column(const BoundPath& p) {
        QByteArray a = alias(p);
        if (p.self)
            return a + ".Z_PK";
        if (p.count) {
            const PropertyDesc* rel = p.final;
            const EntityDesc& dest = m_model.entities()[size_t(rel->destEntity)];
            if (rel->manyToMany)
                return "(SELECT COUNT(*) FROM " + rel->joinTable + " WHERE " + rel->joinSelfColumn + " = " +
                       a + ".Z_PK)";
            // For a to-many without a join table, the rows counted are those whose inverse column
            // holds the owner's key. The relationship must therefore have an inverse. If a to-one
            // on the way is empty, the key is NULL, nothing matches and the count is 0.
            const PropertyDesc& inv = dest.properties[size_t(rel->inverseIndex)];
            return "(SELECT COUNT(*) FROM " + dest.table + " WHERE " + inv.column + " = " + a + ".Z_PK)";
        }
        return a + "." + p.final->column;
    }

    // Pushes the value at once, so the returned mark must go into the text after all marks made
    // earlier and before any made later.
    QByteArray param(const BoundPath& p, const QVariant& v) {
        m_q->binds.push_back(p.kind == BoundPath::ObjectRef ? refToStorage(v)
                             : p.kind == BoundPath::Count   ? QVariant(v.toLongLong())
                                                            : toStorage(p.type, v));
        return "?";
    }

    // Predicates use the default comparison of the attribute's type; references and counts are
    // plain integers and need none.
    static QByteArray collate(const BoundPath& p) {
        if (p.kind != BoundPath::Attribute)
            return {};
        QByteArray c = collationFor(p.type, {});
        return c.isEmpty() ? QByteArray() : " COLLATE " + c;
    }

    bool node(const BoundNode& n, QByteArray* out, Error* error) {
        switch (n.kind) {
        case BoundNode::True:
            *out = "1";
            return true;
        case BoundNode::False:
            *out = "0";
            return true;
        case BoundNode::And:
        case BoundNode::Or: {
            QByteArray a, b;
            // The left child is compiled first, and its binds are pushed first, matching the order
            // in which the two texts are joined.
            if (!node(n.children[0], &a, error) || !node(n.children[1], &b, error))
                return false;
            *out = "(" + a + (n.kind == BoundNode::And ? " AND " : " OR ") + b + ")";
            return true;
        }
        case BoundNode::Not: {
            QByteArray a;
            if (!node(n.children[0], &a, error))
                return false;
            // Two-valued like the in-memory form: an unknown inner result counts as false.
            *out = "(NOT coalesce(" + a + ", 0))";
            return true;
        }
        case BoundNode::Compare:
            return compare(n, out, error);
        }
        return false;
    }

    bool compare(const BoundNode& n, QByteArray* out, Error*) {
        const BoundPath& lp = n.lhs.path;
        const QByteArray col = column(lp);
        const QByteArray coll = collate(lp);
        if (n.rhs.isPath) {
            // IS and IS NOT treat NULL as a value: two empty columns are equal, where "=" would
            // give NULL and drop the row. The left side's type supplies the collation.
            const QByteArray rc = column(n.rhs.path);
            switch (n.op) {
            case CmpOp::Eq:
                *out = "(" + col + " IS " + rc + coll + ")";
                break;
            case CmpOp::Ne:
                *out = "(" + col + " IS NOT " + rc + coll + ")";
                break;
            default: {
                const char* o = n.op == CmpOp::Lt   ? " < "
                                : n.op == CmpOp::Le ? " <= "
                                : n.op == CmpOp::Gt ? " > "
                                                    : " >= ";
                *out = "(" + col + o + rc + coll + ")";
            }
            }
            return true;
        }
        // A value marked bad equals nothing, so "not equal" holds for every row and the other
        // operators for none.
        if (n.rhs.bad) {
            *out = n.op == CmpOp::Ne ? "1" : "0";
            return true;
        }
        const QVariant& v = n.rhs.value;
        // The three pushes follow the three marks: operator, options, then the text. The column
        // sits between the second and third mark and takes no bind.
        auto strop = [&](CmpOp op, const QVariant& value) {
            m_q->binds.push_back(qlonglong(int(op)));
            m_q->binds.push_back(qlonglong(n.options));
            m_q->binds.push_back(value.toString());
            return "tf_strop(?, ?, " + col + ", ?)";
        };
        switch (n.op) {
        case CmpOp::Eq:
            if (!v.isValid())
                *out = "(" + col + " IS NULL)";
            else if (n.options)
                *out = strop(CmpOp::Eq, v);
            else if (lp.kind == BoundPath::Attribute && lp.type == AttrType::String)
                // Texts equal under the store's own comparison are equal bytes (both UTF-8), so equality
                // needs no collation and the column's indexes serve it.
                *out = "(" + col + " = " + param(lp, v) + ")";
            else
                *out = "(" + col + " = " + param(lp, v) + coll + ")";
            return true;
        // A row with NULL counts as different from any given value. For "not equal to 5", the rows
        // 5, 7 and NULL yield 7 and NULL; a bare "<>" would lose the last.
        case CmpOp::Ne:
            if (!v.isValid())
                *out = "(" + col + " IS NOT NULL)";
            else if (n.options)
                *out = "(" + col + " IS NULL OR " + strop(CmpOp::Ne, v) + ")";
            else
                *out = "(" + col + " IS NULL OR " + col + " <> " + param(lp, v) + coll + ")";
            return true;
        case CmpOp::Lt:
        case CmpOp::Le:
        case CmpOp::Gt:
        case CmpOp::Ge: {
            if (!v.isValid()) {
                *out = "0";
                return true;
            }
            if (n.options) {
                *out = strop(n.op, v);
                return true;
            }
            const char* o = n.op == CmpOp::Lt   ? " < "
                            : n.op == CmpOp::Le ? " <= "
                            : n.op == CmpOp::Gt ? " > "
                                                : " >= ";
            *out = "(" + col + o + param(lp, v) + coll + ")";
            return true;
        }
        // Both bounds are inclusive. They are built in separate statements because C++ leaves the
        // evaluation order of the operands of "+" open, and swapped binds would turn 1 to 5 into 5
        // to 1, which matches nothing.
        case CmpOp::Between: {
            if (n.rhs.list.size() != 2) {
                *out = "0";
                return true;
            }
            if (n.options) {
                QByteArray a = strop(CmpOp::Ge, n.rhs.list[0]);
                QByteArray b = strop(CmpOp::Le, n.rhs.list[1]);
                *out = "(" + a + " AND " + b + ")";
            } else if (coll.isEmpty()) {
                QByteArray a = param(lp, n.rhs.list[0]);
                QByteArray b = param(lp, n.rhs.list[1]);
                *out = "(" + col + " BETWEEN " + a + " AND " + b + ")";
            } else {
                // With a collation the range is written as two comparisons so that each one names
                // it; after BETWEEN it would attach to the upper bound only.
                QByteArray a = param(lp, n.rhs.list[0]);
                QByteArray b = param(lp, n.rhs.list[1]);
                *out = "(" + col + " >= " + a + coll + " AND " + col + " <= " + b + coll + ")";
            }
            return true;
        }
        case CmpOp::In: {
            if (n.rhs.list.isEmpty()) {
                *out = "0";
                return true;
            }
            // With options each value becomes its own tf_strop call joined by OR, at three binds a
            // value instead of one.
            if (n.options) {
                QByteArray parts;
                for (const QVariant& m : n.rhs.list)
                    parts += (parts.isEmpty() ? "" : " OR ") + strop(CmpOp::Eq, m);
                *out = "(" + parts + ")";
                return true;
            }
            // SQLite takes the collation of IN from its left operand, so it is put on the column
            // and not on the list.
            QByteArray list;
            for (const QVariant& m : n.rhs.list)
                list += (list.isEmpty() ? "" : ", ") + param(lp, m);
            *out = "(" + (coll.isEmpty() ? col : "(" + col + coll + ")") + " IN (" + list + "))";
            return true;
        }
        // The remaining operators have no plain SQL form here and go through tf_strop whether or
        // not options are set. A missing value matches nothing.
        default:
            if (!v.isValid()) {
                *out = "0";
                return true;
            }
            *out = strop(n.op, v);
            return true;
        }
    }

private:
    const Model& m_model;
    const EntityDesc& m_entity;
    Query* m_q;
    QHash<QByteArray, QByteArray> m_aliases;
};

// Reads a result column that column() produced for the same path. The path holds the entity's
// index in the model, while an ObjectId needs its number, hence the lookup.
QVariant readPath(sqlite3_stmt* s, int col, const Model& model, const BoundPath& path) {
    switch (path.kind) {
    case BoundPath::Attribute:
        return readColumn(s, col, path.type);
    case BoundPath::ObjectRef:
        return readRef(s, col, model.entities()[size_t(path.refEntity)].number);
    case BoundPath::Count:
        return qlonglong(sqlite3_column_int64(s, col));
    }
    return {};
}

// Replaces the whole of out, but appends to columnSql without clearing it. On failure out may be
// partly filled and should not be run.
bool compile(const Model& model, const EntityDesc& entity, const BoundPredicate* predicate,
             const std::vector<BoundSort>& sorts, Query* out, Error* error,
             const std::vector<BoundPath>* columns, QList<QByteArray>* columnSql) {
    *out = Query();
    Compiler c(model, entity, out);
    // Columns first: their joins carry no parameters, the predicate's come next in order.
    if (columns && columnSql)
        for (const BoundPath& p : *columns)
            columnSql->push_back(c.column(p));
    // A predicate that is simply true leaves the where text empty instead of writing "1".
    if (predicate && predicate->root().kind != BoundNode::True) {
        if (!c.node(predicate->root(), &out->where, error))
            return false;
    }
    QByteArray order;
    for (const BoundSort& s : sorts) {
        QByteArray col = c.column(s.path);
        QByteArray coll;
        if (s.path.kind == BoundPath::Attribute)
            coll = collationFor(s.path.type, s.comparison);
        order += (order.isEmpty() ? "" : ", ") + col + (coll.isEmpty() ? QByteArray() : " COLLATE " + coll) +
                 (s.ascending ? " ASC" : " DESC");
    }
    // The root key comes last as a tie-breaker, so rows equal under the given sorts still have one
    // fixed order. With no sorts it is the whole order.
    order += QByteArray(order.isEmpty() ? "" : ", ") + "t0.Z_PK ASC";
    out->orderBy = order;
    // SQLite limits the parameters of a statement, so too many are refused here with an error
    // naming the entity. An IN list with options reaches the limit sooner: 10,667 values make
    // 32,001 binds.
    if (out->binds.size() > 32000) {
        setError(error, Error::make(kCocoaErrorDomain, codes::BadRequest,
                                    QStringLiteral("A fetch of %1 names too many values.").arg(entity.name)));
        return false;
    }
    return true;
}

} // namespace store::sql
