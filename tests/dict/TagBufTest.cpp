// Tagged multi-record buffers: the stored bytes, byte order, the size repair of older buffers, and buffers
// that claim more than they hold.

#include "DictTestSupport.h"

#include "dict/TagBuf.h"
#include "records/DBBuf.h"

#include <vector>

namespace {

// Compares a writer and a reader of tagged buffers with bytes spelled out by hand. A buffer here
// is a 10-byte header of five 16-bit values, with the total size at offset 6, followed by records
// that have an 8-byte header and then their data. Some tests check the bytes copied out of the
// writer; others build or damage such bytes, construct a reader over them and walk from tag to
// tag. The reader repairs and swaps the header in the caller's bytes, so the vector has to outlive
// it.
std::vector<uint8_t> bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v) {
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

// The call fills length and returns the pointer, so it must be complete before the range is
// formed. The bytes are copied, which keeps the result independent of records added to the writer
// later.
std::vector<uint8_t> written(UTagBufWriter& w) {
    uint16_t length = 0;
    const auto* p = static_cast<const uint8_t*>(w.GetFlippedWriteBuffer(kByteOrderLittle, &length));
    return std::vector<uint8_t>(p, p + length);
}

} // namespace

TEST_F(DictTest, WrittenBufferHasTheStatedHeaderAndRecords) {
    UTagBufWriter w(kByteOrderLittle);
    ASSERT_TRUE(w.Alloc());
    // An empty buffer already counts its own header: the values are 261, 10, 1, a total of 10 and
    // 0, each with the low byte first.
    EXPECT_EQ(written(w), bytes({0x05, 0x01, 0x0A, 0x00, 0x01, 0x00, 0x0A, 0x00, 0x00, 0x00}));

    uint8_t data[4] = {1, 2, 3, 4};
    NoFlipRecordBuffer record(data, 4);
    ASSERT_TRUE(w.AddRecord(UTag{3, 2, 0}, &record));
    NullRecordBuffer nothing;
    ASSERT_TRUE(w.AddRecord(UTag{9, 1, 0}, &nothing));
    const auto out = written(w);
    // 10 for the header, 8 + 4 for the first record and 8 for the second, which has a header but
    // no data.
    ASSERT_EQ(out.size(), 30u);
    EXPECT_EQ(out[6], 30); // newBufSize after the second record
    // The UTag is given as tag, version, size, but stored as tag, size, version. The stored size 4
    // comes from the record, not from the 0 in the UTag.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 10, out.begin() + 18),
              bytes({0x05, 0x07, 0x03, 0x00, 0x04, 0x00, 0x02, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 18, out.begin() + 22), bytes({1, 2, 3, 4}));

    // Read back: the first record's data, then a record without data that leaves the reader at a header.
    auto copy = out;
    UTagBufReader r(copy.data(), copy.size());
    ASSERT_TRUE(r.valid());
    UTag tag;
    ASSERT_TRUE(r.GetNextTag(tag));
    EXPECT_EQ(tag.tag, 3);
    EXPECT_EQ(tag.version, 2);
    EXPECT_EQ(tag.dataSize, 4);
    uint8_t into[4] = {};
    NoFlipRecordBuffer target(into, 4);
    EXPECT_TRUE(r.GetNextRecord(&target));
    EXPECT_EQ(into[3], 4);
    ASSERT_TRUE(r.GetNext(tag));
    EXPECT_EQ(tag.tag, 9);
    EXPECT_EQ(tag.dataSize, 0);
    EXPECT_EQ(r.GetNextRecord(), nullptr); // still at a header
    EXPECT_FALSE(r.GetNextTag(tag));       // the end
}

TEST_F(DictTest, ABufferOfTheOtherByteOrderIsRecognisedAndSwapped) {
    auto buf = bytes({0x01, 0x05, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x12, 0x00, 0x00, // header, big-endian
                      0x07, 0x05, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02});           // a record header, no data
    UTagBufReader r(buf.data(), buf.size());
    ASSERT_TRUE(r.valid());
    EXPECT_EQ(r.byteOrder(), kByteOrderBig);
    EXPECT_EQ(buf[0], 0x05); // swapped in the caller's bytes
    // The total 0x0012 is 18, the 10 header bytes and one 8-byte record header; its low byte moves
    // from offset 7 to 6.
    EXPECT_EQ(buf[6], 0x12);
    UTag tag;
    ASSERT_TRUE(r.GetNextTag(tag));
    EXPECT_EQ(tag.tag, 3);
    EXPECT_EQ(tag.version, 2);
    EXPECT_EQ(buf[10], 0x07); // record headers are swapped in a copy only
}

TEST_F(DictTest, OlderSizeFieldsAreRepairedAndBadHeadersRefused) {
    struct Case {
        const char* what;
        uint16_t anID, hdrSize, version, newBufSize, doNotUse;
        size_t given;
        bool valid;
        // The total expected in the buffer afterwards; 0 leaves it unchecked.
        uint16_t repairedSize;
    } cases[] = {
        {"sound", 261, 10, 1, 10, 0, 10, true, 10},
        {"size kept in the last field", 261, 10, 1, 40000, 120, 120, true, 120},
        {"last field equals the known size", 261, 10, 1, 12, 20, 20, true, 20},
        {"huge size, no old size", 261, 10, 1, 40000, 0, 200, false, 0},
        {"wrong id", 262, 10, 1, 10, 0, 10, false, 10},
        {"wrong version", 261, 10, 2, 10, 0, 10, false, 10},
        {"wrong header size", 261, 12, 1, 10, 0, 10, false, 10},
        {"claims more than given", 261, 10, 1, 200, 0, 100, false, 200},
        {"shorter than a header", 261, 10, 1, 8, 0, 100, false, 8},
    };
    for (const Case& c : cases) {
        // The five values need 10 bytes, so the vector is never shorter than that, even if a row
        // gives the reader less.
        std::vector<uint8_t> buf(std::max<size_t>(c.given, 10), 0);
        const uint16_t h[5] = {c.anID, c.hdrSize, c.version, c.newBufSize, c.doNotUse};
        std::memcpy(buf.data(), h, sizeof h);
        // The header is repaired in place during construction: with 40000 as the total and 120 in
        // the last field, the total becomes 120 and the last field 0. With 40000 and 0 there is
        // nothing to repair from, and the buffer is refused.
        UTagBufReader r(buf.data(), c.given);
        EXPECT_EQ(r.valid(), c.valid) << c.what;
        uint16_t total, old;
        std::memcpy(&total, buf.data() + 6, 2);
        std::memcpy(&old, buf.data() + 8, 2);
        if (c.repairedSize != 0) {
            EXPECT_EQ(total, c.repairedSize) << c.what;
        }
        EXPECT_EQ(old, 0) << c.what;
        UTag tag;
        if (!c.valid) {
            EXPECT_FALSE(r.GetNextTag(tag)) << c.what;
        }
    }
}

TEST_F(DictTest, RecordsThatReachPastTheBufferEndTheWalk) {
    struct Case {
        const char* what;
        std::vector<uint8_t> records;
        // How many records can be walked before the bad one. 0x7FFF claims 32767 data bytes where
        // 2 follow, so none; in the last row the record with 2 bytes counts and the one claiming 9
        // does not.
        int readable;
    } cases[] = {
        {"data size past the end", bytes({0x05, 0x07, 1, 0, 0xFF, 0x7F, 1, 0, 9, 9}), 0},
        {"half a record header", bytes({0x05, 0x07, 1, 0}), 0},
        {"unknown record id", bytes({0x06, 0x07, 1, 0, 0, 0, 1, 0}), 0},
        {"one good record, then garbage", bytes({0x05, 0x07, 1, 0, 2, 0, 1, 0, 7, 7, 0x05, 0x07, 2, 0, 9, 0}),
         1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buf = bytes({0x05, 0x01, 0x0A, 0x00, 0x01, 0x00, 0, 0, 0, 0});
        buf.insert(buf.end(), c.records.begin(), c.records.end());
        const auto total = static_cast<uint16_t>(buf.size());
        // The total has to match the real size, or the header could be refused before the record
        // checks are reached.
        std::memcpy(buf.data() + 6, &total, 2);
        UTagBufReader r(buf.data(), buf.size());
        ASSERT_TRUE(r.valid()) << c.what;
        int n = 0;
        UTag tag;
        while (r.GetNextTag(tag)) {
            ++n;
            ASSERT_NE(r.GetNextRecord(), nullptr) << c.what;
        }
        EXPECT_EQ(n, c.readable) << c.what;
    }
}

TEST_F(DictTest, ReaderFilledThroughTheRecordBufferProtocol) {
    UTagBufWriter w(kByteOrderLittle);
    w.Alloc();
    uint8_t data[2] = {5, 6};
    NoFlipRecordBuffer record(data, 2);
    w.AddRecord(UTag{1, 1, 0}, &record);
    const auto out = written(w);

    UTagBufReader r(kByteOrderLittle);
    EXPECT_FALSE(r.valid());
    uint16_t room = 0;
    auto* place = static_cast<uint8_t*>(r.GetReadBuffer(&room));
    ASSERT_EQ(room, 30000);
    std::memcpy(place, out.data(), out.size());
    EXPECT_FALSE(r.ReleaseAndFlipReadBufferPtr(kByteOrderLittle, 9)); // too short for a header
    // The buffer is 10 + 8 + 2 = 20 bytes, so 19 falls short of the total it states. The bytes are
    // not copied in again, so a refused release must leave them in place for the next one.
    EXPECT_FALSE(r.ReleaseAndFlipReadBufferPtr(kByteOrderLittle, uint16_t(out.size() - 1)));
    EXPECT_TRUE(r.ReleaseAndFlipReadBufferPtr(kByteOrderLittle, uint16_t(out.size())));
    UTag tag;
    ASSERT_TRUE(r.GetNextTag(tag));
    // A target without room for the data gets nothing; the walk goes on.
    uint8_t small[1] = {};
    NoFlipRecordBuffer tooSmall(small, 1);
    EXPECT_FALSE(r.GetNextRecord(&tooSmall));
    EXPECT_FALSE(r.GetNextTag(tag));

    // A writer cannot be read into, nor a reader written out.
    EXPECT_THROW(w.GetReadBuffer(&room), DictProcessEnded);
    uint16_t length = 0;
    EXPECT_THROW(r.GetFlippedWriteBuffer(kByteOrderLittle, &length), DictProcessEnded);
}

TEST_F(DictTest, AWriterRefusesToGrowPastTheLimit) {
    UTagBufWriter w(kByteOrderLittle);
    w.Alloc();
    std::vector<uint8_t> big(20000, 1);
    NoFlipRecordBuffer first(big.data(), 20000);
    NoFlipRecordBuffer second(big.data(), 20000);
    EXPECT_TRUE(w.AddRecord(UTag{1, 1, 0}, &first));
    // Two such records would need 10 + 2 * 20008 = 40026 bytes. The refused one must leave no
    // partial header behind, so the size below still counts one record.
    EXPECT_FALSE(w.AddRecord(UTag{2, 1, 0}, &second));
    EXPECT_EQ(written(w).size(), 10u + 8u + 20000u);
}
