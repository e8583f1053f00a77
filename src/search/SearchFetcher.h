#pragma once

// The fetchers of a search: one per store entity, run on worker threads of the search's thread pool.
// Each top-level fetcher reads the company file through a reader of its own (a read-only connection that
// holds the file's shared lock only while a statement runs), finds the rows of its entity, maps
// transaction lines and headers to the source lines of their transactions, and posts the rows in at most
// two batches: the first 100, then the rest. A name, item or vehicle hit also queues sub-fetchers for the
// transactions, activities and trips that use it, each with a reader of its own. A cancelled search posts
// nothing and queues nothing more.

#include "store/Model.h"
#include "store/Predicate.h"

#include <QDateTime>
#include <QList>
#include <QRunnable>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThreadPool;

namespace store {
class Context;
class Store;
} // namespace store

namespace search {

// Rows that a fetch posts; an error batch carries the reason and no rows.
struct SearchBatch {
    quint64 generation = 0;
    QString resultType; // "targs", "names", "items", "accounts", "activities", "vehicleTrips", "vehicles"
    QList<QVariantMap> rows;
    QDateTime startTime, stopTime;
    QString error;
    bool finished = false; // the last fetcher of the search ended (no rows)
};

// Where batches go; called on worker threads.
class BatchSink {
public:
    virtual ~BatchSink() = default;
    virtual void post(SearchBatch batch) = 0;
};

// Read-only openings of one company file that the fetchers of a session's searches take turns with: an
// opening reads the file's whole schema, which would otherwise cost a search of a small file most of its
// time. An idle opening holds no lock on the file and has given back its page cache.
class ReaderPool {
public:
    ReaderPool(QString path, std::shared_ptr<const store::Model> model)
        : m_path(std::move(path)), m_model(std::move(model)) {}
    // An idle opening or a new one; none with the reason when the file could not be opened.
    std::shared_ptr<store::Store> take(int busyTimeoutMs, QString* error);
    void give(std::shared_ptr<store::Store> reader);

private:
    QString m_path;
    std::shared_ptr<const store::Model> m_model;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<store::Store>> m_idle;
};

// What every fetcher of one search shares.
struct SearchRun {
    QString path;                              // the company file
    std::shared_ptr<const store::Model> model; // the open document's
    QSet<int> views;                           // transaction views the user may see
    quint64 generation = 0;
    std::atomic<bool> cancelled{false};
    std::atomic<int> pending{0}; // fetchers queued or running
    QThreadPool* pool = nullptr;
    BatchSink* sink = nullptr;
    int busyTimeoutMs = 5000;
    // Where the fetchers take their readers from; none: each opens its own.
    std::shared_ptr<ReaderPool> readers;
    // Above 0: the readers' bound-variable limit is lowered to it (tests of the chunked queries).
    int variableLimit = 0;
    // Runs on the worker before each fetcher's first query (tests hold a fetcher there).
    std::function<void(const QString& entity)> beforeFetch;

    bool isCancelled() const { return cancelled.load(std::memory_order_acquire); }
};

// The size of the first batch.
inline constexpr int kFirstBatchLimit = 100;

// The store entities a search covers, in the order their fetchers start.
const QStringList& SearchEntities();

// One fetcher of the run (or the hold of its start) is done: the last one posts the run's end.
void EndFetch(SearchRun& run);
// Queues the fetcher of an entity for a word search (words may be empty: every object).
void StartFetch(const std::shared_ptr<SearchRun>& run, const QString& entity, const QStringList& words);

// A read-only opening of the company file as the fetchers read it; none with the reason when it fails.
std::shared_ptr<store::Store> OpenReader(const QString& path,
                                         const std::shared_ptr<const store::Model>& model, int busyTimeoutMs,
                                         QString* error);

// The properties a row carries: "objectID", then those marked "searchResult", in the entity's order.
QStringList PropertiesToFetch(const store::EntityDesc& entity);

// The fetch of one entity on a reader, as a fetcher runs it (public for tests and benchmarks): the rows of
// each batch to `each`, with the time its query started; false with the error when a query failed.
// `byReferences`: the predicate names references that an index finds (a sub-fetcher's), so that the
// first batch of lines or headers is asked for by itself.
bool RunFetch(store::Context& reader, const SearchRun& run, const QString& entity,
              const store::Predicate& predicate,
              const std::function<void(QList<QVariantMap>, const QDateTime&)>& each, QString* error,
              bool byReferences = false);

} // namespace search
