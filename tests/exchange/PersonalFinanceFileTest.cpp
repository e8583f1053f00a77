// The personal-finance data file as the import reads it: the data fork's layouts and their checks, the
// lists of the resource fork, the dictionary, and the small conversions of the import.

#include "exchange/PersonalFinanceFile.h"
#include "exchange/PersonalFinanceSupport.h"
#include "exchange/support/PersonalFinanceBuilder.h"

#include <gtest/gtest.h>

using namespace exchange;
using pfbuilder::Builder;

namespace {

// This QByteArray constructor copies the bytes, so the result stays valid after the vector is
// gone.
QByteArray bytesOf(const pfbuilder::Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// Takes both forks from the builder as it stands at this moment; what is added to the builder
// later is not seen. The header is read here, before a test asks for records. The checks are
// EXPECT because a fatal ASSERT can't be used in a constructor, so a test runs on after a failed
// open.
struct Opened {
    PFDataFile data;
    PFResources res;
    explicit Opened(const Builder& b) : data(bytesOf(b.dataFork())) {
        PFHeader h;
        EXPECT_TRUE(data.readHeader(h));
        EXPECT_TRUE(res.loadBytes(b.resourceFork()));
    }
};

TEST(PersonalFinanceFile, BothLayoutsReadTheSameRegister) {
    // Both versions are held to the same expected values; olderLayout() is the one answer that
    // differs.
    for (uint16_t version : {uint16_t(12262), uint16_t(12264)}) {
        SCOPED_TRACE(version);
        Builder b;
        b.version = version;
        const uint16_t food = b.expense("Food");
        b.account(0, "Checking", 101, 5001);
        pfbuilder::Tx& t = b.tx("Checking", -1234, food, "Grocer", pfbuilder::date(2026, 3, 4));
        // In three bytes -1 is all one bits; widened without its sign it would come back as
        // 16777215.
        t.checkNum = -1;
        t.checkText = "1001";
        Opened o(b);
        EXPECT_EQ(o.data.olderLayout(), version == 12262);
        EXPECT_TRUE(o.data.sizesFit());
        EXPECT_EQ(o.data.indexHeaderProblem(), 0);
        std::vector<PFDirEntry> dir;
        ASSERT_TRUE(o.data.readDirectory(dir));
        ASSERT_EQ(dir.size(), 1u);
        PFRecord account;
        // The directory entry gives the number under which the account's own record is read.
        ASSERT_TRUE(o.data.readRecord(dir[0].record, account));
        EXPECT_EQ(account.type, 4);
        EXPECT_EQ(account.name, QStringLiteral("Checking"));
        EXPECT_EQ(account.nextHand, 101);
        EXPECT_EQ(account.nextPrint, 5001);
        PFRecord tx;
        ASSERT_TRUE(o.data.readRecord(1, tx));
        EXPECT_EQ(tx.type, 1);
        // The older layout's 3-byte check number keeps its sign.
        EXPECT_EQ(tx.checkNum, -1);
        EXPECT_EQ(tx.amount, -1234);
        EXPECT_EQ(tx.payee, QStringLiteral("Grocer"));
        EXPECT_EQ(tx.splits[0].category, food);
        // DateType takes the parts in the reverse order, with the year counted from 1900: 2026
        // becomes 126.
        EXPECT_EQ(tx.date, DateType(4, 3, 126));
        EXPECT_EQ(tx.checkText.trimmed(), QStringLiteral("1001"));
    }
}

TEST(PersonalFinanceFile, SizesCountsAndOffsetsAreCheckedBeforeUse) {
    Builder b;
    b.account(0, "Checking");
    b.tx("Checking", 100, 0);
    // Each case below changes a fresh copy of these bytes, so a refusal comes from that one
    // change.
    const pfbuilder::Bytes good = b.dataFork();
    struct Case {
        const char* what;
        size_t at;
        uint16_t value;
    };
    const Case cases[] = {
        {"maxaccts past the fork", 12, 0xFFFF},
        {"transcount past the fork", 190, 0xFFFF},
        {"index location past the fork", 194, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfbuilder::Bytes bad = good;
        pfbuilder::put16(bad, c.at, c.value);
        PFDataFile data(bytesOf(bad));
        PFHeader h;
        // The header is still read with a bad count in it; judging the counts is left to
        // sizesFit().
        ASSERT_TRUE(data.readHeader(h));
        EXPECT_FALSE(data.sizesFit());
        PFRecord r;
        // With a transcount of 0xFFFF this asks for record 65534, far past the fork. The index
        // case leaves the counts alone, so its record is not expected to fail.
        if (c.at != 194) {
            EXPECT_FALSE(data.readRecord(h.transcount - 1u, r));
        }
    }
    // 201 bytes end one short of offset 202, from which the index header's bytes are counted
    // below.
    PFDataFile shortFork(bytesOf(good).left(201));
    PFHeader h;
    EXPECT_FALSE(shortFork.readHeader(h));
    // The index header's marker and stamp.
    pfbuilder::Bytes marker = good;
    marker[202 + 6 + 4] = 0;
    PFDataFile m(bytesOf(marker));
    m.readHeader(h);
    EXPECT_EQ(m.indexHeaderProblem(), 263);
    pfbuilder::Bytes stamp = good;
    // Flipping a bit changes the byte whatever its value was, which storing a constant would not
    // ensure.
    stamp[202 + 6] ^= 1;
    PFDataFile s(bytesOf(stamp));
    s.readHeader(h);
    EXPECT_EQ(s.indexHeaderProblem(), 280);
    // A transfer-index area that runs past the fork.
    PFDataFile data(bytesOf(good));
    data.readHeader(h);
    std::vector<PFXEntry> entries;
    EXPECT_FALSE(data.readTransferEntries({0, 1, 0, 4000}, entries));
}

TEST(PersonalFinanceFile, ListsIndexBlocksAndDictionary) {
    Builder b;
    b.account(0, "Checking");
    const uint16_t food = b.expense("Food");
    // The dictionary: number 292 names byte 2 of 'DITM' 129.
    pfbuilder::Bytes ditm(294, 0);
    pfbuilder::putText(ditm, 2, "Second resource", 53);
    b.extraResources[{PFType("DITM"), 129}] = ditm;
    Opened o(b);
    PFLists lists(o.res, false);
    EXPECT_EQ(lists.dictString(292), QStringLiteral("Second resource"));
    EXPECT_EQ(lists.dictString(0), QString());
    EXPECT_EQ(lists.dictString(292 * 5), QString());
    EXPECT_TRUE(lists.headerResourceOk());
    // A missing resource gives no value at all, as for MCLS below, while a resource with a count
    // of 0 gives an empty list.
    const std::optional<std::vector<uint16_t>> index = lists.index(PFType("MCAT"));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->size(), 2u);
    EXPECT_EQ(PFGetText(lists.record(PFType("MCAT"), food), 9, 31), QStringLiteral("Food"));
    EXPECT_FALSE(lists.index(PFType("MCLS")));

    // A count of 0 gives no records; a count past the resource's end only the numbers there are.
    Builder empty;
    pfbuilder::Bytes zero(8, 0);
    empty.extraResources[{PFType("MCLS"), 128}] = zero;
    // The count stands at byte 0 and the numbers start at byte 8, so 10 bytes have room for (10 -
    // 8) / 2 = 1 number, whatever the count of 5000 says.
    pfbuilder::Bytes big(10, 0);
    pfbuilder::put16(big, 0, 5000);
    pfbuilder::put16(big, 8, 4096);
    empty.extraResources[{PFType("MHBD"), 128}] = big;
    Opened e(empty);
    PFLists el(e.res, false);
    EXPECT_TRUE(el.index(PFType("MCLS"))->empty());
    EXPECT_EQ(el.index(PFType("MHBD"))->size(), 1u);
}

TEST(PersonalFinanceFile, ARecordInTheWrongBlockIsFoundAndBadLengthsStopTheWalk) {
    // Builds one list record: its length at byte 0, its number at 2 and its name at 9. The length
    // is written last, as the size is known only once the name is in.
    const auto record = [](uint16_t n, const char* name) {
        pfbuilder::Bytes r;
        pfbuilder::put16(r, 2, n);
        pfbuilder::put8(r, 5, 0xB5);
        pfbuilder::putText(r, 9, name, 32);
        pfbuilder::put16(r, 0, uint16_t(r.size()));
        return r;
    };
    Builder b;
    // Record 4096 + 442 belongs to block 130 but sits in block 129 after 4096.
    pfbuilder::Bytes block = record(4096, "First");
    const pfbuilder::Bytes moved = record(4096 + 442, "Moved");
    block.insert(block.end(), moved.begin(), moved.end());
    pfbuilder::Bytes index(8, 0);
    pfbuilder::put16(index, 0, 2);
    pfbuilder::put16(index, 8, 4096);
    pfbuilder::put16(index, 10, 4096 + 442);
    b.extraResources[{PFType("MCLS"), 128}] = index;
    b.extraResources[{PFType("MCLS"), 129}] = block;
    // Block 130 has a record of its own, so the search for 4538 meets a filled block that lacks it
    // and has to go on to another.
    b.extraResources[{PFType("MCLS"), 130}] = record(4097, "Other");
    // A block whose first length is below 6 ends its walk at once.
    pfbuilder::Bytes broken = record(4096, "Broken");
    // Record 4096 stands first in this block and is still not found, because its length of 4 stops
    // the walk before it is matched. A walk that trusted a length of 0 would never move on.
    pfbuilder::put16(broken, 0, 4);
    b.extraResources[{PFType("MHBD"), 128}] = index;
    b.extraResources[{PFType("MHBD"), 129}] = broken;
    Opened o(b);
    PFLists lists(o.res, false);
    EXPECT_EQ(PFGetText(lists.record(PFType("MCLS"), 4096 + 442), 9, 31), QStringLiteral("Moved"));
    // 4539 is neither in the index nor in a block, and an unknown number gives empty bytes.
    EXPECT_TRUE(lists.record(PFType("MCLS"), 4096 + 443).empty());
    EXPECT_TRUE(lists.record(PFType("MHBD"), 4096).empty());
    EXPECT_TRUE(lists.record(PFType("MCLS"), 12).empty());
}

TEST(PersonalFinanceFile, EmptyAndOversizedResourcesAreRefused) {
    Builder b;
    // Loading accepts an empty resource, as Opened expects; sizesAcceptable() is the separate
    // check that refuses it.
    b.extraResources[{PFType("MCAT"), 140}] = {};
    Opened o(b);
    EXPECT_FALSE(o.res.sizesAcceptable());
    Builder fine;
    Opened f(fine);
    EXPECT_TRUE(f.res.sizesAcceptable());
}

TEST(PersonalFinanceSupport, SmallConversions) {
    EXPECT_EQ(EncodePwd(QString()), 0u);
    // The code ignores case, but a change in the sixth letter still counts.
    EXPECT_EQ(EncodePwd(QStringLiteral("secret")), EncodePwd(QStringLiteral("SECRET")));
    EXPECT_NE(EncodePwd(QStringLiteral("secret")), EncodePwd(QStringLiteral("secreu")));
    EXPECT_EQ(PFCents(UAmt2PeloraBal(-12345)), -12345);
    EXPECT_EQ(PFCents(UAmt2PeloraBal(7)), 7);
    EXPECT_EQ(UCopyChknum(QStringLiteral(" 1001   "), 8), QStringLiteral("1001"));
    // A field filled with '>' or '*' counts as having no check number.
    EXPECT_EQ(UCopyChknum(QStringLiteral(">>>>>   "), 8), QString());
    EXPECT_EQ(UCopyChknum(QStringLiteral("*****"), 5), QString());
    struct Row {
        const char* from;
        const char* to;
    };
    // The name keeps its length while the number grows to the left: "abc_9" gives up its "c" to
    // become "ab_10". "_99" has no letter left to give up, so the result is empty.
    const Row rows[] = {
        {"abc_1", "abc_2"}, {"abc_9", "ab_10"}, {"ab_19", "ab_20"}, {"a_99", "_100"}, {"_99", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PFNextItemName(QString::fromLatin1(r.from)), QString::fromLatin1(r.to)) << r.from;
    // In whole numbers (10 + 50) / 100 is 0, so the expected value is 5.
    EXPECT_EQ(UGetAdjustedInc(100, 10, 1), (10u + 50u) / 100u + 5u);
}

} // namespace
