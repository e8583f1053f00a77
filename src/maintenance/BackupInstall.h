#pragma once

// Connects the backup and restore commands at start-up: File > Back Up..., the restore command and an
// archive opened as a document, the backups due on close, and the online backup's commands.
void InstallBackupCommands();
