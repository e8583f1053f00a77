// The simple controls and the drawn objects on the recording viewer: what each writes into the caller's
// record and the exact notices it sends, sizes, alignment, the scroll bar's arithmetic, pictures and the
// mark's states.

#include "FakeControlViewer.h"
#include "FormTestSupport.h"

#include "controls/FODrawn.h"
#include "controls/FOSimple.h"
#include "core/base/ErrorHandler.h"
#include "core/base/SystemMetrics.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawText.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// Stands for the caller's record. The three flags give a check box each integer size it can write,
// group is shared by radio buttons, mark belongs to the FOClr tests, and text is a type a check
// box must refuse.
struct Flags {
    int8_t byteFlag = 0;
    int16_t shortFlag = 0;
    int32_t longFlag = 0;
    int16_t group = 0;
    uint8_t mark = 0;
    QString text;
};

// One notice as the owner's procedure receives it, without the last argument. The defaulted
// comparison lets a whole trace be checked at once, order included.
struct Sent {
    int16_t message;
    FormWord d1, d2;
    bool operator==(const Sent&) const = default;
};
// Lets a failed comparison print its notices readably, for example {5,7,1}.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << "{" << s.message << "," << s.d1 << "," << s.d2 << "}";
}
using Trace = std::vector<Sent>;

// Objects made from init() report into sent, write into flags through bind(), and draw on viewers
// that the factory keeps. A test usually makes an object, clears sent to drop what the making
// caused, acts, and then compares the record, the viewer and the trace.
class SimpleControlsTest : public ::testing::Test {
protected:
    SimpleControlsTest() { InitFormEngineOnce(); }

    FormObjInit init(int16_t id, uint32_t style, const QRectF& rect,
                     std::shared_ptr<FODataBinder> binder = {}) {
        FormObjInit i;
        i.id = id;
        i.style = style;
        i.rect = rect;
        i.dataBinder = std::move(binder);
        // The procedure captures the fixture, so the objects must not be used after it. Message 5
        // gets commandAnswer, which lets a test refuse a command; the other messages get 0.
        i.proc = [this](FormObj*, int16_t message, FormWord d1, FormWord d2, FormWord) -> FormWord {
            // Colour questions and key previews are not part of the traces.
            if (message == 2 || message >= 17)
                return 0;
            sent.push_back({message, d1, d2});
            return message == 5 ? commandAnswer : 0;
        };
        return i;
    }
    // With storage false the binder still knows the field's type but has no record behind it,
    // which is how the tests make an object with nowhere to write.
    template <class M>
    std::shared_ptr<FODataBinder> bind(M Flags::*member, bool storage = true) {
        return FODataBinder::dataBinderWithData(member, QStringLiteral("f"), 0,
                                                storage ? FormDataRef::of(&flags) : FormDataRef());
    }
    // Gives the viewer made last, so making another object changes the answer. A test that needs
    // an earlier viewer must keep a reference to it. At least one viewer must have been made.
    FakeControlViewer& viewer() { return *factory.made.back(); }

    Flags flags;
    Trace sent;
    FormWord commandAnswer = 0;
    FakeControlViewerFactory factory;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
};

TEST_F(SimpleControlsTest, CheckBoxesWriteTheirFlagByItsSizeAndReportChangesOnlyWhenItChanged) {
    struct Case {
        const char* what;
        // A function, so that each case makes its binder inside the loop, after flags has been
        // reset.
        std::function<std::shared_ptr<FODataBinder>()> binder;
        int32_t stored;
        bool check;
        int32_t expectStored; // read back through the binder, -1 without storage
        Trace expect;
    };
    // Here 9 says the data changed and 5 is the command, with the new state as its second value; 7
    // is the box's id. The 1-byte flag is compared exactly, so going from 2 to 1 is a change and
    // sends 9. The 2-byte flag holding 2 already counts as on, so it keeps its 2 and only 5 is
    // sent.
    const std::vector<Case> cases = {
        {"1-byte flag holding 2 set to 1 is rewritten",
         [&] { return bind(&Flags::byteFlag); },
         2,
         true,
         1,
         {{9, 7, 0}, {5, 7, 1}}},
        {"2-byte flag holding 2 set to 1 is left",
         [&] { return bind(&Flags::shortFlag); },
         2,
         true,
         2,
         {{5, 7, 1}}},
        {"4-byte flag holding 5 cleared",
         [&] { return bind(&Flags::longFlag); },
         5,
         false,
         0,
         {{9, 7, 0}, {5, 7, 0}}},
        {"1-byte flag already 0", [&] { return bind(&Flags::byteFlag); }, 0, false, 0, {{5, 7, 0}}},
        {"no storage always changes",
         [&] { return bind(&Flags::byteFlag, false); },
         0,
         false,
         -1,
         {{9, 7, 0}, {5, 7, 0}}},
    };
    for (const Case& c : cases) {
        flags = {};
        // The starting value goes into all three sizes, so whichever field the case binds begins
        // with it.
        flags.byteFlag = int8_t(c.stored);
        flags.shortFlag = int16_t(c.stored);
        flags.longFlag = c.stored;
        auto binder = c.binder();
        auto box = FOCheckBox::make(init(7, 0x4, {10, 10, 120, 16}, binder), {QStringLiteral("Taxable")});
        EXPECT_EQ(viewer().value_, c.stored != 0 ? 1 : 0) << c.what; // refreshed from the data when made
        EXPECT_EQ(factory.requests.back().controlType, kControlCheckBox);
        EXPECT_EQ(viewer().frame_, QRectF(10, 10, 120, 20)) << c.what; // the fudge of 4
        // Leaves out whatever was sent while the box was made, so the trace holds setCheck alone.
        sent.clear();
        box->setCheck(c.check);
        EXPECT_EQ(sent, c.expect) << c.what;
        EXPECT_EQ(viewer().value_, c.check ? 1 : 0) << c.what;
        // The binder hands back a 32-bit integer whatever the size of the field; without storage
        // it hands back nothing, which is turned into -1 here.
        const std::optional<FormFieldValue> back = binder->value();
        EXPECT_EQ(back ? std::get<int32_t>(*back) : -1, c.expectStored) << c.what;
    }
    // Without storage the second change reports 9 again.
    sent.clear();
    auto loose = FOCheckBox::make(init(7, 0x4, {0, 0, 80, 16}, bind(&Flags::byteFlag, false)), {});
    // With no stored value to compare against, setting the same state twice counts as two changes.
    loose->setCheck(true);
    loose->setCheck(true);
    EXPECT_EQ(sent, (Trace{{9, 7, 0}, {5, 7, 1}, {9, 7, 0}, {5, 7, 1}}));
}

TEST_F(SimpleControlsTest, CheckBoxMessagesToggleRefreshAndReport) {
    flags.byteFlag = 1;
    auto box =
        FOCheckBox::make(init(8, 0x4, {0, 0, 80, 16}, bind(&Flags::byteFlag)), {QStringLiteral("Print")});
    box->show();
    EXPECT_TRUE(box->isAcceleratable());
    sent.clear();
    // The flag goes from 1 to 0: first 9 for the change, then 5 with the new state 0.
    box->doAccelerator(0); // message 5 toggles
    EXPECT_EQ(flags.byteFlag, 0);
    EXPECT_EQ(sent, (Trace{{9, 8, 0}, {5, 8, 0}}));
    flags.byteFlag = 1; // changed behind the box's back: refresh and undo show it
    box->refresh();
    EXPECT_EQ(viewer().value_, 1);
    sent.clear();
    // No 9 is sent and the flag is not toggled: the viewer already shows 1, the same as the
    // record, and that 1 goes out with the command. The exit on the next line passes its key, 9,
    // as the second value of message 15.
    box->click(nullptr); // a click reports the shown state
    box->exit(true, 9);
    EXPECT_EQ(sent, (Trace{{5, 8, 1}, {15, 8, 9}}));
    // The control's action goes through the button procedure: 0 asks for the focus, then the check.
    viewer().value_ = 0;
    sent.clear();
    // The state is taken from the viewer, as after a press by the user. The record held 1 and the
    // viewer was set to 0, so the flag is written, and the focus request 0 comes before both
    // notices.
    box->action();
    EXPECT_EQ(sent, (Trace{{0, 8, 0}, {9, 8, 0}, {5, 8, 0}}));
    EXPECT_EQ(flags.byteFlag, 0);
}

TEST_F(SimpleControlsTest, RadioButtonsSetTheGroupsFieldToTheirValue) {
    flags.group = 2;
    // Both buttons are bound to the same field, and each is on when the field equals its own
    // value; with 2 stored, Two starts on and Three off.
    auto two =
        FORadioBtn::make(init(21, 0x2, {0, 0, 80, 16}, bind(&Flags::group)), {QStringLiteral("Two"), 2});
    // Must be taken before Three is made, because viewer() then moves on to the new button.
    FakeControlViewer& twoView = viewer();
    auto three =
        FORadioBtn::make(init(22, 0x2, {0, 20, 80, 16}, bind(&Flags::group)), {QStringLiteral("Three"), 3});
    EXPECT_EQ(factory.requests.back().controlType, kControlRadioButton);
    EXPECT_TRUE(three->isRadioButton());
    EXPECT_EQ(twoView.value_, 1);
    EXPECT_EQ(viewer().value_, 0);
    sent.clear();
    two->selectButton(); // already the group's value: only the command
    three->selectButton();
    // Selecting Two changes nothing in the record, so there is no 9 for id 21. Three writes its 3
    // and sends both notices.
    EXPECT_EQ(sent, (Trace{{5, 21, 2}, {9, 22, 0}, {5, 22, 3}}));
    EXPECT_EQ(flags.group, 3);
    EXPECT_EQ(viewer().value_, 1);
    // Two looks at the shared field again, finds 3 instead of its own 2, and goes off.
    two->refresh();
    EXPECT_EQ(twoView.value_, 0);

    // Without storage the button still switches on and reports a change.
    auto loose = FORadioBtn::make(init(23, 0x2, {}, bind(&Flags::group, false)), {QString(), 4});
    EXPECT_EQ(viewer().value_, 0);
    sent.clear();
    loose->selectButton();
    EXPECT_EQ(viewer().value_, 1);
    EXPECT_EQ(sent, (Trace{{9, 23, 0}, {5, 23, 4}}));
}

TEST_F(SimpleControlsTest, AFlagOfAnotherSizeIsAnInternalErrorThatStops) {
    // The internal error would end the process. The hook throws the status instead, so the end of
    // the process arrives as an int that EXPECT_THROW can catch.
    const ProcessEndHook previous = SetProcessEndHook([](ProcessEnd, int status) { throw status; });
    auto text =
        FODataBinder::dataBinderWithData(&Flags::text, QStringLiteral("text"), 10, FormDataRef::of(&flags));
    // A string field is none of the integer sizes a check box can write, and the error comes
    // already while the box is being made.
    EXPECT_THROW(FOCheckBox::make(init(9, 0x4, {}, text), {}), int);
    // The hook is shared by the whole process; left in place, it would turn a later process end
    // into an exception too.
    SetProcessEndHook(previous);
}

TEST_F(SimpleControlsTest, PreferredSizesOfButtonsLabelsAndBoxes) {
    const SystemMetrics& metrics = *SystemMetrics::sharedInstance();
    const std::optional<QFont> system = CQ_fontWithPeloraID(CQ_GetNormalSystemFont());
    double width = 0, height = 0;

    auto shortButton = FOButton::make(init(51, 0x1, {0, 0, 60, 20}), {QStringLiteral("OK")});
    ASSERT_TRUE(shortButton->preferredSize(&width, &height, false));
    // A short title gets a fixed width of 69, whereas the long title below gets its text width
    // plus the two end caps.
    EXPECT_EQ(width, 69);
    EXPECT_EQ(height, metrics.pushButtonHeight());
    const QString longTitle = QStringLiteral("Save and send the statement now");
    auto longButton = FOButton::make(init(52, 0x1, {0, 0, 60, 20}), {longTitle});
    longButton->preferredSize(&width, &height, false);
    EXPECT_EQ(width,
              CQ_StringExtent(longTitle, system, std::nullopt).width() + 2 * metrics.pushButtonEndCapWidth());
    EXPECT_EQ(longButton->borders(), QRectF(2, 4, 0, 0));

    auto box = FOCheckBox::make(init(7, 0x4, {}, bind(&Flags::byteFlag)), {QStringLiteral("Taxable")});
    box->preferredSize(&width, &height, false);
    const QSizeF boxText = CQ_StringExtent(QStringLiteral("Taxable"), system, std::nullopt);
    // The width is the box, the text and 4 more; the height gets the same 4 that turned a 16-high
    // frame into 20 in the first test.
    EXPECT_EQ(width, metrics.checkBoxWidth() + boxText.width() + 4);
    EXPECT_EQ(height, boxText.height() + 4);

    // An empty label asks for no room at all, even though a width of 40 is passed in.
    auto empty = FOLabel::make(init(60, 0, {0, 0, 50, 16}), {QString(), 0});
    width = 40;
    ASSERT_TRUE(empty->preferredSize(&width, &height, true));
    EXPECT_EQ(QSizeF(width, height), QSizeF(0, 0));
    auto label = FOLabel::make(init(61, 0, {0, 0, 50, 16}), {QStringLiteral("Customer"), 0});
    const QSizeF labelText =
        CQ_StringExtent(QStringLiteral("Customer"), CQ_fontWithPeloraID(label->hFont()), std::nullopt);
    // The width is both input and output. With true as the last argument the 40 passed in is kept
    // and the height is worked out; with false, below, it is replaced by the width of the text.
    width = 40;
    label->preferredSize(&width, &height, true);
    EXPECT_EQ(QSizeF(width, height), QSizeF(40, labelText.height()));
    width = 0;
    label->preferredSize(&width, &height, false);
    EXPECT_EQ(width, labelText.width());
}

TEST_F(SimpleControlsTest, LabelsAlignByStyleTakeTheirColoursAndAnswerTheirAccelerator) {
    // 0x100 means right and 0x200 centred. With both bits set, as in 0x300, right wins.
    const std::pair<uint32_t, Qt::Alignment> cases[] = {
        {0x0, Qt::AlignLeft}, {0x100, Qt::AlignRight}, {0x200, Qt::AlignHCenter}, {0x300, Qt::AlignRight}};
    for (const auto& [style, alignment] : cases) {
        auto label = FOLabel::make(init(62, style, {0, 0, 80, 16}), {QStringLiteral("Memo"), 0});
        EXPECT_EQ(viewer().alignment_, alignment) << style;
        EXPECT_EQ(factory.requests.back().controlType, kControlStaticText);
        EXPECT_FALSE(viewer().background_) << "only colours of its own fill the background";
    }
    FormObjInit own = init(63, 0, {0, 0, 80, 16});
    own.color = FOColor{{}, 3, -1, -1};
    auto coloured = FOLabel::make(own, {QStringLiteral("Memo"), 0});
    EXPECT_TRUE(viewer().background_);

    auto label = FOLabel::make(init(64, 0, {0, 0, 80, 16}), {QStringLiteral("Memo"), 0});
    // The label answers an accelerator only while it is shown: 'm' finds the M of "Memo" here, and
    // after hide() the 'n' of "Notes" gives 0. The lower-case key matches the capital in the
    // title.
    label->show();
    EXPECT_EQ(label->accelerator('m'), StringToAccelerator(QStringLiteral("M")));
    label->setTitle(QStringLiteral("Notes"));
    EXPECT_EQ(label->title(), QStringLiteral("Notes"));
    EXPECT_EQ(viewer().stringValue_, QStringLiteral("Notes"));
    label->hide();
    EXPECT_EQ(label->accelerator('n'), 0);
    EXPECT_FALSE(label->select(1, 2));
}

TEST_F(SimpleControlsTest, ScrollBarsKeepTheirPositionInTheListsUnits) {
    // The bar has its own procedure and so bypasses sent; message and position are collected here
    // instead.
    std::vector<std::pair<int16_t, FormWord>> actions;
    int refCon = 0;
    // The address of refCon is what counts: it has to come back as the last argument of each call.
    auto bar = FOScrollBar::make(
        nullptr,
        [&](FormObj*, int16_t message, FormWord position, FormWord ref) -> FormWord {
            actions.push_back({message, position});
            EXPECT_EQ(ref, reinterpret_cast<FormWord>(&refCon));
            return 0;
        },
        &refCon, 0, FOScrollBar::kSmall);
    EXPECT_EQ(factory.requests.back().controlType, kControlScroller);
    EXPECT_EQ(factory.requests.back().rect, QRectF(0, 0, 100, 10));
    EXPECT_EQ(factory.requests.back().createParm, FOScrollBar::kSmall);

    // With a maximum of 0 there is nothing to divide a position by, so the bar is disabled and
    // stays at 0.
    bar->setScrollMaximum(0, 10);
    EXPECT_FALSE(viewer().enabled_);
    EXPECT_EQ(viewer().doubleValue_, 0);
    bar->setScrollPosition(5); // nothing to scroll: stays at 0
    EXPECT_EQ(bar->scrollPosition(), 0);

    // The viewer works in fractions while the caller works in lines. The knob is the page over the
    // whole length, 10 / (40 + 10) = 0.2, and a position of 30 becomes 30 / 40 = 0.75.
    bar->setScrollMaximum(40, 10);
    EXPECT_TRUE(viewer().enabled_);
    EXPECT_DOUBLE_EQ(viewer().knob_, 0.2);
    bar->setScrollPosition(30);
    EXPECT_DOUBLE_EQ(viewer().doubleValue_, 0.75);
    EXPECT_EQ(bar->scrollPosition(), 30);
    viewer().doubleValue_ = 0.333; // dragged: truncated toward zero
    EXPECT_EQ(bar->scrollPosition(), 13);

    for (ScrollerPart part : {ScrollerPart::PageBack, ScrollerPart::Knob, ScrollerPart::PageForward,
                              ScrollerPart::LineBack, ScrollerPart::LineForward, ScrollerPart::KnobSlot})
        bar->action(part);
    // Six parts give five notices, because a press in the knob slot sends nothing. Of the others,
    // only the knob carries a position, the 13 from the drag above; paging and line steps send 0
    // and leave the moving to the owner.
    EXPECT_EQ(actions, (std::vector<std::pair<int16_t, FormWord>>{{8, 0}, {10, 13}, {7, 0}, {5, 0}, {4, 0}}));

    // This style is requested with an empty rectangle, where the small bar above asked for 100 by
    // 10.
    auto bare = FOScrollBar::make(nullptr, {}, nullptr, 0, FOScrollBar::kNoFrame);
    EXPECT_EQ(factory.requests.back().rect, QRectF());
}

TEST_F(SimpleControlsTest, IconsAreSquareAndChangeOnlyByNumber) {
    // The rectangle's corner is kept but its size is replaced by 32 by 32, when the icon is made
    // and again in setRect.
    auto icon = FOIcon::make(init(70, 0, {5, 6, 100, 80}), {1014});
    EXPECT_EQ(factory.requests.back().controlType, kControlImage);
    EXPECT_EQ(factory.requests.back().rect, QRectF(5, 6, 32, 32));
    EXPECT_FALSE(viewer().image_.isNull());
    icon->setRect({1, 2, 60, 60});
    EXPECT_EQ(icon->rect(), QRectF(1, 2, 32, 32));
    icon->setIconNumber(2025);
    EXPECT_EQ(icon->iconNumber(), 2025);
    EXPECT_EQ(viewer().image_, CQ_LoadIcon(2025));
    icon->setTitle(QStringLiteral("2027")); // a text title does nothing
    EXPECT_EQ(icon->iconNumber(), 2025);
    EXPECT_FALSE(icon->select(1, 2));

    // An icon that is not there has no image view; setting one does nothing.
    const size_t made = factory.made.size();
    auto missing = FOIcon::make(init(71, 0, {0, 0, 32, 32}), {30999});
    // The number of viewers is the same as before, so none was even asked for; that is why
    // formViewer() is null below.
    EXPECT_EQ(factory.made.size(), made);
    EXPECT_EQ(missing->formViewer(), nullptr);
    missing->setIconNumber(2025);
    EXPECT_EQ(missing->iconNumber(), 0);
}

TEST_F(SimpleControlsTest, AButtonsAcceleratorFlashesItAndReportsTheCommandWithZero) {
    // With 0x20 beside the push-button style 0x1, the viewer is expected to have Return as its
    // key.
    auto ok = FOButton::make(init(51, 0x1 | 0x20, {0, 0, 80, 20}), {QStringLiteral("OK")});
    ok->show();
    EXPECT_TRUE(ok->isPushButton());
    EXPECT_EQ(viewer().keyEquivalent(), QStringLiteral("\r"));
    sent.clear();
    ok->doAccelerator(0);
    EXPECT_EQ(sent, (Trace{{5, 51, 0}}));
    // One entry means one flash for the one accelerator press.
    EXPECT_EQ(viewer().highlights_, std::vector<bool>{true});
    sent.clear();
    EXPECT_EQ(ok->click(nullptr), 0); // a click is the same press
    EXPECT_EQ(sent, (Trace{{5, 51, 0}}));
    // Keys a focused button does not use go to the form; Tab leaves it.
    sent.clear();
    // Tab is used up: the button returns true and sends 15 with the key. For 'q' it returns false
    // and sends nothing, so the form can try it elsewhere.
    EXPECT_TRUE(ok->key(FormKey::kTab, 0));
    EXPECT_FALSE(ok->key('q', 0));
    EXPECT_EQ(sent, (Trace{{15, 51, FormKey::kTab}}));
}

TEST_F(SimpleControlsTest, TheTwoPictureButtonsAskForTheirIcons) {
    // The object's id decides the picture: 2802 asks for 2027 and 2803 for 2025, while 2804 passes
    // 0. The buttons are dropped at once, but the factory keeps their requests. Style 0x9 makes
    // the last one a toggle button.
    FOButton::make(init(2802, 0x1, {}), {});
    EXPECT_EQ(factory.requests.back().createParm, 2027);
    FOButton::make(init(2803, 0x1, {}), {});
    EXPECT_EQ(factory.requests.back().createParm, 2025);
    FOButton::make(init(2804, 0x9, {}), {});
    EXPECT_EQ(factory.requests.back().createParm, 0);
    EXPECT_EQ(factory.requests.back().controlType, kControlToggleButton);
}

// ---- Drawn objects

TEST_F(SimpleControlsTest, BitmapsTakeTheNearerPictureSize) {
    struct Case {
        QSizeF size;
        int side;
    };
    // The longer side is compared with 48 and 128, whose midpoint is 88. So 100 by 60 and 40 by
    // 130 take 128, 80 by 80 takes 48, and the tie at 88 goes to the smaller picture.
    for (const Case& c :
         {Case{{100, 60}, 128}, Case{{80, 80}, 48}, Case{{88, 88}, 48}, Case{{40, 130}, 128}}) {
        auto bitmap =
            FOBitmap::make(init(80, 0, {10, 20, c.size.width(), c.size.height()}), {0, 1100, 0, true});
        EXPECT_EQ(bitmap->rect(), QRectF(10, 20, c.side, c.side)) << c.size.width();
        EXPECT_TRUE(bitmap->isICNS());
        double w = 0, h = 0;
        bitmap->preferredSize(&w, &h, false);
        EXPECT_EQ(w, c.side);
    }
    // Without sizing the rectangle stays; a missing picture keeps the old one, and a sizing object is 0 x 0.
    auto fixed = FOBitmap::make(init(81, 0, {0, 0, 100, 60}), {0, 1100, 0, false});
    EXPECT_EQ(fixed->rect(), QRectF(0, 0, 100, 60));
    auto sizing = FOBitmap::make(init(82, 0, {5, 5, 100, 60}), {0, 1100, 0, true});
    // The failed load leaves the earlier picture in the object, but the rectangle shrinks to
    // nothing with its corner still at 5, 5.
    sizing->loadPicture(30999);
    EXPECT_EQ(sizing->rect(), QRectF(5, 5, 0, 0));
    EXPECT_FALSE(sizing->image().isNull());
    EXPECT_EQ(LoadBundlePicture(1018), CQ_LoadIcon(1018)); // no Res or pict picture: the icon
}

TEST_F(SimpleControlsTest, BorderTitlesAreCutOnCharactersAndPlaceTheFrame) {
    // The fractions in the corner check rounding: 10.7 and 20.2 are cut to 10 and 20 before the
    // geometry is worked out.
    auto titled = FOBorder::make(init(90, 0, {10.7, 20.2, 200, 100}), {QStringLiteral("Payment"), 2, false});
    EXPECT_TRUE(titled->isContainer());
    const QSizeF text = CQ_StringExtent(QStringLiteral("Payment"), std::nullopt, std::nullopt);
    const int h = int(text.height());
    const FOBorder::Geometry g = titled->geometry();
    // The frame begins half a title height down, so its top line runs through the middle of the
    // title. With a title 15 high, h / 2 is 7: the band is 7 high, and the frame starts at 27 and
    // is 93 high. The title box starts 7 in from the left and is 12 wider than the text.
    EXPECT_EQ(g.band, QRectF(10, 20, 200, h / 2));
    EXPECT_EQ(g.frame, QRectF(10, 20 + h / 2, 200, 100 - h / 2));
    EXPECT_EQ(g.titleBox, QRectF(17, 20, int(text.width() + 12), h));

    // 53 ASCII bytes then a 2-byte letter: the letter does not fit into 54 bytes and is left out whole.
    const QString longTitle = QString(53, u'a') + QStringLiteral("\u00e9b");
    auto cut = FOBorder::make(init(91, 0, {0, 0, 400, 50}), {longTitle, 2, false});
    // The cut ends at the first letter that does not fit, so the "b" after it is dropped as well,
    // although one more byte would fit. The full title is kept for title().
    EXPECT_EQ(cut->drawnTitle(), QString(53, u'a'));
    EXPECT_EQ(cut->title(), longTitle);

    auto untitled = FOBorder::make(init(92, 0, {0, 0, 100, 50}), {QString(), 2, true});
    EXPECT_TRUE(untitled->inBkgnd());
    EXPECT_TRUE(untitled->geometry().titleBox.isNull());
    // Without a title there is no band to leave free, so the frame takes the whole rectangle.
    EXPECT_EQ(untitled->geometry().frame, QRectF(0, 0, 100, 50));
    double w = 0, hh = 0;
    untitled->preferredSize(&w, &hh, false);
    EXPECT_EQ(QSizeF(w, hh), QSizeF(12, 12));
}

// Draws the object into a white image with the drawing focus.
QImage drawn(FormObj& object, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        // The inner block ends the drawing focus before the painter is ended, since the focus
        // refers to that painter.
        DrawFocusScope focus(painter);
        object.draw(nullptr, QRectF(QPointF(), size));
    }
    painter.end();
    return image;
}

TEST_F(SimpleControlsTest, AnUntitledGreyBorderDrawsOnlyItsInteriorAndATitledOneItsShadowLine) {
    // The owner answers colour questions: a light fill for 17.
    const int16_t fillColor = CQ_CreatePeloraColor(QColor(200, 220, 240), 0);
    FormObjInit grey = init(93, 0, {0, 0, 60, 40});
    grey.color = FOColor{{}, 1, -1, -1};
    std::vector<int16_t> asked;
    // Replaces the procedure from init(), so nothing goes into sent. For message 17 the second
    // value is the address of a 16-bit colour number to fill in; the other messages are only
    // noted.
    grey.proc = [&](FormObj*, int16_t message, FormWord, FormWord d2, FormWord) -> FormWord {
        asked.push_back(message);
        if (message == 17)
            *reinterpret_cast<int16_t*>(d2) = fillColor;
        return 0;
    };
    auto border = FOBorder::make(grey, {QString(), 2, true});
    border->show();
    const QImage image = drawn(*border, {70, 50});
    // Three points tell the areas apart: 0, 0 is on the border's edge, 30, 20 is inside it, and
    // 65, 45 is outside its 60 by 40 rectangle but still in the image.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << "the border itself is not drawn";
    EXPECT_EQ(image.pixelColor(30, 20), QColor(200, 220, 240));
    EXPECT_EQ(image.pixelColor(65, 45), QColor(Qt::white));
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 14), 0) << "no background painting";

    // The copy takes the procedure along, so the second border adds to the same list of messages
    // and gets the same fill colour.
    FormObjInit titledInit = grey;
    titledInit.color = FOColor{};
    titledInit.rect = {0, 0, 120, 60};
    auto titled = FOBorder::make(titledInit, {QStringLiteral("Terms"), 2, false});
    titled->show();
    const QImage withTitle = drawn(*titled, {130, 70});
    // Half the title's height is where the frame's top line runs. The line is sampled at 100, to
    // the right of the short title, and 5 pixels lower the fill must show.
    const int F = int(CQ_StringExtent(QStringLiteral("Terms"), std::nullopt, std::nullopt).height()) / 2;
    EXPECT_NE(withTitle.pixelColor(100, F), QColor(200, 220, 240)) << "the shadow line";
    EXPECT_EQ(withTitle.pixelColor(100, F + 5), QColor(200, 220, 240));
    // The list covers both borders. It had no 14 after the untitled one, so this single 14 comes
    // from the titled one.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 14), 1);
    // The colour was created by this test and must last until both borders have been drawn.
    CQ_DestroyPeloraColor(fillColor);
}

TEST_F(SimpleControlsTest, MarksCycleByKeysAndClicksAndTheOwnerCanVeto) {
    // Makes a mark on flags.mark, so the field has to hold the starting value before this is
    // called.
    auto make = [&](int32_t format) {
        auto mark = FOClr::make(init(40, 0, {0, 0, 20, 20}, bind(&Flags::mark)), {});
        mark->setObjDataFormat(uint32_t(format));
        mark->show();
        return mark;
    };
    struct Case {
        const char* what;
        int32_t format;
        uint8_t start;
        std::function<void(FOClr&)> act;
        // The act is repeated once for each value here, but sent is cleared before each repeat, so
        // expect describes the last one alone.
        std::vector<uint8_t> values; // after each act
        Trace expect;                // of the last act
    };
    const auto key = [](uint16_t k) { return [k](FOClr& m) { m.key(k, 0); }; };
    // The cases hold this event by reference, so it is declared ahead of them and lives until the
    // loop is done.
    FormEvent shiftClick;
    shiftClick.modifiers = Qt::ShiftModifier;
    // The value sent with message 5 is not always the new state: the accelerator sets 2 and
    // reports 2, but a plain click sets 2 and reports 0, and a Shift-click to 1 reports 1. Keys
    // that set a state directly, such as Backspace, 8 and X, send 9 without any 5, so the owner
    // cannot refuse them through the command.
    const std::vector<Case> cases = {
        {"three states cycle 0, 2, 1, 0 on Space", 0, 0, key(' '), {2, 1, 0}, {{9, 40, 0}, {5, 40, 0}}},
        {"two states cycle 0, 1, 0", FOClr::kTwoStates, 0, key(' '), {1, 0}, {{9, 40, 0}, {5, 40, 0}}},
        {"a click at 0 sets 2 and reports 0",
         0,
         0,
         [](FOClr& m) { m.click(nullptr); },
         {2},
         {{9, 40, 0}, {5, 40, 0}}},
        {"Shift-click at 0 sets 1 and reports 1",
         0,
         0,
         [&](FOClr& m) { m.click(&shiftClick); },
         {1},
         {{9, 40, 0}, {5, 40, 1}}},
        {"Shift-click at 1 clears",
         0,
         1,
         [&](FOClr& m) { m.click(&shiftClick); },
         {0},
         {{9, 40, 0}, {5, 40, 0}}},
        {"Shift does nothing special on two states",
         FOClr::kTwoStates,
         0,
         [&](FOClr& m) { m.click(&shiftClick); },
         {1},
         {{9, 40, 0}, {5, 40, 0}}},
        {"Backspace only reports the change", 0, 2, key(8), {0}, {{9, 40, 0}}},
        {"8 sets a three-state mark to 1", 0, 0, key('8'), {1}, {{9, 40, 0}}},
        {"X sets 2", 0, 0, key('x'), {2}, {{9, 40, 0}}},
        {"8 does nothing on two states", FOClr::kTwoStates, 0, key('8'), {0}, {}},
        {"an exit key leaves the mark", 0, 1, key(9), {1}, {{15, 40, 9}}},
        {"the accelerator cycles", 0, 0, [](FOClr& m) { m.doAccelerator(0); }, {2}, {{9, 40, 0}, {5, 40, 2}}},
    };
    for (const Case& c : cases) {
        flags.mark = c.start;
        auto mark = make(c.format);
        for (uint8_t expected : c.values) {
            sent.clear();
            c.act(*mark);
            EXPECT_EQ(flags.mark, expected) << c.what;
            // The mark's own value and the record must agree after each act, not just at the end.
            EXPECT_EQ(mark->clrValue(), expected) << c.what;
        }
        EXPECT_EQ(sent, c.expect) << c.what;
    }

    // -1 to the command restores the old value, which is a change again.
    flags.mark = 0;
    auto vetoed = make(0);
    // From here on the owner refuses each command with -1.
    commandAnswer = -1;
    sent.clear();
    vetoed->key(' ', 0);
    EXPECT_EQ(flags.mark, 0);
    // The mark first becomes 2 and sends 9, then 5 asks about the 2; the refusal puts 0 back,
    // which sends the second 9. An owner therefore sees the new value in its record while it is
    // deciding.
    EXPECT_EQ(sent, (Trace{{9, 40, 0}, {5, 40, 2}, {9, 40, 0}}));
    sent.clear();
    vetoed->click(nullptr);
    EXPECT_EQ(flags.mark, 0);
    EXPECT_EQ(sent, (Trace{{9, 40, 0}, {5, 40, 0}, {9, 40, 0}}));
    // Back to accepting, so the mark below is judged by its missing storage and not by a refusal.
    commandAnswer = 0;

    // Without storage nothing changes and nothing is reported.
    auto loose = FOClr::make(init(41, 0, {0, 0, 20, 20}, bind(&Flags::mark, false)), {});
    sent.clear();
    loose->key(' ', 0);
    EXPECT_EQ(loose->clrValue(), 0);
    // The command 5 is still sent, with value 0; what is absent is the 9, because no data changed.
    EXPECT_EQ(sent, (Trace{{5, 41, 0}}));
}

TEST_F(SimpleControlsTest, MarkImagesFallBackToTheCheckMarks) {
    // Style 0x100 makes a mark that shows its state but can be neither edited nor selected.
    auto mark = FOClr::make(init(42, 0x100, {0, 0, 20, 20}, bind(&Flags::mark)), {});
    EXPECT_FALSE(mark->isEditable());
    EXPECT_FALSE(mark->select(1, 2));
    // image() takes the value by address, so each state needs a variable to point to.
    const int32_t zero = 0, one = 1, two = 2;
    EXPECT_TRUE(mark->image({}, &zero).isNull());
    EXPECT_EQ(mark->image({}, &one), CheckMarkForStyle(1));
    EXPECT_EQ(mark->image({}, &two), CheckMarkForStyle(2));
    mark->setObjDataFormat(FOClr::kTwoStates);
    // A mark with two states shows its 1 with the check mark that three states use for 2.
    EXPECT_EQ(mark->image({}, &one), CheckMarkForStyle(2));
    // An icon set here takes the place of the check mark for state 1.
    mark->setGraphics(0, 0, kTableMarkIcon, true);
    EXPECT_EQ(mark->image({}, &one), CQ_LoadIcon(kTableMarkIcon));
    EXPECT_TRUE(mark->useStdCursor());
    EXPECT_EQ(mark->tableFieldNumber(), -1);
    // The point lies far outside the mark, and the region is still the mark's whole rectangle.
    const QPointF anywhere(500, 500);
    EXPECT_EQ(mark->cursorRgn(&anywhere), QRectF(0, 0, 20, 20));

    flags.mark = 1;
    mark->show();
    const QImage image = drawn(*mark, {20, 20});
    EXPECT_NE(image.pixelColor(10, 10), QColor(Qt::white)) << "the icon centred in the rectangle";
    // The corner stays white because the centred icon does not reach it.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(SimpleControlsTest, TheFactoryMakesEveryKind) {
    // FormObjCreate finds an object's maker by its kind, so the makers have to be registered
    // before the loop.
    RegisterSimpleFormObjects();
    RegisterDrawnFormObjects();
    struct Case {
        int16_t kind;
        std::vector<FormArg> args;
        const char* type;
    };
    // The arguments are a plain list, read by position, and the order differs from the make()
    // calls above: a radio button takes its value first and its title second here, the other way
    // round there.
    const std::vector<Case> cases = {
        {kFOLabel, {QStringLiteral("Name"), 0}, "FOLabel"},
        {kFOButton, {QStringLiteral("OK"), 0, 0}, "FOButton"},
        {kFOCheckBox, {QStringLiteral("Taxable")}, "FOCheckBox"},
        {kFORadioBtn, {2, QStringLiteral("Two")}, "FORadioBtn"},
        {kFOIcon, {1014}, "FOIcon"},
        {kFOBitmap, {1100, 0, 0, 0, 1}, "FOBitmap"},
        {kFOBorder, {0, QStringLiteral("Terms"), 1}, "FOBorder"},
        {kFOClr, {}, "FOClr"},
    };
    for (const Case& c : cases) {
        FormObjCreateArgs args;
        args.kind = c.kind;
        args.id = 100;
        args.style = c.kind == kFORadioBtn   ? 0x2
                     : c.kind == kFOCheckBox ? 0x4
                     : c.kind == kFOButton   ? 0x1
                                             : 0;
        args.rect = QRectF(0, 0, 100, 60);
        // The two fields in this choice are both 16-bit, so one expression can pick between them.
        // The mark's field is a single byte and a different type, which is why it gets its own
        // step below.
        args.dataBinder = bind(c.kind == kFORadioBtn ? &Flags::group : &Flags::shortFlag);
        if (c.kind == kFOClr)
            args.dataBinder = bind(&Flags::mark);
        args.args = c.args;
        std::shared_ptr<FormObj> object = FormObjCreate(args);
        ASSERT_NE(object, nullptr) << c.type;
        const FormObj& made = *object;
        // The name behind typeid differs between compilers and may be decorated, so the class name
        // is searched for within it and not compared whole.
        EXPECT_NE(std::string(typeid(made).name()).find(c.type), std::string::npos) << c.type;
    }
    // Empties the entries for these eight kinds, so the makers registered here do not carry over
    // into the next test.
    for (int16_t kind :
         {kFOLabel, kFOButton, kFOCheckBox, kFORadioBtn, kFOIcon, kFOBitmap, kFOBorder, kFOClr})
        SetFormObjCreator(kind, {});
}

} // namespace
