#pragma once
// What the store connections need of the rest of the program: the open document's store and
// main connection, the multi-user client, user defaults, error presentation and the lists'
// record-number pools. The application registers one at start-up; tests register their own.

#include "store/StoreValues.h"

#include <QString>

#include <memory>

namespace store {

class Context;
class Store;
class TFCoreDataAccess;

// The shared-file client of a multi-user session.
class SharedFileClient {
public:
    virtual ~SharedFileClient() = default;
    // Takes the write token, saves, resolves a merge conflict with the server and saves again.
    virtual bool clientSaveManagedObjectContext(Context& context, Error* error) = 0;
    virtual bool clientGetFreeRecNum(quint32* recNum, quint32* delCount, const QString& entityName) = 0;
};

// The list engine's free record numbers and delete counts.
class EdListNumbers {
public:
    virtual ~EdListNumbers() = default;
    virtual quint32 EdListGetFreeRecNum(const QString& entityName) = 0;
    virtual quint32 EdListGetDelCountForRecNum(const QString& entityName, quint32 recNum) = 0;
    virtual void EdListRemoveFreeRecNum(const QString& entityName, quint32 recNum) = 0;
    virtual void EdListSetDeleteCountForRecNum(const QString& entityName, quint32 recNum,
                                               quint32 delCount) = 0;
};

class StoreEnvironment {
public:
    virtual ~StoreEnvironment() = default;
    // The current document's main connection (none without an open document).
    virtual TFCoreDataAccess* documentConnection() = 0;
    virtual std::shared_ptr<Store> currentStore();
    virtual SharedFileClient* sharedFileClient() { return nullptr; }
    virtual bool isMultiUserSession() { return sharedFileClient() != nullptr; }
    virtual bool userDefaultBool(const QString& key) { return false; }
    // Shows a failed save on the key window, or on the document when none is key.
    virtual void presentError(const Error& error) {}
    virtual EdListNumbers* edListNumbers() { return nullptr; }
};

void setStoreEnvironment(StoreEnvironment* env);
StoreEnvironment* storeEnvironment();

} // namespace store
