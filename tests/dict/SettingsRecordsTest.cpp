// Defaults and copying of the smaller company records, and the saved-window archive.

#include "records/SettingsRecords.h"
#include "dict/gen/BlobsLayouts.h"
#include "records/DBBuf.h"
#include "records/UserDiskType.h"

#include <cstring>

#include <gtest/gtest.h>

// Covers the starting values, copy rules and stored forms of the smaller company records. Copying
// needs the most care: some types keep their record number on assignment, and the budget record
// holds a pointer into itself. Other tests walk tagged blocks laid out in a byte buffer, send a
// saved window through its archive, check the byte sum of user records and store accented text in
// two encodings.
TEST(SettingsRecordsTest, NewRecordsHaveTheirDefaults) {
    const OLBTransaction t;
    EXPECT_EQ(t.matchStatus, 30);
    EXPECT_EQ(t.fiBID, "0");
    // Empty and null texts are kept apart: payee starts empty, while payeeAlias and account start
    // null.
    EXPECT_TRUE(t.payee.isEmpty() && !t.payee.isNull());
    EXPECT_TRUE(t.datePosted.isNull());
    EXPECT_TRUE(t.payeeAlias.isNull() && t.account.isNull());
    // A zero amount is likewise not the same as an empty one.
    EXPECT_TRUE(IsZero(t.amount) && !t.amount.IsEmpty());
    EXPECT_EQ(OLBStatement().fiBID, "0");
    EXPECT_EQ(FinancialInstitution().fiBID, "0");
    const ReconRptData r;
    EXPECT_EQ(r.rptType, 1);
    EXPECT_TRUE(r.closeDate.IsZero());
    EXPECT_EQ(r.reconData, nullptr);
    EXPECT_EQ(W2DiskAdjustFlip().sizeOfAdjustData, 154u);
    // The same structure gives 154 when it stands alone and 212 as a member, so the enclosing
    // record sets its own value.
    EXPECT_EQ(W2DiskAdjust().flip.sizeOfAdjustData, 212u);
    EXPECT_EQ(GraphMem40().wasLastMonitor, 2);
    EXPECT_NE(GraphMem40().dateCrit, nullptr);
    for (int32_t order : {kByteOrderLittle, kByteOrderBig}) {
        EXPECT_EQ(PayItemYTDBLOB(order).blobData.byteOrder(), order);
        EXPECT_EQ(W2AdjustBLOB(order).blobData.length(), 0);
        EXPECT_EQ(W2AdjustBLOB(order).blobData.byteOrder(), order);
    }
}

TEST(SettingsRecordsTest, AmountsFromNumbers) {
    OLBTransaction t;
    t.SetAmount(DecimalNumber::Make(12345, -3)); // 12.345 rounds half up
    EXPECT_EQ(t.amount.GetDollars(), 12u);
    EXPECT_EQ(t.amount.GetCents(), 35);
    // No number at all is turned into a zero balance.
    t.SetBalance(std::nullopt);
    EXPECT_TRUE(IsZero(t.balance));
}

TEST(SettingsRecordsTest, TripsAndRatesKeepTheirRecordNumberOnAssignment) {
    VehicleTrip a;
    a.recNum = 4;
    a.vehicle = 2;
    // Copy construction takes the record number along; the assignment below leaves the target's 9
    // in place.
    VehicleTrip copy(a);
    EXPECT_EQ(copy.recNum, 4);
    VehicleTrip b;
    b.recNum = 9;
    b = a;
    EXPECT_EQ(b.recNum, 9);
    EXPECT_EQ(b.vehicle, 2);

    MileageRate r;
    r.recNum = 4;
    r.rate.SetDollarsAndCents(0, 56);
    MileageRate s;
    s.recNum = 8;
    s = r;
    EXPECT_EQ(s.recNum, 8);
    EXPECT_EQ(s.rate.GetCents(), 56);
    EXPECT_EQ(MileageRate(r).recNum, 4);
}

TEST(SettingsRecordsTest, BudgetMonthsAreTheRecordsOwn) {
    BudAmountsType40 a;
    a.recNum = 3;
    a.Mar.SetDollarsAndCents(30, 0);
    BudAmountsType40 b(a);
    // The pointer must lead to b's own months. A plain member copy would leave it on a.Jan, and
    // the write below would change a.
    EXPECT_EQ(b.monthAmounts, &b.Jan);
    EXPECT_EQ(b.monthAmounts[2].GetDollars(), 30u);
    b.monthAmounts[2].SetDollarsAndCents(1, 0);
    EXPECT_EQ(a.Mar.GetDollars(), 30u);
    BudAmountsType40 c;
    c = a;
    EXPECT_EQ(c.monthAmounts, &c.Jan);

    SaveBud key;
    key.year = 2013;
    key.account = 7;
    key.recNum = 99;
    // Just the year and account are taken from the key; its record number 99 is ignored and the
    // months stay.
    a.Set(&key);
    EXPECT_EQ(a.year, 2013);
    EXPECT_EQ(a.account, 7);
    EXPECT_EQ(a.recNum, 3);
    EXPECT_EQ(a.Mar.GetDollars(), 30u);
}

TEST(SettingsRecordsTest, MemorizedReportBlocks) {
    // Room for two 6-byte headers and the 4 data bytes of the second.
    uint8_t run[6 + 6 + 4] = {};
    auto* first = new (run) MemRptTagHdr(7, 0);
    EXPECT_TRUE(first->HasValidTagID());
    EXPECT_EQ(first->GetTotalSize(), 6);
    // A block without data is followed directly by the next header, 6 bytes on.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(MemRptTagHdr::GetNextTagHdr(first)), run + 6);
    auto* second = new (run + 6) MemRptTagHdr(8, 4);
    EXPECT_EQ(MemRptTagHdr::GetDataPtr(second), run + 12);
    // 6 + 6 + 4 gives 16, the end of the buffer: the address may be compared but not read through.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(MemRptTagHdr::GetNextTagHdr(second)), run + 16);
    second->tagID = 1;
    EXPECT_FALSE(second->HasValidTagID());

    const MemRptDiskHeaderType empty(0, nullptr, kByteOrderBig);
    EXPECT_EQ(empty.data.length(), 0);
    EXPECT_EQ(empty.data.byteOrder(), kByteOrderBig);
    EXPECT_EQ(MemRptDiskHeaderType(5, kByteOrderLittle).data.length(), 5);
}

TEST(SettingsRecordsTest, SavedWindowArchive) {
    WinInfoSave w;
    EXPECT_EQ(w.command, -1);
    EXPECT_EQ(w.deskVersion, 8);
    w.recNum = 12;
    w.winType = 3;
    w.command = 44;
    w.lData2 = -5;
    w.tipcardsOn = true;
    w.dataVersion = 2;
    // The blob is optional in the record, so its presence is checked before it is dereferenced
    // below.
    w.commandBlob = BLOB::blobWithBytes("ab", 2, kByteOrderBig);
    // The half unit in the width shows that the archive keeps fractions.
    w.windowRect = QRectF(10, 20, 300.5, 400);
    w.moID = 77;
    const WinInfoSave back = WinInfoSave::initWithCoder(w.encodeWithCoder());
    EXPECT_EQ(back.recNum, 12u);
    EXPECT_EQ(back.winType, 3);
    EXPECT_EQ(back.command, 44);
    EXPECT_EQ(back.lData2, -5);
    EXPECT_EQ(back.dataVersion, 2);
    EXPECT_FALSE(back.tipcardsOn); // written, never read back
    EXPECT_FALSE(back.moID.isValid());
    ASSERT_TRUE(back.commandBlob.has_value());
    EXPECT_EQ(*back.commandBlob, *w.commandBlob);
    EXPECT_EQ(back.windowRect, w.windowRect);

    QCborMap noRect = w.encodeWithCoder();
    // An archive without the key yields a null rectangle and the rest can still be read.
    noRect.remove(QStringLiteral("windowRect"));
    EXPECT_TRUE(WinInfoSave::initWithCoder(noRect).windowRect.isNull());
}

TEST(SettingsRecordsTest, OlderUserRecordsCarryAByteSumFromVersionFour) {
    UserDiskType u;
    u.name[0] = 200;
    u.password[29] = 100; // 300 wraps to 44
    u.permissions.payroll.report = 1;
    u.isCaseSensitive = 1;
    // The wrapped 44 plus the two flags set to 1 makes 46.
    EXPECT_EQ(u.ComputeCheckSumm(), 46);
    u.version = 3;
    u.checkSumm = 7;
    // Before version 4 the stored sum is not compared: 7 passes although the bytes add up to 46.
    // The same 7 fails once the version is 4.
    EXPECT_TRUE(u.ValidateCheckSumm());
    u.version = 4;
    EXPECT_FALSE(u.ValidateCheckSumm());
    u.SetCheckSumm();
    EXPECT_TRUE(u.ValidateCheckSumm());
    static_assert(sizeof(UserDiskType::Permissions) == 34);
}

TEST(SettingsRecordsTest, TheThreeBox14LinesSurviveTheStoredForm) {
    W2DiskAdjustFlip w;
    std::strcpy(w.box14[0], "Union dues");
    // The accented letter is two bytes in UTF-8 and one in Mac Roman, so the stored text differs
    // in length between the two passes.
    std::strcpy(w.box14[1], "Caf\xC3\xA9 plan");
    std::strcpy(w.box14[2], "Uniforms");
    const auto info = W2DiskAdjustFlipType40_DD();
    for (int32_t encoding : {kTextEncodingUTF8, kTextEncodingMacRoman}) {
        // The encodings hold for the enclosing block, so the write and the read must both happen
        // before enc is destroyed.
        ScopedRecordEncodings enc(encoding, encoding);
        const auto disk = info->MemToDiskBytes(kHostByteOrder, kByteOrderBig, &w);
        W2DiskAdjustFlip back;
        info->DiskToMem(kByteOrderBig, kHostByteOrder, &back, disk.data(), int16_t(disk.size()), 0, false);
        EXPECT_STREQ(back.box14[0], "Union dues");
        EXPECT_STREQ(back.box14[1], "Caf\xC3\xA9 plan");
        EXPECT_STREQ(back.box14[2], "Uniforms");
    }
}
