#include "forms/ui/QtFormWindowHost.h"

#include "app/document/AppObject.h"
#include "app/document/WinGlue.h"
#include "core/base/RunLoop.h"
#include "core/ui/ViewExtensions.h"
#include "forms/FormWin.h"
#include "forms/GCursor.h"
#include "forms/TEditForms.h"
#include "forms/ui/FieldEditor.h"
#include "forms/ui/TFFormWindowController.h"
#include "kit/CompanyWindowArea.h"
#include "kit/DialogPlacement.h"
#include "kit/TFWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>
#include <QWindow>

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
    for (QWidget* w : OwnWindowOf(view)->findChildren<QWidget*>())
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
    QWidget* own = OwnWindowOf(w);
    for (QWidget* r = own->focusWidget(); r; r = r->parentWidget()) {
        chain.append(r);
        // The window's field editor answers for the cell it edits.
        if (QLineEdit* cell = FieldEditorCell(r))
            chain.append(cell);
        if (r == own)
            break;
    }
    return chain;
}

bool QtFormWindowHost::makeFirstResponder(TFWindowRef window, QObject* view) {
    QWidget* w = widgetOf(view);
    QWidget* win = widgetOf(window);
    if (!w || !win || !w->isEnabled() || !w->isVisibleTo(OwnWindowOf(w)) || w->focusPolicy() == Qt::NoFocus)
        return false;
    FORMS_makeFirstResponder(win, w);
    const QWidget* focus = OwnWindowOf(w)->focusWidget();
    return focus == w || (focus && FieldEditorCell(focus) == w);
}

QObject* QtFormWindowHost::nextValidKeyView(QObject* view) const {
    QWidget* w = widgetOf(view);
    if (!w)
        return nullptr;
    for (QWidget* link = explicitLink(w); link && link != w; link = explicitLink(link))
        if (takesKeyFocus(link))
            return link;
    if (!autorecalculatesKeyViewLoop(OwnWindowOf(w)))
        return nullptr;
    for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
        if (takesKeyFocus(next) && OwnWindowOf(next) == OwnWindowOf(w))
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
    if (!autorecalculatesKeyViewLoop(OwnWindowOf(w)))
        return nullptr;
    for (QWidget* previous = w->previousInFocusChain(); previous && previous != w;
         previous = previous->previousInFocusChain())
        if (takesKeyFocus(previous) && OwnWindowOf(previous) == OwnWindowOf(w))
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
    return w && !w->isVisibleTo(OwnWindowOf(w));
}

bool QtFormWindowHost::controlTakesTabFocus(QObject* view) const {
    QWidget* w = widgetOf(view);
    if (!takesKeyFocus(w))
        return false;
    // Of a group of radio buttons only the chosen one is a stop; the arrows move within the group.
    if (auto* radio = qobject_cast<QRadioButton*>(w);
        radio && radio->parentWidget() && !radio->isChecked() && radio->autoExclusive())
        for (QRadioButton* other :
             radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (other->isChecked() && other->autoExclusive())
                return false;
    if (qobject_cast<QAbstractButton*>(w))
        return true;
    auto* combo = qobject_cast<QComboBox*>(w);
    return combo && !combo->isEditable();
}

bool QtFormWindowHost::isKeyWindow(TFWindowRef window) const {
    QWidget* w = widgetOf(window);
    return w && CompanyWindowArea::isActive(OwnWindowOf(w));
}

bool QtFormWindowHost::isMainWindow(TFWindowRef window) const {
    QWidget* w = widgetOf(window);
    QWidget* active = CompanyWindowArea::activeWindow();
    if (!w || !active)
        return false;
    // A sheet is key, its parent stays the main window.
    if (isSheet(active) && active->parentWidget())
        active = OwnWindowOf(active->parentWidget());
    return active == OwnWindowOf(w);
}

TFWindowRef QtFormWindowHost::keyWindow() const {
    return CompanyWindowArea::activeWindow();
}

bool QtFormWindowHost::isVisible(TFWindowRef window) const {
    QWidget* w = widgetOf(window);
    return w && w->isVisible();
}

void QtFormWindowHost::chooseWindow(TFWindowRef window) {
    QWidget* w = widgetOf(window);
    if (!w)
        return;
    if (CompanyWindowArea::isMinimized(w))
        CompanyWindowArea::restore(w);
    if (w->isVisible())
        CompanyWindowArea::show(w, true);
}

void QtFormWindowHost::showReferencedWindow(TFWindowRef window) {
    QWidget* w = widgetOf(window);
    if (!w || w->isVisible())
        return;
    // A form's window is shown this way just before its modal run, which runs a window of its own
    // application-modal: a dialog shows with that modality at once. Shown without it, the run would hide
    // and show it again, and a window manager that sees a window mapped, withdrawn and mapped again
    // within a moment may leave it withdrawn, never on the screen.
    if (w->windowType() == Qt::Dialog)
        w->setWindowModality(Qt::ApplicationModal);
    CompanyWindowArea::show(w, true);
}

void QtFormWindowHost::showWindow(TFWindowRef window) {
    if (QWidget* w = widgetOf(window)) {
        CompanyWindowArea::adopt(w);
        w->show();
    }
}

bool QtFormWindowHost::hasAttachedSheet(TFWindowRef window) const {
    QWidget* w = widgetOf(window);
    if (!w)
        return false;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != w && top->isVisible() && top->parentWidget() &&
            OwnWindowOf(top->parentWidget()) == OwnWindowOf(w) && top->windowModality() == Qt::WindowModal)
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
    // The window that opened the dialog: the dialog stands over it and gives the keyboard back to it.
    // While a modal window is up the dialog comes from it; the window system may not yet have reported
    // it active, and the active window then is still the one under it.
    // A window shown before it runs is the top modal one itself: it came from the window it was shown
    // over.
    QWidget* topModal = QApplication::activeModalWidget();
    QWidget* shownOver = topModal == w ? DialogOpener(w) : nullptr;
    QPointer<QWidget> opener = topModal && topModal != w && topModal->isVisible() ? topModal->window()
                               : shownOver && shownOver->isVisible()              ? shownOver
                                                                     : QApplication::activeWindow();
    if (opener == w)
        opener = nullptr;
    // The window system takes a modality only as a window shows: one shown already (its own window,
    // shown before it runs) would stay without it, under a modal window that opened it and blocked by it.
    const Qt::WindowModality modality = parent ? Qt::WindowModal : Qt::ApplicationModal;
    if (w->isVisible() && w->isWindow() && w->windowModality() != modality)
        w->hide();
    const bool reparented = parent && w->parentWidget() != parent;
    const QPointer<QWidget> ownParent = w->parentWidget();
    const Qt::WindowFlags ownFlags = w->windowFlags();
    if (reparented)
        w->setParent(parent, w->windowFlags() | Qt::Dialog);
    w->setWindowModality(modality);
    keepOverOpener(w, parent ? parent->window() : opener.data());
    QEventLoop loop;
    modalLoops_.insert(window, &loop);
    RunLoop::ModalSession session;
    w->show();
    w->raise();
    w->activateWindow();
    loop.exec();
    modalLoops_.remove(window);
    // A sheet is closed and ordered out; a window of its own is left to its owner. A sheet made a child
    // of its window for the run is given back as it was: its controller deletes it, and its window
    // closing later must not delete it under that controller.
    if (parent && w) {
        w->hide();
        if (reparented && w->parentWidget() == parent)
            w->setParent(ownParent, ownFlags);
    }
    // Without a window manager nothing hands the keyboard back.
    if (opener && opener->isVisible() && (!QApplication::activeWindow() || QApplication::activeWindow() == w))
        opener->activateWindow();
}

void QtFormWindowHost::keepOverOpener(QWidget* dialog, QWidget* opener) {
    if (!dialog || !opener || !dialog->isWindow() || opener == dialog)
        return;
    // A window manager keeps a dialog over the window it belongs to.
    KeepAboveOpener(dialog, opener);
    // It opens centred over that window, not where its layout's rectangle or the screen's corner puts it;
    // once placed, it stays where the user moves it.
    if (!dialog->property("tfCentredOverOpener").toBool()) {
        dialog->setProperty("tfCentredOverOpener", true);
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(opener->frameGeometry().center());
        dialog->move(frame.topLeft());
    }
}

void QtFormWindowHost::endModal(TFWindowRef window) {
    if (QEventLoop* loop = modalLoops_.value(window))
        loop->exit(0);
}

QSizeF QtFormWindowHost::baseViewSize(TFWindowRef window) const {
    // A window not shown yet has not laid out its views: the form view's size would be its default.
    QWidget* view = formView(window);
    if (QWidget* w = widgetOf(window); w && view)
        LayOutWindowDownTo(OwnWindowOf(w), view);
    return view ? QSizeF(view->size()) : QSizeF();
}

void QtFormWindowHost::growFrame(TFWindowRef window, double dw, double dh) {
    QWidget* w = widgetOf(window);
    if (!w)
        return;
    QWidget* top = OwnWindowOf(w);
    const QSize size(top->width() + int(dw), top->height() + int(dh));
    // A window the user may not resize is still sized by its form.
    if (top->property("tfResizable").isValid() && !top->property("tfResizable").toBool())
        top->setFixedSize(size);
    else
        top->resize(size);
    // The frame grows with the window, its top-left corner kept.
    QWidget* frame = CompanyWindowArea::frameOf(top);
    const QPoint topLeft = frame->pos();
    if (frame != top)
        frame->resize(frame->width() + int(dw), frame->height() + int(dh));
    frame->move(topLeft);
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
    // A form's Help button opens the help book at the form's help id.
    host.glue.showHelp = [](TFWindowRef, int16_t helpID) {
        TFApplicationShowHelp(HelpSender::number(helpID));
    };
    // A window controller that hosts the form in its own window shows that window itself.
    host.glue.controllerClaimsWindow = [](TFWindowRef window) {
        FormWinType* form = FormWinFromWindow(window);
        return form && form->controller && form->controller->formsWindowControllerForFormWin(form) != nullptr;
    };
    SetFormWindowHost(&host);
    // A window that becomes key or changes size works out where its cursor holds again.
    glueHooks().cursorRegion = [](TFWindowRef window, bool startRegion) {
        if (startRegion)
            GCursor::sharedGCursor().newRegion(window);
        else
            GCursor::sharedGCursor().noRegion();
    };
    // Form windows get a form view in a window of the kind their nib names.
    TFFormWindowController::registerClass();
    InstallTEditFormHooks();
}
