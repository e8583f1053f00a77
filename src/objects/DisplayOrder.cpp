/*
 * Builds, edits and stores the order in which list entries are shown, as a map from a key (a
 * parent entry, or a type group for entries without a parent) to an ordered list of children. The
 * map is filled from saved URI positions or from a 16-bit record-number index, then changed by
 * inserts, moves, deletes and sorts, and written back in either form. While a map is being filled
 * its lists may hold null places, which are dropped before the map is returned. The type kept in
 * an entry's user info lets a later delete find the right group.
 */
#include "objects/DisplayOrder.h"

#include "store/Context.h"
#include "store/Store.h"

#include <QSet>
#include <QUrl>
#include <QtEndian>

#include <algorithm>

namespace objects {

namespace {

const QString kParent = QStringLiteral("parentMO");
const QString kType = QStringLiteral("type");
const QString kName = QStringLiteral("name");

// The two-argument arg() fills both places in one pass, so a percent sign in the prefix or entity
// name is not taken for a placeholder. An entity named accounts gives kURIDisplayOrder:accounts.
QString settingsKey(const QString& prefix, const store::EntityDesc& entity) {
    return QStringLiteral("%1:%2").arg(prefix, entity.name);
}

QString orderingKey(const store::EntityDesc& e) {
    return settingsKey(QStringLiteral("kURIDisplayOrder"), e);
}
QString factoryKey(const store::EntityDesc& e) {
    return settingsKey(QStringLiteral("kInFactorySortOrder"), e);
}

// Entries without a type property count as type 0 and so share one top-level group.
int typeOf(const store::Object& o) {
    return o.hasProperty(kType) ? o.value(kType).toInt() : 0;
}

// Two nulls count as equal, because both entries are then top-level. The objectId comparison also
// matches two separate instances that stand for the same stored object.
bool sameParent(const store::ObjectPtr& a, const store::ObjectPtr& b) {
    if (!a || !b)
        return !a && !b;
    return a == b || a->objectId() == b->objectId();
}

QString uriOf(const store::Object& o) {
    return o.context() ? o.context()->uriForObject(o) : QString();
}

// Kept so that the entry's list can be found after its attributes are gone.
void rememberType(store::Object& o) {
    if (o.hasProperty(kType))
        o.userInfo().insert(DisplayOrder::kTypeKey, typeOf(o));
}

void compact(DisplayOrderMap& map) {
    for (auto& [key, list] : map)
        std::erase(list, nullptr);
}

// Number of top-level entries in the groups below the entry's own type.
int lowerGroupsCount(const DisplayOrderMap& map, int type) {
    // Relies on the map's key order: groups come before parent keys and ascend by type, so the
    // loop can stop at the first key that is neither. With 3 entries of type 1 and 2 of type 2,
    // the result for type 2 is 3.
    int n = 0;
    for (const auto& [key, list] : map) {
        if (!key.isGroup() || key.type >= type)
            break;
        n += int(list.size());
    }
    return n;
}

} // namespace

QString DisplayOrder::uriDisplayOrderAppID(const DisplayOrderSettings& s) {
    return s.applicationIdentifier() + QStringLiteral(".ListOrder");
}

QString DisplayOrder::companyDisplayOrderDomain(const DisplayOrderSettings& s,
                                                const QString& storeIdentifier) {
    // Lower-casing gives identifiers that differ only in case the same domain. An empty identifier
    // falls back to the shared domain.
    return storeIdentifier.isEmpty() ? uriDisplayOrderAppID(s)
                                     : uriDisplayOrderAppID(s) + QLatin1Char('.') + storeIdentifier.toLower();
}

QString DisplayOrder::displayOrderNameAttributeKeyForEdListEntity(const store::EntityDesc& entity,
                                                                  const DisplayOrderSettings& s) {
    // An empty result means the entity has no name to sort by; sorting then does nothing, and a
    // sorted insert goes to the top.
    if (!entity.hasProperty(kName))
        return {};
    if (entity.name == QLatin1String("accounts") && s.useAccountNumbers())
        return kNameWithNumberKey;
    return kName;
}

bool DisplayOrder::inFactorySortOrderModeForEntity(const store::EntityDesc& entity,
                                                   const DisplayOrderSettings& s) {
    // The flag is kept per entity in the shared domain, not per company, and an invalid value
    // reads as false.
    return s.value(uriDisplayOrderAppID(s), factoryKey(entity)).toBool();
}

void DisplayOrder::setInFactorySortOrderMode(bool on, const store::EntityDesc& entity,
                                             DisplayOrderSettings& s) {
    s.setValue(uriDisplayOrderAppID(s), factoryKey(entity), on);
}

QVariantMap DisplayOrder::uriOrderingForEntity(const store::EntityDesc& entity, const store::Context& context,
                                               const DisplayOrderSettings& s) {
    // Each company's orders live apart; an order kept before that, in the one shared file, is still read.
    QVariantMap ordering =
        s.value(companyDisplayOrderDomain(s, context.store().identifier()), orderingKey(entity))
            .toMap()
            .value(s.currentUserUUID())
            .toMap();
    if (ordering.isEmpty())
        ordering =
            s.value(uriDisplayOrderAppID(s), orderingKey(entity)).toMap().value(s.currentUserUUID()).toMap();
    if (ordering.isEmpty())
        return {};
    // One key tells which company file the ordering was made for.
    const QUrl uri(ordering.firstKey());
    // QUrl lower-cases the host while the store identifier may be in mixed case, so the comparison
    // ignores case. An ordering made for another store is dropped whole, since none of its URIs
    // would match the objects here.
    if (!uri.isValid() || uri.host().compare(context.store().identifier(), Qt::CaseInsensitive) != 0)
        return {};
    return ordering;
}

bool DisplayOrder::saveDisplayOrderMap(const DisplayOrderMap& map, const store::EntityDesc& entity,
                                       DisplayOrderSettings& s) {
    QVariantMap ordering;
    QString storeIdentifier;
    for (const auto& [key, list] : map) {
        // Positions start again at 0 in each list, so a saved number means a place among siblings
        // and not a row in the whole display. Null places are skipped without using up a number.
        uint i = 0;
        for (const auto& child : list) {
            if (!child)
                continue;
            // An entry no longer in a context has no address; an empty key would make the whole
            // ordering unreadable, so it is left out (its place still counts).
            const QString uri = uriOf(*child);
            if (!uri.isEmpty())
                ordering.insert(uri, i);
            if (storeIdentifier.isEmpty() && child->context())
                storeIdentifier = child->context()->store().identifier();
            ++i;
        }
    }
    const QString domain = companyDisplayOrderDomain(s, storeIdentifier);
    // The stored value maps user IDs to orderings. It is read, changed for the current user and
    // written back whole, so that other users' orderings survive the save.
    QVariantMap byUser = s.value(domain, orderingKey(entity)).toMap();
    byUser.insert(s.currentUserUUID(), ordering);
    s.setValue(domain, orderingKey(entity), byUser);
    return s.flush(domain);
}

// The parent's key wins when there is one; an entry whose parent is unset falls into the group of
// its type, just like one that has no parent property.
DisplayOrderKey DisplayOrder::parentKey(const store::Object& object) {
    if (object.hasProperty(kParent))
        if (auto parent = object.toOne(kParent))
            return DisplayOrderKey::of(parent);
    return DisplayOrderKey::group(typeOf(object));
}

QString DisplayOrder::sortText(const store::Object& object, const QString& attributeKey) {
    // The combined text is built here when the object doesn't supply it: number 1000 and name Cash
    // give 1000Cash, and a missing number gives 0Cash. Comparison is by text, so 1000Cash comes
    // before 200Bank.
    if (attributeKey == kNameWithNumberKey && !object.hasProperty(kNameWithNumberKey)) {
        QString number = object.value(QStringLiteral("number")).toString();
        if (number.isEmpty())
            number = QStringLiteral("0");
        return number + object.value(kName).toString();
    }
    return object.value(attributeKey).toString();
}

DisplayOrderMap DisplayOrder::displayOrderForObjects(const std::vector<store::ObjectPtr>& objects,
                                                     const QVariantMap& orderedByURIs, bool inFactoryOrder,
                                                     const DisplayOrderSettings& s) {
    DisplayOrderMap map;
    for (const auto& o : objects) {
        if (!o)
            continue;
        rememberType(*o);
        const DisplayOrderKey parent = parentKey(*o);
        const auto it = orderedByURIs.constFind(uriOf(*o));
        // An entry without a saved position goes in at 0, unless factory order gives it a sorted
        // place.
        int index = 0;
        if (it != orderedByURIs.cend())
            index = int(std::min<qulonglong>(it.value().toULongLong(), INT_MAX - 1));
        else if (inFactoryOrder)
            index = factorySortIndexForEdlistObject(
                o, parent, map, displayOrderNameAttributeKeyForEdListEntity(o->entity(), s));
        // Objects can arrive in any order, so each goes straight to its saved index and leaves
        // null places before it. Saved positions 2 and then 0 give [null, null, A], then [B, null,
        // A], and compact() makes that [B, A].
        putEdlistObject(o, parent, index, map);
    }
    compact(map);
    return map;
}

DisplayOrderMap DisplayOrder::displayOrderForObjectsFromLegacyBlob(
    const std::vector<store::ObjectPtr>& objects, const QByteArray& blob, bool littleEndian,
    const RecNumMap& recNumMap, bool inFactoryOrder, const DisplayOrderSettings& s) {
    // Two bytes make one entry, and an odd last byte is ignored. Slot 0 is not read and stays 0,
    // as the writer puts a leading 0 there; real entries start at 1.
    const qsizetype count = blob.size() / 2;
    std::vector<qint16> entries(size_t(count), 0);
    for (qsizetype k = 1; k < count; ++k) {
        const uchar* p = reinterpret_cast<const uchar*>(blob.constData()) + 2 * k;
        entries[size_t(k)] = littleEndian ? qFromLittleEndian<qint16>(p) : qFromBigEndian<qint16>(p);
    }
    auto recNumOf = [](const store::Object& o) { return qint16(o.value(QStringLiteral("recNum")).toInt()); };
    auto parentOf = [](const store::Object& o) {
        return o.hasProperty(kParent) ? o.toOne(kParent) : store::ObjectPtr();
    };

    DisplayOrderMap map;
    for (const auto& o : objects) {
        if (!o)
            continue;
        const store::ObjectPtr parent = parentOf(*o);
        // Children are written after their parent, so the search begins behind the parent's slot.
        // For a top-level entry, or a parent that isn't in the index, it begins at slot 1.
        qsizetype start = 0;
        if (parent) {
            const qint16 parentNum = recNumOf(*parent);
            for (qsizetype k = 1; k < count; ++k)
                if (entries[size_t(k)] == parentNum) {
                    start = k;
                    break;
                }
        }
        const qint16 own = recNumOf(*o);
        // The index is the number of siblings met before the entry itself. With 0 5 7 8 9, where 7
        // and 8 are children of 5, looking for 8 starts after slot 1, counts 7 and ends with index
        // 1. Deeper descendants in between have another parent and are not counted.
        int index = -1, seen = 0;
        for (qsizetype k = start + 1; k < count; ++k) {
            const qint16 n = entries[size_t(k)];
            if (n == own) {
                index = seen;
                break;
            }
            const auto found = recNumMap.constFind(n);
            if (found != recNumMap.cend() && found.value() && sameParent(parentOf(*found.value()), parent))
                ++seen;
        }
        rememberType(*o);
        const DisplayOrderKey key = parentKey(*o);
        // The record number wasn't found behind the start slot, so the entry is placed as a new
        // one.
        if (index < 0)
            index = inFactoryOrder
                        ? factorySortIndexForEdlistObject(
                              o, key, map, displayOrderNameAttributeKeyForEdListEntity(o->entity(), s))
                        : 0;
        putEdlistObject(o, key, index, map);
    }
    // For top-level entries the count includes siblings of other types, so a group's list can
    // begin with null places. An entry preceded by two of a lower type lands at index 2 of its own
    // group and moves to 0 here.
    compact(map);
    return map;
}

// Writes a leading 0, then the record numbers depth first with each parent directly before its
// children, then the gap numbers in ascending order. If 5 has child 7, 9 follows at the top level
// and the gap is 3, the result is 0 5 7 9 3 and the return value is 5. When the span is too short
// it is filled as far as it goes and -1 is returned.
int DisplayOrder::updateLegacyDisplayIndex(std::span<qint16> index, const DisplayOrderMap& map,
                                           const std::vector<qint16>& gapIndexes) {
    size_t pos = 0;
    bool fits = true;
    auto put = [&](qint16 v) {
        if (pos >= index.size()) {
            fits = false;
            return;
        }
        index[pos++] = v;
    };
    put(0);
    // A parent that is its own ancestor would never end; each entry is written once.
    QSet<const store::Object*> written;
    // A lambda can't name itself, so it receives itself as an argument; the recursion also needs
    // the return type spelled out.
    auto writeChildren = [&](auto&& self, const DisplayOrderKey& key) -> void {
        const auto it = map.find(key);
        if (it == map.end())
            return;
        for (const auto& child : it->second) {
            if (!child || written.contains(child.get()))
                continue;
            written.insert(child.get());
            put(qint16(child->value(QStringLiteral("recNum")).toInt()));
            self(self, DisplayOrderKey::of(child));
        }
    };
    // Groups come first in the map, in ascending type order.
    for (const auto& [key, list] : map)
        if (key.isGroup())
            writeChildren(writeChildren, key);
    std::vector<qint16> gaps = gapIndexes;
    std::sort(gaps.begin(), gaps.end());
    for (qint16 g : gaps)
        put(g);
    return fits ? int(pos) : -1;
}

// Returns the place of the first entry that doesn't sort before the object, so an object with
// equal text goes ahead of those already there. Case is ignored. A missing list gives 0.
int DisplayOrder::factorySortIndexForEdlistObject(const store::ObjectPtr& object,
                                                  const DisplayOrderKey& parent, const DisplayOrderMap& map,
                                                  const QString& attributeKey) {
    const auto it = map.find(parent);
    if (it == map.end() || !object)
        return 0;
    const QString own = sortText(*object, attributeKey);
    const DisplayOrderList& list = it->second;
    const auto before = [&](const store::ObjectPtr& o) {
        return sortText(*o, attributeKey).compare(own, Qt::CaseInsensitive) < 0;
    };
    // A list in factory order is sorted: its place is found by halving, unless empty places (a list
    // being built) break the order up.
    if (std::find(list.begin(), list.end(), nullptr) == list.end())
        return int(std::partition_point(list.begin(), list.end(), before) - list.begin());
    // Null places are stepped over but still count in the index. For [null, Bank, null, Cash], Car
    // gets 3, and putEdlistObject then pushes Cash back by one.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && !before(list[i]))
            return int(i);
    return int(list.size());
}

// Used while a map is being filled: the list grows with null places until the index exists, and an
// empty place is taken without moving anything. An occupied place is not overwritten; its entry
// and those after it shift back by one.
void DisplayOrder::putEdlistObject(const store::ObjectPtr& object, const DisplayOrderKey& parent, int index,
                                   DisplayOrderMap& map) {
    DisplayOrderList& list = map[parent];
    const size_t at = size_t(std::max(index, 0));
    if (at >= list.size())
        list.resize(at + 1);
    if (!list[at])
        list[at] = object;
    else
        list.insert(list.begin() + qsizetype(at), object);
}

void DisplayOrder::insertEdlistObject(const store::ObjectPtr& object, const DisplayOrderKey& parent,
                                      int index, DisplayOrderMap& map) {
    DisplayOrderList& list = map[parent];
    // Unlike putEdlistObject, this clamps the index and leaves no null places: in a list of 2,
    // index 99 appends and -3 inserts at the front.
    const size_t at = std::min(size_t(std::max(index, 0)), list.size());
    list.insert(list.begin() + qsizetype(at), object);
}

void DisplayOrder::insertEdlistObject(const store::ObjectPtr& object, const store::ObjectPtr& parent,
                                      DisplayOrderMap& map, bool shouldSort, const DisplayOrderSettings& s) {
    if (!object)
        return;
    rememberType(*object);
    // The type has to be remembered before the entry goes in, as deleteEdListObject reads it back
    // to choose the group.
    const DisplayOrderKey key =
        parent ? DisplayOrderKey::of(parent) : DisplayOrderKey::group(typeOf(*object));
    const QString attr = displayOrderNameAttributeKeyForEdListEntity(object->entity(), s);
    const int index =
        shouldSort && !attr.isEmpty() ? factorySortIndexForEdlistObject(object, key, map, attr) : 0;
    insertEdlistObject(object, key, index, map);
}

void DisplayOrder::removeEdListObject(const store::ObjectPtr& object, const DisplayOrderKey& parent,
                                      DisplayOrderMap& map) {
    const auto it = map.find(parent);
    if (it == map.end())
        return;
    auto& list = it->second;
    // Removes the first match only. The downward move depends on this, because the entry is then
    // briefly in the list twice and the earlier place is the old one.
    const auto found = std::find(list.begin(), list.end(), object);
    if (found != list.end())
        list.erase(found);
}

void DisplayOrder::deleteEdListObject(const store::ObjectPtr& object, const store::ObjectPtr& parent,
                                      DisplayOrderMap& map) {
    if (!object)
        return;
    DisplayOrderKey key = DisplayOrderKey::of(parent);
    // The remembered type takes precedence over the current one, which is only a fallback when
    // none was stored.
    if (!parent)
        key = DisplayOrderKey::group(object->userInfo().value(kTypeKey, typeOf(*object)).toInt());
    deleteEdListObject(object, key, map);
}

void DisplayOrder::deleteEdListObject(const store::ObjectPtr& object, const DisplayOrderKey& parent,
                                      DisplayOrderMap& map) {
    if (!object)
        return;
    removeEdListObject(object, parent, map);
    // The entry's own child list goes with it, so that no list stays under the key of a deleted
    // parent.
    map.erase(DisplayOrderKey::of(object));
}

void DisplayOrder::moveEdListObject(const store::ObjectPtr& object, const store::ObjectPtr& fromParent,
                                    int fromChildIndex, const store::ObjectPtr& toParent, int childIndex,
                                    DisplayOrderMap& map) {
    if (!object)
        return;
    const int type = typeOf(*object);
    // Indexes for top-level entries count rows across the type groups, while each list starts at
    // 0. With 3 entries of lower types, a move from row 4 to row 5 becomes 1 to 2 within the
    // group. kNotFound is a marker and must not be shifted.
    const int lower = lowerGroupsCount(map, type);
    DisplayOrderKey from = DisplayOrderKey::of(fromParent), to = DisplayOrderKey::of(toParent);
    if (!fromParent) {
        from = DisplayOrderKey::group(type);
        if (fromChildIndex != kNotFound)
            fromChildIndex -= lower;
    }
    if (!toParent) {
        to = DisplayOrderKey::group(type);
        childIndex -= lower;
    }
    moveEdListObject(object, from, fromChildIndex, to, childIndex, map);
}

void DisplayOrder::moveEdListObject(const store::ObjectPtr& object, const DisplayOrderKey& from,
                                    int fromChildIndex, const DisplayOrderKey& to, int childIndex,
                                    DisplayOrderMap& map) {
    if (!object)
        return;
    // A move between type groups follows a type change: a later delete must look in the new group.
    rememberType(*object);
    // Moving A from 0 to 2 in [A, B, C] gives [A, B, A, C] and then [B, A, C]. Removing first
    // would shift the target by one and give [B, C, A].
    if (fromChildIndex != kNotFound && from == to && fromChildIndex < childIndex) {
        // Insert first, then drop the old place, so the index counts the list as the user saw it.
        insertEdlistObject(object, to, childIndex, map);
        removeEdListObject(object, from, map);
        return;
    }
    // For an upward move or a change of list, taking the entry out first does not disturb the
    // target index: C from 2 to 0 in [A, B, C] gives [C, A, B].
    removeEdListObject(object, from, map);
    insertEdlistObject(object, to, childIndex, map);
}

void DisplayOrder::sortDisplayOrderMap(DisplayOrderMap& map, const std::optional<DisplayOrderKey>& parent,
                                       const store::EntityDesc& entity, const DisplayOrderSettings& s) {
    const QString attr = displayOrderNameAttributeKeyForEdListEntity(entity, s);
    if (attr.isEmpty())
        return;
    auto sortList = [&](DisplayOrderList& list) {
        // The comparison dereferences both entries, so null places must go first. The stable sort
        // keeps entries with equal text in their present order.
        std::erase(list, nullptr);
        std::stable_sort(list.begin(), list.end(), [&](const store::ObjectPtr& a, const store::ObjectPtr& b) {
            return sortText(*a, attr).compare(sortText(*b, attr), Qt::CaseInsensitive) < 0;
        });
    };
    if (parent) {
        // Looked up with find() so that sorting a parent without children doesn't add an empty
        // list to the map. Without a parent argument, all the lists are sorted by the same
        // attribute.
        const auto it = map.find(*parent);
        if (it != map.end())
            sortList(it->second);
        return;
    }
    for (auto& [key, list] : map)
        sortList(list);
}

} // namespace objects
