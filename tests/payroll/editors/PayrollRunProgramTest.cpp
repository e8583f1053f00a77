// A small business's first payroll through the program's own start-up, its clock held on a Friday in
// 2027: a company made through the new-company interview in Connecticut, the tax agencies and the
// company's unemployment rate given in the payroll item editor, a salaried employee paid biweekly and an
// hourly one paid weekly from a weekly timesheet of 40 hours (time tracking turned on in the
// preferences), both paid through Pay Employees with each paycheck previewed, the liabilities paid, and
// the payroll summary. Every tax is checked against the sample table's figures worked out by hand below.

#include "../PayrollProgramSteps.h"

#include "../../program/FileMenuRebuild.h"
#include "../../program/ProgramWalk.h"
#include "../../support/ModalRun.h"
#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/StartWindow.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/NameListWindows.h"
#include "centers/listwindows/ui/PayItemListWindow.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/UserDefaults.h"
#include "core/base/WindowGlue.h"
#include "core/values/AmountText.h"
#include "entries/ui/NameEditWindow.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListStore.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/editors/PayEmployeesForm.h"
#include "payroll/editors/PayItemEditor.h"
#include "payroll/editors/PayTaxSetupForm.h"
#include "payroll/editors/PayrollReports.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemGrids.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "payroll/paychecks/PayLiabilities.h"
#include "payroll/paychecks/ReviewPaycheck.h"
#include "payroll/tax/PayMath.h"
#include "payroll/w2/ProcessW2.h"
#include "payroll/w2/ReviewW2.h"
#include "prefs/Prefs.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportDef.h"
#include "setup/PrefsWindowModel.h"
#include "setup/ui/NewCompanyInterview.h"
#include "setup/ui/PreferencesWindow.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/time/TimecardData.h"
#include "timejobs/time/TimecardForm.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransType.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <tuple>

namespace {

using programtest::turn;

constexpr int16_t kConnecticut = 7;
constexpr uint32_t kFromTimesheets = 1u << 4, kTimesheetBits = 3u << 4;
constexpr int16_t kAgencyField = 29687;

using payrolltest::centsOf;

class PayrollRunProgramTest : public payrolltest::PayrollProgramSteps {
protected:
    void TearDown() override { stopProgram({ReviewPaycheckWindow(), PayEmployeeWindow(), PayLiabWindow()}); }

    store::TFCoreDataAccess& connection() { return TFCompanyFileDoc::currentCompanyDoc()->connection(); }
    // The item's agency typed in its editor, and its rate when one is given; an agency the vendors lack
    // is added there by Quick Add.
    void giveAgency(int16_t item, const QString& agency, const QString& rate = QString()) {
        editPayItem(item, [&](FormWinType* form) {
            const bool known = nameOf(agency, kNameVendor) > 0;
            if (!known)
                alerts.answer(1); // Quick Add
            typeItemField(form, kAgencyField, agency);
            if (!known) {
                ASSERT_EQ(alerts.shown.size(), 1) << "the typed agency is offered for adding";
                EXPECT_TRUE(alerts.shown[0].buttons.contains(QStringLiteral("Quick Add")));
                alerts.shown.clear();
            }
            if (!rate.isEmpty())
                typeItemField(form, payobj::kAmount, rate);
        });
    }
    // Edit > Preferences, the Time Tracking pane's Track time box clicked, the window closed.
    void trackTime() {
        QAction* open = walk::menuAction(program.mainWindow(), QStringLiteral("companySettings:"));
        ASSERT_TRUE(open && open->isEnabled());
        open->trigger();
        turn();
        setup::PreferencesWindowController* controller = setup::PreferencesWindowController::openController();
        ASSERT_TRUE(controller);
        QWidget& window = *controller->widget();
        auto* panes = window.findChild<QStackedWidget*>(QStringLiteral("panes"));
        auto* button = window.findChild<QToolButton*>(QStringLiteral("pane%1").arg(setup::prefpane::kTime));
        ASSERT_TRUE(panes && button);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                turn();
                QWidget* shown = panes->currentWidget();
                return shown && shown->isVisible() &&
                       shown->property("pane").toInt() == setup::prefpane::kTime &&
                       !window.findChild<QWidget*>(QStringLiteral("incomingPane"));
            },
            10000));
        auto* track = window.findChild<QCheckBox*>(QStringLiteral("isTimeTrackingActive"));
        ASSERT_TRUE(track && track->isVisible());
        if (!track->isChecked())
            QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(8, track->height() / 2));
        turn();
        ASSERT_TRUE(controller->performClose());
        turn();
    }
    // Employees > Pay Employees past the first payroll's notice, each paycheck made without review, every
    // employee marked.
    FormWinType* openPayEmployees() {
        QAction* command = walk::menuAction(program.mainWindow(), QStringLiteral("payEmployees:"));
        EXPECT_TRUE(command && command->isEnabled());
        if (!command)
            return nullptr;
        withModalForm([&] { command->trigger(); }, [&](FormWinType* f) { click(f, kOKButtonID); });
        FormWinType* pay = PayEmployeeWindow();
        if (pay) {
            click(pay, kPayEmpNoReviewObj);
            click(pay, kPayEmpMarkAllObj);
        }
        return pay;
    }
    // A click on the paid mark of the grid's row.
    static void clickMark(PeloraTable* grid, int32_t row) {
        ASSERT_TRUE(grid);
        std::optional<QPointF> at;
        for (double y = grid->bodyRect.top() + 1; !at && y < grid->bodyRect.bottom(); y += 2)
            for (double x = grid->bodyRect.left() + 1; !at && x < grid->bodyRect.right(); x += 2)
                if (TablePoint2Column(grid, {x, y}) == kPayLiabPaidCol &&
                    ListPointToItem(*grid, {x, y}) == row)
                    at = QPointF(x + 3, y + 3);
        ASSERT_TRUE(at) << "row " << row;
        FormEvent click;
        click.location = *at;
        TableClick(grid, &click);
        turn();
    }
    // Runs `answer` on the first modal form that comes up while `run` runs; false when none came up.
    bool withModalForm(const std::function<void()>& run, const std::function<void(FormWinType*)>& answer) {
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (FormWinType* f = FormWinFromWindow(w);
                    f && !seen && w->isVisible() && w->windowModality() != Qt::NonModal) {
                    seen = true;
                    poll.stop();
                    answer(f);
                    return;
                }
        });
        poll.start();
        run();
        poll.stop();
        turn();
        return seen;
    }
};

// A new company's state tax items take their agency in the payroll item editor, the agency added as a
// vendor from the typed name; the unemployment item its rate. Each editor's OK saves the item.
TEST_F(PayrollRunProgramTest, ANewCompanysStateItemsTakeTheirAgencyInTheEditor) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t swh = FindStatePayItem(kPayKindStateTax, kConnecticut, 3),
                  sdiEe = FindStatePayItem(kPayKindSDI, kConnecticut, 2),
                  sdiCo = FindStatePayItem(kPayKindSDI, kConnecticut, 1),
                  sui = FindStatePayItem(kPayKindSUI, kConnecticut, 1);
    ASSERT_TRUE(swh > 0 && sdiEe > 0 && sdiCo > 0 && sui > 0);
    const QString agency = QStringLiteral("Connecticut Department of Revenue");
    giveAgency(swh, agency);
    ASSERT_FALSE(HasFatalFailure());
    const int16_t vendor = nameOf(agency, kNameVendor);
    ASSERT_GT(vendor, 0) << "the agency is a vendor";
    EXPECT_EQ(gpPayItemList()->Entry(swh)->taxAuthority, vendor);
    giveAgency(sdiEe, agency);
    giveAgency(sui, agency, QStringLiteral("3%"));
    ASSERT_FALSE(HasFatalFailure());
    for (int16_t item : {swh, sdiEe, sdiCo, sui})
        EXPECT_EQ(gpPayItemList()->Entry(item)->taxAuthority, vendor) << item;
    EXPECT_EQ(gpPayItemList()->Entry(sui)->defaultAmount, QntyCreate(kBalPositive, 3, 0, true));
}

TEST_F(PayrollRunProgramTest, TwoEmployeesPaidTheirTaxesAndLiabilities) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();

    // The company's payroll items, bound to the sample table's laws.
    const int16_t salary = FindSpecialPayItem(7), fwh = FindSpecialPayItem(5), ssCo = FindSpecialPayItem(2),
                  ssEe = FindSpecialPayItem(4), mcCo = FindSpecialPayItem(1), mcEe = FindSpecialPayItem(3),
                  futa = FindSpecialPayItem(6), hourly = FindHourlyPayItem(1);
    const int16_t swh = FindStatePayItem(kPayKindStateTax, kConnecticut, 3),
                  sdiEe = FindStatePayItem(kPayKindSDI, kConnecticut, 2),
                  sdiCo = FindStatePayItem(kPayKindSDI, kConnecticut, 1),
                  sui = FindStatePayItem(kPayKindSUI, kConnecticut, 1);
    int which = 0;
    for (int16_t item : {salary, fwh, ssCo, ssEe, mcCo, mcEe, futa, hourly, swh, sdiEe, sdiCo, sui})
        ASSERT_GT(item, 0) << "item " << which++ << " of the new company";
    const QString irsName = QStringLiteral("Internal Revenue Service"),
                  ctName = QStringLiteral("Connecticut Department of Revenue");
    for (int16_t item : {fwh, ssCo, ssEe, mcCo, mcEe, futa, swh, sdiEe, sdiCo, sui})
        EXPECT_EQ(gpPayItemList()->Entry(item)->taxAuthority, 0) << item << " has no agency yet";
    const TFPEmpType& defaults = PrefGetPref()->empTemplate();
    ASSERT_EQ(defaults.stateSWH, kConnecticut) << "the employee defaults take the company's state";

    const int16_t ann = employee("Ann", "Lee", "123-45-6789", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Biweekly"));
        choose(control<QComboBox>(w, "fedFilingStatus"), QStringLiteral("Single"));
        type(control<QLineEdit>(w, "fedAllowances"), QStringLiteral("1"));
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("A"));
    });
    const int16_t bob = employee("Bob", "Diaz", "123-45-6789", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Hourly Wage"), QStringLiteral("20.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Weekly"));
        choose(control<QComboBox>(w, "fedFilingStatus"), QStringLiteral("Married"));
        type(control<QLineEdit>(w, "fedAllowances"), QStringLiteral("2"));
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("C"));
        auto* timesheets = control<QCheckBox>(w, "timeCardEmployee");
        ASSERT_TRUE(timesheets);
        QTest::mouseClick(timesheets, Qt::LeftButton, {}, QPoint(8, timesheets->height() / 2));
        turn();
    });
    ASSERT_TRUE(ann > 0 && bob > 0);
    {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        TFPEmpType r;
        ASSERT_EQ(TFPReadEmpData(*fresh, r, bob), kEmpDataFound);
        EXPECT_EQ(r.numHourlyPayItems, 1);
        EXPECT_EQ(r.hourlyPayItems[0].payItem, hourly) << "the hourly wage typed in the earnings grid";
        EXPECT_EQ(r.taxes & kTimesheetBits, kFromTimesheets) << "paid from timesheets";
    }
    failShown();

    // Bob's week on the weekly timesheet: 8 hours Monday to Friday.
    trackTime();
    ASSERT_FALSE(HasFatalFailure());
    QAction* weekly = walk::menuAction(program.mainWindow(), QStringLiteral("command806"));
    ASSERT_TRUE(weekly && weekly->isEnabled()) << "Employees > Use Weekly Timesheet";
    weekly->trigger();
    turn();
    FormWinType* sheet = TimecardOpenForm();
    ASSERT_TRUE(sheet);
    FormObj* person = FormWinGetObj(sheet, kTimecardNameObj);
    QLineEdit* personLine = person ? testsupport::LineEditOf(person) : nullptr;
    ASSERT_TRUE(personLine);
    FormWinSelectObj(sheet, kTimecardNameObj, kFocusTypeMove);
    QTest::keyClicks(personLine, QStringLiteral("Bob Diaz"));
    QTest::keyClick(personLine, Qt::Key_Tab);
    turn();
    failShown();
    CTimecardData* data = TimecardOpenData();
    ASSERT_TRUE(data && data->header().employee == bob);
    PeloraTable* grid = gridOf(sheet, kTimecardGridID);
    for (int d = 0; d < data->dayCount(); ++d) {
        const int weekday = DateToQDate(data->dayDate(d)).dayOfWeek();
        if (weekday <= 5)
            typeCell(grid, 0, int16_t(kTimecardFirstDayColumn + d), QStringLiteral("8"));
    }
    failShown();
    EXPECT_EQ(Bal2Double(data->header().periodTotalHrs), 40.0);
    click(sheet, kOKButtonID);
    failShown();
    ASSERT_EQ(TimecardOpenForm(), nullptr) << "the timesheet saved and closed";

    // Employees > Pay Employees: the first payroll goes on; both are listed with their schedules.
    QAction* command = walk::menuAction(program.mainWindow(), QStringLiteral("payEmployees:"));
    ASSERT_TRUE(command && command->isEnabled());
    QString notice;
    ASSERT_TRUE(withModalForm([&] { command->trigger(); },
                              [&](FormWinType* f) {
                                  notice = FormWinGetObjTitle(f, 53);
                                  click(f, kOKButtonID);
                              }));
    EXPECT_NE(notice, GetIndNSString(10100, 11)) << "never that there is nobody to pay";
    FormWinType* pay = PayEmployeeWindow();
    ASSERT_TRUE(pay);
    PayEmployee* run = PayEmployeeCurrent();
    ASSERT_EQ(run->rows.size(), 2u);
    const int16_t payBank = run->accnt;
    EXPECT_GT(payBank, 0) << "the bank account";
    EXPECT_EQ(run->payPeriodEndDate, DateType(15, 1, 127));
    for (const PayEmployeeTable& row : run->rows) {
        if (row.emp == ann) {
            EXPECT_EQ(centsOf(row.rate), 200000) << "52,000.00 over 26 periods";
            EXPECT_EQ(row.payPeriod, GetIndNSString(10120, 3));
        } else {
            EXPECT_EQ(row.emp, bob);
            EXPECT_EQ(centsOf(row.rate), 2000);
            EXPECT_EQ(Bal2Double(row.lastHours), 40.0) << "the timesheet's hours";
            EXPECT_EQ(row.payPeriod, GetIndNSString(10120, 2));
        }
    }

    // Each paycheck previewed, then created. The first payroll asks first who the taxes are paid to, the
    // agencies added from the typed names, and the company's unemployment rate in Connecticut.
    click(pay, kPayEmpReviewObj);
    click(pay, kPayEmpMarkAllObj);
    std::map<int16_t, int64_t> previewNet;
    int asked = 0;
    const int previewed =
        answering([&] { click(pay, kPayEmpCreateObj); },
                  [] {
                      FormWinType* f = firstModal();
                      return f && FormWinValidObjID(f, kPayTaxFirstAgency) ? f : ReviewPaycheckWindow();
                  },
                  [&](FormWinType* form) {
                      if (!FormWinValidObjID(form, kPayTaxFirstAgency)) {
                          ReviewPaycheck& r = *ReviewPaycheckCurrent();
                          previewNet[r.pPaidEmp->CurEmp()] = centsOf(r.netCheck);
                          click(form, kOKButtonID);
                          return;
                      }
                      ++asked;
                      EXPECT_EQ(FormWinGetObjTitle(form, kPayTaxFirstLabel + 1), QStringLiteral("CT taxes"));
                      answerTaxes(form, {{0, irsName, QString()}, {1, ctName, QStringLiteral("3%")}},
                                  "payroll-taxes-first-payroll.png");
                  });
    failShown();
    EXPECT_EQ(asked, 1) << "the question comes once";
    const int16_t irs = nameOf(irsName, kNameVendor), ct = nameOf(ctName, kNameVendor);
    ASSERT_TRUE(irs > 0 && ct > 0) << "the agencies are vendors";
    for (int16_t item : {fwh, ssCo, ssEe, mcCo, mcEe, futa})
        EXPECT_EQ(gpPayItemList()->Entry(item)->taxAuthority, irs) << item;
    for (int16_t item : {swh, sdiEe, sdiCo, sui})
        EXPECT_EQ(gpPayItemList()->Entry(item)->taxAuthority, ct) << item;
    EXPECT_EQ(gpPayItemList()->Entry(sui)->defaultAmount, QntyCreate(kBalPositive, 3, 0, true));
    EXPECT_EQ(previewed, 3) << "the question and the two paychecks";

    ASSERT_EQ(run->numChecked, 0);

    // The taxes worked out by hand from the sample table's 2027 figures.
    //   Ann, 2,000.00 biweekly, single, 1 allowance: 52,000.00 a year less 4,200.00 is 47,800.00; 0% of
    //   10,500.00, 10% of 31,500.00 (3,150.00) and 20% of 5,800.00 (1,160.00) make 4,310.00, 165.77 a
    //   paycheck, rounded to 166.00. Connecticut code A: 52,000.00 less 12,500.00 is 39,500.00; 3% of
    //   20,000.00 (600.00), 5% of 19,500.00 (975.00) and 100.00 make 1,675.00, 64.42 a paycheck.
    //   Bob, 40 hours at 20.00 weekly, married, 2 allowances: 41,600.00 a year less 8,400.00 is
    //   33,200.00; 10% of the 12,200.00 above 21,000.00 is 1,220.00, 23.46 a paycheck, rounded to 23.00.
    //   Connecticut code C: 41,600.00 less 18,500.00 is 23,100.00 at 3%, 693.00, 13.33 a paycheck.
    //   Social security 6%, Medicare 1.5%, FUTA 5%, disability 0.5% (employee) and 0.3% (company), the
    //   company's unemployment rate 3%.
    struct Expected {
        int16_t employee;
        int64_t gross, fwh, ss, medicare, swh, sdiEe, futa, sdiCo, sui;
    };
    const Expected expected[] = {{ann, 200000, -16600, -12000, -3000, -6442, -1000, 10000, 600, 6000},
                                 {bob, 80000, -2300, -4800, -1200, -1333, -400, 4000, 240, 2400}};
    int64_t grossTotal = 0, withheldTotal = 0, companyTotal = 0;
    for (const Expected& e : expected) {
        const PayEmployeeTable* row = nullptr;
        for (const PayEmployeeTable& r : run->rows)
            if (r.emp == e.employee)
                row = &r;
        ASSERT_TRUE(row && row->lastCheck > 0) << e.employee;
        std::map<int16_t, int64_t> lines = payrolltest::paycheckLines(row->lastCheck, false);
        const std::map<int16_t, int64_t> liabilities = payrolltest::paycheckLines(row->lastCheck, true);
        const int16_t wage = e.employee == ann ? salary : hourly;
        EXPECT_EQ(lines[wage], e.gross) << e.employee;
        EXPECT_EQ(lines[fwh], e.fwh) << e.employee << " federal withholding";
        EXPECT_EQ(lines[ssEe], e.ss) << e.employee << " social security";
        EXPECT_EQ(lines[mcEe], e.medicare) << e.employee << " Medicare";
        EXPECT_EQ(lines[swh], e.swh) << e.employee << " state withholding";
        EXPECT_EQ(lines[sdiEe], e.sdiEe) << e.employee << " disability";
        EXPECT_EQ(lines[ssCo], -e.ss) << e.employee << " company social security";
        EXPECT_EQ(lines[mcCo], -e.medicare) << e.employee << " company Medicare";
        EXPECT_EQ(lines[futa], e.futa) << e.employee << " FUTA";
        EXPECT_EQ(lines[sdiCo], e.sdiCo) << e.employee << " company disability";
        EXPECT_EQ(lines[sui], e.sui) << e.employee << " unemployment";
        const int64_t withheld = e.fwh + e.ss + e.medicare + e.swh + e.sdiEe;
        EXPECT_EQ(lines[0], -(e.gross + withheld)) << e.employee << " the check pays the net";
        EXPECT_EQ(previewNet[e.employee], e.gross + withheld) << e.employee << " the preview's net";
        // Each company tax owed on the payroll liability account.
        for (const auto& [item, owed] :
             {std::pair{ssCo, e.ss}, {mcCo, e.medicare}, {futa, -e.futa}, {sdiCo, -e.sdiCo}, {sui, -e.sui}})
            EXPECT_EQ(liabilities.count(item) ? liabilities.at(item) : 0, owed) << e.employee << " " << item;
        grossTotal += e.gross;
        withheldTotal += withheld;
        companyTotal += -e.ss - e.medicare + e.futa + e.sdiCo + e.sui;
    }
    FormWinAbort(pay);
    turn();

    // Reports > Employees & Payroll > Payroll Liabilities: what the paychecks left owing, and after the
    // payment nothing.
    const auto liabilityReportTotal = [&] {
        QAction* command = walk::menuAction(program.mainWindow(), QStringLiteral("command507"));
        if (!command || !command->isEnabled())
            return int64_t(-1);
        command->trigger();
        turn();
        TFWindowRef window = nullptr;
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                window = w;
        auto* report = window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
        const int64_t cents = report ? std::abs(centsOf(GetBalFromArray(report, 0, 0, 0))) : int64_t(-1);
        if (window)
            WinClose(window);
        turn();
        return cents;
    };
    const int64_t owed = -withheldTotal + companyTotal;
    EXPECT_EQ(liabilityReportTotal(), std::abs(owed)) << "the liabilities report before paying";

    // Employees > Pay Payroll Liabilities: every tax of the month is due; Pay All writes the checks.
    FormWinType* due = openPayLiabilities();
    ASSERT_TRUE(due);
    PayLiab& l = *PayLiabCurrent();
    EXPECT_EQ(l.thruDate, DateType(31, 1, 127));
    EXPECT_EQ(centsOf(l.totAmtDue), owed) << "the withheld taxes and the company's";
    const int16_t bank = l.bankAccnt;
    EXPECT_EQ(bank, payBank) << "the checks are drawn on the account the paychecks were";
    // Pay All: every row has its agency.
    for (const PayLiabItem& r : l.rows)
        EXPECT_GT(r.vendor, 0) << r.payItem;
    click(due, kPayLiabPayAllObj);
    failShown();
    EXPECT_EQ(centsOf(l.totAmtPaid), owed);
    click(due, kOKButtonID);
    failShown();
    EXPECT_EQ(PayLiabWindow(), nullptr);
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) || ' ' || printf('%.2f', TOTAL(ZAMOUNT)) "
                              "FROM ZTARGS WHERE ZVIEW = 21 AND ZISSOURCE = 0;")),
        QStringLiteral("2 ") + QString::number(double(owed) / 100, 'f', 2))
        << "one check per agency, paying what was owed";

    EXPECT_EQ(liabilityReportTotal(), 0) << "the liabilities report once paid";
    // The checking account, as the file holds it, down by the net pay and the liability checks.
    const int64_t net = grossTotal + withheldTotal;
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT printf('%.2f', TOTAL(t.ZAMOUNT)) FROM ZTARGS t JOIN ZACCOUNTS a ON "
                              "a.Z_PK = t.ZACCNTMO WHERE a.ZRECNUM = %1;")
                   .arg(bank)),
        QString::number(-double(net + owed) / 100, 'f', 2));
    BalType ending;
    EdListGetEndingBal(ending, gpAccntList(), bank, false);
    EXPECT_EQ(centsOf(ending), -(net + owed));

    // Reports > Employees & Payroll > Payroll Summary: gross, net and the company's taxes.
    QAction* payrollSummary = walk::menuAction(program.mainWindow(), QStringLiteral("command506"));
    ASSERT_TRUE(payrollSummary && payrollSummary->isEnabled());
    payrollSummary->trigger();
    turn();
    TFWindowRef report = nullptr;
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
            report = w;
    auto* summary = report ? static_cast<ReportDefType*>(WinGetRefCon(report)) : nullptr;
    ASSERT_TRUE(summary);
    const NodeTreeType& rows = *summary->rowTree;
    const auto total = [&](int16_t kind) {
        const int32_t node = FindNodeInAxis(&rows, kind);
        return node < 0 ? -1 : centsOf(GetBalFromArray(summary, node, 0, 2));
    };
    EXPECT_EQ(total(kPayNodeGross), grossTotal);
    EXPECT_EQ(total(kPayNodeNetPay), grossTotal + withheldTotal);
    EXPECT_LT(total(kPayNodeNetPay), total(kPayNodeGross));
    EXPECT_EQ(total(kPayNodeCompany), companyTotal);
    WinClose(report);
    turn();

    // Employees > Process W-2s: the year's W-2s, each reviewed; boxes 1 to 6 carry the wages and taxes.
    // A W-2 counts as reviewed once its review warns of nothing: the employer's number was given in the
    // interview.
    EXPECT_EQ(PrefGetPref()->empID(), QStringLiteral("06-1234567"));
    QAction* w2s = walk::menuAction(program.mainWindow(), QStringLiteral("processW2s:"));
    ASSERT_TRUE(w2s && w2s->isEnabled());
    w2s->trigger();
    turn();
    alerts.shown.clear();
    FormWinType* process = ProcessW2Window();
    ASSERT_TRUE(process);
    SProcessW2& rowsW2 = *ProcessW2Current();
    EXPECT_EQ(rowsW2.year, 2027);
    ASSERT_EQ(rowsW2.rows.size(), 2u);
    click(process, kProcessW2MarkAllObj);
    std::map<int16_t, std::vector<QString>> boxes;
    bool reviewed = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        FormWinType* r = ReviewW2Window();
        auto* widget = r ? qobject_cast<QWidget*>(FormWinGetWindow(r)) : nullptr;
        if (reviewed || !widget || !widget->isVisible())
            return;
        reviewed = true;
        poll.stop();
        for (int n = 0; n < 2; ++n) {
            std::vector<QString>& shown = boxes[ReviewW2Current()->Employee()];
            for (int16_t box = 0; box < 6; ++box)
                shown.push_back(FormWinGetObjTitle(r, int16_t(kReviewW2Box0 + box)));
            click(r, n == 0 ? kReviewW2Next : kOKButtonID);
        }
    });
    poll.start();
    click(process, kProcessW2ReviewObj);
    poll.stop();
    turn();
    failShown();
    ASSERT_TRUE(reviewed);
    const auto money = [](int64_t cents) { return Money2NSString(PayFromCents(cents), 0); };
    for (const Expected& e : expected)
        EXPECT_EQ(boxes[e.employee], (std::vector<QString>{money(e.gross), money(-e.fwh), money(e.gross),
                                                           money(-e.ss), money(e.gross), money(-e.medicare)}))
            << e.employee;
    for (const ProcessW2Table& row : rowsW2.rows)
        EXPECT_TRUE(row.isReviewed) << row.emp << " shows in the Reviewed column";
    FormWinAbort(process);
    turn();
}

// The state items made from the table show its wage limits in their editor, and the Payroll Item List
// shows their names whole; the employee's state settings ask for allowances only where the lived state's
// law reads them (Connecticut's reads its withholding code instead).
TEST_F(PayrollRunProgramTest, TheStateItemsShowTheTablesLimitsAndTheirNamesWhole) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    std::map<QString, bool> allowancesAsked;
    const int16_t bob = employee("Bob", "Diaz", "123-45-6789", [&](QWidget& w) {
        earning(w, 0, QStringLiteral("Hourly Wage"), QStringLiteral("20.00"));
        auto* lived = control<QComboBox>(w, "stateLived");
        for (const QString& state : {QStringLiteral("IL"), QStringLiteral("MD"), QStringLiteral("CT")}) {
            choose(lived, state);
            allowancesAsked[state] = control<QLineEdit>(w, "stateAllowances")->isVisible();
        }
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("A"));
        choose(control<QComboBox>(w, "stateWorked"), QStringLiteral("MD"));
    });
    ASSERT_GT(bob, 0);
    EXPECT_EQ(allowancesAsked, (std::map<QString, bool>{{QStringLiteral("CT"), false},
                                                        {QStringLiteral("IL"), true},
                                                        {QStringLiteral("MD"), false}}));

    constexpr int16_t kMaryland = 21;
    for (const auto& [state, limit] :
         {std::pair{kConnecticut, QStringLiteral("15,500.00")}, {kMaryland, QStringLiteral("8,500.00")}}) {
        const int16_t sui = FindStatePayItem(kPayKindSUI, state, 1);
        ASSERT_GT(sui, 0) << state;
        QString shown;
        editPayItem(sui, [&](FormWinType* form) {
            QLineEdit* line = testsupport::LineEditOf(PayItemWindowObj(form, payobj::kLimit));
            ASSERT_TRUE(line);
            shown = line->text();
            if (const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
                !dir.isEmpty() && state == kMaryland) {
                QDir().mkpath(dir);
                QTest::qWait(200);
                EXPECT_TRUE(
                    testsupport::SaveScreenshot(qobject_cast<QWidget*>(FormWinGetWindow(form)), {},
                                                dir + QStringLiteral("/unemployment-item-limit.png")));
            }
            // Its rate, which a new company's item has not been given yet.
            typeItemField(form, payobj::kAmount, QStringLiteral("3%"));
        });
        EXPECT_EQ(shown, limit) << state;
    }

    // Lists > Payroll Item List: each name in the first column whole.
    auto* w =
        centers::FindListWindow<centers::PayItemListWindowController>(TFCompanyFileDoc::currentCompanyDoc());
    ASSERT_TRUE(w);
    QTreeView* outline = w->outline();
    ASSERT_TRUE(outline);
    QAbstractItemModel* model = outline->model();
    ASSERT_GT(model->rowCount(), 0);
    const QFontMetrics metrics(outline->font());
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString name = model->index(r, 0).data().toString();
        EXPECT_LE(metrics.horizontalAdvance(name), outline->visualRect(model->index(r, 0)).width())
            << name.toStdString();
        EXPECT_TRUE(name.endsWith(QLatin1Char(')')) || !name.contains(QLatin1String("(sampl")))
            << name.toStdString();
    }
    if (const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        QTest::qWait(200);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/payroll-item-list.png")));
    }
}

// OK on the Payroll Taxes question with a row left blank is refused, the message naming the row and the
// keyboard put in its field: the federal agency, the state's agency, a state's rate of 0; the rate shows
// its unit. Answered whole, the paycheck is made.
TEST_F(PayrollRunProgramTest, APayrollTaxesRowLeftBlankIsRefusedByName) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t ann = employee("Ann", "Lee", "123-45-6789", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("A"));
    });
    ASSERT_GT(ann, 0);
    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    QStringList said;
    std::vector<int16_t> focused;
    QString rateTitle;
    // What the last OK said, and where it left the keyboard.
    const auto refused = [&](FormWinType* form) {
        for (const AlertRequest& shown : alerts.shown)
            said << shown.informativeText;
        alerts.shown.clear();
        focused.push_back(FormWinGetCurObj(form));
    };
    EXPECT_EQ(
        answering(
            [&] { click(pay, kPayEmpCreateObj); }, taxQuestion,
            [&](FormWinType* form) {
                rateTitle = FormWinGetObjTitle(form, 30474);
                click(form, kOKButtonID);
                refused(form);
                answerTaxes(form, {{0, QStringLiteral("Internal Revenue Service"), QString()}},
                            "payroll-taxes-blank.png");
                refused(form);
                answerTaxes(form,
                            {{1, QStringLiteral("Connecticut Department of Revenue"), QStringLiteral("0")}},
                            "payroll-taxes-zero-rate.png");
                refused(form);
                answerTaxes(form, {{1, QString(), QStringLiteral("2.5%")}}, "payroll-taxes-answered.png");
            }),
        1);
    failShown();
    EXPECT_TRUE(rateTitle.contains(QLatin1String("%"))) << rateTitle.toStdString();
    ASSERT_EQ(said.size(), 3) << said.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(said[0].startsWith(QLatin1String("Federal taxes:"))) << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith(QLatin1String("CT taxes:"))) << said[1].toStdString();
    EXPECT_TRUE(said[2].startsWith(QLatin1String("The unemployment rate for CT ")))
        << "a rate of 0 is refused, saying whose: " << said[2].toStdString();
    EXPECT_EQ(focused, (std::vector<int16_t>{kPayTaxFirstAgency, int16_t(kPayTaxFirstAgency + 1),
                                             int16_t(kPayTaxFirstRate + 1)}));
    EXPECT_EQ(PayEmployeeCurrent()->numChecked, 0) << "the paycheck was made";
    const int16_t sui = FindStatePayItem(kPayKindSUI, kConnecticut, 1);
    EXPECT_GT(gpPayItemList()->Entry(FindSpecialPayItem(5))->taxAuthority, 0);
    EXPECT_GT(gpPayItemList()->Entry(sui)->taxAuthority, 0);
    EXPECT_EQ(gpPayItemList()->Entry(sui)->defaultAmount, QntyCreate(kBalPositive, 2, 50000, true));
}

// Agencies taken off the items after the first payroll are asked for by Pay Liabilities, all groups at
// once, each row offering the agency its group's other items have; cancelled from a row's mark, nothing
// more is said; Pay All then pays every row and OK writes one liability check per agency.
TEST_F(PayrollRunProgramTest, PayAllAsksOnceForTheAgenciesTheTaxesLack) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t ann = employee("Ann", "Lee", "123-45-6789", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
        choose(control<QComboBox>(w, "fedFilingStatus"), QStringLiteral("Single"));
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("A"));
    });
    ASSERT_GT(ann, 0);
    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    EXPECT_EQ(createPaychecks(pay), 0);
    failShown();
    EXPECT_EQ(PayEmployeeCurrent()->numChecked, 0) << "the paycheck was made";
    FormWinAbort(pay);
    turn();
    const int16_t fwh = FindSpecialPayItem(5), swh = FindStatePayItem(kPayKindStateTax, kConnecticut, 3);
    const QString irsName = QStringLiteral("Internal Revenue Service"),
                  ctName = QStringLiteral("CT Department of Revenue");
    const int16_t irs = nameOf(irsName, kNameVendor), ct = nameOf(ctName, kNameVendor);
    ASSERT_TRUE(irs > 0 && ct > 0) << "the agencies given at the first payroll";
    for (int16_t item : {fwh, swh})
        editPayItem(item, [](FormWinType* form) {
            QLineEdit* line = testsupport::LineEditOf(PayItemWindowObj(form, kAgencyField));
            ASSERT_TRUE(line);
            PayItemSelectObj(form, kAgencyField);
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Backspace);
            QTest::keyClick(line, Qt::Key_Tab);
            turn();
        });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(gpPayItemList()->Entry(fwh)->taxAuthority, 0);
    EXPECT_EQ(gpPayItemList()->Entry(swh)->taxAuthority, 0);
    // Past the first payroll, Pay Employees asks no more for the agencies: their taxes are paid later.
    pay = openPayEmployees();
    ASSERT_TRUE(pay);
    // The run is dated at the end of the next period: nothing asks whether it was paid already.
    EXPECT_EQ(answering([&] { click(pay, kPayEmpCreateObj); }, taxQuestion,
                        [](FormWinType* f) { click(f, kCancelButtonID); }),
              0);
    failShown();
    EXPECT_EQ(PayEmployeeCurrent()->numChecked, 0) << "the second paycheck was made";
    FormWinAbort(pay);
    turn();

    FormWinType* due = openPayLiabilities();
    ASSERT_TRUE(due);
    PayLiab& l = *PayLiabCurrent();
    ASSERT_FALSE(l.rows.empty());
    // Cancelled from the mark of the row of the federal withholding: no second question, no warning.
    size_t fwhRow = l.rows.size();
    for (size_t k = 0; k < l.rows.size(); ++k)
        if (l.rows[k].payItem == fwh)
            fwhRow = k;
    ASSERT_LT(fwhRow, l.rows.size());
    EXPECT_EQ(answering([&] { clickMark(gridOf(due, kPayLiabGridObj), int32_t(fwhRow)); }, taxQuestion,
                        [](FormWinType* f) { click(f, kCancelButtonID); }),
              1);
    failShown();
    EXPECT_FALSE(l.rows[fwhRow].paid);
    // Cancelled from Pay All, the same.
    EXPECT_EQ(answering([&] { click(due, kPayLiabPayAllObj); }, taxQuestion,
                        [](FormWinType* f) { click(f, kCancelButtonID); }),
              1);
    failShown();
    EXPECT_EQ(centsOf(l.totAmtPaid), 0);
    QString rows;
    QStringList offered;
    EXPECT_EQ(answering([&] { click(due, kPayLiabPayAllObj); }, taxQuestion,
                        [&](FormWinType* form) {
                            rows = FormWinGetObjTitle(form, kPayTaxFirstLabel) + QLatin1Char(',') +
                                   FormWinGetObjTitle(form, kPayTaxFirstLabel + 1);
                            for (int16_t row : {0, 1})
                                offered << testsupport::LineEditOf(
                                               FormWinGetObj(form, int16_t(kPayTaxFirstAgency + row)))
                                               ->text();
                            click(form, kOKButtonID);
                            // Refused, the question is not left open over the test.
                            if (!alerts.shown.empty())
                                click(form, kCancelButtonID);
                        }),
              1);
    failShown();
    EXPECT_EQ(rows, QStringLiteral("Federal taxes,CT taxes"));
    EXPECT_EQ(offered, (QStringList{irsName, ctName})) << "each group's known agency is offered";
    for (const PayLiabItem& r : l.rows) {
        EXPECT_EQ(r.vendor, PayTaxAgencyGroup(r.payItem) == 0 ? irs : ct) << r.payItem;
        EXPECT_TRUE(r.paid) << r.payItem;
    }
    EXPECT_EQ(centsOf(l.totAmtPaid), centsOf(l.totAmtDue));
    click(due, kOKButtonID);
    failShown();
    EXPECT_EQ(PayLiabWindow(), nullptr);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS WHERE ZVIEW = 21;")),
              QStringLiteral("2"))
        << "one check per agency";
}

} // namespace

// A paycheck whose lines an older build left with no account: File > Rebuild Company Data gives each line
// the account its payroll item names for the line's role (a wage and a company tax their expense account,
// a withholding and a company tax's share owed their liability account), before any Uncategorized
// account, and says which transaction's lines it moved.
TEST_F(PayrollRunProgramTest, ARebuildGivesAPaychecksLinesTheAccountsTheirPayrollItemsName) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t ann = employee("Ann", "Lee", "123-45-6789", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
        choose(control<QComboBox>(w, "fedFilingStatus"), QStringLiteral("Single"));
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("A"));
    });
    ASSERT_GT(ann, 0);
    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    EXPECT_EQ(createPaychecks(pay), 0);
    failShown();
    ASSERT_EQ(PayEmployeeCurrent()->rows.size(), 1u);
    const int32_t paycheck = PayEmployeeCurrent()->rows[0].lastCheck;
    ASSERT_GT(paycheck, 0);
    FormWinAbort(pay);
    turn();
    const QString path = TFCompanyFileDoc::currentCompanyDoc()->fileURL();
    const auto sqlite3 = [&path](const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QString ofPaycheck =
        QStringLiteral("FROM ZTARGS t JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO WHERE "
                       "m.ZRECNUM = %1 AND t.ZISSOURCE = 0 AND ifnull(t.ZPAYITEM, 0) <> 0")
            .arg(paycheck);
    const QString accounts =
        QStringLiteral("SELECT group_concat(t.Z_PK || ':' || ifnull(t.ZACCNTMO, 0) || ':' "
                       "|| ifnull(t.ZMINORPAYITEM, 0), ' ') ") +
        ofPaycheck;
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    const QString before = sqlite3(accounts);
    EXPECT_GT(
        sqlite3(QStringLiteral("SELECT count(*) ") + ofPaycheck + QStringLiteral(" AND t.ZMINORPAYITEM = 1"))
            .toInt(),
        0)
        << "a company tax's share owed";
    EXPECT_GE(before.count(u' '), 3) << before.toStdString();
    EXPECT_FALSE(before.contains(QStringLiteral(":0:"))) << "every line has its account";
    const QString number =
        sqlite3(QStringLiteral("SELECT ZTRANSNUM FROM ZMASTERS WHERE ZRECNUM = %1").arg(paycheck));
    // As an older build left them.
    sqlite3(QStringLiteral("UPDATE ZTARGS SET ZACCNTMO = NULL WHERE Z_PK IN (SELECT t.Z_PK ") + ofPaycheck +
            u')');
    ASSERT_TRUE(sqlite3(accounts).contains(QStringLiteral(":0:")));
    program.delegate().applicationOpenFile(path);
    for (int i = 0; i < 4; ++i)
        turn();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    alerts.shown.clear();
    programtest::rebuildFromTheMenu(program.mainWindow(), alerts);
    QString said;
    for (const QString& shown : takeShown())
        if (shown.contains(GetIndNSString(5100, 22)))
            said = shown;
    EXPECT_EQ(sqlite3(accounts), before);
    EXPECT_TRUE(said.contains(QStringLiteral("of 1 transaction (number %1)").arg(number)))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Payroll Expenses")) &&
                said.contains(QStringLiteral("Payroll Liabilities")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Uncategorized"))) << said.toStdString();
}
