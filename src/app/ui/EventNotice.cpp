/*
 * Shows short-lived windows that take neither focus nor mouse input, and passes alerts on to the
 * desktop. One notice is tracked through a shared guarded pointer; showing another reuses or
 * replaces it, then restarts the fade whose end closes and so deletes it. A flip photographs both
 * windows, hides them by opacity and turns the pictures in two halves on one animation, revealing
 * the second window when the last half ends. Painting just reads the opacity, angle and scale that
 * the animations store.
 */
#include "app/ui/EventNotice.h"

#include "core/ui/ViewExtensions.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <numbers>

namespace {

constexpr int kFadeMs = 2000;
constexpr double kPlateGrowth = 1.1;
constexpr double kCornerRadius = 12;

// The guarded pointer turns null when the notice is deleted, so a closed notice is never handed
// out after its deletion.
QPointer<TFEventWindowController>& currentNotice() {
    static QPointer<TFEventWindowController> notice;
    return notice;
}

// Sizing and painting both take this font; a change in one place alone would make the text outgrow
// its plate.
QFont noticeFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(48);
    return font;
}

// May answer null when no main window is visible and no window is active, so callers must check.
QWidget* mainWindowOf() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QMainWindow"))
            return w;
    return QApplication::activeWindow();
}

} // namespace

// ---- Event notice

TFEventWindowController::TFEventWindowController()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("TFEventWindow"));
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kFadeMs);
    animation_->setStartValue(1.0);
    animation_->setEndValue(0.0);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = v.toDouble();
        update();
    });
    // Only a fade that ran to its end closes the notice.
    connect(animation_, &QVariantAnimation::finished, this, [this] { close(); });
}

TFEventWindowController* TFEventWindowController::current() {
    return currentNotice().data();
}

TFEventWindowController* TFEventWindowController::showEventWindow(const QVariantMap& params) {
    const QString text = params.value(kEventTextKey).toString();
    // A missing or foreign value under the key gives null, which leads to the notice centred on
    // the screen.
    auto* target = qobject_cast<QWidget*>(params.value(kEventTargetWindow).value<QObject*>());
    TFEventWindowController* notice = currentNotice();
    // A window inside the main window's area is not a window of the screen: the notice lies over it as
    // a see-through child, in its coordinates.
    if (target && !target->isWindow()) {
        if (!notice) {
            notice = new TFEventWindowController;
            currentNotice() = notice;
        }
        // Changing the parent hides the widget and replaces its window flags, hence the show()
        // below even for a notice already visible.
        notice->setParent(target, Qt::Widget);
        notice->setGeometry(target->rect());
        notice->text_ = text;
        notice->raise();
        notice->show();
        notice->doAnimation();
        return notice;
    }
    if (notice && notice->parentWidget()) {
        // One lying over a window of the area goes; the new one lies over the screen.
        notice->close();
        // close() deletes later, from the event loop; clearing the local pointer makes the branch
        // below build a new notice at once.
        notice = nullptr;
    }
    if (notice) {
        // A notice still showing takes the new text and the main window's place.
        notice->text_ = text;
        if (QWidget* main = mainWindowOf())
            notice->setGeometry(main->frameGeometry());
    } else {
        notice = new TFEventWindowController;
        currentNotice() = notice;
        notice->text_ = text;
        if (target) {
            notice->setGeometry(target->frameGeometry());
        } else {
            const QFontMetricsF metrics(noticeFont());
            // A text measuring 300 by 60 gives 330 by 66 for the plate and a window of 370 by 106.
            const QSize size = (metrics.boundingRect(text).size() * kPlateGrowth).toSize() + QSize(40, 40);
            const QScreen* screen = QGuiApplication::primaryScreen();
            const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
            notice->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area));
        }
    }
    notice->show();
    notice->doAnimation();
    return notice;
}

void TFEventWindowController::doAnimation() {
    // start() does nothing on a running animation, so a reused notice must stop first to get its
    // full two seconds again. Stopping midway does not emit finished, so the notice stays open.
    animation_->stop();
    opacity_ = 1.0;
    animation_->start();
    update();
}

// Measures with line breaks counted and centres the result in the widget, so the text follows each
// change of geometry.
QRectF TFEventWindowController::textRect() const {
    const QFontMetricsF metrics(noticeFont());
    QRectF r(QPointF(0, 0), metrics.size(0, text_));
    r.moveCenter(QRectF(rect()).center());
    return r;
}

QRectF TFEventWindowController::plateRect() const {
    const QRectF text = textRect();
    // A text of 200 by 50 gets a plate of 220 by 55, reaching 10 beyond it left and right and 2.5
    // above and below.
    QRectF plate(QPointF(0, 0), text.size() * kPlateGrowth);
    plate.moveCenter(text.center());
    return plate;
}

void TFEventWindowController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Multiplies the alpha of everything drawn below: the plate's 51 of 255 is 20% at the start
    // and 10% when the fade is at 0.5.
    p.setOpacity(opacity_);
    QPainterPath plate;
    plate.addRoundedRect(plateRect(), kCornerRadius, kCornerRadius);
    p.fillPath(plate, QColor(0, 0, 0, 51));
    p.setFont(noticeFont());
    const QRectF text = textRect();
    p.setPen(QColor(0, 0, 0, 178)); // the shadow
    p.drawText(text.translated(1, 2), Qt::AlignCenter, text_);
    p.setPen(Qt::white);
    p.drawText(text, Qt::AlignCenter, text_);
}

// ---- Window flip

TFFlipWindowController* TFFlipWindowController::flipFrom(QWidget* from, QWidget* to, bool slow) {
    // Both must be distinct top-level windows, because the flip works through their window opacity
    // and screen geometry.
    if (!from || !to || from == to || !from->isWindow() || !to->isWindow())
        return nullptr;
    return new TFFlipWindowController(from, to, slow);
}

TFFlipWindowController::TFFlipWindowController(QWidget* from, QWidget* to, bool slow)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus),
      from_(from), to_(to), slow_(slow) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TFFlipWindow"));
    // The to-window waits unseen in the from-window's place.
    to->setWindowOpacity(0.0);
    to->setGeometry(from->geometry());
    // The margin leaves room around the frame for the turning picture: a frame at 100,100 of 800
    // by 600 gives a window at 60,60 of 880 by 680. paintEvent takes the same margin off again.
    setGeometry(from->frameGeometry().adjusted(-kMargin, -kMargin, kMargin, kMargin));
    fromPicture_ = from->grab();
    // Taken after setGeometry, so the second picture has the first window's size.
    toPicture_ = to->grab();
    show();
    // Hidden only after the flip window is shown, so that the picture is there to take its place.
    from->setWindowOpacity(0.0);
    QPointer<QWidget> closing(from);
    // Closing waits for the event loop, and the guard covers a window deleted before then.
    QTimer::singleShot(0, this, [closing] {
        if (closing)
            closing->close();
    });
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        const double pi2 = std::numbers::pi / 2;
        // The first half turns from 0 to a quarter turn while shrinking to 0.7; the second comes
        // from minus a quarter turn back to 0 while growing to 1. At t = 0.5 the angle is 45
        // degrees either way and the scale 0.85.
        angle_ = second_ ? -pi2 * (1 - t) : pi2 * t;
        scale_ = second_ ? 0.7 + 0.3 * t : 1.0 - 0.3 * t;
        update();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] { halfEnded(); });
    runHalf(false);
}

void TFFlipWindowController::runHalf(bool second) {
    // Set before start(), because the value handler reads it to choose the formula. The first half
    // speeds up and the second slows down, so the motion runs on through the middle.
    second_ = second;
    animation_->stop();
    animation_->setDuration(slow_ ? kSlowHalfMs : kHalfMs);
    animation_->setEasingCurve(second ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
    animation_->start();
}

void TFFlipWindowController::halfEnded() {
    if (!second_) {
        // The picture changes windows at once, edge on.
        runHalf(true);
        return;
    }
    // The target may have been deleted during the turn; the flip then just ends.
    if (to_) {
        to_->setWindowOpacity(1.0);
        to_->show();
        to_->raise();
    }
    slow_ = false;
    setWindowOpacity(0.0);
    // The picture is already invisible; the close comes from the event loop, once the animation's
    // signal has returned.
    QTimer::singleShot(0, this, [this] { close(); });
}

void TFFlipWindowController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    paintTurnedPicture(p, area, second_ ? toPicture_ : fromPicture_, angle_, scale_);
}

void ShowAlertWithParams(const QVariantMap& params) {
    const QString text = params.value(kEventTextKey).toString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        // The argument types and their order must match the service's Notify signature. The id 0
        // asks for a new notification, and -1 leaves the display time to the service.
        call << QStringLiteral("Tallyfold") << uint(0) << QString() << QStringLiteral("Tallyfold Message")
             << text << QStringList() << QVariantMap() << int(-1);
        // Neither waits for nor reads the reply, so a slow or failing service does not hold up the
        // notice window.
        bus.asyncCall(call);
    }
    TFEventWindowController::showEventWindow(params);
}
