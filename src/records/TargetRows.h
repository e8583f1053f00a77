#pragma once

// Lines read by a typed row read (store::fetchRows) instead of through objects: for walks over many
// lines, which then make no object, no identity-map entry and no QVariant per field. A request over the
// lines entity takes columns() as its propertiesToFetch; each row then reads into a Target as
// Entity2Object reads the line's object.

#include "records/TransactionRecords.h"

#include "store/FetchedRow.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace store {
class Context;
class Model;
class RecNumMappings;
} // namespace store
namespace RecordEntity {
template <class R>
class FieldTable;
} // namespace RecordEntity

class TargetRowReader {
public:
    explicit TargetRowReader(const store::Model& model);
    // A narrow read: the stored fields named in leaveOut are neither fetched nor read, and keep the
    // values of the line handed to read().
    TargetRowReader(const store::Model& model, const QSet<QString>& leaveOut);

    // The keys of every stored field of a line, as leaveOut names them.
    static const QStringList& fieldKeys();

    const QStringList& columns() const { return m_columns; }
    // Fills the line from the row; ctx finds the user of the last edit.
    void read(const store::FetchedRow& row, Target& r, store::Context* ctx) const;
    store::ObjectId lineId(const store::FetchedRow& row) const { return row.objectId(0); }
    store::ObjectId masterId(const store::FetchedRow& row) const { return row.objectId(1); }

    // Column kinds, by how a value source answers them. A related list entry comes as its key and its
    // number is the store's map's; the header's number is read with the line.
    enum class Kind : uint8_t { Other, Int, Bool, Decimal, Date, RecNum, Ref, User };

    int columnOf(QStringView key) const;
    Kind kindOf(int column) const { return m_kinds[size_t(column)]; }

    // The number of a related entry (0 when the map holds none); the few entries lines name are kept
    // here, so that most rows need no lookup in the store's large map.
    quint32 recNumOf(const store::ObjectId& id, const store::RecNumMappings* numbers) const;
    // A related entry whose number the map did not hold; the line read 0 for it.
    void noteMissing(int column, const store::ObjectId& id) const;
    // Learns the numbers of the entries noted missing into the store's map; true when any were noted, so
    // the rows should be read again.
    bool learnMissing(store::Context& ctx) const;

    // Whether rows are read column by column straight into the line's members (every field has a
    // direct read of its column's kind); otherwise through the lines' field table.
    bool readsDirect() const { return !m_direct.empty(); }
    // Off: every reader made afterwards reads through the field table (to compare the two).
    static bool& directReads();

    using DirectRead = void (*)(const TargetRowReader&, const store::FetchedRow&, int column, Target&,
                                const store::RecNumMappings*);

private:
    // The fields read; none: every field of the line.
    std::shared_ptr<const RecordEntity::FieldTable<Target>> m_fields;
    QStringList m_columns;
    QHash<QString, int> m_columnOf;
    mutable QHash<quintptr, std::pair<int, QString>> m_byAddress;
    // The keys in the order reads ask for them (address, column), and where each stands.
    mutable std::vector<std::pair<quintptr, int>> m_sequence;
    mutable QHash<quintptr, size_t> m_sequenceOf;
    mutable size_t m_next = 0;
    std::vector<Kind> m_kinds;
    // The entity a Ref column points to, by column.
    std::vector<QString> m_destinations;
    mutable std::vector<std::pair<int, store::ObjectId>> m_missing;
    mutable QHash<store::ObjectId, quint32> m_known;
    // The same for entries of small keys, by entity and key: most lines name a few accounts and names.
    mutable std::vector<std::pair<int, std::vector<quint32>>> m_knownByKey;
    int m_userColumn = -1;
    // The direct reads, in field-table order; none: the field table reads.
    std::vector<std::pair<int, DirectRead>> m_direct;
};
