/*
 * Packs the stored columns of one row into a single allocation made of null bits, an end offset
 * for each column, the columns' bytes, and variants for what is not kept as bytes. A row is read
 * from a SQLite statement, or worked out from values just written, either over a base row or for a
 * new one. These paths fill a PackedRowBuilder column by column in storedProps order, and finish()
 * copies it into a block of the exact size. A worked-out row must equal what read() would give, so
 * a value SQLite may keep differently yields no row. value() and unpack() turn columns back into
 * variants.
 */
#include "store/PackedRow.h"

#include "store/StoreSql.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace store {

using packed::kTextBytes;
using packed::kTextHeld;

namespace {

// Shares the byte with the scale, so no real scale may be 255.
constexpr uint8_t kDecimalNaN = 0xFF; // in place of a decimal's scale
// Short text is kept as its bytes (the usual "0.00$", a memo) and made into a string when read; longer
// text is held as the string it read as.
constexpr int kMaxTextBytes = 22;
constexpr size_t kMaxData = 0xFFFF;                  // end offsets are at most 16 bits
// The marker byte and 22 bytes of text. The other forms stay below that: 8 bytes for a number, 9
// for a decimal, 3 for a held text.
constexpr size_t kMaxColumnData = 1 + kMaxTextBytes; // the most bytes one column keeps

// One bit a column, rounded up: 9 columns take 2 bytes.
size_t nullBytes(size_t columns) {
    return (columns + 7) / 8;
}

// The text is asked for first, since that call may convert the value, and the byte count then
// belongs to the converted UTF-8.
QString textOf(sqlite3_value* v) {
    const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(t, sqlite3_value_bytes(v));
}

QByteArray bytesOf(sqlite3_value* v) {
    const char* b = static_cast<const char*>(sqlite3_value_blob(v));
    return QByteArray(b, sqlite3_value_bytes(v));
}

const QString& emptyText() {
    // Empty text reads as an empty, not a null, string.
    static const QString empty = QString::fromUtf8("", 0);
    return empty;
}

} // namespace

// The parts of a row as they are gathered, column by column.
struct PackedRowBuilder {
    // Column c lies in `data` from ends[c - 1], or 0 for the first, up to ends[c]. Nulls, zeros
    // and empty texts all take no bytes, so only the bit in `nulls` tells a null from the other
    // two.
    QVarLengthArray<uint8_t, 1024> data;
    QVarLengthArray<uint8_t, 32> nulls;
    QVarLengthArray<uint16_t, 256> ends;
    QVarLengthArray<QVariant, 8> held;

    explicit PackedRowBuilder(size_t columns) { nulls.resize(qsizetype(nullBytes(columns)), 0); }
    void setNull(size_t col) { nulls[qsizetype(col / 8)] |= uint8_t(1u << (col % 8)); }
    // Must follow each column, null ones included, or every later column would be read from the
    // wrong place.
    void endColumn() { ends.push_back(uint16_t(data.size())); }
    // Little-endian, without the bytes that only repeat the sign. 127 and -128 need 8 bits and
    // take one byte; 128 needs 9 and takes two; 0 takes none. A reader has to extend the sign from
    // the last byte.
    void putInt(int64_t v) {
        if (v == 0)
            return;
        // The bits the value needs with its sign, in whole bytes.
        const int bits = 65 - std::countl_zero(uint64_t(v ^ (v >> 63)));
        const int n = (bits + 7) / 8;
        uint8_t b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = uint8_t(uint64_t(v) >> (8 * i));
        data.append(b, n);
    }
    // A whole number below 2^55 takes at most seven bytes as an integer, so a length of eight
    // always means the raw double. 3.0 takes one byte and 0.5 takes eight. -0.0, NaN and the
    // infinities are kept raw, as the integer form would lose them.
    void putReal(double d) {
        if (d == 0.0 && !std::signbit(d))
            return;
        if (d != 0.0 && d == std::trunc(d) && std::fabs(d) < 0x1p55) {
            putInt(int64_t(d)); // seven bytes at most
            return;
        }
        const qsizetype at = data.size();
        data.resize(at + qsizetype(sizeof d));
        std::memcpy(data.data() + at, &d, sizeof d);
    }
    // The scale keeps trailing zeros: mantissa 1250 with scale 2, that is 12.50, becomes 02 E2 04.
    // A zero still has its scale byte, so 0.00 stays distinct from 0.
    void putDecimal(const Decimal& d) {
        if (d.isNaN()) {
            data.push_back(kDecimalNaN);
            return;
        }
        data.push_back(uint8_t(d.scale()));
        putInt(d.mantissa());
    }
    void putText(const unsigned char* t, int n) {
        data.push_back(kTextBytes);
        data.append(t, n);
    }
    // The held value's number, in one or two bytes.
    void putHeld(QVariant v) {
        // The low byte comes first: number 5 is 05, number 300 is 2C 01. The reader tells the two
        // by the column's length.
        const qsizetype i = held.size();
        held.push_back(std::move(v));
        data.push_back(uint8_t(i));
        if (i > 0xFF)
            data.push_back(uint8_t(i >> 8));
    }
};

namespace {

// The row's columns are read as values under the connection's lock, as sqlite3_column_* would take
// it for each of them.
struct ConnectionLock {
    sqlite3_mutex* m;
    // SQLite's own mutex for the connection is recursive, so the sqlite3 calls made under it may
    // take it again. In a threading mode without mutexes it is null, and entering and leaving do
    // nothing.
    explicit ConnectionLock(sqlite3_stmt* s) : m(sqlite3_db_mutex(sqlite3_db_handle(s))) {
        sqlite3_mutex_enter(m);
    }
    ~ConnectionLock() { sqlite3_mutex_leave(m); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;
};

// A real number SQLite keeps as bound and reads back the same: not NaN (kept as null), not -0 (kept as
// the integer 0), not an infinity.
bool keptAsBound(double d) {
    return std::isfinite(d) && !(d == 0.0 && std::signbit(d));
}

// The written values by column; false when one is not a stored property.
bool writtenByColumn(const EntityDesc& e, std::span<const PackedRow::Written> written,
                     QVarLengthArray<const QVariant*, 128>& byColumn) {
    // A null pointer means the column was not written; a pointer to an invalid variant means null
    // was written. The pointers refer to the caller's values, which must live until the row is
    // built. If a property is named twice, the last one counts.
    byColumn.resize(qsizetype(e.storedProps.size()));
    std::fill(byColumn.begin(), byColumn.end(), nullptr);
    for (const PackedRow::Written& w : written) {
        const PropertyDesc& p = e.properties[size_t(w.prop)];
        if (!p.isStored())
            return false;
        byColumn[p.columnIndex] = w.value;
    }
    return true;
}

// What a row's column reads back as after the value was bound to it (see sql::bindAttribute, and the
// column types the store makes: integers, reals, text, a number for dates), packed as read() packs it;
// false where the store may keep it in another form.
Q_ALWAYS_INLINE bool putWritten(PackedRowBuilder& b, size_t col, const PropertyDesc& p, const QVariant& v) {
    if (!v.isValid()) {
        b.setNull(col);
        return true;
    }
    // A to-one is expected as the bare integer key that is bound. A key of 0 or less becomes null,
    // as read() makes it.
    if (p.isToOne()) {
        if (v.typeId() != QMetaType::LongLong)
            return false;
        if (const qint64 pk = v.toLongLong(); pk > 0)
            b.putInt(pk);
        else
            b.setNull(col);
        return true;
    }
    switch (p.type) {
    case AttrType::Int16:
    case AttrType::Int32:
    case AttrType::Int64:
        if (v.typeId() == QMetaType::Double)
            return false; // a real in an integer column
        b.putInt(v.toLongLong());
        return true;
    case AttrType::Bool:
        b.putInt(v.toBool() ? 1 : 0);
        return true;
    case AttrType::Double:
    case AttrType::Float: {
        const double d = v.toDouble();
        if (!keptAsBound(d))
            return false;
        // A Float is narrowed exactly as read() narrows it, so that 0.1 gives the same double
        // either way.
        b.putReal(p.type == AttrType::Float ? double(float(d)) : d);
        return true;
    }
    case AttrType::Date: {
        if (v.typeId() != QMetaType::QDateTime)
            return false;
        const double d = dates::toStoreSeconds(*static_cast<const QDateTime*>(v.constData()));
        if (!keptAsBound(d))
            return false;
        b.putReal(d);
        return true;
    }
    case AttrType::Decimal: {
        if (v.typeId() != qMetaTypeId<Decimal>())
            return false;
        // Goes through the text and back, so that mantissa and scale are those read() would parse
        // from the column rather than those of the value in memory.
        char buf[48];
        const int n = static_cast<const Decimal*>(v.constData())->toChars(buf);
        b.putDecimal(sql::decimalFromText(reinterpret_cast<const unsigned char*>(buf), n));
        return true;
    }
    case AttrType::String: {
        if (v.typeId() != QMetaType::QString)
            return false;
        const QString& t = *static_cast<const QString*>(v.constData());
        if (!QStringView(t).isValidUtf16())
            return false; // converted by SQLite in a way of its own
        const QByteArray u = t.toUtf8();
        // The limit counts UTF-8 bytes, not characters: 12 letters of two bytes each make 24 and
        // are held as a string. Empty text adds nothing and leaves the null bit clear.
        if (u.size() > kMaxTextBytes) {
            b.data.push_back(kTextHeld);
            b.putHeld(t);
        } else if (!u.isEmpty()) {
            b.putText(reinterpret_cast<const unsigned char*>(u.constData()), int(u.size()));
        }
        return true;
    }
    // A written blob is not predicted; only a null one, handled at the top, gets through.
    case AttrType::Binary:
    case AttrType::Value:
        return false;
    }
    return false;
}

} // namespace

// Guards the 16-bit end offsets with the worst case of 23 bytes a column: 2849 columns make 65527
// and fit, 2850 make 65550 and do not.
bool PackedRow::fits(const EntityDesc& e) {
    return e.storedProps.size() * kMaxColumnData <= kMaxData;
}

// The held variants were built in place in the row's extra storage, so no member destructor
// reaches them.
PackedRow::~PackedRow() {
    QVariant* h = held();
    for (uint16_t i = 0; i < m_held; ++i)
        h[i].~QVariant();
}

// The last end offset equals the data's size and is the largest, so that size settles the width
// for all: 255 bytes of data need one byte an offset, 256 need two.
std::unique_ptr<PackedRow> PackedRow::finish(PackedRowBuilder& b, size_t columns) {
    const bool wide = b.data.size() > 0xFF;
    const size_t endBytes = columns * (wide ? 2 : 1);
    const size_t extra =
        size_t(b.held.size()) * sizeof(QVariant) + size_t(b.nulls.size()) + endBytes + size_t(b.data.size());
    std::unique_ptr<PackedRow> r(new (Extra{extra}) PackedRow);
    r->m_columns = uint16_t(columns);
    r->m_wideEnds = wide;
    // The variants are moved out of the builder, which is spent afterwards. m_held rises with each
    // one built, so the destructor destroys just those that exist.
    for (QVariant& v : b.held) {
        new (r->held() + r->m_held) QVariant(std::move(v));
        ++r->m_held;
    }
    uint8_t* out = const_cast<uint8_t*>(r->bytes());
    std::memcpy(out, b.nulls.data(), size_t(b.nulls.size()));
    out += b.nulls.size();
    for (uint16_t end : b.ends) {
        *out++ = uint8_t(end);
        if (wide)
            *out++ = uint8_t(end >> 8);
    }
    if (!b.data.isEmpty())
        std::memcpy(out, b.data.data(), size_t(b.data.size()));
    return r;
}

// The statement must stand on a row and give the columns in storedProps order from `firstCol` on.
// The entity has to pass fits(), which is not tested here.
std::unique_ptr<PackedRow> PackedRow::read(const EntityDesc& e, sqlite3_stmt* s, int firstCol) {
    const size_t columns = e.storedProps.size();
    PackedRowBuilder b(columns);
    {
        ConnectionLock lock(s);
        int col = firstCol;
        for (size_t i = 0; i < columns; ++i, ++col) {
            const PropertyDesc& p = e.properties[size_t(e.storedProps[i])];
            sqlite3_value* v = sqlite3_column_value(s, col);
            // Asked before any conversion, because SQLite leaves the type undefined once a value
            // has been converted.
            const int ct = sqlite3_value_type(v);
            if (ct == SQLITE_NULL) {
                b.setNull(i);
            } else if (p.isToOne()) {
                const qint64 pk = sqlite3_value_int64(v);
                if (pk <= 0)
                    b.setNull(i);
                else
                    b.putInt(pk);
            } else {
                switch (p.type) {
                case AttrType::Int16:
                case AttrType::Int32:
                case AttrType::Int64:
                    b.putInt(sqlite3_value_int64(v));
                    break;
                case AttrType::Bool:
                    b.putInt(sqlite3_value_int64(v) != 0 ? 1 : 0);
                    break;
                case AttrType::Double:
                case AttrType::Date:
                    b.putReal(sqlite3_value_double(v));
                    break;
                case AttrType::Float:
                    b.putReal(double(float(sqlite3_value_double(v))));
                    break;
                case AttrType::Decimal:
                    // Follows how SQLite stored the number, not the declared column type, so a
                    // decimal kept as an integer or a real reads as well as one kept as text.
                    b.putDecimal(ct == SQLITE_INTEGER ? Decimal::fromInt(sqlite3_value_int64(v))
                                 : ct == SQLITE_FLOAT
                                     ? Decimal::fromDouble(sqlite3_value_double(v))
                                     : sql::decimalFromText(sqlite3_value_text(v), sqlite3_value_bytes(v)));
                    break;
                case AttrType::String: {
                    // Empty text keeps no bytes; what is not text (a zero-length blob reads as a null
                    // string) is held as read.
                    const unsigned char* t = ct == SQLITE_TEXT ? sqlite3_value_text(v) : nullptr;
                    const int n = t ? sqlite3_value_bytes(v) : -1;
                    if (n > kMaxTextBytes || n < 0) {
                        b.data.push_back(kTextHeld);
                        b.putHeld(textOf(v));
                    } else if (n > 0) {
                        b.putText(t, n);
                    }
                    break;
                }
                case AttrType::Binary:
                    b.putHeld(bytesOf(v));
                    break;
                case AttrType::Value:
                    b.putHeld(QVariant::fromValue(Blob::decode(bytesOf(v))));
                    break;
                }
            }
            b.endColumn();
        }
    }
    return finish(b, columns);
}

// Gives null where the result cannot be foretold: another column count, a property that is not
// stored, or a value putWritten() refuses. `base` is not changed in any case.
std::unique_ptr<PackedRow> PackedRow::afterWrite(const EntityDesc& e, const PackedRow& base,
                                                 std::span<const Written> written) {
    const size_t columns = e.storedProps.size();
    if (base.m_columns != columns)
        return nullptr;
    QVarLengthArray<const QVariant*, 128> byColumn;
    if (!writtenByColumn(e, written, byColumn))
        return nullptr;
    PackedRowBuilder b(columns);
    const uint8_t* nulls = base.bytes();
    // Starts from the base's null bits, so columns that are only copied need no look at them.
    std::memcpy(b.nulls.data(), nulls, size_t(b.nulls.size()));
    // The held values keep their numbers, so that the columns kept are copied as they are; value objects
    // are made anew, as a read makes them.
    for (uint16_t h = 0; h < base.m_held; ++h) {
        const QVariant& v = base.held()[h];
        b.held.push_back(v.typeId() == qMetaTypeId<Blob>()
                             ? QVariant::fromValue(Blob::decode(v.value<Blob>().encoded()))
                             : v);
    }
    const uint8_t* ends = nulls + nullBytes(columns);
    const uint8_t* data = ends + columns * (base.m_wideEnds ? 2 : 1);
    const auto endOf = [&](size_t c) {
        return base.m_wideEnds ? int(ends[2 * c]) | int(ends[2 * c + 1]) << 8 : int(ends[c]);
    };
    // Columns [from, to) of the base, their bytes copied at once.
    const auto copy = [&](size_t from, size_t to) {
        if (from >= to)
            return;
        // With base ends 2, 5, 6 and column 1 rewritten in one byte, the new data is 3 bytes long
        // when column 2 is copied. The shift is 3 - 5 = -2, and its end moves from 6 to 4.
        const int begin = from == 0 ? 0 : endOf(from - 1);
        const int shift = int(b.data.size()) - begin;
        b.data.append(data + begin, endOf(to - 1) - begin);
        for (size_t c = from; c < to; ++c)
            b.ends.push_back(uint16_t(endOf(c) + shift));
    };
    // First column not yet carried over. Unwritten columns gather into a run that is copied when
    // the next written one, or the end of the row, is reached.
    size_t kept = 0;
    for (size_t i = 0; i < columns; ++i) {
        const QVariant* v = byColumn[qsizetype(i)];
        if (!v)
            continue;
        copy(kept, i);
        kept = i + 1;
        const PropertyDesc& p = e.properties[size_t(e.storedProps[i])];
        // A held value the write replaced is let go.
        const uint8_t* d = nullptr;
        int len = 0;
        // A to-one is left out because its bytes are a key, not the number of a held value.
        if (base.column(int(i), &d, &len) && len > 0 && !p.isToOne() &&
            ((p.type == AttrType::String && d[0] == kTextHeld) || p.type == AttrType::Binary ||
             p.type == AttrType::Value)) {
            const bool text = p.type == AttrType::String;
            const uint8_t* at = text ? d + 1 : d;
            const int n = text ? len - 1 : len;
            const size_t h = n > 1 ? size_t(at[0]) | size_t(at[1]) << 8 : size_t(at[0]);
            // The slot is emptied, not removed: removing it would renumber the values after it, to
            // which copied columns still point.
            if (n > 0 && h < base.m_held)
                b.held[qsizetype(h)] = QVariant();
        }
        // putWritten() only ever sets the bit. Without this, a column that was null would go on
        // reading as null after a value was written.
        b.nulls[qsizetype(i / 8)] &= uint8_t(~(1u << (i % 8)));
        if (!putWritten(b, i, p, *v))
            return nullptr;
        b.endColumn();
    }
    copy(kept, columns);
    return finish(b, columns);
}

std::unique_ptr<PackedRow> PackedRow::afterInsert(const EntityDesc& e, std::span<const Written> written) {
    const size_t columns = e.storedProps.size();
    if (!fits(e))
        return nullptr;
    QVarLengthArray<const QVariant*, 128> byColumn;
    if (!writtenByColumn(e, written, byColumn))
        return nullptr;
    PackedRowBuilder b(columns);
    for (size_t i = 0; i < columns; ++i) {
        const QVariant* v = byColumn[qsizetype(i)];
        // Every stored column has to be among the written ones, an unset one as an invalid
        // variant; for a column left out, what the store put there is not known.
        if (!v || !putWritten(b, i, e.properties[size_t(e.storedProps[i])], *v))
            return nullptr;
        b.endColumn();
    }
    return finish(b, columns);
}

// False means null; a column holding NaN answers true with a NaN.
bool PackedRow::decimalAt(const PropertyDesc& p, Decimal* out) const {
    const uint8_t* d = nullptr;
    int len = 0;
    if (!column(p.columnIndex, &d, &len))
        return false;
    *out = len == 0 || d[0] == kDecimalNaN ? Decimal::nan() : Decimal(readInt(d + 1, len - 1), d[0]);
    return true;
}

QVariant PackedRow::value(const Model& model, const PropertyDesc& p) const {
    const uint8_t* d = nullptr;
    int len = 0;
    if (!column(p.columnIndex, &d, &len))
        return {};
    // Only the key is in the row; the entity number comes from the destination entity in the
    // model.
    if (p.isToOne())
        return QVariant::fromValue(ObjectId{model.entities()[size_t(p.destEntity)].number, readInt(d, len)});
    switch (p.type) {
    case AttrType::Int16:
    case AttrType::Int32:
    case AttrType::Int64:
        return qlonglong(readInt(d, len));
    case AttrType::Bool:
        return readInt(d, len) != 0;
    case AttrType::Double:
    case AttrType::Float:
        return readReal(d, len);
    case AttrType::Date:
        return dates::fromStoreSeconds(readReal(d, len));
    case AttrType::Decimal: {
        Decimal n;
        decimalAt(p, &n);
        return QVariant::fromValue(n);
    }
    case AttrType::String:
        // No bytes and no null bit is the empty text. It must not come back as none, which value()
        // gives for a null column.
        if (len == 0)
            return emptyText();
        if (d[0] == kTextBytes)
            return QString::fromUtf8(reinterpret_cast<const char*>(d + 1), len - 1);
        // Past the marker, a held text is found by its number just as a blob is, so it goes on
        // into that case.
        ++d;
        --len;
        [[fallthrough]];
    case AttrType::Binary:
    case AttrType::Value: {
        const size_t i = len > 1 ? size_t(d[0]) | size_t(d[1]) << 8 : size_t(d[0]);
        return len > 0 && i < m_held ? held()[i] : QVariant();
    }
    }
    return {};
}

// Indexed by property, not by stored column, and with a place for every property: to-manys stay
// none and transient attributes get their default. Whatever `out` held before is lost.
void PackedRow::unpack(const Model& model, const EntityDesc& e, std::vector<QVariant>& out) const {
    out.assign(e.properties.size(), QVariant());
    for (const PropertyDesc& p : e.properties) {
        if (p.isStored())
            out[size_t(p.index)] = value(model, p);
        else if (p.isAttribute())
            out[size_t(p.index)] = p.defaultValue;
    }
}

} // namespace store
