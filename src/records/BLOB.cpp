/*
 * Holds bytes with a byte-order mark and converts them to and from three forms: an escaped string
 * that ends in a zero byte, a CBOR map and a QDataStream. The escaped form starts with the order
 * code and an offset; after these two bytes, zero occurs only as the terminator. It keeps the
 * order as one letter, while the other two keep its number.
 */
#include "records/BLOB.h"

#include <QCborMap>
#include <QDataStream>

BLOB::BLOB(const void* bytes, qsizetype length, int32_t byteOrder)
    : m_data(length > 0 && bytes != nullptr ? QByteArray(static_cast<const char*>(bytes), length)
                                            : QByteArray()),
      m_byteOrder(byteOrder) {}

int32_t BLOB::codeToByteOrder(char code) {
    switch (code) {
    case 'L':
        return kByteOrderLittle;
    case 'B':
        return kByteOrderBig;
    default:
        return kByteOrderUnknown;
    }
}

char BLOB::byteOrderToCode(int32_t order) {
    switch (order) {
    case kByteOrderLittle:
        return 'L';
    case kByteOrderBig:
        return 'B';
    // Another order number is not kept: it becomes 'U', which codeToByteOrder reads back as
    // kByteOrderUnknown.
    default:
        return 'U';
    }
}

BLOB BLOB::blobWithEncodedBytes(const char* encoded, qsizetype encodedSize) {
    if (encoded == nullptr || encodedSize <= 0) {
        return BLOB(kByteOrderLittle, QByteArray(""));
    }
    const auto* in = reinterpret_cast<const uint8_t*>(encoded);
    const int32_t order = codeToByteOrder(encoded[0]);
    QByteArray out;
    out.reserve(encodedSize);
    if (encodedSize >= 2) {
        const uint8_t offset = in[1];
        for (qsizetype i = 2; i < encodedSize && in[i] != 0; ++i) {
            uint8_t c = in[i];
            if (c == 1) {
                // An escape needs its second byte; a truncated pair ends the value.
                if (i + 1 >= encodedSize || in[i + 1] == 0) {
                    break;
                }
                // Undoes the escape before the offset is added back. With offset 5, the pair 1, 2
                // gives 1 and then the byte 6.
                c = static_cast<uint8_t>(in[++i] - 1);
            }
            out.append(static_cast<char>(static_cast<uint8_t>(offset + c)));
        }
    }
    return BLOB(order, out.isNull() ? QByteArray("") : out);
}

QByteArray BLOB::encodedBytes(uint8_t offset) const {
    QByteArray out;
    // Room for the worst case, in which each byte needs an escape pair, plus the two leading bytes
    // and the terminator.
    out.reserve(2 + m_data.size() * 2 + 1);
    out.append(byteOrderAsCode());
    out.append(static_cast<char>(offset));
    for (char ch : m_data) {
        // The subtraction wraps at 256: with offset 5, byte 3 is stored as 254, and 5 + 254 wraps
        // back to 3 on decoding. Results 0 and 1 are escaped because they mean end and escape.
        const auto c = static_cast<uint8_t>(static_cast<uint8_t>(ch) - offset);
        if (c <= 1) {
            out.append('\x01');
            out.append(static_cast<char>(c + 1));
        } else {
            out.append(static_cast<char>(c));
        }
    }
    out.append('\0');
    return out;
}

BLOB BLOB::deepCopy() const {
    BLOB copy(m_byteOrder);
    if (!m_data.isNull()) {
        // QByteArray shares its buffer on plain assignment; building from pointer and size
        // allocates a separate one. Null data stays null.
        copy.m_data = QByteArray(m_data.constData(), m_data.size());
    }
    return copy;
}

QCborValue BLOB::toArchive() const {
    QCborMap map;
    if (!m_data.isNull()) {
        map.insert(QStringLiteral("data"), m_data);
    }
    map.insert(QStringLiteral("byteOrder"), m_byteOrder);
    return map;
}

bool BLOB::fromArchive(const QCborValue& archive) {
    if (!archive.isMap()) {
        return false;
    }
    const QCborMap map = archive.toMap();
    const QCborValue data = map.value(QStringLiteral("data"));
    const QCborValue order = map.value(QStringLiteral("byteOrder"));
    if (!order.isInteger() || !(data.isByteArray() || data.isUndefined())) {
        return false;
    }
    const qint64 code = order.toInteger();
    // Checked before narrowing to 32 bits. The members are set only after the last check, so a
    // refused archive leaves the blob unchanged.
    if (code < INT32_MIN || code > INT32_MAX) {
        return false;
    }
    m_data = data.isByteArray() ? data.toByteArray() : QByteArray();
    m_byteOrder = static_cast<int32_t>(code);
    return true;
}

QDataStream& operator<<(QDataStream& out, const BLOB& blob) {
    return out << blob.data() << static_cast<qint32>(blob.byteOrder());
}

QDataStream& operator>>(QDataStream& in, BLOB& blob) {
    QByteArray data;
    qint32 order = 0;
    in >> data >> order;
    // A failed read leaves the target as it was; the caller sees the failure in the stream's
    // status.
    if (in.status() == QDataStream::Ok) {
        blob = BLOB(order, std::move(data));
    }
    return in;
}
