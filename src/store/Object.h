#pragma once
// A stored object, owned by its context. Holders that may outlive the context's reset or the
// object's deletion keep an ObjectPtr (the object then reports isValid() false and refuses
// changes) or its ObjectId.

#include "store/Model.h"
#include "store/StoreValues.h"

#include <QSet>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace store {

class Context;
class Object;
class PackedRow;
using ObjectPtr = std::shared_ptr<Object>;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId objectId() const;
    const EntityDesc& entity() const { return *m_entity; }
    const QString& entityName() const { return m_entity->name; }
    Context* context() const { return m_ctx; }
    bool isValid() const { return m_ctx != nullptr; }

    bool isFault() const { return m_fault; }
    bool isInserted() const { return m_inserted; }
    bool isUpdated() const { return m_updated; }
    bool isDeleted() const { return m_deleted; }
    bool hasChanges() const { return m_inserted || m_updated || m_deleted; }
    bool hasProperty(QStringView name) const { return m_entity->hasProperty(name); }
    // Loads a fault; false (with the error) when its row is gone.
    bool fireFault(Error* error = nullptr);

    // Attribute values, and the ObjectId of a to-one (none when unset). Unknown keys give none.
    QVariant value(QStringView key) const;
    QVariant value(int prop) const;
    QVariant valueForKeyPath(QStringView keyPath) const;
    // Typed reads by property index for readers of many objects: no lookup by name and, for a fetched
    // row, no QVariant. Each answers false where value(prop) has to answer instead (another type, a
    // fault, a changed object); what they give equals what value(prop) gives.
    // An integer or flag attribute (true is 1); none is 0.
    bool intValue(int prop, int64_t* out) const;
    // A date attribute in store seconds; `none` when it holds none.
    bool dateSeconds(int prop, double* out, bool* none) const;
    // A text attribute as UTF-8 bytes held by the object (valid until it changes or is refreshed);
    // `none` when it holds none. False also for text too long to be kept in the fetched row.
    bool textBytes(int prop, QByteArrayView* out, bool* none) const;
    // A decimal attribute; `none` when it holds none.
    bool decimalValue(int prop, Decimal* out, bool* none) const;
    // The target of a to-one (none when unset), without making a fault for it.
    bool toOneId(int prop, ObjectId* out) const;
    // For readers of many fields of one object: the fetched row the typed reads above read, while the
    // object keeps it packed (none for a fault or unpacked values). A property held beside the row
    // (changed since, for one) is not read from it.
    const PackedRow* packedRow() const { return m_packed.get(); }
    bool isHeldBesideRow(int prop) const { return overlaid(prop) != nullptr; }
    // The model of the object's entity.
    const std::shared_ptr<const Model>& modelPtr() const { return m_model; }
    // Sets an attribute (normalised to its type) or a to-one (ObjectPtr, ObjectId or none), with
    // inverse upkeep and change notices. False for an unknown key, a wrong type, a to-many or an
    // object no longer in a context.
    bool setValue(QStringView key, const QVariant& v);
    bool setValue(int prop, const QVariant& v);
    // Typed writes by property index for writers of many fields: each leaves the object as it is (no
    // change noted, no notice) when the attribute already holds the value, else sets it as setValue
    // does, and answers as setValue would.
    // An integer or flag attribute; none counts as 0, so 0 written over none leaves none.
    bool setIntValue(int prop, int64_t v);
    // The same, by truth: an attribute whose value is as true (not 0) as `v` keeps that value.
    bool setFlagValue(int prop, bool v);
    // A text attribute, compared by characters; the null text is written through setValue.
    bool setTextValue(int prop, const QString& s);
    // A decimal attribute, compared by value (trailing zeros do not count).
    bool setDecimalValue(int prop, const Decimal& d);
    // A date attribute, compared by the instant as stored (whole milliseconds); an invalid date is
    // written through setValue.
    bool setDateValue(int prop, const QDateTime& d);
    // A to-one by index, as setValue with the target (none for a null one) sets it, without the value.
    bool setToOneValue(int prop, const ObjectPtr& target);
    // Whether typed writes (those above, and to-ones set by record number) set a changed value
    // themselves (the default) or hand it to setValue; both give the same result (off for tests that
    // compare them).
    static void setWritesDirect(bool on);
    static bool writesDirect();
    // Without notices and without inverse upkeep; the change is still saved.
    QVariant primitiveValue(QStringView key) const { return value(key); }
    bool setPrimitiveValue(QStringView key, const QVariant& v);

    ObjectPtr toOne(QStringView key) const;
    bool setToOne(QStringView key, const ObjectPtr& target);
    std::vector<ObjectPtr> toMany(QStringView key) const;
    QList<ObjectId> toManyIds(QStringView key) const;
    bool addToMany(QStringView key, const ObjectPtr& target);
    bool removeFromMany(QStringView key, const ObjectPtr& target);

    // Values as last saved or fetched (to-ones as ObjectId or none, to-manys as ObjectId lists
    // read from the store). All keys when none are given; empty for a new object.
    QVariantMap committedValues(const QStringList& keys = {}) const;
    // One attribute or to-one of committedValues() by index, without the map: none for a to-many, a
    // transient attribute or a new object.
    QVariant committedValue(int prop) const;
    // Whether the property was changed since the object was fetched or saved.
    bool isChanged(int prop) const { return isDirty(prop); }
    // The changed properties with their new values.
    QVariantMap changedValues() const;
    QStringList changedKeys() const;
    qint64 storeVersion() const { return m_opt; } // Z_OPT of the row as fetched

    QVariantMap& userInfo();

    // Three-way order by the last part of the identifier (temporary ones first).
    int compare(const Object& other) const;

protected:
    virtual void awakeFromInsert() {}
    virtual void awakeFromFetch() {}
    virtual void willSave() {}
    virtual void didSave() {}
    virtual bool validateForInsert(Error*) { return true; }
    virtual bool validateForUpdate(Error*) { return true; }
    virtual bool validateForDelete(Error*) { return true; }
    // Per-key check at save; 'value' may be replaced by a corrected one.
    virtual bool validateValue(int prop, QVariant& value, Error* error) { return true; }

private:
    friend class Context;
    friend struct ContextPrivate;

    struct ToManyState {
        int prop = -1;
        bool loaded = false;
        bool changed = false; // many-to-many rows to rewrite
        QSet<ObjectId> ids;   // as added: an id given before a save may be the temporary one
    };
    struct OldValue {
        int prop;
        QVariant value;
    };

    ToManyState* toManyState(int prop, bool create) const;
    // A property's value as held (a to-one as the ObjectId stored, unresolved); none for a fault.
    QVariant heldValue(int prop) const;
    // The values for a change: a packed row is unpacked first.
    std::vector<QVariant>& values();
    // Replaces a property's value as held: beside a packed row, which stays packed (an object of which
    // a few properties change keeps its compact row), else in the values.
    void setHeld(int prop, const QVariant& v);
    void setHeld(int prop, QVariant&& v);
    // A typed write of `nv`, what normalising the setter's value for the attribute's type gives, as
    // setValue writes it: `same` tells, for a held value of nv's type, whether setValue finds it equal.
    template <class Same>
    bool writeDirect(int prop, QVariant&& nv, Same&& same);
    // Holds a changed attribute value, with the change noted and announced.
    void changeHeld(int prop, const PropertyDesc& p, QVariant&& nv);
    // The value a packed row holds changed beside it; none when the row's own stands.
    // Inline: the typed reads ask it for every field.
    const QVariant* overlaid(int prop) const {
        for (const OldValue& changed : m_overlay)
            if (changed.prop == prop)
                return &changed.value;
        return nullptr;
    }
    bool hasValues() const { return m_packed || !m_values.empty(); }
    // The value held for a typed write to compare with, without a copy: none for a packed row's own
    // column (the typed reads read it) and for a fault. Inline: asked for every field written.
    const QVariant* heldForWrite(int prop) const {
        if (m_fault || prop < 0 || size_t(prop) >= m_entity->properties.size())
            return nullptr;
        if (m_packed)
            return overlaid(prop);
        return size_t(prop) < m_values.size() ? &m_values[size_t(prop)] : nullptr;
    }
    // The stored attribute of the type at `prop` while the row is packed: what the typed reads read.
    const PropertyDesc* packedAttribute(int prop, AttrType type) const;
    void dropValues();
    bool isDirty(int prop) const;
    // Whether the property of a committed value holds another value now.
    bool differsFrom(const OldValue& old) const;
    // The stored properties changedKeys() names, in its order.
    void changedStoredProps(std::vector<int>& out) const;
    void noteChange(int prop, bool notify);
    bool checkWritable(int prop) const;

    Context* m_ctx = nullptr;
    const EntityDesc* m_entity = nullptr;
    std::shared_ptr<const Model> m_model;
    ObjectId m_id;
    qint64 m_opt = 0;
    bool m_fault = false, m_inserted = false, m_updated = false, m_deleted = false;
    bool m_gone = false;       // the row was missing when the fault fired
    bool m_propagated = false; // delete rules applied
    // Handed out again since the retaining context's trim last passed it.
    mutable bool m_usedAgain = false;
    // A fetched object keeps its row packed, the values set since beside it in m_overlay; what needs
    // all values unpacks it into m_values. Neither is set for a fault.
    std::unique_ptr<PackedRow> m_packed;
    std::vector<QVariant> m_values;
    std::vector<OldValue> m_overlay; // changed values of a packed row
    std::vector<OldValue> m_old;     // committed values of changed properties
    mutable std::vector<ToManyState> m_toMany;
    std::unique_ptr<QVariantMap> m_userInfo;
};

// Makes the objects of an entity class.
using ObjectFactory = std::function<ObjectPtr()>;
void registerObjectClass(const QString& className, ObjectFactory factory);
ObjectFactory objectClass(const QString& className);
// The class of entities whose class has no factory of its own.
void setDefaultObjectClass(ObjectFactory factory);
ObjectFactory defaultObjectClass();

} // namespace store

Q_DECLARE_METATYPE(store::ObjectPtr)
