#pragma once

// The accounts, names and items lists as the engine reads and moves them on a store connection. Each
// connection reads the elements into copies of its own (kept with the connection), changes them there and
// writes them back through the list engine inside the connection's store transaction. A rollback drops the
// copies with everything else pending, so that no moved balance outlives a recording that failed; the
// document's own lists follow the store's saves. The copies last one store transaction; after a commit the
// connection keeps the entries' store objects, and its next transaction makes its copies from them instead
// of fetching each again, as long as nothing else can have changed them (another context's save, a write on
// the file's SQLite connection that no save announced, another process's commit).
//
// Without a list of the kind (a list not made yet, and in narrow tests) the engine services answer.

#include "lists/engine/EdListStore.h"
#include "records/AccountRecords.h"
#include "store/TFCoreDataAccessHelper.h"

#include <cstdint>
#include <optional>

using TFConnection = store::TFCoreDataAccess;

// The list connection of the store connection: the same store transaction, copies of its own.
EdListConnection& TransListConnection(TFConnection& connection);
// Forgets the connection's copies and its kept entries, so that later reads fetch from the store.
void TransDropListCopies(TFConnection& connection);

// The connection's copy of the element; nullptr without the list, for number 0 or for a deleted entry.
Accnt* TransAccnt(TFConnection& connection, int16_t accnt);
Name* TransName(TFConnection& connection, int16_t name);
Item* TransItem(TFConnection& connection, int16_t item);
// Writes the connection's copy back (the list engine's dirty bit).
void TransAccntDirty(TFConnection& connection, int16_t accnt);
void TransNameDirty(TFConnection& connection, int16_t name);
void TransItemDirty(TFConnection& connection, int16_t item);

// While one lives on the connection, the copies marked dirty there are written back once each when the
// last one ends, not at every mark: for walks that move the balances of many lines inside one store
// transaction (the copies keep the balances meanwhile).
class ListWritesAtEnd {
public:
    explicit ListWritesAtEnd(TFConnection& connection);
    ~ListWritesAtEnd();
    ListWritesAtEnd(const ListWritesAtEnd&) = delete;
    ListWritesAtEnd& operator=(const ListWritesAtEnd&) = delete;

private:
    TFConnection& connection_;
};

// What the rules ask of an entry, from the list or else from the engine services.
std::optional<int16_t> TransAccntType(TFConnection& connection, int16_t accnt);
// The account's special kind; 0 for none.
int16_t TransAccntSpecial(TFConnection& connection, int16_t accnt);
bool TransAccntDeleted(TFConnection& connection, int16_t accnt);
// The name's type (0 customer, 1 vendor, 2 employee, 3 other); none when it cannot be read.
std::optional<int16_t> TransNameType(TFConnection& connection, int16_t name);
int16_t TransItemType(TFConnection& connection, int16_t item);
bool TransItemIsGroup(TFConnection& connection, int16_t item);

// Whether the item type posts to accounts (group, subtotal and end-of-group items do not).
bool IsAcctgItemType(int16_t itemType);

// Ends a store transaction of the engine; at the outermost end the connection's list copies go (rolled
// back with the rest, or stored; the kept entries stay only after a commit that went through). True when it
// ended with a commit that succeeded.
bool TransEndStoreTransaction(TFConnection& connection, bool commit);
// Commits like TransEndStoreTransaction, but a commit the file refuses is not shown by the store: the caller
// shows its own message (with the connection's commitError()), so the user sees one alert.
bool TransCommitStoreTransactionQuietly(TFConnection& connection);
