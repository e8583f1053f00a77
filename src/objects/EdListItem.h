#pragma once
// The observable stand-in of one list entry, as far as the object manager needs it: its class,
// item ID (record number), store object ID, current record, parent and descendant cache.

#include "objects/Observable.h"
#include "store/StoreValues.h"

#include <QSet>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace objects {

enum class ProxyClass {
    EdListItem, // a bare probe
    TFAccount,
    TFName,
    Customer,
    Vendor,
    TFEmployee,
    TFPayee,
    TFItem,
    TFClass,
    PaymentTerm,
    ShippingMethod,
    CustomerType,
    VendorType,
    CustomerMessage,
    TFPaymentMethod,
    TFMemorizedTransaction,
    TFMemorizedReport,
    TFTodo,
    JobType,
    TFVehicle,
};

bool isNameClass(ProxyClass c);

// The part of a list record the manager compares: the parent's record number and the values.
struct EdListItemRecord {
    qint16 parentRecNum = 0; // 0: no parent
    QVariantMap values;
};

class EdListItem;
using EdListItemPtr = std::shared_ptr<EdListItem>;

class EdListItem : public Observable {
public:
    EdListItem(ProxyClass cls, qint16 itemID, store::ObjectId objectID = {},
               std::optional<EdListItemRecord> record = std::nullopt)
        : m_class(cls), m_itemID(itemID), m_objectID(objectID), m_record(std::move(record)) {}

    ProxyClass proxyClass() const { return m_class; }
    qint16 itemID() const { return m_itemID; }
    void setItemID(qint16 id) { m_itemID = id; }
    const store::ObjectId& managedObjectID() const { return m_objectID; }
    bool hasRecord() const { return m_record.has_value(); }
    const std::optional<EdListItemRecord>& record() const { return m_record; }
    void setFEdListItemPtr(EdListItemRecord r) { m_record = std::move(r); }
    qint16 parentItemID() const { return m_record ? m_record->parentRecNum : 0; }
    QVariant value(const QString& key) const { return m_record ? m_record->values.value(key) : QVariant(); }

    // Key -> {"oldValue", "newValue"} for every value that differs from the new record's.
    QVariantMap changedKeysForNewItemElement(const EdListItemRecord& r) const;

    // Every entry below this one; kept by the object manager.
    QSet<EdListItem*>& descendantCache() { return m_descendants; }
    const QSet<EdListItem*>& descendants() const { return m_descendants; }

private:
    ProxyClass m_class;
    qint16 m_itemID;
    store::ObjectId m_objectID;
    std::optional<EdListItemRecord> m_record;
    QSet<EdListItem*> m_descendants;
};

} // namespace objects
