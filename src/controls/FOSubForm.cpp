/*
 * Bridges two form managers: calls and messages for the object pass down into the sub-form it
 * owns, and the sub-form's reports come back up through fromSubForm to the parent's procedure. The
 * object's rectangle and the sub-form's are kept equal, so moves go through setRect. Several
 * sub-form functions answer true for success while the object procedure answers 0, so objProc
 * inverts those results. The sub-form's manager is closed before the object itself.
 */
#include "controls/FOSubForm.h"

#include "forms/FODataBinder.h"

namespace {

// What the parent form hears for each report of the sub-form.
constexpr int16_t kLeaveWithKey = 15;
constexpr int16_t kKeyPreview = 2;
constexpr int16_t kGotFocus = 25;
constexpr int16_t kFocusRequest = 0;
constexpr int16_t kIsMainWindow = 1;

} // namespace

std::shared_ptr<FOSubForm> FOSubForm::make(const FormObjInit& init, FormDataRef subData,
                                           FormMgrProc subProc) {
    // The object is constructed with an empty rectangle; the real one goes to the sub-form and
    // then to the base at the end.
    FormObjInit own = init;
    own.rect = QRectF();
    auto object = std::make_shared<FOSubForm>(own);
    object->setDataBinder(FODataBinder::dataBinderWithDataSize(0, QString()));
    object->setIsAcceleratable(true);
    // The callback holds a plain pointer because the object owns the sub-form; a shared pointer
    // here would make the two keep each other alive.
    FOSubForm* raw = object.get();
    object->subForm_ = std::make_unique<SubForm>(
        raw,
        [raw](SubForm*, int16_t message, FormWord a, FormWord b) { return raw->fromSubForm(message, a, b); },
        init.rect, init.window, subData, std::move(subProc));
    // The base version is called on purpose: the override would also shift the contents and
    // invalidate, which only a later move needs.
    object->FormObj::setRect(init.rect);
    return object;
}

FOSubForm::FOSubForm(const FormObjInit& init) : FormObj(init) {}

// Without a procedure every report is answered 0. Otherwise the parent's answer goes back to the
// sub-form unchanged, so a refusal by the parent reaches the code that asked. Leaving passes on
// the first parameter, a key the second, and the other reports carry only the object's id.
FormWord FOSubForm::fromSubForm(int16_t message, FormWord a, FormWord b) {
    if (!proc())
        return 0;
    switch (message) {
    case kSubFormFocusLeaves:
        return proc()(this, kLeaveWithKey, objID(), a, 0);
    case kSubFormKey:
        return proc()(this, kKeyPreview, objID(), b, 0);
    case kSubFormGotFocus:
        return proc()(this, kGotFocus, objID(), 0, 0);
    case kSubFormFocusRequest:
        return proc()(this, kFocusRequest, objID(), 0, 0);
    case kSubFormIsMainWindow:
        return proc()(this, kIsMainWindow, objID(), 0, 0);
    default:
        return 0;
    }
}

void FOSubForm::setRect(const QRectF& rect) {
    if (!subForm_) {
        FormObj::setRect(rect);
        return;
    }
    // Invalidated before and after the move, so both the area left behind and the new one are
    // redrawn.
    inval();
    const QRectF old = subForm_->rect();
    // The shift is measured from the sub-form's old rectangle, so it must come before that
    // rectangle is replaced. Going from (10, 20) to (30, 25) moves the objects by 20 and 5.
    SubFormOffsetRect(subForm_.get(), int16_t(rect.x() - old.x()), int16_t(rect.y() - old.y()));
    subForm_->setRect(rect);
    FormObj::setRect(rect);
    inval();
}

bool FOSubForm::isAcceleratable() const {
    if (!FormObj::isAcceleratable())
        return false;
    FormMgr* fm = subForm_ ? subForm_->hFormMgr() : nullptr;
    if (!fm)
        return false;
    // The question is virtual, so a sub-form nested in this one answers for its own objects in
    // turn.
    for (const FormObjInfo& info : fm->state->formObjInfos)
        if (info.formObj() && info.formObj()->isAcceleratable())
            return true;
    return false;
}

void FOSubForm::close() {
    if (subForm_)
        subForm_->closeFormMgr();
    FormObj::close();
}

void FOSubForm::windowKeynessChanged() {
    SubFormWindowKeynessChanged(subForm_.get());
}

bool FOSubForm::validateUserInterfaceItem(const FormMenuItem& item) {
    FormMgr* fm = subForm_ ? subForm_->hFormMgr() : nullptr;
    return fm && FormMgrValidateUserInterfaceItem(fm, item);
}

FormWord FOSubForm::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    SubForm* sub = subForm_.get();
    switch (message) {
    case kObjClick:
        SubFormClick(sub, reinterpret_cast<const FormEvent*>(d1));
        return 0;
    case kObjDoAccelerator:
        return SubFormDoAccelerator(sub, uint16_t(d1)) ? 1 : 0;
    case kObjMenuCommand:
        return SubFormDoMenuCommand(sub, int32_t(d1), d2 != 0) ? 1 : 0;
    case kObjDraw:
        SubFormDraw(sub, updateBounds());
        return 0;
    case kObjExit:
        // A sub-form that could be left gives 0; 1 means that the exit was refused. Selecting and
        // validating below are inverted in the same way.
        return SubFormExit(sub, d1 != 0) ? 0 : 1;
    case kObjAccelerator:
        return SubFormCheckForAccel(sub, uint16_t(d1));
    case kObjPreferredSize:
        if (auto* size = reinterpret_cast<QSizeF*>(d1))
            *size = QSizeF(0, 0);
        return 1;
    case kObjHide:
    case kObjObscure:
        SubFormHide(sub);
        return 0;
    case kObjInval:
        inval();
        return 0;
    case kObjKey:
        return SubFormKeyDown(sub, uint16_t(d1), uint32_t(d2)) ? 1 : 0;
    case kObjMenuDelete:
        return SubFormMenuDelete(sub);
    case kObjMenuNew:
        return SubFormMenuNew(sub);
    case kObjNotify:
        SubFormNotifyObjs(sub, int16_t(d1), reinterpret_cast<const FormNotify*>(d2));
        return 0;
    case kObjSetPosition:
        // Goes through setRect so that the sub-form's objects move along; a null rectangle is
        // ignored.
        if (const auto* r = reinterpret_cast<const QRectF*>(d1))
            setRect(*r);
        return 0;
    case kObjRefresh:
        return SubFormQueryObjs(sub, kObjRefresh, d1, d2, 2);
    case kObjReveal:
    case kObjShow:
        SubFormShow(sub);
        return 0;
    case kObjSelect:
    case kObjSetFocus:
        return SubFormSelect(sub, int16_t(d1), int16_t(d2) != 0) ? 0 : 1;
    case kObjIsSelectable:
        return SubFormQueryObjs(sub, kObjIsSelectable, 0, 0, 0);
    case kObjValidate:
        return SubFormValidate(sub, d1 != 0, d2 != 0) ? 0 : 1;
    case kObjWantsAccel:
        return 1;
    default:
        return FormObj::objProc(message, d1, d2, d3);
    }
}

void RegisterSubFormObject() {
    SetFormObjCreator(
        kFOSubForm, [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
            const auto& params = std::get<FOSubFormParams>(p);
            // The pointer form of any_cast gives null for an empty or differently typed value, so
            // missing creation data become a default reference and an empty procedure instead of
            // an exception.
            const auto* data = std::any_cast<FormDataRef>(&params.subFormData);
            const auto* proc = std::any_cast<FormMgrProc>(&params.subFormProc);
            return FOSubForm::make(init, data ? *data : FormDataRef{}, proc ? *proc : FormMgrProc());
        });
}
