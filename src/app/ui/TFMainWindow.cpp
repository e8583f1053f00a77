#include "app/ui/TFMainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

TFMainWindow::TFMainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Tallyfold"));
    // Most of the screen, where there is one larger than the smallest size: the company's windows open
    // inside this window.
    QSize size(960, 640);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.expandedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
}

void TFMainWindow::closeEvent(QCloseEvent* event) {
    if (quitHandler_ && !quitHandler_()) {
        event->ignore();
        return;
    }
    event->accept();
    if (quitHandler_)
        QCoreApplication::quit();
}
