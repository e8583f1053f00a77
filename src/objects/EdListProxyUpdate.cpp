#include "objects/EdListProxyUpdate.h"

#include "core/base/RunLoop.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListWrite.h"
#include "objects/ObjectsMgr.h"
#include "objects/ObjectsMgrDocument.h"
#include "store/Store.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QDebug>

#include <algorithm>
#include <map>

namespace objects {

namespace {

const QString kSubLevel = QStringLiteral("subLevel");

bool isHierarchical(const store::EntityDesc& e) {
    const auto* p = e.property(kSubLevel);
    return p && p->isAttribute();
}

bool isSpecial(const store::Object& o) {
    return o.value(u"recNum").toInt() == kSpecialRecNum;
}

void byLevel(std::vector<store::ObjectPtr>& v, bool descending) {
    std::stable_sort(v.begin(), v.end(), [descending](const store::ObjectPtr& a, const store::ObjectPtr& b) {
        const int la = a->value(kSubLevel).toInt(), lb = b->value(kSubLevel).toInt();
        return descending ? la > lb : la < lb;
    });
}

} // namespace

std::optional<ProxyClass> proxyClassNamed(const QString& name) {
    static const QHash<QString, ProxyClass> classes = [] {
        QHash<QString, ProxyClass> h;
        h.insert("TFAccount", ProxyClass::TFAccount);
        h.insert("TFName", ProxyClass::TFName);
        h.insert("Customer", ProxyClass::Customer);
        h.insert("Vendor", ProxyClass::Vendor);
        h.insert("TFEmployee", ProxyClass::TFEmployee);
        h.insert("TFPayee", ProxyClass::TFPayee);
        h.insert("TFItem", ProxyClass::TFItem);
        h.insert("TFClass", ProxyClass::TFClass);
        h.insert("PaymentTerm", ProxyClass::PaymentTerm);
        h.insert("ShippingMethod", ProxyClass::ShippingMethod);
        h.insert("CustomerType", ProxyClass::CustomerType);
        h.insert("VendorType", ProxyClass::VendorType);
        h.insert("CustomerMessage", ProxyClass::CustomerMessage);
        h.insert("TFPaymentMethod", ProxyClass::TFPaymentMethod);
        h.insert("TFMemorizedTransaction", ProxyClass::TFMemorizedTransaction);
        h.insert("TFMemorizedReport", ProxyClass::TFMemorizedReport);
        h.insert("TFTodo", ProxyClass::TFTodo);
        h.insert("JobType", ProxyClass::JobType);
        h.insert("TFVehicle", ProxyClass::TFVehicle);
        h.insert("TFPayItem", ProxyClass::TFPayItem);
        // The company model names some classes its own way.
        h.insert("TFCustomerType", ProxyClass::CustomerType);
        h.insert("TFVendorType", ProxyClass::VendorType);
        h.insert("TFJobType", ProxyClass::JobType);
        h.insert("TFTerms", ProxyClass::PaymentTerm);
        h.insert("TFShipMethod", ProxyClass::ShippingMethod);
        h.insert("TFMemo", ProxyClass::CustomerMessage);
        h.insert("TFPayMethod", ProxyClass::TFPaymentMethod);
        h.insert("TFToDo", ProxyClass::TFTodo);
        h.insert("TFMemTrans", ProxyClass::TFMemorizedTransaction);
        h.insert("TFMemRpt", ProxyClass::TFMemorizedReport);
        return h;
    }();
    const auto it = classes.constFind(name);
    return it == classes.cend() ? std::nullopt : std::optional<ProxyClass>(it.value());
}

std::optional<ProxyClass> itemProxyClassForType(int nameType) {
    switch (nameType) {
    case 0:
        return ProxyClass::Customer;
    case 1:
        return ProxyClass::Vendor;
    case 2:
        return ProxyClass::TFEmployee;
    case 3:
        return ProxyClass::TFPayee;
    default:
        return std::nullopt;
    }
}

bool isEdListEntity(const store::EntityDesc& entity) {
    // The payroll items have a list but no proxies: their saves still reach the list.
    return proxyClassNamed(entity.userInfo.value(QStringLiteral("objClass")).toString()).has_value() ||
           entity.userInfo.value(QStringLiteral("edlistType")).toInt() == kPayItemsListID;
}

EdListChanges collectEdListChanges(const store::SaveNotice& notice, store::Context& main) {
    EdListChanges out;
    std::vector<store::ObjectPtr> hierInserted, hierDeleted;
    const store::Model& model = main.store().model();
    auto entityOf = [&](const store::ObjectId& id) { return model.entityByNumber(id.entity); };

    for (const auto& saved : notice.inserted) {
        const auto* e = entityOf(saved.id);
        if (!e || !isEdListEntity(*e))
            continue;
        auto o = main.objectWithId(saved.id);
        if (!o || isSpecial(*o))
            continue;
        (isHierarchical(*e) ? hierInserted : out.inserted).push_back(o);
    }
    for (const auto& saved : notice.updated) {
        const auto* e = entityOf(saved.id);
        if (!e || !isEdListEntity(*e))
            continue;
        auto o = main.objectWithId(saved.id);
        if (o && !isSpecial(*o))
            out.updated.push_back(o);
    }
    for (const auto& saved : notice.deleted) {
        const auto* e = entityOf(saved.id);
        if (!e || !isEdListEntity(*e) || !saved.object)
            continue;
        (isHierarchical(*e) ? hierDeleted : out.deleted).push_back(saved.object);
    }
    // Children leave before their parents; parents arrive before their children.
    byLevel(hierDeleted, true);
    byLevel(hierInserted, false);
    out.deleted.insert(out.deleted.end(), hierDeleted.begin(), hierDeleted.end());
    out.inserted.insert(out.inserted.end(), hierInserted.begin(), hierInserted.end());
    return out;
}

} // namespace objects

// ---- Following one save of the company store ---------------------------------------------------

namespace objects {

namespace {

const QString kRecNum = QStringLiteral("recNum");
const QString kType = QStringLiteral("type");
const QString kParentMO = QStringLiteral("parentMO");
const QString kObjClass = QStringLiteral("objClass");

bool hasAttribute(const store::EntityDesc& e, const QString& name) {
    const auto* p = e.property(name);
    return p && p->isAttribute();
}

bool hasToOne(const store::EntityDesc& e, const QString& name) {
    const auto* p = e.property(name);
    return p && p->isToOne();
}

store::ObjectPtr parentOf(const store::Object& o) {
    return hasToOne(o.entity(), kParentMO) ? o.toOne(kParentMO) : nullptr;
}

int recNumOf(const store::ObjectPtr& o) {
    return o ? o->value(kRecNum).toInt() : 0;
}

// A number a list reference holds; the built-in record is never one.
bool holdsRecNum(int recNum) {
    return recNum > 0 && recNum <= kEdListMaxRecNum && recNum != kSpecialRecNum;
}

// The proxy's record as the entry was saved: its parent's number and its attributes.
EdListItemRecord recordOf(const store::Object& o) {
    EdListItemRecord r;
    r.parentRecNum = qint16(recNumOf(parentOf(o)));
    const store::EntityDesc& e = o.entity();
    // In the order of the names, each goes in at the end: no search of the map per value.
    for (const int i : e.attributesByName)
        r.values.insert(r.values.cend(), e.properties[size_t(i)].name, o.value(i));
    return r;
}

// The proxy class of an entry: the entity's own, or for names the one of the name's type.
std::optional<ProxyClass> proxyClassFor(const store::Object& o) {
    const auto cls = proxyClassNamed(o.entity().userInfo.value(kObjClass).toString());
    if (cls == ProxyClass::TFName)
        return itemProxyClassForType(o.value(kType).toInt());
    return cls;
}

// Where each entry of a display-order map stands, by object ID; entries the save deleted have left
// the main context, so only the map still holds them.
struct OrderPlaces {
    QHash<store::ObjectId, std::pair<store::ObjectPtr, DisplayOrderKey>> byId;
    void build(const DisplayOrderMap& map) {
        for (const auto& [key, list] : map)
            for (const auto& child : list)
                if (child)
                    byId.insert(child->objectId(), {child, key});
    }
};

} // namespace

EdListItemRecord edListItemRecordOf(const store::Object& entry) {
    return recordOf(entry);
}

std::optional<ProxyClass> proxyClassForEntry(const store::Object& entry) {
    return proxyClassFor(entry);
}

void ObjectsMgr::storeDeleteCounts(const EdListType& list) {
    auto conn = connection();
    store::Context* ctx = conn ? conn->managedObjectContext() : nullptr;
    if (!ctx || !m_doc->setDeleteCounts(*ctx, list.entityName, list.delCounts))
        return;
    // The bridge must not take this save for one of the user's.
    const bool wasObserving = m_observing;
    removeObserverCoreDataContextNotifications();
    store::Error error;
    const bool saved = ctx->save(&error);
    if (wasObserving)
        observeCoreDataContextNotifications();
    if (!saved) {
        // Nothing of it may ride along with a later save of this connection.
        qWarning().noquote() << "objects: storing the delete counts of" << list.entityName
                             << "failed:" << error.description();
        ctx->rollback();
    }
}

void ObjectsMgr::updateEdListProxiesForChangedObjects(const store::SaveNotice& notice,
                                                      QStringView sourceView) {
    if (!m_doc)
        return;
    const QString source = sourceView.toString();
    store::Context& main = m_doc->mainContext();
    DisplayOrderSettings& settings = m_doc->displayOrderSettings();
    const EdListChanges changes = collectEdListChanges(notice, main);

    // The list of an entity; the lists the engine writes itself (employees, custom styles) are kept
    // by the engine, and their numbers would meet the names' in the proxy sets.
    auto listFor = [this](const store::EntityDesc& e, bool* skip) -> EdListType* {
        EdListType* list = m_doc->edListForEntity(e.name);
        const int listId = list ? list->listId : e.userInfo.value(QStringLiteral("edlistType")).toInt();
        *skip = EdListIsLegacyID(int16_t(listId));
        return list;
    };
    std::vector<const store::EntityDesc*> orderChanged;
    orderChanged.reserve(22);
    auto noteOrderChanged = [&](const store::EntityDesc& e) {
        if (std::find(orderChanged.begin(), orderChanged.end(), &e) == orderChanged.end())
            orderChanged.push_back(&e);
    };
    auto isFactory = [&](const store::EntityDesc& e, const EdListType* list, const DisplayOrderMap* map,
                         const store::Object& o) {
        if (!map || DisplayOrder::inFactorySortOrderModeForEntity(e, settings))
            return true;
        const bool names =
            list ? list->listId == kNamesListID
                 : proxyClassNamed(e.userInfo.value(kObjClass).toString()) == ProxyClass::TFName;
        return names && o.value(kType).toInt() != 0;
    };
    auto newElement = [&](EdListType* list, store::Object& o) -> std::unique_ptr<EdListItemHdrType> {
        if (!list)
            return nullptr;
        auto e = list->NewDefaultElement();
        if (!m_doc->entity2Object(o.entityName(), o, *e)) {
            qWarning().noquote() << "objects: a saved" << o.entityName()
                                 << "entry could not be read for its list";
            return nullptr;
        }
        return e;
    };

    // Deletions: children before their parents.
    std::map<QString, OrderPlaces> places;
    std::vector<EdListType*> countsChanged;
    for (const auto& d : changes.deleted) {
        const store::EntityDesc& entity = d->entity();
        bool skip = false;
        EdListType* list = listFor(entity, &skip);
        if (skip)
            continue;
        const EdListItemPtr p = lookupObjectWithManagedObjectID(d->objectId());
        // An entry without a proxy (a name of no known kind) still leaves its list.
        const int recNum = p ? p->itemID() : d->value(kRecNum).toInt();
        const EdListItemHdrType* element =
            list && holdsRecNum(recNum) ? list->PeekElement(qint16(recNum)) : nullptr;
        const bool listed = list && holdsRecNum(recNum) && (p || (element && !element->GetDeleted()));
        if (!p && !listed)
            continue;
        const auto rec = qint16(recNum);
        if (listed) {
            const auto view = int16_t(list->proc(0, kEdProcGetItemView, rec, 1, 0));
            // The number goes back to the free ones before the list lets the entry go.
            list->freeRecNums.add(rec);
            list->usedRecNums.remove(rec);
            uint8_t& count = list->delCounts[rec];
            count = uint8_t(count + 1);
            ObjMgrUpdateEdListAfterDelete(list, rec, view, source);
            if (std::find(countsChanged.begin(), countsChanged.end(), list) == countsChanged.end())
                countsChanged.push_back(list);
        }
        if (p)
            removeObject(p, source);
        if (DisplayOrderMap* map = GetDisplayOrderMapForEdlistEntity(entity.name)) {
            auto [it, fresh] = places.try_emplace(entity.name);
            if (fresh)
                it->second.build(*map);
            const auto found = it->second.byId.constFind(d->objectId());
            if (found != it->second.byId.cend()) {
                DisplayOrder::deleteEdListObject(found->first, found->second, *map);
                noteOrderChanged(entity);
            }
        }
    }
    // A shared file keeps its delete counts on the server.
    if (!m_doc->isMultiUser())
        for (EdListType* list : countsChanged)
            storeDeleteCounts(*list);

    // Insertions: parents before their children.
    for (const auto& m : changes.inserted) {
        const store::EntityDesc& entity = m->entity();
        bool skip = false;
        EdListType* list = listFor(entity, &skip);
        const int recNum = m->value(kRecNum).toInt();
        if (skip)
            continue;
        if (!holdsRecNum(recNum)) {
            qWarning().noquote() << "objects: a saved" << entity.name << "entry has record number" << recNum
                                 << ", which a list reference cannot hold";
            continue;
        }
        const auto rec = qint16(recNum);
        DisplayOrderMap* map = GetDisplayOrderMapForEdlistEntity(entity.name);
        const bool factory = isFactory(entity, list, map, *m);
        if (auto e = newElement(list, *m))
            ObjMgrUpdateEdListAfterInsert(list, rec, *e, !factory, source);
        if (const auto cls = proxyClassFor(*m))
            addObject(std::make_shared<EdListItem>(*cls, rec, m->objectId(), recordOf(*m)), source);
        if (map) {
            DisplayOrder::insertEdlistObject(m, parentOf(*m), *map, factory, settings);
            noteOrderChanged(entity);
        }
        if (list) {
            list->usedRecNums.add(rec);
            // Taken, whoever took it: a later new entry must not be given it again.
            list->freeRecNums.remove(rec);
        }
    }

    // Updates, in save order.
    for (const auto& m : changes.updated) {
        const store::EntityDesc& entity = m->entity();
        bool skip = false;
        EdListType* list = listFor(entity, &skip);
        const int recNum = m->value(kRecNum).toInt();
        if (skip || !holdsRecNum(recNum))
            continue;
        const auto rec = qint16(recNum);
        EdListItemPtr p = lookupObjectWithManagedObjectID(m->objectId());
        DisplayOrderMap* map = GetDisplayOrderMapForEdlistEntity(entity.name);
        const bool factory = isFactory(entity, list, map, *m);
        const auto e = newElement(list, *m);

        // What the list held before this save.
        std::optional<int> newType, oldType;
        if (hasAttribute(entity, kType)) {
            newType = m->value(kType).toInt();
            // The proxy still holds the entry as it was; without one the list tells.
            if (p && p->hasRecord() && p->record()->values.contains(kType))
                oldType = p->value(kType).toInt();
            else
                oldType = list ? int(list->proc(0, kEdProcGetItemType, rec, 0, 0)) : *newType;
        }
        int oldParent = 0, newParent = 0;
        if (hasToOne(entity, kParentMO)) {
            oldParent = list ? int(list->proc(0, kEdProcGetParent, rec, 0, 0)) : (p ? p->parentItemID() : 0);
            newParent = recNumOf(m->toOne(kParentMO));
        }
        const auto oldView = list ? int16_t(list->proc(0, kEdProcGetItemView, rec, 1, 0)) : int16_t(0);
        const auto newView =
            e ? int16_t(list->proc(0, kEdProcGetItemView, reinterpret_cast<intptr_t>(e.get()), 0, 0))
              : oldView;
        auto updateList = [&] {
            if (e)
                ObjMgrUpdateEdListAfterMutate(list, rec, oldView, newView, *e, !factory, source);
        };

        const int savedType = newType.value_or(0);
        if (p && isNameClass(p->proxyClass()) && p->value(kType).toInt() != savedType) {
            // Another kind of name: another proxy class, the same entry.
            const EdListItemRecord record = recordOf(*m);
            const auto cls = itemProxyClassForType(savedType);
            EdListItemPtr fresh;
            if (!cls)
                noSyncRemoveObject(p, source);
            else if (*cls != p->proxyClass())
                fresh = replaceNameProxy(p, *cls, record.values.value(kType), source);
            updateList();
            if (fresh)
                mutateObjectAfterTypeChange(fresh, record, source);
            else if (cls)
                mutateObject(p, record, source);
        } else {
            updateList();
            if (p && p->hasRecord()) {
                // Only the values the save changed are written into the proxy's record.
                mutateObjectFromEntry(p, *m, qint16(recNumOf(parentOf(*m))), source);
            } else if (p) {
                mutateObject(p, recordOf(*m), source);
            } else if (const auto cls = proxyClassFor(*m)) {
                // An entry the manager never loaded: it has a proxy from now on.
                addObject(std::make_shared<EdListItem>(*cls, rec, m->objectId(), recordOf(*m)), source);
            }
        }

        if (!map)
            continue;
        const QString nameKey = DisplayOrder::displayOrderNameAttributeKeyForEdListEntity(entity, settings);
        auto indexUnder = [&](const DisplayOrderKey& parent) {
            return factory && !nameKey.isEmpty()
                       ? DisplayOrder::factorySortIndexForEdlistObject(m, parent, *map, nameKey)
                       : 0;
        };
        if (newType && *newType != *oldType) {
            // Top-level entries stand in their type's group; a sub-entry stays under its parent.
            if (DisplayOrder::parentKey(*m).isGroup()) {
                const DisplayOrderKey to = DisplayOrderKey::group(*newType);
                DisplayOrder::moveEdListObject(m, DisplayOrderKey::group(*oldType), DisplayOrder::kNotFound,
                                               to, indexUnder(to), *map);
                noteOrderChanged(entity);
            }
        } else if (newParent != oldParent && !(list && list->updatingFromStore)) {
            const store::ObjectPtr oldParentObject =
                oldParent ? store::TFCoreDataAccessHelper::moForTableID(entity.name, oldParent, main)
                          : nullptr;
            const store::ObjectPtr newParentObject = newParent ? m->toOne(kParentMO) : nullptr;
            const DisplayOrderKey from = oldParentObject ? DisplayOrderKey::of(oldParentObject)
                                                         : DisplayOrderKey::group(newType.value_or(0));
            const DisplayOrderKey to = newParentObject ? DisplayOrderKey::of(newParentObject)
                                                       : DisplayOrderKey::group(newType.value_or(0));
            DisplayOrder::moveEdListObject(m, from, DisplayOrder::kNotFound, to, indexUnder(to), *map);
            noteOrderChanged(entity);
        }
    }

    // Each entity's order is saved once, however many of its entries changed, and once for a run of
    // saves (an import writes thousands of entries, each its own save): at the next turn of the event
    // loop, or when the company closes.
    for (const store::EntityDesc* e : orderChanged)
        if (std::find(m_orderPending.begin(), m_orderPending.end(), e) == m_orderPending.end())
            m_orderPending.push_back(e);
    if (!m_orderPending.empty() && !m_orderSaveQueued) {
        m_orderSaveQueued = true;
        RunLoop::performInDefaultMode([this, alive = std::weak_ptr<bool>(m_alive)] {
            if (alive.lock())
                savePendingDisplayOrders();
        });
    }
}

void ObjectsMgr::savePendingDisplayOrders() {
    m_orderSaveQueued = false;
    std::vector<const store::EntityDesc*> pending;
    pending.swap(m_orderPending);
    if (!m_doc)
        return;
    DisplayOrderSettings& settings = m_doc->displayOrderSettings();
    for (const store::EntityDesc* e : pending)
        if (const DisplayOrderMap* map = GetDisplayOrderMapForEdlistEntity(e->name))
            if (!DisplayOrder::saveDisplayOrderMap(*map, *e, settings))
                qWarning().noquote() << "objects: the display order of" << e->name << "could not be saved";
}

} // namespace objects
