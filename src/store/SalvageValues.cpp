#include "store/SalvageValues.h"

#include "core/base/DateType.h"
#include "store/Model.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace store {

namespace {

using pagefile::Value;

constexpr qint64 kMost = std::numeric_limits<qint64>::max();
// The forms of no date besides the distant past: 1/1/1 (as the interchange files give it) and 1/1/4001,
// the far date written for "never" (a user who has not logged in).
constexpr double kFirstOfYearOneSeconds = -63113904000.0;
constexpr double kDistantFutureSeconds = 63113904000.0;

// The dates in use, a day's margin either side for the zone a date was written in.
double firstSecond() {
    static const double s =
        dates::toStoreSeconds(QDateTime(QDate(kLowDateFullYear, 1, 1), QTime(0, 0), Qt::UTC)) - 86400;
    return s;
}
double lastSecond() {
    static const double s =
        dates::toStoreSeconds(QDateTime(QDate(kHighDateFullYear + 1, 1, 1), QTime(0, 0), Qt::UTC)) + 86400;
    return s;
}

// "values=0..15" or "values=-1..3,7..9": the ranges an enumeration's values lie in; empty when the model
// says none or says it so that it cannot be read.
std::vector<std::pair<qint64, qint64>> enumeration(const PropertyDesc& p) {
    std::vector<std::pair<qint64, qint64>> out;
    const QVariant said = p.userInfo.value(QStringLiteral("values"));
    if (!said.isValid())
        return out;
    for (const QString& part : said.toString().split(u',')) {
        const qsizetype dots = part.indexOf(QStringLiteral(".."));
        bool lowOk = false, highOk = false;
        const qint64 low = (dots < 0 ? part : part.left(dots)).toLongLong(&lowOk);
        const qint64 high = dots < 0 ? low : part.mid(dots + 2).toLongLong(&highOk);
        if (!lowOk || (dots >= 0 && !highOk) || high < low)
            return {};
        out.push_back({low, high});
    }
    return out;
}

// The integers an attribute of the type holds. The store writes a record's unsigned fields into them as
// they are, so each takes its width's unsigned values too.
std::pair<qint64, qint64> widthOf(AttrType type) {
    switch (type) {
    case AttrType::Int16:
        return {std::numeric_limits<qint16>::min(), std::numeric_limits<quint16>::max()};
    case AttrType::Int32:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max()};
    default:
        return {std::numeric_limits<qint64>::min(), kMost};
    }
}

QString textOf(const Value& v, int encoding) {
    if (encoding == 1)
        return QString::fromUtf8(v.bytes, v.size);
    QString s(v.size / 2, Qt::Uninitialized);
    for (int i = 0; i < v.size / 2; ++i) {
        const uchar a = uchar(v.bytes[2 * i]), b = uchar(v.bytes[2 * i + 1]);
        s[i] = QChar(encoding == 2 ? char16_t(a | (b << 8)) : char16_t((a << 8) | b));
    }
    return s;
}

} // namespace

SalvageValues::SalvageValues(const Model& model, const EntityDesc& entity,
                             const std::vector<QByteArray>& columns, int encoding)
    : m_encoding(encoding) {
    for (size_t i = 0; i < columns.size(); ++i) {
        const QByteArray name = columns[i].toUpper();
        Rule rule;
        rule.column = int(i);
        if (name == "Z_OPT") {
            rule.ranges = {{0, kMost}};
            m_rules.push_back(rule);
            continue;
        }
        const auto p =
            std::find_if(entity.properties.begin(), entity.properties.end(),
                         [&](const PropertyDesc& d) { return d.isStored() && d.column.toUpper() == name; });
        if (p == entity.properties.end())
            continue;
        if (p->isToOne()) {
            rule.kind = Kind::Link;
            const EntityDesc* to = p->destEntity >= 0 && size_t(p->destEntity) < model.entities().size()
                                       ? &model.entities()[size_t(p->destEntity)]
                                       : nullptr;
            m_links.push_back({int(i), to ? to->table : QByteArray()});
            m_rules.push_back(rule);
            continue;
        }
        switch (p->type) {
        case AttrType::Int16:
        case AttrType::Int32:
        case AttrType::Int64:
            rule.ranges = enumeration(*p);
            if (rule.ranges.empty())
                rule.ranges = {widthOf(p->type)};
            break;
        case AttrType::Bool:
            rule.kind = Kind::Flag;
            break;
        case AttrType::Double:
        case AttrType::Float:
            rule.kind = Kind::Real;
            break;
        case AttrType::Decimal:
            rule.kind = Kind::Amount;
            break;
        case AttrType::Date:
            rule.kind = Kind::Date;
            break;
        case AttrType::Binary:
        case AttrType::Value:
            rule.kind = Kind::Bytes;
            break;
        case AttrType::String:
            m_texts.push_back(int(i));
            continue; // the page reader holds text to the file's encoding
        }
        m_rules.push_back(rule);
    }
}

bool SalvageValues::holds(const Rule& rule, const Value& v) const {
    if (v.kind == Value::Null)
        return true;
    switch (rule.kind) {
    case Kind::Integer:
        return v.kind == Value::Integer &&
               std::any_of(rule.ranges.begin(), rule.ranges.end(),
                           [&](const auto& r) { return v.integer >= r.first && v.integer <= r.second; });
    case Kind::Flag:
        return v.kind == Value::Integer && (v.integer == 0 || v.integer == 1);
    case Kind::Real:
        return v.kind == Value::Integer || (v.kind == Value::Real && std::isfinite(v.real));
    case Kind::Amount: {
        // The exact text the store writes: a number it can hold, or "NaN" (or nothing) for an empty amount.
        if (v.kind != Value::Text)
            return false;
        if (v.size == 0)
            return true;
        if (m_encoding == 1 && Decimal::fromStoreText(QByteArrayView(v.bytes, v.size)))
            return true;
        bool ok = false;
        Decimal::fromString(textOf(v, m_encoding), &ok);
        return ok;
    }
    case Kind::Date: {
        const double s = v.kind == Value::Integer ? double(v.integer) : v.real;
        if (v.kind != Value::Integer && v.kind != Value::Real)
            return false;
        return s == dates::kDistantPastSeconds || s == kFirstOfYearOneSeconds || s == kDistantFutureSeconds ||
               (s >= firstSecond() && s < lastSecond());
    }
    case Kind::Bytes:
        return v.kind == Value::Blob;
    case Kind::Link:
        return v.kind == Value::Integer && v.integer >= 0;
    }
    return false;
}

bool SalvageValues::holds(const Value* row) const {
    return std::all_of(m_rules.begin(), m_rules.end(),
                       [&](const Rule& r) { return holds(r, row[size_t(r.column)]); });
}

} // namespace store
