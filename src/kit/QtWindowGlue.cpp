#include "kit/QtWindowGlue.h"

#include "app/WinGlue.h"
#include "kit/TFWindowController.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

QWidget* widgetOf(TFWindowRef window) {
    auto* widget = qobject_cast<QWidget*>(window);
    return widget && widget->isWindow() ? widget : nullptr;
}

class QtGlueWindowing : public QObject, public GlueWindowing {
public:
    QtGlueWindowing() { qApp->installEventFilter(this); }

    QList<TFWindowRef> windowsFrontToBack() const override {
        QList<TFWindowRef> windows;
        for (const QPointer<QWidget>& w : front_)
            if (w && w->isWindow())
                windows << w.data();
        // Windows never brought forward follow, in no particular order.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!windows.contains(w))
                windows << w;
        return windows;
    }
    bool isVisible(TFWindowRef window) const override {
        QWidget* w = widgetOf(window);
        return w && w->isVisible() && !w->isMinimized();
    }
    bool isMiniaturized(TFWindowRef window) const override {
        QWidget* w = widgetOf(window);
        // An ordered-out window is not in the dock, whatever its state.
        return w && w->isVisible() && w->isMinimized();
    }
    bool isKeyWindow(TFWindowRef window) const override {
        QWidget* w = widgetOf(window);
        return w && QApplication::activeWindow() == w;
    }
    bool isApplicationActive() const override {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    }
    void orderOut(TFWindowRef window) override {
        if (QWidget* w = widgetOf(window))
            w->hide();
    }
    void orderFront(TFWindowRef window) override {
        if (QWidget* w = widgetOf(window)) {
            w->show();
            w->raise();
            bringForward(w);
        }
    }
    void makeKeyAndOrderFront(TFWindowRef window) override {
        if (QWidget* w = widgetOf(window)) {
            orderFront(w);
            w->activateWindow();
        }
    }
    void miniaturize(TFWindowRef window) override {
        if (QWidget* w = widgetOf(window))
            w->showMinimized();
    }
    void deminiaturize(TFWindowRef window) override {
        if (QWidget* w = widgetOf(window)) {
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->show();
        }
    }
    void zoom(TFWindowRef window) override {
        if (QWidget* w = widgetOf(window))
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
    }
    QRect frame(TFWindowRef window) const override {
        QWidget* w = widgetOf(window);
        return w ? w->geometry() : QRect();
    }
    void setFrame(TFWindowRef window, const QRect& frame) override {
        if (QWidget* w = widgetOf(window))
            w->setGeometry(frame);
    }
    void setFrameAutosaveName(TFWindowRef window, const QString& name) override {
        if (TFWindowController* controller = TFWindowController::controllerOf(window))
            controller->setFrameAutosaveName(name);
    }
    void setTitle(TFWindowRef window, const QString& title) override {
        if (QWidget* w = widgetOf(window))
            w->setWindowTitle(title);
    }
    QRect mainScreenVisibleFrame() const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    }
    QList<QRect> screenFrames(bool visibleOnly) const override {
        QList<QRect> frames;
        for (const QScreen* screen : QGuiApplication::screens())
            frames << (visibleOnly ? screen->availableGeometry() : screen->geometry());
        return frames;
    }
    WindowControllerInfo* controllerOf(TFWindowRef window) const override {
        return TFWindowController::controllerOf(window);
    }
    void clearDelegate(TFWindowRef window) override {
        if (TFWindowController* controller = TFWindowController::controllerOf(window))
            controller->clearWindowDelegate();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::WindowActivate) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->isWindow())
                bringForward(w);
        }
        return false;
    }

private:
    void bringForward(QWidget* w) {
        std::erase_if(front_, [w](const QPointer<QWidget>& p) { return !p || p == w; });
        front_.insert(front_.begin(), w);
    }

    std::vector<QPointer<QWidget>> front_;
};

} // namespace

void InstallWindowGlueUI() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    static QtGlueWindowing windowing;
    SetGlueWindowing(&windowing);
    TFWindowController::registerClass();
    InitWindows();
}
