#pragma once

// The employees list: one in-memory entry per employee of the names list, holding the employee's
// initials and name record number. The names list fills and updates it as names load, save, delete and
// come back; the store never holds it. Also the purge marking of the payroll items an employee uses.

#include "lists/engine/EdList.h"
#include "lists/kinds/NEdit.h"
#include "records/ListRecords.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class EdListPurge;

class EmployeesEdList : public EdListTemplate<EmpList, NEdit> {
public:
    EmployeesEdList();

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;
    // The list is written without the store.
    int32_t WriteElement(EdListConnection* connection, int16_t recNum,
                         const EdListItemHdrType& record) override;
    void LoadFromDatabase(const std::vector<EdListStoredRecord>& objects,
                          EdListConnection* connection) override;
    void SetElement(int16_t recNum, std::unique_ptr<EdListItemHdrType> record) override;
    void AssignElement(int16_t to, int16_t from) override;
    void EdListFree() override;

    // The entry of a name record number (0: none), kept with every write of an element.
    int16_t FindPos(int16_t nameRecNum);

private:
    void remember(int16_t recNum);
    QHash<int16_t, int16_t> byName_;
};

std::unique_ptr<EdListType> makeEmployeesEdList();
EmployeesEdList* gpEmpList();

// The employees-list record number of the entry for the name record number; 0 for 0 or none.
int16_t EmpFindPos(int16_t nameRecNum);
// Writes the employee's entry (over the existing one or as a new one); the write's answer.
int32_t EmpAddNewEmployee(EdListType* list, const Name& name, int16_t nameRecNum);
// Removes the name's entry when it has one.
void EmpRemoveEmployee(int16_t nameRecNum);
// The name record number of the other employee whose initials equal these (case-insensitive), or 0.
int16_t EmpFindInitials(const QString& initials, int16_t exceptNameRecNum = 0);

// Marks as used the payroll items the employee's stored payroll record names; false at the first
// failing mark.
bool TFPNameMarkWhatItemUses(EdListConnection* connection, int16_t nameRecNum,
                             std::vector<EdListPurge>& purges);
