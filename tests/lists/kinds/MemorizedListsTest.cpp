// The memorized-transactions list without its engine (schedule steps, the edit buffer, validation, moves)
// and the memorized-reports list over a company in memory.

#include "../ListFixtures.h"

#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListPopup.h"
#include "lists/kinds/EdListMReports.h"
#include "lists/kinds/EdListMTrans.h"
#include "lists/kinds/MTransSchedule.h"

#include <gtest/gtest.h>

namespace {

// ---- Schedule steps -------------------------------------------------------------------------------------

struct Step {
    // One set of arguments for MTransCalcNextDate. Dates are written as day, month and years since
    // 1900, so DateType(31, 1, 124) is January 31, 2024.
    int16_t freq;
    // Only the twice-a-month cases fill the second date; the other frequencies pass an empty one.
    DateType next, second;
    // The chosen day travels beside the date, because a date cut to a short month no longer tells
    // which day was meant.
    uint8_t day, secondDay;
};

// Steps a schedule n times and returns the raw next date after each step, where 0 means that the
// schedule has ended. The Step comes in by value, so the caller's values stay as they were. The
// second date is not returned; a test that needs it calls MTransCalcNextDate itself.
std::vector<uint32_t> steps(Step s, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) {
        // The call changes the dates and days in place, so each round goes on from the result of
        // the one before.
        MTransCalcNextDate(s.freq, s.next, s.second, s.day, s.secondDay);
        out.push_back(s.next.Get());
    }
    return out;
}

// The kept day is what brings March 31 back after February 29: a step that looked at the date
// alone would go from February 29 to March 29.
TEST(MTransScheduleTest, MonthlyKeepsTheChosenDayAndTwiceAMonthAlternates) {
    // January 31: the end of February, then March 31 and April 30.
    EXPECT_EQ(steps({kMTransFreqMonthly, DateType(31, 1, 124), {}, 31, 0}, 3),
              (std::vector<uint32_t>{DateType(29, 2, 124).Get(), DateType(31, 3, 124).Get(),
                                     DateType(30, 4, 124).Get()}));
    // 2025 is no leap year, so the same start gives February 28.
    EXPECT_EQ(steps({kMTransFreqMonthly, DateType(31, 1, 125), {}, 31, 0}, 1),
              (std::vector<uint32_t>{DateType(28, 2, 125).Get()}));
    // Three months on from January 31 is cut to April 30, and the next step returns to July 31.
    EXPECT_EQ(steps({kMTransFreqQuarterly, DateType(31, 1, 124), {}, 31, 0}, 2),
              (std::vector<uint32_t>{DateType(30, 4, 124).Get(), DateType(31, 7, 124).Get()}));
    // February 29 falls back to the 28th in the years 2025 and 2026, which have no 29th.
    EXPECT_EQ(steps({kMTransFreqYearly, DateType(29, 2, 124), {}, 29, 0}, 2),
              (std::vector<uint32_t>{DateType(28, 2, 125).Get(), DateType(28, 2, 126).Get()}));
    // Two weeks are counted in days and the kept day plays no part: December 25 plus 14 days is
    // January 8 of the next year.
    EXPECT_EQ(steps({kMTransFreqTwoWeeks, DateType(25, 12, 124), {}, 25, 0}, 1),
              (std::vector<uint32_t>{DateType(8, 1, 125).Get()}));

    // The 1st and the 15th: the 15th with the 1st of the next month, then the 1st and 15th again.
    DateType next(1, 3, 124), second(15, 3, 124);
    // The first day goes with the next date and the second day with the second date, so the two
    // must change places whenever the dates do.
    uint8_t day = 1, secondDay = 15;
    // The second date moves up to be the next one, and the old next date goes a month on to become
    // the second: March 1 turns into April 1.
    MTransCalcNextDate(kMTransFreqTwiceMonthly, next, second, day, secondDay);
    EXPECT_EQ(next.Get(), DateType(15, 3, 124).Get());
    EXPECT_EQ(second.Get(), DateType(1, 4, 124).Get());
    EXPECT_EQ(day, 15);
    // A second step puts the days back in their first order, so two steps together move both dates
    // by exactly one month.
    MTransCalcNextDate(kMTransFreqTwiceMonthly, next, second, day, secondDay);
    EXPECT_EQ(next.Get(), DateType(1, 4, 124).Get());
    EXPECT_EQ(second.Get(), DateType(15, 4, 124).Get());
    EXPECT_EQ(day, 1);
    EXPECT_EQ(secondDay, 15);
}

// The end of a schedule shows as an empty next date, whether the frequency names no schedule or
// the next step would leave the range of dates.
TEST(MTransScheduleTest, NoScheduleAndTheEndOfTheDatesEndTheSchedule) {
    // Not only 0 but also values outside the known frequencies, here 10 and -1, give an empty date
    // after one step.
    for (int16_t freq : {int16_t(0), int16_t(10), int16_t(-1)}) {
        EXPECT_EQ(steps({freq, DateType(1, 3, 124), {}, 1, 0}, 1), (std::vector<uint32_t>{0})) << freq;
    }
    // Schedules run on across 2027 and 2028.
    EXPECT_EQ(steps({kMTransFreqYearly, DateType(1, 3, 127), {}, 1, 0}, 1),
              (std::vector<uint32_t>{DateType(1, 3, 128).Get()}));
    // 2028 is a leap year: the step from January 31 lands on February 29, and the one after it
    // returns to the 31st.
    EXPECT_EQ(steps({kMTransFreqMonthly, DateType(31, 1, 128), {}, 31, 0}, 2),
              (std::vector<uint32_t>{DateType(29, 2, 128).Get(), DateType(31, 3, 128).Get()}));
    // A yearly entry in the last year the file holds, a daily one on its last day, a monthly one in its
    // last month and a twice-a-month one: each ends instead of staying due.
    EXPECT_EQ(steps({kMTransFreqYearly, DateType(1, 3, 199), {}, 1, 0}, 1), (std::vector<uint32_t>{0}));
    EXPECT_EQ(steps({kMTransFreqDaily, DateType(31, 12, 199), {}, 31, 0}, 1), (std::vector<uint32_t>{0}));
    EXPECT_EQ(steps({kMTransFreqMonthly, DateType(5, 12, 199), {}, 5, 0}, 1), (std::vector<uint32_t>{0}));
    // The first step still gives December 15, since that date was already waiting as the second
    // one. Its follower would be January 1, 2100, past the range, so the step after it yields 0.
    EXPECT_EQ(steps({kMTransFreqTwiceMonthly, DateType(1, 12, 199), DateType(15, 12, 199), 1, 15}, 2),
              (std::vector<uint32_t>{DateType(15, 12, 199).Get(), 0}));
    // Equal dates are due twice on the day, then a month apart.
    EXPECT_EQ(steps({kMTransFreqTwiceMonthly, DateType(5, 3, 124), DateType(5, 3, 124), 5, 5}, 3),
              (std::vector<uint32_t>{DateType(5, 3, 124).Get(), DateType(5, 4, 124).Get(),
                                     DateType(5, 4, 124).Get()}));
    // An ended schedule is never due, so counting occurrences stops.
    MTransSchedule s;
    // The number remaining is left at its default here, so that only the dates can end this
    // schedule.
    s.freq = kMTransFreqYearly;
    s.next = DateType(1, 3, 199);
    s.origDay = 1;
    int occurrences = 0;
    // The limit of 100 keeps the test from hanging if an entry stayed due. March 1, 2099 is due
    // once; Occurred() then finds no date in 2100, and DueBy() turns false.
    for (; s.DueBy(DateType(31, 12, 199)) && occurrences < 100; s.Occurred()) {
        ++occurrences;
    }
    EXPECT_EQ(occurrences, 1);
    // The count is still unlimited afterwards, which shows that the dates and not the count
    // stopped the loop.
    EXPECT_EQ(s.numLeft, kMTransNoLimit);
    // In a record an empty date is written as DistantPast(), not as 0.
    EXPECT_EQ(MTransStoredDate(s.next), DistantPast());
}

// ---- The memorized-transactions list --------------------------------------------------------------------

class MTransListTest : public ListCompany {
protected:
    // The maker is registered before Open(), and gpMTransList() is asked only afterwards, when the
    // list is expected to exist.
    void SetUp() override {
        ListCompany::SetUp();
        EdListRegisterMaker(kMemTransListID, makeMTransList);
        Open();
        list = gpMTransList();
        ASSERT_NE(list, nullptr);
    }
    // Borrowed from the open company; the fixture does not delete it.
    MemTransEdlist* list = nullptr;
};

// Every case starts from the same valid twice-a-month entry and changes one thing, so the warning
// can be traced to that change. Zero for both warning and object means that the entry is accepted.
TEST_F(MTransListTest, ValidationInOrder) {
    struct Case {
        const char* what;
        std::function<void(MTransEdit&)> change;
        int16_t warning;
        // The form object the warning points at, which tells the two missing dates apart: both
        // give kMTransWarnNoDate, one on the next date and one on the second.
        int16_t object;
    };
    const std::vector<Case> cases = {
        {"valid", [](MTransEdit&) {}, 0, 0},
        {"no name", [](MTransEdit& e) { e.name.clear(); }, kMTransWarnEmptyName, kMTransObjName},
        {"no next date", [](MTransEdit& e) { e.nextDate = DateType(); }, kMTransWarnNoDate,
         kMTransObjNextDate},
        {"equal second date", [](MTransEdit& e) { e.subseqDate = e.nextDate; }, 0, 0},
        {"second date a day earlier", [](MTransEdit& e) { e.subseqDate = DateType(9, 3, 124); },
         kMTransWarnSecondEarlier, kMTransObjSecondDate},
        {"no second date", [](MTransEdit& e) { e.subseqDate = DateType(); }, kMTransWarnNoDate,
         kMTransObjSecondDate},
        {"with a group, no group", [](MTransEdit& e) { e.enterType = kMTransWithGroup; }, kMTransWarnNoGroup,
         kMTransObjGroup},
        // Entered with its group, the entry's own dates are not looked at.
        {"with a group",
         [](MTransEdit& e) {
             e.enterType = kMTransWithGroup;
             e.parent = 3;
             e.nextDate = DateType();
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new buffer for each case, so no change carries over into the next one.
        MTransEdit e;
        e.name = QStringLiteral("Rent");
        e.freq = kMTransFreqTwiceMonthly;
        // The dates lie 15 days apart, so the case with March 9 as its second date is one day
        // before the next date.
        e.nextDate = DateType(10, 3, 124);
        e.subseqDate = DateType(25, 3, 124);
        c.change(e);
        int16_t object = 0;
        EXPECT_EQ(list->ValidationWarning(e, 0, &object), c.warning);
        EXPECT_EQ(object, c.object);
    }
    // The highest record number in use decides whether a new entry fits.
    MTransEdit e;
    // With only a name set and the frequency left at its default, an entry needs no dates.
    e.name = QStringLiteral("Rent");
    // The limit is met from both sides: with 14499 in use one number is still left, with 14500
    // none is. The check goes by the highest number, so gaps below it do not help.
    list->usedRecNums.add(14499);
    EXPECT_EQ(list->ValidationWarning(e, 0, nullptr), 0);
    list->usedRecNums.add(14500);
    EXPECT_EQ(list->ValidationWarning(e, 0, nullptr), kMTransWarnListFull);
    // Record 7 exists already and needs no new number, so the full list does not stop it from
    // being edited.
    EXPECT_EQ(list->ValidationWarning(e, 7, nullptr), 0);
}

// The buffer and the record pass through proc() as integers holding their addresses. Pre-filling
// makes a group, setting the parent decides how an entry is entered, and kEdProcEditToRecord
// writes only what applies to that kind of entry.
TEST_F(MTransListTest, NewEntriesOfTheListAreGroupsAndTheBufferBecomesTheRecord) {
    MTransEdit e;
    list->proc(0, kEdProcPreFillEdit, 0, 0, reinterpret_cast<intptr_t>(&e));
    EXPECT_TRUE(e.isGroup);
    EXPECT_EQ(e.numLeft, kMTransNoLimit);
    EXPECT_EQ(e.enterType, kMTransRemind);

    // A memorized transaction needs the engine's buffer: without the engine none can be started.
    const QString name = QStringLiteral("Rent");
    MTransEdit started;
    // The answer 1 is the refusal to start the item.
    EXPECT_EQ(list->proc(0, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(&started),
                         reinterpret_cast<intptr_t>(&name), 0),
              1);

    MTransEdit member;
    member.name = QStringLiteral("Water");
    member.freq = kMTransFreqMonthly;
    member.nextDate = DateType(31, 1, 124);
    member.masterRec = 77;
    // Giving the entry a parent also switches how it is entered, to "with its group".
    list->proc(0, kEdProcSetEditParent, reinterpret_cast<intptr_t>(&member), 2, 0);
    EXPECT_EQ(member.enterType, kMTransWithGroup);
    MTrans r;
    // The record of a group member gets no schedule, although the buffer still holds the monthly
    // frequency and January 31. The link to the transaction is kept in either case.
    list->proc(0, kEdProcEditToRecord, reinterpret_cast<intptr_t>(&member), reinterpret_cast<intptr_t>(&r),
               0);
    EXPECT_EQ(r.parent, 2);
    EXPECT_EQ(r.freq, 0);
    EXPECT_EQ(r.nextDate, DistantPast());
    EXPECT_EQ(r.masterRec, 77u);

    // Parent 0 is the top level. The entry goes back to reminding, and the schedule that stayed in
    // the buffer is written after all, without being entered again.
    list->proc(0, kEdProcSetEditParent, reinterpret_cast<intptr_t>(&member), 0, 0);
    EXPECT_EQ(member.enterType, kMTransRemind);
    list->proc(0, kEdProcEditToRecord, reinterpret_cast<intptr_t>(&member), reinterpret_cast<intptr_t>(&r),
               0);
    EXPECT_EQ(r.parent, 0);
    EXPECT_EQ(r.freq, kMTransFreqMonthly);
    EXPECT_EQ(MTransDate(r.nextDate).Get(), DateType(31, 1, 124).Get());
    // The day to keep is taken from the next date when the record is written, here 31.
    EXPECT_EQ(r.origDay, 31);

    MTrans group;
    e.name = QStringLiteral("Bills");
    // A group has no amount of its own: the 5 entered here must come out as zero, in an amount
    // object that still exists.
    e.amount = BalCreate(kBalPositive, 5, 0);
    list->proc(0, kEdProcEditToRecord, reinterpret_cast<intptr_t>(&e), reinterpret_cast<intptr_t>(&group), 0);
    EXPECT_TRUE(group.isGroup);
    EXPECT_EQ(group.tView, 0);
    EXPECT_EQ(group.masterRec, 0u);
    ASSERT_TRUE(group.amount);
    EXPECT_EQ(BalCompare(group.amount->bal(), BalType()), 0);
}

// Choosing how an entry is entered clears the fields that the choice does not use. Each command
// works on its own copy of the full buffer, since it changes the buffer in place.
TEST_F(MTransListTest, EnterTypesAndFrequenciesResetWhatTheyDoNotUse) {
    MTransEdit e;
    e.freq = kMTransFreqTwiceMonthly;
    e.nextDate = DateType(1, 3, 124);
    e.subseqDate = DateType(15, 3, 124);
    e.numLeft = 4;
    e.daysInAdvance = 3;
    e.parent = 2;
    e.addToiCal = true;
    MTransEdit withGroup = e;
    // Entered with its group, the entry loses its own schedule and count but keeps its parent.
    list->proc(0, kEdProcFormCommand, 0, kMTransObjWithGroup, reinterpret_cast<intptr_t>(&withGroup));
    EXPECT_EQ(withGroup.enterType, kMTransWithGroup);
    EXPECT_EQ(withGroup.freq, 0);
    EXPECT_EQ(withGroup.nextDate.Get(), 0);
    EXPECT_EQ(withGroup.numLeft, kMTransNoLimit);
    EXPECT_EQ(withGroup.parent, 2);
    MTransEdit automatic = e;
    // The reverse of the choice before: an automatic entry leaves its group and keeps its count of
    // 4.
    list->proc(0, kEdProcFormCommand, 0, kMTransObjAutomatic, reinterpret_cast<intptr_t>(&automatic));
    EXPECT_EQ(automatic.enterType, kMTransAutomatic);
    EXPECT_EQ(automatic.parent, 0);
    EXPECT_EQ(automatic.numLeft, 4);
    MTransEdit quiet = e;
    // Without a reminder there is nothing to schedule, so the frequency, the advance days and the
    // calendar mark are all dropped.
    list->proc(0, kEdProcFormCommand, 0, kMTransObjDontRemind, reinterpret_cast<intptr_t>(&quiet));
    EXPECT_EQ(quiet.enterType, kMTransDontRemind);
    EXPECT_FALSE(quiet.addToiCal);
    EXPECT_EQ(quiet.freq, 0);
    EXPECT_EQ(quiet.daysInAdvance, 0);

    MTransEdit f;
    // The date passed in fills only dates that are still empty. Here it sets both to September 9;
    // the next call passes September 10 and leaves September 9 alone.
    EXPECT_EQ(MTransFrequencyChanged(f, kMTransFreqTwiceMonthly, DateType(9, 9, 124)), 4881);
    EXPECT_EQ(f.nextDate.Get(), DateType(9, 9, 124).Get());
    EXPECT_EQ(f.subseqDate.Get(), DateType(9, 9, 124).Get());
    EXPECT_EQ(MTransFrequencyChanged(f, kMTransFreqMonthly, DateType(10, 9, 124)), 4800);
    EXPECT_EQ(f.nextDate.Get(), DateType(9, 9, 124).Get());
    f.addToiCal = true;
    // Frequency 0 empties the next date and takes the calendar mark away with it.
    EXPECT_EQ(MTransFrequencyChanged(f, 0, DateType(10, 9, 124)), 4800);
    EXPECT_EQ(f.nextDate.Get(), 0);
    EXPECT_FALSE(f.addToiCal);
}

// Records 1 to 3 are a group, its member and a top-level entry. They are written straight into the
// list, so the test itself marks them as not deleted and sets the member's parent.
TEST_F(MTransListTest, AnEntryLeavesItsGroupOnlyForAnotherGroup) {
    MTrans group;
    group.name = QStringLiteral("Bills");
    group.isGroup = true;
    group.SetDeleted(false);
    *list->GetElement(1) = group;
    MTrans member;
    member.name = QStringLiteral("Water");
    member.parent = 1;
    member.SetDeleted(false);
    *list->GetElement(2) = member;
    MTrans top;
    top.name = QStringLiteral("Rent");
    top.SetDeleted(false);
    *list->GetElement(3) = top;
    EXPECT_TRUE(list->ValidMove(3, 1, nullptr));
    // A target of 0 is the top level, where entry 3 already is.
    EXPECT_TRUE(list->ValidMove(3, 0, nullptr));
    EXPECT_TRUE(list->ValidMove(2, 1, nullptr));
    // Entry 3 is no group, so moving the member there is refused, and the user is told by an
    // alert.
    EXPECT_FALSE(list->ValidMove(2, 3, nullptr));
    ASSERT_FALSE(alerts.shown.isEmpty());
    // The path ends in a colon too, after the entry's own name.
    EXPECT_EQ(list->ParentString(member), QStringLiteral("Bills:Water:"));
}

// A fixture of its own, because these records must be in the store before Open(), while
// MTransListTest opens the company in its SetUp().
class MTransRowsTest : public ListCompany {};

TEST_F(MTransRowsTest, RowsAndDescriptionLinesShowTheScheduleOfTopLevelEntriesOnly) {
    // Only tells the store which kind of list the records belong to; the list under test is the
    // one fetched after Open().
    MemTransEdlist prototype;
    MTrans group;
    group.name = QStringLiteral("Bills");
    group.isGroup = true;
    group.enterType = kMTransAutomatic;
    group.freq = kMTransFreqMonthly;
    group.nextDate = MTransStoredDate(DateType(31, 1, 124));
    group.numLeft = 3;
    store.put(prototype, 1, group);
    MTrans water;
    water.name = QStringLiteral("Water");
    water.tView = 3;
    // The parent and the level are stored side by side, so a record written by hand has to set
    // both to agree.
    water.parent = 1;
    water.subLevel = 1;
    water.enterType = kMTransWithGroup;
    water.amount = RecordAmounts::make(BalType(DollarType(25, 0, false)));
    store.put(prototype, 2, water);
    EdListRegisterMaker(kMemTransListID, makeMTransList);
    Open();
    MemTransEdlist* list = gpMTransList();
    ASSERT_NE(list, nullptr);

    PopUpList popup;
    // The cells are addressed by their place in this resource's columns, counted from 0: name 0,
    // type 1, amount 3, frequency 4 and next date 6.
    popup.columns = LoadPopUpResource(15300).columns;
    ASSERT_EQ(popup.columns.size(), 7u);
    auto row = [&](int16_t rec, std::vector<uint8_t>& cells) {
        PopUpRow r(cells);
        // The list draws by position in the display order, not by record number. The position goes
        // into the upper 16 bits of the argument, so position 2 is passed as 0x20000.
        const int16_t at = EdListItemToIndex(list, rec, kEdListDisplayIndex);
        return list->proc(0, kEdProcPopupRow, intptr_t(at) << 16, reinterpret_cast<intptr_t>(&r),
                          reinterpret_cast<intptr_t>(&popup));
    };
    std::vector<uint8_t> cells(kPopupPrintRowBytes);
    EXPECT_EQ(row(1, cells), 1) << "a group";
    EXPECT_EQ(PopupCellText(&popup, cells, 0), QStringLiteral("Bills"));
    EXPECT_EQ(PopupCellText(&popup, cells, 1), QStringLiteral("Group"));
    EXPECT_EQ(PopupCellText(&popup, cells, 3), QString());
    EXPECT_EQ(PopupCellText(&popup, cells, 4), QStringLiteral("Monthly"));
    EXPECT_EQ(PopupCellText(&popup, cells, 6), DateToNSString(DateType(31, 1, 124)));
    std::vector<uint8_t> member(kPopupPrintRowBytes);
    EXPECT_EQ(row(2, member), 0);
    EXPECT_EQ(PopupCellText(&popup, member, 1), QStringLiteral("Check"));
    EXPECT_EQ(PopupCellText(&popup, member, 3), QStringLiteral("25.00")) << "without its sign";
    EXPECT_EQ(PopupCellText(&popup, member, 4), QString()) << "the group's schedule applies";
    EXPECT_EQ(PopupCellText(&popup, member, 6), QString());

    // The answer is the address of a byte array that the list keeps, with its fields separated by
    // zero bytes. They are split off before the list is asked again, so the test does not depend
    // on the first address staying good.
    const auto* details = reinterpret_cast<const QByteArray*>(list->proc(0, kEdProcRowAttributes, 0, 2, 0));
    ASSERT_NE(details, nullptr);
    const QList<QByteArray> parts = details->split('\0');
    ASSERT_GE(parts.size(), 3);
    EXPECT_EQ(parts[0], "Water");
    EXPECT_EQ(parts[2], "With the transactions of Bills");
    const auto* groupDetails =
        reinterpret_cast<const QByteArray*>(list->proc(0, kEdProcRowAttributes, 0, 1, 0));
    ASSERT_NE(groupDetails, nullptr);
    EXPECT_TRUE(groupDetails->split('\0').contains("3")) << "the number remaining";
}

// ---- The memorized-reports list -------------------------------------------------------------------------

class MemRptListTest : public ListCompany {
protected:
    // The reports are seeded before Open() and get records 1 and 2 in the order given. The numbers
    // 11 and 12 belong to the report bodies and are separate from the list's record numbers.
    void SetUp() override {
        ListCompany::SetUp();
        EdListRegisterMaker(kMemRptsListID, makeMemReportsEdList);
        MemRptDisk sales, profit;
        sales.name = QStringLiteral("Sales");
        sales.memRptRecNum = 11;
        profit.name = QStringLiteral("Profit");
        profit.memRptRecNum = 12;
        Seed<MemReportsEdList, MemRptDisk>({sales, profit});
        Open();
        list = gpMemRptList();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        // The hooks are shared by the whole program, so a body hook left in place would reach the
        // tests that follow.
        MemRptHooks() = {};
        ListCompany::TearDown();
    }
    // Saves a new memorized report under the name through the form's save; the alerts answered first.
    int saveNew(const QString& name, bool confirm, std::shared_ptr<void> report = nullptr) {
        MemRptEdit e;
        // The report goes in as the address of a shared pointer, which may itself be empty.
        list->proc(0, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(&e),
                   reinterpret_cast<intptr_t>(&name), reinterpret_cast<intptr_t>(&report));
        EdListView* v = list->View(0);
        v->editRecNum = 0;
        // The view only borrows the address of this local buffer, so it must be cleared again
        // before the function returns.
        v->editItem = &e;
        // Must be set before validation, which asks about a name already taken: 1 agrees to
        // replace the report, 2 declines.
        alerts.answer(confirm ? 1 : 2);
        int answer = kEdListFormKeepOpen;
        // The save runs only after validation has passed; otherwise the preset answer stands and
        // the form stays open.
        if (list->proc(0, kEdProcValidateEdit, 0, reinterpret_cast<intptr_t>(&e), 0) == 1) {
            std::unique_ptr<EdListConnection> c = store.newEditConnection();
            answer = EdListFormSave(c.get(), list, 0, nullptr);
        }
        v->editItem = nullptr;
        return answer;
    }
    bool storedName(int32_t recNum, const QString& name) {
        // Reads the store and not the list in memory. A missing record gives a null pointer and so
        // counts as not stored, just like a deleted one.
        const auto* r = dynamic_cast<const MemRptDisk*>(store.stored(QStringLiteral("memRpts"), recNum));
        return r && !r->GetDeleted() && r->name == name;
    }
    MemReportsEdList* list = nullptr;
};

// The first try uses "sales" in lower case and still meets "Sales", so names are compared without
// regard to case. Agreeing to replace is not enough to delete the old report: the new one must be
// stored first.
TEST_F(MemRptListTest, ReplacingASameNamedReportDeletesTheOldOneOnlyWhenTheSaveCommits) {
    // Declined: the form stays open and nothing changes.
    EXPECT_EQ(saveNew(QStringLiteral("sales"), false), kEdListFormKeepOpen);
    EXPECT_TRUE(storedName(1, QStringLiteral("Sales")));

    // The new report's body cannot be stored: the old report stays.
    MemRptHooks().storeBody = [](EdListConnection*, MemRptDisk&, const std::shared_ptr<void>&) {
        return false;
    };
    // The integer only serves as some report that is not null, since the hooks here never look at
    // it.
    EXPECT_EQ(saveNew(QStringLiteral("Sales"), true, std::make_shared<int>(1)), kEdListFormKeepOpen);
    EXPECT_TRUE(storedName(1, QStringLiteral("Sales")));

    // A body that can be stored hands its own number to the record, which is how 40 is found in
    // the list below.
    MemRptHooks().storeBody = [](EdListConnection*, MemRptDisk& r, const std::shared_ptr<void>&) {
        r.memRptRecNum = 40;
        return true;
    };
    EXPECT_EQ(saveNew(QStringLiteral("Sales"), true, std::make_shared<int>(1)), kEdListFormSaved);
    EXPECT_FALSE(storedName(1, QStringLiteral("Sales")));
    // Record 0 leaves no entry out of the search, so the name must lead to the new report, in a
    // record other than the old number 1.
    const int16_t found = EdListFindDuplicate(list, 0, QStringLiteral("Sales"), 0, 0);
    ASSERT_GT(found, 0);
    EXPECT_NE(found, 1);
    EXPECT_EQ(list->GetElement(found)->memRptRecNum, 40u);
}

TEST_F(MemRptListTest, NamesAreCutTheOwnNameIsNoDuplicateAndAFullListRefuses) {
    MemRptEdit e;
    // One character more than a name may have: 80 go in and 79 stay.
    const QString longName = QString(80, QLatin1Char('x'));
    list->proc(0, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(&e),
               reinterpret_cast<intptr_t>(&longName), 0);
    EXPECT_EQ(e.record.name.size(), 79);
    const QString padded = QStringLiteral("Payroll   ");
    list->proc(0, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(&e), reinterpret_cast<intptr_t>(&padded),
               0);
    EXPECT_EQ(e.record.name, QStringLiteral("Payroll"));

    MemRptEdit own;
    // Record 2 is read into the buffer. Passing the same number to Validate() keeps the entry from
    // being taken for its own duplicate.
    list->proc(0, kEdProcPreFillEdit, 0, 2, reinterpret_cast<intptr_t>(&own));
    EXPECT_EQ(own.record.name, QStringLiteral("Profit"));
    EXPECT_TRUE(list->Validate(own, 2, nullptr));
    EXPECT_TRUE(alerts.shown.isEmpty());
    own.record.name.clear();
    EXPECT_FALSE(list->Validate(own, 2, nullptr));

    list->usedRecNums.add(14500);
    // The name "Payroll" is neither empty nor taken, so only the full list can be the reason for
    // the refusal.
    EXPECT_FALSE(list->Validate(e, 0, nullptr));
    // An existing entry is no new one: the full list does not refuse it.
    own.record.name = QStringLiteral("Profit");
    EXPECT_TRUE(list->Validate(own, 2, nullptr));
}

} // namespace
