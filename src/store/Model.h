#pragma once
// The store's data model: entities with attributes and relationships, read from a model
// description text (see model/README.md), with deterministic entity numbers and version hashes.

#include "store/StoreValues.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

namespace store {

// Attribute type codes.
enum class AttrType {
    Int16 = 100,
    Int32 = 200,
    Int64 = 300,
    Decimal = 400,
    Double = 500,
    Float = 600,
    String = 700,
    Bool = 800,
    Date = 900,
    Binary = 1000,
    Value = 1800, // a Blob (bytes with a byte order)
};
QString attrTypeName(AttrType t);
bool attrTypeFromName(const QString& name, AttrType* out);

enum class DeleteRule { NoAction, Nullify, Cascade, Deny };

struct PropertyDesc {
    enum Kind { Attribute, ToOne, ToMany };
    QString name;
    Kind kind = Attribute;
    AttrType type = AttrType::String; // attributes only
    QString valueClassName;           // attributes: the value class the model names
    bool optional = true;
    bool transient = false;
    bool indexed = false;
    QVariant defaultValue;
    QString destination; // relationships
    QString inverse;
    DeleteRule deleteRule = DeleteRule::Nullify;
    QVariantMap userInfo;

    // Filled by the model.
    int index = -1;
    int destEntity = -1; // index of the destination entity
    int inverseIndex = -1;
    QByteArray column;    // "Z"+NAME for stored attributes and to-ones
    int columnIndex = -1; // position among the entity's stored columns
    bool manyToMany = false;
    QByteArray joinTable, joinSelfColumn, joinOtherColumn; // many-to-many only

    bool isAttribute() const { return kind == Attribute; }
    bool isToOne() const { return kind == ToOne; }
    bool isToMany() const { return kind == ToMany; }
    bool isStored() const { return (kind == Attribute && !transient) || kind == ToOne; }
};

struct EntityDesc {
    QString name;
    QString className;
    QVariantMap userInfo;
    std::vector<PropertyDesc> properties;

    // Filled by the model.
    int index = -1;
    int number = 0; // Z_ENT
    QByteArray table;
    std::vector<int> storedProps;       // in column order
    std::vector<int> attributesByName;  // the attributes' property indexes, in the order of their names
    std::vector<QVariant> insertValues; // what a new object holds: each attribute's default
    int recNumProp = -1;
    QByteArray versionHash;
    QHash<QString, int> byName;
    // For lookups by a string view, which come by the hundred thousand: the property index + 1 in the slot
    // of its name's hash, or the next free one (0: free); a power of two at least twice the properties.
    std::vector<int> nameSlots;

    static size_t nameHash(QStringView name) {
        uint64_t h = uint64_t(name.size());
        for (QChar c : name)
            h = h * 31 + c.unicode();
        return size_t((h * 0x9E3779B97F4A7C15ull) >> 32);
    }
    int propertyIndex(QStringView name) const {
        if (nameSlots.empty())
            return -1;
        const size_t mask = nameSlots.size() - 1;
        for (size_t i = nameHash(name) & mask;; i = (i + 1) & mask) {
            const int slot = nameSlots[i];
            if (slot == 0 || QStringView(properties[size_t(slot - 1)].name) == name)
                return slot - 1;
        }
    }
    const PropertyDesc* property(QStringView name) const {
        int i = propertyIndex(name);
        return i < 0 ? nullptr : &properties[size_t(i)];
    }
    bool hasProperty(QStringView name) const { return propertyIndex(name) >= 0; }
    // The persistent lists carry both "edlistType" and "maxRecNum".
    bool isPersistentEdList() const {
        return userInfo.contains(QStringLiteral("edlistType")) &&
               userInfo.contains(QStringLiteral("maxRecNum"));
    }
};

class Model {
public:
    // Parses a model description. The version name may also come from a "model NAME" line.
    static std::shared_ptr<Model> parse(const QString& text, const QString& versionName, Error* error);
    static std::shared_ptr<Model> load(const QString& path, Error* error);
    std::shared_ptr<Model> clone() const { return std::make_shared<Model>(*this); }

    const QString& versionName() const { return m_version; }
    const std::vector<EntityDesc>& entities() const { return m_entities; }
    const EntityDesc* entity(QStringView name) const;
    const EntityDesc* entityByNumber(int number) const {
        return number >= 1 && size_t(number) <= m_entities.size() ? &m_entities[size_t(number - 1)] : nullptr;
    }
    // Entity names of a configuration; the empty name means every entity.
    QStringList configuration(const QString& name) const;

    // Entity name -> version hash (names, types, optional and transient flags, destinations and
    // cardinality; no user info and no defaults).
    QVariantMap entityVersionHashes(const QString& configuration = {}) const;
    // Whether store metadata was written by a model with the same entity hashes.
    bool isCompatible(const QVariantMap& metadata, const QString& configuration = {}) const;

    // Changes an attribute's type before the model is used (older stores).
    bool changeAttributeType(const QString& entity, const QString& attribute, AttrType type);
    // Date attributes without a default get the distant past, string attributes the empty string.
    void applyDefaultsShim();

private:
    bool finish(Error* error);
    void noteInsertValues();

    QString m_version;
    std::vector<EntityDesc> m_entities;
    QHash<QString, int> m_byName;
    // Look-ups by a string view: as EntityDesc::nameSlots, over the entities.
    std::vector<int> m_entitySlots;
    QMap<QString, QStringList> m_configurations;
};

// Metadata keys.
inline const QString kMetaVersionHashes = QStringLiteral("StoreModelVersionHashes");
inline const QString kMetaVersionIdentifiers = QStringLiteral("StoreModelVersionIdentifiers");
inline const QString kMetaStoreUUID = QStringLiteral("StoreUUID");
inline const QString kMetaStoreType = QStringLiteral("StoreType");

} // namespace store
