/*
 * Checks a bit set that keeps bit n in byte n / 8 under mask 1 << (n % 8). Expected values cover
 * the raw bytes as well as the bits, because whole-block calls also change spare bits beyond the
 * requested size. The fixture sends the error handler's log to a temporary folder and its alerts
 * to a scripted presenter, so a rejected write shows up in both places.
 */
#include "core/base/BitSet.h"

#include "core/base/AlertService.h"
#include "core/base/DebugLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Out-of-range writes go to the error handler: its log line is read back and its alert answered.
class BitSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        DebugSetLogsFolder(dir.path());
    }
    // Runs before the members are destroyed, so logging has left the folder by the time dir
    // removes it.
    void TearDown() override { DebugSetLogsFolder(QString()); }
    QString log() const {
        QFile f(dir.filePath(QStringLiteral("Tallyfold.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    // Declared after alerts: members are destroyed in reverse order, so this pointer goes before
    // the presenter it refers to.
    ScopedAlertPresenter scoped{&alerts};
};
} // namespace

// The size is bits / 8 + 1 in integer division: 7 gives 1, 8 gives 2, 798 gives 99 + 1 = 100. -5 /
// 8 truncates to 0, so a negative count still gets one byte.
TEST_F(BitSetTest, BlockHasOneByteMoreThanTheBitsNeed) {
    struct Case {
        int32_t bits;
        std::size_t bytes;
    } cases[] = {{0, 1}, {1, 1}, {7, 1}, {8, 2}, {798, 100}, {800, 101}, {-5, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(TFBitMap::tfBitMapWithNumberOfBits(c.bits).byteCount(), c.bytes) << c.bits;
}

TEST_F(BitSetTest, BitsLiveAtTheirByteAndMask) {
    TFBitMap set(20);
    set.SetBit(0);
    set.SetBit(9);
    set.SetBit(19);
    // Bit 9 is byte 1, mask 0x02; bit 19 is byte 2, mask 0x08.
    EXPECT_EQ(set.elements(), (std::vector<uint8_t>{0x01, 0x02, 0x08}));
    EXPECT_TRUE(set.GetBit(9));
    EXPECT_FALSE(set.GetBit(8));
    set.ClearBit(9);
    EXPECT_FALSE(set.GetBit(9));
    EXPECT_EQ(set.CountBits(), 2);

    // Growing keeps the bits, shrinking keeps the kept bytes.
    set.Resize(40);
    EXPECT_TRUE(set.GetBit(19));
    EXPECT_EQ(set.byteCount(), 6u);
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(BitSetTest, OutOfRangeWritesReportTheirLocationAndChangeNothing) {
    TFBitMap none = TFBitMap::tfBitMapWithNumberOfBits(0);
    EXPECT_FALSE(none.GetBit(0));
    // The block has one byte, but the limit is the bit count of 0, so bit 0 is already out of
    // range. In the log line V carries the bit number, and C tells SetBit (272) from ClearBit
    // (273).
    none.SetBit(0);
    EXPECT_TRUE(log().contains(QStringLiteral("C=272, V=0 ")));
    EXPECT_EQ(none.elements(), std::vector<uint8_t>{0});

    TFBitMap set(8);
    set.ClearBit(-1);
    set.SetBit(8);
    EXPECT_TRUE(log().contains(QStringLiteral("C=273, V=-1 ")));
    EXPECT_TRUE(log().contains(QStringLiteral("C=272, V=8 ")));
    EXPECT_EQ(set.CountBits(), 0);
    // One alert from none and two from set; the earlier out-of-range read of none added no alert.
    EXPECT_EQ(alerts.shown.size(), 3);
    EXPECT_FALSE(set.GetBit(-1));
    EXPECT_FALSE(set.GetBit(8));

    // A set without a block does nothing.
    TFBitMap empty;
    EXPECT_FALSE(empty.GetBit(0));
    empty.Set();
    empty.Invert();
    EXPECT_EQ(empty.CountBits(), 0);
    EXPECT_TRUE(empty.elements().empty());
}

TEST_F(BitSetTest, CountBitsIgnoresSpareBits) {
    TFBitMap set(8);
    set.Set();
    EXPECT_EQ(set.elements(), (std::vector<uint8_t>{0xFF, 0xFF}));
    EXPECT_EQ(set.CountBits(), 8);
    TFBitMap odd(13);
    odd.Set();
    EXPECT_EQ(odd.CountBits(), 13);
    odd.Clear();
    EXPECT_EQ(odd.CountBits(), 0);
}

TEST_F(BitSetTest, InvertAndAndTouchTheWordStepBytes) {
    // Sizes 8 more than a multiple of 16 leave the last, all-spare byte alone; every other size flips the
    // whole block.
    struct Case {
        int32_t bits;
        std::vector<uint8_t> afterInvert;
    } cases[] = {
        {0, {0xFF}},
        {8, {0xFF, 0x00}},
        {12, {0xFF, 0xFF}},
        {16, {0xFF, 0xFF, 0xFF}},
        {24, {0xFF, 0xFF, 0xFF, 0x00}},
        {40, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
        {33, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        TFBitMap set(c.bits);
        set.Invert();
        EXPECT_EQ(set.elements(), c.afterInvert) << c.bits;
    }

    TFBitMap a(16), b(16);
    a.SetBit(3);
    a.SetBit(10);
    b.SetBit(10);
    b.SetBit(11);
    TFBitMap both(a);
    EXPECT_TRUE(both.And(b));
    EXPECT_EQ(both.elements(), (std::vector<uint8_t>{0x00, 0x04, 0x00}));
    // And answers whether a bit is left, so meeting an empty set gives false.
    EXPECT_FALSE(both.And(TFBitMap(16)));

    TFBitMap rest(a);
    rest.ClearIntersect(b);
    EXPECT_TRUE(rest.GetBit(3));
    EXPECT_FALSE(rest.GetBit(10));
    EXPECT_EQ(rest.CountBits(), 1);
}

TEST_F(BitSetTest, CompareOrdersBySizeThenBytes) {
    TFBitMap small(8), big(9);
    small.Set();
    // Both sets own two bytes, so the size compared is the bit count: 8 full bits still sort
    // before 9 empty ones.
    EXPECT_EQ(small.Compare(big), -1);
    EXPECT_EQ(big.Compare(small), 1);

    TFBitMap a(16), b(16);
    EXPECT_EQ(a.Compare(b), 0);
    b.SetBit(15);
    EXPECT_EQ(a.Compare(b), -1);
    a.SetBit(0);
    // The first differing byte decides, lowest byte first: 0x01 against 0x00 in byte 0 outweighs
    // b's 0x80 in byte 1.
    EXPECT_EQ(a.Compare(b), 1);
    EXPECT_EQ(TFBitMap().Compare(TFBitMap()), 0);
}

TEST_F(BitSetTest, CharArrayRoundTripRestoresEveryBit) {
    TFBitMap set(20);
    for (int32_t n : {0, 5, 13, 19})
        set.SetBit(n);
    uint8_t stored[3] = {};
    set.ToCharArray(stored, sizeof stored);

    TFBitMap back = TFBitMap::tfBitMapWithNumberOfBits(20);
    back.FromCharArray(stored, sizeof stored);
    EXPECT_EQ(back, set);
    EXPECT_EQ(TFBitMap::tfBitMapWithTFBitMap(set), set);

    // A shorter array fills only what it holds.
    TFBitMap partial(20);
    const uint8_t one[1] = {0x80};
    partial.FromCharArray(one, 1);
    EXPECT_EQ(partial.elements(), (std::vector<uint8_t>{0x80, 0, 0}));
}
