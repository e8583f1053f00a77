/*
 * Fills a file name into a title and compares two typed passwords.
 */
#include "app/base/BackupPrompts.h"

QString BackupProgressTitle(const QString& format, const QString& fileName) {
    QString title = format;
    // Only the first placeholder is replaced; a format without one is returned unchanged.
    const qsizetype at = title.indexOf(QLatin1String("%@"));
    if (at >= 0)
        title.replace(at, 2, fileName);
    return title;
}

bool BackupPasswordCanBeConfirmed(const QString& password, const QString& confirmation) {
    return !password.isEmpty() && password == confirmation;
}
