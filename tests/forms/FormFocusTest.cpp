/*
 * Drives a form manager through keys, focus moves and accelerators, then checks which object holds
 * the focus and what the form's procedure was told. A typical test adds objects by kind and id,
 * places the focus, may script the procedure's reply, and then makes its calls. The results are
 * read from the current object id, the message log in sent and the counters kept on the objects.
 * The log keeps growing within a test, so a later step clears it or looks at its last entry.
 */
#include "FormTestSupport.h"

#include "prefs/Prefs.h"

#include <gtest/gtest.h>

namespace {

class FormFocusTest : public FormFixture {
protected:
    // Three fields 1, 2, 3.
    void fields() {
        // The order of these calls is the order Tab follows, so the neighbours expected by the
        // tests below depend on it.
        add(kFOEdit, 1);
        add(kFOEdit, 2);
        add(kFOEdit, 3);
    }
};

TEST_F(FormFocusTest, TabFromTheLastObjectWrapsThroughMessage3) {
    fields();
    focus(3);
    EXPECT_TRUE(FormSelectNextObj(fm.get(), FormKey::kTab, kFocusTypeMove));
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 1);
    // The sequence matters: the leaving message goes out first, then the one for running past the
    // end, and field 1 gains the focus only after both.
    EXPECT_EQ(messages(), (std::vector<int16_t>{kFMLeavingByKey, kFMFocusPastEnd, kFMGotFocus}));
    // The past-end message carries the direction in d1, 1 for forward and -1 for backward, and the
    // focus type in d2.
    EXPECT_EQ(sent[1].d1, 1);
    EXPECT_EQ(sent[1].d2, kFocusTypeMove);
    EXPECT_EQ(host.runcalcCloses, 1);
}

TEST_F(FormFocusTest, DuringARestartTabDoesNotWrap) {
    fields();
    focus(3);
    // With a non-zero depth the key still counts as handled, but the focus stays on the last field
    // and the past-end message is not sent.
    fm->restartDepth = 1;
    EXPECT_TRUE(FormSelectNextObj(fm.get(), FormKey::kTab, kFocusTypeMove));
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 3);
    EXPECT_FALSE(wasSent(kFMFocusPastEnd));
}

TEST_F(FormFocusTest, AProcedureTakingOverMessage3EndsTheMove) {
    fields();
    focus(3);
    // A non-zero reply means the procedure has dealt with the move: the call still returns true,
    // but the wrap to field 1 does not happen.
    answer(kFMFocusPastEnd, 1);
    EXPECT_TRUE(FormSelectNextObj(fm.get(), FormKey::kTab, kFocusTypeMove));
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 3);
}

TEST_F(FormFocusTest, ShiftTabWithNoFocusSendsOnlyMessage3) {
    fields();
    EXPECT_FALSE(FormSelectPrevObj(fm.get(), FormKey::kBackTab, kFocusTypeMove));
    EXPECT_EQ(messages(), (std::vector<int16_t>{kFMFocusPastEnd}));
    EXPECT_EQ(sent[0].d1, -1);
    // Here -1 is the id reported when nothing has the focus, not a direction as in the message
    // above.
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), -1);
    // Forward with no focus tries only the first object.
    TestAnswers unselectable;
    unselectable.selectable = false;
    // Fields 2 and 3 stay selectable, so the false result shows that the search does not go on to
    // them.
    obj(1)->a.selectable = false;
    EXPECT_FALSE(FormSelectNextObj(fm.get(), FormKey::kTab, kFocusTypeMove));
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), -1);
}

TEST_F(FormFocusTest, BackwardMessage8AnsweredWithAComplementContinuesThere) {
    fields();
    add(kFOEdit, 4);
    focus(4);
    // Only leaving object 4 is redirected; 0 lets a move go on as usual. The plain step back from
    // 4 would reach 3, so the zero select count on 3 proves it was skipped, not passed through.
    answers[kFMLeavingByKey] = [](const SentMsg& m) -> FormWord {
        return m.id == 4 ? FormMgrSetExitField(2) : 0;
    };
    EXPECT_TRUE(FormSelectPrevObj(fm.get(), FormKey::kBackTab, kFocusTypeMove));
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 2);
    EXPECT_TRUE(obj(2)->count(kObjSelect) == 1);
    EXPECT_EQ(obj(3)->count(kObjSelect), 0);
}

TEST_F(FormFocusTest, TheExplicitKeyViewComesFirst) {
    fields();
    focus(1);
    // In creation order Tab from 1 would reach 2, so arriving at 3 can only come from this link.
    host.nextKeyView.insert(obj(1)->viewer(), obj(3)->viewer());
    EXPECT_TRUE(FormSelectNextObj(fm.get(), FormKey::kTab, kFocusTypeMove));
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 3);
    EXPECT_FALSE(wasSent(kFMLeavingByKey)); // the manager's order is not used
}

TEST_F(FormFocusTest, EnterAndReturnPressButtons) {
    // No default button; a focused push button 20.
    add(kFOEdit, 1);
    add(kFOButton, 20);
    focus(20);
    // Return presses the current button, while Enter looks for a default button, finds none and
    // reports the key as unhandled.
    fm->state->curBtnID = 20;
    EXPECT_FALSE(HandleFormKey(fm.get(), FormKey::kEnter, nullptr, -1));
    EXPECT_EQ(obj(20)->clicks, 0);
    EXPECT_TRUE(HandleFormKey(fm.get(), FormKey::kReturn, nullptr, -1));
    EXPECT_EQ(obj(20)->clicks, 1);
}

// A button that Tab stops at as a control (its object is not selectable) becomes the button Return
// presses on a form without a default button, and a field reached after it gives that up again.
TEST_F(FormFocusTest, AButtonReachedByTabIsTheOneReturnPresses) {
    TestAnswers control;
    control.selectable = false;
    add(kFOEdit, 1);
    add(kFOButton, 20, 0, QRectF(0, 0, 10, 10), 0, control);
    // The button refuses selection as an object, so it needs this entry among the host's tab
    // controls for Tab to stop at it.
    host.tabControls.append(obj(20)->viewer());
    focus(1);
    ASSERT_TRUE(FormSelectNextObj(fm.get(), FormKey::kTab, kFocusTypeMove));
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 20);
    EXPECT_EQ(fm->state->curBtnID, 20);
    EXPECT_EQ(obj(20)->border(), kBorderReturnButton);
    EXPECT_TRUE(HandleFormKey(fm.get(), FormKey::kReturn, nullptr, -1));
    EXPECT_EQ(obj(20)->clicks, 1);
    // The button is the last object, so this move wraps to field 1. The field clears curBtnID,
    // which is why the next Return is unhandled and the click count stays at 1.
    ASSERT_TRUE(FormSelectNextObj(fm.get(), FormKey::kTab, kFocusTypeMove));
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 1);
    EXPECT_EQ(fm->state->curBtnID, kNoFormObj);
    EXPECT_FALSE(HandleFormKey(fm.get(), FormKey::kReturn, nullptr, -1));
    EXPECT_EQ(obj(20)->clicks, 1);
}

// An object that has given the focus up (a grid left by the keyboard) moves it on in the form's order
// from itself, whatever holds the focus meanwhile.
TEST_F(FormFocusTest, AMoveFromAGivenObjectGoesOnFromIt) {
    fields();
    focus(1);
    EXPECT_TRUE(FormSelectNextObjFrom(fm.get(), obj(2), FormKey::kTab, kFocusTypeMove));
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 3);
    // The focus is now on 3, so a step back from the focused object would give 2; starting from
    // object 2 gives 1.
    EXPECT_TRUE(FormSelectPrevObjFrom(fm.get(), obj(2), FormKey::kBackTab, kFocusTypeMove));
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 1);
}

TEST_F(FormFocusTest, EnterOverAnInvalidFieldPressesNothing) {
    TestAnswers invalid;
    invalid.valid = false;
    add(kFOEdit, 1, 2, QRectF(0, 0, 10, 10), 0, invalid);
    add(kFOButton, 51, 0x20);
    focus(1);
    // True with no click means the key was used up by the failed validation, which showed its
    // error once.
    EXPECT_TRUE(HandleFormKey(fm.get(), FormKey::kEnter, nullptr, -1));
    EXPECT_EQ(obj(51)->clicks, 0);
    EXPECT_EQ(obj(1)->errorsShown, 1);
}

TEST_F(FormFocusTest, EscapeIsUsedUpWithOrWithoutACancelButton) {
    add(kFOEdit, 1);
    EXPECT_TRUE(HandleFormKey(fm.get(), FormKey::kEscape, nullptr, -1));
    add(kFOButton, 52);
    EXPECT_TRUE(HandleFormKey(fm.get(), FormKey::kEscapeLike, nullptr, -1));
    EXPECT_EQ(obj(52)->clicks, 1);
}

TEST_F(FormFocusTest, LettersBecomeAcceleratorsWithCharAsAccel) {
    TestAnswers label;
    label.accel = 1361;
    label.selectable = false;
    add(kFOLabel, 5, 0, QRectF(0, 0, 10, 10), 0, label);
    add(kFOEdit, 6);
    obj(5)->setIsAcceleratable(false); // a label hands its accelerator to the field after it
    EXPECT_FALSE(HandleFormKey(fm.get(), 'b', nullptr, -1));
    FormMgrAllowCharAsAccel(fm.get(), true);
    // The letter becomes code 1361, which label 5 carries; as the label is not acceleratable
    // itself, field 6 receives the accelerator.
    EXPECT_TRUE(HandleFormKey(fm.get(), 'b', nullptr, -1));
    EXPECT_EQ(obj(6)->count(kObjDoAccelerator), 1);
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 6); // it wants the focus
    // A code nobody claims goes to the procedure.
    answer(kFMAccelerator, 1);
    EXPECT_TRUE(HandleFormKey(fm.get(), 'z', nullptr, -1));
    EXPECT_EQ(sent.back().message, kFMAccelerator);
    // The letter codes are consecutive: 'z' is 24 letters after 'b', so 1361 + 24 = 1385.
    EXPECT_EQ(sent.back().d1, 1385);
}

TEST_F(FormFocusTest, ARadioGroupLabelSelectsTheHighlightedRadio) {
    TestAnswers label;
    label.accel = 1360;
    add(kFOLabel, 5, 0, QRectF(0, 0, 10, 10), 0, label);
    obj(5)->setIsAcceleratable(false);
    add(kFORadioBtn, 6);
    TestAnswers lit;
    // Radio 6 comes directly after the label, yet 7 gets the accelerator because it is the
    // highlighted one of the run.
    lit.hilite = 1;
    add(kFORadioBtn, 7, 0, QRectF(0, 0, 10, 10), 0, lit);
    add(kFORadioBtn, 8);
    EXPECT_TRUE(FormMgrDoAccelerator(fm.get(), 1360));
    EXPECT_EQ(obj(6)->count(kObjDoAccelerator), 0);
    EXPECT_EQ(obj(7)->count(kObjDoAccelerator), 1);
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 7);
    EXPECT_EQ(FormMgrFindAccelObj(fm.get(), 0), -1);
}

TEST_F(FormFocusTest, ARadioAskingForTheFocusClearsItsRun) {
    add(kFOEdit, 1);
    TestAnswers lit;
    lit.hilite = 1;
    add(kFORadioBtn, 6, 0, QRectF(0, 0, 10, 10), 0, lit);
    add(kFORadioBtn, 7);
    // This field ends the run of radios 6 and 7, so a click on 7 clears 6 and leaves 8
    // highlighted.
    add(kFOEdit, 2);
    TestAnswers alsoLit = lit;
    add(kFORadioBtn, 8, 0, QRectF(0, 0, 10, 10), 0, alsoLit); // another run
    focus(1);
    obj(7)->click(nullptr);
    EXPECT_EQ(obj(6)->a.hilite, 0);
    EXPECT_EQ(obj(8)->a.hilite, 1);
    EXPECT_TRUE(wasSent(kFMObjCommand));
}

TEST_F(FormFocusTest, UndoChangesIsDisabledWithoutUndoInformation) {
    add(kFOEdit, 1);
    const FormMenuItem undo{110, nullptr};
    EXPECT_FALSE(FormMgrValidateUserInterfaceItem(fm.get(), undo));
    answer(kFMValidateMenuItem, 1);
    EXPECT_TRUE(FormMgrValidateUserInterfaceItem(fm.get(), undo));
    // Back to 0, so that the undo information alone accounts for the next true result.
    answer(kFMValidateMenuItem, 0);
    struct Nothing {};
    FormMgrSetUndoInfo(fm.get(), std::make_shared<FormUndoCopy<Nothing>>(Nothing{}), 1);
    EXPECT_TRUE(FormMgrValidateUserInterfaceItem(fm.get(), undo));
    FormMgrHide(fm.get());
    EXPECT_FALSE(FormMgrValidateUserInterfaceItem(fm.get(), undo));
}

TEST_F(FormFocusTest, ButtonRingsFollowTheFocus) {
    add(kFOEdit, 1);
    add(kFOButton, 51, 0x20);
    add(kFOButton, 20);
    focus(1);
    FormMgrSelectObj(fm.get(), 20, kSelectForward, kFocusTypeMove);
    EXPECT_EQ(obj(20)->border(), kBorderReturnButton);
    EXPECT_EQ(obj(51)->border(), kBorderPlainButton);
    EXPECT_EQ(fm->state->curBtnID, 20);
    // Once a field has the focus, the ring and curBtnID return to default button 51.
    FormMgrSelectObj(fm.get(), 1, kSelectForward, kFocusTypeMove);
    EXPECT_EQ(obj(20)->border(), kBorderPlainButton);
    EXPECT_EQ(obj(51)->border(), kBorderReturnButton);
    EXPECT_EQ(fm->state->curBtnID, 51);
    // A new default button takes the ring from the old one.
    FormMgrSetDefButton(fm.get(), 20);
    // The focus is still on field 1, so the ring moves because of the new default alone.
    EXPECT_EQ(fm->defaultBtnID, 20);
    EXPECT_EQ(fm->state->curBtnID, 20);
    EXPECT_EQ(obj(51)->border(), kBorderPlainButton);
    EXPECT_EQ(obj(20)->border(), kBorderReturnButton);
}

TEST_F(FormFocusTest, FocusEnteringTheFormSendsMessage5) {
    fields();
    FormMgrSelectFirstObj(fm.get(), 0, kFocusTypeMove);
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 1);
    EXPECT_EQ(messages(), (std::vector<int16_t>{kFMSelectFirst, kFMFocusEnters, kFMGotFocus}));
    sent.clear();
    // The reply names field 3, so the selection goes there instead of to field 1.
    answer(kFMSelectFirst, FormMgrSetExitField(3));
    FormMgrSelectFirstObj(fm.get(), 0, kFocusTypeMove);
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 3);
    EXPECT_EQ(obj(3)->count(kObjSelect), 1);
}

TEST_F(FormFocusTest, KeysLeftToTheForm) {
    fields();
    focus(2);
    FormMgrLeaveByKey(fm.get(), obj(2), FormKey::kDownArrow);
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 3);
    FormMgrLeaveByKey(fm.get(), obj(3), FormKey::kLeftArrow);
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 2);
    // Cleared so that the size checked below counts only what Return sends.
    sent.clear();
    FormMgrLeaveByKey(fm.get(), obj(2), FormKey::kReturn); // Return does not move by default
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, kFMLeavingByKey);
    EXPECT_EQ(sent[0].d1, FormKey::kReturn);
    EXPECT_EQ(sent[0].d2, 1);
}

TEST_F(FormFocusTest, ObjectNotificationsRelayedToTheProcedure) {
    add(kFOEdit, 1);
    FormObj* o = obj(1);
    struct Case {
        int16_t notification;
        int16_t message;
    };
    const Case cases[] = {{1, 30},  {6, 31},  {12, 17}, {14, 45}, {16, 16}, {20, 15},
                          {21, 58}, {22, 28}, {23, 14}, {24, 18}, {28, 32}, {31, 7}};
    for (const Case& c : cases) {
        sent.clear();
        answer(c.message, 77);
        // The arguments 4, 5 and 6 differ so that a misplaced one would show.
        const FormWord got = MyFormObjProc(o, c.notification, 4, 5, 6);
        ASSERT_EQ(sent.size(), 1u) << c.notification;
        EXPECT_EQ(sent[0].message, c.message) << c.notification;
        // Notification 23 is the exception: the procedure's 77 is dropped in favour of 0, and the
        // last argument, 6, arrives in d3. The others return 77 and leave d3 at 0.
        EXPECT_EQ(got, c.notification == 23 ? 0 : 77) << c.notification;
        EXPECT_EQ(sent[0].d3, c.notification == 23 ? 6 : 0) << c.notification;
    }
    EXPECT_EQ(MyFormObjProc(o, 30, FormKey::kTab, 0, 0), 1); // a built-in maneuvering key
    EXPECT_EQ(MyFormObjProc(o, 3, 0, 0, 0), 0);
    // Without its refcon the object gets 0 for notification 1, which returned 77 in the loop.
    o->setRefCon(nullptr);
    EXPECT_EQ(MyFormObjProc(o, 1, 0, 0, 0), 0);
}

} // namespace
