#include "kit/DialogPlacement.h"

#include "kit/CompanyWindowArea.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr char kOpenerProperty[] = "tfDialogOpener";

// A dialog or tool window of its own: not a menu, a tip, a frameless attached window or the main
// window.
bool isPlacedKind(const QWidget* w) {
    if (!w || !w->isWindow() || (w->windowFlags() & Qt::FramelessWindowHint))
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet;
}

QWidget* frontWindow(const QWidget* dialog) {
    // While a modal window is up, a window shown comes from it, whether or not the window system has
    // reported it active yet.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != dialog && modal->isVisible())
        return modal->window();
    QWidget* active = QApplication::activeWindow();
    if (active && active != dialog && !isPlacedKind(active))
        return active;
    if (const QMdiArea* area = CompanyWindowArea::area())
        return area->window();
    return active != dialog ? active : nullptr;
}

void place(QWidget* dialog) {
    if (dialog->property(kOpenerProperty).isValid())
        return;
    QWidget* opener = frontWindow(dialog);
    dialog->setProperty(kOpenerProperty, QVariant::fromValue(QPointer<QWidget>(opener)));
    if (!opener || !opener->isVisible())
        return;
    if (QWindow* handle = dialog->windowHandle(); handle && !handle->transientParent())
        handle->setTransientParent(opener->windowHandle());
    // One the program placed itself keeps its place.
    if (dialog->testAttribute(Qt::WA_Moved))
        return;
    const auto centre = [](QWidget* d, QWidget* over) {
        QRect frame = d->frameGeometry();
        frame.moveCenter(over->frameGeometry().center());
        d->move(frame.topLeft());
        return frame.topLeft();
    };
    const QPoint at = centre(dialog, opener);
    // A window that takes its size as it shows is centred again at that size, unless it was moved.
    QTimer::singleShot(0, dialog, [dialog, at, centre, over = QPointer<QWidget>(opener)] {
        if (over && dialog->isVisible() && dialog->pos() == at)
            centre(dialog, over);
    });
}

// Without a window manager nothing hands the keyboard back when a modal dialog goes.
void giveBack(QWidget* dialog) {
    if (dialog->windowModality() == Qt::NonModal)
        return;
    const QPointer<QWidget> opener = DialogOpener(dialog);
    const QPointer<QWidget> gone(dialog);
    QTimer::singleShot(0, qApp, [opener, gone] {
        if (!opener || !opener->isVisible() || QApplication::activeModalWidget())
            return;
        QWidget* active = QApplication::activeWindow();
        if (!active || active == gone)
            opener->activateWindow();
    });
}

// A window manager may answer late an activation asked for while the dialog was up (the user clicked the
// main window under a modal one): the dialog is then reported active after it went, while the keyboard is
// in fact with its opener, which the window system will not report again. The toolkit is told.
void handOn(QWidget* dialog) {
    const QPointer<QWidget> opener = DialogOpener(dialog);
    const QPointer<QWidget> gone(dialog);
    QTimer::singleShot(0, qApp, [opener, gone] {
        if (!opener || !opener->isVisible() || !gone || gone->isVisible() ||
            QApplication::activeWindow() != gone || QApplication::activeModalWidget())
            return;
        QApplication::setActiveWindow(opener);
        opener->activateWindow();
    });
}

class PlacementFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!isPlacedKind(w))
            return false;
        if (type == QEvent::Show)
            place(w);
        else if (type == QEvent::Hide)
            giveBack(w);
        else if (!w->isVisible())
            handOn(w);
        return false;
    }
};

// Sets the transient parent as the window shows: the toolkit made its window then and has not yet handed
// it to the window system.
class TransientOnShow : public QObject {
public:
    TransientOnShow(QWidget* dialog, QWidget* opener) : QObject(dialog), m_opener(opener) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = static_cast<QWidget*>(watched);
        if (QWindow* handle = dialog->windowHandle(); handle && m_opener && m_opener->windowHandle())
            handle->setTransientParent(m_opener->windowHandle());
        dialog->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_opener;
};

} // namespace

void KeepAboveOpener(QWidget* dialog, QWidget* opener) {
    if (!dialog || !opener || !dialog->isWindow())
        return;
    if (QWindow* handle = dialog->windowHandle()) {
        if (opener->windowHandle())
            handle->setTransientParent(opener->windowHandle());
        return;
    }
    dialog->installEventFilter(new TransientOnShow(dialog, opener));
}

QWidget* DialogOpener(const QWidget* dialog) {
    return dialog ? dialog->property(kOpenerProperty).value<QPointer<QWidget>>().data() : nullptr;
}

void InstallDialogPlacement() {
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    static PlacementFilter filter;
    qApp->installEventFilter(&filter);
}
