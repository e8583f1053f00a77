/*
 * Covers the handing out of record numbers, from the range set that holds free numbers, through
 * the pools built from what a store already uses, to the splitting of document numbers. The pools
 * read through a source interface, which a fake fills from hash tables, so each test states
 * exactly which numbers are taken. Some pools start above the highest used number, while others
 * also offer the gaps below it. An unreadable entity yields no result at all, which is kept apart
 * from an entity with no records.
 */
#include "users/TFVeravorAvida.h"

#include <QHash>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Entities with their record numbers (and transaction numbers), as a store would answer.
class FakeSource final : public RecNumSource {
public:
    // An entity absent from this table reads as having no records, so a case lists only the
    // entities it cares about.
    QHash<QString, QList<int32_t>> recNumsByEntity;
    QHash<QString, int64_t> maxTransNum;
    QString failing; // an entity whose reads fail

    std::optional<int64_t> maxIntegerAttribute(const QString& entity,
                                               const QString& attribute) const override {
        // A failed read gives no value rather than 0, since 0 is the answer for an entity without
        // records.
        if (entity == failing) {
            return std::nullopt;
        }
        if (attribute == QStringLiteral("transNum")) {
            return maxTransNum.value(entity, 0);
        }
        // An attribute other than transNum is answered with the highest record number, whatever
        // its name.
        const QList<int32_t> nums = recNumsByEntity.value(entity);
        return nums.isEmpty() ? 0 : *std::max_element(nums.begin(), nums.end());
    }
    std::optional<QList<int32_t>> recNums(const QString& entity) const override {
        if (entity == failing) {
            return std::nullopt;
        }
        return recNumsByEntity.value(entity);
    }
};

TEST(RecNumIndexSet, KeepsRangesMergedAndSplit) {
    RecNumIndexSet set;
    set.addRange(10, 20);
    set.addRange(21, 25); // touching: one range
    set.addRange(30, 40);
    // 5 to 32 swallows 10 to 25 and overlaps 30 to 40, which leaves the single range 5 to 40 with
    // 36 numbers.
    set.addRange(5, 32); // bridges both
    EXPECT_EQ(set.rangeCount(), 1u);
    EXPECT_EQ(set.count(), 36);
    set.remove(7);
    // Removing a number that is already gone changes nothing; the set stays split into 5 to 6 and
    // 8 to 40.
    set.remove(7);
    EXPECT_EQ(set.rangeCount(), 2u);
    EXPECT_FALSE(set.contains(7));
    EXPECT_TRUE(set.contains(6));
    EXPECT_TRUE(set.contains(8));
    EXPECT_EQ(set.takeFirst(), 5);
    EXPECT_EQ(set.takeFirst(), 6);
    EXPECT_EQ(set.first(), 8);
    set.removeBelow(3); // below every number: unchanged
    EXPECT_EQ(set.first(), 8);
    // The bound itself is kept, so 39 and 40 remain.
    set.removeBelow(39);
    EXPECT_EQ(set.first(), 39);
    EXPECT_EQ(set.count(), 2);
    EXPECT_EQ(set.last(), 40);
    set.addRange(60, 70);
    // Cuts inside the range 60 to 70 and drops 65 itself, leaving 60 to 64. The later cut at 45
    // falls between two ranges and removes the upper one whole.
    set.removeFrom(65);
    EXPECT_EQ(set.last(), 64);
    set.removeFrom(45);
    EXPECT_EQ(set.last(), 40);
    set.removeBelow(100);
    EXPECT_TRUE(set.isEmpty());
    // An empty set answers 0 from last, takeFirst and first, so 0 means that no number is left.
    EXPECT_EQ(set.last(), 0);
    EXPECT_EQ(set.takeFirst(), 0);
    EXPECT_EQ(set.first(), 0);
}

TEST(RecNumPools, FreeNumbersByPool) {
    const int32_t top = TFVeravorAvida::kMaxPoolRecNum;
    struct Case {
        const char* name;
        QString key;
        QHash<QString, QList<int32_t>> used;
        int32_t first;
        int64_t count;
    };
    // For pools that only go upward, the count runs from the first free number to the top: a
    // highest use of 40 gives 41 and top - 40. In the general pool the used numbers are 1, 2, 3
    // and 5, with the repeated 2 counted once and -4 and 0 ignored, so 4 is free first and top - 4
    // remain. Record ids end at 32767, and with that number in use the pool exists but is empty.
    const Case cases[] = {
        {"general numbers on an empty file", kGetNextRecNumClientsKey, {}, 1, top},
        {"general numbers above every transaction record",
         kGetNextRecNumClientsKey,
         {{"masters", {7}}, {"targs", {3, 40}}, {"memTxnTargs", {12}}},
         41,
         top - 40},
        {"record ids on an empty file", kGetRecordIDClientsKey, {}, 5000, 32767 - 4999},
        {"record ids above a low one", kGetRecordIDClientsKey, {{"payItemYTDBLOBs", {12}}}, 13, 32767 - 12},
        {"record ids used up", kGetRecordIDClientsKey, {{"w2AdjustBLOBs", {32767}}}, 0, 0},
        {"templates from 1000 at least", kFormsTemplatesKey, {{"formTemplate", {1, 999}}}, 1000, top - 999},
        {"templates above a high one", kFormsTemplatesKey, {{"formTemplate", {1500}}}, 1501, top - 1500},
        {"billable records", kBillableRecordsKey, {{"vehicleTrips", {9}}, {"activities", {4}}}, 10, top - 9},
        {"audit dictionary gaps", kAuditDictRecNumPoolKey, {{"auditDictItems", {1, 2, 4}}}, 3, top - 3},
        {"general pool refills freed numbers",
         kGeneralRecNumPoolKey,
         {{"dictItems", {1, 5}}, {"mileageRates", {2, 2}}, {"memRptHdrs", {-4, 0}}, {"itemToPayItems", {3}}},
         4,
         top - 4},
    };
    for (const Case& c : cases) {
        FakeSource source;
        source.recNumsByEntity = c.used;
        const auto pool = TFVeravorAvida::buildFreeRecNumSetForPoolKey(c.key, source);
        // Stops the test when there is no pool, because the next lines dereference it.
        ASSERT_TRUE(pool) << c.name;
        EXPECT_EQ(pool->first(), c.first) << c.name;
        EXPECT_EQ(pool->count(), c.count) << c.name;
    }
}

TEST(RecNumPools, GapsOfTheGeneralPoolStayFree) {
    FakeSource source;
    source.recNumsByEntity = {{"mileageRates", {1, 2, 6}}};
    auto pool = TFVeravorAvida::buildFreeRecNumSetForPoolKey(kGeneralRecNumPoolKey, source);
    ASSERT_TRUE(pool);
    // Each take removes the number, so the calls walk through the gap 3 to 5 and then step over
    // the used 6.
    EXPECT_EQ(pool->takeFirst(), 3);
    EXPECT_EQ(pool->takeFirst(), 4);
    EXPECT_EQ(pool->takeFirst(), 5);
    EXPECT_EQ(pool->takeFirst(), 7);
    EXPECT_TRUE(pool->contains(TFVeravorAvida::kMaxPoolRecNum));
}

TEST(RecNumPools, ListGapsLieBelowTheHighestUsedNumber) {
    RecNumIndexSet used;
    used.addRange(1, 3);
    used.addRange(6, 6);
    used.addRange(9, 9);
    RecNumIndexSet free;
    free.addRange(4, 5);
    free.addRange(7, 8);
    free.addRange(10, 32767);
    RecNumIndexSet gaps;
    gaps.addRange(4, 5);
    gaps.addRange(7, 8);
    // The highest used number is 9, so 4 to 5 and 7 to 8 count as gaps while the free range from
    // 10 up does not. With nothing used there is no upper bound to lie below, and the result is
    // empty.
    EXPECT_EQ(TFVeravorAvida::freeRecNumsIn(free, used), gaps);
    EXPECT_TRUE(TFVeravorAvida::freeRecNumsIn(free, RecNumIndexSet()).isEmpty());
}

TEST(RecNumPools, NoPoolForAnUnknownKeyOrAnUnreadableStore) {
    FakeSource source;
    EXPECT_FALSE(TFVeravorAvida::buildFreeRecNumSetForPoolKey(QStringLiteral("kNoSuchPool"), source));
    // One unreadable entity is enough to deny the whole pool, even though the others read as
    // empty.
    source.failing = QStringLiteral("links");
    EXPECT_FALSE(TFVeravorAvida::buildFreeRecNumSetForPoolKey(kGetNextRecNumClientsKey, source));
    source.failing = QStringLiteral("memRptHdrs");
    EXPECT_FALSE(TFVeravorAvida::buildFreeRecNumSetForPoolKey(kGeneralRecNumPoolKey, source));
    // The same entity still fails here, but the template pool does not depend on it and is built.
    EXPECT_TRUE(TFVeravorAvida::buildFreeRecNumSetForPoolKey(kFormsTemplatesKey, source));
}

TEST(RecNumPools, HighestTransactionNumber) {
    FakeSource source;
    EXPECT_EQ(TFVeravorAvida::maxMasterTransNum(source), 0);
    source.maxTransNum = {{"masters", 17}, {"auditMasters", 23}};
    EXPECT_EQ(TFVeravorAvida::maxMasterTransNum(source), 23);
    source.failing = QStringLiteral("auditMasters");
    // The 17 from masters is readable, yet no maximum is given, since the failed entity could hold
    // a higher one.
    EXPECT_FALSE(TFVeravorAvida::maxMasterTransNum(source));
}

TEST(DocumentNumbers, SplitAroundTheLastRunOfDigits) {
    struct Case {
        QString text;
        bool ok;
        QString prefix;
        int64_t number;
        QString suffix;
    };
    // In A1B22C the last run is 22, so the earlier 1 stays in the prefix A1B. Leading zeros are
    // not kept in the number: 0042 becomes 42. Nineteen nines would not fit in int64_t, and such a
    // run is refused rather than cut.
    const Case cases[] = {
        {"INV-0042A", true, "INV-", 42, "A"},
        {"1001", true, "", 1001, ""},
        {"A1B22C", true, "A1B", 22, "C"},
        {"ABC", false, "", 0, ""},
        {"", false, "", 0, ""},
        {"X" + QString(18, QLatin1Char('9')), true, "X", 999999999999999999, ""}, // 18 digits at most
        {"X" + QString(19, QLatin1Char('9')), false, "", 0, ""},
        {"X\u0663\u0664", false, "", 0, ""}, // digits of another script are text
    };
    for (const Case& c : cases) {
        // Starting values that no successful case expects, so an output left unwritten shows up as
        // a mismatch.
        QString prefix = QStringLiteral("?");
        QString suffix = QStringLiteral("?");
        int64_t number = -1;
        EXPECT_EQ(TFVeravorAvida::getDocumentNumPrefix(&prefix, &suffix, &number, c.text), c.ok)
            << c.text.toStdString();
        // The outputs are compared only after a successful split; nothing is required of them
        // after a refusal.
        if (c.ok) {
            EXPECT_EQ(prefix, c.prefix) << c.text.toStdString();
            EXPECT_EQ(number, c.number) << c.text.toStdString();
            EXPECT_EQ(suffix, c.suffix) << c.text.toStdString();
        }
    }
}

} // namespace
