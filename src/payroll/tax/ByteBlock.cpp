/*
 * Holds a growable run of bytes and picks numbers and text out of it. Methods that lengthen the
 * contents reach grow for room before they write, then move len_; the deleting ones slide later
 * bytes down and lower len_, so stale bytes can lie between len_ and the buffer's end. Readers
 * therefore bound themselves by len_, not by the buffer's size. Number parsing runs from b2i
 * through b2l to b2z.
 */
#include "payroll/tax/ByteBlock.h"

#include "core/base/ErrorHandler.h"

#include <QIODevice>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int16_t kErrNoRoom = 15204;

} // namespace

ByteBlock::ByteBlock(int32_t n, uint8_t fill) : fill_(fill) {
    setminlen(n);
}

ByteBlock::ByteBlock(const char* text, uint8_t fill) : fill_(fill) {
    setz(text);
}

// The blocks are small (a law's data or steps at most), so running out of memory is an internal error.
void ByteBlock::grow(int32_t n) {
    if (n <= capacity()) {
        return;
    }
    try {
        buf_.resize(static_cast<std::size_t>(n), fill_);
    } catch (const std::bad_alloc&) {
        TF_ERROR(kErrNoRoom, n, 0);
    }
}

void ByteBlock::setz(const char* text) {
    const std::size_t n = text ? std::strlen(text) : 0;
    if (n > static_cast<std::size_t>(INT32_MAX)) {
        TF_ERROR(kErrNoRoom, 0, 0);
        return;
    }
    grow(static_cast<int32_t>(n));
    std::copy_n(reinterpret_cast<const uint8_t*>(text), n, buf_.begin());
    len_ = static_cast<int32_t>(n);
}

void ByteBlock::setminlen(int32_t n) {
    if (n <= 0 || len_ >= n) {
        return;
    }
    grow(n);
    // The refill starts at len_ even when there was already room: after ABCD is replaced by A,
    // growing to 3 must give A and two fill bytes, not the old B and C.
    std::fill(buf_.begin() + len_, buf_.begin() + n, fill_);
    len_ = n;
}

uint8_t ByteBlock::c(int32_t i) const {
    return i >= 0 && i < len_ ? buf_[static_cast<std::size_t>(i)] : fill_;
}

uint32_t ByteBlock::getnum(int32_t pos, int32_t width) const {
    // Width 5 is refused in a 4-byte block, as the whole width is compared with the length before
    // it is cut to 4.
    if (pos < 0 || len_ == 0 || width <= 0 || pos >= len_ || len_ < width) {
        return 0;
    }
    width = std::min(width, 4);
    if (static_cast<int64_t>(pos) + width > len_) {
        return 0; // a field running past the end
    }
    uint32_t v = 0;
    for (int32_t k = 0; k < width; ++k) {
        // Bytes 1, 2, 3 give 1 x 65536 + 2 x 256 + 3 = 66051.
        v = (v << 8) | buf_[static_cast<std::size_t>(pos + k)];
    }
    return v;
}

void ByteBlock::copy_text(char* dst, std::size_t dstSize, int32_t pos) const {
    // With no room even for the NUL, dstSize - 1 would wrap to a huge limit.
    if (dstSize == 0) {
        return;
    }
    const std::string t = text(pos, dstSize - 1);
    std::memcpy(dst, t.c_str(), t.size() + 1);
}

std::string ByteBlock::text(int32_t pos, std::size_t maxLen) const {
    std::string out;
    for (int32_t i = std::max(pos, 0); i < len_ && out.size() < maxLen; ++i) {
        const uint8_t b = buf_[static_cast<std::size_t>(i)];
        if (b == 0) {
            break;
        }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

void ByteBlock::b2z(char* dst, int32_t max) const {
    if (max < 0) {
        return;
    }
    const int32_t n = std::min(len_, max);
    std::copy_n(buf_.data(), n, reinterpret_cast<uint8_t*>(dst));
    dst[n] = '\0';
}

long ByteBlock::b2l() const {
    char head[21];
    b2z(head, 20);
    return std::strtol(head, nullptr, 10);
}

int ByteBlock::b2i() const {
    // long can be wider than int, so a larger figure is held at the int limits instead of losing
    // its high bits.
    return static_cast<int>(std::clamp<long>(b2l(), INT_MIN, INT_MAX));
}

void ByteBlock::upper() {
    for (int32_t i = 0; i < len_; ++i) {
        auto& b = buf_[static_cast<std::size_t>(i)];
        b = static_cast<uint8_t>(std::toupper(b));
    }
}

void ByteBlock::delp(int32_t pos) {
    if (pos < 0 || pos >= len_) {
        return;
    }
    std::copy(buf_.begin() + pos + 1, buf_.begin() + len_, buf_.begin() + pos);
    --len_;
}

void ByteBlock::delc(uint8_t b) {
    const auto end = std::remove(buf_.begin(), buf_.begin() + len_, b);
    len_ = static_cast<int32_t>(end - buf_.begin());
}

void ByteBlock::delcc(const char* set) {
    if (!set || !*set) {
        return;
    }
    // strchr also finds the set's own terminator, so without the zero test NUL bytes would be
    // deleted too.
    const auto end = std::remove_if(buf_.begin(), buf_.begin() + len_,
                                    [set](uint8_t b) { return b != 0 && std::strchr(set, b) != nullptr; });
    len_ = static_cast<int32_t>(end - buf_.begin());
}

int ByteBlock::read(int32_t first, int32_t last, QIODevice& fork, int64_t offset) {
    if (!fork.seek(fork.size())) {
        return 4;
    }
    const int64_t fileLength = fork.pos();
    if (fileLength <= 0) {
        return 1;
    }
    int64_t end = last;
    // The clamp compares with the whole file's length, not with what lies after offset.
    if (fileLength < end - first + 1) {
        end = first + fileLength - 1;
    }
    if (first < 0) {
        return 2;
    }
    if (end < first) {
        return 3;
    }
    if (offset < 0 || !fork.seek(offset)) {
        return 5;
    }
    // Growing may move the buffer, so dst is taken only afterwards.
    setminlen(static_cast<int32_t>(end + 1));
    const int64_t want = end - first + 1;
    char* dst = reinterpret_cast<char*>(buf_.data()) + first;
    // A failed read (-1) counts as no bytes, so the range becomes zeros and the answer is still 0.
    const int64_t got = std::max<int64_t>(fork.read(dst, want), 0);
    // Past the end of the file every position gets 0.
    std::fill(dst + got, dst + want, '\0');
    return 0;
}
