/*
 * Draws the page with its graphics and aids, keeps the selection and zoom, and handles keys and
 * the text editor placed over a graphic. Geometry is kept in canvas units; widgetRect scales it by
 * m_zoom, and invalidate turns a canvas area into a repaint. Mouse operations leave their previews
 * in members such as m_knobsHidden, m_rubberbandGraphics and m_creating, which the drawing methods
 * only read. The selection holds raw pointers to graphics, so invalidateGraphic drops those that
 * have left the document, and documentWillClose clears them all.
 */
#include "designer/ui/CanvasView.h"

#include "core/base/UserDefaults.h"
#include "designer/CanvasArrange.h"
#include "designer/SKTTextArea.h"
#include "designer/ui/CanvasControls.h"
#include "designer/ui/CanvasTracking.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextEdit>

#include <cmath>

namespace designer {

namespace {

UserDefaults& Defaults() {
    return UserDefaults::standardUserDefaults();
}

// Falls back to the arrow if the image cannot be loaded. The hot spot is at (7, 7).
QCursor NamedCursor(const char* name) {
    const QPixmap pixmap(QStringLiteral(":/bundle/designer/%1.png").arg(QLatin1String(name)));
    return pixmap.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(pixmap, 7, 7);
}

} // namespace

SKTGraphicView::SKTGraphicView(SKTDrawDocument& document, QWidget* parent)
    : QWidget(parent), m_document(document), m_tracking(std::make_unique<Tracking>()) {
    setObjectName(QStringLiteral("SKTGraphicView"));
    // Qt then does not clear the widget before painting, so drawPageAndAids has to fill the whole
    // dirty area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves are wanted with no button down as well, for the cursor over knobs and guides.
    setMouseTracking(true);
    setAcceptDrops(true);
    m_unhideKnobsTimer.setSingleShot(true);
    m_unhideKnobsTimer.setInterval(500);
    connect(&m_unhideKnobsTimer, &QTimer::timeout, this, [this] { unhideKnobs(); });
    m_document.addObserver(this);
    // Gives the widget its first size, which comes from the document's page.
    setZoom(1.0);
}

// Defined here, where Tracking is a complete type, as the unique_ptr needs. After
// documentWillClose the observer is already removed and the document must not be touched again.
SKTGraphicView::~SKTGraphicView() {
    if (!m_documentClosed)
        m_document.removeObserver(this);
}

// Drops what points to graphics while the document still exists. The flag makes paintEvent return
// early and the destructor leave the document alone. With m_editingGraphic cleared, a later
// endEditing writes no text back.
void SKTGraphicView::documentWillClose() {
    m_document.removeObserver(this);
    m_documentClosed = true;
    m_selection.clear();
    m_creating.reset();
    m_editingGraphic = nullptr;
    hide();
    Q_EMIT documentClosing();
}

// Fallbacks for preferences the user has not set. gridSpacing reads the spacing from here when the
// document has none of its own.
void SKTGraphicView::RegisterDefaults() {
    Defaults().registerDefaults({
        {QStringLiteral("RulersVisible"), true},
        {QStringLiteral("kGridUnitsPrefKey"), 1},
        {QStringLiteral("kGridToolbarVisibleKey"), true},
        {QStringLiteral("grid_spacing_in_points"), 18.0},
        {QStringLiteral("SnapToGrid"), true},
        {QStringLiteral("kSmartGuidesOnKey"), true},
        {QStringLiteral("kShowPrintableArea"), true},
        {QStringLiteral("kShowEnvelopeWindow"), false},
    });
}

// The cursors are built at the first call rather than at program start, since pixmaps need a
// running application. Being static, they outlive the references handed out.
const QCursor& ResizeCursor(KnobCursor kind) {
    static const QCursor topLeft = NamedCursor("Resize-TopLeft"), topRight = NamedCursor("Resize-TopRight"),
                         rightLeft = NamedCursor("Resize-RightLeft"), upDown = NamedCursor("Resize-UpDown"),
                         open = QCursor(Qt::OpenHandCursor), arrow = QCursor(Qt::ArrowCursor);
    switch (kind) {
    case KnobCursor::TopLeft:
        return topLeft;
    case KnobCursor::TopRight:
        return topRight;
    case KnobCursor::RightLeft:
        return rightLeft;
    case KnobCursor::UpDown:
        return upDown;
    case KnobCursor::OpenHand:
        return open;
    default:
        return arrow;
    }
}

// ---- Geometry

QRectF SKTGraphicView::canvasRect() const {
    // The page plus a margin at the right and bottom; it starts at (0, 0). Moves and nudges use
    // this as the area graphics must stay in.
    const QSizeF page = m_document.documentSize();
    return QRectF(0, 0, page.width() + kCanvasMarginWidth, page.height() + kCanvasMarginHeight);
}

void SKTGraphicView::setZoom(double zoom) {
    m_zoom = zoom;
    const QRectF r = canvasRect();
    // Rounded up so that a partly covered last pixel is kept: a width of 100.5 at zoom 1.5 is
    // 150.75 and becomes 151.
    resize(int(std::ceil(r.width() * zoom)), int(std::ceil(r.height() * zoom)));
    // The open editor is a child widget, so it has to be moved along with its graphic.
    if (m_editor && m_editingGraphic)
        m_editor->setGeometry(widgetRect(m_editingGraphic->bounds()).toAlignedRect());
    update();
}

QRectF SKTGraphicView::widgetRect(const QRectF& r) const {
    return QRectF(r.topLeft() * m_zoom, r.size() * m_zoom);
}

// Skips only areas with neither width nor height. A horizontal line has no height but must be
// repainted: (10, 20) with size 100 by 0 becomes, at zoom 1, a strip 104 by 4. The extra 2 pixels
// also cover pen widths and rounding.
void SKTGraphicView::invalidate(const QRectF& area) {
    if (area.isEmpty() && (area.width() <= 0 && area.height() <= 0))
        return;
    update(widgetRect(area).toAlignedRect().adjusted(-2, -2, 2, 2));
}

// ---- Selection

std::vector<SKTGraphic*> SKTGraphicView::orderedSelectedGraphics() const {
    return OrderedSelection(m_document, m_selection);
}

bool SKTGraphicView::graphicIsSelected(const SKTGraphic* g) const {
    return std::find(m_selection.begin(), m_selection.end(), g) != m_selection.end();
}

// Ignores null and graphics already selected, so the list holds no duplicates and
// selectionDidChange reports real changes only.
void SKTGraphicView::selectGraphic(SKTGraphic* g) {
    if (!g || graphicIsSelected(g))
        return;
    invalidate(g->drawingBounds());
    m_selection.push_back(g);
    Q_EMIT selectionDidChange();
    updateRulers();
}

// The membership test comes first, so null or an unselected graphic is never dereferenced.
void SKTGraphicView::deselectGraphic(SKTGraphic* g) {
    if (!graphicIsSelected(g))
        return;
    std::erase(m_selection, g);
    invalidate(g->drawingBounds());
    Q_EMIT selectionDidChange();
    updateRulers();
}

void SKTGraphicView::clearSelection() {
    if (m_selection.empty())
        return;
    // Areas are invalidated while the list still names them. The signal is then sent once for the
    // whole change.
    for (SKTGraphic* g : m_selection)
        invalidate(g->drawingBounds());
    m_selection.clear();
    Q_EMIT selectionDidChange();
    updateRulers();
}

void SKTGraphicView::selectAll() {
    for (const GraphicPtr& g : m_document.graphics())
        selectGraphic(g.get());
}

// Leaves out graphics without width or height, such as straight lines, so the result is null if
// the selection has nothing else. beginMove computes its own union because it needs those too.
QRectF SKTGraphicView::rectOfSelectedGraphics() const {
    QRectF r;
    for (const SKTGraphic* g : m_selection)
        if (g->bounds().width() > 0 && g->bounds().height() > 0)
            r = r.isNull() ? g->bounds() : r.united(g->bounds());
    return r;
}

// Uses the drawing bounds, so this is the area to repaint rather than the geometric extent.
QRectF SKTGraphicView::drawingRectOfSelectedGraphics() const {
    QRectF r;
    for (const SKTGraphic* g : m_selection)
        r = r.isNull() ? g->drawingBounds() : r.united(g->drawingBounds());
    return r;
}

void SKTGraphicView::invalidateGraphic(const SKTGraphic& graphic) {
    invalidate(graphic.drawingBounds());
    // A graphic no longer in the document is deselected here, before its raw pointer in
    // m_selection can go stale. Parts are exempt from this test.
    if (!graphic.isASub() && m_document.indexOfGraphic(&graphic) < 0)
        deselectGraphic(const_cast<SKTGraphic*>(&graphic));
}

void SKTGraphicView::invalidateGraphics(const std::vector<SKTGraphic*>& graphics) {
    for (const SKTGraphic* g : graphics)
        invalidateGraphic(*g);
}

// ---- Hit tests

SKTGraphic* SKTGraphicView::graphicUnderPoint(QPointF point) const {
    // A point another view of the window covers is not on the canvas.
    bool visible = true;
    // Asks the window which widget lies at this point. The canvas and its children count as
    // visible, except the text editor and the widgets inside it.
    if (QWidget* w = window(); w && w != this) {
        const QPoint at = mapTo(w, (point * m_zoom).toPoint());
        QWidget* hit = w->childAt(at);
        const bool onEditor = m_editor && (hit == m_editor || m_editor->isAncestorOf(hit));
        visible = hit == this || (hit && isAncestorOf(hit) && !onEditor);
    }
    return GraphicUnderPoint(
        m_document.graphics(), point, [this](const SKTGraphic& g) { return graphicIsSelected(&g); }, visible);
}

// Used for presses; unlike graphicUnderPoint it does not check whether another widget covers the
// point.
SKTGraphic* SKTGraphicView::trackableGraphicUnderPoint(QPointF point) const {
    return TrackableGraphicUnderPoint(m_document.graphics(), point,
                                      [this](const SKTGraphic& g) { return graphicIsSelected(&g); });
}

std::optional<size_t> SKTGraphicView::guideUnderPoint(QPointF point) const {
    return GuideUnderPoint(m_document.guides(), point, canvasRect());
}

// ---- Defaults and grid

bool SKTGraphicView::snapsToGrid() const {
    return Defaults().boolForKey(QStringLiteral("SnapToGrid"));
}

bool SKTGraphicView::showsGrid() const {
    return Defaults().boolForKey(QStringLiteral("ShowGrid"));
}

// The document's own spacing wins when it is not 0, then the preference. A missing or non-positive
// preference gives 18.
double SKTGraphicView::gridSpacing() const {
    if (m_document.gridSpacing() != 0)
        return m_document.gridSpacing();
    const double spacing = Defaults().objectForKey(QStringLiteral("grid_spacing_in_points")).toDouble();
    return spacing > 0 ? spacing : 18.0;
}

// Stored in both places: the document's value takes precedence in gridSpacing, so changing the
// preference alone would not affect a document with its own spacing.
void SKTGraphicView::setGridSpacing(double spacing) {
    Defaults().setObject(QStringLiteral("grid_spacing_in_points"), spacing);
    m_document.setGridSpacing(float(spacing));
    update();
}

void SKTGraphicView::setGridColor(const QColor& colour) {
    if (colour == m_gridColor)
        return;
    m_gridColor = colour;
    update();
}

void SKTGraphicView::gridSpacingSliderAction(double value) {
    // A slider may report the same value repeatedly; only a change is stored and redrawn.
    if (value == m_prevGridSliderValue)
        return;
    setGridSpacing(value);
    m_prevGridSliderValue = value;
}

void SKTGraphicView::documentReadComplete() {
    if (m_controller)
        m_controller->documentReadComplete();
    update();
}

void SKTGraphicView::setUpForPrintInfo(const PrintInfo& info) {
    if (m_controller)
        m_controller->printInfoDidChange(info);
    update();
}

void SKTGraphicView::toggleRuler() {
    // Without a scroll view the rulers count as hidden, so the toggle then stores true.
    const bool visible = !(m_scrollView && m_scrollView->rulersVisible());
    Defaults().setObject(QStringLiteral("RulersVisible"), visible);
    Defaults().synchronize();
    if (m_scrollView)
        m_scrollView->setRulersVisible(visible);
    // Must follow setRulersVisible, because updateRulers returns early while the rulers are
    // hidden.
    if (visible)
        updateRulers();
    if (m_controller)
        m_controller->setUpForPrintInfo();
    update();
}

// Runs after each selection change and on focus. It also clears the echo lines, so an echo has to
// begin after the selection is settled.
void SKTGraphicView::updateRulers() {
    if (!m_scrollView || !m_scrollView->rulersVisible())
        return;
    const QString units = RulerUnitName(Defaults().objectForKey(QStringLiteral("kGridUnitsPrefKey")).toInt());
    for (FWRuler* r : {m_scrollView->horizontalRuler(), m_scrollView->verticalRuler()}) {
        r->setEchoLines({});
        r->setMeasurementUnits(units);
    }
}

// ---- Drawing

void SKTGraphicView::paintEvent(QPaintEvent* event) {
    if (m_documentClosed)
        return;
    QPainter p(this);
    p.scale(m_zoom, m_zoom);
    // Widened by a pixel against rounding, then brought into canvas units: a 50 by 50 rectangle at
    // (100, 100) becomes, at zoom 2, 26 by 26 at (49.5, 49.5).
    const QRectF dirty = QRectF(event->rect()).adjusted(-1, -1, 1, 1);
    const QRectF d(dirty.topLeft() / m_zoom, dirty.size() / m_zoom);
    drawPageAndAids(p, d);
}

// Paints from back to front: background, page, graphics, stamp, grid, guides, margin corners,
// rubber band, smart guides. Moving a step changes what covers what.
void SKTGraphicView::drawPageAndAids(QPainter& p, const QRectF& dirty) const {
    p.fillRect(dirty, QColor::fromRgbF(0.96, 0.96, 0.96));
    const QRectF page = pageRect();
    const QRectF shadow(QPointF(2, 2), page.size());
    if (shadow.intersects(dirty))
        p.fillRect(shadow, QColor::fromRgbF(0.7, 0.7, 0.7));
    if (page.intersects(dirty)) {
        p.fillRect(page.intersected(dirty), Qt::white);
        // The frame only where the dirty area reaches it: stroking the whole page costs more than a drag
        // step.
        if (!page.adjusted(1, 1, -1, -1).contains(dirty)) {
            p.setPen(QPen(Qt::black, 0));
            p.drawRect(page);
        }
    }
    if (Defaults().boolForKey(QStringLiteral("kShowEnvelopeWindow"))) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgbF(0.792, 0.918, 0.906), 1));
        p.setBrush(QColor::fromRgbF(0.882, 0.968, 0.949));
        p.drawRoundedRect(QRectF(18.5, 31.5, 252, 68), 15, 15);
        p.drawRoundedRect(QRectF(58.5, 148.5, 212, 77), 15, 15);
        // Later shapes that set only a pen would otherwise be filled.
        p.setBrush(Qt::NoBrush);
    }
    drawGraphics(p, dirty);
    if (!m_stampImage.isNull() && m_document.statusStampPreviewed() && m_stampFrame.intersects(dirty))
        p.drawImage(m_stampFrame, m_stampImage);
    if (showsGrid() && page.intersects(dirty))
        drawGrid(p, dirty);
    // Guides are shown only together with the rulers, and only over the page.
    if (m_scrollView && m_scrollView->rulersVisible())
        drawGuides(p, page.intersected(dirty));
    if (Defaults().boolForKey(QStringLiteral("kShowPrintableArea")))
        drawMarginCorners(p, dirty);
    if (!m_rubberbandRect.isNull()) {
        p.setPen(QPen(QColor::fromRgbF(0.4, 0.588, 0.8, 0.3), 0));
        p.setBrush(QColor::fromRgbF(0.655, 0.796, 0.949, 0.3));
        p.drawRect(m_rubberbandRect);
        p.setBrush(Qt::NoBrush);
    }
    // A pen of width 0 is cosmetic in Qt: one pixel at any zoom.
    p.setPen(QPen(QColor::fromRgbF(0.29, 1.0, 0.56), 0));
    for (const auto& [edge, path] : m_smartPaths.paths)
        p.drawPath(path);
}

// Tells how a graphic should look, which during a rubber band differs from m_selection. An adding
// band shows touched unselected graphics as selected, and a deselecting band shows touched
// selected ones as unselected; the rest keep their state. Nothing shows as selected while knobs
// are hidden.
bool SKTGraphicView::drawnSelected(const SKTGraphic* g) const {
    if (m_knobsHidden || g == m_editingGraphic)
        return false;
    const bool selected = graphicIsSelected(g);
    if (m_rubberbandGraphics.contains(const_cast<SKTGraphic*>(g)) && selected == m_rubberbandIsDeselecting)
        return !selected;
    return selected;
}

void SKTGraphicView::drawGraphics(QPainter& p, const QRectF& dirty) const {
    DrawContext context{&p, m_zoom, m_editingGraphic, m_creating.get()};
    const std::vector<GraphicPtr>& graphics = m_document.graphics();
    // Walked from the end, so the graphic at index 0 is painted last and lies in front.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        const SKTGraphic* g = it->get();
        if (!g->drawingBounds().intersects(dirty))
            continue;
        // Saving and restoring keeps one graphic's pen, clip or transform from leaking into the
        // next.
        p.save();
        g->drawInView(context, drawnSelected(g));
        p.restore();
    }
    // The graphic being created is not in the document yet, so it is painted here, on top and
    // without knobs.
    if (m_creating && m_creating->drawingBounds().intersects(dirty)) {
        p.save();
        p.setClipRect(m_creating->drawingBounds());
        m_creating->drawInView(context, false);
        p.restore();
    }
}

void SKTGraphicView::drawGrid(QPainter& p, const QRectF& dirty) const {
    const QRectF r = pageRect().intersected(dirty);
    const double s = gridSpacing();
    if (s <= 0 || r.isEmpty())
        return;
    // Moves whole coordinates to the pixel centre so that thin lines stay sharp at zoom 1: 18
    // becomes 18.5, while 4.5 is left alone.
    const auto half = [](double v) { return v == std::floor(v) ? v + 0.5 : v; };
    QPainterPath path;
    // Counts in multiples of the spacing from 0, not from the dirty edge, so partial repaints line
    // up. For 40 to 100 with spacing 18 the index runs from 3 to 5 and the lines fall at 54.5,
    // 72.5 and 90.5.
    for (double i = std::ceil(r.left() / s); i <= std::floor(r.right() / s); ++i) {
        const double x = half(i * s);
        path.moveTo(x, r.top());
        path.lineTo(x, r.bottom());
    }
    for (double j = std::ceil(r.top() / s); j <= std::floor(r.bottom() / s); ++j) {
        const double y = half(j * s);
        path.moveTo(r.left(), y);
        path.lineTo(r.right(), y);
    }
    QColor c = m_gridColor;
    c.setAlphaF(0.4);
    p.setPen(QPen(c, 0));
    p.drawPath(path);
}

void SKTGraphicView::drawGuides(QPainter& p, const QRectF& r) const {
    if (m_document.guides().empty() || r.isEmpty())
        return;
    // Dividing by the zoom keeps the line one pixel wide.
    p.setPen(QPen(QColor::fromRgbF(0.278, 0.596, 0.929), 1.0 / m_zoom));
    for (const FWGuide& g : m_document.guides()) {
        if (!g.vertical && QRectF(r.left(), g.location - 0.5, r.width(), 2).intersects(r))
            p.drawLine(QLineF(r.left(), g.location, r.right(), g.location));
        else if (g.vertical && QRectF(g.location - 0.5, r.top(), 2, r.height()).intersects(r))
            p.drawLine(QLineF(g.location, r.top(), g.location, r.bottom()));
    }
}

void SKTGraphicView::drawMarginCorners(QPainter& p, const QRectF& dirty) const {
    const QSizeF page = pageRect().size();
    const PrintInfo& info = m_document.printInfo();
    const double iw = page.width() - info.margins.left() - info.margins.right();
    const double ih = page.height() - info.margins.top() - info.margins.bottom();
    const double left = (page.width() - iw) / 2, right = page.width() - left;
    const double top = (page.height() - ih) / 2, bottom = page.height() - top;
    // Keeps the 2 wide stroke on the page when there are no margins: a left edge of 0 is drawn at
    // 1.5.
    const double xl = std::max(left, 1.5), xr = std::min(right, page.width() - 1.5);
    const double yt = std::max(top, 1.5), yb = std::min(bottom, page.height() - 1);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgbF(0.165, 0.318, 0.878), 2));
    const double a = 22;
    // Each corner is an open line of three points with arms 22 long. The box is enlarged by 2 to
    // allow for the stroke before it is compared with the dirty area.
    for (const QPolygonF& corner :
         {QPolygonF{{xl, yt + a}, {xl, yt}, {xl + a, yt}}, QPolygonF{{xl, yb - a}, {xl, yb}, {xl + a, yb}},
          QPolygonF{{xr - a, yt}, {xr, yt}, {xr, yt + a}}, QPolygonF{{xr - a, yb}, {xr, yb}, {xr, yb - a}}})
        if (corner.boundingRect().adjusted(-2, -2, 2, 2).intersects(dirty))
            p.drawPolyline(corner);
}

void SKTGraphicView::setStatusStampFrame(const QRectF& frame) {
    // The old frame has to be repainted as well, or the stamp would remain there.
    invalidate(m_stampFrame);
    m_stampFrame = frame;
    invalidate(frame);
}

// ---- Keyboard

void SKTGraphicView::keyPressEvent(QKeyEvent* event) {
    // Arrows nudge by 1, or by one grid step with Shift.
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const double s = gridSpacing();
    switch (event->key()) {
    case Qt::Key_Left:
        moveSelectedGraphicsByPoint(QPointF(shift ? -s : -1, 0));
        return;
    case Qt::Key_Right:
        moveSelectedGraphicsByPoint(QPointF(shift ? s : 1, 0));
        return;
    case Qt::Key_Up:
        moveSelectedGraphicsByPoint(QPointF(0, shift ? -s : -1));
        return;
    case Qt::Key_Down:
        moveSelectedGraphicsByPoint(QPointF(0, shift ? s : 1));
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        deleteSelection();
        return;
    default:
        break;
    }
    // Printable characters have no meaning on the canvas, so they beep and go no further. Other
    // keys are passed to QWidget, which leaves them to the parent.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        DesignerBeep();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Each graphic is tested on its own: one that would leave the canvas stays put while the others
// move. All the moves share one undo step.
void SKTGraphicView::moveSelectedGraphicsByPoint(QPointF d) {
    if (m_selection.empty())
        return;
    hideKnobsMomentarily();
    const QRectF view = canvasRect();
    {
        UndoGroup step(m_document, QStringLiteral("Nudge"));
        // Iterates over a copy, because a change notification may deselect graphics during the
        // loop.
        for (SKTGraphic* g : std::vector<SKTGraphic*>(m_selection)) {
            if (g->isASub())
                continue;
            QRectF r = g->bounds().translated(d);
            // QRectF::contains is false for a rectangle without width or height, so a line is
            // tested as at least 1 thick; otherwise it could never be nudged.
            r.setWidth(std::max(1.0, r.width()));
            r.setHeight(std::max(1.0, r.height()));
            if (view.contains(r)) {
                invalidate(g->drawingBounds());
                g->moveBy(d);
                invalidate(g->drawingBounds());
            }
        }
    }
    nameUndo(QStringLiteral("Nudge"));
}

void SKTGraphicView::hideKnobsMomentarily() {
    // Starting a running timer begins its 500 ms again, so the knobs stay hidden while an arrow
    // key repeats and return after the last nudge.
    m_unhideKnobsTimer.start();
    m_knobsHidden = true;
    invalidate(drawingRectOfSelectedGraphics());
}

void SKTGraphicView::unhideKnobs() {
    m_knobsHidden = false;
    invalidate(drawingRectOfSelectedGraphics());
    m_unhideKnobsTimer.stop();
}

void SKTGraphicView::focusInEvent(QFocusEvent* event) {
    updateRulers();
    QWidget::focusInEvent(event);
}

// ---- Text editing

void SKTGraphicView::startEditingGraphic(SKTGraphic* graphic) {
    // Only editable text areas get an editor; for any other graphic the call does nothing.
    auto* area = dynamic_cast<SKTTextArea*>(graphic);
    if (!area || !area->isEditable())
        return;
    // Writes back and closes an earlier editor before its members are reused.
    endEditing();
    m_editingGraphic = area;
    auto* editor = new QTextEdit(this);
    editor->setObjectName(QStringLiteral("FWTextView"));
    editor->setFrameShape(QFrame::NoFrame);
    editor->setAcceptRichText(false);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->document()->setDocumentMargin(0);
    const TextAttributes attributes = area->attributes().value_or(TextAttributes{});
    QFont font = DesignerFont(attributes.fontName, attributes.fontSize);
    // The text is sized in widget pixels to match the zoomed drawing: 12 at zoom 1.5 gives 18.
    // setPixelSize needs a value above 0, hence the minimum.
    font.setPixelSize(std::max(1, int(std::lround(attributes.fontSize * m_zoom))));
    editor->setFont(font);
    // Set before the signal is connected, so loading the text does not trigger the length check.
    editor->setPlainText(area->text());
    editor->setGeometry(widgetRect(area->bounds()).toAlignedRect());
    const int limit = area->getMaximumLengthOfText();
    // An edit that makes the text too long is undone as a whole, so a long paste is refused, not
    // cut. The undo changes the text again and re-enters this handler, which stops once the length
    // fits.
    connect(editor, &QTextEdit::textChanged, editor, [editor, limit] {
        if (editor->toPlainText().size() > limit) {
            DesignerBeep();
            editor->undo();
        }
    });
    m_editor = editor;
    editor->show();
    editor->setFocus();
    invalidate(area->drawingBounds());
}

// Commits and closes the editor; with nothing being edited it only returns the focus to the
// canvas.
void SKTGraphicView::endEditing() {
    auto* area = dynamic_cast<SKTTextArea*>(m_editingGraphic);
    if (area && m_editor) {
        const QString text = m_editor->toPlainText();
        // Unchanged text records no undo step.
        if (text != area->text()) {
            UndoGroup step(m_document, QStringLiteral("Edit Text"));
            area->setContents(text);
            area->textDidChange(false);
        }
        invalidate(area->drawingBounds());
    }
    if (m_editor) {
        m_editor->hide();
        // Deleted later from the event loop, as this may run while the editor is still handling an
        // event.
        m_editor->deleteLater();
    }
    m_editor = nullptr;
    m_editingGraphic = nullptr;
    setFocus();
}

} // namespace designer
