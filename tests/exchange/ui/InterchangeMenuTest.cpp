// File ▸ Export Lists… and File ▸ Import… as the user reaches them from the program's start-up: form 5500
// and the save panel, the open panel, an invoice file whose masters balance in the store, the open path's
// confirmation, and pictures of form 5500 and of an import error on a virtual display.

#include "ExchangeFixture.h"
#include "program/FileMenuRebuild.h"

#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/SavePanel.h"
#include "core/base/AlertService.h"
#include "core/ui/QtAlertPresenter.h"
#include "exchange/ui/ExchangePanels.h"
#include "forms/FormWin.h"
#include "lists/kinds/EdListAccnt.h"
#include "store/Store.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransQueries.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

using namespace exchangetest;
using programtest::turn;

namespace {

// Triggers the export command command107 and the import command command106 as menu actions on a
// real main window, and checks the lists, the SQLite rows and the alerts that result. The fixture
// stands in for the user: an observer answers file panels from a queue, and helpers press controls
// on the modal form. A test writes its file with LxfBuilder or copies one, queues the panel
// answers, triggers the command, and lets the event loop turn before it looks at the result. The
// answers must be queued before the trigger, because the panel runs inside it. Alerts gather until
// a test clears them, so a test clears them just before the step whose text it checks.
class InterchangeMenu : public ExchangeCompany {
protected:
    // A fatal failure in the base set-up leaves just that function, so it is asked for here before
    // a window is shown on a company that may not be open.
    void SetUp() override {
        ExchangeCompany::SetUp();
        if (!HasFatalFailure())
            showMain(1100, 720);
    }
    void TearDown() override {
        // The observer captures this fixture and is held by the helper class, so it is removed
        // before the fixture goes away.
        TFSavePanelHelper::setRunObserver({});
        ExchangeCompany::TearDown();
    }
    // Finds the action by its object name below the menu bar, and gives null when the menu has no
    // such action.
    QAction* fileCommand(const char* name) {
        QMenu* file = main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
        // A real user opens the menu before choosing from it. Sending the signal by hand runs
        // whatever the program does at that moment, so a test then reads the action's enabled
        // state as the user would see it.
        if (file)
            Q_EMIT file->aboutToShow();
        return main().menuBar()->findChild<QAction*>(QString::fromLatin1(name));
    }
    // The panels that come up take these files in turn (empty: cancel).
    void answerPanels(QStringList answers) {
        // Replaces what was left of an earlier queue. The list of panels shown is not cleared, so
        // it covers the whole test.
        pending = std::move(answers);
        TFSavePanelHelper::setRunObserver([this](QFileDialog& panel) {
            panelsShown << panel.property("panelId").toString();
            // A queue that has run out counts as an empty answer: a panel the test did not expect
            // is cancelled instead of waiting for a user, and its id is still recorded.
            const QString answer = pending.isEmpty() ? QString() : pending.takeFirst();
            if (answer.isEmpty()) {
                panel.reject();
                return;
            }
            // The folder is set first because selectFile is then given the bare file name, which
            // the dialog looks up in its current folder.
            panel.setDirectory(QFileInfo(answer).absolutePath());
            panel.selectFile(QFileInfo(answer).fileName());
            auto* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_TRUE(box);
            // The box holds Open or Save according to the panel's accept mode, and asking for the
            // other one would give null. Clicking the button, instead of accepting the panel
            // directly, takes the user's way through the dialog's own checks.
            QPushButton* b =
                box->button(panel.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                          : QDialogButtonBox::Save);
            ASSERT_TRUE(b);
            b->click();
        });
    }
    // Moves to the control and presses the space bar on it, as the keyboard does.
    static void press(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        ASSERT_TRUE(o && o->viewer()) << id;
        auto* w = qobject_cast<QWidget*>(o->viewer());
        ASSERT_TRUE(w) << id;
        // The focus is set first so the key arrives at a control that is ready for it; the events
        // are then processed so the form has reacted before the next press.
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Space);
        QApplication::processEvents();
    }
    // Looks for a part of the text in both the message and the informative text of the alerts
    // gathered since the last clear. The window title is not searched.
    bool shown(const QString& text) const {
        for (const AlertRequest& a : alerts.shown)
            if (a.message.contains(text) || a.informativeText.contains(text))
                return true;
        return false;
    }
    QString newCompany(const QString& name) {
        // The open company is closed and the loop turned before a new one is made, so what the
        // test finds afterwards belongs to the new company alone.
        EXPECT_TRUE(QueryCloseSystem(false, false, false));
        turn();
        const QString file = dir.filePath(name + QStringLiteral(".tf2012"));
        // The hook takes the place of the panel that asks for the new company's file. It holds its
        // own copy of the path, since it stays installed after this function has returned.
        companyShellHooks().chooseNewCompanyFile = [file](const QString&, const QString&, const QString&,
                                                          const QString&) { return file; };
        EXPECT_TRUE(TFCompanyFileDoc::NewSystem(QString(), name, name));
        turn();
        return file;
    }
    // Panel answers still to be given, the next one at the front.
    QStringList pending;
    // The ids of the panels that came up, in order, the cancelled ones included.
    QStringList panelsShown;
};

TEST_F(InterchangeMenu, ExportChosenListsThenImportThemIntoASecondCompany) {
    LxfBuilder b = builder();
    // Design refers to the account Sales by name through field 23. The export below leaves the
    // accounts out, so the second company can learn of Sales from the item alone.
    b.line(5, {{9, "Sales"}, {12, "INCOME"}})
        .line(9, {{9, "Cafe"}, {76, "555-0100"}})
        .line(9, {{9, "Harbour Books"}})
        .line(15, {{9, "Design"}, {58, "SERVICE"}, {59, "50.00"}, {23, "Sales"}});
    ASSERT_EQ(import(b), exchange::kImportRead);
    QAction* exportLists = fileCommand("command107");
    ASSERT_TRUE(exportLists);
    EXPECT_TRUE(exportLists->isEnabled());
    const QString file = dir.filePath(QStringLiteral("Lists.lxf"));
    answerPanels({file});
    alerts.shown.clear();
    const bool formShown = withModalForm([&] { exportLists->trigger(); },
                                         [](FormWinType* form) {
                                             // The choice to export chosen lists is made first,
                                             // then the two lists are marked, and 51 confirms the
                                             // form. The save panel comes up out of that last
                                             // click, which is why its answer was queued before
                                             // the form was opened.
                                             press(form, exchange::kExportChosen);
                                             press(form, 5504); // customers and jobs
                                             press(form, 5511); // items
                                             click(form, 51);
                                         });
    EXPECT_TRUE(formShown);
    // The whole list is compared, so a second panel would fail the test as well as a missing one.
    EXPECT_EQ(panelsShown, QStringList{QStringLiteral("tfEX")});
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(shown(QStringLiteral("The lists were exported.")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The line break in front and the tabs around the name tie the match to a record line whose
    // first value is exactly Cafe. A heading line or a longer name such as Cafe Nord would not
    // match.
    EXPECT_TRUE(text.contains("\n" + tables().lineKeyword(9) + "\tCafe\t"));
    EXPECT_TRUE(text.contains("\n" + tables().lineKeyword(15) + "\tDesign\t"));
    // The accounts were not chosen, so no account record may appear, although the item's line
    // still names Sales.
    EXPECT_FALSE(text.contains("\n" + tables().lineKeyword(5) + "\t"));

    newCompany(QStringLiteral("Second"));
    // Nothing of the first company is in the second, so finding Cafe later proves that the import
    // brought it. A search without a match gives 0, and found entries have numbers above it.
    ASSERT_EQ(find(kNamesListID, QStringLiteral("Cafe"), 1), 0);
    // The command is fetched again so the menu's opening signal is sent with the second company
    // open.
    QAction* importFile = fileCommand("command106");
    ASSERT_TRUE(importFile);
    EXPECT_TRUE(importFile->isEnabled());
    answerPanels({file});
    alerts.shown.clear();
    importFile->trigger();
    turn();
    // The export's tfEX is still at the front of the list, so the last id is the one that belongs
    // to this import.
    EXPECT_EQ(panelsShown.last(), QStringLiteral("tfIM"));
    EXPECT_TRUE(shown(QStringLiteral("The data of the file was imported.")));
    const int16_t cafe = find(kNamesListID, QStringLiteral("Cafe"), 1);
    ASSERT_GT(cafe, 0);
    EXPECT_EQ(entry<Name>(kNamesListID, cafe).tel1, QStringLiteral("555-0100"));
    EXPECT_GT(find(kNamesListID, QStringLiteral("Harbour Books"), 1), 0);
    EXPECT_GT(find(kItemsListID, QStringLiteral("Design")), 0);
    // The item's income account came along by name.
    EXPECT_GT(find(kAccntsListID, QStringLiteral("Sales")), 0);
}

// Confirms the export form with nothing marked and expects a warning, no save panel and a form
// that is still open.
TEST_F(InterchangeMenu, NoListChosenKeepsTheFormOpen) {
    QAction* exportLists = fileCommand("command107");
    ASSERT_TRUE(exportLists);
    // With an empty queue a save panel would be cancelled, but it would also be recorded, which
    // the last check of the test relies on.
    answerPanels({});
    int okPresses = 0;
    withModalForm([&] { exportLists->trigger(); },
                  [&](FormWinType* form) {
                      click(form, 51);
                      // Counts that this callback ran. If the form had not come up, the
                      // expectation inside would have been skipped unnoticed; the count of 1
                      // checked below rules that out.
                      ++okPresses;
                      // Still open: the warning was shown on the first list.
                      EXPECT_TRUE(modalForm() == form);
                      // Cancels the form, so that the modal run inside trigger ends and the test
                      // can go on.
                      click(form, 52);
                  });
    EXPECT_EQ(okPresses, 1);
    EXPECT_TRUE(shown(QStringLiteral("Choose at least one list to export.")));
    EXPECT_TRUE(panelsShown.isEmpty());
}

// Imports a ready invoice file, checks the program's own view of it, then closes the company and
// adds up the stored lines with a separate SQLite connection.
TEST_F(InterchangeMenu, AnInvoiceFileBalancesInTheStore) {
    QFile fixture(QStringLiteral(":/lxf/invoices.lxf"));
    const QString file = dir.filePath(QStringLiteral("invoices.lxf"));
    // The fixture is compiled in as a Qt resource, and the open panel needs a file on disk.
    ASSERT_TRUE(fixture.copy(file));
    // Qt gives a file copied out of its resources read-only permissions; the owner's write
    // permission is added so the copy is like a file of the user's own.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const int64_t before = GetTotalTransactions();
    answerPanels({file});
    fileCommand("command106")->trigger();
    turn();
    // The file must import without one error question. The messages are joined just to explain a
    // failure.
    EXPECT_TRUE(reporter.raised.empty()) << reporter.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(GetTotalTransactions(), before + 2);
    const int16_t receivables = find(kAccntsListID, QStringLiteral("Receivables"));
    ASSERT_GT(receivables, 0);
    // The type shows that the account was filed as a receivable, not merely created under that
    // name.
    EXPECT_EQ(entry<Accnt>(kAccntsListID, receivables).type, kAccntAR);
    // Closed first, so the connection below reads a file that the program no longer holds open.
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    // Every header's lines sum to zero, and the receivables hold both invoices.
    sqlite3* db = nullptr;
    // Read-only mode neither changes the file nor creates one: a wrong path fails here instead of
    // giving an empty database.
    ASSERT_EQ(sqlite3_open_v2(companyFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // The lines are grouped by the transaction they belong to, so two faulty transactions cannot
    // cancel each other out in one grand total.
    ASSERT_EQ(sqlite3_prepare_v2(
                  db, "SELECT ZMASTERMO, SUM(CAST(ZAMOUNT AS REAL)), COUNT(*) FROM ZTARGS GROUP BY ZMASTERMO",
                  -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    int masters = 0;
    int lines = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++masters;
        lines += sqlite3_column_int(st, 2);
        // The amounts are added as binary fractions, so an exact zero cannot be asked for: 0.1 +
        // 0.2 - 0.3 comes to about 0.00000000000000006. The tolerance is half a cent, so a
        // difference of a whole cent still fails.
        EXPECT_NEAR(sqlite3_column_double(st, 1), 0.0, 0.005) << "master " << sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Without the two counts an empty table would pass, since the loop would have nothing to
    // check. They cover the whole table, so the company must have held no transactions before the
    // import.
    EXPECT_EQ(masters, 2);
    EXPECT_EQ(lines, 5);
}

// Every row of a table of the open company, by its key.
std::map<qint64, QString> storedRows(const char* table) {
    // Keyed by the first column, so two snapshots compare equal whatever order the rows are read
    // in. The table's first column must therefore be its integer key.
    std::map<qint64, QString> rows;
    store::Error error;
    // A table name cannot be bound as a parameter in SQL, so it is put into the text; the callers
    // pass fixed names.
    store::Store::Stmt s =
        TFCompanyFileDoc::currentCompanyDoc()->store()->prepare(QByteArray("SELECT * FROM ") + table, &error);
    // A statement that could not be prepared is null, and the result is then an empty map.
    while (s && sqlite3_step(s.get()) == SQLITE_ROW) {
        QString row;
        // Writes a row as name=value pieces, each ended by a bar. A null is spelled out, so a
        // column that turns from null into empty text counts as a change: ZNOTE=NULL| becomes
        // ZNOTE=|.
        for (int i = 0; i < sqlite3_column_count(s.get()); ++i)
            row += QString::fromUtf8(sqlite3_column_name(s.get(), i)) + u'=' +
                   (sqlite3_column_type(s.get(), i) == SQLITE_NULL
                        ? QStringLiteral("NULL")
                        : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), i)))) +
                   u'|';
        rows[sqlite3_column_int64(s.get(), 0)] = row;
    }
    return rows;
}

// Entry names longer than their lists keep: an account's, a vendor's, an item's, a group's and a payroll
// item's are kept to
// what the list keeps, and said with the other cuts; a name that fits is not counted.
TEST_F(InterchangeMenu, EntryNamesLongerThanTheirListsKeepAreCutToFitAndSaid) {
    // The names have 36, 49, 36, 25 and 39 characters, each more than its list keeps: 31, 41, 31,
    // 20 and 31.
    const QString account = QStringLiteral("Equipment Rental Income From Harbour"),
                  vendor = QStringLiteral("Northern Harbour Paper And Ink Supply Company Ltd"),
                  item = QStringLiteral("Large Format Poster Printing Service"),
                  group = QStringLiteral("Spring Window Display Kit"),
                  payItem = QStringLiteral("Overtime Hourly Wage For Weekend Shifts");
    LxfBuilder b = builder();
    // Sales fits, as does Poster below. Were either one counted, the report would say more than 5.
    b.line(5, {{9, account.toUtf8()}, {12, "INCOME"}}).line(5, {{9, "Sales"}, {12, "INCOME"}});
    b.line(11, {{9, vendor.toUtf8()}});
    b.line(15, {{9, item.toUtf8()}, {58, "SERVICE"}, {23, "Sales"}});
    b.line(15, {{9, group.toUtf8()}, {58, "GROUP"}}).line(15, {{9, "Poster"}, {58, "SERVICE"}}).line(16, {});
    b.line(59, {{9, payItem.toUtf8()}, {285, "HOURLY"}});
    const QString file = dir.filePath(QStringLiteral("names.lxf"));
    ASSERT_TRUE(b.save(file));
    answerPanels({file});
    fileCommand("command106")->trigger();
    turn();
    // Five cuts make one report, not five. The test stops here on any other number, because the
    // next lines read element 0.
    ASSERT_EQ(reporter.raised.size(), 1u) << reporter.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(std::get<0>(reporter.raised[0]), exchange::kErrTextsCut);
    EXPECT_TRUE(reporter.messages[0].contains(QStringLiteral("5 in all, the first the name on line")))
        << reporter.messages[0].toStdString();
    // The first column of the first row as text, read through the open company's own store. A
    // failed statement or an empty result gives an empty string.
    const auto text = [](const QByteArray& sql) {
        store::Error error;
        store::Store::Stmt s = TFCompanyFileDoc::currentCompanyDoc()->store()->prepare(sql, &error);
        return s && sqlite3_step(s.get()) == SQLITE_ROW
                   ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)))
                   : QString();
    };
    // Searches by the first eight characters, which survive the cut, such as Equipmen for the
    // account. Matching names are joined with a bar, so an entry stored twice, once cut and once
    // whole, would fail the comparison too.
    const auto stored = [&](const char* table, const QString& start) {
        return text(QByteArray("SELECT group_concat(ZNAME, '|') FROM ") + table + " WHERE ZNAME LIKE '" +
                    start.left(8).toUtf8() + "%'");
    };
    // The account of 36 characters ends as "Equipment Rental Income From Ha", which is 31.
    EXPECT_EQ(stored("ZACCOUNTS", account), account.left(31));
    EXPECT_EQ(stored("ZNAMES", vendor), vendor.left(41));
    EXPECT_EQ(stored("ZITEMS", item), item.left(31));
    // A group lies in the same table as the other items but is kept to 20 characters, where a
    // service item keeps 31.
    EXPECT_EQ(stored("ZITEMS", group), group.left(20));
    EXPECT_EQ(stored("ZPAYITEMS", payItem), payItem.left(31));
}

// A customer's note and a line's memo longer than the company keeps them: the import keeps what the
// company keeps and says so once; a rebuild then changes no row the import wrote. A note made too long
// behind the program's back is cut by the rebuild, which says so.
TEST_F(InterchangeMenu, TextsLongerThanTheCompanyKeepsAreCutToFitAndSaid) {
    LxfBuilder b = builder();
    // The note is cut from 4094 characters to 72 and the memo from 140 to 99. Their different
    // letters let the queries below tell them apart.
    const QByteArray note(4094, 'n'), memo(140, 'm');
    b.line(5, {{9, "Receivables"}, {12, "AR"}}).line(5, {{9, "Sales"}, {12, "INCOME"}});
    b.line(9, {{9, "Harbour Cafe"}, {22, note}, {76, "555-0100"}});
    // A second customer without a note, whose row must come through both rebuilds unchanged.
    b.line(9, {{9, "Quiet Customer"}});
    // The invoice puts 150.00 on the receivables and -150.00 on Sales, so its lines sum to zero
    // and the long memo is the one thing in it to report.
    b.line(21, {{35, "INVOICE"}, {7, "3/4/26"}, {23, "Receivables"}, {9, "Harbour Cafe"}, {24, "150.00"}});
    b.line(22, {{23, "Sales"}, {24, "-150.00"}, {37, memo}});
    b.line(23, {});
    const QString file = dir.filePath(QStringLiteral("long.lxf"));
    ASSERT_TRUE(b.save(file));
    answerPanels({file});
    fileCommand("command106")->trigger();
    turn();
    ASSERT_EQ(reporter.raised.size(), 1u) << reporter.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(std::get<0>(reporter.raised[0]), exchange::kErrTextsCut);
    // The note is named as the first cut because the customer's line stands before the invoice in
    // the file.
    EXPECT_TRUE(reporter.messages[0].contains(QStringLiteral("2 in all, the first the note on line")))
        << reporter.messages[0].toStdString();
    const int16_t cafe = find(kNamesListID, QStringLiteral("Harbour Cafe"));
    ASSERT_GT(cafe, 0);
    const auto text = [](const QByteArray& sql) {
        store::Error error;
        store::Store::Stmt s = TFCompanyFileDoc::currentCompanyDoc()->store()->prepare(sql, &error);
        return s && sqlite3_step(s.get()) == SQLITE_ROW
                   ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)))
                   : QString();
    };
    // Selects by record number, which must stay the same through the rebuilds and the reopening,
    // since the later queries use it again.
    const QByteArray ofCafe = "FROM ZNAMES WHERE ZRECNUM = " + QByteArray::number(cafe);
    EXPECT_EQ(text("SELECT ZNOTE " + ofCafe), QString(72, QLatin1Char('n')));
    // The memos found are joined, so a second line holding the memo would make the text longer
    // than 99 and fail.
    EXPECT_EQ(text("SELECT group_concat(ZMEMO) FROM ZTARGS WHERE ZMEMO LIKE 'm%'"),
              QString(99, QLatin1Char('m')));

    // Taken after the import and before the rebuild, so any difference found below is the
    // rebuild's doing.
    const std::map<qint64, QString> names = storedRows("ZNAMES"), lines = storedRows("ZTARGS");
    alerts.shown.clear();
    programtest::rebuildFromTheMenu(main(), alerts);
    EXPECT_TRUE(shown(QStringLiteral("Rebuild has completed.")));
    // The rebuild must find nothing left to shorten: the import has to use the same limits as the
    // rebuild does.
    EXPECT_FALSE(shown(QStringLiteral("also changed"))) << "nothing was cut";
    EXPECT_EQ(storedRows("ZNAMES"), names);
    EXPECT_EQ(storedRows("ZTARGS"), lines);

    // The file written by another hand while closed.
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    {
        sqlite3* db = nullptr;
        // Opened for writing but without the flag to create, so a wrong path fails instead of
        // making a new, empty file.
        ASSERT_EQ(sqlite3_open_v2(companyFile().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        // 100 characters are more than the 72 kept. The letter x instead of n shows later that the
        // text found is this note after its cut, not the one the import left.
        const QByteArray sql = "UPDATE ZNAMES SET ZNOTE = '" + QByteArray(100, 'x') +
                               "' WHERE ZRECNUM = " + QByteArray::number(cafe);
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Opens the company again through the program's delegate, as it would be opened from outside.
    program.delegate().applicationOpenFile(companyFile());
    turn();
    // The snapshot below goes through the current company without a check, so the test stops here
    // if none is open.
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    // Holds the note at its full 100 characters, which is how the loop below recognizes the row
    // that had to be cut.
    const std::map<qint64, QString> beforeCut = storedRows("ZNAMES");
    alerts.shown.clear();
    programtest::rebuildFromTheMenu(main(), alerts);
    EXPECT_TRUE(shown(QStringLiteral("the note of 1 name cut to 72 characters")));
    EXPECT_EQ(text("SELECT ZNOTE " + ofCafe), QString(72, QLatin1Char('x')));
    // Of the name cut, only its note (and the row's version and date) changed; the other names not at all.
    std::map<qint64, QString> after = storedRows("ZNAMES");
    for (const auto& [key, row] : beforeCut) {
        // A row without the run of 100 x had nothing to cut and must be the same in all its
        // columns, its version and date included.
        if (!row.contains(QString(100, QLatin1Char('x')))) {
            EXPECT_EQ(after[key], row) << "a name the rebuild had nothing to cut in: " << key;
            continue;
        }
        // Splits a row back into its columns and drops the three that a cut may change, so the
        // remaining ones are compared as a whole.
        const auto kept = [](const QString& r) {
            QStringList columns = r.split(u'|');
            columns.removeIf([](const QString& c) {
                return c.startsWith(u"ZNOTE=") || c.startsWith(u"Z_OPT=") || c.startsWith(u"ZTFMODDATE=");
            });
            return columns;
        };
        EXPECT_EQ(kept(after[key]).join(u'|').toStdString(), kept(row).join(u'|').toStdString());
    }
}

// Opens the same file twice through the delegate, as the desktop does, and expects the class to be
// added the first time alone.
TEST_F(InterchangeMenu, AFileOpenedFromTheDesktopAsksAndImportsOnce) {
    LxfBuilder b = builder();
    b.line(7, {{9, "Desk Class"}});
    const QString file = dir.filePath(QStringLiteral("desk.lxf"));
    ASSERT_TRUE(b.save(file));
    // The backup offered first is cancelled at its panel: the import goes on without a question.
    answerPanels({QString(), QString()});
    alerts.answer(1); // Confirm
    TFError error;
    EXPECT_TRUE(program.delegate().openDocumentWithContentsOfURL(file, true, &error));
    turn();
    EXPECT_GT(find(kClassesListID, QStringLiteral("Desk Class")), 0);
    // Counted after the first import, so the number already includes Desk Class.
    const int classes = count(kClassesListID);
    alerts.answer(1);
    program.delegate().openDocumentWithContentsOfURL(file, true, &error);
    turn();
    // The second opening meets a class of the same name, and the list must not grow.
    EXPECT_EQ(count(kClassesListID), classes);
}

// Starts an import from inside the error question of another. The inner one must be turned away
// with a message, and the outer one must still finish.
TEST_F(InterchangeMenu, ASecondImportWhileOneRunsReadsNothingAndSaysSo) {
    LxfBuilder inner = builder();
    inner.line(7, {{9, "Inner"}});
    const QString innerFile = dir.filePath(QStringLiteral("inner.lxf"));
    ASSERT_TRUE(inner.save(innerFile));
    // The first import's error question is where the user starts another import.
    struct Nested : ScriptedReporter {
        QString file;
        int result = -1;
        // Runs while the outer import waits for its answer, so this DoImport call is a nested one.
        // Its result is kept for the checks below; the scripted answer of the base class then lets
        // the outer import continue.
        bool report(const exchange::LxfError& e) override {
            result = exchange::DoImport(file, false, false);
            return ScriptedReporter::report(e);
        }
    } nested;
    nested.file = innerFile;
    // The reporter is a local object, so the fixture's own is put back at the end, before this one
    // goes out of scope.
    exchange::SetErrorReporter(&nested);
    LxfBuilder outer = builder();
    // The split line has no transaction line before it, which raises the error question. The class
    // after it shows that the outer import read on.
    outer.line(22, {{23, "Sales"}, {24, "1"}}).line(7, {{9, "Outer"}});
    alerts.shown.clear();
    EXPECT_EQ(import(outer), exchange::kImportRead);
    EXPECT_EQ(nested.result, exchange::kImportStopped);
    EXPECT_TRUE(shown(QStringLiteral("An import is already running")));
    EXPECT_FALSE(shown(QStringLiteral("The data of the file was imported.")));
    // Together the two searches show which file was read: nothing of the inner one, and the outer
    // one past its error.
    EXPECT_EQ(find(kClassesListID, QStringLiteral("Inner")), 0);
    EXPECT_GT(find(kClassesListID, QStringLiteral("Outer")), 0);
    exchange::SetErrorReporter(&reporter);
}

// Takes pictures of the export form and of an import error in a real message box. It is skipped
// unless the environment names a folder for them.
TEST_F(InterchangeMenu, ScreenshotsOfTheExportFormAndAnImportError) {
    const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "pictures only on a virtual display";
    QDir().mkpath(folder);
    withModalForm([&] { fileCommand("command107")->trigger(); },
                  [&](FormWinType* form) {
                      press(form, exchange::kExportChosen);
                      press(form, 5504);
                      // Lets the form take in the two presses before its picture is made.
                      turn();
                      auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
                      ASSERT_TRUE(window);
                      EXPECT_TRUE(testsupport::SaveScreenshot(
                          window, {}, folder + QStringLiteral("/export-lists-form.png"), true));
                      // Cancels the form: the picture is all that is wanted, and no list is
                      // written.
                      click(form, 52);
                  });
    // An import error as the program shows it.
    exchange::SetErrorReporter(nullptr);
    QtAlertPresenter real;
    // Declared after the presenter it points to, so it is destroyed first and does not outlast it.
    ScopedAlertPresenter realAlerts(&real);
    // Each box is answered as it comes: the error is pictured and answered No, the warning after it OK.
    QTimer poll;
    // The import does not return while a box is open, so the boxes are answered by a timer that
    // fires inside the box's own event loop. The timer must therefore run before the import
    // starts.
    poll.setInterval(100);
    bool pictured = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // The top-level widgets include the main window and hidden ones; just the message
            // boxes on screen are to be answered.
            if (!box || !box->isVisible())
                continue;
            const bool error = box->text().contains(QStringLiteral("Error on Line")) ||
                               box->informativeText().contains(QStringLiteral("Error on Line"));
            // One picture is enough, even if a later tick finds an error box again.
            if (error && !pictured) {
                pictured = true;
                EXPECT_TRUE(
                    testsupport::SaveScreenshot(box, {}, folder + QStringLiteral("/import-error.png"), true));
            }
            for (QAbstractButton* button : box->buttons())
                if (!error || button->text() == QStringLiteral("No")) {
                    button->click();
                    break;
                }
        }
    });
    poll.start();
    LxfBuilder b = builder();
    b.raw("; a file with an error on its third line").define(5, {12}).line(5, {{12, "BANK"}});
    const QString file = dir.filePath(QStringLiteral("error.lxf"));
    ASSERT_TRUE(b.save(file));
    exchange::DoImport(file, true, false);
    poll.stop();
    turn();
    // Fails when the import ended without an error box, which would otherwise leave the test with
    // nothing checked.
    EXPECT_TRUE(pictured);
    exchange::SetErrorReporter(&reporter);
}

} // namespace
