#pragma once

// Writing store objects as records of the other edition: the values of an object by the older layouts'
// field names, a memory record of a layout filled from such values, and the generic steps that write one
// record per object of an entity (with the placeholders of deleted list entries) and a list's display order.

#include "convert/legacy/LegacyRecordFill.h"
#include "convert/legacy/LegacyRecords.h"
#include "dict/DataDict.h"
#include "dict/DataDictTypes.h"
#include "dict/DataListInfo.h"
#include "store/Object.h"

#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace convert {

class DBToCIndex;

// The values of an object by the older layouts' names: attributes by their older field name (color_red
// is color.red, addr0 is addr[0], tfdeleted is deleted, hidden is isHidden), to-ones by their old-layout
// name with the target's record number.
QVariantMap LegacyFieldsOf(DBToCIndex& converter, const store::Object& mo);

// Fills the target record from the object's values and the overrides (which win).
using RemapRoutine = std::function<void(DBToCIndex& converter, const store::Object& mo, QVariantMap& values)>;

enum CallBackChoice : int { kNoScrambler = 0, kTxnScrambler = 1, kListScrambler = 2 };

// The memory form of a layout: the generated record structure, made afresh (zeroed) for each record.
class RecordArea {
public:
    virtual ~RecordArea() = default;
    virtual void* data() = 0;
    // After the fields are filled: blocks the record points to (the area owns them).
    virtual void attach(const QVariantMap& values) { (void)values; }
};
template <class Record>
class TypedRecordArea : public RecordArea {
public:
    void* data() override { return &m_record; }

private:
    Record m_record{};
};
using RecordAreaMaker = std::function<std::unique_ptr<RecordArea>()>;

// One packed record per object of the entity under (index, key, record number), then a deleted record for
// every record number that the list still counts deletes of; false when a write failed (the converter's
// error is then set). The remap may change the values, the converter's key and record number, or skip.
bool CompressedRecBufConvertWith(DBToCIndex& converter, const QString& entity, int16_t index, int32_t key,
                                 std::unique_ptr<DataListInfo> layout, int scrambler,
                                 const RemapRoutine& remap, const RecordAreaMaker& makeArea);
template <class Record>
bool CompressedRecBufConvert(DBToCIndex& converter, const QString& entity, int16_t index, int32_t key,
                             std::unique_ptr<DataListInfo> layout, int scrambler, const RemapRoutine& remap) {
    return CompressedRecBufConvertWith(converter, entity, index, key, std::move(layout), scrambler, remap,
                                       [] { return std::make_unique<TypedRecordArea<Record>>(); });
}
// One unpacked record per object, in the file's byte order, filed after the remap.
bool DataDictRecBufConvertWith(DBToCIndex& converter, const QString& entity, int16_t index, int32_t key,
                               std::unique_ptr<DataDictInfo> dict, int scrambler, const RemapRoutine& remap,
                               const RecordAreaMaker& makeArea);
template <class Record>
bool DataDictRecBufConvert(DBToCIndex& converter, const QString& entity, int16_t index, int32_t key,
                           std::unique_ptr<DataDictInfo> dict, int scrambler, const RemapRoutine& remap) {
    return DataDictRecBufConvertWith(converter, entity, index, key, std::move(dict), scrambler, remap,
                                     [] { return std::make_unique<TypedRecordArea<Record>>(); });
}
// The stored tagged buffer of blob recNum as record (6, 0, recNum); nothing when there is none.
bool TagBufRecordConvert(DBToCIndex& converter, uint32_t recNum);
// The list's display order as 16-bit entries to record (6, 0, list id + 10).
bool CopyEdListDisplayIndexToCIndex(DBToCIndex& converter, int listId);
// Writes 16-bit values as an array record.
bool WriteShortArray(DBToCIndex& converter, int16_t index, int32_t key, uint32_t recNum,
                     const std::vector<int16_t>& values);
// Raw bytes as one record, optionally scrambled.
bool WriteRawRecord(DBToCIndex& converter, int16_t index, int32_t key, uint32_t recNum,
                    const QByteArray& bytes, DBCallback* scrambler = nullptr);

// A transaction line filed with all its keys at once: its bytes under the empty text key of index 49,
// and the same record under each index its layout names (date, account, name, item, pay item, to print,
// uncleared, service number) that the line has a value for, so that the other edition finds a line from
// any of them. A key that cannot be added takes the keys already added back with it.
class CDBMultiKeyRecord : public DBRecord {
public:
    static constexpr int16_t kLineIndex = 49;
    struct Key {
        int16_t index = 0;
        int16_t value = 0;
    };
    CDBMultiKeyRecord(CFILE& file, uint32_t recNum, std::vector<Key> keys);

    // The indexes a line is keyed by, with the line field each takes its key from: one per index key of
    // the layout's field definitions. Then the keys of one line from its values.
    using KeyFields = std::vector<std::pair<int16_t, QString>>;
    static KeyFields KeyFieldsOf(const std::vector<DataListItem>& definitions);
    static std::vector<Key> KeysOf(const KeyFields& fields, const QVariantMap& values);

    void InstallCallbacks(DBCallback* callback) override;
    bool InternalWrite(const void* data, uint32_t length) override;
    // The first library error, or 0.
    int AddMultiKeyRecord(const void* data, uint32_t length);

    bool writeKeys = true;

private:
    uint32_t m_lineRecNum;
    std::vector<Key> m_keys;
    DBCallback* m_scrambler = nullptr;
};

// The scrambler of a choice (none for 0).
std::unique_ptr<DBCallback> MakeScrambler(int choice);

} // namespace convert
