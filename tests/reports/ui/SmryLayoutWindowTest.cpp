// The summary reports' modify dialogs from the program's start-up: the profit and loss opened from its
// menu command with Alt held comes up with its dialog, whose boxes are driven by clicks and typing.

#include "ModifyDialogSupport.h"
#include "ReportWindowFixture.h"

#include "app/document/AppDelegate.h"
#include "app/document/SavedDesktop.h"
#include "controls/FOPick.h"
#include "controls/LegacyToolbar.h"
#include "core/base/SystemMetrics.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "reports/center/SmryLayout.h"
#include "reports/ui/ReportFilterEditors.h"
#include "reports/ui/ReportFiltersWindow.h"
#include "support/FormEngineUI.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTimeZone>
#include <QTimer>

namespace {

// Drives the modify dialogs while they are modal. The first callback of withModalForm opens the
// dialog and does not return until it closes; the second works on it meanwhile and has to close
// it, with OK or with object 52, which cancels. What OK stored in the report is therefore checked
// after withModalForm, and the dialog's own edit data inside the callback.
class SmryLayoutWindowTest : public ReportWindowTest {
protected:
    // Replaces the program's source of modifier keys. The change lasts beyond the call, so whoever
    // holds Alt must also release it; releasing installs a source that reports no keys.
    static void holdAlt(bool held) {
        if (held)
            SetModifierSource([](bool) {
                ModifierState m;
                m.option = true;
                return m;
            });
        else
            SetModifierSource([](bool) { return ModifierState(); });
    }
    // Opens the report of the menu command with Alt held; `answer` runs on its modal dialog.
    bool openWithDialog(int32_t command, const std::function<void(FormWinType*)>& answer) {
        // Alt must be down before the command runs, since that is when the dialog is asked for. It
        // is released at two points: in the answer, because DoMenuCommand is still running while
        // the dialog is up and later clicks must not see Alt, and after the command, in case no
        // dialog came.
        holdAlt(true);
        const bool seen = withModalForm(
            [&] {
                DoMenuCommand(command, nullptr);
                holdAlt(false);
            },
            [&](FormWinType* form) {
                holdAlt(false);
                answer(form);
            });
        turn();
        return seen;
    }
    // The cast is unchecked, so this suits only dialogs whose data is a SmryLayoutEdit. The ageing
    // dialog carries an AgingLayoutEdit, and its test does its own cast.
    static SmryLayoutEdit& editOf(FormWinType* form) {
        return *static_cast<SmryLayoutEdit*>(FormWinGetData(form).ptr);
    }
    // In the modal filters window: the memo row switched on, the text typed, Apply.
    static bool applyMemoFilter(const QString& memo) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* filters = w->isVisible() ? qobject_cast<reports::ReportFiltersWindowController*>(
                                                 TFWindowController::controllerOf(w))
                                           : nullptr;
            // Other visible windows, and a filters window that is not modal, are passed over.
            if (!filters || w->windowModality() == Qt::NonModal)
                continue;
            const auto& rows = filters->arrangedRows();
            for (size_t i = 0; i < rows.size(); ++i) {
                if (rows[i]->filterType() != 7)
                    continue;
                filters->rowsView()->rowSwitch(int(i))->click();
                QApplication::processEvents();
                QApplication::processEvents();
            }
            // The memo row is looked up again by its type, with arrangedRows asked afresh, so
            // nothing depends on it keeping its index once it has been switched on.
            for (size_t i = 0; i < filters->arrangedRows().size(); ++i) {
                if (filters->arrangedRows()[i]->filterType() != 7)
                    continue;
                auto* editor = dynamic_cast<reports::EditTextEditor*>(filters->rowsView()->editor(int(i)));
                // Without a text editor on the row the result is false, which the calling test
                // reports as a failure, where typing through a null pointer would crash.
                if (!editor)
                    return false;
                QTest::keyClicks(editor->textField(), memo);
                // The dates row, shown from the start, takes a range of its own.
                for (size_t d = 0; d < filters->arrangedRows().size(); ++d)
                    if (auto* dates = filters->arrangedRows()[d]->filterType() == 1
                                          ? dynamic_cast<reports::DateFilterEditor*>(
                                                filters->rowsView()->editor(int(d)))
                                          : nullptr) {
                        // Noon UTC keeps the calendar day the same in time zones up to nearly
                        // twelve hours either way. The range reaches the dialog as DateType(1, 1,
                        // 125) to DateType(31, 3, 125), years being counted from 1900.
                        dates->setLowDate(QDateTime(QDate(2025, 1, 1), QTime(12, 0), QTimeZone::utc()));
                        dates->setHighDate(QDateTime(QDate(2025, 3, 31), QTime(12, 0), QTimeZone::utc()));
                    }
                QTest::mouseClick(filters->applyButton(), Qt::LeftButton);
                return true;
            }
        }
        return false;
    }
};

TEST_F(SmryLayoutWindowTest, AltOpensTheProfitAndLossWithItsDialogAndPreviousYearAddsTheColumns) {
    // The change boxes start disabled and become enabled once the previous year is on. Only the
    // percent box is then clicked, so the report must end with prevYear and pyPct set and pyDiff
    // clear, which shows that the two change boxes are stored separately.
    const bool seen = openWithDialog(172, [&](FormWinType* form) {
        EXPECT_EQ(FormWinGetMgr(form)->formID, 10100);
        EXPECT_TRUE(isEnabled(form, kSmryPrevYearObj));
        EXPECT_FALSE(isEnabled(form, kSmryPYDiffObj)) << "the change boxes wait for their column";
        click(form, kSmryPrevYearObj);
        EXPECT_TRUE(isChecked(form, kSmryPrevYearObj));
        EXPECT_TRUE(isEnabled(form, kSmryPYDiffObj));
        click(form, kSmryPYPctObj);
        if (QWidget* w = qobject_cast<QWidget*>(FormWinGetWindow(form)))
            testsupport::SaveScreenshot(w, {}, screenshotPath("report_modify_summary.png"), true);
        click(form, kDialogOK);
    });
    ASSERT_TRUE(seen) << "the dialog came up";
    failShown();
    ReportDefType* report = reportOf(frontReport());
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->compareCols.prevYear);
    EXPECT_TRUE(report->compareCols.pyPct);
    EXPECT_FALSE(report->compareCols.pyDiff);
    // The previous year and its percent change stand beside the amounts.
    ASSERT_TRUE(report->subColTree);
    // Three is the least that fits: the amounts, the previous year and the percent change.
    EXPECT_GE(report->subColTree->nodes.size(), 3u) << "the comparison columns are there";
    // The report read its lines once the dialog was done.
    EXPECT_EQ(cell(report, rent), 80000);

    // The desktop brings it back with its columns.
    ASSERT_TRUE(SaveDesktop());
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    program.delegate().applicationOpenFile(companyFile());
    for (int i = 0; i < 4; ++i)
        turn();
    // The report is looked up again because the earlier pointer belongs to the window that closed
    // with the company.
    ReportDefType* back = reportOf(frontReport());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->compareCols.prevYear);
    EXPECT_TRUE(back->compareCols.pyPct);
}

TEST_F(SmryLayoutWindowTest, TheColumnBoxesFollowTheDatesAndTheirColumn) {
    const bool seen = openWithDialog(172, [&](FormWinType* form) {
        // The edit data is read next to the boxes throughout, so a box that looks right while its
        // stored value is stale still fails.
        SmryLayoutEdit& edit = editOf(form);
        click(form, kSmryPrevPeriodObj);
        click(form, kSmryPPPctObj);
        click(form, kSmryYtdObj);
        ASSERT_TRUE(edit.prevPeriod && edit.ppPct && edit.ytd);
        // Clearing the previous period clears and disables its boxes.
        click(form, kSmryPrevPeriodObj);
        EXPECT_FALSE(edit.ppPct);
        EXPECT_FALSE(isEnabled(form, kSmryPPPctObj));
        EXPECT_FALSE(isEnabled(form, kSmryPPDiffObj));
        // Switched on again so that choosing all dates has a previous period to clear, along with
        // the year-to-date box that is still on.
        click(form, kSmryPrevPeriodObj);
        // All dates: every comparison goes.
        choose(form, kSmryDatesPopObj, 0);
        EXPECT_EQ(edit.dateCrit.code, 0);
        for (int16_t id : {kSmryPrevPeriodObj, kSmryPPDiffObj, kSmryPPPctObj, kSmryPrevYearObj,
                           kSmryPYDiffObj, kSmryPYPctObj, kSmryYtdObj, kSmryYtdPctObj}) {
            EXPECT_FALSE(isEnabled(form, id)) << id;
            EXPECT_FALSE(isChecked(form, id)) << id;
        }
        EXPECT_FALSE(edit.prevPeriod || edit.ytd || edit.prevYear);
        // A named range rewrites both dates; typing a date makes the range custom.
        choose(form, kSmryDatesPopObj, kDTCritLastMonth);
        const QDate today = AppServices::now().toLocalTime().date();
        // Starting from day 1 means addMonths never has to shorten the day, and it steps over the
        // year end: on 15 January 2025 this gives 1 December 2024, that is DateType(1, 12, 124).
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        EXPECT_EQ(edit.dateCrit.from, DateType(1, first.month(), first.year() - 1900));
        EXPECT_EQ(field(form, kSmryFromObj)->text().isEmpty(), false);
        EXPECT_TRUE(isEnabled(form, kSmryPrevYearObj));
        // In the order the program shows dates.
        type(form, kSmryToObj, DateToNSString(DateType(31, 12, 125)));
        // Typing a date turns the code from last month into 13, the custom range, and leaves the
        // typed day as it is.
        EXPECT_EQ(edit.dateCrit.code, 13);
        EXPECT_EQ(edit.dateCrit.to, DateType(31, 12, 125));
        // A range without a from date has nothing to compare either.
        click(form, kSmryPrevYearObj);
        ASSERT_TRUE(edit.prevYear);
        QLineEdit* from = field(form, kSmryFromObj);
        ASSERT_NE(from, nullptr);
        // The form's own selection is moved to the field before keys are sent to its line edit.
        // Tab then leaves the emptied field, which is what takes the empty text into the edit
        // data, where month 0 marks a missing date.
        FormWinSelectObj(form, kSmryFromObj, kFocusTypeMove);
        from->selectAll();
        QTest::keyClick(from, Qt::Key_Backspace);
        QTest::keyClick(from, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(edit.dateCrit.from.GetMonth(), 0);
        EXPECT_FALSE(edit.prevYear);
        EXPECT_FALSE(isEnabled(form, kSmryPrevYearObj));
        click(form, 52);
    });
    ASSERT_TRUE(seen);
    failShown();
}

TEST_F(SmryLayoutWindowTest, CancellingTheDialogOfAnOpenReportLeavesItAsItWas) {
    TFWindowRef window = open(172);
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    // Copied by value before the dialog opens, so it can be compared with the report's own dates
    // afterwards.
    const DateCritType dates = report->dateCrit;
    const bool seen = withModalForm([&] { DoLayoutDialog(report); },
                                    [&](FormWinType* form) {
                                        click(form, kSmryPrevYearObj);
                                        choose(form, kSmryDatesPopObj, kDTCritLastMonth);
                                        click(form, 52);
                                    });
    ASSERT_TRUE(seen);
    EXPECT_FALSE(report->compareCols.prevYear);
    EXPECT_EQ(report->dateCrit.code, dates.code);
    // Both flags must stay false: a cancelled dialog may not cause the report to be read or
    // computed again.
    EXPECT_FALSE(report->needsRegen);
    EXPECT_FALSE(report->needsRecalc);
}

TEST_F(SmryLayoutWindowTest, TheBudgetDialogChecksItsAxesAndItsActualAmounts) {
    TFWindowRef window = CreateStdReport(24, nullptr, nullptr, false, nullptr, false);
    turn();
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->compareCols.budget);
    // Set directly on the report so that there is something to lose: the cancelled dialog must
    // keep these two, and the saved one must clear them. With excludeCurPeriod false the dialog
    // starts with the actual amounts included, so one click on 2031 switches them off.
    report->compareCols.budDiff = report->compareCols.budPct = true;
    report->compareCols.excludeCurPeriod = false;
    // Cancelled: the report stays as it was, but a memo applied in the filters window stays too.
    bool filtered = false;
    ASSERT_TRUE(
        withModalForm([&] { DoLayoutDialog(report); },
                      [&](FormWinType* form) {
                          EXPECT_EQ(FormWinGetMgr(form)->formID, 9000);
                          ASSERT_TRUE(isEnabled(form, 2037));
                          // The timer has to be set before the click on 2037, because that click
                          // opens the modal filters window and returns only once it is closed. The
                          // filters are filled in from the event loop running inside the click.
                          QTimer::singleShot(50, [&] { filtered = applyMemoFilter(QStringLiteral("Rent")); });
                          click(form, 2037);
                          // The range the filters took comes back into the dialog's dates.
                          EXPECT_EQ(editOf(form).dateCrit.from, DateType(1, 1, 125));
                          EXPECT_EQ(editOf(form).dateCrit.to, DateType(31, 3, 125));
                          EXPECT_EQ(field(form, kSmryFromObj)->text(), DateToNSString(DateType(1, 1, 125)));
                          // The actual amounts are switched off and the dialog is then cancelled,
                          // so budDiff must still be true afterwards. The memo differs: Apply has
                          // already put it into the report's criteria, beyond the reach of the
                          // cancel.
                          click(form, 2031);
                          click(form, 52);
                      }));
    EXPECT_TRUE(filtered) << "the filters window came up over the dialog";
    EXPECT_EQ(report->critEdit->memo, QStringLiteral("Rent"));
    EXPECT_TRUE(report->compareCols.budDiff);
    turn();
    failShown();

    bool refused = false;
    ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(report); },
                              [&](FormWinType* form) {
                                  SmryLayoutEdit& edit = editOf(form);
                                  EXPECT_TRUE(isEnabled(form, 2017));
                                  // Objects 2017 and 2018 depend on the actual amounts and are
                                  // disabled together with them.
                                  click(form, 2031);
                                  EXPECT_FALSE(edit.includeActuals);
                                  EXPECT_FALSE(isEnabled(form, 2017));
                                  EXPECT_FALSE(isEnabled(form, 2018));
                                  // Months against months cannot be saved.
                                  choose(form, 2032, 6);
                                  choose(form, 2033, 6);
                                  click(form, kDialogOK);
                                  // A refusal needs both signs, the same dialog still being the
                                  // modal one and an alert having been shown. It is noted before
                                  // the list is cleared.
                                  refused = modalForm() == form && !alerts.shown.isEmpty();
                                  alerts.shown.clear();
                                  // Changing one of the two pop-ups is enough to be accepted.
                                  // Object 2033 sets the rows and 2032 the columns, so the report
                                  // ends with row axis 11 and column axis 6.
                                  choose(form, 2033, 11);
                                  click(form, kDialogOK);
                              }));
    EXPECT_TRUE(refused) << "the pair was refused with the dialog kept";
    failShown();
    EXPECT_EQ(report->rowAxis, 11);
    EXPECT_EQ(report->colAxis, 6);
    EXPECT_FALSE(report->compareCols.budDiff) << "stored false whatever the boxes show";
    EXPECT_FALSE(report->compareCols.budPct);

    // With the budget column off, the advanced options offer the budgets-only box disabled.
    report->compareCols.budget = false;
    // Starts true so that the test fails if the advanced window does not come up and nothing
    // writes the flag.
    bool offered = true;
    ASSERT_TRUE(withModalForm([&] { DoLayoutDialog(report); },
                              [&](FormWinType* form) {
                                  QTimer::singleShot(50, [&] {
                                      for (QWidget* w : QApplication::topLevelWidgets()) {
                                          FormWinType* adv = w->isVisible() ? FormWinFromWindow(w) : nullptr;
                                          // The modify dialog is itself a visible form at this
                                          // moment, so it is excluded and the window is picked by
                                          // its form number. Cancelling that window ends the click
                                          // on 2030, and the modify dialog can then be closed.
                                          if (adv && adv != form && FormWinGetMgr(adv)->formID == 9100) {
                                              offered = isEnabled(adv, kSmryAdvBudgetOnlyObj);
                                              click(adv, 52);
                                              return;
                                          }
                                      }
                                  });
                                  click(form, 2030);
                                  click(form, 52);
                              }));
    EXPECT_FALSE(offered);
}

TEST_F(SmryLayoutWindowTest, TheAgeingDialogKeepsItsFiguresInBoundsAndItsFromDateOnTheAsOfDate) {
    TFWindowRef window = CreateStdReport(12, nullptr, nullptr, false, nullptr, false);
    turn();
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    // Kept to show, by the later comparison with 15, that the value saved is a real change and not
    // the one the report began with.
    const int16_t intervals = report->specifics.aging.intervals;
    int refusals = 0;
    ASSERT_TRUE(withModalForm(
        [&] { DoLayoutDialog(report); },
        [&](FormWinType* form) {
            EXPECT_EQ(FormWinGetMgr(form)->formID, 3700);
            auto& edit = *static_cast<AgingLayoutEdit*>(FormWinGetData(form).ptr);
            // One date is typed and the from date must follow it, so both ends of the range become
            // 15 June 2026.
            type(form, kAgingToObj, DateToNSString(DateType(15, 6, 126)));
            EXPECT_EQ(edit.dateCrit.code, 13);
            EXPECT_EQ(edit.dateCrit.from, edit.dateCrit.to);
            // Four pairs that must be refused: an interval of zero, an interval of 400 days
            // reaching only through 90, 3000 steps of one day, and 30 days through 4000, which is
            // more than 133 steps.
            for (const auto& [interval, through] : std::vector<std::pair<const char*, const char*>>{
                     {"0", "90"}, {"400", "90"}, {"1", "3000"}, {"30", "4000"}}) {
                type(form, kAgingIntervalsObj, QString::fromLatin1(interval));
                type(form, kAgingThroughObj, QString::fromLatin1(through));
                // The check OK makes before the dialog may close.
                if (!FormMgrValidate(FormWinGetMgr(form), true, true) && !alerts.shown.isEmpty())
                    ++refusals;
                alerts.shown.clear();
            }
            // A valid pair at the end, 15 days through 60 or four steps, lets OK close the same
            // dialog that has just refused the others.
            type(form, kAgingIntervalsObj, QStringLiteral("15"));
            type(form, kAgingThroughObj, QStringLiteral("60"));
            click(form, kDialogOK);
        }));
    EXPECT_EQ(refusals, 4);
    failShown();
    EXPECT_NE(intervals, 15);
    EXPECT_EQ(report->specifics.aging.intervals, 15);
    EXPECT_EQ(report->specifics.aging.ageThrough, 60);
    EXPECT_EQ(report->dateCrit.to, DateType(15, 6, 126));
    // The result is 0 when the figures are accepted, otherwise the id of the field to correct. Ten
    // steps of 365 days pass, while 101 steps of one day are refused on the through field.
    EXPECT_EQ(AgingBoundsProblem(365, 3650), 0);
    EXPECT_EQ(AgingBoundsProblem(1, 101), kAgingThroughObj);
}

TEST_F(SmryLayoutWindowTest, TheDialogsShowTheObjectsOfTheirReport) {
    ReportDefType* report = reportOf(open(172));
    ASSERT_NE(report, nullptr);
    // The dialogs choose which objects to show by the report's kind, so the test changes the kind
    // of an open profit and loss in place. The real kind is kept here and put back before any
    // dialog is saved with OK.
    const int16_t own = report->reportDefType;
    // The 1099 summary's dialog shows its filters; the income-tax summary's hides the basis.
    report->reportDefType = kStdRep1099;
    ASSERT_TRUE(withModalForm([&] { DoSummaryLayoutNoCol(report); },
                              [&](FormWinType* form) {
                                  for (int16_t id = 2041; id <= 2045; ++id) {
                                      FormObj* o = FormWinGetObj(form, id);
                                      auto* w = o ? qobject_cast<QWidget*>(o->viewer()) : nullptr;
                                      // An object that is absent fails this check just as a hidden
                                      // one does.
                                      EXPECT_TRUE(w && w->isVisible()) << id;
                                  }
                                  click(form, 52);
                              }));
    report->reportDefType = kStdRepIncomeTaxSmry;
    ASSERT_TRUE(withModalForm([&] { DoBSLayout(report); },
                              [&](FormWinType* form) {
                                  for (int16_t id : {2003, 2014, 2015, 2040}) {
                                      FormObj* o = FormWinGetObj(form, id);
                                      auto* w = o ? qobject_cast<QWidget*>(o->viewer()) : nullptr;
                                      // The objects must exist and be hidden; a missing one is not
                                      // accepted as hidden.
                                      EXPECT_TRUE(w && !w->isVisible()) << id;
                                  }
                                  click(form, 52);
                              }));
    report->reportDefType = own;
    // The custom summary refuses rows and columns of one family; the other dialogs take any pair.
    SmryLayoutEdit same;
    same.rowHead = same.colHead = 6;
    EXPECT_FALSE(ValidateRowCol(same.rowHead, same.colHead));
    int shown = 0;
    ASSERT_TRUE(withModalForm([&] { DoSmryRptLayout(report); },
                              [&](FormWinType* form) {
                                  SmryLayoutEdit& edit = editOf(form);
                                  // The validateAxes flag tells the dialogs apart: it is on for
                                  // the custom summary here and off for the income and expense
                                  // dialog opened below.
                                  EXPECT_TRUE(edit.validateAxes);
                                  // The axes are written straight into the edit data, without the
                                  // pop-ups, because OK judges what is stored there. 6 against 6
                                  // keeps the dialog up with one alert; 11 against 6 closes it and
                                  // reaches the report.
                                  edit.rowHead = edit.colHead = 6;
                                  click(form, kDialogOK);
                                  shown = int(alerts.shown.size());
                                  alerts.shown.clear();
                                  EXPECT_EQ(modalForm(), form);
                                  edit.rowHead = 11;
                                  click(form, kDialogOK);
                              }));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(report->rowAxis, 11);
    EXPECT_EQ(report->colAxis, 6);
    ASSERT_TRUE(withModalForm([&] { DoIncExpLayout(report); },
                              [&](FormWinType* form) {
                                  SmryLayoutEdit& edit = editOf(form);
                                  EXPECT_FALSE(edit.validateAxes);
                                  click(form, kDialogOK);
                              }));
    failShown();

    // The advanced options' calendar rewords the dates pop-up and recomputes the range.
    ASSERT_TRUE(withModalForm(
        [&] { DoIncExpLayout(report); },
        [&](FormWinType* form) {
            SmryLayoutEdit& edit = editOf(form);
            // This year is chosen first because its start depends on the calendar, so a change of
            // calendar shows in the range.
            choose(form, kSmryDatesPopObj, kDTCritThisYear);
            QTimer::singleShot(50, [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    FormWinType* adv = w->isVisible() ? FormWinFromWindow(w) : nullptr;
                    if (adv && adv != form && FormWinGetMgr(adv)->formID == 3200) {
                        click(adv, 3207);
                        click(adv, kDialogOK);
                        return;
                    }
                }
            });
            // Set to 1 so that the 0 found after the advanced options can only come from the
            // choice made there. The click below returns once the timer has pressed OK in form
            // 3200.
            edit.calendarType = 1;
            click(form, kSmryAdvancedObj);
            EXPECT_EQ(edit.calendarType, 0);
            auto* pick = dynamic_cast<FOPick*>(FormWinGetObj(form, kSmryDatesPopObj));
            ASSERT_NE(pick, nullptr);
            // The entry is found by its id, not its position, and its text is then compared with
            // the program's own wording for this year.
            const int16_t at = pick->pickList()->IDToItem(kDTCritThisYear);
            EXPECT_EQ(pick->pickList()->GetNthItemText(at), GetIndNSString(12301, kDTCritThisYear));
            // With calendar type 0 the year begins on 1 January; in 2025 that is DateType(1, 1,
            // 125).
            EXPECT_EQ(edit.dateCrit.from,
                      DateType(1, 1, AppServices::now().toLocalTime().date().year() - 1900));
            click(form, 52);
        }));
}

// The band a report window's filter bar is made of, bound to dates of its own.
struct BandDates {
    // The bar's fields are bound to these members and the toolbar gets the address of the whole
    // object, so a BandDates has to outlive the toolbar that uses it.
    int16_t range = 0;
    DateType from, to;
    int16_t basis = 0;
    bool totalsOnly = false;
};

TEST_F(SmryLayoutWindowTest, AFilterBarFieldWithInvalidTextKeepsTheDialogFromOpening) {
    TFWindowRef window = open(172);
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    BandDates band;
    using B = FODataBinder;
    std::vector<ToolbarBinding> bindings = {
        {8, B::dataBinderWithData(&BandDates::range, QStringLiteral("range")), nullptr},
        {7, B::dataBinderWithData(&BandDates::from, QStringLiteral("from")), nullptr},
        {7, B::dataBinderWithData(&BandDates::to, QStringLiteral("to")), nullptr},
        {30, B::dataBinderWithData(&BandDates::basis, QStringLiteral("basis")), nullptr},
        {30, B::dataBinderWithData(&BandDates::basis, QStringLiteral("basis")), nullptr},
        {6, B::dataBinderWithData(&BandDates::totalsOnly, QStringLiteral("totalsOnly")), nullptr},
    };
    // The bar is attached to the report itself because DoLayoutDialog gets nothing but the report,
    // and has to find the field being edited from there.
    report->toolbar = ToolbarCreate(
        window, 0, ToolbarInitMod().textHeight, 32002,
        [](Toolbar*, int16_t, FormObj*, int16_t, FormWord, FormWord, FormWord) { return FormWord(0); },
        FormDataRef::of(&band), ToolbarOwner(), std::move(bindings));
    ASSERT_TRUE(report->toolbar);
    FormMgr* fm = ToolbarGetMgr(report->toolbar.get());
    QLineEdit* from = testsupport::LineEditOf(ToolbarGetObj(report->toolbar.get(), 106));
    ASSERT_NE(from, nullptr);
    // The form manager's selection and the Qt focus are both put on the from field, so the typed
    // keys and the check of the current field concern the same object.
    FormMgrSelectObj(fm, 106, kSelectForward, kFocusTypeMove);
    from->setFocus();
    // No order of day and month makes 45/45 a date, so the field cannot accept it whatever the
    // date format.
    QTest::keyClicks(from, QStringLiteral("45/45"));
    QApplication::processEvents();
    // The answer still cancels a dialog that comes up against expectation, so the test then fails
    // instead of being left in a modal loop.
    EXPECT_FALSE(withModalForm([&] { DoLayoutDialog(report); }, [&](FormWinType* form) { click(form, 52); }))
        << "the dialog waits for the bar's field";
    alerts.shown.clear();
    // A date the field takes lets the dialog come up.
    from->selectAll();
    QTest::keyClicks(from, DateToNSString(DateType(1, 1, 125)));
    QApplication::processEvents();
    EXPECT_TRUE(withModalForm([&] { DoLayoutDialog(report); }, [&](FormWinType* form) { click(form, 52); }));
    failShown();
    // The bar is taken down while band is still alive, and the report's pointer is then emptied so
    // that it does not keep a destroyed toolbar.
    ToolbarDestroy(report->toolbar.get());
    report->toolbar.reset();
}

} // namespace
