#pragma once

// The institution directory updater: copies the current directory files aside, downloads the directory
// archive, checks it and unpacks its two files into a temporary folder beside the Downloads folder, then
// moves them in. Any failure leaves Downloads as it was. No shell and no outside tool take part.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>

namespace helpers {

inline constexpr char kDirectoryBackupsFolder[] = "Backups";
inline constexpr char kDirectoryListBackup[] = "fidirBackup.txt";
inline constexpr char kDirectoryBluePrintBackup[] = "FIBlueprintBackup.xml";
inline constexpr char kDirectoryArchiveName[] = "download.zip";
inline constexpr qint64 kMaxDirectoryArchiveBytes = 64 * 1024 * 1024;
inline constexpr qint64 kMaxDirectoryFileBytes = 32 * 1024 * 1024;

// The address: the first argument when it is https (or http to a loopback host), else the setting the
// main program's directory refresh uses; invalid when neither is usable.
QUrl DirectoryAddress(const QStringList& arguments);
// The archive's request gives up after this long without progress (tests shorten it).
int& DirectoryTimeoutMs();

// Checks the archive and unpacks the list and the blueprints into the folder (which must be empty):
// nothing but plain names, no folders or links anywhere, each file at most 32 MiB inflated and not
// inflated past a ratio, both present. False (error set) leaves nothing in the folder.
bool UnpackDirectoryArchive(const QString& archive, const QString& folder, QString* error = nullptr);

// One run: 0 when both files were downloaded and moved into Downloads, -1 otherwise.
int RunDirectoryUpdate(const QUrl& address, const QString& programFolder);

} // namespace helpers
