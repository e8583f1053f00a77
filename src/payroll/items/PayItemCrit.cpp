/*
 * Decides whether a payroll item belongs to a numbered category and whether one category lies
 * inside another. TFPPayItemInCrit is the core test: the line test reaches it by item number
 * through the installed hooks, and CritProc runs it over the list's records to fill a bit map.
 * Criterion numbers, as kept in EdListCritType, are category numbers plus 3, and the shift is
 * taken off in PayItemCritAnd and CritProc before any test.
 */
#include "payroll/items/PayItemCrit.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "payroll/items/PayItemList.h"
#include "records/ListRecords.h"
#include "transactions/txlist/LineTest.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int16_t kPayrollWarningGroup = 10200;

// Null for item 0, a number past the list's end or a deleted item, which the category test then
// treats as an item without a kind.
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
    switch (item->payItemType) {
    case kPayKindCoContrib:
        return false;
    // Federal items share one kind, so the special code tells whose they are: 1, 2 and 6 are the
    // company's, the rest the employee's. Disability and unemployment items carry a flag for it
    // instead.
    case kPayKindFederal:
        return item->special != 1 && item->special != 2 && item->special != 6;
    case kPayKindSDI:
    case kPayKindSUI:
        return item->isEmployeeRec;
    default:
        return true;
    }
}

bool TFPPayItemInCrit(const PayItemType* item, int16_t category) {
    // Item 0 has no kind: it fails every kind test, "up to" tests included.
    const int16_t t = item ? item->payItemType : int16_t(-1);
    // Needed because -1 would pass a test such as t <= kPayKindCommission.
    const bool hasKind = t >= 0;
    const bool g = item && item->adjustGross;
    const bool e = PayItemIsEmployeeItem(item);
    const bool wage = hasKind && t <= kPayKindCommission;
    const bool tax = t >= kPayKindFederal && t <= kPayKindLocal;
    switch (category) {
    case 0:
        // True for a null item too, since that is not an employee item; a caller that wants real
        // items only has to test for null itself.
        return !e;
    case 1:
        return e;
    case 2:
        return t == kPayKindFederal;
    case 3:
        return t == kPayKindStateTax || t == kPayKindSDI || t == kPayKindSUI;
    case 4:
    case 27:
        return t == kPayKindLocal;
    case 5:
        return e && tax;
    case 6:
        return (hasKind && t <= kPayKindDeduction) || (e && tax);
    case 7:
        return wage || ((t == kPayKindAddition || t == kPayKindDeduction) && g);
    case 8:
        return wage || (t == kPayKindAddition && g);
    case 9:
        return t == kPayKindAddition && g;
    case 10:
        return t == kPayKindDeduction && g;
    case 11:
        return t == kPayKindAddition && !g;
    case 12:
        return t == kPayKindDeduction && !g;
    case 13:
        return t == kPayKindSalary;
    case 14:
        return t == kPayKindHourly;
    case 15:
        return t == kPayKindCommission;
    case 18:
        return t == kPayKindCoContrib;
    case 19:
    case 20:
    case 21:
    case 22:
        // The category's distance from 19 is added to the federal kind, so this relies on four
        // kinds numbered in a row from federal on. Category 20 asks for the kind after federal
        // when the employee pays it; category 24 asks for the same kind when the company does.
        // Local tax stands apart as 27, and 16 and 17 hold nothing.
        return e && t == kPayKindFederal + (category - 19);
    case 23:
    case 24:
    case 25:
    case 26:
        return hasKind && !e && t == kPayKindFederal + (category - 23);
    default:
        return false;
    }
}

bool TFPPayItemInCrit(int16_t payItem, int16_t category) {
    return TFPPayItemInCrit(listPayItem(payItem), category);
}

bool PayItemCritIsChildOf(int16_t parent, int16_t child) {
    // Tested before the child, so that two single items are compared by number; TFPPayItemInCrit
    // holds no item for a category above 27.
    if (parent > 27) {
        return parent == child;
    }
    if (child > 27) {
        // A single item is tested by its own record: child 33 is record 5, which lies in the
        // parent if item 5 is in that category.
        return TFPPayItemInCrit(int16_t(child - 28), parent);
    }
    // Two categories are compared through fixed lists, without looking at items, so a category
    // added or changed in TFPPayItemInCrit means going through these lists as well.
    auto among = [child](std::initializer_list<int16_t> children) {
        return std::find(children.begin(), children.end(), child) != children.end();
    };
    switch (parent) {
    case 0:
        return among({18, 23, 24, 25, 26});
    case 1:
        return child >= 0 && child <= 27 && !among({18, 23, 24, 25, 26});
    case 2:
        return among({19, 23});
    case 3:
        return among({20, 21, 22, 24, 25, 26});
    case 4:
        return among({27});
    case 5:
        return among({19, 20, 21, 22, 27});
    case 6:
        return among({9, 11, 12, 13, 14, 15, 19, 20, 21, 22, 27});
    case 7:
    case 8:
        return among({9, 13, 14, 15});
    default:
        return false;
    }
}

int PayItemCritAnd(int16_t first, int16_t second, int16_t* narrower) {
    // Criteria 5 and 22 become categories 2 and 19; 19 lies in 2, so 22 is the narrower and the
    // result is 0. Criterion 36 becomes 33, the single item 5. When the result is 1, *narrower is
    // left untouched.
    const auto a = int16_t(first - 3);
    const auto b = int16_t(second - 3);
    if (PayItemCritIsChildOf(a, b)) {
        *narrower = second;
        return 0;
    }
    if (PayItemCritIsChildOf(b, a)) {
        *narrower = first;
        return 0;
    }
    return 1;
}

int16_t PayItemConvertCrit(int16_t criterion) {
    if (criterion <= 0) {
        return criterion;
    }
    EdListResCritType crits;
    if (!crits.loadDefaultCritResource(kPayItemsListID, 0)) {
        return criterion;
    }
    // Only numbers between the two limits are dropped. With 32 criteria now and 36 old ones, 31 to
    // 35 would become 0, while 30 and 36 would come back unchanged.
    if (criterion > crits.numberOfCrits() - 2 && criterion < crits.numberOfOldCrits()) {
        WarnMsg(GetIndNSString(kPayrollWarningGroup, 171) + GetIndNSString(kPayrollWarningGroup, 172));
        return 0;
    }
    return criterion;
}

void InstallPayrollLineTestHooks() {
    // Static because the line test is given its address, which has to stay valid after this
    // function returns.
    static PayrollLineTestHooks hooks;
    SetLineTestHooks(&hooks);
}

intptr_t PayItemsEdList::CritProc(int16_t, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3,
                                  bool* handled) {
    *handled = message == kEdProcCritAnd || message == kEdProcCritToBits;
    if (message == kEdProcCritAnd) {
        auto* result = reinterpret_cast<EdListCritType*>(p1);
        const auto* a = reinterpret_cast<const EdListCritType*>(p2);
        const auto* b = reinterpret_cast<const EdListCritType*>(p3);
        if (!result || !a || !b) {
            return 1;
        }
        int16_t narrower = 0;
        if (PayItemCritAnd(a->crit, b->crit, &narrower) != 0) {
            return 1;
        }
        // Only the criterion number is written, and only on success; a return of 1 leaves the
        // result as it was.
        result->crit = narrower;
        return 0;
    }
    if (message == kEdProcCritToBits) {
        auto* bits = reinterpret_cast<TFBitMap*>(p1);
        const auto* crit = reinterpret_cast<const EdListCritType*>(p2);
        if (!bits || !crit) {
            return 0;
        }
        const auto category = int16_t(crit->crit - 3);
        for (int32_t r = 1; r <= HighestUsedRecNum(); ++r) {
            // The null test matters for category 0, which would otherwise take in record numbers
            // that have no entry. Bits are only set here, never cleared, so those already in the
            // map stay.
            if (const PayItemType* e = Entry(int16_t(r)); e && TFPPayItemInCrit(e, category)) {
                bits->SetBit(r);
            }
        }
    }
    return 0;
}
