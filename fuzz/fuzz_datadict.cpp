// Feeds arbitrary bytes to the data-dictionary conversion of every catalogue table. The first two bytes
// pick the table, the third the byte orders, the destination (a record or a value map), whether dynamic
// arrays are read and whether the bytes are also swapped in place; the rest are the stored record.

#include "FuzzSupport.h"

#include "dict/DataDictCatalogue.h"
#include "records/ByteOrder.h"

#include <QVariantMap>

#include <algorithm>
#include <memory>

namespace {

bool hasBitGroup(const TFDataDict* t) {
    for (int i = 0; t[i].type != kDDEnd; ++i)
        if (t[i].type == kDDBitStart)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const auto layouts = DataDictCatalogue();
    const DataDictLayout& l = layouts[in.u16() % layouts.size()];
    const uint8_t flags = in.byte();
    const int32_t srcOrder = flags & 1 ? kByteOrderBig : kByteOrderLittle;
    const int32_t dstOrder = flags & 2 ? kByteOrderBig : kByteOrderLittle;
    const bool intoMap = flags & 4;
    const bool skipDynamic = flags & 8;
    const bool swap = flags & 16;
    std::vector<uint8_t> stored = in.restCopy();
    if (stored.size() > INT16_MAX)
        stored.resize(INT16_MAX);
    const auto length = static_cast<int16_t>(stored.size());

    const std::unique_ptr<DataDictInfo> info = l.wrapper();
    // A value map has no place for a dynamic array: reading one into it is a fault of the caller.
    if (intoMap && !info->IsDynamic()) {
        const QVariantMap map =
            info->DiskToMem(srcOrder, dstOrder, nullptr, stored.data(), length, 0, skipDynamic);
        (void)map.size();
    } else {
        void* record = l.makeRecord();
        info->DiskToMem(srcOrder, dstOrder, record, stored.data(), length, 0, skipDynamic);
        // The record read back must be writable again.
        const std::vector<uint8_t> again = info->MemToDiskBytes(dstOrder, srcOrder, record);
        fuzz::touch(again);
        l.freeRecord(record);
    }

    // The in-place swap of a stored record (bit groups cannot be swapped in place, a fault of the table).
    if (swap && !hasBitGroup(info->dictionary())) {
        std::vector<uint8_t> copy(stored.begin(), stored.end());
        const std::vector<uint8_t> before = copy;
        if (info->Swap(copy.data(), copy.size()) == nullptr && copy != before)
            __builtin_trap(); // a refused swap leaves the bytes as they were
    }
    return 0;
}
