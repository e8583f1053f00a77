/*
 * Feeds two amount series into a layer tree and turns pointer events into hover and click answers.
 * Both setData and setUnavailable first drop the hover state, then run placeTicks and makeBars in
 * that order, because bars are sized from the axes that placeTicks has laid out. A resize runs
 * only placeTicks and placeBars, so the bars themselves are kept. Layers count y upwards and the
 * widget counts it downwards, so toView and showAmount convert between the two. The hover timer,
 * m_pointer and m_entered together decide whose amount the box shows.
 */
#include "home/ui/BarGraphView.h"

#include "home/SceneClock.h"

#include <QMouseEvent>

namespace home::ui {

using namespace bargraph;

namespace {

// Switches off implicit layer animations for as long as the object lives, so it is declared just
// before the changes that must not glide.
struct AtOnce {
    AtOnce() { t.setDisableActions(true); }
    LayerTransaction t;
};

} // namespace

TFCSGraph::TFCSGraph(QWidget* parent) : LayerHostView(parent) {
    setObjectName(kRootLayerName);
    setMouseTracking(true);
    setMinimumSize(200, 120);
    setRootLayer(std::make_unique<GraphRootLayer>(QSizeF(std::max(width(), 1), std::max(height(), 1))));
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(1000);
    connect(&m_hoverTimer, &QTimer::timeout, this, &TFCSGraph::showAmount);
    m_incomeColors = {QColor(78, 158, 25), QColor(108, 190, 25), QColor(58, 138, 5), QColor(88, 170, 5)};
    m_expenseColors = {QColor(220, 60, 30), QColor(233, 100, 36), QColor(200, 10, 10), QColor(213, 80, 16)};
}

void TFCSGraph::setColors(const BarColors& income, const BarColors& expense) {
    m_incomeColors = income;
    m_expenseColors = expense;
    // The bars keep the gradients they were made with: the next update makes them anew.
    update();
}

void TFCSGraph::setData(std::vector<double> income, std::vector<double> expense, QStringList labels,
                        bool animate) {
    m_income = std::move(income);
    m_expense = std::move(expense);
    m_labels = std::move(labels);
    m_unavailable = false;
    m_hoverTimer.stop();
    hideAmount();
    // makeBars replaces the bars below, so the entered one is forgotten here.
    m_entered = LayerRef();
    // Without data m_scale and m_scaleLabels stay as they were, and placeTicks shows empty tick
    // labels instead.
    if (hasData()) {
        m_scale = ComputeScale(m_income, m_expense);
        // A tick whose value is zero keeps the label it had.
        for (int i = 0; i < 5; ++i)
            if (!m_scale.labels.value(i).isEmpty())
                m_scaleLabels[i] = m_scale.labels[i];
    }
    placeTicks();
    makeBars(animate);
    update();
}

// The series are emptied as well as flagged, so makeBars leaves no bar that could be hit or
// clicked.
void TFCSGraph::setUnavailable() {
    m_income.clear();
    m_expense.clear();
    m_labels.clear();
    m_unavailable = true;
    m_hoverTimer.stop();
    hideAmount();
    m_entered = LayerRef();
    placeTicks();
    makeBars(false);
    update();
}

QString TFCSGraph::veilText() const {
    const Layer* veil = graphRoot()->noDataLayer();
    return veil->isHidden() ? QString() : graphRoot()->noDataText()->string();
}

void TFCSGraph::placeTicks() {
    GraphRootLayer* root = graphRoot();
    // A hidden view hears of its size only when shown: the root follows the size it has now.
    if (const QRectF frame(0, 0, width(), height()); root->frame() != frame) {
        AtOnce now;
        root->setFrame(frame);
    }
    root->updateYTicks(5);
    for (int i = 0; i < 5; ++i)
        if (auto* tick = dynamic_cast<GraphTick*>(root->yTicks()[size_t(i)].get()))
            tick->setTickLabel(hasData() ? m_scaleLabels[i] : QString());
    root->updateXTicks(m_labels);
    AtOnce now;
    root->noDataLayer()->setHidden(hasData());
    root->noDataText()->setString(m_unavailable ? tr("Data unavailable") : tr("No data to display."));
    // Measured after the string is set, so that the bounds fit the new text.
    root->noDataText()->setBounds(QRectF(QPointF(), root->noDataText()->preferredSize()));
    root->layoutSublayers();
}

void TFCSGraph::makeBars(bool animate) {
    // A graph shown in a window behind the main one shows its bars at once; only the one in front grows.
    if (animate && isVisible() && !isActiveWindow())
        animate = false;
    std::vector<std::unique_ptr<GraphBar>> bars;
    const bool shown = hasData();
    if (shown) {
        const auto gradients = [](const BarColors& c) {
            return std::make_pair(BarGradient{c.edge, c.middle},
                                  BarGradient{c.highlightEdge, c.highlightMiddle});
        };
        const auto [incomeNormal, incomeLit] = gradients(m_incomeColors);
        const auto [expenseNormal, expenseLit] = gradients(m_expenseColors);
        // Both bars of a period carry the same index; only the type tells them apart, which bar()
        // and showAmount rely on.
        for (int i = 0; i < barCount(); ++i) {
            bars.push_back(std::make_unique<GraphBar>(kIncomeBar, i, incomeNormal, incomeLit));
            bars.push_back(std::make_unique<GraphBar>(kExpenseBar, i, expenseNormal, expenseLit));
        }
    }
    graphRoot()->setBars(std::move(bars));
    placeBars();
    // growing() is false from this moment unless the loop below moves the end further out.
    m_growthEnd = SceneClock::shared().now();
    if (!shown)
        return;
    SceneClock& clock = SceneClock::shared();
    for (const LayerRef& ref : graphRoot()->bars()) {
        auto* b = static_cast<GraphBar*>(ref.get());
        if (!animate) {
            AtOnce now;
            b->setHidden(false);
            continue;
        }
        // The pairs grow one after another from the left.
        const double delay = b->index() * kBarStagger;
        // The ref is tested again when the delay ends, since a later update may have replaced the
        // bars meanwhile.
        clock.performAfterDelay(b, QStringLiteral("doAnimation"), delay, [ref] {
            if (auto* grown = static_cast<GraphBar*>(ref.get()))
                grown->doAnimation();
        });
        // With three periods the last pair starts after 2 * kBarStagger, so the end is now plus
        // that delay plus kBarGrowSeconds.
        m_growthEnd = std::max(m_growthEnd, clock.now() + delay + kBarGrowSeconds);
    }
}

// Lays the tree out first because the frames are computed from the axes' current frames. A bar
// without a computed frame keeps the one it has.
void TFCSGraph::placeBars() {
    GraphRootLayer* root = graphRoot();
    root->layoutSublayers();
    const std::vector<BarPair> frames = BarFrames(root->xAxis()->frame(), root->yAxis()->frame().height(),
                                                  m_income, m_expense, m_scale.roundMax);
    AtOnce now;
    for (const LayerRef& ref : root->bars()) {
        auto* b = static_cast<GraphBar*>(ref.get());
        if (size_t(b->index()) < frames.size()) {
            const BarPair& pair = frames[size_t(b->index())];
            b->setFrame(b->barType() == kIncomeBar ? pair.income : pair.expense);
        }
    }
}

bool TFCSGraph::growing() const {
    return SceneClock::shared().now() < m_growthEnd;
}

void TFCSGraph::resizeEvent(QResizeEvent* e) {
    // The new geometry at once, without a query.
    placeTicks();
    placeBars();
    LayerHostView::resizeEvent(e);
}

// Flips y: in a view 120 high, a layer rectangle at y 20 with height 30 gets its top at 120 - 20 -
// 30 = 70. Fractions are rounded outwards.
QRect TFCSGraph::toView(const QRectF& r) const {
    return QRectF(r.x(), height() - r.y() - r.height(), r.width(), r.height()).toAlignedRect();
}

GraphBar* TFCSGraph::bar(int index, bool income) const {
    for (const LayerRef& ref : graphRoot()->bars()) {
        auto* b = static_cast<GraphBar*>(ref.get());
        if (b && b->index() == index && (b->barType() == kIncomeBar) == income)
            return b;
    }
    return nullptr;
}

QRect TFCSGraph::barRect(int index, bool income) const {
    const GraphBar* b = bar(index, income);
    return b && b->frame().height() > 0 ? toView(b->frame()) : QRect();
}

// Hidden bars are passed over, and a bar of no height has an empty rectangle, so neither can be
// hit.
GraphBar* TFCSGraph::barAt(const QPoint& viewPoint) const {
    for (const LayerRef& ref : graphRoot()->bars()) {
        auto* b = static_cast<GraphBar*>(ref.get());
        if (b && !b->isHidden() && barRect(b->index(), b->barType() == kIncomeBar).contains(viewPoint))
            return b;
    }
    return nullptr;
}

// The old bar loses its highlight before the new one gets it; null just clears the highlight.
void TFCSGraph::enter(GraphBar* now) {
    if (auto* before = static_cast<GraphBar*>(m_entered.get()))
        before->setEntered(false);
    m_entered = LayerRef(now);
    if (now)
        now->setEntered(true);
    update();
}

void TFCSGraph::mouseMoveEvent(QMouseEvent* e) {
    m_pointer = e->position().toPoint();
    GraphBar* hit = barAt(m_pointer);
    if (hit) {
        // Moving within the entered bar does not restart the timer. The second runs from the
        // moment of entering, while m_pointer keeps the latest position for the box.
        if (hit->entered())
            return;
        // Another bar: the box keeps its old text until the new timer fires.
        enter(hit);
        m_hoverTimer.start();
    } else {
        m_hoverTimer.stop();
        hideAmount();
        enter(nullptr);
    }
}

void TFCSGraph::leaveEvent(QEvent*) {
    m_hoverTimer.stop();
    hideAmount();
    enter(nullptr);
}

void TFCSGraph::showAmount() {
    GraphBar* hit = barAt(m_pointer);
    // The entered bar stands in when no bar lies under the last pointer position, for example
    // after a resize moved the bars.
    GraphBar* b = hit ? hit : static_cast<GraphBar*>(m_entered.get());
    if (!b || size_t(b->index()) >= m_income.size())
        return;
    const QString text =
        AmountText(b->barType() == kIncomeBar ? m_income[size_t(b->index())] : m_expense[size_t(b->index())]);
    TextLayerBase* box = graphRoot()->hoverLayer();
    {
        AtOnce now;
        box->setFrame(HoverBoxFrame(QPointF(m_pointer.x(), height() - m_pointer.y()), text, width()));
    }
    box->setString(text);
    box->setHidden(false);
    update();
}

void TFCSGraph::hideAmount() {
    // Uses the existing box only, so hiding or asking for the text works before one was shown.
    if (TextLayerBase* box = graphRoot()->existingHoverLayer(); box && !box->isHidden()) {
        box->setHidden(true);
        update();
    }
}

QString TFCSGraph::hoverText() const {
    const TextLayerBase* box = graphRoot()->existingHoverLayer();
    return !box || box->isHidden() ? QString() : box->string();
}

QRect TFCSGraph::hoverRect() const {
    const TextLayerBase* box = graphRoot()->existingHoverLayer();
    return !box || box->isHidden() ? QRect() : toView(box->frame());
}

void TFCSGraph::mousePressEvent(QMouseEvent* e) {
    m_hoverTimer.stop();
    hideAmount();
    // A slot may feed new data and so replace the bars, so hit is not touched after the signal.
    if (GraphBar* hit = barAt(e->position().toPoint()))
        Q_EMIT barClicked(hit->index(), hit->barType() == kIncomeBar, e->modifiers() & Qt::ShiftModifier);
    update();
}

// The second press of a double click arrives here instead of in mousePressEvent, so a double click
// on a bar gives barClicked once.
void TFCSGraph::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!barAt(e->position().toPoint()))
        Q_EMIT backgroundDoubleClicked();
}

} // namespace home::ui
