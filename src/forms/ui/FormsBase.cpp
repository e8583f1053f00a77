/*
 * Turns Qt's paint, size, mouse, wheel and key events into messages to the window's procedure.
 * Several carry the address of a local value, which is valid only until the handler returns.
 * Clicks on text controls, check boxes and radio buttons take another path: applyClickRule removes
 * their click focus and installs one shared event filter, which puts the press to the form before
 * the control may act on it.
 */
#include "forms/ui/FormsBase.h"

#include "forms/FormViewer.h"

#include "app/document/WinGlue.h"
#include "core/ui/ViewExtensions.h"
#include "forms/FormObj.h"
#include "printing/engine/DrawContext.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QResizeEvent>
#include <QWheelEvent>

namespace {

WinWord word(const void* pointer) {
    return reinterpret_cast<WinWord>(pointer);
}

constexpr uint16_t kHomeKey = 0xF729;
constexpr uint16_t kEndKey = 0xF72B;
constexpr uint16_t kPageUpKey = 0xF72C;
constexpr uint16_t kPageDownKey = 0xF72D;

uint32_t modifierBits(Qt::KeyboardModifiers modifiers) {
    return uint32_t(modifiers.toInt());
}

// Focus in a child counts too: an editable combo box holds it while its line edit has the
// keyboard.
bool holdsFocus(const QWidget* control) {
    const QWidget* focused = QApplication::focusWidget();
    return focused && (control->hasFocus() || control->isAncestorOf(focused));
}

constexpr char kClickRoute[] = "_tfClickRoute";

// The press of a control under the form's click rule, before the control sees it.
class ClickRouter : public QObject {
public:
    static ClickRouter& shared() {
        // Lives as long as the program: controls come and go with their forms.
        static ClickRouter* router = new ClickRouter;
        return *router;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        auto* receiver = qobject_cast<QWidget*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!receiver || mouse->button() != Qt::LeftButton)
            return false;
        const auto route = FormsBase::ClickRoute(receiver->property(kClickRoute).toInt());
        QWidget* control = receiver;
        // A text view's presses land on its viewport.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(receiver->parentWidget());
            area && area->viewport() == receiver)
            control = area;
        // A control already being edited gets its press directly, so placing the caret or
        // selecting text in it involves no focus change and no message to the form.
        if (holdsFocus(control))
            return false;
        QWidget* base = formsBase(OwnWindowOf(control));
        if (!base || !base->isAncestorOf(control))
            return false;
        // The form's handling may delete the control. The pointer then reads null, and the press
        // is eaten instead of going on to a deleted widget.
        const QPointer<QWidget> alive(control);
        if (route == FormsBase::ClickRoute::FocusRequest) {
            // The object asks for the focus as its action would; granted, it takes it before it acts.
            FormObj* object = FormObjOf(control);
            if (!object || !object->proc())
                return false;
            // Holds the object until this branch returns, even if its own procedure drops the
            // other references to it.
            const std::shared_ptr<FormObj> keep = object->shared_from_this();
            // Any nonzero answer is a refusal: the press ends here and the focus stays where it
            // was.
            if (object->proc()(object, 0, object->objID(), 0, 0) != 0)
                return true;
            // The procedure may have moved the focus itself; it is set here only if the control
            // still lacks it.
            if (alive && !holdsFocus(control))
                control->setFocus(Qt::MouseFocusReason);
            return !alive;
        }
        FormEvent formEvent;
        formEvent.kind = FormEvent::Kind::MouseDown;
        // The press is in the receiver's coordinates, while the form expects the form view's,
        // hence the way through global ones.
        formEvent.location = QPointF(base->mapFromGlobal(mouse->globalPosition()));
        formEvent.clickCount = type == QEvent::MouseButtonDblClick ? 2 : 1;
        formEvent.timestamp = uint32_t(mouse->timestamp());
        formEvent.modifiers = modifierBits(mouse->modifiers());
        SendTFWindowsMessage(true, OwnWindowOf(control), kWMMouseDown, word(&formEvent), 0);
        // The control places the caret only when the form moved the focus into it.
        return !alive || !holdsFocus(control);
    }
};

} // namespace

// Replaces every policy that includes click focus with TabFocus: StrongFocus and WheelFocus lose
// their click and wheel parts but keep Tab, and a ClickFocus control becomes reachable by Tab.
// NoFocus and TabFocus stay as they are.
void FormsBase::keepClickFocusForForm(QWidget* control) {
    // The focus proxy too: Qt gives a click's focus only when both take it.
    for (QWidget* w = control; w; w = w->focusProxy()) {
        if (w->focusPolicy() & Qt::ClickFocus)
            w->setFocusPolicy(Qt::TabFocus);
        if (w->focusProxy() == w)
            break;
    }
}

void FormsBase::routeClicksThroughForm(QWidget* control, ClickRoute route) {
    if (!control)
        return;
    keepClickFocusForForm(control);
    QWidget* receiver = control;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
        keepClickFocusForForm(area->viewport());
        receiver = area->viewport();
    }
    // The route is stored on the widget that receives the press, the viewport in a scroll area's
    // case, because the filter reads it back from the object it watches.
    receiver->setProperty(kClickRoute, int(route));
    // Removed first, so that routing the same control again leaves the filter installed once.
    receiver->removeEventFilter(&ClickRouter::shared());
    receiver->installEventFilter(&ClickRouter::shared());
}

void FormsBase::applyClickRule(QWidget* control) {
    if (!control)
        return;
    // Presses on the text land on the line edit and those on the arrow on the combo box itself, so
    // both are routed. A combo box that is not editable falls through to the last branch.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->isEditable()) {
        routeClicksThroughForm(combo);
        routeClicksThroughForm(combo->lineEdit());
    } else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractScrollArea*>(control)) {
        routeClicksThroughForm(control);
    } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        routeClicksThroughForm(control, ClickRoute::FocusRequest);
    } else {
        keepClickFocusForForm(control);
    }
}

FormsBase::FormsBase(QWidget* parent) : QWidget(parent) {
    // No click focus: a click on the form or on a button that takes no focus leaves the field being
    // edited focused, so that the form checks it before the button acts.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// Named keys are matched first, then accelerators, then the typed text. Alt+C is the third letter,
// so it gives the first letter code plus 2: 1360 + 2 = 1362, which keyMessage sends as message 9.
uint16_t FormsBase::remapKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const int key = event.key();
    switch (key) {
    case Qt::Key_Tab:
        // Shift+Tab can arrive as Key_Tab with Shift or as Key_Backtab; both end in the same code.
        return (modifiers & Qt::ShiftModifier) ? FormKey::kBackTab : FormKey::kTab;
    case Qt::Key_Backtab:
        return FormKey::kBackTab;
    case Qt::Key_Return:
        return (modifiers & Qt::ShiftModifier) ? FormKey::kBackReturn : FormKey::kReturn;
    case Qt::Key_Enter:
        return FormKey::kEnter;
    case Qt::Key_Escape:
        return FormKey::kEscape;
    case Qt::Key_Up:
        return FormKey::kUpArrow;
    case Qt::Key_Down:
        return FormKey::kDownArrow;
    case Qt::Key_Left:
        return FormKey::kLeftArrow;
    case Qt::Key_Right:
        return FormKey::kRightArrow;
    case Qt::Key_Home:
        return kHomeKey;
    case Qt::Key_End:
        return kEndKey;
    case Qt::Key_PageUp:
        return kPageUpKey;
    case Qt::Key_PageDown:
        return kPageDownKey;
    case Qt::Key_Period:
        // Without Control the period goes on to the text below and is typed as a character.
        if (modifiers & Qt::ControlModifier)
            return FormKey::kEscapeLike;
        break;
    default:
        break;
    }
    // Alt or Control with a letter or a digit is an object's accelerator.
    if (modifiers & (Qt::AltModifier | Qt::ControlModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return uint16_t(FormKey::kFirstLetterAccel + (key - Qt::Key_A));
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return uint16_t(FormKey::kFirstDigitAccel + (key - Qt::Key_0));
    }
    // Only the first UTF-16 unit is passed on. Empty text gives 0, which keyPressEvent takes as no
    // key for the form.
    const QString text = event.text();
    return text.isEmpty() ? 0 : uint16_t(text.at(0).unicode());
}

int16_t FormsBase::keyMessage(uint16_t code) {
    return code >= FormKey::kFirstLetterAccel && code <= FormKey::kLastAccel ? kWMSpecialKey : kWMKey;
}

TFWindowRef FormsBase::glueWindow() const {
    // Inside the main window a form's own window is its sub-window's widget, not the main window.
    return OwnWindowOf(this);
}

void FormsBase::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Declared after the painter, so it is destroyed first, while the painter still exists.
    DrawFocusScope focus(painter, this);
    // This is the area to repaint, which may be smaller than the view.
    const QRectF rect(event->rect());
    SendTFWindowsMessage(true, glueWindow(), kWMPaint, 0, word(&rect));
}

void FormsBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSizeF size(event->size());
    SendTFWindowsMessage(true, glueWindow(), kWMSize, 0, word(&size));
}

void FormsBase::mouseDown(QMouseEvent* event, int clickCount) {
    FormEvent formEvent;
    formEvent.kind = FormEvent::Kind::MouseDown;
    formEvent.location = event->position();
    formEvent.clickCount = clickCount;
    formEvent.timestamp = uint32_t(event->timestamp());
    formEvent.modifiers = modifierBits(event->modifiers());
    SendTFWindowsMessage(true, glueWindow(), kWMMouseDown, word(&formEvent), 0);
    // The whole view is repainted after a click, whatever the form answered.
    update();
}

void FormsBase::mousePressEvent(QMouseEvent* event) {
    mouseDown(event, 1);
}

void FormsBase::mouseDoubleClickEvent(QMouseEvent* event) {
    mouseDown(event, 2);
}

void FormsBase::wheelEvent(QWheelEvent* event) {
    FormEvent formEvent;
    formEvent.kind = FormEvent::Kind::ScrollWheel;
    formEvent.location = event->position();
    // Qt reports wheel turns in eighths of a degree: a usual notch of 120 becomes 15 degrees.
    formEvent.delta = QPointF(event->angleDelta()) / 8.0;
    formEvent.timestamp = uint32_t(event->timestamp());
    formEvent.modifiers = modifierBits(event->modifiers());
    // A nonzero answer means the form used the turn; otherwise QWidget leaves the event unaccepted
    // and it can reach the parent.
    if (SendTFWindowsMessage(true, glueWindow(), kWMScrollWheel, word(&formEvent), 0) != 0)
        event->accept();
    else
        QWidget::wheelEvent(event);
}

void FormsBase::keyPressEvent(QKeyEvent* event) {
    uint16_t code = remapKey(*event);
    if (code != 0) {
        code = FormCountHomeEnd(code);
        const WinWord answer =
            SendTFWindowsMessage(true, glueWindow(), keyMessage(code), code, WinWord(event->timestamp()));
        // Only the low byte of the answer counts: 0x0100 would be taken as unused, and the key
        // would go on to QWidget.
        if ((answer & 0xFF) != 0) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool FormsBase::focusNextPrevChild(bool next) {
    // Tab and back-tab go to the form, which moves the focus in its own order.
    const uint16_t code = next ? FormKey::kTab : FormKey::kBackTab;
    if (GetWindowProc(glueWindow()))
        SendTFWindowsMessage(true, glueWindow(), kWMKey, code, 0);
    // True even when the window has no procedure: Qt then takes the Tab as handled and does not
    // move the focus along its own chain.
    return true;
}
