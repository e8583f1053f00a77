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

TEST(OlderLayoutsTest, AStoredElementCountNeverPassesTheRoomTheReaderMade) {
    const std::unique_ptr<DataDictInfo> info = PayItemYTDDictInfo();
    OtherPayItemYTD three;
    three.Resize(3);
    for (int k = 0; k < 3; ++k) {
        three.elements[k].payItem = static_cast<int16_t>(20 + k);
    }
    const std::vector<uint8_t> disk = info->MemToDiskBytes(kHostByteOrder, kByteOrderLittle, &three);

    struct Case {
        const char* what;
        std::vector<uint8_t> stored;
        int16_t room;
        int16_t count;
    };
    // The count 566 of a file that ends right after the list's header.
    const std::vector<uint8_t> cut = {0x36, 0x02, 0x00, 0x02, 0x00, 0x07, 0x00};
    for (const Case& c :
         {Case{"three stored, room for two", disk, 2, 2}, Case{"three stored, room for five", disk, 5, 3},
          Case{"a count past the bytes", cut, 2, 2}}) {
        OtherPayItemYTD copy;
        copy.Resize(c.room);
        info->DiskToMem(kByteOrderLittle, kHostByteOrder, &copy, c.stored.data(),
                        static_cast<int16_t>(c.stored.size()), 0, false);
        EXPECT_EQ(copy.numElements, c.count) << c.what;
        if (c.stored == disk) {
            EXPECT_EQ(copy.elements[1].payItem, 21) << c.what;
        }
        // What was read is written out within the elements it holds.
        EXPECT_EQ(info->MemToDiskBytes(kHostByteOrder, kByteOrderLittle, &copy).size(),
                  size_t(10 + c.count * (2 + 12 * 6)))
            << c.what;
    }

    // A header read tells the stored count, so that the reader can make room.
    OtherPayItemYTD header;
    info->DiskToMem(kByteOrderLittle, kHostByteOrder, &header, cut.data(), static_cast<int16_t>(cut.size()),
                    0, true);
    EXPECT_EQ(header.numElements, 566);
    // A count no stored record can hold gives the largest stored size, not a wrapped one.
    header.numElements = INT16_MAX;
    EXPECT_EQ(info->DataDictDiskSizeDyn(&header), INT16_MAX);
}

TEST(OlderLayoutsTest, TheInPlaceSwapStaysInsideTheRecordsBytes) {
    const std::unique_ptr<DataDictInfo> info = PayItemYTDDictInfo();
    OtherPayItemYTD list;
    list.Resize(2);
    list.elements[1].payItem = 0x0102;
    std::vector<uint8_t> bytes =
        info->MemToDiskBytes(kHostByteOrder, GetOppositeByteOrder(kHostByteOrder), &list);
    const std::vector<uint8_t> other = bytes;
    ASSERT_EQ(info->Swap(bytes.data(), bytes.size()), bytes.data() + bytes.size());
    EXPECT_EQ(bytes, info->MemToDiskBytes(kHostByteOrder, kHostByteOrder, &list));

    // A count that reaches past the bytes: refused, the bytes left as they were.
    std::vector<uint8_t> cut(other.begin(), other.begin() + 20);
    EXPECT_EQ(info->Swap(cut.data(), cut.size()), nullptr);
    EXPECT_EQ(cut, std::vector<uint8_t>(other.begin(), other.begin() + 20));
    // Without a length a record of dynamic size is not swapped at all.
    EXPECT_EQ(info->Swap(cut.data()), nullptr);
}
