#pragma once

// The report filters window: the filters of the report whose window is in front, active ones first with
// their editors, Apply and Clear All. One window serves every report window of the company and follows the
// one in front; a criteria record edited without a report gets a modal window of its own. Also the
// report window's Filters and Modify Report buttons, and the column dialog of list reports. Main thread
// only.

#include "kit/TFWindowController.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportFilterRows.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <vector>

class QPushButton;
class QWidget;

namespace reports {

class ReportFiltersCollectionView;

class ReportFiltersWindowController : public TFRegisteredWindowController {
    Q_OBJECT
public:
    ReportFiltersWindowController(const TCritEditType* edit, ReportDefType* report, int32_t group,
                                  bool modal = false);
    ~ReportFiltersWindowController() override;

    // Opens, switches or (the same report asked again) closes the window; without a report runs a modal
    // window over `edit` and answers its result (1 when it closes), else 0.
    static int showReportsFilterWindowForReport(ReportDefType* report, TCritEditType* edit, int32_t group);
    // Runs a modal window over the report's criteria; true when they were applied to the report (which is
    // then made again).
    static bool runModalForReport(ReportDefType* report, int32_t group);
    // The company's filters window, or null.
    static ReportFiltersWindowController* current();

    void updateWithCritEdit(const TCritEditType* edit, ReportDefType* report, int32_t group);
    void applyFilters();
    void clearAll();

    ReportDefType* report() const { return m_report; }
    void setReport(ReportDefType* report);
    bool controlsEnabled() const { return m_editingCrit || m_report; }
    int32_t reportFiltersGroup() const { return m_group; }
    TCritEditType* tCritEdit() const { return m_edit.get(); }
    // The rows in the order shown.
    const std::vector<ReportFilterInfoElement*>& arrangedRows() const { return m_arranged; }
    ReportFiltersCollectionView* rowsView() const { return m_rows; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* clearButton() const { return m_clear; }
    bool actionSender() const { return m_actionSender; }

private:
    void build();
    void rebuildRows();
    void showRows();
    void updateLayoutAndRevealFilters();
    void syncControls();
    void checkMainWindow(QWidget* window);
    void checkClosingWindow(ReportDefType* closing);
    void watchReportWindow();

    std::unique_ptr<TCritEditType> m_edit;
    ReportDefType* m_report = nullptr;
    int32_t m_group = 0;
    bool m_editingCrit = false;
    bool m_actionSender = false;
    ReportDefType* m_followed = nullptr; // switched to by activation, not yet asked for
    FilterRows m_content;
    std::vector<ReportFilterInfoElement*> m_arranged;
    ReportFiltersCollectionView* m_rows = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_clear = nullptr;
    QMetaObject::Connection m_closing;
    std::vector<QMetaObject::Connection> m_follow;
};

// What a report window's Filters button does: the kind's own criteria function, else the standard filters.
void OpenReportFilters(ReportDefType* report);
// What its Modify Report button does: the kind's modify dialog, when it has one.
void OpenModifyReport(ReportDefType* report);

// The list reports' dialogs and the filters window, as the report engine opens them.
void InstallReportFilterWindows();

} // namespace reports
