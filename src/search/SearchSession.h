#pragma once

// One search window's searches, without the window: starts the fetchers of a search on its own thread
// pool, receives their batches on the main thread and files the hits by kind, keyed by the found object, so
// that an object is listed once however many batches bring it. Each search has a generation: a new search
// or a reset cancels the running one, and no batch of an earlier generation is ever filed.

#include "search/SearchFetcher.h"
#include "search/SearchResult.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <vector>

namespace search {

// The kinds of hit the window lists, in the order of its source list.
enum class ResultKind {
    Transactions,
    Customers,
    Vendors,
    Employees,
    OtherNames,
    Items,
    Accounts,
    TimeActivities,
    Mileage
};

struct ResultKindInfo {
    ResultKind kind;
    const char* title;
    const char* image;   // under ":/bundle/"
    const char* type;    // the result type (entity name)
    const char* subType; // the four kinds of names
};
const std::vector<ResultKindInfo>& ResultKinds();
const ResultKindInfo& InfoOf(ResultKind kind);

// The transaction views the current user may see, as the mapping to source lines keeps them: every view
// from 0 to 30 that the user's rights allow, credit-card refunds (11) included.
QSet<int> SearchableViewsForCurrentUser();

class SearchSession : public QObject, public BatchSink {
    Q_OBJECT
public:
    explicit SearchSession(QObject* parent = nullptr);
    ~SearchSession() override;

    // The company file to read and the model of the open document.
    void setCompany(const QString& path, std::shared_ptr<const store::Model> model);
    // Resets, then starts the fetchers of the text's words; false when the text holds no words.
    bool search(const QString& text);
    // Cancels the running search and empties every kind.
    void reset();

    bool isRunning() const { return m_running; }
    quint64 generation() const { return m_generation; }
    // "Search failed: <reason>" after a failed fetch of the current search; empty otherwise.
    const QString& errorText() const { return m_error; }
    // The hits of a kind that the current user may see, read afresh at each call.
    QList<const SearchResult*> results(ResultKind kind) const;
    int count(ResultKind kind) const { return int(results(kind).size()); }
    QThreadPool& pool() { return m_pool; }

    // For tests: the readers' lowered variable limit and the hook before each fetcher's first query.
    void setVariableLimit(int limit) { m_variableLimit = limit; }
    void setBeforeFetch(std::function<void(const QString&)> hook) { m_beforeFetch = std::move(hook); }
    // For tests: runs on this thread after each fetcher is queued, before the next one is.
    void setAfterStart(std::function<void(const QString&)> hook) { m_afterStart = std::move(hook); }

    // From the fetchers (any thread): handed to the main thread.
    void post(SearchBatch batch) override;
    // Files a batch of the current generation (main thread).
    void handleResults(const SearchBatch& batch);

Q_SIGNALS:
    // Hits of the result type were filed, or (an empty type) every kind changed.
    void resultsChanged(const QString& resultType);
    void runningChanged(bool running);

private:
    QHash<store::ObjectId, SearchResult>* dictFor(const QString& resultType);
    void setRunning(bool on);
    void freeSome();

    QString m_path;
    std::shared_ptr<const store::Model> m_model;
    QHash<store::ObjectId, SearchResult> m_transactions, m_names, m_accounts, m_items, m_timeActs, m_mileage;
    // Hits of earlier searches still to be freed, and the turns that free them.
    std::vector<QHash<store::ObjectId, SearchResult>> m_discarded;
    QTimer m_freeing;
    std::shared_ptr<ReaderPool> m_readers;
    std::shared_ptr<SearchRun> m_run;
    quint64 m_generation = 0;
    bool m_running = false;
    bool m_trimPending = false;
    QString m_error;
    int m_variableLimit = 0;
    std::function<void(const QString&)> m_beforeFetch;
    std::function<void(const QString&)> m_afterStart;
    QThreadPool m_pool;
};

} // namespace search
