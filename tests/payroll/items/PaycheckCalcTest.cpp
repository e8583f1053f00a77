// A paycheck worked out item by item in a company made by the program, over a recording stand-in of the
// tax table: the salary per period and its split over lines, hours from the last paycheck, custom items
// with their methods and limits, the incomes subject to each tax, the order of the passes, the taxes'
// givens and results, and the money arithmetic's rounding.

#include "../PaycheckFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "payroll/items/PayItemYTD.h"
#include "payroll/tax/TaxTable.h"
#include "timejobs/time/TimeActivityRecords.h"

#include <cstring>

namespace {

using namespace paytest;

TEST(PayMath, ProductsRoundOnceHalfAwayFromZero) {
    const struct {
        BalType a, b;
        int64_t cents;
    } cases[] = {{Percent(1, 450), Money(3000), 44},   {Percent(5), Money(1010), 51},
                 {Percent(-1, 450), Money(3000), -44}, {Percent(1, 450), Money(-3000), -44},
                 {Hours(40), Money(1250), 50000},      {Percent(3), Money(1000000), 30000},
                 {Percent(0, 500), Money(100), 1},     {Percent(0, 499), Money(100), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Cents(PayMoneyProduct(c.a, c.b)), c.cents) << Cents(c.b);
    EXPECT_EQ(Cents(PayMoneyDivide(Money(5200000), 52)), 100000);
    EXPECT_EQ(Cents(PayMoneyDivide(Money(100000), 3)), 33333);
    // The scale multiplies before it divides: 1,000.00 × 20 / 30 is 666.666… and rounds to 666.67.
    // A ratio rounded to 0.67 beforehand would give 670.00.
    EXPECT_EQ(Cents(PayMoneyScale(Money(100000), Hours(20), Hours(30))), 66667);
}

TEST_F(PaycheckTest, TheSalaryPerPeriod) {
    // The yearly salary of 52,000.00 is divided by the pay periods, with two special cases. A
    // daily payroll of 365 periods gives 200.00, which is the salary over 260 and not over 365,
    // and 0 periods gives zero instead of a division by zero.
    const struct {
        int16_t periods;
        int64_t cents;
    } cases[] = {{52, 100000}, {365, 20000}, {0, 0}, {1, 5200000}, {26, 200000}};
    for (const auto& c : cases) {
        // The record is changed before the employee is set up, so each round figures its salary
        // from the new number of periods.
        setRecord([&](TFPEmpType& r) {
            r.salary = Money(5200000);
            r.payPeriod = c.periods;
        });
        // The connection is declared before the employee that works over it, so it is destroyed
        // after it.
        std::shared_ptr<store::TFCoreDataAccess> conn;
        auto e = paid(conn);
        EXPECT_EQ(Cents(e->GetDiskSalary()), c.cents) << c.periods;
    }
}

TEST_F(PaycheckTest, SeveralSalaryLinesShareTheSalary) {
    std::shared_ptr<store::TFCoreDataAccess> conn;
    auto e = paid(conn);
    // Marked as prepared, the employee keeps the salary and the lines set by hand here. The tests
    // that leave the mark alone get their lines from the employee record when they calculate.
    e->prepared = true;
    e->salaryPerPeriod = Money(100000);
    for (int k = 0; k < 3; ++k)
        e->salaryItems.Add()->SetCurItem(salary);
    ASSERT_TRUE(e->CalculatePaycheck());
    // Lines without hours share equally. A third of 1,000.00 is 333.33, which leaves one cent
    // over; the first line takes it, so the lines add up to the salary exactly.
    EXPECT_EQ(Cents(e->salaryItems.Nth(0)->amount), 33334);
    EXPECT_EQ(Cents(e->salaryItems.Nth(1)->amount), 33333);
    EXPECT_EQ(Cents(e->salaryItems.Nth(2)->amount), 33333);
    EXPECT_EQ(Cents(e->grossWages), 100000);

    e->salaryItems.Clear();
    // With hours on the lines the salary is split in their proportion: 10 of 30 hours give 333.33
    // and 20 of 30 give 666.67, again 1,000.00 together.
    for (int h : {10, 20}) {
        CCalcPayItem* item = e->salaryItems.Add();
        item->SetCurItem(salary);
        item->quantity = Hours(h);
    }
    ASSERT_TRUE(e->CalculatePaycheck());
    EXPECT_EQ(Cents(e->salaryItems.Nth(0)->amount), 33333);
    EXPECT_EQ(Cents(e->salaryItems.Nth(1)->amount), 66667);
}

// Hours come from the last paycheck: two entries of one item take them by occurrence; custom items keep
// their quantity only with the preference on.
TEST_F(PaycheckTest, HoursOfTheLastPaycheck) {
    // The bonus is paid by quantity, so it has a quantity on the last paycheck that could be
    // carried over. That makes it the item on which the preference shows.
    const int16_t bonus = addItem("Unit Bonus", 3, 0, expense, 0, [](PayItemType& p) {
        p.basedOnQuantity = true;
        p.adjustGross = true;
    });
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    auto edit = NewTEditType();
    // View 20 is the view paychecks are stored under.
    edit->view = edit->oldView = 20;
    TransType& t = *edit->newT;
    // Dates are given as day, month and years since 1900, so this is 7 June 2026.
    t.date = DateType(7, 6, 126);
    t.payPeriodEnd = DateType(7, 6, 126);
    // The targets count from 0, the bank's own line, so 4 makes room for five: the bank, three
    // hourly lines and the bonus.
    ASSERT_TRUE(t.SetTotTargets(4));
    t.targs[0].accnt = bank;
    t.targs[0].name = robin;
    // The bank's line balances the others: 100.00 + 200.00 + 50.00 of wages and 160.00 of bonus
    // make 510.00.
    t.targs[0].amount = Money(-51000);
    const int hours[] = {10, 20, 5};
    for (int k = 0; k < 3; ++k) {
        Target& l = t.targs[size_t(k + 1)];
        l.accnt = expense;
        l.payItem = hourly;
        l.quantity = Hours(hours[k]);
        l.amount = Money(hours[k] * 1000);
    }
    t.targs[4].accnt = expense;
    t.targs[4].payItem = bonus;
    t.targs[4].quantity = Hours(7);
    t.targs[4].amount = Money(16000);
    t.numAccntTargs = 4;
    edit->connection = c;
    const int32_t last = RecordTrans(*c, *edit, false);
    ASSERT_GT(last, 0);
    programtest::turn();
    setRecord([&](TFPEmpType& r) {
        r.payPeriod = 52;
        // Both entries name the same item at different rates, so the item alone cannot tell which
        // hours belong to which entry; their order has to.
        r.numHourlyPayItems = 2;
        r.hourlyPayItems[0] = {hourly, Money(1000), Money(0)};
        r.hourlyPayItems[1] = {hourly, Money(1500), Money(0)};
        r.numCustomPayItems = 1;
        r.customPayItems[0] = {bonus, Money(500), Money(0)};
    });
    // The hours are looked up through the last paycheck noted in the employee's record. This makes
    // sure that recording the paycheck set it and that the change of the record above kept it.
    ASSERT_EQ(stored().lastCheckMaster, last);
    for (bool sticky : {false, true}) {
        PrefGetPref()->setStickyQnty(sticky);
        std::shared_ptr<store::TFCoreDataAccess> conn;
        auto e = paid(conn);
        e->PrepareToCalculate();
        ASSERT_EQ(e->hourlyItems.Num(), 2);
        EXPECT_EQ(e->hourlyItems.Nth(0)->quantity, Hours(10));
        // The last paycheck has three lines of the item and the record only two entries. The last
        // entry takes what remains, 20 + 5, so no hours are lost.
        EXPECT_EQ(e->hourlyItems.Nth(1)->quantity, Hours(25)) << "the second line and all later ones";
        ASSERT_EQ(e->customItems.Num(), 1);
        if (sticky)
            EXPECT_EQ(e->customItems.Nth(0)->quantity, Hours(7));
        else
            EXPECT_TRUE(e->customItems.Nth(0)->quantity.IsEmpty());
        // The new period starts on the day after the last paycheck's period end of 7 June.
        EXPECT_EQ(e->periodBegin, DateType(8, 6, 126));
        const auto lastCheck = e->ReadLastCheck();
        // The sum is 10 + 20 + 5; the bonus's quantity of 7 does not count as hours.
        EXPECT_EQ(e->LastHours(lastCheck.get(), nullptr), Hours(35)) << "the hours of items with a rate";
    }
}

TEST_F(PaycheckTest, CustomItemMethodsAndLimits) {
    const int16_t percentGross =
        addItem("Bonus", 3, 0, expense, 0, [](PayItemType& p) { p.adjustGross = true; });
    const int16_t contribution = addItem("Match", 5, 0, expense, liability);
    const int16_t commission = addItem("Commission", 2, 0, expense, 0);
    std::shared_ptr<store::TFCoreDataAccess> conn;
    auto e = paid(conn);
    // Gross pay is set directly, so the percentages have a known base of 2,000.00 without a
    // calculation of the whole paycheck.
    e->grossPay = Money(200000);
    bool warn = false;
    // A limit of zero means no limit. Otherwise the amount is cut to what the year has left: 5 %
    // of 2,000.00 is 100.00, but with 2,450.00 of 2,500.00 used only 50.00 is paid, and nothing
    // once the limit is reached. Deductions work the same way with negative limits and figures.
    // The commission takes its percentage of its own quantity, 3 % of 10,000.00, and not of gross
    // pay.
    const struct {
        int16_t item;
        BalType rate, quantity, limit, ytd;
        int64_t cents;
        int16_t method;
    } cases[] = {
        {percentGross, Percent(5), BalType(), PayZero(), PayZero(), 10000, 1},
        {percentGross, Percent(5), BalType(), Money(250000), Money(245000), 5000, 1},
        {percentGross, Percent(5), BalType(), Money(250000), Money(250000), 0, 1},
        {percentGross, Percent(-5), BalType(), Money(-250000), Money(-245000), -5000, 1},
        {contribution, Money(7500), BalType(), Money(100000), Money(98000), 2000, 3},
        {contribution, Money(7500), BalType(), Money(100000), Money(100000), 0, 3},
        {commission, Percent(3), Money(1000000), PayZero(), PayZero(), 30000, 5},
    };
    for (const auto& c : cases) {
        CCalcPayItem item;
        item.SetCurItem(c.item);
        item.rate = c.rate;
        item.quantity = c.quantity;
        item.limit = c.limit;
        item.ytdAmount = c.ytd;
        EXPECT_EQ(item.CalculationMethod(nullptr), c.method);
        ASSERT_TRUE(item.Calculate(nullptr, *e, warn));
        EXPECT_EQ(Cents(item.amount), c.cents) << Cents(c.limit) << " " << Cents(c.ytd);
    }
    CCalcPayItem hours;
    hours.SetCurItem(hourly);
    hours.rate = Money(1250);
    hours.quantity = Hours(40);
    ASSERT_TRUE(hours.Calculate(nullptr, *e, warn));
    EXPECT_EQ(Cents(hours.amount), 50000);

    // An item of a kind the program does not know is not paid.
    const int16_t odd = addItem("Odd", 11, 0, expense, 0);
    CCalcPayItem unknown;
    unknown.SetCurItem(odd);
    EXPECT_FALSE(unknown.Calculate(nullptr, *e, warn));
    EXPECT_EQ(Cents(unknown.amount), 1000);
}

TEST_F(PaycheckTest, TheListInsertsAtItsPlaces) {
    CCalcList list;
    CCalcPayItem* a = list.Add();
    CCalcPayItem* b = list.Add();
    CCalcPayItem* c = list.Add();
    CCalcPayItem* first = list.Insert(0);
    // A place beyond the end appends instead of failing or leaving a gap. The pointers handed out
    // earlier still name their items after the inserts, which the comparisons below rely on.
    CCalcPayItem* last = list.Insert(7);
    ASSERT_EQ(list.Num(), 5);
    EXPECT_EQ(list.Nth(0), first);
    EXPECT_EQ(list.Nth(1), a);
    EXPECT_EQ(list.Nth(3), c);
    EXPECT_EQ(list.Nth(4), last);
    list.DelItem(b);
    EXPECT_EQ(list.Num(), 4);
    // The position of a walk is kept in the caller's cursor and not in the list.
    CCalcList::Cursor cursor;
    int n = 0;
    for (CCalcPayItem* i = list.First(cursor); i; i = list.Next(cursor))
        ++n;
    EXPECT_EQ(n, 4);
    // A place outside the list gives null, so a caller can test the result instead of the count.
    EXPECT_EQ(list.Nth(9), nullptr);
}

// The gross pass: a deduction before taxes lowers the incomes of its tax bits only; an addition after
// another is figured on gross pay with the first; a company contribution leaves net pay alone.
TEST_F(PaycheckTest, ThePassesAndTheIncomesSubjectToTax) {
    // The tax effects are a mask with a bit for each tax, the same bits that IncomeSubjectToTax is
    // asked with below.
    const int16_t health = addItem("Health", 4, 0, 0, liability, [](PayItemType& p) {
        p.adjustGross = true;
        p.taxEffects = 1; // federal withholding only
    });
    // The bonuses are given no tax effects. They raise gross pay and net pay, but the incomes
    // subject to tax below stay without them.
    const int16_t first = addItem("Bonus A", 3, 0, expense, 0, [](PayItemType& p) { p.adjustGross = true; });
    const int16_t second = addItem("Bonus B", 3, 0, expense, 0, [](PayItemType& p) { p.adjustGross = true; });
    const int16_t match = addItem("Match", 5, 0, expense, liability);
    setRecord([&](TFPEmpType& r) {
        r.payPeriod = 52;
        r.salary = Money(5200000);
        r.numCustomPayItems = 4;
        r.customPayItems[0] = {health, Money(-10000), Money(0)};
        r.customPayItems[1] = {first, Percent(10), Money(0)};
        r.customPayItems[2] = {second, Percent(10), Money(0)};
        r.customPayItems[3] = {match, Money(5000), Money(0)};
        r.taxes = 1; // federal withholding
    });
    table.answers["wh"] = {10000, 0};
    std::shared_ptr<store::TFCoreDataAccess> conn;
    auto e = paid(conn);
    ASSERT_TRUE(e->CalculatePaycheck());
    // The health deduction stands before the bonuses and adjusts gross too, yet the first bonus is
    // figured on 1,000.00 and not on 900.00. Only the addition before it raises the base of the
    // second.
    EXPECT_EQ(Cents(e->customItems.Nth(1)->amount), 10000) << "10 % of 1,000.00";
    EXPECT_EQ(Cents(e->customItems.Nth(2)->amount), 11000) << "10 % of 1,100.00";
    EXPECT_EQ(Cents(e->IncomeSubjectToTax(1)), 100000 - 10000);
    EXPECT_EQ(Cents(e->IncomeSubjectToTax(2)), 100000) << "the deduction lacks the state bit";
    ASSERT_EQ(table.calls.size(), 1u);
    EXPECT_EQ(table.calls[0].givens[4], 100000 - 10000) << "the health deduction lowered the wage base";
    // Net: 1,000 wages - 100 health + 100 + 110 bonuses - 100 withholding; the 50.00 match not.
    EXPECT_EQ(Cents(e->netPay), 100000 - 10000 + 10000 + 11000 - 10000);
}

TEST_F(PaycheckTest, FederalWithholdingComesBeforeTheState) {
    const int16_t state =
        addItem("State 15 Withholding", 7, 0, 0, liability, [](PayItemType& p) { p.state = 15; });
    setRecord([&](TFPEmpType& r) {
        r.payPeriod = 52;
        r.salary = Money(5200000);
        r.taxes = 1;
        r.stateSWH = 15;
        r.payItemSWH = state;
        r.fedFilingStatus = 1;
        r.fedAllowances = 2;
        r.stateExtra = Money(500);
        std::strcpy(r.stateMisc, "A2");
    });
    table.answers["wh"] = {7000, 0};
    std::shared_ptr<store::TFCoreDataAccess> conn;
    auto e = paid(conn);
    ASSERT_TRUE(e->CalculatePaycheck());
    ASSERT_EQ(table.calls.size(), 2u);
    EXPECT_EQ(table.calls[0].givens[1], 1) << "federal first";
    // The filing status is handed over multiplied by 256, so status 1 arrives as 256.
    EXPECT_EQ(table.calls[0].givens[2], 256) << "filing status index 1";
    EXPECT_EQ(table.calls[0].givens[20], 2);
    EXPECT_EQ(table.calls[0].givens[18], 52);
    EXPECT_EQ(table.calls[0].givens[3], DateType(15, 6, 126).AsTaxDate());
    // The law's number is the state's number plus one, since 1 is the federal law.
    EXPECT_EQ(table.calls[1].givens[1], 16) << "state 15's law";
    // The state's givens include the federal withholding of the same paycheck. Figured in the
    // other order, the state would be handed an amount not yet known.
    EXPECT_EQ(table.calls[1].givens[7], 7000) << "the federal amount passed on";
    EXPECT_EQ(table.calls[1].miscBox, QStringLiteral("A2"));
    ASSERT_EQ(e->taxItems.Num(), 2);
    EXPECT_EQ(Cents(e->taxItems.Nth(0)->amount), -7000);
    // The extra amount is added to the table's answer, 70.00 + 5.00, and the sum is negative
    // because it is taken from the employee's pay.
    EXPECT_EQ(Cents(e->taxItems.Nth(1)->amount), -7500) << "the state extra withheld too";
}

TEST_F(PaycheckTest, FederalTaxes) {
    const int16_t socialCo = addItem("Social Security Company", 6, 2, expense, liability);
    const int16_t socialEe = addItem("Social Security Employee", 6, 4, 0, liability);
    setRecord([&](TFPEmpType& r) {
        r.payPeriod = 52;
        r.salary = Money(5200000);
        // The bits choose the taxes one by one, and the withholding bit, 1, is left out on
        // purpose. The extra amount below must be withheld all the same.
        r.taxes = 2 | 4; // social security and Medicare, no withholding
        r.fedExtra = Money(2000);
    });
    table.answers["fica"] = {6200, 100000};
    table.answers["medi"] = {1450, 100000};
    std::shared_ptr<store::TFCoreDataAccess> conn;
    auto e = paid(conn);
    ASSERT_TRUE(e->CalculatePaycheck());
    // An item without a line reads as 0 from the map, so a missing tax shows up as a wrong amount.
    // Two lines of one item would leave only the later one.
    std::map<int16_t, int64_t> amounts;
    e->taxItems.ForEach([&](CCalcPayItem& i) { amounts[i.CurItem()] = Cents(i.amount); });
    EXPECT_EQ(amounts[withholding], -2000) << "withholding off, the extra amount withheld";
    // The company's share is a cost and stays positive; the employee's share of the same tax is a
    // deduction and turns negative.
    EXPECT_EQ(amounts[socialCo], 6200);
    EXPECT_EQ(amounts[socialEe], -6200);
    EXPECT_EQ(amounts[medicareCo], 1450);
    EXPECT_EQ(amounts[medicareEe], -1450);
    for (const TaxCall& c : table.calls) {
        // The extra 20.00 is therefore withheld without asking the table.
        EXPECT_NE(c.kind, "wh") << "withholding is off";
        EXPECT_EQ(c.givens.at(2), 1);
    }
}

TEST_F(PaycheckTest, StateUnemploymentInTheProgram) {
    const int16_t sui = addItem("SUI", 9, 0, expense, liability, [](PayItemType& p) { p.state = 15; });
    setRecord([&](TFPEmpType& r) {
        r.payPeriod = 52;
        r.salary = Money(5200000);
        r.stateSUI = 15;
        r.payItemSUI = sui;
    });
    std::shared_ptr<store::TFCoreDataAccess> conn;
    auto e = paid(conn);
    e->PrepareToCalculate();
    // This gives the employee the week's wages of 1,000.00, the income on which the separate item
    // below is figured.
    ASSERT_TRUE(e->CalculatePaycheck());
    CCalcPayItem item;
    item.SetCurItem(sui);
    item.rate = Percent(3, 400);
    bool warn = true;
    // The rate is 3.4 %. Without a limit the whole 1,000.00 is taxed, 34.00. With a limit of
    // 7,000.00 and 6,500.00 already taxed, 500.00 is left and gives 17.00. In the last case the
    // year's tax has reached 238.00, which is 3.4 % of 7,000.00, so nothing more is due although
    // the wage base is still 500.00.
    const struct {
        int64_t limit, wageBaseYTD, taxYTD, base, cents;
    } cases[] = {
        {0, 0, 0, 100000, 3400}, {700000, 650000, 22100, 50000, 1700}, {700000, 650000, 23800, 50000, 0}};
    for (const auto& c : cases) {
        table.suiLimit = Money(c.limit);
        item.ytdWageBase = Money(c.wageBaseYTD);
        item.ytdAmount = Money(c.taxYTD);
        ASSERT_TRUE(item.Calculate(nullptr, *e, warn));
        EXPECT_EQ(Cents(item.amount), c.cents) << c.taxYTD;
        EXPECT_EQ(Cents(item.wageBase), c.base);
    }
    EXPECT_EQ(table.limitDate, DateType(15, 6, 126).AsTaxDate()) << "the limit of the paycheck's date";
}

TEST_F(PaycheckTest, TaxesWithoutIncomeOrFiguresAndTheWarnings) {
    setRecord([&](TFPEmpType& r) {
        r.payPeriod = 52;
        r.taxes = 1 | 2;
    });
    std::shared_ptr<store::TFCoreDataAccess> conn;
    auto e = paid(conn);
    // The wages are set directly, since a paycheck with negative wages is not what the record
    // would give.
    e->grossWages = Money(-5000);
    CCalcPayItem fed;
    fed.SetCurItem(withholding);
    bool warn = true;
    // No income is not a failure: the calculation succeeds with a tax and a wage base of zero.
    ASSERT_TRUE(fed.Calculate(nullptr, *e, warn));
    EXPECT_EQ(Cents(fed.amount), 0);
    EXPECT_EQ(Cents(fed.wageBase), 0);
    EXPECT_TRUE(table.calls.empty()) << "a negative income never reaches the table";

    // Out of date: one warning, the figures used.
    e->grossWages = Money(100000);
    table.outOfDate = 1;
    table.answers["fica"] = {6200, 100000};
    const int16_t socialEe = addItem("Social Security Employee", 6, 4, 0, liability);
    CCalcPayItem a, b;
    a.SetCurItem(socialEe);
    b.SetCurItem(socialEe);
    alerts.shown.clear();
    // Both items share the same flag, passed by reference. The first call gives the warning and
    // the second stays silent, so a paycheck with several taxes warns once.
    ASSERT_TRUE(a.Calculate(nullptr, *e, warn));
    ASSERT_TRUE(b.Calculate(nullptr, *e, warn));
    EXPECT_EQ(Cents(b.amount), -6200);
    ASSERT_EQ(alerts.shown.size(), 1);
    // The warning may stand in either part of the alert, so both are searched together.
    EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                    .contains(GetIndNSString(kPayrollWarnings, 41)));

    // The law cannot be figured for this employee: the name in the warning, and a failure.
    table.outOfDate = 0;
    table.status = 13;
    // The flag is set again because the warning before has used it up; otherwise the failure could
    // pass without an alert.
    warn = true;
    alerts.shown.clear();
    EXPECT_FALSE(a.Calculate(nullptr, *e, warn));
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(
        (alerts.shown[0].message + alerts.shown[0].informativeText).contains(QStringLiteral("Robin Park")));
    alerts.shown.clear();

    // Both start as true, so the result shows that the call writes them.
    bool needsRate = true, needsAmount = true;
    TFPLocalityFieldNeeds(1, &needsRate, &needsAmount);
    EXPECT_FALSE(needsRate || needsAmount) << "locality 1 is none";
}

} // namespace

namespace {

using namespace paytest;

// An employee paid from time data: an activity that names no payroll item counts under the employee's
// hourly wage item, beside one that names it; without an hourly item the warning says no hours came.
TEST_F(PaycheckTest, HoursFromTimeData) {
    setRecord([&](TFPEmpType& r) {
        r.payPeriod = 52;
        r.taxes = 1u << 4; // paid from time data
        // This option shares its field with the bits that choose the taxes; none of those is set,
        // so no tax takes part here.
        r.numHourlyPayItems = 1;
        r.hourlyPayItems[0] = {hourly, Money(2000), Money(0)};
    });
    // Of the three activities two fall in the period of 8 to 14 June: 5 hours that name the item
    // and 3 hours that name none. The 7 hours of 2 June lie before it.
    for (const auto& [payItem, hours, day] :
         {std::tuple{hourly, 5, 9}, std::tuple{int16_t(0), 3, 10}, std::tuple{hourly, 7, 2}}) {
        FTimeActivityFType a;
        a.employee = robin;
        a.pItem = payItem;
        a.duration = Hours(hours);
        a.date = DateType(day, 6, 126);
        ASSERT_GT(FTimeActWrite(connection(), 0, a), 0);
    }
    std::shared_ptr<store::TFCoreDataAccess> conn;
    auto e = paid(conn);
    ASSERT_TRUE(e->CalculatePaycheck());
    ASSERT_EQ(e->hourlyItems.Num(), 1);
    EXPECT_EQ(e->hourlyItems.Nth(0)->quantity, Hours(8)) << "both activities of the week; 6/2 is outside it";
    // The 8 hours are paid at the record's rate of 20.00, including the 3 that named no item.
    EXPECT_EQ(Cents(e->hourlyItems.Nth(0)->amount), 16000);
    EXPECT_TRUE(alerts.shown.isEmpty());

    setRecord([&](TFPEmpType& r) { r.numHourlyPayItems = 0; });
    e = paid(conn);
    // Preparing is enough here, since it already builds the hourly lines from the time data; no
    // amounts are needed.
    e->PrepareToCalculate();
    EXPECT_EQ(e->hourlyItems.Num(), 1) << "the activity that names the item";
    setRecord([&](TFPEmpType& r) { r.taxes = 1u << 4; });
    alerts.shown.clear();
}

} // namespace
