// The employee window's Payroll Info tab as the program opens it: Lists > Employee List, a double click on
// the employee, an existing hourly payroll item typed by its name into the hourly grid with a rate, Save;
// a fresh connection reads the row in the employee's payroll record.

#include "centers/listwindows/NameListLogic.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/NameListWindows.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "entries/ui/NameEditWindow.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/editors/PayItemEditor.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItemGrids.h"
#include "payroll/items/PayItemList.h"
#include "support/ProgramCompany.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QTreeView>

namespace {

using centers::NameListWindowController;
using entries::NameEditWindow;
using programtest::turn;

// Both tests drive the same window through these helpers, which take no row and no form. A test
// therefore opens one employee window, selects the Payroll Info tab and gives the hourly grid the
// focus before it types. The ASSERT in typeCell leaves only that helper, so the test goes on to
// its later checks.
class EmployeePayrollWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is looked for
        // here, before a window is shown for a company that may not be there.
        ASSERT_FALSE(HasFatalFailure());
        showMain(1200, 760);
    }
    // Searches the application's widgets because the double click hands back no pointer. Hidden
    // windows of the type are passed over, and null means none is showing; with two visible, which
    // one comes back is not defined.
    static NameEditWindow* nameWindow() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* n = dynamic_cast<NameEditWindow*>(w); n && n->isVisible())
                return n;
        return nullptr;
    }
    // The column's editor may be a line edit itself or a widget that holds one: the cast covers
    // the first, findChild the second. A column without an editor or viewer gives null, which
    // typeCell reports with the column number.
    static QLineEdit* cellLine(PeloraTable* table, int16_t column) {
        FormObj* editor = TableGetObj(table, column);
        auto* viewer = editor ? qobject_cast<QWidget*>(editor->viewer()) : nullptr;
        auto* line = qobject_cast<QLineEdit*>(viewer);
        return line || !viewer ? line : viewer->findChild<QLineEdit*>();
    }
    static void typeCell(PeloraTable* table, int16_t column, const QString& text) {
        QLineEdit* line = cellLine(table, column);
        ASSERT_NE(line, nullptr) << column;
        line->setFocus();
        // With the old text selected, the first key replaces it; otherwise the typed text would be
        // added to what the cell already holds.
        line->selectAll();
        QTest::keyClicks(line, text);
        // Tab leaves the cell, which is when the grid takes the entry; in the second test this key
        // brings up the set-up question.
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
};

TEST_F(EmployeePayrollWindowTest, AnHourlyItemTypedByNameOnThePayrollTabIsStored) {
    PayItemType wage;
    wage.name = QStringLiteral("Hourly Wage");
    wage.payItemType = kPayKindHourly;
    // The item is stored before the window opens, so the name typed later matches an entry and no
    // set-up question comes up.
    const int16_t item = write(gpPayItemList(), 0, wage);
    ASSERT_GT(item, 0);
    Name lee(kNameEmployee);
    lee.name = QStringLiteral("Lee Park");
    lee.initials = QStringLiteral("LP");
    const int16_t emp = write(gpNameList(), 3, lee);
    ASSERT_GT(emp, 0);

    QAction* list = main().menuBar()->findChild<QAction*>(QStringLiteral("command125"));
    ASSERT_TRUE(list) << "Lists > Employee List";
    list->trigger();
    turn();
    // One controller class serves several kinds of name list, so the kind picks out the employees'
    // window.
    auto* employees = centers::FindListWindow<NameListWindowController>(
        TFCompanyFileDoc::currentCompanyDoc(),
        [](const NameListWindowController& n) { return n.kind() == centers::NameListKind::Employees; });
    ASSERT_TRUE(employees);
    QTreeView* tree = employees->outline();
    // Searches child rows as well and stops at the first exact match, so the row's place in the
    // list does not matter.
    const QModelIndexList found =
        tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Lee Park"), 1,
                             Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    // visualRect is in viewport coordinates, so the clicks go to the viewport and not to the tree
    // itself.
    const QPoint at = tree->visualRect(found.front()).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    turn();
    NameEditWindow* w = nameWindow();
    ASSERT_TRUE(w) << "the employee's window";
    ASSERT_TRUE(w->selectTab(QStringLiteral("Payroll Info")));
    turn();
    FormWinType* form = FormWinFromWindow(w);
    // A null form or an object of another type both end as a null table, so the one assertion
    // below covers each case.
    auto* table = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kHourlyGridObj)) : nullptr;
    ASSERT_TRUE(table && table->peloraTable());
    FormWinSelectObj(form, kHourlyGridObj, kFocusTypeMove);
    turn();
    typeCell(table->peloraTable(), 0, QStringLiteral("Hourly Wage"));
    typeCell(table->peloraTable(), 1, QStringLiteral("21.50"));
    auto* save = w->findChild<QAbstractButton*>(QStringLiteral("save"));
    ASSERT_TRUE(save);
    QTest::mouseClick(save, Qt::LeftButton);
    turn();
    failShown();
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    TFPEmpType payroll;
    ASSERT_EQ(TFPReadEmpData(*fresh, payroll, emp), kEmpDataFound);
    // Fatal, because the lines below read element 0.
    ASSERT_EQ(payroll.numHourlyPayItems, 1);
    EXPECT_EQ(payroll.hourlyPayItems[0].payItem, item);
    EXPECT_EQ(BalCompare(payroll.hourlyPayItems[0].amount, DollarType(21, 50, true)), 0);
}

// A payroll item name that is not in the list opens the item's set-up with the name filled in.
TEST_F(EmployeePayrollWindowTest, ATypedNewItemNameOpensTheEditorWithTheName) {
    Name lee(kNameEmployee);
    lee.name = QStringLiteral("Lee Park");
    ASSERT_GT(write(gpNameList(), 3, lee), 0);
    QAction* list = main().menuBar()->findChild<QAction*>(QStringLiteral("command125"));
    ASSERT_TRUE(list);
    list->trigger();
    turn();
    auto* employees = centers::FindListWindow<NameListWindowController>(
        TFCompanyFileDoc::currentCompanyDoc(),
        [](const NameListWindowController& n) { return n.kind() == centers::NameListKind::Employees; });
    ASSERT_TRUE(employees);
    QTreeView* tree = employees->outline();
    const QModelIndexList found =
        tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Lee Park"), 1,
                             Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    const QPoint at = tree->visualRect(found.front()).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    turn();
    NameEditWindow* w = nameWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->selectTab(QStringLiteral("Payroll Info")));
    turn();
    FormWinType* form = FormWinFromWindow(w);
    auto* table = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kHourlyGridObj)) : nullptr;
    ASSERT_TRUE(table && table->peloraTable());
    FormWinSelectObj(form, kHourlyGridObj, kFocusTypeMove);
    turn();

    // The set-up question: Set Up; then the kind (hourly), then the editor with the typed name.
    alerts.answer(1);
    QString prefilled;
    int forms = 0;
    // The Tab in typeCell does not return until the windows it opens are closed, so a timer has to
    // answer them from inside that call.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        FormWinType* modal = modalForm();
        if (!modal)
            return;
        // Looked for first, so a window with this control is never taken for the editor. Space
        // presses the focused button, as a user's key would, before OK.
        if (FormWinValidObjID(modal, 30431)) {
            ++forms;
            FormWinSelectObj(modal, 30431, kFocusTypeMove);
            if (auto* b = qobject_cast<QAbstractButton*>(FormWinGetObj(modal, 30431)->viewer()))
                QTest::keyClick(b, Qt::Key_Space);
            click(modal, kOKButtonID);
        } else if (PayItemWindowObj(modal, payobj::kName)) {
            ++forms;
            QLineEdit* name = testsupport::LineEditOf(PayItemWindowObj(modal, payobj::kName));
            // The count runs over both windows: the kind dialog is 1, the editor 2. Should the
            // editor come without the dialog, it counts as 1 and the name stays empty. The text is
            // read before the click can close the window.
            if (forms == 2)
                prefilled = name ? name->text() : QString();
            // OK once; a window still open after it is cancelled (the test then fails on what is missing).
            click(modal, forms < 4 ? kOKButtonID : kCancelButtonID);
        }
    });
    poll.start();
    typeCell(table->peloraTable(), 0, QStringLiteral("Overtime"));
    poll.stop();
    turn();
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_EQ(alerts.shown.front().buttons, (QStringList{"Set Up", "Cancel"})) << "no quick add";
    // The expected question is taken off first, so failShown looks only at alerts nobody foresaw.
    alerts.shown.erase(alerts.shown.begin());
    failShown();
    // Exactly two also shows that each window closed at its first OK, as one left open would be
    // counted again.
    EXPECT_EQ(forms, 2) << "the kind dialog, then the editor";
    EXPECT_EQ(prefilled, QStringLiteral("Overtime"));
    const int16_t overtime = FindPayItemName(QStringLiteral("Overtime"));
    ASSERT_GT(overtime, 0) << "the item is set up";
    // The kind was chosen only in the first dialog, so this shows that the choice reached the
    // stored item.
    EXPECT_EQ(gpPayItemList()->Entry(overtime)->payItemType, kPayKindHourly);
    alerts.shown.clear();
}

} // namespace
