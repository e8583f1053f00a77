// The pay-bills window on a company file, started as the program starts and opened by Vendors > Pay Bills:
// bills ticked and an amount typed in the grid, paid from the checking account; a fresh connection reads
// the payments, their links and what is left open. Under the virtual display a picture is written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/MenuCommands.h"
#include "app/TFCompanyFileDoc.h"
#include "core/RunLoop.h"
#include "lists/EdListDocument.h"
#include "lists/EdListName.h"
#include "lists/EdListStore.h"
#include "lists/EdListWrite.h"
#include "prefs/Prefs.h"
#include "purchases/ui/AssignCheckNumbersSheet.h"
#include "purchases/ui/PayBillsWindow.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/TransEdit.h"
#include "transactions/TransLists.h"
#include "transactions/TransRecord.h"

#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using programtest::turn;

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

class PayBillsWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        SetTodayOverride(DateType(15, 3, 111));
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        checking = addAccount("Checking", 0);
        expense = addAccount("Supplies", 12);
        ASSERT_TRUE(checking > 0 && expense > 0);
        PrefGetPref()->setBillCheckToPrint(true);
        PrefGetPref()->setRemindBillDays(10);
        acme = addVendor("Acme Paper");
        zenith = addVendor("Zenith Tools");
    }
    void TearDown() override {
        ProgramCompanyBase::TearDown();
        SetTodayOverride(std::nullopt);
    }
    int16_t addVendor(const char* name) {
        Name n;
        n.name = QString::fromLatin1(name);
        n.type = 1;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    void bill(int16_t vendor, int64_t cents, const char* number) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 9;
        TransType& t = *e->newT;
        t.date = DateType(1, 3, 111);
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = int16_t(FindSpecialAccnt(*connection, 3, false));
        t.targs[0].amount = money(-cents);
        t.targs[0].name = vendor;
        t.targs[0].document = QString::fromLatin1(number);
        t.targs[1].accnt = expense;
        t.targs[1].amount = money(cents);
        t.targs[1].name = vendor;
        t.numAccntTargs = 1;
        ASSERT_TRUE(store::BeginTransaction(*connection));
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
    }
    PayBillsWindowController* open() {
        EXPECT_TRUE(DocCommandIsAvailable(137));
        EXPECT_TRUE(DoMenuCommand(137, nullptr));
        turn();
        PayBillsWindowController* w = PayBillsWindowController::openWindow();
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    int rowOf(PayBillsWindowController* w, const char* number) {
        for (int r = 0; r < w->grid()->rowCount(); ++r) {
            if (w->grid()->item(r, 3)->text() == QLatin1String(number))
                return r;
        }
        ADD_FAILURE() << number;
        return 0;
    }
    // A click on the row's check mark, as the grid takes it.
    void tick(PayBillsWindowController* w, int row) {
        QTableWidgetItem* item = w->grid()->item(row, 0);
        w->grid()->setCurrentItem(item);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        turn();
    }
    // Typing into the row's amount-to-pay cell.
    void typeAmount(PayBillsWindowController* w, int row, const QString& text) {
        QTableWidget* grid = w->grid();
        grid->setCurrentCell(row, 7);
        grid->editItem(grid->item(row, 7));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        turn();
    }
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    TFCompanyFileDoc* doc = nullptr;
    int16_t checking = 0, expense = 0, acme = 0, zenith = 0;
};

TEST_F(PayBillsWindowTest, TickTwoBillsTypeAPartialAmountAndPay) {
    bill(acme, 10000, "A-1");
    bill(zenith, 25000, "Z-1");
    bill(zenith, 4000, "Z-2");
    PayBillsWindowController* w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(DoMenuCommand(137, nullptr));
    EXPECT_EQ(PayBillsWindowController::openWindow(), w) << "a second command brings the same window forward";
    ASSERT_EQ(w->grid()->rowCount(), 3);
    EXPECT_TRUE(w->toPrintButton()->isChecked());
    tick(w, rowOf(w, "A-1"));
    tick(w, rowOf(w, "Z-1"));
    typeAmount(w, rowOf(w, "Z-1"), QStringLiteral("100.00"));
    EXPECT_EQ(w->amountPaidField()->text(), QStringLiteral("200.00"));
    EXPECT_EQ(w->grid()->item(rowOf(w, "Z-1"), 7)->text(), QStringLiteral("100.00"));
    QTest::mouseClick(w->payButton(), Qt::LeftButton);
    turn();
    PayBillsWindowController* still = PayBillsWindowController::openWindow();
    EXPECT_TRUE(!still || still->isClosed()) << "recorded and closed";
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT printf('%.2f', s.ZAMOUNT), n.ZNAME, s.ZTOPRINT FROM ZTARGS s "
                              "JOIN ZNAMES n ON n.Z_PK = s.ZNAMEMO WHERE s.ZISSOURCE = 1 AND s.ZVIEW = 14 "
                              "ORDER BY n.ZNAME;"))
            .toStdString(),
        "-100.00|Acme Paper|1\n-100.00|Zenith Tools|1");
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 6 AND ZMONE < ZMTWO;"))
                  .toStdString(),
              "2");
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    const Accnt* bank = TransAccnt(*fresh, checking);
    ASSERT_TRUE(bank && bank->endingBal);
    EXPECT_EQ(bank->endingBal->bal(), money(-20000));
    // Opened again: the paid bill is gone, the partly paid one shows what is left.
    w = open();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->grid()->rowCount(), 2);
    EXPECT_EQ(w->grid()->item(rowOf(w, "Z-1"), 5)->text(), QStringLiteral("150.00"));
    w->close();
    turn();
}

// Paying with "Assign check no." opens the sheet: the program's numbers, then typed ones with a date.
TEST_F(PayBillsWindowTest, AssignedCheckNumbersGoOnThePayments) {
    bill(acme, 10000, "A-1");
    bill(zenith, 25000, "Z-1");
    PayBillsWindowController* w = open();
    ASSERT_TRUE(w);
    tick(w, rowOf(w, "A-1"));
    tick(w, rowOf(w, "Z-1"));
    auto* assign = w->widget()->findChild<QRadioButton*>(QStringLiteral("assignNumbers"));
    ASSERT_TRUE(assign);
    QTest::mouseClick(assign, Qt::LeftButton);
    turn();
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        AssignCheckNumbersDialog* sheet = nullptr;
        for (QWidget* top : QApplication::allWidgets())
            if (auto* d = qobject_cast<AssignCheckNumbersDialog*>(top); d && d->isVisible())
                sheet = d;
        if (!sheet || answered)
            return;
        poll.stop();
        QTableWidget* t = sheet->table();
        EXPECT_EQ(t->rowCount(), 2);
        EXPECT_EQ(t->item(0, 0)->text(), QString()) << "typed numbers at first";
        sheet->whoAssigns()->button(0)->click();
        EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("1"));
        EXPECT_EQ(t->item(1, 0)->text(), QStringLiteral("2"));
        EXPECT_FALSE(t->item(0, 0)->flags() & Qt::ItemIsEditable);
        sheet->whoAssigns()->button(1)->click();
        t->item(0, 0)->setText(QStringLiteral("501"));
        t->item(1, 0)->setText(QStringLiteral("502"));
        t->item(1, 1)->setText(QStringLiteral("3/5/11"));
        // Tab from a row's date goes to the next row's number.
        t->setCurrentCell(0, 1);
        t->setFocus();
        QTest::keyClick(t, Qt::Key_Tab);
        EXPECT_EQ(t->currentRow(), 1);
        EXPECT_EQ(t->currentColumn(), 0);
        QTest::keyClick(t, Qt::Key_Backtab);
        EXPECT_EQ(t->currentRow(), 0);
        EXPECT_EQ(t->currentColumn(), 1);
        answered = true;
        QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        if (sheet->isVisible())
            sheet->reject();
    });
    poll.start();
    QTest::mouseClick(w->payButton(), Qt::LeftButton);
    poll.stop();
    turn();
    EXPECT_TRUE(answered);
    failShown();
    EXPECT_EQ(sqlite(QStringLiteral(
                         "SELECT s.ZDOCUMENT, n.ZNAME, s.ZTOPRINT, date(m.ZDATE + 978307200, "
                         "'unixepoch') FROM ZTARGS s JOIN ZNAMES n ON n.Z_PK = s.ZNAMEMO JOIN ZMASTERS m "
                         "ON m.Z_PK = s.ZMASTERMO WHERE s.ZISSOURCE = 1 AND s.ZVIEW = 14 ORDER BY n.ZNAME;"))
                  .toStdString(),
              "501|Acme Paper|0|2011-03-15\n502|Zenith Tools|0|2011-03-05");
}

// Set Discount/Credits opens the discount dialog on the selected bill: the discount typed lowers what is
// paid, and the payment records the discount against its account.
TEST_F(PayBillsWindowTest, SetDiscountOpensTheDiscountDialogOnTheSelectedBill) {
    const int16_t discounts = addAccount("Discounts Taken", 10);
    ASSERT_GT(discounts, 0);
    bill(acme, 10000, "A-1");
    PayBillsWindowController* w = open();
    ASSERT_TRUE(w);
    tick(w, rowOf(w, "A-1"));
    auto* discount = w->widget()->findChild<QPushButton*>(QStringLiteral("discountButton"));
    ASSERT_TRUE(discount);
    ASSERT_TRUE(withModalForm([&] { QTest::mouseClick(discount, Qt::LeftButton); },
                              [&](FormWinType* form) {
                                  type(form, 6101, QStringLiteral("5.00"));
                                  type(form, 6102, QStringLiteral("Discounts Taken"));
                                  click(form, 51);
                              }));
    EXPECT_EQ(w->grid()->item(rowOf(w, "A-1"), 7)->text(), QStringLiteral("95.00"));
    QTest::mouseClick(w->payButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f', ZAMOUNT) FROM ZTARGS WHERE ZISSOURCE = 1 AND "
                                    "ZVIEW = 14;"))
                  .toStdString(),
              "-95.00");
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f', SUM(t.ZAMOUNT)) FROM ZTARGS t JOIN ZACCOUNTS a ON "
                                    "a.Z_PK = t.ZACCNTMO WHERE a.ZRECNUM = %1;")
                         .arg(discounts))
                  .toStdString(),
              "-5.00");
}

TEST_F(PayBillsWindowTest, Screenshot) {
    bill(acme, 10000, "A-1");
    bill(zenith, 25000, "Z-1");
    bill(zenith, 4000, "Z-2");
    PayBillsWindowController* w = open();
    ASSERT_TRUE(w);
    tick(w, rowOf(w, "A-1"));
    tick(w, rowOf(w, "Z-1"));
    typeAmount(w, rowOf(w, "Z-1"), QStringLiteral("100.00"));
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_TRUE(testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/pay-bills.png"), true));
}

} // namespace
