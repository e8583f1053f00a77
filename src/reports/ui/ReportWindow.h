#pragma once

// The report window: a glue window of type 12 whose procedure is ReportWndProc, hosting the report's
// view. It makes the window and the view for the report engine (ReportWindowing), places the window in
// the usable area, answers the window messages and the report commands, and opens reports from the menu
// commands and the report entries of the Reports menu. Main thread only.

#include "app/document/WinGlue.h"
#include "kit/TFWindowController.h"
#include "reports/engine/ReportDef.h"

#include <memory>

// The user default holding the folder a workbook was last saved to (when no program opens workbooks).
inline constexpr char kWorkbookFolderKey[] = "ExportWorkbookFolder";

class Report;
class ReportToolbar;
class ReportView;

class ReportWindowController : public TFWindowController {
    Q_OBJECT
public:
    explicit ReportWindowController(const QString& nibName = QString());
    ~ReportWindowController() override;

    static void registerClass();
    static ReportWindowController* of(TFWindowRef window);

    ReportView* reportView() const { return view_; }
    ReportToolbar* toolbar() const { return toolbar_; }
    Report* report() const { return report_.get(); }
    // Takes the view of the report; the window shows it.
    void setReport(std::unique_ptr<Report> report);
    // Frees the view and the report it shows; runs once.
    void freeReport();
    // The frame size the placement last gave the window; while the window keeps it (nobody resized it),
    // the window follows its report's size.
    QSize placedSize() const { return placedSize_; }
    void setPlacedSize(const QSize& size) { placedSize_ = size; }

private:
    QSize placedSize_;
    ReportView* view_ = nullptr;
    ReportToolbar* toolbar_ = nullptr;
    std::unique_ptr<Report> report_;
};

WinWord ReportWndProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                      TFDefWindowProc defProc);

// Places a window whose size nobody set: as big as the report, inside the usable area; a window still
// at the size it was placed at takes its report's new size.
void AutoPositionReportWindow(ReportDefType* report);
// The usable area of the window: the area holding the company's windows, else its screen less the
// company toolbar.
QRect ReportUsableArea(TFWindowRef window);

// The report windows, the report manager's commands and validation, and the report opener of the
// Reports menu's entries.
void InstallReportWindows();
