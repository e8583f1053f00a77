// Leaving a transaction form that holds changes, as a user does: its close box, or Edit > New while a
// typed check waits. The form asks Save / Don't Save / Cancel; Don't Save records nothing, Cancel keeps the
// window as typed, and a form whose lines are refused can still be left.

#include "UserBooks.h"

#include "app/document/WinGlue.h"

#include <QMenu>
#include <QMenuBar>

namespace {

using namespace usertest;

class LeavingFormsTest : public UserBooks {
protected:
    // Banking > Write Checks with an amount and, when given, the expense line's account.
    TransWindowController* typedCheck(const QString& account) {
        TransWindowController* w = open(138, TransKind::Check);
        if (!w)
            return nullptr;
        typeInto(line(w, PurchObj::kAmount), QStringLiteral("125.00"));
        if (!account.isEmpty())
            typeCell(table(w, PurchObj::kExpenseTable), 0, 0, account);
        EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
        alerts.shown.clear();
        return w;
    }
    // Edit > New <kind> from the main window's menu, the check window in front.
    void editNew() {
        QAction* command = main().menuBar()->findChild<QAction*>(QStringLiteral("command116"));
        ASSERT_TRUE(command);
        for (QMenu* menu : main().menuBar()->findChildren<QMenu*>())
            Q_EMIT menu->aboutToShow();
        ASSERT_TRUE(command->isEnabled()) << command->text().toStdString();
        command->trigger();
        turn();
    }
    // The one question shown since the last look: Save / Don't Save / Cancel.
    void expectSaveQuestion() {
        ASSERT_EQ(alerts.shown.size(), 1) << alertTexts().toStdString();
        const AlertRequest& asked = alerts.shown.front();
        EXPECT_EQ(asked.buttons.size(), 3) << asked.buttons.join(u'/').toStdString();
        EXPECT_TRUE(asked.buttons.contains(QStringLiteral("Save")) &&
                    asked.buttons.contains(QStringLiteral("Cancel")))
            << asked.buttons.join(u'/').toStdString();
        alerts.shown.clear();
    }
};

TEST_F(LeavingFormsTest, TheCloseBoxOnAChangedCheckAsksAndDontSaveRecordsNothing) {
    // Sound and refused (a line with an amount and no account) alike.
    for (const QString& account : {QStringLiteral("Office Supplies"), QString()}) {
        SCOPED_TRACE(account.toStdString());
        TransWindowController* w = typedCheck(account);
        ASSERT_TRUE(w);
        // Cancel: the window stays with what was typed.
        alerts.answer(3);
        closeBox(w);
        expectSaveQuestion();
        ASSERT_TRUE(isOpen(w, TransKind::Check));
        EXPECT_EQ(line(w, PurchObj::kAmount)->text(), QStringLiteral("125.00"));
        // Don't Save: the window goes, nothing is recorded.
        alerts.answer(2);
        closeBox(w);
        expectSaveQuestion();
        EXPECT_FALSE(TransWindowController::windowOfKind(doc, TransKind::Check));
        EXPECT_EQ(storedOfView(3), QStringLiteral("0"));
    }
    // Save records the sound check and closes.
    TransWindowController* w = typedCheck(QStringLiteral("Office Supplies"));
    ASSERT_TRUE(w);
    alerts.answer(1);
    closeBox(w);
    expectSaveQuestion();
    EXPECT_FALSE(TransWindowController::windowOfKind(doc, TransKind::Check));
    EXPECT_EQ(storedOfView(3), QStringLiteral("1"));
    // An untouched form closes without a question.
    w = open(138, TransKind::Check);
    ASSERT_TRUE(w);
    closeBox(w);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    EXPECT_FALSE(TransWindowController::windowOfKind(doc, TransKind::Check));
}

TEST_F(LeavingFormsTest, EditNewOnAChangedCheckAsksFirst) {
    TransWindowController* w = typedCheck(QStringLiteral("Office Supplies"));
    ASSERT_TRUE(w);
    alerts.answer(3);
    editNew();
    expectSaveQuestion();
    EXPECT_EQ(line(w, PurchObj::kAmount)->text(), QStringLiteral("125.00")) << "Cancel keeps the check";
    alerts.answer(2);
    editNew();
    expectSaveQuestion();
    EXPECT_EQ(storedOfView(3), QStringLiteral("0"));
    EXPECT_TRUE(isOpen(w, TransKind::Check));
    EXPECT_TRUE(line(w, PurchObj::kAmount)->text().isEmpty() ||
                line(w, PurchObj::kAmount)->text() == QStringLiteral("0.00"))
        << line(w, PurchObj::kAmount)->text().toStdString();
}

// A form saved by its Save button stands blank for the next one: nobody changed it, so Escape closes it
// without a question, on an item receipt as on a check (the receipt once asked "Save changes?").
TEST_F(LeavingFormsTest, ABlankFormAfterASaveClosesWithoutAQuestion) {
    struct Kind {
        int32_t command;
        TransKind kind;
        int view;
        const char* title;
    };
    for (const Kind& k :
         {Kind{265, TransKind::Bill, 19, "Receive Items"}, Kind{138, TransKind::Check, 3, "Write Checks"}}) {
        SCOPED_TRACE(k.title);
        TransWindowController* w = open(k.command, k.kind);
        ASSERT_TRUE(w);
        typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
        if (k.view == 3)
            typeInto(line(w, PurchObj::kAmount), QStringLiteral("40.00"));
        typeCell(table(w, PurchObj::kExpenseTable), 0, 0, QStringLiteral("Office Supplies"));
        if (k.view == 19)
            typeCell(table(w, PurchObj::kExpenseTable), 0, 1, QStringLiteral("40.00"));
        alerts.shown.clear();
        clickButton(w, 54);
        ASSERT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
        ASSERT_EQ(storedOfView(k.view), QStringLiteral("1"));
        ASSERT_TRUE(isOpen(w, k.kind)) << "Save leaves a blank form";
        QWidget* at = QApplication::focusWidget();
        ASSERT_TRUE(at && w->widget()->isAncestorOf(at));
        QTest::keyClick(at, Qt::Key_Escape);
        turn();
        EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
        EXPECT_FALSE(TransWindowController::windowOfKind(doc, k.kind));
        EXPECT_EQ(storedOfView(k.view), QStringLiteral("1")) << "nothing recorded twice";
        alerts.shown.clear();
    }
}

// A form window its controller closes (as a window whose transaction would not load is closed) is torn
// down with its form: no notice reaches it afterwards, and nothing of it is left to free at exit.
TEST_F(LeavingFormsTest, AFormWindowClosedByItsControllerHearsNoMoreNotices) {
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w);
    TFWindowRef window = FormWinGetWindow(form(w));
    ASSERT_TRUE(GetNotifyID(window));
    w->close();
    EXPECT_FALSE(GetNotifyID(window));
    EXPECT_FALSE(FormWinFromWindow(window)) << "the form went with its window";
    turn();
    EXPECT_FALSE(TransWindowController::windowOfKind(doc, TransKind::Check));
    record(3, bank, vendor, {{expense, 0, 0, 2500}});
    turn();
    EXPECT_EQ(storedOfView(3), QStringLiteral("1"));
}

} // namespace
