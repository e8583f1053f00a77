/*
 * Adapts the generic tree list to job types: setup supplies the numbers of the windows, objects
 * and warnings, and proc answers the messages that differ, leaving the rest to EdListTreeKind. An
 * edit is judged in two steps, as the base finds the problem and JobTypeWarning turns its code
 * into an entry of the warnings list. Deletion depends on another list, since DeleteAllowed scans
 * the names list for a customer entry that holds the type.
 */
#include "lists/kinds/EdListJobTypes.h"

#include "core/base/Progress.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListName.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"

namespace {

// These codes go to the tree kind through setup and come back from ValidationWarning, so both ends
// must use the same values.
constexpr int16_t kWarnIsChild = 4, kWarnTooDeep = 5;
constexpr int16_t kProgressTitles = 580, kInUseTitle = 2;

// Sorts by name, deleted entries last, in both orders.
int jobTypeOrder(const EdListType& list, int16_t a, int16_t b) {
    return JobTypeCompare(list, a, b);
}

} // namespace

JobTypesEdList::JobTypesEdList()
    : EdListTreeKind(cJobTypesTableID, kJobTypesListID, 1, 44, 31, 31, jobTypeOrder, jobTypeOrder) {}

EdListTreeKind<JobTypeDisk, JobTypeEdit>::Setup JobTypesEdList::setup() const {
    Setup s{};
    s.listNameIndex = 0; // the list's names are its own texts
    s.windowId = 31000;
    s.formId = 175;
    s.critResId = 3020;
    s.objName = kJobTypeObjName;
    s.objParent = kJobTypeObjParent;
    s.warnIsChild = kWarnIsChild;
    s.warnTooDeep = kWarnTooDeep;
    s.tooDeepFirst = false;
    s.noParentObject = kJobTypeObjParent;
    s.allowsSetUp = true;
    return s;
}

// The base code becomes a string number in kJobTypeWarnings: kWarnNoParent gives 3, for example.
// Codes without a case of their own give 6, so a new base warning needs its own case here or it
// shows the namesake text.
int16_t JobTypesEdList::JobTypeWarning(const JobTypeEdit& edit, int16_t recNum, int16_t* object) {
    switch (ValidationWarning(edit, recNum, object)) {
    case 0:
        return 0;
    case kWarnEmptyName:
        return 1;
    case kWarnListFull:
        return 2;
    case kWarnNoParent:
        return 3;
    case kWarnIsChild:
        return 4;
    case kWarnTooDeep:
        return 5;
    default:
        return 6; // a namesake under the same parent
    }
}

// Walks the names in main index order and stops at the first match, so it answers whether the type
// is used and not how often. The single exit after the loop keeps DoWorking and EndWorking paired.
int16_t JobTypesEdList::NameUsingType(EdListConnection* c, int16_t recNum) {
    EdListType* names = EdListTypeToList(kNamesListID);
    if (!names || recNum <= 0)
        return 0;
    // The total is at least 1 even when the names list is empty.
    DoWorking(std::max<int64_t>(names->count, 1), 1, GetIndNSString(kProgressTitles, kInUseTitle));
    int16_t found = 0;
    for (int16_t p = 1; p <= names->count && found == 0; ++p) {
        Percent(1);
        const int16_t rec = EdListIndexToItem(names, p, kEdListMainIndex);
        const auto* name = dynamic_cast<const Name*>(names->GetElement(rec, c));
        if (name && !name->GetDeleted() && name->type == kNameCustomer && name->jobType == recNum)
            found = rec;
    }
    EndWorking();
    return found;
}

bool JobTypesEdList::DeleteAllowed(EdListConnection* c, int16_t recNum, TFWindowRef window) {
    if (NameUsingType(c, recNum) > 0) {
        WarnMsg(kJobTypeWarnings, kJobTypeWarnInUse, window);
        return false;
    }
    return true;
}

intptr_t JobTypesEdList::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    switch (message) {
    case kEdProcValidateEdit: {
        // The buffer comes from the first view, not from the message; without one the answer is 0,
        // as for a refused edit.
        EdListView* v0 = views.empty() ? nullptr : views[0].get();
        const auto* edit = v0 ? dynamic_cast<const JobTypeEdit*>(v0->editItem) : nullptr;
        if (!edit)
            return 0;
        int16_t object = 0;
        if (const int16_t warning = JobTypeWarning(*edit, v0->editRecNum, &object)) {
            ListFormWarningIn(reinterpret_cast<TFWindowRef>(p1), kJobTypeWarnings, warning, object);
            return 0;
        }
        return 1;
    }
    case kEdProcGetListName:
        if (auto* text = reinterpret_cast<QString*>(p1))
            *text = GetIndNSString(kJobTypeTexts, uint16_t(p2 != 0 ? 2 : 1));
        return 0;
    case kEdProcCritChoiceName:
        EdListTwoChoiceName(p1, p2, kJobTypeTexts, 3, 4);
        return 0;
    case kEdProcPopupRow: {
        // The full name: Parent:Child, at most 255 characters.
        const int16_t rec = EdListIndexToItem(this, int16_t(p1 >> 16), kEdListDisplayIndex);
        auto* row = reinterpret_cast<PopUpRow*>(p2);
        if (rec > 0 && row)
            BuildPopUpStrings(reinterpret_cast<PopUpList*>(p3), *row,
                              {EdListCutText(EdListItemToNSString(this, rec), 255)});
        return 0;
    }
    case kEdProcNewSubTooDeep:
        // The new entry would sit one level below parent p2, hence the + 1. A parent already at
        // kMaxSubLevel is refused with a warning and the answer 1.
        if (p2 > 0 && EdListGetSubLevel(nullptr, this, int16_t(p2)) + 1 > kMaxSubLevel) {
            WarnMsg(kJobTypeWarnings, kWarnTooDeep);
            return 1;
        }
        return 0;
    default:
        return EdListTreeKind::proc(view, message, p1, p2, p3);
    }
}

std::unique_ptr<EdListType> makeJobTypeList() {
    return std::make_unique<JobTypesEdList>();
}

JobTypesEdList* gpJobTypeList() {
    return dynamic_cast<JobTypesEdList*>(EdListTypeToList(kJobTypesListID));
}

void JobTypeShowList() {
    if (EdListType* list = EdListTypeToList(kJobTypesListID))
        list->proc(0, kEdProcShowListWindow, 0, 0, 0);
}
