#pragma once

// The sheet that asks a company's first report, report center or dashboard for the fiscal and tax year
// starts, the report basis and the company type (layout "ReportCenterPrefsSheet"); the checker drives it.

class QDialog;

namespace ReportsPrefsSheet {
// Gives the checker its sheet, and the report windows and the report center their way to ask it.
void install();
// The sheet on screen; none.
QDialog* openSheet();
} // namespace ReportsPrefsSheet
