// The cleared-lines window on a company file: which accounts and lines it lists, ticks stored at once and
// read back on a fresh connection, reconciled lines that cannot change, saves of other contexts merged, a
// failed save shown; then the window itself, ticked with the mouse, and its picture.

#include "transactions/TxListFixture.h"

#include "core/base/AlertService.h"
#include "core/values/AmountText.h"
#include "records/RecordIO.h"
#include "registers/ClearedLines.h"
#include "registers/ui/ClearedLinesWindow.h"
#include "store/Store.h"
#include "support/Screenshot.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace txntest;

namespace {

// The number must differ from the accounts the base fixture already holds (1, 11 and 12 appear in
// the expected list), because rowOf answers the first match.
constexpr int16_t kCardAccount = 13;

// Each test starts from one card account and four lines on bank account 1. Lines are written
// through the fixture's own editing connection and checked through a fresh one, so an expectation
// never rests on what the model under test merely holds in memory.
class ClearedLinesTest : public CritTest {
protected:
    void SetUp() override {
        CritTest::SetUp();
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr card = c.insert(QStringLiteral("accounts"));
        card->setValue(u"recNum", kCardAccount);
        card->setValue(u"type", 6);
        card->setValue(u"name", QStringLiteral("Visa"));
        // Saved before any model is built, so that the card account is there when a model reads
        // its account list.
        ASSERT_TRUE(c.save());
        // The account list is filtered by the current user and is empty when there is none, so
        // every test that selects an account depends on this.
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        // Bank account 1: a check, a zero-amount line, a deposit already marked, a reconciled check.
        payment = line(DateType(2, 12, 113), -10000, 0, "101");
        zero = line(DateType(3, 12, 113), 0, 0, "102");
        deposit = line(DateType(4, 12, 113), 25000, kClearedMarked, "");
        // Stored last but dated before the others: the tests expect it in row 0 of the credits,
        // which shows that the order comes from the date and not from the record number.
        reconciled = line(DateType(1, 12, 113), -4000, kClearedReconciled, "100");
    }
    void TearDown() override {
        // The user manager is a shared instance that outlives the test, so the user is taken out
        // again to keep it from leaking into the next one.
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        CritTest::TearDown();
    }

    // Stores a two-line transaction with the bank line in the state; answers the bank line's number.
    uint32_t line(DateType date, int64_t cents, uint8_t state, const char* number, int16_t accnt = 1) {
        std::vector<uint32_t> numbers;
        // The second line posts the opposite amount to account 5, so the transaction sums to zero:
        // -10000 on the bank account goes with 10000 there. The bank line is given first, which is
        // why its number is numbers[0].
        put(3, date, {{accnt, cents, 1, 0, 0, QString::fromLatin1(number)}, {5, -cents}}, &numbers);
        // A state other than 0 takes a second transaction that reads the line just stored, changes
        // only the state and writes it back under the same number. The checks are EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        if (state) {
            EXPECT_TRUE(store::BeginTransaction(*edit));
            Target t;
            EXPECT_TRUE(TargetForRecNum(*edit, numbers[0], t, true));
            t.cleared = state;
            EXPECT_EQ(TargWrite(*edit, numbers[0], t, false), numbers[0]);
            EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());
        }
        return numbers[0];
    }

    // The line's state as a connection of its own reads it from the file.
    int storedState(uint32_t recNum) {
        auto fresh = freshConnection();
        Target t;
        EXPECT_TRUE(TargetForRecNum(*fresh, recNum, t, true));
        return t.cleared;
    }

    static std::vector<int> recNums(const std::vector<store::ObjectPtr>& lines) {
        std::vector<int> out;
        for (const store::ObjectPtr& l : lines)
            out.push_back(l->value(u"recNum").toInt());
        return out;
    }
    // Turns an account number into its row in the model's own order, which is what selectAccount
    // expects. An account that is not listed gives -1, and selectAccount takes that as nothing
    // selected.
    static int rowOf(const ClearedLinesModel& m, int recNum) {
        for (size_t i = 0; i < m.accounts().size(); ++i)
            if (m.accounts()[i]->value(u"recNum").toInt() == recNum)
                return int(i);
        return -1;
    }
    static store::ObjectPtr find(const std::vector<store::ObjectPtr>& lines, uint32_t recNum) {
        for (const store::ObjectPtr& l : lines)
            if (uint32_t(l->value(u"recNum").toInt()) == recNum)
                return l;
        return nullptr;
    }

    uint32_t payment = 0, zero = 0, deposit = 0, reconciled = 0;
    // Declared before scopedAlerts, which takes its address: members are destroyed in reverse
    // order, so the scope ends while the presenter still exists.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
};

TEST_F(ClearedLinesTest, ListsBankAndCardAccountsAndSplitsLinesAtZero) {
    ClearedLinesModel m(doc->store());
    std::vector<int> accounts;
    for (const store::ObjectPtr& a : m.accounts())
        accounts.push_back(a->value(u"recNum").toInt());
    // Sorted because the test fixes which accounts are listed, not their order.
    std::sort(accounts.begin(), accounts.end());
    EXPECT_EQ(accounts, (std::vector<int>{1, 11, 12, kCardAccount}));

    // Nothing selected: both tables are empty.
    EXPECT_TRUE(m.credits().empty());
    EXPECT_TRUE(m.debits().empty());

    m.selectAccount(rowOf(m, 1));
    // A zero amount sits with the credits, in date order with them.
    EXPECT_EQ(recNums(m.credits()), (std::vector<int>{int(reconciled), int(payment), int(zero)}));
    // The sign decides the side: -4000, -10000 and 0 are credits, 25000 is a debit.
    EXPECT_EQ(recNums(m.debits()), (std::vector<int>{int(deposit)}));

    // The table models read through m and follow its selection, so the same two objects serve for
    // the whole test; the credits table has no rows once the account is deselected below.
    ClearedLinesTableModel credits(m, ClearedLinesTableModel::Side::Credits);
    ClearedLinesTableModel debits(m, ClearedLinesTableModel::Side::Debits);
    const auto check = [](const ClearedLinesTableModel& t, int row) {
        return t.data(t.index(row, ClearedLinesTableModel::ClearedColumn), Qt::CheckStateRole).toInt();
    };
    const auto checkable = [](const ClearedLinesTableModel& t, int row) {
        return bool(t.flags(t.index(row, ClearedLinesTableModel::ClearedColumn)) & Qt::ItemIsUserCheckable);
    };
    // A reconciled line shows ticked and cannot be ticked off.
    EXPECT_EQ(check(credits, 0), Qt::Checked);
    EXPECT_FALSE(checkable(credits, 0));
    EXPECT_EQ(check(credits, 1), Qt::Unchecked);
    EXPECT_TRUE(checkable(credits, 1));
    EXPECT_EQ(check(debits, 0), Qt::Checked);
    EXPECT_TRUE(checkable(debits, 0));
    EXPECT_EQ(
        credits.data(credits.index(1, ClearedLinesTableModel::AmountColumn), Qt::DisplayRole).toString(),
        Money2NSString(Money(-10000), 0));
    EXPECT_EQ(
        credits.data(credits.index(1, ClearedLinesTableModel::NumberColumn), Qt::DisplayRole).toString(),
        "101");

    m.selectAccount(-1);
    EXPECT_TRUE(m.credits().empty());
    EXPECT_EQ(credits.rowCount(), 0);
}

TEST_F(ClearedLinesTest, OnlyAccountsTheUserMaySeeAreListed) {
    // Must come before the model is built, since the accounts are read without any further call.
    UsersMgr::sharedInstance().setCurrentUser(nullptr); // no one logged in: every account is refused
    ClearedLinesModel m(doc->store());
    EXPECT_TRUE(m.accounts().empty());
}

TEST_F(ClearedLinesTest, TicksAreStoredAtOnceAndReconciledLinesStayReconciled) {
    ClearedLinesModel m(doc->store());
    m.selectAccount(rowOf(m, 1));
    ClearedLinesTableModel credits(m, ClearedLinesTableModel::Side::Credits);
    const QModelIndex box = credits.index(1, ClearedLinesTableModel::ClearedColumn);
    // Row 1 is the payment because the earlier dated reconciled line takes row 0. The test stops
    // here if that changes, as the ticks below would hit another line.
    ASSERT_EQ(uint32_t(credits.lineAt(1)->value(u"recNum").toInt()), payment);

    EXPECT_TRUE(credits.setData(box, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(storedState(payment), kClearedMarked);
    // Nothing may stay pending after a tick, or a later save would carry it along.
    EXPECT_FALSE(m.moc().hasChanges());
    EXPECT_TRUE(credits.setData(box, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(storedState(payment), kClearedNot);

    struct Case {
        const char* what;
        bool ticked;
    };
    // Both directions are refused. Ticking matters too: if it were accepted, the line would drop
    // from reconciled to merely marked.
    for (const Case c : {Case{"ticked", true}, Case{"cleared", false}}) {
        EXPECT_EQ(m.setCleared(find(m.credits(), reconciled), c.ticked), ClearedLinesModel::Tick::ReadOnly)
            << c.what;
        EXPECT_EQ(storedState(reconciled), kClearedReconciled) << c.what;
    }
    // The same rule reached through the table, where a refusal comes back as false.
    EXPECT_FALSE(credits.setData(credits.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(storedState(reconciled), kClearedReconciled);
}

TEST_F(ClearedLinesTest, ALineRecordedElsewhereAppearsAfterThatSave) {
    ClearedLinesModel m(doc->store());
    m.selectAccount(rowOf(m, 1));
    // Created after the account is selected, so that only resets caused by later saves are
    // counted.
    QSignalSpy reset(&m, &ClearedLinesModel::linesReset);
    const uint32_t added = line(DateType(10, 12, 113), -777, 0, "103");
    EXPECT_GE(reset.count(), 1);
    ASSERT_TRUE(find(m.credits(), added));
    // The three credits from the set-up plus the new one; -777 is negative, so it lands on this
    // side.
    EXPECT_EQ(m.credits().size(), 4u);
    // The selected account stays selected through the merge.
    EXPECT_EQ(m.selectedRow(), rowOf(m, 1));

    // A mark made in another window is merged too.
    ASSERT_TRUE(store::BeginTransaction(*edit));
    Target t;
    ASSERT_TRUE(TargetForRecNum(*edit, added, t, true));
    t.cleared = kClearedMarked;
    ASSERT_EQ(TargWrite(*edit, added, t, false), added);
    ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());
    // The line is looked up again rather than kept from before, since a merge may have reloaded
    // the list.
    EXPECT_EQ(ClearedLinesModel::clearedState(*find(m.credits(), added)), kClearedMarked);

    // The window's own save is not merged back into it (no second reload).
    const int before = int(reset.count());
    EXPECT_EQ(m.setCleared(find(m.credits(), payment), true), ClearedLinesModel::Tick::Stored);
    EXPECT_EQ(int(reset.count()), before);
}

TEST_F(ClearedLinesTest, AFailedSaveIsShownAndTheLineShowsWhatIsStored) {
    ClearedLinesModel m(doc->store());
    m.selectAccount(rowOf(m, 1));
    // Replaces the real save with one that always fails and leaves the error unset.
    m.setSaver([](store::Context&, store::Error*) { return false; });
    QSignalSpy failed(&m, &ClearedLinesModel::saveFailed);
    ClearedLinesTableModel credits(m, ClearedLinesTableModel::Side::Credits);
    QSignalSpy changed(&credits, &QAbstractItemModel::dataChanged);

    EXPECT_FALSE(credits.setData(credits.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(changed.count(), 1); // the row is drawn again
    EXPECT_EQ(credits.data(credits.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The refused tick is rolled back in memory as well; left pending, it would be written by the
    // next save that succeeds.
    EXPECT_FALSE(m.moc().hasChanges());
    EXPECT_EQ(storedState(payment), kClearedNot);
}

// ---- The window

class ClearedLinesWindowTest : public ClearedLinesTest {
protected:
    void TearDown() override {
        if (window)
            window->close();
        // No event loop runs at this point, so deferred deletions are delivered by hand. This has
        // to happen before the base class tears down the document the window works on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearedLinesTest::TearDown();
    }

    // Clicks the cleared box of a row.
    static void clickBox(QTableView* view, int row) {
        const QModelIndex index = view->model()->index(row, ClearedLinesTableModel::ClearedColumn);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    }

    ClearedLinesWindowController* window = nullptr;
};

TEST_F(ClearedLinesWindowTest, TickingABoxWithTheMouseStoresTheLine) {
    window = ClearedLinesWindowController::showReconcileWindow(doc.get());
    ASSERT_TRUE(window);
    // Opening it again brings the same window forward.
    EXPECT_EQ(ClearedLinesWindowController::showReconcileWindow(doc.get()), window);
    // The click positions come from the laid-out views, so the window must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->widget()));

    window->accountsView()->selectRow(rowOf(window->model(), 1));
    ASSERT_EQ(window->creditsView()->model()->rowCount(), 3);
    clickBox(window->creditsView(), 1);
    EXPECT_EQ(storedState(payment), kClearedMarked);
    // The deposit starts out marked, so one click takes the mark off.
    clickBox(window->debitsView(), 0);
    EXPECT_EQ(storedState(deposit), kClearedNot);
    // The reconciled line's box does not move.
    clickBox(window->creditsView(), 0);
    EXPECT_EQ(storedState(reconciled), kClearedReconciled);

    // A failed save is shown in an alert.
    window->model().setSaver([](store::Context&, store::Error*) { return false; });
    clickBox(window->creditsView(), 2);
    // The alert may arrive through the event loop, so the test waits up to 60000 ms and goes on as
    // soon as one is recorded.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !alerts.shown.isEmpty(); }, 60000));
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(storedState(zero), kClearedNot);
}

TEST_F(ClearedLinesWindowTest, Screenshot) {
    window = ClearedLinesWindowController::showReconcileWindow(doc.get());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->widget()));
    window->accountsView()->selectRow(rowOf(window->model(), 1));
    clickBox(window->creditsView(), 1);
    window->creditsView()->resizeColumnsToContents();
    window->debitsView()->resizeColumnsToContents();
    // Runs the event loop briefly so that the tick and the new column widths are painted before
    // the picture is taken.
    QTest::qWait(20);
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    // Without the environment variable the picture goes to the temporary folder.
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/cleared_lines.png");
    ASSERT_TRUE(testsupport::SaveScreenshot(window->widget(), {}, path, true)) << path.toStdString();
}

} // namespace
