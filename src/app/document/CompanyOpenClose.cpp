#include "app/document/CompanyOpenClose.h"

#include "app/base/FileTools.h"
#include "app/base/LockFile.h"
#include "app/document/AppDelegate.h"
#include "app/document/ChatMenu.h"
#include "app/document/CompanyDocObjects.h"
#include "app/document/CompanyFiles.h"
#include "app/document/ErrorPresentation.h"
#include "app/document/FeatureLocks.h"
#include "app/document/FormwrightServer.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/Exceptions.h"
#include "core/base/FileGlue.h"
#include "core/base/Keychain.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/Progress.h"
#include "core/base/RunLoop.h"
#include "core/base/TextSubst.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "objects/ObjectsMgr.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsUsersStore.h"
#include "prefs/StorePrefsConnection.h"
#include "records/CustomDict.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SettingsRecords.h"
#include "records/SpecialAccounts.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "store/Store.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/MTransEnter.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransServices.h"
#include "transactions/txlist/TxList.h"
#include "users/PasswordVerifier.h"
#include "users/TFVeravorAvida.h"
#include "users/UsersMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>
#include <unistd.h>

// What the document holds only while it is open.
struct TFCompanyFileDoc::OpenState {
    std::unique_ptr<TFExclusiveFileOpener> sentinelFile;
    std::unique_ptr<EdListCompanyStore> edListStore;
    std::unique_ptr<StorePrefsConnection> prefsConnection;
    PrefsUsersCompanyStore usersStore;
    bool usersAttached = false;
    std::unique_ptr<TFFormwrightServer> formwright;
    std::vector<NotificationCenter::Token> tokens;
    std::unique_ptr<QProcess> ndsAgent;
    bool txListStarted = false;
    bool printStarted = false;

    ~OpenState() {
        stopObserving();
        if (sentinelFile)
            sentinelFile->close();
    }
    void stopObserving() {
        for (NotificationCenter::Token t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
        tokens.clear();
    }
};

void TFCompanyFileDoc::OpenStateDeleter::operator()(OpenState* state) const {
    delete state;
}

TFCompanyFileDoc::OpenState& TFCompanyFileDoc::openState() {
    if (!m_open)
        m_open.reset(new OpenState);
    return *m_open;
}

namespace {

std::unique_ptr<TFCompanyFileDoc>& openDocumentHolder() {
    static std::unique_ptr<TFCompanyFileDoc> doc;
    return doc;
}

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

ShellHooks* shellHooks() {
    TFAppDelegate* delegate = TFAppDelegate::getAppDelegate();
    return delegate ? &delegate->hooks() : nullptr;
}

void runNoCompanyOpenChecker() {
    if (ShellHooks* hooks = shellHooks(); hooks && hooks->noCompanyOpenChecker)
        hooks->noCompanyOpenChecker();
}

void runCloseNCOWindow() {
    if (ShellHooks* hooks = shellHooks(); hooks && hooks->closeNCOWindow)
        hooks->closeNCOWindow();
}

bool modalWindowIsUp() {
    if (RunLoop::modalDepth() > 0)
        return true;
    ShellHooks* hooks = shellHooks();
    return hooks && hooks->modalWindowIsUp && hooks->modalWindowIsUp();
}

void call(const std::function<void()>& fn) {
    if (fn)
        fn();
}

void setError(TFError* error, const TFError& value) {
    if (error)
        *error = value;
}

bool writable(const QString& path) {
    if (const auto& hook = companyShellHooks().isWritable)
        return hook(path);
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// The company preference object of the company settings' newer values is in the store already; the
// display name of a folder is its last component.
QString folderDisplayName(const QString& folder) {
    const QString name = QDir(folder).dirName();
    return name.isEmpty() ? folder : name;
}

// Reads the company's UUID, made and kept once when the file has none (`made` then says so).
QString ensureCompanyUUID(store::TFCoreDataAccess& connection, bool* made) {
    QString uuid = DBReadString(connection, cCompanySettingsTableID, cCompanyUUIDKey);
    *made = uuid.isEmpty();
    if (*made) {
        uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        DBWriteString(connection, cCompanySettingsTableID, cCompanyUUIDKey, uuid);
    }
    return uuid;
}

// The user's answer to the owner login, checked against the stored verifier.
bool ownerLogin(const QString& verifier) {
    const auto& ask = companyShellHooks().askOwnerPassword;
    if (!ask)
        return false; // nobody to ask: the owner cannot be let in
    for (;;) {
        const std::optional<QString> password = ask();
        if (!password)
            return false;
        if (PasswordVerifier::verify(*password, verifier))
            return true;
    }
}

// The company settings object; made when asked to and missing.
store::ObjectPtr companySettingsObject(store::Context& context, bool make) {
    store::FetchRequest request(QStringLiteral("Preferences"));
    request.limit = 1;
    store::Error error;
    const auto found = context.fetch(request, &error);
    if (!found.empty())
        return found.front();
    return make && !error.isSet() ? context.insert(QStringLiteral("Preferences")) : store::ObjectPtr();
}

} // namespace

static bool insertDefaultMileageRates(TFCompanyFileDoc& doc, store::Context& context);

void checkAndInsertDefaultMileageRatesForDocument(TFCompanyFileDoc& doc,
                                                  store::TFCoreDataAccess& connection) {
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return;
    uint8_t inserted = 0;
    if (DBReadBOOL(connection, cCompanySettingsTableID, cDidInsertDefaultMileageRates, &inserted) ==
            kReadFound &&
        inserted)
        return;
    store::Error error;
    const qint64 held = context->count(store::FetchRequest(cMileageRatesTableID), &error);
    if (error.isSet())
        return;
    // A file that holds rates keeps them; either way the defaults are never offered again.
    if (held == 0 && !insertDefaultMileageRates(doc, *context))
        return;
    DBWriteBOOL(connection, cCompanySettingsTableID, cDidInsertDefaultMileageRates, true);
}

static bool insertDefaultMileageRates(TFCompanyFileDoc& doc, store::Context& context) {
    struct DefaultRate {
        int year;
        uint32_t thousandths;
    };
    for (const DefaultRate rate : {DefaultRate{110, 500}, DefaultRate{109, 550}}) {
        const int32_t recNum = doc.nextFreeRecNumInPoolWithKey(kGeneralRecNumPoolKey);
        if (recNum <= 0)
            return false;
        MileageRate record;
        record.recNum = recNum;
        record.rate.Compose(0, rate.thousandths * 100, kBalQty);
        record.date = DateType(1, 1, rate.year).ToNormalizedNSDate();
        store::ObjectPtr object = context.insert(cMileageRatesTableID);
        if (!object)
            return false;
        Object2Entity(record, *object);
    }
    return true;
}

void checkMerchantServiceTicket(store::TFCoreDataAccess& connection) {
    store::Context* context = connection.managedObjectContext();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!context || !doc)
        return;
    const QString service = QString::fromLatin1(kMerchantServiceTicketService);
    store::ObjectPtr settings = companySettingsObject(*context, false);
    if (settings && settings->value(u"MASActive").toLongLong() == 1) {
        // Only whether a ticket is there: the ticket itself is never read here.
        QString account;
        if (KeychainController::getPasswordFromKeyChain(nullptr, service, &account, nullptr) ==
            KeychainStatus::kOK)
            return;
        // The alert shows the description; the reason is kept for whoever reads the error.
        const QString reason = loc("Merchant Services was enabled for this company file, but the Connection "
                                   "Ticket was not found in Keychain.");
        TFError error;
        error.code = -1;
        error.userInfo.insert(QString::fromLatin1(kNSLocalizedDescriptionKey), reason);
        error.userInfo.insert(QString::fromLatin1(kNSLocalizedFailureReasonErrorKey), reason);
        error.userInfo.insert(QString::fromLatin1(kNSLocalizedRecoverySuggestionErrorKey),
                              loc("All Merchant Service related features will be disabled until the "
                                  "Connection Ticket is reset"));
        PresentError(error);
        settings->setValue(u"MASActive", 0);
        return;
    }
    if (doc->companyUUID().isEmpty())
        return;
    QString account = doc->companyUUID();
    QString ticket;
    const int32_t status = KeychainController::getPasswordFromKeyChain(nullptr, service, &account, &ticket);
    const bool found = status == KeychainStatus::kOK && !ticket.isEmpty();
    ticket.fill(QChar(u'\0'));
    ticket.clear();
    if (!found)
        return;
    if (!settings)
        settings = companySettingsObject(*context, true);
    if (settings)
        settings->setValue(u"MASActive", 1);
}

CompanyShellHooks& companyShellHooks() {
    // The open transaction lists are kept from open to close; due memorized transactions are entered once
    // the desktop is back.
    static CompanyShellHooks hooks = [] {
        CompanyShellHooks defaults;
        defaults.txListInit = &TxListInit;
        defaults.txListFini = &TxListFini;
        defaults.standingOrdersStart = [] { StandingOrderNotifyProc(); };
        defaults.menuItemTitleForTag = &MainMenuTitleForTag;
        return defaults;
    }();
    return hooks;
}

void ShowCompanyToolbarOf(const TFCompanyFileDoc& doc) {
    CompanyShellHooks& hooks = companyShellHooks();
    if (hooks.showCompanyToolbar)
        hooks.showCompanyToolbar();
    if (hooks.companyToolbarSetName)
        hooks.companyToolbarSetName(doc.displayName());
}

TFCompanyFileDoc* OpenCompanyDocument() {
    return openDocumentHolder().get();
}

int64_t PhysicalMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? int64_t(pages) * int64_t(size) : 0;
}

NewestDocuments NewestSourceDocuments(store::Context& context) {
    NewestDocuments out;
    store::Store& store = context.store();
    if (!store.model().entity(QStringLiteral("targs")))
        return out;
    // As the store sorts them going down: dated lines first, then by date, then by number. The conditions
    // are those of the lines' own indexes, which answer from the newest line on.
    auto newest = [&store](const char* condition) -> std::optional<QString> {
        store::Error error;
        store::Store::Stmt s =
            store.prepare(QByteArray("SELECT ZDOCUMENT FROM ZTARGS WHERE ") + condition +
                              " ORDER BY ZCREATIONDATE DESC, ZRECNUM DESC, Z_PK ASC LIMIT 1",
                          &error);
        const int rc = s ? sqlite3_step(s.get()) : SQLITE_ERROR;
        if (rc == SQLITE_ROW)
            return sqlite3_column_type(s.get(), 0) == SQLITE_NULL
                       ? QString()
                       : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)),
                                           sqlite3_column_bytes(s.get(), 0));
        if (rc != SQLITE_DONE)
            ConsoleLog(s ? store.sqliteError(rc, QStringLiteral("Reading the newest documents")).description()
                         : error.description());
        return std::nullopt;
    };
    out.cashSale = newest("ZISSOURCE IS 1 AND ZVIEW IS 5");
    out.finChrg = newest("ZISSOURCE IS 1 AND ZISFINCHRG IS 1");
    return out;
}

bool ShouldStartLineCacheLoader(int64_t physicalMemory) {
    return physicalMemory > int64_t(1073741824);
}

void ShowErrIfNotClosing(const QString& text) {
    if (SystemIsClosing())
        return;
    TFStandardAlert alert(TFStandardAlert::kStop, text, QString(),
                          AppServices::localizedString(QStringLiteral("Error")));
    alert.SetOKButtonString(AppServices::localizedString(QStringLiteral("OK")));
    alert.DoDialog();
}

// ---- Recent files

QStringList RecentCompanyFiles() {
    QStringList existing;
    const QStringList noted = UserDefaults::standardUserDefaults()
                                  .objectForKey(QString::fromLatin1(kRecentCompanyFilesKey))
                                  .toStringList();
    for (const QString& path : noted)
        if (QFileInfo::exists(path) && !existing.contains(path))
            existing.push_back(path);
    return existing;
}

void NoteRecentCompanyFile(const QString& path) {
    if (path.isEmpty())
        return;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    QStringList noted = defaults.objectForKey(QString::fromLatin1(kRecentCompanyFilesKey)).toStringList();
    noted.removeAll(path);
    noted.prepend(path);
    while (noted.size() > 10)
        noted.removeLast();
    defaults.setObject(QString::fromLatin1(kRecentCompanyFilesKey), noted);
}

// ---- Version history

QString LikePatternForLiteral(const QString& text) {
    QString pattern;
    pattern.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'*' || c == u'?')
            pattern += u'\\';
        pattern += c;
    }
    return pattern;
}

bool AddToVersionHistory(store::TFCoreDataAccess& connection, const QString& version,
                         const QString& explanation) {
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return false;
    store::ObjectPtr entry = context->insert(cFileHistoryTableID);
    if (!entry)
        return false;
    entry->setValue(u"version", version);
    entry->setValue(u"lastDateUsed", AppServices::now().toUTC());
    if (!explanation.isNull())
        entry->setValue(u"explanation", explanation);
    return !store::CommitPendingChanges(connection).isSet();
}

void ClearVersionHistory(store::TFCoreDataAccess& connection) {
    DBDeleteRecords(connection, cFileHistoryTableID, store::Predicate());
}

QString GetPreviousVersionAsProductName(store::TFCoreDataAccess& connection) {
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return QString();
    store::FetchRequest request(cFileHistoryTableID);
    request.sort = {store::SortDescriptor{QStringLiteral("lastDateUsed"), true, QString()}};
    store::Error error;
    const auto entries = context->fetch(request, &error);
    if (entries.size() < 2)
        return QString();
    QString version;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const QString v = entries[i]->value(u"version").toString();
        if (!v.isEmpty() && v.front() == u'V') {
            version = v;
            break;
        }
    }
    if (version.size() < 2)
        return QStringLiteral("Legacy");
    switch (version.at(1).unicode()) {
    case u'9':
        return QStringLiteral("TF2007");
    case u'8':
        return QStringLiteral("TF2006");
    case u'7':
        return QStringLiteral("TF2005");
    case u'6':
        return QStringLiteral("TF6");
    case u'5':
        return QStringLiteral("TF5");
    case u'4':
        return QStringLiteral("TF4");
    case u'3':
        return QStringLiteral("TF3");
    case u'2':
        return QStringLiteral("TF2");
    case u'1': {
        const QString two = version.mid(1, 2);
        if (two == u"13")
            return QStringLiteral("TF4");
        if (two == u"12")
            return QStringLiteral("TF3");
        if (two == u"11")
            return QStringLiteral("TF2");
        if (two == u"10")
            return QStringLiteral("TF1");
        return QStringLiteral("Legacy");
    }
    default:
        return QStringLiteral("Legacy");
    }
}

// ---- Opening

int32_t TFCompanyFileDoc::openDocumentWithContentsOfURL(const QString& path, bool brandNewSystem,
                                                        bool bypassPassword, const QString& newSystemName,
                                                        bool restoreDesktop, TFSharedFileClient* client,
                                                        TFError* error) {
    InitSystemParms& parms = gInitSystemParms();
    parms.useInitSystemParms = true;
    parms.brandNewSystem = brandNewSystem;
    parms.bypassPassword = bypassPassword;
    parms.pNewSystemName = newSystemName;
    parms.restoreDesktop = restoreDesktop;
    parms.sharedFileClient = client;
    parms.initReturn = 0;

    // A refused close stops here: nothing of the open company, and no file, is touched.
    if (!QueryCloseSystemAndBackup(true, true, false)) {
        parms.useInitSystemParms = false;
        return 0;
    }
    if (brandNewSystem) {
        if (QFileInfo::exists(path)) {
            // Never remove a file that another copy of the program has open.
            TFError lockError;
            auto probe = TFExclusiveFileOpener::openTokenLockFile(
                path, TFExclusiveFileOpener::systemUserFullName(), &lockError);
            if (!probe) {
                ShowErrIfNotClosing(lockError.localizedDescription());
                setError(error, lockError);
                parms.useInitSystemParms = false;
                return 0;
            }
            probe->close();
            QFile existing(path);
            if (!existing.remove()) {
                const TFError removeError = TFError::errorWithDescription(
                    QStringLiteral("The existing file \"%1\" could not be replaced: %2")
                        .arg(QFileInfo(path).fileName(), existing.errorString()));
                ShowErrIfNotClosing(removeError.localizedDescription());
                setError(error, removeError);
                parms.useInitSystemParms = false;
                return 0;
            }
        }
        // The new store: made, given its built-in records on the next open's repairs, and closed.
        TFCompanyFileDoc maker;
        store::Error storeError;
        bool made = maker.configurePersistentStoreCoordinatorForURL(path, &storeError);
        if (made) {
            if (auto c = maker.prefConnection()) {
                maker.prepareNewDatabaseUsingConnection(*c);
                made = !store::CommitPendingChanges(*c).isSet();
            }
            made = maker.closeStore(&storeError) && made;
        }
        if (!made) {
            const TFError createError = TFError::errorWithDescription(
                QStringLiteral("The new company file \"%1\" could not be created. %2")
                    .arg(QFileInfo(path).fileName(), storeError.description()));
            ShowErrIfNotClosing(createError.localizedDescription());
            setError(error, createError);
            parms.useInitSystemParms = false;
            return 0;
        }
    } else if (QFileInfo::exists(path) && !writable(path)) {
        ShowErrIfNotClosing(QStringLiteral(
            "Your Company file is locked or read-only. Please unlock it before making changes"));
    }
    if (readFromURL(path, error))
        parms.initReturn = 1;
    parms.useInitSystemParms = false;
    return parms.initReturn;
}

bool StoreNewCompanyShipping(const QString& companyName, const QString& address) {
    PrefsCompanyConnection* connection = PrefsCurrentConnection();
    if (!connection)
        return false;
    connection->beginTransaction();
    connection->ensurePreferences();
    if (!companyName.isEmpty())
        connection->setPreferencesValue(QStringLiteral("shippingName"), companyName);
    for (const char* key : {"shippingAddr", "billingAddr"})
        if (!address.isEmpty() && connection->preferencesValue(QString::fromLatin1(key)).toString().isEmpty())
            connection->setPreferencesValue(QString::fromLatin1(key), address);
    return connection->endTransaction(true);
}

bool TFCompanyFileDoc::NewSystem(const QString& panelTitle, const QString& companyFileName,
                                 const QString& companyName) {
    const auto& choose = companyShellHooks().chooseNewCompanyFile;
    if (!choose)
        return false;
    QString folder =
        UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("TFCompanyFilesFolder"));
    QString path =
        choose(panelTitle, loc("PromptForNewFileName"), FileTools::cleanFileName(companyFileName), folder);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().compare(QLatin1String("tf2012"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".tf2012");
    DoWorking(24, 1, loc("WS_NEWDATA"));
    TFError error;
    const QString name = companyName.isEmpty() ? QFileInfo(path).completeBaseName() : companyName;
    if (openDocumentWithContentsOfURL(path, true, false, name, true, nullptr, &error) != 1) {
        if (error.code != 0 || !error.localizedDescription().isEmpty())
            ShowErrIfNotClosing(error.localizedDescription());
        EndWorking();
        return false;
    }
    Prefs& prefs = *PrefGetPref();
    prefs.setFirstTime(false);
    if (prefs.companyName().isEmpty())
        prefs.setCompanyName(name);
    if (!PrefsWriteAll(0) || !StoreNewCompanyShipping(prefs.companyName(), QString()))
        TFWarnMsg(QStringLiteral("The new company's name could not be saved."));
    if (TFCompanyFileDoc* doc = currentCompanyDoc()) {
        FindSpecialAccnt(doc->connection(), 8, true);
        if (companyShellHooks().companyToolbarSetName)
            companyShellHooks().companyToolbarSetName(doc->displayName());
    }
    EndWorking();
    return true;
}

namespace {
const QString kDebugDescription = QStringLiteral("NSDebugDescription");

// The refusal of a damaged file, with what SQLite said for the log and what the open wrote to the file.
TFError damagedFileError(const QString& description, const QString& details, const QString& written) {
    TFError error = TFError::errorWithCode(store::codes::FileDamaged, description);
    if (!details.isEmpty())
        error.userInfo.insert(kDebugDescription, details);
    if (!written.isEmpty()) {
        error.userInfo.insert(QString::fromLatin1(store::kWrittenAtOpenKey), written);
        error.userInfo.insert(QString::fromLatin1(kNSLocalizedRecoverySuggestionErrorKey), written);
    }
    return error;
}

// The program's version in the file's history, once.
void noteVersionUsed(store::TFCoreDataAccessHelper& pc) {
    const QString version = Util::GetApplicationVersionString();
    store::FetchRequest request(
        cFileHistoryTableID,
        store::Predicate::format(QStringLiteral("version LIKE %@"), {LikePatternForLiteral(version)}));
    request.sort = {store::SortDescriptor{QStringLiteral("lastDateUsed"), false, QString()}};
    request.limit = 1;
    store::Error e;
    const auto found = pc.managedObjectContext()->fetch(request, &e);
    if (found.empty() || found.front()->value(u"version").toString() != version)
        AddToVersionHistory(pc, version);
}

// A file opened again as it is after a repair could not mend it, or one the check of the whole file found
// damaged while it opened: the damage was said, and its writes are blocked.
bool knownDamaged(const store::Store* st) {
    return st && (st->options().knownDamaged || st->checkFoundDamage());
}

QString couldNotOpen(const QString& path, const QString& why) {
    return QStringLiteral("The company file \"%1\" could not be opened: %2.")
        .arg(QFileInfo(path).fileName(), why);
}
} // namespace

bool TFCompanyFileDoc::readFromURL(const QString& path, TFError* error) {
    setError(error, TFError());
    if (!QueryCloseSystemAndBackup(true, true, false))
        return false;
    if (FileIsInTheTrash(QUrl::fromLocalFile(path))) {
        setError(error, TFError::errorWithDescription(loc("FileInTrashError"), loc("FileInTrashRecovery")));
        return false;
    }
    try {
        auto doc = std::make_unique<TFCompanyFileDoc>();
        if (!doc->readDocWithCurrentSchema(path, error))
            return false;
        openDocumentHolder() = std::move(doc);
        return true;
    } catch (const std::exception& e) {
        TFWarnMsg(QString::fromUtf8(e.what()));
        if (!currentDoc())
            runNoCompanyOpenChecker();
        return false;
    }
}

bool TFCompanyFileDoc::openTokenLockFile(const QString& path, TFError* error) {
    OpenState& state = openState();
    state.sentinelFile =
        TFExclusiveFileOpener::openTokenLockFile(path, TFExclusiveFileOpener::systemUserFullName(), error);
    return state.sentinelFile != nullptr;
}

void TFCompanyFileDoc::closeTokenLockFile() {
    if (m_open && m_open->sentinelFile) {
        m_open->sentinelFile->close();
        m_open->sentinelFile.reset();
    }
}

bool TFCompanyFileDoc::holdsTokenLockFile() const {
    return m_open && m_open->sentinelFile && m_open->sentinelFile->isOpen();
}

TFFormwrightServer* TFCompanyFileDoc::formwrightServer() const {
    return m_open ? m_open->formwright.get() : nullptr;
}

QString TFCompanyFileDoc::displayName() const {
    if (m_interviewStandIn)
        return QString();
    const QString name = m_preferencesRead ? PrefGetPref()->companyName() : QString();
    return name.isEmpty() ? QFileInfo(m_fileURL).completeBaseName() : name;
}

bool TFCompanyFileDoc::readDocWithCurrentSchema(const QString& path, TFError* error) {
    setError(error, TFError());
    const QFileInfo info(path);
    // Checked before the store is opened, so a refused file is never touched.
    if (!info.exists()) {
        setError(error,
                 TFError::errorWithDescription(
                     QStringLiteral("The company file \"%1\" could not be found.").arg(info.fileName())));
        return false;
    }
    if (!writable(info.absolutePath())) {
        setError(error,
                 TFError::errorWithDescription(
                     QStringLiteral("The enclosing folder, \"%1\", is marked \"Read Only\".  Please change "
                                    "the folder's permissions to \"Read and Write\" and try again.")
                         .arg(folderDisplayName(info.absolutePath()))));
        return false;
    }
    if (!writable(path)) {
        setError(error, TFError::errorWithDescription(QStringLiteral(
                            "The file is locked or marked \"Read Only\".  Please unlock it, or change its "
                            "permissions to \"Read and Write,\" and try again.")));
        return false;
    }
    if (!openTokenLockFile(path, error))
        return false;
    store::Error storeError;
    const bool configured = configurePersistentStoreCoordinatorForURL(path, &storeError);
    // The open does not wait for the check of the whole file: what it writes is held until the check has
    // answered, and the company reads meanwhile.
    if (configured && m_store)
        m_store->holdOpenWrites();
    if (!configured) {
        closeTokenLockFile();
        // A damaged file keeps its code, and SQLite's words for the log: the open offers the way out of it.
        setError(
            error,
            storeError.code == store::codes::FileDamaged
                ? damagedFileError(
                      storeError.description(), storeError.userInfo.value(kDebugDescription).toString(),
                      storeError.userInfo.value(QString::fromLatin1(store::kWrittenAtOpenKey)).toString())
                : TFError::errorWithDescription(storeError.description()));
        return false;
    }

    // The options are used once.
    InitSystemParms& parms = gInitSystemParms();
    if (parms.useInitSystemParms) {
        parms.useInitSystemParms = false;
    } else {
        parms.brandNewSystem = false;
        parms.bypassPassword = false;
        parms.pNewSystemName.clear();
        parms.restoreDesktop = true;
    }

    setCurrentDoc(this);
    m_dontRestoreDesktop = !parms.restoreDesktop;
    buildRecNumSetsUsingConnection(connection(), nullptr);

    // Shared from the start of its open: what the open sets off (preference observers too) sees it so.
    m_sharedFileClient = parms.sharedFileClient;
    m_initDamaged = false;
    m_initFailure.clear();
    parms.initReturn = _InitSystem(path, parms.brandNewSystem, parms.bypassPassword, parms.pNewSystemName,
                                   parms.sharedFileClient != nullptr);
    // Damage any step of the open met refuses the file as the store's own checks do, with the way out: the
    // steps of the initialisation, its commit, and the reads and writes that follow it here.
    const auto damageMet = [&] {
        if (parms.initReturn != 1 || !m_store || m_store->damageNoted() == 0)
            return false;
        failInitSystem();
        parms.initReturn = 0;
        return true;
    };
    const auto refuse = [&] {
        m_sharedFileClient = nullptr;
        setCurrentDoc(nullptr);
        closeStore();
        runNoCompanyOpenChecker();
        if (m_initDamaged)
            setError(error, damagedFileError(store::Store::damagedFileError(path, QString()).description(),
                                             m_initDamage, m_initWritten));
        else if (!m_initFailure.isEmpty())
            setError(error, TFError::errorWithDescription(m_initFailure));
        return false;
    };
    if (damageMet() || parms.initReturn != 1)
        return refuse();

    // Document numbers from the newest lines.
    Prefs& prefs = *PrefGetPref();
    const NewestDocuments newest = NewestSourceDocuments(*managedObjectContext());
    prefs.setLastCashSaleDocNo(newest.cashSale ? *newest.cashSale : QStringLiteral("0"));
    prefs.setFinChrgDocNum(1);
    if (newest.finChrg) {
        QString prefix, suffix;
        int64_t number = 0;
        if (TFVeravorAvida::getDocumentNumPrefix(&prefix, &suffix, &number, *newest.finChrg)) {
            const uint16_t next = uint16_t(uint16_t(number) + 1);
            prefs.setFinChrgDocNum(next == 0 ? 1 : next);
        }
    }
    if (const std::optional<int64_t> transNum = maxMasterTransNum())
        prefs.setTransNum(uint32_t(*transNum));

    if (companyShellHooks().companyToolbarSetName)
        companyShellHooks().companyToolbarSetName(displayName());
    prefs.setLastDataURL(QUrl::fromLocalFile(path));
    // A file known damaged (opened again as it is, or found so by the check) takes nothing: the damage was
    // said already.
    const bool keepsNothing = knownDamaged(m_store.get());
    if (!keepsNothing && !PrefsWriteAll(0))
        ConsoleLog(QStringLiteral("The company's preferences could not be written after the open."));
    if (!keepsNothing && damageMet())
        return refuse();
    UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(kPrefLastDataURL), path);
    NoteRecentCompanyFile(path);
    if (!isMultiUser()) {
        TFCompanyFileDoc* self = this;
        RunLoop::performInDefaultMode([self] {
            if (currentCompanyDoc() == self)
                NotifyAll(true, NOTIFY_CONTACTSYNCSTART, NoticeValue::pointer(self));
        });
    }
    runCloseNCOWindow();
    // From here a write waits for what is left of the check; its answer settles the open's writes.
    if (m_store)
        m_store->endOpenWrites();
    return true;
}

void TFCompanyFileDoc::failInitSystem(const QString& why) {
    m_initDamaged = m_store && m_store->damageNoted() > 0;
    m_initDamage =
        m_initDamaged ? m_store->lastDamage().userInfo.value(kDebugDescription).toString() : QString();
    // Nothing of the open was committed: what its store wrote before the check is all the file got.
    m_initWritten = m_initDamaged ? m_store->writtenAtOpen() : QString();
    m_initFailure = why;
    if (auto pc = m_prefConnection; pc && pc->transactionNestingLevel() > 0) {
        while (pc->transactionNestingLevel() > 0)
            store::EndTransaction(*pc, false);
    }
    closeTokenLockFile();
    while (DoWorking_IsDisplayed() && EndWorking() > 0) {
    }
    SetSystemIsOpen(false);
    OpenState& state = openState();
    state.stopObserving();
    if (state.txListStarted)
        call(companyShellHooks().txListFini);
    if (state.printStarted)
        call(companyShellHooks().printTerm);
    state.txListStarted = state.printStarted = false;
    if (EdListDocumentTable())
        FreeEdlistsForDocument(EdListDocumentTable());
    m_edlists.reset();
    CustomDictTermMod();
    EdListSetCurrentStore(nullptr);
    state.edListStore.reset();
    state.formwright.reset();
    if (state.usersAttached) {
        UsersMgr::sharedInstance().detachCompany();
        state.usersAttached = false;
    }
    PrefsSetConnectionProvider({});
    state.prefsConnection.reset();
    m_preferencesRead = false;
    SetCurDataURL(QString());
    m_targetMgr.reset();
    m_objectsMgr.reset();
    closeStore();
    runNoCompanyOpenChecker();
}

int32_t TFCompanyFileDoc::_InitSystem(const QString& path, bool brandNewSystem, bool, const QString&,
                                      bool isMultiUser) {
    CompanyShellHooks& hooks = companyShellHooks();
    OpenState& state = openState();
    std::shared_ptr<store::TFCoreDataAccessHelper> pc = prefConnection();
    if (!pc) {
        failInitSystem(couldNotOpen(path, QStringLiteral("its store is not open")));
        return 0;
    }

    // 1. The object manager, the preferences and the company's identity.
    objects::MakeMainObjectsMgr(*this);
    runCloseNCOWindow();
    SetCurDataURL(path);
    state.prefsConnection = std::make_unique<StorePrefsConnection>(*pc);
    StorePrefsConnection* prefsConnection = state.prefsConnection.get();
    PrefsSetConnectionProvider([prefsConnection] { return prefsConnection; });
    bool madeIdentity = false;
    m_companyUUID = ensureCompanyUUID(*pc, &madeIdentity);
    {
        TFCompanyFileDoc* self = this;
        NotificationCenter& center = NotificationCenter::defaultCenter();
        state.tokens.push_back(
            center.addObserver(QString::fromLatin1(kWindowWillCloseNotice), [self](const TFNotice& n) {
                self->windowWillClose(static_cast<QObject*>(n.object.pointerValue()));
            }));
        state.tokens.push_back(
            center.addObserver(u"TFPrintingDidCompleteOrUserCancelled", [self](const TFNotice& n) {
                self->printingDidCompleteOrUserCancelled(static_cast<QObject*>(n.object.pointerValue()));
            }));
    }
    {
        const QString uuid = m_companyUUID;
        Prefs::setCompanyIdentityProvider([uuid, isMultiUser] {
            return Prefs::CompanyIdentity{uuid, isMultiUser};
        });
    }
    PrefsReadAll(1);
    m_preferencesRead = true;
    Prefs& prefs = *PrefGetPref();
    prefs.setTimesProgUsed(prefs.timesProgUsed() + 1);

    // 2. The owner login.
    UsersMgr& users = UsersMgr::sharedInstance();
    state.usersAttached = true;
    users.attachCompany(&state.usersStore);
    // Identifiers made for good are kept though the company closes before the check of its file answers.
    if ((madeIdentity || users.madeAdministratorUUID()) && m_store)
        m_store->keepOpenWrites();
    // A user who logged in through the login window has been checked already.
    std::shared_ptr<TFUserMO> loggedIn = users.takeLoggedInUser();
    if (!loggedIn && !prefs.ownerPswd().isEmpty() && !users.hasUsers() && !ownerLogin(prefs.ownerPswd())) {
        failInitSystem();
        return 0;
    }
    // 3. The current user.
    std::shared_ptr<TFUserMO> user = loggedIn ? loggedIn : users.phantomUser();
    if (std::shared_ptr<TFUserMO> migrated = users.migrateExistingData(); migrated && !loggedIn)
        user = migrated;
    if (!user) {
        failInitSystem(couldNotOpen(path, QStringLiteral("no user of the company was found")));
        return 0;
    }
    users.setCurrentUser(user);
    PrefsReadUserValues();

    // 4. The version history.
    noteVersionUsed(*pc);

    // 5. Transaction lists and printing.
    call(hooks.txListInit);
    state.txListStarted = true;
    call(hooks.printInit);
    state.printStarted = true;

    // 6.-7. Progress, and the store transaction of the initialisation.
    state.edListStore = std::make_unique<EdListCompanyStore>(*this);
    while (DoWorking_IsDisplayed() && EndWorking() > 0) {
    }
    DoWorking(CountAllEdListRecords(state.edListStore.get()), 1, loc("WS_OPENDATA"));
    store::BeginTransaction(*pc);
    // The reads that follow the commit, once before the repairs that commit on their own: damage they would
    // meet is noted now, and no commit of the open reaches the damaged file. Read again after the commit,
    // as the repairs may change them.
    NewestSourceDocuments(*managedObjectContext());
    maxMasterTransNum();

    // 8.-9. The custom fields and the lists.
    if (!CustomDictInitMod(*pc)) {
        failInitSystem(couldNotOpen(path, QStringLiteral("its custom fields could not be read")));
        return 0;
    }
    EdListSetCurrentStore(state.edListStore.get());
    EdListTable* lists = MakeEdListsForDocument(state.edListStore.get());
    if (!lists) {
        failInitSystem(couldNotOpen(path, QStringLiteral("its lists could not be read")));
        return 0;
    }
    m_edlists = std::shared_ptr<void>(lists, [](void*) {}); // the list engine owns the table

    // 10.-15.
    SetFiscArray(prefs.fiscalBegin());
    if (!isMultiUser)
        checkAndInsertDefaultMileageRatesForDocument(*this, *pc);
    Percent(10);
    SetSystemIsOpen(true);
    // The date new transactions propose starts from today in each company opened.
    TransServices().setNewTransDate(GetSystemDate());
    if (!isSampleData())
        prefs.setFirstTime(false);
    PrefsWriteAll(0); // inside the transaction: its failure fails the commit below

    // 16.-17. The caches. The headers and source lines are read with the line proxies, at their first
    // reader's request: the open reads neither.
    EndWorking();
    DoWorking(100, 32, QStringLiteral("Loading Transactions"));
    makeDeferredLineProxies();
    CreateLinkCache(connection());
    const int64_t memory = hooks.physicalMemory ? hooks.physicalMemory() : PhysicalMemoryBytes();
    if (ShouldStartLineCacheLoader(memory))
        startTargetCacheLoading();

    // 18.-20. The designer link and the repairs.
    SetProgressText(loc("WS_VERIFY"));
    Percent(10);
    state.formwright = std::make_unique<TFFormwrightServer>(*this);
    postConversionCheckUsingConnection(*pc);
    EndWorking();

    // 24. The merchant service is on only while its connection ticket is in the keyring.
    checkMerchantServiceTicket(*pc);

    // 25. The initialisation's notice now, inside the transaction; the open's after the commit.
    TFCompanyFileDoc* self = this;
    state.tokens.push_back(NotificationCenter::defaultCenter().addObserver(
        NOTIFY_OPENSYSTEM, [self](const TFNotice&) { self->handleOpenSystem(); }, this));
    NotifyAll(true, NOTIFY_SYSTEMINIT, {}, NoticeValue(brandNewSystem ? 1 : 0));

    // Damage met on the way fails the open before its commit, which would only be refused.
    if (m_store && m_store->damageNoted() > 0) {
        failInitSystem();
        return 0;
    }
    if (!commitInitSystem(path, *pc))
        return 0;
    // Queued only once the commit held, so that an open that failed is never announced.
    NotifyAll(false, NOTIFY_OPENSYSTEM, NoticeValue::pointer(this), NoticeValue(brandNewSystem ? 1 : 0));
    if (!isMultiUser && prefs.autoImportFolderOn())
        call(hooks.autoImportStart);
    return 1;
}

// 26. The commit, without the store's validation; a commit that fails fails the open. A damaged file
// opened again as it is, or one the check of the whole file found damaged, takes none of it: given up, not
// refused.
bool TFCompanyFileDoc::commitInitSystem(const QString& path, store::TFCoreDataAccessHelper& pc) {
    // The store holds what the open writes until the check of the whole file has passed; damage it found
    // undoes it all, and the company stays open with nothing of the open written to it.
    const bool keepsNothing = knownDamaged(m_store.get());
    struct ValidationOff {
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        const QString key = store::kShouldDoCoreDataValidationDefault;
        const bool had = defaults.hasStoredValue(key);
        const QVariant value = defaults.objectForKey(key);
        ValidationOff() { defaults.setObject(key, false); }
        ~ValidationOff() { had ? defaults.setObject(key, value) : defaults.removeObjectForKey(key); }
    };
    store::Error commitError;
    {
        const ValidationOff off;
        commitError = store::EndTransaction(pc, !keepsNothing);
    }
    if (commitError.isSet() && !keepsNothing) {
        ConsoleLog(QStringLiteral("The company could not be opened: ") + commitError.description());
        failInitSystem(couldNotOpen(path, commitError.description()));
        return false;
    }
    return true;
}

void TFCompanyFileDoc::handleOpenSystem() {
    m_gotOpenSystem = true;
    finishOpenSystem();
}

void TFCompanyFileDoc::finishOpenSystem() {
    if (m_finishedOpenSystem || !m_gotOpenSystem || m_waitingForFW)
        return;
    CompanyShellHooks& hooks = companyShellHooks();
    // Damage first met by the open's own work here is met in the open: the file is refused as an open that
    // met it earlier refuses it. A file known damaged (opened again as it is, or found so by the check of
    // the whole file) was said to be once already.
    const bool refusable = m_store && !knownDamaged(m_store.get());
    const int damageBefore = m_store ? m_store->damageNoted() : 0;
    if (std::unique_ptr<TFDocUpgradeNotice> notice = std::move(m_upgradeNotice))
        notice->execute();
    call(hooks.remindersStart);
    call(hooks.payrollNotice);
    RestoreDesktop(this);
    call(hooks.standingOrdersStart);
    if (refusable && m_store && m_store->damageNoted() > damageBefore) {
        refuseDamageMetAfterTheOpen();
        return;
    }
    UsersMgr& users = UsersMgr::sharedInstance();
    users.processMigrationDict();
    if (const auto user = users.currentUser())
        user->lastLogIn = AppServices::now().toUTC();
    // The home page, once per company and user account. While the new-company interview runs, its files
    // are not shown one (nor marked): the interview opens the home page of the company it made.
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QString homeKey = QStringLiteral("didAutoShowHomePage_%1").arg(m_companyUUID);
    TFAppDelegate* delegate = TFAppDelegate::getAppDelegate();
    const bool interviewOpen =
        delegate && delegate->hooks().newCompanyInterviewOpen && delegate->hooks().newCompanyInterviewOpen();
    if (!interviewOpen && !m_companyUUID.isEmpty() && !defaults.hasStoredValue(homeKey)) {
        defaults.setObject(homeKey, true);
        if (hooks.handleMenuCommand)
            hooks.handleMenuCommand(1800);
    }
    // The data-sync agent, when its program is set up: an argument list, never a shell line.
    const QString agent = defaults.stringForKey(QString::fromLatin1(kDataSyncAgentPathKey));
    if (!agent.isEmpty() && QFileInfo(agent).isExecutable() && !openState().ndsAgent) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(agent);
        process->setArguments({});
        process->start(QIODevice::WriteOnly);
        openState().ndsAgent = std::move(process);
    }
    m_finishedOpenSystem = true;
}

// The company closes without writing (its writes are blocked) and the user gets the damaged file's refusal
// with its way out. Not inside the open's notice: the close ends this document.
void TFCompanyFileDoc::refuseDamageMetAfterTheOpen() {
    m_refusesDamage = true;
    const QString path = m_fileURL;
    const TFError refusal =
        damagedFileError(store::Store::damagedFileError(path, QString()).description(),
                         m_store->lastDamage().userInfo.value(kDebugDescription).toString(), QString());
    TFCompanyFileDoc* self = this;
    RunLoop::performInDefaultMode([self, path, refusal] {
        // Only the company that met the damage, still open (another may live where it did).
        if (currentCompanyDoc() != self || !self->m_refusesDamage)
            return;
        if (!QueryCloseSystem(false, false, false)) {
            // Left open, with its writes blocked: the damage is said as damage met later is.
            self->m_refusesDamage = false;
            self->m_finishedOpenSystem = true;
            if (self->m_store) {
                const store::Error blocked = self->m_store->writesBlockedError();
                PresentError(ErrorFromStoreError(blocked.domain, blocked.code, blocked.userInfo));
            }
            return;
        }
        TFAppDelegate* delegate = TFAppDelegate::getAppDelegate();
        if (!delegate || !delegate->offerDamagedFileRescue(path, refusal))
            PresentError(refusal);
        if (!currentDoc())
            runNoCompanyOpenChecker();
    });
}

void TFCompanyFileDoc::setUpgradeNotice(std::unique_ptr<TFDocUpgradeNotice> notice) {
    m_upgradeNotice = std::move(notice);
}

void TFDocUpgradeNotice::execute() const {
    for (;;) {
        TFStandardAlert alert(TFStandardAlert::kNote, message, explanation);
        alert.SetOKButtonString(loc("OK"));
        alert.SetCancelButtonString(loc("ShowFileInFinder"));
        alert.SetHasHelp(false, 0);
        // Only the second button shows the file; any other way out of the alert ends the notice.
        if (alert.DoDialog() != 2 || TFScripting::isExecuting())
            return;
        // The file manager cannot select the file; it opens the folder that holds it.
        LaunchAppWithDoc(QUrl::fromLocalFile(QFileInfo(destFileName).absolutePath()), 0, 0);
    }
}

// ---- The reopen that waits for an event

DelayedOpen::DelayedOpen(QString url, bool remote) : m_url(std::move(url)), m_remote(remote) {
    static uint64_t serials = 0;
    m_serial = ++serials;
    m_dialogsWereSuppressed = TFScripting::suppressAllDialogs();
    TFScripting::setSuppressAllDialogs(true);
    m_suppressing = true;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    if (m_remote) {
        m_token = center.addObserver(u"MultiUserServersChanged", [this](const TFNotice& n) {
            checkForMatch(n.value(u"MUNotificationServerInfo").pointerAs<const ServerInfo>());
        });
    } else {
        m_token = center.addObserver(NOTIFY_CLOSESYSTEM, [this](const TFNotice&) { postOpen(); });
    }
}

DelayedOpen::~DelayedOpen() {
    stopObserving();
    restoreDialogs();
}

void DelayedOpen::restoreDialogs() {
    if (m_suppressing)
        TFScripting::setSuppressAllDialogs(m_dialogsWereSuppressed);
    m_suppressing = false;
}

void DelayedOpen::stopObserving() {
    if (m_token)
        NotificationCenter::defaultCenter().removeObserver(m_token);
    m_token = 0;
}

void DelayedOpen::open() {
    if (m_remote && companyShellHooks().multiUserBrowsing)
        companyShellHooks().multiUserBrowsing(true);
}

void DelayedOpen::postOpen() {
    stopObserving();
    // Never inside the close: the company that closes is gone before the file opens again. Matched by its
    // serial, as a later reopen may live where this one did.
    RunLoop::performInDefaultMode([serial = m_serial] {
        if (delayedOpen && delayedOpen->serial() == serial)
            delayedOpen->postPostOpen();
    });
}

void DelayedOpen::postPostOpen() {
    // Kept alive to the end of this call, though it no longer waits.
    std::unique_ptr<DelayedOpen> keep;
    if (delayedOpen.get() == this)
        keep = std::move(delayedOpen);
    restoreDialogs();
    TFCompanyFiles::openRegularOrSampleFile(QUrl::fromLocalFile(m_url), nullptr, nullptr);
}

void DelayedOpen::checkForMatch(const ServerInfo* server) {
    if (!server || server->remoteURL != m_url)
        return;
    stopObserving();
    std::unique_ptr<DelayedOpen> keep;
    if (delayedOpen.get() == this)
        keep = std::move(delayedOpen);
    restoreDialogs();
    TFError error;
    TFCompanyFiles::openRegularOrSampleFile(QUrl(m_url), server->service, &error);
    CompanyShellHooks& hooks = companyShellHooks();
    if (hooks.multiUserBrowsing)
        hooks.multiUserBrowsing(false);
    if (hooks.delayedOpenCompleted)
        RunLoop::performInDefaultMode([error, done = hooks.delayedOpenCompleted] { done(error); });
}

DelayedOpen& StartDelayedOpen(const QString& url, bool remote) {
    delayedOpen.reset(); // the one that waited gives its dialogs back first
    delayedOpen = std::make_unique<DelayedOpen>(url, remote);
    return *delayedOpen;
}

// ---- Closing

bool QueryCloseSystem(bool ask, bool allowWrite, bool quitting) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !SystemIsOpen())
        return true;
    const bool closed = doc->CloseSystem(ask, allowWrite, quitting);
    if (closed && openDocumentHolder().get() == doc)
        openDocumentHolder().reset();
    return closed;
}

bool QueryCloseSystemAndBackup(bool ask, bool allowWrite, bool quitting) {
    if (!SystemIsOpen())
        return true;
    if (modalWindowIsUp())
        return false;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    const auto user = UsersMgr::sharedInstance().currentUser();
    if ((doc && doc->isMultiUser()) || !user || !user->isAdmin)
        return QueryCloseSystem(ask, allowWrite, quitting);

    CompanyShellHooks& hooks = companyShellHooks();
    // A file with damage found and not mended is backed up by no close: its archive would push a sound
    // backup out of those kept.
    const bool damaged = doc && doc->store() && doc->store()->writesBlocked();
    const bool autoBackupDue = !damaged && hooks.isTimeToAutoBackup && hooks.isTimeToAutoBackup();
    const bool reminderDue = !damaged && hooks.isTimeToRemindBackup && hooks.isTimeToRemindBackup();
    // The backup drive: warned about before the close when the chosen folder's volume is not there.
    Prefs& prefs = *PrefGetPref();
    const QString backupPath = NSURLFromDDF(prefs.autoBackupPath()).toLocalFile();
    if (!backupPath.isEmpty()) {
        const bool mounted =
            hooks.volumeMounted ? hooks.volumeMounted(backupPath) : QFileInfo::exists(backupPath);
        if (!mounted) {
            const QString volume = QString::fromUtf8(prefs.autoBackupPath().volName,
                                                     qstrnlen(prefs.autoBackupPath().volName, 130));
            TFWarnMsg(QStringLiteral(
                          "Your backup drive (%1) is not mounted. Your backup file will be saved on your "
                          "startup drive.")
                          .arg(volume.isEmpty() ? QStringLiteral("No volume name") : volume));
        }
    }
    const QString companyFile = CurDataURL();
    const QString onlineArchive = !damaged && prefs.autoBackupDotMacOnClose() && hooks.prepareOnlineBackup
                                      ? hooks.prepareOnlineBackup()
                                      : QString();
    // A due backup or reminder moves the count of the last backup before the close, which writes the
    // preferences to the file (after it nothing reaches the file); a close refused puts it back.
    const int32_t lastBackup = prefs.lastBackup();
    if (autoBackupDue || reminderDue)
        prefs.setLastBackup(prefs.timesProgUsed());
    if (!QueryCloseSystem(ask, allowWrite, quitting)) {
        PrefGetPref()->setLastBackup(lastBackup);
        return false;
    }
    if (autoBackupDue && hooks.doAutoBackup)
        hooks.doAutoBackup(companyFile);
    if (reminderDue && hooks.remindBackup)
        hooks.remindBackup(companyFile);
    if (!onlineArchive.isEmpty() && hooks.onlineBackupOnClose)
        hooks.onlineBackupOnClose(companyFile, onlineArchive);
    return true;
}

bool TFCompanyFileDoc::CloseSystem(bool ask, bool allowWrite, bool quitting) {
    if (allowWrite)
        call(companyShellHooks().saveCompanyToolbarConfig);
    const bool wasMultiUser = isMultiUser();
    if (m_sharedFileClient) {
        m_sharedFileClient = nullptr;
        gInitSystemParms().sharedFileClient = nullptr;
    }
    gCloseSystemParms = CloseSystemParms{true, ask, allowWrite, quitting, false};
    // The document framework's can-close question, which carries the pending request.
    gCloseSystemParms.pending = false;
    gCloseSystemParms.result = _CloseSystem(ask, allowWrite, quitting);
    if (!gCloseSystemParms.result)
        return false;
    setCurrentDoc(nullptr);
    if (m_open)
        m_open->stopObserving();
    const bool result = gCloseSystemParms.result;
    closeTokenLockFile();
    runNoCompanyOpenChecker();
    closeStore();
    // A served file's local copy would be deleted here; files are never served, and a company file is
    // never deleted by a close.
    if (wasMultiUser)
        ConsoleLog(QStringLiteral("The closed company was shared; its file is kept."));
    ClearDocumentChatController();
    return result;
}

bool TFCompanyFileDoc::_CloseSystem(bool ask, bool allowWrite, bool quitting) {
    if (!SystemIsOpen())
        return false;
    const Prefs& prefs = *PrefGetPref();
    if (allowWrite && prefs.saveDesktop() == 3 && !DesktopIsManual()) {
        if (!SaveDesktop())
            TFWarnMsg(QStringLiteral("The open windows could not be saved for the next time."));
    }
    if (!CloseAllWindows(ask, true, true)) {
        SetSystemIsClosing(false);
        return false;
    }
    SetSystemIsClosing(true);
    call(companyShellHooks().autoImportStop);
    NotifyAll(true, NOTIFY_CLOSESYSTEM, NoticeValue::pointer(this));
    OpenState& state = openState();
    if (state.formwright)
        state.formwright->closeDesigner();
    cancelTargetCacheLoading();
    if (state.formwright) {
        state.formwright->close();
        state.formwright.reset();
    }
    if (state.ndsAgent) {
        // The agent ends when its input closes; it is not waited for.
        state.ndsAgent->closeWriteChannel();
        state.ndsAgent.release()->setParent(nullptr);
    }
    if (!shutdownSystem(allowWrite, quitting))
        TFWarnMsg(QStringLiteral("The company's preferences could not be saved. The company was closed."));
    state.stopObserving();
    SetSystemIsClosing(false);
    return true;
}

bool TFCompanyFileDoc::shutdownSystem(bool allowWrite, bool quitting) {
    CompanyShellHooks& hooks = companyShellHooks();
    OpenState& state = openState();
    std::shared_ptr<store::TFCoreDataAccessHelper> pc = prefConnection();
    if (pc)
        store::BeginTransaction(*pc);
    call(hooks.itemToPayItemTerm);
    if (state.printStarted)
        call(hooks.printTerm);
    if (state.txListStarted)
        call(hooks.txListFini);
    state.printStarted = state.txListStarted = false;
    if (EdListDocumentTable())
        FreeEdlistsForDocument(EdListDocumentTable());
    m_edlists.reset();
    CustomDictTermMod();
    bool written = true;
    if (allowWrite) {
        written = PrefsWriteAll(0);
        // The per-user values went to the user's settings: they reach the disk with the company file.
        UserDefaults::standardUserDefaults().synchronize();
    }
    SetSystemIsOpen(false);
    NotifyAll(true, NOTIFY_SYSTEMCLOSED, {}, NoticeValue(quitting ? 1 : 0));
    SetCurDataURL(QString());
    if (pc)
        written = !store::EndTransaction(*pc, true).isSet() && written;

    EdListSetCurrentStore(nullptr);
    state.edListStore.reset();
    if (state.usersAttached) {
        UsersMgr::sharedInstance().detachCompany();
        state.usersAttached = false;
    }
    PrefsSetConnectionProvider({});
    Prefs::setCompanyIdentityProvider({});
    state.prefsConnection.reset();
    m_preferencesRead = false;
    m_targetMgr.reset();
    m_objectsMgr.reset();
    return written;
}

// ---- The delegate's hooks

void RegisterCompanyOpenClose(TFAppDelegate& delegate) {
    ShellHooks& hooks = delegate.hooks();
    hooks.systemIsOpen = [] { return SystemIsOpen(); };
    hooks.queryCloseSystemAndBackup = [](bool ask, bool allowWrite, bool quitting) {
        return QueryCloseSystemAndBackup(ask, allowWrite, quitting);
    };
    hooks.closeSystemAtExit = [] { QueryCloseSystem(false, true, true); };
    CloseSystemMsg::closeHandler() = [] { QueryCloseSystem(false, true, false); };
}
