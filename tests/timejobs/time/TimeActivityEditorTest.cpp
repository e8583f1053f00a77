/*
 * Drives the TimeActivity editor as a form would: a test changes the data behind current(),
 * reports the field or asks for a check or a write, and then looks at the data, the alerts and the
 * store. The billing state is held twice, in the billable and billed flags and in the status
 * inside bits, and FldDataChanged is what brings them together. The editor works on an edit
 * connection of its own, made after the names are saved and the name lists exist.
 */
#include "../../lists/CompanyListFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListServices.h"
#include "records/RecordIO.h"
#include "timejobs/time/TimeActivity.h"
#include "timejobs/time/TimeActivityRecords.h"

namespace {

// The fraction counts hundred-thousandths of an hour, so 1667 is 0.01667 hours, about one minute.
BalType hours(uint32_t whole, uint32_t fraction = 0) {
    return QntyCreate(kBalPositive, whole, fraction, false);
}

class TimeEditor : public CompanyListsFixture {
protected:
    void SetUp() override {
        CompanyListsFixture::SetUp();
        put(QStringLiteral("names"), 3, QStringLiteral("Dana"), {}, 2);
        put(QStringLiteral("names"), 4, QStringLiteral("Birch"), {}, 0);
        put(QStringLiteral("names"), 5, QStringLiteral("Moss Supply"), {}, 1);
        ASSERT_TRUE(main().save());
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
        editor = std::make_unique<TimeActivity>(store::TFCoreDataAccessHelper::newEditConnection());
    }
    void TearDown() override {
        // The editor holds its own connection, so it is destroyed before the list services and the
        // company are taken down.
        editor.reset();
        EdListResetServices();
        CompanyListsFixture::TearDown();
    }
    // A complete billable activity of Dana for Birch.
    void fill() {
        // A reference to the editor's live data: the assignments below take effect at once,
        // without any field being reported as changed.
        TimeActivityDataType& d = editor->current();
        d.date = DateType(10, 3, 111);
        d.employee = 3;
        d.job = 4;
        // Any number but 0 will do for validation; SetUp creates no item.
        d.item = 7;
        d.duration = hours(2);
    }
    // Empties the record of alerts as it reads it, so each call returns only what was shown since
    // the one before.
    QStringList warnings() {
        QStringList out;
        for (const AlertRequest& a : alerts.shown)
            out << a.informativeText;
        alerts.shown.clear();
        return out;
    }
    std::unique_ptr<TimeActivity> editor;
};

} // namespace

TEST_F(TimeEditor, FreshDataIsABillableActivityOfToday) {
    const TimeActivityDataType& d = editor->current();
    EXPECT_EQ(d.date, GetSystemDate());
    EXPECT_TRUE(d.billable);
    EXPECT_FALSE(d.billed);
    // The flags and the status in bits have to agree from the start.
    EXPECT_EQ(TActStatus(d.bits), kTActBillable);
    EXPECT_TRUE(d.duration.IsEmpty());
    EXPECT_EQ(editor->recNum(), 0);
}

TEST_F(TimeEditor, SavingIsRefusedWithTheFirstMissingPiece) {
    struct Case {
        const char* what;
        std::function<void(TimeActivityDataType&)> change;
        int warning; // 0: accepted
    };
    // Each case spoils a complete activity in one respect, which ties the warning to that piece. A
    // missing job and a missing item share warning 34, and neither matters once the time is not
    // billable.
    const std::vector<Case> cases{
        {"complete", [](TimeActivityDataType&) {}, 0},
        {"no date", [](TimeActivityDataType& d) { d.date = DateType(); }, 30},
        {"no worker", [](TimeActivityDataType& d) { d.employee = 0; }, 29},
        {"no duration", [](TimeActivityDataType& d) { d.duration = QuantityType(); }, 32},
        {"billable without job", [](TimeActivityDataType& d) { d.job = 0; }, 34},
        {"billable without item", [](TimeActivityDataType& d) { d.item = 0; }, 34},
        {"not billable without job",
         [](TimeActivityDataType& d) {
             d.job = 0;
             d.billable = false;
         },
         0},
        {"billable vendor", [](TimeActivityDataType& d) { d.employee = 5; }, 48},
    };
    for (const Case& c : cases) {
        fill();
        // fill() leaves the billable flag alone, so without this line the "not billable" case
        // would carry over into the vendor case and hide its warning.
        editor->current().billable = true;
        c.change(editor->current());
        EXPECT_EQ(editor->Validate(), c.warning == 0) << c.what;
        // The warning number is an index into string list 1501, and exactly one alert is expected
        // even though the user could have missed several pieces.
        EXPECT_EQ(warnings(),
                  c.warning ? QStringList{GetIndNSString(1501, uint16_t(c.warning))} : QStringList())
            << c.what;
    }
}

TEST_F(TimeEditor, ADayIsTheLongestActivity) {
    EXPECT_TRUE(editor->ValidateField(kTActObjDuration, hours(24), true));
    EXPECT_TRUE(warnings().isEmpty());
    // 24 hours and one minute.
    EXPECT_FALSE(editor->ValidateField(kTActObjDuration, hours(24, 1667), true));
    EXPECT_EQ(warnings(), QStringList{GetIndNSString(1501, 26)});
    // The last argument only decides whether an alert is shown; the value is refused either way.
    EXPECT_FALSE(editor->ValidateField(kTActObjDuration, hours(25), false));
    EXPECT_TRUE(warnings().isEmpty());
    // The limit belongs to the duration field, so the same 25 hours pass when checked for the
    // note.
    EXPECT_TRUE(editor->ValidateField(kTActObjNote, hours(25), true));
}

TEST_F(TimeEditor, WrittenActivitiesReadBackAndOnlyRealChangesAreDirty) {
    fill();
    editor->current().actNote = QStringLiteral("Framing");
    ASSERT_TRUE(editor->Write());
    const int32_t recNum = editor->recNum();
    ASSERT_NE(recNum, 0);
    ASSERT_TRUE(editor->Read(DateType(10, 3, 111), recNum));
    EXPECT_FALSE(editor->IsDirty());
    EXPECT_EQ(editor->current().actNote, "Framing");
    EXPECT_EQ(TActStatus(editor->current().bits), kTActBillable);
    editor->current().actNote = QStringLiteral("Framing, west wall");
    EXPECT_TRUE(editor->IsDirty());
    // Revert goes back to the activity as it was last read, which leaves nothing to save.
    ASSERT_TRUE(editor->Revert());
    EXPECT_FALSE(editor->IsDirty());

    // A new activity whose date is cleared does not count as changed.
    editor->Initialize();
    editor->current().date = DateType();
    EXPECT_FALSE(editor->IsDirty());

    // Deleting leaves a blank new activity and the store without it.
    ASSERT_TRUE(editor->Read(DateType(10, 3, 111), recNum));
    editor->Delete();
    EXPECT_EQ(editor->recNum(), 0);
    EXPECT_EQ(CountRecords(*freshConnection(), cActivitiesTableID, store::Predicate()), 0);
}

TEST_F(TimeEditor, TheBillableBoxOfBilledTimeAsksThenStepsDown) {
    fill();
    // fill() sets neither the status nor the billed flag, so both are set by hand to make
    // consistent billed time.
    TActSetStatus(editor->current().bits, kTActBilled);
    editor->current().billed = true;
    // Refused: the box goes back on and nothing else changes.
    alerts.answer(2);
    // A click on the box changes the flag before the editor hears of it, so the test does the same
    // and then reports the field.
    editor->current().billable = false;
    editor->FldDataChanged(kTActObjBillable);
    EXPECT_TRUE(editor->current().billable);
    EXPECT_TRUE(editor->current().billed);
    EXPECT_EQ(TActStatus(editor->current().bits), kTActBilled);
    // Confirmed: billable, not yet billed; a second click makes it not billable.
    alerts.answer(1);
    editor->current().billable = false;
    editor->FldDataChanged(kTActObjBillable);
    EXPECT_TRUE(editor->current().billable);
    EXPECT_FALSE(editor->current().billed);
    EXPECT_EQ(TActStatus(editor->current().bits), kTActBillable);
    // The time is no longer billed, so no answer is prepared and the box goes straight to not
    // billable.
    editor->current().billable = false;
    editor->FldDataChanged(kTActObjBillable);
    EXPECT_EQ(TActStatus(editor->current().bits), kTActNotBillable);
    alerts.shown.clear();
}

TEST_F(TimeEditor, AVendorsTimeIsNeverBillable) {
    fill();
    editor->current().employee = 5;
    // Choosing the vendor clears the flag silently: the one warning expected at the end belongs to
    // the later attempt to tick the box.
    editor->FldDataChanged(kTActObjWorker);
    EXPECT_FALSE(editor->current().billable);
    EXPECT_EQ(TActStatus(editor->current().bits), kTActNotBillable);
    editor->current().billable = true;
    editor->FldDataChanged(kTActObjBillable);
    EXPECT_FALSE(editor->current().billable);
    EXPECT_EQ(warnings(), QStringList{GetIndNSString(1501, 48)});
}

TEST_F(TimeEditor, AChangeMadeElsewhereReplacesTheShownActivity) {
    fill();
    ASSERT_TRUE(editor->Write());
    FTimeActivityFType changed;
    TimeActToFTimeAct(editor->current(), changed);
    changed.duration = hours(5);
    // A notice for another record number must leave the editor alone, even though its contents
    // differ only in the duration.
    editor->NotifyFTActWritten(changed, editor->recNum() + 1);
    EXPECT_EQ(BalCompare(editor->current().duration, hours(2)), 0);
    editor->NotifyFTActWritten(changed, editor->recNum());
    EXPECT_EQ(BalCompare(editor->current().duration, hours(5)), 0);
    // The incoming version also becomes the one that changes are measured against, so the editor
    // has nothing to save.
    EXPECT_FALSE(editor->IsDirty());
}
