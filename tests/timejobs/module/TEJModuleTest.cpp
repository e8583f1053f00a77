/*
 * Runs the time module's menu commands, job status texts and stored preferences against the
 * company the fixture opens. The tests change the preferences returned by PrefGetPref and then
 * look at what the module's free functions answer, or at the alerts recorded by the fixture. The
 * timecard opener is set through a free function and so does not belong to the fixture, which is
 * why teardown has to clear it.
 */
#include "../../lists/CompanyListFixture.h"

#include "core/base/Undo.h"
#include "prefs/PrefRecords.h"
#include "prefs/Prefs.h"
#include "timejobs/module/TEJCompany.h"
#include "timejobs/module/TEJModule.h"
#include "timejobs/time/TimeEntryChecks.h"

namespace {

// Validation takes the item as an interface, so a tag is all a test has to supply.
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
        // The opener a test installs captures a local by reference. Clearing it here covers a test
        // that ends early at a failed ASSERT, before its own reset.
        SetTimecardOpener(nullptr);
        CompanyListsFixture::TearDown();
    }
};

} // namespace

TEST_F(TEJModule, TimeCommandsFollowTheTimeTrackingSwitch) {
    Prefs* prefs = PrefGetPref();
    ASSERT_NE(prefs, nullptr);
    // The two switches are set opposite ways, so a command that follows the wrong one fails its
    // row below.
    prefs->setIsTimeTrackingActive(false);
    prefs->setIsEstimatingActive(true);
    struct Case {
        int tag;
        bool on;
    };
    for (const Case& c : {Case{805, false}, Case{806, false}, Case{808, false}, Case{804, true},
                          Case{922, true}, Case{127, false}}) {
        MenuItem item(c.tag);
        EXPECT_EQ(TEJValidateUserInterfaceItem(item), c.on) << c.tag;
    }
    // Switched off, the weekly timesheet says so instead of opening.
    EXPECT_TRUE(TEJDoCommand(kTEJWeeklyTimesheet, nullptr));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].buttons.size(), 2);
    alerts.shown.clear();
    prefs->setIsTimeTrackingActive(true);
    MenuItem single(805), weekly(806);
    EXPECT_TRUE(TEJValidateUserInterfaceItem(single));
    // The weekly timesheet is on once its window is installed.
    EXPECT_FALSE(TEJValidateUserInterfaceItem(weekly));
    // The command is expected to pass person 0, so the start value -1 tells a call apart from no
    // call.
    int16_t opened = -1;
    SetTimecardOpener([&](std::shared_ptr<store::TFCoreDataAccess>, int16_t person, DateType) {
        opened = person;
        return true;
    });
    EXPECT_TRUE(TEJValidateUserInterfaceItem(weekly));
    EXPECT_TRUE(TEJDoCommand(kTEJWeeklyTimesheet, nullptr));
    EXPECT_EQ(opened, 0);
    SetTimecardOpener(nullptr);
    // A true result means the command was taken, even when it only showed the alert; 807 is not
    // taken.
    EXPECT_FALSE(TEJDoCommand(807, nullptr));
    EXPECT_EQ(TEJToolbarIdToCommandNumber(-2), kTEJWeeklyTimesheet);
    EXPECT_EQ(TEJToolbarIdToCommandNumber(-3), 0);
}

TEST_F(TEJModule, JobStatusTextsAreCutAsStoredAndListedInOrder) {
    Prefs* prefs = PrefGetPref();
    ASSERT_NE(prefs, nullptr);
    prefs->setJobStatusString(0, QStringLiteral("Awaiting approval"));
    // Each é takes two bytes: "Résumé" is 8, the space makes 9, é 11 and t 12, so the next é no
    // longer fits.
    prefs->setJobStatusString(1, QStringLiteral("Résumé étés"));
    EXPECT_EQ(JobStatusGetStatusString(0), "Awaiting app");
    // Twelve bytes of UTF-8, never half a character.
    EXPECT_EQ(JobStatusGetStatusString(1), "Résumé ét");
    const std::unique_ptr<PickList> pick = JobStatusGetPickList();
    ASSERT_NE(pick, nullptr);
    ASSERT_EQ(pick->GetItemCount(), 6);
    for (int16_t i = 0; i < 6; ++i)
        EXPECT_EQ(pick->GetItemID(i), i);
    EXPECT_EQ(pick->GetNthItemText(0), "Awaiting app");
    // No account of the estimates' type: no estimates.
    EXPECT_FALSE(TEJDataHasEstimates());
}

TEST_F(TEJModule, JobStatusTextsKeepTwelveBytesInTheStoredRecord) {
    struct Row {
        const char* what;
        QString text;
        QString stored;
    };
    // "Awaiting ap" is 11 bytes, so a following é would fill bytes 12 and 13 and is dropped whole.
    // After "Awaiting a", 10 bytes, it fills 11 and 12 and stays.
    const Row rows[] = {
        {"twelve bytes kept", QStringLiteral("Pending approval now"), QStringLiteral("Pending appr")},
        {"a two-byte character at byte 12 goes whole",
         QStringLiteral("Awaiting apé") + QStringLiteral("ros and more"), QStringLiteral("Awaiting ap")},
        {"a two-byte character ending at byte 12 stays",
         QStringLiteral("Awaiting aé") + QStringLiteral("proval"), QStringLiteral("Awaiting aé")},
        {"a short text whole", QStringLiteral("Closed"), QStringLiteral("Closed")},
    };
    Prefs* prefs = PrefGetPref();
    ASSERT_NE(prefs, nullptr);
    for (const Row& row : rows) {
        prefs->setJobStatusString(2, row.text);
        const BLOB blob = TEJSaveToStore(nullptr, *prefs);
        // Emptied between saving and reading, so the text compared below can only come from the
        // blob.
        prefs->setJobStatusString(2, QString());
        TEJReadFromStore(*prefs, &blob);
        EXPECT_EQ(prefs->jobStatusString(2), row.stored) << row.what;
    }
}
