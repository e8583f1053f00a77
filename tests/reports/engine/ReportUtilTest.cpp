/*
 * Checks the helpers that turn a report's settings into periods, dates, wording and axis choices,
 * and the queueing of its refresh requests. The first tests are mostly tables of inputs and
 * expected results run through one helper each. The last two use a LiveReport, whose counters show
 * what happened once RunQueuedMessages has let the posted work run. Today's date and the alert
 * presenter are replaced for a test and must be put back, as other tests share them.
 */
#include "reports/engine/ReportUtil.h"
#include "../ReportFakes.h"
#include "core/base/AlertService.h"
#include "core/base/DateType.h"
#include "forms/PickList.h"
#include "reports/engine/ReportPeriods.h"
#include "transactions/txlist/TCrit.h"

#include <gtest/gtest.h>

namespace {

// DateType takes day, month and years since 1900, so D(2011, 3, 1) becomes DateType(1, 3, 111).
DateType D(int y, int m, int d) {
    return DateType(d, m, y - 1900);
}

TEST(ReportUtilTest, PeriodKindsToRows) {
    // Kinds 7 and 8 depend on the calendar: type 0 gives rows 8 and 9, the others listed give 6
    // and 7. Kinds 32 and 33 follow them, and kind 30 lands on row 4 like kind 5, whichever
    // calendar is listed.
    const struct {
        int16_t calendarType, kind, row;
    } rows[] = {
        {0, 1, 0},  {0, 5, 4},  {0, 6, 5},  {0, 7, 8},  {0, 8, 9},  {1, 7, 6},
        {1, 8, 7},  {3, 7, 6},  {3, 8, 7},  {2, 7, 6},  {0, 30, 4}, {1, 30, 4},
        {3, 30, 4}, {0, 32, 8}, {1, 32, 6}, {0, 33, 9}, {1, 26, 0},
    };
    for (const auto& r : rows) {
        ReportDefType report;
        report.calendarType = r.calendarType;
        EXPECT_EQ(RptAxisToDateFunc(&report, r.kind), r.row) << r.calendarType << "/" << r.kind;
    }
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    // A missing report with this kind falls back to row 0 and raises one alert, which the scripted
    // presenter records.
    EXPECT_EQ(RptAxisToDateFunc(nullptr, 11), 0);
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(AxisIsDateFunc(8));
    EXPECT_TRUE(AxisIsDateFunc(26));
    EXPECT_FALSE(AxisIsDateFunc(0));
    EXPECT_FALSE(AxisIsDateFunc(9));
    EXPECT_FALSE(AxisIsDateFunc(34));
    for (uint8_t c : {0, 5, 6, 7, 8, 9, 10, 11, 13})
        EXPECT_TRUE(ReportTypeUsesTxDict(c)) << int(c);
    for (uint8_t c : {1, 2, 3, 4, 12, 14, 20})
        EXPECT_FALSE(ReportTypeUsesTxDict(c)) << int(c);
}

TEST(ReportUtilTest, PreviousPeriod) {
    // Periods move by calendar units, not by day counts: the 31 days of March become the 28 days
    // of February. A Wednesday to Tuesday week keeps its weekdays and moves back seven days.
    const struct {
        const char* what;
        int16_t colAxis;
        DateType from, to, prevFrom, prevTo;
    } rows[] = {
        {"whole month", 6, D(2011, 3, 1), D(2011, 3, 31), D(2011, 2, 1), D(2011, 2, 28)},
        {"half months from the 14th", 5, D(2011, 3, 14), D(2011, 3, 31), D(2011, 2, 28), D(2011, 3, 15)},
        {"Wednesday to Tuesday", 2, D(2011, 3, 2), D(2011, 3, 8), D(2011, 2, 23), D(2011, 3, 1)},
        {"whole quarter", 7, D(2011, 4, 1), D(2011, 6, 30), D(2011, 1, 1), D(2011, 3, 31)},
        {"whole year", 8, D(2011, 1, 1), D(2011, 12, 31), D(2010, 1, 1), D(2010, 12, 31)},
    };
    for (const auto& r : rows) {
        ReportDefType report;
        report.colAxis = r.colAxis;
        // The helper rewrites both dates in place, so it gets copies and the table row stays as
        // written.
        DateType from = r.from, to = r.to;
        RptPrevPeriod(&report, &from, &to);
        EXPECT_EQ(from, r.prevFrom) << r.what;
        EXPECT_EQ(to, r.prevTo) << r.what;
    }
}

TEST(ReportUtilTest, AgeingDate) {
    SetTodayOverride(D(2014, 5, 6));
    ReportDefType report;
    // With all dates selected the stored end date is ignored and ageing runs to today. A custom
    // range uses its end date, unless that is the open-ended HighDate, which means today again.
    report.dateCrit = {kDTCritAll, 0, D(2011, 1, 1), D(2011, 6, 30)};
    EXPECT_EQ(RptAgingDate(&report), D(2014, 5, 6));
    report.dateCrit.code = kDTCritCustom;
    EXPECT_EQ(RptAgingDate(&report), D(2011, 6, 30));
    report.dateCrit.to = HighDate();
    EXPECT_EQ(RptAgingDate(&report), D(2014, 5, 6));
    // The override outlives the test unless cleared. The checks above are EXPECTs, which carry on
    // after a failure, so this line is still reached.
    SetTodayOverride(std::nullopt);
}

TEST(ReportUtilTest, CalendarWordInsertion) {
    EXPECT_EQ(InsertCalendarTypeWord(QStringLiteral("This Month"), 1), QStringLiteral("This Month"));
    EXPECT_EQ(InsertCalendarTypeWord(QStringLiteral("This Year"), 1), QStringLiteral("This Fiscal Year"));
    // Only the first matching word gets the insertion: Quarter is changed and the later Year is
    // left alone.
    EXPECT_EQ(InsertCalendarTypeWord(QStringLiteral("Last Quarter of the Year"), 0),
              QStringLiteral("Last Calendar Quarter of the Year"));
    EXPECT_EQ(InsertCalendarTypeWord(QStringLiteral("This Year"), 3), QStringLiteral("This Tax Year"));
    // The input has 1015 + 5 = 1020 characters and the inserted word with its space adds 7, making
    // 1027. The result is cut to 1023, which drops exactly the final "Year".
    const QString longText = QString(1015, QLatin1Char('a')) + QStringLiteral(" Year");
    const QString cut = InsertCalendarTypeWord(longText, 1);
    EXPECT_EQ(cut, QString(1015, QLatin1Char('a')) + QStringLiteral(" Fiscal "));
}

TEST(ReportUtilTest, CalendarWordingOfAPickList) {
    const struct {
        int16_t calendarType;
        const char* thisYear;
    } rows[] = {
        {0, "This Calendar Year"}, {1, "This Fiscal Year"}, {3, "This Tax Year"}, {7, "This Fiscal Year"}};
    // Calendar type 7 has no wording of its own and comes out as fiscal, like type 1. The
    // placeholder texts show that the wording is replaced, not extended.
    for (const auto& r : rows) {
        PickList list;
        list.AddItem(kDTCritThisYear, QStringLiteral("?"));
        list.AddItem(kDTCritToday, QStringLiteral("?"));
        SetCalendarTypeString(&list, r.calendarType);
        EXPECT_EQ(list.GetText(kDTCritThisYear), QString::fromLatin1(r.thisYear)) << r.calendarType;
        EXPECT_EQ(list.GetText(kDTCritToday), QStringLiteral("Today"));
        InsertCalendarTypeString(&list, 1); // a text without either word keeps it
        EXPECT_EQ(list.GetText(kDTCritToday), QStringLiteral("Today"));
    }
}

TEST(ReportUtilTest, AxesAgainstFilters) {
    TCritEditType vendorsOnly;
    vendorsOnly.nameCrit.crit = 4; // the vendors choice
    const struct {
        int16_t row, col;
        bool confirm;
        int answer;
        bool expected;
        int alerts;
    } rows[] = {
        {13, 6, false, 0, false, 0},
        {13, 6, true, 1, true, 1},
        {13, 6, true, 2, false, 1},
        {11, 0, false, 0, true, 0},
    };
    for (const auto& r : rows) {
        ScriptedAlertPresenter alerts;
        ScopedAlertPresenter scoped(&alerts);
        // The answer must be queued before the call, since the alert is raised inside it. Rows
        // with answer 0 expect no alert: either the clash is refused silently or there is no
        // clash.
        if (r.answer)
            alerts.answer(r.answer);
        EXPECT_EQ(RptCheckAxisAndFilter(r.row, r.col, &vendorsOnly, r.confirm, nullptr), r.expected) << r.row;
        EXPECT_EQ(alerts.shown.size(), r.alerts) << r.row;
    }
}

TEST(ReportUtilTest, ABurstOfRequestsIsOneMessage) {
    LiveReport live;
    PostRegenReport(live.report, false, false);
    PostRegenReport(live.report, false, false);
    // The third request asks for a full regeneration, which takes the place of the recalculation
    // the first two asked for: one regen and no recalc.
    PostRegenReport(live.report, true, false);
    EXPECT_TRUE(live.report->needsRegen);
    RunQueuedMessages();
    EXPECT_EQ(live.windowing.regenMessages, 1);
    EXPECT_EQ(live.regens, 1);
    EXPECT_EQ(live.recalcs, 0);
    EXPECT_FALSE(live.report->needsRegen || live.report->needsRecalc);

    // With the earlier message handled and the flags cleared, a new request posts a second
    // message, and this time it is only a recalculation.
    PostRegenReport(live.report, false, false);
    RunQueuedMessages();
    EXPECT_EQ(live.windowing.regenMessages, 2);
    EXPECT_EQ(live.recalcs, 1);
    EXPECT_EQ(live.windowing.refreshes.size(), 1u);
}

TEST(ReportUtilTest, FocusOnTheViewConsumesAPendingFilterEdit) {
    LiveReport live;
    live.report->viewerFocus = 1;
    live.report->regenOnFocusExit = true;
    // The focus was already on the view and does not move, yet the call still turns the pending
    // edit into a regeneration request.
    EXPECT_EQ(SetViewerFocus(live.report, 1), 0);
    EXPECT_FALSE(live.report->regenOnFocusExit);
    EXPECT_TRUE(live.report->needsRegen);
    EXPECT_EQ(live.report->viewerFocus, 1);
    live.report->needsRegen = false; // the queued message finds nothing to do
    RunQueuedMessages();
    EXPECT_TRUE(RptStabalize(live.report));
    EXPECT_FALSE(RptStabalize(nullptr));
}

} // namespace
