// Transaction lists: creation, elements, entries, sort keys and ordering, and the registry.

#include "../TxListFixture.h"

#include "core/base/NotificationBus.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListSort.h"

#include <gtest/gtest.h>

using namespace txntest;

namespace {

// Builds transaction lists by hand and checks their order, positions, balances and owner notices
// against expected values. Tests get a list from emptyList, which skips the search, fill it with
// Targets made by line, and mostly sort it with SortTxList before reading it back through recNums
// and amounts. Later changes go through calls that place, take, move or remove a line, and the
// results must agree with what a fresh sort and sum would give. Where notices matter, Trace plays
// the list's owner and logs the messages it receives.
struct Trace {
    std::vector<std::pair<int16_t, int32_t>> calls; // message, value
    // The returned closure holds a pointer to this Trace, so the Trace must outlive the list that
    // keeps the closure. The tests declare the Trace first, which makes it the last of the two to
    // be destroyed.
    TxListProc proc() {
        return [this](TxList&, int16_t message, TxUpdate* notice, int32_t value) {
            // Messages 42 to 44 that come with a notice are logged by the record number in that
            // notice; others are logged by their plain value. The notice is tested first because
            // it may be null.
            calls.emplace_back(message,
                               notice && message >= 42 && message <= 44 ? notice->targRecNum : value);
            return 1;
        };
    }
    int count(int16_t message) const {
        return int(std::count_if(calls.begin(), calls.end(), [&](auto& c) { return c.first == message; }));
    }
};

class TxListTest : public CritTest {
protected:
    // An empty list of the order, made without a search.
    std::unique_ptr<TxList> emptyList(uint8_t sortBy, bool registerMode = false, uint16_t size = 32,
                                      uint32_t options = 0, TxListProc notify = {}) {
        // With noMatch set, no search runs and the list starts with no lines. The sort order and
        // register mode still have to be in the criteria, because the list is created from them.
        TCritType crit;
        crit.sortBy = sortBy;
        crit.registerMode = registerMode;
        crit.noMatch = true;
        auto list = CreateTxList(*edit, crit, std::move(notify), {}, {}, nullptr, size, options, nullptr, {});
        EXPECT_TRUE(list);
        // What a search would have prepared.
        list->keySize = TxListKeySize(sortBy);
        // The key storage has one slot more than the capacity, zeroed. It depends on keySize, so
        // the size for this sort order has to be set first.
        list->keys.assign(size_t(list->capacity + 1) * list->keySize, 0);
        list->registerMode = registerMode;
        return list;
    }
    // The defaults give a line on 10 April 2024 in account 1: DateType takes day, month and years
    // since 1900. Tests override just the parts that their sort order looks at.
    static Target line(uint32_t recNum, int64_t cents, DateType date = DateType(10, 4, 124),
                       int16_t accnt = 1) {
        Target t;
        TargOwnRecNum(t) = int32_t(recNum);
        t.amount = Money(cents);
        t.date = date;
        t.accnt = accnt;
        return t;
    }
    static std::vector<uint32_t> recNums(TxList& list) {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < list.count; ++i) {
            out.push_back(list.item(i).recNum());
        }
        return out;
    }
    // In a register list that has been sorted, an element's amount holds the running balance, so
    // this returns balances there and plain amounts elsewhere.
    static std::vector<int64_t> amounts(TxList& list) {
        std::vector<int64_t> out;
        for (uint32_t i = 0; i < list.count; ++i) {
            const BalType b = list.item(i).amount();
            // A BalType keeps whole dollars in its magnitude, cents in the high byte of the flag
            // word, and the sign apart from both. For -550 that is 5 * 100 + 50 = 550, negated on
            // the next line.
            const int64_t cents = int64_t(b.Magnitude()) * 100 + (b.FlagWord() >> 8);
            out.push_back(b.IsNegative() ? -cents : cents);
        }
        return out;
    }
};

TEST_F(TxListTest, ElementSizes) {
    struct Case {
        uint16_t asked;
        uint32_t options;
        uint16_t want;
    };
    // The asked size is adjusted rather than taken as given: 0, 1 and 28 become 32, 33 becomes 64,
    // and 9000 is cut to 8192. With kTxListSearchItems a request for 32 yields 64. The starting
    // capacity stays 512 whatever the element size.
    for (Case c : {Case{0, 0, 32}, Case{33, 0, 64}, Case{9000, 0, 8192}, Case{1, 0, 32}, Case{28, 0, 32},
                   Case{32, kTxListSearchItems, 64}}) {
        SCOPED_TRACE(c.asked);
        auto list = emptyList(1, false, c.asked, c.options);
        EXPECT_EQ(list->itemSize, c.want);
        EXPECT_EQ(list->items.itemSize(), c.want);
        EXPECT_EQ(list->capacity, 512u);
    }
}

TEST_F(TxListTest, CapacityDoublesWhenFullAndAVetoLeavesTheListEmpty) {
    auto list = emptyList(1);
    EXPECT_EQ(list->capacity, 512u);
    // The list grows as soon as it becomes full, not when the next line arrives. After 511 lines
    // the capacity is still 512; the 512th line doubles it to 1024, and the 513th lands in the new
    // half at index 512.
    for (uint32_t i = 1; i <= 511; ++i) {
        ASSERT_TRUE(list->AddToList(line(i, 100), i, kTxListMsgTargRead));
    }
    EXPECT_EQ(list->capacity, 512u);
    ASSERT_TRUE(list->AddToList(line(512, 100), 512, kTxListMsgTargRead));
    EXPECT_EQ(list->capacity, 1024u);
    ASSERT_TRUE(list->AddToList(line(513, 100), 513, kTxListMsgTargRead));
    EXPECT_EQ(list->count, 513u);
    EXPECT_EQ(list->item(512).recNum(), 513u);

    auto vetoed = emptyList(1);
    // A veto of 0 drops the line without making it an error: AddToList still returns true, the
    // count stays 0 and failed stays unset. Callers can't take a true result as proof that the
    // line was stored.
    vetoed->vetoProc = [](TxList&, int16_t, TxUpdate*, int32_t) { return 0; };
    EXPECT_TRUE(vetoed->AddToList(line(1, 100), 1, kTxListMsgTargRead));
    EXPECT_EQ(vetoed->count, 0u);
    EXPECT_FALSE(vetoed->failed);
}

TEST_F(TxListTest, NoStorageAndNoMatchStillTellTheOwner) {
    Trace trace;
    // A list without storage works purely as a source of notices. Adding a line reaches the owner
    // by either route, but the count stays 0, so reading index 0 back must fail.
    auto list = emptyList(1, false, 32, kTxListNoStorage, trace.proc());
    EXPECT_TRUE(list->items.empty());
    EXPECT_EQ(trace.count(kTxListMsgInit), 1);
    EXPECT_EQ(trace.count(kTxListMsgFiltered), 0); // no search ran
    list->AddToList(line(7, 100), 7, kTxListMsgTargRead);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(trace.count(kTxListMsgTargRead), 1);
    EXPECT_EQ(list->AddTargToTxList(line(8, 100), 8), 1);
    EXPECT_EQ(trace.count(kTxListMsgAdd), 1);
    Target out;
    EXPECT_FALSE(TxListTargRead(list.get(), 0, out));
}

// Order 28 keys a line by its amount in cents, held as a signed 32-bit number inside an unsigned
// key. Amounts that do not fit are clamped to INT32_MIN or INT32_MAX.
TEST_F(TxListTest, OrderKeysOfAmounts) {
    auto list = emptyList(28);
    struct Case {
        int64_t cents;
        int32_t key;
    };
    for (Case c : {Case{1234, 1234}, Case{1299, 1299}, Case{-550, -550}, Case{3000000000LL, INT32_MAX},
                   Case{-3000000000LL, INT32_MIN}}) {
        uint32_t key = 0;
        ASSERT_TRUE(BuildTSortKey(key, line(1, c.cents), nullptr, *list, 0));
        EXPECT_EQ(int32_t(key), c.key) << c.cents;
    }
    // Clamped amounts sort at the ends instead of wrapping round.
    for (auto [rec, cents] : {std::pair{1u, 100LL}, {2u, 3000000000LL}, {3u, -3000000000LL}, {4u, -100LL}}) {
        list->AddToList(line(rec, cents), rec, kTxListMsgTargRead);
    }
    SortTxList(*list);
    EXPECT_EQ(recNums(*list), (std::vector<uint32_t>{3, 4, 1, 2}));
}

TEST_F(TxListTest, RunningBalancesFollowPlacingAndTaking) {
    auto list = emptyList(1, true);
    list->AddToList(line(1, 500, DateType(1, 4, 124)), 1, kTxListMsgTargRead);
    list->AddToList(line(2, 1200, DateType(3, 4, 124)), 2, kTxListMsgTargRead);
    // Sorting a register list also turns the amounts into running balances: 500 and 1200 become
    // 500 and 500 + 1200 = 1700. It has to come before the placing below, which adjusts balances
    // that already exist.
    SortTxList(*list);
    ASSERT_TRUE(list->hasRunningBal);
    EXPECT_EQ(amounts(*list), (std::vector<int64_t>{500, 1700}));
    const Target middle = line(3, 1000, DateType(2, 4, 124));
    // The result is the zero-based position of the new line. Its own balance is 500 + 1000 = 1500,
    // and the balance after it moves from 1700 to 2700. Taking the line returns the same position
    // and subtracts the 1000 again.
    EXPECT_EQ(list->PutTargInTxList(middle, nullptr), 1);
    EXPECT_EQ(amounts(*list), (std::vector<int64_t>{500, 1500, 2700}));
    EXPECT_EQ(list->TakeTargFromTxList(middle, nullptr, nullptr), 1);
    EXPECT_EQ(amounts(*list), (std::vector<int64_t>{500, 1700}));
    EXPECT_EQ(recNums(*list), (std::vector<uint32_t>{1, 2}));
}

TEST_F(TxListTest, MovedRunningBalancesMatchTheAmountArithmetic) {
    // Later balances that cross zero, land on it, sit on an odd zero or overflow must come out exactly as
    // BalAdd and BalSubtract would make them, flag word included.
    struct Case {
        int64_t middle;
        std::vector<int64_t> later;
    };
    const int64_t kMax = int64_t(kBalMaxDollars) * 100 + 99;
    // With -1000 placed, 400 crosses zero to -600, 1000 lands on zero and 1001 stops at 1. Placing
    // 1 lifts kMax - 1 exactly to the limit and pushes kMax past it; placing -1 does the same to
    // -kMax on the negative side.
    for (const Case& c : {Case{-1000, {400, 1000, 1001, -5}}, Case{999, {-999, 1, -1}},
                          Case{1, {kMax - 1, kMax, -kMax}}, Case{-1, {-kMax, 0}}}) {
        SCOPED_TRACE(c.middle);
        auto list = emptyList(1, true);
        list->AddToList(line(1, 0, DateType(1, 4, 124)), 1, kTxListMsgTargRead);
        // The later lines start on the 3rd, which leaves the 2nd free for the middle line. That
        // line therefore goes in at index 1 and shifts the later ones from i + 1 to i + 2.
        for (size_t i = 0; i < c.later.size(); ++i) {
            list->AddToList(line(uint32_t(10 + i), 0, DateType(uint8_t(3 + i), 4, 124)), uint32_t(10 + i),
                            kTxListMsgTargRead);
        }
        SortTxList(*list);
        ASSERT_TRUE(list->hasRunningBal);
        // Balances set directly, so each case reaches the values it names.
        std::vector<BalType> before;
        for (size_t i = 0; i < c.later.size(); ++i) {
            BalType b = Money(c.later[i]);
            if (c.later[i] == 0) {
                b.SetNegative(); // a negative zero goes the general way
            }
            list->item(uint32_t(i + 1)).setAmount(b);
            before.push_back(b);
        }
        const Target middle = line(3, c.middle, DateType(2, 4, 124));
        ASSERT_EQ(list->PutTargInTxList(middle, nullptr), 1);
        for (size_t i = 0; i < before.size(); ++i) {
            const BalType want = BalAdd(before[i], middle.amount);
            const BalType got = list->item(uint32_t(i + 2)).amount();
            // Flag word and magnitude are compared separately, because a positive and a negative
            // zero have the same magnitude and differ only in the flag word.
            EXPECT_EQ(got.FlagWord(), want.FlagWord()) << i;
            EXPECT_EQ(got.Magnitude(), want.Magnitude()) << i;
        }
        std::vector<BalType> placed;
        for (size_t i = 0; i < before.size(); ++i) {
            placed.push_back(list->item(uint32_t(i + 2)).amount());
        }
        ASSERT_EQ(list->TakeTargFromTxList(middle, nullptr, nullptr), 1);
        for (size_t i = 0; i < before.size(); ++i) {
            // The expected value is worked out from the placed balance, not from the one before
            // placing: a sum that overflowed need not subtract back to where it began.
            const BalType want = BalSubtract(placed[i], middle.amount);
            const BalType got = list->item(uint32_t(i + 1)).amount();
            EXPECT_EQ(got.FlagWord(), want.FlagWord()) << i;
            EXPECT_EQ(got.Magnitude(), want.Magnitude()) << i;
        }
    }
}

// Registers of more lines than a chunk of elements holds: lines placed first, last and at chunk edges,
// moved and taken, in a copy and in the list, keep the order and balances a plain recount gives.
TEST_F(TxListTest, LongRegistersKeepOrderAndBalancesAcrossChunks) {
    struct Ref {
        uint16_t date;
        uint32_t recNum;
        int64_t cents;
    };
    // Days after 1/1/1928, so the list's order is the numbers' order.
    auto dated = [](uint16_t days) { return DateAdd(LowDate(), days); };
    // Recounts everything from scratch: sorts by date, then record number, and sums the cents in
    // that order. The reference vector is passed by value, so the caller's copy keeps its
    // insertion order, which a later step relies on.
    auto expectMatches = [&](TxList& list, std::vector<Ref> ref, const char* where) {
        std::sort(ref.begin(), ref.end(), [](const Ref& a, const Ref& b) {
            return std::tie(a.date, a.recNum) < std::tie(b.date, b.recNum);
        });
        std::vector<uint32_t> wantRecs;
        std::vector<int64_t> wantBals;
        int64_t running = 0;
        for (const Ref& r : ref) {
            wantRecs.push_back(r.recNum);
            wantBals.push_back(running += r.cents);
        }
        EXPECT_EQ(recNums(list), wantRecs) << where;
        EXPECT_EQ(amounts(list), wantBals) << where;
    };
    // Makes the same change in the list and in the reference, so the two can be compared at any
    // point, and returns the position the list reported.
    auto place = [&](TxList& list, std::vector<Ref>& ref, uint16_t date, uint32_t recNum, int64_t cents) {
        const int32_t at = list.PutTargInTxList(line(recNum, cents, dated(date)), nullptr);
        ref.push_back({date, recNum, cents});
        return at;
    };

    auto list = emptyList(1, true);
    std::vector<Ref> ref;
    const uint32_t kLines = 1500; // three chunks of 512 and some
    for (uint32_t i = 0; i < kLines; ++i) {
        const int64_t cents = (int64_t(i % 7) - 3) * 100 + i;
        // Dates are two days apart, so every odd day between them is free for lines placed later.
        // The amounts mix signs, starting with -300 for the first line, so the balances both rise
        // and fall.
        list->AddToList(line(i + 1, cents, dated(uint16_t(1000 + 2 * i))), i + 1, kTxListMsgTargRead);
        ref.push_back({uint16_t(1000 + 2 * i), i + 1, cents});
    }
    SortTxList(*list);
    ASSERT_TRUE(list->hasRunningBal);
    ASSERT_GE(list->items.chunkCount(), 3u);
    expectMatches(*list, ref, "filled");

    EXPECT_EQ(place(*list, ref, 999, 9001, -250), 0);                          // first
    EXPECT_EQ(place(*list, ref, uint16_t(1000 + 2 * kLines), 9002, 77), 1501); // last
    // Into full chunks at their edges, which splits them.
    EXPECT_EQ(place(*list, ref, 1000 + 2 * 510 + 1, 9003, 1234), 512);
    EXPECT_EQ(place(*list, ref, 1000 + 2 * 511 + 1, 9004, -99), 514);
    EXPECT_EQ(place(*list, ref, 1000 + 2 * 1022 + 1, 9005, 5), 1026);
    expectMatches(*list, ref, "placed");

    // The last line taken, then one moved from the head to the tail with its own bytes.
    Target last = line(9002, 77, dated(uint16_t(1000 + 2 * kLines)));
    const int32_t taken = list->TakeTargFromTxList(last, nullptr, nullptr);
    // The taken line was last, so its old index equals the count that remains.
    EXPECT_EQ(taken, int32_t(list->count));
    std::erase_if(ref, [](const Ref& r) { return r.recNum == 9002; });
    // Record 9001 stands at index 0, so index 1 is record 1, the line about to move. Offset 28 is
    // the last four bytes of a 32-byte element; the move must carry them along rather than build a
    // new element.
    list->item(1).put<uint32_t>(28, 0xBEEF);
    list->UpdateTargInTxList(line(1, -300, dated(1000)), line(1, -300, dated(4000)), 1, nullptr);
    // Entry 0 is still record 1, because the reference is in insertion order and the erase removed
    // a later entry. Day 4000 is free again and lies after 3998, the latest day left, so the line
    // becomes the last.
    ref[0].date = 4000;
    EXPECT_EQ(list->item(list->count - 1).recNum(), 1u);
    EXPECT_EQ(list->item(list->count - 1).get<uint32_t>(28), 0xBEEFu);
    expectMatches(*list, ref, "moved");

    // A copy goes its own way.
    std::unique_ptr<TxList> copy = TxListAllocAndCopy(*list);
    ASSERT_TRUE(copy);
    std::vector<Ref> copyRef = ref;
    // Placing in the copy must leave the list's elements and balances alone, and the placing in
    // the list below must not depend on the copy. Both are compared after the copy changes.
    place(*copy, copyRef, 1001, 9006, 40000);
    expectMatches(*copy, copyRef, "copy");
    expectMatches(*list, ref, "list beside its copy");
    place(*list, ref, 1003, 9007, -1);
    expectMatches(*list, ref, "list after its copy");
    // Record 9007 on day 1003 follows record 9001 on day 999 and record 2 on day 1002. Record 1
    // has moved to the end and record 9006 exists only in the copy, so the index is 2.
    EXPECT_EQ(FindTargIDInTxList(list.get(), 9007), 2);
}

// Lists of more lines than a chunk holds sort again after lines were placed, forwards and reversed.
TEST_F(TxListTest, LongListsSortAgainAndReverse) {
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        auto list = emptyList(2);
        list->tcrit->sortReverse = reverse; // order 2 never reverses
        auto byDate = emptyList(1);
        byDate->tcrit->sortReverse = reverse;
        for (uint32_t i = 0; i < 1200; ++i) {
            const DateType d(uint8_t(1 + (i * 7) % 28), uint8_t(1 + i % 12), 124);
            list->AddToList(line(i + 1, 100, d, int16_t(1 + i % 5)), i + 1, kTxListMsgTargRead);
            byDate->AddToList(line(i + 1, 100, d), i + 1, kTxListMsgTargRead);
        }
        // Just the date list is sorted before the 300 lines are placed. It can then be checked
        // that placing kept its order, while the account list is checked for what sorting does
        // afterwards.
        SortTxList(*byDate);
        for (uint32_t i = 0; i < 300; ++i) {
            const DateType d(uint8_t(1 + i % 28), 6, 124);
            list->PutTargInTxList(line(5000 + i, 100, d, int16_t(1 + i % 5)), nullptr);
            byDate->PutTargInTxList(line(5000 + i, 100, d), nullptr);
        }
        // Sorts the list and checks two things: no neighbours are out of order, and the record
        // numbers are the same set as before, so that a line lost or doubled during the sort is
        // noticed.
        auto sortedAgain = [](TxList& l) {
            std::vector<uint32_t> before;
            for (uint32_t i = 0; i < l.count; ++i) {
                before.push_back(l.item(i).recNum());
            }
            SortTxList(l);
            for (uint32_t i = 1; i < l.count; ++i) {
                if (TxListCompare(l, l.itemBytes(i - 1), l.itemBytes(i), false) > 0) {
                    return false;
                }
            }
            std::vector<uint32_t> after;
            for (uint32_t i = 0; i < l.count; ++i) {
                after.push_back(l.item(i).recNum());
            }
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            return before == after;
        };
        EXPECT_TRUE(sortedAgain(*list));
        ASSERT_EQ(list->count, 1500u);
        // Placing after the sort kept the sorted list in order already.
        std::vector<uint32_t> placedOrder = recNums(*byDate);
        EXPECT_TRUE(sortedAgain(*byDate));
        EXPECT_EQ(recNums(*byDate), placedOrder);
        // In order 1 the upper 16 bits of the sort key hold the date, so comparing them for the
        // first and last element shows the direction of the sort.
        const uint32_t firstDate = byDate->item(0).sortKey() >> 16;
        const uint32_t lastDate = byDate->item(byDate->count - 1).sortKey() >> 16;
        EXPECT_EQ(firstDate < lastDate, !reverse);
        // Many lines share 8 June, for instance those made at i = 5 and i = 17 and the placed
        // record 5035. An exact search therefore has to tell lines of equal date apart and arrive
        // at the same index as the lookup by record number.
        EXPECT_EQ(SearchTxListForTarg(*byDate, line(5007, 100, DateType(8, 6, 124)), nullptr, kSearchExact),
                  FindTargIDInTxList(byDate.get(), 5007));
    }
}

TEST_F(TxListTest, EntriesTellTheOwnerAndKeepTheOwnersBytes) {
    Trace trace;
    auto list = emptyList(1, false, 64, 0, trace.proc());
    for (uint32_t r : {1u, 2u, 3u}) {
        // Unlike AddToList followed by a sort, this route puts the line where it belongs and tells
        // the owner, so the list needs no SortTxList here.
        list->AddTargToTxList(line(r, 100, DateType(uint8_t(r), 4, 124)), r);
    }
    EXPECT_EQ(recNums(*list), (std::vector<uint32_t>{1, 2, 3}));
    list->item(0).put<uint32_t>(40, 0xC0FFEE); // the owner's own bytes
    list->item(0).setCashAccnt(9);
    // Moving line 1 after line 3 keeps its bytes.
    EXPECT_EQ(list->UpdateTargInTxList(line(1, 100, DateType(1, 4, 124)), line(1, 100, DateType(9, 4, 124)),
                                       1, nullptr),
              1);
    EXPECT_EQ(recNums(*list), (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_EQ(list->item(2).get<uint32_t>(40), 0xC0FFEEu);
    EXPECT_EQ(list->item(2).cashAccnt(), 9);
    EXPECT_EQ(trace.count(kTxListMsgUpdate), 1);

    // A line that is not listed: -1 and nobody is told.
    const size_t before = trace.calls.size();
    EXPECT_EQ(list->RemoveTargFromTxList(line(7, 100), 7, nullptr), -1);
    EXPECT_EQ(trace.calls.size(), before);
    EXPECT_EQ(list->RemoveTargFromTxList(line(2, 100, DateType(2, 4, 124)), 2, nullptr), 1);
    EXPECT_EQ(trace.count(kTxListMsgRemove), 1);

    EXPECT_FALSE(TxListItemIsValid(list.get(), -1));
    EXPECT_FALSE(TxListItemIsValid(list.get(), int32_t(list->count)));
    EXPECT_TRUE(TxListItemIsValid(list.get(), 0));
    // An index inside the count is not enough for a valid item; an element with record number 0 is
    // refused too.
    list->item(0).setRecNum(0);
    EXPECT_FALSE(TxListItemIsValid(list.get(), 0));
    // No element access ever leaves the element.
    EXPECT_EQ(list->item(0).get<uint64_t>(60), 0u);
    EXPECT_EQ(list->item(99999).bytes(), nullptr);
}

TEST_F(TxListTest, OrdersTiesAndReverse) {
    // Order 2: ties by record number, a cost line after its real line.
    auto byAccount = emptyList(2);
    Target cost = line(5, 100);
    cost.vTargKind = 2;
    // The cost line goes in before its real line and record 9 before the real 5, so the expected
    // order can't come from insertion order.
    byAccount->AddToList(cost, 5, kTxListMsgTargRead);
    byAccount->AddToList(line(9, 100), 9, kTxListMsgTargRead);
    byAccount->AddToList(line(5, 100), 5, kTxListMsgTargRead);
    SortTxList(*byAccount);
    EXPECT_EQ(recNums(*byAccount), (std::vector<uint32_t>{5, 5, 9}));
    EXPECT_EQ(byAccount->item(0).lineType(), 0);
    EXPECT_EQ(byAccount->item(1).lineType(), 2);

    // Order 12 reversed: amounts descending, ties ascending.
    auto byAmount = emptyList(12);
    byAmount->tcrit->sortReverse = true;
    for (auto [r, cents] : {std::pair{1u, 100LL}, {2u, 300LL}, {3u, 100LL}, {4u, 200LL}}) {
        byAmount->AddToList(line(r, cents), r, kTxListMsgTargRead);
    }
    SortTxList(*byAmount);
    EXPECT_EQ(recNums(*byAmount), (std::vector<uint32_t>{2, 4, 1, 3}));
    // A line placed later finds its place in the same order.
    EXPECT_EQ(byAmount->PutTargInTxList(line(5, 250), nullptr), 1);
    EXPECT_EQ(SearchTxListForTarg(*byAmount, line(3, 100), nullptr, kSearchExact), 4);
}

TEST_F(TxListTest, RegisterOrderGroupsChecksAndFindsDates) {
    auto reg = emptyList(10, true);
    Target deposit = line(1, 100, DateType(5, 4, 124));
    deposit.view = 2;
    Target billPayment = line(2, 100, DateType(5, 4, 124));
    billPayment.view = 14;
    Target check = line(3, 100, DateType(5, 4, 124));
    check.view = 3;
    check.toPrint = true;
    Target plainCheck = line(4, 100, DateType(5, 4, 124));
    plainCheck.view = 3;
    for (Target* t : {&deposit, &billPayment, &check, &plainCheck}) {
        reg->AddToList(*t, uint32_t(TargOwnRecNum(*t)), kTxListMsgTargRead);
    }
    SortTxList(*reg);
    // All four lines share a date, so the rest of the key decides. The check still to be printed
    // comes after the plain one although its record number is lower: 4 before 3.
    EXPECT_EQ(recNums(*reg), (std::vector<uint32_t>{1, 2, 4, 3}));
    EXPECT_EQ(FindDateInRegTxList(*reg, DateType(5, 4, 124)), 0);
    EXPECT_EQ(FindDateInRegTxList(*reg, DateType(6, 4, 124)), -1);
    EXPECT_EQ(FindTargIDInTxList(reg.get(), 4), 2);
    EXPECT_EQ(FindTargIDInTxList(reg.get(), 77), -1);
    // Taking an element closes its key slot; the others still compare right.
    EXPECT_EQ(reg->TakeTargFromTxList(billPayment, nullptr, nullptr), 1);
    // With record 2 gone the order is 1, 4, 3, so both checks have moved down by one. A key left
    // in its old slot would be compared with the wrong element and the search would miss.
    EXPECT_EQ(SearchTxListForTarg(*reg, check, nullptr, kSearchExact), 2);
    EXPECT_EQ(SearchTxListForTarg(*reg, plainCheck, nullptr, kSearchExact), 1);
}

TEST_F(TxListTest, ALineBelongsInAListByItsOwnAccountOrByItsCostLines) {
    Target sale = line(10, 1000, DateType(10, 4, 124), 3);
    sale.item = 2;
    sale.cogsAmount = Money(400);
    Target plain = line(11, 500, DateType(10, 4, 124), 5);
    // Makes a list limited to one account. The criteria are verified before they are stored, and
    // the connection is set because the test for a line's cost accounts concerns its item.
    const auto listOn = [&](int16_t accnt) {
        auto list = emptyList(0);
        TCritType crit;
        crit.accntCrit.crit = accnt;
        crit.accntCrit.exclusive = 1;
        VerifyTCrit(crit);
        list->tcrit = std::make_unique<TCritType>(crit);
        list->connection = &*edit;
        return list;
    };
    const struct {
        const char* what;
        int16_t accnt;
        bool sale, plain;
    } cases[] = {{"the sale's own account", 3, true, false},
                 {"the item's asset account", 6, true, false},
                 {"the item's cost-of-goods account", 7, true, false},
                 {"the plain line's account", 5, false, true},
                 {"an account neither uses", 12, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto list = listOn(c.accnt);
        // The sale matches three accounts: its own 3, and 6 and 7 through the cost lines that item
        // 2 implies. The plain line has no item, so it matches account 5 alone.
        EXPECT_EQ(TargsInTxList(sale, 10, *list, nullptr, nullptr, nullptr), c.sale);
        EXPECT_EQ(TargsInTxList(plain, 11, *list, nullptr, nullptr, nullptr), c.plain);
    }
    // A list without criteria holds every line.
    auto open = emptyList(0);
    open->tcrit.reset();
    EXPECT_TRUE(TargsInTxList(plain, 11, *open, nullptr, nullptr, nullptr));
}

TEST_F(TxListTest, VirtualLinesAndReadingBack) {
    Target sale;
    sale.accnt = 3;
    sale.item = 2;
    sale.amount = Money(1000);
    sale.cogsAmount = Money(400);
    Target out;
    // Kind 2 gives the asset side of the sale's cost in account 6, and kind 3 the cost-of-goods
    // side in account 7 with a negative amount.
    ASSERT_TRUE(TxlMakeVTarg(nullptr, sale, 2, 10, out));
    EXPECT_EQ(out.accnt, 6);
    EXPECT_EQ(out.vTargKind, 2);
    ASSERT_TRUE(TxlMakeVTarg(nullptr, sale, 3, 10, out));
    EXPECT_EQ(out.accnt, 7);
    EXPECT_TRUE(out.amount.IsNegative());
    Target service = sale;
    service.item = 1;
    EXPECT_FALSE(TxlMakeVTarg(nullptr, service, 2, 10, out));
    // Item 1 has no cost lines, so the call returns false, yet the output is still written and its
    // kind is 1. A caller has to look at the result, not at whether the output changed.
    EXPECT_EQ(out.vTargKind, 1);

    // A filtered element whose cash account is the line's own leaves the sibling account alone.
    auto list = emptyList(1);
    list->AddToList(line(1, 100), 1, kTxListMsgTargRead);
    // The element is a view on the list's bytes, so the setters change what TxListTargReadVTargs
    // reads. The read then replaces the line's amount and date with the cash values 40 and 2 May.
    TxItem e = list->item(0);
    e.setFlags(kTxItemFiltered);
    e.setCashAccnt(1);
    e.setCashAmount(Money(40));
    e.setCashDate(DateType(2, 5, 124));
    Target read = line(1, 100);
    read.siblingAccnt = 5;
    TxListTargReadVTargs(read, *list, 0);
    EXPECT_EQ(read.siblingAccnt, 5);
    EXPECT_EQ(read.amount, Money(40));
    EXPECT_EQ(read.date.Get(), DateType(2, 5, 124).Get());
}

TEST_F(TxListTest, RegistryLocksAndTheDestroyNotice) {
    TxListInit();
    std::vector<const void*> destroyed;
    auto token = NotificationCenter::defaultCenter().addObserver(
        u"NOTIFY_TXLIST_DESTROY", [&](const TFNotice& n) { destroyed.push_back(n.dat1().pointerValue()); });
    auto a = emptyList(1);
    auto b = emptyList(1);
    ASSERT_EQ(TxListRegistry().size(), 2u);
    EXPECT_EQ(TxListRegistry()[0].hTxList, a.get());
    EXPECT_EQ(b->listRef, a->listRef + 1);
    // Locks are counted: after two locks the first unlock leaves the list locked and the second
    // releases it.
    TxListLock(a.get());
    TxListLock(a.get());
    TxListUnlock(a.get());
    EXPECT_TRUE(a->isLocked);
    TxListUnlock(a.get());
    EXPECT_FALSE(a->isLocked);
    EXPECT_EQ(TxListUnlock(nullptr), nullptr);
    // The address is saved before the reset because it is needed afterwards, purely for comparing
    // with the pointer in the destroy notice.
    const void* gone = a.get();
    a.reset();
    ASSERT_EQ(TxListRegistry().size(), 1u);
    EXPECT_EQ(TxListRegistry()[0].hTxList, b.get());
    EXPECT_EQ(destroyed, (std::vector<const void*>{gone}));
    // The observer refers to a local vector, so it is removed before the test ends and before the
    // second list is destroyed.
    NotificationCenter::defaultCenter().removeObserver(token);
    // This empties the registry while the second list is still alive. The list stays usable, as
    // the add and the copy below show.
    TxListFini();
    EXPECT_TRUE(TxListRegistry().empty());

    // The copy an edit buffer makes is not registered and keeps the elements.
    b->AddToList(line(3, 100), 3, kTxListMsgTargRead);
    std::unique_ptr<TxList> copy = b->Copy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->count, 1u);
    EXPECT_EQ(copy->item(0).recNum(), 3u);
}

} // namespace

// Sort keys hold dates as day keys: lines of 2027 and 2028 keep the calendar's order, by date alone, by an
// account and its dates, and in a register's own key records.
TEST_F(TxListTest, DatesOf2027And2028SortInTheCalendarsOrder) {
    // The years 127 and 128 mean 2027 and 2028, and 127 is the largest number seven bits can hold.
    // A 16-bit key with five bits for the day and four for the month would turn 128 into 0 and
    // sort 2028 first.
    const DateType dates[] = {DateType(1, 1, 128), DateType(31, 12, 127), DateType(29, 2, 128),
                              DateType(15, 12, 127), DateType(31, 12, 199)};
    for (uint8_t sortBy : {uint8_t(1), uint8_t(2), uint8_t(10)}) {
        // The cast makes the trace show a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(sortBy));
        auto list = emptyList(sortBy, sortBy == 10);
        for (uint32_t i = 0; i < std::size(dates); ++i)
            ASSERT_TRUE(list->AddToList(line(i + 1, 100, dates[i]), i + 1, kTxListMsgTargRead));
        SortTxList(*list);
        EXPECT_EQ(recNums(*list), (std::vector<uint32_t>{4, 2, 1, 3, 5}));
    }
}
