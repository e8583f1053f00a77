#pragma once

// The window side of list printing: a job without a destination goes to a printer the user picks in the
// print dialog (which also offers printing to a PDF file); a job printed to a file asks for
// the file in a save dialog.

#include "printing/ListPrinter.h"

class QWidget;

class QtListPrintHost : public PListPrintHost {
public:
    std::optional<PListDestination> chooseDestination(const QString& jobTitle) override;
    std::unique_ptr<QPagedPaintDevice> openPrinter(const QString& jobTitle) override;
    std::optional<QString> chooseTextFile(const QString& jobTitle, const QString& proposedName) override;
};

// Registers the print host for the program's life.
void InstallListPrintHost();
