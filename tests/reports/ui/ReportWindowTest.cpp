// Reports as a user opens them: the program's start-up, a company with a month of transactions, the
// Reports menu's commands and its recent entries, the report window's placement, keys, commands and
// close, and a recorded check reaching the open profit and loss.

#include "reports/ui/ReportWindow.h"
#include "app/base/MenuModel.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/ReportMenus.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/TFMainWindow.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "core/base/WindowGlue.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/listprint/TextFilePrinters.h"
#include "printing/ui/PrintPanelUI.h"
#include "program/ui/ProgramStartUp.h"
#include "purchases/T1099.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/kinds/StdReports.h"
#include "reports/output/ReportLayout.h"
#include "reports/ui/ReportView.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

#include "ReportWindowFixture.h"

#include "purchases/T1099.h"
#include "reports/kinds/MissingChecks.h"

#include <QToolButton>

namespace {

TEST_F(ReportWindowTest, TheProfitAndLossFromTheMenuShowsTheBooksFigures) {
    TFWindowRef window = open(172);
    ASSERT_TRUE(window);
    EXPECT_EQ(GetWindowType(window), kWinTypeReport);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->reportDefType, 0);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
    // The sums come from the sqlite3 program reading the company file, not from the report's own
    // arithmetic. Income is stored negative: the deposits leave sales at -(123456 + 20000) =
    // -143456 cents, rent is 80000 and supplies 4599, so the root's figure is -58857.
    const std::map<int, int64_t> stored = sums();
    for (int16_t a : {sales, rent, supplies}) {
        ASSERT_TRUE(stored.count(a)) << a;
        EXPECT_EQ(cell(report, a), stored.at(a)) << a;
    }
    // Net income: the root's total, the negative of what income and expense lines sum to.
    EXPECT_EQ(Cents(GetBalFromArray(report, 0, 0, 0)),
              stored.at(sales) + stored.at(rent) + stored.at(supplies));
    // The definition and the laid-out report are two objects: figures are read through
    // ReportDefType, while selection, rows and columns live in the Report its tree points to.
    Report* r = static_cast<Report*>(report->tree->view);
    ASSERT_TRUE(r);
    EXPECT_TRUE(RepViewStable(r));
    // The window is the profit and loss, titled so.
    EXPECT_TRUE(qobject_cast<QWidget*>(window)->windowTitle().contains(QStringLiteral("Profit")));

    // The view takes the keys.
    ReportView* view = viewOf(window);
    ASSERT_TRUE(view);
    view->setFocus();
    const int32_t before = r->selRow;
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_NE(r->selRow, before);

    // Closing frees the report and its view.
    WinClose(window);
    // Work put off by the close has to run before the window list is looked at. Neither report nor
    // r may be used from the close on.
    turn();
    EXPECT_EQ(frontReport(), nullptr);
}

// The year-to-date profit and loss from the menu, driven by the mouse: a click selects, a divider drag sizes
// one column, Alt-drag every column, a double click on an amount opens the report behind it; the books stay.
TEST_F(ReportWindowTest, TheViewByTheMouseSizesSelectsAndDrillsInWithoutChangingTheBooks) {
    // Taken before the report opens, so that the comparison at the end covers everything the mouse
    // did.
    const std::map<int, int64_t> stored = sums();
    TFWindowRef window = open(255);
    ASSERT_TRUE(window);
    ReportDefType* report = reportOf(window);
    ReportView* view = viewOf(window);
    ASSERT_TRUE(report && view);
    Report* r = static_cast<Report*>(report->tree->view);
    ASSERT_TRUE(r);
    view->repaint();
    // Two mappings meet here: rowTree->index turns an account's record number into its node, and
    // MapRow turns a visible row into an index of r->rows. What is kept is the visible row, since
    // GetRowColRect and selRow are compared with it below.
    int32_t rentRow = -1;
    for (int32_t v = 0; v < r->numVRows; ++v)
        if (r->rows[size_t(MapRow(r->hVRows, v))].nodeId == report->rowTree->index[size_t(rent)])
            rentRow = v;
    ASSERT_GE(rentRow, 0);
    ASSERT_GE(NumCols(r) - r->rowHeaders, 2); // this month and the year to date
    // The heading columns come first, so the first column of amounts has the index rowHeaders.
    const int32_t column = r->rowHeaders;
    BigRect cell;
    ASSERT_TRUE(GetRowColRect(r, rentRow, column, &cell));
    const QPoint centre(int((cell.left + cell.right) / 2), int((cell.top + cell.bottom) / 2));
    QTest::mouseMove(view, centre);
    QTest::mouseClick(view, Qt::LeftButton, {}, centre);
    EXPECT_EQ(r->selRow, rentRow);
    EXPECT_EQ(r->selCol, column);

    // Plays one whole divider drag from one x to another, a little below the top of the body. The
    // move is built by hand because QTest::mouseMove cannot carry modifiers, and the closing
    // repaint draws the new widths before the next edge is read.
    const auto drag = [&](int from, int to, Qt::KeyboardModifiers keys) {
        const int y = int(r->BodyRect.top) + 3;
        QTest::mouseMove(view, QPoint(from, y));
        QTest::mousePress(view, Qt::LeftButton, keys, QPoint(from, y));
        QMouseEvent move(QEvent::MouseMove, QPointF(to, y), view->mapToGlobal(QPointF(to, y)), Qt::NoButton,
                         Qt::LeftButton, keys);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, keys, QPoint(to, y));
        view->repaint();
    };
    const int16_t before = r->cols[size_t(column)].width;
    // From 3 to 33 pixels past the edge is a move of 30, and that is what the width gains. A
    // column sized on its own is also marked fixedWidth.
    drag(r->cols[size_t(column)].rightEdge + 3, r->cols[size_t(column)].rightEdge + 33, {});
    EXPECT_EQ(r->cols[size_t(column)].width, before + 30);
    EXPECT_TRUE(r->cols[size_t(column)].fixedWidth);
    // Alt-drag below the minimum: every data column its own widest value.
    drag(r->cols[size_t(column)].rightEdge + 3, r->cols[size_t(column)].rightEdge - 300, Qt::AltModifier);
    // The drag goes 303 pixels to the left, so no usable width is left and the format takes the
    // marker kColumnWidthEach instead of a number. Each column then goes back to its own
    // dataWidth, and the fixedWidth mark set by the plain drag is cleared as well.
    EXPECT_EQ(r->pTree->format->columnSize, kColumnWidthEach);
    for (int32_t c = r->rowHeaders; c < NumCols(r); ++c) {
        EXPECT_EQ(r->cols[size_t(c)].width, r->cols[size_t(c)].dataWidth) << c;
        EXPECT_FALSE(r->cols[size_t(c)].fixedWidth) << c;
    }

    // The plain drag of a column of several showed the sizing tip, once.
    ASSERT_EQ(alerts.shown.size(), 1);
    // The drags moved the columns, so the cell's rectangle is asked for again; the centre computed
    // for the click is out of date.
    ASSERT_TRUE(GetRowColRect(r, rentRow, column, &cell));
    const QPoint amount(int((cell.left + cell.right) / 2), int((cell.top + cell.bottom) / 2));
    QTest::mouseMove(view, amount);
    QTest::mouseDClick(view, Qt::LeftButton, {}, amount);
    turn();
    TFWindowRef behind = frontReport();
    ASSERT_TRUE(behind);
    EXPECT_NE(behind, window);
    // Still the one sizing tip: opening the report behind the amount raised no alert of its own.
    EXPECT_EQ(alerts.shown.size(), 1) << alerts.shown.last().message.toStdString();
    EXPECT_EQ(sums(), stored);
    WinClose(behind);
    WinClose(window);
    turn();
}

TEST_F(ReportWindowTest, ACheckRecordedReachesTheOpenReportThroughOneRecalculation) {
    TFWindowRef window = open(172);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report);
    const int64_t rentBefore = cell(report, rent);
    const int64_t netBefore = Cents(GetBalFromArray(report, 0, 0, 0));
    // Taken after the report has opened, so the populating done for opening is already counted and
    // any later rise would come from the check.
    const int32_t populates = ReportRefreshCounters().populates;
    // Records a rent check of 25.00. The helper saves through an edit connection and turns the
    // event loop, which is how the change gets to the open report.
    record(3, rent, 2500);
    turn();
    EXPECT_EQ(cell(report, rent), rentBefore + 2500);
    // The net figure is signed like the stored lines, with a profit negative, so an added expense
    // raises it by 2500 just as it raises the rent.
    EXPECT_EQ(Cents(GetBalFromArray(report, 0, 0, 0)), netBefore + 2500);
    EXPECT_EQ(ReportRefreshCounters().populates, populates); // recalculated, not made again
    // Correct figures alone are not enough: no recalculation or regeneration may be left pending.
    EXPECT_FALSE(report->needsRecalc || report->needsRegen);
}

TEST_F(ReportWindowTest, TheBalanceSheetBalances) {
    TFWindowRef window = open(177);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->reportDefType, 5);
    // In cents, checking comes to 500000 + 123456 + 20000 - 80000 - 4599 = 558857 and the owner's
    // capital to -500000. The 58857 between them is the profit of the month.
    const std::map<int, int64_t> stored = sums();
    EXPECT_EQ(cell(report, checking), stored.at(checking));
    EXPECT_EQ(cell(report, owner), stored.at(owner));
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
}

TEST_F(ReportWindowTest, ValidationOfTheReportCommands) {
    // An answer of 1 means the command is on. The off cases below are tested as "not 1" rather
    // than as 0, because a command that is off can also answer -1, as e-mail does when there is no
    // mail program.
    EXPECT_EQ(validate(172), 1);
    EXPECT_EQ(validate(177), 1);
    // Tags that open no report are not the report manager's to answer.
    PlainMenuItem chart(122, QString::fromLatin1(kHandleMenuCommandAction));
    EXPECT_EQ(RptMgrValidate(chart), 0);
    EXPECT_EQ(validate(183), 1);
    EXPECT_EQ(validate(170), 1);
    EXPECT_EQ(validate(182), 1);
    EXPECT_EQ(validate(305), 1);
    // A reference to the program's own preferences, so each change counts for the very next
    // validation. The settings switched on here are put back before the part that follows.
    Prefs& prefs = *PrefGetPref();
    prefs.setIncomeTaxForm(0);
    EXPECT_NE(validate(318), 1);
    prefs.setIncomeTaxForm(1);
    // With a tax form chosen the command is not simply on: it has to agree with whether report 119
    // can run, so the two answers are compared instead of expecting a fixed one.
    EXPECT_EQ(validate(318) == 1, StdKindCanRun(119));
    prefs.setIncomeTaxForm(0);
    EXPECT_NE(validate(336), 1);
    prefs.setIsEstimatingActive(true);
    EXPECT_NE(validate(826), 1); // progress invoicing too, and report 134 belongs to time and jobs
    prefs.setIsEstimatingActive(false);
    // 197 is not offered, and still opens the payroll summary (which asks for its accounts here).
    EXPECT_NE(validate(197), 1);
    // DoMenuCommand carries the command out although validation has just said it is off.
    EXPECT_TRUE(DoMenuCommand(197, nullptr));
    turn();
    EXPECT_FALSE(alerts.shown.isEmpty());
    // Emptied so that the check after the second run sees only that run's alerts.
    alerts.shown.clear();
    // With a wage account set the creator makes report 26.
    prefs.setPrWage(0, rent);
    EXPECT_TRUE(DoMenuCommand(197, nullptr));
    turn();
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
    ASSERT_NE(frontReport(), nullptr);
    EXPECT_EQ(reportOf(frontReport())->reportDefType, 26);
    WinClose(frontReport());
    turn();
    prefs.setPrWage(0, 0);

    // The history commands are off on a summary report; print is on.
    TFWindowRef window = open(172);
    ASSERT_TRUE(window);
    // From here the window's own report is asked through ReportValidateItem, since the answer
    // depends on the kind of report in front.
    PlainMenuItem history(121, QString::fromLatin1(kHandleMenuCommandAction));
    EXPECT_NE(ReportValidateItem(reportOf(window), history), 1);
    PlainMenuItem print(9, QStringLiteral("printTF:"));
    EXPECT_EQ(ReportValidateItem(reportOf(window), print), 1);
}

TEST_F(ReportWindowTest, PrintingNeverChangesTheShrinkSetting) {
    bool shrinkSetting = true;
    std::vector<ReportPrintJob> jobs;
    // These hooks refer to locals of this test. The fixture's TearDown empties ReportPrinting(),
    // so they are gone before another test prints.
    ReportPrinting().shrinkPreference = [&shrinkSetting] { return shrinkSetting; };
    ReportPrinting().paperWidth = [] { return 576.0; };
    // Stands in for the printer: it keeps a copy of each job and reports success, so the choices
    // made for the job can be read afterwards.
    ReportPrinting().print = [&jobs](ReportDefType*, const ReportPrintJob& job) {
        jobs.push_back(job);
        return true;
    };
    TFWindowRef window = open(172);
    ASSERT_TRUE(window);
    PlainMenuItem print(9, QStringLiteral("printTF:"));
    EXPECT_EQ(ReportValidateItem(reportOf(window), print), 1);
    EXPECT_TRUE(ObeyCommand(9, window));
    // An assertion rather than an expectation, because jobs[0] is read next.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].destination, 0);
    EXPECT_FALSE(jobs[0].shrinkToFit); // it fits: printed as it is
    EXPECT_TRUE(shrinkSetting);
    // Twenty times wider than the paper: too small to read when shrunk, so printed as it is, the choice
    // still offered.
    const ReportPrintJob wide = ReportPrintJobFor(0, 576.0 * 20);
    EXPECT_FALSE(wide.shrinkToFit);
    EXPECT_TRUE(wide.offerShrink);
    // At twice the paper's width, 1152 against 576, the scale would be one half and the report is
    // shrunk. At twenty times it would be one twentieth and is refused. The limit lies between the
    // two and is not pinned down here.
    const ReportPrintJob twice = ReportPrintJobFor(0, 576.0 * 2);
    EXPECT_TRUE(twice.shrinkToFit);
    EXPECT_TRUE(shrinkSetting);
}

TEST_F(ReportWindowTest, OnlyTheKeyReportWindowFollowsThePointersMoves) {
    TFWindowRef first = open(172);
    ASSERT_TRUE(first);
    // The change of key window reaches the view through the event loop, so the test waits for it,
    // up to ten seconds. Without mouse tracking Qt sends a widget move events only while a button
    // is held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewOf(first)->hasMouseTracking(); }, 10000));
    TFWindowRef second = open(177);
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewOf(first)->hasMouseTracking(); }, 10000));
    EXPECT_TRUE(viewOf(second)->hasMouseTracking());
    // Bringing the first window forward again must hand tracking back, which shows that it follows
    // the key window and not the order of opening.
    CompanyWindowArea::show(qobject_cast<QWidget*>(first), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewOf(first)->hasMouseTracking(); }, 10000));
    EXPECT_FALSE(viewOf(second)->hasMouseTracking());
}

TEST_F(ReportWindowTest, AWideReportTakesTheAreasWidthAndARestoredSizeStays) {
    // The main window is made narrow so that report 173 is wider than the area left for it and has
    // to be held to that width.
    main().resize(420, 700);
    turn();
    TFWindowRef window = open(173);
    ASSERT_TRUE(window);
    QWidget* w = qobject_cast<QWidget*>(window);
    const QRect area = ReportUsableArea(window);
    const QRect frame = CompanyWindowArea::frame(w);
    EXPECT_EQ(frame.left(), area.left());
    EXPECT_EQ(frame.width(), area.width());
    WinClose(window);
    turn();

    // A size the user gave is kept.
    const QRect kept(30, 20, 300, 200);
    // Stored after the first window has closed and before the next one opens, because opening is
    // when the saved frame is applied.
    StoreWindowFrameUsingName(WindowFrameAutosaveName(kWinTypeReport, 1), kept);
    TFWindowRef again = open(173);
    ASSERT_TRUE(again);
    // The window keeps the size it was given (its sub-window frame adds only the decoration).
    EXPECT_EQ(qobject_cast<QWidget*>(again)->size(), kept.size());
}

TEST_F(ReportWindowTest, ARecentReportsEntryOpensTheProfitAndLoss) {
    TFWindowRef first = open(172);
    ASSERT_TRUE(first);
    WinClose(first);
    turn();
    const MenuModel recent = RecentReportsMenu();
    ASSERT_FALSE(recent.empty());
    // The entry describes its report in a map. The same map is used three times below: to read the
    // report's ID, to validate the entry and to open it.
    const QVariantMap element = recent[0].representedObject.toMap();
    EXPECT_EQ(ReportIDOfDescription(element.value(QStringLiteral("reportID"))), 0);
    // PlainMenuItem is built from a tag and an action only, so this subclass adds the represented
    // object. With the tag at 0, the map is what tells the validation which report is meant.
    struct EntryItem : PlainMenuItem {
        QVariant object;
        EntryItem(QVariant o) : PlainMenuItem(0, QStringLiteral("displayReport:")), object(std::move(o)) {}
        QVariant representedObject() const override { return object; }
    } entry(element);
    EXPECT_EQ(ValidateReportEntry(entry), 1);
    ASSERT_TRUE(DisplayReport(element));
    turn();
    ReportDefType* report = reportOf(frontReport());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->reportDefType, 0);
}

TEST_F(ReportWindowTest, EveryRowOfTheReportsMenuOpensItsReport) {
    // Kept in a local for the whole test, since the iterator found next points into it.
    const MenuModel bar = MainMenuModel();
    const auto reports = std::find_if(bar.begin(), bar.end(), [](const MenuEntry& e) {
        return e.objectName == QLatin1String("reportsMenu");
    });
    ASSERT_NE(reports, bar.end());
    int opened = 0;
    // The missing checks ask for their account; the 1099 reports want a category set up.
    MissingCheckHooks().askAccount = [this](int16_t& account) {
        // The account goes back through the reference, and true tells the caller that one was
        // chosen.
        account = checking;
        return true;
    };
    // The audit trail warns while auditing is off; progress invoicing is a menu row only while it is on.
    PrefGetPref()->setAuditEnabled(true);
    PrefGetPref()->setIsEstimatingActive(true);
    PrefGetPref()->setIsProgressInvoiceActive(true);
    T1099Manager* categories = Ensure1099Manager();
    // The list has to be read before category 0 can be fetched. The category is then copied, given
    // the rent account and written back, as changing the copy alone would leave the manager's list
    // as it was.
    ASSERT_TRUE(categories && categories->m_ReadCategoryList(false));
    T1099Category rents = *categories->m_GetCategory(0);
    rents.setAccounts({rent});
    categories->m_SetCategory(rents, 0);
    for (const MenuEntry& group : reports->items) {
        // The graphs open graph windows (GraphsWindowTest).
        if (group.kind != MenuEntry::Kind::Submenu || !group.action.isEmpty() ||
            group.title == QLatin1String("Graphs"))
            continue;
        for (const MenuEntry& row : group.items) {
            if (row.kind == MenuEntry::Kind::Separator)
                continue;
            // Adds the row's title to every failure below; without it a failure in this loop would
            // not say which report it belongs to.
            SCOPED_TRACE(row.title.toStdString());
            EXPECT_EQ(validate(row.tag), 1);
            TFWindowRef window = nullptr;
            // The item reports of one job ask for the job first.
            if (row.tag == 814 || row.tag == 816)
                EXPECT_TRUE(withModalForm([&] { window = open(row.tag); },
                                          [&](FormWinType* form) { click(form, 51); }));
            else
                window = open(row.tag);
            ASSERT_TRUE(window);
            // The expected kind comes from the command's own mapping, so a row added to the menu
            // is covered without a list to maintain here.
            EXPECT_EQ(reportOf(window)->reportDefType, ReportForMenuCommand(row.tag));
            EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
            // One row's alert must not be counted against the rows after it.
            alerts.shown.clear();
            // Closed before the next row, because open() returns whichever report is in front: a
            // window left over could pass for a report that did not open.
            WinClose(window);
            turn();
            ++opened;
        }
    }
    // The hook holds a pointer to this fixture object, which lasts only as long as the test.
    MissingCheckHooks() = {};
    // Guards against an empty pass: if the menu had no rows to go through, none of the checks in
    // the loop would have run.
    EXPECT_GE(opened, 10);
}

TEST_F(ReportWindowTest, ScreenshotProfitAndLossAndBalanceSheet) {
    for (const auto& [command, name] :
         {std::pair{172, "report_profit_and_loss.png"}, std::pair{177, "report_balance_sheet.png"}}) {
        TFWindowRef window = open(command);
        ASSERT_TRUE(window);
        QWidget* w = qobject_cast<QWidget*>(window);
        w->repaint();
        turn();
        // The picture is of the main window with the report inside it. Nothing is compared; the
        // files go to the folder screenshotPath picks, TF_SCREENSHOT_DIR or else the temporary
        // folder.
        testsupport::SaveScreenshot(&main(), {}, screenshotPath(name), true);
        WinClose(window);
        turn();
    }
}

// Answers the print panel by saving the job as a PDF, as "Print to File (PDF)" does.
class SavingPanel : public PrintPanel {
public:
    // Runs in place of the dialog and answers at once. Title and window are noted during the run
    // because the view belongs to the print job, and the test looks at them only after the job has
    // ended. A PDF that cannot be written is reported as a failed print.
    PrintDisposition run(PrintEngineView& view, QObject* window) override {
        ++runs;
        title = view.printJobTitle();
        sheetWindow = window;
        return view.writePdf(path) ? PrintDisposition::SavedPdf : PrintDisposition::Failed;
    }
    QString path;
    QString title;
    QObject* sheetWindow = nullptr;
    int runs = 0;
};

TEST_F(ReportWindowTest, FilePrintPrintsTheReportToAPdf) {
    SavingPanel panel;
    panel.path = dir.filePath(QStringLiteral("profit.pdf"));
    PrintPanel* programs = InstalledPrintPanel();
    ASSERT_TRUE(programs);
    // This panel lives on the test's stack, so the program's own is put back as soon as the print
    // has run and before its results are checked.
    SetPrintPanel(&panel);
    TFWindowRef window = open(172);
    ASSERT_TRUE(window);
    // The menu item is found by its action's name, and its parent is the menu that gets opened.
    QAction* item = main().findChild<QAction*>(QStringLiteral("printTF:"));
    ASSERT_TRUE(item);
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_TRUE(menu);
    // Opening a QMenu emits aboutToShow, the usual moment for items to be brought up to date, so
    // the item's state is read after it, as a user would see it.
    menu->popup(QPoint(10, 10));
    turn();
    EXPECT_TRUE(item->isEnabled());
    menu->hide();
    turn();
    item->trigger();
    turn();
    SetPrintPanel(programs);
    ASSERT_EQ(panel.runs, 1);
    EXPECT_EQ(panel.sheetWindow, window);
    EXPECT_TRUE(panel.title.startsWith(QStringLiteral("Acme - Profit"))) << panel.title.toStdString();
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
    QProcess check;
    // qpdf exits with 0 only when it finds neither errors nor warnings in the file.
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), panel.path});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0);
    QProcess text;
    // The -layout option keeps the words of a row together on a line, and the final dash sends the
    // text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // Sales are 1234.56 + 200.00 = 1434.56, and less 800.00 of rent and 45.99 of supplies that
    // leaves 588.57. The profit is printed positive although the report's root holds it as a
    // negative.
    for (const char* expected :
         {"Loss", "Acme", "Sales", "1,434.56", "Rent", "800.00", "Supplies", "45.99", "Net Income", "588.57"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                     << printed.toStdString();
    // The column's title (the month to date, its first day alone on the 1st, or the whole month on its last
    // day) heads the figures.
    static const QRegularExpression columnTitle(
        QStringLiteral(R"([A-Z][a-z]{2} 1 - \d+, '\d\d|[A-Z][a-z]{2} 1, '\d\d|[A-Z][a-z]{2} '\d\d)"));
    // The three forms look like "Mar 1 - 14, 'yy", "Mar 1, 'yy" and "Mar 'yy", with two digits for
    // the year, so the test passes on whatever day the program's clock gives.
    EXPECT_TRUE(printed.contains(columnTitle)) << printed.toStdString();
    // The job is over: a second print may start.
    EXPECT_EQ(gPrintMgr->printView, nullptr);
}

// The report window's own Print button prints as File > Print does.
TEST_F(ReportWindowTest, ThePrintButtonPrintsTheReportToAPdf) {
    SavingPanel panel;
    panel.path = dir.filePath(QStringLiteral("button.pdf"));
    PrintPanel* programs = InstalledPrintPanel();
    SetPrintPanel(&panel);
    TFWindowRef window = open(172);
    ASSERT_TRUE(window);
    auto* button =
        qobject_cast<QWidget*>(window)->findChild<QToolButton*>(QStringLiteral("printReportButton"));
    ASSERT_TRUE(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    turn();
    // Put back only after the turn, so that printing the click leaves to the event loop still
    // meets the saving panel.
    SetPrintPanel(programs);
    ASSERT_EQ(panel.runs, 1);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Loss", "Sales", "1,434.56", "Rent", "Net Income"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                     << printed.toStdString();
    EXPECT_EQ(gPrintMgr->printView, nullptr);
}

// File > E-mail writes the report as a PDF named after the window and hands it to the mail program; with
// no mail program the command is off.
TEST_F(ReportWindowTest, EmailHandsTheReportAsAPdfToTheMailProgram) {
    TFWindowRef window = open(172);
    ASSERT_TRUE(window);
    PlainMenuItem email(852, QString::fromLatin1(kHandleMenuCommandAction));
    // An empty hand-off stands for having no mail program, which switches the command off with -1.
    PrintEngineView::SetMailHandOff({});
    EXPECT_EQ(ReportValidateItem(reportOf(window), email), -1);
    QStringList mailed;
    bool drafts = false;
    PrintEngineView::SetMailHandOff([&](const QString& pdf) {
        mailed.push_back(pdf);
        // The two flags are read inside the hand-off because they describe the job while it runs;
        // afterwards they may no longer tell.
        drafts = gPrintMgr->saveEmailsAsDrafts && gPrintMgr->singleJobEmail;
        return true;
    });
    EXPECT_EQ(ReportValidateItem(reportOf(window), email), 1);
    EXPECT_TRUE(ObeyCommand(852, window));
    turn();
    PrintEngineView::SetMailHandOff({});
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
    ASSERT_EQ(mailed.size(), 1);
    EXPECT_TRUE(drafts);
    // The file is named after the window's title, so the recipient sees the report's name on the
    // attachment.
    EXPECT_EQ(QFileInfo(mailed[0]).fileName(), qobject_cast<QWidget*>(window)->windowTitle() + ".pdf");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), mailed[0], QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Loss", "Rent", "800.00", "Net Income", "588.57"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                     << printed.toStdString();
    // The command must leave the destination at 0, the value an ordinary print uses, or the next
    // print would go the wrong way.
    EXPECT_EQ(gPrintMgr->printDestination, 0);
    // Comes last because pdftotext needs the mailed file to be on disk still.
    PrintEngineView::RemoveMailFolders();
}

TEST_F(ReportWindowTest, PrintToFileWritesTheReportsRowsAsCommaSeparatedValues) {
    const QString path = dir.filePath(QStringLiteral("profit.csv"));
    SetSaveReportPanel(
        [&path](const SaveReportSettings& start, bool, const std::function<bool(const QString&)>&) {
            // Answers with the settings the program proposed and changes just the delimiter, so
            // everything else is written with its defaults.
            SaveReportAnswer answer{path, start};
            answer.settings.textDelimitersChoice = 1;
            return std::optional(answer);
        });
    TFWindowRef window = open(172);
    ASSERT_TRUE(window);
    PlainMenuItem toFile(853, QString::fromLatin1(kHandleMenuCommandAction));
    EXPECT_EQ(ReportValidateItem(reportOf(window), toFile), 1);
    EXPECT_TRUE(ObeyCommand(853, window));
    turn();
    SetSaveReportPanel(nullptr);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    // In the file names stand in quotes and amounts have no thousands separator: 1434.56 here,
    // where the printed report shows 1,434.56.
    for (const char* expected : {"\"Rent\"", "800.00", "\"Supplies\"", "45.99", "1434.56"})
        EXPECT_TRUE(written.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                     << written.toStdString();
    EXPECT_EQ(gPrintMgr->printDestination, 0);
}

} // namespace
