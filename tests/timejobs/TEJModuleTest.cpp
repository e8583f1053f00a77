/*
 * Checks which time and estimate commands are enabled, and what the weekly timesheet command does,
 * as the preferences and the installed timecard opener change. Validation needs nothing but a tag,
 * so a bare item stands in for a real menu.
 */
#include "../lists/CompanyListFixture.h"

#include "core/Undo.h"
#include "prefs/Prefs.h"
#include "timejobs/TEJModule.h"
#include "timejobs/TimeEntryChecks.h"

namespace {

class MenuItem : public TFValidatedItem {
public:
    explicit MenuItem(int tag) : tag_(tag) {}
    int tag() const override { return tag_; }

private:
    int tag_;
};

class TEJModule : public CompanyListsFixture {
protected:
    void TearDown() override {
        // The opener is set globally and captures a local of the test by reference, so it is
        // cleared here even when a failed assertion ends the test early.
        SetTimecardOpener(nullptr);
        CompanyListsFixture::TearDown();
    }
};

} // namespace

TEST_F(TEJModule, TimeCommandsFollowTheTimeTrackingSwitch) {
    Prefs* prefs = PrefGetPref();
    ASSERT_NE(prefs, nullptr);
    prefs->setIsTimeTrackingActive(false);
    prefs->setIsEstimatingActive(true);
    struct Case {
        int tag;
        bool on;
    };
    // With time tracking off and estimating on, 805, 806 and 808 are off while 804 and 922 stay
    // on.
    for (const Case& c : {Case{805, false}, Case{806, false}, Case{808, false}, Case{804, true},
                          Case{922, true}, Case{127, false}}) {
        MenuItem item(c.tag);
        EXPECT_EQ(TEJValidateUserInterfaceItem(item), c.on) << c.tag;
    }
    // Switched off, the weekly timesheet says so instead of opening.
    EXPECT_TRUE(TEJDoCommand(kTEJWeeklyTimesheet, nullptr));
    // The command counts as handled although nothing opened; the alert offers two buttons.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].buttons.size(), 2);
    alerts.shown.clear();
    prefs->setIsTimeTrackingActive(true);
    MenuItem single(805), weekly(806);
    EXPECT_TRUE(TEJValidateUserInterfaceItem(single));
    // The weekly timesheet is on once its window is installed.
    EXPECT_FALSE(TEJValidateUserInterfaceItem(weekly));
    // Starts at -1 so that person 0, the value expected below, proves the opener was called.
    int16_t opened = -1;
    SetTimecardOpener([&](std::shared_ptr<store::TFCoreDataAccess>, int16_t person, DateType) {
        opened = person;
        return true;
    });
    EXPECT_TRUE(TEJValidateUserInterfaceItem(weekly));
    EXPECT_TRUE(TEJDoCommand(kTEJWeeklyTimesheet, nullptr));
    EXPECT_EQ(opened, 0);
    SetTimecardOpener(nullptr);
    EXPECT_FALSE(TEJDoCommand(807, nullptr));
    EXPECT_EQ(TEJToolbarIdToCommandNumber(-2), kTEJWeeklyTimesheet);
    EXPECT_EQ(TEJToolbarIdToCommandNumber(-3), 0);
}
