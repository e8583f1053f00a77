// Employees > Pay Employees… from the program's start-up: the employees listed, marked by clicks, the
// bank account typed, Create without review and with review; what the company file holds afterwards.

#include "PayRunFixture.h"

#include "payroll/PayItemYTD.h"

namespace {

using namespace paytest;

class PayEmployeesWindowTest : public PayRunTest {};

TEST_F(PayEmployeesWindowTest, TwoEmployeesArePaidWithoutReview) {
    const int16_t sam = addEmployee(QStringLiteral("Sam Lee"));
    salaried(sam, 2600000);
    FormWinType* w = openPayEmployees();
    ASSERT_TRUE(w);
    PayEmployee* s = PayEmployeeCurrent();
    ASSERT_EQ(s->rows.size(), 2u);
    type(w, kPayEmpAccntObj, QStringLiteral("Checking"));
    EXPECT_EQ(s->accnt, bank);
    press(w, kPayEmpNoReviewObj);
    EXPECT_FALSE(s->review);
    tick(w, 0);
    tick(w, 1);
    EXPECT_EQ(s->numChecked, 2);
    picture(w, "pay-employees.png");
    press(w, kPayEmpCreateObj);
    failShown();
    EXPECT_EQ(paychecks(), 2);
    EXPECT_EQ(s->numChecked, 0);
    for (const PayEmployeeTable& r : s->rows) {
        EXPECT_FALSE(r.isChecked);
        EXPECT_EQ(r.lastDate, s->payPeriodEndDate);
        EXPECT_GT(r.lastCheck, 0);
    }
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM (SELECT ZMASTERMO, SUM(ZAMOUNT) AS t FROM ZTARGS "
                                    "WHERE ZVIEW = 20 GROUP BY ZMASTERMO) WHERE t <> 0;")),
              QStringLiteral("0"))
        << "each paycheck's lines sum to zero";
    EXPECT_FALSE(TFPCompareAllYTDEmpBal(connection(), false)) << "the year-to-date lists hold the paychecks";
}

} // namespace
