// Upkeep of the preferences: deleted accounts, purging, the sales-tax menu entry, start-up choices.

#include "PrefsTestSupport.h"

#include "core/base/RunLoop.h"
#include "prefs/PrefUpkeep.h"

#include <vector>

namespace {
// Runs the upkeep functions against the live preference object, which the base fixture replaces
// with a fresh one before each test. The tests fill it through PrefGetPref, call one function and
// look at what it leaves behind: cleared account numbers, entries handed to a marking callback, a
// menu title, start-up switches or a count of callbacks. Two results also depend on state outside
// that object: an open modal session and the queue of pending actions.
class PrefUpkeepTest : public PrefsTestBase {};

// Keeps the title it is given so that a test can read it back. The tag starts as the one the
// manager accepts; a test changes it to see the item refused.
struct FakeItem : PrefValidatedItem {
    int itemTag = CanadaMenuManager::kMenuTag;
    QString title;
    int tag() const override { return itemTag; }
    bool canTakeTitle() const override { return true; }
    void setTitle(const QString& t) override { title = t; }
};
} // namespace

TEST_F(PrefUpkeepTest, DeletingAnAccountClearsEveryPreferenceThatNamesIt) {
    Prefs& p = *PrefGetPref();
    p.setCheckingAccnt(12);
    p.setBillCheckAccnt(12);
    p.setInvoiceAccnt(12);
    p.setPayrollAccnt(12);
    p.setCcardAccnt(13);
    p.setPrWage(3, 12);
    p.setPrTax(7, 12);
    p.setPrWH(0, 13);

    // Account 12 sits in named fields and in payroll entries, while 13 marks the entries that have
    // to survive. prTax(7) and prTax7() are both read afterwards because they are two ways to the
    // same entry.
    PrefAccntDeleted(12);
    EXPECT_EQ(p.checkingAccnt(), 0);
    EXPECT_EQ(p.billCheckAccnt(), 0);
    EXPECT_EQ(p.invoiceAccnt(), 0);
    EXPECT_EQ(p.payrollAccnt(), 0);
    EXPECT_EQ(p.prWage()[3], 0);
    EXPECT_EQ(p.prTax(7), 0);
    EXPECT_EQ(p.prTax7(), 0);
    EXPECT_EQ(p.prWH0(), 13);
    EXPECT_EQ(p.ccardAccnt(), 13);
    EXPECT_EQ(p.prWH(0), 13);

    PrefAccntDeleted(0); // no account: the empty entries stay empty, the others untouched
    EXPECT_EQ(p.ccardAccnt(), 13);
}

TEST_F(PrefUpkeepTest, APurgeKeepsTheEntriesThePreferencesName) {
    Prefs& p = *PrefGetPref();
    p.setPrWage(0, 21);
    p.setPrTax(9, 22);
    p.setDefaultTaxItem(5);
    p.setDefaultShipMeth(3);
    std::vector<std::pair<PrefListKind, int16_t>> marked;
    EXPECT_EQ(PrefMarkUsedListItems([&](PrefListKind list, int16_t rec) {
                  marked.emplace_back(list, rec);
                  return 1;
              }),
              1);
    // The payroll accounts come first, then the item, then the shipping method. Tax entries start
    // at place 20, so prTax(9) is mark 29 and the item follows as mark 30. Two accounts were set,
    // yet their places do not move up: unset entries are passed to the callback too.
    ASSERT_EQ(marked.size(), 32u);
    EXPECT_EQ(marked[0], std::make_pair(PrefListKind::Accounts, int16_t(21)));
    EXPECT_EQ(marked[29], std::make_pair(PrefListKind::Accounts, int16_t(22)));
    EXPECT_EQ(marked[30], std::make_pair(PrefListKind::Items, int16_t(5)));
    EXPECT_EQ(marked[31], std::make_pair(PrefListKind::ShipMethods, int16_t(3)));

    // A marking that answers 0 stops the walk.
    int calls = 0;
    // The first call makes calls 1 and answers 1, the second makes it 2 and answers 0, so the walk
    // ends after two marks and hands that 0 back.
    EXPECT_EQ(PrefMarkUsedListItems([&](PrefListKind, int16_t) { return ++calls < 2 ? 1 : 0; }), 0);
    EXPECT_EQ(calls, 2);
}

TEST_F(PrefUpkeepTest, TheSalesTaxEntryFollowsTheCountryAndModalRuns) {
    FakeItem item;
    PrefGetPref()->setCountry(2);
    EXPECT_TRUE(CanadaMenuManager::validateUserInterfaceItem(item));
    EXPECT_EQ(item.title, CanadaMenuManager::titleForCountry(2));
    PrefGetPref()->setCountry(0);
    CanadaMenuManager::validateUserInterfaceItem(item);
    EXPECT_EQ(item.title, CanadaMenuManager::titleForCountry(0));
    EXPECT_NE(CanadaMenuManager::titleForCountry(0), CanadaMenuManager::titleForCountry(2));
    EXPECT_FALSE(CanadaMenuManager::titleForCountry(0).isEmpty());
    {
        // The session lasts as long as this block. It has to be over before the next check, or the
        // refusal there could not be put down to the tag.
        RunLoop::ModalSession modal;
        EXPECT_FALSE(CanadaMenuManager::validateUserInterfaceItem(item));
    }
    item.itemTag = 141;
    EXPECT_FALSE(CanadaMenuManager::validateUserInterfaceItem(item));
}

TEST_F(PrefUpkeepTest, StartUpChoicesComeBackOnALaterTurn) {
    Prefs& p = *PrefGetPref();
    p.setRemindOnStart(true);
    p.setPutStandingOnStart(true);
    PrefsSuspendStartupChoices();
    EXPECT_FALSE(p.remindOnStart());
    EXPECT_FALSE(p.putStandingOnStart());
    // The switches went off at once, but turning them on again waits in the queue, so nothing
    // comes back until the pending actions are run.
    TFAction::processAllPending();
    EXPECT_TRUE(p.remindOnStart());
    EXPECT_TRUE(p.putStandingOnStart());
}

TEST_F(PrefUpkeepTest, SortingEmployeesByLastNameRemergesTheirNames) {
    int remerged = 0;
    PrefsInstallUpkeepObservers([&] { ++remerged; });
    PrefGetPref()->setSortEmpByLastName(true);
    // A change to another key must not call the callback; the count of 1 comes from the sort
    // switch alone.
    PrefGetPref()->setFiscalBegin(3);
    EXPECT_EQ(remerged, 1);
}
