// Feeds arbitrary bytes to the record reads of this platform's older files and of the other edition's
// company files, as their converters read them: through a dictionary record buffer, whole, without its
// dynamic arrays first and then whole, or as a run of records. The first two bytes pick the layout, the next
// two the count of dynamic elements the reader has made room for, the fifth the byte order and the kind of
// read.

#include "FuzzSupport.h"

#include "dict/DataDictCatalogue.h"
#include "dict/DataDictRecordBuffer.h"
#include "dict/OtherEditionRecords.h"
#include "records/ByteOrder.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

std::span<const DataDictLayout> OldfilesLayoutsCatalogue();
std::span<const DataDictLayout> OthereditionLayoutsCatalogue();
std::span<const DataDictLayout> OtherprefsLayoutsCatalogue();

namespace {

const std::vector<DataDictLayout>& olderLayouts() {
    static const std::vector<DataDictLayout> all = [] {
        std::vector<DataDictLayout> v;
        for (auto family :
             {OldfilesLayoutsCatalogue, OthereditionLayoutsCatalogue, OtherprefsLayoutsCatalogue})
            for (const DataDictLayout& l : family())
                v.push_back(l);
        return v;
    }();
    return all;
}

// Whether records of the table can lie side by side in zeroed memory (no object members, no references).
bool plainMemory(const TFDataDict* t) {
    for (int i = 0; t[i].type != kDDEnd; ++i) {
        switch (t[i].type) {
        case kDDDateObject:
        case kDDDateObjectAlt:
        case kDDAmountObject:
        case kDDString:
        case kDDPtrArray:
        case kDDDynArray:
        case kDDDynPtrArray:
            return false;
        default:
            break;
        }
    }
    return true;
}

void copyIn(DBBuf& buffer, std::span<const uint8_t> stored, uint16_t* n) {
    uint16_t room = 0;
    void* place = buffer.GetReadBuffer(&room);
    *n = static_cast<uint16_t>(std::min<size_t>(room, stored.size()));
    if (*n > 0)
        std::memcpy(place, stored.data(), *n);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const auto& layouts = olderLayouts();
    const DataDictLayout& l = layouts[in.u16() % layouts.size()];
    const int16_t room = static_cast<int16_t>(in.u16() % 512);
    const uint8_t flags = in.byte();
    const int32_t order = flags & 1 ? kByteOrderBig : kByteOrderLittle;
    const auto stored = in.rest();
    const std::unique_ptr<DataDictInfo> info = l.wrapper();

    if ((flags >> 1) % 3 == 2 && plainMemory(info->dictionary())) {
        // A run of records read at once into records laid out one after another.
        const uint16_t count = static_cast<uint16_t>(1 + (flags >> 3));
        std::vector<uint8_t> records(size_t(count) * size_t(info->memSize()), 0);
        DataDictRecordBuffer buffer(order, records.data(), *info);
        uint16_t n = 0;
        copyIn(buffer, stored, &n);
        buffer.ReleaseArrayAndFlipReadBufferPtr(kHostByteOrder, n, count);
        return 0;
    }

    void* record = l.makeRecord();
    // The year-to-date list's reader makes room for its elements before the read.
    if (std::string_view(info->name()) == "PayItemYTDType")
        static_cast<OtherPayItemYTD*>(record)->Resize(room);
    {
        DataDictRecordBuffer buffer(order, record, *info);
        uint16_t n = 0;
        copyIn(buffer, stored, &n);
        if ((flags >> 1) % 3 == 1) {
            // The header first, to learn how many elements to make room for; then the whole record.
            buffer.ReleaseAndFlipReadBufferPtrNoDyn(kHostByteOrder, n);
            if (std::string_view(info->name()) == "PayItemYTDType") {
                auto* list = static_cast<OtherPayItemYTD*>(record);
                list->Resize(std::min<int16_t>(list->numElements, room));
            }
            copyIn(buffer, stored, &n);
        }
        buffer.ReleaseAndFlipReadBufferPtr(kHostByteOrder, n);
        // What was read is written out again as a converter passes it on.
        uint16_t length = 0;
        buffer.GetFlippedWriteBuffer(order, &length);
    }
    l.freeRecord(record);
    return 0;
}
