#include "printing/ui/ListPrintHostUI.h"


#include <QApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

std::optional<PListDestination> QtListPrintHost::chooseDestination(const QString&) {
    return PListDestination{PListDestKind::Printer, {}};
}

std::unique_ptr<QPagedPaintDevice> QtListPrintHost::openPrinter(const QString& jobTitle) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobTitle);
    QPrintDialog dialog(printer.get(), QApplication::activeWindow());
    dialog.setWindowTitle(jobTitle);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

std::optional<QString> QtListPrintHost::chooseTextFile(const QString& jobTitle, const QString& proposedName) {
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), jobTitle, proposedName,
                                                      QStringLiteral("Text files (*.txt)"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void InstallListPrintHost() {
    static QtListPrintHost host;
    PListSetPrintHost(&host);
}
