// The income and expense trend window as the user opens it: the program's start-up, Reports ▸ Graphs ▸
// Income and Expense Trend, This Year's twelve months from the income and expense report handed to the
// page in one call, the same call again after a resize, All Dates as one period, and a click on a period
// opening the report of that month; the page's report requests checked as they arrive.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"
#include "core/values/DateText.h"

#include "app/document/WinGlue.h"
#include "home/WebGraphData.h"
#include "home/ui/BarGraphView.h"
#include "home/ui/WebGraphWindow.h"
#include "kit/CompanyWindowArea.h"
#include "records/SpecialAccounts.h"
#include "reports/engine/ReportDef.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include <cmath>
#include <limits>

namespace {

using namespace home;
using namespace home::ui;
using programtest::turn;

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

double secondsOf(const QDate& d) {
    return double(d.startOfDay(QTimeZone::utc()).toSecsSinceEpoch());
}

class WebGraphWindowTest : public programtest::ProgramCompany {
protected:
    programtest::ClockFrom clock{programtest::booksYearNow()};
    void SetUp() override {
        ProgramCompany::SetUp();
        if (HasFatalFailure())
            return;
        bank = addAccount("Checking", 0);
        sales = addAccount("Sales", 10);
        rent = addAccount("Rent", 12);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        receivables = int16_t(FindSpecialAccnt(*c, 2, true));
        turn();
        ASSERT_TRUE(bank > 0 && sales > 0 && rent > 0 && receivables > 0);
    }
    void record(int16_t view, DateType date, int16_t first, int16_t second, int64_t cents) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = view;
        TransType& t = *e->newT;
        t.date = date;
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = first;
        t.targs[0].amount = money(cents);
        t.targs[1].accnt = second;
        t.targs[1].amount = money(-cents);
        t.numAccntTargs = 1;
        ASSERT_TRUE(store::BeginTransaction(*connection));
        const int32_t rec = RecordTrans(*connection, *e, false);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, rec > 0));
        ASSERT_GT(rec, 0);
        turn();
    }
    JSGraphingWindowController* choose() {
        QAction* item = main().menuBar()->findChild<QAction*>(QStringLiteral("jsPlotTest:"));
        EXPECT_TRUE(item);
        if (!item)
            return nullptr;
        if (auto* menu = qobject_cast<QMenu*>(item->parent()))
            Q_EMIT menu->aboutToShow();
        EXPECT_TRUE(item->isEnabled());
        EXPECT_EQ(item->text(), QStringLiteral("Income and Expense Trend"));
        item->trigger();
        for (int i = 0; i < 3; ++i)
            turn();
        return JSGraphingWindowController::openWindow();
    }
    int16_t bank = 0, sales = 0, rent = 0, receivables = 0;
};

TEST_F(WebGraphWindowTest, ThisYearByMonthAResizeAndAClickOnMarch) {
    record(4, DateType(15, 1, 126), receivables, sales, 25000); // January invoice
    record(3, DateType(5, 3, 126), bank, rent, -10000);         // March check
    record(4, DateType(20, 3, 126), receivables, sales, 4000);  // March invoice
    showMain(1100, 800);
    JSGraphingWindowController* w = choose();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("Income and Expense Trend"));
    ASSERT_EQ(w->curDateRange()->name(), QStringLiteral("This Year"));
    const WebGraphData& data = w->dataDict();
    ASSERT_EQ(data.domainData.size(), 12u);
    EXPECT_EQ(data.domainData[0].first.toDouble(), 250.0) << "income shown positive";
    EXPECT_EQ(data.domainData[2].first.toDouble(), 40.0);
    EXPECT_EQ(data.domainData[2].second.toDouble(), 100.0);
    EXPECT_EQ(data.domainData[5].first.toDouble(), 0.0);
    EXPECT_EQ(data.labels.first(), QStringLiteral("Jan"));
    EXPECT_EQ(data.labels.last(), QStringLiteral("Dec"));
    EXPECT_EQ(data.startDates[2], secondsOf(QDate(2026, 3, 1)) * 1000);
    EXPECT_EQ(data.stopDates[2], secondsOf(QDate(2026, 4, 1)) * 1000);
    // The page got the four arrays once, after its load, and draws them.
    BarGraphPage* page = w->page();
    EXPECT_GE(page->graphCalls(), 1);
    EXPECT_EQ(page->lastArgument(), DoGraphArgument(data));
    EXPECT_EQ(page->graph()->barCount(), 12);
    EXPECT_EQ(page->graph()->incomeData()[0], 250.0);

    // A resize loads the page again: the same data once more.
    const int calls = page->graphCalls();
    CompanyWindowArea::setFrame(w->widget(), QRect(40, 40, 760, 520));
    for (int i = 0; i < 3; ++i)
        turn();
    EXPECT_EQ(page->graphCalls(), calls + 1);
    EXPECT_EQ(page->lastArgument(), DoGraphArgument(data));
    if (const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QTest::qWait(1200); // the bars grow to their height first
        EXPECT_TRUE(testsupport::SaveScreenshot(
            &main(), {}, QString::fromLocal8Bit(dir) + "/income-expense-trend.png", true));
    }

    // A click on March's bars, once grown, opens the income and expense report for March.
    (void)QTest::qWaitFor([&] { return !page->graph()->growing(); }, 60000);
    ASSERT_FALSE(page->graph()->growing());
    QTest::mouseClick(page->graph(), Qt::LeftButton, {}, page->graph()->barRect(2, false).center());
    turn();
    QObject* report = w->scriptResponder().lastReport();
    ASSERT_TRUE(report);
    auto* def = static_cast<ReportDefType*>(WinGetRefCon(report));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->reportDefType, 29);
    EXPECT_FALSE(def->isHidden);
    EXPECT_EQ(def->dateCrit.code, kDTCritCustom);
    EXPECT_EQ(def->dateCrit.from, DateType(1, 3, 126));
    EXPECT_EQ(def->dateCrit.to, DateType(31, 3, 126));

    // All Dates: one period from the earliest to the latest transaction.
    w->dateRangeMenu()->setCurrentIndex(w->dateRangeMenu()->count() - 1);
    for (int i = 0; i < 3; ++i)
        turn();
    ASSERT_EQ(w->dataDict().labels, QStringList{DateToNSString(QDate(2026, 1, 15)) + QStringLiteral(" - ") +
                                                DateToNSString(QDate(2026, 3, 20))});
    EXPECT_EQ(w->dataDict().domainData[0].first.toDouble(), 290.0);
    EXPECT_EQ(page->lastArgument(), DoGraphArgument(w->dataDict()));

    // Asked again, the same window comes forward.
    EXPECT_EQ(choose(), w);
    w->performClose();
}

TEST(WebGraphProtocol, AReportRequestNamesOnePeriod) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double march = secondsOf(QDate(2011, 3, 1)), april = secondsOf(QDate(2011, 4, 1));
    const auto days = ReportDaysFromScript({march, april});
    ASSERT_TRUE(days);
    EXPECT_EQ(days->first, QDate(2011, 3, 1));
    EXPECT_EQ(days->second, QDate(2011, 3, 31));
    const QVariantList refused[] = {
        {nan, april},
        {march, std::numeric_limits<double>::infinity()},
        {april, march},
        {march, march},
        {march},
        {march, april, april},
        {QStringLiteral("1298937600"), april},
        {secondsOf(QDate(1927, 12, 1)), secondsOf(QDate(1928, 1, 1))},
        {secondsOf(QDate(2099, 12, 1)), secondsOf(QDate(2100, 1, 2))},
        {secondsOf(QDate(2100, 1, 1)), secondsOf(QDate(2100, 2, 1))},
        {1e300, 2e300},
    };
    for (const QVariantList& args : refused)
        EXPECT_FALSE(ReportDaysFromScript(args)) << QVariant(args).toStringList().join(',').toStdString();
    // Periods after 2027 open, up to the last one the reports can show.
    for (const QDate& month : {QDate(2027, 12, 1), QDate(2030, 6, 1), QDate(2099, 12, 1)}) {
        const auto shown = ReportDaysFromScript({secondsOf(month), secondsOf(month.addMonths(1))});
        ASSERT_TRUE(shown) << month.year();
        EXPECT_EQ(shown->second, month.addMonths(1).addDays(-1));
    }
    // Only the one method is open to the page's script.
    EXPECT_FALSE(ScriptEventResponder::isSelectorExcludedFromWebScript(QStringLiteral("doReportWithData:")));
    EXPECT_TRUE(ScriptEventResponder::isSelectorExcludedFromWebScript(QStringLiteral("close:")));
    EXPECT_EQ(ScriptEventResponder::webScriptNameForSelector(QStringLiteral("doReportWithData:")),
              QStringLiteral("doReportWithData"));
}

TEST(WebGraphProtocol, DomainDataPairsIncomeWithExpense) {
    using store::Decimal;
    const auto pairs = PrepareDomainData({Decimal(100, 0), Decimal(5, 1)}, {Decimal(3, 0)});
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], std::pair(Decimal(100, 0), Decimal(3, 0)));
    EXPECT_EQ(pairs[1], std::pair(Decimal(5, 1), Decimal::fromInt(0)));
}

} // namespace
