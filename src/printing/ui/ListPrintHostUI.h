#pragma once

// The window side of list printing: a job without a destination runs as a job of the print engine view,
// whose print panel chooses a printer or a PDF file; the list printer then draws all its pages in one run.
// A job printed to a file asks for the file in the save panel of printed files.

#include "printing/engine/PrintEngineView.h"
#include "printing/listprint/ListPrinter.h"

#include <memory>

class QWidget;

class QtListPrintHost : public PListPrintHost {
public:
    std::optional<PListDestination> chooseDestination(const QString& jobTitle) override;
    std::unique_ptr<QPagedPaintDevice> openPrinter(const QString& jobTitle) override;
    std::optional<QString> chooseTextFile(const QString& jobTitle, const QString& proposedName) override;
    void jobEnded(const PListDestination& where, bool printed) override;

private:
    void end(PrintDisposition disposition);
    std::unique_ptr<PrintEngineView> view_;
    PrintPanelChoice choice_;
};

// Registers the print host for the program's life.
void InstallListPrintHost();
