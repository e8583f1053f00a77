/*
 * Turns memorized reports into the form the other edition's file takes. Each report body is a
 * chain of tagged records; they are taken apart, converted one by one by tag, and joined again
 * behind a new header. A report that cannot be carried over is left out and named to the user,
 * while a damaged one ends the step. Bodies are translated before the list is written, because the
 * list entries need the translated sizes, and the finished bodies are held in a member map until
 * they are written last.
 */
#include "convert/export/ExportMemReports.h"

#include "convert/export/ExportPrefs.h"

#include "convert/export/ExportRecordWriting.h"
#include "convert/export/ExportRemap.h"
#include "convert/export/ExportToOtherEdition.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "core/base/DebugLog.h"
#include "dict/DataDictTypes.h"
#include "dict/TagBuf.h"
#include "dict/gen/BlobsLayouts.h"
#include "dict/gen/OthereditionLayouts.h"
#include "dict/gen/OtherprefsLayouts.h"
#include "dict/gen/PrefsLayouts.h"
#include "lists/engine/EdListCrit.h"
#include "records/ByteOrder.h"
#include "records/SettingsRecords.h"
#include "store/Context.h"
#include "store/StoreValues.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace convert {

namespace {

constexpr uint16_t kTagId = 0x5744;
constexpr uint16_t kTagIdOtherOrder = 0x5044;
constexpr int kHeaderDiskSize = 96;
// Limit for header and records together, which leaves 29904 bytes for the records. It also keeps
// the size within the signed 16-bit field of the header.
constexpr int kMaxBody = 30000;
// Three 16-bit words: the id, the tag and the size of the data that follows.
constexpr int kTagHeaderSize = 6;
constexpr int kWideDatesTag = 93;
constexpr int kNameBytes = 79;

using Layout = std::unique_ptr<DataDictInfo> (*)();

// The layouts a record of the tag moves between: this system's, and the other edition's when it differs.
struct TagLayouts {
    Layout own = nullptr;
    Layout other = nullptr;
};

// Gives both layouts when the fields differ between the editions, only the own one when a byte
// swap is enough, and none for tags handled elsewhere or copied as they are. Mind the numbering:
// up to tag 7 the type names carry the tag's number, from tag 18 on they carry the number one
// above it.
TagLayouts layoutsOf(int tag) {
    switch (tag) {
    case 1:
        return {&MemRptData1Type40_DD, &MemRptData1Type_DD};
    case 7:
        return {&MemRptData7Type40_DD, &MemRptData7Type_DD};
    case 18:
        return {&MemRptData19Type40_DD, &MemRptData19Type_DD};
    case 26:
        return {&MemRptData27Type40_DD, &MemRptData27Type_DD};
    case 40:
        return {&MemRptData41Type40_DD, &MemRptData41Type_DD};
    case 2:
        return {&MemRptData2Type40_DD};
    case 3:
        return {&MemRptData3Type40_DD};
    case 4:
        return {&MemRptData4Type40_DD};
    case 19:
        return {&MemRptData20Type40_DD};
    case 20:
        return {&MemRptData21Type40_DD};
    case 22:
        return {&MemRptData23Type40_DD};
    case 28:
        return {&MemRptData29Type40_DD};
    case 30:
        return {&MemRptData31Type40_DD};
    case 33:
        return {&MemRptData34Type40_DD};
    case 34:
        return {&MemRptData35Type40_DD};
    case 35:
        return {&MemRptData36Type40_DD};
    case 36:
        return {&MemRptData37Type40_DD};
    case 38:
        return {&MemRptData39Type40_DD};
    case 39:
        return {&MemRptData40Type40_DD};
    default:
        return {};
    }
}

// Tags whose data is a single list criterion. The caller asks this before it looks at the layouts,
// as these tags have none.
bool isCriteriaTag(int tag) {
    return (tag >= 8 && tag <= 17) || tag == 23 || tag == 29 || tag == 32 || tag == 37;
}

// Tests no bounds; the caller has to know that both bytes exist.
void swap16At(QByteArray& bytes, qsizetype at) {
    std::swap(bytes[at], bytes[at + 1]);
}

} // namespace

// Changes a criterion's byte order in place, so its length stays the same. The engine's reader is
// called only to see whether the bytes make a criterion; what it reads is not used.
QByteArray EdListCritConvert(const QByteArray& data, int dataOrder, int fileOrder) {
    // A criterion the list engine cannot read stays as it was copied.
    if (dataOrder == fileOrder ||
        !EdListCritRead(nullptr, reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()),
                        dataOrder == 2 ? kByteOrderBig : kByteOrderLittle))
        return data;
    QByteArray out = data;
    // These are the header's 16-bit fields. The four bytes from 6 to 9 are the item count, which
    // is handled on its own below.
    for (const qsizetype at : {0, 2, 4, 10})
        swap16At(out, at);
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    uint32_t count = LegacyLoad32(p + 6, dataOrder);
    // A count beyond the limit is taken to be in the opposite order: 3 stored that way reads as
    // 50331648. Either way it is written back in the order of the target file.
    if (count > uint32_t(kEdListCritMaxItems))
        count = LegacyLoad32(p + 6, dataOrder == 2 ? 1 : 2); // as the engine reads it
    LegacyStore32(reinterpret_cast<uint8_t*>(out.data()) + 6, count, fileOrder);
    // Only the 16-bit number at the start of an item is swapped, the rest of the item stays. The
    // loop tests no bounds and relies on the engine having accepted these bytes above.
    for (uint32_t i = 0; i < count; ++i)
        swap16At(out, kEdListCritHeaderSize + qsizetype(i) * kEdListCritItemSize);
    return out;
}

// Changes the byte order of a column list: a head of two 16-bit words, the first being the number
// of columns, and then six bytes for each column.
QByteArray ColumnDictConvert(const QByteArray& data, int dataOrder, int fileOrder) {
    constexpr qsizetype kHead = 4;
    constexpr qsizetype kEntry = 6; // column id, pixel width, visible flag, pad
    if (dataOrder == fileOrder || data.size() < kHead)
        return data;
    QByteArray out = data;
    // Read from the untouched input, because the head of the copy is swapped next.
    const auto columns =
        qsizetype(LegacyLoad16(reinterpret_cast<const uint8_t*>(data.constData()), dataOrder));
    swap16At(out, 0);
    swap16At(out, 2);
    // Only the entries the bytes hold.
    for (qsizetype i = 0; i < columns && kHead + (i + 1) * kEntry <= data.size(); ++i) {
        // Id and width are 16-bit numbers; the flag and the pad are single bytes and need no swap.
        swap16At(out, kHead + i * kEntry);
        swap16At(out, kHead + i * kEntry + 2);
    }
    return out;
}

namespace {

// Tags that are dropped without refusing the report. Of the high numbers 91 to 95 are kept, though
// 93 never gets this far because the caller deals with it first.
bool isLeftOut(int tag) {
    return tag == 6 || tag == 24 || tag == 25 || (tag >= 41 && tag <= 90) || tag > 95;
}

// A record of one layout read in its byte order and written in another layout by the fields' names.
QByteArray translated(const DataDictInfo& from, const DataDictInfo& to, const QByteArray& data, int dataOrder,
                      int fileOrder) {
    const QVariantMap values =
        from.DiskToMem(dataOrder, kHostByteOrder, nullptr, data.constData(), int16_t(data.size()), 0, false);
    // These layouts hold plain fields only: their memory form is a zeroed area of its size.
    std::vector<uint8_t> memory(size_t(std::max<int16_t>(to.memSize(), 1)));
    FillLegacyRecord(to, memory.data(), values);
    // The target layout can have another size than the source, so the tag header must be written
    // from this result and not from the old size.
    const std::vector<uint8_t> disk = to.MemToDiskBytes(kHostByteOrder, fileOrder, memory.data());
    return QByteArray(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size()));
}

// Writes the size as a 16-bit word, so the data behind it has to fit that.
void appendTagHeader(QByteArray& out, int tag, int size, int fileOrder) {
    uint8_t h[kTagHeaderSize];
    LegacyStore16(h, kTagId, fileOrder);
    LegacyStore16(h + 2, uint16_t(tag), fileOrder);
    LegacyStore16(h + 4, uint16_t(size), fileOrder);
    out.append(reinterpret_cast<const char*>(h), kTagHeaderSize);
}

// The time-and-jobs settings: a nested tagged buffer whose hours go as the other edition's times. The
// translation replaces the data only when the walk reached the buffer's end and the length stays.
QByteArray timeSettings(const QByteArray& data, int dataOrder, int fileOrder) {
    // The reader gets a copy, so that the data can be returned untouched from any of the exits
    // below.
    QByteArray copy = data;
    UTagBufReader reader(reinterpret_cast<uint8_t*>(copy.data()), size_t(copy.size()), dataOrder);
    UTagBufWriter writer(fileOrder);
    if (!reader.valid() || !writer.Alloc())
        return data;
    // Counts the buffer's header and then every record, also those not written, so that at the end
    // it shows whether the walk covered all the bytes.
    qsizetype consumed = kTagBufHdrSize;
    UTag tag;
    while (reader.GetNextTag(tag)) {
        const uint8_t* bytes = reader.GetNextRecord();
        consumed += kTagRecHdrSize + tag.dataSize;
        QByteArray record(reinterpret_cast<const char*>(bytes), bytes ? tag.dataSize : 0);
        const int op = tag.tag;
        // An unknown field gives up the translation and returns the data as it came.
        if (op < 1 || op > 29)
            return data;
        if (op == 28 || op == 29)
            continue;
        // Only a value of exactly the expected size is converted. It is brought to host order
        // first, since the conversion is arithmetic on the number, and the resulting time is
        // swapped for the file afterwards.
        if (op == 13 && record.size() == qsizetype(sizeof(BalType))) {
            BalType hours;
            std::memcpy(&hours, record.constData(), sizeof hours);
            if (dataOrder != kHostByteOrder)
                hours.Swap();
            TimeType70 time = BalType2TimeType(hours);
            if (fileOrder != kHostByteOrder)
                time.Swap();
            record = QByteArray(reinterpret_cast<const char*>(&time), sizeof time);
        } else if ((op >= 16 && op <= 20) || op == 22) {
            record = EdListCritConvert(record, dataOrder, fileOrder);
        } else if (op == 21) {
            record = ColumnDictConvert(record, dataOrder, fileOrder);
        } else if ((op >= 1 && op <= 10) || (op >= 24 && op <= 27)) {
            record.clear();
        }
        NoFlipRecordBuffer buffer(record.data(), uint16_t(record.size()));
        if (!writer.AddRecord(tag, record.isEmpty() ? nullptr : &buffer))
            return data;
    }
    uint16_t length = 0;
    const auto* out = static_cast<const char*>(writer.GetFlippedWriteBuffer(fileOrder, &length));
    if (consumed != data.size() || out == nullptr || length != data.size())
        return data;
    return QByteArray(out, length);
}

// One record's data in the other edition's form; none when it fits no layout of its tag.
std::optional<QByteArray> recordFor(int tag, const QByteArray& data, int dataOrder, int fileOrder) {
    if (tag == 5) {
        // Report-format preferences: the older, shorter layout when the data is smaller.
        const std::unique_ptr<DataDictInfo> current = Pref2DiskType40_DD();
        // The size alone picks the layout, and the test after it demands an exact match, so data
        // between the two sizes is refused.
        const std::unique_ptr<DataDictInfo> own =
            data.size() < current->diskSize() ? Pref2DiskTypeOld40_DD() : Pref2DiskType40_DD();
        if (data.size() != own->diskSize())
            return std::nullopt;
        return RemapPref2DiskType40(data, dataOrder, fileOrder);
    }
    if (tag == 31)
        return timeSettings(data, dataOrder, fileOrder);
    const TagLayouts layouts = layoutsOf(tag);
    if (isCriteriaTag(tag))
        return EdListCritConvert(data, dataOrder, fileOrder);
    if (tag == 21 || tag == 27)
        return ColumnDictConvert(data, dataOrder, fileOrder);
    if (!layouts.own)
        return data; // 91 to 95 go as they are
    const std::unique_ptr<DataDictInfo> own = layouts.own();
    // A fixed layout needs data of exactly its size; shorter or longer data would put fields in
    // the wrong place.
    if (data.size() != own->diskSize())
        return std::nullopt;
    // With two layouts the fields are carried over by name; with one, the bytes only change their
    // order and the length stays.
    if (layouts.other)
        return translated(*own, *layouts.other(), data, dataOrder, fileOrder);
    QByteArray copy = data;
    if (dataOrder != fileOrder && !own->Swap(copy.data(), size_t(copy.size())))
        return std::nullopt;
    return copy;
}

// Builds the 96-byte header that precedes the records. The size passed in has to count the header
// as well.
QByteArray bodyHeader(const QVariantMap& header, int size, int fileOrder) {
    MemRptBufferHeader h;
    h.version = int16_t(header.value(QStringLiteral("version")).toInt());
    h.size = int16_t(size);
    // Cleaning comes before cutting: the name is plain ASCII by then, so the cut at 79 bytes
    // cannot split a character.
    const QByteArray name =
        CutUtf8(CleanMemRptName(header.value(QStringLiteral("name")).toString()), kNameBytes);
    std::memcpy(h.name, name.constData(), size_t(name.size()));
    h.reportDefType = int16_t(header.value(QStringLiteral("reportDefType")).toInt());
    h.listRec = int16_t(header.value(QStringLiteral("listRec")).toInt());
    h.wasAccountCritModified = uint32_t(header.value(QStringLiteral("wasAccountCritModified")).toLongLong());
    h.unused3 = uint32_t(header.value(QStringLiteral("unused3")).toLongLong());
    const std::vector<uint8_t> disk = MemRptBufferHeader_DD()->MemToDiskBytes(kHostByteOrder, fileOrder, &h);
    return QByteArray(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size()));
}

// The latest date of the wide-dates record (a count, then per date its slot and a little-endian date
// word); null when the record holds none.
DateType latestWideDate(const QByteArray& data) {
    DateType latest;
    const auto byte = [&](qsizetype i) { return uint32_t(uint8_t(data.at(i))); };
    const qsizetype count = data.isEmpty() ? 0 : qsizetype(byte(0));
    // Both the count and the length limit the loop. A record of 11 bytes holds two dates, even if
    // its count says more.
    for (qsizetype i = 0; i < count && 1 + 5 * (i + 1) <= data.size(); ++i) {
        // Steps over the count and the one-byte slot: the first date starts at byte 2, the second
        // at byte 7.
        const qsizetype at = 1 + 5 * i + 1;
        DateType date;
        date.Set(byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24);
        // Values that are no legal date are passed over, so the result stays null if none of them
        // is.
        if (LegalDate(date, false) && latest < date)
            latest = date;
    }
    return latest;
}

} // namespace

// Reduces a name to ASCII: accented Latin letters lose their accents, and whatever has no ASCII
// form becomes a question mark, so "Crédit 日" turns into "Credit ?". At most 511 characters are
// kept.
QString CleanMemRptName(const QString& name) {
    icu::UnicodeString u(reinterpret_cast<const UChar*>(name.utf16()), int32_t(name.size()));
    UErrorCode status = U_ZERO_ERROR;
    // Made once for each thread and then reused. If it cannot be made, names still come out as
    // ASCII, with question marks in place of accented letters.
    thread_local std::unique_ptr<icu::Transliterator> toAscii(
        icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
    if (toAscii)
        toAscii->transliterate(u);
    QByteArray out;
    // Moves by whole code points, so a character stored as a surrogate pair gives one question
    // mark and not two.
    for (int32_t i = 0; i < u.length() && out.size() < 511; i = u.moveIndex32(i, 1)) {
        const UChar32 c = u.char32At(i);
        out.append(c > 0 && c < 0x80 ? char(c) : '?');
    }
    return QString::fromLatin1(out);
}

// Translates one report body. The output is set only when the result is Translated, and the later
// date only for LaterDates, so the caller has to look at the result first.
MemRptResult RemapMemRpt(const QVariantMap& header, const QByteArray& records, int blobOrder, int fileOrder,
                         QByteArray* out, DateType* laterDate) {
    // Any order other than 2 counts as 1.
    const int dataOrder = blobOrder == 2 ? 2 : 1;
    QByteArray body;
    qsizetype at = 0;
    while (at < records.size()) {
        if (records.size() - at < kTagHeaderSize)
            return MemRptResult::Damaged;
        uint16_t word[3];
        std::memcpy(word, records.constData() + at, sizeof word);
        // The order of a tag header is told by its id, not by the blob's order. If the id does not
        // match as read, all three words are swapped, which puts the tag and the size right as
        // well.
        if (word[0] != kTagId) {
            for (uint16_t& w : word)
                w = uint16_t((w >> 8) | (w << 8));
            if (word[0] != kTagId && word[0] != kTagIdOtherOrder)
                return MemRptResult::Refused;
        }
        const int tag = word[1];
        const int size = word[2];
        at += kTagHeaderSize;
        // Tested before the data is taken, because mid would quietly return fewer bytes than the
        // header announced.
        if (size > records.size() - at)
            return MemRptResult::Damaged;
        const QByteArray data = records.mid(at, size);
        at += size;
        // Tag 0 closes the chain, and any bytes after it are ignored. A chain that simply runs out
        // is accepted too, without a closing tag being added.
        if (tag == 0) {
            appendTagHeader(body, 0, 0, fileOrder);
            break;
        }
        // Dates after 2027 (our own record of them): the other edition's 16-bit dates cannot take them.
        if (tag == kWideDatesTag) {
            if (laterDate)
                *laterDate = latestWideDate(data);
            // One such record refuses the whole report, even when no legal date was found in it.
            return MemRptResult::LaterDates;
        }
        if (isLeftOut(tag))
            continue;
        const std::optional<QByteArray> record = recordFor(tag, data, dataOrder, fileOrder);
        if (!record)
            return MemRptResult::Refused;
        appendTagHeader(body, tag, int(record->size()), fileOrder);
        body.append(*record);
        // Tested after each record, so a long chain stops early: 29904 bytes of records pass,
        // 29905 do not.
        if (body.size() > kMaxBody - kHeaderDiskSize)
            return MemRptResult::Damaged;
    }
    *out = bodyHeader(header, kHeaderDiskSize + int(body.size()), fileOrder) + body;
    return MemRptResult::Translated;
}

// Called for each list entry while the list is written. The name is cleaned like the one in the
// body's header, so that the two match.
void RemapMemRptDisk(DBToCIndex& c, const store::Object&, QVariantMap& v) {
    v.insert(QStringLiteral("name"),
             QString::fromLatin1(
                 CutUtf8(CleanMemRptName(v.value(QStringLiteral("name")).toString()), kNameBytes)));
    const int32_t body = v.value(QStringLiteral("memRptRecNum")).toInt();
    // The size comes from the translated body, header included. An entry whose body was left out
    // finds an empty one in the map and gets size 0.
    v.insert(QStringLiteral("size"), int(int16_t(c.memRptBodies().value(body).size() & 0xFFFF)));
}

// Works in three passes: all bodies are translated into the member map, then the list and its
// display order are written, and the bodies go to the file last.
void DBToCIndex::convertMemorizedReports() {
    // The bodies first: the list entries carry their translated sizes.
    m_memRptBodies.clear();
    m_leftOutMemRpts.clear();
    const int fileOrder = CIndexFileByteOrder(*cfile());
    // The names the user gave, by body: a report left out is named by its entry in the list.
    QHash<int32_t, QString> names;
    // Keyed by the body's record number, which each entry refers to, and not by the entry's own
    // number.
    for (const store::ObjectPtr& entry : context().fetch(store::FetchRequest{QStringLiteral("memRpts")}))
        names.insert(int32_t(entry->value(u"memRptRecNum").toLongLong()), entry->value(u"name").toString());
    store::FetchRequest request{QStringLiteral("memRptHdrs")};
    // Sorted so that the bodies are later written in rising record number.
    request.sort.append(store::SortDescriptor{QStringLiteral("recNum"), true, QString()});
    std::vector<int32_t> order;
    for (const store::ObjectPtr& mo : context().fetch(request)) {
        const auto recNum = int32_t(mo->value(u"recNum").toLongLong());
        QVariantMap header;
        for (const char* key :
             {"version", "reportDefType", "listRec", "wasAccountCritModified", "unused3", "name"})
            header.insert(QString::fromLatin1(key), mo->value(QString::fromLatin1(key)));
        const store::Blob blob = mo->value(u"blobData").value<store::Blob>();
        QByteArray out;
        DateType later;
        switch (RemapMemRpt(header, blob.data(), blob.byteOrder(), fileOrder, &out, &later)) {
        case MemRptResult::Translated:
            m_memRptBodies.insert(recNum, out);
            order.push_back(recNum);
            break;
        case MemRptResult::LaterDates:
        case MemRptResult::Refused: {
            // Left out, and named to the user when the export is done.
            const QString why = later.IsZero()
                                    ? QStringLiteral("It has settings the other edition cannot take.")
                                    : Packed16RefusalText(later, QStringLiteral("the other edition"));
            // A body without a list entry is a report window the saved desktop reopens.
            const QString name = names.contains(recNum)
                                     ? names.value(recNum)
                                     : QStringLiteral("%1 (a report window of the saved desktop)")
                                           .arg(mo->value(u"name").toString());
            m_leftOutMemRpts << QStringLiteral("%1: %2").arg(name, why);
            ConsoleLog(
                QStringLiteral("DBToCIndex: the memorized report %1 is left out. %2").arg(recNum).arg(why));
            break;
        }
        case MemRptResult::Damaged:
            // One damaged report ends the step before the list or any body has been written.
            TF_CONVERT_ERROR(*this, QStringLiteral("The memorized report %1 is damaged.").arg(recNum));
            return;
        }
    }
    // Each part runs only if the one before it succeeded. The entries look up their sizes through
    // the function passed here, so the map must be full by now.
    if (!CompressedRecBufConvert<OtherMemRptELType>(*this, QStringLiteral("memRpts"), 1, 12,
                                                    MemRptDataListInfo(), kListScrambler, &RemapMemRptDisk) ||
        isCancelled() || !CopyEdListDisplayIndexToCIndex(*this, 14))
        return;
    setCurrentKey(27);
    quint64 count = 0;
    for (const int32_t recNum : order) {
        // The lookup is used without a test: a number enters the order only together with its body
        // in the map.
        const auto found = m_memRptBodies.constFind(recNum);
        setRefCon(uint32_t(recNum));
        // Leaves the loop instead of the method, so that the key and the reference below are reset
        // after a failure as well.
        if (!WriteRawRecord(*this, 1, 27, uint32_t(recNum), *found) || isCancelled())
            break;
        setActivityMsg(QString(), true, ++count);
    }
    setCurrentKey(0);
    setRefCon(0);
    // The bodies are no longer needed once written. The list of reports left out stays, as the
    // user is told of them after the export.
    m_memRptBodies.clear();
}

} // namespace convert
