#include "app/ui/TFMainWindow.h"

TFMainWindow::TFMainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Tallyfold"));
    resize(960, 640);
}
