// The binary property-list form ("bplist00"): every value once (equal texts, numbers and data share one
// object), references as small as the object count allows.

#include "platform/PropertyList.h"

#include <QDateTime>
#include <QHash>

#include <cstring>
#include <vector>

namespace {

// The top value has depth 0, so a value at depth 512 is still written and one at 513 fails. The
// limit bounds the recursion between add() and collection().
constexpr int kMaxDepth = 512;
// Seconds from 1970-01-01 to the binary form's epoch, 2001-01-01 UTC.
constexpr qint64 kEpoch2001 = 978307200;

// One object of the list: a scalar's encoded bytes, or a collection's references.
struct Object {
    enum class Kind { Scalar, Array, Dict } kind = Kind::Scalar;
    QByteArray bytes;
    std::vector<int> refs; // a dictionary's keys, then its values
};

// Writes the low n bytes of v, highest first: 300 with n 2 gives 01 2C. Higher bytes are dropped,
// so n has to be wide enough for v.
void AppendBE(QByteArray& out, quint64 v, int n) {
    for (int i = n - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

int BytesFor(quint64 v) {
    return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFFull ? 4 : 8;
}

// The marker's low nibble is the width as a power of two: 300 becomes 11 01 2C. A negative number
// takes all eight bytes, because the shorter forms are read as unsigned and -1 in one byte would
// come back as 255.
QByteArray IntegerBytes(qint64 v) {
    QByteArray out;
    const int n = v < 0 ? 8 : BytesFor(quint64(v));
    out.append(char(0x10 | (n == 1 ? 0 : n == 2 ? 1 : n == 4 ? 2 : 3)));
    AppendBE(out, quint64(v), n);
    return out;
}

// A marker with its count: in the low nibble, or 0xF and an integer after it.
void AppendMarker(QByteArray& out, int high, quint64 count) {
    // A nibble of 15 announces the integer, so the largest count held inline is 14: ASCII text of
    // 14 characters starts with 5E, one of 20 with 5F 10 14.
    if (count < 15) {
        out.append(char(high | int(count)));
        return;
    }
    out.append(char(high | 0xF));
    out.append(IntegerBytes(qint64(count)));
}

class BinaryWriter {
public:
    // One failed value, however deep, gives up the whole list. The object table is not cleared
    // afterwards, so a writer serves for one list.
    QByteArray write(const QVariant& value, QString* error) {
        const int top = add(value, 0);
        if (top < 0) {
            if (error)
                *error = m_failure;
            return QByteArray();
        }
        return encode(top);
    }

private:
    int fail(const QString& why) {
        if (m_failure.isEmpty())
            m_failure = why;
        return -1;
    }

    // The key is the encoded value with its marker, so the integer 1 (10 01) and true (09) stay
    // apart. Collections do not come through here and get an object each.
    int scalar(const QByteArray& bytes) {
        if (const auto it = m_unique.constFind(bytes); it != m_unique.cend())
            return *it;
        m_objects.push_back({Object::Kind::Scalar, bytes, {}});
        const int index = int(m_objects.size()) - 1;
        m_unique.insert(bytes, index);
        return index;
    }

    int text(const QString& s) {
        QByteArray out;
        bool ascii = true;
        for (const QChar c : s)
            ascii = ascii && c.unicode() < 0x80;
        // Both forms count UTF-16 units, not bytes: a lone U+00E9 is written 61 00 E9, and a
        // surrogate pair counts as two.
        if (ascii) {
            AppendMarker(out, 0x50, quint64(s.size()));
            out.append(s.toLatin1());
        } else {
            AppendMarker(out, 0x60, quint64(s.size()));
            for (const QChar c : s)
                AppendBE(out, c.unicode(), 2);
        }
        return scalar(out);
    }

    int collection(Object::Kind kind, int depth, const QVariantList& keys, const QVariantList& values) {
        // The slot is taken before the children are added, which makes the top collection object
        // 0. It is kept as an index, and the references are gathered apart, because adding
        // children can move the vector's storage.
        const size_t at = m_objects.size();
        m_objects.push_back({kind, {}, {}});
        std::vector<int> refs;
        for (const QVariantList* part : {&keys, &values})
            for (const QVariant& v : *part) {
                const int ref = add(v, depth + 1);
                if (ref < 0)
                    return -1;
                refs.push_back(ref);
            }
        m_objects[at].refs = std::move(refs);
        return int(at);
    }

    int add(const QVariant& v, int depth) {
        if (depth > kMaxDepth)
            return fail(QStringLiteral("nested too deeply"));
        switch (v.typeId()) {
        case QMetaType::QVariantMap: {
            const QVariantMap map = v.toMap();
            // A reference of the keyed-archive kind.
            if (map.size() == 1 && map.contains(QStringLiteral("CF$UID"))) {
                const qint64 uid = map.value(QStringLiteral("CF$UID")).toLongLong();
                // The range leaves widths of 1, 2 or 4 bytes; the marker holds the width less one,
                // so 300 is written 81 01 2C.
                if (uid < 0 || uid > 0xFFFFFFFFll)
                    return fail(QStringLiteral("a reference out of range"));
                QByteArray out;
                const int n = BytesFor(quint64(uid));
                out.append(char(0x80 | (n - 1)));
                AppendBE(out, quint64(uid), n);
                return scalar(out);
            }
            // keys() and values() of a map come in the same order, so reference i of the first
            // half pairs with reference i of the second.
            QVariantList keys;
            for (const QString& k : map.keys())
                keys.append(k);
            return collection(Object::Kind::Dict, depth, keys, map.values());
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            return collection(Object::Kind::Array, depth, {}, v.toList());
        case QMetaType::QString:
            return text(v.toString());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            return scalar(IntegerBytes(v.toLongLong()));
        case QMetaType::Double:
        case QMetaType::Float: {
            QByteArray out(1, char(0x23));
            const double d = v.toDouble();
            quint64 bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            AppendBE(out, bits, 8);
            return scalar(out);
        }
        case QMetaType::Bool:
            return scalar(QByteArray(1, char(v.toBool() ? 0x09 : 0x08)));
        case QMetaType::QDateTime: {
            QByteArray out(1, char(0x33));
            // Milliseconds survive as a fraction: half a second past the epoch is 0.5, and earlier
            // dates are negative.
            const double d = double(v.toDateTime().toMSecsSinceEpoch()) / 1000.0 - double(kEpoch2001);
            quint64 bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            AppendBE(out, bits, 8);
            return scalar(out);
        }
        case QMetaType::QByteArray: {
            QByteArray out;
            const QByteArray data = v.toByteArray();
            AppendMarker(out, 0x40, quint64(data.size()));
            out.append(data);
            return scalar(out);
        }
        default:
            // An invalid variant also ends here, so a caller has to replace an empty value before
            // writing.
            return fail(QStringLiteral("a value of type %1 has no property-list form").arg(v.typeName()));
        }
    }

    QByteArray encode(int top) const {
        // The largest reference is one less than the object count, so the count's width holds them
        // all.
        const int refSize = BytesFor(quint64(m_objects.size()));
        QByteArray out("bplist00");
        std::vector<quint64> offsets;
        offsets.reserve(m_objects.size());
        for (const Object& o : m_objects) {
            offsets.push_back(quint64(out.size()));
            if (o.kind == Object::Kind::Scalar) {
                out.append(o.bytes);
                continue;
            }
            const bool dict = o.kind == Object::Kind::Dict;
            // A dictionary's count is its pairs, half of its references.
            AppendMarker(out, dict ? 0xD0 : 0xA0, o.refs.size() / (dict ? 2 : 1));
            for (int ref : o.refs)
                AppendBE(out, quint64(ref), refSize);
        }
        // The table follows the last object, so its own offset is the largest and sets the width
        // of the entries.
        const quint64 table = quint64(out.size());
        const int offsetSize = BytesFor(table);
        for (quint64 offset : offsets)
            AppendBE(out, offset, offsetSize);
        // The trailer is 32 bytes: six zeros, the two widths, then object count, top object and
        // table offset. Readers locate it from the end of the data, so nothing may follow it.
        out.append(QByteArray(6, '\0'));
        out.append(char(offsetSize));
        out.append(char(refSize));
        AppendBE(out, m_objects.size(), 8);
        AppendBE(out, quint64(top), 8);
        AppendBE(out, table, 8);
        return out;
    }

    std::vector<Object> m_objects;
    QHash<QByteArray, int> m_unique;
    QString m_failure;
};

} // namespace

QByteArray WriteBinaryPropertyList(const QVariant& value, QString* error) {
    return BinaryWriter().write(value, error);
}
