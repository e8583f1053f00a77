/*
 * Works out which numbers a pool may still hand out from what a RecNumSource reports as used, and
 * splits document numbers into text and number. Some pools start above the highest used number,
 * others also offer the gaps between used ones. A failed read gives no set at all, because a set
 * built without one entity's numbers could offer a number already taken.
 */
#include "users/TFVeravorAvida.h"

#include <QStringList>

#include <algorithm>

namespace {

// The highest recNum over several entities; none when one could not be read.
std::optional<int64_t> maxOver(const QStringList& entities, const QString& attribute,
                               const RecNumSource& source) {
    // Starting from 0 means a negative maximum counts as 0.
    int64_t highest = 0;
    for (const QString& entity : entities) {
        const auto value = source.maxIntegerAttribute(entity, attribute);
        if (!value) {
            return std::nullopt;
        }
        highest = std::max(highest, *value);
    }
    return highest;
}

// The numbers from one above `highest` (but from `floor` at least) up to `ceiling`.
RecNumIndexSet above(int64_t highest, int64_t floor, int32_t ceiling) {
    RecNumIndexSet set;
    const int64_t from = std::max(highest + 1, floor);
    // The test comes before the cast, so the start is known to fit 32 bits. When the numbers are
    // used up, the set stays empty.
    if (from <= ceiling) {
        set.addRange(int32_t(from), ceiling);
    }
    return set;
}

// The numbers 1..ceiling that none of the entities uses.
std::optional<RecNumIndexSet> unused(const QStringList& entities, int32_t ceiling,
                                     const RecNumSource& source) {
    QList<int32_t> used;
    for (const QString& entity : entities) {
        const auto nums = source.recNums(entity);
        if (!nums) {
            return std::nullopt;
        }
        used.append(*nums);
    }
    // The walk below needs ascending order. Used numbers 2, 2, 5 with a ceiling of 8 give 1..1,
    // 3..4 and 6..8.
    std::sort(used.begin(), used.end());
    RecNumIndexSet set;
    int64_t next = 1;
    for (const int32_t n : used) {
        if (n < next) {
            continue; // duplicates and numbers out of range
        }
        if (n > ceiling) {
            break;
        }
        // When n equals next there is no gap, and addRange ignores the reversed range.
        set.addRange(int32_t(next), n - 1);
        next = int64_t(n) + 1;
    }
    if (next <= ceiling) {
        set.addRange(int32_t(next), ceiling);
    }
    return set;
}

} // namespace

std::optional<RecNumIndexSet> TFVeravorAvida::buildFreeRecNumSetForPoolKey(const QString& poolKey,
                                                                           const RecNumSource& source) {
    const QString recNum = QStringLiteral("recNum");
    if (poolKey == kGetNextRecNumClientsKey) {
        // These entities draw on one pool, so the highest number over all of them counts.
        const auto highest =
            maxOver({QStringLiteral("masters"), QStringLiteral("targs"), QStringLiteral("links"),
                     QStringLiteral("memTxnMasters"), QStringLiteral("memTxnTargs")},
                    recNum, source);
        return highest ? std::optional(above(*highest, 1, kMaxPoolRecNum)) : std::nullopt;
    }
    if (poolKey == kFormsTemplatesKey) {
        const auto highest = maxOver({QStringLiteral("formTemplate")}, recNum, source);
        return highest ? std::optional(above(*highest, kFirstFormTemplateNum, kMaxPoolRecNum)) : std::nullopt;
    }
    if (poolKey == kGetRecordIDClientsKey) {
        const auto highest =
            maxOver({QStringLiteral("w2AdjustBLOBs"), QStringLiteral("payItemYTDBLOBs")}, recNum, source);
        if (!highest) {
            return std::nullopt;
        }
        // kFirstRecordID applies only while the highest number is 0. A highest of 5 continues at
        // 6, whatever kFirstRecordID is.
        return *highest == 0 ? above(0, kFirstRecordID, kMaxRecordID) : above(*highest, 1, kMaxRecordID);
    }
    if (poolKey == kBillableRecordsKey) {
        const auto highest =
            maxOver({QStringLiteral("activities"), QStringLiteral("vehicleTrips")}, recNum, source);
        return highest ? std::optional(above(*highest, 1, kMaxPoolRecNum)) : std::nullopt;
    }
    if (poolKey == kAuditDictRecNumPoolKey) {
        // Numbers of deleted records come back here, as gaps are offered too.
        return unused({QStringLiteral("auditDictItems")}, kMaxPoolRecNum, source);
    }
    if (poolKey == kGeneralRecNumPoolKey) {
        return unused({QStringLiteral("dictItems"), QStringLiteral("mileageRates"),
                       QStringLiteral("itemToPayItems"), QStringLiteral("memRptHdrs")},
                      kMaxPoolRecNum, source);
    }
    return std::nullopt;
}

RecNumIndexSet TFVeravorAvida::freeRecNumsIn(const RecNumIndexSet& freeRecNums,
                                             const RecNumIndexSet& usedRecNums) {
    RecNumIndexSet gaps = freeRecNums;
    // Keeps only free numbers below the highest used one. With 3..4 and 8..20 free and 7 the
    // highest used, 3..4 remains. With nothing used, the cut at 1 leaves no positive number.
    gaps.removeFrom(usedRecNums.isEmpty() ? 1 : usedRecNums.last());
    return gaps;
}

std::optional<int64_t> TFVeravorAvida::maxRecNumForEntityName(const QString& entity,
                                                              const RecNumSource& source) {
    return source.maxIntegerAttribute(entity, QStringLiteral("recNum"));
}

std::optional<int64_t> TFVeravorAvida::maxMasterTransNum(const RecNumSource& source) {
    return maxOver({QStringLiteral("masters"), QStringLiteral("auditMasters")}, QStringLiteral("transNum"),
                   source);
}

// Takes the last run of digits as the number, searching from the end: "2024-17b" gives prefix
// "2024-", number 17 and suffix "b". Leading zeros are lost in the number, so "A007" gives 7.
// Without digits, or with more than 18 in the run, it answers false and leaves the outputs
// untouched. Each output pointer may be null.
bool TFVeravorAvida::getDocumentNumPrefix(QString* prefix, QString* suffix, int64_t* number,
                                          const QString& document) {
    // Only ASCII digits count; QChar::isDigit would also accept digits of other scripts.
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype end = document.size();
    while (end > 0 && !isDigit(document[end - 1])) {
        --end;
    }
    qsizetype start = end;
    while (start > 0 && isDigit(document[start - 1])) {
        --start;
    }
    // Up to 18 digits always fit in 64 bits.
    if (start == end || end - start > 18) {
        return false;
    }
    const int64_t value = document.mid(start, end - start).toLongLong();
    if (prefix) {
        *prefix = document.left(start);
    }
    if (suffix) {
        *suffix = document.mid(end);
    }
    if (number) {
        *number = value;
    }
    return true;
}
