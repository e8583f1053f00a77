#include "app/ui/TFMainWindow.h"

#include <QApplication>
#include <QCloseEvent>

TFMainWindow::TFMainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Tallyfold"));
    resize(960, 640);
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
