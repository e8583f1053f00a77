// A purchase order's received quantities, its status stamp, and closing lines or the whole order.

#include "purchases/POStatus.h"
#include "transactions/engine/TransServices.h"

#include <gtest/gtest.h>

namespace {

// Items 1 and 2 can be received; item 6 is a subtotal.
class Receivable : public TransEngineServices {
public:
    bool itemIsReceivable(int16_t item) const override { return item == 1 || item == 2; }
};

// QntyCreate takes the sign apart from the size, so a negative n is split: units(-3) passes
// kBalNegative and 3, units(4) passes kBalPositive and 4.
BalType units(int n) {
    return QntyCreate(n < 0 ? kBalNegative : kBalPositive, uint32_t(n < 0 ? -n : n), 0, false);
}

struct Line {
    int16_t item;
    int quantity;
    int open;      // what the store still has open of it
    bool received; // received in full or closed
    bool byHand = false;
};

class POStatusTest : public ::testing::Test {
protected:
    // The engine is handed a plain pointer to a member of this fixture, so TearDown must clear it
    // before the fixture is destroyed.
    void SetUp() override { SetTransServices(&services); }
    void TearDown() override { SetTransServices(nullptr); }

    // Entry 0 of targs stands for the whole order and is left to the engine; lines[i] goes to
    // targs[i + 1], which is why line(1) in the tests is the first line passed in. Original
    // quantities are stored before the received values are worked out.
    void order(const std::vector<Line>& lines) {
        edit = NewTEditType();
        edit->view = 17;
        TransType& t = *edit->newT;
        t.SetTotTargets(int16_t(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            Target& line = t.targs[i + 1];
            line.item = lines[i].item;
            line.quantity = units(lines[i].quantity);
            line.openQty = units(lines[i].open);
            line.received = lines[i].received;
            line.manuallyClosed = lines[i].byHand;
        }
        StoreOrigQtys(t, true);
        CalcReceivedValues(*edit);
    }
    Target& line(int i) { return edit->newT->targs[size_t(i)]; }

    Receivable services;
    std::unique_ptr<TEditType> edit;
};

TEST_F(POStatusTest, TheStampSaysReceivedInFullOrClosedByHand) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        int16_t stamp;
    };
    const Case cases[] = {
        {"no receivable lines", {{6, 1, 1, false}}, kPOStampNone},
        {"nothing received", {{1, 10, 10, false}, {2, 5, 5, false}}, kPOStampNone},
        {"all received", {{1, 10, 0, true}, {2, 5, 0, true}, {6, 1, 1, false}}, kPOStampReceived},
        {"one closed by hand", {{1, 10, 6, true, true}, {2, 5, 0, true}}, kPOStampClosed},
        {"one still open", {{1, 10, 6, false}, {2, 5, 0, true}}, kPOStampNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        order(c.lines);
        EXPECT_EQ(DeterminePOStatus(*edit), c.stamp);
        // The order's own entry follows the stamp: received with either stamp, manuallyClosed with
        // the closed stamp alone. One line closed by hand among received ones is enough to make
        // the whole order closed.
        EXPECT_EQ(line(0).received, c.stamp != kPOStampNone);
        EXPECT_EQ(line(0).manuallyClosed, c.stamp == kPOStampClosed);
        EXPECT_EQ(edit->newT->poClosed, c.stamp == kPOStampClosed);
    }
}

TEST_F(POStatusTest, ReceivedQuantitiesComeFromWhatIsStillOpen) {
    // Received is ordered less open: 10 - 6 = 4 and 5 - 0 = 5. Entry 0 gives the sum, 9.
    order({{1, 10, 6, false}, {2, 5, 0, true}, {6, 0, 0, false}});
    EXPECT_EQ(BalCompare(TargReceivedQty(line(1)), units(4)), 0);
    EXPECT_EQ(BalCompare(TargReceivedQty(line(2)), units(5)), 0);
    EXPECT_TRUE(TargReceivedQty(line(3)).IsEmpty());
    EXPECT_EQ(BalCompare(TargReceivedQty(line(0)), units(9)), 0);
    EXPECT_TRUE(DetermineLineItemStatus(*edit->newT, 1, units(4)));
    EXPECT_FALSE(DetermineLineItemStatus(*edit->newT, 1, units(5)));
    // Item 6 cannot be received, so its line does not count as received even with a quantity of
    // zero.
    EXPECT_FALSE(DetermineLineItemStatus(*edit->newT, 3, units(0)));
}

TEST_F(POStatusTest, ClosingTwiceClosesThenReopensAndLeavesReceivedLinesAlone) {
    order({{1, 10, 6, false}, {2, 5, 0, true}});
    ClosePO(*edit);
    EXPECT_TRUE(line(1).received && line(1).manuallyClosed);
    EXPECT_EQ(edit->formShort, kPOStampClosed);
    ClosePO(*edit);
    EXPECT_FALSE(line(1).received || line(1).manuallyClosed);
    EXPECT_TRUE(line(2).received);
    EXPECT_FALSE(line(2).manuallyClosed);
    EXPECT_EQ(edit->formShort, kPOStampNone);

    EXPECT_TRUE(TogglePOTargetClosed(*edit, 1));
    EXPECT_TRUE(line(1).manuallyClosed);
    EXPECT_EQ(edit->formShort, kPOStampClosed);
    EXPECT_FALSE(TogglePOTargetClosed(*edit, 2)) << "a received line only flips its mark";
    EXPECT_FALSE(line(2).manuallyClosed);
}

} // namespace
