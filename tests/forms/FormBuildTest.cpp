// The rules of a form build that need no window: the rectangle of a position record, the standard
// heights of buttons, check boxes and radio buttons, and the object kind of each item.

#include "forms/FormBuild.h"
#include "core/base/AlertService.h"
#include "core/base/SystemMetrics.h"
#include "dict/gen/ResourcesLayouts.h"
#include "forms/FODataBinder.h"
#include "forms/FormObj.h"
#include "forms/PickList.h"

#include <gtest/gtest.h>

namespace {

FormViewRes place(int16_t left, int16_t top, int16_t width, int16_t height) {
    FormViewRes r{};
    r.isVisible = 1;
    r.pos = {left, top, width, height};
    return r;
}

// Pins the control heights for the test and puts them back after.
class FormBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        metrics = SystemMetrics::sharedInstance();
        saved = {metrics->pushButtonHeight(), metrics->checkBoxHeight(), metrics->radioButtonHeight()};
        metrics->setPushButtonHeight(20);
        metrics->setCheckBoxHeight(18);
        metrics->setRadioButtonHeight(16);
    }
    void TearDown() override {
        metrics->setPushButtonHeight(saved[0]);
        metrics->setCheckBoxHeight(saved[1]);
        metrics->setRadioButtonHeight(saved[2]);
    }
    SystemMetrics* metrics = nullptr;
    std::array<int32_t, 3> saved{};
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
};

} // namespace

TEST_F(FormBuildTest, PositionRecordsBecomeRectangles) {
    const QRectF prev(10, 20, 100, 30);
    struct Case {
        FormViewRes pos;
        bool afterButton;
        QRectF rect;
    } cases[] = {
        {place(0, 0, 0, 0), false, prev},                // over the previous object
        {place(-8, 0, 0, 0), false, {118, 20, 100, 30}}, // 8 to its right, same top and size
        {place(-8, 0, 0, 0), true, {121, 20, 100, 30}},  // 11 after a default button
        {place(5, -4, 40, 10), false, {5, 54, 40, 10}},  // 4 below it
        {place(5, -4, 40, 10), true, {5, 57, 40, 10}},   //
        {place(7, 9, 0, 12), false, {7, 9, 100, 12}},    // its width
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormRect2ClientRect(c.pos, prev, c.afterButton), c.rect)
            << c.pos.pos.left << ',' << c.pos.pos.top << ',' << c.pos.pos.width << ',' << c.pos.pos.height;
    EXPECT_TRUE(alerts.shown.isEmpty());

    // A negative size is a continuable error that fails the build, not the program.
    EXPECT_FALSE(FormRect2ClientRect(place(1, 1, -1, 5), prev, false));
    EXPECT_FALSE(FormRect2ClientRect(place(1, 1, 5, -1), prev, false));
    EXPECT_EQ(alerts.shown.size(), 2);
}

TEST_F(FormBuildTest, ControlsTakeTheirStandardHeights) {
    const QRectF prev(10, 20, 100, 30); // bottom 50
    const QRectF rect(10, 60, 60, 30);
    struct Case {
        int16_t kind, id, top;
        QRectF out;
    } cases[] = {
        {5, 1, 60, {10, 60, 60, 20}},
        {3, 1, 60, {10, 60, 60, 20}},
        {42, 9, 60, {10, 60, 60, 20}},
        {29, 4, 60, {10, 60, 60, 18}},
        {30, 4, 60, {10, 60, 60, 16}},
        {5, 1, -10000, {10, 30, 60, 20}}, // bottom-aligned
        {25, 2025, 60, rect},
        {25, 2803, 60, rect},
        {25, 2029, 60, {10, 60, 60, 20}},
        {26, 2025, 60, {10, 60, 60, 20}},
        {10, 1, 60, rect},
        {2, 1, -10000, rect}, // not a control
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormStandardHeight(c.kind, c.id, c.top, rect, prev), c.out) << c.kind << " id " << c.id;
    // Bottom-aligned when the height already is the standard one.
    EXPECT_EQ(FormStandardHeight(5, 1, -10000, QRectF(10, 10060, 60, 20), prev), QRectF(10, 30, 60, 20));
}

TEST(FormBuildKindsTest, ItemsCreateTheirObjectKinds) {
    struct Case {
        int16_t item, kind;
    } cases[] = {
        {10, kFOLabel},  {71, kFOLabel},    {9, kFOTable},     {3, kFOButton},  {45, kFOButton},
        {86, kFOButton}, {35, kFOList},     {82, kFOCheckBox}, {77, kFOEdit},   {12, kFOBorder},
        {79, kFOBitmap}, {83, kFORadioBtn}, {69, kFOPick},     {47, kFOTabSet}, {50, kFOReg},
        {72, kFOClr},    {58, kFOSubForm},  {13, kFOIcon},     {1, 15},         {48, 15},
        {49, 15},        {57, 15},          {15, 15},          {59, 15},        {128, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormItemObjKind(c.item), c.kind) << c.item;
}

TEST(FormBuildArgsTest, GroupsCheckTheirTagsAndValueTypes) {
    struct Case {
        int16_t item;
        std::vector<int16_t> tags;
    } cases[] = {
        {6, {6}}, {82, {6}},  {83, {24}}, {24, {24}}, {32, {32, 8}}, {34, {34, 8}}, {69, {69, 8}},
        {8, {8}}, {70, {70}}, {9, {9}},   {49, {49}}, {57, {57}},    {10, {}},      {5, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormItemAcceptedTags(c.item), c.tags) << c.item;
    EXPECT_EQ(FormItemAcceptedTags(2, 73), std::vector<int16_t>{73});

    auto binder = FODataBinder::dataBinderWithDataSize(2, QStringLiteral("value"));
    auto list = std::make_shared<PickList>();
    FormBuildArgs args;
    args.tag(8).binder(binder).pickList(list).tag(9).word(12).procedure(1).procedure(2);
    args.tag(57).word(900).word(0).args(FormBuildArgs().tag(6).binder(binder));

    // A pop-up over the caller's list accepts the tag 8; the wrong tag consumes nothing.
    EXPECT_FALSE(args.beginGroup(FormItemAcceptedTags(6)));
    ASSERT_TRUE(args.beginGroup(FormItemAcceptedTags(32)));
    EXPECT_FALSE(args.takePickList()); // the binder comes first
    EXPECT_EQ(args.takeBinder(), binder);
    EXPECT_EQ(args.takePickList(), list);

    ASSERT_TRUE(args.beginGroup(FormItemAcceptedTags(9)));
    EXPECT_EQ(args.takeWord(), 12);
    EXPECT_FALSE(args.takeValue(FormBuildArgs::Type::Criteria));
    EXPECT_EQ(std::any_cast<int>(*args.takeValue(FormBuildArgs::Type::Procedure)), 1);
    EXPECT_EQ(std::any_cast<int>(*args.takeValue(FormBuildArgs::Type::Procedure)), 2);

    ASSERT_TRUE(args.beginGroup(FormItemAcceptedTags(57)));
    EXPECT_EQ(args.takeWord(), 900);
    EXPECT_EQ(args.takeWord(), 0);
    const auto nested = args.takeArgs();
    ASSERT_TRUE(nested && *nested);
    EXPECT_TRUE((*nested)->beginGroup(FormItemAcceptedTags(82)));
    EXPECT_TRUE(args.atEnd());
    EXPECT_FALSE(args.beginGroup({8}));
}
