#pragma once

// The window side of invalidation: finds a window's form view and marks it for display or scrolls it.

#include "printing/engine/Invalidation.h"

class QWidget;

class QtFormViewService : public FormViewService {
public:
    void update(TFWindowRef window) override;
    void update(TFWindowRef window, const QRectF& rect) override;
    bool scroll(TFWindowRef window, const QRectF& rect, double dx, double dy) override;

    // The form view of a window (a widget whose formsBase answers one, or a form-view owner); nullptr when
    // it has none.
    static QWidget* formViewOf(TFWindowRef window);
};

// Registers the form-view service for the program's life.
void InstallDrawingUI();
