/*
 * Turns string keys into localized names and uses those names to make folders and to find shipped
 * files, so what is looked for on disk depends on the active localizer. CopyRequiredFiles does not
 * create its destination: the folder has to exist already, for instance through
 * CreateDocSubFolder, or the copies fail and the count stays 0. Both answer failure by value, with
 * an empty path or a lower count.
 */
#include "app/base/FirstRunFolders.h"

#include "core/base/AppServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A function-local static is built at first use, so the override does not depend on the
// initialization order of other statics.
QString& shippedOverride() {
    static QString folder;
    return folder;
}

// Copies into the folder under the same name; never over an existing file. Files from the program's
// resources arrive read-only, so the copy is made writable for the user.
bool copyInto(const QString& source, const QString& destination) {
    const QString target = QDir(destination).filePath(QFileInfo(source).fileName());
    if (QFileInfo::exists(target) || !QFile::copy(source, target))
        return false;
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadUser | QFile::WriteUser);
    return true;
}

} // namespace

QString ShippedFilesFolder() {
    return shippedOverride().isEmpty() ? QStringLiteral(":/bundle") : shippedOverride();
}

void SetShippedFilesFolder(const QString& folder) {
    shippedOverride() = folder;
}

QString CreateDocSubFolder(const QString& parent, const QString& nameKey) {
    const QString name = AppServices::localizedString(nameKey);
    // The name must be one plain path component: "a/b" would reach into another folder, and "." or
    // ".." would name the parent or the folder above it.
    if (parent.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        return QString();
    const QString path = QDir(parent).filePath(name);
    const QFileInfo info(path);
    if (info.isDir())
        return path;
    if (info.exists() || !QDir().mkpath(path))
        return QString();
    return path;
}

int CopyRequiredFiles(const QString& destination, const QString& nameKey, bool allOfType,
                      bool searchEmbeddedApplications) {
    const QString name = AppServices::localizedString(nameKey);
    if (destination.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return 0;
    const QDir shipped(ShippedFilesFolder());
    int copied = 0;
    if (allOfType) {
        const QDir folder(shipped.filePath(name));
        for (const QFileInfo& file :
             folder.entryInfoList({QStringLiteral("*.") + name}, QDir::Files, QDir::Name))
            copied += copyInto(file.filePath(), destination) ? 1 : 0;
        return copied;
    }
    QString found;
    if (QFileInfo(shipped.filePath(name)).isFile())
        found = shipped.filePath(name);
    else if (searchEmbeddedApplications)
        for (const QFileInfo& app :
             shipped.entryInfoList({QStringLiteral("*.app")}, QDir::Dirs, QDir::Name)) {
            const QString candidate = QDir(app.filePath()).filePath(name);
            if (QFileInfo(candidate).isFile()) {
                found = candidate;
                break;
            }
        }
    return !found.isEmpty() && copyInto(found, destination) ? 1 : 0;
}
