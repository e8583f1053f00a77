/*
 * Watches a folder tree for manifests, small property lists that name files to import, and marks
 * each one inside its own file once its imports succeed. StartAutoImport() creates the single
 * controller, which owns the list and opens it; opening scans the folder and starts a watcher. A
 * watcher notice queues another scan, which adds new manifests, drops vanished ones and signals
 * the window and sound hooks. Importing is left to the caller: processManifests() hands every
 * resolved path to the function it is given. On closing, the notification observer goes first,
 * then the window, then the watcher.
 */
#include "exchange/AutoImport.h"

#include "app/base/FolderWatcher.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertSounds.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "platform/PropertyList.h"
#include "prefs/Prefs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

namespace exchange {

namespace {

const QString kTitle = QStringLiteral("title");
const QString kCreated = QStringLiteral("creationDateUTC");
const QString kFiles = QStringLiteral("lxf-files");
// setIsProcessed() adds and removes this key in the manifest itself, so the mark outlasts the
// program run.
const QString kProcessed = QStringLiteral("processedDateUTC");
// A manifest is a small file; a larger one is not read.
constexpr qint64 kMaxManifestBytes = 4 * 1024 * 1024;

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// The path as the file system names it, for a file that may not exist yet: its folder's canonical path
// and its name; empty when the folder does not exist.
QString canonical(const QString& path) {
    // With "in" a link to /data/x, a missing in/a.lxf becomes /data/x/a.lxf, so a link in the
    // folder part is resolved even before the file arrives.
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

// The added slash makes this a test of whole folder names: /t/AutoImport2/a does not count as
// inside /t/AutoImport. The root itself is not inside either, and an empty root holds nothing.
bool inside(const QString& path, const QString& root) {
    return !root.isEmpty() && path.startsWith(root + QLatin1Char('/'));
}

} // namespace

QString AutoImportFolder() {
    const QString base = TFCompanyFiles::tallyfoldDir();
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("AutoImport"));
}

// Compares the bare ending, with case: "jan.xml" passes, "jan.XML" does not.
bool IsManifestName(const QString& fileName) {
    return fileName.endsWith(QLatin1String("xml"), Qt::CaseSensitive);
}

// ---- One manifest

ImportManifest::ImportManifest(QString path, QString root) : path_(std::move(path)), root_(std::move(root)) {
    QFile f(path_);
    // The size is tested before readAll(), so a huge file is never loaded; exactly 4 MiB is still
    // read. Any error set in here makes process() refuse the manifest.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxManifestBytes) {
        error_ = loc("AutoImportUnreadable");
        return;
    }
    QString why;
    const QVariant top = ReadPropertyList(f.readAll(), &why);
    // The top value has to be a dictionary; a list or a plain string is refused even if it is a
    // well-formed property list.
    if (top.typeId() != QMetaType::QVariantMap) {
        error_ = loc("AutoImportNotAManifest");
        return;
    }
    info_ = top.toMap();
    resolveFiles();
}

void ImportManifest::resolveFiles() {
    const QVariant list = info_.value(kFiles);
    // A manifest without the file list is valid and simply has no files; process() then marks it
    // without importing anything.
    if (!list.isValid())
        return;
    if (list.typeId() != QMetaType::QVariantList) {
        error_ = loc("AutoImportBadFiles");
        return;
    }
    const QVariantList entries = list.toList();
    // Checked before the loop, because resolving each entry goes to the file system.
    if (entries.size() > kMaxManifestFiles) {
        error_ = loc("AutoImportTooManyFiles");
        return;
    }
    // The root is made canonical like the entries, otherwise a link above it would make inside()
    // fail for good paths. If the root does not exist this is empty and every entry is refused.
    const QString root = QFileInfo(root_).canonicalFilePath();
    const QDir folder = QFileInfo(path_).absoluteDir();
    for (const QVariant& v : entries) {
        // An entry that is not a string becomes empty text and is refused below.
        const QString text = v.typeId() == QMetaType::QString ? v.toString() : QString();
        // No absolute path, no step up, nothing leading out of the folder (a link included).
        const bool stepsUp = text.split(QLatin1Char('/')).contains(QStringLiteral(".."));
        // Entries are relative to the manifest's own folder, but the limit is the root: "b.lxf" in
        // a manifest under root/sub means root/sub/b.lxf. "a/../b.lxf" is refused although it
        // would end up inside.
        const QString resolved = text.isEmpty() || QDir::isAbsolutePath(text) || stepsUp
                                     ? QString()
                                     : canonical(folder.filePath(text));
        // One bad entry refuses the whole manifest, and the paths already gathered are dropped so
        // that no part of it is imported. The path is appended when the message has no %1, since
        // arg() would then lose it.
        if (!inside(resolved, root)) {
            const QString why = loc("AutoImportOutside");
            error_ = why.contains(QLatin1String("%1")) ? why.arg(text) : why + QStringLiteral(": ") + text;
            files_.clear();
            return;
        }
        files_ << resolved;
    }
}

QString ImportManifest::title() const {
    return info_.value(kTitle).toString();
}

QDateTime ImportManifest::creationDateUTC() const {
    const QVariant v = info_.value(kCreated);
    // A date written as plain text is not converted; the result is then an invalid QDateTime.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

bool ImportManifest::setIsProcessed(bool flag) {
    if (flag == isProcessed())
        return true;
    // A file that was not read as a manifest is never replaced.
    if (!error_.isEmpty())
        return false;
    // Starts from everything that was read, so keys this code does not know are handed to the
    // writer too.
    QVariantMap copy = info_;
    if (flag)
        copy.insert(kProcessed, QDateTime::currentDateTimeUtc());
    else
        copy.remove(kProcessed);
    info_ = copy;
    QString why;
    const QByteArray text = WritePropertyList(copy, &why);
    if (!why.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the manifest only in commit(). A short or
    // failed write never reaches commit(), so the old manifest stays whole.
    QSaveFile out(path_);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
}

ImportManifest::Outcome ImportManifest::process(const std::function<bool(const QString&)>& importFile) {
    if (isProcessed())
        return Outcome::AlreadyProcessed;
    if (!error_.isEmpty())
        return Outcome::Refused;
    // importFile stands before "&& all" so that a failure does not stop the later files; swapped,
    // the first failure would skip the rest. A missing importFile counts as a failure for each
    // file.
    bool all = true;
    for (const QString& file : files_)
        all = (importFile && importFile(file)) && all;
    // The manifest stays unmarked, so a later call offers all its files again, not just the failed
    // ones.
    if (!all)
        return Outcome::ImportFailed;
    return setIsProcessed(true) ? Outcome::Marked : Outcome::MarkFailed;
}

// ---- The list

ImportList::ImportList(QStringList folders, QObject* parent)
    : QObject(parent), folders_(std::move(folders)) {}

ImportList::~ImportList() {
    close();
}

void ImportList::open() {
    open_ = true;
    scanFolders();
}

// Clearing open_ keeps a later scan from starting a new watcher. Can be called repeatedly; the
// destructor calls it again.
void ImportList::close() {
    open_ = false;
    if (watcher_)
        watcher_->setDone(true);
    watcher_.reset();
    watched_.clear();
}

QStringList ImportList::watchedPaths() const {
    return watched_;
}

void ImportList::scanFolders() {
    bool anyChange = false;
    for (const QString& folder : folders_) {
        if (!QDir().mkpath(folder)) {
            if (folderError)
                folderError(loc("AutoImportNoFolder").replace(QLatin1String("%1"), folder));
            continue;
        }
        bool grewHere = false;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!IsManifestName(it.fileName()))
                continue;
            // Known manifests are matched by path and keep what was first read; a change to the
            // file's content does not reload them.
            const bool known = std::any_of(manifests_.begin(), manifests_.end(),
                                           [&](const auto& m) { return m->url() == path; });
            if (known)
                continue;
            manifests_.push_back(std::make_shared<ImportManifest>(path, folder));
            grewHere = true;
        }
        // Counted after the additions, so a difference below can only come from removals;
        // additions are covered by grewHere.
        const auto before = manifests_.size();
        std::erase_if(manifests_, [](const auto& m) { return !QFileInfo::exists(m->url()); });
        anyChange = anyChange || grewHere || manifests_.size() != before;
        // Sent for each folder that gained a manifest, while changed() follows once for the whole
        // scan.
        if (grewHere)
            Q_EMIT grew();
    }
    if (anyChange)
        Q_EMIT changed();
    // Every scan renews the watch, because subfolders may have come or gone.
    if (open_)
        watch();
}

void ImportList::watch() {
    // The folders, then their subfolders, as many as the watcher takes.
    QStringList paths;
    for (const QString& folder : folders_) {
        if (!QFileInfo(folder).isDir())
            continue;
        // The listed folders go in without a limit check, and the cut after the loop removes any
        // excess from the end. With several folders, an earlier one's subfolders can use up the
        // places of a later one.
        paths << folder;
        QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext() && paths.size() < kQueueWatcher::kMaxWatched)
            paths << it.next();
    }
    if (paths.size() > kQueueWatcher::kMaxWatched)
        paths = paths.mid(0, kQueueWatcher::kMaxWatched);
    // An unchanged list, order included, keeps the running watcher instead of rebuilding it on
    // each scan.
    if (watcher_ && paths == watched_)
        return;
    if (watcher_)
        watcher_->setDone(true);
    watcher_ = kQueueWatcher::kQueueWatcherWithURLs(paths);
    watched_ = paths;
}

// Returns one outcome per chosen manifest, in the same order. The pointers must not be null.
// Shared ownership keeps a manifest alive even if a scan during the import drops it from the list.
std::vector<ImportManifest::Outcome>
ImportList::processManifests(const std::vector<std::shared_ptr<ImportManifest>>& chosen,
                             const std::function<bool(const QString&)>& importFile) {
    std::vector<ImportManifest::Outcome> out;
    for (const auto& m : chosen)
        out.push_back(m->process(importFile));
    Q_EMIT changed();
    return out;
}

// ---- The controller

AutoImportHooks& autoImportHooks() {
    static AutoImportHooks hooks;
    return hooks;
}

AutoImportController::AutoImportController(const QString& folder, QObject* parent)
    : QObject(parent), model_(std::make_unique<ImportList>(QStringList{folder})) {
    // The error callback and the connection have to be in place before open(), which runs the
    // first scan.
    model_->folderError = [](const QString& error) { WarnMsg(error); };
    connect(model_.get(), &ImportList::grew, this, [this] {
        if (autoImportHooks().showWindow)
            autoImportHooks().showWindow(*this);
        if (autoImportHooks().playSound)
            autoImportHooks().playSound();
        else
            TFAlerts::TFBeep(QStringLiteral("BT_AUTO_IMPORT"));
    });
    // The watcher's notices start a scan once the delivery is over, so bursts make one scan.
    auto pending = std::make_shared<bool>(false);
    QPointer<ImportList> list(model_.get());
    token_ = NotificationCenter::defaultCenter().addObserver(kQueueWatcherFolderChanged,
                                                             [list, pending](const TFNotice&) {
                                                                 // The flag is shared by both lambdas and cleared
                                                                 // before the scan, so a notice that arrives during
                                                                 // the scan queues another one.
                                                                 if (*pending || !list)
                                                                     return;
                                                                 *pending = true;
                                                                 QTimer::singleShot(0, list, [list, pending] {
                                                                     *pending = false;
                                                                     if (list)
                                                                         list->scanFolders();
                                                                 });
                                                             });
    // The first scan runs inside this constructor, so showWindow can be called while
    // CurrentAutoImport() does not yet return this controller.
    model_->open();
}

AutoImportController::~AutoImportController() {
    close();
}

// Runs twice on a normal stop, from StopAutoImport() and from the destructor. The token guards the
// observer, but closeWindow is called both times and has to accept that.
void AutoImportController::close() {
    if (token_) {
        NotificationCenter::defaultCenter().removeObserver(token_);
        token_ = 0;
    }
    if (autoImportHooks().closeWindow)
        autoImportHooks().closeWindow(*this);
    model_->close();
}

namespace {

std::unique_ptr<AutoImportController>& current() {
    static std::unique_ptr<AutoImportController> controller;
    return controller;
}

// Asked when the preference switches; the company shell's start hook goes straight to
// StartAutoImport().
bool wanted() {
    const TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc && !doc->isMultiUser() && PrefGetPref()->autoImportFolderOn();
}

} // namespace

AutoImportController* CurrentAutoImport() {
    return current().get();
}

// Does nothing when a controller is already running, so repeated starts keep the same list.
void StartAutoImport() {
    if (current())
        return;
    const QString folder = AutoImportFolder();
    if (folder.isEmpty())
        return;
    current() = std::make_unique<AutoImportController>(folder);
}

void StopAutoImport() {
    // Moving the pointer out empties the slot first, so CurrentAutoImport() is already null while
    // close() runs the window hook. The controller is destroyed when the if statement ends.
    if (std::unique_ptr<AutoImportController> c = std::move(current()))
        c->close();
}

// Each call adds another preference observer, so one call is enough.
void InstallAutoImport() {
    CompanyShellHooks& hooks = companyShellHooks();
    hooks.autoImportStart = [] { StartAutoImport(); };
    hooks.autoImportStop = [] { StopAutoImport(); };
    // The preference switched while the company is open starts or stops the watching at once.
    PrefGetPref()->addObserver([](const Prefs&, QStringView key) {
        if (key != u"autoImportFolderOn")
            return;
        if (wanted())
            StartAutoImport();
        else
            StopAutoImport();
    });
}

} // namespace exchange
