#pragma once
// The expense and income pies of the company snapshot (widget types 4 and 5): one wedge per account of
// the chosen period on the company's basis, the small ones folded into "Other", a legend with the total,
// the amount box after the pointer rests on a wedge for a second, and a Glancereport of the wedge's
// accounts on a click.

#include "home/GraphData.h"
#include "home/PieChart.h"
#include "home/PieChartLayers.h"
#include "home/ui/GraphRefresh.h"
#include "home/ui/LayerHostView.h"
#include "home/ui/SnapshotWidget.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace home::ui {

// The pie's layer tree (named root, chart layer with its wedges and sheen, legend lines placed by name,
// amount box) hosted in the view.
class PieChart : public LayerHostView {
    Q_OBJECT
public:
    PieChart(std::vector<QColor> palette, QWidget* parent = nullptr);

    // A read that failed shows "Data unavailable" instead of a partial pie.
    void setItems(pie::Shown shown, bool whole);
    const pie::Shown& shown() const { return m_shown; }
    const std::vector<pie::Wedge>& wedges() const { return m_wedges; }
    QStringList legendTexts() const { return pieRoot()->legendTexts(); }
    QString amountBoxText() const;
    // The pie's frame in widget coordinates, and a point inside wedge i.
    QRectF pieFrame() const;
    QPoint pointInWedge(int index) const;
    int enteredWedge() const { return m_entered; }
    pie::PieRootLayer* pieRoot() const { return static_cast<pie::PieRootLayer*>(rootLayer()); }

Q_SIGNALS:
    void wedgeClicked(int index);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;

private:
    int hitTest(const QPoint& p) const;
    void enter(int wedge);
    void showAmount();
    void hideAmount();
    void rebuildLayers();

    std::vector<QColor> m_palette;
    pie::Shown m_shown;
    std::vector<pie::Wedge> m_wedges;
    bool m_whole = true;
    int m_entered = -1;
    QPoint m_lastMove{-100, -100};
    QPoint m_boxAt;
    QTimer m_boxTimer;
};

class CSPieChartWidget : public CSDateRangeBasedWidget {
    Q_OBJECT
public:
    CSPieChartWidget(int type, QVariantMap* info);
    ~CSPieChartWidget() override;

    DateRangeList dateRanges() const override;
    void update(bool rebuild) override;
    void removeObservers() override;

    bool income() const { return type() == kIncomePie; }
    PieChart* pie() const { return m_pie; }
    QObject* reportWindow() const { return m_report; }
    bool rebuildPending() const { return m_refresh.pending(); }
    int rebuilds() const { return m_rebuilds; }

    static constexpr int kExpensePie = 4;
    static constexpr int kIncomePie = 5;

protected:
    QSize layoutSize() const override { return QSize(380, 240); }
    void buildFront(QWidget* content) override;

private:
    void wedgeClicked(int index);

    GraphManager m_mgr;
    PieChart* m_pie = nullptr;
    QPointer<QObject> m_report;
    GraphRefresh m_refresh;
    int m_rebuilds = 0;
};

} // namespace home::ui
