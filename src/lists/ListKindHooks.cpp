/*
 * Holds the single hook table and the calendar pointer that the list kinds share, and registers a
 * maker for each small list kind under its list ID.
 */
#include "lists/ListKindHooks.h"

#include "core/Messages.h"
#include "lists/EdListClass.h"
#include "lists/EdListCustVendTypes.h"
#include "lists/EdListDocument.h"
#include "lists/EdListTerms.h"
#include "lists/EdListToDo.h"
#include "lists/FormStyles.h"

namespace {

ListCalendarService*& calendarInUse() {
    static ListCalendarService* calendar = nullptr;
    return calendar;
}

} // namespace

ListKindHookTable& ListKindHooks() {
    static ListKindHookTable table;
    return table;
}

void ListKindResetHooks() {
    ListKindHooks() = ListKindHookTable();
}

ListCalendarService& ListCalendar() {
    // Answers while no calendar is set, so callers get a reference in either case and need no null
    // test.
    static ListCalendarService keepsNothing;
    ListCalendarService* calendar = calendarInUse();
    return calendar ? *calendar : keepsNothing;
}

void ListSetCalendar(ListCalendarService* calendar) {
    // The pointer is kept, not owned: the calendar must outlive its use here, and nullptr brings
    // back the default.
    calendarInUse() = calendar;
}

void ListFormWarning(TFWindowRef form, int16_t index, int16_t object) {
    // Without a form or a hook the call falls to TFWarnMsg, which gets no object number.
    if (const auto& f = ListKindHooks().formWarning; f && form) {
        f(form, index, object);
        return;
    }
    TFWarnMsg(index, form);
}

void EdListRegisterSmallKinds() {
    EdListRegisterMaker(kClassesListID, makeProjList);
    EdListRegisterMaker(kTermsListID, makeTermList);
    EdListRegisterMaker(kCustomerTypesListID, makeCTypeList);
    EdListRegisterMaker(kVendorTypesListID, makeVTypeList);
    EdListRegisterMaker(kToDoListID, makeToDoList);
    EdListRegisterMaker(kCustomStylesListID, makeCustomStyleList);
}
