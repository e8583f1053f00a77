/*
 * Answers small questions about the lines and headers of the open company by turning each into a
 * fetch or count on a store context. Most take the context of the current document and give a
 * neutral answer (0, false or nothing) when there is none; the account search and the loaders use
 * the caller's connection instead. Both line-date queries go through one helper and the line total
 * through a counter, and each keeps its last answer in a static with a test for when it still
 * holds. A failed fetch is logged and then treated as an empty result. The loaders at the end read
 * headers and source lines in bulk and report progress while they do.
 */
#include "transactions/engine/TransQueries.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Exceptions.h"
#include "core/base/Progress.h"
#include "store/FetchedRow.h"
#include "store/Store.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransDocument.h"
#include "transactions/engine/TransRecordConvert.h"
#include "users/UsersMgr.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

const QString kTargs = QStringLiteral("targs");
const QString kMasters = QStringLiteral("masters");

// Null when no document is current, so each caller has to test it before asking anything.
store::Context* documentContext() {
    TransDocument* doc = CurrentTransDocument();
    return doc ? doc->managedObjectContext() : nullptr;
}

// Does nothing while the error is unset, so callers pass their error here after every fetch
// without testing it first.
void logFetchError(const char* file, int line, const store::Error& error) {
    if (error.isSet()) {
        ConsoleLog(
            QStringLiteral("%1:%2 %3").arg(QString::fromUtf8(file)).arg(line).arg(error.description()));
    }
}

// One direction goes on all the keys: a descending order also reverses the tie-breakers, giving
// the exact reverse of the ascending walk.
QList<store::SortDescriptor> descriptors(const QStringList& keys, bool ascending) {
    QList<store::SortDescriptor> list;
    // Enough for the longest order, which has seven keys.
    list.reserve(10);
    for (const QString& key : keys) {
        list.push_back(store::SortDescriptor{key, ascending, QString()});
    }
    return list;
}

// The first object of the entity in the order, or none.
store::ObjectPtr firstObject(store::Context& context, const QString& entity,
                             const store::Predicate& predicate, const QList<store::SortDescriptor>& sort) {
    store::FetchRequest request(entity, predicate);
    request.sort = sort;
    request.limit = 1;
    store::Error error;
    const std::vector<store::ObjectPtr> found = context.fetch(request, &error);
    logFetchError(__FILE__, __LINE__, error);
    // A failed fetch also ends here as nullptr, so the caller cannot tell it from no match except
    // by the log.
    return found.empty() ? nullptr : found.front();
}

// Whether the context holds a line not saved yet (inserted, changed or deleted).
bool holdsUnsavedLines(const store::Context& context, int entity) {
    if (!context.hasChanges()) {
        return false;
    }
    // Objects are told apart by the entity number in their identity, so no values need to be read
    // for the test.
    const auto isLine = [entity](const store::ObjectPtr& o) { return o && o->objectId().entity == entity; };
    for (const auto& objects :
         {context.insertedObjects(), context.updatedObjects(), context.deletedObjects()}) {
        if (std::any_of(objects.begin(), objects.end(), isLine)) {
            return true;
        }
    }
    return false;
}

// The first line date in the order, as the store answered it last: it stays while the store has written
// nothing since and the context holds no unsaved line (a report asks for both ends each time it opens).
struct KeptLineDate {
    // Held weakly, so that a kept answer does not keep the store of a closed company alive; once
    // that store is gone the lock gives null and the answer no longer matches.
    std::weak_ptr<store::Store> store;
    // The store's change count when the answer was read; -1 means nothing is kept.
    qint64 changes = -1;
    // False is an answer worth keeping too: the file had no lines, and asking again would only
    // repeat the fetch.
    bool found = false;
    DateType date;
};

// Leaves date untouched when no line is found. The two directions keep separate answers, index 1
// for the earliest date and 0 for the latest, so asking for one end does not push out the other.
bool lineDate(DateType& date, bool ascending) {
    store::Context* context = documentContext();
    if (!context) {
        return false;
    }
    static KeptLineDate kept[2];
    KeptLineDate& k = kept[ascending ? 1 : 0];
    const store::EntityDesc* entity = context->model().entity(kTargs);
    // Unsaved lines do not move the store's change count, so while the context holds some, the
    // kept answer is neither used nor replaced.
    const bool keeps = entity && !holdsUnsavedLines(*context, entity->number);
    // Taken before the fetch: if the store writes while the fetch runs, the answer is filed under
    // the older count and the next call reads again.
    const qint64 changes = context->store().changeCount();
    if (keeps && k.changes >= 0 && k.changes == changes && k.store.lock() == context->storePtr()) {
        if (k.found) {
            date = k.date;
        }
        return k.found;
    }
    // Only the date column is read and sorted: a sort of whole lines costs as much as a report.
    store::FetchRequest request(kTargs);
    request.sort = {store::SortDescriptor{QStringLiteral("date"), ascending, QString()}};
    request.limit = 1;
    request.propertiesToFetch = {QStringLiteral("date")};
    bool found = false;
    store::Error error;
    const bool ok = store::fetchRows(
        *context, request,
        [&](const store::FetchedRow& row) {
            date = DateFromStore(row.value(0));
            found = true;
        },
        &error);
    logFetchError(__FILE__, __LINE__, error);
    // Dropped first and filled again only after a good fetch without unsaved lines, so that a
    // failure cannot leave an older answer looking valid.
    k.changes = -1;
    if (ok && keeps) {
        k = {context->storePtr(), changes, found, found ? date : DateType()};
    }
    return found;
}

int64_t countOf(const QString& entity) {
    store::Context* context = documentContext();
    if (!context) {
        return 0;
    }
    store::Error error;
    const qint64 n = context->count(store::FetchRequest(entity), &error);
    logFetchError(__FILE__, __LINE__, error);
    // A negative count stands for a failure and is answered as 0.
    return n < 0 ? 0 : n;
}

} // namespace

// Each key only breaks the ties left by the keys before it. The name order without pk gives
// nameMO.recNum, date, accntMO.recNum, amount, itemMO.recNum: lines of one name by date, those of
// one day by account, and so on. An unknown order gives no keys, so a fetch built from it is
// unsorted. Changing the sequence changes which line FindFirstTargForAccnt calls the first.
QStringList TargOrderKeys(int16_t order, bool pk, bool forDescriptors) {
    const QString accnt = pk ? QStringLiteral("accntMO") : QStringLiteral("accntMO.recNum");
    const QString name = pk ? QStringLiteral("nameMO") : QStringLiteral("nameMO.recNum");
    const QString item = pk ? QStringLiteral("itemMO") : QStringLiteral("itemMO.recNum");
    const QString master = pk ? QStringLiteral("masterMO") : QStringLiteral("masterMO.recNum");
    switch (order) {
    case kTargOrderDate:
        return {QStringLiteral("date"),           accnt, name, QStringLiteral("amount"),
                QStringLiteral("latestLinkDate"), item};
    case kTargOrderAccnt:
        return {accnt,
                QStringLiteral("date"),
                QStringLiteral("view"),
                QStringLiteral("documentNum"),
                QStringLiteral("document"),
                master,
                QStringLiteral("amount")};
    case kTargOrderName:
        return {name, QStringLiteral("date"), accnt, QStringLiteral("amount"), item};
    case kTargOrderItem:
        return {item,
                QStringLiteral("date"),
                forDescriptors ? QStringLiteral("recNum") : QStringLiteral("thisTarg"),
                accnt,
                QStringLiteral("amount"),
                QStringLiteral("cogsAmount"),
                QStringLiteral("quantity")};
    default:
        return {};
    }
}

QList<store::SortDescriptor> GetTargOrderDescriptors(int16_t order, bool ascending) {
    return descriptors(TargOrderKeys(order, false, true), ascending);
}

QList<store::SortDescriptor> GetTargOrderDescriptorsPK(int16_t order, bool ascending) {
    return descriptors(TargOrderKeys(order, true, true), ascending);
}

// ---- Queries

int64_t FindFirstTargForAccnt(store::TFCoreDataAccess& connection, int16_t accnt) {
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return -1;
    }
    // The predicate compares the relationship with the account object itself, so the number has to
    // be resolved first; an unknown account gives -1 just as one without lines does.
    store::ObjectPtr account = RecNumToObject(QStringLiteral("accounts"), *context, accnt);
    if (!account) {
        return -1;
    }
    store::ObjectPtr line =
        firstObject(*context, kTargs, store::Predicate::fmt(QStringLiteral("accntMO == %@"), account),
                    GetTargOrderDescriptors(kTargOrderAccnt, true));
    return line ? line->value(u"recNum").toLongLong() : -1;
}

uint32_t LastMasterRec() {
    store::Context* context = documentContext();
    if (!context) {
        return 0;
    }
    // Sorting by record number downwards with a limit of one gives the highest number without
    // loading the other headers.
    store::ObjectPtr master =
        firstObject(*context, kMasters, store::Predicate(),
                    {store::SortDescriptor{QStringLiteral("recNum"), false, QString()}});
    return master ? uint32_t(master->value(u"recNum").toLongLong()) : 0;
}

bool GetLatestTransDate(DateType& date) {
    return lineDate(date, false);
}

bool GetEarliestTransDate(DateType& date) {
    return lineDate(date, true);
}

namespace {
// The stored lines of the document's file, counted once and then kept from every save's notice, so that
// a search's progress window does not count the whole file again each time.
class KeptLineCount {
public:
    // The total is the kept stored count plus the context's pending changes. With 1000 stored
    // lines, 3 inserted and 1 stored line deleted but not saved, it answers 1002; the save then
    // moves the kept count to 1002 and the pending part falls to nothing.
    int64_t total(store::Context& context) {
        const std::shared_ptr<store::Store>& s = context.storePtr();
        const store::EntityDesc* e = context.model().entity(kTargs);
        if (!e) {
            return 0;
        }
        // Another store means another company file, or the first call: everything kept is taken
        // anew.
        if (m_store.lock() != s) {
            // Connected before the count. The -1 set next makes the handler pass over notices
            // until the new count is in place.
            hook();
            m_stored = -1;
            m_store = s;
            m_path = s->path();
            m_entity = e->number;
            store::FetchRequest stored(kTargs);
            // Stored lines only: the pending ones are added on each call below and would otherwise
            // count twice.
            stored.includesPendingChanges = false;
            store::Error error;
            const qint64 n = context.count(stored, &error);
            logFetchError(__FILE__, __LINE__, error);
            if (n < 0) {
                // Forgetting the store makes the next call count again instead of trusting a count
                // that failed.
                m_store.reset();
                return 0;
            }
            m_stored = n;
        }
        // The document's own changes not saved yet count as a count of the context would.
        int64_t n = m_stored;
        for (const store::ObjectPtr& o : context.insertedObjects()) {
            n += o->objectId().entity == m_entity ? 1 : 0;
        }
        for (const store::ObjectPtr& o : context.deletedObjects()) {
            // A deleted line with a temporary identity was never stored, so it is not in the kept
            // count and must not be taken off it.
            n -= o->objectId().entity == m_entity && !o->objectId().isTemporary() ? 1 : 0;
        }
        return std::max<int64_t>(n, 0);
    }

private:
    // Connects once for the life of the object, whatever number of companies is opened; a second
    // connection would apply each save twice. The handler captures this, which holds because the
    // only instance is a static.
    void hook() {
        if (m_hooked) {
            return;
        }
        m_hooked = true;
        QObject::connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave,
                         [this](const store::SaveNotice& notice) {
                             // Compared by path and not by store object, so a save made through
                             // another store object on the same file still moves the count.
                             if (m_stored < 0 || !notice.store || notice.store->path() != m_path) {
                                 return;
                             }
                             for (const store::SavedObject& o : notice.inserted) {
                                 m_stored += o.id.entity == m_entity ? 1 : 0;
                             }
                             for (const store::SavedObject& o : notice.deleted) {
                                 m_stored -= o.id.entity == m_entity ? 1 : 0;
                             }
                         });
    }

    std::weak_ptr<store::Store> m_store;
    QString m_path;
    int m_entity = 0;
    // Atomic because a save's notice may change it apart from the call that reads it; -1 while no
    // count is known.
    std::atomic<int64_t> m_stored{-1};
    bool m_hooked = false;
};
} // namespace

int64_t GetTotalTargets() {
    static KeptLineCount kept;
    store::Context* context = documentContext();
    return context ? kept.total(*context) : 0;
}

int64_t GetTotalTransactions() {
    return countOf(kMasters);
}

// With fromTxDate only the due date is passed over: a line that uses its billed date is still aged
// from that. A line not billed yet gets the highest date, so it does not age from its own date in
// the meantime.
DateType GetAgingDate(const Target& line, bool fromTxDate) {
    if (!fromTxDate && LegalDate(line.dueDate, false)) {
        return line.dueDate;
    }
    if (line.usesBilledDate) {
        return LegalDate(line.billedDate, false) ? line.billedDate : HighDate();
    }
    return line.date;
}

bool MasterGetIsAlreadyIniCal(Master& master) {
    if (master.transNum == 0) {
        // Not cached, so a header that gets its number later is still looked up then.
        return false;
    }
    if (master.alreadyIniCalChecked) {
        return master.alreadyIniCal;
    }
    // The calendar link answers for the current login when it is there.
    if (const TransCalendar& calendar = RegisteredTransCalendarLink(); calendar.holds) {
        master.alreadyIniCal = calendar.holds(int32_t(master.transNum));
        master.alreadyIniCalChecked = true;
        return master.alreadyIniCal;
    }
    store::Context* context = documentContext();
    if (!context) {
        return false;
    }
    const std::shared_ptr<TFUserMO> user = UsersMgr::sharedInstance().currentUser();
    const QString login = user && user->userID ? *user->userID : QString();
    store::FetchRequest request(
        QStringLiteral("iCalSettings"),
        store::Predicate::format(QStringLiteral("(userName == %@ && eventType == %d) && eventRecNum == %d"),
                                 {login, 101, master.transNum}));
    store::Error error;
    const std::vector<store::ObjectPtr> found = context->fetch(request, &error);
    logFetchError(__FILE__, __LINE__, error);
    // One user has at most one setting per event. The throw comes before the cache is filled, so
    // the header stays unchecked.
    ThrowIf(found.size() > 1);
    // A setting without an event identifier does not count as a calendar event.
    master.alreadyIniCal = !found.empty() && !found.front()->value(u"eventUUID").toString().isEmpty();
    master.alreadyIniCalChecked = true;
    return master.alreadyIniCal;
}

// ---- Progress

ProgressIndicator::ProgressIndicator(uint32_t increment) : m_progressIncrement(increment) {
    m_formatter.setNumberOptions(QLocale::DefaultNumberOptions);
}

// With an increment of 5000 a new text is reported plain and moves the next mark to 10000. Counts
// up to 10000 then return early, and 10001 reports the text with 10000 and moves the mark to
// 15000. A repeated text, or an empty one with count 0, reports nothing.
void ProgressIndicator::setActivityMsg(const QString& text, bool noProgress, uint32_t count) {
    if (!text.isEmpty() && text != m_currentActivity) {
        m_currentActivity = text;
        m_progressCount = m_progressIncrement;
    } else if (m_progressCount >= count) {
        return;
    }
    m_lastTitle =
        count != 0 ? QStringLiteral("%1 (%2)").arg(m_currentActivity, m_formatter.toString(m_progressCount))
                   : m_currentActivity;
    Percent(noProgress ? 0 : 1, m_lastTitle);
    m_progressCount += m_progressIncrement;
}

// ---- Load-time caches

namespace {

std::vector<store::ObjectPtr> loadAll(store::TFCoreDataAccess& connection, const QString& entity,
                                      const store::Predicate& predicate, const QString& activity) {
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return {};
    }
    ProgressIndicator progress(5000);
    progress.setActivityMsg(AppServices::localizedString(activity));
    store::Error error;
    std::vector<store::ObjectPtr> objects = context->fetch(store::FetchRequest(entity, predicate), &error);
    logFetchError(__FILE__, __LINE__, error);
    uint32_t n = 0;
    for (const store::ObjectPtr& object : objects) {
        // Loads the object's values now, while the progress window shows, instead of one by one at
        // their first use.
        object->fireFault();
        progress.setActivityMsg(QString(), true, ++n);
    }
    return objects;
}

} // namespace

std::size_t CreateMasterCache(store::TFCoreDataAccess& connection) {
    return loadAll(connection, kMasters, store::Predicate(), QStringLiteral("Loading Masters")).size();
}

// Without a context the result is empty and the caller's headers are left as they were.
std::vector<store::ObjectPtr> LoadStoredHeadersAndSourceLines(store::TFCoreDataAccess& connection,
                                                              std::vector<store::ObjectPtr>* headers) {
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return {};
    // As stored: a line inserted and not yet saved has no permanent identity to file its proxy under.
    auto stored = [&](const QString& entity, const store::Predicate& predicate) {
        store::FetchRequest request(entity, predicate);
        request.includesPendingChanges = false;
        store::Error error;
        std::vector<store::ObjectPtr> objects = context->fetch(request, &error);
        logFetchError(__FILE__, __LINE__, error);
        return objects;
    };
    // A null headers saves the fetch of all headers for a caller that needs only the lines.
    if (headers)
        *headers = stored(kMasters, store::Predicate());
    return stored(kTargs, store::Predicate::format(QStringLiteral("isSource == YES")));
}

std::size_t CreateTargetCacheAndTargetProxies(store::TFCoreDataAccess& connection) {
    std::vector<store::ObjectPtr> sources =
        loadAll(connection, kTargs, store::Predicate::format(QStringLiteral("isSource == YES")),
                QStringLiteral("Loading Targets"));
    // Taken before the list is handed over, so the answer does not depend on what the document
    // does with it.
    const std::size_t n = sources.size();
    if (TransDocument* doc = CurrentTransDocument()) {
        doc->makeLineProxies(sources);
    }
    return n;
}
