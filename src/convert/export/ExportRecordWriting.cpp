/*
 * Turns store objects into records of the other edition's file. For each object the property
 * values go into a map keyed by older field names, a remap routine may change that map, a fresh
 * memory record is filled from it, and a record buffer writes it through DBRecord. The converter
 * carries the state between these steps: the current object, key, record number (refCon) and skip
 * flag are set before the remap and read after it, so the order matters. Transaction lines take
 * their own path through CDBMultiKeyRecord, which files one record under several indexes.
 */
#include "convert/export/ExportRecordWriting.h"

#include "convert/conversion/CIndexToDB.h"
#include "convert/export/ExportToOtherEdition.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "core/values/StoredAmount.h"
#include "dict/DataDictRecordBuffer.h"
#include "dict/DataDictTypes.h"
#include "dict/DataListInfo.h"
#include "records/ByteOrder.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/StoreValues.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace convert {

namespace {

constexpr int16_t kSingleRecordIndex = 6;
constexpr uint32_t kDisplayOrderBase = 10;

// The older field names of an entity's properties (empty: the property gives no field), once per entity.
struct PropertyKeys {
    // Both lists run parallel to the entity's properties and are read by PropertyDesc::index, so
    // every property pushes an entry, even an empty one.
    std::vector<QString> keys;
    std::vector<QString> aliases;
};
// The reference points into the static hash, and a later insert for another entity may move the
// entries, so use it at once and do not keep it.
const PropertyKeys& propertyKeys(const store::EntityDesc& entity) {
    static QHash<const store::EntityDesc*, PropertyKeys> cache;
    auto found = cache.find(&entity);
    if (found == cache.end()) {
        PropertyKeys k;
        for (const store::PropertyDesc& p : entity.properties) {
            QString key, alias;
            // A to-one without a tf2009 entry, a transient attribute and any other kind of
            // property leave the key empty, and LegacyFieldsOf then passes over them.
            if (p.isToOne())
                key = p.userInfo.value(QStringLiteral("tf2009")).toString();
            else if (p.isAttribute() && !p.transient)
                key = CIndexToDB::attribToCindexKey(p.name);
            // These two are also stored under their store names, so a layout or remap finds the
            // value by either name.
            if (p.name == QLatin1String("tfdeleted"))
                alias = QStringLiteral("tfdeleted");
            else if (p.name == QLatin1String("hidden"))
                alias = QStringLiteral("hidden");
            k.keys.push_back(key);
            k.aliases.push_back(alias);
        }
        found = cache.insert(&entity, std::move(k));
    }
    return *found;
}

} // namespace

QVariantMap LegacyFieldsOf(DBToCIndex& converter, const store::Object& mo) {
    QVariantMap values;
    const PropertyKeys& keys = propertyKeys(mo.entity());
    for (const store::PropertyDesc& p : mo.entity().properties) {
        const QString& key = keys.keys[size_t(p.index)];
        if (key.isEmpty())
            continue;
        // A to-one gives the record number of its target, since records refer to each other by
        // number.
        const QVariant value =
            p.isToOne() ? QVariant(converter.targetRecNum(mo, p.index)) : mo.value(p.index);
        values.insert(key, value);
        if (!keys.aliases[size_t(p.index)].isEmpty())
            values.insert(keys.aliases[size_t(p.index)], value);
    }
    return values;
}

namespace {

// The line field each index of a line keys by.
QString lineKeyField(int index) {
    switch (index) {
    case 2:
        return QStringLiteral("date");
    case 3:
        return QStringLiteral("accnt");
    case 4:
        return QStringLiteral("name");
    case 13:
        return QStringLiteral("item");
    case 17:
        return QStringLiteral("payItem");
    case 18:
        return QStringLiteral("toPrint");
    case 19:
        return QStringLiteral("cleared");
    case 21:
        return QStringLiteral("payrollServiceID");
    default:
        return {};
    }
}

// Gives the 16-bit key of a line value, where 0 means that the line gets no key. A date of 1
// January 2000 gives 10957; days above 32767 keep their 16 bits and so read as negative numbers.
// Dates on or before 1 January 1970 give 0.
int16_t lineKeyValue(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) {
        // Dates key by their day since 1970, which the 16-bit key holds until 2149.
        const QDateTime d = v.toDateTime();
        if (!d.isValid() || d <= store::dates::distantPast())
            return 0;
        return int16_t(uint16_t(std::clamp<qint64>(QDate(1970, 1, 1).daysTo(d.date()), 0, 0xFFFF)));
    }
    return int16_t(LegacyInteger(v));
}

} // namespace

CDBMultiKeyRecord::CDBMultiKeyRecord(CFILE& file, uint32_t recNum, std::vector<Key> keys)
    : DBRecord(file, kLineIndex, "", recNum), m_lineRecNum(recNum), m_keys(std::move(keys)) {}

// Only definitions of type X describe index keys. Index 49 is left out because the record itself
// is filed there, and a number that lineKeyField does not know is dropped.
CDBMultiKeyRecord::KeyFields CDBMultiKeyRecord::KeyFieldsOf(const std::vector<DataListItem>& definitions) {
    KeyFields fields;
    for (const DataListItem& d : definitions) {
        if (d.typeLetter != 'X' || d.keyNumber == kLineIndex)
            continue;
        QString field = lineKeyField(d.keyNumber);
        if (!field.isEmpty())
            fields.emplace_back(int16_t(d.keyNumber), std::move(field));
    }
    return fields;
}

std::vector<CDBMultiKeyRecord::Key> CDBMultiKeyRecord::KeysOf(const KeyFields& fields,
                                                              const QVariantMap& values) {
    // A line is under an index only with a value for it: a line without an item is not under the items'
    // index (so the keys of a company's lines stay few).
    std::vector<Key> keys;
    keys.reserve(fields.size());
    // With accnt 12, name 7 and item 0, a line gets the keys {3, 12} and {4, 7} and nothing under
    // index 13.
    for (const auto& [index, field] : fields) {
        const int16_t value = lineKeyValue(values.value(field));
        if (value != 0)
            keys.push_back(Key{index, value});
    }
    return keys;
}

// A copy of the pointer is kept because AddMultiKeyRecord writes without the base class and must
// call the scrambler itself. The callback is not owned and must outlive the record.
void CDBMultiKeyRecord::InstallCallbacks(DBCallback* callback) {
    m_scrambler = callback;
    DBRecord::InstallCallbacks(callback);
}

// With writeKeys off, the base class writes the line under index 49 only. Otherwise empty data is
// refused before the file is touched, and the file must accept write mode before anything is
// added.
bool CDBMultiKeyRecord::InternalWrite(const void* data, uint32_t length) {
    if (!writeKeys)
        return DBRecord::InternalWrite(data, length);
    if (data == nullptr || length == 0 || strtwrit(m_file) != kCiFound)
        return false;
    // The library writes the file whole when it closes: a flush per line would rewrite it every time.
    LastCIndexResultCode = AddMultiKeyRecord(data, length);
    return LastCIndexResultCode == kCiFound;
}

// The record goes in first, then its further keys, then the file's record counter is raised. A
// failure after the record is saved takes everything back through undo.
int CDBMultiKeyRecord::AddMultiKeyRecord(const void* data, uint32_t length) {
    if (const int rc = dextend(m_file, 1); rc != kCiFound)
        return rc;
    // Stands for the two failures here that bring no library code of their own: a callback that
    // refuses, and a counter that cannot be read.
    constexpr int kRefused = -18;
    // The callback gets the caller's bytes themselves and may change them in place, so the buffer
    // must not be used again as plain data afterwards.
    if (m_scrambler != nullptr && !m_scrambler->CallBeforeWrite(const_cast<void*>(data), length))
        return kRefused;
    if (const int rc =
            csave(m_file, kLineIndex, "", m_lineRecNum, data, int(std::min<uint32_t>(length, INT_MAX)));
        rc != kCiFound)
        return rc;
    // The entries point at the values inside m_keys, so m_keys must not change until this method
    // returns.
    std::vector<LegacyKeyRef> added;
    added.reserve(m_keys.size());
    // Removes only the keys that went in, then the record, and hands back the error that caused
    // it. If the third key fails, two keys are deleted.
    const auto undo = [&](int rc) {
        delkeylist(m_file, m_lineRecNum, added.data(), int(added.size()));
        cdelete(m_file, kLineIndex, "", m_lineRecNum);
        return rc;
    };
    for (const Key& k : m_keys) {
        // Each further key names the record just filed under index 49.
        if (const int rc = cdupadd(m_file, k.index, &k.value, m_lineRecNum); rc != kCiFound)
            return undo(rc);
        added.push_back(LegacyKeyRef{k.index, &k.value});
    }
    const uint32_t counter = cgetcnt(m_file);
    if (counter == UINT32_MAX)
        return undo(kRefused);
    if (counter <= m_lineRecNum) {
        if (const int rc = csetcnt(m_file, m_lineRecNum + 1); rc != kCiFound)
            return undo(rc);
    }
    return kCiFound;
}

// The caller owns the result and must keep it alive while records use it, as they get a bare
// pointer. An unknown choice gives none, just as 0 does.
std::unique_ptr<DBCallback> MakeScrambler(int choice) {
    if (choice == kTxnScrambler)
        return std::make_unique<CTxnCallback>();
    if (choice == kListScrambler)
        return std::make_unique<CEDCallback>();
    return nullptr;
}

bool CompressedRecBufConvertWith(DBToCIndex& c, const QString& entity, int16_t index, int32_t key,
                                 std::unique_ptr<DataListInfo> layout, int scrambler,
                                 const RemapRoutine& remap, const RecordAreaMaker& makeArea) {
    LegacyDataList list(std::move(layout));
    const EdListMetaData meta = c.edListMetaData().value(entity);
    // A working copy: each object found strikes its own number out, so what remains are the
    // numbers whose entries are gone.
    std::map<int32_t, int> delCounts = meta.delCounts;
    c.setCreatingTable(entity);
    c.setCurrentKey(key);
    const std::unique_ptr<DBCallback> scramble = MakeScrambler(scrambler);
    const bool isItems = entity == QLatin1String("items");
    bool ok = true;
    quint64 written = 0;

    // Worked out once, since the layout is the same for every line of the table.
    const CDBMultiKeyRecord::KeyFields keyFields = index == CDBMultiKeyRecord::kLineIndex
                                                       ? CDBMultiKeyRecord::KeyFieldsOf(list.GetDataList())
                                                       : CDBMultiKeyRecord::KeyFields();
    // Reads the key and record number from the converter at the moment of writing, so they must be
    // set first. Lines ignore the key and use only the record number.
    const auto writeOne = [&](const QVariantMap& values) {
        // A new area starts zeroed, so a field without a value cannot inherit one from the
        // previous object. It must live until the write is done, because attached blocks are
        // reached through pointers in the record.
        const std::unique_ptr<RecordArea> area = makeArea();
        FillLegacyRecord(list.dictInfo(), area->data(), values);
        area->attach(values);
        CompressedRecordBuffer buffer(list, area->data(), *c.cfile());
        // Lines go with all their keys at once.
        std::unique_ptr<DBRecord> record;
        if (index == CDBMultiKeyRecord::kLineIndex)
            record = std::make_unique<CDBMultiKeyRecord>(*c.cfile(), c.refCon(),
                                                         CDBMultiKeyRecord::KeysOf(keyFields, values));
        else
            record = std::make_unique<DBRecord>(*c.cfile(), index, c.currentKey(), c.refCon());
        record->InstallCallbacks(scramble.get());
        if (!record->Write(buffer)) {
            c.writeFailed("writeRecord.Write failed", __FILE__, __LINE__);
            return false;
        }
        return true;
    };

    c.forEachObject(entity, [&](const store::ObjectPtr& mo) {
        if (c.isCancelled())
            return false;
        c.setCurMO(mo);
        const int32_t recNum = int32_t(mo->value(u"recNum").toLongLong());
        // Struck out before the tests below, so an object that is left out does not come back as a
        // deleted entry.
        delCounts.erase(recNum);
        if (isItems && recNum == 32001)
            return true; // that item lives only in the store
        // Set anew for each object, because the remap of the one before may have changed both.
        c.setRefCon(uint32_t(recNum));
        c.setCurrentKey(key);
        QVariantMap values = LegacyFieldsOf(c, *mo);
        if (remap)
            remap(c, *mo, values);
        // The flag holds for one object and is cleared here; left set, it would drop the following
        // objects too.
        if (c.skipRecord()) {
            c.setSkipRecord(false);
            return true;
        }
        if (!writeOne(values)) {
            ok = false;
            return false;
        }
        c.setActivityMsg(QString(), true, ++written);
        return true;
    });
    c.setCurMO(nullptr);
    // Every number the list still counts deletes of is there again, as a deleted record with its count.
    for (const auto& [recNum, count] : delCounts) {
        if (!ok)
            break;
        c.setRefCon(uint32_t(recNum));
        c.setCurrentKey(key);
        // Every other field stays zero. A count of 3 left for number 7 gives a deleted record 7
        // with delCount 3.
        const QVariantMap values{{QStringLiteral("deleted"), true},
                                 {QStringLiteral("delCount"), count},
                                 {QStringLiteral("recNum"), recNum}};
        ok = writeOne(values);
    }
    c.setCurrentKey(0);
    c.setRefCon(0);
    return ok;
}

// The skip flag is not read and attach is not called here, so remaps or areas that depend on them
// belong with CompressedRecBufConvertWith.
bool DataDictRecBufConvertWith(DBToCIndex& c, const QString& entity, int16_t index, int32_t key,
                               std::unique_ptr<DataDictInfo> dict, int scrambler, const RemapRoutine& remap,
                               const RecordAreaMaker& makeArea) {
    c.setCreatingTable(entity);
    const std::unique_ptr<DBCallback> scramble = MakeScrambler(scrambler);
    const int order = CIndexFileByteOrder(*c.cfile());
    quint64 written = 0;
    bool ok = true;
    c.forEachObject(entity, [&](const store::ObjectPtr& mo) {
        if (c.isCancelled())
            return false;
        c.setCurMO(mo);
        c.setCurrentKey(key);
        c.setRefCon(uint32_t(mo->value(u"recNum").toLongLong()));
        QVariantMap values = LegacyFieldsOf(c, *mo);
        if (remap)
            remap(c, *mo, values);
        const std::unique_ptr<RecordArea> area = makeArea();
        FillLegacyRecord(*dict, area->data(), values);
        // The bytes are already in the file's order here, which is why they go out through
        // WriteRawRecord and its non-flipping buffer.
        const std::vector<uint8_t> disk = dict->MemToDiskBytes(kHostByteOrder, order, area->data());
        if (!WriteRawRecord(c, index, c.currentKey(), c.refCon(),
                            QByteArray(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size())),
                            scramble.get())) {
            ok = false;
            return false;
        }
        c.setActivityMsg(QString(), true, ++written);
        return true;
    });
    c.setCurMO(nullptr);
    c.setCurrentKey(0);
    c.setRefCon(0);
    return ok;
}

bool WriteRawRecord(DBToCIndex& c, int16_t index, int32_t key, uint32_t recNum, const QByteArray& bytes,
                    DBCallback* scrambler) {
    // The scrambler may change the bytes in place, so it gets a copy and the caller's array stays
    // as it was. The length is passed as 16 bits, so callers must keep a record within 65535
    // bytes.
    QByteArray copy = bytes;
    NoFlipRecordBuffer buffer(copy.data(), uint16_t(copy.size()));
    DBRecord record(*c.cfile(), index, key, recNum);
    record.InstallCallbacks(scrambler);
    if (!record.Write(buffer)) {
        c.writeFailed("writeRecord.Write failed", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool TagBufRecordConvert(DBToCIndex& c, uint32_t recNum) {
    const std::vector<store::ObjectPtr> found = c.context().fetch(store::FetchRequest(
        QStringLiteral("blobs"), store::Predicate::keyEquals(QStringLiteral("recNum"), qint64(recNum))));
    // A missing or empty blob counts as success; only a failed write returns false.
    if (found.empty())
        return true;
    const QByteArray bytes = found.front()->value(u"blobData").value<store::Blob>().data();
    if (bytes.isEmpty())
        return true;
    const bool ok = WriteRawRecord(c, kSingleRecordIndex, 0, recNum, bytes);
    c.setActivityMsg(QString(), true, 1);
    return ok;
}

bool WriteShortArray(DBToCIndex& c, int16_t index, int32_t key, uint32_t recNum,
                     const std::vector<int16_t>& values) {
    const int order = CIndexFileByteOrder(*c.cfile());
    QByteArray bytes(qsizetype(values.size() * 2), '\0');
    // Each entry is stored in the file's order, as the buffer does not flip: 258 becomes the bytes
    // 1, 2 in a big-endian file and 2, 1 in a little-endian one.
    for (size_t i = 0; i < values.size(); ++i)
        LegacyStore16(reinterpret_cast<uint8_t*>(bytes.data()) + 2 * i, uint16_t(values[i]), order);
    QByteArray copy = bytes;
    NoFlipRecordBuffer buffer(copy.data(), uint16_t(copy.size()));
    DBRecord record(*c.cfile(), index, key, recNum);
    if (!record.Write(buffer)) {
        c.writeFailed("DBRecord.WriteArray failed", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool CopyEdListDisplayIndexToCIndex(DBToCIndex& c, int listId) {
    for (const EdListMetaData& meta : c.edListMetaData()) {
        if (meta.listType != listId)
            continue;
        // Less than one whole entry means there is no order to write, which is no failure. The
        // same holds for a list id that no entity has.
        if (meta.displayIndex.size() < 2)
            return true;
        // The stored bytes are read as host-order 16-bit entries, and WriteShortArray then puts
        // them in the file's order. An odd last byte is dropped: 7 bytes give 3 entries. List 4
        // goes to record 14.
        std::vector<int16_t> values(size_t(meta.displayIndex.size() / 2));
        std::memcpy(values.data(), meta.displayIndex.constData(), values.size() * 2);
        return WriteShortArray(c, kSingleRecordIndex, 0, kDisplayOrderBase + uint32_t(listId), values);
    }
    return true;
}

} // namespace convert
