/*
 * Gives widgets animated transitions, window and coordinate helpers, tagged menu items and
 * geometry logging. A flip or slide grabs pictures of the old and new look, hides the real widget
 * and lets an overlay paint the pictures while one shared runner drives its progress; at the end
 * the overlay goes and the real widget is shown. Window helpers find the enclosing window or form
 * area, force pending layouts and convert between window and screen coordinates. Menu items carry
 * an integer tag, which one program-wide handler receives when an item is triggered.
 */
#include "core/ui/ViewExtensions.h"

#include "core/base/DebugLog.h"
#include "core/base/NotificationBus.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QLayout>
#include <QMatrix4x4>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QSplitter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A point of the view's perspective: the m34 entry of the transform is -1 / 2500.
constexpr float kPerspectiveDistance = 2500.0f;

void postFlipDone() {
    TFNotice notice;
    notice.name = QString::fromLatin1(kFlipDoneNotice);
    NotificationCenter::defaultCenter().post(notice);
}

// Stands in for a view while a flip runs: the backdrop and one of the two pictures, turned and shrunk.
class FlipView : public QWidget {
public:
    FlipView(QWidget* parent, QPixmap from, QPixmap to)
        : QWidget(parent), from_(std::move(from)), to_(std::move(to)) {
        // The overlay only paints; mouse events pass through to whatever lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Progress 0..1: the first half turns the old picture away, the second turns the new one in.
    void setProgress(double p) {
        const double pi2 = std::numbers::pi / 2;
        // At the middle the picture stands edge-on, at 90 degrees before and -90 after, so the
        // change of pictures cannot be seen. Progress 0.25 is half of the first part: InQuad gives
        // 0.25, hence 22.5 degrees and scale 0.925. Progress 0.75 mirrors it: OutQuad gives 0.75,
        // hence -22.5 degrees and again 0.925.
        if (p < 0.5) {
            const double t = QEasingCurve(QEasingCurve::InQuad).valueForProgress(p * 2);
            angle_ = pi2 * t;
            scale_ = 1.0 - 0.3 * t;
            second_ = false;
        } else {
            const double t = QEasingCurve(QEasingCurve::OutQuad).valueForProgress((p - 0.5) * 2);
            angle_ = -pi2 * (1 - t);
            scale_ = 0.7 + 0.3 * t;
            second_ = true;
        }
        update();
    }
    bool showsNewPicture() const { return second_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The turned and shrunk picture leaves part of the area uncovered, so the backdrop is
        // painted over all of it each time.
        p.fillRect(rect(), flipBackgroundGradient(rect()));
        paintTurnedPicture(p, rect(), second_ ? to_ : from_, angle_, scale_);
    }

private:
    QPixmap from_, to_;
    double angle_ = 0, scale_ = 1;
    bool second_ = false;
};

// Covers the superview while a slide runs: the new picture moving in, the old one moving out on top.
class SlideView : public QWidget {
public:
    SlideView(QWidget* parent, QRect frame, QPixmap snapshot, QPixmap next, int sign)
        : QWidget(parent), frame_(frame), snapshot_(std::move(snapshot)), next_(std::move(next)),
          sign_(sign) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setProgress(double p) {
        // Both pictures travel twice the parent's width. With a width of 400, sign 1 and progress
        // 0.5, the old picture is at 800 * 0.25 = 200 and the new one at -800 * 0.25 = -200. Sign
        // 1 thus moves everything to the right, -1 to the left, and the new picture ends at offset
        // 0.
        const double w = parentWidget() ? parentWidget()->width() : width();
        outOffset_ = std::trunc(2 * w * sign_) * QEasingCurve(QEasingCurve::InQuad).valueForProgress(p);
        inOffset_ =
            std::trunc(2 * w * -sign_) * (1 - QEasingCurve(QEasingCurve::OutQuad).valueForProgress(p));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawWithShadow(p, next_, inOffset_);
        drawWithShadow(p, snapshot_, outOffset_);
    }

private:
    void drawWithShadow(QPainter& p, const QPixmap& picture, double dx) {
        // The shadow has the size of the frame, while the picture is drawn at its own size from
        // the frame's top left corner.
        const QRectF at = QRectF(frame_).translated(dx, 0);
        p.fillRect(at.translated(3, 10), QColor(0, 0, 0, 128));
        p.drawPixmap(at.topLeft(), picture);
    }

    QRect frame_;
    QPixmap snapshot_, next_;
    int sign_;
    double outOffset_ = 0, inOffset_ = 0;
};

// Runs the overlay's progress from 0 to 1; at the end the overlay goes away and `done` runs.
template <class Overlay>
QVariantAnimation* runOverlay(Overlay* overlay, int durationMs, std::function<void()> done) {
    // The animation is a child of the overlay and is deleted with it, so the pointer handed to the
    // caller must not be used once the run has finished, unless it is guarded.
    auto* animation = new QVariantAnimation(overlay);
    animation->setDuration(durationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The overlay is also the context of both connections: if it is destroyed early, for instance
    // with its parent, neither lambda runs again and `done` is not called.
    QObject::connect(animation, &QVariantAnimation::valueChanged, overlay,
                     [overlay](const QVariant& v) { overlay->setProgress(v.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, overlay, [overlay, done = std::move(done)] {
        overlay->hide();
        // Deletion has to wait for the event loop, because the animation that is emitting this
        // signal belongs to the overlay. Hiding takes effect at once, so `done` can show the real
        // widget in its place.
        overlay->deleteLater();
        done();
    });
    animation->start();
    return animation;
}

} // namespace

// Turns the picture about its own vertical middle axis, in perspective, with its centre on the
// centre of the area. The angle is in radians and is converted for QMatrix4x4, which takes
// degrees. The painter's state is saved and restored, so the caller's transform is untouched.
void paintTurnedPicture(QPainter& p, const QRectF& area, const QPixmap& picture, double angle, double scale) {
    QMatrix4x4 m;
    m.rotate(float(angle * 180 / std::numbers::pi), 0, 1, 0);
    m.scale(float(scale));
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(area.center());
    // `true` combines the turn with the translation just made; replacing it would put the picture
    // around the painter's origin instead of the area's centre.
    p.setTransform(m.toTransform(kPerspectiveDistance), true);
    // The device-independent size is the size at which the picture is drawn, so it stays centred
    // on high-density screens, where the pixmap has more pixels.
    const QSizeF size = picture.deviceIndependentSize();
    p.drawPixmap(QPointF(-size.width() / 2.0, -size.height() / 2.0), picture);
    p.restore();
}

// The gradient starts at the bottom edge, so position 0.0 is the lower end and 1.0 the upper one.
QLinearGradient flipBackgroundGradient(const QRectF& rect) {
    QLinearGradient g(rect.bottomLeft(), rect.topLeft());
    g.setColorAt(0.0, QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    g.setColorAt(0.3, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    g.setColorAt(1.0, QColor::fromRgbF(0.8f, 0.8f, 0.8f));
    return g;
}

// Returns nullptr, with nothing changed and no notice posted, when a view is missing or both are
// the same. Otherwise `from` is left hidden, and `to` takes its place when the animation ends.
QVariantAnimation* flipToView(QWidget* from, QWidget* to) {
    if (!from || !to || from == to)
        return nullptr;
    QWidget* parent = from->parentWidget();
    // Only a view without a parent is adopted; one that already has a parent stays where it is.
    if (!to->parentWidget() && parent)
        to->setParent(parent);
    // The new view gets its final size before it is grabbed, so that both pictures cover the same
    // area. A hidden widget can be grabbed as well.
    to->setGeometry(from->geometry());
    to->hide();
    to->raise();

    const QPixmap oldPicture = from->grab(from->rect());
    const QPixmap newPicture = to->grab(to->rect());
    auto* flip = new FlipView(parent, oldPicture, newPicture);
    flip->setGeometry(from->geometry());
    flip->show();
    flip->raise();
    from->hide();

    // The view may be deleted while the flip runs; the guarded pointer then skips showing it, but
    // the notice is still posted for whoever waits for the end.
    QPointer<QWidget> shown(to);
    return runOverlay(flip, 2 * kFlipHalfDurationMs, [shown] {
        if (shown)
            shown->show();
        postFlipDone();
    });
}

// The view must already hold its new content when this is called: it is grabbed here as the
// picture moving in, while `snapshot` is the earlier look moving out.
QVariantAnimation* slideFromSnapshot(QWidget* view, const QPixmap& snapshot, const QString& direction) {
    if (!view || !view->parentWidget())
        return nullptr;
    // "Left" brings the new picture in from the left edge; every other text brings it in from the
    // right.
    const int sign = direction == QLatin1String("Left") ? 1 : -1;
    QWidget* parent = view->parentWidget();
    auto* slide = new SlideView(parent, view->geometry(), snapshot, view->grab(view->rect()), sign);
    // The overlay covers the parent from its origin, so the view's geometry, given in the parent's
    // coordinates, can be used for painting unchanged.
    slide->setGeometry(parent->rect());
    // The offsets are 0 until progress is set, which would place both pictures at rest on top of
    // each other.
    slide->setProgress(0);
    slide->show();
    slide->raise();
    // The overlay paints no background, so the view would otherwise be seen at rest behind the
    // moving pictures.
    view->hide();

    QPointer<QWidget> receiver(view);
    return runOverlay(slide, kSlideDurationMs, [receiver] {
        if (receiver)
            receiver->show();
    });
}

// ---- Windows -------------------------------------------------------------------------------------------

QWidget* OwnWindowOf(const QWidget* view) {
    // The search starts at the view itself and stops at the nearest match, so a widget marked as a
    // hosted window counts as the window of its contents, although Qt sees it as part of a larger
    // one.
    for (const QWidget* w = view; w; w = w->parentWidget())
        if (w->isWindow() || w->property(kHostedWindowProperty).toBool())
            return const_cast<QWidget*>(w);
    return nullptr;
}

void LayOutWindowDownTo(QWidget* window, QWidget* view) {
    if (!window)
        return;
    std::vector<QWidget*> chain;
    bool split = false;
    // Collects the view and its ancestors below the window, noting whether a splitter or scroll
    // area is among them. With a null view the chain is the window alone.
    for (QWidget* w = view; w && w != window; w = w->parentWidget()) {
        chain.push_back(w);
        split = split || qobject_cast<QSplitter*>(w) || qobject_cast<QAbstractScrollArea*>(w);
    }
    chain.push_back(window);
    // Plain layouts give a hidden window's views their sizes when activated; a splitter sizes its panes
    // only when it is shown (a scroll area its content too), and a shown one may still hold a pane's size
    // from before the window's last resize, so the chain down to the view is laid out by hand.
    if (!split) {
        // A hidden window resized since its last layout (a fixed size set before it is shown) does not
        // mark its layout dirty either.
        if (QLayout* layout = window->layout(); layout && !window->isVisible()) {
            // activate() does nothing for a layout that counts as up to date, so it is invalidated
            // first.
            layout->invalidate();
            layout->activate();
        }
        return;
    }
    // Parents first: each sets its children's geometry from its own.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (auto* splitter = qobject_cast<QSplitter*>(*it)) {
            splitter->refresh();
        } else if (auto* scroll = qobject_cast<QAbstractScrollArea*>(*it)) {
            // A hidden scroll area places its viewport, and the viewport its content, only when they hear
            // of their sizes.
            QResizeEvent resized(scroll->size(), scroll->size());
            // sendEvent delivers at once, so the viewport has its new geometry by the time its
            // size is read below. Old and new size are equal in both events; it is the event, not
            // a change, that triggers the placing.
            QCoreApplication::sendEvent(scroll, &resized);
            QWidget* viewport = scroll->viewport();
            QResizeEvent viewportResized(viewport->size(), viewport->size());
            QCoreApplication::sendEvent(viewport, &viewportResized);
        } else if (QLayout* layout = (*it)->layout()) {
            // A hidden widget resized since its last layout does not mark its layout dirty.
            layout->invalidate();
            layout->activate();
        }
    }
}

void FORMS_makeFirstResponder(QWidget* window, QWidget* view) {
    // The focus moves only when both widgets resolve to the same own window, hosted windows
    // included; a null window skips that test.
    if (view && (!window || OwnWindowOf(view) == OwnWindowOf(window)))
        view->setFocus(Qt::OtherFocusReason);
}

QWidget* formsBase(const QWidget* window) {
    if (!window)
        return nullptr;
    if (const auto* owner = dynamic_cast<const FormsBaseOwner*>(window))
        return owner->formsBase();
    // A window that does not own a form base itself may name a controller object in this property.
    // Without the property the value is a null pointer, the cast gives null, and the function ends
    // with nullptr.
    if (const auto* controller =
            dynamic_cast<const FormsBaseOwner*>(window->property("windowController").value<QObject*>()))
        return controller->formsBase();
    return nullptr;
}

QWidget* formViewOf(QObject* window) {
    auto* w = qobject_cast<QWidget*>(window);
    if (!w)
        return nullptr;
    QWidget* base = formsBase(w);
    return base ? base : w;
}

// Moving between widget and screen coordinates is a shift, so mapping the corner is enough and the
// size stays. With the window's origin at (100, 50) on the screen, (10, 20, 30, 40) becomes (110,
// 70, 30, 40). The window must not be null.
QRectF convertBaseRectToScreen(const QWidget* window, const QRectF& rect) {
    return QRectF(window->mapToGlobal(rect.topLeft()), rect.size());
}

QRectF convertScreenRectToBase(const QWidget* window, const QRectF& rect) {
    return QRectF(window->mapFromGlobal(rect.topLeft()), rect.size());
}

QPointF GlueGetMousePos(const QWidget* window) {
    if (!window)
        return QPointF(QCursor::pos());
    const QPointF inWindow = window->mapFromGlobal(QPointF(QCursor::pos()));
    const QWidget* form = formsBase(window);
    // mapFrom needs an ancestor of the form, hence the test; for a form elsewhere, or none, the
    // position stays in window coordinates. Without a window the function has already returned
    // screen coordinates.
    return form && window->isAncestorOf(form) ? form->mapFrom(window, inWindow) : inWindow;
}

// ---- Menus ---------------------------------------------------------------------------------------------

namespace {
std::function<void(int)>& menuCommandHandler() {
    static std::function<void(int)> handler;
    return handler;
}
} // namespace

void SetMenuCommandHandler(std::function<void(int tag)> handler) {
    menuCommandHandler() = std::move(handler);
}

int menuItemTag(const QAction* item) {
    // A missing item, an item without data and data that is no number all give 0, so a tag of 0
    // cannot be told from no tag.
    return item ? item->data().toInt() : 0;
}

void setMenuItemTag(QAction* item, int tag) {
    if (item)
        item->setData(tag);
}

QAction* addItemWithTitle(QMenu* menu, const QString& title, int tag) {
    QAction* item = menu->addAction(title);
    setMenuItemTag(item, tag);
    // Handler and tag are both looked up when the item is triggered, so changes made after the
    // item was created take effect. While no handler is set, the command does nothing.
    QObject::connect(item, &QAction::triggered, item, [item] {
        if (const auto& handler = menuCommandHandler())
            handler(menuItemTag(item));
    });
    return item;
}

// An entry counts as a separator when its text is empty, whatever its kind; the index is the
// position in the menu's list of actions.
int indexOfFirstSeparator(const QMenu* menu) {
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i]->text().isEmpty())
            return int(i);
    return -1;
}

QAction* findItemWithTag(const QMenu* menu, int tag) {
    if (!menu)
        return nullptr;
    // Depth first: an item is tested before its submenu, and that submenu before the next item, so
    // with duplicate tags the first one in this order wins. An item without a submenu passes null,
    // which ends the recursion.
    for (QAction* item : menu->actions()) {
        if (menuItemTag(item) == tag)
            return item;
        if (QAction* inside = findItemWithTag(item->menu(), tag))
            return inside;
    }
    return nullptr;
}

// ---- Geometry in the log -----------------------------------------------------------------------------

void printNSPoint(const QPointF& point) {
    ConsoleLog(QString::asprintf("%3.2f %3.2f", point.x(), point.y()));
}

void printNSRect(const QRectF& rect) {
    ConsoleLog(
        QString::asprintf("(%3.2f, %3.2f, %3.2f, %3.2f)", rect.x(), rect.y(), rect.width(), rect.height()));
}

void print3DTransform(const QMatrix4x4& m) {
    // Row by row in the row-vector layout (the translation in the last row).
    double e[16];
    // QMatrix4x4 takes (row, column) and keeps the translation in its last column, so the indexes
    // are swapped: m(0, 3), the x translation, lands in e[12].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            e[r * 4 + c] = m(c, r);
    ConsoleLog(
        QString::asprintf("\n\t\t  %3.3f \t%3.3f \t%3.3f \t%3.3f;\n \t\t  %3.3f \t%3.3f \t%3.3f \t%3.3f;\n "
                          "\t\t  %3.3f \t%3.3f \t%3.3f \t%3.3f;\n \t\t  %3.3f \t%3.3f \t%3.3f \t%3.3f",
                          e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12],
                          e[13], e[14], e[15]));
}

void printLayerInfo(const QWidget* view) {
    if (!view)
        return;
    const QRectF frame(view->geometry());
    const QRectF bounds(view->rect());
    // The centre is taken from the floating-point rectangle, since QRect::center() rounds: a
    // geometry of (10, 20, 100, 60) gives (60, 50). The anchor is logged as a constant 0.5, 0.5,
    // which for that view is the point (50, 30) of its bounds.
    const QPointF position = frame.center();
    ConsoleLog(QStringLiteral("*** Info for %1 ***").arg(view->objectName()));
    ConsoleLog(QString::asprintf("Frame: %3.2f, %3.2f, %3.2f, %3.2f", frame.x(), frame.y(), frame.width(),
                                 frame.height()));
    ConsoleLog(QString::asprintf("Position: %3.2f, %3.2f", position.x(), position.y()));
    ConsoleLog(QString::asprintf("Bounds: %3.2f, %3.2f, %3.2f, %3.2f", bounds.x(), bounds.y(), bounds.width(),
                                 bounds.height()));
    ConsoleLog(QString::asprintf("AnchorPoint: %3.2f, %3.2f -> %3.2f %3.2f\n\n\n", 0.5, 0.5,
                                 0.5 * bounds.width(), 0.5 * bounds.height()));
}
