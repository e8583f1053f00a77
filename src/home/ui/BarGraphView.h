#pragma once
// The bar graph of the snapshot's graph widgets: one bar pair per period above an axis of period labels,
// beside a scale of five amounts; a hover box with a bar's amount after the pointer rests on it for a
// second; a veil when there is nothing (or nothing reliable) to show. It knows nothing of accounts: its
// owner fills the two series and answers the clicks.

#include "home/BarGraph.h"

#include <QColor>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace home::ui {

struct BarColors {
    QColor edge, middle, highlightEdge, highlightMiddle;
};

class TFCSGraph : public QWidget {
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
    QString hoverText() const { return m_hoverShown ? m_hoverText : QString(); }
    QRect hoverRect() const;
    bool growing() const { return m_growth.isActive(); }

Q_SIGNALS:
    void barClicked(int index, bool income, bool shift);
    void backgroundDoubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;

private:
    struct Hit {
        int index = -1;
        bool income = false;
    };
    Hit hitTest(const QPoint& p) const;
    QRectF toWidget(const QRectF& yUp) const;
    void showAmount();
    void paintAxes(class QPainter& p, const QRectF& x, const QRectF& y);
    void paintBars(QPainter& p);
    void paintVeil(QPainter& p);

    std::vector<double> m_income, m_expense;
    QStringList m_labels;
    QStringList m_scaleLabels{QString(), QString(), QString(), QString(), QString()};
    bargraph::Scale m_scale;
    bool m_unavailable = false;
    BarColors m_incomeColors, m_expenseColors;
    Hit m_entered;
    QPoint m_pointer;
    QTimer m_hoverTimer;
    bool m_hoverShown = false;
    QString m_hoverText;
    QRectF m_hoverFrame;
    QTimer m_growth;
    QElapsedTimer m_growthClock;
    bool m_animated = false;
};

} // namespace home::ui
