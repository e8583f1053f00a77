#pragma once

// Small pieces of the core: bits inside 16- and 32-bit words, two thin vector wrappers, the configuration
// code that the support window shows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// 1 for n of 1 or less; otherwise the smallest power of two not below n, at most 8192.
int16_t PowerOfTwo(int16_t n);
// The word's mask bits take the value's bits; answers the new word.
uint16_t SetWordBits(uint16_t* word, uint16_t mask, uint16_t value);
// Sets (on) or clears the mask bits; answers the new word.
uint16_t SetWordBit(uint16_t* word, uint16_t mask, bool on);
// 0 for 0, otherwise the 1-based position of the lowest set bit.
int16_t GetLongBitPos(uint32_t value);

// A vector of shared objects; empty slots may be left by resize and are taken out by compact.
template <class T>
class VectorGlueBase {
public:
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }
    void resize(std::size_t n) { items_.resize(n); }
    void compact() { std::erase(items_, nullptr); }
    void push_back(std::shared_ptr<T> item) { items_.push_back(std::move(item)); }
    std::shared_ptr<T>& operator[](std::size_t i) { return items_.at(i); }
    const std::shared_ptr<T>& operator[](std::size_t i) const { return items_.at(i); }

private:
    std::vector<std::shared_ptr<T>> items_;
};

// A vector of objects with room made for `capacity` of them (256 for 0); resize and compact do nothing.
template <class T>
class VectorGlueBaseNSObject {
public:
    explicit VectorGlueBaseNSObject(std::size_t capacity = 0) { items_.reserve(capacity ? capacity : 256); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }
    void resize(std::size_t) {}
    void compact() {}
    void push_back(T item) { items_.push_back(std::move(item)); }
    T& operator[](std::size_t i) { return items_.at(i); }
    const T& operator[](std::size_t i) const { return items_.at(i); }
    std::size_t capacity() const { return items_.capacity(); }

private:
    std::vector<T> items_;
};

// The machine facts behind the configuration code; an empty fact was not answered.
struct ConfigFacts {
    std::optional<uint16_t> systemVersion; // a classic version word (0x0700-0x07FF) or anything else
    std::optional<int32_t> processor;      // a classic processor class 1-5, or anything else
    std::optional<uint64_t> memoryBytes;
    int mainScreenDepth = 0; // bits per pixel of the main screen; 0: no screen
    int maxScreenDepth = 0;  // the deepest screen; 0: no screen
    uint64_t startupVolumeBytes = 0;
};
// The facts of this machine. There is no classic system version or processor class here, so both are
// answered with a value outside their classic ranges (their "other" buckets).
ConfigFacts CurrentConfigFacts();
uint32_t ConfigCodeValue(const ConfigFacts& facts);
// The value in decimal with a dash before the 6th and the 10th digit ("37580-9638-4"), into a buffer of at
// least 16 bytes; answers the buffer.
char* FormatConfigCode(uint32_t value, char* buffer, std::size_t size);
// The code of this machine into a 256-byte buffer.
char* GetConfigCode(char* buffer);
