#pragma once

// Shared set-up of the fuzz targets that link tfcore, and a cursor over the fuzzer's bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace fuzz {

// Makes the application object once, keeps tests' folders away from the user's, and turns an internal
// error that would end the program into a crash the fuzzer reports: bytes from a file must never end it.
void InitialiseOnce();

// A fresh folder of this process for files a target writes.
const char* ScratchFolder();

// Takes values off the front of the input; past the end every value is 0.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t u16() {
        const uint16_t lo = byte();
        return uint16_t(lo | (byte() << 8));
    }
    // The next n bytes (fewer at the end).
    std::span<const uint8_t> take(size_t n) {
        n = std::min(n, size_ - pos_);
        std::span<const uint8_t> out(data_ + pos_, n);
        pos_ += n;
        return out;
    }
    std::span<const uint8_t> rest() { return take(size_ - pos_); }
    std::vector<uint8_t> restCopy() {
        const auto r = rest();
        return std::vector<uint8_t>(r.begin(), r.end());
    }
    size_t remaining() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Reads every byte of the span so that the sanitizer checks that it lies in memory the reader owns.
inline unsigned touch(std::span<const uint8_t> bytes) {
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    return sum;
}

} // namespace fuzz
