/*
 * Holds an object's property values in one of two forms, a packed row with the changed values
 * beside it in m_overlay or a full vector in m_values, and answers reads and writes from whichever
 * is there. The typed setters first compare with the value held, through a typed read of the
 * packed row where that can answer, and return true when nothing differs. Otherwise they write
 * through writeDirect(), or through setValue() where type, range or the switch rules that out. The
 * code also resolves and orders identifiers and keeps a locked, process-wide table of object
 * factories.
 */
#include "store/Object.h"

#include "store/Context.h"
#include "store/PackedRow.h"

#include <QHash>
#include <QMutex>

#include <cmath>
#include <limits>

namespace store {

Object::Object() = default;
Object::~Object() = default;

// An overlaid value must win over the row, which still holds the old one. A fault has neither form
// and gives none. While packed, `prop` has to be a valid index; a to-many gives none and a
// transient attribute its default.
QVariant Object::heldValue(int prop) const {
    if (!m_packed)
        return size_t(prop) < m_values.size() ? m_values[size_t(prop)] : QVariant();
    if (const QVariant* changed = overlaid(prop))
        return *changed;
    const PropertyDesc& p = m_entity->properties[size_t(prop)];
    if (p.isStored())
        return m_packed->value(*m_model, p);
    return p.isAttribute() ? p.defaultValue : QVariant();
}

// Ends the packed form for good: from here on m_values is the only place the values live, and
// pointers into the old row or overlay no longer hold.
std::vector<QVariant>& Object::values() {
    if (m_packed) {
        m_packed->unpack(*m_model, *m_entity, m_values);
        m_packed.reset();
        // Only after unpack(), which refills the whole vector and would overwrite the changes.
        for (OldValue& changed : m_overlay)
            m_values[size_t(changed.prop)] = std::move(changed.value);
        m_overlay.clear();
    }
    return m_values;
}

// In the unpacked form the vector must already cover `prop`; nothing here grows it.
void Object::setHeld(int prop, const QVariant& v) {
    if (!m_packed) {
        values()[size_t(prop)] = v;
        return;
    }
    // One entry for each property: overlaid() returns the first match, so a second entry would
    // never be seen.
    for (OldValue& changed : m_overlay)
        if (changed.prop == prop) {
            changed.value = v;
            return;
        }
    m_overlay.push_back({prop, v});
}

void Object::setHeld(int prop, QVariant&& v) {
    if (!m_packed) {
        m_values[size_t(prop)] = std::move(v);
        return;
    }
    for (OldValue& changed : m_overlay)
        if (changed.prop == prop) {
            changed.value = std::move(v);
            return;
        }
    m_overlay.push_back({prop, std::move(v)});
}

// Afterwards hasValues() is false. The state flags and the committed values in m_old are left as
// they are.
void Object::dropValues() {
    m_packed.reset();
    m_values.clear();
    m_overlay.clear();
}

namespace {

bool isNil(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Null for an index out of range and for a relationship, which sends the typed setters on to
// setValue() for the answer.
const PropertyDesc* attributeOf(const EntityDesc& e, int prop) {
    if (prop < 0 || size_t(prop) >= e.properties.size())
        return nullptr;
    const PropertyDesc& p = e.properties[size_t(prop)];
    return p.isAttribute() ? &p : nullptr;
}

// Flags count as integers here, so setIntValue() takes a Bool attribute and setFlagValue() an
// integer one.
bool isIntegerType(AttrType t) {
    return t == AttrType::Int16 || t == AttrType::Int32 || t == AttrType::Int64 || t == AttrType::Bool;
}

// UTF-8 bytes and a text: equal characters. Plain ASCII is compared in place.
bool sameText(QByteArrayView utf8, const QString& s) {
    for (const char c : utf8)
        if (uchar(c) >= 0x80)
            return QString::fromUtf8(utf8) == s;
    // Latin-1 and UTF-8 agree only below 0x80: "é" is the bytes C3 A9 in UTF-8 and would compare
    // as two characters.
    return s == QLatin1StringView(utf8.data(), utf8.size());
}

// Whether the value a typed write compares with passes `same`: the held value in place, else a read.
template <class Same>
bool heldIs(const Object& o, const QVariant* held, int prop, Same&& same) {
    return held ? same(*held) : same(o.value(prop));
}

int64_t intOf(const QVariant& h) {
    // What integer and flag attributes hold is read in place.
    const int t = h.typeId();
    if (t == QMetaType::LongLong)
        return *static_cast<const qlonglong*>(h.constData());
    if (t == QMetaType::Bool)
        return *static_cast<const bool*>(h.constData()) ? 1 : 0;
    if (isNil(h))
        return 0;
    return h.toLongLong();
}

// None equals no text, not even the empty one; setTextValue() decides that case itself.
bool textIs(const QVariant& h, const QString& s) {
    if (isNil(h))
        return false;
    return h.typeId() == QMetaType::QString ? *static_cast<const QString*>(h.constData()) == s
                                            : h.toString() == s;
}

bool inIntRange(AttrType t, int64_t v) {
    switch (t) {
    case AttrType::Int16:
        return v >= -32768 && v <= 32767;
    case AttrType::Int32:
        return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    default:
        return true;
    }
}

// One switch for all objects of the process.
bool gWritesDirect = true;

} // namespace

void Object::setWritesDirect(bool on) {
    gWritesDirect = on;
}

bool Object::writesDirect() {
    return gWritesDirect;
}

// `same` casts the held data without a check, so the type ids must be compared before it is
// called. A held none is never equal and is always written over. `prop` must be a valid attribute
// index, which the setters prove with attributeOf().
template <class Same>
bool Object::writeDirect(int prop, QVariant&& nv, Same&& same) {
    if (!checkWritable(prop))
        return false;
    const QVariant* held = heldForWrite(prop);
    // Declared outside the branch because `held` may point to it until the comparison is done.
    QVariant read;
    if (!held) {
        read = heldValue(prop);
        held = &read;
    }
    // setValue's test for no change, for two values of one type.
    if (held->isValid() && held->typeId() == nv.typeId() && same(*held))
        return true;
    changeHeld(prop, m_entity->properties[size_t(prop)], std::move(nv));
    return true;
}

// The packed read saves making a QVariant; where it cannot answer, for an overlaid value for one,
// the held value is compared instead.
bool Object::setIntValue(int prop, int64_t v) {
    if (const PropertyDesc* p = attributeOf(*m_entity, prop); p && isIntegerType(p->type)) {
        int64_t cur = 0;
        if (m_packed && intValue(prop, &cur)
                ? cur == v
                : heldIs(*this, heldForWrite(prop), prop, [v](const QVariant& h) { return intOf(h) == v; }))
            return true;
        // A flag keeps only the truth of `v`: 5 written over true differs from 1 in the test
        // above, becomes true here, and writeDirect() then finds no change.
        if (gWritesDirect && p->type == AttrType::Bool) {
            const bool b = v != 0;
            return writeDirect(prop, QVariant(b), [b](const QVariant& h) {
                return *static_cast<const bool*>(h.constData()) == b;
            });
        }
        // A number too large for the attribute, such as 40000 for Int16, is left to setValue() to
        // answer.
        if (gWritesDirect && inIntRange(p->type, v))
            return writeDirect(prop, QVariant(qlonglong(v)), [v](const QVariant& h) {
                return *static_cast<const qlonglong*>(h.constData()) == v;
            });
    }
    return setValue(prop, QVariant(qlonglong(v)));
}

// Compares truth, not numbers: true over an integer 3 leaves the 3, while false over it writes 0.
// None counts as false and stays none.
bool Object::setFlagValue(int prop, bool v) {
    if (const PropertyDesc* p = attributeOf(*m_entity, prop); p && isIntegerType(p->type)) {
        int64_t cur = 0;
        if (m_packed && intValue(prop, &cur)
                ? (cur != 0) == v
                : heldIs(*this, heldForWrite(prop), prop,
                         [v](const QVariant& h) { return (intOf(h) != 0) == v; }))
            return true;
        if (gWritesDirect && p->type == AttrType::Bool)
            return writeDirect(prop, QVariant(v), [v](const QVariant& h) {
                return *static_cast<const bool*>(h.constData()) == v;
            });
        if (gWritesDirect) {
            // 0 and 1 fit every integer type, so no range test is needed.
            const qlonglong n = v ? 1 : 0;
            return writeDirect(prop, QVariant(n), [n](const QVariant& h) {
                return *static_cast<const qlonglong*>(h.constData()) == n;
            });
        }
    }
    return setValue(prop, QVariant(v));
}

bool Object::setTextValue(int prop, const QString& s) {
    if (s.isNull())
        return setValue(prop, QVariant());
    if (const PropertyDesc* p = attributeOf(*m_entity, prop); p && p->type == AttrType::String) {
        QByteArrayView bytes;
        bool none = false;
        // A stored row's missing text reads as the empty text: writing that back keeps it missing, so that
        // a record written whole (a rebuild's mended item) changes none of the texts it did not change.
        const bool keepsNone = s.isEmpty() && !m_inserted && p->optional;
        // `bytes` points into the object's own row, so it is compared before anything can change
        // that row.
        if (m_packed && textBytes(prop, &bytes, &none)
                ? (none ? keepsNone : sameText(bytes, s))
                : heldIs(*this, heldForWrite(prop), prop,
                         [&](const QVariant& h) { return isNil(h) ? keepsNone : textIs(h, s); }))
            return true;
        if (gWritesDirect)
            return writeDirect(prop, QVariant(s), [&s](const QVariant& h) {
                return *static_cast<const QString*>(h.constData()) == s;
            });
    }
    return setValue(prop, QVariant(s));
}

// Writing 1.5 over 1.50 keeps 1.50, as the first test is by value. None equals no number, so 0
// over none is written, unlike in setIntValue().
bool Object::setDecimalValue(int prop, const Decimal& d) {
    if (const PropertyDesc* p = attributeOf(*m_entity, prop); p && p->type == AttrType::Decimal) {
        Decimal cur;
        bool none = false;
        if (m_packed && decimalValue(prop, &cur, &none)
                ? !none && cur == d
                : heldIs(*this, heldForWrite(prop), prop,
                         [&d](const QVariant& h) { return !isNil(h) && h.value<Decimal>() == d; }))
            return true;
        if (gWritesDirect)
            return writeDirect(prop, QVariant::fromValue(d), [&d](const QVariant& h) {
                // setValue's test: equal by value and by text.
                return Decimal::sameForm(*static_cast<const Decimal*>(h.constData()), d);
            });
    }
    return setValue(prop, QVariant::fromValue(d));
}

bool Object::setDateValue(int prop, const QDateTime& d) {
    if (!d.isValid())
        return setValue(prop, QVariant());
    if (const PropertyDesc* p = attributeOf(*m_entity, prop); p && p->type == AttrType::Date) {
        // Both sides are compared as store seconds. A stored 0.1234567 is rounded to 123 ms and
        // compared as 0.123, since a date read from it could hold no more. The 9.0e15 limit lies
        // below 2^53, where a double still holds every whole millisecond.
        const double want = dates::toStoreSeconds(d);
        double stored = 0;
        bool none = false;
        // A stored date reads back to whole milliseconds; one too far out is read as a date.
        const bool typed =
            m_packed && dateSeconds(prop, &stored, &none) && (none || std::fabs(stored * 1000.0) < 9.0e15);
        if (typed ? !none && double(qint64(std::llround(stored * 1000.0))) / 1000.0 == want
                  : heldIs(*this, heldForWrite(prop), prop, [want](const QVariant& h) {
                        return !isNil(h) && dates::toStoreSeconds(h.toDateTime()) == want;
                    }))
            return true;
        // A date in UTC already is what normalising gives.
        if (gWritesDirect)
            return writeDirect(
                prop, QVariant(d.timeSpec() == Qt::UTC ? d : d.toUTC()), [want](const QVariant& h) {
                    const double x = dates::toStoreSeconds(*static_cast<const QDateTime*>(h.constData()));
                    // Two orderings instead of ==, so a NaN on either side would count as no
                    // change.
                    return !(x < want) && !(x > want);
                });
    }
    return setValue(prop, QVariant(d));
}

// The context may know the permanent identifier that replaced a temporary one; m_id itself is not
// changed here.
ObjectId Object::objectId() const {
    if (m_id.isTemporary() && m_ctx)
        return m_ctx->resolveId(m_id);
    return m_id;
}

QVariantMap& Object::userInfo() {
    if (!m_userInfo)
        m_userInfo = std::make_unique<QVariantMap>();
    return *m_userInfo;
}

// Compares magnitudes, so temporary keys -2 and -10 order as 2 before 10. The entity takes no
// part: objects of two entities with the same key give 0.
int Object::compare(const Object& other) const {
    const ObjectId a = objectId(), b = other.objectId();
    // "p<key>" sorts before "t<n>"; within a kind by number.
    if (a.isTemporary() != b.isTemporary())
        return a.isTemporary() ? 1 : -1;
    qint64 x = a.pk < 0 ? -a.pk : a.pk, y = b.pk < 0 ? -b.pk : b.pk;
    return x < y ? -1 : (x > y ? 1 : 0);
}

namespace {
struct ClassRegistry {
    QMutex lock;
    QHash<QString, ObjectFactory> factories;
    ObjectFactory fallback;
};
// Built on first use, so classes can be registered while other statics are still being
// initialised.
ClassRegistry& classes() {
    static ClassRegistry r;
    return r;
}
} // namespace

// A second registration under the same name replaces the first.
void registerObjectClass(const QString& className, ObjectFactory factory) {
    QMutexLocker l(&classes().lock);
    classes().factories.insert(className, std::move(factory));
}

// Returns a copy, so the factory runs outside the lock. An unregistered name gives an empty
// function, which must be tested before it is called.
ObjectFactory objectClass(const QString& className) {
    QMutexLocker l(&classes().lock);
    return classes().factories.value(className);
}

void setDefaultObjectClass(ObjectFactory factory) {
    QMutexLocker l(&classes().lock);
    classes().fallback = std::move(factory);
}

// Empty until a default has been set.
ObjectFactory defaultObjectClass() {
    QMutexLocker l(&classes().lock);
    return classes().fallback;
}

} // namespace store
