// Translating the memorized reports of the other edition: which records are kept, translated, dropped or
// refuse the report, and the renumbered tag of the oldest Mac files.

#include "convert/conversion/MemReportMapper.h"

#include "convert/legacy/LegacyFileAccess.h"
#include "dict/TagBuf.h"
#include "dict/gen/BlobsLayouts.h"
#include "prefs/ReportFormat.h"
#include "records/ByteOrder.h"
#include "reports/center/RptMemFormat.h"
#include "reports/engine/ReportDef.h"
#include "transactions/txlist/TCrit.h"

#include <QVariantMap>

#include <cstring>

#include <gtest/gtest.h>

namespace {

using namespace convert;

// One tagged record {0x5744, tag, size} and its data, in the byte order.
QByteArray tagged(int tag, const QByteArray& data, int order = kByteOrderLittle) {
    // The header is three 16-bit words, marker, tag and data length, at offsets 0, 2 and 4. The
    // length word does not count the header itself and holds at most 65535.
    uint8_t h[6];
    LegacyStore16(h, 0x5744, order);
    LegacyStore16(h + 2, uint16_t(tag), order);
    LegacyStore16(h + 4, uint16_t(data.size()), order);
    return QByteArray(reinterpret_cast<const char*>(h), 6) + data;
}

// A record with tag 0 closes a list of records. Without data it is just the 6 header bytes, which
// the size sums below count on.
QByteArray end(int order = kByteOrderLittle) {
    return tagged(0, {}, order);
}

QByteArray bytes(int n, char fill = 0) {
    return QByteArray(n, fill);
}

TEST(MemReportMapper, EachTagIsKeptTranslatedDroppedOrRefusesTheReport) {
    // Offset 26 is where the document number starts in this layout. The 12 characters fill its
    // field with no terminating zero, which makes the cut checked further down visible.
    QByteArray soldB = bytes(176);
    std::memcpy(soldB.data() + 26, "AB-000000042", 12); // lowDoc of version B, 12 bytes
    const struct {
        const char* what;
        QByteArray records;
        bool ok;
        QByteArray expected; // empty: not compared
    } cases[] = {
        {"a settings record that cannot be held",
         tagged(2, bytes(2)) + tagged(6, bytes(4)) + end(),
         false,
         {}},
        {"an unused tag 50", tagged(50, bytes(2)) + end(), true, end()},
        {"a used tag 50", tagged(50, QByteArray("\x01\x00", 2)) + end(), false, {}},
        {"a tag 1 of no known size", tagged(1, bytes(48)) + end(), false, {}},
        {"a leading zero word", QByteArray(2, '\0') + tagged(19, QByteArray("\x03\x00", 2)) + end(), true,
         tagged(19, QByteArray("\x03\x00", 2)) + end()},
        {"a big-endian record", tagged(19, QByteArray("\x00\x03", 2), kByteOrderBig) + end(kByteOrderBig),
         true, tagged(19, QByteArray("\x03\x00", 2)) + end()},
        {"tags 91 and 92 as they are; 93 dropped", tagged(91, "xyz") + tagged(93, "q") + end(), true,
         tagged(91, "xyz") + end()},
        {"a record past the bytes", tagged(19, bytes(2)).left(7) + end(), false, {}},
        {"no end", tagged(19, bytes(2)), false, {}},
        {"an unknown header", QByteArray("\x11\x22\x00\x00\x00\x00", 6) + end(), false, {}},
        {"a tag above 95", tagged(96, bytes(1)) + end(), false, {}},
    };
    // The call names little-endian order for each row, yet the big-endian row is accepted too: its
    // value bytes 00 03 come back as 03 00 and its headers are little-endian as well. Comparing as
    // hex keeps a failure message readable when the records hold zero bytes.
    for (const auto& c : cases) {
        const MemRptTranslation t = ConvertMemRptBuf(c.records, kByteOrderLittle);
        EXPECT_EQ(t.ok, c.ok) << c.what;
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(t.records.toHex(), c.expected.toHex()) << c.what;
        }
    }

    // Version B of the find settings (176 bytes) becomes this program's 168, its document numbers cut.
    const MemRptTranslation t = ConvertMemRptBuf(tagged(18, soldB) + end(), kByteOrderLittle);
    ASSERT_TRUE(t.ok);
    // The sum is the header of the find record, its 168 translated bytes and the bare end record,
    // 180 bytes together.
    ASSERT_EQ(t.records.size(), 6 + 168 + 6);
    // Offset 4 is the length word of the first header. It has to be rewritten from 176 to 168, or
    // a reader would look for the next record 8 bytes too far on.
    EXPECT_EQ(LegacyLoad16(reinterpret_cast<const uint8_t*>(t.records.constData()) + 4, kByteOrderLittle),
              168);
    const QVariantMap find = MemRptData19Type40_DD()->DiskToMem(kByteOrderLittle, kHostByteOrder, nullptr,
                                                                t.records.constData() + 6, 168, 0, false);
    // The 12 characters of AB-000000042 come back as 11: the last one, the 2, is cut off and the
    // front is kept.
    EXPECT_EQ(find.value(QStringLiteral("lowDoc")).toString(), QStringLiteral("AB-00000004"));
}

TEST(MemReportMapper, ATranslationPastTheBodysRoomLeavesTheReportOut) {
    // An empty report format (tag 5) grows to this program's whole format record: enough of them run past
    // the body behind its header.
    const qsizetype room = convert::kMemRptMaxBody - convert::kMemRptHeaderSize;
    // The translated list is one format record and the end record. Taking off their two headers,
    // 12 bytes, leaves the size of the format data alone.
    const qsizetype format = ConvertMemRptBuf(tagged(5, {}) + end(), kByteOrderLittle).records.size() - 12;
    ASSERT_GT(format, 0);
    QByteArray many;
    // One record more than room / format makes the data alone larger than the room, whatever the
    // headers add.
    for (qsizetype i = 0; i < room / format + 1; ++i)
        many += tagged(5, {});
    const MemRptTranslation over = ConvertMemRptBuf(many + end(), kByteOrderLittle);
    EXPECT_FALSE(over.ok);
    // Even when the translation fails, the records it hands back stay within the room.
    EXPECT_LE(over.records.size(), room);

    // Formats that fit, then an end record whose data fills the room to the byte, or one byte past it.
    const qsizetype formats = (room - 6) / (6 + format);
    QByteArray fitting;
    for (qsizetype i = 0; i < formats; ++i)
        fitting += tagged(5, {});
    // These are the data bytes left for the end record once its own header is counted. With a room
    // of 100 and a format of 20, for example, 94 / 26 gives 3 formats, and 100 - 78 - 6 leaves 16
    // bytes.
    const qsizetype left = room - formats * (6 + format) - 6;
    const MemRptTranslation full = ConvertMemRptBuf(fitting + tagged(0, bytes(int(left))), kByteOrderLittle);
    EXPECT_TRUE(full.ok);
    // An exact fit is still accepted, so the limit is the last allowed size and not the first
    // refused one.
    EXPECT_EQ(full.records.size(), room);
    const MemRptTranslation past =
        ConvertMemRptBuf(fitting + tagged(0, bytes(int(left + 1))), kByteOrderLittle);
    EXPECT_FALSE(past.ok);
    EXPECT_LE(past.records.size(), room);
}

TEST(MemReportMapper, TimeSettingsAreReplacedOnlyWhenTheirLengthStays) {
    // A time-and-jobs buffer with a record (tag 28) that has no place: the translation is shorter.
    UTagBufWriter writer(kByteOrderLittle);
    ASSERT_TRUE(writer.Alloc());
    QByteArray one("\x01", 1);
    // One byte has no byte order to swap, so the same buffer can serve each record added in this
    // test.
    NoFlipRecordBuffer rec(one.data(), 1);
    ASSERT_TRUE(writer.AddRecord({11, 3, 1}, &rec));
    ASSERT_TRUE(writer.AddRecord({28, 1, 1}, &rec));
    uint16_t length = 0;
    const auto* p = static_cast<const char*>(writer.GetFlippedWriteBuffer(kByteOrderLittle, &length));
    // The byte array takes its own copy, so the comparisons below do not depend on the memory of
    // the writer.
    const QByteArray buffer(p, length);
    QByteArray data = buffer;
    // The result is true although nothing was replaced: a translation of another length is no
    // failure, it just leaves data as it was.
    EXPECT_TRUE(ConvertTEJMemRptBuf(data, kByteOrderLittle));
    EXPECT_EQ(data, buffer) << "a shorter translation keeps the bytes read";
    // Inside a report the same buffer is the data of a tag 31 record. It comes through unchanged
    // too, so the length word in its header still fits.
    const MemRptTranslation t = ConvertMemRptBuf(tagged(31, buffer) + end(), kByteOrderLittle);
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.records, tagged(31, buffer) + end());
    // An inner record of tag 30 or above cannot be translated: the report is left out.
    UTagBufWriter bad(kByteOrderLittle);
    ASSERT_TRUE(bad.Alloc());
    ASSERT_TRUE(bad.AddRecord({30, 1, 1}, &rec));
    // Both p and length are filled anew here. The earlier buffer was copied and does not notice.
    p = static_cast<const char*>(bad.GetFlippedWriteBuffer(kByteOrderLittle, &length));
    EXPECT_FALSE(ConvertMemRptBuf(tagged(31, QByteArray(p, length)) + end(), kByteOrderLittle).ok);
}

TEST(MemReportMapper, OldMacBodiesGetTheirRenumberedTag) {
    // The first record takes 6 + 2 bytes, the second 6 + 3 and the end record 6, so the headers
    // start at offsets 0, 8, 17 and 23.
    QByteArray body = tagged(2, bytes(2), kByteOrderBig) + tagged(77, "abc", kByteOrderBig) +
                      end(kByteOrderBig) + tagged(77, "x", kByteOrderBig);
    // The body is changed in place. Tag 77 becomes 91, a tag that the table of the first test
    // shows to be kept, and the record lengths do not move.
    UpdateMemRptBuf40(body);
    const auto* p = reinterpret_cast<const uint8_t*>(body.constData());
    EXPECT_EQ(LegacyLoad16(p + 8 + 2, kByteOrderBig), 91);
    EXPECT_EQ(LegacyLoad16(p + 8 + 6 + 3 + 6 + 2, kByteOrderBig), 77) << "nothing after the end is touched";
}

TEST(MemReportMapper, ATranslatedReportReplaysThroughTheReportCodec) {
    // The other edition's settings with 32-bit dates, and a sort order.
    MemRptData1Type settings;
    settings.rowAxis = 3;
    // Day, month and full year. The report read back at the end counts its years from 1900, so
    // 2005 shows up there as 105.
    settings.dateCritLow = {1, 7, 2005};
    settings.dateCritHigh = {31, 7, 2005};
    settings.ccYtd = 1;
    const std::vector<uint8_t> disk =
        MemRptData1Type_DD()->MemToDiskBytes(kHostByteOrder, kByteOrderLittle, &settings);
    // The size decides whether a tag 1 record is recognised at all: the table above has one of 48
    // bytes refused, and these settings take 50.
    ASSERT_EQ(disk.size(), 50u);
    const QByteArray records = tagged(1, QByteArray(reinterpret_cast<const char*>(disk.data()), 50)) +
                               tagged(19, QByteArray("\x02\x00", 2)) + end();
    const MemRptTranslation t = ConvertMemRptBuf(records, kByteOrderLittle);
    ASSERT_TRUE(t.ok);
    ReportDefType report;
    report.reportDefType = 1;
    report.specificsKind = 1;
    report.critEdit = TCritEditNew();
    report.format = std::make_unique<ReportFormat>();
    MemRptReadInfo info;
    // The translated bytes go straight into the reader of memorized reports, so this covers the
    // two together: a record the translation wrote in a wrong shape would show up as damaged,
    // truncated or with other values.
    ASSERT_TRUE(BuildReportFromMemorizedBuf(
        &report, {reinterpret_cast<const uint8_t*>(t.records.constData()), size_t(t.records.size())},
        kHostByteOrder, &info));
    EXPECT_FALSE(info.damaged);
    EXPECT_FALSE(info.truncated);
    EXPECT_EQ(report.rowAxis, 3);
    EXPECT_EQ(report.dateCrit.from, DateType(1, 7, 105));
    EXPECT_EQ(report.dateCrit.to, DateType(31, 7, 105));
    EXPECT_TRUE(report.compareCols.ytd);
    // The 2 comes from the tag 19 record, whose data bytes 02 00 are the little-endian word 2.
    EXPECT_EQ(report.specifics.tx.sortBy, 2);
}

} // namespace
