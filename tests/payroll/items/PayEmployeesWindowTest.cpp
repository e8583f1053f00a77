// Employees > Pay Employees… from the program's start-up: the employees listed, marked by clicks, the
// bank account typed, Create without review and with review; what the company file holds afterwards.

#include "../PayRunFixture.h"

#include "payroll/items/PayItemYTD.h"
#include "prefs/Prefs.h"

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

    // Paid before, past the year's reminder date: the tax-table reminder first, turned off for the year.
    FormWinAbort(w);
    programtest::turn();
    PrefGetPref()->setWarnAboutTaxTable(true);
    QAction* command = walk::menuAction(main(), QStringLiteral("payEmployees:"));
    ASSERT_TRUE(command);
    bool reminded = false;
    withModalForm([&] { command->trigger(); },
                  [&](FormWinType* reminder) {
                      reminded = FormWinValidObjID(reminder, 30122);
                      click(reminder, 30122);
                  });
    programtest::turn();
    EXPECT_TRUE(reminded);
    EXPECT_FALSE(PrefGetPref()->warnAboutTaxTable());
    ASSERT_TRUE(PayEmployeeWindow());

    // The saved desktop opens the window again.
    ASSERT_TRUE(reopenWithDesktop());
    EXPECT_TRUE(PayEmployeeWindow()) << "reopened from the saved desktop";
}

} // namespace
