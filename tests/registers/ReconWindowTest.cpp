// The reconciliation window built from its form in a real (offscreen) window: the user types the ending
// balance and a service charge, marks a payment with Space and a deposit with Return and presses
// Reconcile Now; a fresh connection finds the reconciled lines, the charge and the stored report. The
// report prompt follows its choices. Under the virtual display (tests labelled screenshot) pictures of the
// window with marked lines and of the prompt go to screenshots/.

#include "FormTestSupport.h"
#include "QtFormObjects.h"
#include "ReconTestSupport.h"

#include "controls/FODrawn.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOList.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "core/values/AmountText.h"
#include "forms/FormMgr.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "registers/ReconForm.h"
#include "registers/ReconReport.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace txntest;

// The form window and its dialogs as the program has them; the lock, the user's right, the report
// prompt and the printing scripted.
class WindowHost : public ReconFormHost {
public:
    QString requestLock(const QString& name) override { return name; }
    void returnLock(const QString&) override {}
    bool mayReconcile(int16_t) override { return true; }
    bool askReport(ReconData&, ReconRptPrompt& prompt) override {
        ++reportsAsked;
        prompt.reportType = reportType;
        return true;
    }
    void printReport(ReconData&, int16_t type, DateType, bool) override { printed.push_back(type); }
    void printLastReport(ReconData&, bool) override {
        ++reprinted;
        if (whilePrinting)
            whilePrinting();
    }
    void warn(int16_t number, int16_t object) override {
        warnings.push_back({number, object});
        ReconFormHost::warn(number, object);
    }

    int reportsAsked = 0;
    int16_t reportType = 3;
    std::vector<int16_t> printed;
    int reprinted = 0;
    std::function<void()> whilePrinting;
    std::vector<std::pair<int16_t, int16_t>> warnings;
};

class ReconWindowTest : public recontest::ReconTest {
protected:
    void SetUp() override {
        ReconTest::SetUp();
        qtForms.emplace();
        SetReconHost(&windowHost);
    }
    void TearDown() override {
        if (FormWinType* form = ReconFindWindow())
            FormWinDestroy(form);
        QApplication::processEvents();
        qtForms.reset();
        ReconTest::TearDown();
    }

    static QWidget* windowOf(FormWinType* form) {
        return form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
    }
    static QWidget* viewOf(FormWinType* form, int16_t id) {
        FormObj* object = FormWinGetObj(form, id);
        return object ? qobject_cast<QWidget*>(object->viewer()) : nullptr;
    }
    static QLineEdit* editOf(FormWinType* form, int16_t id) {
        QWidget* view = viewOf(form, id);
        auto* edit = qobject_cast<QLineEdit*>(view);
        return edit ? edit : view ? view->findChild<QLineEdit*>() : nullptr;
    }
    // Types into a field of the window and leaves it with Tab, as the user would.
    static void typeInto(FormWinType* form, int16_t id, const QString& text) {
        QLineEdit* edit = editOf(form, id);
        ASSERT_TRUE(edit) << id;
        FormWinSelectObj(form, id, kFocusTypeMove);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // Selects the row of the line in the list and presses the key in it.
    void pressOnLine(FormWinType* form, ReconSide side, uint32_t recNum, Qt::Key key) {
        auto* list = dynamic_cast<FOList*>(
            FormWinGetObj(form, side == ReconSide::Credits ? kReconCreditListObj : kReconDebitListObj));
        ASSERT_TRUE(list && list->listObj());
        FormWinSelectObj(form, list->objID(), kFocusTypeMove);
        ListSelectItem(*list->listObj(), rowOf(*ReconDataOf(form), side, recNum));
        // The key goes to the widget with the focus; without a window manager the window may not be
        // active, and the key goes to the list's own view.
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            focused = viewOf(form, list->objID());
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, key);
    }
    static QString screenshotPath(const char* name) {
        const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
        const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + QLatin1String(name);
    }

    WindowHost windowHost;
    std::optional<ScopedQtFormObjects> qtForms;
};

TEST_F(ReconWindowTest, WindowTypesMarksAndReconciles) {
    const uint32_t a = bankLine(-2500, 5), b = bankLine(4000, 6);
    bankLine(-120, 7);
    ASSERT_TRUE(Reconcile(1));
    FormWinType* form = ReconFindWindow();
    ASSERT_TRUE(form);
    QWidget* window = windowOf(form);
    ASSERT_TRUE(window);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ReconData& data = *ReconDataOf(form);
    // A second Reconcile brings the window forward, whatever account it names.
    EXPECT_TRUE(Reconcile(11));
    EXPECT_EQ(ReconFindWindow(), form);
    EXPECT_EQ(data.accnt, 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Reconcile - A1"));
    EXPECT_EQ(FOTxlGetItemCount(ReconListTxl(form, ReconSide::Credits)), 2);
    EXPECT_EQ(FOTxlGetItemCount(ReconListTxl(form, ReconSide::Debits)), 1);

    typeInto(form, kReconEndBalObj, QStringLiteral("8.00"));
    EXPECT_EQ(data.endBal, Money(800));
    typeInto(form, kReconSChargeObj, QStringLiteral("7.00"));
    EXPECT_EQ(data.sCharge, Money(-700));
    EXPECT_EQ(data.creditCnt, 1);
    // The charge posts to an expense account: a line with no account is never recorded.
    data.scAccnt = 5;

    pressOnLine(form, ReconSide::Credits, a, Qt::Key_Space);
    EXPECT_EQ(storedState(a), 1);
    pressOnLine(form, ReconSide::Debits, b, Qt::Key_Return);
    EXPECT_EQ(storedState(b), 1);
    EXPECT_EQ(data.creditCnt, 2);
    EXPECT_EQ(data.debitCnt, 1);
    EXPECT_TRUE(IsZero(data.difference));
    EXPECT_TRUE(FOTxlGetCheck(ReconListTxl(form, ReconSide::Credits), rowOf(data, ReconSide::Credits, a)));
    EXPECT_EQ(editOf(form, kReconDifferenceObj)->text(), Money2NSString(Money(0), 0));
    QTest::qWait(50);
    const QString shot = screenshotPath("reconciliation_window.png");
    ASSERT_TRUE(testsupport::SaveScreenshot(window, {}, shot, true)) << shot.toStdString();

    const int64_t before = masters();
    auto* now = qobject_cast<QAbstractButton*>(viewOf(form, kReconNowBtn));
    ASSERT_TRUE(now);
    now->click();
    QApplication::processEvents();
    EXPECT_FALSE(ReconFindWindow());
    EXPECT_EQ(windowHost.reportsAsked, 1);
    EXPECT_EQ(windowHost.printed, std::vector<int16_t>{3});
    EXPECT_EQ(storedState(a), 2);
    EXPECT_EQ(storedState(b), 2);
    EXPECT_EQ(masters(), before + 1);
    EXPECT_EQ(stored(2).second, Money(4000 - 2500 - 700));
    EXPECT_TRUE(ReconReadLastReport(1));
}

// Leave keeps the marks and the account: the next Reconcile without one resumes it.
TEST_F(ReconWindowTest, LeaveKeepsTheMarks) {
    const uint32_t a = bankLine(-2500, 5);
    ASSERT_TRUE(Reconcile(1));
    FormWinType* form = ReconFindWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windowOf(form)));
    pressOnLine(form, ReconSide::Credits, a, Qt::Key_Space);
    auto* leave = qobject_cast<QAbstractButton*>(viewOf(form, kReconLeaveBtn));
    ASSERT_TRUE(leave);
    leave->click();
    QApplication::processEvents();
    EXPECT_FALSE(ReconFindWindow());
    EXPECT_EQ(storedState(a), 1);
    EXPECT_EQ(PrefGetPref()->reconAccnt(), 1);
    ASSERT_TRUE(Reconcile(0));
    ReconData* again = ReconDataOf(ReconFindWindow());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->accnt, 1);
    EXPECT_EQ(again->creditCnt, 1);
    EXPECT_EQ(again->credits, Money(-2500));
}

// An account typed into the account field: a reconcilable one is taken (its lines and title with it, a
// card's on its own position set); one that cannot be reconciled is refused with warning 99 and the field
// shows the account before.
TEST_F(ReconWindowTest, AnAccountTypedIntoTheAccountField) {
    bankLine(-2500, 5);
    TransType t;
    store(2, {{6, 1500}, {5, -1500}}, &t, DateType(12, 4, 124));
    ASSERT_TRUE(Reconcile(1));
    FormWinType* form = ReconFindWindow();
    QWidget* window = windowOf(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ReconData& data = *ReconDataOf(form);

    typeInto(form, kReconAccntObj, QStringLiteral("A6"));
    QApplication::processEvents();
    EXPECT_EQ(data.accnt, 6);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Reconcile - A6"));
    EXPECT_EQ(FOTxlGetItemCount(ReconListTxl(form, ReconSide::Debits)), 1);
    EXPECT_EQ(FOTxlGetItemCount(ReconListTxl(form, ReconSide::Credits)), 0);
    EXPECT_EQ(data.lock, ReconLockName(6));

    typeInto(form, kReconAccntObj, QStringLiteral("A2"));
    QApplication::processEvents();
    EXPECT_EQ(data.accnt, 6) << "receivables cannot be reconciled";
    ASSERT_FALSE(windowHost.warnings.empty());
    EXPECT_EQ(windowHost.warnings.back(), (std::pair<int16_t, int16_t>{kReconWarnBadAccnt, kReconAccntObj}));
    EXPECT_EQ(editOf(form, kReconAccntObj)->text(), QStringLiteral("A6"));

    typeInto(form, kReconAccntObj, QStringLiteral("A11"));
    QApplication::processEvents();
    EXPECT_EQ(data.accnt, 11);
    EXPECT_TRUE(data.isCCAccnt);
    EXPECT_FALSE(viewOf(form, kReconInterestObj)->isVisible()) << "a card records no interest";
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - A11")));
}

// Restart -5 starts afresh on the same account: the typed amounts go, the stored marks are counted
// again; any other restart drops what the connection holds unsaved.
TEST_F(ReconWindowTest, AFreshStartKeepsTheAccountAndTheMarks) {
    const uint32_t a = bankLine(-2500, 5), b = bankLine(4000, 6);
    ASSERT_TRUE(Reconcile(1));
    FormWinType* form = ReconFindWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windowOf(form)));
    ReconData& data = *ReconDataOf(form);
    typeInto(form, kReconEndBalObj, QStringLiteral("8.00"));
    typeInto(form, kReconSChargeObj, QStringLiteral("7.00"));
    pressOnLine(form, ReconSide::Credits, a, Qt::Key_Space);
    ASSERT_EQ(data.creditCnt, 2);

    ASSERT_TRUE(FormWinRestart(form, -5));
    QApplication::processEvents();
    EXPECT_EQ(ReconFindWindow(), form);
    EXPECT_EQ(data.accnt, 1);
    EXPECT_TRUE(data.endBal.IsEmpty());
    EXPECT_TRUE(IsZero(data.sCharge));
    EXPECT_EQ(data.creditCnt, 1);
    EXPECT_EQ(data.credits, Money(-2500));
    EXPECT_EQ(data.cleared, Money(-2500));
    EXPECT_EQ(storedState(a), 1);
    EXPECT_TRUE(editOf(form, kReconEndBalObj)->text().isEmpty());
    EXPECT_EQ(editOf(form, kReconSChargeObj)->text(), editOf(form, kReconInterestObj)->text());
    EXPECT_EQ(FOTxlGetItemCount(ReconListTxl(form, ReconSide::Debits)), 1);
    // The new lists take marks as before.
    pressOnLine(form, ReconSide::Debits, b, Qt::Key_Return);
    EXPECT_EQ(storedState(b), 1);
    EXPECT_EQ(data.debitCnt, 1);
    EXPECT_EQ(data.cleared, Money(4000 - 2500));

    store::ObjectPtr line = TargetMOForRecNum(*data.connection, a, true);
    ASSERT_TRUE(line);
    line->setValue(u"cleared", 0);
    ASSERT_TRUE(data.connection->managedObjectContext()->hasChanges());
    ASSERT_TRUE(FormWinRestart(form, -1));
    EXPECT_FALSE(data.connection->managedObjectContext()->hasChanges());
    EXPECT_EQ(storedState(a), 1);
    EXPECT_EQ(data.accnt, 1);
    EXPECT_EQ(data.creditCnt, 1);
}

// While the last report prints, the window refuses to close; afterwards it closes.
TEST_F(ReconWindowTest, TheWindowStaysWhileItsReportPrints) {
    bankLine(-2500, 5);
    ASSERT_TRUE(Reconcile(1));
    FormWinType* form = ReconFindWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windowOf(form)));
    ReconData& data = *ReconDataOf(form);
    ASSERT_TRUE(ReconStoreReport(data, DateType(30, 4, 124)));
    bool openWhilePrinting = false;
    windowHost.whilePrinting = [&] {
        EXPECT_TRUE(ReconIsPrinting());
        FormWinAbort(form);
        openWhilePrinting = ReconFindWindow() == form;
    };
    auto* last = qobject_cast<QAbstractButton*>(viewOf(form, kReconLastRptBtn));
    ASSERT_TRUE(last);
    last->click();
    QApplication::processEvents();
    EXPECT_EQ(windowHost.reprinted, 1);
    EXPECT_TRUE(openWhilePrinting);
    EXPECT_FALSE(ReconIsPrinting());
    ASSERT_EQ(ReconFindWindow(), form);
    FormWinAbort(form);
    QApplication::processEvents();
    EXPECT_FALSE(ReconFindWindow());
}

// Growing the window: the lists share the extra height in proportion to theirs, the buttons and the
// totals keep to the bottom and the lists take the extra width.
TEST_F(ReconWindowTest, GrowingTheWindowSharesTheHeight) {
    bankLine(-2500, 5);
    ASSERT_TRUE(Reconcile(1));
    FormWinType* form = ReconFindWindow();
    QWidget* window = windowOf(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    const QRectF deposits = FormWinGetObj(form, kReconDebitListObj)->rect();
    const QRectF payments = FormWinGetObj(form, kReconCreditListObj)->rect();
    const QRectF now = FormWinGetObj(form, kReconNowBtn)->rect();
    const QRectF cleared = FormWinGetObj(form, kReconClearedObj)->rect();
    ASSERT_TRUE(FormWinGetObj(form, kReconDiffNote));
    const QRectF note = FormWinGetObj(form, kReconDiffNote)->rect();
    EXPECT_GE(note.top(), FormWinGetObj(form, kReconDifferenceObj)->rect().bottom());
    EXPECT_LE(note.bottom(), now.top());
    window->resize(window->width() + 20, window->height() + 31);
    QApplication::processEvents();
    const int depositsShare = int(deposits.height()) * 31 / int(deposits.height() + payments.height());
    const int paymentsShare = int(payments.height()) * 31 / int(deposits.height() + payments.height());
    EXPECT_EQ(FormWinGetObj(form, kReconDebitListObj)->rect(), deposits.adjusted(0, 0, 20, depositsShare));
    EXPECT_EQ(FormWinGetObj(form, kReconCreditListObj)->rect(),
              payments.translated(0, depositsShare).adjusted(0, 0, 20, paymentsShare));
    EXPECT_EQ(FormWinGetObj(form, kReconNowBtn)->rect(), now.translated(20, 31));
    EXPECT_EQ(FormWinGetObj(form, kReconClearedObj)->rect(), cleared.translated(20, 31));
    EXPECT_EQ(FormWinGetObj(form, kReconDiffNote)->rect(), note.translated(20, 31));
    // Shrinking below the first size shrinks the lists too, as far as the window's smallest size lets it
    // (a window without a frame of its own opens at that size): nothing rides over them.
    const bool roomBelow = window->height() - 31 > window->minimumHeight();
    window->resize(window->width() - 20, window->height() - 31 - 40);
    QApplication::processEvents();
    const QRectF smaller = FormWinGetObj(form, kReconDebitListObj)->rect();
    if (roomBelow)
        EXPECT_LT(smaller.height(), deposits.height());
    else
        EXPECT_EQ(smaller, deposits);
    EXPECT_LE(smaller.bottom(), FormWinGetObj(form, kReconPayLabel1)->rect().top());
    EXPECT_LE(FormWinGetObj(form, kReconCreditListObj)->rect().bottom(),
              FormWinGetObj(form, kReconMarkedLabel)->rect().top());
}

// The report prompt: no report titles the button OK and turns Save as Text off; a report titles it Print.
TEST_F(ReconWindowTest, TheReportPromptFollowsItsChoices) {
    ReconRptPrompt prompt;
    prompt.showDiff = true;
    prompt.reportType = 2;
    prompt.closeDate = DateType(30, 4, 124);
    FormWinType* form = ReconOpenReportPrompt(prompt, false, nullptr);
    ASSERT_TRUE(form);
    QWidget* window = windowOf(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(FormWinGetObjTitle(form, kOKButtonID), QStringLiteral("Print"));
    EXPECT_TRUE(viewOf(form, kReconRptDiff)->isVisible());
    EXPECT_FALSE(viewOf(form, kReconRptSame)->isVisible());
    auto* none = qobject_cast<QAbstractButton*>(viewOf(form, kReconRptNone));
    ASSERT_TRUE(none);
    none->click();
    EXPECT_EQ(prompt.reportType, 1);
    EXPECT_EQ(FormWinGetObjTitle(form, kOKButtonID), QStringLiteral("OK"));
    EXPECT_FALSE(viewOf(form, kReconRptText)->isEnabled());
    auto* detail = qobject_cast<QAbstractButton*>(viewOf(form, kReconRptDetail));
    ASSERT_TRUE(detail);
    detail->click();
    EXPECT_EQ(prompt.reportType, 3);
    EXPECT_EQ(FormWinGetObjTitle(form, kOKButtonID), QStringLiteral("Print"));
    EXPECT_TRUE(viewOf(form, kReconRptText)->isEnabled());
    // The window wraps its objects: no more room beyond the furthest one than the margin on its left.
    QRectF objects;
    for (int id :
         {int(kReconRptSame), int(kReconRptNone), int(kReconRptDetail), int(kReconRptText), int(kOKButtonID)})
        objects |= FormWinGetObj(form, int16_t(id))->rect();
    auto* content = qobject_cast<QWidget*>(FormWinGetObj(form, kOKButtonID)->viewer())->parentWidget();
    ASSERT_TRUE(content);
    EXPECT_LE(content->width() - objects.right(), objects.left() + 1);
    EXPECT_LE(content->height() - objects.bottom(), objects.left() + 1);
    EXPECT_GE(content->width(), objects.right());
    EXPECT_GE(content->height(), objects.bottom());
    QTest::qWait(50);
    const QString shot = screenshotPath("reconciliation_report_prompt.png");
    ASSERT_TRUE(testsupport::SaveScreenshot(window, {}, shot, true)) << shot.toStdString();
    FormWinDestroy(form);
    QApplication::processEvents();
}

// The adjustment and payment dialogs name the amount; the payment dialog shows the proposed way to pay.
TEST_F(ReconWindowTest, TheAdjustmentAndPaymentDialogsNameTheAmount) {
    ReconAdjData adj;
    adj.amount = Money(-1234);
    adj.adjDate = DateType(30, 4, 124);
    FormWinType* form = ReconOpenAdjustment(adj, false, nullptr);
    ASSERT_TRUE(form);
    EXPECT_TRUE(FormWinGetObjTitle(form, kReconAdjMessage).contains(Money2NSString(Money(-1234), 0)));
    EXPECT_EQ(editOf(form, 4202)->text(), QStringLiteral("04/30/24"));
    FormWinDestroy(form);
    ReconPayCCData pay;
    pay.amount = Money(5000);
    pay.paymentType = 1;
    form = ReconOpenPayCard(pay, false, nullptr);
    ASSERT_TRUE(form);
    EXPECT_TRUE(FormWinGetObjTitle(form, kReconPayMessage).contains(Money2NSString(Money(5000), 0)));
    auto* bill = qobject_cast<QAbstractButton*>(viewOf(form, 8953));
    ASSERT_TRUE(bill);
    EXPECT_TRUE(bill->isChecked());
    FormWinDestroy(form);
    QApplication::processEvents();
}

} // namespace
