#include "maintenance/Verify.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/ErrorPresentation.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "convert/conversion/ConversionFiles.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/SystemMetrics.h"
#include "core/base/WindowGlue.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "maintenance/VerifySql.h"
#include "store/Context.h"
#include "store/Salvage.h"
#include "store/Store.h"
#include "store/TFCoreDataAccessHelper.h"
#include "users/UsersMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <thread>

namespace maintenance {

namespace {

// Lives for the whole process: a nested run answers false at once.
bool gVerifyRunning = false;
// Reset to 5000 whenever a new activity message is set.
uint32_t gProgressCounter = 5000;

constexpr int32_t kVerifyFlags = 25;  // shown at once, with a Cancel button
constexpr int32_t kRebuildFlags = 17; // shown at once, no Cancel button

QString localized(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// Sets the utility-connection flag for the run and puts the old value back at every exit.
class UtilityConnectionScope {
public:
    explicit UtilityConnectionScope(TFCompanyFileDoc* doc) : m_doc(doc) {
        if (m_doc) {
            m_was = m_doc->isUtilityConnection();
            m_doc->setIsUtilityConnection(true);
        }
    }
    ~UtilityConnectionScope() {
        if (m_doc)
            m_doc->setIsUtilityConnection(m_was);
    }
    UtilityConnectionScope(const UtilityConnectionScope&) = delete;
    UtilityConnectionScope& operator=(const UtilityConnectionScope&) = delete;

private:
    TFCompanyFileDoc* m_doc;
    bool m_was = false;
};

class RunningScope {
public:
    RunningScope() { gVerifyRunning = true; }
    ~RunningScope() { gVerifyRunning = false; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

// Mending every record asks the right to edit transactions; a single user always has it.
bool userMayMaintain() {
    const UsersMgr& users = UsersMgr::sharedInstance();
    return !users.currentUser() || users.currentUserMay(RightArea::TransactionAction, kTransActionEdit);
}

qint64 progressTotal(store::Store& st) {
    const qint64 m = CountRows(st, QStringLiteral("masters"));
    const qint64 t = CountRows(st, QStringLiteral("targs"));
    const qint64 l = CountRows(st, QStringLiteral("links"));
    const qint64 i = CountRows(st, QStringLiteral("items"));
    const qint64 a = CountRows(st, QStringLiteral("accounts"));
    const qint64 n = CountRows(st, QStringLiteral("names"));
    const qint64 s = CountRows(st, QStringLiteral("activities"));
    const qint64 x = m;
    return 2 * m + 4 * t + 3 * l + 2 * i + 4 * a + n + 3 * x + 2 * s +
           MaxRecNum(st, QStringLiteral("names")) + MaxRecNum(st, QStringLiteral("memTrans"));
}

} // namespace

VerifyServices& verifyServices() {
    static VerifyServices services;
    return services;
}

bool VerifyIsRunning() {
    return gVerifyRunning;
}

store::Context& TFVerify::context() const {
    return *m_connection->managedObjectContext();
}

store::Store& TFVerify::storeOf() const {
    return context().store();
}

namespace {
// The windows close while the file is checked and open again as they were once it is done, whatever
// became of the run; when one refuses to close nothing runs and what is still open stays.
class WindowsClosedWhileChecking {
public:
    // With note 0 the windows close without a word.
    explicit WindowsClosedWhileChecking(int16_t note) : m_desktop(CaptureDesktop()) {
        if (note != 0 && Util::AnyWindowsOpen())
            TFWarnMsg(note);
        m_closed = CloseAllWindows(true, true, false);
        if (!m_closed)
            TFWarnMsg(704);
    }
    ~WindowsClosedWhileChecking() {
        if (m_closed && SystemIsOpen())
            ReopenDesktop(m_desktop);
    }
    WindowsClosedWhileChecking(const WindowsClosedWhileChecking&) = delete;
    WindowsClosedWhileChecking& operator=(const WindowsClosedWhileChecking&) = delete;
    bool closed() const { return m_closed; }

private:
    QVariantMap m_desktop;
    bool m_closed = false;
};
} // namespace

void TFVerify::DoVerify(bool fix, bool quiet) {
    const WindowsClosedWhileChecking windows(701);
    if (windows.closed())
        VerifyData(fix, quiet);
}

void TFVerify::DoVerifyFixData(bool askForBackup, int16_t messageIndex, const QString& note, bool quiet) {
    const WindowsClosedWhileChecking windows(702);
    if (windows.closed())
        VerifyFixData(askForBackup, messageIndex, note, quiet);
}

bool TFVerify::VerifyFixData(bool askForBackup, int16_t messageIndex, const QString& note, bool quiet,
                             const QString& titleKey) {
    if (!OkayToRebuild(askForBackup))
        return false;
    const bool result = VerifyData(true, quiet, titleKey.isNull() ? QStringLiteral("WS_REBUILD") : titleKey);
    if (result)
        noteRebuildInHistory(messageIndex, note);
    return result;
}

void TFVerify::noteRebuildInHistory(int16_t messageIndex, const QString& note) {
    if (messageIndex == 0 || !m_connection)
        return;
    const QString text = GetIndNSString(9200, uint16_t(messageIndex));
    if (!AddToVersionHistory(*m_connection, text, note))
        ConsoleLog(QStringLiteral("The version history of the rebuild could not be written."));
    DebugOpen();
    DebugRPrint(8000, 139, text.toUtf8().constData());
    DebugClose();
}

// No backup first: the damaged file the copy came from is left as it was. The checks run quietly, so that
// their outcome is said in the one message of the rebuilt copy; a failure to write their repairs is said
// at once, as in any rebuild.
QString TFVerify::CheckRebuiltCopy() {
    constexpr int16_t kRebuildHistoryEntry = 7;
    const QString again = QStringLiteral("Choose File > Rebuild Company Data to mend the copy.");
    const WindowsClosedWhileChecking windows(0);
    if (!windows.closed())
        return QStringLiteral("The rebuild's checks did not run on it. ") + again;
    m_connection = nullptr;
    const bool clean = VerifyData(true, true);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!m_connection || !m_commitFailure.isEmpty() || !doc || !doc->store() || doc->store()->writesBlocked())
        return QStringLiteral("The rebuild's checks could not mend it. ") + again;
    noteRebuildInHistory(kRebuildHistoryEntry, QString());
    const QString done = GetIndNSString(5100, 22);
    return clean ? done
                 : done + QLatin1Char(' ') +
                       QStringLiteral("The debug log lists what its checks found and mended.");
}

bool TFVerify::OkayToRebuild(bool askForBackup) {
    if (!askForBackup)
        return true;
    if (KeyboardOverride(3, false))
        return TFConfirmMsg(42, 43);
    // The note that a backup comes first lets the user stop there too.
    if (!ConfirmMsg(5100, 1, 12))
        return false;
    const BackupOutcome backup = verifyServices().backup ? verifyServices().backup() : BackupOutcome{};
    if (backup.written)
        return true;
    if (backup.cancelled)
        return false;
    return YesNoMsg(4900, 71, 79, false);
}

void TFVerify::setActivityMsg(const QString& message, bool noStep, uint32_t count) {
    if (message.isNull() || message == m_activity) {
        if (gProgressCounter >= count)
            return;
    } else {
        m_activity = message;
        gProgressCounter = 5000;
    }
    const QString text =
        count == 0 ? m_activity : QStringLiteral("%1 (%2)").arg(m_activity).arg(qulonglong(gProgressCounter));
    Percent(noStep ? 0 : 1, text);
    gProgressCounter += 5000;
}

uint32_t TFVerify::GetMaxRecNum(const QString& entity) const {
    return uint32_t(MaxRecNum(storeOf(), entity));
}

namespace {
constexpr const char* kCouldNotMend = "The rebuild could not mend it: restore the company from a backup.";
}

// A rebuild writes only to a file whose pages are sound. A damaged file is salvaged into a new one, the
// damaged file is kept beside it under a name that says so, and the company opens again on the new file.
TFVerify::Mending TFVerify::mendPages() {
    m_salvage.reset();
    m_pagesChecked = false;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!SystemIsOpen() || !doc || !doc->store() || !userMayMaintain())
        return Mending::Sound;
    std::shared_ptr<store::Store> st = doc->store();
    const QString path = st->path();
    store::Error pages;
    if (store::Store::checkWholeFile(
            path, [] { return false; }, &pages)) {
        // Whatever blocked the writes is not in the file now: the checks' repairs may go in.
        st->allowWrites();
        m_pagesChecked = true;
        return Mending::Sound;
    }
    if (pages.code != store::codes::FileDamaged) {
        st->blockWrites();
        TFWarnMsg(pages.description());
        return Mending::Failed;
    }
    auto failed = [&](const QString& why) {
        if (const std::shared_ptr<store::Store> still = TFCompanyFileDoc::currentCompanyDoc()
                                                            ? TFCompanyFileDoc::currentCompanyDoc()->store()
                                                            : nullptr)
            still->blockWrites();
        ConsoleLog(QStringLiteral("The salvage of %1 failed: %2").arg(path, why));
        TFWarnMsg(pages.description() + QLatin1Char(' ') + QString::fromLatin1(kCouldNotMend));
        return Mending::Failed;
    };
    const QString salvaged =
        QFileInfo(path).dir().filePath(QStringLiteral(".%1.salvage").arg(QFileInfo(path).fileName()));
    QFile::remove(salvaged);
    store::SalvageReport report;
    store::Error why;
    if (!store::salvageStoreFile(path, salvaged, st->model(), st->options().configuration, &report, &why))
        return failed(why.description());
    st.reset();
    if (!QueryCloseSystem(false, false, false)) {
        QFile::remove(salvaged);
        return failed(QStringLiteral("the company did not close"));
    }
    const QString aside = store::damagedFileName(path);
    QString reason;
    if (!convert::moveFileDurably(path, aside, false, &reason)) {
        QFile::remove(salvaged);
        reopenCompany(path);
        return failed(reason);
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            convert::moveFileDurably(path + QLatin1String(suffix), aside + QLatin1String(suffix), false);
    if (!convert::replaceStoreFile(salvaged, path, &reason)) {
        convert::moveFileDurably(aside, path, false);
        QFile::remove(salvaged);
        reopenCompany(path);
        return failed(reason);
    }
    m_salvage = report;
    m_damagedAside = aside;
    m_pagesChecked = true;
    if (!reopenCompany(path))
        return Mending::Failed;
    return Mending::Salvaged;
}

bool TFVerify::reopenCompany(const QString& path) {
    TFError error;
    if (TFCompanyFileDoc::openDocumentWithContentsOfURL(path, false, true, QString(), false, nullptr,
                                                        &error) &&
        TFCompanyFileDoc::currentCompanyDoc())
        return true;
    PresentError(error);
    return false;
}

bool TFVerify::VerifyData(bool fix, bool quiet, const QString& titleKey) {
    if (fix && !gVerifyRunning) {
        RunningScope mending;
        if (mendPages() == Mending::Failed)
            return false;
    }
    m_doc = TFCompanyFileDoc::currentCompanyDoc();
    UtilityConnectionScope utility(m_doc);
    if (gVerifyRunning)
        return false;
    RunningScope running;
    if (!SystemIsOpen() || !m_doc || !m_doc->store() || !userMayMaintain())
        return false;
    m_connection = &m_doc->connection();
    m_commitFailure.clear();

    const QString title =
        AppServices::localizedString(titleKey.isNull() ? QStringLiteral("WS_VERIFY") : titleKey);
    DoWorking(progressTotal(storeOf()), fix ? kRebuildFlags : kVerifyFlags, title);
    DebugOpen();
    // Damage in the file's own pages is what no check of the records sees. A verify writes nothing, so the
    // file's check reads it on a connection of its own while the records are checked; a rebuild checked
    // the pages (and salvaged damaged ones) before its checks.
    store::Error pages;
    bool pagesSound = true;
    std::atomic<bool> stopPages{false};
    const QString path = storeOf().path();
    const auto checkPages = [&] {
        pagesSound = store::Store::checkWholeFile(
            path, [&] { return stopPages.load(); }, &pages);
    };
    std::jthread alongside;
    if (!fix)
        alongside = std::jthread(checkPages);
    bool problem = runChecks(fix);
    if (alongside.joinable()) {
        stopPages = UserAborted();
        alongside.join();
    } else if (!UserAborted() && !m_pagesChecked) {
        checkPages();
    }
    const bool pagesDamaged = !UserAborted() && !pagesSound && pages.code == store::codes::FileDamaged;
    if (pagesDamaged)
        DebugPrint(pages.description() + QLatin1Char(' ') +
                   pages.userInfo.value(QStringLiteral("NSDebugDescription")).toString() + QLatin1Char('\n'));
    DebugPrint(QStringLiteral("Verify Completed\n"));
    DebugClose();
    const bool cancelled = UserAborted();
    EndWorking();

    if (fix && !m_commitFailure.isEmpty()) {
        // Nothing was mended: say why, and never report the rebuild as done.
        TFWarnMsg(m_commitFailure);
        problem = true;
    } else if (pagesDamaged && !cancelled) {
        if (fix)
            storeOf().blockWrites();
        TFWarnMsg(
            pages.description() + QLatin1Char(' ') +
            (fix ? QString::fromLatin1(kCouldNotMend)
                 : QStringLiteral("Rebuild Company Data may mend it; if it does not, restore the company "
                                  "from a backup.")));
        problem = true;
    } else if (!cancelled) {
        showOutcome(fix, quiet, &problem);
    }
    if (fix && m_salvage && !pagesDamaged)
        showSalvage();
    if (TFWorking::hasSharedInstance())
        TFWorking::sharedInstance().resetUserAborted();
    return !cancelled && !problem;
}

// What the salvage could not give, said whether the rebuild is quiet or not: the user must know.
void TFVerify::showSalvage() {
    TFStandardAlert alert(
        TFStandardAlert::kCaution, QStringLiteral("The company file was damaged and has been rebuilt."),
        m_salvage->lostSentence() + QLatin1Char(' ') +
            QStringLiteral("The damaged file is kept as \"%1\".").arg(QFileInfo(m_damagedAside).fileName()));
    alert.DoDialog();
}

void TFVerify::showOutcome(bool fix, bool quiet, bool* problem) {
    if (quiet && (fix || !*problem))
        return;
    if (fix) {
        TFInfoMsg(22);
        *problem = false;
    } else if (*problem) {
        TFWarnMsg(171);
    } else {
        TFInfoMsg(16);
    }
}

// Ends one of the rebuild's store transactions; false (and the store's reason kept) when it did not commit.
bool TFVerify::endStoreTransaction(bool fix) {
    if (!fix)
        return true;
    const store::Error failed = store::EndTransaction(*m_connection, true);
    if (!failed.isSet())
        return true;
    if (m_commitFailure.isEmpty())
        m_commitFailure = failed.description();
    return false;
}

bool TFVerify::runChecks(bool fix) {
    m_totals.reset();
    m_memorizedChanged = false;
    auto skip = [] { return UserAborted(); };
    if (fix)
        store::BeginTransaction(*m_connection);
    bool problem = !skip() && FindBrokenRelationships(fix);
    if (!endStoreTransaction(fix))
        return true;
    // A verify reads nothing through a broken relationship.
    if (!fix && problem)
        return problem;
    if (fix) {
        store::BeginTransaction(*m_connection);
        problem |= !skip() && RepairTargetsBeforeItems(fix);
        if (!endStoreTransaction(fix))
            return true;
        store::BeginTransaction(*m_connection);
    }
    growListToStore(kNamesListID, "names");
    growListToStore(kAccntsListID, "accounts");
    growListToStore(kMemTransListID, "memTrans");
    if (!skip())
        problem |= VerifyNames(fix);
    if (!skip())
        problem |= VerifyAccnts(fix);
    if (!skip())
        problem |= VerifyItems(fix);
    if (!skip())
        problem |= VerifyPayItems(fix);
    if (!skip())
        problem |= VerifyProjs(fix);
    if (!skip())
        progressOnly(localized("WS_VerifyShips"), "shipTypes");
    if (!skip())
        problem |= VerifyNTypes(fix);
    for (const auto& [key, entity] :
         {std::pair{"WS_VerifyTerms", "paymentTerms"}, std::pair{"WS_VerifyMemos", "memos"},
          std::pair{"WS_VerifyPayMeths", "payMethods"}})
        if (!skip())
            progressOnly(localized(key), entity);
    if (!skip())
        progressOnly(QStringLiteral("Verifying Vehicles"), "vehicles");
    if (!skip())
        problem |= VerifyMemorizedTransactions(fix);
    // The headers are checked even after a cancel.
    problem |= VerifyMasters(fix);
    if (!skip())
        problem |= VerifyTargets(fix);
    if (!skip())
        problem |= VerifyLinks(fix);
    if (!skip())
        problem |= VerifyTrans(fix);
    // The employees' year-to-date balances belong to payroll, which fills this in.
    if (!skip() && verifyServices().compareYTDEmpBal && verifyServices().compareYTDEmpBal(*m_connection, fix))
        problem |= !fix;
    if (!skip())
        VerifyPrefs();
    if (!skip())
        problem |= VerifyEdListDisplayIndexes(fix);
    if (!skip())
        problem |= VerifyAccntBals(fix);
    if (!skip())
        problem |= VerifyNameBals(fix);
    if (!skip())
        problem |= VerifyTimeRecords(fix);
    if (!skip())
        problem |= VerifyMileageRecords(fix);
    setActivityMsg(localized("WS_VerifyWrapUp"), false, 0);
    problem |= VerifyCINextRecord(fix);
    if (!endStoreTransaction(fix))
        return true;
    // The memorized transactions were renumbered in the store: their list reads them again.
    if (fix && m_memorizedChanged)
        EdListInit(EdListTypeToList(kMemTransListID), EdListCurrentStore());
    return problem;
}

bool TFVerify::VerifyPrefs() {
    setActivityMsg(localized("WS_VerifyPrefs"), false, 0);
    return false;
}

bool TFVerify::VerifyCINextRecord(bool fix) {
    if (UserAborted())
        return false;
    uint32_t max = 0;
    for (const char* entity : {"links", "masters", "targs", "memTxnMasters", "memTxnTargs"})
        max = std::max(max, GetMaxRecNum(QString::fromLatin1(entity)));
    const uint32_t next = PeekNextRecNum();
    // The next number is the one handed out next: equal to one in use would collide.
    if (next > max)
        return false;
    DebugRPrint(8000, 167, int32_t(next), int32_t(max));
    if (!fix)
        return true;
    SetNextRecNum(max + 1);
    DebugNSPrint(QStringLiteral("** Corrected **\n"));
    return false;
}

void InstallVerifyCommands() {
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    handlers.setHandler(QStringLiteral("TFVerify"), [](int32_t) {
        TFVerify verify;
        verify.DoVerify(false, false);
    });
    handlers.setHandler(QStringLiteral("TFVerifyFix"), [](int32_t argument) {
        TFVerify verify;
        verify.DoVerifyFixData(true, int16_t(argument), QString(), false);
    });
    companyShellHooks().checkRebuiltCopy = [] {
        TFVerify verify;
        return verify.CheckRebuiltCopy();
    };
}

} // namespace maintenance
