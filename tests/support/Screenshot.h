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
inline bool SaveScreenshot(QWidget* window, const std::vector<QWidget*>& popUps, const QString& path) {
    QRect area = window->frameGeometry();
    for (QWidget* p : popUps)
        if (p && p->isVisible())
            area = area.united(p->geometry());
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    for (QWidget* p : popUps)
        if (p && p->isVisible())
            painter.drawPixmap(p->geometry().topLeft() - area.topLeft(), p->grab());
    painter.end();
    return image.save(path, "PNG");
}

} // namespace testsupport
