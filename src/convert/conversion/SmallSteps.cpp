// The small steps of an older file's conversion: the standard sales tax codes of Mac files, the Mac
// toolbar for the user converting the file, the 1099 categories and the time activities.

#include "app/base/ToolbarSettings.h"
#include "convert/conversion/CIndexToDB.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyRecords.h"
#include "core/base/DebugLog.h"
#include "dict/BatchCommand.h"
#include "dict/DataDictTypes.h"
#include "dict/TagBuf.h"
#include "dict/gen/OldfilesLayouts.h"
#include "dict/gen/OthereditionLayouts.h"
#include "lists/engine/EdListCrit.h"
#include "platform/PropertyList.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"
#include "reports/center/RptBatchCommands.h"
#include "store/StoreValues.h"

#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace convert {

namespace {

// Windows, their data and the 1099 categories are all read from this one index; the search key (2,
// 3 or 0) tells them apart.
constexpr int16_t kSingleRecordIndex = 6;
constexpr uint32_t kTaxCodeOrder = 34;
// Serves twice: as the record number read from the old file and as the number of the blob written
// to the store.
constexpr uint32_t k1099Categories = 52;
constexpr int16_t kWinActivityIndex = 25;
constexpr int16_t kMacActivityIndex = 11;
constexpr int32_t kWindowKey = 2;
constexpr int32_t kWindowDataKey = 3;
constexpr int16_t kOldStandardReport = 3;
constexpr int16_t kSavedReport = 38;
// Disk size of the header in front of an old report's body. The header's own size field counts
// these bytes too.
constexpr int kMemRptHead = 96;

// The name the program finds a converted toolbar under before the user's own is saved.
QString systemLoginName() {
    // The password entry can be absent or have an empty name; the USER variable then stands in,
    // and the result is empty if that is unset as well.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// A zero date means none was set and becomes the distant past, so the store gets a date value in
// either case.
QDateTime dateObject(DateType date) {
    return date.Get() == 0 ? store::dates::distantPast() : date.ToNormalizedNSDate();
}

// The byte order is kept beside the bytes because nothing is swapped here; whoever reads the blob
// needs it to make sense of the numbers.
QVariant blobValue(const QByteArray& bytes, int order) {
    return QVariant::fromValue(store::Blob(bytes, quint8(order)));
}

} // namespace

// Walks the saved windows of a Mac file and stores each with its command in little-endian form. A
// window's record and its data share one record number under two search keys. Old standard reports
// are split into a saved report and a command that points to it; other commands are read and
// rewritten by their own command class.
void CIndexToDB::convertDesktop() {
    if (isWinFile())
        return;
    const std::unique_ptr<DataDictInfo> layout = WinInfoSaveType40_DD();
    const std::unique_ptr<DataDictInfo> reportHead = MemRptDataType40_DD();
    // At least one byte is allocated, so the record buffer gets a real address even for a layout
    // without size.
    std::vector<uint8_t> disk(size_t(std::max<int16_t>(layout->diskSize(), 1)));
    NoFlipRecordBuffer buffer(disk.data(), uint16_t(disk.size()));
    DBKey windows(*cfile(), kSingleRecordIndex, kWindowKey);
    CIndexDatabase walk(windows, buffer, *this);
    const int order = CIndexFileByteOrder(*cfile());
    while (walk.Step() == kIORead && !isCancelled()) {
        QVariantMap map =
            layout->DiskToMem(order, kHostByteOrder, nullptr, disk.data(), layout->diskSize(), 0, false);
        // The buffer is shared by all steps of the walk. Clearing it once the fields are in the
        // map keeps the tail of a long record from showing up in a shorter one after it.
        std::fill(disk.begin(), disk.end(), 0);
        const uint32_t recNum = walk.GetRecNum();
        const auto command = int16_t(map.value(QStringLiteral("command")).toInt());
        const auto dataVersion = int16_t(map.value(QStringLiteral("dataVersion")).toInt());
        bool found = false;
        const QByteArray data = rawRecord(kSingleRecordIndex, kWindowDataKey, recNum, &found);
        if (command == kOldStandardReport) {
            // An old standard report's window keeps the report itself: it becomes a saved report.
            QByteArray out;
            // Without window data the command keeps its old number and the blob goes out empty.
            if (found) {
                map.insert(QStringLiteral("command"), kSavedReport);
                QByteArray head = data.left(kMemRptHead);
                // Data shorter than the header is padded with zeros so that the layout can read
                // all 96 bytes; the size test below still compares with the real length.
                head.resize(kMemRptHead, '\0');
                const QVariantMap report = reportHead->DiskToMem(order, kHostByteOrder, nullptr,
                                                                 head.constData(), kMemRptHead, 0, false);
                const int size = report.value(QStringLiteral("size")).toInt();
                uint32_t saved = 0;
                // The size must cover more than the header and no more than the data holds. With a
                // size of 500, the 404 bytes from offset 96 on become the body. If the test fails,
                // the number stays 0 and the command is written with size 0.
                if (size > kMemRptHead && size <= data.size()) {
                    // The counter is raised before use, so it has to hold the last report number
                    // given out when this step starts, or a report would take a number already in
                    // use.
                    saved = ++m_memorizedReportsWriteRecNum;
                    QVariantMap header;
                    for (const char* field : {"version", "size", "name", "reportDefType"})
                        header.insert(QString::fromLatin1(field), report.value(QString::fromLatin1(field)));
                    // The body is not swapped: it keeps the source file's byte order, which the
                    // blob records. Only the command below is turned to little-endian.
                    header.insert(QStringLiteral("blobData"),
                                  blobValue(data.mid(kMemRptHead, size - kMemRptHead), order));
                    dictionaryToEntity(QStringLiteral("memRptHdrs"), header, {}, saved);
                }
                SavedRptBatchCommand savedCommand(saved, uint16_t(saved ? size : 0));
                savedCommand.setDataVersion(dataVersion);
                uint16_t length = 0;
                const auto* bytes =
                    static_cast<const char*>(savedCommand.GetFlippedWriteBuffer(kByteOrderLittle, &length));
                out = QByteArray(bytes, bytes ? length : 0);
            }
            map.insert(QStringLiteral("commandBlob"), blobValue(out, kByteOrderLittle));
        } else {
            std::unique_ptr<BatchCommand> batch = BatchNewCommand(command);
            // A command number that yields no command object has nothing to rewrite its data with,
            // so the whole window is skipped.
            if (!batch)
                continue;
            batch->setDataVersion(dataVersion);
            QByteArray out;
            if (found) {
                QByteArray copy = data;
                uint16_t room = 0;
                void* into = batch->GetReadBuffer(&room);
                // Data larger than the command's own buffer is not copied. The window is still
                // stored then, with an empty blob.
                if (into && copy.size() <= room) {
                    std::memcpy(into, copy.constData(), size_t(copy.size()));
                    // The bytes are copied in as the file has them and flipped in place here; the
                    // write buffer is asked for only after that succeeds, since it is built from
                    // the flipped fields.
                    if (batch->ReleaseAndFlipReadBufferPtr(order, uint16_t(copy.size()))) {
                        uint16_t length = 0;
                        const auto* bytes =
                            static_cast<const char*>(batch->GetFlippedWriteBuffer(kByteOrderLittle, &length));
                        out = QByteArray(bytes, bytes ? length : 0);
                    }
                }
            }
            map.insert(QStringLiteral("commandBlob"), blobValue(out, kByteOrderLittle));
        }
        // Store numbers run one above the file's, so the window in record 0 is stored as 1.
        dictionaryToEntity(QStringLiteral("memorizedWindows"), map, {}, recNum + 1);
    }
}

// Mac files get two fixed codes instead of converted ones; Windows files are left alone here.
void CIndexToDB::convertSalesTaxCodes() {
    if (isWinFile())
        return;
    const struct {
        uint32_t recNum;
        const char* code;
        const char* description;
        bool taxable;
    } codes[] = {{1, "Tax", "Taxable Sales", true}, {2, "Non", "Non-Taxable Sales", false}};
    // The number is given both as a field and as the record number of the new object, and the two
    // must agree.
    for (const auto& c : codes)
        dictionaryToEntity(QStringLiteral("salesTaxCodes"),
                           {{QStringLiteral("code"), QString::fromLatin1(c.code)},
                            {QStringLiteral("tfdescription"), QString::fromLatin1(c.description)},
                            {QStringLiteral("isTaxable"), c.taxable},
                            {QStringLiteral("recNum"), qint64(c.recNum)}},
                           {}, c.recNum);
    // The order is stored apart from the codes, so a change to the table above has to be carried
    // over here by hand.
    const uint8_t order[] = {1, 0, 2, 0};
    writeBLOB(QStringLiteral("blobs"), kTaxCodeOrder, order, sizeof order, 1);
}

// Reads the toolbar by the path of the source file, not through the open database. No toolbar ends
// the step quietly, and one that cannot be archived is only logged, so neither stops the
// conversion.
void CIndexToDB::convertToolbar() {
    if (isWinFile())
        return;
    TFKVToolbarConversion conversion(ToolbarDefinition::bundled());
    const std::optional<QVariantMap> toolbar = conversion.convertKVToolbarSettings(source());
    if (!toolbar)
        return;
    QString error;
    const QByteArray archived = ArchivedData(*toolbar, &error);
    if (archived.isEmpty()) {
        ConsoleLog(QStringLiteral("The toolbar of %1 was not kept: %2").arg(source(), error));
        return;
    }
    // The blob is keyed by login name instead of a number, which ties the toolbar to the user who
    // runs the conversion.
    writeBLOB(QStringLiteral("toolbarSettings"), systemLoginName(), archived.constData(),
              uint32_t(archived.size()), 0);
}

// Rewrites the tagged buffer of 1099 categories record by record in little-endian order. The
// sequence is fixed: tag 1 with the count, tag 4, then a tag 2 and a tag 3 for each category.
// Nothing is written unless the whole sequence was copied.
void CIndexToDB::convert1099Categories() {
    QByteArray stored = rawRecord(kSingleRecordIndex, 0, k1099Categories);
    if (stored.isEmpty())
        return;
    const int order = CIndexFileByteOrder(*cfile());
    // The reader works on the bytes of the array above, which therefore has to outlive it and stay
    // unchanged in size.
    UTagBufReader reader(reinterpret_cast<uint8_t*>(stored.data()), size_t(stored.size()), order);
    UTagBufWriter writer(kByteOrderLittle);
    if (!reader.valid() || !writer.Alloc()) {
        TF_CONVERT_ERROR(*this, QStringLiteral("uTagReadBuf.GetNextTag failed"));
        return;
    }
    // One record of the expected tag, each field brought to byte order 1; false when the walk must end.
    const auto copy = [&](uint16_t expected, const DataDictInfo* layout, bool criterion, uint16_t* count) {
        UTag tag;
        // The version is tested as a signed number: 0 is refused, and so is 0xFFFF, which reads as
        // -1.
        if (!reader.GetNextTag(tag) || tag.tag != expected || int16_t(tag.version) <= 0) {
            TF_CONVERT_ERROR(*this, QStringLiteral("uTagReadBuf.GetNextTag failed"));
            return false;
        }
        const uint8_t* bytes = reader.GetNextRecord();
        // No bytes are fine for a record whose header announces none; it is copied as an empty
        // one.
        if (!bytes && tag.dataSize > 0) {
            TF_CONVERT_ERROR(*this, QStringLiteral("uTagReadBuf.GetNextRecord failed"));
            return false;
        }
        QByteArray record(reinterpret_cast<const char*>(bytes), bytes ? tag.dataSize : 0);
        if (layout) {
            // A record may be longer than its layout: the first part is swapped and the rest goes
            // along as it is. A little-endian file needs no swap.
            if (record.size() < layout->diskSize() ||
                (order != kByteOrderLittle && !layout->Swap(record.data(), size_t(layout->diskSize())))) {
                TF_CONVERT_ERROR(*this, QStringLiteral("uTagReadBuf.GetNextRecord failed"));
                return false;
            }
            // Read after the swap, hence little-endian whatever the file's order was.
            if (count)
                *count = LegacyLoad16(reinterpret_cast<const uint8_t*>(record.constData()), kByteOrderLittle);
        }
        if (criterion && record.size() >= 2) {
            // The criterion records its own byte order in its first field.
            auto* p = reinterpret_cast<uint8_t*>(record.data());
            const std::optional<EdListCritType> crit =
                EdListCritRead(nullptr, p, size_t(record.size()), order);
            // The criterion is rebuilt rather than swapped in place, so its length may change; the
            // new record header below takes its size from the result.
            const std::optional<std::vector<uint8_t>> out =
                crit ? EdListCritWrite(nullptr, *crit, kByteOrderLittle) : std::nullopt;
            if (!out) {
                TF_CONVERT_ERROR(*this, QStringLiteral("uTagReadBuf.GetNextRecord failed"));
                return false;
            }
            record = QByteArray(reinterpret_cast<const char*>(out->data()), qsizetype(out->size()));
        }
        NoFlipRecordBuffer buffer(record.data(), uint16_t(record.size()));
        // Every record goes out with version 1, whatever version it was read with.
        if (!writer.AddRecord({tag.tag, 1, uint16_t(record.size())}, record.isEmpty() ? nullptr : &buffer)) {
            TF_CONVERT_ERROR(*this, QStringLiteral("uTagWriteBuf.AddRecord failed"));
            return false;
        }
        // A cancelled conversion ends the walk like a failure, but reports no error.
        return !isCancelled();
    };
    const std::unique_ptr<DataDictInfo> list = CategoryListDiskType40_DD();
    const std::unique_ptr<DataDictInfo> category = CategoryDiskType40_DD();
    uint16_t n = 0;
    if (!copy(1, list.get(), false, &n) || !copy(4, nullptr, false, nullptr))
        return;
    // A count of 3 means six more records after the first two. Each must come in its place, since
    // the copy refuses any other tag.
    for (uint16_t k = 0; k < n; ++k) {
        if (!copy(2, category.get(), false, nullptr) || !copy(3, nullptr, true, nullptr))
            return;
    }
    uint16_t length = 0;
    const void* out = writer.GetFlippedWriteBuffer(kByteOrderLittle, &length);
    if (out && length > 0)
        writeBLOB(QStringLiteral("blobs"), k1099Categories, out, length, kByteOrderLittle);
}

// Stores the time activities of either kind of file. Windows files hold compressed records read
// through a field list, Mac files hold records of one fixed layout. In both, the date comes from
// the index key and overrides what the record's fields say.
void CIndexToDB::convertTimeType() {
    if (isWinFile()) {
        LegacyDataList list(FTimeActivityDataListInfo41());
        CompressedRecordBuffer buffer(list, nullptr, *cfile());
        DBIndex activities(*cfile(), kWinActivityIndex);
        CIndexDatabase walk(activities, buffer, *this);
        while (walk.Step() == kIORead && !isCancelled()) {
            // For 17 May 2001 the key is 0x07D10511: 0x11 is the day, 0x05 the month and 0x07D1
            // the year.
            const auto key = uint32_t(walk.GetLongKey());
            // The key is the activity's date: full year, month and day.
            const DateTypeWin day{uint8_t(key & 0xFF), uint8_t((key >> 8) & 0xFF), uint16_t(key >> 16)};
            dictionaryToEntity(
                QStringLiteral("activities"), buffer.fieldMap(),
                {{QStringLiteral("key"), qint64(key)}, {QStringLiteral("date"), dateObject(GetDate(day))}},
                walk.GetRecNum());
        }
        return;
    }
    const std::unique_ptr<DataDictInfo> layout = FTimeActivityFType40_DD();
    std::vector<uint8_t> disk(size_t(std::max<int16_t>(layout->diskSize(), 1)));
    NoFlipRecordBuffer buffer(disk.data(), uint16_t(disk.size()));
    DBIndex activities(*cfile(), kMacActivityIndex);
    CIndexDatabase walk(activities, buffer, *this);
    const int order = CIndexFileByteOrder(*cfile());
    while (walk.Step() == kIORead && !isCancelled()) {
        const QVariantMap map =
            layout->DiskToMem(order, kHostByteOrder, nullptr, disk.data(), layout->diskSize(), 0, false);
        std::fill(disk.begin(), disk.end(), 0);
        // Here the key is a date packed into 16 bits, so it is narrowed before unpacking.
        QVariantMap overrides{
            {QStringLiteral("date"), dateObject(DateType::FromPacked16(uint16_t(walk.GetNumericKey())))}};
        // A note number of 0 means no note, and the field is then left out. Other numbers travel
        // as decimal text.
        if (const qint64 note = map.value(QStringLiteral("wasNoteID")).toLongLong(); note != 0)
            overrides.insert(QStringLiteral("actNote"), QString::number(note));
        dictionaryToEntity(QStringLiteral("activities"), map, overrides, walk.GetRecNum());
    }
}

} // namespace convert
