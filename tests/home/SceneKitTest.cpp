// The home page's scene kit without a view: the tree, frames and anchor points, constraint layout, the
// perspective and the layers past the eye, hit tests, transactions, animations on the scene clock and
// delayed calls; then the scene's effects on that clock (intro, fly-away, spins, bounce, enlarge).

#include "home/Animation.h"
#include "home/AssetLayer.h"
#include "home/SceneClock.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace home;

namespace {

// Drives layers, animations and delayed calls with no window, moving time by hand through one
// shared SceneClock. A test changes a layer or schedules work, advances the clock by a chosen
// step, then compares the model value, which is set at once, with presentation(), which shows the
// running animation. The later tests run AnimationController and AssetLayer effects on the same
// clock and check what has happened at each step. Because the clock is shared by the process, it
// is reset before and after each test, so that no pending call or animation reaches the next one.
class SceneKitTest : public ::testing::Test {
protected:
    void SetUp() override { SceneClock::shared().reset(); }
    void TearDown() override { SceneClock::shared().reset(); }
    static SceneClock& clock() { return SceneClock::shared(); }
};

// A layer remembering what its animations told it.
class Listening : public Layer {
public:
    // The text uses the animationId, so the ID has to be set before the animation is added: the
    // start is reported during addAnimation, with no clock step in between.
    void animationDidStart(Animation& a) override { events << QStringLiteral("start ") + a.animationId(); }
    void animationDidStop(Animation& a, bool finished) override {
        events << QStringLiteral("stop %1 %2").arg(a.animationId(), finished ? "true" : "false");
    }
    QStringList events;
};

// The point given is the frame's corner, not the layer's position, which lies at its centre by
// default. Icons start hidden because showing them is the intro's work; a test that needs them
// visible must show them itself.
std::unique_ptr<AssetLayer> icon(const char* name, QPointF position, qreal z) {
    auto a = std::make_unique<AssetLayer>();
    a->objectName = QString::fromLatin1(name);
    a->setName(a->objectName);
    a->setFrame(QRectF(position, QSizeF(64, 64)));
    a->setZPosition(z);
    a->setHidden(true);
    return a;
}

TEST_F(SceneKitTest, FramesFollowPositionAnchorAndBoundsAndConstraintsPlaceSublayers) {
    Layer root;
    root.setFrame(QRectF(0, 0, 400, 300));
    // The default anchor is the middle, so position is the frame's centre: 400 / 2 and 300 / 2.
    EXPECT_EQ(root.position(), QPointF(200, 150));
    root.setAnchorPoint(QPointF(0, 0));
    // With the anchor moved to the corner, position names that corner, and (0, 0) is what brings
    // the frame back to the origin.
    root.setPosition(QPointF(0, 0));
    EXPECT_EQ(root.frame(), QRectF(0, 0, 400, 300));

    auto child = std::make_unique<Layer>();
    child->setName(QStringLiteral("box"));
    child->setFrame(QRectF(10, 20, 50, 40));
    // The parent takes ownership; the raw pointer stays usable as long as the sublayer remains in
    // the tree.
    Layer* box = root.addSublayer(std::move(child));
    auto caption = std::make_unique<Layer>();
    caption->setBounds(QRectF(0, 0, 10, 12));
    using C = LayerConstraint;
    // Under the box (y up: its top edge at the box's bottom), centred on it, twice as wide.
    caption->addConstraint({C::MaxY, QStringLiteral("box"), C::MinY});
    caption->addConstraint({C::MidX, QStringLiteral("box"), C::MidX});
    // The last two values are a scale and an offset. The box's middle is 10 + 25 = 35 and the
    // width is 2 * 50 = 100, so x = 35 - 50 = -15; the top edge at 20 less the height of 12 gives
    // y = 8.
    caption->addConstraint({C::Width, QStringLiteral("box"), C::Width, 2});
    Layer* under = root.addSublayer(std::move(caption));
    auto corner = std::make_unique<Layer>();
    corner->setBounds(QRectF(0, 0, 20, 20));
    // An empty source name means the superlayer, here the box. The middle lands at (50 - 2, 40 -
    // 5) = (48, 35), so a 20 by 20 layer starts at (38, 25) in the box's own coordinates.
    corner->addConstraint({C::MidX, QString(), C::MaxX, 1, -2});
    corner->addConstraint({C::MidY, QString(), C::MaxY, 1, -5});
    Layer* badge = box->addSublayer(std::move(corner));
    // One call on the root also places the badge, which is a sublayer of the box.
    root.layoutSublayers();
    EXPECT_EQ(under->frame(), QRectF(-15, 8, 100, 12));
    EXPECT_EQ(badge->frame(), QRectF(38, 25, 20, 20));
    EXPECT_EQ(root.sublayerNamed(QStringLiteral("box")), box);

    // Added again, a sublayer moves to the top.
    root.bringSublayerToFront(box);
    // The last sublayer in the list is the topmost; the caption had been added after the box.
    EXPECT_EQ(root.sublayers().back().get(), box);
}

TEST_F(SceneKitTest, ThePerspectiveProjectsDepthAndLayersAtOrPastTheEyeAreNeitherDrawnNorHit) {
    Layer root;
    root.setFrame(QRectF(0, 0, 1000, 800));
    root.setSublayerTransform(PerspectiveTransform(kScenePerspective));
    Layer* plane = root.addSublayer(std::make_unique<Layer>());
    plane->setFrame(QRectF(450, 350, 100, 100));
    plane->setBackgroundColor(Qt::red);

    // At depth 0 the plane stands where it is placed.
    std::optional<QTransform> flat = plane->planeToRoot();
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->map(QPointF(0, 0)).x(), 450, 1e-3);
    EXPECT_EQ(root.hitTest(QPointF(500, 400)), plane);

    // Nearer the eye it grows about the scene's centre: at z 1250, w = 0.5.
    plane->setZPosition(1250);
    flat = plane->planeToRoot();
    ASSERT_TRUE(flat);
    // The corner at 450 lies 50 left of the centre at 500; dividing by w = 0.5 doubles that
    // distance, so it appears at 400.
    EXPECT_NEAR(flat->map(QPointF(0, 0)).x(), 500 - 2 * 50, 1e-2);
    EXPECT_NEAR(flat->map(QPointF(100, 100)).y(), 400 + 2 * 50, 1e-2);

    // The fly-away's 2500 is the eye's distance: nothing to project, nothing to draw or hit.
    for (qreal z : {2500.0, 2600.0}) {
        // With the eye at 2500, w is 1 - 2500 / 2500 = 0 at the first depth, where the division is
        // impossible, and -0.04 at the second, where the picture would come out mirrored.
        plane->setZPosition(z);
        EXPECT_FALSE(plane->planeToRoot()) << z;
        // The plane is passed over and the root behind it takes the hit.
        EXPECT_EQ(root.hitTest(QPointF(500, 400)), &root) << z;
        QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        root.render(painter);
        // The painter must be finished before the image's pixels are read.
        painter.end();
        // The counts are 1 in both passes, so they describe the latest render and do not add up
        // over renders.
        EXPECT_EQ(Layer::skippedPastEyeCount(), 1) << z;
        EXPECT_EQ(Layer::drawnCount(), 1) << "the root only";
        EXPECT_EQ(image.pixelColor(500, 400), QColor(Qt::white));
    }
}

TEST_F(SceneKitTest, HitTestsSkipHiddenLayersAndReachSublayersBeyondTheirSuperlayer) {
    Layer root;
    root.setFrame(QRectF(0, 0, 300, 300));
    Layer* element = root.addSublayer(std::make_unique<Layer>());
    element->setFrame(QRectF(100, 100, 50, 50));
    Layer* hit = element->addSublayer(std::make_unique<Layer>());
    // The frame is in the element's coordinates: (-5, -5, 60, 60), which covers 95 to 155 in the
    // root. So 97 hits although the element starts at 100, and 94 misses.
    hit->setFrame(element->bounds().adjusted(-5, -5, 5, 5));
    EXPECT_EQ(root.hitTest(QPointF(97, 125)), hit) << "5 points beyond the element";
    EXPECT_EQ(root.hitTest(QPointF(94, 125)), &root);
    hit->setHidden(true);
    EXPECT_EQ(root.hitTest(QPointF(125, 125)), element);
    // With the element hidden as well, the click falls through to the root.
    element->setHidden(true);
    EXPECT_EQ(root.hitTest(QPointF(125, 125)), &root);
}

TEST_F(SceneKitTest, ChangesAnimateOnlyInsideATransactionWithADurationAndActionsEnabled) {
    Layer layer;
    layer.setFrame(QRectF(0, 0, 10, 10));
    // There is no transaction here, so the value shows at once and leaves no animation behind.
    layer.setOpacity(0.5);
    EXPECT_EQ(layer.presentation().opacity, 0.5) << "at once";
    EXPECT_TRUE(layer.animationKeys().isEmpty());
    {
        LayerTransaction slow;
        slow.setAnimationDuration(1.2);
        layer.setTransform(ScaleTransform(1.1, 1.1));
        {
            // The inner transaction turns actions off for its own scope: opacity changes at once,
            // while the transform set in the outer one still animates over 1.2 s.
            LayerTransaction quiet;
            quiet.setDisableActions(true);
            layer.setOpacity(1);
        }
    }
    EXPECT_EQ(layer.transform(), ScaleTransform(1.1, 1.1)) << "the model value at once";
    EXPECT_EQ(layer.presentation().transform, QMatrix4x4()) << "the shown value starts where it was";
    EXPECT_EQ(layer.presentation().opacity, 1) << "actions disabled";
    clock().advance(0.6);
    // Halfway through, only the bounds are checked, so the test does not depend on the timing
    // curve.
    EXPECT_GT(layer.presentation().transform(0, 0), 1.0f);
    EXPECT_LT(layer.presentation().transform(0, 0), 1.1f);
    clock().advance(0.6);
    EXPECT_FLOAT_EQ(layer.presentation().transform(0, 0), 1.1f);
    // Once finished, the implicit animation removes itself and presentation falls back to the
    // model value.
    EXPECT_TRUE(layer.animationKeys().isEmpty());

    // A change at once ends a running implicit animation.
    {
        LayerTransaction slow;
        slow.setAnimationDuration(1.2);
        layer.setTransform(ScaleTransform(2, 2));
    }
    // The step leaves the second animation part way, so the next change has something to
    // interrupt.
    clock().advance(0.1);
    layer.setTransform(QMatrix4x4());
    EXPECT_EQ(layer.presentation().transform, QMatrix4x4());
}

TEST_F(SceneKitTest, AnimationsReportStartAndStopAndFillForwardsUntilRemoved) {
    Listening layer;
    layer.setFrame(QRectF(0, 0, 10, 10));
    auto spin = Animation::basic(QStringLiteral("opacity"), 0.0, 1.0);
    spin->setDuration(0.5);
    // Linear timing makes the middle value exact: 0.25 s of 0.5 s gives an opacity of 0.5.
    spin->setTiming(Timing::Linear);
    spin->setValue(QStringLiteral("animationId"), QStringLiteral("Fade"));
    spin->setFillMode(Animation::FillMode::Forwards);
    // Fill mode and removal work together: the finished animation stays attached and goes on
    // covering the model value, until it is taken off by its key.
    spin->setRemovedOnCompletion(false);
    layer.addAnimation(std::move(spin), QStringLiteral("fade"));
    EXPECT_EQ(layer.events, QStringList{"start Fade"});
    clock().advance(0.25);
    EXPECT_NEAR(layer.presentation().opacity, 0.5, 1e-9);
    clock().advance(0.5);
    EXPECT_EQ(layer.events, (QStringList{"start Fade", "stop Fade true"}));
    EXPECT_EQ(layer.presentation().opacity, 1) << "kept by its fill mode";
    // The model changes to 0.2 underneath, but the held end value of 1 is still shown until the
    // animation is removed.
    layer.setOpacity(0.2);
    EXPECT_EQ(layer.presentation().opacity, 1);
    layer.removeAnimation(QStringLiteral("fade"));
    EXPECT_NEAR(layer.presentation().opacity, 0.2, 1e-9);
    EXPECT_EQ(layer.events.size(), 2) << "a finished one does not stop twice";

    // Interrupted: replaced under its key, or removed.
    for (int i = 0; i < 2; ++i) {
        auto a = Animation::basic(QStringLiteral("zPosition"), 0.0, 10.0);
        a->setValue(QStringLiteral("animationId"), QStringLiteral("Z%1").arg(i));
        // The second pass uses the same key and so replaces the first animation, which stops
        // unfinished before the new one starts. The clock does not move here, so neither can end
        // by itself.
        layer.addAnimation(std::move(a), QStringLiteral("z"));
    }
    layer.removeAnimation(QStringLiteral("z"));
    // The first two events belong to the fade and are skipped.
    EXPECT_EQ(layer.events.mid(2), (QStringList{"start Z0", "stop Z0 false", "start Z1", "stop Z1 false"}));
}

TEST_F(SceneKitTest, DelayedCallsRunInTimeOrderAndCancelByTargetAndKey) {
    Layer a, b;
    QStringList ran;
    clock().performAfterDelay(&a, QStringLiteral("x"), 0.2, [&] { ran << "a 0.2"; });
    clock().performAfterDelay(&b, QStringLiteral("x"), 0.1, [&] { ran << "b 0.1"; });
    clock().performAfterDelay(&a, QStringLiteral("y"), 0.1, [&] { ran << "a y 0.1"; });
    clock().performAfterDelay(&b, QStringLiteral("y"), 0.3, [&] { ran << "b y 0.3"; });
    // The target and the key must both match: b's call under the same key x stays, and so does a's
    // call under y.
    clock().cancelPreviousRequests(&a, QStringLiteral("x"));
    clock().advance(0.1);
    // Calls due at the same moment run in the order in which they were scheduled.
    EXPECT_EQ(ran, (QStringList{"b 0.1", "a y 0.1"}));
    {
        Layer gone;
        clock().performAfterDelay(&gone, QStringLiteral("x"), 0.05, [&] { ran << "gone"; });
    }
    clock().cancelPreviousRequests(&b);
    // b's last call has just been cancelled, so what still counts as work is the call of the
    // destroyed layer; it is dropped when its time comes.
    EXPECT_TRUE(clock().hasWork());
    clock().advance(1);
    EXPECT_EQ(ran.size(), 2) << "a call of a layer that is gone is dropped; b's were cancelled";
    EXPECT_EQ(clock().pendingCalls(), 0u);
    EXPECT_FALSE(clock().hasWork()) << "a still scene";
}

// ---- Effects

TEST_F(SceneKitTest, TheBouncePathSettlesInSmallerHops) {
    // The path holds the starting point and twelve more. The peaks shrink from 100 to 44.483 and
    // 19.386, while the low points between them first rise from 4.742 to 6.349 before they fall.
    const std::vector<QPointF> path = AnimationController::buildBouncePath(QPointF(10, 20), 1.0f);
    const double heights[] = {100,   4.742, 44.483, 6.349, 19.386, 4.691,
                              8.266, 2.892, 3.440,  1.626, 1.391,  0.862};
    ASSERT_EQ(path.size(), 13u);
    EXPECT_EQ(path.front(), QPointF(10, 20));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(path[std::size_t(i) + 1].x(), 10);
        EXPECT_NEAR(path[std::size_t(i) + 1].y() - 20, heights[i], 0.0005) << i;
    }
    const std::vector<QPointF> down = AnimationController::buildBouncePath(QPointF(0, 0), -1.0f);
    // A negative factor mirrors the path, so the first hop goes down by 100.
    EXPECT_NEAR(down[1].y(), -100, 1e-6);
}

TEST_F(SceneKitTest, TheIntroShowsIconsByDepthTenMillisecondsApartThenTheArrows) {
    auto bgOwned = BackgroundLayer::withRect(QRectF(0, 0, 800, 500), QStringLiteral("Background"));
    BackgroundLayer* bg = bgOwned.get();
    AnimationController controller;
    controller.setTheBG(bg);
    std::vector<std::unique_ptr<AssetLayer>> owned;
    // Depths out of order; two at the same depth go by x.
    const qreal depths[] = {3, 1, 2, 0, 1};
    const qreal xs[] = {0, 300, 0, 0, 100};
    std::vector<AssetLayer*> icons;
    for (int i = 0; i < 5; ++i) {
        owned.push_back(icon("icon", QPointF(xs[i], 0), depths[i]));
        icons.push_back(owned.back().get());
    }
    controller.doIntro(icons);
    // Sorted by depth and then by x: icon 3 at depth 0, icons 4 (x 100) and 1 (x 300) at depth 1,
    // then icon 2 and icon 0.
    const AssetLayer* order[] = {icons[3], icons[4], icons[1], icons[2], icons[0]};
    for (int step = 0; step < 5; ++step) {
        // The first icon is due at once, but it is shown by the clock and not by doIntro itself,
        // hence the step of zero.
        clock().advance(step == 0 ? 0.0 : 0.01);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(order[i]->isHidden(), i > step) << "at " << step * 0.01 << " s, icon " << i;
        EXPECT_TRUE(bg->theArrowLayer()->isHidden());
    }
    // Five icons 0.01 s apart take the steps from 0 to 0.04, so the arrows follow at 0.05.
    clock().advance(0.01);
    EXPECT_FALSE(bg->theArrowLayer()->isHidden());
    EXPECT_FALSE(bg->theGrayArrowLayer()->isHidden());

    // Over no icons the arrows show at once.
    bg->theArrowLayer()->setHidden(true);
    bg->theGrayArrowLayer()->setHidden(true);
    controller.doIntro({});
    // Even with no icons the arrows wait for the clock, so a step of zero is still needed.
    clock().advance(0);
    EXPECT_FALSE(bg->theArrowLayer()->isHidden());
    EXPECT_FALSE(bg->theGrayArrowLayer()->isHidden());
}

TEST_F(SceneKitTest, TheFlyAwaySendsIconsPastTheEyeByXThenHidesTheBackground) {
    auto root = MainViewRootLayer::withRect(QRectF(0, 0, 800, 500));
    BackgroundLayer* bg = root->theBackgroundLayer();
    bg->theArrowLayer()->setHidden(false);
    bg->theGrayArrowLayer()->setHidden(false);
    AnimationController controller;
    controller.setTheBG(bg);
    std::vector<AssetLayer*> icons;
    for (qreal x : {300.0, 100.0, 400.0, 200.0}) {
        AssetLayer* a = root->add(icon("icon", QPointF(x, 200), 0));
        // The root takes ownership of the icon, which arrives hidden and must be shown; otherwise
        // it would not be skipped for its depth in the render below.
        a->setHidden(false);
        a->setBackgroundColor(Qt::blue);
        icons.push_back(a);
    }
    const double last = controller.flyAwayObjects(0.02, icons);
    // The result is the time at which the background hides: four icons times 0.02 s.
    EXPECT_NEAR(last, 0.08, 1e-9);
    EXPECT_TRUE(bg->theArrowLayer()->isHidden()) << "at the call";
    EXPECT_TRUE(bg->theGrayArrowLayer()->isHidden());
    const AssetLayer* byX[] = {icons[1], icons[3], icons[0], icons[2]};
    for (int step = 0; step < 4; ++step) {
        clock().advance(step == 0 ? 0.0 : 0.02);
        // The model depth jumps to 2500 when an icon's turn comes; only the shown depth moves
        // gradually.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(byX[i]->zPosition(), i <= step ? 2500 : 0) << "at " << step * 0.02 << " s, icon " << i;
    }
    EXPECT_FALSE(bg->isHidden());
    clock().advance(0.02);
    EXPECT_TRUE(bg->isHidden());
    // Each icon's depth moves over one second; once there nothing of them is drawn.
    clock().advance(1.0);
    QImage image(800, 500, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    root->render(painter);
    EXPECT_EQ(Layer::skippedPastEyeCount(), 4);
}

TEST_F(SceneKitTest, SpinsTurnTwiceInHalfASecondEasingOutAndTheEnlargeIgnoresClicksThroughout) {
    AnimationController controller;
    Listening layer;
    layer.setFrame(QRectF(0, 0, 64, 64));
    // Both spins and the bounce run together because each has its own key; under a shared key, a
    // new one would replace the one before.
    controller.rotateObjectAboutZ(layer);
    controller.rotateObjectAboutX(layer);
    controller.bounceObject(layer);
    // The pointer belongs to the layer, so it is read before the clock moves: a finished animation
    // is removed.
    const Animation* spin = layer.animationForKey(QStringLiteral("spinZAnimation"));
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->keyPath(), QStringLiteral("transform.rotation.z"));
    // Two full turns are 4 pi radians, held as a float and widened, so the comparison must widen
    // the same float.
    EXPECT_EQ(spin->toValue().toDouble(), double(12.566371f));
    EXPECT_EQ(spin->duration(), 0.5);
    EXPECT_EQ(spin->timing(), Timing::EaseOut);
    EXPECT_GT(ApplyTiming(Timing::EaseOut, 0.5), 0.5) << "ease out: fast first";
    ASSERT_TRUE(layer.animationForKey(QStringLiteral("assetImageBounceAnimation")));
    clock().advance(0.5);
    // The filter leaves out the start events. The bounce is missing from the list because it is
    // still running at 0.5 s.
    EXPECT_EQ(layer.events.filter(QStringLiteral("stop")),
              (QStringList{"stop SpinZ true", "stop SpinX true"}));
    clock().advance(0.5);
    EXPECT_EQ(layer.events.back(), QStringLiteral("stop Bounce true"));
    EXPECT_EQ(layer.presentation().position, layer.position()) << "removed when done";

    // The placard's enlarge: 2.67 in 0.3 s, clicks ignored until the shrink has ended.
    AssetLayer element;
    element.TFTag = QStringLiteral("122");
    element.imageName = QStringLiteral("None");
    element.setMouseRectWithFrame(QRectF(0, 0, 64, 64));
    element.zoomUp();
    EXPECT_TRUE(element.theEventLayer()->ignoringClicks());
    clock().advance(0.15);
    EXPECT_GT(element.presentation().transform(0, 0), 1.0f);
    clock().advance(0.15);
    EXPECT_EQ(element.transform(), ScaleTransform(2.67, 2.67));
    EXPECT_FALSE(element.animationForKey(QStringLiteral("AssetZoomUp")));
    // The zoom animation is over and gone, yet clicks stay ignored: the enlarged state itself
    // blocks them until the way back is complete.
    EXPECT_TRUE(element.theEventLayer()->ignoringClicks());
    element.zoomBack();
    // Two thirds of the way through the shrink, clicks are still ignored; the last 0.1 s completes
    // the 0.3 s and lets them in again.
    clock().advance(0.2);
    EXPECT_TRUE(element.theEventLayer()->ignoringClicks());
    EXPECT_LT(element.presentation().transform(0, 0), 2.67f);
    clock().advance(0.1);
    EXPECT_EQ(element.transform(), ScaleTransform(1, 1));
    EXPECT_EQ(element.presentation().transform, ScaleTransform(1, 1));
    EXPECT_FALSE(element.theEventLayer()->ignoringClicks());
}

} // namespace
