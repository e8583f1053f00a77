// Printing the year's W-2s and W-3 through the program's own start-up, its clock held in January 2027: a
// company made through the new-company interview in Connecticut, two salaried employees made through
// Employees > Employee List > New, paid through Pay Employees, their W-2s reviewed in Process W-2s, then
// the W-3 and the W-2s printed into PDFs (Print W-3, File > Print by its key) and the printed figures read
// back; the printed marks in the window and in the company file.

#include "../PayrollProgramSteps.h"

#include "../../program/ProgramWalk.h"
#include "../../support/ModalRun.h"
#include "../../support/PdfPanel.h"
#include "../../support/ProgramCompany.h"

#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/StartWindow.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/NameListWindows.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/UserDefaults.h"
#include "entries/ui/NameEditWindow.h"
#include "forms/FormWin.h"
#include "lists/kinds/EdListName.h"
#include "payroll/editors/PayEmployeesForm.h"
#include "payroll/items/PayItemGrids.h"
#include "payroll/paychecks/ReviewPaycheck.h"
#include "payroll/w2/ProcessW2.h"
#include "payroll/w2/ReviewW2.h"
#include "printing/PrintRunner.h"
#include "setup/ui/NewCompanyInterview.h"
#include "store/StoreEnvironment.h"
#include "support/TestPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using programtest::turn;

class W2PrintProgramTest : public payrolltest::PayrollProgramSteps {
protected:
    void SetUp() override {
        PayrollProgramSteps::SetUp();
        SetPrintPanel(&panel);
    }
    void TearDown() override {
        SetPrintPanel(nullptr);
        stopProgram({ProcessW2Window(), ReviewPaycheckWindow(), PayEmployeeWindow()});
    }

    // The reviewed (1) and printed (2) bits of the employee's year-to-date header.
    QString marks(int16_t employee) {
        return sqlite(
            QStringLiteral("SELECT hex(substr(ZBLOBDATA, 8, 1)) FROM ZPAYITEMYTDBLOBS WHERE ZRECNUM = %1;")
                .arg(employee));
    }
    // Employees > Employee List > New: name, address, number, and a salary paid biweekly, single.
    int16_t employee(const char* first, const char* last, const char* ssn, const char* salary,
                     const char* allowances) {
        return PayrollProgramSteps::employee(first, last, ssn, [&](QWidget& w) {
            earning(w, 0, QStringLiteral("Salary"), QString::fromLatin1(salary));
            choose(w.findChild<QComboBox*>(QStringLiteral("payPeriod")), QStringLiteral("Biweekly"));
            choose(w.findChild<QComboBox*>(QStringLiteral("fedFilingStatus")), QStringLiteral("Single"));
            type(w.findChild<QLineEdit*>(QStringLiteral("fedAllowances")), QString::fromLatin1(allowances));
            choose(w.findChild<QComboBox*>(QStringLiteral("stateFilingStatus")), QStringLiteral("A"));
        });
    }
    // The printed page that shows the text, and whether each of the figures is printed on it.
    static void expectOnPage(const std::vector<PdfWord>& words, const QString& key,
                             const QStringList& figures) {
        const PdfWord* at = FindWord(words, key);
        ASSERT_TRUE(at) << key.toStdString();
        for (const QString& f : figures)
            EXPECT_TRUE(FindWord(words, f, at->page)) << key.toStdString() << ": " << f.toStdString();
    }

    testsupport::PdfPanel panel;
};

TEST_F(W2PrintProgramTest, TheReviewedW2sAndTheW3PrintWithTheirFigures) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t ann = employee("Ann", "Lee", "123-45-6789", "52,000.00", "1");
    const int16_t bob = employee("Bob", "Diaz", "987-65-4321", "26,000.00", "0");
    ASSERT_TRUE(ann > 0 && bob > 0);

    // Employees > Pay Employees: both paid, each paycheck previewed.
    QAction* payCommand = walk::menuAction(program.mainWindow(), QStringLiteral("payEmployees:"));
    ASSERT_TRUE(payCommand && payCommand->isEnabled());
    answering([&] { payCommand->trigger(); }, firstModal, [](FormWinType* f) { click(f, kOKButtonID); });
    FormWinType* pay = PayEmployeeWindow();
    ASSERT_TRUE(pay);
    click(pay, kPayEmpReviewObj);
    click(pay, kPayEmpMarkAllObj);
    // The first payroll asks the agencies and the company's unemployment rate.
    EXPECT_EQ(answering([&] { click(pay, kPayEmpCreateObj); },
                        [] { return taxQuestion() ? taxQuestion() : ReviewPaycheckWindow(); },
                        [&](FormWinType* form) {
                            if (form == taxQuestion())
                                answerTaxDefaults(form);
                            else
                                click(form, kOKButtonID);
                        }),
              3);
    failShown();
    FormWinAbort(pay);
    turn();

    // Employees > Process W-2s: both W-2s reviewed; the review shows the number's last four digits.
    QAction* w2s = walk::menuAction(program.mainWindow(), QStringLiteral("processW2s:"));
    ASSERT_TRUE(w2s && w2s->isEnabled());
    w2s->trigger();
    turn();
    alerts.shown.clear();
    FormWinType* process = ProcessW2Window();
    ASSERT_TRUE(process);
    SProcessW2& s = *ProcessW2Current();
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0].emp, bob) << "last-name order";
    click(process, kProcessW2MarkAllObj);
    std::map<int16_t, QString> numberShown;
    answering([&] { click(process, kProcessW2ReviewObj); }, ReviewW2Window,
              [&](FormWinType* r) {
                  for (int n = 0; n < 2; ++n) {
                      numberShown[ReviewW2Current()->Employee()] =
                          FormWinGetObjTitle(r, int16_t(kReviewW2Text0 + kW2EmployeeTaxID));
                      click(r, n == 0 ? kReviewW2Next : kOKButtonID);
                  }
              });
    failShown();
    EXPECT_EQ(numberShown[ann], QStringLiteral("XXX-XX-6789"));
    EXPECT_EQ(numberShown[bob], QStringLiteral("XXX-XX-4321"));
    ASSERT_TRUE(s.rows[0].isReviewed && s.rows[1].isReviewed);

    // Print W-3: the year's two W-2s added up. By hand from the sample table: Ann 2,000.00 a paycheck
    // (federal 166.00, social security 6% 120.00, Medicare 1.5% 30.00), Bob 1,000.00 (26,000.00 a year,
    // 10% of 15,500.00 above 10,500.00 is 1,550.00, 59.62 a paycheck rounded to 60.00; 60.00; 15.00).
    panel.path = dir.filePath(QStringLiteral("w3.pdf"));
    click(process, kProcessW2PrintW3Obj);
    failShown();
    ASSERT_EQ(panel.runs, 1);
    ASSERT_TRUE(PdfIsSound(panel.path));
    {
        const std::vector<PdfWord> words = PdfWords(panel.path);
        EXPECT_TRUE(FindWord(words, QStringLiteral("W-3")));
        expectOnPage(words, QStringLiteral("06-1234567"),
                     {QStringLiteral("2027"), QStringLiteral("2"), QStringLiteral("3000.00"),
                      QStringLiteral("226.00"), QStringLiteral("180.00"), QStringLiteral("45.00")});
    }
    for (const ProcessW2Table& r : s.rows)
        EXPECT_FALSE(r.isPrinted) << "the W-3 marks no W-2";

    // File > Print is on while the window is in front; cancelled in the panel, nothing is marked.
    QAction* print = walk::menuAction(program.mainWindow(), QStringLiteral("printTF:"));
    ASSERT_TRUE(print);
    EXPECT_EQ(print->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(process));
    ASSERT_TRUE(window);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (QMenu* menu : program.mainWindow().menuBar()->findChildren<QMenu*>())
        Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(print->isEnabled()) << "File > Print with Process W-2s in front";
    panel.path = dir.filePath(QStringLiteral("cancelled.pdf"));
    panel.answer = PrintDisposition::Cancelled;
    print->trigger();
    turn();
    EXPECT_EQ(panel.runs, 2);
    for (const ProcessW2Table& r : s.rows)
        EXPECT_FALSE(r.isPrinted);
    EXPECT_EQ(marks(ann), QStringLiteral("01"));

    // Its key prints the checked W-2s into a PDF, one to a page, with the whole number and the boxes.
    panel.path = dir.filePath(QStringLiteral("w2s.pdf"));
    panel.answer = PrintDisposition::SavedPdf;
    QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl+P")));
    turn();
    failShown();
    ASSERT_EQ(panel.runs, 3);
    ASSERT_TRUE(PdfIsSound(panel.path));
    const std::vector<PdfWord> words = PdfWords(panel.path);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.back().page, 1) << "two pages";
    expectOnPage(words, QStringLiteral("123-45-6789"),
                 {QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("06-1234567"),
                  QStringLiteral("2027"), QStringLiteral("2000.00"), QStringLiteral("166.00"),
                  QStringLiteral("120.00"), QStringLiteral("30.00"), QStringLiteral("CT")});
    expectOnPage(words, QStringLiteral("987-65-4321"),
                 {QStringLiteral("Bob"), QStringLiteral("Diaz"), QStringLiteral("1000.00"),
                  QStringLiteral("60.00"), QStringLiteral("15.00")});
    EXPECT_FALSE(FindWord(words, QStringLiteral("XXX-XX-6789"))) << "the form carries the whole number";
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {panel.path})
                    .contains(QStringLiteral("Larkspur Design - W-2 Forms")))
        << "the job's title";
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                       panel.path, testsupport::BesideTest(QStringLiteral("printed-w2"))});

    // Printed: the rows' Printed column and the year-to-date headers.
    for (const ProcessW2Table& r : s.rows)
        EXPECT_TRUE(r.isPrinted) << r.emp;
    EXPECT_EQ(marks(ann), QStringLiteral("03"));
    EXPECT_EQ(marks(bob), QStringLiteral("03"));
}

} // namespace
