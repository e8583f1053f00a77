// The Assess Finance Charges window on a company file, started as the program starts and opened by its
// menu command (Customers > Assess Finance Charges…): ticks and a typed charge by keys, Assess Charges by
// a click, and the finance-charge invoice read back by a fresh connection. Under the virtual display
// (tests labelled screenshot) a picture of the window is written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/MenuCommands.h"
#include "app/TFCompanyFileDoc.h"
#include "core/CarbonResourceMgr.h"
#include "lists/EdListItems.h"
#include "lists/EdListName.h"
#include "prefs/Prefs.h"
#include "sales/FinChrg.h"
#include "sales/ui/FinChrgWindow.h"
#include "setup/ui/PreferencesWindow.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/TransLists.h"
#include "transactions/TransRead.h"
#include "transactions/TransRecord.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using programtest::turn;

const DateType kToday(15, 3, 124);

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

class FinChrgWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        SetTodayOverride(kToday);
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        receivables = addAccount("Receivables", 1);
        income = addAccount("Finance Charge Income", 10);
        ASSERT_TRUE(receivables > 0 && income > 0);
        Name customer;
        customer.name = QStringLiteral("Baker Supplies");
        customer.type = 0;
        baker = addEntry(gpNameList(), customer);
        customer.name = QStringLiteral("Corner Cafe");
        corner = addEntry(gpNameList(), customer);
        ASSERT_TRUE(baker > 0 && corner > 0);
        Prefs& p = *PrefGetPref();
        p.setPercentageRate(TFBalType(QntyCreate(kBalPositive, 18, 0, true)));
        p.setMinFinChrg(TFBalType(money(0)));
        p.setGracePeriod(0);
        p.setFinChrgDocNum(1);
        p.setFinChrgAccnt(income);
        p.setFinChrgTitle(QStringLiteral("Finance Charge"));
    }
    void TearDown() override {
        ProgramCompanyBase::TearDown();
        SetTodayOverride(std::nullopt);
    }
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
    void addFinanceChargeItem() {
        Item item;
        item.name = QStringLiteral("Fin Chg");
        item.desc = QStringLiteral("Finance charge");
        item.type = 5;
        item.special = kFinChrgItemSpecial;
        item.postAccnt = income;
        ASSERT_GT(addEntry(gpItemList(), item), 0);
    }
    // An invoice to the customer due `days` before today.
    void overdue(int16_t customer, int64_t cents, int days) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 4;
        TransType& t = *e->newT;
        t.date = DateSub(kToday, days + 30);
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = receivables;
        t.targs[0].name = customer;
        t.targs[0].amount = money(cents);
        t.targs[0].dueDate = DateSub(kToday, days);
        t.targs[1].accnt = income;
        t.targs[1].amount = money(-cents);
        t.numAccntTargs = 1;
        ASSERT_TRUE(store::BeginTransaction(*connection));
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
    }
    FinChrgWindowController* open() {
        EXPECT_TRUE(DocCommandIsAvailable(267));
        EXPECT_TRUE(DoMenuCommand(267, nullptr));
        turn();
        FinChrgWindowController* w = FinChrgWindowController::openWindow();
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    static void keyOnCell(QTableWidget* grid, int row, int column, const QString& keys) {
        grid->setFocus();
        grid->setCurrentCell(row, column);
        if (keys == QLatin1String(" "))
            QTest::keyClick(grid->viewport(), Qt::Key_Space);
        else {
            QTest::keyClick(grid->viewport(), Qt::Key_F2);
            QWidget* editor = QApplication::focusWidget();
            QTest::keyClicks(editor, keys);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        turn();
    }
    // The finance-charge invoices as a fresh connection reads them: (customer, amount, number).
    std::vector<std::tuple<int16_t, int64_t, QString>> storedCharges() {
        auto fresh = std::make_shared<store::TFCoreDataAccessHelper>(
            std::make_unique<store::Context>(TFCompanyFileDoc::currentCompanyDoc()->store()), false, true);
        std::vector<std::tuple<int16_t, int64_t, QString>> out;
        for (const store::ObjectPtr& o :
             fresh->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("masters")))) {
            TransType t;
            if (ReadTrans(*fresh, uint32_t(o->value(u"recNum").toInt()), t, false) == 1 && t.lastTarg >= 0 &&
                t.targs[0].isFinChrg)
                out.emplace_back(t.targs[0].name, int64_t(t.targs[0].amount.AsPennies()),
                                 t.targs[0].document);
        }
        return out;
    }

    int16_t receivables = 0, income = 0, baker = 0, corner = 0;
};

TEST_F(FinChrgWindowTest, TickATypedChargeAndAssess) {
    addFinanceChargeItem();
    overdue(baker, 100000, 30);
    overdue(corner, 50000, 10);
    FinChrgWindowController* w = open();
    ASSERT_TRUE(w);
    QTableWidget* grid = w->grid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("Baker Supplies"));
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("14.79"));
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("1,000.00"));
    // Corner Cafe unticked, then ticked again: its charge comes back.
    keyOnCell(grid, 1, 0, QStringLiteral(" "));
    EXPECT_EQ(grid->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(grid->item(1, 4)->text(), QString());
    keyOnCell(grid, 1, 0, QStringLiteral(" "));
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("2.47"));
    // A typed charge for Baker Supplies.
    keyOnCell(grid, 0, 4, QStringLiteral("20.00"));
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("20.00"));
    QTest::mouseClick(w->assessButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(FinChrgWindowController::openWindow(), nullptr) << "the window closes once recorded";
    auto charges = storedCharges();
    std::sort(charges.begin(), charges.end());
    ASSERT_EQ(charges.size(), 2u);
    EXPECT_EQ(std::get<0>(charges[0]), baker);
    EXPECT_EQ(std::get<1>(charges[0]), 2000);
    EXPECT_EQ(std::get<1>(charges[1]), 247);
    QStringList numbers{std::get<2>(charges[0]), std::get<2>(charges[1])};
    numbers.sort();
    EXPECT_EQ(numbers, QStringList({"FC 1", "FC 2"}));
    EXPECT_EQ(PrefGetPref()->finChrgDocNum(), 3);
}

TEST_F(FinChrgWindowTest, WithoutAFinanceChargeItemNoWindowOpens) {
    overdue(baker, 100000, 30);
    EXPECT_TRUE(DoMenuCommand(267, nullptr));
    turn();
    EXPECT_EQ(FinChrgWindowController::openWindow(), nullptr);
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(alerts.shown.last().message.contains(GetIndNSString(4700, 52)) ||
                alerts.shown.last().informativeText.contains(GetIndNSString(4700, 53)));
    // Its OK opens the settings on the finance-charge pane.
    setup::PreferencesWindowController* settings = setup::PreferencesWindowController::openController();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->shownPane(), 18);
    settings->close();
    turn();
    EXPECT_EQ(setup::PreferencesWindowController::openController(), nullptr);
    // A closed window goes at the loop's next deferred deletion; its panes must not outlive the company.
    QPointer<setup::PreferencesWindowController> gone(settings);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // The lock was given back: with the item the window opens.
    addFinanceChargeItem();
    EXPECT_TRUE(open());
}

TEST_F(FinChrgWindowTest, TheWindowFollowsInvoicesRecordedElsewhere) {
    addFinanceChargeItem();
    overdue(baker, 100000, 30);
    FinChrgWindowController* w = open();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->grid()->rowCount(), 1);
    keyOnCell(w->grid(), 0, 4, QStringLiteral("20.00"));
    overdue(corner, 50000, 10);
    turn();
    ASSERT_EQ(w->grid()->rowCount(), 2);
    EXPECT_EQ(w->grid()->item(1, 2)->text(), QStringLiteral("Corner Cafe"));
    EXPECT_EQ(w->grid()->item(0, 4)->text(), QStringLiteral("20.00")) << "a typed charge stays";
    w->close();
    turn();
}

// The report button asks the collections report of the chosen row's customer (through the report
// engine's hook, answered here); with no row chosen it says so; while no report engine answers, it is off.
TEST_F(FinChrgWindowTest, TheReportButtonAsksTheChosenCustomersCollections) {
    addFinanceChargeItem();
    overdue(baker, 100000, 30);
    PrefGetPref()->setGracePeriod(5);
    std::vector<FinChrgReportAsk> asked;
    const FinChrgReportServices saved = FinChrgReportHooks();
    FinChrgReportHooks() = {[] { return true; },
                            [&asked](const FinChrgReportAsk& ask) { asked.push_back(ask); }};
    FinChrgWindowController* w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->reportButton()->isEnabled());
    alerts.shown.clear();
    w->grid()->setCurrentCell(-1, -1);
    QTest::mouseClick(w->reportButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(asked.empty());
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(alerts.shown.last().message.contains(GetIndNSString(2000, 333)) ||
                alerts.shown.last().informativeText.contains(GetIndNSString(2000, 333)));
    w->grid()->setCurrentCell(0, 2);
    QTest::mouseClick(w->reportButton(), Qt::LeftButton);
    turn();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].customer, baker);
    EXPECT_EQ(asked[0].account, receivables);
    EXPECT_EQ(asked[0].through, DateSub(kToday, 5)) << "the assessment date less the grace days";
    w->close();
    turn();

    FinChrgReportHooks().available = [] { return false; };
    w = open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->reportButton()->isEnabled());
    FinChrgReportHooks() = saved;
    w->close();
    turn();
}

// The saved desktop brings the window back on its account; a replay whose account changed since (its
// delete count differs) opens it as the menu command does, on the first receivables account.
TEST_F(FinChrgWindowTest, TheSavedDesktopReopensTheWindowOnItsAccount) {
    addFinanceChargeItem();
    const int16_t second = addAccount("Receivables 2", 1);
    ASSERT_GT(second, 0);
    FinChrgWindowController* w = FinChrgWindowController::assessFinanceCharges(second);
    ASSERT_TRUE(w);
    turn();
    ASSERT_TRUE(reopenWithDesktop());
    w = FinChrgWindowController::openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->model().Account(), second);
    w->close();
    turn();

    std::unique_ptr<BatchCommand> command = BatchNewCommand(kFinChrgWindowKind);
    auto* replay = dynamic_cast<FinChrgBatchCommand*>(command.get());
    ASSERT_TRUE(replay);
    replay->stored = {second, 99};
    replay->Execute();
    turn();
    w = FinChrgWindowController::openWindow();
    ASSERT_TRUE(w);
    EXPECT_NE(w->model().Account(), second);
    w->close();
    turn();
}

TEST_F(FinChrgWindowTest, Screenshot) {
    addFinanceChargeItem();
    overdue(baker, 100000, 30);
    overdue(corner, 50000, 10);
    FinChrgWindowController* w = open();
    ASSERT_TRUE(w);
    keyOnCell(w->grid(), 1, 0, QStringLiteral(" "));
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/finance-charges.png"), true));
}

} // namespace
