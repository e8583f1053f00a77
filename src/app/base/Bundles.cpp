/*
 * Finds plug-in libraries in the search folders, checks who may write them and keeps those that
 * accept the delegate. The folder list is an override shared by the whole process or, when that is
 * empty, the user's data location followed by /usr/local/share. The first load makes the user's
 * folder, then walks the folders in order; later calls return the stored list. Loaders are kept
 * beside the bundle pointers, because each bundle object belongs to its loader's library.
 */
#include "app/base/Bundles.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList& folderOverride() {
    static QStringList folders;
    return folders;
}

QString bundleSubFolder() {
    return AppServices::localizedString(QStringLiteral("AppName")) + QStringLiteral("/TFBundles");
}

// lstat describes the entry itself, so a link is refused instead of followed, as is an entry that
// cannot be examined. Mode 0755 passes; 0775 fails on the group's write bit.
bool trustedEntry(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    return (st.st_uid == ::getuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

TFBundles::TFBundles() = default;

// The libraries stay loaded (and their objects alive) for the life of the process.
TFBundles::~TFBundles() = default;

void TFBundles::setSearchFolders(const QStringList& folders) {
    folderOverride() = folders;
}

QStringList TFBundles::searchFolders() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    QStringList folders;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!user.isEmpty())
        folders << QDir(user).filePath(bundleSubFolder());
    // The local machine's library; shared network folders are not searched.
    folders << QStringLiteral("/usr/local/share/") + bundleSubFolder();
    return folders;
}

QString TFBundles::setUpBundlesDir() {
    const QString folder = searchFolders().value(0);
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(folder);
    // An existing folder keeps its permissions; a plain file of that name gives the empty answer.
    if (info.exists())
        return info.isDir() ? folder : QString();
    if (!QDir().mkpath(folder))
        return QString();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

bool TFBundles::isTrustedLocation(const QString& file, const QString& root) {
    const QString top = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    if (!path.startsWith(top + QLatin1Char('/')))
        return false;
    // With root /a/b and file /a/b/c/d.so this checks d.so, c and then b. The prefix test above
    // guarantees that the climb meets the root, so the loop ends.
    for (;;) {
        if (!trustedEntry(path))
            return false;
        if (path == top)
            return true;
        path = QFileInfo(path).path();
    }
}

const std::vector<TFBundleProtocol*>& TFBundles::loadTFBundles(QObject* delegate) {
    if (loaded_)
        return bundles_;
    // Set before the search, so an empty result is not searched again and a later delegate is
    // ignored.
    loaded_ = true;
    setUpBundlesDir();
    for (const QString& folder : searchFolders()) {
        if (!QFileInfo(folder).isDir())
            continue;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        // The iterator promises no order; sorting fixes the load order within a folder.
        files.sort();
        for (const QString& file : files) {
            if (!isTrustedLocation(file, folder)) {
                ConsoleLog(
                    QStringLiteral("Bundle skipped: %1 or a folder above it may be changed by other users.")
                        .arg(file));
                continue;
            }
            auto loader = std::make_unique<QPluginLoader>(file);
            QObject* instance = loader->instance();
            auto* bundle = qobject_cast<TFBundleProtocol*>(instance);
            // Not a bundle, or one that declined: skipped without a message.
            if (!bundle || !bundle->initWithObject(delegate)) {
                // Unloading can delete the instance, so neither pointer may be used afterwards.
                loader->unload();
                continue;
            }
            bundles_.push_back(bundle);
            loaders_.push_back(std::move(loader));
        }
    }
    return bundles_;
}
