// The payroll windows of a new company's first payroll show their texts whole: a salaried employee paid
// through Employees > Pay Employees (its first-payroll notice read whole) with the paycheck reviewed (each
// item name of the review's grids whole, the window inside a 1920x1200 screen), then Employees > Pay
// Payroll Liabilities, the item names of its rows not cut by their column.

#include "../PayrollProgramSteps.h"

#include "../../program/ProgramWalk.h"
#include "../../support/Screenshot.h"

#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "payroll/editors/PayEmployeesForm.h"
#include "payroll/paychecks/PayLiabilities.h"
#include "payroll/paychecks/ReviewPaycheck.h"
#include "printing/engine/DrawingObjects.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

using payrolltest::turn;

class PayrollWindowsFitTest : public payrolltest::PayrollProgramSteps {
protected:
    void TearDown() override { stopProgram({ReviewPaycheckWindow(), PayEmployeeWindow(), PayLiabWindow()}); }

    // The cells of the grid whose text is wider than the room its column leaves it, as "text (needed of
    // width)".
    static QStringList cutCells(PeloraTable* grid) {
        QStringList cut;
        const std::optional<QFont> font = CQ_fontWithPeloraID(CQ_GetPeloraFontPlain());
        if (!grid || !font)
            return {QStringLiteral("no grid")};
        const QFontMetricsF metrics(*font);
        for (int32_t row = 0; row < TableGetTotRows(grid); ++row) {
            TableRowBuffer* record = TableShownRecord(grid, row, nullptr);
            for (size_t i = 0; record && i < grid->fields().size(); ++i) {
                const PeloraTableField& f = grid->fields()[i];
                if (!f.colVisible() || f.isCheck())
                    continue;
                const std::optional<QString> text = TableCellShownText(grid, row, i, record);
                // The text's box: the cell less its frame pixels, the divider and two pixels each side.
                if (text && std::ceil(metrics.horizontalAdvance(*text)) > f.width - 7)
                    cut << QStringLiteral("%1 (%2 of %3)")
                               .arg(*text)
                               .arg(metrics.horizontalAdvance(*text))
                               .arg(f.width);
            }
        }
        return cut;
    }
    // The labels of the form's window whose text its box cuts: too wide on one line, or too tall when
    // broken into lines.
    static QStringList cutLabels(FormWinType* form) {
        QStringList cut;
        auto* view = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
        if (!view)
            return {QStringLiteral("no window")};
        for (const QLabel* label : view->window()->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const int room = label->contentsRect().width();
            if (label->wordWrap() ? label->heightForWidth(room) > label->contentsRect().height()
                                  : label->fontMetrics().horizontalAdvance(label->text()) > room)
                cut << label->text();
        }
        return cut;
    }
    void shoot(FormWinType* form, const char* name) {
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        auto* view = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
        if (dir.isEmpty() || !view)
            return;
        QDir().mkpath(dir);
        testsupport::SaveScreenshot(view->window(), {}, dir + QLatin1Char('/') + QLatin1String(name), true);
    }
};

TEST_F(PayrollWindowsFitTest, TheFirstPayrollsNoticeReviewAndPayLiabilitiesShowTheirTextsWhole) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    const int16_t ann = employee("Ann", "Lee", "123-45-6789", [](QWidget& w) {
        earning(w, 0, QStringLiteral("Salary"), QStringLiteral("52,000.00"));
        choose(control<QComboBox>(w, "payPeriod"), QStringLiteral("Biweekly"));
        choose(control<QComboBox>(w, "fedFilingStatus"), QStringLiteral("Single"));
        type(control<QLineEdit>(w, "fedAllowances"), QStringLiteral("1"));
        choose(control<QComboBox>(w, "stateFilingStatus"), QStringLiteral("A"));
    });
    ASSERT_GT(ann, 0);
    failShown();

    // Employees > Pay Employees: the first payroll goes on; the paycheck reviewed, its grids looked at.
    QAction* command = walk::menuAction(program.mainWindow(), QStringLiteral("payEmployees:"));
    ASSERT_TRUE(command && command->isEnabled());
    QStringList noticeCut;
    ASSERT_EQ(answering([&] { command->trigger(); }, firstModal,
                        [&](FormWinType* f) {
                            shoot(f, "first_payroll_notice.png");
                            noticeCut = cutLabels(f);
                            click(f, kOKButtonID);
                        }),
              1);
    EXPECT_EQ(noticeCut.join(QStringLiteral(" | ")).toStdString(), "") << "the first payroll's notice";
    FormWinType* pay = PayEmployeeWindow();
    ASSERT_TRUE(pay);
    click(pay, kPayEmpReviewObj);
    click(pay, kPayEmpMarkAllObj);
    // The state's rate is asked before its first paycheck; then the review, each grid's names whole and
    // the window inside a 1920 x 1200 screen.
    QStringList reviewCut;
    QSizeF reviewSize;
    const int reviewed =
        answering([&] { click(pay, kPayEmpCreateObj); },
                  [] { return taxQuestion() ? taxQuestion() : ReviewPaycheckWindow(); },
                  [&](FormWinType* form) {
                      if (FormWinValidObjID(form, kPayTaxFirstAgency)) {
                          answerTaxDefaults(form);
                          return;
                      }
                      shoot(form, "first_payroll_review.png");
                      for (int16_t id : {kReviewEarnings, kReviewOthers, kReviewCoSummary, kReviewEmpSummary})
                          reviewCut << cutCells(gridOf(form, id));
                      reviewSize =
                          qobject_cast<QWidget*>(FormWinGetWindow(form))->window()->frameGeometry().size();
                      click(form, kOKButtonID);
                  });
    failShown();
    ASSERT_EQ(reviewed, 2) << "the state's rate, then the review";
    EXPECT_EQ(reviewCut.join(QStringLiteral(", ")).toStdString(), "") << "the review's item names";
    EXPECT_TRUE(reviewSize.width() <= 1920 && reviewSize.height() <= 1200)
        << reviewSize.width() << " x " << reviewSize.height();

    // Employees > Pay Payroll Liabilities: the taxes of the paycheck, each item's name whole.
    FormWinType* due = openPayLiabilities();
    ASSERT_TRUE(due);
    ASSERT_FALSE(PayLiabCurrent()->rows.empty());
    shoot(due, "first_pay_liabilities.png");
    EXPECT_EQ(cutCells(gridOf(due, kPayLiabGridObj)).join(QStringLiteral(", ")).toStdString(), "");
    alerts.shown.clear();
}

} // namespace
