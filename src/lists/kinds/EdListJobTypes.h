#pragma once

// The job types (list 20): a tree of categories customers and jobs are given, up to five levels deep. A
// type that a customer or job uses cannot be deleted; its warnings are the time-and-jobs module's.

#include "lists/kinds/EdListTreeKind.h"
#include "records/ListRecords.h"

struct JobTypeEdit : TreeEdit {};

// The field type of a job type field of the form engine.
inline constexpr int16_t kJobTypeFieldType = 94;
// The edit window's objects.
inline constexpr int16_t kJobTypeObjName = 176;
inline constexpr int16_t kJobTypeObjSubBox = 177;
inline constexpr int16_t kJobTypeObjParent = 178;
// String lists: the list's texts and the warnings.
inline constexpr int16_t kJobTypeTexts = 250;
inline constexpr int16_t kJobTypeWarnings = 1501;
inline constexpr int16_t kJobTypeWarnInUse = 18;
inline constexpr int16_t kJobTypeWarnDragDuplicate = 7;

class JobTypesEdList : public EdListTreeKind<JobTypeDisk, JobTypeEdit> {
public:
    JobTypesEdList();
    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;

    // The warning of string list 1501 an edit gets (0 when it may be saved) and the object it shows on.
    int16_t JobTypeWarning(const JobTypeEdit& edit, int16_t recNum, int16_t* object);
    // The first customer or job whose job type is the entry; 0 when none.
    int16_t NameUsingType(EdListConnection* connection, int16_t recNum);

protected:
    Setup setup() const override;
    bool DeleteAllowed(EdListConnection* connection, int16_t recNum, TFWindowRef window) override;
};

std::unique_ptr<EdListType> makeJobTypeList();
JobTypesEdList* gpJobTypeList();
// Shows the job type list window.
void JobTypeShowList();
