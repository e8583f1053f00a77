#include "search/SearchFetcher.h"

#include "search/SearchQuery.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "store/Store.h"

#include <QThreadPool>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include <sqlite3.h>

namespace search {

namespace {

enum class Kind { Generic, Target, Master, Name, Item, Vehicle };

Kind kindOf(const QString& entity) {
    if (entity == QLatin1String("targs"))
        return Kind::Target;
    if (entity == QLatin1String("masters"))
        return Kind::Master;
    if (entity == QLatin1String("names"))
        return Kind::Name;
    if (entity == QLatin1String("items"))
        return Kind::Item;
    if (entity == QLatin1String("vehicles"))
        return Kind::Vehicle;
    return Kind::Generic;
}

// A query whose reference set is bound in chunks: the format holds one "%@" per use of the set.
struct ChunkedQuery {
    QString format;
    int uses = 1;
    QVariantList refs;
};

// The idle readers a session keeps.
constexpr size_t kMostIdleReaders = 16;
// Mappings of many references go in parts side by side: at most this many, of at least this many each.
constexpr qsizetype kMostMappingParts = 4;
constexpr qsizetype kLeastMappingPart = 1000;

// Bound variables a statement may use beside the reference chunks (views, flags, words).
constexpr int kOtherVariables = 64;
// The most values the store binds in one statement.
constexpr int kStoreValueLimit = 32000;

int chunkSize(store::Context& reader, const SearchRun& run, int uses) {
    const int limit =
        std::min(kStoreValueLimit, sqlite3_limit(reader.store().handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1));
    return std::max(1, (limit - kOtherVariables - int(run.views.size())) / std::max(1, uses));
}

QList<store::Predicate> chunked(store::Context& reader, const SearchRun& run, const ChunkedQuery& q) {
    QList<store::Predicate> out;
    const int size = chunkSize(reader, run, q.uses);
    for (qsizetype at = 0; at < q.refs.size(); at += size) {
        const QVariantList chunk = q.refs.mid(at, size);
        QVariantList args;
        for (int i = 0; i < q.uses; ++i)
            args << QVariant(chunk);
        out << store::Predicate::format(q.format, args);
    }
    return out;
}

QVariantList viewList(const SearchRun& run) {
    QVariantList views;
    for (int v : run.views)
        views << v;
    return views;
}

// The distinct values of a key over the rows, in the order they first come; rows without one add nothing.
QVariantList distinctValues(const QList<QVariantMap>& rows, const QString& key) {
    QVariantList out;
    QSet<store::ObjectId> ids;
    QSet<qint64> numbers;
    for (const QVariantMap& row : rows) {
        const QVariant v = row.value(key);
        if (!v.isValid() || v.isNull())
            continue;
        if (v.metaType() == QMetaType::fromType<store::ObjectId>()) {
            const store::ObjectId id = v.value<store::ObjectId>();
            if (!id.isNull() && !ids.contains(id)) {
                ids.insert(id);
                out << v;
            }
        } else if (const qint64 n = v.toLongLong(); n != 0 && !numbers.contains(n)) {
            numbers.insert(n);
            out << v;
        }
    }
    return out;
}

// The source lines of the transactions named by the references (headers or lines), of the views the
// user may see; each transaction once.
bool mapPart(store::Context& reader, const SearchRun& run, const QVariantList& refs, bool refsAreLines,
             QList<QVariantMap>* out, QString* error) {
    out->clear();
    const store::EntityDesc* targs = reader.model().entity(u"targs");
    const QString format = refsAreLines ? QStringLiteral("isSource == YES AND view IN %@ AND self IN %@")
                                        : QStringLiteral("isSource == YES AND view IN %@ AND masterMO IN %@");
    const int size = chunkSize(reader, run, 1);
    const QVariantList views = viewList(run);
    for (qsizetype at = 0; at < refs.size(); at += size) {
        store::FetchRequest r(
            QStringLiteral("targs"),
            store::Predicate::format(format, {QVariant(views), QVariant(refs.mid(at, size))}));
        r.propertiesToFetch = PropertiesToFetch(*targs);
        // In the order of the index on masterMO, so that SQLite looks each transaction up there rather
        // than reading the whole table; the order of the rows means nothing to the window.
        if (!refsAreLines)
            r.sort = {store::SortDescriptor{QStringLiteral("masterMO"), true, {}}};
        store::Error e;
        out->append(reader.fetchDictionaries(r, &e));
        if (e.isSet()) {
            *error = e.description();
            return false;
        }
    }
    return true;
}

// As mapPart, many references in parts side by side, each part on a reader of its own from the run's.
bool toSourceLines(store::Context& reader, const SearchRun& run, const QVariantList& refs, bool refsAreLines,
                   QList<QVariantMap>* out, QString* error) {
    // A lowered variable limit is the test's own reader's alone.
    const qsizetype parts = run.readers && run.variableLimit <= 0
                                ? std::min<qsizetype>(kMostMappingParts, refs.size() / kLeastMappingPart)
                                : 1;
    if (parts <= 1)
        return mapPart(reader, run, refs, refsAreLines, out, error);
    const qsizetype each = (refs.size() + parts - 1) / parts;
    const size_t count = size_t(parts);
    std::vector<QList<QVariantMap>> rows(count);
    std::vector<QString> errors(count);
    std::vector<char> mapped(count, 0);
    {
        std::vector<std::jthread> helpers;
        for (qsizetype p = 1; p < parts; ++p)
            helpers.emplace_back([&, p] {
                const size_t i = size_t(p);
                std::shared_ptr<store::Store> st = run.readers->take(run.busyTimeoutMs, &errors[i]);
                if (!st)
                    return;
                {
                    store::Context helper(st);
                    mapped[i] =
                        mapPart(helper, run, refs.mid(p * each, each), refsAreLines, &rows[i], &errors[i]);
                }
                run.readers->give(std::move(st));
            });
        mapped[0] = mapPart(reader, run, refs.mid(0, each), refsAreLines, &rows[0], &errors[0]);
    }
    out->clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!mapped[i]) {
            *error = errors[i];
            return false;
        }
        out->append(std::move(rows[i]));
    }
    return true;
}

// A line or header a mapped fetch found: its reference to map, its key and its date (none sorts last).
struct FoundRow {
    store::ObjectId ref;
    qint64 key = 0;
    std::optional<double> date;
};

// Every row the request finds, in the store's order.
bool fetchFoundRows(store::Context& reader, const store::FetchRequest& r, std::vector<FoundRow>* rows,
                    QString* error) {
    store::Error e;
    const bool ok = store::fetchRows(
        reader, r,
        [&](const store::FetchedRow& row) {
            rows->push_back({row.objectId(0), row.objectId(1).pk, row.realIfAny(2)});
        },
        &e);
    if (!ok || e.isSet()) {
        *error = e.description();
        return false;
    }
    return true;
}

// Newest first, then by key, as the fetch sorted by date would give them.
bool newerFirst(const FoundRow& a, const FoundRow& b) {
    if (a.date.has_value() != b.date.has_value())
        return a.date.has_value();
    if (a.date && *a.date != *b.date)
        return *a.date > *b.date;
    return a.key < b.key;
}

// The distinct references of the rows, in the order they first come.
QVariantList distinctRefs(std::vector<FoundRow>::const_iterator from,
                          std::vector<FoundRow>::const_iterator to, QSet<store::ObjectId>& seen) {
    QVariantList refs;
    for (auto it = from; it != to; ++it)
        if (!it->ref.isNull() && !seen.contains(it->ref)) {
            seen.insert(it->ref);
            refs.push_back(QVariant::fromValue(it->ref));
        }
    return refs;
}

class Fetcher : public QRunnable {
public:
    Fetcher(std::shared_ptr<SearchRun> run, QString entity, store::Predicate predicate)
        : m_run(std::move(run)), m_entity(std::move(entity)) {
        m_chunks << std::move(predicate);
    }
    Fetcher(std::shared_ptr<SearchRun> run, QString entity, ChunkedQuery query)
        : m_run(std::move(run)), m_entity(std::move(entity)), m_query(std::move(query)) {}

    void run() override {
        struct Finish {
            SearchRun& run;
            ~Finish() { EndFetch(run); }
        } finish{*m_run};
        if (m_run->isCancelled())
            return;
        QString error;
        if (!fetch(&error) && !m_run->isCancelled())
            postError(error);
    }

private:
    bool fetch(QString* error) {
        std::shared_ptr<store::Store> st =
            m_run->readers ? m_run->readers->take(m_run->busyTimeoutMs, error)
                           : OpenReader(m_run->path, m_run->model, m_run->busyTimeoutMs, error);
        if (!st)
            return false;
        // A reader with a lowered limit is not for later searches.
        struct GiveBack {
            SearchRun& run;
            std::shared_ptr<store::Store>& reader;
            ~GiveBack() {
                if (run.readers && run.variableLimit <= 0)
                    run.readers->give(std::move(reader));
            }
        } giveBack{*m_run, st};
        if (m_run->variableLimit > 0)
            sqlite3_limit(st->handle(), SQLITE_LIMIT_VARIABLE_NUMBER, m_run->variableLimit);
        store::Context reader(st);
        if (m_run->beforeFetch)
            m_run->beforeFetch(m_entity);
        if (m_run->isCancelled())
            return true;
        if (!m_query.refs.isEmpty())
            m_chunks = chunked(reader, *m_run, m_query);
        for (const store::Predicate& p : std::as_const(m_chunks)) {
            const bool ok = RunFetch(
                reader, *m_run, m_entity, p,
                [&](QList<QVariantMap> rows, const QDateTime& started) {
                    if (m_run->isCancelled())
                        return;
                    post(rows, started);
                    subFetches(rows);
                },
                error, !m_query.refs.isEmpty());
            if (!ok)
                return false;
        }
        return true;
    }

    void post(const QList<QVariantMap>& rows, const QDateTime& started) {
        SearchBatch b;
        b.generation = m_run->generation;
        const Kind k = kindOf(m_entity);
        b.resultType = k == Kind::Target || k == Kind::Master ? QStringLiteral("targs") : m_entity;
        b.rows = rows;
        b.startTime = started;
        b.stopTime = QDateTime::currentDateTimeUtc();
        m_run->sink->post(std::move(b));
    }

    void postError(const QString& error) {
        SearchBatch b;
        b.generation = m_run->generation;
        b.resultType = m_entity;
        b.error = error.isEmpty() ? QStringLiteral("the company file could not be read") : error;
        m_run->sink->post(std::move(b));
    }

    // Names, items and vehicles bring the transactions, activities and trips that use them.
    void subFetches(const QList<QVariantMap>& rows) {
        const Kind k = kindOf(m_entity);
        if (k != Kind::Name && k != Kind::Item && k != Kind::Vehicle)
            return;
        const QVariantList objects = distinctValues(rows, QStringLiteral("objectID"));
        const QVariantList numbers = distinctValues(rows, QStringLiteral("recNum"));
        if (k == Kind::Name) {
            queue(QStringLiteral("targs"), {QStringLiteral("isSource == YES AND nameMO IN %@"), 1, objects});
            queue(QStringLiteral("activities"), {QStringLiteral("job IN %@ OR employee IN %@"), 2, numbers});
            queue(QStringLiteral("vehicleTrips"), {QStringLiteral("customer IN %@"), 1, numbers});
        } else if (k == Kind::Item) {
            queue(QStringLiteral("targs"), {QStringLiteral("itemMO IN %@"), 1, objects});
            queue(QStringLiteral("activities"), {QStringLiteral("item IN %@"), 1, numbers});
        } else {
            queue(QStringLiteral("vehicleTrips"), {QStringLiteral("vehicle IN %@"), 1, numbers});
        }
    }

    void queue(const QString& entity, ChunkedQuery q) {
        if (q.refs.isEmpty() || m_run->isCancelled() || !m_run->model->entity(entity))
            return;
        m_run->pending.fetch_add(1);
        m_run->pool->start(new Fetcher(m_run, entity, std::move(q)));
    }

    std::shared_ptr<SearchRun> m_run;
    QString m_entity;
    QList<store::Predicate> m_chunks;
    ChunkedQuery m_query;
};

} // namespace

std::shared_ptr<store::Store> OpenReader(const QString& path,
                                         const std::shared_ptr<const store::Model>& model, int busyTimeoutMs,
                                         QString* error) {
    store::StoreOptions options;
    options.reader = true;
    options.create = false;
    // A search reads each page about once: a small cache, since several readers run side by side.
    options.cacheSize = 500;
    // The document opened the file with this model and checked it.
    options.checkCompatibility = false;
    options.busyTimeoutMs = busyTimeoutMs;
    store::Error e;
    std::shared_ptr<store::Store> st = store::Store::open(path, model, options, &e);
    if (!st)
        *error = e.description();
    return st;
}

std::shared_ptr<store::Store> ReaderPool::take(int busyTimeoutMs, QString* error) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_idle.empty()) {
            std::shared_ptr<store::Store> reader = std::move(m_idle.back());
            m_idle.pop_back();
            sqlite3_busy_timeout(reader->handle(), busyTimeoutMs);
            return reader;
        }
    }
    return OpenReader(m_path, m_model, busyTimeoutMs, error);
}

void ReaderPool::give(std::shared_ptr<store::Store> reader) {
    if (!reader || !reader->handle())
        return;
    sqlite3_db_release_memory(reader->handle());
    std::lock_guard<std::mutex> lock(m_mutex);
    // As many as one search runs at once; more would only hold their schemas.
    if (m_idle.size() < kMostIdleReaders)
        m_idle.push_back(std::move(reader));
}

const QStringList& SearchEntities() {
    static const QStringList tables = {QStringLiteral("items"),        QStringLiteral("names"),
                                       QStringLiteral("accounts"),     QStringLiteral("activities"),
                                       QStringLiteral("vehicleTrips"), QStringLiteral("vehicles"),
                                       QStringLiteral("masters"),      QStringLiteral("targs")};
    return tables;
}

QStringList PropertiesToFetch(const store::EntityDesc& entity) {
    QStringList keys{QStringLiteral("objectID")};
    for (const store::PropertyDesc& p : entity.properties)
        if (IsSearchResult(p) && (p.isAttribute() || p.isToOne()))
            keys << p.name;
    return keys;
}

void EndFetch(SearchRun& run) {
    if (run.pending.fetch_sub(1) == 1 && !run.isCancelled()) {
        SearchBatch done;
        done.generation = run.generation;
        done.finished = true;
        run.sink->post(std::move(done));
    }
}

void StartFetch(const std::shared_ptr<SearchRun>& run, const QString& entity, const QStringList& words) {
    const store::EntityDesc* e = run->model->entity(entity);
    if (!e)
        return;
    store::Predicate p = words.isEmpty() ? store::Predicate::truePredicate() : PredicateForWords(*e, words);
    run->pending.fetch_add(1);
    run->pool->start(new Fetcher(run, entity, std::move(p)));
}

namespace {

// Lines or headers, newest first: the first hundred rows found, then the rest, each batch mapped to source
// lines by itself. A text fetch reads every row once and takes the first hundred from them, since the date
// order takes the whole read either way; a fetch by references asks for its first hundred alone, which
// their index answers without reading the rest, then reads the rest.
bool runMappedFetch(store::Context& reader, const SearchRun& run, bool headers, bool byReferences,
                    const store::Predicate& predicate,
                    const std::function<void(QList<QVariantMap>, const QDateTime&)>& each, QString* error) {
    QDateTime started = QDateTime::currentDateTimeUtc();
    store::FetchRequest r(headers ? QStringLiteral("masters") : QStringLiteral("targs"), predicate);
    r.propertiesToFetch = {headers ? QStringLiteral("firstTargMO") : QStringLiteral("masterMO"),
                           QStringLiteral("objectID"), QStringLiteral("date")};
    std::vector<FoundRow> first, rest;
    if (byReferences) {
        store::FetchRequest newest = r;
        newest.sort = {store::SortDescriptor{QStringLiteral("date"), false, {}}};
        newest.limit = kFirstBatchLimit;
        if (!fetchFoundRows(reader, newest, &first, error))
            return false;
    } else {
        if (!fetchFoundRows(reader, r, &rest, error))
            return false;
        const auto end = rest.begin() + std::min<qsizetype>(qsizetype(rest.size()), kFirstBatchLimit);
        std::partial_sort(rest.begin(), end, rest.end(), newerFirst);
        first.assign(rest.begin(), end);
        rest.erase(rest.begin(), end);
    }
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && byReferences) {
            QSet<qint64> taken;
            for (const FoundRow& f : first)
                taken.insert(f.key);
            if (!fetchFoundRows(reader, r, &rest, error))
                return false;
            rest.erase(std::remove_if(rest.begin(), rest.end(),
                                      [&](const FoundRow& f) { return taken.contains(f.key); }),
                       rest.end());
        }
        // Each batch is mapped by itself: a transaction found in both is posted in both.
        const std::vector<FoundRow>& batch = pass == 0 ? first : rest;
        QSet<store::ObjectId> seen;
        QList<QVariantMap> rows;
        if (!toSourceLines(reader, run, distinctRefs(batch.cbegin(), batch.cend(), seen), headers, &rows,
                           error))
            return false;
        if (run.isCancelled())
            return true;
        if (!rows.isEmpty())
            each(std::move(rows), started);
        // Whether the first batch was full counts the rows found, not those left after the mapping.
        if (first.size() < size_t(kFirstBatchLimit))
            break;
        started = QDateTime::currentDateTimeUtc();
    }
    return true;
}

} // namespace

bool RunFetch(store::Context& reader, const SearchRun& run, const QString& entity,
              const store::Predicate& predicate,
              const std::function<void(QList<QVariantMap>, const QDateTime&)>& each, QString* error,
              bool byReferences) {
    const store::EntityDesc* e = reader.model().entity(entity);
    if (!e) {
        *error = QStringLiteral("the company file has no %1").arg(entity);
        return false;
    }
    const Kind k = kindOf(entity);
    if (k == Kind::Target || k == Kind::Master)
        return runMappedFetch(reader, run, k == Kind::Master, byReferences, predicate, each, error);
    store::FetchRequest r(entity, predicate);
    r.propertiesToFetch = PropertiesToFetch(*e);
    r.limit = kFirstBatchLimit;
    for (int pass = 0; pass < 2; ++pass) {
        const QDateTime started = QDateTime::currentDateTimeUtc();
        store::Error err;
        QList<QVariantMap> rows = reader.fetchDictionaries(r, &err);
        if (err.isSet()) {
            *error = err.description();
            return false;
        }
        const qsizetype fetched = rows.size();
        if (run.isCancelled())
            return true;
        if (!rows.isEmpty())
            each(std::move(rows), started);
        if (pass > 0 || fetched < kFirstBatchLimit)
            break;
        r.offset = kFirstBatchLimit;
        r.limit = 0;
    }
    return true;
}

} // namespace search
