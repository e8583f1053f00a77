#pragma once

// A fixed-size set of bits numbered from 0, stored the way records hold it: bit n is in byte n / 8 at the
// bit of value 1 << (n % 8). The block always has size / 8 + 1 bytes, so even a set of 0 bits has one byte;
// bits past `size` in the last byte are spare bits.

#include <cstddef>
#include <cstdint>
#include <vector>

class TFBitMap {
public:
    // A set without a block (size 0): every operation on it does nothing.
    TFBitMap() = default;
    explicit TFBitMap(int32_t numberOfBits) { Resize(numberOfBits); }

    static TFBitMap tfBitMapWithNumberOfBits(int32_t n) { return TFBitMap(n); }
    static TFBitMap tfBitMapWithTFBitMap(const TFBitMap& other) { return TFBitMap(other); }

    const std::vector<uint8_t>& elements() const { return elements_; }
    void setElements(std::vector<uint8_t> bytes) { elements_ = std::move(bytes); }
    int32_t size() const { return size_; }
    uint8_t* bitfield() { return elements_.data(); }
    const uint8_t* bitfield() const { return elements_.data(); }
    // Bytes in the block.
    std::size_t byteCount() const { return elements_.size(); }

    // Sets the block to n / 8 + 1 bytes (new bytes zero) and the size to n. A negative n counts as 0.
    void Resize(int32_t n);

    // False out of range and for a set without a block.
    bool GetBit(int32_t n) const;
    // Out of range: internal error 272 (SetBit) or 273 (ClearBit), nothing changed.
    void SetBit(int32_t n);
    void ClearBit(int32_t n);

    // Every byte of the block, spare bits included, becomes 0xFF or 0.
    void Set();
    void Clear();
    // Flips the bits of the block from the start (see the byte count in the source: the last byte of a
    // set whose size is 8 more than a multiple of 16 holds only spare bits and is left alone).
    void Invert();
    // This becomes this AND other over the same bytes as Invert; answers true when any bit is left set.
    bool And(const TFBitMap& other);
    // Clears every bit that is set in the other.
    void ClearIntersect(const TFBitMap& other);
    // Set bits among 0..size-1.
    int32_t CountBits() const;
    // -1 or 1 when this has fewer or more bits; with equal sizes 0 when either block is empty, otherwise the
    // byte-wise comparison of the blocks.
    int16_t Compare(const TFBitMap& other) const;

    // Copy the block from or to a byte array of `count` bytes (at most the block's length is copied).
    void FromCharArray(const uint8_t* bytes, std::size_t count);
    void ToCharArray(uint8_t* bytes, std::size_t count) const;

    bool operator==(const TFBitMap&) const = default;

private:
    // Bytes that Invert, And and ClearIntersect work on.
    std::size_t wordBytes() const;

    std::vector<uint8_t> elements_;
    int32_t size_ = 0;
};
