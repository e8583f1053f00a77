#include "transactions/engine/TransLists.h"

#include "lists/engine/EdList.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransServices.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The store connection seen as the document the lists' connection works on.
class ConnectionAsDocument : public EdListCompanyDocument {
public:
    explicit ConnectionAsDocument(TFConnection& connection) : connection_(connection) {}
    store::Context* managedObjectContext() const override { return connection_.managedObjectContext(); }
    store::TFCoreDataAccess& connection() override { return connection_; }
    bool isMultiUser() const override { return false; }

private:
    TFConnection& connection_;
};

struct DocumentHolder {
    explicit DocumentHolder(TFConnection& connection) : document(connection) {}
    ConnectionAsDocument document;
};

// Kept in the connection's own list cache under slots no list uses, so that the connection's rollback
// drops them with its copies.
constexpr qint32 kSlot = -1;
constexpr qint32 kKeptSlot = -2;

// The store objects of the list entries a connection read, kept across its commits so that its next store
// transaction makes its copies from them instead of fetching each entry again. Its own saves keep them as
// stored. They stand for the file only while nothing else can have changed it: another context's save
// takes out the objects it touched; a write on the file's SQLite connection that no save announced, or a
// commit of another process (SQLite's data_version), forgets them all.
class KeptEntries {
public:
    explicit KeptEntries(store::Context& context) : context_(&context) {
        changes_ = changes();
        store::ContextSaveHub& hub = store::ContextSaveHub::instance();
        willSave_ = QObject::connect(&hub, &store::ContextSaveHub::willSave, [this](store::Context*) {
            if (changes() != changes_) {
                forget();
            }
        });
        didSave_ = QObject::connect(&hub, &store::ContextSaveHub::didSave,
                                    [this](const store::SaveNotice& notice) { saved(notice); });
    }
    ~KeptEntries() {
        QObject::disconnect(willSave_);
        QObject::disconnect(didSave_);
    }
    KeptEntries(const KeptEntries&) = delete;
    KeptEntries& operator=(const KeptEntries&) = delete;

    // None once the context is gone (a connection can be given another).
    store::Context* context() const { return context_.data(); }

    // Forgets everything when another process committed since the last look: at the first read of each
    // set of copies, and again once anything was committed since (copies that outlive a commit). Read in
    // the transaction's own snapshot where reads are held together.
    void checkFile(bool first) {
        if (!first && checkedAt_ == changes()) {
            return;
        }
        const qint64 version = dataVersion();
        if (version < 0 || version != dataVersion_) {
            forget();
        }
        dataVersion_ = version;
        checkedAt_ = changes();
    }

    // The kept object of the entry, as a fetch by its number would find it; none when it may not be.
    store::ObjectPtr find(const store::EntityDesc& entity, int32_t recNum) {
        if (objects_.isEmpty()) {
            return nullptr;
        }
        if (changes() != changes_) {
            forget();
            return nullptr;
        }
        const auto it = objects_.constFind(key(entity, recNum));
        if (it == objects_.constEnd()) {
            return nullptr;
        }
        const store::ObjectPtr& o = *it;
        int64_t number = 0;
        const int recNumProp = entity.propertyIndex(u"recNum");
        if (!context_ || o->context() != context_ || o->isFault() || o->isDeleted() || recNumProp < 0 ||
            !o->intValue(recNumProp, &number) || number != recNum) {
            drop(entity, recNum);
            return nullptr;
        }
        return o;
    }

    void keep(const store::EntityDesc& entity, int32_t recNum, store::ObjectPtr object) {
        if (!object || object->isInserted() || object->objectId().isTemporary() ||
            objects_.size() >= kMostKept) {
            return;
        }
        if (std::find(entities_.begin(), entities_.end(), entity.number) == entities_.end()) {
            entities_.push_back(entity.number);
        }
        ids_.insert(object->objectId());
        objects_.insert(key(entity, recNum), std::move(object));
    }

private:
    // Enough for every account and the names a session works with; past it entries are read as before.
    static constexpr qsizetype kMostKept = 4096;

    static quint64 key(const store::EntityDesc& entity, int32_t recNum) {
        return (quint64(quint32(entity.number)) << 32) | quint32(recNum);
    }
    qint64 changes() const {
        sqlite3* db = context_ ? context_->store().handle() : nullptr;
        return db ? sqlite3_total_changes64(db) : -1;
    }
    qint64 dataVersion() const {
        if (!context_) {
            return -1;
        }
        store::Error error;
        const store::Store::Stmt s = context_->store().prepare("PRAGMA data_version", &error);
        return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : -1;
    }
    void forget() {
        objects_.clear();
        ids_.clear();
    }
    void drop(const store::EntityDesc& entity, int32_t recNum) {
        if (const store::ObjectPtr o = objects_.take(key(entity, recNum))) {
            ids_.remove(o->objectId());
        }
    }
    // The context's own saves leave the objects as stored; another's takes out those it wrote or removed.
    void saved(const store::SaveNotice& notice) {
        if (notice.context != context_ && !ids_.isEmpty()) {
            for (const QList<store::SavedObject>* list :
                 {&notice.inserted, &notice.updated, &notice.deleted}) {
                for (const store::SavedObject& s : *list) {
                    if (std::find(entities_.begin(), entities_.end(), s.id.entity) != entities_.end() &&
                        ids_.contains(s.id)) {
                        forgetId(s.id);
                    }
                }
            }
        }
        changes_ = changes();
    }
    void forgetId(const store::ObjectId& id) {
        ids_.remove(id);
        for (auto it = objects_.begin(); it != objects_.end(); ++it) {
            if ((*it)->objectId() == id) {
                objects_.erase(it);
                return;
            }
        }
    }

    QPointer<store::Context> context_;
    QHash<quint64, store::ObjectPtr> objects_;
    QSet<store::ObjectId> ids_;
    std::vector<int> entities_; // of the kept objects: a save's other objects are passed by cheaply
    qint64 changes_ = -1;
    qint64 dataVersion_ = -1;
    qint64 checkedAt_ = -1; // the file connection's changes at the last look
    QMetaObject::Connection willSave_;
    QMetaObject::Connection didSave_;
};

// The connection's kept entries; none where they are not kept (a multi-user session, whose server writes
// the file, or a connection without its own list cache). make: creates them when missing.
std::shared_ptr<KeptEntries> keptEntries(TFConnection& connection, bool make) {
    auto* helper = dynamic_cast<store::TFCoreDataAccessHelper*>(&connection);
    store::Context* context = connection.managedObjectContext();
    store::StoreEnvironment* env = store::storeEnvironment();
    if (!helper || !context || (env && env->isMultiUserSession())) {
        return nullptr;
    }
    auto kept =
        std::static_pointer_cast<KeptEntries>(helper->cachedEdlistObjForEdListType(kKeptSlot, kKeptSlot));
    if (kept && kept->context() != context) {
        kept = nullptr;
    }
    if (!kept && make) {
        kept = std::make_shared<KeptEntries>(*context);
        helper->setCachedEdlistObj(kept, kKeptSlot, kKeptSlot);
    }
    return kept;
}

// The lists' connection over the store connection, keeping its own copies of the elements whatever
// kind of store connection it stands on. The copies last one store transaction; they are made from the
// connection's kept entries where those may stand for the file.
class EngineListConnection : private DocumentHolder, public EdListCompanyConnection {
public:
    explicit EngineListConnection(TFConnection& connection)
        : DocumentHolder(connection), EdListCompanyConnection(document, nullptr), connection_(connection) {}
    bool keepsElementCache() const override { return true; }

    bool readRecord(const EdListType& list, int32_t recNum, EdListItemHdrType& into) override {
        store::Context* context = connection_.managedObjectContext();
        const store::EntityDesc* entity = context ? context->model().entity(list.entityName) : nullptr;
        const std::shared_ptr<KeptEntries> kept = entity ? keptEntries(connection_, true) : nullptr;
        if (!kept || recNum <= 0) {
            return EdListCompanyConnection::readRecord(list, recNum, into);
        }
        kept->checkFile(!fileChecked_);
        fileChecked_ = true;
        store::ObjectPtr object = kept->find(*entity, recNum);
        if (!object) {
            object = fetch(*context, list.entityName, recNum);
            if (!object) {
                return false;
            }
            kept->keep(*entity, recNum, object);
        }
        DispatchEntity2Object(list.entityName, *object, into);
        into.recNum = recNum;
        return true;
    }

private:
    // The entry's object as DBReadRecord finds it by its number (the built-in item never counts).
    static store::ObjectPtr fetch(store::Context& context, const QString& entity, int32_t recNum) {
        store::FetchRequest request(
            entity, store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(recNum)}));
        request.limit = entity == cItemsTableID ? 2 : 1;
        store::Error error;
        std::vector<store::ObjectPtr> found = context.fetch(request, &error);
        if (error.isSet()) {
            return nullptr;
        }
        std::erase_if(found, [&](const store::ObjectPtr& o) {
            return entity == cItemsTableID && o->value(u"recNum").toLongLong() == kBuiltInItemRecNum;
        });
        return found.empty() ? nullptr : found.back();
    }

    TFConnection& connection_;
    bool fileChecked_ = false;
};

std::unordered_map<const TFConnection*, std::shared_ptr<EngineListConnection>>& otherConnections() {
    static std::unordered_map<const TFConnection*, std::shared_ptr<EngineListConnection>> map;
    return map;
}

std::shared_ptr<EngineListConnection> listConnection(TFConnection& connection) {
    if (auto* helper = dynamic_cast<store::TFCoreDataAccessHelper*>(&connection)) {
        std::shared_ptr<void> kept = helper->cachedEdlistObjForEdListType(kSlot, kSlot);
        if (!kept) {
            kept = std::make_shared<EngineListConnection>(connection);
            helper->setCachedEdlistObj(kept, kSlot, kSlot);
        }
        return std::static_pointer_cast<EngineListConnection>(kept);
    }
    std::shared_ptr<EngineListConnection>& kept = otherConnections()[&connection];
    if (!kept) {
        kept = std::make_shared<EngineListConnection>(connection);
    }
    return kept;
}

template <class Rec>
Rec* element(TFConnection& connection, int16_t listId, int16_t recNum) {
    EdListType* list = EdListTypeToList(listId);
    if (!list || recNum <= 0) {
        return nullptr;
    }
    auto* e = dynamic_cast<Rec*>(list->GetElement(recNum, listConnection(connection).get()));
    return e && !e->GetDeleted() ? e : nullptr;
}

// The marks waiting for the end of the connection's ListWritesAtEnd.
struct WaitingWrites {
    int depth = 0;
    std::vector<std::pair<int16_t, int16_t>> marks;
};

std::unordered_map<const TFConnection*, WaitingWrites>& waitingWrites() {
    static std::unordered_map<const TFConnection*, WaitingWrites> map;
    return map;
}

void dirty(TFConnection& connection, int16_t listId, int16_t recNum) {
    if (auto it = waitingWrites().find(&connection); it != waitingWrites().end() && recNum > 0) {
        const std::pair mark{listId, recNum};
        if (std::find(it->second.marks.begin(), it->second.marks.end(), mark) == it->second.marks.end()) {
            it->second.marks.push_back(mark);
        }
        return;
    }
    if (EdListType* list = EdListTypeToList(listId); list && recNum > 0) {
        // Held for the call: a failed write outside any store transaction rolls the connection back,
        // which drops the connection's copies and this list connection with them.
        const std::shared_ptr<EngineListConnection> c = listConnection(connection);
        list->SetDirtyBit(c.get(), recNum);
    }
}

} // namespace

ListWritesAtEnd::ListWritesAtEnd(TFConnection& connection) : connection_(connection) {
    ++waitingWrites()[&connection].depth;
}

ListWritesAtEnd::~ListWritesAtEnd() {
    const auto it = waitingWrites().find(&connection_);
    if (it == waitingWrites().end() || --it->second.depth > 0) {
        return;
    }
    const std::vector<std::pair<int16_t, int16_t>> marks = std::move(it->second.marks);
    waitingWrites().erase(it);
    for (const auto& [listId, recNum] : marks) {
        dirty(connection_, listId, recNum);
    }
}

EdListConnection& TransListConnection(TFConnection& connection) {
    return *listConnection(connection);
}

namespace {

void dropCopies(TFConnection& connection) {
    if (auto* helper = dynamic_cast<store::TFCoreDataAccessHelper*>(&connection)) {
        helper->setCachedEdlistObj(nullptr, kSlot, kSlot);
        return;
    }
    otherConnections().erase(&connection);
}

} // namespace

void TransDropListCopies(TFConnection& connection) {
    dropCopies(connection);
    if (auto* helper = dynamic_cast<store::TFCoreDataAccessHelper*>(&connection)) {
        helper->setCachedEdlistObj(nullptr, kKeptSlot, kKeptSlot);
    }
}

Accnt* TransAccnt(TFConnection& connection, int16_t accnt) {
    return element<Accnt>(connection, kAccntsListID, accnt);
}

Name* TransName(TFConnection& connection, int16_t name) {
    return element<Name>(connection, kNamesListID, name);
}

Item* TransItem(TFConnection& connection, int16_t item) {
    return element<Item>(connection, kItemsListID, item);
}

void TransAccntDirty(TFConnection& connection, int16_t accnt) {
    dirty(connection, kAccntsListID, accnt);
}

void TransNameDirty(TFConnection& connection, int16_t name) {
    dirty(connection, kNamesListID, name);
}

void TransItemDirty(TFConnection& connection, int16_t item) {
    dirty(connection, kItemsListID, item);
}

std::optional<int16_t> TransAccntType(TFConnection& connection, int16_t accnt) {
    if (EdListTypeToList(kAccntsListID)) {
        if (const Accnt* a = TransAccnt(connection, accnt)) {
            return a->type;
        }
        return std::nullopt;
    }
    return TransServices().accountType(accnt);
}

int16_t TransAccntSpecial(TFConnection& connection, int16_t accnt) {
    if (EdListTypeToList(kAccntsListID)) {
        const Accnt* a = TransAccnt(connection, accnt);
        return a ? int16_t(a->special) : 0;
    }
    return TransServices().accountSpecial(accnt);
}

bool TransAccntDeleted(TFConnection& connection, int16_t accnt) {
    if (accnt <= 0) {
        return false;
    }
    if (EdListTypeToList(kAccntsListID)) {
        return TransAccnt(connection, accnt) == nullptr;
    }
    return !TransServices().accountType(accnt).has_value();
}

std::optional<int16_t> TransNameType(TFConnection& connection, int16_t name) {
    if (EdListTypeToList(kNamesListID)) {
        if (const Name* n = TransName(connection, name)) {
            return n->type;
        }
        return std::nullopt;
    }
    return TransServices().nameType(name);
}

int16_t TransItemType(TFConnection& connection, int16_t item) {
    if (item >= 1 && EdListTypeToList(kItemsListID)) {
        if (const Item* i = TransItem(connection, item)) {
            return i->type;
        }
    }
    return TransServices().itemType(item);
}

bool TransItemIsGroup(TFConnection& connection, int16_t item) {
    if (item >= 1 && EdListTypeToList(kItemsListID)) {
        const Item* i = TransItem(connection, item);
        return i && i->isGroup;
    }
    return TransServices().itemIsGroup(item);
}

bool IsAcctgItemType(int16_t type) {
    switch (type) {
    case 0:
    case 1:
    case 3:
    case 5:
    case 8:
    case 9:
    case 10:
        return true;
    default:
        return false;
    }
}

bool TransCommitStoreTransactionQuietly(TFConnection& connection) {
    store::Context* context = connection.managedObjectContext();
    const bool quiet = context && !context->userInfo().value(store::kShouldFailSilentlyKey).toBool();
    if (quiet)
        context->userInfo().insert(store::kShouldFailSilentlyKey, true);
    const bool committed = TransEndStoreTransaction(connection, true);
    if (quiet)
        context->userInfo().remove(store::kShouldFailSilentlyKey);
    return committed;
}

bool TransEndStoreTransaction(TFConnection& connection, bool commit) {
    const bool outermost = connection.transactionNestingLevel() == 1;
    const store::Error error = store::EndTransaction(connection, commit);
    if (outermost) {
        // A commit the file refused keeps its changes pending in the context: drop them, so that they
        // never go out with a later save.
        if (commit && error.isSet() && connection.transactionNestingLevel() == 0) {
            connection.rollback();
        }
        // The copies go; the entries' objects stay after a commit that went through.
        if (commit && !error.isSet()) {
            dropCopies(connection);
        } else {
            TransDropListCopies(connection);
        }
    }
    return commit && !error.isSet();
}
