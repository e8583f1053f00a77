#pragma once

// The report window's Export button: sends the window's report to a spreadsheet. It stands where the
// report window's toolbar will put its Export item. Main thread only.

class QWidget;

// A bar with the Export button for the report window `window`; the window's layout takes it.
QWidget* MakeReportExportBar(QWidget* window);
