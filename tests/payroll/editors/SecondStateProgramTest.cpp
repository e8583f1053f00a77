// A company of one state paying an employee who works and lives in another, through the program's own
// start-up with its clock held on a Friday in 2027: a Maryland company made through the new-company
// interview, an employee in Maryland and one in Connecticut entered in the Employee List, both paid
// through Pay Employees, and Pay All in Pay Liabilities paying each state's agency. Every state tax is
// worked out below from the shipped table's 2027 figures, written out here.

#include "../PayrollProgramSteps.h"

#include "../../program/ProgramWalk.h"
#include "../../support/Screenshot.h"

#include "lists/kinds/NameHooks.h"
#include "payroll/editors/PayTaxSetupForm.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PayEmployees.h"
#include "payroll/paychecks/PayLiabilities.h"
#include "payroll/paychecks/PayTaxSetup.h"
#include "payroll/tax/PayMath.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransType.h"

#include <QCheckBox>
#include <QLabel>

#include <cmath>
#include <map>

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
    static void picture(QWidget& w, const char* file) {
        const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(200);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(w.window(), {}, folder + QLatin1Char('/') + QLatin1String(file)));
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

} // namespace
