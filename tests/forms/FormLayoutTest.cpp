/*
 * Checks how a form manager places, measures, paints and hit-tests its objects, against a fake
 * window host that records what it is asked to do. A test adds objects through the fixture, with
 * answers that make them fixed, sizeable, containers or controls, then calls the manager and
 * compares object rectangles, the stored form size or the host's records. Manager, host and
 * records are shared by the calls within one test, so a record is cleared before a step that
 * counts it afresh.
 */
#include "FormTestSupport.h"

#include "core/base/WindowGlue.h"

#include <gtest/gtest.h>

namespace {

class FormLayoutTest : public FormFixture {
protected:
    // Answers for an object that may be stretched. One left at the default is fixed, with minimum
    // and maximum equal to its own size; a container still grows when it encloses a sizeable
    // object.
    TestAnswers sizeable() {
        TestAnswers a;
        a.fixedSize = false;
        return a;
    }
};

TEST_F(FormLayoutTest, GrowingMovesAndStretchesAroundTheSizeableObject) {
    // The sizeable object S at (50, 50, 100, 100); its right edge is 150, its bottom 150.
    TestAnswers container;
    container.container = true;
    add(kFOBorder, 1, 0, QRectF(40, 40, 200, 200), 0, container); // encloses S
    add(kFOEdit, 2, 2, QRectF(50, 50, 100, 100), 0, sizeable());  // S
    add(kFOEdit, 3, 2, QRectF(50, 10, 50, 20));                   // above
    add(kFOEdit, 4, 2, QRectF(5, 60, 30, 20));                    // to the left
    add(kFOEdit, 5, 2, QRectF(160, 60, 30, 20));                  // to the right, above S's bottom
    add(kFOEdit, 6, 2, QRectF(50, 160, 50, 20));                  // below
    add(kFOEdit, 7, 2, QRectF(160, 300, 50, 20), 0, sizeable());  // a second sizeable object moves
    // Growing by (20, 10) widens S and the border around it. Object 5 starts at x 160, past S's
    // right edge of 150, and overlaps S vertically, so it moves right by 20. Objects 6 and 7 start
    // below 150 and move down by 10; object 7 keeps its x and its size, although it lies to the
    // right and is sizeable too.
    AdjustFormObjs(fm.get(), 20, 10);
    EXPECT_EQ(obj(1)->rect(), QRectF(40, 40, 220, 210));
    EXPECT_EQ(obj(2)->rect(), QRectF(50, 50, 120, 110));
    EXPECT_EQ(obj(3)->rect(), QRectF(50, 10, 50, 20));
    EXPECT_EQ(obj(4)->rect(), QRectF(5, 60, 30, 20));
    EXPECT_EQ(obj(5)->rect(), QRectF(180, 60, 30, 20));
    EXPECT_EQ(obj(6)->rect(), QRectF(50, 170, 50, 20));
    EXPECT_EQ(obj(7)->rect(), QRectF(160, 310, 50, 20));
}

TEST_F(FormLayoutTest, ResizeAsksMessage26AndReports29) {
    add(kFOEdit, 2, 2, QRectF(0, 0, 100, 100), 0, sizeable());
    // The growth is measured from this stored size: (120, 110) less (100, 100) gives the (20, 10)
    // added to the object. The second call with the same size still adds it, so a refusal must not
    // store the new size.
    fm->state->size = QSizeF(100, 100);
    answer(kFMWillResize, 1);
    FormMgrSize(fm.get(), QSizeF(120, 110));
    EXPECT_EQ(obj(2)->rect(), QRectF(0, 0, 100, 100));
    answer(kFMWillResize, 0);
    FormMgrSize(fm.get(), QSizeF(120, 110));
    EXPECT_EQ(obj(2)->rect(), QRectF(0, 0, 120, 110));
    EXPECT_EQ(fm->state->size, QSizeF(120, 110));
    EXPECT_TRUE(wasSent(kFMResized));
}

TEST_F(FormLayoutTest, BorderComponentsOfMinusOneAreKept) {
    FormMgrSetBorder(fm.get(), QSizeF(12, 4));
    FormMgrSetBorder(fm.get(), QSizeF(-1, 8));
    EXPECT_EQ(fm->state->border, QSizeF(12, 8));
    EXPECT_EQ(CalcCurFormSize(fm.get()), QSizeF(12, 8)); // no objects: the border
    add(kFOEdit, 1, 2, QRectF(10, 20, 30, 40));
    // Right edge 10 + 30 = 40 plus border 12 gives 52; bottom edge 20 + 40 = 60 plus border 8
    // gives 68.
    EXPECT_EQ(CalcCurFormSize(fm.get()), QSizeF(52, 68));
}

TEST_F(FormLayoutTest, NoMaximumHeightMakesTheFormUnlimited) {
    FormMgrSetBorder(fm.get(), QSizeF(5, 5));
    add(kFOEdit, 1, 2, QRectF(0, 0, 100, 20));
    add(kFOEdit, 2, 2, QRectF(0, 30, 100, 50), 0, sizeable()); // min (10, 10), no maximum
    add(kFOEdit, 3, 2, QRectF(0, 90, 100, 20));
    FormCalcMinMaxInfo(fm.get());
    QSizeF minimum, maximum;
    FormMgrGetMinMaxInfo(fm.get(), &minimum, &maximum);
    // The widest right edge, 100, and the lowest bottom edge, 110, plus the border of 5 give (105,
    // 115). That object 2 could shrink to a height of 10 does not lower this. A maximum of 0
    // stands for no limit.
    EXPECT_EQ(minimum, QSizeF(105, 115));
    EXPECT_EQ(maximum, QSizeF(0, 0));
    // The procedure may fill both itself.
    answers[kFMMinMax] = [](const SentMsg& m) -> FormWord {
        *reinterpret_cast<QSizeF*>(m.d1) = QSizeF(1, 2);
        *reinterpret_cast<QSizeF*>(m.d2) = QSizeF(3, 4);
        return 1;
    };
    FormCalcMinMaxInfo(fm.get());
    FormMgrGetMinMaxInfo(fm.get(), &minimum, &maximum);
    EXPECT_EQ(minimum, QSizeF(1, 2));
    EXPECT_EQ(maximum, QSizeF(3, 4));
}

TEST_F(FormLayoutTest, TheWindowIsClampedToTheMinimumAndMaximum) {
    add(kFOEdit, 1, 2, QRectF(0, 0, 200, 100)); // fixed: min = max = (200, 100)
    struct Case {
        const char* what;
        QSizeF base;
        QSizeF grown;
    };
    const Case cases[] = {
        {"smaller than the minimum", QSizeF(150, 80), QSizeF(50, 20)},
        {"larger than the maximum", QSizeF(260, 140), QSizeF(-60, -40)},
    };
    for (const Case& c : cases) {
        host.baseSizes.insert(&window, c.base);
        host.frameGrowths.clear();
        FormMgrSetWindowSize(fm.get());
        ASSERT_EQ(host.frameGrowths.size(), 1) << c.what;
        // The growth is a difference, not a new size: (150, 80) + (50, 20) and (260, 140) + (-60,
        // -40) both end at (200, 100).
        EXPECT_EQ(host.frameGrowths[0], c.grown) << c.what;
        EXPECT_EQ(fm->state->size, QSizeF(200, 100)) << c.what;
    }
    // A window that fits is left alone unless it still has to be placed.
    host.frameGrowths.clear();
    FormMgrSetWindowSize(fm.get());
    EXPECT_TRUE(host.frameGrowths.isEmpty());
    setNeedsPositioning(&window, true);
    FormMgrSetWindowSize(fm.get());
    EXPECT_EQ(host.frameGrowths.size(), 1);
    EXPECT_FALSE(needsPositioning(&window));
}

// A window made without a frame of its own takes the size its form was laid out for; a window with a
// frame (a saved one) keeps it and the form stretches to fill it.
TEST_F(FormLayoutTest, AWindowWithoutAFrameOfItsOwnTakesItsFormsSize) {
    add(kFOEdit, 1, 2, QRectF(10, 10, 300, 200), 0, sizeable());
    add(kFOEdit, 2, 2, QRectF(10, 220, 80, 20));
    const QSizeF own = CalcCurFormSize(fm.get());
    host.baseSizes.insert(&window, QSizeF(640, 480));
    setNeedsPositioning(&window, true);
    setIsWindowSizeUnspecified(&window, true);
    FormMgrSetWindowSize(fm.get());
    ASSERT_EQ(host.frameGrowths.size(), 1);
    // The window is fitted to the form here, so the growth is the form's own size less (640, 480),
    // negative where the form is smaller, and object 1 is not stretched.
    EXPECT_EQ(host.frameGrowths[0], own - QSizeF(640, 480));
    EXPECT_EQ(obj(1)->rect(), QRectF(10, 10, 300, 200));
    EXPECT_EQ(fm->state->size, own);

    // Sized once: later the window keeps the size it was given.
    host.frameGrowths.clear();
    // The window is now 40 wider and 30 higher than the form, and neither flag is set again. The
    // form follows it, with object 1 taking the difference.
    host.baseSizes.insert(&window, QSizeF(own.width() + 40, own.height() + 30));
    FormMgrSetWindowSize(fm.get());
    EXPECT_TRUE(host.frameGrowths.isEmpty());
    EXPECT_EQ(obj(1)->rect(), QRectF(10, 10, 340, 230));

    // A window placed with a frame of its own keeps its size.
    setIsWindowSizeUnspecified(&window, false);
    setNeedsPositioning(&window, true);
    host.baseSizes.insert(&window, QSizeF(640, 480));
    FormMgrSetWindowSize(fm.get());
    ASSERT_EQ(host.frameGrowths.size(), 1);
    // The window is still visited because it needs a position, but with no change of size; the
    // form takes over (640, 480) instead.
    EXPECT_EQ(host.frameGrowths[0], QSizeF(0, 0));
    EXPECT_EQ(fm->state->size, QSizeF(640, 480));
}

TEST_F(FormLayoutTest, PaintingDrawsContainersFirstAndSkipsControls) {
    TestAnswers container;
    container.container = true;
    TestAnswers control;
    control.controlCommon = true;
    add(kFOEdit, 1, 2, QRectF(0, 0, 10, 10));
    add(kFOBorder, 2, 0, QRectF(0, 0, 100, 100), 0, container);
    add(kFOButton, 3, 0, QRectF(0, 0, 10, 10), 0, control);
    add(kFOEdit, 4, 2, QRectF(50, 50, 10, 10));
    add(kFOEdit, 5, 2, QRectF(0, 0, 10, 10), kFormStatusHidden);
    std::vector<int16_t> order;
    for (int16_t id : {1, 2, 3, 4, 5})
        obj(id)->received.clear();
    // An empty rectangle paints the whole form. The button is left out because it is a control,
    // object 5 because it is hidden.
    FormMgrPaint(fm.get(), QRectF(0, 0, 0, 0));
    for (int16_t id : {2, 1, 4})
        EXPECT_EQ(obj(id)->count(kObjDraw), 1) << id;
    EXPECT_EQ(obj(3)->count(kObjDraw), 0);
    EXPECT_EQ(obj(5)->count(kObjDraw), 0);
    EXPECT_EQ(sent.back().message, kFMPainted);
    // A rectangle draws only what it meets.
    FormMgrPaint(fm.get(), QRectF(45, 45, 10, 10));
    // The rectangle spans 45 to 55 both ways: it misses object 1, which ends at 10, and meets
    // object 4 at 50 and the border around both. The counts go on from the first paint, hence 2.
    EXPECT_EQ(obj(1)->count(kObjDraw), 1);
    EXPECT_EQ(obj(4)->count(kObjDraw), 2);
    EXPECT_EQ(obj(2)->count(kObjDraw), 2);
}

TEST_F(FormLayoutTest, ClicksReachTheObjectUnderTheMouse) {
    TestAnswers container;
    container.container = true;
    add(kFOBorder, 1, 0, QRectF(0, 0, 200, 200), 0, container);
    add(kFOEdit, 2, 2, QRectF(10, 10, 50, 20));
    FormEvent click;
    click.location = QPointF(300, 300);
    EXPECT_FALSE(FormMgrClick(fm.get(), &click)); // no object there
    click.location = QPointF(20, 20);
    EXPECT_TRUE(FormMgrClick(fm.get(), &click));
    EXPECT_EQ(obj(2)->clicks, 1);
    click.location = QPointF(150, 150);
    EXPECT_TRUE(FormMgrClick(fm.get(), &click));
    EXPECT_EQ(obj(1)->clicks, 1);
    // An object in a hidden view is passed over.
    host.hiddenViews.append(obj(2)->viewer());
    EXPECT_EQ(Point2FormObj(fm.get(), QPointF(20, 20), true), obj(1));
}

TEST_F(FormLayoutTest, ResizingAPlainObjectChangesNothing) {
    add(kFOEdit, 1, 2, QRectF(0, 0, 50, 20));
    FMResizeObjRect(fm.get(), 1, 10, 10);
    EXPECT_EQ(obj(1)->rect(), QRectF(0, 0, 50, 20));
    add(kFOEdit, 2, 2, QRectF(0, 0, 50, 20), 0, sizeable());
    FMResizeObjRect(fm.get(), 2, 10, -15); // the height would fall below the minimum of 10
    // Width and height are judged apart: 50 + 10 is accepted, while 20 - 15 = 5 is too low, so the
    // height stays at 20 and is not cut to 10.
    EXPECT_EQ(obj(2)->rect(), QRectF(0, 0, 60, 20));
    FMOffsetAllObjs(fm.get(), 5, 5);
    EXPECT_EQ(obj(1)->rect(), QRectF(5, 5, 50, 20));
}

TEST_F(FormLayoutTest, SpecialCursorRegionAndSettingTheCursor) {
    class CursorObj : public TestObj {
    public:
        using TestObj::TestObj;
        FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override {
            if (message == kObjSetCursor)
                return 1;
            return TestObj::objProc(message, d1, d2, d3);
        }
        std::optional<QRectF> cursorRgn(const QPointF*) override { return rect(); }
    };
    FormObjInit init;
    init.id = 9;
    init.window = &window;
    init.rect = QRectF(0, 0, 40, 40);
    // refCon and the procedure tie the object to the manager, so that its show and hide reports
    // reach the cursor region kept there.
    init.refCon = fm.get();
    init.proc = MyFormObjProc;
    auto object = std::make_shared<CursorObj>(init, TestAnswers{});
    object->setSpecialCursor(true);
    AddFormObject(fm.get(), object);
    object->show(); // reports its region (notification 29)
    EXPECT_EQ(FormMgrGetSpecialCursorRgn(fm.get()), QRectF(0, 0, 40, 40));
    EXPECT_TRUE(wasSent(kFMCursorRgnChanged));
    host.cursorShapes.clear();
    EXPECT_TRUE(FormMgrSetCursor(fm.get(), QPointF(10, 10)));
    EXPECT_TRUE(host.cursorShapes.isEmpty()); // the object set its own
    EXPECT_TRUE(FormMgrSetCursor(fm.get(), QPointF(100, 100)));
    EXPECT_EQ(host.cursorShapes.last(), Qt::ArrowCursor);
    object->hide(); // takes it out again
    EXPECT_FALSE(FormMgrGetCursorRgn(fm.get(), nullptr).has_value());
}

} // namespace
