/*
 * Implements the glue's windowing interface over Qt widgets and registers it, together with the
 * other window services, at start-up. Stacking order comes from two sources: front_, a
 * latest-first list of top-level windows fed by an application-wide event filter and by the
 * ordering calls, and the company area's own order for the windows framed inside the main window.
 * windowsFrontToBack merges the two. Handles are turned into widgets by widgetOf, whose null
 * result makes the showing, hiding and titling calls do nothing.
 */
#include "kit/QtWindowGlue.h"

#include "app/document/WinGlue.h"
#include "kit/CompanyWindowArea.h"
#include "kit/DialogPlacement.h"
#include "kit/KeyWindowActivation.h"
#include "kit/ListWindowServices.h"
#include "kit/TFWindowController.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// A top-level window, or a company window framed inside the main window.
QWidget* widgetOf(TFWindowRef window) {
    // The cast gives null for a null handle or an object that is no widget. A plain child control
    // is refused too, so a stray handle cannot hide or retitle part of a window.
    auto* widget = qobject_cast<QWidget*>(window);
    return widget && (widget->isWindow() || CompanyWindowArea::subWindowOf(widget)) ? widget : nullptr;
}

class QtGlueWindowing : public QObject, public GlueWindowing {
public:
    // Installed on the application object, the filter sees the events of all widgets, so the
    // QApplication must exist before this object is made.
    QtGlueWindowing() { qApp->installEventFilter(this); }

    QList<TFWindowRef> windowsFrontToBack() const override {
        QList<TFWindowRef> windows;
        // The windows inside the main window stand where it stands, in the area's own stacking order.
        const QMdiArea* area = CompanyWindowArea::area();
        const QWidget* main = area ? area->window() : nullptr;
        // Adds a window once, and puts the hosted windows directly before the main window. With
        // front_ holding a dialog and then the main window, and A and B hosted, the list becomes
        // dialog, A, B, main.
        const auto add = [&windows, main](QWidget* w) {
            if (windows.contains(w))
                return;
            if (w == main)
                for (QWidget* hosted : CompanyWindowArea::frontToBack())
                    windows << hosted;
            windows << w;
        };
        // An entry may have been destroyed, or framed inside the main window since it was
        // recorded, so both are checked again here.
        for (const QPointer<QWidget>& w : front_)
            if (w && w->isWindow())
                add(w.data());
        // Windows never brought forward follow, in no particular order.
        for (QWidget* w : QApplication::topLevelWidgets())
            add(w);
        return windows;
    }
    bool isVisible(TFWindowRef window) const override {
        QWidget* w = widgetOf(window);
        // Qt still reports a minimized window as visible, hence the separate test.
        return w && w->isVisible() && !CompanyWindowArea::isMinimized(w);
    }
    bool isMiniaturized(TFWindowRef window) const override {
        QWidget* w = widgetOf(window);
        // An ordered-out window is not in the dock, whatever its state.
        return w && w->isVisible() && CompanyWindowArea::isMinimized(w);
    }
    bool isKeyWindow(TFWindowRef window) const override {
        return CompanyWindowArea::isActive(widgetOf(window));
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
            CompanyWindowArea::show(w, false);
            // Hosted windows take their order from the area and stay out of front_. Recording the
            // window here also covers one already on screen, for which Qt sends no new Show event.
            if (w->isWindow())
                bringForward(w);
        }
    }
    void makeKeyAndOrderFront(TFWindowRef window) override {
        if (QWidget* w = widgetOf(window)) {
            CompanyWindowArea::show(w, true);
            if (w->isWindow())
                bringForward(w);
        }
    }
    void miniaturize(TFWindowRef window) override {
        if (QWidget* w = widgetOf(window))
            CompanyWindowArea::minimize(w);
    }
    void deminiaturize(TFWindowRef window) override {
        if (QWidget* w = widgetOf(window))
            CompanyWindowArea::restore(w);
    }
    void zoom(TFWindowRef window) override {
        if (QWidget* w = widgetOf(window))
            CompanyWindowArea::maximize(w);
    }
    QRect frame(TFWindowRef window) const override { return CompanyWindowArea::frame(widgetOf(window)); }
    void setFrame(TFWindowRef window, const QRect& frame) override {
        CompanyWindowArea::setFrame(widgetOf(window), frame);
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
    QRect placementFrame(TFWindowRef window) const override {
        const QRect room = CompanyWindowArea::placementRoom(widgetOf(window));
        // Without a valid room from the area, placement falls back to the primary screen, and to
        // an empty rectangle when there is no screen at all.
        return room.isValid() ? room : mainScreenVisibleFrame();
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
            // Child widgets receive these events as well; they must not enter the window order.
            if (w && w->isWindow())
                bringForward(w);
        }
        // The filter just watches: returning false lets the event go on to its receiver.
        return false;
    }

private:
    void bringForward(QWidget* w) {
        // Dropping destroyed entries along with the old position keeps the list short and free of
        // duplicates: {A, B, null} becomes {B, A} when B comes forward.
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
    // Set before the calls below, so a nested call returns at once.
    installed = true;
    // Static, so the address given to the glue stays valid after this function returns, and local,
    // so it is constructed on the first call and not before main.
    static QtGlueWindowing windowing;
    SetGlueWindowing(&windowing);
    TFWindowController::registerClass();
    InitWindows();
    InstallGlueKeyWindowActivation();
    InstallDialogPlacement();
    InstallListWindowServices();
}
