#pragma once
// The object manager of an open company: the observable sets of list-entry proxies by class,
// look-ups by item ID and store object ID, and the hierarchy notices ("descendants",
// "ancestors", "pathName") its changes send. Main thread only.

#include "objects/DisplayOrder.h"
#include "objects/EdListItem.h"
#include "store/Context.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <map>
#include <vector>

class EdListType;

namespace store {
class TFCoreDataAccessHelper;
}

namespace objects {

class ContactsSyncClient;
class ContactsSyncHost;
class ObjectsMgrDocument;
class StoreSaveBridge;

// What an item-update needs of a proxy's list: whether its element is deleted, and a fresh copy
// of the element in the form the manager compares.
class EdListItemSource {
public:
    virtual ~EdListItemSource() = default;
    virtual bool isDeleted(qint16 itemID) const = 0;
    virtual EdListItemRecord element(qint16 itemID) const = 0;
    // The proxy class of a name of this type (names list only).
    virtual std::optional<ProxyClass> itemProxyClassForType(int type) const { return std::nullopt; }
};

struct ObjMgrStatsObj {
    QString title;
    QVariant value;
};

class ObjectsMgr : public Observable {
public:
    // Posts a notice (name, proxy, source) for a later pass of the run loop.
    using NoticePoster =
        std::function<void(const QString& name, const EdListItemPtr& item, const QString& source)>;

    // Tells the store-save bridge to start (true) or stop (false) handling the store's saves.
    using SaveObservationHook = std::function<void(bool on)>;

    // A manager without a document: the set operations only.
    explicit ObjectsMgr(NoticePoster poster);
    // The manager of an open company: observes the document's closing and the store's saves, through
    // its own store-save bridge unless a hook is given.
    ObjectsMgr(ObjectsMgrDocument& document, NoticePoster poster, SaveObservationHook saveObservation = {});
    ~ObjectsMgr() override;
    ObjectsMgr(const ObjectsMgr&) = delete;
    ObjectsMgr& operator=(const ObjectsMgr&) = delete;

    ObjectsMgrDocument* document() const { return m_doc; }
    // A poster that hands each notice to 'deliver' on a later pass of the main event loop.
    static NoticePoster queuedPoster(NoticePoster deliver);

    // The set of a class, or none (no set for probes).
    QHash<qint16, EdListItemPtr>* setForClass(ProxyClass c);
    const QHash<qint16, EdListItemPtr>& names() const { return m_names; }
    // The manager's key of a class's set; empty for TFName and probes.
    static QString setKeyPathForClass(ProxyClass c);
    // The proxy class of a list id, or none.
    static std::optional<ProxyClass> objectClassForEdlistType(int listID);
    // The open document's list of a list id that has proxies (and the payroll items), or none.
    static EdListType* edListForEdlistType(int listID);

    EdListItemPtr lookupObjectWithManagedObjectID(const store::ObjectId& id) const;
    EdListItemPtr lookupObjectOfClass(ProxyClass c, qint16 itemID);
    EdListItemPtr lookupObjectOfClass(ProxyClass c, const QVariant& value, const QString& key);
    std::vector<EdListItemPtr> childrenForObject(const EdListItem& p);
    // Parent first, up to the top.
    std::vector<EdListItemPtr> ancestorsForObject(const EdListItem& p);

    void noSyncAddObject(const EdListItemPtr& p, const QString& source);
    bool noSyncRemoveObject(const EdListItemPtr& p, const QString& source);
    // The set changes and notices of a new record, then the contacts-sync step of the edit.
    void mutateObject(const EdListItemPtr& p, const EdListItemRecord& r, const QString& source);
    // The same for the record a saved store entry and its parent's number give, changed in place.
    void mutateObjectFromEntry(const EdListItemPtr& p, const store::Object& entry, qint16 parentRecNum,
                               const QString& source);

    // The entry points of the list engine and the save bridge: the set operations, then the
    // contacts-sync step (identifier maps at load, changes queued for local edits).
    void loadObject(const EdListItemPtr& p, const QString& source);
    void addObject(const EdListItemPtr& p, const QString& source);
    bool removeObject(const EdListItemPtr& p, const QString& source);
    // A name whose type moved it to another proxy class: the old proxy leaves, a proxy of the new
    // class with the same item ID, object ID and current record joins, then takes the new record.
    // Returns the new proxy (none when the class has no set).
    EdListItemPtr changeNameType(const EdListItemPtr& p, ProxyClass newClass, const EdListItemRecord& r,
                                 const QString& source);

    // One item-update notice: for another document (document != this manager's) only the source
    // is kept. list none: the proxy has no list and nothing happens.
    void handleUpdate(const EdListItemPtr& p, const void* document, const QString& source,
                      const EdListItemSource* list);
    void setDocument(const void* document) { m_document = document; }
    const QString& lastUpdateSource() const { return m_lastUpdateSource; }

    // The old proxy leaves and one of the new class with the same item ID, object ID and current record
    // (its type set from 'type') joins, taking over the subtree below. Returns the new proxy.
    EdListItemPtr replaceNameProxy(const EdListItemPtr& p, ProxyClass newClass, const QVariant& type,
                                   const QString& source);
    // The mutation that follows a type change (the new proxy, the new record); sessions are held
    // off around it.
    void mutateObjectAfterTypeChange(const EdListItemPtr& p, const EdListItemRecord& r,
                                     const QString& source);

    // ---- Contacts synchronisation (managers made for a document only)
    ContactsSyncClient* contactsSync() const { return m_sync.get(); }
    // Replaces the client's host (tests); the client is made again around it.
    void setContactsSyncHost(std::unique_ptr<ContactsSyncHost> host);
    // Turns synchronisation off and clears every name's synchronisation identifiers (the technical-
    // support window's reset); after the running session when one runs.
    void resetSync();
    // Holds off (nestable) and lets go of sessions around batch edits of several names.
    void suspendSync();
    void resumeSync();

    // The names of the entry's ancestors and its own, joined by colons.
    QString pathNameForObject(const EdListItem& p);

    // Brings the lists, the proxies and the display orders up to date with one save of the company
    // store (already merged into the main context).
    void updateEdListProxiesForChangedObjects(const store::SaveNotice& notice, QStringView source);

    // ---- Observation of the store's saves and of the document
    void observeCoreDataContextNotifications();
    void removeObserverCoreDataContextNotifications();
    bool observesSaves() const { return m_observing; }
    // Told at once of the current state.
    void setSaveObservationHook(SaveObservationHook hook);
    // Run when the document closes, after the manager stopped observing.
    void setClosureCallback(std::function<void()> fn) { m_onClosure = std::move(fn); }
    // The document is closing: the manager hears of nothing more.
    void handleClosure();

    // The manager's own edit connection, whose saves are not published; made on first use.
    std::shared_ptr<store::TFCoreDataAccessHelper> connection();

    // Entity name -> record number -> store object ID, filled as entries are fetched; only held here.
    QHash<QString, QHash<qint32, store::ObjectId>>& recNumMappings() { return m_recNumMappings; }
    // Whether the bridge stamps a modification date on saved objects.
    bool setModOnWrite() const;
    void setSetModOnWrite(bool on);
    // The bridge of a manager made for a document; none otherwise.
    StoreSaveBridge* bridge() const { return m_bridge.get(); }

    // Kept and observable; no proxy class is routed to them.
    const QHash<qint16, EdListItemPtr>& mileageRates() const { return m_mileageRates; }
    void setMileageRates(QHash<qint16, EdListItemPtr> set);
    const QHash<qint16, EdListItemPtr>& vehicleTrips() const { return m_vehicleTrips; }
    void setVehicleTrips(QHash<qint16, EdListItemPtr> set);

    // ---- Display orders, one per list entity shown in the user's order
    DisplayOrderMap* GetDisplayOrderMapForEdlistEntity(const QString& entityName);
    void setDisplayOrderMap(const QString& entityName, DisplayOrderMap map);
    void removeDisplayOrderMap(const QString& entityName) { m_displayOrders.erase(entityName); }
    // Builds the entity's map from the current user's saved order (factory mode for an empty list or
    // when the list is sorted alphabetically) and keeps it.
    DisplayOrderMap& loadDisplayOrderMap(const store::EntityDesc& entity,
                                         const std::vector<store::ObjectPtr>& objects);

    // Observers of "statsInfo" hear of every change of the counted sets.
    std::vector<ObjMgrStatsObj> statsInfo() const;
    // The contacts entities synchronisation works on, in the order it takes them.
    static const QStringList& contactsEntityNames();
    size_t lookupHelperCount() const { return m_lookupHelpers.size(); }

private:
    // A set key's change, with "statsInfo" for the keys it counts.
    void willChangeSetKey(const QString& key, const SetMutation& m);
    void didChangeSetKey(const QString& key, const SetMutation& m);
    void tellDescendants(const std::vector<EdListItemPtr>& chain, const SetMutation& m, bool will);
    void storeDeleteCounts(const EdListType& list);
    void setObserving(bool on);
    // The mutation of the keys `changed` names, `takeRecord` giving the proxy its new record, then the
    // contacts-sync step.
    void mutateObject(const EdListItemPtr& p, const QVariantMap& changed, qint16 newParentRecNum,
                      const QString& source, const std::function<void()>& takeRecord);
    // The notices around `takeRecord`, which gives the proxy its new record.
    void mutateObjectNoSync(const EdListItemPtr& p, qint16 newParentRecNum, const QString& source,
                            const QVariantMap& changed, const std::function<void()>& takeRecord);
    // Writes the display orders that changed since the last write.
    void savePendingDisplayOrders();

    ObjectsMgrDocument* m_doc = nullptr;
    std::unique_ptr<ContactsSyncClient> m_sync;
    SaveObservationHook m_saveObservation;
    std::function<void()> m_onClosure;
    bool m_observing = false;
    quint64 m_closeToken = 0;
    std::shared_ptr<store::TFCoreDataAccessHelper> m_connection;
    QHash<QString, QHash<qint32, store::ObjectId>> m_recNumMappings;
    bool m_setModOnWrite = false; // without a bridge
    std::unique_ptr<StoreSaveBridge> m_bridge;
    QHash<qint16, EdListItemPtr> m_mileageRates, m_vehicleTrips;
    std::map<QString, DisplayOrderMap> m_displayOrders;
    std::vector<const store::EntityDesc*> m_orderPending; // orders changed and not yet written
    bool m_orderSaveQueued = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // for the queued write

    NoticePoster m_poster;
    const void* m_document = nullptr;
    QString m_lastUpdateSource;
    std::map<ProxyClass, QHash<qint16, EdListItemPtr>> m_sets;
    QHash<qint16, EdListItemPtr> m_names;
    QHash<store::ObjectId, EdListItemPtr> m_objIDDict;
    std::vector<std::unique_ptr<EdListItem>> m_lookupHelpers;
};

} // namespace objects
