// The transaction forms by keys alone: the cursor is in the field the user fills first when a form opens
// and after Save, Tab runs from it through the header into the lines and on to the buttons, and the
// form's own keys save (Ctrl+S) and close (Escape, Ctrl+F4).

#include "UserBooks.h"

#include "app/ui/EventNotice.h"
#include "sales/ui/TransferFundsWindow.h"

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

// A transfer's amount, typed as digits, reads as an amount once the field is left.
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
