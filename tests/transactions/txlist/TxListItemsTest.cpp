// The chunked element store of transaction lists, against a plain array that makes every balance shift at
// once: the same bytes after inserts, erases, reorders, copies and shifts left pending between reads.

#include "transactions/txlist/TxListItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr uint16_t kSize = 32;

BalType cents(int64_t c) {
    BalType b;
    const int64_t m = c < 0 ? -c : c;
    b.SetRaw(uint16_t((uint16_t(m % 100) << 8) | (c < 0 ? kBalNegativeBit : 0)), uint32_t(m / 100));
    return b;
}

// The array every shift is made in at once.
struct Plain {
    std::vector<uint8_t> bytes;
    uint32_t count() const { return uint32_t(bytes.size() / kSize); }
    uint8_t* at(uint32_t i) { return bytes.data() + size_t(i) * kSize; }
    void insert(uint32_t i) { bytes.insert(bytes.begin() + std::ptrdiff_t(i) * kSize, kSize, uint8_t(0)); }
    void erase(uint32_t i) {
        bytes.erase(bytes.begin() + std::ptrdiff_t(i) * kSize, bytes.begin() + std::ptrdiff_t(i + 1) * kSize);
    }
    void shift(uint32_t from, BalType amount, bool subtract) {
        if (from < count()) {
            TxShiftRunningBalances(at(from), kSize, count() - from, amount, subtract);
        }
    }
};

void fill(uint8_t* e, uint32_t tag, BalType balance) {
    std::memcpy(e, &tag, 4);
    const uint16_t flags = balance.FlagWord();
    const uint32_t magnitude = balance.Magnitude();
    std::memcpy(e + 4, &flags, 2);
    std::memcpy(e + 6, &magnitude, 4);
    std::memset(e + 10, int(tag & 0xFF), kSize - 10); // the owner's bytes
}

void expectSame(const TxListItems& store, Plain& plain, const char* where) {
    ASSERT_EQ(store.count(), plain.count()) << where;
    for (uint32_t i = 0; i < plain.count(); ++i) {
        ASSERT_EQ(std::memcmp(store.at(i), plain.at(i), kSize), 0) << where << " element " << i;
    }
}

// Small shifts of small balances, which cross zero and land on it, shifts run past the range or are not money
// to the cent.
BalType someAmount(std::mt19937& rng) {
    const int64_t kMax = int64_t(kBalMaxDollars) * 100 + 99;
    switch (rng() % 12) {
    case 0: {
        BalType zero;
        zero.SetZeroDollar();
        return zero;
    }
    case 1: {
        BalType q;
        q.SetZeroQty();
        return q;
    }
    case 2:
        return cents(kMax - int64_t(rng() % 3));
    case 3:
        return cents(-(kMax - int64_t(rng() % 3)));
    case 4:
    case 5:
        return cents(int64_t(rng() % 2001) - 1000);
    default:
        return cents(int64_t(rng() % 11) - 5);
    }
}

TEST(TxListItemsTest, MatchesAnArrayShiftedAtOnce) {
    std::mt19937 rng(20261227);
    TxListItems store;
    store.reset(kSize);
    ASSERT_EQ(store.chunkItems(), 512u);
    Plain plain;
    uint32_t tag = 1;
    // Three chunks and more, filled in order as a search fills them.
    for (uint32_t i = 0; i < 1600; ++i, ++tag) {
        const BalType b = cents(int64_t(rng() % 41) - 20);
        fill(store.insert(i), tag, b);
        plain.insert(i);
        fill(plain.at(i), tag, b);
    }
    expectSame(store, plain, "filled");
    ASSERT_GE(store.chunkCount(), 4u);

    std::unique_ptr<TxListItems> copy;
    Plain copyPlain;
    for (int step = 0; step < 6000; ++step) {
        const uint32_t n = plain.count();
        switch (rng() % 7) {
        case 0:
        case 1: {
            // Ends and chunk edges come up often.
            const uint32_t edges[] = {0, n, n / 2, store.chunkItems(), store.chunkItems() - 1};
            const uint32_t at = rng() % 3 == 0 ? std::min(edges[rng() % 5], n) : uint32_t(rng() % (n + 1));
            const BalType b = cents(int64_t(rng() % 41) - 20);
            uint8_t* e = store.insert(at);
            ASSERT_NE(e, nullptr);
            fill(e, tag, b);
            plain.insert(at);
            fill(plain.at(at), tag, b);
            ++tag;
            break;
        }
        case 2:
            if (n > 0) {
                const uint32_t at = rng() % 4 == 0 ? n - 1 : uint32_t(rng() % n);
                store.erase(at);
                plain.erase(at);
            }
            break;
        case 3:
        case 4: {
            const uint32_t from = uint32_t(rng() % (n + 1));
            const BalType amount = someAmount(rng);
            const bool subtract = rng() % 2;
            store.shiftBalances(from, amount, subtract);
            plain.shift(from, amount, subtract);
            break;
        }
        case 5:
            if (n > 0) {
                const uint32_t at = uint32_t(rng() % n);
                ASSERT_EQ(std::memcmp(store.at(at), plain.at(at), kSize), 0) << "step " << step;
                // A comparison may look at the element before its balance is brought up to date.
                ASSERT_EQ(std::memcmp(store.peek(at), plain.at(at), 4), 0);
            }
            break;
        default:
            break;
        }
        if (step % 1500 == 6) {
            // Reordered: reversed.
            std::vector<uint32_t> order(plain.count());
            std::iota(order.rbegin(), order.rend(), 0u);
            ASSERT_TRUE(store.reorder(order));
            Plain reversed;
            for (uint32_t i : order) {
                reversed.bytes.insert(reversed.bytes.end(), plain.at(i), plain.at(i) + kSize);
            }
            plain = reversed;
        } else if (step == 3001) {
            copy = std::make_unique<TxListItems>(store);
            copyPlain = plain;
        }
        if (step % 500 == 499) {
            expectSame(store, plain, "walk");
        }
    }
    expectSame(store, plain, "end");
    ASSERT_TRUE(copy);
    // The copy went its own way from its own bytes.
    expectSame(*copy, copyPlain, "copy");
    copy->shiftBalances(0, cents(-77), false);
    copyPlain.shift(0, cents(-77), false);
    expectSame(*copy, copyPlain, "copy shifted");
    expectSame(store, plain, "store after the copy shifted");

    // Emptied element by element, the last one last.
    while (plain.count() > 0) {
        store.erase(plain.count() - 1);
        plain.erase(plain.count() - 1);
    }
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.chunkCount(), 0u);
    EXPECT_EQ(store.at(0), nullptr);
    fill(store.insert(0), 9, cents(5));
    EXPECT_EQ(store.count(), 1u);
}

TEST(TxListItemsTest, WalksElementByElementAndRefusesStrangers) {
    TxListItems store;
    store.reset(64);
    EXPECT_EQ(store.chunkItems(), 256u);
    for (uint32_t i = 0; i < 600; ++i) {
        fill(store.insert(i), i + 1, cents(100));
    }
    uint32_t seen = 0;
    for (const uint8_t* e = store.at(0); e; e = store.next(e)) {
        uint32_t tag = 0;
        std::memcpy(&tag, e, 4);
        ASSERT_EQ(tag, ++seen);
    }
    EXPECT_EQ(seen, 600u);
    uint8_t stranger[64] = {};
    EXPECT_EQ(store.next(stranger), nullptr);
    EXPECT_EQ(store.insert(602), nullptr); // past the end
    EXPECT_EQ(store.count(), 600u);

    // The largest elements still come several to a chunk.
    TxListItems large;
    large.reset(8192);
    EXPECT_EQ(large.chunkItems(), 8u);
}

} // namespace
