/*
 * Takes byte values tagged with a byte order through an escaped encoding, a keyed archive and a
 * data stream, and compares what comes back with the source. The encoded form is an order letter,
 * an offset byte, the body and a closing 0. Null, empty or cut encoded input must still give a
 * defined value, and a failed archive read must leave its target alone.
 */
#include "records/BLOB.h"

#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

TEST(BLOB, DecodesEncodedFormWithEscape) {
    const char encoded[] = {'B', 0x10, 0x05, 0x01, 0x01, 0x00};
    // The second byte, 0x10, is added to what follows, so 0x05 gives 0x15. The pair 0x01 0x01
    // stands for a stored 0 and gives 0x10, since a bare 0 would end the body.
    const BLOB blob = BLOB::blobWithEncodedBytes(encoded, sizeof encoded);
    EXPECT_EQ(blob.data(), QByteArray("\x15\x10", 2));
    EXPECT_EQ(blob.byteOrder(), kByteOrderBig);
}

TEST(BLOB, OrderLettersMapBothWays) {
    const char encoded[] = {'X', 0x00, 0x41, 0x00};
    const BLOB blob = BLOB::blobWithEncodedBytes(encoded, sizeof encoded);
    EXPECT_EQ(blob.byteOrder(), kByteOrderUnknown);
    EXPECT_EQ(blob.byteOrderAsCode(), 'U');
    EXPECT_EQ(BLOB::codeToByteOrder('L'), kByteOrderLittle);
    EXPECT_EQ(BLOB::byteOrderToCode(kByteOrderBig), 'B');
    EXPECT_EQ(BLOB::byteOrderToCode(7), 'U');
}

TEST(BLOB, NullOrEmptyEncodedInputIsEmptyLittleEndian) {
    // The 'B' of the second case has no effect: with a size of 0 the letter is not read, and the
    // default order applies.
    for (const BLOB& blob : {BLOB::blobWithEncodedBytes(nullptr, 4), BLOB::blobWithEncodedBytes("B", 0)}) {
        EXPECT_EQ(blob.length(), 0);
        EXPECT_EQ(blob.byteOrder(), kByteOrderLittle);
    }
}

TEST(BLOB, TruncatedEncodedInputStopsAtItsEnd) {
    // No terminating 0, and an escape whose second byte is missing: nothing is read past the given size.
    const char encoded[] = {'L', 0x00, 0x41, 0x42, 0x01};
    const BLOB blob = BLOB::blobWithEncodedBytes(encoded, sizeof encoded);
    EXPECT_EQ(blob.data(), QByteArray("AB"));
}

TEST(BLOB, EncodedFormRoundTripsEveryByteValue) {
    QByteArray all;
    for (int i = 0; i < 256; ++i) {
        all.append(static_cast<char>(i));
    }
    for (uint8_t offset : {uint8_t(0), uint8_t(0x10), uint8_t(0xFF)}) {
        const BLOB blob(kByteOrderLittle, all);
        const QByteArray encoded = blob.encodedBytes(offset);
        // The search starts at 2 because the offset byte at index 1 may itself be 0. After it, the
        // first 0 has to be the terminator.
        EXPECT_EQ(encoded.indexOf('\0', 2), encoded.size() - 1) << "offset " << int(offset);
        const BLOB back = BLOB::blobWithEncodedBytes(encoded.constData(), encoded.size());
        EXPECT_EQ(back, blob) << "offset " << int(offset);
    }
}

TEST(BLOB, CopyOwnsItsBytes) {
    const BLOB blob(kByteOrderBig, QByteArray("abc"));
    const BLOB copy = blob.deepCopy();
    EXPECT_EQ(copy, blob);
    // QByteArray shares its data on plain copies, so equal contents alone would not prove a
    // separate buffer.
    EXPECT_NE(copy.bytes(), blob.bytes());
}

TEST(BLOB, KeyedAndSequentialArchivesRoundTrip) {
    const BLOB blob(kByteOrderBig, QByteArray("\x00\x01\x02", 3));
    BLOB keyed;
    ASSERT_TRUE(keyed.fromArchive(blob.toArchive()));
    EXPECT_EQ(keyed, blob);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << blob;
    }
    BLOB sequential;
    QDataStream in(bytes);
    in >> sequential;
    EXPECT_EQ(sequential, blob);

    // A stream cut short leaves the value as it was.
    BLOB untouched(kByteOrderLittle, QByteArray("keep"));
    QDataStream cut(bytes.left(bytes.size() - 2));
    cut >> untouched;
    EXPECT_NE(cut.status(), QDataStream::Ok);
    EXPECT_EQ(untouched.data(), QByteArray("keep"));

    BLOB bad(kByteOrderLittle, QByteArray("keep"));
    EXPECT_FALSE(bad.fromArchive(QCborValue(QStringLiteral("not a map"))));
    EXPECT_EQ(bad.data(), QByteArray("keep"));
}
