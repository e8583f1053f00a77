// Line computations shared by reports and forms: reimbursable expenses and sales-tax due dates.

#include "RecordingFixture.h"

#include "transactions/LineCompute.h"

#include <gtest/gtest.h>

using namespace txntest;

namespace {

class LineComputeTest : public RecordingTest {};

// Accounts: 1 bank (type 0), 6 inventory asset (2), 7 cost of goods (12), 5 expense (13). Names: 1 a
// customer, 3 a vendor.
TEST_F(LineComputeTest, ReimbursableOnlyForACustomerWithAnItemOrAnExpenseKindOfAccount) {
    struct Case {
        int16_t accnt, name, item;
        bool reimb;
    };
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
    for (const Case& k : {Case{2, DateType(29, 2, 124)}, Case{1, DateType(31, 3, 124)},
                          Case{0, DateType(31, 12, 124)}, Case{7, DateType(1, 1, 124)}}) {
        SCOPED_TRACE(int(k.period));
        Target line;
        line.dueDate = DateType(1, 1, 124);
        TEditTaxDueDate(line, t, k.period);
        EXPECT_EQ(line.dueDate.Get(), k.due.Get());
    }
}

} // namespace
