// The snapshot's top customers, top vendors and best-selling items on a company made by the program's
// start-up, with transactions recorded by the transaction engine: the rankings (jobs counting for their
// customer, ties by name, service items never listed, the count cut to N) as plain SQL reads them too, the
// refresh after saves, and the widgets as a user adds them from Company ▸ Company Snapshot, with the
// drill-down report a double click opens.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/document/WinGlue.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/TopLists.h"
#include "home/ui/SnapshotCanvas.h"
#include "home/ui/SnapshotWindow.h"
#include "home/ui/TopListsWidget.h"
#include "lists/engine/EdListCrit.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "reports/engine/ReportDef.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TCrit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTreeWidget>

namespace {

using namespace home;
using namespace home::ui;
using programtest::turn;

// Checks the rankings on two paths: by calling the ranking code directly, and by reading the
// widgets of an open snapshot window. The fixture's SetUp makes the accounts, and the helpers for
// names and items return record numbers that the transactions then carry. Ranking results are
// flattened to text lines so that they compare directly with literals and with the sqlite3 tool's
// output. The widget helper uses the window pointer that chooseSnapshot sets, so the window must
// be opened first, and again after a close. The last test calls a plain function and needs no
// company.
BalType money(int64_t cents) {
    // The sign goes into the flag and the magnitude is split: -12345 becomes kBalNegative, 123 and
    // 45.
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// One line of a transaction, in signed cents. The lines of every transaction recorded here add up
// to zero, as in 7000 for Sales and Rent alike being offset by the first line.
struct Line {
    int16_t accnt;
    int64_t cents;
    int16_t item = 0;
    int quantity = 0; // 0: none given
};

class TopListsTest : public programtest::ProgramCompany {
protected:
    // As a member it is constructed before SetUp starts the program and destroyed after TearDown,
    // so both run with it in place.
    programtest::ClockFrom clock{programtest::booksYearNow()};
    void SetUp() override {
        ProgramCompany::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the company is used.
        if (HasFatalFailure())
            return;
        sales = addAccount("Sales", 10);
        rent = addAccount("Rent", 12);
        supplies = addAccount("Supplies", 12);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        receivables = int16_t(FindSpecialAccnt(*c, 2, true));
        payables = int16_t(FindSpecialAccnt(*c, 3, true));
        turn();
        ASSERT_TRUE(sales > 0 && rent > 0 && receivables > 0 && payables > 0);
        // The invoices below are never paid, so on the cash basis the widgets' customer list would
        // be empty.
        PrefGetPref()->setCashBasis(false);
    }
    void TearDown() override {
        // The window goes before the base class takes down the program. The pointer is null in
        // tests that never open the snapshot.
        if (snapshot)
            snapshot->performClose();
        ProgramCompany::TearDown();
    }
    // Makes a customer (type 0) or vendor (type 1) and returns its record number. A parent makes
    // it a job at level 1; jobs of jobs are not made here, which the SQL comparison relies on.
    static int16_t name(const char* text, int type, int16_t parent = 0) {
        Name n{int16_t(type)};
        n.name = QString::fromLatin1(text);
        n.parent = parent;
        n.subLevel = parent ? 1 : 0;
        const int16_t rec = write(gpNameList(), 0, n);
        EXPECT_GT(rec, 0) << text;
        return rec;
    }
    int16_t item(const char* text, int16_t type) {
        Item i;
        i.name = QString::fromLatin1(text);
        i.type = type;
        // Service and inventory items both post to Sales, so only the item's type can keep a
        // service item out of the ranking.
        i.postAccnt = sales;
        const int16_t rec = write(gpItemList(), 0, i);
        EXPECT_GT(rec, 0) << text;
        return rec;
    }
    // A transaction of the view on a day of March, the first line its source line of the name.
    void record(int16_t view, int day, int16_t who, const std::vector<Line>& lines) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = view;
        TransType& t = *e->newT;
        // The year counts from 1900: 126 is 2026, the year that rank() asks for.
        t.date = DateType(int16_t(day), 3, 126);
        // The count leaves out the source line at index 0, so two lines give 1 and fill targs[0]
        // and targs[1]. The list must hold at least one line.
        ASSERT_TRUE(t.SetTotTargets(int16_t(lines.size() - 1)));
        for (size_t i = 0; i < lines.size(); ++i) {
            t.targs[i].accnt = lines[i].accnt;
            t.targs[i].amount = money(lines[i].cents);
            t.targs[i].name = who;
            t.targs[i].item = lines[i].item;
            // A zero leaves the field as it was constructed, which the item ranking counts as one.
            // Otherwise sign and magnitude are split: -3 becomes kBalNegative and 3.
            if (lines[i].quantity)
                t.targs[i].quantity = QntyCreate(lines[i].quantity < 0 ? kBalNegative : kBalPositive,
                                                 uint32_t(std::abs(lines[i].quantity)), 0, false);
        }
        t.numAccntTargs = uint16_t(lines.size() - 1);
        ASSERT_TRUE(store::BeginTransaction(*connection));
        const int32_t rec = RecordTrans(*connection, *e, false);
        // The end call is told by rec > 0 whether recording worked, and it comes before the check
        // on rec so that a failed recording still ends its store transaction.
        ASSERT_TRUE(TransEndStoreTransaction(*connection, rec > 0));
        ASSERT_GT(rec, 0);
        turn();
    }
    void invoice(int day, int16_t who, int64_t cents, int16_t onItem = 0, int quantity = 0) {
        // Income is a negative amount, and a sold quantity is negative too: an invoice of 10000
        // posts +100.00 to receivables and -100.00 to Sales.
        record(4, day, who, {{receivables, cents}, {sales, -cents, onItem, quantity}});
    }
    store::Context& ctx() { return *TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext(); }
    std::vector<TopListRow> rank(TopListKind kind, int n = 15) {
        GraphManager m;
        bool ok = false;
        const QDate start(2026, 1, 1), stop(2027, 1, 1);
        // Vendors are ranked from the expense entries, customers and items from the income
        // entries. The range is the whole of 2026, with the first day of 2027 as its stop.
        const GraphEntries entries = kind == TopListKind::Vendors ? m.accrualBasisExpense(start, stop, &ok)
                                                                  : m.accrualBasisIncome(start, stop, &ok);
        EXPECT_TRUE(ok);
        std::vector<TopListRow> rows = RankTopList(ctx(), kind, entries, n, &ok);
        EXPECT_TRUE(ok);
        return rows;
    }
    // One "name|sum|count" line per row, in ranking order and without a final newline, the same
    // form the SQL query prints.
    static QString text(const std::vector<TopListRow>& rows) {
        QStringList out;
        for (const TopListRow& r : rows)
            out << QStringLiteral("%1|%2|%3")
                       .arg(r.name)
                       .arg(r.sum.toDouble(), 0, 'f', 2)
                       .arg(r.count.toDouble());
        return out.join(QLatin1Char('\n'));
    }
    // A separate process reads the company's file, so it sees only what has been committed.
    // Trimming drops the tool's final newline, which text() does not have.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    DSCSWindowController* chooseSnapshot() {
        DSCSMainView::glides() = false;
        QAction* item = main().menuBar()->findChild<QAction*>(QStringLiteral("companySnapshot:"));
        EXPECT_TRUE(item);
        if (!item)
            return nullptr;
        // Triggering the action directly never pops the menu up, so the signal is sent by hand for
        // whatever prepares the menu's items when it opens.
        if (auto* menu = qobject_cast<QMenu*>(item->parent()))
            Q_EMIT menu->aboutToShow();
        item->trigger();
        turn();
        snapshot = DSCSWindowController::openWindow();
        return snapshot;
    }
    // Returns the widget of this type already in the window, in which case the position is
    // ignored; otherwise drops one there and searches again. Null means none was found or it is
    // not a top list.
    CSTopListWidget* widget(int type, const QPoint& at) {
        for (const auto& w : snapshot->widgetsInUse())
            if (w->type() == type)
                return dynamic_cast<CSTopListWidget*>(w.get());
        snapshot->dropWidget(type, at);
        turn();
        for (const auto& w : snapshot->widgetsInUse())
            if (w->type() == type)
                return dynamic_cast<CSTopListWidget*>(w.get());
        return nullptr;
    }
    // Waits in real time in slices of 20 ms, handling events meanwhile so that timers can fire. It
    // may take longer than asked, so callers measure the time themselves.
    static void wait(double seconds) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < seconds * 1000) {
            QTest::qWait(20);
            turn();
        }
    }
    static constexpr qint64 earliest(qint64 ms) { return programtest::earliestTimerFiring(ms); }
    template <class Done>
    static bool waitUntil(Done done) {
        return programtest::waitUntil(done);
    }
    static QStringList column(QTreeWidget* list, int c) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(c);
        return out;
    }
    int16_t sales = 0, rent = 0, supplies = 0, receivables = 0, payables = 0;
    DSCSWindowController* snapshot = nullptr;
};

TEST_F(TopListsTest, RankingsGroupJobsBreakTiesByNameAndAgreeWithSql) {
    const int16_t acme = name("Acme Corp", 0);
    const int16_t roof = name("Roof", 0, acme);
    const int16_t deck = name("Deck", 0, acme);
    const int16_t cafe = name("Cafe", 0);
    const int16_t bakery = name("Bakery", 0);
    const int16_t paper = name("Paper Co", 1);
    const int16_t mug = item("Mug", kItemTypeInventory);
    const int16_t lamp = item("Lamp", kItemTypeInventory);
    const int16_t design = item("Design", kItemTypeService);
    invoice(2, roof, 10000, mug, -3);
    invoice(3, deck, 5000, mug, -2);
    // One transaction with two income lines: it adds 80.00 and a count of one to Acme, whose total
    // is 100 + 50 + 80 = 230.00, but only 50.00 and one piece to Lamp.
    record(4, 4, deck, {{receivables, 8000}, {sales, -5000, lamp, -1}, {sales, -3000, design, -1}});
    // Equals Acme's 230.00 to make the tie. With the 30.00 above, Design reaches 260.00, which
    // would rank between Lamp and Mug if services were listed.
    invoice(5, cafe, 23000, design, -10);
    invoice(6, bakery, 40000, lamp); // no quantity: counts one
    record(9, 7, paper, {{payables, -7000}, {rent, 5000}, {supplies, 2000}});

    // Two jobs' three invoices make one row of three transactions; Acme and Cafe tie, Acme first by name.
    EXPECT_EQ(text(rank(TopListKind::Customers)).toStdString(),
              "Bakery|400.00|1\nAcme Corp|230.00|3\nCafe|230.00|1");
    // The cut comes after the tie is broken, so Cafe drops out although its sum equals Acme's.
    EXPECT_EQ(text(rank(TopListKind::Customers, 2)).toStdString(), "Bakery|400.00|1\nAcme Corp|230.00|3");
    // One bill with two expense lines: one row of one transaction, the sum as it is.
    const std::vector<TopListRow> vendors = rank(TopListKind::Vendors);
    EXPECT_EQ(text(vendors).toStdString(), "Paper Co|70.00|1");
    ASSERT_EQ(vendors.size(), 1u);
    EXPECT_EQ(RowAccountRecNums(vendors[0]), (std::vector<int32_t>{rent, supplies}));
    // The service item never shows, however much it sold.
    EXPECT_EQ(text(rank(TopListKind::Items)).toStdString(), "Lamp|450.00|2\nMug|150.00|5");

    // The same sums as plain SQL reads them: income lines of the year by the top-level name of their
    // transaction's source line.
    const QString year = QStringLiteral("t.ZDATE >= %1 AND t.ZDATE < %2")
                             .arg(QDateTime(QDate(2001, 1, 1), QTime(), QTimeZone::utc())
                                      .secsTo(QDateTime(QDate(2026, 1, 1), QTime(), QTimeZone::utc())))
                             .arg(QDateTime(QDate(2001, 1, 1), QTime(), QTimeZone::utc())
                                      .secsTo(QDateTime(QDate(2027, 1, 1), QTime(), QTimeZone::utc())));
    // Income is stored negative, hence the minus before each SUM. DISTINCT counts the invoice with
    // two income lines once, and COALESCE climbs one level from job to customer, enough for the
    // names made here. The year's bounds are seconds since the start of 2001, UTC.
    EXPECT_EQ(
        sqlite(QStringLiteral(
                   "SELECT top.ZNAME || '|' || printf('%.2f', -SUM(t.ZAMOUNT)) || '|' || "
                   "COUNT(DISTINCT t.ZMASTERMO) AS r FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO "
                   "JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO JOIN ZTARGS s ON s.Z_PK = m.ZFIRSTTARGMO "
                   "JOIN ZNAMES n ON n.Z_PK = s.ZNAMEMO JOIN ZNAMES top ON top.Z_PK = "
                   "COALESCE(n.ZPARENTMO, n.Z_PK) WHERE a.ZTYPE IN (10, 13) AND top.ZTYPE = 0 AND %1 "
                   "GROUP BY top.Z_PK ORDER BY -SUM(t.ZAMOUNT) DESC, top.ZNAME;")
                   .arg(year))
            .toStdString(),
        text(rank(TopListKind::Customers)).toStdString());
}

TEST_F(TopListsTest, TheWidgetsFromTheSnapshotCutToNRefreshAfterTransactionsAndDrillDown) {
    const char* names[] = {"Able", "Baker", "Cole", "Dunn", "Ellis", "Ford", "Gray", "Hale"};
    int64_t cents = 10000;
    std::vector<int16_t> customers;
    for (const char* n : names) {
        customers.push_back(name(n, 0));
        // The amount rises before each use: Able gets 110.00, Baker 120.00, up to Hale's 180.00.
        invoice(10, customers.back(), cents += 1000);
    }
    const int16_t paper = name("Paper Co", 1);
    record(9, 12, paper, {{payables, -5000}, {rent, 5000}});
    const int16_t mug = item("Mug", kItemTypeInventory);
    // Lifts Hale to 180 + 30 = 210.00 and gives the items list its only row.
    invoice(14, customers[7], 3000, mug, -4);
    showMain(1200, 860);
    ASSERT_TRUE(chooseSnapshot());
    CSTopListWidget* top = widget(kTopCustomersWidget, QPoint(300, 40));
    CSTopListWidget* vendors = widget(kTopVendorsWidget, QPoint(640, 40));
    CSTopListWidget* items = widget(kTopSellingItemsWidget, QPoint(300, 330));
    ASSERT_TRUE(top && vendors && items);
    EXPECT_EQ(top->selectedRange()->name(), QStringLiteral("This Year"));
    // N = 5 of eight customers: five rows, the largest first.
    EXPECT_EQ(top->topCount(), 5);
    EXPECT_EQ(column(top->list(), 0), (QStringList{"Hale", "Gray", "Ford", "Ellis", "Dunn"}));
    EXPECT_EQ(column(top->list(), 1).first(), QLocale().toString(210.0, 'f', 2));
    EXPECT_EQ(column(vendors->list(), 0), QStringList{"Paper Co"});
    EXPECT_EQ(column(items->list(), 2), QStringList{"4"});
    if (const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(testsupport::SaveScreenshot(
            &main(), {}, QString::fromLocal8Bit(dir) + "/snapshot-top-lists.png", true));
    }
    // The menu's index 5 stands for a count of 10, and the index is what gets saved. Only eight
    // customers exist, so eight rows show.
    top->topCountMenu()->setCurrentIndex(5); // 10
    EXPECT_EQ(top->list()->topLevelItemCount(), 8);
    EXPECT_EQ(top->saveInfo().value(kSavedTopCountIndexKey).toInt(), 5);

    // A name's save refreshes nothing, nor stops one pending; an invoice refreshes once, two seconds after
    // the last of a burst.
    // Only what is read before two seconds have gone since a save tells "nothing yet", and one refresh in
    // all needs the two invoices within two seconds: a busy machine may take longer.
    const int before = top->refreshes();
    name("Irwin", 0);
    EXPECT_FALSE(top->refreshPending());
    QElapsedTimer last;
    // Started before the invoice is recorded, so the elapsed time is never less than the time
    // since its save.
    last.start();
    invoice(20, customers[1], 100000);
    wait(1.0);
    const bool burst = last.elapsed() < earliest(2000);
    last.restart();
    invoice(21, customers[1], 100);
    name("Jones", 0); // saved meanwhile: the pending refresh stays
    // By now at least 2.2 seconds have passed since the first invoice, so a refresh not put off by
    // the second one would already show in the count.
    wait(1.2);
    // The count is read before the clock. If the clock then still shows less than the limit, the
    // reading was surely taken in time.
    if (const int early = top->refreshes(); burst && last.elapsed() < earliest(2000)) {
        EXPECT_EQ(early, before);
    }
    ASSERT_TRUE(waitUntil([&] { return !top->refreshPending(); }));
    EXPECT_GE(last.elapsed(), earliest(2000)) << "two seconds after the last invoice";
    if (burst) {
        EXPECT_EQ(top->refreshes(), before + 1);
    }
    // Baker now has 120 + 1000 + 1 = 1121.00, well over Hale's 210.00.
    EXPECT_EQ(column(top->list(), 0).first(), QStringLiteral("Baker"));
    // The basis switch refreshes all three at once.
    const int itemsBefore = items->refreshes();
    // Setting the preference is followed by the notice the widgets react to. The counts are
    // checked right after the post with no wait, so this refresh must not be delayed as the one
    // after an invoice is.
    const auto switchBasis = [](bool cash) {
        PrefGetPref()->setCashBasis(cash);
        TFNotice changed;
        changed.name = NOTIFY_PREFSCHANGED.toString();
        NotificationCenter::defaultCenter().post(changed);
    };
    switchBasis(true);
    EXPECT_EQ(items->refreshes(), itemsBefore + 1);
    EXPECT_EQ(top->list()->topLevelItemCount(), 0) << "nothing is paid yet";
    // Back to accrual, or the customer list would have no row for the double clicks below.
    switchBasis(false);

    // A double click opens the transaction report of the customer's accounts; a second closes the first.
    auto dclick = [](QTreeWidget* list, int row) {
        Q_EMIT list->itemDoubleClicked(list->topLevelItem(row), 0);
        turn();
    };
    dclick(top->list(), 0);
    // A QPointer turns null when its object is deleted, so the later check that the report has
    // closed never follows a dangling pointer.
    QPointer<QObject> first = top->reportWindow();
    ASSERT_TRUE(first);
    auto* report = static_cast<ReportDefType*>(WinGetRefCon(first.data()));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->reportDefType, 23);
    // The criterion numbers the list's fixed entries first, then the records, which count from 1:
    // with five fixed entries, record 2 would be 6.
    EXPECT_EQ(report->critEdit->nameCrit.crit, EdListCritFixedCount(gpNameList(), 0) + customers[1] - 1);
    ASSERT_TRUE(report->critEdit->accntCrit.selection);
    ASSERT_EQ(report->critEdit->accntCrit.selection->items.size(), 1u);
    EXPECT_EQ(report->critEdit->accntCrit.selection->items[0].item, sales);
    dclick(top->list(), 1);
    // Gives the first report's closing time to finish before it is looked for.
    wait(0.1);
    EXPECT_FALSE(first && IsWindow(first.data())) << "the first report closed";
    ASSERT_TRUE(top->reportWindow());
    dclick(vendors->list(), 0);
    ASSERT_TRUE(vendors->reportWindow());
    EXPECT_EQ(static_cast<ReportDefType*>(WinGetRefCon(vendors->reportWindow()))->reportDefType, 57);
    // All Dates is the last but one of the ranges. It is chosen before the double click because
    // the report takes over the widget's period.
    items->select(int(items->ranges().size()) - 2); // All Dates
    dclick(items->list(), 0);
    ASSERT_TRUE(items->reportWindow());
    auto* itemized = static_cast<ReportDefType*>(WinGetRefCon(items->reportWindow()));
    EXPECT_EQ(itemized->reportDefType, 11);
    EXPECT_EQ(itemized->basis, 0);
    EXPECT_EQ(itemized->dateCrit.code, kDTCritAll);
    EXPECT_EQ(itemized->critEdit->itemCrit.crit, EdListCritFixedCount(gpItemList(), 0) + mug - 1);

    // The saved count and period come back when the snapshot is built again.
    snapshot->performClose();
    turn();
    ASSERT_TRUE(chooseSnapshot());
    top = widget(kTopCustomersWidget, QPoint(300, 40));
    ASSERT_TRUE(top);
    // A newly dropped widget started with 5, so 10 can only come from the saved index.
    EXPECT_EQ(top->topCount(), 10);
    EXPECT_EQ(top->selectedRange()->name(), QStringLiteral("This Year"));
}

// The value is an index from 0 to 10, not a count. Anything else falls back to 0: missing,
// negative, 11, text that is no number, and 2.5, which is not cut to 2. The text "4" is accepted
// as 4.
TEST(TopListInfo, TheSavedCountIsRangeChecked) {
    const std::pair<QVariant, int> cases[] = {
        {QVariant(), 0},    {QVariant(3), 3},
        {QVariant(10), 10}, {QVariant(11), 0},
        {QVariant(-1), 0},  {QVariant(QStringLiteral("4")), 4},
        {QVariant(2.5), 0}, {QVariant(QStringLiteral("x")), 0},
    };
    for (const auto& [value, index] : cases)
        EXPECT_EQ(ReadSavedTopCountIndex(value), index) << value.toString().toStdString();
}

} // namespace
