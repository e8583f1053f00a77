// What the windows the menus open start with: the kind a new account or name is offered under, the
// account and dates a reconciliation opens on, the addresses a form fills in, and the field that has the
// keyboard when a form opens.

#include "ProgramWalk.h"
#include "UserBooks.h"

#include "entries/AccntForm.h"
#include "purchases/PurchTables.h"
#include "support/Screenshot.h"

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

} // namespace
