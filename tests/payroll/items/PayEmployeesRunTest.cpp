// The Pay Employees window's list and runs from the program's start-up: who is listed, the marks, the
// hours from time activities, the warnings, and paychecks recorded in groups of ten, with a recording or
// a commit that fails partway.

#include "../PayRunFixture.h"

#include "controls/FOEditTypefill.h"
#include "core/base/CarbonResourceMgr.h"
#include "forms/FormMgr.h"
#include "lists/engine/EdListIndex.h"
#include "payroll/items/PayItemYTD.h"
#include "registers/RegWindows.h"
#include "store/Context.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransLists.h"

namespace {

using namespace paytest;

constexpr DateType kEnd(26, 12, 126); // a Saturday in the clock's week

class PayEmployeesRunTest : public PayRunTest {
protected:
    // Salaried employees named "Employee 01".. beside Robin.
    std::vector<int16_t> addEmployees(int count) {
        std::vector<int16_t> out{robin};
        for (int k = 1; k < count; ++k) {
            const int16_t e = addEmployee(QStringLiteral("Employee %1").arg(k, 2, 10, QLatin1Char('0')));
            salaried(e, 5200000);
            out.push_back(e);
        }
        return out;
    }
    // A date typed into a date field as the user does: a click into it, the date, Tab.
    static void typeDate(FormWinType* w, int16_t id, DateType date) {
        QLineEdit* line = field(w, id);
        ASSERT_TRUE(line) << id;
        QTest::mouseClick(line, Qt::LeftButton);
        line->selectAll();
        QTest::keyClicks(line, DateToNSString(date));
        QTest::keyClick(line, Qt::Key_Tab);
        programtest::turn();
    }
    static void setEnd(FormWinType* w, DateType end) { typeDate(w, kPayEmpPeriodEndObj, end); }
    static QString markAllTitle(FormWinType* w) { return FormWinGetObjTitle(w, kPayEmpMarkAllObj); }
    static int rowOf(int16_t employee) {
        const PayEmployee* s = PayEmployeeCurrent();
        for (size_t k = 0; s && k < s->rows.size(); ++k)
            if (s->rows[k].emp == employee)
                return int(k);
        return -1;
    }
    // A window with every employee marked, drawing on Checking without review.
    FormWinType* allMarked() {
        FormWinType* w = openPayEmployees();
        if (!w)
            return nullptr;
        type(w, kPayEmpAccntObj, QStringLiteral("Checking"));
        press(w, kPayEmpNoReviewObj);
        press(w, kPayEmpMarkAllObj);
        return w;
    }
    QString alertTexts() {
        QString all;
        for (const AlertRequest& a : alerts.shown)
            all += a.message + QLatin1Char(' ') + a.informativeText + QLatin1Char('\n');
        alerts.shown.clear();
        return all;
    }
    // The warning that the run stopped at the row's employee.
    QString failedAt(size_t row) {
        const PayEmployee* s = PayEmployeeCurrent();
        Name n;
        EXPECT_TRUE(
            s && EdListCurrentStore()->newEditConnection()->readRecord(*gpNameList(), s->rows[row].emp, n));
        return GetIndNSString(10200, 174).replace(QStringLiteral("%1"), n.name);
    }
    // The paychecks in the file at each save of the run's connection.
    std::vector<int> paychecksAtSaves(const std::function<void()>& run) {
        std::vector<int> counts;
        PayEmployee* s = PayEmployeeCurrent();
        store::Context* context = s ? s->connection->managedObjectContext() : nullptr;
        QMetaObject::Connection watch =
            QObject::connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave,
                             [&](const store::SaveNotice& n) {
                                 if (n.context == context)
                                     counts.push_back(paychecks());
                             });
        run();
        QObject::disconnect(watch);
        return counts;
    }
};

TEST(PayTaxTableReminder, TheDateFollowsTheFirstLetterOfTheName) {
    struct Case {
        const char* legal;
        const char* company;
        int month, day;
    } cases[] = {{"", "", 10, 17},
                 {"", "Fabrikam", 10, 17},
                 {"", "Greene", 10, 31},
                 {"", "mountain", 10, 31},
                 {"", "Northwind", 11, 7},
                 {"", "Summit", 11, 7},
                 {"", "Tailspin", 11, 14},
                 {"", "Zenith", 11, 14},
                 {"Tailspin", "Acme", 11, 14},
                 {"\xc3\x89toile", "Zed", 10, 17}};
    for (const Case& c : cases) {
        EXPECT_EQ(PayTaxTableReminderDate(QString::fromUtf8(c.legal), QString::fromUtf8(c.company), 126),
                  DateType(c.day, c.month, 126))
            << c.legal << "/" << c.company;
    }
}

// Released before the period's end: not listed; released on it: listed. A new end keeps the marks of
// those still listed and drops the others from the count; mark all and unmarking by hand retitle the
// button.
TEST_F(PayEmployeesRunTest, WhoIsListedAndTheMarks) {
    std::vector<int16_t> staff = addEmployees(4);
    const int16_t kim = addEmployee(QStringLiteral("Kim Released On The End"));
    const int16_t sam = addEmployee(QStringLiteral("Sam Released Before"));
    for (auto [e, released] : {std::pair{kim, 26}, std::pair{sam, 25}}) {
        salaried(e, 5200000);
        const int day = released;
        recordOf(e, [day](TFPEmpType& r) { r.releaseDate = DateType(day, 12, 126); });
    }
    FormWinType* w = openPayEmployees();
    ASSERT_TRUE(w);
    setEnd(w, kEnd);
    PayEmployee* s = PayEmployeeCurrent();
    ASSERT_EQ(s->payPeriodEndDate, kEnd);
    EXPECT_EQ(s->rows.size(), 5u);
    EXPECT_GE(rowOf(kim), 0) << "released on the end";
    EXPECT_EQ(rowOf(sam), -1) << "released before it";

    EXPECT_EQ(markAllTitle(w), GetIndNSString(9960, 1));
    press(w, kPayEmpMarkAllObj);
    EXPECT_EQ(s->numChecked, 5);
    EXPECT_EQ(markAllTitle(w), GetIndNSString(9960, 2));
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(markAllTitle(w), GetIndNSString(9960, 2)) << row;
        tick(w, row);
    }
    EXPECT_EQ(s->numChecked, 0);
    EXPECT_EQ(markAllTitle(w), GetIndNSString(9960, 1)) << "the last mark taken off by hand";

    tick(w, rowOf(kim));
    tick(w, rowOf(staff[0]));
    ASSERT_EQ(s->numChecked, 2);
    setEnd(w, DateType(2, 1, 127));
    EXPECT_EQ(rowOf(kim), -1);
    EXPECT_EQ(s->numChecked, 1);
    ASSERT_GE(rowOf(staff[0]), 0);
    EXPECT_TRUE(s->rows[size_t(rowOf(staff[0]))].isChecked);
}

// An employee paid from timecards: 8 hours in the period on a rated hourly item raise the row by 8; an
// activity outside the period or on an item without a rate for the employee changes nothing; one without
// a payroll item (as a timesheet writes them) counts on the employee's hourly wage.
TEST_F(PayEmployeesRunTest, TheHoursFollowTheTimeActivities) {
    const int16_t unrated = addItem("Overtime", 1, 0, expense, 0);
    recordOf(robin, [&](TFPEmpType& r) {
        r.salary = Money(0);
        r.taxes = 1u << 4;
        r.numHourlyPayItems = 2;
        r.hourlyPayItems[0] = {hourly, Money(2000), Money(0)};
        r.hourlyPayItems[1] = {unrated, Money(0), Money(0)};
    });
    FormWinType* w = openPayEmployees();
    ASSERT_TRUE(w);
    setEnd(w, kEnd);
    PayEmployee* s = PayEmployeeCurrent();
    ASSERT_EQ(s->rows.size(), 1u);
    ASSERT_TRUE(s->rows[0].isTimeCard);
    const BalType before = s->rows[0].lastHours;
    auto activity = [&](int16_t item, DateType date) {
        FTimeActivityFType a;
        a.employee = robin;
        a.pItem = item;
        a.duration = Hours(8);
        a.date = date;
        ASSERT_GT(FTimeActWrite(connection(), 0, a), 0);
        programtest::turn();
    };
    activity(hourly, DateType(22, 12, 126));
    EXPECT_EQ(s->rows[0].lastHours, BalAdd(before.IsEmpty() ? Hours(0) : before, Hours(8)));
    const BalType eight = s->rows[0].lastHours;
    activity(hourly, DateType(15, 12, 126));
    activity(unrated, DateType(23, 12, 126));
    EXPECT_EQ(s->rows[0].lastHours, eight) << "outside the period, or an item without a rate";
    activity(0, DateType(24, 12, 126));
    EXPECT_EQ(s->rows[0].lastHours, BalAdd(eight, Hours(8))) << "a timesheet's, on the hourly wage";
    PayEmployeeRefreshList(*s);
    EXPECT_EQ(s->rows[0].lastHours, BalAdd(eight, Hours(8))) << "listed again";
}

// The window's register command needs a bank account; undoing changes rebuilds the rows without marks;
// a wider and taller window moves the buttons and grows the list by the change.
TEST_F(PayEmployeesRunTest, TheRegisterCommandUndoAndResizing) {
    addEmployees(3);
    FormWinType* w = openPayEmployees();
    ASSERT_TRUE(w);
    TFWindowRef window = FormWinGetWindow(w);
    PayEmployee* s = PayEmployeeCurrent();
    s->accnt = 0;
    FormWinRefresh(w);
    FormWinDoCommand(window, 142, true);
    programtest::turn();
    EXPECT_FALSE(RegAccntIsOpen(bank)) << "no bank account chosen";
    type(w, kPayEmpAccntObj, QStringLiteral("Checking"));
    FormWinDoCommand(window, 142, true);
    programtest::turn();
    EXPECT_TRUE(RegAccntIsOpen(bank));
    ChooseWindow(window);
    programtest::turn();

    tick(w, 0);
    tick(w, 2);
    ASSERT_EQ(s->numChecked, 2);
    FormWinDoCommand(window, 110, true);
    programtest::turn();
    EXPECT_EQ(s->numChecked, 0);
    ASSERT_EQ(s->rows.size(), 3u);
    for (const PayEmployeeTable& row : s->rows)
        EXPECT_FALSE(row.isChecked);
    EXPECT_EQ(markAllTitle(w), GetIndNSString(9960, 1));

    FormMgr* fm = FormWinGetMgr(w);
    const QSizeF size = FormMgrGetSize(fm);
    std::map<int16_t, QRectF> before;
    for (int16_t id : {kPayEmpCreateObj, kPayEmpDoneObj, kPayEmpMarkAllObj, kPayEmpListObj})
        before[id] = FormMgrGetObjRect(fm, id);
    auto* widget = qobject_cast<QWidget*>(window);
    ASSERT_TRUE(widget);
    widget->resize(widget->width() + 100, widget->height() + 60);
    programtest::turn();
    const double dx = FormMgrGetSize(fm).width() - size.width();
    const double dy = FormMgrGetSize(fm).height() - size.height();
    ASSERT_GT(dx, 0);
    ASSERT_GT(dy, 0);
    EXPECT_EQ(dx, std::trunc(dx)) << "whole points";
    for (int16_t id : {kPayEmpCreateObj, kPayEmpDoneObj})
        EXPECT_EQ(FormMgrGetObjRect(fm, id), before[id].translated(dx, dy)) << id;
    EXPECT_EQ(FormMgrGetObjRect(fm, kPayEmpMarkAllObj), before[kPayEmpMarkAllObj].translated(0, dy));
    EXPECT_EQ(FormMgrGetObjRect(fm, kPayEmpListObj), before[kPayEmpListObj].adjusted(0, 0, dx, dy));
}

// The paychecks are drawn on a bank account: the field offers the bank accounts, an equity account is not
// among them.
TEST_F(PayEmployeesRunTest, TheBankAccountIsChosenAmongTheBankAccounts) {
    const int16_t equity = addAccount("Owner's Equity", 9);
    ASSERT_GT(equity, 0);
    FormWinType* w = openPayEmployees();
    ASSERT_TRUE(w);
    auto* field = dynamic_cast<FOEditTypefill*>(FormWinGetObj(w, kPayEmpAccntObj));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->typefillEdList().edList, gpAccntList());
    const int16_t view = field->typefillEdList().listView;
    EXPECT_TRUE(EdListItemInView(gpAccntList(), view, bank, gpAccntList()->GetElement(bank)->GetDelCount()));
    EXPECT_FALSE(
        EdListItemInView(gpAccntList(), view, equity, gpAccntList()->GetElement(equity)->GetDelCount()));
    type(w, kPayEmpAccntObj, QStringLiteral("Checking"));
    EXPECT_EQ(PayEmployeeCurrent()->accnt, bank);
    failShown();
}

// Nothing marked, no bank account, and an employee paid from timecards without hours.
TEST_F(PayEmployeesRunTest, WhatCreateRefuses) {
    const int16_t sam = addEmployee(QStringLiteral("Sam Timecard"));
    recordOf(sam, [&](TFPEmpType& r) {
        r.payPeriod = 52;
        r.taxes = 1u << 4;
        r.numHourlyPayItems = 1;
        r.hourlyPayItems[0] = {hourly, Money(2000), Money(0)};
    });
    FormWinType* w = openPayEmployees();
    ASSERT_TRUE(w);
    press(w, kPayEmpNoReviewObj);
    PayEmployee* s = PayEmployeeCurrent();
    s->accnt = 0;
    FormWinRefresh(w);
    press(w, kPayEmpCreateObj);
    EXPECT_TRUE(alertTexts().contains(GetIndNSString(2000, 64)));
    press(w, kPayEmpMarkAllObj);
    press(w, kPayEmpCreateObj);
    EXPECT_TRUE(alertTexts().contains(GetIndNSString(2000, 65)));
    EXPECT_EQ(paychecks(), 0);

    type(w, kPayEmpAccntObj, QStringLiteral("Checking"));
    press(w, kPayEmpCreateObj);
    EXPECT_TRUE(alertTexts().contains(
        GetIndNSString(10200, 128).replace(QStringLiteral("%1"), QStringLiteral("Sam Timecard"))));
    EXPECT_EQ(paychecks(), 1) << "the next row is paid";
    EXPECT_TRUE(s->rows[size_t(rowOf(sam))].isChecked);
    EXPECT_FALSE(s->rows[size_t(rowOf(robin))].isChecked);
}

// 25 paychecks: the file holds 10 after the first commit, 20 after the second and 25 at the end, by
// Create and by Yes to the question on closing with marked rows.
TEST_F(PayEmployeesRunTest, TwentyFivePaychecksCommitInGroupsOfTen) {
    addEmployees(25);
    FormWinType* w = allMarked();
    ASSERT_TRUE(w);
    ASSERT_EQ(PayEmployeeCurrent()->numChecked, 25);
    EXPECT_EQ(paychecksAtSaves([&] { press(w, kPayEmpCreateObj); }), (std::vector<int>{10, 20, 25}));
    failShown();
    EXPECT_EQ(PayEmployeeCurrent()->numChecked, 0);

    // The next week, from the close question.
    setEnd(w, DateType(2, 1, 127));
    typeDate(w, kPayEmpCheckDateObj, DateType(2, 1, 127));
    press(w, kPayEmpMarkAllObj);
    ASSERT_EQ(PayEmployeeCurrent()->numChecked, 25);
    alerts.answer(1); // yes: create them
    std::vector<int> counts =
        paychecksAtSaves([&] { EXPECT_TRUE(FormWinClose(w, kFormAskSave, kFormClose)); });
    programtest::turn();
    EXPECT_EQ(counts, (std::vector<int>{35, 45, 50}));
    EXPECT_FALSE(PayEmployeeWindow()) << "closed once no row is left marked";
    alerts.shown.clear();
    EXPECT_FALSE(TFPCompareAllYTDEmpBal(connection(), false));
}

// Biweekly Robin paid for the two weeks to 12/26, then for a period ending a week later: the new period
// begins before the last paycheck's period ended, so Create says it before any paycheck is made. No keeps
// him marked and makes nothing; the next period (two weeks on) is not asked about; Yes pays the days again.
TEST_F(PayEmployeesRunTest, APeriodThatBeginsBeforeTheLastPaychecksPeriodEndedIsAskedAboutFirst) {
    recordOf(robin, [](TFPEmpType& r) { r.payPeriod = 26; });
    FormWinType* w = allMarked();
    ASSERT_TRUE(w);
    const struct {
        int daysAfter; // the pay period end, in days after kEnd
        bool asked;
        int answer; // 1 Yes, 2 No
        int paychecks;
    } cases[] = {{0, false, 0, 1}, {7, true, 2, 1}, {14, false, 0, 2}, {21, true, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daysAfter);
        const DateType end = DateAdd(kEnd, c.daysAfter);
        setEnd(w, end);
        typeDate(w, kPayEmpCheckDateObj, end);
        if (!PayEmployeeCurrent()->rows[size_t(rowOf(robin))].isChecked)
            press(w, kPayEmpMarkAllObj);
        ASSERT_TRUE(PayEmployeeCurrent()->rows[size_t(rowOf(robin))].isChecked);
        alerts.shown.clear();
        if (c.asked)
            alerts.answer(c.answer);
        press(w, kPayEmpCreateObj);
        const auto question =
            std::find_if(alerts.shown.begin(), alerts.shown.end(), [](const AlertRequest& a) {
                return (a.message + a.informativeText).contains(QStringLiteral("already paid"));
            });
        EXPECT_EQ(question != alerts.shown.end(), c.asked);
        if (question != alerts.shown.end()) {
            const QString said = question->message + question->informativeText;
            EXPECT_TRUE(said.contains(QStringLiteral("Robin"))) << said.toStdString();
            EXPECT_TRUE(said.contains(DateToNSString(DateAdd(kEnd, c.daysAfter - 7)))) << said.toStdString();
            EXPECT_EQ(question->defaultButton, 2) << "No is the default";
        }
        alerts.shown.clear();
        EXPECT_EQ(paychecks(), c.paychecks);
        EXPECT_EQ(PayEmployeeCurrent()->rows[size_t(rowOf(robin))].isChecked, c.answer == 2);
    }
}

// A recording that fails on the 13th paycheck keeps the first group, leaves rows 11 to 25 marked and
// names the 13th employee; a commit that fails does the same for its group.
TEST_F(PayEmployeesRunTest, AFailurePartwayKeepsTheGroupsBeforeIt) {
    const std::vector<int16_t> staff = addEmployees(25);
    FormWinType* w = allMarked();
    ASSERT_TRUE(w);
    const int16_t thirteenth = PayEmployeeCurrent()->rows[12].emp;
    SetPayItemYTDAdjuster(
        [thirteenth](store::TFCoreDataAccess& c, int16_t e, const Target& line, DateType d, bool add) {
            return e != thirteenth && TFPAdjustPayItemYTD(c, e, line, d, add);
        });
    press(w, kPayEmpCreateObj);
    SetPayItemYTDAdjuster(TFPAdjustPayItemYTD);
    EXPECT_TRUE(alertTexts().contains(failedAt(12)));
    EXPECT_EQ(paychecks(), 10);
    const PayEmployee* s = PayEmployeeCurrent();
    for (size_t k = 0; k < s->rows.size(); ++k)
        EXPECT_EQ(s->rows[k].isChecked, k >= 10) << k;
    EXPECT_EQ(s->numChecked, 15);

    // The second group's commit fails: the first ten of the rest stay marked with those after them.
    int commits = 0;
    SetPayGroupEndForTests([&commits](store::TFCoreDataAccess& c, bool commit) {
        if (commit && ++commits == 1) {
            TransEndStoreTransaction(c, false);
            return false;
        }
        return TransEndStoreTransaction(c, commit);
    });
    press(w, kPayEmpCreateObj);
    EXPECT_TRUE(alertTexts().contains(failedAt(19))) << "the employee whose paycheck filled the group";
    EXPECT_EQ(paychecks(), 10);
    EXPECT_EQ(s->numChecked, 15);
    SetPayGroupEndForTests(nullptr);
    press(w, kPayEmpCreateObj);
    failShown();
    EXPECT_EQ(paychecks(), 25);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM (SELECT ZMASTERMO, SUM(ZAMOUNT) AS t FROM ZTARGS "
                                    "WHERE ZVIEW = 20 GROUP BY ZMASTERMO) WHERE t <> 0;")),
              QStringLiteral("0"));
    EXPECT_FALSE(TFPCompareAllYTDEmpBal(connection(), false));
    (void)staff;
}

// Listing reads only: a period end in the new year lists the employee without resetting her sick hours,
// so a December paycheck made after setting the end back keeps them; the paycheck of the new year resets
// the hours used and the balance that restarts each year.
TEST_F(PayEmployeesRunTest, ListingInANewYearWritesNothing) {
    recordOf(robin, [](TFPEmpType& r) {
        r.taxes = 1u << 6; // sick hours restart each year
        r.sickAccrued = Hours(40);
        r.sickUsed = Hours(8);
        r.lastCheckDate = DateType(18, 12, 126);
    });
    const auto sick = [&] {
        const TFPEmpType r = stored();
        return std::pair{r.sickAccrued, r.sickUsed};
    };
    const auto before = sick();
    FormWinType* w = allMarked();
    ASSERT_TRUE(w);
    setEnd(w, DateType(8, 1, 127));
    EXPECT_EQ(sick(), before) << "listed in the new year";
    setEnd(w, kEnd);
    ASSERT_EQ(PayEmployeeCurrent()->numChecked, 1);
    press(w, kPayEmpCreateObj);
    failShown();
    ASSERT_EQ(paychecks(), 1);
    EXPECT_EQ(sick(), before) << "the December paycheck";

    setEnd(w, DateType(8, 1, 127));
    typeDate(w, kPayEmpCheckDateObj, DateType(8, 1, 127));
    press(w, kPayEmpMarkAllObj);
    press(w, kPayEmpCreateObj);
    failShown();
    ASSERT_EQ(paychecks(), 2);
    EXPECT_EQ(sick(), std::pair(Hours(0), Hours(0))) << "the paycheck of the new year";
}

// Before a company's first payroll the notice says so, not that there is nobody to pay; Cancel opens no
// window.
TEST_F(PayEmployeesRunTest, TheFirstPayrollsNoticeSaysSo) {
    QAction* command = walk::menuAction(main(), QStringLiteral("payEmployees:"));
    ASSERT_TRUE(command && command->isEnabled());
    QString caption;
    withModalForm([&] { command->trigger(); },
                  [&](FormWinType* first) {
                      caption = FormWinGetObjTitle(first, 53);
                      click(first, kCancelButtonID);
                  });
    programtest::turn();
    EXPECT_EQ(caption, GetIndNSString(10100, 19));
    EXPECT_NE(caption, GetIndNSString(10100, 11));
    EXPECT_FALSE(PayEmployeeWindow());
}

} // namespace
