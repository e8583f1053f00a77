// What the kinds of transaction window decide without their widgets: the flag segments read and written
// through the buffer and what a click asks besides, the stamps, the enabling rules, the titles and
// switches, the item receipt's memo, the accounts-payable field, the list orders and the journal's
// renumbering.

#include "centers/transwindows/TransWindowKindRules.h"
#include "transactions/engine/TransType.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace centers;

// The sign is a separate argument: money(75, 0, false) is -75.00, while dollars and cents are
// passed unsigned.
BalType money(int dollars, int cents = 0, bool positive = true) {
    return DollarType(dollars, cents, positive);
}

// A buffer for the given number of lines, where targs[0] is the transaction's own entry and the
// lines follow from index 1. Even with 0 lines targs[0] can be used. The check is an EXPECT
// because GoogleTest's ASSERT macros need a function returning void.
TEditType bufferWithLines(int lines) {
    TEditType edit;
    edit.newT = std::make_shared<TransType>();
    EXPECT_TRUE(edit.newT->SetTotTargets(int16_t(lines)));
    return edit;
}

// The order of the segments is part of the contract, since the follow-up and enabling rules
// address a segment by its position.
TEST(TransWindowKindRulesTest, EachKindsSegmentsReadAndWriteTheirFlagsThroughTheBuffer) {
    struct Case {
        TransKind kind;
        std::vector<TransFlag> segments;
    };
    using F = TransFlag;
    // The fourth place is the one that varies in effect: customer taxable on the sales forms,
    // closed on a purchase order. An estimate has its active flag where the others offer the
    // calendar. A kind with an empty list has no segments to click.
    const Case cases[] = {
        {TransKind::Invoice, {F::ToPrint, F::ToEmail, F::AddToCalendar, F::CustomerTaxable}},
        {TransKind::SalesReceipt, {F::ToPrint, F::ToEmail, F::AddToCalendar, F::CustomerTaxable}},
        {TransKind::CreditMemo, {F::ToPrint, F::ToEmail, F::AddToCalendar, F::CustomerTaxable}},
        {TransKind::Estimate, {F::ToPrint, F::ToEmail, F::SourceActive, F::CustomerTaxable}},
        {TransKind::PurchaseOrder, {F::ToPrint, F::ToEmail, F::AddToCalendar, F::POClosed}},
        {TransKind::Bill, {F::AddToCalendar}},
        {TransKind::Check, {F::ToPrint, F::AddToCalendar}},
        {TransKind::CreditCard, {}},
        {TransKind::Payment, {}},
        {TransKind::GenJrl, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransFlagSegments(c.kind), c.segments) << int(c.kind);
        for (TransFlag flag : c.segments) {
            // Each flag gets a fresh buffer and state, so one flag's write can't make another's
            // check pass.
            TEditType edit = bufferWithLines(1);
            TransFlagState state;
            // Flipping whatever the flag starts as makes the check work for flags that are on by
            // default as well as for those that are off.
            const bool before = TransFlagValue(edit, state, flag);
            ASSERT_TRUE(SetTransFlagValue(edit, state, flag, !before));
            EXPECT_EQ(TransFlagValue(edit, state, flag), !before) << int(c.kind) << " flag " << int(flag);
        }
    }
    // The flags land where the form and the store read them.
    TEditType edit = bufferWithLines(1);
    TransFlagState state;
    SetTransFlagValue(edit, state, F::ToPrint, true);
    SetTransFlagValue(edit, state, F::CustomerTaxable, true);
    SetTransFlagValue(edit, state, F::POClosed, true);
    // Printing is kept on entry 0, while taxable and closed belong to the transaction as a whole.
    // The round trip above would not notice a flag stored in the wrong place.
    EXPECT_TRUE(edit.newT->targs[0].toPrint);
    EXPECT_TRUE(edit.newT->nameTaxable);
    EXPECT_TRUE(edit.newT->poClosed);
    // Without a transaction nothing is read or written.
    TEditType empty;
    // A buffer may have no transaction. Writing then reports false and reading gives false, with
    // no dereference of the null pointer.
    empty.newT.reset();
    EXPECT_FALSE(SetTransFlagValue(empty, state, F::ToPrint, true));
    EXPECT_FALSE(TransFlagValue(empty, state, F::ToPrint));
}

// Segments are counted from 0, so 3 is the fourth. On the sales forms a change there affects the
// tax and asks for a recalculation; on a purchase order the same position closes the order. A
// check has just two segments and neither asks for more.
TEST(TransWindowKindRulesTest, OnlyTheTaxableOrClosedSegmentAsksMoreOfTheForm) {
    for (TransKind kind :
         {TransKind::Invoice, TransKind::SalesReceipt, TransKind::CreditMemo, TransKind::Estimate}) {
        EXPECT_EQ(TransFlagFollowUp(kind, 3), SegmentFollowUp::RecalcAndTaxPrint) << int(kind);
        for (int other : {0, 1, 2})
            EXPECT_EQ(TransFlagFollowUp(kind, other), SegmentFollowUp::None) << int(kind) << " " << other;
    }
    EXPECT_EQ(TransFlagFollowUp(TransKind::PurchaseOrder, 3), SegmentFollowUp::ClosePO);
    EXPECT_EQ(TransFlagFollowUp(TransKind::PurchaseOrder, 0), SegmentFollowUp::None);
    EXPECT_EQ(TransFlagFollowUp(TransKind::Check, 1), SegmentFollowUp::None);
    // An order received in full cannot be closed by hand; a partly received one can.
    EXPECT_FALSE(TransFlagSegmentEnabled(TransKind::PurchaseOrder, 3, 1));
    // The last argument is the order's received status, where 1 means received in full. Status 1
    // blocks segment 3 alone: segment 2 stays enabled below.
    EXPECT_TRUE(TransFlagSegmentEnabled(TransKind::PurchaseOrder, 3, 0));
    EXPECT_TRUE(TransFlagSegmentEnabled(TransKind::PurchaseOrder, 2, 1));
}

// An invoice needs four things for its stamp: paid, a customer, a record number other than 0 and
// at least one line. Each check takes away one of them. An order's stamp depends on its status, 1
// or 2, and on not being new.
TEST(TransWindowKindRulesTest, StampsShowForAPaidInvoiceAndAReceivedOrClosedOrder) {
    TEditType invoice = bufferWithLines(1);
    invoice.newT->targs[0].paid = true;
    invoice.newT->targs[0].name = 4;
    EXPECT_EQ(InvoiceStatusStamp(invoice, 12), QString::fromLatin1(kStampPaid));
    EXPECT_FALSE(InvoiceStatusStamp(invoice, 0)) << "never saved";
    invoice.newT->targs[0].name = 0;
    EXPECT_FALSE(InvoiceStatusStamp(invoice, 12)) << "no customer";
    TEditType bare = bufferWithLines(0);
    // Paid and customer are set here as well, so the lack of a line is the sole reason for no
    // stamp.
    bare.newT->targs[0].paid = true;
    bare.newT->targs[0].name = 4;
    EXPECT_FALSE(InvoiceStatusStamp(bare, 12)) << "no line";

    TEditType order = bufferWithLines(1);
    // Mode 0 is a new order, which gets no stamp even when the status passed in says received.
    order.recMode = 1;
    EXPECT_EQ(POStatusStamp(order, 1), QString::fromLatin1(kStampReceivedInFull));
    EXPECT_EQ(POStatusStamp(order, 2), QString::fromLatin1(kStampClosed));
    EXPECT_FALSE(POStatusStamp(order, 0));
    order.recMode = 0;
    EXPECT_FALSE(POStatusStamp(order, 1)) << "a new order has no stamp";
}

TEST(TransWindowKindRulesTest, PaymentHistoryAndBalanceTextConditions) {
    // A zero balance and a default-constructed one both leave nothing to pay; a single cent is
    // enough to enable payment.
    EXPECT_FALSE(InvoiceIsPaymentEnabled(money(0)));
    EXPECT_FALSE(InvoiceIsPaymentEnabled(BalType()));
    EXPECT_TRUE(InvoiceIsPaymentEnabled(money(0, 1)));
    // Views 18 and 19 do not count as history for an invoice, so a list made up of them is as good
    // as empty. One other view, such as 3, enables the command. A credit memo makes no such
    // distinction and accepts a lone 18.
    EXPECT_FALSE(IsHistoryEnabled(TransKind::Invoice, {18, 19, 18}));
    EXPECT_TRUE(IsHistoryEnabled(TransKind::Invoice, {18, 3}));
    EXPECT_FALSE(IsHistoryEnabled(TransKind::Invoice, {}));
    EXPECT_TRUE(IsHistoryEnabled(TransKind::CreditMemo, {18}));
    EXPECT_FALSE(IsHistoryEnabled(TransKind::CreditMemo, {}));
    // Just the "Balance Due" wording is replaced and the amount is kept; a text without that
    // wording passes through unchanged.
    EXPECT_EQ(CreditMemoBalanceText(QStringLiteral("Balance Due 40.00")),
              QStringLiteral("Remaining Credit 40.00"));
    EXPECT_EQ(CreditMemoBalanceText(QStringLiteral("Total 40.00")), QStringLiteral("Total 40.00"));
}

// View 14 is the one shown with both grid settings: its last value is false without the grid and
// true with it. View 9 is no check and gets nothing.
TEST(TransWindowKindRulesTest, TheCheckAndCardCommandsFollowTheView) {
    struct Case {
        int16_t view;
        bool grid;
        CheckCommands expected;
    };
    const Case cases[] = {
        {3, false, {false, false, true, true}},  {14, false, {false, true, true, false}},
        {14, true, {false, true, true, true}},   {20, false, {true, false, false, false}},
        {21, false, {false, false, true, true}}, {9, false, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        const CheckCommands got = CheckCommandsFor(c.view, c.grid);
        EXPECT_EQ(got.isPaycheck, c.expected.isPaycheck) << c.view;
        EXPECT_EQ(got.isDiscountEnabled, c.expected.isDiscountEnabled) << c.view;
        EXPECT_EQ(got.isRecalcEnabled, c.expected.isRecalcEnabled) << c.view;
        EXPECT_EQ(got.isClearSplitsEnabled, c.expected.isClearSplitsEnabled) << c.view << " " << c.grid;
    }
    EXPECT_TRUE(CardDiscountEnabled(15));
    EXPECT_FALSE(CardDiscountEnabled(1));
    // Red is for amounts below zero, so 0.00 stays in the normal colour.
    EXPECT_TRUE(BalanceShowsRed(money(3, 0, false)));
    EXPECT_FALSE(BalanceShowsRed(money(3)));
    EXPECT_FALSE(BalanceShowsRed(money(0)));
    EXPECT_TRUE(ColorNoticeConcernsAccount(7, 7));
    // 0x10007 cut to 16 bits is 0x0007, which equals 7. A comparison at full width would miss the
    // notice.
    EXPECT_TRUE(ColorNoticeConcernsAccount(0x10007, 7)) << "compared as 16-bit numbers";
    EXPECT_FALSE(ColorNoticeConcernsAccount(8, 7)) << "another account's colour";
    // Two zeros are equal, but 0 stands for no account, so equality alone is not enough.
    EXPECT_FALSE(ColorNoticeConcernsAccount(0, 0)) << "no account";
}

TEST(TransWindowKindRulesTest, BillAndCardTitlesAndSwitches) {
    EXPECT_EQ(BillFormTitle(12), QStringLiteral("Credit"));
    EXPECT_EQ(BillFormTitle(9), QStringLiteral("Bill"));
    EXPECT_EQ(BillSwitchSegment(9), 0);
    EXPECT_EQ(BillSwitchSegment(12), 1);
    // An empty result means leave the switch as it is. It must not be confused with segment 0,
    // which selects Bill.
    EXPECT_FALSE(BillSwitchSegment(19)) << "an item receipt changes nothing";
    EXPECT_EQ(CardFormTitle(int16_t(11), true), QStringLiteral("Credit Card Credit/Refund"));
    EXPECT_EQ(CardFormTitle(int16_t(1), false), QStringLiteral("Credit Card Purchase/Charge"));
    EXPECT_EQ(CardFormTitle(int16_t(15), false), QStringLiteral("Credit Card Bill Payment"));
    // Before a view is known the title falls back to the purchase one, even though the flag is
    // true here as it is for the refund.
    EXPECT_EQ(CardFormTitle(std::nullopt, true), QStringLiteral("Credit Card Purchase/Charge"));
    EXPECT_EQ(CardSwitchSegment(11), 1);
    EXPECT_EQ(CardSwitchSegment(1), 0);
    EXPECT_FALSE(CardSwitchSegment(15));
}

// Both functions return an optional whose empty state means change nothing, so the caller leaves
// the memo or the field alone.
TEST(TransWindowKindRulesTest, AnItemReceiptsMemoAndTheAccountsPayableField) {
    const QString def = QStringLiteral("Received items (bill to follow)");
    EXPECT_EQ(ItemReceiptMemo(false, QString(), def), def);
    // The result here is an empty text and not an empty optional: the default memo is to be wiped.
    // A memo differing from the default is the user's and survives in both directions.
    EXPECT_EQ(ItemReceiptMemo(true, def, def), QString());
    EXPECT_FALSE(ItemReceiptMemo(true, QStringLiteral("Paper"), def)) << "a typed memo stays";
    EXPECT_FALSE(ItemReceiptMemo(false, QStringLiteral("Paper"), def));

    using P = PayablesField;
    // With 2 as the fifth argument a hidden field is shown, and with 1 a visible one is hidden.
    // The fourth and sixth arguments are account numbers; when they match, the bill's own account
    // is the deleted one and the field stays. A notice for another list, or one during recording,
    // is ignored.
    EXPECT_EQ(PayablesFieldAfterNotice(false, false, 1, 5, 2, 3), P::Show);
    EXPECT_EQ(PayablesFieldAfterNotice(false, true, 1, 5, 1, 3), P::Hide);
    EXPECT_FALSE(PayablesFieldAfterNotice(false, true, 1, 3, 1, 3)) << "the bill's own account was deleted";
    EXPECT_FALSE(PayablesFieldAfterNotice(true, true, 1, 5, 1, 3)) << "during recording";
    EXPECT_FALSE(PayablesFieldAfterNotice(false, true, 2, 5, 1, 3)) << "another list";
    EXPECT_FALSE(PayablesFieldAfterNotice(false, false, 1, 5, 1, 3));
}

TEST(TransWindowKindRulesTest, ListOrdersByAmountAndByAccount) {
    std::vector<SortRow> bills = {
        {money(50), {}, 1, 1}, {money(120), {}, 2, 2}, {money(50), {}, 3, 3}, {money(7), {}, 4, 4}};
    // 120 leads and 7 ends. The two amounts of 50 tie, and the newer row 3 goes ahead of row 1.
    SortByInverseAmount(bills);
    std::vector<uint32_t> order;
    for (const SortRow& r : bills)
        order.push_back(r.recNum);
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 3, 1, 4})) << "highest first, equal amounts newest first";

    std::vector<SortRow> lines = {
        {{}, GenJrlNumberName(QStringLiteral("900"), QStringLiteral("Rent"), true), 1, 1},
        {{}, GenJrlNumberName(QStringLiteral("1000"), QStringLiteral("Cash"), true), 2, 2},
        {{}, GenJrlNumberName(QStringLiteral("1000"), QStringLiteral("Cash"), true), 3, 3}};
    // Accounts sort from the highest down. As text "900" would beat "1000" because 9 follows 1, so
    // the number has to be compared by value. The two equal labels again put the newer row first.
    SortByAccount(lines);
    order.clear();
    for (const SortRow& r : lines)
        order.push_back(r.recNum);
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 2, 1})) << "1000 above 900: numbers compare as numbers";
    // Switching account numbers re-sorts: with them the numbers decide, without them the names.
    const auto accountOrder = [](bool numbers) {
        // The rows are chosen so that number and name disagree: the higher number has the earlier
        // name. With numbers on, 1000 Alpha leads; with numbers off, Zeta leads.
        std::vector<SortRow> rows = {
            {{}, GenJrlNumberName(QStringLiteral("1000"), QStringLiteral("Alpha"), numbers), 1, 1},
            {{}, GenJrlNumberName(QStringLiteral("900"), QStringLiteral("Zeta"), numbers), 2, 2}};
        SortByAccount(rows);
        return std::vector<uint32_t>{rows[0].recNum, rows[1].recNum};
    };
    EXPECT_EQ(accountOrder(true), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(accountOrder(false), (std::vector<uint32_t>{2, 1}));
    // With account numbers off the names decide.
    EXPECT_EQ(GenJrlNumberName(QStringLiteral("1000"), QStringLiteral("Cash"), false),
              QStringLiteral("Cash"));
    // An account without a number shows its bare name even with numbers switched on.
    EXPECT_EQ(GenJrlNumberName(QString(), QStringLiteral("Cash"), true), QStringLiteral("Cash"));
}

TEST(TransWindowKindRulesTest, CardRecalculationByView) {
    TEditType charge = bufferWithLines(2);
    charge.view = 1;
    charge.newT->targs[1].amount = money(30);
    charge.newT->targs[2].amount = money(12, 50);
    // A charge adds up its own lines, so the empty callback is never needed. 30.00 + 12.50 gives
    // 42.50, stored negated in entry 0 to balance the lines.
    ASSERT_TRUE(CardRecalcAmount(charge, {}));
    EXPECT_EQ(charge.newT->targs[0].amount, money(42, 50, false));

    // A card bill payment takes the bills' amount; line 1 the negated amount.
    TEditType payment = bufferWithLines(1);
    payment.view = 15;
    // Stands in for the bill list the window would ask. It returns an optional, so a caller can
    // also report that there is no amount.
    const BillPaymentAmount bills = [](const TEditType&) { return std::optional<BalType>(money(75)); };
    ASSERT_TRUE(CardRecalcAmount(payment, bills));
    EXPECT_EQ(payment.newT->targs[0].amount, money(75));
    EXPECT_EQ(payment.newT->targs[1].amount, money(75, 0, false));
    // Without bill payments nothing is recalculated beyond the cleared amount.
    EXPECT_FALSE(CardRecalcAmount(payment, {}));
    // Even with bills worth 75.00 the call succeeds and leaves entry 0 at zero, so true does not
    // mean that an amount was set.
    payment.newT->targs[0].isDiscount = true;
    EXPECT_TRUE(CardRecalcAmount(payment, bills));
    EXPECT_TRUE(IsZero(payment.newT->targs[0].amount)) << "a discount line keeps no amount";
}

// Three conditions must hold together: the entry is shared, it is new (0 as the second argument)
// and its number still equals the first one given. If 42 has become 50, the number is kept;
// renumbering would overwrite the user's choice. The numbers are texts and are compared as such.
TEST(TransWindowKindRulesTest, TheJournalRenumbersOnlyANewSharedEntryStillAtItsFirstNumber) {
    EXPECT_TRUE(GenJrlRenumbersAfterMerge(true, 0, QStringLiteral("42"), QStringLiteral("42")));
    EXPECT_FALSE(GenJrlRenumbersAfterMerge(true, 0, QStringLiteral("50"), QStringLiteral("42")));
    EXPECT_FALSE(GenJrlRenumbersAfterMerge(false, 0, QStringLiteral("42"), QStringLiteral("42")));
    EXPECT_FALSE(GenJrlRenumbersAfterMerge(true, 1, QStringLiteral("42"), QStringLiteral("42")));
}

} // namespace
