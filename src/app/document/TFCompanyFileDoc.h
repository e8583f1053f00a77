#pragma once

// The company document: one open company file. It owns the file's store and its main context, is itself
// a store connection (connection()), hands out record numbers from its pools, loads the cache of
// transaction lines in the background after an open, and chooses the converter of a record kind from an
// entity name. At most one document is open at a time: the current document. It answers the lower areas'
// interfaces for the document: the core's, the lists' store's and the transaction engine's.

#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "lists/engine/EdListCompanyDocument.h"
#include "transactions/engine/TransDocument.h"
#include "users/RecNumIndexSet.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace store {
class Context;
class Model;
class Object;
class Store;
class TFCoreDataAccess;
class TFCoreDataAccessHelper;
struct Error;
struct StoreOptions;
} // namespace store

class Prefs;
namespace objects {
class ObjectsMgr;
class TransactionTargetManager;
} // namespace objects
class TFSharedFileClient;
class WindowControllerInfo;
class TFFormwrightServer;
struct TFError;

// What the pools need of the multi-user client: a batch of free numbers of a pool from the server.
class RecNumPoolClient {
public:
    virtual ~RecNumPoolClient() = default;
    // None when the server gives nothing.
    virtual std::optional<RecNumIndexSet> clientRecNumIndexSetForKey(const QString& poolKey,
                                                                     int batchSize) = 0;
};

// Per-document cached data: the budget amounts and the template predicate that finds one of them.
class CompanyFileDocData {
public:
    const std::vector<std::shared_ptr<store::Object>>& budgetCache() const { return m_budgetCache; }
    // Also sets searchPredicate to "year == $YEAR && account == $ACCOUNT && nameRID == $NAMERID && classRID
    // == $CLASSRID".
    void setBudgetCache(std::vector<std::shared_ptr<store::Object>> budgets);
    void clearBudgetCache();
    // The format of the search predicate; empty while there is no cache.
    const QString& searchPredicate() const { return m_searchPredicate; }

private:
    std::vector<std::shared_ptr<store::Object>> m_budgetCache;
    QString m_searchPredicate;
};

// Options of the next open (filled and consumed by the open).
struct InitSystemParms {
    bool useInitSystemParms = false;
    bool brandNewSystem = false;
    bool bypassPassword = false;
    QString pNewSystemName;
    bool restoreDesktop = false;
    int32_t initReturn = 0;
    TFSharedFileClient* sharedFileClient = nullptr;
};
// The one instance, made on first use.
InitSystemParms& gInitSystemParms();

// A pending close request.
struct CloseSystemParms {
    bool pending = false;
    bool ask = false;
    bool allowWrite = false;
    bool quitting = false;
    bool result = false;
};
extern CloseSystemParms gCloseSystemParms;

// A reopen waiting for an event; at most one, held in delayedOpen. A local one reopens the file once the
// open company has closed ("NOTIFY_CLOSESYSTEM"), on a later turn so that the close finishes first; a
// remote one reopens it from the server that starts serving it ("MultiUserServersChanged"). Scripted
// dialogs are off while it waits.
class DelayedOpen {
public:
    // A server found by the multi-user browser, carried by "MultiUserServersChanged" under
    // "MUNotificationServerInfo".
    struct ServerInfo {
        QString remoteURL;
        TFSharedFileClient* service = nullptr;
    };

    DelayedOpen(QString url, bool remote);
    ~DelayedOpen();
    DelayedOpen(const DelayedOpen&) = delete;
    DelayedOpen& operator=(const DelayedOpen&) = delete;

    // Starts the multi-user browsing of a remote reopen.
    void open();
    const QString& url() const { return m_url; }
    bool remote() const { return m_remote; }
    uint64_t serial() const { return m_serial; }
    void postOpen();
    void postPostOpen();
    void checkForMatch(const ServerInfo* server);

private:
    void stopObserving();
    void restoreDialogs();

    QString m_url;
    bool m_remote = false;
    bool m_suppressing = false;
    bool m_dialogsWereSuppressed = false;
    uint64_t m_serial = 0;
    uint64_t m_token = 0;
};
extern std::unique_ptr<DelayedOpen> delayedOpen;
// Makes the waiting reopen (replacing one that waits).
DelayedOpen& StartDelayedOpen(const QString& url, bool remote);

// The notice that file conversion leaves for the converted company: shown once the open has finished.
class TFDocUpgradeNotice {
public:
    QString message;
    QString explanation;
    QString destFileName;
    // A note alert with a second button that shows the converted file's folder (and the alert again).
    void execute() const;
};

// A deferred action that closes the company without asking.
class CloseSystemMsg : public TFAction {
public:
    void processMsg() override;
    // How the company is closed; set by the close.
    static std::function<void()>& closeHandler();
};

bool SystemIsOpen();
void SetSystemIsOpen(bool open);
bool SystemIsClosing();
void SetSystemIsClosing(bool closing);
// The file of the open company; empty when none.
QString CurDataURL();
void SetCurDataURL(const QString& path);

// Converters of a record kind: record into store object, and back.
using RecordToObjectFn = std::function<void(const void* record, store::Object* object)>;
using ObjectToRecordFn = std::function<void(store::Object* object, void* record)>;

class TFCompanyFileDoc : public CompanyDocInfo, public EdListCompanyDocument, public TransDocument {
public:
    static constexpr const char* kPersistentEntitiesConfiguration = "persistentEntities";
    static constexpr int kCacheSegmentSize = 700;
    static constexpr int kCacheFirstDelayMs = 5000;
    static constexpr int kCacheSegmentDelayMs = 25;

    TFCompanyFileDoc();
    ~TFCompanyFileDoc() override;
    TFCompanyFileDoc(const TFCompanyFileDoc&) = delete;
    TFCompanyFileDoc& operator=(const TFCompanyFileDoc&) = delete;

    // ---- The current document
    // The registered document as the core sees it (the company document, or any stand-in); nullptr when
    // no company is open.
    static CompanyDocInfo* currentDoc();
    // The open company document; nullptr when none is open (or the registered one is a stand-in).
    static TFCompanyFileDoc* currentCompanyDoc();
    // Registers the open document (not owned); nullptr when it closes. A company document also becomes
    // the store's document connection and the transaction engine's document, and is noted as a recent
    // document.
    static void setCurrentDoc(CompanyDocInfo* doc);
    // 12/15/2013 while the sample company is open.
    static std::optional<QDate> sampleCompanyToday();
    // The files noted as recent documents, the latest last.
    static const QStringList& recentDocuments();

    // ---- CompanyDocInfo
    QString fileName() const override;
    bool isSampleData() const override;

    // ---- The store
    // The store options of a file: a page cache of 40000 pages, statistics gathered at close, the
    // configuration "persistentEntities", and no synchronous writes only for disposable ".tfcache"
    // copies (made durable when they close).
    static store::StoreOptions storeOptionsForPath(const QString& path);
    // Opens again a company file found damaged whose rebuild could not take its place, as it is: its
    // writes blocked from the start, not refused for the damage the user has heard of. 1 when it is open.
    static int32_t reopenDamagedCompany(const QString& path, TFError* error);
    // Opens the company file at the path, or makes a new company when nothing is there. An existing
    // file that is not a sound company file (empty, unreadable, foreign, damaged) is refused with its
    // own error and left as it is; false with the error when it cannot be opened.
    bool configurePersistentStoreCoordinatorForURL(const QString& path, store::Error* error);
    // Drops the context and closes the store (the pools stay until the document goes); false with the
    // error when the close could not make the file durable and mark it closed cleanly.
    bool closeStore(store::Error* error = nullptr);
    std::shared_ptr<const store::Model> managedObjectModel();
    store::Context* managedObjectContext() const override;
    std::shared_ptr<store::Store> store() const;
    const QString& fileURL() const { return m_fileURL; }
    // The document as a store connection.
    store::TFCoreDataAccess& connection() override;
    // The document's own connection for preferences, set-up and repair work; made on first use.
    std::shared_ptr<store::TFCoreDataAccessHelper> prefConnection();

    void prepareNewDatabaseUsingConnection(store::TFCoreDataAccess& connection);
    // Inserts the built-in group item when missing (not committed here).
    void ensureEntitiesUsingConnection(store::TFCoreDataAccess& connection);
    void prepareInitialDesktopUsingConnection(store::TFCoreDataAccess&) {}

    // ---- Record-number pools
    // Fills the pools: from the client when one is given, else from the store. False when a pool could
    // not be read from the store.
    bool buildRecNumSetsUsingConnection(store::TFCoreDataAccess& connection, RecNumPoolClient* client);
    // A free number of the pool, taken out of it; 0 when none can be had. A number is never handed out
    // twice, also across a reopen of the file.
    int32_t nextFreeRecNumInPoolWithKey(const QString& key);
    int32_t peekNextFreeRecNumInPoolWithKey(const QString& key);
    // Drops every number below the value from the pool.
    void updateNextFreeRecNumTo(int32_t value, const QString& key);
    const QHash<QString, RecNumIndexSet>& recNumSets() const { return m_recNumSets; }
    void setRecNumClient(RecNumPoolClient* client) { m_recNumClient = client; }
    // A number of the general pool (the transaction engine's record numbers).
    uint32_t nextRecNum() override;

    // ---- Background line cache
    // Schedules the first segment after the delay.
    void startTargetCacheLoading(int delayMs = kCacheFirstDelayMs);
    // Loads one segment of non-source lines; with `restart` from the first one. Schedules the next when
    // this one brought lines; otherwise the cache is loaded. Answers the number of lines fetched.
    int loadACacheSegment(bool restart);
    void cancelTargetCacheLoading();
    // The lines the cache holds: store key and record number, in key order.
    struct CachedLine {
        qint64 key;
        int32_t recNum;
    };
    const std::vector<CachedLine>& cachedLines() const;
    bool isTargetCacheLoaded() const { return m_isTargetCacheLoaded; }
    bool isTargetCacheLoading() const;
    // Makes the transaction-line proxies over the source lines; they follow the document's object manager
    // once it is made.
    void makeLineProxies(const std::vector<std::shared_ptr<store::Object>>& sources) override;
    // The same proxies made at their first reader's request: the headers and source lines are read then,
    // as stored, so that the open reads neither.
    void makeDeferredLineProxies();

    // ---- Record-to-entity dispatch and company-file kinds
    // The record kind that an entity stores; empty for an entity without one.
    static QString recordKindForEntity(const QString& entityName);
    // Installs the converters of a record kind (the record layer does at start-up).
    static void registerRecordConverters(const QString& recordKind, RecordToObjectFn toObject,
                                         ObjectToRecordFn toRecord);
    // Copy through the converters of the entity's record kind; nothing for other entities. False when
    // nothing was converted.
    static bool Object2Entity(const QString& entityName, store::Object* object, const void* record);
    static bool Entity2Object(const QString& entityName, store::Object* object, void* record);
    static bool isTallyfoldMacFile(const QString& path);
    static bool isEncryptedBackupFile(const QString& path);
    static bool isBackupFile(const QString& path);
    // The classic four-character type code of a file (0 when it has none); the file layer installs it.
    static void setFileTypeReader(std::function<uint32_t(const QString& path)> reader);

    // ---- Data of the document
    static QString windowNibName() { return QStringLiteral("TFCompanyFileDoc"); }
    // The one preference object, whichever document asks.
    static Prefs* prefs();
    // The change context of multi-user saves; on a sample company it carries today's (sample) date.
    QVariantMap& clientContext();
    bool hasEstimatePrefsOrHasEstimates() const;
    // Set once the company's preferences have been read; until then the document has no preference
    // object and answers as a plain company.
    void setPreferencesRead(bool read) { m_preferencesRead = read; }
    bool shouldPublishConnectionSave() const { return true; }
    bool updateChangeCount() const { return false; }

    const QString& companyUUID() const { return m_companyUUID; }
    void setCompanyUUID(const QString& uuid) { m_companyUUID = uuid; }
    CompanyFileDocData& fCompanyFileDocData() { return m_docData; }
    bool dontRestoreDesktop() const { return m_dontRestoreDesktop; }
    void setDontRestoreDesktop(bool on) { m_dontRestoreDesktop = on; }
    bool waitingForFW() const { return m_waitingForFW; }
    void setWaitingForFW(bool on) { m_waitingForFW = on; }
    // Taken (and executed) when the open finishes.
    void setUpgradeNotice(std::unique_ptr<TFDocUpgradeNotice> notice);
    const TFDocUpgradeNotice* upgradeNotice() const { return m_upgradeNotice.get(); }
    bool gotOpenSystem() const { return m_gotOpenSystem; }
    void setGotOpenSystem(bool on) { m_gotOpenSystem = on; }
    const std::shared_ptr<objects::TransactionTargetManager>& targetMgr() const { return m_targetMgr; }
    void setTargetMgr(std::shared_ptr<objects::TransactionTargetManager> mgr) {
        m_targetMgr = std::move(mgr);
    }
    // The open company's object manager; made during the system's initialisation.
    const std::shared_ptr<objects::ObjectsMgr>& mainObjectsMgr() const { return m_objectsMgr; }
    void setMainObjectsMgr(std::shared_ptr<objects::ObjectsMgr> mgr) { m_objectsMgr = std::move(mgr); }
    bool finishedOpenSystem() const { return m_finishedOpenSystem; }
    void setFinishedOpenSystem(bool on) { m_finishedOpenSystem = on; }
    // Damage the open's own work after its return met: the company closes with the damaged file's refusal,
    // which says the damage (no other alert does).
    bool refusesDamageItsOpenMet() const { return m_refusesDamage; }
    bool hasJobTypes() const { return m_hasJobTypes; }
    void setHasJobTypes(bool on) { m_hasJobTypes = on; }
    bool hasEstimates() const { return m_hasEstimates; }
    void setHasEstimates(bool on) { m_hasEstimates = on; }
    bool hasTimeCards() const { return m_hasTimeCards; }
    void setHasTimeCards(bool on) { m_hasTimeCards = on; }
    bool isUtilityConnection() const { return m_isUtilityConnection; }
    void setIsUtilityConnection(bool on) { m_isUtilityConnection = on; }
    bool dontSave() const;
    void setDontSave(bool on);
    bool isCopiedTransaction() const;
    void setIsCopiedTransaction(bool on);
    int transactionNestingLevel() const;
    TFSharedFileClient* sharedFileClient() const { return m_sharedFileClient; }
    void setSharedFileClient(TFSharedFileClient* client) { m_sharedFileClient = client; }
    bool isMultiUser() const override { return m_sharedFileClient != nullptr; }
    // Whether the merchant service is active for the company: its company preference, false when the
    // company has no preferences yet or no file is open.
    bool MASActive() const;
    QVariantMap& heldLocks() { return m_heldLocks; }
    const std::shared_ptr<void>& edlists() const { return m_edlists; }
    void setEdlists(std::shared_ptr<void> lists) { m_edlists = std::move(lists); }

    // ---- Opening and closing a company file
    // Opens the file as the open company with the given options, closing the open one first. 1 when
    // the company is open and initialised, 0 otherwise (the error, when given, says why).
    static int32_t openDocumentWithContentsOfURL(const QString& path, bool brandNewSystem,
                                                 bool bypassPassword, const QString& newSystemName,
                                                 bool restoreDesktop, TFSharedFileClient* client,
                                                 TFError* error);
    // Asks for the file of a new company and opens it as a new company; true when it is open.
    static bool NewSystem(const QString& panelTitle, const QString& companyFileName,
                          const QString& companyName);
    // The read of a file with the options set for it (or the defaults): true when the company is open.
    static bool readFromURL(const QString& path, TFError* error);
    bool readDocWithCurrentSchema(const QString& path, TFError* error);
    bool openTokenLockFile(const QString& path, TFError* error);
    void closeTokenLockFile();
    bool holdsTokenLockFile() const;
    int32_t _InitSystem(const QString& path, bool brandNewSystem, bool bypassPassword,
                        const QString& pNewSystemName, bool isMultiUser);
    void handleOpenSystem();
    void finishOpenSystem();
    void refuseDamageMetAfterTheOpen();
    bool CloseSystem(bool ask, bool allowWrite, bool quitting);
    bool _CloseSystem(bool ask, bool allowWrite, bool quitting);
    // False when the preferences could not be committed (the modules are torn down all the same).
    bool shutdownSystem(bool allowWrite, bool quitting);
    TFFormwrightServer* formwrightServer() const;
    // The largest transaction number of the headers; none when it cannot be read.
    std::optional<int64_t> maxMasterTransNum();
    // The company's name as the title shows it: the company preference, else the file's name; none for
    // the stand-in file the new-company interview works in until it makes the company.
    QString displayName() const;
    void setIsInterviewStandIn(bool standIn) { m_interviewStandIn = standIn; }

    // ---- Repairs at open
    bool postConversionCheckUsingConnection(store::TFCoreDataAccess& connection);
    void setMasterTemplateRecNums(store::TFCoreDataAccess& connection);
    void updateMastersForViewType(store::TFCoreDataAccess& connection, int view, const QString& defaultsKey,
                                  int formType);

    // ---- Form templates (on the designer's connection)
    bool installFormTemplatesIncludeLegacyTemplates(bool includeLegacy);
    bool installFormTemplatesForTF2012();
    bool installFormTemplatesForTF2011();
    bool installATemplate(uint32_t recNum, const QString& kind, const QString& name, bool replace);

    // ---- Feature locks
    // The lock: the cleaned name, "single user mode", or an empty text when refused.
    QString requestFeatureLockName(const QString& name);
    QString requestFeatureLock(int32_t commandId);
    void returnFeatureLock(const QString& lock);
    void storeFeatureLock(const QString& lock, QObject* object);
    // Returns every lock recorded on the closing window's controller.
    void windowWillClose(QObject* controller);
    void printingDidCompleteOrUserCancelled(QObject* printManager);

    // ---- Window controllers
    // The controllers of the document's windows, in the order added. Not owned: a controller leaves the
    // list when it closes or goes, and forgets the document when the document goes first.
    const std::vector<WindowControllerInfo*>& windowControllers() const { return m_windowControllers; }
    void addWindowController(WindowControllerInfo* controller);
    void removeWindowController(WindowControllerInfo* controller);

private:
    friend class DocumentConnection;
    class DocumentConnection;
    struct CacheLoader;
    struct OpenState;
    struct OpenStateDeleter {
        void operator()(OpenState* state) const;
    };
    OpenState& openState();
    // `why` is what the open says when no damage was met; empty when the user chose to stop it.
    void failInitSystem(const QString& why = QString());
    // The initialisation's store transaction committed; false (the open failed) when the commit failed.
    bool commitInitSystem(const QString& path, store::TFCoreDataAccessHelper& pc);

    bool reservePoolNumber(const QString& key, int32_t n);
    void loadPoolMarks();

    QString m_companyUUID;
    CompanyFileDocData m_docData;
    bool m_dontRestoreDesktop = false;
    bool m_waitingForFW = false;
    bool m_gotOpenSystem = false;
    std::shared_ptr<objects::TransactionTargetManager> m_targetMgr;
    std::shared_ptr<objects::ObjectsMgr> m_objectsMgr;
    QHash<QString, RecNumIndexSet> m_recNumSets;
    QHash<QString, int32_t> m_poolMarks; // the highest number reserved of each pool, kept with the file
    RecNumPoolClient* m_recNumClient = nullptr;
    std::shared_ptr<store::TFCoreDataAccessHelper> m_prefConnection;
    std::shared_ptr<void> m_edlists;
    bool m_hasJobTypes = false;
    bool m_hasEstimates = false;
    bool m_hasTimeCards = false;
    bool m_finishedOpenSystem = false;
    bool m_refusesDamage = false;
    bool m_isUtilityConnection = false;
    QVariantMap m_clientContext;
    bool m_clientContextMade = false;
    bool m_preferencesRead = false;
    // Why the last system initialisation failed: damage met on the way, or the step that failed.
    bool m_initDamaged = false;
    QString m_initDamage;  // what SQLite said of it
    QString m_initWritten; // what the open wrote to the file before it met the damage
    QString m_initFailure;
    bool m_interviewStandIn = false;
    std::shared_ptr<const store::Model> m_model;
    bool m_isTargetCacheLoaded = false;
    TFSharedFileClient* m_sharedFileClient = nullptr;
    QVariantMap m_heldLocks;

    QString m_fileURL;
    std::shared_ptr<store::Store> m_store;
    std::unique_ptr<store::Context> m_context;
    std::unique_ptr<DocumentConnection> m_connection;
    std::unique_ptr<CacheLoader> m_cacheLoader;
    std::vector<WindowControllerInfo*> m_windowControllers;
    std::unique_ptr<OpenState, OpenStateDeleter> m_open;
    std::unique_ptr<TFDocUpgradeNotice> m_upgradeNotice;
};

// ---- Record numbers of the open company (0 when none can be given or no company is open)
uint32_t GetNextRecNum();
uint32_t PeekNextRecNum();
void SetNextRecNum(uint32_t value);
int16_t GetNewRecordID();
int16_t PeekNewRecordID();
