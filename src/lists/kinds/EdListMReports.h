#pragma once

// The memorized-reports list (list 14): the names of the reports the user saved with their settings.
// The list keeps the name and the number of the stored report body; the body is the report engine's.

#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListNamed.h"
#include "records/ListRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

inline constexpr int16_t kMemRptWarnEmptyName = 72;
inline constexpr int16_t kMemRptWarnListFull = 662;
inline constexpr int16_t kMemRptObjName = 6701;
inline constexpr int32_t kMemRptHighestRecNum = 14499;
// Confirmation (group 4700) of replacing a memorized report of the same name.
inline constexpr int16_t kMemRptConfirmTitle = 7;
inline constexpr int16_t kMemRptConfirmReplace = 39;

struct MemRptEdit : EdListViewEditBase {
    MemRptDisk record;
    int16_t recNum = 0;
    std::shared_ptr<void> report; // the report to memorize, while a new one is made
    // The entry of the same name the user chose to replace: deleted in the save's store transaction.
    int16_t replaces = 0;

    bool operator==(const MemRptEdit& o) const {
        return report == o.report && recNum == o.recNum && record.name == o.record.name;
    }
};

// What the report engine answers for the list.
struct MemRptListHooks {
    // Stores the report body of a new entry and gives the record its body number; false refuses the save.
    std::function<bool(EdListConnection*, MemRptDisk& record, const std::shared_ptr<void>& report)> storeBody;
    std::function<void()> announce;
};
MemRptListHooks& MemRptHooks();

class MemReportsEdList : public EdListNamedTemplate<MemRptDisk, MemRptEdit> {
public:
    MemReportsEdList();
    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;
    // Validates the name of the entry being edited; a duplicate asks whether to replace it (and marks it
    // in the buffer). True when accepted.
    bool Validate(MemRptEdit& edit, int16_t editRecNum, TFWindowRef form);

protected:
    QString ListName(bool plural) const override;
};

std::unique_ptr<EdListType> makeMemReportsEdList();
void EdListRegisterMemRptKind();
MemReportsEdList* gpMemRptList();
