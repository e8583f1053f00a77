#pragma once
// The layer tree of the snapshot's pies: the root, the chart layer holding a layer per wedge and the sheen
// over them, the legend beside it with a line per wedge (each placed under the one before it by name) and
// the total, and the amount box. Geometry in points, y up.

#include "home/Layer.h"
#include "home/PieChart.h"
#include "home/SceneLayers.h"

#include <QColor>
#include <QStringList>

#include <vector>

namespace home::pie {

inline const QString kPieChartLayerName = QStringLiteral("PieChartLayer");
inline const QString kLegendName = QStringLiteral("PieLegend");

// Text drawn from the left edge, centred vertically, upright in the scene's y-up planes.
class LeftTextLayer : public TextLayerBase {
public:
    void drawInContext(QPainter& painter) override;
};

// One wedge: fills the chart layer and draws its part of the circle; outlined while the pointer is on it.
class PieWedge : public Layer {
public:
    PieWedge(const Wedge& wedge, const QColor& color);
    const Wedge& wedge() const { return m_wedge; }
    bool entered() const { return m_entered; }
    void setEntered(bool entered);
    void drawInContext(QPainter& painter) override;

private:
    Wedge m_wedge;
    QColor m_color;
    bool m_entered = false;
};

class PieRootLayer : public Layer {
public:
    explicit PieRootLayer(const QSizeF& size);
    Layer* chartLayer() const { return m_chart; }
    Layer* legend() const { return m_legend; }

    // The wedges (replaced) with the sheen over them.
    void setWedges(const std::vector<Wedge>& wedges, const std::vector<QColor>& palette);
    const std::vector<LayerRef>& wedgeLayers() const { return m_wedges; }
    // The legend's lines: a swatch of each colour (none where the colour is invalid) and the total last
    // when `total` is not empty.
    void setLegend(const QStringList& names, const std::vector<QColor>& colors, const QString& total);
    // The texts the legend shows, top to bottom.
    QStringList legendTexts() const;

    // The amount box, added on first use; none until then.
    LeftTextLayer* amountLayer();
    LeftTextLayer* existingAmountLayer() const { return static_cast<LeftTextLayer*>(m_amount.get()); }

private:
    Layer* m_chart = nullptr;
    Layer* m_legend = nullptr;
    std::vector<LayerRef> m_wedges, m_legendLines;
    LayerRef m_sheen, m_amount;
};

} // namespace home::pie
