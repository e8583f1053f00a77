#pragma once

// What the classes, terms, customer and vendor types and to-do lists need of the layers above them: moving
// a class's transaction lines in a merge, the number of lines for the merge's progress, a class's budget
// rows, the employees' payroll data, warnings on the objects of an edit form and the system calendar's tasks
// of to-dos. Each layer registers its answers at start-up; until then only a class that no line uses can be
// merged, no budget row is removed, warnings show on the form's window and the calendar keeps nothing.

#include "core/base/AlertService.h"
#include "lists/engine/EdListStore.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>

// The system calendar's tasks of list entries (to-dos), keyed by list id and record number.
class ListCalendarService {
public:
    virtual ~ListCalendarService() = default;
    // Takes a task's dictionary ("eventType", "transNum", "eventTitle", "reminderDate", "eventDescription",
    // "doneFlag").
    virtual void handleToDo(const QVariantMap& task, EdListConnection* connection) {}
    virtual bool hasTask(int16_t listId, int16_t recNum) { return false; }
    virtual void deleteTask(int16_t listId, int16_t recNum, EdListConnection* connection) {}
};

struct ListKindHookTable {
    // Gives every recorded line of class `from` the class `to`, inside the caller's store transaction;
    // false when a line could not be changed.
    std::function<bool(EdListConnection*, int16_t from, int16_t to)> moveClassLines;
    // The number of recorded lines in the company (progress only).
    std::function<int64_t(EdListConnection*)> totalLines;
    // Whether an employee's payroll data name the class; none registered: no payroll data.
    std::function<bool(EdListConnection*, int16_t clas)> classUsedInEmployee;
    // Deletes the budget rows of the class; false when they could not be deleted.
    std::function<bool(EdListConnection*, int16_t clas)> removeClassBudget;
    // A warning of group 2000 on an object of an edit form.
    std::function<void(TFWindowRef form, int16_t index, int16_t object)> formWarning;
    // The same with a warning of another group.
    std::function<void(TFWindowRef form, int16_t group, int16_t index, int16_t object)> formWarningIn;
};

ListKindHookTable& ListKindHooks();
void ListKindResetHooks();

// The calendar in use (never null: by default one that keeps nothing); set nullptr to restore the default.
ListCalendarService& ListCalendar();
void ListSetCalendar(ListCalendarService* calendar);

// A warning on an object of the form; without a form on the key window.
void ListFormWarning(TFWindowRef form, int16_t index, int16_t object);
void ListFormWarningIn(TFWindowRef form, int16_t group, int16_t index, int16_t object);

// The edit forms of the classes, terms, types, to-do, memorized-transaction and memorized-report lists: the
// form code above the lists answers the messages of an edit window for them (opening it, its objects'
// reactions, titles and notices). Unset, no edit window opens. Kept apart from the hook table, so that
// resetting the table leaves the forms in place.
using ListKindFormProc = std::function<intptr_t(EdListType* list, int16_t view, int16_t message, intptr_t p1,
                                                intptr_t p2, intptr_t p3)>;
void ListSetKindFormProc(ListKindFormProc proc);
// True when the message belongs to an edit window and the form code took it (its answer in *answer).
bool ListKindFormMessage(EdListType* list, int16_t view, int16_t message, intptr_t p1, intptr_t p2,
                         intptr_t p3, intptr_t* answer);

// Registers the makers of the classes, terms, customer and vendor types, to-do and custom styles lists.
void EdListRegisterSmallKinds();

// Module start-up of the lists: the engine's handlers and every list kind's registration.
void EdListInitMod();
