// Feeds arbitrary bytes to the readers of the W-2 lists (the tracking types and the box list), which a
// legacy company file's resources may supply; the first byte picks the reader. A list read whole keeps
// every limit its reader promises.

#include "FuzzSupport.h"

#include "payroll/items/W2TrackTypes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const bool types = (in.byte() & 1) == 0;
    const auto rest = in.rest();
    if (types) {
        const auto read = ParseW2TrackTypes(rest);
        if (!read)
            return 0;
        for (const W2TrackType& t : *read)
            if (t.letter.size() > 1 || t.boxKeys.size() > 10 || t.boxKeys.size() * 2 > rest.size())
                __builtin_trap();
        return 0;
    }
    const auto read = ParseW2BoxList(rest);
    if (read && read->size() * 4 + 2 > rest.size())
        __builtin_trap();
    return 0;
}
