/*
 * Allocates zero-filled blocks and growable handles, and turns a failed calloc or realloc into a
 * thrown exception. allocZeroed and reallocOrThrow both ask refused first, so a test threshold
 * covers handles as well as plain blocks. The last two functions tell the user that memory is
 * short instead of throwing.
 */
#include "core/base/Memory.h"

#include "core/base/ErrorHandler.h"
#include "core/base/Exceptions.h"
#include "core/base/Messages.h"

#include <cstring>

void TFThrowAllocationFailed() {
    throw TFException(QString::fromLatin1(kTFAllocationFailedName),
                      QString::fromLatin1(kTFAllocationFailedReason));
}

namespace tfmemory {
namespace {
std::size_t gFailureThreshold = 0;

// With a threshold of 100, a request for 99 bytes passes and one for 100 fails.
bool refused(std::size_t bytes) {
    return gFailureThreshold && bytes >= gFailureThreshold;
}
} // namespace

void setFailureThresholdForTesting(std::size_t bytes) {
    gFailureThreshold = bytes;
}

void* allocZeroed(std::size_t bytes) {
    // One byte at least, so that a block of size 0 exists and can grow.
    void* p = refused(bytes) ? nullptr : std::calloc(bytes ? bytes : 1, 1);
    if (!p)
        TFThrowAllocationFailed();
    return p;
}

void* reallocOrThrow(void* block, std::size_t bytes) {
    // Asks for one byte when given 0, since realloc with size 0 may free the block and return
    // null. On failure the old block still belongs to the caller.
    void* p = refused(bytes) ? nullptr : std::realloc(block, bytes ? bytes : 1);
    if (!p)
        TFThrowAllocationFailed();
    return p;
}
} // namespace tfmemory

namespace {
TFHandle newHandle(uint32_t size, TFAllocationOptions option) {
    auto handle = std::make_unique<StrongHandle>();
    handle->data = TH_allocCollectable(size, option);
    handle->size = size;
    handle->option = option;
    return handle;
}
} // namespace

TFHandle TFNewHandle(uint32_t size) {
    return newHandle(size, kTFAllocPlainData);
}

TFHandle TFNewScannedHandle(uint32_t size) {
    return newHandle(size, kTFAllocScanned);
}

uint32_t TFGetHandleSize(const StrongHandle* handle) {
    return handle ? handle->size : 0;
}

void TFSetHandleSize(StrongHandle* handle, uint32_t newSize) {
    if (!handle)
        return;
    if (!handle->data) {
        handle->data = TH_allocCollectable(newSize, handle->option);
    } else {
        TH_realloc_zeroed(handle->data, handle->size, newSize, handle->option);
    }
    // Set last: the resize needs the old size to know where zeroing starts, and a throw must leave
    // size matching data.
    handle->size = newSize;
}

TFHandle GlobalCopy(const StrongHandle* handle) {
    if (!handle || !handle->data)
        return nullptr;
    TFHandle copy = newHandle(handle->size, handle->option);
    if (handle->size)
        std::memcpy(copy->data.get(), handle->data.get(), handle->size);
    return copy;
}

void MemFailAbort() {
    StopMsgNative(1600, 340, nullptr);
    StopAndExit(42);
}

int16_t MemFailContinue() {
    return WarnMsgNative(2000, 412, nullptr);
}
