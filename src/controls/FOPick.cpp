/*
 * Runs a pop-up menu on a form and keeps three things in step: the field bound through the data
 * binder, curValue_, which holds the choice being made, and the row the viewer shows. The form's
 * messages enter through objProc and the control's through FOPopupButtonProc. Either way a choice
 * goes into curValue_, the owner judges it in validatePick, and setPickValue stores it or
 * showStored puts the old row back. The field holds ids and the viewer shows rows, with rowOf
 * turning one into the other. The viewer must exist before the menu is filled, because the menu
 * calls do nothing without one.
 */
#include "controls/FOPick.h"

#include "core/base/ErrorHandler.h"
#include "core/base/SystemMetrics.h"
#include "forms/PickList.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"

#include <QFont>

#include <algorithm>
#include <cmath>

namespace {

constexpr QStringView kSeparatorText = u"(-";

FormWord word(const void* p) {
    return reinterpret_cast<FormWord>(p);
}

// Field widths in bytes that can be read and written here. With any other, such as 0 or -1,
// pickValueFromData answers 0 and writeBound does nothing.
bool knownWidth(int16_t size) {
    return size == 1 || size == 2 || size == 4;
}

// Cuts the extent to a whole number and adds two button heights: 57.8 with a height of 10 gives 57
// + 20 = 77. A text of no width gives 0, without the addition.
int32_t measure(const QString& text) {
    const QSizeF extent = CQ_StringExtent(text, CQ_fontWithPeloraID(SmallSystemFont()), std::nullopt);
    const auto width = static_cast<int32_t>(std::trunc(extent.width()));
    return width == 0 ? 0 : width + 2 * TFGetSystemMets()->normalPopupButtonHeight();
}

bool startsWithKey(const QString& text, uint16_t key) {
    return !text.isEmpty() && text.at(0).toUpper() == QChar(key).toUpper();
}

} // namespace

std::shared_ptr<FOPick> FOPick::make(const FormObjInit& init, std::shared_ptr<PickList> pick,
                                     int16_t borderStyle) {
    auto object = std::make_shared<FOPick>(init);
    object->init(std::move(pick), borderStyle, init.rect);
    return object;
}

std::shared_ptr<FOPick> FOPick::make(const FormObjInit& init, const FOPickParams& params) {
    std::shared_ptr<PickList> pick;
    // The pointer form of any_cast gives null for another type instead of throwing; the pop-up is
    // then made with an empty menu.
    if (const auto* p = std::any_cast<std::shared_ptr<PickList>>(&params.formatInfo))
        pick = *p;
    return make(init, std::move(pick), params.borderStyle);
}

FOPick::FOPick(const FormObjInit& init) : FOControlCommon(init) {}

void FOPick::init(std::shared_ptr<PickList> pick, int16_t borderStyle, const QRectF& rect) {
    setIsAcceleratable(true);
    pick_ = std::move(pick);
    setBorderField(borderStyle);
    setFudgeForControls(3);
    if (isReadOnly())
        setIsLocked(true);
    const auto& binder = dataBinder();
    if (!binder || binder->dataSize() == 0 || binder->dataSize() == -1 || !binder->data())
        TF_ERROR(kPickBadBinder, binder ? binder->dataSize() : 0, 0);
    setSpecialCursor(false);
    // The control has to come before the menu, font and row calls, which all go through
    // pickViewer. pick_ is set earlier still, because setMenuItemsFromPick reads it.
    createViewer(tableField(), kControlPopupButton, style(), QString(), rect, 0);
    setButtonProc(FOPopupButtonProc);
    setMenuItemsFromPick(*this);
    setFontAndStyleFromPick(*this);
    curValue_ = pickValueFromData();
    tellProc(kObjDraw, objID());
}

PickViewer* FOPick::pickViewer() const {
    return dynamic_cast<PickViewer*>(formViewer());
}

int FOPick::rowOf(int32_t value) const {
    return pick_ ? pick_->IDToItem(value) : -1;
}

int FOPick::shownRow() const {
    const PickViewer* v = pickViewer();
    return v ? v->selectedRow() : -1;
}

void FOPick::setPickList(std::shared_ptr<PickList> pick) {
    pick_ = std::move(pick);
    setMenuItemsFromPick(*this);
    curValue_ = pickValueFromData();
    if (PickViewer* v = pickViewer())
        v->selectRow(rowOf(curValue_));
}

// ---- The bound value

int32_t FOPick::pickValueFromData() const {
    const auto& binder = dataBinder();
    if (!binder)
        return 0;
    if (!knownWidth(binder->dataSize())) {
        TF_ERROR(kPickBadWidth, binder->dataSize(), 1);
        return 0;
    }
    const std::optional<FormFieldValue> v = binder->value();
    if (!v)
        return 0;
    if (const auto* i = std::get_if<int32_t>(&*v)) {
        // Narrowing restores the sign: 255 in a 1-byte field and 65535 in a 2-byte field both
        // become -1. setMenuItemsFromPick depends on this, as a negative value marks an action
        // pop-up.
        switch (binder->dataSize()) {
        case 1:
            return int8_t(*i);
        case 2:
            return int16_t(*i);
        default:
            return *i;
        }
    }
    if (const auto* b = std::get_if<bool>(&*v))
        return *b ? 1 : 0;
    return 0;
}

void FOPick::writeBound(int32_t value) {
    const auto& binder = dataBinder();
    if (binder && knownWidth(binder->dataSize()))
        binder->setValue(value);
}

bool FOPick::setPickValue(int32_t value) {
    // A nonzero choice of this object travels in the third word and the field stays as it was; a 0
    // takes the ordinary path below.
    if (objID() == kPickReportingObjID && value != 0) {
        tellProc(9, objID(), value);
        return true;
    }
    if (value == pickValueFromData())
        return false;
    // The field is written before the notice, so an owner that reads it while handling message 9
    // finds the new value.
    writeBound(value);
    tellProc(9, objID(), 0);
    return true;
}

void FOPick::sneakySetPickValue(int32_t value) {
    if (value == pickValueFromData())
        return;
    if (PickViewer* v = pickViewer())
        v->selectRow(rowOf(value));
    writeBound(value);
}

void FOPick::pickRefresh() {
    const int32_t bound = pickValueFromData();
    // The comparison is with the choice being made: with 3 stored and 5 typed but not yet stored,
    // a refresh drops the 5 and shows 3 again.
    if (bound == curValue_)
        return;
    curValue_ = bound;
    if (PickViewer* v = pickViewer())
        v->selectRow(rowOf(bound));
}

// Selects the row even when curValue_ already equals the stored value, a case pickRefresh skips. A
// refusal at kButtonWillAct relies on this, since curValue_ has not changed by then.
void FOPick::showStored() {
    curValue_ = pickValueFromData();
    if (PickViewer* v = pickViewer())
        v->selectRow(rowOf(curValue_));
}

bool FOPick::validatePick(bool validate, bool copyNow) {
    if (isReadOnly())
        return true;
    // The owner judges the choice being made, not the value it replaces: a check that read the stored
    // value would pass a refused choice and refuse an allowed one.
    const int32_t stored = pickValueFromData();
    const auto& binder = dataBinder();
    // The owner gets a copy, so writing through the pointer cannot change curValue_. Without a
    // field of a known width it gets null.
    int32_t scratch = curValue_;
    int32_t* temporary = binder && knownWidth(binder->dataSize()) ? &scratch : nullptr;
    // With 3 stored and 7 chosen, a validating call sends 0x10001; with 3 chosen again it sends 1.
    // An answer of 0 accepts the choice.
    const FormWord flags = FormWord((validate ? 1 : 0) & 0xFFFF) | (curValue_ != stored ? 0x10000 : 0);
    const bool valid = tellProc(31, flags, word(temporary)) == 0;
    // The check may have written the field; it holds what it held before (a typed choice is stored on
    // leaving).
    if (copyNow && valid)
        setPickValue(stored);
    return valid;
}

void FOPick::pickExit(bool flag, int16_t key) {
    if (isReadOnly() || !flag)
        return;
    if (!validatePick(true, false)) {
        showStored();
        return;
    }
    // Stored before message 15 goes out, so the field is up to date when the owner acts on the
    // key. A refused choice returns above and sends no message 15.
    setPickValue(curValue_);
    inval();
    if (FormViewer* v = formViewer())
        v->setNeedsDisplay();
    tellProc(15, objID(), key);
}

int16_t FOPick::pickKey(uint16_t key, uint32_t modifiers) {
    FormKeyRecord record{key, modifiers};
    FormKeyRecord* handle = &record;
    // The owner sees the key first, through a pointer to a pointer to the record. Nonzero means it
    // has used the key up; otherwise it may have put another key in the record, so the key is read
    // back below.
    if (tellProc(2, objID(), word(&handle)) != 0)
        return 1;
    key = record.key;
    if (IsFieldExitKey(key)) {
        pickExit(true, int16_t(key));
        return 1;
    }
    if (!pick_)
        return 0;
    const int32_t found = pick_->SearchKey(key, int16_t(rowOf(curValue_)));
    const int row = rowOf(found);
    // The search answers the current item when nothing starts with the key.
    if (row < 0 || !startsWithKey(pick_->GetNthItemText(int16_t(row)), key))
        return 0;
    curValue_ = found;
    if (PickViewer* v = pickViewer())
        v->selectRow(row); // the typed choice shows until it is stored or refused
    // A refused typed choice still counts as a handled key. An accepted one waits in curValue_
    // until pickExit stores it.
    if (!(formattingInfo_ & kPickNoTypedValidation) && !validatePick(true, true))
        showStored();
    return 1;
}

// ---- The menu

void FOPick::deleteAllMenuItems() {
    if (PickViewer* v = pickViewer())
        v->removeAllRows();
}

void FOPick::appendMenu(const QString& text, bool separator) {
    if (PickViewer* v = pickViewer())
        v->appendRow(text, separator);
}

void FOPick::setMenuItemsFromPick(const FOPick& source) {
    deleteAllMenuItems();
    const PickList* pick = source.pick_.get();
    if (!pick)
        return;
    for (const PickListItem& item : pick->items()) {
        // A separator takes a menu row of its own, which keeps menu rows equal to list positions;
        // rowOf and shownRow rely on that.
        const bool separator = item.itemText == kSeparatorText;
        appendMenu(separator ? QString() : item.itemText, separator);
    }
    const int32_t value = source.pickValueFromData();
    isActionPopup_ = value < 0;
    if (PickViewer* v = pickViewer())
        v->selectRow(pick->IDToItem(value));
}

void FOPick::setFontAndStyleFromPick(const FOPick&) {
    if (PickViewer* v = pickViewer())
        v->useSmallSystemFont();
}

void FOPick::enableMenuItem(int number, bool enable) {
    // Number 0 means row 1, and -1 reaches row 0. In a menu of 5 rows the last usable number is 3;
    // 4 would be row 5 and is ignored.
    if (PickViewer* v = pickViewer(); v && number + 1 >= 0 && number + 1 < v->rowCount())
        v->setRowEnabled(number + 1, enable);
}

int32_t FOPick::calcProperWidth(const PickList* pick) {
    if (!pick || pick->GetItemCount() == 0)
        return 0;
    int32_t widest = 0;
    for (const PickListItem& item : pick->items())
        widest = std::max(
            widest, static_cast<int32_t>(std::trunc(
                        CQ_StringExtent(item.itemText, CQ_fontWithPeloraID(SmallSystemFont()), std::nullopt)
                            .width())));
    return widest == 0 ? 0 : widest + 2 * TFGetSystemMets()->normalPopupButtonHeight();
}

int32_t FOPick::calcProperWidth(const PickList* pick, int number) {
    if (number <= 0 || !pick || number > pick->GetItemCount())
        return 0;
    // Numbers count from 1 and list positions from 0, so number 1 measures item 0.
    return measure(pick->GetNthItemText(int16_t(number - 1)));
}

std::optional<QRectF> FOPick::cursorRgn(const QPointF* point) {
    const QRectF field = FOGetFieldRect(rect(), border());
    if (point && !field.contains(*point))
        return std::nullopt;
    return field;
}

// ---- Messages

FormWord FOPick::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    // Handlers below call the owner's procedure, which could release this object; the extra
    // reference keeps it alive until the answer is returned.
    const std::shared_ptr<FormObj> keep = shared_from_this();
    switch (message) {
    case kObjClick:
        return 0;
    case kObjIsEditable:
        return isReadOnly() ? 1 : 0;
    case kObjExit:
        pickExit(d1 != 0, int16_t(d2));
        return 0;
    case kObjGetMoreData:
        if (auto* other = dynamic_cast<FOPick*>(reinterpret_cast<FormObj*>(d1)))
            other->setPickList(pick_);
        return 1;
    case kObjPreferredSize:
        if (auto* size = reinterpret_cast<QSizeF*>(d1))
            *size = QSizeF(100, 12);
        return 1;
    case kObjTitle:
        if (auto* out = reinterpret_cast<QString*>(d1)) {
            const int32_t value = pickValueFromData();
            // A value without a row has no title (and is no error).
            *out = pick_ && rowOf(value) >= 0 ? pick_->GetText(value) : QString();
        }
        return 0;
    case kObjKey:
        return pickKey(uint16_t(d1), uint32_t(d2));
    case kObjRefresh:
        // The form manager takes a zero answer as a failed refresh.
        pickRefresh();
        return 1;
    case kObjUndo:
        pickRefresh();
        return 0;
    case kObjSelect:
    case kObjSetFocus:
        return 1;
    case kObjSetFont:
        setFontAndStyleFromPick(*this);
        inval();
        return 0;
    case kObjValidate:
        // The answer is the reverse of validatePick's: 1 reports a refusal, 0 an accepted choice.
        if (!validatePick(d1 != 0, d2 != 0)) {
            showStored();
            return 1;
        }
        return 0;
    default:
        return FOControlCommon::objProc(message, d1, d2, d3);
    }
}

FormWord FOPopupButtonProc(FormObj* object, int16_t message, FormWord, FormWord) {
    auto* pick = dynamic_cast<FOPick*>(object);
    if (!pick || !object->proc())
        return 0;
    const std::shared_ptr<FormObj> keep = object->shared_from_this();
    if (message == kButtonWillAct) {
        const FormWord refused = object->proc()(object, 0, object->objID(), 0, 0);
        if (refused != 0)
            pick->showStored();
        return refused;
    }
    if (message != kButtonAct)
        return 0;
    const int row = pick->shownRow();
    // The choice is read from the row the control now shows and turned into an id; with no list or
    // no row it becomes -1, which the owner is still asked about.
    pick->setCurValue(pick->pickList() && row >= 0 ? pick->pickList()->GetItemID(int16_t(row)) : -1);
    if (!pick->validatePick(true, false)) {
        pick->showStored();
        return 0;
    }
    // Picking the stored item again writes nothing and sends no message 9, so message 5 goes to
    // the owner instead.
    if (!pick->setPickValue(pick->curValue()))
        object->proc()(object, 5, object->objID(), 0, 0);
    return 0;
}

void RegisterPickFormObject() {
    SetFormObjCreator(kFOPick,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          const auto* params = std::get_if<FOPickParams>(&p);
                          return params ? FOPick::make(init, *params) : nullptr;
                      });
}
