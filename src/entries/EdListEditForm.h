#pragma once

// The edit window of a list entry: opening it for a new or existing entry of a view, and the form
// procedure every list edit window runs. The list kind makes the window itself (list message 1) from the
// creation data it is handed, with its own form, position set and bindings.

#include "forms/FormBuild.h"
#include "forms/FormWin.h"
#include "lists/engine/EdList.h"

#include <cstdint>
#include <memory>

// The creation data of an edit window: the list, the view, a value from the caller and the store
// connection the window edits on (shared with the window once it runs).
struct EdListExtra {
    EdListType* list = nullptr;
    int16_t view = 0;
    int32_t value = 0;
    std::shared_ptr<EdListConnection> connection;
};

// Opens the edit window of an entry of a view (record number 0: a new entry). The initial value becomes a
// new entry's parent; the pre-fill object may be empty. A modal window runs before the call returns.
// Answers the form window of a modeless window (the one already open for the same entry, brought to the
// front); nullptr when none opened or after a modal run.
FormWinType* EdListDoEdit(EdListType* list, int16_t view, int16_t recNum, int32_t initValue,
                          CEdListPreFill* preFill, TFWindowRef parent, bool modal, int32_t callerValue = 0);

// What the list procedure hears from its edit window (p1 the window unless said otherwise): created (20),
// reset (51), notices (48), an object changed (12, p2 the object), an object command (14, p2 the object),
// the focus entering an object (67, p2 the object), a typed value about to be stored (57, p2 the value's
// low 16 bits << 16 | the object, p3 the text of a text field), leaving an object by key (19, p1 the object,
// p2 the key, p3 the window: an answer of FormMgrSetExitField(id) sends Tab, Return and the arrows there)
// and other keys (42, p1 the object).

// Makes and runs the edit window of form `formID` at position set `posID` with the list edit procedure:
// what a list kind's message 1 calls with the creation data it got; `buffer` is the view's edit buffer as
// the kind's own type. Answers the running form window (nullptr for a modal window after its run, or on
// failure).
FormWinType* EdListEditFormCreate(const EdListExtra& extra, int16_t formID, int16_t posID, FormDataRef buffer,
                                  TFWindowRef parent, bool modal, FormBuildArgs args);

// The list and view an edit window edits; nullptr for another window. The list is looked up by its id
// for every message, so a window outliving its document's lists answers nothing.
struct EdListEditRef {
    int16_t listId = 0;
    EdListType* list = nullptr;
    int16_t view = 0;
    int32_t value = 0;
    std::shared_ptr<EdListConnection> connection;
};
const EdListEditRef* EdListEditRefOf(const FormWinType* form);

// What the list kinds' form procedures share: their window argument as a form, the view the form edits
// (view 0 for a form without one) and its edit buffer as the kind's type, and showing or enabling an object
// by a flag.
namespace editform {
template <class T>
T* arg(intptr_t p) {
    return reinterpret_cast<T*>(p);
}
FormWinType* formOf(intptr_t window);
EdListView* viewOf(EdListType* list, const FormWinType* form);
template <class Edit>
Edit* editOf(EdListType* list, const FormWinType* form) {
    const EdListView* v = viewOf(list, form);
    return v ? dynamic_cast<Edit*>(v->editItem) : nullptr;
}
void enable(FormWinType* form, int16_t id, bool on);
void show(FormWinType* form, int16_t id, bool on);
} // namespace editform
