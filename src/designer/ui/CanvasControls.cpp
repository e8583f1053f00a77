#include "designer/ui/CanvasControls.h"

#include "core/base/UserDefaults.h"
#include "designer/CanvasRules.h"
#include "designer/DesignerTypes.h"
#include "designer/ui/CanvasView.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <cmath>

namespace designer {

namespace {

QFont LabelFont(double size) {
    QFont f;
    f.setBold(true);
    f.setPixelSize(int(std::lround(size)));
    return f;
}

int Units() {
    return UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("kGridUnitsPrefKey")).toInt();
}

} // namespace

// ---- FWValueView

FWValueView::FWValueView(const QRectF& frame, bool fixedWidth, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_fixedWidth(fixedWidth) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("FWValueView"));
    const QSizeF size = sizeForString(QStringLiteral("1/4 in"));
    m_frame.setHeight(size.height());
    if (!m_fixedWidth)
        m_frame.setWidth(size.width());
    m_textSize = m_frame.size();
    place(1.0);
    show();
}

QSizeF FWValueView::sizeForString(const QString& text) {
    const QFontMetricsF m(LabelFont(12));
    return m.boundingRect(QRectF(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, text).size();
}

void FWValueView::setString(const QString& text, double scale) {
    m_text = text;
    const ValueLabelGeometry g = ValueLabelSize(sizeForString(text), scale);
    m_frame.setHeight(g.view.height());
    if (!m_fixedWidth)
        m_frame.setWidth(g.view.width());
    m_textSize = QSizeF(m_fixedWidth ? m_frame.width() : g.text.width(), g.text.height());
    m_scale = scale;
    place(scale);
    update();
}

void FWValueView::setFrameOrigin(QPointF origin) {
    m_frame.moveTopLeft(origin);
    place(m_scale);
}

void FWValueView::place(double scale) {
    m_scale = scale;
    setGeometry(QRectF(m_frame.topLeft() * scale, m_frame.size() * scale).toAlignedRect());
}

void FWValueView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(0.7 * 255)));
    p.drawRoundedRect(QRectF(rect()), 5, 5);
    p.setPen(Qt::white);
    p.setFont(LabelFont(11));
    p.drawText(QRectF(rect()).adjusted(2, 0, -2, 0), int(m_alignment | Qt::AlignVCenter), m_text);
}

// ---- FWRuler

FWRuler::FWRuler(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), m_orientation(orientation) {
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("horizontalRuler")
                                                : QStringLiteral("verticalRuler"));
}

void FWRuler::setMeasurementUnits(const QString& units) {
    m_units = units;
    update();
}

void FWRuler::setOrigin(double offset, double zoom) {
    m_offset = offset;
    m_zoom = zoom;
    update();
}

void FWRuler::setEchoLines(std::vector<double> lines) {
    m_echo = std::move(lines);
    update();
}

void FWRuler::setGuideLine(std::optional<double> location) {
    m_guideLine = location;
    update();
}

void FWRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(236, 236, 236));
    p.setPen(QColor(150, 150, 150));
    const bool h = m_orientation == Qt::Horizontal;
    const int length = h ? width() : height();
    p.drawLine(h ? QLineF(0, height() - 0.5, width(), height() - 0.5)
                 : QLineF(width() - 0.5, 0, width() - 0.5, height()));
    // Major marks with their numbers, minor marks between.
    double unit = 72, minor = 9;
    if (m_units == QLatin1String("Points"))
        unit = 72, minor = 9;
    else if (m_units == QLatin1String("Centimeters"))
        unit = 72 / 2.54, minor = unit / 10;
    else if (m_units == QLatin1String("Picas"))
        unit = 72, minor = 12;
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const double first = std::floor(m_offset / minor) * minor;
    for (double v = first; toPixel(v) <= length; v += minor) {
        const double x = toPixel(v);
        const double rest = std::fmod(std::abs(v) + 1e-6, unit);
        const bool major = rest < 1e-3;
        const double mark = major ? kThickness - 2 : kThickness / 4.0;
        if (h)
            p.drawLine(QLineF(x, height() - mark, x, height()));
        else
            p.drawLine(QLineF(width() - mark, x, width(), x));
        if (major) {
            const double number = m_units == QLatin1String("Inches")        ? v / 72
                                  : m_units == QLatin1String("Centimeters") ? v / (72 / 2.54)
                                  : m_units == QLatin1String("Picas")       ? v / 12
                                                                            : v;
            const QString text = QString::number(std::lround(number));
            if (h)
                p.drawText(QPointF(x + 2, 9), text);
            else
                p.drawText(QPointF(1, x + 10), text);
        }
    }
    p.setPen(QColor(0, 0, 0, 160));
    for (double v : m_echo) {
        const double x = toPixel(v);
        p.drawLine(h ? QLineF(x, 0, x, height()) : QLineF(0, x, width(), x));
    }
    if (m_guideLine) {
        p.setPen(QColor(71, 152, 237));
        const double x = toPixel(*m_guideLine);
        p.drawLine(h ? QLineF(x, 0, x, height()) : QLineF(0, x, width(), x));
    }
}

void FWRuler::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_canvas)
        m_canvas->rulerMousePress(this, event->globalPosition());
}

void FWRuler::mouseMoveEvent(QMouseEvent* event) {
    if (m_canvas && (event->buttons() & Qt::LeftButton))
        m_canvas->rulerMouseMove(event->globalPosition());
}

void FWRuler::mouseReleaseEvent(QMouseEvent* event) {
    if (m_canvas && event->button() == Qt::LeftButton)
        m_canvas->rulerMouseRelease(event->globalPosition());
}

// ---- SKTZoomingScrollView

const std::vector<std::pair<QString, double>>& SKTZoomingScrollView::ZoomTable() {
    static const std::vector<std::pair<QString, double>> table{
        {QStringLiteral("50%"), 0.5},   {QStringLiteral("75%"), 0.75}, {QStringLiteral("100%"), 1.0},
        {QStringLiteral("125%"), 1.25}, {QStringLiteral("150%"), 1.5}, {QStringLiteral("200%"), 2.0},
        {QStringLiteral("400%"), 4.0},  {QStringLiteral("800%"), 8.0}};
    return table;
}

SKTZoomingScrollView::SKTZoomingScrollView(QWidget* parent)
    : QScrollArea(parent), m_hRuler(new FWRuler(Qt::Horizontal, this)),
      m_vRuler(new FWRuler(Qt::Vertical, this)) {
    setObjectName(QStringLiteral("zoomingScrollView"));
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBackgroundRole(QPalette::Window);
    m_hRuler->hide();
    m_vRuler->hide();
    tile();
}

void SKTZoomingScrollView::setCanvas(SKTGraphicView* canvas) {
    m_canvas = canvas;
    setWidget(canvas);
    canvas->setTheScrollView(this);
    m_hRuler->setClient(canvas);
    m_vRuler->setClient(canvas);
    canvas->setZoom(m_factor);
    updateRulerOrigins();
}

void SKTZoomingScrollView::tile() {
    if (!m_factorPopUp) {
        m_factorPopUp = new QComboBox(this);
        m_factorPopUp->setObjectName(QStringLiteral("zoomPopUp"));
        for (const auto& [label, factor] : ZoomTable())
            m_factorPopUp->addItem(label, factor);
        m_factorPopUp->setCurrentIndex(2);
        QFont f = m_factorPopUp->font();
        f.setPointSizeF(std::max(7.0, f.pointSizeF() - 2));
        m_factorPopUp->setFont(f);
        connect(m_factorPopUp, &QComboBox::activated, this,
                [this](int i) { setFactor(m_factorPopUp->itemData(i).toDouble()); });
        addScrollBarWidget(m_factorPopUp, Qt::AlignRight);
    }
    if (!m_envelopePopUp) {
        m_envelopePopUp = new QToolButton(this);
        m_envelopePopUp->setObjectName(QStringLiteral("envelopePopUp"));
        m_envelopePopUp->setText(QStringLiteral("Envelope Window"));
        m_envelopePopUp->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(m_envelopePopUp);
        QAction* show = menu->addAction(QStringLiteral("Show"));
        QAction* hide = menu->addAction(QStringLiteral("Hide"));
        show->setObjectName(QStringLiteral("envelopeShow"));
        hide->setObjectName(QStringLiteral("envelopeHide"));
        show->setCheckable(true);
        hide->setCheckable(true);
        connect(menu, &QMenu::aboutToShow, menu, [show, hide] {
            const bool on =
                UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("kShowEnvelopeWindow"));
            show->setChecked(on);
            hide->setChecked(!on);
        });
        const auto write = [this](bool on) {
            UserDefaults::standardUserDefaults().setObject(QStringLiteral("kShowEnvelopeWindow"), on);
            if (m_canvas)
                m_canvas->update();
        };
        connect(show, &QAction::triggered, this, [write] { write(true); });
        connect(hide, &QAction::triggered, this, [write] { write(false); });
        m_envelopePopUp->setMenu(menu);
        addScrollBarWidget(m_envelopePopUp, Qt::AlignRight);
    }
}

void SKTZoomingScrollView::setFactor(double factor) {
    const double old = m_factor;
    m_factor = std::clamp(factor, 0.5, 8.0);
    for (int i = 0; i < m_factorPopUp->count(); ++i)
        if (m_factorPopUp->itemData(i).toDouble() == m_factor)
            m_factorPopUp->setCurrentIndex(i);
    if (m_canvas) {
        m_canvas->setZoom(m_factor);
        if (m_factor > old && !m_canvas->selectedGraphics().empty()) {
            const QRect r = m_canvas->widgetRect(m_canvas->drawingRectOfSelectedGraphics()).toAlignedRect();
            ensureVisible(r.center().x(), r.center().y(), r.width() / 2, r.height() / 2);
        }
    }
    updateRulerOrigins();
    if (m_factor != old)
        Q_EMIT factorChanged(m_factor);
}

void SKTZoomingScrollView::setRulersVisible(bool visible) {
    m_rulersVisible = visible;
    m_hRuler->setVisible(visible);
    m_vRuler->setVisible(visible);
    const int t = visible ? FWRuler::kThickness : 0;
    setViewportMargins(t, t, 0, 0);
    resizeEvent(nullptr);
}

void SKTZoomingScrollView::setDocumentCursor(const QCursor& cursor) {
    m_documentCursor = cursor;
    if (m_canvas)
        m_canvas->setCursor(cursor);
}

void SKTZoomingScrollView::updateRulerOrigins() {
    const double z = m_factor;
    const int t = FWRuler::kThickness;
    const QRect v = viewport()->geometry();
    m_hRuler->setGeometry(v.x(), v.y() - t, v.width(), t);
    m_vRuler->setGeometry(v.x() - t, v.y(), t, v.height());
    const QPoint at = m_canvas ? m_canvas->pos() : QPoint();
    m_hRuler->setOrigin(-at.x() / z, z);
    m_vRuler->setOrigin(-at.y() / z, z);
}

void SKTZoomingScrollView::resizeEvent(QResizeEvent* event) {
    if (event)
        QScrollArea::resizeEvent(event);
    updateRulerOrigins();
}

void SKTZoomingScrollView::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    updateRulerOrigins();
}

// ---- AttachingSlider

AttachingSlider::AttachingSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("gridSpacingSlider"));
    setTickPosition(QSlider::TicksBelow);
    setupSliderForUnits(Units());
    connect(this, &QSlider::sliderPressed, this, &AttachingSlider::startValueView);
    connect(this, &QSlider::sliderReleased, this, &AttachingSlider::stopValueView);
}

void AttachingSlider::setupSliderForUnits(int units) {
    const std::optional<SliderRange> r = SliderRangeForUnits(units);
    if (!r)
        return;
    m_ticks = r->tickMarks;
    setRange(int(std::lround(r->minimum * 100)), int(std::lround(r->maximum * 100)));
    setTickInterval(std::max(1, int(std::lround((r->maximum - r->minimum) * 100 / (r->tickMarks - 1)))));
}

void AttachingSlider::setFloatValue(double points) {
    setValue(int(std::lround(points * 100)));
}

QString AttachingSlider::unitString() const {
    return UnitStringFromPoints(m_canvas ? m_canvas->gridSpacing() : floatValue(), false, Units());
}

void AttachingSlider::startValueView() {
    stopValueView();
    QWidget* content = window();
    const QPointF p = mapTo(content, QPoint(0, 0));
    m_valueView =
        new FWValueView(QRectF(p.x() + 12, p.y() + 40, SliderLabelWidth(Units()), 16), true, content);
    m_valueView->setString(unitString(), 1.0);
    m_valueView->raise();
    m_knobX = -100;
    placeValueView();
}

void AttachingSlider::stopValueView() {
    if (m_valueView) {
        m_valueView->hide();
        m_valueView->deleteLater();
        m_valueView = nullptr;
    }
}

void AttachingSlider::placeValueView() {
    if (!m_valueView)
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (knob.x() == m_knobX)
        return;
    m_knobX = knob.x();
    const QPointF p = mapTo(window(), knob.topLeft());
    m_valueView->setString(QStringLiteral(" %1 ").arg(unitString()), 1.0);
    // Above the knob, kept inside the window.
    m_valueView->setFrameOrigin(QPointF(p.x() + 12, std::max(0.0, p.y() - 40)));
    m_valueView->raise();
}

void AttachingSlider::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    placeValueView();
}

// ---- TFGridToolbar and FWBackgroundView

TFGridToolbar::TFGridToolbar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gridToolbar"));
}

void TFGridToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0.75, 0.75, 0.75));
}

FWBackgroundView::FWBackgroundView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FWBackgroundView::setBackgroundColor(std::optional<QColor> colour) {
    m_colour = colour;
    update();
}

void FWBackgroundView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), m_colour.value_or(Qt::white));
}

QString FWMenuTitleTransformer(const QVariant& visible) {
    const int type = visible.typeId();
    if (type != QMetaType::Bool && type != QMetaType::Int && type != QMetaType::LongLong &&
        type != QMetaType::Double)
        return QString();
    return visible.toBool() ? QStringLiteral("Hide Grid Toolbar") : QStringLiteral("Show Grid Toolbar");
}

} // namespace designer
