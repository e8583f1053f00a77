/*
 * Writes big-endian bytes into growing vectors, so a test can describe resources as plain structs
 * and get the binary form a reader parses. A string list becomes the bytes of one resource, a set
 * of resources becomes a fork, and the fork can be wrapped in a companion file. Sizes and offsets
 * are cast to their field widths without a check, so inputs must stay small.
 */
#pragma once

// Builds classic resource forks and string lists in memory, to open as resource maps in tests.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace forkfixture {

struct Res {
    uint32_t type;
    int16_t id;
    // At most 255 bytes, as its length is stored in one byte.
    std::string name; // empty: none
    std::vector<uint8_t> bytes;
};

inline void be16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
inline void be32(std::vector<uint8_t>& v, uint32_t x) {
    be16(v, uint16_t(x >> 16));
    be16(v, uint16_t(x));
}
// Overwrites four bytes that must exist already; it does not grow the vector.
inline void put32(std::vector<uint8_t>& v, std::size_t at, uint32_t x) {
    v[at] = uint8_t(x >> 24), v[at + 1] = uint8_t(x >> 16), v[at + 2] = uint8_t(x >> 8),
    v[at + 3] = uint8_t(x);
}

// A 'QSTR' body: number, text, NUL, pad to even; 0xFFFF at the end.
inline std::vector<uint8_t> stringList(const std::vector<std::pair<int16_t, std::string>>& entries) {
    std::vector<uint8_t> v;
    for (const auto& [n, text] : entries) {
        // An entry numbered -1 would read as the end mark.
        be16(v, uint16_t(n));
        v.insert(v.end(), text.begin(), text.end());
        v.push_back(0);
        // Entries start at even offsets: "Hi" takes 2 + 2 + 1 = 5 bytes and gets a pad, "abc"
        // takes 6 and gets none.
        if (v.size() % 2)
            v.push_back(0);
    }
    be16(v, 0xFFFF);
    return v;
}

// A resource fork: header, data, map with one type list entry per resource (each type once).
inline std::vector<uint8_t> fork(const std::vector<Res>& resources) {
    std::vector<uint8_t> data, names;
    std::vector<uint32_t> dataOffsets;
    for (const Res& r : resources) {
        // Counted from the start of the data section and pointing at the length word, not at the
        // bytes after it.
        dataOffsets.push_back(uint32_t(data.size()));
        be32(data, uint32_t(r.bytes.size()));
        data.insert(data.end(), r.bytes.begin(), r.bytes.end());
    }
    // Group by type, keeping first-seen order.
    std::vector<uint32_t> types;
    for (const Res& r : resources)
        if (std::find(types.begin(), types.end(), r.type) == types.end())
            types.push_back(r.type);
    std::vector<uint8_t> typeList, refLists;
    // Counts are stored less one, so an empty resource list would wrap to 0xFFFF.
    be16(typeList, uint16_t(types.size() - 1));
    const std::size_t typeListSize = 2 + types.size() * 8;
    for (uint32_t t : types) {
        int count = 0;
        // Reference offsets count from the start of the type list, so its final size is needed
        // first. With two types it is 2 + 16 = 18: the first type's references start at 18 and, at
        // 12 bytes each, the second's at 30 if the first has one resource.
        const std::size_t refStart = typeListSize + refLists.size();
        for (std::size_t i = 0; i < resources.size(); ++i) {
            const Res& r = resources[i];
            if (r.type != t)
                continue;
            ++count;
            be16(refLists, uint16_t(r.id));
            if (r.name.empty()) {
                be16(refLists, 0xFFFF);
            } else {
                // Offset into the name list, where each name follows its length byte.
                be16(refLists, uint16_t(names.size()));
                names.push_back(uint8_t(r.name.size()));
                names.insert(names.end(), r.name.begin(), r.name.end());
            }
            // The attributes byte stays 0 only while the offset is below 0x1000000.
            be32(refLists, dataOffsets[i]); // attributes byte 0, then the 24-bit offset
            be32(refLists, 0);
        }
        be32(typeList, t);
        be16(typeList, uint16_t(count - 1));
        be16(typeList, uint16_t(refStart));
    }
    // Of the 28-byte map header only the two list offsets are filled in, both counted from the
    // start of the map; the rest stays zero.
    std::vector<uint8_t> map(28, 0);
    const uint16_t typeListOff = 28, nameListOff = uint16_t(28 + typeList.size() + refLists.size());
    map[24] = uint8_t(typeListOff >> 8), map[25] = uint8_t(typeListOff);
    map[26] = uint8_t(nameListOff >> 8), map[27] = uint8_t(nameListOff);
    map.insert(map.end(), typeList.begin(), typeList.end());
    map.insert(map.end(), refLists.begin(), refLists.end());
    map.insert(map.end(), names.begin(), names.end());

    std::vector<uint8_t> out(16, 0);
    const uint32_t dataOff = 16, mapOff = uint32_t(16 + data.size());
    put32(out, 0, dataOff);
    put32(out, 4, mapOff);
    put32(out, 8, uint32_t(data.size()));
    put32(out, 12, uint32_t(map.size()));
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), map.begin(), map.end());
    return out;
}

// An AppleDouble companion file holding the fork as entry 2.
inline std::vector<uint8_t> appleDouble(const std::vector<uint8_t>& forkBytes) {
    std::vector<uint8_t> v;
    be32(v, 0x00051607);
    be32(v, 0x00020000);
    v.resize(v.size() + 16, 0);
    be16(v, 1);
    be32(v, 2);
    // Here v holds 30 bytes, and this offset and the length add 8, so the fork starts at 38.
    be32(v, uint32_t(v.size() + 8));
    be32(v, uint32_t(forkBytes.size()));
    v.insert(v.end(), forkBytes.begin(), forkBytes.end());
    return v;
}

} // namespace forkfixture
