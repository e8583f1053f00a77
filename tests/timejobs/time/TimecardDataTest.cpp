// The timecard's model on its own: the week of a date, placing activities into rows, the totals kept by
// difference, removing rows and cells, what counts as changed and what is judged before a save.

#include "timejobs/time/TimecardData.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "timejobs/time/TimecardForm.h"

#include <gtest/gtest.h>

namespace {

BalType Hours(uint32_t whole, uint32_t fraction = 0) {
    return QntyCreate(kBalPositive, whole, fraction, false);
}

bool SameHours(BalType a, BalType b) {
    return a.IsEmpty() == b.IsEmpty() && (a.IsEmpty() || BalCompare(a, b) == 0);
}

// 1 March 2010 (a Monday) is the week's first day: the week ends on Sunday 7 March.
constexpr DateType kEnd = DateType(7, 3, 110);

FTimeActivityFType Activity(int32_t recNum, DateType date, BalType hours, int16_t job = 3, int16_t item = 4,
                            const char* note = "", uint8_t status = kTimeBillable) {
    FTimeActivityFType a;
    a.recNum = recNum;
    a.employee = 9;
    a.job = job;
    a.item = item;
    a.date = date;
    a.duration = hours;
    a.actNote = QString::fromLatin1(note);
    TActSetStatus(a.bits, status);
    return a;
}

class TimecardDataTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(data.Initialize(nullptr, 0, kEnd, kTimecardDays)); }
    void expectTotals(BalType week, std::initializer_list<std::pair<int, BalType>> days) {
        EXPECT_TRUE(SameHours(data.header().periodTotalHrs, week))
            << Bal2Double(data.header().periodTotalHrs);
        for (const auto& [day, hours] : days)
            EXPECT_TRUE(SameHours(data.header().dayTotalHrs[day], hours))
                << "day " << day << ": " << Bal2Double(data.header().dayTotalHrs[day]);
    }
    CTimecardData data;
};

} // namespace

TEST(TimecardWeek, ThePeriodEndIsTheLastDayOfTheWorkWeekOnOrAfterTheDate) {
    struct Case {
        DateType date;
        int16_t firstDay;
        DateType end;
    };
    const Case cases[] = {
        {DateType(3, 3, 110), 1, DateType(7, 3, 110)}, // Wednesday, week from Monday: Sunday
        {DateType(7, 3, 110), 1, DateType(7, 3, 110)}, // a Sunday is its own period end
        {DateType(1, 3, 110), 1, DateType(7, 3, 110)}, // the week's Monday
        {DateType(3, 3, 110), 0, DateType(6, 3, 110)}, // week from Sunday: the next Saturday
        {DateType(6, 3, 110), 0, DateType(6, 3, 110)}, // a Saturday
        {DateType(7, 3, 110), 0, DateType(13, 3, 110)},
        {DateType(30, 12, 109), 0, DateType(2, 1, 110)}, // across the year end
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeriodEndForDate(c.date, c.firstDay), c.end)
            << c.date.GetMonth() << "/" << c.date.GetDay() << " first day " << c.firstDay;
}

TEST(TimecardWeek, TheHeadingNamesOneYearOrBothAndTheDayTitlesTheirWeekdays) {
    EXPECT_EQ(TimecardHeading(DateType(27, 12, 109), DateType(2, 1, 110)),
              "Timesheet for week of: Dec 27, 2009 to Jan 2, 2010");
    EXPECT_EQ(TimecardHeading(DateType(1, 3, 110), DateType(7, 3, 110)),
              "Timesheet for week of: Mar 1 to Mar 7, 2010");
    EXPECT_EQ(TimecardDayTitle(DateType(1, 3, 110)), "M\n1 ");
    EXPECT_EQ(TimecardDayTitle(DateType(7, 3, 110)), "Su\n7 ");
    EXPECT_EQ(TimecardDayTitle(DateType(13, 3, 110)), "Sa\n13");
}

TEST_F(TimecardDataTest, ActivitiesOfOneKeyShareARowAcrossDaysAndTakeTwoRowsOnOneDay) {
    EXPECT_EQ(data.header().startDate, DateType(1, 3, 110));
    ASSERT_TRUE(data.AddTimeEntry(Activity(1, DateType(1, 3, 110), Hours(2)), 0, 0));
    ASSERT_TRUE(data.AddTimeEntry(Activity(2, DateType(2, 3, 110), Hours(3)), 0, 0));
    ASSERT_TRUE(data.AddTimeEntry(Activity(3, DateType(1, 3, 110), Hours(1, 50000)), 0, 0));
    // Notes differing in case only are other rows.
    ASSERT_TRUE(data.AddTimeEntry(Activity(4, DateType(3, 3, 110), Hours(1), 3, 4, "Design"), 0, 0));
    ASSERT_TRUE(data.AddTimeEntry(Activity(5, DateType(3, 3, 110), Hours(1), 3, 4, "design"), 0, 0));
    // Outside the week: refused.
    EXPECT_FALSE(data.AddTimeEntry(Activity(6, DateType(8, 3, 110), Hours(1)), 0, 0));
    ASSERT_EQ(data.rowCount(), 4);
    EXPECT_EQ(data.row(0).days[0].recNum, 1u);
    EXPECT_EQ(data.row(0).days[1].recNum, 2u);
    EXPECT_EQ(data.row(1).days[0].recNum, 3u);
    EXPECT_EQ(data.row(2).actNote, "Design");
    EXPECT_EQ(data.row(3).actNote, "design");
    EXPECT_TRUE(SameHours(data.row(0).itemRecTotalHrs, Hours(5)));
    expectTotals(Hours(8, 50000), {{0, Hours(3, 50000)}, {1, Hours(3)}, {2, Hours(2)}});
    // Stored entries placed by reading are no change.
    EXPECT_FALSE(data.header().changed);
}

TEST_F(TimecardDataTest, CellsMoveTheTotalsByDifferenceAndAnEmptyCellSetEmptyIsNoChange) {
    ASSERT_TRUE(data.InsertRows(0, 3));
    EXPECT_EQ(data.rowCount(), 3);
    EXPECT_TRUE(data.RowIsEmpty(2));
    EXPECT_FALSE(data.ChangeTimeEntry(0, 0, TimecardEmptyHours()));
    EXPECT_FALSE(data.header().changed);
    ASSERT_TRUE(data.ChangeTimeEntry(0, 0, TimecardZeroHours())); // zero hours is an entry
    EXPECT_TRUE(data.header().changed && data.row(0).hoursChanged && data.row(0).days[0].changed);
    ASSERT_TRUE(data.ChangeTimeEntry(0, 0, Hours(8)));
    ASSERT_TRUE(data.ChangeTimeEntry(1, 0, Hours(4, 25000)));
    ASSERT_TRUE(data.ChangeTimeEntry(0, 0, Hours(6)));
    expectTotals(Hours(10, 25000), {{0, Hours(10, 25000)}});
    ASSERT_TRUE(data.ChangeTimeEntry(1, 0, TimecardEmptyHours()));
    expectTotals(Hours(6), {{0, Hours(6)}});
    EXPECT_FALSE(data.ChangeTimeEntry(5, 0, Hours(1))); // no such row
    EXPECT_FALSE(data.ChangeTimeEntry(0, 7, Hours(1))); // no such day
}

TEST_F(TimecardDataTest, DeletedRowsCacheTheirActivitiesAndTakeTheirHoursOffTheTotals) {
    for (int32_t r = 1; r <= 3; ++r)
        ASSERT_TRUE(data.AddTimeEntry(Activity(r, DateAdd(DateType(1, 3, 110), r - 1), Hours(2)), 0, 0));
    ASSERT_TRUE(data.AddTimeEntry(Activity(7, DateType(1, 3, 110), Hours(1), 5), 0, 0));
    ASSERT_EQ(data.rowCount(), 2);
    ASSERT_TRUE(data.DeleteRows(0, 1));
    ASSERT_EQ(data.deletedCache().size(), 3u);
    EXPECT_EQ(data.deletedCache()[2].recNum, 3u);
    EXPECT_EQ(data.deletedCache()[2].date, DateType(3, 3, 110));
    expectTotals(Hours(1), {{0, Hours(1)}, {1, TimecardZeroHours()}});
    EXPECT_EQ(data.rowCount(), 1);
    EXPECT_EQ(data.row(0).customer, 5);
    // The cache alone makes the timecard changed.
    EXPECT_TRUE(data.IsDirty(false));
    EXPECT_FALSE(data.DeleteRows(1, 1));
}

TEST_F(TimecardDataTest, ClearingTheLastCellOfARowRemovesTheRowWhateverItsOtherFields) {
    ASSERT_TRUE(data.AddTimeEntry(Activity(1, DateType(1, 3, 110), Hours(2), 3, 4, "kept note"), 0, 0));
    ASSERT_TRUE(data.AddTimeEntry(Activity(2, DateType(2, 3, 110), Hours(2), 3, 4, "kept note"), 0, 0));
    bool removed = true;
    ASSERT_TRUE(data.DeleteTimeEntry(0, 0, &removed));
    EXPECT_FALSE(removed);
    EXPECT_EQ(data.row(0).days[0].recNum, 0u);
    ASSERT_TRUE(data.DeleteTimeEntry(0, 1, &removed));
    EXPECT_TRUE(removed);
    EXPECT_EQ(data.rowCount(), 0);
    // Nothing is cached: no record numbers were left in the row.
    EXPECT_TRUE(data.deletedCache().empty());
    expectTotals(TimecardZeroHours(), {{0, TimecardZeroHours()}});
}

TEST_F(TimecardDataTest, ACopiedWeekEntersItsActivitiesAsNewChangedEntries) {
    // Last week's activity copied into this week: no record number, a changed cell.
    ASSERT_TRUE(data.AddTimeEntry(Activity(11, DateType(24, 2, 110), Hours(3)), 7, kTimecardAddCopy));
    ASSERT_EQ(data.rowCount(), 1);
    EXPECT_EQ(data.row(0).days[2].recNum, 0u);
    EXPECT_TRUE(data.row(0).days[2].changed);
    EXPECT_TRUE(data.IsDirtyEntry(0, 2));
    EXPECT_TRUE(data.ShouldWrite(0, 2));
}

TEST_F(TimecardDataTest, OnlyChangedBillableCellsAreJudgedBeforeSaving) {
    // Stored and unchanged, billable without a service item: not judged.
    ASSERT_TRUE(data.AddTimeEntry(Activity(1, DateType(1, 3, 110), Hours(2), 3, 0), 0, 0));
    int32_t row = -1;
    int day = -1;
    int code = 0;
    EXPECT_TRUE(data.IsValid(&row, &day, &code));
    ASSERT_TRUE(data.InsertRows(1, 1));
    data.row(1).billInfo = kTimeBillable;
    data.row(1).customer = 3;
    ASSERT_TRUE(data.ChangeTimeEntry(1, 4, Hours(1)));
    EXPECT_FALSE(data.IsValid(&row, &day, &code));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(day, 4);
    EXPECT_EQ(code, 1);
    data.row(1).billInfo = kTimeNotBillable;
    EXPECT_TRUE(data.IsValid(&row, &day, &code));
    // A changed row without any hours counts only when rows without hours are counted.
    ASSERT_TRUE(data.InsertRows(2, 1));
    data.row(2).customer = 8;
    data.MarkRowDirty(2);
    EXPECT_TRUE(data.HasRowWithNoDuration());
}

TEST_F(TimecardDataTest, TheBillingToggleAndTheGridsEncoding) {
    ASSERT_TRUE(data.InsertRows(0, 1));
    struct Case {
        uint8_t from, to;
    };
    for (const Case c : {Case{kTimeNotBillable, kTimeBillable}, Case{kTimeBillable, kTimeNotBillable},
                         Case{kTimeBilled, kTimeBillable}}) {
        data.row(0).billInfo = c.from;
        EXPECT_EQ(data.SetNextBillState(0), c.to) << int(c.from);
    }
    data.row(0).billInfo = kTimeBilled;
    TimecardTableData grid;
    data.GetStrings(0, grid);
    EXPECT_EQ(grid.billInfo, kTimeBillable); // billed is 1 in the grid
    grid.billInfo = kTimeBilled;             // billable in the grid
    data.PutStrings(0, grid);
    EXPECT_EQ(data.row(0).billInfo, kTimeBillable);
}

TEST_F(TimecardDataTest, RowsGrowPastTheirFirstCapacity) {
    EXPECT_EQ(data.capacity(), kTimecardInitialRows);
    ASSERT_TRUE(data.InsertRows(0, 14));
    ASSERT_TRUE(data.InsertRows(7, 3)); // opens three empty rows in the middle
    EXPECT_EQ(data.rowCount(), 17);
    EXPECT_GE(data.capacity(), 30);
    for (int32_t r = 0; r < data.rowCount(); ++r)
        EXPECT_TRUE(data.RowIsEmpty(r)) << r;
}
