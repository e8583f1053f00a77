/*
 * Turns Qt's activation events for top-level windows into calls to the windows' own activate
 * handlers. An application-wide filter picks the window concerned, taking the active sub-window's
 * widget when the main window is activated. GlueKeyWindowChanged then compares it with the one
 * shared key window and notifies both sides only on a change.
 */
#include "kit/KeyWindowActivation.h"

#include "app/document/WinGlue.h"
#include "kit/CompanyWindowArea.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace {

// The pointer is weak, so a key window that is destroyed reads as null here and gets no resign
// call.
QPointer<QWidget>& keyWindow() {
    static QPointer<QWidget> window;
    return window;
}

void tellActivation(QWidget* window, bool active) {
    if (!window || !IsWindow(window))
        return;
    if (const TFActivateProc handler = GetActivateHandlerProc(window))
        handler(window, active);
}

// The glue window inside the main window that has the keyboard when the main window has it.
QWidget* areaKeyWindow() {
    const QMdiArea* area = CompanyWindowArea::area();
    const QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    return sub ? sub->widget() : nullptr;
}

// Top-level windows: a glue window of its own, or the main window standing for its active sub-window.
class ActivationFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowActivate && type != QEvent::WindowDeactivate)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow())
            return false;
        const QMdiArea* area = CompanyWindowArea::area();
        const bool isMain = area && area->window() == w;
        if (!isMain && !IsWindow(w))
            return false;
        if (type == QEvent::WindowActivate) {
            // With no active sub-window this passes null, and the previous key window simply
            // resigns.
            GlueKeyWindowChanged(isMain ? areaKeyWindow() : w);
        } else if (QWidget* key = keyWindow(); key && (key == w || (isMain && key->window() == w))) {
            GlueKeyWindowChanged(nullptr);
        }
        return false;
    }
};

} // namespace

void GlueKeyWindowChanged(QWidget* window) {
    if (window == keyWindow())
        return;
    const QPointer<QWidget> old = keyWindow();
    // Stored before either handler runs, so a handler calling GlueKeyWindow already gets the new
    // window.
    keyWindow() = window;
    tellActivation(old, false);
    tellActivation(window, true);
}

QWidget* GlueKeyWindow() {
    return keyWindow();
}

void InstallGlueKeyWindowActivation() {
    static bool installed = false;
    // Without an application the flag stays false, so a later call can still install the filter.
    if (installed || !qApp)
        return;
    installed = true;
    static ActivationFilter filter;
    qApp->installEventFilter(&filter);
}
