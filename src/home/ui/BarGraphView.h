#pragma once
// The bar graph of the snapshot's graph widgets: one bar pair per period above an axis of period labels,
// beside a scale of five amounts; a hover box with a bar's amount after the pointer rests on it for a
// second; a veil when there is nothing (or nothing reliable) to show. It knows nothing of accounts: its
// owner fills the two series and answers the clicks.

#include "home/BarGraph.h"
#include "home/BarGraphLayers.h"
#include "home/ui/LayerHostView.h"

#include <QColor>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace home::ui {

struct BarColors {
    QColor edge, middle, highlightEdge, highlightMiddle;
};

// The graph's layer tree (named root, veil, axes, ticks, bars, hover box) hosted in the view; the bars grow
// on the scene clock.
class TFCSGraph : public LayerHostView {
    Q_OBJECT
public:
    explicit TFCSGraph(QWidget* parent = nullptr);

    // The series of one update, a label per period. `animate` grows the bars one after another.
    void setData(std::vector<double> income, std::vector<double> expense, QStringList labels, bool animate);
    // A read that failed: the veil says so instead of drawing partial figures.
    void setUnavailable();
    void setColors(const BarColors& income, const BarColors& expense);

    bool hasData() const { return !m_unavailable && bargraph::HasData(m_income, m_expense); }
    QString veilText() const; // empty when the veil is hidden
    const bargraph::Scale& scale() const { return m_scale; }
    const QStringList& labels() const { return m_labels; }
    const std::vector<double>& incomeData() const { return m_income; }
    const std::vector<double>& expenseData() const { return m_expense; }
    int barCount() const { return int(m_income.size()); }
    // A bar's full frame in widget coordinates (y down); empty when it has no height.
    QRect barRect(int index, bool income) const;
    QString hoverText() const;
    QRect hoverRect() const;
    // Whether bars are still waiting to grow or growing.
    bool growing() const;
    bargraph::GraphRootLayer* graphRoot() const {
        return static_cast<bargraph::GraphRootLayer*>(rootLayer());
    }

Q_SIGNALS:
    void barClicked(int index, bool income, bool shift);
    void backgroundDoubleClicked();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;

private:
    bargraph::GraphBar* barAt(const QPoint& viewPoint) const;
    bargraph::GraphBar* bar(int index, bool income) const;
    QRect toView(const QRectF& yUp) const;
    void placeTicks();
    void placeBars();
    void makeBars(bool animate);
    void showAmount();
    void hideAmount();
    void enter(bargraph::GraphBar* bar);

    std::vector<double> m_income, m_expense;
    QStringList m_labels;
    QStringList m_scaleLabels{QString(), QString(), QString(), QString(), QString()};
    bargraph::Scale m_scale;
    bool m_unavailable = false;
    BarColors m_incomeColors, m_expenseColors;
    LayerRef m_entered;
    QPoint m_pointer;
    QTimer m_hoverTimer;
    double m_growthEnd = 0; // the scene clock's time when the last bar is grown
};

} // namespace home::ui
