// The list picker as a form's list field: the checking register's payee field (Lists ▸ Chart of
// Accounts, Use Register) typed by keys. Jobs complete from any level, a row of the pop-up is picked, a
// new payee is asked for and quick-added, and a refused name keeps the focus and the colons typed.

#include "NameKindFixture.h"

#include "../../support/Screenshot.h"

#include "entries/ui/TFComboBox.h"
#include "forms/FODataBinder.h"
#include "registers/FOReg.h"

#include <QDir>
#include <QTreeView>

using namespace entries;
using programtest::turn;

namespace {

using nametest::kCustomerKind;
using nametest::kKindOK;

constexpr int kQuickAddButton = 1;

class RegisterPickerTest : public nametest::NameKindFixture {
protected:
    void SetUp() override {
        NameKindFixture::SetUp();
        if (HasFatalFailure())
            return;
        checking = addAccount("Checking", 0);
        riverside = addName(QStringLiteral("Riverside"), 0);
        kitchen = addName(QStringLiteral("Kitchen"), 0, [this](Name& n) {
            n.parent = riverside;
            n.subLevel = 1;
        });
        harbor = addName(QStringLiteral("Harbor Supply"), 1);
        ASSERT_TRUE(checking > 0 && riverside > 0 && kitchen > 0 && harbor > 0);
        QWidget* window = openRegister(checking);
        ASSERT_NE(window, nullptr);
        reg = dynamic_cast<FOReg*>(FormWinGetObj(FormWinFromWindow(window), kRegObjGrid))->regObj();
        ASSERT_NE(reg, nullptr);
        payeeObj = FormMgrGetObj(reg->formMgr.get(), kRegFieldPayee);
        ASSERT_NE(payeeObj, nullptr);
        payee = qobject_cast<TFComboBox*>(payeeObj->viewer());
        ASSERT_NE(payee, nullptr) << "the payee field is the list picker";
        QTest::mouseClick(payee, Qt::LeftButton);
        turn();
        ASSERT_EQ(QApplication::focusWidget(), payee);
    }
    void retype(const QString& text) {
        payee->selectAll();
        QTest::keyClick(payee, Qt::Key_Backspace);
        QTest::keyClicks(payee, text);
    }
    // The payee the field stored once it was left.
    int16_t payeeOfLine() const {
        const std::optional<FormFieldValue> value =
            payeeObj->dataBinder() ? payeeObj->dataBinder()->value() : std::nullopt;
        const auto* rec = value ? std::get_if<int32_t>(&*value) : nullptr;
        return rec ? int16_t(*rec) : int16_t(0);
    }

    int16_t checking = 0, riverside = 0, kitchen = 0, harbor = 0;
    RegObj* reg = nullptr;
    FormObj* payeeObj = nullptr;
    TFComboBox* payee = nullptr;
};

TEST_F(RegisterPickerTest, AJobCompletesFromItsOwnNameAndARowIsPicked) {
    QTest::keyClicks(payee, QStringLiteral("kit"));
    EXPECT_EQ(payee->text(), QStringLiteral("Riverside:kitchen"));
    EXPECT_EQ(payee->selectedText(), QStringLiteral("chen"));
    // Page Down opens the tree pop-up on what was typed: the job under its customer.
    QTest::keyClick(payee, Qt::Key_PageDown);
    ASSERT_TRUE(payee->isExpanded());
    EXPECT_EQ(payee->dataSource()->comboList(),
              (QStringList{QStringLiteral("Riverside"), QStringLiteral("Riverside:Kitchen")}));
    EXPECT_EQ(payee->popUpView()->model()->index(1, 0).data().toString(), QStringLiteral("   Kitchen"));
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(testsupport::SaveScreenshot(
            payee->QWidget::window(), {payee->popUpView()},
            QString::fromLocal8Bit(dir) + QStringLiteral("/register-picker.png"), true));
    }
    // Escape closes the pop-up only: the register stays open with the text.
    QTest::keyClick(payee, Qt::Key_Escape);
    EXPECT_FALSE(payee->isExpanded());
    EXPECT_TRUE(payee->isVisible());

    // A row taken from the pop-up by the arrows and Return, then Tab stores it.
    retype(QStringLiteral("Harb"));
    QTest::keyClick(payee, Qt::Key_PageDown);
    ASSERT_TRUE(payee->isExpanded());
    QTest::keyClick(payee, Qt::Key_Down);
    QTest::keyClick(payee, Qt::Key_Return);
    EXPECT_FALSE(payee->isExpanded());
    EXPECT_EQ(payee->text(), QStringLiteral("Harbor Supply"));
    EXPECT_EQ(QApplication::focusWidget(), payee) << "Return in the pop-up only picks";
    QTest::keyClick(payee, Qt::Key_Tab);
    turn();
    EXPECT_NE(QApplication::focusWidget(), payee);
    EXPECT_EQ(payeeOfLine(), harbor);
    failShown();
}

TEST_F(RegisterPickerTest, AnUnknownPayeeIsAskedAddedAndShownByItsFullName) {
    retype(QStringLiteral("Northwind"));
    alerts.answer(kQuickAddButton);
    const bool asked = withModalForm([&] { QTest::keyClick(payee, Qt::Key_Tab); },
                                     [&](FormWinType* kindForm) {
                                         click(kindForm, kCustomerKind);
                                         click(kindForm, kKindOK);
                                     });
    EXPECT_TRUE(asked) << "the kind question";
    turn();
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(alerts.shown.front().message.contains(QStringLiteral("Northwind")) ||
                alerts.shown.front().informativeText.contains(QStringLiteral("Northwind")));
    alerts.shown.clear();
    const int16_t added = findName(QStringLiteral("Northwind"));
    ASSERT_GT(added, 0);
    EXPECT_EQ(payee->text(), QStringLiteral("Northwind"));
    EXPECT_EQ(payeeOfLine(), added);
    const std::optional<Name> n = stored(added);
    ASSERT_TRUE(n) << "a fresh connection reads the new payee";
    EXPECT_EQ(n->type, 0);
    // The picker offers it from now on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            payee->dataSource()->loadComboList();
            return payee->dataSource()->originalList().contains(QStringLiteral("Northwind"));
        },
        10000));
}

TEST_F(RegisterPickerTest, ARefusedNameKeepsTheFocusAndTheColonsTyped) {
    // A job under a customer that does not exist is refused with a warning.
    retype(QStringLiteral("Nowhere:Shed"));
    EXPECT_EQ(payee->dataSource()->userTypedColonCount(), 1);
    QTest::keyClick(payee, Qt::Key_Tab);
    turn();
    EXPECT_FALSE(alerts.shown.isEmpty()) << "the warning";
    alerts.shown.clear();
    EXPECT_EQ(QApplication::focusWidget(), payee);
    EXPECT_EQ(payee->text(), QStringLiteral("Nowhere:Shed"));
    EXPECT_EQ(payee->dataSource()->userTypedColonCount(), 1);
    EXPECT_EQ(payeeOfLine(), 0);
    EXPECT_LE(findName(QStringLiteral("Shed")), 0);
}

} // namespace
