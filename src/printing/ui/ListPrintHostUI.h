#pragma once

// The window side of list printing: a job without a destination goes to a printer the user picks in the
// print dialog (which also offers printing to a PDF file).

#include "printing/ListPrinter.h"

class QWidget;

class QtListPrintHost : public PListPrintHost {
public:
    std::optional<PListDestination> chooseDestination(const QString& jobTitle) override;
    std::unique_ptr<QPagedPaintDevice> openPrinter(const QString& jobTitle) override;
};

// Registers the print host for the program's life.
void InstallListPrintHost();
