/*
 * Runs a form by passing events between its objects, its window, which is reached through the
 * window host, and the procedure the form supplies. Objects report to MyFormObjProc, which finds
 * their manager through the refCon and either handles the event itself or hands it on with
 * FormMgr::send. The procedure's answers decide whether the form saves, closes, restarts or stays.
 * The object list and hidden state sit in FORMsMgr, while the focus is read from the window's
 * responder chain when needed. A form is created, given its objects and started with FormMgrRun.
 * Calls out can change the list or destroy the manager, so many loops work on copies.
 */
#include "forms/FormMgr.h"

#include "core/base/Messages.h"
#include "forms/FormWindowHost.h"

#include <algorithm>

namespace {

// Messages carry pointers as plain words, so the receiver has to cast the word back to the same
// pointer type.
FormWord word(const void* pointer) {
    return reinterpret_cast<FormWord>(pointer);
}

// The objects as they stand, kept alive while a loop calls out to them.
std::vector<std::shared_ptr<FormObj>> snapshot(const FormMgr* fm) {
    // Entries without an object are left out, so callers can use each result without a null check.
    std::vector<std::shared_ptr<FormObj>> objects;
    objects.reserve(fm->state->formObjInfos.size());
    for (const FormObjInfo& info : fm->state->formObjInfos)
        if (info.formObj())
            objects.push_back(info.formObj());
    return objects;
}

// Switches the form window's notices off for a save and back on when the scope ends, also when a
// procedure throws, unless the form closed (dismiss).
class NoticesOff {
public:
    explicit NoticesOff(FormMgr* fm) : fm_(fm) { TFFormWindowHost().setFormNotices(*fm_, false); }
    // A null fm_ means dismissed: the manager may already be gone by then and must not be touched.
    ~NoticesOff() {
        if (fm_)
            TFFormWindowHost().setFormNotices(*fm_, true);
    }
    void dismiss() { fm_ = nullptr; }
    // A copy would switch the notices back on a second time, and perhaps too early.
    NoticesOff(const NoticesOff&) = delete;
    NoticesOff& operator=(const NoticesOff&) = delete;

private:
    FormMgr* fm_;
};

} // namespace

// ---- FormObjInfo, FORMsMgr and FormMgr ------------------------------------------------------------

void FormObjInfo::setFormObj(std::shared_ptr<FormObj> object) {
    // The object being replaced is closed while it is still in the slot. Setting the same object
    // again does not close it, and setting null closes and empties the entry.
    if (formObj_ && formObj_ != object)
        formObj_->close();
    formObj_ = std::move(object);
}

// Creates an object and appends it to the list. If creation fails, the result is null and neither
// the list nor the button IDs change.
std::shared_ptr<FormObj> FORMsMgr::addObject(int16_t kind, int16_t objID, uint32_t style, const QRectF& rect,
                                             const std::optional<FOColor>& color, uint32_t statusFlags,
                                             std::shared_ptr<FODataBinder> dataBinder,
                                             std::vector<FormArg> args) {
    FormObjCreateArgs c;
    c.kind = kind;
    c.style = style;
    c.id = objID;
    c.parent = window;
    c.rect = rect;
    c.color = color;
    // An object added while the form is hidden starts hidden too, so it does not appear ahead of
    // the others.
    c.statusFlags = statusFlags | (isHidden ? kFormStatusHidden : 0);
    // MyFormObjProc gets from an object to its manager through this value; without it the object's
    // notifications are answered with 0.
    c.refCon = formMgr;
    c.proc = MyFormObjProc;
    c.dataBinder = std::move(dataBinder);
    c.args = std::move(args);
    std::shared_ptr<FormObj> object = FormObjCreate(c);
    if (!object)
        return nullptr;
    if (kind == kFOButton) {
        // The first test wins: a button with style 0x120 carries both bits but becomes the default
        // button, not the cancel button. If several buttons qualify for a role, the one added last
        // holds it.
        if (style & 0x20) {
            curBtnID = objID;
            formMgr->defaultBtnID = objID;
        } else if ((style & 0x100) || objID == kCancelButtonID) {
            formMgr->cancelBtnID = objID;
        }
    }
    FormObjInfo info;
    info.setFormObj(object);
    formObjInfos.push_back(std::move(info));
    return object;
}

// The state keeps a pointer back to this manager, which addObject uses to set the button IDs and
// the refCon of new objects.
FormMgr::FormMgr() : state(std::make_unique<FORMsMgr>(this)) {}

FormMgr::~FormMgr() {
    // Objects are closed from last to first while the state still exists, since members are
    // destroyed after this body has run.
    for (auto it = state->formObjInfos.rbegin(); it != state->formObjInfos.rend(); ++it)
        if (const std::shared_ptr<FormObj>& object = it->formObj()) {
            object->close();
            // A view may keep the object alive; it no longer reaches this manager.
            if (object->refCon() == this)
                object->setRefCon(nullptr);
        }
}

FormWord FormMgr::send(int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2, FormWord d3) {
    // Without a procedure the answer is 0, which the callers read as "valid" for kFMValidateForm
    // and "not dirty" for kFMIsDirty.
    return formProc ? formProc(this, message, object, id, d1, d2, d3) : 0;
}

// ---- Creation and state -------------------------------------------------------------------------------

std::unique_ptr<FormMgr> FormMgrCreate(store::TFCoreDataAccess* connection, int16_t formID,
                                       TFWindowRef window, TFWindowRef parent, FormDataRef data,
                                       uint32_t whatRecord, bool modal, FormMgrProc formProc) {
    // The new manager has no objects and its procedure has not been called yet; loading starts
    // with FormMgrRestart, which FormMgrRun calls.
    auto fm = std::make_unique<FormMgr>();
    fm->parent = parent;
    fm->data = data;
    fm->formProc = std::move(formProc);
    fm->formID = formID;
    fm->modal = modal;
    fm->state->connection = connection;
    fm->state->window = window;
    fm->state->whatRecord = whatRecord;
    return fm;
}

FormDataRef FormMgrGetData(const FormMgr* fm) {
    return fm->data;
}

void FormMgrSetData(FormMgr* fm, FormDataRef data) {
    if (data == fm->data)
        return;
    const FormDataRef old = fm->data;
    // The new data is stored before the objects are told, so an object that asks the manager
    // during setData already gets the new value. The old one is passed along for comparison.
    fm->data = data;
    for (const auto& object : snapshot(fm))
        object->setData(data, old);
}

bool FormMgrIsModal(const FormMgr* fm) {
    return fm->modal;
}
TFWindowRef FormMgrGetParent(const FormMgr* fm) {
    return fm->parent;
}
TFWindowRef FormMgrGetWindow(const FormMgr* fm) {
    return fm->state->window;
}
void FormMgrSetWindow(FormMgr* fm, TFWindowRef window) {
    fm->state->window = window;
}
void* FormMgrGetRefCon(const FormMgr* fm) {
    return fm->state->refCon;
}
void FormMgrSetRefCon(FormMgr* fm, void* refCon) {
    fm->state->refCon = refCon;
}
store::TFCoreDataAccess* FormMgrGetConnection(const FormMgr* fm) {
    return fm->state->connection;
}
void FormMgrSetConnection(FormMgr* fm, store::TFCoreDataAccess* connection) {
    fm->state->connection = connection;
}
void FormMgrSetRecNo(FormMgr* fm, uint32_t recNo) {
    fm->state->whatRecord = recNo;
}
uint32_t FormMgrGetRecNo(const FormMgr* fm) {
    return fm->state->whatRecord;
}
QRectF FormMgrGetSpecialCursorRgn(const FormMgr* fm) {
    return fm->state->specialCursorRgn;
}
void FormMgrAllowCharAsAccel(FormMgr* fm, bool on) {
    fm->state->charAsAccel = on;
}
void FormMgrSetUndoInfo(FormMgr* fm, std::shared_ptr<const FormUndoInfo> info, uint16_t size) {
    // FormMgrUndoChanges restores from this when info is set and size is not zero, so passing size
    // 0 turns the restore off.
    fm->state->hUndoInfo = std::move(info);
    fm->state->undoSize = size;
}

FormMgr* FormMgrObjToForm(const FormObj* object) {
    if (!object)
        return nullptr;
    // A grid's cell editor refers to its grid, not to a form: its form is the grid object's.
    if (object->isTableField())
        return FormMgrObjToForm(object->tableFieldOwner());
    // The cast checks nothing: the refCon of an object outside a grid must be a FormMgr or null.
    return static_cast<FormMgr*>(object->refCon());
}

int16_t FormMgrSetExitField(int16_t id) {
    // Flips all bits, so 0 becomes -1 and 5 becomes -6. Doing it twice gives the ID back, and an
    // ID of 0 or more always turns negative, which keeps the two kinds apart.
    return static_cast<int16_t>(~id);
}

int16_t FormMgrGetHelpID(FormMgr* fm) {
    const int16_t id = FormLo16(fm->send(kFMHelpID, nullptr, kNoFormObj));
    // An answer of 0, also the result when there is no procedure, falls back to the form's own ID.
    return id != 0 ? id : fm->formID;
}

// ---- Objects ------------------------------------------------------------------------------------------

void AddFormObject(FormMgr* fm, std::shared_ptr<FormObj> object) {
    if (!object)
        return;
    FormObjInfo info;
    info.setFormObj(std::move(object));
    fm->state->formObjInfos.push_back(std::move(info));
}

// With duplicate IDs the first entry wins. The result points into the list, so adding or deleting
// objects can leave it dangling; look it up again after a call that may do so.
FormObjInfo* formObjInfo(const FormMgr* fm, int16_t id) {
    for (FormObjInfo& info : fm->state->formObjInfos)
        if (info.formObj() && info.formObj()->objID() == id)
            return &info;
    return nullptr;
}

bool FormMgrValidObjID(const FormMgr* fm, int16_t id) {
    return formObjInfo(fm, id) != nullptr;
}

FormObj* FormMgrGetObj(const FormMgr* fm, int16_t id) {
    FormObjInfo* info = formObjInfo(fm, id);
    // The raw pointer does not keep the object alive. Take a shared_ptr before a call that could
    // remove the object from the list.
    return info ? info->formObj().get() : nullptr;
}

int ObjIDToIndex(const FormMgr* fm, int16_t id) {
    const auto& infos = fm->state->formObjInfos;
    for (size_t i = 0; i < infos.size(); ++i)
        if (infos[i].formObj() && infos[i].formObj()->objID() == id)
            return static_cast<int>(i);
    return -1;
}

QString FormMgrGetObjTitle(const FormMgr* fm, int16_t id) {
    FormObj* object = FormMgrGetObj(fm, id);
    return object ? object->title() : QString();
}

void FormMgrSetObjTitle(FormMgr* fm, int16_t id, const QString& title) {
    if (FormObj* object = FormMgrGetObj(fm, id))
        object->setTitle(title);
}

void FormMgrUndoObj(FormMgr* fm, int16_t id) {
    if (FormObj* object = FormMgrGetObj(fm, id))
        object->objUndo();
}

bool FormMgrRefreshObj(FormMgr* fm, int16_t id) {
    FormObj* object = FormMgrGetObj(fm, id);
    return object && object->refresh();
}

void FormMgrAttachObjCursor(FormMgr* fm, int16_t id, uint16_t cursorID) {
    if (FormObj* object = FormMgrGetObj(fm, id))
        object->attachCursor(cursorID);
}

void FormMgrSetObjColor(FormMgr* fm, int16_t id, const std::optional<QColor>& fg, int32_t fgMono,
                        const std::optional<QColor>& bk, int32_t bkMono) {
    if (FormObj* object = FormMgrGetObj(fm, id))
        object->setColor(fg, fgMono, bk, bkMono);
}

void FormMgrSetObjFormat(FormMgr* fm, int16_t id, uint32_t bits) {
    if (FormObj* object = FormMgrGetObj(fm, id))
        object->setObjDataFormat(bits);
}

void FormMgrAddObjFormat(FormMgr* fm, int16_t id, uint32_t bits) {
    if (FormObj* object = FormMgrGetObj(fm, id)) {
        const uint32_t format = object->objDataFormat();
        // The object is called just when a bit is really new: with format 5, adding 4 changes
        // nothing and is skipped, while adding 2 sets 7.
        if ((format | bits) != format)
            object->setObjDataFormat(format | bits);
    }
}

void FormMgrClearObjFormat(FormMgr* fm, int16_t id, uint32_t bits) {
    if (FormObj* object = FormMgrGetObj(fm, id)) {
        const uint32_t format = object->objDataFormat();
        // The counterpart of adding: with format 5, clearing 2 changes nothing and is skipped,
        // while clearing 4 sets 1.
        if ((format & ~bits) != format)
            object->setObjDataFormat(format & ~bits);
    }
}

bool FormMgrSelectObj(FormMgr* fm, int16_t id, int16_t selectType, int16_t focusType) {
    FormObj* object = FormMgrGetObj(fm, id);
    return object && object->select(selectType, focusType);
}

QRectF FormMgrGetObjRect(const FormMgr* fm, int16_t id) {
    FormObj* object = FormMgrGetObj(fm, id);
    return object ? object->rect() : QRectF(0, 0, 0, 0);
}

void FormMgrShowObj(FormMgr* fm, int16_t id) {
    FormObjInfo* info = formObjInfo(fm, id);
    if (!info)
        return;
    // While the whole form is hidden the wish is just recorded, and ShowFM shows the object later
    // together with the rest.
    if (fm->state->isHidden)
        info->isHidden = false;
    else
        info->formObj()->show();
}

bool FormMgrHideObj(FormMgr* fm, int16_t id) {
    FormObjInfo* info = formObjInfo(fm, id);
    if (!info)
        return false;
    // Holds the object through the focus move below, which may take it off the list.
    const std::shared_ptr<FormObj> object = info->formObj();
    // The focused object has to give up the focus before it can be hidden. If that fails, it stays
    // visible and the caller gets false.
    if (FormMgrGetCurObj(fm) == object.get() && !FormMgrHidingCurObj(fm))
        return false;
    // The move may have changed the list.
    info = formObjInfo(fm, id);
    if (!info)
        return false;
    if (fm->state->isHidden)
        info->isHidden = true;
    else
        object->hide();
    return true;
}

void FormMgrEnableObj(FormMgr* fm, int16_t id) {
    FormObj* object = FormMgrGetObj(fm, id);
    if (!object)
        return;
    object->enable();
    // An object that already holds the focus is given it again after being enabled, provided its
    // window is the key window.
    if (TFFormWindowHost().isKeyWindow(fm->state->window) && FormMgrGetCurObj(fm) == object)
        object->setFocus(0, kFocusTypeMove);
}

bool FormMgrDisableObj(FormMgr* fm, int16_t id) {
    FormObj* object = FormMgrGetObj(fm, id);
    if (!object)
        return false;
    // The focus moves to the next object first. If it cannot, the object stays enabled and the
    // result is false, so the focus is not left on a disabled object.
    if (FormMgrGetCurObj(fm) == object) {
        const int16_t focusType = fm->send(kFMIsMainWindow) != 0 ? kFocusTypeMove : 0;
        if (!FormSelectNextObj(fm, FormKey::kTab, focusType))
            return false;
    }
    // Moving the focus can run the form's procedure, so the object is looked up again instead of
    // reusing the earlier pointer. An object that has gone meanwhile still counts as success.
    if (FormObj* still = FormMgrGetObj(fm, id))
        still->disable();
    return true;
}

void FormMgrNotifyObjs(FormMgr* fm, int16_t code, const FormNotify* data) {
    for (const auto& object : snapshot(fm))
        object->notify(code, data);
}

void FormMgrDeleteAllObjs(FormMgr* fm) {
    std::vector<FormObjInfo> infos;
    // The list is emptied before the objects are closed, so code that runs during close() finds no
    // half-closed objects in it and cannot disturb this loop.
    infos.swap(fm->state->formObjInfos);
    for (FormObjInfo& info : infos)
        info.setFormObj(nullptr);
    fm->defaultBtnID = kNoFormObj;
    fm->cancelBtnID = kNoFormObj;
    fm->state->curBtnID = kNoFormObj;
}

bool FormMgrRefresh(FormMgr* fm) {
    // Hidden objects are skipped. The first failing refresh ends the loop, and then the procedure
    // does not get kFMRefreshed.
    for (const auto& object : snapshot(fm))
        if (!object->isHidden() && !object->refresh())
            return false;
    if (fm->formProc)
        fm->send(kFMRefreshed, nullptr, kNoFormObj);
    return true;
}

void HideFM(FormMgr* fm, bool obscure) {
    // A second hide must not run: it would find the objects hidden by the first one and record
    // them as hidden on their own account, and ShowFM would then leave them hidden.
    if (fm->state->isHidden)
        return;
    fm->state->isHidden = true;
    for (FormObjInfo& info : fm->state->formObjInfos) {
        const std::shared_ptr<FormObj> object = info.formObj();
        if (!object)
            continue;
        // Remembers which objects were hidden before the form was, so that ShowFM brings back just
        // those that were visible.
        info.isHidden = object->isHidden();
        if (!info.isHidden) {
            if (obscure)
                object->obscure();
            else
                object->hide();
        }
    }
}

void ShowFM(FormMgr* fm, bool reveal) {
    // Cleared before the objects are shown, so a FormMgrShowObj call made from within the loop
    // acts on the object at once instead of just setting its flag.
    fm->state->isHidden = false;
    // The copy keeps the objects alive and the iteration valid if showing one of them changes the
    // list.
    const std::vector<FormObjInfo> infos = fm->state->formObjInfos;
    for (const FormObjInfo& info : infos) {
        if (!info.formObj() || info.isHidden)
            continue;
        if (reveal)
            info.formObj()->reveal();
        else
            info.formObj()->show();
    }
}

void FormMgrShow(FormMgr* fm) {
    ShowFM(fm, false);
}
void FormMgrReveal(FormMgr* fm) {
    ShowFM(fm, true);
}
void FormMgrHide(FormMgr* fm) {
    HideFM(fm, false);
}
void FormMgrObscure(FormMgr* fm) {
    HideFM(fm, true);
}

void StabilizeFormObjs(FormMgr* fm) {
    for (const auto& object : snapshot(fm))
        object->setIsUnstable(false);
    // Ends the period in which FormMgrValidateCurObj lets everything pass.
    fm->unstable = false;
}

void DestabilizeFormObjs(FormMgr* fm) {
    for (const auto& object : snapshot(fm))
        object->setIsUnstable(true);
    fm->unstable = true;
}

void WindowKeynessChanged(FormMgr* fm) {
    for (const auto& object : snapshot(fm))
        object->windowKeynessChanged();
}

// A radio group is the unbroken run of radio buttons around the given one in list order. In the
// list text 1, radios 2, 3 and 4, button 5, a call for 3 clears 2 and 4 and stops at 1 and 5. The
// given button itself is not touched; its own highlight is up to the caller.
void ClearRadioButtons(FormMgr* fm, int16_t id) {
    const int index = ObjIDToIndex(fm, id);
    if (index < 0)
        return;
    const auto objects = snapshot(fm);
    const int count = static_cast<int>(objects.size());
    for (int i = index - 1; i >= 0 && objects[i]->isRadioButton(); --i)
        objects[i]->setHilight(0);
    for (int i = index + 1; i < count && objects[i]->isRadioButton(); ++i)
        objects[i]->setHilight(0);
}

// ---- The focused object -------------------------------------------------------------------------------

FormObj* FormMgrGetCurObj(const FormMgr* fm) {
    for (QObject* responder : TFFormWindowHost().responderChain(fm->state->window))
        if (FormObj* object = FormObjOf(responder)) {
            // The focused object of a nested form stands for the object that holds that form. A grid's
            // cell field belongs to its grid, not to a manager.
            while (!object->isTableField()) {
                const FormMgr* owner = FormMgrObjToForm(object);
                if (!owner || owner == fm || !owner->holderObj)
                    break;
                object = owner->holderObj;
            }
            return object;
        }
    return nullptr;
}

int16_t FormMgrGetCurObjID(const FormMgr* fm) {
    FormObj* object = FormMgrGetCurObj(fm);
    return object ? object->objID() : kNoFormObj;
}

// Passes over grid cell fields and goes on along the chain. Unlike FormMgrGetCurObj it does not
// climb out of nested forms, so it may return an object of an inner form.
FormObj* FormMgrGetCurObjNotInTable(const FormMgr* fm) {
    for (QObject* responder : TFFormWindowHost().responderChain(fm->state->window))
        if (FormObj* object = FormObjOf(responder); object && !object->isTableField())
            return object;
    return nullptr;
}

bool FormMgrCurObjInTable(const FormMgr* fm) {
    FormObj* object = FormMgrGetCurObj(fm);
    return object && object->isTableField();
}

bool ResponderChainContains(const FormMgr* fm, const QObject* responder) {
    const QList<QObject*> chain = TFFormWindowHost().responderChain(fm->state->window);
    return std::find(chain.begin(), chain.end(), responder) != chain.end();
}

// ---- Validation, saving and closing -------------------------------------------------------------------

bool FormMgrValidateCurObj(FormMgr* fm, bool report, bool copyData) {
    // During a restart the fields are between two states, so they are not checked and count as
    // valid. A form without a focused object counts as valid too.
    if (fm->unstable)
        return true;
    FormObj* object = FormMgrGetCurObj(fm);
    return !object || object->validate(report, copyData);
}

bool FormMgrValidate(FormMgr* fm, bool report, bool whole) {
    // The whole flag doubles as copyData: when the whole form is checked, the focused field is
    // asked to copy its data first, so the procedure can judge the current input.
    if (!FormMgrValidateCurObj(fm, report, whole))
        return false;
    if (!whole)
        return true;
    return fm->send(kFMValidateForm, nullptr, 0, word(fm->data.ptr)) == 0;
}

bool ExitCurFormObj(FormMgr* fm, bool validate, int16_t exitCode) {
    FormObj* object = FormMgrGetCurObj(fm);
    // Having no focused object counts as a successful exit.
    return !object || object->exit(validate, exitCode);
}

bool FormMgrExit(FormMgr* fm, bool validate) {
    return ExitCurFormObj(fm, validate, 0);
}

bool FormMgrIsFormValid(FormMgr* fm) {
    // Asks just the procedure; an edit still open in the focused field is not validated first, as
    // FormMgrValidate does.
    return fm->send(kFMValidateForm, nullptr, 0, word(fm->data.ptr)) == 0;
}

bool FormMgrIsFormDirty(FormMgr* fm) {
    return fm->send(kFMIsDirty, nullptr, 0, word(fm->data.ptr)) != 0;
}

// The procedure answers first: 1 saves, 2 cancels, 3 leaves the choice to the user, and other
// values, 0 included, mean not saving. The user is therefore asked only on 3.
FormSaveActionType FormMgrAskSaveAction(FormMgr* fm, int16_t group, int16_t index1, int16_t index2, bool ask,
                                        int16_t value) {
    switch (fm->send(kFMAskSave, nullptr, 0, FormValueHigh(value), ask ? 1 : 0)) {
    case 1:
        return kFormSave;
    case 2:
        return kFormCancelSave;
    case 3:
        break;
    default:
        return kFormDontSave;
    }
    // Both message indexes are needed. If either is 0, the group passed in is dropped as well and
    // messages 5 and 6 of the standard group are shown.
    if (index1 == 0 || index2 == 0) {
        group = kFormSaveMsgGroup;
        index1 = 5;
        index2 = 6;
    }
    switch (SaveDontSaveCancelMsg(group, index1, index2, true, nullptr)) {
    case 1:
        return kFormSave;
    case 0:
        return kFormDontSave;
    default:
        return kFormCancelSave;
    }
}

// True means the caller may go on, not that something was saved: an unchanged form and a refusal
// to save also give true. False means cancelled, invalid or not saved, and the form should stay as
// it is.
bool FormMgrOkToSave(FormMgr* fm, int16_t group, FormSaveActionType saveAction, bool ask, int16_t index1,
                     int16_t index2, int16_t value, bool* restart) {
    for (;;) {
        // The field copies its data before the dirty check, so the edit in progress counts. Errors
        // stay silent here because the user may still choose not to save. An invalid field skips
        // the dirty check and is treated as a change.
        const bool valid = FormMgrValidateCurObj(fm, false, true);
        if (valid && fm->send(kFMIsDirty, nullptr, 0, word(fm->data.ptr), FormValueHigh(value)) == 0)
            return true;
        const FormSaveActionType action = saveAction == kFormAskSave
                                              ? FormMgrAskSaveAction(fm, group, index1, index2, ask, value)
                                              : saveAction;
        if (action == kFormCancelSave)
            return false;
        if (action == kFormDontSave)
            return true;
        if (!valid) {
            // Shows the field's error; the focus stays where it is.
            FormMgrValidateCurObj(fm, true, false);
            return false;
        }
        if (fm->send(kFMValidateForm, nullptr, 0, word(fm->data.ptr), FormValueHigh(value)) != 0)
            return false;
        const FormWord saved = fm->send(kFMSave, nullptr, 0, word(fm->data.ptr), FormValueHigh(value));
        // Answer 2 asks for a restart and counts as a plain save when the caller passed no restart
        // pointer. Answer 3 stops, 0 is done, and other values go round again.
        if (saved == 2 && restart) {
            *restart = true;
            return true;
        }
        if (saved == 3)
            return false;
        if (saved == 0 || saved == 2)
            return true;
        // Saved, but the form asks to be asked again: the next pass takes its action from the procedure,
        // so a form whose save moved it on ends on "do not save" instead of saving again.
        restart = nullptr;
        saveAction = kFormAskSave;
    }
}

bool FormMgrSaveNClose(FormMgr* fm, int16_t group, FormSaveActionType saveAction,
                       FormCloseActionType closeAction, bool ask, int16_t index1, int16_t index2,
                       int16_t value, int16_t resultCode) {
    FormWindowHost& host = TFFormWindowHost();
    // Copied now because the manager may be gone later, while the window is still needed.
    TFWindowRef window = fm->state->window;
    if (!host.isMainWindow(window))
        host.chooseWindow(window);
    NoticesOff notices(fm);
    bool result = true;
    // Without saving, the focused field is not validated either, so an invalid entry cannot block
    // the close.
    if (saveAction != kFormDontSave) {
        bool restart = false;
        result = FormMgrOkToSave(fm, group, saveAction, ask, index1, index2, value, &restart);
        if (!result)
            return false;
        // The procedure's wish for a restart overrides the close action the caller asked for.
        if (restart)
            closeAction = kFormRestartNew;
    }
    switch (closeAction) {
    case kFormClose:
        if (fm->modal) {
            // Set before the modal loop ends, because FormMgrRun returns this value once runModal
            // comes back.
            fm->modalResult = resultCode;
            notices.dismiss();
            host.endModal(window);
            return result;
        }
        // A nonzero answer means the form stays open; its notices then come back on when the scope
        // ends.
        if (fm->send(kFMClose, nullptr, 0, word(fm->data.ptr)) == 0) {
            // The form window has destroyed itself and this manager.
            notices.dismiss();
            return result;
        }
        break;
    case kFormKeepOpen:
        break;
    case kFormRestart:
        FormMgrRestart(fm, value, true, false);
        break;
    case kFormRestartNew:
        // Here -5 takes the place of the caller's value as the first field passed to the
        // procedure.
        FormMgrRestart(fm, -5, true, false);
        break;
    }
    return result;
}

// Leaves the field, announces the restart, loads and redraws, in that order. False means the load
// or a refresh failed, which makes FormMgrRun give up with -1.
bool FormMgrRestart(FormMgr* fm, int16_t firstField, bool askProc, bool keepFocusedObj) {
    // Counts restarts in progress, nested ones included; the destructor lowers the count on each
    // way out, also on an exception.
    struct Depth {
        explicit Depth(int16_t& d) : d_(d) { ++d_; }
        ~Depth() { --d_; }
        int16_t& d_;
    } depth(fm->restartDepth);
    if (!keepFocusedObj)
        ExitCurFormObj(fm, false, 0);
    fm->send(kFMRestart, nullptr, 0, firstField);
    // From here until the load is done validation passes, so half-loaded fields cannot report
    // errors.
    DestabilizeFormObjs(fm);
    if (askProc && fm->send(kFMLoadData) != 0)
        return false;
    StabilizeFormObjs(fm);
    return FormMgrRefresh(fm);
}

void FormMgrUndoChanges(FormMgr* fm) {
    // The field is left without validation before the data is restored, so its rejected edit is
    // not checked against the restored values.
    if (FormMgrGetCurObj(fm))
        ExitCurFormObj(fm, false, 0);
    if (fm->state->hUndoInfo && fm->state->undoSize != 0)
        fm->state->hUndoInfo->restore(fm->data);
    // An answer of -1 skips the restart. Otherwise the form restarts without asking the procedure
    // to load, which would replace the data just restored.
    if (fm->send(kFMUndoneChanges) != -1)
        FormMgrRestart(fm, -1, false, false);
}

// Returns -1 if the form could not be loaded or refreshed, the modal result once a modal form
// ends, and 0 at once for a modeless form, which goes on running after the return.
int32_t FormMgrRun(FormMgr* fm, int32_t, bool sizeFirst, TFWindowRef parent) {
    FormWindowHost& host = TFFormWindowHost();
    TFWindowRef window = fm->state->window;
    if (sizeFirst)
        FormMgrSetWindowSize(fm);
    if (!FormMgrRestart(fm, -1, true, false))
        return -1;
    if (host.autorecalculatesKeyViewLoop(window))
        host.recalculateKeyViewLoop(window);
    fm->send(kFMWillRun, nullptr, kNoFormObj, word(fm->data.ptr));
    if (fm->modal) {
        // The form is attached to its parent only if the parent is visible, is not itself a sheet
        // and has no sheet yet. A hidden parent, for instance, makes the form run in a window of
        // its own.
        const bool ownWindow =
            !parent || host.hasAttachedSheet(parent) || host.isSheet(parent) || !host.isVisible(parent);
        if (ownWindow)
            host.showReferencedWindow(window);
        // Sent before runModal, which does not return until the form has ended.
        host.sendWindowMessage(window, kWinMsgFormWillRun, 0, 0);
        host.runModal(window, ownWindow ? nullptr : parent);
        return fm->modalResult;
    }
    if (!host.controllerClaimsWindow(window))
        host.showWindow(window);
    host.sendWindowMessage(window, kWinMsgFormWillRun, 0, 0);
    return 0;
}

void FormMgrWarnMsg(FormMgr* fm, int16_t id, int16_t group, int16_t index) {
    if (!fm) {
        WarnMsg(group, index, nullptr);
        return;
    }
    // The field is left without validation so that it cannot raise an error of its own on top of
    // this message. If it refuses to be left, no message appears.
    if (!ExitCurFormObj(fm, false, 0))
        return;
    WarnMsg(group, index, fm->state->window);
    SelectObjOrNext(fm, id);
}

void FormMgrGroupWarnMsg(FormMgr* fm, int16_t id, int16_t group, int16_t index) {
    FormMgrWarnMsg(fm, id, group, index);
}

bool FormMgrConfirmMsg(FormMgr* fm, int16_t id, int16_t index1, int16_t index2) {
    if (!fm)
        return ConfirmMsg(kFormConfirmMsgGroup, index1, index2, nullptr);
    // A field that refuses to be left gives the same false as a user who declines, without a
    // question being shown.
    if (!ExitCurFormObj(fm, false, 0))
        return false;
    const bool confirmed = ConfirmMsg(kFormConfirmMsgGroup, index1, index2, fm->state->window);
    SelectObjOrNext(fm, id);
    return confirmed;
}

// ---- The objects' procedure ---------------------------------------------------------------------------

namespace {

// Notification 0: an object asks to take the focus before it acts on a click.
FormWord takeFocus(FormMgr* fm, FormObj* object) {
    // The result is 0 when the object may act and nonzero when it must not. With no focused
    // object, the procedure's answer is returned as it is.
    FormObj* current = FormMgrGetCurObj(fm);
    if (!current)
        return fm->send(kFMFocusRequestNoFocus);
    // A grid's cell is left for an object outside the grid by leaving the grid: its open row is checked
    // and stored, and the grid lets the focus go.
    if (FormObj* grid = current->isTableField() ? current->tableFieldOwner() : nullptr;
        grid && object->isSelectable() && object != grid && object->tableFieldOwner() != grid)
        current = grid;
    if (current == object)
        return 0;
    if (object->isRadioButton())
        ClearRadioButtons(fm, object->objID());
    bool validate = true;
    // The cancel button, and objects the procedure exempts, undo the current edit and leave the
    // field unchecked, so an invalid entry cannot keep the user from cancelling.
    if (object->objID() == fm->cancelBtnID || fm->send(kFMSkipValidation, object, object->objID()) != 0) {
        current->objUndo();
        validate = false;
    }
    // An object that cannot take the focus leaves it where it is; the current field is just
    // checked. An invalid field therefore blocks a click on an unselectable OK button and shows
    // its error.
    if (!object->isSelectable() && validate)
        return FormMgrValidateCurObj(fm, true, true) ? 0 : 1;
    // Leaving the field can run code that removes it, so it is held until exit() returns.
    const std::shared_ptr<FormObj> keep = current->shared_from_this();
    return current->exit(validate, 0) ? 0 : 1;
}

// Notification 5: an object was activated.
void objectCommand(FormMgr* fm, FormObj* object, FormWord d1, FormWord d2) {
    const int16_t id = object->objID();
    if (object->isRadioButton())
        ClearRadioButtons(fm, id);
    const FormWord answer = fm->send(kFMObjCommand, object, id, d1, d2);
    const int16_t code = FormLo16(answer);
    // The value goes along with the code: with code -4 and value 12 the form asks to save, then
    // restarts with 12 as its first field.
    const int16_t value = FormHi16(answer);
    auto close = [&](FormSaveActionType save, FormCloseActionType action) {
        // The object's ID becomes the result code, so FormMgrRun returns the ID of the button that
        // ended a modal form. The zero indexes select the standard save messages.
        FormMgrSaveNClose(fm, kFormSaveMsgGroup, save, action, false, 0, 0, value, id);
    };
    // Closes without saving, whichever object sent the command. The return matters here and below,
    // since the manager may no longer exist after a close.
    if (code == -2) {
        close(kFormDontSave, kFormClose);
        return;
    }
    // This ID acts as cancel even if another button holds cancelBtnID. Codes other than -3 and 0
    // fall through to the restart checks further down.
    if (id == kCancelButtonID) {
        if (code == -3) {
            close(kFormAskSave, kFormClose);
            return;
        }
        if (code == 0) {
            close(kFormDontSave, kFormClose);
            return;
        }
    } else {
        if (id == fm->cancelBtnID && code == 0) {
            close(kFormDontSave, kFormClose);
            return;
        }
        if (code == -3 || (id == kOKButtonID && code == 0)) {
            close(kFormAskSave, kFormClose);
            return;
        }
    }
    if (id == kHelpButtonID) {
        TFFormWindowHost().showHelp(fm->state->window, FormMgrGetHelpID(fm));
    } else if (id == kAskCloseButtonID) {
        FormMgrSaveNClose(fm, kFormSaveMsgGroup, kFormAskSave, kFormClose, false, 5, 6, 0, kAskCloseButtonID);
    } else if (code == -4) {
        close(kFormAskSave, kFormRestart);
    } else if (code == -5) {
        close(kFormDontSave, kFormRestart);
    }
}

// Notification 11: the default action.
void defaultAction(FormMgr* fm, FormObj* object, FormWord d1, FormWord d2) {
    const FormWord answer = fm->send(kFMDefaultAction, object, object->objID(), d1, d2);
    // The procedure is told in each case, but no button is clicked if d1 or its answer is -1, or
    // if d2 is 0.
    if (d1 == -1 || answer == -1 || d2 == 0)
        return;
    // Answer 0 picks the default button and another answer names the button: 7 clicks object 7. An
    // ID without an object clicks nothing.
    const int16_t target = answer == 0 ? fm->defaultBtnID : FormLo16(answer);
    if (FormObj* button = FormMgrGetObj(fm, target))
        button->click(fm->currentEvent);
}

FormWord colour(FormObj* object, FormColorWhich which, FormWord d2) {
    // For these notifications d2 must hold the address of an int16_t.
    return FOColorAnswer(object->color(), which, reinterpret_cast<int16_t*>(d2));
}

} // namespace

FormWord MyFormObjProc(FormObj* object, int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    // An object whose manager has let go of it, as the destructor does by clearing the refCon,
    // gets 0 and nothing else happens.
    FormMgr* fm = FormMgrObjToForm(object);
    if (!fm)
        return 0;
    const int16_t id = object->objID();
    // Notifications that go on to the procedure unchanged.
    auto relay = [&](int16_t m, FormWord a, FormWord b, FormWord c = 0) {
        return fm->send(m, object, id, a, b, c);
    };
    switch (message) {
    case 0:
        return takeFocus(fm, object);
    case 1:
        return relay(kFMIsMainWindow, 0, 0);
    case 2: {
        // The procedure sees the key before the built-in handling, and a nonzero answer uses it
        // up. The word it gets is a pointer to a pointer, so both levels are checked before the
        // key is read.
        if (relay(kFMKey, d2, 0) != 0)
            return 1;
        const auto* const* handle = reinterpret_cast<const FormKeyRecord* const*>(d2);
        if (!handle || !*handle)
            return 0;
        return HandleFormKey(fm, (*handle)->key, object, id) ? 1 : 0;
    }
    case 3:
        return fm->modal ? 1 : 0;
    case 5:
        objectCommand(fm, object, d1, d2);
        return 0;
    case 6:
        return relay(kFMObjMsg31, d1, d2);
    case 8:
    case 27:
        // The old rectangle in d1 goes before the new one in d2 is added; in the other order, the
        // removal could cut into the new area where they overlap.
        RemoveFromSpecialCursorRgn(fm, object, reinterpret_cast<const QRectF*>(d1));
        AddToSpecialCursorRgn(fm, object, reinterpret_cast<const QRectF*>(d2));
        return 0;
    case 9:
        // The second word moves to the first place, and the procedure's answer is dropped.
        relay(kFMObjChanged, d2, 0);
        return 0;
    case 10:
    case 26:
        RemoveFromSpecialCursorRgn(fm, object, reinterpret_cast<const QRectF*>(d1));
        return 0;
    case 11:
        defaultAction(fm, object, d1, d2);
        return 0;
    case 12:
        return relay(kFMObjMsg17, d1, d2);
    case 13:
    case 29:
        AddToSpecialCursorRgn(fm, object, reinterpret_cast<const QRectF*>(d1));
        return 0;
    case 14:
        return relay(kFMObjMsg45, d1, d2);
    case 15:
        FormMgrLeaveByKey(fm, object, static_cast<uint16_t>(FormLo16(d2)));
        return 0;
    case 16:
        return relay(kFMObjMsg16, d1, d2);
    case 17:
        return colour(object, FormColorWhich::Erase, d2);
    case 18:
        return colour(object, FormColorWhich::Background, d2);
    case 19:
        return colour(object, FormColorWhich::Text, d2);
    case 20:
        return relay(kFMObjMsg15, 0, 0);
    case 21:
        return relay(kFMObjMsg58, d1, d2);
    case 22:
        return relay(kFMObjMsg28, d1, d2);
    case 23:
        // This relay passes the third word on as well, and its answer is ignored.
        relay(kFMObjMsg14, d1, d2, d3);
        return 0;
    case 24:
        return relay(kFMObjMsg18, d1, d2);
    case 25:
        ObjGotTheFocus(fm, object);
        return 0;
    case 28:
        return relay(kFMObjMsg32, d1, d2);
    case 30: {
        const auto key = static_cast<uint16_t>(FormLo16(d1));
        // Built-in maneuvering keys are settled here; the procedure can add further keys but
        // cannot take these away.
        if (IsFormManeuveringKey(key))
            return 1;
        return relay(kFMIsManeuveringKey, key, d2);
    }
    case 31:
        return relay(kFMObjMsg7, d1, d2);
    default:
        // Numbers not listed, such as 4 and 7, are answered with 0 and do not reach the procedure.
        return 0;
    }
}
