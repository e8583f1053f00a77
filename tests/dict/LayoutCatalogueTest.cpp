// The generated tables against their stated sizes, and a stored round trip of every layout.

#include "DictTestSupport.h"

#include "dict/DataDictCatalogue.h"

#include <memory>

namespace {

int countEntries(const TFDataDict* t) {
    int n = 0;
    while (t[n].type != kDDEnd) {
        ++n;
    }
    return n;
}

} // namespace

TEST(LayoutCatalogueTest, EveryTableHasItsStatedDiskSizeAndEntryCount) {
    const auto layouts = DataDictCatalogue();
    ASSERT_FALSE(layouts.empty());
    for (const DataDictLayout& l : layouts) {
        const std::unique_ptr<DataDictInfo> info = l.wrapper();
        ASSERT_NE(info, nullptr) << l.table;
        EXPECT_EQ(info->diskSize(), l.statedDiskSize) << l.table;
        EXPECT_EQ(countEntries(info->dictionary()), l.statedEntries) << l.table;
        EXPECT_STREQ(info->dictionary()[l.statedEntries].name, "END OF LIST") << l.table;
        EXPECT_GT(info->memSize(), 0) << l.table;
        // A second wrapper finds the table adjusted and leaves it as it is.
        std::vector<TFDataDict> before(info->dictionary(), info->dictionary() + l.statedEntries + 1);
        const std::unique_ptr<DataDictInfo> again = l.wrapper();
        for (int i = 0; i <= l.statedEntries; ++i) {
            EXPECT_EQ(before[size_t(i)].offset, again->dictionary()[i].offset) << l.table << " entry " << i;
        }
    }
}

TEST(LayoutCatalogueTest, EveryLayoutSurvivesAStoredRoundTripInBothByteOrders) {
    for (const DataDictLayout& l : DataDictCatalogue()) {
        const std::unique_ptr<DataDictInfo> info = l.wrapper();
        for (int32_t order : {kByteOrderLittle, kByteOrderBig}) {
            void* original = l.makeRecord();
            void* copy = l.makeRecord();
            FillRecord(info->dictionary(), original);
            const std::vector<uint8_t> disk = info->MemToDiskBytes(kHostByteOrder, order, original);
            // A record with dynamic arrays is stored at the size its counts give.
            ASSERT_EQ(disk.size(), size_t(info->DataDictDiskSizeDyn(original))) << l.table;
            info->DiskToMem(order, kHostByteOrder, copy, disk.data(), static_cast<int16_t>(disk.size()), 0,
                            false);
            ExpectSameFields(info->dictionary(), original, copy, l.table);
            l.freeRecord(original);
            l.freeRecord(copy);
        }
    }
}
