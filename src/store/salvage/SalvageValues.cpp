#include "store/salvage/SalvageValues.h"

#include "core/base/DateType.h"
#include "store/Model.h"

#include <QDateTime>
#include <QSet>

#include <sqlite3.h>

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

constexpr quint8 bit(Value::Class c) {
    return quint8(1u << c);
}

} // namespace

quint8 allowedClasses(const QByteArray& declared) {
    const QByteArray t = declared.toUpper();
    if (t.contains("INT"))
        return bit(Value::Null) | bit(Value::Integer);
    if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT"))
        return bit(Value::Null) | bit(Value::Text);
    if (t.isEmpty() || t.contains("BLOB"))
        return 0x1f;
    return bit(Value::Null) | bit(Value::Integer) | bit(Value::Real);
}

SalvageValues::SalvageValues(const Model& model, const EntityDesc& entity,
                             const std::vector<QByteArray>& columns, int encoding, bool enumerations)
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
            if (enumerations)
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

void SalvageValues::broken(const Value* row, std::vector<int>* out) const {
    for (const Rule& r : m_rules)
        if (!holds(r, row[size_t(r.column)]))
            out->push_back(r.column);
    std::sort(out->begin(), out->end());
}

namespace {

// One table of the model as the file declares it, and the rules its rows are held to.
struct HeldTable {
    const EntityDesc* entity = nullptr;
    quint32 root = 0;
    std::vector<QByteArray> columns;
    std::vector<quint8> allowed;
    std::unique_ptr<SalvageValues> values;
};

bool describeTable(sqlite3* db, const Model& model, const EntityDesc& e, int encoding, HeldTable* out) {
    const auto text = [](sqlite3_stmt* s, int i) {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
    };
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE type = 'table' AND name = ?1", -1,
                           &s, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(s, 1, e.table.constData(), int(e.table.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW)
        out->root = quint32(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    if (out->root < 2 ||
        sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?1)", -1, &s, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(s, 1, e.table.constData(), int(e.table.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
        out->columns.push_back(text(s, 0));
        out->allowed.push_back(allowedClasses(text(s, 1)));
    }
    sqlite3_finalize(s);
    out->entity = &e;
    out->values = std::make_unique<SalvageValues>(model, e, out->columns, encoding, false);
    return !out->columns.empty();
}

// The model's name of each column of `columns` in the entity, its own name where the model has none.
std::vector<QString> attributesOf(const HeldTable& t, const std::vector<int>& columns) {
    std::vector<QString> out;
    for (int c : columns) {
        const QByteArray& name = t.columns[size_t(c)];
        const auto p = std::find_if(
            t.entity->properties.begin(), t.entity->properties.end(), [&](const PropertyDesc& d) {
                return d.isStored() && d.column.compare(name, Qt::CaseInsensitive) == 0;
            });
        out.push_back(p == t.entity->properties.end() ? QString::fromUtf8(name) : p->name);
    }
    return out;
}

// Reads a table's rows from the file's pages as they lie, each record parsed once: no statement steps
// through them, so that the check costs about what reading the pages does.
class RowWalk {
public:
    RowWalk(const pagefile::PageFile& file, const HeldTable& t, const std::function<bool()>& stopped)
        : m_file(file), m_table(t), m_stopped(stopped) {}

    // False where a page cannot be read as the tree's (the check of the pages says so) or it was stopped.
    bool walk(quint32 page, int depth, size_t most, std::vector<UnheldRow>* out, qint64* count) {
        pagefile::TreePage p;
        if (depth > 20 || !m_file.treePage(page, &p) || (m_stopped && (++m_pages & 0xff) == 0 && m_stopped()))
            return false;
        if (p.type == pagefile::TableInterior) {
            for (int i = 0; i < p.cells; ++i) {
                pagefile::CellPayload c;
                if (!m_file.cell(p, i, &c) || !walk(c.child, depth + 1, most, out, count))
                    return false;
            }
            return walk(p.rightChild, depth + 1, most, out, count);
        }
        if (p.type != pagefile::TableLeaf)
            return false;
        for (int i = 0; i < p.cells; ++i) {
            pagefile::CellPayload c;
            if (!m_file.cell(p, i, &c))
                return false;
            const uchar* bytes = nullptr;
            m_chain.clear();
            // A record that does not read whole is a row the damage wrote too, however whole its page.
            const bool whole = m_file.payload(c, &m_buffer, &bytes, &m_chain) &&
                               pagefile::parseRecord(bytes, c.size, &m_row) &&
                               m_row.size() <= m_table.columns.size();
            if (whole) {
                m_row.resize(m_table.columns.size()); // a row written before its last columns were added
                if (holds())
                    continue;
            }
            ++*count;
            if (out->size() >= most)
                continue;
            if (!whole) {
                out->push_back({m_table.entity->name, c.rowid, {QStringLiteral("its record")}});
                continue;
            }
            m_table.values->broken(m_row.data(), &m_broken);
            m_broken.erase(std::unique(m_broken.begin(), m_broken.end()), m_broken.end());
            out->push_back({m_table.entity->name, c.rowid, attributesOf(m_table, m_broken)});
        }
        return true;
    }

private:
    bool holds() {
        m_broken.clear();
        for (size_t i = 0; i < m_row.size(); ++i) {
            const Value& v = m_row[i];
            if (!(m_table.allowed[i] & bit(v.kind)) ||
                (v.kind == Value::Text && !pagefile::validText(v.bytes, v.size, m_file.encoding())))
                m_broken.push_back(int(i));
        }
        return m_broken.empty() && m_table.values->holds(m_row.data());
    }

    const pagefile::PageFile& m_file;
    const HeldTable& m_table;
    const std::function<bool()>& m_stopped;
    std::vector<Value> m_row;
    std::vector<int> m_broken;
    std::vector<quint32> m_chain;
    QByteArray m_buffer;
    quint32 m_pages = 0;
};

} // namespace

bool findUnheldRows(const QString& path, sqlite3* db, const Model& model, const QString& configuration,
                    const std::function<bool()>& stopped, size_t most, std::vector<UnheldRow>* out,
                    qint64* count) {
    pagefile::PageFile file;
    QString why;
    if (!file.load(path, 4096, &why))
        return false;
    QSet<QByteArray> seen; // an entity's table is read once, by the first entity stored in it
    for (const QString& name : model.configuration(configuration)) {
        const EntityDesc* e = model.entity(name);
        if (!e || e->table.isEmpty() || seen.contains(e->table))
            continue;
        seen.insert(e->table);
        HeldTable t;
        if (!describeTable(db, model, *e, file.encoding(), &t))
            continue;
        RowWalk walk(file, t, stopped);
        if (!walk.walk(t.root, 0, most, out, count))
            return false;
    }
    return true;
}

} // namespace store
