#pragma once
// What the object manager, the store-save bridge and the transaction-line proxies need of the open
// company document. The company document answers it; tests give their own.

#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>

class DBRecordInfo;
class EdListType;

namespace objects {

class DisplayOrderSettings;
class TransactionTargetManager;

class ObjectsMgrDocument {
public:
    virtual ~ObjectsMgrDocument() = default;

    // The document's main context; every save of a context on its store is the company's.
    virtual store::Context& mainContext() = 0;
    // True when the context's store is the company's (the bridge ignores every other context).
    virtual bool isCompanyContext(const store::Context& context) const {
        return &context.store() == &const_cast<ObjectsMgrDocument*>(this)->mainContext().store();
    }
    virtual bool isMultiUser() const = 0;

    // A new edit connection on the company store whose saves are not published.
    virtual std::shared_ptr<store::TFCoreDataAccessHelper> newUnpublishedConnection() = 0;

    // Fills a plain record from a store object through the converters of the entity's record kind.
    virtual bool entity2Object(const QString& entityName, store::Object& object, DBRecordInfo& record);

    // The document's list of a store entity, or none.
    virtual EdListType* edListForEntity(const QString& entityName);

    // Where the users' list orders are kept.
    virtual DisplayOrderSettings& displayOrderSettings() = 0;

    // The pointer the document's own notices carry as their object ("NOTIFY_CLOSESYSTEM").
    virtual const void* noticeSender() const { return this; }

    // Gives the delete-count record of a list entity in the context the list's counts (record number
    // -> times deleted), without saving; false when the file keeps no such record.
    virtual bool setDeleteCounts(store::Context& context, const QString& entityName,
                                 const std::map<int32_t, uint8_t>& counts) {
        return false;
    }

    // The document's transaction-line proxies, once made.
    virtual TransactionTargetManager* targetManager() { return nullptr; }

    // The calendar entry kept for a transaction (kind 101 for transactions), single-user files only.
    virtual bool hasCalendarEntry(int kind, qint64 transNum) { return false; }
    virtual void deleteCalendarEntry(int kind, qint64 transNum) {}
};

} // namespace objects
