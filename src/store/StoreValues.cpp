/*
 * Converts decimals, tagged binary values, dates and errors between their in-memory types and the
 * text, bytes or seconds used outside them. Decimal text is tried first by plainDecimal;
 * fromStoreText adds only "NaN" to that, while fromString goes on to exponents and surplus zeros,
 * and fromDouble feeds it. Sums and comparisons bring both sides to one scale in 128 bits first.
 * Numerically equal decimals must also hash alike, so compare, normalized and qHash have to change
 * together.
 */
#include "store/StoreValues.h"

#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace store {

namespace {
// Exact intermediate products of two scaled mantissas.
__extension__ typedef __int128 Wide;

// The index runs from 0 to 18, the range the constructor allows for a scale, so the difference of
// two scales fits as well.
constexpr qint64 kPow10[19] = {1LL,
                               10LL,
                               100LL,
                               1000LL,
                               10000LL,
                               100000LL,
                               1000000LL,
                               10000000LL,
                               100000000LL,
                               1000000000LL,
                               10000000000LL,
                               100000000000LL,
                               1000000000000LL,
                               10000000000000LL,
                               100000000000000LL,
                               1000000000000000LL,
                               10000000000000000LL,
                               100000000000000000LL,
                               1000000000000000000LL};

// The scale asked for must not be below d's own, or the index turns negative; callers pass the
// larger of two scales. A 64-bit mantissa times 10^18 stays under 10^37, so even the sum of two
// such products fits.
Wide scaledTo(const Decimal& d, int scale) {
    return static_cast<Wide>(d.mantissa()) * kPow10[scale - d.scale()];
}
} // namespace

Decimal::Decimal(qint64 mantissa, int scale) : m_mant(mantissa), m_scale(qint8(scale)), m_nan(false) {
    // Tested on the int, since m_scale is already narrowed to 8 bits and could look valid: 256
    // would have become 0.
    if (scale < 0 || scale > kMaxScale) {
        m_mant = 0;
        m_scale = 0;
        m_nan = true;
    }
}

namespace {

// The plain form the store writes ("-1234.50") gives the same result without the digit string; none for
// any other text.
template <class Char>
std::optional<Decimal> plainDecimal(const Char* t, qsizetype n) {
    qsizetype i = 0;
    const bool neg = n > 0 && t[0] == '-';
    if (neg || (n > 0 && t[0] == '+'))
        ++i;
    qint64 m = 0;
    int significant = 0, frac = 0;
    bool point = false, any = false;
    for (; i < n; ++i) {
        const auto c = char16_t(t[i]);
        if (c >= u'0' && c <= u'9') {
            any = true;
            if (point)
                ++frac;
            // Counting starts at the first nonzero digit. With at most 18 of them m stays below
            // 10^18 and can't overflow. "-0.05" has one significant and two fraction digits and
            // ends as mantissa -5 at scale 2.
            if ((m != 0 || c != u'0') && ++significant > 18)
                return std::nullopt;
            m = m * 10 + (c - u'0');
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or point has no digit and is turned down. So is a fraction that is too long,
    // though fromString may still take it when the surplus is zeros.
    if (!any || frac > Decimal::kMaxScale)
        return std::nullopt;
    return Decimal(neg ? -m : m, frac);
}

} // namespace

std::optional<Decimal> Decimal::fromStoreText(QByteArrayView text) {
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    if (std::optional<Decimal> plain = plainDecimal(t, text.size()))
        return plain;
    // Setting bit 0x20 folds ASCII capitals to small letters. The result is an optional that holds
    // not-a-number, which differs from the empty one below that says the text was not read.
    if (text.size() == 3 && (t[0] | 0x20) == 'n' && (t[1] | 0x20) == 'a' && (t[2] | 0x20) == 'n')
        return Decimal();
    return std::nullopt;
}

Decimal Decimal::fromString(QStringView text, bool* ok) {
    auto fail = [&] {
        if (ok)
            *ok = false;
        return Decimal();
    };
    QStringView t = text.trimmed();
    if (const std::optional<Decimal> plain = plainDecimal(t.utf16(), t.size())) {
        if (ok)
            *ok = true;
        return *plain;
    }
    if (t.compare(u"nan", Qt::CaseInsensitive) == 0) {
        if (ok)
            *ok = true;
        return Decimal();
    }
    qsizetype i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        neg = t[i] == u'-';
        ++i;
    }
    QString digits;
    int fracDigits = 0;
    bool seenPoint = false, any = false;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            digits += c;
            any = true;
            if (seenPoint)
                ++fracDigits;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!any)
        return fail();
    int exponent = 0;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool eneg = false;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
            eneg = t[i] == u'-';
            ++i;
        }
        bool edig = false;
        for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
            exponent = exponent * 10 + (t[i].unicode() - u'0');
            edig = true;
            // Keeps the int from overflowing and bounds the zeros appended below. The sign is
            // applied later, so "1e-401" fails as well.
            if (exponent > 400)
                return fail();
        }
        if (!edig)
            return fail();
        if (eneg)
            exponent = -exponent;
    }
    if (i != t.size())
        return fail();
    // "1.5e3" arrives as digits "15", one fraction digit and exponent 3, so the scale is -2 and
    // two appended zeros make it 1500 at scale 0.
    int scale = fracDigits - exponent;
    // Positive exponents become trailing zeros; fraction zeros beyond the limit are dropped.
    while (scale < 0) {
        digits += u'0';
        ++scale;
    }
    while (scale > kMaxScale && digits.endsWith(u'0')) {
        digits.chop(1);
        --scale;
    }
    // Only zeros were dropped, so nothing is rounded: "1e-19" fails here.
    if (scale > kMaxScale)
        return fail();
    // Leading zeros do not count against the 18 digits.
    qsizetype lead = 0;
    while (lead < digits.size() - 1 && digits[lead] == u'0')
        ++lead;
    digits = digits.mid(lead);
    if (digits.size() > 18)
        return fail();
    qint64 m = digits.toLongLong();
    if (ok)
        *ok = true;
    return Decimal(neg ? -m : m, scale);
}

Decimal Decimal::fromDouble(double v) {
    if (!std::isfinite(v))
        return Decimal();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    // Prefer the shortest form that reads back as the same double.
    for (int prec = 1; prec <= 17; ++prec) {
        char b2[64];
        std::snprintf(b2, sizeof b2, "%.*g", prec, v);
        // 0.1 already matches at one digit. The text may carry an exponent: 1e+20 needs 21 digits,
        // so fromString fails and this finite double gives not-a-number.
        if (std::strtod(b2, nullptr) == v) {
            std::snprintf(buf, sizeof buf, "%s", b2);
            break;
        }
    }
    return fromString(QString::fromLatin1(buf));
}

double Decimal::toDouble() const {
    if (m_nan)
        return std::numeric_limits<double>::quiet_NaN();
    // Reading the text rounds once; converting a long mantissa and then dividing could round
    // twice.
    return toString().toDouble();
}

// Must give the same text as toString. No terminating zero is written, so the caller relies on the
// length.
int Decimal::toChars(char* buf) const {
    if (m_nan) {
        std::memcpy(buf, "NaN", 3);
        return 3;
    }
    // Negated as unsigned, because the smallest qint64 has no positive counterpart.
    quint64 mag = m_mant < 0 ? quint64(0) - quint64(m_mant) : quint64(m_mant);
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + mag % 10);
        mag /= 10;
    } while (mag);
    // Digits are held lowest first. Padding until they outnumber the scale puts one before the
    // point: mantissa 5 at scale 2 becomes "0.05".
    while (n <= m_scale)
        digits[n++] = '0';
    int len = 0;
    if (m_mant < 0)
        buf[len++] = '-';
    for (int i = n - 1; i >= 0; --i) {
        buf[len++] = digits[i];
        if (i == m_scale && m_scale > 0)
            buf[len++] = '.';
    }
    return len;
}

QString Decimal::toString() const {
    if (m_nan)
        return QStringLiteral("NaN");
    quint64 mag = m_mant < 0 ? quint64(0) - quint64(m_mant) : quint64(m_mant);
    QString digits = QString::number(mag);
    if (m_scale > 0) {
        if (digits.size() <= m_scale)
            digits = QString(m_scale - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - m_scale, u'.');
    }
    if (m_mant < 0)
        digits.prepend(u'-');
    return digits;
}

Decimal Decimal::normalized() const {
    if (m_nan)
        return *this;
    qint64 m = m_mant;
    int s = m_scale;
    // Zero loses its whole scale too, so 0.00 and 0 end in one form.
    while (s > 0 && m % 10 == 0) {
        m /= 10;
        --s;
    }
    return Decimal(m, s);
}

Decimal Decimal::negated() const {
    if (m_nan || m_mant == std::numeric_limits<qint64>::min())
        return m_nan ? *this : Decimal();
    return Decimal(-m_mant, m_scale);
}

Decimal Decimal::plus(const Decimal& o) const {
    if (m_nan || o.m_nan)
        return Decimal();
    int s = std::max<int>(m_scale, o.m_scale);
    Wide sum = scaledTo(*this, s) + scaledTo(o, s);
    // Scale is given up only while the sum doesn't fit and ends in zero, so 1.50 + 1.50 stays
    // 3.00. Two mantissas of 5 * 10^18 at scale 1 make 10^19, which becomes 10^18 at scale 0.
    while (s > 0 && (sum > std::numeric_limits<qint64>::max() || sum < std::numeric_limits<qint64>::min()) &&
           sum % 10 == 0) {
        sum /= 10;
        --s;
    }
    if (sum > std::numeric_limits<qint64>::max() || sum < std::numeric_limits<qint64>::min())
        return Decimal();
    return Decimal(qint64(sum), s);
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
    if (a.m_nan || b.m_nan)
        return a.m_nan == b.m_nan ? 0 : (a.m_nan ? -1 : 1);
    int s = std::max<int>(a.m_scale, b.m_scale);
    Wide x = scaledTo(a, s), y = scaledTo(b, s);
    return x < y ? -1 : (x > y ? 1 : 0);
}

size_t qHash(const Decimal& d, size_t seed) {
    if (d.isNaN())
        return ::qHash(quint64(0x7ff8), seed);
    // 1.5 and 1.50 compare equal, so both are hashed as mantissa 15 at scale 1.
    Decimal n = d.normalized();
    return ::qHash(n.mantissa(), seed) ^ ::qHash(n.scale(), seed + 1);
}

QString FormatUnsignedAmount(const Decimal& amount) {
    if (amount.isNaN())
        return QString();
    // Cents, half away from zero, from the exact mantissa.
    qint64 m = amount.mantissa() < 0 ? -amount.mantissa() : amount.mantissa();
    int scale = amount.scale();
    for (; scale < 2; ++scale)
        m *= 10;
    for (; scale > 3; --scale)
        m /= 10; // only the third decimal decides the rounding
    // 1.005 has mantissa 1005, and (1005 + 5) / 10 gives 101 cents. 1.0049 was first cut to 1004
    // and gives 100.
    if (scale == 3)
        m = (m + 5) / 10;
    QString whole = QString::number(m / 100);
    // Works from the right, so earlier commas don't shift later positions: 1234567 becomes
    // 1234,567 and then 1,234,567.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    return QStringLiteral("%1.%2").arg(whole).arg(m % 100, 2, 10, QChar(u'0'));
}

// Allocates a new shared block, and equality compares that pointer. Copies of a Blob are equal,
// but two built from the same bytes are not.
Blob::Blob(QByteArray bytes, quint8 byteOrder)
    : m_d(std::make_shared<Data>(Data{std::move(bytes), byteOrder})) {}

QByteArray Blob::encoded() const {
    if (!m_d)
        return {};
    QByteArray out;
    out.reserve(m_d->bytes.size() + 1);
    out.append(char(m_d->order));
    out.append(m_d->bytes);
    return out;
}

Blob Blob::decode(const QByteArray& stored) {
    // Gives a Blob that is not null but has no bytes. A null Blob encodes to an empty array, so it
    // doesn't come back as null.
    if (stored.isEmpty())
        return Blob(QByteArray(), 0);
    quint8 order = quint8(stored.at(0));
    if (order > 2)
        order = 0;
    return Blob(stored.mid(1), order);
}

namespace dates {
QDateTime epoch() {
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}
QDateTime distantPast() {
    return fromStoreSeconds(kDistantPastSeconds);
}
bool isDistantPast(const QDateTime& d) {
    return d.isValid() && toStoreSeconds(d) == kDistantPastSeconds;
}
double toStoreSeconds(const QDateTime& d) {
    static const qint64 epochMs = epoch().toMSecsSinceEpoch();
    return double(d.toMSecsSinceEpoch() - epochMs) / 1000.0;
}
QDateTime fromStoreSeconds(double s) {
    static const qint64 epochMs = epoch().toMSecsSinceEpoch();
    // Rounded, since the product can fall just short: 1.005 * 1000 is slightly under 1005, and
    // truncation would lose a millisecond.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(s * 1000.0)) + epochMs, Qt::UTC);
}
} // namespace dates

QString Error::description() const {
    QString d = userInfo.value(kDescriptionKey).toString();
    if (d.isEmpty())
        d = QStringLiteral("%1 error %2").arg(domain).arg(code);
    return d;
}

} // namespace store
