/*
 * Keeps a table from cursor id to shape, filled in the constructor, and lets the window decide
 * which shape belongs under the mouse. A move is tested against the remembered rectangle first;
 * outside it, setupRegion sends the window two messages and sets the arrow itself when the second
 * goes unanswered.
 */
#include "forms/GCursor.h"

#include "forms/FormWindowHost.h"

#include <QPixmap>

namespace {

QCursor picture(const char* name, int hotX, int hotY) {
    const QPixmap pixmap(QStringLiteral(":/bundle/%1.png").arg(QLatin1String(name)));
    // A picture that cannot be loaded gives the arrow, so the table entry still holds a visible
    // shape.
    if (pixmap.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(pixmap, hotX, hotY);
}

} // namespace

GCursor& GCursor::sharedGCursor() {
    static GCursor shared;
    return shared;
}

GCursor::GCursor() : cursor_(Qt::ArrowCursor) {
    cursors_.emplace(kArrowCursor, QCursor(Qt::ArrowCursor));
    cursors_.emplace(kZoomCursor, picture("ZoomCursor", 11, 9));
    cursors_.emplace(kMSizingCursor, picture("MSizingCursor", 8, 7));
    cursors_.emplace(kSortCursor, picture("SortCursor", 7, 8));
    cursors_.emplace(kResizeLeftCursor, QCursor(Qt::SplitHCursor));
    cursors_.emplace(kArrowCursor2, QCursor(Qt::ArrowCursor));
    cursors_.emplace(kCheckMarkCursor, picture("CheckMarkCursor", 5, 6));
}

void GCursor::setCursor(TFWindowRef window, uint16_t cursorID) {
    auto found = cursors_.find(cursorID);
    // The id is replaced along with the shape, so cursorID() then reports the arrow and not the
    // unknown id.
    if (found == cursors_.end()) {
        found = cursors_.find(kArrowCursor);
        cursorID = kArrowCursor;
    }
    cursor_ = found->second;
    cursorID_ = cursorID;
    TFFormWindowHost().setCursorShape(window, cursor_);
}

void GCursor::noRegion() {
    validRgn_ = QRectF();
}

void GCursor::newRegion(TFWindowRef window) {
    if (window)
        setupRegion(window, TFFormWindowHost().mousePosition(window));
}

void GCursor::setupRegion(TFWindowRef window, const QPointF& formViewPoint) {
    if (!window)
        return;
    // Cleared before asking: if the window gives no area, the rectangle stays empty and the next
    // mouseMove asks again.
    validRgn_ = QRectF();
    QRectF filled;
    CursorRgnRecord record{static_cast<float>(formViewPoint.x()), static_cast<float>(formViewPoint.y()),
                           &filled};
    FormWindowHost& host = TFFormWindowHost();
    if (host.sendWindowMessage(window, kWinMsgCursorRgn, 0, reinterpret_cast<FormWord>(&record)) != 0)
        validRgn_ = filled;
    QPointF point = formViewPoint;
    if (host.sendWindowMessage(window, kWinMsgSetCursor, 0, reinterpret_cast<FormWord>(&point)) == 0)
        setCursor(window, kArrowCursor);
}

bool GCursor::mouseMove(TFWindowRef window, const QPointF& formViewPoint) {
    // The rectangle is in global coordinates, so the point is converted for the test, while
    // setupRegion takes the original.
    const QPointF global = TFFormWindowHost().formViewToGlobal(window, formViewPoint);
    if (!validRgn_.isEmpty() && validRgn_.contains(global))
        return false;
    setupRegion(window, formViewPoint);
    return true;
}
