// Feeds arbitrary bytes to the tagged multi-record buffer reader and every record of it to a record
// buffer: the serialized stream (each of its field reads in turn), a text, a plain block, or a catalogue
// layout through its dictionary. The first byte picks the byte order and whether the bytes are read in
// place (with or without its header) or copied in through the record-buffer protocol.

#include "FuzzSupport.h"

#include "dict/DataDictCatalogue.h"
#include "dict/DataDictRecordBuffer.h"
#include "dict/TagBuf.h"
#include "records/DBBuf.h"

#include <QString>

#include <cstring>
#include <memory>

namespace {

// Reads the stream field by field, starting the cycle of field types where `first` says.
void readFields(SerializedRecordBuffer& s, unsigned first) {
    for (unsigned step = 0; step < 64 && s.remaining() > 0; ++step) {
        switch ((first + step) % 16) {
        case 0: {
            char v;
            s >> v;
            break;
        }
        case 1: {
            int16_t v;
            s >> v;
            break;
        }
        case 2: {
            uint16_t v;
            s >> v;
            break;
        }
        case 3: {
            int32_t v;
            s >> v;
            break;
        }
        case 4: {
            uint32_t v;
            s >> v;
            break;
        }
        case 5: {
            float v;
            s >> v;
            break;
        }
        case 6: {
            BalType v;
            s >> v;
            break;
        }
        case 7: {
            DateType v;
            s >> v;
            break;
        }
        case 8: {
            GUID v;
            s >> v;
            break;
        }
        case 9: {
            QString v;
            s >> v;
            break;
        }
        case 10: {
            char small[8];
            s.ExtractString(small, sizeof small);
            break;
        }
        case 11: {
            char big[300];
            s.ExtractString(big, sizeof big);
            break;
        }
        case 12:
            (void)s.ExtractNSString();
            break;
        case 13: {
            uint8_t bytes[5];
            s.ExtractBytes(bytes, sizeof bytes);
            break;
        }
        case 14: {
            uint8_t block[12] = {};
            NoFlipRecordBuffer inner(block, sizeof block);
            s >> inner;
            break;
        }
        default: {
            char text[16] = {};
            StringRecordBuffer inner(text, sizeof text, kStringFlipToCRLF);
            s >> inner;
            break;
        }
        }
        s.resetStatus();
    }
}

void readRecord(UTagBufReader& reader, const UTag& tag, int32_t order) {
    switch (tag.tag % 6) {
    case 0:
        if (const uint8_t* data = reader.GetNextRecord())
            fuzz::touch({data, tag.dataSize});
        return;
    case 1: {
        SerializedRecordBuffer s(order, static_cast<uint16_t>(tag.version | 1));
        if (reader.GetNextRecord(&s))
            readFields(s, tag.version);
        return;
    }
    case 2: {
        std::vector<char> text(tag.version % 512 + 1, 'x');
        StringRecordBuffer s(text.data(), static_cast<uint16_t>(text.size()),
                             tag.version & 0x200 ? kStringFlipToCRLF : kStringFlipToLF);
        if (reader.GetNextRecord(&s) && std::memchr(text.data(), 0, text.size()) == nullptr)
            __builtin_trap(); // a text read back always ends inside its capacity
        return;
    }
    case 3: {
        std::vector<uint8_t> block(tag.version % 600);
        NoFlipRecordBuffer s(block.data(), static_cast<uint16_t>(block.size()));
        reader.GetNextRecord(&s);
        return;
    }
    default: {
        const auto layouts = DataDictCatalogue();
        const DataDictLayout& l = layouts[tag.version % layouts.size()];
        const std::unique_ptr<DataDictInfo> info = l.wrapper();
        if (tag.tag % 6 == 5 && !info->IsDynamic()) {
            DataDictRecordBuffer s(order, nullptr, *info);
            reader.GetNextRecord(&s);
            (void)s.valueMap().size();
            return;
        }
        void* record = l.makeRecord();
        {
            DataDictRecordBuffer s(order, record, *info);
            reader.GetNextRecord(&s);
        }
        l.freeRecord(record);
        return;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const int32_t order = mode & 1 ? kByteOrderBig : kByteOrderLittle;
    std::vector<uint8_t> bytes = in.restCopy();

    std::unique_ptr<UTagBufReader> reader;
    if (mode & 2) {
        // Copied in as a stored value is: as much as the reader has room for.
        reader = std::make_unique<UTagBufReader>(order);
        uint16_t room = 0;
        void* place = reader->GetReadBuffer(&room);
        const size_t n = std::min<size_t>(room, bytes.size());
        if (n > 0)
            std::memcpy(place, bytes.data(), n);
        reader->ReleaseAndFlipReadBufferPtr(order, static_cast<uint16_t>(n));
    } else {
        reader = std::make_unique<UTagBufReader>(bytes.data(), bytes.size(), order);
        // Records that travel without a buffer header.
        if (mode & 4)
            reader->SkipBufferHeader(static_cast<uint16_t>(std::min<size_t>(bytes.size(), 0xFFFF)));
    }
    UTag tag;
    for (int records = 0; records < 256 && reader->GetNextTag(tag); ++records)
        readRecord(*reader, tag, reader->byteOrder());
    return 0;
}
