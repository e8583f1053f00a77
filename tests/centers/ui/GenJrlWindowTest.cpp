// The general journal window as the user reaches it: the program's start-up, a new company, then
// Company ▸ Make General Journal Entries. A two-line entry typed into the grid, its date typed into the
// window's date field, is recorded and read back by a fresh connection; an entry out of balance is
// refused and stores nothing; the date field follows the entry shown without writing back. Under the
// virtual display (the tests labelled screenshot) a picture of the window with an entry is written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/base/DateFieldRules.h"
#include "centers/transwindows/TransWindowKindRules.h"
#include "centers/transwindows/TransWindowPanes.h"
#include "centers/transwindows/ui/TransWindowGenJrl.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/NotifyNames.h"
#include "forms/TEditForms.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "sales/other/GenJrnl.h"
#include "sales/other/GenJrnlForm.h"
#include "transactions/engine/TransType.h"

#include <QComboBox>
#include <QDir>
#include <QListView>
#include <QProcess>
#include <QToolButton>

namespace {

using centers::GenJrlWindowController;
using centers::TransKind;
using centers::TransWindowController;
using programtest::turn;

// Drives the real window with mouse clicks and key presses, then checks the edit buffer behind the
// form, the alerts raised and the rows in the company file. SetUp makes two accounts whose names
// the tests type into the grid, and open() must come before the other window helpers because they
// work on the window it returns. Typed text is ended with Tab and each step is followed by turn(),
// so that the window has handled it before the next check. Stored results are read past the
// window, through a new connection or the sqlite3 tool, so a value that is only in memory cannot
// pass for a saved one.
class GenJrlWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // asked for here before the company document is used.
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        // The second argument is the account's type: the tests use 0 for bank accounts, 9 for the
        // owner's capital and 12 for an expense. The names must stay as they are, since the tests
        // type them into the account cells.
        bank = addAccount("Checking", 0);
        equity = addAccount("Owner's Capital", 9);
        // A fatal failure in SetUp makes the test body be skipped, so the tests can count on both
        // accounts being there.
        ASSERT_TRUE(bank > 0 && equity > 0);
    }

    // Goes through the menu command as a user would and then looks the window up by its kind.
    // ASSERT cannot be used in a function that returns a value, so a failure comes back as null
    // and the caller has to check it.
    GenJrlWindowController* open() {
        EXPECT_TRUE(DocCommandIsAvailable(140));
        EXPECT_TRUE(DoMenuCommand(140, nullptr));
        turn();
        auto* w = dynamic_cast<GenJrlWindowController*>(
            TransWindowController::windowOfKind(doc, TransKind::GenJrl));
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    // The date as the user types it in the system's short-date order.
    static QString dateText(DateType date) { return TFShortDateFormatter().stringForDate(date); }
    // Gives null when the form window is not there or its grid object is not an FOTable; typeCell
    // asserts on that before using it.
    static PeloraTable* grid(TransWindowController* w) {
        auto* t =
            w->formWin() ? dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), kGenJrnlGridID)) : nullptr;
        return t ? t->peloraTable() : nullptr;
    }
    // A cell's editor may be a combo box or a plain line edit; both end up as the line edit that
    // takes the keys. Any other viewer gives null, as does a combo box that is not editable.
    static QLineEdit* lineOf(QObject* viewer) {
        if (auto* combo = qobject_cast<QComboBox*>(viewer))
            return combo->lineEdit();
        return qobject_cast<QLineEdit*>(viewer);
    }
    static void typeInto(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(field);
        QTest::mouseClick(field, Qt::LeftButton);
        // Selecting the old text first makes the keys replace it rather than add to it.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    // Selects the row with the column's cell, lets the window react, and only then asks the table
    // for that column's editor. A failed ASSERT leaves just this helper: the test is marked failed
    // but its body carries on.
    static void typeCell(PeloraTable* g, int32_t row, int16_t column, const QString& text) {
        ASSERT_TRUE(g);
        ASSERT_TRUE(g->selectRow(row, true, column));
        turn();
        FormObj* editor = TableGetObj(g, column);
        ASSERT_TRUE(editor);
        QLineEdit* field = lineOf(editor->viewer());
        ASSERT_TRUE(field) << "column " << column;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    static void clickSave(TransWindowController* w) {
        FormObj* o = FormWinGetObj(w->formWin(), 54);
        auto* save = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_TRUE(save);
        QTest::mouseClick(save, Qt::LeftButton);
        turn();
    }
    // A two-line entry: 250.00 into the bank from the owner.
    static void typeEntry(GenJrlWindowController* w) {
        PeloraTable* g = grid(w);
        ASSERT_TRUE(g);
        typeCell(g, 0, kGenJrnlAccount, QStringLiteral("Checking"));
        typeCell(g, 0, kGenJrnlDebit, QStringLiteral("250.00"));
        typeCell(g, 0, kGenJrnlMemo, QStringLiteral("Capital paid in"));
        // Only the account is typed on the second line. The amount is left to the window, which
        // the first test checks.
        typeCell(g, 1, kGenJrnlAccount, QStringLiteral("Owner's Capital"));
    }
    // Gives each stored line as its account's record number, or 0 without an account, and its
    // signed amount: a debit is positive, a credit negative. The filter looks at the first line of
    // the transaction a line belongs to, so an entry is taken whole or not at all.
    std::vector<std::pair<int, QString>> storedLines() {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        store::FetchRequest r(QStringLiteral("targs"),
                              store::Predicate::format(QStringLiteral("masterMO.firstTargMO.view == 8"), {}));
        // Record number order puts the first line of an entry before its second, which the checks
        // by index depend on.
        r.sort = {{QStringLiteral("recNum"), true, {}}};
        std::vector<std::pair<int, QString>> out;
        for (const store::ObjectPtr& t : fresh->managedObjectContext()->fetch(r)) {
            const store::ObjectPtr account = t->toOne(u"accntMO");
            out.emplace_back(account ? account->value(u"recNum").toInt() : 0,
                             t->value(u"amount").value<store::Decimal>().toString());
        }
        return out;
    }
    // Runs the sqlite3 command-line tool, which must be on the path, on the company file. A query
    // that finds no rows gives an empty string.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString alertTexts() const {
        QStringList texts;
        for (const AlertRequest& r : alerts.shown)
            texts << r.message + QLatin1Char('/') + r.informativeText;
        return texts.join(QStringLiteral(" | "));
    }

    TFCompanyFileDoc* doc = nullptr;
    int16_t bank = 0, equity = 0;
};

} // namespace

TEST_F(GenJrlWindowTest, ATwoLineEntryWithATypedDateIsRecorded) {
    GenJrlWindowController* w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->formWin());
    // The reference is kept across the save: the same buffer is read again at the end, when it
    // holds the next blank entry.
    TEditType& edit = *w->model().edit();
    EXPECT_EQ(TEditFormToTEdit(w->formWin()), &edit) << "the buffer behind the form's context";
    // Day 15 cannot be taken for a month, so a mix-up of day and month between the typed text and
    // the field would show.
    typeInto(w->dateField(), dateText(DateType(15, 3, 126)));
    EXPECT_EQ(edit.newT->date, DateType(15, 3, 126));
    EXPECT_TRUE(FormMgrIsFormDirty(FormWinGetMgr(w->formWin()))) << "a typed date is a change";
    typeInto(w->entryNumberField(), QStringLiteral("J-7"));
    // The entry number is kept on the first line, index 0; the query after the save finds it on
    // the source line.
    EXPECT_EQ(edit.newT->targs[0].document, QStringLiteral("J-7"));
    typeEntry(w);
    // The new line took the amount that balances the entry.
    ASSERT_EQ(edit.newT->lastTarg, 1);
    // lastTarg is the index of the last line, not a count: 1 for two lines, 0 for a blank entry.
    // The 250.00 debit leaves 250.00 to credit, and that line is stored as -250.
    EXPECT_EQ(edit.newT->targs[1].amount, DollarType(250, 0, false));
    // The picture is taken before the save, while the entry is still in the window, and only when
    // the variable names a directory.
    if (!qEnvironmentVariable("TF_SCREENSHOT_DIR").isEmpty()) {
        w->widget()->resize(1100, 620);
        turn();
        QDir().mkpath(qEnvironmentVariable("TF_SCREENSHOT_DIR"));
        EXPECT_TRUE(testsupport::SaveScreenshot(
            w->widget(), {}, qEnvironmentVariable("TF_SCREENSHOT_DIR") + QStringLiteral("/journal-entry.png"),
            true));
    }
    clickSave(w);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();

    const auto lines = storedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<int, QString>{bank, QStringLiteral("250")}));
    EXPECT_EQ(lines[1], (std::pair<int, QString>{equity, QStringLiteral("-250")}));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZDOCUMENT FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 8;")),
              QStringLiteral("J-7"));
    // Sums the lines of each transaction and lists those that do not come to zero. Here 250 and
    // -250 give 0, so no row comes back. ROUND keeps tiny floating-point remainders from counting.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                    "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
              QString());
    // The window goes on with a blank entry.
    EXPECT_EQ(edit.recMode, 0);
    EXPECT_EQ(edit.newT->lastTarg, 0);
}

TEST_F(GenJrlWindowTest, AnEntryOutOfBalanceIsRefusedAndStoresNothing) {
    GenJrlWindowController* w = open();
    ASSERT_TRUE(w);
    PeloraTable* g = grid(w);
    typeCell(g, 0, kGenJrnlAccount, QStringLiteral("Checking"));
    typeCell(g, 0, kGenJrnlDebit, QStringLiteral("100.00"));
    typeCell(g, 1, kGenJrnlAccount, QStringLiteral("Owner's Capital"));
    // The balancing credit typed down to 60.00.
    typeCell(g, 1, kGenJrnlCredit, QStringLiteral("60.00"));
    clickSave(w);
    // 100.00 debit against 60.00 credit leaves 40.00 unmatched, so exactly one alert is expected.
    ASSERT_EQ(alerts.shown.size(), 1) << alertTexts().toStdString();
    EXPECT_TRUE(alertTexts().contains(QStringLiteral("not equal"))) << alertTexts().toStdString();
    EXPECT_TRUE(storedLines().empty());
    EXPECT_EQ(w->model().edit()->newT->lastTarg, 1) << "the entry stays in the window";
}

TEST_F(GenJrlWindowTest, TheDateFieldShowsTheEntryShownWithoutWritingBackAndTheWindowKeepsItsHeight) {
    GenJrlWindowController* w = open();
    ASSERT_TRUE(w);
    TEditType& edit = *w->model().edit();
    typeInto(w->dateField(), dateText(DateType(10, 1, 126)));
    typeEntry(w);
    clickSave(w);
    ASSERT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    // The new blank entry takes today's date; showing the stored one puts its date in the field.
    QListView* list = w->listView();
    ASSERT_TRUE(list);
    // Row 0 is the new blank entry and row 1 the stored one, which is why index 1 is picked next.
    ASSERT_EQ(list->model()->rowCount(), 2);
    list->setCurrentIndex(list->model()->index(1, 0));
    turn();
    // recMode is 1 while a stored entry is shown and 0 for a new one.
    EXPECT_EQ(edit.recMode, 1);
    EXPECT_EQ(edit.newT->date, DateType(10, 1, 126));
    EXPECT_EQ(w->dateField()->date(), DateType(10, 1, 126).ToNormalizedNSDate());
    EXPECT_FALSE(FormMgrIsFormDirty(FormWinGetMgr(w->formWin()))) << "showing the date is no change";

    // Asks for a height of 300; the window must come out no lower than its minimum.
    w->widget()->resize(900, 300);
    turn();
    EXPECT_GE(w->widget()->height(), centers::kGenJrlMinHeight);
}

TEST_F(GenJrlWindowTest, ADuplicatedEntryKeepsItsFirstLinesAccount) {
    GenJrlWindowController* w = open();
    ASSERT_TRUE(w);
    typeEntry(w);
    clickSave(w);
    ASSERT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    QListView* list = w->listView();
    list->setCurrentIndex(list->model()->index(1, 0));
    turn();
    TEditType& edit = *w->model().edit();
    ASSERT_EQ(edit.recMode, 1);
    EXPECT_TRUE(DoMenuCommand(1170, w->widget()));
    turn();
    ASSERT_EQ(alerts.shown.size(), 1) << "the duplicate asks first";
    // Drops the question just counted, so that the check after the second save sees only alerts
    // from that save.
    alerts.shown.clear();
    EXPECT_FALSE(w->isDuplicatingEntry()) << "only while the command runs";
    EXPECT_EQ(edit.recMode, 0) << "a new entry";
    ASSERT_EQ(edit.newT->lastTarg, 1);
    EXPECT_EQ(edit.newT->targs[0].accnt, bank);
    EXPECT_EQ(edit.newT->targs[1].accnt, equity);
    clickSave(w);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    // Two entries of two lines each: the original and its duplicate.
    EXPECT_EQ(storedLines().size(), 4u);
}

TEST_F(GenJrlWindowTest, TheClassColumnFollowsClassTrackingWhileTheWindowIsOpen) {
    // Set before the window opens, so that it starts without the column and the later change has
    // something to show.
    PrefGetPref()->setUseClasses(false);
    GenJrlWindowController* w = open();
    ASSERT_TRUE(w);
    PeloraTable* g = grid(w);
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->fields()[kGenJrnlClass].colVisible());
    PrefGetPref()->setUseClasses(true);
    // The notification is what tells the open window that the preference has changed.
    NotifyAll(true, NOTIFY_PREFSCHANGED);
    turn();
    EXPECT_TRUE(g->fields()[kGenJrnlClass].colVisible());
}

TEST_F(GenJrlWindowTest, TheBillableCellShowsOnAnExpenseLineWithACustomerOnly) {
    const int16_t expense = addAccount("Job Materials", 12);
    ASSERT_GT(expense, 0);
    Name customer(0);
    customer.name = QStringLiteral("Baker Street Cafe");
    {
        // The customer must be committed before its name is typed in the grid. The block also
        // frees the connection before the window opens.
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, customer);
        ASSERT_GT(rec, 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
    }
    GenJrlWindowController* w = open();
    ASSERT_TRUE(w);
    PeloraTable* g = grid(w);
    typeCell(g, 0, kGenJrnlAccount, QStringLiteral("Job Materials"));
    EXPECT_FALSE(g->fields()[kGenJrnlBillable].isVisible) << "no customer yet";
    typeCell(g, 0, kGenJrnlName, QStringLiteral("Baker Street Cafe"));
    EXPECT_EQ(g->focusedField, kGenJrnlBillable) << "Tab goes on to the mark, which Space ticks";
    // Back on the line from the next one: its billable cell shows.
    ASSERT_TRUE(g->selectRow(1, true, kGenJrnlMemo));
    turn();
    ASSERT_TRUE(g->selectRow(0, true, kGenJrnlMemo));
    turn();
    // A positive number shows that the typed name was matched to a list entry.
    EXPECT_GT(w->model().edit()->newT->targs[0].name, 0);
    EXPECT_TRUE(g->fields()[kGenJrnlBillable].isVisible);
    // Only the account is retyped, so the cell's hiding comes from the change to a bank account.
    typeCell(g, 0, kGenJrnlAccount, QStringLiteral("Checking"));
    ASSERT_TRUE(g->selectRow(0, true, kGenJrnlMemo));
    turn();
    EXPECT_FALSE(g->fields()[kGenJrnlBillable].isVisible) << "a bank line is never billed";
}

TEST_F(GenJrlWindowTest, AStoredEntryOpensFromOneOfItsLines) {
    GenJrlWindowController* w = open();
    ASSERT_TRUE(w);
    typeInto(w->dateField(), dateText(DateType(10, 1, 126)));
    typeEntry(w);
    clickSave(w);
    ASSERT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    w->close();
    turn();
    // The closed window goes as the event loop would delete it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    turn();
    // If the old window were still found, the check further down could pass without a new one
    // having opened.
    ASSERT_FALSE(TransWindowController::windowOfKind(doc, TransKind::GenJrl));
    // The second line, as a register or the history window would give it.
    const QString line =
        sqlite(QStringLiteral("SELECT ZRECNUM FROM ZTARGS WHERE ZVIEW = 8 AND ZISSOURCE = 0;"));
    ASSERT_FALSE(line.isEmpty());
    // Takes the record number of a line, not of the entry. The second line is given, yet the whole
    // entry must load with the bank line first.
    TransWindowController::editTransWithTarget(line.toUInt());
    turn();
    auto* again =
        dynamic_cast<GenJrlWindowController*>(TransWindowController::windowOfKind(doc, TransKind::GenJrl));
    ASSERT_TRUE(again);
    TEditType& edit = *again->model().edit();
    EXPECT_EQ(edit.recMode, 1);
    ASSERT_EQ(edit.newT->lastTarg, 1);
    EXPECT_EQ(edit.newT->targs[0].accnt, bank);
    EXPECT_EQ(again->dateField()->date(), DateType(10, 1, 126).ToNormalizedNSDate());
}

// The journal's name item sorts by the first line's account, highest first: by name while account numbers
// are off, by number (as a number) once they are on, re-sorted as soon as the preference changes.
TEST_F(GenJrlWindowTest, TheAccountSortFollowsTheAccountNumbersPreference) {
    const int16_t petty = addAccount("Petty Cash", 0, "1000");
    // The numbers are chosen so that only a numeric sort puts Petty Cash first. Highest first,
    // both the names and the numbers read as text ("200" above "1000") would put Savings on top.
    const int16_t savings = addAccount("Savings", 0, "200");
    ASSERT_TRUE(petty > 0 && savings > 0);
    PrefGetPref()->setUseANumbers(false);
    GenJrlWindowController* w = open();
    ASSERT_TRUE(w);
    // One window serves both entries, as each save leaves a blank one ready.
    for (const char* account : {"Petty Cash", "Savings"}) {
        PeloraTable* g = grid(w);
        typeCell(g, 0, kGenJrnlAccount, QString::fromLatin1(account));
        typeCell(g, 0, kGenJrnlDebit, QStringLiteral("10.00"));
        typeCell(g, 1, kGenJrnlAccount, QStringLiteral("Owner's Capital"));
        clickSave(w);
        ASSERT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    }
    const auto listedAccounts = [&] {
        std::vector<int> out;
        // Starts at 1 to pass over the blank new entry in row 0.
        for (int row = 1; row < w->model().rowCount(); ++row) {
            const store::ObjectPtr t = doc->managedObjectContext()->objectWithId(*w->model().rowId(row));
            const store::ObjectPtr account = t ? t->toOne(u"accntMO") : nullptr;
            out.push_back(account ? account->value(u"recNum").toInt() : 0);
        }
        return out;
    };
    w->resort(centers::kSortByName);
    turn();
    EXPECT_EQ(w->sortPopup()->text(), QStringLiteral("Sort by Account"));
    EXPECT_EQ(listedAccounts(), (std::vector<int>{savings, petty})) << "by name";
    PrefGetPref()->setUseANumbers(true);
    NotifyAll(true, NOTIFY_PREFSCHANGED);
    turn();
    // resort() is not called again, so the new order can come only from the window's answer to the
    // notification.
    EXPECT_EQ(listedAccounts(), (std::vector<int>{petty, savings})) << "1000 above 200";
    PrefGetPref()->setUseANumbers(false);
}
