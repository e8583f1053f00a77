/*
 * Puts a toolkit control behind a form object and carries traffic both ways between them.
 * createViewer fills a request, lets a subclass hook adjust it and gets the control from one
 * process-wide factory; until that succeeds viewer_ is null, so the methods that touch the control
 * test it first. Form messages enter at objProc and act on the control. User actions leave through
 * action or doControlAccelerator to the button procedure, and FOBtnButtonProc translates them for
 * the owner's procedure. The fudge ties the stored rectangle to the taller control frame and must
 * be set before createViewer to count in the first frame.
 */
#include "controls/FOControlCommon.h"

#include "core/base/ErrorHandler.h"
#include "core/base/SystemMetrics.h"
#include "printing/engine/DrawContext.h"

#include <QHash>
#include <QTimer>

namespace {

// A function-local static is built on first use, so a factory can be set even during static
// initialisation. Setter, getter and createViewer share this one object.
FormViewerFactory& viewerFactory() {
    static FormViewerFactory factory;
    return factory;
}

// The texts of the "Accessibility" table by key; none are written yet, so every description is "".
QString accessibilityString(const QString& key) {
    static const QHash<QString, QString> table;
    return table.value(key, QString(""));
}

// How long a button stays highlighted after its accelerator.
constexpr int kAcceleratorFlashMs = 1000 / 6;

} // namespace

// Hands back the factory that was in place, so a caller can restore it later.
FormViewerFactory SetFormViewerFactory(FormViewerFactory factory) {
    return std::exchange(viewerFactory(), std::move(factory));
}

// The reference is to the shared object itself, so a later SetFormViewerFactory shows through it.
const FormViewerFactory& GetFormViewerFactory() {
    return viewerFactory();
}

// The base gets a copy of init with an empty rectangle, so the object has no area until
// createViewer stores the real one.
FOControlCommon::FOControlCommon(const FormObjInit& init)
    : FormObj([&] {
          FormObjInit zero = init;
          zero.rect = QRectF();
          return zero;
      }()) {}

FOControlCommon::~FOControlCommon() = default;

// The order of the tests settles what mixed bits mean. kTabOrRadio is a tab view beside
// kPushButton but a radio button without it: 0x3 gives kControlTabView, 0x2 gives
// kControlRadioButton. 0xB gives kControlToggleButton, because kToggle is tested first.
int16_t FOControlCommon::StyleToControlType(uint32_t style) {
    using namespace ControlStyle;
    if (style & kPushButton) {
        if (style & kToggle)
            return kControlToggleButton;
        return (style & kTabOrRadio) ? kControlTabView : kControlPushButton;
    }
    if (style & kCheckBox)
        return kControlCheckBox;
    return (style & kTabOrRadio) ? kControlRadioButton : kControlFormView;
}

// Style and rectangle are stored before the type is checked, so a bad type or an empty factory
// still leaves the object with its place, only without a control.
void FOControlCommon::createViewer(QObject* tableField, int16_t controlType, uint32_t style,
                                   const QString& title, const QRectF& rect, int32_t createParm) {
    // With a fudge of 4, a rectangle 20 high asks for a control 24 high; controlRect takes the 4
    // off again.
    QRectF grown = rect;
    grown.setHeight(rect.height() + fudge_);
    controlStyle_ = style;
    // Goes straight to the base, past the override that moves an existing control and holds back
    // the invalidation.
    FormObj::setRect(rect);
    if (controlType < 0 || controlType >= kControlTypeCount) {
        TF_ERROR(kBadControlType, controlType, 0);
        return;
    }
    controlType_ = controlType;
    FormViewerRequest request;
    request.controlType = controlType;
    request.style = style;
    request.title = title;
    request.rect = grown;
    request.createParm = createParm;
    request.border = border();
    request.tableField = tableField;
    // Runs once the request is complete and before the factory reads it, so a subclass can change
    // any field.
    prepareViewerRequest(request);
    const FormViewerFactory& factory = viewerFactory();
    if (!factory)
        return;
    bool adopted = false;
    viewer_ = factory(*this, request, &adopted);
    if (!viewer_)
        return;
    if (adopted) {
        // A control the window already holds stays where the window put it.
        setIgnoreLayout(true);
    } else {
        // Buttons take Return or Escape as their key; with both bits Escape wins.
        if (controlType == kControlCheckBox || controlType == kControlPushButton ||
            controlType == kControlPlainPushButton || controlType == kControlRadioButton) {
            if (style & ControlStyle::kDefaultButton)
                viewer_->setKeyEquivalent(QStringLiteral("\r"));
            if (style & ControlStyle::kCancelButton)
                viewer_->setKeyEquivalent(QStringLiteral("\x1b"));
        }
    }
    // The test is isNull, not isEmpty: an empty but non-null title is still written to the
    // control.
    if (!title.isNull() && (controlType == kControlToggleButton || controlType == kControlCheckBox ||
                            controlType == kControlPushButton || controlType == kControlPlainPushButton ||
                            controlType == kControlPopupButton || controlType == kControlRadioButton ||
                            controlType == kControlStaticText))
        viewer_->setStringValue(title);
    // Applies a hidden state that was set before the control existed.
    if (viewer_->hasFrame())
        viewer_->setHidden(isHidden());
    // The base keeps this object as viewer(); drawInFormCoordinates compares it with the view
    // being painted.
    if (QObject* object = viewer_->object())
        setViewer(object);
    setAccessibilityDescription();
}

// Pointers travel as integers: d1 is cast back to the QString or QRectF that the message calls
// for, and a null one is ignored. Messages without a case go to the base.
FormWord FOControlCommon::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    FormViewer* v = viewer_.get();
    switch (message) {
    case kObjDisable:
        if (v)
            v->setEnabled(false);
        return 0;
    case kObjDraw:
    case kObjSetFont:
        return 0;
    case kObjEnable:
        if (v)
            v->setEnabled(true);
        return 0;
    case kObjAccelerator:
        if (isHidden() || !isEnabled())
            return 0;
        return acceleratorKey();
    case kObjDoAccelerator:
        return doControlAccelerator();
    case kObjHilight:
        return (v && v->intValue() != 0) ? 1 : 0;
    case kObjTitle:
        if (auto* out = reinterpret_cast<QString*>(d1); out && v)
            *out = v->title();
        return 0;
    // Hides the control without touching the object's own flag; setHiddenState sets the two
    // together.
    case kObjHide:
    case kObjObscure:
        if (v)
            v->setHidden(true);
        return 0;
    case kObjInval:
        if (v)
            v->setNeedsDisplay();
        return 0;
    case kObjSetPosition:
        if (const auto* r = reinterpret_cast<const QRectF*>(d1))
            setRect(*r);
        return 0;
    case kObjReveal:
    case kObjShow:
        if (v)
            v->setHidden(false);
        return 0;
    case kObjSelect:
    case kObjSetFocus:
    case kObjWantsAccel:
        return 1;
    // Here d1 selects the look: 256 is a plain border that is not the default button, 0 removes
    // the plain border, and other values make a default button with Return as its key. From style
    // 0x21, 256 gives 0x1001 and 1 gives 0x1021.
    case kObjSetBorder: {
        uint32_t s = style();
        if (d1 == 256) {
            s = (s & ~ControlStyle::kDefaultButton) | ControlStyle::kBorderPlain;
            if (v)
                v->setKeyEquivalent(QString());
        } else if (d1 == 0) {
            s &= ~ControlStyle::kBorderPlain;
            if (v)
                v->setKeyEquivalent(QString());
        } else {
            s |= ControlStyle::kDefaultButton | ControlStyle::kBorderPlain;
            if (v)
                v->setKeyEquivalent(QStringLiteral("\r"));
        }
        setControlStyle(s);
        return 0;
    }
    case kObjSetHilight:
        if (v)
            v->setIntValue(d1 != 0 ? 1 : 0);
        return 0;
    case kObjSetTitle:
        if (const auto* t = reinterpret_cast<const QString*>(d1); t && v)
            v->setTitle(*t);
        return 0;
    default:
        return FormObj::objProc(message, d1, d2, d3);
    }
}

// Reads the live frame, so a place the toolkit gave the control wins over the stored rectangle.
QRectF FOControlCommon::controlRect() const {
    if (!viewer_ || !viewer_->hasFrame())
        return rect();
    QRectF r = viewer_->frame();
    r.setHeight(r.height() - fudge_);
    return r;
}

// For an object at (30, 50) painting in its own view, the painter moves by (-30, -50), so what
// draw puts at (30, 50) lands on the view's origin. The update rectangle moves the opposite way to
// match. In another view both stay as they are.
void FOControlCommon::drawInFormCoordinates(const std::function<void(const QRectF& update)>& draw) {
    DrawContext* context = CurrentDrawContext();
    // The object's own view paints in its own coordinates; the grid draws in the form view's.
    const bool ownView = context && context->painter && context->view && context->view == viewer();
    QRectF update = updateBounds();
    if (ownView) {
        context->painter->save();
        context->painter->translate(-rect().topLeft());
        update = update.translated(rect().topLeft());
    }
    draw(update);
    if (ownView)
        context->painter->restore();
}

void FOControlCommon::setRect(const QRectF& r) {
    // The base's rectangle follows without invalidating: the control redraws itself.
    if (viewer_ && viewer_->hasFrame()) {
        QRectF grown = r;
        grown.setHeight(r.height() + fudge_);
        viewer_->setFrame(grown);
    }
    // The flag is saved and put back, so an object that was already hidden stays hidden.
    const bool wasHidden = isHidden();
    setIsHidden(true); // inval() does nothing for a hidden object
    FormObj::setRect(r);
    setIsHidden(wasHidden);
}

std::optional<QRectF> FOControlCommon::cursorRgn(const QPointF* point) {
    const QRectF r = controlRect();
    if (point && !r.contains(*point))
        return std::nullopt;
    return r;
}

void FOControlCommon::setHiddenState(bool hidden) {
    setIsHidden(hidden);
    if (viewer_)
        viewer_->setHidden(hidden);
}

// Writes both copies of the style: the one controlStyle() returns and the base's, which
// kObjSetBorder and routeTextCommand read.
void FOControlCommon::setControlStyle(uint32_t s) {
    controlStyle_ = s;
    setStyle(s);
}

FormWord FOControlCommon::action() {
    if (!buttonProc_)
        return 0;
    if (buttonProc_(this, kButtonWillAct, objID(), 0) != 0)
        return 0;
    // The value is read after kButtonWillAct has answered, so it includes a change made during
    // that call.
    return buttonProc_(this, kButtonAct, objID(), viewer_ ? viewer_->intValue() : 0);
}

// Unlike action, this sends no kButtonWillAct first, so the procedure cannot stop it that way.
FormWord FOControlCommon::doControlAccelerator() {
    if (!viewer_ || viewer_->isHidden() || !viewer_->canHighlight())
        return 0;
    viewer_->highlight(true);
    // The highlight goes after a moment on its own; the action does not wait for it.
    std::weak_ptr<FormObj> weak = weak_from_this();
    QTimer::singleShot(kAcceleratorFlashMs, [weak] {
        if (auto self = std::static_pointer_cast<FOControlCommon>(weak.lock()))
            if (self->viewer_)
                self->viewer_->highlight(false);
    });
    return buttonProc_ ? buttonProc_(this, kButtonAct, objID(), 0) : 0;
}

int16_t FOControlCommon::acceleratorKey() const {
    return StringToAccelerator(viewer_ ? viewer_->title() : QString());
}

// Window 12, table 3 and object 7 give 12:3:7 for a cell field and 12:7 otherwise, where tableID
// is ignored.
QString FOControlCommon::accessibilityKey(int16_t formWinID, int16_t tableID) const {
    if (isTableField())
        return QStringLiteral("%1:%2:%3").arg(formWinID).arg(tableID).arg(objID());
    return QStringLiteral("%1:%2").arg(formWinID).arg(objID());
}

void FOControlCommon::setAccessibilityDescription(int16_t formWinID, int16_t tableID) {
    if (viewer_)
        viewer_->setAccessibilityDescription(accessibilityString(accessibilityKey(formWinID, tableID)));
}

// An arrow leaves the field when the caret is already at that end of the text. With five
// characters and the caret at 5, MoveDown goes to the form and MoveUp stays in the text view; with
// all five selected both go to the form.
FOControlCommon::CommandRoute FOControlCommon::routeTextCommand(TextCommand command,
                                                                const FormTextState& state,
                                                                uint16_t eventChar,
                                                                bool returnMovesBetweenFields) const {
    const int length = static_cast<int>(state.text.size());
    const int start = std::min(state.selStart, state.selEnd);
    const int end = std::max(state.selStart, state.selEnd);
    // Empty text also passes this test, so Newline in an empty multi-line field goes to the form.
    const bool allSelected = start == 0 && end == length;
    const bool caret = start == end;
    switch (command) {
    case TextCommand::Tab:
    case TextCommand::BackTab:
        return (isTableField() || isRuncalcEntryField()) ? CommandRoute::Form : CommandRoute::TextView;
    case TextCommand::MoveUp:
        return (allSelected || length == 0 || (caret && start == 0)) ? CommandRoute::Form
                                                                     : CommandRoute::TextView;
    case TextCommand::MoveDown:
        return (allSelected || length == 0 || (caret && start == length)) ? CommandRoute::Form
                                                                          : CommandRoute::TextView;
    case TextCommand::Newline:
        if (allSelected || eventChar == 3 || returnMovesBetweenFields ||
            !(style() & ControlStyle::kMultiLine))
            return CommandRoute::Form;
        return CommandRoute::LineBreak;
    case TextCommand::Cancel:
        return CommandRoute::Form;
    case TextCommand::Other:
        break;
    }
    return CommandRoute::TextView;
}

// The control goes before the base closes; from then on formViewer() is null and a pending
// highlight timer does nothing.
void FOControlCommon::close() {
    viewer_.reset();
    FormObj::close();
}

// Both steps reach the same owner procedure. A nonzero answer to the first makes action stop,
// which is how the owner refuses.
FormWord FOBtnButtonProc(FormObj* object, int16_t message, FormWord a, FormWord b) {
    if (!object || !object->proc())
        return 0;
    if (message == kButtonWillAct)
        return object->proc()(object, 0, object->objID(), 0, 0);
    if (message == kButtonAct)
        return object->proc()(object, 5, a, b, 0);
    return 0;
}

// A first Home gives 1282 and a second 1283; End gives 1284, then 1285. The second press resets
// the counter, so a third counts as a first again. Any other key passes through unchanged and
// resets it too, so Home, A, Home is two single presses.
uint16_t FormCountHomeEnd(uint16_t code) {
    KeyCounter& counter = GetKeyCounter();
    if (code != KeyCounter::kHomeKey && code != KeyCounter::kEndKey) {
        counter.Reset();
        return code;
    }
    const bool home = code == KeyCounter::kHomeKey;
    if (counter.GetCount(code, true) >= 2) {
        counter.Reset();
        return home ? 1283 : 1285;
    }
    return home ? 1282 : 1284;
}
