#include "entries/EdListEditForm.h"

#include "controls/FOPick.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/FormWindowHost.h"

#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EdListVehicle.h"
#include "lists/kinds/NameHooks.h"
#include "users/UsersMgr.h"

#include <map>

namespace {

// The buttons an edit window shows by how it was opened.
constexpr int16_t kModalButtonID = 53;
constexpr int16_t kNextButtonID = 54;
// Object command answers: save and close; save and restart with a new entry.
constexpr FormWord kSaveAndClose = -3;
constexpr FormWord kSaveAndNew = -65540;
// An object command answer that leaves the window as it is.
constexpr FormWord kKeepWindow = 1;
// The restart value that keeps the window's connection as it is.
constexpr FormWord kKeepConnection = -5;

std::map<const FormWinType*, std::shared_ptr<EdListEditRef>>& refs() {
    static std::map<const FormWinType*, std::shared_ptr<EdListEditRef>> table;
    return table;
}

intptr_t word(const void* p) {
    return reinterpret_cast<intptr_t>(p);
}

// The list's procedure on the window's connection: the kind reads and writes through it while it answers.
intptr_t ask(const EdListEditRef& ref, int16_t message, intptr_t p1 = 0, intptr_t p2 = 0, intptr_t p3 = 0) {
    EdListConnection* previous = ref.list->connection;
    ref.list->connection = ref.connection.get();
    const intptr_t answer = ref.list->proc(ref.view, message, p1, p2, p3);
    ref.list->connection = previous;
    return answer;
}

// The low 16 bits of a candidate field value (a number or a flag; anything else 0). A pop-up hands a
// pointer to its 32-bit value, an edit field a pointer to its candidate value.
intptr_t candidateWord(const FormObj* object, FormWord d) {
    if (dynamic_cast<const FOPick*>(object)) {
        const auto* n = reinterpret_cast<const int32_t*>(d);
        return n ? intptr_t(uint16_t(*n)) : 0;
    }
    const auto* value = reinterpret_cast<const FormFieldValue*>(d);
    if (!value) {
        return 0;
    }
    if (const auto* n = std::get_if<int32_t>(value)) {
        return intptr_t(uint16_t(*n));
    }
    if (const auto* flag = std::get_if<bool>(value)) {
        return *flag ? 1 : 0;
    }
    return 0;
}

// A key reaching an object: a list that orders its objects itself names where Tab, Return and the arrows
// go from there (the object is checked first, as leaving it would); other keys go to the list.
FormWord keyAnswer(const EdListEditRef& ref, FormWinType* form, int16_t id, FormWord d1) {
    const auto* const* handle = reinterpret_cast<const FormKeyRecord* const*>(d1);
    const uint16_t key = handle && *handle ? (*handle)->key : 0;
    const intptr_t window = word(FormWinGetWindow(form));
    if (key != 0 && IsFormManeuveringKey(key)) {
        const auto answer = int16_t(ask(ref, kEdProcFieldExit, id, key, window));
        const int16_t target = answer < 0 ? int16_t(~answer) : int16_t(0);
        FormObj* next = target != 0 ? FormWinGetObj(form, target) : nullptr;
        if (!next || !next->isEnabled() || next->isHidden()) {
            return 0;
        }
        if (FormMgrValidateCurObj(FormWinGetMgr(form), true, true)) {
            FormWinSelectObj(form, target, kFocusTypeMove);
            // Buttons take the focus from the window, not from the form.
            if (FormWinGetCurObj(form) != target && next->viewer()) {
                TFFormWindowHost().makeFirstResponder(FormWinGetWindow(form), next->viewer());
            }
        }
        return 1;
    }
    return FormWord(ask(ref, kEdProcFormKey, id, d1));
}

void showButtons(FormWinType* form, const EdListEditRef& ref) {
    const EdListView* v = ref.list->View(ref.view);
    if (FormWinIsModal(form) && FormWinValidObjID(form, kModalButtonID)) {
        FormWinShowObj(form, kModalButtonID);
    }
    if (v && v->editRecNum == 0 && !v->inlineaddActive && FormWinValidObjID(form, kNextButtonID) &&
        ask(ref, kEdProcFormExtraButtons, word(FormWinGetWindow(form))) == 0) {
        FormWinShowObj(form, kNextButtonID);
    }
}

// Frees the buffers of the view when the window going is the view's edit window.
void windowGoes(FormWinType* form, const EdListEditRef& ref) {
    EdListView* v = ref.list->View(ref.view);
    if (!v || !v->editWindow || v->editWindow != FormWinGetWindow(form)) {
        return;
    }
    ask(ref, kEdProcFormClosing, word(FormWinGetWindow(form)));
    ref.list->DeleteEditItem(v->editItem);
    ref.list->DeleteEditItem(v->editItemAsRead);
    v->editItem = nullptr;
    v->editItemAsRead = nullptr;
    v->editWindow = nullptr;
    v->editRecNum = 0;
}

FormWord editProc(const std::shared_ptr<EdListEditRef>& ref, FormWinType* form, int16_t message, int16_t id,
                  FormWord d1, FormWord d2) {
    ref->list = EdListTypeToList(ref->listId);
    if (!ref->list) {
        if (message == kFWDeleted) {
            refs().erase(form);
        }
        return 0;
    }
    EdListView* v = ref->list->View(ref->view);
    const intptr_t window = word(FormWinGetWindow(form));
    switch (message) {
    case kFWInit: {
        refs()[form] = ref;
        if (auto* company = dynamic_cast<EdListCompanyConnection*>(ref->connection.get())) {
            FormMgrSetConnection(FormWinGetMgr(form), &company->access());
        }
        showButtons(form, *ref);
        ask(*ref, kEdProcFormCreated, window);
        return 0;
    }
    case kFWRepositioned:
        showButtons(form, *ref);
        return 0;
    case kFWRunning:
        FormMgrSelectFirstObj(FormWinGetMgr(form), 0, kFocusTypeMove);
        return 0;
    case kFMValidateForm:
        return ask(*ref, kEdProcValidateEdit, window, word(v ? v->editItem : nullptr),
                   word(ref->connection.get())) != 0
                   ? 0
                   : 1;
    case kFMSave:
        return EdListFormSave(ref->connection.get(), ref->list, ref->view, FormWinGetWindow(form));
    case kFMObjCommand: {
        const intptr_t answer = ask(*ref, kEdProcFormCommand, window, id, ref->value);
        if (id == kOKButtonID) {
            // OK on a new entry left as it opened is checked as a save would be: the list says what is
            // missing (a name) and the window stays.
            if (v && v->editRecNum == 0 && ref->list->ItemsAreEqual(v->editItem, v->editItemAsRead) &&
                ask(*ref, kEdProcValidateEdit, window, word(v->editItem), word(ref->connection.get())) == 0)
                return kKeepWindow;
            return kSaveAndClose;
        }
        if (id == kNextButtonID) {
            return kSaveAndNew;
        }
        return FormWord(answer);
    }
    case kFMIsDirty: {
        bool dirty = false;
        if (ask(*ref, kEdProcIsEditDirty, 0, word(&dirty)) != 0) {
            return dirty ? 1 : 0;
        }
        return v && !ref->list->ItemsAreEqual(v->editItem, v->editItemAsRead) ? 1 : 0;
    }
    case kFMObjChanged:
        ask(*ref, kEdProcFormObjectChanged, window, id);
        return 0;
    case kFMGotFocus:
        ask(*ref, kEdProcFormMsg6, window, id);
        return 0;
    case kFMObjMsg7: {
        // A typed value about to be stored: the list may refuse it (non-zero keeps the cursor there). It
        // gets a number in the high half of p2 and the text, for a text field, in p3.
        const FormObj* object = FormWinGetObj(form, id);
        const auto* candidate =
            dynamic_cast<const FOPick*>(object) ? nullptr : reinterpret_cast<const FormFieldValue*>(d2);
        const QString* typed = candidate ? std::get_if<QString>(candidate) : nullptr;
        const QString none;
        return FormWord(ask(*ref, kEdProcFieldCheck, window,
                            (candidateWord(object, d2) << 16) | (id & 0xFFFF), word(typed ? typed : &none)));
    }
    case kFMLeavingByKey:
        return FormWord(ask(*ref, kEdProcFieldExit, id, d1, window));
    case kFMKey:
        return keyAnswer(*ref, form, id, d1);
    case kFWDeleted:
        windowGoes(form, *ref);
        refs().erase(form);
        return 0;
    case kFMSelectFirst:
        return FormWord(ask(*ref, kEdProcFormMsg20, window));
    case kFMLoadData:
        if (v && v->editRecNum >= 0 && !v->editItemFilled && v->editItem) {
            CEdListPreFill preFill(v->lastSavedRecNum);
            ask(*ref, kEdProcPreFillEdit, word(&preFill), v->editRecNum, word(v->editItem));
            ref->list->DeleteEditItem(v->editItemAsRead);
            v->editItemAsRead = ref->list->MakeNewEditItem(v->editItem);
        }
        return 0;
    case kFMRestart:
        // Restarting reads the entry afresh (unless asked to keep what the connection holds).
        if (d1 != kKeepConnection && ref->connection && ref->connection->keepsElementCache()) {
            ref->connection->clearElementCache();
        }
        if (v && d1 == -2) {
            v->editRecNum = 0;
        }
        ask(*ref, kEdProcFormReset, window);
        return 0;
    case kFMNotice:
        ask(*ref, kEdProcFormNotice, window, d1, d2);
        return 0;
    case kFMAskSave:
        if (ref->value == 0) {
            return 1;
        }
        return v && v->inlineaddActive ? 0 : 3;
    default:
        return 0;
    }
}

} // namespace

const EdListEditRef* EdListEditRefOf(const FormWinType* form) {
    const auto it = refs().find(form);
    return it == refs().end() ? nullptr : it->second.get();
}

FormWinType* EdListEditFormCreate(const EdListExtra& extra, int16_t formID, int16_t posID, FormDataRef buffer,
                                  TFWindowRef parent, bool modal, FormBuildArgs args) {
    if (!extra.list) {
        return nullptr;
    }
    auto ref = std::make_shared<EdListEditRef>();
    ref->listId = extra.list->listId;
    ref->list = extra.list;
    ref->view = extra.view;
    ref->value = extra.value;
    ref->connection = extra.connection;
    FormWinProc proc = [ref](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1,
                             FormWord d2, FormWord) { return editProc(ref, form, message, id, d1, d2); };
    const EdListView* v = extra.list->View(extra.view);
    const uint32_t recNo = v && v->editRecNum > 0 ? uint32_t(v->editRecNum) : 0;
    return FormWinMultiPosCreate(nullptr, formID, posID, std::move(proc), buffer, recNo, parent, 0, 0,
                                 ref.get(), modal, nullptr, std::move(args));
}

FormWinType* EdListDoEdit(EdListType* list, int16_t view, int16_t recNum, int32_t initValue,
                          CEdListPreFill* preFill, TFWindowRef parent, bool modal, int32_t callerValue) {
    if (!list || !UsersMgr::sharedInstance().userHasAccessToEdlist(list->listId)) {
        return nullptr;
    }
    // Names have windows of their own; the names list opens them.
    if (list->listId == kNamesListID && !modal && NameHooks().editItem) {
        if (auto* names = dynamic_cast<NamesEdList*>(list))
            names->EditItem(recNum, recNum > 0 ? int16_t(NameGet(recNum) + 1) : view, initValue);
        return nullptr;
    }
    // Vehicles too: the vehicle window edits the entry (0: a new one).
    if (list->listId == kVehiclesListID && !modal && VehicleHooks().editItem) {
        VehicleHooks().editItem(recNum);
        return nullptr;
    }
    EdListView* v = list->View(view);
    EdListDocumentStore* store = EdListCurrentStore();
    if (!v || !store) {
        return nullptr;
    }
    if (FormWinType* open = v->editWindow ? FormWinFromWindow(v->editWindow) : nullptr) {
        if (v->editRecNum == recNum) {
            SelectReferencedWindow(v->editWindow);
            return open;
        }
        // The open window saves or drops its changes first; a cancel keeps it as it is.
        if (!FormWinClose(open, kFormAskSave, kFormClose) || v->editWindow) {
            return nullptr;
        }
    }
    std::shared_ptr<EdListConnection> connection = store->newEditConnection();
    if (!connection) {
        return nullptr;
    }
    const int16_t previousRecNum = v->editRecNum;
    EdListViewEditBase* aside = v->editItem;
    EdListViewEditBase* asideAsRead = v->editItemAsRead;
    v->editRecNum = recNum;
    v->editItem = list->MakeNewEditItem(nullptr);
    v->editItemAsRead = nullptr;
    const EdListEditRef ref{list->listId, list, view, callerValue, connection};
    if (recNum == 0) {
        ask(ref, kEdProcSetEditParent, word(v->editItem), initValue);
    }
    const bool filled = ask(ref, kEdProcPreFillEdit, word(preFill), recNum, word(v->editItem)) == 0 &&
                        (!preFill || preFill->ClientPreFill(v->editItem));
    if (!filled) {
        list->DeleteEditItem(v->editItem);
        v->editItem = aside;
        v->editItemAsRead = asideAsRead;
        v->editRecNum = previousRecNum;
        return nullptr;
    }
    list->DeleteEditItem(aside);
    list->DeleteEditItem(asideAsRead);
    v->editItemAsRead = list->MakeNewEditItem(v->editItem);
    v->editItemFilled = true;

    EdListExtra extra{list, view, callerValue, connection};
    auto* form = reinterpret_cast<FormWinType*>(
        ask(ref, kEdProcOpenEditForm, word(&extra), word(parent), modal ? 1 : 0));
    if (form && !modal) {
        v->editWindow = FormWinGetWindow(form);
        return form;
    }
    // A modal run is over, or no window opened: the buffers go.
    list->DeleteEditItem(v->editItem);
    list->DeleteEditItem(v->editItemAsRead);
    v->editItem = nullptr;
    v->editItemAsRead = nullptr;
    v->editItemFilled = false;
    v->editRecNum = 0;
    return nullptr;
}

namespace editform {

FormWinType* formOf(intptr_t window) {
    return FormWinFromWindow(arg<QObject>(window));
}

EdListView* viewOf(EdListType* list, const FormWinType* form) {
    const EdListEditRef* ref = form ? EdListEditRefOf(form) : nullptr;
    return list ? list->View(ref ? ref->view : int16_t(0)) : nullptr;
}

void enable(FormWinType* form, int16_t id, bool on) {
    if (on) {
        FormWinEnableObj(form, id);
    } else {
        FormWinDisableObj(form, id);
    }
}

void show(FormWinType* form, int16_t id, bool on) {
    if (on) {
        FormWinShowObj(form, id);
    } else {
        FormWinHideObj(form, id);
    }
}

} // namespace editform
