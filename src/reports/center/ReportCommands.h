#pragma once

// The report manager's menu commands (which report each command opens, and whether it is offered) and
// the commands of a report window: print, e-mail, print to file, memorize and the history and journal of
// the selected line. Printing itself belongs to the printing area, which fills ReportPrinting(). Main
// thread only.

#include "reports/engine/ReportDef.h"

#include <functional>

class TFMenuItem;

// The report a menu command opens; -1 for a command that opens none.
int16_t ReportForMenuCommand(int32_t command);
// Opens the command's report; false for a command that is not the report manager's.
bool RptMgrDoCommand(int32_t command, TFWindowRef window);
// 1 enabled, -1 disabled, 0 for a tag that is not the report manager's.
int8_t RptMgrValidate(TFMenuItem& item);

// One print job of a report window: where it goes (0 printer, 1 e-mail, 2 a file), and the shrink choice
// for this job only (the company's setting is never changed by a print).
struct ReportPrintJob {
    int16_t destination = 0;
    bool shrinkToFit = false; // scale the report down to the paper
    bool offerShrink = true;  // the print panel offers the shrink choice
    double scale = 1.0;
};
// What the printing area gives the report window. Each is empty until printing is installed; the
// commands stay disabled while it is.
struct ReportPrintServices {
    // Prints the report of the window's view; false when it could not be printed at all (no print view
    // could be made), not when the user cancelled.
    std::function<bool(ReportDefType* report, const ReportPrintJob& job)> print;
    // The company's report shrink-to-fit setting and the paper width in points (0: 576).
    std::function<bool()> shrinkPreference;
    std::function<double()> paperWidth;
};
ReportPrintServices& ReportPrinting();
// The job of a print command for a report whose view is `reportWidth` wide.
ReportPrintJob ReportPrintJobFor(int16_t destination, double reportWidth);

// A report window's commands; true when handled.
bool ReportObeyCommand(ReportDefType* report, int32_t command);
// 1 enabled, -1 disabled, 0 for a tag that is not the report window's.
int8_t ReportValidateItem(ReportDefType* report, TFMenuItem& item);

// The selected line: the row node and the line's index in the row (-1 when the selection is on no line).
bool ReportSelectedLine(ReportDefType* report, int32_t* rowNode, int32_t* lineIndex);
