// The snapshot's geometry (y-up as the canvas keeps it), the picker's pages, the drawer's frame, widget
// info read from edited user defaults, and the stored and default layouts.

#include "home/SnapshotLayout.h"
#include "home/SnapshotLayoutStore.h"
#include "home/SnapshotWidgetInfo.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace home;
using namespace home::layout;

namespace {

// In these y-up frames a QRectF's y is the lower edge and y plus height the upper one. The inner
// frame's top is 8 + 284 = 292, so a first row of 100-point widgets has y = 192.
TEST(SnapshotPacking, RowsFillFromTheTopLeftAndStepDownByEightPoints) {
    const QSizeF canvas(416, 300); // inner frame (8, 8, 400, 284)
    // The two widths add up to exactly the 400 points of the inner frame, so both fit in one row.
    const auto row = KnapSackFit({{200, 100}, {200, 100}}, canvas);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)[0], QRectF(8, 192, 200, 100));
    EXPECT_EQ((*row)[1], QRectF(208, 192, 200, 100));
    // One point wider: the second steps down 8 points at a time until it clears the first.
    const auto stepped = KnapSackFit({{200, 100}, {201, 100}}, canvas);
    ASSERT_TRUE(stepped);
    // Beside the first widget the right edge would be 208 + 201 = 409, past 408. Below it, the top
    // must not exceed 192: y = 96 gives 196, one more step to 88 gives 188, and that is the first
    // place that clears.
    EXPECT_EQ((*stepped)[1], QRectF(8, 88, 201, 100));
    // Taller than the canvas less 8 points: the first y is already below 0.
    EXPECT_FALSE(KnapSackFit({{100, 293}}, canvas));
    // The limit is inclusive: 292 - 292 puts y at 0, which still fits.
    EXPECT_TRUE(KnapSackFit({{100, 292}}, canvas));
    // Larger first; equal areas keep their order.
    EXPECT_EQ(AreaOrder({{10, 10}, {20, 20}, {5, 20}, {20, 20}}), (std::vector<int>{1, 3, 0, 2}));
}

TEST(SnapshotPacking, MovedWidgetsSnapBelowSixteenPointsAndAlignToNeighbours) {
    // The right edge is at 592 and the top at 392; the distances in the rows below are measured
    // from these and from the two edges at 8.
    const QRectF inner = SubFrame(QSizeF(600, 400)); // (8, 8, 584, 384)
    const struct {
        QRectF frame;
        QRectF landed;
    } rows[] = {
        {{23, 100, 100, 50}, {8, 100, 100, 50}},    // left edge 15 away
        {{24, 100, 100, 50}, {24, 100, 100, 50}},   // 16 away
        {{200, 23, 100, 50}, {200, 8, 100, 50}},    // bottom
        {{477, 100, 100, 50}, {492, 100, 100, 50}}, // right edge 15 away
        {{200, 327, 100, 50}, {200, 342, 100, 50}}, // top edge 15 away
    };
    // No neighbours are passed, so only the inner frame's edges can attract the widget. The snap
    // moves the frame and keeps its size: a right edge at 577 goes to 592 by moving x from 477 to
    // 492.
    for (const auto& row : rows)
        EXPECT_EQ(FitWidgetRect(row.frame, {}, inner), row.landed) << row.frame.x() << "," << row.frame.y();
    // A neighbour within reach lends its x when nearer than 16.
    const std::vector<QRectF> others{{200, 160, 100, 50}, {400, 300, 50, 50}};
    // The left edges are 10 apart, so x becomes 200. The y stays at 100, although the moved
    // widget's top at 155 is only 5 below the neighbour's lower edge at 160.
    EXPECT_EQ(FitWidgetRect({210, 100, 100, 55}, others, inner).topLeft(), QPointF(200, 100));
    // Here the left edges are exactly 16 apart, and the limit is exclusive.
    EXPECT_EQ(FitWidgetRect({216, 100, 100, 55}, others, inner).topLeft(), QPointF(216, 100));
    // Neighbours are returned as indexes into the list; the widget at (400, 300) is too far off to
    // count.
    EXPECT_EQ(Neighbors({210, 100, 100, 55}, others), std::vector<int>{0});
}

TEST(SnapshotPacking, PlaceholderDragAndSwapThresholds) {
    // The distance is a straight line: (11, 12) is 3 across and 4 up from (8, 8), which makes 5
    // and still counts as near, while 6 does not.
    EXPECT_TRUE(NearPlaceholder({13, 8}, {8, 8}));
    EXPECT_TRUE(NearPlaceholder({11, 12}, {8, 8}));
    EXPECT_FALSE(NearPlaceholder({14, 8}, {8, 8}));
    // Two points of movement are still a click; three start a drag.
    EXPECT_FALSE(PastDragThreshold({10, 10}, {12, 10}));
    EXPECT_TRUE(PastDragThreshold({10, 10}, {13, 10}));
    // The moved widget's centre over another's middle half swaps them; over its outer quarter it does not.
    const std::vector<QRectF> others{{0, 0, 100, 100}, {200, 0, 100, 100}};
    // The middle half of the second widget runs from x = 225 to 275, so a centre at 240 hits it. A
    // centre at 210 lies in the outer quarter, and -1 says there is no target.
    EXPECT_EQ(CollisionTarget({220, 20, 40, 40}, others), 1);  // centre (240, 40)
    EXPECT_EQ(CollisionTarget({190, 20, 40, 40}, others), -1); // centre (210, 40)
}

TEST(SnapshotResize, CornerSnapsAndTheFrameNeverShrinksBelowItsMinimum) {
    const QRectF inner = SubFrame(QSizeF(600, 400)); // right edge 592, top 392
    const QSizeF min(100, 80);
    // The anchor is the fixed upper left corner of the frame. The dragged corner is the lower
    // right one, so in y-up terms a larger height means a smaller y.
    const QPointF anchor(50, 300);
    // The corner is 15 from the right edge and snaps; at 576 it is 16 away and stays.
    EXPECT_EQ(QuantizePoint({577, 200}, inner, {}).x(), 592);
    EXPECT_EQ(QuantizePoint({576, 200}, inner, {}).x(), 576);
    // A neighbour's right edge 10 points to the right of the corner.
    EXPECT_EQ(QuantizePoint({290, 200}, inner, {{200, 150, 100, 100}}).x(), 300);
    // The other axis works the same way: the neighbour's lower edge at 150 is 10 points from the
    // corner.
    EXPECT_EQ(QuantizePoint({290, 160}, inner, {{200, 150, 100, 100}}).y(), 150);
    // Dragged up and left past the minimum: the minimum, top edge kept at the anchor.
    EXPECT_EQ(ResizeRect(anchor, {60, 290}, min), QRectF(50, 220, 100, 80));
    // Width is 250 - 50 = 200 and height 300 - 100 = 200. When the minimum applies instead, as
    // above, y is 300 - 80 = 220, so the frame grows downward and its top does not move.
    EXPECT_EQ(ResizeRect(anchor, {250, 100}, min), QRectF(50, 100, 200, 200));
    // A frame of 20 by 10 is raised to the minimum while its top stays at the anchor's height.
    const QRectF constrained = ConstrainFrame({50, 250, 20, 10}, min, anchor, inner);
    EXPECT_EQ(constrained.size(), min);
    EXPECT_EQ(Top(constrained), 300);
}

TEST(SnapshotPicker, IconsSpreadOverPagesAndScrollingStopsAtTheEnds) {
    // Only whole icons count: 500 / 80 gives 6, and 14 icons then need two full pages and a third
    // for the last two.
    EXPECT_EQ(IconsPerPage(500, 80), 6);
    EXPECT_EQ(TotalPages(14, 6), 3);
    // Each icon sits in the middle of a slot 500 / 6 = 83.33 wide, which leaves 1.67 on either
    // side. Six slots make exactly one page, so icon 6 starts at 501.67 and scrolling by 500 shows
    // it where icon 0 was.
    const std::vector<qreal> xs = IconPositions(14, 500, 80);
    ASSERT_EQ(xs.size(), 14u);
    for (int i = 0; i < 14; ++i)
        EXPECT_NEAR(xs[i], 83.3333 * i + 1.6667, 0.001) << i;
    // The offset is the negative of page times width, so page 2 is at -1000. With three pages that
    // is the last one, and another step right changes nothing.
    RowScroll row;
    row = ScrollRight(row, 3, 500);
    row = ScrollRight(row, 3, 500);
    EXPECT_EQ(row.page, 2);
    EXPECT_EQ(row.x, -1000);
    row = ScrollRight(row, 3, 500);
    EXPECT_EQ(row.page, 2);
    row = ScrollLeft(row, 500);
    EXPECT_EQ(row.page, 1);
    EXPECT_EQ(row.x, -500);
    // Off a page boundary, left goes back to the first page.
    EXPECT_EQ(ScrollLeft({-200, 1}, 500).page, 0);
    // Fewer icons than fit: they stay where they are. A row narrower than an icon still has pages.
    EXPECT_TRUE(IconPositions(5, 500, 80).empty());
    // A plain division would give 0 here, and the page count could not then be worked out; the
    // minimum of one icon gives a page for each of the 14.
    EXPECT_EQ(IconsPerPage(50, 80), 1);
    EXPECT_EQ(TotalPages(14, IconsPerPage(50, 80)), 14);
}

TEST(SnapshotDrawer, FrameFollowsTheWindowAndRaisesItNearTheAreasBottom) {
    // Window frames are screen coordinates with y growing downward, unlike the canvas frames in
    // the tests above.
    const QRect window(100, 50, 800, 600); // bottom edge at 650
    // The drawer is inset 20 points on each side, so it is 760 wide. Open, it starts 2 points
    // above the window's bottom edge and overlaps it; closed, it ends at 623 and lies wholly
    // within the window's height.
    EXPECT_EQ(DrawerFrame(window, 120, true), QRect(120, 648, 760, 120));
    EXPECT_EQ(DrawerFrame(window, 120, false), QRect(120, 503, 760, 120));
    // An open drawer needs room down to 650 + 120 = 770. An area that ends exactly there is
    // enough; one point less is not.
    EXPECT_FALSE(DrawerNeedsRaise(window, 120, 770));
    EXPECT_TRUE(DrawerNeedsRaise(window, 120, 769));
    // The window keeps its top edge and gives up the drawer's height at the bottom, 600 - 120 =
    // 480. Lowering must undo this exactly, or the window would change size each time the drawer
    // is used.
    EXPECT_EQ(RaisedFrame(window, 120), QRect(100, 50, 800, 480));
    EXPECT_EQ(LoweredFrame(RaisedFrame(window, 120), 120), window);
}

// Values may have been edited by hand, so numbers are also taken from strings and from whole
// doubles. A fraction is refused, not rounded: 3.0 reads as 3, but 2.5 has no type. The valid
// types run from 0 to 13.
TEST(SnapshotWidgetInfo, EditedValuesAreReadOnlyWhenTheyMakeSense) {
    const struct {
        QVariant value;
        std::optional<int> type;
    } types[] = {{0, 0},
                 {13, 13},
                 {QStringLiteral("5"), 5},
                 {14, std::nullopt},
                 {-1, std::nullopt},
                 {2.5, std::nullopt},
                 {3.0, 3},
                 {QStringLiteral("x"), std::nullopt},
                 {QVariant(), std::nullopt}};
    for (const auto& row : types)
        EXPECT_EQ(ReadWidgetType(row.value), row.type) << row.value.toString().toStdString();

    // The origin may be negative or have an exponent, but both sides must be greater than zero and
    // all four numbers finite. 1e999 overflows a double, so it is refused.
    const struct {
        const char* text;
        bool ok;
    } frames[] = {{"{{10, 20}, {300, 200}}", true},
                  {"{{-5.5, 2e2}, {30, 20}}", true},
                  {"{{0, 0}, {0, 10}}", false},
                  {"{{0, 0}, {10, -1}}", false},
                  {"{{0, 0}, {1e999, 10}}", false},
                  {"{{0, 0}, {10}}", false},
                  {"{{nan, 0}, {10, 10}}", false},
                  {"10 20 30 40", false},
                  {"", false}};
    for (const auto& row : frames)
        EXPECT_EQ(ReadWidgetFrame(QString::fromLatin1(row.text)).has_value(), row.ok) << row.text;
    // Writing and reading back must give the same frame, fractions included, as layouts go through
    // this string each time they are stored.
    EXPECT_EQ(*ReadWidgetFrame(WidgetFrameString({10, 20, 300, 200.5})), QRectF(10, 20, 300, 200.5));
    // Four bare numbers in a list are refused too: only the string form is read.
    EXPECT_FALSE(ReadWidgetFrame(QVariantList{1, 2, 3, 4}));
    EXPECT_EQ(*ReadSizeString(QStringLiteral("{640, 480}")), QSizeF(640, 480));
    EXPECT_FALSE(ReadSizeString(QStringLiteral("{0, 480}")));

    EXPECT_EQ(ReadSavedSelectedIndex(3, 26), 3);
    // The second argument is the number of entries, so with 26 the last valid index is 25.
    // Whatever cannot be used falls back to 9, the position of "This Year" in the standard date
    // ranges.
    EXPECT_EQ(ReadSavedSelectedIndex(26, 26), 9);
    EXPECT_EQ(ReadSavedSelectedIndex(-1, 26), 9);
    EXPECT_EQ(ReadSavedSelectedIndex(QStringLiteral("x"), 26), 9);

    EXPECT_EQ(WidgetTypeAsString(0), QStringLiteral("Accounts"));
    EXPECT_EQ(WidgetTypeAsString(1), QStringLiteral("Customers"));
    // Type 7 is valid but has no name of its own, so it gets the general one.
    EXPECT_EQ(WidgetTypeAsString(7), QStringLiteral("TF Widget"));
    EXPECT_EQ(NewWidgetID().size(), 36);
}

// Builds one stored widget description. The "Extra" key is one the layout code does not know;
// comparing whole entries below shows that such keys survive planning and saving.
QVariantMap entry(const char* id, const QVariant& type) {
    return {{kWidgetIDKey, QString::fromLatin1(id)},
            {kWidgetTypeKey, type},
            {kWidgetFrameKey, QStringLiteral("{{8, 8}, {200, 100}}")},
            {QStringLiteral("Extra"), 7}};
}

TEST(SnapshotLayoutStore, PlanMakesAllowedKindsKeepsUnbuiltOnesAndDropsTheRest) {
    const QVariantMap stored{{QStringLiteral("a"), entry("a", 0)},
                             {QStringLiteral("b"), entry("b", 3)},  // not allowed
                             {QStringLiteral("c"), entry("c", 20)}, // no such kind
                             {QStringLiteral("d"), entry("d", 13)}, // no maker in this build
                             {QStringLiteral("e"), QStringLiteral("not a dictionary")}};
    // The two predicates separate what may be shown from what can be made. A kind that fails the
    // first is dropped, while one that passes it and fails the second is carried along.
    const auto allowed = [](int type) { return type != 3; };
    const auto registered = [](int type) { return type == 0; };
    const SnapshotLayoutPlan plan = PlanSnapshotLayout(stored, allowed, registered);
    ASSERT_EQ(plan.widgets.size(), 1u);
    EXPECT_EQ(plan.widgets[0], entry("a", 0));
    // Carried entries keep their whole content, keyed by widget id, so they can be written back
    // unchanged.
    EXPECT_EQ(plan.carried, (QVariantMap{{QStringLiteral("d"), entry("d", 13)}}));
    QVariantMap moved = entry("a", 0);
    moved.insert(kWidgetFrameKey, QStringLiteral("{{30, 8}, {200, 100}}"));
    // Saving joins the live widgets' present info with the carried entries. Without the second
    // argument, "d" would vanish from the user's layout at the first save.
    const QVariantMap saved = SnapshotLayoutToSave({moved}, plan.carried);
    EXPECT_EQ(saved.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
    EXPECT_EQ(saved.value(QStringLiteral("a")).toMap(), moved);
    // A plain list serves as well as a dictionary.
    EXPECT_EQ(PlanSnapshotLayout(QVariantList{entry("a", 0)}, allowed, registered).widgets.size(), 1u);
    // Input of the wrong kind gives an empty plan and not a failure.
    EXPECT_TRUE(PlanSnapshotLayout(QStringLiteral("junk"), allowed, registered).widgets.empty());
}

TEST(SnapshotLayoutStore, DefaultsByScreenAndRoleWithTheirFallBacks) {
    // A height of exactly 800 still counts as small.
    EXPECT_EQ(ScreenClassForHeight(800), ScreenClass::Small);
    EXPECT_EQ(ScreenClassForHeight(801), ScreenClass::Large);
    // Returns the bytes of a property list, as the lookup would deliver them. The widget entries
    // are identical, because only their number is checked.
    auto plist = [](const char* size, int widgets) {
        QVariantList list;
        for (int i = 0; i < widgets; ++i)
            list.push_back(entry("x", 6));
        return WritePropertyList(QVariantMap{{QStringLiteral("DefaultSize"), QString::fromLatin1(size)},
                                             {QStringLiteral("DefaultWidgets"), list}});
    };
    // The names are made of a prefix, the screen class and the role, with None as the layout for
    // roles that lack one. "Bad" cannot be parsed, while "Odd" and "Thin" parse but give sizes
    // that cannot be used.
    const std::map<QString, QByteArray> resources{
        {QStringLiteral("DSCSDefaultsSML_None"), plist("{700, 500}", 1)},
        {QStringLiteral("DSCSDefaultsLRG_None"), plist("{1000, 700}", 2)},
        {QStringLiteral("DSCSDefaultsLRG_admin"), plist("{1100, 800}", 3)},
        {QStringLiteral("DSCSDefaultsSML_Bad"), QByteArray("<plist")},
        {QStringLiteral("DSCSDefaultsLRG_Odd"), plist("{-1, 5}", 0)},
        {QStringLiteral("DSCSDefaultsLRG_Thin"), plist("{.100, 760}", 0)}};
    // An empty optional means that no such resource exists, which sends the loader on to the None
    // layout.
    const SnapshotResourceLookup lookup = [&](const QString& name) -> std::optional<QByteArray> {
        const auto it = resources.find(name);
        return it == resources.end() ? std::nullopt : std::optional<QByteArray>(it->second);
    };
    const struct {
        ScreenClass screen;
        const char* role;
        QSize size;
        int widgets;
    } rows[] = {
        {ScreenClass::Large, "admin", {1100, 800}, 3},
        {ScreenClass::Small, "admin", {700, 500}, 1}, // no small admin layout
        {ScreenClass::Large, "Selected Access", {1000, 700}, 2},
        {ScreenClass::Small, "Bad", {700, 500}, 1},
        {ScreenClass::Large, "Odd", {800, 600}, 0},
        {ScreenClass::Large, "Thin", {800, 600}, 0}, // less than a pixel wide
    };
    // There are two kinds of fallback. A missing or unreadable role layout is replaced by the None
    // layout of the same screen class, so small "admin" gets 700 by 500 and one widget. A layout
    // that parses but has a bad size is kept, and only its size becomes 800 by 600: "Odd" still
    // has 0 widgets, not the 2 of the large None layout.
    for (const auto& row : rows) {
        const SnapshotDefaults d = LoadSnapshotDefaults(row.screen, QString::fromLatin1(row.role), lookup);
        EXPECT_TRUE(d.found) << row.role;
        EXPECT_EQ(d.size, row.size) << row.role;
        EXPECT_EQ(d.widgets.size(), row.widgets) << row.role;
    }
    // With neither the role's layout nor None present, found is false, but the size can still be
    // used to open a window.
    const SnapshotDefaults nothing = LoadSnapshotDefaults(ScreenClass::Small, QStringLiteral("admin"),
                                                          [](const QString&) { return std::nullopt; });
    EXPECT_FALSE(nothing.found);
    EXPECT_EQ(nothing.size, QSize(800, 600));
    EXPECT_TRUE(nothing.widgets.empty());
    // A role name is a key, never a path.
    EXPECT_FALSE(BundlePlistResource(QStringLiteral("../bundle/DSCSDefaultsSML_None")));
}

TEST(SnapshotLayoutStore, TheProgramsDefaultLayoutsAreWellFormed) {
    // Goes through the layouts the program carries, two screen classes by four roles. Each must
    // exist under its own name, so these roles do not depend on the fallback.
    for (const char* size : {"SML", "LRG"}) {
        for (const char* role : {"None", "Unassigned", "Selected Access", "admin"}) {
            const QString name =
                QStringLiteral("DSCSDefaults%1_%2").arg(QLatin1String(size), QLatin1String(role));
            SCOPED_TRACE(name.toStdString());
            const std::optional<QByteArray> bytes = BundlePlistResource(name);
            ASSERT_TRUE(bytes);
            const QVariantMap plist = ReadPropertyList(*bytes).toMap();
            ASSERT_TRUE(ReadSizeString(plist.value(QStringLiteral("DefaultSize"))));
            const QVariantList widgets = plist.value(QStringLiteral("DefaultWidgets")).toList();
            // An empty default layout would pass the other checks without testing anything, so at
            // least one widget is required.
            EXPECT_FALSE(widgets.empty());
            for (const QVariant& w : widgets) {
                const QVariantMap info = w.toMap();
                // Ids here have 36 characters, the same length that NewWidgetID() produces.
                EXPECT_EQ(ReadWidgetID(info).size(), 36);
                EXPECT_TRUE(ReadWidgetFrame(info.value(kWidgetFrameKey)));
                EXPECT_TRUE(ReadWidgetType(info.value(kWidgetTypeKey)));
            }
        }
    }
}

} // namespace
