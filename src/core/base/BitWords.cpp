/*
 * Finds powers of two, edits bits in words, and builds a 32-bit code that describes the machine.
 * For the code, GetConfigCode gathers facts, reduces each to a small class number, packs the
 * classes into fixed bit fields and prints the value in dashed decimal. A fact that could not be
 * read stays empty or 0 and still has a defined class, so the chain needs no error path.
 */
#include "core/base/BitWords.h"

#include <QGuiApplication>
#include <QScreen>

#include <bit>
#include <cstdio>
#include <cstring>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>

int16_t PowerOfTwo(int16_t n) {
    if (n <= 1)
        return 1;
    int32_t p = 1;
    // The cap keeps the result inside int16_t: 5 gives 8, while 10000 stops at 8192.
    while (p < n && p < 8192)
        p <<= 1;
    return int16_t(p);
}

uint16_t SetWordBits(uint16_t* word, uint16_t mask, uint16_t value) {
    *word = uint16_t((*word & ~mask) | (value & mask));
    return *word;
}

uint16_t SetWordBit(uint16_t* word, uint16_t mask, bool on) {
    *word = on ? uint16_t(*word | mask) : uint16_t(*word & ~mask);
    return *word;
}

int16_t GetLongBitPos(uint32_t value) {
    return value == 0 ? 0 : int16_t(std::countr_zero(value) + 1);
}

// ---- Configuration code --------------------------------------------------------------------------------

namespace {

uint32_t systemClass(const std::optional<uint16_t>& version) {
    if (!version)
        return 0;
    if (*version >= 0x0700 && *version <= 0x07FF) {
        // The low byte picks the class: 0x0709 gives 1, 0x0710 gives 2, 0x0755 gives 3.
        const uint16_t low = *version & 0xFF;
        return low <= 9 ? 1 : low >= 0x32 ? 3 : 2;
    }
    return 7;
}

uint32_t processorClass(const std::optional<int32_t>& processor) {
    if (!processor)
        return 0;
    return *processor >= 1 && *processor <= 5 ? uint32_t(*processor) : 15;
}

uint32_t memoryClass(const std::optional<uint64_t>& bytes) {
    if (!bytes)
        return 0;
    constexpr uint64_t MiB = 1024 * 1024;
    return *bytes < 2 * MiB    ? 1
           : *bytes < 4 * MiB  ? 2
           : *bytes < 8 * MiB  ? 3
           : *bytes < 16 * MiB ? 4
           : *bytes < 32 * MiB ? 5
                               : 7;
}

uint32_t depthClass(int depth) {
    return depth <= 3 ? 1 : depth == 4 ? 2 : 3;
}

} // namespace

uint32_t ConfigCodeValue(const ConfigFacts& facts) {
    // A class must fit its field or it spills into the next one up: 3 bits at 29, 4 at 25, 3 at
    // 22, 7 at 15, then 2 each at 13, 11 and 8.
    uint32_t value = systemClass(facts.systemVersion) << 29;
    value |= processorClass(facts.processor) << 25;
    value |= memoryClass(facts.memoryBytes) << 22;
    value |= 91u << 15;
    if (facts.mainScreenDepth > 0)
        value |= depthClass(facts.mainScreenDepth) << 13;
    // Without a screen this field gets 1, while the main screen's field stays 0.
    value |= (facts.maxScreenDepth > 0 ? depthClass(facts.maxScreenDepth) : 1) << 11;
    const uint64_t mb = facts.startupVolumeBytes / (1024 * 1024);
    value |= uint32_t(mb < 21 ? 0 : mb < 81 ? 1 : mb < 151 ? 2 : 3) << 8;
    return value;
}

ConfigFacts CurrentConfigFacts() {
    ConfigFacts facts;
    facts.systemVersion = 0x1000; // not a classic system
    facts.processor = 0;          // not a classic processor class
    struct sysinfo info;
    if (::sysinfo(&info) == 0)
        facts.memoryBytes = uint64_t(info.totalram) * info.mem_unit;
    // Screens are asked for only under a QGuiApplication; otherwise both depths stay 0.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* main = QGuiApplication::primaryScreen())
            facts.mainScreenDepth = main->depth();
        for (const QScreen* screen : QGuiApplication::screens())
            facts.maxScreenDepth = std::max(facts.maxScreenDepth, screen->depth());
    }
    struct statvfs vfs;
    if (::statvfs("/", &vfs) == 0)
        facts.startupVolumeBytes = uint64_t(vfs.f_frsize) * vfs.f_blocks;
    return facts;
}

char* FormatConfigCode(uint32_t value, char* buffer, std::size_t size) {
    if (!buffer || size == 0)
        return buffer;
    std::memset(buffer, 0, size);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", value);
    std::size_t out = 0;
    for (const char* d = digits; *d && out + 1 < size; ++d) {
        // A dash goes in only with room for it, a digit and the NUL, so cut text never ends in a
        // dash.
        if ((out == 5 || out == 10 || out == 15) && out + 2 < size)
            buffer[out++] = '-';
        buffer[out++] = *d;
    }
    return buffer;
}

char* GetConfigCode(char* buffer) {
    // The whole size is cleared first, so the buffer must really hold 256 bytes.
    return FormatConfigCode(ConfigCodeValue(CurrentConfigFacts()), buffer, 256);
}
