#include "forms/ui/QtFormWindowHost.h"

#include "app/WinGlue.h"
#include "core/RunLoop.h"
#include "core/ui/ViewExtensions.h"
#include "forms/FormWin.h"
#include "forms/ui/TFFormWindowController.h"
#include "kit/TFWindowController.h"

#include <QApplication>
#include <QEventLoop>
#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace {

const char kNextKeyView[] = "_tfNextKeyView";
const char kAutoKeyViewLoop[] = "_tfAutoKeyViewLoop";
const char kInitialResponder[] = "_tfInitialFirstResponder";

QWidget* widgetOf(QObject* object) {
    return qobject_cast<QWidget*>(object);
}

// The form view of a window, else the window itself.
QWidget* formView(TFWindowRef window) {
    QWidget* w = widgetOf(window);
    if (!w)
        return nullptr;
    QWidget* base = formsBase(w);
    return base ? base : w;
}

bool takesKeyFocus(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

QWidget* explicitLink(const QWidget* view) {
    return widgetOf(view->property(kNextKeyView).value<QObject*>());
}

// The widget whose explicit link points at the view.
QWidget* explicitBackLink(QWidget* view) {
    for (QWidget* w : view->window()->findChildren<QWidget*>())
        if (explicitLink(w) == view)
            return w;
    return nullptr;
}

} // namespace

void QtFormWindowHost::setNextKeyView(QWidget* view, QWidget* next) {
    if (view)
        view->setProperty(kNextKeyView, QVariant::fromValue<QObject*>(next));
}

void QtFormWindowHost::setAutorecalculatesKeyViewLoop(QWidget* window, bool on) {
    if (window)
        window->setProperty(kAutoKeyViewLoop, on);
}

QList<QObject*> QtFormWindowHost::responderChain(TFWindowRef window) const {
    QList<QObject*> chain;
    QWidget* w = widgetOf(window);
    if (!w)
        return chain;
    for (QWidget* r = w->window()->focusWidget(); r; r = r->parentWidget()) {
        chain.append(r);
        if (r->isWindow())
            break;
    }
    return chain;
}

bool QtFormWindowHost::makeFirstResponder(TFWindowRef window, QObject* view) {
    QWidget* w = widgetOf(view);
    QWidget* win = widgetOf(window);
    if (!w || !win || !w->isEnabled() || !w->isVisibleTo(w->window()) || w->focusPolicy() == Qt::NoFocus)
        return false;
    FORMS_makeFirstResponder(win, w);
    return w->window()->focusWidget() == w;
}

QObject* QtFormWindowHost::nextValidKeyView(QObject* view) const {
    QWidget* w = widgetOf(view);
    if (!w)
        return nullptr;
    for (QWidget* link = explicitLink(w); link && link != w; link = explicitLink(link))
        if (takesKeyFocus(link))
            return link;
    if (!autorecalculatesKeyViewLoop(w->window()))
        return nullptr;
    for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
        if (takesKeyFocus(next) && next->window() == w->window())
            return next;
    return nullptr;
}

QObject* QtFormWindowHost::previousValidKeyView(QObject* view) const {
    QWidget* w = widgetOf(view);
    if (!w)
        return nullptr;
    for (QWidget* link = explicitBackLink(w); link && link != w; link = explicitBackLink(link))
        if (takesKeyFocus(link))
            return link;
    if (!autorecalculatesKeyViewLoop(w->window()))
        return nullptr;
    for (QWidget* previous = w->previousInFocusChain(); previous && previous != w;
         previous = previous->previousInFocusChain())
        if (takesKeyFocus(previous) && previous->window() == w->window())
            return previous;
    return nullptr;
}

QObject* QtFormWindowHost::initialFirstResponder(TFWindowRef window) const {
    return window ? window->property(kInitialResponder).value<QObject*>() : nullptr;
}

void QtFormWindowHost::setInitialFirstResponder(TFWindowRef window, QObject* view) {
    if (window)
        window->setProperty(kInitialResponder, QVariant::fromValue<QObject*>(view));
}

QObject* QtFormWindowHost::contentView(TFWindowRef window) const {
    return formView(window);
}

bool QtFormWindowHost::autorecalculatesKeyViewLoop(TFWindowRef window) const {
    return window && window->property(kAutoKeyViewLoop).toBool();
}

bool QtFormWindowHost::isViewHidden(QObject* view) const {
    QWidget* w = widgetOf(view);
    return w && !w->isVisibleTo(w->window());
}

bool QtFormWindowHost::isKeyWindow(TFWindowRef window) const {
    QWidget* w = widgetOf(window);
    return w && w->isActiveWindow();
}

bool QtFormWindowHost::isMainWindow(TFWindowRef window) const {
    QWidget* w = widgetOf(window);
    QWidget* active = QApplication::activeWindow();
    if (!w || !active)
        return false;
    // A sheet is key, its parent stays the main window.
    if (isSheet(active) && active->parentWidget())
        active = active->parentWidget()->window();
    return active == w->window();
}

TFWindowRef QtFormWindowHost::keyWindow() const {
    return QApplication::activeWindow();
}

bool QtFormWindowHost::isVisible(TFWindowRef window) const {
    QWidget* w = widgetOf(window);
    return w && w->isVisible();
}

void QtFormWindowHost::chooseWindow(TFWindowRef window) {
    QWidget* w = widgetOf(window);
    if (!w)
        return;
    if (w->isMinimized())
        w->showNormal();
    if (w->isVisible()) {
        w->raise();
        w->activateWindow();
    }
}

void QtFormWindowHost::showReferencedWindow(TFWindowRef window) {
    QWidget* w = widgetOf(window);
    if (!w || w->isVisible())
        return;
    w->show();
    w->raise();
    w->activateWindow();
}

void QtFormWindowHost::showWindow(TFWindowRef window) {
    if (QWidget* w = widgetOf(window))
        w->show();
}

bool QtFormWindowHost::hasAttachedSheet(TFWindowRef window) const {
    QWidget* w = widgetOf(window);
    if (!w)
        return false;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != w && top->isVisible() && top->parentWidget() &&
            top->parentWidget()->window() == w->window() && top->windowModality() == Qt::WindowModal)
            return true;
    return false;
}

bool QtFormWindowHost::isSheet(TFWindowRef window) const {
    QWidget* w = widgetOf(window);
    return w && w->isWindow() && w->parentWidget() && w->windowModality() == Qt::WindowModal;
}

bool QtFormWindowHost::controllerClaimsWindow(TFWindowRef window) const {
    return glue.controllerClaimsWindow && glue.controllerClaimsWindow(window);
}

void QtFormWindowHost::runModal(TFWindowRef window, TFWindowRef sheetParent) {
    QPointer<QWidget> w = widgetOf(window);
    if (!w)
        return;
    QWidget* parent = widgetOf(sheetParent);
    if (parent) {
        if (w->parentWidget() != parent)
            w->setParent(parent, w->windowFlags() | Qt::Dialog);
        w->setWindowModality(Qt::WindowModal);
    } else {
        w->setWindowModality(Qt::ApplicationModal);
    }
    QEventLoop loop;
    modalLoops_.insert(window, &loop);
    RunLoop::ModalSession session;
    w->show();
    w->raise();
    w->activateWindow();
    loop.exec();
    modalLoops_.remove(window);
    // A sheet is closed and ordered out; a window of its own is left to its owner.
    if (parent && w)
        w->hide();
}

void QtFormWindowHost::endModal(TFWindowRef window) {
    if (QEventLoop* loop = modalLoops_.value(window))
        loop->exit(0);
}

QSizeF QtFormWindowHost::baseViewSize(TFWindowRef window) const {
    // A window not shown yet has not laid out its views: the form view's size would be its default.
    if (QWidget* w = widgetOf(window); w && w->window()->layout() && !w->window()->isVisible())
        w->window()->layout()->activate();
    QWidget* view = formView(window);
    return view ? QSizeF(view->size()) : QSizeF();
}

void QtFormWindowHost::growFrame(TFWindowRef window, double dw, double dh) {
    QWidget* w = widgetOf(window);
    if (!w)
        return;
    QWidget* top = w->window();
    const QPoint topLeft = top->pos();
    const QSize size(top->width() + int(dw), top->height() + int(dh));
    // A window the user may not resize is still sized by its form.
    if (top->property("tfResizable").isValid() && !top->property("tfResizable").toBool())
        top->setFixedSize(size);
    else
        top->resize(size);
    top->move(topLeft);
    if (QLayout* layout = top->layout())
        layout->activate();
    if (top->isVisible())
        top->update();
}

FormWord QtFormWindowHost::sendWindowMessage(TFWindowRef window, int16_t message, FormWord word,
                                             FormWord param) {
    return glue.sendWindowMessage ? glue.sendWindowMessage(window, message, word, param) : 0;
}

void QtFormWindowHost::showHelp(TFWindowRef window, int16_t helpID) {
    if (glue.showHelp)
        glue.showHelp(window, helpID);
}

void QtFormWindowHost::setFormNotices(FormMgr& form, bool on) {
    if (glue.setFormNotices)
        glue.setFormNotices(form, on);
}

void QtFormWindowHost::closeRuncalcWindow() {
    if (glue.closeRuncalcWindow)
        glue.closeRuncalcWindow();
}

void QtFormWindowHost::formSizeLimitsChanged(TFWindowRef window) {
    if (TFWindowController* controller = TFWindowController::controllerOf(window))
        controller->applySizeLimits();
}

QPointF QtFormWindowHost::mousePosition(TFWindowRef window) const {
    QWidget* w = widgetOf(window);
    return w ? GlueGetMousePos(w) : QPointF();
}

QPointF QtFormWindowHost::formViewToGlobal(TFWindowRef window, const QPointF& point) const {
    QWidget* view = formView(window);
    return view ? QPointF(view->mapToGlobal(point)) : point;
}

void QtFormWindowHost::setCursorShape(TFWindowRef window, const QCursor& cursor) {
    if (QWidget* view = formView(window))
        view->setCursor(cursor);
}

QtFormWindowHost& SharedQtFormWindowHost() {
    static QtFormWindowHost host;
    return host;
}

void InstallFormsUI() {
    QtFormWindowHost& host = SharedQtFormWindowHost();
    host.glue.sendWindowMessage = [](TFWindowRef window, int16_t message, FormWord word, FormWord param) {
        return SendTFWindowsMessage(true, window, message, word, param);
    };
    host.glue.setFormNotices = [](FormMgr& form, bool on) { FormWinSetNotices(form, on); };
    SetFormWindowHost(&host);
    // Form windows get a form view in a window of the kind their nib names.
    TFFormWindowController::registerClass();
}
