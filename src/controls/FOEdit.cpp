/*
 * Runs an edit field of a form: objProc turns the form's messages into focus, key, validation and
 * exit steps, while the text sits in the viewer, or in ownText_ when there is none, and the stored
 * value sits behind the data binder. A typed key passes overrideTranslation, the field type's
 * filter and the owner's preview before it leaves the field, is refused or is left to the text
 * editor. On a validated exit the text is checked, converted and stored, then shown again from the
 * binder before the owner is told. Limits and style bits are worked out in init, which has to run
 * before the field is used.
 */
#include "controls/FOEdit.h"

#include "controls/CalcTape.h"
#include "core/base/ErrorHandler.h"
#include "core/base/SystemMetrics.h"
#include "forms/FieldInfo.h"
#include "forms/FormMgr.h"
#include "forms/FormWindowHost.h"
#include "forms/PickList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawText.h"

#include <algorithm>

namespace {

// A range test: it holds only while the arrow codes are consecutive, with up first and right last.
bool isArrow(uint16_t key) {
    return key >= FormKey::kUpArrow && key <= FormKey::kRightArrow;
}

// Keys that work on the text without adding a character. Tab is among them, so shouldProcessKey
// takes it for editing and not for text.
bool isEditingKey(uint16_t key) {
    return key == EditKey::kBackspace || key == FormKey::kTab || isArrow(key) ||
           key == EditKey::kForwardDelete || key == EditKey::kClear;
}

// The form engine's own codes that are not characters.
bool isProgramCode(uint16_t key) {
    switch (key) {
    case 515:
    case 516:
    case 519:
    case 520:
    case 521:
    case 528:
    case 769:
    case 1282:
    case 1283:
    case 1284:
    case 1285:
    case 4096:
    case 4097:
    case 4101:
        return true;
    default:
        return false;
    }
}

// A character the text takes (codes 1360-1395 arriving as keys are letters, not accelerators).
bool isTextKey(uint16_t key) {
    // Tested ahead of the control codes, which would otherwise turn it away.
    if (key == FormKey::kReturn)
        return true;
    if (key < 0x20 || key == 0x7F || isProgramCode(key))
        return false;
    // This block lies in Unicode's private use area and is never text; 0xF6FF and 0xF900 on either
    // side of it still pass.
    return !(key >= 0xF700 && key <= 0xF8FF);
}

// Up and down are left out on purpose: overrideTranslation decides them by line in multi-line
// types, and in other types they go on to fieldKey.
bool isNavigationKey(uint16_t key) {
    return key == FormKey::kLeftArrow || key == FormKey::kRightArrow || key == EditKey::kHome ||
           key == EditKey::kEnd || (key >= 1282 && key <= 1285) || key == 515 || key == 516 || key == 519 ||
           key == 520;
}

// Works on its own copy and removes only spaces and tabs, so a line break at the end stops it: "ab
// \n" comes back unchanged.
QString stripTrailingBlanks(QString text) {
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

// Offsets and length count QString's UTF-16 units, and the length leaves out the line break.
struct LineInfo {
    int line = 0;  // the line holding the selection start
    int start = 0; // where it starts
    int length = 0;
};
LineInfo lineAt(const QString& text, int position) {
    LineInfo info;
    int lineStart = 0;
    for (int i = 0; i < position && i < text.size(); ++i)
        if (text[i] == u'\n') {
            ++info.line;
            lineStart = i + 1;
        }
    int end = static_cast<int>(text.indexOf(u'\n', lineStart));
    if (end < 0)
        end = static_cast<int>(text.size());
    info.start = lineStart;
    info.length = end - lineStart;
    return info;
}

} // namespace

// The constructor makes no use of params, so a field built without this call to init has no
// viewer, type or limits.
std::shared_ptr<FOEdit> FOEdit::make(const FormObjInit& init, const FOEditParams& params) {
    auto edit = std::make_shared<FOEdit>(init, params);
    edit->init(params, init.rect);
    return edit;
}

FOEdit::FOEdit(const FormObjInit& init, const FOEditParams&) : FOControlCommon(init) {}

void FOEdit::init(const FOEditParams& params, const QRectF& rect) {
    // The field type is the style's low byte: criteria fields carry style bits 0x1000 and 0x2000 above it.
    fieldType_ = static_cast<int16_t>(style() & 0xFF);
    // The type is checked first because any_cast throws on a mismatch; anything but a uint32_t
    // counts as no flags.
    formattingInfo_ = params.formatInfo.has_value() && params.formatInfo.type() == typeid(uint32_t)
                          ? std::any_cast<uint32_t>(params.formatInfo)
                          : 0;
    maxChars_ = params.maxChars;
    maxLines_ = params.maxLines;
    just_ = params.just;
    verticallyExpanding_ = params.verticallyExpanding;
    setBorderField(params.borderStyle);
    // A working copy of the style: the viewer is created from it first, more bits are added below,
    // and setControlStyle stores the result.
    uint32_t s = style();
    // A field the form gives several lines shows them as lines, not run together on one.
    if (verticallyExpanding_ || (isMultiLineType() && maxLines_ > 1))
        s |= EditStyle::kMultiLine;
    createViewer(tableField(), params.controlType, s | ControlStyle::kFactory, QString(), rect, 0);
    if (!ignoreLayout())
        setRect(rect);

    // Can be null for a type the table doesn't know, so each use below tests it. Type 37 and
    // unknown types keep the character limit given by the form, without the defaults or the
    // fallback of 100.
    const FieldInfo* info = GetFieldInfo(fieldType_);
    if (fieldType_ != 37 && info) {
        if (maxChars_ <= 0) {
            // Only a field without a limit of its own gets the table's default, and only that
            // default is widened for lists with sublevels. Type 73 names its list and view in the
            // parameters, not in the table.
            maxChars_ = info->defaultSize;
            // Room for a full name five levels deep.
            const int16_t listId = fieldType_ == 73 ? params.editListType : info->edListID;
            const int16_t view = fieldType_ == 73 ? params.listView : info->listView;
            // Five names plus four separators: a default of 40 becomes 204.
            if (listId != 0 && maxChars_ > 0 && VIEW_HAS_SUBS(EdListTypeToList(listId), view))
                maxChars_ = maxChars_ * 5 + 4;
        }
        if (maxChars_ <= 0) {
            TF_ERROR(kEditNoMaxChars, fieldType_, 1);
            maxChars_ = 100;
        }
    }
    // A type that cannot be selected is locked and also made display-only, which makes the viewer
    // uneditable below and keeps fieldSetFocus from accepting it.
    if (info && !info->selectable) {
        setIsLocked(true);
        s |= EditStyle::kDisplayOnly;
    } else if (info) {
        setSpecialCursor(true);
    }
    if (isMultiLineType())
        s |= EditStyle::kMultiLine;
    setControlStyle(s);
    if (formViewer()) {
        formViewer()->setEditable(!(s & EditStyle::kDisplayOnly));
        formViewer()->setTextAlignment(just_ == 1                 ? Qt::AlignHCenter
                                       : just_ == 2 || just_ == 3 ? Qt::AlignRight
                                                                  : Qt::AlignLeft);
    }

    // Each line counts one character more than its limit, so 3 lines of 40 need 123. A negative
    // line count means no line limit, and the character limit alone sets the size.
    if ((s & EditStyle::kMultiLine) && fieldType_ != 26 && maxLines_ != 0)
        dataSize_ = maxLines_ > 0 ? maxLines_ * (maxChars_ + 1) : maxChars_;
    else
        dataSize_ = info ? info->dataSize : maxChars_;
    // A table size of -1 stands for "as large as the character limit", so this must come after
    // maxChars_ is final.
    if (dataSize_ == -1)
        dataSize_ = maxChars_;
    editBufferSize_ = std::max<int32_t>(maxChars_, info ? info->editBufferSize : 0);

    if (fieldType_ == 18 || fieldType_ == 19 || fieldType_ == 84 || fieldType_ == 85)
        formattingInfo_ |= 0x20;
    if (fieldType_ == 71 || fieldType_ == 72 || fieldType_ == 90)
        formattingInfo_ |= FieldFlag::kDuration;
}

// Goes by type alone. A vertically expanding field of another type has the kMultiLine style bit
// but answers false here, so the key rules and the style bit can differ.
bool FOEdit::isMultiLineType() const {
    return fieldType_ == 9 || fieldType_ == 26 || fieldType_ == 57 || fieldType_ == 78 || fieldType_ == 81;
}

// Built afresh on every call, so the filter, validation and conversion see the current limits and
// flags.
FieldFormat FOEdit::fieldFormat() const {
    FieldFormat f;
    f.fieldType = fieldType_;
    f.maxChars = maxChars_;
    f.maxLines = maxLines_;
    f.flags = formattingInfo_;
    f.window = window();
    return f;
}

// The meaning of the result depends on the message: 0 is success for exit, focus and validate,
// while 1 means handled for a key. Pointers travel inside d1 and d2 and must match the type cast
// to here.
FormWord FOEdit::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    switch (message) {
    case kObjClick: {
        GetKeyCounter().Reset();
        const auto* event = reinterpret_cast<const FormEvent*>(d1);
        // A display-only field never takes the focus from a click; it only reports it, as a double
        // click from the second click on, otherwise as a command.
        if (isDisplayOnly()) {
            if (event && event->clickCount >= 2)
                tellProc(EditNotify::kDoubleClick, objID());
            else
                tellProc(EditNotify::kCommand, -1);
            return 0;
        }
        if (isCurrentEditField() || isLocked())
            return 0;
        if (tellProc(EditNotify::kFocusRequest, objID()) != 0)
            return 0;
        // Looked at after the owner has answered, since it may have hidden or disabled the field
        // in doing so.
        if (isHidden() || !isEnabled())
            return 2;
        // Focus type 1 puts the caret at the start of the text.
        fieldSetFocus(1);
        return 0;
    }
    case kObjAttachCursor:
        // A field that shows only and opens something when clicked: its cursor, and the press is a click.
        if (isDisplayOnly() && formViewer()) {
            formViewer()->setClickCursor(uint16_t(d2));
            return 1;
        }
        return 0;
    case kObjDraw:
    case kObjDrawFromControl:
    case kObjHilight:
    case kObjSetHilight:
        return 0;
    case kObjIsEditable:
        return isDisplayOnly() ? 1 : 0;
    case kObjExit:
        return fieldExit(d1 != 0, true, static_cast<int16_t>(d2), false, true) ? 0 : 1;
    case kObjGetMoreData:
        if (auto* f = reinterpret_cast<FieldFormat*>(d1)) {
            f->maxChars = maxChars_;
            // Only one of the two members is filled, depending on the style; the other keeps what
            // the caller had in it.
            if (style() & EditStyle::kMultiLine)
                f->maxLines = maxLines_;
            else
                f->flags = formattingInfo_;
        }
        return 1;
    case kObjTitle:
        if (auto* out = reinterpret_cast<QString*>(d1))
            *out = stringValue();
        return 0;
    case kObjHide:
        // Leaves without validating, so typing that was not stored is replaced by the bound value.
        // The result is ignored: the field is hidden even if the owner wants to keep it.
        fieldExit(false, false, 0, false, true);
        // A field hidden after it was shown leaves the screen too, not only the focus.
        if (formViewer())
            formViewer()->setHidden(true);
        return 0;
    case kObjObscure:
        if (formViewer())
            formViewer()->setHidden(true);
        return 0;
    case kObjKey: {
        // A local copy: a key exchanged by the owner's preview does not reach the sender of the
        // message.
        auto key = static_cast<uint16_t>(d1);
        return handleTypedKey(key, static_cast<uint32_t>(d2)) ? 1 : 0;
    }
    case kObjRefresh:
        // The form's restart counts a refresh that answers 0 as failed.
        fieldRefresh(d1 != 0);
        return 1;
    case kObjReveal:
    case kObjShow:
        if (formViewer())
            formViewer()->setHidden(false);
        return 0;
    case kObjSelect:
    case kObjSetFocus:
        return fieldSetFocus(static_cast<int16_t>(d1)) ? 0 : 1;
    case kObjIsSelectable:
        return 1;
    case kObjSetBorder:
        setBorderField(static_cast<int16_t>(d1));
        if (formViewer())
            formViewer()->setNeedsDisplay();
        return 0;
    case kObjSetTitle:
        if (const auto* t = reinterpret_cast<const QString*>(d1))
            setStringValue(*t);
        return 0;
    case kObjMenuCommand:
        return fieldDoCommand(static_cast<int16_t>(d1));
    case kObjPreferredSize:
        if (auto* size = reinterpret_cast<QSizeF*>(d1))
            *size = preferredFieldSize();
        return 1;
    case kObjNotify:
        handleFieldNotification(static_cast<int16_t>(d1), reinterpret_cast<const FormNotify*>(d2));
        return 0;
    case kObjValidate: {
        if (!fieldValidate(d1 != 0, true, false))
            return 1;
        if (d2 == 0)
            return 0;
        // With d2 set the text is also stored while the field keeps the focus. The second
        // validation is silent, as messages were already shown above.
        return fieldExit(true, false, 0, false, false) ? 0 : 1;
    }
    default:
        return FOControlCommon::objProc(message, d1, d2, d3);
    }
}

// ---- Text and selection

FormTextState FOEdit::textState() const {
    // Every reader and writer of text or selection goes through this pair, so a field without a
    // viewer behaves the same on ownText_.
    return formViewer() ? formViewer()->textState() : ownText_;
}

void FOEdit::setTextState(const FormTextState& state) {
    FormTextState s = state;
    const int length = static_cast<int>(s.text.size());
    // The start is clamped first because it is the lower bound for the end. With 5 characters, a
    // selection of 9 to 2 becomes 5 to 5.
    s.selStart = std::clamp(s.selStart, 0, length);
    s.selEnd = std::clamp(s.selEnd, s.selStart, length);
    if (formViewer())
        formViewer()->setTextState(s);
    else
        ownText_ = s;
}

void FOEdit::setStringValue(const QString& text) {
    FormTextState s = textState();
    // Equal text keeps the caret and selection; new text puts the caret at its end.
    if (s.text == text)
        return;
    s.text = text;
    s.selStart = s.selEnd = static_cast<int>(text.size());
    setTextState(s);
}

void FOEdit::setSelect(int start, int end) {
    FormTextState s = textState();
    const int length = static_cast<int>(s.text.size());
    // A negative or too large end means the end of the text, so (0, -1) selects everything and
    // (32767, 32767) puts the caret after the last character.
    if (end < 0 || end > length)
        end = length;
    s.selStart = std::clamp(start, 0, length);
    s.selEnd = std::max(s.selStart, end);
    setTextState(s);
}

bool FOEdit::hasSelection() const {
    const FormTextState s = textState();
    return s.selEnd > s.selStart;
}

// Empty text has no lines, while "a\n" has two, the second one empty.
int FOEdit::lineCount() const {
    const QString text = stringValue();
    return text.isEmpty() ? 0 : static_cast<int>(text.count(u'\n')) + 1;
}

int FOEdit::selectedLine() const {
    // -1 stands for a selection of the whole non-empty text, even if that is a single line.
    const FormTextState s = textState();
    if (!s.text.isEmpty() && s.selStart == 0 && s.selEnd >= s.text.size())
        return -1;
    return lineAt(s.text, s.selStart).line;
}

int FOEdit::selectedLineSize() const {
    const FormTextState s = textState();
    if (!s.text.isEmpty() && s.selStart == 0 && s.selEnd >= s.text.size())
        return -1;
    // The extra 1 is the character about to be typed: with a limit of 40, a line of 39 gives 40
    // and still fits, a line of 40 gives 41 and is full. The -1 for a whole selection passes the
    // same comparison.
    return lineAt(s.text, s.selStart).length + 1;
}

void FOEdit::selectLine(int line) {
    FormTextState s = textState();
    for (int n = lineCount(); n <= line; ++n)
        s.text += u'\n';
    int start = 0;
    for (int i = 0; i < line; ++i)
        start = static_cast<int>(s.text.indexOf(u'\n', start)) + 1;
    int end = static_cast<int>(s.text.indexOf(u'\n', start));
    if (end < 0)
        end = static_cast<int>(s.text.size());
    s.selStart = start;
    s.selEnd = end;
    setTextState(s);
}

// ---- The value

std::optional<QString> FOEdit::uneditedFieldText() const {
    // No result means there is no binder or it has no value; fieldRefresh shows both as empty
    // text.
    const std::shared_ptr<FODataBinder>& binder = dataBinder();
    if (!binder)
        return std::nullopt;
    const std::optional<FormFieldValue> value = binder->value();
    if (!value)
        return std::nullopt;
    return BuildTypedFieldString(*value, fieldFormat());
}

void FOEdit::fieldRefresh(bool select) {
    const QString text = uneditedFieldText().value_or(QString());
    setStringValue(text);
    // Reaches the viewer even when setStringValue returned early because the text was equal.
    if (formViewer())
        formViewer()->setStringValue(text);
    if (select && isCurrentEditField())
        setSelect(0, -1);
}

bool FOEdit::isCurrentEditField() const {
    // Inside a form, the form's current object decides; hasFocus_ counts only for a field that
    // belongs to none.
    if (const FormMgr* fm = FormMgrObjToForm(this))
        return FormMgrGetCurObj(fm) == this;
    return hasFocus_;
}

bool FOEdit::fieldSetFocus(int16_t focusType) {
    if (isDisplayOnly())
        return false;
    // Type 0 succeeds without moving the focus or telling the owner.
    if (focusType == 0)
        return true;
    tellProc(EditNotify::kGotFocus, objID());
    hasFocus_ = true;
    // The field's control takes the keyboard focus (a combo box through its text field).
    if (QObject* view = viewer(); view && window())
        TFFormWindowHost().makeFirstResponder(window(), view);
    // The selection is set after the focus has moved, so it has the last word over whatever taking
    // the focus selects. Type 3 puts the caret at the end; type 2 selects the text, or just the
    // first line where crIsTab holds in types 9 and 81; anything else puts the caret at the start.
    if (focusType == 3) {
        setSelect(32767, 32767);
    } else if (focusType == 2 && fieldType_ != 57 && fieldType_ != 78) {
        if (crIsTab() && (fieldType_ == 9 || fieldType_ == 81))
            selectLine(0);
        else
            setSelect(0, -1);
    } else {
        setSelect(0, 0);
    }
    return true;
}

QString FOEdit::readText() const {
    QString text = stringValue();
    if ((fieldType_ == 9 || fieldType_ == 81) && maxLines_ > 0) {
        // Blanks go from the end of every line, not only the last: "ab \ncd\t" becomes "ab\ncd".
        // Line breaks stay.
        QStringList lines = text.split(u'\n');
        for (QString& line : lines)
            line = stripTrailingBlanks(line);
        return stripTrailingBlanks(lines.join(u'\n'));
    }
    // The editor already holds the text to its character limit; the binder cuts it to its store.
    return stripTrailingBlanks(text);
}

bool FOEdit::validateFieldString(QString& text, bool showMessages, bool) {
    return ValidateFieldString(text, fieldFormat(), showMessages);
}

// fieldValidate and moveDataFromControl both start value from the bound one and read the result as
// "changed".
bool FOEdit::convertFieldString(FormFieldValue& value, const QString& text) {
    return ConvertFieldString(value, text, fieldFormat());
}

FormWord FOEdit::fieldDoCommand(int16_t command) {
    // Paste is answered with 1 even when there is no list entry to take, which leaves the text
    // paste to the editor.
    if (command != 14)
        return 0;
    // A copied list entry is pasted here; a paste of text is the field editor's (the filter sees it).
    if (!isDisplayOnly() && ihaScrap().listId != 0)
        setFieldFromIHAScrap(false);
    return 1;
}

// With test set it only tells whether the scrap suits this field type and changes nothing.
bool FOEdit::setFieldFromIHAScrap(bool test) {
    const EdListScrap& scrap = ihaScrap();
    EdListType* list = scrap.listId != 0 ? EdListTypeToList(scrap.listId) : nullptr;
    const std::shared_ptr<FODataBinder>& binder = dataBinder();
    if (!list || scrap.recNum <= 0 || isDisplayOnly())
        return false;
    const auto recNum = static_cast<int16_t>(scrap.recNum);
    switch (fieldType_) {
    case 11:
    case 18:
    case 71:
    case 82:
    case 84: {
        // These types take an ending balance, which is accepted only from the accounts and names
        // lists.
        if (scrap.listId != kAccntsListID && scrap.listId != kNamesListID)
            return false;
        if (test)
            return true;
        BalType balance;
        EdListGetEndingBal(balance, list, recNum, false);
        if (binder)
            binder->setValue(FormFieldValue(balance));
        // Has to follow setValue, as the text shown is read back from the binder.
        fieldRefresh(true);
        break;
    }
    case 2:
    case 9:
    case 44:
    case 47:
    case 53:
    case 54:
    case 55:
    case 57:
    case 77:
    case 78:
    case 79:
    case 80:
    case 81:
    case 89:
    case 93: {
        if (test)
            return true;
        // The text is stored when the field is left.
        setFieldText(EdListCutText(EdListGetNSString(list, recNum), maxChars_), true);
        break;
    }
    default:
        return false;
    }
    tellProc(EditNotify::kChanged, objID());
    return true;
}

void FOEdit::handleFieldNotification(int16_t, const FormNotify*) {}

QSizeF FOEdit::preferredFieldSize() const {
    if (!isDisplayOnly() && (fieldType_ == 7 || fieldType_ == 86 || fieldType_ == 91))
        return {65, 18};
    // Room for two thirds of the longest text in digits, with the field's margins and drop button.
    const int digits = std::min(39, 2 * maxChars_ / 3 - 1);
    // A limit of 30 gives 19 digits, and from 60 characters on the width stays at 39. A limit of 1
    // gives -1, hence the floor of 0.
    const QSizeF text = CQ_StringExtent(QString(std::max(digits, 0), u'0'), std::nullopt, std::nullopt);
    return {text.width() + 34, text.height() + 4};
}

void FOEdit::setFieldText(const QString& text, bool alreadyFormatted) {
    // Text handed in is shown as it stands; equal text leaves the editor (and its selection) alone.
    (void)alreadyFormatted;
    if (text == stringValue())
        return;
    setStringValue(text);
}

bool FOEdit::fieldValidate(bool showMessages, bool addIsValid, bool shallow) {
    // Nothing to check counts as valid: a display-only field, one that is not current, or one
    // being made to resign.
    if (isDisplayOnly() || !isCurrentEditField() || forceResign_)
        return true;
    QString text = readText();
    bool valid = validateFieldString(text, showMessages, addIsValid);
    if (valid && proc() && dataBinder()) {
        // The candidate is computed on a copy: the bound value changes only when the text is stored.
        FormFieldValue candidate = dataBinder()->value().value_or(FormFieldValue());
        // Reads the text again, as validateFieldString took its copy by reference and may have
        // altered it.
        const bool changed = convertFieldString(candidate, readText());
        if (!shallow) {
            // Bit 0 says whether messages may be shown, bit 16 whether the value differs; both
            // together are 0x10001. The candidate is a local, so its address is good only during
            // the call.
            const FormWord flags = (showMessages ? 1 : 0) | (changed ? 0x10000 : 0);
            valid = tellProc(EditNotify::kValidateValue, flags, reinterpret_cast<FormWord>(&candidate)) == 0;
        }
    }
    // The whole text is selected so that the next typing replaces the rejected entry.
    if (!valid)
        setSelect(0, 32767);
    return valid;
}

bool FOEdit::moveDataFromControl(bool) {
    const std::shared_ptr<FODataBinder>& binder = dataBinder();
    if (!binder)
        return false;
    FormFieldValue value = binder->value().value_or(FormFieldValue());
    const bool changed = convertFieldString(value, readText());
    // An unchanged value is neither written nor reported. The owner is told after the store, so it
    // reads the new value.
    if (changed) {
        binder->setValue(value);
        tellProc(EditNotify::kChanged, objID());
    }
    return changed;
}

// Returns false when the field keeps the focus. A display-only field is left at once, without a
// word to the owner.
bool FOEdit::fieldExit(bool validate, bool showMessages, int16_t exitCode, bool addIsValid, bool doExit) {
    if (isDisplayOnly())
        return true;
    if (validate) {
        if (!fieldValidate(showMessages, addIsValid, false))
            return false;
        moveDataFromControl(false);
    }
    if (!doExit)
        return true;
    // Shows the stored value in its standard form; without validation this is where unsaved typing
    // is dropped.
    fieldRefresh(false);
    // An owner that answers nonzero holds the user in the field. What was stored above stays
    // stored.
    if (tellProc(EditNotify::kLeaveWithKey, objID(), exitCode) != 0) {
        fieldSetFocus(2);
        return false;
    }
    hasFocus_ = false;
    return true;
}

// ---- Keys

bool FOEdit::overrideTranslation(uint16_t key) {
    // True sends the key straight to the text editor. An owner that answers nonzero claims the
    // key, which then takes the way through fieldKey.
    auto unlessClaimed = [&] { return tellProc(EditNotify::kClaimKey, key) == 0; };
    if (isMultiLineType()) {
        const bool returnMoves = crIsTab();
        switch (key) {
        case FormKey::kReturn:
            if (returnMoves)
                return false;
            if (maxLines_ > 0)
                return selectedLine() != maxLines_ - 1;
            return charCount() < maxChars_;
        case FormKey::kUpArrow:
            // On the first line the arrow has nowhere to go in the text, so fieldKey gets it.
            return selectedLine() != 0;
        case FormKey::kDownArrow:
            return !returnMoves || selectedLine() != maxLines_ - 1;
        default:
            if (isNavigationKey(key) || key == EditKey::kPageUp || key == EditKey::kPageDown || key == 521 ||
                key == 528)
                return unlessClaimed();
            return false;
        }
    }
    // In a type-ahead field the page keys are not offered as text movement but go on to fieldKey.
    if (isNavigationKey(key) ||
        (!(style() & EditStyle::kTypeAhead) && (key == EditKey::kPageUp || key == EditKey::kPageDown)))
        return unlessClaimed();
    return false;
}

// True means the key is used up or refused; false leaves it to the text editor, which then carries
// it out.
bool FOEdit::handleTypedKey(uint16_t& key, uint32_t when) {
    if (overrideTranslation(key))
        return sendKeyToFieldEditor(key, nullptr);
    return fieldKey(key, when);
}

FieldKeyContext FOEdit::keyContext() const {
    FieldKeyContext context;
    context.typeAhead = style() & EditStyle::kTypeAhead;
    return context;
}

bool FOEdit::fieldKey(uint16_t& key, uint32_t when) {
    FieldKeyContext context = keyContext();
    const FormTextState s = textState();
    context.selStart = s.selStart;
    context.selEnd = s.selEnd;
    context.charCount = static_cast<int>(s.text.size());
    const FieldFormat format = fieldFormat();
    // The type's filter comes before anything else, so a key it consumes or turns into a
    // calculation is never seen by the owner's preview.
    switch (FieldEditHandler(key, format, context)) {
    case FieldKeyFilter::Consumed:
        return true;
    case FieldKeyFilter::Runcalc:
        doFieldRuncalc(key);
        return true;
    case FieldKeyFilter::Pass:
        break;
    }
    FieldEditText edit{s.text, s.selStart, s.selEnd};
    // The value is scrolled on a copy of text and selection, written back only when the key did
    // something.
    if (ScrollFieldValue(key, format, edit)) {
        setTextState({edit.text, edit.selStart, edit.selEnd});
        return true;
    }
    FormKeyRecord record{key, when};
    // The owner gets the address of this pointer, not of the record, so it has to go through two
    // levels to reach the key.
    FormKeyRecord* recordPtr = &record;
    if (tellProc(EditNotify::kKeyPreview, objID(), reinterpret_cast<FormWord>(&recordPtr)) != 0)
        return true;
    // The preview may have made the key another one (a table's Return that moves down a row).
    key = record.key;
    // Tested after the preview, so a key put in by the owner can also leave the field.
    if (IsFieldExitKey(key))
        return fieldExit(true, true, static_cast<int16_t>(key), true, true);
    return sendKeyToFieldEditor(key, nullptr);
}

// Other means neither text nor editing and is passed on without a sound; a refusal beeps.
FOEdit::KeyVerdict FOEdit::shouldProcessKey(uint16_t key) {
    const bool editing = isEditingKey(key);
    const bool text = isTextKey(key);
    if (!editing && !text)
        return KeyVerdict::Other;
    // With a line limit, Return needs a free line and other text needs room on the current line,
    // or a selection to replace.
    if (isMultiLineType() && maxLines_ > 0) {
        if (key == FormKey::kReturn) {
            if (lineCount() < maxLines_)
                return KeyVerdict::Accept;
        } else if (editing || hasSelection() || selectedLineSize() <= maxChars_) {
            return KeyVerdict::Accept;
        }
        beep();
        return KeyVerdict::Refuse;
    }
    if (editing && key != FormKey::kDownArrow)
        return KeyVerdict::Accept;
    if (text && (hasSelection() || charCount() < maxChars_))
        return KeyVerdict::Accept;
    if (key == FormKey::kDownArrow &&
        (!crIsTab() || lineAt(stringValue(), textState().selStart).line != std::max(lineCount() - 1, 0)))
        return KeyVerdict::Accept;
    beep();
    return KeyVerdict::Refuse;
}

// Adds nothing itself: false tells the caller that the editor may carry out the key.
bool FOEdit::sendKeyToFieldEditor(uint16_t key, bool* exceededMaxChars) {
    // Types 9 and 81 with a line limit count the whole store, 123 for 3 lines of 40; other fields
    // use the plain character limit.
    const int limit = ((fieldType_ == 9 || fieldType_ == 81) && maxLines_ > 0) ? dataSize_ : maxChars_;
    if (exceededMaxChars)
        *exceededMaxChars = false;
    const int before = charCount();
    const KeyVerdict verdict = shouldProcessKey(key);
    // Replacing a selection or deleting is still possible in a full field, so those cases are
    // exempt.
    if (charCount() >= limit && !hasSelection() && key != EditKey::kBackspace &&
        key != EditKey::kForwardDelete && key != EditKey::kClear && verdict != KeyVerdict::Other) {
        if (exceededMaxChars)
            *exceededMaxChars = before >= limit;
        return true;
    }
    // A key that would break a limit stays out.
    return verdict == KeyVerdict::Refuse;
}

QString FOEdit::filterInsertedText(const QString& text) {
    if (isDisplayOnly())
        return QString();
    const FormTextState s = textState();
    const FieldFormat format = fieldFormat();
    FieldKeyContext context = keyContext();
    // Pasted characters are text: a "-" in a paste is no calculator key.
    context.runcalcEntryField = true;
    QString filtered;
    for (qsizetype i = 0; i < text.size();) {
        // The filter takes one 16-bit unit at a time, so a surrogate pair goes past it and is
        // copied whole.
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        if (len == 1) {
            uint16_t key = text[i].unicode();
            if (key == u'\r' || key == u'\n') {
                // Without the multi-line style, breaks are dropped and the pieces join: "ab\ncd"
                // turns into "abcd" if the filter passes the letters.
                if (!(style() & EditStyle::kMultiLine)) {
                    i += len;
                    continue;
                }
                key = u'\n';
            } else if (FieldEditHandler(key, format, context) != FieldKeyFilter::Pass) {
                i += len;
                continue;
            }
            // Appends key and not the original character, so that a break changed to a line feed
            // is kept as such.
            filtered += QChar(key);
        } else {
            filtered += text.mid(i, len);
        }
        i += len;
    }
    // The selection is about to be replaced and frees its room: 38 characters with 5 selected
    // leave 33, so a limit of 40 has room for 7.
    const int kept = static_cast<int>(s.text.size()) - (s.selEnd - s.selStart);
    const int limit = ((fieldType_ == 9 || fieldType_ == 81) && maxLines_ > 0) ? dataSize_ : maxChars_;
    const int room = std::max(0, limit - kept);
    // Cut on a character boundary: a surrogate pair is never split.
    int chars = 0;
    qsizetype cut = 0;
    while (cut < filtered.size() && chars < room) {
        const qsizetype len = (filtered[cut].isHighSurrogate() && cut + 1 < filtered.size()) ? 2 : 1;
        cut += len;
        ++chars;
    }
    if (cut < filtered.size()) {
        filtered.truncate(cut);
        beep();
    }
    return filtered;
}

void FOEdit::insertText(const QString& text) {
    // The filter measures room against the current selection, so it must run before the text is
    // changed.
    const QString filtered = filterInsertedText(text);
    FormTextState s = textState();
    s.text.replace(s.selStart, s.selEnd - s.selStart, filtered);
    // The caret ends up behind the inserted text: 3 characters put in at 4 leave it at 7.
    s.selStart = s.selEnd = s.selStart + static_cast<int>(filtered.size());
    setTextState(s);
}

void FOEdit::doFieldRuncalc(uint16_t key) {
    ++runcalcRequests_;
    RuncalcRequest(*this, key);
}

void FOEdit::beep() {
    if (formViewer())
        formViewer()->beep();
}
