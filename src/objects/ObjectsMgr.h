#pragma once
// The object manager of an open company: the observable sets of list-entry proxies by class,
// look-ups by item ID and store object ID, and the hierarchy notices ("descendants",
// "ancestors", "pathName") its changes send. Main thread only.

#include "objects/EdListItem.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace objects {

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

    explicit ObjectsMgr(NoticePoster poster);
    // A poster that hands each notice to 'deliver' on a later pass of the main event loop.
    static NoticePoster queuedPoster(NoticePoster deliver);

    // The set of a class, or none (no set for probes).
    QHash<qint16, EdListItemPtr>* setForClass(ProxyClass c);
    const QHash<qint16, EdListItemPtr>& names() const { return m_names; }
    // The manager's key of a class's set; empty for TFName and probes.
    static QString setKeyPathForClass(ProxyClass c);
    // The proxy class of a list id, or none.
    static std::optional<ProxyClass> objectClassForEdlistType(int listID);

    EdListItemPtr lookupObjectWithManagedObjectID(const store::ObjectId& id) const;
    EdListItemPtr lookupObjectOfClass(ProxyClass c, qint16 itemID);
    EdListItemPtr lookupObjectOfClass(ProxyClass c, const QVariant& value, const QString& key);
    std::vector<EdListItemPtr> childrenForObject(const EdListItem& p);
    // Parent first, up to the top.
    std::vector<EdListItemPtr> ancestorsForObject(const EdListItem& p);

    void noSyncAddObject(const EdListItemPtr& p, const QString& source);
    bool noSyncRemoveObject(const EdListItemPtr& p, const QString& source);
    void mutateObject(const EdListItemPtr& p, const EdListItemRecord& r, const QString& source);

    // The entry points of the list engine and the save bridge. Contacts synchronisation is not
    // part of the manager yet, so these are the plain set operations for now.
    void loadObject(const EdListItemPtr& p, const QString& source) { noSyncAddObject(p, source); }
    void addObject(const EdListItemPtr& p, const QString& source) { noSyncAddObject(p, source); }
    bool removeObject(const EdListItemPtr& p, const QString& source) { return noSyncRemoveObject(p, source); }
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

    std::vector<ObjMgrStatsObj> statsInfo() const;
    size_t lookupHelperCount() const { return m_lookupHelpers.size(); }

private:
    void tellDescendants(const std::vector<EdListItemPtr>& chain, const SetMutation& m, bool will);

    NoticePoster m_poster;
    const void* m_document = nullptr;
    QString m_lastUpdateSource;
    std::map<ProxyClass, QHash<qint16, EdListItemPtr>> m_sets;
    QHash<qint16, EdListItemPtr> m_names;
    QHash<store::ObjectId, EdListItemPtr> m_objIDDict;
    std::vector<std::unique_ptr<EdListItem>> m_lookupHelpers;
};

} // namespace objects
