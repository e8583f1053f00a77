#include "reports/ui/ReportPrintCommand.h"

#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/Report.h"
#include "reports/output/RepViewPrint.h"

#include <QWidget>

namespace {

bool printReport(ReportDefType* def, const ReportPrintJob& job) {
    Report* report = def && def->tree ? static_cast<Report*>(def->tree->view) : nullptr;
    if (!report)
        return false;
    InitTFPrintMgr();
    const RepPrintOptions options{job.shrinkToFit, std::nullopt};
    // A text file is written by the engine itself, without the view.
    if (job.destination == 2) {
        if (gPrintMgr->printView)
            return false;
        gPrintMgr->printDestination = 2;
        gPrintMgr->printMode = 5;
        RepViewPrint(report, options);
        gPrintMgr->printDestination = 0;
        return true;
    }
    gPrintMgr->printDestination = job.destination;
    gPrintMgr->printMode = 5;
    // A report e-mailed goes alone and waits in the mail program as a draft.
    gPrintMgr->singleJobEmail = gPrintMgr->saveEmailsAsDrafts = true;
    std::unique_ptr<PrintEngineView> view =
        PrintEngineView::create(5, job.destination == 1 ? kPrintDestEmailPdf : kPrintDestPrinter);
    if (!view)
        return false;
    PrintJobNames names;
    if (auto* window = qobject_cast<QWidget*>(def->window))
        names.windowTitle = window->windowTitle();
    view->setNames(names);
    // The company's shrink choice is never changed by a print: nothing to turn back on after a cancel.
    view->setReport(double(report->wtTotal), job.shrinkToFit, job.offerShrink, false);
    view->setWork([report, options] { RepViewPrint(report, options); });
    view->run(def->window);
    gPrintMgr->printDestination = 0;
    return true;
}

} // namespace

void InstallReportPrinting() {
    ReportPrintServices& services = ReportPrinting();
    services.print = printReport;
    services.shrinkPreference = [] { return PrintPreference(QStringLiteral("prReportShrinkToFit")); };
    services.paperWidth = [] {
        InitTFPrintMgr();
        return gPrintMgr->nsPrintInfo ? gPrintMgr->nsPrintInfo->layout.fullRectPoints().width() : 612.0;
    };
}
