/*
 * Builds the layer tree of a pie and draws its parts. PieRootLayer places the chart and the legend
 * side by side by constraints, then fills them through setWedges and setLegend, which can be
 * called in either order and replace what they added before. The tree owns the layers; the class
 * keeps plain pointers to the chart and the legend and LayerRefs to the rest, which it tests
 * before use. Changes run inside a transaction with actions disabled, so a new pie appears without
 * animation.
 */
#include "home/PieChartLayers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace home::pie {

namespace {

using C = LayerConstraint;

const QColor kBackground(247, 247, 247);
const QColor kBorder(179, 179, 179);

// A scope guard: the transaction opens with the member and lasts to the end of the enclosing
// block, so it must be declared before the first change it is to cover.
struct AtOnce {
    AtOnce() { t.setDisableActions(true); }
    LayerTransaction t;
};

// The scale of 0 cancels the width it refers to and leaves the offset alone: 0 * width + 25 = 25.
C fixed(C::Attribute attribute, qreal value) {
    return C{attribute, QString(), C::Width, 0, value};
}

// Ties the layer to the whole of its superlayer. All wedges and the sheen thus have the same
// bounds, and so the same centre and radius.
void fill(Layer& layer) {
    layer.addConstraint({C::MinX, QString(), C::MinX});
    layer.addConstraint({C::Width, QString(), C::Width});
    layer.addConstraint({C::MinY, QString(), C::MinY});
    layer.addConstraint({C::Height, QString(), C::Height});
}

// The sheen over the pie: white at the centre to half-transparent black at the rim.
class PieHighlite : public Layer {
public:
    void drawInContext(QPainter& painter) override {
        const QRectF b = bounds();
        const double r = Radius(b);
        QRadialGradient sheen(b.center(), r);
        sheen.setColorAt(0, Qt::white);
        sheen.setColorAt(1, QColor(0, 0, 0, 128));
        painter.setPen(Qt::NoPen);
        painter.setBrush(sheen);
        painter.drawEllipse(b.center(), r, r);
    }
};

} // namespace

void LeftTextLayer::drawInContext(QPainter& painter) {
    const QRectF b = bounds();
    if (b.isEmpty() || string().isEmpty())
        return;
    painter.save();
    // Upright in the y-up plane.
    painter.translate(0, b.top() + b.bottom());
    // Together with the shift this maps y to top + bottom - y, so the bounds fall onto themselves:
    // in bounds from 0 to 25 a point at 5 lands at 20.
    painter.scale(1, -1);
    painter.setFont(font());
    painter.setPen(foregroundColor());
    painter.drawText(b.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, string());
    painter.restore();
}

PieWedge::PieWedge(const Wedge& wedge, const QColor& color) : m_wedge(wedge), m_color(color) {
    fill(*this);
    // The values are also published by key. Drawing reads the members, so changing a value alone
    // does not alter the picture.
    setValue(QStringLiteral("startAngle"), wedge.startAngle);
    setValue(QStringLiteral("stopAngle"), wedge.stopAngle);
    setValue(QStringLiteral("percent"), wedge.percent);
    setValue(QStringLiteral("color"), color);
}

void PieWedge::setEntered(bool entered) {
    m_entered = entered;
    // The outline exists only in drawInContext, so the layer has to be drawn again for it to
    // appear or go.
    setNeedsDisplay();
}

void PieWedge::drawInContext(QPainter& painter) {
    const QRectF b = bounds();
    const double r = Radius(b);
    const QRectF circle(b.center().x() - r, b.center().y() - r, 2 * r, 2 * r);
    // The plane is y up: the path's angles turn the other way round.
    QPainterPath path(b.center());
    // arcTo counts counter-clockwise on a y-down surface, hence the negated start and sweep: a
    // wedge from 90 to 180 degrees passes -90 and -90. The path begins at the centre, so arcTo and
    // the closing line add the two straight sides.
    path.arcTo(circle, -m_wedge.startAngle, -(m_wedge.stopAngle - m_wedge.startAngle));
    path.closeSubpath();
    painter.fillPath(path, m_color);
    if (m_entered) {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawPath(path);
    }
}

PieRootLayer::PieRootLayer(const QSizeF& size) {
    AtOnce now;
    setName(QStringLiteral("rootlayer"));
    setFrame(QRectF(QPointF(), size));
    setBackgroundColor(kBackground);
    setBorderColor(kBorder);
    setBorderWidth(1);
    setMasksToBounds(true);
    auto chart = std::make_unique<Layer>();
    chart->setName(kPieChartLayerName);
    chart->addConstraint({C::MinX, QString(), C::MinX});
    chart->addConstraint({C::MinY, QString(), C::MinY});
    chart->addConstraint({C::Height, QString(), C::Height});
    // In a root 300 wide the chart takes 0 to 180 and the legend 180 to 295.
    chart->addConstraint({C::Width, QString(), C::Width, 0.6});
    m_chart = add(std::move(chart));
    auto legend = std::make_unique<Layer>();
    legend->setName(kLegendName);
    // Finds the chart by its name, so the chart must carry kPieChartLayerName and sit in the same
    // superlayer.
    legend->addConstraint({C::MinX, kPieChartLayerName, C::MaxX});
    legend->addConstraint({C::Width, QString(), C::Width, 0.4, -5}); // to 5 points inside the right edge
    legend->addConstraint({C::MinY, QString(), C::MinY});
    legend->addConstraint({C::Height, QString(), C::Height});
    m_legend = add(std::move(legend));
    layoutSublayers();
}

void PieRootLayer::setWedges(const std::vector<Wedge>& wedges, const std::vector<QColor>& palette) {
    AtOnce now;
    // Takes out the layers of the previous call; a reference whose layer has already gone is
    // skipped.
    for (const LayerRef& w : m_wedges)
        if (w)
            w->removeFromSuperlayer();
    if (m_sheen)
        m_sheen->removeFromSuperlayer();
    m_wedges.clear();
    for (const Wedge& w : wedges) {
        auto layer = std::make_unique<PieWedge>(
            w, palette.empty() ? QColor(Qt::gray) : palette[size_t(w.colorIndex) % palette.size()]);
        // The reference is taken before the move, which leaves the unique_ptr empty.
        m_wedges.emplace_back(layer.get());
        m_chart->add(std::move(layer));
    }
    if (!wedges.empty()) {
        auto sheen = std::make_unique<PieHighlite>();
        fill(*sheen);
        sheen->setOpacity(0.4);
        // The sheen goes in after the last wedge so that it lies over them all; an empty pie gets
        // none.
        m_sheen = LayerRef(sheen.get());
        m_chart->add(std::move(sheen));
    }
    layoutSublayers();
}

void PieRootLayer::setLegend(const QStringList& names, const std::vector<QColor>& colors,
                             const QString& total) {
    AtOnce now;
    for (const LayerRef& l : m_legendLines)
        if (l)
            l->removeFromSuperlayer();
    m_legendLines.clear();
    // Brings the legend to its current size first, because the names below are shortened to its
    // width.
    layoutSublayers();
    const qreal width = m_legend->bounds().width();
    for (int n = 0; n < names.size(); ++n) {
        auto item = std::make_unique<Layer>();
        item->setName(QStringLiteral("LegendItem_%1").arg(n));
        item->addConstraint({C::MidX, QString(), C::MidX});
        item->addConstraint({C::Width, QString(), C::Width});
        item->addConstraint(fixed(C::Height, 25));
        if (n == 0)
            item->addConstraint({C::MaxY, QString(), C::MaxY});
        else
            item->addConstraint({C::MaxY, QStringLiteral("LegendItem_%1").arg(n - 1), C::MinY});
        if (size_t(n) < colors.size() && colors[size_t(n)].isValid()) {
            auto swatch = std::make_unique<Layer>();
            swatch->setBackgroundColor(colors[size_t(n)]);
            swatch->addConstraint({C::MinX, QString(), C::MinX});
            swatch->addConstraint({C::MidY, QString(), C::MidY});
            swatch->addConstraint(fixed(C::Width, 10));
            swatch->addConstraint(fixed(C::Height, 10));
            item->add(std::move(swatch));
        }
        auto text = std::make_unique<LeftTextLayer>();
        text->setFont(SceneFont(QStringLiteral("Tahoma Regular"), 10));
        text->setForegroundColor(Qt::black);
        const QFontMetricsF metrics(text->font());
        // The 22 points are the text layer's offset of 20, kept also without a swatch, and the 2
        // that LeftTextLayer leaves at its left edge. The maximum with 0 keeps a very narrow
        // legend from asking for a negative width.
        text->setString(metrics.elidedText(names[n], Qt::ElideRight, std::max<qreal>(0, width - 22)));
        // Keeps the full name beside the shortened one; legendTexts reads this value.
        text->setValue(QStringLiteral("text"), names[n]);
        text->addConstraint({C::MinX, QString(), C::MinX, 1, 20});
        text->addConstraint({C::Width, QString(), C::Width, 1, -20});
        text->addConstraint({C::MidY, QString(), C::MidY});
        text->addConstraint(fixed(C::Height, 25));
        item->add(std::move(text));
        m_legendLines.emplace_back(item.get());
        m_legend->add(std::move(item));
    }
    if (!total.isEmpty()) {
        auto line = std::make_unique<LeftTextLayer>();
        line->setName(QStringLiteral("LegendTotal"));
        QFont bold = SceneFont(QStringLiteral("Tahoma Bold"), 11);
        bold.setBold(true); // also where the fallback font has no bold face of that name
        line->setFont(bold);
        line->setForegroundColor(Qt::black);
        line->setString(total);
        line->setValue(QStringLiteral("text"), total);
        line->addConstraint({C::MinX, QString(), C::MinX});
        line->addConstraint({C::Width, QString(), C::Width});
        line->addConstraint(fixed(C::Height, 25));
        line->addConstraint({C::MaxY, QStringLiteral("LegendItem_%1").arg(names.size() - 1), C::MinY});
        m_legendLines.emplace_back(line.get());
        m_legend->add(std::move(line));
    }
    layoutSublayers();
}

QStringList PieRootLayer::legendTexts() const {
    QStringList out;
    for (const LayerRef& l : m_legendLines) {
        if (!l)
            continue;
        // The total is itself a text layer, while a name's line is a plain layer with its text
        // among the sublayers. The cast tells the two apart.
        if (auto* total = dynamic_cast<LeftTextLayer*>(l.get())) {
            out << total->value(QStringLiteral("text")).toString();
            continue;
        }
        for (const std::unique_ptr<Layer>& part : l->sublayers())
            if (auto* text = dynamic_cast<LeftTextLayer*>(part.get()))
                out << text->value(QStringLiteral("text")).toString();
    }
    return out;
}

LeftTextLayer* PieRootLayer::amountLayer() {
    if (LeftTextLayer* box = existingAmountLayer())
        return box;
    AtOnce now;
    auto box = std::make_unique<LeftTextLayer>();
    box->setBackgroundColor(Qt::white);
    box->setBorderColor(QColor(225, 225, 225));
    box->setBorderWidth(2);
    box->setCornerRadius(5);
    box->setFont(SceneFont(QStringLiteral("Tahoma Regular"), 10));
    box->setForegroundColor(Qt::black);
    // Lifts the box above the chart and the legend wherever it stands among the sublayers. It
    // starts hidden, so the caller has to fill, place and show it.
    box->setZPosition(100);
    box->setHidden(true);
    // existingAmountLayer casts this reference without a check, so it must only ever hold a
    // LeftTextLayer.
    m_amount = LayerRef(box.get());
    return add(std::move(box));
}

} // namespace home::pie
