#include "kit/WindowZoom.h"

#include "kit/CompanyWindowArea.h"
#include "kit/ToolbarWindow.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <utility>

QRect StandardWindowFrame(QWidget* window) {
    if (!window)
        return {};
    if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(window)) {
        // A sub-window's frame is in the area's viewport.
        QWidget* viewport = sub->mdiArea() ? sub->mdiArea()->viewport() : nullptr;
        if (!viewport)
            return CompanyWindowArea::frame(window);
        const QRect room(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        return NorvaneToolbarController::handleToolbarForWindow(sub, room).translated(-room.topLeft());
    }
    const QScreen* screen = window->screen();
    if (!screen)
        return CompanyWindowArea::frame(window);
    const QRect clear = NorvaneToolbarController::handleToolbarForWindow(window, screen->availableGeometry());
    // The screen's room holds the title bar and edges too; the frame kept is inside them.
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return clear.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                          inner.right() - outer.right(), inner.bottom() - outer.bottom());
}

WindowZoomer::WindowZoomer(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    watchSubWindow();
}

void WindowZoomer::watchSubWindow() {
    QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(window_);
    if (sub && watchedFrame_ != sub) {
        sub->installEventFilter(this);
        watchedFrame_ = sub;
    }
}

void WindowZoomer::zoom() {
    if (!window_)
        return;
    const QRect standard = StandardWindowFrame(window_);
    if (CompanyWindowArea::frame(window_) == standard && unzoomed_.isValid()) {
        CompanyWindowArea::setFrame(window_, std::exchange(unzoomed_, QRect()));
        return;
    }
    unzoomed_ = CompanyWindowArea::frame(window_);
    CompanyWindowArea::setFrame(window_, standard);
}

bool WindowZoomer::eventFilter(QObject* watched, QEvent* event) {
    // The sub-window comes once the window is shown in the area: watch its maximize too.
    if (watched == window_ && event->type() == QEvent::Show)
        watchSubWindow();
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool mine = widget && (watched == window_ || watched == watchedFrame_);
    if (!mine || event->type() != QEvent::WindowStateChange)
        return QObject::eventFilter(watched, event);
    // A sub-window never lays itself out maximized: doing so hides and shows it again, which moves the
    // keyboard out of the field being edited and back. Its state is put back at once and the zoom follows.
    // One coming back from minimized is laid out by its sub-window first, as before.
    if (watched == watchedFrame_) {
        if (restoring_)
            return true;
        const Qt::WindowStates was = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const bool fromPlain = !(was & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        if (widget->isMaximized() && fromPlain) {
            restoring_ = true;
            widget->setWindowState(widget->windowState() & ~Qt::WindowMaximized);
            restoring_ = false;
            queueZoom(nullptr);
            return true;
        }
    }
    if (widget->isMaximized())
        queueZoom(widget);
    return QObject::eventFilter(watched, event);
}

void WindowZoomer::queueZoom(QWidget* maximized) {
    if (queued_)
        return;
    queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, maximized = QPointer<QWidget>(maximized), wasMaximized = maximized != nullptr] {
            queued_ = false;
            if (wasMaximized) {
                if (!maximized || !maximized->isMaximized())
                    return;
                maximized->showNormal();
            }
            zoom();
        },
        Qt::QueuedConnection);
}
