/*
 * Checks that memory from the allocation helpers, the root classes and the handles starts out as
 * zeros, and that growing keeps the old bytes and clears the new ones. Failures are forced through
 * a size threshold and the end of the process is caught through a hook, so neither needs a machine
 * that is really out of memory. Both settings are process-wide and are reset once used.
 */
#include "core/base/Memory.h"

#include "core/base/AlertService.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// The range is half open: from is included and to is not, so (10, 16) looks at bytes 10 to 15.
bool allZero(const std::byte* p, std::size_t from, std::size_t to) {
    return std::all_of(p + from, p + to, [](std::byte b) { return b == std::byte{0}; });
}

// The members have no initial values, so any zeros found in them must come from the allocation
// supplied by the base class.
struct Record : Collectable {
    int32_t recNum;
    char name[16];
    double amount;
};

struct Virtual : CollectableVP {
    int32_t value;
    int32_t get() const { return value; }
};
} // namespace

TEST(MemoryTest, BlocksAreZeroFilledAndReallocZeroedClearsOnlyTheGrowth) {
    TFBlock<> block = TH_allocCollectable(10);
    ASSERT_TRUE(block);
    EXPECT_TRUE(allZero(block.get(), 0, 10));
    std::fill(block.get(), block.get() + 10, std::byte{0xAB});

    // The old size is passed along with the new one, and clearing starts there. Growing from 10 to
    // 16 clears bytes 10 to 15, while byte 9 keeps its 0xAB.
    TH_realloc_zeroed(block, 10, 16);
    EXPECT_EQ(block[9], std::byte{0xAB});
    EXPECT_TRUE(allZero(block.get(), 10, 16));

    TH_realloc_zeroed(block, 16, 4);
    EXPECT_EQ(block[3], std::byte{0xAB});

    // A block of 0 bytes exists and grows.
    TFBlock<char> none = TH_allocCollectable<char>(0);
    ASSERT_TRUE(none);
    TH_realloc(none, 3);
    ASSERT_TRUE(none);
}

TEST(MemoryTest, AnAllocationThatCannotBeMetThrowsAndLeavesTheBlock) {
    TFBlock<> block = TH_allocCollectable(4);
    block[0] = std::byte{7};
    std::byte* before = block.get();
    // Requests of 1000 bytes fail from here on, while the 8-byte handle below still succeeds. The
    // first block is made beforehand, so that its fate can be checked after the failed growth.
    tfmemory::setFailureThresholdForTesting(1000);
    try {
        TH_realloc(block, 1000);
        FAIL() << "no exception";
    } catch (const TFException& e) {
        EXPECT_EQ(e.name(), QStringLiteral("Allocation failed"));
        EXPECT_EQ(e.reason(), QStringLiteral("Can't allocate requested memory"));
    }
    // The same address and content show that a failed growth neither frees nor moves the block, so
    // its owner can carry on using it.
    EXPECT_EQ(block.get(), before);
    EXPECT_EQ(block[0], std::byte{7});
    EXPECT_THROW(TH_allocCollectable(5000), TFException);
    EXPECT_THROW(TFNewHandle(1000), TFException);
    TFHandle h = TFNewHandle(8);
    EXPECT_THROW(TFSetHandleSize(h.get(), 1000), TFException);
    // The size is still 8, so a failed resize doesn't record the size that was asked for.
    EXPECT_EQ(TFGetHandleSize(h.get()), 8u);
    // Without this reset, later tests would also fail on large requests.
    tfmemory::setFailureThresholdForTesting(0);
}

TEST(MemoryTest, RootClassesMakeZeroFilledObjects) {
    // Fill a freed block first, so that a non-zeroing allocator would likely hand back dirty bytes.
    for (int i = 0; i < 4; ++i) {
        auto* dirty = static_cast<unsigned char*>(std::malloc(sizeof(Record)));
        std::fill(dirty, dirty + sizeof(Record), 0xCD);
        std::free(dirty);
        // Written without parentheses on purpose: "new Record()" would zero the members by
        // language rule and prove nothing about the allocator.
        std::unique_ptr<Record> r(new Record);
        EXPECT_EQ(r->recNum, 0);
        EXPECT_EQ(r->name[15], 0);
        EXPECT_EQ(r->amount, 0.0);
        EXPECT_EQ(r->Self(), r.get());
    }
    // Arrays and the form with an allocation option go through other operators than a plain new,
    // so each is checked separately.
    std::unique_ptr<Record[]> many(new Record[3]);
    EXPECT_EQ(many[2].recNum, 0);
    std::unique_ptr<Record> opt(new (kTFAllocPlainData) Record);
    EXPECT_EQ(opt->recNum, 0);
    std::unique_ptr<CollectableVP> v(new Virtual);
    EXPECT_EQ(static_cast<Virtual*>(v.get())->get(), 0);
}

TEST(MemoryTest, HandlesGrowWithZerosAndCopy) {
    TFHandle h = TFNewHandle(0);
    ASSERT_TRUE(h);
    EXPECT_EQ(TFGetHandleSize(h.get()), 0u);
    // Even an empty handle has a real address for its bytes, so callers need no special case for
    // size 0.
    ASSERT_NE(h->bytes(), nullptr);

    TFSetHandleSize(h.get(), 6);
    EXPECT_EQ(TFGetHandleSize(h.get()), 6u);
    EXPECT_TRUE(allZero(h->bytes(), 0, 6));
    std::fill(h->bytes(), h->bytes() + 6, std::byte{1});
    TFSetHandleSize(h.get(), 12);
    EXPECT_EQ(h->bytes()[5], std::byte{1});
    EXPECT_TRUE(allZero(h->bytes(), 6, 12));

    TFHandle scanned = TFNewScannedHandle(3);
    EXPECT_EQ(scanned->option, kTFAllocScanned);
    TFHandle copy = GlobalCopy(h.get());
    ASSERT_TRUE(copy);
    // Separate bytes show a true copy, which takes over the size, option and content of the
    // source.
    EXPECT_NE(copy->bytes(), h->bytes());
    EXPECT_EQ(copy->size, 12u);
    EXPECT_EQ(copy->option, kTFAllocPlainData);
    EXPECT_TRUE(std::equal(h->bytes(), h->bytes() + 12, copy->bytes()));

    EXPECT_EQ(GlobalCopy(nullptr), nullptr);
    // A handle can exist without data. Copying one gives null, just as copying a null handle does.
    h->data.reset();
    EXPECT_EQ(GlobalCopy(h.get()), nullptr);
    EXPECT_EQ(TFGetHandleSize(nullptr), 0u);
}

TEST(MemoryTest, MemoryMessagesUseTheirTextsAndTheExitHook) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    // The scripted answer is what MemFailContinue must hand back; no real alert appears.
    alerts.answer(1);
    EXPECT_EQ(MemFailContinue(), 1);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].message.contains(QStringLiteral("Memory is running low")) ||
                alerts.shown[0].informativeText.contains(QStringLiteral("Memory is running low")));

    struct Ended {
        int status;
    };
    // The hook throws, so control comes back to the test where the process would otherwise end,
    // and the exception carries the exit status out.
    ProcessEndHook previous = SetProcessEndHook([](ProcessEnd, int status) { throw Ended{status}; });
    try {
        MemFailAbort();
    } catch (const Ended& e) {
        EXPECT_EQ(e.status, 42);
    }
    SetProcessEndHook(previous);
    // The presenter still holds the first alert, so the abort message is the second one, at index
    // 1.
    ASSERT_EQ(alerts.shown.size(), 2);
    const AlertRequest& stop = alerts.shown[1];
    EXPECT_TRUE((stop.message + stop.informativeText).contains(QStringLiteral("not enough memory")));
}
