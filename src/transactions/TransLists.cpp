/*
 * Gives the transaction code list elements read through its own store connection, and writes
 * changed elements back through it. Each store connection gets one list connection, created on
 * first use, whose copies live until they are dropped at a rollback or at the end of the outermost
 * store transaction. Changes are marked with the Dirty functions, which write at once or, while a
 * ListWritesAtEnd exists, wait for its end. Type and flag questions go to the lists where those
 * are registered and otherwise to TransServices().
 */
#include "transactions/TransLists.h"

#include "lists/EdList.h"
#include "lists/EdListCompanyStore.h"
#include "lists/EdListDocument.h"
#include "transactions/TransServices.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The store connection seen as the document the lists' connection works on.
class ConnectionAsDocument : public EdListCompanyDocument {
public:
    // Only a reference is kept, so the store connection must outlive this object.
    explicit ConnectionAsDocument(TFConnection& connection) : connection_(connection) {}
    store::Context* managedObjectContext() const override { return connection_.managedObjectContext(); }
    store::TFCoreDataAccess& connection() override { return connection_; }
    bool isMultiUser() const override { return false; }

private:
    TFConnection& connection_;
};

// A base class rather than a member of EngineListConnection: bases are built in order, so
// `document` exists by the time EdListCompanyConnection's constructor receives it.
struct DocumentHolder {
    explicit DocumentHolder(TFConnection& connection) : document(connection) {}
    ConnectionAsDocument document;
};

// The lists' connection over the store connection, keeping its own copies of the elements whatever
// kind of store connection it stands on.
class EngineListConnection : private DocumentHolder, public EdListCompanyConnection {
public:
    explicit EngineListConnection(TFConnection& connection)
        : DocumentHolder(connection), EdListCompanyConnection(document, nullptr) {}
    bool keepsElementCache() const override { return true; }
};

// Kept in the connection's own list cache under a slot no list uses, so that the connection's rollback
// drops it with its copies.
constexpr qint32 kSlot = -1;

// Serves store connections that are not a TFCoreDataAccessHelper and so have no list cache to use.
// Entries are keyed by address and stay until TransDropListCopies erases them.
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
        // The cache returns an untyped pointer. The cast holds because this slot is filled only a
        // few lines above, with an EngineListConnection.
        return std::static_pointer_cast<EngineListConnection>(kept);
    }
    std::shared_ptr<EngineListConnection>& kept = otherConnections()[&connection];
    if (!kept) {
        kept = std::make_shared<EngineListConnection>(connection);
    }
    return kept;
}

// Returns null for an unregistered list, a number of zero or less, an element of another type or a
// deleted one. The pointer refers to the list connection's copy, so it must not be kept past a
// rollback or TransDropListCopies.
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
    // Counts the ListWritesAtEnd objects alive on the connection; the marks are written when it
    // falls back to zero.
    int depth = 0;
    std::vector<std::pair<int16_t, int16_t>> marks;
};

std::unordered_map<const TFConnection*, WaitingWrites>& waitingWrites() {
    static std::unordered_map<const TFConnection*, WaitingWrites> map;
    return map;
}

// The mere presence of an entry in waitingWrites() means that writes are held back. Marking
// element 5, then 5 again, then 9 of one list leaves two marks, kept in the order they first came.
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

// With two nested objects the inner one lowers the depth from 2 to 1 and leaves the marks alone;
// the outer one brings it to 0 and writes them.
ListWritesAtEnd::~ListWritesAtEnd() {
    const auto it = waitingWrites().find(&connection_);
    if (it == waitingWrites().end() || --it->second.depth > 0) {
        return;
    }
    // The marks are moved out and the entry erased before the loop. If the entry were still there,
    // dirty() would queue each mark again instead of writing it.
    const std::vector<std::pair<int16_t, int16_t>> marks = std::move(it->second.marks);
    waitingWrites().erase(it);
    for (const auto& [listId, recNum] : marks) {
        dirty(connection_, listId, recNum);
    }
}

// The reference is good only while the connection keeps this list connection; fetch it again after
// TransDropListCopies or a rollback.
EdListConnection& TransListConnection(TFConnection& connection) {
    return *listConnection(connection);
}

void TransDropListCopies(TFConnection& connection) {
    if (auto* helper = dynamic_cast<store::TFCoreDataAccessHelper*>(&connection)) {
        helper->setCachedEdlistObj(nullptr, kSlot, kSlot);
        return;
    }
    otherConnections().erase(&connection);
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

// Once the accounts list is registered its answer is final: a missing or deleted account gives no
// type, and the services are not asked.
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

// True also for a positive number that never had an account, since the lookup cannot tell the two
// apart. Zero and negative numbers mean no account and are not reported as deleted.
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

// Unlike the account and name lookups, an item the list does not find is still passed on to the
// services, as are numbers below 1.
int16_t TransItemType(TFConnection& connection, int16_t item) {
    if (item >= 1 && EdListTypeToList(kItemsListID)) {
        if (const Item* i = TransItem(connection, item)) {
            return i->type;
        }
    }
    return TransServices().itemType(item);
}

// Here a registered list has the last word for numbers from 1 up: an item it does not find is no
// group.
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

bool TransEndStoreTransaction(TFConnection& connection, bool commit) {
    // Read before EndTransaction, which lowers the level. Ending an inner transaction, say at
    // level 2, neither rolls back here nor drops the copies.
    const bool outermost = connection.transactionNestingLevel() == 1;
    const store::Error error = store::EndTransaction(connection, commit);
    if (outermost) {
        // A commit the file refused keeps its changes pending in the context: drop them, so that they
        // never go out with a later save.
        if (commit && error.isSet() && connection.transactionNestingLevel() == 0) {
            connection.rollback();
        }
        // Done after a commit as well as after a rollback, so the next lookup builds a new list
        // connection and reads the elements again.
        TransDropListCopies(connection);
    }
    // True only for a commit that succeeded; a requested rollback returns false even when it went
    // through without error.
    return commit && !error.isSet();
}
