// The graphs' layer trees: the bar graph's named layers, its grid lines tied to the axes by name through a
// resize, a tick of an unknown kind, and the bars growing one after another on the scene clock stepped by
// hand; the pie's chart layer, wedges and legend lines placed under one another by name.

#include "home/BarGraphLayers.h"
#include "home/SceneClock.h"
#include "home/ui/BarGraphView.h"
#include "home/ui/PieChartWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QResizeEvent>
#include <QStringList>
#include <QTest>

namespace {

using namespace home;
using namespace home::bargraph;

// Checks the graph views' layers, reading them by name from the root layer and comparing exact
// frames and texts. The bar graph tests share one fixture, which puts the graph at 600 by 300 and
// takes it off real time, so a growing bar moves on only when a test calls advance on the shared
// scene clock. Growth is then read in three places: whether a bar is hidden, its presentation
// height, and the graph's growing state. The pie test needs no clock and builds its own chart.
class BarGraphLayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneClock::shared().reset();
        graph.setFollowsRealTime(false);
        graph.resize(600, 300);
    }
    // The clock is shared by the whole process and outlives the fixture, so time advanced in one
    // test must not reach the next.
    void TearDown() override { SceneClock::shared().reset(); }
    Layer* named(const QString& name) const { return graph.rootLayer()->sublayerNamed(name); }
    // Gives null both when no layer has the name and when the layer found is not a GraphTick, so
    // one check covers existence and type. Axis "X" with 3 looks up X_TICK_NUM_3.
    GraphTick* tick(const char* axis, int i) const {
        return dynamic_cast<GraphTick*>(
            named(QStringLiteral("%1_TICK_NUM_%2").arg(QLatin1String(axis)).arg(i)));
    }
    ui::TFCSGraph graph;
};

TEST_F(BarGraphLayersTest, TheTreeIsNamedAndTheGridFollowsTheAxesByName) {
    graph.setData({12345, 0, 40}, {100, 200, 0}, {"Jan", "Feb", "Mar"}, false);
    Layer* root = graph.rootLayer();
    EXPECT_EQ(root->name(), QStringLiteral("rootlayer"));
    ASSERT_TRUE(named("NoDataLayer") && named("HorizontialAxis") && named("VerticalAxis"));
    EXPECT_TRUE(named("NoDataLayer")->isHidden());
    // Y runs upward from the bottom edge. The width is what remains right of x 70: 600 - 70 = 530.
    EXPECT_EQ(named("HorizontialAxis")->frame(), QRectF(70, 0, 530, 37));
    EXPECT_EQ(named("VerticalAxis")->frame(), QRectF(70, 35, 2, 240));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(tick("X", i)) << i;
        EXPECT_EQ(tick("X", i)->tickType(), kVertical);
        // Three months cut the axis into four parts of 132.5, putting the ticks at 202.5, 335 and
        // 467.5, with none on either end.
        EXPECT_EQ(tick("X", i)->frame().x(), 70 + i * 530.0 / 4);
    }
    EXPECT_EQ(tick("X", 3)->label()->string(), QStringLiteral("Mar"));
    EXPECT_FALSE(tick("X", 4));
    // Five grid lines share the axis height of 240, 48 apart: from 83 up to 275, the top of the
    // axis. The base line gets no tick.
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(tick("Y", i)) << i;
        EXPECT_EQ(tick("Y", i)->tickType(), kHorizontal);
        // From the vertical axis's right edge, as wide as the horizontal axis.
        EXPECT_EQ(tick("Y", i)->frame(), QRectF(72, 35 + i * 48, 530, 1)) << i;
    }
    // The scale ends above the largest value, 12,345, at 13,000, and a fifth of that is 2,600.
    EXPECT_EQ(tick("Y", 1)->label()->string(), QStringLiteral("2,600"));
    EXPECT_EQ(tick("Y", 5)->label()->string(), QStringLiteral("13,000"));

    // A resize moves the grid, the marks and the bars, without animation.
    const QRect before = graph.barRect(0, true);
    // The widget was not shown, and Qt holds back the resize event of a hidden widget, so the
    // event is sent by hand.
    graph.resize(800, 400);
    QResizeEvent resized(QSize(800, 400), QSize(600, 300));
    QCoreApplication::sendEvent(&graph, &resized);
    // The axis is now 400 - 60 = 340 high, so its top is at 35 + 340 = 375.
    EXPECT_EQ(tick("Y", 5)->frame(), QRectF(72, 375, 730, 1));
    EXPECT_EQ(tick("X", 1)->frame().x(), 70 + 730.0 / 4);
    EXPECT_GT(graph.barRect(0, true).height(), before.height());
    EXPECT_FALSE(graph.growing());

    // Nothing to show: the veil covers the root and says so.
    graph.setData({50}, {-50}, {"Jan"}, false);
    // Neither amount is zero here, but 50 and -50 sum to zero.
    EXPECT_FALSE(named("NoDataLayer")->isHidden());
    EXPECT_EQ(named("NoDataLayer")->frame(), root->bounds());
    EXPECT_EQ(graph.veilText(), QStringLiteral("No data to display."));
    graph.setUnavailable();
    EXPECT_EQ(graph.veilText(), QStringLiteral("Data unavailable"));
}

TEST_F(BarGraphLayersTest, ATickOfAnUnknownKindIsLoggedAndLeftUnframed) {
    // Static because a message handler is a plain function pointer and its lambda can capture
    // nothing. It keeps its contents between runs, hence the clear.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { logged << m; });
    GraphTick odd(QRectF(1, 2, 3, 4), 7);
    qInstallMessageHandler(before);
    EXPECT_EQ(logged, QStringList{QStringLiteral("ERROR: Unknown Tick Type: 7")});
    EXPECT_TRUE(odd.frame().isEmpty());
    odd.setTickLabel(QStringLiteral("ignored"));
    EXPECT_FALSE(odd.label());
}

TEST_F(BarGraphLayersTest, BarsGrowOneAfterAnotherOnTheSceneClock) {
    SceneClock& clock = SceneClock::shared();
    graph.setData({100, 100, 100}, {50, 50, 50}, {"Jan", "Feb", "Mar"}, true);
    // Finds a bar by month index and side, or gives null. The static_cast relies on bars() holding
    // nothing but GraphBar layers.
    const auto bar = [&](int index, bool income) -> GraphBar* {
        for (const LayerRef& ref : graph.graphRoot()->bars())
            if (auto* b = static_cast<GraphBar*>(ref.get());
                b->index() == index && (b->barType() == kIncomeBar) == income)
                return b;
        return nullptr;
    };
    ASSERT_TRUE(bar(2, false));
    // The frame has the final size from the start; only the presentation shows the height reached
    // so far.
    const double full = bar(0, true)->frame().height();
    ASSERT_GT(full, 0);
    EXPECT_TRUE(bar(0, true)->isHidden());
    EXPECT_TRUE(graph.growing());
    // The steps bring the clock to 0.01, 0.03, 0.23 and 0.25 s, on either side of the second
    // pair's start at 0.02 and the last pair's end at 0.24.
    clock.advance(0.01);
    EXPECT_FALSE(bar(0, true)->isHidden());
    EXPECT_FALSE(bar(0, false)->isHidden());
    EXPECT_TRUE(bar(1, true)->isHidden()); // 0.02 s later
    clock.advance(0.02);
    EXPECT_FALSE(bar(1, true)->isHidden());
    // Easing in from no height: at half its time less than half its height.
    const double halfway = bar(0, true)->presentation().bounds.height();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, full / 2);
    EXPECT_TRUE(bar(0, true)->animationForKey(kIncomeAnimationKey));
    EXPECT_TRUE(bar(0, false)->animationForKey(kExpenseAnimationKey));
    clock.advance(0.2);
    EXPECT_EQ(bar(0, true)->presentation().bounds.height(), full);
    EXPECT_TRUE(graph.growing()); // the last pair ends at 0.24 s
    clock.advance(0.02);
    EXPECT_FALSE(graph.growing());
    EXPECT_EQ(bar(2, false)->presentation().bounds.height(), bar(2, false)->frame().height());
}

TEST_F(BarGraphLayersTest, AGraphInAWindowBehindTheMainOneShowsItsBarsAtOnce) {
    const auto hiddenBars = [&] {
        int n = 0;
        for (const LayerRef& ref : graph.graphRoot()->bars())
            n += ref->isHidden() ? 1 : 0;
        return n;
    };
    graph.show();
    QWidget front;
    front.resize(200, 100);
    front.show();
    front.activateWindow();
    // Activation arrives through the event loop, so the test waits for it; otherwise the graph
    // could still count as the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&front));
    ASSERT_FALSE(graph.isActiveWindow());
    graph.setData({100, 80}, {50, 40}, {"Jan", "Feb"}, true);
    EXPECT_FALSE(graph.growing());
    EXPECT_EQ(hiddenBars(), 0);
    // In front, the same update grows them.
    front.hide();
    graph.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&graph));
    graph.setData({100, 80}, {50, 40}, {"Jan", "Feb"}, true);
    EXPECT_TRUE(graph.growing());
    // Two months with two bars each, all still hidden because the clock has not been advanced.
    EXPECT_EQ(hiddenBars(), 4);
}

TEST(PieChartLayersTest, TheWedgesFillTheChartAndTheLegendLinesFollowEachOtherByName) {
    ui::PieChart chart(pie::ExpensePalette());
    chart.resize(500, 200);
    pie::Shown shown;
    for (const auto& [name, sum] :
         {std::pair{"Rent", 60.0}, std::pair{"Phone", 30.0}, std::pair{"Pens", 10.0}})
        shown.items.push_back(pie::Item{sum, QString::fromLatin1(name), {}, false});
    chart.setItems(shown, true);
    pie::PieRootLayer* root = chart.pieRoot();
    EXPECT_EQ(root->name(), QStringLiteral("rootlayer"));
    Layer* pieLayer = root->sublayerNamed(QStringLiteral("PieChartLayer"));
    ASSERT_TRUE(pieLayer);
    EXPECT_EQ(pieLayer->frame(), QRectF(0, 0, 300, 200));
    EXPECT_EQ(root->legend()->frame(), QRectF(300, 0, 195, 200));
    ASSERT_EQ(root->wedgeLayers().size(), 3u);
    EXPECT_EQ(root->wedgeLayers()[1]->frame(), pieLayer->bounds());
    // Angles add up from wedge to wedge: Rent takes 60% of 360, or 216 degrees, and Phone 108
    // more, ending at 324.
    EXPECT_EQ(root->wedgeLayers()[1]->value(QStringLiteral("stopAngle")).toDouble(), 324.0);
    for (int n = 0; n < 3; ++n) {
        Layer* line = root->sublayerNamed(QStringLiteral("LegendItem_%1").arg(n));
        ASSERT_TRUE(line) << n;
        // The first line is at the top, at y 175, then 150 and 125, which leaves 100 for the
        // total.
        EXPECT_EQ(line->frame(), QRectF(0, 200 - 25 * (n + 1), 195, 25)) << n;
    }
    EXPECT_EQ(root->sublayerNamed(QStringLiteral("LegendTotal"))->frame(), QRectF(0, 100, 195, 25));
    EXPECT_EQ(chart.legendTexts(), (QStringList{"Rent", "Phone", "Pens", "Total: $100.00"}));
    // A failed read: no wedge, the one line says so.
    chart.setItems({}, false);
    // The root fetched earlier is read again, so setItems must keep that layer and change only
    // what is in it.
    EXPECT_TRUE(root->wedgeLayers().empty());
    EXPECT_EQ(chart.legendTexts(), QStringList{QStringLiteral("Data unavailable")});
}

} // namespace
