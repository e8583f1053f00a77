#pragma once
// Store connections: a context with the state of its nested store transactions. The store is
// written only when the outermost transaction of a connection ends with commit; an end without
// commit at any level fails the whole outermost transaction with error 3072, and the outermost
// end then rolls the connection's context back so nothing of it reaches a later commit.

#include "core/base/AlertService.h"

#include "store/Context.h"
#include "store/StoreEnvironment.h"

#include <QHash>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace store {

inline const QString kConnectionKey = QStringLiteral("kConnectionKey");
inline const QString kRemoteCommitContextKey = QStringLiteral("kRemoteCommitContextKey");
inline const QString kShouldFailSilentlyKey = QStringLiteral("kShouldFailSilentlyKey");
inline const QString kShouldAckCommitsKey = QStringLiteral("kShouldAckCommitsKey");
inline const QString kMultiUserErrorContextKey =
    QStringLiteral("VeravorAvidaMultiUserErrorManagedObjectContextKey");
inline const QString kShouldDoCoreDataValidationDefault =
    QStringLiteral("VeravorAvidaShouldDoCoreDataValidation");

// The operations every connection answers (edit connections and the document's main context).
class TFCoreDataAccess {
public:
    virtual ~TFCoreDataAccess();
    virtual Context* managedObjectContext() const = 0;
    virtual Error commitError() const = 0;
    virtual void setCommitError(const Error& e) = 0;
    virtual int transactionNestingLevel() const = 0;
    virtual void setTransactionNestingLevel(int level) = 0;
    virtual bool isEditConnection() const = 0;
    virtual bool isUtilityConnection() const = 0;
    virtual bool shouldPublishConnectionSave() const = 0;
    virtual bool dontSave() const = 0;
    virtual void setDontSave(bool on) = 0;
    virtual bool isCopiedTransaction() const = 0;
    virtual void setIsCopiedTransaction(bool on) = 0;
    // Drops the context's pending changes (and anything cached on them).
    virtual void rollback() = 0;
    // The values for the multi-user server, when the connection keeps them.
    virtual QVariantMap* clientContext() { return nullptr; }
    // Work that belongs to the outermost commit (what a recording leaves for the next one): it runs once
    // that commit went through and is dropped when the store transaction ends without one. Outside a store
    // transaction it runs at once.
    void afterCommit(std::function<void()> work);

private:
    friend class TFCoreDataAccessHelper;
    // The store whose reads the open store transaction holds together (Store::holdReads).
    std::weak_ptr<Store> m_heldReads;
    std::vector<std::function<void()>> m_afterCommit;
    void releaseHeldReads();
    void outermostEnded(bool committed);
};

enum class ChangeKind { Inserted, Updated, Deleted };

class TFCoreDataAccessHelper : public TFCoreDataAccess {
public:
    using Ptr = std::shared_ptr<TFCoreDataAccessHelper>;

    TFCoreDataAccessHelper(std::unique_ptr<Context> context, bool isEditConnection,
                           bool shouldPublishConnectionSave);
    ~TFCoreDataAccessHelper() override;

    // ---- connection management
    // A context on the current document's store, without merge policy changes.
    static std::unique_ptr<Context> newCoreDataManagedObjectContext();
    static Ptr newEditConnection() { return newEditConnectionShouldPublish(true); }
    static Ptr newEditConnectionShouldPublish(bool publish);
    static Ptr newEditConnectionWithRetainedObjects();
    static Ptr initShouldPublish(bool publish) { return newEditConnectionShouldPublish(publish); }
    static TFCoreDataAccess* connectionForContext(const Context* context);
    static bool isTFContext(const Context* context);

    static void beginTransactionWithConnection(TFCoreDataAccess& connection);
    static Error endTransactionWithConnection(TFCoreDataAccess& connection, bool shouldCommit);
    static Error commitPendingChangesWithConnection(TFCoreDataAccess& connection);

private:
    // The end of one level of a store transaction: the commit at the outermost one.
    static Error endLevel(TFCoreDataAccess& connection, bool shouldCommit, bool outermost);

public:
    // ---- lookups by table and record number
    static ObjectPtr moForTableID(const QString& tableId, qint32 recNum, TFCoreDataAccess* connection);
    static ObjectPtr moForTableID(const QString& tableId, qint32 recNum, Context& context);
    // A pending (inserted or changed) object of the context that matches, found by key; none else.
    static ObjectPtr registeredManagedObjectForTableID(const QString& tableId, const Predicate& predicate,
                                                       Context& context);
    static ObjectPtr readTransaction(qint32 recNum, TFCoreDataAccess* connection);
    static bool getRecNum(quint32* recNum, quint32* delCount, const QString& edListEntityName);
    static void getDescendants(std::vector<ObjectPtr>& out, const ObjectPtr& edListManagedObject);
    // Object id -> change kind; recNumMap gets object id -> "recNum" for entities that have one.
    static QHash<ObjectId, ChangeKind>
    changedObjectsInContext(Context& context, QHash<ObjectId, QVariant>* recNumMap = nullptr);
    static void updateManagedObjectContext(Context& context, const QHash<ObjectId, ChangeKind>& changes);
    // URI -> { key -> {"snapshot", "cacheRow"}, "changedValues" -> names } for a failed save.
    static QVariantMap conflictDictionaryForError(const Error& error);

    // ---- instance
    Context* managedObjectContext() const override { return m_context.get(); }
    void setManagedObjectContext(std::unique_ptr<Context> context);
    Error commitError() const override { return m_commitError; }
    void setCommitError(const Error& e) override { m_commitError = e; }
    int transactionNestingLevel() const override { return m_level; }
    void setTransactionNestingLevel(int level) override { m_level = level; }
    bool isEditConnection() const override { return m_isEditConnection; }
    bool isUtilityConnection() const override { return false; }
    bool shouldPublishConnectionSave() const override { return m_publish; }
    void setShouldPublishConnectionSave(bool on) { m_publish = on; }
    bool dontSave() const override { return m_dontSave; }
    void setDontSave(bool on) override { m_dontSave = on; }
    bool isCopiedTransaction() const override { return m_copied; }
    void setIsCopiedTransaction(bool on) override { m_copied = on; }
    QVariantMap* clientContext() override { return &m_clientContext; }

    // List-element cache: the cache shares ownership of each element with the list engine.
    std::shared_ptr<void> cachedEdlistObjForEdListType(qint32 listId, qint32 recNum);
    void setCachedEdlistObj(std::shared_ptr<void> element, qint32 listId, qint32 recNum);
    void resetEdListCache() { m_edListCache.clear(); }
    const QHash<qint32, QHash<qint32, std::shared_ptr<void>>>& edListCache() const { return m_edListCache; }

    void reset();
    void rollback() override;

private:
    std::unique_ptr<Context> m_context;
    Error m_commitError;
    int m_level = 0;
    QHash<qint32, QHash<qint32, std::shared_ptr<void>>> m_edListCache;
    QVariantMap m_clientContext;
    bool m_isEditConnection = false;
    bool m_publish = true;
    bool m_dontSave = false;
    bool m_copied = false;
};

// Plain forms used by the core.
bool BeginTransaction(TFCoreDataAccess& connection);
Error EndTransaction(TFCoreDataAccess& connection, bool commit);
Error CommitPendingChanges(TFCoreDataAccess& connection);

// Context operations of the company store.
bool tfSave(Context& context, Error* error);
bool shouldValidateManagedObjects(Context& context);
bool objectIDIsDeletedInPersistentStore(Context& context, const ObjectId& id);
ObjectPtr remotelyAllocateWithEntity(Context& context, const QString& entity);
ObjectId objIDForURI(Context& context, const QString& uri);
void updateManagedObjectContextFromContextDidSaveNotification(Context& context, const SaveNotice& notice);

// Takes the objects-changed notices (objects reloaded or gone after another context's save) of every
// context, once registered with forwardContextChangeNotificationsTo. Main thread only; the
// registration ends when the observer is destroyed.
class ContextChangeObserver {
public:
    ContextChangeObserver() = default;
    virtual ~ContextChangeObserver();
    ContextChangeObserver(const ContextChangeObserver&) = delete;
    ContextChangeObserver& operator=(const ContextChangeObserver&) = delete;

    virtual void forwardNotification(Context& sender, const ChangeNotice& notice) = 0;

private:
    friend void forwardContextChangeNotificationsTo(Context& context, ContextChangeObserver& observer);
    QMetaObject::Connection m_forwarding;
};

// Registers the observer for the objects-changed notices of every context, whichever sends them,
// not only of the context it is called on. Registering again keeps one registration.
void forwardContextChangeNotificationsTo(Context& context, ContextChangeObserver& observer);

// The end of an alert that runs modally: stops the application's modal run with the alert's answer.
class AlertHelper {
public:
    void alertDidEnd(TFWindowRef alert, int returnCode, const QVariant& contextInfo = {});
};

} // namespace store
