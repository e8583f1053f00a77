/*
 * Runs nested transactions on connections that each work on a Context, saves those contexts, and
 * finds objects by record number. Begin raises a level and end lowers it; only the outermost end
 * reaches tfSave, which hands the save to the shared file client or validates and saves locally.
 * An error or cancel at an inner level stays in the connection's commitError, so the outer end
 * can't commit over it; the next outermost begin clears it. The current store, the client and the
 * number lists come from the environment, which must be set first.
 */
#include "store/TFCoreDataAccessHelper.h"

#include "store/TFManagedObject.h"

#include <QDebug>

namespace store {

// ---------------------------------------------------------------- environment

namespace {
// Borrowed: nothing here deletes it. It is null until setStoreEnvironment is called, so callers
// test it.
StoreEnvironment* gEnvironment = nullptr;
}

void setStoreEnvironment(StoreEnvironment* env) {
    gEnvironment = env;
}

StoreEnvironment* storeEnvironment() {
    return gEnvironment;
}

std::shared_ptr<Store> StoreEnvironment::currentStore() {
    TFCoreDataAccess* doc = documentConnection();
    return doc && doc->managedObjectContext() ? doc->managedObjectContext()->storePtr() : nullptr;
}

// ---------------------------------------------------------------- connections

TFCoreDataAccessHelper::TFCoreDataAccessHelper(std::unique_ptr<Context> context, bool isEditConnection,
                                               bool shouldPublishConnectionSave)
    : m_context(std::move(context)), m_isEditConnection(isEditConnection),
      m_publish(shouldPublishConnectionSave) {
    m_edListCache.reserve(40);
    m_clientContext = QVariantMap();
    // The context keeps a plain pointer back to its connection, which the destructor and
    // setManagedObjectContext have to clear.
    if (m_context)
        m_context->setConnection(this);
}

TFCoreDataAccessHelper::~TFCoreDataAccessHelper() {
    // Cleared only if the context still points here, so a link made since then to another
    // connection is left alone.
    if (m_context && m_context->connection() == this)
        m_context->setConnection(nullptr);
}

void TFCoreDataAccessHelper::setManagedObjectContext(std::unique_ptr<Context> context) {
    // The old context is detached before the assignment below destroys it, and the new one is
    // linked only once it is owned.
    if (m_context && m_context->connection() == this)
        m_context->setConnection(nullptr);
    m_context = std::move(context);
    if (m_context)
        m_context->setConnection(this);
}

// Answers null when there is no environment or no current store. The edit connection makers pass
// that null on, so their callers must test for it.
std::unique_ptr<Context> TFCoreDataAccessHelper::newCoreDataManagedObjectContext() {
    StoreEnvironment* env = storeEnvironment();
    std::shared_ptr<Store> st = env ? env->currentStore() : nullptr;
    if (!st)
        return nullptr;
    // No undo, and the default merge policy: a save meeting changed rows fails.
    return std::make_unique<Context>(st);
}

TFCoreDataAccessHelper::Ptr TFCoreDataAccessHelper::newEditConnectionShouldPublish(bool publish) {
    std::unique_ptr<Context> ctx = newCoreDataManagedObjectContext();
    if (!ctx)
        return nullptr;
    return std::make_shared<TFCoreDataAccessHelper>(std::move(ctx), true, publish);
}

TFCoreDataAccessHelper::Ptr TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects() {
    Ptr c = newEditConnection();
    if (c)
        c->managedObjectContext()->setRetainsRegisteredObjects(true);
    return c;
}

TFCoreDataAccess* TFCoreDataAccessHelper::connectionForContext(const Context* context) {
    return context ? context->connection() : nullptr;
}

// Compares store addresses, so a context on another store is refused, and so is any context while
// no store is current.
bool TFCoreDataAccessHelper::isTFContext(const Context* context) {
    StoreEnvironment* env = storeEnvironment();
    std::shared_ptr<Store> st = env ? env->currentStore() : nullptr;
    return context && st && &context->store() == st.get();
}

// Gives back a read hold left by a transaction that was begun and never ended.
TFCoreDataAccess::~TFCoreDataAccess() {
    releaseHeldReads();
}

// Outside a transaction the work runs at once. Inside one it waits for the outermost end, and is
// dropped if that ends with an error or a cancel.
void TFCoreDataAccess::afterCommit(std::function<void()> work) {
    if (!work)
        return;
    if (transactionNestingLevel() <= 0) {
        work();
        return;
    }
    m_afterCommit.push_back(std::move(work));
}

void TFCoreDataAccess::outermostEnded(bool committed) {
    std::vector<std::function<void()>> work;
    // The list is emptied before any work runs, so work that opens a transaction of its own can
    // queue and finish more without disturbing this loop. The level is already 0 here, so a plain
    // afterCommit call from the work runs immediately.
    work.swap(m_afterCommit);
    if (committed)
        for (const std::function<void()>& w : work)
            w();
}

void TFCoreDataAccess::releaseHeldReads() {
    // The store is held weakly and may be gone by now. The reset afterwards makes a second call do
    // nothing, so one holdReads gets one releaseReads.
    if (std::shared_ptr<Store> st = m_heldReads.lock())
        st->releaseReads();
    m_heldReads.reset();
}

void TFCoreDataAccessHelper::beginTransactionWithConnection(TFCoreDataAccess& c) {
    // Only the outermost begin clears the error. If an inner begin did so, it would wipe out the
    // failure or cancel of an earlier inner level, and the outer end would commit.
    if (c.transactionNestingLevel() == 0) {
        c.setCommitError(Error());
        // The reads of a store transaction share one SQLite read transaction; not in a multi-user
        // session, whose server writes the file.
        StoreEnvironment* env = storeEnvironment();
        Context* context = c.managedObjectContext();
        // A hold still noted from before is returned first, because setting m_heldReads below
        // would forget it.
        c.releaseHeldReads();
        if (context && !(env && env->isMultiUserSession())) {
            context->store().holdReads();
            c.m_heldReads = context->storePtr();
        }
    }
    c.setTransactionNestingLevel(c.transactionNestingLevel() + 1);
}

namespace {
// Tells a deliberate end without commit from a real failure; endLevel rolls back only for the
// former.
bool isAbort(const Error& e) {
    return e.domain == kCocoaErrorDomain && e.code == codes::UserCancelled;
}
} // namespace

Error TFCoreDataAccessHelper::endTransactionWithConnection(TFCoreDataAccess& c, bool shouldCommit) {
    const int level = c.transactionNestingLevel();
    if (level <= 0) {
        // An end without a begin would leave the level below 0 and no later commit would write.
        qWarning() << "store: a store transaction ended that was never begun";
        return Error::make(kStoreErrorDomain, 1,
                           QStringLiteral("A store transaction ended that was never begun."));
    }
    // Lowered before endLevel, because commitPendingChangesWithConnection saves only at level 0.
    c.setTransactionNestingLevel(level - 1);
    const bool outermost = level - 1 == 0;
    // After the commit: the save's observers read under the same hold (the save's own write
    // transaction ends the held read first, see Store::holdReads).
    struct Release {
        TFCoreDataAccess& c;
        bool outermost;
        ~Release() {
            if (outermost)
                c.releaseHeldReads();
        }
    } release{c, outermost};
    const Error error = endLevel(c, shouldCommit, outermost);
    // Runs before release is destroyed, so the queued work still reads under the transaction's
    // hold.
    if (outermost)
        c.outermostEnded(!error.isSet());
    return error;
}

// Settles one level. Say an outer and an inner transaction are open and the inner ends with
// shouldCommit false: the cancel is kept, but nothing is rolled back as it isn't outermost. When
// the outer then ends with true, the kept cancel is found first, the changes are rolled back and
// the cancel is returned.
Error TFCoreDataAccessHelper::endLevel(TFCoreDataAccess& c, bool shouldCommit, bool outermost) {
    Error kept = c.commitError();
    if (kept.isSet()) {
        // Any other kept error leaves the context's pending changes in place.
        if (outermost && isAbort(kept))
            c.rollback();
        return kept;
    }
    if (!shouldCommit) {
        Error abort(kCocoaErrorDomain, codes::UserCancelled);
        c.setCommitError(abort);
        if (outermost)
            c.rollback();
        return abort;
    }
    // An inner commit writes nothing; its changes wait in the context for the outermost end.
    if (!outermost)
        return Error();
    return commitPendingChangesWithConnection(c);
}

Error TFCoreDataAccessHelper::commitPendingChangesWithConnection(TFCoreDataAccess& c) {
    // Counts as success with nothing written, so work queued by afterCommit still runs.
    if (c.dontSave())
        return Error();
    Error err;
    // Inside an open transaction, or without a context, this saves nothing and reports no error.
    if (c.transactionNestingLevel() == 0 && c.managedObjectContext()) {
        if (tfSave(*c.managedObjectContext(), &err)) {
            // Cleared only once the save has succeeded; after a failed one the entries are still
            // there.
            if (QVariantMap* cc = c.clientContext())
                cc->clear();
            err = Error();
        }
    }
    if (err.isSet()) {
        // Kept on the connection as well as returned, so it can be read until the next outermost
        // begin.
        c.setCommitError(err);
        return err;
    }
    return Error();
}

// Null means either that the list was never cached or that this record isn't in it. The first
// question about a list creates its empty table, so a lookup changes the cache too.
std::shared_ptr<void> TFCoreDataAccessHelper::cachedEdlistObjForEdListType(qint32 listId, qint32 recNum) {
    auto it = m_edListCache.find(listId);
    if (it == m_edListCache.end()) {
        it = m_edListCache.insert(listId, {});
        it->reserve(100);
        return nullptr;
    }
    return it->value(recNum);
}

void TFCoreDataAccessHelper::setCachedEdlistObj(std::shared_ptr<void> element, qint32 listId, qint32 recNum) {
    auto& inner = m_edListCache[listId];
    if (inner.isEmpty())
        inner.reserve(100);
    inner.insert(recNum, std::move(element));
}

// Empties the connection for reuse. The retain setting is read before the context is reset and put
// back afterwards, so an edit connection with retained objects keeps working as one.
void TFCoreDataAccessHelper::reset() {
    const bool retains = m_context && m_context->retainsRegisteredObjects();
    m_edListCache.clear();
    if (m_context)
        m_context->reset();
    m_clientContext.clear();
    if (m_context)
        m_context->setRetainsRegisteredObjects(retains);
}

// The cached list objects and the client context go together with the changes, so nothing derived
// from undone edits is served afterwards.
void TFCoreDataAccessHelper::rollback() {
    m_edListCache.clear();
    m_clientContext.clear();
    if (m_context)
        m_context->rollback();
}

// The answer is true in every case; a failure shows up in the result of EndTransaction.
bool BeginTransaction(TFCoreDataAccess& connection) {
    TFCoreDataAccessHelper::beginTransactionWithConnection(connection);
    return true;
}

Error EndTransaction(TFCoreDataAccess& connection, bool commit) {
    return TFCoreDataAccessHelper::endTransactionWithConnection(connection, commit);
}

Error CommitPendingChanges(TFCoreDataAccess& connection) {
    return TFCoreDataAccessHelper::commitPendingChangesWithConnection(connection);
}

// ---------------------------------------------------------------- context operations

bool shouldValidateManagedObjects(Context& context) {
    // A context marked as a remote commit is not validated, whatever the session or the user
    // default says. Otherwise a multi-user session always validates, and a single user only when
    // the default is on.
    if (context.userInfo().value(kRemoteCommitContextKey).toBool())
        return false;
    StoreEnvironment* env = storeEnvironment();
    if (!env)
        return false;
    if (env->isMultiUserSession())
        return true;
    return env->userDefaultBool(kShouldDoCoreDataValidationDefault);
}

// Answers true when saved. On failure *error is set if the caller passed one, and the error is
// also presented unless the context asks to fail silently.
bool tfSave(Context& context, Error* error) {
    StoreEnvironment* env = storeEnvironment();
    SharedFileClient* client = env ? env->sharedFileClient() : nullptr;
    TFCoreDataAccess* conn = context.connection();
    // A context without a connection goes to the client as well. That path returns directly, so
    // the validation and the error presentation below apply only to local saves.
    if (client && (!conn || conn->shouldPublishConnectionSave()))
        return client->clientSaveManagedObjectContext(context, error);
    Error err;
    bool ok = true;
    if (shouldValidateManagedObjects(context) && !context.deletedObjects().empty()) {
        context.processPendingChanges();
        for (const ObjectPtr& o : context.deletedObjects()) {
            // Objects of other classes pass without a check.
            if (auto* mo = dynamic_cast<TFManagedObject*>(o.get())) {
                if (!mo->tfValidateForDelete(&err)) {
                    // A refusal that gives no reason of its own is reported as the object being in
                    // use.
                    if (!err.isSet())
                        err = entityError(entityerrors::InUse, o);
                    ok = false;
                    break;
                }
            }
        }
    }
    // A refused delete leaves ok false, so the context is never asked to save and err still holds
    // the refusal.
    if (ok && context.save(&err))
        return true;
    if (context.userInfo().value(kShouldFailSilentlyKey).toBool()) {
        setError(error, err);
        return false;
    }
    Error shown = err;
    // A plain pointer, so whoever reads it from the error must do so while the context is alive.
    // The copy keeps err itself as it was.
    shown.userInfo.insert(kMultiUserErrorContextKey, QVariant::fromValue(static_cast<QObject*>(&context)));
    if (env)
        env->presentError(shown);
    setError(error, shown);
    return false;
}

bool objectIDIsDeletedInPersistentStore(Context& context, const ObjectId& id) {
    const EntityDesc* e = context.model().entityByNumber(id.entity);
    // An unknown entity and an unsaved object have no row to look for, so both count as deleted
    // without a query.
    if (!e || id.isTemporary())
        return true;
    FetchRequest r(e->name, Predicate::format(QStringLiteral("self IN %@"),
                                              {QVariant(QVariantList{QVariant::fromValue(id)})}));
    // Pending changes are left out of the count, so the answer is about saved rows.
    r.includesPendingChanges = false;
    return context.count(r) == 0;
}

ObjectPtr remotelyAllocateWithEntity(Context& context, const QString& entity) {
    return context.insert(entity, true);
}

ObjectId objIDForURI(Context& context, const QString& uri) {
    return context.store().idForUri(uri);
}

void updateManagedObjectContextFromContextDidSaveNotification(Context& context, const SaveNotice& notice) {
    // Deleted objects are registered first so that the merge reaches objects not loaded here.
    std::vector<ObjectPtr> hold;
    // The pointers in hold keep these objects alive until the merge is done; without them an
    // object nobody else uses could be gone before the merge sees it.
    for (const SavedObject& s : notice.deleted)
        if (ObjectPtr o = context.objectWithId(s.id))
            hold.push_back(o);
    context.mergeChangesFromSave(notice);
}

// The forwarding lambda holds a reference to this observer, and no receiver object was given that
// would end the connection by itself, so it has to be cut here.
ContextChangeObserver::~ContextChangeObserver() {
    QObject::disconnect(m_forwarding);
}

void forwardContextChangeNotificationsTo(Context&, ContextChangeObserver& observer) {
    // An observer has one forwarding at a time. Calling this again replaces it, so notices don't
    // arrive twice.
    QObject::disconnect(observer.m_forwarding);
    observer.m_forwarding = QObject::connect(&ContextSaveHub::instance(), &ContextSaveHub::objectsDidChange,
                                             [&observer](Context* sender, const ChangeNotice& notice) {
                                                 if (sender)
                                                     observer.forwardNotification(*sender, notice);
                                             });
}

void AlertHelper::alertDidEnd(TFWindowRef, int returnCode, const QVariant&) {
    TFAlertPresenter().stopModal(returnCode);
}

// ---------------------------------------------------------------- lookups

ObjectPtr TFCoreDataAccessHelper::moForTableID(const QString& tableId, qint32 recNum,
                                               TFCoreDataAccess* connection) {
    // Record number 0 means no record here, so it is answered without a lookup.
    if (recNum == 0 || !connection || !connection->managedObjectContext())
        return nullptr;
    Context& ctx = *connection->managedObjectContext();
    // Looks in three places, cheapest first: the id known for the number, then objects pending in
    // the context, then a fetch. A known id whose object can't be had falls through to the next
    // step.
    const ObjectId id = TFManagedObject::objectIDForRecNum(ctx.store(), quint32(recNum), tableId);
    if (!id.isNull())
        if (ObjectPtr o = ctx.objectWithId(id))
            return o;
    // Only an edit connection that publishes its saves looks among pending objects.
    if (connection->isEditConnection() && connection->shouldPublishConnectionSave())
        if (ObjectPtr o = registeredManagedObjectForTableID(
                tableId, Predicate::keyEquals(QStringLiteral("recNum"), recNum), ctx))
            return o;
    FetchRequest r(tableId, Predicate::keyEquals(QStringLiteral("recNum"), recNum));
    r.limit = 1;
    auto found = ctx.fetch(r);
    return found.empty() ? nullptr : found.back();
}

ObjectPtr TFCoreDataAccessHelper::moForTableID(const QString& tableId, qint32 recNum, Context& ctx) {
    // Goes from the known id straight to the fetch, with no look at pending objects and no special
    // case for 0.
    const ObjectId id = TFManagedObject::objectIDForRecNum(ctx.store(), quint32(recNum), tableId);
    if (!id.isNull())
        if (ObjectPtr o = ctx.objectWithId(id))
            return o;
    FetchRequest r(tableId, Predicate::keyEquals(QStringLiteral("recNum"), recNum));
    r.limit = 1;
    auto found = ctx.fetch(r);
    return found.empty() ? nullptr : found.back();
}

ObjectPtr TFCoreDataAccessHelper::registeredManagedObjectForTableID(const QString& tableId,
                                                                    const Predicate& predicate,
                                                                    Context& ctx) {
    // Objects the context holds unchanged are those of the record-number cache or of the store; only
    // the pending ones can answer differently, and the context finds them by key.
    if (!ctx.model().entity(tableId))
        return nullptr;
    // The predicate runs against the context's pending objects alone; if several match, the first
    // is taken.
    const std::vector<ObjectPtr> pending = ctx.pendingObjects(FetchRequest(tableId, predicate));
    return pending.empty() ? nullptr : pending.front();
}

ObjectPtr TFCoreDataAccessHelper::readTransaction(qint32 recNum, TFCoreDataAccess* connection) {
    if (!connection || !connection->managedObjectContext())
        return nullptr;
    FetchRequest r(QStringLiteral("masters"), Predicate::keyEquals(QStringLiteral("recNum"), recNum));
    r.limit = 1;
    Error e;
    auto found = connection->managedObjectContext()->fetch(r, &e);
    // A failed read is only logged, so the caller gets the same null as for a missing record.
    if (e.isSet())
        qWarning().noquote() << QStringLiteral("%1").arg(e.description());
    return found.empty() ? nullptr : found.back();
}

bool TFCoreDataAccessHelper::getRecNum(quint32* recNum, quint32* delCount, const QString& entity) {
    *recNum = 0;
    *delCount = 0;
    StoreEnvironment* env = storeEnvironment();
    EdListNumbers* lists = env ? env->edListNumbers() : nullptr;
    if (env && env->isMultiUserSession() && env->sharedFileClient()) {
        quint32 n = 0, dc = 0;
        // A number of 0 from the client is a failure too. Both outputs are already 0 by then, so
        // the caller never sees stale values.
        if (!env->sharedFileClient()->clientGetFreeRecNum(&n, &dc, entity) || n == 0)
            return false;
        // The local lists are told as well, so that a number given out by the client isn't offered
        // again from here.
        if (lists) {
            lists->EdListRemoveFreeRecNum(entity, n);
            lists->EdListSetDeleteCountForRecNum(entity, n, dc);
        }
        *recNum = n;
        *delCount = dc;
        return true;
    }
    if (!lists)
        return false;
    *recNum = lists->EdListGetFreeRecNum(entity);
    *delCount = lists->EdListGetDelCountForRecNum(entity, *recNum);
    // No free number means no new entry.
    return *recNum != 0;
}

// Appends everything below entry, but not entry itself, with descendants ahead of their ancestors.
// If A has children B and C, and B has D, the result is D, B, C. The children must form a tree, as
// a cycle would recurse without end.
void TFCoreDataAccessHelper::getDescendants(std::vector<ObjectPtr>& out, const ObjectPtr& entry) {
    if (!entry || !entry->hasProperty(u"children"))
        return;
    const auto kids = entry->toMany(u"children");
    for (const ObjectPtr& c : kids)
        getDescendants(out, c);
    out.insert(out.end(), kids.begin(), kids.end());
}

QHash<ObjectId, ChangeKind>
TFCoreDataAccessHelper::changedObjectsInContext(Context& ctx, QHash<ObjectId, QVariant>* recNumMap) {
    const auto ins = ctx.insertedObjects(), upd = ctx.updatedObjects(), del = ctx.deletedObjects();
    const qsizetype total = qsizetype(ins.size() + upd.size() + del.size());
    QHash<ObjectId, ChangeKind> map;
    map.reserve(total);
    QHash<ObjectId, QVariant> nums;
    nums.reserve(total);
    auto add = [&](const std::vector<ObjectPtr>& v, ChangeKind k) {
        for (const ObjectPtr& o : v) {
            map.insert(o->objectId(), k);
            if (o->hasProperty(u"recNum"))
                nums.insert(o->objectId(), o->value(u"recNum"));
        }
    };
    // The order decides when an object is in more than one list: a later insert replaces the
    // earlier kind, so one both updated and deleted is reported as deleted.
    add(ins, ChangeKind::Inserted);
    add(upd, ChangeKind::Updated);
    add(del, ChangeKind::Deleted);
    if (recNumMap)
        *recNumMap = nums;
    return map;
}

void TFCoreDataAccessHelper::updateManagedObjectContext(Context& ctx,
                                                        const QHash<ObjectId, ChangeKind>& changes) {
    QHash<int, QVariantList> byEntity;
    // Grouped by entity because a fetch request names a single one. Deleted objects are left for
    // the last loop.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        if (it.value() != ChangeKind::Deleted)
            byEntity[it.key().entity].push_back(QVariant::fromValue(it.key()));
    const Predicate tmpl = Predicate::format(QStringLiteral("self IN $OBJECT_IDS"));
    for (auto it = byEntity.begin(); it != byEntity.end(); ++it) {
        const EntityDesc* e = ctx.model().entityByNumber(it.key());
        if (!e)
            continue;
        // In groups, so a large change map stays within the statement's parameter limit.
        const QVariantList& ids = it.value();
        // 1200 ids of one entity are asked for in groups of 500, 500 and 200.
        for (qsizetype at = 0; at < ids.size(); at += 500) {
            FetchRequest r(e->name, tmpl.substituted({{QStringLiteral("OBJECT_IDS"), ids.mid(at, 500)}}));
            for (const ObjectId& id : ctx.fetchIds(r)) {
                ObjectPtr o = ctx.registeredObject(id);
                // Only objects already loaded here are refreshed; a fault holds no values that
                // could be stale.
                if (o && !o->isFault())
                    ctx.refreshObject(o, false);
            }
        }
    }
    // Deletes only what this context has registered; other deleted ids need no work here.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        if (it.value() == ChangeKind::Deleted)
            if (ObjectPtr o = ctx.registeredObject(it.key()))
                ctx.deleteObject(o);
}

// Builds a map from object URI to the keys whose stored value moved away from the snapshot. With a
// snapshot amount of 5 and a row amount of 7, the entry holds amount with snapshot 5 and cacheRow
// 7.
QVariantMap TFCoreDataAccessHelper::conflictDictionaryForError(const Error& error) {
    QVariantMap digest;
    for (const QVariant& entry : error.userInfo.value(kConflictListKey).toList()) {
        const QVariantMap c = entry.toMap();
        ObjectPtr o = c.value(QStringLiteral("object")).value<ObjectPtr>();
        const QVariantMap snapshot = c.value(QStringLiteral("snapshot")).toMap();
        const QVariantMap row = c.value(QStringLiteral("cachedRow")).toMap();
        if (!o)
            continue;
        QVariantMap diffs;
        // Walks the row's keys, so a key found only in the snapshot isn't reported, while one the
        // snapshot lacks is compared as an invalid variant.
        for (auto it = row.begin(); it != row.end(); ++it) {
            const QVariant s = snapshot.value(it.key());
            if (s != it.value())
                diffs.insert(it.key(), QVariantMap{{QStringLiteral("snapshot"), s},
                                                   {QStringLiteral("cacheRow"), it.value()}});
        }
        // Has to come before changedValues is added, since after that the map is never empty and
        // objects without differences would be listed too.
        if (diffs.isEmpty())
            continue;
        diffs.insert(QStringLiteral("changedValues"), o->changedKeys());
        // An object that has left its context can't give a URI, so its primary key stands in.
        const QString uri = o->context() ? o->context()->uriForObject(*o) : QString::number(o->objectId().pk);
        digest.insert(uri, diffs);
    }
    return digest;
}

} // namespace store
