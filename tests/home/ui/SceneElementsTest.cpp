// The scene's elements, stepped and checked without a view (they need the fonts of a GUI application):
// badges, captions, the drawn arrows, icons with their hit areas, clickable areas, arrows that follow
// highlights, copies; and, under the virtual display, a test scene painted by the host view and written
// as a picture.

#include "../../support/Screenshot.h"

#include "home/AssetLayer.h"
#include "home/SceneClock.h"
#include "home/ui/LayerHostView.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace home;

namespace {

// Animations and timed calls run on one clock shared by the process, so it is reset on both sides
// of a test: times start from zero, and nothing begun here runs on in the next test.
class SceneElementsTest : public ::testing::Test {
protected:
    void SetUp() override { SceneClock::shared().reset(); }
    void TearDown() override { SceneClock::shared().reset(); }
};

// The element belongs to the caller and stands in no tree yet. Root.add takes it over and gives
// back a plain pointer, good for as long as the root lives. The tag is fixed, so every icon made
// here gets a hit layer.
std::unique_ptr<AssetLayer> builtIcon(const char* name, const char* picture, const char* caption, QPointF at,
                                      qreal z = 0) {
    auto a = std::make_unique<AssetLayer>();
    a->objectName = QString::fromLatin1(name);
    a->imageName = QString::fromLatin1(picture);
    a->iconText = QString::fromLatin1(caption);
    a->iconType = QStringLiteral("Icon");
    a->TFTag = QStringLiteral("132");
    // This has to come last, as it builds the picture, caption, badge and hit layer from the
    // fields set above.
    a->setIconAtLocation(at, z, QPointF(), QRectF(0, 0, 64, 64));
    return a;
}

// Zero is a case of its own, a gray "i" in a smaller circle. Other values are red, and their font
// shrinks with the length of the text: 14 for one or two characters, 10 for three. From 1000 on a
// large "!" replaces the number.
TEST_F(SceneElementsTest, BadgesTakeTheirTextFontAndCircleFromTheValue) {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const struct {
        int value;
        const char* text;
        int size;
        qreal diameter;
        bool red;
    } rows[] = {
        {0, "i", 17, 20, false},   {7, "7", 14, 25, true},     {250, "250", 10, 25, true},
        {1000, "!", 17, 25, true}, {5000, "!", 17, 25, true},  {-3, "-3", 14, 25, true},
        {99, "99", 14, 25, true},  {100, "100", 10, 25, true}, {999, "999", 10, 25, true},
    };
    // The rows stand on both sides of each limit: 99 and 100 for the font size, 999 and 1000 for
    // the "!". The minus sign counts as a character, so -3 is set like 99.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        auto badge = BadgeLayer::withRect(QRectF(0, 0, 64, 64));
        badge->setBadgeVal(row.value);
        ASSERT_TRUE(badge->textLayer());
        EXPECT_EQ(badge->textLayer()->string(), QLatin1String(row.text));
        EXPECT_EQ(badge->textLayer()->font().pixelSize(), row.size);
        EXPECT_EQ(badge->textLayer()->foregroundColor(), SceneColor::white());
        EXPECT_EQ(badge->minRadius(), row.diameter);
        EXPECT_EQ(badge->gradient()[0],
                  row.red ? QColor::fromRgbF(1, 0, 0) : QColor::fromRgbF(0.8f, 0.8f, 0.8f));
        EXPECT_EQ(badge->textSize(), badge->textLayer()->preferredSize());
        // The text stands in the badge's middle.
        EXPECT_EQ(badge->textLayer()->frame().center(), badge->bounds().center());
    }
    // The named fonts fall back to the system font at the size asked, bold and italic kept.
    const QFont bold = SceneFont(QStringLiteral("Helvetica Bold"), 14);
    // At least bold rather than exactly bold, since the font found may be a fallback. The words in
    // the name decide weight and slant whether or not the family is installed.
    EXPECT_GE(bold.weight(), QFont::Bold);
    const QFont italic = SceneFont(QStringLiteral("Baskerville SemiBold Italic"), 17);
    EXPECT_TRUE(italic.italic());
    // On a machine that has Helvetica nothing falls back, so the family can be compared only where
    // it is missing.
    if (!QFontDatabase::hasFamily(QStringLiteral("Helvetica"))) {
        EXPECT_EQ(bold.family(), system.family());
    }
    // This name and size were already asked for above, so the next request has to be answered from
    // what was kept, without raising the count.
    const int resolved = SceneFontResolutions();
    SceneFont(QStringLiteral("Helvetica Bold"), 14);
    EXPECT_EQ(SceneFontResolutions(), resolved) << "each name and size is resolved once";

    // The same value twice builds the text once; a new value replaces it.
    auto badge = BadgeLayer::withRect(QRectF(0, 0, 64, 64));
    badge->setBadgeVal(7);
    // Kept only to compare addresses. It must not be used after the value changes to 8, because
    // the text is then built anew.
    BadgeTextLayer* text = badge->textLayer();
    badge->setBadgeVal(7);
    EXPECT_EQ(badge->textBuilds(), 1);
    EXPECT_EQ(badge->textLayer(), text);
    badge->setBadgeVal(8);
    EXPECT_EQ(badge->textBuilds(), 2);
    // One sublayer means the old text was removed, not merely covered by the new one.
    EXPECT_EQ(badge->sublayers().size(), 1u);
}

TEST_F(SceneElementsTest, CaptionsBreakAtTheMarkerAndStandCentredUnderTheIconTwiceItsWidth) {
    // In the source the two backslashes stand for one, so the caption arrives with a backslash and
    // an n as two characters. Parsing turns them into a real line break.
    EXPECT_EQ(TextLayer::parseText(QStringLiteral("Create\\nInvoices")), QStringLiteral("Create\nInvoices"));
    std::unique_ptr<AssetLayer> icon =
        builtIcon("invoices", "nav_Invoices", "Create\\nInvoices", QPointF(100, 200));
    TextLayer* caption = icon->theTextLayer();
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->lines(), (QStringList{"Create", "Invoices"}));
    EXPECT_EQ(caption->font().pixelSize(), 11);
    // Twice the icon's 64. With its centre at x 32 in the icon's coordinates, the caption runs
    // from -32 to 96 and so overhangs both sides equally.
    EXPECT_EQ(caption->frame().width(), 128);
    EXPECT_EQ(caption->frame().center().x(), 32);
    // QRectF::bottom() is y plus height, which is the upper edge where y grows upward. Zero
    // therefore means that the caption hangs directly below the icon.
    EXPECT_EQ(caption->frame().bottom(), 0) << "its top edge at the icon's bottom (y up)";
    // More than one and a half lines high, which a caption of a single line would not reach.
    EXPECT_GT(caption->frame().height(), 1.5 * QFontMetricsF(caption->font()).height());
}

TEST_F(SceneElementsTest, EachArrowKindStrokesAndFillsItsOwnShape) {
    // The lambda returns the drawing by value, so it outlives the arrow layer, which is destroyed
    // at the end of the statement.
    auto drawing = [](const char* kind, QRectF rect) {
        return ImageLayer::arrow(rect, QString::fromLatin1(kind), SceneColor::arrowGray(), false)
            ->arrowDrawing();
    };
    const ImageLayer::ArrowDrawing bottom = drawing("verticalArrowGrayHeadBottom", QRectF(0, 0, 20, 60));
    EXPECT_TRUE(bottom.dashed);
    ASSERT_TRUE(bottom.straightStem && bottom.head);
    // The stem runs along the middle of the rectangle, 20 / 2 = 10, and ends 2 points short of its
    // length, 60 - 2 = 58.
    EXPECT_EQ(*bottom.straightStem, QLineF(10, 0, 10, 58));
    EXPECT_EQ((*bottom.head)[0], QPointF(10, 0));
    // The wings lie 0.7071 of the half width to each side: 10 * 0.7071 = 7.07, giving 2.93 and
    // 17.07. They lie 5.657 behind the tip whatever the width, so the narrower arrows below, with
    // a half width of 5, have 3.5355 to the side and the same distance back.
    EXPECT_NEAR((*bottom.head)[1].x(), 2.93, 0.005);
    EXPECT_NEAR((*bottom.head)[1].y(), 5.657, 0.0005);
    EXPECT_NEAR((*bottom.head)[2].x(), 17.07, 0.005);
    EXPECT_NEAR((*bottom.head)[2].y(), 5.657, 0.0005);

    // In these rows the gray kinds are dashed and the black ones solid, and an empty head means a
    // plain line. The horizontal line ends 2 points early like an arrow's stem, while the vertical
    // lines run the full 80.
    const struct {
        const char* kind;
        QRectF rect;
        bool dashed;
        QLineF stem;
        std::optional<std::array<QPointF, 3>> head;
    } rows[] = {
        {"horizontalLineBlack", {0, 0, 100, 10}, false, {0, 5, 98, 5}, {}},
        {"verticalLineBlack", {0, 0, 10, 80}, false, {5, 0, 5, 80}, {}},
        {"horizontalArrowBlackHeadRight",
         {0, 0, 100, 10},
         false,
         {0, 5, 98, 5},
         std::array<QPointF, 3>{QPointF(100, 5), QPointF(94.3431, 8.5355), QPointF(94.3431, 1.4645)}},
        {"verticalArrowBlackHeadTop",
         {0, 0, 10, 80},
         false,
         {5, 0, 5, 78},
         std::array<QPointF, 3>{QPointF(5, 80), QPointF(1.4645, 74.3431), QPointF(8.5355, 74.3431)}},
        {"verticalArrowGrayHeadTop",
         {0, 0, 10, 80},
         true,
         {5, 0, 5, 78},
         std::array<QPointF, 3>{QPointF(5, 80), QPointF(1.4645, 74.3431), QPointF(8.5355, 74.3431)}},
        {"verticalLineGray", {0, 0, 10, 80}, true, {5, 0, 5, 80}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        const ImageLayer::ArrowDrawing d = drawing(row.kind, row.rect);
        EXPECT_EQ(d.dashed, row.dashed);
        ASSERT_TRUE(d.straightStem);
        EXPECT_EQ(*d.straightStem, row.stem);
        // Stops the row here if only one side has a head, because the loop below dereferences both
        // after testing just one.
        ASSERT_EQ(bool(d.head), bool(row.head));
        if (d.head)
            for (int i = 0; i < 3; ++i) {
                // The table's figures are rounded to four decimals, so they are compared within a
                // thousandth.
                EXPECT_NEAR((*d.head)[i].x(), (*row.head)[i].x(), 1e-3);
                EXPECT_NEAR((*d.head)[i].y(), (*row.head)[i].y(), 1e-3);
            }
    }
    // The connectors turn right at their ends.
    const ImageLayer::ArrowDrawing up = drawing("verticalConnectorHeadUp", QRectF(0, 0, 60, 80));
    // The first point and the last one are enough to tell the two connectors apart: this one
    // starts at the middle of the bottom edge and ends at the top right corner.
    EXPECT_EQ(up.stem.pointAtPercent(0), QPointF(30, 0));
    EXPECT_EQ(up.stem.currentPosition(), QPointF(60, 80));
    const ImageLayer::ArrowDrawing down = drawing("verticalConnectorHeadDown", QRectF(0, 0, 60, 80));
    // The mirror image, from the middle of the top edge down to the right side, where it stops 1.5
    // points above the bottom.
    EXPECT_EQ(down.stem.pointAtPercent(0), QPointF(30, 80));
    EXPECT_EQ(down.stem.currentPosition(), QPointF(60, 1.5));
    // An unknown kind draws nothing.
    for (const char* kind : {"zigzag", ""})
        EXPECT_TRUE(drawing(kind, QRectF(0, 0, 20, 20)).stem.isEmpty()) << kind;
}

TEST_F(SceneElementsTest, AnIconIsBuiltHiddenWithItsPartsAndAHitAreaFivePointsBeyondIt) {
    // The root is much larger than the icon, so that a point beside the icon still hits something:
    // the root itself.
    Layer root;
    root.setFrame(QRectF(0, 0, 400, 300));
    AssetLayer* icon =
        root.add(builtIcon("checks", "nav_WriteChecks", "Write\\nChecks", QPointF(100, 100), 3));
    EXPECT_TRUE(icon->isHidden()) << "the intro shows it";
    EXPECT_EQ(icon->name(), QStringLiteral("checks"));
    EXPECT_EQ(icon->frame(), QRectF(100, 100, 64, 64));
    EXPECT_EQ(icon->zPosition(), 3);
    ASSERT_TRUE(icon->theImageLayer() && icon->theSelectionLayer() && icon->theBadgeLayer() &&
                icon->theEventLayer());
    EXPECT_FALSE(icon->theImageLayer()->contents().isNull()) << "the picture is there";
    EXPECT_TRUE(icon->theSelectionLayer()->isHidden());
    // The plate reaches 6 points beyond the icon on each side: from -6, 64 + 2 * 6 = 76 wide.
    EXPECT_EQ(icon->theSelectionLayer()->frame(), QRectF(-6, -6, 76, 76));
    EXPECT_EQ(icon->theSelectionLayer()->blurRadius(), 5);
    // Later sublayers lie above earlier ones. The hit layer must be the last, or the picture or
    // the caption would catch the mouse in its place.
    EXPECT_EQ(icon->sublayers().back().get(), icon->theEventLayer()) << "the hit layer lies on top";
    // Drawing order: plate, picture, badge, caption, hit layer.
    std::vector<const Layer*> order;
    for (const auto& l : icon->sublayers())
        order.push_back(l.get());
    // The whole list is compared, so an additional sublayer fails the test just as a wrong order
    // does.
    const std::vector<const Layer*> expected = {icon->theSelectionLayer(), icon->theImageLayer(),
                                                icon->theBadgeLayer(), icon->theTextLayer(),
                                                icon->theEventLayer()};
    EXPECT_EQ(order, expected);
    // The way back from the hit layer to its icon: a hit yields the event layer, and the icon is
    // found from there.
    EXPECT_EQ(icon->theEventLayer()->rootLayer(), icon);
    EXPECT_EQ(icon->theEventLayer()->name(), QStringLiteral("EventLayer for checks"));

    // The hit area runs from 95 to 169 in both directions, 5 points beyond the icon's 100 to 164.
    // So 96 and 168 are inside, while 94 falls through to the root.
    icon->setHidden(false);
    EXPECT_EQ(root.hitTest(QPointF(96, 130)), icon->theEventLayer());
    EXPECT_EQ(root.hitTest(QPointF(168, 168)), icon->theEventLayer());
    EXPECT_EQ(root.hitTest(QPointF(94, 130)), &root);
    // At 170 the hit area has ended too, but the badge sticks out there, so the point can't be
    // expected to reach the root as it does on the left.
    EXPECT_NE(root.hitTest(QPointF(170, 130)), icon->theEventLayer())
        << "the badge's corner, not the hit area";

    // A picture that is missing leaves the layer empty.
    std::unique_ptr<AssetLayer> missing = builtIcon("gone", "nav_NoSuchPicture", "Gone", QPointF(0, 0));
    // A missing picture is no failure: the layer is still made at full size and merely has nothing
    // to draw.
    ASSERT_TRUE(missing->theImageLayer());
    EXPECT_TRUE(missing->theImageLayer()->contents().isNull());
    EXPECT_EQ(missing->theImageLayer()->frame(), QRectF(0, 0, 64, 64));
    EXPECT_TRUE(ScenePicture(QStringLiteral("../bundle/Background")).isNull()) << "names, never paths";
}

TEST_F(SceneElementsTest, AMouseRectIsAnInvisibleClickableAreaWithNoneAndAPlainPictureWithoutATag) {
    AssetLayer area;
    area.objectName = QStringLiteral("area");
    area.imageName = QStringLiteral("none");
    // The tag is what makes a mouse rectangle clickable. The picture built below without one gets
    // no hit layer.
    area.TFTag = QStringLiteral("122");
    area.setMouseRectWithFrame(QRectF(10, 10, 50, 30));
    ASSERT_TRUE(area.theEventLayer());
    EXPECT_FALSE(area.theImageLayer());
    EXPECT_EQ(area.theEventLayer()->rootLayer(), &area);

    AssetLayer picture;
    picture.objectName = QStringLiteral("picture");
    picture.imageName = QStringLiteral("nav_Items");
    picture.setMouseRectWithFrame(QRectF(10, 10, 64, 64));
    EXPECT_FALSE(picture.theEventLayer());
    ASSERT_TRUE(picture.theImageLayer());
    EXPECT_FALSE(picture.theImageLayer()->contents().isNull());
    EXPECT_EQ(picture.name(), QStringLiteral("picture"));
    Layer root;
    root.setFrame(QRectF(0, 0, 200, 200));
    Layer* placed = root.addSublayer(picture.copyLayer());
    // The cast gives null both for a plain layer and for no hit at all. What must not turn up is a
    // layer that takes clicks.
    EXPECT_FALSE(dynamic_cast<EventLayer*>(root.hitTest(QPointF(30, 30)))) << placed->name().toStdString();

    AssetLayer clickable;
    clickable.objectName = QStringLiteral("register");
    clickable.imageName = QStringLiteral("nav_CheckRegister");
    // With both a tag and a picture, the rectangle also gets a highlight with a picture of its
    // own, hidden until it is needed.
    clickable.TFTag = QStringLiteral("777888");
    clickable.setMouseRectWithFrame(QRectF(0, 0, 64, 64));
    ASSERT_TRUE(clickable.theSelectionLayer());
    EXPECT_TRUE(clickable.theSelectionLayer()->isHidden());
    EXPECT_FALSE(static_cast<Layer*>(clickable.theSelectionLayer())->contents().isNull())
        << "its _sImg picture";
}

TEST_F(SceneElementsTest, AnArrowFollowsTheHighlightThatChangedLastAndACopyKeepsOnlyItsSettings) {
    Layer root;
    root.setFrame(QRectF(0, 0, 600, 300));
    AssetLayer* invoices = root.add(builtIcon("invoices", "nav_Invoices", "Invoices", QPointF(100, 100)));
    AssetLayer* payments =
        root.add(builtIcon("payments", "nav_ReceivePayments", "Payments", QPointF(300, 100)));
    auto arrowOwned = std::make_unique<AssetLayer>();
    arrowOwned->iconType = QStringLiteral("horizontalArrowBlackHeadRight");
    // One objectName to a line. The arrow has no other link to its icons, so these must match the
    // names given to them above.
    arrowOwned->controllerNames = QStringLiteral("invoices\npayments");
    arrowOwned->setBackgroundColor(QColor(10, 20, 30));
    arrowOwned->setArrowWithFrame(QRectF(170, 120, 120, 10), SceneColor::arrowBlue(), false);
    AssetLayer* arrow = root.add(std::move(arrowOwned));
    arrow->setHidden(true);
    // The names are looked up below the root, so both icons have to be in it before this call. The
    // arrow is hidden by hand first, so that its first appearance is the work of a highlight.
    arrow->followControllers(root);

    invoices->setHidden(false);
    payments->setHidden(false);
    invoices->theEventLayer()->mouseEntered();
    EXPECT_FALSE(arrow->isHidden());
    payments->theEventLayer()->mouseEntered();
    // The payments are still highlighted at this moment, and yet the arrow goes. It does not
    // combine its icons' highlights but takes over the state of whichever changed last.
    invoices->theEventLayer()->mouseExited();
    EXPECT_TRUE(arrow->isHidden()) << "the last change was the invoices' highlight going";
    payments->theEventLayer()->mouseExited();
    payments->theEventLayer()->mouseEntered();
    EXPECT_FALSE(arrow->isHidden());

    // A copy carries the settings and the background but none of the layers built from them, and
    // it doesn't take over the original's link to the icons.
    std::unique_ptr<Layer> copied = arrow->copyLayer();
    auto* copy = dynamic_cast<AssetLayer*>(copied.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->backgroundColor(), QColor(10, 20, 30));
    EXPECT_EQ(copy->iconType, arrow->iconType);
    EXPECT_EQ(copy->controllerNames, arrow->controllerNames);
    EXPECT_TRUE(copy->sublayers().empty());
    copy->setHidden(true);
    // The payments are highlighted already, so they are left first to make the entering a real
    // change. The original arrow would show itself now; the copy has to stay as it was set.
    payments->theEventLayer()->mouseExited();
    payments->theEventLayer()->mouseEntered();
    EXPECT_TRUE(copy->isHidden()) << "a copy does not observe";
}

TEST_F(SceneElementsTest, ALayoutContainerKeepsTheElementsSettingsThroughItsArchive) {
    AssetContainer c;
    c.iconText = QStringLiteral("Write\\nChecks");
    c.imageName = QStringLiteral("nav_WriteChecks");
    c.objectName = QStringLiteral("checks");
    c.iconType = QStringLiteral("Icon");
    c.TFTag = QStringLiteral("138");
    // The path the number is read from, not a number, hence text.
    c.badgeVal = QStringLiteral("document.openChecks");
    c.active = false;
    c.tfPermissions = {{QStringLiteral("checkingAndCC"), true}};
    const AssetContainer back = AssetContainer::fromArchive(c.archive());
    // Comparing the two archives covers all the fields that are written, without naming each of
    // them.
    EXPECT_EQ(back.archive(), c.archive());
    // The default is true, as the next container shows. A flag lost on the way would therefore
    // come back as true and be noticed.
    EXPECT_FALSE(back.active);
    // Values of the wrong kind are ignored; missing ones keep their defaults.
    const AssetContainer odd = AssetContainer::fromArchive(
        {{QStringLiteral("theAssetLayer"), QVariantMap{{QStringLiteral("TFTag"), 138}}},
         {QStringLiteral("active"), 1}});
    // The archive is stricter than the navigator's description reader, which takes a numeric tag:
    // here 138 as a number is refused, and so is 1 in the place of a truth value. Both fields keep
    // their defaults.
    EXPECT_TRUE(odd.TFTag.isEmpty());
    EXPECT_TRUE(odd.active);
    std::unique_ptr<AssetLayer> element = back.makeElement();
    EXPECT_EQ(element->TFTag, QStringLiteral("138"));
    EXPECT_EQ(element->imageName, QStringLiteral("nav_WriteChecks"));
    EXPECT_EQ(ProxyBox::loaded().tag, 110373);

    // Guide Me's overlay and switch show their pictures.
    auto overlay = GuideMeOverlayLayer::withRect(QRectF(100, 100, 320, 72));
    EXPECT_EQ(overlay->name(), QStringLiteral("Guide Me Layer"));
    EXPECT_FALSE(overlay->contents().isNull());
    auto guideSwitch = GuideMeRootLayer::withFrame(QRectF(0, 0, 64, 24));
    EXPECT_FALSE(guideSwitch->onOffLayer()->contents().isNull());
    EXPECT_EQ(guideSwitch->whiteRuleLayer()->frame(), QRectF(0, 0, 64, 2));
}

TEST_F(SceneElementsTest, ViewsShownTogetherMoveTheSceneClockOnWithRealTimeOnce) {
    // Two views, because both want to drive the one clock. If each added its own time, the scene
    // would run at double speed.
    ui::LayerHostView first, second;
    first.resize(100, 100);
    second.resize(100, 100);
    QElapsedTimer real;
    // Started before the first view is shown, so the measured time can only be longer than what
    // the views have seen and is a true upper bound.
    real.start();
    first.show();
    second.show();
    QTest::qWait(300);
    const double seconds = double(real.elapsed()) / 1000.0;
    EXPECT_GT(SceneClock::shared().now(), 0.0);
    // After about 0.3 s of waiting, double counting would give about 0.6 s, far beyond the
    // allowance of 0.02 s.
    EXPECT_LE(SceneClock::shared().now(), seconds + 0.02) << "not once per view";
    first.hide();
    second.hide();
    // Read after both views are hidden. The wait that follows keeps the event loop running, so a
    // timer still active would move the clock.
    const double stopped = SceneClock::shared().now();
    QTest::qWait(50);
    EXPECT_EQ(SceneClock::shared().now(), stopped) << "no view shown, no time";
}

// The mouse moved over the view (sent, so that a real display's cursor does not matter).
void moveMouse(QWidget& view, const QPoint& at) {
    // The point is in the view's coordinates, with y growing downward, unlike the scene's.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), view.mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // Delivered before the call returns, so the caller can check the entered layer at once.
    QApplication::sendEvent(&view, &move);
}

// A scene of icons, arrows and badges, with one icon entered, painted by the host view.
TEST_F(SceneElementsTest, ATestSceneDrawnByTheHostView) {
    auto root = MainViewRootLayer::withRect(QRectF(0, 0, 800, 520));
    BackgroundLayer* bg = root->theBackgroundLayer();
    struct Placed {
        const char* name;
        const char* picture;
        const char* caption;
        QPointF at;
        // Negative means no badge at all, which differs from 0, the gray "i".
        int badge;
    } icons[] = {
        {"estimates", "nav_Estimates", "Estimates", {60, 420}, 0},
        {"invoices", "nav_Invoices", "Create\\nInvoices", {220, 420}, 7},
        {"payments", "nav_ReceivePayments", "Receive\\nPayments", {380, 420}, 250},
        {"bills", "nav_EnterBills", "Enter Bills", {220, 250}, 1000},
        {"checks", "nav_WriteChecks", "Write\\nChecks", {640, 250}, -1},
    };
    // Plain pointers in the order of the table, so all[1] is the invoices icon below. The root
    // owns the elements.
    std::vector<AssetLayer*> all;
    for (const Placed& p : icons) {
        AssetLayer* a = root->add(builtIcon(p.name, p.picture, p.caption, p.at));
        if (p.badge >= 0)
            a->theBadgeLayer()->setBadgeVal(p.badge);
        else
            a->theBadgeLayer()->setHidden(true);
        all.push_back(a);
    }
    // Arrows go into the background's own arrow layer and not beside the icons, so the intro can
    // show them together by that one layer.
    auto arrow = [&](const char* kind, QRectF frame, QColor color, bool glow) {
        auto a = std::make_unique<AssetLayer>();
        a->iconType = QString::fromLatin1(kind);
        a->setArrowWithFrame(frame, color, glow);
        bg->theArrowLayer()->addSublayer(std::move(a));
    };
    arrow("horizontalArrowBlackHeadRight", {134, 446, 80, 12}, SceneColor::arrowBlue(), false);
    arrow("horizontalArrowBlackHeadRight", {294, 446, 80, 12}, SceneColor::arrowBlue(), false);
    // The glow lies exactly over the arrow before it: 440 + 24 / 2 and 446 + 12 / 2 both give a
    // middle at 452.
    arrow("horizontalArrowBlackHeadRight", {294, 440, 80, 24}, SceneColor::white(), true);
    arrow("verticalArrowGrayHeadBottom", {246, 324, 12, 90}, SceneColor::arrowGray(), false);
    arrow("verticalConnectorHeadUp", {420, 282, 220, 130}, SceneColor::arrowBlue(), false);
    AnimationController controller;
    // The controller must know the background before the intro starts, since the intro shows its
    // arrow layer as well as the icons.
    controller.setTheBG(bg);
    controller.doIntro(all);
    SceneClock::shared().advance(0.1);
    for (AssetLayer* a : all)
        EXPECT_FALSE(a->isHidden());
    EXPECT_FALSE(bg->theArrowLayer()->isHidden());

    ui::LayerHostView view;
    // The test alone steps the clock from here on. With real time added, the enlargement could not
    // be checked at an exact moment.
    view.setFollowsRealTime(false);
    view.resize(800, 520);
    // Taken before the move, which leaves root empty. The layers stay where they are and now
    // belong to the view.
    Layer* rootLayer = root.get();
    view.setRootLayer(std::move(root));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The mouse over the invoices: it enlarges over 1.2 s and shows its plate.
    moveMouse(view, QPoint(252, 520 - 452));
    // View y 520 - 452 = 68 is scene y 452, and (252, 452) is the middle of the invoices icon,
    // which stands at (220, 420) and is 64 wide.
    ASSERT_EQ(view.enteredLayer(), all[1]->theEventLayer());
    EXPECT_TRUE(all[1]->theEventLayer()->entered());
    SceneClock::shared().advance(1.2);
    // The presentation holds the value as animated so far, which after the full 1.2 s is the final
    // scale of 1.1.
    EXPECT_EQ(all[1]->presentation().transform, ScaleTransform(1.1, 1.1));
    EXPECT_FALSE(all[1]->theSelectionLayer()->isHidden());
    EXPECT_EQ(view.scenePoint(QPointF(0, 0)), QPointF(0, 520));
    EXPECT_EQ(rootLayer->hitTest(QPointF(252, 452)), all[1]->theEventLayer());

    // The pixel read below lies 36 points left of the icon's middle, at x 216. That is outside the
    // icon's own 220 to 284 but within the plate, which reaches 6 points further.
    const QImage picture = view.grab().toImage();
    // The plate's white glow around the entered icon, the red badge, the gray "i".
    EXPECT_GT(picture.pixelColor(252 - 36, 520 - 452).lightness(), 235);
    // The picture is written only when the variable names a folder. An ordinary run makes the
    // checks and leaves no file.
    if (const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(testsupport::SaveScreenshot(&view, {}, QString::fromLocal8Bit(dir) + "/home-scene.png"));
    }
    // This is scene point (10, 510), clear of every icon. Leaving must hide the plate at once, as
    // the clock is not advanced before the check.
    moveMouse(view, QPoint(10, 10));
    EXPECT_EQ(view.enteredLayer(), nullptr);
    EXPECT_TRUE(all[1]->theSelectionLayer()->isHidden());
}

} // namespace
