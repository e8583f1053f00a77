// An employee's address typed as a user types it, through the program's own start-up: the name filled
// into the address block from the first and last names, a click on the empty lines below it and the
// street typed there; the employee paid through Pay Employees, the paycheck read back from the store and
// opened from the checking register in the check window, then shown again by Previous after a new check
// in the same window, its summary alone where the check's tables were.

#include "../PayrollProgramSteps.h"

#include "centers/transwindows/ui/TransWindowController.h"
#include "forms/ListObj.h"
#include "forms/ui/FormsBase.h"
#include "payroll/paychecks/PayEmployees.h"
#include "purchases/PurchaseForm.h"
#include "registers/RegObj.h"

#include <QLabel>
#include <QToolButton>

namespace {

using programtest::turn;

const std::array<QString, 5> kCoryAddress{QStringLiteral("Cory Dale"), QStringLiteral("4 Elm Road"),
                                          QStringLiteral("Hartford, CT 06105"), QString(), QString()};

std::string joined(const std::array<QString, 5>& lines) {
    return QStringList(lines.begin(), lines.end()).join(QStringLiteral(" / ")).toStdString();
}

class PaycheckAddressTest : public payrolltest::PayrollProgramSteps {
protected:
    void TearDown() override { stopProgram({PayEmployeeWindow()}); }

    static QWidget* focused() { return QApplication::focusWidget(); }
    static void press(Qt::Key key) {
        QTest::keyClick(focused(), key);
        turn();
    }
    // Employees > Employee List > New: the first and last names typed and Tab on to the address, which
    // holds the name by then; a click on its empty lines, the street and the city typed; the salary; Save.
    int16_t coryByKeysAndAClick() {
        entries::NameEditWindow* w = newEmployeeWindow();
        if (!w)
            return 0;
        auto* first = control<QLineEdit>(*w, "firstName");
        auto* last = control<QLineEdit>(*w, "lastName");
        auto* block = control<QPlainTextEdit>(*w, "addressBlob");
        if (!first || !last || !block)
            return 0;
        for (int i = 0; i < 6 && focused() != first; ++i)
            press(Qt::Key_Tab);
        QTest::keyClicks(first, QStringLiteral("Cory"));
        for (int i = 0; i < 3 && focused() != last; ++i)
            press(Qt::Key_Tab);
        QTest::keyClicks(last, QStringLiteral("Dale"));
        press(Qt::Key_Tab);
        EXPECT_EQ(block->toPlainText(), QStringLiteral("Cory Dale")) << "filled in from the names";
        // The click lands on the block's second line, empty as yet.
        QTest::mouseClick(block->viewport(), Qt::LeftButton, {},
                          QPoint(40, block->cursorRect().bottom() + block->fontMetrics().height()));
        turn();
        EXPECT_EQ(focused(), block);
        QTest::keyClicks(block, QStringLiteral("4 Elm Road"));
        QTest::keyClick(block, Qt::Key_Return);
        QTest::keyClicks(block, QStringLiteral("Hartford, CT 06105"));
        press(Qt::Key_Tab);
        type(control<QLineEdit>(*w, "SSNumber"), QStringLiteral("123-45-6789"));
        EXPECT_TRUE(w->selectTab(QStringLiteral("Payroll Info")));
        turn();
        earning(*w, 0, QStringLiteral("Salary"), QStringLiteral("39,000.00"));
        choose(control<QComboBox>(*w, "payPeriod"), QStringLiteral("Biweekly"));
        choose(control<QComboBox>(*w, "stateFilingStatus"), QStringLiteral("A"));
        failShown();
        QTest::mouseClick(control<QAbstractButton>(*w, "save"), Qt::LeftButton);
        turn();
        failShown();
        return nameOf(QStringLiteral("Cory Dale"), kNameEmployee);
    }
    // Employees > Pay Employees past the first payroll's notice, every employee marked, no review; Create.
    int32_t payEveryone(int16_t employee) {
        QAction* command = walk::menuAction(program.mainWindow(), QStringLiteral("payEmployees:"));
        EXPECT_TRUE(command && command->isEnabled());
        if (!command)
            return 0;
        answering([&] { command->trigger(); }, firstModal,
                  [](FormWinType* notice) { click(notice, kOKButtonID); });
        FormWinType* pay = PayEmployeeWindow();
        EXPECT_TRUE(pay);
        if (!pay)
            return 0;
        click(pay, kPayEmpNoReviewObj);
        click(pay, kPayEmpMarkAllObj);
        createPaychecks(pay);
        for (const AlertRequest& a : alerts.shown)
            std::cerr << "ALERT " << a.message.toStdString() << " / " << a.informativeText.toStdString()
                      << "\n";
        alerts.shown.clear();
        int32_t paycheck = 0;
        for (const PayEmployeeTable& r : PayEmployeeCurrent()->rows)
            if (r.emp == employee)
                paycheck = r.lastCheck;
        FormWinAbort(pay);
        turn();
        return paycheck;
    }
    // The paycheck opened from its bank account's register by a double click on its row.
    FormWinType* openFromRegister(int16_t bank) {
        centers::ChartOfAccountsWindowController* chart = walk::openChart(program.mainWindow());
        FormWinType* reg = chart ? walk::openRegister(*chart, bank) : nullptr;
        RegObj* grid = walk::gridOf(reg);
        auto* window = reg ? qobject_cast<QWidget*>(FormWinGetWindow(reg)) : nullptr;
        auto* surface = window ? window->findChild<FormsBase*>() : nullptr;
        if (!grid || !grid->listObj || !surface)
            return nullptr;
        const QPoint at = ListItemToRect(*grid->listObj, 0, 1, true).center().toPoint();
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
        turn();
        QTest::mouseDClick(surface, Qt::LeftButton, {}, at);
        turn();
        auto* check = centers::TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(),
                                                                   centers::TransKind::Check);
        return check ? check->formWin() : nullptr;
    }
    static QRect placeOf(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        auto* w = o ? qobject_cast<QWidget*>(o->viewer()) : nullptr;
        return w ? w->geometry() : QRect();
    }
    static bool shown(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        return o && !o->isHidden();
    }
};

TEST_F(PaycheckAddressTest, EachAddressLineOnALineOfItsOwnAndTheSummaryOverNoGrid) {
    makeCompanyThroughTheInterview();
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t cory = coryByKeysAndAClick();
    ASSERT_GT(cory, 0) << "Cory Dale is saved";
    {
        const auto* n = dynamic_cast<const Name*>(gpNameList()->GetElement(cory));
        ASSERT_TRUE(n);
        EXPECT_EQ(joined(n->addr), joined(kCoryAddress));
    }
    const int32_t paycheck = payEveryone(cory);
    ASSERT_GT(paycheck, 0);
    TransType t;
    {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_EQ(ReadTrans(*fresh, uint32_t(paycheck), t, false), 1);
    }
    EXPECT_EQ(joined(t.addr), joined(kCoryAddress)) << "the paycheck's address as stored";

    // The check window: each line in a field of its own, no Print As for the name itself.
    FormWinType* form = openFromRegister(t.targs[0].accnt);
    ASSERT_TRUE(form) << "the paycheck opens from the register";
    for (int16_t i = 0; i < 5; ++i)
        EXPECT_EQ(testsupport::LineEditOf(FormWinGetObj(form, int16_t(PurchObj::kAddress + i)))->text(),
                  kCoryAddress[size_t(i)]);
    EXPECT_FALSE(shown(form, PurchObj::kPrintAs))
        << FormWinGetObjTitle(form, PurchObj::kPrintAs).toStdString();

    // Banking > Write Checks shows a new check in the window, Previous the paycheck again: its summary
    // stands alone, the labels beside their figures and over no grid of the check before.
    ASSERT_TRUE(DoMenuCommand(138, nullptr));
    turn();
    auto* window = centers::TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(),
                                                                centers::TransKind::Check);
    ASSERT_TRUE(window && window->formWin() == form);
    ASSERT_TRUE(shown(form, PurchObj::kExpenseTable)) << "the new check's expenses";
    QTest::mouseClick(window->prevButton(), Qt::LeftButton);
    turn();
    ASSERT_EQ(FormWinGetObjTitle(form, 359), QStringLiteral("1,500.00")) << "the paycheck's earnings";
    const std::pair<int16_t, int16_t> rows[] = {{358, 359}, {360, 361}, {362, 363}, {364, 365}, {384, 385}};
    for (const auto& [label, figure] : rows) {
        SCOPED_TRACE(FormWinGetObjTitle(form, label).toStdString());
        ASSERT_TRUE(shown(form, label) && shown(form, figure));
        EXPECT_FALSE(placeOf(form, label).intersects(placeOf(form, figure)));
        for (const int16_t grid : {PurchObj::kExpenseTable, PurchObj::kItemTable, int16_t(342),
                                   PurchObj::kLiabilityTable, PurchObj::kLiabilityExpenseTable})
            EXPECT_FALSE(shown(form, grid) && placeOf(form, grid).intersects(placeOf(form, label))) << grid;
    }
    if (const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        QTest::qWait(900);
        EXPECT_TRUE(testsupport::SaveScreenshot(qobject_cast<QWidget*>(FormWinGetWindow(form)), {},
                                                dir + QStringLiteral("/paycheck-after-a-check.png"), true));
    }
    // Next: the new check has its expenses again.
    QTest::mouseClick(window->nextButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(shown(form, PurchObj::kExpenseTable));
    EXPECT_FALSE(shown(form, 358));
}

} // namespace
