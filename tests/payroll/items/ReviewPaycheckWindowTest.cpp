// Review Paycheck from Pay Employees' Create with "review each paycheck": the employee's paycheck shown,
// its grids edited by keys, Create, Skip and Cancel; what the company file holds afterwards.

#include "../PayRunFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "forms/FormMgr.h"
#include "lists/kinds/EdListClass.h"
#include "payroll/items/PayItemYTD.h"
#include "prefs/Prefs.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransRead.h"

#include <QPointer>
#include <QTimer>

namespace {

using namespace paytest;

class ReviewPaycheckWindowTest : public PayRunTest {
protected:
    void SetUp() override {
        PayRunTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Robin is paid by the hour, with withholding; Sam a salary.
        recordOf(robin, [&](TFPEmpType& r) {
            r.salary = Money(0);
            r.taxes = 1;
            r.numHourlyPayItems = 1;
            r.hourlyPayItems[0] = {hourly, Money(2000), Money(0)};
        });
        table.answers["wh"] = {5000, 0};
        sam = addEmployee(QStringLiteral("Sam Lee"));
        salaried(sam, 2600000);
    }
    // Pay Employees with both marked, drawing on Checking, reviewed.
    FormWinType* bothMarked() {
        FormWinType* w = openPayEmployees();
        if (!w)
            return nullptr;
        type(w, kPayEmpAccntObj, QStringLiteral("Checking"));
        press(w, kPayEmpReviewObj);
        press(w, kPayEmpMarkAllObj);
        return w;
    }
    static QString name(FormWinType* review) { return FormWinGetObjTitle(review, kReviewName); }

    int16_t sam = 0;
};

TEST(ReviewPaycheckValues, AnEnteredAmountAgainstTheCalculatedOne) {
    const BalType empty = DollarType();
    struct Case {
        BalType before, after;
        bool changed;
    } cases[] = {{Money(0), Money(0), false},       {Money(1000), empty, true},
                 {empty, Money(500), true},         {empty, empty, false},
                 {Money(1000), Money(1000), false}, {Money(1000), Money(999), true}};
    for (const Case& c : cases)
        EXPECT_EQ(ValueChanged(c.before, c.after), c.changed) << Cents(c.before) << " " << Cents(c.after);
    EXPECT_EQ(ReviewPaycheckName(QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123")),
              QStringLiteral("Abcdefghijklmnopqrstu..."));
    EXPECT_EQ(ReviewPaycheckName(QStringLiteral("Abcdefghijklmnopqrstuvwxy")),
              QStringLiteral("Abcdefghijklmnopqrstuvwxy"));
}

// The first paycheck's hours typed: its net pay and taxes follow; Create records it and the second
// employee follows with an amount typed into the other items; both are in the register at their net pay.
TEST_F(ReviewPaycheckWindowTest, TwoPaychecksReviewedAndCreated) {
    const int16_t loan = addItem("Loan", 4, 0, 0, liability);
    recordOf(sam, [&](TFPEmpType& r) {
        r.numCustomPayItems = 1;
        r.customPayItems[0] = {loan, Money(-2500), Money(0)};
    });
    FormWinType* w = bothMarked();
    ASSERT_TRUE(w);
    BalType robinNet, samNet;
    const int shown =
        withReviews([&] { press(w, kPayEmpCreateObj); },
                    {[&](FormWinType* review) {
                         EXPECT_EQ(name(review), QStringLiteral("Robin Park"));
                         EXPECT_EQ(qobject_cast<QWidget*>(FormWinGetWindow(review))->windowTitle(),
                                   GetIndNSString(9960, 3));
                         ASSERT_EQ(r().pWageItems.Num(), 1);
                         const size_t calls = table.calls.size();
                         typeCell(review, kReviewEarnings, 0, 2, QStringLiteral("35"));
                         EXPECT_GT(table.calls.size(), calls) << "the taxes were worked out again";
                         EXPECT_EQ(Cents(r().netCheck), 70000 - 5000);
                         robinNet = r().netCheck;
                         picture(review, "review-paycheck.png");
                         press(review, kOKButtonID);
                     },
                     [&](FormWinType* review) {
                         EXPECT_EQ(name(review), QStringLiteral("Sam Lee"));
                         typeCell(review, kReviewOthers, 0, 1, QStringLiteral("40"));
                         EXPECT_EQ(Cents(r().pPaidEmp->customItems.Nth(0)->rate), -4000)
                             << "a deduction is kept negative";
                         EXPECT_EQ(Cents(r().netCheck), 50000 - 4000);
                         samNet = r().netCheck;
                         alerts.answer(2); // no: the record keeps its amount
                         press(review, kOKButtonID);
                     }});
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, GetIndNSString(10220, 3)) << "keep the typed amount in the record?";
    alerts.shown.clear();
    PayEmployee* s = PayEmployeeCurrent();
    EXPECT_EQ(s->numChecked, 0);
    EXPECT_EQ(paychecks(), 2);
    // Read back on a fresh connection: each paycheck draws its net pay on Checking.
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    std::vector<int64_t> drawn;
    for (const PayEmployeeTable& row : s->rows) {
        TransType t;
        ASSERT_EQ(ReadTrans(*fresh, uint32_t(row.lastCheck), t, false), 1);
        EXPECT_EQ(t.targs[0].accnt, bank);
        drawn.push_back(Cents(t.targs[0].amount));
    }
    EXPECT_EQ(drawn, (std::vector<int64_t>{-Cents(robinNet), -Cents(samNet)}));
    for (const PayEmployeeTable& row : s->rows) {
        EXPECT_FALSE(row.isChecked);
        EXPECT_GT(row.lastCheck, 0);
    }
    EXPECT_FALSE(TFPCompareAllYTDEmpBal(connection(), false));
}

// A paycheck with an amount on an item that has no account to record it on is refused by name, reviewed
// or not: nothing of it reaches the file, and the other employee's paycheck is made.
TEST_F(ReviewPaycheckWindowTest, AnItemWithoutAnAccountRefusesThePaycheckByName) {
    const int16_t bonus = addItem("Bonus", 3, 0, 0, 0);
    recordOf(sam, [&](TFPEmpType& r) {
        r.numCustomPayItems = 1;
        r.customPayItems[0] = {bonus, Money(1000), Money(0)};
    });
    const auto refusedByName = [&] {
        bool said = false;
        for (const AlertRequest& a : alerts.shown)
            said = said || (a.message + a.informativeText).contains(QLatin1String("Bonus"));
        alerts.shown.clear();
        return said;
    };
    FormWinType* w = bothMarked();
    ASSERT_TRUE(w);
    // Robin's paycheck is made; Sam's, refused, leaves his review up.
    const int shown = withReviews([&] { press(w, kPayEmpCreateObj); },
                                  {[&](FormWinType* review) {
                                       EXPECT_EQ(name(review), QStringLiteral("Robin Park"));
                                       typeCell(review, kReviewEarnings, 0, 2, QStringLiteral("35"));
                                       press(review, kOKButtonID);
                                   },
                                   [&](FormWinType* review) {
                                       EXPECT_EQ(name(review), QStringLiteral("Sam Lee"));
                                       press(review, kOKButtonID);
                                       EXPECT_TRUE(refusedByName());
                                       ASSERT_EQ(ReviewPaycheckWindow(), review) << "the review stays";
                                       FormWinAbort(review);
                                   }});
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(paychecks(), 1) << "Robin's alone";
    EXPECT_EQ(PayEmployeeCurrent()->numChecked, 1);

    press(w, kPayEmpNoReviewObj);
    press(w, kPayEmpCreateObj);
    EXPECT_TRUE(refusedByName());
    EXPECT_EQ(paychecks(), 1);
    EXPECT_EQ(PayEmployeeCurrent()->numChecked, 1);
}

// Skip on the first of two shows the second in the same window; Skip on the second closes it, both marked.
// With one recorded and the window closed on the next, the run answers how many are left marked.
TEST_F(ReviewPaycheckWindowTest, SkipAndClose) {
    FormWinType* w = bothMarked();
    ASSERT_TRUE(w);
    int shown = withReviews([&] { press(w, kPayEmpCreateObj); }, {[&](FormWinType* review) {
                                EXPECT_EQ(name(review), QStringLiteral("Robin Park"));
                                press(review, kReviewSkip);
                                EXPECT_EQ(ReviewPaycheckWindow(), review) << "the same window";
                                EXPECT_EQ(name(review), QStringLiteral("Sam Lee"));
                                EXPECT_EQ(FormWinGetObj(review, kReviewSkip)->isHidden(), true)
                                    << "the last one to do";
                                FormWinAbort(review);
                            }});
    EXPECT_EQ(shown, 1);
    PayEmployee* s = PayEmployeeCurrent();
    EXPECT_EQ(s->numChecked, 2);
    EXPECT_EQ(paychecks(), 0);

    const int16_t kim = addEmployee(QStringLiteral("Kim Abcdefghijklmnopqrstuvwxy"));
    salaried(kim, 5200000);
    programtest::turn();
    press(w, kPayEmpMarkAllObj);
    press(w, kPayEmpMarkAllObj);
    ASSERT_EQ(s->numChecked, 3);
    shown = withReviews([&] { press(w, kPayEmpCreateObj); },
                        {[&](FormWinType* review) {
                             EXPECT_EQ(name(review), QStringLiteral("Kim Abcdefghijklmnopq..."));
                             press(review, kOKButtonID);
                         },
                         [&](FormWinType* review) { press(review, kCancelButtonID); }});
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(s->numChecked, 2);
    EXPECT_EQ(paychecks(), 1);
}

// Done with an employee marked asks whether to make his paycheck, as closing the window does: cancel
// stays, no leaves without a paycheck, yes opens its review as Create does and closes once it is recorded.
TEST_F(ReviewPaycheckWindowTest, DoneWithAnEmployeeMarkedAsksBeforeHisPaycheck) {
    const auto marked = [&] {
        FormWinType* w = openPayEmployees();
        if (!w)
            return w;
        type(w, kPayEmpAccntObj, QStringLiteral("Checking"));
        if (!PayEmployeeCurrent()->review)
            press(w, kPayEmpReviewObj);
        tick(w, 0);
        return w;
    };
    FormWinType* w = marked();
    ASSERT_TRUE(w);
    ASSERT_EQ(PayEmployeeCurrent()->numChecked, 1);
    const auto asked = [&] {
        EXPECT_EQ(alerts.shown.size(), 1u);
        const bool said = !alerts.shown.empty() && alerts.shown.front().message == GetIndNSString(10220, 1);
        alerts.shown.clear();
        return said;
    };
    const auto done = [&](int answer) {
        alerts.answer(answer);
        return withReviews([&] { press(w, kPayEmpDoneObj); }, {[&](FormWinType* review) {
                               EXPECT_EQ(name(review), QStringLiteral("Robin Park"));
                               typeCell(review, kReviewEarnings, 0, 2, QStringLiteral("35"));
                               picture(review, "done-review-paycheck.png");
                               press(review, kOKButtonID);
                           }});
    };
    EXPECT_EQ(done(3), 0); // cancel
    EXPECT_TRUE(asked());
    EXPECT_EQ(PayEmployeeWindow(), w);
    EXPECT_EQ(PayEmployeeCurrent()->numChecked, 1);

    EXPECT_EQ(done(2), 0); // no
    EXPECT_TRUE(asked());
    EXPECT_FALSE(PayEmployeeWindow());
    EXPECT_EQ(paychecks(), 0);

    w = marked();
    ASSERT_TRUE(w);
    EXPECT_EQ(done(1), 1); // yes
    EXPECT_TRUE(asked());
    EXPECT_EQ(paychecks(), 1);
    EXPECT_FALSE(PayEmployeeWindow()) << "closed once no row is left marked";
}

// The grids' rules: the sign a rate is kept with by kind, hours cleared recalculating while a rate on a
// row without hours does not, an overridden company amount emptied, a wage amount refused in the
// employee summary.
TEST_F(ReviewPaycheckWindowTest, TheGridsRules) {
    const int16_t loan = addItem("Loan", 4, 0, 0, liability);
    const int16_t bonus = addItem("Bonus", 3, 0, expense, 0);
    const int16_t pension = addItem("Pension", 5, 0, expense, liability);
    recordOf(robin, [&](TFPEmpType& r) {
        r.numCustomPayItems = 3;
        r.customPayItems[0] = {loan, Money(-1000), Money(0)};
        r.customPayItems[1] = {bonus, Money(1000), Money(0)};
        r.customPayItems[2] = {pension, Money(1000), Money(0)};
    });
    FormWinType* w = openPayEmployees();
    ASSERT_TRUE(w);
    type(w, kPayEmpAccntObj, QStringLiteral("Checking"));
    press(w, kPayEmpReviewObj);
    tick(w, 0);
    const int shown =
        withReviews([&] { press(w, kPayEmpCreateObj); }, {[&](FormWinType* review) {
                        CPaidEmployee& paid = *r().pPaidEmp;
                        ASSERT_EQ(paid.customItems.Num(), 3);
                        alerts.answer(2); // leaving the rows: their amounts stay out of the record
                        alerts.answer(2);
                        alerts.answer(2);
                        for (int row = 0; row < 3; ++row)
                            typeCell(review, kReviewOthers, row, 1, QStringLiteral("-12.50"));
                        EXPECT_EQ(Cents(paid.customItems.Nth(0)->rate), -1250) << "a deduction";
                        EXPECT_EQ(Cents(paid.customItems.Nth(1)->rate), 1250) << "an addition";
                        EXPECT_EQ(Cents(paid.customItems.Nth(2)->rate), -1250) << "a company contribution";

                        typeCell(review, kReviewEarnings, 0, 2, QStringLiteral("8"));
                        const size_t afterEight = table.calls.size();
                        const BalType eightHours = r().netCheck;
                        typeCell(review, kReviewEarnings, 0, 2, QStringLiteral("0"));
                        EXPECT_GT(table.calls.size(), afterEight) << "hours cleared: worked out again";
                        EXPECT_LT(BalCompare(r().netCheck, eightHours), 0);
                        const size_t before = table.calls.size();
                        typeCell(review, kReviewEarnings, 1, 1, QStringLiteral("15"));
                        EXPECT_EQ(r().pWageItems.Num(), 2) << "a new hourly row";
                        EXPECT_EQ(table.calls.size(), before) << "a rate without hours is not worked out";

                        // The company contribution overridden in the company summary, then emptied.
                        ASSERT_GE(paid.GetNumCoItems(), 1);
                        ASSERT_EQ(paid.GetCoItem(0)->CurItem(), pension);
                        typeCell(review, kReviewCoSummary, 0, 1, QStringLiteral("30"));
                        EXPECT_TRUE(paid.GetCoItem(0)->DoNotCalculate());
                        EXPECT_EQ(FormWinGetObjTitle(review, kReviewCoTitle), GetIndNSString(9960, 10));
                        typeCell(review, kReviewCoSummary, 0, 1, QString());
                        EXPECT_FALSE(paid.GetCoItem(0)->DoNotCalculate());
                        EXPECT_FALSE(paid.GetCoItem(0)->amount.IsEmpty()) << "worked out again";
                        EXPECT_EQ(FormWinGetObjTitle(review, kReviewCoTitle), GetIndNSString(9960, 12));

                        // The wages are the earnings' to change.
                        alerts.shown.clear();
                        const BalType wages = paid.GetEmpItem(0)->amount;
                        typeCell(review, kReviewEmpSummary, 0, 1, QStringLiteral("123"));
                        EXPECT_EQ(paid.GetEmpItem(0)->amount, wages);
                        bool warned = false;
                        for (const AlertRequest& a : alerts.shown)
                            warned = warned || a.message.contains(GetIndNSString(10200, 28)) ||
                                     a.informativeText.contains(GetIndNSString(10200, 28));
                        EXPECT_TRUE(warned);
                        alerts.shown.clear();
                        FormWinAbort(review);
                    }});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(paychecks(), 0);
    alerts.shown.clear();
}

// A rate typed on one of two rows of one hourly item asks whether the other takes it; a salary typed while
// two salary items are paid is refused; the quantity cell of the other items shows only for items figured
// by quantity.
TEST_F(ReviewPaycheckWindowTest, TheRateQuestionTwoSalariesAndTheQuantityCell) {
    recordOf(robin, [&](TFPEmpType& r) {
        r.numHourlyPayItems = 2;
        r.hourlyPayItems[1] = {hourly, Money(2000), Money(0)};
    });
    const int16_t officer = addItem("Officer Salary", 0, 0, expense, 0);
    const int16_t loan = addItem("Loan", 4, 0, 0, liability);
    const int16_t pieces =
        addItem("Piece Bonus", 3, 0, expense, 0, [](PayItemType& p) { p.basedOnQuantity = true; });
    recordOf(sam, [&](TFPEmpType& r) {
        r.numCustomPayItems = 2;
        r.customPayItems[0] = {loan, Money(-1000), Money(0)};
        r.customPayItems[1] = {pieces, Money(200), Money(0)};
    });
    FormWinType* w = bothMarked();
    ASSERT_TRUE(w);
    auto warned = [&](int16_t group, int16_t index) {
        bool found = false;
        for (const AlertRequest& a : alerts.shown)
            found = found || a.message.contains(GetIndNSString(group, index)) ||
                    a.informativeText.contains(GetIndNSString(group, index));
        alerts.shown.clear();
        return found;
    };
    auto robinsRates = [&](FormWinType* review) {
        ASSERT_EQ(r().pWageItems.Num(), 2);
        alerts.answer(1); // yes: the other row of the item takes the rate
        typeCell(review, kReviewEarnings, 0, 1, QStringLiteral("25"));
        EXPECT_TRUE(warned(10220, 22));
        EXPECT_EQ(Cents(r().pWageItems.Nth(0)->rate), 2500);
        EXPECT_EQ(Cents(r().pWageItems.Nth(1)->rate), 2500);
        alerts.answer(2); // no: the rate typed is refused
        typeCell(review, kReviewEarnings, 1, 1, QStringLiteral("30"));
        EXPECT_TRUE(warned(10220, 22));
        EXPECT_EQ(Cents(r().pWageItems.Nth(0)->rate), 2500);
        EXPECT_EQ(Cents(r().pWageItems.Nth(1)->rate), 2500);
    };
    // Sam follows in the same window after Skip.
    auto samsSalaryAndQuantities = [&](FormWinType* review) {
        CPaidEmployee& paid = *r().pPaidEmp;
        ASSERT_EQ(r().pWageItems.Num(), 1);
        const int64_t weekly = Cents(r().pWageItems.Nth(0)->amount);
        typeCell(review, kReviewEarnings, 0, 1, QStringLiteral("600"));
        EXPECT_FALSE(warned(10200, 54)) << "one salary item takes a new amount";
        EXPECT_NE(Cents(r().pWageItems.Nth(0)->amount), weekly);
        typeCell(review, kReviewEarnings, 1, 0, QStringLiteral("Officer Salary"));
        ASSERT_EQ(paid.salaryItems.Num(), 2);
        EXPECT_EQ(r().pWageItems.Nth(1)->CurItem(), officer);
        const int64_t shared = Cents(r().pWageItems.Nth(0)->amount);
        typeCell(review, kReviewEarnings, 0, 1, QStringLiteral("700"));
        EXPECT_TRUE(warned(10200, 54));
        EXPECT_EQ(Cents(r().pWageItems.Nth(0)->amount), shared) << "refused";

        PeloraTable* others = gridOf(review, kReviewOthers);
        ASSERT_TRUE(others);
        paid.customItems.Nth(0)->quantity = Hours(3); // as a stored line may leave it
        ASSERT_TRUE(others->selectRow(0, true, 1));
        programtest::turn();
        EXPECT_FALSE(others->fields()[2].isVisible) << "a loan is not figured by quantity";
        EXPECT_TRUE(paid.customItems.Nth(0)->quantity.IsEmpty());
        ASSERT_TRUE(others->selectRow(1, true, 1));
        programtest::turn();
        EXPECT_TRUE(others->fields()[2].isVisible) << "a piece bonus is";
    };
    const int shown = withReviews([&] { press(w, kPayEmpCreateObj); }, {[&](FormWinType* review) {
                                      robinsRates(review);
                                      if (!HasFatalFailure()) {
                                          press(review, kReviewSkip);
                                          samsSalaryAndQuantities(review);
                                      }
                                      alerts.shown.clear();
                                      FormWinAbort(review);
                                  }});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(paychecks(), 0);
    alerts.shown.clear();
}

// Deleting a deduction that came from the employee's record asks whether the record loses it too.
TEST_F(ReviewPaycheckWindowTest, DeletingARecordDeductionAsks) {
    const int16_t loan = addItem("Loan", 4, 0, 0, liability);
    for (const bool yes : {false, true}) {
        recordOf(robin, [&](TFPEmpType& r) {
            r.numCustomPayItems = 1;
            r.customPayItems[0] = {loan, Money(-1000), Money(0)};
        });
        FormWinType* w = openPayEmployees();
        ASSERT_TRUE(w);
        type(w, kPayEmpAccntObj, QStringLiteral("Checking"));
        press(w, kPayEmpReviewObj);
        tick(w, 0);
        withReviews([&] { press(w, kPayEmpCreateObj); }, {[&](FormWinType* review) {
                        PeloraTable* g = gridOf(review, kReviewOthers);
                        ASSERT_TRUE(g && g->selectRow(0, true, 0));
                        programtest::turn();
                        alerts.answer(yes ? 1 : 2);
                        ASSERT_TRUE(TableDeleteRows(g, 0, 1));
                        programtest::turn();
                        int left = 0;
                        r().pPaidEmp->customItems.ForEach([&](CCalcPayItem& i) { left += i.CurItem() != 0; });
                        EXPECT_EQ(left, 0) << "only the grid's blank row may stay";
                        FormWinAbort(review);
                    }});
        EXPECT_EQ(stored().numCustomPayItems, yes ? 0 : 1) << yes;
        ASSERT_FALSE(alerts.shown.isEmpty());
        EXPECT_EQ(alerts.shown.back().message, GetIndNSString(10220, 3));
        alerts.shown.clear();
        FormWinAbort(w);
        programtest::turn();
    }
}

// A new begin date moves the end to the end of the employee's period that begins there; with classes
// used and not chosen on the hours, the class chosen is the paycheck's; 90 points more height move the
// lower grids down by 30 and 60 and give each area 30.
TEST_F(ReviewPaycheckWindowTest, DatesClassAndLayout) {
    PrefGetPref()->setUseClasses(true);
    PrefGetPref()->setClassOnHours(false);
    Proj c;
    c.name = QStringLiteral("North");
    const int16_t north = write(gpProjList(), 0, c);
    ASSERT_GT(north, 0);
    FormWinType* w = openPayEmployees();
    ASSERT_TRUE(w);
    type(w, kPayEmpAccntObj, QStringLiteral("Checking"));
    press(w, kPayEmpReviewObj);
    tick(w, 1); // Sam
    withReviews([&] { press(w, kPayEmpCreateObj); }, {[&](FormWinType* review) {
                    EXPECT_EQ(name(review), QStringLiteral("Sam Lee"));
                    EXPECT_FALSE(FormWinGetObj(review, kReviewClass)->isHidden());
                    QLineEdit* begin = field(review, kReviewBeginDate);
                    ASSERT_TRUE(begin);
                    QTest::mouseClick(begin, Qt::LeftButton);
                    begin->selectAll();
                    QTest::keyClicks(begin, DateToNSString(DateType(14, 12, 126)));
                    QTest::keyClick(begin, Qt::Key_Tab);
                    programtest::turn();
                    EXPECT_EQ(r().payPeriodEndDate, DateType(20, 12, 126)) << "a week from the new begin";
                    EXPECT_EQ(r().pPaidEmp->periodEnd, DateType(20, 12, 126));

                    FormMgr* fm = FormWinGetMgr(review);
                    const QRectF others = FormMgrGetObjRect(fm, kReviewOthers);
                    const QRectF company = FormMgrGetObjRect(fm, kReviewCoSummary);
                    const QRectF earnings = FormMgrGetObjRect(fm, kReviewEarnings);
                    ReviewPaycheckLayout(fm, QSizeF(555, 340), QSizeF(555, 430), 1);
                    EXPECT_EQ(FormMgrGetObjRect(fm, kReviewOthers).top(), others.top() + 30);
                    EXPECT_EQ(FormMgrGetObjRect(fm, kReviewCoSummary).top(), company.top() + 60);
                    for (auto [id, before] :
                         {std::pair{kReviewEarnings, earnings}, std::pair{kReviewOthers, others},
                          std::pair{kReviewCoSummary, company}})
                        EXPECT_EQ(FormMgrGetObjRect(fm, id).height(), before.height() + 30) << id;
                    ReviewPaycheckLayout(fm, QSizeF(555, 430), QSizeF(555, 340), 1);

                    type(review, kReviewClass, QStringLiteral("North"));
                    EXPECT_EQ(r().clas, north);
                    press(review, kOKButtonID);
                }});
    alerts.shown.clear();
    const int32_t paycheck = PayEmployeeCurrent()->rows[1].lastCheck;
    ASSERT_GT(paycheck, 0);
    TransType t;
    ASSERT_EQ(ReadTrans(*store::TFCoreDataAccessHelper::newEditConnection(), uint32_t(paycheck), t, false),
              1);
    EXPECT_EQ(t.payPeriodEnd, DateType(20, 12, 126));
    ASSERT_GE(t.lastTarg, 1);
    EXPECT_EQ(t.targs[1].clas, north) << "the paycheck's lines take the class chosen";
}

// A review whose recording fails keeps the window on the employee and the row marked; nothing is stored.
TEST_F(ReviewPaycheckWindowTest, AFailedRecordingKeepsTheWindow) {
    FormWinType* w = openPayEmployees();
    ASSERT_TRUE(w);
    type(w, kPayEmpAccntObj, QStringLiteral("Checking"));
    press(w, kPayEmpReviewObj);
    tick(w, 1);
    SetPayItemYTDAdjuster(
        [](store::TFCoreDataAccess&, int16_t, const Target&, DateType, bool) { return false; });
    withReviews([&] { press(w, kPayEmpCreateObj); }, {[&](FormWinType* review) {
                    press(review, kOKButtonID);
                    EXPECT_EQ(ReviewPaycheckWindow(), review) << "the window stays";
                    EXPECT_EQ(name(review), QStringLiteral("Sam Lee"));
                    SetPayItemYTDAdjuster(TFPAdjustPayItemYTD);
                    FormWinAbort(review);
                }});
    SetPayItemYTDAdjuster(TFPAdjustPayItemYTD);
    alerts.shown.clear();
    EXPECT_EQ(paychecks(), 0);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZPAYITEMYTDBLOBS;")), QStringLiteral("0"));
    EXPECT_TRUE(PayEmployeeCurrent()->rows[1].isChecked);
    EXPECT_EQ(PayEmployeeCurrent()->numChecked, 1);
}

// A tax the table cannot work out for the date (here it has no version of the law): Create names the
// employee, the tax and the date and creates nothing; the rows stay marked.
TEST_F(ReviewPaycheckWindowTest, ATaxTheTableLacksKeepsThePaycheckBack) {
    recordOf(robin, [](TFPEmpType& r) { r.taxes = 1; });
    recordOf(sam, [](TFPEmpType& r) { r.taxes = 0; });
    table.status = TaxBase::kNoVersion;
    FormWinType* w = bothMarked();
    ASSERT_TRUE(w);
    QString refusal;
    withReviews([&] { press(w, kPayEmpCreateObj); },
                {[&](FormWinType* review) {
                     EXPECT_EQ(name(review), QStringLiteral("Robin Park"));
                     alerts.shown.clear();
                     press(review, kOKButtonID);
                     for (const AlertRequest& a : alerts.shown)
                         refusal += a.message + QLatin1Char(' ') + a.informativeText;
                     alerts.shown.clear();
                     EXPECT_EQ(ReviewPaycheckWindow(), review) << "the window stays on the employee";
                     EXPECT_EQ(name(review), QStringLiteral("Robin Park"));
                     press(review, kCancelButtonID);
                 },
                 // Only when the refusal failed: the next employee's window is closed.
                 [&](FormWinType* review) { FormWinAbort(review); }});
    const PayEmployee* s = PayEmployeeCurrent();
    EXPECT_TRUE(refusal.contains(QStringLiteral("Federal Withholding"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(DateToNSString(s->checkDate))) << refusal.toStdString();
    EXPECT_EQ(paychecks(), 0);
    EXPECT_EQ(s->numChecked, 2);
    alerts.shown.clear();
}

} // namespace
