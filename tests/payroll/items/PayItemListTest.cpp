// The payroll items list in a company made by the program: its look-ups in list order, the deletion
// checks and their warnings, the state list after a state's last item goes, pairs made active together,
// merging (the employees, the template, the posted lines with their accounts, the year-to-date lists, the
// closed period) and the codes given to imported items; verify's year-to-date comparison over the file.

#include "payroll/items/PayItemList.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListMerge.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "maintenance/Verify.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemYTD.h"
#include "payroll/tax/TaxTable.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "purchases/PurchaseForm.h"
#include "support/ProgramCompany.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "users/UsersMgr.h"

#include <QProcess>

namespace {

// Takes the sign off first, so the division and the remainder work on a positive number:
// Money(-2550) becomes a negative balance of 25 whole units and 50 hundredths. Zero counts as
// positive.
BalType Money(int64_t cents) {
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t((cents < 0 ? -cents : cents) / 100),
                     unsigned((cents < 0 ? -cents : cents) % 100));
}

// The helpers write through the program's own lists and transaction engine, and the checks then
// read back in two ways: from the loaded lists and preferences, and from the company file through
// a new connection or the sqlite3 command. A test that looks at both notices a change that reached
// only one of them.
class PayItemListTest : public programtest::ProgramCompanyBase {
protected:
    // The paychecks are dated in 2026, whatever the day the tests run on.
    programtest::ClockFrom clock{programtest::booksYearNow()};

    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the lines below would run on a company that was not made.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(gpPayItemList()) << "the program's start-up makes the payroll items list";
        // The year-to-date references and the employee template live in the preferences, not in
        // the list, so they are emptied here. Tests such as the merge fill the template by index
        // and count on the other entries being blank.
        PrefGetPref()->YTDRefs().fill({});
        PrefGetPref()->empTemplate() = TFPEmpType();
    }
    // Filled by position in the tests, so the order of the fields matters: {"Dues", 4, 0, 0,
    // false, 0, account} gives kind 4, no special code, no state, the company part, no expense
    // account and a liability account. A field added in the middle would shift the values of
    // existing calls without an error.
    struct ItemSetup {
        const char* name;
        int16_t kind;
        int16_t special = 0;
        int16_t state = 0;
        bool employeePart = false;
        int16_t expense = 0;
        int16_t liability = 0;
    };
    // One switch, employeePart, sets three flags that have to agree: an employee part is paid by
    // the employee and not by the company, and the other way round. A state other than 0 also
    // marks the item as a state item. The result is the new record's number, which the tests
    // expect to be above 0.
    int16_t addItem(const ItemSetup& s) {
        PayItemType p;
        p.name = QString::fromLatin1(s.name);
        p.payItemType = s.kind;
        p.special = s.special;
        p.state = s.state;
        p.isStateRec = s.state != 0;
        p.isEmployeeRec = s.employeePart;
        p.paidByEmployee = s.employeePart;
        p.paidByCompany = !s.employeePart;
        p.expenseAccount = s.expense;
        p.liabilityAccount = s.liability;
        return write(gpPayItemList(), 0, p);
    }
    int16_t addEmployee(const char* name) {
        Name n(kNameEmployee);
        n.name = QString::fromLatin1(name);
        return write(gpNameList(), 0, n);
    }
    // The account's balance as the company file holds it.
    static BalType balance(int16_t account) {
        Accnt a;
        auto fresh = EdListCurrentStore()->newEditConnection();
        EXPECT_TRUE(fresh->readRecord(*gpAccntList(), account, a));
        // An account without an ending balance record gives a default balance instead of following
        // a null pointer.
        return a.endingBal ? a.endingBal->bal() : BalType();
    }
    store::TFCoreDataAccess& connection() { return TFCompanyFileDoc::currentCompanyDoc()->connection(); }
    // A separate process reads the file, so it sees only what has been committed. The sqlite3
    // command must be on the path; if it can't start, the wait fails and so does the test. Several
    // rows come back separated by line breaks, with the last break trimmed. An error in the query
    // goes to the error output, which isn't read, and so shows as missing rows.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Asks the list whether the item may go, the way Delete in the list window does; the warning shown.
    int32_t refusal(int16_t item) {
        // Emptied first so that the count below belongs to this one question.
        alerts.shown.clear();
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        // The connection travels as an integer in the last argument, because proc has one general
        // signature for its requests. It must outlive the call, which the local unique_ptr
        // ensures.
        const bool may = gpPayItemList()->proc(0, kEdProcCanDelete, item, 0, intptr_t(c.get())) != 0;
        if (may)
            return 0;
        // Three kinds of answer are kept apart: 0 for an item that may go, the warning's own
        // number for a known refusal, and a negative value for a refusal that doesn't fit. -1
        // means that not exactly one alert was shown, -2 that its text is none of the four
        // warnings.
        if (alerts.shown.size() != 1)
            return -1;
        // A warning's text may stand in the alert's message or in its informative text, so both
        // are compared. A new refusal reason needs its number added here, or it comes out as -2.
        for (int32_t k : {2, 22, 23, 24})
            if (alerts.shown[0].message == GetIndNSString(kPayrollWarnings, uint16_t(k)) ||
                alerts.shown[0].informativeText == GetIndNSString(kPayrollWarnings, uint16_t(k)))
                return k;
        return -2;
    }
    // Does the deletion for real, where refusal only asks. The result is taken before the event
    // loop turns, so the caller can look at the lists and the file straight afterwards.
    bool remove(int16_t item) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        const bool done = EdListDoDelete(gpPayItemList(), 0, item, false, false, nullptr, c.get(), nullptr);
        programtest::turn();
        return done;
    }
    // The first item is the one that disappears and the second is the one kept; swapping them
    // still compiles, since both are plain record numbers.
    bool merge(int16_t from, int16_t into) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        const bool done = EdListDoMerge(c.get(), gpPayItemList(), 0, from, into, 0, nullptr);
        programtest::turn();
        return done;
    }
    // A paycheck dated 6/15/2026: wages on the wage item, a deduction on the deduction item, net from the
    // bank account.
    uint32_t paycheck(int16_t employee, int16_t bank, int16_t expense, int16_t liability, int16_t wage,
                      int16_t deduction, int64_t wages, int64_t deducted) {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        // Old and new view are set alike. 20 is the view the check form reports when a stored
        // paycheck is opened.
        e->view = e->oldView = 20;
        TransType& t = *e->newT;
        // Day, month, then the year counted from 1900: 126 is 2026. The closed period test relies
        // on this date lying before its closing date of 6/30/2026.
        t.date = DateType(15, 6, 126);
        EXPECT_TRUE(t.SetTotTargets(2));
        t.targs[0].accnt = bank;
        // The net pay leaves the bank as a negative amount, and the three lines add up to zero.
        // With wages of 100000 and a deduction of 2500 they are -97500, 100000 and -2500.
        t.targs[0].amount = Money(-(wages - deducted));
        t.targs[0].name = employee;
        t.targs[1].accnt = expense;
        t.targs[1].amount = Money(wages);
        t.targs[1].payItem = wage;
        t.targs[2].accnt = liability;
        t.targs[2].amount = Money(-deducted);
        t.targs[2].payItem = deduction;
        t.numAccntTargs = 2;
        EXPECT_TRUE(store::BeginTransaction(*c));
        // A master number above 0 means that the paycheck was recorded. The same test decides how
        // the store transaction ends and whether the caller gets the number or 0.
        const int32_t master = RecordTrans(*c, *e, false);
        EXPECT_TRUE(TransEndStoreTransaction(*c, master > 0));
        programtest::turn();
        return master > 0 ? uint32_t(master) : 0;
    }
};

TEST_F(PayItemListTest, LookUpsGoInListOrder) {
    // An empty list has no special item; codes outside 1-11 are never looked for.
    EXPECT_EQ(FindSpecialPayItem(5), 0);
    const int16_t liability = addAccount("Payroll Liabilities", 7);
    // The names start with A and B to put the company part before the employee part, so a look-up
    // that took the first SDI item of the state would give the wrong answer for the employee part.
    const int16_t sdiCompany = addItem({"A State 7 SDI company", 8, 0, 7, false});
    const int16_t sdiEmployee = addItem({"B State 7 SDI employee", 8, 0, 7, true, 0, liability});
    const int16_t withholding = addItem({"Federal Withholding", 6, 5});
    const int16_t sick = addItem({"Sick Hourly", 1, 10});
    const int16_t zeta = addItem({"Zeta Hourly", 1});
    const int16_t alpha = addItem({"Alpha Hourly", 1});
    // Built by hand because ItemSetup has no field for the locality.
    PayItemType local;
    local.name = QStringLiteral("City Tax");
    local.payItemType = 10;
    local.locality = 74;
    const int16_t city = write(gpPayItemList(), 0, local);
    ASSERT_TRUE(sdiCompany > 0 && sdiEmployee > 0 && withholding > 0 && sick > 0 && zeta > 0 && alpha > 0 &&
                city > 0);

    // 0 and 12 are the values just outside the range of special codes at either end.
    EXPECT_EQ(FindSpecialPayItem(0), 0);
    EXPECT_EQ(FindSpecialPayItem(12), 0);
    EXPECT_EQ(FindSpecialPayItem(5), withholding);
    // The last argument chooses the part: 2 finds the employee's, 1 the company's, and 3 accepts
    // either and so stops at the first in list order, here the company's.
    EXPECT_EQ(FindStatePayItem(8, 7, 2), sdiEmployee) << "the company part comes first in list order";
    EXPECT_EQ(FindStatePayItem(8, 7, 1), sdiCompany);
    EXPECT_EQ(FindStatePayItem(8, 7, 3), sdiCompany);
    EXPECT_EQ(FindStatePayItem(8, 15, 3), 0);
    EXPECT_EQ(FindStatePayItemForTaxes(8, 7, 2), sdiEmployee);
    // The number counts the matching items from 1. In name order the hourly items are Alpha, Sick
    // and Zeta; with Sick passed over because of its special code, 1 gives Alpha, 2 gives Zeta,
    // and 3 runs off the end and gives 0.
    EXPECT_EQ(FindHourlyPayItem(1), alpha) << "by name, the sick item left out";
    EXPECT_EQ(FindHourlyPayItem(2), zeta);
    EXPECT_EQ(FindHourlyPayItem(3), 0);
    // The name is found although its capitals differ.
    EXPECT_EQ(FindPayItemName(QStringLiteral("zeta hourly")), zeta);
    EXPECT_EQ(FindLocalityPayItem(74), city);
    // The answer is the item's kind, here 8, and not a record number as in the look-ups above.
    EXPECT_EQ(FindPayItem(sdiEmployee), 8);
    EXPECT_EQ(FindW2Tracking(sdiEmployee), 0);
    EXPECT_EQ(FindLiabilityAccount(sdiEmployee), liability);
    EXPECT_EQ(FindLiabilityAccount(0), 0);
    EXPECT_TRUE(PayItemIsSick(nullptr, sick));
    EXPECT_FALSE(PayItemIsVacation(nullptr, sick));
    // The first hourly item in list order is the third (the SDI items are kind 8 and sort after).
    EXPECT_EQ(FindFirstPayItem(nullptr, 1, 3, 3, 3), 1);
    // The program's start-up gave the lower areas their answers.
    ASSERT_TRUE(tEditCommandHooks().payrollLiabilityAccount && PurchPayrollHooks().findLiabilityAccount);
    // Transactions and purchases reach payroll through hooks; both must give the same account as
    // FindLiabilityAccount does when called directly.
    EXPECT_EQ(tEditCommandHooks().payrollLiabilityAccount(sdiEmployee), liability);
    EXPECT_EQ(PurchPayrollHooks().findLiabilityAccount(sdiEmployee), liability);
    EXPECT_TRUE(maintenance::verifyServices().compareYTDEmpBal);
    EXPECT_TRUE(NameHooks().hasPayChecksAnyYear);
    PayItemType read;
    EXPECT_TRUE(TFPReadPayItem(nullptr, city, read));
    EXPECT_EQ(read.locality, 74);
    // No item has the number 99, and that shows as a false result.
    EXPECT_FALSE(TFPReadPayItem(nullptr, 99, read));
}

TEST_F(PayItemListTest, DeletionIsRefusedWhileSomethingUsesTheItem) {
    const int16_t bank = addAccount("Checking", 0);
    const int16_t expense = addAccount("Payroll Expenses", 13);
    const int16_t liability = addAccount("Payroll Liabilities", 7);
    const int16_t social = addItem({"Social Security Company", 6, 2});
    const int16_t wage = addItem({"Hourly Wage", 1});
    const int16_t dues = addItem({"Union Dues", 4});
    const int16_t health = addItem({"Health", 4});
    const int16_t robin = addEmployee("Robin Park");
    TFPEmpType payroll;
    // The count and the entry go together: the entry is written at index 0 and the count of 1
    // makes it part of the record.
    payroll.numHourlyPayItems = 1;
    payroll.hourlyPayItems[0].payItem = wage;
    ASSERT_TRUE(TFPWriteEmpData(connection(), &payroll, robin));
    PrefGetPref()->empTemplate().numCustomPayItems = 1;
    PrefGetPref()->empTemplate().customPayItems[0].payItem = health;

    // Refused although no employee, template or paycheck names the item, so this refusal comes
    // from the item itself.
    EXPECT_EQ(refusal(social), 2);
    EXPECT_EQ(refusal(wage), 22) << "an employee's standing item";
    EXPECT_EQ(refusal(health), 24) << "named only in the template";
    // Asked before and after the paycheck, so that the posted line is the only thing that can have
    // changed the answer from 0 to 23.
    EXPECT_EQ(refusal(dues), 0);
    ASSERT_GT(paycheck(robin, bank, expense, liability, wage, dues, 100000, 2500), 0u);
    EXPECT_EQ(refusal(dues), 23) << "a posted line";

    // Both the count and the entry are cleared, which leaves no trace of the item in the template.
    PrefGetPref()->empTemplate().numCustomPayItems = 0;
    PrefGetPref()->empTemplate().customPayItems[0].payItem = 0;
    EXPECT_TRUE(remove(health)) << "nothing uses it any more";
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZPAYITEMS WHERE ZNAME = 'Health';")),
              QStringLiteral("0"));
    alerts.shown.clear();
}

// Time data that names a payroll item keeps it; item 0 is reported and read as the search key.
TEST_F(PayItemListTest, TimeDataKeepsItsItemAndItemZeroIsReported) {
    const int16_t wage = addItem({"Hourly Wage", 1});
    const int16_t robin = addEmployee("Robin Park");
    FTimeActivityFType a;
    a.employee = robin;
    a.pItem = wage;
    a.duration = QntyCreate(kBalPositive, 3, 0, false);
    a.date = DateType(10, 6, 126);
    ASSERT_GT(FTimeActWrite(connection(), 0, a), 0);
    alerts.shown.clear();
    EXPECT_FALSE(remove(wage));
    EXPECT_FALSE(alerts.shown.isEmpty()) << "the time data's warning";
    // A refused deletion must leave the item in the loaded list.
    EXPECT_NE(gpPayItemList()->Entry(wage), nullptr);
    alerts.shown.clear();
    // The two look-ups answer item 0 differently. FindPayItem returns a kind, and 0 is itself a
    // kind in use, so it needs -1 to say that there is none; FindW2Tracking returns 0.
    EXPECT_EQ(FindPayItem(0), -1);
    EXPECT_EQ(FindW2Tracking(0), 0);
    EXPECT_EQ(alerts.shown.size(), 2) << "two internal errors, both continued";
    alerts.shown.clear();
}

TEST_F(PayItemListTest, AStatesLastItemTakesItOffTheStateList) {
    const int16_t sui = addItem({"State 7 SUI", 9, 0, 7});
    const int16_t sui15 = addItem({"State 15 SUI", 9, 0, 15});
    const int16_t swh15 = addItem({"State 15 Withholding", 7, 0, 15});
    ASSERT_TRUE(sui > 0 && sui15 > 0 && swh15 > 0);
    // A reference into the preferences, so the checks below see the changes a deletion makes
    // without fetching the list again.
    auto& states = PrefGetPref()->stateInfo();
    states = {};
    states[0].state = 15;
    states[1].state = 7;
    states[2].state = 3;
    // The count is kept apart from the entries and has to be set to match them.
    PrefGetPref()->setNumStateInfo(3);
    // State 15 has two items, so removing the first of them must leave its entry alone.
    ASSERT_TRUE(remove(sui15));
    EXPECT_EQ(states[0].state, 15) << "its withholding item stays";
    // State 7 has just this item. Its entry at index 1 goes, and 15, 7, 3 becomes 15, 3, 0. State
    // 3 has no items at all and still stays, because a deletion looks only at the state of the
    // item deleted.
    ASSERT_TRUE(remove(sui));
    EXPECT_EQ(states[0].state, 15);
    EXPECT_EQ(states[1].state, 3) << "the later entries move down";
    EXPECT_EQ(states[2].state, 0);
    EXPECT_EQ(PrefGetPref()->numStateInfo(), 2) << "one state fewer";
}

// Activating or deactivating one part of a pair takes its other part along, and the company file keeps
// the inactive mark.
TEST_F(PayItemListTest, ThePartsOfAPair) {
    const int16_t company = addItem({"Social Security Company", 6, 2});
    const int16_t employee = addItem({"Social Security Employee", 6, 4});
    const int16_t medicare = addItem({"Medicare Company", 6, 1});
    const int16_t sdi = addItem({"SDI", 8, 0, 7, false});
    // In name order this item comes between the two parts for state 7, so a search for the
    // employee part that ignored the state would stop here.
    const int16_t sdi15 = addItem({"SDI 15 Employee", 8, 0, 15, true});
    const int16_t sdiEmployee = addItem({"SDI Employee", 8, 0, 7, true});
    const int16_t dues = addItem({"Dues", 4});
    EXPECT_EQ(PayItemPartner(nullptr, company), employee);
    EXPECT_EQ(PayItemPartner(nullptr, employee), company);
    EXPECT_EQ(PayItemPartner(nullptr, medicare), 0) << "no Medicare employee item";
    EXPECT_EQ(PayItemPartner(nullptr, sdi), sdiEmployee) << "the same state only";
    EXPECT_EQ(PayItemPartner(nullptr, sdiEmployee), sdi);
    EXPECT_EQ(PayItemPartner(nullptr, sdi15), 0);
    EXPECT_EQ(PayItemPartner(nullptr, dues), 0);

    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    // SetItemActive writes through the caller's connection, so the caller opens the transaction
    // and commits it. Only the employee part is named; the change to the company part has to come
    // from the list.
    c->beginTransaction();
    gpPayItemList()->SetItemActive(c.get(), employee, false);
    ASSERT_TRUE(c->endTransaction(true));
    programtest::turn();
    EXPECT_TRUE(gpPayItemList()->GetElement(company)->GetIsHidden()) << "the pair goes inactive together";
    EXPECT_TRUE(gpPayItemList()->GetElement(employee)->GetIsHidden());
    EXPECT_FALSE(gpPayItemList()->GetElement(dues)->GetIsHidden());
    // Sorted by record number, which puts the company item first because it was added first.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZNAME FROM ZPAYITEMS WHERE ZHIDDEN = 1 ORDER BY ZRECNUM;")),
              QStringLiteral("Social Security Company\nSocial Security Employee"))
        << "the file keeps the mark";
}

// Merging the merged deduction into the kept one moves the employees' entries, the template's, the posted
// lines with their liability account and balance, and the year-to-date figures, in one store transaction.
TEST_F(PayItemListTest, AMergeMovesEverythingToTheKeptItem) {
    const int16_t bank = addAccount("Checking", 0);
    const int16_t expense = addAccount("Payroll Expenses", 13);
    const int16_t oldLiability = addAccount("Dues Payable", 7);
    const int16_t newLiability = addAccount("Union Payable", 7);
    const int16_t wage = addItem({"Hourly Wage", 1, 0, 0, false, expense});
    const int16_t spare = addItem({"Hourly Spare", 1, 0, 0, false, expense});
    const int16_t merged = addItem({"Dues", 4, 0, 0, false, 0, oldLiability});
    const int16_t kept = addItem({"Union Dues", 4, 0, 0, false, 0, newLiability});
    const int16_t robin = addEmployee("Robin Park");
    TFPEmpType payroll;
    payroll.numCustomPayItems = 1;
    // The three values are the item, its amount and its limit.
    payroll.customPayItems[0] = {merged, Money(-2500), Money(0)};
    ASSERT_TRUE(TFPWriteEmpData(connection(), &payroll, robin));
    TFPEmpType& tmpl = PrefGetPref()->empTemplate();
    tmpl.numHourlyPayItems = 2;
    // The kept wage has neither rate nor limit while the spare one has 15.00 and 400.00, which
    // sets up the template merge further down.
    tmpl.hourlyPayItems[0] = {wage, Money(0), Money(0)};
    tmpl.hourlyPayItems[1] = {spare, Money(1500), Money(40000)};
    const uint32_t check = paycheck(robin, bank, expense, oldLiability, wage, merged, 100000, 2500);
    ASSERT_GT(check, 0u);

    ASSERT_TRUE(merge(merged, kept));
    // Leaving out the wage item and item 0 reduces the paycheck to its deduction line. That line
    // holds its account by primary key and not by record number, so the expected key is looked up
    // from the record number first.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZPAYITEM || ' ' || ZACCNTMO FROM ZTARGS WHERE ZMASTERMO = "
                                    "(SELECT Z_PK FROM ZMASTERS WHERE ZRECNUM = %1) AND ZPAYITEM <> %2 "
                                    "AND ZPAYITEM <> 0;")
                         .arg(check)
                         .arg(wage)),
              QStringLiteral("%1 %2").arg(kept).arg(sqlite(
                  QStringLiteral("SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = %1;").arg(newLiability))));
    // The line's -25.00 moves as a whole: the new account goes from 0 to -25.00 and the old one
    // returns to 0.
    EXPECT_EQ(BalCompare(balance(newLiability), Money(-2500)), 0);
    EXPECT_EQ(BalCompare(balance(oldLiability), Money(0)), 0);
    TFPEmpType after;
    ASSERT_EQ(TFPReadEmpData(connection(), after, robin), kEmpDataFound);
    EXPECT_EQ(after.customPayItems[0].payItem, kept);
    auto ytd = GetYTDList(connection(), robin, DateType(15, 6, 126));
    ASSERT_TRUE(ytd);
    bool keptHasIt = false;
    // Two things are checked in one pass: no entry names the merged item any more, and the kept
    // one carries its -25.00.
    for (const PayItemYTD& e : ytd->items) {
        EXPECT_NE(e.payItem, merged);
        keptHasIt = keptHasIt || (e.payItem == kept && BalCompare(e.amount, Money(-2500)) == 0);
    }
    EXPECT_TRUE(keptHasIt);
    EXPECT_FALSE(TFPCompareAllYTDEmpBal(connection(), false)) << "the lists still equal the lines";

    // Hourly items in the template: the kept entry without a rate takes the merged one's.
    ASSERT_TRUE(merge(spare, wage));
    // Both entries would now name the wage item, so they become one: the count drops from 2 to 1
    // and the slot left over is cleared.
    EXPECT_EQ(tmpl.numHourlyPayItems, 1);
    EXPECT_EQ(tmpl.hourlyPayItems[0].payItem, wage);
    EXPECT_EQ(BalCompare(tmpl.hourlyPayItems[0].amount, Money(1500)), 0);
    EXPECT_EQ(BalCompare(tmpl.hourlyPayItems[0].limit, Money(40000)), 0);
    EXPECT_EQ(tmpl.hourlyPayItems[1].payItem, 0);

    // A kept item without the account (as an older file holds it): the lines stay on theirs.
    const int16_t dues = addItem({"Old Dues", 4, 0, 0, false, 0, oldLiability});
    const int16_t bare = addItem({"Bare Dues", 4, 0, 0, false, 0, 0});
    const uint32_t second = paycheck(robin, bank, expense, oldLiability, wage, dues, 100000, 1000);
    ASSERT_GT(second, 0u);
    ASSERT_TRUE(merge(dues, bare));
    // Even with no account on the kept item, a line must not lose its own.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZPAYITEM = %1 AND ZACCNTMO IS NULL;")
                         .arg(bare)),
              QStringLiteral("0"));
    // The first merge brought this balance back to 0, so -10.00 is the second paycheck's deduction
    // alone, still where it was posted.
    EXPECT_EQ(BalCompare(balance(oldLiability), Money(-1000)), 0);
    alerts.shown.clear();
}

// Two accounts merged: the payroll items of the one merged away take the other; a merge of another list
// leaves the items alone.
TEST_F(PayItemListTest, AMergeOfAccountsCarriesThePayrollItems) {
    const int16_t old = addAccount("Dues Payable", 7);
    const int16_t kept = addAccount("Union Payable", 7);
    const int16_t dues = addItem({"Dues", 4, 0, 0, false, 0, old});
    const int16_t other = addItem({"Other", 4, 0, 0, false, 0, kept});
    alerts.answer(2); // the accounts merge warning: Merge
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    ASSERT_TRUE(EdListDoMerge(c.get(), gpAccntList(), 0, old, kept, 0, nullptr));
    programtest::turn();
    // The loaded item is checked here and the stored row below, since the change has to reach
    // both.
    EXPECT_EQ(gpPayItemList()->Entry(dues)->liabilityAccount, kept);
    EXPECT_EQ(gpPayItemList()->Entry(other)->liabilityAccount, kept);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZLIABILITYACCOUNT FROM ZPAYITEMS WHERE ZRECNUM = %1;").arg(dues)),
              QString::number(kept));
    EXPECT_EQ(PayItemMergeAccount(c.get(), 0, kept), true) << "no account: nothing to do";
    alerts.shown.clear();
}

TEST_F(PayItemListTest, AMergeIntoTheClosedPeriodNeedsThePassword) {
    // Stands in for the password window: it counts the requests and turns each one down.
    struct Refusing : ClosingDatePasswordPrompter {
        int asked = 0;
        bool askClosingDatePassword(const ClosingDatePasswordRequest&,
                                    const std::function<bool(const QString&)>&) override {
            ++asked;
            return false;
        }
    } prompter;
    const int16_t bank = addAccount("Checking", 0);
    const int16_t expense = addAccount("Payroll Expenses", 13);
    const int16_t oldLiability = addAccount("Dues Payable", 7);
    const int16_t newLiability = addAccount("Union Payable", 7);
    const int16_t wage = addItem({"Hourly Wage", 1, 0, 0, false, expense});
    const int16_t merged = addItem({"Dues", 4, 0, 0, false, 0, oldLiability});
    const int16_t kept = addItem({"Union Dues", 4, 0, 0, false, 0, newLiability});
    const int16_t robin = addEmployee("Robin Park");
    ASSERT_GT(paycheck(robin, bank, expense, oldLiability, wage, merged, 100000, 2500), 0u);
    UsersMgr& users = UsersMgr::sharedInstance();
    // Set after the paycheck is recorded, so the merge is the first change to meet the closed
    // period. The date of 6/15 lies before 6/30.
    ASSERT_TRUE(users.setClosingDate(QDate(2026, 6, 30), QStringLiteral("closing")));
    users.setPasswordPrompter(&prompter);
    // A picture of the lines as item and account pairs, to be compared whole after the refused
    // merge.
    const QString before =
        sqlite(QStringLiteral("SELECT group_concat(ZPAYITEM || ':' || ZACCNTMO) FROM ZTARGS;"));
    // EXPECT and not ASSERT, so that the clean-up below runs even on failure. The users manager is
    // shared and holds a pointer to the local prompter, which must be taken back before this
    // function ends.
    EXPECT_FALSE(merge(merged, kept));
    users.setPasswordPrompter(nullptr);
    EXPECT_TRUE(users.setClosingDate(QDate(), QString()));
    // One question covers the whole merge.
    EXPECT_EQ(prompter.asked, 1);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT group_concat(ZPAYITEM || ':' || ZACCNTMO) FROM ZTARGS;")),
              before);
    EXPECT_NE(gpPayItemList()->Entry(merged), nullptr) << "the merged item stays";
    EXPECT_EQ(BalCompare(balance(oldLiability), Money(-2500)), 0);
    alerts.shown.clear();
}

TEST_F(PayItemListTest, VerifyComparesTheYearToDateListsWithThePaychecks) {
    const int16_t bank = addAccount("Checking", 0);
    const int16_t expense = addAccount("Payroll Expenses", 13);
    const int16_t liability = addAccount("Payroll Liabilities", 7);
    const int16_t wage = addItem({"Hourly Wage", 1, 0, 0, false, expense});
    const int16_t dues = addItem({"Dues", 4, 0, 0, false, 0, liability});
    const int16_t robin = addEmployee("Robin Park");
    const int16_t sam = addEmployee("Sam Lee");
    ASSERT_GT(paycheck(robin, bank, expense, liability, wage, dues, 100000, 2500), 0u);
    ASSERT_GT(paycheck(sam, bank, expense, liability, wage, dues, 50000, 1000), 0u);
    ASSERT_GT(paycheck(robin, bank, expense, liability, wage, dues, 100000, 2500), 0u);
    // False means that no difference was found, here with two paychecks added up for one employee
    // and one for the other.
    EXPECT_FALSE(TFPCompareAllYTDEmpBal(connection(), false));

    auto list = GetYTDList(connection(), sam, DateType(15, 6, 126));
    ASSERT_TRUE(list);
    // Adds 1.00 to the list with no paycheck behind it: Sam's wages read 501.00 while the lines
    // still say 500.00.
    IncreasePayItemYTD(*list, wage, Money(100), Money(0));
    ASSERT_TRUE(WritePayItemYTDList(connection(), *list));
    // Without the second argument set, the comparison only reports. The next call finds the same
    // difference again and mends it, still returning true, and the call after that finds nothing.
    EXPECT_TRUE(TFPCompareAllYTDEmpBal(connection(), false));
    EXPECT_TRUE(TFPCompareAllYTDEmpBal(connection(), true)) << "mended";
    EXPECT_FALSE(TFPCompareAllYTDEmpBal(connection(), false));
    // Read again, because the list held here is the one with the extra 1.00.
    list = GetYTDList(connection(), sam, DateType(15, 6, 126));
    for (const PayItemYTD& e : list->items) {
        if (e.payItem == wage) {
            EXPECT_EQ(BalCompare(e.amount, Money(50000)), 0);
        }
    }
}

// Needs no company and so no fixture: these functions work from their arguments alone.
TEST(PayItemImport, OlderLocalitiesAndTrackingCodes) {
    EXPECT_EQ(GetNewLocalityFromOld(9), 9);
    EXPECT_EQ(GetNewLocalityFromOld(2), 59);
    EXPECT_EQ(GetNewLocalityFromOld(8), 56);
    // Passed by reference and changed by the call: the first local tax gets 16 and sets the flag,
    // so the same arguments give 17 the second time.
    bool localSeen = false;
    EXPECT_EQ(GetW2Tracking(10, 0, 0, false, false, false, localSeen), 16);
    EXPECT_EQ(GetW2Tracking(10, 0, 0, false, false, false, localSeen), 17);
    bool seen = false;
    // Some kinds keep a code the item already has and others replace it: kind 4 with 9 stays 9,
    // while kind 7 with 3 becomes 26. For kind 3 the gross flag matters only when there is no code
    // yet: 0 becomes 1, but 5 stays 5.
    const struct {
        int16_t kind, special, current;
        bool gross, company, local;
        int16_t code;
    } cases[] = {{6, 1, 0, false, false, false, 41}, {6, 6, 0, false, false, false, 44},
                 {0, 8, 0, false, false, false, 1},  {3, 0, 0, true, false, false, 1},
                 {3, 0, 0, false, false, false, 0},  {3, 0, 5, true, false, false, 5},
                 {8, 0, 0, false, true, false, 42},  {8, 0, 0, false, false, false, 27},
                 {9, 0, 0, false, true, false, 43},  {7, 0, 3, false, false, false, 26},
                 {4, 0, 9, false, false, false, 9},  {5, 0, 7, false, false, false, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(GetW2Tracking(c.kind, c.special, c.current, c.gross, c.company, c.local, seen), c.code)
            << c.kind << "/" << c.special;
}

} // namespace
