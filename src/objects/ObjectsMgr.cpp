/*
 * Keeps the proxies of list entries in sets by class and record number, holds names in one common
 * set as well, and finds proxies by their stored object's ID. An addition, removal or change runs
 * between will-change and did-change calls, which also reach the ancestors whose descendants
 * alter, and ends with a notice through the poster. The noSync methods do this work; the methods
 * around them add the contacts sync step for names. Store saves arrive through a bridge built here
 * unless the caller supplies its own observation hook, and list updates arrive through
 * handleUpdate. Closing the company ends the sync session, then writes pending display orders,
 * then stops the observation.
 */
#include "objects/ObjectsMgr.h"

#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListDocument.h"
#include "objects/ContactsSync.h"
#include "objects/ObjectsMgrDocument.h"
#include "objects/StoreSaveBridge.h"
#include "objects/TransactionTargetManager.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSet>

namespace objects {

namespace {

const QString kDescendants = QStringLiteral("descendants");
const QString kAncestors = QStringLiteral("ancestors");
const QString kPathName = QStringLiteral("pathName");
const QString kStatsInfo = QStringLiteral("statsInfo");

// The proxy comes first; with descendants, the mutation also carries its whole subtree, since an
// entry that enters, leaves or moves takes that along in its ancestors' caches. The pointers are
// raw, so the proxies must outlive the mutation.
SetMutation mutation(SetMutation::Kind kind, const EdListItemPtr& p, bool withDescendants) {
    SetMutation m{kind, {p.get()}};
    if (withDescendants)
        for (EdListItem* d : p->descendants())
            m.objects.push_back(d);
    return m;
}

} // namespace

// TFName counts along with the four kinds of name. The answer decides which proxies also go into
// m_names and which ones the sync client hears about.
bool isNameClass(ProxyClass c) {
    switch (c) {
    case ProxyClass::TFName:
    case ProxyClass::Customer:
    case ProxyClass::Vendor:
    case ProxyClass::TFEmployee:
    case ProxyClass::TFPayee:
        return true;
    default:
        return false;
    }
}

namespace {

// Key -> {"oldValue", "newValue"} between the old values and the new ones in [at, end), both walked side
// by side in key order; a key one of them lacks has the empty value there.
template <class It, class KeyOf, class ValueOf>
QVariantMap changedKeys(const QVariantMap& old, It at, It end, KeyOf keyOf, ValueOf valueOf) {
    // Both sides must be in ascending key order, or the merge pairs the wrong keys. With old {a:1,
    // b:2} and new {b:3, c:4}, a is noted as 1 to empty, b as 2 to 3 and c as empty to 4. The
    // result grows in key order too, so each insert can be hinted at the end.
    QVariantMap changed;
    auto note = [&](const QString& key, const QVariant& a, const QVariant& b) {
        // A key missing on one side and holding an invalid value on the other compares equal, so
        // it is not noted as a change.
        if (a != b)
            changed.insert(changed.cend(), key,
                           QVariantMap{{QStringLiteral("oldValue"), a}, {QStringLiteral("newValue"), b}});
    };
    const QVariant none;
    auto a = old.cbegin();
    while (a != old.cend() || at != end) {
        if (at == end || (a != old.cend() && a.key() < keyOf(at))) {
            note(a.key(), a.value(), none);
            ++a;
        } else if (a == old.cend() || keyOf(at) < a.key()) {
            note(keyOf(at), none, valueOf(at));
            ++at;
        } else {
            note(a.key(), a.value(), valueOf(at));
            ++a;
            ++at;
        }
    }
    return changed;
}

} // namespace

// Must run before the new record is taken, since it compares against the one held now. A proxy
// without a record compares against an empty map, so all valid values count as changed.
QVariantMap EdListItem::changedKeysForNewItemElement(const EdListItemRecord& r) const {
    return changedKeys(
        m_record ? m_record->values : QVariantMap(), r.values.cbegin(), r.values.cend(),
        [](const auto& it) -> const QString& { return it.key(); },
        [](const auto& it) -> const QVariant& { return it.value(); });
}

QVariantMap EdListItem::changedKeysForEntry(const store::Object& entry) const {
    // The entry's attributes come in the order of their names, as a record's keys.
    const store::EntityDesc& e = entry.entity();
    // attributesByName holds indexes into the entity's properties: the same index gives the key's
    // name and reads the value from the entry, so no record has to be built for the comparison.
    return changedKeys(
        m_record ? m_record->values : QVariantMap(), e.attributesByName.cbegin(), e.attributesByName.cend(),
        [&e](const auto& it) -> const QString& { return e.properties[size_t(*it)].name; },
        [&entry](const auto& it) { return entry.value(*it); });
}

// Expects the changes to have been computed against the record as it stands; keys outside them
// keep their old values. The parent number is written regardless, because a move need not change
// any key.
void EdListItem::takeEntryChanges(qint16 parentRecNum, const store::Object& entry,
                                  const QVariantMap& changed) {
    if (!m_record)
        m_record.emplace();
    m_record->parentRecNum = parentRecNum;
    const store::EntityDesc& e = entry.entity();
    QVariantMap& values = m_record->values;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        // A changed key that is no attribute of the entity can only come from the old record, so
        // it is dropped instead of being read from the entry.
        const store::PropertyDesc* p = e.property(it.key());
        if (p && p->isAttribute())
            values.insert(it.key(), entry.value(p->index));
        else
            values.remove(it.key());
    }
}

// Indexing m_sets creates each class's set as well as reserving room in it. setForClass does not
// create sets and statsInfo reads them with at(), so both depend on this loop. TFName is left out
// because its set is m_names.
ObjectsMgr::ObjectsMgr(NoticePoster poster) : m_poster(std::move(poster)) {
    m_names.reserve(100);
    for (int c = int(ProxyClass::TFAccount); c <= int(ProxyClass::TFPayItem); ++c)
        if (ProxyClass(c) != ProxyClass::TFName)
            m_sets[ProxyClass(c)].reserve(50);
    m_objIDDict.reserve(100);
    // Two probes serve a look-up nested in another without allocating.
    m_lookupHelpers.push_back(std::make_unique<EdListItem>(ProxyClass::EdListItem, 0));
    m_lookupHelpers.push_back(std::make_unique<EdListItem>(ProxyClass::EdListItem, 0));
}

// With a document the manager also follows saves, closes with the company and syncs contacts. A
// caller that passes its own observation hook gets no bridge, so store saves are then not followed
// from here.
ObjectsMgr::ObjectsMgr(ObjectsMgrDocument& document, NoticePoster poster, SaveObservationHook saveObservation)
    : ObjectsMgr(std::move(poster)) {
    m_doc = &document;
    m_document = document.noticeSender();
    m_recNumMappings.reserve(48);
    m_closeToken = NotificationCenter::defaultCenter().addObserver(
        NOTIFY_CLOSESYSTEM, [this](const TFNotice&) { handleClosure(); }, m_document);
    if (!saveObservation) {
        m_bridge = std::make_unique<StoreSaveBridge>(document);
        m_bridge->setUpdateEdListProxies([this](const store::SaveNotice& notice, QStringView source) {
            updateEdListProxiesForChangedObjects(notice, source);
        });
        m_bridge->setTargetProxyHooks(TargetProxyHooks{
            [this](const store::ObjectId& id, QStringView source, const store::ObjectPtr& line) {
                // The target manager is fetched at each call, so a document that has none at that
                // moment simply gets no target update.
                if (auto* targets = m_doc->targetManager())
                    targets->deleteProxyWithManagedObjectID(id, source, line);
            },
            [this](const store::ObjectId& id, store::ChangeKind kind, QStringView source) {
                if (auto* targets = m_doc->targetManager())
                    targets->updateProxyForChangedTargetWithObjectdID(id, kind, source);
            },
            [this](const store::ObjectId& id, QStringView source) {
                if (auto* targets = m_doc->targetManager())
                    targets->updateProxyForChangedMasterWithObjectID(id, source);
            }});
        // The hook holds a plain pointer to the bridge the manager owns, so a copy of it must not
        // be called after the manager is gone.
        saveObservation = [bridge = m_bridge.get()](bool on) {
            if (on)
                bridge->observeCoreDataContextNotifications();
            else
                bridge->removeObserverCoreDataContextNotifications();
        };
    }
    // The hook has to be in place before observation is switched on, because setObserving tells it
    // of a change only once.
    m_saveObservation = std::move(saveObservation);
    observeCoreDataContextNotifications();
    // Comes after the bridge is built, since the setting is kept in the bridge whenever there is
    // one.
    setSetModOnWrite(true);
    m_sync = std::make_unique<ContactsSyncClient>(*this, MakeProgramContactsSyncHost(*this));
}

// Does nothing without a document. The old client is destroyed before the new one is made, so two
// never work on this manager at once; the new one starts without the identifiers, which is why the
// names already loaded are fed to it again.
void ObjectsMgr::setContactsSyncHost(std::unique_ptr<ContactsSyncHost> host) {
    if (!m_doc)
        return;
    m_sync.reset();
    m_sync = std::make_unique<ContactsSyncClient>(*this, std::move(host));
    for (const auto& p : std::as_const(m_names))
        m_sync->updateUUIDMapForName(p);
}

void ObjectsMgr::resetSync() {
    if (m_sync)
        m_sync->resetSync();
}

void ObjectsMgr::suspendSync() {
    if (m_sync)
        m_sync->suspendSync();
}

void ObjectsMgr::resumeSync() {
    if (m_sync)
        m_sync->resumeSync();
}

// Differs from addObject only in what the sync client is told: a name read with its list is
// reported as loaded, not as newly added.
void ObjectsMgr::loadObject(const EdListItemPtr& p, const QString& source) {
    noSyncAddObject(p, source);
    if (m_sync && p && isNameClass(p->proxyClass()))
        m_sync->nameLoaded(p);
}

void ObjectsMgr::addObject(const EdListItemPtr& p, const QString& source) {
    noSyncAddObject(p, source);
    if (m_sync && p && isNameClass(p->proxyClass()))
        m_sync->nameAdded(p);
}

// The probe may be another proxy with the same record number, so the member itself is looked up
// first; after the removal the set no longer holds it. The sync client hears of it only when the
// removal comes from the local source.
bool ObjectsMgr::removeObject(const EdListItemPtr& probe, const QString& source) {
    auto* set = probe ? setForClass(probe->proxyClass()) : nullptr;
    const EdListItemPtr member = set ? set->value(probe->itemID()) : nullptr;
    if (!noSyncRemoveObject(probe, source))
        return false;
    if (m_sync && member && isNameClass(member->proxyClass()) && source == kNotificationSourceLocal)
        m_sync->nameRemoved(member);
    return true;
}

void ObjectsMgr::mutateObjectAfterTypeChange(const EdListItemPtr& p, const EdListItemRecord& r,
                                             const QString& source) {
    // While suspended, the sync client still gets the ordinary change report from mutateObject;
    // the type change is queued before the sync resumes, so both are in its hands by then.
    suspendSync();
    mutateObject(p, r, source);
    if (m_sync)
        m_sync->nameTypeChangeQueued(p, source);
    resumeSync();
}

// The bridge's setting counts when there is a bridge; the manager's own flag serves only without
// one.
bool ObjectsMgr::setModOnWrite() const {
    return m_bridge ? m_bridge->setModOnWrite() : m_setModOnWrite;
}

void ObjectsMgr::setSetModOnWrite(bool on) {
    if (m_bridge)
        m_bridge->setSetModOnWrite(on);
    else
        m_setModOnWrite = on;
}

ObjectsMgr::~ObjectsMgr() {
    // The sync client holds a reference to this manager, so it goes while the other members still
    // exist. The closing observer is then removed, because its callback would otherwise call into
    // a destroyed manager.
    m_sync.reset();
    if (m_closeToken)
        NotificationCenter::defaultCenter().removeObserver(m_closeToken);
}

// The hook is told only of real changes, so repeated calls do not register twice. Code that
// switches observation off around its own save has to remember the earlier state and restore that,
// as storeDeleteCounts does.
void ObjectsMgr::setObserving(bool on) {
    if (m_observing == on)
        return;
    m_observing = on;
    if (m_saveObservation)
        m_saveObservation(on);
}

void ObjectsMgr::observeCoreDataContextNotifications() {
    setObserving(true);
}

void ObjectsMgr::removeObserverCoreDataContextNotifications() {
    setObserving(false);
}

// A new hook is told the current state at once; setObserving would not repeat a state that is
// already set.
void ObjectsMgr::setSaveObservationHook(SaveObservationHook hook) {
    m_saveObservation = std::move(hook);
    if (m_saveObservation)
        m_saveObservation(m_observing);
}

void ObjectsMgr::handleClosure() {
    // A running session ends first: it still reads and writes the company.
    if (m_sync)
        m_sync->closeSystem();
    // Orders still waiting for the next turn of the event loop are written now, while the company
    // is open. The queued call, should it still run, finds nothing pending.
    savePendingDisplayOrders();
    removeObserverCoreDataContextNotifications();
    // Zeroing the token keeps the destructor from removing the observer a second time.
    if (m_closeToken) {
        NotificationCenter::defaultCenter().removeObserver(m_closeToken);
        m_closeToken = 0;
    }
    if (m_onClosure)
        m_onClosure();
}

// The connection is made at first use and then kept, so later callers share it and its context.
// Without a document the result is null, which callers must check.
std::shared_ptr<store::TFCoreDataAccessHelper> ObjectsMgr::connection() {
    if (!m_connection && m_doc)
        m_connection = m_doc->newUnpublishedConnection();
    return m_connection;
}

// Replaces the whole set between the two calls, so an observer can still read the old set when the
// first one arrives.
void ObjectsMgr::setMileageRates(QHash<qint16, EdListItemPtr> set) {
    const QString key = QStringLiteral("mileageRates");
    willChangeValueForKey(key);
    m_mileageRates = std::move(set);
    didChangeValueForKey(key);
}

void ObjectsMgr::setVehicleTrips(QHash<qint16, EdListItemPtr> set) {
    const QString key = QStringLiteral("vehicleTrips");
    willChangeValueForKey(key);
    m_vehicleTrips = std::move(set);
    didChangeValueForKey(key);
}

// Looking up does not create a map: null means that no order was loaded or set for the entity, and
// the save handling then leaves display order alone.
DisplayOrderMap* ObjectsMgr::GetDisplayOrderMapForEdlistEntity(const QString& entityName) {
    const auto it = m_displayOrders.find(entityName);
    return it == m_displayOrders.end() ? nullptr : &it->second;
}

void ObjectsMgr::setDisplayOrderMap(const QString& entityName, DisplayOrderMap map) {
    m_displayOrders[entityName] = std::move(map);
}

DisplayOrderMap& ObjectsMgr::loadDisplayOrderMap(const store::EntityDesc& entity,
                                                 const std::vector<store::ObjectPtr>& objects) {
    // The entry is created even without a document, so the returned reference is valid in that
    // case too and leads to an empty map.
    DisplayOrderMap& map = m_displayOrders[entity.name];
    if (!m_doc) {
        map.clear();
        return map;
    }
    DisplayOrderSettings& settings = m_doc->displayOrderSettings();
    // A list that starts empty takes its first entries in alphabetical order.
    if (objects.empty())
        DisplayOrder::setInFactorySortOrderMode(true, entity, settings);
    // Read only after the empty-list case above may have switched the mode; read earlier, a new
    // list would still be built in its previous mode.
    const bool factory = DisplayOrder::inFactorySortOrderModeForEntity(entity, settings);
    const QVariantMap ordering = DisplayOrder::uriOrderingForEntity(entity, m_doc->mainContext(), settings);
    map = DisplayOrder::displayOrderForObjects(objects, ordering, factory, settings);
    return map;
}

// Ancestors come nearest first, so prepending each one puts the top of the tree in front: Tiles
// below Kitchen below House gives "House:Kitchen:Tiles". The chain ends at a parent without a
// proxy, and so does the path.
QString ObjectsMgr::pathNameForObject(const EdListItem& p) {
    QStringList parts{p.value(QStringLiteral("name")).toString()};
    for (const auto& a : ancestorsForObject(p))
        parts.prepend(a->value(QStringLiteral("name")).toString());
    return parts.join(QLatin1Char(':'));
}

// Delivery waits for the application's event loop, so receivers run after the change in progress
// has finished. The captured copies keep the proxy alive until then, even one just removed.
// Without an application object the notice is dropped.
ObjectsMgr::NoticePoster ObjectsMgr::queuedPoster(NoticePoster deliver) {
    return [deliver = std::move(deliver)](const QString& name, const EdListItemPtr& item,
                                          const QString& source) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app, [deliver, name, item, source] { deliver(name, item, source); }, Qt::QueuedConnection);
    };
}

// Gives the entry a new proxy of another class under the same record number and object ID. The old
// proxy stays valid for those who hold it but is no longer found by look-ups. Returns null, with
// nothing changed, for a null proxy or a class without a set.
EdListItemPtr ObjectsMgr::replaceNameProxy(const EdListItemPtr& p, ProxyClass newClass, const QVariant& type,
                                           const QString& source) {
    if (!p || !setForClass(newClass))
        return nullptr;
    // The current record takes the new type first, so the new proxy starts from it.
    EdListItemRecord current = p->record().value_or(EdListItemRecord{});
    if (type.isValid())
        current.values.insert(QStringLiteral("type"), type);
    auto fresh = std::make_shared<EdListItem>(newClass, p->itemID(), p->managedObjectID(), current);
    // The subtree below stays below: the new proxy takes over the descendant cache.
    fresh->descendantCache() = p->descendants();
    // Removal has to come first: both proxies share one key in m_names and one in m_objIDDict, so
    // removing the old one afterwards would take out the new one's entries.
    noSyncRemoveObject(p, source);
    noSyncAddObject(fresh, source);
    // The identifiers now belong to the new proxy.
    if (m_sync) {
        m_sync->cleanUUIDMapForName(p);
        m_sync->updateUUIDMapForName(fresh);
    }
    return fresh;
}

// The new proxy already carries the new type, so the change that follows reports only the other
// differing values. Receivers get a deleted, an added and a mutated notice, in that order.
EdListItemPtr ObjectsMgr::changeNameType(const EdListItemPtr& p, ProxyClass newClass,
                                         const EdListItemRecord& r, const QString& source) {
    auto fresh = replaceNameProxy(p, newClass, r.values.value(QStringLiteral("type")), source);
    if (fresh)
        mutateObjectAfterTypeChange(fresh, r, source);
    return fresh;
}

// Null means that the class has no set; adding then does nothing and removing reports false.
QHash<qint16, EdListItemPtr>* ObjectsMgr::setForClass(ProxyClass c) {
    if (c == ProxyClass::TFName)
        return &m_names;
    auto it = m_sets.find(c);
    return it == m_sets.end() ? nullptr : &it->second;
}

// These keys are what observers of the sets register for, and some differ from the class name,
// such as "projects" for TFClass. TFName yields an empty key, so adding or removing a proxy of
// that class itself announces no set change.
QString ObjectsMgr::setKeyPathForClass(ProxyClass c) {
    switch (c) {
    case ProxyClass::TFAccount:
        return QStringLiteral("accounts");
    case ProxyClass::Customer:
        return QStringLiteral("customers");
    case ProxyClass::Vendor:
        return QStringLiteral("vendors");
    case ProxyClass::TFEmployee:
        return QStringLiteral("employees");
    case ProxyClass::TFPayee:
        return QStringLiteral("payees");
    case ProxyClass::TFItem:
        return QStringLiteral("items");
    case ProxyClass::TFClass:
        return QStringLiteral("projects");
    case ProxyClass::PaymentTerm:
        return QStringLiteral("terms");
    case ProxyClass::ShippingMethod:
        return QStringLiteral("shipMethods");
    case ProxyClass::CustomerType:
        return QStringLiteral("customerTypes");
    case ProxyClass::VendorType:
        return QStringLiteral("vendorTypes");
    case ProxyClass::CustomerMessage:
        return QStringLiteral("memos");
    case ProxyClass::TFPaymentMethod:
        return QStringLiteral("payMethods");
    case ProxyClass::TFMemorizedTransaction:
        return QStringLiteral("memorizedTrans");
    case ProxyClass::TFMemorizedReport:
        return QStringLiteral("memorizedReports");
    case ProxyClass::TFTodo:
        return QStringLiteral("todos");
    case ProxyClass::JobType:
        return QStringLiteral("jobTypes");
    case ProxyClass::TFVehicle:
        return QStringLiteral("vehicles");
    case ProxyClass::TFPayItem:
        return QStringLiteral("payItems");
    default:
        return {};
    }
}

// List 2 gives TFName, the class common to all names; which kind a single name is depends on its
// type. Numbers without a case, such as 5 or 12, have no proxies.
std::optional<ProxyClass> ObjectsMgr::objectClassForEdlistType(int listID) {
    switch (listID) {
    case 1:
        return ProxyClass::TFAccount;
    case 2:
        return ProxyClass::TFName;
    case 3:
        return ProxyClass::TFItem;
    case 4:
        return ProxyClass::TFClass;
    case 6:
        return ProxyClass::PaymentTerm;
    case 7:
        return ProxyClass::ShippingMethod;
    case 8:
        return ProxyClass::CustomerType;
    case 9:
        return ProxyClass::VendorType;
    case 10:
        return ProxyClass::CustomerMessage;
    case 11:
        return ProxyClass::TFPaymentMethod;
    case 13:
        return ProxyClass::TFMemorizedTransaction;
    case 14:
        return ProxyClass::TFMemorizedReport;
    case 19:
        return ProxyClass::TFTodo;
    case 20:
        return ProxyClass::JobType;
    case 21:
        return ProxyClass::TFVehicle;
    case 18:
        return ProxyClass::TFPayItem;
    default:
        return std::nullopt;
    }
}

EdListType* ObjectsMgr::edListForEdlistType(int listID) {
    // Checked before the cast: 65537 would become 1 as a 16-bit number and pass for the accounts
    // list.
    if (!objectClassForEdlistType(listID))
        return nullptr;
    return EdListTypeToList(int16_t(listID));
}

EdListItemPtr ObjectsMgr::lookupObjectWithManagedObjectID(const store::ObjectId& id) const {
    return m_objIDDict.value(id);
}

// Borrows a probe for the duration of the look-up, so a nested look-up takes another one. A probe
// allocated because the pool was empty joins it afterwards, so the pool grows to the deepest
// nesting reached.
EdListItemPtr ObjectsMgr::lookupObjectOfClass(ProxyClass c, qint16 itemID) {
    auto* set = setForClass(c);
    if (!set)
        return nullptr;
    std::unique_ptr<EdListItem> probe;
    if (m_lookupHelpers.empty()) {
        qInfo() << "had to allocatate a lookup helper";
        probe = std::make_unique<EdListItem>(ProxyClass::EdListItem, itemID);
    } else {
        probe = std::move(m_lookupHelpers.back());
        m_lookupHelpers.pop_back();
        probe->setItemID(itemID);
    }
    EdListItemPtr found = set->value(probe->itemID());
    m_lookupHelpers.push_back(std::move(probe));
    return found;
}

// Walks the whole set, so it costs more than a look-up by number. If several entries match, the
// hash order decides which one is returned. An invalid value matches nothing.
EdListItemPtr ObjectsMgr::lookupObjectOfClass(ProxyClass c, const QVariant& value, const QString& key) {
    auto* set = setForClass(c);
    if (!set)
        return nullptr;
    for (const auto& p : *set) {
        const QVariant v = p->value(key);
        if (v.isValid() && v == value)
            return p;
    }
    return nullptr;
}

// Keeps only the direct children from the whole subtree. The cache holds raw pointers, so each
// child is looked up again to return an owning one, and a child no longer in its set is left out.
// The result is not in display order.
std::vector<EdListItemPtr> ObjectsMgr::childrenForObject(const EdListItem& p) {
    std::vector<EdListItemPtr> out;
    for (EdListItem* d : p.descendants())
        if (d->parentItemID() == p.itemID())
            if (auto sp = lookupObjectOfClass(d->proxyClass(), d->itemID()))
                out.push_back(sp);
    return out;
}

std::vector<EdListItemPtr> ObjectsMgr::ancestorsForObject(const EdListItem& p) {
    std::vector<EdListItemPtr> out;
    // Starting with the entry's own number also ends a loop that leads back to it: 5 below 3 below
    // 1 gives 3, 1, while 5 below 3 below 5 gives just 3.
    QSet<qint16> seen{p.itemID()};
    qint16 parent = p.parentItemID();
    // A parent chain that loops back ends where it repeats.
    while (parent != 0 && !seen.contains(parent)) {
        seen.insert(parent);
        // Parents are sought in the entry's own class, so the chain stops at the first parent that
        // has no proxy there.
        auto a = lookupObjectOfClass(p.proxyClass(), parent);
        if (!a)
            break;
        out.push_back(a);
        parent = a->parentItemID();
    }
    return out;
}

// Call it twice with the same chain and mutation, first with will set, then without. The caches
// change during the first call, right after each ancestor's will-change, so between the two calls
// they already show the new state.
void ObjectsMgr::tellDescendants(const std::vector<EdListItemPtr>& chain, const SetMutation& m, bool will) {
    for (const auto& a : chain) {
        if (will) {
            a->willChangeValueForKey(kDescendants, m);
            for (const Observable* o : m.objects) {
                // The cast holds because mutations passed here are built from EdListItem proxies.
                // The cache keeps raw pointers, so a proxy has to leave its ancestors' caches
                // before its last owner releases it.
                auto* item = const_cast<EdListItem*>(static_cast<const EdListItem*>(o));
                if (m.kind == SetMutation::Union)
                    a->descendantCache().insert(item);
                else
                    a->descendantCache().remove(item);
            }
        } else {
            a->didChangeValueForKey(kDescendants, m);
        }
    }
}

namespace {

// The set keys whose changes also change "statsInfo".
bool statsDependOn(const QString& key) {
    static const QSet<QString> keys = {"accounts",      "names",       "customers",  "vendors",
                                       "employees",     "items",       "terms",      "shipMethods",
                                       "customerTypes", "vendorTypes", "payMethods", "memorizedTrans",
                                       "todos",         "jobTypes",    "vehicles"};
    return keys.contains(key);
}

} // namespace

// The statistics are announced inside the set's own change and closed again before it, so the two
// pairs nest properly.
void ObjectsMgr::willChangeSetKey(const QString& key, const SetMutation& m) {
    willChangeValueForKey(key, m);
    if (statsDependOn(key))
        willChangeValueForKey(kStatsInfo);
}

void ObjectsMgr::didChangeSetKey(const QString& key, const SetMutation& m) {
    if (statsDependOn(key))
        didChangeValueForKey(kStatsInfo);
    didChangeValueForKey(key, m);
}

const QStringList& ObjectsMgr::contactsEntityNames() {
    static const QStringList names = {QStringLiteral("com.apple.contacts.Group"),
                                      QStringLiteral("com.apple.contacts.Contact"),
                                      QStringLiteral("com.apple.contacts.Related Name"),
                                      QStringLiteral("com.apple.contacts.Phone Number"),
                                      QStringLiteral("com.apple.contacts.Email Address"),
                                      QStringLiteral("com.apple.contacts.Street Address")};
    return names;
}

void ObjectsMgr::noSyncAddObject(const EdListItemPtr& p, const QString& source) {
    auto* set = p ? setForClass(p->proxyClass()) : nullptr;
    if (!set)
        return;
    const QString key = setKeyPathForClass(p->proxyClass());
    // One mutation for the class's set, which gains just this proxy, and one for the ancestors,
    // which gain its subtree too.
    const SetMutation one = mutation(SetMutation::Union, p, false);
    const SetMutation moved = mutation(SetMutation::Union, p, true);
    if (!key.isEmpty())
        willChangeSetKey(key, one);
    const auto ancestors = ancestorsForObject(*p);
    tellDescendants(ancestors, moved, true);
    // A proxy already held under this record number is replaced without a removal notice.
    set->insert(p->itemID(), p);
    EdListItem::takeListElement(p);
    m_objIDDict.insert(p->managedObjectID(), p);
    // m_names is keyed by record number alone, so two names of different kinds must not share a
    // number, or the later one displaces the earlier.
    if (isNameClass(p->proxyClass()))
        m_names.insert(p->itemID(), p);
    tellDescendants(ancestors, moved, false);
    if (!key.isEmpty())
        didChangeSetKey(key, one);
    // Posted last, when the sets, the ID index and the ancestors' caches all agree, so a receiver
    // called directly can already look the proxy up.
    m_poster(QStringLiteral("NOTIFY_OBJMGRITEMADDED"), p, source);
}

bool ObjectsMgr::noSyncRemoveObject(const EdListItemPtr& probe, const QString& source) {
    auto* set = probe ? setForClass(probe->proxyClass()) : nullptr;
    // Membership is by item ID: the member equal to the given proxy is the one that leaves.
    const EdListItemPtr p = set ? set->value(probe->itemID()) : nullptr;
    if (!p)
        return false;
    const QString key = setKeyPathForClass(p->proxyClass());
    const SetMutation one = mutation(SetMutation::Minus, p, false);
    const SetMutation moved = mutation(SetMutation::Minus, p, true);
    if (!key.isEmpty())
        willChangeSetKey(key, one);
    const auto ancestors = ancestorsForObject(*p);
    tellDescendants(ancestors, moved, true);
    // The member's own keys are used, not the probe's, whose object ID may differ. The local
    // pointer keeps the proxy alive through the calls and the notice below.
    set->remove(p->itemID());
    m_objIDDict.remove(p->managedObjectID());
    if (isNameClass(p->proxyClass()))
        m_names.remove(p->itemID());
    tellDescendants(ancestors, moved, false);
    if (!key.isEmpty())
        didChangeSetKey(key, one);
    m_poster(QStringLiteral("NOTIFY_OBJMGRITEMDELETED"), p, source);
    return true;
}

// The differences are worked out before the callback replaces the record; computed afterwards they
// would be empty.
void ObjectsMgr::mutateObject(const EdListItemPtr& p, const EdListItemRecord& r, const QString& source) {
    if (p)
        mutateObject(p, p->changedKeysForNewItemElement(r), r.parentRecNum, source,
                     [&] { p->setFEdListItemPtr(r); });
}

// Suits an entry just saved: only the values that differ are copied into the proxy's record. The
// parent number comes separately because it is not found by the comparison of attributes.
void ObjectsMgr::mutateObjectFromEntry(const EdListItemPtr& p, const store::Object& entry,
                                       qint16 parentRecNum, const QString& source) {
    if (!p)
        return;
    const QVariantMap changed = p->changedKeysForEntry(entry);
    mutateObject(p, changed, parentRecNum, source,
                 [&] { p->takeEntryChanges(parentRecNum, entry, changed); });
}

void ObjectsMgr::mutateObject(const EdListItemPtr& p, const QVariantMap& changed, qint16 newParentRecNum,
                              const QString& source, const std::function<void()>& takeRecord) {
    const bool syncStep = m_sync && isNameClass(p->proxyClass());
    // The old values are copied first because the record is overwritten in the next call and the
    // sync client needs both states. A move alone, with no changed key, is not passed on to it.
    const QVariantMap before = syncStep && p->hasRecord() ? p->record()->values : QVariantMap();
    mutateObjectNoSync(p, newParentRecNum, source, changed, takeRecord);
    if (syncStep && !changed.isEmpty())
        m_sync->nameMutated(p, before);
}

void ObjectsMgr::mutateObjectNoSync(const EdListItemPtr& p, qint16 newParentRecNum, const QString& source,
                                    const QVariantMap& changed, const std::function<void()>& takeRecord) {
    const SetMutation movedUnion = mutation(SetMutation::Union, p, true);
    const SetMutation movedMinus = mutation(SetMutation::Minus, p, true);
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        p->willChangeValueForKey(it.key());
    const bool nameChanged = changed.contains(QStringLiteral("name"));
    // Found from the record still in place, so this must come before takeRecord puts the new
    // parent in.
    const EdListItemPtr oldParent =
        p->parentItemID() ? lookupObjectOfClass(p->proxyClass(), p->parentItemID()) : nullptr;
    const EdListItemPtr newParent =
        newParentRecNum ? lookupObjectOfClass(p->proxyClass(), newParentRecNum) : nullptr;
    // A copy, so the calls before and after the change go to the same proxies even if the cache
    // alters in between.
    std::vector<EdListItem*> below(p->descendants().cbegin(), p->descendants().cend());
    // Compares proxies, not numbers: a parent number without a proxy counts as no parent, so going
    // from 0 to such a number is not a move.
    const bool moved = oldParent != newParent;

    std::vector<EdListItemPtr> oldChain, newChain;
    if (oldParent) {
        auto up = ancestorsForObject(*oldParent);
        oldChain.assign(up.begin(), up.end());
        oldChain.push_back(oldParent);
    }
    if (newParent) {
        auto up = ancestorsForObject(*newParent);
        newChain.assign(up.begin(), up.end());
        newChain.push_back(newParent);
    }
    if (moved) {
        // Leaving comes before entering because the chains can share ancestors. Moving from 3 to
        // 4, both below 1, gives the chains 1, 3 and 1, 4: entry 1 drops the subtree and takes it
        // back, whereas the reverse order would leave it without.
        tellDescendants(oldChain, movedMinus, true);
        tellDescendants(newChain, movedUnion, true);
        p->willChangeValueForKey(kAncestors);
        for (EdListItem* d : below)
            d->willChangeValueForKey(kAncestors);
    } else if (nameChanged) {
        for (EdListItem* d : below)
            d->willChangeValueForKey(kPathName);
    }
    // Runs exactly once, between the will-change and did-change calls, so observers can read the
    // old values before it and the new ones after it.
    takeRecord();
    EdListItem::takeListElement(p);
    if (moved) {
        tellDescendants(oldChain, movedMinus, false);
        tellDescendants(newChain, movedUnion, false);
        p->didChangeValueForKey(kAncestors);
        for (EdListItem* d : below)
            d->didChangeValueForKey(kAncestors);
    }
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        p->didChangeValueForKey(it.key());
    // A rename without a move alters the paths of the entries below, which contain this name. In a
    // move they have been told of changed ancestors instead.
    if (nameChanged && !moved)
        for (EdListItem* d : below)
            d->didChangeValueForKey(kPathName);
    // Posted even when nothing differed, so receivers must not take it as proof of a changed
    // value.
    m_poster(QStringLiteral("NOTIFY_OBJMGRITEMMUTATED"), p, source);
}

void ObjectsMgr::handleUpdate(const EdListItemPtr& p, const void* document, const QString& source,
                              const EdListItemSource* list) {
    // Remembered even if the update is then ignored because it belongs to another document.
    m_lastUpdateSource = source;
    if (document != m_document || !p || !list)
        return;
    const QString& src = m_lastUpdateSource;
    // Asked before the element is read, so a deleted entry's values never reach the proxy.
    if (list->isDeleted(p->itemID())) {
        removeObject(p, src);
        return;
    }
    const EdListItemRecord copy = list->element(p->itemID());
    // A proxy without a record counts as not yet added. It gets its record first, so that
    // observers of the addition can read its values.
    if (!p->hasRecord()) {
        p->setFEdListItemPtr(copy);
        addObject(p, src);
        return;
    }
    const QString typeKey = QStringLiteral("type");
    // Only a different, known class calls for a new proxy. With an unknown type, or one that maps
    // to the same class, the proxy stays and the type changes like any other value.
    if (isNameClass(p->proxyClass()) && copy.values.value(typeKey) != p->value(typeKey)) {
        const auto cls = list->itemProxyClassForType(copy.values.value(typeKey).toInt());
        if (cls && *cls != p->proxyClass()) {
            changeNameType(p, *cls, copy, src);
            return;
        }
    }
    mutateObject(p, copy, src);
}

// The total for names comes from the common set; the tabbed rows below it split names by kind. The
// at() look-ups rely on the sets made by the constructor.
std::vector<ObjMgrStatsObj> ObjectsMgr::statsInfo() const {
    auto count = [this](ProxyClass c) { return QVariant(qlonglong(m_sets.at(c).size())); };
    const QString tab = QStringLiteral("\t");
    return {
        {"Total Accounts:", count(ProxyClass::TFAccount)},
        {"Total Names:", QVariant(qlonglong(m_names.size()))},
        {tab + "Customers:", count(ProxyClass::Customer)},
        {tab + "Vendors:", count(ProxyClass::Vendor)},
        {tab + "Employees:", count(ProxyClass::TFEmployee)},
        {tab + "Other Names:", count(ProxyClass::TFPayee)},
        {"Total Items:", count(ProxyClass::TFItem)},
        {"Total Terms:", count(ProxyClass::PaymentTerm)},
        {"Total Shipping Methods:", count(ProxyClass::ShippingMethod)},
        {"Total Customer Types:", count(ProxyClass::CustomerType)},
        {"Total Vendor Types:", count(ProxyClass::VendorType)},
        {"Total Payment Methods:", count(ProxyClass::TFPaymentMethod)},
        {"Total Vehicles:", count(ProxyClass::TFVehicle)},
        {"Total Memorized Transactions:", count(ProxyClass::TFMemorizedTransaction)},
        {"Total To Do Notes:", count(ProxyClass::TFTodo)},
        {"Total Job Types:", count(ProxyClass::JobType)},
    };
}

} // namespace objects
