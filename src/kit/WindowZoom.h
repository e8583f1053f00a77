#pragma once

// Zooming a company window: the window takes its standard frame, the room of its area (or, top-level, of
// its screen) that the docked company toolbar leaves; zooming again brings back the frame it had. The
// window's own maximize button zooms instead of maximizing, so that the window stays a plain framed window
// clear of the toolbar.

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// The frame the window zooms to, in the coordinates its frame is kept in (the area's, else the screen's).
QRect StandardWindowFrame(QWidget* window);

class WindowZoomer : public QObject {
    Q_OBJECT
public:
    // Watches the window (and its sub-window once it has one) for maximize.
    explicit WindowZoomer(QWidget* window);
    // To the standard frame, or back to the frame before when the window holds its standard frame.
    void zoom();
    bool isZoomed() const { return unzoomed_.isValid(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchSubWindow();
    // Zooms once control is back in the event loop; a maximized top-level window is made normal first.
    void queueZoom(QWidget* maximized);
    QPointer<QWidget> window_;
    QPointer<QObject> watchedFrame_;
    QRect unzoomed_;
    bool queued_ = false;
    bool restoring_ = false;
};
