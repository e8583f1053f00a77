#pragma once

// One search hit: the kind of row (an entity name) and the row a fetch found (its "objectID" and the
// values of the properties the model marks "searchResult"). The values the result tables show are derived
// on demand, looking referenced records up in the company's main context; a lookup that finds nothing
// gives none. Main thread only.

#include "store/StoreValues.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace store {
class Context;
class Store;
} // namespace store

namespace search {

class SearchResult {
public:
    SearchResult() = default;
    SearchResult(QString resultType, QVariantMap data)
        : m_type(std::move(resultType)), m_data(std::move(data)) {}

    const QString& resultType() const { return m_type; }
    const QVariantMap& data() const { return m_data; }
    store::ObjectId objectId() const;
    // The row's value for a key it holds, else none.
    QVariant rowValue(const QString& key) const { return m_data.value(key); }

    // The URI of the found object in the store.
    QString strID(const store::Store& store) const;

    // The derived keys. `context` is the company's main context; without one, lookups give none.
    QVariant name(store::Context* context) const;
    QString phoneNumber() const;
    QString fullAddress() const;
    QString emailAddress() const;
    // A flag for activities and trips; none for other kinds.
    QVariant billable(store::Context* context) const;
    // The absolute amount; none without one.
    QVariant amount() const;
    QVariant first(store::Context* context) const;
    QVariant last(store::Context* context) const;
    // "salesPrice", "duration", "odomStart", "odomEnd", "totalMiles": decimals from decimals or text.
    QVariant decimalValue(const QString& key) const;
    QVariant date() const;
    QVariant itemName(store::Context* context) const;
    QVariant employeeName(store::Context* context) const;
    QVariant vehicleName(store::Context* context) const;

    // Any key: the derived key of that name, else the row's value; "type" only for accounts.
    QVariant value(const QString& key, store::Context* context) const;

private:
    QString m_type;
    QVariantMap m_data;
};

// A decimal from a row value held as a decimal or as text; NaN when it is neither.
store::Decimal DecimalOf(const QVariant& v);

} // namespace search
