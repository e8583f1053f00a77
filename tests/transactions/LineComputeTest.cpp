// Line computations shared by reports and forms: reimbursable expenses and sales-tax due dates.

#include "RecordingFixture.h"

#include "transactions/LineCompute.h"

#include <gtest/gtest.h>

using namespace txntest;

namespace {

// The cases give accounts, names and items by the record numbers of the base fixture's company, so
// a change to its records means changing these tables too.
class LineComputeTest : public RecordingTest {};

// Accounts: 1 bank (type 0), 6 inventory asset (2), 7 cost of goods (12), 5 expense (13). Names: 1 a
// customer, 3 a vendor.
TEST_F(LineComputeTest, ReimbursableOnlyForACustomerWithAnItemOrAnExpenseKindOfAccount) {
    struct Case {
        int16_t accnt, name, item;
        bool reimb;
    };
    // The customer decides first: with a vendor or no name the answer is false, even for account 7
    // with an item. With a customer, accounts 6 and 7 are enough by themselves, while bank account
    // 1 needs an item. Expense account 5 without an item does not count.
    for (const Case& k : {Case{6, 1, 0, true}, Case{7, 1, 0, true}, Case{1, 1, 0, false},
                          Case{5, 1, 0, false}, Case{1, 1, 2, true}, Case{0, 1, 0, false},
                          Case{7, 3, 0, false}, Case{7, 3, 1, false}, Case{7, 0, 1, false}}) {
        SCOPED_TRACE(testing::Message() << k.accnt << "/" << k.name << "/" << k.item);
        EXPECT_EQ(TargIsReimb(k.accnt, k.name, k.item), k.reimb);
    }
}

TEST_F(LineComputeTest, SalesTaxFallsDueAtTheEndOfItsPeriod) {
    TransType t;
    t.date = DateType(10, 2, 124);
    struct Case {
        uint8_t period;
        DateType due;
    };
    // From 10 February of a leap year, period 2 gives the end of the month, the 29th, period 1 the
    // end of the quarter, 31 March, and period 0 the end of the year.
    for (const Case& k : {Case{2, DateType(29, 2, 124)}, Case{1, DateType(31, 3, 124)},
                          Case{0, DateType(31, 12, 124)}, Case{7, DateType(1, 1, 124)}}) {
        SCOPED_TRACE(int(k.period));
        Target line;
        // This starting date shows whether the line was touched: an unknown period such as 7 must
        // leave it as it is.
        line.dueDate = DateType(1, 1, 124);
        TEditTaxDueDate(line, t, k.period);
        EXPECT_EQ(line.dueDate.Get(), k.due.Get());
    }
}

// Accounts: 1 bank (0), 2 receivables (1), 3 income (10), 5 expense (13), 6 asset (2), 7 cost of goods (12),
// 8 undeposited funds (2, special 5), 9 type 11. Names: 1 and 2 customers, 3 a vendor, 4 an employee.
// Items: 1 a service (0), 2 an inventory part (1).
TEST_F(LineComputeTest, JobCostsAndRevenuesFollowTheViewAccountNamesAndItem) {
    // The expected kind is 0 for neither, 1 for a cost and 2 for a revenue; `who` is the customer
    // it belongs to, and 0 when the kind is 0.
    struct Case {
        const char* what;
        int16_t view, accnt, name, sibling, item;
        bool source;
        int16_t costState;
        int16_t kind, who;
    };
    // Rows differ in few values, so a pair shows what decides. On a check to vendor 3, sibling 2
    // is a customer and becomes `who`, while sibling 4 is an employee and gives nothing. An
    // inventory part on a check counts on account type 11 but not on an expense, and on an item
    // receipt the part counts while the service does not.
    const Case cases[] = {
        {"deposit to undeposited funds", 2, 8, 1, 0, 0, false, 0, 0, 0},
        {"deposit to income", 2, 3, 1, 0, 0, false, 0, 2, 1},
        {"deposit from a vendor", 2, 3, 3, 0, 0, false, 0, 0, 0},
        {"deposit source line", 2, 3, 1, 0, 0, true, 0, 0, 0},
        {"journal cost of goods", 8, 7, 1, 0, 0, false, 0, 1, 1},
        {"journal income", 8, 3, 1, 0, 0, false, 0, 2, 1},
        {"journal bank", 8, 1, 1, 0, 0, false, 0, 0, 0},
        {"check expense", 3, 5, 1, 0, 0, false, 0, 1, 1},
        {"check for the sibling customer", 3, 5, 3, 2, 0, false, 0, 1, 2},
        {"check with no customer at all", 3, 5, 3, 4, 0, false, 0, 0, 0},
        {"check to receivables", 3, 2, 1, 0, 0, false, 0, 0, 0},
        {"check inventory part on an expense", 3, 5, 1, 0, 2, false, 0, 0, 0},
        {"check inventory part on type 11", 3, 9, 1, 0, 2, false, 0, 1, 1},
        {"invoice service", 4, 3, 1, 0, 1, false, 0, 2, 1},
        {"invoice inventory part, state 2", 4, 3, 1, 0, 2, false, 2, 0, 0},
        {"invoice type 11, state 3", 4, 9, 1, 0, 2, false, 3, 1, 1},
        {"invoice line without item", 4, 3, 1, 0, 0, false, 0, 2, 1},
        {"invoice source line", 4, 3, 1, 0, 1, true, 0, 0, 0},
        {"invoice to a vendor", 4, 3, 3, 0, 1, false, 0, 0, 0},
        {"item receipt of a part", 18, 6, 1, 0, 2, false, 0, 1, 1},
        {"item receipt of a service", 18, 6, 1, 0, 1, false, 0, 0, 0},
        {"view 21", 21, 5, 1, 0, 0, false, 0, 1, 1},
        {"view 14", 14, 3, 1, 0, 0, false, 0, 0, 0},
        {"view 7 income", 7, 3, 1, 0, 0, false, 0, 2, 1},
        {"view 7 undeposited funds", 7, 8, 1, 0, 0, false, 0, 0, 0},
        {"a view without an object", 40, 3, 1, 0, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target line;
        line.view = c.view;
        line.accnt = c.accnt;
        line.name = c.name;
        line.siblingName = c.sibling;
        line.item = c.item;
        line.isSource = c.source;
        line.costState = c.costState;
        // No case expects -1, so a call that returns without setting `who` fails even where 0 is
        // the right answer.
        int16_t who = -1;
        EXPECT_EQ(TEditTargIsCostOrRevenue(*edit, &line, &who), c.kind);
        EXPECT_EQ(who, c.who);
    }
}

} // namespace
