// A hand-written record described by a generated table: offsets by member name, renames, sub-records,
// arrays and a separately held block.

#include "DictTestSupport.h"

#include "HandRecords.h"
#include "dict/gen/TestsLayouts.h"

#include <cstring>

namespace {

// Checks that a generated table describes a record whose members sit in another order than the
// stored fields. Offsets found by entry() are compared with offsetIn() on a live record, then a
// filled record is stored in both byte orders and read back, into a new record and into a map
// keyed by name. A last test reads the field list that a record file's description builds from a
// start address.
int16_t offsetIn(const void* base, const void* member) {
    return static_cast<int16_t>(static_cast<const char*>(member) - static_cast<const char*>(base));
}

// Walks to the end entry, so the table needs no length. Where two entries share a name, the first
// one is returned.
const TFDataDict* entry(const TFDataDict* t, const char* name) {
    for (; t->type != kDDEnd; ++t) {
        if (std::strcmp(t->name, name) == 0) {
            return t;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(DictTest, HandWrittenRecordMembersAreFoundByName) {
    const auto info = Hand_DD();
    const TFDataDict* t = info->dictionary();
    HandRec r;
    EXPECT_EQ(info->memSize(), int16_t(sizeof(HandRec)));
    EXPECT_EQ(entry(t, "recNum")->offset, offsetIn(&r, &r.recNum));
    EXPECT_EQ(entry(t, "tfdeleted")->offset, offsetIn(&r, &r.deleted)); // the renamed member
    EXPECT_EQ(entry(t, "left")->offset, offsetIn(&r, &r.pos.left));     // absolute after the adjustment
    EXPECT_EQ(entry(t, "top")->offset, offsetIn(&r, &r.pos.top));
    EXPECT_EQ(entry(t, "payItem")->offset, offsetIn(&r.items[0], &r.items[0].payItem)); // within the element
    // The block lives in its own allocation, so its fields are measured from the block's start and
    // not from the record's.
    EXPECT_EQ(entry(t, "lowDate")->offset, offsetIn(r.crit, &r.crit->lowDate));

    std::strcpy(r.name, "Hand");
    // 70000 does not fit 16 bits: a field cut to two bytes would read back 4464.
    r.recNum = 70000;
    r.deleted = 1;
    r.pos.left = -3;
    r.pos.top = 9;
    r.items[2].payItem = 12;
    r.items[2].amount.SetDollarsAndCents(7, 5);
    r.crit->macro = -2;
    r.crit->lowDate = DateType(4, 5, 110);
    for (int32_t order : {kByteOrderLittle, kByteOrderBig}) {
        const auto disk = info->MemToDiskBytes(kHostByteOrder, order, &r);
        ASSERT_EQ(disk.size(), 46u);
        HandRec back;
        info->DiskToMem(order, kHostByteOrder, &back, disk.data(), 46, 0, false);
        EXPECT_STREQ(back.name, "Hand");
        EXPECT_EQ(back.recNum, 70000);
        EXPECT_EQ(back.deleted, 1);
        EXPECT_EQ(back.pos.left, -3);
        EXPECT_EQ(back.pos.top, 9);
        EXPECT_EQ(back.items[2].payItem, 12);
        EXPECT_EQ(back.items[2].amount.GetCents(), 5);
        EXPECT_EQ(back.crit->macro, -2);
        EXPECT_EQ(back.crit->lowDate, DateType(4, 5, 110));
        // With a null record the same call delivers its values as a map. Array elements and the
        // held block get their index in the key, as in items2_payItem.
        const QVariantMap m = info->DiskToMem(order, kHostByteOrder, nullptr, disk.data(), 46, 0, false);
        EXPECT_EQ(m.value("tfdeleted").toBool(), true);
        EXPECT_EQ(m.value("items2_payItem").toInt(), 12);
        EXPECT_EQ(m.value("crit0_macro").toInt(), -2);
    }
}

TEST_F(DictTest, ARecordFileDescriptionCarriesItsFieldList) {
    const auto list = HandDataListInfo();
    EXPECT_EQ(list->diskSize(), 15);
    const auto& items = list->GetDataList(100);
    // recNum, name, end: a byte field has no item and moves no offset (record files hold none).
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].typeLetter, 'L');
    // 104 is the start address 100 passed above plus the 4 bytes of recNum.
    EXPECT_EQ(items[1].address, 104u);
    EXPECT_EQ(items[1].typeLetter, 'S');
    EXPECT_EQ(items[2].typeLetter, 'E');
}
