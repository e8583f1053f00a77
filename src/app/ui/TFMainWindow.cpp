#include "app/ui/TFMainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

// The program's icon: a green ledger page with its ruled lines and a fold, drawn at each size asked.
QIcon programIcon() {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        {
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            const qreal m = side / 16.0;
            QPainterPath page;
            page.addRoundedRect(QRectF(1.5 * m, 1 * m, 13 * m, 14 * m), 2 * m, 2 * m);
            p.fillPath(page, QColor(34, 139, 94));
            p.setPen(QPen(QColor(255, 255, 255, 220), std::max(1.0, m)));
            for (int line = 0; line < 3; ++line)
                p.drawLine(QPointF(4 * m, (5 + 3 * line) * m), QPointF(12 * m, (5 + 3 * line) * m));
            p.fillRect(QRectF(10.5 * m, 1 * m, 4 * m, 4 * m), QColor(20, 90, 60));
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

TFMainWindow::TFMainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Tallyfold"));
    // Every window of the program, the company's framed ones included, shows the program's icon.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(programIcon());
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
