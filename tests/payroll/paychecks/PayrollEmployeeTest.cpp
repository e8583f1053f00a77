// An employee's payroll view in a company made by the program: pay periods from their start and from
// their end, the next check date, the standing items, and the last paycheck and sick hours following the
// paychecks as they are recorded, moved back, voided, edited and deleted.

#include "payroll/paychecks/PayrollEmployee.h"

#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItemList.h"
#include "prefs/Prefs.h"
#include "support/ProgramCompany.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"

namespace {

// Splits signed cents into the sign, whole units and hundredths that BalCreate takes. The
// magnitude is made positive before dividing, so Money(-110000) becomes negative, 1100 and 0
// instead of two wrapped unsigned numbers.
BalType Money(int64_t cents) {
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t((cents < 0 ? -cents : cents) / 100),
                     unsigned((cents < 0 ? -cents : cents) % 100));
}

// Whole hours only: the fraction passed on is 0. The sign travels apart from the magnitude, so
// Hours(-8) is a negative 8, which the sick-hour balances below can reach.
BalType Hours(int hours) {
    return QntyCreate(hours < 0 ? kBalNegative : kBalPositive, uint32_t(hours < 0 ? -hours : hours), 0,
                      false);
}

// Month, day and full year without leading zeros, so the expected strings in the case tables must
// be written as "3/1/2026", not "03/01/2026".
QString text(DateType d) {
    return QStringLiteral("%1/%2/%3").arg(d.GetMonth()).arg(d.GetDay()).arg(d.GetFullYear());
}

// Fixture with one employee, `robin`, in a new company. The tests shape the stored record with
// setRecord, run the payroll code or record a paycheck, and compare through stored(). GoogleTest
// builds a new fixture for each test, so the ids below start at 0 again.
class PayrollEmployeeTest : public programtest::ProgramCompanyBase {
protected:
    // The paychecks are dated in 2026, whatever the day the tests run on.
    programtest::ClockFrom clock{programtest::booksYearNow()};

    void SetUp() override {
        // The base makes the company that the employee is written to. A fatal assertion in it
        // returns only from the base function, so the next line has to stop this one as well.
        ProgramCompanyBase::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Empties the year-to-date references, so that a test starts with none set.
        PrefGetPref()->YTDRefs().fill({});
        Name n(kNameEmployee);
        n.name = QStringLiteral("Robin Park");
        robin = write(gpNameList(), 0, n);
        ASSERT_GT(robin, 0);
    }
    store::TFCoreDataAccess& connection() { return TFCompanyFileDoc::currentCompanyDoc()->connection(); }
    // Read, change and write back: fields that `change` leaves alone keep their stored values. A
    // CPayrollEmployee that already has the employee loaded is refreshed with ChangeCurEmp by the
    // tests before they rely on the new values.
    void setRecord(const std::function<void(TFPEmpType&)>& change) {
        TFPEmpType r;
        TFPReadEmpData(connection(), r, robin);
        change(r);
        ASSERT_TRUE(TFPWriteEmpData(connection(), &r, robin));
    }
    // Reads the record again on each call, so an expectation sees what a recording wrote and not a
    // copy taken earlier.
    TFPEmpType stored() {
        TFPEmpType r;
        EXPECT_EQ(TFPReadEmpData(connection(), r, robin), kEmpDataFound);
        return r;
    }
    int16_t addItem(const char* name, int16_t kind, int16_t special = 0) {
        PayItemType p;
        p.name = QString::fromLatin1(name);
        p.payItemType = kind;
        p.special = special;
        return write(gpPayItemList(), 0, p);
    }
    // A paycheck of eight sick hours and wages for the period ending on the date; it accrued two hours.
    uint32_t paycheck(DateType periodEnd, int16_t wage, int16_t sick) {
        // The two accounts are made with the first paycheck of a test and reused by later ones; 0
        // means not made yet. Tests that record no paycheck do without them.
        if (bank == 0) {
            bank = addAccount("Checking", 0);
            expense = addAccount("Payroll Expenses", 13);
        }
        // Each recording gets its own edit connection, which is handed to the edit buffer before
        // RecordTrans runs.
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = e->oldView = 20;
        TransType& t = *e->newT;
        t.date = periodEnd;
        t.payPeriodEnd = periodEnd;
        // Seven days counting both ends: a period ending on June 14 begins on June 8.
        t.payPeriodBegin = DateAdd(periodEnd, -6);
        t.sickAccrued = Hours(2);
        // Two targets besides the one at index 0, so indexes 0 to 2 can be filled below.
        EXPECT_TRUE(t.SetTotTargets(2));
        t.targs[0].accnt = bank;
        // The three amounts must add up to zero: -1,100.00 from the bank against 1,000.00 of wages
        // and 100.00 of sick pay. Change one and another has to follow.
        t.targs[0].amount = Money(-110000);
        t.targs[0].name = robin;
        t.targs[1].accnt = expense;
        t.targs[1].amount = Money(100000);
        t.targs[1].payItem = wage;
        t.targs[1].quantity = Hours(40);
        t.targs[2].accnt = expense;
        t.targs[2].amount = Money(10000);
        t.targs[2].payItem = sick;
        // These 8 hours, and the 2 accrued above, are the figures the voiding test expects to come
        // back and to be taken away.
        t.targs[2].quantity = Hours(8);
        t.numAccntTargs = 2;
        e->connection = c;
        const int32_t master = RecordTrans(*c, *e, false);
        programtest::turn();
        // A positive result is the number of the recorded paycheck; a failure becomes 0, which the
        // callers check with ASSERT_GT.
        return master > 0 ? uint32_t(master) : 0;
    }
    // Reads the paycheck into a buffer, lets `change` edit it and records it again.
    bool edit(uint32_t master, const std::function<void(TEditType&)>& change) {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        // If the paycheck cannot be read, nothing is changed or recorded and the caller's
        // assertion fails.
        if (!FillTEditBuffer(*c, master, *e, 1, false))
            return false;
        e->connection = c;
        change(*e);
        const bool ok = RecordTrans(*c, *e, false) > 0;
        programtest::turn();
        return ok;
    }
    int16_t robin = 0;
    int16_t bank = 0;
    int16_t expense = 0;
};

TEST_F(PayrollEmployeeTest, PayPeriods) {
    // `start` is the date handed to the calculation: the first day in the first table, the last
    // day in the second. DateType takes day, month and the year counted from 1900, so (10, 3, 126)
    // is March 10, 2026, while the strings put the month first.
    struct Case {
        int16_t frequency;
        DateType start;
        const char* begin;
        const char* end;
    };
    // 1/5/2026 is a Monday.
    const Case fromStart[] = {{24, DateType(10, 3, 126), "3/1/2026", "3/15/2026"},
                              {24, DateType(20, 2, 126), "2/16/2026", "2/28/2026"},
                              {24, DateType(20, 2, 124), "2/16/2024", "2/29/2024"},
                              {26, DateType(5, 1, 126), "1/5/2026", "1/18/2026"},
                              {52, DateType(5, 1, 126), "1/5/2026", "1/11/2026"},
                              {12, DateType(1, 3, 126), "3/1/2026", "3/31/2026"},
                              {4, DateType(1, 1, 126), "1/1/2026", "3/31/2026"},
                              {1, DateType(1, 7, 126), "7/1/2026", "6/30/2027"},
                              {7, DateType(9, 9, 126), "9/9/2026", "9/9/2026"}};
    // For 24 periods a year a date inside a half month is moved to its first day: March 10 gives
    // the 1st to the 15th, and February 20 gives the 16th to the month's last day, the 28th in
    // 2026 and the 29th in 2024. The other frequencies begin on the given date. Frequency 7 yields
    // a period of that single day.
    for (const Case& c : fromStart) {
        setRecord([&](TFPEmpType& r) { r.payPeriod = c.frequency; });
        // Made after the frequency is stored, so that SetCurEmp loads the record of this case.
        CPayrollEmployee employee(&connection());
        employee.SetCurEmp(robin);
        DateType begin, end;
        employee.CalcPayPeriodEnd(c.start, begin, end);
        EXPECT_EQ(text(begin), QString::fromLatin1(c.begin))
            << c.frequency << " from " << text(c.start).toStdString();
        EXPECT_EQ(text(end), QString::fromLatin1(c.end))
            << c.frequency << " from " << text(c.start).toStdString();
    }
    const Case fromEnd[] = {{24, DateType(15, 3, 126), "3/1/2026", "3/15/2026"},
                            {24, DateType(31, 3, 126), "3/16/2026", "3/31/2026"},
                            {26, DateType(18, 1, 126), "1/5/2026", "1/18/2026"},
                            {52, DateType(11, 1, 126), "1/5/2026", "1/11/2026"},
                            {12, DateType(31, 3, 126), "3/1/2026", "3/31/2026"}};
    // The same periods worked out backwards: c.start now holds the end, and 26 periods a year
    // ending on January 18 begin 13 days earlier, on January 5.
    for (const Case& c : fromEnd) {
        setRecord([&](TFPEmpType& r) { r.payPeriod = c.frequency; });
        CPayrollEmployee employee(&connection());
        employee.SetCurEmp(robin);
        DateType begin, end;
        employee.CalcPayPeriodBegin(c.start, begin, end);
        EXPECT_EQ(text(begin), QString::fromLatin1(c.begin))
            << c.frequency << " to " << text(c.start).toStdString();
        EXPECT_EQ(text(end), QString::fromLatin1(c.end)) << c.frequency;
    }
}

TEST_F(PayrollEmployeeTest, DailyPayAndTheNextCheckDate) {
    setRecord([](TFPEmpType& r) {
        r.payPeriod = 365;
        // An empty date stands for an employee who has had no paycheck.
        r.lastCheckDate = DateType();
    });
    CPayrollEmployee employee(&connection());
    employee.SetCurEmp(robin);
    EXPECT_EQ(employee.NextCheckDate(), GetSystemDate()) << "without a paycheck: today";
    // The end is preset to a day other than the start passed in, so an overwritten value would
    // show. With daily pay the caller supplies the end itself.
    DateType begin, end = DateType(3, 3, 126);
    employee.CalcPayPeriodEnd(DateType(2, 3, 126), begin, end);
    EXPECT_EQ(end, DateType(3, 3, 126)) << "left as the caller set it";

    setRecord([](TFPEmpType& r) { r.lastCheckDate = DateType(10, 3, 126); });
    // Selecting the same employee again picks up the record just written; the different next check
    // date below depends on it.
    employee.ChangeCurEmp(robin);
    // Once a daily-paid employee has a last check, no next date is worked out and the highest date
    // is returned.
    EXPECT_EQ(employee.NextCheckDate(), HighDate());
    employee.CalcPayPeriodBegin(DateType(20, 3, 126), begin, end);
    // A daily period begins the day after the last check: March 10 gives March 11.
    EXPECT_EQ(begin, DateType(11, 3, 126));
    employee.CalcPayPeriodBegin(DateType(5, 3, 126), begin, end);
    // The day after the last check, March 11, would lie behind the given end of March 5, so the
    // period shrinks to that one day.
    EXPECT_EQ(begin, DateType(5, 3, 126)) << "the last paycheck ended after the given end";

    setRecord([](TFPEmpType& r) {
        r.payPeriod = 52;
        r.lastCheckDate = DateType(11, 1, 126);
    });
    employee.ChangeCurEmp(robin);
    // With weekly pay the next check is seven days after the last: January 11 gives January 18.
    EXPECT_EQ(employee.NextCheckDate(), DateType(18, 1, 126));
}

TEST_F(PayrollEmployeeTest, StandingItems) {
    const int16_t salary = addItem("Salary", 0, 7);
    const int16_t dues[5] = {addItem("A", 4), addItem("B", 4), addItem("C", 4), addItem("D", 4),
                             addItem("E", 4)};
    setRecord([&](TFPEmpType& r) {
        // Five items with the amounts -1.00 to -5.00, so that a deletion in the middle has
        // neighbours on both sides.
        r.numCustomPayItems = 5;
        for (int k = 0; k < 5; ++k)
            r.customPayItems[k] = {dues[k], Money(-(k + 1) * 100), Money(0)};
        r.localTaxPayItems[0].locality = 1;
        r.localTaxPayItems[1].locality = 74;
    });
    CPayrollEmployee employee(&connection());
    employee.SetCurEmp(robin);
    // The item is in the company's list, but it counts for the employee only when the record holds
    // a salary; the end of this test sets one and gets 1.
    EXPECT_EQ(employee.GetDiskItemCount(salary), 0) << "no salary set";
    EXPECT_EQ(employee.EmpIsSalaried(), 0);
    EXPECT_FALSE(employee.SubjectToLWH1()) << "locality 1 is none";
    EXPECT_TRUE(employee.SubjectToLWH2());
    EXPECT_TRUE(employee.PayItemInUse(dues[2], 4, 0));
    // Deletes the third of five. The later ones must move up without changing their order, leaving
    // A, B, D, E.
    ASSERT_TRUE(employee.DeleteDiskItem(4, dues[2]));
    const TFPEmpType r = stored();
    ASSERT_EQ(r.numCustomPayItems, 4);
    const int16_t order[] = {dues[0], dues[1], dues[3], dues[4]};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r.customPayItems[k].payItem, order[k]) << k;
    // The slot freed at the end must be cleared too, or a stale copy of the last item would remain
    // behind the count.
    EXPECT_EQ(r.customPayItems[4].payItem, 0);
    EXPECT_TRUE(IsZero(r.customPayItems[4].amount));
    EXPECT_FALSE(employee.DeleteDiskItem(4, dues[2])) << "gone";
    EXPECT_FALSE(employee.MaxDiskItems(4));

    setRecord([&](TFPEmpType& r) { r.salary = Money(5200000); });
    employee.ChangeCurEmp(robin);
    EXPECT_EQ(employee.GetDiskItemCount(salary), 1);
    // The answer is the id of the salary item, not a plain yes; without a salary it was 0 above.
    EXPECT_EQ(employee.EmpIsSalaried(), salary);
}

// The last paycheck follows the recordings; its period moved back, the latest one is searched again.
TEST_F(PayrollEmployeeTest, TheLastPaycheckFollowsThePaychecks) {
    // The two items are needed by paycheck(), which puts 40 hours on the first and 8 on the
    // second.
    const int16_t wage = addItem("Hourly Wage", 1);
    const int16_t sick = addItem("Sick Hourly", 1, 10);
    setRecord([](TFPEmpType& r) { r.payPeriod = 52; });
    const uint32_t first = paycheck(DateType(14, 6, 126), wage, sick);
    ASSERT_GT(first, 0u);
    EXPECT_EQ(stored().lastCheckMaster, int32_t(first));
    const uint32_t second = paycheck(DateType(21, 6, 126), wage, sick);
    ASSERT_GT(second, 0u);
    EXPECT_EQ(stored().lastCheckMaster, int32_t(second));
    EXPECT_EQ(stored().lastCheckDate, DateType(21, 6, 126));

    // Moves the second paycheck from June 21 to June 7, before the first one's June 14. The stored
    // reference still names the second, so keeping it would be wrong: the first is now the latest.
    ASSERT_TRUE(edit(second, [](TEditType& e) {
        e.newT->payPeriodEnd = DateType(7, 6, 126);
        e.newT->date = DateType(7, 6, 126);
    }));
    EXPECT_EQ(stored().lastCheckMaster, int32_t(first)) << "searched again";
    EXPECT_EQ(stored().lastCheckDate, DateType(14, 6, 126));

    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    auto e = NewTEditType();
    ASSERT_TRUE(FillTEditBuffer(*c, first, *e, 1, false));
    e->connection = c;
    ASSERT_TRUE(DeleteTrans(*c, *e, true, nullptr));
    programtest::turn();
    // With the first one deleted, the paycheck of June 7 is what remains and becomes the last,
    // although its date is earlier than the one stored before.
    EXPECT_EQ(stored().lastCheckMaster, int32_t(second)) << "the other paycheck";
}

// Voiding gives the hours used back and takes the accrued ones away, once however often the void
// paycheck is edited; deleting a paycheck that is not void does the same.
TEST_F(PayrollEmployeeTest, VoidingAndDeletingGiveTheSickHoursBack) {
    const int16_t wage = addItem("Hourly Wage", 1);
    const int16_t sick = addItem("Sick Hourly", 1, 10);
    // Starting balances are 8 used and 30 accrued. The figures expected below hold only if
    // recording a paycheck leaves both alone and just voiding or deleting moves them.
    setRecord([](TFPEmpType& r) {
        r.payPeriod = 52;
        r.sickUsed = Hours(8);
        r.sickAccrued = Hours(30);
    });
    const uint32_t check = paycheck(DateType(14, 6, 126), wage, sick);
    ASSERT_GT(check, 0u);
    ASSERT_TRUE(edit(check, [](TEditType& e) { EXPECT_TRUE(TEditVoidTrans(nullptr, e)); }));
    EXPECT_EQ(BalCompare(stored().sickUsed, Hours(0)), 0);
    // The accrued balance takes both movements: 30 + 8 - 2 = 36. The used balance goes from 8 to
    // 0.
    EXPECT_EQ(BalCompare(stored().sickAccrued, Hours(36)), 0) << "8 used back, 2 accrued taken away";
    EXPECT_EQ(stored().lastCheckMaster, 0) << "a void paycheck is no last paycheck";
    // Recorded once unchanged and once with a new memo. Giving the hours back at each recording of
    // a void paycheck would bring the used balance to -8 here.
    ASSERT_TRUE(edit(check, [](TEditType&) {}));
    ASSERT_TRUE(edit(check, [](TEditType& e) { e.newT->targs[0].memo += QStringLiteral(" again"); }));
    EXPECT_EQ(BalCompare(stored().sickUsed, Hours(0)), 0) << "given back once";
    EXPECT_EQ(BalCompare(stored().sickAccrued, Hours(36)), 0);

    const uint32_t other = paycheck(DateType(21, 6, 126), wage, sick);
    ASSERT_GT(other, 0u);
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    auto e = NewTEditType();
    ASSERT_TRUE(FillTEditBuffer(*c, other, *e, 1, false));
    e->connection = c;
    ASSERT_TRUE(DeleteTrans(*c, *e, true, nullptr));
    programtest::turn();
    // Nothing stops the used balance at zero: 0 - 8 = -8. The accrued one goes on from 36 to 36 +
    // 8 - 2 = 42.
    EXPECT_EQ(BalCompare(stored().sickUsed, Hours(-8)), 0);
    EXPECT_EQ(BalCompare(stored().sickAccrued, Hours(42)), 0);
    // One paycheck is void and the other deleted, so no candidate is left.
    EXPECT_EQ(stored().lastCheckMaster, 0);
    alerts.shown.clear();
}

} // namespace
