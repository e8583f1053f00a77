// A new company's first payroll as a new user walks it, through the program's start-up and menus with the
// clock held on Friday 1/15/2027: the employee's dates on the Payroll Info tab and who Pay Employees lists,
// the run's bank account, hours typed in its list, an employee without a social security number, and the
// check date Pay Liabilities starts on.

#include "../PayrollProgramSteps.h"

#include "../../program/ProgramWalk.h"

#include "controls/FOEditTypefill.h"
#include "controls/LineItemTable.h"
#include "core/base/AppServices.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/editors/PayEmployeesForm.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "payroll/paychecks/PayLiabilities.h"
#include "payroll/paychecks/ReviewPaycheck.h"
#include "payroll/tax/PayMath.h"
#include "prefs/Prefs.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using programtest::turn;

int64_t centsOf(const BalType& b) {
    return b.IsEmpty() ? 0 : PayCents(b);
}

class FirstPayrollWalkTest : public payrolltest::PayrollProgramSteps {
protected:
    void TearDown() override { stopProgram({ReviewPaycheckWindow(), PayEmployeeWindow(), PayLiabWindow()}); }

    // Employees > Pay Employees; the first payroll's notice answered with Continue.
    FormWinType* openPayEmployees() {
        QAction* command = walk::menuAction(program.mainWindow(), QStringLiteral("payEmployees:"));
        EXPECT_TRUE(command && command->isEnabled()) << "Employees > Pay Employees";
        if (!command)
            return nullptr;
        answering([&] { command->trigger(); }, firstModal, [](FormWinType* f) { click(f, kOKButtonID); });
        return PayEmployeeWindow();
    }
    // The text typed over a field of a form window, ended with Tab.
    static void typeField(FormWinType* form, int16_t id, const QString& text) {
        QLineEdit* line = testsupport::LineEditOf(FormWinGetObj(form, id));
        ASSERT_TRUE(line) << id;
        FormWinSelectObj(form, id, kFocusTypeMove);
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // A date field emptied by keys and left with Tab.
    static void emptyField(QLineEdit* line) {
        ASSERT_TRUE(line);
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    static TFPEmpType storedPayroll(int16_t employee) {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        TFPEmpType r;
        EXPECT_EQ(TFPReadEmpData(*fresh, r, employee), kEmpDataFound);
        return r;
    }
    // The paycheck's amount on the payroll item's lines, the company's own lines apart.
    static int64_t paidOn(int32_t paycheck, int16_t item) {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        TransType t;
        EXPECT_EQ(ReadTrans(*fresh, uint32_t(paycheck), t, false), 1);
        int64_t cents = 0;
        for (int16_t k = 1; k <= t.lastTarg; ++k)
            if (t.targs[size_t(k)].payItem == item && !t.targs[size_t(k)].minorPayItem)
                cents += centsOf(t.targs[size_t(k)].amount);
        return cents;
    }
    // A bank account as the chart's New Account form would leave it.
    static int16_t addBankAccount(const char* name) {
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.type = kAccntTypeBank;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpAccntList(), 0, 0, a);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    // The darkest grey (0 black, 255 white) of what the grid draws in the row's cells of the column: text
    // drawn in light grey reads as switched off.
    static int darkestIn(FormWinType* form, PeloraTable* g, int32_t row, int16_t column) {
        auto* window = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
        if (!window || !g)
            return -1;
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        turn();
        const QImage image = window->grab().toImage();
        int darkest = 255;
        for (int y = int(g->bodyRect.top()) + 1; y < int(g->bodyRect.bottom()); ++y)
            for (int x = int(g->bodyRect.left()) + 1; x < int(g->bodyRect.right()); ++x)
                if (image.rect().contains(x, y) && TablePoint2Column(g, QPointF(x, y)) == column &&
                    ListPointToItem(*g, QPointF(x, y)) == row)
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    }
    // Each row but the open one (drawn by its editors) as ordinary dark text in the column.
    static void expectOrdinaryText(FormWinType* form, int16_t grid, int16_t column, const char* what) {
        PeloraTable* g = gridOf(form, grid);
        ASSERT_TRUE(g) << what;
        const int32_t rows = TableGetTotRows(g);
        EXPECT_GT(rows, 0) << what;
        for (int32_t row = 0; row < rows; ++row)
            if (row != g->textRow || !g->curRowIsOpen) {
                EXPECT_LT(darkestIn(form, g, row, column), 100) << what << " row " << row;
            }
    }
    void picture(FormWinType* form, const char* file) {
        const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        auto* widget = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
        if (folder.isEmpty() || !widget)
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(widget, {}, folder + QLatin1Char('/') + QLatin1String(file), true));
    }
    // A state's payroll item made like the company's own of the same kind, for another state.
    static int16_t stateItemLike(int16_t item, int16_t state, const char* name) {
        const PayItemType* like = gpPayItemList()->Entry(item);
        if (!like)
            return 0;
        PayItemType p = *like;
        p.name = QString::fromLatin1(name);
        p.state = state;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpPayItemList(), 0, 0, p);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
};

// Tab through an empty Release Date leaves it empty, and emptying a typed one empties it; the employee is
// saved with no release date and paid in a later pay period. An employee released before the period
// ends is not listed, and the window says so.
TEST_F(FirstPayrollWalkTest, AnEmptyReleaseDateStaysEmptyAndTheReleasedAreNamed) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t ann = employee("Ann", "Lee", "123-45-6789", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
        auto* hire = control<QLineEdit>(w, "hireDate");
        auto* release = control<QLineEdit>(w, "releaseDate");
        ASSERT_TRUE(hire && release);
        type(hire, QStringLiteral("01/04/2027"));
        EXPECT_EQ(QApplication::focusWidget(), release) << "Tab from Hire Date goes to Release Date";
        QTest::keyClick(release, Qt::Key_Tab);
        turn();
        EXPECT_EQ(release->text(), QString()) << "passed through, the release date stays empty";
        type(release, QStringLiteral("01/20/2027"));
        emptyField(release);
        EXPECT_EQ(release->text(), QString()) << "emptied, it stays empty";
    });
    const int16_t bob = employee("Bob", "Diaz", "123-45-6780", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("26,000.00"));
        type(control<QLineEdit>(w, "releaseDate"), QStringLiteral("01/08/2027"));
    });
    ASSERT_TRUE(ann > 0 && bob > 0);
    EXPECT_EQ(storedPayroll(ann).hireDate, DateType(4, 1, 127));
    EXPECT_EQ(storedPayroll(ann).releaseDate, DateType()) << "no release date stored";
    EXPECT_EQ(storedPayroll(bob).releaseDate, DateType(8, 1, 127));

    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    PayEmployee& run = *PayEmployeeCurrent();
    ASSERT_EQ(run.rows.size(), 1u);
    EXPECT_EQ(run.rows[0].emp, ann);
    ASSERT_EQ(alerts.shown.size(), 1u) << "the window says whom it leaves out";
    const QString said = alerts.shown[0].message + alerts.shown[0].informativeText;
    EXPECT_TRUE(said.contains(QStringLiteral("Bob Diaz"))) << said.toStdString();
    EXPECT_TRUE(said.contains(DateToNSString(DateType(8, 1, 127)))) << said.toStdString();
    alerts.shown.clear();

    // A later pay period still lists Ann; Bob is not said again.
    typeField(pay, kPayEmpPeriodEndObj, QStringLiteral("01/29/2027"));
    failShown();
    ASSERT_EQ(run.rows.size(), 1u);
    EXPECT_EQ(run.rows[0].emp, ann);
}

// The run draws on the company's checking account and offers bank accounts only, even where another bank
// account sorts first; hours typed in the list are the paycheck's hours; an employee without a social
// security number is warned of when saved and when paid; Pay Liabilities starts on the paychecks' date.
TEST_F(FirstPayrollWalkTest, TheRunsAccountHoursAndCheckDates) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t checking = PrefGetPref()->checkingAccnt();
    ASSERT_GT(checking, 0) << "the interview's chart has a checking account";
    ASSERT_GT(addBankAccount("Cash Drawer"), 0);
    ASSERT_GT(addBankAccount("Bank Petty Cash"), 0);

    const int16_t hourly = FindHourlyPayItem(1);
    ASSERT_GT(hourly, 0);
    const int16_t bob = employee("Bob", "Diaz", "123-45-6789", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Hourly Wage"), QStringLiteral("20.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Weekly"));
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("C"));
    });
    QStringList said;
    const int16_t cy = employee(
        "Cy", "Moss", "",
        [](QWidget& w) {
            earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
            choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Weekly"));
            choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("A"));
        },
        &said);
    ASSERT_TRUE(bob > 0 && cy > 0);
    EXPECT_EQ(said.size(), 1) << "saving without a social security number warns";
    EXPECT_TRUE(said.join(QString()).contains(QStringLiteral("social security")))
        << said.join(QString()).toStdString();

    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    failShown();
    PayEmployee& run = *PayEmployeeCurrent();
    EXPECT_EQ(run.accnt, checking) << "the company's checking account";
    auto* account = dynamic_cast<FOEditTypefill*>(FormWinGetObj(pay, kPayEmpAccntObj));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->typefillEdList().edList, gpAccntList());
    EXPECT_EQ(account->typefillEdList().listView, 1) << "the bank accounts' view";
    ASSERT_EQ(run.rows.size(), 2u);
    const size_t bobRow = run.rows[0].emp == bob ? 0 : 1;
    ASSERT_EQ(run.rows[bobRow].emp, bob);

    // 32 hours typed in Bob's Hours cell; the paychecks dated a week ahead.
    typeField(pay, kPayEmpCheckDateObj, QStringLiteral("01/22/2027"));
    EXPECT_EQ(run.checkDate, DateType(22, 1, 127));
    typeCell(gridOf(pay, kPayEmpListObj), int32_t(bobRow), kPayEmpHoursCol, QStringLiteral("32"));
    failShown();
    EXPECT_EQ(Bal2Double(run.rows[bobRow].lastHours), 32.0) << "the typed hours are the row's";
    click(pay, kPayEmpNoReviewObj);
    click(pay, kPayEmpMarkAllObj);
    ASSERT_EQ(run.numChecked, 2);
    createPaychecks(pay);
    QString warned;
    for (const AlertRequest& shown : alerts.shown)
        warned += shown.message + QLatin1Char(' ') + shown.informativeText;
    EXPECT_EQ(alerts.shown.size(), 1u) << "paying an employee without a social security number warns";
    EXPECT_TRUE(warned.contains(QStringLiteral("Cy Moss"))) << warned.toStdString();
    alerts.shown.clear();
    EXPECT_EQ(run.numChecked, 0) << "both paid";
    EXPECT_GT(run.rows[bobRow].lastCheck, 0);
    if (run.rows[bobRow].lastCheck > 0) {
        EXPECT_EQ(paidOn(run.rows[bobRow].lastCheck, hourly), 64000) << "32 hours at 20.00";
    }
    FormWinAbort(pay);
    turn();

    // Employees > Pay Payroll Liabilities: its check date is the paychecks', not today.
    FormWinType* due = openPayLiabilities();
    ASSERT_TRUE(due);
    EXPECT_EQ(PayLiabCurrent()->checkDate, DateType(22, 1, 127));
    EXPECT_GT(PayLiabCurrent()->rows.size(), 0u);
    // Paid a week after the paychecks, the liability checks do not move the next run's check date.
    typeField(due, kPayLiabCheckDateObj, QStringLiteral("01/29/2027"));
    EXPECT_EQ(PayLiabCurrent()->checkDate, DateType(29, 1, 127));
    click(due, kPayLiabPayAllObj);
    failShown();
    click(due, kOKButtonID);
    failShown();
    ASSERT_EQ(PayLiabWindow(), nullptr) << "the liabilities paid";
    ASSERT_TRUE(openPayLiabilities());
    EXPECT_EQ(PayLiabCurrent()->checkDate, DateType(22, 1, 127)) << "the paychecks' date, not the payment's";
}

// A second run opened after the first: the pay period ends a week after today, and the check date it
// proposes is that day, not today; the hours paid last time show again in the Hours column. A pay period
// end typed later still takes the proposed check date with it; one the user typed stays. The paychecks
// are stored with the proposed dates.
TEST_F(FirstPayrollWalkTest, TheCheckDateFollowsThePayPeriodAndTheLastHoursShowAgain) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t bob = employee("Bob", "Diaz", "123-45-6789", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Hourly Wage"), QStringLiteral("20.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Weekly"));
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("C"));
    });
    ASSERT_GT(bob, 0);
    const DateType today = GetSystemDate();
    const auto typed = [](DateType d) { return DateToQDate(d).toString(QStringLiteral("MM/dd/yyyy")); };
    const auto paycheckDate = [](int32_t paycheck) {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        TransType t;
        EXPECT_EQ(ReadTrans(*fresh, uint32_t(paycheck), t, false), 1);
        return t.date;
    };

    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    PayEmployee* run = PayEmployeeCurrent();
    ASSERT_TRUE(run && run->rows.size() == 1u);
    EXPECT_EQ(run->payPeriodEndDate, today) << "never paid: the period ends today";
    EXPECT_EQ(run->checkDate, today);
    typeCell(gridOf(pay, kPayEmpListObj), 0, kPayEmpHoursCol, QStringLiteral("32"));
    click(pay, kPayEmpNoReviewObj);
    click(pay, kPayEmpMarkAllObj);
    createPaychecks(pay);
    failShown();
    const int32_t first = run->rows[0].lastCheck;
    ASSERT_GT(first, 0);
    EXPECT_EQ(paycheckDate(first), today);
    FormWinAbort(pay);
    turn();

    // The next run: Bob's next week ends in seven days.
    pay = openPayEmployees();
    ASSERT_TRUE(pay);
    run = PayEmployeeCurrent();
    ASSERT_TRUE(run && run->rows.size() == 1u);
    const DateType nextWeek = DateAdd(today, 7);
    EXPECT_EQ(run->payPeriodEndDate, nextWeek);
    EXPECT_EQ(run->checkDate, nextWeek) << "not before the period it pays ends";
    EXPECT_EQ(Bal2Double(run->rows[0].lastHours), 32.0) << "the hours of the last paycheck";
    // A later period end moves the proposed check date along.
    typeField(pay, kPayEmpPeriodEndObj, typed(DateAdd(today, 14)));
    EXPECT_EQ(run->checkDate, DateAdd(today, 14));
    // A check date the user typed is the user's: a period end typed after it leaves it.
    typeField(pay, kPayEmpCheckDateObj, typed(DateAdd(today, 15)));
    typeField(pay, kPayEmpPeriodEndObj, typed(nextWeek));
    EXPECT_EQ(run->checkDate, DateAdd(today, 15));
    // So does one typed before the date last proposed, whichever way the period end moves.
    typeField(pay, kPayEmpCheckDateObj, typed(DateAdd(today, 10)));
    for (const int days : {21, 7}) {
        typeField(pay, kPayEmpPeriodEndObj, typed(DateAdd(today, days)));
        EXPECT_EQ(run->checkDate, DateAdd(today, 10)) << "the period ending in " << days << " days";
    }
    typeField(pay, kPayEmpCheckDateObj, typed(nextWeek));
    click(pay, kPayEmpNoReviewObj);
    click(pay, kPayEmpMarkAllObj);
    createPaychecks(pay);
    failShown();
    const int32_t second = run->rows[0].lastCheck;
    ASSERT_GT(second, first);
    EXPECT_EQ(paycheckDate(second), nextWeek);
    FormWinAbort(pay);
    turn();
}

// Employees of 78,000.00 a year paid weekly with no allowances, one of each federal filing status, and
// one living in Illinois while the company is in Connecticut, paid in one run: each paycheck withholds
// what the sample table's 2027 figures give, worked out by hand.
//   Single: 3,150.00 and 20% of 36,000.00 make 10,350.00, 199.04 a paycheck, rounded to 199.00.
//   Married: 10% of 57,000.00 is 5,700.00, 109.62, rounded to 110.00.
//   Married filing separately: 4,200.00 and 25% of 25,500.00 make 10,575.00, 203.37, rounded to 203.00.
//   Head of household: 4,725.00 and 20% of 15,000.00 make 7,725.00, 148.56, rounded to 149.00.
//   Illinois: 4.25% of 78,000.00 is 3,315.00, 63.75 a paycheck, on the Illinois withholding item.
TEST_F(FirstPayrollWalkTest, EachFilingStatusAndTheStateLivedInAreWithheldByTheTable) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    constexpr int16_t kConnecticut = 7, kIllinois = 15;
    // Illinois's withholding and unemployment items, as the payroll item list's New makes a state's.
    const int16_t illinois =
        stateItemLike(FindStatePayItem(kPayKindStateTax, kConnecticut, 3), kIllinois, "IL - Withholding");
    const int16_t illinoisSUI =
        stateItemLike(FindStatePayItem(kPayKindSUI, kConnecticut, 3), kIllinois, "IL - Unemployment");
    ASSERT_TRUE(illinois > 0 && illinoisSUI > 0);
    ASSERT_EQ(FindStatePayItem(kPayKindStateTax, kIllinois, 3), illinois);
    struct Case {
        const char* first;
        const char* ssn;
        const char* status;
        bool illinois;
        int64_t fwh;
        int16_t employee = 0;
    };
    Case cases[] = {{"Ann", "123-45-6781", "Single", false, -19900},
                    {"Bob", "123-45-6782", "Married", false, -11000},
                    {"Cy", "123-45-6783", "Married, filing separately", false, -20300},
                    {"Dee", "123-45-6784", "Head of household", false, -14900},
                    {"Eve", "123-45-6785", "Single", true, -19900}};
    for (Case& c : cases) {
        c.employee = employee(c.first, "Lee", c.ssn, [&c](QWidget& w) {
            earning(w, 0, QStringLiteral("Salary"), QStringLiteral("78,000.00"));
            choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Weekly"));
            choose(control<QComboBox>(w, "fedFilingStatus"), QString::fromLatin1(c.status));
            if (c.illinois)
                choose(control<QComboBox>(w, "stateLived"), QStringLiteral("IL"));
            else
                choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("A"));
        });
        ASSERT_GT(c.employee, 0) << c.first;
    }
    const int16_t fwh = FindSpecialPayItem(5);
    ASSERT_GT(fwh, 0);
    EXPECT_EQ(storedPayroll(cases[4].employee).payItemSWH, illinois);

    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    failShown();
    PayEmployee& run = *PayEmployeeCurrent();
    click(pay, kPayEmpNoReviewObj);
    click(pay, kPayEmpMarkAllObj);
    createPaychecks(pay);
    failShown();
    for (const Case& c : cases) {
        const auto row = std::find_if(run.rows.begin(), run.rows.end(),
                                      [&c](const PayEmployeeTable& r) { return r.emp == c.employee; });
        ASSERT_NE(row, run.rows.end()) << c.first;
        ASSERT_GT(row->lastCheck, 0) << c.first << " is paid";
        EXPECT_EQ(paidOn(row->lastCheck, fwh), c.fwh) << c.first << ", " << c.status;
        if (c.illinois) {
            EXPECT_EQ(paidOn(row->lastCheck, illinois), -6375) << "Illinois withholding";
        }
    }
}

// The rows of Pay Employees, of the review's Employee Summary and of Pay Liabilities are ordinary text,
// not the grey of a switched-off row. In the review, hours typed for an hourly employee who has none yet
// show in the Employee Summary at once, while the keyboard is still in the earnings grid.
TEST_F(FirstPayrollWalkTest, TheRunsRowsAreOrdinaryTextAndTheSummaryFollowsTheHours) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t ann = employee("Ann", "Lee", "123-45-6781", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Weekly"));
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("A"));
    });
    const int16_t bob = employee("Bob", "Diaz", "123-45-6782", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Hourly Wage"), QStringLiteral("20.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Weekly"));
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("C"));
    });
    ASSERT_TRUE(ann > 0 && bob > 0);
    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    failShown();
    click(pay, kPayEmpReviewObj);
    click(pay, kPayEmpMarkAllObj);
    expectOrdinaryText(pay, kPayEmpListObj, kPayEmpNameCol, "Pay Employees");
    picture(pay, "first-payroll-pay-employees.png");

    int64_t bobGross = -1;
    QString bobSummary;
    bool bobSeen = false;
    bool summaryRedrawn = false;
    const int reviewed = createPaychecks(pay, [&](FormWinType* review) {
        ReviewPaycheck& r = *ReviewPaycheckCurrent();
        if (r.pPaidEmp->CurEmp() == bob) {
            bobSeen = true;
            PeloraTable* summary = gridOf(review, kReviewEmpSummary);
            ASSERT_TRUE(summary);
            typeCell(gridOf(review, kReviewEarnings), 0, 2, QStringLiteral("40"));
            QTest::qWait(50);
            // Nothing of the summary's is left for after the review: rebuilt and drawn now.
            summaryRedrawn = TFAction::pendingCount() == 0;
            if (TableGetTotRows(summary) > 0) {
                uint32_t blank = 0;
                bobSummary = TableCellShownText(summary, 0, 1, TableShownRecord(summary, 0, &blank))
                                 .value_or(QString());
                EXPECT_EQ(TableGetTotRows(summary), r.pPaidEmp->GetNumEmpItems());
            }
            bobGross = centsOf(r.pPaidEmp->grossPay);
            picture(review, "first-payroll-review.png");
        }
        expectOrdinaryText(review, kReviewEmpSummary, 0, "Employee Summary");
        click(review, kOKButtonID);
    });
    failShown();
    EXPECT_EQ(reviewed, 2);
    ASSERT_TRUE(bobSeen);
    EXPECT_EQ(bobGross, 80000) << "40 hours at 20.00";
    EXPECT_EQ(bobSummary, QStringLiteral("800.00")) << "the summary's wage line shows the hours' pay";
    EXPECT_TRUE(summaryRedrawn) << "the summary is rebuilt while the keyboard is in the earnings";
    FormWinAbort(pay);
    turn();

    FormWinType* due = openPayLiabilities();
    ASSERT_TRUE(due);
    expectOrdinaryText(due, kPayLiabGridObj, kPayLiabItemCol, "Pay Liabilities");
    picture(due, "first-payroll-pay-liabilities.png");
}

} // namespace
