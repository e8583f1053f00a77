#pragma once
// Value types of the object store: exact decimals, binary values with a byte order, object
// identifiers, store dates and errors.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

namespace store {

// An exact decimal number: a 64-bit mantissa and a power-of-ten scale (0..18), or not-a-number,
// which stands for an empty amount and is kept apart from zero. Equality is numeric
// (1.5 == 1.50); not-a-number equals itself and orders before every number.
class Decimal {
public:
    static constexpr int kMaxScale = 18;

    Decimal() = default; // not-a-number
    Decimal(qint64 mantissa, int scale);
    static Decimal nan() { return Decimal(); }
    static Decimal fromInt(qint64 v) { return Decimal(v, 0); }
    // Reads "[-+]digits[.digits][e[-+]digits]" or "NaN"; anything else fails (ok false, result NaN).
    static Decimal fromString(QStringView text, bool* ok = nullptr);
    // The plain form the store writes ("-1234.50") or "NaN", read straight from 8-bit text as fromString
    // reads it; none for any other text (which fromString then decides).
    static std::optional<Decimal> fromStoreText(QByteArrayView text);
    // A double is taken by its shortest exact text form (0.1 -> 0.1); not finite -> NaN.
    static Decimal fromDouble(double v);

    bool isNaN() const { return m_nan; }
    bool isZero() const { return !m_nan && m_mant == 0; }
    bool isNegative() const { return !m_nan && m_mant < 0; }
    qint64 mantissa() const { return m_mant; }
    int scale() const { return m_scale; }
    double toDouble() const;
    QString toString() const; // keeps the scale: "1.50"; "NaN"
    // The same text into a buffer of at least 48 bytes; answers its length.
    int toChars(char* buf) const;
    Decimal normalized() const; // trailing fraction zeros removed
    Decimal negated() const;
    // Exact sum; an overflow or a NaN operand gives NaN.
    Decimal plus(const Decimal& o) const;

    static int compare(const Decimal& a, const Decimal& b);
    // Equal and written alike: both not-a-number, or the same digits at the same scale (1.5 and 1.50 are
    // equal but not the same form).
    static bool sameForm(const Decimal& a, const Decimal& b) {
        return a.m_nan == b.m_nan && (a.m_nan || (a.m_mant == b.m_mant && a.m_scale == b.m_scale));
    }
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator!=(const Decimal& a, const Decimal& b) { return compare(a, b) != 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }

private:
    qint64 m_mant = 0;
    qint8 m_scale = 0;
    bool m_nan = true;
};
size_t qHash(const Decimal& d, size_t seed = 0);
// |amount| as "#,##0.00", rounded half away from zero; empty for not-a-number (no amount).
QString FormatUnsignedAmount(const Decimal& amount);

// A binary value with a byte-order tag (0 not stated, 1 little-endian, 2 big-endian). It has no
// equality of its own: two values are equal only when they are the same value object.
class Blob {
public:
    Blob() = default;
    Blob(QByteArray bytes, quint8 byteOrder);
    bool isNull() const { return !m_d; }
    QByteArray data() const { return m_d ? m_d->bytes : QByteArray(); }
    const char* bytes() const { return m_d ? m_d->bytes.constData() : nullptr; }
    qsizetype length() const { return m_d ? m_d->bytes.size() : 0; }
    quint8 byteOrder() const { return m_d ? m_d->order : 0; }
    // Stored form: one byte of order, then the bytes.
    QByteArray encoded() const;
    static Blob decode(const QByteArray& stored);
    friend bool operator==(const Blob& a, const Blob& b) { return a.m_d == b.m_d; }
    friend bool operator!=(const Blob& a, const Blob& b) { return a.m_d != b.m_d; }

private:
    struct Data {
        QByteArray bytes;
        quint8 order;
    };
    std::shared_ptr<const Data> m_d;
};

// Identity of a stored object: entity number (Z_ENT), primary key, and whether the key is a
// temporary one given to an object not yet saved (then the key is negative).
struct ObjectId {
    int entity = 0;
    qint64 pk = 0;

    bool isNull() const { return entity == 0; }
    bool isTemporary() const { return pk < 0; }
    friend bool operator==(const ObjectId& a, const ObjectId& b) {
        return a.entity == b.entity && a.pk == b.pk;
    }
    friend bool operator!=(const ObjectId& a, const ObjectId& b) { return !(a == b); }
    friend bool operator<(const ObjectId& a, const ObjectId& b) {
        return a.entity != b.entity ? a.entity < b.entity : a.pk < b.pk;
    }
};
inline size_t qHash(const ObjectId& id, size_t seed = 0) {
    return ::qHash((quint64(quint32(id.entity)) << 48) ^ quint64(id.pk), seed);
}

// Dates are stored as seconds from 2001-01-01 00:00:00 UTC; the distant past (no date) is one
// exact value.
namespace dates {
constexpr double kDistantPastSeconds = -63114076800.0;
QDateTime epoch();
QDateTime distantPast();
bool isDistantPast(const QDateTime& d);
double toStoreSeconds(const QDateTime& d);
QDateTime fromStoreSeconds(double s);
} // namespace dates

// Errors: a domain, a code and details.
inline const QString kCocoaErrorDomain = QStringLiteral("NSCocoaErrorDomain");
inline const QString kSQLiteErrorDomain = QStringLiteral("NSSQLiteErrorDomain");
inline const QString kStoreErrorDomain = QStringLiteral("TallyfoldStoreErrorDomain");
inline const QString kValidationObjectKey = QStringLiteral("NSValidationErrorObject");
inline const QString kValidationKeyKey = QStringLiteral("NSValidationErrorKey");
inline const QString kDetailedErrorsKey = QStringLiteral("NSDetailedErrors");
inline const QString kConflictListKey = QStringLiteral("conflictList");
inline const QString kDescriptionKey = QStringLiteral("NSLocalizedDescription");

namespace codes {
constexpr int UserCancelled = 3072;
constexpr int Validation = 1550;
constexpr int ValidationMultiple = 1560;
constexpr int MissingMandatory = 1570;
constexpr int DeleteDenied = 1600;
constexpr int MergeConflict = 133020;
constexpr int IncompatibleVersion = 134100;
constexpr int FileRead = 256;
constexpr int FileCorrupt = 259;
constexpr int FileWrite = 512;
constexpr int ObjectGone = 133000;
constexpr int BadRequest = 134060;
} // namespace codes

struct Error {
    QString domain;
    int code = 0;
    QVariantMap userInfo;

    Error() = default;
    Error(QString d, int c, QVariantMap info = {})
        : domain(std::move(d)), code(c), userInfo(std::move(info)) {}
    static Error make(QString d, int c, const QString& description) {
        return Error(std::move(d), c, {{kDescriptionKey, description}});
    }
    bool isSet() const { return code != 0 || !domain.isEmpty(); }
    QString description() const;
};

// Sets *out when the caller asked for the error.
inline void setError(Error* out, Error e) {
    if (out)
        *out = std::move(e);
}

} // namespace store

Q_DECLARE_METATYPE(store::Decimal)
Q_DECLARE_METATYPE(store::Blob)
Q_DECLARE_METATYPE(store::ObjectId)
Q_DECLARE_METATYPE(store::Error)
