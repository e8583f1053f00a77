#pragma once
// The company's synchronisation client: keeps the names (not jobs) in step with a contacts store
// through the installed ContactsSyncEngine. It owns the client identity, the state machine, the
// queues of outgoing changes, the maps from record identifiers to names and the anchors, and answers
// the engine's calls. The engine runs sessions on its own thread; every call that touches the
// company's data is carried to the main thread and answered there, so nothing here needs a lock.
//
// The object manager owns one client per open company and hands it its list changes.
//
// Reset for the technical-support window: ObjectsMgr::resetSync() (or resetSync() here) turns the
// switch off and clears every name's synchronisation fields.

#include "objects/ContactsSyncEngine.h"
#include "objects/EdListItem.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace objects {

class ObjectsMgr;

// What the client needs of the open company and the program. The program's host is made by
// MakeProgramContactsSyncHost; tests give their own.
class ContactsSyncHost {
public:
    virtual ~ContactsSyncHost() = default;
    virtual QString companyUUID() = 0;
    virtual QString companyName() = 0;
    // The per-company switch.
    virtual bool syncOn() = 0;
    virtual void setSyncOn(bool on) = 0;
    // fn hears every new value of the switch, the current one at once; answers a token.
    virtual int observeSyncOn(std::function<void(bool)> fn) = 0;
    virtual void removeSyncOnObserver(int token) = 0;
    // Text company settings on the manager's own connection; a null string when none is stored.
    virtual QString companySetting(const QString& key) = 0;
    virtual void setCompanySetting(const QString& key, const QString& value) = 0;
    // The per-user switches of the older synchronisation design: whether any is on; turning them off
    // turns the company switch off too and writes all preferences in one store transaction.
    virtual bool oldSyncPrefsOn() = 0;
    virtual void turnOffOldSyncPrefs() = 0;
    // Stores one name entry from its record; notify false: the save is not published.
    virtual bool writeName(const EdListItemPtr& entry, bool notify) = 0;
    // The customer center with its contacts-sync help.
    virtual void showContactsSyncHelp() {}
    // The list name an employee with these name parts gets.
    virtual QString composedEmployeeName(const QString& first, const QString& middle, const QString& last);
    virtual void log(const QString& line);
};

std::unique_ptr<ContactsSyncHost> MakeProgramContactsSyncHost(ObjectsMgr& mgr);
// What the program's host opens for the first synchronisation's help (the window layer fills it).
void SetContactsSyncHelpOpener(std::function<void()> open);

class ContactsSyncClient : public ContactsSyncDataSource {
public:
    // Entities, in the order they are synchronised.
    static inline const QString kGroupEntity = QStringLiteral("com.apple.contacts.Group");
    static inline const QString kContactEntity = QStringLiteral("com.apple.contacts.Contact");
    static inline const QString kRelatedNameEntity = QStringLiteral("com.apple.contacts.Related Name");
    static inline const QString kPhoneEntity = QStringLiteral("com.apple.contacts.Phone Number");
    static inline const QString kEmailEntity = QStringLiteral("com.apple.contacts.Email Address");
    static inline const QString kAddressEntity = QStringLiteral("com.apple.contacts.Street Address");
    static const QStringList& entityNames();
    static inline const QString kClientIdentifierPrefix = QStringLiteral("com.norvane.Tallyfold.");
    static inline const QString kOldClientIdentifierKey = QStringLiteral("cContactSyncUniqueID");

    enum State { Off = 0, IdleFast = 1, IdleSlow = 2, FastAsked = 3, SlowAsked = 4, Running = 5 };

    ContactsSyncClient(ObjectsMgr& mgr, std::unique_ptr<ContactsSyncHost> host);
    ~ContactsSyncClient() override;
    ContactsSyncClient(const ContactsSyncClient&) = delete;
    ContactsSyncClient& operator=(const ContactsSyncClient&) = delete;

    ContactsSyncHost& host() { return *m_host; }

    // ---- Life
    // The company's store is open (single-user file): identity, old settings, the switch observer.
    void handleSyncAtLaunch();
    void doStartUpSync();
    void disableSync();
    // Turns the switch off and forgets every name's synchronisation data (after the running session
    // when one runs).
    void resetSync();
    void cleanSync();
    void suspendSync();
    void resumeSync();
    bool initiateSync();
    void syncIfUnsyncedChanges();
    bool hasUnsyncedChanges() const;
    void cleanUpOldSyncSettings();
    // The document closes: waits for a running session (with progress, up to the limit), then lets go
    // of the switch and the driver.
    void closeSystem();
    // How long the close waits for a running session before it disables synchronisation.
    void setCloseWaitLimit(std::chrono::milliseconds limit) { m_closeWaitLimit = limit; }

    // ---- Queues and maps
    void enqueueChange(const SyncChange& change, const QString& entityName);
    std::shared_ptr<const std::vector<SyncChange>> changesForEntity(const QString& entityName) const;
    // An empty name empties all six queues.
    void purgeChangesForEntity(const QString& entityName = {});
    void updateUUIDMapForName(const EdListItemPtr& entry);
    void cleanUUIDMapForName(const EdListItemPtr& entry);
    bool writeName(const EdListItemPtr& entry, bool notify);
    static QString newUUID();

    // ---- What the object manager hands over (main thread)
    void nameLoaded(const EdListItemPtr& entry) { updateUUIDMapForName(entry); }
    void nameAdded(const EdListItemPtr& entry);
    void nameRemoved(const EdListItemPtr& entry);
    // oldValues: the entry's values before the mutation; the entry holds the new ones.
    void nameMutated(const EdListItemPtr& entry, const QVariantMap& oldValues);
    void nameTypeChangeQueued(const EdListItemPtr& entry, const QString& source);

    // ---- State, for the windows and tests
    const QString& syncClientIdentifier() const { return m_syncClientIdentifier; }
    int syncState() const { return m_syncState; }
    int preferredSyncMode() const { return m_preferredSyncMode; }
    int syncSuspendCount() const { return m_syncSuspendCount; }
    bool deletedAllRecords() const { return m_deletedAllRecords; }
    bool shouldResetSync() const { return m_shouldResetSync; }
    const QStringList& lostRecords() const { return m_lostRecords; }
    const QHash<QString, EdListItemPtr>& namesForUUIDs() const { return m_namesForUUIDs; }
    const QHash<QString, EdListItemPtr>& namesForNameUUIDs() const { return m_namesForNameUUIDs; }
    bool syncOnObserverAdded() const { return m_syncOnObserverAdded; }
    bool hasSessionDriver() const { return m_syncSessionDriver != nullptr; }

    // ---- Record mapping (main thread)
    // Every record of the entity for a slow sync.
    SyncRecords slowSyncRecords(const QString& entityName);
    // The add change of one record of the entry (address: 0 or 1); none when the entry has no value there.
    std::optional<SyncChange> addChange(const EdListItem& entry, const QString& entityName,
                                        const QString& identifier, int address = 0) const;
    // The change for an edit: key -> {old, new} in the entry's value keys (see ContactsSyncMapping.cpp).
    using ChangedValues = std::map<QString, std::pair<QString, QString>>;
    std::optional<SyncChange> modifyChange(const EdListItem& entry, const QString& entityName,
                                           const QString& identifier, const ChangedValues* changed,
                                           int address = 0) const;
    SyncApplyResult applyChangeOnMain(const SyncChange& change, const QString& entityName);

    // ---- The engine's calls (any thread; engine-thread calls are answered on the main thread)
    QString clientIdentifier() override;
    QStringList entityNamesToSync() override;
    int preferredSyncModeForEntityName(const QString& entityName) override;
    SyncRecords recordsForEntityName(const QString& entityName, bool* moreComing) override;
    std::vector<SyncChange> changesForEntityName(const QString& entityName, bool* moreComing) override;
    SyncApplyResult applyChange(const SyncChange& change, const QString& entityName) override;
    bool deleteAllRecordsForEntityName(const QString& entityName) override;
    QString lastAnchorForEntityName(const QString& entityName) override;
    QString nextAnchorForEntityName(const QString& entityName) override;
    bool didRegisterClient(ContactsSyncSession& session) override;
    bool willPush(ContactsSyncSession& session) override;
    void didFinishSession() override;
    void didCancelSession() override;

private:
    // One engine call carried to the main thread: its arguments and its result.
    struct MainCall {
        QString entityName;
        const SyncChange* change = nullptr;
        ContactsSyncSession* session = nullptr;
        SyncRecords records;
        std::vector<SyncChange> changes;
        SyncApplyResult applied;
        QString anchor;
        bool result = false;
    };
    void onMain(MainCall& call, const std::function<void(ContactsSyncClient&, MainCall&)>& fn);
    void postToMain(std::function<void()> fn);

    void recordsOnMain(MainCall& c);
    void changesOnMain(MainCall& c);
    void applyOnMain(MainCall& c);
    void deleteAllOnMain(MainCall& c);
    void lastAnchorOnMain(MainCall& c);
    void nextAnchorOnMain(MainCall& c);
    bool startSync(ContactsSyncSession& session);
    void willPushOnMain(ContactsSyncSession& session);
    void finishSync(int how);

    void syncOnChanged(bool on);
    ContactsSyncSessionDriver* sessionDriver();
    std::shared_ptr<ContactsSyncEngine> engine() const;
    bool syncs(const EdListItem& entry) const;
    bool isOff() const { return m_syncState == Off; }
    void pushNewName(const EdListItemPtr& entry);
    void dropAllIdentifiers(const EdListItemPtr& entry);

    // Incoming changes by entity.
    SyncApplyResult applyValueChange(const SyncChange& change, const QString& entityName);
    SyncApplyResult applyAddressChange(const SyncChange& change);
    SyncApplyResult applyRelatedNameChange(const SyncChange& change);
    SyncApplyResult applyContactChange(const SyncChange& change);
    EdListItemPtr contactEntryOf(const SyncRecord& record) const;

    ObjectsMgr& m_mgr;
    std::unique_ptr<ContactsSyncHost> m_host;

    QString m_syncClientIdentifier;
    QHash<QString, EdListItemPtr> m_namesForUUIDs;
    QHash<QString, EdListItemPtr> m_namesForNameUUIDs;
    std::shared_ptr<ContactsSyncEngine> m_driverEngine; // keeps the driver's engine while the driver lives
    std::unique_ptr<ContactsSyncSessionDriver> m_syncSessionDriver;
    int m_syncState = Off;
    int m_preferredSyncMode = 2;
    SyncRecords m_syncSnapShot;
    std::map<QString, std::shared_ptr<std::vector<SyncChange>>> m_changesToSync;
    QStringList m_lostRecords;
    int m_syncSuspendCount = 0;
    bool m_syncOnObserverAdded = false;
    bool m_deletedAllRecords = false;
    bool m_shouldResetSync = false;

    // Set when the client lets go of a session it no longer waits for: the engine's later calls are
    // answered at once, without the main thread.
    std::atomic<bool> m_abandoned{false};
    int m_syncOnToken = 0;
    quint64 m_startToken = 0;
    std::chrono::milliseconds m_closeWaitLimit{60000};
    // Lives on the main thread; engine calls are delivered through it and die with it.
    std::unique_ptr<QObject> m_mainContext;
};

} // namespace objects
