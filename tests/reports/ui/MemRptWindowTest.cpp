// Memorizing the report on screen from its window and replaying it from Reports > Memorized Reports,
// from the program's start-up: the stored list entry and its body checked with sqlite3.

#include "ReportWindowFixture.h"

#include "controls/LegacyToolbar.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/EdListMReports.h"
#include "reports/center/MemRptStore.h"
#include "reports/output/ReportXml.h"
#include "reports/ui/MemRptMemorize.h"
#include "transactions/txlist/TCrit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Drives memorizing through the real menus and dialogs, then checks the outcome twice: on the
// replayed report's fields and in the file's rows through the sqlite3 program. A typical test
// opens a report, changes its settings, calls memorize(), closes the window and triggers the new
// menu entry. The helpers act on whatever report is in front, so the order of opening and closing
// windows decides which report gets memorized. Most steps end in turn(), so that queued work is
// done before the next check.
class MemRptWindowTest : public ReportWindowTest {
protected:
    // The menu bar's item, its menus validated first as opening them does (submenus fill then).
    QAction* menuAction(const QString& name) {
        // The search is recursive, so nested menus get the signals too. Without them, a menu that
        // is filled on opening would still hold its old items and a newly memorized entry would
        // not be found.
        for (QMenu* menu : main().menuBar()->findChildren<QMenu*>()) {
            Q_EMIT menu->aboutToShow();
            Q_EMIT menu->aboutToHide();
        }
        return main().menuBar()->findChild<QAction*>(name);
    }
    // Finds an entry by its exact text, with the first match winning; an ampersand, as in "Monthly
    // P&L", is compared as it stands. Null means no menu lists the title, which the failed-save
    // test relies on.
    QAction* memorizedEntry(const QString& title) {
        // Called for its side effect of refilling the menus; the returned action is ignored.
        menuAction(QString());
        for (QMenu* menu : main().menuBar()->findChildren<QMenu*>())
            for (QAction* a : menu->actions())
                if (a->text() == title)
                    return a;
        return nullptr;
    }
    TFWindowRef openProfitAndLoss() {
        QAction* a = menuAction(QStringLiteral("command172"));
        // A non-fatal check with an explicit return, because ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_NE(a, nullptr);
        if (!a)
            return nullptr;
        a->trigger();
        turn();
        return frontReport();
    }
    // Edit > Memorize, the name dialog answered by typing the name and pressing OK (or cancelled).
    void memorize(const QString& name, bool expectDialog = true) {
        // Set from inside the timer callback, which captures it and the name by reference, and
        // compared with expectDialog at the end. This is how a test proves that the name was asked
        // for, or that it was not.
        bool dialogSeen = false;
        // Queued before the menu item is triggered, because a modal dialog runs its own event loop
        // and trigger() does not return until it closes. The callback then runs inside that loop
        // and answers the dialog.
        QTimer::singleShot(0, [&] {
            // The cast gives null when no modal widget is up or when it is something other than
            // the name dialog, such as an alert; dialogSeen then stays false.
            auto* dialog = qobject_cast<MemRptNameDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialogSeen = true;
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            // Selecting first makes the typed name replace whatever text the field was offered
            // with.
            dialog->nameField()->selectAll();
            QTest::keyClicks(dialog->nameField(), name);
            QTest::keyClick(dialog->nameField(), Qt::Key_Return);
            // A refused name keeps asking: give up then.
            QTimer::singleShot(0, [] {
                if (auto* again = qobject_cast<MemRptNameDialog*>(QApplication::activeModalWidget()))
                    again->reject();
            });
        });
        QAction* item = menuAction(QStringLiteral("command118"));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        turn();
        EXPECT_EQ(dialogSeen, expectDialog);
    }
    // Reads through a separate process, so it sees committed data and not the program's own cached
    // lists. Columns come back separated by "|" and rows by newlines; the trailing newline is
    // trimmed, so a single value can be compared directly.
    QString sql(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file(), query});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Changes the file from outside the program. A failed ASSERT here ends this helper but not the
    // calling test.
    void sqlWrite(const QString& statement) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {file(), statement});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    // A sub-account of Rent, as the account form writes it, with a check to it; 0 when it could not be made.
    int16_t subAccountOfRent(const char* name, int64_t cents) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.type = 12;
        a.parent = rent;
        a.subLevel = 1;
        const auto made = int16_t(EdListWriteElement(c.get(), gpAccntList(), 0, 0, a));
        // The transaction is ended first and the record number tested second, so a failed write
        // still closes the transaction before 0 is returned.
        if (!c->endTransaction(true) || made <= 0)
            return 0;
        turn();
        // The amount is in cents: 30000 is 300.00.
        record(3, made, cents);
        return made;
    }
    static void closeWindow(TFWindowRef window) {
        // A null window skips the close, but pending events are still run.
        if (auto* w = qobject_cast<QWidget*>(window))
            w->close();
        turn();
    }
};

TEST_F(MemRptWindowTest, MemorizeAProfitAndLossThenReplayItFromTheMemorizedReportsMenu) {
    TFWindowRef window = openProfitAndLoss();
    ASSERT_NE(window, nullptr);
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    // The user's choices that travel with the memorized report, made on the filter bar: Last Month with
    // the keyboard on the dates pop-up, then Collapse.
    ASSERT_TRUE(report->toolbar);
    auto* dates = qobject_cast<QComboBox*>(ToolbarGetObj(report->toolbar.get(), 1)->viewer());
    ASSERT_NE(dates, nullptr);
    dates->setFocus();
    // Home puts the pop-up on its first choice, so that stepping down passes every later one
    // whatever was selected before.
    QTest::keyClick(dates, Qt::Key_Home);
    turn();
    // Stops as soon as the report itself has taken Last Month. The limit of 40 presses keeps a
    // missing choice from looping forever; the assertion after the loop then reports it.
    for (int i = 0; i < 40 && report->dateCrit.code != kDTCritLastMonth; ++i) {
        QTest::keyClick(dates, Qt::Key_Down);
        turn();
    }
    ASSERT_EQ(report->dateCrit.code, kDTCritLastMonth);
    auto* collapse = qobject_cast<QAbstractButton*>(ToolbarGetObj(report->toolbar.get(), 5)->viewer());
    ASSERT_NE(collapse, nullptr);
    collapse->click();
    turn();
    ASSERT_TRUE(report->isCollapsed);
    memorize(QStringLiteral("Monthly P&L"));
    failShown();

    EXPECT_EQ(sql(QStringLiteral("SELECT ZNAME FROM ZMEMRPTS WHERE ZTFDELETED = 0;")),
              QStringLiteral("Monthly P&L"));
    // The join follows the list entry's link to its body record, so an entry pointing at no body
    // gives an empty string and fails the comparison.
    const QString body = sql(QStringLiteral("SELECT h.ZREPORTDEFTYPE FROM ZMEMRPTHDRS h JOIN ZMEMRPTS m "
                                            "ON m.ZMEMRPTRECNUM = h.ZRECNUM;"));
    EXPECT_EQ(body, QString::number(report->reportDefType));
    // Copied while the window is open, so that the later comparison does not read the report after
    // its window has closed.
    const int16_t id = report->reportDefType;
    closeWindow(window);

    QAction* entry = memorizedEntry(QStringLiteral("Monthly P&L"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    turn();
    failShown();
    TFWindowRef again = frontReport();
    ASSERT_NE(again, nullptr);
    ReportDefType* replayed = reportOf(again);
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(replayed->reportDefType, id);
    EXPECT_TRUE(replayed->isCollapsed);
    EXPECT_EQ(replayed->dateCrit.code, kDTCritLastMonth);
    const QDate today = AppServices::now().toLocalTime().date();
    // Going to the first of the month before stepping back avoids day clamping. With today as 14
    // January 2030, this gives 1 December 2029, which the next line expects as DateType(1, 12,
    // 129), since years count from 1900.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    EXPECT_EQ(replayed->dateCrit.from, DateType(1, first.month(), first.year() - 1900));
    // A replayed report remembers the entry it came from; the Replace question below depends on
    // this number.
    EXPECT_GT(replayed->memRptRec, 0);

    // Memorizing the replayed report again asks first: Replace keeps the entry and its body record.
    const QString before = sql(QStringLiteral("SELECT ZRECNUM, ZMEMRPTRECNUM, ZNAME FROM ZMEMRPTS;"));
    // Makes the report differ from its stored body, so that the replay further down can show the
    // body was really rewritten.
    replayed->isCollapsed = false;
    // Answers are given before the command that raises the alert. Buttons count from 1 in the
    // order checked below, so 1 is Replace and 3 is Cancel.
    alerts.answer(1);
    // Replace keeps the existing name, so the name dialog must not appear.
    memorize(QString(), false);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].buttons, (QStringList{"Replace", "New", "Cancel"}));
    EXPECT_EQ(alerts.shown[0].escapeButton, 3);
    alerts.shown.clear();
    EXPECT_EQ(sql(QStringLiteral("SELECT ZRECNUM, ZMEMRPTRECNUM, ZNAME FROM ZMEMRPTS;")), before);
    // A second row here would mean that Replace had left the old body behind.
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZMEMRPTHDRS;")), QStringLiteral("1"));
    // The replaced body replays uncollapsed.
    memorizedEntry(QStringLiteral("Monthly P&L"))->trigger();
    turn();
    ASSERT_NE(reportOf(frontReport()), nullptr);
    EXPECT_FALSE(reportOf(frontReport())->isCollapsed);

    // Two reports opened from the one entry both replace its one body record.
    ReportDefType* one = reportOf(frontReport());
    memorizedEntry(QStringLiteral("Monthly P&L"))->trigger();
    turn();
    ReportDefType* second = reportOf(frontReport());
    // Triggering the entry again must open a second report and not bring the first to the front;
    // otherwise the shared-record case would not be tested.
    ASSERT_NE(second, one);
    EXPECT_EQ(second->memRptRec, one->memRptRec);
    alerts.answer(1);
    // Acts on the second report, which is now in front.
    memorize(QString(), false);
    alerts.shown.clear();
    EXPECT_EQ(sql(QStringLiteral("SELECT ZRECNUM, ZMEMRPTRECNUM, ZNAME FROM ZMEMRPTS;")), before);
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZMEMRPTHDRS;")), QStringLiteral("1"));

    // Escape (the third button) memorizes nothing.
    alerts.answer(3);
    memorize(QString(), false);
    alerts.shown.clear();
    // Counts rows without filtering on ZTFDELETED, so even an entry added and then marked deleted
    // would show up.
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZMEMRPTS;")), QStringLiteral("1"));
}

TEST_F(MemRptWindowTest, AReportFromADeletedEntryMemorizesANewOneWithoutTheQuestion) {
    TFWindowRef window = openProfitAndLoss();
    ASSERT_NE(window, nullptr);
    memorize(QStringLiteral("Gone Soon"));
    closeWindow(window);
    memorizedEntry(QStringLiteral("Gone Soon"))->trigger();
    turn();
    ReportDefType* replayed = reportOf(frontReport());
    ASSERT_NE(replayed, nullptr);
    // The report must be linked to its entry, or deleting that entry would prove nothing.
    ASSERT_GT(replayed->memRptRec, 0);
    // Delete the entry through the list.
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    // Deletes the entry while the replayed report stays open, leaving the report with the number
    // of an entry that is gone.
    c->beginTransaction();
    ASSERT_TRUE(EdListDeleteElement(c.get(), gpMemRptList(), 0, int16_t(replayed->memRptRec)));
    ASSERT_TRUE(c->endTransaction(true));
    turn();
    // The default expectDialog also checks that the name is asked for, as with a report that was
    // never memorized.
    memorize(QStringLiteral("Back Again"));
    EXPECT_TRUE(alerts.shown.isEmpty());
    // The stale link is dropped, and the open report is not tied to the new entry either.
    EXPECT_EQ(replayed->memRptRec, 0);
    // The filter matters because a deleted entry may remain in the table with its flag set.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZNAME FROM ZMEMRPTS WHERE ZTFDELETED = 0;")),
              QStringLiteral("Back Again"));
}

TEST_F(MemRptWindowTest, AFailedBodyWriteRefusesTheSaveAndLeavesNothing) {
    TFWindowRef window = openProfitAndLoss();
    ASSERT_NE(window, nullptr);
    // The trigger makes inserts into the body table fail while the entry table still accepts them.
    // SQLite's ABORT undoes the failing statement but leaves the transaction open, so the zero
    // counts below show that the save as a whole was undone.
    sqlWrite(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ZMEMRPTHDRS "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    memorize(QStringLiteral("Never Stored"));
    EXPECT_FALSE(alerts.shown.isEmpty()) << "the refusal is shown";
    alerts.shown.clear();
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZMEMRPTS;")), QStringLiteral("0"));
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZMEMRPTHDRS;")), QStringLiteral("0"));
    // The menu must agree with the file: an entry kept in memory after the failed save would still
    // be listed.
    EXPECT_EQ(memorizedEntry(QStringLiteral("Never Stored")), nullptr);
}

TEST_F(MemRptWindowTest, AReportTooLargeToStoreIsRefusedWithAWarning) {
    TFWindowRef window = openProfitAndLoss();
    ASSERT_NE(window, nullptr);
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    // Fills three criteria with 6000 selected items each, 18000 in all, directly in the report's
    // data instead of through the filter dialog.
    for (EdListCritType* crit :
         {&report->critEdit->nameCrit, &report->critEdit->itemCrit, &report->critEdit->classCrit}) {
        crit->crit = kEdListCritSeveral;
        crit->selection = std::make_shared<EdListSelType>();
        crit->selection->items.resize(6000);
    }
    // The refusal comes before a name is asked for, hence no dialog is expected.
    memorize(QStringLiteral("Too Big"), false);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].message.contains(QStringLiteral("too many settings")) ||
                alerts.shown[0].informativeText.contains(QStringLiteral("too many settings")));
    alerts.shown.clear();
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZMEMRPTS;")), QStringLiteral("0"));
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZMEMRPTHDRS;")), QStringLiteral("0"));
}

// The labels of the rows the view shows, top to bottom.
QStringList shownRows(ReportDefType* report) {
    QStringList out;
    // A missing report, tree, view or string table yields an empty list instead of a crash.
    const auto* view = report && report->tree ? static_cast<const Report*>(report->tree->view) : nullptr;
    if (!view || !view->strings())
        return out;
    for (int32_t v = 0; v < view->numVRows; ++v)
        out << view->strings()->GetNSString(view->rows[size_t(MapRow(view->hVRows, v))].label).trimmed();
    return out;
}

TEST_F(MemRptWindowTest, CollapseHidesSubAccountRowsOnScreenAndAfterTheReplay) {
    // Rent gets two sub-accounts with their own checks.
    const int16_t office = subAccountOfRent("Office rent", 30000);
    const int16_t storage = subAccountOfRent("Storage rent", 12000);
    ASSERT_GT(office, 0);
    ASSERT_GT(storage, 0);
    TFWindowRef window = openProfitAndLoss();
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    QStringList rows = shownRows(report);
    // The uncollapsed state is checked first; without it, the later absence of these rows could
    // not be credited to collapsing.
    EXPECT_TRUE(rows.contains(QStringLiteral("Rent:Office rent")))
        << rows.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Rent:Storage rent")));
    EXPECT_EQ(cell(report, office), 30000);

    auto* collapse = qobject_cast<QAbstractButton*>(ToolbarGetObj(report->toolbar.get(), 5)->viewer());
    ASSERT_NE(collapse, nullptr);
    collapse->click();
    turn();
    ASSERT_TRUE(report->isCollapsed);
    // The parent's one row carries its own line and both sub-accounts'.
    auto collapsedAsShown = [&](ReportDefType* r) {
        const QStringList shown = shownRows(r);
        EXPECT_FALSE(shown.contains(QStringLiteral("Rent:Office rent")))
            << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("Rent:Storage rent")));
        // Together with the Supplies check, this keeps an empty row list from passing, since the
        // two absence checks above would hold for one.
        EXPECT_EQ(shown.count(QStringLiteral("Rent")), 1);
        EXPECT_TRUE(shown.contains(QStringLiteral("Supplies")));
        // Drawn, the one row carries the parent's line and both sub-accounts'.
        const std::optional<tfxml::ReportXMLTree> drawn = RepDoXMLReport(r);
        ASSERT_TRUE(drawn);
        QStringList rentCells;
        // Gathers the cells of every data row whose first column is "Rent". A second such row
        // would lengthen the joined text, so the comparison checks the number of rows and columns
        // as well as the amount.
        for (const tfxml::ReportData& row : std::get<tfxml::GeneralSummaryReportQueryRs>(*drawn).reportData)
            if (const auto* data = std::get_if<tfxml::DataRow>(&row);
                data && !data->columnData.empty() && data->columnData[0].value == "Rent")
                for (const tfxml::ColumnData& c : data->columnData)
                    rentCells << c.value;
        // The sub-accounts bring 300.00 + 120.00 = 420.00, so the expected 1220.00 leaves 800.00
        // for Rent's own line.
        EXPECT_EQ(rentCells.join(QLatin1Char('|')), QStringLiteral("Rent|1220.00"));
    };
    collapsedAsShown(report);
    memorize(QStringLiteral("Collapsed P&L"));
    failShown();
    closeWindow(window);

    memorizedEntry(QStringLiteral("Collapsed P&L"))->trigger();
    turn();
    failShown();
    ReportDefType* replayed = reportOf(frontReport());
    ASSERT_NE(replayed, nullptr);
    EXPECT_TRUE(replayed->isCollapsed);
    collapsedAsShown(replayed);
}

TEST_F(MemRptWindowTest, ScreenshotOfAReplayedMemorizedReport) {
    ASSERT_GT(subAccountOfRent("Office rent", 30000), 0);
    TFWindowRef window = openProfitAndLoss();
    ASSERT_NE(window, nullptr);
    // Set directly on the report and not with the toolbar button; the replayed report is the one
    // pictured.
    reportOf(window)->isCollapsed = true;
    memorize(QStringLiteral("Monthly P&L"));
    closeWindow(window);
    memorizedEntry(QStringLiteral("Monthly P&L"))->trigger();
    turn();
    ASSERT_NE(frontReport(), nullptr);
    testsupport::SaveScreenshot(&main(), {}, screenshotPath("memorized-report-replayed.png"), true);
}

} // namespace

namespace {

// The same with the clock in 2030, when a custom range of this year lies past what the records' 16-bit
// dates hold.
class MemRptLaterYearTest : public MemRptWindowTest {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp(), so the clock is in place
    // before the fixture's start-up.
    MemRptLaterYearTest() { clockStart = QDateTime(QDate(2030, 6, 14), QTime(12, 0), QTimeZone::utc()); }
    // Enters a date as a user would: select the field, replace its text, then leave it with Tab so
    // that the edit is taken over by the report. The id is the field's number on the toolbar; this
    // test uses 2 for the start date and 3 for the end date.
    void typeDate(ReportDefType* report, int16_t id, const DateType& date) {
        QLineEdit* line = testsupport::LineEditOf(ToolbarGetObj(report->toolbar.get(), id));
        ASSERT_NE(line, nullptr) << id;
        // Tells the form manager which field is current before Qt's focus moves there, so the two
        // agree when the typing starts.
        FormMgrSelectObj(ToolbarGetMgr(report->toolbar.get()), id, kSelectForward, kFocusTypeMove);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, DateToNSString(date));
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
};

TEST_F(MemRptLaterYearTest, ACustomRangeOf2030IsMemorizedAndReplaysAfterAReopen) {
    TFWindowRef window = openProfitAndLoss();
    ASSERT_NE(window, nullptr);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report && report->toolbar);
    // Arguments are day, month and years since 1900, so 130 is 2030 and the range runs from 1
    // January to 31 December 2030.
    const DateType from(1, 1, 130), to(31, 12, 130);
    typeDate(report, 2, from);
    typeDate(report, 3, to);
    // Typing the dates must have switched the pop-up's choice to a custom range. Checking this and
    // both dates before memorizing separates an input failure from a storage failure.
    ASSERT_EQ(report->dateCrit.code, kDTCritCustom);
    ASSERT_EQ(report->dateCrit.from, from);
    ASSERT_EQ(report->dateCrit.to, to);
    memorize(QStringLiteral("P&L 2030"));
    failShown();
    closeWindow(window);
    // Reopening before the replay means the range has to survive in the file; a value merely kept
    // in memory would not be enough.
    ASSERT_TRUE(reopenWithDesktop());

    QAction* entry = memorizedEntry(QStringLiteral("P&L 2030"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    turn();
    failShown();
    ReportDefType* replayed = reportOf(frontReport());
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(replayed->dateCrit.code, kDTCritCustom);
    // Both ends are compared as full dates, so a year cut short or wrapped in storage would fail
    // here.
    EXPECT_EQ(replayed->dateCrit.from, from);
    EXPECT_EQ(replayed->dateCrit.to, to);
}

} // namespace
