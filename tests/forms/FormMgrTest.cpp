/*
 * Drives a form manager through saving, closing, running, undoing and hiding, mostly on one small
 * dialog. A test scripts the form procedure's answers by message, then clicks a button or calls
 * the manager, and reads the outcome from the recorded messages, alerts and host calls. A message
 * without a scripted answer gets 0, which in the save chain means unchanged, do not save, or carry
 * on. Answers have to be in place before the click, since the whole chain runs inside it.
 */
#include "FormTestSupport.h"

#include <gtest/gtest.h>

namespace {

class FormMgrTest : public FormFixture {
protected:
    // A dialog: an edit field (10), OK (51, the default button) and Cancel (52).
    void buildDialog(TestAnswers edit = {}) {
        add(kFOEdit, 10, 2, QRectF(0, 0, 100, 20), 0, edit);
        add(kFOButton, 51, 0x20, QRectF(0, 30, 60, 20));
        add(kFOButton, 52, 0, QRectF(70, 30, 60, 20));
        // Closing with OK validates the focused field, so without a focus those tests would have
        // no field to ask.
        focus(10);
    }
    // Looks at the whole record, so an earlier close counts until sent is cleared.
    bool closed() const { return wasSent(kFMClose); }
};

TEST_F(FormMgrTest, ButtonsBecomeDefaultAndCancelByStyleAndId) {
    buildDialog();
    EXPECT_EQ(fm->defaultBtnID, 51);
    EXPECT_EQ(fm->state->curBtnID, 51);
    // Button 52 has no style bit and is the cancel button by its id alone; button 60 then takes
    // over through style 0x100.
    EXPECT_EQ(fm->cancelBtnID, 52);
    add(kFOButton, 60, 0x100);
    EXPECT_EQ(fm->cancelBtnID, 60);
    EXPECT_EQ(add(99, 61), nullptr); // no object, nothing added
    EXPECT_EQ(fm->state->formObjInfos.size(), 4u);
    EXPECT_EQ(ObjIDToIndex(fm.get(), 60), 3);
    EXPECT_EQ(ObjIDToIndex(fm.get(), 99), -1);
    // The id comes back complemented: ~60 is -61.
    EXPECT_EQ(FormMgrSetExitField(60), ~60);
    EXPECT_EQ(FormMgrGetObjRect(fm.get(), 99), QRectF(0, 0, 0, 0));
}

// One press of a button and what must follow. The two lists hold message numbers: 41, 1 and 2 are
// kFMAskSave, kFMValidateForm and kFMSave.
struct SaveCase {
    const char* what;
    int16_t press;
    TestAnswers edit;
    std::map<int16_t, FormWord> answers;
    int alertButton; // 0: no alert expected
    bool closes;
    bool validated; // the focused field was asked to validate
    std::vector<int16_t> notSent;
    std::vector<int16_t> sentToo;
};

TEST_F(FormMgrTest, SaveAndCloseByProcedureAnswers) {
    TestAnswers invalid;
    invalid.valid = false;
    // OK leads through the field's validation, 41 if the form changed, the form's validation, the
    // save and the close. 41 answered 0 skips to the close, 1 goes on, 2 stops, and 3 puts the
    // question to the user. A case may break the chain at one link: with kFMValidateForm answered
    // 1, message 1 is sent, 2 is not, and the form stays open.
    const SaveCase cases[] = {
        {"cancel closes without validating or asking",
         52,
         {},
         {{kFMIsDirty, 1}},
         0,
         true,
         false,
         {41, 1, 2},
         {}},
        {"OK on an unchanged form", 51, {}, {}, 0, true, true, {41, 1, 2}, {10}},
        {"41 answered 0 closes unsaved", 51, {}, {{kFMIsDirty, 1}}, 0, true, true, {1, 2}, {41}},
        {"41 answered 1 saves", 51, {}, {{kFMIsDirty, 1}, {kFMAskSave, 1}}, 0, true, true, {}, {41, 1, 2}},
        {"41 answered 2 cancels", 51, {}, {{kFMIsDirty, 1}, {kFMAskSave, 2}}, 0, false, true, {1, 2}, {41}},
        {"41 answered 3 asks the user, who saves",
         51,
         {},
         {{kFMIsDirty, 1}, {kFMAskSave, 3}},
         1,
         true,
         true,
         {},
         {41, 1, 2}},
        {"a refused validation keeps the form open",
         51,
         {},
         {{kFMIsDirty, 1}, {kFMAskSave, 1}, {kFMValidateForm, 1}},
         0,
         false,
         true,
         {2},
         {1}},
        {"save answered 3 keeps the form open",
         51,
         {},
         {{kFMIsDirty, 1}, {kFMAskSave, 1}, {kFMSave, 3}},
         0,
         false,
         true,
         {},
         {2}},
        {"an invalid field refuses the click",
         51,
         invalid,
         {{kFMIsDirty, 1}, {kFMAskSave, 1}},
         0,
         false,
         true,
         {41, 1, 2, 9},
         {}},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one manager, so objects, messages, answers and alerts are cleared before
        // the dialog is built again; a left-over answer would change the next case.
        FormMgrDeleteAllObjs(fm.get());
        sent.clear();
        answers.clear();
        alerts.shown.clear();
        buildDialog(c.edit);
        for (const auto& [message, value] : c.answers)
            answer(message, value);
        if (c.alertButton)
            alerts.answer(c.alertButton);
        TestObj* edit = obj(10);
        obj(c.press)->click(nullptr);
        EXPECT_EQ(closed(), c.closes);
        // Cancel may make the field leave with kObjExit alone, which does not count as validating:
        // no validate and one exit gives false for Cancel but true for OK.
        EXPECT_EQ(edit->count(kObjValidate) + edit->count(kObjExit) > 0 &&
                      (edit->count(kObjValidate) > 0 || c.press != kCancelButtonID),
                  c.validated);
        EXPECT_EQ(alerts.shown.size(), c.alertButton ? 1 : 0);
        for (int16_t m : c.notSent)
            EXPECT_FALSE(wasSent(m)) << "message " << m;
        for (int16_t m : c.sentToo)
            EXPECT_TRUE(wasSent(m)) << "message " << m;
    }
}

TEST_F(FormMgrTest, CancelButtonByStyleClosesWithoutValidation) {
    add(kFOEdit, 10);
    add(kFOButton, 60, 0x100);
    focus(10);
    answer(kFMIsDirty, 1);
    obj(60)->click(nullptr);
    EXPECT_TRUE(closed());
    EXPECT_EQ(obj(10)->count(kObjValidate), 0);
    EXPECT_EQ(obj(10)->count(kObjUndo), 1); // its typed changes are dropped
    EXPECT_FALSE(wasSent(kFMAskSave));
}

TEST_F(FormMgrTest, SaveAnswered2RestartsForANewRecord) {
    buildDialog();
    answer(kFMIsDirty, 1);
    answer(kFMAskSave, 1);
    answer(kFMSave, 2);
    obj(51)->click(nullptr);
    EXPECT_FALSE(closed());
    ASSERT_TRUE(wasSent(kFMRestart));
    // The assertion above guarantees at least one restart in the record, and each one found has to
    // carry -5 in d1.
    for (const SentMsg& m : sent) {
        if (m.message == kFMRestart) {
            EXPECT_EQ(m.d1, -5);
        }
    }
    EXPECT_TRUE(wasSent(kFMLoadData));
    EXPECT_EQ(fm->restartDepth, 0);
    // The host gets false when saving starts and true when the form stays open after all; a form
    // that closes leaves false as the last entry, as the test with the invalid field shows.
    EXPECT_EQ(host.notices, (QList<bool>{false, true}));
}

TEST_F(FormMgrTest, ASaveAnswered1IsAskedAgainAndEndsOnDoNotSave) {
    buildDialog();
    answer(kFMIsDirty, 1);
    answer(kFMSave, 1);
    // Saving without asking: the second pass asks the procedure, whose 0 means "do not save".
    EXPECT_TRUE(FormMgrSaveNClose(fm.get(), kFormSaveMsgGroup, kFormSave, kFormKeepOpen, false, 0, 0, 0, 0));
    EXPECT_EQ(sentCount(kFMSave), 1);
    EXPECT_EQ(sentCount(kFMAskSave), 1);
    EXPECT_FALSE(closed());
    EXPECT_FALSE(wasSent(kFMRestart));
    // Told to save again, the manager saves once more and ends when nothing is left to save.
    sent.clear();
    answer(kFMAskSave, 1);
    // kFMSave still answers 1, so the end has to come from here: the form is dirty until two saves
    // are recorded. The record had to be cleared first, or the save from the call above would
    // count as one of them.
    answers[kFMIsDirty] = [this](const SentMsg&) -> FormWord { return sentCount(kFMSave) < 2 ? 1 : 0; };
    EXPECT_TRUE(FormMgrSaveNClose(fm.get(), kFormSaveMsgGroup, kFormSave, kFormKeepOpen, false, 0, 0, 0, 0));
    EXPECT_EQ(sentCount(kFMSave), 2);
}

TEST_F(FormMgrTest, AnInvalidFocusedFieldKeepsTheFormOpenWithItsError) {
    TestAnswers invalid;
    invalid.valid = false;
    buildDialog(invalid);
    answer(kFMIsDirty, 1);
    EXPECT_FALSE(FormMgrSaveNClose(fm.get(), kFormSaveMsgGroup, kFormSave, kFormClose, false, 0, 0, 0, 51));
    EXPECT_EQ(obj(10)->errorsShown, 1);
    EXPECT_FALSE(closed());
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 10); // the focus stays
    EXPECT_EQ(host.notices, (QList<bool>{false, true}));
    // Not saving closes all the same.
    EXPECT_TRUE(
        FormMgrSaveNClose(fm.get(), kFormSaveMsgGroup, kFormDontSave, kFormClose, false, 0, 0, 0, 52));
    EXPECT_TRUE(closed());
    EXPECT_EQ(host.notices, (QList<bool>{false, true, false}));
}

TEST_F(FormMgrTest, TheValueTravelsInTheHighHalf) {
    buildDialog();
    answer(kFMIsDirty, 1);
    answer(kFMAskSave, 1);
    // The 7 is packed into the upper 16 bits of a message word, where it adds 7 * 65536 = 458752.
    // It travels in d1 of kFMAskSave but in d2 of the dirty, validate and save messages.
    FormMgrSaveNClose(fm.get(), kFormSaveMsgGroup, kFormAskSave, kFormKeepOpen, true, 0, 0, 7, 51);
    for (const SentMsg& m : sent) {
        if (m.message == kFMAskSave) {
            EXPECT_EQ(FormHi16(m.d1), 7);
            EXPECT_EQ(m.d2, 1);
        }
        if (m.message == kFMSave || m.message == kFMValidateForm || m.message == kFMIsDirty) {
            EXPECT_EQ(FormHi16(m.d2), 7);
        }
    }
    EXPECT_FALSE(closed());
}

TEST_F(FormMgrTest, ModalFormWithASheetOnItsParentRunsAsItsOwnWindow) {
    buildDialog();
    fm->modal = true;
    QObject parent;
    host.visible.append(&parent);
    // The click has to come from inside the modal run, because FormMgrRun returns only after the
    // form has ended, with the id of the button pressed. The hook stays set for the second run
    // below.
    host.duringModal = [this] { obj(51)->click(nullptr); };
    host.withSheet.append(&parent);
    EXPECT_EQ(FormMgrRun(fm.get(), 0, false, &parent), 51);
    ASSERT_EQ(host.modalRuns.size(), 1);
    EXPECT_EQ(host.modalRuns[0].sheetParent, nullptr);
    EXPECT_TRUE(host.shown.contains(&window));
    EXPECT_EQ(host.endedModal, (QList<TFWindowRef>{&window}));
    // Without a sheet the form runs as a sheet on the parent.
    host.withSheet.clear();
    EXPECT_EQ(FormMgrRun(fm.get(), 0, false, &parent), 51);
    EXPECT_EQ(host.modalRuns[1].sheetParent, &parent);
    // The form is told it runs (message 39) and its window to select its first object (message 22).
    EXPECT_TRUE(wasSent(kFMWillRun));
    int willRun = 0;
    for (const auto& m : host.windowMessages)
        willRun += m.message == kWinMsgFormWillRun;
    EXPECT_EQ(willRun, 2);
}

TEST_F(FormMgrTest, RunOfANonModalFormAndAFailedStart) {
    buildDialog();
    EXPECT_EQ(FormMgrRun(fm.get(), 0, false, nullptr), 0);
    EXPECT_TRUE(host.shown.contains(&window));
    host.shown.clear();
    // A load answered 1 stops the start before the window is shown. The run then gives -1, where a
    // non-modal form that started gives 0.
    answer(kFMLoadData, 1);
    EXPECT_EQ(FormMgrRun(fm.get(), 0, false, nullptr), -1);
    EXPECT_TRUE(host.shown.isEmpty());
    EXPECT_TRUE(fm->unstable); // until the next restart
}

struct UndoRecord {
    int32_t amount = 0;
};

TEST_F(FormMgrTest, UndoChangesRestoresTheDataAndRestartsUnlessTold) {
    buildDialog();
    UndoRecord record;
    FormMgrSetData(fm.get(), FormDataRef::of(&record));
    // The undo copy is made while amount is 0 and is separate from the record, so the later 500
    // does not reach it. It must survive an undo, since the second round restores from it again.
    FormMgrSetUndoInfo(fm.get(), std::make_shared<FormUndoCopy<UndoRecord>>(record), sizeof(UndoRecord));
    record.amount = 500;
    answer(kFMUndoneChanges, -1);
    FormMgrUndoChanges(fm.get());
    EXPECT_EQ(record.amount, 0);
    EXPECT_FALSE(wasSent(kFMRestart));
    record.amount = 500;
    answer(kFMUndoneChanges, 0);
    FormMgrUndoChanges(fm.get());
    EXPECT_EQ(record.amount, 0);
    EXPECT_TRUE(wasSent(kFMRestart));
    EXPECT_FALSE(wasSent(kFMLoadData)); // the same record: the procedure is not asked to load
}

TEST_F(FormMgrTest, SetDataWithTheSamePointerSendsNothing) {
    buildDialog();
    UndoRecord a, b;
    auto binder = FODataBinder::dataBinderWithData(&UndoRecord::amount, QStringLiteral("amount"));
    obj(10)->setDataBinder(binder);
    FormMgrSetData(fm.get(), FormDataRef::of(&a));
    EXPECT_EQ(binder->data().ptr, &a);
    // Points the binder at another record without the manager knowing. If the next FormMgrSetData
    // were passed on, the binder would come back to a.
    binder->setData(FormDataRef::of(&b));
    FormMgrSetData(fm.get(), FormDataRef::of(&a));
    EXPECT_EQ(binder->data().ptr, &b); // nothing sent
}

TEST_F(FormMgrTest, HiddenFormsKeepHiddenObjectsHidden) {
    buildDialog();
    EXPECT_TRUE(FormMgrHideObj(fm.get(), 52));
    FormMgrHide(fm.get());
    EXPECT_TRUE(obj(10)->isHidden());
    FormMgrShowObj(fm.get(), 51); // while hidden: only marked
    EXPECT_TRUE(obj(51)->isHidden());
    host.focus.clear();
    FormMgrHideObj(fm.get(), 10); // while hidden: only marked
    // Showing or hiding one object of a hidden form only settles what happens here: 51 comes back,
    // while 10 and 52 stay hidden.
    FormMgrShow(fm.get());
    EXPECT_TRUE(obj(52)->isHidden());
    EXPECT_FALSE(obj(51)->isHidden());
    EXPECT_TRUE(obj(10)->isHidden());
}

// The paycheck review (form 29800) is edited by clicks like any other form.
TEST_F(FormMgrTest, ClicksOnTheReviewPaycheckFormReachItsObjects) {
    buildDialog();
    fm->formID = 29800;
    alerts.sheetableWindows.append(&window);
    FormEvent click;
    // Inside OK, which covers y 30 to 50, and below the edit field, which ends at 20.
    click.location = QPointF(10, 35);
    FormMgrClick(fm.get(), &click);
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(obj(51)->clicks, 1);
}

TEST_F(FormMgrTest, RefreshReportsFailureWithoutMessage36) {
    EXPECT_TRUE(FormMgrRefresh(fm.get())); // no objects
    EXPECT_TRUE(wasSent(kFMRefreshed));
    sent.clear();
    TestAnswers failing;
    failing.refreshOk = false;
    // One object that fails makes the whole refresh fail, whereas the empty form above succeeded.
    add(kFOEdit, 10, 2, QRectF(0, 0, 10, 10), 0, failing);
    EXPECT_FALSE(FormMgrRefresh(fm.get()));
    EXPECT_FALSE(wasSent(kFMRefreshed));
}

TEST_F(FormMgrTest, ObjectsAreClosedLastFirstWhenTheManagerGoes) {
    buildDialog();
    std::vector<int16_t> order;
    class Closing : public TestObj {
    public:
        Closing(const FormObjInit& i, std::vector<int16_t>* order) : TestObj(i, {}), order_(order) {}
        void close() override { order_->push_back(objID()); }
        std::vector<int16_t>* order_;
    };
    FormObjInit i1, i2;
    i1.id = 1;
    i2.id = 2;
    AddFormObject(fm.get(), std::make_shared<Closing>(i1, &order));
    AddFormObject(fm.get(), std::make_shared<Closing>(i2, &order));
    // Destroying the manager closes the objects it holds. The dialog's three are not Closing
    // objects and leave no entry in order, which has to be alive until this call is done.
    fm.reset();
    EXPECT_EQ(order, (std::vector<int16_t>{2, 1}));
}

} // namespace
