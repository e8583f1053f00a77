#pragma once
// The snapshot's ranked lists: top customers (type 7), top vendors (8) and best-selling items (9) of the
// chosen period on the company's basis, 5 to 15 rows. A double click opens the report of the row's
// transactions and closes the one opened before. They recompute on a new period or count, a change of
// basis, a new day and two seconds after the last save that touched transaction lines or links.

#include "home/GraphData.h"
#include "home/TopLists.h"
#include "home/ui/GraphRefresh.h"
#include "home/ui/SnapshotWidget.h"

#include <QPointer>

class QTreeWidget;

namespace home::ui {

class CSTopListWidget : public CSDateRangeBasedWidget {
    Q_OBJECT
public:
    CSTopListWidget(int type, QVariantMap* info);
    ~CSTopListWidget() override;

    TopListKind kind() const;
    DateRangeList dateRanges() const override;
    void update(bool rebuild) override;
    QVariantMap saveInfo() override;
    void removeObservers() override;

    const std::vector<TopListRow>& dataMaps() const { return m_rows; }
    QTreeWidget* list() const { return m_list; }
    QComboBox* topCountMenu() const { return m_topCount; }
    int topCount() const;
    QObject* reportWindow() const { return m_report.data(); }
    bool refreshPending() const { return m_refresh.pending(); }
    int refreshes() const { return m_refreshes; }

    void doubleClickRow(int row);

protected:
    QSize layoutSize() const override { return QSize(280, 220); }
    void buildFront(QWidget* content) override;

private:
    void fill();

    GraphManager m_mgr;
    std::vector<TopListRow> m_rows;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_topCount = nullptr;
    QLabel* m_veil = nullptr;
    QPointer<QObject> m_report;
    GraphRefresh m_refresh;
    int m_refreshes = 0;
};

// Registers the three kinds with the snapshot.
void RegisterTopListWidgets();

} // namespace home::ui
