#pragma once

// Asking a form window's view to be redrawn or scrolled. The window is the platform window; the view that
// draws its form is found and marked by a service the window side registers at start-up (tests register a
// recording one). Drawing happens only in paint events, so code that used to draw at once invalidates.

#include "core/base/AlertService.h"

#include <QRectF>

class FormViewService {
public:
    virtual ~FormViewService() = default;
    // Marks the whole form view of the window for display.
    virtual void update(TFWindowRef window) = 0;
    // Marks that rectangle of the form view for display.
    virtual void update(TFWindowRef window, const QRectF& rect) = 0;
    // Moves what the rectangle of a visible form view shows by (dx, dy); false, with nothing moved, when the
    // view is hidden or there is none.
    virtual bool scroll(TFWindowRef window, const QRectF& rect, double dx, double dy) = 0;
};

// Registers the service (not owned) and answers the previous one; nullptr: none, and nothing is marked.
FormViewService* SetFormViewService(FormViewService* service);
FormViewService* CurrentFormViewService();

// A nil window is ignored by all three.
void CQ_Invalidate(TFWindowRef window);
void CQ_InvalidateRect(TFWindowRef window, const QRectF& rect);
// Scrolls a visible view's rectangle, else marks the rectangle; with invalidateExposed the strips the move
// uncovers are marked as well.
void CQ_Scroll(TFWindowRef window, const QRectF& rect, double dx, double dy, bool invalidateExposed);
