#pragma once

// The panels of the backup and restore commands: the backup's and the restore target's save panels and
// the archive's open panel, all the program's save-panel helper (a test scripts them through its run
// observer).
void InstallBackupPanels();
