#include "home/ui/PieChartWidget.h"

#include "app/WinGlue.h"
#include "home/SnapshotWidgetInfo.h"
#include "lists/EdListAccnt.h"
#include "lists/EdListCrit.h"
#include "reports/Zoomthrough.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace home::ui {

namespace {

constexpr int16_t kGlanceReport = 22;
const QColor kBackground(247, 247, 247);
const QColor kBorder(179, 179, 179);

QFont sized(const QFont& base, int px, bool bold = false) {
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

} // namespace

PieChart::PieChart(std::vector<QColor> palette, QWidget* parent)
    : QWidget(parent), m_palette(std::move(palette)) {
    setObjectName(QStringLiteral("rootlayer"));
    setMouseTracking(true);
    setMinimumSize(220, 140);
    m_boxTimer.setSingleShot(true);
    m_boxTimer.setInterval(1000);
    connect(&m_boxTimer, &QTimer::timeout, this, &PieChart::showAmount);
}

void PieChart::setItems(pie::Shown shown, bool whole) {
    m_whole = whole;
    m_shown = whole ? std::move(shown) : pie::Shown{};
    m_wedges = pie::WedgesOf(m_shown.items, int(m_palette.size()));
    m_entered = -1;
    m_boxTimer.stop();
    m_boxShown = false;
    update();
}

QStringList PieChart::legendTexts() const {
    QStringList out;
    if (m_wedges.empty()) {
        out << (m_whole ? tr("No data to display") : tr("Data unavailable"));
        return out;
    }
    double total = 0;
    for (const pie::Item& i : m_shown.items) {
        out << i.name;
        total += i.sum;
    }
    out << tr("Total: %1").arg(pie::MoneyText(total));
    return out;
}

QRectF PieChart::pieFrame() const {
    return QRectF(0, 0, width() * 0.6, height());
}

// Widget coordinates are y down; the pie's angles turn counter-clockwise with y up.
int PieChart::hitTest(const QPoint& p) const {
    const QRectF f = pieFrame();
    return pie::HitTest(m_wedges, QRectF(0, 0, f.width(), f.height()), QPointF(p.x(), f.height() - p.y()));
}

QPoint PieChart::pointInWedge(int index) const {
    if (index < 0 || size_t(index) >= m_wedges.size())
        return {};
    const pie::Wedge& w = m_wedges[size_t(index)];
    const double mid = (w.startAngle + w.stopAngle) / 2 * std::numbers::pi / 180;
    const QRectF f = pieFrame();
    const double r = pie::Radius(f) / 2;
    return QPointF(f.center().x() + r * std::cos(mid), f.center().y() - r * std::sin(mid)).toPoint();
}

void PieChart::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // Moves of 3 points or less are not worth a hit test.
    if (std::abs(p.x() - m_lastMove.x()) <= 3 && std::abs(p.y() - m_lastMove.y()) <= 3)
        return;
    m_lastMove = p;
    if (!pieFrame().contains(p))
        return;
    m_boxTimer.stop();
    const int hit = hitTest(p);
    if (hit < 0) {
        m_boxShown = false;
        m_entered = -1;
    } else {
        m_boxShown = false;
        m_boxAt = p;
        m_boxTimer.start();
        m_entered = hit;
    }
    update();
}

void PieChart::leaveEvent(QEvent*) {
    m_boxTimer.stop();
    m_boxShown = false;
    m_entered = -1;
    m_lastMove = QPoint(-100, -100);
    update();
}

void PieChart::showAmount() {
    if (m_entered < 0 || size_t(m_entered) >= m_wedges.size())
        return;
    m_boxText = pie::AmountBoxText(m_shown.items[size_t(m_entered)], m_wedges[size_t(m_entered)].percent);
    m_boxShown = true;
    update();
}

void PieChart::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (!pieFrame().contains(p))
        return;
    if (const int hit = hitTest(p); hit >= 0)
        Q_EMIT wedgeClicked(hit);
}

void PieChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kBackground);
    const QRectF f = pieFrame();
    const double r = pie::Radius(f);
    const QRectF circle(f.center().x() - r, f.center().y() - r, 2 * r, 2 * r);
    for (size_t i = 0; i < m_wedges.size(); ++i) {
        const pie::Wedge& w = m_wedges[i];
        QPainterPath path(f.center());
        path.arcTo(circle, w.startAngle, w.stopAngle - w.startAngle);
        path.closeSubpath();
        p.fillPath(path, m_palette[size_t(w.colorIndex)]);
        if (int(i) == m_entered) {
            p.setPen(QPen(Qt::black, 1));
            p.drawPath(path);
        }
    }
    // The sheen over the pie.
    QRadialGradient sheen(f.center(), r);
    sheen.setColorAt(0, QColor(255, 255, 255, 102));
    sheen.setColorAt(1, QColor(0, 0, 0, 51));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawEllipse(circle);
    paintLegend(p);
    if (m_boxShown) {
        p.setFont(sized(font(), 10));
        const QRect text = p.fontMetrics().boundingRect(QRect(0, 0, 400, 200), Qt::AlignLeft, m_boxText);
        QRectF box(m_boxAt, QSizeF(text.width() + 8, text.height() + 4));
        if (box.right() > width())
            box.moveRight(width() - 1);
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(225, 225, 225), 2));
        p.drawRoundedRect(box, 5, 5);
        p.setPen(Qt::black);
        p.drawText(box.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_boxText);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(kBorder);
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void PieChart::paintLegend(QPainter& p) {
    const double left = width() * 0.6, right = width() - 5.0;
    const QStringList texts = legendTexts();
    p.setFont(sized(font(), 10));
    for (int n = 0; n < texts.size(); ++n) {
        const QRectF line(left, 4 + n * 25.0, right - left, 25);
        const bool total = !m_wedges.empty() && n == texts.size() - 1;
        if (!total && size_t(n) < m_wedges.size())
            p.fillRect(QRectF(line.left(), line.center().y() - 5, 10, 10),
                       m_palette[size_t(m_wedges[size_t(n)].colorIndex)]);
        p.setPen(Qt::black);
        if (total)
            p.setFont(sized(font(), 11, true));
        const QRectF text = total ? line : line.adjusted(20, 0, 0, 0);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(texts[n], Qt::ElideRight, int(text.width())));
    }
}

CSPieChartWidget::CSPieChartWidget(int type, QVariantMap* info)
    : CSDateRangeBasedWidget(type, info,
                             type == kIncomePie ? tr("Income Breakdown") : tr("Expense Breakdown")),
      m_refresh([this] { return managedObjectContext(); }, [this] { update(true); }) {}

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
    update(true);
}

void CSPieChartWidget::removeObservers() {
    m_refresh.stop();
    CSDateRangeBasedWidget::removeObservers();
}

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
        if (recNum <= 0 || recNum > 0x7FFF)
            continue;
        crit.selection->items.push_back(EdListSelItemType{int16_t(recNum), 0, 0});
        entry = int16_t(recNum);
    }
    if (!entry)
        return;
    if (m_report && IsWindow(m_report.data()))
        WinClose(m_report.data());
    m_report = RptGlance4(kGlanceReport, 0, gpAccntList(), entry, &crit, &range->dateCrit());
}

} // namespace home::ui
