// Not a test: with TF_REPORT_CENTER_PREVIEW_DIR set, prints the first page of every report the report
// center offers, on a small company of checks and deposits, as PDFs into that folder through the
// program's own print path (scripts/make-report-center-previews turns them into the previews).

#include "printing/engine/PrintEngineView.h"
#include "reports/center/ReportCenterEntries.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/ReportManager.h"

#include "ReportWindowFixture.h"
#include "reports/kinds/StdReports.h"

namespace {

class PdfPanel : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        return view.writePdf(path) ? PrintDisposition::SavedPdf : PrintDisposition::Failed;
    }
    QString path;
};

class ReportCenterPreviews : public ReportWindowTest {};

TEST_F(ReportCenterPreviews, Make) {
    const QString folder = qEnvironmentVariable("TF_REPORT_CENTER_PREVIEW_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "only when making the previews";
    PdfPanel panel;
    PrintPanel* programs = InstalledPrintPanel();
    SetPrintPanel(&panel);
    int made = 0;
    const QVariantMap descriptions = ReportDescriptions();
    for (auto it = descriptions.constBegin(); it != descriptions.constEnd(); ++it) {
        const ReportInfoElement::Ptr entry =
            ReportInfoElement::fromDescription(it.key(), it.value().toMap(), nullptr);
        if (!entry || entry->isGraph() || !StdKindCanRun(int16_t(entry->standardReportEnumValue())))
            continue;
        TFWindowRef window = CreateStdReport(int16_t(entry->standardReportEnumValue()),
                                             &entry->selectedDateCrit(), nullptr, false, nullptr, false);
        turn();
        auto* report = window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
        if (!report)
            continue;
        panel.path = QDir(folder).filePath(entry->previewFilename() + QStringLiteral(".pdf"));
        ReportObeyCommand(report, 9);
        turn();
        WinClose(window);
        turn();
        made += QFile::exists(panel.path) ? 1 : 0;
        alerts.shown.clear();
    }
    SetPrintPanel(programs);
    EXPECT_GT(made, 10);
}

} // namespace
