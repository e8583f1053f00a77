// The report band's form objects, built from an example 'TBAR' through the form manager with the form
// engine's test objects: where each goes, its colour record and binding, a binding of the wrong kind, a
// band with no items, painting, clicks on the band's edges, resizing and the band's procedure.

#include "FormTestSupport.h"

#include "app/document/AppDelegate.h"
#include "controls/LegacyToolbar.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/RunLoop.h"
#include "forms/FODataBinder.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr int16_t kBand = 32002;
constexpr int16_t kEmptyBand = 32003;

struct BandData {
    int16_t range = 0;
    DateType from;
    DateType to;
    int16_t basis = 0;
    bool totalsOnly = false;
};

ToolbarMeasure measure() {
    ToolbarMeasure m;
    m.pushButtonHeight = 20;
    m.textHeight = 12;
    m.smallPopupHeight = 16;
    m.pushButtonWidth = [](const QString& title) { return 20 + 6 * int(title.size()); };
    m.labelWidth = [](const QString& title) { return 5 * int(title.size()); };
    m.pickWidth = [](int16_t, int16_t entry) { return entry == 0 ? 90 : 30 * entry; };
    return m;
}

class LegacyToolbarObjectsTest : public FormFixture {
protected:
    std::vector<ToolbarBinding> bindings(int16_t firstKind = 8) {
        using B = FODataBinder;
        return {
            {firstKind, B::dataBinderWithData(&BandData::range, QStringLiteral("range")), nullptr},
            {7, B::dataBinderWithData(&BandData::from, QStringLiteral("from")), nullptr},
            {7, B::dataBinderWithData(&BandData::to, QStringLiteral("to")), nullptr},
            {30, B::dataBinderWithData(&BandData::basis, QStringLiteral("basis")), nullptr},
            {30, B::dataBinderWithData(&BandData::basis, QStringLiteral("basis")), nullptr},
            {6, B::dataBinderWithData(&BandData::totalsOnly, QStringLiteral("totalsOnly")), nullptr},
        };
    }
    std::shared_ptr<Toolbar> make(int16_t top = 0, std::vector<ToolbarBinding> b = {}, int16_t id = kBand) {
        ToolbarOwner owner;
        owner.markReport = [this] { ++marks; };
        last = ToolbarCreate(
            &window, top, ToolbarInitMod().textHeight, id,
            [this](Toolbar*, int16_t message, FormObj*, int16_t objID, FormWord, FormWord, FormWord) {
                procMessages.push_back({message, objID});
                return FormWord(0);
            },
            FormDataRef::of(&data), owner, b.empty() && id == kBand ? bindings() : std::move(b), measure(),
            [this] { return viewHeight; });
        return last;
    }
    // An object of the band made last.
    TestObj* obj(int16_t id) const { return static_cast<TestObj*>(ToolbarGetObj(last.get(), id)); }
    std::vector<int16_t> ids(const Toolbar& bar) const {
        std::vector<int16_t> out;
        for (const FormObjInfo& info : bar.hFormMgr->state->objInfos())
            out.push_back(info.formObj()->objID());
        return out;
    }

    std::shared_ptr<Toolbar> last;
    BandData data;
    double viewHeight = 300;
    int marks = 0;
    std::vector<std::pair<int16_t, int16_t>> procMessages;
};

TEST_F(LegacyToolbarObjectsTest, TheBandsObjectsGoWhereTheLayoutPutsThem) {
    const std::shared_ptr<Toolbar> bar = make();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible);
    EXPECT_EQ(bar->bkgndClrID, 3);
    // The 14 object items (the two spacing items are not) each made their object.
    EXPECT_EQ(bar->numObjs, 14);
    EXPECT_EQ(ids(*bar),
              (std::vector<int16_t>{101, 105, 102, 103, 104, 106, 107, 108, 109, 110, 111, 112, 113, 114}));
    // A top band's row sits 8 points down; the rectangles are the layout's.
    EXPECT_EQ(bar->oldY, 8);
    const CarbonResourceMgr::Resource res(CarbonResourceMgr::fourCC("TBAR"), kBand);
    const auto items = ParseToolbarResource(std::span<const uint8_t>(res.GetBase(), res.GetSize()));
    ASSERT_TRUE(items);
    const std::vector<ToolbarPlacement> placed = LayoutToolbar(*items, 8, ToolbarInitMod(), measure());
    ASSERT_EQ(placed.size(), 14u);
    for (std::size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(obj(placed[i].objID)->rect(), QRectF(placed[i].rect)) << placed[i].objID;
    // The two radio buttons overlap by a point.
    EXPECT_EQ(obj(110)->rect().left(), obj(109)->rect().right() - 1);

    // Colour records by kind: buttons, radios and labels grey; pop-ups and typed fields the form's; the
    // picture the label colour as it is; the icon button grey.
    const struct {
        int16_t id;
        int16_t use;
    } colours[] = {{101, 1}, {102, 1}, {103, 0}, {106, 0}, {109, 1}, {112, 1}, {113, 0}, {114, 1}};
    for (const auto& c : colours)
        EXPECT_EQ(obj(c.id)->color().use, c.use) << c.id;
    EXPECT_EQ(obj(113)->color().fgID, -1);

    // The bindings went to their objects, each on the band's data.
    FormObj* from = obj(106);
    ASSERT_TRUE(from->dataBinder());
    EXPECT_EQ(from->dataBinder()->fieldName(), QStringLiteral("from"));
    EXPECT_EQ(from->dataBinder()->data().as<BandData>(), &data);
    EXPECT_EQ(obj(112)->dataBinder()->fieldName(), QStringLiteral("totalsOnly"));
    EXPECT_EQ(obj(101)->dataBinder(), nullptr);
}

TEST_F(LegacyToolbarObjectsTest, ABindingOfTheWrongKindLeavesItsItemOut) {
    // The pop-up is handed a check button's record: it gets no object, an internal error says so, and
    // the rest of the band is built.
    const std::shared_ptr<Toolbar> bar = make(0, bindings(6));
    ASSERT_TRUE(bar);
    EXPECT_FALSE(ToolbarValidObjID(bar.get(), 103));
    EXPECT_TRUE(ToolbarValidObjID(bar.get(), 106));
    EXPECT_TRUE(ToolbarValidObjID(bar.get(), 114));
    EXPECT_EQ(alerts.shown.size(), 1);
    // The item left out still counts.
    EXPECT_EQ(bar->numObjs, 14);
}

TEST_F(LegacyToolbarObjectsTest, NoBandWithoutItsResourceAndAnEmptyOne) {
    EXPECT_EQ(make(0, {}, 0), nullptr);
    EXPECT_EQ(make(0, {}, 32099), nullptr);
    const std::shared_ptr<Toolbar> empty = make(0, {}, kEmptyBand);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->numObjs, 0);
    EXPECT_TRUE(empty->hFormMgr->state->objInfos().empty());
    // A null band answers nothing.
    EXPECT_EQ(ToolbarGetHeight(nullptr), 0);
    EXPECT_EQ(ToolbarGetMgr(nullptr), nullptr);
    EXPECT_EQ(ToolbarExit(nullptr), 0);
    ToolbarDestroy(nullptr);
}

TEST_F(LegacyToolbarObjectsTest, TheSmallCheckButtonTakesTheSmallFont) {
    using B = FODataBinder;
    const std::shared_ptr<Toolbar> bar =
        make(0,
             {{6, B::dataBinderWithData(&BandData::totalsOnly, QStringLiteral("totalsOnly")), nullptr},
              {6, B::dataBinderWithData(&BandData::totalsOnly, QStringLiteral("totalsOnly")), nullptr}},
             32004);
    ASSERT_TRUE(bar);
    EXPECT_EQ(obj(121)->count(kObjSetFont), 0);
    EXPECT_EQ(obj(122)->count(kObjSetFont), 1);
    // Without a background object under them both are grey.
    EXPECT_EQ(obj(121)->color().use, 1);
    EXPECT_EQ(obj(122)->color().use, 1);
}

TEST_F(LegacyToolbarObjectsTest, CheckButtonsOverTheInterviewsTabTakeTheTabsColour) {
    using B = FODataBinder;
    TFAppDelegate delegate;
    bool interview = true;
    delegate.hooks().newCompanyInterviewOpen = [&interview] { return interview; };
    const auto checks = [] {
        return std::vector<ToolbarBinding>{
            {6, B::dataBinderWithData(&BandData::totalsOnly, QStringLiteral("totalsOnly")), nullptr},
            {6, B::dataBinderWithData(&BandData::totalsOnly, QStringLiteral("totalsOnly")), nullptr}};
    };
    ASSERT_TRUE(make(0, checks(), 32004));
    for (int16_t id : {121, 122}) {
        EXPECT_EQ(obj(id)->color().use, 3) << id;
        EXPECT_EQ(obj(id)->color().bkID, -4) << id;
    }
    // The other objects keep their colours; with the interview closed the buttons are grey again.
    ASSERT_TRUE(make());
    EXPECT_EQ(obj(101)->color().use, 1);
    interview = false;
    ASSERT_TRUE(make(0, checks(), 32004));
    EXPECT_EQ(obj(121)->color().use, 1);
}

TEST_F(LegacyToolbarObjectsTest, ClicksOnTheBandReachItsObjects) {
    const std::shared_ptr<Toolbar> bar = make(40);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->oldY, 40);
    const double height = bar->height;
    FormEvent event;
    event.kind = FormEvent::Kind::MouseDown;
    event.clickCount = 1;
    const struct {
        double y;
        int16_t answer;
    } clicks[] = {{39, 0}, {40, 1}, {40 + height, 1}, {41 + height, 0}};
    for (const auto& c : clicks) {
        event.location = QPointF(obj(101)->rect().center().x(), c.y);
        EXPECT_EQ(ToolbarClick(bar.get(), &window, 16, &event), c.answer) << c.y;
    }
    // A click on the Modify button presses it.
    event.location = obj(101)->rect().center();
    const int before = obj(101)->clicks;
    EXPECT_EQ(ToolbarClick(bar.get(), &window, 16, &event), 1);
    EXPECT_EQ(obj(101)->clicks, before + 1);
}

TEST_F(LegacyToolbarObjectsTest, ABottomBandFollowsTheViewAndATopBandStays) {
    const std::shared_ptr<Toolbar> bottom = make(-1);
    ASSERT_TRUE(bottom);
    EXPECT_EQ(ToolbarY(bottom.get()), viewHeight - bottom->height);
    const int16_t firstY = bottom->oldY;
    EXPECT_EQ(firstY, int16_t(viewHeight - bottom->height + 18));
    const QRectF before = obj(101)->rect();
    viewHeight = 400;
    EXPECT_EQ(ToolbarResize(bottom.get()), 0);
    EXPECT_EQ(bottom->oldY, firstY + 100);
    EXPECT_EQ(obj(101)->rect(), before.translated(0, 100));
    ToolbarDestroy(bottom.get());

    const std::shared_ptr<Toolbar> top = make(40);
    const QRectF kept = obj(101)->rect();
    viewHeight = 500;
    ToolbarResize(top.get());
    EXPECT_EQ(obj(101)->rect(), kept);
}

TEST_F(LegacyToolbarObjectsTest, PaintingFillsTheBandAndRulesTheEdgeAsked) {
    const std::shared_ptr<Toolbar> bar = make(10, {}, kEmptyBand);
    ASSERT_TRUE(bar);
    for (int16_t edge : {1, 2}) {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            DrawFocusScope scope(painter);
            ToolbarPaint(bar.get(), edge);
        }
        const QRgb band = CQ_colorWithPeloraColor(3).rgb();
        const QRgb rule = CQ_colorWithPeloraColor(1).rgb();
        const int top = 10, bottom = 10 + bar->height - 1;
        EXPECT_EQ(image.pixel(100, top + 5), band);
        EXPECT_EQ(image.pixel(100, 5), QColor(Qt::white).rgb());
        EXPECT_EQ(image.pixel(100, bottom + 1), QColor(Qt::white).rgb());
        EXPECT_EQ(image.pixel(100, edge == 1 ? bottom : top), rule) << edge;
        EXPECT_EQ(image.pixel(100, edge == 1 ? top : bottom), band) << edge;
    }
}

TEST_F(LegacyToolbarObjectsTest, TheBandsProcedurePassesOnAllButItsClose) {
    const std::shared_ptr<Toolbar> bar = make();
    ASSERT_TRUE(bar);
    FormMgr* fm = ToolbarGetMgr(bar.get());
    EXPECT_EQ(fm->send(kFMIsMainWindow), 0);
    fm->send(kFMObjCommand, obj(101), 101);
    fm->send(kFMObjCommand, obj(105), 105);
    // The Memorize button (105) marks the report.
    EXPECT_EQ(marks, 1);
    std::vector<int16_t> commands;
    for (const auto& [message, id] : procMessages)
        if (message == kFMObjCommand)
            commands.push_back(id);
    EXPECT_EQ(commands, (std::vector<int16_t>{101, 105}));
    // The forwarders reach the objects.
    ToolbarHideObj(bar.get(), 111);
    EXPECT_TRUE(ToolbarGetObj(bar.get(), 111)->isHidden());
    ToolbarDisableObj(bar.get(), 101);
    EXPECT_FALSE(ToolbarGetObj(bar.get(), 101)->isEnabled());
    ToolbarSetObjTitle(bar.get(), 101, QStringLiteral("Customize"));
    // Closing ends the band once the close is done.
    EXPECT_EQ(fm->send(kFMClose), 0);
    EXPECT_FALSE(bar->isVisible);
    EXPECT_EQ(ToolbarGetMgr(bar.get()), nullptr);
    RunLoop::drainDeferred();
    EXPECT_EQ(ToolbarGetObj(bar.get(), 101), nullptr);
}

} // namespace
