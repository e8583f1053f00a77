// A paycheck made by Pay Employees, opened from the checking register in the check window: its summary,
// Paycheck Detail… with its hours changed and the check recorded, then Edit > Void and Edit > Delete with
// their payroll questions; the questions of each kind of transaction; the paycheck's preview.

#include "../PayRunFixture.h"

#include "../../printing/PrintRunner.h"
#include "../../support/PdfPanel.h"
#include "../../support/TestPaths.h"

#include "centers/transwindows/ui/TransPreview.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "core/base/CarbonResourceMgr.h"
#include "forms/FODataBinder.h"
#include "forms/ListObj.h"
#include "forms/TEditForms.h"
#include "forms/ui/FormsBase.h"
#include "payroll/paychecks/LiabilityCheckTable.h"
#include "payroll/paychecks/PayCheckConfirm.h"
#include "printing/checks/CheckAccessory.h"
#include "printing/engine/PrintEngineView.h"
#include "purchases/PurchTables.h"
#include "purchases/PurchaseForm.h"
#include "registers/RegEdit.h"
#include "registers/RegObj.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/TransRead.h"

#include <QLabel>

namespace {

using namespace paytest;
using centers::TransKind;
using centers::TransWindowController;

class PaycheckFormTest : public PayRunTest {
protected:
    // Robin's paycheck of the week, with 8 sick hours typed in its review.
    int32_t payWithSickHours() {
        FormWinType* w = openPayEmployees();
        if (!w)
            return 0;
        type(w, kPayEmpAccntObj, QStringLiteral("Checking"));
        press(w, kPayEmpReviewObj);
        tick(w, 0);
        withReviews([&] { press(w, kPayEmpCreateObj); }, {[&](FormWinType* review) {
                        typeCell(review, kReviewEarnings, 1, 2, QStringLiteral("8"));
                        press(review, kOKButtonID);
                    }});
        alerts.shown.clear();
        const int32_t paycheck = PayEmployeeCurrent()->rows[0].lastCheck;
        FormWinAbort(w);
        programtest::turn();
        return paycheck;
    }
    // The paycheck opened from the register by a double click.
    TransWindowController* openFromRegister() {
        centers::ChartOfAccountsWindowController* chart = walk::openChart(main());
        if (!chart)
            return nullptr;
        FormWinType* reg = walk::openRegister(*chart, bank);
        RegObj* grid = walk::gridOf(reg);
        auto* window = reg ? qobject_cast<QWidget*>(FormWinGetWindow(reg)) : nullptr;
        auto* surface = window ? window->findChild<FormsBase*>() : nullptr;
        if (!grid || !grid->listObj || !surface)
            return nullptr;
        const QPoint at = ListItemToRect(*grid->listObj, 0, 1, true).center().toPoint();
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
        programtest::turn();
        QTest::mouseDClick(surface, Qt::LeftButton, {}, at);
        programtest::turn();
        return TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), TransKind::Check);
    }
    static QString label(TransWindowController* w, int16_t id) {
        FormObj* o = w && w->formWin() ? FormWinGetObj(w->formWin(), id) : nullptr;
        auto* l = o ? qobject_cast<QLabel*>(o->viewer()) : nullptr;
        return l ? l->text() : QStringLiteral("(none)");
    }
    BalType sickQuantity(int32_t paycheck) {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        TransType t;
        EXPECT_EQ(ReadTrans(*fresh, uint32_t(paycheck), t, false), 1);
        for (int16_t k = 1; k <= t.lastTarg; ++k)
            if (t.targs[size_t(k)].payItem == sick)
                return t.targs[size_t(k)].quantity;
        return BalType();
    }
    void command(int32_t id) {
        QAction* a = walk::menuAction(main(), QStringLiteral("command%1").arg(id));
        ASSERT_TRUE(a) << id;
        a->trigger();
        programtest::turn();
    }

    int16_t sick = 0;
};

// The preview in the paycheck's window shows the paycheck as File > Print puts it on paper, in each check
// style the print panel's check options offer: the employee, the net pay in figures and in words, the pay
// period, and on a voucher the pay stub's items under their headings, each at its place; the pane shows each
// page whole.
TEST_F(PaycheckFormTest, ThePreviewShowsThePaycheckAsItPrints) {
    FormWinType* pay = openPayEmployees();
    ASSERT_TRUE(pay);
    type(pay, kPayEmpAccntObj, QStringLiteral("Checking"));
    press(pay, kPayEmpReviewObj);
    tick(pay, 0);
    ASSERT_EQ(withReviews([&] { press(pay, kPayEmpCreateObj); },
                          {[&](FormWinType* review) { press(review, kOKButtonID); }}),
              1);
    FormWinAbort(pay);
    programtest::turn();
    alerts.shown.clear();
    TransWindowController* w = openFromRegister();
    ASSERT_TRUE(w && w->formWin());
    ASSERT_EQ(TEditFormToTEdit(w->formWin())->view, 20);

    const auto words = [](const std::vector<PdfWord>& all) {
        QStringList out;
        for (const PdfWord& word : all)
            out << QStringLiteral("%1@%2,%3").arg(word.text).arg(qRound(word.xMin)).arg(qRound(word.yMin));
        return out;
    };
    const struct {
        int style;
        const char* name;
        std::vector<const char*> shown;
    } styles[] = {{kStyleStandard, "standard", {"Robin", "Thousand", "Period:"}},
                  {kStyleVoucher, "voucher", {"Robin", "Thousand", "Period:", "Salary", "YTD"}},
                  {kStyleWallet, "wallet", {"Robin", "Thousand", "Period:"}}};
    for (const auto& c : styles) {
        SCOPED_TRACE(c.name);
        CheckAccessoryModel options;
        options.setCheckStyle(c.style);
        w->preview();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                programtest::turn();
                return w->isPreviewShowing() && !w->formPane()->isVisible() &&
                       !w->previewController()->previewView()->widget()->findChildren<QLabel*>().isEmpty();
            },
            30000));
        // The pane shows each page whole: no sheet is squeezed to the height in sight.
        const QList<QLabel*> sheets =
            w->previewController()->previewView()->widget()->findChildren<QLabel*>();
        ASSERT_EQ(sheets.size(), 1);
        EXPECT_EQ(sheets.front()->size(), sheets.front()->pixmap().deviceIndependentSize().toSize());
        w->previewController()->grab().save(
            testsupport::BesideTest(QStringLiteral("paycheck-preview-pane-%1.png").arg(c.name)));
        const QString previewed = w->previewController()->fileURL().toLocalFile();
        ASSERT_TRUE(QFileInfo::exists(previewed));
        const std::vector<PdfWord> shown = PdfWords(previewed);
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                 QStringLiteral("-singlefile"), previewed,
                 testsupport::BesideTest(QStringLiteral("paycheck-preview-%1").arg(c.name))});
        w->preview();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                programtest::turn();
                return w->formPane()->isVisible();
            },
            30000));

        // File > Print, saved as a PDF, and the question whether the check printed right answered.
        testsupport::PdfPanel panel;
        panel.path = dir.filePath(QStringLiteral("paycheck-%1.pdf").arg(c.name));
        SetPrintPanel(&panel);
        alerts.answer(0);
        QAction* print = walk::menuAction(main(), QStringLiteral("printTF:"));
        ASSERT_TRUE(print && print->isEnabled());
        print->trigger();
        programtest::turn();
        SetPrintPanel(nullptr);
        ASSERT_EQ(panel.runs, 1);
        alerts.shown.clear();
        const std::vector<PdfWord> printed = PdfWords(panel.path);
        for (const char* expected : c.shown)
            EXPECT_TRUE(
                std::any_of(shown.begin(), shown.end(),
                            [&](const PdfWord& word) { return word.text == QLatin1String(expected); }))
                << expected << ": " << words(shown).join(u' ').toStdString();
        EXPECT_EQ(words(shown), words(printed));
        // The stub's second column of amounts is the year to date, withholdings as well as earnings.
        EXPECT_FALSE(std::any_of(printed.begin(), printed.end(),
                                 [](const PdfWord& word) { return word.text == QLatin1String("Earnings"); }));
    }
}

TEST_F(PaycheckFormTest, PaycheckDetailVoidAndDelete) {
    sick = addItem("Sick Hourly", 1, 10, expense, 0);
    recordOf(robin, [&](TFPEmpType& r) {
        r.sickHrsRate = Hours(0);
        r.sickAccrued = Hours(40);
        r.numHourlyPayItems = 1;
        r.hourlyPayItems[0] = {sick, Money(2500), Money(0)};
    });
    const int32_t paycheck = payWithSickHours();
    ASSERT_GT(paycheck, 0);
    EXPECT_EQ(stored().sickUsed, Hours(8));
    EXPECT_EQ(sickQuantity(paycheck), Hours(8));

    TransWindowController* w = openFromRegister();
    ASSERT_TRUE(w && w->formWin()) << "the double click opened the paycheck";
    ASSERT_EQ(TEditFormToTEdit(w->formWin())->view, 20);
    // The paycheck's summary and its detail button; neither the expense nor the liability tables.
    for (const int16_t id :
         {PurchObj::kPaycheckSummary, int16_t(359), int16_t(385), PurchObj::kPaycheckDetail})
        EXPECT_FALSE(FormWinGetObj(w->formWin(), id)->isHidden()) << id;
    for (const int16_t id : {PurchObj::kTabs, PurchObj::kRecalc, PurchObj::kLiabilityTabs})
        EXPECT_TRUE(FormWinGetObj(w->formWin(), id)->isHidden()) << id;
    EXPECT_EQ(label(w, 359), QStringLiteral("1,200.00")) << "salary and the sick hours' pay";
    {
        TransType t;
        ASSERT_EQ(ReadTrans(connection(), uint32_t(paycheck), t, false), 1);
        ASSERT_FALSE(t.payPeriodEnd.IsZero());
        EXPECT_EQ(label(w, 385), DateToNSString(t.payPeriodEnd)) << "the pay period's end";
    }
    picture(w->formWin(), "paycheck-form.png");

    // Paycheck Detail…: the sick hours go down to 4, the check is recorded.
    const int shown = withReviews([&] { press(w->formWin(), 374); }, {[&](FormWinType* review) {
                                      // Its earnings: the salary and the sick hours.
                                      ASSERT_EQ(r().pWageItems.Num(), 2);
                                      typeCell(review, kReviewEarnings, 1, 2, QStringLiteral("4"));
                                      press(review, kOKButtonID);
                                  }});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(label(w, 359), QStringLiteral("1,100.00"));
    press(w->formWin(), 54); // Save & New
    alerts.shown.clear();
    EXPECT_EQ(sickQuantity(paycheck), Hours(4));
    const BalType used = stored().sickUsed;

    // Edit > Void asks the payroll question; the sick hours come back.
    w = openFromRegister();
    ASSERT_TRUE(w && w->formWin());
    alerts.answer(1);
    command(216);
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown.front().informativeText, GetIndNSString(4800, 59));
    alerts.shown.clear();
    press(w->formWin(), 54);
    alerts.shown.clear();
    EXPECT_EQ(stored().sickUsed, BalSubtract(used, Hours(4))) << "the voided paycheck's hours";

    // Edit > Delete asks the payroll question of a voided, so cleared, paycheck.
    w = openFromRegister();
    ASSERT_TRUE(w && w->formWin());
    alerts.answer(1);
    command(117);
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown.front().informativeText, GetIndNSString(4800, 57));
    alerts.shown.clear();
    EXPECT_EQ(paychecks(), 0);
}

// Which question deleting or voiding asks: a reconciled paycheck 57, another 56, a year-to-date
// adjustment 60 (61 voided), a bill none.
TEST_F(PaycheckFormTest, TheQuestionOfEachKind) {
    struct Case {
        int16_t view;
        uint8_t cleared;
        int16_t deleteText, voidText;
    } cases[] = {{20, 2, 57, 59}, {20, 0, 56, 59}, {20, 1, 56, 59}, {22, 0, 60, 61}, {9, 0, 0, 0}};
    for (const Case& c : cases) {
        TransType t;
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].view = c.view;
        t.targs[0].cleared = c.cleared;
        alerts.shown.clear();
        alerts.answer(2); // declined
        bool asked = false;
        EXPECT_EQ(ConfirmPayCheckDelete(t, &asked, nullptr), c.deleteText == 0) << c.view;
        EXPECT_EQ(asked, c.deleteText != 0);
        EXPECT_EQ(alerts.shown.isEmpty() ? QString() : alerts.shown.front().informativeText,
                  c.deleteText ? GetIndNSString(4800, uint16_t(c.deleteText)) : QString());
        alerts.shown.clear();
        alerts.responses.clear();
        EXPECT_TRUE(ConfirmPayCheckVoid(t)) << "yes by default";
        EXPECT_EQ(alerts.shown.isEmpty() ? QString() : alerts.shown.front().informativeText,
                  c.voidText ? GetIndNSString(4800, uint16_t(c.voidText)) : QString());
    }
    alerts.shown.clear();
}

// A liability check of 500.00 over payroll lines of 450.00: a line inserted takes the 50.00 that balances
// it, unless the amount follows the lines. Rows with an amount need an item, an item needs a liability
// account, and a row with a memo is not empty.
TEST_F(PaycheckFormTest, TheLiabilityCheckLines) {
    const int16_t bonus = addItem("Bonus", 3, 0, expense, 0);
    for (const bool followsLines : {false, true}) {
        auto edit = NewTEditType();
        edit->view = 21;
        TransType& t = *edit->newT;
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = bank;
        t.targs[0].amount = Money(-50000);
        t.targs[1].payItem = withholding;
        t.targs[1].accnt = liability;
        t.targs[1].amount = Money(45000);
        t.numItemTargs = 1;
        RegTEditAutoSrcAmt(*edit) = followsLines;
        EXPECT_EQ(LiabilityCheckTableProc(nullptr, TableMsg::kRowCount, 0, 0, nullptr, *edit), 1);
        EXPECT_EQ(LiabilityCheckTableProc(nullptr, TableMsg::kAddRows, 0, 1, nullptr, *edit), 1);
        ASSERT_EQ(t.lastTarg, 2);
        EXPECT_EQ(t.numItemTargs, 2);
        if (followsLines)
            EXPECT_TRUE(t.targs[2].amount.IsEmpty() || IsZero(t.targs[2].amount));
        else
            EXPECT_EQ(Cents(t.targs[2].amount), 5000);
    }
    auto edit = NewTEditType();
    TableRow<TEditTable> row;
    row.row.memo = QStringLiteral("March");
    const auto buffer = reinterpret_cast<FormWord>(&row);
    EXPECT_EQ(LiabilityCheckTableProc(nullptr, TableMsg::kRowEmpty, 0, buffer, nullptr, *edit), 0)
        << "a memo";
    row.row.memo.clear();
    EXPECT_EQ(LiabilityCheckTableProc(nullptr, TableMsg::kRowEmpty, 0, buffer, nullptr, *edit), 1);
    row.row.debit = Money(1000);
    alerts.shown.clear();
    EXPECT_EQ(LiabilityCheckTableProc(nullptr, TableMsg::kValidateRow, 0, buffer, nullptr, *edit), 1);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(GetIndNSString(2500, 518)) ||
                alerts.shown[0].message.contains(GetIndNSString(2500, 518)));
    alerts.shown.clear();
    const FormFieldValue chosen = int32_t(bonus);
    EXPECT_EQ(LiabilityCheckTableProc(nullptr, TableMsg::kValidateChoice, 0,
                                      reinterpret_cast<FormWord>(&chosen), nullptr, *edit),
              1)
        << "no liability account";
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(GetIndNSString(10200, 13)) ||
                alerts.shown[0].message.contains(GetIndNSString(10200, 13)));
    alerts.shown.clear();
    const FormFieldValue withLiability = int32_t(withholding);
    EXPECT_EQ(LiabilityCheckTableProc(nullptr, TableMsg::kValidateChoice, 0,
                                      reinterpret_cast<FormWord>(&withLiability), nullptr, *edit),
              0);
}

// A liability check in the check window: the amount typed opens a payroll line, the item typed into it
// gives the line its liability account, and the recorded check holds both.
TEST_F(PaycheckFormTest, ALiabilityCheckIsTypedInItsWindow) {
    EditTrans(0, 0, 21, nullptr, 0, 0, nullptr);
    programtest::turn();
    TransWindowController* w =
        TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), TransKind::Check);
    ASSERT_TRUE(w && w->formWin());
    FormWinType* form = w->formWin();
    ASSERT_EQ(TEditFormToTEdit(form)->view, 21);
    type(form, PurchObj::kAmount, QStringLiteral("300.00"));
    TransType& t = *TEditFormToTEdit(form)->newT;
    ASSERT_EQ(t.numItemTargs, 1) << "the amount opened a payroll line";
    typeCell(form, PurchObj::kLiabilityTable, 0, 0, QStringLiteral("Federal Withholding"));
    ASSERT_TRUE(FormWinValidateCurObj(form, true, true)) << "the row is left";
    EXPECT_EQ(t.targs[1].payItem, withholding);
    EXPECT_EQ(t.targs[1].accnt, liability);
    picture(form, "liability-check.png");
    press(form, 54);
    alerts.shown.clear();
    ASSERT_EQ(w->formWin(), form);
    EXPECT_EQ(TEditFormToTEdit(form)->view, 21) << "Save & New after a new liability check starts another";
    EXPECT_EQ(TEditFormToTEdit(form)->recMode, 0);
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT group_concat(ZAMOUNT, ' ') FROM (SELECT ZAMOUNT FROM ZTARGS WHERE "
                              "ZVIEW = 21 ORDER BY ZAMOUNT);")),
        QStringLiteral("-300 300"));
}

} // namespace
