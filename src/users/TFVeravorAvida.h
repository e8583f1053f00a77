#pragma once

#include "users/RecNumIndexSet.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Keys of the record-number pools that the company document keeps (one pool of free numbers per key).
inline const QString kGetNextRecNumClientsKey = QStringLiteral("kGetNextRecNumClientsKey");
inline const QString kGeneralRecNumPoolKey = QStringLiteral("kGeneralRecNumPoolKey");
inline const QString kGetRecordIDClientsKey = QStringLiteral("kGetRecordIDClientsKey");
inline const QString kAuditDictRecNumPoolKey = QStringLiteral("kAuditDictRecNumPoolKey");
inline const QString kBillableRecordsKey = QStringLiteral("kBillableRecordsKey");
inline const QString kFormsTemplatesKey = QStringLiteral("kFormsTemplatesKey");

// Numbers asked of the server at a time when a pool is filled in a shared company file.
inline constexpr int kRecNumServerBatchSize = 100;

// What the pools need to read from the company store. The store layer implements it over a context.
class RecNumSource {
public:
    virtual ~RecNumSource() = default;
    // The highest value of an integer attribute among the entity's objects; 0 when there are none;
    // none when the store could not be read.
    virtual std::optional<int64_t> maxIntegerAttribute(const QString& entity,
                                                       const QString& attribute) const = 0;
    // Every record number the entity's objects use; none when the store could not be read.
    virtual std::optional<QList<int32_t>> recNums(const QString& entity) const = 0;
};

// The record-number pools and store questions shared by the program and the multi-user protocol.
class TFVeravorAvida {
public:
    static constexpr int32_t kMaxPoolRecNum = 2147483646;
    static constexpr int32_t kMaxRecordID = 32767;
    static constexpr int32_t kFirstRecordID = 5000;
    static constexpr int32_t kFirstFormTemplateNum = 1000;

    // The numbers free in the pool of the key, as the store leaves them. None for an unknown key, and none
    // when the store could not be read, so that no pool is ever built from a partial view of used numbers.
    static std::optional<RecNumIndexSet> buildFreeRecNumSetForPoolKey(const QString& poolKey,
                                                                      const RecNumSource& source);
    // The free numbers below the highest used one (the gaps of a list).
    static RecNumIndexSet freeRecNumsIn(const RecNumIndexSet& freeRecNums, const RecNumIndexSet& usedRecNums);
    // The highest recNum of an entity; 0 when it has none; none when the store could not be read.
    static std::optional<int64_t> maxRecNumForEntityName(const QString& entity, const RecNumSource& source);
    // The highest transaction number of the headers and the audited headers.
    static std::optional<int64_t> maxMasterTransNum(const RecNumSource& source);
    // Splits a document number into text before the last run of digits, that number, and the text after.
    // False when the text holds no digits or the number is too long to hold.
    static bool getDocumentNumPrefix(QString* prefix, QString* suffix, int64_t* number,
                                     const QString& document);
};
