#pragma once

// Plain reads of the store's tables for the verify run: counts, highest record numbers and the to-one
// references that name a row that is not there. Identifiers come from the store's model; values are bound.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace store {
class Store;
struct EntityDesc;
struct PropertyDesc;
} // namespace store

namespace maintenance {

// The entity's table and columns as SQL identifiers, from the model; an entity or property the store does
// not hold gives an empty table or column.
struct TableSql {
    TableSql(store::Store& st, const QString& entity);
    bool isValid() const { return desc != nullptr; }
    QByteArray table() const;
    QByteArray column(const char* property) const;
    // The record-number column ("0" when none).
    QByteArray recNum() const;
    const store::EntityDesc* desc = nullptr;
};

// Rows of the entity's table; 0 when the store holds no such entity.
qint64 CountRows(store::Store& st, const QString& entity);
// Highest record number of the entity; 0 when it has none (or no record numbers).
qint64 MaxRecNum(store::Store& st, const QString& entity);

// One row whose to-one reference names a missing row.
struct BrokenReference {
    const store::EntityDesc* entity = nullptr;
    const store::PropertyDesc* relationship = nullptr;
    qint64 pk = 0;
    qint64 recNum = 0; // 0 when the entity has none
    bool hasRecNum = false;
};

// Calls `found` for each broken reference, entity by entity in the model's order and relationship by
// relationship; stops when it answers false. False when a query failed.
bool ForEachBrokenReference(store::Store& st, const std::function<bool(const BrokenReference&)>& found);

} // namespace maintenance
