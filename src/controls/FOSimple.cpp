/*
 * Builds the plain form controls: labels, icons, push buttons, check boxes, radio buttons and
 * scroll bars. A make function creates the object, gives it a viewer and then applies whatever
 * needs that viewer, such as fonts, pictures or the stored state. The form talks to an object
 * through objProc, which answers what the control handles itself and leaves the rest to
 * FOControlCommon; news for the owner goes out through the object's procedure. Check boxes and
 * radio buttons share FOBoundButton, which reads and writes their field through the data binder.
 * Their clicks arrive through CheckButtonProc and RadioButtonProc and end in setCheck or
 * selectButton.
 */
#include "controls/FOSimple.h"

#include "core/base/ErrorHandler.h"
#include "core/base/SystemMetrics.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"

#include <cmath>

namespace {

// The answer to a refresh: the form runs only when every object reports it refreshed.
constexpr FormWord kRefreshed = 1;

std::optional<QFont> controlFont() {
    return CQ_fontWithPeloraID(CQ_GetNormalSystemFont());
}

QSizeF textExtent(const QString& text, const std::optional<QFont>& font) {
    return CQ_StringExtent(text, font, std::nullopt);
}

// Asks the owner for a colour by passing the address of id for it to fill in. Without a procedure,
// or when the owner leaves id alone, the answer is 0.
int16_t askColor(FormObj& object, int16_t message) {
    int16_t id = 0;
    if (object.proc())
        object.proc()(&object, message, object.objID(), reinterpret_cast<FormWord>(&id), 0);
    return id;
}

// A key reaching a focused button (the control keeps Space for itself): the form sees it first (Return,
// Escape, accelerators); Tab, back-tab and the arrows then move to the next or previous object.
FormWord buttonKey(FormObj& object, uint16_t key, uint32_t when) {
    const FormKeyRecord record{key, when};
    // The procedure takes the address of this pointer, not of the record. Both live on the stack,
    // so they are valid only during the call.
    const FormKeyRecord* handle = &record;
    if (object.proc() &&
        object.proc()(&object, 2, object.objID(), reinterpret_cast<FormWord>(&handle), 0) != 0)
        return 1;
    switch (key) {
    case FormKey::kTab:
    case FormKey::kBackTab:
    case FormKey::kUpArrow:
    case FormKey::kDownArrow:
    case FormKey::kLeftArrow:
    case FormKey::kRightArrow:
        if (object.proc())
            object.proc()(&object, ControlNotify::kLeaveWithKey, object.objID(), key, 0);
        // These keys count as handled even when there is no procedure to tell.
        return 1;
    default:
        return 0;
    }
}

} // namespace

// The title's extent plus an end cap on either side: a title 40 wide with caps of 8 gives 56. The
// minimum width is applied by the caller, in FOButton::objProc.
double ButtonCalcPushButtonWidth(const QString& title) {
    return textExtent(title, controlFont()).width() +
           2.0 * SystemMetrics::sharedInstance()->pushButtonEndCapWidth();
}

// ---- Labels --------------------------------------------------------------------------------------------

std::shared_ptr<FOLabel> FOLabel::make(const FormObjInit& init, const FOLabelParams& params) {
    auto label = std::make_shared<FOLabel>(init);
    label->setBorderField(params.borderStyle);
    label->text_ = params.title;
    label->createViewer(nullptr, kControlStaticText, 0, params.title, init.rect, 0);
    // Has to follow createViewer, because the colours, alignment and font are set on the viewer's
    // extras.
    label->adoptFontSettings();
    return label;
}

FOLabel::FOLabel(const FormObjInit& init) : FOControlCommon(init), hFont_(CQ_GetPeloraFontPlain()) {}

void FOLabel::setText(const QString& text) {
    // The text is kept here as well as in the viewer; the title, accelerator and preferred size
    // are all answered from this copy.
    text_ = text;
    if (formViewer())
        formViewer()->setStringValue(text);
}

Qt::Alignment FOLabel::alignment() const {
    // Right is tested first, so it wins when both style bits are set; with neither bit the text is
    // on the left.
    if (style() & LabelStyle::kRight)
        return Qt::AlignRight;
    if (style() & LabelStyle::kCentre)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

void FOLabel::adoptFontSettings() {
    FormControlExtras* extras = ControlExtrasOf(formViewer());
    std::optional<QColor> background;
    // The owner is asked for a background only when the colour's use is 3. Otherwise the empty
    // optional is passed on below, while the text colour is asked for in every case.
    if (color().use == 3)
        background = CQ_colorWithPeloraColor(askColor(*this, ControlNotify::kEraseColor));
    const QColor text = CQ_colorWithPeloraColor(askColor(*this, ControlNotify::kTextColor));
    if (!extras)
        return;
    extras->setBackgroundColor(background);
    extras->setTextColor(text);
    extras->setTextAlignment(alignment());
    // When the id yields no font, the viewer keeps the one it has.
    if (const std::optional<QFont> font = CQ_fontWithPeloraID(hFont_))
        extras->setTextFont(*font);
}

FormWord FOLabel::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    switch (message) {
    case kObjAccelerator:
        // A hidden label must not claim a key, and an empty one has no text to take it from.
        if (isHidden() || text_.isEmpty())
            return 0;
        return StringToAccelerator(text_);
    case kObjPreferredSize: {
        auto* size = reinterpret_cast<QSizeF*>(d1);
        if (!size)
            return 1;
        if (text_.isEmpty()) {
            *size = QSizeF(0, 0);
            return 1;
        }
        const QSizeF extent = textExtent(text_, CQ_fontWithPeloraID(hFont_));
        // A width of 0 asks for the natural one, and any other is kept. For a text of 120 by 14, a
        // size of (0, 0) becomes (120, 14) and (80, 0) becomes (80, 14). An empty text gives (0,
        // 0) whatever came in.
        if (size->width() == 0)
            size->setWidth(extent.width());
        size->setHeight(extent.height());
        return 1;
    }
    case kObjTitle:
        if (auto* out = reinterpret_cast<QString*>(d1))
            *out = text_;
        return 0;
    case kObjSelect:
    case kObjSetFocus:
        return 1;
    case kObjSetFont:
        // Only the low 16 bits of the word count. The font id must be stored first, since
        // adoptFontSettings reads it from hFont_.
        hFont_ = static_cast<uint16_t>(d1);
        adoptFontSettings();
        inval();
        return 0;
    case kObjSetTitle:
        if (const auto* t = reinterpret_cast<const QString*>(d1))
            setText(*t);
        return 0;
    case kObjRefresh:
        return kRefreshed;
    default:
        return FOControlCommon::objProc(message, d1, d2, d3);
    }
}

// ---- Icons ---------------------------------------------------------------------------------------------

std::shared_ptr<FOIcon> FOIcon::make(const FormObjInit& init, const FOIconParams& params) {
    auto icon = std::make_shared<FOIcon>(init);
    // An icon is 32 by 32 whatever size the form gives; only the top left corner is taken from the
    // rectangle. setRect keeps to the same rule when the icon is moved.
    const QRectF square(init.rect.topLeft(), QSizeF(32, 32));
    icon->createViewer(nullptr, kControlImage, 0, QString(), square, params.resID);
    icon->setIconNumber(params.resID);
    return icon;
}

FOIcon::FOIcon(const FormObjInit& init) : FOControlCommon(init) {}

void FOIcon::setRect(const QRectF& rect) {
    FOControlCommon::setRect(QRectF(rect.topLeft(), QSizeF(32, 32)));
}

void FOIcon::setIconNumber(int16_t number) {
    FormControlExtras* extras = ControlExtrasOf(formViewer());
    if (!extras)
        return;
    const QImage image = CQ_LoadIcon(number);
    // A picture that cannot be loaded leaves the old one in place, and iconNumber_ with it, so the
    // number matches the picture last set.
    if (image.isNull())
        return;
    iconNumber_ = number;
    extras->setImage(image);
    inval();
}

FormWord FOIcon::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    switch (message) {
    case kObjDisable:
    case kObjEnable:
        // The picture looks the same either way.
        inval();
        return 0;
    // The caller's string is left untouched, as an icon has no text to give.
    case kObjTitle:
        return 0;
    case kObjSelect:
    case kObjSetFocus:
        return 1;
    case kObjSetTitle:
        // A text title means nothing to an icon: setIconNumber changes the picture.
        return 0;
    case kObjRefresh:
        return kRefreshed;
    default:
        return FOControlCommon::objProc(message, d1, d2, d3);
    }
}

// ---- Push buttons --------------------------------------------------------------------------------------

std::shared_ptr<FOButton> FOButton::make(const FormObjInit& init, const FOButtonParams& params) {
    auto button = std::make_shared<FOButton>(init);
    button->setIsAcceleratable(true);
    button->setFudgeForControls(4);
    // Two object ids get an icon of their own; every other button passes 0.
    const int32_t icon = init.id == 2802 ? kIconButton2802 : init.id == 2803 ? kIconButton2803 : 0;
    button->createViewer(nullptr, StyleToControlType(init.style), init.style, params.title, init.rect, icon);
    button->setButtonProc(FOBtnButtonProc);
    return button;
}

FOButton::FOButton(const FormObjInit& init) : FOControlCommon(init) {}

FormWord FOButton::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    switch (message) {
    case kObjClick:
        return doControlAccelerator();
    case kObjDoAccelerator:
        // Does the same as a click, but the result is dropped and the answer is 0.
        doControlAccelerator();
        return 0;
    case kObjPreferredSize: {
        if (auto* size = reinterpret_cast<QSizeF*>(d1)) {
            const double width = ButtonCalcPushButtonWidth(formViewer() ? formViewer()->title() : QString());
            // Both dimensions are overwritten, whatever the caller put in. A short title is
            // widened to kMinPushButtonWidth, and a missing viewer is measured as an empty title.
            size->setWidth(width > kMinPushButtonWidth ? width : kMinPushButtonWidth);
            size->setHeight(SystemMetrics::sharedInstance()->pushButtonHeight());
        }
        return 1;
    }
    case kObjRefresh:
        return kRefreshed;
    case kObjKey:
        return buttonKey(*this, uint16_t(d1), uint32_t(d2));
    default:
        return FOControlCommon::objProc(message, d1, d2, d3);
    }
}

// ---- Check boxes and radio buttons ---------------------------------------------------------------------

FOBoundButton::FOBoundButton(const FormObjInit& init) : FOControlCommon(init) {
    setIsAcceleratable(true);
    setFudgeForControls(4);
}

int16_t FOBoundButton::storageSize() const {
    return dataBinder() ? dataBinder()->dataSize() : 0;
}

void FOBoundButton::makeControl(const QString& title) {
    const int16_t size = storageSize();
    // An unbound button is allowed and skips the check, though its storage size is 0; a bound
    // field must be 1, 2 or 4 bytes wide.
    if (dataBinder() && size != 1 && size != 2 && size != 4)
        TF_ERROR(kBadFlagSize, size, 0);
    // The factory bit only helps to choose the control type; the viewer itself gets the plain
    // style.
    const uint32_t s = style() | ControlStyle::kFactory;
    createViewer(nullptr, StyleToControlType(s), style(), title, rect(), 0);
}

// Empty means that there is no binder, no value, or a value that is neither a number nor a flag.
// Callers need this kept apart from a stored 0: setCheck and selectButton write only when there is
// a value to compare with.
std::optional<int32_t> FOBoundButton::storedValue() const {
    if (!dataBinder())
        return std::nullopt;
    const std::optional<FormFieldValue> v = dataBinder()->value();
    if (!v)
        return std::nullopt;
    if (const auto* n = std::get_if<int32_t>(&*v))
        return *n;
    if (const auto* f = std::get_if<bool>(&*v))
        return *f ? 1 : 0;
    return std::nullopt;
}

bool FOBoundButton::writeStored(int32_t value) {
    return dataBinder() && dataBinder()->setValue(FormFieldValue(value));
}

FormWord FOBoundButton::preferredBoxSize(QSizeF* size, int32_t markWidth) const {
    if (!size)
        return 1;
    const QSizeF extent = textExtent(formViewer() ? formViewer()->title() : QString(), controlFont());
    // The width is the mark, the title and 4 more; the height is the title's and 4 more. A mark of
    // 16 with a title of 50 by 13 gives 70 by 17.
    size->setWidth(markWidth + extent.width() + 4);
    size->setHeight(extent.height() + 4);
    return 1;
}

// Messages that check boxes and radio buttons answer alike. The preferred size is handled before
// this is called, because it depends on the width of the mark.
FormWord FOBoundButton::common(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    switch (message) {
    case kObjClick:
        // A click message only reports the state the control shows; it neither changes the control
        // nor writes the field.
        return tellProc(ControlNotify::kCommand, objID(), formViewer() && formViewer()->intValue() != 0);
    case kObjDoAccelerator:
        return toggleOrSelect();
    case kObjExit:
        tellProc(ControlNotify::kLeaveWithKey, objID(), d2);
        return 0;
    case kObjRefresh:
        refreshFromData();
        return kRefreshed;
    case kObjUndo:
        refreshFromData();
        return 0;
    case kObjKey:
        return buttonKey(*this, uint16_t(d1), uint32_t(d2));
    default:
        return FOControlCommon::objProc(message, d1, d2, d3);
    }
}

std::shared_ptr<FOCheckBox> FOCheckBox::make(const FormObjInit& init, const FOCheckBoxParams& params) {
    auto box = std::make_shared<FOCheckBox>(init);
    box->setRect(init.rect); // createViewer takes the rectangle from the object
    box->makeControl(params.title);
    box->setButtonProc(CheckButtonProc);
    // Comes last because it sets the state on the viewer that makeControl has just created.
    box->refreshFromData();
    return box;
}

FOCheckBox::FOCheckBox(const FormObjInit& init) : FOBoundButton(init) {}

void FOCheckBox::refreshFromData() {
    // Any nonzero value shows as checked, and a missing value as unchecked.
    if (formViewer())
        formViewer()->setIntValue(storedValue().value_or(0) != 0 ? 1 : 0);
}

// Shows the state, stores it, then notifies. kChanged goes out only for a change, kCommand every
// time, and both follow the write so that the owner can read the new value from the field.
FormWord FOCheckBox::setCheck(bool checked) {
    const int32_t c = checked ? 1 : 0;
    if (formViewer())
        formViewer()->setIntValue(c);
    // Stays true without a stored value, so an unbound box reports a change on every call.
    bool changed = true;
    if (const std::optional<int32_t> stored = storedValue()) {
        // A 1-byte flag holding 2 is rewritten as 1; wider flags count any nonzero value as set.
        changed = storageSize() == 1 ? *stored != c : (*stored != 0) != checked;
        if (changed)
            writeStored(c);
    }
    if (changed)
        tellProc(ControlNotify::kChanged, objID());
    return tellProc(ControlNotify::kCommand, objID(), c);
}

FormWord FOCheckBox::toggleOrSelect() {
    // Turns over what the control shows, not what the field holds; without a viewer the box counts
    // as unchecked and becomes checked.
    return setCheck(!(formViewer() && formViewer()->intValue() != 0));
}

FormWord FOCheckBox::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    if (message == kObjPreferredSize)
        return preferredBoxSize(reinterpret_cast<QSizeF*>(d1),
                                SystemMetrics::sharedInstance()->checkBoxWidth());
    return common(message, d1, d2, d3);
}

std::shared_ptr<FORadioBtn> FORadioBtn::make(const FormObjInit& init, const FORadioBtnParams& params) {
    auto button = std::make_shared<FORadioBtn>(init, params.value);
    button->setRect(init.rect);
    button->makeControl(params.title);
    button->setButtonProc(RadioButtonProc);
    button->refreshFromData();
    return button;
}

FORadioBtn::FORadioBtn(const FormObjInit& init, int16_t value) : FOBoundButton(init), value_(value) {}

void FORadioBtn::refreshFromData() {
    const std::optional<int32_t> stored = storedValue();
    // The button is on only when the field holds exactly its value. A missing value turns it off,
    // even when value_ is 0, which is why no default of 0 is used here.
    if (formViewer())
        formViewer()->setIntValue(stored && *stored == value_ ? 1 : 0);
}

// With 1 stored and a value_ of 3, this writes 3 and sends kChanged, then kCommand with 3;
// selecting the button again sends only kCommand. Other buttons bound to the same field are not
// touched here: each compares the field with its own value in refreshFromData.
FormWord FORadioBtn::selectButton() {
    if (formViewer() && formViewer()->intValue() == 0)
        formViewer()->setIntValue(1);
    const std::optional<int32_t> stored = storedValue();
    bool changed = true;
    if (stored) {
        changed = *stored != value_;
        if (changed)
            writeStored(value_);
    }
    if (changed)
        tellProc(ControlNotify::kChanged, objID());
    return tellProc(ControlNotify::kCommand, objID(), value_);
}

FormWord FORadioBtn::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    if (message == kObjPreferredSize)
        return preferredBoxSize(reinterpret_cast<QSizeF*>(d1),
                                SystemMetrics::sharedInstance()->radioButtonWidth());
    return common(message, d1, d2, d3);
}

FormWord CheckButtonProc(FormObj* object, int16_t message, FormWord, FormWord) {
    auto* box = dynamic_cast<FOCheckBox*>(object);
    if (!box)
        return 0;
    // The owner's answer to the focus request is handed back to the control; with no procedure to
    // ask, the answer is 0.
    if (message == kButtonWillAct)
        return box->proc() ? box->proc()(box, ControlNotify::kFocusRequest, box->objID(), 0, 0) : 0;
    // The state the control shows is taken as the new choice. Calling toggleOrSelect here would
    // turn it over once more.
    if (message == kButtonAct)
        return box->setCheck(box->formViewer() && box->formViewer()->intValue() != 0);
    return 0;
}

FormWord RadioButtonProc(FormObj* object, int16_t message, FormWord, FormWord) {
    auto* button = dynamic_cast<FORadioBtn*>(object);
    if (!button)
        return 0;
    if (message == kButtonWillAct)
        return button->proc() ? button->proc()(button, ControlNotify::kFocusRequest, button->objID(), 0, 0)
                              : 0;
    // Nothing is read from the control, because acting on a radio button can only select it.
    if (message == kButtonAct)
        return button->selectButton();
    return 0;
}

// ---- Scroll bars ---------------------------------------------------------------------------------------

std::shared_ptr<FOScrollBar> FOScrollBar::make(TFWindowRef parent, FormButtonProc proc, void* refCon,
                                               int32_t position, int32_t createFlags) {
    // A scroll bar is made without form data, so the creation record is filled in here. The refCon
    // placed in it comes back as the last word of the calls made by action.
    FormObjInit init;
    init.style = 1;
    init.window = parent;
    init.refCon = refCon;
    auto bar = std::make_shared<FOScrollBar>(init);
    // With kNoFrame the bar starts with an empty rectangle, otherwise with one of 100 by 10.
    const QRectF frame = (createFlags & kNoFrame) ? QRectF() : QRectF(0, 0, 100, 10);
    bar->createViewer(nullptr, kControlScroller, 1, QString(), frame, createFlags & kSmall);
    bar->setButtonProc(std::move(proc));
    bar->setScrollPosition(position);
    return bar;
}

FOScrollBar::FOScrollBar(const FormObjInit& init) : FOControlCommon(init) {}

void FOScrollBar::setScrollMaximum(int32_t maximum, int32_t viewSize) {
    maximum_ = float(maximum);
    viewSize_ = float(viewSize);
    FormControlExtras* extras = ControlExtrasOf(formViewer());
    // With a maximum of 0 or less there is nowhere to scroll: the bar is disabled and its knob
    // goes back to the start.
    const bool enabled = maximum_ > 0;
    if (formViewer())
        formViewer()->setEnabled(enabled);
    if (!extras)
        return;
    // The maximum is the furthest position, not the length of the contents, so the whole is
    // maximum plus view. A maximum of 300 with a view of 100 gives a knob of 100 / 400 = 0.25. A
    // total of 0 would divide by zero and gives a full knob instead.
    const double total = double(maximum_) + double(viewSize_);
    extras->setKnobProportion(total > 0 ? double(viewSize_) / total : 1.0);
    if (!enabled)
        extras->setDoubleValue(0);
}

void FOScrollBar::setScrollPosition(int32_t position) {
    // The control holds a fraction of the maximum: position 75 of 300 is set as 0.25. A change of
    // maximum therefore changes what scrollPosition answers for the same knob.
    if (FormControlExtras* extras = ControlExtrasOf(formViewer()))
        extras->setDoubleValue(maximum_ > 0 ? double(float(position) / maximum_) : 0.0);
}

int32_t FOScrollBar::scrollPosition() const {
    const FormControlExtras* extras = ControlExtrasOf(formViewer());
    // Reverses setScrollPosition, so 0.25 of 300 gives 75. The fraction is narrowed to float
    // first, the width it was computed in.
    return extras ? int32_t(std::trunc(float(extras->doubleValue()) * maximum_)) : 0;
}

void FOScrollBar::action(ScrollerPart part) {
    int16_t message = 0;
    FormWord position = 0;
    switch (part) {
    case ScrollerPart::PageBack:
        message = kButtonPageBack;
        break;
    case ScrollerPart::Knob:
        message = kButtonThumb;
        // Only a knob move carries a position. For the page and line parts the word is 0 and the
        // bar is not moved here, so the receiver has to work out the new position and set it.
        position = scrollPosition();
        break;
    case ScrollerPart::PageForward:
        message = kButtonPageForward;
        break;
    case ScrollerPart::LineBack:
        message = kButtonLineBack;
        break;
    case ScrollerPart::LineForward:
        message = kButtonLineForward;
        break;
    default:
        return;
    }
    if (buttonProc())
        buttonProc()(this, message, position, reinterpret_cast<FormWord>(refCon()));
}

FormWord FOScrollBar::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    if (message == kObjClick)
        return tellProc(ControlNotify::kCommand, objID(), formViewer() && formViewer()->intValue() != 0);
    if (message == kObjRefresh)
        return kRefreshed;
    return FOControlCommon::objProc(message, d1, d2, d3);
}

// ---- The factory ---------------------------------------------------------------------------------------

void RegisterSimpleFormObjects() {
    SetFormObjCreator(kFOLabel,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          return FOLabel::make(init, std::get<FOLabelParams>(p));
                      });
    SetFormObjCreator(kFOButton,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          return FOButton::make(init, std::get<FOButtonParams>(p));
                      });
    SetFormObjCreator(kFOCheckBox,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          return FOCheckBox::make(init, std::get<FOCheckBoxParams>(p));
                      });
    SetFormObjCreator(kFORadioBtn,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          return FORadioBtn::make(init, std::get<FORadioBtnParams>(p));
                      });
    SetFormObjCreator(kFOIcon,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          return FOIcon::make(init, std::get<FOIconParams>(p));
                      });
}
