#pragma once

// Steps a user takes through the program's own windows, with keys and clicks: the chart of accounts from
// the Lists menu, a new account through its form, an account's register from the chart, a line typed in
// the register. Shared by the program's tests; each step fails the test that took it when a window is
// not where the user would find it.

#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/TFMainWindow.h"
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "entries/AccntForm.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListAccnt.h"
#include "registers/FOReg.h"
#include "registers/RegWindows.h"
#include "setup/ui/NewCompanyInterview.h"
#include "support/ModalRun.h"
#include "transactions/txlist/TxList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace walk {

inline void turn(int times = 3) {
    for (int i = 0; i < times; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// A menu command of the main window, by its object name ("command122", "closeCompany" ...).
inline QAction* menuAction(TFMainWindow& main, const QString& name) {
    return main.menuBar()->findChild<QAction*>(name);
}

inline centers::ChartOfAccountsWindowController* chartWindow() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* chart = dynamic_cast<centers::ChartOfAccountsWindowController*>(c))
            return chart;
    return nullptr;
}

// The visible form window other than a register: the one a command just opened.
inline FormWinType* openForm() {
    for (QWidget* w : QApplication::allWidgets())
        if (FormWinType* f = w->isVisible() ? FormWinFromWindow(w) : nullptr)
            if (!RegDataOf(f))
                return f;
    return nullptr;
}

inline QWidget* viewOf(FormWinType* form, int16_t id) {
    FormObj* object = form ? FormWinGetObj(form, id) : nullptr;
    return object ? qobject_cast<QWidget*>(object->viewer()) : nullptr;
}

inline QLineEdit* lineOf(QWidget* view) {
    if (auto* line = qobject_cast<QLineEdit*>(view))
        return line;
    return view ? view->findChild<QLineEdit*>() : nullptr;
}

// Types into the focused widget.
inline QWidget* focused() {
    QWidget* w = QApplication::focusWidget();
    EXPECT_TRUE(w) << "nothing has the keyboard";
    return w;
}
inline void typeKeys(const QString& text) {
    if (QWidget* w = focused(); w && !text.isEmpty())
        QTest::keyClicks(w, text);
}
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (QWidget* w = focused())
        QTest::keyClick(w, key, modifiers);
    turn();
}

// The new-company interview run by keys: the company's name (and its address, line by line, when given),
// the sole proprietor's tax form, the first industry's chart, then Finish. Starts when `open` (the button
// or command the user takes) runs; true once the interview has closed with the company open.
inline bool newCompanyByInterview(const std::function<void()>& open, const QString& name,
                                  const QStringList& address = {}) {
    auto ran = std::make_shared<bool>(false);
    testsupport::whenModalRuns<setup::NewCompanyInterview>(
        [](QWidget* w) { return qobject_cast<setup::NewCompanyInterview*>(w); },
        [name, address, ran](setup::NewCompanyInterview& window) {
            *ran = true;
            auto* field = window.findChild<QLineEdit*>(QStringLiteral("companyName"));
            auto* form = window.findChild<QComboBox*>(QStringLiteral("taxForm"));
            auto* next = window.findChild<QPushButton*>(QStringLiteral("next"));
            if (!field || !form || !next) {
                ADD_FAILURE() << "the interview's first page";
                window.close();
                return;
            }
            field->setFocus();
            QTest::keyClicks(field, name);
            if (auto* lines = window.findChild<QPlainTextEdit*>(QStringLiteral("address")); lines) {
                lines->setFocus();
                for (qsizetype k = 0; k < address.size(); ++k) {
                    if (k > 0)
                        QTest::keyClick(lines, Qt::Key_Return);
                    QTest::keyClicks(lines, address[k]);
                }
            }
            form->setFocus();
            for (int i = 0; i < 7; ++i)
                QTest::keyClick(form, Qt::Key_Down);
            // Continue past the identity and the industry, then Finish.
            for (int page = 0; page < 3 && window.isVisible(); ++page) {
                QTest::mouseClick(next, Qt::LeftButton);
                turn();
            }
            if (window.isVisible()) {
                ADD_FAILURE() << "the interview did not finish on page " << window.currentTabNumber();
                window.close();
            }
        });
    open();
    (void)QTest::qWaitFor([&] { return *ran; }, 60000);
    turn();
    return *ran && TFCompanyFileDoc::currentCompanyDoc();
}

// Lists ▸ Chart of Accounts; the chart with the keyboard in its outline.
inline centers::ChartOfAccountsWindowController* openChart(TFMainWindow& main) {
    QAction* chart = menuAction(main, QStringLiteral("command122"));
    EXPECT_TRUE(chart && chart->isEnabled());
    if (!chart)
        return nullptr;
    chart->trigger();
    turn();
    centers::ChartOfAccountsWindowController* window = chartWindow();
    EXPECT_TRUE(window);
    if (window)
        window->outline()->setFocus();
    return window;
}

// Ctrl+N in the chart: the New Account form.
inline FormWinType* newAccountForm(centers::ChartOfAccountsWindowController& chart) {
    chart.outline()->setFocus();
    QTest::keyClick(chart.outline(), Qt::Key_N, Qt::ControlModifier);
    turn();
    FormWinType* form = openForm();
    EXPECT_TRUE(form) << "Ctrl+N in the chart opens the account form";
    return form;
}

// The type list of the form, by keys: the first type whose name starts with the letters.
inline void chooseTypeByKeys(FormWinType* form, const QString& letters) {
    QWidget* types = viewOf(form, kAccntFormType);
    ASSERT_TRUE(types);
    types->setFocus();
    QTest::keyClicks(types, letters);
    turn();
}

// A new account through the form with keys only: type from the type list, then name, then Return.
inline int16_t addAccountByKeys(centers::ChartOfAccountsWindowController& chart, const QString& typeLetters,
                                const QString& name) {
    FormWinType* form = newAccountForm(chart);
    if (!form)
        return 0;
    // The form opens with the keyboard in the type list.
    chooseTypeByKeys(form, typeLetters);
    // Tab on to the name field.
    for (int i = 0; i < 6 && QApplication::focusWidget() != lineOf(viewOf(form, kAccntFormName)); ++i)
        press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), lineOf(viewOf(form, kAccntFormName)));
    typeKeys(name);
    press(Qt::Key_Return);
    turn();
    EXPECT_FALSE(openForm()) << "Return pressed OK";
    AccntsEdList* list = gpAccntList();
    for (int16_t p = 1; list && p <= list->count; ++p) {
        const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex);
        if (const Accnt* a = list->Account(rec); a && a->name == name)
            return rec;
    }
    ADD_FAILURE() << "no account " << name.toStdString();
    return 0;
}

// A double click on the account's row in the chart: its register.
inline FormWinType* openRegister(centers::ChartOfAccountsWindowController& chart, int16_t account) {
    centers::ObjectFilterProxy* node = chart.nodeForAccount(account);
    EXPECT_TRUE(node);
    if (!node)
        return nullptr;
    QTreeView* view = chart.outline();
    const QModelIndex index = chart.model()->indexForNode(node, 0);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    turn();
    FormWinType* reg = RegFindWindow(false, account);
    EXPECT_TRUE(reg) << "the account's register is open";
    return reg;
}

inline RegObj* gridOf(FormWinType* form) {
    auto* grid = form ? dynamic_cast<FOReg*>(FormWinGetObj(form, kRegObjGrid)) : nullptr;
    return grid ? grid->regObj() : nullptr;
}

inline int16_t currentField(RegObj* reg) {
    FormObj* current = reg ? FormMgrGetCurObj(reg->formMgr.get()) : nullptr;
    return current ? current->objID() : int16_t(0);
}

inline QLineEdit* fieldEdit(RegObj* reg, int16_t field) {
    FormObj* object = reg ? FormMgrGetObj(reg->formMgr.get(), field) : nullptr;
    return object ? lineOf(qobject_cast<QWidget*>(object->viewer())) : nullptr;
}

// Replaces a field's text by keys; Tab leaves it.
inline void typeInto(QLineEdit* field, const QString& text) {
    ASSERT_TRUE(field);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    turn();
}

// Types into a cell of a line-item grid: the row is opened at the column, its editor takes the keys.
inline void typeCell(PeloraTable* grid, int32_t row, int16_t column, const QString& text) {
    ASSERT_TRUE(grid && grid->selectRow(row, true, column));
    turn();
    FormObj* editor = TableGetObj(grid, column);
    QLineEdit* field = editor ? lineOf(qobject_cast<QWidget*>(editor->viewer())) : nullptr;
    ASSERT_TRUE(field) << row << "," << column;
    typeInto(field, text);
}

// One line of the register typed with keys from its date: a payment (negative) or a deposit, the
// account's first letters (empty for none), then Return. The register must have the keyboard in the
// blank line's date.
struct RegLine {
    QString date;
    QString number;
    QString amount;
    bool payment = true;
    QString account;
};
inline void typeRegisterLine(RegObj* reg, const RegLine& line) {
    // The keys go to the active window: the one that holds the register.
    if (QWidget* field = fieldEdit(reg, kRegFieldDate); field && !field->window()->isActiveWindow()) {
        field->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(field->window()));
    }
    ASSERT_EQ(currentField(reg), kRegFieldDate);
    fieldEdit(reg, kRegFieldDate)->selectAll();
    typeKeys(line.date);
    press(Qt::Key_Tab);
    ASSERT_EQ(currentField(reg), kRegFieldNumber);
    fieldEdit(reg, kRegFieldNumber)->selectAll();
    typeKeys(line.number);
    press(Qt::Key_Tab);
    ASSERT_EQ(currentField(reg), kRegFieldPayee);
    press(Qt::Key_Tab);
    const int16_t amountField = line.payment ? kRegFieldAmountRightA : kRegFieldAmountLeftA;
    for (int i = 0; i < 8 && currentField(reg) != amountField; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(currentField(reg), amountField);
    typeKeys(line.amount);
    press(Qt::Key_Tab);
    for (int i = 0; i < 8 && currentField(reg) != kRegFieldAccount; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(currentField(reg), kRegFieldAccount);
    typeKeys(line.account);
    press(Qt::Key_Return);
}

// What sqlite3 answers on the company file.
inline QString sqlite(const QString& path, const QString& query) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, query});
    EXPECT_TRUE(p.waitForFinished(10000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The books balance in the file: every master's lines sum to zero, every line with an amount has an
// account. Empty when they do; otherwise the offending masters and lines.
inline QString unbalancedBooks(const QString& path) {
    return sqlite(path, QStringLiteral("SELECT 'master ' || ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                       "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0 "
                                       "UNION ALL SELECT 'line ' || Z_PK FROM ZTARGS "
                                       "WHERE ROUND(ZAMOUNT, 2) <> 0 AND ZACCNTMO IS NULL;"));
}

} // namespace walk
