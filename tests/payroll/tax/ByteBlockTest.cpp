/*
 * Checks a growable block of bytes: reading numbers out of it, filling it from a device, editing
 * it as text and parsing decimals. Blocks are filled through read(first, last, device, position),
 * which returns 0 on success and a separate code for each refusal tested here. In-memory QBuffers
 * stand for files, and each QByteArray must outlive the buffer opened on it.
 */
#include "payroll/tax/ByteBlock.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Fills the block through read, which goes by length, so zero bytes in the list are kept. The
// range includes its last index, hence size minus 1; the list must hold at least one byte, or the
// range would run from 0 to -1.
ByteBlock bytes(std::initializer_list<uint8_t> b, uint8_t fill = 0) {
    ByteBlock block(static_cast<int32_t>(b.size()), fill);
    QByteArray raw(reinterpret_cast<const char*>(std::data(b)), static_cast<qsizetype>(b.size()));
    QBuffer in(&raw);
    in.open(QIODevice::ReadOnly);
    EXPECT_EQ(block.read(0, static_cast<int32_t>(b.size()) - 1, in, 0), 0);
    return block;
}

// Passes the length explicitly, so that zero bytes take part in the comparison instead of ending
// the string.
std::string contents(const ByteBlock& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), static_cast<size_t>(b.length()));
}

TEST(ByteBlockTest, NumbersAreBigEndianFieldsInsideTheBlock) {
    const ByteBlock b = bytes({0x00, 0x00, 0x00, 0x80, 0x00, 0x05});
    // The same value as getnum(2, 4) below: 0x0080 in the upper half and 0x0005 in the lower.
    EXPECT_EQ(b.glong(771), 128u * 65536u + 5u);
    EXPECT_EQ(b.getnum(0, 4), 0x80u);
    EXPECT_EQ(b.getnum(2, 4), 0x00800005u);
    EXPECT_EQ(b.getnum(3, 1), 0x80u);
    EXPECT_EQ(b.getnum(0, 5), 0x80u); // any width from 4 reads 4 bytes

    struct Case {
        const char* what;
        int32_t size, pos, width;
    } refused[] = {
        {"pos at the length", 6, 6, 1},
        {"block shorter than the width", 2, 0, 3},
        {"block shorter than a wide width", 6, 0, 9},
        {"negative pos", 6, -1, 1},
        {"width 0", 6, 0, 0},
        {"empty block", 0, 0, 1},
        {"field running past the end", 6, 4, 3},
    };
    for (const auto& c : refused) {
        // Filled with 0xFF so that a single byte read by mistake would give a non-zero number. In
        // the last case width 3 at 4 needs index 6, while the block ends at 5.
        ByteBlock block(c.size, 0xFF);
        EXPECT_EQ(block.getnum(c.pos, c.width), 0u) << c.what;
    }
}

TEST(ByteBlockTest, ReadsOutsideGiveTheFillByte) {
    ByteBlock b("abc", '*');
    EXPECT_EQ(b.c(-1), '*');
    EXPECT_EQ(b.c(3), '*');
    EXPECT_EQ(b.c(1), 'b');
    EXPECT_EQ(b.any(), 1);
    EXPECT_EQ(ByteBlock(0, 0).any(), 0);
    // A negative size gives an empty block.
    EXPECT_EQ(ByteBlock(-3, 0).length(), 0);
}

TEST(ByteBlockTest, AReadNearTheEndFillsWithZeros) {
    QByteArray file(100, '\x07');
    QBuffer in(&file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ByteBlock b(0, ' ');
    // Position 96 of 100 leaves four bytes for a range of ten. The block grows to the range, and
    // the missing six become zeros, not the block's own fill byte, a blank.
    EXPECT_EQ(b.read(0, 9, in, 96), 0);
    ASSERT_EQ(b.length(), 10);
    EXPECT_EQ(contents(b), std::string(4, '\x07') + std::string(6, '\0'));
}

TEST(ByteBlockTest, ReadRefusalsAndTheWholeFileClamp) {
    QByteArray file("0123456789");
    QBuffer in(&file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ByteBlock b(0, 0);
    // Three refusals with their own codes: a negative first index, a last index before the first,
    // and a negative file position.
    EXPECT_EQ(b.read(-1, 3, in, 0), 2);
    EXPECT_EQ(b.read(5, 4, in, 0), 3);
    EXPECT_EQ(b.read(0, 3, in, -1), 5);
    // A range longer than the whole file is cut to its length, wherever it starts.
    EXPECT_EQ(b.read(2, 40, in, 0), 0);
    // Indexes 2 to 40 ask for 39 bytes, but the file has 10, so the range ends at index 11.
    EXPECT_EQ(b.length(), 12);
    EXPECT_EQ(contents(b).substr(2), "0123456789");

    QByteArray empty;
    QBuffer none(&empty);
    ASSERT_TRUE(none.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.read(0, 3, none, 0), 1);
}

TEST(ByteBlockTest, BytesOutsideTheRangeKeepTheirValues) {
    QByteArray file("xy");
    QBuffer in(&file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ByteBlock b("abcdef", 0);
    // Two bytes land on indexes 2 and 3; the rest and the length of six stay.
    EXPECT_EQ(b.read(2, 3, in, 0), 0);
    EXPECT_EQ(contents(b), "abxyef");
}

TEST(ByteBlockTest, EditingAndCopying) {
    ByteBlock spaced(" 1 ", 0);
    spaced.delcc(" ");
    EXPECT_EQ(contents(spaced), "1");
    EXPECT_GE(spaced.capacity(), 3); // deleting never shrinks

    ByteBlock five("hello", 0);
    // b2z writes the given count of characters plus a terminating zero, so the buffer needs one
    // byte more than the count.
    char dst[4];
    five.b2z(dst, 3);
    EXPECT_STREQ(dst, "hel");
    char whole[10];
    five.b2z(whole, 9);
    EXPECT_STREQ(whole, "hello");

    ByteBlock six("abcdef", ' ');
    // A minimum length below the current one cuts nothing; a larger one, as for "ab", extends the
    // block with its fill byte.
    six.setminlen(4);
    EXPECT_EQ(contents(six), "abcdef");
    ByteBlock two("ab", ' ');
    two.setminlen(4);
    EXPECT_EQ(contents(two), "ab  ");
    EXPECT_EQ(two.capacity(), 4);

    ByteBlock mixed("a-b-c", 0);
    // "a-b-c" becomes "abc", then "bc" without its first byte; position 7 lies outside and changes
    // nothing.
    mixed.delc('-');
    mixed.delp(0);
    mixed.delp(7);
    mixed.upper();
    EXPECT_EQ(contents(mixed), "BC");

    ByteBlock withNul = bytes({'n', 'a', 0, 'z'});
    char text[8];
    // Copying starts at the third argument and stops at a zero byte or when the buffer is full.
    // The size includes the terminator, so size 2 leaves room for one letter.
    withNul.copy_text(text, sizeof text, 0);
    EXPECT_STREQ(text, "na");
    withNul.copy_text(text, sizeof text, 3);
    EXPECT_STREQ(text, "z");
    withNul.copy_text(text, 2, 0);
    EXPECT_STREQ(text, "n");
}

TEST(ByteBlockTest, DecimalNumbersInTheFirstTwentyBytes) {
    struct Case {
        const char* text;
        long value;
    } cases[] = {{"  -42x", -42}, {"+7", 7}, {"", 0}, {"abc", 0}, {"000000000000000000001234", 0},
                 {"99", 99}};
    // Blanks and a sign may come first, and parsing stops at the first other character. In the
    // long case zeros fill the first twenty bytes, so 1234 is not reached.
    for (const auto& c : cases) {
        EXPECT_EQ(ByteBlock(c.text, 0).b2l(), c.value) << c.text;
    }
    // A number too large for 32 bits stops at the maximum instead of wrapping.
    EXPECT_EQ(ByteBlock("99999999999999999", 0).b2i(), INT32_MAX);
}

} // namespace
