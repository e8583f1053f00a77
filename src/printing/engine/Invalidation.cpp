/*
 * Passes redraw and scroll requests for form windows to one registered service. Without a service,
 * or with a null window, requests are dropped silently.
 */
#include "printing/engine/Invalidation.h"

#include <cmath>

namespace {

FormViewService*& registered() {
    static FormViewService* service = nullptr;
    return service;
}

} // namespace

FormViewService* SetFormViewService(FormViewService* service) {
    // registered() answers a reference, so the old pointer must be copied before it is
    // overwritten.
    FormViewService* previous = registered();
    registered() = service;
    return previous;
}

FormViewService* CurrentFormViewService() {
    return registered();
}

void CQ_Invalidate(TFWindowRef window) {
    if (FormViewService* service = registered(); service && window)
        service->update(window);
}

void CQ_InvalidateRect(TFWindowRef window, const QRectF& rect) {
    if (FormViewService* service = registered(); service && window)
        service->update(window, rect);
}

void CQ_Scroll(TFWindowRef window, const QRectF& rect, double dx, double dy, bool invalidateExposed) {
    FormViewService* service = registered();
    if (!service || !window)
        return;
    if (!service->scroll(window, rect, dx, dy))
        service->update(window, rect);
    if (!invalidateExposed)
        return;
    // The strip lies on the side the content moved away from: for y 0, height 100 and dy -20 it
    // starts at 80 and is 20 high; for dy 20 it starts at 0.
    if (dy != 0)
        service->update(window, QRectF(rect.x(), dy < 0 ? rect.y() + rect.height() + dy : rect.y(),
                                       rect.width(), std::fabs(dy)));
    if (dx != 0)
        service->update(window, QRectF(dx < 0 ? rect.x() + rect.width() + dx : rect.x(), rect.y(),
                                       std::fabs(dx), rect.height()));
}
