/*
 * Exercises the buffers that carry record fields between memory and their stored bytes. A
 * serialized buffer appends fields in a chosen byte order and reads them back from its own
 * position, so fields must be extracted in the order they were inserted. An insertion or
 * extraction that does not fit is refused whole and clears ok() until the status is reset. Record
 * buffers wrap a caller's array and are filled by asking for the room, writing into it and then
 * releasing it with the number of bytes read.
 */
#include "records/DBBuf.h"

#include <cstring>

#include <gtest/gtest.h>

TEST(ByteOrder, OppositeOrder) {
    EXPECT_EQ(GetOppositeByteOrder(kByteOrderLittle), kByteOrderBig);
    EXPECT_EQ(GetOppositeByteOrder(kByteOrderBig), kByteOrderLittle);
    EXPECT_EQ(GetOppositeByteOrder(kByteOrderUnknown), kByteOrderUnknown);
    // A number that is no known order comes back unchanged.
    EXPECT_EQ(GetOppositeByteOrder(9), 9);
}

TEST(SerializedRecordBuffer, ShortIsSwappedInOrdersTwoAndZeroOnly) {
    struct Case {
        int32_t order;
        uint8_t first, second;
    };
    // Big and unknown order both put the high byte first, 12 34, while little order stores 34 12.
    for (const Case c : {Case{kByteOrderBig, 0x12, 0x34}, Case{kByteOrderUnknown, 0x12, 0x34},
                         Case{kByteOrderLittle, 0x34, 0x12}}) {
        SerializedRecordBuffer buf(c.order, 16);
        buf << int16_t(0x1234);
        ASSERT_EQ(buf.length(), 2);
        EXPECT_EQ(buf.data()[0], c.first) << "order " << c.order;
        EXPECT_EQ(buf.data()[1], c.second) << "order " << c.order;
        int16_t back = 0;
        buf >> back;
        EXPECT_EQ(back, 0x1234);
        EXPECT_TRUE(buf.ok());
    }
}

TEST(SerializedRecordBuffer, EveryFieldTypeRoundTripsInBigEndian) {
    SerializedRecordBuffer buf(kByteOrderBig, 200);
    const GUID guid{0x01020304, 0x0506, 0x0708, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}};
    buf << 'x' << static_cast<unsigned char>(0xFE) << uint16_t(0xBEEF) << int32_t(-123456)
        << uint32_t(0xDEADBEEF) << 3.25f << guid << "caf\xC3\xA9" << QStringLiteral("two")
        << static_cast<const char*>(nullptr);
    ASSERT_TRUE(buf.ok());
    // The GUID's last eight bytes are kept as they are.
    const uint8_t* g = buf.data() + 1 + 1 + 2 + 4 + 4 + 4;
    // The GUID starts at byte 16, after 1 + 1 + 2 + 4 + 4 + 4 bytes. Its first field, 0x01020304,
    // is stored high byte first.
    EXPECT_EQ(g[0], 0x01);
    EXPECT_EQ(g[3], 0x04);
    EXPECT_EQ(std::memcmp(g + 8, guid.Data4, 8), 0);

    char c = 0;
    unsigned char uc = 0;
    uint16_t us = 0;
    int32_t l = 0;
    uint32_t ul = 0;
    float f = 0;
    GUID gback;
    QString s1, s2, s3;
    buf >> c >> uc >> us >> l >> ul >> f >> gback >> s1 >> s2 >> s3;
    EXPECT_TRUE(buf.ok());
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(uc, 0xFE);
    EXPECT_EQ(us, 0xBEEF);
    EXPECT_EQ(l, -123456);
    EXPECT_EQ(ul, 0xDEADBEEFu);
    EXPECT_EQ(f, 3.25f);
    EXPECT_EQ(gback, guid);
    EXPECT_EQ(s1, QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(s2, QStringLiteral("two"));
    EXPECT_EQ(s3, QString());
    // The null pointer was written as empty text. A null QString also equals QString(), so only
    // this line shows that the result is empty but not null.
    EXPECT_FALSE(s3.isNull());
    EXPECT_EQ(buf.remaining(), 0u);
}

TEST(SerializedRecordBuffer, ShortReadLeavesTargetAndPosition) {
    SerializedRecordBuffer buf(kByteOrderBig, 16);
    buf << 'a' << 'b' << 'c';
    uint32_t value = 77;
    // Four bytes are wanted and three are there: the value keeps its 77 and no byte is consumed.
    buf >> value;
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(buf.readPosition(), 0u);
    EXPECT_FALSE(buf.ok());

    GUID guid{1, 2, 3, {}};
    buf >> guid;
    EXPECT_EQ(guid.Data1, 1u);
}

TEST(SerializedRecordBuffer, InsertionBeyondCapacityIsRefused) {
    SerializedRecordBuffer buf(kByteOrderLittle, 5);
    buf << uint32_t(1);
    EXPECT_TRUE(buf.ok());
    // Four of the five bytes are taken and two more would make six, so not even the one that fits
    // is written.
    buf << uint16_t(2);
    EXPECT_FALSE(buf.ok());
    EXPECT_EQ(buf.length(), 4);
    // Clears the earlier failure, so that the next check can only report the new one.
    buf.resetStatus();
    buf << "toolong";
    EXPECT_FALSE(buf.ok());
    EXPECT_EQ(buf.length(), 4);
}

TEST(SerializedRecordBuffer, EmptyTextMovesPastItsNul) {
    SerializedRecordBuffer buf(kByteOrderBig, 8);
    // Empty text still takes one byte, its NUL, and reading must step over it or 'z' would come
    // out wrong.
    buf << "" << 'z';
    EXPECT_EQ(buf.ExtractNSString(), QString());
    EXPECT_EQ(buf.readPosition(), 1u);
    char z = 0;
    buf >> z;
    EXPECT_EQ(z, 'z');
}

TEST(SerializedRecordBuffer, TextWithoutNulRunsToEndOfData) {
    SerializedRecordBuffer buf(kByteOrderBig, 8);
    // Raw bytes get no NUL, so the end of the data has to end the text; the extraction adds the
    // terminator to dest itself.
    buf.InsertBytes("abc", 3);
    char dest[8] = "zzzzzzz";
    EXPECT_TRUE(buf.ExtractString(dest, sizeof dest));
    EXPECT_STREQ(dest, "abc");
    EXPECT_EQ(buf.remaining(), 0u);
    EXPECT_FALSE(buf.ExtractString(dest, sizeof dest));
}

TEST(SerializedRecordBuffer, ReadBufferProtocolChecksLength) {
    SerializedRecordBuffer buf(kByteOrderBig, 4);
    uint16_t room = 0;
    auto* p = static_cast<uint8_t*>(buf.GetReadBuffer(&room));
    ASSERT_EQ(room, 4);
    p[0] = 0x00;
    p[1] = 0x2A;
    // Five bytes cannot have been read into a room of four. The refusal leaves the length at 0,
    // and the buffer can be asked for its room again.
    EXPECT_FALSE(buf.ReleaseAndFlipReadBufferPtr(kByteOrderBig, 5));
    EXPECT_EQ(buf.length(), 0);
    buf.GetReadBuffer(&room);
    static_cast<uint8_t*>(buf.GetReadBuffer(&room))[1] = 0x2A;
    ASSERT_TRUE(buf.ReleaseAndFlipReadBufferPtr(kByteOrderBig, 2));
    uint16_t v = 0;
    buf >> v;
    EXPECT_EQ(v, 42);
}

// A walk reads a record into the room it was given, then asks for the room again to measure what it read
// (as an index step does): the bytes read stay.
TEST(SerializedRecordBuffer, AskingForTheRoomAgainKeepsWhatWasRead) {
    SerializedRecordBuffer buf(kByteOrderBig, 8);
    uint16_t room = 0;
    auto* p = static_cast<uint8_t*>(buf.GetReadBuffer(&room));
    p[0] = 0x00;
    p[1] = 0x2A;
    uint16_t again = 0;
    EXPECT_EQ(buf.GetReadBuffer(&again), p);
    EXPECT_EQ(again, room);
    ASSERT_TRUE(buf.ReleaseAndFlipReadBufferPtr(kByteOrderBig, 2));
    uint16_t v = 0;
    buf >> v;
    EXPECT_EQ(v, 42);
}

TEST(SerializedRecordBuffer, RecordsTravelThroughTheirBuffers) {
    uint8_t record[4] = {1, 2, 3, 4};
    NoFlipRecordBuffer out(record, sizeof record);
    SerializedRecordBuffer stream(kByteOrderBig, 16);
    stream << out << 'e';
    // Four record bytes and one character: a record goes in with no length before it, so the
    // reader must already know its size.
    EXPECT_EQ(stream.length(), 5);

    uint8_t into[4] = {};
    NoFlipRecordBuffer in(into, sizeof into);
    stream >> in;
    EXPECT_TRUE(stream.ok());
    EXPECT_EQ(std::memcmp(into, record, 4), 0);
    EXPECT_EQ(in.bytesRead(), 4);

    // Fewer bytes left than the record holds: nothing is copied and the record is told 0 bytes.
    uint8_t short_[4] = {9, 9, 9, 9};
    NoFlipRecordBuffer tooShort(short_, sizeof short_);
    // Only the 'e' is left, one byte against the four needed.
    stream >> tooShort;
    EXPECT_FALSE(stream.ok());
    EXPECT_EQ(short_[0], 9);
    EXPECT_EQ(tooShort.bytesRead(), 0);
}

TEST(StringRecordBuffer, LineEndsFlipForWritingAndComeBack) {
    char text[8] = "a\rb";
    StringRecordBuffer lf(text, sizeof text, kStringFlipToLF);
    uint16_t len = 0;
    const char* out = static_cast<const char*>(lf.GetFlippedWriteBuffer(kByteOrderBig, &len));
    // The length counts the NUL: three characters and the terminator.
    EXPECT_EQ(len, 4);
    EXPECT_STREQ(out, "a\nb");
    // Each flipped write buffer has to be released, after which the caller's text has its CR line
    // ends again.
    lf.ReleaseFlippedWriteBuffer(kByteOrderBig);
    EXPECT_STREQ(text, "a\rb");

    StringRecordBuffer crlf(text, sizeof text, kStringFlipToCRLF);
    out = static_cast<const char*>(crlf.GetFlippedWriteBuffer(kByteOrderBig, &len));
    EXPECT_STREQ(out, "a\r\nb");
    // CR becomes CR LF, so the text grows to four characters and the NUL. That fits in the 8 bytes
    // here but not in the 4 of the array below.
    EXPECT_EQ(len, 5);
    crlf.ReleaseFlippedWriteBuffer(kByteOrderBig);
    EXPECT_STREQ(text, "a\rb");

    // No room for the longer line ends: the text is written as it is.
    char full[4] = "a\rb";
    StringRecordBuffer tight(full, sizeof full, kStringFlipToCRLF);
    EXPECT_STREQ(static_cast<const char*>(tight.GetFlippedWriteBuffer(kByteOrderBig, &len)), "a\rb");
    tight.ReleaseFlippedWriteBuffer(kByteOrderBig);
    EXPECT_STREQ(full, "a\rb");
}

TEST(StringRecordBuffer, ReadTranscodesAndStaysWithinCapacity) {
    // The record encodings apply for the lifetime of this object, so it must stay alive until the
    // read buffer is released.
    ScopedRecordEncodings enc(kTextEncodingMacRoman, kTextEncodingUTF8);
    char text[4] = {};
    StringRecordBuffer buf(text, sizeof text, kStringFlipToCRLF);
    uint16_t room = 0;
    char* p = static_cast<char*>(buf.GetReadBuffer(&room));
    ASSERT_EQ(room, 4);
    std::memcpy(p, "\xE9\r\n\xE9", 4); // no NUL in what was read
    // The four bytes read turn into C3 88 0D C3 88, one more than the array holds. The cut falls
    // between characters, and the three bytes kept plus a NUL fill the array exactly.
    ASSERT_TRUE(buf.ReleaseAndFlipReadBufferPtr(kByteOrderBig, 4));
    // "E-grave CR" in UTF-8 is three bytes: the last character does not fit.
    EXPECT_STREQ(text, "\xC3\x88\r");
    EXPECT_FALSE(buf.ReleaseAndFlipReadBufferPtr(kByteOrderBig, 5));
}

TEST(TranscodeCString, Cases) {
    const char roman[] = "\xE9";
    EXPECT_EQ(DBBuf::TranscodeCString(roman, kTextEncodingMacRoman, kTextEncodingUTF8),
              QByteArray("\xC3\x88"));
    const char same[] = "abc";
    // This compares pointers, not text: with equal encodings nothing is copied, so the result is
    // valid only as long as the caller's string.
    EXPECT_EQ(DBBuf::TranscodeCString(same, kTextEncodingUTF8, kTextEncodingUTF8).constData(), same);
    EXPECT_EQ(DBBuf::TranscodeCString(nullptr, kTextEncodingUTF8, kTextEncodingMacRoman), QByteArray(""));
    // Euro sign to Windows Latin 1 and back.
    EXPECT_EQ(DBBuf::TranscodeCString("\xE2\x82\xAC", kTextEncodingUTF8, kTextEncodingWindowsLatin1),
              QByteArray("\x80"));
    EXPECT_EQ(DBBuf::TranscodeCString("\x80", kTextEncodingWindowsLatin1, kTextEncodingUTF8),
              QByteArray("\xE2\x82\xAC"));
    // Bytes that are no valid UTF-8 are read as Mac OS Roman.
    EXPECT_EQ(DBBuf::TranscodeCString("\xE9", kTextEncodingUTF8, kTextEncodingWindowsLatin1),
              QByteArray("\xC8"));
    // A character Windows Latin 1 cannot hold is replaced, the rest kept.
    EXPECT_EQ(DBBuf::TranscodeCString("a\xE2\x88\x9A"
                                      "b",
                                      kTextEncodingUTF8, kTextEncodingWindowsLatin1),
              QByteArray("a?b"));
}

TEST(DBBuf, HiBitAndBaseBehaviour) {
    EXPECT_FALSE(DBBuf::StringHasHiBit(nullptr));
    EXPECT_FALSE(DBBuf::StringHasHiBit("plain"));
    EXPECT_TRUE(DBBuf::StringHasHiBit("caf\xC3\xA9"));
    NullRecordBuffer none;
    // Starts at 7 so that the 0 checked below must have been written by the call.
    uint16_t len = 7;
    EXPECT_EQ(none.GetFlippedWriteBuffer(kByteOrderBig, &len), nullptr);
    EXPECT_EQ(len, 0);
    EXPECT_TRUE(none.ReleaseAndFlipReadBufferPtr(kByteOrderBig, 0));
}

TEST(SerializedRecordBuffer, AmountsAndDatesRoundTripInEveryOrder) {
    const BalType amount(1234, 56, kBalDollar, false, false);
    const DateType date(15, 12, 113);
    for (const int32_t order : {kByteOrderLittle, kByteOrderBig, kByteOrderUnknown}) {
        SerializedRecordBuffer buf(order, 16);
        buf << amount << date;
        // A date takes two bytes, which leaves six for the amount.
        ASSERT_EQ(buf.length(), 8);
        const uint16_t flags = amount.FlagWord();
        // The flag word comes first.
        EXPECT_EQ(buf.data()[0], order == kByteOrderLittle ? (flags & 0xFF) : (flags >> 8)) << order;
        BalType a;
        DateType d;
        buf >> a >> d;
        EXPECT_TRUE(buf.ok());
        EXPECT_EQ(a.FlagWord(), amount.FlagWord());
        EXPECT_EQ(a.Magnitude(), amount.Magnitude());
        EXPECT_EQ(d, date);
        // Nothing left: both stay as they are.
        buf >> a >> d;
        EXPECT_FALSE(buf.ok());
        EXPECT_EQ(a.Magnitude(), 1234u);
        EXPECT_EQ(d, date);
    }
}

TEST(SerializedRecordBuffer, ADateAfter2027IsRefusedAndNothingWritten) {
    SerializedRecordBuffer buf(kByteOrderLittle, 16);
    // Years count from 1900, so 127 is 2027, the last year accepted, and 128 below is 2028.
    buf << DateType(31, 12, 127);
    EXPECT_TRUE(buf.ok());
    EXPECT_EQ(buf.length(), 2);
    buf << DateType(29, 2, 128);
    EXPECT_FALSE(buf.ok());
    EXPECT_EQ(buf.length(), 2);
    EXPECT_TRUE(buf.refusal().contains(QStringLiteral("2/29/2028"))) << buf.refusal().toStdString();
    // The reason for the refusal is cleared together with the status.
    buf.resetStatus();
    EXPECT_TRUE(buf.refusal().isEmpty());
    DateType back;
    // The date stored before the refusal can still be read, so a refused insertion does not spoil
    // earlier fields.
    buf >> back;
    EXPECT_EQ(back, DateType(31, 12, 127));
}
