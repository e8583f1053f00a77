#include "core/base/BitSet.h"

#include "core/base/ErrorHandler.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
constexpr int16_t kSetBitOutOfRange = 272;
constexpr int16_t kClearBitOutOfRange = 273;
} // namespace

void TFBitMap::Resize(int32_t n) {
    n = std::max<int32_t>(n, 0);
    elements_.resize(std::size_t(n) / 8 + 1, 0);
    size_ = n;
}

bool TFBitMap::GetBit(int32_t n) const {
    if (n < 0 || n >= size_ || std::size_t(n / 8) >= elements_.size())
        return false;
    return elements_[std::size_t(n / 8)] & (1u << (n % 8));
}

void TFBitMap::SetBit(int32_t n) {
    if (n < 0 || n >= size_ || std::size_t(n / 8) >= elements_.size()) {
        TF_ERROR(kSetBitOutOfRange, n, 1);
        return;
    }
    elements_[std::size_t(n / 8)] |= uint8_t(1u << (n % 8));
}

void TFBitMap::ClearBit(int32_t n) {
    if (n < 0 || n >= size_ || std::size_t(n / 8) >= elements_.size()) {
        TF_ERROR(kClearBitOutOfRange, n, 1);
        return;
    }
    elements_[std::size_t(n / 8)] &= uint8_t(~(1u << (n % 8)));
}

void TFBitMap::Set() {
    std::fill(elements_.begin(), elements_.end(), uint8_t(0xFF));
}

void TFBitMap::Clear() {
    std::fill(elements_.begin(), elements_.end(), uint8_t(0));
}

// The word steps over `size` bits (32-bit words while 32 or more remain, 16-bit words while more than 15
// remain, then one byte when 8 or fewer remain, else one 16-bit word) reach every byte of the block except
// when size % 16 == 8: then the last byte, which holds only spare bits, is not reached. Stored sets carry
// their spare bits, so the same bytes are touched here.
std::size_t TFBitMap::wordBytes() const {
    std::size_t bytes = std::size_t(size_) / 8 + 1;
    if (size_ % 16 == 8)
        --bytes;
    return std::min(bytes, elements_.size());
}

void TFBitMap::Invert() {
    const std::size_t n = wordBytes();
    for (std::size_t i = 0; i < n; ++i)
        elements_[i] = uint8_t(~elements_[i]);
}

bool TFBitMap::And(const TFBitMap& other) {
    const std::size_t n = std::min(wordBytes(), other.elements_.size());
    uint8_t any = 0;
    for (std::size_t i = 0; i < n; ++i) {
        elements_[i] &= other.elements_[i];
        any |= elements_[i];
    }
    return any != 0;
}

void TFBitMap::ClearIntersect(const TFBitMap& other) {
    // AND with an inverted copy of the other: the other's bytes past its word bytes stay as they are.
    TFBitMap inverted(other);
    inverted.Invert();
    And(inverted);
}

int32_t TFBitMap::CountBits() const {
    int32_t count = 0;
    int32_t remaining = size_;
    for (std::size_t i = 0; i < elements_.size() && remaining > 0; ++i) {
        uint8_t byte = elements_[i];
        if (remaining < 8)
            byte &= uint8_t((1u << remaining) - 1);
        count += std::popcount(byte);
        remaining -= 8;
    }
    return count;
}

int16_t TFBitMap::Compare(const TFBitMap& other) const {
    if (size_ != other.size_)
        return size_ < other.size_ ? -1 : 1;
    if (elements_.empty() || other.elements_.empty())
        return 0;
    const std::size_t n = std::min(elements_.size(), other.elements_.size());
    const int c = std::memcmp(elements_.data(), other.elements_.data(), n);
    if (c)
        return c < 0 ? -1 : 1;
    if (elements_.size() != other.elements_.size())
        return elements_.size() < other.elements_.size() ? -1 : 1;
    return 0;
}

void TFBitMap::FromCharArray(const uint8_t* bytes, std::size_t count) {
    const std::size_t n = std::min(count, elements_.size());
    if (bytes && n)
        std::memcpy(elements_.data(), bytes, n);
}

void TFBitMap::ToCharArray(uint8_t* bytes, std::size_t count) const {
    const std::size_t n = std::min(count, elements_.size());
    if (bytes && n)
        std::memcpy(bytes, elements_.data(), n);
}
