/*
 * Answers questions about backup archives by passing them to hooks that are filled in elsewhere,
 * with a plain refusal while a hook is unset.
 */
#include "convert/conversion/BackupArchive.h"

namespace convert {

BackupArchiveHooks& backupArchiveHooks() {
    // Built on first use, so a hook can be filled during start-up whatever the order of static
    // initialisation.
    static BackupArchiveHooks hooks;
    return hooks;
}

bool IsBackupArchive(const QString& path) {
    const auto& hooks = backupArchiveHooks();
    return hooks.isArchive && hooks.isArchive(path);
}

bool ArchiveStoredFileName(const QString& archive, QString* storedName) {
    const auto& hooks = backupArchiveHooks();
    // Clears an old name even when no hook is set.
    if (storedName)
        storedName->clear();
    return hooks.storedFileName && hooks.storedFileName(archive, storedName);
}

bool ExtractArchive(const QString& archive, const QString& destination, QString* reason) {
    const auto& hooks = backupArchiveHooks();
    if (!hooks.extract) {
        if (reason)
            *reason = QStringLiteral("This version cannot restore backups.");
        return false;
    }
    return hooks.extract(archive, destination, reason);
}

} // namespace convert
