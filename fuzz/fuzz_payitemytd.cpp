// Feeds arbitrary bytes to the reader of the employees' year-to-date list blocks, in the byte order the
// first byte picks; whatever it reads must be written back (always least significant byte first) and
// read again the same.

#include "FuzzSupport.h"

#include "payroll/items/PayItemYTD.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const int32_t order = (in.byte() & 1) ? 1 : 2;
    const auto rest = in.rest();
    const QByteArray bytes(reinterpret_cast<const char*>(rest.data()), static_cast<qsizetype>(rest.size()));
    const auto list = DecodePayItemYTDBlock(bytes, order);
    if (!list) {
        return 0;
    }
    if (list->items.size() != list->header.numElements || list->items.size() > 255) {
        __builtin_trap();
    }
    const QByteArray written = EncodePayItemYTDBlock(*list);
    const auto again = DecodePayItemYTDBlock(written, 1);
    if (!again || again->items.size() != list->items.size() || again->header.recId != list->header.recId ||
        again->header.empRec != list->header.empRec || again->header.bits != list->header.bits) {
        __builtin_trap();
    }
    for (size_t k = 0; k < list->items.size(); ++k) {
        const PayItemYTD& a = list->items[k];
        const PayItemYTD& b = again->items[k];
        if (a.payItem != b.payItem || a.unused != b.unused || a.amount.FlagWord() != b.amount.FlagWord() ||
            a.amount.Magnitude() != b.amount.Magnitude() || a.wageBase.FlagWord() != b.wageBase.FlagWord() ||
            a.wageBase.Magnitude() != b.wageBase.Magnitude()) {
            __builtin_trap();
        }
    }
    return 0;
}
