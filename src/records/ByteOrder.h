#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Byte-order codes of stored record images: 1 little-endian, 2 big-endian, 0 unknown.
enum : int32_t {
    kByteOrderUnknown = 0,
    kByteOrderLittle = 1,
    kByteOrderBig = 2,
};

// The order this processor holds its values in.
inline constexpr int32_t kHostByteOrder =
    std::endian::native == std::endian::little ? kByteOrderLittle : kByteOrderBig;

// 1 gives 2, 2 gives 1; any other code is its own opposite.
constexpr int32_t GetOppositeByteOrder(int32_t order) {
    if (order == kByteOrderLittle) {
        return kByteOrderBig;
    }
    if (order == kByteOrderBig) {
        return kByteOrderLittle;
    }
    return order;
}

template <class T>
requires std::is_integral_v<T>
constexpr T ByteSwap(T value) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(value);
    U out = 0;
    for (unsigned i = 0; i < sizeof(T); ++i) {
        out = static_cast<U>((out << 8) | (u & 0xFF));
        u = static_cast<U>(u >> 8);
    }
    return static_cast<T>(out);
}

// Streams of code 1 hold values little-endian (this processor's order) and of code 2 big-endian; an unknown
// code is taken as the order opposite to the processor's, as the older writers did.
constexpr bool StreamNeedsSwap(int32_t order) {
    return order != kHostByteOrder;
}

// A value converted between memory order and the given stream order (the conversion is its own inverse).
template <class T>
requires std::is_integral_v<T>
constexpr T FlipForOrder(T value, int32_t order) {
    return StreamNeedsSwap(order) ? ByteSwap(value) : value;
}
