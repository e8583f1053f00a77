#pragma once
// The synchronisation engine that keeps the company's names in step with a contacts store, as the
// client sees it: the registry of clients, a session driver per client, the session the engine runs
// on a thread of its own, the change objects both sides trade and the group filter. The program
// installs no engine on this platform; a real one plugs in through SetContactsSyncEngine.

#include <QCborValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace objects {

// A record: property name -> value (a string, or a QStringList of identifiers for a relationship),
// with the entity name under kRecordEntityNameKey.
using SyncRecord = QVariantMap;
// Record identifier -> record.
using SyncRecords = std::map<QString, SyncRecord>;

inline const QString kRecordEntityNameKey = QStringLiteral("com.apple.syncservices.RecordEntityName");

struct SyncPropertyChange {
    enum class Action { Set, Clear };
    Action action = Action::Set;
    QString name;
    QVariant value; // Set only

    bool operator==(const SyncPropertyChange&) const = default;
};

struct SyncChange {
    enum class Type { Add = 1, Modify = 2, Delete = 3 };
    Type type = Type::Add;
    QString recordIdentifier;
    std::vector<SyncPropertyChange> changes; // Add and Modify
    // The whole record as the truth holds it after the change (incoming Add and Modify only).
    SyncRecord record;

    bool operator==(const SyncChange&) const = default;
    const SyncPropertyChange* change(const QString& name) const {
        for (const auto& c : changes)
            if (c.name == name)
                return &c;
        return nullptr;
    }
};

// The answer to one incoming change.
struct SyncApplyResult {
    bool accepted = false;
    std::optional<SyncRecord> formattedRecord;
};

// Lets a Group record reach the client only when it is the company's own.
class GroupFilter {
public:
    GroupFilter() = default;
    explicit GroupFilter(QString groupIdentifier) : m_groupIdentifier(std::move(groupIdentifier)) {}

    const QString& groupIdentifier() const { return m_groupIdentifier; }
    static bool supportsEntity(const QString& entityName);
    bool shouldApplyRecord(const SyncRecord& record, const QString& recordIdentifier) const;
    bool operator==(const GroupFilter& o) const { return m_groupIdentifier == o.m_groupIdentifier; }

    // Keyed form: a map with the single key "groupIdentifier"; sequential form: an array of one item.
    QCborValue keyedArchive() const;
    static GroupFilter fromKeyedArchive(const QCborValue& v);
    QCborValue sequentialArchive() const;
    static GroupFilter fromSequentialArchive(const QCborValue& v);

private:
    QString m_groupIdentifier;
};

// The engine's running session, as the client's delegate calls see it. Called on the engine's thread
// while the main thread answers a delegate call, so implementations need no lock of their own there.
class ContactsSyncSession {
public:
    virtual ~ContactsSyncSession() = default;
    // The truth's records of the entities, as this client's identifiers name them.
    virtual SyncRecords snapshotOfRecordsInTruth(const QStringList& entityNames) = 0;
    virtual void setClientDisplayName(const QString& name) = 0;
    virtual void setClientFilters(const std::vector<GroupFilter>& filters) = 0;
    // The client no longer keeps the record; replace false: the engine must not push it back.
    virtual void clientLostRecord(const QString& recordIdentifier, bool shouldReplaceOnNextSync) = 0;
};

// What the engine asks of its client while a session runs (the data source and the delegate).
// Called on the engine's thread.
class ContactsSyncDataSource {
public:
    virtual ~ContactsSyncDataSource() = default;
    virtual QString clientIdentifier() = 0;
    virtual QStringList entityNamesToSync() = 0;
    // 1 fast, 2 slow.
    virtual int preferredSyncModeForEntityName(const QString& entityName) = 0;
    virtual SyncRecords recordsForEntityName(const QString& entityName, bool* moreComing) = 0;
    virtual std::vector<SyncChange> changesForEntityName(const QString& entityName, bool* moreComing) = 0;
    virtual SyncApplyResult applyChange(const SyncChange& change, const QString& entityName) = 0;
    virtual bool deleteAllRecordsForEntityName(const QString& entityName) = 0;
    virtual QString lastAnchorForEntityName(const QString& entityName) = 0; // null: none
    virtual QString nextAnchorForEntityName(const QString& entityName) = 0;
    // Delegate: false refuses the session.
    virtual bool didRegisterClient(ContactsSyncSession& session) = 0;
    virtual bool willPush(ContactsSyncSession& session) = 0;
    virtual void didFinishSession() = 0;
    virtual void didCancelSession() = 0;
};

// Drives the sessions of one client.
class ContactsSyncSessionDriver {
public:
    virtual ~ContactsSyncSessionDriver() = default;
    // Starts a session on the engine's thread and answers at once; false with the error when the
    // engine will not start one.
    virtual bool startAsynchronousSync(QString* error) = 0;
    virtual void setHandlesSyncAlerts(bool on) = 0;
};

class ContactsSyncEngine {
public:
    virtual ~ContactsSyncEngine() = default;
    virtual bool isClientRegistered(const QString& clientIdentifier) = 0;
    virtual void unregisterClient(const QString& clientIdentifier) = 0;
    // A driver whose sessions call back into the data source (which outlives the driver).
    virtual std::unique_ptr<ContactsSyncSessionDriver>
    makeSessionDriver(ContactsSyncDataSource& dataSource) = 0;
};

// The installed engine, or none. Installing or removing one also tells the preferences whether the
// contacts-sync switch can read on.
std::shared_ptr<ContactsSyncEngine> CurrentContactsSyncEngine();
void SetContactsSyncEngine(std::shared_ptr<ContactsSyncEngine> engine);

} // namespace objects
