/*
 * Drives contact synchronisation for one open company as a state machine whose state lives in
 * m_syncState. The launch notice leads through handleSyncAtLaunch to an observer of the switch,
 * from there to doStartUpSync and initiateSync, which asks the driver for a session. The session
 * then calls back: didRegisterClient moves the state to Running, the record and change calls
 * exchange data, and didFinishSession or didCancelSession ends in finishSync, which picks the next
 * state. Outgoing changes wait in one queue per entity until a session takes them. Engine calls
 * pass through onMain, so the state and the queues are touched on the main thread.
 */
#include "objects/ContactsSync.h"

#include "core/base/AlertService.h"
#include "core/base/DebugLog.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/Progress.h"
#include "lists/kinds/NameParse.h"
#include "objects/ObjectsMgr.h"
#include "objects/ObjectsMgrDocument.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <mutex>

namespace objects {

// ---- The installed engine

namespace {

std::function<void()>& syncHelpOpener() {
    static std::function<void()> open;
    return open;
}

} // namespace

namespace {
// Guards engineSlot(). It sits in a function so that it is constructed on first use, whatever the
// order in which other static objects start.
std::mutex& engineMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<ContactsSyncEngine>& engineSlot() {
    static std::shared_ptr<ContactsSyncEngine> engine;
    return engine;
}
} // namespace

// Answers a shared pointer of the caller's own, copied under the lock. An engine replaced in the
// meantime therefore stays alive until the caller lets go of it.
std::shared_ptr<ContactsSyncEngine> CurrentContactsSyncEngine() {
    std::lock_guard lock(engineMutex());
    return engineSlot();
}

void SetContactsSyncEngine(std::shared_ptr<ContactsSyncEngine> engine) {
    // Read before the move below, which leaves the parameter null.
    const bool installed = engine != nullptr;
    {
        // The lock covers the exchange alone. The mutex is not recursive, so code that reacts to
        // the preference set afterwards could not ask for the current engine if the lock were
        // still held.
        std::lock_guard lock(engineMutex());
        engineSlot() = std::move(engine);
    }
    Prefs::setContactsSyncAvailable(installed);
}

// ---- Group filter

bool GroupFilter::supportsEntity(const QString& entityName) {
    return entityName == ContactsSyncClient::kGroupEntity;
}

// Decides by identifier for groups alone: a group passes when its identifier is the one held here,
// and a record of another entity passes whatever its identifier.
bool GroupFilter::shouldApplyRecord(const SyncRecord& record, const QString& recordIdentifier) const {
    if (record.value(kRecordEntityNameKey).toString() != ContactsSyncClient::kGroupEntity)
        return true;
    return recordIdentifier == m_groupIdentifier;
}

QCborValue GroupFilter::keyedArchive() const {
    QCborMap m;
    m.insert(QStringLiteral("groupIdentifier"), m_groupIdentifier);
    return m;
}

// Input that is not a map, or lacks the key, gives a filter with an empty identifier and no error,
// because the CBOR accessors fall back to empty values.
GroupFilter GroupFilter::fromKeyedArchive(const QCborValue& v) {
    return GroupFilter(v.toMap().value(QStringLiteral("groupIdentifier")).toString());
}

QCborValue GroupFilter::sequentialArchive() const {
    return QCborArray{m_groupIdentifier};
}

// Reads the first array element, the position sequentialArchive writes. An empty array yields an
// undefined value and so an empty identifier.
GroupFilter GroupFilter::fromSequentialArchive(const QCborValue& v) {
    return GroupFilter(v.toArray().at(0).toString());
}

// ---- Host defaults

// The employee's list name as the employee window makes it from the parts.
QString ContactsSyncHost::composedEmployeeName(const QString& first, const QString& middle,
                                               const QString& last) {
    // Without open preferences the name is merged as if sorting by last name were off.
    const Prefs* prefs = PrefGetPref();
    return NameMerge(first, middle, last, prefs && prefs->sortEmpByLastName());
}

void ContactsSyncHost::log(const QString& line) {
    ConsoleLog(line);
}

namespace {

// The open company's host: its preferences, its settings on the manager's own connection, its store.
class ProgramHost : public ContactsSyncHost {
public:
    explicit ProgramHost(ObjectsMgr& mgr) : m_mgr(mgr) {}

    QString companyUUID() override { return Prefs::companyIdentity().companyUUID; }
    QString companyName() override {
        const Prefs* p = PrefGetPref();
        return p ? p->companyName() : QString();
    }
    bool syncOn() override {
        const Prefs* p = PrefGetPref();
        return p && p->syncOn();
    }
    void setSyncOn(bool on) override {
        if (Prefs* p = PrefGetPref())
            p->setSyncOn(on);
    }
    // Calls fn once with the current value before it returns, so the caller hears it before it has
    // the token. Without preferences fn is not called and the token is 0.
    int observeSyncOn(std::function<void(bool)> fn) override {
        Prefs* p = PrefGetPref();
        if (!p)
            return 0;
        // The observer is told of every preference key, so the others are filtered out here.
        const int token = p->addObserver([fn](const Prefs& prefs, QStringView key) {
            if (key == u"syncOn")
                fn(prefs.syncOn());
        });
        fn(p->syncOn());
        return token;
    }
    void removeSyncOnObserver(int token) override {
        if (Prefs* p = PrefGetPref())
            p->removeObserver(token);
    }
    // The connection is asked of the manager on each call and not kept. With none open, reading
    // gives a null string and writing does nothing.
    QString companySetting(const QString& key) override {
        const auto c = m_mgr.connection();
        return c ? DBReadString(*c, cCompanySettingsTableID, key) : QString();
    }
    void setCompanySetting(const QString& key, const QString& value) override {
        if (const auto c = m_mgr.connection())
            DBWriteString(*c, cCompanySettingsTableID, key, value);
    }
    bool oldSyncPrefsOn() override {
        const Prefs* p = PrefGetPref();
        return p && (p->syncVendors() || p->syncCustomers() || p->syncOtherNames() || p->syncEmployees());
    }
    void turnOffOldSyncPrefs() override {
        Prefs* p = PrefGetPref();
        if (!p)
            return;
        // All five switches are changed before the single write below. If that write fails, they
        // are still off in memory and the failure is only logged.
        p->setSyncOn(false);
        p->setSyncVendors(false);
        p->setSyncCustomers(false);
        p->setSyncOtherNames(false);
        p->setSyncEmployees(false);
        if (!PrefsWriteAll(0))
            log(QStringLiteral("The preferences could not be written after contact sync was turned off."));
    }
    // Copies the entry's record into the stored object over an edit connection of its own. False
    // means that the entry has no record, no document or connection is there, the object no longer
    // exists, or the transaction ended with an error.
    bool writeName(const EdListItemPtr& entry, bool notify) override {
        if (!entry || !entry->hasRecord() || !m_mgr.document())
            return false;
        auto connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
        if (!connection)
            return false;
        connection->setShouldPublishConnectionSave(notify);
        store::Context* context = connection->managedObjectContext();
        store::ObjectPtr object = context ? context->existingObject(entry->managedObjectID()) : nullptr;
        // Checked before BeginTransaction, so this early return leaves no transaction open.
        if (!object)
            return false;
        store::BeginTransaction(*connection);
        // Only values that differ from the stored ones are set; an attribute that already matches
        // is not assigned again.
        const QVariantMap& values = entry->record()->values;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (object->value(it.key()) != it.value())
                object->setValue(it.key(), it.value());
        const store::Error error = store::EndTransaction(*connection, true);
        return !error.isSet();
    }
    void showContactsSyncHelp() override {
        if (const auto& open = syncHelpOpener())
            open();
    }

private:
    ObjectsMgr& m_mgr;
};

} // namespace

void SetContactsSyncHelpOpener(std::function<void()> open) {
    syncHelpOpener() = std::move(open);
}

std::unique_ptr<ContactsSyncHost> MakeProgramContactsSyncHost(ObjectsMgr& mgr) {
    return std::make_unique<ProgramHost>(mgr);
}

// ---- The client

const QStringList& ContactsSyncClient::entityNames() {
    return ObjectsMgr::contactsEntityNames();
}

// Must run on the main thread: m_mainContext belongs to the thread that creates it, and onMain and
// postToMain deliver to that thread. A queue is made for every entity here, and enqueueChange
// later relies on that to tell known entities from unknown ones.
ContactsSyncClient::ContactsSyncClient(ObjectsMgr& mgr, std::unique_ptr<ContactsSyncHost> host)
    : m_mgr(mgr), m_host(std::move(host)), m_mainContext(std::make_unique<QObject>()) {
    for (const QString& e : entityNames())
        m_changesToSync[e] = std::make_shared<std::vector<SyncChange>>();
    // The observer is bound to this document's sender, so the start notice of another open company
    // does not start this client. Without a document or sender there is no observer, and
    // handleSyncAtLaunch has to be called directly.
    if (const void* sender = mgr.document() ? mgr.document()->noticeSender() : nullptr)
        m_startToken = NotificationCenter::defaultCenter().addObserver(
            NOTIFY_CONTACTSYNCSTART, [this](const TFNotice&) { handleSyncAtLaunch(); }, sender);
}

ContactsSyncClient::~ContactsSyncClient() {
    if (m_startToken)
        NotificationCenter::defaultCenter().removeObserver(m_startToken);
    if (m_syncOnObserverAdded)
        m_host->removeSyncOnObserver(m_syncOnToken);
    // The driver goes first: an engine stops its sessions before its driver is gone.
    m_abandoned = true;
    // With m_abandoned set, new calls from the engine's thread return at once. Otherwise the
    // driver could wait here for a thread that is itself waiting for the main thread. The context
    // goes last, and calls still queued on it are dropped with it.
    m_syncSessionDriver.reset();
    m_mainContext.reset();
}

std::shared_ptr<ContactsSyncEngine> ContactsSyncClient::engine() const {
    return CurrentContactsSyncEngine();
}

// Makes the driver on first need and again after disableSync has dropped it. Answers null while no
// engine is installed; the next call tries again. A new driver clears m_abandoned, so its calls
// are answered in full.
ContactsSyncSessionDriver* ContactsSyncClient::sessionDriver() {
    if (!m_syncSessionDriver) {
        m_abandoned = false;
        m_driverEngine = engine();
        if (m_driverEngine)
            m_syncSessionDriver = m_driverEngine->makeSessionDriver(*this);
    }
    return m_syncSessionDriver.get();
}

void ContactsSyncClient::handleSyncAtLaunch() {
    m_syncClientIdentifier = kClientIdentifierPrefix + m_host->companyUUID();
    // Comes before the observer is added, so that a switch turned off by the clean-up is already
    // off when the observer hears its first value.
    cleanUpOldSyncSettings();
    if (m_syncOnObserverAdded)
        return;
    // Set before the call because observeSyncOn calls back before it returns. A second launch
    // notice refreshes the identifier and repeats the clean-up but adds no second observer.
    m_syncOnObserverAdded = true;
    m_syncOnToken = m_host->observeSyncOn([this](bool on) { syncOnChanged(on); });
}

void ContactsSyncClient::syncOnChanged(bool on) {
    if (on) {
        // The start is queued because it can show a modal alert, which should not run inside the
        // preference observer. Both conditions are tested again when it runs: if the switch went
        // off meanwhile nothing starts, and of two queued starts the second finds the state no
        // longer Off.
        if (m_syncState == Off)
            QMetaObject::invokeMethod(
                m_mainContext.get(),
                [this] {
                    if (m_syncState == Off && m_host->syncOn())
                        doStartUpSync();
                },
                Qt::QueuedConnection);
        return;
    }
    // Off, IdleFast and IdleSlow (0 to 2) can be disabled at once. In FastAsked, SlowAsked or
    // Running (3 to 5) a session is under way, so the switch is left for finishSync to read when
    // it ends.
    if (m_syncState <= IdleSlow)
        disableSync();
}

void ContactsSyncClient::doStartUpSync() {
    // Set before the alert, since the tests below depend on it: turning the switch off now reaches
    // syncOnChanged, which finds an idle state and sets Off.
    m_syncState = IdleSlow;
    const auto eng = engine();
    if (!eng || !eng->isClientRegistered(m_syncClientIdentifier)) {
        // The backup of the contacts store is not offered here: "Continue" goes on as "Skip Backup".
        AlertRequest a;
        a.kind = 2;
        a.message = QCoreApplication::translate("ContactsSync", "Backup Address Book");
        a.informativeText = QCoreApplication::translate(
            "ContactsSync", "Your contacts will now be synchronised with this company file. Consider "
                            "backing up your contacts before you continue.");
        a.hasInformativeText = true;
        a.buttons = {QCoreApplication::translate("ContactsSync", "Continue"),
                     QCoreApplication::translate("ContactsSync", "Cancel Contact Sync"),
                     QCoreApplication::translate("ContactsSync", "Skip Backup")};
        a.defaultButton = 1;
        a.escapeButton = 2;
        const int pressed = TFAlertPresenter().present(a).button;
        // Buttons count from 1, so 2 is "Cancel Contact Sync", which the escape key also gives.
        // Buttons 1 and 3 go on alike.
        if (pressed == 2) {
            m_host->setSyncOn(false);
            return;
        }
        m_host->showContactsSyncHelp();
        // Turning the switch off from the help leaves nothing to start.
        if (m_syncState == Off)
            return;
    }
    // One name marked for synchronising is enough, as a session covers them all. With none, the
    // client stays in IdleSlow and the first session will be a slow one.
    for (const auto& entry : m_mgr.names())
        if (syncs(*entry) && entry->value(QStringLiteral("shouldSync")).toBool()) {
            initiateSync();
            return;
        }
}

// Drops the queued changes and the driver, in any state. The driver is destroyed before the
// reference to its engine is released, so the engine outlives what it made.
void ContactsSyncClient::disableSync() {
    m_syncState = Off;
    purgeChangesForEntity();
    if (m_syncSessionDriver) {
        m_syncSessionDriver->setHandlesSyncAlerts(false);
        m_syncSessionDriver.reset();
        m_driverEngine.reset();
    }
}

void ContactsSyncClient::resetSync() {
    // Set first, so that a session under way finds the request at its end. When idle, the block
    // below does the work now and clears the flag; in states 3 to 5 the flag stays set and
    // finishSync does the cleaning.
    m_shouldResetSync = true;
    m_host->setSyncOn(false);
    if (m_syncState <= IdleSlow) {
        m_shouldResetSync = false;
        disableSync();
        cleanSync();
    }
}

void ContactsSyncClient::cleanSync() {
    if (const auto eng = engine();
        eng && !m_syncClientIdentifier.isEmpty() && eng->isClientRegistered(m_syncClientIdentifier))
        eng->unregisterClient(m_syncClientIdentifier);
    const QString shouldSync = QStringLiteral("shouldSync");
    for (const auto& entry : m_mgr.names()) {
        // The maps are cleaned while the entry still has its identifiers; dropping those first
        // would leave nothing to find its map entries by.
        cleanUUIDMapForName(entry);
        dropAllIdentifiers(entry);
        if (entry->hasRecord()) {
            // The record is changed in a copy and handed back whole, then stored without
            // publishing the save.
            EdListItemRecord r = *entry->record();
            r.values.insert(shouldSync, false);
            entry->setFEdListItemPtr(std::move(r));
        }
        writeName(entry, false);
    }
}

// Suspensions nest: after two calls one resumeSync leaves the count at 1 and nothing starts. Only
// the outermost call silences the driver's alerts. A running session is not stopped.
void ContactsSyncClient::suspendSync() {
    if (m_syncSuspendCount <= 0 && m_syncSessionDriver)
        m_syncSessionDriver->setHandlesSyncAlerts(false);
    ++m_syncSuspendCount;
}

void ContactsSyncClient::resumeSync() {
    --m_syncSuspendCount;
    if (m_syncSuspendCount <= 0) {
        // A resume without a matching suspend would leave -1, and the next suspend would then only
        // reach 0 and hold nothing back. Hence the reset to 0.
        m_syncSuspendCount = 0;
        syncIfUnsyncedChanges();
    }
}

// False means only that a start was tried and failed. While suspended, off, or with a session
// already asked for or running, it does nothing and answers true; changes stay queued for a later
// call.
bool ContactsSyncClient::initiateSync() {
    if (m_syncSuspendCount > 0)
        return true;
    // The asked state keeps fast and slow apart until startSync reads it. It is set before the
    // driver starts, so a second call in the meantime does not ask for another session.
    if (m_syncState == IdleFast)
        m_syncState = FastAsked;
    else if (m_syncState == IdleSlow)
        m_syncState = SlowAsked;
    else
        return true;
    QString error;
    ContactsSyncSessionDriver* driver = sessionDriver();
    bool started = false;
    if (driver) {
        started = driver->startAsynchronousSync(&error);
        driver->setHandlesSyncAlerts(true);
    } else {
        error = QStringLiteral("no synchronisation engine");
    }
    if (!started) {
        m_host->log(QStringLiteral("sync failed, error = %1").arg(error));
        // After a failed start the next attempt is a slow sync, even if this one was to be fast.
        m_syncState = IdleSlow;
        return false;
    }
    return true;
}

void ContactsSyncClient::syncIfUnsyncedChanges() {
    if (hasUnsyncedChanges())
        initiateSync();
}

bool ContactsSyncClient::hasUnsyncedChanges() const {
    // Lost records are in no queue, yet they need a session too, because only willPush can report
    // them.
    if (!m_lostRecords.isEmpty())
        return true;
    for (const auto& [entity, queue] : m_changesToSync)
        if (!queue->empty())
            return true;
    return false;
}

void ContactsSyncClient::cleanUpOldSyncSettings() {
    const QString old = m_host->companySetting(kOldClientIdentifierKey);
    if (!old.isEmpty()) {
        // The old identifier is cleared once read, so the next launch finds none and skips this
        // step.
        m_host->setCompanySetting(kOldClientIdentifierKey, QString());
        if (const auto eng = engine(); eng && eng->isClientRegistered(old))
            eng->unregisterClient(old);
    }
    if (m_host->oldSyncPrefsOn()) {
        m_host->turnOffOldSyncPrefs();
        AlertRequest a;
        a.kind = 1;
        a.message = QCoreApplication::translate("ContactsSync", "Contact Sync Disabled");
        a.informativeText = QCoreApplication::translate(
            "ContactsSync", "Contact synchronisation from an earlier version has been turned off for this "
                            "company file.");
        a.hasInformativeText = true;
        a.buttons = {QCoreApplication::translate("ContactsSync", "OK")};
        TFAlertPresenter().present(a);
    }
}

// Waits only in Running. Each pass runs an event loop for 100 ms, which lets the engine's blocking
// calls and the queued finishSync through; a plain sleep would stall the very session being waited
// for. With the default limit of 60000 ms that is at most about 600 passes.
void ContactsSyncClient::closeSystem() {
    if (m_syncState == Running) {
        DoWorking(100, 0, QCoreApplication::translate("ContactsSync", "Waiting for contact sync to finish"));
        QElapsedTimer clock;
        clock.start();
        const QString text = QCoreApplication::translate("ContactsSync", "Completing Contact Sync");
        while (m_syncState == Running) {
            if (clock.elapsed() >= m_closeWaitLimit.count()) {
                // An engine that never ends its session must not hold the close for ever.
                m_host->log(QStringLiteral("contact sync did not end; synchronisation is disabled"));
                // Must come before disableSync, which destroys the driver on this thread. The
                // state is Off afterwards, so a late finishSync returns without effect.
                m_abandoned = true;
                disableSync();
                break;
            }
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
            Percent(1, text);
        }
        EndWorking();
    }
    if (m_syncOnObserverAdded) {
        m_host->removeSyncOnObserver(m_syncOnToken);
        m_syncOnObserverAdded = false;
    }
    if (m_syncSessionDriver)
        m_syncSessionDriver->setHandlesSyncAlerts(false);
    if (m_startToken) {
        NotificationCenter::defaultCenter().removeObserver(m_startToken);
        // Zeroed so that the destructor does not remove the observer a second time;
        // m_syncOnObserverAdded above serves the same end.
        m_startToken = 0;
    }
}

// ---- Queues and maps

void ContactsSyncClient::enqueueChange(const SyncChange& change, const QString& entityName) {
    auto it = m_changesToSync.find(entityName);
    if (it != m_changesToSync.end())
        it->second->push_back(change);
}

// Null for an unknown entity. The result is the live queue, so changes added later show in it
// until a purge puts a new queue in its place.
std::shared_ptr<const std::vector<SyncChange>>
ContactsSyncClient::changesForEntity(const QString& entityName) const {
    const auto it = m_changesToSync.find(entityName);
    return it == m_changesToSync.end() ? nullptr : it->second;
}

void ContactsSyncClient::purgeChangesForEntity(const QString& entityName) {
    // A queue already handed out keeps its contents: a non-empty queue is replaced, not cleared.
    for (auto& [entity, queue] : m_changesToSync)
        if ((entityName.isEmpty() || entity == entityName) && !queue->empty())
            queue = std::make_shared<std::vector<SyncChange>>();
}

bool ContactsSyncClient::writeName(const EdListItemPtr& entry, bool notify) {
    return m_host->writeName(entry, notify);
}

QString ContactsSyncClient::newUUID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// ---- The engine's calls

void ContactsSyncClient::onMain(MainCall& call,
                                const std::function<void(ContactsSyncClient&, MainCall&)>& fn) {
    QObject* context = m_mainContext.get();
    const bool onMainThread = !context || QThread::currentThread() == context->thread();
    // A session given up on is answered with nothing, so that stopping it never waits on the main thread.
    if (m_abandoned && !onMainThread)
        return;
    if (onMainThread) {
        fn(*this, call);
        return;
    }
    // The engine's thread waits until the main thread has answered.
    QMetaObject::invokeMethod(
        context, [this, &call, &fn] { fn(*this, call); }, Qt::BlockingQueuedConnection);
}

void ContactsSyncClient::postToMain(std::function<void()> fn) {
    // Plain queued calls: they reach the main thread inside modal loops too (the close waits in one).
    QMetaObject::invokeMethod(m_mainContext.get(), std::move(fn), Qt::QueuedConnection);
}

QString ContactsSyncClient::clientIdentifier() {
    MainCall c;
    onMain(c, [](ContactsSyncClient& self, MainCall& call) { call.anchor = self.m_syncClientIdentifier; });
    return c.anchor;
}

QStringList ContactsSyncClient::entityNamesToSync() {
    return entityNames();
}

// Answers 1 for fast and 2 for slow, whatever the entity. An abandoned call leaves result false
// and so reads as slow.
int ContactsSyncClient::preferredSyncModeForEntityName(const QString&) {
    MainCall c;
    onMain(c, [](ContactsSyncClient& self, MainCall& call) { call.result = self.m_preferredSyncMode == 1; });
    return c.result ? 1 : 2;
}

SyncRecords ContactsSyncClient::recordsForEntityName(const QString& entityName, bool* moreComing) {
    MainCall c;
    c.entityName = entityName;
    onMain(c, &ContactsSyncClient::recordsOnMain);
    if (moreComing)
        *moreComing = false;
    // The move is written out because a member of a local object is not moved on return by itself.
    // All records go in one batch, hence moreComing is false.
    return std::move(c.records);
}

void ContactsSyncClient::recordsOnMain(MainCall& c) {
    c.records = slowSyncRecords(c.entityName);
    // The full records just built come from the names as they are now, so the changes queued for
    // this entity would only repeat them.
    purgeChangesForEntity(c.entityName);
}

std::vector<SyncChange> ContactsSyncClient::changesForEntityName(const QString& entityName,
                                                                 bool* moreComing) {
    MainCall c;
    c.entityName = entityName;
    onMain(c, &ContactsSyncClient::changesOnMain);
    if (moreComing)
        *moreComing = false;
    return std::move(c.changes);
}

void ContactsSyncClient::changesOnMain(MainCall& c) {
    // Copying and emptying happen in one main-thread step, so no change can slip in between and be
    // lost. Changes queued later wait for the next session.
    if (const auto queue = changesForEntity(c.entityName))
        c.changes = *queue;
    purgeChangesForEntity(c.entityName);
}

SyncApplyResult ContactsSyncClient::applyChange(const SyncChange& change, const QString& entityName) {
    MainCall c;
    c.entityName = entityName;
    c.change = &change;
    onMain(c, &ContactsSyncClient::applyOnMain);
    return std::move(c.applied);
}

void ContactsSyncClient::applyOnMain(MainCall& c) {
    c.applied = applyChangeOnMain(*c.change, c.entityName);
}

// Answers true for every entity, but only the contact entity has an effect.
bool ContactsSyncClient::deleteAllRecordsForEntityName(const QString& entityName) {
    MainCall c;
    c.entityName = entityName;
    onMain(c, &ContactsSyncClient::deleteAllOnMain);
    return true;
}

void ContactsSyncClient::deleteAllOnMain(MainCall& c) {
    if (c.entityName != kContactEntity)
        return;
    // Remembered for finishSync, which starts a slow sync right after this session so that the
    // records are sent again.
    m_deletedAllRecords = true;
    // A list of its own, because the loop cleans the map it was taken from. Unlike cleanSync, the
    // loop does not itself turn shouldSync off.
    const auto owners = m_namesForNameUUIDs.values();
    for (const auto& entry : owners) {
        cleanUUIDMapForName(entry);
        dropAllIdentifiers(entry);
        writeName(entry, false);
    }
}

QString ContactsSyncClient::lastAnchorForEntityName(const QString& entityName) {
    MainCall c;
    c.entityName = entityName;
    onMain(c, &ContactsSyncClient::lastAnchorOnMain);
    return c.anchor;
}

// Anchors are kept as company settings under the entity's name, one per entity. A null string
// means that none is stored.
void ContactsSyncClient::lastAnchorOnMain(MainCall& c) {
    const QString stored = m_host->companySetting(c.entityName);
    c.anchor = stored.isEmpty() ? QString() : stored;
}

QString ContactsSyncClient::nextAnchorForEntityName(const QString& entityName) {
    MainCall c;
    c.entityName = entityName;
    onMain(c, &ContactsSyncClient::nextAnchorOnMain);
    return c.anchor;
}

// The new anchor is stored as it is given out, so lastAnchorForEntityName answers with it from
// then on.
void ContactsSyncClient::nextAnchorOnMain(MainCall& c) {
    c.anchor = newUUID();
    m_host->setCompanySetting(c.entityName, c.anchor);
}

bool ContactsSyncClient::didRegisterClient(ContactsSyncSession& session) {
    MainCall c;
    c.session = &session;
    onMain(c, [](ContactsSyncClient& self, MainCall& call) { call.result = self.startSync(*call.session); });
    return c.result;
}

bool ContactsSyncClient::startSync(ContactsSyncSession& session) {
    m_syncSnapShot = session.snapshotOfRecordsInTruth({kContactEntity, kRelatedNameEntity});
    session.setClientDisplayName(m_host->companyName());
    session.setClientFilters({GroupFilter(m_host->companyUUID())});
    int mode = 0;
    // The asked states map to the mode they stand for: FastAsked gives 1, SlowAsked gives 2. The
    // idle states count as well, so a registration that initiateSync did not ask for is also
    // accepted.
    if (m_syncState == IdleFast || m_syncState == FastAsked)
        mode = 1;
    else if (m_syncState == IdleSlow || m_syncState == SlowAsked)
        mode = 2;
    if (!mode) {
        m_syncState = IdleSlow;
        return false;
    }
    m_preferredSyncMode = mode;
    m_syncState = Running;
    return true;
}

bool ContactsSyncClient::willPush(ContactsSyncSession& session) {
    MainCall c;
    c.session = &session;
    onMain(c, [](ContactsSyncClient& self, MainCall& call) { self.willPushOnMain(*call.session); });
    return true;
}

void ContactsSyncClient::willPushOnMain(ContactsSyncSession& session) {
    for (const QString& id : std::as_const(m_lostRecords))
        session.clientLostRecord(id, false);
    // Emptied once reported, so that hasUnsyncedChanges does not ask for another session on their
    // account.
    m_lostRecords.clear();
}

// Posted without waiting, so the engine's thread is not held up while finishSync runs, which may
// start the next session or destroy the driver.
void ContactsSyncClient::didFinishSession() {
    postToMain([this] { finishSync(1); });
}

void ContactsSyncClient::didCancelSession() {
    postToMain([this] { finishSync(2); });
}

// how is 1 for a finished session and 2 for a cancelled one. The switch is read here because
// turning it off during a session was put off until now.
void ContactsSyncClient::finishSync(int how) {
    // The end of a session the close already gave up on.
    if (m_syncState == Off)
        return;
    if (m_host->syncOn()) {
        if (m_deletedAllRecords) {
            m_deletedAllRecords = false;
            // initiateSync starts only from an idle state, so the state has to leave Running
            // first. IdleSlow makes the new session send full records.
            m_syncState = IdleSlow;
            initiateSync();
            return;
        }
        // A cancelled session may already have emptied queues, so those changes can no longer be
        // sent singly; the next session has to be slow. After a finished one, changes are enough.
        // The call below picks up what was queued during the session.
        m_syncState = how == 1 ? IdleFast : IdleSlow;
        syncIfUnsyncedChanges();
        return;
    }
    m_deletedAllRecords = false;
    // The driver is dropped before cleanSync unregisters the client from the engine.
    disableSync();
    if (m_shouldResetSync) {
        m_shouldResetSync = false;
        cleanSync();
    }
}

} // namespace objects
