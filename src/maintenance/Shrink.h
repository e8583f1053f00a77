#pragma once

// Condense: removes the settled transactions dated on or before a cut-off (keeping everything linked to
// a transaction that stays), writes one general-journal summary per month that carries their effect on
// the accounts, the sales-tax agencies and the payroll items, purges list entries nothing uses, can
// empty the audit trail, and ends with a quiet rebuild. The backup comes first.
//
// The summaries are built and checked before anything is removed, and the removal and the summaries
// commit together in one store transaction: a failure leaves every balance as it was.

#include <QString>

#include <functional>

// The command (File > Condense Data...).
void DoShrink();

struct ShrinkOptions;
// The run itself with the options given, as far as the purges: no options window, no backup, no rebuild
// and no closing message (the benchmark measures it so). False when it stopped.
bool CondenseWithOptions(const ShrinkOptions& options);

// What the command asks of its neighbours; tests replace them.
struct ShrinkServices {
    // The backup before condensing: true when an archive was written; cancelled tells a user's cancel.
    std::function<bool(bool* cancelled)> backup;
    // The company file's volume: free bytes.
    std::function<uint64_t(const QString& companyFile)> freeSpace;
};
ShrinkServices& shrinkServices();

// Registers the command and the delete confirmation of the summaries at start-up.
void InstallCondense();
