#pragma once
// The layer tree of the snapshot's bar graphs: the root with its background and no-data veil, the two
// axes, their ticks (grid lines of the vertical axis, marks of the horizontal one, each with its label),
// the bars and the hover box. The axes, ticks and veil are placed by constraints, the ticks' grid lines
// tied to the axes by name; the bars grow on the scene clock. Geometry in points, y up.

#include "home/BarGraph.h"
#include "home/Layer.h"
#include "home/SceneLayers.h"

#include <QColor>
#include <QStringList>

#include <memory>
#include <vector>

namespace home::bargraph {

inline const QString kRootLayerName = QStringLiteral("rootlayer");
inline const QString kNoDataLayerName = QStringLiteral("NoDataLayer");
// Spelled so: the grid lines' constraints name the axes.
inline const QString kXAxisName = QStringLiteral("HorizontialAxis");
inline const QString kYAxisName = QStringLiteral("VerticalAxis");
inline const QString kIncomeAnimationKey = QStringLiteral("incomeFrameAnimation");
inline const QString kExpenseAnimationKey = QStringLiteral("expenseFrameAnimation");

// One tick: kind 100 a grid line across the graph, 101 a mark on the horizontal axis. Any other kind is
// logged and left without a frame.
class GraphTick : public Layer {
public:
    GraphTick(const QRectF& frame, int kind);
    int tickType() const { return m_kind; }
    // Kind 100: right-aligned left of the line; 101: centred below the mark, cut in the middle to `width`.
    void setTickLabel(const QString& text, qreal width = 0);
    TextLayerBase* label() const { return m_label; }

private:
    int m_kind;
    TextLayerBase* m_label = nullptr;
};

struct BarGradient {
    QColor edge, middle;
};

// One bar: a horizontal gradient, the highlight under the mouse, grown upward from the base line.
class GraphBar : public Layer {
public:
    GraphBar(int kind, int index, const BarGradient& normal, const BarGradient& highlight);
    int barType() const { return m_kind; }
    int index() const { return m_index; }
    bool entered() const { return m_entered; }
    void setEntered(bool entered);
    // Shows the bar and grows its bounds from no height to its own over 0.2 s, easing in.
    void doAnimation();
    void drawInContext(QPainter& painter) override;
    void animationDidStop(Animation&, bool) override { setNeedsDisplay(); }

private:
    int m_kind, m_index;
    BarGradient m_normal, m_highlight;
    bool m_entered = false;
};

class GraphRootLayer : public Layer {
public:
    explicit GraphRootLayer(const QSizeF& size);
    Layer* noDataLayer() const { return m_veil; }
    TextLayerBase* noDataText() const { return m_veilText; }
    Layer* xAxis() const { return m_xAxis; }
    Layer* yAxis() const { return m_yAxis; }

    // The marks of the periods (replaced) and the five grid lines (made once, then moved).
    void updateXTicks(const QStringList& labels);
    void updateYTicks(int n);
    const std::vector<LayerRef>& xTicks() const { return m_xTicks; }
    const std::vector<LayerRef>& yTicks() const { return m_yTicks; }

    // The bars of an update: the old ones removed, the new ones hidden until shown or grown.
    void setBars(std::vector<std::unique_ptr<GraphBar>> bars);
    const std::vector<LayerRef>& bars() const { return m_bars; }

    // The hover box, added on first use; `existingHoverLayer` is none until then.
    TextLayerBase* hoverLayer();
    TextLayerBase* existingHoverLayer() const { return static_cast<TextLayerBase*>(m_hover.get()); }

private:
    Layer* m_veil = nullptr;
    TextLayerBase* m_veilText = nullptr;
    Layer* m_xAxis = nullptr;
    Layer* m_yAxis = nullptr;
    std::vector<LayerRef> m_xTicks, m_yTicks, m_bars;
    LayerRef m_hover;
};

} // namespace home::bargraph
