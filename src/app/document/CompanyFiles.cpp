/*
 * Finds or creates the folders company files live in, copies samples out of the bundle before they
 * are opened, and runs the opening of company, interchange and backup files. Folder paths are
 * worked out afresh on each call from two overrides, the delegate and Qt's standard locations. An
 * opened company file goes to the delegate when there is one, otherwise straight to the document
 * class. Interchange and backup files pass through one shared table of held paths: a path enters
 * it before its file is read and leaves it on refusal, on a timer, on a notice or when all are
 * released.
 */
#include "app/document/CompanyFiles.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/ErrorPresentation.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Exceptions.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "prefs/Prefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Empty means no override. Both are read on each folder lookup, so a change takes effect at the
// next call.
QString documentsOverride;
QString sampleOverride;

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// The entries of a folder as full paths; empty when it cannot be read.
QStringList entriesOf(const QString& folder) {
    QStringList paths;
    // QDir takes an empty path as the current directory, so without this test a missing folder
    // would list whatever directory the process runs in.
    if (folder.isEmpty())
        return paths;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

// Compares the paths as text after cleaning, so "/a/b/" and "/a/./b" match, but symbolic links are
// not resolved. Two empty paths do not match: a folder that could not be found contains nothing.
bool sameFolder(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && QDir::cleanPath(a) == QDir::cleanPath(b);
}

// Looks the name up in the real listing, so the file must exist there and its upper and lower case
// must match, even on a file system that ignores case.
bool containsName(const QString& folder, const QString& name) {
    return !folder.isEmpty() &&
           QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).contains(name);
}

// A folder below the program's folder; made when asked. Empty when a file is in the way or it cannot be made.
QString subFolder(const QString& name, bool make) {
    const QString base = TFCompanyFiles::tallyfoldDir();
    if (base.isEmpty())
        return QString();
    const QString path = QDir(base).filePath(name);
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return QString();
    // Without make, a folder that does not exist still yields its path; a caller that only lists
    // it gets an empty list.
    if (make && !info.exists() && !QDir().mkpath(path))
        return QString();
    return path;
}

// Copies through a temporary name and a rename, so that a failed copy never leaves a half file that
// would open as a company.
bool copyWhole(const QString& source, const QString& target) {
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    // With the fallback on, QSaveFile would write straight into the target wherever it cannot
    // create its temporary file, and a failure could then leave a half copy.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // A negative count is a read error and zero is the end of the file. A file of 150000 bytes
        // arrives as 65536, 65536 and 18928, then 0 ends the loop.
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit())
        return false;
    // Bundle files are read-only; the user's copy is the user's to change.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

TFAppDelegate* delegate() {
    return TFAppDelegate::getAppDelegate();
}

// The delegate's hook, when set, decides alone; the current document is asked only without it.
bool companyIsOpen() {
    TFAppDelegate* d = delegate();
    if (d && d->hooks().systemIsOpen)
        return d->hooks().systemIsOpen();
    return TFCompanyFileDoc::currentDoc() != nullptr;
}

bool companyIsShared() {
    TFAppDelegate* d = delegate();
    if (d && d->hooks().companyIsShared)
        return d->hooks().companyIsShared();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc && doc->isMultiUser();
}

// An error goes either to the caller or to the user, so a caller that passes a pointer has to show
// it itself.
void passOutOrPresent(const TFError& error, TFError* out) {
    if (out)
        *out = error;
    else
        PresentError(error);
}

} // namespace

void ShowStepNotAvailable(const char* titleKey) {
    TFStandardNoteAlert alert(loc(titleKey), loc("StepNotAvailableText"));
    alert.SetOKButtonString(loc("OK"));
    alert.DoDialog();
}

// Callers get the one shared set by reference and test each hook before calling it, so the hooks
// can be filled in separately.
DocumentKindHooks& documentKindHooks() {
    static DocumentKindHooks hooks;
    return hooks;
}

void TFCompanyFiles::setDocumentsFolder(const QString& folder) {
    documentsOverride = folder;
}

void TFCompanyFiles::setSampleFolder(const QString& folder) {
    sampleOverride = folder;
}

QStringList TFCompanyFiles::GetRecentFileURLs() {
    return RecentCompanyFiles();
}

QStringList TFCompanyFiles::GetBackupFileURLs() {
    // The folder the automatic backups go to: the one chosen in the preferences, else the program's own.
    const QUrl chosen = PrefGetPref()->autoBackupURL();
    if (chosen.isLocalFile() && QFileInfo(chosen.toLocalFile()).isDir())
        return entriesOf(chosen.toLocalFile());
    // Asked without make, so listing the backups does not create the backup folder. The program's
    // folder above it is still made when missing.
    return entriesOf(tallyfoldBackUpDir());
}

QStringList TFCompanyFiles::GetSampleFileURLs() {
    return entriesOf(appPackageSampleDir());
}

// The first non-empty documents folder wins: the override, then the delegate's, then Qt's. The
// call can create a folder, even when the caller only wants to compare paths.
QString TFCompanyFiles::tallyfoldDir() {
    QString documents = documentsOverride;
    if (documents.isEmpty() && delegate())
        documents = delegate()->documentsFolder();
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return QString();
    const QString path = QDir(documents).filePath(loc("Tallyfold"));
    const QFileInfo info(path);
    if (info.exists())
        return info.isDir() ? path : QString();
    return QDir().mkpath(path) ? path : QString();
}

QString TFCompanyFiles::tallyfoldBackUpDir(bool make) {
    return subFolder(loc("BackupFolder"), make);
}

QString TFCompanyFiles::tallyfoldPayrollDir() {
    return subFolder(loc("Payroll Support"), true);
}

QString TFCompanyFiles::tallyfoldPdfDir() {
    return subFolder(loc("PDFFolder"), true);
}

QString TFCompanyFiles::appPackageSampleDir() {
    const QString path =
        sampleOverride.isEmpty() ? QStringLiteral(":/bundle/") + loc("SampleCompanies") : sampleOverride;
    return QFileInfo(path).isDir() ? path : QString();
}

bool TFCompanyFiles::fileIsInInAppPackageSampleDir(const QString& path) {
    const QFileInfo info(path);
    const QString samples = appPackageSampleDir();
    return sameFolder(info.absolutePath(), samples) && containsName(samples, info.fileName());
}

bool TFCompanyFiles::isInTallyfoldDirectory(const QString& path) {
    const QFileInfo info(path);
    const QString folder = tallyfoldDir();
    return sameFolder(info.absolutePath(), folder) && containsName(folder, info.fileName());
}

// Only the file name counts here; the path itself may lie in any folder.
bool TFCompanyFiles::isFileNameInApplicationPackageSamples(const QString& path) {
    return containsName(appPackageSampleDir(), QFileInfo(path).fileName());
}

QString TFCompanyFiles::getSampleFileURLFromTallyfoldDirectory(const QString& sample, bool populate) {
    if (sample.isEmpty())
        return QString();
    const QString folder = tallyfoldDir();
    if (folder.isEmpty())
        return QString();
    const QString name = QFileInfo(sample).fileName();
    const QString target = QDir(folder).filePath(name);
    // A copy that is already there is used as it stands, so changes the user made to a sample
    // survive opening it again.
    if (!QFileInfo::exists(target) && populate) {
        // The given path is tried first; if it cannot be copied, the bundle's sample of the same
        // name takes its place.
        if (!copyWhole(sample, target) && !appPackageSampleDir().isEmpty())
            copyWhole(QDir(appPackageSampleDir()).filePath(name), target);
        if (!QFileInfo::exists(target))
            return QString();
    }
    const QFileInfo info(target);
    return info.exists() && !info.isDir() ? target : QString();
}

bool TFCompanyFiles::openRegularOrSampleFile(const QUrl& url, TFSharedFileClient*, TFError* error) {
    if (companyIsOpen())
        ConsoleLog(QStringLiteral("openRegularOrSampleFileAtPath called when a file is already open"));
    if (url.scheme() == QLatin1String(TFMacScheme)) {
        passOutOrPresent(TFError::errorWithDescription(loc("SharedFilesUnavailableError")), error);
        return false;
    }
    // A URL without a scheme is not a local file to Qt, so a bare "/a/b" is taken from its text
    // instead.
    QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    if (!QFileInfo::exists(path))
        return false;
    // A missing path or a cache file is turned away with false alone; the caller's error is left
    // as it came.
    if (QFileInfo(path).suffix().compare(QLatin1String(kCacheExtension), Qt::CaseInsensitive) == 0)
        return false;
    if (fileIsInInAppPackageSampleDir(path)) {
        // From here on the path is the copy's, so the bundle's own file is never the one opened.
        path = getSampleFileURLFromTallyfoldDirectory(path, true);
        if (path.isEmpty()) {
            passOutOrPresent(TFError::errorWithDescription(loc("SampleCopyError")), error);
            return false;
        }
    }
    TFAppDelegate* d = delegate();
    TFError openError;
    const bool opened = d ? d->openDocumentWithContentsOfURL(path, true, &openError)
                          : TFCompanyFileDoc::readFromURL(path, &openError);
    // This pair of domain and code ends the opening without a message.
    const bool silent =
        openError.domain.text() == QLatin1String("com.norvane.Tallyfold2012") && openError.code == -45;
    // An error with code 0 and no user info counts as no error, so a failure that gave no details
    // is not reported.
    if (!opened && !silent && (openError.code != 0 || !openError.userInfo.isEmpty()))
        passOutOrPresent(openError, error);
    if (d && d->hooks().companyDocumentState)
        return d->hooks().companyDocumentState() != CompanyDocumentState::None;
    return TFCompanyFileDoc::currentDoc() != nullptr;
}

namespace {

// The held documents by their cleaned path, each with its "delayedClose" observer (0 for none).
QHash<QString, NotificationCenter::Token>& held() {
    static QHash<QString, NotificationCenter::Token> documents;
    return documents;
}

// Relative and absolute spellings of a path share one key. Building it does not need the file to
// exist, so a document can be released after its file is gone.
QString heldKey(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

void hold(const QString& path) {
    held().insert(heldKey(path), 0);
}

// Does nothing for a path that is not held, so a late timer or a second close does no harm. The
// observer goes before the entry, because the entry holds the only token that can remove it.
void release(const QString& path) {
    const auto found = held().find(heldKey(path));
    if (found == held().end())
        return;
    if (found.value() != 0)
        NotificationCenter::defaultCenter().removeObserver(found.value());
    held().erase(found);
}

// Runs the step after the delay on a later turn: through the delegate when it has a timer, else Qt's;
// without an event loop at all, at once.
void after(int delayMs, std::function<void()> step) {
    TFAppDelegate* d = delegate();
    if (d && d->hooks().performLater)
        d->hooks().performLater(delayMs, std::move(step));
    else if (QCoreApplication::instance())
        QTimer::singleShot(delayMs, QCoreApplication::instance(), std::move(step));
    else
        step();
}

} // namespace

bool HeldDocuments::isHeld(const QString& path) {
    return held().contains(heldKey(path));
}

QStringList HeldDocuments::paths() {
    return held().keys();
}

void HeldDocuments::releaseAll() {
    // keys() returns a copy of the list, so release can erase entries while the loop runs.
    for (const QString& path : held().keys())
        release(path);
}

namespace {

// AlreadyHeld counts as success for the callers; only Refused makes their openDocument return
// false.
enum class HeldOpen { Read, Refused, AlreadyHeld };

// Reads the file as a held document unless one is held for it already; a refused file is not held.
HeldOpen openHeld(const QString& path, TFError* error, bool (*read)(const QString&, TFError*)) {
    if (error)
        *error = TFError();
    if (HeldDocuments::isHeld(path))
        return HeldOpen::AlreadyHeld;
    // Held before reading, so a second opening that arrives while the first is still being read,
    // say behind a dialog, finds the path taken. A backup's read also needs the entry, since its
    // delayed close does nothing without one.
    hold(path);
    if (!read(path, error)) {
        release(path);
        return HeldOpen::Refused;
    }
    return HeldOpen::Read;
}

} // namespace

bool TFLXFDoc::openDocument(const QString& path, TFError* error) {
    const HeldOpen opened = openHeld(path, error, &TFLXFDoc::readFromURL);
    // Only a fresh read starts the timer; a repeated opening leaves the first one's timer in
    // charge.
    if (opened == HeldOpen::Read)
        makeWindowControllers(path);
    return opened != HeldOpen::Refused;
}

void TFLXFDoc::makeWindowControllers(const QString& path) {
    after(1000, [path] { release(path); });
}

bool TFBackupDoc::openDocument(const QString& path, TFError* error) {
    return openHeld(path, error, &TFBackupDoc::readFromURL) != HeldOpen::Refused;
}

void TFBackupDoc::initiateDelayedClose(const QString& path) {
    const QString key = heldKey(path);
    auto found = held().find(key);
    if (found == held().end())
        return;
    // Token 0 means no observer yet, so repeated calls register just one. It has to be in place
    // before the notice below is sent. The observer does not look at the notice, so each backup
    // document waiting for "delayedClose" is released by it.
    if (found.value() == 0)
        found.value() = NotificationCenter::defaultCenter().addObserver(
            u"delayedClose", [key](const TFNotice&) { delayedClose(key); });
    NotifyAll(false, u"delayedClose");
}

void TFBackupDoc::delayedClose(const QString& path) {
    release(path);
}

bool TFLXFDoc::readFromURL(const QString& path, TFError* error) {
    if (error)
        *error = TFError();
    // The one case that returns false, which makes openHeld let the path go at once.
    if (companyIsOpen() && companyIsShared()) {
        TFStandardStopAlert alert(loc("noAccessInMUTitle"), loc("noAccessInMUText"));
        alert.SetOKButtonString(loc("OK"));
        alert.DoDialog();
        return false;
    }
    // Returns true although nothing was imported: the user has been told, and the document then
    // runs out its time like one that was read.
    if (!companyIsOpen()) {
        TFStandardStopAlert alert(loc("Can't import data into a Company File when no Company File is open."),
                                  loc("Please open a company file first, then import."), loc("Import LXF"));
        alert.SetOKButtonString(loc("OK"));
        alert.DoDialog();
        return true;
    }
    TFStandardCautionAlert alert(
        loc("Please confirm that you want to import data into the currently open Company File."), QString(),
        loc("Import LXF"));
    alert.SetOKButtonString(loc("Confirm"));
    alert.SetCancelButtonString(loc("Cancel"));
    // Any answer other than 1 leaves the open company as it was, and the file still counts as
    // read.
    if (alert.DoDialog() == 1) {
        const auto& import = documentKindHooks().importLXF;
        if (import)
            import(path, false, true);
        else
            ShowStepNotAvailable("ImportNotAvailableTitle");
    }
    return true;
}

bool TFBackupDoc::readFromURL(const QString& path, TFError* error) {
    if (error)
        *error = TFError();
    // The restore closes the open company itself, once the user has chosen where the file goes.
    const auto& restore = documentKindHooks().doRestore;
    if (restore)
        restore(path);
    else
        ShowStepNotAvailable("RestoreNotAvailableTitle");
    // Runs whatever the restore returned, and this function always returns true, so a backup
    // document is never refused. Called directly, with the path not held, this step does nothing.
    initiateDelayedClose(path);
    return true;
}
