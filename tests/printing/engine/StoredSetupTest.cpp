/*
 * Checks the two binary forms in which print settings are kept: the 832-byte printer record and
 * the flattened page format. The record tests serialize a sample, damage it, swap its bytes or
 * give it an older version, and then look at what the reader returns, either a record brought up
 * to date or a reason for refusal. The last test goes through the data store, where a refused
 * document also leads to a warning and to the removal of the entry.
 */
#include "../PrintEngineFixture.h"

#include "core/base/AlertService.h"
#include "printing/engine/StoredSetup.h"

#include <QtEndian>

namespace {

// The two halves differ on purpose: document 2 against 1, kind 1 against 2, number 1 against 4,
// and other fonts and colours. A converted record therefore shows which half a value came from.
PR_DISK_INFO_TYPE sampleRecord(int16_t version) {
    PR_DISK_INFO_TYPE r;
    r.vernum = version;
    r.hNudge3 = -7;
    r.lm = 36000;
    r.bm = 18000;
    r.devInfoCode = 4;
    r.firstSpecial = 2;
    r.BaseInfo.bits = PR_INFO_TYPE::kFitToPage | PR_INFO_TYPE::kIsLandscape;
    r.BaseInfo.defFont = 0xFFFF;
    r.BaseInfo.altFont = 0xFFFE;
    r.BaseInfo.doc = 2;
    r.BaseInfo.subDoc = 3;
    r.BaseInfo.subSubDoc = 1;
    r.BaseInfo.defColor = {1, 2, 3};
    r.BaseInfo.altColor = {4, 5, 6};
    r.BaseInfo.kind = 1;
    r.BaseInfo.num = 1;
    PR_INFO_TYPE_REV2& p = r.printerInfo;
    p.bits = PR_INFO_TYPE_REV2::kFitToPage;
    p.dataFont = 999;
    p.titleFont = 998;
    p.doc = 1;
    p.subDoc = 0x0102;
    p.subSubDoc = 7;
    p.dataColor = {0x1234, 0x5678, 0x9ABC};
    p.titleColor = {9, 8, 7};
    p.kind = 2;
    p.num = 4;
    return r;
}

// Every 16- and 32-bit field of the record swapped: the record as a big-endian writer stores it.
QByteArray bigEndian(const QByteArray& little) {
    QByteArray b = little;
    auto swap16 = [&](int at) { std::swap(b[at], b[at + 1]); };
    auto swap32 = [&](int at) {
        std::swap(b[at], b[at + 3]);
        std::swap(b[at + 1], b[at + 2]);
    };
    // The offsets must follow the record's layout. Fields are packed without padding, so some
    // offsets, such as 213 and 781, are odd. One-byte fields, such as the documents at 195 and
    // 786, are left out because they have no byte order.
    for (int at : {0,   2,   190, 192, 196, 198, 200, 202, 204, 206, 208, 210, 213, 222, 224, 226, 228,
                   230, 232, 250, 252, 768, 770, 772, 779, 781, 783, 788, 790, 806, 808, 810, 812})
        swap16(at);
    for (int at = 792; at < 804; at += 2)
        swap16(at);
    // Nine 16-bit values, the title colour first, run up to the last byte of the record, 831.
    for (int at = 814; at < 832; at += 2)
        swap16(at);
    for (int at : {215, 234, 238, 242, 246})
        swap32(at);
    return b;
}

} // namespace

// Records already stored are read by these offsets, so moving a field would make them unreadable
// even if writing and reading still agreed with each other.
TEST(StoredSetup, RecordLaysOutAtItsOffsets) {
    const QByteArray bytes = SerializeDiskInfo(sampleRecord(21));
    ASSERT_EQ(bytes.size(), 832);
    EXPECT_EQ(qFromLittleEndian<int16_t>(bytes.constData()), 21);
    EXPECT_EQ(uint8_t(bytes[195]), 2) << "old doc";
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + 234), 36000) << "left margin";
    EXPECT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + 781), 999) << "data font";
    EXPECT_EQ(uint8_t(bytes[786]), 1) << "doc";
    EXPECT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + 806), 4) << "num";
    EXPECT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + 814), 9) << "title colour";
}

TEST(StoredSetup, BigEndianReadsTheSame) {
    const QByteArray little = SerializeDiskInfo(sampleRecord(21));
    const StoredSetupRead a = ReadStoredSetup(little, kByteOrderLittle);
    const StoredSetupRead b = ReadStoredSetup(bigEndian(little), kByteOrderBig);
    const StoredSetupRead unknown = ReadStoredSetup(little, kByteOrderUnknown);
    // Each result is serialized again and compared with the little-endian bytes, which covers the
    // whole record instead of a few chosen fields.
    ASSERT_TRUE(a.record && b.record && unknown.record);
    EXPECT_EQ(SerializeDiskInfo(*a.record), little);
    EXPECT_EQ(SerializeDiskInfo(*b.record), little);
    EXPECT_EQ(SerializeDiskInfo(*unknown.record), little) << "tag 0 reads as little-endian";
    EXPECT_EQ(ReadStoredSetup(little, 3).refusal, SetupRefusal::UnknownByteOrder);
}

TEST(StoredSetup, RefusalsAndConversions) {
    struct Row {
        const char* what;
        QByteArray bytes;
        SetupRefusal refusal;
    };
    PR_DISK_INFO_TYPE badDoc = sampleRecord(21);
    badDoc.printerInfo.doc = 35;
    // The document is checked in version 20 as well, not just in the current one.
    PR_DISK_INFO_TYPE zeroDoc = sampleRecord(20);
    zeroDoc.printerInfo.doc = 0;
    const QByteArray good = SerializeDiskInfo(sampleRecord(21));
    // Each row spoils one thing in an otherwise good record, so the refusal can have only one
    // cause.
    const Row rows[] = {
        {"831 bytes", good.left(831), SetupRefusal::WrongSize},
        {"833 bytes", good + '\0', SetupRefusal::WrongSize},
        {"version 17", SerializeDiskInfo(sampleRecord(17)), SetupRefusal::UnknownVersion},
        {"version 9", SerializeDiskInfo(sampleRecord(9)), SetupRefusal::UnknownVersion},
        {"doc 35", SerializeDiskInfo(badDoc), SetupRefusal::InvalidDocument},
        {"doc 0", SerializeDiskInfo(zeroDoc), SetupRefusal::InvalidDocument},
    };
    for (const Row& r : rows) {
        const StoredSetupRead read = ReadStoredSetup(r.bytes, kByteOrderLittle);
        EXPECT_EQ(read.refusal, r.refusal) << r.what;
        EXPECT_FALSE(read.record) << r.what;
    }

    // Both versions start from the same fields, with fit to page set in both halves, so the
    // different results come from the version number alone.
    const auto v15 = ReadStoredSetup(SerializeDiskInfo(sampleRecord(15)), kByteOrderLittle).record;
    const auto v16 = ReadStoredSetup(SerializeDiskInfo(sampleRecord(16)), kByteOrderLittle).record;
    ASSERT_TRUE(v15 && v16);
    EXPECT_FALSE(v15->printerInfo.fitToPage()) << "version 15 loses fit to page";
    EXPECT_TRUE(v16->printerInfo.fitToPage()) << "version 16 keeps it";
    // The newer half has no landscape bit, so this one was carried over from BaseInfo. The
    // page-fed bit below is set in neither half; the conversion adds it.
    EXPECT_TRUE(v16->printerInfo.isLandscape());
    EXPECT_TRUE(v16->printerInfo.bits & PR_INFO_TYPE_REV2::kIsPageFed);
    EXPECT_EQ(v16->printerInfo.doc, 2) << "built from the old part";
    // The one alternate font of the old half serves both addresses and titles.
    EXPECT_EQ(v16->printerInfo.addressFont, 0xFFFE);
    EXPECT_EQ(v16->printerInfo.titleFont, 0xFFFE);
    EXPECT_EQ(v16->printerInfo.labelColor, (RGBColor{1, 2, 3}));
    EXPECT_EQ(v16->printerInfo.titleColor, (RGBColor{4, 5, 6}));
    EXPECT_EQ(v16->firstSpecial, 2);
    const auto v12 = ReadStoredSetup(SerializeDiskInfo(sampleRecord(12)), kByteOrderLittle).record;
    EXPECT_EQ(v12->printerInfo.subSubDoc, 0) << "old check documents lose their variant";
    EXPECT_EQ(v12->printerInfo.titleColor, RGBColor{}) << "the old address colour becomes black";
    EXPECT_EQ(v12->firstSpecial, 0);
    // Version 20 is read from the newer half, but its title fields are not taken from there: the
    // font becomes 0 instead of 998, and the colour is copied from the data colour instead of 9,
    // 8, 7.
    const auto v20 = ReadStoredSetup(SerializeDiskInfo(sampleRecord(20)), kByteOrderLittle).record;
    EXPECT_EQ(v20->printerInfo.titleFont, 0);
    EXPECT_EQ(v20->printerInfo.titleColor, v20->printerInfo.dataColor);
}

TEST(PageFormatBlob, RoundTripsAndRefusesBadFields) {
    PageFormat f;
    // Four settings differ from a plain page here: paper, orientation, margins and scale. The ü in
    // the name checks that text beyond ASCII survives.
    f.layout = QPageLayout(QPageSize(QPageSize::Legal), QPageLayout::Landscape, QMarginsF(36, 18, 36, 54),
                           QPageLayout::Point);
    f.printerName = QStringLiteral("Büro Laser");
    f.scalePercent = 90;
    const QByteArray flat = FlattenPageFormat(f);
    const std::optional<PageFormat> back = UnflattenPageFormat(flat);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, f);

    // The cuts rely on the flat layout: version in byte 0, orientation in byte 12, a margin from
    // byte 13, scale in bytes 29 to 32. A change to the layout has to move them too. The margin
    // bytes are given with their length because a literal starting with a NUL would otherwise
    // count as empty.
    struct Row {
        const char* what;
        QByteArray bytes;
    } rows[] = {
        {"short", flat.left(flat.size() - 1)},
        {"long", flat + 'x'},
        {"other version", QByteArray(1, '\x02') + flat.mid(1)},
        {"orientation 2", flat.left(12) + '\x02' + flat.mid(13)},
        {"scale 0", flat.left(29) + QByteArray(4, '\0') + flat.mid(33)},
        {"margins wider than the page", flat.left(13) + QByteArray("\x00\x00\x00\x7f", 4) + flat.mid(17)}};
    for (const Row& r : rows)
        EXPECT_FALSE(UnflattenPageFormat(r.bytes)) << r.what;
}

// A suite of its own, since GoogleTest does not allow TEST and TEST_F in one suite; this test
// needs the data store of the print fixture.
class StoredSetupFetchTest : public PrintEngineTest {};

TEST_F(StoredSetupFetchTest, InvalidDocumentWarnsAndDeletes) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    PR_DISK_INFO_TYPE bad = sampleRecord(21);
    bad.printerInfo.doc = 0;
    data->write(kPrintDataPrinter, 4, BLOB(kByteOrderLittle, SerializeDiskInfo(bad)));
    PR_DISK_INFO_TYPE out;
    EXPECT_FALSE(FetchStoredSetup(4, &out));
    ASSERT_EQ(alerts.shown.size(), 1);
    // The word may stand in either part of the alert, so both are searched.
    EXPECT_TRUE(alerts.shown[0].message.contains(QStringLiteral("invalid")) ||
                alerts.shown[0].informativeText.contains(QStringLiteral("invalid")));
    // With the entry gone, the next fetch of this code finds nothing to warn about.
    EXPECT_FALSE(data->contains(kPrintDataPrinter, 4));
}
