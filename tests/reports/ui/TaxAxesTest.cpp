// The 1099 category and income-tax line axes over a company the program started: a 1099 summary of
// checks to mapped accounts, what a line without a category counts in, and the tax line that takes a
// year's income before the compared start.
#include "ReportWindowFixture.h"

#include "lists/kinds/EdListName.h"
#include "purchases/Print1099.h"
#include "purchases/T1099.h"
#include "records/SpecialAccounts.h"
#include "reports/axes/TaxAxes.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/kinds/Zoomthrough.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/IncomeTax.h"
#include "transactions/txlist/TCrit.h"

namespace {

// Each test starts with two 1099 vendors on record and two 1099 categories mapped to accounts,
// added to the company that the base fixture opens. The helpers below write real records, so the
// reports under test read them through the normal list and transaction code.
class TaxAxesTest : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so this check keeps
        // the rest from running on a half-opened company.
        if (HasFatalFailure())
            return;
        acme = vendor("Acme Rentals");
        best = vendor("Best Landlords");
        m = Ensure1099Manager();
        // The category list has to be read before map() runs, because map() copies an existing
        // category; the next check makes sure that indexes 0 and 1 exist.
        ASSERT_TRUE(m && m->m_ReadCategoryList(false));
        ASSERT_GE(m->m_GetNumCategories(false), 2);
        // Amounts are in cents: rent counts from 600.00 in the first category, supplies from
        // 100.00 in the second.
        map(0, {rent}, 60000);
        map(1, {supplies}, 10000);
    }
    // Returns the new list record's number. ASSERT can't be used in a function that returns a
    // value, so a failed commit is noted by EXPECT and the number is still returned.
    int16_t vendor(const char* name) {
        Name n;
        n.name = QString::fromLatin1(name);
        n.type = kNameVendor;
        n.is1099Vendor = true;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), int16_t(kNameVendor + 1), 0, n);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    // Changes a copy of the category and hands it back to the manager, so fields not set here,
    // such as the id that a test compares later, keep their values.
    void map(int index, std::vector<int16_t> accounts, int64_t threshold) {
        T1099Category c = *m->m_GetCategory(index);
        c.setAccounts(std::move(accounts));
        c.threshold = Money(threshold);
        m->m_SetCategory(c, index);
    }
    // A check (or with a negative amount a deposit) of the bank account to the account, for the vendor.
    void pay(int16_t name, int16_t account, int64_t cents) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->view = e->oldView = cents > 0 ? 3 : 2;
        TransType& t = *e->newT;
        t.date = firstOfMonth();
        // One target is asked for, yet two lines are filled: targs[0] is the bank side and
        // targs[1] the target.
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = checking;
        // The two lines must cancel out: 70000 puts -70000 on checking and 70000 on the account,
        // while -80000 puts 80000 on checking and -80000 on the account.
        t.targs[0].amount = Money(-cents);
        t.targs[0].name = name;
        t.targs[1].accnt = account;
        t.targs[1].amount = Money(cents);
        t.targs[1].name = name;
        t.numAccntTargs = 1;
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }
    // Rewrites the whole account record with only its tax line changed. The tests call
    // GenerateAccntTaxLineTable() after their last setTaxLine(), so that the table is built from
    // the new lines.
    static void setTaxLine(int16_t account, int16_t id) {
        Accnt a = *ListAccnt(account);
        a.taxLineID = id;
        std::unique_ptr<EdListConnection> e = EdListCurrentStore()->newEditConnection();
        e->beginTransaction();
        EdListWriteElement(e.get(), gpAccntList(), 0, account, a);
        ASSERT_TRUE(e->endTransaction(true));
        turn();
    }
    // Adds up leaf rows only, so that a count held on a parent row isn't added on top of its
    // children's.
    static int64_t linesOf(const ReportDefType* r) {
        int64_t n = 0;
        for (const Node& x : r->rowTree->nodes)
            n += x.firstChild < 0 ? int64_t(x.txCount) : 0;
        return n;
    }
    // Finds the first node of the type whose key, or key2 when byKey2 is set, matches. It gives -1
    // when there is none, so callers check the result before using it as an index.
    static int32_t node(const NodeTreeType& t, int16_t type, int16_t key, bool byKey2 = false) {
        for (const Node& n : t.nodes)
            if (n.type == type && (byKey2 ? n.key2 : n.key) == key)
                return n.index;
        return -1;
    }

    T1099Manager* m = nullptr;
    int16_t acme = 0, best = 0;
};

TEST_F(TaxAxesTest, TheSummaryShowsNegativeTotalsPositiveAndTotalsUnderTheThresholdAsZero) {
    pay(acme, rent, 70000);
    pay(acme, supplies, 4599);
    pay(best, rent, -80000); // a refund
    DateCritType dates;
    dates.code = 13;
    dates.from = firstOfMonth();
    // 27 days after the first is the 28th, which every month has, so the range stays inside the
    // month that pay() dates its transactions in.
    dates.to = DateAdd(firstOfMonth(), 27);
    ASSERT_TRUE(CreateStdReport(18, &dates, nullptr, false, nullptr, false));
    turn();
    ReportDefType* r = reportOf(frontReport());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, 18);
    ASSERT_EQ(r->colAxis, 72);
    const NodeTreeType& cols = *r->colTree;
    // Category columns are told apart by key2, which holds the category's index, or -1 for the
    // column of lines without a category.
    const int32_t rents = node(cols, kNode1099Category, 0, true),
                  other = node(cols, kNode1099Category, 1, true);
    const int32_t none = node(cols, kNode1099Category, -1, true);
    ASSERT_TRUE(rents > 0 && other > 0 && none > other);
    const int32_t a = node(*r->rowTree, 35, acme), b = node(*r->rowTree, 35, best);
    ASSERT_TRUE(a >= 0 && b >= 0);
    EXPECT_EQ(Cents(GetBalFromArray(r, a, rents, 0)), 70000);
    EXPECT_EQ(Cents(GetBalFromArray(r, a, other, 0)), 0); // 45.99 is under 100.00
    // The refund was entered as -80000. It has to be measured by its size, since as a signed
    // number it would fall below the 60000 threshold and show as zero.
    EXPECT_EQ(Cents(GetBalFromArray(r, b, rents, 0)), 80000);
    // What 1099 printing reads: both vendors, each with its amount in the category.
    ASSERT_EQ(Rpt1099VendorsToPrint(r), 2);
    int16_t who = 0;
    BalType amount;
    ASSERT_TRUE(Rpt1099GetVendorInfo(r, 0, 0, &who, &amount));
    EXPECT_EQ(who, acme);
    EXPECT_EQ(Cents(amount), 70000);
    // Vendor positions start at 0, so with two vendors position 2 is one past the end and must be
    // refused.
    EXPECT_FALSE(Rpt1099GetVendorInfo(r, 2, 0, &who, &amount));
    // The print window's summary of the same range, made hidden.
    ASSERT_TRUE(Report1099MakerHook());
    std::unique_ptr<Report1099Figures> figures = Report1099MakerHook()(dates.from, dates.to);
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->vendorsToPrint(), 2);
    const auto second = figures->vendorInfo(1, int16_t(-1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->first, best);
    EXPECT_EQ(Cents(second->second), 80000);
    figures.reset();
    // A line whose account is in no category counts as uncategorized; drilling into it asks for that.
    Target line;
    line.accnt = owner;
    bool again = true;
    EXPECT_EQ(FindTxIn1099CategoryAxis(r->colTree.get(), 0, &line, 0, nullptr, &again), none);
    // The threshold plays no part in placing a line: supplies still belongs to its category
    // although Acme's total there shows as zero.
    line.accnt = supplies;
    EXPECT_EQ(FindTxIn1099CategoryAxis(r->colTree.get(), 0, &line, 0, nullptr, &again), other);
    TCritEditType crit;
    SetZT1099CategoryAxis(&crit, r->colTree.get(), none);
    EXPECT_EQ(crit.category1099, kNo1099Category);
    SetZT1099CategoryAxis(&crit, r->colTree.get(), rents);
    // The criteria hold the category's id, not the index that the column carries in key2.
    EXPECT_EQ(crit.category1099, m->m_GetCategory(0)->id);
}

TEST_F(TaxAxesTest, TheVendorsOnlyOptionSelectsTheVendorsMarkedFor1099s) {
    const int16_t plain = addAccount("Plain", 12);
    ASSERT_GT(plain, 0);
    ReportDefType report;
    RptMgrAllocReportEssentials(&report);
    report.critEdit = TCritEditNew();
    report.only1099Vendors = true;
    report.only1099Accounts = false;
    SynchReportCriteriaTo1099Options(&report, true, true);
    EXPECT_EQ(report.critEdit->category1099, kAny1099Category);
    EXPECT_EQ(report.critEdit->accntCrit.crit, 0);
    ASSERT_TRUE(report.critEdit->nameCrit.selection);
    std::vector<int16_t> chosen;
    for (const auto& item : report.critEdit->nameCrit.selection->items)
        chosen.push_back(item.item);
    // The vectors are compared element by element, so the selection must hold just these two
    // vendors, in this order.
    EXPECT_EQ(chosen, (std::vector<int16_t>{acme, best}));
    // The same report is used again with the options swapped, so the second call must also replace
    // what the first one left: the category test goes from kAny1099Category to kNo1099Test.
    report.only1099Vendors = false;
    report.only1099Accounts = true;
    SynchReportCriteriaTo1099Options(&report, true, true);
    EXPECT_EQ(report.critEdit->nameCrit.crit, 4);
    EXPECT_EQ(report.critEdit->category1099, kNo1099Test);
    EXPECT_EQ(report.critEdit->accntCrit.crit, 39);
}

TEST_F(TaxAxesTest, IncomeBeforeThePreviousYearsStartCountsInTheRetainedEarningsLine) {
    PrefGetPref()->setIncomeTaxForm(1000);
    TaxIDList* list = GetTaxIDPtr();
    ASSERT_TRUE(list && list->SetUp());
    TFConnection& c = TFCompanyFileDoc::currentCompanyDoc()->connection();
    const int32_t retEarn = FindSpecialAccnt(c, 8, false);
    ASSERT_GT(retEarn, 0);
    // Retained earnings and sales on their tax lines.
    const int16_t equityLine = 2014, salesLine = 2001, cashLine = 2011;
    setTaxLine(int16_t(retEarn), equityLine);
    setTaxLine(sales, salesLine);
    setTaxLine(checking, cashLine);
    list->GenerateAccntTaxLineTable();
    ReportDefType report;
    RptMgrAllocReportEssentials(&report);
    report.reportDefType = 119;
    report.dateCrit.from = DateType(1, 3, 125);
    report.dateCrit.to = DateType(28, 2, 126);
    AxisDef def;
    def.report = &report;
    def.axisKind = 71;
    std::unique_ptr<NodeTreeType> tree = AxisBuild(&report, &def);
    ASSERT_TRUE(tree);
    // The lookup is given the tree and not the report, so the tree needs this pointer to reach the
    // dates and the comparison setting. The report is declared first and therefore outlives the
    // tree.
    tree->report = &report;
    const int32_t salesNode = node(*tree, kNodeTaxLine, salesLine, true);
    ASSERT_GT(salesNode, 0);
    // -1 means that the tree has no retained earnings node; this must be ruled out before the
    // value is used as an index below.
    ASSERT_NE(tree->retEarnNode, -1);
    EXPECT_EQ(tree->nodes[size_t(tree->retEarnNode)].key2, equityLine);
    Target line;
    line.accnt = sales;
    bool again = true;
    // Compared with the year before, the start moves to the end of March a year earlier.
    tree->shiftedPeriods = 1;
    report.compareListIndex = 2;
    struct Case {
        DateType date;
        bool retained;
    };
    // Dates are day, month, year. The cases close in on the moved start: 30 March 124 is still
    // before it and goes to retained earnings, while 31 March 124 is the first day that stays on
    // the sales line.
    for (const Case& k : {Case{DateType(15, 2, 124), true}, Case{DateType(30, 3, 124), true},
                          Case{DateType(31, 3, 124), false}, Case{DateType(5, 4, 125), false}}) {
        SCOPED_TRACE(k.date.Get());
        line.date = k.date;
        EXPECT_EQ(FindTxInTaxIDAxis(tree.get(), 0, &line, 0, nullptr, &again),
                  k.retained ? tree->retEarnNode : salesNode);
    }
    // A balance-sheet line keeps its own node whatever its date.
    line.accnt = checking;
    // This date is far earlier than the moved start, where a sales line would go to retained
    // earnings, so only the kind of account can explain the different result.
    line.date = DateType(1, 1, 120);
    EXPECT_EQ(FindTxInTaxIDAxis(tree.get(), 0, &line, 0, nullptr, &again),
              node(*tree, kNodeTaxLine, cashLine, true));
    EXPECT_FALSE(again);
}

// A row of the income-tax summary opens the lines of the accounts on its tax line: an income line's
// report without a beginning balance, a balance-sheet line's with it.
TEST_F(TaxAxesTest, ATaxLineRowDrillsDownToTheLinesOfItsAccounts) {
    PrefGetPref()->setIncomeTaxForm(1000);
    TaxIDList* list = GetTaxIDPtr();
    ASSERT_TRUE(list && list->SetUp());
    const int16_t salesLine = 2001, cashLine = 2011;
    setTaxLine(sales, salesLine);
    setTaxLine(checking, cashLine);
    list->GenerateAccntTaxLineTable();
    ReportDefType* summary = reportOf(open(318));
    ASSERT_TRUE(summary);
    ASSERT_EQ(summary->reportDefType, 119);
    summary->dateCrit.code = kDTCritThisYear;
    // The new date range reaches the rows only when the report is generated again, so this comes
    // before any row is looked up.
    ASSERT_TRUE(RptReGen(summary));
    struct Case {
        int16_t taxLine, kind;
        int64_t lines; // the fixture's two sales deposits; every line of the checking account
        bool balance;
    };
    for (const Case& k : {Case{salesLine, 204, 2, false}, Case{cashLine, 205, 5, true}}) {
        SCOPED_TRACE(k.kind);
        const int32_t row = node(*summary->rowTree, kNodeTaxLine, k.taxLine, true);
        ASSERT_GT(row, 0);
        RptZoomthrough(summary, row, 0, -1, -1);
        turn();
        ReportDefType* opened = reportOf(frontReport());
        // If the drill-down opened nothing, the summary could still be in front. Stopping here
        // keeps the checks from reading it and WinClose from closing the window that the next case
        // needs.
        ASSERT_TRUE(opened && opened != summary);
        EXPECT_EQ(opened->reportDefType, k.kind);
        EXPECT_EQ(opened->balanceReport, k.balance);
        EXPECT_EQ(linesOf(opened), k.lines);
        // Closing the opened report lets the next case start with the summary and keeps this
        // report from being taken for the next one's result.
        WinClose(frontReport());
        turn();
    }
}

} // namespace
