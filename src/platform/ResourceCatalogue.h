#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// One compiled resource: its four-character type code, id, name and packed bytes.
struct ResourceRef {
    uint32_t type;
    int16_t id;
    std::string_view name;
    std::span<const unsigned char> bytes;
};

// The program's resources, compiled from resources/ at build time and kept in the library's read-only data.
// Entries are sorted by type, then id.
class ResourceCatalogue {
public:
    static constexpr uint32_t fourCC(const char (&code)[5]) {
        return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
               (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
    }

    // The resource of this type and id, or nullptr.
    static const ResourceRef* find(uint32_t type, int16_t id);
    // Every resource, in (type, id) order.
    static std::span<const ResourceRef> all();
};
