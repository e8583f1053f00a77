// Feeds arbitrary stored batch commands to the replay a company open runs over its saved desktop. The
// first bytes give the stored kind, data version and byte order; the rest is the stored data. Three kinds
// stand for the commands windows keep: one with no data of its own, one with fixed fields it flips, and
// one whose data is a layout record read through its dictionary. The find window's command (kind 25) reads
// its data as a memorized report of criteria.

#include "FuzzSupport.h"

#include "dict/BatchCommand.h"
#include "dict/DataDictCatalogue.h"
#include "dict/DataDictRecordBuffer.h"
#include "records/ByteOrder.h"
#include "search/FindForm.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A window command with fixed fields: a record number, a date range and a flag word.
class FieldsCommand : public BatchCommand {
public:
    FieldsCommand() : BatchCommand(kFields, kHostByteOrder) {}
    static constexpr int16_t kFields = 11;

    void* GetReadWriteInfo(uint16_t* length) override {
        *length = sizeof fields;
        return &fields;
    }
    void Swap() override {
        fields.record = ByteSwap(fields.record);
        fields.from = ByteSwap(fields.from);
        fields.to = ByteSwap(fields.to);
        fields.flags = ByteSwap(fields.flags);
    }
    bool CanExecute() override { return fields.record >= 0 && fields.from <= fields.to; }

    struct {
        int32_t record = 0;
        uint16_t from = 0;
        uint16_t to = 0;
        uint32_t flags = 0;
    } fields;
};

// A command whose data is one record of a layout: read into the stored block, then converted.
class LayoutCommand : public BatchCommand {
public:
    static constexpr int16_t kLayout = 12;
    explicit LayoutCommand(const DataDictLayout& layout)
        : BatchCommand(kLayout, kHostByteOrder), m_layout(layout), m_info(layout.wrapper()),
          m_record(layout.makeRecord()) {}
    ~LayoutCommand() override { m_layout.freeRecord(m_record); }

    void* GetReadWriteInfo(uint16_t* length) override {
        *length = DataDictRecordBuffer::kStoredBufferSize;
        return GetStoredBuf();
    }
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) override {
        DataDictRecordBuffer buffer(byteOrder(), m_record, *m_info);
        uint16_t room = 0;
        void* place = buffer.GetReadBuffer(&room);
        const uint16_t n = std::min(room, lengthRead);
        if (n > 0)
            std::memcpy(place, GetStoredBuf(), n);
        buffer.ReleaseAndFlipReadBufferPtr(order, n);
        setByteOrder(order);
        return true;
    }

private:
    const DataDictLayout& m_layout;
    std::unique_ptr<DataDictInfo> m_info;
    void* m_record;
};

const DataDictLayout* gLayout = nullptr;

class PlainHandler : public BatchHandler {
public:
    PlainHandler() : BatchHandler(10) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override {
        return std::make_unique<BatchCommand>(10, kHostByteOrder);
    }
};
class FieldsHandler : public BatchHandler {
public:
    FieldsHandler() : BatchHandler(FieldsCommand::kFields) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override { return std::make_unique<FieldsCommand>(); }
};
class LayoutHandler : public BatchHandler {
public:
    LayoutHandler() : BatchHandler(LayoutCommand::kLayout) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override {
        return std::make_unique<LayoutCommand>(*gLayout);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    static PlainHandler plain;
    static FieldsHandler fields;
    static LayoutHandler layout;
    search::FindInitMod();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    StoredBatchCommand stored;
    stored.kind = static_cast<int16_t>(in.u16());
    stored.dataVersion = static_cast<int16_t>(in.u16());
    const uint8_t order = in.byte();
    stored.byteOrder = order % 3 == 0 ? kByteOrderUnknown : order % 3 == 1 ? kByteOrderLittle : kByteOrderBig;
    const auto layouts = DataDictCatalogue();
    gLayout = &layouts[in.u16() % layouts.size()];
    const auto rest = in.rest();
    stored.data = QByteArray(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));

    std::unique_ptr<BatchCommand> command = BatchReplayCommand(stored);
    if (auto* find = dynamic_cast<search::FindBatchCommand*>(command.get())) {
        TCritEditType crit;
        bool searched = false;
        search::FindCritFromBuffer(crit, find->buffer(), stored.byteOrder, &searched);
    }
    if (command) {
        // A replayed command can be stored again, as the desktop does when it is saved.
        const StoredBatchCommand again = BatchStoreCommand(*command, kByteOrderBig);
        (void)again.data.size();
    }
    return 0;
}
