// The register form object between a form and its grid: the grid's messages it answers through the form
// manager and those it passes on unchanged, a grid without owner, the trackpad's scroll and pinch, a
// refused exit, and the editing half's answers for clicks and exits.

#include "FormTestSupport.h"
#include "RegGridSupport.h"

#include "controls/FOList.h"
#include "registers/FOReg.h"
#include "transactions/txlist/TCrit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using regtest::NullBar;

// One message that reached the grid's own procedure, kept in order of arrival; the third-party
// answer is not stored, only what came in.
struct Passed {
    int16_t message;
    FormWord a, b;
};

// One notification sent to the form object's procedure. Of its three data words the first two are
// kept, since the third is not checked here.
struct Notified {
    int16_t message;
    FormWord d1, d2;
};

class FORegTest : public FormFixture {
protected:
    // Scroll bars are replaced by stubs before a register is made, and the previous factory is
    // kept so the destructor can put it back. Registering the built-ins also fills firstDict,
    // which the grid's procedure hands out later.
    FORegTest() {
        previousBars = SetFOListScrollBarFactory(
            [](FormObj&, std::function<ListObj*()>, uint32_t) { return std::make_unique<NullBar>(); });
        RegRegisterBuiltIns(&firstDict);
    }
    ~FORegTest() override {
        if (object)
            object->close();
        // The object's callbacks capture this fixture and write to its vectors. Members are
        // destroyed in reverse order, so those vectors would go before the object; closing and
        // releasing it here keeps the callbacks valid.
        object.reset();
        RegEditing() = RegDefaultEditing();
        SetFOListScrollBarFactory(previousBars);
    }

    // Builds a register on account 1 whose two procedures record what they receive, adds it to the
    // form and shows it unless the hidden bit is set. The status serves only that check and is not
    // passed to the object. Returns null when making it fails, so callers assert first.
    FOReg* make(uint32_t status = 0) {
        FormObjInit init;
        init.id = 11901;
        init.window = &window;
        init.rect = QRectF(10, 10, 700, 300);
        init.refCon = fm.get();
        init.proc = [this](FormObj* o, int16_t m, FormWord d1, FormWord d2, FormWord d3) -> FormWord {
            notified.push_back({m, d1, d2});
            // A scripted answer replaces the default procedure completely; without one the message
            // is recorded and then handled as usual.
            if (auto it = notifyAnswers.find(m); it != notifyAnswers.end())
                return it->second;
            return MyFormObjProc(o, m, d1, d2, d3);
        };
        FOReg::Args args;
        args.roProc = [this](RegObj*, int16_t m, FormWord a, FormWord b) -> FormWord {
            passed.push_back({m, a, b});
            // The grid asks for its field dictionary through this procedure, so it must get a real
            // one. 99 stands for a message with no meaning to the form, and its answer 7 shows
            // that a result travels back.
            if (m == kRegMsgFieldDict)
                return firstDict;
            return m == 99 ? 7 : 0;
        };
        TCritType crit;
        crit.accntCrit.crit = 1;
        args.accnt = 1;
        args.crit = &crit;
        args.frameID = RegRegisterBuiltIns();
        object = FOReg::make(init, std::move(args));
        if (object) {
            AddFormObject(fm.get(), object);
            if (!(status & kFormStatusHidden))
                object->show();
            // Row height is read from the fixture's flag, so a test can change it without touching
            // the register.
            object->isOneLine = [this] { return oneLine; };
        }
        return object.get();
    }

    std::vector<int16_t> passedMessages() const {
        std::vector<int16_t> out;
        for (const Passed& p : passed)
            out.push_back(p.message);
        return out;
    }
    bool heard(int16_t message) const {
        for (const Notified& n : notified)
            if (n.message == message)
                return true;
        return false;
    }

    FOListScrollBarFactory previousBars;
    int32_t firstDict = 0;
    std::shared_ptr<FOReg> object;
    std::vector<Passed> passed;
    std::vector<Notified> notified;
    // Keyed by notification number; a message absent here falls through to the default procedure.
    std::map<int16_t, FormWord> notifyAnswers;
    bool oneLine = false;
};

TEST_F(FORegTest, GridMessagesGoThroughTheFormOrOnToTheRegisterProcedure) {
    FOReg* reg = make();
    ASSERT_TRUE(reg);
    ASSERT_TRUE(reg->regObj());
    EXPECT_EQ(reg->regObj()->foReg, reg);
    EXPECT_TRUE(reg->isAcceleratable());
    EXPECT_TRUE(reg->specialCursor());
    EXPECT_EQ(reg->borders(), QRectF(6, 6, 0, 0));

    RegObj* grid = reg->regObj();
    // Pairs a grid message with the notification it should cause and whether the register
    // procedure should see it too. The two are independent: the focus message does both.
    struct Case {
        int16_t gridMessage;
        int16_t notification; // -1: none
        bool passedOn;
    };
    const Case cases[] = {
        {kFORegMsgFocus, 25, true},     {kFORegMsgRestartEdits, 1, false}, {kFORegMsgCursorRgn, 8, false},
        {kFORegMsgLeaveRow, 15, false}, {kRegMsgEmptyColor, 17, false},    {kFORegMsgBecomeCurrent, 0, false},
        {kRegMsgMinMax, 22, false},     {kRegMsgWillRebuild, 28, false},   {99, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gridMessage);
        // Both records are emptied for each case, as making the register and earlier cases leave
        // entries behind.
        notified.clear();
        passed.clear();
        const FormWord answer = FORegObjProc(grid, c.gridMessage, 0, 0);
        if (c.notification >= 0)
            EXPECT_TRUE(heard(c.notification));
        else
            EXPECT_TRUE(notified.empty());
        EXPECT_EQ(!passed.empty(), c.passedOn);
        if (c.gridMessage == 99) {
            // Untranslated messages reach the register procedure unchanged, with its answer.
            passed.clear();
            EXPECT_EQ(FORegObjProc(grid, 99, 123, 456), 7);
            ASSERT_EQ(passed.size(), 1u);
            EXPECT_EQ(passed[0].a, 123);
            EXPECT_EQ(passed[0].b, 456);
            (void)answer;
        }
    }

    // A key the window takes is not passed on; one it leaves is.
    passed.clear();
    // Notification 2 is how the key preview reaches the form. A nonzero answer means the key was
    // taken, and it comes back as the grid's result.
    notifyAnswers[2] = 1;
    EXPECT_EQ(FORegObjProc(grid, kFORegMsgKeyPreview, 1, 0), 1);
    EXPECT_TRUE(passed.empty());
    notifyAnswers[2] = 0;
    FORegObjProc(grid, kFORegMsgKeyPreview, 1, 0);
    EXPECT_EQ(passedMessages(), std::vector<int16_t>{kFORegMsgKeyPreview});
}

TEST_F(FORegTest, AGridWithoutOwnerAnswersNothing) {
    FOReg* reg = make();
    ASSERT_TRUE(reg);
    RegObj* grid = reg->regObj();
    // Cuts the link from the grid to its form object; it is restored at the end so the fixture
    // closes an intact pair.
    grid->foReg = nullptr;
    passed.clear();
    notified.clear();
    for (int16_t m : {0, 1, 3, 8, 17, 23, 99})
        EXPECT_EQ(FORegObjProc(grid, m, 1, 2), 0);
    EXPECT_TRUE(passed.empty());
    EXPECT_TRUE(notified.empty());
    grid->foReg = reg;
}

TEST_F(FORegTest, TrackpadScrollAndPinch) {
    FOReg* reg = make();
    ASSERT_TRUE(reg);
    FormEvent sideways;
    sideways.kind = FormEvent::Kind::ScrollWheel;
    sideways.delta = QPointF(5, 0);
    // Purely horizontal movement is declined, while a vertical delta as small as 0.5 is accepted.
    EXPECT_FALSE(reg->scrollWheelWithEvent(&sideways));
    FormEvent small = sideways;
    small.delta = QPointF(0, 0.5);
    EXPECT_TRUE(reg->scrollWheelWithEvent(&small));

    // Pinching out spreads one-line rows; pinching in folds two-line rows; a disagreeing pinch only.
    struct Case {
        bool oneLine;
        double z;
        bool toggles;
    };
    // A toggle is due when the one-line flag equals "z is above zero". Zero therefore counts as
    // pinching in: with two-line rows it toggles, as the last case shows.
    for (const Case& c : {Case{true, 0.2, true}, Case{false, -0.2, true}, Case{false, 0.2, false},
                          Case{true, -0.1, false}, Case{false, 0.0, true}}) {
        SCOPED_TRACE(c.z);
        oneLine = c.oneLine;
        passed.clear();
        FormEvent pinch;
        pinch.kind = FormEvent::Kind::Magnify;
        pinch.amount = c.z;
        EXPECT_TRUE(reg->magnifyWithEvent(&pinch));
        const auto got = passedMessages();
        // Counts just the toggle, since a pinch may pass other messages as well.
        EXPECT_EQ(std::count(got.begin(), got.end(), kFORegMsgToggleOneLine), c.toggles ? 1 : 0);
    }
    // A hidden register takes the pinch and does nothing.
    reg->hide();
    // One-line rows with an outward pinch would toggle on a visible register, so an empty record
    // here is due to hiding.
    oneLine = true;
    passed.clear();
    FormEvent pinch;
    pinch.kind = FormEvent::Kind::Magnify;
    pinch.amount = 1;
    EXPECT_TRUE(reg->magnifyWithEvent(&pinch));
    EXPECT_TRUE(passed.empty());
}

TEST_F(FORegTest, ARefusedExitAnswersOneAndPassesNoKey) {
    FOReg* reg = make();
    ASSERT_TRUE(reg);
    bool letGo = false;
    // The hook reads letGo by reference, so the same register can be refused first and released
    // later.
    RegEditing().exit = [&letGo](RegObj*, bool, int16_t) { return letGo; };
    notified.clear();
    EXPECT_EQ(reg->objProc(kObjExit, 1, 9, 0), 1);
    EXPECT_FALSE(heard(15));
    letGo = true;
    EXPECT_EQ(reg->objProc(kObjExit, 1, 9, 0), 0);
    const auto leave =
        std::find_if(notified.begin(), notified.end(), [](const Notified& n) { return n.message == 15; });
    ASSERT_NE(leave, notified.end());
    // The 9 given as the second word of the exit comes through as the second word of the leave
    // notification.
    EXPECT_EQ(leave->d2, 9);
    // The object is always selectable and answers its current line.
    EXPECT_EQ(reg->objProc(kObjIsSelectable, 0, 0, 0), 1);
    EXPECT_EQ(reg->objProc(kObjHilight, 0, 0, 0), RegObjGetCurTarg(reg->regObj()));
}

TEST_F(FORegTest, SetRectPositionsTheGridInWholePoints) {
    FOReg* reg = make();
    ASSERT_TRUE(reg);
    // Position and size are cut, not rounded: 10.7 becomes 10 and 650.9 becomes 650, where
    // rounding would give 11 and 651.
    reg->setRect(QRectF(10.7, 20.2, 650.9, 280.6));
    EXPECT_EQ(reg->regObj()->regRect, QRectF(10, 20, 650, 280));
    // Ignored in the size computation: both sizes zero.
    reg->setIgnoreInMinMaxCalculation(true);
    // Starting from 1 by 1 proves that the call writes zeros and does not just leave the sizes
    // alone.
    QSizeF min(1, 1), max(1, 1);
    reg->minMaxInfo(&min, &max);
    EXPECT_EQ(min, QSizeF(0, 0));
    EXPECT_EQ(max, QSizeF(0, 0));
}

} // namespace
