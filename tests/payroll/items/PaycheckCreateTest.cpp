// Paychecks made from calculated paychecks and read back, in a company made by the program: the lines and
// their order, the refusals, check numbers and the print mark, sick hours, the year-to-date figures of an
// edited paycheck, a recording that fails, and one paycheck over the shipped tax table end to end.

#include "../PaycheckFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/kinds/EdListAccnt.h"
#include "maintenance/Verify.h"
#include "payroll/items/PayItemYTD.h"
#include "payroll/tax/TaxTable.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransRead.h"

namespace {

using namespace paytest;

class PaycheckCreateTest : public PaycheckTest {
protected:
    // Salary 52,000.00 a year, paid weekly, subject to the taxes of the bits.
    void salaried(uint32_t taxes) {
        setRecord([&](TFPEmpType& r) {
            r.payPeriod = 52;
            r.salary = Money(5200000);
            r.taxes = taxes;
        });
    }
    // Calculates the paycheck and records it; its record number, 0 when refused.
    int32_t pay(bool toPrint = false, const std::function<void(CPaidEmployee&)>& adjust = {}) {
        std::shared_ptr<store::TFCoreDataAccess> c;
        auto e = paid(c);
        e->toPrint = toPrint;
        e->PrepareToCalculate();
        if (adjust)
            adjust(*e);
        EXPECT_TRUE(e->CalculatePaycheck());
        auto edit = NewTEditType();
        edit->connection = c;
        bool goOn = true;
        const int32_t recorded = e->CreatePaycheck(*edit, false, &goOn);
        programtest::turn();
        return recorded;
    }
    // Reads the paycheck back and records it again as the review would.
    int32_t payAgain(int32_t master, const std::function<void(CPaidEmployee&)>& adjust = {}) {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        auto edit = NewTEditType();
        EXPECT_TRUE(FillTEditBuffer(*c, uint32_t(master), *edit, 1, false));
        edit->connection = c;
        CPaidEmployee e(c.get());
        EXPECT_TRUE(e.SetupFromTrans(*edit, {}, nullptr));
        if (adjust)
            adjust(e);
        EXPECT_TRUE(e.CalculatePaycheck());
        bool goOn = true;
        const int32_t recorded = e.CreatePaycheck(*edit, false, &goOn);
        programtest::turn();
        return recorded;
    }
    std::unique_ptr<TransType> read(int32_t master) {
        auto t = std::make_unique<TransType>();
        EXPECT_EQ(ReadTrans(connection(), uint32_t(master), *t, false), 1);
        return t;
    }
    // Record number, amount in cents and account of every line, in order.
    static std::vector<std::tuple<int16_t, int64_t, int16_t>> lines(const TransType& t) {
        std::vector<std::tuple<int16_t, int64_t, int16_t>> out;
        for (int16_t k = 0; k <= t.lastTarg; ++k)
            out.emplace_back(t.targs[size_t(k)].payItem, Cents(t.targs[size_t(k)].amount),
                             t.targs[size_t(k)].accnt);
        return out;
    }
    QString lastHandDoc() {
        Accnt a;
        auto fresh = EdListCurrentStore()->newEditConnection();
        EXPECT_TRUE(fresh->readRecord(*gpAccntList(), bank, a));
        return a.lastHandDoc;
    }
    QString alertText() {
        QString all;
        for (const AlertRequest& a : alerts.shown)
            all += a.message + QLatin1Char(' ') + a.informativeText;
        alerts.shown.clear();
        return all;
    }
};

// Wages 1,000.00, withholding -100.00 and the company's Medicare 14.50: the bank pays 900.00 and the
// lines come in the stated order and add up to zero.
TEST_F(PaycheckCreateTest, TheLinesOfAPaycheck) {
    salaried(1 | 4);
    table.answers["wh"] = {10000, 0};
    table.answers["medi"] = {1450, 100000};
    const int32_t master = pay(false, [&](CPaidEmployee& e) {
        // Only the company's half of Medicare.
        e.taxItems.ForEach([&](CCalcPayItem& i) {
            if (i.CurItem() == medicareEe)
                i.SetCurItem(0);
        });
    });
    ASSERT_GT(master, 0);
    const auto t = read(master);
    using L = std::tuple<int16_t, int64_t, int16_t>;
    EXPECT_EQ(lines(*t), (std::vector<L>{L{0, -90000, bank}, L{salary, 100000, expense},
                                         L{withholding, -10000, liability}, L{medicareCo, 1450, expense},
                                         L{medicareCo, -1450, liability}}));
    int64_t total = 0;
    for (const auto& [item, cents, account] : lines(*t))
        total += cents;
    EXPECT_EQ(total, 0);
    EXPECT_EQ(t->payPeriodEnd, DateType(14, 6, 126));
    EXPECT_EQ(t->payPeriodBegin, DateType(8, 6, 126));
    EXPECT_EQ(t->addr[1], QStringLiteral("1 Main Street"));
    EXPECT_TRUE(t->targs[3].majorPayItem);
    EXPECT_TRUE(t->targs[4].minorPayItem);
    EXPECT_EQ(stored().lastCheckMaster, master);
    EXPECT_FALSE(TFPCompareAllYTDEmpBal(connection(), false));
    // The pair of the company's Medicare, as the engine writes it, stands the verify's payroll rules.
    maintenance::TFVerify verify;
    EXPECT_TRUE(verify.VerifyData(false, true));
}

TEST_F(PaycheckCreateTest, NothingToPayOrMoreDeductedThanEarned) {
    setRecord([](TFPEmpType& r) { r.payPeriod = 52; });
    EXPECT_EQ(pay(), 0);
    EXPECT_TRUE(alertText().contains(
        GetIndNSString(9960, 8).replace(QStringLiteral("%1"), QStringLiteral("Robin Park"))));
    const int16_t loan = addItem("Loan", 4, 0, 0, liability);
    salaried(0);
    setRecord([&](TFPEmpType& r) {
        r.numCustomPayItems = 1;
        r.customPayItems[0] = {loan, Money(-150000), Money(0)};
    });
    EXPECT_EQ(pay(), 0);
    EXPECT_TRUE(alertText().contains(QStringLiteral("Robin Park")));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 20;")), QStringLiteral("0"));
}

// A paycheck marked to print is numbered when printed; one that is not takes the account's next number,
// which moves on once it is recorded. Read back and recorded again, both keep number and mark.
TEST_F(PaycheckCreateTest, CheckNumbersAndThePrintMark) {
    salaried(0);
    const QString before = lastHandDoc();
    const int32_t printed = pay(true);
    ASSERT_GT(printed, 0);
    EXPECT_TRUE(read(printed)->targs[0].document.isEmpty());
    EXPECT_TRUE(read(printed)->targs[0].toPrint);
    EXPECT_EQ(lastHandDoc(), before) << "no number used";

    const QString next = GetNextDoc(connection(), bank, true);
    setRecord([](TFPEmpType& r) { r.lastCheckDate = DateType(); });
    const int32_t written = pay(false, [](CPaidEmployee& e) {
        e.checkDate = DateType(22, 6, 126);
        e.periodEnd = DateType(21, 6, 126);
    });
    ASSERT_GT(written, 0);
    EXPECT_EQ(read(written)->targs[0].document, next);
    EXPECT_EQ(lastHandDoc(), next) << "the account moved on";

    ASSERT_GT(payAgain(printed), 0);
    EXPECT_TRUE(read(printed)->targs[0].document.isEmpty());
    EXPECT_TRUE(read(printed)->targs[0].toPrint);
    ASSERT_GT(payAgain(written), 0);
    EXPECT_EQ(read(written)->targs[0].document, next);
    EXPECT_FALSE(read(written)->targs[0].toPrint);
    alerts.shown.clear();
}

// Sick hours: accrued every paycheck up to the limit; a paycheck read back and recorded unchanged leaves
// the balances and the hours used as they were.
TEST_F(PaycheckCreateTest, SickHours) {
    const int16_t sick = addItem("Sick Hourly", 1, 10, expense, 0);
    setRecord([&](TFPEmpType& r) {
        r.payPeriod = 52;
        r.salary = Money(5200000);
        r.taxes = 1u << 8;
        r.sickHrsRate = Hours(8);
        r.sickLimit = Hours(40);
        r.sickAccrued = Hours(38);
    });
    {
        std::shared_ptr<store::TFCoreDataAccess> c;
        auto e = paid(c);
        e->PrepareToCalculate();
        EXPECT_EQ(e->SickAvailable(), Hours(40));
        EXPECT_EQ(e->sickAccruedThisCheck, Hours(2));
    }
    const int32_t master = pay(false, [&](CPaidEmployee& e) {
        CCalcPayItem* used = e.hourlyItems.Add();
        used->SetCurItem(sick);
        used->quantity = Hours(4);
        used->rate = Money(2500);
    });
    ASSERT_GT(master, 0);
    TFPEmpType after = stored();
    EXPECT_EQ(after.sickAccrued, Hours(40)) << "the limit holds what is left after the hours used";
    EXPECT_EQ(after.sickUsed, Hours(4));
    EXPECT_EQ(read(master)->sickAccrued, Hours(6));

    const auto linesBefore = lines(*read(master));
    ASSERT_GT(payAgain(master), 0);
    EXPECT_EQ(stored().sickAccrued, Hours(40)) << "unchanged";
    EXPECT_EQ(stored().sickUsed, Hours(4));
    EXPECT_EQ(lines(*read(master)), linesBefore);
    EXPECT_FALSE(TFPCompareAllYTDEmpBal(connection(), false));
    alerts.shown.clear();
}

// Balances that restart each year: a second paycheck in the same year keeps the hours used and accrued;
// the first paycheck of a new year starts them again.
TEST_F(PaycheckCreateTest, HoursRestartOnlyWithANewYear) {
    const int16_t sick = addItem("Sick Hourly", 1, 10, expense, 0);
    setRecord([&](TFPEmpType& r) {
        r.payPeriod = 52;
        r.salary = Money(5200000);
        r.taxes = (1u << 6) | (1u << 7); // sick and vacation restart each year, nothing accrued per paycheck
        r.sickAccrued = Hours(40);
        r.vacationAccrued = Hours(30);
        r.vacationUsed = Hours(6);
    });
    const auto payOn = [&](DateType check, int64_t sickHours) {
        std::shared_ptr<store::TFCoreDataAccess> c;
        auto e = paid(c);
        e->checkDate = check;
        e->SetEndDate(DateAdd(check, -1));
        e->PrepareToCalculate();
        if (sickHours) {
            CCalcPayItem* used = e->hourlyItems.Add();
            used->SetCurItem(sick);
            used->quantity = Hours(sickHours);
            used->rate = Money(2500);
        }
        EXPECT_TRUE(e->CalculatePaycheck());
        auto edit = NewTEditType();
        edit->connection = c;
        bool goOn = true;
        const int32_t recorded = e->CreatePaycheck(*edit, false, &goOn);
        programtest::turn();
        return recorded;
    };
    ASSERT_GT(payOn(DateType(15, 6, 126), 4), 0);
    const TFPEmpType first = stored();
    EXPECT_EQ(first.sickUsed, Hours(4));
    ASSERT_GT(payOn(DateType(22, 6, 126), 0), 0);
    EXPECT_EQ(stored().sickUsed, Hours(4)) << "the same year";
    EXPECT_EQ(stored().vacationUsed, Hours(6));
    EXPECT_EQ(stored().sickAccrued, first.sickAccrued);
    EXPECT_EQ(stored().vacationAccrued, Hours(30));
    ASSERT_GT(payOn(DateType(5, 1, 127), 0), 0);
    EXPECT_EQ(stored().sickUsed, Hours(0)) << "a new year";
    EXPECT_EQ(stored().vacationUsed, Hours(0));
    EXPECT_EQ(stored().sickAccrued, Hours(0));
    EXPECT_EQ(stored().vacationAccrued, Hours(0));
    alerts.shown.clear();
}

// A recording that fails keeps nothing: no paycheck, no hours, no year-to-date figures, no number used.
TEST_F(PaycheckCreateTest, ARecordingThatFailsKeepsNothing) {
    setRecord([&](TFPEmpType& r) {
        r.payPeriod = 52;
        r.salary = Money(5200000);
        r.taxes = 1u << 8;
        r.sickHrsRate = Hours(8);
        r.sickAccrued = Hours(10);
    });
    const QString before = lastHandDoc();
    SetPayItemYTDAdjuster(
        [](store::TFCoreDataAccess&, int16_t, const Target&, DateType, bool) { return false; });
    const int32_t master = pay();
    SetPayItemYTDAdjuster(TFPAdjustPayItemYTD);
    EXPECT_EQ(master, -1) << "a failure, not a refusal";
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 20;")), QStringLiteral("0"));
    EXPECT_EQ(stored().sickAccrued, Hours(10)) << "the hours were not written";
    EXPECT_EQ(lastHandDoc(), before);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZPAYITEMYTDBLOBS;")), QStringLiteral("0"));
    alerts.shown.clear();
    // The same paycheck goes through once the recording works.
    EXPECT_GT(pay(), 0);
    EXPECT_EQ(stored().sickAccrued, Hours(18));
}

// More items than the list of figures before an edited paycheck holds: the others keep the figures of
// the stored year-to-date list.
TEST_F(PaycheckCreateTest, TheFiguresBeforeAnEditedPaycheck) {
    std::shared_ptr<store::TFCoreDataAccess> c;
    auto e = paid(c);
    auto ytd = GetYTDList(connection(), robin, DateType(15, 6, 126), true);
    ASSERT_TRUE(ytd);
    TransType t;
    ASSERT_TRUE(t.SetTotTargets(38));
    t.date = DateType(15, 6, 126);
    t.targs[0].name = robin;
    for (int16_t k = 1; k <= 38; ++k) {
        Target& l = t.targs[size_t(k)];
        l.payItem = int16_t(100 + k);
        l.amount = Money(1000);
        l.yearToDate = Money(5000);
        l.wageBase = Money(300);
        IncreasePayItemYTD(*ytd, l.payItem, Money(5000), Money(900));
    }
    ASSERT_TRUE(WritePayItemYTDList(connection(), *ytd));
    e->SetCurEmp(robin);
    ASSERT_EQ(e->FillYTDList(t), 1);
    ASSERT_EQ(e->lastYTD.size(), 36u);
    EXPECT_EQ(Cents(e->lastYTD[0].amount), 4000);
    EXPECT_EQ(Cents(e->lastYTD[0].wageBase), 600);
    CCalcPayItem beyond;
    beyond.SetCurItem(int16_t(100 + 38));
    e->SetupPayItemYTD(beyond, &*ytd);
    EXPECT_EQ(Cents(beyond.ytdAmount), 5000) << "the stored figure";
}

// Over the shipped tax table: 52,000.00 a year weekly with a health deduction; the paycheck is recorded,
// its lines add up to zero, the bank pays the net, the year-to-date list and the sick hours move, and
// reading it back and recording it unchanged changes nothing.
TEST_F(PaycheckCreateTest, APaycheckOverTheShippedTable) {
    SetPayrollTaxesForTests(nullptr);
    const int16_t socialCo = addItem("Social Security Company", 6, 2, expense, liability);
    const int16_t socialEe = addItem("Social Security Employee", 6, 4, 0, liability);
    const int16_t health =
        addItem("Health", 4, 0, 0, liability, [](PayItemType& p) { p.adjustGross = true; });
    ASSERT_TRUE(socialCo > 0 && socialEe > 0 && health > 0);
    setRecord([&](TFPEmpType& r) {
        r.payPeriod = 52;
        r.salary = Money(5200000);
        r.taxes = 1 | 2 | 4 | (1u << 8);
        r.fedAllowances = 1;
        r.sickHrsRate = Hours(2);
        r.numCustomPayItems = 1;
        r.customPayItems[0] = {health, Money(-5000), Money(0)};
    });
    const int32_t master = pay();
    ASSERT_GT(master, 0) << alertText().toStdString();
    const auto t = read(master);
    int64_t total = 0;
    int64_t withheld = 0;
    for (const auto& [item, cents, account] : lines(*t)) {
        total += cents;
        if (item == withholding || item == socialEe || item == medicareEe || item == health)
            withheld += cents;
    }
    EXPECT_EQ(total, 0);
    EXPECT_EQ(Cents(t->targs[0].amount), -(100000 + withheld)) << "the bank pays the net";
    EXPECT_LT(withheld, -5000) << "taxes were withheld";
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ROUND(SUM(ZAMOUNT), 2) FROM ZTARGS WHERE ZVIEW = 20;")),
              QStringLiteral("0.0"));
    EXPECT_EQ(stored().sickAccrued, Hours(2));
    auto ytd = GetYTDList(connection(), robin, DateType(15, 6, 126));
    ASSERT_TRUE(ytd);
    bool salaryFound = false;
    for (const PayItemYTD& e : ytd->items)
        salaryFound = salaryFound || (e.payItem == salary && Cents(e.amount) == 100000);
    EXPECT_TRUE(salaryFound);
    EXPECT_FALSE(TFPCompareAllYTDEmpBal(connection(), false));

    const auto linesBefore = lines(*t);
    const TFPEmpType recordBefore = stored();
    ASSERT_GT(payAgain(master), 0);
    EXPECT_EQ(lines(*read(master)), linesBefore);
    EXPECT_EQ(stored().sickAccrued, recordBefore.sickAccrued);
    EXPECT_EQ(stored().sickUsed, recordBefore.sickUsed);
    EXPECT_EQ(stored().lastCheckMaster, master);
    EXPECT_FALSE(TFPCompareAllYTDEmpBal(connection(), false));
    alerts.shown.clear();
}

} // namespace

namespace {

using namespace paytest;

class PaycheckWageBaseTest : public PaycheckTest {
protected:
    // The week's paycheck of the salary, calculated over the shipped table and recorded; its record
    // number.
    int32_t payWeek(DateType checkDate, int64_t weeklyCents) {
        setRecord([&](TFPEmpType& r) { r.salary = Money(weeklyCents * 52); });
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        CPaidEmployee e(c.get());
        e.SetCurEmp(robin);
        e.bankAccnt = bank;
        e.checkDate = checkDate;
        e.SetEndDate(DateAdd(checkDate, -1));
        EXPECT_TRUE(e.CalculatePaycheck());
        auto edit = NewTEditType();
        edit->connection = c;
        bool goOn = true;
        const int32_t recorded = e.CreatePaycheck(*edit, false, &goOn);
        programtest::turn();
        return recorded;
    }
    // The amount and the wage base of the paycheck's line of the item, in cents.
    std::pair<int64_t, int64_t> lineOf(int32_t master, int16_t item) {
        TransType t;
        EXPECT_EQ(ReadTrans(connection(), uint32_t(master), t, false), 1);
        for (int16_t k = 1; k <= t.lastTarg; ++k)
            if (const Target& l = t.targs[size_t(k)]; l.payItem == item)
                return {Cents(l.amount), l.wageBase.IsEmpty() ? 0 : Cents(l.wageBase)};
        ADD_FAILURE() << "no line of item " << item;
        return {0, 0};
    }
};

// Over the shipped table (social security 6% to 150,000.00, FUTA 5% to 8,000.00 in 2026): a paycheck of
// 7,500.00, then one of 150,000.00 that crosses both limits. The crossing paycheck's wage bases are what
// was left under each limit (the W-2's social security wages add them up), not the whole wages.
TEST_F(PaycheckWageBaseTest, ThePaycheckThatCrossesTheLimitsTaxesWhatWasLeftUnderThem) {
    SetPayrollTaxesForTests(nullptr);
    const int16_t socialCo = addItem("Social Security Company", 6, 2, expense, liability);
    const int16_t socialEe = addItem("Social Security Employee", 6, 4, 0, liability);
    const int16_t futa = addItem("Federal Unemployment", 6, 6, expense, liability);
    ASSERT_TRUE(socialCo > 0 && socialEe > 0 && futa > 0);
    setRecord([&](TFPEmpType& r) {
        r.payPeriod = 52;
        r.taxes = 2 | 8; // social security and FUTA
    });
    const int32_t first = payWeek(DateType(8, 6, 126), 750000);
    ASSERT_GT(first, 0);
    EXPECT_EQ(lineOf(first, socialEe), std::make_pair(int64_t(-45000), int64_t(750000)));
    EXPECT_EQ(lineOf(first, futa), std::make_pair(int64_t(37500), int64_t(750000)));
    const int32_t crossing = payWeek(DateType(15, 6, 126), 15000000);
    ASSERT_GT(crossing, 0);
    EXPECT_EQ(lineOf(crossing, socialEe), std::make_pair(int64_t(-855000), int64_t(14250000)))
        << "6% of the 142,500.00 left under 150,000.00";
    EXPECT_EQ(lineOf(crossing, socialCo), std::make_pair(int64_t(855000), int64_t(14250000)));
    EXPECT_EQ(lineOf(crossing, futa), std::make_pair(int64_t(2500), int64_t(50000)))
        << "5% of the 500.00 left under 8,000.00";
    alerts.shown.clear();
}

} // namespace
