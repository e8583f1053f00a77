#pragma once

// Two small containers of the core.
//
// TFSet: record numbers in the order they were added, each at most once (list criteria, the items of a
// purchase order, the records met during a check). Membership is hashed, so adding many numbers stays
// linear.
//
// UStringCache: many short C strings packed one after another into one growable block, each named by its
// byte offset (the first string added is 0), so that a table of titles costs one allocation.

#include "core/base/Memory.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

class TFSet {
public:
    TFSet() = default;

    static TFSet tfset() { return TFSet(); }
    // A copy; an empty set for none.
    static TFSet tfsetWithTFSet(const TFSet* other) { return other ? TFSet(*other) : TFSet(); }

    const std::vector<int32_t>& elements() const { return elements_; }
    // Takes the numbers in their order; a number given twice is kept once, at its first place.
    void setElements(std::vector<int32_t> numbers);

    int32_t count() const { return int32_t(elements_.size()); }
    bool isEmpty() const { return elements_.empty(); }
    void clear();
    bool contains(int32_t recNum) const { return members_.count(recNum) != 0; }
    // The element at the index; -1 when the index is negative or not below the count.
    int32_t elementAtIndex(int16_t index) const;
    // Appends the number unless it is already there.
    void addElement(int32_t recNum);
    // Removes the number when present; the others keep their order.
    void removeElement(int32_t recNum);
    // The numbers of this set that are not in the other, in this set's order; none when other is none.
    std::optional<TFSet> subtract(const TFSet* other) const;

    bool operator==(const TFSet& other) const { return elements_ == other.elements_; }

private:
    std::vector<int32_t> elements_;
    std::unordered_set<int32_t> members_;
};

class UStringCache {
public:
    // An empty cache growing by `growthStep` bytes; a non-zero step allocates that much at once.
    explicit UStringCache(uint16_t growthStep = 0);

    // Allocates n bytes (rounded up to even); capacity and growth step become that size, used and count 0.
    bool AllocCache(uint16_t n);
    // False when a block exists; otherwise AllocCache(n).
    bool Alloc(uint16_t n);

    // Adds the string with its NUL; answers its number, -1 on failure.
    int32_t Add(const char* text);
    // Adds n bytes; -1 when n is 0, the bytes are null, there is no block or the block cannot grow.
    int32_t Add(const void* bytes, uint32_t n);

    // The string at the offset, or null when the offset is not below the bytes used.
    const char* Get(int32_t number) const;
    const char* GetData(int32_t number) const { return Get(number); }
    // The address without any check.
    const char* _GetData(int32_t number) const { return block_.get() + number; }

    // Writes the string at the offset into a destination of `maximum` bytes, cut and always terminated; an
    // empty string when the offset is not below the bytes used.
    void Copy(char* destination, uint16_t maximum, int32_t number) const;
    // Writes an empty string, then the bytes used when they fit in `size` bytes.
    void CopyBuffer(char* destination, uint32_t size) const;

    uint32_t GetBufSize() const { return used_; }
    uint32_t GetElementCount() const { return count_; }
    uint32_t GetStringCount() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    uint32_t growthStep() const { return growthStep_; }
    bool Allocated() const { return block_ != nullptr; }

    // Forgets the strings and keeps the block.
    void Zap();
    // Forgets the strings and lets the block go.
    void Free();
    void FreeCache() { Free(); }

private:
    bool Grow(uint32_t n);

    uint32_t capacity_ = 0;
    uint32_t used_ = 0;
    uint32_t count_ = 0;
    uint32_t growthStep_ = 0;
    TFBlock<char> block_;
};
