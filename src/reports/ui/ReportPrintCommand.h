#pragma once

// The report window's Print and Print to File: a report job of the print engine view, its engine work the
// report printing of the window's report.

// Fills the report window's print services.
void InstallReportPrinting();
