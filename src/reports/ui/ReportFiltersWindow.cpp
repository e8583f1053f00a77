/*
 * Edits a working copy of the filter criteria and hands it to the report only when Apply is
 * pressed. A request names a report, a criteria record or both: without a report a modal dialog
 * runs, otherwise the company's one open window is reused or a new one made. updateWithCritEdit
 * copies the criteria, sets the report and builds the rows; applyFilters sends the copy back. The
 * open window also listens for activated report windows and for its own report's closing, and
 * m_followed and m_actionSender tell those automatic switches from a click on the Filters button.
 */
#include "reports/ui/ReportFiltersWindow.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/WindowGlue.h"
#include "kit/CompanyWindowArea.h"
#include "reports/center/SmryLayout.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/ListReportDefs.h"
#include "reports/kinds/ListReportLines.h"
#include "reports/ui/ListReportLayoutForm.h"
#include "reports/ui/ReportFilterEditor.h"
#include "reports/ui/ReportView.h"
#include "reports/ui/ReportWindow.h"
#include "transactions/txlist/TCrit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace reports {

namespace {

constexpr char kNibName[] = "ReportFilters";
constexpr int kRowHeight = 28;
constexpr int kMaxRowsHeight = 420;
constexpr int kButtonsHeight = 38;

// The window type is tested before the reference value is cast, since that value is an untyped
// pointer. A report already marked destroyed counts as none, so a window on its way out cannot
// become the target of the filters.
ReportDefType* reportOfWindow(QWidget* w) {
    if (!w || GetWindowType(w) != kWinTypeReport)
        return nullptr;
    auto* report = static_cast<ReportDefType*>(WinGetRefCon(w));
    return report && !report->destroyed ? report : nullptr;
}

// The company's report windows other than the one of `except`.
bool anotherReportWindow(const ReportDefType* except) {
    for (QWidget* w : CompanyWindowArea::frontToBack()) {
        ReportDefType* r = reportOfWindow(w);
        // Hidden report windows do not count, since the user could not bring one forward to give
        // the filters a new report.
        if (r && r != except && w->isVisible())
            return true;
    }
    return false;
}

// The modal kind must be a QDialog: the callers cast the widget to one to run exec(), and
// applyFilters ends it with done(1).
std::unique_ptr<QWidget> makeWindow(bool modal) {
    if (modal)
        return std::make_unique<QDialog>();
    return std::make_unique<QWidget>();
}

} // namespace

ReportFiltersWindowController::ReportFiltersWindowController(const TCritEditType* edit, ReportDefType* report,
                                                             int32_t group, bool modal)
    : TFRegisteredWindowController(makeWindow(modal), QString::fromLatin1(kNibName)), m_editingCrit(modal) {
    // The rows view and the buttons have to exist before updateWithCritEdit, which fills the one
    // and enables or disables the others.
    build();
    updateWithCritEdit(edit, report, group);
    // The window follows the report window in front: inside the company's area and on the desktop.
    if (QMdiArea* area = CompanyWindowArea::area())
        m_follow.push_back(connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            // Qt reports a null subwindow when none is active any more; the filters then stay with
            // the report they have.
            if (sub)
                checkMainWindow(sub->widget());
        }));
    // The signal brings a QWindow, so the widget that owns it is looked up among the top-level
    // widgets. The window is null when the application loses the focus, and then nothing matches.
    m_follow.push_back(connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (window && w->windowHandle() == window)
                checkMainWindow(w);
    }));
}

// Connections with this object as context would end by themselves only in the QObject base, after
// the members here are gone. Cutting them first keeps a focus change or a closing report from
// reaching a half-destroyed controller.
ReportFiltersWindowController::~ReportFiltersWindowController() {
    for (const auto& c : m_follow)
        disconnect(c);
    disconnect(m_closing);
}

void ReportFiltersWindowController::build() {
    QWidget* window = widget();
    window->setObjectName(QStringLiteral("reportFiltersWindow"));
    window->setWindowTitle(QStringLiteral("Filters"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(8, 8, 8, 8);
    m_rows = new ReportFiltersCollectionView(window);
    m_rows->setObjectName(QStringLiteral("filtersView"));
    layout->addWidget(m_rows, 1);
    auto* buttons = new QHBoxLayout();
    m_clear = new QPushButton(QStringLiteral("Clear All"), window);
    m_clear->setObjectName(QStringLiteral("clearAllButton"));
    m_apply = new QPushButton(QStringLiteral("Apply"), window);
    m_apply->setObjectName(QStringLiteral("applyButton"));
    m_apply->setDefault(true);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);
    connect(m_apply, &QPushButton::clicked, this, [this] { applyFilters(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { clearAll(); });
    window->resize(560, 360);
}

int ReportFiltersWindowController::showReportsFilterWindowForReport(ReportDefType* report,
                                                                    TCritEditType* edit, int32_t group) {
    if (!report) {
        ReportFiltersWindowController dialog(edit, nullptr, group, true);
        auto* box = static_cast<QDialog*>(dialog.widget());
        box->setWindowModality(Qt::ApplicationModal);
        const int result = box->exec();
        // The dialog worked on its own copy, so `edit` changes only when exec() ends with 1, as
        // Apply makes it. After a cancel `edit` is untouched, yet the method still answers 1.
        if (edit && result == 1)
            TCritEditCopy(*edit, *dialog.tCritEdit());
        return 1;
    }
    if (ReportFiltersWindowController* open = current()) {
        if (open->m_report == report) {
            // The same report's filters asked for again close the window, unless the window asked itself
            // or just followed the report in front (the click that brought that window forward).
            const bool followed = open->m_followed == report;
            // The mark is used up by the first request. Example: clicking Filters in report B
            // while A is shown first activates B, which switches the window and marks B; the
            // click's own request then finds the mark and keeps the window open, and the next
            // click closes it.
            open->m_followed = nullptr;
            if (open->m_actionSender || followed)
                open->showWindow();
            else
                open->close();
            return 0;
        }
        open->m_followed = nullptr;
        open->updateWithCritEdit(edit, report, group);
        open->showWindow();
        return 0;
    }
    auto* made = new ReportFiltersWindowController(edit, report, group);
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    return 0;
}

bool ReportFiltersWindowController::runModalForReport(ReportDefType* report, int32_t group) {
    if (!report || !report->critEdit)
        return false;
    // The dialog edits a copy of the report's criteria. applyFilters gives that copy to the report
    // before it calls done(1), so there is nothing to copy back here, and a refused set of filters
    // keeps the dialog running.
    ReportFiltersWindowController dialog(report->critEdit.get(), report, group, true);
    auto* box = static_cast<QDialog*>(dialog.widget());
    box->setWindowModality(Qt::ApplicationModal);
    return box->exec() == 1;
}

ReportFiltersWindowController* ReportFiltersWindowController::current() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    // A closed controller may still be listed, and a modal one belongs to the call that runs it;
    // neither may be switched to another report.
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* mine = dynamic_cast<ReportFiltersWindowController*>(c);
            mine && !mine->isClosed() && !mine->m_editingCrit)
            return mine;
    return nullptr;
}

void ReportFiltersWindowController::updateWithCritEdit(const TCritEditType* edit, ReportDefType* report,
                                                       int32_t group) {
    // The criteria come from `edit` when given, else from the report, else they start fresh. They
    // are copied, so editing leaves the source alone.
    if (!m_edit)
        m_edit = TCritEditNew();
    if (edit)
        TCritEditCopy(*m_edit, *edit);
    else if (report && report->critEdit)
        TCritEditCopy(*m_edit, *report->critEdit);
    else
        m_edit = TCritEditNew();
    m_group = group;
    setReport(report);
    // The rows are built from m_report and m_edit, so this has to come after both are set; the
    // height in turn depends on the rows.
    rebuildRows();
    updateLayoutAndRevealFilters();
}

// Changes the target but neither the criteria nor the rows. With null the window stays open with
// its controls disabled, unless it is modal.
void ReportFiltersWindowController::setReport(ReportDefType* report) {
    m_report = report;
    watchReportWindow();
    syncControls();
}

void ReportFiltersWindowController::syncControls() {
    const bool on = controlsEnabled();
    m_rows->setEnabled(on);
    m_apply->setEnabled(on);
    m_clear->setEnabled(on);
}

// Keeps one connection at most, to the window of the current report. The report is captured at
// connection time, so checkClosingWindow can compare it with the one shown when the signal
// arrives.
void ReportFiltersWindowController::watchReportWindow() {
    disconnect(m_closing);
    ReportWindowController* c = m_report ? ReportWindowController::of(m_report->window) : nullptr;
    if (!c)
        return;
    ReportDefType* watched = m_report;
    m_closing = connect(c, &TFWindowController::windowWillClose, this,
                        [this, watched] { checkClosingWindow(watched); });
}

void ReportFiltersWindowController::rebuildRows() {
    m_content = BuildFilterContent(m_report, *m_edit, m_group);
    for (const auto& row : m_content) {
        // The editor is made just to ask whether the criterion differs from its default, and goes
        // at the end of the turn. Rows that differ start switched on; a row without an editor
        // starts off. The flags must be set before showRows, which arranges by them.
        const std::unique_ptr<ReportFilterEditor> probe = MakeReportFilterEditor(*row);
        row->setIsActive(probe && !probe->isCritValueDefault());
    }
    showRows();
}

void ReportFiltersWindowController::showRows() {
    // m_arranged borrows its pointers from m_content, so it must be made again whenever m_content
    // is replaced.
    m_arranged = ArrangeFilterRows(m_content);
    m_rows->setRows(std::vector<const ReportFilterRow*>(m_arranged.begin(), m_arranged.end()));
    for (int i = 0; i < int(m_arranged.size()); ++i) {
        ReportFilterInfoElement* row = m_arranged[size_t(i)];
        QCheckBox* toggle = m_rows->rowSwitch(i);
        m_rows->setActive(i, row->isActive());
        if (!row->isEnabled()) {
            // A row the user may not switch stays on, with its fixed value.
            if (toggle)
                toggle->setEnabled(false);
            continue;
        }
        if (toggle)
            connect(toggle, &QCheckBox::toggled, this, [this, row](bool on) {
                row->setIsActive(on);
                // Active rows come first: the rows are arranged again once the click is over.
                QTimer::singleShot(0, this, [this] {
                    // The window may have been closed between the click and this turn. If the
                    // controller itself is gone, the timer's context object drops the call.
                    if (!isClosed())
                        showRows();
                });
            });
    }
}

void ReportFiltersWindowController::updateLayoutAndRevealFilters() {
    QWidget* window = widget();
    // The rows take 28 each up to 420, and 62 more go to the buttons and margins. Five rows give
    // 140 + 62 = 202; twenty give 420 + 62 = 482, and the rest scrolls or is squeezed; two give
    // 118, which is raised to 160 below.
    const int wanted = std::min(int(m_arranged.size()) * kRowHeight, kMaxRowsHeight) + kButtonsHeight + 24;
    if (window->height() != wanted)
        window->resize(window->width(), std::max(wanted, 160));
}

void ReportFiltersWindowController::applyFilters() {
    // The editors hand in their values before m_edit is read by anything below.
    m_rows->applyAll();
    if (m_editingCrit) {
        // A modal window over a report's criteria hands them to the report before it closes; one the
        // report refuses stays open.
        if (m_report && !ApplyFiltersToReport(m_report, *m_edit, widget()))
            return;
        // 1 is the result both modal runs test for. Without a report nothing is applied here; the
        // caller of the modal run copies the criteria out.
        if (auto* box = qobject_cast<QDialog*>(widget()))
            box->done(1);
        return;
    }
    if (!m_report)
        return;
    if (!ApplyFiltersToReport(m_report, *m_edit, widget()))
        return;
    if (ReportWindowController* c = ReportWindowController::of(m_report->window))
        if (QWidget* view = static_cast<QWidget*>(c->reportView()))
            view->update();
}

// Switches the rows off in this window; the report keeps its present filters until Apply.
// setIsActive answers whether the row took the change, and a row that refuses keeps its switch as
// it is.
void ReportFiltersWindowController::clearAll() {
    for (int i = 0; i < int(m_arranged.size()); ++i) {
        ReportFilterInfoElement* row = m_arranged[size_t(i)];
        // Rows switched on since the rows were arranged stand among the inactive ones: every row is seen.
        if (row->isActive() && row->setIsActive(false))
            m_rows->setActive(i, false);
    }
}

void ReportFiltersWindowController::checkMainWindow(QWidget* window) {
    ReportDefType* report = reportOfWindow(window);
    // One activation can arrive through both the area and the focus signal; the second finds the
    // report already shown and stops here. Activating the filters window itself yields no report
    // and changes nothing.
    if (!report || report == m_report || m_editingCrit || isClosed())
        return;
    // The flag is up during the call so that a request for the report already shown raises the
    // window instead of closing it.
    m_actionSender = true;
    OpenReportFilters(report);
    m_actionSender = false;
    // Set after the call, because switching clears the mark. It stays null when the report's kind
    // opened a filter dialog of its own and this window did not change over.
    m_followed = m_report == report ? report : nullptr;
}

void ReportFiltersWindowController::checkClosingWindow(ReportDefType* closing) {
    if (closing != m_report)
        return;
    // While another report window is visible the filters window waits, emptied and disabled, until
    // one is activated. With none left it closes.
    if (anotherReportWindow(closing)) {
        clearAll();
        setReport(nullptr);
        return;
    }
    m_report = nullptr;
    close();
}

// ---- The report window's buttons ----

void OpenReportFilters(ReportDefType* report) {
    if (!report)
        return;
    // A kind with its own filter dialog takes precedence. The standard window gets no criteria
    // record here, so updateWithCritEdit falls back to the report's own.
    const CreateReportFuncs* kind = RptListGetCopy(report->reportDefType);
    if (kind && kind->filterDialog)
        kind->filterDialog(report);
    else
        ReportFiltersWindowController::showReportsFilterWindowForReport(report, nullptr, kFiltersStandard);
}

void OpenModifyReport(ReportDefType* report) {
    DoLayoutDialog(report);
}

// Puts these windows into the engine's function slots; until it has run, the slots do not lead
// here.
void InstallReportFilterWindows() {
    ListReportDialogs& dialogs = ListReportDialogHooks();
    dialogs.layout = ListReportLayoutDialog;
    dialogs.filters = [](ReportDefType* report, TCritEditType* edit, int32_t group) {
        ReportFiltersWindowController::showReportsFilterWindowForReport(report, edit, group);
    };
    // The budget dialogs are modal: their filters button runs the window modally over the report.
    BudgetFiltersDialog() = [](ReportDefType* report) {
        const CreateReportFuncs* kind = report ? RptListGetCopy(report->reportDefType) : nullptr;
        if (kind && kind->filterDialog)
            return kind->filterDialog(report);
        return ReportFiltersWindowController::runModalForReport(report, kFiltersStandard);
    };
}

} // namespace reports
