/*
 * Draws the income and expense breakdown pies and answers the pointer on them.
 * CSPieChartWidget::update() reads the entries of the chosen period, folds the small items and
 * hands the rest to PieChart, which derives wedges, legend and total and rebuilds its layers.
 * Items and wedges are parallel lists: the index a hit test returns picks the wedge to highlight,
 * the item for the amount box and the accounts for the report. Layers count y upwards and the
 * widget counts it downwards, so positions are flipped where they cross.
 */
#include "home/ui/PieChartWidget.h"

#include "app/document/WinGlue.h"
#include "home/SnapshotWidgetInfo.h"
#include "lists/engine/EdListCrit.h"
#include "lists/kinds/EdListAccnt.h"
#include "reports/kinds/Zoomthrough.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace home::ui {

namespace {

constexpr int16_t kGlanceReport = 22;

} // namespace

// Mouse tracking is what delivers moves while no button is down, and the highlight and the amount
// box depend on it. The root layer starts at no less than 1 by 1 and gets its real frame from
// rebuildLayers().
PieChart::PieChart(std::vector<QColor> palette, QWidget* parent)
    : LayerHostView(parent), m_palette(std::move(palette)) {
    setObjectName(QStringLiteral("rootlayer"));
    setMouseTracking(true);
    setMinimumSize(220, 140);
    setRootLayer(std::make_unique<pie::PieRootLayer>(QSizeF(std::max(width(), 1), std::max(height(), 1))));
    m_boxTimer.setSingleShot(true);
    m_boxTimer.setInterval(1000);
    connect(&m_boxTimer, &QTimer::timeout, this, &PieChart::showAmount);
    rebuildLayers();
}

// With whole false the items are dropped, so neither a wedge nor a click can come from a partial
// read. The entered index and the timer are reset because they refer to the old wedges.
void PieChart::setItems(pie::Shown shown, bool whole) {
    m_whole = whole;
    m_shown = whole ? std::move(shown) : pie::Shown{};
    m_wedges = pie::WedgesOf(m_shown.items, int(m_palette.size()));
    m_entered = -1;
    m_boxTimer.stop();
    hideAmount();
    rebuildLayers();
}

void PieChart::rebuildLayers() {
    pie::PieRootLayer* root = pieRoot();
    // A hidden view hears of its size only when shown: the root follows the size it has now.
    if (const QRectF frame(0, 0, width(), height()); root->frame() != frame) {
        // The frame is set with actions disabled so that the layers take a new size at once.
        LayerTransaction atOnce;
        atOnce.setDisableActions(true);
        root->setFrame(frame);
    }
    root->layoutSublayers();
    root->setWedges(m_wedges, m_palette);
    QStringList names;
    std::vector<QColor> colors;
    QString total;
    if (m_wedges.empty()) {
        names << (m_whole ? tr("No data to display") : tr("Data unavailable"));
        colors.emplace_back();
    } else {
        double sum = 0;
        for (size_t i = 0; i < m_shown.items.size(); ++i) {
            names << m_shown.items[i].name;
            // The legend takes its color from the wedge of the same index, so the two agree even
            // where the color index differs from the position.
            colors.push_back(m_palette[size_t(m_wedges[i].colorIndex)]);
            sum += m_shown.items[i].sum;
        }
        total = tr("Total: %1").arg(pie::MoneyText(sum));
    }
    root->setLegend(names, colors, total);
    update();
}

void PieChart::resizeEvent(QResizeEvent* e) {
    rebuildLayers();
    LayerHostView::resizeEvent(e);
}

QString PieChart::amountBoxText() const {
    const pie::LeftTextLayer* box = pieRoot()->existingAmountLayer();
    return box && !box->isHidden() ? box->string() : QString();
}

// The pie has the left 60 percent of the widget. Hover and click handling test against this frame,
// so a change here moves the active area too.
QRectF PieChart::pieFrame() const {
    return QRectF(0, 0, width() * 0.6, height());
}

// Widget coordinates are y down; the pie's angles turn counter-clockwise with y up.
int PieChart::hitTest(const QPoint& p) const {
    // Flips y for the pie's geometry: in a view 140 high, a pointer at y 10 is tested at y 130.
    const QRectF f = pieFrame();
    return pie::HitTest(m_wedges, QRectF(0, 0, f.width(), f.height()), QPointF(p.x(), f.height() - p.y()));
}

QPoint PieChart::pointInWedge(int index) const {
    if (index < 0 || size_t(index) >= m_wedges.size())
        return {};
    const pie::Wedge& w = m_wedges[size_t(index)];
    // The middle of the wedge at half the radius: a wedge from 0 to 90 degrees gives 45 degrees,
    // up and to the right of the center. The sine is subtracted because widget y runs downwards.
    const double mid = (w.startAngle + w.stopAngle) / 2 * std::numbers::pi / 180;
    const QRectF f = pieFrame();
    const double r = pie::Radius(f) / 2;
    return QPointF(f.center().x() + r * std::cos(mid), f.center().y() - r * std::sin(mid)).toPoint();
}

void PieChart::enter(int wedge) {
    m_entered = wedge;
    const std::vector<LayerRef>& layers = pieRoot()->wedgeLayers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (auto* w = static_cast<pie::PieWedge*>(layers[i].get()); w && w->entered() != (int(i) == wedge))
            w->setEntered(int(i) == wedge);
    update();
}

void PieChart::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // Moves of 3 points or less are not worth a hit test.
    if (std::abs(p.x() - m_lastMove.x()) <= 3 && std::abs(p.y() - m_lastMove.y()) <= 3)
        return;
    // Only a move that passes the test above becomes the new reference, so slow drift adds up:
    // from x 100, a step to 103 is skipped and the next one to 104 counts.
    m_lastMove = p;
    if (!pieFrame().contains(p))
        return;
    m_boxTimer.stop();
    hideAmount();
    const int hit = hitTest(p);
    if (hit >= 0) {
        m_boxAt = p;
        // Each counted move over a wedge starts the second again, so the box appears only after
        // the pointer has come to rest.
        m_boxTimer.start();
    }
    enter(hit);
}

void PieChart::leaveEvent(QEvent*) {
    m_boxTimer.stop();
    hideAmount();
    // A position far outside the view, so the first move after the pointer comes back passes the
    // distance test wherever it lands.
    m_lastMove = QPoint(-100, -100);
    enter(-1);
}

void PieChart::showAmount() {
    if (m_entered < 0 || size_t(m_entered) >= m_wedges.size())
        return;
    const QString text =
        pie::AmountBoxText(m_shown.items[size_t(m_entered)], m_wedges[size_t(m_entered)].percent);
    pie::LeftTextLayer* box = pieRoot()->amountLayer();
    // The text is measured within 400 by 200. The frame's y is its lower edge: in a view 140 high,
    // with the pointer at y 40 and a box 20 high, it is 140 - 40 - 20 = 80, which puts the top
    // edge at 100, level with the pointer.
    const QRectF size = QFontMetricsF(box->font()).boundingRect(QRectF(0, 0, 400, 200), Qt::AlignLeft, text);
    // Its top left at the pointer, kept inside the view.
    QRectF frame(m_boxAt.x(), height() - m_boxAt.y() - (size.height() + 4), size.width() + 8,
                 size.height() + 4);
    if (frame.right() > width())
        frame.moveRight(width() - 1);
    LayerTransaction atOnce;
    atOnce.setDisableActions(true);
    box->setFrame(frame);
    box->setString(text);
    box->setHidden(false);
    update();
}

void PieChart::hideAmount() {
    if (pie::LeftTextLayer* box = pieRoot()->existingAmountLayer(); box && !box->isHidden()) {
        box->setHidden(true);
        update();
    }
}

void PieChart::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (!pieFrame().contains(p))
        return;
    // Tests the press itself instead of using m_entered, which can lag behind the pointer because
    // short moves are skipped.
    if (const int hit = hitTest(p); hit >= 0)
        Q_EMIT wedgeClicked(hit);
}

CSPieChartWidget::CSPieChartWidget(int type, QVariantMap* info)
    : CSDateRangeBasedWidget(type, info,
                             type == kIncomePie ? tr("Income Breakdown") : tr("Expense Breakdown")),
      m_refresh([this] { return managedObjectContext(); }, [this] { update(true); }) {}

// The refresh holds callbacks into this widget, so it is stopped before the members go.
// removeObservers() stops it as well, so stop() may run twice.
CSPieChartWidget::~CSPieChartWidget() {
    m_refresh.stop();
}

DateRangeList CSPieChartWidget::dateRanges() const {
    return ExtendedDateRanges(info().value(kCustomDateSaveInfoKey).toMap());
}

void CSPieChartWidget::buildFront(QWidget* content) {
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 4, 6, 6);
    m_pie = new PieChart(income() ? pie::IncomePalette() : pie::ExpensePalette(), content);
    layout->addWidget(m_pie);
    connect(m_pie, &PieChart::wedgeClicked, this, &CSPieChartWidget::wedgeClicked);
    // Must come after m_pie is set, since update() does nothing without it.
    update(true);
}

void CSPieChartWidget::removeObservers() {
    m_refresh.stop();
    CSDateRangeBasedWidget::removeObservers();
}

// The argument is ignored: each call that has a pie and a range reads the figures anew.
void CSPieChartWidget::update(bool) {
    TFCSDateRange* range = selectedRange();
    if (!m_pie || !range)
        return;
    ++m_rebuilds;
    m_refresh.done();
    m_mgr.reset();
    const bool cash = GraphRefresh::cashBasis();
    bool ok = true;
    const GraphEntries entries = income() ? m_mgr.income(cash, range->startDate(), range->stopDate(), &ok)
                                          : m_mgr.expense(cash, range->startDate(), range->stopDate(), &ok);
    // Folding comes before setItems(), so the index in wedgeClicked() refers to the folded list,
    // where one item can stand for several accounts.
    m_pie->setItems(pie::FoldSmallItems(pie::ItemsOf(entries, income())), ok);
}

void CSPieChartWidget::wedgeClicked(int index) {
    TFCSDateRange* range = selectedRange();
    const auto& items = m_pie->shown().items;
    if (!range || index < 0 || size_t(index) >= items.size())
        return;
    EdListCritType crit;
    crit.crit = kEdListCritSeveral;
    crit.selection = std::make_shared<EdListSelType>();
    int16_t entry = 0;
    for (const store::ObjectPtr& a : items[size_t(index)].accounts) {
        const int recNum = a ? a->value(u"recNum").toInt() : 0;
        // Record numbers are narrowed to 16 bits below. Without this check 40000 would turn into
        // -25536 and select the wrong record.
        if (recNum <= 0 || recNum > 0x7FFF)
            continue;
        crit.selection->items.push_back(EdListSelItemType{int16_t(recNum), 0, 0});
        // Ends up as the last account accepted. Zero means that none was, and then no report
        // opens.
        entry = int16_t(recNum);
    }
    if (!entry)
        return;
    // The previous report is closed first, so the widget keeps one report at a time. m_report is a
    // guarded pointer and is null once that window has been destroyed.
    if (m_report && IsWindow(m_report.data()))
        WinClose(m_report.data());
    m_report = RptGlance4(kGlanceReport, 0, gpAccntList(), entry, &crit, &range->dateCrit());
}

} // namespace home::ui
