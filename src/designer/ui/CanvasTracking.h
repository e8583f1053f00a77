#pragma once

// The state of the canvas's one mouse operation between press and release.

#include "designer/CanvasRules.h"
#include "designer/ui/CanvasView.h"

#include <QCursor>

namespace designer {

const QCursor& ResizeCursor(KnobCursor kind);

struct SKTGraphicView::Tracking {
    enum class Kind { None, Move, Knob, Rubberband, Create, PullGuide, Guide, Swallow };
    Kind kind = Kind::None;
    // Move
    std::vector<SKTGraphic*> moving;
    SKTGraphic* reference = nullptr; // the last graphic looked at: smart guides are its
    SKTGraphic* clicked = nullptr;
    bool shiftAtPress = false;
    QPointF start, offset, last;
    QSizeF size;
    bool started = false, moved = false, echo = false;
    AxisLock lock;
    // Knob
    int knob = 0;
    SKTGraphic* graphic = nullptr;
    QRectF before;
    // Rubber band
    QPointF origin;
    // Guides
    size_t guide = 0;
    bool fromHorizontalRuler = false;
};

} // namespace designer
