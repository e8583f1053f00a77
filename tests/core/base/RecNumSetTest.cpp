/*
 * Checks two containers: TFSet, which holds record numbers in the order they were added, and
 * UStringCache, which packs NUL-terminated strings into one block. The cache's Add returns the
 * byte offset of the stored string, and that offset is what Get, GetData and Copy take. The tests
 * cover refused input, growth, a failing allocation and copies into buffers that are too small.
 */
#include "core/base/RecNumSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(RecNumSetTest, KeepsInsertionOrderWithoutDuplicates) {
    TFSet set = TFSet::tfset();
    for (int32_t n : {30, 10, 20, 10, 30})
        set.addElement(n);
    EXPECT_EQ(set.elements(), (std::vector<int32_t>{30, 10, 20}));
    EXPECT_EQ(set.count(), 3);
    EXPECT_TRUE(set.contains(20));
    EXPECT_FALSE(set.contains(40));

    set.removeElement(10);
    // Removing a number that is not in the set changes nothing.
    set.removeElement(99);
    EXPECT_EQ(set.elements(), (std::vector<int32_t>{30, 20}));
    EXPECT_FALSE(set.contains(10));
    set.addElement(10); // removed numbers can come back, at the end
    EXPECT_EQ(set.elements(), (std::vector<int32_t>{30, 20, 10}));

    // Replaces the whole content and drops repeated numbers, keeping the first: the second 5
    // disappears and the earlier 30 is no longer known.
    set.setElements({5, 6, 5, 7});
    EXPECT_EQ(set.elements(), (std::vector<int32_t>{5, 6, 7}));
    EXPECT_FALSE(set.contains(30));
    set.clear();
    EXPECT_TRUE(set.isEmpty());
    EXPECT_FALSE(set.contains(5));
}

TEST(RecNumSetTest, ElementAtIndexAnswersMinusOneOutOfRange) {
    TFSet set;
    set.setElements({7, 8});
    EXPECT_EQ(set.elementAtIndex(1), 8);
    // 40000 does not fit in 16 bits and arrives as 40000 - 65536 = -25536, so it is refused as a
    // negative index.
    for (int16_t index : {int16_t(2), int16_t(-1), static_cast<int16_t>(40000)})
        EXPECT_EQ(set.elementAtIndex(index), -1) << index;
}

TEST(RecNumSetTest, SubtractKeepsTheReceiversOrder) {
    TFSet a, b;
    a.setElements({4, 1, 3, 2});
    b.setElements({3, 9, 4});
    // The 9 is not in a and has no effect; taking 3 and 4 out of 4, 1, 3, 2 leaves 1, 2.
    const std::optional<TFSet> rest = a.subtract(&b);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->elements(), (std::vector<int32_t>{1, 2}));
    TFSet empty;
    EXPECT_EQ(a.subtract(&empty), a);
    // A null argument gives no set at all here, whereas tfsetWithTFSet turns null into an empty
    // set.
    EXPECT_FALSE(a.subtract(nullptr));
    EXPECT_EQ(TFSet::tfsetWithTFSet(&a), a);
    EXPECT_TRUE(TFSet::tfsetWithTFSet(nullptr).isEmpty());

    // A copy is independent of its source.
    TFSet copy = TFSet::tfsetWithTFSet(&a);
    copy.addElement(50);
    EXPECT_FALSE(a.contains(50));
}

TEST(RecNumSetTest, StringCacheGrowsByTheShortfallPlusItsRemainder) {
    UStringCache cache(5);
    EXPECT_TRUE(cache.Allocated());
    EXPECT_EQ(cache.capacity(), 6u);
    EXPECT_EQ(cache.Add("abc"), 0);
    EXPECT_EQ(cache.GetBufSize(), 4u);
    // Offset 4 equals the bytes in use, so nothing starts there yet. After the next Add the same
    // offset is valid.
    EXPECT_EQ(cache.Get(4), nullptr);
    EXPECT_EQ(cache.Add("de"), 4);
    // "abc" uses 4 of the 6 bytes and "de" with its NUL needs 3 more. The total of 7 does not fit,
    // and the block grows to 10.
    EXPECT_EQ(cache.capacity(), 10u);
    EXPECT_EQ(cache.GetStringCount(), 2u);
    EXPECT_STREQ(cache.Get(0), "abc");
    EXPECT_STREQ(cache.Get(4), "de");
    // Offset 5 lies inside "de", so GetData gives the tail of a string.
    EXPECT_STREQ(cache.GetData(5), "e");
    EXPECT_EQ(cache.Get(-1), nullptr);

    EXPECT_FALSE(cache.Alloc(100)); // a block exists
    // Zap forgets the strings but keeps the block, so offsets start again at 0. Free gives up the
    // block as well, and Add then fails rather than allocating a new one.
    cache.Zap();
    EXPECT_EQ(cache.GetBufSize(), 0u);
    EXPECT_TRUE(cache.Allocated());
    EXPECT_EQ(cache.Add("x"), 0);

    cache.Free();
    EXPECT_FALSE(cache.Allocated());
    EXPECT_EQ(cache.capacity(), 0u);
    EXPECT_EQ(cache.Add("x"), -1);
}

TEST(RecNumSetTest, StringCacheRefusesWhatItCannotHold) {
    UStringCache none(0);
    EXPECT_FALSE(none.Allocated());
    EXPECT_EQ(none.Add("abc"), -1);
    EXPECT_TRUE(none.Alloc(3));
    EXPECT_EQ(none.capacity(), 4u);
    EXPECT_EQ(none.Add(nullptr), -1);
    EXPECT_EQ(none.Add("z", 0), -1);
    EXPECT_EQ(none.Add("ab"), 0);

    // A failed growth leaves the cache as it was.
    UStringCache cache(4);
    EXPECT_EQ(cache.Add("ab"), 0);
    // "cdef" and its NUL would bring the 3 bytes in use to 8, more than the capacity of 4, so Add
    // has to allocate and meets this limit. The limit is set outside the cache, so it is lifted
    // before any check.
    tfmemory::setFailureThresholdForTesting(8);
    EXPECT_EQ(cache.Add("cdef"), -1);
    tfmemory::setFailureThresholdForTesting(0);
    EXPECT_EQ(cache.GetBufSize(), 3u);
    EXPECT_EQ(cache.GetStringCount(), 1u);
    EXPECT_STREQ(cache.Get(0), "ab");
}

TEST(RecNumSetTest, StringCacheCopiesStayInsideTheDestination) {
    UStringCache cache(16);
    cache.Add("first");
    const int32_t second = cache.Add("second");

    char dst[8];
    // The # filler makes a write beyond the allowed size visible.
    std::memset(dst, '#', sizeof dst);
    // Of the 4 bytes allowed, one goes to the NUL, so only "sec" is copied and the fifth byte
    // keeps its filler.
    cache.Copy(dst, 4, second);
    EXPECT_EQ(std::string(dst, 5), std::string("sec\0#", 5));
    cache.Copy(dst, sizeof dst, second);
    EXPECT_STREQ(dst, "second");
    // An offset beyond the strings empties the destination, so old text does not remain in it.
    cache.Copy(dst, sizeof dst, 99);
    EXPECT_STREQ(dst, "");

    char all[32];
    std::memset(all, '#', sizeof all);
    cache.CopyBuffer(all, sizeof all);
    EXPECT_EQ(std::string(all, 13), std::string("first\0second\0", 13));
    std::memset(all, '#', sizeof all);
    // The two strings take 6 + 7 = 13 bytes. With 12 nothing is copied in part.
    cache.CopyBuffer(all, 12); // too small: only the empty string
    EXPECT_EQ(all[0], '\0');
    EXPECT_EQ(all[1], '#');
}
