// A keyboard user through the program's own windows: Tab in New Account reaches every control, Escape
// on an open list closes only the list, the register keeps a refused line with the focus where the fault
// is, random lines typed in the register always leave the books balanced, and the register's columns
// show their contents in both views. Under the virtual display the windows are photographed.

#include "ProgramWalk.h"

#include "app/document/CompanyOpenClose.h"
#include "centers/listwindows/ListOutlineModel.h"
#include "centers/listwindows/ui/ListWindowController.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/UserDefaults.h"
#include "entries/ui/TFComboBox.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "program/ui/ProgramStartUp.h"
#include "purchases/PurchaseForm.h"
#include "records/ListRecords.h"
#include "registers/RegSplit.h"
#include "sales/other/GenJrnl.h"
#include "sales/other/GenJrnlForm.h"
#include "sales/payments/DepositForm.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeView>

#include <functional>
#include <random>

namespace {

using namespace walk;

QString screenshotPath(const char* name) {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

class KeyboardWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        ASSERT_TRUE(program.start());
        // The program installs its own alert windows; the test answers them instead.
        SetAlertPresenter(&alerts);
        companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                          const QString&) { return file(); };
        ASSERT_TRUE(
            TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Acme Bakery"), QStringLiteral("Acme")));
        turn();
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
        program.mainWindow().resize(1100, 720);
        program.mainWindow().show();
        program.mainWindow().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&program.mainWindow()));
        chart = openChart(program.mainWindow());
        ASSERT_TRUE(chart);
    }
    void TearDown() override {
        if (FormWinType* form = openForm())
            FormWinAbort(form);
        QueryCloseSystem(false, false, false);
        turn();
        program.terminate();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    QString file() const { return dir.filePath(QStringLiteral("Acme.tf2012")); }
    void failOnAlerts() {
        for (const AlertRequest& shown : alerts.shown)
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
        alerts.shown.clear();
    }
    // A bank account and an expense account, both made through New Account; the bank's register open.
    RegObj* checkingRegister() {
        checking = addAccountByKeys(*chart, QStringLiteral("B"), QStringLiteral("Checking"));
        supplies = addAccountByKeys(*chart, QStringLiteral("Ex"), QStringLiteral("Flour & Supplies"));
        failOnAlerts();
        if (!checking || !supplies)
            return nullptr;
        reg = openRegister(*chart, checking);
        RegObj* grid = gridOf(reg);
        EXPECT_TRUE(grid);
        return grid;
    }

    // The transaction window a menu command opens, for the property tests of the forms.
    centers::TransWindowController* openTransWindow(const char* command, centers::TransKind kind) {
        QAction* action = menuAction(program.mainWindow(), QString::fromLatin1(command));
        EXPECT_TRUE(action && action->isEnabled()) << command;
        if (!action)
            return nullptr;
        action->trigger();
        turn();
        centers::TransWindowController* w =
            centers::TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), kind);
        EXPECT_TRUE(w && w->formWin());
        return w && w->formWin() ? w : nullptr;
    }
    // Save in the window; true when it was refused, and the window then closed without saving after
    // `whileRefused` looked at it.
    bool refusedOnSave(centers::TransWindowController* w, const std::function<void()>& whileRefused = {}) {
        return refusedOnSave(w->formWin(), 54, whileRefused);
    }
    // The same for any form window and its save button.
    bool refusedOnSave(FormWinType* form, int16_t button, const std::function<void()>& whileRefused = {}) {
        const qsizetype before = alerts.shown.size();
        auto* save = qobject_cast<QAbstractButton*>(viewOf(form, button));
        EXPECT_TRUE(save);
        if (save)
            QTest::mouseClick(save, Qt::LeftButton);
        turn();
        if (alerts.shown.size() == before)
            return false;
        if (whileRefused)
            whileRefused();
        alerts.shown.clear();
        alerts.answer(2);
        FormWinAbort(form);
        turn();
        alerts.shown.clear();
        return true;
    }
    static QString randomMoney(std::mt19937& random, int fromCents = 1) {
        const int cents = std::uniform_int_distribution<int>(fromCents, 99999)(random);
        return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    program::Program program;
    centers::ChartOfAccountsWindowController* chart = nullptr;
    int16_t checking = 0;
    int16_t supplies = 0;
    FormWinType* reg = nullptr;
};

TEST_F(KeyboardWalkTest, TabInNewAccountReachesEveryControlAndEscapeClosesOnlyAnOpenList) {
    FormWinType* form = newAccountForm(*chart);
    ASSERT_TRUE(form);
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
    ASSERT_TRUE(window);
    // Tab from the name field round the whole form, noting every control it stops at.
    QLineEdit* name = lineOf(viewOf(form, kAccntFormName));
    ASSERT_TRUE(name);
    FormWinSelectObj(form, kAccntFormName, kFocusTypeMove);
    ASSERT_EQ(QApplication::focusWidget(), name);
    QList<QWidget*> stops;
    for (int i = 0; i < 40; ++i) {
        press(Qt::Key_Tab);
        QWidget* at = QApplication::focusWidget();
        ASSERT_TRUE(at);
        if (at == name)
            break;
        stops << at;
    }
    EXPECT_EQ(QApplication::focusWidget(), name) << "Tab comes round to where it started";
    const auto reached = [&](int16_t id) {
        QWidget* view = viewOf(form, id);
        return view && (stops.contains(view) || stops.contains(lineOf(view)));
    };
    const int16_t controls[] = {kAccntFormType,  kAccntFormSubBox, kAccntFormInactive,  kOKButtonID,
                                kCancelButtonID, kAccntFormDesc,   kAccntFormOpeningBal};
    for (int16_t id : controls) {
        QWidget* view = viewOf(form, id);
        if (view && view->isVisible() && view->isEnabled()) {
            EXPECT_TRUE(reached(id)) << "Tab never reaches object " << id;
        }
    }
    // Every visible, enabled button and check box of the window is a stop.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && !b->text().isEmpty()) {
            EXPECT_TRUE(stops.contains(b)) << b->text().toStdString();
        }
    // Back-tab walks the same stops the other way.
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), stops.value(stops.size() - 1));
    // Space on a check box reached by Tab turns it on.
    auto* subBox = qobject_cast<QAbstractButton*>(viewOf(form, kAccntFormSubBox));
    ASSERT_TRUE(subBox);
    for (int i = 0; i < 40 && QApplication::focusWidget() != subBox; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), subBox);
    press(Qt::Key_Space);
    EXPECT_TRUE(subBox->isChecked());

    // Escape with the parent account's list open closes the list; the window keeps what was typed. An
    // equity account: a new company has one to choose from.
    chooseTypeByKeys(form, QStringLiteral("Eq"));
    FormWinSelectObj(form, kAccntFormName, kFocusTypeMove);
    typeKeys(QStringLiteral("Petty Cash"));
    auto* parent = qobject_cast<entries::TFComboBox*>(viewOf(form, kAccntFormParent));
    ASSERT_TRUE(parent);
    FormWinSelectObj(form, kAccntFormParent, kFocusTypeMove);
    ASSERT_EQ(QApplication::focusWidget(), parent);
    typeKeys(QStringLiteral("R"));
    // Page Down opens the list of matches.
    press(Qt::Key_PageDown);
    QPointer<QTreeView> completions = parent->popUpView();
    ASSERT_TRUE(completions);
    EXPECT_TRUE(completions->isVisible()) << "Page Down opens the list of matches";
    testsupport::SaveScreenshot(window, {completions}, screenshotPath("new_account_list_open.png"), true);
    // The keyboard stays in the field, as on the screen.
    press(Qt::Key_Escape);
    EXPECT_FALSE(completions && completions->isVisible());
    ASSERT_EQ(openForm(), form) << "Escape closed the window";
    EXPECT_EQ(name->text(), QStringLiteral("Petty Cash"));
    // The type list too.
    auto* types = qobject_cast<QComboBox*>(viewOf(form, kAccntFormType));
    ASSERT_TRUE(types);
    types->setFocus();
    types->showPopup();
    turn();
    ASSERT_TRUE(types->view()->isVisible());
    QTest::keyClick(types->view(), Qt::Key_Escape);
    turn();
    EXPECT_FALSE(types->view()->isVisible());
    ASSERT_EQ(openForm(), form);
    EXPECT_EQ(name->text(), QStringLiteral("Petty Cash"));
    // With no list open, Escape is Cancel.
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Escape);
    turn();
    EXPECT_FALSE(openForm());
    failOnAlerts();
}

// The parent account's arrow opens its list by the mouse; a clicked row becomes the parent, a second
// click of the arrow closes the list again, and OK stores the account under the parent picked.
TEST_F(KeyboardWalkTest, TheParentAccountsArrowOpensItsListAndAClickedRowIsTheParent) {
    const int16_t checking = addAccountByKeys(*chart, QStringLiteral("B"), QStringLiteral("Checking"));
    ASSERT_GT(checking, 0);
    FormWinType* form = newAccountForm(*chart);
    ASSERT_TRUE(form);
    chooseTypeByKeys(form, QStringLiteral("B"));
    FormWinSelectObj(form, kAccntFormName, kFocusTypeMove);
    typeKeys(QStringLiteral("Payroll Checking"));
    auto* parent = qobject_cast<entries::TFComboBox*>(viewOf(form, kAccntFormParent));
    ASSERT_TRUE(parent);
    EXPECT_FALSE(parent->isEnabled()) << "the parent waits for the sub-account box";
    auto* subBox = qobject_cast<QAbstractButton*>(viewOf(form, kAccntFormSubBox));
    ASSERT_TRUE(subBox);
    QTest::mouseClick(subBox, Qt::LeftButton, {}, QPoint(6, subBox->height() / 2));
    turn();
    ASSERT_TRUE(parent->isEnabled());
    QAbstractButton* arrow = parent->dropButton();
    ASSERT_TRUE(arrow && arrow->isVisible());
    QTest::mouseClick(arrow, Qt::LeftButton);
    turn();
    ASSERT_TRUE(parent->isExpanded());
    EXPECT_EQ(QApplication::focusWidget(), parent) << "the click takes the keyboard to the field";
    const QStringList rows = parent->dataSource()->comboList();
    const int row = int(rows.indexOf(QStringLiteral("Checking")));
    ASSERT_GE(row, 0) << rows.join(u',').toStdString();
    QTreeView* list = parent->popUpView();
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
    turn();
    EXPECT_FALSE(parent->isExpanded());
    EXPECT_EQ(parent->text(), QStringLiteral("Checking"));
    QTest::mouseClick(arrow, Qt::LeftButton);
    turn();
    EXPECT_TRUE(parent->isExpanded());
    QTest::mouseClick(arrow, Qt::LeftButton);
    turn();
    EXPECT_FALSE(parent->isExpanded());
    auto* ok = qobject_cast<QAbstractButton*>(viewOf(form, kOKButtonID));
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    turn();
    EXPECT_FALSE(openForm());
    failOnAlerts();
    AccntsEdList* accounts = gpAccntList();
    const Accnt* payroll = nullptr;
    for (int16_t p = 1; p <= accounts->count; ++p)
        if (const Accnt* a = accounts->Account(EdListIndexToItem(accounts, p, kEdListMainIndex));
            a && a->name == QStringLiteral("Payroll Checking"))
            payroll = a;
    ASSERT_TRUE(payroll);
    EXPECT_EQ(payroll->parent, checking);
}

// Lists > Other Names List's Use with a check written behind it: the chosen name goes into the check's
// Pay to the Order of field, the field the keyboard was in.
TEST_F(KeyboardWalkTest, UseInTheOtherNamesListPutsTheNameIntoTheCheckBehind) {
    // A check is written from a bank account.
    ASSERT_TRUE(checkingRegister());
    FormWinAbort(reg);
    turn();
    {
        Name n(3);
        n.name = QStringLiteral("Harbor Post Office");
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        ASSERT_GT(EdListWriteElement(c.get(), EdListTypeToList(kNamesListID), 4, 0, n), 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
    }
    centers::TransWindowController* check = openTransWindow("command138", centers::TransKind::Check);
    ASSERT_TRUE(check);
    FormWinSelectObj(check->formWin(), PurchObj::kPayee, kFocusTypeMove);
    QLineEdit* payee = lineOf(viewOf(check->formWin(), PurchObj::kPayee));
    ASSERT_TRUE(payee);
    QAction* names = menuAction(program.mainWindow(), QStringLiteral("command258"));
    ASSERT_TRUE(names && names->isEnabled());
    names->trigger();
    turn();
    centers::ListWindowController* list = nullptr;
    for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
        if (auto* found = dynamic_cast<centers::ListWindowController*>(c))
            list = found;
    ASSERT_TRUE(list);
    QModelIndex row;
    for (const centers::ObjectFilterProxy* node : list->logic().visibleRows())
        if (node->representedObject()->name() == QStringLiteral("Harbor Post Office"))
            row = list->model()->indexForNode(node);
    ASSERT_TRUE(row.isValid());
    QTreeView* view = list->outline();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    turn();
    list->validateActionMenu(list->actionMenu());
    QAction* use = nullptr;
    for (QAction* a : list->actionMenu()->actions())
        if (a->objectName() == QLatin1String("use"))
            use = a;
    ASSERT_TRUE(use && use->isEnabled());
    use->trigger();
    turn();
    EXPECT_EQ(payee->text(), QStringLiteral("Harbor Post Office"));
    failOnAlerts();
}

// A check with money on no account is refused: the register keeps the line as typed, with the keyboard in
// the empty account field, and records it once the account is filled in.
TEST_F(KeyboardWalkTest, ARefusedLineKeepsTheEntriesAndTheFocusOnTheEmptyAccount) {
    RegObj* grid = checkingRegister();
    ASSERT_TRUE(grid);
    const uint32_t before = grid->txList->count;
    typeRegisterLine(grid, {QStringLiteral("03/02/2026"), QStringLiteral("101"), QStringLiteral("25.00"),
                            true, QString()});
    ASSERT_EQ(alerts.shown.size(), 1);
    const QString said = alerts.shown[0].message + alerts.shown[0].informativeText;
    EXPECT_TRUE(said.contains(u"account")) << said.toStdString();
    alerts.shown.clear();
    EXPECT_EQ(grid->txList->count, before) << "nothing recorded";
    EXPECT_EQ(currentField(grid), kRegFieldAccount);
    QLineEdit* account = fieldEdit(grid, kRegFieldAccount);
    ASSERT_TRUE(account);
    EXPECT_TRUE(QApplication::focusWidget() == account ||
                QApplication::focusWidget() == account->parentWidget());
    ASSERT_TRUE(fieldEdit(grid, kRegFieldAmountRightA));
    EXPECT_EQ(fieldEdit(grid, kRegFieldAmountRightA)->text(), QStringLiteral("25.00"));
    EXPECT_EQ(fieldEdit(grid, kRegFieldNumber)->text(), QStringLiteral("101"));
    EXPECT_EQ(unbalancedBooks(file()), QString());

    // "Flo" completes to the one match; Return records.
    typeKeys(QStringLiteral("Flo"));
    EXPECT_EQ(fieldEdit(grid, kRegFieldAccount)->text(), QStringLiteral("Flour & Supplies"));
    press(Qt::Key_Return);
    failOnAlerts();
    EXPECT_EQ(grid->txList->count, before + 1);
    EXPECT_EQ(currentField(grid), kRegFieldDate) << "on to the new blank line";
    EXPECT_EQ(unbalancedBooks(file()), QString());
}

// Random checks and deposits typed in the register, some with no account: whatever the register accepts,
// the file's books balance after every line.
TEST_F(KeyboardWalkTest, RandomLinesTypedInTheRegisterLeaveTheBooksBalanced) {
    RegObj* grid = checkingRegister();
    ASSERT_TRUE(grid);
    // A fixed seed keeps a failure repeatable; TF_SEED tries others.
    const unsigned seed =
        qEnvironmentVariableIsSet("TF_SEED") ? unsigned(qEnvironmentVariableIntValue("TF_SEED")) : 1228u;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const QStringList accounts = {QString(), QStringLiteral("Flo"), QStringLiteral("Re")};
    uint32_t recorded = grid->txList->count;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const int cents = std::uniform_int_distribution<int>(1, 999999)(random);
        const QString amount =
            QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
        const bool payment = random() % 2 == 0;
        const QString account = accounts[int(random() % accounts.size())];
        typeRegisterLine(grid, {QStringLiteral("03/%1/2026").arg(1 + i), QString::number(200 + i), amount,
                                payment, account});
        if (!alerts.shown.isEmpty()) {
            // Refused: the line stays, and the user gives it its account.
            EXPECT_TRUE(account.isEmpty()) << alerts.shown[0].informativeText.toStdString();
            alerts.shown.clear();
            EXPECT_EQ(grid->txList->count, recorded);
            EXPECT_EQ(unbalancedBooks(file()), QString());
            ASSERT_EQ(currentField(grid), kRegFieldAccount);
            typeKeys(QStringLiteral("Flo"));
            press(Qt::Key_Return);
        }
        failOnAlerts();
        ASSERT_EQ(grid->txList->count, ++recorded);
        ASSERT_EQ(unbalancedBooks(file()), QString());
    }
}

// The Date column holds a four-digit year, and the 1-Line view leaves no editors of the two-line view on
// the screen.
TEST_F(KeyboardWalkTest, TheRegistersColumnsShowTheirContentsInBothViews) {
    RegObj* grid = checkingRegister();
    ASSERT_TRUE(grid);
    typeRegisterLine(grid, {QStringLiteral("12/12/2026"), QStringLiteral("1001"), QStringLiteral("1,250.00"),
                            true, QStringLiteral("Flo")});
    failOnAlerts();
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(reg));
    ASSERT_TRUE(window);
    QLineEdit* date = fieldEdit(grid, kRegFieldDate);
    ASSERT_TRUE(date);
    const int needed = QFontMetrics(date->font()).horizontalAdvance(QStringLiteral("12/28/2026"));
    EXPECT_GE(date->width(), needed + 4) << "the date field shows a four-digit year";
    testsupport::SaveScreenshot(&program.mainWindow(), {}, screenshotPath("register_two_line.png"), true);

    // 1-Line: only the fields of the one line are on the screen.
    auto* oneLine = qobject_cast<QAbstractButton*>(viewOf(reg, kRegObjOneLine));
    ASSERT_TRUE(oneLine);
    QTest::mouseClick(oneLine, Qt::LeftButton);
    turn();
    ASSERT_TRUE(oneLine->isChecked());
    const QRect rows = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    for (int16_t id : {kRegFieldDate, kRegFieldNumber, kRegFieldPayee, kRegFieldAccount, kRegFieldMemo,
                       kRegFieldAmountRightA, kRegFieldAmountLeftA}) {
        FormObj* object = FormMgrGetObj(grid->formMgr.get(), id);
        auto* view = object ? qobject_cast<QWidget*>(object->viewer()) : nullptr;
        if (!view || !view->isVisible())
            continue;
        EXPECT_FALSE(object->isHidden()) << "a hidden field's editor is on the screen: " << id;
        EXPECT_TRUE(rows.contains(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()))) << id;
    }
    QLineEdit* oneLineDate = fieldEdit(grid, kRegFieldDate);
    ASSERT_TRUE(oneLineDate);
    EXPECT_GE(oneLineDate->width(), needed + 4);
    testsupport::SaveScreenshot(&program.mainWindow(), {}, screenshotPath("register_one_line.png"), true);
}

// A check split over two accounts, then raised from 250.00 to 260.00 with its splits still 250.00: the
// register refuses it naming the difference, keeps what was typed, and the file keeps the check as it was.
// Up from the blank line reaches the check with the keyboard still in a field.
TEST_F(KeyboardWalkTest, ASplitCheckRaisedAboveItsSplitsIsRefusedNamingTheDifference) {
    RegObj* grid = checkingRegister();
    ASSERT_TRUE(grid);
    ASSERT_EQ(currentField(grid), kRegFieldDate);
    fieldEdit(grid, kRegFieldDate)->selectAll();
    typeKeys(QStringLiteral("03/02/2026"));
    press(Qt::Key_Tab);
    fieldEdit(grid, kRegFieldNumber)->selectAll();
    typeKeys(QStringLiteral("300"));
    for (int i = 0; i < 8 && currentField(grid) != kRegFieldAmountRightA; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(currentField(grid), kRegFieldAmountRightA);
    typeKeys(QStringLiteral("250.00"));
    press(Qt::Key_Tab);
    // Splits: 150.00 to supplies, 100.00 to retained earnings.
    auto* splits = qobject_cast<QAbstractButton*>(viewOf(reg, kRegObjSplits));
    ASSERT_TRUE(splits);
    QTest::mouseClick(splits, Qt::LeftButton);
    turn();
    auto* area = dynamic_cast<FOTable*>(FormMgrGetObj(grid->formMgr.get(), kRegSplitTableID));
    ASSERT_TRUE(area && area->peloraTable());
    PeloraTable* table = area->peloraTable();
    const auto cell = [&](int32_t row, int16_t column, const QString& text) {
        typeCell(table, row, column, text);
    };
    cell(0, 0, QStringLiteral("Flour & Supplies"));
    cell(0, 1, QStringLiteral("150.00"));
    cell(1, 0, QStringLiteral("Retained Earnings"));
    cell(1, 1, QStringLiteral("100.00"));
    auto* record = qobject_cast<QAbstractButton*>(viewOf(reg, kRegObjRecord));
    ASSERT_TRUE(record);
    QTest::mouseClick(record, Qt::LeftButton);
    turn();
    failOnAlerts();
    ASSERT_EQ(grid->txList->count, 1u);
    const QString stored = QStringLiteral("SELECT printf('%.2f', ZAMOUNT) FROM ZTARGS ORDER BY Z_PK;");
    ASSERT_EQ(sqlite(file(), stored), QStringLiteral("-250.00\n150.00\n100.00"));

    // Up to the check: the keyboard is in its date, and Tab reaches its payment.
    ASSERT_EQ(currentField(grid), kRegFieldDate);
    press(Qt::Key_Up);
    EXPECT_EQ(grid->curItem, 0);
    ASSERT_EQ(currentField(grid), kRegFieldDate) << "the keyboard stays in the date";
    for (int i = 0; i < 8 && currentField(grid) != kRegFieldAmountRightA; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(currentField(grid), kRegFieldAmountRightA);
    fieldEdit(grid, kRegFieldAmountRightA)->selectAll();
    typeKeys(QStringLiteral("260.00"));
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    ASSERT_EQ(alerts.shown.size(), 1);
    const QString said = alerts.shown[0].message + alerts.shown[0].informativeText;
    EXPECT_TRUE(said.contains(QStringLiteral("10.00"))) << said.toStdString();
    alerts.shown.clear();
    EXPECT_EQ(fieldEdit(grid, kRegFieldAmountRightA)->text(), QStringLiteral("260.00")) << "kept as typed";
    EXPECT_NE(currentField(grid), 0) << "the keyboard stays in the line";
    EXPECT_EQ(sqlite(file(), stored), QStringLiteral("-250.00\n150.00\n100.00"));
    EXPECT_EQ(unbalancedBooks(file()), QString());
}

// Random checks typed in Banking > Write Checks: sound ones, ones with an expense line that has no account,
// ones whose two lines do not add up to the amount. The sound ones are stored, the others refused with the
// entries kept, and the file's books balance after each.
TEST_F(KeyboardWalkTest, RandomChecksWrittenInTheCheckFormLeaveTheBooksBalanced) {
    ASSERT_TRUE(checkingRegister());
    FormWinAbort(reg);
    turn();
    const unsigned seed =
        qEnvironmentVariableIsSet("TF_SEED") ? unsigned(qEnvironmentVariableIntValue("TF_SEED")) : 60u;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    int stored = 0;
    int sound = 0;
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        enum { kSound, kNoAccount, kLinesDiffer } const kind = decltype(kSound)(random() % 3);
        // Banking > Write Checks.
        centers::TransWindowController* w = openTransWindow("command138", centers::TransKind::Check);
        ASSERT_TRUE(w);
        const QString amount = randomMoney(random);
        typeInto(lineOf(viewOf(w->formWin(), PurchObj::kAmount)), amount);
        auto* expenses = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), PurchObj::kExpenseTable));
        ASSERT_TRUE(expenses && expenses->peloraTable());
        PeloraTable* table = expenses->peloraTable();
        if (kind != kNoAccount)
            typeCell(table, 0, 0, QStringLiteral("Flour & Supplies"));
        if (kind == kLinesDiffer) {
            // Two lines whose sum is more than the amount.
            typeCell(table, 0, 1, amount);
            typeCell(table, 1, 0, QStringLiteral("Flour & Supplies"));
            typeCell(table, 1, 1, randomMoney(random));
        }
        // Refused, the form keeps what was typed.
        const bool refused = refusedOnSave(
            w, [&] { EXPECT_EQ(lineOf(viewOf(w->formWin(), PurchObj::kAmount))->text(), amount); });
        EXPECT_EQ(refused, kind != kSound);
        sound += kind == kSound;
        stored += !refused;
        ASSERT_EQ(unbalancedBooks(file()), QString());
    }
    EXPECT_EQ(stored, sound);
    EXPECT_EQ(sqlite(file(), QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS;")),
              QString::number(stored));
}

// Random entries typed in Company > Make General Journal Entries: sound ones, ones whose balancing line has
// no account, ones whose credit does not equal the debit. The sound ones are stored, the others refused,
// and the file's books balance after each.
TEST_F(KeyboardWalkTest, RandomJournalEntriesLeaveTheBooksBalanced) {
    ASSERT_TRUE(checkingRegister());
    FormWinAbort(reg);
    turn();
    const unsigned seed =
        qEnvironmentVariableIsSet("TF_SEED") ? unsigned(qEnvironmentVariableIntValue("TF_SEED")) : 61u;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    int stored = 0;
    int sound = 0;
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        enum { kSound, kNoAccount, kUnequal } const kind = decltype(kSound)(random() % 3);
        // Company > Make General Journal Entries.
        centers::TransWindowController* w = openTransWindow("command140", centers::TransKind::GenJrl);
        ASSERT_TRUE(w);
        auto* area = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), kGenJrnlGridID));
        ASSERT_TRUE(area && area->peloraTable());
        PeloraTable* grid = area->peloraTable();
        // A debit to the bank of 10.00 or more; the next line takes the balancing credit.
        typeCell(grid, 0, kGenJrnlAccount, QStringLiteral("Checking"));
        typeCell(grid, 0, kGenJrnlDebit, randomMoney(random, 1000));
        if (kind != kNoAccount)
            typeCell(grid, 1, kGenJrnlAccount, QStringLiteral("Flour & Supplies"));
        if (kind == kUnequal)
            typeCell(grid, 1, kGenJrnlCredit, QStringLiteral("%1.00").arg(1 + random() % 9));
        const bool refused = refusedOnSave(w);
        EXPECT_EQ(refused, kind != kSound);
        sound += kind == kSound;
        stored += !refused;
        ASSERT_EQ(unbalancedBooks(file()), QString());
    }
    EXPECT_EQ(stored, sound);
    EXPECT_EQ(sqlite(file(), QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS;")),
              QString::number(stored));
}

// Random deposits typed in Banking > Make Deposits: sound ones, ones with a line that has no account, ones
// with cash back but no account for it, ones with more cash back than the deposit. The sound ones are
// stored, the others refused with the entries kept, and the file's books balance after each.
TEST_F(KeyboardWalkTest, RandomDepositsLeaveTheBooksBalanced) {
    ASSERT_TRUE(checkingRegister());
    FormWinAbort(reg);
    turn();
    const unsigned seed =
        qEnvironmentVariableIsSet("TF_SEED") ? unsigned(qEnvironmentVariableIntValue("TF_SEED")) : 62u;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    int stored = 0;
    int sound = 0;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        enum {
            kSound,
            kNoAccount,
            kCashBackNoAccount,
            kCashBackTooLarge
        } const kind = decltype(kSound)(random() % 4);
        // Banking > Make Deposits: with no payments waiting it opens on a new deposit to the bank.
        QAction* command = menuAction(program.mainWindow(), QStringLiteral("command134"));
        ASSERT_TRUE(command && command->isEnabled());
        command->trigger();
        turn();
        FormWinType* form = DepositOpenForm();
        ASSERT_TRUE(form);
        auto* area = dynamic_cast<FOTable*>(FormWinGetObj(form, kDepositGridObj));
        ASSERT_TRUE(area && area->peloraTable());
        PeloraTable* grid = area->peloraTable();
        const QString amount = randomMoney(random, 1000);
        if (kind != kNoAccount)
            typeCell(grid, 0, kDepColAccnt, QStringLiteral("Flour & Supplies"));
        typeCell(grid, 0, kDepColAmount, amount);
        QLineEdit* cashBack = lineOf(viewOf(form, kDepositCashBackObj));
        ASSERT_TRUE(cashBack);
        if (kind == kCashBackNoAccount)
            typeInto(cashBack, QStringLiteral("5.00"));
        if (kind == kCashBackTooLarge) {
            typeInto(lineOf(viewOf(form, kDepositCashBackAccntObj)), QStringLiteral("Retained Earnings"));
            typeInto(cashBack, QStringLiteral("%1.00").arg(1000 + random() % 9000));
        }
        failOnAlerts();
        const bool refused = refusedOnSave(form, kOKButtonID, [&] {
            EXPECT_EQ(DepositOpenForm(), form);
            EXPECT_EQ(lineOf(viewOf(form, kDepositSubtotalObj))->text(), amount);
        });
        EXPECT_EQ(refused, kind != kSound);
        EXPECT_FALSE(DepositOpenForm());
        sound += kind == kSound;
        stored += !refused;
        ASSERT_EQ(unbalancedBooks(file()), QString());
    }
    EXPECT_GT(sound, 0);
    EXPECT_LT(sound, 10);
    EXPECT_EQ(stored, sound);
    EXPECT_EQ(sqlite(file(), QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS WHERE ZVIEW = 2;")),
              QString::number(stored));
}

} // namespace

namespace {

// New Account with no name: OK says what is missing and the window stays with the type chosen.
TEST_F(KeyboardWalkTest, ANewAccountWithoutANameIsRefusedWithTheReason) {
    FormWinType* form = newAccountForm(*chart);
    ASSERT_TRUE(form);
    chooseTypeByKeys(form, QStringLiteral("B"));
    FormWinSelectObj(form, kAccntFormName, kFocusTypeMove);
    const int16_t before = gpAccntList() ? gpAccntList()->count : 0;
    press(Qt::Key_Return);
    turn();
    ASSERT_EQ(alerts.shown.size(), 1) << "OK says why";
    const QString said = alerts.shown[0].message + alerts.shown[0].informativeText;
    EXPECT_TRUE(said.contains(QStringLiteral("name"), Qt::CaseInsensitive)) << said.toStdString();
    alerts.shown.clear();
    EXPECT_EQ(openForm(), form) << "the window stays";
    EXPECT_EQ(gpAccntList()->count, before);
}

} // namespace

namespace {

// Records the account the chart has selected at the moment its delete question shows, then answers No.
class SelectionAtQuestion : public ScriptedAlertPresenter {
public:
    explicit SelectionAtQuestion(centers::ChartOfAccountsWindowController& chart) : chart_(chart) {}
    AlertResponse present(const AlertRequest& request) override {
        const std::vector<entries::TFAccount> selected = chart_.chartLogic().selectedAccounts();
        selectedAtQuestion = selected.empty() ? int16_t(0) : int16_t(selected.front().itemID());
        shown.push_back(request);
        return {2, false};
    }
    int16_t selectedAtQuestion = -1;

private:
    centers::ChartOfAccountsWindowController& chart_;
};

// Edit > Delete Account on the chosen account: the highlight stays on it while the question names it, and
// stays there when the user keeps it.
TEST_F(KeyboardWalkTest, TheDeleteQuestionKeepsTheChosenAccountHighlighted) {
    const int16_t first = addAccountByKeys(*chart, QStringLiteral("B"), QStringLiteral("Checking"));
    const int16_t second = addAccountByKeys(*chart, QStringLiteral("B"), QStringLiteral("Savings"));
    ASSERT_TRUE(first && second);
    failOnAlerts();
    centers::ObjectFilterProxy* node = chart->nodeForAccount(second);
    ASSERT_TRUE(node);
    const QModelIndex index = chart->model()->indexForNode(node, 0);
    chart->outline()->setCurrentIndex(index);
    turn();
    SelectionAtQuestion asking(*chart);
    {
        ScopedAlertPresenter scoped(&asking);
        SetAlertPresenter(&asking);
        chart->chartLogic().handleMenuCommand(centers::ListCmd::Delete);
        turn();
        SetAlertPresenter(&alerts);
    }
    ASSERT_EQ(asking.shown.size(), 1);
    EXPECT_TRUE(
        (asking.shown[0].message + asking.shown[0].informativeText).contains(QStringLiteral("Savings")))
        << asking.shown[0].message.toStdString();
    EXPECT_EQ(asking.selectedAtQuestion, second) << "the highlight stayed on the account asked about";
    const std::vector<entries::TFAccount> after = chart->chartLogic().selectedAccounts();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.front().itemID(), second);
}

} // namespace
