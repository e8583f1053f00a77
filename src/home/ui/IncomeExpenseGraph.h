#pragma once
// The income and expense graph of the company snapshot (widget type 3): for each period of the chosen
// range, the company's income beside its expense on the company's basis. A click on a bar opens the income
// and expense report of its period (Shift also opens the graph data window); a double click on the
// background opens it for the whole range. It rebuilds on a new range, a change of basis, a new day and
// two seconds after the last save that touched transaction lines or links.

#include "home/GraphData.h"
#include "home/ui/BarGraphView.h"
#include "home/ui/GraphRefresh.h"
#include "home/ui/SnapshotWidget.h"

#include <QPointer>

#include <memory>
#include <vector>

class QTreeWidget;

namespace home::ui {

// The two entry lists of one start date, as the manager cached them.
class GraphDebugWindow : public QWidget {
    Q_OBJECT
public:
    GraphDebugWindow(const GraphEntries* expense, const GraphEntries* income, const QDate& start,
                     QWidget* parent = nullptr);
    QTreeWidget* list() const { return m_list; }

private:
    QTreeWidget* m_list = nullptr;
};

class CSBarGraphWidget : public CSDateRangeBasedWidget {
    Q_OBJECT
public:
    explicit CSBarGraphWidget(QVariantMap* info);
    ~CSBarGraphWidget() override;

    DateRangeList dateRanges() const override;
    void update(bool rebuild) override;
    void removeObservers() override;

    TFCSGraph* graph() const { return m_graph; }
    GraphManager& graphManager() { return m_mgr; }
    // The report window each bar opened last (none where it opened none), and the whole range's.
    QObject* barReportWindow(int index) const;
    QObject* rangeReportWindow() const { return m_rangeReport; }
    GraphDebugWindow* lastDebugWindow() const { return m_debug; }
    bool rebuildPending() const { return m_refresh.pending(); }
    int rebuilds() const { return m_rebuilds; }

protected:
    QSize layoutSize() const override { return QSize(420, 260); }
    void buildFront(QWidget* content) override;

private:
    void barClicked(int index, bool income, bool shift);
    void openRangeReport();

    GraphManager m_mgr;
    TFCSGraph* m_graph = nullptr;
    std::vector<std::pair<QDate, QDate>> m_periods;
    std::vector<QPointer<QObject>> m_barReports;
    QPointer<QObject> m_rangeReport;
    QPointer<GraphDebugWindow> m_debug;
    GraphRefresh m_refresh;
    int m_rebuilds = 0;
};

// Registers the graph widget kinds with the snapshot.
void InstallGraphWidgets();

} // namespace home::ui
