/*
 * Provides a set of record numbers that keeps insertion order, and a cache that packs texts end to
 * end in one growing block. TFSet holds its numbers twice, in elements_ for order and in members_
 * for lookup, and changes both together. UStringCache names a text by its byte offset; growing may
 * move the block, so offsets survive an Add but pointers from Get may not.
 */
#include "core/base/RecNumSet.h"

#include <algorithm>
#include <cstring>
#include <exception>

// ---- TFSet ----------------------------------------------------------------------------------------------

void TFSet::setElements(std::vector<int32_t> numbers) {
    // Duplicates keep their first place: 5, 3, 5 becomes 5, 3.
    clear();
    elements_.reserve(numbers.size());
    for (int32_t n : numbers)
        addElement(n);
}

void TFSet::clear() {
    elements_.clear();
    members_.clear();
}

int32_t TFSet::elementAtIndex(int16_t index) const {
    if (index < 0 || std::size_t(index) >= elements_.size())
        return -1;
    return elements_[std::size_t(index)];
}

void TFSet::addElement(int32_t recNum) {
    if (members_.insert(recNum).second)
        elements_.push_back(recNum);
}

// Lookup in members_ comes first, so the search through elements_ runs only for a number that is
// there.
void TFSet::removeElement(int32_t recNum) {
    if (members_.erase(recNum))
        elements_.erase(std::find(elements_.begin(), elements_.end(), recNum));
}

// No other set gives nullopt, while a difference with nothing left gives an empty set.
std::optional<TFSet> TFSet::subtract(const TFSet* other) const {
    if (!other)
        return std::nullopt;
    TFSet rest;
    for (int32_t n : elements_)
        if (!other->contains(n))
            rest.addElement(n);
    return rest;
}

// ---- UStringCache ---------------------------------------------------------------------------------------

UStringCache::UStringCache(uint16_t growthStep) : growthStep_(growthStep) {
    if (growthStep)
        AllocCache(growthStep);
}

bool UStringCache::AllocCache(uint16_t n) {
    // Rounds up to an even size, 5 to 6, and widens first so that 65535 becomes 65536 instead of
    // wrapping to 0.
    const uint32_t size = (uint32_t(n) + 1) & ~1u;
    try {
        block_ = TH_allocCollectable<char>(size, kTFAllocPlainData);
    } catch (const std::exception&) {
        return false;
    }
    capacity_ = size;
    growthStep_ = size;
    used_ = 0;
    count_ = 0;
    return true;
}

bool UStringCache::Alloc(uint16_t n) {
    return block_ ? false : AllocCache(n);
}

bool UStringCache::Grow(uint32_t n) {
    const uint64_t needed = uint64_t(used_) + n + 1;
    if (capacity_ >= needed)
        return true;
    // A step of 0 forbids growth and would also divide by zero in the modulo below.
    if (!growthStep_)
        return false;
    const uint64_t shortfall = needed - capacity_;
    // Never less than needed: with capacity and step 100, 90 bytes used and 30 to add, needed is
    // 121, the shortfall 21 and the new capacity 142.
    const uint64_t newCapacity = capacity_ + shortfall + shortfall % growthStep_;
    if (newCapacity > UINT32_MAX)
        return false;
    try {
        TH_realloc(block_, std::size_t(newCapacity), kTFAllocPlainData);
    } catch (const std::exception&) {
        return false; // the block and the counts are as they were
    }
    capacity_ = uint32_t(newCapacity);
    return true;
}

int32_t UStringCache::Add(const char* text) {
    if (!text)
        return -1;
    // The NUL is stored too, so Get returns a terminated text; the limit keeps the + 1 from
    // wrapping.
    return Add(text, uint32_t(std::min<std::size_t>(std::strlen(text), UINT32_MAX - 1)) + 1);
}

int32_t UStringCache::Add(const void* bytes, uint32_t n) {
    // Offsets are handed out as int32_t, hence the INT32_MAX limit. Grow comes last, so refused
    // input leaves the block alone.
    if (!n || !bytes || !block_ || uint64_t(used_) + n > INT32_MAX || !Grow(n))
        return -1;
    // In an empty cache, adding "ab" and then "c" gives 0 and 3.
    const int32_t number = int32_t(used_);
    std::memcpy(block_.get() + used_, bytes, n);
    used_ += n;
    ++count_;
    return number;
}

const char* UStringCache::Get(int32_t number) const {
    if (!block_ || number < 0 || uint32_t(number) >= used_)
        return nullptr;
    return block_.get() + number;
}

void UStringCache::Copy(char* destination, uint16_t maximum, int32_t number) const {
    if (!destination || !maximum)
        return;
    destination[0] = '\0';
    const char* s = Get(number);
    if (!s)
        return;
    // Never past the destination nor past the bytes used, and always terminated.
    const std::size_t n = strnlen(s, std::min<std::size_t>(maximum - 1u, used_ - uint32_t(number)));
    std::memcpy(destination, s, n);
    destination[n] = '\0';
}

// All or nothing: a destination smaller than the used bytes gets only an empty string.
void UStringCache::CopyBuffer(char* destination, uint32_t size) const {
    if (!destination || !size)
        return;
    destination[0] = '\0';
    if (block_ && size >= used_ && used_)
        std::memcpy(destination, block_.get(), used_);
}

// Keeps the block and its capacity for new texts; earlier numbers become invalid.
void UStringCache::Zap() {
    used_ = 0;
    count_ = 0;
}

// Gives up the block and the growth step as well, so Add fails until Alloc is called again.
void UStringCache::Free() {
    capacity_ = used_ = count_ = 0;
    growthStep_ = 0;
    block_.reset();
}
