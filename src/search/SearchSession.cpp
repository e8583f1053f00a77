#include "search/SearchSession.h"

#include "search/SearchQuery.h"
#include "store/Store.h"
#include "users/UsersMgr.h"

#include <malloc.h>

namespace search {

namespace {

bool holdsAny(const QStringList& roles) {
    return UsersMgr::sharedInstance().checkCurrentUserForRoles(roles) > 0;
}

// The name type a kind of names shows, or -1 when the user may see none of it.
int visibleNameType(ResultKind kind) {
    switch (kind) {
    case ResultKind::Customers:
        return holdsAny({QStringLiteral("admin"), QStringLiteral("ar")}) ? 0 : -1;
    case ResultKind::Vendors:
        return holdsAny({QStringLiteral("admin"), QStringLiteral("ap")}) ? 1 : -1;
    case ResultKind::Employees:
        return holdsAny({QStringLiteral("admin"), QStringLiteral("payroll")}) ? 2 : -1;
    case ResultKind::OtherNames:
        return 3;
    default:
        return -1;
    }
}

// A reset that frees as many hits has their memory handed back to the system after the next search.
constexpr qsizetype kTrimAfter = 10000;
// The hits freed at each turn of the event loop.
constexpr qsizetype kFreedPerTurn = 2000;

} // namespace

const std::vector<ResultKindInfo>& ResultKinds() {
    static const std::vector<ResultKindInfo> kinds = {
        {ResultKind::Transactions, "Transactions", "transaction_icon.png", "targs", ""},
        {ResultKind::Customers, "Customers", "customers_icon.png", "names", "Customers"},
        {ResultKind::Vendors, "Vendors", "vendors_icon.png", "names", "Vendors"},
        {ResultKind::Employees, "Employees", "employees_icon.png", "names", "Employees"},
        {ResultKind::OtherNames, "Other Names", "others_icon.png", "names", "OtherNames"},
        {ResultKind::Items, "Items", "items_icon.png", "items", ""},
        {ResultKind::Accounts, "Accounts", "accounts_icon.png", "accounts", ""},
        {ResultKind::TimeActivities, "Time Activities", "time_activity_icon.png", "activities", ""},
        {ResultKind::Mileage, "Mileage", "mileage_icon.png", "vehicleTrips", ""},
    };
    return kinds;
}

const ResultKindInfo& InfoOf(ResultKind kind) {
    return ResultKinds()[size_t(kind)];
}

QSet<int> SearchableViewsForCurrentUser() {
    QSet<int> views;
    const UsersMgr& users = UsersMgr::sharedInstance();
    for (int v = kFirstTransView; v <= kLastTransView; ++v)
        if (!users.userHasAccessToView(v))
            views.insert(v);
    return views;
}

SearchSession::SearchSession(QObject* parent) : QObject(parent) {
    m_transactions.reserve(20000);
    for (auto* d : {&m_names, &m_accounts, &m_items, &m_timeActs, &m_mileage})
        d->reserve(1000);
    m_freeing.setInterval(0);
    connect(&m_freeing, &QTimer::timeout, this, &SearchSession::freeSome);
}

void SearchSession::freeSome() {
    qsizetype freed = 0;
    while (!m_discarded.empty() && freed < kFreedPerTurn) {
        QHash<store::ObjectId, SearchResult>& hits = m_discarded.back();
        for (auto it = hits.begin(); it != hits.end() && freed < kFreedPerTurn; ++freed)
            it = hits.erase(it);
        if (hits.isEmpty())
            m_discarded.pop_back();
    }
    if (m_discarded.empty())
        m_freeing.stop();
}

SearchSession::~SearchSession() {
    if (m_run)
        m_run->cancelled.store(true, std::memory_order_release);
    // No fetcher may outlive the sink it posts to.
    m_pool.waitForDone();
}

void SearchSession::setCompany(const QString& path, std::shared_ptr<const store::Model> model) {
    m_path = path;
    m_model = std::move(model);
    // Readers of another file or model are not for this one; those still out close when they come back.
    m_readers = m_model ? std::make_shared<ReaderPool>(m_path, m_model) : nullptr;
}

bool SearchSession::search(const QString& text) {
    reset();
    const QStringList words = SearchWords(text);
    if (words.isEmpty() || !m_model)
        return false;
    auto run = std::make_shared<SearchRun>();
    run->path = m_path;
    run->model = m_model;
    run->views = SearchableViewsForCurrentUser();
    run->generation = m_generation;
    run->pool = &m_pool;
    run->sink = this;
    run->variableLimit = m_variableLimit;
    run->readers = m_readers;
    run->beforeFetch = m_beforeFetch;
    m_run = run;
    setRunning(true);
    // One count held across the starts: a fetcher that ends before the next starts cannot end the search.
    run->pending.fetch_add(1);
    for (const QString& entity : SearchEntities()) {
        StartFetch(run, entity, words);
        if (m_afterStart)
            m_afterStart(entity);
    }
    EndFetch(*run);
    return true;
}

void SearchSession::reset() {
    if (m_run)
        m_run->cancelled.store(true, std::memory_order_release);
    m_run.reset();
    ++m_generation;
    qsizetype freed = 0;
    for (auto* d : {&m_transactions, &m_names, &m_accounts, &m_items, &m_timeActs, &m_mileage}) {
        freed += d->size();
        // Many hits are freed a few at a time between the batches of the next search, while its fetchers
        // read: it need not wait for them.
        if (d->size() > kFreedPerTurn) {
            m_discarded.push_back(std::exchange(*d, {}));
            m_freeing.start();
        }
        d->clear();
    }
    // The rows were made on the fetchers' threads, each in a memory arena of its own, and the next
    // search's rows may well be made in others: what a large search held goes back to the system once
    // the next one is done.
    m_trimPending = m_trimPending || freed >= kTrimAfter;
    m_error.clear();
    setRunning(false);
    Q_EMIT resultsChanged(QString());
}

void SearchSession::post(SearchBatch batch) {
    QMetaObject::invokeMethod(
        this, [this, b = std::move(batch)] { handleResults(b); }, Qt::QueuedConnection);
}

QHash<store::ObjectId, SearchResult>* SearchSession::dictFor(const QString& type) {
    if (type == QLatin1String("targs"))
        return &m_transactions;
    if (type == QLatin1String("names"))
        return &m_names;
    if (type == QLatin1String("accounts"))
        return &m_accounts;
    if (type == QLatin1String("items"))
        return &m_items;
    if (type == QLatin1String("activities"))
        return &m_timeActs;
    if (type == QLatin1String("vehicleTrips"))
        return &m_mileage;
    return nullptr;
}

void SearchSession::handleResults(const SearchBatch& batch) {
    // A batch of an earlier search never reaches a later one.
    if (batch.generation != m_generation || !m_run)
        return;
    if (batch.finished) {
        setRunning(false);
        if (m_trimPending) {
            m_trimPending = false;
            QThreadPool::globalInstance()->start([] { malloc_trim(0); });
        }
        return;
    }
    if (!batch.error.isEmpty()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Search failed: %1").arg(batch.error);
        Q_EMIT resultsChanged(QString());
        return;
    }
    QHash<store::ObjectId, SearchResult>* dict = dictFor(batch.resultType);
    if (!dict || batch.rows.isEmpty())
        return;
    const UsersMgr& users = UsersMgr::sharedInstance();
    if (batch.resultType == QLatin1String("activities") &&
        !holdsAny({QStringLiteral("admin"), QStringLiteral("ap"), QStringLiteral("inventory")}))
        return;
    const bool accounts = batch.resultType == QLatin1String("accounts");
    for (const QVariantMap& row : batch.rows) {
        if (accounts && !users.userHasAccess({AccessSubject::Kind::Account,
                                              int32_t(row.value(QStringLiteral("recNum")).toInt())}))
            continue;
        SearchResult hit(batch.resultType, row);
        // Keyed by the found object, as its URI names it: one entry per object.
        const store::ObjectId key = hit.objectId();
        dict->insert(key, std::move(hit));
    }
    Q_EMIT resultsChanged(batch.resultType);
}

QList<const SearchResult*> SearchSession::results(ResultKind kind) const {
    const ResultKindInfo& info = InfoOf(kind);
    const QString type = QString::fromLatin1(info.type);
    const QHash<store::ObjectId, SearchResult>* dict = const_cast<SearchSession*>(this)->dictFor(type);
    QList<const SearchResult*> out;
    if (!dict)
        return out;
    const bool names = type == QLatin1String("names");
    const int nameType = names ? visibleNameType(kind) : 0;
    if (names && nameType < 0)
        return out;
    out.reserve(dict->size());
    for (auto it = dict->cbegin(); it != dict->cend(); ++it)
        if (!names || it.value().rowValue(QStringLiteral("type")).toInt() == nameType)
            out << &it.value();
    return out;
}

void SearchSession::setRunning(bool on) {
    if (m_running == on)
        return;
    m_running = on;
    Q_EMIT runningChanged(on);
}

} // namespace search
