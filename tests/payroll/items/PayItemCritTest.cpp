// Payroll-item categories: which payroll items each category holds, and the line test's group hook.

#include "payroll/items/PayItemCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListMemoryStore.h"
#include "lists/engine/EdListNamed.h"
#include "payroll/items/PayItemList.h"
#include "records/ListRecords.h"
#include "transactions/txlist/LineTest.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Sets the four fields these cases vary and leaves the others at the record's defaults. With just
// a kind given, the item does not adjust gross, has special 0 and is not an employee record.
PayItemType Kind(int16_t kind, bool gross = false, int16_t special = 0, bool employeeRec = false) {
    PayItemType item;
    item.payItemType = kind;
    item.adjustGross = gross;
    item.special = special;
    item.isEmployeeRec = employeeRec;
    return item;
}

// Tries each category number from -1 to 30 and collects the hits, so a test comparing the whole
// set fails on an extra category as well as on a missing one. A null item is passed straight on.
std::set<int16_t> CategoriesOf(const PayItemType* item) {
    std::set<int16_t> in;
    for (int16_t c = -1; c <= 30; ++c) {
        if (TFPPayItemInCrit(item, c)) {
            in.insert(c);
        }
    }
    return in;
}

} // namespace

TEST(PayItemCrit, EachItemIsInItsCategories) {
    struct Case {
        const char* what;
        PayItemType item;
        std::set<int16_t> in;
    };
    // Each row holds exactly one of categories 0 and 1, and 6 comes with 1. One flag can move an
    // item: kind 3 adjusting gross is in 7, 8 and 9, without it in 11 instead; kind 6 goes from 1
    // to 0 as special changes from 5 to 2.
    const std::vector<Case> cases = {
        {"salary", Kind(0), {1, 6, 7, 8, 13}},
        {"hourly wage", Kind(1), {1, 6, 7, 8, 14}},
        {"commission", Kind(2), {1, 6, 7, 8, 15}},
        {"addition to gross", Kind(3, true), {1, 6, 7, 8, 9}},
        {"addition after gross", Kind(3), {1, 6, 11}},
        {"deduction from gross", Kind(4, true), {1, 6, 7, 10}},
        {"deduction after gross", Kind(4), {1, 6, 12}},
        {"company contribution", Kind(5), {0, 18}},
        {"employee federal tax (Medicare withheld)", Kind(6, false, 5), {1, 2, 5, 6, 19}},
        {"company federal tax (Medicare matched)", Kind(6, false, 2), {0, 2, 23}},
        {"state withholding", Kind(7), {1, 3, 5, 6, 20}},
        {"employee SDI", Kind(8, false, 0, true), {1, 3, 5, 6, 21}},
        {"company SDI", Kind(8), {0, 3, 25}},
        {"company SUI", Kind(9), {0, 3, 26}},
        {"local tax", Kind(10), {1, 4, 5, 6, 27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CategoriesOf(&c.item), c.in);
    }
    // Payroll item 0 has no kind: only the company category, whose test is "not the employee's".
    EXPECT_EQ(CategoriesOf(nullptr), (std::set<int16_t>{0}));
}

TEST(PayItemCrit, TheLineTestAsksThePayrollItemsList) {
    // Installed once, before there is a list. The calls further down use the same hook, so it has
    // to find the list at the time of each call.
    InstallPayrollLineTestHooks();
    // Without a payroll items list no payroll item is in any group.
    EXPECT_FALSE(LineTestHooks().payItemInGroup(1, 14));

    EdListMemoryStore store;
    EdListForgetMakers();
    PayItemListRegisterKind();
    EdListSetCurrentStore(&store);
    {
        PayItemsEdList prototype;
        store.put(prototype, 1, Kind(1));
        store.put(prototype, 2, Kind(5));
    }
    ASSERT_NE(MakeEdListsForDocument(&store), nullptr);
    ASSERT_NE(EdListTypeToList(kPayItemsListID), nullptr);
    EXPECT_TRUE(LineTestHooks().payItemInGroup(1, 14));  // an hourly wage
    EXPECT_FALSE(LineTestHooks().payItemInGroup(1, 13)); // not a salary
    EXPECT_TRUE(LineTestHooks().payItemInGroup(2, 18));  // a company contribution
    EXPECT_FALSE(LineTestHooks().payItemInGroup(2, 6));  // not on the paycheck
    EXPECT_FALSE(LineTestHooks().payItemInGroup(9, 1));  // no such item

    // The lists are freed while their store still exists. The store is a local variable, so it
    // must stop being the current one before the test returns, and the hooks are reset for later
    // tests.
    FreeEdlistsForDocument(EdListDocumentTable());
    EdListForgetMakers();
    EdListSetCurrentStore(nullptr);
    SetLineTestHooks(nullptr);
}
