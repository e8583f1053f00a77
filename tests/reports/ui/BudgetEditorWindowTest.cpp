// The budget editor from the program's start-up (Company > Set Up Budgets): keys chosen by typing, amounts
// typed and adjusted, the year stepped, the stored "budgets" rows checked with sqlite3.

#include "ReportWindowFixture.h"

#include "app/document/SavedDesktop.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "dict/BatchCommand.h"
#include "forms/FormWin.h"
#include "lists/kinds/EdListClass.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/ListRecords.h"
#include "reports/axes/Budgets.h"
#include "reports/center/BudgetEditor.h"
#include "support/FormEngineUI.h"
#include "support/LockServer.h"

#include <tuple>

#include <QAbstractButton>
#include <QLineEdit>

namespace {

// A percentage in hundredths of a percent: Pct(1000) is 10%. The flag alone tells it apart from
// the amount 10.00.
BalType Pct(int64_t hundredths) {
    BalType b = Money(hundredths);
    b.SetPercent(true);
    return b;
}

// Drives the one budget editor of the program. BudgetEditorWindow() and BudgetEditorRecord() give
// access to its window and its working record, so a test can compare what the fields show, what
// the record holds and what the file has stored.
class BudgetEditorWindowTest : public ReportWindowTest {
protected:
    // An editor left open, for instance by a test that stopped early, is aborted rather than
    // closed. The turn lets the closing finish before the base class takes down what the window
    // depends on.
    void TearDown() override {
        if (FormWinType* f = BudgetEditorWindow())
            FormWinAbort(f);
        turn();
        ReportWindowTest::TearDown();
    }
    // Returns null when the command opened no window. The command itself is expected to answer
    // true even then, as in the test with the refused lock.
    FormWinType* openEditor() {
        EXPECT_TRUE(DoMenuCommand(kEditBudgetCommand, nullptr));
        turn();
        return BudgetEditorWindow();
    }
    // Reads the company file from a separate process, so it sees what has been committed and not
    // what the editor merely holds. Columns come back separated by "|", and the final line break
    // is trimmed.
    QString sql(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file(), query});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Changes the file behind the program's back. An assertion here only leaves this helper; the
    // calling test goes on.
    void sqlWrite(const QString& statement) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {file(), statement});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    // A missing field reads as an empty string, so a comparison fails instead of crashing.
    static QString text(FormWinType* form, int16_t id) {
        QLineEdit* line = field(form, id);
        return line ? line->text() : QString();
    }
    // k counts from the first month of the fiscal year, not from January. The editor has to be
    // open.
    static int64_t slot(int k) { return Cents(BudgetEditorRecord()->monthAmounts[k]); }
    // Adjust with the value typed into the dialog, confirmed with OK.
    void adjustBy(FormWinType* form, const QString& value, QString* shownFirst = nullptr) {
        // The first function opens the dialog, the second is run on the dialog while it is up.
        // shownFirst is read before typing, because typing replaces the value the dialog came
        // with.
        ASSERT_TRUE(withModalForm([&] { click(form, kBudgetAdjustObj); },
                                  [&](FormWinType* dialog) {
                                      if (shownFirst)
                                          *shownFirst = text(dialog, kBudgetIncByObj);
                                      type(dialog, kBudgetIncByObj, value);
                                      click(dialog, 51);
                                  }));
    }
    // The same path a user takes: entering another account is what makes the editor store the old
    // amounts and load the new ones.
    void chooseAccount(FormWinType* form, const QString& name) { type(form, kBudgetAccountObj, name); }
};

TEST_F(BudgetEditorWindowTest, LabelsAndMonthTitlesFollowTheFiscalYear) {
    // Years count from 1900, so 111 is 2011. A year starting in January needs one number and is
    // padded with blanks; other starts name two calendar years, the second with two digits, so
    // 1999 is followed by 00.
    EXPECT_EQ(BudYearLabel(111, 1), QStringLiteral("    2011"));
    EXPECT_EQ(BudYearLabel(111, 7), QStringLiteral("2011-12"));
    EXPECT_EQ(BudYearLabel(99, 4), QStringLiteral("1999-00"));
    const std::array<QString, 12> jan = BudMonthTitles(105, 1);
    EXPECT_EQ(jan[0], QStringLiteral("Jan 05"));
    EXPECT_EQ(jan[11], QStringLiteral("Dec 05"));
    const std::array<QString, 12> jul = BudMonthTitles(111, 7);
    EXPECT_EQ(jul[0], QStringLiteral("Jul 11"));
    // A July start leaves six months in the first calendar year, so the title changes its year
    // between index 5 and 6; an April start leaves nine, and it changes between 8 and 9.
    EXPECT_EQ(jul[5], QStringLiteral("Dec 11"));
    EXPECT_EQ(jul[6], QStringLiteral("Jan 12"));
    const std::array<QString, 12> apr = BudMonthTitles(99, 4);
    EXPECT_EQ(apr[8], QStringLiteral("Dec 99"));
    EXPECT_EQ(apr[9], QStringLiteral("Jan 00"));
}

TEST_F(BudgetEditorWindowTest, AdjustingFillsTheFollowingMonths) {
    struct Case {
        const char* what;
        std::vector<int64_t> slots; // cents; INT64_MIN empty
        // The slot to start from; -1 means that no amount has the focus, and the first filled slot
        // is taken. If the focused slot is empty, the start falls back to the filled one before
        // it: focus 2 with 20.00 in slot 1 fills slot 2 with 21.00.
        int16_t focus;
        // Added to the month before, not to the starting month, so a percentage compounds. It is
        // taken from the size of the amount without its sign: +10% brings -100.00 to -90.00 and
        // -10% brings it to -110.00. The change is rounded to the cent, halves upward: 10% of
        // 161.05 is 16.105, so 16.11 is added and 177.16 results.
        BalType by;
        std::vector<int64_t> want;
        // Set when a sum does not fit. That month gets 0 and the run goes on from there:
        // 300000000000 doubled is too large, so slot 10 is 0 and slot 11 is 0 + 300000000000
        // again.
        bool overflow;
    };
    const int64_t E = INT64_MIN;
    const std::vector<Case> cases = {
        {"amount from slot 2",
         {E, E, 10000, E, E, E, E, E, E, E, E, E},
         2,
         Money(1000),
         {E, E, 10000, 11000, 12000, 13000, 14000, 15000, 16000, 17000, 18000, 19000},
         false},
        {"percent compounds",
         {5, 6, 10000, E, E, E, E, E, E, E, E, E},
         2,
         Pct(1000),
         {5, 6, 10000, 11000, 12100, 13310, 14641, 16105, 17716, 19488, 21437, 23581},
         false},
        {"minus ten percent on a negative",
         {-10000, E, E, E, E, E, E, E, E, E, E, E},
         0,
         Pct(-1000),
         {-10000, -11000, -12100, -13310, -14641, -16105, -17716, -19488, -21437, -23581, -25939, -28533},
         false},
        {"plus ten percent on a negative",
         {-10000, E, E, E, E, E, E, E, E, E, E, E},
         0,
         Pct(1000),
         {-10000, -9000, -8100, -7290, -6561, -5905, -5314, -4783, -4305, -3874, -3487, -3138},
         false},
        {"no focus starts at the first amount",
         {E, E, E, 5000, E, E, E, E, E, E, E, E},
         -1,
         Money(100),
         {E, E, E, 5000, 5100, 5200, 5300, 5400, 5500, 5600, 5700, 5800},
         false},
        {"an empty focused slot after a filled one",
         {E, 2000, E, E, E, E, E, E, E, E, E, E},
         2,
         Money(100),
         {E, 2000, 2100, 2200, 2300, 2400, 2500, 2600, 2700, 2800, 2900, 3000},
         false},
        {"overflow leaves 0.00",
         {E, E, E, E, E, E, E, E, E, 300000000000, E, E},
         9,
         Money(300000000000),
         {E, E, E, E, E, E, E, E, E, 300000000000, 0, 300000000000},
         true},
    };
    for (const Case& c : cases) {
        BalType slots[12];
        // E turns into an empty amount, which is different from 0.00. All twelve slots are set,
        // because the function changes the array in place.
        for (int k = 0; k < 12; ++k)
            slots[k] = c.slots[size_t(k)] == E ? BalType(DollarType()) : Money(c.slots[size_t(k)]);
        const BudAdjustResult r = BudAdjustAmounts(slots, c.focus, c.by);
        EXPECT_EQ(r.overflow, c.overflow) << c.what;
        // Slots before the start are compared too, so a change to months that should be left alone
        // is noticed.
        for (int k = 0; k < 12; ++k) {
            if (c.want[size_t(k)] == E)
                EXPECT_TRUE(slots[k].IsEmpty()) << c.what << " slot " << k;
            else
                EXPECT_EQ(Cents(slots[k]), c.want[size_t(k)]) << c.what << " slot " << k;
        }
    }
    BalType none[12];
    for (BalType& b : none)
        b = DollarType();
    // With no amount to start from, start is 12, one past the last slot.
    EXPECT_EQ(BudAdjustAmounts(none, -1, Money(100)).start, 12) << "all empty: nothing computed";
}

TEST_F(BudgetEditorWindowTest, SetUpBudgetsByTheKeyboardAdjustAndStoreTheYear) {
    FormWinType* form = openEditor();
    ASSERT_NE(form, nullptr);
    chooseAccount(form, QStringLiteral("Rent"));
    failShown();
    EXPECT_EQ(BudgetEditorRecord()->account, rent);
    type(form, kBudgetFirstAmountObj, QStringLiteral("100.00"));
    // Adjusting starts at the amount with the focus, so the focus is put back on the first month
    // before the button is clicked.
    FormWinSelectObj(form, kBudgetFirstAmountObj, kFocusTypeMove);
    QString first;
    adjustBy(form, QStringLiteral("10%"), &first);
    // Blanks are removed because only the leading zero and the percent sign matter here.
    first.remove(QLatin1Char(' '));
    EXPECT_TRUE(first.startsWith(QLatin1Char('0')) && first.endsWith(QLatin1Char('%')))
        << "a new editor starts at zero percent: " << first.toStdString();
    EXPECT_EQ(slot(0), 10000);
    EXPECT_EQ(slot(1), 11000);
    EXPECT_EQ(slot(2), 12100);
    EXPECT_EQ(slot(3), 13310);
    // The twelve month fields have consecutive ids, so + 3 is the fourth month. Record and field
    // are both checked, as the adjustment has to reach the screen as well.
    EXPECT_EQ(text(form, kBudgetFirstAmountObj + 3), QStringLiteral("133.10"));
    // The adjust dialog offers the last value entered.
    ASSERT_TRUE(withModalForm([&] { click(form, kBudgetAdjustObj); },
                              [&](FormWinType* dialog) {
                                  first = text(dialog, kBudgetIncByObj);
                                  // Leaves the dialog by its other button. The amounts must not be
                                  // adjusted a second time, which the December value stored below
                                  // confirms.
                                  click(dialog, 52);
                              }));
    // The percentage entered before is still offered, though the dialog is a new one.
    EXPECT_TRUE(first.startsWith(QStringLiteral("10"))) << first.toStdString();
    if (QWidget* w = qobject_cast<QWidget*>(FormWinGetWindow(form)))
        testsupport::SaveScreenshot(w, {}, screenshotPath("budget_editor.png"), true);
    click(form, kBudgetSaveObj);
    failShown();
    // Computed as the editor counts years, from 1900, and from the program's own clock in local
    // time.
    const int year = AppServices::now().toLocalTime().date().year() - 1900;
    // Amounts are stored as text with a "$" at the end, and a key without name or class has 0 in
    // both columns. December is the eleventh step of 10% from 100.00, each rounded to the cent:
    // 285.33.
    EXPECT_EQ(
        sql(QStringLiteral(
                "SELECT ZYEAR, ZACCOUNT, ZNAMERID, ZCLASSRID, ZJAN, ZFEB, ZMAR, ZAPR, ZDEC FROM ZBUDGETS;"))
            .toStdString(),
        QStringLiteral("%1|%2|0|0|100.00$|110.00$|121.00$|133.10$|285.33$")
            .arg(year)
            .arg(rent)
            .toStdString());
    // All amounts have been saved, so the close that would ask about changes goes through and the
    // editor is gone after the turn.
    FormWinClose(form, kFormAskSave, kFormClose);
    turn();
    EXPECT_EQ(BudgetEditorWindow(), nullptr);
}

TEST_F(BudgetEditorWindowTest, AnAdjustThatOverflowsLeavesZeroAndWarnsOnce) {
    FormWinType* form = openEditor();
    ASSERT_NE(form, nullptr);
    chooseAccount(form, QStringLiteral("Rent"));
    // Each month eleven times the one before: October still fits, November would not.
    type(form, kBudgetFirstAmountObj + 8, QStringLiteral("90000000.00"));
    failShown();
    // Makes sure that the large amount was accepted as typed; the numbers below depend on it.
    ASSERT_EQ(slot(8), 9000000000);
    FormWinSelectObj(form, kBudgetFirstAmountObj + 8, kFocusTypeMove);
    // Adding 1000% gives eleven times the amount: 90,000,000.00 becomes 990,000,000.00 in slot 9,
    // and 10,890,000,000.00 would be next.
    adjustBy(form, QStringLiteral("1000%"));
    // One warning for the whole run, though the months after the overflow are computed as well.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].message == GetIndNSString(2000, 204) ||
                alerts.shown[0].informativeText == GetIndNSString(2000, 204));
    alerts.shown.clear();
    EXPECT_EQ(slot(9), 99000000000);
    // Zero, not empty, and the field shows it as 0.00 as well.
    EXPECT_EQ(slot(10), 0);
    EXPECT_EQ(text(form, kBudgetFirstAmountObj + 10), QStringLiteral("0.00"));
}

TEST_F(BudgetEditorWindowTest, AmountsGoUnderTheKeyTheyWereTypedForAndTheYearStaysInRange) {
    FormWinType* form = openEditor();
    ASSERT_NE(form, nullptr);
    // A reference into the editor's own record, so each check below sees its current state without
    // fetching it again.
    BudAmountsType40WithKeyEdit& r = *BudgetEditorRecord();
    // Before any key, an amount is refused and the field keeps what it showed.
    type(form, kBudgetFirstAmountObj, QStringLiteral("75.00"));
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(alerts.shown.back().informativeText.contains(QStringLiteral("account")) ||
                alerts.shown.back().message.contains(QStringLiteral("account")));
    alerts.shown.clear();
    // The refused amount has reached neither the record nor the field; both stay empty rather than
    // zero.
    EXPECT_TRUE(r.monthAmounts[0].IsEmpty());
    EXPECT_TRUE(text(form, kBudgetFirstAmountObj).isEmpty());

    chooseAccount(form, QStringLiteral("Rent"));
    type(form, kBudgetFirstAmountObj + 1, QStringLiteral("50.00"));
    // dirty marks amounts that are typed but not yet stored. It decides whether a change of key
    // has something to store.
    EXPECT_EQ(r.dirty, 1);
    // Another account: Rent's February is stored first, then Supplies' (empty) year shows.
    chooseAccount(form, QStringLiteral("Supplies"));
    failShown();
    // Stored by the change of account alone; the Save button was not used.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZACCOUNT, ZFEB FROM ZBUDGETS;")),
              QStringLiteral("%1|50.00$").arg(rent));
    // The empty slot shows that Rent's February was not carried over to Supplies, and the cleared
    // flag that the new key starts without changes.
    EXPECT_TRUE(r.monthAmounts[1].IsEmpty());
    EXPECT_EQ(r.dirty, 0);
    // The editor opened on this year; in the last year dates can hold (2099) there is no next one, so the
    // steps below start from the year before.
    if (r.year == kHighDateYear) {
        click(form, kBudgetPrevYearObj);
        failShown();
    }
    // Taken after the possible step back, since the checks below count from the year the editor
    // now shows.
    const int16_t thisYear = r.year;
    // The next year: Supplies' January goes under this year first.
    type(form, kBudgetFirstAmountObj, QStringLiteral("20.00"));
    // Stepping the year changes the key just as another account does, so the typed January is
    // stored under the old year before the new one is loaded.
    click(form, kBudgetNextYearObj);
    failShown();
    EXPECT_EQ(r.year, thisYear + 1);
    EXPECT_EQ(sql(QStringLiteral("SELECT ZYEAR, ZJAN FROM ZBUDGETS WHERE ZACCOUNT = %1;").arg(supplies)),
              QStringLiteral("%1|20.00$").arg(thisYear));
    EXPECT_TRUE(r.monthAmounts[0].IsEmpty());

    // 2027 to 2028 and 2098 to 2099 are allowed, past 2099 is not; 1929 to 1928 is, past 1928 is not.
    for (const auto& [from, step, to, warns] :
         std::vector<std::tuple<int16_t, int16_t, int16_t, bool>>{{127, kBudgetNextYearObj, 128, false},
                                                                  {198, kBudgetNextYearObj, 199, false},
                                                                  {199, kBudgetNextYearObj, 199, true},
                                                                  {29, kBudgetPrevYearObj, 28, false},
                                                                  {28, kBudgetPrevYearObj, 28, true}}) {
        // Puts the editor directly at the edge of the range instead of clicking through decades.
        // No amounts have been typed since the last step, so there is nothing to store under the
        // year set here.
        r.year = from;
        alerts.shown.clear();
        click(form, step);
        // At either end, 199 upward and 28 downward, the year stays where it is and an alert
        // appears; one year inside the range, the step is made silently.
        EXPECT_EQ(r.year, to) << from;
        EXPECT_EQ(!alerts.shown.isEmpty(), warns) << from;
    }
    alerts.shown.clear();
    // The last case left the year at 28. The label is trimmed because a calendar year is shown
    // with leading blanks.
    EXPECT_EQ(text(form, kBudgetYearObj).trimmed(), QStringLiteral("1928"));
    EXPECT_EQ(FormWinGetObjTitle(form, kBudgetFirstTitleObj), QStringLiteral("Jan 28"));
}

TEST_F(BudgetEditorWindowTest, AFailedStoreKeepsTheWindowAndTheAmounts) {
    FormWinType* form = openEditor();
    ASSERT_NE(form, nullptr);
    chooseAccount(form, QStringLiteral("Rent"));
    // The database itself now refuses each new budget row, so the failure comes through the
    // editor's real path for storing. Only inserts are affected.
    sqlWrite(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON ZBUDGETS BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    type(form, kBudgetFirstAmountObj, QStringLiteral("40.00"));
    click(form, kBudgetSaveObj);
    EXPECT_FALSE(alerts.shown.isEmpty()) << "the refusal is shown";
    alerts.shown.clear();
    EXPECT_EQ(BudgetEditorWindow(), form);
    // The amount and the dirty flag outlive the failure, so the same amounts can be saved again
    // later.
    EXPECT_EQ(slot(0), 4000);
    EXPECT_EQ(BudgetEditorRecord()->dirty, 1);
    // Nor does the account change happen: the amounts stay under Rent.
    chooseAccount(form, QStringLiteral("Supplies"));
    alerts.shown.clear();
    // The change of account has to store Rent's amounts first. As that fails, the key goes back to
    // Rent; otherwise the 40.00 would end up under Supplies.
    EXPECT_EQ(BudgetEditorRecord()->account, rent);
    EXPECT_EQ(slot(0), 4000);
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZBUDGETS;")), QStringLiteral("0"));
    // Closing with the amounts asks, stores, fails and stays open.
    alerts.answer(1);
    // The answer has to be in place before this call, because the question is asked during the
    // close.
    FormWinClose(form, kFormSave, kFormClose);
    turn();
    alerts.shown.clear();
    EXPECT_EQ(BudgetEditorWindow(), form);
    sqlWrite(QStringLiteral("DROP TRIGGER refuse;"));
    // With the trigger gone, the same button stores what was kept all along, without any retyping.
    click(form, kBudgetSaveObj);
    failShown();
    EXPECT_EQ(sql(QStringLiteral("SELECT ZACCOUNT, ZJAN FROM ZBUDGETS;")),
              QStringLiteral("%1|40.00$").arg(rent));
}

TEST_F(BudgetEditorWindowTest, APreferencesChangeReloadsAndTheDesktopBringsTheEditorBack) {
    FormWinType* form = openEditor();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(openEditor(), form) << "a second open brings the one editor forward";
    chooseAccount(form, QStringLiteral("Rent"));
    type(form, kBudgetFirstAmountObj, QStringLiteral("10.00"));
    click(form, kBudgetSaveObj);
    // Left unsaved on purpose: January is in the file, February only in the record, so the reload
    // shows which of the two survives.
    type(form, kBudgetFirstAmountObj + 1, QStringLiteral("99.00"));
    // A new fiscal year start: the label, the titles and the amounts of the stored year.
    Prefs before = *PrefGetPref();
    PrefGetPref()->setFiscalBegin(7);
    // The notice carries pointers to the preferences before and after the change. The old ones are
    // a local copy, which lives past the turn below.
    NotifyAll(true, u"NOTIFY_PREFSCHANGED", {}, NoticeValue::pointer(&before),
              NoticeValue::pointer(PrefGetPref()));
    turn();
    // Read from the record instead of being assumed, since the reload may choose the year.
    const int16_t year = BudgetEditorRecord()->year;
    EXPECT_EQ(text(form, kBudgetYearObj), BudYearLabel(year, 7));
    EXPECT_EQ(FormWinGetObjTitle(form, kBudgetFirstTitleObj), BudMonthTitles(year, 7)[0]);
    EXPECT_EQ(BudgetEditorRecord()->dirty, 0) << "the typed February went with the reload";
    // July to June of the next year: the January stored belongs to the fiscal year before.
    for (int k = 0; k < 12; ++k)
        EXPECT_TRUE(BudgetEditorRecord()->monthAmounts[k].IsEmpty()) << k;
    // One fiscal year back covers July to June and includes the January saved earlier, which was
    // the first month then and is the seventh, index 6, now.
    click(form, kBudgetPrevYearObj);
    EXPECT_EQ(slot(6), 1000) << "January is the seventh month of a July year";
    // Back to January for the part below; the preferences are shared by the whole program.
    PrefGetPref()->setFiscalBegin(1);

    // The saved desktop keeps the editor as its own kind and reopens it.
    EXPECT_EQ(form->send(kFWJoinsDesktop), 1);
    // The command is made while the editor is still open and carried out after it has gone, as the
    // desktop is saved and restored.
    std::unique_ptr<BatchCommand> command = BatchNewCommand(kBudgetBatchKind);
    ASSERT_NE(command, nullptr);
    FormWinAbort(form);
    turn();
    ASSERT_EQ(BudgetEditorWindow(), nullptr);
    command->Execute();
    turn();
    EXPECT_NE(BudgetEditorWindow(), nullptr);
    // Only the window comes back: account 0 means that no key is chosen, although Rent was chosen
    // when the command was made.
    EXPECT_EQ(BudgetEditorRecord()->account, 0) << "a fresh editor";
}

TEST_F(BudgetEditorWindowTest, ANameAndAClassTogetherAreRefusedAndTheClassIsEmptied) {
    // The fixture's file gets a customer and a class of its own, written in one transaction so
    // that both exist before the editor opens.
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    Name customer(0);
    customer.name = QStringLiteral("Acme Client");
    // The result is the id of the new record, compared with the editor's key further down. Ids are
    // greater than 0, and 0 stands for no name or class.
    const int32_t name = EdListWriteElement(c.get(), gpNameList(), 0, 0, customer);
    Proj overhead;
    overhead.name = QStringLiteral("Overhead");
    const int32_t clas = EdListWriteElement(c.get(), EdListTypeToList(kClassesListID), 0, 0, overhead);
    ASSERT_TRUE(c->endTransaction(true));
    // Gives the program a turn to take in the new entries before they are typed by name.
    turn();
    ASSERT_GT(name, 0);
    ASSERT_GT(clas, 0);
    FormWinType* form = openEditor();
    ASSERT_NE(form, nullptr);
    chooseAccount(form, QStringLiteral("Sales"));
    type(form, kBudgetNameObj, QStringLiteral("Acme Client"));
    failShown();
    BudAmountsType40WithKeyEdit& r = *BudgetEditorRecord();
    EXPECT_EQ(r.nameRID, name);
    // The class left with the focus on an amount: the class field is the one warned about and emptied.
    type(form, kBudgetClassObj, QStringLiteral("Overhead"));
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(alerts.shown.back().message.contains(QStringLiteral("class")) ||
                alerts.shown.back().informativeText.contains(QStringLiteral("class")));
    alerts.shown.clear();
    EXPECT_EQ(r.classRID, 0);
    EXPECT_EQ(r.nameRID, name);
    EXPECT_TRUE(text(form, kBudgetClassObj).isEmpty());
    EXPECT_EQ(text(form, kBudgetNameObj), QStringLiteral("Acme Client"));
}

} // namespace

namespace {

TEST_F(BudgetEditorWindowTest, ARefusedFeatureLockOpensNothingAndAGrantedOneIsHeldUntilTheEditorCloses) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    testsupport::LockServer server;
    // The lock's name is derived from the menu title of the command, so the test goes along with a
    // changed title. An empty name would make the checks below meaningless.
    const QString lock = CleanFeatureLockName(MainMenuTitleForTag(kEditBudgetCommand));
    ASSERT_FALSE(lock.isEmpty());
    server.refuse << lock;
    doc->setSharedFileClient(&server);
    // openEditor() still expects the command to answer true: a refused lock counts as handled,
    // only without a window.
    EXPECT_EQ(openEditor(), nullptr);
    EXPECT_EQ(server.requests, QStringList{lock});
    EXPECT_TRUE(server.returns.isEmpty()) << "a refused lock is not returned";

    server.refuse.clear();
    FormWinType* form = openEditor();
    ASSERT_NE(form, nullptr);
    // Two requests in all, the refused one and the granted one.
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_TRUE(server.returns.isEmpty()) << "held while the editor is open";
    FormWinClose(form, kFormAskSave, kFormClose);
    turn();
    EXPECT_EQ(BudgetEditorWindow(), nullptr);
    // The lock is given back once, and only when the window has closed.
    EXPECT_EQ(server.returns, QStringList{lock});
    // The server is a local object, so the document is detached from it while it still exists.
    doc->setSharedFileClient(nullptr);
}

} // namespace
