/*
 * Puts widgets behind the simple controls and passes other control types to the factory registered
 * before it. For a request it looks in the object's window for a widget tagged with the object's
 * id, else builds one under the form's base, then connects it to the object and wraps it in a
 * QtControlViewer. From there control runs both ways: clicks and scroller moves call the object's
 * action through a weak pointer, and the object sets the look and value of the widget through the
 * viewer. A scroller's position crosses as a fraction from 0 to 1 and sits on the bar as 0 to
 * kScrollerSteps.
 */
#include "controls/ui/QtControlViewers.h"

#include "controls/FOSimple.h"
#include "core/ui/ViewExtensions.h"
#include "forms/FormObj.h"
#include "forms/ui/FormsBase.h"
#include "printing/engine/DrawShapes.h"

#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>

#include <cmath>

namespace {

// Space (and Select) press a button; every other key is the form's.
bool isButtonKey(const QKeyEvent& event) {
    // Shift is not in the mask, so Shift+Space still presses the button while Ctrl+Space goes to
    // the form.
    return (event.key() == Qt::Key_Space || event.key() == Qt::Key_Select) &&
           !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Searches all depths below root. An id of zero or less matches nothing, so such an object gets a
// widget of its own; when two widgets carry the same tag, the first in Qt's child order wins.
QWidget* findTagged(QWidget* root, int16_t id) {
    if (!root || id <= 0)
        return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->property("tfTag").isValid() && w->property("tfTag").toInt() == id)
            return w;
    return nullptr;
}

// A type listed here needs a case in makeWidget as well, or it lands in that switch's default and
// becomes a plain label, as static text does on purpose.
bool isMine(int16_t controlType) {
    switch (controlType) {
    case kControlToggleButton:
    case kControlCheckBox:
    case kControlImage:
    case kControlPushButton:
    case kControlPlainPushButton:
    case kControlRadioButton:
    case kControlScroller:
    case kControlStaticText:
        return true;
    default:
        return false;
    }
}

QWidget* makeWidget(const FormViewerRequest& request, QWidget* parent) {
    switch (request.controlType) {
    case kControlToggleButton: {
        auto* b = new FormsPushButton(parent);
        b->setCheckable(true);
        return b;
    }
    case kControlCheckBox:
        return new FormsCheckBox(parent);
    case kControlRadioButton: {
        auto* b = new FormsRadioButton(parent);
        // Qt makes radio buttons auto-exclusive by default: checking one would uncheck its
        // siblings under the same parent, even those of another group.
        b->setAutoExclusive(false);
        return b;
    }
    case kControlPushButton:
    case kControlPlainPushButton:
        return new FormsPushButton(parent);
    case kControlImage: {
        auto* view = new QLabel(parent);
        view->setAlignment(Qt::AlignCenter);
        return view;
    }
    case kControlScroller: {
        auto* bar = new QScrollBar(Qt::Vertical, parent);
        bar->setRange(0, QtControlViewer::kScrollerSteps);
        return bar;
    }
    default:
        return new QLabel(parent);
    }
}

// Jumps to either end of the bar have no part of their own and come out as None, which is still
// passed to the object's action.
ScrollerPart partOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderPageStepSub:
        return ScrollerPart::PageBack;
    case QAbstractSlider::SliderMove:
        return ScrollerPart::Knob;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollerPart::PageForward;
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollerPart::LineBack;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollerPart::LineForward;
    default:
        return ScrollerPart::None;
    }
}

// Clicks and scroller parts reach the object; the object may be gone by then.
void connectActions(QWidget* widget, FormObj& object) {
    std::weak_ptr<FormObj> weak = object.weak_from_this();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // The button is also the connection's context, so the connection ends with it. The locked
        // pointer keeps the object alive to the end of the handler, even if the action drops the
        // form's last reference to it.
        QObject::connect(button, &QAbstractButton::clicked, button, [weak] {
            const std::shared_ptr<FormObj> keep = weak.lock();
            auto* control =
                keep && keep->isControlCommon() ? static_cast<FOControlCommon*>(keep.get()) : nullptr;
            if (!control)
                return;
            // Qt has already changed the check mark when it emits clicked, so the mark is set
            // again from the stored value after the action has run, not before.
            control->action();
            // A refused action leaves the control showing the stored value.
            if (auto* bound = dynamic_cast<FOBoundButton*>(control); bound && bound->storedValue()) {
                if (auto* box = dynamic_cast<FOCheckBox*>(bound))
                    box->refreshFromData();
                else if (auto* radio = dynamic_cast<FORadioBtn*>(bound))
                    radio->refreshFromData();
            }
        });
    } else if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
        // Qt emits this signal after it has moved sliderPosition but before value follows, so the
        // handler reads sliderPosition.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [weak, bar](int action) {
            const std::shared_ptr<FormObj> keep = weak.lock();
            // An expired object gives a null pointer here, and the cast of null is null, so one
            // test covers both a dead object and one of another class.
            auto* scroll = dynamic_cast<FOScrollBar*>(keep.get());
            if (!scroll)
                return;
            // A drag stores its fraction before the action runs, so an action that asks the viewer
            // for the value finds the new one: position 2500 of 10000 becomes 0.25. Page and line
            // steps store nothing here.
            if (action == QAbstractSlider::SliderMove)
                if (auto* extras = ControlExtrasOf(scroll->formViewer()))
                    extras->setDoubleValue(double(bar->sliderPosition()) / QtControlViewer::kScrollerSteps);
            scroll->action(partOf(action));
        });
    }
}

} // namespace

// ---- Buttons

void FormsCheckBox::keyPressEvent(QKeyEvent* event) {
    // Qt's own button code moves the focus between buttons on the arrow keys; an ignored event
    // goes to the parent widget instead.
    if (isButtonKey(*event))
        QCheckBox::keyPressEvent(event);
    else
        event->ignore();
}

// Qt presses on key down and clicks on key up, so the release has to pass the same test as the
// press for the click to come.
void FormsCheckBox::keyReleaseEvent(QKeyEvent* event) {
    if (isButtonKey(*event))
        QCheckBox::keyReleaseEvent(event);
    else
        event->ignore();
}

void FormsRadioButton::keyPressEvent(QKeyEvent* event) {
    if (isButtonKey(*event))
        QRadioButton::keyPressEvent(event);
    else
        event->ignore();
}

void FormsRadioButton::keyReleaseEvent(QKeyEvent* event) {
    if (isButtonKey(*event))
        QRadioButton::keyReleaseEvent(event);
    else
        event->ignore();
}

// Qt's default flips a checkable button, and with auto-exclusion off that would let a second click
// switch the button off. The clicked signal still follows, so the object's action runs on a lit
// button too.
void FormsRadioButton::nextCheckState() {
    setChecked(true);
}

void FormsPushButton::keyPressEvent(QKeyEvent* event) {
    if (isButtonKey(*event))
        QPushButton::keyPressEvent(event);
    else
        event->ignore();
}

void FormsPushButton::keyReleaseEvent(QKeyEvent* event) {
    if (isButtonKey(*event))
        QPushButton::keyReleaseEvent(event);
    else
        event->ignore();
}

// ---- The viewer

QtControlViewer::QtControlViewer(QWidget* widget, int16_t controlType, bool adopted)
    : QtFormViewer(widget, controlType, adopted), widget_(widget) {}

// The exact fraction stays in value_ and the bar takes the nearest step: one third is shown at
// 3333 but read back unrounded. Signals are blocked so that a value set by the program is not
// reported by the bar as a change.
void QtControlViewer::setDoubleValue(double value) {
    value_ = std::clamp(value, 0.0, 1.0);
    if (auto* bar = qobject_cast<QScrollBar*>(widget_)) {
        const QSignalBlocker quiet(bar);
        bar->setValue(int(std::lround(value_ * kScrollerSteps)));
    }
}

// Solves Qt's knob formula for the page step. A proportion of 0.25 gives 0.25 / 0.75 * 10000,
// rounded to 3333, and 3333 / 13333 is a quarter again. At 1.0 the division would be by zero, so a
// step of 1000 times the range stands in and the knob all but fills the bar.
void QtControlViewer::setKnobProportion(double proportion) {
    knob_ = std::clamp(proportion, 0.0, 1.0);
    if (auto* bar = qobject_cast<QScrollBar*>(widget_)) {
        // Qt's knob is pageStep / (range + pageStep).
        const double step =
            knob_ >= 1.0 ? double(kScrollerSteps) * 1000 : knob_ / (1.0 - knob_) * kScrollerSteps;
        // The cap at 1e9 keeps proportions just below 1 within int; the floor of 1 gives a
        // proportion of 0 a valid step.
        bar->setPageStep(std::max(1, int(std::lround(std::min(step, 1e9)))));
    }
}

void QtControlViewer::setImage(const QImage& image) {
    if (auto* view = qobject_cast<QLabel*>(widget_))
        view->setPixmap(QPixmap::fromImage(image));
}

void QtControlViewer::setTextAlignment(Qt::Alignment alignment) {
    if (auto* label = qobject_cast<QLabel*>(widget_))
        label->setAlignment(alignment | Qt::AlignVCenter);
}

void QtControlViewer::setTextColor(const QColor& color) {
    if (!widget_ || !color.isValid())
        return;
    // A disabled control keeps the style's grey text.
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    widget_->setPalette(palette);
}

void QtControlViewer::setBackgroundColor(const std::optional<QColor>& color) {
    if (!widget_)
        return;
    // Without a colour the fill is switched off and the parent shows through; the old palette
    // entry may stay, since a later colour overwrites it.
    widget_->setAutoFillBackground(color.has_value());
    if (color) {
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::Window, *color);
        widget_->setPalette(palette);
    }
}

void QtControlViewer::setTextFont(const QFont& font) {
    if (widget_)
        widget_->setFont(font);
}

void InstallQtControlViewers() {
    // Taken once, at installation, so the order of the install calls fixes the chain. With no
    // earlier factory, the types not handled here get no viewer.
    FormViewerFactory previous = GetFormViewerFactory();
    SetFormViewerFactory([previous](FormObj& object, const FormViewerRequest& request,
                                    bool* adopted) -> std::unique_ptr<FormViewer> {
        if (!isMine(request.controlType))
            return previous ? previous(object, request, adopted) : nullptr;
        auto* window = qobject_cast<QWidget*>(object.window());
        QWidget* base = window ? formsBase(window) : nullptr;
        if (!base)
            base = window;
        if (adopted)
            *adopted = false;
        // An icon whose picture is missing has no image view.
        QImage icon;
        // Looked up before the search for a tagged widget, so a missing icon means no viewer even
        // where the window holds a widget for it.
        if (request.controlType == kControlImage) {
            icon = CQ_LoadIcon(int16_t(request.createParm));
            if (icon.isNull())
                return nullptr;
        }
        // Searches the whole window, although a new widget goes under the base.
        QWidget* widget = findTagged(window, object.objID());
        const bool own = widget == nullptr;
        if (own) {
            if (!base)
                return nullptr;
            widget = makeWidget(request, base);
            widget->setGeometry(request.rect.toAlignedRect());
            // A text whose box has room for more lines than one breaks into them rather than being cut
            // at the box's right edge.
            if (auto* label = qobject_cast<QLabel*>(widget);
                label && request.controlType == kControlStaticText)
                label->setWordWrap(request.rect.height() >= 2 * label->fontMetrics().height());
        } else if (adopted) {
            *adopted = true;
        }
        // A push button's click leaves the focus in the field being edited (its action asks the form to
        // end that editing); a check box or radio button takes the focus once the form has let it go.
        FormsBase::applyClickRule(widget);
        connectActions(widget, object);
        // The last argument decides who deletes the widget: an adopted one stays with its window,
        // one made here goes with the viewer.
        auto viewer = std::make_unique<QtControlViewer>(widget, request.controlType, !own);
        if (!icon.isNull())
            viewer->setImage(icon);
        return viewer;
    });
}
