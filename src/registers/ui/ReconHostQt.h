#pragma once

// The reconciliation module of the start-up: the window host, the batch command, the Reconcile command
// and the register's hooks; ReconTermMod takes them away again.
void ReconInitMod();
void ReconTermMod();
