// The transaction forms by keys alone: the cursor is in the field the user fills first when a form opens
// and after Save, Tab runs from it through the header into the lines and on to the buttons, and the
// form's own keys save (Ctrl+S) and close (Escape, Ctrl+F4).

#include "UserBooks.h"

#include "app/ui/EventNotice.h"
#include "sales/ui/TransferFundsWindow.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace {

using namespace usertest;

class FormKeysTest : public UserBooks {
protected:
    void SetUp() override {
        UserBooks::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GT(addService(), 0);
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* at = focused();
        ASSERT_TRUE(at) << "nothing has the keyboard";
        QTest::keyClick(at, key, modifiers);
        turn();
    }
    // The form's object whose view (or its line) has the keyboard; 0 for none.
    static int16_t focusedObject(TransWindowController* w) {
        FormMgr* fm = FormWinGetMgr(form(w));
        FormObj* current = fm ? FormMgrGetCurObj(fm) : nullptr;
        QWidget* at = focused();
        if (!current || !at)
            return 0;
        auto* view = qobject_cast<QWidget*>(current->viewer());
        return view && (view == at || view->isAncestorOf(at)) ? current->objID() : int16_t(0);
    }
    void activate(TransWindowController* w) {
        QWidget* window = w->widget()->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        turn();
    }

    struct Kind {
        int32_t command;
        TransKind kind;
        int16_t first; // the field the user fills first
        const char* title;
    };
    const Kind kinds[3] = {
        {132, TransKind::Invoice, 603, "Create Invoices"},
        {136, TransKind::Bill, PurchObj::kPayee, "Enter Bills"},
        {138, TransKind::Check, PurchObj::kPayee, "Write Checks"},
    };
};

TEST_F(FormKeysTest, EachFormOpensAndSavesWithTheCursorInItsFirstField) {
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.title);
        TransWindowController* w = open(k.command, k.kind);
        ASSERT_TRUE(w);
        FormMgr* fm = FormWinGetMgr(form(w));
        FormObj* current = fm ? FormMgrGetCurObj(fm) : nullptr;
        EXPECT_EQ(focusedObject(w), k.first)
            << (focused() ? focused()->metaObject()->className() : "none") << " "
            << (focused() ? focused()->objectName().toStdString() : "") << " current "
            << (current ? current->objID() : -1);
        closeBox(w);
        alerts.shown.clear();
    }
}

// An invoice made by keys alone: the customer typed, Tab on into the line's item, its quantity, Ctrl+S;
// the cursor is back in the customer for the next one; Escape closes the untouched form.
TEST_F(FormKeysTest, AnInvoiceByKeysAlone) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    activate(w);
    ASSERT_EQ(focusedObject(w), 603);
    QTest::keyClicks(focused(), QStringLiteral("Greenway"));
    press(Qt::Key_Tab);
    PeloraTable* grid = table(w, 641);
    ASSERT_TRUE(grid);
    // Tab runs through the header into the first line.
    for (int i = 0; i < 30 && grid->textRow != 0; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(grid->textRow, 0) << "Tab never reached the lines";
    QTest::keyClicks(focused(), QStringLiteral("Consulting"));
    press(Qt::Key_Tab);
    const int16_t quantity = GetFieldIndex(grid, 10);
    for (int i = 0; i < 8 && grid->focusedField != quantity; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(grid->focusedField, quantity) << "Tab reaches the quantity";
    QTest::keyClicks(focused(), QStringLiteral("2"));
    press(Qt::Key_Tab);
    alerts.shown.clear();
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    EXPECT_EQ(storedOfView(4), QStringLiteral("1"));
    EXPECT_EQ(focusedObject(w), 603) << "after Save the cursor is in the customer";
    // The "Saved" notice lies over the form, inside its window, and takes no keys.
    TFEventWindowController* notice = TFEventWindowController::current();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->textString(), QStringLiteral("Saved"));
    EXPECT_FALSE(notice->isWindow());
    EXPECT_TRUE(w->widget()->isAncestorOf(notice));
    EXPECT_EQ(notice->geometry(), notice->parentWidget()->rect());
    // Escape on the blank form closes it.
    press(Qt::Key_Escape);
    EXPECT_FALSE(TransWindowController::windowOfKind(doc, TransKind::Invoice));
    // Ctrl+F4 closes a form too.
    w = open(138, TransKind::Check);
    ASSERT_TRUE(w);
    activate(w);
    press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(TransWindowController::windowOfKind(doc, TransKind::Check));
    failShown();
}

// Tab runs from a typed line past the lines' new row onto the form's buttons, Tab from the last button
// goes round to the first field, Shift+Tab from the first button comes back into the lines, and Save
// pressed by Space or Return records the form.
TEST_F(FormKeysTest, TabReachesTheButtonsAndSaveIsPressedByKeys) {
    const struct {
        Kind kind;
        int16_t grid;
        const char* name;
        const char* amount; // typed in the header's amount when the form has one
        const char* line;   // the first column of the line
        Qt::Key pressSave;
        int view;
    } cases[] = {
        {kinds[0], 641, "Greenway", nullptr, "Consulting", Qt::Key_Space, 4},
        {kinds[1], PurchObj::kExpenseTable, "Acme", "80.00", "Office Supplies", Qt::Key_Return, 9},
        {kinds[2], PurchObj::kExpenseTable, "Acme", "125.00", "Office Supplies", Qt::Key_Space, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.title);
        TransWindowController* w = open(c.kind.command, c.kind.kind);
        ASSERT_TRUE(w);
        activate(w);
        QWidget* window = w->widget();
        PeloraTable* grid = table(w, c.grid);
        auto* save = qobject_cast<QAbstractButton*>(view(w, 54));
        ASSERT_TRUE(grid && save);
        ASSERT_EQ(focusedObject(w), c.kind.first);
        QTest::keyClicks(focused(), QString::fromLatin1(c.name));
        if (c.amount) {
            for (int i = 0; i < 30 && focusedObject(w) != PurchObj::kAmount; ++i)
                press(Qt::Key_Tab);
            ASSERT_EQ(focusedObject(w), PurchObj::kAmount);
            QTest::keyClicks(focused(), QString::fromLatin1(c.amount));
        }
        for (int i = 0; i < 40 && grid->textRow != 0; ++i)
            press(Qt::Key_Tab);
        ASSERT_EQ(grid->textRow, 0) << "Tab never reached the lines";
        QTest::keyClicks(focused(), QString::fromLatin1(c.line));
        // On past the line and the new row below it to Save, never leaving the window.
        const auto tabTo = [&](const std::function<bool()>& there, Qt::KeyboardModifiers modifiers) {
            for (int i = 0; i < 60 && !there(); ++i) {
                press(Qt::Key_Tab, modifiers);
                if (!focused() || !window->isAncestorOf(focused()))
                    return false;
            }
            return there();
        };
        const auto atSave = [&] { return focused() == save; };
        ASSERT_TRUE(tabTo(atSave, Qt::NoModifier))
            << "Tab never reached Save; at " << (focused() ? focused()->metaObject()->className() : "none")
            << ", row " << grid->textRow;
        EXPECT_LE(grid->rows(), 2) << "Tab added blank lines";
        // From the last button round to the first field, and on to Save again.
        EXPECT_TRUE(tabTo([&] { return focusedObject(w) == c.kind.first; }, Qt::NoModifier));
        ASSERT_TRUE(tabTo(atSave, Qt::NoModifier));
        EXPECT_LE(grid->rows(), 2) << "a second pass added blank lines";
        // Back from the buttons into the lines, on out of their top into the header, and forwards to Save
        // once more.
        EXPECT_TRUE(tabTo([&] { return grid->isActive; }, Qt::ShiftModifier))
            << "Shift+Tab never reached the lines";
        EXPECT_TRUE(tabTo([&] { return !grid->isActive; }, Qt::ShiftModifier));
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(focused())) << "Shift+Tab left the lines for a button";
        EXPECT_NE(focusedObject(w), 0) << "Shift+Tab left the lines for no field of the form";
        ASSERT_TRUE(tabTo(atSave, Qt::NoModifier));
        if (const QString pictures = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !pictures.isEmpty()) {
            QDir().mkpath(pictures);
            EXPECT_TRUE(testsupport::SaveScreenshot(
                &main(), {}, pictures + QStringLiteral("/tab_to_save_%1.png").arg(c.view), true));
        }
        alerts.shown.clear();
        press(c.pressSave);
        EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
        EXPECT_EQ(storedOfView(c.view), QStringLiteral("1"));
        EXPECT_EQ(focusedObject(w), c.kind.first) << "after Save the cursor is in the first field";
        closeBox(w);
        alerts.shown.clear();
    }
}

// A transfer's amount, typed as digits, reads as an amount once the field is left.
// Tab through the lines of a form that has none yet: the empty first row is left for what follows the
// lines, and no second row opens below it.
TEST_F(FormKeysTest, TabThroughAnEmptyFirstRowOpensNoSecondRow) {
    const struct {
        Kind kind;
        int16_t grid;
    } cases[] = {{kinds[0], 641}, {kinds[1], PurchObj::kExpenseTable}, {kinds[2], PurchObj::kExpenseTable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.title);
        TransWindowController* w = open(c.kind.command, c.kind.kind);
        ASSERT_TRUE(w);
        activate(w);
        PeloraTable* grid = table(w, c.grid);
        auto* save = qobject_cast<QAbstractButton*>(view(w, 54));
        ASSERT_TRUE(grid && save);
        for (int i = 0; i < 40 && grid->textRow != 0; ++i)
            press(Qt::Key_Tab);
        ASSERT_EQ(grid->textRow, 0) << "Tab never reached the lines";
        for (int i = 0; i < 60 && grid->isActive; ++i)
            press(Qt::Key_Tab);
        EXPECT_FALSE(grid->isActive) << "Tab never left the lines";
        EXPECT_LE(grid->rows(), 1) << "Tab opened a row below the empty one";
        alerts.shown.clear();
        closeBox(w);
        alerts.shown.clear();
    }
}

TEST_F(FormKeysTest, ATransferAmountTypedShowsAsAnAmount) {
    ASSERT_TRUE(DoMenuCommand(1380, nullptr));
    turn();
    TransferFundsWindowController* transfer = nullptr;
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* t = dynamic_cast<TransferFundsWindowController*>(c))
            transfer = t;
    ASSERT_TRUE(transfer);
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"2000", "2,000.00"}, {"12.5", "12.50"}, {"abc", "abc"}};
    for (const auto& c : cases) {
        typeInto(transfer->amountField(), QString::fromLatin1(c.typed));
        EXPECT_EQ(transfer->amountField()->text(), QLatin1String(c.shown)) << c.typed;
    }
    alerts.shown.clear();
}

} // namespace

namespace {

// A check saved by Ctrl+S or by a click on Save: the blank check that follows has the keyboard in Pay to
// the Order of.
TEST_F(FormKeysTest, AfterACheckIsSavedTheCursorIsInItsPayee) {
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "clicked Save" : "Ctrl+S");
        TransWindowController* w = open(138, TransKind::Check);
        ASSERT_TRUE(w);
        activate(w);
        ASSERT_EQ(focusedObject(w), PurchObj::kPayee);
        QTest::keyClicks(focused(), QStringLiteral("Acme"));
        for (int i = 0; i < 30 && focusedObject(w) != PurchObj::kAmount; ++i)
            press(Qt::Key_Tab);
        ASSERT_EQ(focusedObject(w), PurchObj::kAmount);
        QTest::keyClicks(focused(), QStringLiteral("42.00"));
        PeloraTable* grid = table(w, PurchObj::kExpenseTable);
        ASSERT_TRUE(grid);
        for (int i = 0; i < 40 && grid->textRow != 0; ++i)
            press(Qt::Key_Tab);
        ASSERT_EQ(grid->textRow, 0);
        QTest::keyClicks(focused(), QStringLiteral("Office Supplies"));
        press(Qt::Key_Tab);
        alerts.shown.clear();
        if (click)
            clickButton(w, 54);
        else
            press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
        EXPECT_EQ(focusedObject(w), PurchObj::kPayee)
            << (focused() ? focused()->metaObject()->className() : "none") << " object "
            << (FormWinGetMgr(form(w)) && FormMgrGetCurObj(FormWinGetMgr(form(w)))
                    ? FormMgrGetCurObj(FormWinGetMgr(form(w)))->objID()
                    : -1);
        closeBox(w);
        alerts.shown.clear();
    }
    EXPECT_EQ(storedOfView(3), QStringLiteral("2"));
}

// A list's Ctrl+N opens its New window with the keyboard in the field the user fills first.
TEST_F(FormKeysTest, ANewEntrysWindowOpensInItsFirstField) {
    showMain(1400, 900);
    const struct {
        const char* command;
        const char* title;
    } cases[] = {
        {"customerCenter:", "New Customer"},
        {"command125", "New Employee"},
        {"command126", "New Item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QAction* list = main().menuBar()->findChild<QAction*>(QString::fromLatin1(c.command));
        ASSERT_TRUE(list);
        list->trigger();
        turn();
        ASSERT_TRUE(focused()) << "the list has the keyboard";
        QTest::keyClick(focused(), Qt::Key_N, Qt::ControlModifier);
        turn();
        QWidget* at = focused();
        ASSERT_TRUE(at) << "nothing has the keyboard";
        QWidget* window = at;
        while (window && !window->windowTitle().startsWith(QString::fromLatin1(c.title)))
            window = window->parentWidget();
        ASSERT_TRUE(window) << "the keyboard is not in the new window: " << at->metaObject()->className();
        EXPECT_TRUE(qobject_cast<QLineEdit*>(at) || qobject_cast<QComboBox*>(at))
            << at->metaObject()->className() << " " << at->objectName().toStdString();
        press(Qt::Key_Escape);
        alerts.shown.clear();
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible())
                CompanyWindowArea::frameOf(w)->close();
        turn();
        alerts.shown.clear();
    }
}

// Customers > Customer Center, Ctrl+N: the New Customer window opens with the keyboard in its name; the
// company name typed fills the address block's first line, and Tab into the block puts the cursor on a line of
// its own below it, so that the street typed next never runs on after the name.
TEST_F(FormKeysTest, NewCustomerOpensInItsNameAndTabGoesBelowTheFilledAddress) {
    showMain(1400, 900);
    QAction* center = main().menuBar()->findChild<QAction*>(QStringLiteral("customerCenter:"));
    ASSERT_TRUE(center);
    center->trigger();
    turn();
    QWidget* list = focused();
    ASSERT_TRUE(list) << "the centre has the keyboard";
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    turn();
    QWidget* window = focused() ? focused()->window() : nullptr;
    QLineEdit* name = nullptr;
    QPlainTextEdit* block = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible() && w->windowTitle().startsWith(QStringLiteral("New Customer"))) {
            name = w->findChild<QLineEdit*>(QStringLiteral("name"));
            block = w->findChild<QPlainTextEdit*>(QStringLiteral("addressBlob"));
            window = w;
        }
    ASSERT_TRUE(window && name && block) << "Ctrl+N opens New Customer";
    ASSERT_EQ(focused(), name) << (focused() ? focused()->metaObject()->className() : "none") << " "
                               << (focused() ? focused()->objectName().toStdString() : "");
    QTest::keyClicks(focused(), QStringLiteral("Riverside"));
    QLineEdit* company = window->findChild<QLineEdit*>(QStringLiteral("companyName"));
    ASSERT_TRUE(company);
    for (int i = 0; i < 20 && focused() != company; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(focused(), company);
    QTest::keyClicks(focused(), QStringLiteral("Riverside Dental"));
    for (int i = 0; i < 20 && focused() != block; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(focused(), block) << "Tab reaches the address";
    QTest::keyClicks(focused(), QStringLiteral("4 Quay Rd"));
    EXPECT_EQ(block->toPlainText(), QStringLiteral("Riverside Dental\n4 Quay Rd"));
    press(Qt::Key_Escape);
    alerts.shown.clear();
}

} // namespace
