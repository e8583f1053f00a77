// Feeds arbitrary bytes to explode. The first byte picks the reader's block size, so that block ends
// fall anywhere in the stream. With the system's DCL decoder present, every stream of plain literals that
// decodes must decode to the same bytes there.

#include "core/base/Decompress.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef TF_HAVE_DYNAMITE
extern "C" {
#include <libdynamite.h>
}
#endif

namespace {

#ifdef TF_HAVE_DYNAMITE
struct OracleIo {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    std::vector<unsigned char> output;
};

size_t oracleRead(void* buffer, size_t size, void* cookie) {
    auto& io = *static_cast<OracleIo*>(cookie);
    const size_t n = std::min(size, io.size - io.pos);
    std::memcpy(buffer, io.data + io.pos, n);
    io.pos += n;
    return n;
}

size_t oracleWrite(void* buffer, size_t size, void* cookie) {
    auto& io = *static_cast<OracleIo*>(cookie);
    io.output.insert(io.output.end(), static_cast<unsigned char*>(buffer),
                     static_cast<unsigned char*>(buffer) + size);
    return size;
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t chunk = 1 + data[0] * 17u;
    ++data;
    --size;

    size_t pos = 0;
    std::vector<unsigned char> output;
    const int result = explode(
        [&](char* buffer, uint16_t* count) {
            if (*count != kExplodeInputBlock)
                __builtin_trap();
            const size_t n = std::min({chunk, size_t(*count), size - pos});
            std::memcpy(buffer, data + pos, n);
            pos += n;
            *count = static_cast<uint16_t>(n);
        },
        [&](char* buffer, uint16_t* count) {
            if (*count == 0 || *count > implode::kWindowSize)
                __builtin_trap();
            output.insert(output.end(), buffer, buffer + *count);
        });
    if (result != kBlastOK && result != kBlastInputEnded && result != kBlastBadLiteralCoding &&
        result != kBlastBadDictionarySize && result != kBlastDistanceTooFar)
        __builtin_trap();

#ifdef TF_HAVE_DYNAMITE
    // The system decoder reads plain literals only.
    if (result == kBlastOK && data[0] == 0) {
        OracleIo io{data, size, 0, {}};
        if (dynamite_explode(oracleRead, oracleWrite, &io) != DYNAMITE_SUCCESS || io.output != output)
            __builtin_trap();
    }
#endif
    return 0;
}
