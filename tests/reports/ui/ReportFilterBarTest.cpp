// The report windows' filter bars, from the menu commands that open their reports: which bar a kind gets,
// a named range that regenerates once, the custom entry and typed dates, the header and collapse boxes,
// a refused column axis, and the ageing bar's typed date taken at once while its figures wait for the
// focus to leave.

#include "controls/FOPick.h"
#include "controls/LegacyToolbar.h"
#include "core/base/Messages.h"
#include "forms/PickList.h"
#include "prefs/ReportFormat.h"
#include "reports/axes/ReportToolbarEdit.h"
#include "reports/center/ReportToolbars.h"
#include "reports/engine/ReportUtil.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionComboBox>

#include "ReportWindowFixture.h"

namespace {

// Operates the entries of report filter bars through their real widgets and checks what reaches
// the report: date criteria, axes, flags and the number of regenerations. An entry is found by its
// number in the report's toolbar, its widget is clicked or typed into, and the event loop is
// turned before the test looks at the result. Regenerations are counted by a callback that
// captures the test object, so each test that installs it puts an empty one in its place before it
// ends.
class ReportFilterBarTest : public ReportWindowTest {
protected:
    // Counts the regenerations the report starts from now on.
    void countRegenerations(ReportDefType* report) {
        // Zeroed before the callback goes in, so the regeneration that came with opening the
        // report is not counted. Starts are counted, not finished runs.
        regenerations = 0;
        RptSetCallback(report, [this](ReportDefType*, int16_t message, long, long) {
            if (message == kRptMsgRegenStarts)
                ++regenerations;
        });
    }
    // Null when the report has no bar; choose and clickBox turn that into a test failure.
    static FormObj* object(ReportDefType* report, int16_t id) {
        return report->toolbar ? ToolbarGetObj(report->toolbar.get(), id) : nullptr;
    }
    // Chooses an entry of a bar pop-up as a click on its menu does.
    static void choose(ReportDefType* report, int16_t id, int32_t entry) {
        auto* pick = dynamic_cast<FOPick*>(object(report, id));
        ASSERT_NE(pick, nullptr) << id;
        auto* combo = qobject_cast<QComboBox*>(pick->viewer());
        ASSERT_NE(combo, nullptr) << id;
        // The caller names an entry by its ID in the pick list, while the combo box wants a
        // position. A negative position means that this bar does not offer the entry.
        const int16_t index = pick->pickList()->IDToItem(entry);
        ASSERT_GE(index, 0) << entry;
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand after the index is in place.
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        turn();
    }
    // Types into a bar field and leaves it with Tab.
    static void typeNumber(ReportDefType* report, int16_t id, const QString& text) {
        QLineEdit* line = testsupport::LineEditOf(object(report, id));
        ASSERT_NE(line, nullptr) << id;
        // The form manager's selected entry and Qt's keyboard focus are both set, so that they
        // agree on the field before typing starts.
        FormMgrSelectObj(ToolbarGetMgr(report->toolbar.get()), id, kSelectForward, kFocusTypeMove);
        line->setFocus();
        // With everything selected, the first key replaces the old text instead of adding to it.
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // The text is made with the program's own date formatting, so the test does not depend on one
    // order of day and month.
    static void typeDate(ReportDefType* report, int16_t id, const DateType& date) {
        typeNumber(report, id, DateToNSString(date));
    }
    static void clickBox(ReportDefType* report, int16_t id) {
        FormObj* o = object(report, id);
        auto* box = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_NE(box, nullptr) << id;
        // click() does nothing on a disabled button, so a box that is greyed out shows up as a
        // failed check in the test.
        box->click();
        turn();
    }
    int regenerations = 0;
};

TEST_F(ReportFilterBarTest, EachKindGetsItsBarAndSomeNone) {
    // Numbers here are report types, not menu commands. A null builder stands for a report that
    // has no bar, and no window is opened: only the choice of builder is compared.
    const struct {
        int16_t report;
        bool (*builder)(ReportDefType*);
    } cases[] = {
        {0, DoSummaryToolbar},
        {5, DoSummaryToolbarOneDate},
        {17, DoSummaryToolbarNoCol},
        {22, DoSmryRptToolbar},
        {24, DoBudgetToolbar},
        {12, DoAgingToolbar},
        {9, DoCFFToolbar},
        {14, DoCollectToolbar},
        {18, Do1099SummaryToolbar},
        {39, Do1099DetailToolbar},
        {91, DoTxToolbarPO},
        {25, DoMissCheckToolbar},
        {84, DoAuditTrailToolbar},
        {20, DoJournalToolbar},
        {4, DoTxToolbarNoCol2Dates},
        {45, DoTxToolbarNoColOneDate},
        {19, DoTxRptToolbar},
        {94, nullptr},
        {95, nullptr},
        {114, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportToolbarFor(c.report), c.builder) << c.report;
}

TEST_F(ReportFilterBarTest, TheProfitAndLossBarRegeneratesOnceForARangeAndAtOnceForATypedDate) {
    // open takes a menu command number, while CreateStdReport in the tests below takes a report
    // type.
    TFWindowRef window = open(172);
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->toolbar);
    for (int16_t id : {1, 2, 3, 14, 4, 5})
        EXPECT_TRUE(ToolbarValidObjID(report->toolbar.get(), id)) << id;
    countRegenerations(report);

    choose(report, 1, kDTCritLastMonth);
    EXPECT_EQ(regenerations, 1);
    EXPECT_EQ(report->dateCrit.code, kDTCritLastMonth);
    const QDate today = AppServices::now().toLocalTime().date();
    // Back to the first of this month, then one month back: 15 March goes to 1 March and then to 1
    // February. In January this lands in December of the year before, so the year must be taken
    // from this date and not from today.
    const QDate first = today.addDays(1 - today.day()).addMonths(-1);
    // DateType takes day, month and years since 1900, so 2024 is passed as 124.
    EXPECT_EQ(report->dateCrit.from, DateType(1, first.month(), first.year() - 1900));
    EXPECT_EQ(testsupport::LineEditOf(object(report, 2))->text(), DateToNSString(report->dateCrit.from));

    // The custom entry waits for a date: the first of last month's year, never past last month's end.
    choose(report, 1, kDTCritCustom);
    // Still 1: choosing the custom entry regenerates nothing until a date has been typed.
    EXPECT_EQ(regenerations, 1);
    const DateType from(1, 1, first.year() - 1900);
    typeDate(report, 2, from);
    EXPECT_EQ(report->dateCrit.code, kDTCritCustom);
    EXPECT_EQ(report->dateCrit.from, from);
    EXPECT_EQ(regenerations, 2);

    // The boxes: collapsing regenerates, the header follows its box.
    clickBox(report, 5);
    EXPECT_TRUE(report->isCollapsed);
    // The count runs on through the whole test: one for the range, one for the typed date, one for
    // collapsing.
    EXPECT_EQ(regenerations, 3);
    clickBox(report, 4);
    EXPECT_TRUE(report->rvHeaderHidden);
    // The report's flag says hidden and the view's flag says shown, so the two must be opposite.
    EXPECT_FALSE(static_cast<Report*>(report->tree->view)->hdrftr) << "the view hides its header";
    EXPECT_EQ(regenerations, 3) << "the header box regenerates nothing";
    RptSetCallback(report, {});
    failShown();
}

TEST_F(ReportFilterBarTest, ACalendarTypeChosenInTheLayoutRewordsTheDatesPopUp) {
    TFWindowRef window = open(172);
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->toolbar);
    auto* dates = qobject_cast<QComboBox*>(object(report, 1)->viewer());
    ASSERT_NE(dates, nullptr);
    // Reads the pop-up afresh at each call, so the same lambda gives the wording before and after
    // the change.
    auto texts = [&] {
        QStringList out;
        for (int i = 0; i < dates->count(); ++i)
            out << dates->itemText(i);
        return out;
    };
    const QStringList before = texts();
    SmryLayoutEdit edit;
    // The edit record is filled from the report first, so that writing it back changes the
    // calendar type and nothing else.
    ReportToSmryEdit(&edit, report);
    // Picks a type that differs from the present one: 1 becomes 0, anything else becomes 1.
    // Without a real change the wording could stay the same.
    edit.calendarType = report->calendarType == 1 ? 0 : 1;
    SmryEditToReport(report, &edit);
    turn();
    EXPECT_EQ(report->calendarType, edit.calendarType);
    const QStringList after = texts();
    // The choices must stay as many as before; only their words may change.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(after, before) << after.join(QLatin1Char('|')).toStdString();
    failShown();
}

TEST_F(ReportFilterBarTest, AColumnAxisOfTheRowsFamilyIsRefusedAndResetToTotalOnly) {
    TFWindowRef window = open(172);
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->toolbar);
    // An axis never goes with itself, so the row axis is a sure example of a refused column
    // whatever axis this report starts with.
    ASSERT_FALSE(ValidateRowCol(report->rowAxis, report->rowAxis));
    int16_t proposed = report->rowAxis;
    // This message only asks about a proposed axis. The answer for the refused one is 1, and the
    // report's own column axis is not touched.
    EXPECT_EQ(SmryToolbarProc(report->toolbar.get(), kFMObjMsg7, nullptr, 14, 0, FormWord(&proposed), 0), 1);
    EXPECT_TRUE(alerts.shown.isEmpty()) << "no warning when not asked";
    // The refused axis is put straight into the report, past the question above, so that the
    // handling of the changed message has something to reset.
    report->colAxis = report->rowAxis;
    countRegenerations(report);
    SmryToolbarProc(report->toolbar.get(), kFMObjChanged, nullptr, 14, 0, 0, 0);
    EXPECT_EQ(report->colAxis, 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    alerts.shown.clear();
    // Reset and alert are checked before the event loop turns, the regeneration after it; one is
    // expected, although the axis was changed twice.
    turn();
    EXPECT_EQ(regenerations, 1);
    RptSetCallback(report, {});
}

TEST_F(ReportFilterBarTest, TheAgeingBarsTypedDateRegeneratesAtOnceAndItsFiguresWait) {
    TFWindowRef window = CreateStdReport(12, nullptr, nullptr, false, nullptr, false);
    turn();
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->toolbar);
    countRegenerations(report);
    const DateType asOf(15, 1, AppServices::now().toLocalTime().date().year() - 1900);
    typeDate(report, 15, asOf);
    EXPECT_EQ(regenerations, 1);
    EXPECT_FALSE(report->regenOnFocusExit);
    EXPECT_EQ(report->dateCrit.code, kDTCritCustom);
    EXPECT_EQ(report->dateCrit.from, asOf) << "the from date follows the as-of date";
    // A typed interval waits for the focus to leave the bar's entries: into the report, one regeneration.
    typeNumber(report, 12, QString::number(report->specifics.aging.intervals + 1));
    EXPECT_EQ(regenerations, 1);
    EXPECT_TRUE(report->regenOnFocusExit);
    // Viewer focus 1 is the report itself. Moving there leaves the bar, which uses up the waiting
    // flag and starts the one regeneration.
    SetViewerFocus(report, 1);
    turn();
    EXPECT_FALSE(report->regenOnFocusExit);
    EXPECT_EQ(regenerations, 2);

    // An interval the ageing cannot take is refused, with its warning, before anything regenerates.
    const int16_t interval = report->specifics.aging.intervals;
    typeNumber(report, 12, QStringLiteral("0"));
    ASSERT_EQ(alerts.shown.size(), 1);
    alerts.shown.clear();
    EXPECT_EQ(report->specifics.aging.intervals, interval);
    EXPECT_FALSE(report->regenOnFocusExit);
    // Leaving the bar again shows that the refused value left nothing waiting: the count stays at
    // 2.
    SetViewerFocus(report, 1);
    turn();
    EXPECT_EQ(regenerations, 2);
    RptSetCallback(report, {});
    failShown();
}

} // namespace

namespace {

TEST_F(ReportFilterBarTest, ThePurchaseOrderButtonTogglesReceivedAndRetitles) {
    TFWindowRef window = CreateStdReport(91, nullptr, nullptr, false, nullptr, false);
    turn();
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->toolbar);
    ASSERT_TRUE(report->critEdit);
    countRegenerations(report);
    // 0 becomes 1, anything else 0.
    for (int click = 0; click < 2; ++click) {
        // Worked out before the click, because the click changes the value it is taken from.
        const uint8_t received = report->critEdit->receivedFilter == 0 ? 1 : 0;
        clickBox(report, 8);
        EXPECT_EQ(report->critEdit->receivedFilter, received);
        auto* button = qobject_cast<QAbstractButton*>(object(report, 8)->viewer());
        ASSERT_NE(button, nullptr);
        // The button and the title change together: received uses texts 66 and 68, otherwise 67
        // and 69.
        EXPECT_EQ(button->text(), GetIndNSString(7200, received ? 66 : 67));
        EXPECT_EQ(report->format->texts[ReportFormat::kDefaultTitleText],
                  GetIndNSString(7200, received ? 68 : 69));
    }
    EXPECT_EQ(regenerations, 2);
    RptSetCallback(report, {});
    failShown();
}

TEST_F(ReportFilterBarTest, DownArrowInABarFieldMovesToTheReportOnlyFromAValidField) {
    TFWindowRef window = open(172);
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->toolbar);
    QLineEdit* from = testsupport::LineEditOf(object(report, 2));
    ASSERT_NE(from, nullptr);
    FormMgrSelectObj(ToolbarGetMgr(report->toolbar.get()), 2, kSelectForward, kFocusTypeMove);
    from->setFocus();
    // 2 stands for the bar and 1 for the report; it is set by hand so that the check below can
    // tell whether the focus moved.
    report->viewerFocus = 2;
    from->selectAll();
    // Neither a day nor a month can be 45, so the text is no date in any order of the parts.
    QTest::keyClicks(from, QStringLiteral("45/45"));
    QTest::keyClick(from, Qt::Key_Down);
    turn();
    EXPECT_EQ(report->viewerFocus, 2) << "an invalid date keeps the focus in the bar";
    alerts.shown.clear();
    from->selectAll();
    // The range's own end date is valid and cannot lie after the end of the range, so nothing
    // holds the focus back this time.
    QTest::keyClicks(from, DateToNSString(report->dateCrit.to));
    QTest::keyClick(from, Qt::Key_Down);
    turn();
    EXPECT_EQ(report->viewerFocus, 1);
    failShown();
}

// The Dates pop-up of every kind of bar shows each choice whole, closed and open ("This Fiscal
// Year-to-date", "Last Fiscal Quarter-to-date"), and the bar's controls still sit side by side.
TEST_F(ReportFilterBarTest, TheDatesPopUpShowsEveryChoiceWhole) {
    const struct {
        int16_t report;
        const char* picture;
    } cases[] = {{0, "report_bar_dates_summary.png"},
                 {5, "report_bar_dates_as_of.png"},
                 {12, "report_bar_dates_ageing.png"},
                 {19, "report_bar_dates_transactions.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        int32_t command = 1;
        // Finds the menu command that opens this report type by trying each number; if none does,
        // the search ends at 2000.
        while (command < 2000 && ReportForMenuCommand(command) != c.report)
            ++command;
        TFWindowRef window = open(command);
        ReportDefType* report = reportOf(window);
        ASSERT_TRUE(report && report->toolbar);
        auto* dates = qobject_cast<QComboBox*>(object(report, 1)->viewer());
        ASSERT_NE(dates, nullptr);
        QStyleOptionComboBox option;
        option.initFrom(dates);
        // The width left for text in the closed pop-up, without the arrow and frame, as the
        // current style lays it out.
        const int field =
            dates->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, dates)
                .width();
        dates->showPopup();
        turn();
        // Measured while the list is open; the viewport leaves out a scroll bar, so this is the
        // width the entries really have.
        const int listWidth = dates->view()->viewport()->width();
        for (int i = 0; i < dates->count(); ++i) {
            const int text = dates->fontMetrics().horizontalAdvance(dates->itemText(i));
            EXPECT_LE(text, field) << "closed: " << dates->itemText(i).toStdString();
            EXPECT_LE(text, listWidth) << "open: " << dates->itemText(i).toStdString();
        }
        dates->hidePopup();
        turn();
        // Pictures are written only when the environment names a folder; the width checks run
        // either way.
        if (const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
            EXPECT_TRUE(testsupport::SaveScreenshot(
                &main(), {}, QString::fromLocal8Bit(dir) + u'/' + QLatin1String(c.picture), true));
        }
        // The bar's controls sit side by side, and the window shows the whole bar.
        std::vector<QRect> controls;
        // The bars do not all have the same entries, so numbers a bar lacks and hidden controls
        // are passed over.
        for (int16_t id : {1, 2, 3, 14, 4, 5, 12, 13})
            if (ToolbarValidObjID(report->toolbar.get(), id))
                if (auto* w = qobject_cast<QWidget*>(object(report, id)->viewer()); w && w->isVisible())
                    controls.push_back(w->geometry());
        for (size_t a = 0; a < controls.size(); ++a) {
            EXPECT_LE(controls[a].right(), dates->parentWidget()->width());
            // Every pair is compared. A control covering pixels 0 to 99 and one starting at 99
            // share one pixel and pass; starting at 98 they would share two and fail. Controls
            // that do not meet give width 0.
            for (size_t b = a + 1; b < controls.size(); ++b)
                // Neighbours share their one-pixel edge.
                EXPECT_LE(controls[a].intersected(controls[b]).width(), 1) << a << " " << b;
        }
        // Closed before the next case, so that each bar is measured with its own window in front.
        WinClose(window);
        turn();
    }
    failShown();
}

// In a window area too narrow for the widened bar the Dates pop-up keeps its own width, so that the bar's
// other controls are not pushed further out of sight.
TEST_F(ReportFilterBarTest, TheDatesPopUpKeepsItsWidthWhereTheAreaHasNoRoom) {
    // Narrowed before the report opens, so that the bar is built with the small area already in
    // force.
    showMain(700, 600);
    int32_t command = 1;
    while (command < 2000 && ReportForMenuCommand(command) != 0)
        ++command;
    ReportDefType* report = reportOf(open(command));
    ASSERT_TRUE(report && report->toolbar);
    auto* dates = qobject_cast<QComboBox*>(object(report, 1)->viewer());
    ASSERT_NE(dates, nullptr);
    // In the narrow area the pop-up must be exactly 150 wide, even if its longest choices do not
    // fit.
    EXPECT_EQ(dates->width(), 150);
    failShown();
}

} // namespace
