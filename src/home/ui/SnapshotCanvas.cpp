/*
 * Drags, swaps, packs and paints the snapshot's widgets, and runs the button strip. A widget move
 * goes through beginMove, moveUpdated for the pointer steps and concludeMove, which share the grab
 * point, the placeholder and the drag image. Geometry lives in two systems: Qt's y-down view
 * coordinates and the y-up frames the layout functions take, with toView converting from the
 * second to the first. Icon drags use the same drag image but end in the owner's dropWidget. The
 * strip builds its layers once, finds them by name to place them on a resize, and passes clicks to
 * the owner.
 */
#include "home/ui/SnapshotCanvas.h"

#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "home/SceneLayers.h"
#include "home/SnapshotLayout.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/SnapshotWidget.h"
#include "reports/engine/PrefsChecker.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

#include <numbers>

namespace home::ui {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

constexpr int kGlideMs = 250;

// The copy takes the source's pixel ratio before painting, so that both pictures have the same
// logical size. The transparent fill is needed because a new QPixmap starts with undefined
// contents.
QPixmap halfOpacity(const QPixmap& image) {
    QPixmap out(image.size());
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setOpacity(0.5);
    p.drawPixmap(0, 0, image);
    return out;
}

} // namespace

// Returns a reference to one shared flag, so a caller switches gliding off by assigning to the
// result. The drawer's glideTo reads it too.
bool& DSCSMainView::glides() {
    static bool on = true;
    return on;
}

DSCSMainView::DSCSMainView(SnapshotCanvasOwner* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {
    setObjectName(QStringLiteral("DSCSMainView"));
    setAutoFillBackground(false);
    m_dragImage = new QLabel(this);
    m_dragImage->setObjectName(QStringLiteral("dragImage"));
    // The label follows the pointer, so it must let mouse events through to what lies under it.
    m_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragImage->hide();
}

QRectF DSCSMainView::subFrame() const {
    return layout::SubFrame(QSizeF(size()));
}

// Flips a y-up frame into Qt's y-down coordinates using the current height. In a canvas 600 high,
// a frame at y 100 with height 200 gets its top at 600 - (100 + 200) = 300.
QRect DSCSMainView::toView(const QRectF& f) const {
    return QRectF(f.x(), height() - (f.y() + f.height()), f.width(), f.height()).toRect();
}

// Qt keeps child widgets in stacking order, which gives back to front; the cast leaves out the
// drag image label.
std::vector<CSWidgetView*> DSCSMainView::widgetSubviews() const {
    std::vector<CSWidgetView*> out;
    for (QObject* child : children())
        if (auto* v = qobject_cast<CSWidgetView*>(child))
            out.push_back(v);
    return out;
}

void DSCSMainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // A company without the preferences reports need is asked for them when the snapshot first opens.
    QPointer<DSCSMainView> self(this);
    // The zero timer puts the check off until control is back in the event loop. The pointer is
    // tested again before firstShown because the view may have been destroyed while the check ran.
    QTimer::singleShot(0, this, [self] {
        if (self && self->snapshotWindow())
            PrefsChecker::sharedChecker().checkReportsPrefs(self->snapshotWindow());
        if (self)
            Q_EMIT self->firstShown();
    });
}

// Sets the frame at once when gliding is off or the canvas is not visible. Otherwise the
// animation, having no start value, runs from the view's geometry at that moment; as the view's
// child it is deleted with the view.
void DSCSMainView::glide(CSWidgetView* view, const QRectF& frameUp) {
    const QRect target = toView(frameUp);
    if (!glides() || !isVisible()) {
        view->setFrame(target);
        return;
    }
    auto* a = new QPropertyAnimation(view, "geometry", view);
    a->setDuration(kGlideMs);
    a->setEndValue(target);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

bool DSCSMainView::layoutSubviews() {
    const std::vector<CSWidgetView*> views = widgetSubviews();
    std::vector<QSizeF> sizes;
    for (CSWidgetView* v : views)
        sizes.push_back(v->frameUp().size());
    // Packing works on sizes sorted by area, and order keeps the way back to the views. Areas 10,
    // 30 and 20 give the order 1, 2, 0, so sorted[0] and (*fit)[0] belong to views[1].
    const std::vector<int> order = layout::AreaOrder(sizes);
    std::vector<QSizeF> sorted;
    for (int i : order)
        sorted.push_back(sizes[i]);
    const auto fit = layout::KnapSackFit(sorted, QSizeF(size()));
    if (!fit) {
        AlertRequest alert;
        alert.kind = 2;
        alert.style = AlertRequest::Style::Warning;
        // The table's key is spelt as it always was; the text shown is spelt right.
        const QString key = QStringLiteral("Cannot layout wigets.");
        const QString shown = AppServices::localizedString(key);
        alert.message = shown == key ? QStringLiteral("Cannot lay out widgets.") : shown;
        alert.informativeText =
            loc("There is not enough room to layout all of the displayed widgets.  Either "
                "make the Company Snapshot window larger or resize/remove some of the "
                "widgets.");
        alert.hasInformativeText = true;
        alert.buttons = {loc("OK")};
        alert.sheetParent = snapshotWindow();
        TFAlertPresenter().present(alert);
        return false;
    }
    for (std::size_t k = 0; k < order.size(); ++k)
        glide(views[order[k]], (*fit)[k]);
    return true;
}

void DSCSMainView::showDragImage(const QPixmap& image, const QPoint& topLeft) {
    // Copies of a pixmap share a cache key, so repeated calls during a drag only move the label
    // instead of setting its picture again.
    if (m_dragImage->pixmap().cacheKey() != image.cacheKey()) {
        m_dragImage->setPixmap(image);
        m_dragImage->resize(image.deviceIndependentSize().toSize());
    }
    m_dragImage->move(topLeft);
    m_dragImage->show();
    m_dragImage->raise();
}

// Also drops the picture, which ends the drag. While a drag goes on outside the canvas the label
// is only hidden, so that moveUpdated can show the same picture when the pointer returns.
void DSCSMainView::hideDragImage() {
    m_dragImage->hide();
    m_dragImage->setPixmap(QPixmap());
}

void DSCSMainView::beginMove(CSWidgetView* view, const QPoint& grabInView) {
    m_grab = grabInView;
    m_movedOut = false;
    m_collision = false;
    m_placeholder = view->startFrame();
    // The picture is taken before the view is ghosted, so the drag image is made from its normal
    // look.
    const QPixmap image = halfOpacity(view->grab());
    view->setGhosted(true);
    showDragImage(image, view->pos());
    update();
}

void DSCSMainView::moveUpdated(CSWidgetView* view, const QPoint& pointer) {
    if (!rect().contains(pointer)) {
        // Out of the canvas: the widget goes back to where the move began.
        if (!m_movedOut) {
            // The flag makes the glide home start once per exit, not on each pointer step outside.
            m_movedOut = true;
            m_dragImage->hide();
            glide(view, view->startFrame());
            m_placeholder = QRectF();
            update();
        }
        return;
    }
    // The placeholder was cleared on the way out, so it is set again from the start frame, which a
    // swap may have changed since the move began.
    if (m_movedOut) {
        m_movedOut = false;
        m_placeholder = view->startFrame();
    }
    // The grabbed point stays under the pointer: with a grab at (10, 5) and the pointer at (110,
    // 85), the widget's corner goes to (100, 80).
    const QPoint topLeft = pointer - m_grab;
    showDragImage(m_dragImage->pixmap(), topLeft);
    view->move(topLeft);
    // This comes after the move, since it tests the new frame, and before the placeholder test,
    // since a swap changes the placeholder.
    checkForCollision(view);
    if (layout::NearPlaceholder(view->frameUp().topLeft(), m_placeholder.topLeft()))
        m_phase += 5;
    else
        m_phase = 0;
    update();
}

// Trades places with the widget that is hit. If A started on the left and is dragged over B on the
// right, B goes to A's start frame and B's former frame becomes A's start frame and placeholder.
// From then on, leaving the canvas sends A to the right.
void DSCSMainView::checkForCollision(CSWidgetView* moving) {
    const std::vector<CSWidgetView*> others = moving->siblings();
    std::vector<QRectF> frames;
    for (CSWidgetView* o : others)
        frames.push_back(o->frameUp());
    const int hit = layout::CollisionTarget(moving->frameUp(), frames);
    // The call after a swap only clears the flag, so two steps in a row cannot both swap.
    if (hit < 0 || m_collision) {
        m_collision = false;
        return;
    }
    CSWidgetView* other = others[hit];
    const QRectF former = frames[hit];
    other->setStartFrame(former);
    other->setFrameUp(moving->startFrame());
    moving->setStartFrame(former);
    m_collision = true;
    m_placeholder = former;
}

void DSCSMainView::concludeMove(CSWidgetView* view, const QPoint& pointer) {
    hideDragImage();
    view->setGhosted(false);
    view->setSelected(false);
    // A release outside puts the view back on its start frame. Inside, a view near the placeholder
    // first takes that frame exactly, and FitWidgetRect then works out the final place from the
    // siblings and the inner frame.
    if (m_movedOut || !rect().contains(pointer)) {
        view->setFrameUp(view->startFrame());
    } else {
        if (!m_placeholder.isEmpty() &&
            layout::NearPlaceholder(view->frameUp().topLeft(), m_placeholder.topLeft()))
            view->setFrameUp(m_placeholder);
        std::vector<QRectF> others;
        for (CSWidgetView* o : view->siblings())
            others.push_back(o->frameUp());
        glide(view, layout::FitWidgetRect(view->frameUp(), others, subFrame()));
    }
    m_movedOut = false;
    m_placeholder = QRectF();
    m_phase = 0;
    update();
}

void DSCSMainView::iconDragged(const QPixmap& image, const QPoint& pointer) {
    if (!rect().contains(pointer)) {
        m_dragImage->hide();
        return;
    }
    // The icon's middle sits at the pointer: an image of 80 by 100 logical units is placed 40 to
    // the left and 50 above.
    const QSize s = image.deviceIndependentSize().toSize();
    showDragImage(image, pointer - QPoint(s.width() / 2, s.height() / 2));
}

void DSCSMainView::iconDropped(int type, const QPoint& pointer) {
    // The image goes first, so a refused drop clears it as well. Below, the type's range is tested
    // before the rights, so the access check only gets a number within range.
    hideDragImage();
    // Asked again at the drop: the user's rights may have changed since the drawer was filled.
    if (!rect().contains(pointer) || type < 0 || type >= kWidgetTypeCount || !UserHasAccessToWidget(type))
        return;
    if (m_owner)
        m_owner->dropWidget(type, pointer);
}

void DSCSMainView::iconDragEnded() {
    hideDragImage();
}

void DSCSMainView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), QColor::fromRgbF(0.9019608, 0.9019608, 0.9019608));
    if (m_placeholder.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(Qt::lightGray), 3);
    pen.setCapStyle(Qt::RoundCap);
    // Qt's dashes are in pen widths: 5 on and 10 off in points.
    pen.setDashPattern({5.0 / 3, 10.0 / 3});
    // The phase is in points too, hence the division by the pen width. One dash and gap make 15
    // points, so three steps of 5 bring the pattern back to where it began.
    pen.setDashOffset(m_phase / 3.0);
    p.setPen(pen);
    p.drawRoundedRect(QRectF(toView(m_placeholder)).adjusted(8, 8, -8, -8), 5, 5);
}

// ---- The control strip

namespace {

// Paints the strip's background by repeating the tile picture, or in plain grey when that picture
// is null, with the gripper against the right edge.
class ControlStripLayer : public Layer {
public:
    ControlStripLayer()
        : m_tile(ScenePicture(QStringLiteral("control_bar_tile"))),
          m_gripper(ScenePicture(QStringLiteral("control_bar_gripper"))) {}
    void drawInContext(QPainter& p) override {
        const QRectF b = bounds();
        if (!m_tile.isNull())
            p.fillRect(b, QBrush(m_tile));
        else
            p.fillRect(b, QColor(110, 110, 114));
        if (!m_gripper.isNull())
            p.drawImage(QPointF(b.width() - m_gripper.width(), 0), m_gripper);
    }

private:
    QImage m_tile;
    QImage m_gripper;
};

// These names tie build to the lookups in layOut and mousePressEvent, so a layer must carry the
// same string in both places.
const QString kDrawerButton = QStringLiteral("drawerButton");
const QString kCustText = QStringLiteral("custText");
const QString kDefaultsButton = QStringLiteral("defaultsButton");
const QString kAutoAlignButton = QStringLiteral("autoAlignButton");

} // namespace

BottomControlStripView::BottomControlStripView(SnapshotCanvasOwner* owner, QWidget* parent)
    : LayerHostView(parent), m_owner(owner) {
    setObjectName(QStringLiteral("BottomControlStripView"));
    setFixedHeight(kHeight);
    setFollowsRealTime(false);
    build();
}

void BottomControlStripView::build() {
    auto root = std::make_unique<ControlStripLayer>();
    root->setBounds(QRectF(0, 0, std::max(width(), 1), kHeight));
    auto button = [&](const QString& picture, const QString& name) {
        auto layer = ImageLayer::withImageNamed(picture, QRectF(0, 0, 20, 20));
        // The picture sets the layer's size; without one the layer keeps 20 by 20, so the button
        // still has an area to click.
        const QImage image = ScenePicture(picture);
        if (!image.isNull())
            layer->setBounds(QRectF(0, 0, image.width(), image.height()));
        layer->setName(name);
        root->addSublayer(std::move(layer));
    };
    button(QStringLiteral("control_bar_add_button"), kDrawerButton);
    auto text = TextLayer::withText(loc("Customize"), QRectF(0, 0, 80, 16));
    // Placed by the strip's own layout, not under a picture as a caption.
    text->clearConstraints();
    text->setFont(SceneFont(QStringLiteral("Tahoma Regular"), 13));
    text->setForegroundColor(QColor::fromRgbF(0.8, 0.8, 0.8));
    text->setName(kCustText);
    root->addSublayer(std::move(text));
    button(QStringLiteral("restore_default_button"), kDefaultsButton);
    button(QStringLiteral("auto_align_button"), kAutoAlignButton);
    // Ownership of the tree passes on here and the local pointer is empty afterwards, so layOut
    // reads the tree back through rootLayer().
    setRootLayer(std::move(root));
    layOut();
}

// Places the layers from left to right, so a longer caption pushes the later buttons along. With a
// drawer picture 20 wide, the button covers x 10 to 30 and the text starts at 40. The four named
// layers must exist once there is a root, as they are used without a test.
void BottomControlStripView::layOut() {
    Layer* root = rootLayer();
    if (!root)
        return;
    const qreal h = kHeight;
    root->setBounds(QRectF(0, 0, std::max(width(), 1), h));
    root->setPosition(QPointF(root->bounds().width() / 2, h / 2));
    root->setNeedsDisplay();
    Layer* drawer = root->sublayerNamed(kDrawerButton);
    auto* text = static_cast<TextLayer*>(root->sublayerNamed(kCustText));
    Layer* defaults = root->sublayerNamed(kDefaultsButton);
    Layer* align = root->sublayerNamed(kAutoAlignButton);
    const QSizeF bw = drawer->bounds().size();
    drawer->setFrame(QRectF(QPointF(10, h / 2 - bw.height() / 2), bw));
    const QSizeF ts = text->preferredSize();
    text->setFrame(QRectF(QPointF(bw.width() + 20, h / 2 - ts.height() / 2), ts));
    const QSizeF ds = defaults->bounds().size();
    // Scene y runs up, so the extra 1 sets this button and the next a point lower than centre.
    defaults->setFrame(QRectF(QPointF(text->frame().right() + 15, h / 2 - 1 - ds.height() / 2), ds));
    const QSizeF as = align->bounds().size();
    align->setFrame(QRectF(QPointF(defaults->frame().right() + 10, h / 2 - 1 - as.height() / 2), as));
    update();
}

void BottomControlStripView::resizeEvent(QResizeEvent* event) {
    LayerHostView::resizeEvent(event);
    layOut();
}

// Turns a layer's y-up centre into a widget point: in a strip 30 high, a centre at y 14 becomes
// 16. An unknown name gives a null point.
QPoint BottomControlStripView::centreOf(const QString& layerName) const {
    const Layer* l = rootLayer() ? rootLayer()->sublayerNamed(layerName) : nullptr;
    if (!l)
        return QPoint();
    const QPointF c = l->frame().center();
    return QPoint(int(c.x()), int(height() - c.y()));
}

void BottomControlStripView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rootLayer())
        return;
    const QPointF p = scenePoint(event->position());
    // The first button under the click acts and ends the search; a click elsewhere on the strip
    // does nothing.
    for (const QString& name : {kDrawerButton, kDefaultsButton, kAutoAlignButton}) {
        Layer* l = rootLayer()->sublayerNamed(name);
        if (!l || !l->frame().contains(p))
            continue;
        if (name == kDrawerButton) {
            m_open = !m_open;
            QMatrix4x4 turn;
            // A plus looks the same after each quarter turn, so -225 degrees shows as an eighth of
            // a turn. When closing, the untouched identity matrix brings the plus back.
            if (m_open)
                turn.rotate(-1.25 * 180.0, 0, 0, 1); // -1.25 pi: the plus shows as a cross
            l->setTransform(turn);
            update();
            if (m_owner)
                m_owner->toggleDrawer(true);
        } else if (name == kDefaultsButton) {
            if (m_owner)
                m_owner->restoreDefaults();
        } else if (m_owner) {
            m_owner->handleAutoAlign();
        }
        return;
    }
}

// QWidget's own handler would pass the event on to mousePressEvent, and a double click would then
// toggle the drawer twice.
void BottomControlStripView::mouseDoubleClickEvent(QMouseEvent*) {
    // The second click of a double click does nothing: the first one acted.
}

} // namespace home::ui
