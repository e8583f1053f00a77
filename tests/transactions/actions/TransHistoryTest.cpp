// The rows, balances and totals of a transaction's history, the links each kind leaves out, the form and
// layout by kind, the fitting of the columns and the printed lines.

#include "transactions/actions/TransHistory.h"

#include "../TxListFixture.h"
#include "../TxnFixture.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransIO.h"

#include <gtest/gtest.h>

namespace {

using txntest::Money;

// Builds a link in memory from cents, so nothing has to be stored. mTwo is needed only where the
// other transaction is looked up through it.
std::shared_ptr<Link> link(uint32_t other, int16_t type, int64_t cents, uint32_t mTwo = 0) {
    auto l = Link::link();
    l->mOne = other;
    l->mTwo = mTwo;
    l->type = type;
    l->amount = RecordAmounts::make(Money(cents));
    return l;
}

// Other transactions: a payment (view 7) for 1xx, a deposit (view 2) for 2xx; master 900 is the
// transaction whose first line holds -75.00.
THistOther other(uint32_t master) {
    THistOther o;
    // The number alone decides the view, and 900 falls outside the 2xx range and so counts as a
    // payment.
    o.view = master >= 200 && master < 300 ? 2 : 7;
    // Longer than a row can hold, to show the cut: "D101-long-number" becomes the eleven
    // characters "D101-long-n".
    o.doc = QStringLiteral("D%1-long-number").arg(master);
    o.firstLineAmount = master == 900 ? Money(-7500) : Money(0);
    return o;
}

THist invoice(int64_t cents, int16_t view = 4) {
    THist h;
    h.view = view;
    h.amount = Money(cents);
    return h;
}

// Payment links carry negative amounts and are added to the running balance: 100.00 - 60.00 =
// 40.00, then 40.00 - 40.00 = 0. The first row starts out selected.
TEST(TransHistory, AnInvoicePaidInTwoPartsEndsAtZero) {
    THist h = invoice(10000);
    THistAddRows(h, {link(101, 1, -6000), link(102, 1, -4000)}, other);
    ASSERT_EQ(h.rows.size(), 2u);
    EXPECT_EQ(h.rows[0].balance, Money(4000));
    EXPECT_EQ(h.rows[1].balance, Money(0));
    EXPECT_EQ(h.rows[0].rowType, 7); // a payment
    EXPECT_EQ(h.rows[0].doc, QStringLiteral("D101-long-n"));
    EXPECT_EQ(h.custTot, Money(10000));
    EXPECT_EQ(h.otherTot, Money(0));
    EXPECT_EQ(h.listSel, 0);
}

TEST(TransHistory, LinksThatKeepTheBalanceAndDepositsWithout) {
    // Types 9, 11 and 15 show no balance and leave the running balance alone; type 15 takes the amount
    // of the other transaction's first line.
    THist h = invoice(10000);
    // The links of types 11 and 15 come first on purpose: the third row must still start from the
    // full 100.00 and end at 80.00.
    THistAddRows(h, {link(101, 11, -1000), link(102, 15, 0, 900), link(103, 1, -2000)}, other);
    ASSERT_EQ(h.rows.size(), 3u);
    EXPECT_EQ(h.rows[0].balance, BalType());
    EXPECT_EQ(h.rows[1].balance, BalType());
    // The other transaction's first line holds -75.00 and the row shows it with the sign turned,
    // although the link's own amount is 0.
    EXPECT_EQ(h.rows[1].amount, Money(7500));
    EXPECT_EQ(h.rows[2].balance, Money(8000));

    THist deposit = invoice(30000, 2);
    // Signs run the other way for a deposit: custTot is -300.00, and links of +100.00 and +200.00
    // bring the balance to 0.
    THistAddRows(deposit, {link(101, 3, 10000), link(102, 3, 20000)}, other);
    ASSERT_EQ(deposit.rows.size(), 2u);
    EXPECT_EQ(deposit.rows[1].balance, Money(0));
    EXPECT_EQ(deposit.custTot, Money(-30000));
    EXPECT_EQ(THistColumnList(deposit), 7890);
    EXPECT_EQ(THistColumnList(h), 7891);
}

// What is left out depends on the view, the discount flag and the link type together. In view 7
// the flag swaps the two sides: type 5 shows only on the discount and type 1 only on the payment
// itself.
TEST(TransHistory, EachKindLeavesOutItsLinks) {
    const struct {
        int16_t view;
        bool discount;
        int16_t type;
        bool skipped;
    } cases[] = {
        {4, false, 12, true},  {4, false, 18, true},  {4, false, 19, true}, {4, false, 1, false},
        {25, false, 14, true}, {7, false, 5, true},   {7, true, 5, false},  {7, true, 1, true},
        {14, false, 16, true}, {15, true, 16, false}, {15, true, 2, true},  {9, false, 13, true},
        {9, false, 12, false}, {3, false, 12, true},  {3, false, 14, true}, {3, false, 13, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(THistSkipsLink(c.view, c.discount, c.type), c.skipped) << c.view << " " << c.type;

    // An invoice whose links are all left out has no rows.
    THist h = invoice(10000);
    THistAddRows(h, {link(101, 12, -100), link(102, 19, -100)}, other);
    EXPECT_TRUE(h.rows.empty());
    // With no row left the whole amount goes to otherTot, which was 0 in the test with two
    // payments.
    EXPECT_EQ(h.otherTot, Money(10000));
}

// A row's kind comes from the viewing side and the link type together: type 15 gives 25 from view
// 1 but 23 from view 9. An unknown view such as 99 still gets a kind, 13.
TEST(TransHistory, RowKindsFormsAndLayouts) {
    const struct {
        int16_t view;
        int16_t type;
        int16_t rowType;
    } kinds[] = {{1, 15, 25}, {1, 2, 18},  {4, 11, 8},  {4, 17, 9},  {4, 1, 6},
                 {7, 5, 9},   {9, 15, 23}, {14, 16, 9}, {26, 1, 33}, {99, 1, 13}};
    for (const auto& k : kinds)
        EXPECT_EQ(THistRowType(k.view, k.type), k.rowType) << k.view << " " << k.type;

    const struct {
        int16_t view;
        bool discount;
        int32_t form;
        int16_t layout;
        std::size_t fields;
    } forms[] = {{4, false, 7700, 15540, 6}, {2, false, 7740, 15545, 6}, {5, false, 7860, 15541, 7},
                 {7, false, 7720, 15542, 7}, {7, true, 7840, 15543, 5},  {14, true, 7850, 15544, 5},
                 {9, false, 7760, 15546, 7}, {8, false, 7880, 15551, 5}, {25, false, 7885, 15554, 6}};
    for (const auto& f : forms) {
        // Views 7 and 14 with the discount flag have forms of their own. Without the flag, view 7
        // gets form 7720 in place of 7840.
        const auto form = THistFormForView(f.view, f.discount);
        ASSERT_TRUE(form) << f.view;
        EXPECT_EQ(form->form, f.form);
        EXPECT_EQ(form->layoutID, f.layout);
        EXPECT_EQ(form->bindings.size(), f.fields);
        // The number of bindings differs by form, but the selection is bound last in each of
        // these.
        EXPECT_EQ(form->bindings.back().first, QStringLiteral("listSel"));
    }
    // View 10 has no form, and the list of views without a history below includes it too.
    EXPECT_FALSE(THistFormForView(10, false));
    for (int16_t view : {1, 2, 9, 11, 12, 14, 15, 17, 19, 21, 25})
        EXPECT_TRUE(THistAvailable(view)) << view;
    for (int16_t view : {0, 10, 13, 16, 18, 20, 22, 24, 26, 27})
        EXPECT_FALSE(THistAvailable(view)) << view;
    EXPECT_EQ(THistBalanceTitle(4), 2);
    EXPECT_EQ(THistBalanceTitle(25), 32);
    // Zero means no balance title, which fits the deposit's shorter column list.
    EXPECT_EQ(THistBalanceTitle(2), 0);

    THist h = invoice(100);
    EXPECT_EQ(THistTitle(h).toStdString(), "Transaction History: Invoice");
    h.view = 7;
    // The discount flag wins over the view, so the title does not name a payment.
    h.isDiscount = true;
    EXPECT_EQ(THistTitle(h).toStdString(), "Transaction History: Discount");
}

TEST(TransHistory, FlexibleColumnsTakeTheSpaceLeft) {
    THist h;
    // The widths add up to 240, and two gaps of 3 make the 246 used below. Only the middle column
    // may grow.
    for (auto [width, flexible] : {std::pair{60, false}, {100, true}, {80, false}})
        h.cols.push_back({6, flexible, 0, 0, int16_t(width), 0, QString()});
    // The base widths with their gaps fill 246 points exactly.
    THistFitColumns(h, 246);
    EXPECT_EQ(h.cols[1].width, 100);
    // 60 + 3 + 100 + 3 = 166: each column starts one gap after the end of the one before.
    EXPECT_EQ(h.cols[2].left, 166);
    // 100 more points: the one flexible column takes them, less one gap (the formula of the window).
    THistFitColumns(h, 346);
    // 346 - 246 = 100 points are free, so the width becomes 100 + 100 - 3 = 197. The last column
    // then starts at 63 + 197 + 3 = 263.
    EXPECT_EQ(h.cols[1].width, 197);
    EXPECT_EQ(h.cols[1].left, 63);
    EXPECT_EQ(h.cols[2].left, 63 + h.cols[1].width + 3);
}

TEST(TransHistory, ColumnListsFromTheResources) {
    THist h = invoice(100);
    // The list number comes from the view, so this covers the choice of the list and its loading
    // together: five columns for an invoice, four for a deposit.
    ASSERT_TRUE(THistLoadColumns(h, THistColumnList(h)));
    ASSERT_EQ(h.cols.size(), 5u);
    EXPECT_EQ(h.cols[4].colKind, 5);
    EXPECT_EQ(h.cols[4].title, QStringLiteral("Balance"));
    EXPECT_TRUE(h.cols[0].flexible);
    EXPECT_EQ(h.cols[3].baseWidth, 90);
    THist deposit = invoice(100, 2);
    ASSERT_TRUE(THistLoadColumns(deposit, THistColumnList(deposit)));
    EXPECT_EQ(deposit.cols.size(), 4u);
    // A missing list leaves the columns alone.
    EXPECT_FALSE(THistLoadColumns(deposit, 7777));
    EXPECT_EQ(deposit.cols.size(), 4u);
}

TEST(TransHistory, PrintedLines) {
    THist h = invoice(10000);
    h.layoutID = 15540;
    h.name = 3;
    h.doc = QStringLiteral("1001");
    // All five columns are present, including the balance, so a count of four below shows that it
    // was left out and not merely absent.
    for (const char* title : {"Type", "Date", "Number", "Amount", "Balance"})
        h.cols.push_back({1, false, 0, 0, 40, 0, QString::fromLatin1(title)});
    THistAddRows(h, {link(101, 1, -6000)}, other);
    THistPrintText texts;
    texts.listEntryText = [](int16_t list, int16_t entry) {
        return QStringLiteral("L%1:%2").arg(list).arg(entry);
    };

    // Starting at -1 makes a style that was never written show up.
    int16_t style1 = -1, style2 = -1;
    const auto header = PrintTxHistProc(h, 0, 0, &style1, &style2, texts);
    ASSERT_TRUE(header);
    ASSERT_EQ(header->size(), 6);
    // The list number and the name must both reach the callback: list 2, entry 3.
    EXPECT_EQ(header->at(0), QStringLiteral("L2:3"));
    EXPECT_EQ(header->at(2), QStringLiteral("1001"));
    EXPECT_EQ(header->at(4), QStringLiteral(" ")); // an empty memo prints as a space
    EXPECT_EQ(header->at(5), QStringLiteral(" "));

    // Without the balance column: four titles and four texts per row.
    const auto titles = PrintTxHistProc(h, 1, 0, &style1, &style2, texts);
    ASSERT_TRUE(titles);
    EXPECT_EQ(titles->size(), 4);
    EXPECT_EQ(style1, 1);
    EXPECT_EQ(style2, 3);
    const auto row = PrintTxHistProc(h, 1, 1, &style1, &style2, texts);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->size(), 4);
    EXPECT_EQ(style1, 0);
    h.showBalance = true;
    // The balance adds one text to titles and rows alike, which keeps them in step. The style
    // pointers may be null and the texts left out.
    EXPECT_EQ(PrintTxHistProc(h, 1, 0, nullptr, nullptr)->size(), 5);
    EXPECT_EQ(PrintTxHistProc(h, 1, 1, nullptr, nullptr)->size(), 5);
    // There is one history row, so row 2 is past the end. An empty result also answers an unknown
    // section or layout.
    EXPECT_FALSE(PrintTxHistProc(h, 1, 2, nullptr, nullptr));
    EXPECT_FALSE(PrintTxHistProc(h, 2, 0, nullptr, nullptr));
    h.layoutID = 1;
    EXPECT_FALSE(PrintTxHistProc(h, 0, 0, nullptr, nullptr));
}

// A payment opened on its stored discount line: the history takes the line's own discount flag.
class StoredHistoryTest : public txntest::CritTest {};

TEST_F(StoredHistoryTest, APaymentsDiscountLineOpensTheDiscountLayout) {
    const DateType date(10, 3, 124);
    const uint32_t invoice = put(4, date, {{11, 10000, 1}, {12, -10000}});
    std::vector<uint32_t> lines;
    // The payment of 95.00 and the discount of 5.00 together settle the invoice of 100.00. The
    // discount is the third line, so lines[2] holds its record number.
    const uint32_t payment = put(7, date, {{12, -9500, 1}, {11, 9500}, {12, -500}}, &lines);
    Target discount;
    ASSERT_TRUE(TargetForRecNum(*edit, lines[2], discount, true));
    // The line is read back, flagged and written again inside a transaction, since the history
    // takes the flag from the stored line.
    discount.isDiscount = true;
    ASSERT_TRUE(store::BeginTransaction(*edit));
    EXPECT_EQ(TargWrite(*edit, lines[2], discount, false), lines[2]);
    // Two links join the same pair of transactions and differ by type, one for each part of the
    // 100.00.
    writeLink(payment, invoice, kLinkInvoiceToPayment, -9500, date);
    writeLink(payment, invoice, kLinkInvoiceDiscount, -500, date);
    EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());

    // The history is opened by a line's record number, not the header's. One payment therefore
    // gives two histories, and the stored -5.00 appears as a positive amount.
    const std::optional<THist> onDiscount = BuildTHist(*edit, lines[2]);
    ASSERT_TRUE(onDiscount);
    EXPECT_TRUE(onDiscount->isDiscount);
    EXPECT_EQ(onDiscount->layoutID, 15543);
    EXPECT_EQ(onDiscount->amount, Money(500));
    // Opened on its first line, the same payment has the ordinary layout and 95.00.
    const std::optional<THist> onPayment = BuildTHist(*edit, lines[0]);
    ASSERT_TRUE(onPayment);
    EXPECT_FALSE(onPayment->isDiscount);
    EXPECT_EQ(onPayment->layoutID, 15542);
    EXPECT_EQ(onPayment->amount, Money(9500));
}

} // namespace
