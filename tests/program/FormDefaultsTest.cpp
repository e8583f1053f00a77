// What the windows the menus open start with: the kind a new account or name is offered under, the
// account and dates a reconciliation opens on, the addresses a form fills in, and the field that has the
// keyboard when a form opens.

#include "ProgramWalk.h"
#include "UserBooks.h"

#include "entries/AccntForm.h"
#include "purchases/PurchTables.h"
#include "registers/ReconForm.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransRead.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>

namespace {

using namespace usertest;

class FormDefaultsTest : public UserBooks {
protected:
    // A picture of the window, in TF_SCREENSHOT_DIR when it is set.
    static void shoot(QWidget* window, const QString& name) {
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (dir.isEmpty() || !window)
            return;
        QDir().mkpath(dir);
        EXPECT_TRUE(testsupport::SaveScreenshot(window, {}, dir + QLatin1Char('/') + name + ".png", true));
    }
    // A deposit to the bank from the income account on the day, as the deposit form records it.
    uint32_t putDeposit(DateType day, int64_t cents) {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        const int32_t master = c ? CreateSimpleTrans(*c, 2, day, bank, income, money(cents), customer,
                                                     QStringLiteral("deposit"), 0, 0)
                                 : 0;
        turn();
        return master > 0 ? uint32_t(master) : 0;
    }
    // The dates of the lines a reconciliation list shows, top to bottom.
    static std::vector<int32_t> listedDays(FormWinType* recon, ReconSide side) {
        std::vector<int32_t> days;
        FOTxl* list = ReconListTxl(recon, side);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        for (int32_t row = 0; list && c && row < FOTxlGetItemCount(list); ++row) {
            Target line;
            days.push_back(TargReadKeep(*c, uint32_t(FOTxlGetRecNum(list, row)), line) ? line.date.Get()
                                                                                       : -1);
        }
        return days;
    }
    // The text the form's type list shows.
    static QString typeShown(FormWinType* accountForm) {
        QWidget* types = walk::viewOf(accountForm, kAccntFormType);
        if (auto* combo = qobject_cast<QComboBox*>(types))
            return combo->currentText();
        if (auto* list = qobject_cast<QAbstractItemView*>(types))
            return list->currentIndex().data().toString();
        return QStringLiteral("(no type list: %1)")
            .arg(types ? QString::fromLatin1(types->metaObject()->className()) : QStringLiteral("none"));
    }
};

// An account typed in a check's expense line that is not in the chart: Set Up opens the account's form on
// the type the column holds, Expense.
TEST_F(FormDefaultsTest, ANewAccountFromAnExpenseLineOpensOnExpense) {
    TransWindowController* check = open(138, TransKind::Check);
    ASSERT_TRUE(check);
    PeloraTable* grid = table(check, PurchObj::kExpenseTable);
    ASSERT_TRUE(grid);
    ASSERT_TRUE(grid->selectRow(0, true, ExpenseColumn::kAccount));
    turn();
    QLineEdit* cell = lineOf(TableGetObj(grid, ExpenseColumn::kAccount)->viewer());
    ASSERT_TRUE(cell);
    cell->setFocus();
    QTest::keyClicks(cell, QStringLiteral("Travel"));
    QString shown;
    alerts.answer(1);
    const bool setUp = withModalForm([cell] { QTest::keyClick(cell, Qt::Key_Tab); },
                                     [&shown](FormWinType* form) {
                                         shoot(qobject_cast<QWidget*>(FormWinGetWindow(form)),
                                               QStringLiteral("new-account-expense-line"));
                                         shown = typeShown(form);
                                         FormWinAbort(form);
                                     });
    ASSERT_TRUE(setUp) << alertTexts().toStdString();
    EXPECT_EQ(shown, QStringLiteral("Expense"));
    alerts.shown.clear();
}

// Banking > Reconcile with the bank's register in front, after lines were typed in it: the window opens on
// the register's account with the service charge's and the interest's dates proposed (today: the account
// was never charged); deposits recorded while it is open take their places by date.
TEST_F(FormDefaultsTest, ReconcileFromARegisterOpensOnItsAccount) {
    centers::ChartOfAccountsWindowController* chart = walk::openChart(main());
    ASSERT_TRUE(chart);
    FormWinType* regWindow = walk::openRegister(*chart, bank);
    ASSERT_TRUE(regWindow);
    RegObj* reg = walk::gridOf(regWindow);
    ASSERT_TRUE(reg);
    ASSERT_NO_FATAL_FAILURE(
        walk::typeRegisterLine(reg, {QStringLiteral("12/20/2026"), QString(), QStringLiteral("40.00"), true,
                                     QStringLiteral("Off")}));
    failShown();
    QAction* reconcile = walk::menuAction(main(), QStringLiteral("command141"));
    ASSERT_TRUE(reconcile);
    reconcile->trigger();
    turn();
    FormWinType* recon = ReconFindWindow();
    ASSERT_TRUE(recon);
    const ReconData& data = *ReconDataOf(recon);
    EXPECT_EQ(data.accnt, bank);
    QLineEdit* account = walk::lineOf(walk::viewOf(recon, kReconAccntObj));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->text(), QStringLiteral("Checking"));
    EXPECT_EQ(data.scDate.Get(), GetSystemDate().Get());
    EXPECT_EQ(data.intDate.Get(), GetSystemDate().Get());
    for (const int day : {20, 3, 9})
        ASSERT_GT(putDeposit(DateType(int16_t(day), 12, 126), 1500), 0u);
    shoot(qobject_cast<QWidget*>(FormWinGetWindow(recon)), QStringLiteral("reconcile-from-register"));
    EXPECT_EQ(listedDays(recon, ReconSide::Debits),
              (std::vector<int32_t>{DateType(3, 12, 126).Get(), DateType(9, 12, 126).Get(),
                                    DateType(20, 12, 126).Get()}));
    alerts.shown.clear();
}

// Customers > Create Estimates opens with the keyboard in the customer:job field, every time: the first
// letters typed go there.
TEST_F(FormDefaultsTest, CreateEstimatesOpensWithTheKeyboardInTheCustomer) {
    PrefGetPref()->setIsEstimatingActive(true);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QAction* command = walk::menuAction(main(), QStringLiteral("command804"));
        ASSERT_TRUE(command);
        command->trigger();
        turn();
        TransWindowController* estimate = TransWindowController::windowOfKind(doc, TransKind::Estimate);
        ASSERT_TRUE(estimate && estimate->formWin());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(estimate->widget()));
        FormObj* name = FormWinGetObj(form(estimate), 403);
        QLineEdit* field = name ? lineOf(name->viewer()) : nullptr;
        ASSERT_TRUE(field);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, field) << (focus ? focus->metaObject()->className() : "nothing") << " "
                                << (focus ? focus->objectName().toStdString() : "");
        if (round == 0)
            shoot(estimate->widget()->window(), QStringLiteral("create-estimates-opened"));
        if (focus) {
            QTest::keyClicks(focus, QStringLiteral("Gre"));
            turn();
        }
        EXPECT_TRUE(field->text().startsWith(QStringLiteral("Gre"))) << field->text().toStdString();
        field->clear();
        closeBox(estimate);
        alerts.shown.clear();
    }
}

} // namespace
