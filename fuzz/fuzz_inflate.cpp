// Feeds arbitrary bytes to decompressUsingZLIB. The first byte picks the reader's block size, so that
// block ends fall anywhere in the stream.

#include "core/base/Decompress.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t chunk = 1 + data[0] * 9u;
    ++data;
    --size;

    size_t pos = 0;
    const int result = decompressUsingZLIB(
        [&](char* buffer, uint16_t* count) {
            if (*count != kZLIBBlock)
                __builtin_trap();
            const size_t n = std::min({chunk, size_t(*count), size - pos});
            std::memcpy(buffer, data + pos, n);
            pos += n;
            *count = static_cast<uint16_t>(n);
        },
        [&](char* buffer, uint16_t* count) {
            if (*count == 0 || *count > kZLIBBlock)
                __builtin_trap();
            volatile char touch = buffer[0] ^ buffer[*count - 1];
            (void)touch;
        });
    if (result != 0 && result != -1)
        __builtin_trap();
    return 0;
}
