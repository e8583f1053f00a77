#pragma once
// The users' own order of a list's entries: per parent, the ordered children, built from the order
// saved in the preferences (or the old display blob of the company file), kept current as entries
// come and go, saved per user, and written out as the list engine's main index.

#include "store/Object.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantMap>

#include <climits>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace store {
class Context;
}

namespace objects {

// A parent: an entry that has children, or a top-level group (the entries' type number, 0 for
// lists without types). Groups order before entries, by number.
struct DisplayOrderKey {
    store::ObjectPtr entry;
    int type = 0;

    static DisplayOrderKey group(int type) { return {nullptr, type}; }
    static DisplayOrderKey of(const store::ObjectPtr& entry) { return {entry, 0}; }
    bool isGroup() const { return !entry; }
    friend bool operator<(const DisplayOrderKey& a, const DisplayOrderKey& b) {
        if (a.isGroup() != b.isGroup())
            return a.isGroup();
        return a.isGroup() ? a.type < b.type : a.entry.get() < b.entry.get();
    }
    friend bool operator==(const DisplayOrderKey& a, const DisplayOrderKey& b) {
        return a.entry == b.entry && (a.entry || a.type == b.type);
    }
};

using DisplayOrderList = std::vector<store::ObjectPtr>; // null: an empty place while building
using DisplayOrderMap = std::map<DisplayOrderKey, DisplayOrderList>;
using RecNumMap = QHash<qint16, store::ObjectPtr>;

// Where the order is kept outside the company file, and who is asking.
class DisplayOrderSettings {
public:
    virtual ~DisplayOrderSettings() = default;
    // The application's identifier; the order lives in its domain followed by ".ListOrder".
    virtual QString applicationIdentifier() const = 0;
    virtual QVariant value(const QString& domain, const QString& key) const = 0;
    virtual void setValue(const QString& domain, const QString& key, const QVariant& value) = 0;
    // Writes the domain to disk; false when that failed.
    virtual bool flush(const QString& domain) = 0;
    virtual QString currentUserUUID() const = 0;
    // Whether the company shows account numbers (accounts then sort by number and name).
    virtual bool useAccountNumbers() const = 0;
};

class DisplayOrder {
public:
    DisplayOrder() = delete;

    static constexpr int kNotFound = INT_MAX;
    static inline const QString kTypeKey = QStringLiteral("kDisplayOrderTypeKey");
    static inline const QString kNameWithNumberKey = QStringLiteral("displayOrderNameWithNumberPrefix");

    static QString uriDisplayOrderAppID(const DisplayOrderSettings& s);
    // The domain of one company file's orders (the shared domain when the file is not known).
    static QString companyDisplayOrderDomain(const DisplayOrderSettings& s, const QString& storeIdentifier);
    // The attribute a list sorts by alphabetically; empty when the entity has no name.
    static QString displayOrderNameAttributeKeyForEdListEntity(const store::EntityDesc& entity,
                                                               const DisplayOrderSettings& s);
    static bool inFactorySortOrderModeForEntity(const store::EntityDesc& entity,
                                                const DisplayOrderSettings& s);
    static void setInFactorySortOrderMode(bool on, const store::EntityDesc& entity, DisplayOrderSettings& s);

    // The current user's ordering (URI text -> index among its parent's children), when it
    // belongs to one of the context's stores; empty otherwise.
    static QVariantMap uriOrderingForEntity(const store::EntityDesc& entity, const store::Context& context,
                                            const DisplayOrderSettings& s);
    // False when the order could not be written to disk.
    static bool saveDisplayOrderMap(const DisplayOrderMap& map, const store::EntityDesc& entity,
                                    DisplayOrderSettings& s);

    static DisplayOrderMap displayOrderForObjects(const std::vector<store::ObjectPtr>& objects,
                                                  const QVariantMap& orderedByURIs, bool inFactoryOrder,
                                                  const DisplayOrderSettings& s);
    // blob: 16-bit record numbers, entry 0 unused; littleEndian from its byte-order tag.
    static DisplayOrderMap displayOrderForObjectsFromLegacyBlob(const std::vector<store::ObjectPtr>& objects,
                                                                const QByteArray& blob, bool littleEndian,
                                                                const RecNumMap& recNumMap,
                                                                bool inFactoryOrder,
                                                                const DisplayOrderSettings& s);

    // The same from the company file's blob record, whose byte-order tag is 1 for little-endian.
    static DisplayOrderMap displayOrderForObjectsFromLegacyBlob(const std::vector<store::ObjectPtr>& objects,
                                                                const store::Blob& blob,
                                                                const RecNumMap& recNumMap,
                                                                bool inFactoryOrder,
                                                                const DisplayOrderSettings& s) {
        return displayOrderForObjectsFromLegacyBlob(objects, blob.data(), blob.byteOrder() == 1, recNumMap,
                                                    inFactoryOrder, s);
    }

    // Writes entry 0, the entries in display order (each followed by its subtree) and the gap
    // indexes; the count written, or -1 (nothing usable) when the index has no room for them all.
    static int updateLegacyDisplayIndex(std::span<qint16> index, const DisplayOrderMap& map,
                                        const std::vector<qint16>& gapIndexes);

    static int factorySortIndexForEdlistObject(const store::ObjectPtr& object, const DisplayOrderKey& parent,
                                               const DisplayOrderMap& map, const QString& attributeKey);
    static void putEdlistObject(const store::ObjectPtr& object, const DisplayOrderKey& parent, int index,
                                DisplayOrderMap& map);
    static void insertEdlistObject(const store::ObjectPtr& object, const DisplayOrderKey& parent, int index,
                                   DisplayOrderMap& map);
    // parent null: top level. shouldSort: at its alphabetical place, else first.
    static void insertEdlistObject(const store::ObjectPtr& object, const store::ObjectPtr& parent,
                                   DisplayOrderMap& map, bool shouldSort, const DisplayOrderSettings& s);
    static void removeEdListObject(const store::ObjectPtr& object, const DisplayOrderKey& parent,
                                   DisplayOrderMap& map);
    // parent null: top level, found through the remembered type.
    static void deleteEdListObject(const store::ObjectPtr& object, const store::ObjectPtr& parent,
                                   DisplayOrderMap& map);
    // The same with the parents' keys found already (a type group is taken as it is).
    static void deleteEdListObject(const store::ObjectPtr& object, const DisplayOrderKey& parent,
                                   DisplayOrderMap& map);
    // Parents null: top level, where indexes count over every type group.
    static void moveEdListObject(const store::ObjectPtr& object, const store::ObjectPtr& fromParent,
                                 int fromChildIndex, const store::ObjectPtr& toParent, int childIndex,
                                 DisplayOrderMap& map);
    // The same between two parent keys; indexes count within the key's own list.
    static void moveEdListObject(const store::ObjectPtr& object, const DisplayOrderKey& fromParent,
                                 int fromChildIndex, const DisplayOrderKey& toParent, int childIndex,
                                 DisplayOrderMap& map);
    // parent absent: every list.
    static void sortDisplayOrderMap(DisplayOrderMap& map, const std::optional<DisplayOrderKey>& parent,
                                    const store::EntityDesc& entity, const DisplayOrderSettings& s);

    // The parent key of an entry: its parent, else its type group.
    static DisplayOrderKey parentKey(const store::Object& object);
    // The text an entry sorts by under the attribute key.
    static QString sortText(const store::Object& object, const QString& attributeKey);
};

} // namespace objects
