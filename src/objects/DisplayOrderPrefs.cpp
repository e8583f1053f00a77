/*
 * Keeps each domain's display orders in an INI file of its own, in the folder given to the
 * constructor. Reads, writes and flushes all pass through settings(), which opens a domain's file
 * on first use and then hands out the same QSettings object, so a value just set is seen by the
 * next read even before a flush.
 */
#include "objects/DisplayOrderPrefs.h"

#include <QDir>

namespace objects {

DisplayOrderPrefs::DisplayOrderPrefs(QString folder, QString applicationIdentifier,
                                     std::function<QString()> currentUser,
                                     std::function<bool()> useAccountNumbers)
    : m_folder(std::move(folder)), m_appID(std::move(applicationIdentifier)), m_user(std::move(currentUser)),
      m_numbers(std::move(useAccountNumbers)) {}

QSettings& DisplayOrderPrefs::settings(const QString& domain) const {
    auto& file = m_files[domain];
    if (!file) {
        // The domain is our own identifier; keep anything path-like out of the file name.
        QString safe = domain;
        safe.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        file = std::make_unique<QSettings>(QDir(m_folder).filePath(safe + QStringLiteral(".ini")),
                                           QSettings::IniFormat);
    }
    return *file;
}

QVariant DisplayOrderPrefs::value(const QString& domain, const QString& key) const {
    return settings(domain).value(key);
}

void DisplayOrderPrefs::setValue(const QString& domain, const QString& key, const QVariant& value) {
    settings(domain).setValue(key, value);
}

bool DisplayOrderPrefs::flush(const QString& domain) {
    QSettings& s = settings(domain);
    // sync() has to run first: status() tells only of errors met so far.
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace objects
