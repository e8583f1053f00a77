// The item, inventory and other axes over a company the program started: trees built from its lists,
// where a line counts, what a drill-down selects, and reports generated over its books against sqlite3.
#include "ReportWindowFixture.h"

#include "core/values/DateText.h"
#include "lists/engine/EdListCrit.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "purchases/InvRecalc.h"
#include "purchases/ItemHist.h"
#include "records/SpecialAccounts.h"
#include "registers/RegWindows.h"
#include "reports/axes/ItemAxes.h"
#include "reports/axes/NameAxes.h"
#include "reports/axes/OtherAxes.h"
#include "reports/kinds/AuditLines.h"
#include "reports/kinds/InventoryReports.h"
#include "reports/kinds/MissingChecks.h"
#include "reports/kinds/Zoomthrough.h"
#include "reports/output/ReportDraw.h"
#include "transactions/actions/BulkApply.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransLists.h"
#include "transactions/txlist/TCrit.h"
#include <QMdiSubWindow>

namespace {

// Extends the report company with inventory accounts, two vendors, a customer and six items: a
// part with a sub-item, a plain part, an inactive part, a service and a tax group. Trees are built
// in two ways: build() makes one axis over the bare member report, while open() goes through the
// menu and generates a whole report.
class ItemAxesTest : public ReportWindowTest {
protected:
    void SetUp() override {
        // A fatal failure in the base returns from the base only, so it has to be asked for here;
        // otherwise the lists below would be written without a company.
        ReportWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefGetPref()->setInventory(true);
        // The order matters: addItem reads the asset and cost accounts from the members, the parts
        // need their vendors' numbers, and Blue Widget needs Widget's as its parent.
        asset = account("Inventory Asset", 2);
        cogs = account("Cost of Goods Sold", 11);
        acme = addName("Acme Supply", kNameVendor);
        best = addName("Best Parts", kNameVendor);
        cafe = addName("Cafe Rio", kNameCustomer);
        widget = addItem("Widget", kItemInventoryPart, 0, best, false, 12);
        blue = addItem("Blue Widget", kItemInventoryPart, widget, 0);
        axle = addItem("Axle", kItemInventoryPart, 0, best);
        old = addItem("Old Part", kItemInventoryPart, 0, acme, true);
        design = addItem("Design", kItemService, 0, 0);
        group = addItem("Tax Group", kItemSalesTaxGroup, 0, 0);
        ASSERT_TRUE(widget > 0 && blue > 0 && axle > 0 && old > 0 && design > 0 && group > 0);
        // The member report never gets a window. This allocates the parts of it that building an
        // axis relies on.
        RptMgrAllocReportEssentials(&report);
    }
    int16_t addName(const char* name, int16_t kind) {
        Name n;
        n.name = QString::fromLatin1(name);
        n.type = kind;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        // The list takes the name's kind plus one as the record type. The answer is the record
        // number by which transaction lines, items and filters refer to the name.
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), int16_t(kind + 1), 0, n);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    int16_t addItem(const char* name, int16_t type, int16_t parent, int16_t vendor, bool inactive = false,
                    int reorderPoint = -1) {
        Item i;
        // The default of -1 leaves the reorder point empty, which is not the same as a point of 0.
        if (reorderPoint >= 0)
            i.reorderPoint = QntyCreate(kBalPositive, uint32_t(reorderPoint), 0, false);
        i.salesPrice = RecordAmounts::make(DollarType(25, 0, true));
        i.type = type;
        i.name = QString::fromLatin1(name);
        i.postAccnt = sales;
        // Only inventory parts carry an asset and a cost account; other types get 0 for both.
        i.invAccnt = type == kItemInventoryPart ? asset : 0;
        i.cogsAccnt = type == kItemInventoryPart ? cogs : 0;
        i.prefVendor = vendor;
        i.parent = parent;
        // Knows one level of nesting only, so the parent given must itself be a top item.
        i.subLevel = parent ? 1 : 0;
        i.SetIsHidden(inactive);
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpItemList(), int16_t(type + 1), 0, i);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    std::unique_ptr<NodeTreeType> build(int16_t kind, int16_t reportID = 10, bool omitUnassigned = false) {
        // The axis builders look at the report's number as well as at the axis kind, for instance
        // to leave inactive parts out. All trees of a test share this one report, which keeps the
        // number of the last build.
        report.reportDefType = reportID;
        AxisDef def;
        def.report = &report;
        def.axisKind = kind;
        def.omitUnassigned = omitUnassigned ? 1 : 0;
        return AxisBuild(&report, &def);
    }
    static int32_t find(const NodeTreeType& t, int16_t type, int16_t key) {
        // Answers the first match in node order, or -1. Where an axis lists an entry under several
        // parents, look at the parent too, as taxRow does.
        for (const Node& n : t.nodes)
            if (n.type == type && n.key == key)
                return n.index;
        return -1;
    }
    static std::vector<int32_t> children(const NodeTreeType& t, int32_t node) {
        std::vector<int32_t> out;
        // Direct children only, in drawing order: firstChild leads to the first, next from one to
        // the following, and -1 ends the chain.
        for (int32_t c = t.nodes[size_t(node)].firstChild; c != -1; c = t.nodes[size_t(c)].next)
            out.push_back(c);
        return out;
    }
    // Asks the tree's own lookup, the one that decides at generation where a line counts. An
    // answer of -1 means that the line is in no row of the report.
    static int32_t place(NodeTreeType& t, int16_t item, bool purchOrd = false, int16_t name = 0) {
        Target line;
        line.item = item;
        line.isPurchOrd = purchOrd;
        line.name = name;
        bool again = false;
        return t.findTx(&t, 0, &line, 0, nullptr, &again);
    }
    QString label(const NodeTreeType& t, int32_t node) const {
        return NodeLabelText(&t, t.nodes[size_t(node)].headerLabel);
    }
    // The sales tax report over the first four weeks of this month, opened as its menu row opens it.
    ReportDefType* salesTaxReport() {
        DateCritType dates;
        dates.code = 13;
        dates.from = firstOfMonth();
        // The 1st plus 27 days is the 28th, a date that February has as well.
        dates.to = DateAdd(firstOfMonth(), 27);
        EXPECT_TRUE(CreateStdReport(17, &dates, nullptr, false, nullptr, false));
        turn();
        return reportOf(frontReport());
    }
    // The tax item's row under its agency.
    int32_t taxRow(const NodeTreeType& rows, int16_t taxItem) const {
        // The tax axis repeats each tax item under each vendor, so type and key alone could find
        // another agency's row. The parent's key settles it.
        for (const Node& n : rows.nodes)
            if (n.type == kNodeItemEntry && n.key == taxItem && rows.nodes[size_t(n.parent)].key == acme)
                return n.index;
        return -1;
    }
    int16_t payableAccount() {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        return int16_t(FindSpecialAccnt(*connection, 4, true));
    }
    // Records a transaction of the lines given (the first its source line); answers its header.
    uint32_t recordLines(int16_t view, std::vector<Target> lines) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = e->oldView = view;
        TransType& t = *e->newT;
        t.date = firstOfMonth();
        // SetTotTargets counts the lines after the source line: three lines need a total of 2 and
        // fill targs[0] to targs[2].
        EXPECT_TRUE(t.SetTotTargets(int16_t(lines.size() - 1)));
        for (size_t i = 0; i < lines.size(); ++i)
            t.targs[i] = lines[i];
        t.numItemTargs = uint16_t(lines.size() - 1);
        EXPECT_TRUE(store::BeginTransaction(*connection));
        const int32_t master = RecordTrans(*connection, *e, false);
        EXPECT_GT(master, 0);
        EXPECT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
        // A failed record must not turn into a huge unsigned number, so anything below zero
        // becomes 0.
        return uint32_t(std::max(master, 0));
    }
    // Debits are positive and credits negative, in cents. The lines of one transaction must add up
    // to zero, as in 108000 - 100000 - 8000.
    static Target line(int16_t accnt, int64_t cents, int16_t item, int16_t name, bool taxable = false) {
        Target t;
        t.accnt = accnt;
        t.amount = Money(cents);
        t.item = item;
        t.name = name;
        t.isTaxable = taxable;
        return t;
    }

    ReportDefType report;
    int16_t asset = 0, cogs = 0, acme = 0, best = 0, cafe = 0;
    int16_t widget = 0, blue = 0, axle = 0, old = 0, design = 0, group = 0;
};

// Checks the item axis from three sides: the shape of the tree, the row a line falls into, and the
// filters a drill-down from a row sets.
TEST_F(ItemAxesTest, ItemsBySectionWithSubItemsAndTheParentsOwnLines) {
    std::unique_ptr<NodeTreeType> t = build(21);
    ASSERT_TRUE(t);
    const int32_t section = find(*t, kNodeItemSectionInv, 0);
    const int32_t w = find(*t, kNodeItemEntry, widget), b = find(*t, kNodeItemEntry, blue);
    // A parent item has two nodes with the same key: its heading, and an other-node for lines that
    // name the parent itself.
    const int32_t own = find(*t, kNodeItemOther, widget);
    ASSERT_TRUE(section >= 0 && w >= 0 && b >= 0 && own >= 0);
    EXPECT_EQ(t->nodes[size_t(w)].parent, section);
    // The sub-item under its parent, the parent's own lines in the other-node after it.
    EXPECT_EQ(children(*t, w), (std::vector<int32_t>{b, own}));
    // A line of Widget goes to the other-node and not to the heading, so that the heading can be
    // the sum of everything below it.
    EXPECT_EQ(place(*t, widget), own);
    EXPECT_EQ(place(*t, blue), b);
    EXPECT_TRUE(t->nodes[size_t(w)].noHeaderAmounts);
    // A sales report keeps inactive parts; a group of type 11 has no section, nor do its lines.
    EXPECT_GE(find(*t, kNodeItemEntry, old), 0);
    EXPECT_EQ(find(*t, kNodeItemEntry, group), -1);
    EXPECT_EQ(place(*t, group), -1);
    EXPECT_EQ(place(*t, design), find(*t, kNodeItemEntry, design));
    // The record number that closes an item group on a form is no item, so such a line has no row
    // either.
    EXPECT_EQ(place(*t, kItemGroupEndRecNum), -1);
    EXPECT_EQ(place(*t, 0), find(*t, kNodeNoItem, 0));
    // Without unassigned lines the no-item node is missing and those lines do not count.
    std::unique_ptr<NodeTreeType> omitted = build(21, 10, true);
    ASSERT_TRUE(omitted);
    EXPECT_EQ(find(*omitted, kNodeNoItem, 0), -1);
    EXPECT_EQ(place(*omitted, 0), -1);
    // Sections only.
    std::unique_ptr<NodeTreeType> types = build(20);
    ASSERT_TRUE(types);
    EXPECT_EQ(find(*types, kNodeItemEntry, widget), -1);
    // With only sections built, an item's line still counts, one level higher.
    EXPECT_EQ(place(*types, blue), find(*types, kNodeItemSectionInv, 0));

    // Drill-down: the item with its sub-items, the parent alone, no item, a section.
    TCritEditType crit;
    // A filter's number runs through the list's fixed choices first and then through the records
    // from 1. With 10 fixed choices, record 3 would be 10 + 3 - 1 = 12.
    const int16_t fixed = EdListCritFixedCount(gpItemList(), 0);
    ASSERT_TRUE(SetZTItemAxis(&crit, t.get(), w));
    EXPECT_EQ(crit.itemCrit.crit, fixed + widget - 1);
    EXPECT_FALSE(crit.itemCrit.exclusive);
    ASSERT_TRUE(SetZTItemAxis(&crit, t.get(), own));
    // The same filter object is used again on purpose: the own-lines row has to switch exclusive
    // on where the heading had left it off.
    EXPECT_TRUE(crit.itemCrit.exclusive);
    TCritEditType none;
    ASSERT_TRUE(SetZTItemAxis(&none, t.get(), find(*t, kNodeNoItem, 0)));
    EXPECT_TRUE(none.itemCrit.blankOnly);
    TCritEditType parts;
    ASSERT_TRUE(SetZTItemAxis(&parts, t.get(), section));
    EXPECT_EQ(parts.itemCrit.crit, 4);
}

// Both loops build the same axis and change nothing but the report's number, so the number alone
// decides whether Old Part is listed.
TEST_F(ItemAxesTest, InventoryReportsLeaveInactivePartsOut) {
    for (int16_t id : {89, 90, 92, 93, 94, 95}) {
        SCOPED_TRACE(id);
        std::unique_ptr<NodeTreeType> t = build(53, id);
        ASSERT_TRUE(t);
        EXPECT_EQ(find(*t, kNodeItemEntry, old), -1);
        EXPECT_GE(find(*t, kNodeItemEntry, axle), 0);
        EXPECT_EQ(find(*t, kNodeItemEntry, design), -1); // inventory parts only
    }
    for (int16_t id : {85, 91, 97}) {
        std::unique_ptr<NodeTreeType> t = build(53, id);
        ASSERT_TRUE(t);
        EXPECT_GE(find(*t, kNodeItemEntry, old), 0) << id;
    }
}

// The two rows have a fixed order, posted lines first and purchase orders second; a flag on the
// line chooses between them.
TEST_F(ItemAxesTest, TheGlancereportGivesEveryItemAPostedAndAPurchaseOrderRow) {
    std::unique_ptr<NodeTreeType> t = build(39, 97);
    ASSERT_TRUE(t);
    for (int16_t item : {blue, axle}) {
        const int32_t node = find(*t, kNodeItemEntry, item);
        ASSERT_GE(node, 0);
        const std::vector<int32_t> rows = children(*t, node);
        ASSERT_EQ(rows.size(), 2u) << item;
        EXPECT_EQ(t->nodes[size_t(rows[0])].type, kNodeItemPosted);
        EXPECT_EQ(t->nodes[size_t(rows[1])].type, kNodeItemOnOrder);
        EXPECT_EQ(place(*t, item), rows[0]);
        EXPECT_EQ(place(*t, item, true), rows[1]);
        TCritEditType crit;
        ASSERT_TRUE(SetZTInvItemGRAxis(&crit, t.get(), rows[1]));
        // The item filter alone would list posted lines and orders together, so the on-order row
        // adds a posting filter to it.
        EXPECT_EQ(crit.postingFilter, 1);
        EXPECT_EQ(crit.itemCrit.crit, EdListCritFixedCount(gpItemList(), 0) + item - 1);
    }
    // The parent's own lines (its other-node) get the two rows too.
    const int32_t own = find(*t, kNodeItemOther, widget);
    // Blue Widget and Axle have no sub-items. Widget does, so its two rows hang below its
    // other-node and not directly below its heading.
    ASSERT_GE(own, 0);
    EXPECT_EQ(children(*t, own).size(), 2u);
}

TEST_F(ItemAxesTest, InventoryByVendorListsAnItemOnceUnderItsPreferredVendorByName) {
    std::unique_ptr<NodeTreeType> t = build(54, 90);
    ASSERT_TRUE(t);
    const int32_t bestRow = find(*t, kNodeNameEntry, best);
    ASSERT_GE(bestRow, 0);
    EXPECT_TRUE(t->nodes[size_t(bestRow)].noZoom);
    std::vector<QString> names;
    // Nodes of other types are passed over. Widget was added before Axle, so the expected order
    // can only come from sorting by name.
    for (int32_t c : children(*t, bestRow))
        if (t->nodes[size_t(c)].type == kNodeItemEntry)
            names.push_back(label(*t, c));
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Axle"), QStringLiteral("Widget")}));
    // An item has one preferred vendor and so one row. A second row would count its stock twice in
    // the totals.
    int count = 0;
    for (const Node& n : t->nodes)
        count += n.type == kNodeItemEntry && n.key == widget ? 1 : 0;
    EXPECT_EQ(count, 1);
    // The inactive part of Acme is left out; the sub-item without a vendor is in the no-vendor row.
    EXPECT_EQ(find(*t, kNodeItemEntry, old), -1);
    const int32_t noVendor = find(*t, kNodeNoName, 0);
    ASSERT_GE(noVendor, 0);
    // Blue Widget was given no vendor of its own and does not take over the one of its parent.
    EXPECT_EQ(t->nodes[size_t(find(*t, kNodeItemEntry, blue))].parent, noVendor);
    EXPECT_EQ(place(*t, axle), find(*t, kNodeItemEntry, axle));
    EXPECT_EQ(place(*t, blue), find(*t, kNodeItemEntry, blue));
    // A line without an item has no row here, unlike on the item axis, which has a no-item node
    // for it.
    EXPECT_EQ(place(*t, 0), -1);
}

// The tax axis crosses vendors with tax items. A line is placed by its name first and then by its
// item, so each vendor row, the no-vendor row included, must hold both taxes.
TEST_F(ItemAxesTest, SalesTaxItemsUnderEveryAgencyAndACustomersLineInTheNoVendorRow) {
    const int16_t state = addItem("State Tax", kItemSalesTax, 0, acme);
    const int16_t city = addItem("City Tax", kItemSalesTax, 0, best);
    std::unique_ptr<NodeTreeType> t = build(45, 17);
    ASSERT_TRUE(t);
    const int32_t noVendor = find(*t, kNodeNoName, 0);
    for (int32_t row : {find(*t, kNodeNameEntry, acme), find(*t, kNodeNameEntry, best), noVendor}) {
        ASSERT_GE(row, 0);
        std::vector<QString> items;
        for (int32_t c : children(*t, row))
            if (t->nodes[size_t(c)].type == kNodeItemEntry)
                items.push_back(label(*t, c));
        EXPECT_EQ(items, (std::vector<QString>{QStringLiteral("City Tax"), QStringLiteral("State Tax")}));
    }
    Target line;
    line.item = state;
    line.name = cafe; // a customer: no vendor row
    bool again = false;
    const int32_t placed = FindTxInSalesTaxAxis(t.get(), 0, &line, 0, nullptr, &again);
    ASSERT_GE(placed, 0);
    EXPECT_EQ(t->nodes[size_t(placed)].parent, noVendor);
    EXPECT_EQ(t->nodes[size_t(placed)].key, state);
    line.name = 0;
    // A line without a name lands in the very row that the customer's line did.
    EXPECT_EQ(FindTxInSalesTaxAxis(t.get(), 0, &line, 0, nullptr, &again), placed);
    line.name = best;
    line.item = city;
    const int32_t atBest = FindTxInSalesTaxAxis(t.get(), 0, &line, 0, nullptr, &again);
    ASSERT_GE(atBest, 0);
    EXPECT_EQ(t->nodes[size_t(atBest)].parent, find(*t, kNodeNameEntry, best));
    TCritEditType crit;
    ASSERT_TRUE(SetZTSalesTaxAxis(&crit, t.get(), atBest));
    EXPECT_EQ(crit.itemCrit.crit, EdListCritFixedCount(gpItemList(), 0) + city - 1);
    // A cell of this axis stands for an item and an agency, so a drill-down has to set both
    // filters.
    EXPECT_EQ(crit.nameCrit.crit, EdListCritFixedCount(gpNameList(), 0) + best - 1);
}

TEST_F(ItemAxesTest, DebitAndCreditAndIncomeAgainstExpense) {
    std::unique_ptr<NodeTreeType> t = build(23, 27);
    ASSERT_TRUE(t);
    // Two nodes and no root above them: node 0 takes debits and node 1 credits.
    ASSERT_EQ(t->count(), 2);
    Target line;
    bool again = false;
    // Zero counts as a debit; a single cent below zero is already a credit.
    for (auto [cents, node] : {std::pair{0, 0}, {500, 0}, {-1, 1}}) {
        line.amount = Money(cents);
        EXPECT_EQ(FindTxInDRCRAxis(t.get(), 0, &line, 0, nullptr, &again), node) << cents;
    }
    std::unique_ptr<NodeTreeType> ie = build(41, 33);
    ASSERT_TRUE(ie);
    line.accnt = sales;
    EXPECT_EQ(FindTxInIncExpSmryAxis(ie.get(), 0, &line, 0, nullptr, &again), 0);
    line.accnt = rent;
    EXPECT_EQ(FindTxInIncExpSmryAxis(ie.get(), 0, &line, 0, nullptr, &again), 1);
    // A line without an account falls on the expense side, so it is still counted somewhere.
    line.accnt = 0;
    EXPECT_EQ(FindTxInIncExpSmryAxis(ie.get(), 0, &line, 0, nullptr, &again), 1);
}

TEST_F(ItemAxesTest, PayrollGroupsHoldTheirAccountsWhenMoreThanOne) {
    // The payroll axis reads its accounts from the preferences. They are the program's own, so the
    // whole set is saved, cleared and then given one wage and two withholding accounts.
    Prefs& prefs = *PrefGetPref();
    const std::array<int16_t, Prefs::kPayrollWageAccounts> saved = prefs.prWage();
    const int16_t wages = account("Wages", 12), fed = account("Federal WH", 7),
                  state = account("State WH", 7);
    prefs.payrollAccnts().fill(0);
    prefs.setPrWage(0, wages);
    prefs.setPrWH(0, fed);
    prefs.setPrWH(1, state);
    std::unique_ptr<NodeTreeType> t = build(49, 26);
    // Put back right after the build and before the first ASSERT, so that a failure cannot leave
    // them changed. The lookup at the end runs on the tree alone.
    prefs.payrollAccnts() = saved;
    ASSERT_TRUE(t);
    const int32_t top = find(*t, kNodePayrollTop, 0), held = find(*t, kNodeWithholdGroup, 0);
    ASSERT_TRUE(top >= 0 && held >= 0);
    // A group node appears only when it would hold more than one account. The single wage account
    // sits directly under the top, while the two withholding accounts share a group.
    EXPECT_EQ(find(*t, kNodeWageGroup, 0), -1);
    EXPECT_EQ(t->nodes[size_t(find(*t, kNodeAccntEntry, wages))].parent, top);
    EXPECT_EQ(t->nodes[size_t(find(*t, kNodeAccntEntry, fed))].parent, held);
    EXPECT_EQ(t->nodes[size_t(find(*t, kNodeAccntEntry, state))].parent, held);
    EXPECT_EQ(t->nodes[size_t(held)].parent, top);
    Target line;
    line.accnt = state;
    EXPECT_EQ(FindTxInPayrollAxis(t.get(), 0, &line, 0, nullptr, nullptr), find(*t, kNodeAccntEntry, state));
}

// Runs four list axes through the same checks. Each brings its own lookup and drill-down
// functions, so both are called through the tree's pointers.
TEST_F(ItemAxesTest, ListAxesPutLinesWithoutAnEntryInTheNoEntryNode) {
    struct Case {
        int16_t kind;
        int16_t noneType;
    };
    for (const Case& c :
         {Case{19, kNodeNoClass}, Case{22, kNodeNoShip}, Case{50, kNodeNoTerms}, Case{51, kNodeNoPayMeth}}) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<NodeTreeType> t = build(c.kind, 3);
        ASSERT_TRUE(t);
        const int32_t none = find(*t, c.noneType, 0);
        ASSERT_GE(none, 0);
        Target line;
        Master header;
        bool again = false;
        EXPECT_EQ(t->findTx(t.get(), 0, &line, 0, &header, &again), none);
        TCritEditType crit;
        ASSERT_TRUE(t->setZTCrit(&crit, t.get(), none));
        std::unique_ptr<NodeTreeType> omitted = build(c.kind, 3, true);
        ASSERT_TRUE(omitted);
        // With unassigned lines omitted the node is gone and the same empty line gets -1: it drops
        // out of the report and does not move to another row.
        EXPECT_EQ(find(*omitted, c.noneType, 0), -1);
        EXPECT_EQ(omitted->findTx(omitted.get(), 0, &line, 0, &header, &again), -1);
    }
}

TEST_F(ItemAxesTest, TheTrialBalanceDebitsEqualCreditsAndSqlitesSums) {
    ReportDefType* r = reportOf(open(198));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, 27);
    int64_t debits = 0, credits = 0;
    for (const auto& [accnt, cents] : sums())
        (cents < 0 ? credits : debits) += cents;
    ASSERT_GT(debits, 0);
    EXPECT_EQ(debits, -credits);
    // Row 0 is the top node and holds the totals; the last argument chooses the debit or the
    // credit column.
    EXPECT_EQ(Cents(GetBalFromArray(r, 0, 0, 0)), debits);
    EXPECT_EQ(Cents(GetBalFromArray(r, 0, 0, 1)), credits);
    // Each account's balance on its own side.
    EXPECT_EQ(Cents(GetBalFromArray(r, r->rowTree->index[size_t(rent)], 0, 0)), 80000);
    // The tree's index leads from an account's number to its row. Sales has its 1,434.56 in the
    // credit column and keeps the minus sign.
    EXPECT_EQ(Cents(GetBalFromArray(r, r->rowTree->index[size_t(sales)], 0, 1)), -143456);
}

// The journal finds a transaction's row through a map. The plain walk over the rows is the
// reference, and both must agree for each transaction, an unknown one included.
TEST_F(ItemAxesTest, TheJournalsRowMapFindsWhatTheWalkFinds) {
    ReportDefType* r = reportOf(open(199));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, 28);
    NodeTreeType& rows = *r->rowTree;
    std::vector<int32_t> transRows = children(rows, 0);
    ASSERT_EQ(transRows.size(), 5u); // the fixture's five transactions
    for (int32_t row : transRows) {
        Target line;
        line.master = int32_t(rows.nodes[size_t(row)].keyTrans);
        EXPECT_EQ(FindTxInJournalAxis(&rows, 0, &line, 0, nullptr, nullptr), row);
        EXPECT_EQ(FindTxInJournalAxisByWalk(&rows, uint32_t(line.master)), row);
        // Each transaction's two lines are in its row.
        EXPECT_EQ(rows.nodes[size_t(row)].txCount, 2u);
    }
    Target stranger;
    // No transaction of this small company has this number, so neither way may find a row.
    stranger.master = 999999;
    EXPECT_EQ(FindTxInJournalAxis(&rows, 0, &stranger, 0, nullptr, nullptr), -1);
    EXPECT_EQ(FindTxInJournalAxisByWalk(&rows, 999999), -1);
}

TEST_F(ItemAxesTest, SalesByItemCountsEachItemsLinesInItsRow) {
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    store::BeginTransaction(*connection);
    const int16_t receivables = int16_t(FindSpecialAccnt(*connection, 2, true));
    // The account is looked up in a store transaction of its own, which is committed before the
    // invoice is recorded.
    ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
    ASSERT_GT(receivables, 0);
    // An invoice selling two widgets for 30.00 and one blue widget for 12.50.
    std::unique_ptr<TEditType> e = NewTEditType();
    e->view = e->oldView = 4;
    TransType& t = *e->newT;
    t.date = firstOfMonth();
    ASSERT_TRUE(t.SetTotTargets(2));
    t.targs[0].accnt = receivables;
    // 42.50 receivable against 30.00 and 12.50 of sales, so the invoice balances. Sold quantities
    // are negative, as they leave the stock.
    t.targs[0].amount = Money(4250);
    t.targs[0].name = cafe;
    t.targs[1].accnt = sales;
    t.targs[1].amount = Money(-3000);
    t.targs[1].item = widget;
    t.targs[1].quantity = QntyCreate(kBalNegative, 2, 0, false);
    t.targs[1].name = cafe;
    t.targs[2].accnt = sales;
    t.targs[2].amount = Money(-1250);
    t.targs[2].item = blue;
    t.targs[2].quantity = QntyCreate(kBalNegative, 1, 0, false);
    t.targs[2].name = cafe;
    t.numAccntTargs = 1;
    ASSERT_GT(RecordTrans(*connection, *e, false), 0);
    turn();

    ReportDefType* r = reportOf(open(181));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, 10);
    NodeTreeType& rows = *r->rowTree;
    const int32_t own = find(rows, kNodeItemOther, widget), b = find(rows, kNodeItemEntry, blue);
    ASSERT_TRUE(own >= 0 && b >= 0);
    // The amount follows the quantity among the sub-columns; the cells keep the books' sign, which the
    // rows flip to show sales positive.
    const int32_t amount = r->compareCols.qty ? 1 : 0;
    EXPECT_EQ(Cents(GetBalFromArray(r, own, 0, amount)), -3000);
    EXPECT_EQ(Cents(GetBalFromArray(r, b, 0, amount)), -1250);
    // The heading adds the other-node and the sub-item: 30.00 + 12.50 = 42.50.
    EXPECT_EQ(Cents(GetBalFromArray(r, find(rows, kNodeItemEntry, widget), 0, amount)), -4250);
    EXPECT_EQ(rows.nodes[0].flip, 1u);
}

// With inventory, a sales report's cost column takes an inventory part's cost of goods; its cost lines add
// nothing to quantity or amount, and a service item shows no cost.
TEST_F(ItemAxesTest, SalesByItemTakesAnInventoryPartsCostAndShowsNoneForAService) {
    const int16_t receivable = account("Accounts Receivable", 1);
    // Four widgets bought at 9.00, then two sold: 18.00 of cost.
    Target bought = line(asset, 3600, widget, best);
    bought.quantity = QntyCreate(kBalPositive, 4, 0, false);
    // The purchase has to be recorded before the sale, so that there is a cost to take: 36.00 for
    // four is 9.00 each.
    recordLines(3, {line(checking, -3600, 0, best), bought});
    Target sold = line(sales, -3000, widget, cafe);
    sold.quantity = QntyCreate(kBalNegative, 2, 0, false);
    Target service = line(sales, -5000, design, cafe);
    service.quantity = QntyCreate(kBalNegative, 1, 0, false);
    // The receivable of 80.00 covers 30.00 for the widgets and 50.00 for the service.
    recordLines(4, {line(receivable, 8000, 0, cafe), sold, service});
    ReportDefType* r = reportOf(open(181));
    ASSERT_TRUE(r && r->reportDefType == 10 && r->compareCols.cogs);
    const NodeTreeType& rows = *r->rowTree;
    const int32_t part = find(rows, kNodeItemOther, widget), other = find(rows, kNodeItemEntry, design);
    ASSERT_TRUE(part >= 0 && other >= 0);
    // With quantity and cost shown, sub-column 0 is the quantity, 1 the amount and 4 the cost of
    // goods.
    const auto at = [&](int32_t row, int32_t sub) { return GetBalFromArray(r, row, 0, sub); };
    EXPECT_EQ(Cents(at(part, 1)), -3000) << "the sale only, without its cost lines";
    EXPECT_EQ(at(part, 0), QntyCreate(kBalNegative, 2, 0, false));
    EXPECT_EQ(Cents(at(part, 4)), 1800);
    EXPECT_EQ(Cents(at(other, 1)), -5000);
    // Empty and not zero: the cell stays blank for an item that has no cost at all.
    EXPECT_TRUE(at(other, 4).IsEmpty());
}

TEST_F(ItemAxesTest, RevenueTaxColumnsTakeTheTaxableRevenueBehindATaxLineAndLeaveOutTaxPayments) {
    const int16_t state = addItem("State Tax", kItemSalesTax, 0, acme);
    const int16_t payable = payableAccount();
    const int16_t receivable = account("Accounts Receivable", 1);
    // An invoice of 1,000.00 taxable sales and 80.00 tax, and a tax payment of 80.00.
    recordLines(4, {line(receivable, 108000, 0, cafe), line(sales, -100000, design, cafe, true),
                    line(payable, -8000, state, acme)});
    // The payment carries the same account, item and agency as the invoice's tax line, so only its
    // kind of transaction can keep it out of the tax column.
    recordLines(16, {line(checking, -8000, 0, acme), line(payable, 8000, state, acme)});
    ReportDefType* r = salesTaxReport();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->colAxis, 46);
    const int32_t row = taxRow(*r->rowTree, state);
    ASSERT_GE(row, 0);
    // All figures are read from the one row of the tax item, column by column.
    const auto cell = [&](int32_t col) { return Cents(GetBalFromArray(r, row, col, 0)); };
    // The revenue behind the tax line, split as the sales-tax calculation splits it (a customer not marked
    // taxable: all of it non-taxable).
    EXPECT_EQ(std::abs(cell(0)), 100000);
    // Column 0 is the whole revenue, and columns 1 and 2 are its two parts, so they must add up to
    // it however the split falls.
    EXPECT_EQ(cell(0), cell(1) + cell(2));
    EXPECT_EQ(cell(4), -8000); // the tax, without the payment
    EXPECT_EQ(cell(5), 0);     // every line: the tax and its payment
}

// On the cash basis an exempt sale's zero tax line reaches the report unchanged, and the revenue behind
// it counts as far as it was paid.
TEST_F(ItemAxesTest, OnTheCashBasisAnExemptSalesZeroTaxLineCountsItsPaidRevenue) {
    // Has to be set before the report is opened, which takes its basis from it (checked below as
    // basis 1). The last line of the test sets the preference to 1 again.
    PrefGetPref()->setTaxAppMeth(0);
    const int16_t state = addItem("State Tax", kItemSalesTax, 0, acme);
    const int16_t payable = payableAccount();
    const int16_t receivable = account("Accounts Receivable", 1);
    const uint32_t invoice =
        recordLines(4, {line(receivable, 100000, 0, cafe), line(sales, -100000, design, cafe),
                        line(payable, 0, state, acme)});
    // 600.00 of the 1,000.00 is paid. Recording the payment does not yet tie it to the invoice;
    // the link below does.
    const uint32_t payment =
        recordLines(7, {line(checking, 60000, 0, cafe), line(receivable, -60000, 0, cafe)});
    {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        // The link is what makes 600.00 of the sale count as paid. The block ends the connection
        // before the report reads the books.
        ASSERT_TRUE(
            GeneratePeloraLink(*connection, payment, invoice, Money(60000), kLinkInvoiceToPayment, nullptr));
    }
    turn();
    ReportDefType* r = salesTaxReport();
    ASSERT_TRUE(r && r->colAxis == 46);
    ASSERT_EQ(r->basis, 1);
    EXPECT_TRUE(r->critEdit->zeroLinesDirect);
    const int32_t row = taxRow(*r->rowTree, state);
    ASSERT_GE(row, 0);
    const auto cell = [&](int32_t col) { return Cents(GetBalFromArray(r, row, col, 0)); };
    // The tax line is zero, so no amount could show that it arrived; the row's line count does.
    EXPECT_GT(r->rowTree->nodes[size_t(row)].txCount, 0u);
    EXPECT_EQ(std::abs(cell(0)), 60000) << "the paid part of the sale";
    EXPECT_EQ(cell(1), cell(0)) << "all of it non-taxable";
    // The sale's line was recorded without the taxable mark, so nothing lands in the taxable part.
    EXPECT_EQ(cell(2), 0);
    EXPECT_EQ(cell(4), 0);
    PrefGetPref()->setTaxAppMeth(1);
}

// A sale recorded the old way carries its own tax amount, which the calculator answers with; the
// revenue behind its tax line is then an estimate.
class OldStyleRecalc : public InvRecalcType {
public:
    OldStyleRecalc(bool invert) : InvRecalcType(invert) {}
    // Answering true makes the caller take the amount from here. Only this answer is replaced; the
    // rest of the calculation stays the program's.
    bool oldStyleTax(BalType& amount) const override {
        amount = formTotal(IR_TAXABLE);
        return true;
    }
};

// The estimate warning shows once after the generation that raised it, not again while the estimate
// stays, and again after a generation without one.
TEST_F(ItemAxesTest, TheEstimateWarningShowsOnceUntilAGenerationWithoutAnEstimate) {
    const int16_t state = addItem("State Tax", kItemSalesTax, 0, acme);
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    const int16_t payable = int16_t(FindSpecialAccnt(*connection, 4, true));
    const int16_t receivable = account("Accounts Receivable", 1);
    auto e = NewTEditType();
    e->view = e->oldView = 4;
    TransType& t = *e->newT;
    t.date = firstOfMonth();
    // Marks the transaction as recorded the old way; apart from that it is an ordinary invoice of
    // 1,000.00 plus 80.00 tax.
    t.isOldTaxTrans = true;
    ASSERT_TRUE(t.SetTotTargets(2));
    t.targs[0].accnt = receivable;
    t.targs[0].amount = Money(108000);
    t.targs[0].name = cafe;
    t.targs[1].accnt = sales;
    t.targs[1].amount = Money(-100000);
    t.targs[1].item = design;
    t.targs[1].name = cafe;
    t.targs[1].isTaxable = true;
    t.targs[2].accnt = payable;
    t.targs[2].amount = Money(-8000);
    t.targs[2].item = state;
    t.targs[2].name = acme;
    t.numItemTargs = 2;
    ASSERT_TRUE(store::BeginTransaction(*connection));
    ASSERT_GT(RecordTrans(*connection, *e, false), 0);
    ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
    turn();
    const QString estimate = GetIndNSString(25100, 3);
    // Looks for the estimate text in both fields of each alert and then empties the list, so each
    // call answers only for what was shown since the one before.
    const auto warned = [&] {
        const bool shown = std::any_of(alerts.shown.begin(), alerts.shown.end(), [&](const AlertRequest& a) {
            return a.message == estimate || a.informativeText == estimate;
        });
        alerts.shown.clear();
        return shown;
    };
    // Exchanges the maker of the tax calculator for later generations. With true each calculator
    // reports an old tax amount; with false it is the program's own class again, as at the end of
    // the test.
    const auto legacy = [](bool on) {
        SetInvRecalcMaker([on](bool invert) -> std::unique_ptr<InvRecalc> {
            return on ? std::make_unique<OldStyleRecalc>(invert) : std::make_unique<InvRecalcType>(invert);
        });
    };
    DateCritType dates;
    dates.code = 13;
    dates.from = firstOfMonth();
    dates.to = DateAdd(firstOfMonth(), 27);
    legacy(true);
    alerts.shown.clear();
    ASSERT_TRUE(CreateStdReport(17, &dates, nullptr, false, nullptr, false));
    turn();
    ReportDefType* r = reportOf(frontReport());
    ASSERT_TRUE(r && r->colAxis == 46);
    EXPECT_TRUE(warned());
    ASSERT_TRUE(RptReGen(r));
    EXPECT_FALSE(warned()) << "still an estimate: not again";
    // This generation has no estimate. It shows nothing, but it lets the next estimate warn again.
    legacy(false);
    ASSERT_TRUE(RptReGen(r));
    EXPECT_FALSE(warned());
    legacy(true);
    ASSERT_TRUE(RptReGen(r));
    EXPECT_TRUE(warned()) << "an estimate again after a generation without one";
    legacy(false);
}

// Audit records of a deleted check: two states, the newest recording its deletion.
class DeletedCheckAudit : public AuditRecordReader {
public:
    // Key 7 has records 1 and 2, both for transaction 41 and both with the same lines from 300 on.
    // Only record 2, the newest, carries a time of deletion.
    bool readMaster(int32_t key, uint32_t recNum, AuditMaster& out) override {
        if (key != 7 || recNum < 1 || recNum > 2)
            return false;
        out.transNum = 41;
        out.firstTarg = 300;
        out.numTargets = 1;
        out.deleteTime = recNum == 2 ? deleted : 0;
        return true;
    }
    bool readTarget(uint32_t recNum, AuditTarget& out) override {
        out.view = 3;
        // With lines at 1 only record 300 exists; with 2 it is 300 and 301.
        return recNum >= 300 && recNum < uint32_t(300 + lines);
    }
    std::optional<QString> text(uint32_t) override { return std::nullopt; }
    // Transaction 900 is the only audited one. The answer pairs the key for readMaster with the
    // number of states.
    std::optional<std::pair<int32_t, uint32_t>> statesOf(uint32_t transaction) override {
        return transaction == 900 ? std::optional(std::pair<int32_t, uint32_t>{7, 2}) : std::nullopt;
    }
    // Steps through the audited transactions: from anything below 900 to 900, and from there to 0,
    // which ends the walk.
    uint32_t nextAudited(uint32_t after) override { return after < 900 ? 900 : 0; }
    int32_t deleted = 1767225600; // 1/1/2026 00:00 UTC
    int lines = 1;
};

TEST_F(ItemAxesTest, AnAuditRowOfADeletedTransactionReadsDeletedOnWithItsDateAndTime) {
    DeletedCheckAudit audit;
    // The reader is swapped in for the build only and taken out before the first ASSERT, because
    // audit lives on this test's stack. The labels checked below come from the finished tree.
    AuditRecordReader* before = SetAuditRecordReader(&audit);
    // The bare member report has no filters yet, so it is given a new set before the audit axis is
    // built.
    report.critEdit = TCritEditNew();
    report.showDeleted = true;
    std::unique_ptr<NodeTreeType> t = build(52, 84);
    SetAuditRecordReader(before);
    ASSERT_TRUE(t);
    // The books' own transactions first, then the deleted check's two states, newest first.
    std::vector<const Node*> states;
    // Collected in tree order, so states[0] is the upper row.
    for (const Node& n : t->nodes)
        if (n.auditHistory)
            states.push_back(&n);
    ASSERT_EQ(states.size(), 2u);
    // keyLong is the number of the audit record: 2, the deletion, stands above 1.
    EXPECT_EQ(states[0]->keyLong, 2u);
    EXPECT_EQ(states[1]->keyLong, 1u);
    // numTargets counts the lines after the source line, so its 1 makes two lines for the state.
    EXPECT_EQ(states[0]->txCount, 2u);
    // Only the start and the end of the label are compared: the kind and number 41 with the words
    // for deletion, then the time from the audit record.
    const QString text = label(*t, states[0]->index);
    EXPECT_TRUE(text.startsWith(GetIndNSString(7400, 151) + QStringLiteral(" (") + GetIndNSString(4300, 3) +
                                QStringLiteral(" 41) - deleted on ")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(DateAndTimeToString(audit.deleted))) << text.toStdString();
    // The older state has no heading of its own; the title stands once, on the newest.
    EXPECT_EQ(states[1]->headerLabel.kind, 0);
    // Without deleted transactions shown, only the books' own rows.
    report.showDeleted = false;
    SetAuditRecordReader(&audit);
    std::unique_ptr<NodeTreeType> own = build(52, 84);
    SetAuditRecordReader(before);
    ASSERT_TRUE(own);
    for (const Node& n : own->nodes)
        EXPECT_FALSE(n.auditHistory);
}

// The audit trail from the Reports menu: today's transactions with their lines, then the deleted check's
// states, drawn from its audit records; with auditing off a warning first, and the report all the same.
TEST_F(ItemAxesTest, TheAuditTrailListsTodaysChangesAndTheDeletedChecksStates) {
    DeletedCheckAudit audit;
    audit.lines = 2;
    // The reader stays installed to the last line this time, since drawing a history line and
    // regenerating the report both read the audit records again.
    AuditRecordReader* before = SetAuditRecordReader(&audit);
    PrefGetPref()->setAuditEnabled(false);
    alerts.shown.clear();
    ReportDefType* r = reportOf(open(270));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->reportDefType, 84);
    EXPECT_EQ(r->reportClass, 5);
    const QString off = GetIndNSString(25100, 2);
    EXPECT_TRUE(std::any_of(alerts.shown.begin(), alerts.shown.end(), [&](const AlertRequest& a) {
        return a.message == off || a.informativeText == off;
    }));
    // No column totals; whether a line posts, not whether it is paid or cleared.
    for (const TransDictEntry& e : r->transDict->entries) {
        EXPECT_FALSE(e.totalFlag1 || e.totalFlag2 || e.totalFlag3) << e.colID;
        if (e.colID == 19 || e.colID == 22 || e.colID == 89) {
            // Columns 19 and 22 must be marked unavailable and column 89 must not, so the flag has
            // to equal "not 89".
            EXPECT_EQ(e.unavailable, e.colID != 89) << e.colID;
        }
    }
    // The fixture's five transactions, each with its two lines, then the check's two states.
    const NodeTreeType& rows = *r->rowTree;
    std::vector<int32_t> current, states;
    for (int32_t c : children(rows, 0))
        (rows.nodes[size_t(c)].auditHistory ? states : current).push_back(c);
    ASSERT_EQ(current.size(), 5u);
    for (int32_t c : current)
        EXPECT_EQ(rows.nodes[size_t(c)].txCount, 2u) << c;
    ASSERT_EQ(states.size(), 2u);
    // The first history row has a higher index than the last current row, so the deleted check
    // comes after the books' own transactions.
    EXPECT_GT(states[0], current.back());
    // Asks for a line through the tree's callback with a row request, as drawing does, and turns a
    // refusal into null. Each line below is read before the next one is drawn.
    const auto draw = [&](int32_t node, int32_t offset) -> const TransLine* {
        TransFill fill;
        fill.nodeId = node;
        fill.lineIndex = offset;
        RenderRowRequest request;
        request.fill = &fill;
        return r->tree->callback(r->tree.get(), 2, reinterpret_cast<intptr_t>(&request), 0) ? request.line
                                                                                            : nullptr;
    };
    // A current line is the transaction line; a history line reads the audit records: the deletion on the
    // newest state, the earlier state marked prior, splits without the transaction's columns.
    const TransLine* now = draw(current[0], 0);
    ASSERT_TRUE(now && now->cell(4));
    EXPECT_EQ(now->cell(4)->date, firstOfMonth());
    const TransLine* deleted = draw(states[0], 0);
    ASSERT_TRUE(deleted && deleted->cell(37) && deleted->cell(2));
    EXPECT_EQ(deleted->cell(37)->text, QStringLiteral("Deleted"));
    EXPECT_EQ(deleted->cell(2)->number, 41);
    const TransLine* split = draw(states[0], 1);
    ASSERT_TRUE(split && split->cell(37));
    // The split's cell exists but is empty, so the state is named once and not on each line.
    EXPECT_TRUE(split->cell(37)->text.isEmpty());
    const TransLine* prior = draw(states[1], 0);
    ASSERT_TRUE(prior && prior->cell(37));
    EXPECT_EQ(prior->cell(37)->text, QStringLiteral("Prior"));
    EXPECT_FALSE(draw(states[0], 2)); // past the state's records
    // A check recorded while the report is open is on it after the regeneration.
    record(3, rent, 1500);
    // Looked up again after the turn, as the report has been generated anew since r was read.
    r = reportOf(frontReport());
    ASSERT_TRUE(r && r->reportDefType == 84);
    int currentRows = 0;
    for (int32_t c : children(*r->rowTree, 0))
        currentRows += r->rowTree->nodes[size_t(c)].auditHistory ? 0 : 1;
    // The fixture's five transactions and the new check; the two states are left out of the count.
    EXPECT_EQ(currentRows, 6);
    SetAuditRecordReader(before);
}

TEST(InventoryFigures, SalesPerWeekPercentagesAndReorderMarks) {
    const auto q = [](double v) { return Double2Bal(v, kBalQty, false); };
    const auto value = [](BalType b) { return Bal2Double(b); };
    struct Week {
        double flow;
        int32_t days;
        double want;
    };
    // Stock sold is a negative flow. -14 in 14 days is 7 a week; -10 in 3 days is 10 / 3 * 7 =
    // 23.33, rounded to 23.3. With no days or a negative number of them the flow is taken as it
    // is, 14. A positive flow gives negative sales.
    for (const Week& w : {Week{-14, 14, 7}, Week{-10, 3, 23.3}, Week{-14, 0, 14}, Week{-14, -5, 14},
                          Week{6, 7, -6}, Week{-1, 3, 2.3}}) {
        SCOPED_TRACE(w.flow);
        SCOPED_TRACE(w.days);
        EXPECT_DOUBLE_EQ(value(InvSalesPerWeek(q(w.flow), w.days)), w.want);
    }
    // A total of zero gives 0 and no division.
    EXPECT_DOUBLE_EQ(value(InvPercentOf(q(5), q(0))), 0);
    EXPECT_NEAR(value(InvPercentOf(q(1), q(3))), 0.333, 1e-9); // 33.3 %, as a percent
    // On hand and on order count together, and reaching the reorder point is enough: 7 + 5 = 12 is
    // marked, 8 + 5 = 13 is not.
    EXPECT_TRUE(InvNeedsReorder(q(7), q(5), q(12)));
    EXPECT_TRUE(InvNeedsReorder(q(7), q(4), q(12)));
    EXPECT_FALSE(InvNeedsReorder(q(8), q(5), q(12)));
    EXPECT_FALSE(InvNeedsReorder(q(0), q(0), QuantityType()));
    EXPECT_FALSE(InvNeedsReorder(q(0), q(0), q(0))); // a zero reorder point is none
}

// Adds purchases to the item company. cell() reads a generated figure from its slot, while
// lineOf() has the summary line filled as it is drawn, where marks, dates and vendor names appear.
class InventoryReportsTest : public ItemAxesTest {
protected:
    // A check buying the item's quantity for the amount, or a purchase order of it shipping on the date.
    void buy(int16_t item, uint32_t quantity, int64_t cents, bool order = false, DateType ship = {}) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        // One function makes both kinds, so that a posted purchase and an order differ only in
        // their view, their source account and the way their second line is counted.
        e->view = e->oldView = order ? 17 : 3;
        TransType& t = *e->newT;
        t.date = firstOfMonth();
        t.shipDate = ship;
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = order ? int16_t(FindSpecialAccnt(*connection, 10, false)) : checking;
        t.targs[0].amount = Money(-cents);
        t.targs[0].name = best;
        t.targs[1].accnt = asset;
        t.targs[1].item = item;
        t.targs[1].quantity = QntyCreate(kBalPositive, quantity, 0, false);
        // The amount is for the whole quantity: 10 pieces for 5000 cents are 5.00 each.
        t.targs[1].amount = Money(cents);
        t.targs[1].name = best;
        if (order)
            t.numItemTargs = 1;
        else
            t.numAccntTargs = 1;
        ASSERT_TRUE(store::BeginTransaction(*connection));
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
    }
    static double cell(ReportDefType* r, int32_t node, int32_t slot) {
        return Bal2Double(GetBalFromArray(r, node, slot, 0));
    }
    static TransLine lineOf(ReportDefType* r, int32_t node) {
        TransFill fill;
        fill.nodeId = node;
        TransLine line;
        EXPECT_TRUE(FillInInvSmryLine(r->tree.get(), fill, line));
        return line;
    }
};

TEST_F(InventoryReportsTest, ScreenshotStockStatusByItemShowsOnHandOnOrderAndReorderMarks) {
    buy(widget, 10, 5000);
    const DateType later = DateAdd(firstOfMonth(), 20), sooner = DateAdd(firstOfMonth(), 9);
    // The order that ships later is recorded first, so the next delivery checked below must come
    // from comparing dates and not from the order of recording.
    buy(axle, 5, 2500, true, later);
    buy(axle, 3, 1500, true, sooner);
    TFWindowRef window = open(277);
    ReportDefType* r = reportOf(window);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, 89);
    ASSERT_EQ(r->reportClass, 6);
    NodeTreeType& rows = *r->rowTree;
    const int32_t own = find(rows, kNodeItemOther, widget), a = find(rows, kNodeItemEntry, axle);
    ASSERT_TRUE(own >= 0 && a >= 0);
    EXPECT_EQ(find(rows, kNodeItemEntry, old), -1);
    EXPECT_DOUBLE_EQ(cell(r, own, kInvSlotOnHand), 10);
    EXPECT_DOUBLE_EQ(cell(r, own, kInvSlotOnOrder), 0);
    EXPECT_DOUBLE_EQ(cell(r, a, kInvSlotOnHand), 0);
    // Both open orders together, 5 + 3; neither of them adds to the quantity on hand.
    EXPECT_DOUBLE_EQ(cell(r, a, kInvSlotOnOrder), 8);
    // The parent's row adds its sub-items' figures; the top node all parts'.
    EXPECT_DOUBLE_EQ(cell(r, find(rows, kNodeItemEntry, widget), kInvSlotOnHand), 10);
    EXPECT_DOUBLE_EQ(cell(r, 0, kInvSlotOnOrder), 8);
    // Widget: 10 on hand, none on order, reorder point 12. Axle has no reorder point.
    const TransLine w = lineOf(r, own);
    // 10 on hand and none on order make 10, which is below the reorder point of 12, so the mark is
    // set.
    EXPECT_EQ(w.cells[53].number, 1);
    EXPECT_DOUBLE_EQ(Bal2Double(w.cells[39].bal), 10);
    EXPECT_DOUBLE_EQ(Bal2Double(w.cells[41].bal), 12);
    // Nothing on hand or on order but no reorder point: no mark, and no reorder point shown.
    const TransLine b = lineOf(r, find(rows, kNodeItemEntry, blue));
    EXPECT_EQ(b.cells[53].number, 0);
    EXPECT_TRUE(b.cells[41].bal.IsEmpty());
    const TransLine x = lineOf(r, a);
    EXPECT_EQ(x.cells[53].number, 0);
    EXPECT_DOUBLE_EQ(Bal2Double(x.cells[40].bal), 8);
    // The next delivery is the earlier order's.
    EXPECT_EQ(x.cells[48].date, sooner);
    EXPECT_EQ(x.cells[49].text, QStringLiteral("Best Parts"));
    QWidget* w2 = qobject_cast<QWidget*>(window);
    // The report's widget sits inside the subwindow that has the frame. The walk up the parents
    // finds it, because resizing the inner widget would not enlarge the window for the picture.
    for (QWidget* frame = w2; frame; frame = frame->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
            sub->resize(1060, 440);
            break;
        }
    turn();
    w2->repaint();
    turn();
    testsupport::SaveScreenshot(&main(), {}, screenshotPath("report_stock_status_by_item.png"), true);
}

// An inventory part's quick report: its posted lines in the first row, its purchase orders in the second.
TEST_F(InventoryReportsTest, AnInventoryPartsQuickReportSplitsPostedLinesFromPurchaseOrders) {
    // Five Axles are bought and three more are only ordered, which gives each of the two rows one
    // line.
    buy(axle, 5, 2500);
    buy(axle, 3, 1500, true, DateAdd(firstOfMonth(), 9));
    RptGlance(23, 0, gpItemList(), axle);
    turn();
    ReportDefType* r = reportOf(frontReport());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, 97);
    const NodeTreeType& rows = *r->rowTree;
    const int32_t a = find(rows, kNodeItemEntry, axle);
    ASSERT_GE(a, 0);
    const std::vector<int32_t> split = children(rows, a);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(rows.nodes[size_t(split[0])].txCount, 1u);
    EXPECT_EQ(rows.nodes[size_t(split[1])].txCount, 1u);
    // Another part's rows hold none of them.
    EXPECT_EQ(rows.nodes[size_t(find(rows, kNodeItemOther, widget))].txCount, 0u);
}

TEST_F(InventoryReportsTest, ValuationPercentagesAgainstTheTopNode) {
    buy(widget, 10, 5000);
    buy(axle, 2, 1500);
    ReportDefType* r = reportOf(open(280));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, 92);
    NodeTreeType& rows = *r->rowTree;
    const int32_t own = find(rows, kNodeItemOther, widget), a = find(rows, kNodeItemEntry, axle);
    ASSERT_TRUE(own >= 0 && a >= 0);
    EXPECT_DOUBLE_EQ(cell(r, own, kInvSlotValue), 50);
    EXPECT_DOUBLE_EQ(cell(r, 0, kInvSlotValue), 65);
    // Percentages are kept as fractions of the top node and rounded to three places: 50 / 65 =
    // 0.769 and 15 / 65 = 0.231, which make 1 together.
    EXPECT_NEAR(cell(r, own, kInvSlotValuePct), 0.769, 1e-9);
    EXPECT_NEAR(cell(r, a, kInvSlotValuePct), 0.231, 1e-9);
    EXPECT_DOUBLE_EQ(cell(r, 0, kInvSlotValuePct), 1);
    EXPECT_DOUBLE_EQ(cell(r, 0, kInvSlotRetailPct), 1);
    // Retail value: on hand times the price of 25.00.
    EXPECT_DOUBLE_EQ(cell(r, own, kInvSlotRetail), 250);
}

TEST_F(InventoryReportsTest, WorksheetAndPriceListCountEveryRowWithoutLists) {
    // Both reports print the item list and not the books, so they have no transaction lists. Each
    // node still gets a count above zero.
    for (int32_t command : {282, 283}) {
        SCOPED_TRACE(command);
        ReportDefType* r = reportOf(open(command));
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->txLists[1]);
        EXPECT_FALSE(r->txLists[5]);
        for (const Node& n : r->rowTree->nodes)
            EXPECT_GT(n.txCount, 0u) << n.index;
        WinClose(frontReport());
        turn();
    }
}

// The valuation detail: each item's lines with running figures, its closing figures in its total line.
class InventoryDetailTest : public InventoryReportsTest {
protected:
    static TransLine detail(ReportDefType* r, int32_t node, int32_t offset, int16_t message = 2) {
        TransFill fill;
        fill.nodeId = node;
        fill.lineIndex = offset;
        TransLine line;
        // Picks the function for the kind of line: 2 is a transaction line, 4 a group header and
        // anything else, 5 in the calls below, a total line. The offset counts the node's own
        // lines from 0.
        const bool made = message == 2   ? FillInInvTransLine(r->tree.get(), fill, line)
                          : message == 4 ? FillInInvTransHeader(r->tree.get(), fill, line)
                                         : FillInInvTransFooter(r->tree.get(), fill, line);
        EXPECT_TRUE(made);
        return line;
    }
    // Cells are found by column number and not by their place on the screen, so the order of the
    // columns does not matter.
    static double of(const TransLine& l, int16_t id) { return Bal2Double(l.cells[size_t(id)].bal); }
};

// Widget is bought twice so that a balance has to run on, and Blue Widget once at no cost.
// Expected at the end are 15 units for 80.00, 1 for nothing and 2 Axles for 15.00.
TEST_F(InventoryDetailTest, RunningFiguresAndClosingTotalsPerItem) {
    buy(widget, 10, 5000);
    buy(widget, 5, 3000);
    buy(axle, 2, 1500);
    buy(blue, 1, 0); // one unit at no cost
    TFWindowRef window = open(281);
    ReportDefType* r = reportOf(window);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, 93);
    ASSERT_EQ(r->reportClass, 8);
    NodeTreeType& rows = *r->rowTree;
    const int32_t own = find(rows, kNodeItemOther, widget), parent = find(rows, kNodeItemEntry, widget);
    const int32_t a = find(rows, kNodeItemEntry, axle), b = find(rows, kNodeItemEntry, blue);
    ASSERT_TRUE(own >= 0 && parent >= 0 && a >= 0 && b >= 0);
    ASSERT_EQ(rows.nodes[size_t(own)].txCount, 2u);
    // Widget's own lines run on from one to the next.
    const TransLine first = detail(r, own, 0), second = detail(r, own, 1);
    EXPECT_DOUBLE_EQ(of(first, 39), 10);
    EXPECT_DOUBLE_EQ(of(first, 43), 50);
    // The second line goes on from the first: 10 + 5 = 15 units and 50.00 + 30.00 = 80.00. Column
    // 26 keeps the line's own 5.
    EXPECT_DOUBLE_EQ(of(second, 39), 15);
    EXPECT_DOUBLE_EQ(of(second, 43), 80);
    EXPECT_DOUBLE_EQ(of(second, 26), 5);
    // A unit received at no cost shows as one out; with a cost as one in.
    EXPECT_DOUBLE_EQ(of(detail(r, b, 0), 26), -1);
    EXPECT_DOUBLE_EQ(of(detail(r, a, 0), 26), 2);
    // Total lines: a leaf closes on its last line, a parent on its children's closing figures; the
    // amount is the sum of the node's lines.
    for (TransDictEntry& e : r->transDict->entries)
        if (e.colID == 40 || e.colID == 30)
            e.visible = true;
    const TransLine ownTotal = detail(r, own, 0, 5), axleTotal = detail(r, a, 0, 5);
    EXPECT_DOUBLE_EQ(of(ownTotal, 39), 15);
    EXPECT_DOUBLE_EQ(of(ownTotal, 43), 80);
    EXPECT_DOUBLE_EQ(of(ownTotal, 30), 80);
    EXPECT_DOUBLE_EQ(of(axleTotal, 39), 2);
    EXPECT_DOUBLE_EQ(of(axleTotal, 43), 15);
    // Widget's heading adds its own 15 and Blue Widget's 1. The top node also adds the 2 Axles,
    // which makes 18, and its value is 80.00 + 0 + 15.00 = 95.00.
    EXPECT_DOUBLE_EQ(of(detail(r, parent, 0, 5), 39), 16);
    EXPECT_DOUBLE_EQ(of(detail(r, 0, 0, 5), 39), 18);
    EXPECT_DOUBLE_EQ(of(detail(r, 0, 0, 5), 43), 95);
    // Without a beginning-balance list the group header holds empty figures.
    const TransLine head = detail(r, own, 0, 4);
    EXPECT_TRUE(head.cells[39].bal.IsEmpty());
    EXPECT_TRUE(head.cells[43].bal.IsEmpty());
    // Posting lines only (the kind's own choice): the on-order column is blank.
    EXPECT_TRUE(detail(r, own, 0).cells[40].bal.IsEmpty());
    // The filter is read when the line is drawn, so changing it on the open report takes effect
    // without a new generation: 0 fills the column, 2 blanks it again.
    r->critEdit->postingFilter = 0;
    EXPECT_FALSE(detail(r, own, 0).cells[40].bal.IsEmpty());
    r->critEdit->postingFilter = 2;
    EXPECT_TRUE(detail(r, own, 0).cells[40].bal.IsEmpty());
    // A position the counts no longer hold draws a blank line and asks for a new report.
    r->needsRegen = false;
    // Widget's row has two lines, so offset 7 is past its end. The flag is cleared first to show
    // that this very call sets it.
    EXPECT_EQ(detail(r, own, 7).cells[39].kind, 0);
    EXPECT_TRUE(r->needsRegen);
}

TEST_F(InventoryDetailTest, AnItemWithoutLinesTotalsZeroAndOpenOrdersKeepTheirTotalsClear) {
    // Only Axle is ordered and nothing is bought, so Blue Widget has a row without lines.
    buy(axle, 3, 1200, true, DateAdd(firstOfMonth(), 5));
    ReportDefType* r = reportOf(open(281));
    ASSERT_TRUE(r);
    const int32_t x = find(*r->rowTree, kNodeItemEntry, blue);
    ASSERT_GE(x, 0);
    // A first line of -1 says that the node has none, so the total below cannot be taken from a
    // last line.
    ASSERT_EQ(r->rowTree->nodes[size_t(x)].firstTx, -1);
    for (TransDictEntry& e : r->transDict->entries)
        if (e.colID == 30)
            e.visible = true;
    const TransLine total = detail(r, x, 0, 5);
    EXPECT_EQ(total.cells[4].kind, 2);
    EXPECT_TRUE(total.cells[4].bal.IsEmpty());
    EXPECT_EQ(total.cells[39].kind, 3);
    // The closing figures are a real zero and not empty, so they print as 0, while the cell of
    // column 4 stays empty.
    EXPECT_TRUE(IsZero(total.cells[39].bal));
    EXPECT_TRUE(IsZero(total.cells[30].bal) && IsZero(total.cells[43].bal));
    for (const TransDictEntry& e : r->transDict->entries) {
        if (e.colID == 39 || e.colID == 43) {
            // Here the running columns have all three total flags. The open orders below clear
            // them for the same columns.
            EXPECT_TRUE(e.totalFlag1 && e.totalFlag2 && e.totalFlag3) << e.colID;
        }
    }
    WinClose(frontReport());
    turn();
    // The open purchase orders by item: the order's line under the one root, its ship date shown.
    ASSERT_TRUE(CreateStdReport(91, nullptr, nullptr, false, nullptr, false));
    turn();
    ReportDefType* po = reportOf(frontReport());
    ASSERT_TRUE(po);
    ASSERT_EQ(po->reportDefType, 91);
    // No item rows are built for this report: the root itself holds the order's line.
    ASSERT_EQ(po->rowTree->nodes[0].txCount, 1u);
    const TransLine line = detail(po, 0, 0);
    EXPECT_EQ(line.cells[52].date, DateAdd(firstOfMonth(), 5));
    EXPECT_DOUBLE_EQ(of(line, 30), 12);
    for (const TransDictEntry& e : po->transDict->entries) {
        if (e.colID == 30) {
            EXPECT_EQ(e.titleIndex, 70);
        }
        if (e.colID == 39 || e.colID == 43 || e.colID == 46) {
            EXPECT_FALSE(e.totalFlag1 || e.totalFlag2 || e.totalFlag3) << e.colID;
        }
    }
}

// Adds checks to two bank accounts. Checking has 101, 102, 102 and 105, so one number twice and a
// gap of 103 and 104; Savings has 7 and 8 with nothing out of order.
class MissingChecksTest : public ItemAxesTest {
protected:
    void SetUp() override {
        ItemAxesTest::SetUp();
        if (HasFatalFailure())
            return;
        savings = account("Savings", 0);
        for (const char* number : {"101", "102", "102", "105"})
            check(checking, number, 2500);
        check(savings, "7", 1000);
        check(savings, "8", 1000);
    }
    void TearDown() override {
        // The hooks are shared by the whole program and hold functions that refer to variables of
        // the finished test, so they are emptied before the next one.
        MissingCheckHooks() = {};
        ItemAxesTest::TearDown();
    }
    void check(int16_t bank, const char* number, int64_t cents) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->view = e->oldView = 3;
        TransType& t = *e->newT;
        t.date = firstOfMonth();
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = bank;
        t.targs[0].amount = Money(-cents);
        t.targs[0].document = QString::fromLatin1(number);
        // The number is written to the source line and to the transaction itself, so that both
        // agree.
        t.sourceDoc = QString::fromLatin1(number);
        t.targs[1].accnt = rent;
        t.targs[1].amount = Money(cents);
        t.numAccntTargs = 1;
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }
    // Each row of the report: its header text and its line count.
    std::vector<std::pair<QString, uint32_t>> rowsOf(ReportDefType* r) {
        std::vector<std::pair<QString, uint32_t>> out;
        // The report's rows are siblings starting at node 0; following next until -1 gives them in
        // the order shown.
        for (int32_t n = 0; n != -1; n = r->rowTree->nodes[size_t(n)].next)
            out.push_back({NodeLabelText(r->rowTree.get(), r->rowTree->nodes[size_t(n)].headerLabel),
                           r->rowTree->nodes[size_t(n)].txCount});
        return out;
    }
    int16_t savings = 0;
};

TEST_F(MissingChecksTest, ARegistersAccountSplitsBeforeADuplicateAndBeforeAGap) {
    int asked = 0;
    // Would let the report go on if it were asked, so only the count can show that the question
    // was wrongly put.
    MissingCheckHooks().askAccount = [&](int16_t&) {
        ++asked;
        return true;
    };
    ASSERT_TRUE(RegServices().missingChecks);
    RegServices().missingChecks(checking);
    turn();
    ReportDefType* r = reportOf(frontReport());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, 25);
    EXPECT_EQ(asked, 0); // a register's account is not asked for
    const auto rows = rowsOf(r);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].second, 2u); // 101, 102
    // The second 102 begins a new row, and so does 105, because 103 and 104 are missing before it.
    // Each title tells the reason for its break.
    EXPECT_EQ(rows[1], (std::pair{GetIndNSString(7200, 43), 1u}));
    EXPECT_EQ(rows[2], (std::pair{GetIndNSString(7200, 44), 1u}));
    EXPECT_TRUE(r->rowTree->nodes[size_t(r->rowTree->nodes[0].next)].noHeaderAmounts);
}

TEST_F(MissingChecksTest, TheMenuAsksWithTheFirstBankAccountAndACancelMakesNoReport) {
    int16_t offered = -1;
    // The hook receives the account to offer and may change it. Its answer says whether to go on,
    // so false is a cancel.
    MissingCheckHooks().askAccount = [&](int16_t& account) {
        offered = account;
        return false;
    };
    EXPECT_TRUE(DoMenuCommand(196, nullptr));
    turn();
    EXPECT_EQ(offered, checking);
    EXPECT_EQ(frontReport(), nullptr);
    // Chosen: the second bank account's checks, 7 and 8 in order.
    MissingCheckHooks().askAccount = [&](int16_t& account) {
        account = savings;
        return true;
    };
    ReportDefType* r = reportOf(open(196));
    ASSERT_TRUE(r);
    const auto rows = rowsOf(r);
    // 7 and 8 follow each other without a break, so there is a single row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].second, 2u);
    // Filters that name the account are not asked about.
    int asked = 0;
    // Counts the question and cancels, so a wrongly asked account would be noticed.
    MissingCheckHooks().askAccount = [&](int16_t&) { return ++asked, false; };
    // Copied before the report is closed, since the filters belong to it. They name Savings,
    // chosen in the run before.
    TCritEditType filters = *r->critEdit;
    WinClose(frontReport());
    turn();
    ASSERT_TRUE(CreateStdReport(25, nullptr, &filters, false, nullptr, false));
    turn();
    EXPECT_EQ(asked, 0);
}

// The same command as from the menu, but with a register in front: the account comes from the
// register and the question must not appear.
TEST_F(MissingChecksTest, ACheckingRegistersCommandOpensTheReportWithBothMarks) {
    int asked = 0;
    MissingCheckHooks().askAccount = [&](int16_t&) { return ++asked, false; };
    FormWinType* reg = RegAccnt(checking);
    ASSERT_TRUE(reg);
    turn();
    EXPECT_EQ(validate(196), 1);
    EXPECT_TRUE(DoMenuCommand(196, nullptr));
    turn();
    ReportDefType* r = reportOf(frontReport());
    ASSERT_TRUE(r);
    EXPECT_EQ(asked, 0);
    const auto rows = rowsOf(r);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].first, GetIndNSString(7200, 43));
    EXPECT_EQ(rows[2].first, GetIndNSString(7200, 44));
}

TEST_F(MissingChecksTest, TheAccountFormDrivenByKeysChoosesTheSecondBankAccount) {
    // The fixture's other tests replace the question. Here the hooks are emptied and the program's
    // own form is installed, so the real dialog is what gets driven.
    MissingCheckHooks() = {};
    InstallMissingChecks(); // the program's own question
    QString offered;
    const bool seen = withModalForm([&] { DoMenuCommand(196, nullptr); },
                                    [&](FormWinType* form) {
                                        QLineEdit* line = field(form, 5101);
                                        ASSERT_NE(line, nullptr);
                                        // Read before anything is typed, to see which account the
                                        // form offers by itself.
                                        offered = line->text();
                                        type(form, 5101, QStringLiteral("Savings"));
                                        click(form, 51);
                                    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(offered, QStringLiteral("Checking"));
    ReportDefType* r = reportOf(frontReport());
    ASSERT_TRUE(r);
    const auto rows = rowsOf(r);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].second, 2u); // checks 7 and 8
}

TEST_F(MissingChecksTest, ATransactionsJournalListsThatTransactionOnly) {
    // The last check of the savings account, by its number in the books.
    const QString sql =
        QStringLiteral("SELECT m.ZTRANSNUM FROM ZMASTERS m JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK "
                       "WHERE t.ZDOCUMENT = '8' LIMIT 1;");
    QProcess p;
    // The number is read from the company file by the sqlite3 tool, read-only and past the
    // program's own code, so the test does not rest on what it checks.
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file(), sql});
    ASSERT_TRUE(p.waitForFinished(30000));
    // Empty output or an error message turns into 0, which the next line catches.
    const int32_t transNum = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt();
    ASSERT_GT(transNum, 0);
    ASSERT_TRUE(tEditCommandHooks().makeReport);
    // The request is filled as the transaction window does it: the report, one day as its range,
    // and the transaction's number. It is used a second time below with only the report and one
    // flag changed.
    TEditReportRequest request;
    request.report = 79;
    request.dateRangeKind = 13;
    request.from = request.to = firstOfMonth();
    request.transNum = transNum;
    ASSERT_TRUE(tEditCommandHooks().makeReport(request));
    turn();
    ReportDefType* r = reportOf(frontReport());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->reportDefType, 79);
    const std::vector<int32_t> rows = children(*r->rowTree, 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(r->rowTree->nodes[size_t(rows[0])].txCount, 2u);
    // The history of the same transaction: its one source line, one group.
    request.report = 114;
    request.oneTransaction = true;
    ASSERT_TRUE(tEditCommandHooks().makeReport(request));
    turn();
    ReportDefType* h = reportOf(frontReport());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->reportDefType, 114);
    // One line in the list, the source line, where the journal of the same transaction has two.
    EXPECT_EQ(h->txLists[1]->count, 1u);
}

TEST_F(MissingChecksTest, TheJournalCommandOfAGeneralLedgerLineOpensThatTransactionsJournal) {
    TFWindowRef ledger = open(215);
    ReportDefType* gl = reportOf(ledger);
    ASSERT_TRUE(gl);
    Report* view = static_cast<Report*>(gl->tree->view);
    ASSERT_TRUE(view);
    // Select the first transaction line.
    int32_t row = -1;
    // Rows on the screen are counted separately from the report's row table, and MapRow leads from
    // one to the other. The loop stops at the first transaction line, past headings.
    for (int32_t v = 0; v < view->numVRows && row == -1; ++v)
        if (view->rows[size_t(MapRow(view->hVRows, v))].kind == kEntryLines)
            row = v;
    ASSERT_GE(row, 0);
    // The commands act on the selected row, so the selection is set in the view before they are
    // validated or run.
    view->selRow = row;
    view->selCol = 0;
    PlainMenuItem journal(257, QString::fromLatin1(kHandleMenuCommandAction));
    EXPECT_EQ(ReportValidateItem(gl, journal), 1);
    PlainMenuItem history(298, QString::fromLatin1(kHandleMenuCommandAction));
    EXPECT_EQ(ReportValidateItem(gl, history), 1);
    ASSERT_TRUE(ReportObeyCommand(gl, 257));
    turn();
    ReportDefType* r = reportOf(frontReport());
    ASSERT_TRUE(r);
    // The journal is a second report; the ledger stays as it was and is not turned into it.
    ASSERT_NE(r, gl);
    EXPECT_EQ(r->reportDefType, 79);
    EXPECT_EQ(children(*r->rowTree, 0).size(), 1u);
}

} // namespace
