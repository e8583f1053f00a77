#pragma once

// The growable byte string the payroll tax engine reads its table file through and picks numbers and
// texts out of. Bytes need not be text (a NUL is an ordinary byte); numbers in a block are unsigned and
// big-endian. A field may be named by one packed value, position x 256 + width (position 3, width 3 is
// 771). Reads outside the bytes in use give the fill byte; deleting never shrinks the buffer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QIODevice;

class ByteBlock {
public:
    // n bytes of the fill byte (empty for n of 0 or less).
    explicit ByteBlock(int32_t n = 0, uint8_t fill = 0);
    // The bytes of the text, without its NUL.
    ByteBlock(const char* text, uint8_t fill);

    // The contents become the text's bytes; an empty or null text leaves the block empty.
    void setz(const char* text);
    // Grows to n bytes of the fill byte after the old ones; nothing when n is not above the length.
    void setminlen(int32_t n);

    int32_t length() const { return len_; }
    int32_t capacity() const { return static_cast<int32_t>(buf_.size()); }
    uint8_t fill() const { return fill_; }
    const uint8_t* data() const { return buf_.data(); }
    int any() const { return len_ > 0 ? 1 : 0; }
    // The byte at i, or the fill byte outside the bytes in use.
    uint8_t c(int32_t i) const;
    // The big-endian number of width bytes at pos (1 to 3; 4 or more reads 4). 0 for a field that does
    // not lie wholly inside the block, and for width 0.
    uint32_t getnum(int32_t pos, int32_t width) const;
    uint32_t glong(int32_t packed) const { return getnum(packed / 256, packed % 256); }

    // The bytes from pos up to the first NUL or the end, cut to dstSize - 1, NUL-terminated in dst.
    void copy_text(char* dst, std::size_t dstSize, int32_t pos) const;
    // The same as a string of at most maxLen bytes.
    std::string text(int32_t pos, std::size_t maxLen) const;
    // min(length, max) bytes and a NUL into dst, which holds max + 1 bytes; empty for max below 0.
    void b2z(char* dst, int32_t max) const;
    // The decimal number written in the first 20 bytes (leading blanks and a sign allowed; it stops
    // at the first byte that is not a digit); 0 for an empty block.
    long b2l() const;
    int b2i() const;

    void upper();
    void delp(int32_t pos);
    void delc(uint8_t b);
    void delcc(const char* set);

    // Fills positions first..last from the open device, starting at offset of it. The range is cut to
    // the device's whole length; positions the device has no bytes for get 0, and bytes outside the
    // range keep their values. 0 on success; 1 an empty device, 2 first below 0, 3 last below first,
    // 4 and 5 a position that cannot be set (the end, the offset).
    int read(int32_t first, int32_t last, QIODevice& fork, int64_t offset);

private:
    void grow(int32_t n);

    int32_t len_ = 0;
    std::vector<uint8_t> buf_; // its size is the capacity
    uint8_t fill_ = 0;
};
