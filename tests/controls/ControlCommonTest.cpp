/*
 * Drives FOControlCommon against a fake viewer factory, so what a control passes to its viewer can
 * be read back as plain fields. The fixture builds controls through one helper and records the
 * form procedure's calls, which lets tests follow an action from the control through its button
 * procedure to the form. Other tests cover the viewer's rectangle and key equivalents, text
 * command routing and a control type that is out of range. The last suite needs no control: it
 * feeds key sequences to the shared Home/End counter, which has to be reset between them.
 */
#include "FakeViewer.h"
#include "FormTestSupport.h"

#include "controls/FOControlCommon.h"
#include "core/base/ErrorHandler.h"
#include "core/base/SystemMetrics.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

class ControlCommonTest : public ::testing::Test {
protected:
    ControlCommonTest() { InitFormEngineOnce(); }

    // Builds a control with id 7 and its viewer. The fudge is set before createViewer so that the
    // viewer's first frame already includes it.
    std::shared_ptr<FOControlCommon> make(int16_t type, uint32_t style, const QRectF& rect = {0, 0, 100, 16},
                                          int32_t fudge = 0, const QString& title = QString()) {
        FormObjInit init;
        init.id = 7;
        init.style = style;
        init.rect = rect;
        // Records the message and its first two words. Returning 0 lets an action go on, while a
        // nonzero answer to the first message would stop it. The lambda captures the fixture, so a
        // control must not call it after the test ends.
        init.proc = [this](FormObj*, int16_t message, FormWord d1, FormWord d2, FormWord) -> FormWord {
            procCalls.push_back({message, d1, d2});
            return 0;
        };
        auto object = std::make_shared<FOControlCommon>(init);
        object->setFudgeForControls(fudge);
        object->createViewer(nullptr, type, style, title, rect, 0);
        return object;
    }
    // The viewer made last, so make() must have run first. After two make() calls this is the
    // second control's viewer.
    FakeViewer& viewer() { return *factory.made.back(); }

    struct Call {
        int16_t message;
        FormWord d1, d2;
    };
    std::vector<Call> procCalls;
    FakeViewerFactory factory;
    // Declared before scopedAlerts, which takes its address; members are built in this order and
    // destroyed in reverse.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
};

TEST_F(ControlCommonTest, StylesMapToControlTypes) {
    // Pairs of style and expected type. Bits count in combination: 0x1 alone gives 6 but 0x9 gives
    // 0, while 0x4 and 0x6 both give 1.
    const std::pair<uint32_t, int16_t> cases[] = {{0x1, 6}, {0x9, 0}, {0x3, 12}, {0x4, 1},
                                                  {0x6, 1}, {0x2, 9}, {0x0, 13}};
    for (const auto& [style, type] : cases)
        EXPECT_EQ(FOControlCommon::StyleToControlType(style), type) << style;
}

TEST_F(ControlCommonTest, TheFudgeGrowsTheControlButNotTheRectangle) {
    auto box = make(kControlCheckBox, 0x4, {10, 20, 100, 16}, 4);
    // The fudge adds to the height only: 16 + 4 = 20 for the viewer, while controlRect() still
    // reports 16.
    EXPECT_EQ(viewer().frame(), QRectF(10, 20, 100, 20));
    EXPECT_EQ(box->controlRect(), QRectF(10, 20, 100, 16));
    box->setRect({0, 0, 50, 30});
    EXPECT_EQ(viewer().frame(), QRectF(0, 0, 50, 34));
    EXPECT_EQ(box->controlRect().height(), 30);
    EXPECT_EQ(box->rect(), QRectF(0, 0, 50, 30));
    // The rectangle is now 50 wide, so x = 60 misses it although y = 10 lies within its height of
    // 30.
    const QPointF outside(60, 10), inside(10, 10);
    EXPECT_FALSE(box->cursorRgn(&outside));
    EXPECT_EQ(box->cursorRgn(&inside), QRectF(0, 0, 50, 30));
}

TEST_F(ControlCommonTest, ButtonsTakeReturnOrEscapeAndMessage32ChangesThem) {
    // With both 0x20 and 0x100 set, Escape wins over Return.
    auto both = make(kControlPushButton, 0x1 | 0x20 | 0x100);
    EXPECT_EQ(viewer().keyEquivalent(), QStringLiteral("\x1b"));
    auto button = make(kControlPushButton, 0x1 | 0x20, {0, 0, 80, 20}, 0, QStringLiteral("OK"));
    EXPECT_EQ(viewer().keyEquivalent(), QStringLiteral("\r"));
    EXPECT_EQ(viewer().stringValue_, QStringLiteral("OK"));

    // 256 trades bit 0x20 for 0x1000, and the Return key goes with it. 0 clears both bits, and 5
    // sets both and brings Return back.
    button->setBorder(256);
    EXPECT_EQ(button->style() & 0x1020, 0x1000u);
    EXPECT_EQ(viewer().keyEquivalent(), QString());
    button->setBorder(0);
    EXPECT_EQ(button->style() & 0x1020, 0u);
    button->setBorder(5);
    EXPECT_EQ(button->style() & 0x1020, 0x1020u);
    EXPECT_EQ(button->controlStyle() & 0x1020, 0x1020u);
    EXPECT_EQ(viewer().keyEquivalent(), QStringLiteral("\r"));
}

TEST_F(ControlCommonTest, AnAdoptedControlKeepsItsPlace) {
    // Must be set before make(), which is where the viewer is created.
    factory.adopt = true;
    auto label = make(kControlStaticText, 0, {0, 0, 40, 12}, 0, QStringLiteral("Name"));
    EXPECT_TRUE(label->ignoreLayout());
    EXPECT_EQ(viewer().stringValue_, QStringLiteral("Name"));
    EXPECT_EQ(viewer().keyEquivalent(), QString());
    EXPECT_EQ(viewer().description_, QString("")); // the table has no texts yet
    EXPECT_EQ(label->accessibilityKey(12, 0), QStringLiteral("12:7"));
}

TEST_F(ControlCommonTest, CommonMessagesActOnTheControl) {
    auto box = make(kControlCheckBox, 0x4, {0, 0, 100, 16}, 0, QStringLiteral("&Taxable"));
    FakeViewer& v = viewer();
    box->show();
    EXPECT_FALSE(v.isHidden());
    box->hide();
    EXPECT_TRUE(v.isHidden());
    EXPECT_TRUE(box->isHidden());
    box->show();
    box->disable();
    EXPECT_FALSE(v.enabled_);
    EXPECT_EQ(box->accelerator(0), 0); // disabled
    box->enable();
    v.title_ = QStringLiteral("Taxable");
    // 'T' - 'A' is 19, so the expected code is 1379. The control has to be enabled again first,
    // since a disabled one answers 0.
    EXPECT_EQ(box->accelerator(0), 1360 + ('T' - 'A'));
    box->setHilight(1);
    EXPECT_EQ(box->hilight(), 1);
    box->setHilight(0);
    EXPECT_EQ(box->hilight(), 0);
    box->setTitle(QStringLiteral("Paid"));
    EXPECT_EQ(box->title(), QStringLiteral("Paid"));
    EXPECT_EQ(box->objProc(kObjSelect, 1, 1, 0), 1); // refused
    EXPECT_EQ(box->objProc(kObjSetFocus, 1, 0, 0), 1);
    box->FormObjInval();
    // The count covers the whole test, so the show, hide and title calls above must not have added
    // to it.
    EXPECT_EQ(v.displays_, 1);
}

TEST_F(ControlCommonTest, ActionsAndAcceleratorsCallTheButtonProcedure) {
    auto button = make(kControlPushButton, 0x1);
    FakeViewer& v = viewer();
    EXPECT_EQ(button->action(), 0); // no procedure
    button->setButtonProc(FOBtnButtonProc);
    v.value_ = 3;
    // The recorder answers 0 to message 0, so message 5 follows, carrying the viewer's value 3 as
    // its second word.
    button->action();
    ASSERT_EQ(procCalls.size(), 2u);
    EXPECT_EQ(procCalls[0].message, 0);
    EXPECT_EQ(procCalls[0].d1, 7);
    EXPECT_EQ(procCalls[1].message, 5);
    EXPECT_EQ(procCalls[1].d2, 3);

    std::vector<int16_t> seen;
    button->setButtonProc([&seen](FormObj*, int16_t message, FormWord, FormWord) -> FormWord {
        seen.push_back(message);
        // Answering 1 to the first message vetoes the action; 9 marks the result of any other
        // message, so it can be recognized when it comes back.
        return message == kButtonWillAct ? 1 : 9;
    });
    EXPECT_EQ(button->action(), 0); // stopped by message 0
    EXPECT_EQ(seen, std::vector<int16_t>{0});

    seen.clear();
    button->show();
    EXPECT_EQ(button->doControlAccelerator(), 9);
    EXPECT_EQ(seen, std::vector<int16_t>{1}); // acts at once, no message 0
    EXPECT_EQ(v.highlights_, std::vector<bool>{true});
    QElapsedTimer timer;
    timer.start();
    // The highlight is switched off later, from the event loop, so events are pumped until the
    // second entry arrives. The limit of 60 seconds keeps a missing one from hanging the test.
    while (v.highlights_.size() < 2 && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(v.highlights_, (std::vector<bool>{true, false}));
}

TEST_F(ControlCommonTest, EditingCommandsGoToTheFormOrTheText) {
    using C = FOControlCommon::TextCommand;
    using R = FOControlCommon::CommandRoute;
    auto single = make(kControlTextField, 0x10);
    auto multi = make(kControlTextField, 0x10 | 0x400);
    struct Case {
        // Not owned; single and multi above keep the objects alive while the table is used.
        FOControlCommon* object;
        C command;
        FormTextState state;
        uint16_t eventChar;
        bool crIsTab;
        R route;
    };
    const QString abc = QStringLiteral("abc");
    // The state holds the text, then the selection's start and end. Arrow keys leave the field
    // only at its edge: down with the caret at 3 of 3 goes to the form, at 1 it stays in the text.
    // A line break needs the 0x400 style, character 13, crIsTab off and a selection that does not
    // span the whole text.
    const Case cases[] = {
        {single.get(), C::MoveDown, {abc, 3, 3}, 0, false, R::Form},
        {single.get(), C::MoveDown, {abc, 1, 1}, 0, false, R::TextView},
        {single.get(), C::MoveUp, {abc, 0, 0}, 0, false, R::Form},
        {single.get(), C::MoveUp, {abc, 0, 3}, 0, false, R::Form},
        {single.get(), C::MoveUp, {abc, 0, 1}, 0, false, R::TextView},
        {single.get(), C::Newline, {abc, 1, 1}, 13, false, R::Form},
        {multi.get(), C::Newline, {abc, 1, 2}, 13, false, R::LineBreak},
        {multi.get(), C::Newline, {abc, 1, 2}, 3, false, R::Form},
        {multi.get(), C::Newline, {abc, 1, 2}, 13, true, R::Form},
        {multi.get(), C::Newline, {abc, 0, 3}, 13, false, R::Form},
        {single.get(), C::Tab, {abc, 0, 0}, 9, false, R::TextView},
        {single.get(), C::Cancel, {abc, 0, 0}, 27, false, R::Form},
        {single.get(), C::Other, {abc, 0, 0}, 0, false, R::TextView},
    };
    int i = 0;
    for (const Case& c : cases)
        EXPECT_EQ(c.object->routeTextCommand(c.command, c.state, c.eventChar, c.crIsTab), c.route)
            << "case " << i++;
}

TEST_F(ControlCommonTest, AControlTypeOutOfRangeEndsTheProgram) {
    // The hook throws the status, turning the end of the process into an exception the test can
    // catch.
    const ProcessEndHook previous = SetProcessEndHook([](ProcessEnd, int status) { throw status; });
    EXPECT_THROW(make(14, 0), int);
    // EXPECT_THROW does not leave the test on failure, so the previous hook is restored either
    // way.
    SetProcessEndHook(previous);
}

} // namespace

namespace {

TEST(FormKeysTest, HomeAndEndCountPressesInARow) {
    const uint16_t home = 0xF729, end = 0xF72B;
    // Keys typed and codes expected. Repeats alternate between two codes, so a third Home gives
    // 1282 again; another key passes through unchanged and ends the run.
    const std::vector<std::pair<std::vector<uint16_t>, std::vector<uint16_t>>> cases = {
        {{home, home, home}, {1282, 1283, 1282}},
        {{home, end}, {1282, 1284}},
        {{home, 'a', home}, {1282, 'a', 1282}},
        {{end, end, end, end}, {1284, 1285, 1284, 1285}},
    };
    for (const auto& [keys, codes] : cases) {
        // The counter outlives each sequence. Without the reset, the Home that ends the first case
        // would make the second case's Home count as a repeat.
        GetKeyCounter().Reset();
        std::vector<uint16_t> got;
        for (uint16_t key : keys)
            got.push_back(FormCountHomeEnd(key));
        EXPECT_EQ(got, codes);
    }
}

} // namespace
