/*
 * Implements the customer type and vendor type trees with one shared class, which tells the two
 * apart by listId. Deleting a type first scans the names list for a name that uses it, and a hit
 * refuses the deletion with a warning.
 */
#include "lists/kinds/EdListCustVendTypes.h"

#include "core/base/AppServices.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListName.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"

CustomerTypesEdList::CustomerTypesEdList()
    : NTypesEdList(cCustomerTypesTableID, kCustomerTypesListID, 1, 44, 31, 31, CTypeViewCompare,
                   CTypeCompare) {}

VendorTypesEdList::VendorTypesEdList()
    : NTypesEdList(cVendorTypesTableID, kVendorTypesListID, 1, 44, 31, 31, VTypeViewCompare, VTypeCompare) {}

// The vendor numbers are the fallback for a listId other than the customer one, so a third list on
// this class would need its own branch.
EdListTreeKind<NType, NTypeEdit>::Setup NTypesEdList::setup() const {
    const bool customers = listId == kCustomerTypesListID;
    Setup s{};
    s.listNameIndex = customers ? 8 : 11;
    s.windowId = customers ? 15200 : 15280;
    s.formId = customers ? 1800 : 1700;
    s.critResId = customers ? 3003 : 3016;
    s.critName0 = customers ? 13 : 41;
    s.critName1 = customers ? 14 : 45;
    s.objName = kNTypeObjName;
    s.objParent = kNTypeObjParent;
    s.warnIsChild = kNTypeWarnIsChild;
    s.warnTooDeep = kNTypeWarnTooDeep;
    s.tooDeepFirst = false;
    s.noParentObject = kNTypeObjParent;
    s.allowsSetUp = true;
    return s;
}

int16_t NTypesEdList::NameUsingType(EdListConnection* c, int16_t recNum) {
    EdListType* names = EdListTypeToList(kNamesListID);
    // Without the check on recNum, a 0 would match names whose nameType is 0.
    if (!names || recNum <= 0) {
        return 0;
    }
    // The two lists number their types separately, so the kind must match as well: a vendor with
    // nameType 3 does not block the deletion of customer type 3.
    const int16_t kind = listId == kCustomerTypesListID ? kNameCustomer : kNameVendor;
    DoWorking(std::max<int64_t>(names->count, 1), 1,
              AppServices::localizedString(QStringLiteral("WS_INUSE")));
    int16_t found = 0;
    // Walks positions of the main index, but the result is the record number found there, not the
    // position. The loop ends at the first match, and EndWorking below runs in either case.
    for (int16_t p = 1; p <= names->count && found == 0; ++p) {
        Percent(1);
        const int16_t rec = EdListIndexToItem(names, p, kEdListMainIndex);
        const auto* name = dynamic_cast<const Name*>(names->GetElement(rec, c));
        // Deleted names do not hold on to their type, and an element that is not a Name is passed
        // over.
        if (name && !name->GetDeleted() && name->type == kind && name->nameType == recNum) {
            found = rec;
        }
    }
    EndWorking();
    return found;
}

bool NTypesEdList::DeleteAllowed(EdListConnection* c, int16_t recNum, TFWindowRef window) {
    if (NameUsingType(c, recNum) > 0) {
        TFWarnMsg(kNTypeWarnInUse, window);
        return false;
    }
    return true;
}

std::unique_ptr<EdListType> makeCTypeList() {
    return std::make_unique<CustomerTypesEdList>();
}

std::unique_ptr<EdListType> makeVTypeList() {
    return std::make_unique<VendorTypesEdList>();
}

// The cast gives nullptr when the list is absent or of another class, so callers must check.
CustomerTypesEdList* gpCTypeList() {
    return dynamic_cast<CustomerTypesEdList*>(EdListTypeToList(kCustomerTypesListID));
}

VendorTypesEdList* gpVTypeList() {
    return dynamic_cast<VendorTypesEdList*>(EdListTypeToList(kVendorTypesListID));
}
