#include "store/Object.h"

#include "store/Context.h"
#include "store/PackedRow.h"

#include <QHash>
#include <QMutex>

namespace store {

Object::Object() = default;
Object::~Object() = default;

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

std::vector<QVariant>& Object::values() {
    if (m_packed) {
        m_packed->unpack(*m_model, *m_entity, m_values);
        m_packed.reset();
        for (OldValue& changed : m_overlay)
            m_values[size_t(changed.prop)] = std::move(changed.value);
        m_overlay.clear();
    }
    return m_values;
}

void Object::setHeld(int prop, const QVariant& v) {
    if (!m_packed) {
        values()[size_t(prop)] = v;
        return;
    }
    for (OldValue& changed : m_overlay)
        if (changed.prop == prop) {
            changed.value = v;
            return;
        }
    m_overlay.push_back({prop, v});
}

const QVariant* Object::overlaid(int prop) const {
    for (const OldValue& changed : m_overlay)
        if (changed.prop == prop)
            return &changed.value;
    return nullptr;
}

void Object::dropValues() {
    m_packed.reset();
    m_values.clear();
    m_overlay.clear();
}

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
ClassRegistry& classes() {
    static ClassRegistry r;
    return r;
}
} // namespace

void registerObjectClass(const QString& className, ObjectFactory factory) {
    QMutexLocker l(&classes().lock);
    classes().factories.insert(className, std::move(factory));
}

ObjectFactory objectClass(const QString& className) {
    QMutexLocker l(&classes().lock);
    return classes().factories.value(className);
}

void setDefaultObjectClass(ObjectFactory factory) {
    QMutexLocker l(&classes().lock);
    classes().fallback = std::move(factory);
}

ObjectFactory defaultObjectClass() {
    QMutexLocker l(&classes().lock);
    return classes().fallback;
}

} // namespace store
