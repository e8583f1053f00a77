#pragma once

// The one cursor manager of the process: owns the cursor shapes, sets the current one on a window's form
// view, and remembers the screen area in which the cursor set last stays right, so that a mouse move inside
// it costs nothing. Windows say which cursor belongs where through window messages 14 and 15.

#include "core/base/AlertService.h"

#include <QCursor>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <map>

// Cursor ids.
enum StdCursorIDType : uint16_t {
    kArrowCursor = 1,
    kZoomCursor = 2,
    kMSizingCursor = 3,
    kSortCursor = 4,
    kResizeLeftCursor = 5,
    kArrowCursor2 = 6,
    kCheckMarkCursor = 7,
};

class GCursor {
public:
    static GCursor& sharedGCursor();

    // Sets the cursor of the id on the window's form view; an id not in the table gives the arrow.
    void setCursor(TFWindowRef window, uint16_t cursorID);
    // Forgets the valid rectangle, so that the next mouse move sets the cursor again.
    void noRegion();
    // Recomputes the valid rectangle for the mouse's position in the window.
    void newRegion(TFWindowRef window);
    // Asks the window (message 15) for the area in which its cursor for the point stays right, then has it
    // set the cursor (message 14; the arrow when it does not).
    void setupRegion(TFWindowRef window, const QPointF& formViewPoint);
    // A mouse move at a form-view point: false, nothing asked, while the point stays inside the valid
    // rectangle; otherwise setupRegion and true.
    bool mouseMove(TFWindowRef window, const QPointF& formViewPoint);

    const std::map<uint16_t, QCursor>& cursors() const { return cursors_; }
    void setCursors(std::map<uint16_t, QCursor> cursors) { cursors_ = std::move(cursors); }
    const QCursor& cursor() const { return cursor_; }
    uint16_t cursorID() const { return cursorID_; }
    // In top-left global screen coordinates; empty when not computed.
    const QRectF& validRgn() const { return validRgn_; }
    void setValidRgn(const QRectF& rect) { validRgn_ = rect; }

private:
    GCursor();

    std::map<uint16_t, QCursor> cursors_;
    QCursor cursor_;
    uint16_t cursorID_ = kArrowCursor;
    QRectF validRgn_;
};
