/*
 * Turns the store's objects into records of the older C-index file. An object first becomes a map
 * of values by older field name; a remap routine may change that map, or the converter's key,
 * record number and skip flag; FillLegacyRecord then writes the map into memory laid out by a data
 * dictionary. The converter holds the state of the object in hand, so both conversion loops set
 * key and number before the remap and read them after it. Lines go through CDBMultiKeyRecord,
 * which files a record together with its further keys.
 */
#include "convert/ExportRecordWriting.h"

#include "convert/CIndexToDB.h"
#include "convert/ExportToOtherEdition.h"
#include "convert/LegacyFileAccess.h"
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
// Added to a list's id to give the record number of its display order: list 4 goes to record 14.
constexpr uint32_t kDisplayOrderBase = 10;

// The bytes are copied because a field's offset need not suit T's alignment. The width written is
// that of T, so callers cast to exactly the width the field has.
template <class T>
void put(char* place, T v) {
    std::memcpy(place, &v, sizeof v);
}

// Quantities among the amount fields: the rest are money.
bool isQuantityField(QStringView name) {
    return name.contains(u"qty", Qt::CaseInsensitive) || name.contains(u"quantity", Qt::CaseInsensitive) ||
           name == u"reorderPoint" || name.startsWith(u"hours") || name == u"duration";
}

// Dates become seconds since 1970, and an invalid date or one no later than distantPast becomes 0.
// Text that is no whole number gives 0 as well. A Decimal loses its fraction (12.7 gives 12) and
// is held inside the 64-bit range first, as converting a larger double is undefined.
int64_t integerOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return d.isValid() && d > store::dates::distantPast() ? d.toSecsSinceEpoch() : 0;
    }
    if (v.typeId() == qMetaTypeId<store::Decimal>()) {
        const double d = v.value<store::Decimal>().toDouble();
        return std::isfinite(d) ? int64_t(std::clamp(d, -9.0e18, 9.0e18)) : 0;
    }
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

// Amounts are built by the string parser, with an ending that tells the kind: Decimal 12.5 is
// parsed as 12.5# for a quantity and 12.5$ for money. NaN becomes the empty amount of its kind. An
// ending already in a text wins over the `quantity` argument.
BalType amountOf(const QVariant& v, bool quantity) {
    BalType b;
    if (v.typeId() == qMetaTypeId<store::Decimal>()) {
        const store::Decimal d = v.value<store::Decimal>();
        if (d.isNaN()) {
            if (quantity)
                b.SetEmptyQty();
            else
                b.SetEmptyDollar();
            return b;
        }
        cdStringToBalType(d.toString() + (quantity ? QStringLiteral("#") : QStringLiteral("$")), &b);
        return b;
    }
    const QString text = v.toString().trimmed();
    if (text.endsWith(u'$') || text.endsWith(u'#') || text.endsWith(u'%'))
        cdStringToBalType(text, &b);
    else if (quantity)
        cdStringToQuantityType(text, &b);
    else
        cdStringToDollarType(text, &b);
    return b;
}

DateType dateOf(const QVariant& v) {
    DateType date;
    if (v.typeId() == QMetaType::QDateTime)
        date.Set(v.toDateTime());
    return date;
}

// Clearing the whole room first leaves no old bytes behind the text and gives it its closing zero:
// with 8 bytes of room, at most 7 are text.
void putText(char* place, size_t room, const QVariant& v) {
    std::memset(place, 0, room);
    if (room == 0)
        return;
    const QByteArray text = CutUtf8(v.toString(), int(room) - 1);
    std::memcpy(place, text.constData(), size_t(text.size()));
}

void putField(const TFDataDict& e, char* place, const QVariant& v) {
    const QStringView name = QString::fromUtf8(e.name);
    switch (e.type) {
    case kDDText:
    case kDDDocNumber:
        putText(place, DataDictPlainMemWidth(e.type, e.param), v);
        return;
    // The field is a live QString inside the record, so the record area must have constructed it
    // before this assignment. The limit counts UTF-8 bytes: one less than param, or 4095 when
    // param is not above 0.
    case kDDString:
        *reinterpret_cast<QString*>(place) =
            QString::fromUtf8(CutUtf8(v.toString(), e.param > 0 ? e.param - 1 : 4095));
        return;
    case kDDShort:
    case kDDVatCode:
    case kDDRecNum:
    case kDDBitShort:
    case kDDBitShortAlt:
    case kDDRecNum32To16:
        put(place, int16_t(integerOf(v)));
        return;
    case kDDUShort:
    case kDDColor:
        put(place, uint16_t(integerOf(v)));
        return;
    case kDDULong:
    case kDDModTime:
    case kDDAttributes:
    case kDDRecNum32:
        put(place, uint32_t(integerOf(v)));
        return;
    // The width of these two comes from the entry itself, two bytes or four. Writing four into a
    // two-byte field would run over what follows it.
    case kDDLongOrShort:
    case kDDEnum:
        if (DataDictPlainMemWidth(e.type, e.param) == 2)
            put(place, int16_t(integerOf(v)));
        else
            put(place, int32_t(integerOf(v)));
        return;
    // The test against zero comes before the narrowing, since a plain cast of 256 to a byte would
    // give 0 and turn the flag off.
    case kDDByteFlag:
    case kDDBool:
    case kDDBitFlag:
    case kDDBitBool:
        put(place, uint8_t(integerOf(v) != 0 ? 1 : 0));
        return;
    case kDDByte:
    case kDDBitByte:
        put(place, uint8_t(integerOf(v)));
        return;
    case kDDWinDate: {
        const uint32_t packed = GetDate(dateOf(v));
        put(place,
            DateTypeWin{uint8_t(packed & 0xFF), uint8_t((packed >> 8) & 0xFF), uint16_t(packed >> 16)});
        return;
    }
    case kDDAmount:
    case kDDWinAmount:
        put(place, amountOf(v, isQuantityField(name)));
        return;
    case kDDTime:
        put(place, BalType2TimeType(amountOf(v, true)));
        return;
    default:
        return; // index keys, filler and the rest hold nothing of an object
    }
}

} // namespace

BalType LegacyAmount(const QVariant& value, bool quantity) {
    return amountOf(value, quantity);
}

// The split matches the kDDWinDate case of putField; change the two together.
DateTypeWin LegacyWinDate(const QVariant& value) {
    const uint32_t packed = GetDate(dateOf(value));
    return DateTypeWin{uint8_t(packed & 0xFF), uint8_t((packed >> 8) & 0xFF), uint16_t(packed >> 16)};
}

// A negative limit means no cut. bytes[n] is the first byte left out, so a continuation byte there
// shows a split character: "aé" is three bytes, and a limit of 2 steps back to 1 and returns "a".
QByteArray CutUtf8(const QString& text, int limit) {
    QByteArray bytes = text.toUtf8();
    if (limit < 0 || bytes.size() <= limit)
        return bytes;
    qsizetype n = limit;
    // Back to the start of the character the cut would split.
    while (n > 0 && (static_cast<uint8_t>(bytes[n]) & 0xC0) == 0x80)
        --n;
    bytes.truncate(n);
    return bytes;
}

namespace {

// The older field names of an entity's properties (empty: the property gives no field), once per entity.
struct PropertyKeys {
    std::vector<QString> keys;
    // A second name for the same value, set for tfdeleted and hidden only. LegacyFieldsOf reads it
    // just where the key is not empty.
    std::vector<QString> aliases;
};
const PropertyKeys& propertyKeys(const store::EntityDesc& entity) {
    static QHash<const store::EntityDesc*, PropertyKeys> cache;
    auto found = cache.find(&entity);
    if (found == cache.end()) {
        PropertyKeys k;
        for (const store::PropertyDesc& p : entity.properties) {
            QString key, alias;
            if (p.isToOne())
                key = p.userInfo.value(QStringLiteral("tf2009")).toString();
            else if (p.isAttribute() && !p.transient)
                key = CIndexToDB::attribToCindexKey(p.name);
            if (p.name == QLatin1String("tfdeleted"))
                alias = QStringLiteral("tfdeleted");
            else if (p.name == QLatin1String("hidden"))
                alias = QStringLiteral("hidden");
            // Empty names are pushed too, because LegacyFieldsOf finds the entry by the property's
            // index: both lists need one entry per property, in order.
            k.keys.push_back(key);
            k.aliases.push_back(alias);
        }
        found = cache.insert(&entity, std::move(k));
    }
    return *found;
}

} // namespace

namespace {

// The fields of a layout that a value by name can fill (outside arrays, with room in the record), by
// name, made once per layout.
using FillableFields = QHash<QString, std::vector<const TFDataDict*>>;
// The cache goes by the address of the dictionary table, so separate DataDictInfo objects over one
// table share an entry. The entry points into that table, which must therefore stay in place.
const FillableFields& fillableFields(const DataDictInfo& dict) {
    static QHash<const TFDataDict*, FillableFields> cache;
    auto found = cache.find(dict.dictionary());
    if (found != cache.end())
        return *found;
    FillableFields fields;
    const int16_t memSize = dict.memSize();
    int depth = 0;
    for (const TFDataDict* e = dict.dictionary(); e != nullptr && e->type != kDDEnd; ++e) {
        // Fields inside arrays sit at offsets of their element: the callers fill arrays themselves.
        if (e->type >= kDDArray && e->type <= kDDDynPtrArray) {
            // The depth is counted, not flagged, so that the end of an inner array leaves the
            // fields of the outer one still skipped. The range test above relies on the array
            // types lying side by side in the enum.
            ++depth;
            continue;
        }
        if (e->type == kDDArrayEnd) {
            --depth;
            continue;
        }
        if (depth > 0 || e->name == nullptr || e->offset < 0)
            continue;
        const size_t width = e->type == kDDString ? sizeof(QString)
                             : e->type == kDDTime ? sizeof(TimeType70)
                                                  : DataDictPlainMemWidth(e->type, e->param);
        // putField does no bounds check of its own, so an entry that would reach past memSize is
        // left out here, as is a type without a width.
        if (width == 0 || size_t(e->offset) + width > size_t(memSize))
            continue;
        fields[QString::fromUtf8(e->name)].push_back(e);
    }
    return *cache.insert(dict.dictionary(), std::move(fields));
}

} // namespace

// `record` must point to at least memSize bytes with its QString fields constructed. A name the
// layout lacks is passed over, and so is an invalid value, which leaves the field as the record
// area made it. A name that stands in several entries fills them all.
void FillLegacyRecord(const DataDictInfo& dict, void* record, const QVariantMap& values) {
    char* base = static_cast<char*>(record);
    const FillableFields& fields = fillableFields(dict);
    // Records are filled by the hundred thousand: one hash look-up per value.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!it->isValid())
            continue;
        const auto found = fields.constFind(it.key());
        if (found == fields.cend())
            continue;
        for (const TFDataDict* e : *found)
            putField(*e, base + e->offset, *it);
    }
}

QVariantMap LegacyFieldsOf(DBToCIndex& converter, const store::Object& mo) {
    QVariantMap values;
    const PropertyKeys& keys = propertyKeys(mo.entity());
    for (const store::PropertyDesc& p : mo.entity().properties) {
        const QString& key = keys.keys[size_t(p.index)];
        if (key.isEmpty())
            continue;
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

// Zero stands for no key, as KeysOf reads it. 15 June 2009 is day 14410; days above 32767 turn
// negative as int16_t but keep their 16 bits. Dates up to 1 January 1970 come out as 0 and so get
// no key.
int16_t lineKeyValue(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) {
        // Dates key by their day since 1970, which the 16-bit key holds until 2149.
        const QDateTime d = v.toDateTime();
        if (!d.isValid() || d <= store::dates::distantPast())
            return 0;
        return int16_t(uint16_t(std::clamp<qint64>(QDate(1970, 1, 1).daysTo(d.date()), 0, 0xFFFF)));
    }
    return int16_t(integerOf(v));
}

} // namespace

CDBMultiKeyRecord::CDBMultiKeyRecord(CFILE& file, uint32_t recNum, std::vector<Key> keys)
    : DBRecord(file, kLineIndex, "", recNum), m_lineRecNum(recNum), m_keys(std::move(keys)) {}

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
    for (const auto& [index, field] : fields) {
        const int16_t value = lineKeyValue(values.value(field));
        if (value != 0)
            keys.push_back(Key{index, value});
    }
    return keys;
}

// Kept for AddMultiKeyRecord, which has to run the callback itself; the base class needs it too,
// for the path taken when writeKeys is off.
void CDBMultiKeyRecord::InstallCallbacks(DBCallback* callback) {
    m_scrambler = callback;
    DBRecord::InstallCallbacks(callback);
}

bool CDBMultiKeyRecord::InternalWrite(const void* data, uint32_t length) {
    if (!writeKeys)
        return DBRecord::InternalWrite(data, length);
    if (data == nullptr || length == 0 || strtwrit(m_file) != kCiFound)
        return false;
    // The library writes the file whole when it closes: a flush per line would rewrite it every time.
    LastCIndexResultCode = AddMultiKeyRecord(data, length);
    return LastCIndexResultCode == kCiFound;
}

// Adds the line in steps: room, callback, record, further keys, counter. Until csave succeeds the
// line is not filed and errors return at once; after that a failure goes through undo, which takes
// out the keys and the record.
int CDBMultiKeyRecord::AddMultiKeyRecord(const void* data, uint32_t length) {
    if (const int rc = dextend(m_file, 1); rc != kCiFound)
        return rc;
    constexpr int kRefused = -18;
    // The callback gets the bytes without const because it may change them in place. It must run
    // before csave, which stores the same buffer.
    if (m_scrambler != nullptr && !m_scrambler->CallBeforeWrite(const_cast<void*>(data), length))
        return kRefused;
    if (const int rc =
            csave(m_file, kLineIndex, "", m_lineRecNum, data, int(std::min<uint32_t>(length, INT_MAX)));
        rc != kCiFound)
        return rc;
    // `added` lists just the keys filed so far, so undo does not ask for one that was never added.
    // Its entries point into m_keys, which must not change during the write.
    std::vector<LegacyKeyRef> added;
    added.reserve(m_keys.size());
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

// Null means that records go out without a callback. The caller owns the object and must keep it
// while records use it.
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
    // A copy to cross off from: an object that is found removes its number, and what remains is
    // written as deleted records at the end. With counts for 7 and 9 and a live object 7, only 9
    // is written.
    std::map<int32_t, int> delCounts = meta.delCounts;
    c.setCreatingTable(entity);
    c.setCurrentKey(key);
    const std::unique_ptr<DBCallback> scramble = MakeScrambler(scrambler);
    const bool isItems = entity == QLatin1String("items");
    bool ok = true;
    quint64 written = 0;

    const CDBMultiKeyRecord::KeyFields keyFields = index == CDBMultiKeyRecord::kLineIndex
                                                       ? CDBMultiKeyRecord::KeyFieldsOf(list.GetDataList())
                                                       : CDBMultiKeyRecord::KeyFields();
    const auto writeOne = [&](const QVariantMap& values) {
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
        // Crossed off before the tests that skip an object, so a skipped one does not come back as
        // a deleted record.
        delCounts.erase(recNum);
        if (isItems && recNum == 32001)
            return true; // that item lives only in the store
        // Number and key are set anew for each object, as the remap may change them, and ahead of
        // it, as RemapItem reads the number.
        c.setRefCon(uint32_t(recNum));
        c.setCurrentKey(key);
        QVariantMap values = LegacyFieldsOf(c, *mo);
        if (remap)
            remap(c, *mo, values);
        if (c.skipRecord()) {
            // The flag stays set until cleared; without this the next object would be skipped too.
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
        const QVariantMap values{{QStringLiteral("deleted"), true},
                                 {QStringLiteral("delCount"), count},
                                 {QStringLiteral("recNum"), recNum}};
        ok = writeOne(values);
    }
    c.setCurrentKey(0);
    c.setRefCon(0);
    return ok;
}

bool DataDictRecBufConvertWith(DBToCIndex& c, const QString& entity, int16_t index, int32_t key,
                               std::unique_ptr<DataDictInfo> dict, int scrambler, const RemapRoutine& remap,
                               const RecordAreaMaker& makeArea) {
    c.setCreatingTable(entity);
    const std::unique_ptr<DBCallback> scramble = MakeScrambler(scrambler);
    const int order = CIndexFileByteOrder(*c.cfile());
    quint64 written = 0;
    bool ok = true;
    c.forEachObject(entity, [&](const store::ObjectPtr& mo) {
        // Cancelling leaves ok true: only a failed write makes the result false.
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

// `bytes` must already be in the file's byte order and no longer than 65535, as the length is
// passed in 16 bits. The copy gives the callback a buffer of its own to change, so the caller's
// bytes stay as they were.
bool WriteRawRecord(DBToCIndex& c, int16_t index, int32_t key, uint32_t recNum, const QByteArray& bytes,
                    DBCallback* scrambler) {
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

// A number without a blob, or with an empty one, is no error: nothing is written and the answer is
// true.
bool TagBufRecordConvert(DBToCIndex& c, uint32_t recNum) {
    const std::vector<store::ObjectPtr> found = c.context().fetch(store::FetchRequest(
        QStringLiteral("blobs"), store::Predicate::keyEquals(QStringLiteral("recNum"), qint64(recNum))));
    if (found.empty())
        return true;
    const QByteArray bytes = found.front()->value(u"blobData").value<store::Blob>().data();
    if (bytes.isEmpty())
        return true;
    const bool ok = WriteRawRecord(c, kSingleRecordIndex, 0, recNum, bytes);
    c.setActivityMsg(QString(), true, 1);
    return ok;
}

// Stores two bytes per value in the file's order: 258 becomes 01 02 or 02 01. The 16-bit length
// leaves room for at most 32767 values.
bool WriteShortArray(DBToCIndex& c, int16_t index, int32_t key, uint32_t recNum,
                     const std::vector<int16_t>& values) {
    const int order = CIndexFileByteOrder(*c.cfile());
    QByteArray bytes(qsizetype(values.size() * 2), '\0');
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
        if (meta.displayIndex.size() < 2)
            return true;
        // The stored index is read as 16-bit numbers in host order, and WriteShortArray then puts
        // them in the file's order. An odd last byte is dropped, so 7 bytes give 3 values.
        std::vector<int16_t> values(size_t(meta.displayIndex.size() / 2));
        std::memcpy(values.data(), meta.displayIndex.constData(), values.size() * 2);
        return WriteShortArray(c, kSingleRecordIndex, 0, kDisplayOrderBase + uint32_t(listId), values);
    }
    return true;
}

} // namespace convert
