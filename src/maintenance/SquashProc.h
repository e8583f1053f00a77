#pragma once

// The program's one archive callback: it reaches the files, the disk's free space, the date, the progress
// window and the user for the writer and the reader.
//
// An archive is never written in place: the volume is a temporary file in the archive's folder
// (data.temporaryArchive), flushed to disk when it is closed; CommitArchive renames it over the chosen
// name only after the whole archive was written, and DiscardArchive removes it, so a failed backup leaves
// an older archive of that name as it was. Extraction writes only into the run's private folder.

#include "maintenance/Squash.h"

int64_t SquashProc(int16_t op, SquashData& data, intptr_t arg1, intptr_t arg2);

// The callback the backup and restore commands use: SquashProc unless a test put another in its place
// (an empty function puts SquashProc back).
const SquashCallback& BackupCallback();
void SetBackupCallback(SquashCallback callback);

// Renames the written archive over data.squashFileSpec; false (the temporary file removed) when that fails.
bool CommitArchive(SquashData& data);
// Removes the temporary archive of a failed backup.
void DiscardArchive(SquashData& data);

// Seconds since 1904-01-01 00:00:00 UTC of the moment, as an unsigned 32-bit count (0 before 1904, the
// largest count after 2040).
uint32_t SecondsSince1904(qint64 secondsSince1970);
