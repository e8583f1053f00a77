#pragma once
// Pictures of windows for the tests that show what a control looks like: a window with the top-level
// widgets shown over it (pop-ups) at their places on the screen, written as a PNG.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <vector>

namespace testsupport {

// The window and the pop-ups, composed as the screen shows them; false when the file cannot be written.
// A window that a window manager frames is shown in that frame. With caption, a window that has no frame of
// its own (a display without a window manager) is shown under a plain title bar with its title, so that the
// picture shows what the title bar would.
inline bool SaveScreenshot(QWidget* window, const std::vector<QWidget*>& popUps, const QString& path,
                           bool caption = false) {
    constexpr int kCaption = 24;
    const bool drawCaption = caption && window->frameGeometry() == window->geometry();
    QRect area = window->frameGeometry();
    if (drawCaption)
        area.setTop(area.top() - kCaption);
    for (QWidget* p : popUps)
        if (p && p->isVisible())
            area = area.united(p->geometry());
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (drawCaption) {
        const QRect bar(window->geometry().left() - area.left(), 0, window->width(), kCaption);
        painter.fillRect(bar, QColor(222, 222, 222));
        painter.setPen(QColor(160, 160, 160));
        painter.drawLine(bar.bottomLeft(), bar.bottomRight());
        painter.setPen(Qt::black);
        painter.drawText(bar, Qt::AlignCenter, window->windowTitle());
    }
    // A window manager draws the frame: it is taken from the screen as shown, the contents from the window.
    const QRect frame = window->frameGeometry();
    if (frame != window->geometry())
        if (QScreen* screen = window->screen())
            painter.drawPixmap(frame.topLeft() - area.topLeft(),
                               screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()));
    painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    for (QWidget* p : popUps)
        if (p && p->isVisible())
            painter.drawPixmap(p->geometry().topLeft() - area.topLeft(), p->grab());
    painter.end();
    return image.save(path, "PNG");
}

} // namespace testsupport
