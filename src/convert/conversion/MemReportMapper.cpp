/*
 * Moves memorized reports from a legacy file into the memRpts and memRptHdrs entities. For a
 * Windows file, the list entries are read first, then each report's body goes through
 * MemReportMapper, which rebuilds the tagged record sequence in this program's layouts and the
 * machine's byte order; an entry is stored only when its body converts. For other files the body
 * bytes are stored in the file's own order and the list entry is kept even without a body. Both
 * paths share m_memorizedReportsWriteRecNum, the number that links a memRpts entry to its
 * memRptHdrs row.
 */
#include "convert/conversion/MemReportMapper.h"

#include "convert/conversion/CIndexToDB.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyRecordFill.h"
#include "convert/legacy/LegacyRecords.h"
#include "dict/TagBuf.h"
#include "dict/gen/BlobsLayouts.h"
#include "dict/gen/OldfilesLayouts.h"
#include "dict/gen/OthereditionLayouts.h"
#include "dict/gen/OtherprefsLayouts.h"
#include "dict/gen/PrefsLayouts.h"
#include "lists/engine/EdListCrit.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"
#include "reports/engine/ReportDef.h"
#include "store/StoreValues.h"
#include "timejobs/reports/TEJReports.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace convert {

namespace {

constexpr uint16_t kTagId = 0x5744;
constexpr uint16_t kTagIdSwapped = 0x5044;
// Bytes in front of each record's data: three 16-bit words holding the id, the tag and the data
// size.
constexpr int kTagHeader = 6;
constexpr int kListCallback = 2;
constexpr int16_t kListIndex = 1;
constexpr int32_t kMemRptKey = 12;
constexpr int32_t kMemRptBodyKey = 27;
constexpr int kMemRptListId = 14;
// Inclusive upper bound for reportDefType; ConvertMemRptByRecNum turns down ids above it before
// asking the report tables.
constexpr int kHighestReportDef = 253;

using Layout = std::unique_ptr<DataDictInfo> (*)();

// Write copies the record out and Drop leaves it out while the report goes on. Refuse abandons the
// report at once. Mismatch lets the scan continue, but the report fails once the end record is
// reached.
enum class Outcome { Write, Drop, Refuse, Mismatch };

struct Record {
    Outcome outcome = Outcome::Drop;
    QByteArray data; // for Write
};

Record write(QByteArray data) {
    return {Outcome::Write, std::move(data)};
}
const Record kDrop{Outcome::Drop, {}};
const Record kRefuse{Outcome::Refuse, {}};
const Record kMismatch{Outcome::Mismatch, {}};

// Exchanges the two bytes, so 0x1234 becomes 0x3412.
uint16_t swap16(uint16_t v) {
    return uint16_t((v >> 8) | (v << 8));
}

// An empty array counts as all zero, so callers that need a certain length have to check it
// themselves.
bool allZero(const QByteArray& data) {
    return std::all_of(data.begin(), data.end(), [](char c) { return c == 0; });
}

// A record of the other edition's layout in this program's, field by field by name, in the machine's order.
std::optional<QByteArray> translated(const DataDictInfo& from, const DataDictInfo& to, const QByteArray& data,
                                     int dataOrder) {
    // Passing no target structure makes the fields come back as a map keyed by name, which is what
    // lets two layouts with different offsets be matched.
    QVariantMap values =
        from.DiskToMem(dataOrder, kHostByteOrder, nullptr, data.constData(), int16_t(data.size()), 0, false);
    // This value goes by different names in the two layouts, so it is added under the second name;
    // matching by name would otherwise lose it.
    if (const auto open = values.constFind(QStringLiteral("tfOpen")); open != values.constEnd())
        values.insert(QStringLiteral("paidStatus"), *open);
    // The buffer starts zeroed, so a target field with no counterpart in the source stays zero. At
    // least one byte is allocated, which keeps data() usable for an empty layout.
    std::vector<uint8_t> memory(size_t(std::max<int16_t>(to.memSize(), 1)));
    FillLegacyRecord(to, memory.data(), values);
    // This program's 16-bit dates, which the filler leaves alone.
    for (const TFDataDict* e = to.dictionary(); e != nullptr && e->type != kDDEnd; ++e) {
        // The offset check keeps the copy below inside the buffer when the dictionary describes a
        // date beyond memSize().
        if (e->type != kDDDate || e->name == nullptr || size_t(e->offset) + sizeof(DateType) > memory.size())
            continue;
        const QVariant v = values.value(QString::fromUtf8(e->name));
        DateType date;
        if (v.typeId() == QMetaType::QDateTime && !v.toDateTime().isNull())
            date.Set(v.toDateTime());
        // The copy runs even without a usable source value; the field then gets a
        // default-constructed DateType and not the zeros of the buffer.
        std::memcpy(memory.data() + e->offset, &date, sizeof date);
    }
    // The values are already in the machine's order, so both order arguments are the same and only
    // the memory-to-disk packing takes place.
    const std::vector<uint8_t> disk = to.MemToDiskBytes(kHostByteOrder, kHostByteOrder, memory.data());
    if (disk.empty())
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size()));
}

// The layouts a record of the tag may come in (the other edition's, by size) and the one it becomes.
struct Translation {
    Layout own = nullptr;
    // Candidates are told apart by disk size alone and tried in this order, so the first one of
    // equal size wins.
    std::vector<Layout> from; // empty: the record is this program's layout already
};

std::optional<Translation> translationOf(int tag) {
    // Keys are record tags, and the number in a layout's name is not always the tag: up to tag 7
    // they agree, but from 18 on the name is one higher, so tag 18 uses MemRptData19Type and tag
    // 40 uses MemRptData41Type. Tags missing here are handled by other branches of
    // translateRecord.
    static const std::map<int, Translation> table = {
        {1, {&MemRptData1Type40_DD, {&MemRptData1Type_DD, &MemRptData1Type_DDVerA}}},
        {7, {&MemRptData7Type40_DD, {&MemRptData7Type_DD}}},
        {18,
         {&MemRptData19Type40_DD,
          {&MemRptData19Type_DD, &MemRptData19Type_DDVerA, &MemRptData19Type_DDVerB,
           &MemRptData19Type_DDVerC}}},
        {26, {&MemRptData27Type40_DD, {&MemRptData27Type_DD}}},
        {40, {&MemRptData41Type40_DD, {&MemRptData41Type_DD, &MemRptData41Type_DDVerA}}},
        {2, {&MemRptData2Type40_DD, {}}},
        {3, {&MemRptData3Type40_DD, {}}},
        {4, {&MemRptData4Type40_DD, {}}},
        {19, {&MemRptData20Type40_DD, {}}},
        {20, {&MemRptData21Type40_DD, {}}},
        {22, {&MemRptData23Type40_DD, {}}},
        {28, {&MemRptData29Type40_DD, {}}},
        {30, {&MemRptData31Type40_DD, {}}},
        {33, {&MemRptData34Type40_DD, {}}},
        {34, {&MemRptData35Type40_DD, {}}},
        {35, {&MemRptData36Type40_DD, {}}},
        {36, {&MemRptData37Type40_DD, {}}},
        {38, {&MemRptData39Type40_DD, {}}},
        {39, {&MemRptData40Type40_DD, {}}},
    };
    const auto found = table.find(tag);
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

// Picks the layout by exact size, first among the other edition's and then this program's own. A
// size that fits none of them is a mismatch, since the fields could not be located.
Record layoutRecord(const Translation& t, const QByteArray& data, int dataOrder) {
    const std::unique_ptr<DataDictInfo> own = t.own();
    for (const Layout from : t.from) {
        const std::unique_ptr<DataDictInfo> layout = from();
        if (data.size() != layout->diskSize())
            continue;
        if (std::optional<QByteArray> out = translated(*layout, *own, data, dataOrder))
            return write(*out);
        // The size has already identified the layout, so a failed translation ends here; later
        // candidates are not tried.
        return kMismatch;
    }
    // The other edition may also hold this program's own layout of the record.
    if (data.size() != own->diskSize())
        return kMismatch;
    QByteArray copy = data;
    // Swap works in place on a copy, because the caller's bytes are const. Data already in the
    // machine's order is passed on unchanged.
    if (dataOrder != kHostByteOrder && !own->Swap(copy.data(), size_t(copy.size())))
        return kMismatch;
    return write(copy);
}

// List criteria in the machine's order; none when they cannot be read.
std::optional<QByteArray> criteria(const QByteArray& data, int dataOrder) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    // Parsing happens even when no reordering is needed, so that unreadable criteria are reported
    // in either byte order.
    const std::optional<EdListCritType> crit = EdListCritRead(nullptr, bytes, size_t(data.size()), dataOrder);
    if (!crit)
        return std::nullopt;
    if (dataOrder == kHostByteOrder)
        return data;
    // Criteria are reordered by writing the parsed form again, not by swapping the bytes in place.
    const std::optional<std::vector<uint8_t>> out = EdListCritWrite(nullptr, *crit, kHostByteOrder);
    if (!out)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(out->data()), qsizetype(out->size()));
}

// A memorized-transaction column dictionary {totCols, dictSize, then {colID, colPixWidth, isVisible, pad}}
// in the machine's order; the entries are bounded by the bytes.
QByteArray columns(QByteArray data, int dataOrder) {
    if (dataOrder == kHostByteOrder || data.size() < 4)
        return data;
    auto* p = reinterpret_cast<uint8_t*>(data.data());
    // The count has to be read before the loop below, which rewrites it in place in the machine's
    // order.
    const uint16_t count = LegacyLoad16(p, dataOrder);
    for (int at : {0, 2})
        LegacyStore16(p + at, LegacyLoad16(p + at, dataOrder), kHostByteOrder);
    // Each entry takes 6 bytes, of which only the first two 16-bit words are reordered; the last
    // two are single bytes. The count is not trusted beyond the data: with 16 bytes and a count of
    // 5, entries at 4 and 10 are converted and the loop stops at 16.
    for (qsizetype k = 0, at = 4; k < count && at + 6 <= data.size(); ++k, at += 6) {
        LegacyStore16(p + at, LegacyLoad16(p + at, dataOrder), kHostByteOrder);
        LegacyStore16(p + at + 2, LegacyLoad16(p + at + 2, dataOrder), kHostByteOrder);
    }
    return data;
}

// Goes through two structures: the disk bytes are unpacked into the Windows one, MapWinPrefs
// carries the settings over to this program's, and that one is packed again. A record longer than
// the Windows layout is a mismatch.
Record reportFormat(const QByteArray& data, int dataOrder, bool scaleFonts) {
    const std::unique_ptr<DataDictInfo> win = Pref2DiskType_DD();
    if (data.size() > win->diskSize())
        return kMismatch;
    // A shorter record keeps the fields it does not hold at zero.
    QByteArray disk = data;
    disk.resize(win->diskSize(), '\0');
    OtherPref2DiskType from{};
    win->DiskToMem(dataOrder, kHostByteOrder, &from, disk.constData(), int16_t(disk.size()),
                   int16_t(sizeof from), false);
    Pref2DiskType40 to{};
    MapWinPrefs(from, to, scaleFonts);
    const std::vector<uint8_t> out =
        Pref2DiskType40_DD()->MemToDiskBytes(kHostByteOrder, kHostByteOrder, &to);
    if (out.empty())
        return kMismatch;
    return write(QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size())));
}

// Settings this program cannot hold: the record is dropped when it holds nothing, else the report is refused.
Record emptyOrRefused(const QByteArray& data, std::initializer_list<int> sizes, bool empty) {
    // The size is checked before emptiness counts, so a record of an unexpected length is a
    // mismatch even if it is all zeros.
    if (std::find(sizes.begin(), sizes.end(), int(data.size())) == sizes.end())
        return kMismatch;
    return empty ? kDrop : kRefuse;
}

Record unusedSettings(int tag, const QByteArray& data, int dataOrder) {
    // Reads zero past the end. The callers below work out emptiness before emptyOrRefused has
    // looked at the size, so the offsets may lie beyond a short record.
    const auto byte = [&](int at) { return at < data.size() ? uint8_t(data[at]) : uint8_t(0); };
    switch (tag) {
    case 49:
    case 51:
    case 54:
        return data.size() == 2 ? kDrop : kMismatch;
    case 50:
        return emptyOrRefused(data, {2}, byte(0) == 0);
    case 55:
        return emptyOrRefused(data, {12, 21}, byte(0) == 0);
    case 58:
    case 59:
        return emptyOrRefused(data, {1}, byte(0) == 0);
    case 71: {
        bool empty = true;
        // The record counts as empty when the bytes at these eight offsets are all zero; other
        // bytes may hold anything without causing a refusal.
        for (int at : {0, 73, 105, 127, 141, 154, 167, 268})
            empty = empty && byte(at) == 0;
        return emptyOrRefused(data, {341}, empty);
    }
    case 72:
        // Criteria in use have no place here; criteria not in use are dropped.
        if (!criteria(data, dataOrder))
            return kMismatch;
        // The first 16-bit word decides: zero drops the record, any other value refuses the
        // report.
        return LegacyLoad16(reinterpret_cast<const uint8_t*>(data.constData()), dataOrder) == 0 ? kDrop
                                                                                                : kRefuse;
    case 73:
        return emptyOrRefused(data, {3}, allZero(data));
    case 76:
        return emptyOrRefused(data, {8}, allZero(data));
    default:
        // Tags without a case of their own are left out whatever their size or content, and the
        // report still converts.
        return kDrop;
    }
}

Record translateRecord(int tag, const QByteArray& data, int dataOrder, bool scaleFonts) {
    // These tags refuse the whole report. The test must come first: 45, 48, 69 and those from 96
    // up would otherwise reach unusedSettings, whose default merely drops them.
    if (tag == 6 || tag == 24 || tag == 25 || tag == 45 || tag == 48 || tag == 69 || tag >= 96)
        return kRefuse;
    if (tag == 5)
        return reportFormat(data, dataOrder, scaleFonts);
    if ((tag >= 8 && tag <= 17) || tag == 23 || tag == 29 || tag == 32 || tag == 37) {
        std::optional<QByteArray> out = criteria(data, dataOrder);
        return out ? write(*out) : kMismatch;
    }
    if (tag == 21 || tag == 27)
        return write(columns(data, dataOrder));
    if (tag == 31) {
        QByteArray copy = data;
        // The nested converter edits its argument, hence the copy; its own failure becomes a
        // mismatch of this one record.
        return ConvertTEJMemRptBuf(copy, dataOrder) ? write(copy) : kMismatch;
    }
    // Copied byte for byte. This has to stand before the test for 41 and above, which would drop
    // both tags.
    if (tag == 91 || tag == 92)
        return write(data);
    if (const std::optional<Translation> t = translationOf(tag))
        return layoutRecord(*t, data, dataOrder);
    if (tag >= 41)
        return unusedSettings(tag, data, dataOrder);
    // The branches above take every tag from 1 to 40 and all from 41 up, and the caller handles
    // tag 0 itself, so this is only a fallback should a tag be removed from one of them.
    return kMismatch;
}

// Writes the three header words in the machine's order. The size must fit 16 bits, which the
// caller's fits() check is there to ensure through the limit on the body.
void appendHeader(QByteArray& out, int tag, int size) {
    uint8_t h[kTagHeader];
    LegacyStore16(h, kTagId, kHostByteOrder);
    LegacyStore16(h + 2, uint16_t(tag), kHostByteOrder);
    LegacyStore16(h + 4, uint16_t(size), kHostByteOrder);
    out.append(reinterpret_cast<const char*>(h), kTagHeader);
}

} // namespace

// Walks the records until the one with tag 0 and collects the translated ones. The int parameter
// is unnamed and unread, because each record's byte order is taken from its own id word. The ok
// flag is assigned only after the end record, so an early return leaves it at its initial value.
MemRptTranslation ConvertMemRptBuf(const QByteArray& records, int, bool scaleFonts) {
    MemRptTranslation result;
    const auto* p = reinterpret_cast<const uint8_t*>(records.constData());
    const qsizetype length = records.size();
    // Two leading zero bytes are stepped over; read as an id they would end the walk at once.
    qsizetype at = (length >= 2 && p[0] == 0 && p[1] == 0) ? 2 : 0;
    bool mismatch = false;
    // The translation goes into a body of fixed size behind its header: a record that would run past it
    // leaves the report out, and nothing past the room is kept.
    const auto fits = [&result](qsizetype more) {
        // Counts the header that appendHeader will add as well as the data, so it must be asked
        // before anything is appended.
        return result.records.size() + kTagHeader + more <= kMemRptMaxBody - kMemRptHeaderSize;
    };
    for (;;) {
        if (at + kTagHeader > length)
            return result; // a sequence without its end
        uint16_t h[3];
        std::memcpy(h, p + at, sizeof h);
        int dataOrder = kHostByteOrder;
        // An id that does not match as read means the other byte order: all three words are
        // swapped and the id is tested again. The order found here then governs the data of this
        // record only.
        if (h[0] != kTagId) {
            for (uint16_t& w : h)
                w = swap16(w);
            if (h[0] != kTagId && h[0] != kTagIdSwapped)
                return result;
            dataOrder = kHostByteOrder == kByteOrderLittle ? kByteOrderBig : kByteOrderLittle;
        }
        const int tag = h[1];
        const qsizetype size = h[2];
        // A size reaching past the buffer ends the walk before any data is taken, so mid() below
        // cannot return a shortened record.
        if (at + kTagHeader + size > length)
            return result;
        const QByteArray data = records.mid(at + kTagHeader, size);
        at += kTagHeader + size;
        // The end record is copied with its data untranslated, and it is the only way to reach the
        // assignment of ok.
        if (tag == 0) {
            if (!fits(size))
                return result;
            appendHeader(result.records, 0, int(size));
            result.records += data;
            break;
        }
        const Record record = translateRecord(tag, data, dataOrder, scaleFonts);
        if (record.outcome == Outcome::Refuse)
            return result;
        if (record.outcome == Outcome::Mismatch)
            mismatch = true;
        else if (record.outcome == Outcome::Write) {
            if (!fits(record.data.size()))
                return result;
            appendHeader(result.records, tag, int(record.data.size()));
            result.records += record.data;
        }
    }
    result.ok = !mismatch;
    return result;
}

// Rebuilds a nested tag buffer record by record in little-endian order. Work is done on a copy, so
// data stays as it was whenever false is returned.
bool ConvertTEJMemRptBuf(QByteArray& data, int fileOrder) {
    QByteArray copy = data;
    UTagBufReader reader(reinterpret_cast<uint8_t*>(copy.data()), size_t(copy.size()), fileOrder);
    UTagBufWriter writer(kByteOrderLittle);
    if (!reader.valid() || !writer.Alloc())
        return false;
    UTag tag;
    while (reader.GetNextTag(tag)) {
        const uint8_t* bytes = reader.GetNextRecord();
        QByteArray record(reinterpret_cast<const char*>(bytes), bytes ? tag.dataSize : 0);
        const int op = tag.tag;
        if (op == 0 || op >= 30)
            return false;
        // These two records are left out of the rebuilt buffer.
        if (op == 28 || op == 29)
            continue;
        if ((op >= 1 && op <= 10) || (op >= 24 && op <= 27)) {
            // For these tags the presence of the record is all that is kept; it goes out with no
            // data.
            record.clear();
        } else if (op == 11 || op == 14) {
            // Only the first byte is kept, and a single byte needs no reordering. An empty record
            // stays empty.
            record = record.left(1);
        } else if (op == 12 || op == 15 || op == 23) {
            // Two bytes must be present before the 16-bit value can be loaded; anything after them
            // is cut off.
            if (record.size() < 2)
                return false;
            auto* p = reinterpret_cast<uint8_t*>(record.data());
            LegacyStore16(p, LegacyLoad16(p, fileOrder), kByteOrderLittle);
            record = record.left(2);
        } else if (op == 13) {
            // An amount of hours goes with the same bytes as a time value.
            if (record.size() != qsizetype(sizeof(BalType)))
                return false;
            BalType hours;
            // Copied into a local first, because the bytes in the array need not be aligned for
            // BalType.
            std::memcpy(&hours, record.constData(), sizeof hours);
            if (fileOrder != kHostByteOrder)
                hours.Swap();
            record = QByteArray(reinterpret_cast<const char*>(&hours), sizeof hours);
        } else if (op == 21) {
            record = columns(record, fileOrder);
        } else {
            // What remains for this branch is 16 to 20 and 22, which hold list criteria.
            const std::optional<QByteArray> crit = criteria(record, fileOrder);
            if (!crit)
                return false;
            record = *crit;
        }
        // The buffer is set up over the record's own bytes, so the record must stay alive and
        // unresized until AddRecord returns.
        NoFlipRecordBuffer buffer(record.data(), uint16_t(record.size()));
        const UTag out{tag.tag, 1, uint16_t(record.size())};
        if (!writer.AddRecord(out, record.isEmpty() ? nullptr : &buffer))
            return false;
    }
    uint16_t length = 0;
    const auto* out = static_cast<const char*>(writer.GetFlippedWriteBuffer(kByteOrderLittle, &length));
    if (out && length == data.size())
        data = QByteArray(out, length);
    return true;
}

// Renames tag 77 to 91 in place, without changing sizes or byte order. The order is found anew for
// each record, and the walk stops at the end tag, at an unknown id or when no full header is left.
void UpdateMemRptBuf40(QByteArray& records) {
    auto* p = reinterpret_cast<uint8_t*>(records.data());
    for (qsizetype at = 0; at + kTagHeader <= records.size();) {
        int order = kByteOrderBig;
        if (LegacyLoad16(p + at, order) != kTagId) {
            order = kByteOrderLittle;
            if (LegacyLoad16(p + at, order) != kTagId)
                return;
        }
        const uint16_t tag = LegacyLoad16(p + at + 2, order);
        if (tag == 77)
            LegacyStore16(p + at + 2, 91, order);
        if (tag == 0)
            return;
        // The stored size excludes the header: a record at 0 with 10 bytes of data puts the next
        // one at 16.
        at += kTagHeader + LegacyLoad16(p + at + 4, order);
    }
}

// Returns true only when a memRptHdrs row was written, and then counter holds its number. On
// false, neither header nor counter has changed, so the caller can go on with the next report.
bool MemReportMapper::ConvertMemRptByRecNum(QVariantMap& header, uint32_t legacyRecNum, uint32_t& counter) {
    const int reportId = header.value(QStringLiteral("reportDefType")).toInt();
    if (reportId < 0 || reportId > kHighestReportDef ||
        (!RptListGetCopy(int16_t(reportId)) && !IsReportSupported(int16_t(reportId))))
        return false;
    bool found = false;
    const QByteArray body = m_converter.rawRecord(kListIndex, kMemRptBodyKey, legacyRecNum, &found);
    const int size = header.value(QStringLiteral("size")).toInt();
    // The stored size includes the header. It must leave room for at least one byte of body, stay
    // within the maximum and not exceed what was actually read.
    if (!found || size <= kMemRptHeaderSize || size > kMemRptMaxBody || size > body.size())
        return false;
    const MemRptTranslation t = ConvertMemRptBuf(body.mid(kMemRptHeaderSize, size - kMemRptHeaderSize),
                                                 CIndexFileByteOrder(*m_converter.cfile()),
                                                 !m_converter.isFromWindowsAndRoundTripped());
    if (!t.ok)
        return false;
    // The translated records may be longer or shorter than the old ones, so the size is worked out
    // again, header included.
    header.insert(QStringLiteral("size"), kMemRptHeaderSize + int(t.records.size()));
    // The records are in the machine's order now, whatever the file's.
    header.insert(QStringLiteral("blobData"),
                  QVariant::fromValue(store::Blob(t.records, quint8(kHostByteOrder))));
    // Raised only once nothing can turn the report down any more, so rejected reports use up no
    // numbers.
    ++counter;
    m_converter.dictionaryToEntity(QStringLiteral("memRptHdrs"), header, {}, counter);
    return true;
}

void CIndexToDB::convertMemorizedReports() {
    if (isWinFile())
        convertWinMemorizedReports();
    else
        convertMacMemorizedReports();
    // Runs after the entries have been written, and is skipped on cancel, when the list may be
    // incomplete.
    if (!isCancelled())
        CopyEdListDisplayIndexToDatabase(kMemRptListId);
}

void CIndexToDB::convertWinMemorizedReports() {
    // The entries first: a report's group may come after it.
    std::vector<std::pair<uint32_t, QVariantMap>> entries;
    // Holds the names of all entries by record number, groups included, so that a report can look
    // up its parent.
    std::map<uint32_t, QString> names;
    if (!walkList(MemRptDataListInfo(), kMemRptKey, [&](const QVariantMap& map, uint32_t recNum) {
            entries.emplace_back(recNum, map);
            names[recNum] = map.value(QStringLiteral("name")).toString();
        }))
        return;
    const std::unique_ptr<DataDictInfo> headerLayout = MemRptBufferHeader_DD();
    const int order = CIndexFileByteOrder(*cfile());
    MemReportMapper mapper(*this);
    uint32_t listCounter = 0;
    for (auto& [recNum, entry] : entries) {
        if (isCancelled())
            return;
        // Groups are not stored as entries here; their names survive as a prefix on the reports
        // inside them.
        if (entry.value(QStringLiteral("isGroup")).toBool())
            continue;
        const auto bodyNum = uint32_t(entry.value(QStringLiteral("memRptRecNum")).toLongLong());
        bool found = false;
        QByteArray head = rawRecord(kListIndex, kMemRptBodyKey, bodyNum, &found);
        if (!found)
            continue;
        // Pads a short record with zeros and cuts a long one, so DiskToMem gets exactly the
        // header's length.
        head.resize(kMemRptHeaderSize, '\0');
        QVariantMap header = headerLayout->DiskToMem(order, kHostByteOrder, nullptr, head.constData(),
                                                     kMemRptHeaderSize, 0, false);
        QString name;
        const auto parent = uint32_t(entry.value(QStringLiteral("parent")).toLongLong());
        // A report "By Item" whose parent is named "Sales" becomes "•Sales - By Item". With no
        // parent, or one that is not in the list, the plain name is kept.
        if (parent != 0 && names.count(parent))
            name = QStringLiteral("\u2022%1 - ").arg(names[parent]);
        name += entry.value(QStringLiteral("name")).toString();
        header.insert(QStringLiteral("name"), name);
        // The mapper raises the shared counter itself, so the number stored in the entry below is
        // that of the row just written. A report that fails to convert leaves no entry either.
        if (!mapper.ConvertMemRptByRecNum(header, bodyNum, m_memorizedReportsWriteRecNum))
            continue;
        entry.insert(QStringLiteral("memRptRecNum"), qint64(m_memorizedReportsWriteRecNum));
        if (!name.isEmpty())
            entry.insert(QStringLiteral("name"), name);
        // Entries are numbered from 1 in the order written, without gaps for skipped groups or
        // reports, and not by their old record numbers.
        dictionaryToEntity(QStringLiteral("memRpts"), entry, {}, ++listCounter);
    }
}

void CIndexToDB::convertMacMemorizedReports() {
    const std::unique_ptr<DataDictInfo> layout = MemRptDataType40_DD();
    const int order = CIndexFileByteOrder(*cfile());
    // One buffer of the largest body size serves every step of the walk, so each record has to be
    // copied out before the next is read.
    std::vector<uint8_t> bytes(static_cast<size_t>(kMemRptMaxBody));
    NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
    DBKey records(*cfile(), kListIndex, kMemRptKey);
    CIndexDatabase walk(records, buffer, *this, kListCallback);
    while (walk.Step() == kIORead && !isCancelled()) {
        const auto read = qsizetype(buffer.bytesRead());
        QByteArray stored(reinterpret_cast<const char*>(bytes.data()), read);
        // Cleared after copying, so a shorter record that follows does not have the end of this
        // one behind it.
        std::fill(bytes.begin(), bytes.end(), 0);
        QByteArray head = stored.left(kMemRptHeaderSize);
        head.resize(kMemRptHeaderSize, '\0');
        const QVariantMap map =
            layout->DiskToMem(order, kHostByteOrder, nullptr, head.constData(), kMemRptHeaderSize, 0, false);
        // The entry is created before its body is examined and keeps its old record number, unlike
        // on the Windows path.
        store::ObjectPtr entry = dictionaryToEntity(QStringLiteral("memRpts"), map, {}, walk.GetRecNum());
        entry->setPrimitiveValue(QStringLiteral("delCount"),
                                 map.value(QStringLiteral("wasDelCount")).toInt());
        const int size = map.value(QStringLiteral("size")).toInt();
        // A size that covers no more than the header means there is no body, so the entry gets no
        // memRptRecNum and no number is used.
        if (size <= kMemRptHeaderSize)
            continue;
        ++m_memorizedReportsWriteRecNum;
        entry->setPrimitiveValue(QStringLiteral("memRptRecNum"), qint64(m_memorizedReportsWriteRecNum));
        // A body that claims more than the record holds keeps its entry, which then names no body.
        if (size > read)
            continue;
        QByteArray body = stored.mid(kMemRptHeaderSize, size - kMemRptHeaderSize);
        // Must come before the blob is built, since it changes the tags inside the body itself.
        if (isTFMac456())
            UpdateMemRptBuf40(body);
        QVariantMap header;
        for (const char* field : {"version", "size", "name", "reportDefType"})
            header.insert(QString::fromLatin1(field), map.value(QString::fromLatin1(field)));
        // The body was not translated, so the blob is labelled with the file's order and not the
        // machine's.
        header.insert(QStringLiteral("blobData"), QVariant::fromValue(store::Blob(body, quint8(order))));
        dictionaryToEntity(QStringLiteral("memRptHdrs"), header, {}, m_memorizedReportsWriteRecNum);
    }
}

} // namespace convert
