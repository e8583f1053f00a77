// Company preference records stored as binary values.

#include "DictTestSupport.h"

#include "core/base/AlertService.h"
#include "dict/PrefRecords.h"
#include "dict/gen/PrefsLayouts.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Stores company preference records as binary values and reads them back, through both the
// PrefRecord functions and the layouts beneath them. The stored length picks the layout, which
// lets a shorter, older reports record still be read. Writing produces little-endian bytes, while
// reading follows the byte order the value carries. A date too late for the packed form stops the
// whole write, and the caller gets an empty value.
TEST_F(DictTest, AShortReportsRecordIsReadWithTheOlderLayout) {
    Pref2DiskType40 older{};
    older.defaultRptFormat.flags = 5;
    older.defaultRptFormat.data.height = 12;
    older.defaultRptFormat.iSizeAllCols = 3;
    std::strcpy(older.defaultRptFormat.reportTitle, "Sales");
    older.defaultRptFormat.totals_mac.color.blue = 0x7777;
    const auto oldLayout = Pref2DiskTypeOld40_DD();
    const auto disk = oldLayout->MemToDiskBytes(kHostByteOrder, kByteOrderBig, &older);
    ASSERT_EQ(disk.size(), 1410u);

    Pref2DiskType40 rec{};
    // A value set before the read shows that fields missing from the older layout are left alone
    // and not cleared.
    rec.defaultRptFormat.time.height = 99; // the older record has no time font: it stays
    ASSERT_TRUE(PrefRecordFromBLOB(kPrefRecordReports,
                                   BLOB(disk.data(), qsizetype(disk.size()), kByteOrderBig), &rec));
    EXPECT_EQ(rec.defaultRptFormat.flags, 5);
    EXPECT_EQ(rec.defaultRptFormat.data.height, 12);
    EXPECT_EQ(rec.defaultRptFormat.iSizeAllCols, 3);
    EXPECT_STREQ(rec.defaultRptFormat.reportTitle, "Sales");
    EXPECT_EQ(rec.defaultRptFormat.totals_mac.color.blue, 0x7777);
    EXPECT_EQ(rec.defaultRptFormat.time.height, 99);

    // Comparing dictionary pointers tells which table was chosen: 1410 bytes select the older
    // layout and 1626 the current one.
    EXPECT_EQ(PrefRecordLayout(kPrefRecordReports, 1410)->dictionary(), Pref2DiskTypeOld40_DDDef());
    EXPECT_EQ(PrefRecordLayout(kPrefRecordReports, 1626)->dictionary(), Pref2DiskType40_DDDef());
    // A record number without a layout gives null, so the result has to be tested before use.
    EXPECT_EQ(PrefRecordLayout(8), nullptr);
}

TEST_F(DictTest, PreferenceRecordsAreStoredLittleEndianAndReadFromEitherOrder) {
    Pref1DiskType40 p{};
    // The two bytes differ, so a missed swap would show up as 0x0401.
    p.fiscalBegin = 0x0104;
    std::strcpy(p.companyName, "Rock Castle");
    std::strcpy(p.addr[1], "Suite 2");
    p.stateInfo[4].state = 7;
    // An entry far into the record would be misplaced by a wrong size in the fields before it.
    p.oneTimeMsgs[99] = 0xAB;
    const BLOB stored = PrefRecordToBLOB(kPrefRecordGeneral, &p);
    EXPECT_EQ(stored.byteOrder(), kByteOrderLittle);
    ASSERT_EQ(stored.length(), 1658);
    EXPECT_EQ(uint8_t(stored.bytes()[4]), 0x04); // fiscalBegin follows the 4-byte bits, low byte first

    // A value written by an older big-endian file is turned field by field.
    const auto big = Pref1DiskType40_DD()->MemToDiskBytes(kHostByteOrder, kByteOrderBig, &p);
    // Both values hold the same record in opposite byte orders and must read back alike.
    for (const BLOB& value : {stored, BLOB(big.data(), qsizetype(big.size()), kByteOrderBig)}) {
        Pref1DiskType40 back{};
        ASSERT_TRUE(PrefRecordFromBLOB(kPrefRecordGeneral, value, &back));
        EXPECT_EQ(back.fiscalBegin, 0x0104);
        EXPECT_STREQ(back.companyName, "Rock Castle");
        EXPECT_STREQ(back.addr[1], "Suite 2");
        EXPECT_EQ(back.stateInfo[4].state, 7);
        EXPECT_EQ(back.oneTimeMsgs[99], 0xAB);
    }
    Pref1DiskType40 untouched{};
    // A value that has a byte order but no content makes the read return false.
    EXPECT_FALSE(
        PrefRecordFromBLOB(kPrefRecordGeneral, BLOB::blobWithByteOrder(kByteOrderLittle), &untouched));
}

// The record's dates are 16-bit packed dates: a closing date in 2028 is refused whole, with a message.
TEST_F(DictTest, APreferenceRecordWithADateAfter2027IsRefusedWithAMessage) {
    // The presenter is declared before the scope that points to it, so it is destroyed after that
    // scope ends.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scope(&alerts);
    Pref1DiskType40 p{};
    std::strcpy(p.companyName, "Rock Castle");
    // Years count from 1900: 127 is 2027, the last year that can be stored, and 128 below is 2028.
    p.datePswdDate = DateType(31, 12, 127);
    EXPECT_EQ(PrefRecordToBLOB(kPrefRecordGeneral, &p).length(), 1658);
    // The date at the limit is written without an alert, so the single one counted later belongs
    // to the refused date.
    EXPECT_TRUE(alerts.shown.isEmpty());
    p.datePswdDate = DateType(1, 1, 128);
    EXPECT_EQ(PrefRecordToBLOB(kPrefRecordGeneral, &p).length(), 0) << "nothing written";
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(QStringLiteral("1/1/2028")))
        << alerts.shown[0].informativeText.toStdString();

    // The layout's own writer leaves the destination zeroed and names the date.
    std::vector<uint8_t> bytes(size_t(Pref1DiskType40_DD()->diskSize()), 0);
    DateType refused;
    // The return value 0 reports the refusal, and the last argument receives the date that caused
    // it.
    EXPECT_EQ(Pref1DiskType40_DD()->MemToDisk(kHostByteOrder, kByteOrderLittle, bytes, &p, 0, -1, &refused),
              0);
    EXPECT_EQ(refused, DateType(1, 1, 128));
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
    // The vector form has no place to name the date; an empty result is its sign of refusal.
    EXPECT_TRUE(Pref1DiskType40_DD()->MemToDiskBytes(kHostByteOrder, kByteOrderBig, &p).empty());
}
