/*
 * Builds the graph's layers once and then updates them in place. The root's constructor makes the
 * veil and both axes; updateXTicks, updateYTicks and setBars later add their layers beside them,
 * laying out first where an axis frame is read. The layer tree owns every layer, while the root
 * keeps plain pointers to the fixed ones and LayerRefs to those that can be removed. Bars arrive
 * hidden and appear through doAnimation, and drawInContext paints them at their momentary size.
 */
#include "home/BarGraphLayers.h"

#include "home/Animation.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace home::bargraph {

namespace {

using C = LayerConstraint;

const QColor kBackground(247, 247, 247);
const QColor kBorder(179, 179, 179);
const QColor kGutter(170, 170, 170);
const QColor kGridLine(236, 236, 236);
const QColor kLemonChiffon(255, 245, 204);
const QColor kTranslucentLightGray(0, 0, 0, 64);

// Layout is never animated.
struct AtOnce {
    // The setting belongs to the transaction member, so an AtOnce must be a named local kept over
    // the changes it covers; a temporary would be gone at the end of its statement.
    AtOnce() { t.setDisableActions(true); }
    LayerTransaction t;
};

// A constant of the constraint layout: the source's attribute scaled by 0 plus the value.
C fixed(C::Attribute attribute, qreal value) {
    return C{attribute, QString(), C::Width, 0, value};
}

std::unique_ptr<TextLayerBase> textLayer(const QString& font, qreal size, const QColor& color) {
    auto t = std::make_unique<TextLayerBase>();
    t->setFont(SceneFont(font, size));
    t->setForegroundColor(color);
    return t;
}

// The string goes in before measuring, because the preferred size depends on it. Only the bounds
// are set here; the constraints find the position from that size at the next layout.
void setText(TextLayerBase& t, const QString& text) {
    t.setString(text);
    const QSizeF size = t.preferredSize();
    AtOnce now;
    t.setBounds(QRectF(QPointF(), size));
}

} // namespace

// The kind names the direction of the tick itself, so a kVertical tick belongs to the horizontal
// axis. It is transparent and serves to hold its label in place.
GraphTick::GraphTick(const QRectF& frame, int kind) : m_kind(kind) {
    if (kind == kVertical) {
        setFrame(frame);
        setBackgroundColor(Qt::transparent);
    } else if (kind == kHorizontal) {
        setFrame(frame);
        setBackgroundColor(kGridLine);
        // YTickFrame makes the tick only as wide as the vertical axis, 2 points. These two
        // constraints stretch it over the whole horizontal axis at layout, while its height in the
        // graph stays as the frame gave it.
        addConstraint({C::MinX, kYAxisName, C::MaxX});
        addConstraint({C::Width, kXAxisName, C::Width});
    } else {
        qWarning().noquote() << QStringLiteral("ERROR: Unknown Tick Type: %1").arg(kind);
    }
}

void GraphTick::setTickLabel(const QString& text, qreal width) {
    if (m_kind != kVertical && m_kind != kHorizontal)
        return;
    // The label is made on the first call and reused afterwards, so its font, colour and
    // constraints are set once.
    if (!m_label) {
        auto label =
            textLayer(QStringLiteral("Tahoma Regular"), 10, m_kind == kVertical ? Qt::white : Qt::black);
        if (m_kind == kVertical) {
            label->addConstraint({C::MidX, QString(), C::MidX});
            label->addConstraint({C::MaxY, QString(), C::MinY});
        } else {
            label->addConstraint({C::MidY, QString(), C::MidY});
            label->addConstraint({C::MaxX, QString(), C::MinX});
        }
        m_label = add(std::move(label));
    }
    QString shown = text;
    if (m_kind == kVertical && width > 0) {
        // Each line cut in the middle to the period's width.
        const QFontMetricsF metrics(m_label->font());
        QStringList lines = text.split(QLatin1Char('\n'));
        // Lines are cut one by one because elidedText works on a single line; a label such as "Mar
        // 1 thru" over "Mar 7" keeps its break.
        for (QString& line : lines)
            line = metrics.elidedText(line, Qt::ElideMiddle, width);
        shown = lines.join(QLatin1Char('\n'));
    }
    setText(*m_label, shown);
    // The new text changed the label's size, so its centring or right alignment has to be worked
    // out again.
    layoutSublayers();
}

GraphBar::GraphBar(int kind, int index, const BarGradient& normal, const BarGradient& highlight)
    : m_kind(kind), m_index(index), m_normal(normal), m_highlight(highlight) {
    // Anchored at the middle of the bottom edge: with y upward, a growing height leaves the foot
    // on the base line. The default centre would make the bar spread both ways.
    setAnchorPoint(QPointF(0.5, 0));
    setHidden(true);
}

void GraphBar::setEntered(bool entered) {
    m_entered = entered;
    setNeedsDisplay();
}

void GraphBar::doAnimation() {
    const QRectF to = bounds();
    {
        // The block ends this transaction before the growth is added, so that it covers the
        // unhiding alone.
        AtOnce now;
        setHidden(false);
    }
    const QString key = m_kind == kIncomeBar ? kIncomeAnimationKey : kExpenseAnimationKey;
    auto grow = Animation::basic(QStringLiteral("bounds"), QRectF(0, 0, to.width(), 0), to);
    grow->setDuration(kBarGrowSeconds);
    grow->setTiming(Timing::EaseIn);
    grow->setValue(QStringLiteral("animationId"), key);
    // As the delegate, the bar is told when the growth stops and asks for a redraw at its full
    // size.
    grow->setDelegate(this);
    addAnimation(std::move(grow), key);
}

void GraphBar::drawInContext(QPainter& painter) {
    // The presentation bounds are those of the running animation; bounds() would give the final
    // height from the first frame. At the start the height is 0 and nothing is painted.
    const QRectF b = presentation().bounds;
    if (b.isEmpty())
        return;
    const BarGradient& g = m_entered ? m_highlight : m_normal;
    QLinearGradient fill(b.left(), 0, b.right(), 0);
    fill.setColorAt(0, g.edge);
    fill.setColorAt(0.5, g.middle);
    fill.setColorAt(1, g.edge);
    painter.fillRect(b, fill);
}

GraphRootLayer::GraphRootLayer(const QSizeF& size) {
    AtOnce now;
    setName(kRootLayerName);
    setFrame(QRectF(QPointF(), size));
    setBackgroundColor(kBackground);
    setBorderColor(kBorder);
    setBorderWidth(1);
    setMasksToBounds(true);

    auto veil = std::make_unique<Layer>();
    veil->setName(kNoDataLayerName);
    veil->setBackgroundColor(kTranslucentLightGray);
    veil->setHidden(true);
    veil->setZPosition(100); // over the grid and its labels
    veil->addConstraint({C::MinX, QString(), C::MinX});
    veil->addConstraint({C::Width, QString(), C::Width});
    veil->addConstraint({C::MinY, QString(), C::MinY});
    veil->addConstraint({C::Height, QString(), C::Height});
    auto text = textLayer(QStringLiteral("Tahoma Regular"), 16, Qt::white);
    text->addConstraint({C::MidY, QString(), C::MidY, 1, 18});
    text->addConstraint({C::MidX, QString(), C::MidX, 1, 30});
    setText(*text, QStringLiteral("No data to display."));
    m_veilText = veil->add(std::move(text));
    m_veil = add(std::move(veil));

    // The same numbers as XAxisFrame, written as constraints so that the axis follows the root: a
    // root 670 wide gives an axis from 70 that is 600 wide.
    auto x = std::make_unique<Layer>();
    x->setName(kXAxisName);
    x->addConstraint({C::MinX, QString(), C::MinX, 1, 70});
    x->addConstraint({C::Width, QString(), C::Width, 1, -70});
    x->addConstraint({C::MinY, QString(), C::MinY});
    x->addConstraint(fixed(C::Height, 37));
    auto line = std::make_unique<Layer>();
    line->setBackgroundColor(kBorder);
    line->addConstraint({C::MinX, QString(), C::MinX});
    line->addConstraint({C::Width, QString(), C::Width});
    // The line takes the top 2 of the axis's 37 points, 35 to 37, and the vertical axis begins at
    // its foot.
    line->addConstraint({C::MinY, QString(), C::MaxY, 1, -2});
    line->addConstraint(fixed(C::Height, 2));
    auto gutter = std::make_unique<Layer>();
    gutter->setBackgroundColor(kGutter);
    gutter->addConstraint({C::MinX, QString(), C::MinX});
    gutter->addConstraint({C::Width, QString(), C::Width});
    // The band behind the period labels runs from 10 up to 35, ending right under the line: 37 -
    // 12 leaves 25 points.
    gutter->addConstraint({C::MinY, QString(), C::MinY, 1, 10});
    gutter->addConstraint({C::Height, QString(), C::Height, 1, -12});
    x->add(std::move(gutter));
    x->add(std::move(line));
    // Zero gets a label of its own because the grid lines count from 1.
    auto zero = textLayer(QStringLiteral("Tahoma Regular"), 10, Qt::white);
    zero->addConstraint({C::MaxX, QString(), C::MinX, 1, -4});
    zero->addConstraint({C::MidY, QString(), C::MidY});
    setText(*zero, QStringLiteral("0"));
    x->add(std::move(zero));
    m_xAxis = add(std::move(x));

    auto y = std::make_unique<Layer>();
    y->setName(kYAxisName);
    y->setBackgroundColor(Qt::transparent);
    // Must stay in step with YAxisFrame: 35 up, 60 shorter than the graph, 70 from the left.
    y->addConstraint({C::MinY, QString(), C::MinY, 1, 35});
    y->addConstraint({C::Height, QString(), C::Height, 1, -60});
    y->addConstraint({C::MinX, QString(), C::MinX, 1, 70});
    y->addConstraint(fixed(C::Width, 2));
    m_yAxis = add(std::move(y));
    layoutSublayers();
}

void GraphRootLayer::updateXTicks(const QStringList& labels) {
    AtOnce now;
    for (const LayerRef& t : m_xTicks)
        if (t)
            t->removeFromSuperlayer();
    m_xTicks.clear();
    // The axis frame comes from constraints, so it has to be laid out before it is read; otherwise
    // the marks could follow an earlier size.
    layoutSublayers();
    const QRectF axis = m_xAxis->frame();
    const int n = int(labels.size());
    for (int i = 1; i <= n; ++i) {
        auto tick = std::make_unique<GraphTick>(XTickFrame(axis, i, n), kVertical);
        tick->setName(QStringLiteral("X_TICK_NUM_%1").arg(i));
        // The label may be as wide as the gap between two marks, which keeps neighbours from
        // overlapping.
        tick->setTickLabel(labels[i - 1], axis.width() / (n + 1));
        // The reference is taken before the move, after which tick would be null.
        m_xTicks.emplace_back(tick.get());
        add(std::move(tick));
    }
}

void GraphRootLayer::updateYTicks(int n) {
    AtOnce now;
    layoutSublayers();
    const QRectF axis = m_yAxis->frame();
    for (int i = 1; i <= n; ++i) {
        if (size_t(i) <= m_yTicks.size() && m_yTicks[size_t(i - 1)]) {
            // Moving the line also resets its width to that of the axis; the layout at the end
            // stretches it again.
            m_yTicks[size_t(i - 1)]->setFrame(YTickFrame(axis, i, n));
            continue;
        }
        auto tick = std::make_unique<GraphTick>(YTickFrame(axis, i, n), kHorizontal);
        tick->setName(QStringLiteral("Y_TICK_NUM_%1").arg(i));
        m_yTicks.emplace_back(tick.get());
        add(std::move(tick));
    }
    layoutSublayers();
}

// Takes ownership of the bars and hands it on to the layer tree; m_bars keeps only references, in
// the order given.
void GraphRootLayer::setBars(std::vector<std::unique_ptr<GraphBar>> bars) {
    AtOnce now;
    for (const LayerRef& b : m_bars)
        if (b)
            b->removeFromSuperlayer();
    m_bars.clear();
    for (std::unique_ptr<GraphBar>& b : bars) {
        m_bars.emplace_back(b.get());
        add(std::move(b));
    }
}

TextLayerBase* GraphRootLayer::hoverLayer() {
    if (Layer* shown = m_hover.get())
        return static_cast<TextLayerBase*>(shown);
    AtOnce now;
    auto box = textLayer(QStringLiteral("Lucida Grande Regular"), 10, Qt::black);
    box->setBackgroundColor(kLemonChiffon);
    box->setBorderColor(Qt::black);
    box->setBorderWidth(1);
    // Above the veil at 100, so the box is never covered by it.
    box->setZPosition(200);
    box->setFrame(QRectF(0, 0, 40, 20));
    m_hover = LayerRef(box.get());
    return add(std::move(box));
}

} // namespace home::bargraph
