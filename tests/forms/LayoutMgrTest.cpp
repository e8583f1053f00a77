/*
 * Checks how LayoutMgr turns added objects and layout operations into rectangles. SizedObj answers
 * the preferred-size message with simple wrapping arithmetic, so the expected rectangles can be
 * worked out by hand. A test usually adds its objects and groups first; layOut then opens a form
 * and lays out what has gathered, which also empties the tree, so that one test can run several
 * batches in turn. The fixture owns the objects, while the layout is given raw pointers. In these
 * tests the first cell starts at (5, 5).
 */
#include "FormTestSupport.h"

#include "controls/FODrawn.h"
#include "forms/LayoutMgr.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An object of a given text width and line height; when forced narrower it wraps onto more lines, unless
// it cannot wrap.
class SizedObj : public FormObj {
public:
    SizedObj(int16_t id, double textWidth, double lineHeight, bool wraps = true, bool pushButton = false)
        : FormObj(init(id)), textWidth_(textWidth), lineHeight_(lineHeight), wraps_(wraps),
          pushButton_(pushButton) {}

    // d1 is the address of a QSizeF that is both question and answer: its width on entry is the
    // width to wrap at, 0 meaning no limit. A text of 160 forced to 100 takes ceil(1.6) = 2 lines
    // and, at a line height of 10, answers 100 by 20; without wrapping it answers 160 by 10.
    FormWord objProc(int16_t message, FormWord d1, FormWord, FormWord) override {
        if (message != kObjPreferredSize)
            return 0;
        auto* size = reinterpret_cast<QSizeF*>(d1);
        const double forced = size->width();
        if (forced > 0 && forced < textWidth_ && wraps_)
            *size = QSizeF(forced, std::ceil(textWidth_ / forced) * lineHeight_);
        else
            *size = QSizeF(textWidth_, lineHeight_);
        return 1;
    }
    bool isPushButton() const override { return pushButton_; }

private:
    static FormObjInit init(int16_t id) {
        FormObjInit i;
        i.id = id;
        return i;
    }
    double textWidth_, lineHeight_;
    bool wraps_, pushButton_;
};

class LayoutMgrTest : public FormFixture {
protected:
    LayoutMgrTest() { layout.setHFormMgr(fm.get()); }

    // Ids start at 1 and keep rising through a test's batches. The shared pointer in objects keeps
    // the returned raw pointer valid for the rest of the test.
    SizedObj* make(double w, double h, bool wraps = true, bool pushButton = false) {
        objects.push_back(std::make_shared<SizedObj>(int16_t(objects.size() + 1), w, h, wraps, pushButton));
        return static_cast<SizedObj*>(objects.back().get());
    }
    SizedObj* add(double w, double h, bool wraps = true, bool pushButton = false) {
        SizedObj* o = make(w, h, wraps, pushButton);
        layout.addFormObj(o);
        return o;
    }
    FOBorder* addBorder() {
        FormObjInit i;
        auto border = std::make_shared<FOBorder>(i);
        objects.push_back(border);
        layout.addFormObj(border.get());
        return border.get();
    }
    // Big-endian words, as resources hold them.
    void opWith(int16_t kind, std::vector<int16_t> words) {
        std::vector<uint8_t> bytes;
        for (int16_t w : words) {
            bytes.push_back(uint8_t(uint16_t(w) >> 8));
            bytes.push_back(uint8_t(w));
        }
        CarbonResourceMgr::Resource at{std::span<const uint8_t>(bytes)};
        layout.op(kind, &at);
        // op advances the resource, so nothing remaining means that the operation took exactly the
        // words it was given.
        EXPECT_EQ(at.Remaining(), 0u);
    }
    bool layOut(int16_t w, int16_t h) {
        layout.newForm();
        return layout.layoutForm(w, h);
    }

    LayoutMgr layout;
    std::vector<std::shared_ptr<FormObj>> objects;
};

TEST_F(LayoutMgrTest, WideObjectsThatWrapGetAMinimumOf100) {
    struct Case {
        double width;
        bool wraps;
        float minX, minY;
    } cases[] = {
        {160, true, 100, 20},  // two lines at 100
        {160, false, 160, 10}, // keeps its width
        {80, true, 80, 10},    // narrow enough: min = pref
    };
    for (const Case& c : cases) {
        // No layoutForm runs here to empty the tree, so reset drops the previous case's object and
        // pChildren() is the one just added.
        layout.reset();
        add(c.width, 10, c.wraps);
        layout.calcDimensions();
        const ObjInfo& in = layout.posHead().pChildren()->info();
        EXPECT_EQ(in.xDim.pref, float(c.width)) << c.width << c.wraps;
        EXPECT_EQ(in.xDim.min, c.minX) << c.width << c.wraps;
        EXPECT_EQ(in.yDim.min, c.minY) << c.width << c.wraps;
    }
}

TEST_F(LayoutMgrTest, ARowShrinksEachChildByItsOwnSlack) {
    // Slacks 60 and 30 share the 60 points over the minimum: 40 and 20.
    SizedObj* a = add(160, 10);
    SizedObj* b = add(130, 10);
    // Both minimum widths are 100, which leaves 260 - 200 = 60 to share. At 140 and 120 both texts
    // still need two lines, hence the height of 20.
    EXPECT_TRUE(layOut(260, 100));
    EXPECT_EQ(a->rect(), QRectF(5, 5, 140, 20));
    EXPECT_EQ(b->rect(), QRectF(145, 5, 120, 20));
}

TEST_F(LayoutMgrTest, AVeryWideLayoutIsKeptAtTwoThirdsWhenItFits) {
    SizedObj* a = add(300, 10);
    EXPECT_TRUE(layOut(300, 100));
    EXPECT_EQ(a->rect(), QRectF(5, 5, 200, 20));
    // When the narrower one does not fit the height, the full width stands.
    SizedObj* b = add(300, 10);
    EXPECT_TRUE(layOut(300, 15)); // 300 wide, 10 tall fits; 200 wide needs 20
    EXPECT_EQ(b->rect(), QRectF(5, 5, 300, 10));
}

TEST_F(LayoutMgrTest, ASpaceAddsOnlyAlongItsGroup) {
    for (int16_t group : {kLayoutOpenColumn, kLayoutOpenRow}) {
        layout.op(group, nullptr);
        SizedObj* a = add(50, 10);
        opWith(kLayoutSpace, {7});
        SizedObj* b = add(50, 10);
        layout.op(kLayoutCloseGroup, nullptr);
        EXPECT_EQ(layout.pCurrGroup(), &layout.posHead());
        EXPECT_TRUE(layOut(400, 100));
        EXPECT_EQ(a->rect(), QRectF(5, 5, 50, 10));
        EXPECT_EQ(b->rect(), group == kLayoutOpenColumn ? QRectF(5, 22, 50, 10) : QRectF(62, 5, 50, 10));
    }
}

TEST_F(LayoutMgrTest, AFrameAddsSixAndItsObjectSitsThreeInside) {
    SizedObj* a = add(50, 20);
    // A border applies to the object added just before it, as a fixed size does, so the order of
    // these calls matters. The next object starts after the frame, at 5 + 56 = 61.
    FOBorder* frame = addBorder();
    SizedObj* b = add(30, 20);
    EXPECT_TRUE(layOut(400, 100));
    EXPECT_EQ(frame->rect(), QRectF(5, 5, 56, 26));
    EXPECT_EQ(a->rect(), QRectF(8, 8, 50, 20));
    EXPECT_EQ(b->rect(), QRectF(61, 5, 30, 20));
}

TEST_F(LayoutMgrTest, PushButtonsGrowAndAreInsetButTheDefaultOne) {
    struct Case {
        bool isDefault;
        int16_t group;
        QRectF rect;
    } cases[] = {
        {true, kLayoutOpenRow, QRectF(5, 5, 58, 18)},
        {true, kLayoutOpenColumn, QRectF(5, 5, 58, 18)},
        {false, kLayoutOpenRow, QRectF(5, 9, 50, 10)},    // 8 taller, 4 in at top and bottom
        {false, kLayoutOpenColumn, QRectF(9, 5, 50, 10)}, // 8 wider, 4 in at both sides
    };
    for (const Case& c : cases) {
        layout.op(c.group, nullptr);
        SizedObj* button = add(50, 10, true, true);
        SizedObj* after = add(20, 10);
        layout.op(kLayoutCloseGroup, nullptr);
        // The default button is known by its id, so this has to be set after the button exists and
        // before layOut.
        fm->defaultBtnID = c.isDefault ? button->objID() : kNoFormObj;
        EXPECT_TRUE(layOut(400, 100));
        EXPECT_EQ(button->rect(), c.rect) << c.isDefault << c.group;
        // A button that is not the default grows only across its group, so the next object follows
        // at 5 + 50 = 55 in a row and 5 + 10 = 15 in a column. The default one is 8 larger both
        // ways, which moves the next object to 63 or 23.
        const bool column = c.group == kLayoutOpenColumn;
        const QPointF next =
            column ? QPointF(5, 5 + (c.isDefault ? 18 : 10)) : QPointF(5 + (c.isDefault ? 58 : 50), 5);
        EXPECT_EQ(after->rect().topLeft(), next) << c.isDefault << c.group;
    }
}

TEST_F(LayoutMgrTest, AFixedSizeIncludesTheObjectsInsets) {
    SizedObj* a = add(50, 10);
    opWith(kLayoutFixedSize, {80, 30});
    SizedObj* b = add(10, 10);
    EXPECT_TRUE(layOut(400, 100));
    EXPECT_EQ(a->rect(), QRectF(5, 5, 80, 30));
    EXPECT_EQ(b->rect(), QRectF(85, 5, 10, 10));
}

TEST_F(LayoutMgrTest, HeightZeroNeverFitsButTheObjectsArePlaced) {
    SizedObj* a = add(50, 10);
    SizedObj* b = add(50, 10);
    EXPECT_FALSE(layOut(400, 0));
    EXPECT_EQ(a->rect(), QRectF(5, 5, 50, 10));
    EXPECT_EQ(b->rect(), QRectF(55, 5, 50, 10)); // no group: side by side
}

TEST_F(LayoutMgrTest, OnlyTheOutermostFormIsLaidOutAndAFailedBuildLeavesNothingBehind) {
    layout.newForm();
    // Two newForm calls need two layoutForm calls: the inner one closes its level and returns
    // false, and the objects stay in the tree until the outer one places them.
    layout.newForm();
    layout.op(kLayoutOpenRow, nullptr);
    SizedObj* inner = add(50, 10);
    layout.op(kLayoutCloseGroup, nullptr);
    EXPECT_FALSE(layout.layoutForm(0, 0)); // the inner form places nothing
    EXPECT_EQ(inner->rect(), QRectF());
    EXPECT_TRUE(layout.layoutForm(400, 100));
    EXPECT_EQ(inner->rect(), QRectF(5, 5, 50, 10));

    // A failed nested build with an open group: the next form starts from the root.
    layout.newForm();
    layout.newForm();
    layout.op(kLayoutOpenColumn, nullptr);
    add(50, 10);
    // reset has to clear the nesting count as well as the open column; otherwise the next
    // layoutForm would count as an inner one and place nothing.
    layout.reset();
    EXPECT_EQ(layout.nesting(), 0);
    layout.op(kLayoutCloseGroup, nullptr); // unbalanced: ignored
    SizedObj* a = add(40, 10);
    SizedObj* b = add(40, 10);
    EXPECT_TRUE(layOut(400, 100));
    EXPECT_EQ(a->rect(), QRectF(5, 5, 40, 10));
    // Side by side shows that the abandoned column is gone; in it b would sit below a, at y = 15.
    EXPECT_EQ(b->rect(), QRectF(45, 5, 40, 10));
    EXPECT_EQ(layout.posHead().pChildren(), nullptr);
}

TEST_F(LayoutMgrTest, AGridGivesTheIthItemsOfItsColumnsOneHeight) {
    // The grid's direct children are its columns, and items are matched across them by position:
    // a1 with b1, a2 with b2.
    layout.op(kLayoutOpenGrid, nullptr);
    layout.op(kLayoutOpenGroup, nullptr); // a column
    SizedObj* a1 = add(40, 10);
    SizedObj* a2 = add(40, 10);
    layout.op(kLayoutCloseGroup, nullptr);
    layout.op(kLayoutOpenGroup, nullptr);
    SizedObj* b1 = add(40, 25);
    SizedObj* b2 = add(40, 10);
    layout.op(kLayoutCloseGroup, nullptr);
    layout.op(kLayoutCloseGroup, nullptr);
    EXPECT_TRUE(layOut(400, 100));
    EXPECT_EQ(b1->rect(), QRectF(45, 5, 40, 25));
    EXPECT_EQ(a1->rect(), QRectF(5, 5, 40, 10)); // the extra height goes to its bottom inset
    // The first row is as tall as its tallest item, 25, so both second items start at 5 + 25 = 30.
    EXPECT_EQ(a2->rect().top(), 30);
    EXPECT_EQ(b2->rect().top(), 30);
}

} // namespace
