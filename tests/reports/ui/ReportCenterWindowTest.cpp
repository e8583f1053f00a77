// The report center as a user meets it: opened from Reports > Report Center on a new company, searched,
// a report chosen by the outline and by the carousel, dates set, a favourite starred, a memorized report
// renamed, deleted and brought back with Ctrl+Z, and Display running the report.

#include "reports/ui/ReportCenterWindow.h"
#include "app/base/MenuModel.h"
#include "app/document/MenuCommands.h"
#include "app/document/ReportMenus.h"
#include "app/document/WinGlue.h"
#include "core/base/WindowGlue.h"
#include "kit/CompanyWindowArea.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListMReports.h"
#include "printing/engine/PrintEngineView.h"
#include "reports/center/ReportCenterBatch.h"
#include "reports/center/ReportCenterEntries.h"
#include "reports/center/ReportCenterModel.h"
#include "reports/engine/ReportDef.h"
#include "reports/ui/RCCarousel.h"
#include "reports/ui/RCOutline.h"
#include "store/Context.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using programtest::turn;

// Without TF_SCREENSHOT_DIR the picture goes to the system's temporary folder, so the screenshot
// test writes a file either way. The folder is created when it does not exist yet.
QString screenshotPath(const char* name) {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// Drives the real window through the menu bar, mouse clicks and key presses, and checks the model,
// outline, carousel and alerts afterwards. The services that run a report are process-wide, so the
// fixture keeps a copy of them and puts it back after the test.
class ReportCenterWindowTest : public programtest::ProgramCompany {
protected:
    // Its chosen dates are in 2026.
    programtest::ClockFrom clock{programtest::booksYearNow()};
    void TearDown() override {
        // fakeEngine leaves a lambda here that points at a local variable of the test body, which
        // is gone by now; the next test must not meet it.
        ReportCenterRunning() = saved;
        ProgramCompany::TearDown();
    }
    // The menu bar's item, its menus validated first as opening them does (submenus fill then).
    QAction* menuAction(const char* name) {
        // Goes through the top-level menus alone. Showing and hiding are both announced, so the
        // menus are left in their closed state, with the titles they have then.
        for (QMenu* menu : main().menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
            Q_EMIT menu->aboutToShow();
            Q_EMIT menu->aboutToHide();
        }
        // The action is looked up by its object name, after the loop, because an item in a submenu
        // may not exist before its menu is announced. An unknown name gives null.
        return main().menuBar()->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Reports > Report Center.
    ReportCenterWindowController* openFromMenu(const char* action = "reportCenter:") {
        // A failed ASSERT returns without a value, which a function with a result cannot do, hence
        // the EXPECT followed by an explicit return. Callers assert on the pointer they get.
        QAction* a = menuAction(action);
        EXPECT_NE(a, nullptr) << action;
        if (!a)
            return nullptr;
        a->trigger();
        turn();
        return ReportCenterWindowController::openCenter();
    }
    // A memorized report as memorizing one leaves it in the list.
    static int16_t memorize(const char* name) {
        // Written through the list store in a committed transaction, without the program's
        // memorize command. The result is the record number, which a test can use to read the
        // record back from the list.
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        MemRptDisk record;
        record.name = QString::fromLatin1(name);
        const int32_t rec = EdListWriteElement(c.get(), gpMemRptList(), 0, 0, record);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    // The open rename editor; none.
    static QLineEdit* renameField(ReportCenterWindowController* c) {
        // A closed editor can still exist as a hidden child for a while, so being found is not
        // enough: it must be visible to count as open.
        for (QLineEdit* e : c->outlineView()->findChildren<QLineEdit*>(QStringLiteral("renameField")))
            if (e->isVisible())
                return e;
        return nullptr;
    }
    static QStringList names(const std::vector<ReportInfoElement::Ptr>& entries) {
        QStringList out;
        for (const auto& e : entries)
            out << e->name();
        return out;
    }
    static void clickRow(ReportCenterSourceView* outline, const QModelIndex& index) {
        ASSERT_TRUE(index.isValid());
        outline->scrollTo(index);
        // Taken after the scroll, since a row out of view has its rectangle outside the viewport
        // and the click would miss it. The click lands 60 pixels in from the row's left edge, at
        // half its height.
        const QRect r = outline->visualRect(index);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 60, r.center().y()));
        QApplication::processEvents();
    }
    static void clickIcon(ReportCenterSourceView* outline) {
        // The icon belongs to the selected row, so a row has to be selected first. What the click
        // does depends on that row: on a standard report it adds a favourite, on a memorized one
        // it asks to delete.
        const QRect icon = outline->selectedIconRect();
        ASSERT_FALSE(icon.isEmpty());
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, icon.center());
        QApplication::processEvents();
    }
    // Display with a fake engine: the number and the dates it was asked for.
    struct Asked {
        // Stays at -1 until the engine is asked; 0 could not mean that, as it is the number of a
        // real report, the profit and loss.
        int number = -1;
        DateCritType dates;
        bool print = false;
    };
    void fakeEngine(Asked* asked) {
        // Keeps the pointer, not a copy, so the Asked object must live as long as Display can be
        // clicked. The null result means no report window opens, and a later request overwrites
        // the earlier one.
        ReportCenterRunning().report = [asked](int16_t n, const DateCritType* d, bool print,
                                               bool) -> TFWindowRef {
            asked->number = n;
            asked->dates = *d;
            asked->print = print;
            return nullptr;
        };
    }
    // Copied when the fixture is constructed, before a test body can replace the services.
    ReportCenterRunServices saved = ReportCenterRunning();
};

TEST_F(ReportCenterWindowTest, SearchChooseDatesAndDisplayFromTheMenu) {
    ReportCenterWindowController* c = openFromMenu();
    ASSERT_NE(c, nullptr);
    // The same pointer has to come back: a second window would have its own selection, search and
    // undo history.
    EXPECT_EQ(openFromMenu(), c) << "opening it again brings the same window forward";
    ASSERT_TRUE(c->selectedObject());
    EXPECT_EQ(c->selectedObject()->descID(), QStringLiteral("DESC_PNL_STD")) << "the default selection";

    QTest::keyClicks(c->searchField(), QStringLiteral("aging"));
    turn();
    EXPECT_EQ(names(c->model().arrangedObjects()), (QStringList{"A/R Aging Summary", "A/R Aging Detail",
                                                                "A/P Aging Summary", "A/P Aging Detail"}));
    // Held on to for the whole test, since the entry carries its own date choice, which is checked
    // again after the dates are typed.
    ReportInfoElement::Ptr aging = c->model().arrangedEntryWithID(QStringLiteral("DESC_ARAGING_SMRY"));
    clickRow(c->outlineView(), c->outlineView()->outlineModel()->indexOfEntry(aging.get()));
    ASSERT_EQ(c->selectedObject(), aging);
    // The carousel shows the search result, not the full list, so the first of the four matches
    // has index 0.
    EXPECT_EQ(c->coverFlowView()->selectedIndex(), 0);
    EXPECT_EQ(c->coverFlowTitle()->title(), QStringLiteral("A/R Aging Summary"));
    EXPECT_FALSE(c->descriptionLabel()->text().isEmpty());

    // Last Month in the date choice.
    const int lastMonth = c->dateChoice()->findData(int(kDTCritLastMonth));
    ASSERT_GE(lastMonth, 0);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the signal
    // is sent by hand to reach the window's handler.
    c->dateChoice()->setCurrentIndex(lastMonth);
    Q_EMIT c->dateChoice()->activated(lastMonth);
    // Uses the program's clock, not the machine's, to agree with the window. Going back from the
    // first of the month needs no day adjustment and crosses the year: 1 January 2026 gives 1
    // December 2025.
    const QDate today = AppServices::now().toUTC().date();
    const QDate firstOfLastMonth = QDate(today.year(), today.month(), 1).addMonths(-1);
    EXPECT_EQ(c->startDatePicker()->date().date(), firstOfLastMonth);

    // From here on Display reaches the fake engine, which records the request so that the dates
    // handed over can be compared with those shown.
    Asked asked;
    fakeEngine(&asked);
    QTest::mouseClick(c->displayButton(), Qt::LeftButton);
    EXPECT_EQ(asked.number, 12);
    EXPECT_EQ(asked.dates.code, kDTCritLastMonth);
    EXPECT_EQ(DateToQDate(asked.dates.from), firstOfLastMonth);
    EXPECT_FALSE(asked.print);

    // A typed from date makes the range custom.
    c->startDatePicker()->setFocus();
    // The old date is selected so that the typed one replaces it; Tab then leaves the field, which
    // commits the text.
    c->startDatePicker()->selectAll();
    QTest::keyClicks(c->startDatePicker(), QStringLiteral("05/05/2026"));
    QTest::keyClick(c->startDatePicker(), Qt::Key_Tab);
    turn();
    // The typed date has to reach both the entry's own criterion and the choice box. Display
    // passes on the entry's dates, so a change in the box alone would run the old range.
    EXPECT_EQ(aging->selectedDateCrit().code, kDTCritCustom);
    EXPECT_EQ(c->dateChoice()->currentData().toInt(), int(kDTCritCustom));
    QTest::mouseClick(c->displayButton(), Qt::LeftButton);
    EXPECT_EQ(DateToQDate(asked.dates.from), QDate(2026, 5, 5));

    // A search that finds nothing leaves the special groups and the "No Match Found" picture.
    c->searchField()->setText(QStringLiteral("zzz"));
    turn();
    EXPECT_EQ(c->outlineView()->model()->rowCount(), 3);
    EXPECT_EQ(c->coverFlowView()->numberOfItems(), 1);
    // Clearing it brings the groups back with the expansion the user had.
    const QModelIndex company = c->outlineView()->outlineModel()->index(3, 0);
    c->searchField()->clear();
    turn();
    EXPECT_GT(c->outlineView()->model()->rowCount(), 10);
    // The index is asked for again because the rows were rebuilt. Rows 0 to 2 are the special
    // groups that the empty search left, so row 3 is the first ordinary group.
    EXPECT_TRUE(c->outlineView()->isExpanded(c->outlineView()->outlineModel()->index(3, 0)));
    (void)company;
}

TEST_F(ReportCenterWindowTest, TheCarouselSelectsWhereItStops) {
    ReportCenterWindowController* c = openFromMenu();
    ASSERT_NE(c, nullptr);
    // The start position is read, not assumed, so the test does not depend on where the default
    // selection sits in the list.
    const int start = c->coverFlowView()->selectedIndex();
    c->coverFlowView()->setFocus();
    QTest::keyClick(c->coverFlowView(), Qt::Key_Right);
    QTest::keyClick(c->coverFlowView(), Qt::Key_Right);
    // The carousel has already moved two places while the selection is still at the start: the
    // window follows once the timer has run out, so passing over an entry does not select it.
    EXPECT_EQ(c->selectedObject(), c->model().arrangedObjects()[size_t(start)])
        << "nothing before the follow";
    EXPECT_TRUE(c->followTimer().isActive());
    // Returns as soon as the timer stops; the ten seconds are just the limit for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([c] { return !c->followTimer().isActive(); }, 10000));
    // Two key presses, two places: from start the selection goes straight to start + 2, and the
    // outline has to show the same entry as its single selected row.
    ASSERT_EQ(c->selectedObject(), c->model().arrangedObjects()[size_t(start + 2)]);
    const QModelIndexList rows = c->outlineView()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(c->outlineView()->outlineModel()->entryAt(rows.first()), c->selectedObject());
}

TEST_F(ReportCenterWindowTest, StarAFavoriteThenRemoveItWithTheDeleteKey) {
    ReportCenterWindowController* c = openFromMenu();
    ASSERT_NE(c, nullptr);
    ReportInfoElement::Ptr trial = c->model().arrangedEntryWithID(QStringLiteral("DESC_TRIALBAL"));
    clickRow(c->outlineView(), c->outlineView()->outlineModel()->indexOfEntry(trial.get()));
    ASSERT_EQ(c->selectedObject(), trial);
    // The same spot serves for the tooltip and the click, so the text checked is that of the icon
    // about to be pressed.
    const QPoint icon = c->outlineView()->selectedIconRect().center();
    EXPECT_EQ(c->outlineView()->toolTipAt(icon), QStringLiteral("Add to Favorites"));
    clickIcon(c->outlineView());
    EXPECT_EQ(names(c->model().favoritesGroup()->groupMembers()), QStringList{"Trial Balance"});
    // The icon's rectangle is read again, since the new favourite adds a row to the outline and
    // can move the selected one.
    EXPECT_EQ(c->outlineView()->toolTipAt(c->outlineView()->selectedIconRect().center()),
              QStringLiteral("Remove from Favorites"));
    EXPECT_TRUE(c->coverFlowTitle()->showsStar());
    // The Favorites menu is built from the same favourites, so it must change along with the
    // window. With none left it holds one entry titled None, as the end of the test checks.
    const MenuModel favorites = FavoriteReportsMenu();
    ASSERT_FALSE(favorites.empty());
    EXPECT_EQ(favorites[0].title, QStringLiteral("Trial Balance"));

    // The Delete key on the standard report's row deletes nothing; on the favourite it removes it.
    QTest::keyClick(c->outlineView(), Qt::Key_Delete);
    EXPECT_EQ(c->model().favoritesGroup()->groupMembers().size(), 1u);
    // The favourite is an entry of its own beside the standard report's. Both have the same name,
    // so the row is found by entry and not by title.
    const ReportInfoElement::Ptr favorite = c->model().favoritesGroup()->groupMembers().front();
    clickRow(c->outlineView(), c->outlineView()->outlineModel()->indexOfEntry(favorite.get()));
    ASSERT_EQ(c->selectedObject(), favorite);
    QTest::keyClick(c->outlineView(), Qt::Key_Delete);
    turn();
    EXPECT_TRUE(c->model().favoritesGroup()->groupMembers().empty());
    EXPECT_EQ(FavoriteReportsMenu()[0].title, QStringLiteral("None"));
}

TEST_F(ReportCenterWindowTest, RenameDeleteAndUndoAMemorizedReport) {
    memorize("Year End");
    memorize("Audit");
    memorize("Monthly");
    ReportCenterWindowController* c = openFromMenu("reportCenterForMemorizedReports:");
    ASSERT_NE(c, nullptr);
    turn();
    ReportGroupElement* group = c->model().memorizedGroup();
    // Stored as Year End, Audit, Monthly but listed by name, so the positions used below follow
    // the alphabet and not the record numbers.
    ASSERT_EQ(names(group->groupMembers()), (QStringList{"Audit", "Monthly", "Year End"}));
    EXPECT_EQ(c->selectedObject(), group->groupMembers().front()) << "the memorized list opens on the first";

    // Closing the memorized group ends a rename without a change.
    c->editMemorizedReport();
    ASSERT_NE(renameField(c), nullptr);
    // The editor sits on a row of this group, so collapsing the group takes its row away; an
    // editor left open would have nothing to write to.
    c->outlineView()->collapse(c->outlineView()->outlineModel()->indexOfGroup(group));
    turn();
    EXPECT_EQ(renameField(c), nullptr);
    c->outlineView()->expand(c->outlineView()->outlineModel()->indexOfGroup(group));
    EXPECT_EQ(names(group->groupMembers()), (QStringList{"Audit", "Monthly", "Year End"}));

    // Rename through the list: an empty name is refused, a new one is stored.
    c->editMemorizedReport();
    auto* editor = renameField(c);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    turn();
    ASSERT_FALSE(alerts.shown.isEmpty());
    alerts.shown.clear();
    // Read from the list by record number instead of from the outline, to prove that the empty
    // name was not stored and not merely hidden. The cast holds because the memorized group's
    // members are memorized entries.
    EXPECT_EQ(
        gpMemRptList()
            ->GetElement(static_cast<MemorizedReportInfoElement*>(group->groupMembers()[0].get())->recNum())
            ->name,
        QStringLiteral("Audit"));
    c->editMemorizedReport();
    editor = renameField(c);
    ASSERT_NE(editor, nullptr);
    // Nothing is selected first, yet the result must be exactly "Annual Audit": the editor has to
    // open with the old name selected so that typing replaces it.
    QTest::keyClicks(editor, QStringLiteral("Annual Audit"));
    QTest::keyClick(editor, Qt::Key_Return);
    turn();
    EXPECT_EQ(names(group->groupMembers()), (QStringList{"Annual Audit", "Monthly", "Year End"}));
    failShown();

    // A delete the user declines deletes nothing and registers no undo.
    clickRow(c->outlineView(),
             c->outlineView()->outlineModel()->indexOfEntry(group->groupMembers()[1].get()));
    // Makes sure the right row is selected before the delete icon is pressed, as the click acts on
    // whatever is selected.
    ASSERT_EQ(c->selectedObject()->name(), QStringLiteral("Monthly"));
    // Set before the click, because the alert comes up and is answered while the click is being
    // handled. The next delete sets no answer and goes through.
    alerts.answer(2);
    clickIcon(c->outlineView());
    turn();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(QStringLiteral("Monthly")));
    alerts.shown.clear();
    EXPECT_EQ(names(group->groupMembers()), (QStringList{"Annual Audit", "Monthly", "Year End"}));
    // A rename was stored just before, so this also holds that renaming registers no undo.
    EXPECT_FALSE(c->undoManager().canUndo());

    // Deleting the middle one selects the one below, the last one the one above.
    clickIcon(c->outlineView());
    turn();
    alerts.shown.clear();
    EXPECT_EQ(names(group->groupMembers()), (QStringList{"Annual Audit", "Year End"}));
    ASSERT_TRUE(c->selectedObject());
    // Monthly was at position 1, and Year End moves up into it. Deleting Year End, then the last,
    // leaves position 1 empty, so the selection goes back to position 0, Annual Audit.
    EXPECT_EQ(c->selectedObject()->name(), QStringLiteral("Year End"));
    QTest::keyClick(c->outlineView(), Qt::Key_Delete);
    turn();
    alerts.shown.clear();
    EXPECT_EQ(names(group->groupMembers()), QStringList{"Annual Audit"});
    ASSERT_TRUE(c->selectedObject());
    EXPECT_EQ(c->selectedObject()->name(), QStringLiteral("Annual Audit"));
    EXPECT_EQ(c->undoManager().undoActionName(), QStringLiteral("Delete Memorized Report"));

    // Ctrl+Z brings back the last deleted one under its name; redo deletes it again.
    c->outlineView()->setFocus();
    // menuAction announces the menus again, which brings the Undo item's title and state up to
    // date with the deletes just made.
    QAction* undo = menuAction("command11");
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Delete Memorized Report"));
    // Undo takes the latest delete first, so Year End returns while Monthly stays deleted. The
    // record must come back with its name, or the sorted list would differ.
    QTest::keyClick(c->outlineView(), Qt::Key_Z, Qt::ControlModifier);
    turn();
    EXPECT_EQ(names(group->groupMembers()), (QStringList{"Annual Audit", "Year End"}));
    EXPECT_TRUE(c->undoManager().canRedo());
    c->undoManager().redo();
    turn();
    alerts.shown.clear();
    EXPECT_EQ(names(group->groupMembers()), QStringList{"Annual Audit"});
    failShown();
}

TEST_F(ReportCenterWindowTest, AFailedRenameShowsTheErrorAndKeepsTheName) {
    // The record number is kept to read the stored name later without going through the window.
    const int16_t rec = memorize("Audit");
    ReportCenterWindowController* c = openFromMenu("reportCenterForMemorizedReports:");
    ASSERT_NE(c, nullptr);
    turn();
    // The file refuses every change of a memorized report from now on.
    QProcess sql;
    // The trigger is added by the sqlite3 command-line tool, which must be installed, while the
    // program has the company file open. It aborts updates of this one table, so the rename fails
    // in the database itself.
    sql.start(QStringLiteral("sqlite3"),
              {companyFile(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON ZMEMRPTS "
                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END;")});
    // waitForFinished also gives false when the tool could not be started; the exit code then
    // tells whether the SQL was accepted.
    ASSERT_TRUE(sql.waitForFinished(30000));
    ASSERT_EQ(sql.exitCode(), 0) << sql.readAllStandardError().toStdString();
    c->editMemorizedReport();
    auto* editor = renameField(c);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Annual Audit"));
    QTest::keyClick(editor, Qt::Key_Return);
    turn();
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(alerts.shown.last().informativeText.contains(QStringLiteral("could not be saved")))
        << "the failed write is shown";
    alerts.shown.clear();
    // Both the outline and the list in memory have to show the old name; otherwise the user would
    // see a name that the file does not have.
    EXPECT_EQ(names(c->model().memorizedGroup()->groupMembers()), QStringList{"Audit"});
    EXPECT_EQ(gpMemRptList()->GetElement(rec)->name, QStringLiteral("Audit"));
}

TEST_F(ReportCenterWindowTest, OnlyAdministratorsAndSensitiveFinancialUsersSeeMemorizedReports) {
    memorize("Audit");
    // The users manager is shared by the whole process, so the original user is kept and put back
    // at the end.
    const auto admin = UsersMgr::sharedInstance().currentUser();
    // This user starts without roles. The pointer is shared with the manager, so the role given
    // later applies without setting the current user again.
    auto clerk = std::make_shared<TFUserMO>();
    clerk->userUUID = QStringLiteral("clerk");
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    ReportCenterWindowController* c = openFromMenu();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->model().memorizedGroup()->groupMembers().empty());
    // The window has to be closed first: while it is open the menu command just brings it forward,
    // and the group would not be built again with the new role.
    c->close();
    turn();
    clerk->roles = {TFRoleMO{kSensitiveFinancialRoleType, QStringLiteral("Sensitive")}};
    c = openFromMenu();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(names(c->model().memorizedGroup()->groupMembers()), QStringList{"Audit"});
    c->close();
    turn();
    UsersMgr::sharedInstance().setCurrentUser(admin);
}

TEST_F(ReportCenterWindowTest, MenuTitlesWhileAMenuIsOpen) {
    memorize("Audit");
    ReportCenterWindowController* c = openFromMenu("reportCenterForMemorizedReports:");
    ASSERT_NE(c, nullptr);
    turn();
    QAction* del = menuAction("command117");
    ASSERT_NE(del, nullptr);
    // menuAction has announced the menu as hidden again, so this is the closed-menu title, which
    // must return after the menu is hidden below.
    const QString before = del->text();
    auto* menu = qobject_cast<QMenu*>(del->parent());
    ASSERT_NE(menu, nullptr);
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(del->text(), QStringLiteral("Delete Memorized Report"));
    Q_EMIT menu->aboutToHide();
    EXPECT_EQ(del->text(), before);
}

TEST_F(ReportCenterWindowTest, DisplayWithTheRealEngineShowsTheReportWindow) {
    ReportCenterWindowController* c = openFromMenu();
    ASSERT_NE(c, nullptr);
    ReportInfoElement::Ptr pnl = c->model().arrangedEntryWithID(QStringLiteral("DESC_PNL_STD"));
    clickRow(c->outlineView(), c->outlineView()->outlineModel()->indexOfEntry(pnl.get()));
    QTest::mouseClick(c->displayButton(), Qt::LeftButton);
    turn();
    TFWindowRef report = nullptr;
    // The engine gives the test no handle to the window, so it is looked for by type among the
    // company's windows.
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
            report = w;
    ASSERT_NE(report, nullptr);
    auto* def = static_cast<ReportDefType*>(WinGetRefCon(report));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->reportDefType, 0);
    // Closed before printing, so that a report window found visible at the end could come from
    // Print alone.
    WinClose(report);
    turn();
    failShown();

    // Print makes the report without showing it, prints it and closes it.
    struct PdfPanel : PrintPanel {
        // Writes the view to a PDF without asking anything and counts its runs, so the test can
        // tell one print from none or two.
        PrintDisposition run(PrintEngineView& view, QObject*) override {
            ++runs;
            return view.writePdf(path) ? PrintDisposition::SavedPdf : PrintDisposition::Failed;
        }
        QString path;
        int runs = 0;
    } panel;
    panel.path = dir.filePath(QStringLiteral("center.pdf"));
    // The installed panel is kept and put back straight after the print: the replacement is a
    // local variable, and a pointer to it must not outlast the test.
    PrintPanel* programs = InstalledPrintPanel();
    SetPrintPanel(&panel);
    QTest::mouseClick(c->printButton(), Qt::LeftButton);
    turn();
    SetPrintPanel(programs);
    EXPECT_EQ(panel.runs, 1);
    // A missing file has size 0 as well, so one check covers both no file and an empty one.
    EXPECT_TRUE(QFileInfo(panel.path).size() > 0);
    for (QWidget* w : CompanyWindowArea::frontToBack())
        EXPECT_FALSE(GetWindowType(w) == kWinTypeReport && w->isVisible()) << "no report window is shown";
    failShown();
}

TEST_F(ReportCenterWindowTest, UpFromAGroupsFirstEntryOpensTheClosedGroupAbove) {
    ReportCenterWindowController* c = openFromMenu();
    ASSERT_NE(c, nullptr);
    ReportCenterSourceView* outline = c->outlineView();
    RCOutlineModel* rows = outline->outlineModel();
    // The group is reached through one of its members, so the test does not depend on the group's
    // title or row.
    ReportGroupElement* company = c->model().arrangedEntryWithID(QStringLiteral("DESC_PNL_STD"))->group();
    outline->collapse(rows->indexOfGroup(company));
    ReportInfoElement::Ptr first = c->model().arrangedEntryWithID(QStringLiteral("DESC_ARAGING_SMRY"));
    clickRow(outline, rows->indexOfEntry(first.get()));
    ASSERT_EQ(c->selectedObject(), first);
    outline->setFocus();
    QTest::keyClick(outline, Qt::Key_Up);
    // The key press opens the closed group and goes to its last entry, the one directly above in
    // reading order, instead of stopping on the group's own row.
    EXPECT_TRUE(outline->isExpanded(rows->indexOfGroup(company)));
    EXPECT_EQ(c->selectedObject(), company->groupMembers().back());
    // Down from there passes over the group row to the next group's first entry.
    QTest::keyClick(outline, Qt::Key_Down);
    EXPECT_EQ(c->selectedObject(), first);
    // A title cut short shows whole in its tooltip; one that fits has none.
    const QModelIndex long_ =
        rows->indexOfEntry(c->model().arrangedEntryWithID(QStringLiteral("DESC_PNL_JOBBUDGETCOMP")).get());
    outline->scrollTo(long_);
    // The point has to be worked out after scrolling, since the tooltip is looked up by position
    // in the view.
    EXPECT_EQ(outline->toolTipAt(outline->visualRect(long_).center()),
              QStringLiteral("Profit & Loss by Job Budget vs. Actual"));
    const QModelIndex short_ =
        rows->indexOfEntry(c->model().arrangedEntryWithID(QStringLiteral("DESC_TRIALBAL")).get());
    outline->scrollTo(short_);
    EXPECT_EQ(outline->toolTipAt(outline->visualRect(short_).center()), QString());
}

TEST_F(ReportCenterWindowTest, TheSavedDesktopsCommandAndTheStoredSelection) {
    // The desktop's block is kept as read, at its length, and the replay opens the window.
    std::unique_ptr<BatchCommand> command = BatchNewCommand(kReportCenterBatchKind);
    ASSERT_NE(command, nullptr);
    uint16_t length = 0;
    // The call fills in the length, so it has to come before the check. The length is part of the
    // saved desktop's layout: a different one would not match blocks already stored.
    EXPECT_NE(command->GetReadWriteInfo(&length), nullptr);
    EXPECT_EQ(length, 272);
    memorize("Audit");
    memorize("Budget Review");
    // The number counts from zero: of the two reports just memorized, 0 would be Audit and 1 is
    // the second. The key is set before the command runs because the window reads it while
    // opening.
    UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(kReportCenterSelectionKey),
                                                   QStringLiteral("MEMORIZED:1"));
    command->Execute();
    turn();
    ReportCenterWindowController* c = ReportCenterWindowController::openCenter();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->selectedObject());
    EXPECT_EQ(c->selectedObject()->name(), QStringLiteral("Budget Review")) << "the second memorized report";
    c->close();
    turn();
    // A stored selection that no longer exists selects the A/R ageing summary.
    UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(kReportCenterSelectionKey),
                                                   QStringLiteral("DESC_GONE"));
    // Opens a new window, as the earlier one was closed; an open window would keep its selection
    // and never read the changed key.
    c = openFromMenu();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->selectedObject());
    // This differs from a new company, where nothing is stored and the standard profit and loss is
    // selected.
    EXPECT_EQ(c->selectedObject()->descID(), QStringLiteral("DESC_ARAGING_SMRY"));
}

TEST_F(ReportCenterWindowTest, ScreenshotWithAFavorite) {
    ReportCenterWindowController* c = openFromMenu();
    ASSERT_NE(c, nullptr);
    // Goes to the model directly, as the click on the star has its own test; the favourite is then
    // selected by its row so that the picture shows it with its star.
    c->model().addRemoveFavorite(c->model().arrangedEntryWithID(QStringLiteral("DESC_BS_STD")));
    turn();
    ReportInfoElement::Ptr favorite = c->model().favoritesGroup()->groupMembers().front();
    clickRow(c->outlineView(), c->outlineView()->outlineModel()->indexOfEntry(favorite.get()));
    turn();
    EXPECT_TRUE(c->coverFlowTitle()->showsStar());
    EXPECT_TRUE(testsupport::SaveScreenshot(c->widget(), {}, screenshotPath("report_center.png"), true));
}

} // namespace
