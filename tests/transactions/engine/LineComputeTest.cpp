// Line computations shared by reports and forms: reimbursable expenses and sales-tax due dates.

#include "../RecordingFixture.h"

#include "prefs/Prefs.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecordConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace txntest;

namespace {

class LineComputeTest : public RecordingTest {};

// Accounts: 1 bank (type 0), 6 inventory asset (2), 7 cost of goods (12), 5 expense (13). Names: 1 a
// customer, 3 a vendor.
TEST_F(LineComputeTest, ReimbursableOnlyForACustomerWithAnItemOrAnExpenseKindOfAccount) {
    struct Case {
        int16_t accnt, name, item;
        bool reimb;
    };
    // The customer is a condition of its own: the vendor and the empty name fail even with an
    // item. For a customer, accounts 6 and 7 qualify without an item, while the bank account
    // qualifies only once an item is given.
    for (const Case& k : {Case{6, 1, 0, true}, Case{7, 1, 0, true}, Case{1, 1, 0, false},
                          Case{5, 1, 0, false}, Case{1, 1, 2, true}, Case{0, 1, 0, false},
                          Case{7, 3, 0, false}, Case{7, 3, 1, false}, Case{7, 0, 1, false}}) {
        SCOPED_TRACE(testing::Message() << k.accnt << "/" << k.name << "/" << k.item);
        EXPECT_EQ(TargIsReimb(k.accnt, k.name, k.item), k.reimb);
    }
}

TEST_F(LineComputeTest, SalesTaxFallsDueAtTheEndOfItsPeriod) {
    TransType t;
    // DateType takes day, month and years since 1900, so this is 10 February 2024, a leap year.
    t.date = DateType(10, 2, 124);
    struct Case {
        uint8_t period;
        DateType due;
    };
    // Period 2 runs to the end of the month (29 February), 1 to the end of the quarter (31 March)
    // and 0 to the end of the year. Period 7 is none of these and leaves the line's earlier due
    // date, 1 January.
    for (const Case& k : {Case{2, DateType(29, 2, 124)}, Case{1, DateType(31, 3, 124)},
                          Case{0, DateType(31, 12, 124)}, Case{7, DateType(1, 1, 124)}}) {
        SCOPED_TRACE(int(k.period));
        Target line;
        line.dueDate = DateType(1, 1, 124);
        TEditTaxDueDate(line, t, k.period);
        EXPECT_EQ(line.dueDate.Get(), k.due.Get());
    }
}

// Accounts: 1 bank (0), 2 receivables (1), 3 income (10), 5 expense (13), 6 asset (2), 7 cost of goods (12),
// 8 undeposited funds (2, special 5), 9 type 11. Names: 1 and 2 customers, 3 a vendor, 4 an employee.
// Items: 1 a service (0), 2 an inventory part (1).
TEST_F(LineComputeTest, JobCostsAndRevenuesFollowTheViewAccountNamesAndItem) {
    struct Case {
        const char* what;
        int16_t view, accnt, name, sibling, item;
        bool source;
        int16_t costState;
        // The kind is 0 for a line that does not count, 1 for a cost and 2 for a revenue. The
        // second value tells whose job it is: 1 the line's own name, 2 the sibling name, 0
        // nobody's.
        int16_t kind, who;
    };
    // Cases are mostly pairs that differ in one input, so a failure points at the rule concerned.
    // With the vendor as the line's name, the check counts for sibling 2, a customer, but not for
    // sibling 4, an employee. An inventory part on a check counts on the type 11 account but not
    // on the expense account, and an item receipt counts for a part but not for a service.
    const Case cases[] = {
        {"deposit to undeposited funds", 2, 8, 1, 0, 0, false, 0, 0, 0},
        {"deposit to income", 2, 3, 1, 0, 0, false, 0, 2, 1},
        {"deposit from a vendor", 2, 3, 3, 0, 0, false, 0, 0, 0},
        {"deposit source line", 2, 3, 1, 0, 0, true, 0, 0, 0},
        {"journal cost of goods", 8, 7, 1, 0, 0, false, 0, 1, 1},
        {"journal income", 8, 3, 1, 0, 0, false, 0, 2, 1},
        {"journal bank", 8, 1, 1, 0, 0, false, 0, 0, 0},
        {"check expense", 3, 5, 1, 0, 0, false, 0, 1, 1},
        {"check for the sibling customer", 3, 5, 3, 2, 0, false, 0, 1, 2},
        {"check with no customer at all", 3, 5, 3, 4, 0, false, 0, 0, 0},
        {"check to receivables", 3, 2, 1, 0, 0, false, 0, 0, 0},
        {"check inventory part on an expense", 3, 5, 1, 0, 2, false, 0, 0, 0},
        {"check inventory part on type 11", 3, 9, 1, 0, 2, false, 0, 1, 1},
        {"invoice service", 4, 3, 1, 0, 1, false, 0, 2, 1},
        {"invoice inventory part, state 2", 4, 3, 1, 0, 2, false, 2, 0, 0},
        {"invoice type 11, state 3", 4, 9, 1, 0, 2, false, 3, 1, 1},
        {"invoice line without item", 4, 3, 1, 0, 0, false, 0, 2, 1},
        {"invoice source line", 4, 3, 1, 0, 1, true, 0, 0, 0},
        {"invoice to a vendor", 4, 3, 3, 0, 1, false, 0, 0, 0},
        {"item receipt of a part", 18, 6, 1, 0, 2, false, 0, 1, 1},
        {"item receipt of a service", 18, 6, 1, 0, 1, false, 0, 0, 0},
        {"view 21", 21, 5, 1, 0, 0, false, 0, 1, 1},
        {"view 14", 14, 3, 1, 0, 0, false, 0, 0, 0},
        {"view 7 income", 7, 3, 1, 0, 0, false, 0, 2, 1},
        {"view 7 undeposited funds", 7, 8, 1, 0, 0, false, 0, 0, 0},
        {"a view without an object", 40, 3, 1, 0, 0, false, 0, 0, 0},
    };
    // Each line on its own, then all of them twice through one set of lookups kept across lines.
    CostOrRevenueLookups kept(*edit);
    // In the last pass the lookups already hold what all the cases asked for, so an answer
    // remembered for one line and wrongly given to another would show.
    for (const bool keep : {false, true, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (keep ? " (kept lookups)" : ""));
            Target line;
            line.view = c.view;
            line.accnt = c.accnt;
            line.name = c.name;
            line.siblingName = c.sibling;
            line.item = c.item;
            line.isSource = c.source;
            line.costState = c.costState;
            // No case expects -1, so the cases with 0 prove that the value is written even when
            // the line does not count.
            int16_t who = -1;
            EXPECT_EQ(keep ? TEditTargIsCostOrRevenue(kept, &line, &who)
                           : TEditTargIsCostOrRevenue(*edit, &line, &who),
                      c.kind);
            EXPECT_EQ(who, c.who);
        }
    }
}

// The job reports leave in the store the lines that can count for no job: TargMayCountForJob keeps every
// line the cost and revenue test counts (and each item line, whose cost lines may count), and the store
// predicate keeps the same lines as TargMayCountForJob.
TEST_F(LineComputeTest, TheLinesLeftInTheStoreCountForNoJob) {
    std::vector<Target> lines;
    // The loops build 29 views by 2 flags by 3 items by 6 accounts by 3 name pairs, 3132 lines in
    // all, so the two functions are compared over combinations no table would list.
    for (int16_t view = -1; view <= 27; ++view)
        for (const bool source : {false, true})
            for (const int16_t item : {0, 1, 2})
                for (const int16_t accnt : {1, 3, 5, 7, 8, 9})
                    for (const auto& [name, sibling] : {std::pair<int16_t, int16_t>{1, 0}, {3, 2}, {0, 0}}) {
                        Target line;
                        line.view = view;
                        line.isSource = source;
                        line.item = item;
                        line.accnt = accnt;
                        line.name = name;
                        line.siblingName = sibling;
                        // State 3 is the one with which the invoice line on the type 11 account
                        // counted as a cost in the table above; with state 0 such lines might
                        // never be put to the test.
                        line.costState = 3;
                        lines.push_back(line);
                    }
    int counted = 0;
    for (const Target& line : lines) {
        int16_t who = 0;
        if (TEditTargIsCostOrRevenue(*edit, &line, &who) != 0) {
            ++counted;
            // The check runs one way only. TargMayCountForJob may keep a line that turns out not
            // to count, but dropping one that counts would take it out of the job figures
            // unnoticed.
            EXPECT_TRUE(TargMayCountForJob(line)) << "view " << line.view << " source " << line.isSource;
        }
    }
    // Without this the loop would also pass if no line counted at all.
    EXPECT_GT(counted, 50);

    // One line of each view, source flag and item in the store (and one with neither view nor flag).
    std::map<uint32_t, bool> kept;
    ASSERT_TRUE(store::BeginTransaction(*edit));
    for (Target& line : lines) {
        // Holding account and name at 1 leaves one line for each view, flag and item: 29 by 2 by
        // 3, or 174 records.
        if (line.accnt != 1 || line.name != 1)
            continue;
        const uint32_t recNum = GetNextRecNum();
        ASSERT_EQ(TargWrite(*edit, recNum, line, false), recNum);
        // Asked after the write because TargWrite can set fields in the line it is given, and the
        // stored record is what the predicate will judge.
        kept[recNum] = TargMayCountForJob(line);
    }
    // EndTransaction answers an error object, so success is the one that is not set.
    ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());
    store::Context& c = *doc->managedObjectContext();
    // Inserted directly instead of through TargWrite, so that view and source flag have no value.
    // The predicate has to let such a line through, hence the true entered for it below.
    store::ObjectPtr bare = c.insert(QStringLiteral("targs"));
    bare->setValue(u"recNum", 999999);
    ASSERT_TRUE(c.save());
    kept[999999] = true;
    std::map<uint32_t, bool> found;
    // Each known record starts as not found, and the fetch turns its entry to true. A fetched
    // record that is not in kept would add a key and break the comparison, so the store must hold
    // no other matching line.
    for (const auto& [recNum, mayCount] : kept)
        found[recNum] = false;
    for (const store::ObjectPtr& o :
         c.fetch(store::FetchRequest(QStringLiteral("targs"), JobLinesPredicate())))
        found[o->value(u"recNum").toUInt()] = true;
    EXPECT_EQ(found, kept);
    // More than 20 lines must be dropped, otherwise a predicate that keeps everything could pass.
    EXPECT_TRUE(std::count_if(kept.begin(), kept.end(), [](const auto& k) { return !k.second; }) > 20);
}

// Records what is fed to it.
class FedLines : public InvRecalc {
public:
    bool AddTarg(TransType& trans, uint32_t i) override {
        // Copies the figures at the moment of the call, because in cash basis a line arrives with
        // its paid amount and not with the one the test set.
        fed.push_back({i, trans.targs[i].amount, trans.targs[i].unitPrice});
        return false;
    }
    // These answers stay empty because the test reads nothing but the fed list.
    BalType DerivePreviousAmount(int16_t, bool) const override { return BalType(); }
    BalType formTotal(int16_t) const override { return BalType(); }
    BalType salesTotalAmount() const override { return BalType(); }
    struct Fed {
        uint32_t line;
        BalType amount;
        BalType unitPrice;
    };
    std::vector<Fed> fed;
};

// Builds a link between line tOne of transaction mOne and line tTwo of transaction mTwo. Equal
// mOne and mTwo make it a link inside one transaction, a case the cash basis treats differently.
std::shared_ptr<Link> linkOf(uint32_t tOne, uint32_t tTwo, uint32_t mOne, uint32_t mTwo, int64_t cents,
                             DateType date, bool tOneIsSource = false) {
    auto l = Link::link();
    l->tOne = tOne;
    l->tTwo = tTwo;
    l->mOne = mOne;
    l->mTwo = mTwo;
    l->amount = RecordAmounts::make(Money(cents));
    l->date = DateToStore(date);
    l->tOneIsSource = tOneIsSource;
    return l;
}

TEST_F(LineComputeTest, InCashBasisEachLineIsFedWhatWasPaidOnItInTheRange) {
    TransType t;
    t.SetTotTargets(4);
    t.date = DateType(1, 4, 124);
    t.targs[0].amount = Money(-14000);
    t.targs[1] = Target();
    t.targs[1].thisTarg = 11;
    t.targs[1].amount = Money(10000);
    t.targs[1].unitPrice = Money(10000);
    t.targs[1].item = 1;
    t.targs[2].thisTarg = 12;
    t.targs[2].amount = Money(-4000);
    t.targs[2].unitPrice = QntyCreate(kBalNegative, 10, 0, true); // a percentage keeps its rate
    t.targs[2].item = 1;
    t.targs[3].thisTarg = 13;
    t.targs[3].item = 3; // a discount that is not taxable is left out
    t.targs[3].amount = Money(-100);
    const DateType from(1, 4, 124), to(30, 4, 124);
    LinkList links = {
        linkOf(11, 90, 1, 2, 3000, DateType(5, 4, 124)),      // with another transaction
        linkOf(11, 10, 1, 1, 2000, DateType(6, 4, 124)),      // inside, from this line
        linkOf(11, 91, 1, 3, 5000, DateType(5, 5, 124)),      // after the range
        linkOf(10, 12, 1, 1, 700, DateType(7, 4, 124)),       // inside, to it not from the source
        linkOf(12, 92, 1, 4, 1000, DateType(8, 4, 124)),      // counts after the reset
        linkOf(10, 12, 1, 1, 300, DateType(9, 4, 124), true), // inside, from the source
    };
    FedLines calc;
    AddTargsToInvCalc(calc, t, &links, from, to, 4);
    ASSERT_EQ(calc.fed.size(), 2u);
    EXPECT_EQ(calc.fed[0].line, 1u);
    EXPECT_EQ(calc.fed[0].amount, Money(5000));
    EXPECT_EQ(calc.fed[0].unitPrice, Money(5000));
    EXPECT_EQ(calc.fed[1].amount, Money(-5300)); // own -40 again, then -10 and -3 with its sign
    EXPECT_TRUE(calc.fed[1].unitPrice.IsPercent());

    // Without links the lines go in whole while the transaction's date is in the range.
    FedLines accrual;
    // An empty date leaves that end of the range open. The transaction of 1 April lies before a
    // range starting on 2 April, so nothing is fed; with only the end given it is inside, and the
    // same two lines go in.
    AddTargsToInvCalc(accrual, t, nullptr, DateType(2, 4, 124), DateType(), 4);
    EXPECT_TRUE(accrual.fed.empty());
    AddTargsToInvCalc(accrual, t, nullptr, DateType(), to, 3);
    EXPECT_EQ(accrual.fed.size(), 2u);
}

class TaxRevenueTest : public LineComputeTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the lines below use what it prepares in rec and
        // doc.
        LineComputeTest::SetUp();
        rec.itemTypes[kTaxItem] = 10;
        rec.itemTypes[kSubtotalItem] = 6;
        rec.accountTypes[2] = 1;
        rec.accountTypes[3] = 10;
        store::Context& c = *doc->managedObjectContext();
        // The two items get the same types here as in rec above, so that code asking the services
        // and code reading the store agree on what they are.
        for (auto [recNum, type] : {std::pair{kTaxItem, 10}, {kSubtotalItem, 6}}) {
            store::ObjectPtr i = c.insert(QStringLiteral("items"));
            i->setValue(u"recNum", recNum);
            i->setValue(u"type", type);
            i->setValue(u"name", QStringLiteral("I%1").arg(recNum));
        }
        ASSERT_TRUE(c.save());
    }
    static constexpr int16_t kTaxItem = 40;
    static constexpr int16_t kSubtotalItem = 41;

    // An invoice to customer 1: a taxable 100, a non-taxable 50, a subtotal and an 8 % tax line; answers
    // the tax line's record number.
    uint32_t invoice(bool transTax, bool customerTaxable, bool arOrAp = false, bool oldTax = false) {
        struct L {
            int16_t accnt, item;
            int64_t cents;
            bool taxable;
        };
        // The accounts balance without the subtotal: 15800 less 10000, 5000 and 800 is 0. The
        // subtotal repeats 15000 and has no account. The tax is 8 % of the taxable 10000 alone.
        const std::vector<L> lines = {{2, 0, 15800, false},
                                      {3, 1, -10000, true},
                                      {3, 1, -5000, false},
                                      {0, kSubtotalItem, -15000, false},
                                      {3, kTaxItem, -800, false}};
        const uint32_t master = GetNextRecNum();
        std::vector<uint32_t> numbers;
        // All numbers are drawn before anything is written, because each line names the next one
        // in nextTarg and needs its number in advance; the last line ends the chain with 0.
        for (size_t i = 0; i < lines.size(); ++i) {
            numbers.push_back(GetNextRecNum());
        }
        EXPECT_TRUE(store::BeginTransaction(*edit));
        for (size_t i = 0; i < lines.size(); ++i) {
            Target line;
            line.view = 4;
            line.date = DateType(10, 4, 124);
            line.isSource = i == 0;
            line.accnt = lines[i].accnt;
            line.name = 1;
            line.item = lines[i].item;
            line.amount = Money(lines[i].cents);
            // The tax line carries its rate, 8 as a percentage, where the other lines carry their
            // amount.
            line.unitPrice = lines[i].item == kTaxItem ? QntyCreate(kBalPositive, 8, 0, true) : line.amount;
            line.isTaxable = lines[i].taxable;
            line.isTransTax = transTax && lines[i].item == kTaxItem;
            // Lines of a receivable are marked so from the source line's account when written.
            line.siblingAccnt = i == 0 || !arOrAp ? int16_t(3) : int16_t(2);
            line.master = int32_t(master);
            line.nextTarg = i + 1 < lines.size() ? int32_t(numbers[i + 1]) : 0;
            EXPECT_EQ(TargWrite(*edit, numbers[i], line, false), numbers[i]);
        }
        Master m;
        m.date = DateType(10, 4, 124);
        // The master points at the head of the chain; the rest of the lines are reached from there
        // through nextTarg.
        m.firstTarg = int32_t(numbers[0]);
        m.nameIsTaxable = customerTaxable;
        m.isOldTaxTrans = oldTax;
        EXPECT_TRUE(MasterWrite(*edit, master, m));
        EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());
        // The tax line is last in the table, so its number is the last one drawn. A line added
        // after it would change what the tests pass on.
        return numbers.back();
    }
};

TEST_F(TaxRevenueTest, TheTaxableAndTheRestOfWhatOneTaxLineTaxes) {
    struct Case {
        const char* what;
        bool transTax, customerTaxable, arOrAp, cash, oldTax;
        DateType from;
        int64_t taxable, rest;
    };
    // The sales lines carry credits: the figures come out with the lines' own sign.
    const Case cases[] = {
        {"a tax line after a subtotal", false, true, false, false, false, DateType(), -10000, -5000},
        {"tax on the whole transaction", true, true, false, false, false, DateType(), -10000, -5000},
        {"a customer who is not taxable", true, false, false, false, false, DateType(), 0, -15000},
        {"a range after the invoice", false, true, false, false, false, DateType(11, 4, 124), 0, 0},
        {"cash basis of a receivable without links", false, true, true, true, false, DateType(), 0, 0},
        {"a legacy tax amount the calculator does not hold", false, true, false, false, true, DateType(), 0,
         0},
    };
    const int16_t method = PrefGetPref()->taxAppMeth();
    // The preference outlives this test, so the old value is kept and put back at the end; the
    // checks in between are EXPECTs, which do not leave the function early.
    PrefGetPref()->setTaxAppMeth(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t tax = invoice(c.transTax, c.customerTaxable, c.arOrAp, c.oldTax);
        // One cent and true are values no case expects, so the checks prove that both outputs are
        // written, also where the result is 0.
        BalType rest = Money(1);
        bool old = true;
        const BalType taxable = TaxTargNumToRevenue(*edit, tax, &rest, c.cash, c.from, DateType(), &old);
        EXPECT_EQ(taxable, Money(c.taxable));
        EXPECT_EQ(rest, Money(c.rest));
        EXPECT_FALSE(old);
    }
    // With the tax-applies method 1, cash basis is dropped.
    PrefGetPref()->setTaxAppMeth(1);
    BalType rest;
    EXPECT_EQ(
        TaxTargNumToRevenue(*edit, invoice(false, true, true), &rest, true, DateType(), DateType(), nullptr),
        Money(-10000));
    PrefGetPref()->setTaxAppMeth(method);
}

TEST_F(LineComputeTest, TheProgramsServicesAnswerFromTheCompanysLists) {
    CompanyListServices lists;
    SetTransServices(&lists);
    EXPECT_EQ(lists.accountType(2), 1);
    EXPECT_FALSE(lists.accountType(77));
    EXPECT_EQ(lists.accountSpecial(8), 5);
    // The reverse of the lookup before it: account 8 has special 5, and special 5 leads back to
    // account 8. A special that no account has gives 0.
    EXPECT_EQ(lists.findSpecialAccnt(5), 8);
    EXPECT_EQ(lists.findSpecialAccnt(12), 0);
    EXPECT_GE(lists.accountCount(), 11);
    EXPECT_EQ(lists.itemType(2), 1);
    // Item 0, a line without an item, still gets a type, whereas an unknown account or name tests
    // false.
    EXPECT_EQ(lists.itemType(0), 3);
    EXPECT_EQ(lists.itemType(32001), 12);
    EXPECT_TRUE(lists.itemIsReceivable(1));
    EXPECT_FALSE(lists.itemIsReceivable(0));
    EXPECT_EQ(lists.nameType(3), 1);
    EXPECT_FALSE(lists.nameType(99));

    // A line written for a receivable is marked so, from its source line's account.
    Target line;
    line.view = 4;
    line.accnt = 3;
    // Account 2 is the receivable (type 1). The line itself is on income, so the mark can only
    // come from the sibling account.
    line.siblingAccnt = 2;
    line.amount = Money(-100);
    ASSERT_TRUE(store::BeginTransaction(*edit));
    const uint32_t recNum = GetNextRecNum();
    EXPECT_EQ(TargWrite(*edit, recNum, line, false), recNum);
    store::EndTransaction(*edit, false);
    // TargWrite marks the caller's line in place, so this check reads memory and does not depend
    // on how the transaction ended.
    EXPECT_TRUE(line.transIsArOrAp);
    // The fixture's services go back in before the local lists object is destroyed, since it was
    // registered by address.
    SetTransServices(&rec);
}

} // namespace
