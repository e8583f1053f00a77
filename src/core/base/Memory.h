#pragma once

// Memory of the core: zero-filled blocks owned by whoever holds them, the root classes of the record
// classes, growable handles, and the two messages that say memory is short.
//
// Every allocation that cannot be met throws TFException "Allocation failed" with the reason "Can't
// allocate requested memory"; the caller decides whether to catch it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

// Flavour of a block. Kept for the callers that name it; both flavours are allocated alike.
enum TFAllocationOptions : int32_t {
    kTFAllocPlainData = 42, // holds no references to other objects
    kTFAllocScanned = 43,   // may hold references to other objects
};

inline constexpr const char kTFAllocationFailedName[] = "Allocation failed";
inline constexpr const char kTFAllocationFailedReason[] = "Can't allocate requested memory";

struct TFFreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};

// A block from the C allocator, freed by its owner.
template <class T = std::byte>
using TFBlock = std::unique_ptr<T[], TFFreeDeleter>;

// Throws the allocation failure.
[[noreturn]] void TFThrowAllocationFailed();

namespace tfmemory {
// A zero-filled block of at least one byte; throws on failure.
void* allocZeroed(std::size_t bytes);
// realloc that keeps the old block and throws on failure.
void* reallocOrThrow(void* block, std::size_t bytes);
// Makes every request of at least `bytes` bytes fail, so that tests can reach the failure paths; 0 turns
// it off.
void setFailureThresholdForTesting(std::size_t bytes);
} // namespace tfmemory

// A zero-filled block of `bytes` bytes (a block of size 0 is still a valid, growable block).
template <class T = std::byte>
TFBlock<T> TH_allocCollectable(std::size_t bytes, TFAllocationOptions option = kTFAllocPlainData) {
    return TFBlock<T>(static_cast<T*>(tfmemory::allocZeroed(bytes)));
}

// Resizes the block, keeping its contents up to the smaller size; the block may move. On failure the block
// is left as it was and the failure is thrown.
template <class T>
void TH_realloc(TFBlock<T>& block, std::size_t newBytes, TFAllocationOptions option = kTFAllocPlainData) {
    void* p = tfmemory::reallocOrThrow(block.get(), newBytes);
    (void)block.release();
    block.reset(static_cast<T*>(p));
}

// As TH_realloc; when the block grew, bytes oldBytes..newBytes-1 are zero.
template <class T>
void TH_realloc_zeroed(TFBlock<T>& block, std::size_t oldBytes, std::size_t newBytes,
                       TFAllocationOptions option = kTFAllocPlainData) {
    TH_realloc(block, newBytes, option);
    if (newBytes > oldBytes)
        std::memset(reinterpret_cast<unsigned char*>(block.get()) + oldBytes, 0, newBytes - oldBytes);
}

namespace tfmemory {
// The allocation forms both root classes share: zero-filled blocks, freed by delete.
class ZeroFilledAllocation {
public:
    static void* operator new(std::size_t size) { return allocZeroed(size); }
    static void* operator new[](std::size_t size) { return allocZeroed(size); }
    static void* operator new(std::size_t size, TFAllocationOptions) { return allocZeroed(size); }
    static void operator delete(void* p) noexcept { std::free(p); }
    static void operator delete[](void* p) noexcept { std::free(p); }
    static void operator delete(void* p, TFAllocationOptions) noexcept { std::free(p); }
};
} // namespace tfmemory

// Root of the record classes without virtual operations. Objects are zero-filled when made with new, so a
// constructor sets only the defaults that differ from zero; their owner deletes them.
class Collectable : public tfmemory::ZeroFilledAllocation {
public:
    Collectable* Self() { return this; }
    const Collectable* Self() const { return this; }
};

// Root of the classes with virtual operations (lists, transaction views, printers, reports).
class CollectableVP : public tfmemory::ZeroFilledAllocation {
public:
    virtual ~CollectableVP() = default;

    CollectableVP* Self() { return this; }
    const CollectableVP* Self() const { return this; }
};

// A growable buffer: a data block that knows its size. The data block is never null while the handle is
// alive, even at size 0, so it can always be grown.
struct StrongHandle {
    TFBlock<> data;
    uint32_t size = 0;
    TFAllocationOptions option = kTFAllocPlainData;

    std::byte* bytes() { return data.get(); }
    const std::byte* bytes() const { return data.get(); }
    template <class T>
    T* as() {
        return reinterpret_cast<T*>(data.get());
    }
    template <class T>
    const T* as() const {
        return reinterpret_cast<const T*>(data.get());
    }
};

using TFHandle = std::unique_ptr<StrongHandle>;

// A handle with a zero-filled block of `size` bytes.
TFHandle TFNewHandle(uint32_t size);
TFHandle TFNewScannedHandle(uint32_t size);
// The handle's size; 0 for none.
uint32_t TFGetHandleSize(const StrongHandle* handle);
// Resizes the data block; new bytes are zero. Nothing for none. Throws when the memory cannot be had (the
// handle is then unchanged).
void TFSetHandleSize(StrongHandle* handle, uint32_t newSize);
// A new handle of the same size and option holding a copy of the data; none when the handle or its data is
// none.
TFHandle GlobalCopy(const StrongHandle* handle);

// Tells the user that memory ran out (stop text 1600/340) and ends the program with status 42.
[[noreturn]] void MemFailAbort();
// Warns the user that memory is short (warning 2000/412) and answers the button pressed.
int16_t MemFailContinue();
