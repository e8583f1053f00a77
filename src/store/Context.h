#pragma once
// A context: the objects one part of the program works on, their pending inserts, updates and
// deletes, fetches that see those pending changes, and saves in one store transaction.

#include "store/Object.h"
#include "store/Predicate.h"
#include "store/Store.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <vector>

namespace store {

class TFCoreDataAccess;

struct FetchRequest {
    QString entity;
    Predicate predicate;
    QList<SortDescriptor> sort;
    int limit = 0; // 0: no limit
    int offset = 0;
    // Above 0: only objects stored with a key above it (new objects never), for paging by key.
    qint64 afterKey = 0;
    bool includesPendingChanges = true;
    // Dictionary results: key paths (attributes, to-ones as ObjectId) and "objectID".
    QStringList propertiesToFetch;

    FetchRequest() = default;
    explicit FetchRequest(QString e, Predicate p = Predicate())
        : entity(std::move(e)), predicate(std::move(p)) {}
};

enum class MergePolicy {
    Error,               // a save that meets rows changed since they were fetched fails (133020)
    Overwrite,           // the context's objects overwrite the store
    RollbackStoreTrump,  // the store's rows win; the context's changes to them are dropped
    PropertyObjectTrump, // the context's changed properties win, others come from the store
};

struct SavedObject {
    ObjectPtr object;
    ObjectId id;
    QStringList changedKeys;
    // (to-one property, target) for every to-one whose target changed: old and new targets.
    QList<QPair<int, ObjectId>> touchedTargets;
    // An insert, or an update written over the row as the object had it (no conflict): the row's new
    // Z_OPT, so that other contexts of the store can take the row from the object while it stays as
    // saved. 0 otherwise.
    qint64 version = 0;
};

// The did-save notice: the objects saved, by kind.
struct SaveNotice {
    Context* context = nullptr;
    const Store* store = nullptr;
    QList<SavedObject> inserted, updated, deleted;
    // The store's changeCount() right after the commit: while it stays so, the rows are as saved.
    qint64 changesAfter = -1;
    bool isEmpty() const { return inserted.isEmpty() && updated.isEmpty() && deleted.isEmpty(); }
};

// Objects of a context that another save refreshed or removed.
struct ChangeNotice {
    QList<ObjectId> refreshed, deleted;
};

class Context : public QObject {
    Q_OBJECT
public:
    explicit Context(std::shared_ptr<Store> store, QObject* parent = nullptr);
    ~Context() override;

    Store& store() const { return *m_store; }
    const std::shared_ptr<Store>& storePtr() const { return m_store; }
    const Model& model() const { return m_store->model(); }

    // New object of an entity, as its registered class (or the plain base class).
    ObjectPtr insert(const QString& entity, bool plain = false);
    // Marks an object deleted; an unsaved insert is simply dropped.
    void deleteObject(const ObjectPtr& object);
    // Registered object for the id, or a fault for it (no store access).
    ObjectPtr objectWithId(const ObjectId& id);
    // The object loaded, or none with an error when its row is gone.
    ObjectPtr existingObject(const ObjectId& id, Error* error = nullptr);
    ObjectPtr registeredObject(const ObjectId& id) const;
    std::vector<ObjectPtr> registeredObjects() const;

    std::vector<ObjectPtr> fetch(const FetchRequest& request, Error* error = nullptr);
    // The inserted and changed (not deleted) objects that match the request's predicate, without store
    // access; a predicate that compares a key with a constant is answered from an index by that key.
    std::vector<ObjectPtr> pendingObjects(const FetchRequest& request, Error* error = nullptr);
    QList<ObjectId> fetchIds(const FetchRequest& request, Error* error = nullptr);
    // -1 on error.
    qint64 count(const FetchRequest& request, Error* error = nullptr);
    QList<QVariantMap> fetchDictionaries(const FetchRequest& request, Error* error = nullptr);
    // Sum of a decimal or number attribute over the matching objects.
    QVariant sum(const FetchRequest& request, const QString& keyPath, Error* error = nullptr);

    bool hasChanges() const;
    std::vector<ObjectPtr> insertedObjects() const;
    std::vector<ObjectPtr> updatedObjects() const;
    std::vector<ObjectPtr> deletedObjects() const;

    // Applies the delete rules of pending deletions.
    void processPendingChanges();
    bool save(Error* error = nullptr);
    // Drops every pending change.
    void rollback();
    // Forgets every object; held ObjectPtrs become invalid.
    void reset();
    // mergeChanges false: drops the object's changes and makes it a fault; true: reloads it
    // and keeps its changes on top.
    void refreshObject(const ObjectPtr& object, bool mergeChanges);
    // Loads the to-many `key` of many objects of one entity with one statement per group of them, as
    // toManyIds() loads each alone (this context's pending changes win over the rows). Faults, new
    // objects and objects of another entity are passed by; so is a many-to-many relationship.
    void prefetchToMany(const std::vector<ObjectPtr>& objects, QStringView key);
    // The to-many `key` of each object as committedValues() gives it (as stored, in its order), with
    // one statement per group of objects; an object of another entity or not stored has none.
    QHash<ObjectId, QList<ObjectId>> storedToManyIds(const QList<ObjectId>& objects, QStringView key,
                                                     Error* error = nullptr);
    // Takes up another context's save: updated objects reload, deleted ones leave.
    void mergeChangesFromSave(const SaveNotice& notice);
    // Loads the objects of `ids` that this context has only as faults or not at all and that another
    // context's save (`notice`, inserted or updated) left exactly as it wrote them: each from a copy of the
    // row written, as a fetch of the row would load it, without reading the store. Those go to `held` (a
    // context does not keep its objects) and leave `ids`; the rest are for the caller to read.
    void loadFromSave(const SaveNotice& notice, QList<ObjectId>& ids, std::vector<ObjectPtr>& held);
    // Whether rows are taken from the saved objects of another context's save, by the merge and by
    // loadFromSave (on by default); off, they are read from the store.
    bool takesSavedRows() const { return m_takesSavedRows; }
    void setTakesSavedRows(bool on) { m_takesSavedRows = on; }
    // Whether a save's checks leave a value alone that a check handed back unchanged (on by default);
    // off, every checked value is set again.
    bool keepsCheckedValues() const { return m_keepsCheckedValues; }
    void setKeepsCheckedValues(bool on) { m_keepsCheckedValues = on; }
    // Puts back values an object held before a change that is being undone (attributes and to-ones by
    // key, as value() answered them), with inverse upkeep. A property back at its stored value no longer
    // counts as changed, so an object that was clean before is clean again.
    void restoreValues(const ObjectPtr& object, const QVariantMap& values);

    MergePolicy mergePolicy() const { return m_mergePolicy; }
    void setMergePolicy(MergePolicy p) { m_mergePolicy = p; }
    bool retainsRegisteredObjects() const { return m_retains; }
    void setRetainsRegisteredObjects(bool on);
    // How many objects a retaining context keeps for themselves; past it, as more objects come in, the
    // saved, unchanged ones nobody else holds and nobody used lately are let go. Objects held elsewhere or
    // changed do not count against it. 0: no limit.
    qsizetype retainedObjectLimit() const { return m_retainLimit; }
    void setRetainedObjectLimit(qsizetype limit) { m_retainLimit = limit; }
    qsizetype retainedObjectCount() const;
    // Built-in checks and the objects' own validation at save (off for bulk and remote work).
    bool validatesOnSave() const { return m_validates; }
    void setValidatesOnSave(bool on) { m_validates = on; }

    QVariantMap& userInfo() { return m_userInfo; }
    TFCoreDataAccess* connection() const { return m_connection; }
    void setConnection(TFCoreDataAccess* c) { m_connection = c; }

    // The permanent id a temporary one became at a save of this context.
    ObjectId resolveId(const ObjectId& id) const;
    QString uriForObject(const Object& object) const;

Q_SIGNALS:
    void willSave(store::Context* context);
    void didSave(const store::SaveNotice& notice);
    // After a merge or a refresh: the objects reloaded and those gone.
    void objectsDidChange(const store::ChangeNotice& notice);
    // A value of an object changed through setValue (not through primitive sets).
    void objectValueChanged(const store::ObjectId& id, const QString& key);

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    friend class Object;
    friend struct ContextPrivate;
    void notifyValueChanged(const Object& o, const QString& key);

    int m_valueObservers = 0;

    std::shared_ptr<Store> m_store;
    std::unique_ptr<struct ContextPrivate> d;
    MergePolicy m_mergePolicy = MergePolicy::Error;
    bool m_retains = false;
    qsizetype m_retainLimit = 20000;
    bool m_validates = true;
    bool m_takesSavedRows = true;
    bool m_keepsCheckedValues = true;
    QVariantMap m_userInfo;
    TFCoreDataAccess* m_connection = nullptr;
};

// The will-save, did-save and objects-did-change of every context of the process, after the
// context's own signals: for observers of all contexts, whichever one sends.
class ContextSaveHub : public QObject {
    Q_OBJECT
public:
    static ContextSaveHub& instance();

Q_SIGNALS:
    void willSave(store::Context* context);
    void didSave(const store::SaveNotice& notice);
    void objectsDidChange(store::Context* context, const store::ChangeNotice& notice);
};

} // namespace store

Q_DECLARE_METATYPE(store::SaveNotice)
Q_DECLARE_METATYPE(store::ChangeNotice)
