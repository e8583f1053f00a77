/*
 * Hosts each report in a glue window and gives the report engine its window operations through
 * ReportWindowing. createWindow stores the ReportDefType in the window's refcon, where the window
 * procedure and the teardown look it up; createViewer then builds the Report, so the window has to
 * exist first. The controller owns the Report, while report->tree->view holds a bare pointer to
 * the same object for the helpers here. Messages enter through ReportWndProc, which passes them to
 * handle and gives up the report if an exception comes out. Teardown runs through freeReport,
 * reached from the destroyed message and from the controller's destructor.
 */
#include "reports/ui/ReportWindow.h"

#include "controls/LegacyToolbar.h"
#include "reports/ui/ReportPrintCommand.h"

#include "app/document/MenuCommands.h"
#include "app/document/ReportMenus.h"
#include "app/ui/SavePanel.h"
#include "core/base/AlertService.h"
#include "core/base/DebugLog.h"
#include "core/base/Folders.h"
#include "core/base/Messages.h"
#include "core/base/UserDefaults.h"
#include "core/base/WindowGlue.h"
#include "core/ui/ViewExtensions.h"
#include "core/values/DateRanges.h"
#include "kit/CompanyWindowArea.h"
#include "reports/center/ReportCenterEntries.h"
#include "reports/center/ReportCommands.h"
#include "reports/center/SmryLayout.h"
#include "reports/engine/PrefsChecker.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportFonts.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/ReportNotices.h"
#include "reports/output/ReportLayout.h"
#include "reports/output/ReportView.h"
#include "reports/output/XlsxExport.h"
#include "reports/ui/ReportDesktop.h"
#include "reports/ui/ReportFiltersWindow.h"
#include "reports/ui/ReportInspectors.h"
#include "reports/ui/ReportToolbar.h"
#include "reports/ui/ReportView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace {

// registerClass and createWindow must use this same string: it ties the window record to the
// controller factory.
constexpr char kReportControllerClass[] = "TFReportWindowController";
constexpr char kReportNib[] = "FORMS_Reports";
constexpr int16_t kReportHelpID = 26000;

// The refcon is untyped, so the cast holds only as long as nothing but a ReportDefType is stored
// there. The result is null once freeReport has cleared it.
ReportDefType* reportOfWindow(TFWindowRef window) {
    return window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
}

// Null before makeView has set tree->view and again after freeReport has cleared it, so callers
// test the result.
Report* viewOf(const ReportDefType* report) {
    return report && report->tree ? static_cast<Report*>(report->tree->view) : nullptr;
}

QWidget* widgetOf(TFWindowRef window) {
    return qobject_cast<QWidget*>(window);
}

class QtReportWindowing : public ReportWindowing {
public:
    bool createWindow(ReportDefType* report, int16_t windowNum, const QString& title, bool) override {
        GlueWindowRecord record;
        record.proc = &ReportWndProc;
        record.title = title;
        record.windowType = kWinTypeReport;
        record.windowNum = windowNum;
        record.nibName = QString::fromLatin1(kReportNib);
        record.controllerClass = QString::fromLatin1(kReportControllerClass);
        TFWindowRef window = GlueLowGetNSWindow(record);
        // Failing here leaves report->window and the report's flags untouched.
        if (!window)
            return false;
        // Messages sent while the window was being made came before this line, so they could not
        // reach this report through the refcon.
        WinSetRefCon(window, report);
        report->window = window;
        // A report waiting for its modify dialog reads no lines; without a dialog it would stay empty.
        const CreateReportFuncs* kind = RptListGetCopy(int16_t(windowNum));
        if (!kind || !kind->layout)
            report->modifyOnOpen = false;
        return true;
    }

    bool createViewer(ReportDefType* report, bool show) override;

    void createButtonBar(ReportDefType* report) override {
        if (ReportWindowController* c = ReportWindowController::of(report->window))
            c->toolbar()->setupToolbarForWindow(report);
    }

    bool reLayout(ReportDefType* report) override {
        Report* r = viewOf(report);
        // The comma expression repaints only after a successful layout and then yields true; a
        // missing view or a failed layout gives false without a repaint.
        return r && ReLayoutReport(r, report->tree.get(), true) && (update(report), true);
    }

    void refresh(ReportDefType* report, bool rebuildRows) override {
        Report* r = viewOf(report);
        if (!r)
            return;
        RefreshFlags f;
        // Only the row rebuild is the caller's choice; formatting, layout and hydration run on
        // each call. Repopulate and recalc stay off, unlike in firstRefresh.
        f.rebuild = rebuildRows;
        f.reformat = f.relayout = f.hydrate = true;
        RefreshReport(r, f);
        update(report);
    }

    void autoPosition(ReportDefType* report) override { AutoPositionReportWindow(report); }
    void redraw(ReportDefType* report) override { update(report); }
    void updateInspectors(ReportDefType* report) override { UpdateReportInspectors(report, true); }

    // Ends the report on one of two paths: without a live window it is trashed directly, otherwise
    // disposing of the window is expected to do it through freeReport.
    void disposeWindow(ReportDefType* report) override {
        TFWindowRef window = report->window;
        if (!window || !IsWindow(window)) {
            RptTrash(report);
            return;
        }
        // The window procedure frees the report when the window goes (message 5).
        GlueDisposeWindow(window);
        // freeReport clears the refcon before it trashes the report, so a refcon that still names
        // this report means that nobody has freed it yet. The test keeps RptTrash from running
        // twice.
        if (reportOfWindow(window) == report) {
            // The window did not take the report down with it.
            WinSetRefCon(window, nullptr);
            RptTrash(report);
        }
    }

    void closeInspectorsIfNoReports() override {}
    void checkReportPrefs(ReportDefType* report) override {
        PrefsChecker::sharedChecker().checkReportsPrefsForReport(report);
    }

private:
    // QWidget::update only schedules a paint, so several calls in a row end in one repaint from
    // the event loop.
    static void update(ReportDefType* report) {
        if (ReportWindowController* c = ReportWindowController::of(report->window))
            if (QWidget* view = static_cast<QWidget*>(c->reportView()))
                view->update();
    }
};

QtReportWindowing& windowing() {
    // The engine is given this object's address at installation, so it has to live as long as the
    // program; a function static does.
    static QtReportWindowing instance;
    return instance;
}

// Ownership goes to the caller, but tree->view already points at the object. The caller must keep
// it alive until that pointer is cleared.
std::unique_ptr<Report> makeView(ReportDefType* report, const QSize& size) {
    auto r = std::make_unique<Report>();
    r->hReport = report;
    r->pTree = report->tree.get();
    r->hdrftr = !report->rvHeaderHidden;
    r->newreport = true;
    // Row and column -1 mean that nothing is selected.
    r->selRow = r->selCol = -1;
    r->bUnstable = true;
    if (ReportFormat* format = report->format.get()) {
        // A format whose fonts cannot be built is given the default fonts, and the build is then
        // tried once more.
        if (!BuildFonts(r->fonts, *format)) {
            SetDefaultFonts(*format);
            BuildFonts(r->fonts, *format);
        }
    }
    // The rectangle is top, left, bottom, right and starts below the filter bar. With a bar 30
    // high and a view of 640 by 480 it becomes {30, 0, 480, 640}.
    r->TotalRect =
        BigRect{double(ReportViewBandHeight(r.get())), 0, double(size.height()), double(size.width())};
    report->tree->view = r.get();
    return r;
}

bool firstRefresh(Report* r) {
    RefreshFlags f;
    // The first pass also repopulates, recalculates and notifies, which the later refreshes in
    // this code leave off.
    f.rebuild = f.repopulate = f.recalc = f.notify = f.reformat = f.relayout = f.hydrate = true;
    return RefreshReport(r, f);
}

// Needs the window from createWindow and a tree on the report. On failure the report goes to
// RptDestroy, so a caller must not go on using it after false.
bool QtReportWindowing::createViewer(ReportDefType* report, bool show) {
    ReportWindowController* controller = ReportWindowController::of(report->window);
    if (!controller || !report->tree) {
        RptDestroy(report);
        return false;
    }
    QWidget* view = static_cast<QWidget*>(controller->reportView());
    // A view that has no size yet is treated as 640 by 480, the size the controller's constructor
    // gives its window.
    std::unique_ptr<Report> r = makeView(report, view->size().isEmpty() ? QSize(640, 480) : view->size());
    // Taken before the move below, which leaves r empty; the controller owns the object from then
    // on.
    Report* built = r.get();
    controller->setReport(std::move(r));
    if (!firstRefresh(built)) {
        RptDestroy(report);
        return false;
    }
    // The flag makeView set stays on through the first refresh and is dropped only once that has
    // succeeded.
    built->newreport = false;
    RptSubscribeNotices(report);
    if (show) {
        SelectReferencedWindow(report->window);
        AutoPositionReportWindow(report);
    }
    // Sent after the first refresh and the placement, but before the modify dialog, so a receiver
    // finds a filled view.
    RptSendMessage(report, kRptMsgViewMade, 0, 0);
    if (report->modifyOnOpen) {
        // Whatever the dialog shows becomes the new report's settings, even when it is cancelled.
        report->modifyOnOpen = false;
        report->inModifyDialog = true;
        DoLayoutDialog(report);
        report->inModifyDialog = false;
    }
    if (report->warnPending) {
        // warnShown limits the warning to once per report; the pending flag is dropped whether or
        // not the message was shown.
        if (!report->warnShown)
            WarnMsg(25100, 3, report->window);
        report->warnShown = true;
        report->warnPending = false;
    }
    return true;
}

// The report commands and keys of the window; what is not the report's goes to the default procedure.
WinWord keyDown(ReportDefType* report, WinWord key) {
    // With any other focus value, such as 2, the key is swallowed: it counts as handled but does
    // not reach HandleKey.
    if (report->viewerFocus != 0 && report->viewerFocus != 1)
        return 1;
    Report* r = viewOf(report);
    // Keys reach the report only while its view is stable, and the view is repainted only if
    // HandleKey used the key. The cast keeps the low 16 bits, so 0x10041 arrives as 0x0041. The
    // answer is 1 either way, which keeps unused keys from the default procedure too.
    if (r && RepViewStable(r) && HandleKey(r, uint16_t(key), false))
        if (ReportWindowController* c = ReportWindowController::of(report->window))
            static_cast<QWidget*>(c->reportView())->update();
    return 1;
}

WinWord handle(TFWindowRef window, ReportDefType* report, int16_t message, WinWord wParam, WinWord lParam,
               TFDefWindowProc defProc) {
    switch (message) {
    case kWMClose:
        // The window is hidden first, so the user does not watch the report being taken apart.
        if (QWidget* w = widgetOf(window))
            w->hide();
        RptDestroy(report);
        return 1;
    case kWMCommand:
        // A text still being typed in an inspector is taken first.
        EndRepInspectorEditing();
        // The command number travels in lParam, not in wParam. The 0 tells the sender that the
        // report did not take the command.
        return ReportObeyCommand(report, int32_t(lParam)) ? 1 : 0;
    case kWMActivate:
        // Open inspectors follow the report in front.
        if (wParam == 1)
            UpdateReportInspectors(report, false);
        // The pointer's moves over the report (hover, divider cursors) are followed while its window is key.
        if (ReportWindowController* c = ReportWindowController::of(window); c && c->reportView())
            c->reportView()->setMouseTracking(wParam == 1);
        return defProc(window, message, wParam, lParam);
    case kWMPaint:
    case kWMSizeLimits:
    case kWMCursorRegion:
    case kWMSetCursor:
        return 1;
    case kWMSize:
        // A regeneration that is due runs before the default procedure deals with the new size.
        if (report->needsRegen)
            HandleRptRegenMsg(report);
        return defProc(window, message, wParam, lParam);
    case kWMValidateMenu:
        // lParam carries a pointer to a TFValidatedItem. Only menu items are validated here; any
        // other kind of item fails the cast and gets 0.
        if (auto* item = dynamic_cast<TFMenuItem*>(reinterpret_cast<TFValidatedItem*>(lParam)))
            return ReportValidateItem(report, *item);
        return 0;
    case kWMKey:
        return keyDown(report, wParam);
    case kWMMouseDown:
        // A press on a field of the filter bar: the bar's form places the focus in it.
        if (ReportWindowController* c = ReportWindowController::of(window); c && c->reportView() && wParam)
            if (const QWidget* base = formsBase(widgetOf(window))) {
                // Worked on as a copy, because the location is changed from the base's coordinates
                // to the view's by way of global ones. If the bar does not take the press, the
                // default procedure still gets the event as it came.
                FormEvent e = *reinterpret_cast<const FormEvent*>(wParam);
                ReportView* view = c->reportView();
                e.location = view->mapFromGlobal(base->mapToGlobal(e.location));
                if (view->offerToBand(e))
                    return 1;
            }
        return defProc(window, message, wParam, lParam);
    case kWMHelpID:
        return kReportHelpID;
    case kWMRegenerate:
        HandleRptRegenMsg(report);
        return 1;
    case kWMBatchCommand:
        // The resulting pointer goes back through the integer return value, so the sender has to
        // cast it back.
        return reinterpret_cast<WinWord>(
            RptWindowBatchCommand(window, reinterpret_cast<store::TFCoreDataAccess*>(wParam)));
    default:
        return defProc(window, message, wParam, lParam);
    }
}

// The folder the save panel of a workbook opens in: the one a workbook was last saved to, else the
// user's documents folder (never the folder the program was started from).
QString workbookFolder() {
    const QString last =
        UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(kWorkbookFolderKey));
    // A remembered folder may have been deleted or unmounted since, so it is used only if it is
    // still a directory.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QUrl documents = FolderURL::fileURLForFindFolder(kUserDomain, kDocumentsFolderType, false);
    return documents.isLocalFile() ? documents.toLocalFile() : QDir::homePath();
}

// The Reports menu's entries run as the report center's entries do.
// No program on the computer opens workbooks: said plainly, with the offer to keep the workbook where the
// user chooses (it was written to the program's private temporary folder).
void offerToSaveWorkbook(const QString& workbook) {
    AlertRequest alert;
    alert.kind = 2;
    alert.message = QStringLiteral("No program on this computer opens workbooks.");
    alert.informativeText = QStringLiteral("Save the workbook to open it later with a spreadsheet program.");
    alert.hasInformativeText = true;
    alert.buttons = {QStringLiteral("Save\u2026"), QStringLiteral("Cancel")};
    alert.escapeButton = 2;
    // Buttons count from 1 in the order of the list: 1 is Save, 2 is Cancel, which Escape also
    // gives.
    if (TFAlertPresenter().present(alert).button != 1)
        return;
    const std::unique_ptr<TFSavePanelHelper> panel =
        TFSavePanelHelper::savePanel(QStringLiteral("Save Workbook"), QString(),
                                     QFileInfo(workbook).fileName(), 0, QStringLiteral("xlsx"), false);
    if (panel && panel->panel())
        panel->panel()->setDirectory(workbookFolder());
    // An empty path stands for both a missing panel and a cancelled one; either way nothing is
    // stored or copied.
    const QString chosen = panel ? panel->doOnceAndReturnURL() : QString();
    if (chosen.isEmpty())
        return;
    UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(kWorkbookFolderKey),
                                                   QFileInfo(chosen).absolutePath());
    // QFile::copy refuses to write over an existing file, so the old one is removed first. The
    // comparison keeps the workbook itself from being deleted when the user picks the very file it
    // is in.
    if (QFileInfo::exists(chosen) && QFileInfo(chosen) != QFileInfo(workbook))
        QFile::remove(chosen);
    if (QFileInfo(chosen) != QFileInfo(workbook) && !QFile::copy(workbook, chosen)) {
        AlertRequest failed;
        failed.kind = 0;
        failed.style = AlertRequest::Style::Critical;
        failed.message = QStringLiteral("The workbook could not be saved as %1.").arg(chosen);
        failed.buttons = {QStringLiteral("OK")};
        TFAlertPresenter().present(failed);
    }
}

// The number handed to the handler is not used; the entry to run comes from ReportToOpen.
void openReportElement(int32_t) {
    RunReportElement(ReportToOpen());
}

} // namespace

// ---- The controller ----

ReportWindowController::ReportWindowController(const QString& nibName) : TFWindowController(nibName) {
    QWidget* window = widget();
    ApplyWindowStyle(window, WindowStyleForNib(nibName));
    // The toolbar is added before the view and so sits above it. AutoPositionReportWindow relies
    // on this when it takes the height difference between window and view as the toolbar's share.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar_ = new ReportToolbar(window);
    layout->addWidget(toolbar_->toolbar());
    view_ = new ReportView(window);
    view_->setObjectName(QStringLiteral("reportView"));
    layout->addWidget(view_);
    setFormsBase(view_);
    window->resize(640, 480);
}

ReportWindowController::~ReportWindowController() {
    // After a destroyed message this finds report_ and the refcon already empty and frees nothing
    // a second time.
    freeReport();
}

// Has to run before the first createWindow, which names the class only by its string.
void ReportWindowController::registerClass() {
    RegisterWindowControllerClass(QString::fromLatin1(kReportControllerClass),
                                  [](const QString& nibName) -> std::unique_ptr<WindowControllerInfo> {
                                      return std::make_unique<ReportWindowController>(nibName);
                                  });
}

// Null for a window whose controller is of another class, so callers can pass any window and test
// the result.
ReportWindowController* ReportWindowController::of(TFWindowRef window) {
    return dynamic_cast<ReportWindowController*>(TFWindowController::controllerOf(window));
}

void ReportWindowController::setReport(std::unique_ptr<Report> report) {
    report_ = std::move(report);
    view_->setReport(report_.get());
}

// The order matters: the view lets go of the Report before it is deleted, so no paint can reach
// freed memory, and the ReportDefType goes last, after the Report that points into it. Moving
// report_ into a local first means that a nested call finds nothing left to free.
void ReportWindowController::freeReport() {
    if (view_)
        view_->setReport(nullptr);
    std::unique_ptr<Report> view = std::move(report_);
    // Read from the refcon rather than from the Report, so a report whose viewer was never made is
    // freed too.
    ReportDefType* report = reportOfWindow(window());
    // The inspectors never outlive a report they could be showing.
    if (view)
        CloseReportInspectors();
    if (view)
        TrashRepViewer(view.get());
    view.reset();
    if (report) {
        // Cleared before RptTrash, so messages that arrive during or after it go to the default
        // procedure, and disposeWindow sees that the report is gone.
        WinSetRefCon(window(), nullptr);
        if (report->tree)
            report->tree->view = nullptr;
        RptTrash(report);
    }
}

// ---- The window procedure ----

WinWord ReportWndProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                      TFDefWindowProc defProc) {
    // Handled ahead of the checks below, because the teardown must also run for a report already
    // marked destroyed.
    if (message == kWMDestroyed) {
        if (ReportWindowController* c = ReportWindowController::of(window))
            c->freeReport();
        WinSetRefCon(window, nullptr);
        return defProc(window, message, wParam, lParam);
    }
    ReportDefType* report = reportOfWindow(window);
    // From the moment a report is marked destroyed, its window gets default handling only.
    if (!report || report->destroyed)
        return defProc(window, message, wParam, lParam);
    // Exceptions stop here because Qt's event loop does not support them passing through it.
    try {
        return handle(window, report, message, wParam, lParam, defProc);
    } catch (const std::exception& e) {
        DebugNSPrint(QStringLiteral("Report window message %1 failed: %2\n")
                         .arg(message)
                         .arg(QLatin1String(e.what())));
    } catch (...) {
        DebugNSPrint(QStringLiteral("Report window message %1 failed\n").arg(message));
    }
    // The report cannot be trusted any more: it closes, the program goes on.
    RptFailedAtEntry(report);
    // The message counts as handled; the default procedure is not called for a window whose report
    // has just failed.
    return 1;
}

// ---- Placement ----

QRect ReportUsableArea(TFWindowRef window) {
    // Inside the company's area the result is in viewport coordinates from (0, 0), otherwise in
    // screen coordinates. Without a screen it is an invalid rectangle, which callers have to test
    // for.
    QWidget* w = widgetOf(window);
    if (w && CompanyWindowArea::subWindowOf(w) && CompanyWindowArea::area())
        return QRect(QPoint(0, 0), CompanyWindowArea::area()->viewport()->size());
    const QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? FitRectAroundToolbar(screen->availableGeometry()) : QRect();
}

void AutoPositionReportWindow(ReportDefType* report) {
    TFWindowRef window = report ? report->window : nullptr;
    QWidget* w = widgetOf(window);
    Report* r = viewOf(report);
    ReportWindowController* controller = ReportWindowController::of(window);
    if (!w || !r)
        return;
    // A window nobody resized since it was placed follows its report (a range with more or fewer lines).
    const bool follows = controller && controller->placedSize().isValid() &&
                         CompanyWindowArea::frame(w).size() == controller->placedSize();
    // placedSize starts as an invalid QSize, so a window never placed does not count as following.
    // One placed at 700 by 500 and then dragged to 800 by 500 no longer matches and keeps the
    // user's size.
    if (!isWindowSizeUnspecified(window) && !follows)
        return;
    // From now on only an unchanged placed size lets the window be resized here.
    setIsWindowSizeUnspecified(window, false);
    const QRect area = ReportUsableArea(window);
    uint32_t width = 0, height = 0;
    RepViewGetDimensions(r, &width, &height, nullptr, nullptr);
    // The report's content lies below the window's toolbar and the report's filter bar.
    height += uint32_t(ReportViewBandHeight(r));
    // The bar's width is a signed number; the lower limit of 0 keeps a negative one from turning
    // into a huge unsigned width.
    if (const Toolbar* band = ReportViewBand(r))
        width = std::max(width, uint32_t(std::max<int16_t>(0, ToolbarGetWidth(band))));
    if (controller)
        if (auto* view = static_cast<QWidget*>(controller->reportView())) {
            // The toolbar above the view may have grown since the window was last laid out (a dialog of
            // the report's own shown on it before its buttons came): laid out again first.
            if (QLayout* layout = w->layout())
                layout->activate();
            // Adds whatever the window shows outside the view. A window 480 high with a view 440
            // high adds 40.
            height += uint32_t(std::max(0, w->height() - view->height()));
        }
    QWidget* frameWidget = CompanyWindowArea::frameOf(w);
    const QRect current = CompanyWindowArea::frame(w);
    // The frame keeps its origin and takes the frame size of that content.
    const QSize decoration = frameWidget && frameWidget != w ? frameWidget->size() - w->size() : QSize(0, 0);
    // The frame adds its borders and title to the content: 600 by 400 with a decoration of 8 by 30
    // gives 608 by 430.
    QRect frame(current.topLeft(), QSize(int(width), int(height)) + decoration);
    if (area.isValid() && !area.contains(frame)) {
        frame.moveLeft(std::clamp(frame.left(), area.left(), area.left() + area.width()));
        frame.moveTop(std::clamp(frame.top(), area.top(), area.top() + area.height()));
        // The size is limited before the shifts below, so moving the frame back from the right or
        // bottom edge cannot push it past the left or top one. In an area 1000 wide, a frame at
        // 700 with width 500 ends at 1199 and is moved 200 left, to 500.
        frame.setWidth(std::min(frame.width(), area.width()));
        frame.setHeight(std::min(frame.height(), area.height()));
        if (frame.right() > area.right())
            frame.moveLeft(frame.left() - (frame.right() - area.right()));
        if (frame.bottom() > area.bottom())
            frame.moveTop(frame.top() - (frame.bottom() - area.bottom()));
    }
    // An unchanged frame costs no refresh. A changed one needs only new formatting and layout,
    // since the rows stay the same.
    if (frame != current) {
        CompanyWindowArea::setFrame(w, frame);
        RefreshFlags f;
        f.reformat = f.relayout = true;
        RefreshReport(r, f);
    }
    if (controller)
        controller->setPlacedSize(CompanyWindowArea::frame(w).size());
}

// ---- Installation ----

void InstallReportWindows() {
    // The class and the windowing object come first, so the commands hooked up below can already
    // open report windows.
    ReportWindowController::registerClass();
    SetReportWindowing(&windowing());
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    handlers.rptMgrDoCommand = [](int32_t command, TFWindowRef window) {
        return RptMgrDoCommand(command, window);
    };
    handlers.rptMgrValidate = [](TFMenuItem& item) { return RptMgrValidate(item); };
    WorkbookWithoutProgram() = &offerToSaveWorkbook;
    handlers.setHandler(QString::fromLatin1(kReportOpenerHandler), &openReportElement);
    InstallReportPrinting();
    reports::InstallReportFilterWindows();
    InstallReportDesktop();
    // A report's bar widens its pop-ups as far as the window can grow; the bar is made before its window
    // joins the company's window area.
    SetToolbarRoomProvider([](TFWindowRef window) {
        // The area is asked directly because, for a window not yet inside it, ReportUsableArea
        // would answer with the screen's width.
        const QMdiArea* area = CompanyWindowArea::area();
        return area ? area->viewport()->width() : ReportUsableArea(window).width();
    });
}
