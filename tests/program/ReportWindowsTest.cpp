// The report windows as a user works them from the Reports menu: the A/R ageing's As of date typed and
// left with Tab or Return recomputes the report, a date it cannot read leaves the keyboard in its field,
// a day past its month's end is named in its message and the message's OK opens no other report,
// a window takes the height of its report when the range changes, and the Profit & Loss menu item names
// its report as the window does.

#include "UserBooks.h"

#include "controls/LegacyToolbar.h"
#include "core/base/WindowGlue.h"
#include "core/ui/QtAlertPresenter.h"
#include "kit/CompanyWindowArea.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "reports/output/ReportLayout.h"
#include "reports/ui/ReportView.h"
#include "support/ModalRun.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

namespace {

using namespace usertest;

class ReportWindowsTest : public UserBooks {
protected:
    ReportWindowsTest() { clockStart = programtest::booksYearNow(); }
    void SetUp() override {
        UserBooks::SetUp();
        if (HasFatalFailure())
            return;
        // A sale of 3,560.00 on 15 December.
        record(4, receivables, customer, {{income, customer, 0, -356000}});
    }
    static TFWindowRef frontReport() {
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                return w;
        return nullptr;
    }
    static ReportDefType* reportOf(TFWindowRef window) {
        return window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
    }
    ReportDefType* openReport(int32_t command) {
        EXPECT_TRUE(DoMenuCommand(command, nullptr)) << command;
        turn();
        return reportOf(frontReport());
    }
    static QLineEdit* barField(ReportDefType* report, int16_t id) {
        return report && report->toolbar ? testsupport::LineEditOf(ToolbarGetObj(report->toolbar.get(), id))
                                         : nullptr;
    }
    // Clicks into the field, types over it and leaves it with the key.
    static void typeAndLeave(QLineEdit* field, const QString& text, Qt::Key key) {
        ASSERT_TRUE(field);
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, key);
        turn();
    }
    // The total the report shows on its last row, as the window draws it.
    static QString lastTotal(ReportDefType* report) {
        const Report* r = report && report->tree ? static_cast<const Report*>(report->tree->view) : nullptr;
        if (!r || r->rows.empty())
            return {};
        for (int32_t col = int32_t(r->cols.size()) - 1; col >= 0; --col)
            if (r->cols[size_t(col)].shown)
                if (const QString text = FormatCellValue(r, int32_t(r->rows.size()) - 1, col);
                    !text.isEmpty())
                    return text;
        return {};
    }
    static QString dateText(int day, int month, int year) {
        return DateToNSString(DateType(int16_t(day), int16_t(month), int16_t(year - 1900)));
    }
    void shoot(QWidget* window, const QString& name) {
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        turn();
        EXPECT_TRUE(testsupport::SaveScreenshot(&main(), {}, dir + QLatin1Char('/') + name, true));
        (void)window;
    }
};

// Reports > Customers & Receivables > A/R Aging Summary: an As of date before the sale empties the
// report and one after it brings the sale back, whether the field is left with Tab or Return.
TEST_F(ReportWindowsTest, TheAgeingAsOfDateRecomputesWhenLeftWithTabOrReturn) {
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Return");
        ReportDefType* report = openReport(183);
        ASSERT_TRUE(report && report->reportDefType == 12);
        QLineEdit* asOf = barField(report, 15);
        ASSERT_TRUE(asOf);
        EXPECT_EQ(lastTotal(report).toStdString(), "3,560.00");
        typeAndLeave(asOf, dateText(1, 12, 2026), key);
        EXPECT_EQ(frontReport(), report->window) << "Return in the bar zooms into nothing";
        EXPECT_EQ(report->dateCrit.to, DateType(1, 12, 126));
        EXPECT_NE(lastTotal(report).toStdString(), "3,560.00") << "the sale of 15 December is not made yet";
        EXPECT_FALSE(report->regenOnFocusExit);
        typeAndLeave(asOf, dateText(31, 12, 2026), key);
        EXPECT_EQ(lastTotal(report).toStdString(), "3,560.00");
        WinClose(frontReport());
        turn();
    }
    failShown();
}

// A date the field cannot read is warned of, and the keyboard is back in the field to mend it.
TEST_F(ReportWindowsTest, AnAsOfDateItCannotReadKeepsTheKeyboardInTheField) {
    for (const auto& [command, key] : {std::pair{183, Qt::Key_Tab}, std::pair{183, Qt::Key_Return},
                                       std::pair{172, Qt::Key_Tab}, std::pair{172, Qt::Key_Return}}) {
        SCOPED_TRACE(testing::Message() << command << (key == Qt::Key_Tab ? " Tab" : " Return"));
        ReportDefType* report = openReport(command);
        ASSERT_TRUE(report);
        QLineEdit* field = barField(report, command == 183 ? 15 : 3);
        ASSERT_TRUE(field);
        typeAndLeave(field, QStringLiteral("11/45/2026"), key);
        EXPECT_EQ(alerts.shown.size(), 1u);
        alerts.shown.clear();
        EXPECT_EQ(QApplication::focusWidget(), field)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "none");
        typeAndLeave(field, dateText(31, 12, 2026), Qt::Key_Tab);
        EXPECT_EQ(report->dateCrit.to, DateType(31, 12, 126));
        WinClose(frontReport());
        turn();
    }
    failShown();
}

// A day past its month's end (11/31/13), typed into a report's date and left with Return or Tab, is named
// as such in a real message box; its OK (by key or by click) opens no other report and gives the keyboard
// back to the field, where a date that exists is then taken.
TEST_F(ReportWindowsTest, ADayPastItsMonthsEndIsNamedAndItsOKOpensNothing) {
    QtAlertPresenter boxes;
    ScopedAlertPresenter shownBoxes{&boxes};
    struct Case {
        int32_t command;
        int16_t field;
        Qt::Key leave;
        bool okByKey;
        int mendedDay; // of December 2026
    };
    // The ageing's As of; the Profit & Loss's To and From.
    const Case cases[] = {{183, 15, Qt::Key_Return, true, 20},
                          {183, 15, Qt::Key_Return, false, 20},
                          {183, 15, Qt::Key_Tab, true, 20},
                          {172, 3, Qt::Key_Return, true, 27},
                          {172, 2, Qt::Key_Tab, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << (c.leave == Qt::Key_Tab ? " Tab" : " Return")
                                        << (c.okByKey ? ", OK by key" : ", OK clicked"));
        ReportDefType* report = openReport(c.command);
        ASSERT_TRUE(report);
        QLineEdit* field = barField(report, c.field);
        ASSERT_TRUE(field);
        const DateCritType before = report->dateCrit;
        QStringList messages;
        testsupport::whenModalRuns<QMessageBox>(
            [](QWidget* w) { return qobject_cast<QMessageBox*>(w); },
            [&messages, &c](QMessageBox& box) {
                messages << box.informativeText();
                if (const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
                    QDir().mkpath(dir);
                    testsupport::SaveScreenshot(&box, {}, dir + QStringLiteral("/report_no_such_day.png"),
                                                true);
                }
                if (c.okByKey)
                    QTest::keyClick(&box, Qt::Key_Return);
                else if (QAbstractButton* ok = box.buttons().value(0))
                    QTest::mouseClick(ok, Qt::LeftButton);
            });
        typeAndLeave(field, QStringLiteral("11/31/13"), c.leave);
        turn();
        EXPECT_EQ(messages.join(u'|').toStdString(), "11/31/13 is not a date: November 2013 has 30 days.");
        QStringList shown;
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                shown << w->windowTitle();
        EXPECT_EQ(shown.size(), 1) << shown.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(frontReport(), report->window);
        EXPECT_EQ(QApplication::focusWidget(), field)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "none");
        EXPECT_EQ(field->text().toStdString(), "11/31/13");
        EXPECT_EQ(report->dateCrit.to, before.to);
        shoot(qobject_cast<QWidget*>(report->window), QStringLiteral("report_after_no_such_day.png"));
        // The keyboard is where the date is mended.
        field->selectAll();
        QTest::keyClicks(field, dateText(c.mendedDay, 12, 2026));
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
        EXPECT_EQ(c.field == 2 ? report->dateCrit.from : report->dateCrit.to,
                  DateType(int16_t(c.mendedDay), 12, 126));
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                WinClose(w);
        turn();
    }
    failShown();
}

// Reports > Company & Financial > Profit & Loss: the window shows every line of its report, and when a
// range with nothing in it is typed it takes the report's height, and grows again with the sale.
TEST_F(ReportWindowsTest, AReportWindowTakesItsReportsHeightWhenTheRangeChanges) {
    ReportDefType* report = openReport(172);
    ASSERT_TRUE(report);
    QWidget* window = qobject_cast<QWidget*>(report->window);
    ASSERT_TRUE(window);
    const auto fits = [&](const char* what) {
        turn();
        auto* r = static_cast<Report*>(report->tree->view);
        ASSERT_TRUE(r);
        uint32_t width = 0, height = 0;
        RepViewGetDimensions(r, &width, &height, nullptr, nullptr);
        auto* view = window->findChild<QWidget*>(QStringLiteral("reportView"));
        ASSERT_TRUE(view);
        const int wanted = int(height) + ReportViewBandHeight(r);
        EXPECT_GE(view->height(), wanted) << what;
        EXPECT_LE(view->height(), wanted + 2) << what;
    };
    fits("opened");
    shoot(window, QStringLiteral("report_pnl_opened.png"));
    typeAndLeave(barField(report, 2), dateText(1, 11, 2026), Qt::Key_Tab);
    typeAndLeave(barField(report, 3), dateText(30, 11, 2026), Qt::Key_Tab);
    fits("an empty November");
    shoot(window, QStringLiteral("report_pnl_empty.png"));
    typeAndLeave(barField(report, 3), dateText(31, 12, 2026), Qt::Key_Tab);
    fits("November and December");
    failShown();
}

// A report window opens tall enough to show its rows, also when the report asks something first (the job
// of a job report, asked on its window before its toolbar is filled): Profit & Loss, Job Profitability
// Detail and Job Estimates vs. Actuals Detail from the Reports menu.
TEST_F(ReportWindowsTest, AReportWindowOpensTallEnoughForItsRows) {
    for (const int32_t command : {172, 814, 816}) {
        SCOPED_TRACE(command);
        withModalForm([&] { ASSERT_TRUE(DoMenuCommand(command, nullptr)); },
                      [](FormWinType* asked) { click(asked, kOKButtonID); });
        turn();
        TFWindowRef front = frontReport();
        ReportDefType* report = reportOf(front);
        ASSERT_TRUE(report && report->tree && report->tree->view);
        auto* r = static_cast<Report*>(report->tree->view);
        ASSERT_GT(r->rows.size(), 2u);
        uint32_t width = 0, height = 0;
        RepViewGetDimensions(r, &width, &height, nullptr, nullptr);
        auto* view = qobject_cast<QWidget*>(front)->findChild<QWidget*>(QStringLiteral("reportView"));
        ASSERT_TRUE(view);
        EXPECT_GE(view->height(), int(height) + ReportViewBandHeight(r)) << r->rows.size() << " rows";
        shoot(qobject_cast<QWidget*>(front), QStringLiteral("report_opened_%1.png").arg(command));
        WinClose(front);
        turn();
    }
    failShown();
}

// The Reports menu names the report as its window and its heading do.
TEST_F(ReportWindowsTest, TheProfitAndLossMenuItemNamesItsReport) {
    QAction* action = main().menuBar()->findChild<QAction*>(QStringLiteral("command172"));
    ASSERT_TRUE(action);
    QString menuText = action->text();
    menuText.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    ReportDefType* report = openReport(172);
    ASSERT_TRUE(report);
    EXPECT_EQ(qobject_cast<QWidget*>(report->window)->windowTitle().toStdString(), menuText.toStdString());
    failShown();
}

} // namespace
