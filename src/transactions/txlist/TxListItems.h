#pragma once

// The elements of a transaction list, kept in chunks of about 16 KB so that placing or taking one
// moves at most a chunk's bytes instead of every later element. In a register the element's amount is
// its running balance: a shift of the later balances is made at once in the changed chunk and kept
// pending on the chunks after it, which make it, in the order given, when one of their elements is
// next reached. The results are the ones the shifts would give made one by one, byte for byte.
//
// Main thread only. Element pointers stay valid until the next insert, erase, clear or reorder.

#include "core/values/BalType.h"

#include <cstdint>
#include <vector>

// An amount as an element holds it: the flag word, then the magnitude, in memory order.
BalType TxReadBal(const uint8_t* at);
void TxWriteBal(uint8_t* at, BalType b);

class TxListItems {
public:
    TxListItems() = default;

    // Empties the store and sets the element size.
    void reset(uint16_t itemSize);
    void clear();
    uint16_t itemSize() const { return itemSize_; }
    uint32_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Elements a chunk holds at most.
    uint32_t chunkItems() const { return chunkItems_; }
    size_t chunkCount() const { return chunks_.size(); }

    // The element, its balance brought up to date; nullptr past the end.
    uint8_t* at(uint32_t index) const;
    // The element as it lies, its balance possibly behind: for comparisons that never read the amount.
    const uint8_t* peek(uint32_t index) const;
    // The element after `element`; nullptr at the end or for bytes that are not an element here.
    uint8_t* next(const uint8_t* element) const;

    // A new element of zeros at index (at most count()); nullptr when memory ran out (nothing changed).
    uint8_t* insert(uint32_t index);
    void erase(uint32_t index);
    // Puts the elements in the order given: order[i] is the index of the element that becomes the i-th.
    // False when memory ran out (nothing changed).
    bool reorder(const std::vector<uint32_t>& order);

    // Adds `amount` to (or subtracts it from) the running balance, bytes 4-9, of every element from
    // `from` on.
    void shiftBalances(uint32_t from, BalType amount, bool subtract);

private:
    struct Shift {
        BalType amount;
        bool subtract = false;
    };
    struct Chunk {
        std::vector<uint8_t> bytes; // count x itemSize, room for chunkItems
        std::vector<Shift> pending;
    };

    uint32_t chunkOf(uint32_t index) const;
    uint32_t itemsIn(const Chunk& c) const { return uint32_t(c.bytes.size() / itemSize_); }
    void settle(Chunk& c) const;
    void renumberFrom(uint32_t chunk);
    static bool newChunk(Chunk& c, size_t room);

    uint16_t itemSize_ = 0;
    uint32_t chunkItems_ = 1;
    uint32_t count_ = 0;
    // Settling rewrites bytes a const reader is handed.
    mutable std::vector<Chunk> chunks_;
    // The index of each chunk's first element.
    std::vector<uint32_t> starts_;
    mutable uint32_t lastChunk_ = 0;
};

// Adds `amount` to (or subtracts it from) the running balances of `count` elements of `itemSize`
// bytes, as BalAdd and BalSubtract give them.
void TxShiftRunningBalances(uint8_t* items, size_t itemSize, uint32_t count, BalType amount, bool subtract);
