// A year of books in 2030, through the program's own start-up with its clock held there: a company made
// through the new-company interview, an invoice dated today on net-30 terms, a bill and a check, their
// registers and this year's profit and loss, a budget for 2031, then the company closed and opened again
// and the file read back with sqlite3.

#include "../support/ModalRun.h"
#include "../support/ProgramCompany.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/StartWindow.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/DateType.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "forms/FormWin.h"
#include "forms/TEditForms.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "program/ui/ProgramStartUp.h"
#include "purchases/PurchaseForm.h"
#include "registers/RegWindows.h"
#include "reports/center/BudgetEditor.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportDef.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/SalesGrid.h"
#include "setup/ui/NewCompanyInterview.h"
#include "store/StoreEnvironment.h"
#include "transactions/engine/TransServices.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using centers::TransKind;
using centers::TransWindowController;
using programtest::turn;
using setup::NewCompanyInterview;

// Noon UTC on 6/14/2030: already 6/15 in the tests' zone (UTC+14).
QDateTime clockStart() {
    return QDateTime(QDate(2030, 6, 14), QTime(12, 0), QTimeZone::utc());
}

// Money is compared as whole cents, so the checks need no tolerance. The rounding matters because
// a double may sit just under its decimal value: 45.50 times 100 must give 4550, where a plain
// cast could drop a cent.
int64_t cents(const BalType& b) {
    return int64_t(std::llround(Bal2Double(b) * 100));
}

// Each test gets its own folder, settings file and held clock, and runs the real program inside
// them. Alerts go into a list that the test must read and clear, so an unexpected one can be
// reported as a failure.
class LaterYearProgramTest : public ::testing::Test {
protected:
    // Order matters here: the clock, the settings file and the documents folder are in place
    // before the program starts, so start-up already sees 2030 and the temporary folder. The alert
    // presenter is set after start-up, replacing whichever one is current by then.
    void SetUp() override {
        // The whole run, from the program's start, is in 2030.
        programtest::HoldClock(clockStart());
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
        ASSERT_TRUE(program.start());
        SetAlertPresenter(&alerts);
    }
    // Runs even when the test stopped at a fatal failure, so it cannot assume that the company was
    // closed or that no form is open. It works from the inside out: modal forms, start window,
    // company, program, then the overrides made in SetUp.
    void TearDown() override {
        // Modal forms go first, since one left open would block input to the windows closed after
        // it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* f = FormWinFromWindow(w); f && w->isModal())
                FormWinAbort(f);
        TheStartWindow().closeTheDispatchWindow();
        if (TFCompanyFileDoc::currentDoc())
            QueryCloseSystemAndBackup(true, true, false);
        turn();
        program.terminate();
        TFCompanyFiles::setDocumentsFolder({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        store::setStoreEnvironment(nullptr);
        programtest::HoldClock();
    }

    // The pages as a user fills them: name, address and tax form, then the industry's chart kept.
    static void walkTheInterview(NewCompanyInterview& window) {
        // The widgets are found by object name. A renamed widget gives null here, and the check
        // below ends the walk before anything is typed.
        auto* name = window.findChild<QLineEdit*>(QStringLiteral("companyName"));
        auto* address = window.findChild<QPlainTextEdit*>(QStringLiteral("address"));
        auto* taxForm = window.findChild<QComboBox*>(QStringLiteral("taxForm"));
        auto* next = window.findChild<QPushButton*>(QStringLiteral("next"));
        ASSERT_TRUE(name && address && taxForm && next);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Larkspur"));
        address->setFocus();
        QTest::keyClicks(address, QStringLiteral("3 Mill Road"));
        taxForm->setFocus();
        // Each Down moves on by one entry from the current one, so the form chosen depends on the
        // order of the list and on where it starts.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(taxForm, Qt::Key_Down);
        // The first page is left with Return from the name field and the later ones with the Next
        // button, so both ways forward are exercised.
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        turn();
        ASSERT_EQ(window.currentTabNumber(), 2);
        next->click();
        turn();
        // From page 2 this path goes straight to page 4. If the interview stayed where it was, the
        // text of its error label goes into the failure message.
        ASSERT_EQ(window.currentTabNumber(), 4)
            << window.findChild<QLabel*>(QStringLiteral("error"))->text().toStdString();
        next->click();
        turn();
    }

    // File > New Company from the start window: the company named, the industry's chart kept.
    void makeCompanyThroughTheInterview() {
        TheStartWindow().refresh();
        TheStartWindow().showDispatcherOrOtherWindow();
        turn();
        // Set as soon as the interview appears, before the walk, so a walk that stops halfway
        // still ends the wait below and is reported where it failed.
        bool ran = false;
        testsupport::whenModalRuns<NewCompanyInterview>(
            [](QWidget* w) { return qobject_cast<NewCompanyInterview*>(w); },
            [&](NewCompanyInterview& window) {
                ran = true;
                walkTheInterview(window);
                // A page that did not go on leaves the interview open: it is cancelled.
                if (window.isVisible())
                    window.close();
            });
        // The handler above has to be registered before this click, because a modal window runs
        // its own event loop and the click may not return until the interview has closed.
        TheStartWindow().newButton()->click();
        (void)QTest::qWaitFor([&] { return ran; }, 60000);
        turn();
        ASSERT_TRUE(ran);
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
        // Kept as a plain string because it is needed after the document is closed, to open the
        // company again and to query the file.
        path = TFCompanyFileDoc::currentCompanyDoc()->fileURL();
    }

    // Writes one record in its own transaction and returns its record number, or 0 if either the
    // write or the commit failed. Callers therefore test for a result above 0.
    template <class Record>
    static int16_t write(EdListType* list, int16_t view, const Record& record) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), list, view, 0, record);
        // The argument says whether to keep the transaction: a write that gave no record number
        // passes false.
        if (!c->endTransaction(rec > 0))
            return 0;
        turn();
        return int16_t(rec);
    }
    static int16_t addAccount(const char* name, int16_t type) {
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.type = type;
        return write(gpAccntList(), 0, a);
    }

    // Returns null when the command brought up no window of that kind. The checks inside do not
    // stop the test, since a fatal assertion cannot be used in a function that returns a value, so
    // the caller must assert the result.
    TransWindowController* open(int32_t command, TransKind kind) {
        EXPECT_TRUE(DoMenuCommand(command, nullptr)) << command;
        turn();
        TransWindowController* w =
            TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), kind);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    // Form objects wrap different widgets. A combo box gives its own line edit, a line edit gives
    // itself, and another widget is searched for a line edit inside it. The result is null when
    // there is none, and callers check for that.
    static QLineEdit* lineOf(QObject* viewer) {
        if (auto* combo = qobject_cast<QComboBox*>(viewer))
            return combo->lineEdit();
        if (auto* l = qobject_cast<QLineEdit*>(viewer))
            return l;
        return viewer ? viewer->findChild<QLineEdit*>() : nullptr;
    }
    static QLineEdit* line(TransWindowController* w, int16_t id) {
        FormObj* o = FormWinGetObj(w->formWin(), id);
        return o ? lineOf(o->viewer()) : nullptr;
    }
    // Works as a user would: the click near the left edge lands in the text, selecting all makes
    // the typing replace what was there, and Tab leaves the field so that the form takes the
    // entry.
    static void typeInto(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(field);
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    static void typeCell(TransWindowController* w, int16_t tableId, int16_t column, const QString& text) {
        // The expense tab's grid: its row opened, then the column's editor takes the keys.
        auto* t = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), tableId));
        ASSERT_TRUE(t && t->peloraTable());
        PeloraTable* grid = t->peloraTable();
        // The row must be opened before the editor is asked for, as the next steps type into the
        // editor of the opened row.
        ASSERT_TRUE(grid->selectRow(0, true, column));
        turn();
        // Here the column number is used directly as the field index, unlike in typeInvoiceCell,
        // which translates it first.
        FormObj* editor = TableGetObj(grid, column);
        ASSERT_TRUE(editor);
        QLineEdit* field = lineOf(editor->viewer());
        ASSERT_TRUE(field) << column;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    // The invoice's first row, tabbed into from the last header field, then its cells by column.
    static void typeInvoiceCell(TransWindowController* w, int16_t column, const QString& text) {
        auto* t = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), kInvoiceGridID));
        ASSERT_TRUE(t && t->peloraTable());
        PeloraTable* grid = t->peloraTable();
        // A textRow of -1 means that no row is being edited. The first call therefore tabs in from
        // the header, while a later call, such as the one for the rate after the item, finds row 0
        // open and goes straight to its cell.
        if (grid->textRow == -1) {
            QLineEdit* last = line(w, 637);
            ASSERT_TRUE(last);
            QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(4, last->height() / 2));
            QTest::keyClick(last, Qt::Key_Tab);
            turn();
        }
        ASSERT_EQ(grid->textRow, 0);
        // InvoiceColumn values name columns and are not positions in the grid, so GetFieldIndex
        // turns them into the index that TableGetObj takes.
        QLineEdit* field = lineOf(TableGetObj(grid, GetFieldIndex(grid, column))->viewer());
        ASSERT_TRUE(field && field->isVisible()) << column;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    // The counterpart of typeInto for plain forms: the form itself moves the focus to the object,
    // instead of a mouse click doing it.
    static void formType(FormWinType* form, int16_t id, const QString& text) {
        QLineEdit* field = testsupport::LineEditOf(FormWinGetObj(form, id));
        ASSERT_NE(field, nullptr) << id;
        FormWinSelectObj(form, id, kFocusTypeMove);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        QApplication::processEvents();
    }
    static void formClick(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        auto* button = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        QApplication::processEvents();
    }
    // Checks that the button exists, not that the save succeeded. Callers find that out from the
    // alerts and later from the balances.
    static void clickSave(TransWindowController* w) {
        FormObj* o = FormWinGetObj(w->formWin(), centers::kTransFormSaveButtonID);
        auto* save = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_TRUE(save);
        QTest::mouseClick(save, Qt::LeftButton);
        turn();
    }
    // Reports each recorded alert without stopping the test, then empties the list so that the
    // next call does not report it again.
    void failShown() {
        for (const AlertRequest& shown : alerts.shown)
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
        alerts.shown.clear();
    }
    // Reads the file through a separate process, so the answer comes from disk and not from the
    // program's memory. Columns are separated by a vertical bar, rows by line breaks, and a query
    // without rows gives an empty string. It needs path to be set and sqlite3 to be on the search
    // path.
    QString sqlite(const QString& query) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path, query});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Opens the account's register and returns its ending balance in cents. INT64_MIN stands for a
    // register that did not open, a value that no expected balance equals.
    static int64_t endingBalance(int16_t account) {
        FormWinType* reg = RegAccnt(account);
        turn();
        RegData* data = reg ? RegDataOf(reg) : nullptr;
        return data ? cents(data->endingBal) : INT64_MIN;
    }

    // Members are destroyed in reverse order, so the folder declared first outlasts the program
    // that uses it, and alerts outlasts the scoped presenter that points to it.
    QTemporaryDir dir;
    QString path;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    program::Program program;
};

TEST_F(LaterYearProgramTest, AYearOfBooksIn2030IsKeptAndReadBack) {
    makeCompanyThroughTheInterview();
    // A fatal assertion in a helper only returns from that helper, so the test has to ask whether
    // one failed before going on.
    ASSERT_FALSE(HasFatalFailure());
    const DateType today = GetSystemDate();
    ASSERT_EQ(today.GetFullYear(), 2030);
    EXPECT_EQ(PrefGetPref()->startDate(), DateType(1, 1, 130)) << "the books start this year";

    // This number is not kept: the check form picks its own bank account, which is read from the
    // file further down.
    ASSERT_GT(addAccount("Larkspur Checking", 0), 0);
    const int16_t income = addAccount("Design Income", 10);
    const int16_t supplies = addAccount("Studio Supplies", 12);
    ASSERT_TRUE(income > 0 && supplies > 0);
    Name cafe(0);
    cafe.name = QStringLiteral("Harbour Cafe");
    ASSERT_GT(write(gpNameList(), 0, cafe), 0);
    for (const char* vendor : {"Paper Mill", "Corner Store"}) {
        Name n(1);
        n.type = 1;
        n.name = QString::fromLatin1(vendor);
        ASSERT_GT(write(EdListTypeToList(kNamesListID), 2, n), 0);
    }
    Item design;
    // The item posts to the income account, which is how the invoice line ends up in Design Income
    // in the profit and loss.
    design.name = QStringLiteral("Design");
    design.type = kItemTypeService;
    design.postAccnt = income;
    ASSERT_GT(write(gpItemList(), 0, design), 0);
    // Start from an empty list, because the invoice below is expected to raise exactly one alert.
    alerts.shown.clear();

    // An invoice dated today on net-30 terms: due 30 days on, in 2030.
    TransWindowController* invoice = open(132, TransKind::Invoice);
    ASSERT_TRUE(invoice);
    // The customer goes in before the terms, so that the typed Net 30 stands against the
    // customer's own terms. The alert expected after saving depends on that difference.
    typeInto(line(invoice, 603), QStringLiteral("Harbour Cafe"));
    typeInto(line(invoice, 630), QStringLiteral("Net 30"));
    typeInvoiceCell(invoice, InvoiceColumn::kItem, QStringLiteral("Design"));
    typeInvoiceCell(invoice, InvoiceColumn::kRate, QStringLiteral("1,200.00"));
    // The form's reference value leads to the transaction being edited, so its dates can be
    // checked before it is saved. With today at 6/15/2030, the due date must be 7/15/2030.
    auto* edit = static_cast<TEditType*>(FormWinGetRefCon(invoice->formWin()));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->date, today);
    EXPECT_EQ(edit->newT->targs[0].dueDate, DateAdd(today, 30));
    // Taken before the save, while the form still holds this invoice.
    const int16_t receivables = edit->newT->targs[0].accnt;
    clickSave(invoice);
    // The terms differ from the customer's: recording offers to keep them with the customer.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Name information changed"));
    alerts.shown.clear();

    // A bill from the mill and a check to the corner store, each on the expense tab.
    TransWindowController* bill = open(136, TransKind::Bill);
    ASSERT_TRUE(bill);
    typeInto(line(bill, PurchObj::kPayee), QStringLiteral("Paper Mill"));
    typeInto(line(bill, PurchObj::kAmount), QStringLiteral("300.00"));
    // Only the account is typed in the row. The balance of 345.50 expected later needs the row to
    // carry the 300.00 entered above.
    typeCell(bill, PurchObj::kExpenseTable, 0, QStringLiteral("Studio Supplies"));
    clickSave(bill);
    failShown();
    TransWindowController* check = open(138, TransKind::Check);
    ASSERT_TRUE(check);
    typeInto(line(check, PurchObj::kPayee), QStringLiteral("Corner Store"));
    typeInto(line(check, PurchObj::kAmount), QStringLiteral("45.50"));
    typeCell(check, PurchObj::kExpenseTable, 0, QStringLiteral("Studio Supplies"));
    clickSave(check);
    failShown();
    // The check's bank account, as the file holds it.
    const int16_t bank = int16_t(sqlite(QStringLiteral("SELECT a.ZRECNUM FROM ZTARGS t JOIN ZACCOUNTS a "
                                                       "ON a.Z_PK = t.ZACCNTMO WHERE t.ZVIEW = 3 AND "
                                                       "t.ZISSOURCE = 1;"))
                                     .toInt());
    // An empty answer turns into 0, and so do two rows, whose line break makes the number
    // unreadable. A value above 0 thus means that a single bank line was found.
    ASSERT_GT(bank, 0);

    // The registers show them.
    EXPECT_EQ(endingBalance(receivables), 120000);
    // The check alone moves the bank account; the bill is still unpaid.
    EXPECT_EQ(endingBalance(bank), -4550);
    // Bill and check together: 300.00 + 45.50 = 345.50.
    EXPECT_EQ(endingBalance(supplies), 34550);

    // This year's profit and loss holds them.
    ASSERT_TRUE(DoMenuCommand(172, nullptr));
    turn();
    // The windows are searched from the front, so the first visible report is the one just opened.
    TFWindowRef pl = nullptr;
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport) {
            pl = w;
            break;
        }
    ASSERT_TRUE(pl);
    auto* report = static_cast<ReportDefType*>(WinGetRefCon(pl));
    ASSERT_TRUE(report && report->rowTree);
    EXPECT_LE(report->dateCrit.from, today);
    EXPECT_GE(report->dateCrit.to, today);
    EXPECT_EQ(report->dateCrit.to.GetFullYear(), 2030);
    const auto cell = [&](int16_t account) {
        // The index goes from account number to report row. An account beyond its end, or with a
        // negative entry, has no row, and INT64_MIN then makes the comparison fail instead of
        // reading outside the array.
        const NodeTreeType& rows = *report->rowTree;
        if (size_t(account) >= rows.index.size() || rows.index[size_t(account)] < 0)
            return INT64_MIN;
        return cents(GetBalFromArray(report, rows.index[size_t(account)], 0, 0));
    };
    // The cells keep the lines' signs: income is a credit.
    EXPECT_EQ(cell(income), -120000);
    EXPECT_EQ(cell(supplies), 34550);

    // A budget for 2031: the editor opens on this year and steps to the next.
    ASSERT_TRUE(DoMenuCommand(kEditBudgetCommand, nullptr));
    turn();
    FormWinType* budget = BudgetEditorWindow();
    ASSERT_TRUE(budget);
    // Years are counted from 1900, so 130 is 2030 and 131 is 2031.
    ASSERT_EQ(BudgetEditorRecord()->year, 130);
    // Account and year are chosen before the amount is typed, since the amount belongs to the pair
    // being shown.
    formType(budget, kBudgetAccountObj, QStringLiteral("Design Income"));
    formClick(budget, kBudgetNextYearObj);
    EXPECT_EQ(BudgetEditorRecord()->year, 131);
    formType(budget, kBudgetFirstAmountObj, QStringLiteral("2000.00"));
    formClick(budget, kBudgetSaveObj);
    turn();
    failShown();
    if (FormWinType* f = BudgetEditorWindow())
        FormWinAbort(f);
    turn();

    // Quit the company and open it again: everything as entered.
    const bool closed = QueryCloseSystem(true, true, false);
    failShown();
    ASSERT_TRUE(closed);
    turn();
    program.delegate().applicationOpenFile(path);
    for (int i = 0; i < 4; ++i)
        turn();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    // The registers are built anew from the reopened file, so equal balances show that the entries
    // were stored and not just held in memory.
    EXPECT_EQ(endingBalance(receivables), 120000);
    EXPECT_EQ(endingBalance(bank), -4550);
    EXPECT_EQ(PrefGetPref()->startDate(), DateType(1, 1, 130));
    ASSERT_TRUE(QueryCloseSystem(true, true, false));
    turn();

    // The file as sqlite3 reads it: the dates are instants in 2030 (seconds since 1/1/2001).
    const QString day = QStringLiteral("%1").arg(DateToQDate(today).toString(Qt::ISODate));
    const QString due = QStringLiteral("%1").arg(DateToQDate(DateAdd(today, 30)).toString(Qt::ISODate));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT date(ZDATE + 978307200, 'unixepoch'), "
                                    "date(ZDUEDATE + 978307200, 'unixepoch') FROM ZTARGS "
                                    "WHERE ZISSOURCE = 1 AND ZVIEW = 4;")),
              day + QLatin1Char('|') + due);
    // Three source lines carry today's date: the invoice, the bill and the check.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZISSOURCE = 1 AND "
                                    "date(ZDATE + 978307200, 'unixepoch') = '%1';")
                         .arg(day)),
              QStringLiteral("3"));
    // Lists transactions whose lines do not add up to zero, and expects none. The invoice, for
    // example, has 1200.00 against receivables and -1200.00 against income. Rounding keeps tiny
    // floating-point remainders from counting as a difference.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                    "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
              QString());
    // One row is expected, for 2031. A row for 2030 as well would add a second line and fail the
    // comparison. The amount was typed as a positive 2000.00 and is stored with the opposite sign.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZYEAR, ZJAN FROM ZBUDGETS WHERE ZACCOUNT = %1;").arg(income)),
              QStringLiteral("131|-2000.00$"))
        << "an income budget is kept as the credit it stands for";
}

} // namespace
