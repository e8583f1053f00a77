// Condense Data through the program's start-up: File > Condense Data..., the options form answered by its
// controls, the backup through its panel, and the company file read back with sqlite3 afterwards: the
// settled transactions up to the cut-off are gone, monthly summaries stand in their place, and every
// account's balance at every month end is what it was.

#include "CondenseFixture.h"
#include "app/document/MenuCommands.h"
#include "centers/transwindows/ui/TransWindowController.h"

#include "core/base/AppServices.h"
#include "core/base/SystemMetrics.h"
#include "core/values/DateRanges.h"
#include "maintenance/Backup.h"
#include "maintenance/Shrink.h"
#include "maintenance/ShrinkOptions.h"
#include "maintenance/Verify.h"
#include "payroll/items/PayItemList.h"
#include "purchases/PurchaseForm.h"
#include "records/SpecialAccounts.h"
#include "support/Screenshot.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "transactions/engine/TransIO.h"

#include "core/base/DebugLog.h"
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace {

using condensetest::CondenseFixture;
using programtest::turn;

// Control numbers of the options form. The helpers pass them to FormWinGetObj and type(), so they
// have to match the numbers the form itself gives its date field and boxes.
constexpr int16_t kCutOffField = 11201;
constexpr int16_t kAccountsBox = 11202, kCustomersBox = 11203, kAuditBox = 11213;

// Picks where a picture goes: the file name inside TF_SCREENSHOT_DIR, whose folder is made when it
// is not there. Without the variable the answer is an empty path, which callers take as "no
// picture", so an ordinary run writes none.
QString screenshotPath(const char* name) {
    const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return QString();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromLatin1(name));
}

class CondenseTest : public CondenseFixture {
protected:
    void SetUp() override {
        CondenseFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The logs go into the test's own folder, so that the log expectSoundFile() prints after a
        // failed verify comes from this test alone.
        DebugSetLogsFolder(dir.filePath(QStringLiteral("logs")));
        // backupPanels() hands out one shared object, so the panels are copied before one is
        // replaced and put back in TearDown.
        savedPanels = backupPanels();
        // Answers the save panel at once with a path in the test's folder and counts the asking.
        // The function holds the test object's address, so it must not stay installed after the
        // test ends.
        backupPanels().save = [this](const BackupPanelRequest&) {
            ++backupsAsked;
            return dir.filePath(QStringLiteral("Before condense.tfmb"));
        };
    }
    void TearDown() override {
        backupPanels() = savedPanels;
        // One test installs functions here that refer to its own local variables; emptying the
        // services drops them before the next test can call them.
        shrinkServices() = {};
        CondenseFixture::TearDown();
    }

    // Every account's balance at every month end of the year and today, as plain SQL sums them.
    QString balances(int year) {
        // Gives thirteen blocks of rows, one per month end and one for today, compared as one
        // string. Years count from 1900 in DateType, so 2025 becomes 125. A summary dated in the
        // wrong month shifts at least one month end even when the year's total still agrees.
        QStringList out;
        for (int month = 1; month <= 12; ++month)
            out << balancesAt(LastDateOfMonth(DateToMonth(DateType(1, month, year - 1900))));
        // Today's figures are added because the twelve month ends say nothing about entries made
        // after the year asked for.
        out << balancesAt(GetSystemDate());
        return out.join(QLatin1Char('\n'));
    }
    QString balancesAt(DateType day) {
        // Sums the posting lines of each account up to and including the day. Accounts that come
        // to zero are left out, so an account whose lines cancelled before the condense and has no
        // lines after it still compares equal.
        return sqlite(
            QStringLiteral("SELECT ZACCNTMO, printf('%.2f', SUM(ZAMOUNT)) FROM ZTARGS WHERE ZNOPOST = 0 "
                           "AND ZACCNTMO IS NOT NULL AND ZDATE < %1 GROUP BY ZACCNTMO HAVING "
                           "ROUND(SUM(ZAMOUNT), 2) <> 0 ORDER BY ZACCNTMO")
                .arg(storeDayEnd(day)));
    }
    // The checks after every condense: balanced transactions, a sound file and a verify that finds nothing.
    void expectSoundFile() {
        // Adds the lines of each transaction and lists those that do not come to zero; an empty
        // answer is the pass. The sum is rounded to cents because SQLite may add the amounts as
        // floating point, where a tiny remainder would otherwise count as a difference.
        EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                        "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0")),
                  QString());
        EXPECT_EQ(sqlite(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        maintenance::TFVerify verify;
        // The message is built only when the verify fails: the last 1500 bytes of the log, where
        // the findings written last stand.
        EXPECT_TRUE(verify.VerifyData(false, true)) << [] {
            QFile f(DebugLogPath());
            f.open(QIODevice::ReadOnly);
            return f.readAll().right(1500).toStdString();
        }();
    }
    qint64 headers() { return count(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS")); }
    // Counts the headers marked condensed, which is how the tests tell a summary from a
    // transaction a user recorded.
    qint64 summaries() { return count(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS WHERE ZCONDENSED = 1")); }

    // Ticks a box by keyboard: focus is moved in the form's own record first, then on the widget,
    // and Space is sent. Space toggles, so calling it on a box that is already on turns it off. It
    // returns nothing because ASSERT_NE can only be used in a void function.
    static void tick(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        auto* box = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_NE(box, nullptr) << id;
        FormWinSelectObj(form, id, kFocusTypeMove);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QApplication::processEvents();
    }
    // Finds the menu item by its object name and announces its menu as about to show. Triggering
    // an action directly does not send that signal, so whatever updates the menu on opening would
    // not have run when condense() reads isEnabled(). The answer is null when there is no such
    // item.
    QAction* condenseItem() {
        QAction* item = main().menuBar()->findChild<QAction*>(QStringLiteral("command259"));
        if (item)
            if (QMenu* menu = qobject_cast<QMenu*>(item->parent()))
                Q_EMIT menu->aboutToShow();
        return item;
    }
    // Chooses File > Condense Data... and answers its form; false when the form never came up.
    bool condense(DateType cutOff, const std::function<void(FormWinType*)>& more = {}, bool accept = true) {
        // The item is checked with EXPECT and then again by hand, because a function that returns
        // bool cannot use ASSERT; without the second check a null item would be triggered.
        QAction* item = condenseItem();
        EXPECT_TRUE(item && item->isEnabled());
        if (!item || !item->isEnabled())
            return false;
        return withModalForm([item] { item->trigger(); },
                             [&](FormWinType* form) {
                                 // The date is typed before the caller's step runs, so that step
                                 // can read it, replace it, or press OK itself to meet a refusal.
                                 // The closing click comes last: 51 accepts, 52 cancels. A true
                                 // result therefore says the form was answered, not that the
                                 // condense went through.
                                 type(form, kCutOffField, DateToNSString(cutOff));
                                 if (more)
                                     more(form);
                                 click(form, accept ? 51 : 52);
                             });
    }

    // The texts of the alerts shown, but for the expected ones (group and index); the record is emptied.
    QStringList shownOtherThan(const std::vector<std::pair<int16_t, uint16_t>>& expected) {
        // Filters the recorded alerts down to the surprising ones. An alert counts as expected
        // when its text or its message equals one of the given strings, however often it was
        // shown. A message with values filled in does not equal its raw string, so callers compare
        // such a text in full.
        QStringList out;
        for (const AlertRequest& a : alerts.shown) {
            const QString text = a.informativeText.isEmpty() ? a.message : a.informativeText;
            bool known = false;
            for (const auto& [group, index] : expected)
                known = known || text == GetIndNSString(group, index) ||
                        a.message == GetIndNSString(group, index);
            if (!known)
                out << text;
        }
        // Emptying the record makes each call cover only what was shown since the last one, so a
        // second call in the same test does not see the first run's alerts again.
        alerts.shown.clear();
        return out;
    }

    // The line record numbers of a transaction, source line first.
    std::vector<uint32_t> linesOf(uint32_t master) {
        // Lines point to their header by its Z_PK row key and not by its record number, so the
        // number is translated in the inner SELECT. Index 0 is the source line and index k + 1 the
        // k-th line passed to record(). A transaction without lines gives an empty vector.
        std::vector<uint32_t> out;
        for (const QString& n :
             sqlite(QStringLiteral("SELECT ZRECNUM FROM ZTARGS WHERE ZMASTERMO = (SELECT Z_PK FROM "
                                   "ZMASTERS WHERE ZRECNUM = %1) ORDER BY ZRECNUM")
                        .arg(master))
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out.push_back(n.toUInt());
        return out;
    }
    bool exists(uint32_t master) {
        // Exactly one header has to carry the number: none and two both answer false.
        return count(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS WHERE ZRECNUM = %1").arg(master)) == 1;
    }
    // A condense from the menu with nothing ticked, checked as every condense is: the same balances at every
    // month end of the year, balanced transactions, a sound file.
    void condenseKeepingBalances(DateType cutOff, int year) {
        // The balances are read before the form is opened, since afterwards the old transactions
        // can no longer be summed. A failed ASSERT here leaves only this helper; the calling test
        // goes on with its own checks.
        const QString before = balances(year);
        ASSERT_TRUE(condense(cutOff));
        turn();
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
        EXPECT_EQ(balances(year), before);
        expectSoundFile();
    }
    // The summaries' lines (account and amount) of the month ending on the day, account order.
    QString summaryLines(DateType monthEnd) {
        // Looks at a single day: from 86400 seconds before the end of the month's last day up to
        // that end. A summary dated any other day of the month is thus not found. Source lines are
        // excluded, and the rows come in order of record number.
        return sqlite(
            QStringLiteral("SELECT ZACCNTMO, printf('%.2f', ZAMOUNT) FROM ZTARGS WHERE ZMASTERMO IN (SELECT "
                           "Z_PK FROM ZMASTERS WHERE ZCONDENSED = 1 AND ZDATE < %1 AND ZDATE >= %2) AND "
                           "ZAMOUNT IS NOT NULL AND ZRECNUM NOT IN (SELECT ZRECNUM FROM ZTARGS WHERE "
                           "ZISSOURCE = 1) ORDER BY ZRECNUM")
                .arg(storeDayEnd(monthEnd))
                .arg(storeDayEnd(monthEnd) - 86400));
    }

    // The date a new check from the menu proposes; the check is let go unrecorded.
    static QString newCheckDate() {
        // Opens a check through the menu command, reads its date field and aborts the window so
        // nothing is recorded. Any step that finds nothing gives an empty string, which is why the
        // first caller insists on a non-empty answer before comparing two of them.
        if (!DoMenuCommand(138, nullptr))
            return {};
        turn();
        auto* check = centers::TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(),
                                                                   centers::TransKind::Check);
        if (!check || !check->formWin())
            return {};
        FormObj* date = FormWinGetObj(check->formWin(), PurchObj::kDate);
        auto* field = date ? qobject_cast<QLineEdit*>(date->viewer()) : nullptr;
        // The viewer may be the line edit itself or a widget around one, so the edit is looked for
        // inside when the direct cast fails.
        if (!field && date)
            if (auto* w = qobject_cast<QWidget*>(date->viewer()))
                field = w->findChild<QLineEdit*>();
        const QString text = field ? field->text() : QString();
        FormWinAbort(check->formWin());
        turn();
        return text;
    }

    BackupPanels savedPanels;
    // Raised by the panel function above, and by the backup function one test installs in place of
    // the whole backup step.
    int backupsAsked = 0;
};

// The whole path at once: transactions on both sides of the cut-off, two options ticked, the
// backup written, then the transactions, lists, audit tables, alerts and the next check's date
// examined.
TEST_F(CondenseTest, TheFileMenuCondensesLastYearsSettledTransactionsIntoMonthlySummaries) {
    showMain(1000, 700);
    // Auditing is on from the start so the run has copies to clear away; with it off the audit
    // tables would be empty at the end whether or not the audit box did anything.
    setAudit(true);
    // Last year: a reconciled check and deposit go, an unreconciled check stays.
    const uint32_t reconciled = record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, 0, 10000}}, 2);
    // record() gives the source line the opposite of the lines' sum, so -250.00 on income puts
    // +250.00 in the bank. The customer appears on no other transaction, which makes this deposit
    // the only thing that keeps the name in use.
    const uint32_t deposit =
        record(2, DateType(20, 3, 125), bank, customer, {{income, customer, 0, -25000}}, 2);
    // Left at cleared 0, where its neighbours have 2. That is the one difference that decides
    // whether a bank transaction before the cut-off is settled.
    const uint32_t open = record(3, DateType(2, 4, 125), bank, vendor, {{expense, 0, 0, 4000}});
    // This year's stay whatever their state.
    const uint32_t thisYear = record(3, DateType(5, 2, 126), bank, vendor, {{expense, 0, 0, 700}}, 2);
    ASSERT_TRUE(reconciled && deposit && open && thisYear);
    const QString before = balances(2025);
    const qint64 history = count(QStringLiteral("SELECT COUNT(*) FROM ZFILEHISTORY"));

    // Taken before the run as the yardstick for the last check of the test, because summaries are
    // dated at month ends and could otherwise influence the date a new check proposes.
    const QString checkDateBefore = newCheckDate();
    ASSERT_FALSE(checkDateBefore.isEmpty());

    const QString picture = screenshotPath("condense-options.png");
    ASSERT_TRUE(condense(DateType(31, 12, 125), [&](FormWinType* form) {
        tick(form, kCustomersBox);
        tick(form, kAuditBox);
        if (!picture.isEmpty()) {
            EXPECT_TRUE(testsupport::SaveScreenshot(
                FormWinGetWindow(form) ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr, {},
                picture, true));
        }
    }));
    turn();
    EXPECT_EQ(backupsAsked, 1);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Before condense.tfmb"))));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());

    // The two settled ones are gone, the open check and this year's stay, and one summary per month from
    // March to December holds what they did.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS WHERE ZRECNUM IN (%1, %2)")
                        .arg(reconciled)
                        .arg(deposit)),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS WHERE ZRECNUM IN (%1, %2)")
                        .arg(open)
                        .arg(thisYear)),
              2);
    // Only March had settled activity. Its summary holds bank +150.00 (-100.00 and +250.00),
    // expense 100.00 and income -250.00, which add to zero. The other nine add no amounts: the
    // seven non-zero lines counted below are two of the open check, two of this year's and these
    // three.
    EXPECT_EQ(summaries(), 10);
    EXPECT_EQ(balances(2025), before);
    // The open check, this year's check and March's summary of three accounts.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZAMOUNT <> 0")), 7);

    expectSoundFile();
    // A run adds a single row to the file history, however many transactions and list entries it
    // removed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZFILEHISTORY")), history + 1);
    // The customer that only the removed deposit named is purged, the vendor of the open check stays; the
    // audit trail, which took copies of the removed transactions, is empty.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZNAMES WHERE ZRECNUM = %1").arg(customer)), 0);
    // The purge must spare a name that a remaining transaction still uses; removing the vendor
    // would leave the open check pointing at nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZNAMES WHERE ZRECNUM = %1").arg(vendor)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT (SELECT COUNT(*) FROM ZAUDITMASTERS) + (SELECT COUNT(*) FROM "
                                   "ZAUDITTARGETS) + (SELECT COUNT(*) FROM ZAUDITDICTITEMS)")),
              0);
    // After the two alerts expected here, exactly one more may have been shown: 5100/15, which a
    // run that goes through ends with.
    EXPECT_EQ(shownOtherThan({{2000, 703}, {5100, 13}}), QStringList{GetIndNSString(5100, 15)});

    // A check written next is dated as before the condense, not on the last summary's day.
    EXPECT_EQ(newCheckDate(), checkDateBefore);
}

TEST_F(CondenseTest, CancelLeavesTheFileAndMakesNoBackup) {
    showMain(1000, 700);
    record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, 0, 10000}}, 2);
    // Both tables are dumped with all their columns, so a change to any stored value shows, not
    // just a missing row.
    const QString before = sqlite(QStringLiteral("SELECT * FROM ZMASTERS; SELECT * FROM ZTARGS;"));
    // A box is ticked before Cancel so the test also covers choices already made in the form: they
    // must have no effect.
    ASSERT_TRUE(condense(
        DateType(31, 12, 125), [&](FormWinType* form) { tick(form, kAccountsBox); }, false));
    EXPECT_EQ(backupsAsked, 0);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT * FROM ZMASTERS; SELECT * FROM ZTARGS;")), before);
    // The list leaves out 5100/13 on purpose; were that question asked after a Cancel, the check
    // would fail.
    EXPECT_EQ(shownOtherThan({{2000, 703}}), QStringList());
}

// The company has accounts and names but not one transaction, so the cut-off date finds nothing.
// The run must still do the list purge and the rebuild once the user confirms.
TEST_F(CondenseTest, WithoutTransactionsTheListsArePurgedAndTheFileRebuilt) {
    // No transaction or list entry names this account, which makes it one the accounts box may
    // remove.
    const int16_t unused = addAccount("Old Deposits", 0);
    ASSERT_GT(unused, 0);
    const qint64 history = count(QStringLiteral("SELECT COUNT(*) FROM ZFILEHISTORY"));
    ASSERT_TRUE(condense(DateType(31, 12, 125), [&](FormWinType* form) { tick(form, kAccountsBox); }));
    turn();
    // Nothing to condense is asked first (and confirmed); no summary is written.
    EXPECT_EQ(shownOtherThan({{2000, 703}, {5100, 13}, {5100, 15}}), QStringList{GetIndNSString(4700, 49)});
    // Counts summaries as well, so zero also proves that no empty monthly summaries were written.
    EXPECT_EQ(headers(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZACCOUNTS WHERE ZRECNUM = %1").arg(unused)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZFILEHISTORY")), history + 1);
    expectSoundFile();
}

// Both checks lie in February 2026, after the cut-off, so neither is condensed. The repair of
// doubled numbers therefore has to cover transactions the condense itself leaves in place.
TEST_F(CondenseTest, TheLaterOfTwoHeadersWithOneNumberIsRenumberedAndTheCounterWithIt) {
    const uint32_t first = record(3, DateType(5, 2, 126), bank, vendor, {{expense, 0, 0, 700}});
    const uint32_t second = record(3, DateType(6, 2, 126), bank, vendor, {{expense, 0, 0, 800}});
    ASSERT_TRUE(first && second);
    // The doubled number is written with the company closed, so the program reads it from the file
    // on opening instead of working on with values it held before.
    damageClosed(
        QStringLiteral("UPDATE ZMASTERS SET ZTRANSNUM = (SELECT ZTRANSNUM FROM ZMASTERS WHERE ZRECNUM = %1) "
                       "WHERE ZRECNUM = %2;")
            .arg(first)
            .arg(second));
    // Opening the file takes the counter from the numbers it holds.
    const qint64 counter = PrefGetPref()->transNum();
    condenseKeepingBalances(DateType(31, 12, 125), 2026);
    EXPECT_EQ(count(QStringLiteral("SELECT ZTRANSNUM FROM ZMASTERS WHERE ZRECNUM = %1").arg(second)),
              counter + 1);
    // The counter has to move with the number just given out; left where it was, it would lag
    // behind a number already in use.
    EXPECT_EQ(qint64(PrefGetPref()->transNum()), counter + 1);
    // Two different numbers among two ordinary transactions: the first keeps its own and no longer
    // shares it. Summaries are left out because they have numbers too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT ZTRANSNUM) FROM ZMASTERS WHERE ZCONDENSED = 0")),
              2);
}

// Sets pairs side by side that differ in one respect each: reconciled against not, and paid with a
// link into this year against paid without one.
TEST_F(CondenseTest, WhatIsSettledGoesAndWhatIsOpenOrLinkedToItStays) {
    // A reconciled check goes, the same check unreconciled stays.
    const uint32_t reconciled = record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, 0, 10000}}, 2);
    const uint32_t open = record(3, DateType(11, 3, 125), bank, vendor, {{expense, 0, 0, 10000}});
    // An invoice of last year, paid this year: both stay, linked as the payment links them.
    const uint32_t invoice =
        record(4, DateType(5, 5, 125), receivables, customer, {{income, customer, 0, -30000}});
    // The payment is reconciled but dated after the cut-off. It stays for its date, and through
    // the link it holds last year's invoice as well.
    const uint32_t payment =
        record(7, DateType(10, 1, 126), bank, customer, {{receivables, customer, 0, -30000}}, 2);
    // The same invoice paid last year (nothing links it to this year) goes.
    const uint32_t settled =
        record(4, DateType(6, 5, 125), receivables, customer, {{income, customer, 0, -100}});
    ASSERT_TRUE(reconciled && open && invoice && payment && settled);
    {
        // Index 0 is the invoice's receivables line, its source. The payment's source is the bank,
        // so its receivables line is index 1. The link has to join these two receivables lines.
        const std::vector<uint32_t> invoiceLines = linesOf(invoice), paymentLines = linesOf(payment);
        ASSERT_EQ(invoiceLines.size(), 2u);
        ASSERT_EQ(paymentLines.size(), 2u);
        auto link = std::make_shared<Link>();
        link->type = 2;
        link->mOne = invoice;
        link->tOne = invoiceLines[0];
        link->mTwo = payment;
        link->tTwo = paymentLines[1];
        link->amount = RecordAmounts::make(money(30000));
        link->date = DateToStore(DateType(10, 1, 126));
        link->isDirty = true;
        LinkList links{link};
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        // The links are written inside a store transaction and must be committed before the file
        // is closed for the next step, or the outside program would not find them.
        store::BeginTransaction(*c);
        ASSERT_TRUE(RecordLinks(*c, links));
        ASSERT_FALSE(store::EndTransaction(*c, true).isSet());
        // Marks the invoice, the payment and the unlinked invoice as paid with nothing open. All
        // three then look settled on their own, so only the link can explain why one invoice stays
        // and the other goes.
        damageClosed(
            QStringLiteral("UPDATE ZTARGS SET ZPAID = 1, ZOPENBALANCE = NULL WHERE ZRECNUM IN (%1, %2, %3);")
                .arg(invoiceLines[0])
                .arg(paymentLines[1])
                .arg(linesOf(settled)[0]));
    }
    // The one link recorded is stored as two rows. Both must still be there after the run, hence
    // the same figure at the end.
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZLINKS")), 2);
    condenseKeepingBalances(DateType(31, 12, 125), 2025);
    EXPECT_FALSE(exists(reconciled));
    EXPECT_TRUE(exists(open));
    EXPECT_TRUE(exists(invoice));
    EXPECT_TRUE(exists(payment));
    EXPECT_FALSE(exists(settled));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZLINKS")), 2);
}

// An invoice and a bill before the cut-off that nothing paid stay with their open balances; a settled
// check dated on the cut-off day itself goes.
TEST_F(CondenseTest, OpenInvoicesAndBillsStayAndTheCutOffDayIsCondensed) {
    // Bills need a payables account, which the fixture does not make.
    const int16_t payables = addAccount("Accounts Payable", 5);
    ASSERT_GT(payables, 0);
    const uint32_t invoice =
        record(4, DateType(5, 5, 125), receivables, customer, {{income, customer, 0, -30000}});
    // The bill's source line gets the opposite of its expense, so payables shows -120.00 where the
    // invoice's receivables shows +300.00.
    const uint32_t bill = record(8, DateType(6, 5, 125), payables, vendor, {{expense, vendor, 0, 12000}});
    // This check and the next differ by one day, 31 December and 1 January, and are both
    // reconciled, so they pin the cut-off as inclusive.
    const uint32_t onTheDay = record(3, DateType(31, 12, 125), bank, vendor, {{expense, 0, 0, 500}}, 2);
    const uint32_t dayAfter = record(3, DateType(1, 1, 126), bank, vendor, {{expense, 0, 0, 700}}, 2);
    ASSERT_TRUE(invoice && bill && onTheDay && dayAfter);
    // Joins amount, open balance and paid flag of the source line into one string, such as one
    // starting with 300.00 and ending in 0. Comparing the string before and after the run catches
    // a change to any of the three. A missing open balance reads as zero.
    const QString openQuery = QStringLiteral(
        "SELECT printf('%.2f|%.2f|%d', t.ZAMOUNT, IFNULL(t.ZOPENBALANCE, 0), t.ZPAID) FROM ZTARGS t JOIN "
        "ZMASTERS m ON m.Z_PK = t.ZMASTERMO WHERE m.ZRECNUM = %1 AND t.ZISSOURCE = 1");
    const QString invoiceOpen = sqlite(openQuery.arg(invoice)), billOpen = sqlite(openQuery.arg(bill));
    EXPECT_TRUE(invoiceOpen.startsWith(QStringLiteral("300.00|"))) << invoiceOpen.toStdString();
    EXPECT_TRUE(invoiceOpen.endsWith(QStringLiteral("|0"))) << "not paid";
    EXPECT_TRUE(billOpen.startsWith(QStringLiteral("-120.00|"))) << billOpen.toStdString();
    EXPECT_TRUE(billOpen.endsWith(QStringLiteral("|0"))) << "not paid";
    condenseKeepingBalances(DateType(31, 12, 125), 2025);
    EXPECT_TRUE(exists(invoice));
    EXPECT_TRUE(exists(bill));
    EXPECT_EQ(sqlite(openQuery.arg(invoice)), invoiceOpen);
    EXPECT_EQ(sqlite(openQuery.arg(bill)), billOpen);
    EXPECT_FALSE(exists(onTheDay)) << "on or before the cut-off";
    EXPECT_TRUE(exists(dayAfter));
}

// The run with given options says it ran when it did: the settled transaction is gone and its month
// summarised; a stop (an unbalanced summary) says it stopped and removes nothing.
TEST_F(CondenseTest, TheRunWithGivenOptionsAnswersWhetherItRan) {
    // Calls the run directly with a filled ShrinkOptions, without menu or form, so its bool answer
    // can be checked. The same options are used twice: once on sound data and once on a
    // transaction that cannot be summarised.
    const uint32_t check = record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, 0, 6000}}, 2);
    const uint32_t later = record(3, DateType(10, 9, 125), bank, vendor, {{expense, 0, 0, 6000}}, 2);
    ASSERT_GT(check, 0u);
    ASSERT_GT(later, 0u);
    ShrinkOptions options;
    options.critDate = DateType(30, 6, 125);
    EXPECT_TRUE(CondenseWithOptions(options));
    turn();
    EXPECT_FALSE(exists(check));
    EXPECT_GT(summaries(), 0);

    // Recorded after the first run but dated before its cut-off, so the second run has something
    // new to condense in June.
    const uint32_t other = record(3, DateType(10, 6, 125), bank, vendor, {{expense, 0, 0, 6000}}, 2);
    ASSERT_GT(other, 0u);
    // Stops the source line from posting. June would then have 60.00 on expense and nothing
    // against it, which the run has to refuse.
    damageClosed(QStringLiteral("UPDATE ZTARGS SET ZNOPOST = 1 WHERE ZRECNUM = %1;").arg(linesOf(other)[0]));
    EXPECT_FALSE(CondenseWithOptions(options));
    turn();
    EXPECT_TRUE(exists(other));
    alerts.shown.clear();
}

TEST_F(CondenseTest, ANonPostingLineDoesNotStopTheLinesAfterItFromBeingSummed) {
    const int16_t postage = addAccount("Postage", 12);
    // Four lines result: bank -100.00, expense 60.00, expense 0.00 and postage 40.00. The zero
    // line is given between two real ones so that a loop ending there would lose the postage.
    const uint32_t check = record(3, DateType(10, 3, 125), bank, vendor,
                                  {{expense, 0, 0, 6000}, {expense, 0, 0, 0}, {postage, 0, 0, 4000}}, 2);
    ASSERT_GT(check, 0u);
    // Index 2 is the zero line, since index 0 is the source. Its amount is nothing, so taking it
    // out of the posting leaves every balance as it was.
    damageClosed(QStringLiteral("UPDATE ZTARGS SET ZNOPOST = 1 WHERE ZRECNUM = %1;").arg(linesOf(check)[2]));
    condenseKeepingBalances(DateType(31, 12, 125), 2025);
    EXPECT_FALSE(exists(check));
    // Each row of the answer has one separator, so three separators mean three lines: bank,
    // expense and postage. Were postage missing, bank -100.00 and expense 60.00 would not balance.
    EXPECT_EQ(summaryLines(DateType(31, 3, 125)).count(u'|'), 3);
}

TEST_F(CondenseTest, AnUnbalancedSummaryStopsTheRunBeforeAnythingIsRemoved) {
    const uint32_t check = record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, 0, 6000}}, 2);
    ASSERT_GT(check, 0u);
    // The source line no longer posts: the month's summary would be a single line of 60.00.
    damageClosed(QStringLiteral("UPDATE ZTARGS SET ZNOPOST = 1 WHERE ZRECNUM = %1;").arg(linesOf(check)[0]));
    // Set and saved before the run, so the last check can show that a run that stops leaves the
    // reminder switched on.
    PrefGetPref()->setRemindOnStart(true);
    ASSERT_TRUE(PrefsWriteAll(0));
    // True here only because the form came up and was accepted; that the run then stopped shows in
    // the checks below.
    ASSERT_TRUE(condense(DateType(31, 12, 125)));
    turn();
    EXPECT_TRUE(exists(check));
    EXPECT_EQ(summaries(), 0);
    const QStringList shown = shownOtherThan({{2000, 703}, {5100, 13}});
    // Asks only that the message about the stop is among those shown, and prints them all when it
    // is not.
    EXPECT_TRUE(shown.contains(GetIndNSString(5100, 23))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(PrefGetPref()->remindOnStart());
}

TEST_F(CondenseTest, AnInventoryLineKeepsItsTransactionAndTheEndSaysSo) {
    // An item of type 1 on a line is what holds its transaction back. The check is otherwise as
    // settled as its neighbour: reconciled and before the cut-off.
    Item part;
    part.type = 1;
    part.name = QStringLiteral("Toner Cartridge");
    const int16_t item = write(gpItemList(), 0, part);
    ASSERT_GT(item, 0);
    const uint32_t check = record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, item, 6000}}, 2);
    // An ordinary check of the same month that must go, which shows that the held-back one is
    // skipped without stopping the run.
    const uint32_t other = record(3, DateType(12, 3, 125), bank, vendor, {{expense, 0, 0, 500}}, 2);
    ASSERT_TRUE(check && other);
    condenseKeepingBalances(DateType(31, 12, 125), 2025);
    EXPECT_TRUE(exists(check));
    EXPECT_FALSE(exists(other));
    // The run ends with 5100/26 in place of the usual 5100/15, because something before the
    // cut-off was kept.
    EXPECT_EQ(shownOtherThan({{2000, 703}, {5100, 13}}), QStringList{GetIndNSString(5100, 26)});
}

// An inventory part whose stored figures no longer follow from its history: a verify reports it, a
// rebuild regenerates the history and the figures, and the next verify finds the file sound.
TEST_F(CondenseTest, ADamagedItemHistoryIsReportedAndRegenerated) {
    DebugSetLogsFolder(dir.filePath(QStringLiteral("logs")));
    Item part;
    part.type = 1;
    part.name = QStringLiteral("Toner Cartridge");
    const int16_t item = write(gpItemList(), 0, part);
    ASSERT_GT(item, 0);
    ASSERT_GT(record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, item, 6000}}, 2), 0u);
    const QString histories = QStringLiteral("SELECT COUNT(*) FROM ZITEMHISTORIES");
    // Without a stored history there would be nothing for the figures to disagree with, and the
    // verify below would prove nothing.
    ASSERT_GT(count(histories), 0) << "the purchase wrote the item's history";
    // The part's value on hand no longer follows from its purchase.
    damageClosed(QStringLiteral("UPDATE ZITEMS SET ZVALONHAND = '987.65' WHERE ZRECNUM = %1;").arg(item));
    // Reads the whole log anew at each call, so a call after a verify includes its findings; a log
    // that cannot be opened reads as empty.
    const auto log = [] {
        QFile f(DebugLogPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    maintenance::TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    const QString finding = QStringLiteral("Item %1: its inventory history does not match").arg(item);
    EXPECT_TRUE(log().contains(finding)) << log().toStdString();
    // Each pass has its own TFVerify, so the result of one cannot carry over into the next.
    maintenance::TFVerify rebuild;
    rebuild.VerifyFixData(false, 0, QString(), true);
    // The rebuild works the value out from the purchase again: 6000 cents, stored as 60, in place
    // of the 987.65 written by hand.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZVALONHAND FROM ZITEMS WHERE ZRECNUM = %1;").arg(item)),
              QStringLiteral("60"));
    // The length of the log up to here, so a failure prints only what the last verify wrote and
    // not the findings that were meant to occur.
    const qsizetype before = log().size();
    maintenance::TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true)) << log().mid(before).toStdString();
    alerts.shown.clear();
    DebugSetLogsFolder(QString());
}

TEST_F(CondenseTest, ABalancedPairOnOneAccountGivesAZeroLineAndItsPartner) {
    // Source and line are on the same account, -50.00 and +50.00, so the month's sum for that
    // account is zero though it had activity.
    const uint32_t entry = record(8, DateType(10, 3, 125), expense, 0, {{expense, 0, 0, 5000}});
    ASSERT_GT(entry, 0u);
    condenseKeepingBalances(DateType(31, 12, 125), 2025);
    EXPECT_FALSE(exists(entry));
    const QStringList lines = summaryLines(DateType(31, 3, 125)).split(u'\n');
    ASSERT_EQ(lines.size(), 2) << lines.join(u' ').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QLatin1String("|0.00")));
    EXPECT_TRUE(lines[1].endsWith(QLatin1String("|0.00")));
    // Both rows end in 0.00, so they can only differ in the account: the second line stands on
    // another account than the first.
    EXPECT_NE(lines[0], lines[1]);
}

TEST_F(CondenseTest, DeletingASummaryAsksFirstAndCancelKeepsIt) {
    record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, 0, 6000}}, 2);
    condenseKeepingBalances(DateType(31, 12, 125), 2025);
    // The earliest summary, which is March's, the month of the check above.
    const qint64 summary =
        count(QStringLiteral("SELECT ZRECNUM FROM ZMASTERS WHERE ZCONDENSED = 1 ORDER BY ZDATE LIMIT 1"));
    ASSERT_GT(summary, 0);
    alerts.shown.clear();
    // Answers the one question that follows with the second button. The answer is used up by it,
    // so the later removal gets the default answer and goes through.
    alerts.answer(2);
    EXPECT_FALSE(remove(uint32_t(summary), false));
    ASSERT_EQ(alerts.shown.size(), 1);
    // The two parts are joined before comparing, so the check covers the complete wording of the
    // question.
    EXPECT_EQ(alerts.shown[0].message + alerts.shown[0].informativeText,
              GetIndNSString(4700, 12) + GetIndNSString(4700, 44));
    EXPECT_TRUE(exists(uint32_t(summary)));
    alerts.shown.clear();
    EXPECT_TRUE(remove(uint32_t(summary), false));
    EXPECT_FALSE(exists(uint32_t(summary)));
}

// ---- The options form's checks

TEST_F(CondenseTest, ACutOffAfterTheClosingDateIsRefusedAndOneOnItPasses) {
    record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, 0, 6000}}, 2);
    // The closing date is saved in the preferences before the form opens, as the form's check
    // compares the cut-off with it.
    PrefGetPref()->setDatePswdDate(DateType(30, 6, 125));
    ASSERT_TRUE(PrefsWriteAll(0));
    const DateType closing(30, 6, 125), dayAfter(1, 7, 125);
    // condense() types the later date first; the click on 51 inside is the attempt that must be
    // refused, with the form still up. The closing date is then typed over it, and condense()
    // presses 51 again by itself for the attempt that passes.
    ASSERT_TRUE(condense(dayAfter, [&](FormWinType* form) {
        click(form, 51);
        EXPECT_EQ(modalForm(), form);
        EXPECT_EQ(shownOtherThan({{2000, 703}}),
                  QStringList{GetIndNSString(2000, 705).arg(DateToNSString(closing), DateToNSString(dayAfter),
                                                            DateToNSString(dayAfter))});
        type(form, kCutOffField, DateToNSString(closing));
    }));
    turn();
    // One backup for two presses of OK: the refused attempt never got as far as the backup.
    EXPECT_EQ(backupsAsked, 1);
    // 2000/703 is missing from the expected pairs because the call inside the form already took it
    // off the record.
    EXPECT_EQ(shownOtherThan({{5100, 13}}), QStringList{GetIndNSString(5100, 15)});
}

TEST_F(CondenseTest, NothingToCondenseIsAskedUnlessTimeDataLiesBeforeTheCutOff) {
    // No transactions: declining the question keeps the form with what was typed.
    const DateType cutOff(31, 12, 124);
    ASSERT_TRUE(condense(
        cutOff,
        [&](FormWinType* form) {
            tick(form, kAccountsBox);
            // The answer is queued before OK is pressed, since the question comes up during that
            // click. After declining, the form must still be open with the typed date, and
            // condense() leaves it with Cancel because its last argument is false.
            alerts.answer(2);
            click(form, 51);
            EXPECT_EQ(modalForm(), form);
            EXPECT_EQ(field(form, kCutOffField)->text(), DateToNSString(cutOff));
            EXPECT_EQ(shownOtherThan({{2000, 703}}), QStringList{GetIndNSString(4700, 49)});
        },
        false));
    EXPECT_EQ(backupsAsked, 0);
    // An activity before the cut-off is something to condense: no question.
    FTimeActivityFType a;
    // Two hours on 3 March 2024, before the cut-off. It is the only dated entry in the company, so
    // it alone makes the question unnecessary.
    a.employee = vendor;
    a.date = DateType(3, 3, 124);
    a.duration = QntyCreate(kBalPositive, 2, 0, false);
    ASSERT_NE(FTimeActWrite(TFCompanyFileDoc::currentCompanyDoc()->connection(), 0, a), 0);
    turn();
    ASSERT_TRUE(condense(cutOff));
    turn();
    EXPECT_EQ(backupsAsked, 1);
    EXPECT_EQ(shownOtherThan({{2000, 703}, {5100, 13}}), QStringList{GetIndNSString(5100, 15)});
}

// Time up to the cut-off goes with the transactions; billable time of an open job not yet billed, and
// time after the cut-off, stay; the books are as they were.
TEST_F(CondenseTest, OldTimeGoesButUnbilledTimeOfAnOpenJobAndLaterTimeStay) {
    record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, 0, 10000}}, 2);
    store::TFCoreDataAccess& c = TFCompanyFileDoc::currentCompanyDoc()->connection();
    // Writes one two-hour activity for the job and returns its record number, zero when it failed.
    // Date and billable mark are the only things the three calls vary.
    auto put = [&](DateType date, int16_t job, bool billable) {
        FTimeActivityFType a;
        a.employee = vendor;
        a.job = job;
        a.date = date;
        a.duration = QntyCreate(kBalPositive, 2, 0, false);
        if (billable)
            TActSetStatus(a.bits, kTActBillable);
        return FTimeActWrite(c, 0, a);
    };
    // The three cases: old and not billable goes, equally old but billable and unbilled stays, and
    // one after the cut-off stays whatever its state.
    const int32_t old = put(DateType(3, 3, 125), customer, false);
    const int32_t unbilled = put(DateType(4, 3, 125), customer, true);
    const int32_t later = put(DateType(5, 2, 126), customer, false);
    ASSERT_TRUE(old && unbilled && later);
    turn();
    const QString before = balances(2025);
    ASSERT_TRUE(condense(DateType(31, 12, 125)));
    turn();
    // The numbers are sorted in an inner SELECT before they are joined, so the text has a fixed
    // order. The unbilled activity was written before the later one and is expected first.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT group_concat(ZRECNUM) FROM (SELECT ZRECNUM FROM ZACTIVITIES "
                                    "ORDER BY ZRECNUM)")),
              QStringLiteral("%1,%2").arg(unbilled).arg(later));
    EXPECT_EQ(balances(2025), before);
}

// ---- Backup and room on the disk

TEST_F(CondenseTest, TooLittleRoomOrADeclinedBackupChangesNothing) {
    // One check goes through four attempts that all end early, and must still be there after the
    // last. Each attempt is told apart by the alert it leaves.
    const uint32_t check = record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, 0, 6000}}, 2);
    // Pretends the disk has 1000 bytes left, too few for the run, which must give up before the
    // backup is asked for.
    shrinkServices().freeSpace = [](const QString&) { return uint64_t(1000); };
    ASSERT_TRUE(condense(DateType(31, 12, 125)));
    turn();
    EXPECT_EQ(shownOtherThan({{2000, 703}}), QStringList{GetIndNSString(2000, 303)});
    EXPECT_EQ(backupsAsked, 0);
    shrinkServices().freeSpace = {};

    // Option held: condensing without a backup is asked instead, and declined.
    SetModifierSource([](bool) {
        ModifierState m;
        m.option = true;
        return m;
    });
    // Drops answers left over from earlier, because the queue is used in order and an old one
    // would reach the question meant for the new answer.
    alerts.responses.clear();
    ASSERT_TRUE(condense(DateType(31, 12, 125), [&](FormWinType*) { alerts.answer(2); }));
    // The held key is a setting shared by the program, so it is released right after the run that
    // needs it; the attempts below would otherwise skip the backup too.
    SetModifierSource({});
    turn();
    EXPECT_EQ(shownOtherThan({{2000, 703}}), QStringList{GetIndNSString(4700, 48)});
    EXPECT_EQ(backupsAsked, 0);

    // A backup cancelled in its panel stops without a word; one that failed asks whether to go on.
    bool cancel = true;
    // Takes the place of the whole backup step. It returns false both times, and the flag behind
    // the pointer alone tells a cancelled backup from a failed one.
    shrinkServices().backup = [&](bool* cancelled) {
        ++backupsAsked;
        *cancelled = cancel;
        return false;
    };
    ASSERT_TRUE(condense(DateType(31, 12, 125)));
    turn();
    EXPECT_EQ(shownOtherThan({{2000, 703}, {5100, 13}}), QStringList());
    cancel = false;
    // Answers are used in the order queued: the first accepts going on to the backup, the second
    // declines to continue after it failed.
    ASSERT_TRUE(condense(DateType(31, 12, 125), [&](FormWinType*) {
        alerts.answer(1); // 5100/13
        alerts.answer(2); // 4900/72
    }));
    turn();
    EXPECT_EQ(shownOtherThan({{2000, 703}, {5100, 13}}), QStringList{GetIndNSString(4900, 70)});
    // Both calls of the installed backup, one cancelled and one failed. The attempts without room
    // and without a backup added none.
    EXPECT_EQ(backupsAsked, 2);
    EXPECT_TRUE(exists(check));
    EXPECT_EQ(summaries(), 0);
}

// ---- Paychecks, sales tax

TEST_F(CondenseTest, PaychecksGoOnlyForWholeCalendarYearsUpToTheCutOff) {
    const int16_t employee = addName(2, "Robin Park");
    const int16_t wages = addAccount("Payroll Expenses", 13);
    const int16_t owed = addAccount("Payroll Liabilities", 7);
    ASSERT_TRUE(employee > 0 && wages > 0 && owed > 0);
    // Makes a payroll item with its expense and liability accounts; 0 leaves an account out. The
    // contribution below has neither, which is what produces paycheck lines without an account.
    const auto payItem = [&](const char* name, int16_t kind, int16_t expense, int16_t liability) {
        PayItemType p;
        p.name = QString::fromLatin1(name);
        p.payItemType = kind;
        p.expenseAccount = expense;
        p.liabilityAccount = liability;
        return write(gpPayItemList(), 0, p);
    };
    const int16_t salary = payItem("Salary", 1, wages, 0),
                  withheld = payItem("Federal Withholding", 6, 0, owed),
                  kept = payItem("Contribution", 7, 0, 0);
    ASSERT_TRUE(salary > 0 && withheld > 0 && kept > 0);
    // Builds the paycheck by hand because record() sets no payroll item, wage base or sibling
    // name. The five lines add to zero: -900.00 + 1000.00 - 100.00 + 50.00 - 50.00.
    const auto paycheck = [&](DateType date) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = e->oldView = 20;
        TransType& t = *e->newT;
        t.date = date;
        EXPECT_TRUE(t.SetTotTargets(2));
        // The wages, the withholding owed, and a contribution kept without accounts.
        const std::array<std::tuple<int16_t, int64_t, int16_t>, 5> lines = {{{bank, -90000, 0},
                                                                             {wages, 100000, salary},
                                                                             {owed, -10000, withheld},
                                                                             {0, 5000, kept},
                                                                             {0, -5000, kept}}};
        // Four targets besides the source, so indices 0 to 4 are there for the five lines filled
        // next.
        EXPECT_TRUE(t.SetTotTargets(4));
        for (size_t i = 0; i < lines.size(); ++i) {
            Target& l = t.targs[i];
            l.accnt = std::get<0>(lines[i]);
            l.amount = money(std::get<1>(lines[i]));
            l.payItem = std::get<2>(lines[i]);
            l.name = i == 0 ? employee : int16_t(0);
            l.siblingName = employee;
            l.wageBase = money(i == 0 ? 0 : 100000);
            // Lines without an account are marked this way, and the summary checked further down
            // has to carry the mark over.
            l.isBeginBal = l.accnt == 0;
            l.minorPayItem = i == 4;
        }
        t.targs[0].isSource = true;
        t.targs[0].cleared = 2;
        t.numAccntTargs = 4;
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        e->connection = c;
        const int32_t master = RecordTrans(*c, *e, false);
        turn();
        return master > 0 ? uint32_t(master) : 0u;
    };
    const uint32_t lastYear = paycheck(DateType(15, 3, 125));
    const uint32_t thisYear = paycheck(DateType(15, 3, 126));
    ASSERT_TRUE(lastYear && thisYear);
    // The cut-off in mid-2026 covers all of 2025 but only half of 2026. The paycheck of 15 March
    // 2026 is before it and reconciled, yet stays because its year is not complete.
    condenseKeepingBalances(DateType(30, 6, 126), 2026);
    EXPECT_FALSE(exists(lastYear));
    EXPECT_TRUE(exists(thisYear));
    // March's summary keeps the contribution as two lines without an account, marked as such.
    EXPECT_EQ(sqlite(QStringLiteral(
                  "SELECT printf('%.2f', ZAMOUNT), ZISBEGINBAL FROM ZTARGS WHERE ZACCNTMO IS NULL "
                  "AND ZAMOUNT <> 0 AND ZMASTERMO IN (SELECT Z_PK FROM ZMASTERS WHERE ZCONDENSED = "
                  "1) ORDER BY ZAMOUNT")),
              QStringLiteral("-50.00|1\n50.00|1"));
    // A cut-off on December 31 takes that year's too; its W-2s are not processed, which is asked first.
    condenseKeepingBalances(DateType(31, 12, 126), 2026);
    EXPECT_FALSE(exists(thisYear));
    EXPECT_TRUE(shownOtherThan({{2000, 703}, {5100, 13}, {5100, 15}}).contains(GetIndNSString(4800, 64)));
}

TEST_F(CondenseTest, SalesTaxLinesOfOneAgencyAndItemInAMonthGiveOneLine) {
    int16_t tax = 0;
    {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        store::BeginTransaction(*c);
        // The sales tax account is asked for by its special number inside a store transaction,
        // which is committed before the sales use it.
        tax = int16_t(FindSpecialAccnt(*c, 4, false));
        ASSERT_FALSE(store::EndTransaction(*c, true).isSet());
        turn();
    }
    ASSERT_GT(tax, 0);
    Item rate;
    rate.type = 10;
    rate.name = QStringLiteral("State Tax");
    const int16_t item = write(gpItemList(), 0, rate);
    ASSERT_GT(item, 0);
    // Each sale puts 100.00 on income and 8.00 on the tax account under the agency's name, so the
    // bank receives 108.00.
    const auto sale = [&](DateType date, int16_t agency) {
        return record(2, date, bank, customer, {{income, customer, 0, -10000}, {tax, agency, item, -800}}, 2);
    };
    // Two sales in March owe the same agency the same tax.
    ASSERT_TRUE(sale(DateType(10, 3, 125), vendor) && sale(DateType(20, 3, 125), vendor));
    // April owes 21 agencies: more than the 20 slots made at first.
    std::vector<int16_t> agencies;
    // One sale a day from 1 to 21 April, each with an agency of its own, so no two tax lines can
    // be merged. With the vendor used in March that makes the 22 agencies counted at the end.
    for (int k = 0; k < 21; ++k) {
        agencies.push_back(addName(1, QStringLiteral("Tax Agency %1").arg(k).toLatin1().constData()));
        ASSERT_TRUE(sale(DateType(int16_t(1 + k), 4, 125), agencies.back()));
    }
    condenseKeepingBalances(DateType(31, 12, 125), 2025);
    // The account number is filled in now and the two dates at each use: arg() replaces the lowest
    // marker still left, so %2 and %3 take the day's end and its start.
    const QString taxLines =
        QStringLiteral(
            "SELECT COUNT(*), printf('%.2f', SUM(ZAMOUNT)) FROM ZTARGS WHERE ZACCNTMO = (SELECT Z_PK FROM "
            "ZACCOUNTS WHERE ZRECNUM = %1) AND ZMASTERMO IN (SELECT Z_PK FROM ZMASTERS WHERE ZCONDENSED = 1 "
            "AND ZDATE < %2 AND ZDATE >= %3)")
            .arg(tax);
    // Two sales of 8.00 for one agency and item become a single line of -16.00.
    EXPECT_EQ(
        sqlite(
            taxLines.arg(storeDayEnd(DateType(31, 3, 125))).arg(storeDayEnd(DateType(31, 3, 125)) - 86400)),
        QStringLiteral("1|-16.00"));
    // Here nothing merges: 21 lines of 8.00 give -168.00. A smaller count or sum would mean
    // agencies were lost once the first slots were full.
    EXPECT_EQ(
        sqlite(
            taxLines.arg(storeDayEnd(DateType(30, 4, 125))).arg(storeDayEnd(DateType(30, 4, 125)) - 86400)),
        QStringLiteral("21|-168.00"));
    // Each agency keeps what it is owed.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(DISTINCT ZNAMEMO) FROM ZTARGS WHERE ZACCNTMO = (SELECT Z_PK FROM "
                             "ZACCOUNTS WHERE ZRECNUM = %1)")
                  .arg(tax)),
        22);
}

TEST_F(CondenseTest, ALinkToATransactionThatIsNotThereStopsTheRunAndSaysWhere) {
    // The open check carries the broken link. The second one is settled and would go in an
    // ordinary run, so its survival shows that the stop came before any removal.
    const uint32_t open = record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, 0, 6000}});
    const uint32_t gone = record(3, DateType(11, 3, 125), bank, vendor, {{expense, 0, 0, 500}}, 2);
    ASSERT_TRUE(open && gone);
    // Adds a link row from the open check's source line to transaction 99999, which is not in the
    // file. It is written from outside with the company closed.
    damageClosed(QStringLiteral(
                     "INSERT INTO ZLINKS (Z_ENT, Z_OPT, ZRECNUM, ZTYPE, ZMONE, ZMTWO, ZTONEMO, ZDATE, "
                     "ZAMOUNT, ZSECONDARY, ZSIBLING) VALUES ((SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = "
                     "'links'), 1, 90001, 2, %1, 99999, (SELECT Z_PK FROM ZTARGS WHERE ZRECNUM = %2), "
                     "765000000, '5', 0, 90002);")
                     .arg(open)
                     .arg(linesOf(open)[0]));
    ASSERT_TRUE(condense(DateType(31, 12, 125)));
    turn();
    EXPECT_TRUE(exists(gone));
    EXPECT_EQ(summaries(), 0);
    // The message names the step at which the run stopped and the reason, both filled into
    // 5100/27, so the full text is compared.
    EXPECT_EQ(shownOtherThan({{2000, 703}, {5100, 13}}),
              QStringList{GetIndNSString(5100, 27).arg(
                  AppServices::localizedString(QStringLiteral("WS_CONDENSE_SCAN_MASTERS")),
                  GetIndNSString(5100, 29))});
}

} // namespace
