// A form built item by item from resource bytes: objects, their rectangles, colours and visibility, the
// argument groups, tab sets, the key-view chain, the layout manager for forms without a position set, and
// faults that fail the build without ending the program.

#include "FormTestSupport.h"

#include "core/base/SystemMetrics.h"
#include "forms/FormBuild.h"
#include "forms/LayoutMgr.h"
#include "forms/PickList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using CarbonResourceMgr::Resource;

namespace {

// Big-endian resource bytes written item by item.
struct Bytes {
    std::vector<uint8_t> b;
    // Only the low 16 bits are written, high byte first, so -1 becomes FF FF and -8 becomes FF F8.
    // Returning the object lets a whole item be written as one chain.
    Bytes& w(int v) {
        b.push_back(uint8_t(uint16_t(v) >> 8));
        b.push_back(uint8_t(uint16_t(v) & 0xFF));
        return *this;
    }
    // Writes the text with its closing zero and then pads to an even length, so the next word
    // starts on an even offset. "OK" takes 3 bytes and one of padding, "Name:" takes 6 and none,
    // and an empty text takes 2.
    Bytes& t(const char* text) {
        b.insert(b.end(), text, text + std::strlen(text) + 1);
        if (b.size() & 1)
            b.push_back(0);
        return *this;
    }
    // One position record: five words, 10 bytes.
    Bytes& place(int visible, int left, int top, int width, int height) {
        return w(visible).w(left).w(top).w(width).w(height);
    }
};

// A layout manager that places nothing and writes down each call as text, so a test can compare
// the whole sequence in one check.
class RecordingLayout : public LayoutMgr {
public:
    void setHFormMgr(FormMgr* fm) override { calls.push_back(fm ? "form" : "none"); }
    void newForm() override { calls.push_back("new"); }
    bool addFormObj(FormObj* object) override {
        calls.push_back("add " + std::to_string(object->objID()));
        objects.push_back(object);
        return true;
    }
    void op(int16_t kind, Resource* resource) override {
        calls.push_back("op " + std::to_string(kind));
        // The reader has to move past the directive's word. Left where it is, that word would be
        // read as the number of the next item.
        if (resource)
            *resource += 2; // the directives of these tests carry one word
    }
    bool layoutForm(int16_t width, int16_t height) override {
        calls.push_back("layout " + std::to_string(width) + "x" + std::to_string(height));
        return true;
    }
    void reset() override { calls.push_back("reset"); }
    std::vector<std::string> calls;
    std::vector<FormObj*> objects;
};

// Serves both as a form object and as the target that tabs are added to, and keeps what it is
// told: the tabs with their left titles, the objects on each tab, and how often the set was
// closed.
class TabSetObj : public TestObj, public FormTabSetTarget {
public:
    using TestObj::TestObj;
    void addTab(int16_t tabID, int16_t, const QString& lTitle, const QString&, const QString&,
                const std::any&) override {
        tabs.push_back({tabID, lTitle});
    }
    void addObjToTab(int16_t tabID, FormObj* object) override { onTab.push_back({tabID, object->objID()}); }
    // Counted rather than flagged, so a set closed twice would show.
    void endSet() override { ++ended; }
    std::vector<std::pair<int16_t, QString>> tabs;
    std::vector<std::pair<int16_t, int16_t>> onTab;
    int ended = 0;
};

// A border that reports itself as background or not, as its creation parameters say; the colour
// tests need one that other objects can lie over.
class BorderObj : public TestObj {
public:
    BorderObj(const FormObjInit& init, bool background) : TestObj(init, {}), background_(background) {}
    bool inBkgnd() const override { return background_; }
    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override {
        return TestObj::objProc(message, d1, d2, d3);
    }

private:
    bool background_;
};

// A window that records what the build asks for. It has no platform window until createFormWindow
// has succeeded, so made tells a test whether the build got that far.
class FakeWindow : public FormBuildWindow {
public:
    explicit FakeWindow(ScriptedFormWindowHost& host) : host_(host) {}
    int16_t windowID() const override { return 77; }
    TFWindowRef window() const override { return made ? &platform : nullptr; }
    bool createFormWindow(const FormWindowRequest& s) override {
        request = s;
        made = canMake;
        return canMake;
    }
    void setTitle(const QString& t) override { title = t; }
    void setPositionSetID(int16_t id) override { positionSet = id; }
    // Passed on to the host's map, so the tests find the key-view links in one place.
    void setNextKeyView(QObject* view, QObject* next) override { host_.nextKeyView.insert(view, next); }

    // Mutable because the const accessor hands out a pointer through which the window may be
    // changed.
    mutable QObject platform;
    bool canMake = true;
    bool made = false;
    FormWindowRequest request;
    QString title;
    // Starts at a value that no test expects, so a position set that was never passed on can be
    // told from one that was.
    int16_t positionSet = -2;

private:
    ScriptedFormWindowHost& host_;
};

class FormBuildLoopTest : public FormFixture {
protected:
    // Sets up what the rectangles and calls depend on: a push button height of 20 instead of the
    // platform's, creators for tab sets and borders that make the recording classes above, and the
    // recording layout manager.
    FormBuildLoopTest() {
        metrics = SystemMetrics::sharedInstance();
        savedHeight = metrics->pushButtonHeight();
        metrics->setPushButtonHeight(20);
        previousTabSet = SetFormObjCreator(kFOTabSet, [this](const FormObjInit& init, const FormObjParams&) {
            auto object = std::make_shared<TabSetObj>(init, TestAnswers{});
            object->setViewer(new QObject(&window));
            // A plain pointer to the latest tab set. It does not keep the object alive, so a test
            // that deletes the form's objects must not read it until another set has been made.
            tabSet = object.get();
            return object;
        });
        previousBorder =
            SetFormObjCreator(kFOBorder, [this](const FormObjInit& init, const FormObjParams& p) {
                auto object = std::make_shared<BorderObj>(init, std::get<FOBorderParams>(p).background);
                object->setViewer(new QObject(&window));
                return object;
            });
        previousLayout = SetLayoutMgr(&layout);
        host.key = nullptr;
    }
    ~FormBuildLoopTest() override {
        // The layout manager is a member of this fixture, so the global pointer has to let go of
        // it before it is destroyed.
        SetLayoutMgr(previousLayout);
        metrics->setPushButtonHeight(savedHeight);
    }

    // Builds a form from bytes in memory. A null frct means the form has no position set, which
    // sends its objects to the layout manager. The arguments are taken by value, so a test can
    // pass the same set to several builds.
    bool build(const Bytes& form, const Bytes* frct, FormBuildArgs args = {}, FormBuildWindow* win = nullptr,
               int16_t formID = 700) {
        // The bytes are copied into members because the resource objects only refer to them. The
        // zero word added after them ends the item list, as it does in the compiled sampler.
        formBytes = form.b;
        formBytes.push_back(0);
        formBytes.push_back(0);
        Resource at(std::span<const uint8_t>(formBytes.data(), formBytes.size()));
        std::optional<Resource> pos;
        if (frct) {
            frctBytes = frct->b;
            pos = Resource(std::span<const uint8_t>(frctBytes.data(), frctBytes.size()));
        }
        // The last numbers are the form's size, which the layout manager's call shows as 300x200.
        return BuildObjsFromResource(win, fm.get(), formID, 77, false, at, pos ? &*pos : nullptr, nullptr,
                                     300, 200, args);
    }
    // Lists the object numbers in the order the form manager holds them, which the tests compare
    // with the order of the items.
    std::vector<int16_t> ids() const {
        std::vector<int16_t> out;
        for (const FormObjInfo& info : fm->state->objInfos())
            out.push_back(info.formObj()->objID());
        return out;
    }

    SystemMetrics* metrics = nullptr;
    int32_t savedHeight = 0;
    RecordingLayout layout;
    LayoutMgr* previousLayout = nullptr;
    TabSetObj* tabSet = nullptr;
    FormObjCreator previousTabSet, previousBorder;
    std::vector<uint8_t> formBytes, frctBytes;
};

} // namespace

TEST_F(FormBuildLoopTest, PositionSetPlacesAndHidesObjects) {
    Bytes form;
    form.w(10).w(5).t("Name:"); // label
    form.w(2).w(6).w(3).w(30);  // edit field, field type 3
    form.w(3).w(1).t("OK");     // default button
    form.w(5).w(2).t("Other");  // 11 after the default button
    // This item makes no object and takes no position record, which is why five items need only
    // four records.
    form.w(75);                 // no effect
    Bytes frct;
    // A negative left or top counts from the previous object, and a zero repeats its value. The
    // field starts at 10 + 60 + 8 = 78 with top 10 and height 20, and its first word hides it. The
    // button's top is 10 + 20 + 6 = 36, and its 30 gives way to the standard height. The last
    // button adds 3 to its gap: 10 + 60 + 8 + 3 = 81.
    frct.place(1, 10, 10, 60, 20).place(0, -8, 0, 120, 0).place(1, 10, -6, 60, 30).place(1, -8, 0, 0, 0);
    FormBuildArgs args;
    // The edit field reads one argument group, tagged with its item number; the label and the
    // buttons read none.
    args.tag(3).binder(FODataBinder::dataBinderWithDataSize(4, QStringLiteral("name")));
    ASSERT_TRUE(build(form, &frct, args));

    EXPECT_EQ(ids(), (std::vector<int16_t>{5, 6, 1, 2}));
    EXPECT_EQ(obj(5)->rect(), QRectF(10, 10, 60, 20));
    EXPECT_EQ(obj(6)->rect(), QRectF(78, 10, 120, 20));
    EXPECT_TRUE(obj(6)->isHidden());
    EXPECT_FALSE(obj(5)->isHidden());
    EXPECT_EQ(obj(1)->rect(), QRectF(10, 36, 60, 20)); // the standard button height
    EXPECT_EQ(obj(2)->rect(), QRectF(81, 36, 60, 20));
    EXPECT_EQ(obj(1)->style(), 0x3031u);
    EXPECT_EQ(fm->defaultBtnID, 1);
    EXPECT_TRUE(layout.calls.empty()); // placed by the position set
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(FormBuildLoopTest, WithoutPositionSetTheLayoutManagerPlacesEveryObject) {
    Bytes form;
    form.w(10).w(5).t("A");
    form.w(128).w(9); // a layout directive and its word
    form.w(10).w(6).t("B");
    ASSERT_TRUE(build(form, nullptr));
    // The manager gets the form first, then objects and directives in the order of the items, and
    // the size once at the end.
    EXPECT_EQ(layout.calls,
              (std::vector<std::string>{"form", "new", "add 5", "op 128", "add 6", "layout 300x200"}));
    EXPECT_FALSE(obj(5)->isHidden());
    EXPECT_FALSE(obj(6)->isHidden());

    // A layout directive's payload is the layout manager's: without one the form cannot be read on.
    SetLayoutMgr(nullptr);
    FormMgrDeleteAllObjs(fm.get());
    EXPECT_FALSE(build(form, nullptr));
    EXPECT_EQ(alerts.shown.size(), 1);
    // The label before the directive was already built and stays in the manager; the one after it
    // is never reached.
    EXPECT_EQ(ids(), std::vector<int16_t>{5});
    SetLayoutMgr(&layout);

    // A failed build resets it.
    layout.calls.clear();
    Bytes bad;
    // Item 59 is refused by the builder, so the build fails after one good label.
    bad.w(10).w(7).t("C").w(59);
    EXPECT_FALSE(build(bad, nullptr));
    EXPECT_EQ(layout.calls.back(), "reset");
}

TEST_F(FormBuildLoopTest, ArgumentTagsAreCheckedAndAMismatchFailsOnlyThisBuild) {
    // The arguments come in tagged groups read in form order, and the tag need not be the item's
    // number: item 82 shares tag 6 with item 6, and item 83 takes 24.
    auto binder = [] { return FODataBinder::dataBinderWithDataSize(2, QStringLiteral("flag")); };
    Bytes form;
    form.w(6).w(10).t("One");         // tag 6
    form.w(82).w(11).t("Two");        // tag 6 too
    form.w(83).w(12).w(1).t("Three"); // tag 24
    Bytes frct;
    frct.place(1, 1, 1, 10, 10).place(1, 1, 20, 10, 10).place(1, 1, 40, 10, 10);
    FormBuildArgs good;
    good.tag(6).binder(binder()).tag(6).binder(binder()).tag(24).binder(binder());
    EXPECT_TRUE(build(form, &frct, good));
    EXPECT_EQ(ids().size(), 3u);
    EXPECT_TRUE(alerts.shown.isEmpty());

    FormMgrDeleteAllObjs(fm.get());
    FormBuildArgs wrong;
    // The third group carries the item number 83 where 24 is expected. The first two match, so two
    // objects exist when the build stops.
    wrong.tag(6).binder(binder()).tag(6).binder(binder()).tag(83).binder(binder());
    // Passed only to show that the failed build makes no window.
    FakeWindow win(host);
    EXPECT_FALSE(build(form, &frct, wrong, &win));
    EXPECT_EQ(alerts.shown.size(), 1); // reported, continuable
    EXPECT_FALSE(win.made);
    EXPECT_EQ(ids(), (std::vector<int16_t>{10, 11})); // the build stopped at the fault

    // The program goes on: the next form builds.
    FormMgrDeleteAllObjs(fm.get());
    EXPECT_TRUE(build(form, &frct, good));
}

TEST_F(FormBuildLoopTest, PopUpsAcceptTheirOwnTagOrEight) {
    auto list = std::make_shared<PickList>();
    list->AddItem(1, QStringLiteral("Low"));
    Bytes form;
    form.w(32).w(20);
    form.w(32).w(21);
    Bytes frct;
    frct.place(1, 1, 1, 10, 10).place(1, 1, 20, 10, 10);
    FormBuildArgs args;
    auto binder = FODataBinder::dataBinderWithDataSize(4, QStringLiteral("id"));
    // Both pop-ups are item 32; the first gets the tag 8 and the second its own number, so one
    // build covers both forms of the tag.
    args.tag(8).binder(binder).pickList(list).tag(32).binder(binder).pickList(list);
    ASSERT_TRUE(build(form, &frct, args));
    EXPECT_EQ(ids(), (std::vector<int16_t>{20, 21}));
}

TEST_F(FormBuildLoopTest, LabelStylesFollowTheStyleItem) {
    Bytes form;
    form.w(10).w(1).t("Plain");
    // A style item applies to the labels after it: 2 gives 0x100 and 1 gives 0x200, while the
    // first label, with none before it, has 0.
    form.w(17).w(2);
    form.w(10).w(2).t("Two");
    form.w(17).w(1);
    form.w(10).w(3).t("One");
    form.w(17).w(3);
    form.w(71).w(4).t("Own"); // its own title, id -1
    Bytes frct;
    // Only the labels take records, with tops at 1, 21, 41 and 61; the style items take none.
    for (int k = 0; k < 4; ++k)
        frct.place(1, 1, 1 + 20 * k, 40, 10);
    ASSERT_TRUE(build(form, &frct));
    EXPECT_EQ(obj(1)->style(), 0u);
    EXPECT_EQ(obj(2)->style(), 0x100u);
    EXPECT_EQ(obj(3)->style(), 0x200u);
    ASSERT_NE(obj(-1), nullptr);
    EXPECT_EQ(obj(-1)->style(), 0u);
    // Decodes a creation record written out by hand, not the one from the build, to show that the
    // first variable argument becomes the label's title.
    const auto params = FormObjDecodeParams(
        {kFOLabel, nullptr, 0, -1, nullptr, {}, {}, 0, nullptr, {}, {}, {QStringLiteral("Own"), int32_t(0)}});
    EXPECT_EQ(std::get<FOLabelParams>(*params).title, QStringLiteral("Own"));
}

TEST_F(FormBuildLoopTest, TabsReceiveTheirObjects) {
    Bytes form;
    // Item 47 opens the set, each 49 adds a tab, and 48 closes it. An object in between goes to
    // the tab added last, so 31 lands on tab 1 and 32 on tab 2, while 33 comes after the close and
    // belongs to none.
    form.w(47).w(30).w(0).w(0);
    form.w(49).w(1).w(2).t("One").t("").t("");
    form.w(10).w(31).t("On one");
    form.w(49).w(2).w(2).t("Two").t("").t("");
    form.w(10).w(32).t("On two");
    form.w(48);
    form.w(10).w(33).t("After");
    Bytes frct;
    // Four records for the set and the three labels; a tab takes a group of arguments but no
    // record.
    frct.place(1, 10, 10, 200, 100)
        .place(1, 20, 40, 40, 16)
        .place(1, 20, 40, 40, 16)
        .place(1, 10, 120, 40, 16);
    FormBuildArgs args;
    args.tag(49).procedure(1).tag(49).procedure(2);
    ASSERT_TRUE(build(form, &frct, args));
    ASSERT_NE(tabSet, nullptr);
    EXPECT_EQ(tabSet->tabs, (std::vector<std::pair<int16_t, QString>>{{1, "One"}, {2, "Two"}}));
    EXPECT_EQ(tabSet->onTab, (std::vector<std::pair<int16_t, int16_t>>{{1, 31}, {2, 32}}));
    EXPECT_EQ(tabSet->ended, 1);
    EXPECT_EQ(ids(), (std::vector<int16_t>{30, 31, 32, 33}));
    EXPECT_EQ(obj(33)->rect(), QRectF(10, 120, 40, 16));

    // Tabs whose groups do not match are left out; the rest of the form is built.
    FormMgrDeleteAllObjs(fm.get());
    // The old set went with the deleted objects. Clearing the pointer also lets the check below
    // prove that a new one was made.
    tabSet = nullptr;
    Bytes form2;
    form2.w(47).w(30).w(0).w(0);
    form2.w(49).w(1).w(2).t("One").t("").t("");
    form2.w(49).w(2).w(2).t("Two").t("").t("");
    form2.w(48);
    // No arguments are passed, so each of the two tab items raises an alert and adds nothing. The
    // build still succeeds and the set is still closed.
    ASSERT_TRUE(build(form2, &frct));
    EXPECT_EQ(alerts.shown.size(), 2);
    ASSERT_NE(tabSet, nullptr);
    EXPECT_TRUE(tabSet->tabs.empty());
    EXPECT_EQ(tabSet->ended, 1);
}

TEST_F(FormBuildLoopTest, ColoursFollowTheBackgroundUnderTheObject) {
    Bytes form;
    form.w(12).w(40).w(-1);      // a background border
    form.w(5).w(41).t("On it");  // asks the background for its erase colour
    form.w(5).w(42).t("Off it"); // plain
    form.w(20).w(43);            // a list over the background: use 2
    form.w(10).w(44).t("Label"); // the label colour: use 1 away from a background
    Bytes frct;
    // The border covers 0 to 100 both ways. Objects 41 and 43 lie inside it, and 42 and 44 start
    // at 200, clear of it.
    frct.place(1, 0, 0, 100, 100)
        .place(1, 10, 10, 40, 20)
        .place(1, 200, 10, 40, 20)
        .place(1, 10, 40, 40, 40)
        .place(1, 200, 60, 40, 20);
    FormBuildArgs args;
    // The third of the four words, 0x00FF00, is the colour expected below as the erase colour of
    // the border and of the button on it.
    args.tag(12).word(0xFF0000).word(0).word(0x00FF00).word(1);
    // The word after the binder ends up as the list's style.
    args.tag(20).binder(FODataBinder::dataBinderWithDataSize(4, QStringLiteral("row"))).word(0x12);
    ASSERT_TRUE(build(form, &frct, args));
    const FOColor& bk = obj(40)->color();
    EXPECT_EQ(bk.use, 3);
    // The lookup goes by place: a rectangle within the border finds it, and one starting at 200
    // finds nothing.
    EXPECT_EQ(FormWinGetBkgndObj(fm.get(), QRectF(10, 10, 5, 5)).get(), obj(40));
    EXPECT_EQ(FormWinGetBkgndObj(fm.get(), QRectF(200, 10, 5, 5)), nullptr);

    const FOColor& on = obj(41)->color();
    EXPECT_EQ(on.use, 3);
    // The background's own erase colour, in a number of its own: each object releases what it holds.
    EXPECT_NE(on.bkID, bk.bkID);
    EXPECT_EQ(CQ_colorWithPeloraColor(on.bkID), CQ_colorWithPeloraColor(bk.bkID));
    EXPECT_EQ(CQ_colorWithPeloraColor(on.bkID), QColor(0x00FF00));
    // The button refers to its background without owning it, so the reference has to be locked
    // before it can be compared.
    EXPECT_EQ(on.hBkgndObj.lock().get(), obj(40));
    EXPECT_EQ(obj(42)->color().use, 1);
    EXPECT_EQ(obj(43)->color().use, 2);
    EXPECT_EQ(obj(43)->style(), 0x12u);
    EXPECT_EQ(obj(44)->color().use, 1);
}

TEST_F(FormBuildLoopTest, TheWindowItemMakesTheWindowAndEditableViewsFormTheKeyLoop) {
    FakeWindow win(host);
    Bytes form;
    // Items 46 and 87 only fill in the request; the window is made from it at item 1, which also
    // gives the title.
    form.w(46);
    form.w(87).t("Dialog");
    form.w(1).t("Sampler");
    form.w(2).w(6).w(3).w(30);
    form.w(10).w(7).t("Label");
    form.w(2).w(8).w(3).w(30);
    Bytes frct;
    frct.place(1, 10, 10, 100, 20).place(1, 10, 40, 100, 20).place(1, 10, 70, 100, 20);
    FormBuildArgs args;
    auto binder = FODataBinder::dataBinderWithDataSize(4, QStringLiteral("text"));
    args.tag(3).binder(binder).tag(3).binder(binder);
    nextAnswers = {};
    ASSERT_TRUE(build(form, &frct, args, &win));
    EXPECT_TRUE(win.request.zoomable);
    EXPECT_EQ(win.request.nibName, QStringLiteral("Dialog"));
    EXPECT_EQ(win.request.windowID, 77);
    EXPECT_EQ(win.title, QStringLiteral("Sampler"));
    EXPECT_EQ(FormMgrGetWindow(fm.get()), &win.platform);
    // A loop in form order, closed back to the first view.
    QObject* first = obj(6)->viewer();
    // The first view in form order receives the keys when the window opens. The label's view is a
    // link of the chain too: 6 leads to 7, 7 to 8, and 8 back to 6.
    EXPECT_EQ(host.initialResponder.value(&win.platform), first);
    EXPECT_EQ(host.nextKeyView.value(first), obj(7)->viewer());
    EXPECT_EQ(host.nextKeyView.value(obj(7)->viewer()), obj(8)->viewer());
    EXPECT_EQ(host.nextKeyView.value(obj(8)->viewer()), first);

    // Without a window the window item is a fault of the form.
    FormMgrDeleteAllObjs(fm.get());
    // The same form and arguments as before, so the missing window is the only difference.
    EXPECT_FALSE(build(form, &frct, args));
    EXPECT_EQ(alerts.shown.size(), 1);
}

// Each case is a small form that has to be refused with an alert while the program goes on to the
// next case.
TEST_F(FormBuildLoopTest, ResourceFaultsFailTheBuild) {
    struct Case {
        const char* what;
        Bytes form;
        Bytes frct;
    };
    std::vector<Case> cases;
    {
        Case c{"negative width", {}, {}};
        c.form.w(10).w(1).t("A");
        // A negative left or top is an offset from the previous object, but a negative width has
        // no such meaning and fails the build.
        c.frct.place(1, 1, 1, -5, 10);
        cases.push_back(c);
    }
    {
        Case c{"item 59", {}, {}};
        c.form.w(59);
        cases.push_back(c);
    }
    {
        Case c{"second open tab set", {}, {}};
        // The second set is opened before an item 48 has closed the first.
        c.form.w(47).w(1).w(0).w(0).w(47).w(2).w(0).w(0);
        c.frct.place(1, 1, 1, 10, 10).place(1, 1, 1, 10, 10);
        cases.push_back(c);
    }
    {
        Case c{"tab outside a tab set", {}, {}};
        c.form.w(49).w(1).w(0).t("").t("").t("");
        cases.push_back(c);
    }
    {
        Case c{"missing pick list", {}, {}};
        c.form.w(8).w(1).w(31999);
        c.frct.place(1, 1, 1, 10, 10);
        cases.push_back(c);
    }
    {
        Case c{"list bound to a field of 6 bytes", {}, {}};
        // The sampler's arguments give this same item a field of 2 bytes, and that build succeeds.
        c.form.w(35).w(1).w(32010);
        c.frct.place(1, 1, 1, 10, 10);
        cases.push_back(c);
    }
    {
        Case c{"window setting without a window", {}, {}};
        c.form.w(38).w(0);
        cases.push_back(c);
    }
    for (Case& c : cases) {
        // Alerts and objects of the case before are cleared, so the count below belongs to this
        // case alone.
        alerts.shown.clear();
        FormMgrDeleteAllObjs(fm.get());
        FormBuildArgs args;
        args.tag(49).procedure(0).tag(8).binder(FODataBinder::dataBinderWithDataSize(4, "p"));
        args.tag(35).binder(FODataBinder::dataBinderWithDataSize(6, "amount"));
        // A case without position records passes null, so it runs as a form placed by the layout
        // manager.
        EXPECT_FALSE(build(c.form, c.frct.b.empty() ? nullptr : &c.frct, args)) << c.what;
        // At least one, because a single fault may be reported more than once on its way out.
        EXPECT_GE(alerts.shown.size(), 1) << c.what;
    }
}

TEST_F(FormBuildLoopTest, NestedFormBuildsIntoTheSameManager) {
    FakeWindow win(host);
    Bytes form;
    form.w(1).t("Outer");
    form.w(10).w(90).t("Outer label");
    // Item 57 builds another form at this point. Its two words name the form and its position set,
    // and its own arguments come as a nested group.
    form.w(57);
    form.w(10).w(91).t("After");
    Bytes frct;
    // Two records for the two outer labels are enough, since the nested form brings its own
    // position set.
    frct.place(1, 1, 1, 10, 10).place(1, 1, 300, 10, 10);
    // The example form: its edit field, pick list and tab.
    FormBuildArgs nested;
    nested.tag(3).binder(FODataBinder::dataBinderWithDataSize(4, "name"));
    nested.tag(8).binder(FODataBinder::dataBinderWithDataSize(4, "choice")).tag(49).procedure(0);
    FormBuildArgs args;
    args.tag(57).word(32001).word(32001).args(nested);
    ASSERT_TRUE(build(form, &frct, args, &win));
    EXPECT_TRUE(alerts.shown.isEmpty());
    // The six nested objects stand between the outer labels, in the place of item 57. The number
    // -1 appears twice, so a number need not be unique in a manager.
    EXPECT_EQ(ids(), (std::vector<int16_t>{90, -1, 6, 7, 8, -1, 1, 91}));
    EXPECT_EQ(win.title, QStringLiteral("Outer")); // the window is made once
    EXPECT_TRUE(obj(7)->isHidden());
    EXPECT_EQ(obj(6)->rect(), QRectF(78, 10, 120, 20));
    // The key-view loop runs through the nested form's views and back out.
    EXPECT_EQ(host.nextKeyView.value(obj(90)->viewer()), FormMgrGetObj(fm.get(), -1)->viewer());
    EXPECT_EQ(host.nextKeyView.value(obj(1)->viewer()), obj(91)->viewer());
    EXPECT_EQ(host.nextKeyView.value(obj(91)->viewer()), obj(90)->viewer());
}

TEST(FormBuildResourceTest, MissingFormOrPositionSetIsReported) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    FormMgr fm;
    FormBuildArgs args;
    // The first call names a form that does not exist; the second names an existing form with a
    // missing position set. Each gives false and one alert.
    EXPECT_FALSE(BuildFormFromResource(nullptr, &fm, 31998, 0, nullptr, 0, 0, args));
    EXPECT_FALSE(BuildFormFromResource(nullptr, &fm, 32001, 31997, nullptr, 0, 0, args));
    EXPECT_EQ(alerts.shown.size(), 2);
}

namespace {

std::vector<uint8_t> resourceBytes(const char (&type)[5], int16_t id) {
    // A type is four characters and a closing zero, hence the array of five. A missing resource
    // gives an empty vector, which the callers' size checks turn into a failure rather than a read
    // past the end.
    const Resource r(CarbonResourceMgr::fourCC(type), id);
    return r.Exists() ? std::vector<uint8_t>(r.GetBase(), r.GetBase() + r.GetSize()) : std::vector<uint8_t>();
}

// The arguments of the sampler's data-bearing items, in form order.
FormBuildArgs samplerArgs(std::shared_ptr<PickList> list) {
    auto b = [](int16_t size = 4) { return FODataBinder::dataBinderWithDataSize(size, QStringLiteral("f")); };
    // The groups must stand in the order in which the sampler's items read them; moving one makes
    // its tag meet the wrong item and stops the build.
    FormBuildArgs a;
    a.tag(12).word(0xE0E8F0).word(0).word(0x203040).word(1);
    a.tag(3).binder(b()).tag(9).binder(b());
    a.tag(6).binder(b()).tag(6).binder(b()).tag(29).binder(b());
    a.tag(24).binder(b()).tag(24).binder(b()).tag(30).binder(b());
    a.tag(8).binder(b()).tag(70).binder(b()).tag(34).binder(b()).tag(8).binder(b());
    a.tag(32).binder(b()).pickList(list);
    // Item 35 gets a field of 2 bytes here instead of the usual 4.
    a.tag(35).binder(b(2)).tag(37).binder(b()).tag(20).binder(b()).word(0x47);
    a.tag(9).word(40).procedure(1).procedure(2);
    a.tag(21).binder(b()).word(2).word(0).tag(76).binder(b()).tag(77).binder(b()).tag(54).binder(b());
    a.tag(49).procedure(3).tag(49).procedure(4);
    a.tag(58).subFormData(5).procedure(6);
    a.tag(50).procedure(7).word(12).criteria(8).word(1).word(1).word(0);
    // The nested form 32011 reads its one check from a group of its own, so nothing of it mixes
    // with the outer groups.
    a.tag(57).word(32011).word(32011).args(FormBuildArgs().tag(6).binder(b()));
    return a;
}

} // namespace

TEST_F(FormBuildLoopTest, SamplerCompilesByteExact) {
    const std::vector<uint8_t> form = resourceBytes("FORM", 32010);
    // The window settings, the window, the background border, then a 4-character label in 8 bytes.
    std::vector<uint8_t> start = {0, 46, 0, 85, 0, 87};
    for (const char* t : {"DocumentWindow", "TFWindowController"}) {
        start.insert(start.end(), t, t + std::strlen(t) + 1);
        // Texts are padded as in Bytes: the 6 bytes before it and "DocumentWindow" with its zero
        // make 21, so one more zero brings the next word to 22.
        if (start.size() & 1)
            start.push_back(0);
        // Item 88 stands between the two names, so it is added after the first one only.
        if (t[0] == 'D')
            start.insert(start.end(), {0, 88});
    }
    start.insert(start.end(), {0, 1, 'S', 'a', 'm', 'p', 'l', 'e', 'r', 0});
    start.insert(start.end(), {0, 12, 0, 2, 0xFF, 0xFF, 0, 18, 0, 1});
    start.insert(start.end(), {0, 10, 0, 3, 'N', 'a', 'm', 'e', 0, 0});
    // Fatal, because the comparison below copies as many bytes from the form as start holds.
    ASSERT_GE(form.size(), start.size());
    EXPECT_EQ(std::vector<uint8_t>(form.begin(), form.begin() + std::ptrdiff_t(start.size())), start);
    EXPECT_EQ(form[form.size() - 2], 0);
    EXPECT_EQ(form[form.size() - 1], 0);
    // One position record per object or tab-set item.
    EXPECT_EQ(resourceBytes("FRCT", 32010).size(), 10u * 51);
}

TEST_F(FormBuildLoopTest, SamplerBuildsEveryItemKind) {
    FakeWindow win(host);
    auto list = std::make_shared<PickList>();
    list->AddItem(1, QStringLiteral("Apple"));
    std::vector<int16_t> kinds;
    for (int16_t kind = 0; kind < kFormObjKindCount; ++kind) {
        // Setting an empty creator returns the one in use, which the wrapper below then calls. The
        // fixture's own creators are wrapped as well, so tabSet is still filled in.
        const FormObjCreator inner = SetFormObjCreator(kind, {});
        SetFormObjCreator(kind, [&kinds, kind, inner](const FormObjInit& init, const FormObjParams& p) {
            kinds.push_back(kind);
            return inner(init, p);
        });
    }
    FormBuildArgs args = samplerArgs(list);
    // Unlike build, this reads both resources by number, so the compiled form and its position set
    // are tested together.
    ASSERT_TRUE(BuildFormFromResource(&win, fm.get(), 32010, 32010, nullptr, 0, 0, args));
    // Each alert is printed with its text, which tells more about a failed build than a count
    // would.
    for (const AlertRequest& shown : alerts.shown)
        ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
    // The build has used up every group, so samplerArgs holds none that an item failed to read.
    EXPECT_TRUE(args.atEnd());
    EXPECT_EQ(win.positionSet, 32010);
    EXPECT_EQ(win.title, QStringLiteral("Sampler"));
    EXPECT_TRUE(win.request.zoomable);
    EXPECT_TRUE(win.request.notResizable);
    EXPECT_EQ(win.request.nibName, QStringLiteral("DocumentWindow"));
    EXPECT_EQ(win.request.controllerClass, QStringLiteral("TFWindowController"));

    // Every object kind is made; the nested form's two objects come with the rest.
    for (int16_t kind = 0; kind < kFormObjKindCount; ++kind)
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
    EXPECT_EQ(fm->state->objInfos().size(), 51u + 2);
    ASSERT_NE(obj(121), nullptr);

    // The rectangles of the position set, the rules applied.
    EXPECT_EQ(obj(2)->rect(), QRectF(0, 0, 600, 40));
    // The label ends at 10 + 60 = 70 and the field starts 8 further on, at 78; the field ends at
    // 238 and the button starts at 246.
    EXPECT_EQ(obj(3)->rect(), QRectF(10, 11, 60, 17));
    EXPECT_EQ(obj(4)->rect(), QRectF(78, 8, 160, 22));
    EXPECT_EQ(obj(5)->rect(), QRectF(246, 8, 80, 20));      // the standard button height
    EXPECT_EQ(obj(2025)->rect(), QRectF(420, 500, 24, 24)); // keeps its own height
    EXPECT_EQ(obj(44)->rect(), QRectF(74, 550, 60, 20));
    EXPECT_EQ(obj(45)->rect(), QRectF(141, 550, 60, 20)); // 3 more after the button that asks for it
    EXPECT_EQ(obj(51)->rect(), QRectF(518, 580, 70, 20)); // bottom-aligned with Cancel
    EXPECT_EQ(fm->defaultBtnID, 51);
    EXPECT_EQ(fm->cancelBtnID, 52);
    ASSERT_NE(obj(-1), nullptr); // the kind-71 label
    EXPECT_EQ(obj(-1)->style(), 0x100u);

    // Objects over the background border take their colours from it.
    EXPECT_EQ(obj(4)->color().use, 2);
    EXPECT_EQ(obj(5)->color().use, 3);
    // 0x203040 is the third word of the border's group in samplerArgs.
    EXPECT_EQ(CQ_colorWithPeloraColor(obj(5)->color().bkID), QColor(0x203040));
    // A label under the inverted background colours holds copies of the border's numbers.
    EXPECT_EQ(obj(3)->color().use, 3);
    EXPECT_NE(obj(3)->color().fgID, obj(2)->color().bkID);
    EXPECT_EQ(CQ_colorWithPeloraColor(obj(3)->color().fgID), QColor(0x203040));
    // Settings: the label style of the kind-71 label, the pop-ups' drop button, the tabs.
    ASSERT_NE(tabSet, nullptr);
    EXPECT_EQ(tabSet->onTab, (std::vector<std::pair<int16_t, int16_t>>{{1, 34}, {2, 35}}));
    // The word given with item 20 in samplerArgs.
    EXPECT_EQ(obj(27)->style(), 0x47u);
    EXPECT_EQ(obj(31)->style(), 37u + 0x3000);
    EXPECT_EQ(fm->helpOffset, 5);
}

TEST_F(FormBuildLoopTest, SpecialObjectsOfKnownFormsAndSmallControls) {
    std::map<int16_t, bool> expanding;
    const FormObjCreator inner = SetFormObjCreator(kFOEdit, {});
    SetFormObjCreator(kFOEdit, [&](const FormObjInit& init, const FormObjParams& p) {
        // Whether a field grows is seen only in its creation parameters, so the creator is wrapped
        // to note it by object number before the real one runs.
        expanding[init.id] = std::get<FOEditParams>(p).verticallyExpanding;
        return inner(init, p);
    });
    auto binder = [] { return FODataBinder::dataBinderWithDataSize(4, QStringLiteral("f")); };
    Bytes form;
    form.w(2).w(905).w(3).w(30);
    form.w(2).w(906).w(3).w(30);
    form.w(6).w(10).t("Big");
    form.w(82).w(11).t("Small");
    form.w(83).w(12).w(1).t("Small radio");
    form.w(86).w(13).t("Small button");
    Bytes frct;
    for (int k = 0; k < 6; ++k)
        frct.place(1, 1, 1 + 30 * k, 100, 20);
    FormBuildArgs args;
    args.tag(3).binder(binder()).tag(3).binder(binder()).tag(6).binder(binder()).tag(6).binder(binder());
    args.tag(24).binder(binder());
    // The form number matters here: the rule goes by form and object together, so this build
    // passes 900 instead of the usual 700.
    ASSERT_TRUE(build(form, &frct, args, nullptr, 900));
    // Two fields of the form 900 grow with it.
    EXPECT_TRUE(expanding[905]);
    EXPECT_FALSE(expanding[906]);
    // The small controls get the small system font.
    EXPECT_EQ(obj(10)->count(kObjSetFont), 0);
    for (int16_t id : {11, 12, 13})
        EXPECT_EQ(obj(id)->count(kObjSetFont), 1) << id;
}
