#pragma once

#include "records/ByteOrder.h"

#include <QByteArray>
#include <QCborValue>

#include <cstdint>

class QDataStream;

// A byte image of a core record together with the byte order it was written in, so that a reader on any
// processor can flip it into memory order. A value type: copies share the bytes until one of them changes.
class BLOB {
public:
    BLOB() = default;
    explicit BLOB(int32_t byteOrder) : m_byteOrder(byteOrder) {}
    // Takes the data as it is (a null array stands for no data).
    BLOB(int32_t byteOrder, QByteArray data) : m_data(std::move(data)), m_byteOrder(byteOrder) {}
    // Copies the bytes.
    BLOB(const void* bytes, qsizetype length, int32_t byteOrder);

    static BLOB blobWithBytes(const void* bytes, qsizetype length, int32_t byteOrder) {
        return BLOB(bytes, length, byteOrder);
    }
    static BLOB blobWithByteOrder(int32_t byteOrder) { return BLOB(byteOrder); }
    static BLOB blobWithByteOrder(int32_t byteOrder, QByteArray data) {
        return BLOB(byteOrder, std::move(data));
    }
    // Decodes the text form older stores kept binary values in: the order letter, an offset byte, then bytes
    // up to the first 0 (or the end of the input). A null or empty input gives no bytes in byte order 1.
    static BLOB blobWithEncodedBytes(const char* encoded, qsizetype encodedSize);

    // The text form read by blobWithEncodedBytes: no 0 byte after the offset, a terminating 0 at the end.
    // With an offset other than 0 the whole form is a C string.
    QByteArray encodedBytes(uint8_t offset = 1) const;

    const char* bytes() const { return m_data.constData(); }
    qsizetype length() const { return m_data.size(); }
    int32_t byteOrder() const { return m_byteOrder; }
    void setByteOrder(int32_t order) { m_byteOrder = order; }
    const QByteArray& data() const { return m_data; }
    void setData(QByteArray data) { m_data = std::move(data); }

    char byteOrderAsCode() const { return byteOrderToCode(m_byteOrder); }
    void setByteOrderFromCode(char code) { m_byteOrder = codeToByteOrder(code); }
    static int32_t codeToByteOrder(char code);
    static char byteOrderToCode(int32_t order);

    // A value with the same byte order and its own copy of the bytes.
    BLOB deepCopy() const;

    // Keyed archive: a map with "data" (bytes, absent for no data) and "byteOrder" (integer).
    QCborValue toArchive() const;
    // Reads what toArchive writes; false, leaving the value unchanged, when the archive is not of that form.
    // The archive must come from a CBOR parse that met no error (what a failed parse leaves is not readable).
    bool fromArchive(const QCborValue& archive);

    // Equal bytes and byte order.
    bool operator==(const BLOB& other) const {
        return m_byteOrder == other.m_byteOrder && m_data.isNull() == other.m_data.isNull() &&
               m_data == other.m_data;
    }

private:
    QByteArray m_data;
    int32_t m_byteOrder = kByteOrderUnknown;
};

// Sequential archive: the data first, then the byte order as a 32-bit integer. A stream that runs short
// leaves the value unchanged and the stream's status set.
QDataStream& operator<<(QDataStream& out, const BLOB& blob);
QDataStream& operator>>(QDataStream& in, BLOB& blob);
