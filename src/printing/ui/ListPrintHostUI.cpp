/*
 * Bridges the list printer and the print engine's panel. A job first gets its destination, then
 * takes the chosen device once, and finally reports how it ended. The view and the panel's choice
 * are held between those calls and dropped when the job ends, so one host serves one job at a
 * time.
 */
#include "printing/ui/ListPrintHostUI.h"

#include "printing/engine/RegisterAccessory.h"
#include "printing/listprint/TextFilePrinters.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

std::optional<PListDestination> QtListPrintHost::chooseDestination(const QString& jobTitle) {
    PrintPanel* panel = InstalledPrintPanel();
    // Lists, registers and their reports share the report printer's setup; a register prints as one.
    RegisterPrintRange* range = PendingRegisterPrint();
    // Mode 6 is for a pending register print, 7 for the rest. Without a panel no view is made, so
    // the return below also keeps the null panel from being used.
    view_ = panel ? PrintEngineView::create(PListViewModeNumber(range ? 6 : 7)) : nullptr;
    if (!view_)
        return std::nullopt;
    view_->setNames(PListViewNames(jobTitle));
    choice_ = panel->chooseDevice(*view_, QApplication::activeWindow());
    if (range && range->done && choice_.disposition != PrintDisposition::Cancelled)
        range->done();
    switch (choice_.disposition) {
    case PrintDisposition::SavedPdf:
        return PListDestination{PListDestKind::Pdf, choice_.pdfPath};
    case PrintDisposition::Spooled:
        // A spooled choice that brought no device falls through and is ended as Failed.
        if (choice_.device)
            return PListDestination{PListDestKind::Printer, {}};
        [[fallthrough]];
    default:
        end(choice_.disposition == PrintDisposition::Spooled ? PrintDisposition::Failed
                                                             : choice_.disposition);
        return std::nullopt;
    }
}

std::unique_ptr<QPagedPaintDevice> QtListPrintHost::openPrinter(const QString&) {
    // Only the device leaves the choice; its disposition stays for jobEnded() to report.
    std::unique_ptr<QPagedPaintDevice> device = std::move(choice_.device);
    // Without a device the list printer stops here and tells no one: the run ends failed.
    if (!device)
        end(PrintDisposition::Failed);
    return device;
}

void QtListPrintHost::jobEnded(const PListDestination&, bool printed) {
    end(printed ? choice_.disposition : PrintDisposition::Failed);
}

void QtListPrintHost::end(PrintDisposition disposition) {
    // A second end for the same job finds no view, so the view hears one result only.
    if (view_)
        view_->didRun(disposition);
    view_.reset();
    choice_ = PrintPanelChoice();
}

std::optional<QString> QtListPrintHost::chooseTextFile(const QString& jobTitle, const QString& proposedName) {
    // The save panel of files printed from reports; its file is written tab-delimited.
    if (HasSaveReportPanel())
        return ChoosePrintFilePath();
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), jobTitle, proposedName,
                                                      QStringLiteral("Text files (*.txt)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void InstallListPrintHost() {
    static QtListPrintHost host;
    PListSetPrintHost(&host);
}
