/*
 * Decides whether a payroll item belongs to a numbered category, and lets the line test ask the
 * same by item number. The number is first turned into a record of the payroll items list, with
 * missing and deleted items becoming null; the pointer version then tests the record's kind, its
 * adjustGross flag and whose money it is. Installing the hooks routes the line test's group
 * question into that same path.
 */
#include "payroll/PayItemCrit.h"

#include "lists/EdList.h"
#include "lists/EdListDocument.h"
#include "lists/EdListTypes.h"
#include "records/ListRecords.h"
#include "transactions/LineTest.h"

namespace {

// The order matters: the range tests, such as kSalary to kCommission, and the offsets of
// categories 19 to 26 rely on it.
enum : int16_t {
    kSalary = 0,
    kHourly = 1,
    kCommission = 2,
    kAddition = 3,
    kDeduction = 4,
    kCompanyContribution = 5,
    kFederalTax = 6,
    kStateTax = 7,
    kSDITax = 8,
    kSUITax = 9,
    kLocalTax = 10,
};

const PayItemType* listPayItem(int16_t recNum) {
    EdListType* list = EdListTypeToList(kPayItemsListID);
    if (!list || recNum <= 0 || recNum > list->HighestUsedRecNum()) {
        return nullptr;
    }
    const auto* item = dynamic_cast<const PayItemType*>(list->GetElement(recNum));
    return item && !item->deleted ? item : nullptr;
}

class PayrollLineTestHooks : public LineTestServices {
public:
    bool payItemInGroup(int16_t payItem, int16_t group) const override {
        return TFPPayItemInCrit(payItem, group);
    }
};

} // namespace

bool PayItemIsEmployeeItem(const PayItemType* item) {
    if (!item) {
        return false;
    }
    // State and local taxes fall to the default and count as the employee's. Federal items are
    // split by their special number, while SDI and SUI items carry the answer in isEmployeeRec.
    switch (item->payItemType) {
    case kCompanyContribution:
        return false;
    case kFederalTax:
        return item->special != 1 && item->special != 2 && item->special != 6;
    case kSDITax:
    case kSUITax:
        return item->isEmployeeRec;
    default:
        return true;
    }
}

bool TFPPayItemInCrit(const PayItemType* item, int16_t category) {
    // Item 0 has no kind: it fails every kind test, "up to" tests included.
    const int16_t t = item ? item->payItemType : int16_t(-1);
    const bool hasKind = t >= 0;
    const bool g = item && item->adjustGross;
    const bool e = PayItemIsEmployeeItem(item);
    const bool wage = hasKind && t <= kCommission;
    const bool tax = t >= kFederalTax && t <= kLocalTax;
    switch (category) {
    case 0:
        // A null item is not an employee item, so it does belong to category 0, although it fails
        // the kind tests.
        return !e;
    case 1:
        return e;
    case 2:
        return t == kFederalTax;
    case 3:
        return t == kStateTax || t == kSDITax || t == kSUITax;
    case 4:
    case 27:
        return t == kLocalTax;
    case 5:
        return e && tax;
    case 6:
        return (hasKind && t <= kDeduction) || (e && tax);
    case 7:
        return wage || ((t == kAddition || t == kDeduction) && g);
    case 8:
        return wage || (t == kAddition && g);
    case 9:
        return t == kAddition && g;
    case 10:
        return t == kDeduction && g;
    case 11:
        return t == kAddition && !g;
    case 12:
        return t == kDeduction && !g;
    case 13:
        return t == kSalary;
    case 14:
        return t == kHourly;
    case 15:
        return t == kCommission;
    case 18:
        return t == kCompanyContribution;
    case 19:
    case 20:
    case 21:
    case 22:
        // The category's offset picks the kind: 21 gives 6 + 2 = 8, SDI on the employee's side,
        // and 25 below gives the same kind on the company's side.
        return e && t == kFederalTax + (category - 19);
    case 23:
    case 24:
    case 25:
    case 26:
        return hasKind && !e && t == kFederalTax + (category - 23);
    default:
        return false;
    }
}

bool TFPPayItemInCrit(int16_t payItem, int16_t category) {
    return TFPPayItemInCrit(listPayItem(payItem), category);
}

void InstallPayrollLineTestHooks() {
    // Static, so the pointer handed over stays valid after this function returns.
    static PayrollLineTestHooks hooks;
    SetLineTestHooks(&hooks);
}
