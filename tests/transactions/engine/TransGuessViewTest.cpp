#include "../TxnFixture.h"

#include "transactions/engine/TransGuessView.h"

using namespace txntest;

namespace {

using TransGuessViewTest = EngineTest;

TEST_F(TransGuessViewTest, TheSourceLineDecidesUnlessTheViewMustStay) {
    // 1 bank, 2 receivables, 4 payables, 6 credit card, 9 non-posting.
    services.accountTypes = {{1, 0}, {2, 1}, {4, 5}, {6, 6}, {9, 15}};
    struct Case {
        int16_t view;
        int16_t accnt;
        int64_t cents;
        int16_t expected;
    };
    const Case cases[] = {
        {3, 1, 5000, 2},    // a check with a positive bank line is a deposit
        {3, 1, 0, 3},       // ... but not with a zero amount
        {4, 2, -5000, 6},   // an invoice with a negative amount is a credit memo
        {5, 2, 5000, 5},    // a sales receipt keeps its view unless negative
        {5, 2, -5000, 6},   //
        {8, 1, 5000, 8},    // a journal entry is never guessed again
        {0, 0, 5000, 8},    // no account: a journal entry
        {0, 4, 5000, 12},   // payables, positive: bill refund
        {0, 4, -5000, 9},   // payables, negative: bill
        {13, 1, -5000, 13}, // a cash refund stays unless positive
        {13, 1, 5000, 2},   //
        {0, 6, 0, 1},       // credit card
        {21, 1, 5000, 21},  // liability checks stay
        {0, 9, -5000, 17},  // non-posting: purchase order
        {25, 2, -5000, 25}, // a view whose object says not to guess stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "view " << c.view << " account " << c.accnt << " cents " << c.cents);
        TEditType edit;
        edit.view = c.view;
        ASSERT_TRUE(edit.newT->SetTotTargets(0));
        edit.newT->targs[0].accnt = c.accnt;
        edit.newT->targs[0].amount = Money(c.cents);
        EXPECT_EQ(TEditGetGuessedView(nullptr, edit), c.expected);
        EXPECT_EQ(edit.view, c.view);
        EXPECT_EQ(TEditGuessView(nullptr, edit), c.expected);
        EXPECT_EQ(edit.view, c.expected);
    }
}

} // namespace
