// Feeds arbitrary bytes to the form-template block reader. Whatever it accepts must keep its counts
// within the block and every label text it points at must end inside it.

#include "printing/layouts/TemplateBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<TemplateBlock> block = ReadTemplateBlock(data, size);
    if (!block)
        return 0;
    if (block->fields.size() * kCFFieldSize > size)
        __builtin_trap();
    const auto check = [&](const CF_FIELD& f) {
        if (f.kind == kCFLabel && f.labelOffset != 0xFFFF &&
            (f.labelOffset >= size || !std::memchr(data + f.labelOffset, 0, size - f.labelOffset)))
            __builtin_trap();
    };
    for (const CF_FIELD& f : block->fields)
        check(f);
    for (const TemplateBlock::Table& t : block->tables)
        for (const auto& [heading, cell] : t.columns) {
            check(heading);
            check(cell);
        }
    return 0;
}
