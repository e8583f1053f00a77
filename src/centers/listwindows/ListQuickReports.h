#pragma once

// The list windows' quick report: the report engine's report of the chosen entries.

namespace centers {

// Registers the quick report with every list window; once at start-up.
void InstallListQuickReports();

} // namespace centers
