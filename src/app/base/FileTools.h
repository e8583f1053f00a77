#pragma once

// Copying, zipping and unzipping files and folders, and running a command-line tool. Each operation
// answers whether it succeeded and, when it did not, says why.

#include <QString>
#include <QStringList>

#include <zip.h>

#include <sys/types.h>

#include <cstdint>

namespace FileTools {

// Copies a file or a folder (with everything in it) to the destination, keeping the permission bits.
// Symbolic links are copied as links. An existing destination is not overwritten.
bool doCopy(const QString& source, const QString& dest, QString* error);
// Makes a zip archive of a file, or of the contents of a folder, at the destination (written whole or not
// at all). Permission bits are kept; links are left out.
bool doZip(const QString& source, const QString& dest, QString* error);
// Unpacks a zip archive into the destination folder. An archive with an entry outside the folder (an
// absolute path or ".."), a link, or more than the limit of unpacked bytes is refused; what was written
// before a failure is removed.
inline constexpr int64_t kDefaultUnzipLimit = int64_t(4) << 30;
bool doUnZip(const QString& source, const QString& dest, QString* error,
             int64_t maxBytes = kDefaultUnzipLimit);

// Runs the tool with the arguments (never through a shell), an empty environment and the user's home
// folder as working folder; answers what it wrote on standard output and standard error together.
// exitStatus (when given) is the tool's exit status, or -1 when it could not be started or crashed.
QString runCommand(const QString& tool, const QStringList& arguments, int* exitStatus = nullptr);

// A file name made from a name the user typed elsewhere (a company name): path separators become '-',
// control characters go, and leading dots and spaces are dropped so that it names no hidden or parent
// folder. Empty stays empty.
QString cleanFileName(const QString& name);

// The mode of the archive's entry as the archive keeps it for Unix; 0 when it keeps none.
mode_t zipEntryMode(zip_t* archive, zip_uint64_t index);

} // namespace FileTools
