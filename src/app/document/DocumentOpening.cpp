// The delegate as the program's document controller: every way of opening a file ends here, is classified
// and routed; and the start-window check that keeps a window up while no company is open.

#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/ErrorPresentation.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Exceptions.h"
#include "core/base/Messages.h"
#include "core/base/RunLoop.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Model.h"
#include "store/salvage/Salvage.h"
#include "store/Store.h"
#include "users/UserLogin.h"
#include "users/UsersMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

void setError(TFError* out, const TFError& error) {
    if (out)
        *out = error;
}

bool hasSuffix(const QString& path, const char* suffix) {
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

bool isCancelled(const TFError& error) {
    return error.domain == ErrorDomains::cocoa() && error.code == kUserCancelledErrorCode;
}

} // namespace

int TFAppDelegate::classifyDocument(const QString& path) {
    // A copy a rebuild was still writing is no company, whatever it holds.
    if (store::isSalvageStagingName(path))
        return kNotACompanyFile;
    if (const auto& classify = documentKindHooks().classifyDocument)
        return classify(path);
    QVariantMap metadata;
    store::Error error;
    if (QFileInfo(path).isFile() && store::Store::readMetadata(path, &metadata, &error) &&
        store::CoreDataSimpleDocument::currentModel()->isCompatible(
            metadata, QString::fromLatin1(TFCompanyFileDoc::kPersistentEntitiesConfiguration)))
        return kCurrentCompanyStore;
    if (QFileInfo(path).isFile() &&
        (hasSuffix(path, kCacheExtension) || TFCompanyFileDoc::isTallyfoldMacFile(path)))
        return kOlderCompanyFile;
    return kNotACompanyFile;
}

QString TFAppDelegate::typeForContentsOfURL(const QString& path, TFError* error) {
    if (hasSuffix(path, kCacheExtension) || TFCompanyFileDoc::isTallyfoldMacFile(path))
        return QString::fromLatin1(kCompanyFileType);
    if (hasSuffix(path, kInterchangeExtension))
        return QStringLiteral("com.norvane.tallyfold.lxf");
    if (TFCompanyFileDoc::isBackupFile(path) || TFCompanyFileDoc::isEncryptedBackupFile(path))
        return QStringLiteral("com.norvane.tallyfold.backup");
    if (documentKindHooks().openStatementFile && (hasSuffix(path, "tfo") || hasSuffix(path, "ofx")))
        return QStringLiteral("com.norvane.tallyfold.tfo");
    setError(error,
             TFError::errorWithDescription(QStringLiteral("\"%1\" is not a kind of file Tallyfold can open.")
                                               .arg(QFileInfo(path).fileName())));
    return QString();
}

namespace {

// A file named as today's company files that the store cannot read is a bad file, not an old one: the
// store's own checks say what is wrong with it. False when the store reads it.
bool unreadableStoreError(const QString& path, TFError* error) {
    if (QFileInfo(path).suffix().compare(QLatin1String("tf2012"), Qt::CaseInsensitive) != 0)
        return false;
    QVariantMap metadata;
    store::Error storeError;
    if (store::Store::readMetadata(path, &metadata, &storeError))
        return false;
    setError(error, ErrorFromStoreError(storeError.domain, storeError.code, storeError.userInfo));
    return true;
}

// Why an older company file, or a bad file named as a company file, does not open.
void olderFileError(const QString& path, TFError* error) {
    if (unreadableStoreError(path, error))
        return;
    // Older and foreign company files need the conversion, which this version does not have: nothing is
    // written to them.
    if (TFAppDelegate::typeForContentsOfURL(path, error).isEmpty())
        return;
    setError(error,
             TFError::errorWithDescription(loc("CannotConvertYetError").arg(QFileInfo(path).fileName()),
                                           loc("CannotConvertYetRecovery")));
}

} // namespace

bool TFAppDelegate::runLoginWithFileMetaData(const QVariantList& users, TFError* error) {
    if (users.isEmpty())
        return true;
    // Without a login window (a headless run) a file with users is refused rather than opened unchecked.
    if (!hooks_.runUserLogin) {
        setError(error, TFError::errorWithDescription(loc("FileHasUsersError"), loc("FileHasUsersRecovery")));
        return false;
    }
    UserLoginClient client(users);
    if (hooks_.runUserLogin(client) != 0 && client.user()) {
        UsersMgr::sharedInstance().setLoggedInUser(client.user());
        return true;
    }
    if (client.error())
        setError(error, *client.error());
    return false;
}

bool TFAppDelegate::openDocumentWithContentsOfURL(const QString& path, bool display, TFError* error) {
    Q_UNUSED(display);
    setError(error, TFError());
    if (!QFileInfo::exists(path)) {
        setError(error,
                 TFError::errorWithDescription(loc("FileNotFoundError").arg(QFileInfo(path).fileName())));
        return false;
    }
    if (store::isSalvageStagingName(path)) {
        setError(error, TFError::errorWithDescription(
                            QStringLiteral("\"%1\" is a copy that a rebuild was still writing when it ended, "
                                           "not a company file: it does not open.")
                                .arg(QFileInfo(path).fileName()),
                            QStringLiteral("Open the damaged company file again to rebuild it; the rebuild "
                                           "removes this copy.")));
        return false;
    }
    const int kind = classifyDocument(path);
    if (kind == kNotACompanyFile || kind == kBackupArchiveFile) {
        if (hasSuffix(path, kInterchangeExtension))
            return TFLXFDoc::openDocument(path, error);
        // A statement file that did not open has said why already.
        if (kind == kNotACompanyFile && documentKindHooks().openStatementFile &&
            (hasSuffix(path, "tfo") || hasSuffix(path, "ofx")))
            return documentKindHooks().openStatementFile(path);
        if (kind == kBackupArchiveFile || TFCompanyFileDoc::isBackupFile(path) ||
            TFCompanyFileDoc::isEncryptedBackupFile(path))
            return TFBackupDoc::openDocument(path, error);
        // A file named as a store says what the store's checks found; a file of no company kind says so;
        // any other is a company file the classifier does not recognise.
        if (documentKindHooks().classifyDocument && unreadableStoreError(path, error))
            return false;
        if (typeForContentsOfURL(path, error).isEmpty() || !documentKindHooks().classifyDocument)
            return false;
        setError(error, TFError::errorWithDescription(loc("FileUnrecognizableError"),
                                                      loc("FileUnrecognizableDescription")));
        return false;
    }
    if (kind == kCurrentCompanyStore) {
        if (loginUserID_.isEmpty()) {
            QVariantMap metadata;
            store::Error storeError;
            if (!store::Store::readMetadata(path, &metadata, &storeError)) {
                setError(error, ErrorFromStoreError(storeError.domain, storeError.code, storeError.userInfo));
                return false;
            }
            if (!runLoginWithFileMetaData(metadata.value(QString::fromLatin1(kUsersMetaData)).toList(),
                                          error))
                return false;
        }
        TFError openError;
        const bool opened = hooks_.openCompanyStore ? hooks_.openCompanyStore(path, &openError)
                                                    : TFCompanyFileDoc::readFromURL(path, &openError);
        loginUserID_.clear();
        UsersMgr::sharedInstance().takeLoggedInUser(); // a login serves the one open it was made for
        if (!opened)
            setError(error, openError);
        return opened;
    }
    if (const auto& convert = documentKindHooks().readLegacyDocument)
        return convert(path, error);
    olderFileError(path, error);
    return false;
}

bool TFAppDelegate::applicationOpenFile(const QString& path) {
    if (working_) {
        beep();
        return true;
    }
    const CompanyDocumentState state =
        hooks_.companyDocumentState ? hooks_.companyDocumentState()
        : !TFCompanyFileDoc::currentCompanyDoc()
            ? CompanyDocumentState::None
            : (TFCompanyFileDoc::currentCompanyDoc()->finishedOpenSystem() ? CompanyDocumentState::Open
                                                                           : CompanyDocumentState::Opening);
    const int kind = classifyDocument(path);
    if (state == CompanyDocumentState::Open && isOlderCompanyKind(kind) &&
        !documentKindHooks().readLegacyDocument) {
        // This version opens no older file: the open company stays open and the user hears why.
        TFError error;
        olderFileError(path, &error);
        PresentError(error);
        return true;
    }
    if (state == CompanyDocumentState::Open && kind != kNotACompanyFile) {
        const bool closed = hooks_.queryCloseSystemAndBackup
                                ? hooks_.queryCloseSystemAndBackup(true, true, false)
                                : QueryCloseSystemAndBackup(true, true, false);
        if (!closed) {
            beep();
            return true;
        }
    } else if (state == CompanyDocumentState::Opening) {
        beep();
        return true;
    }
    working_ = true;
    TFError error;
    if (!openDocumentWithContentsOfURL(path, true, &error) &&
        (error.code != 0 || !error.userInfo.isEmpty()) && !isCancelled(error) &&
        !(error.code == store::codes::FileDamaged && offerDamagedFileRescue(path, error)))
        PresentError(error);
    working_ = false;
    // A failed open leaves no company: the start window comes back.
    if (!(hooks_.systemIsOpen ? hooks_.systemIsOpen() : TFCompanyFileDoc::currentDoc() != nullptr)) {
        if (hooks_.noCompanyOpenChecker)
            hooks_.noCompanyOpenChecker();
        else
            noCompanyOpenChecker();
    }
    return true;
}

namespace {

// Puts the checked copy at `copy` with a rename that never replaces, once its bytes are on the disk: a crash
// leaves it whole under one name or the other. False with the system's reason.
bool putStagedCopyInPlace(const QString& staged, const QString& copy, QString* why) {
    const QByteArray from = QFile::encodeName(staged), to = QFile::encodeName(copy);
    const auto synced = [](const QByteArray& name, int flags) {
        const int fd = ::open(name.constData(), flags | O_CLOEXEC);
        const bool ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    };
    if (!synced(from, O_RDONLY) ||
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    synced(QFile::encodeName(QFileInfo(copy).absolutePath()), O_RDONLY | O_DIRECTORY);
    return true;
}

// Why no copy was rebuilt, with the advice that holds: a copy that could not be written says why (room
// made, the file rebuilds); only a file that gave none sends the user to a backup.
void sayNoCopy(const QString& path, const QString& failure) {
    const QFileInfo info(path);
    if (failure.isEmpty()) {
        TFWarnMsg(QStringLiteral("No copy could be rebuilt from the company file \"%1\": restore the company "
                                 "from a backup.")
                      .arg(info.fileName()));
        return;
    }
    const QString then =
        failure == QLatin1String("the disk is full")
            ? QStringLiteral("once its disk has room for a copy of it (%1 MB), open it again to rebuild it.")
                  .arg(std::max<qint64>(1, info.size() >> 20))
            : QStringLiteral(
                  "open it again to rebuild it once its disk can be written, or restore the company "
                  "from a backup.");
    TFWarnMsg(QStringLiteral("No copy could be rebuilt from the company file \"%1\": %2. The damaged file is "
                             "left as it was: %3")
                  .arg(info.fileName(), failure, then));
}

// The copy of a damaged file, written under a name no open takes and put in place under its own once it
// has passed its checks, so that a rebuild that ends half way leaves no company to open. The copy's path,
// or empty once the user was told why there is none.
QString rebuildCopy(const QString& path, store::SalvageReport* report) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString copy;
    for (int n = 1; copy.isEmpty() || QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n)
        copy = info.dir().filePath(
            info.completeBaseName() +
            (n == 1 ? QStringLiteral(" (rebuilt)") : QStringLiteral(" (rebuilt %1)").arg(n)) + suffix);
    // What a rebuild of this file that ended half way left (its copy, under whichever number, and that
    // copy's journal) goes first.
    const QString staged = store::salvageStagingName(copy);
    const QString ours = QLatin1Char('.') + info.completeBaseName() + QStringLiteral(" (rebuilt");
    for (const QString& name : info.dir().entryList(QDir::Files | QDir::Hidden)) {
        const QString leftover = info.dir().filePath(name);
        const QString main =
            name.endsWith(QLatin1String("-journal")) ? leftover.chopped(int(qstrlen("-journal"))) : leftover;
        if (name.startsWith(ours) && store::isSalvageStagingName(main) && QFile::remove(leftover))
            ConsoleLog(
                QStringLiteral("A copy an earlier rebuild left unfinished was removed: %1").arg(leftover));
    }
    store::Error why;
    // A copy that is not sound is neither opened nor left: the salvage checks it whole and removes it.
    if (!store::salvageStoreFile(path, staged, *store::CoreDataSimpleDocument::currentModel(),
                                 TFCompanyFileDoc::storeOptionsForPath(path).configuration, report, &why)) {
        ConsoleLog(QStringLiteral("The salvage of %1 failed: %2 %3")
                       .arg(path, why.description(),
                            why.userInfo.value(QStringLiteral("NSDebugDescription")).toString()));
        sayNoCopy(path, store::salvageWriteFailure(why, path));
        return QString();
    }
    if (const QString kept = report->keptLog(); !kept.isEmpty())
        ConsoleLog(QStringLiteral("The salvage of %1: %2").arg(path, kept));
    if (QString placed; !putStagedCopyInPlace(staged, copy, &placed)) {
        QFile::remove(staged);
        ConsoleLog(QStringLiteral("The copy of %1 could not be put in place: %2").arg(path, placed));
        sayNoCopy(path, QStringLiteral("the copy could not be put in place (%1)").arg(placed));
        return QString();
    }
    return copy;
}

} // namespace

// The way out of a damaged file that cannot be opened: a copy of what can still be read, opened as any
// company, or a backup. The offer itself says the refusal: true once it was made.
bool TFAppDelegate::offerDamagedFileRescue(const QString& path, const TFError& error) {
    // What SQLite said goes to the log: the message only says that the file is damaged.
    ConsoleLog(QStringLiteral("%1 cannot be opened: %2")
                   .arg(path, error.userInfo.value(QStringLiteral("NSDebugDescription")).toString()));
    // A file that holds no whole page gives no copy: the damaged file's message alone says the refusal.
    if (!store::storeFileHoldsPages(path))
        return false;
    // What the open wrote to the file before it found the damage, when it wrote anything.
    const QString written = error.userInfo.value(QString::fromLatin1(store::kWrittenAtOpenKey)).toString();
    TFStandardAlert offer(
        TFStandardAlert::kStop, error.localizedDescription(),
        (written.isEmpty()
             ? QStringLiteral("Rebuild a copy reads what can still be read from it into a new company file "
                              "beside it and opens that; the damaged file stays as it is.")
             : QStringLiteral("Rebuild a copy reads what can still be read from it into a new company file "
                              "beside it and opens that, writing nothing more to the damaged file. ") +
                   written) +
            QStringLiteral(" Open a backup restores the company from a backup."));
    offer.SetOKButtonString(QStringLiteral("Rebuild a copy"));
    offer.SetCancelButtonString(AppServices::localizedString(QStringLiteral("Cancel")));
    offer.SetOtherButtonString(QStringLiteral("Open a backup"));
    const int16_t chosen = offer.DoDialog();
    if (chosen == 3) {
        if (const auto& restore = documentKindHooks().restoreCompany)
            restore(path);
        else
            restoreFileFromDisk();
        return true;
    }
    if (chosen != 1)
        return true;
    store::SalvageReport report;
    const QString copy = rebuildCopy(path, &report);
    if (copy.isEmpty())
        return true;
    TFError openError;
    if (!openDocumentWithContentsOfURL(copy, true, &openError)) {
        PresentError(openError);
        return true;
    }
    // What the lost rows left broken (lines of a lost transaction, links, balances) is mended before the
    // user is told what was lost.
    const auto& check = companyShellHooks().checkRebuiltCopy;
    const CompanyShellHooks::RebuiltCopyChecks checked =
        check && TFCompanyFileDoc::currentCompanyDoc() ? check() : CompanyShellHooks::RebuiltCopyChecks{};
    // The summary first: the file's state, what was lost, what to do; every record and change in the details.
    const QString left =
        written.isEmpty()
            ? QStringLiteral("The damaged file \"%1\" is left as it was.").arg(QFileInfo(path).fileName())
            : written;
    const QString summary = JoinedSentences({report.lostSentence(true), checked.summary, left});
    const QString whole = JoinedSentences({report.lostSentence(), checked.details, left});
    DetailedMsg(TFStandardAlert::kCaution,
                QStringLiteral("The company was rebuilt into \"%1\".").arg(QFileInfo(copy).fileName()),
                summary, whole == summary ? QString() : whole);
    return true;
}

void TFAppDelegate::noteNewRecentDocumentURL(const QString& path) {
    if (path.isEmpty() || hasSuffix(path, kCacheExtension) || !QFileInfo::exists(path))
        return;
    NoteRecentCompanyFile(path);
}

void TFAppDelegate::noCompanyOpenChecker(int pass) {
    if (pass == 0)
        ++checkerGeneration_;
    if (TFScripting::isExecuting() || (hooks_.applicationIsHidden && hooks_.applicationIsHidden()) ||
        (hooks_.newCompanyInterviewOpen && hooks_.newCompanyInterviewOpen()))
        return;
    if (pass > 3) {
        const bool companyOpen =
            hooks_.systemIsOpen ? hooks_.systemIsOpen() : TFCompanyFileDoc::currentDoc() != nullptr;
        if (companyOpen)
            return;
        // A modal window (an alert about the failed open) is up: look again once it is gone, so that the
        // program never runs on with no window.
        if (someWindowIsVisible()) {
            const int generation = checkerGeneration_;
            auto again = [this, generation] {
                if (generation == checkerGeneration_)
                    noCompanyOpenChecker(4);
            };
            if (hooks_.performLater)
                hooks_.performLater(250, again);
            else
                QTimer::singleShot(250, this, again);
            return;
        }
        if (hooks_.showDispatcherOrOtherWindow)
            hooks_.showDispatcherOrOtherWindow();
        return;
    }
    // Once closing or deactivating windows has settled.
    const int generation = checkerGeneration_;
    auto next = [this, generation, pass] {
        if (generation == checkerGeneration_)
            noCompanyOpenChecker(pass + 1);
    };
    if (hooks_.performLater)
        hooks_.performLater(0, next);
    else
        QTimer::singleShot(0, this, next);
}

void TFAppDelegate::loadCompany(const QString& url, bool startup) {
    const bool companyOpen =
        hooks_.systemIsOpen ? hooks_.systemIsOpen() : TFCompanyFileDoc::currentDoc() != nullptr;
    if (companyOpen)
        return;
    if (someWindowIsVisible()) {
        auto retry = [this, url] { loadCompany(url, false); };
        if (hooks_.performLater)
            hooks_.performLater(1000, retry);
        else
            QTimer::singleShot(1000, this, retry);
        return;
    }
    const QUrl address = url.contains(QLatin1String("://")) ? QUrl(url) : QUrl::fromLocalFile(url);
    if (address.scheme() == QLatin1String(TFMacScheme)) {
        const TFError error = TFError::errorWithDescription(loc("SharedFilesUnavailableError"));
        if (startup)
            TF_LOG_ERROR(&error);
        else
            PresentError(error);
    } else if (address.isLocalFile() && classifyDocument(address.toLocalFile()) != kCurrentCompanyStore &&
               !TFCompanyFiles::fileIsInInAppPackageSampleDir(address.toLocalFile())) {
        // The same checks and messages as every other way of opening a file.
        TFError error;
        openDocumentWithContentsOfURL(address.toLocalFile(), true, &error);
        if (startup)
            TF_LOG_ERROR(&error);
        else if (error.code != 0 || !error.userInfo.isEmpty())
            PresentError(error);
    } else if (address.isLocalFile() && QFileInfo::exists(address.toLocalFile())) {
        // A bundled sample is no file on disk to classify: it opens here as its copy.
        TFError error;
        TFCompanyFiles::openRegularOrSampleFile(address, nullptr, startup ? &error : nullptr);
        if (!startup || (error.code == 0 && error.userInfo.isEmpty()))
            return;
        // At launch a company that does not open leads to the start window; the reason goes to the log.
        TF_LOG_ERROR(&error);
    }
    if (hooks_.noCompanyOpenChecker)
        hooks_.noCompanyOpenChecker();
    else
        noCompanyOpenChecker();
}

void TFAppDelegate::closeNCOWindow() {
    if (hooks_.closeNCOWindow)
        hooks_.closeNCOWindow();
}

bool TFAppDelegate::someWindowIsVisible() const {
    return RunLoop::modalDepth() > 0 || (hooks_.modalWindowIsUp && hooks_.modalWindowIsUp());
}
