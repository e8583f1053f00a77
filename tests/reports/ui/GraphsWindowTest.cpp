// Graphs as a user opens them: the program's start-up, a company with a month of checks and deposits,
// Reports > Graphs, the window's bars and pie against the report behind them, zoom, hiding, the value
// tip, the dates dialog, printing to a PDF, and the window's closing with its report.

#include "reports/ui/GraphsWindow.h"

#include "core/base/NotifyNames.h"
#include "core/base/SystemMetrics.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/ui/PrintPanelUI.h"
#include "records/ByteOrder.h"
#include "reports/center/ReportCenterEntries.h"
#include "reports/graphs/GraphDraw.h"
#include "reports/graphs/GraphMemory.h"
#include "reports/graphs/GraphZoom.h"
#include "support/PdfPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>

#include "ReportWindowFixture.h"

namespace {

// Hidden windows are skipped and the order is front to back, so front() is the graph the user
// looks at. After a WinClose and a turn() an empty answer is how the tests tell that the window is
// gone.
std::vector<TFWindowRef> graphWindows() {
    std::vector<TFWindowRef> out;
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeGraph)
            out.push_back(w);
    return out;
}

// The analysis hangs on the window as its reference value and the cast is unchecked, so only a
// window from graphWindows() should come in. A null window answers null. The pointer is borrowed:
// nothing in these tests frees it.
CAnalyzer* analysisOf(TFWindowRef window) {
    return window ? static_cast<CAnalyzer*>(WinGetRefCon(window)) : nullptr;
}

class GraphsWindowTest : public ReportWindowTest {
protected:
    // Goes the way of the menu: the command must validate as enabled, then it is dispatched, and
    // the turn comes before the window is looked for. The EXPECTs let the test run on after a
    // failure, so callers ASSERT the window returned. With several graphs open the answer is the
    // front one.
    TFWindowRef openGraphs(int32_t command) {
        EXPECT_EQ(validate(command), 1) << command;
        EXPECT_TRUE(DoMenuCommand(command, nullptr)) << command;
        turn();
        const std::vector<TFWindowRef> windows = graphWindows();
        return windows.empty() ? nullptr : windows.front();
    }
    static GraphView* viewOf(TFWindowRef window) {
        GraphsWindowController* c = GraphsWindowController::of(window);
        return c ? c->view() : nullptr;
    }
    // Paints the view so that its hit regions exist.
    static void painted(TFWindowRef window) {
        // Needs a window with a graphs controller, since viewOf answers null without one.
        GraphView* v = viewOf(window);
        v->repaint();
        turn();
    }
    // The centre of an element's hit region.
    static QPoint centreOf(const CGraph& g, int32_t group, int32_t item) {
        // The regions lie in one flat array, group after group: with two items shown, item 1 of
        // group 5 is at 5 * 2 + 1 = 11. They exist only once the view has painted, so painted()
        // has to come first, and again after each change of layout.
        return (*g.regions)[size_t(group * g.itemsShown + item)].boundingRect().center().toPoint();
    }
    static int32_t currentMonthGroup(const CGraph& g) {
        return g.groupsShown - 1; // the year to date ends with this month
    }
    void shot(const char* name) {
        turn();
        testsupport::SaveScreenshot(&main(), {}, screenshotPath(name), true);
    }
};

// Follows one window from the menu to its closing and compares each figure with the report it was
// read from. The books' sums are taken before and after, since drawing a graph must not change
// them.
TEST_F(GraphsWindowTest, IncomeAndExpenseFromTheMenuShowsTheReportsFigures) {
    const std::map<int, int64_t> before = sums();
    TFWindowRef window = openGraphs(200);
    ASSERT_TRUE(window);
    EXPECT_TRUE(alerts.shown.isEmpty())
        << alerts.shown.value(0).message.toStdString() << alerts.shown.value(0).informativeText.toStdString();
    CAnalyzer* a = analysisOf(window);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, 0u);
    EXPECT_TRUE(a->ready);
    EXPECT_EQ(qobject_cast<QWidget*>(window)->windowTitle(), GraphString(30));
    // Graph 0 holds the bars and graph 1 the pie. The references stay in use after the toolbar
    // click below, because the switch of breakdown refills the same graph.
    CGraph& bars = *a->graphs[0];
    CGraph& pie = *a->graphs[1];
    ASSERT_FALSE(bars.noData);
    ASSERT_FALSE(pie.noData);
    ASSERT_EQ(bars.itemsShown, 2);
    EXPECT_EQ(bars.items[0].colour, GraphIncomeGreen());
    const int32_t month = currentMonthGroup(bars);
    // Income and expense of the month, from the report's own cells.
    EXPECT_EQ(Cents(bars.GetDataItem(0, month)), 123456 + 20000);
    // The expense is 800.00 of rent and 45.99 of supplies, 845.99 together, the amount the other
    // tests look for in the tip and after a change of dates.
    EXPECT_EQ(Cents(bars.GetDataItem(1, month)), 80000 + 4599);
    ReportDefType* report = bars.report();
    ASSERT_TRUE(report);
    // The graph stands on a full report with a window of its own that is kept hidden.
    // CapsLockKeepsTheReportVisible covers the other case.
    EXPECT_TRUE(report->isHidden);
    EXPECT_EQ(reportOf(report->window), report);
    // An item and a group each carry the node of their row and column in the report, so the same
    // cell can be read directly. The report keeps income as a credit: -143456 in the cell is
    // 1,434.56 in the graph, hence the minus sign.
    const int32_t incomeNode = bars.items[0].node;
    EXPECT_EQ(Cents(bars.GetDataItem(0, month)),
              -Cents(GetBalFromArray(report, incomeNode, (*bars.groups)[size_t(month)].node, 0)));
    // The pie: the expense accounts by size.
    ASSERT_EQ(pie.itemsShown, 2);
    // Wedges go from the largest down, so Rent with 800.00 comes before Supplies with 45.99.
    EXPECT_EQ(pie.items[0].name, QStringLiteral("Rent"));
    EXPECT_EQ(Cents(pie.GetDataItem(0, 0)), 80000);
    EXPECT_EQ(pie.items[1].name, QStringLiteral("Supplies"));
    painted(window);
    shot("graphs_income_and_expense.png");
    // The income breakdown from the bottom toolbar.
    GraphsWindowController* c = GraphsWindowController::of(window);
    // The click switches the pie from expense to income in the open window. One income account has
    // figures, so a single wedge remains: 1,234.56 + 200.00 = 1,434.56.
    c->button(1001)->click();
    turn();
    ASSERT_EQ(pie.itemsShown, 1);
    EXPECT_EQ(pie.items[0].name, QStringLiteral("Sales"));
    EXPECT_EQ(Cents(pie.GetDataItem(0, 0)), 143456);
    EXPECT_EQ(sums(), before);
    WinClose(window);
    turn();
    EXPECT_TRUE(graphWindows().empty());
}

// The report center's entry of the graph opens the same window, for the entry's dates.
TEST_F(GraphsWindowTest, TheReportCentersGraphEntryOpensTheGraphsWindow) {
    ReportInfoElement::Ptr entry = ReportInfoElement::itemWithDescID(
        QStringLiteral("DESC_GRAPH_INCEXP"), QStringLiteral("STDREP_GRAPHINCEXP"), QString(),
        QStringLiteral("YEAR_FISCAL"), QStringLiteral("DTCRIT_THISYTD"), QString(), nullptr);
    ASSERT_TRUE(entry);
    // Checked before the entry is opened, so that a wrongly described entry is told apart from a
    // window that failed to open.
    ASSERT_TRUE(entry->isGraph());
    entry->reportOrGraphWithPrint(false, false);
    turn();
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).informativeText.toStdString();
    const std::vector<TFWindowRef> windows = graphWindows();
    ASSERT_EQ(windows.size(), 1u);
    CAnalyzer* a = analysisOf(windows.front());
    ASSERT_TRUE(a);
    // The same analysis kind that command 200 gives, which ties the two ways of opening the window
    // together.
    EXPECT_EQ(a->kind, 0u);
    WinClose(windows.front());
    turn();
}

// Drives the view with the mouse only. Resizing and hiding move the bars and wedges, so each step
// paints again and reads a new position before it clicks; a position kept from an earlier layout
// could hit another element or none.
TEST_F(GraphsWindowTest, ZoomHideAndTheValueTip) {
    TFWindowRef window = openGraphs(200);
    ASSERT_TRUE(window);
    CAnalyzer* a = analysisOf(window);
    painted(window);
    CGraph& bars = *a->graphs[0];
    CGraph& pie = *a->graphs[1];
    GraphView* view = viewOf(window);
    const int32_t month = currentMonthGroup(bars);
    ASSERT_TRUE(bars.regions);
    // Holding the mouse on the expense bar shows its amount with the currency; the release hides it.
    const QPoint expense = centreOf(bars, month, 1);
    QTest::mousePress(view, Qt::LeftButton, {}, expense);
    EXPECT_EQ(view->tipText(), SystemMetrics::sharedInstance()->currency() + QStringLiteral("845.99"));
    QTest::mouseRelease(view, Qt::LeftButton, {}, expense);
    EXPECT_TRUE(view->tipText().isEmpty());
    // After a resize the regions follow the new layout.
    const QRectF before = (*bars.regions)[size_t(month * bars.itemsShown + 1)].boundingRect();
    qobject_cast<QWidget*>(window)->resize(800, 600);
    turn();
    painted(window);
    const QRectF after = (*bars.regions)[size_t(month * bars.itemsShown + 1)].boundingRect();
    EXPECT_NE(before, after);
    QTest::mousePress(view, Qt::LeftButton, {}, after.center().toPoint());
    EXPECT_TRUE(view->tipText().endsWith(QStringLiteral("845.99")));
    QTest::mouseRelease(view, Qt::LeftButton, {}, after.center().toPoint());
    // A second resize makes the last position useless again, which is why the centre is taken anew
    // before the double click.
    qobject_cast<QWidget*>(window)->resize(630, 480);
    turn();
    painted(window);
    const QPoint expenseAgain = centreOf(bars, month, 1);
    // A double click on it opens a pie of the expense accounts of the month.
    QTest::mouseDClick(view, Qt::LeftButton, {}, expenseAgain);
    turn();
    std::vector<TFWindowRef> windows = graphWindows();
    ASSERT_EQ(windows.size(), 2u);
    // Which of the two windows is in front is left open: the zoom is the one that is not the
    // window opened first.
    TFWindowRef zoom = windows.front() == window ? windows.back() : windows.front();
    CAnalyzer* z = analysisOf(zoom);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->kind, 1u);
    // The zoom is an analysis with its own window and graphs and points back to the analysis it
    // came from.
    EXPECT_EQ(z->parent, a);
    ASSERT_EQ(z->graphs[0]->graphKind, kPieChart);
    ASSERT_EQ(z->graphs[0]->itemsShown, 2);
    EXPECT_EQ(z->graphs[0]->items[0].name, QStringLiteral("Rent"));
    EXPECT_EQ(qobject_cast<QWidget*>(zoom)->windowTitle(), GraphString(52));
    painted(zoom);
    EXPECT_EQ(GraphsWindowController::of(zoom)->bottomToolbar(), nullptr);
    shot("graphs_zoom_pie.png");
    WinClose(zoom);
    turn();
    // Shift-click on the Supplies wedge hides it: the legend's shares change.
    painted(window);
    // The percentages are calculated before a share is read. With both wedges shown Rent has 80000
    // of 84599, about 94.6 %, so its share is below 100.
    ASSERT_TRUE(pie.GraphCalcPercentages());
    EXPECT_LT(GraphLegendShare(pie, 0), 100.0);
    const QPoint supplies = (*pie.regions)[1].boundingRect().center().toPoint();
    // GetZoomPoint finds the element under the mouse position stored in the analysis. Setting that
    // position by hand proves that the point lies on wedge 1, so a failure after the click is one
    // of hiding and not of aim.
    a->mouseX = float(supplies.x());
    a->mouseY = float(supplies.y());
    ASSERT_EQ(GetZoomPoint(*a).item, 1);
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, supplies);
    turn();
    // Hiding marks the item and leaves it at its index, so items[1] is still Supplies.
    EXPECT_TRUE(pie.items[1].hidden);
    painted(window);
    // Shares count visible wedges only: Rent is now 80000 of 80000.
    EXPECT_DOUBLE_EQ(GraphLegendShare(pie, 0), 100.0);
    // The last wedge stays.
    const QPoint rent = (*pie.regions)[0].boundingRect().center().toPoint();
    // Rent is the only wedge still visible, so the same gesture is refused and the pie keeps
    // something to draw.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, rent);
    turn();
    EXPECT_FALSE(pie.items[0].hidden);
    WinClose(window);
    turn();
}

// Changes the dates of an open graph and expects the same window, analysis and report object to
// carry the new figures. The zoom opened first shows what happens to windows that depend on the
// old ones.
TEST_F(GraphsWindowTest, TheDatesDialogRegeneratesTheReportAndClosesZooms) {
    const std::map<int, int64_t> before = sums();
    TFWindowRef window = openGraphs(200);
    ASSERT_TRUE(window);
    CAnalyzer* a = analysisOf(window);
    painted(window);
    CGraph& bars = *a->graphs[0];
    ReportDefType* report = bars.report();
    const int32_t groupsBefore = bars.groupsShown;
    GraphView* view = viewOf(window);
    QTest::mouseDClick(view, Qt::LeftButton, {}, centreOf(bars, currentMonthGroup(bars), 1));
    turn();
    ASSERT_EQ(graphWindows().size(), 2u);
    // Only the month of the books, chosen through the toolbar's dialog.
    const QDate first =
        AppServices::now().toLocalTime().date().addDays(1 - AppServices::now().toLocalTime().date().day());
    // The first of the month is today less its day plus one: on the 14th that is 1 - 14 = -13
    // days. DateType counts its years from 1900, so 2026 goes in as 126.
    const DateType from(1, first.month(), first.year() - 1900);
    // One month on and one day back gives the last day whatever the month's length: from 1
    // February over 1 March to the 28th or 29th.
    const QDate end = first.addMonths(1).addDays(-1);
    const DateType to(end.day(), end.month(), end.year() - 1900);
    // The dialog is modal, so the click does not return while it is up. The second function
    // therefore fills it in from within, and the answer tells whether a form appeared at all.
    ASSERT_TRUE(withModalForm([&] { GraphsWindowController::of(window)->button(92)->click(); },
                              [&](FormWinType* form) {
                                  EXPECT_EQ(FormWinGetMgr(form)->formID, 8000);
                                  // The dates are typed as text in the form DateToNSString gives,
                                  // and the dialog has to read them back from that.
                                  type(form, 8002, DateToNSString(from));
                                  type(form, 8003, DateToNSString(to));
                                  click(form, 51);
                              }));
    turn();
    EXPECT_EQ(report->dateCrit.from, DateType(1, first.month(), first.year() - 1900));
    // A typed range replaces the year to date by the custom code, so that the dates stay as
    // entered.
    EXPECT_EQ(a->dateCrit.code, kDTCritCustom);
    EXPECT_TRUE(a->ready);
    EXPECT_EQ(bars.groupsShown, 1);
    // The window may have opened on a single month already, so an equal count passes as well as a
    // smaller one.
    EXPECT_LE(bars.groupsShown, groupsBefore);
    // With one group left the month is at index 0; item 1 is still the expense.
    EXPECT_EQ(Cents(bars.GetDataItem(1, 0)), 84599);
    // The zoom window closed with the regeneration.
    EXPECT_EQ(graphWindows().size(), 1u);
    EXPECT_EQ(sums(), before);
    // Closing the report closes its graphs window.
    RptDestroy(report);
    turn();
    EXPECT_TRUE(graphWindows().empty());
}

TEST_F(GraphsWindowTest, CommandsSizesAndPreferences) {
    // Budget graphs: the year to date; receivables as of today.
    TFWindowRef budget = openGraphs(909);
    ASSERT_TRUE(budget);
    EXPECT_EQ(analysisOf(budget)->dateCrit.code, kDTCritThisYTD);
    EXPECT_EQ(analysisOf(budget)->kind, 3u);
    EXPECT_EQ(analysisOf(budget)->dateCrit.kind, 1);
    TFWindowRef ar = openGraphs(906);
    ASSERT_TRUE(ar);
    CAnalyzer* r = analysisOf(ar);
    EXPECT_EQ(r->kind, 5u);
    EXPECT_EQ(r->dateCrit.code, kDTCritToday);
    EXPECT_EQ(r->dateCrit.to, GetSystemDate());
    // Minimum sizes: two graphs, one graph.
    QSizeF minimum;
    // The message carries a pointer to the size in its word parameter. The window fills it in and
    // answers 1 to say that it did.
    EXPECT_EQ(DeliverTFWindowsMessage(ar, kWMSizeLimits, reinterpret_cast<WinWord>(&minimum), 0), 1);
    EXPECT_EQ(minimum, QSizeF(630, 345));
    // A 1024 by 768 area has room for the full 630 by 450. In 640 by 480 the height has to come
    // down, and only that it does is checked.
    EXPECT_EQ(GraphsWindowSize(QRect(0, 0, 1024, 768), 22, 30), QSize(630, 450));
    EXPECT_LT(GraphsWindowSize(QRect(0, 0, 640, 480), 22, 30).height(), 450);
    // A pattern preference repaints the windows; another preference does not.
    int paints = 0;
    // Counts the view's paint events and returns false, so that each event still reaches the view
    // and it paints as usual.
    struct Counter : QObject {
        int* n;
        explicit Counter(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                ++*n;
            return false;
        }
    } counter(&paints);
    viewOf(ar)->installEventFilter(&counter);
    turn();
    // The turn before this line lets pending paints through. Resetting the count afterwards leaves
    // only paints that the notices cause.
    paints = 0;
    // The notice hands over the preferences before and after the change as bare pointers. Both are
    // copies owned here, so they outlive the notices and the program's own preferences stay
    // untouched.
    auto old = std::make_unique<Prefs>(*PrefGetPref());
    auto changed = std::make_unique<Prefs>(*PrefGetPref());
    changed->setUseANumbers(!old->useANumbers());
    NotifyAll(true, NOTIFY_PREFSCHANGED, {}, NoticeValue::pointer(old.get()),
              NoticeValue::pointer(changed.get()));
    turn();
    EXPECT_EQ(paints, 0);
    // The pattern setting is flipped against the old copy, so the two differ in it whatever the
    // value was.
    changed->setGraphPatScr(!old->graphPatScr());
    NotifyAll(true, NOTIFY_PREFSCHANGED, {}, NoticeValue::pointer(old.get()),
              NoticeValue::pointer(changed.get()));
    turn();
    EXPECT_GT(paints, 0);
    viewOf(ar)->removeEventFilter(&counter);
    // A modal window disables the commands.
    MenuCommandServices& services = menuCommandServices();
    // The program's own answer is kept and put back. That 907 validates as 1 afterwards shows that
    // the modal window alone had disabled it.
    const std::function<bool()> modal = services.modalWindowIsUp;
    services.modalWindowIsUp = [] { return true; };
    EXPECT_EQ(validate(200), 0);
    EXPECT_EQ(validate(907), 0);
    services.modalWindowIsUp = modal;
    EXPECT_EQ(validate(907), 1);
    for (TFWindowRef w : {budget, ar})
        WinClose(w);
    turn();
}

TEST_F(GraphsWindowTest, CapsLockKeepsTheReportVisible) {
    // Caps Lock is simulated for the length of the command. The source is emptied straight after,
    // before any ASSERT can leave the test early.
    SetModifierSource([](bool) {
        ModifierState m;
        m.capsLock = true;
        return m;
    });
    TFWindowRef window = openGraphs(200);
    SetModifierSource({});
    ASSERT_TRUE(window);
    ReportDefType* report = analysisOf(window)->graphs[0]->report();
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->isHidden);
    EXPECT_TRUE(qobject_cast<QWidget*>(report->window)->isVisible());
    // Closing the graphs closes the report it made.
    WinClose(window);
    turn();
    EXPECT_TRUE(graphWindows().empty());
    // The report goes with its graphs even though it was visible as a window of its own.
    EXPECT_EQ(frontReport(), nullptr);
}

// Stores an open graph as a desktop command, closes it and replays the command. The breakdown is
// changed first, so that a window that merely opens with its defaults does not pass.
TEST_F(GraphsWindowTest, TheSavedDesktopReopensTheWindowAsItWas) {
    TFWindowRef window = openGraphs(200);
    ASSERT_TRUE(window);
    CAnalyzer* a = analysisOf(window);
    GraphsWindowController::of(window)->button(1001)->click(); // the income breakdown
    turn();
    ASSERT_EQ(a->showIncome, 1);
    // A copy, to be compared after the window and its analysis are closed. The command, too, is
    // made and stored while the analysis is still there to be read.
    const DateCritType dates = a->dateCrit;
    GraphBatchCommand command(a);
    const StoredBatchCommand stored = BatchStoreCommand(command, kByteOrderLittle);
    ASSERT_FALSE(stored.data.isEmpty());
    EXPECT_EQ(command.record()->graph2Info, 0u);
    WinClose(window);
    turn();
    ASSERT_TRUE(graphWindows().empty());
    BatchReplayCommand(stored);
    turn();
    std::vector<TFWindowRef> windows = graphWindows();
    ASSERT_EQ(windows.size(), 1u);
    CAnalyzer* back = analysisOf(windows.front());
    EXPECT_EQ(back->kind, 0u);
    EXPECT_EQ(back->showIncome, 1);
    EXPECT_EQ(back->dateCrit.from, dates.from);
    EXPECT_EQ(back->dateCrit.to, dates.to);
    // One wedge named Sales shows that the income breakdown was applied to the pie and not merely
    // written back into the analysis.
    ASSERT_EQ(back->graphs[1]->itemsShown, 1);
    EXPECT_EQ(back->graphs[1]->items[0].name, QStringLiteral("Sales"));
    WinClose(windows.front());
    turn();
    // A damaged buffer reopens nothing.
    StoredBatchCommand damaged = stored;
    // Works on a copy, since the intact command is needed again for the second damage. The length
    // is right here, so the kind alone must stop the replay.
    damaged.data[2] = char(9); // the analysis kind
    BatchReplayCommand(damaged);
    turn();
    EXPECT_TRUE(graphWindows().empty());
    damaged = stored;
    // The opposite case: the kind is valid, but the data ends four bytes early.
    damaged.data.chop(4);
    BatchReplayCommand(damaged);
    turn();
    EXPECT_TRUE(graphWindows().empty());
}

TEST_F(GraphsWindowTest, ScreenshotOtherAnalysesAndBreakdowns) {
    EXPECT_EQ(validate(905), 1);
    // Each window is closed before the next command runs, so the front window that openGraphs
    // answers is the one of this command.
    for (const auto& [command, name] :
         {std::pair{905, "graphs_sales.png"}, std::pair{908, "graphs_net_worth.png"},
          std::pair{909, "graphs_budget.png"}, std::pair{906, "graphs_receivables.png"},
          std::pair{907, "graphs_payables.png"}}) {
        TFWindowRef window = openGraphs(command);
        ASSERT_TRUE(window) << command << " " << alerts.shown.value(0).message.toStdString()
                            << alerts.shown.value(0).informativeText.toStdString();
        EXPECT_TRUE(analysisOf(window)->ready) << command;
        painted(window);
        shot(name);
        WinClose(window);
        turn();
    }
    // Patterns on the screen, as the preference asks.
    const bool patterns = PrefGetPref()->graphPatScr();
    PrefGetPref()->setGraphPatScr(true);
    TFWindowRef patterned = openGraphs(200);
    ASSERT_TRUE(patterned);
    painted(patterned);
    shot("graphs_patterns.png");
    PrefGetPref()->setGraphPatScr(patterns);
    WinClose(patterned);
    turn();
    // The income and expense by class and by customer:job read their own reports, and back.
    TFWindowRef window = openGraphs(200);
    ASSERT_TRUE(window);
    CAnalyzer* a = analysisOf(window);
    GraphsWindowController* c = GraphsWindowController::of(window);
    int32_t tried = 0;
    // Each button sets graphType to its own number and the report read to one less: button 3 reads
    // report 2. Disabled buttons are passed over, but one at least must be tried.
    for (int32_t object : {3, 2, 1}) {
        if (!c->button(object)->isEnabled())
            continue;
        ++tried;
        c->button(object)->click();
        turn();
        ASSERT_EQ(graphWindows().size(), 1u) << object;
        EXPECT_EQ(a->graphType, object);
        EXPECT_EQ(a->graphs[0]->currentReport, object - 1);
        painted(window);
    }
    EXPECT_GE(tried, 1);
    // The walk ends on button 1, so the month's expense has to be 845.99 as it was at the start.
    EXPECT_EQ(Cents(a->graphs[0]->GetDataItem(1, currentMonthGroup(*a->graphs[0]))), 84599);
    WinClose(window);
    turn();
}

// With today in 2030, a custom range of that year chosen in the dates dialog comes back with the saved
// desktop after the company is closed and opened again.
class GraphsLaterYearTest : public GraphsWindowTest {
protected:
    // Set in the constructor, which runs before SetUp, so the value is in place when the fixture
    // starts the program. Noon UTC is still 14 June in zones from twelve hours behind to just
    // under twelve ahead.
    GraphsLaterYearTest() { clockStart = QDateTime(QDate(2030, 6, 14), QTime(12, 0), QTimeZone::utc()); }
};

TEST_F(GraphsLaterYearTest, ACustomRangeOf2030ComesBackAfterAReopen) {
    TFWindowRef window = openGraphs(200);
    ASSERT_TRUE(window);
    // Year 130 is 2030. The range ends in December, more than half a year after the test's today.
    const DateType from(1, 1, 130), to(31, 12, 130);
    ASSERT_TRUE(withModalForm([&] { GraphsWindowController::of(window)->button(92)->click(); },
                              [&](FormWinType* form) {
                                  type(form, 8002, DateToNSString(from));
                                  type(form, 8003, DateToNSString(to));
                                  click(form, 51);
                              }));
    turn();
    failShown();
    CAnalyzer* a = analysisOf(window);
    ASSERT_EQ(a->dateCrit.code, kDTCritCustom);
    ASSERT_EQ(a->dateCrit.from, from);
    ASSERT_EQ(a->dateCrit.to, to);
    // The company is closed and opened in this call, so the window and the analysis are looked up
    // again afterwards.
    ASSERT_TRUE(reopenWithDesktop());

    const std::vector<TFWindowRef> windows = graphWindows();
    ASSERT_EQ(windows.size(), 1u);
    CAnalyzer* back = analysisOf(windows.front());
    EXPECT_EQ(back->dateCrit.code, kDTCritCustom);
    EXPECT_EQ(back->dateCrit.from, from);
    EXPECT_EQ(back->dateCrit.to, to);
    ASSERT_TRUE(back->ready);
    // The year's months, June with the month's checks.
    const CGraph& bars = *back->graphs[0];
    // Twelve groups although today is in June: the months still to come have theirs too. Groups
    // count from 0, so June is group 5.
    EXPECT_EQ(bars.groupsShown, 12);
    EXPECT_EQ(Cents(bars.GetDataItem(1, 5)), 84599);
    failShown();
    WinClose(windows.front());
    turn();
}

// Calls the clamping alone, without a company. 1990 to 2027 is cut to 1 January 2015, while an end
// of 31 December 2015 stays. Reversed dates change places. Mode 0 is a single date, so the start
// takes the value of the end: 2010 to 1 February 2020 becomes that day twice.
TEST(GraphDates, TheDialogsRangesAreSwappedAndClamped) {
    const struct {
        const char* what;
        DateType from, to;
        int32_t mode;
        DateType wantFrom, wantTo;
    } rows[] = {
        {"more than 25 years", DateType(1, 1, 90), DateType(1, 1, 127), 1, DateType(1, 1, 90),
         DateType(1, 1, 115)},
        {"reversed", DateType(5, 6, 120), DateType(1, 1, 120), 1, DateType(1, 1, 120), DateType(5, 6, 120)},
        {"as of", DateType(5, 6, 110), DateType(1, 2, 120), 0, DateType(1, 2, 120), DateType(1, 2, 120)},
        {"25 years stay", DateType(1, 1, 90), DateType(31, 12, 115), 2, DateType(1, 1, 90),
         DateType(31, 12, 115)},
    };
    for (const auto& row : rows) {
        DateCritType c;
        c.code = kDTCritCustom;
        c.from = row.from;
        c.to = row.to;
        const DateCritType out = GraphClampDates(c, row.mode);
        EXPECT_EQ(out.from, row.wantFrom) << row.what;
        EXPECT_EQ(out.to, row.wantTo) << row.what;
    }
}

using SavingPanel = testsupport::PdfPanel;

TEST_F(GraphsWindowTest, FilePrintWritesTheGraphsToAPdf) {
    SavingPanel panel;
    panel.path = dir.filePath(QStringLiteral("graphs.pdf"));
    // The panel that writes the PDF lives on this test's stack, so the program's own is remembered
    // here and put back as soon as the print is done.
    PrintPanel* programs = InstalledPrintPanel();
    SetPrintPanel(&panel);
    TFWindowRef window = openGraphs(200);
    ASSERT_TRUE(window);
    painted(window);
    // The print action is found by its object name in the main window and triggered, so the print
    // takes the way of the menu to the front window.
    QAction* item = main().findChild<QAction*>(QStringLiteral("printTF:"));
    ASSERT_TRUE(item);
    item->trigger();
    turn();
    SetPrintPanel(programs);
    ASSERT_EQ(panel.runs, 1);
    QProcess check;
    // Exit code 0 means that qpdf found neither errors nor warnings in the file's structure. If
    // the tool cannot start, waitForFinished answers false and the test fails there.
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), panel.path});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    QProcess text;
    // The dash sends the text to standard output. Titles and legend must be found as text, so a
    // page printed as a mere picture would fail.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& expected : {GraphString(1), QStringLiteral("Income"), QStringLiteral("Expense"),
                                    QStringLiteral("Rent"), QStringLiteral("Supplies")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
    // The print manager must not hold on to a view once the job is over.
    EXPECT_EQ(gPrintMgr->printView, nullptr);
    WinClose(window);
    turn();
}

} // namespace
