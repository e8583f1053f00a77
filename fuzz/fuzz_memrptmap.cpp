// Feeds arbitrary bytes to the translation of the other edition's memorized reports: the first byte picks
// the byte order, whether the bytes are a report's tagged records or its time-and-jobs settings, and
// whether fonts are scaled. Whatever comes out must lie within the bytes the translation made.

#include "FuzzSupport.h"

#include "convert/conversion/MemReportMapper.h"
#include "records/ByteOrder.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t pick = in.byte();
    const int order = (pick & 1) ? kByteOrderBig : kByteOrderLittle;
    const auto rest = in.rest();
    const QByteArray bytes(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));
    if (pick & 2) {
        QByteArray copy = bytes;
        // In place or not at all: the length never changes.
        if (convert::ConvertTEJMemRptBuf(copy, order) && copy.size() != bytes.size())
            __builtin_trap();
        return 0;
    }
    const convert::MemRptTranslation t = convert::ConvertMemRptBuf(bytes, order, (pick & 4) != 0);
    if (t.records.size() > convert::kMemRptMaxBody)
        __builtin_trap();
    fuzz::touch({reinterpret_cast<const uint8_t*>(t.records.constData()), size_t(t.records.size())});
    return 0;
}
