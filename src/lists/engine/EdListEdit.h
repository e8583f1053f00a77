#pragma once

// Editing list entries without the edit windows: saving an edit buffer, the save step of an edit form,
// adding a typed name that is not in the list (quick add or full set-up), deleting an entry with its
// confirmation and undo, the menu enabling of list and edit windows, handing an entry to the window
// behind, and showing a view's list window.

#include "core/base/AlertService.h"
#include "core/base/Undo.h"
#include "lists/engine/EdList.h"

#include <QString>

#include <cstdint>

// Warnings (group 2000) of deleting.
inline constexpr int16_t kEdListWarnHasSubs = 50;
inline constexpr int16_t kEdListWarnBeingEdited = 51;
// Location code of an undo record without a list.
inline constexpr int16_t kEdListErrUndoNoList = 187;

// The text cut to at most `maxChars` characters, never inside one (a surrogate pair stays whole).
QString EdListCutText(const QString& text, int maxChars);
// The text cut as EdListCutText, then with trailing blanks removed (typed names).
QString EdListCutTypedName(const QString& text, int maxChars);

// Writes the edit buffer of a view: answers the record number written, or 0 when nothing was written (the
// view edits no entry, or the write failed).
int16_t EdListSave(EdListConnection* connection, EdListType* list, int16_t view, EdListViewEditBase* edit,
                   const EdListViewEditBase* editAsRead, bool fromWindow);

// Answers of the save step of an edit form.
inline constexpr int kEdListFormSaved = 0;    // written and committed: the window may close
inline constexpr int kEdListFormKeepOpen = 3; // not saved: the window stays open with the user's entries
// The save step of an edit form on the window's connection: the kind may refuse, the buffer is written and
// committed. Anything short of a commit keeps the window open.
int EdListFormSave(EdListConnection* connection, EdListType* list, int16_t view, TFWindowRef window);

// Asks whether to add a typed name that is not in the list; answers the new record number or -1.
int16_t EdListMaybeAddNewItem(EdListType* list, int16_t view, int32_t value, TFWindowRef window,
                              intptr_t unused, const QString& text, int32_t extra);
// Makes EdListMaybeAddNewItem the engine's handler of typed names (done once by the module start-up).
void EdListInstallInlineaddHandler();

// Deletes one entry; true when deleted. A failed commit sets *commitFailed (the undo is then cleared).
bool EdListDoDelete(EdListType* list, int16_t view, int16_t recNum, bool confirm, bool editingTest,
                    TFWindowRef window, EdListConnection* connection, bool* commitFailed = nullptr);
// The undo procedure of a deleted entry (param1 the list's id, param2 the record number, param3 the view).
intptr_t EdListUndoProc(UndoInfo* info, int16_t message, intptr_t a, intptr_t b, intptr_t c);

// Menu enabling of a list window (its plural name in the titles) and of an edit window.
namespace EdListPop {
bool validateUserInterfaceItem(EdListType* list, int16_t view, int32_t flags, TFValidatedItem& item);
}
namespace EdListForm {
bool validateUserInterfaceItem(EdListType* list, int16_t view, TFValidatedItem& item);
}

// The list scrap the paste command of a window reads while an entry is handed to it.
struct EdListScrap {
    int16_t listId = 0;
    int16_t view = 0;
    int32_t recNum = 0;
    int32_t extra = 0;
};
EdListScrap& ihaScrap();

// Hands the entry at a display row (0-based) of a view to the target window through its paste command.
void PasteFromListTo2ndWindow(EdListType* list, TFWindowRef target, int16_t view, int16_t row);
// The same for the window behind `window` (nothing when there is none).
void DoWindowUse(TFWindowRef window, EdListType* list, int16_t view, int16_t row);
void DoUseItemFromList(TFWindowRef window, EdListType* list, int16_t view, int16_t recNum);

// Shows the list window of a view; 1 when one opened.
intptr_t EdListPopup(EdListType* list, int16_t view, intptr_t unused = 0);
// Whether the view of the entry at a display row has sub-levels.
bool EdListPopupItemHasSubs(EdListType* list, int16_t row);
