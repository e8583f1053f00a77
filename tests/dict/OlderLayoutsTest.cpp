// Older-file and other-edition layouts: the sizes their files depend on, and stored round trips that the
// catalogue-wide check cannot make (filled dynamic arrays, hand-written records, the check byte).

#include "DictTestSupport.h"

#include "dict/DataDictCatalogue.h"
#include "dict/gen/OldfilesLayouts.h"
#include "dict/gen/OthereditionLayouts.h"
#include "dict/gen/OtherprefsLayouts.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

const DataDictLayout& layoutNamed(const std::string& table) {
    for (const DataDictLayout& l : DataDictCatalogue()) {
        if (table == l.table) {
            return l;
        }
    }
    throw std::runtime_error("no layout " + table);
}

// Fills a record of the layout, stores it in the given order and reads it back into a fresh record.
void expectRoundTrip(const std::string& table, int32_t order, size_t expectedDisk) {
    const DataDictLayout& l = layoutNamed(table);
    const std::unique_ptr<DataDictInfo> info = l.wrapper();
    void* original = l.makeRecord();
    void* copy = l.makeRecord();
    FillRecord(info->dictionary(), original);
    const std::vector<uint8_t> disk = info->MemToDiskBytes(kHostByteOrder, order, original);
    EXPECT_EQ(disk.size(), expectedDisk) << table;
    info->DiskToMem(order, kHostByteOrder, copy, disk.data(), static_cast<int16_t>(disk.size()), 0, false);
    ExpectSameFields(info->dictionary(), original, copy, table.c_str());
    l.freeRecord(original);
    l.freeRecord(copy);
}

} // namespace

TEST(OlderLayoutsTest, StoredSizesTheFilesDependOn) {
    struct Case {
        const char* table;
        int16_t disk;
    };
    // One record of each family at its file's size, including the largest and the paired variants.
    for (const Case& c : {Case{"NameType_DDDef", 10160}, Case{"ItemType_DDDef", 13066},
                          Case{"Target_DDDef", 4449}, Case{"ReconRptDataType40_DDDef", 112},
                          Case{"ReconRptDataType40WithPad_DDDef", 110}, Case{"Pref1DiskType_DDDef", 4745},
                          Case{"Pref1DiskType32001_DDDef", 4879}, Case{"UserDiskType_DDDef", 98}}) {
        EXPECT_EQ(layoutNamed(c.table).wrapper()->diskSize(), c.disk) << c.table;
    }
    // The round-tripped generation of the first preference record carries 134 more bytes.
    EXPECT_EQ(Pref1DiskType32001_DD()->diskSize() - Pref1DiskType_DD()->diskSize(), 134);
}

TEST(OlderLayoutsTest, OneRecordOfEachFamilyRoundTripsAtItsStoredSize) {
    // The older files are big-endian, the other edition little-endian.
    expectRoundTrip("Name_DDDef", kByteOrderBig, 1652);
    expectRoundTrip("NameType_DDDef", kByteOrderLittle, 10160);
    expectRoundTrip("Pref1DiskType32001_DDDef", kByteOrderLittle, 4879);
}

TEST(OlderLayoutsTest, NonEmployeeNameStoresEmptyEmployeeBlocksAndReadsNoneBack) {
    // A name that is no employee holds no employee blocks; their stored bytes are zero.
    const std::unique_ptr<DataListInfo> list = NameDataListInfo();
    const DataDictInfo& info = list->dictInfo();
    OtherNameType name;
    std::memcpy(name.name, "Supplier", 8);
    const std::vector<uint8_t> disk = info.MemToDiskBytes(kHostByteOrder, kByteOrderLittle, &name);
    ASSERT_EQ(disk.size(), 10160u);
    OtherNameType copy;
    info.DiskToMem(kByteOrderLittle, kHostByteOrder, &copy, disk.data(), static_cast<int16_t>(disk.size()), 0,
                   false);
    EXPECT_STREQ(copy.name, "Supplier");
    EXPECT_EQ(copy.pEmpData, nullptr);
    EXPECT_EQ(copy.pHREmpData, nullptr);
}

TEST(OlderLayoutsTest, YearToDateListStoresEachElementAfterItsHeader) {
    const std::unique_ptr<DataDictInfo> info = PayItemYTDDictInfo();
    OtherPayItemYTD original;
    EXPECT_EQ(info->MemToDiskBytes(kHostByteOrder, kByteOrderLittle, &original).size(), 10u);

    original.recId = 7;
    original.flag3 = 1;
    original.Resize(2);
    original.elements[0].payItem = 11;
    original.elements[1].payItem = 12;
    original.elements[1].amounts3[3].SetRaw(0x0200 | kBalNegativeBit, 12345);
    const std::vector<uint8_t> disk = info->MemToDiskBytes(kHostByteOrder, kByteOrderLittle, &original);
    ASSERT_EQ(disk.size(), 10u + 2 * (2 + 12 * 6));
    EXPECT_EQ(disk[0], 2); // the count leads, little-endian
    EXPECT_EQ(disk[1], 0);

    OtherPayItemYTD copy;
    copy.Resize(2);
    info->DiskToMem(kByteOrderLittle, kHostByteOrder, &copy, disk.data(), static_cast<int16_t>(disk.size()),
                    0, false);
    EXPECT_EQ(copy.numElements, 2);
    EXPECT_EQ(copy.recId, 7);
    EXPECT_EQ(copy.flag3, 1);
    EXPECT_EQ(copy.elements[0].payItem, 11);
    EXPECT_EQ(copy.elements[1].payItem, 12);
    EXPECT_EQ(copy.elements[1].amounts3[3].FlagWord(), 0x0200 | kBalNegativeBit);
    EXPECT_EQ(copy.elements[1].amounts3[3].Magnitude(), 12345u);
}

TEST(OlderLayoutsTest, UserRecordKeepsItsCheckByteAndRawPasswordBytes) {
    const std::unique_ptr<DataDictInfo> info = UserDataDictInfo();
    UserDiskType user;
    user.version = 4;
    std::memcpy(user.name, "clerk", 5);
    const uint8_t secret[3] = {0xE9, 0x00, 0x7F}; // raw bytes, an embedded NUL included
    std::memcpy(user.password, secret, sizeof secret);
    user.password[29] = 0xFF;
    user.permissions.payroll.report = 1;
    user.isCaseSensitive = 1;
    user.SetCheckSumm();

    const std::vector<uint8_t> disk = info->MemToDiskBytes(kHostByteOrder, kByteOrderLittle, &user);
    ASSERT_EQ(disk.size(), 98u);
    EXPECT_EQ(disk[0], 4);
    EXPECT_EQ(disk[1], user.checkSumm);
    EXPECT_EQ(std::memcmp(disk.data() + 32, user.password, 30), 0);

    UserDiskType copy;
    info->DiskToMem(kByteOrderLittle, kHostByteOrder, &copy, disk.data(), static_cast<int16_t>(disk.size()),
                    0, false);
    EXPECT_TRUE(copy.ValidateCheckSumm());
    EXPECT_EQ(std::memcmp(copy.password, user.password, 30), 0);
    EXPECT_EQ(copy.permissions.payroll.report, 1);
    EXPECT_EQ(copy.isCaseSensitive, 1);
}
