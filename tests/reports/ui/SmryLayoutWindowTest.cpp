// The summary reports' modify dialogs from the program's start-up: the profit and loss opened from its
// menu command with Alt held comes up with its dialog, whose boxes are driven by clicks and typing.

#include "ReportWindowFixture.h"

#include "app/AppDelegate.h"
#include "app/SavedDesktop.h"
#include "controls/FOPick.h"
#include "core/SystemMetrics.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "reports/SmryLayout.h"
#include "support/FormEngineUI.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace {

class SmryLayoutWindowTest : public ReportWindowTest {
protected:
    void TearDown() override {
        SetModifierSource({});
        ReportWindowTest::TearDown();
    }
    static void holdAlt(bool held) {
        if (held)
            SetModifierSource([](bool) {
                ModifierState m;
                m.option = true;
                return m;
            });
        else
            SetModifierSource({});
    }
    // Opens the report of the menu command with Alt held; `answer` runs on its modal dialog.
    bool openWithDialog(int32_t command, const std::function<void(FormWinType*)>& answer) {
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
    static bool isChecked(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        auto* b = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        return b && b->isChecked();
    }
    static bool isEnabled(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        auto* w = o ? qobject_cast<QWidget*>(o->viewer()) : nullptr;
        return w && w->isEnabled();
    }
    static SmryLayoutEdit& editOf(FormWinType* form) {
        return *static_cast<SmryLayoutEdit*>(FormWinGetData(form).ptr);
    }
    // Chooses the pop-up's entry of the id as a click on its menu would.
    static void choose(FormWinType* form, int16_t id, int32_t itemID) {
        auto* pick = dynamic_cast<FOPick*>(FormWinGetObj(form, id));
        ASSERT_NE(pick, nullptr) << id;
        auto* combo = qobject_cast<QComboBox*>(pick->viewer());
        ASSERT_NE(combo, nullptr) << id;
        const int16_t index = pick->pickList()->IDToItem(itemID);
        ASSERT_GE(index, 0) << itemID;
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        QApplication::processEvents();
    }
};

TEST_F(SmryLayoutWindowTest, AltOpensTheProfitAndLossWithItsDialogAndPreviousYearAddsTheColumns) {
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
    ReportDefType* back = reportOf(frontReport());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->compareCols.prevYear);
    EXPECT_TRUE(back->compareCols.pyPct);
}

TEST_F(SmryLayoutWindowTest, TheColumnBoxesFollowTheDatesAndTheirColumn) {
    const bool seen = openWithDialog(172, [&](FormWinType* form) {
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
        const QDate today = QDate::currentDate();
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        EXPECT_EQ(edit.dateCrit.from, DateType(1, first.month(), first.year() - 1900));
        EXPECT_EQ(field(form, kSmryFromObj)->text().isEmpty(), false);
        EXPECT_TRUE(isEnabled(form, kSmryPrevYearObj));
        // In the order the program shows dates.
        type(form, kSmryToObj, DateToNSString(DateType(31, 12, 125)));
        EXPECT_EQ(edit.dateCrit.code, 13);
        EXPECT_EQ(edit.dateCrit.to, DateType(31, 12, 125));
        click(form, 52);
    });
    ASSERT_TRUE(seen);
    failShown();
}

TEST_F(SmryLayoutWindowTest, CancellingTheDialogOfAnOpenReportLeavesItAsItWas) {
    TFWindowRef window = open(172);
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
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
    EXPECT_FALSE(report->needsRegen);
    EXPECT_FALSE(report->needsRecalc);
}

} // namespace
