#pragma once

// The classes list (list 4): a tree of classes that transaction lines carry in their "clas" attribute.
// A class in use by a line, a memorized line, an employee's payroll data or a vehicle trip cannot be
// deleted; merging one class into another moves every line and memorized line to the survivor.

#include "lists/kinds/EdListTreeKind.h"
#include "records/ListRecords.h"

struct PEdit : TreeEdit {};

// Warnings (group 2000) and strings of the classes list.
inline constexpr int16_t kClassWarnIsChild = 86;
inline constexpr int16_t kClassWarnInUse = 132;
inline constexpr int16_t kClassWarnTooDeep = 154;
inline constexpr int16_t kClassWarnMemTrans = 224;
inline constexpr int16_t kClassPayrollTexts = 2500; // 523 and 524, joined
// Objects of the class edit form.
inline constexpr int16_t kClassObjName = 201;
inline constexpr int16_t kClassObjSubBox = 202;
inline constexpr int16_t kClassObjParent = 203;
// Confirmation value of the merge a same-named move offers (group 4900).
inline constexpr int16_t kClassMergeQuestion = 21;

class ClassesEdList : public EdListTreeKind<Proj, PEdit> {
public:
    ClassesEdList();

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;
    bool MTransTargUsesItem(EdListConnection* connection, int16_t recNum) override;
    void MTransUpdateItemInTargs(EdListConnection* connection, int16_t from, int16_t to) override;

    // 0 when the class may be deleted; otherwise the warning (-1: the payroll text).
    int16_t DeleteWarning(EdListConnection* connection, int16_t recNum);
    // Moves the lines and memorized lines of `from` to `to` in one store transaction of the connection;
    // false (nothing kept) when a step failed.
    bool Merge(EdListConnection* connection, int16_t from, int16_t to);

protected:
    Setup setup() const override;
    bool DeleteAllowed(EdListConnection* connection, int16_t recNum, TFWindowRef window) override;

private:
    bool MoveMemorizedLines(EdListConnection* connection, int16_t from, int16_t to);
};

std::unique_ptr<EdListType> makeProjList();
ClassesEdList* gpProjList();

// True when the class at position `from` of index 1 may move to the drop position; a same-named class
// under the new parent gets the moved class merged into it instead (false).
bool ProjValidateMove(EdListConnection* connection, ClassesEdList* list, int16_t view, int16_t from,
                      int16_t to, int16_t newSubLevel, TFWindowRef window);
