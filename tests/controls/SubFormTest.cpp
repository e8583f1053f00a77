/*
 * Checks a panel nested in a form by building a real parent form whose second object is made
 * through a replaced object creator. That creator hands the object a client procedure, which fills
 * the panel when it hears that the sub-form was made and logs each message it gets. The tests then
 * work from both sides: they move, hide or select the object in the parent and look up the panel's
 * objects by ID in the panel's own form manager. The replaced creator is shared beyond the
 * fixture, so it is put back when each test ends.
 */
#include "FormTestSupport.h"

#include "controls/FOSubForm.h"
#include "core/base/SystemMetrics.h"

#include <gtest/gtest.h>

namespace {

// A parent form of objects 1, 2 (the sub-form, panel objects 11 and 12 at the panel's 0,0 and 0,30) and 3.
class SubFormTest : public FormFixture {
protected:
    SubFormTest() {
        // The creator has to be in place before object 2 is added, because adding it is what calls
        // the creator and builds objects 11 and 12.
        previousCreator =
            SetFormObjCreator(kFOSubForm, [this](const FormObjInit& init, const FormObjParams&) {
                return FOSubForm::make(init, {}, panel(11));
            });
        add(kFOEdit, 1, 2, QRectF(0, 0, 50, 20));
        // A plain pointer taken from what the form's state returns; the fixture does not own the
        // object and must not delete it.
        holder = static_cast<FOSubForm*>(
            fm->state->addObject(kFOSubForm, 2, 0, QRectF(100, 50, 200, 100), std::nullopt, 0, nullptr)
                .get());
        add(kFOEdit, 3, 2, QRectF(0, 200, 50, 20));
    }
    // The installed creator captures this fixture, so leaving it in place would let a later form
    // call into a destroyed object.
    ~SubFormTest() override { SetFormObjCreator(kFOSubForm, std::move(previousCreator)); }

    // A client that builds two objects from `firstID` on, or fails the build.
    FormMgrProc panel(int16_t firstID, bool fails = false) {
        // The ID and the flag are captured by value because the procedure is called after panel()
        // has returned.
        return [this, firstID, fails](FormMgr*, int16_t message, FormObj*, int16_t, FormWord d1, FormWord,
                                      FormWord) -> FormWord {
            // Logged before the filter below, so messages the client ignores are counted too.
            clientMessages.push_back(message);
            if (message != kFMSubFormMade)
                return 0;
            auto* sub = reinterpret_cast<SubForm*>(d1);
            const bool built = SubFormBuildPanel(sub, [&](FormMgr* sfm) {
                if (fails)
                    return false;
                sfm->state->addObject(kFOEdit, firstID, 2, QRectF(0, 0, 50, 20), std::nullopt, 0, nullptr);
                sfm->state->addObject(kFOEdit, int16_t(firstID + 1), 2, QRectF(0, 30, 50, 20), std::nullopt,
                                      0, nullptr);
                return true;
            });
            // Zero means success here, the reverse of the bool: a refused build answers 1, and
            // update() then returns false.
            return built ? 0 : 1;
        };
    }
    SubForm* sub() const { return holder->subForm(); }
    FormObj* inner(int16_t id) const { return FormMgrGetObj(sub()->hFormMgr(), id); }

    FormObjCreator previousCreator;
    FOSubForm* holder = nullptr;
    std::vector<int16_t> clientMessages;
};

// Panel positions are relative to the object's top left corner: with the object at 100,50 the one
// at 0,30 lands at 100,80, and after the move to 110,45 it lands at 110,75. Sizes stay as they
// were.
TEST_F(SubFormTest, ThePanelSitsAtTheOriginAndMovesWithTheObject) {
    ASSERT_NE(inner(11), nullptr);
    EXPECT_EQ(inner(11)->rect(), QRectF(100, 50, 50, 20));
    EXPECT_EQ(inner(12)->rect(), QRectF(100, 80, 50, 20));
    holder->setPosition(QRectF(110, 45, 200, 100));
    EXPECT_EQ(inner(11)->rect(), QRectF(110, 45, 50, 20));
    EXPECT_EQ(inner(12)->rect(), QRectF(110, 75, 50, 20));
    EXPECT_EQ(sub()->rect(), QRectF(110, 45, 200, 100));
    // Starting from 7 shows that the zeros are written by the call and not left over.
    double w = 7, h = 7;
    EXPECT_TRUE(holder->preferredSize(&w, &h, false));
    EXPECT_EQ(QSizeF(w, h), QSizeF(0, 0));

    // A swapped panel appears at the origin; the old objects are gone.
    EXPECT_TRUE(sub()->update({}, panel(21)));
    EXPECT_EQ(inner(11), nullptr);
    ASSERT_NE(inner(21), nullptr);
    EXPECT_EQ(inner(21)->rect(), QRectF(110, 45, 50, 20));
    // A failed build answers no and leaves the panel empty.
    EXPECT_FALSE(sub()->update({}, panel(31, true)));
    EXPECT_EQ(SubFormQueryObjs(sub(), kObjIsSelectable, 0, 0, 0), 0);
    for (int16_t mode : {0, 1, 2})
        EXPECT_EQ(SubFormQueryObjs(sub(), kObjRefresh, 0, 0, mode), 0) << mode;
}

TEST_F(SubFormTest, TabPastTheLastPanelObjectReachesTheParentsNextObject) {
    // Selecting forward into the object enters the panel at its first field, 11.
    ASSERT_TRUE(FormMgrSelectObj(fm.get(), 2, kSelectForward, kFocusTypeMove));
    EXPECT_EQ(FormMgrGetCurObjID(sub()->hFormMgr()), 11);
    // A field leaves with Tab as its view reports it: object message 15 with the key.
    auto tab = [this](int16_t id) { inner(id)->proc()(inner(id), 15, id, FormKey::kTab, 0); };
    tab(11);
    EXPECT_EQ(FormMgrGetCurObjID(sub()->hFormMgr()), 12);
    // While focus moves inside the panel, the parent still counts object 2 as current; only Tab
    // from 12, the last field, moves it on to 3.
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 2);
    tab(12);
    EXPECT_EQ(FormMgrGetCurObjID(fm.get()), 3);
}

TEST_F(SubFormTest, AKeyTheParentTakesNeverReachesTheClient) {
    FormKeyRecord record{FormKey::kTab, 0};
    // The key message carries a pointer to a pointer to the record, so both locals must outlive
    // the calls.
    FormKeyRecord* handle = &record;
    const auto handleWord = reinterpret_cast<FormWord>(&handle);
    answer(kFMKey, 1); // the parent form takes it
    EXPECT_EQ(sub()->mgrProc(sub()->hFormMgr(), kFMKey, inner(11), 11, handleWord, 0, 0), 1);
    EXPECT_EQ(std::count(clientMessages.begin(), clientMessages.end(), kFMKey), 0);
    answer(kFMKey, 0);
    sub()->mgrProc(sub()->hFormMgr(), kFMKey, inner(11), 11, handleWord, 0, 0);
    // The count is 1 and not 2 because the first key, taken by the parent, was never logged.
    EXPECT_EQ(std::count(clientMessages.begin(), clientMessages.end(), kFMKey), 1);
}

TEST_F(SubFormTest, CheckForAccelAnswersTheKey) {
    // Set on the second object, so the search has to go past 11 to find it. A match returns the
    // key itself and a miss returns 0.
    static_cast<TestObj*>(inner(12))->a.accel = 1365;
    EXPECT_EQ(SubFormCheckForAccel(sub(), 1365), 1365);
    EXPECT_EQ(holder->accelerator(1365), 1365);
    EXPECT_EQ(SubFormCheckForAccel(sub(), 1366), 0);
}

// Two conditions must hold together: the holder is visible, and at least one panel object is both
// visible and willing. Object 11 stays unwilling throughout, so 12 alone decides the answer until
// the holder is hidden.
TEST_F(SubFormTest, TheHolderTakesAcceleratorsOnlyWhileAPanelObjectDoes) {
    inner(11)->setIsAcceleratable(false);
    inner(12)->setIsAcceleratable(false);
    EXPECT_FALSE(holder->isAcceleratable());
    inner(12)->setIsAcceleratable(true);
    EXPECT_TRUE(holder->isAcceleratable());
    inner(12)->hide();
    EXPECT_FALSE(holder->isAcceleratable());
    inner(12)->show();
    holder->hide();
    EXPECT_FALSE(holder->isAcceleratable());
}

} // namespace
