// Memorized transactions in the store: recording, reading back, removing, and what a failed write leaves.

#include "../RecordingFixture.h"

#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "transactions/engine/MTxTrans.h"
#include "transactions/engine/TransIO.h"

#include <gtest/gtest.h>

using namespace txntest;

namespace {

// Counts rows in the two memorized tables and changes name addresses between a write and a read.
// The tests record a buffer through the edit connection, then read it back through a fresh one, so
// that what they compare comes from the store and not from objects the writer still holds.
class MTxTest : public RecordingTest {
protected:
    int64_t memLines() { return count(cMemTxnTargsTableID); }
    int64_t memHeaders() { return count(cMemTxnMastersTableID); }
    // Writes five bill-to and five ship-to lines to the name through the document's own context
    // and saves them, so a connection opened afterwards reads them. A failed assertion in here
    // leaves this helper and not the test that called it.
    void setAddresses(int recNum, const QString& prefix) {
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr n = store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), recNum, c);
        for (int i = 0; i < 5; ++i) {
            n->setValue(QStringLiteral("addr%1").arg(i), QStringLiteral("%1 bill %2").arg(prefix).arg(i));
            n->setValue(QStringLiteral("shipTo%1").arg(i), QStringLiteral("%1 ship %2").arg(prefix).arg(i));
        }
        ASSERT_TRUE(c.save());
    }
};

TEST_F(MTxTest, ChecksToPrintLoseTheirNumberAndThreeLinesAreASplit) {
    struct Case {
        int16_t view;
        size_t lines;
        bool documentKept;
        bool split;
    };
    for (const Case& k : {Case{3, 2, false, false}, Case{3, 3, false, true}, Case{4, 2, true, false},
                          Case{4, 3, true, true}}) {
        SCOPED_TRACE(testing::Message() << k.view << "/" << k.lines);
        // The lines add up to zero in both shapes: -3000 against 3000 for two lines, -3000 against
        // 1000 and 2000 for three.
        std::vector<LineSpec> specs = {{k.view == 3 ? int16_t(1) : int16_t(2), -3000, 1}, {5, 1000}};
        if (k.lines == 3) {
            specs.push_back({5, 2000});
        } else {
            specs[1].cents = 3000;
        }
        auto e = buffer(k.view, specs);
        e->newT->targs[0].document = QStringLiteral("CHK12");
        e->newT->targs[0].toPrint = true;
        e->newT->targs[0].dueDate = DateType(30, 4, 124);
        // Memorizing goes to tables of its own, so the count of real transactions has to stay the
        // same.
        const int64_t realHeaders = count(QStringLiteral("masters"));
        const int32_t header = RecordMTxTrans(*edit, *e);
        ASSERT_GT(header, 0);
        EXPECT_EQ(count(QStringLiteral("masters")), realHeaders);

        TransType read;
        bool billKept = true, shipKept = true;
        ASSERT_EQ(ReadMTxTrans(*freshConnection(), uint32_t(header), read, billKept, shipKept), 1);
        ASSERT_EQ(read.NumTargs(), int16_t(k.lines));
        EXPECT_EQ(read.readRecNum, uint32_t(header));
        EXPECT_EQ(read.sourceDoc, k.documentKept ? QStringLiteral("CHK12") : QString());
        const Target& src = read.targs[0];
        EXPECT_TRUE(src.isSource);
        EXPECT_EQ(src.document, k.documentKept ? QStringLiteral("CHK12") : QString());
        // The number follows the digits of the document, 12 out of CHK12; where the document is
        // dropped because the check is still to be printed, it is 0.
        EXPECT_EQ(src.documentNum, k.documentKept ? 12 : 0);
        EXPECT_EQ(src.siblingAccnt, 5);
        EXPECT_EQ(read.firstTarg, TargOwnRecNum(src));
        for (size_t i = 0; i < k.lines; ++i) {
            const Target& l = read.targs[i];
            EXPECT_EQ(l.isSplit, k.split);
            EXPECT_EQ(l.master, header);
            EXPECT_EQ(l.view, k.view);
            EXPECT_EQ(l.thisTarg, TargOwnRecNum(l));
            EXPECT_EQ(l.date.Get(), DateType(10, 4, 124).Get());
            if (i > 0) {
                EXPECT_FALSE(l.isSource);
                EXPECT_EQ(l.siblingAccnt, src.accnt);
                EXPECT_EQ(l.siblingName, 1);
                // The due date was set on the source line alone; the other lines come back with it
                // too.
                EXPECT_EQ(l.dueDate.Get(), DateType(30, 4, 124).Get());
            }
        }
        // Stored again under the same number: no second header.
        const int64_t headers = memHeaders();
        EXPECT_EQ(RecordMTxTrans(*edit, *e), header);
        EXPECT_EQ(memHeaders(), headers);
    }
}

TEST_F(MTxTest, TheNamesAddressesAreMarkedAndComeBackAsTheyAreThen) {
    setAddresses(3, QStringLiteral("old"));
    auto e = buffer(9, {{4, -1000, 3}, {5, 1000}});
    for (int i = 0; i < 5; ++i) {
        e->newT->addr[size_t(i)] = QStringLiteral("old bill %1").arg(i);
        e->newT->shipTo[size_t(i)] = QStringLiteral("old ship %1").arg(i);
    }
    const int32_t header = RecordMTxTrans(*edit, *e);
    ASSERT_GT(header, 0);
    EXPECT_EQ(e->newT->addr[0], QStringLiteral("old bill 0"));
    Master raw;
    ASSERT_TRUE(MTxMasterRead(*freshConnection(), uint32_t(header), raw, false));
    // When an address group equals the name's own, the marker takes the place of its first line in
    // the store. The second line keeps its text, and the caller's buffer is not marked.
    EXPECT_EQ(raw.addr[0], gAddrClean);
    EXPECT_EQ(raw.shipTo[0], gAddrClean);
    EXPECT_EQ(raw.addr[1], QStringLiteral("old bill 1"));

    setAddresses(3, QStringLiteral("new"));
    TransType read;
    bool billKept = true, shipKept = true;
    ASSERT_EQ(ReadMTxTrans(*freshConnection(), uint32_t(header), read, billKept, shipKept), 1);
    EXPECT_EQ(read.addr[0], QStringLiteral("new bill 0"));
    EXPECT_EQ(read.addr[4], QStringLiteral("new bill 4"));
    EXPECT_EQ(read.shipTo[2], QStringLiteral("new ship 2"));
    // False means the group was filled from the name as it is now, here with the new addresses,
    // instead of kept as memorized.
    EXPECT_FALSE(billKept);
    EXPECT_FALSE(shipKept);

    // A ship-to address of its own is kept and said to be kept; the flags are not touched without a marker.
    e->newT->shipTo[1] = QStringLiteral("elsewhere");
    for (int i = 0; i < 5; ++i) {
        e->newT->addr[size_t(i)] = QStringLiteral("new bill %1").arg(i);
    }
    // A connection that has the name as it is now.
    auto later = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_EQ(RecordMTxTrans(*later, *e), header);
    ASSERT_EQ(ReadMTxTrans(*freshConnection(), uint32_t(header), read, billKept, shipKept), 1);
    EXPECT_FALSE(billKept);
    EXPECT_TRUE(shipKept);
    EXPECT_EQ(read.shipTo[1], QStringLiteral("elsewhere"));
    auto plain = buffer(3, {{1, -100}, {5, 100}});
    const int32_t other = RecordMTxTrans(*edit, *plain);
    // The two flags start out different, so a read that set both alike would show.
    billKept = true;
    shipKept = false;
    ASSERT_EQ(ReadMTxTrans(*freshConnection(), uint32_t(other), read, billKept, shipKept), 1);
    EXPECT_TRUE(billKept);
    EXPECT_FALSE(shipKept);
}

TEST_F(MTxTest, RemovingStopsAtALineOfAnotherHeaderAndReadingAtALoop) {
    auto e = buffer(3, {{1, -3000}, {5, 1000}, {5, 2000}});
    const int32_t header = RecordMTxTrans(*edit, *e);
    ASSERT_GT(header, 0);
    // Recording writes the line numbers back into the buffer, which is how the test finds the
    // stored lines.
    const uint32_t second = uint32_t(TargOwnRecNum(e->newT->targs[1]));
    const uint32_t third = uint32_t(TargOwnRecNum(e->newT->targs[2]));

    // The third line's chain comes back to the second: reading stops there.
    Target line;
    ASSERT_TRUE(MTxTargRead(*edit, third, line));
    line.nextTarg = int32_t(second);
    ASSERT_EQ(MTxTargWrite(*edit, third, line), third);
    TransType read;
    bool kept = false;
    // A looping chain answers 0, yet the three lines read before the loop closed are left in the
    // result, so a caller has to go by the answer and not by the lines.
    EXPECT_EQ(ReadMTxTrans(*edit, uint32_t(header), read, kept, kept), 0);
    EXPECT_EQ(read.NumTargs(), 3);

    // The second line now belongs to another header: it stays; the header goes with the lines that
    // still name it.
    auto other = buffer(3, {{1, -100}, {5, 100}});
    const int32_t otherHeader = RecordMTxTrans(*edit, *other);
    ASSERT_TRUE(MTxTargRead(*edit, second, line));
    line.master = otherHeader;
    ASSERT_EQ(MTxTargWrite(*edit, second, line), second);
    // Counted after the other transaction is stored, so the difference of 2 is the removal alone:
    // three lines less the one that changed its header.
    const int64_t lines = memLines();
    EXPECT_TRUE(RemoveMTxTrans(*edit, uint32_t(header), false));
    EXPECT_EQ(memLines(), lines - 2);
    EXPECT_TRUE(MTxTargRead(*freshConnection(), second, line));
    EXPECT_EQ(line.master, otherHeader);
    Master gone;
    EXPECT_FALSE(MTxMasterRead(*freshConnection(), uint32_t(header), gone, false));
    EXPECT_FALSE(MTxMasterRead(*freshConnection(), 0, gone, false));
    bool flag = false;
    EXPECT_EQ(ReadMTxTrans(*freshConnection(), uint32_t(header), read, flag, flag), 0);
}

TEST_F(MTxTest, ALineWithoutANumberStoresNothing) {
    // The header number is known, but no number can be had for the lines: the header inserted for them
    // goes too.
    auto e = buffer(3, {{1, -3000}, {5, 1000}, {5, 2000}});
    // Taken while the document is still current, because without it no number can be had.
    e->newT->readRecNum = GetNextRecNum();
    const int64_t lines = memLines();
    const int64_t headers = memHeaders();
    TFCompanyFileDoc::setCurrentDoc(nullptr);
    EXPECT_EQ(RecordMTxTrans(*edit, *e), -1);
    // Put back before the counts; the check above does not end the test when it fails, so this
    // line is reached either way.
    TFCompanyFileDoc::setCurrentDoc(doc.get());
    EXPECT_EQ(memLines(), lines);
    EXPECT_EQ(memHeaders(), headers);
    // Inserts left pending here would go to the store with the next save on this connection, which
    // the recording below makes.
    EXPECT_FALSE(edit->managedObjectContext()->hasChanges());
    EXPECT_GT(RecordMTxTrans(*edit, *e), 0);
    EXPECT_EQ(memLines(), lines + 3);
}

} // namespace
