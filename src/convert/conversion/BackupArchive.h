#pragma once

// What conversion needs of the backup archive: the header test, the company file's name stored in the
// header, and the extraction of that file. The backup area stands above this one and fills the hooks at
// start-up; until it does, no file is an archive and nothing can be extracted.

#include <QString>

#include <functional>

namespace convert {

struct BackupArchiveHooks {
    // True when the file's own bytes say it is a backup archive (the extension is not looked at).
    std::function<bool(const QString& path)> isArchive;
    // The name of the company file stored in the archive's header; false when the header cannot be read
    // (true with an empty name when the archive stores none).
    std::function<bool(const QString& archive, QString* storedName)> storedFileName;
    // Writes the archived company file to destination, which exists already as an empty file the caller
    // owns; the archive itself is never written. False with a reason for the user on any failure.
    std::function<bool(const QString& archive, const QString& destination, QString* reason)> extract;
};

BackupArchiveHooks& backupArchiveHooks();

// The hooks' answers, with the defaults of a program that has no backup area.
bool IsBackupArchive(const QString& path);
bool ArchiveStoredFileName(const QString& archive, QString* storedName);
bool ExtractArchive(const QString& archive, const QString& destination, QString* reason);

} // namespace convert
