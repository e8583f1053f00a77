#pragma once

// The drawing focus. Drawing happens only while something paints (a form view's paint event, a printed
// page, an image): whoever paints pushes a context with a DrawFocusScope, and every drawing call of the
// layer draws into the context on top. With none, drawing calls draw nothing; measuring still works.

#include <QColor>
#include <QPainter>

class QObject;

struct DrawContext {
    QPainter* painter = nullptr;
    const QObject* view = nullptr; // the view or page painted; may be nullptr
    // The current colours, black until set.
    QColor fillColor = QColor(Qt::black);
    QColor strokeColor = QColor(Qt::black);
    // The current default line width of lines drawn through DrawLineFromTo.
    double lineWidth = 1.0;
};

// Gives the painter the drawing focus for the scope's life. The painter's state is saved on entry and
// restored on exit, so what the layer sets (compositing, clipping) does not outlive the scope.
class DrawFocusScope {
public:
    explicit DrawFocusScope(QPainter& painter, const QObject* view = nullptr);
    ~DrawFocusScope();
    DrawFocusScope(const DrawFocusScope&) = delete;
    DrawFocusScope& operator=(const DrawFocusScope&) = delete;

private:
    QPainter* painter_;
};

// The context that has the drawing focus; nullptr when nothing is painting.
DrawContext* CurrentDrawContext();
// True when the view's context is the one on top.
bool isFocusedView(const QObject* view);
