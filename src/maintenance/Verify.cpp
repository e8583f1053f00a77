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
#include "maintenance/VerifyChanges.h"
#include "maintenance/VerifySql.h"
#include "maintenance/VerifyValues.h"
#include "store/Context.h"
#include "store/Model.h"
#include "store/OpenCheck.h"
#include "store/Store.h"
#include "store/TFCoreDataAccessHelper.h"
#include "store/salvage/Salvage.h"
#include "users/UsersMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <map>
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

// The checks read every table, the lines more than once: the file's cache is held at a quarter of its size
// meanwhile, and what it took is handed back at the end, so that a verify does not keep the file in memory
// beside what its checks hold. What is read again comes from the system's cache of the file.
class CacheHeldWhileChecking {
public:
    explicit CacheHeldWhileChecking(std::shared_ptr<store::Store> st) : m_store(std::move(st)) {
        setSize(std::max(m_store->options().cacheSize / kShare, kLeast));
    }
    ~CacheHeldWhileChecking() {
        store::Error ignored;
        m_store->exec("PRAGMA shrink_memory", &ignored);
        setSize(m_store->options().cacheSize);
    }
    CacheHeldWhileChecking(const CacheHeldWhileChecking&) = delete;
    CacheHeldWhileChecking& operator=(const CacheHeldWhileChecking&) = delete;

private:
    static constexpr int kShare = 4;
    static constexpr int kLeast = 2000; // pages
    void setSize(int pages) {
        store::Error ignored;
        m_store->exec("PRAGMA cache_size=" + QByteArray::number(pages), &ignored);
    }
    std::shared_ptr<store::Store> m_store;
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

struct TFVerify::RowsHeld {
    std::map<qint64, qint64> masters; // key to transaction number
    QSet<qint64> lines;
};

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
CompanyShellHooks::RebuiltCopyChecks TFVerify::CheckRebuiltCopy() {
    constexpr int16_t kRebuildHistoryEntry = 7;
    const QString again = QStringLiteral("Choose File > Rebuild Company Data to mend the copy.");
    const WindowsClosedWhileChecking windows(0);
    if (!windows.closed()) {
        const QString said = QStringLiteral("The rebuild's checks did not run on it. ") + again;
        return {said, said};
    }
    m_connection = nullptr;
    std::optional<RowsHeld> before;
    if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc(); doc && doc->store()) {
        m_connection = &doc->connection();
        before = rowsHeld();
        m_connection = nullptr;
    }
    const bool clean = VerifyData(true, true);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!m_connection || !m_commitFailure.isEmpty() || !doc || !doc->store() ||
        doc->store()->writesBlocked()) {
        const QString said = QStringLiteral("The rebuild's checks could not mend it. ") + again;
        return {said, said};
    }
    noteRebuildInHistory(kRebuildHistoryEntry, QString());
    CompanyShellHooks::RebuiltCopyChecks said = checksSaid(before ? &*before : nullptr);
    const QString done =
        GetIndNSString(5100, 22) +
        (clean ? QString() : QStringLiteral(" The debug log lists what its checks found and mended."));
    said.summary = JoinedSentences({said.summary, done});
    said.details = JoinedSentences({said.details, done});
    return said;
}

// The summary says that the checks removed and changed rows; the details say every row.
CompanyShellHooks::RebuiltCopyChecks TFVerify::checksSaid(const RowsHeld* before) const {
    const QString changed = changedText();
    const QString removed = before ? removedSince(*before) : QString();
    return {JoinedSentences({before ? removedSince(*before, true) : QString(),
                             changed.isEmpty() ? QString()
                                               : QStringLiteral("The rebuild's checks also changed some of "
                                                                "what they kept.")}),
            JoinedSentences({removed, changed})};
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

// The file's pages checked on threads of their own while the records are checked, and beside them
// the values their rows hold: damage in either is what no check of the records sees. Damage in the pages
// is said before what their values hold.
struct TFVerify::PageCheck {
    PageCheck(const QString& path, const store::Model& model, const QString& configuration)
        : values([this, path, &model, configuration] {
              valuesHold = storedValuesHold(
                  path, model, configuration, [this] { return stop.load(); }, &valuesFound);
          }),
          thread([this, path] {
              sound = store::checkFileForVerify(
                  path, [this] { return stop.load(); }, &found);
              values.join();
              if (sound && !stop.load() && !valuesHold) {
                  sound = false;
                  found = valuesFound;
              }
              done = true;
          }) {}
    void finish() {
        if (thread.joinable())
            thread.join();
    }
    bool damaged() const { return done && !sound && found.code == store::codes::FileDamaged; }

    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    bool sound = false;
    store::Error found;
    bool valuesHold = true;
    store::Error valuesFound;
    int damageNotedBefore = 0; // the store's count when the checks began
    bool settled = false;      // a rebuild has taken the outcome
    // Last: they start once the rest is made, and end before it goes; the pages' thread ends the other.
    std::jthread values;
    std::jthread thread;
};

TFVerify::TFVerify() = default;
TFVerify::~TFVerify() = default;

// A rebuild's repairs go into the file only once its pages were found sound: the repairs were gathered
// while they were checked. Whatever blocked the writes is not in the file then, unless the checks' own
// reads met damage meanwhile. A file whose pages are not sound takes nothing more, its close's mark
// neither.
bool TFVerify::pagesAllowWrites() {
    if (!m_pageCheck)
        return true;
    PageCheck& check = *m_pageCheck;
    if (!check.settled) {
        check.finish();
        check.settled = true;
        if (check.sound && storeOf().damageNoted() == check.damageNotedBefore)
            storeOf().allowWrites();
        else if (!check.sound) // damage is salvaged, a file that could not be read is said: no word here
            storeOf().blockWrites();
    }
    return check.sound;
}

bool TFVerify::pagesFoundDamaged() const {
    return m_pageCheck && m_pageCheck->damaged();
}

// A rebuild writes only to a file whose pages are sound. A damaged file is salvaged into a new one, the
// damaged file is kept beside it under a name that says so, and the company opens again on the new file.
bool TFVerify::salvagePages(const store::Error& pages) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    std::shared_ptr<store::Store> st = doc ? doc->store() : nullptr;
    if (!st)
        return false;
    const QString path = st->path();
    // A copy that could not be written says why and what then mends it; only a file that gave no copy
    // sends the user to a backup.
    auto failed = [&](const QString& why, const QString& writeFailure = QString()) {
        if (const std::shared_ptr<store::Store> still = TFCompanyFileDoc::currentCompanyDoc()
                                                            ? TFCompanyFileDoc::currentCompanyDoc()->store()
                                                            : nullptr)
            still->blockWrites();
        ConsoleLog(QStringLiteral("The salvage of %1 failed: %2").arg(path, why));
        TFWarnMsg(
            pages.description() + QLatin1Char(' ') +
            (writeFailure.isEmpty()
                 ? QString::fromLatin1(kCouldNotMend)
                 : QStringLiteral("The rebuild could not write the mended copy: %1. Nothing was written "
                                  "to the company file: %2")
                       .arg(writeFailure,
                            writeFailure == QLatin1String("the disk is full")
                                ? QStringLiteral("once its disk has room for a copy of it, choose File > "
                                                 "Rebuild Company Data again.")
                                : QStringLiteral("choose File > Rebuild Company Data again once its disk "
                                                 "can be written, or restore the company from a "
                                                 "backup."))));
        return false;
    };
    // What a rebuild that ended half way left goes first.
    const QString salvaged = store::salvageStagingName(path);
    for (const QString& leftover : {salvaged, salvaged + QStringLiteral("-journal")})
        if (QFileInfo(leftover).isFile() && QFile::remove(leftover))
            ConsoleLog(
                QStringLiteral("A copy an earlier rebuild left unfinished was removed: %1").arg(leftover));
    store::SalvageReport report;
    store::Error why;
    // Only a sound file takes the damaged one's place: the salvage checks its new file whole and gives none
    // that fails.
    if (!store::salvageStoreFile(path, salvaged, st->model(), st->options().configuration, &report, &why))
        return failed(why.description() + QLatin1Char(' ') +
                          why.userInfo.value(QStringLiteral("NSDebugDescription")).toString(),
                      store::salvageWriteFailure(why, path));
    if (const QString kept = report.keptLog(); !kept.isEmpty())
        ConsoleLog(QStringLiteral("The salvage of %1: %2").arg(path, kept));
    st.reset();
    if (!QueryCloseSystem(false, false, false)) {
        QFile::remove(salvaged);
        return failed(QStringLiteral("the company did not close"));
    }
    const QString aside = store::damagedFileName(path);
    QString reason;
    // The damaged file goes aside with its own journal files; a stale journal under the new name goes.
    if (!convert::moveStoreFileAside(path, aside, &reason)) {
        QFile::remove(salvaged);
        reopenCompany(path, true);
        return failed(reason);
    }
    if (!convert::replaceStoreFile(salvaged, path, &reason)) {
        convert::moveStoreFileAside(aside, path);
        QFile::remove(salvaged);
        reopenCompany(path, true);
        return failed(reason);
    }
    m_salvage = report;
    m_damagedAside = aside;
    m_pagesSalvaged = true;
    return reopenCompany(path);
}

TFVerify::RowsHeld TFVerify::rowsHeld() const {
    RowsHeld held;
    store::Store& st = storeOf();
    const store::EntityDesc* masters = st.model().entity(u"masters");
    const store::EntityDesc* lines = st.model().entity(u"targs");
    const store::PropertyDesc* number = masters ? masters->property(u"transNum") : nullptr;
    store::Error error;
    if (masters && number) {
        store::Store::Stmt s =
            st.prepare("SELECT Z_PK, " + number->column + " FROM " + masters->table, &error);
        while (s && sqlite3_step(s.get()) == SQLITE_ROW)
            held.masters[sqlite3_column_int64(s.get(), 0)] = sqlite3_column_int64(s.get(), 1);
    }
    if (lines) {
        store::Store::Stmt s = st.prepare("SELECT Z_PK FROM " + lines->table, &error);
        while (s && sqlite3_step(s.get()) == SQLITE_ROW)
            held.lines.insert(sqlite3_column_int64(s.get(), 0));
    }
    return held;
}

// The transactions and lines the checks removed since `before` (lines that lost their transaction, the
// transactions whose lines were lost), as the salvage tells its own losses; empty when none.
QString TFVerify::removedSince(const RowsHeld& before, bool brief) const {
    const RowsHeld now = rowsHeld();
    store::SalvageLoss masters{QStringLiteral("masters"), 0, {}};
    for (const auto& [key, number] : before.masters)
        if (!now.masters.count(key)) {
            ++masters.rows;
            if (number > 0)
                masters.transactionNumbers << number;
            else
                ++masters.withoutNumber;
        }
    store::SalvageLoss lines{QStringLiteral("targs"), 0, {}};
    for (qint64 key : before.lines)
        lines.rows += now.lines.contains(key) ? 0 : 1;
    store::SalvageReport removed;
    removed.losses = {masters, lines};
    const QString text = removed.lostText(brief ? 2 : 0);
    return text.isEmpty() ? QString()
                          : QStringLiteral("The rebuild's checks then removed what the lost records left "
                                           "incomplete: %1.")
                                .arg(text);
}

bool TFVerify::reopenCompany(const QString& path, bool damaged) {
    TFError error;
    if ((damaged ? TFCompanyFileDoc::reopenDamagedCompany(path, &error)
                 : TFCompanyFileDoc::openDocumentWithContentsOfURL(path, false, true, QString(), false,
                                                                   nullptr, &error)) &&
        TFCompanyFileDoc::currentCompanyDoc())
        return true;
    PresentError(error);
    return false;
}

// A rebuild's checks run while the pages are checked; damage found there gives up their repairs, and the
// checks run again on the salvaged file.
bool TFVerify::VerifyData(bool fix, bool quiet, const QString& titleKey) {
    if (!fix || gVerifyRunning)
        return checkRecords(fix, quiet, titleKey);
    m_salvage.reset();
    m_pagesSalvaged = false;
    m_pageDamage.reset();
    const bool clean = checkRecords(true, quiet, titleKey);
    if (!m_pageDamage)
        return clean;
    const store::Error pages = *m_pageDamage;
    m_pageDamage.reset();
    {
        RunningScope mending;
        if (!salvagePages(pages))
            return false;
    }
    // The company opened again on the salvaged file: its rows before the checks.
    if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc(); doc && doc->store()) {
        m_connection = &doc->connection();
        m_beforeChecks = std::make_shared<RowsHeld>(rowsHeld());
    }
    const bool mended = checkRecords(true, quiet, titleKey);
    m_beforeChecks.reset();
    return mended;
}

bool TFVerify::checkRecords(bool fix, bool quiet, const QString& titleKey) {
    m_doc = TFCompanyFileDoc::currentCompanyDoc();
    UtilityConnectionScope utility(m_doc);
    if (gVerifyRunning)
        return false;
    RunningScope running;
    if (!SystemIsOpen() || !m_doc || !m_doc->store() || !userMayMaintain())
        return false;
    m_connection = &m_doc->connection();
    m_commitFailure.clear();
    const CacheHeldWhileChecking cache(m_doc->store());

    const QString title =
        AppServices::localizedString(titleKey.isNull() ? QStringLiteral("WS_VERIFY") : titleKey);
    DoWorking(progressTotal(storeOf()), fix ? kRebuildFlags : kVerifyFlags, title);
    DebugOpen();
    // A verify writes nothing; a rebuild's repairs wait for the pages' outcome (pagesAllowWrites). A file
    // just salvaged was read whole by its salvage.
    if (!fix || !m_pagesSalvaged) {
        m_pageCheck = std::make_unique<PageCheck>(storeOf().path(), storeOf().model(),
                                                  storeOf().options().configuration);
        m_pageCheck->damageNotedBefore = storeOf().damageNoted();
    }
    bool problem = runChecks(fix);
    bool pagesDamaged = false, pagesUnread = false;
    store::Error pages;
    if (m_pageCheck) {
        const bool cancelledNow = UserAborted();
        if (cancelledNow && !m_pageCheck->settled)
            m_pageCheck->stop = true;
        m_pageCheck->finish();
        if (fix && !cancelledNow)
            pagesAllowWrites();
        else if (fix && m_pageCheck->damaged()) // a cancelled rebuild salvages nothing: said as any damage
            storeOf().noteDamage(m_pageCheck->found);
        pagesDamaged = !cancelledNow && m_pageCheck->damaged();
        pagesUnread = fix && !cancelledNow && !m_pageCheck->sound && !pagesDamaged;
        pages = m_pageCheck->found;
        m_pageCheck.reset();
    }
    if (pagesDamaged)
        DebugPrint(pages.description() + QLatin1Char(' ') +
                   pages.userInfo.value(QStringLiteral("NSDebugDescription")).toString() + QLatin1Char('\n'));
    if (pagesDamaged && fix)
        DebugPrint(QStringLiteral("Nothing found above was corrected in the damaged file: its pages are "
                                  "salvaged into a new file, and the checks run again on that.\n"));
    DebugPrint(QStringLiteral("Verify Completed\n"));
    DebugClose();
    const bool cancelled = UserAborted();
    EndWorking();

    if (fix && pagesDamaged) {
        // Nothing was written: the salvage follows.
        m_pageDamage = pages;
        problem = true;
    } else if (fix && pagesUnread) {
        TFWarnMsg(pages.description());
        problem = true;
    } else if (fix && !m_commitFailure.isEmpty()) {
        // Nothing was mended: say why, and never report the rebuild as done.
        TFWarnMsg(m_commitFailure);
        problem = true;
    } else if (pagesDamaged && !cancelled) {
        TFWarnMsg(pages.description() + QLatin1Char(' ') +
                  QStringLiteral("Rebuild Company Data may mend it; if it does not, restore the company "
                                 "from a backup."));
        problem = true;
    } else if (!cancelled) {
        showOutcome(fix, quiet, &problem);
    }
    if (fix && m_salvage) {
        m_checksAfterSalvage = checksSaid(m_beforeChecks.get());
        showSalvage();
    }
    if (TFWorking::hasSharedInstance())
        TFWorking::sharedInstance().resetUserAborted();
    return !cancelled && !problem;
}

// What the salvage could not give, said whether the rebuild is quiet or not: the user must know.
// The summary first (the file's state, what was lost, what to do); every record and change in the details.
void TFVerify::showSalvage() {
    const CompanyShellHooks::RebuiltCopyChecks& checks = m_checksAfterSalvage;
    const QString kept =
        QStringLiteral("The damaged file is kept as \"%1\".").arg(QFileInfo(m_damagedAside).fileName());
    const QString summary = JoinedSentences({m_salvage->lostSentence(true), checks.summary, kept});
    const QString whole = JoinedSentences({m_salvage->lostSentence(), checks.details, kept});
    DetailedMsg(TFStandardAlert::kCaution,
                QStringLiteral("The company file was damaged and has been rebuilt."), summary,
                whole == summary ? QString() : whole);
}

void TFVerify::showOutcome(bool fix, bool quiet, bool* problem) {
    if (quiet && (fix || !*problem))
        return;
    if (fix) {
        // What the checks changed in the rows they kept is said; after a salvage, in its own message.
        const QString changed = m_pagesSalvaged ? QString() : changedText();
        if (changed.isEmpty())
            TFInfoMsg(22);
        else
            DetailedMsg(TFStandardAlert::kNote, GetIndNSString(5100, 1),
                        GetIndNSString(5100, 22) +
                            QStringLiteral(" The rebuild's checks changed some of what they kept."),
                        GetIndNSString(5100, 22) + QLatin1Char(' ') + changed);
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
    // A transaction that changed nothing writes nothing: the page check may go on meanwhile.
    if (context().hasChanges() && !pagesAllowWrites()) {
        store::EndTransaction(*m_connection, false);
        return false;
    }
    const store::Error failed = store::EndTransaction(*m_connection, true);
    if (!failed.isSet())
        return true;
    if (m_commitFailure.isEmpty())
        m_commitFailure = failed.description();
    return false;
}

bool TFVerify::runChecks(bool fix) {
    m_totals.reset();
    m_changes = fix ? std::make_shared<Changes>() : nullptr;
    m_memorizedChanged = false;
    // Damage in the pages gives up what a rebuild's checks would mend: the rest need not run.
    auto skip = [this, fix] { return UserAborted() || (fix && pagesFoundDamaged()); };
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
    if (!fix || !pagesFoundDamaged())
        problem |= VerifyMasters(fix);
    if (!skip())
        problem |= VerifyTargets(fix);
    if (!skip())
        problem |= VerifyLinks(fix);
    if (!skip())
        problem |= VerifyTrans(fix);
    if (!skip())
        problem |= VerifyInventoryHistories(fix);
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
