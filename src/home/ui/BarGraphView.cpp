#include "home/ui/BarGraphView.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace home::ui {

using namespace bargraph;

namespace {

const QColor kBackground(247, 247, 247);
const QColor kBorder(179, 179, 179);
const QColor kGutter(170, 170, 170);
const QColor kGridLine(236, 236, 236);
const QColor kLemonChiffon(255, 245, 204);

QFont graphFont(const QFont& base, int size) {
    QFont f = base;
    f.setPixelSize(size);
    return f;
}

} // namespace

TFCSGraph::TFCSGraph(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rootlayer"));
    setMouseTracking(true);
    setMinimumSize(200, 120);
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(1000);
    connect(&m_hoverTimer, &QTimer::timeout, this, &TFCSGraph::showAmount);
    m_growth.setInterval(16);
    connect(&m_growth, &QTimer::timeout, this, [this] {
        if (BarGrowth(barCount() - 1, m_growthClock.elapsed() / 1000.0) >= 1)
            m_growth.stop();
        update();
    });
    m_incomeColors = {QColor(78, 158, 25), QColor(108, 190, 25), QColor(58, 138, 5), QColor(88, 170, 5)};
    m_expenseColors = {QColor(220, 60, 30), QColor(233, 100, 36), QColor(200, 10, 10), QColor(213, 80, 16)};
}

void TFCSGraph::setColors(const BarColors& income, const BarColors& expense) {
    m_incomeColors = income;
    m_expenseColors = expense;
    update();
}

void TFCSGraph::setData(std::vector<double> income, std::vector<double> expense, QStringList labels,
                        bool animate) {
    m_income = std::move(income);
    m_expense = std::move(expense);
    m_labels = std::move(labels);
    m_unavailable = false;
    m_entered = {};
    m_hoverTimer.stop();
    m_hoverShown = false;
    if (hasData()) {
        m_scale = ComputeScale(m_income, m_expense);
        // A tick whose value is zero keeps the label it had.
        for (int i = 0; i < 5; ++i)
            if (!m_scale.labels.value(i).isEmpty())
                m_scaleLabels[i] = m_scale.labels[i];
        m_animated = animate;
        if (animate && barCount() > 0) {
            m_growthClock.start();
            m_growth.start();
        }
    } else {
        m_growth.stop();
    }
    update();
}

void TFCSGraph::setUnavailable() {
    m_income.clear();
    m_expense.clear();
    m_labels.clear();
    m_unavailable = true;
    m_growth.stop();
    m_hoverShown = false;
    update();
}

QString TFCSGraph::veilText() const {
    if (m_unavailable)
        return tr("Data unavailable");
    return hasData() ? QString() : tr("No data to display.");
}

QRectF TFCSGraph::toWidget(const QRectF& r) const {
    return QRectF(r.x(), height() - r.y() - r.height(), r.width(), r.height());
}

QRect TFCSGraph::barRect(int index, bool income) const {
    if (!hasData())
        return QRect();
    const QSizeF size(width(), height());
    const std::vector<BarPair> bars =
        BarFrames(XAxisFrame(size), YAxisFrame(size).height(), m_income, m_expense, m_scale.roundMax);
    if (index < 0 || size_t(index) >= bars.size())
        return QRect();
    const QRectF r = income ? bars[size_t(index)].income : bars[size_t(index)].expense;
    return r.height() > 0 ? toWidget(r).toAlignedRect() : QRect();
}

QRect TFCSGraph::hoverRect() const {
    return m_hoverShown ? toWidget(m_hoverFrame).toAlignedRect() : QRect();
}

TFCSGraph::Hit TFCSGraph::hitTest(const QPoint& p) const {
    for (int i = 0; i < barCount(); ++i)
        for (bool income : {true, false})
            if (barRect(i, income).contains(p))
                return {i, income};
    return {};
}

void TFCSGraph::mouseMoveEvent(QMouseEvent* e) {
    m_pointer = e->position().toPoint();
    const Hit hit = hitTest(m_pointer);
    if (hit.index >= 0) {
        if (hit.index == m_entered.index && hit.income == m_entered.income)
            return;
        // Another bar: the box keeps its old text until the new timer fires.
        m_entered = hit;
        m_hoverTimer.start();
    } else {
        m_hoverTimer.stop();
        m_hoverShown = false;
        m_entered = {};
    }
    update();
}

void TFCSGraph::leaveEvent(QEvent*) {
    m_hoverTimer.stop();
    m_hoverShown = false;
    m_entered = {};
    update();
}

void TFCSGraph::showAmount() {
    const Hit hit = hitTest(m_pointer);
    const Hit bar = hit.index >= 0 ? hit : m_entered;
    if (bar.index < 0)
        return;
    m_hoverText = AmountText(bar.income ? m_income[size_t(bar.index)] : m_expense[size_t(bar.index)]);
    const QPointF yUp(m_pointer.x(), height() - m_pointer.y());
    m_hoverFrame = HoverBoxFrame(yUp, m_hoverText, width());
    m_hoverShown = true;
    update();
}

void TFCSGraph::mousePressEvent(QMouseEvent* e) {
    m_hoverTimer.stop();
    m_hoverShown = false;
    const Hit hit = hitTest(e->position().toPoint());
    if (hit.index >= 0)
        Q_EMIT barClicked(hit.index, hit.income, e->modifiers() & Qt::ShiftModifier);
    update();
}

void TFCSGraph::mouseDoubleClickEvent(QMouseEvent* e) {
    if (hitTest(e->position().toPoint()).index < 0)
        Q_EMIT backgroundDoubleClicked();
}

void TFCSGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    const QSizeF size(width(), height());
    paintAxes(p, XAxisFrame(size), YAxisFrame(size));
    if (hasData())
        paintBars(p);
    paintVeil(p);
    p.setPen(kBorder);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFCSGraph::paintAxes(QPainter& p, const QRectF& x, const QRectF& y) {
    const QFont small = graphFont(font(), 10);
    p.setFont(small);
    // Grid lines with the scale beside them; the fifth lies on the axis's top.
    for (int i = 1; i <= 5; ++i) {
        const QRectF tick = YTickFrame(y, i, 5);
        const QRectF line = toWidget(QRectF(y.right(), tick.y(), x.width(), 1));
        p.fillRect(line, kGridLine);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, line.center().y() - 8, y.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                   hasData() ? m_scaleLabels[i - 1] : QString());
    }
    const QRectF band = toWidget(x);
    p.fillRect(toWidget(QRectF(x.x(), x.y() + 10, x.width(), x.height() - 12)), kGutter);
    p.fillRect(toWidget(QRectF(x.x(), x.bottom() - 2, x.width(), 2)), kBorder);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, band.top(), x.left() - 4, band.height()), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("0"));
    const int n = int(m_labels.size());
    for (int i = 1; i <= n; ++i) {
        const QRectF mark = toWidget(XTickFrame(x, i, n));
        const double slot = x.width() / (n + 1);
        const QRectF text(mark.center().x() - slot / 2, mark.bottom(), slot, band.bottom() - mark.bottom());
        p.fillRect(mark, Qt::transparent);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                   p.fontMetrics().elidedText(m_labels[i - 1].section(QLatin1Char('\n'), 0, 0),
                                              Qt::ElideMiddle, int(slot)) +
                       (m_labels[i - 1].contains(QLatin1Char('\n'))
                            ? QLatin1Char('\n') + m_labels[i - 1].section(QLatin1Char('\n'), 1)
                            : QString()));
    }
}

void TFCSGraph::paintBars(QPainter& p) {
    const double seconds = m_growth.isActive() ? m_growthClock.elapsed() / 1000.0 : 1e9;
    for (int i = 0; i < barCount(); ++i) {
        const double grown = m_animated ? BarGrowth(i, seconds) : 1.0;
        for (bool income : {true, false}) {
            const QRect full = barRect(i, income);
            if (full.isEmpty() || grown <= 0)
                continue;
            const int h = int(full.height() * grown + 0.5);
            const QRect r(full.left(), full.bottom() - h + 1, full.width(), h);
            const BarColors& c = income ? m_incomeColors : m_expenseColors;
            const bool lit = m_entered.index == i && m_entered.income == income;
            QLinearGradient g(r.left(), 0, r.right() + 1, 0);
            g.setColorAt(0, lit ? c.highlightEdge : c.edge);
            g.setColorAt(0.5, lit ? c.highlightMiddle : c.middle);
            g.setColorAt(1, lit ? c.highlightEdge : c.edge);
            p.fillRect(r, g);
        }
    }
    if (m_hoverShown) {
        const QRectF box = toWidget(m_hoverFrame);
        p.fillRect(box, kLemonChiffon);
        p.setPen(Qt::black);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setFont(graphFont(font(), 10));
        p.drawText(box, Qt::AlignCenter, m_hoverText);
    }
}

void TFCSGraph::paintVeil(QPainter& p) {
    const QString text = veilText();
    if (text.isEmpty())
        return;
    p.fillRect(rect(), QColor(0, 0, 0, 64));
    p.setPen(Qt::white);
    p.setFont(graphFont(font(), 16));
    p.drawText(QRectF(rect()).translated(30, -18), Qt::AlignCenter, text);
}

} // namespace home::ui
