#pragma once

// The link between the main program and its online backup utility, as both sides speak it. The main
// program listens on a private local link (LocalLink.h) under SocketName() and starts the utility as
// "<utility> --link <socket path>", the token on its standard input. After "authenticate:" only one-way
// messages go from the main program to the utility, never answered:
//   "manualBackup:"           one text, the path of a finished archive (".tfmb" in a private 0700 folder)
//   "autoBackup:"             one text, as above (the main program does not send it)
//   "restoreFromOnlineDisk"   no argument: the utility's own restore
// A message whose argument is missing or is not one text is ignored by the utility.

#include <QString>

#include <unistd.h>

namespace backuplink {

inline constexpr char kManualBackup[] = "manualBackup:";
inline constexpr char kAutoBackup[] = "autoBackup:";
inline constexpr char kRestoreFromOnlineDisk[] = "restoreFromOnlineDisk";
// The extension of the archives handed to the utility.
inline constexpr char kArchiveExtension[] = "tfmb";

// The socket's name in the private runtime folder, one per main program process.
inline QString SocketName(qint64 pid) {
    return QStringLiteral("TFMobileMeBackup.%1.%2").arg(::getuid()).arg(pid);
}

} // namespace backuplink
