// The record descriptions of the older files: entries, disk sizes and record names of every list,
// transaction and audit layout; and the record texts of both editions against iconv.

#include "support/LegacyFileBuilder.h"

#include "convert/legacy/LegacyLayouts.h"
#include "dict/gen/BlobsLayouts.h"
#include "dict/gen/OtherprefsLayouts.h"
#include "dict/gen/PrefsLayouts.h"
#include "records/DBBuf.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <cstring>

namespace {

using namespace convert;

// Counts the rows ahead of the kDDEnd row; the sentinel itself is not counted, so a table holding
// nothing else gives 0. The loop has no other bound, which makes that closing row a precondition
// for every table passed in.
int entriesOf(const TFDataDict* table) {
    int n = 0;
    while (table[n].type != kDDEnd)
        ++n;
    return n;
}

// Pins three facts for each layout: its record name, its number of table rows and its size on
// disk. A field added to a table or dropped from it changes the row count, so the numbers here
// have to move together with the table.
TEST(LegacyLayouts, EveryListLayoutHasItsEntriesSizeAndName) {
    const struct {
        std::unique_ptr<DataListInfo> (*make)();
        const char* record;
        int entries;
        int disk;
    } layouts[] = {
        {AccntDataListInfo40, "Accnt", 33, 166},
        {NameDataListInfo40, "Name", 69, 1652},
        {ItemDataListInfo40, "Item", 84, 853},
        {ProjDataListInfo40, "Proj", 7, 40},
        {TermDataListInfo40, "Term", 10, 46},
        {ShipDataListInfo40, "Ship", 5, 22},
        {CTypeDataListInfo, "NType", 7, 40},
        {VTypeDataListInfo, "NType", 7, 40},
        {MemoDataListInfo40, "Memo", 5, 108},
        {PayMethDataListInfo40, "PayMeth", 5, 38},
        {VehicleDataListInfo40, "Vehicle", 6, 305},
        {ToDoDataListInfo40, "ToDo", 7, 4104},
        {JobTypeDataListInfo40, "JobTypeDisk", 7, 38},
        {PayItemDataListInfo40, "PayItemType", 35, 114},
        {MTransDataListInfo40, "MTrans", 22, 70},
        {MasterDataListInfo40, "Master", 55, 1137},
        {TargDataListInfo40, "Target", 83, 4449},
        {AuditMasterDataListInfo40, "AuditMaster", 30, 114},
        {AuditTargDataListInfo40, "AuditTarget", 28, 120},
        {AuditMasterDataListInfo, "AuditMasterType", 32, 126},
        {AuditTargDataListInfo, "AuditTargetType", 29, 128},
    };
    for (const auto& l : layouts) {
        // The description belongs to this pointer, and the name and table are reached through it,
        // so it stays alive for all three checks of the row.
        const std::unique_ptr<DataListInfo> info = l.make();
        EXPECT_STREQ(info->dictInfo().name(), l.record);
        EXPECT_EQ(entriesOf(info->dictInfo().dictionary()), l.entries) << l.record;
        EXPECT_EQ(info->diskSize(), l.disk) << l.record;
    }
    // The two customer- and vendor-type layouts share their name, not their table.
    EXPECT_NE(CTypeDataListInfo()->dictInfo().dictionary(), VTypeDataListInfo()->dictInfo().dictionary());
    // Both this check and the one above compare the addresses of the tables, not their rows: two
    // separate tables with equal contents would count as different. Here the two accessors have to
    // hand out one and the same table.
    EXPECT_EQ(CustomFieldsDictTypeVentiR1_DD()->dictionary(), CustomFieldsDictTypeMarloR1_DD()->dictionary());
}

// These layouts are checked more loosely than the lists: the record name must match and the table
// must have at least one row, while row counts and disk sizes are not pinned.
TEST(LegacyLayouts, EveryPlainLayoutHasItsRecordName) {
    const struct {
        // The accessor's own name goes into the failure message because the record name does not
        // always identify the row: "short" stands for both Short_DD and RCENUM_DD, and
        // "Pref2DiskType40" and "ReconRptData" also occur twice.
        const char* function;
        std::unique_ptr<DataDictInfo> (*make)();
        const char* record;
    } layouts[] = {
        {"FileHeader_DD", FileHeader_DD, "FileHeader"},
        {"FileHeaderContinued_DD", FileHeaderContinued_DD, "FileHeaderContinued"},
        {"SquashHeader_DD", SquashHeader_DD, "SquashHeader"},
        {"DiskHeader_DD", DiskHeader_DD, "DiskHeader"},
        {"DataHeader_DD", DataHeader_DD, "DataHeader"},
        {"RecordHeader_DD", RecordHeader_DD, "RecordHeader"},
        {"UTagBufHdr_DD", UTagBufHdr_DD, "UTagBufHdr"},
        {"UTagRecHdr_DD", UTagRecHdr_DD, "UTagRecHdr"},
        {"EdListCritBufType40_DD", EdListCritBufType40_DD, "EdListCritBuf"},
        {"EdListSelItem_DD", EdListSelItem_DD, "EdListSelItemType"},
        {"GraphMem_DD", GraphMem_DD, "GraphMem40"},
        {"MemRptTagHdrType_DD", MemRptTagHdrType_DD, "MemRptTagHdr"},
        {"MemTxDictEntryType40_DD", MemTxDictEntryType40_DD, "MemTxDictEntry"},
        {"MemTxDictFlipType40_DD", MemTxDictFlipType40_DD, "MemTxDictFlip"},
        {"MemRptData1Type40_DD", MemRptData1Type40_DD, "MemRptData1"},
        {"MemRptData2Type40_DD", MemRptData2Type40_DD, "MemRptData2Type40"},
        {"MemRptData3Type40_DD", MemRptData3Type40_DD, "MemRptData3Type40"},
        {"MemRptData4Type40_DD", MemRptData4Type40_DD, "MemRptData4Type40"},
        {"MemRptData7Type40_DD", MemRptData7Type40_DD, "MemRptData7Type40"},
        {"MemRptData20Type40_DD", MemRptData20Type40_DD, "MemRptData20Type40"},
        {"MemRptData21Type40_DD", MemRptData21Type40_DD, "MemRptData21Type40"},
        {"MemRptData23Type40_DD", MemRptData23Type40_DD, "MemRptData23Type40"},
        {"MemRptData27Type40_DD", MemRptData27Type40_DD, "MemRptData27Type40"},
        {"MemRptData29Type40_DD", MemRptData29Type40_DD, "MemRptData29Type40"},
        {"MemRptData31Type40_DD", MemRptData31Type40_DD, "MemRptData31Type40"},
        {"MemRptData34Type40_DD", MemRptData34Type40_DD, "MemRptData34Type40"},
        {"MemRptData35Type40_DD", MemRptData35Type40_DD, "MemRptData35Type40"},
        {"MemRptData36Type40_DD", MemRptData36Type40_DD, "MemRptData36Type40"},
        {"MemRptData37Type40_DD", MemRptData37Type40_DD, "MemRptData37Type40"},
        {"MemRptData39Type40_DD", MemRptData39Type40_DD, "MemRptData39Type40"},
        {"MemRptData40Type40_DD", MemRptData40Type40_DD, "MemRptData40Type40"},
        {"MemRptData19Type40_DD", MemRptData19Type40_DD, "MemRptData19"},
        {"MemRptData41Type40_DD", MemRptData41Type40_DD, "MemRptData41"},
        {"MemRptDataType40_DD", MemRptDataType40_DD, "MemRptDisk40"},
        {"PayItemYTDHdrType40_DD", PayItemYTDHdrType40_DD, "PayItemYTDHdr"},
        {"PayItemYTDType40_DD", PayItemYTDType40_DD, "PayItemYTD"},
        {"W2DiskAdjustFlipType40_DD", W2DiskAdjustFlipType40_DD, "W2DiskAdjustFlip"},
        {"W2OneBalAdjustFlipType40_DD", W2OneBalAdjustFlipType40_DD, "W2OneBalAdjustFlip"},
        {"W2LineAdjustType40_DD", W2LineAdjustType40_DD, "W2LineAdjust"},
        {"CategoryDiskType40_DD", CategoryDiskType40_DD, "CategoryDiskType40"},
        {"CategoryListDiskType40_DD", CategoryListDiskType40_DD, "CategoryListDiskType40"},
        {"Pref1DiskType40_DD", Pref1DiskType40_DD, "Pref1DiskType40"},
        {"Pref3DiskType40_DD", Pref3DiskType40_DD, "Pref3DiskType40"},
        {"TEJDiskType40_DD", TEJDiskType40_DD, "TEJDiskType40"},
        {"PayrollDynPrefsDataInfo", PayrollDynPrefsDataInfo, "PayrollDynPrefsDiskType"},
        {"WinInfoSaveType40_DD", WinInfoSaveType40_DD, "WinInfoSave"},
        {"FTimeActivityFType40_DD", FTimeActivityFType40_DD, "FTimeActivityFType"},
        {"BudAmountsType40_DD", BudAmountsType40_DD, "BudAmountsType40"},
        {"LinkFType40_DD", LinkFType40_DD, "Link40"},
        {"PListItemAttr_DD", PListItemAttr_DD, "PListItemAttr"},
        {"CustomFieldsDictType40_DD", CustomFieldsDictType40_DD, "CustomFieldsDict"},
        {"ItemToPayItemDiskType40_DD", ItemToPayItemDiskType40_DD, "ItemToPayItemDiskType40"},
        {"TFPEmpDiskType40_DD", TFPEmpDiskType40_DD, "TFPEmpDiskType40"},
        {"Long_DD", Long_DD, "int"},
        {"Short_DD", Short_DD, "short"},
        {"RCENUM_DD", RCENUM_DD, "short"},
        {"TimeType_DD", TimeType_DD, "TimeType"},
        {"BalType_DD", BalType_DD, "BalType"},
        {"Pref2DiskType40_DD", Pref2DiskType40_DD, "Pref2DiskType40"},
        {"Pref2DiskTypeOld40_DD", Pref2DiskTypeOld40_DD, "Pref2DiskType40"},
        {"ReconRptDataType40_DD", ReconRptDataType40_DD, "ReconRptData"},
        {"ReconRptDataType40WithPad_DD", ReconRptDataType40WithPad_DD, "ReconRptData"},
    };
    for (const auto& l : layouts) {
        const std::unique_ptr<DataDictInfo> info = l.make();
        EXPECT_STREQ(info->name(), l.record) << l.function;
        // A table that begins with its kDDEnd row counts 0 and fails here.
        EXPECT_GT(entriesOf(info->dictionary()), 0) << l.function;
    }
}

// A byte of the edition's encoding through ICU's converter of that name.
QString icuText(const char* converterName, char byte) {
    // ICU calls return without doing anything when the status they are given already holds a
    // failure, so it has to start out as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(converterName, &status);
    // There is no converter to close on this path. The marker text can equal no single character,
    // so the caller's comparison fails with a readable message.
    if (U_FAILURE(status))
        return QStringLiteral("<no converter>");
    UChar out[8];
    // The source length is given as 1, so the byte needs no terminator behind it. The result n
    // counts UTF-16 units, and eight units leave ample room for one character and the terminator
    // ICU adds.
    const int32_t n = ucnv_toUChars(c, out, 8, &byte, 1, &status);
    ucnv_close(c);
    // The status is looked at only after the converter is closed, so a failed conversion releases
    // it too. QString copies the n units, which lets the local array go out of scope.
    return U_FAILURE(status) ? QStringLiteral("<failed>") : QString(reinterpret_cast<const QChar*>(out), n);
}

// The bytes 1 to 255 (without the line end that separates them) as the command reads them.
QStringList iconvTexts(const char* encoding, const std::vector<int>& bytes) {
    // Each byte gets a line of its own, so one run of the command covers the whole table and
    // output line k belongs to bytes[k]. A line end among the bytes would add a line and shift all
    // the later ones, which is why the caller leaves it out.
    QByteArray input;
    for (int b : bytes)
        input.append(char(b)).append('\n');
    QProcess p;
    p.start(QStringLiteral("iconv"), {"-f", encoding, "-t", "UTF-8"});
    // An empty list is the answer for a command that cannot be started as well as for one that
    // fails; the caller treats both alike.
    if (!p.waitForStarted())
        return {};
    p.write(input);
    // iconv reads until the end of its input. Without closing the channel it would keep waiting
    // for more, and waitForFinished would run into its time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished() || p.exitCode() != 0)
        return {};
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    // The input ends with a line end, so the split yields one empty text too many: "A\nB\n" gives
    // "A", "B" and "". Dropping it makes the list as long as the list of bytes.
    out.removeLast();
    return out;
}

// Three sources are compared byte by byte: the record layer's own transcoding, the iconv command
// as the reference, and ICU's converter. The record layer must agree with iconv for every byte
// tried and must also lead back to the same byte.
TEST(LegacyLayouts, RecordTextsOfBothEditionsMatchIconv) {
    const struct {
        const char* iconvName;
        const char* icuName;
        int32_t encoding;
        // Bytes to which the encoding assigns no character. They must not reach iconv, since a
        // single one makes the whole run fail and the test would then be skipped.
        std::vector<int> undefined;
    } encodings[] = {
        {"MACINTOSH", "macintosh", kTextEncodingMacRoman, {}},
        {"WINDOWS-1252", "windows-1252", kTextEncodingWindowsLatin1, {0x81, 0x8D, 0x8F, 0x90, 0x9D}}};
    for (const auto& e : encodings) {
        std::vector<int> bytes;
        // The count starts at 1 because the texts are C strings, where a 0 byte is the end.
        // Without the line end as well, 254 bytes remain for MACINTOSH, and 249 for WINDOWS-1252
        // after its five undefined ones.
        for (int b = 1; b < 256; ++b) {
            if (b != '\n' && std::find(e.undefined.begin(), e.undefined.end(), b) == e.undefined.end())
                bytes.push_back(b);
        }
        const QStringList expected = iconvTexts(e.iconvName, bytes);
        // A skip returns from the whole test, so the encodings after this one are not tried
        // either.
        if (expected.isEmpty())
            GTEST_SKIP() << "iconv is not available";
        // The loop indexes both lists with the same k, so a difference in length has to stop the
        // test here.
        ASSERT_EQ(expected.size(), qsizetype(bytes.size()));
        for (size_t k = 0; k < bytes.size(); ++k) {
            const char text[2] = {char(bytes[k]), 0};
            const QString ours =
                QString::fromUtf8(DBBuf::TranscodeCString(text, e.encoding, kTextEncodingUTF8));
            EXPECT_EQ(ours, expected[qsizetype(k)]) << e.iconvName << " byte " << bytes[k];
            // ICU's Mac Roman table is a later revision: the increment sign for 0xC6, the private-use
            // logo for 0xF0. The records read and write through the first table, as iconv does.
            if (e.encoding == kTextEncodingMacRoman && (bytes[k] == 0xC6 || bytes[k] == 0xF0))
                EXPECT_EQ(icuText(e.icuName, text[0]),
                          bytes[k] == 0xC6 ? QString(QChar(0x2206)) : QString(QChar(0xF8FF)));
            else
                EXPECT_EQ(icuText(e.icuName, text[0]), expected[qsizetype(k)])
                    << e.icuName << " byte " << bytes[k];
            // And back into the edition's bytes.
            const QByteArray utf8 = ours.toUtf8();
            // The UTF-8 text can be longer than what it came from and must shrink to the one byte
            // again: in WINDOWS-1252, 0xE9 becomes the two bytes C3 A9 and then 0xE9.
            EXPECT_EQ(DBBuf::TranscodeCString(utf8.constData(), kTextEncodingUTF8, e.encoding),
                      QByteArray(text))
                << e.iconvName << " byte " << bytes[k];
        }
    }
}

// A conversion sets the encoding of its file for its run only.
TEST(LegacyLayouts, PackedTextsUseTheEncodingOfTheRun) {
    QTemporaryDir dir;
    InitDiskIO();
    legacytest::LegacyFileBuilder b(dir.filePath("w.tfw"), 469, 1);
    ASSERT_TRUE(b.begin());
    CFILE& f = PDataFile();
    LegacyDataList memo(MemoDataListInfo40());
    OldMemo m;
    // The é takes two bytes in UTF-8 and one in Windows Latin 1, so the stored bytes show which
    // encoding the write used.
    m.name = QStringLiteral("Café");
    {
        // The scope covers the write alone. It ends with this block, and the check after it
        // expects the write encoding to be UTF-8 again.
        ScopedRecordEncodings scope(kTextEncodingWindowsLatin1, kTextEncodingWindowsLatin1);
        CompressedRecordBuffer out(memo, &m, f);
        ASSERT_TRUE(DBRecord(f, 1, 12, 1).Write(out));
    }
    EXPECT_EQ(DBBuf::gWriteEncoding, kTextEncodingUTF8);
    char raw[16] = {};
    const int16_t twelve = 12;
    // cfind goes below the record layer and returns the stored bytes without decoding them. It
    // takes the key by address as a 16-bit number; index 1, key 12 and record number 1 are those
    // of the write above.
    ASSERT_EQ(cfind(f, 1, &twelve, 1, raw, sizeof raw), kCiFound);
    EXPECT_STREQ(raw, "Caf\xE9");
    // The read needs the encodings the record was written with, and the earlier scope is gone by
    // now, so a second one is set up for the rest of the test.
    ScopedRecordEncodings scope(kTextEncodingWindowsLatin1, kTextEncodingWindowsLatin1);
    OldMemo back;
    CompressedRecordBuffer in(memo, &back, f);
    EXPECT_EQ(DBRecord(f, 1, 12, 1).Read(in), kIORead);
    EXPECT_EQ(back.name, QStringLiteral("Café"));
    CICloseDataFile();
}

} // namespace
