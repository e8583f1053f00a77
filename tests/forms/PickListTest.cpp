// Pick lists loaded from the example resources and built in code: look-ups, their misses, type-ahead and
// text search; the border areas and the keys that leave a field.

#include "forms/PickList.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"

#include "core/base/AlertService.h"
#include "core/base/CString.h"
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

PickList listOf(std::initializer_list<const char*> texts, int32_t firstID = 1) {
    PickList list;
    int32_t id = firstID;
    for (const char* t : texts)
        list.AddItem(id++, QString::fromUtf8(t));
    return list;
}

class PickListTest : public ::testing::Test {
protected:
    // Continuable internal errors show an alert; the count tells whether one was reported.
    int errors() const { return int(alerts.shown.size()); }
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
};

} // namespace

TEST_F(PickListTest, ResourcesLoadByPositionAndById) {
    const auto pick = PickList::LoadResource(32001);
    ASSERT_TRUE(pick);
    ASSERT_EQ(pick->GetItemCount(), 2);
    EXPECT_EQ(pick->GetItemID(1), 1);
    EXPECT_EQ(pick->GetText(0), "Low");
    EXPECT_EQ(pick->GetText(1), "High");

    // "Ten" with its NUL is even, "Twenty" is odd and padded; the end mark 0xFFFF is no item.
    const auto pkid = PickList::IDLoadResource(32000);
    ASSERT_TRUE(pkid);
    ASSERT_EQ(pkid->GetItemCount(), 2);
    EXPECT_EQ(pkid->GetItemID(0), 10);
    EXPECT_EQ(pkid->GetNthItemText(1), "Twenty");
    EXPECT_EQ(pkid->IDToItem(20), 1);
    EXPECT_EQ(errors(), 0);
}

TEST_F(PickListTest, MissingResourceIsReportedAndTheProgramGoesOn) {
    EXPECT_FALSE(PickList::LoadResource(31999));
    EXPECT_FALSE(PickList::IDLoadResource(31999));
    EXPECT_EQ(errors(), 2);
}

TEST_F(PickListTest, MissesAreReportedWithTheirStandIns) {
    PickList empty;
    EXPECT_EQ(empty.GetText(3), "");
    EXPECT_EQ(errors(), 0);

    PickList list = listOf({"One", "Two"});
    EXPECT_EQ(list.IDToItem(-1), -1);
    EXPECT_EQ(list.IDToItem(9), -1);
    EXPECT_EQ(errors(), 0);
    EXPECT_EQ(list.GetItemID(2), -1);
    EXPECT_EQ(list.GetItemID(-1), -1);
    EXPECT_EQ(list.GetNthItemText(5), ":-)");
    EXPECT_EQ(list.GetText(9), ":-)");
    list.SetNthItemText(2, "Three");
    list.SetText(9, "Nine");
    EXPECT_EQ(errors(), 6);
    EXPECT_EQ(list.GetItemCount(), 2);

    list.SetText(2, "Deux");
    list.SetNthItemText(0, "Un");
    EXPECT_EQ(list.GetText(1), "Un");
    EXPECT_EQ(list.GetNthItemText(1), "Deux");
    EXPECT_EQ(errors(), 6);
    EXPECT_EQ((PickListItem{7, "Seven"}.description()), "itemID:7 itemText:Seven");
}

TEST_F(PickListTest, TypeAheadWrapsFromTheCurrentItem) {
    const PickList list = listOf({"Apple", "Banana", "Blueberry"}); // ids 1, 2, 3
    struct Case {
        int c;
        int16_t current;
        int32_t id;
    } cases[] = {
        {'b', 1, 3},                // from Banana to Blueberry
        {'b', 2, 2},                // from Blueberry round to Banana
        {'z', 2, 3},                // nothing matches: the current item stays
        {'B', -1, 2},               // no current item: from the first
        {'a', 7, 1},                // past the end: from the first
        {'z', -1, -1}, {'-', 0, 1}, // not a type-ahead key: the current item's id
        {'-', -1, -1}, {200, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.SearchKey(c.c, c.current), c.id) << c.c << " from " << c.current;
    EXPECT_EQ(PickList().SearchKey('a', 0), -1);
}

TEST_F(PickListTest, TextSearchPicksTheShortestCandidate) {
    const PickList list = listOf({"Bank", "Ba", "Bake", "ba"}); // ids 1-4
    EXPECT_EQ(list.Search("Ba", kNSStringComparePrefix), 2);
    EXPECT_EQ(list.Search("bak", kNSStringComparePrefix), 3);
    EXPECT_EQ(list.Search("bank", 0), 1);
    EXPECT_EQ(list.Search("Bx", kNSStringComparePrefix), -1);
    EXPECT_EQ(list.Search("", kNSStringComparePrefix), -1);
}

TEST(PickListBorderTest, InsideAreasByBorderType) {
    const QRectF r(10.7, 20.2, 100.9, 30.5); // truncated first to (10, 20) - (111, 50)
    struct Case {
        int16_t type;
        QRectF inside;
    } cases[] = {
        {0, {10, 20, 101, 30}},  {8, {10, 20, 101, 30}}, {13, {10, 20, 101, 30}}, {1, {10, 20, 101, 29}},
        {2, {11, 21, 99, 28}},   {3, {11, 21, 95, 24}},  {4, {12, 22, 97, 26}},   {5, {12, 22, 97, 26}},
        {6, {12, 22, 97, 26}},   {7, {11, 21, 99, 29}},  {9, {11, 21, 99, 28}},   {10, {10, 20, 101, 28}},
        {11, {10, 22, 101, 26}}, {12, {12, 22, 97, 26}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FOGetBorderlessRect(r, c.type), c.inside) << c.type;
        EXPECT_EQ(FOGetFieldRect(r, c.type), c.inside) << c.type;
    }
}

TEST(PickListBorderTest, FieldExitKeys) {
    for (int key : {9, 13, 25, 4101, 0xF700, 0xF701, 0xF72C, 0xF72D, 515, 516})
        EXPECT_TRUE(IsFieldExitKey(key)) << key;
    for (int key : {3, 27, 0xF702, 0xF703, 0xF729, int('a')})
        EXPECT_FALSE(IsFieldExitKey(key)) << key;
}

TEST(PickListBorderTest, DrawnBordersKeepToTheirInsideAreas) {
    CQ_Init();
    const QRectF r(2, 2, 20, 12);
    for (int16_t type : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12}) {
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QRectF inside;
        {
            QPainter painter(&image);
            DrawFocusScope scope(painter);
            inside = FODrawObjBorderColor(type, r);
        }
        EXPECT_EQ(inside, FOGetBorderlessRect(r, type)) << type;
        // Nothing is drawn inside the area the object keeps, nor outside the rectangle.
        bool inked = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool drawn = qAlpha(image.pixel(x, y)) != 0;
                inked = inked || drawn;
                if (drawn) {
                    EXPECT_TRUE(r.contains(QPointF(x + 0.5, y + 0.5))) << type << ' ' << x << ',' << y;
                    // The rounded corners of type 9 curve into its corners.
                    if (type != 9) {
                        EXPECT_FALSE(inside.contains(QPointF(x + 0.5, y + 0.5)))
                            << type << ' ' << x << ',' << y;
                    }
                }
            }
        const bool drawsNothing = type == 0 || type == 6 || type == 11;
        EXPECT_EQ(inked, !drawsNothing) << type;
    }
}
