// The pay-sales-tax and transfer funds windows on a company file, started as the program starts and opened
// by their menu commands (Vendors > Pay Sales Tax, Banking > Transfer Funds): driven by clicks and keys,
// what they record is read back by a fresh connection, and every transaction's lines sum to zero. Under
// the virtual display (tests labelled screenshot) pictures of both windows are written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/CompanyOpenClose.h"
#include "app/MenuCommands.h"
#include "app/MenuModel.h"
#include "app/MenuValidation.h"
#include "app/TFCompanyFileDoc.h"
#include "app/WinGlue.h"
#include "core/AlertService.h"
#include "core/AlertSounds.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"
#include "entries/ui/TFComboBox.h"
#include "kit/CompanyWindowArea.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/EdListAccnt.h"
#include "lists/EdListDocument.h"
#include "lists/EdListItems.h"
#include "lists/EdListName.h"
#include "lists/EdListStore.h"
#include "lists/EdListWrite.h"
#include "prefs/Prefs.h"
#include "program/ui/ProgramStartUp.h"
#include "records/SpecialAccounts.h"
#include "sales/ui/PayTaxWindow.h"
#include "sales/ui/TransferFundsWindow.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/TransLists.h"
#include "transactions/TransRecord.h"
#include "transactions/TransType.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using programtest::turn;

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

struct Beeps : AlertAudio {
    bool hasOutputDevice() const override { return true; }
    bool play(const QString& name, float, std::function<void()> done) override {
        played << name;
        done();
        return true;
    }
    void stop() override {}
    void systemBeep() override { played << QString(); }
    QStringList played;
};

class MoneyMoveWindowsTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        SetTodayOverride(DateType(15, 3, 111));
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        checking = addAccount("Checking", 0);
        savings = addAccount("Savings", 0);
        ASSERT_TRUE(checking > 0 && savings > 0);
        TFAlerts::setAudio(beeps);
    }
    void TearDown() override {
        TFAlerts::setAudio(nullptr);
        ProgramCompanyBase::TearDown();
        SetTodayOverride(std::nullopt);
    }
    QString path() const { return companyFile(); }

    template <class Record, class List>
    static int16_t addEntry(List* list, Record r) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), list, 0, 0, r);
        if (!c->endTransaction(true))
            return 0;
        turn();
        return int16_t(rec);
    }
    // A journal entry in February that owes the agency sales tax on the item.
    void owe(int16_t agency, int16_t item, int64_t cents) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 8;
        TransType& t = *e->newT;
        t.date = DateType(10, 2, 111);
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = checking;
        t.targs[0].amount = money(cents);
        t.targs[1].accnt = int16_t(FindSpecialAccnt(*connection, 4, false));
        t.targs[1].amount = money(-cents);
        t.targs[1].name = agency;
        t.targs[1].item = item;
        t.numAccntTargs = 1;
        ASSERT_TRUE(store::BeginTransaction(*connection));
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
    }
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    void expectBooksBalance() {
        EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                        "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
                  QString());
    }
    // The account's balance as a fresh connection reads it.
    BalType balance(int16_t accnt) {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        const Accnt* a = TransAccnt(*fresh, accnt);
        return a && a->endingBal ? a->endingBal->bal() : money(0);
    }
    PayTaxWindowController* openPayTax() {
        // The tax owed by two agencies.
        Name agency;
        agency.name = QStringLiteral("State Board");
        agency.type = 1;
        const int16_t board = addEntry(gpNameList(), agency);
        agency.name = QStringLiteral("County Tax");
        const int16_t county = addEntry(gpNameList(), agency);
        Item tax;
        tax.name = QStringLiteral("State Tax");
        tax.type = 10;
        const int16_t item = addEntry(gpItemList(), tax);
        EXPECT_TRUE(board > 0 && county > 0 && item > 0);
        owe(board, item, 7000);
        owe(county, item, 1250);
        EXPECT_TRUE(DocCommandIsAvailable(254));
        EXPECT_TRUE(DoMenuCommand(254, nullptr));
        turn();
        PayTaxWindowController* w = PayTaxWindowController::openWindow();
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    TransferFundsWindowController* openTransfer() {
        EXPECT_TRUE(DocCommandIsAvailable(1380));
        EXPECT_TRUE(DoMenuCommand(1380, nullptr));
        turn();
        TransferFundsWindowController* w = nullptr;
        for (WindowControllerInfo* c : doc->windowControllers())
            if (auto* t = dynamic_cast<TransferFundsWindowController*>(c))
                w = t;
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    void typeInto(QLineEdit* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    void fillTransfer(TransferFundsWindowController* w, const QString& amount) {
        typeInto(w->toComboBox(), QStringLiteral("Savings"));
        typeInto(w->amountField(), amount);
        typeInto(w->memoField(), QStringLiteral("To savings"));
    }

    TFCompanyFileDoc* doc = nullptr;
    int16_t checking = 0;
    int16_t savings = 0;
    std::shared_ptr<Beeps> beeps = std::make_shared<Beeps>();
};

TEST_F(MoneyMoveWindowsTest, PaySalesTaxSelectAllAndPay) {
    PrefGetPref()->setSalesTaxEnabled(true);
    PrefGetPref()->setTaxCollected(2);
    PlainMenuItem payItem(254, QStringLiteral("handleMenuCommand:"));
    EXPECT_EQ(MoreValidateUserInterfaceItem(payItem), 1);
    PayTaxWindowController* w = openPayTax();
    ASSERT_TRUE(w);
    EXPECT_EQ(MoreValidateUserInterfaceItem(payItem), 0) << "disabled while the window is open";
    EXPECT_EQ(MenuItemWindowSaver::shared().commandFor(w), 254)
        << "the saved desktop reopens it by its command";
    EXPECT_TRUE(DoMenuCommand(254, nullptr));
    EXPECT_EQ(PayTaxWindowController::openWindow(), w) << "a second command brings the same window forward";
    ASSERT_EQ(w->grid()->rowCount(), 2);
    EXPECT_EQ(w->taxDateField()->text(), DateToNSString(DateType(28, 2, 111)));
    typeInto(w->accountComboBox(), QStringLiteral("Checking"));
    QTest::mouseClick(w->selectAllButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(w->amountPaidField()->text(), QStringLiteral("82.50"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    PayTaxWindowController* open = PayTaxWindowController::openWindow();
    EXPECT_TRUE(!open || open->isClosed()) << "recorded and closed";
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 16;")),
              QStringLiteral("2"));
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    const int16_t payable = int16_t(FindSpecialAccnt(*fresh, 4, false));
    EXPECT_EQ(balance(payable), money(0)) << "nothing owed any more";
    EXPECT_EQ(balance(checking), money(0)) << "the tax came in and went out again";
    expectBooksBalance();
}

TEST_F(MoneyMoveWindowsTest, ATransferFromCheckingToSavings) {
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->fromComboBox()->text(), QStringLiteral("Checking")) << "the first bank account";
    EXPECT_TRUE(w->toComboBox()->text().isEmpty());
    fillTransfer(w, QStringLiteral("500.00"));
    QPointer<QWidget> window = w->widget();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 3000));
    EXPECT_EQ(balance(checking), money(-50000));
    EXPECT_EQ(balance(savings), money(50000));
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 26 AND ZMEMO = 'To savings';")),
        QStringLiteral("2"));
    expectBooksBalance();

    // The accounts are remembered for the company.
    w = openTransfer();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->fromComboBox()->text(), QStringLiteral("Checking"));
    EXPECT_EQ(w->toComboBox()->text(), QStringLiteral("Savings"));
    EXPECT_EQ(w->toBalanceField()->text(), QStringLiteral("500.00"));
}

TEST_F(MoneyMoveWindowsTest, ARefusedOrFailedTransferKeepsTheWindowAndItsEntries) {
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    typeInto(w->toComboBox(), QStringLiteral("Checking"));
    typeInto(w->amountField(), QStringLiteral("10.00"));
    alerts.shown.clear();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(w->widget()->isVisible());
    // A commit that fails.
    fillTransfer(w, QStringLiteral("20.00"));
    store::Error error;
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(w->widget()->isVisible());
    EXPECT_TRUE(w->isDirty());
    EXPECT_EQ(w->amountField()->text(), QStringLiteral("20.00"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 26;")), QStringLiteral("0"));
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
}

TEST_F(MoneyMoveWindowsTest, TheMenuSaysFundsTransferWhileItIsOpen) {
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    turn();
    auto* main = qobject_cast<QMainWindow*>(w->widget()->window());
    ASSERT_TRUE(main && main->menuBar());
    QAction* newItem = main->findChild<QAction*>(QStringLiteral("command116"));
    ASSERT_TRUE(newItem);
    auto* menu = qobject_cast<QMenu*>(newItem->parent());
    ASSERT_TRUE(menu);
    const QString before = newItem->text();
    menu->popup(QPoint(10, 10));
    turn();
    EXPECT_EQ(newItem->text(), QStringLiteral("New Funds Transfer"));
    menu->hide();
    turn();
    EXPECT_EQ(newItem->text(), before);
}

TEST_F(MoneyMoveWindowsTest, PreviousOnTheFirstTransferShowsANewOne) {
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    beeps->played.clear();
    QTest::mouseClick(w->previousButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(w->masterRec(), 0u);
    EXPECT_EQ(beeps->played.size(), 1) << "the tiny sound";
    QTest::mouseClick(w->nextButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(w->masterRec(), 0u);
    EXPECT_EQ(beeps->played.size(), 2);
}

TEST_F(MoneyMoveWindowsTest, Screenshot) {
    PrefGetPref()->setSalesTaxEnabled(true);
    PayTaxWindowController* p = openPayTax();
    ASSERT_TRUE(p);
    QTest::mouseClick(p->selectAllButton(), Qt::LeftButton);
    turn();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(p->widget(), {}, dir + QStringLiteral("/pay-sales-tax.png"), true));
    }
    p->close();
    turn();
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    fillTransfer(w, QStringLiteral("500.00"));
    turn();
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/transfer-funds.png"), true));
}

} // namespace

namespace {

TEST_F(MoneyMoveWindowsTest, ClosingAllWindowsClosesThem) {
    ASSERT_TRUE(openTransfer());
    PrefGetPref()->setSalesTaxEnabled(true);
    ASSERT_TRUE(DoMenuCommand(254, nullptr));
    turn();
    CloseAllWindows(false, false, false);
    turn();
    for (QWidget* w : CompanyWindowArea::frontToBack())
        EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
}

} // namespace

namespace {

TEST_F(MoneyMoveWindowsTest, PreviousShowsTheStoredTransferAndTheMenuDeletesIt) {
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    fillTransfer(w, QStringLiteral("75.00"));
    QTest::mouseClick(w->nextButton(), Qt::LeftButton); // a new transfer is recorded without asking
    turn();
    ASSERT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 26;")), QStringLiteral("2"));
    EXPECT_EQ(w->masterRec(), 0u) << "next after the newest: a new transfer";
    QTest::mouseClick(w->previousButton(), Qt::LeftButton);
    turn();
    ASSERT_NE(w->masterRec(), 0u);
    EXPECT_EQ(w->amountField()->text(), QStringLiteral("75.00"));
    EXPECT_EQ(w->toComboBox()->text(), QStringLiteral("Savings"));
    QPointer<QWidget> window = w->widget();
    alerts.answer(1);
    EXPECT_TRUE(DoMenuCommand(117, window));
    turn();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 26;")), QStringLiteral("0"));
    EXPECT_TRUE(!window || !window->isVisible()) << "a deleted transfer closes the window";
    expectBooksBalance();
}

} // namespace
