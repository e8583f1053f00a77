/*
 * Holds the process-wide connection points between the small lists and the layers above them: a
 * hook table, a calendar pointer and one form procedure. Callers come here for a warning, a
 * calendar or an edit-window message, and get a plain fallback while nothing is registered. The
 * start-up routine at the end installs the engine's handlers and registers the list kinds.
 */
#include "lists/kinds/ListKindHooks.h"

#include "lists/kinds/EdListVehicle.h"

#include "core/base/Messages.h"
#include "lists/engine/EdListBatchCommand.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListClass.h"
#include "lists/kinds/EdListCustVendTypes.h"
#include "lists/kinds/EdListFlatKinds.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListJobTypes.h"
#include "lists/kinds/EdListMReports.h"
#include "lists/kinds/EdListMTrans.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EdListTerms.h"
#include "lists/kinds/EdListToDo.h"
#include "lists/kinds/EdListVehicle.h"
#include "lists/kinds/FormStyles.h"

namespace {

// Holds a borrowed pointer that is never deleted here, so a calendar must outlive its use or be
// unset first.
ListCalendarService*& calendarInUse() {
    static ListCalendarService* calendar = nullptr;
    return calendar;
}

ListKindFormProc& kindForms() {
    static ListKindFormProc proc;
    return proc;
}

} // namespace

ListKindHookTable& ListKindHooks() {
    static ListKindHookTable table;
    return table;
}

// Empties every hook at once by assigning a fresh table; the calendar and the form procedure live
// outside it and stay set.
void ListKindResetHooks() {
    ListKindHooks() = ListKindHookTable();
}

ListCalendarService& ListCalendar() {
    static ListCalendarService keepsNothing;
    ListCalendarService* calendar = calendarInUse();
    return calendar ? *calendar : keepsNothing;
}

void ListSetCalendar(ListCalendarService* calendar) {
    calendarInUse() = calendar;
}

void ListFormWarning(TFWindowRef form, int16_t index, int16_t object) {
    // The hook needs both a registration and a form; otherwise the warning goes out without its
    // object number.
    if (const auto& f = ListKindHooks().formWarning; f && form) {
        f(form, index, object);
        return;
    }
    TFWarnMsg(index, form);
}

void ListFormWarningIn(TFWindowRef form, int16_t group, int16_t index, int16_t object) {
    if (const auto& f = ListKindHooks().formWarningIn; f && form) {
        f(form, group, index, object);
        return;
    }
    WarnMsg(group, index, form);
}

void ListSetKindFormProc(ListKindFormProc proc) {
    kindForms() = std::move(proc);
}

// On false, *answer is left untouched, so the caller may read it only after true.
bool ListKindFormMessage(EdListType* list, int16_t view, int16_t message, intptr_t p1, intptr_t p2,
                         intptr_t p3, intptr_t* answer) {
    const ListKindFormProc& forms = kindForms();
    if (!forms || !list) {
        return false;
    }
    switch (message) {
    case kEdProcOpenEditForm:
        break;
    case kEdProcFormObjectChanged:
    case kEdProcFormCommand:
    case kEdProcFieldExit:
    case kEdProcFormCreated:
    case kEdProcFormNotice:
    case kEdProcFormReset:
    case kEdProcFormMsg6:
        // The window's messages name their window; without one they are the list's own.
        if (p1 == 0) {
            return false;
        }
        break;
    // Any other message is refused even with a form procedure set, which leaves it to the list's
    // own handling.
    default:
        return false;
    }
    *answer = forms(list, view, message, p1, p2, p3);
    // True means the message was taken, even when the form code answered 0.
    return true;
}

void EdListRegisterSmallKinds() {
    EdListRegisterMaker(kClassesListID, makeProjList);
    EdListRegisterMaker(kTermsListID, makeTermList);
    EdListRegisterMaker(kCustomerTypesListID, makeCTypeList);
    EdListRegisterMaker(kVendorTypesListID, makeVTypeList);
    EdListRegisterMaker(kJobTypesListID, makeJobTypeList);
    EdListRegisterMaker(kToDoListID, makeToDoList);
    EdListRegisterMaker(kVehiclesListID, makeVehicleList);
    EdListRegisterMaker(kCustomStylesListID, makeCustomStyleList);
}

void EdListInitMod() {
    // The end-of-view key is made once; the check-mark icons are the interface's (GetEdListCheckIcon).
    (void)EdListMaxName();
    EdListInstallInlineaddHandler();
    EdListRegisterFlatKinds();
    EdListRegisterAccntKind();
    EdListRegisterNameKinds();
    EdListRegisterItemsKind();
    EdListRegisterSmallKinds();
    EdListRegisterMTransKind();
    EdListRegisterMemRptKind();
    EdListInstallBatchHandler();
}
