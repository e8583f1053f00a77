/*
 * Lets tests drive the contacts client through whole sessions without a real engine, store or
 * settings. A test queues a Script in FakeEngine; when the client starts its FakeDriver, the
 * driver takes the next script and walks the client's ContactsSyncDataSource through it on a
 * worker thread. What the client answered is kept as a Ran under the engine's mutex. Gates hold a
 * session at a chosen point until openGate(), and FakeHost counts the calls that reach it from
 * outside the main thread.
 */
#pragma once
// A synchronisation engine that runs each session on a thread of its own and calls the client back
// as a real engine does, and a host that keeps the switch, the settings and the stored names in memory.

#include "objects/ContactsSync.h"
#include "objects/ObjectsMgr.h"
#include "objects/ObjectsMgrDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

namespace fakesync {

using namespace objects;

inline const QString kCompanyUUID = QStringLiteral("7E1A4B2C-0000-4000-8000-000000000001");

// Spins the main event loop until pred holds or the time is up.
template <class Pred>
bool spinUntil(Pred pred, int ms = 5000) {
    // Call it on the main thread: processEvents() handles the calling thread's events, so work the
    // client queues for the main thread would otherwise never run. pred is tested before the
    // clock, so a condition that already holds returns true at once.
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

class FakeHost : public ContactsSyncHost {
public:
    struct Write {
        qint16 itemID;
        bool notify;
        QVariantMap values;
    };

    QString companyUUID() override { return kCompanyUUID; }
    QString companyName() override { return QStringLiteral("Harbour Books"); }
    bool syncOn() override { return on; }
    void setSyncOn(bool value) override {
        on = value;
        // Observers are called from a copy, so one may add or remove observers during the call
        // without breaking the loop. One removed in that way is still called this time.
        const auto copy = observers;
        for (const auto& [token, fn] : copy)
            fn(value);
    }
    int observeSyncOn(std::function<void(bool)> fn) override {
        const int token = nextToken++;
        observers[token] = fn;
        // The new observer hears the current value at once, before its caller has the token.
        fn(on);
        return token;
    }
    void removeSyncOnObserver(int token) override { observers.erase(token); }
    QString companySetting(const QString& key) override {
        noteThread();
        const auto it = settings.find(key);
        return it == settings.end() ? QString() : it->second;
    }
    void setCompanySetting(const QString& key, const QString& value) override {
        noteThread();
        settings[key] = value;
    }
    bool oldSyncPrefsOn() override { return oldPrefs; }
    void turnOffOldSyncPrefs() override {
        oldPrefs = false;
        setSyncOn(false);
        ++oldPrefsWrites;
    }
    bool writeName(const EdListItemPtr& entry, bool notify) override {
        noteThread();
        // The values are copied, so later changes to the record do not alter what was noted here.
        writes.push_back({entry->itemID(), notify, entry->record()->values});
        return true;
    }
    void showContactsSyncHelp() override { ++helpShown; }
    void log(const QString& line) override { logs << line; }

    // settings and writes have no lock and belong to the main thread. A call from elsewhere is
    // counted and not refused, so a test can check that the count is still 0.
    void noteThread() {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainCalls++;
    }

    bool on = false;
    std::map<int, std::function<void(bool)>> observers;
    int nextToken = 1;
    std::map<QString, QString> settings;
    bool oldPrefs = false;
    int oldPrefsWrites = 0;
    std::vector<Write> writes;
    int helpShown = 0;
    QStringList logs;
    std::atomic<int> offMainCalls{0};
};

class FakeSession : public ContactsSyncSession {
public:
    SyncRecords snapshotOfRecordsInTruth(const QStringList&) override { return truth; }
    void setClientDisplayName(const QString& name) override { displayName = name; }
    void setClientFilters(const std::vector<GroupFilter>& f) override { filters = f; }
    void clientLostRecord(const QString& id, bool replace) override {
        lost << id;
        // Stays true once a single lost record was to be replaced.
        replaceLost = replaceLost || replace;
    }
    SyncRecords truth;
    QString displayName;
    std::vector<GroupFilter> filters;
    QStringList lost;
    bool replaceLost = false;
};

// What the next session does, and what one did.
struct Script {
    enum class End { Finish, Cancel };
    SyncRecords truth;
    std::vector<std::pair<QString, SyncChange>> incoming;
    bool deleteAll = false;
    // Where the session waits until the gate opens (or the driver goes).
    enum class Gate { None, AfterRegister, AfterChanges };
    // With the defaults a script has no gate, brings in nothing and ends by finishing.
    Gate gate = Gate::None;
    End end = End::Finish;

    static Script gated(Gate g) {
        Script s;
        s.gate = g;
        return s;
    }
    static Script cancelling() {
        Script s;
        s.end = End::Cancel;
        return s;
    }
    // The session deletes everything before it applies the incoming changes, so these arrive at an
    // emptied client.
    static Script deletingAll(std::vector<std::pair<QString, SyncChange>> incoming) {
        Script s;
        s.incoming = std::move(incoming);
        s.deleteAll = true;
        return s;
    }
};

// A session in mode 2 fills records, one in another mode fills changes. If the client refuses
// registration, the fields after registered keep their defaults.
struct Ran {
    bool registered = false;
    int mode = 0;
    std::map<QString, SyncRecords> records;
    std::map<QString, std::vector<SyncChange>> changes;
    std::vector<SyncApplyResult> results;
    QStringList lost;
    QString displayName;
    std::vector<GroupFilter> filters;
    QString lastAnchor, nextAnchor;
};

class FakeEngine : public ContactsSyncEngine {
public:
    bool isClientRegistered(const QString& id) override {
        std::lock_guard l(m);
        return registered.count(id) > 0;
    }
    void unregisterClient(const QString& id) override {
        std::lock_guard l(m);
        registered.erase(id);
        unregistered << id;
    }
    std::unique_ptr<ContactsSyncSessionDriver> makeSessionDriver(ContactsSyncDataSource& ds) override;

    void openGate() {
        std::lock_guard l(m);
        // The flag stays set until a waiting session uses it up, so opening the gate early is not
        // lost. One opening lets one wait pass.
        gateOpen = true;
        cv.notify_all();
    }
    Script nextScript() {
        std::lock_guard l(m);
        // Without a queued script the session runs with the defaults.
        if (scripts.empty())
            return {};
        Script s = scripts.front();
        scripts.pop_front();
        return s;
    }
    std::vector<Ran> sessionsRan() {
        std::lock_guard l(m);
        // Returns a copy made under the lock, so the caller can read it while another session
        // runs.
        return ran;
    }

    std::mutex m;
    std::condition_variable cv;
    std::set<QString> registered;
    QStringList unregistered;
    bool refuseStart = false;
    bool gateOpen = false;
    std::deque<Script> scripts;
    std::vector<Ran> ran;
    // Atomic, so a test can poll them without the mutex. wait() raises waiting and does not lower
    // it again, so it counts arrivals at a gate.
    std::atomic<int> started{0}, ended{0}, waiting{0};
    int alertsHandled = 0;
};

class FakeDriver : public ContactsSyncSessionDriver {
public:
    FakeDriver(FakeEngine& e, ContactsSyncDataSource& ds) : m_e(e), m_ds(ds) {}
    ~FakeDriver() override {
        {
            // The lock is held in this inner block only. The worker needs the same mutex to leave
            // wait() and to record its Ran, so joining with it held would never end.
            std::lock_guard l(m_e.m);
            m_going = true;
            m_e.cv.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }
    bool startAsynchronousSync(QString* error) override {
        if (m_e.refuseStart) {
            *error = QStringLiteral("engine busy");
            return false;
        }
        // One session at a time, as an engine runs them.
        if (m_running) {
            *error = QStringLiteral("a session is running");
            return false;
        }
        // A finished thread is still joinable, and assigning a new std::thread over it would end
        // the program.
        if (m_thread.joinable())
            m_thread.join();
        // Set before the thread exists, so a second start is refused even if the worker has not
        // run yet.
        m_running = true;
        ++m_e.started;
        // The script is taken here on the caller's thread, so scripts are used in the order of the
        // starts. A refused start uses up none.
        m_thread = std::thread([this, script = m_e.nextScript()] { run(script); });
        return true;
    }
    void setHandlesSyncAlerts(bool on) override { m_e.alertsHandled += on ? 1 : 0; }

private:
    void run(const Script& script) {
        const QString contact = ContactsSyncClient::kContactEntity;
        Ran r;
        {
            std::lock_guard l(m_e.m);
            m_e.registered.insert(m_ds.clientIdentifier());
        }
        // Lives on the worker's stack, so the client must not keep a reference to it after the
        // session.
        FakeSession s;
        s.truth = script.truth;
        r.registered = m_ds.didRegisterClient(s);
        if (r.registered) {
            if (script.gate == Script::Gate::AfterRegister)
                wait();
            r.mode = m_ds.preferredSyncModeForEntityName(contact);
            r.lastAnchor = m_ds.lastAnchorForEntityName(contact);
            bool more = true;
            for (const QString& entity : m_ds.entityNamesToSync()) {
                if (r.mode == 2)
                    r.records[entity] = m_ds.recordsForEntityName(entity, &more);
                else
                    r.changes[entity] = m_ds.changesForEntityName(entity, &more);
            }
            if (script.gate == Script::Gate::AfterChanges)
                wait();
            if (script.deleteAll)
                m_ds.deleteAllRecordsForEntityName(contact);
            for (const auto& [entity, change] : script.incoming)
                r.results.push_back(m_ds.applyChange(change, entity));
            // The client fills in the lost records, display name and filters by now at the latest,
            // so they are copied after this call.
            m_ds.willPush(s);
            r.lost = s.lost;
            r.displayName = s.displayName;
            r.filters = s.filters;
            r.nextAnchor = m_ds.nextAnchorForEntityName(contact);
        }
        {
            std::lock_guard l(m_e.m);
            // Recorded before the client hears of the end, so a test that reacts to that callback
            // already finds the session in ran.
            m_e.ran.push_back(r);
        }
        // A session whose registration was refused ends without either callback.
        if (r.registered) {
            if (script.end == Script::End::Cancel)
                m_ds.didCancelSession();
            else
                m_ds.didFinishSession();
        }
        // Cleared before ended goes up: a test that waits for ended can start the next session
        // without being told that one is running.
        m_running = false;
        ++m_e.ended;
    }

    void wait() {
        std::unique_lock l(m_e.m);
        ++m_e.waiting;
        // The wait releases the mutex, which openGate() needs. When the driver is being destroyed
        // the session does not break off but runs through its remaining steps.
        m_e.cv.wait(l, [&] { return m_e.gateOpen || m_going; });
        m_e.gateOpen = false;
    }

    FakeEngine& m_e;
    // Used by the worker until the driver's destructor has joined it, so the data source must live
    // at least that long.
    ContactsSyncDataSource& m_ds;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    // Not atomic: it is written and read with the engine's mutex held.
    bool m_going = false;
};

// Defined down here because it needs the complete FakeDriver.
inline std::unique_ptr<ContactsSyncSessionDriver> FakeEngine::makeSessionDriver(ContactsSyncDataSource& ds) {
    return std::make_unique<FakeDriver>(*this, ds);
}

// Each read gives an empty value, writes are dropped and flush reports success, so no display
// order is ever kept.
class NoDisplayOrder : public DisplayOrderSettings {
public:
    QString applicationIdentifier() const override { return QStringLiteral("test"); }
    QVariant value(const QString&, const QString&) const override { return {}; }
    void setValue(const QString&, const QString&, const QVariant&) override {}
    bool flush(const QString&) override { return true; }
    QString currentUserUUID() const override { return {}; }
    bool useAccountNumbers() const override { return false; }
};

// A document without a store: the synchronisation client needs only its manager and its host.
class StorelessDocument : public ObjectsMgrDocument {
public:
    // There is no context to return a reference to, so code that asks for one stops the test at
    // once.
    store::Context& mainContext() override { std::abort(); }
    bool isMultiUser() const override { return false; }
    std::shared_ptr<store::TFCoreDataAccessHelper> newUnpublishedConnection() override { return nullptr; }
    DisplayOrderSettings& displayOrderSettings() override { return m_order; }

private:
    NoDisplayOrder m_order;
};

} // namespace fakesync
