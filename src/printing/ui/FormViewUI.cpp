/*
 * Resolves a window reference to its form view and passes repaints and scrolls on to it; a window
 * without such a view is skipped.
 */
#include "printing/ui/FormViewUI.h"

#include "core/ui/ViewExtensions.h"

#include <QWidget>

#include <cmath>

QWidget* QtFormViewService::formViewOf(TFWindowRef window) {
    if (const auto* widget = qobject_cast<const QWidget*>(window))
        return formsBase(widget);
    // Reached only when the window is not a widget; a widget's answer, even nullptr, is final
    // above.
    if (const auto* owner = dynamic_cast<const FormsBaseOwner*>(window))
        return owner->formsBase();
    return nullptr;
}

void QtFormViewService::update(TFWindowRef window) {
    if (QWidget* view = formViewOf(window))
        view->update();
}

void QtFormViewService::update(TFWindowRef window, const QRectF& rect) {
    // Rounds outward, so a partly covered edge pixel is repainted too.
    if (QWidget* view = formViewOf(window))
        view->update(rect.toAlignedRect());
}

bool QtFormViewService::scroll(TFWindowRef window, const QRectF& rect, double dx, double dy) {
    QWidget* view = formViewOf(window);
    if (!view || !view->isVisible())
        return false;
    view->scroll(int(std::lround(dx)), int(std::lround(dy)), rect.toAlignedRect());
    return true;
}

void InstallDrawingUI() {
    static QtFormViewService service;
    SetFormViewService(&service);
}
