// The transaction history report over a company the program started: an invoice paid by two payments,
// asked for as its form asks and from a general ledger line, its rows, paid amounts and open balance.
#include "ReportWindowFixture.h"

#include "app/document/MenuValidation.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/Report.h"
#include "reports/kinds/TransDetailReport.h"
#include "reports/kinds/TransHistoryReport.h"
#include "reports/kinds/TransReports.h"
#include "reports/kinds/Zoomthrough.h"
#include "reports/output/ReportDraw.h"
#include "reports/output/ReportLayout.h"
#include "support/Screenshot.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransIO.h"

#include <QMdiSubWindow>

namespace {

// Builds its transactions record by record with TargWrite, MasterWrite and LinkWrite, so a test
// sets each line's open balance and each link itself. Those figures have to agree with one
// another, since the helpers write them as given. put() returns a header's record number, link()
// joins two of those, and the static helpers read the rows of the report that results.
class TransHistoryReportTest : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the accounts are looked up.
        if (HasFatalFailure())
            return;
        receivable = account("Accounts Receivable", 1);
        undeposited = account("Undeposited Funds", 2);
        customer = addCustomer("Cafe Rio");
    }
    // Writes a name of type 0 in a list transaction of its own and returns its record number,
    // narrowed to the 16 bits in which a line keeps its name.
    int16_t addCustomer(const char* name) {
        Name n;
        n.name = QString::fromLatin1(name);
        n.type = 0;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 1, 0, n);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    // One line of a transaction for put(): a signed amount in cents and what is still open of it.
    // A line given without the third value has nothing open.
    struct Line {
        int16_t accnt;
        int64_t cents;
        int64_t open = 0;
    };
    // A transaction as the store keeps it: its lines chained from the header.
    uint32_t put(int16_t view, int32_t number, const std::vector<Line>& lines,
                 std::vector<uint32_t>* numbers = nullptr) {
        // Needs at least two lines, because the first line takes the second one's account as its
        // sibling. The record numbers of the header and of all lines are drawn before anything is
        // written, since each line names the header and the line after it.
        auto edit = store::TFCoreDataAccessHelper::newEditConnection();
        const uint32_t master = GetNextRecNum();
        std::vector<uint32_t> nums;
        for (size_t i = 0; i < lines.size(); ++i)
            nums.push_back(GetNextRecNum());
        EXPECT_TRUE(store::BeginTransaction(*edit));
        for (size_t i = 0; i < lines.size(); ++i) {
            Target t;
            t.view = view;
            t.date = firstOfMonth();
            // The first line is the source and every other line has it as sibling. For {checking,
            // payable, rent}, checking gets payable as sibling, and both payable and rent get
            // checking.
            t.isSource = i == 0;
            t.accnt = lines[i].accnt;
            t.siblingAccnt = i == 0 ? lines[1].accnt : lines[0].accnt;
            t.name = customer;
            t.amount = Money(lines[i].cents);
            t.openBalance = Money(lines[i].open);
            t.document = QString::number(number);
            t.master = int32_t(master);
            // Zero ends the chain. With three lines the first names the second, the second names
            // the third and the third holds 0; the header names only the first.
            t.nextTarg = i + 1 < lines.size() ? int32_t(nums[i + 1]) : 0;
            EXPECT_EQ(TargWrite(*edit, nums[i], t, false), nums[i]);
        }
        Master m;
        m.date = firstOfMonth();
        m.transNum = number;
        m.firstTarg = int32_t(nums[0]);
        EXPECT_TRUE(MasterWrite(*edit, master, m));
        EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());
        turn();
        // Hands back the line numbers in the order of the lines given, for tests that link one
        // particular line rather than a whole transaction.
        if (numbers)
            *numbers = nums;
        return master;
    }
    // A payment's link to the invoice (from the payment's line to the invoice's), stored with its mirror.
    void link(uint32_t payment, uint32_t invoice, int16_t type, int64_t cents, uint32_t from = 0,
              uint32_t to = 0) {
        auto edit = store::TFCoreDataAccessHelper::newEditConnection();
        EXPECT_TRUE(store::BeginTransaction(*edit));
        // Both numbers are needed before the first write, because each of the two records names
        // the other as its sibling. These locals hide the fixture's members of the same names, so
        // the payments a test keeps there are not touched.
        const uint32_t first = GetNextRecNum(), second = GetNextRecNum();
        Link l;
        l.type = type;
        l.amount = RecordAmounts::make(Money(cents));
        l.date = firstOfMonth().ToNormalizedNSDate();
        l.mOne = payment;
        l.mTwo = invoice;
        // Left at 0, the link names only the two transactions; a test that cares which lines are
        // joined passes their record numbers.
        l.tOne = from;
        l.tTwo = to;
        l.sibling = second;
        l.tOneIsSource = true;
        EXPECT_TRUE(LinkWrite(*edit, first, l));
        // The mirror swaps the ends, transactions and lines alike, and keeps type, amount and
        // date. Only the record written from the first argument's side has tOneIsSource set.
        l.mOne = invoice;
        l.mTwo = payment;
        l.tOne = to;
        l.tTwo = from;
        l.sibling = first;
        l.tOneIsSource = false;
        EXPECT_TRUE(LinkWrite(*edit, second, l));
        EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());
        turn();
    }
    // An invoice of 100.00 with 10.00 still open, paid by 60.00 and 30.00.
    void invoicePaidTwice() {
        // The open amount is typed in, not worked out, so it has to fit the links below: 10000 -
        // 6000 - 3000 = 1000. The sales line carries the same figures with the opposite sign.
        invoice = put(4, 7001, {{receivable, 10000, 1000}, {sales, -10000, -1000}});
        first = put(7, 7002, {{undeposited, 6000}, {receivable, -6000}});
        second = put(7, 7003, {{undeposited, 3000}, {receivable, -3000}});
        link(first, invoice, kLinkInvoiceToPayment, -6000);
        link(second, invoice, kLinkInvoiceToPayment, -3000);
    }
    // Follows firstChild and then next until -1, so the children come in display order; a node
    // without children gives an empty vector.
    static std::vector<int32_t> children(const NodeTreeType& t, int32_t node) {
        std::vector<int32_t> out;
        for (int32_t c = t.nodes[size_t(node)].firstChild; c != -1; c = t.nodes[size_t(c)].next)
            out.push_back(c);
        return out;
    }
    // Fills a line the way the detail reports (115 here) do. The history report has a filler of
    // its own, used by lineOf() below.
    static TransLine lineOfDetail(ReportDefType* r, int32_t node) {
        TransFill fill;
        fill.nodeId = node;
        TransLine out;
        EXPECT_TRUE(FillInTransDetailLine(r->tree.get(), fill, out));
        return out;
    }
    // Offset counts lines within the node. With total set, the footer filler is asked instead,
    // which gives the group's total and not one of its lines.
    static TransLine lineOf(ReportDefType* r, int32_t node, int32_t offset, bool total = false) {
        TransFill fill;
        fill.nodeId = node;
        fill.lineIndex = offset;
        TransLine out;
        EXPECT_TRUE(total ? FillInTransHistoryFooter(r->tree.get(), fill, out)
                          : FillInTransHistoryLine(r->tree.get(), fill, out));
        return out;
    }
    // The history as the invoice's form asks for it: one group, both payments, the open balance.
    void expectInvoiceHistory(ReportDefType* r) {
        // Returns nothing because the ASSERT macros only work in a void function. Both ways of
        // asking for the report run through these checks, which rely on invoicePaidTwice() having
        // set first and second.
        ASSERT_TRUE(r);
        ASSERT_EQ(r->reportDefType, 114);
        const NodeTreeType& rows = *r->rowTree;
        // Node 0 is the root. Under it stand one group for the transaction and, after it, the
        // footer row with the open balance.
        const std::vector<int32_t> top = children(rows, 0);
        ASSERT_EQ(top.size(), 2u);
        const int32_t group = top[0], footer = top[1];
        EXPECT_TRUE(rows.nodes[size_t(footer)].historyFooter);
        const std::vector<int32_t> in = children(rows, group);
        ASSERT_EQ(in.size(), 3u);
        const Node &base = rows.nodes[size_t(in[0])], &one = rows.nodes[size_t(in[1])],
                   &two = rows.nodes[size_t(in[2])];
        // The group begins with the invoice's own row, not marked as linked; the payments follow
        // in the order they were linked.
        EXPECT_FALSE(base.linkedTx);
        EXPECT_TRUE(one.linkedTx && two.linkedTx);
        EXPECT_EQ(one.keyTrans, first);
        EXPECT_EQ(two.keyTrans, second);
        EXPECT_NE(one.headerLabel.kind, 0); // only the first linked row has the header
        EXPECT_EQ(two.headerLabel.kind, 0);
        EXPECT_EQ(NodeLabelText(&rows, one.headerLabel), QString()) << "a blank line, not a total's text";
        // Each payment's row shows what it paid of the invoice; the group totals them.
        EXPECT_EQ(Cents(lineOf(r, in[1], 0).cells[56].bal), 6000);
        EXPECT_EQ(Cents(lineOf(r, in[2], 0).cells[56].bal), 3000);
        // 6000 + 3000 = 9000. The sum is checked twice, in the slot kept for the group and in the
        // total line made from it, since they are reached by different calls.
        EXPECT_EQ(Cents(GetBalFromArray(r, group, kTxSlotPaid, 0)), 9000);
        EXPECT_EQ(Cents(lineOf(r, group, 0, true).cells[56].bal), 9000);
        // The invoice's own line: its amount less what is open.
        EXPECT_EQ(Cents(lineOf(r, in[0], 0).cells[56].bal), 9000);
        // The footer: the open balance under the invoice's text.
        const TransLine end = lineOf(r, footer, 0);
        // The expected text is fetched from the same string list, so the check does not depend on
        // its wording.
        EXPECT_EQ(end.cells[3].text, GetIndNSString(7400, 180));
        EXPECT_EQ(Cents(end.cells[56].bal), 1000);
    }

    // List record numbers of the two accounts and the customer, set in SetUp().
    int16_t receivable = 0, undeposited = 0, customer = 0;
    // Header record numbers as put() returns them, set by each test for the transactions it makes;
    // 0 until then.
    uint32_t invoice = 0, first = 0, second = 0;
};

TEST_F(TransHistoryReportTest, ScreenshotAnInvoicePaidTwiceFromItsFormsCommand) {
    invoicePaidTwice();
    // The command takes the number written on the document, 7001, and not the record number that
    // put() returned.
    ASSERT_TRUE(TEditDoTransHistoryReport(7001));
    turn();
    TFWindowRef window = frontReport();
    expectInvoiceHistory(reportOf(window));
    // A double click on a payment's row opens that payment.
    ReportDefType* r = reportOf(window);
    // The root's first child is the group; its child 0 is the invoice itself, so child 1 is the
    // first payment.
    const int32_t paymentRow = children(*r->rowTree, children(*r->rowTree, 0)[0])[1];
    // ZoomOpens() is shared by the whole program. The hook captures a local variable, so the saved
    // targets go back right after the call, before an assertion can leave the test.
    const ZoomTargets saved = ZoomOpens();
    uint32_t opened = 0;
    ZoomOpens().openTransaction = [&](uint32_t recNum) { opened = recNum; };
    RptZoomthrough(r, paymentRow, 0, 0, 0);
    ZoomOpens() = saved;
    Target shown;
    // The zoom passes the record number of a line, not of a header, so the line is read and its
    // master compared with the payment.
    ASSERT_TRUE(TargetForRecNum(TFCompanyFileDoc::currentCompanyDoc()->connection(), opened, shown, true));
    EXPECT_EQ(uint32_t(shown.master), first);
    // The report window sits somewhere inside its MDI frame, and only the frame can be resized, so
    // the parents are climbed until it is found. The fixed size gives the picture the same extent
    // each time.
    for (QWidget* frame = qobject_cast<QWidget*>(window); frame; frame = frame->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
            sub->resize(1060, 360);
            break;
        }
    turn();
    qobject_cast<QWidget*>(window)->repaint();
    turn();
    testsupport::SaveScreenshot(&main(), {}, screenshotPath("report_transaction_history.png"), true);
}

// Reaches the history from a selected ledger line through menu command 298 and expects the same
// rows as from the form.
TEST_F(TransHistoryReportTest, AGeneralLedgerLineAndCommand298GiveTheSame) {
    invoicePaidTwice();
    ReportDefType* gl = reportOf(open(215));
    ASSERT_TRUE(gl);
    Report* view = static_cast<Report*>(gl->tree->view);
    ASSERT_TRUE(view);
    // Select a line of the invoice.
    TFConnection& c = TFCompanyFileDoc::currentCompanyDoc()->connection();
    bool selected = false;
    // Tries each visible row as the selection and stops at the first line of the invoice, which
    // leaves that line selected for the command below. The ledger has the invoice under both its
    // accounts, and either line will do.
    for (int32_t v = 0; v < view->numVRows && !selected; ++v) {
        if (view->rows[size_t(MapRow(view->hVRows, v))].kind != kEntryLines)
            continue;
        view->selRow = v;
        view->selCol = 0;
        // Gives the row's node and the line's offset in it; line stays negative if no line is
        // selected. The position in the transaction list is the node's firstTx plus that offset.
        int32_t row = -1, line = -1;
        ReportSelectedLine(gl, &row, &line);
        const Node& n = gl->rowTree->nodes[size_t(row)];
        Target t;
        selected = line >= 0 && TxListTargRead(gl->txLists[1].get(), uint32_t(n.firstTx + line), t) &&
                   uint32_t(t.master) == invoice;
    }
    ASSERT_TRUE(selected);
    PlainMenuItem history(298, QString::fromLatin1(kHandleMenuCommandAction));
    EXPECT_EQ(ReportValidateItem(gl, history), 1);
    ASSERT_TRUE(ReportObeyCommand(gl, 298));
    turn();
    ReportDefType* r = reportOf(frontReport());
    // The history has to come up as another report in front, with the ledger left as it was.
    ASSERT_NE(r, gl);
    expectInvoiceHistory(r);
    (void)c;
}

TEST_F(TransHistoryReportTest, APaymentLinkedTwiceIsOneRowAndATransactionWithoutLinksHasNoTotal) {
    invoice = put(4, 7001, {{receivable, 10000, 0}, {sales, -10000, 0}});
    first = put(7, 7002, {{undeposited, 10000}, {receivable, -10000}});
    // Two links join the same pair: 95.00 paid and 5.00 discount, together the invoice's 100.00.
    link(first, invoice, kLinkInvoiceToPayment, -9500);
    link(first, invoice, kLinkInvoiceDiscount, -500);
    put(3, 7004, {{rent, 2500}, {checking, -2500}});
    // Asked from the payment this time, so the invoice is the linked row.
    ASSERT_TRUE(TEditDoTransHistoryReport(7002));
    turn();
    ReportDefType* r = reportOf(frontReport());
    ASSERT_TRUE(r);
    const NodeTreeType& rows = *r->rowTree;
    const std::vector<int32_t> in = children(rows, children(rows, 0)[0]);
    ASSERT_EQ(in.size(), 2u); // the payment's line and one row for the invoice
    EXPECT_EQ(rows.nodes[size_t(in[1])].keyTrans, invoice);
    // The invoice's item lines are its detail block, and the group sums the invoice's amount.
    ASSERT_EQ(children(rows, in[1]).size(), 1u);
    EXPECT_EQ(Cents(GetBalFromArray(r, in[1], kTxSlotAmount, 0)), -10000);
    // -9500 - 500 = -10000. Seen from the payment the sum keeps the links' sign, while seen from
    // the invoice a link of -6000 shows as 6000.
    EXPECT_EQ(Cents(GetBalFromArray(r, in[1], kTxSlotPaid, 0)), -10000); // both links' amounts
    WinClose(frontReport());
    turn();
    ASSERT_TRUE(TEditDoTransHistoryReport(7004));
    turn();
    r = reportOf(frontReport());
    ASSERT_TRUE(r);
    const NodeTreeType& alone = *r->rowTree;
    const std::vector<int32_t> top = children(alone, 0);
    ASSERT_EQ(top.size(), 2u);
    // The check's own row is the only one, so the group has no total label; the footer row is
    // there all the same.
    EXPECT_EQ(children(alone, top[0]).size(), 1u);
    EXPECT_EQ(alone.nodes[size_t(top[0])].totalLabel.kind, 0);
    EXPECT_TRUE(alone.nodes[size_t(top[1])].historyFooter);
    EXPECT_EQ(alone.nodes[size_t(top[1])].keyTrans, 0u); // a check has no open balance
}

// Report 115 lists, under each check, the bill lines it paid and its own expense lines.
TEST_F(TransHistoryReportTest, ACheckPayingTwoBillsShowsTheirLinesWithWhatItPaid) {
    const int16_t payable = account("Accounts Payable", 5);
    std::vector<uint32_t> b1, b2, c1, c2;
    const uint32_t bill1 = put(9, 8001, {{payable, -10000}, {rent, 8000}, {supplies, 2000}}, &b1);
    const uint32_t bill2 = put(9, 8002, {{payable, -5000}, {supplies, 5000}}, &b2);
    const uint32_t check1 = put(3, 8003, {{checking, -15000}, {payable, 15000}}, &c1);
    const uint32_t check2 = put(3, 8004, {{checking, -2500}, {payable, 2000}, {rent, 500}}, &c2);
    // The first check's 15000 is spread over three links: 9000 and 1000 on two lines of the first
    // bill and 5000 on the second bill. The second check's 2500 is 2000 for the first bill and 500
    // for rent, which has no link.
    link(check1, bill1, kLinkBillToCheck, -9000, c1[1], b1[0]);
    link(check1, bill1, kLinkBillToCheck, -1000, c1[1], b1[1]);
    link(check1, bill2, kLinkBillToCheck, -5000, c1[1], b2[0]);
    link(check2, bill1, kLinkBillToCheck, -2000, c2[1], b1[0]);
    (void)bill2;
    DateCritType dates;
    // The range starts on the day put() gives every transaction, so all of them fall inside it.
    dates.code = 13;
    dates.from = firstOfMonth();
    dates.to = DateAdd(firstOfMonth(), 27);
    ASSERT_TRUE(CreateStdReport(115, &dates, nullptr, false, nullptr, false));
    turn();
    ReportDefType* r = reportOf(frontReport());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, 115);
    const NodeTreeType& rows = *r->rowTree;
    // Per check a transaction row and a group of its leaves.
    std::map<uint32_t, int32_t> groupOf;
    // A transaction row carries its header's number and the group with its leaves is the next
    // sibling. Rows without a number are passed over.
    for (int32_t n : children(rows, 0))
        if (rows.nodes[size_t(n)].keyTrans != 0)
            groupOf[rows.nodes[size_t(n)].keyTrans] = rows.nodes[size_t(n)].next;
    ASSERT_TRUE(groupOf.count(check1) && groupOf.count(check2));
    const std::vector<int32_t> one = children(rows, groupOf[check1]);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(rows.nodes[size_t(one[0])].keyTrans, b1[0]);
    EXPECT_EQ(rows.nodes[size_t(one[1])].keyTrans, b1[1]);
    EXPECT_EQ(rows.nodes[size_t(one[2])].keyTrans, b2[0]);
    // The second line of the same bill leaves out the bill's own columns.
    EXPECT_EQ(lineOfDetail(r, one[0]).cells[5].text, QStringLiteral("8001"));
    EXPECT_TRUE(lineOfDetail(r, one[1]).cells[5].text.isEmpty());
    EXPECT_EQ(lineOfDetail(r, one[2]).cells[5].text, QStringLiteral("8002"));
    // What this check paid of each bill line: the other check's link does not count.
    EXPECT_EQ(Cents(lineOfDetail(r, one[0]).cells[56].bal), -9000);
    EXPECT_EQ(Cents(lineOfDetail(r, one[2]).cells[56].bal), -5000);
    // The second check's expense line is its own leaf, paid its amount negated.
    const std::vector<int32_t> two = children(rows, groupOf[check2]);
    ASSERT_EQ(two.size(), 2u);
    // The unlinked rent line comes before the linked bill line: 500 on the check shows as -500
    // paid.
    EXPECT_EQ(rows.nodes[size_t(two[0])].keyTrans, c2[2]);
    EXPECT_EQ(Cents(lineOfDetail(r, two[0]).cells[56].bal), -500);
    EXPECT_EQ(Cents(lineOfDetail(r, two[1]).cells[56].bal), -2000);
    // -500 - 2000 = -2500, the whole check.
    EXPECT_EQ(Cents(GetBalFromArray(r, groupOf[check2], kTxSlotPaid, 0)), -2500);
    // A report opened for modification builds only its root.
    ReportDefType modify;
    // The report is made by hand, without a window. Its essentials and criteria have to exist
    // before AxisBuild is given the axis definition that points to it.
    RptMgrAllocReportEssentials(&modify);
    modify.critEdit = TCritEditNew();
    modify.modifyOnOpen = true;
    AxisDef def;
    def.report = &modify;
    def.axisKind = 70;
    std::unique_ptr<NodeTreeType> only = AxisBuild(&modify, &def);
    ASSERT_TRUE(only);
    EXPECT_EQ(only->count(), 1);
}

TEST_F(TransHistoryReportTest, ADepositShowsThePaymentsItTookAndTheirHistoryNoPaidAmount) {
    std::vector<uint32_t> p1, p2, d;
    first = put(7, 7002, {{undeposited, 6000}, {receivable, -6000}}, &p1);
    second = put(7, 7003, {{undeposited, 3000}, {receivable, -3000}}, &p2);
    const uint32_t deposit = put(2, 7005, {{checking, 9000}, {undeposited, -9000}}, &d);
    // The payment's side is the source of a deposit link.
    link(first, deposit, kLinkDeposit, 6000, p1[0], d[1]);
    // Both payments link their undeposited funds line to the same line of the deposit, and the
    // amounts are positive here, unlike those of payments against invoices.
    link(second, deposit, kLinkDeposit, 3000, p2[0], d[1]);
    DateCritType dates;
    dates.code = 13;
    dates.from = firstOfMonth();
    dates.to = DateAdd(firstOfMonth(), 27);
    ASSERT_TRUE(CreateStdReport(116, &dates, nullptr, false, nullptr, false));
    turn();
    ReportDefType* r = reportOf(frontReport());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->reportDefType, 116);
    const NodeTreeType& rows = *r->rowTree;
    int32_t group = -1;
    for (int32_t n : children(rows, 0))
        if (rows.nodes[size_t(n)].keyTrans == deposit)
            group = rows.nodes[size_t(n)].next;
    ASSERT_GE(group, 0);
    const std::vector<int32_t> leaves = children(rows, group);
    ASSERT_EQ(leaves.size(), 2u);
    // Leaves are keyed by the payments' lines, not by their headers.
    EXPECT_EQ(rows.nodes[size_t(leaves[0])].keyTrans, p1[0]);
    EXPECT_EQ(rows.nodes[size_t(leaves[1])].keyTrans, p2[0]);
    // The payments' lines count against the deposit: their sum is the deposit's amount.
    EXPECT_EQ(Cents(GetBalFromArray(r, group, kTxSlotAmount, 0)), -9000);
    WinClose(frontReport());
    turn();
    // In a payment's history the deposit that took it shows no paid amount and adds none.
    ASSERT_TRUE(TEditDoTransHistoryReport(7002));
    turn();
    r = reportOf(frontReport());
    ASSERT_TRUE(r);
    const NodeTreeType& h = *r->rowTree;
    const int32_t g = children(h, 0)[0];
    const std::vector<int32_t> in = children(h, g);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(h.nodes[size_t(in[1])].keyTrans, deposit);
    const TransLine shown = lineOf(r, in[1], 0);
    // The cell is present with its kind, but its balance is empty although the link carries 6000;
    // the group's paid sum stays 0 accordingly.
    EXPECT_EQ(shown.cells[56].kind, 2);
    EXPECT_TRUE(shown.cells[56].bal.IsEmpty());
    EXPECT_EQ(Cents(GetBalFromArray(r, g, kTxSlotPaid, 0)), 0);
}

} // namespace
