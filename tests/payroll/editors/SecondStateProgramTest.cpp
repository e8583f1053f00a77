// A company of one state paying an employee who works and lives in another, through the program's own
// start-up with its clock held on a Friday in 2027: a Maryland company made through the new-company
// interview, an employee in Maryland and one in Connecticut entered in the Employee List, both paid
// through Pay Employees, and Pay All in Pay Liabilities paying each state's agency. Every state tax is
// worked out below from the shipped table's 2027 figures, written out here.

#include "../PayrollProgramSteps.h"

#include "../../program/ProgramWalk.h"
#include "../../support/Screenshot.h"

#include "app/document/WinGlue.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/editors/CompanyPayroll.h"
#include "payroll/editors/PayTaxSetupForm.h"
#include "payroll/editors/PayrollReports.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "payroll/paychecks/PayEmployees.h"
#include "payroll/paychecks/PayLiabilities.h"
#include "payroll/paychecks/PayTaxSetup.h"
#include "payroll/tax/PayMath.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportDef.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRipple.h"
#include "transactions/engine/TransType.h"

#include <QCheckBox>
#include <QLabel>

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

using programtest::turn;

constexpr int16_t kConnecticut = 7, kMaryland = 21, kNewYork = 35;

using payrolltest::centsOf;

// Cents of an amount at a rate in hundredths of a percent, to the nearest cent.
int64_t atRate(int64_t cents, int64_t basisPoints) {
    return int64_t(std::llround(double(cents) * double(basisPoints) / 10000.0));
}

// A yearly tax shared over the paychecks of the year, to the nearest cent.
int64_t perPaycheck(int64_t yearly, int64_t periods) {
    return int64_t(std::llround(double(yearly) / double(periods)));
}

int64_t wholeDollars(int64_t cents) {
    return int64_t(std::llround(double(cents) / 100.0)) * 100;
}

class SecondStateProgramTest : public payrolltest::PayrollProgramSteps {
protected:
    void TearDown() override { stopProgram({PayEmployeeWindow(), PayLiabWindow()}); }

    // Employees > Pay Employees past the first payroll's notice, every employee marked, no review.
    FormWinType* openPayEmployees() {
        QAction* command = walk::menuAction(program.mainWindow(), QStringLiteral("payEmployees:"));
        EXPECT_TRUE(command && command->isEnabled());
        if (!command)
            return nullptr;
        // The first payroll's notice goes on.
        answering([&] { command->trigger(); }, firstModal,
                  [](FormWinType* notice) { click(notice, kOKButtonID); });
        FormWinType* pay = PayEmployeeWindow();
        if (pay) {
            click(pay, kPayEmpNoReviewObj);
            click(pay, kPayEmpMarkAllObj);
        }
        return pay;
    }
    static int32_t lastCheckOf(int16_t employee) {
        for (const PayEmployeeTable& r : PayEmployeeCurrent()->rows)
            if (r.emp == employee)
                return r.lastCheck;
        return 0;
    }
    // The text of the label of the row that holds the field.
    static QString labelOf(QWidget& w, const char* field) {
        auto* target = w.findChild<QWidget*>(QLatin1String(field));
        for (QLabel* label : w.findChildren<QLabel*>())
            if (target && label->buddy() == target)
                return label->text();
        return QString();
    }
    // File > Close Company, then the company opened again from the start window's list of files, as a
    // user comes back to it another day.
    void reopenCompany() {
        const QString file = TFCompanyFileDoc::currentCompanyDoc()->fileURL();
        TheStartWindow().closeTheDispatchWindow();
        QueryCloseSystem(false, false, false);
        turn();
        ASSERT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
        DispatchWindowController& start = TheStartWindow();
        start.refresh();
        start.showDispatcherOrOtherWindow();
        turn();
        ASSERT_TRUE(start.isVisible());
        start.outline()->setCurrentIndex(start.indexOfFile(file));
        ASSERT_TRUE(start.openButton()->isEnabled());
        start.openButton()->click();
        for (int i = 0; i < 4; ++i)
            turn();
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    }
    // Employees > Pay Employees with each paycheck reviewed and the employees given marked.
    FormWinType* openPayEmployeesReviewed(std::initializer_list<int16_t> marked) {
        QAction* command = walk::menuAction(program.mainWindow(), QStringLiteral("payEmployees:"));
        EXPECT_TRUE(command && command->isEnabled());
        if (!command)
            return nullptr;
        answering([&] { command->trigger(); }, firstModal,
                  [](FormWinType* notice) { click(notice, kOKButtonID); });
        FormWinType* pay = PayEmployeeWindow();
        if (!pay)
            return nullptr;
        click(pay, kPayEmpReviewObj);
        const std::vector<PayEmployeeTable>& rows = PayEmployeeCurrent()->rows;
        for (int16_t employee : marked)
            for (size_t row = 0; row < rows.size(); ++row)
                if (rows[row].emp == employee && !rows[row].isChecked)
                    tick(pay, int32_t(row));
        return pay;
    }
    // A click on the row's mark in Pay Employees' grid.
    static void tick(FormWinType* form, int32_t row) {
        PeloraTable* g = gridOf(form, kPayEmpListObj);
        ASSERT_TRUE(g);
        std::optional<QPointF> at;
        for (double y = g->bodyRect.top() + 1; !at && y < g->bodyRect.bottom(); y += 2)
            for (double x = g->bodyRect.left() + 1; !at && x < g->bodyRect.right(); x += 2)
                if (TablePoint2Column(g, {x, y}) == kPayEmpMarkCol && ListPointToItem(*g, {x, y}) == row)
                    at = QPointF(x + 3, y + 3);
        ASSERT_TRUE(at) << "row " << row;
        FormEvent click;
        click.location = *at;
        ASSERT_TRUE(TableClick(g, &click));
        turn();
    }
    // The Payroll Taxes question: each row's agency ("<state> Department of Revenue") and the rate the
    // state is given in `rates`.
    void answerAgenciesAndRates(FormWinType* form, const std::map<QString, QString>& rates) {
        std::vector<std::tuple<int16_t, QString, QString>> rows;
        for (int16_t row = 0; row < kPayTaxRows; ++row) {
            const QString label = FormWinGetObjTitle(form, int16_t(kPayTaxFirstLabel + row));
            if (label.isEmpty())
                continue;
            const QString state = label.section(QLatin1Char(' '), 0, 0);
            const auto rate = rates.find(state);
            rows.emplace_back(row,
                              row == 0 ? QStringLiteral("Internal Revenue Service")
                                       : state + QStringLiteral(" Department of Revenue"),
                              rate == rates.end() ? QString() : rate->second);
        }
        answerTaxes(form, rows, "payroll-taxes-two-states.png");
    }
    // Reports > Employees & Payroll > Payroll Summary: the report's total of the row kind.
    std::map<int16_t, int64_t> payrollSummary(std::initializer_list<int16_t> kinds) {
        std::map<int16_t, int64_t> out;
        QAction* command = walk::menuAction(program.mainWindow(), QStringLiteral("command506"));
        EXPECT_TRUE(command && command->isEnabled());
        if (!command)
            return out;
        command->trigger();
        turn();
        TFWindowRef report = nullptr;
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                report = w;
        auto* summary = report ? static_cast<ReportDefType*>(WinGetRefCon(report)) : nullptr;
        EXPECT_TRUE(summary);
        if (!summary)
            return out;
        for (int16_t kind : kinds) {
            const int32_t node = FindNodeInAxis(summary->rowTree.get(), kind);
            out[kind] = node < 0 ? -1 : centsOf(GetBalFromArray(summary, node, 0, 2));
        }
        WinClose(report);
        turn();
        return out;
    }
    static void picture(QWidget& w, const char* file) {
        const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(200);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(w.window(), {}, folder + QLatin1Char('/') + QLatin1String(file)));
    }

    // A payroll item written as a file written before may hold it, past the item editor's checks.
    static void writeItem(int16_t item, const PayItemType& r) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        ASSERT_EQ(EdListWriteElement(c.get(), gpPayItemList(), 0, item, r), item);
        ASSERT_TRUE(c->endTransaction(true));
    }

    // The accounts the item's lines of the paycheck are posted to, as stored.
    static std::vector<int16_t> accountsOfLines(int32_t paycheck, int16_t item) {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        TransType t;
        EXPECT_EQ(ReadTrans(*fresh, uint32_t(paycheck), t, false), 1);
        std::vector<int16_t> out;
        for (int16_t k = 1; k <= t.lastTarg; ++k)
            if (t.targs[size_t(k)].payItem == item)
                out.push_back(t.targs[size_t(k)].accnt);
        return out;
    }
    // The account's balance as the company file holds it, in cents.
    static int64_t balanceOf(int16_t account) {
        Accnt a;
        auto fresh = EdListCurrentStore()->newEditConnection();
        EXPECT_TRUE(fresh->readRecord(*gpAccntList(), account, a));
        return a.endingBal ? centsOf(a.endingBal->bal()) : 0;
    }
    static QString accountName(int16_t account) { return EdListItemToNSString(gpAccntList(), account); }
    // The company's payroll expense (12) or liability (11) account.
    static int16_t payrollAccount(uint8_t kind) {
        return int16_t(FindSpecialAccnt(TFCompanyFileDoc::currentCompanyDoc()->connection(), kind, false));
    }
    // The item's posted lines moved to no account, their amounts out of their account's balance, as a
    // build before this one did when the item's account was cleared.
    static void strandLines(int16_t item) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        store::TFCoreDataAccess* access = EdListStoreAccess(c.get());
        ASSERT_TRUE(access);
        DatabaseDBKeyWithRecNum cursor(*access, QStringLiteral("targs"));
        cursor.predicates << store::Predicate::format(QStringLiteral("payItem == %d"), {int(item)});
        std::vector<uint32_t> lines;
        while (cursor.Step() == 0)
            lines.push_back(cursor.GetRecNum());
        ASSERT_FALSE(lines.empty());
        for (uint32_t recNum : lines) {
            TargChange change(*access, recNum);
            RippleTarg(*access, change.after, false);
            change.after.accnt = 0;
            ASSERT_TRUE(change.Save(*access));
        }
        ASSERT_TRUE(c->endTransaction(true));
    }
    // Employees > Pay Employees, every employee paid without review: the employee's paycheck.
    int32_t payEveryone(int16_t employee) {
        FormWinType* pay = openPayEmployees();
        EXPECT_TRUE(pay);
        if (!pay)
            return 0;
        answering([&] { click(pay, kPayEmpCreateObj); }, taxQuestion,
                  [&](FormWinType* form) {
                      answerAgenciesAndRates(form, {{QStringLiteral("CT"), QStringLiteral("3.4%")},
                                                    {QStringLiteral("MD"), QStringLiteral("2.5%")}});
                  });
        failShown();
        EXPECT_EQ(PayEmployeeCurrent()->numChecked, 0) << "every paycheck made";
        const int32_t check = lastCheckOf(employee);
        FormWinAbort(pay);
        turn();
        return check;
    }
    // Employees > Employee List, the employee's row double-clicked, `fill` on its Payroll Info tab, Save.
    void resaveEmployee(const QString& name, const std::function<void(QWidget&)>& fill) {
        QAction* list = program.mainWindow().menuBar()->findChild<QAction*>(QStringLiteral("command125"));
        ASSERT_TRUE(list) << "Employees > Employee List";
        list->trigger();
        turn();
        auto* employees = centers::FindListWindow<centers::NameListWindowController>(
            TFCompanyFileDoc::currentCompanyDoc(), [](const centers::NameListWindowController& n) {
                return n.kind() == centers::NameListKind::Employees;
            });
        ASSERT_TRUE(employees);
        QAbstractItemModel* model = employees->outline()->model();
        QModelIndex row;
        for (int r = 0; r < model->rowCount() && !row.isValid(); ++r)
            if (model->index(r, 0).data().toString().contains(name))
                row = model->index(r, 0);
        ASSERT_TRUE(row.isValid()) << name.toStdString();
        employees->widget()->activateWindow();
        employees->outline()->scrollTo(row);
        const QPoint at = employees->outline()->visualRect(row).center();
        QTest::mouseClick(employees->outline()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(employees->outline()->viewport(), Qt::LeftButton, {}, at);
        turn();
        entries::NameEditWindow* w = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* n = dynamic_cast<entries::NameEditWindow*>(widget); n && n->isVisible())
                w = n;
        ASSERT_TRUE(w) << name.toStdString() << "'s window";
        ASSERT_TRUE(w->selectTab(QStringLiteral("Payroll Info")));
        turn();
        fill(*w);
        auto* save = control<QAbstractButton>(*w, "save");
        ASSERT_TRUE(save);
        QTest::mouseClick(save, Qt::LeftButton);
        turn();
        failShown();
    }

    // Cory in the Employee List: 39,000.00 a year biweekly, single with 1 allowance, working and living
    // in Connecticut with its withholding code A.
    static void fillCory(QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("39,000.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Biweekly"));
        choose(control<QComboBox>(w, "fedFilingStatus"), QStringLiteral("Single"));
        type(control<QLineEdit>(w, "fedAllowances"), QStringLiteral("1"));
        choose(control<QComboBox>(w, "stateWorked"), QStringLiteral("CT"));
        choose(control<QComboBox>(w, "stateLived"), QStringLiteral("CT"));
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("A"));
    }

    // The three reviewed payrolls: what the reviews showed and the paychecks they made, by employee, and
    // the paychecks worked by hand (the lines by item, and the items the company pays).
    struct ReviewedPayrolls {
        int16_t cory = 0, ivy = 0, illinois = 0;
        std::map<int16_t, std::vector<int64_t>> previewNet;
        std::vector<int32_t> corysChecks, ivysChecks;
        std::optional<int64_t> ivysYearToDate;
        int asked = 0;
        std::map<int16_t, int64_t> corys;
        std::vector<std::map<int16_t, int64_t>> ivys;
        std::set<int16_t> companyItems;
        int64_t corysGross = 3900000 / 26;
    } reviewed;

    // The company made through the interview and opened again, then Cory and Ivy saved in the Employee
    // List; each employee's states are among the company's payroll states.
    void saveCoryAndIvy() {
        makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
        ASSERT_FALSE(HasFatalFailure());
        failShown();
        reviewed.illinois = PayrollStateOfPostalCode(QStringLiteral("IL"));
        ASSERT_GT(reviewed.illinois, 0);
        reopenCompany();
        ASSERT_FALSE(HasFatalFailure());
        failShown();
        reviewed.cory = employee("Cory", "Dale", "123-45-6791", fillCory);
        reviewed.ivy = employee("Ivy", "Moss", "123-45-6792", [](QWidget& w) {
            earning(w, 0, QStringLiteral("Hourly Wage"), QStringLiteral("20.00"));
            choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Weekly"));
            choose(control<QComboBox>(w, "fedFilingStatus"), QStringLiteral("Married"));
            type(control<QLineEdit>(w, "fedAllowances"), QStringLiteral("2"));
            choose(control<QComboBox>(w, "stateLived"), QStringLiteral("IL"));
            type(control<QLineEdit>(w, "stateAllowances"), QStringLiteral("2"));
        });
        ASSERT_TRUE(reviewed.cory > 0 && reviewed.ivy > 0);
        std::set<int16_t> states;
        for (const StateInfoType& s : PrefGetPref()->stateInfo())
            states.insert(s.state);
        for (int16_t state : {kMaryland, kConnecticut, reviewed.illinois})
            EXPECT_TRUE(states.count(state)) << state;
    }

    // A payroll of the day for the employees marked: each paycheck reviewed, Ivy's hours typed there,
    // then Create; the first asks each agency and the rates.
    void reviewedPayroll(QDate day, std::initializer_list<int16_t> marked,
                         const std::vector<QString>& ivysHours) {
        programtest::HoldClock(QDateTime(day, QTime(0, 0), QTimeZone::utc()));
        FormWinType* pay = openPayEmployeesReviewed(marked);
        ASSERT_TRUE(pay);
        ASSERT_EQ(PayEmployeeCurrent()->numChecked, int16_t(marked.size()));
        size_t ivysRun = 0;
        answering([&] { click(pay, kPayEmpCreateObj); },
                  [] { return taxQuestion() ? taxQuestion() : ReviewPaycheckWindow(); },
                  [&](FormWinType* form) {
                      if (form == taxQuestion()) {
                          ++reviewed.asked;
                          answerAgenciesAndRates(form, {{QStringLiteral("CT"), QStringLiteral("3.4%")},
                                                        {QStringLiteral("MD"), QStringLiteral("2.5%")}});
                          return;
                      }
                      ReviewPaycheck& r = *ReviewPaycheckCurrent();
                      const int16_t who = r.pPaidEmp->CurEmp();
                      if (who == reviewed.ivy) {
                          ASSERT_LT(ivysRun, ivysHours.size());
                          typeCell(gridOf(form, kReviewEarnings), 0, 2, ivysHours[ivysRun++]);
                          if (!reviewed.previewNet[reviewed.ivy].empty())
                              r.pPaidEmp->taxItems.ForEach([&](CCalcPayItem& item) {
                                  if (item.CurItem() ==
                                      FindStatePayItem(kPayKindStateTax, reviewed.illinois, 3))
                                      reviewed.ivysYearToDate = centsOf(item.ytdAmount);
                              });
                      }
                      reviewed.previewNet[who].push_back(centsOf(r.netCheck));
                      click(form, kOKButtonID);
                  });
        failShown();
        EXPECT_EQ(PayEmployeeCurrent()->numChecked, 0)
            << "every paycheck of " << day.toString().toStdString();
        for (int16_t employee : marked)
            (employee == reviewed.cory ? reviewed.corysChecks : reviewed.ivysChecks)
                .push_back(lastCheckOf(employee));
        FormWinAbort(pay);
        turn();
    }

    // By hand from the table's 2027 figures. Social security 6%, Medicare 1.5%, FUTA 5% under 8,000.00.
    //   Cory, 1,500.00 biweekly, single, 1 allowance: 39,000.00 less 4,200.00 is 34,800.00; 10% of the
    //   24,300.00 above 10,500.00 is 2,430.00, 93.46 a paycheck, rounded to 93.00. Connecticut code A:
    //   39,000.00 less 12,500.00 is 26,500.00; 3% of 20,000.00 (600.00), 5% of 6,500.00 (325.00) and
    //   100.00 make 1,025.00, 39.42 a paycheck. Disability 0.5% from him and 0.3% from the company;
    //   Connecticut unemployment the company's 3.4% under 15,500.00.
    //   Ivy, 20.00 an hour weekly, married, 2 allowances: 41,600.00 a year for 40 hours, less 8,400.00
    //   is 33,200.00, 10% of the 12,200.00 above 21,000.00 is 1,220.00, 23.46 a week, rounded to 23.00;
    //   for 45 hours 46,800.00, 10% of 17,400.00, 33.46, rounded to 33.00. Illinois: the week's wages less
    //   2 allowances of 1,000.00 a year over 52 weeks (38.46), at 4.25%. Maryland unemployment the
    //   company's 2.5% under 8,500.00; no Maryland withholding for a resident of Illinois.
    void workByHand() {
        const int16_t hourly = FindHourlyPayItem(1), fwh = FindSpecialPayItem(5);
        const int16_t salary = FindSpecialPayItem(7), ssEe = FindSpecialPayItem(4),
                      ssCo = FindSpecialPayItem(2), mcEe = FindSpecialPayItem(3),
                      mcCo = FindSpecialPayItem(1), futa = FindSpecialPayItem(6);
        const int16_t ctSwh = FindStatePayItem(kPayKindStateTax, kConnecticut, 3),
                      ctSdiEe = FindStatePayItem(kPayKindSDI, kConnecticut, 2),
                      ctSdiCo = FindStatePayItem(kPayKindSDI, kConnecticut, 1),
                      ctSui = FindStatePayItem(kPayKindSUI, kConnecticut, 1),
                      ilSwh = FindStatePayItem(kPayKindStateTax, reviewed.illinois, 3),
                      mdSui = FindStatePayItem(kPayKindSUI, kMaryland, 1);
        ASSERT_TRUE(ctSwh > 0 && ctSdiEe > 0 && ctSdiCo > 0 && ctSui > 0 && ilSwh > 0 && mdSui > 0);
        const int64_t ilShare = perPaycheck(2 * 100000, 52);
        const auto ivysCheck = [&](int64_t gross, int64_t fedTax) {
            return std::map<int16_t, int64_t>{{hourly, gross},
                                              {fwh, -fedTax},
                                              {ssEe, -atRate(gross, 600)},
                                              {mcEe, -atRate(gross, 150)},
                                              {ilSwh, -atRate(gross - ilShare, 425)},
                                              {ssCo, atRate(gross, 600)},
                                              {mcCo, atRate(gross, 150)},
                                              {futa, atRate(gross, 500)},
                                              {mdSui, atRate(gross, 250)}};
        };
        reviewed.corys = {{salary, reviewed.corysGross},
                          {fwh, -wholeDollars(perPaycheck(243000, 26))},
                          {ssEe, -atRate(reviewed.corysGross, 600)},
                          {mcEe, -atRate(reviewed.corysGross, 150)},
                          {ctSwh, -perPaycheck(102500, 26)},
                          {ctSdiEe, -atRate(reviewed.corysGross, 50)},
                          {ssCo, atRate(reviewed.corysGross, 600)},
                          {mcCo, atRate(reviewed.corysGross, 150)},
                          {futa, atRate(reviewed.corysGross, 500)},
                          {ctSdiCo, atRate(reviewed.corysGross, 30)},
                          {ctSui, atRate(reviewed.corysGross, 340)}};
        reviewed.ivys = {ivysCheck(80000, 2300), ivysCheck(90000, 3300)};
        reviewed.companyItems = {ssCo, mcCo, futa, ctSdiCo, ctSui, mdSui};
        EXPECT_EQ(reviewed.corys.at(fwh), -9300);
        EXPECT_EQ(reviewed.corys.at(ctSwh), -3942);
        EXPECT_EQ(reviewed.ivys[0].at(ilSwh), -3237);
        EXPECT_EQ(reviewed.ivys[1].at(ilSwh), -3662);
    }

    // A paycheck as the store holds it: its lines, the company's owed on the liability account, and the
    // check drawn for the net the review showed.
    void checkPaycheck(int32_t paycheck, const std::map<int16_t, int64_t>& expected, int64_t previewed,
                       const char* whose) {
        SCOPED_TRACE(whose);
        ASSERT_GT(paycheck, 0);
        std::map<int16_t, int64_t> lines = payrolltest::paycheckLines(paycheck, false);
        const std::map<int16_t, int64_t> owed = payrolltest::paycheckLines(paycheck, true);
        const int64_t drawn = lines[0];
        lines.erase(0);
        EXPECT_EQ(lines, expected);
        int64_t net = 0;
        for (const auto& [item, amount] : expected) {
            if (!reviewed.companyItems.count(item))
                net += amount;
            else
                EXPECT_EQ(owed.count(item) ? owed.at(item) : 0, -expected.at(item)) << item;
        }
        EXPECT_EQ(drawn, -net);
        EXPECT_EQ(previewed, net) << "the review's net";
    }

    // The Payroll Summary's gross and net of the four paychecks, and what Pay Liabilities says each
    // state's agency is owed.
    void checkSummaryAndLiabilities() {
        const std::map<int16_t, int64_t> summary = payrollSummary({kPayNodeGross, kPayNodeNetPay});
        EXPECT_EQ(summary.at(kPayNodeGross), 2 * reviewed.corysGross + 80000 + 90000);
        EXPECT_EQ(summary.at(kPayNodeNetPay), 2 * 124758 + 68463 + 76288);

        FormWinType* due = openPayLiabilities();
        ASSERT_TRUE(due);
        std::map<int16_t, int64_t> owedByState;
        for (const PayLiabItem& r : PayLiabCurrent()->rows)
            owedByState[PayTaxAgencyGroup(r.payItem)] += std::abs(centsOf(r.amtDue));
        EXPECT_EQ(owedByState[kConnecticut], 2 * (3942 + 750 + 450 + 5100));
        EXPECT_EQ(owedByState[reviewed.illinois], 3237 + 3662);
        EXPECT_EQ(owedByState[kMaryland], 2000 + 2250);
        FormWinAbort(due);
        turn();
    }
};

TEST_F(SecondStateProgramTest, AnEmployeeInAnotherStateIsPaidItsTaxesAndEachStatesAgency) {
    makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    ASSERT_GT(FindStatePayItem(kPayKindStateTax, kMaryland, 3), 0) << "the company's own state";
    for (int16_t kind : {kPayKindStateTax, kPayKindSDI, kPayKindSUI})
        ASSERT_EQ(FindStatePayItem(kind, kConnecticut, 3), 0) << "no Connecticut item before its employee";

    QString mdSetting;
    const int16_t ann = employee("Ann", "Lee", "123-45-6789", [&](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Biweekly"));
        choose(control<QComboBox>(w, "fedFilingStatus"), QStringLiteral("Single"));
        type(control<QLineEdit>(w, "fedAllowances"), QStringLiteral("1"));
        mdSetting = labelOf(w, "stateMisc");
        type(control<QLineEdit>(w, "stateMisc"), QStringLiteral("2.5"));
    });
    QStringList codes;
    bool unemployment = false, disability = false;
    const int16_t bob = employee("Bob", "Diaz", "123-45-6790", [&](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("41,600.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Weekly"));
        choose(control<QComboBox>(w, "fedFilingStatus"), QStringLiteral("Married"));
        type(control<QLineEdit>(w, "fedAllowances"), QStringLiteral("2"));
        choose(control<QComboBox>(w, "stateWorked"), QStringLiteral("CT"));
        choose(control<QComboBox>(w, "stateLived"), QStringLiteral("CT"));
        auto* status = control<QComboBox>(w, "stateFilingStatus");
        for (int k = 0; status && k < status->count(); ++k)
            codes << status->itemText(k);
        choose(status, QStringLiteral("C"));
        EXPECT_EQ(labelOf(w, "stateFilingStatus"), QStringLiteral("Withholding Code"));
        EXPECT_FALSE(control<QLineEdit>(w, "stateMisc")->isVisible()) << "the code is the state's setting";
        unemployment = control<QCheckBox>(w, "subjectSUI")->isChecked();
        disability = control<QCheckBox>(w, "subjectSDI")->isChecked();
        picture(w, "second-state-employee.png");
    });
    ASSERT_TRUE(ann > 0 && bob > 0);
    EXPECT_EQ(mdSetting, QStringLiteral("Local Rate (%)")) << "what Maryland's law reads there";
    EXPECT_EQ(codes, (QStringList{"A", "B", "C", "D", "E"})) << "the codes Connecticut's law reads";
    EXPECT_TRUE(unemployment && disability);

    // Saved, the employee's state has its items, made from the table's laws, and his record names them.
    const int16_t ctSwh = FindStatePayItem(kPayKindStateTax, kConnecticut, 3),
                  ctSdiEe = FindStatePayItem(kPayKindSDI, kConnecticut, 2),
                  ctSdiCo = FindStatePayItem(kPayKindSDI, kConnecticut, 1),
                  ctSui = FindStatePayItem(kPayKindSUI, kConnecticut, 1);
    ASSERT_TRUE(ctSwh > 0 && ctSdiEe > 0 && ctSdiCo > 0 && ctSui > 0);
    {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        TFPEmpType r;
        ASSERT_EQ(TFPReadEmpData(*fresh, r, bob), kEmpDataFound);
        EXPECT_EQ(r.stateSWH, kConnecticut);
        EXPECT_EQ(r.payItemSWH, ctSwh);
        EXPECT_EQ(r.stateSUI, kConnecticut);
        EXPECT_EQ(r.stateSDI, kConnecticut);
        EXPECT_EQ(QString::fromLatin1(r.stateMisc), QStringLiteral("C"));
    }

    // Pay Employees: the Payroll Taxes question asks each state's agency and rate before the paychecks.
    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    QStringList rows;
    EXPECT_EQ(
        answering([&] { click(pay, kPayEmpCreateObj); }, taxQuestion,
                  [&](FormWinType* form) {
                      for (int16_t row = 0; row < 3; ++row)
                          rows << FormWinGetObjTitle(form, int16_t(kPayTaxFirstLabel + row));
                      answerTaxes(
                          form,
                          {{0, QStringLiteral("Internal Revenue Service"), QString()},
                           {1, QStringLiteral("Connecticut Department of Revenue"), QStringLiteral("3%")},
                           {2, QStringLiteral("Comptroller of Maryland"), QStringLiteral("2.5%")}},
                          "payroll-taxes-second-state.png");
                  }),
        1);
    failShown();
    EXPECT_EQ(rows, (QStringList{"Federal taxes", "CT taxes", "MD taxes"}));
    ASSERT_EQ(PayEmployeeCurrent()->numChecked, 0) << "both paychecks made";

    // The state taxes by hand, the table's 2027 figures written out.
    // Maryland withholding: the state's 3% and the local rate of Ann's state setting, 2.5%, of the
    // paycheck's wages, in whole dollars. Maryland unemployment: the company's 2.5% under the
    // 8,500.00 limit.
    const int64_t annGross = 5200000 / 26;
    const int64_t mdSwh = wholeDollars(atRate(annGross, 300) + atRate(annGross, 250));
    const int64_t mdSui = atRate(annGross, 250);
    // Connecticut withholding, code C: the year's wages less the 18,500.00 exemption, 3% in the first
    // bracket (up to 25,000.00, nothing taken off), shared over 52 paychecks. Disability 0.5% from the
    // employee and 0.3% from the company, under 100,000.00; unemployment the company's 3%, under
    // 15,500.00.
    const int64_t bobGross = 4160000 / 52;
    const int64_t ctTaxable = 4160000 - 1850000;
    ASSERT_LE(ctTaxable, 2500000) << "in the first bracket";
    const int64_t ctSwhAmount = perPaycheck(atRate(ctTaxable, 300), 52);
    const int64_t ctSdiEeAmount = atRate(bobGross, 50), ctSdiCoAmount = atRate(bobGross, 30);
    const int64_t ctSuiAmount = atRate(bobGross, 300);
    EXPECT_EQ(mdSwh, 11000);
    EXPECT_EQ(ctSwhAmount, 1333);

    const int16_t mdSwhItem = FindStatePayItem(kPayKindStateTax, kMaryland, 3),
                  mdSuiItem = FindStatePayItem(kPayKindSUI, kMaryland, 1);
    const std::map<int16_t, int64_t> annLines = payrolltest::paycheckLines(lastCheckOf(ann), false),
                                     bobLines = payrolltest::paycheckLines(lastCheckOf(bob), false);
    const auto at = [](const std::map<int16_t, int64_t>& lines, int16_t item) {
        const auto found = lines.find(item);
        return found == lines.end() ? int64_t(0) : found->second;
    };
    EXPECT_EQ(at(annLines, FindSpecialPayItem(7)), annGross);
    EXPECT_EQ(at(annLines, mdSwhItem), -mdSwh) << "Maryland withholding";
    EXPECT_EQ(at(annLines, mdSuiItem), mdSui) << "Maryland unemployment";
    for (int16_t item : {ctSwh, ctSdiEe, ctSdiCo, ctSui})
        EXPECT_EQ(at(annLines, item), 0) << "no Connecticut tax for the Maryland employee";
    EXPECT_EQ(at(bobLines, FindSpecialPayItem(7)), bobGross);
    EXPECT_EQ(at(bobLines, ctSwh), -ctSwhAmount) << "Connecticut withholding";
    EXPECT_EQ(at(bobLines, ctSdiEe), -ctSdiEeAmount) << "Connecticut disability, the employee's";
    EXPECT_EQ(at(bobLines, ctSdiCo), ctSdiCoAmount) << "Connecticut disability, the company's";
    EXPECT_EQ(at(bobLines, ctSui), ctSuiAmount) << "Connecticut unemployment";
    for (int16_t item : {mdSwhItem, mdSuiItem})
        EXPECT_EQ(at(bobLines, item), 0) << "no Maryland tax for the Connecticut employee";
    FormWinAbort(pay);
    turn();

    // Pay Liabilities' Pay All: a check to each agency, each state's taxes to its own.
    FormWinType* due = openPayLiabilities();
    ASSERT_TRUE(due);
    PayLiab& l = *PayLiabCurrent();
    const int16_t irs = nameOf(QStringLiteral("Internal Revenue Service"), kNameVendor),
                  ct = nameOf(QStringLiteral("Connecticut Department of Revenue"), kNameVendor),
                  md = nameOf(QStringLiteral("Comptroller of Maryland"), kNameVendor);
    ASSERT_TRUE(irs > 0 && ct > 0 && md > 0);
    click(due, kPayLiabPayAllObj);
    failShown();
    std::map<int16_t, int64_t> paid;
    for (const PayLiabItem& r : l.rows) {
        EXPECT_TRUE(r.paid) << r.payItem;
        const int16_t group = PayTaxAgencyGroup(r.payItem);
        EXPECT_EQ(r.vendor, group == 0 ? irs : group == kConnecticut ? ct : md) << r.payItem;
        paid[r.vendor] += centsOf(r.amtPaid);
    }
    EXPECT_EQ(std::abs(paid[ct]), ctSwhAmount + ctSdiEeAmount + ctSdiCoAmount + ctSuiAmount);
    EXPECT_EQ(std::abs(paid[md]), mdSwh + mdSui);
    click(due, kOKButtonID);
    failShown();
    EXPECT_EQ(PayLiabWindow(), nullptr);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS WHERE ZVIEW = 21;")),
              QStringLiteral("3"))
        << "one check per agency";
}

// Two employees in states the company had no items of, Cory in Connecticut and Ivy working in Maryland
// and living in Illinois, paid over three payrolls with each paycheck previewed in Review Paycheck and
// created there: every paycheck, the Payroll Summary and Pay Liabilities, read back from the store, carry
// what the table's figures give by hand.
TEST_F(SecondStateProgramTest, ThreeReviewedPayrollsInTwoOtherStatesAreRecordedAsPreviewed) {
    saveCoryAndIvy();
    ASSERT_FALSE(HasFatalFailure());
    // Both on 1/15, Ivy alone on 1/22 and Cory alone on 1/29.
    reviewedPayroll(QDate(2027, 1, 15), {reviewed.cory, reviewed.ivy}, {QStringLiteral("40")});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(reviewed.asked, 1) << "the agencies and rates are asked once";
    reviewedPayroll(QDate(2027, 1, 22), {reviewed.ivy}, {QStringLiteral("45")});
    ASSERT_FALSE(HasFatalFailure());
    reviewedPayroll(QDate(2027, 1, 29), {reviewed.cory}, {});
    ASSERT_FALSE(HasFatalFailure());

    workByHand();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(reviewed.corysChecks.size(), 2u);
    ASSERT_EQ(reviewed.ivysChecks.size(), 2u);
    ASSERT_EQ(reviewed.previewNet[reviewed.cory].size(), 2u);
    ASSERT_EQ(reviewed.previewNet[reviewed.ivy].size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        checkPaycheck(reviewed.corysChecks[k], reviewed.corys, reviewed.previewNet[reviewed.cory][k],
                      "Cory's");
        checkPaycheck(reviewed.ivysChecks[k], reviewed.ivys[k], reviewed.previewNet[reviewed.ivy][k],
                      "Ivy's");
    }
    EXPECT_EQ(reviewed.previewNet[reviewed.cory], (std::vector<int64_t>{124758, 124758}));
    EXPECT_EQ(reviewed.previewNet[reviewed.ivy], (std::vector<int64_t>{68463, 76288}));
    EXPECT_EQ(reviewed.ivysYearToDate, std::optional<int64_t>(-3237))
        << "Illinois in the second review's year to date";

    checkSummaryAndLiabilities();
}

// The same road without a review: Cory saved after the company was opened again, his paycheck made by
// Create, holds Connecticut's taxes (worked out above) and pays the net they leave.
TEST_F(SecondStateProgramTest, APaycheckCreatedWithoutAReviewKeepsTheOtherStatesLines) {
    makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
    ASSERT_FALSE(HasFatalFailure());
    reopenCompany();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t cory = employee("Cory", "Dale", "123-45-6791", fillCory);
    ASSERT_GT(cory, 0);
    // Connecticut's withholding item as a file written before left it, without its account: Create
    // gives it the account before the paycheck.
    const int16_t ctSwh = FindStatePayItem(kPayKindStateTax, kConnecticut, 3);
    ASSERT_GT(ctSwh, 0);
    {
        PayItemType stripped = *gpPayItemList()->Entry(ctSwh);
        EXPECT_GT(stripped.liabilityAccount, 0);
        stripped.liabilityAccount = 0;
        writeItem(ctSwh, stripped);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(gpPayItemList()->Entry(ctSwh)->liabilityAccount, 0);
    }
    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    answering([&] { click(pay, kPayEmpCreateObj); }, taxQuestion,
              [&](FormWinType* form) {
                  answerAgenciesAndRates(form, {{QStringLiteral("CT"), QStringLiteral("3.4%")},
                                                {QStringLiteral("MD"), QStringLiteral("2.5%")}});
              });
    failShown();
    ASSERT_EQ(PayEmployeeCurrent()->numChecked, 0);
    const std::map<int16_t, int64_t> lines = payrolltest::paycheckLines(lastCheckOf(cory), false);
    const auto at = [&](int16_t item) { return lines.count(item) ? lines.at(item) : int64_t(0); };
    EXPECT_GT(gpPayItemList()->Entry(ctSwh)->liabilityAccount, 0) << "the item's account given back";
    EXPECT_EQ(at(ctSwh), -3942);
    EXPECT_EQ(at(FindStatePayItem(kPayKindSDI, kConnecticut, 2)), -750);
    EXPECT_EQ(at(FindStatePayItem(kPayKindSDI, kConnecticut, 1)), 450);
    EXPECT_EQ(at(FindStatePayItem(kPayKindSUI, kConnecticut, 1)), 5100);
    EXPECT_EQ(at(0), -124758) << "the check pays the net";
    FormWinAbort(pay);
    turn();
}

// Each state gets the items of the taxes an employee's record names it for: Ivy, living in Illinois and
// working in Maryland, Illinois' withholding alone; Eve, working in Connecticut but not subject to its
// disability and living in Maryland, Connecticut's unemployment alone. Each record names its items.
TEST_F(SecondStateProgramTest, TheStateItemsFollowTheEmployeesOwnStates) {
    makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t illinois = PayrollStateOfPostalCode(QStringLiteral("IL"));
    const int16_t ivy = employee("Ivy", "Moss", "123-45-6792", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Hourly Wage"), QStringLiteral("20.00"));
        choose(control<QComboBox>(w, "stateLived"), QStringLiteral("IL"));
    });
    const int16_t eve = employee("Eve", "Park", "123-45-6793", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("30,000.00"));
        choose(control<QComboBox>(w, "stateWorked"), QStringLiteral("CT"));
        auto* disability = control<QCheckBox>(w, "subjectSDI");
        ASSERT_TRUE(disability && disability->isChecked());
        QTest::mouseClick(disability, Qt::LeftButton, {}, QPoint(8, disability->height() / 2));
        turn();
    });
    ASSERT_TRUE(ivy > 0 && eve > 0);
    const struct {
        int16_t kind, state;
        bool made;
    } items[] = {{kPayKindStateTax, illinois, true}, {kPayKindSUI, illinois, false},
                 {kPayKindSDI, illinois, false},     {kPayKindSUI, kConnecticut, true},
                 {kPayKindSDI, kConnecticut, false}, {kPayKindStateTax, kConnecticut, false}};
    for (const auto& c : items)
        EXPECT_EQ(FindStatePayItem(c.kind, c.state, 3) > 0, c.made) << c.kind << " of " << c.state;

    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    TFPEmpType r;
    ASSERT_EQ(TFPReadEmpData(*fresh, r, ivy), kEmpDataFound);
    EXPECT_EQ(r.payItemSWH, FindStatePayItem(kPayKindStateTax, illinois, 3));
    EXPECT_EQ(r.payItemSUI, FindStatePayItem(kPayKindSUI, kMaryland, 3));
    EXPECT_EQ(r.stateSDI, 0);
    ASSERT_EQ(TFPReadEmpData(*fresh, r, eve), kEmpDataFound);
    EXPECT_EQ(r.payItemSWH, FindStatePayItem(kPayKindStateTax, kMaryland, 3));
    EXPECT_EQ(r.payItemSUI, FindStatePayItem(kPayKindSUI, kConnecticut, 3));
    EXPECT_EQ(r.stateSDI, 0);
}

// An employee working in the company's state and living in another: the lived state's withholding is
// asked its agency before the first paycheck (a row with no rate, the state has no wages of its own to
// insure), and the paycheck withholds it.
TEST_F(SecondStateProgramTest, AStateOfWithholdingOnlyIsAskedItsAgency) {
    makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t bob = employee("Bob", "Diaz", "123-45-6790", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("41,600.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Weekly"));
        choose(control<QComboBox>(w, "stateLived"), QStringLiteral("CT"));
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("C"));
    });
    ASSERT_GT(bob, 0);
    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    QStringList rows;
    std::vector<bool> rateShown;
    EXPECT_EQ(answering([&] { click(pay, kPayEmpCreateObj); }, taxQuestion,
                        [&](FormWinType* form) {
                            for (int16_t row = 1; row < 3; ++row) {
                                rows << FormWinGetObjTitle(form, int16_t(kPayTaxFirstLabel + row));
                                QLineEdit* rate = testsupport::LineEditOf(
                                    FormWinGetObj(form, int16_t(kPayTaxFirstRate + row)));
                                rateShown.push_back(rate && rate->isVisible());
                            }
                            answerTaxDefaults(form);
                        }),
              1);
    failShown();
    EXPECT_EQ(rows, (QStringList{"CT taxes", "MD taxes"}));
    EXPECT_EQ(rateShown, (std::vector<bool>{false, true})) << "Connecticut's row asks no rate";
    ASSERT_EQ(PayEmployeeCurrent()->numChecked, 0);
    const int16_t ctSwh = FindStatePayItem(kPayKindStateTax, kConnecticut, 3);
    ASSERT_GT(ctSwh, 0);
    EXPECT_GT(gpPayItemList()->Entry(ctSwh)->taxAuthority, 0) << "Connecticut's agency given";
    // Code C: 41,600.00 less the 18,500.00 exemption at 3%, over 52 paychecks.
    EXPECT_EQ(payrolltest::paycheckLines(lastCheckOf(bob), false)[ctSwh],
              -perPaycheck(atRate(4160000 - 1850000, 300), 52));
}

// A state the tax table has no law of is said when the employee is saved and when he is paid; the
// paycheck is made without that state's taxes.
TEST_F(SecondStateProgramTest, AStateTheTableHasNoLawOfIsSaidWhenSavedAndPaid) {
    makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    QStringList saidOnSave;
    const int16_t sam = employee(
        "Sam", "Ortiz", "123-45-6791",
        [](QWidget& w) {
            earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
            choose(control<QComboBox>(w, "stateWorked"), QStringLiteral("NY"));
            choose(control<QComboBox>(w, "stateLived"), QStringLiteral("NY"));
        },
        &saidOnSave);
    ASSERT_GT(sam, 0);
    ASSERT_EQ(saidOnSave.size(), 1) << saidOnSave.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(saidOnSave[0].contains(QLatin1String("no law for NY")) &&
                saidOnSave[0].contains(QLatin1String("Sam Ortiz")))
        << saidOnSave[0].toStdString();
    for (int16_t kind : {kPayKindStateTax, kPayKindSDI, kPayKindSUI})
        EXPECT_EQ(FindStatePayItem(kind, kNewYork, 3), 0);

    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    QStringList saidOnPay;
    answering([&] { click(pay, kPayEmpCreateObj); }, taxQuestion,
              [&](FormWinType* form) {
                  for (const AlertRequest& shown : alerts.shown)
                      saidOnPay << shown.informativeText;
                  alerts.shown.clear();
                  answerTaxDefaults(form);
              });
    failShown();
    ASSERT_EQ(saidOnPay.size(), 1) << "said before the question";
    EXPECT_TRUE(saidOnPay[0].contains(QLatin1String("no law for NY")) &&
                saidOnPay[0].contains(QLatin1String("Sam Ortiz")))
        << saidOnPay[0].toStdString();
    EXPECT_EQ(PayEmployeeCurrent()->numChecked, 0) << "the paycheck is made";
}

// The company's part of an item with one of its two accounts would be paid to the employee: the
// paycheck is refused naming the employee and the item, nothing of it is stored, and it is made whole
// once the item has both accounts again.
TEST_F(SecondStateProgramTest, ACompanyItemWithOneOfItsAccountsRefusesThePaycheckByName) {
    makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t ann = employee("Ann", "Lee", "123-45-6789", [&](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Biweekly"));
    });
    ASSERT_GT(ann, 0);
    const int16_t ssCo = FindSpecialPayItem(2);
    ASSERT_GT(ssCo, 0);
    const PayItemType whole = *gpPayItemList()->Entry(ssCo);
    ASSERT_TRUE(whole.expenseAccount > 0 && whole.liabilityAccount > 0);
    const auto paychecksStored = [&] {
        return sqlite(QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS WHERE ZVIEW = 20;"));
    };
    const struct {
        const char* lacking;
        int16_t PayItemType::*account;
        bool reviewed;
    } halves[] = {{"the expense account, Create without a review", &PayItemType::expenseAccount, false},
                  {"the liability account, Create in the review", &PayItemType::liabilityAccount, true}};
    for (const auto& half : halves) {
        SCOPED_TRACE(half.lacking);
        PayItemType stripped = whole;
        stripped.*half.account = 0;
        writeItem(ssCo, stripped);
        ASSERT_FALSE(HasFatalFailure());
        FormWinType* pay = half.reviewed ? openPayEmployeesReviewed({ann}) : openPayEmployees();
        ASSERT_TRUE(pay);
        int reviews = 0;
        const auto okThenClose = [&](FormWinType* review) {
            ++reviews;
            click(review, kOKButtonID);
            EXPECT_EQ(ReviewPaycheckWindow(), review) << "the refused paycheck's review stays";
            if (ReviewPaycheckWindow() == review)
                FormWinAbort(review);
        };
        createPaychecks(pay, half.reviewed ? std::function<void(FormWinType*)>(okThenClose) : nullptr);
        EXPECT_EQ(reviews, half.reviewed ? 1 : 0);
        const QStringList said = takeShown();
        ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(said[0].contains(QLatin1String("Ann Lee")) && said[0].contains(whole.name))
            << said[0].toStdString();
        EXPECT_EQ(PayEmployeeCurrent()->numChecked, 1) << "the paycheck stays to be made";
        EXPECT_EQ(paychecksStored(), QStringLiteral("0"));
        FormWinAbort(pay);
        turn();
    }

    writeItem(ssCo, whole);
    ASSERT_FALSE(HasFatalFailure());
    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    createPaychecks(pay);
    failShown();
    ASSERT_EQ(PayEmployeeCurrent()->numChecked, 0);
    EXPECT_EQ(paychecksStored(), QStringLiteral("1"));
    // The company's social security owed on its liability account, and not in the check.
    const int64_t gross = 5200000 / 26;
    std::map<int16_t, int64_t> lines = payrolltest::paycheckLines(lastCheckOf(ann), false);
    const std::map<int16_t, int64_t> owed = payrolltest::paycheckLines(lastCheckOf(ann), true);
    EXPECT_EQ(lines[ssCo], atRate(gross, 600));
    EXPECT_EQ(owed.count(ssCo) ? owed.at(ssCo) : 0, -atRate(gross, 600));
    const int64_t drawn = lines[0];
    lines.erase(0);
    int64_t net = 0;
    for (const auto& [item, amount] : lines)
        if (CPayItem(item).IsEmployeeItem())
            net += amount;
    EXPECT_EQ(drawn, -net) << "the check pays the net";
    FormWinAbort(pay);
    turn();
}

// With the company's payroll states all taken, a state new to the payroll is said by name when its
// employee is saved and when he is paid: it is not entered, the states kept stay as they were, and its
// items are made whole so the paycheck carries its taxes.
TEST_F(SecondStateProgramTest, AStateLeftOutOfTheFullPayrollStatesIsSaidByName) {
    makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    Prefs& prefs = *PrefGetPref();
    ASSERT_EQ(prefs.stateInfo()[0].state, kMaryland);
    constexpr std::array<int16_t, 4> others = {1, 2, 3, 4};
    for (size_t k = 0; k < others.size(); ++k)
        prefs.stateInfo()[k + 1].state = others[k];
    prefs.setNumStateInfo(int16_t(Prefs::kStateInfoCount));
    ASSERT_TRUE(PrefsWriteAll(0));
    const auto kept = prefs.stateInfo();
    const auto saysConnecticutLeftOut = [](const QString& text) {
        return text.contains(QLatin1String("at most 5 states")) && text.contains(QLatin1String("CT")) &&
               text.contains(QLatin1String("Cory Dale"));
    };

    QStringList saidOnSave;
    const int16_t cory = employee("Cory", "Dale", "123-45-6791", fillCory, &saidOnSave);
    ASSERT_GT(cory, 0);
    ASSERT_EQ(saidOnSave.size(), 1) << saidOnSave.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(saysConnecticutLeftOut(saidOnSave[0])) << saidOnSave[0].toStdString();
    EXPECT_EQ(PrefGetPref()->stateInfo(), kept);
    const int16_t ctSwh = FindStatePayItem(kPayKindStateTax, kConnecticut, 3);
    ASSERT_GT(ctSwh, 0);
    EXPECT_GT(gpPayItemList()->Entry(ctSwh)->liabilityAccount, 0);

    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    createPaychecks(pay);
    const QStringList saidOnPay = takeShown();
    ASSERT_EQ(saidOnPay.size(), 1) << saidOnPay.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(saysConnecticutLeftOut(saidOnPay[0])) << saidOnPay[0].toStdString();
    ASSERT_EQ(PayEmployeeCurrent()->numChecked, 0) << "the paycheck is made";
    EXPECT_EQ(PrefGetPref()->stateInfo(), kept);
    // Connecticut's withholding, code A (worked out above), from the paycheck as stored.
    EXPECT_EQ(payrolltest::paycheckLines(lastCheckOf(cory), false)[ctSwh], -3942);
    FormWinAbort(pay);
    turn();
}

// A paycheck posted to its items' accounts: clearing an account in an item's editor is refused as a new
// item's editor refuses it, for each kind of item, and the item and its posted lines keep the account.
TEST_F(SecondStateProgramTest, AnAccountThePaychecksPostToIsNotClearedFromItsItem) {
    makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t ann = employee("Ann", "Lee", "123-45-6789", [&](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Biweekly"));
    });
    ASSERT_GT(ann, 0);
    const int32_t paycheck = payEveryone(ann);
    ASSERT_GT(paycheck, 0);
    const QString both = QStringLiteral("Choose both an expense and a liability account");
    const struct {
        const char* what;
        int16_t item, lineItem, field;
        QString said;
    } cases[] = {
        {"federal unemployment's expense", FindSpecialPayItem(6), FindSpecialPayItem(6), payobj::kExpense,
         both},
        {"federal unemployment's liability", FindSpecialPayItem(6), FindSpecialPayItem(6), payobj::kLiability,
         both},
        {"social security's employee liability", FindSpecialPayItem(2), FindSpecialPayItem(4),
         payobj::kLiabilityEe, both},
        {"Maryland unemployment's expense", FindStatePayItem(kPayKindSUI, kMaryland, 1),
         FindStatePayItem(kPayKindSUI, kMaryland, 1), payobj::kExpense, both},
        {"the salary's expense", FindSpecialPayItem(7), FindSpecialPayItem(7), payobj::kExpense,
         QStringLiteral("Choose an expense account")},
        {"federal withholding's liability", FindSpecialPayItem(5), FindSpecialPayItem(5), payobj::kLiability,
         QStringLiteral("Choose a liability account")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.item, 0);
        const PayItemType before = *gpPayItemList()->Entry(c.item);
        const std::vector<int16_t> posted = accountsOfLines(paycheck, c.lineItem);
        ASSERT_FALSE(posted.empty());
        for (int16_t account : posted)
            ASSERT_GT(account, 0);
        FormWinType* form = openPayItem(c.item);
        ASSERT_TRUE(form);
        typeItemField(form, c.field, QString());
        click(form, kOKButtonID);
        const QStringList said = takeShown();
        ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(said[0].contains(c.said)) << said[0].toStdString();
        EXPECT_EQ(payItemEditor(), form) << "the editor stays open";
        if (payItemEditor() == form)
            FormWinAbort(form);
        turn();
        failShown();
        const PayItemType& after = *gpPayItemList()->Entry(c.item);
        EXPECT_EQ(after.expenseAccount, before.expenseAccount);
        EXPECT_EQ(after.liabilityAccount, before.liabilityAccount);
        EXPECT_EQ(accountsOfLines(paycheck, c.lineItem), posted) << "the posted lines keep their account";
    }
}

// Paycheck and liability check lines a build before this one moved to no account when their item's account
// was cleared: the account given back in the item's editor takes them back, both the expense and the
// liability side, as the message says, and the accounts' balances are whole again.
TEST_F(SecondStateProgramTest, PaycheckLinesLeftWithoutAnAccountComeBackWithTheItemsAccount) {
    makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t ann = employee("Ann", "Lee", "123-45-6789", [&](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Biweekly"));
    });
    ASSERT_GT(ann, 0);
    const int32_t paycheck = payEveryone(ann);
    ASSERT_GT(paycheck, 0);
    const int16_t futa = FindSpecialPayItem(6);
    const PayItemType whole = *gpPayItemList()->Entry(futa);
    const int16_t expense = whole.expenseAccount, liability = whole.liabilityAccount;
    ASSERT_TRUE(expense > 0 && liability > 0);
    ASSERT_EQ(accountsOfLines(paycheck, futa), (std::vector<int16_t>{expense, liability}));
    // Pay Liabilities' Pay All: the federal unemployment owed is paid by a liability check.
    FormWinType* due = openPayLiabilities();
    ASSERT_TRUE(due);
    click(due, kPayLiabPayAllObj);
    failShown();
    click(due, kOKButtonID);
    failShown();
    const QString checkLine =
        QStringLiteral("SELECT group_concat(ifnull(a.ZRECNUM, 0)) FROM ZTARGS t LEFT JOIN "
                       "ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE t.ZVIEW = 21 AND "
                       "t.ZPAYITEM = %1;")
            .arg(futa);
    ASSERT_EQ(sqlite(checkLine), QString::number(liability)) << "the liability check's line";
    const int64_t expenseBalance = balanceOf(expense), liabilityBalance = balanceOf(liability);
    // Federal unemployment: 5% of the paycheck's 2,000.00.
    const int64_t futaAmount = atRate(5200000 / 26, 500);

    strandLines(futa);
    ASSERT_FALSE(HasFatalFailure());
    PayItemType cleared = whole;
    cleared.expenseAccount = 0;
    writeItem(futa, cleared);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(accountsOfLines(paycheck, futa), (std::vector<int16_t>{0, 0}));
    ASSERT_EQ(balanceOf(expense), expenseBalance - futaAmount);

    FormWinType* form = openPayItem(futa);
    ASSERT_TRUE(form);
    typeItemField(form, payobj::kExpense, accountName(expense));
    click(form, kOKButtonID);
    const QStringList said = takeShown();
    EXPECT_EQ(payItemEditor(), nullptr) << "saved";
    ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral(" / ")).toStdString();
    for (const QString& account : {accountName(expense), accountName(liability)})
        EXPECT_TRUE(said[0].contains(account) && said[0].contains(whole.name)) << said[0].toStdString();
    EXPECT_EQ(gpPayItemList()->Entry(futa)->expenseAccount, expense);
    EXPECT_EQ(accountsOfLines(paycheck, futa), (std::vector<int16_t>{expense, liability}));
    EXPECT_EQ(sqlite(checkLine), QString::number(liability)) << "the liability check's line";
    EXPECT_EQ(balanceOf(expense), expenseBalance);
    EXPECT_EQ(balanceOf(liability), liabilityBalance);
}

// A state's items whose accounts are not those their part needs, as older files hold them, are mended
// when an employee of the state is saved: an employee's part gets its liability and never an expense
// (his withholding stays his), the company's part with only its liability gets its expense. The next
// paycheck withholds the employee's part from the check.
TEST_F(SecondStateProgramTest, TheEmployeesSaveGivesEachStatePartTheAccountsItsPayerNeeds) {
    makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t cory = employee("Cory", "Dale", "123-45-6791", fillCory);
    ASSERT_GT(cory, 0);
    const int16_t ctSdiEe = FindStatePayItem(kPayKindSDI, kConnecticut, 2),
                  mdSui = FindStatePayItem(kPayKindSUI, kMaryland, 1);
    ASSERT_TRUE(ctSdiEe > 0 && mdSui > 0);
    const int16_t expense = payrollAccount(12), liability = payrollAccount(11);
    ASSERT_TRUE(expense > 0 && liability > 0);
    const auto worksInConnecticut = [](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("30,000.00"));
        choose(control<QComboBox>(w, "stateWorked"), QStringLiteral("CT"));
    };
    const auto worksInMaryland = [](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("30,000.00"));
    };
    const struct {
        const char* what;
        int16_t item, expense, liability;
        std::function<void(QWidget&)> fill;
        int16_t expenseAfter, liabilityAfter;
    } cases[] = {
        {"an employee's part without its liability", ctSdiEe, 0, 0, worksInConnecticut, 0, liability},
        {"an employee's part holding only an expense", ctSdiEe, expense, 0, worksInConnecticut, 0, liability},
        {"the company's part with only its liability", mdSui, 0, liability, worksInMaryland, expense,
         liability},
    };
    const char* const names[][2] = {{"Eve", "Park"}, {"Sam", "Ortiz"}, {"Ivy", "Moss"}};
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PayItemType stripped = *gpPayItemList()->Entry(c.item);
        stripped.expenseAccount = c.expense;
        stripped.liabilityAccount = c.liability;
        writeItem(c.item, stripped);
        ASSERT_FALSE(HasFatalFailure());
        const std::string ssn = "123-45-680" + std::to_string(n);
        ASSERT_GT(employee(names[n][0], names[n][1], ssn.c_str(), c.fill), 0);
        ++n;
        const PayItemType& mended = *gpPayItemList()->Entry(c.item);
        EXPECT_EQ(mended.expenseAccount, c.expenseAfter);
        EXPECT_EQ(mended.liabilityAccount, c.liabilityAfter);
    }
    // Cory's disability, 0.5% of 1,500.00, taken from his check on the liability account.
    const int32_t paycheck = payEveryone(cory);
    ASSERT_GT(paycheck, 0);
    EXPECT_EQ(accountsOfLines(paycheck, ctSdiEe), (std::vector<int16_t>{liability}));
    EXPECT_EQ(payrolltest::paycheckLines(paycheck, false)[ctSdiEe], -750);
    EXPECT_EQ(payrolltest::paycheckLines(paycheck, false)[0], -124758) << "the check pays the net";
}

// An employee's record keeps the disability item it names when he is saved again, though the state's
// items sort otherwise once one part is renamed.
TEST_F(SecondStateProgramTest, AnEmployeesOwnStateItemIsKeptAtHisNextSave) {
    makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t cory = employee("Cory", "Dale", "123-45-6791", fillCory);
    ASSERT_GT(cory, 0);
    const auto named = [&] {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        TFPEmpType r;
        EXPECT_EQ(TFPReadEmpData(*fresh, r, cory), kEmpDataFound);
        return std::tuple{r.payItemSWH, r.payItemSDI, r.payItemSUI};
    };
    const auto own = named();
    const int16_t sdi = std::get<1>(own);
    ASSERT_EQ(sdi, FindStatePayItem(kPayKindSDI, kConnecticut, 3));
    const int16_t other = sdi == FindStatePayItem(kPayKindSDI, kConnecticut, 1)
                              ? FindStatePayItem(kPayKindSDI, kConnecticut, 2)
                              : FindStatePayItem(kPayKindSDI, kConnecticut, 1);
    ASSERT_GT(other, 0);
    // The other part renamed in the editor so that it comes first.
    const bool otherIsEmployees = gpPayItemList()->Entry(other)->isEmployeeRec;
    editPayItem(sdi, [&](FormWinType* form) {
        typeItemField(form, otherIsEmployees ? payobj::kNameEe : payobj::kName,
                      QStringLiteral("A CT Disability"));
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(FindStatePayItem(kPayKindSDI, kConnecticut, 3), other);
    resaveEmployee(QStringLiteral("Cory"),
                   [](QWidget& w) { type(control<QLineEdit>(w, "fedAllowances"), QStringLiteral("2")); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(named(), own);
}

// Federal unemployment past its wage limit, its item without accounts as an older file holds it: its
// amount is nothing, so the paycheck is made.
TEST_F(SecondStateProgramTest, AnItemOfNoAmountWithoutAccountsDoesNotRefuseThePaycheck) {
    makeCompanyThroughTheInterview(QStringLiteral("Baltimore, MD 21201"));
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t ann = employee("Ann", "Lee", "123-45-6789", [&](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("260,000.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Biweekly"));
    });
    ASSERT_GT(ann, 0);
    const int16_t futa = FindSpecialPayItem(6);
    // The first paycheck's 10,000.00 is past federal unemployment's 8,000.00.
    const int32_t first = payEveryone(ann);
    ASSERT_GT(first, 0);
    EXPECT_EQ(payrolltest::paycheckLines(first, false)[futa], atRate(800000, 500));
    PayItemType stripped = *gpPayItemList()->Entry(futa);
    stripped.expenseAccount = stripped.liabilityAccount = 0;
    writeItem(futa, stripped);
    ASSERT_FALSE(HasFatalFailure());
    programtest::HoldClock(QDateTime(QDate(2027, 1, 29), QTime(0, 0), QTimeZone::utc()));
    const int32_t second = payEveryone(ann);
    EXPECT_GT(second, first) << "the second paycheck is made";
    EXPECT_EQ(payrolltest::paycheckLines(second, false)[futa], 0);
}

} // namespace
