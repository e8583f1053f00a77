// Feeds arbitrary stored blocks to the export's readers: memorized-report bodies translated into the other
// edition's layouts, year-to-date lists and W-2 adjustments, in the byte order the first byte picks (its
// second bit picks the reader). What a reader lets through must fit one record and go into a scratch record
// file of that edition; a translated body carries its own size in its header.

#include "FuzzSupport.h"

#include "convert/export/ExportMemReports.h"
#include "convert/export/ExportToOtherEdition.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyRecords.h"
#include "dict/gen/OthereditionLayouts.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace {

std::vector<uint8_t> gBuffer(convert::kLegacyMaxRecord);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    convert::InitDiskIO();
    const QString path = QString::fromUtf8(fuzz::ScratchFolder()) + QStringLiteral("/export.tfw");
    if (!convert::CINewFile(path, 0, 469, 15, 7, 101) ||
        convert::CIdbopen(convert::PDataFile(), path, gBuffer.data(), int(gBuffer.size()), 0, 2,
                          convert::GetIndexList(469)) != convert::kCiFound)
        __builtin_trap();
    return 0;
}

namespace {

void writeRecord(QByteArray bytes, int32_t key) {
    if (bytes.size() > 30000)
        __builtin_trap();
    NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
    convert::DBRecord record(convert::PDataFile(), 1, key, 1);
    if (!record.Write(buffer))
        __builtin_trap();
}

void report(const QByteArray& records, int order) {
    const QVariantMap header{{QStringLiteral("name"), QStringLiteral("Report")},
                             {QStringLiteral("version"), 1}};
    QByteArray out;
    if (convert::RemapMemRpt(header, records, order, 1, &out) != convert::MemRptResult::Translated)
        return;
    if (out.size() < 96 || out.size() > 30000)
        __builtin_trap();
    if (convert::LegacyLoad16(reinterpret_cast<const uint8_t*>(out.constData()) + 2, 1) !=
        uint16_t(out.size()))
        __builtin_trap();
    writeRecord(out, 27);
}

void yearToDate(const QByteArray& bytes, int order) {
    const std::optional<OtherPayItemYTD> list = convert::ExportYTDList(bytes, order);
    if (!list)
        return;
    if (list->numElements < 0 || list->numElements > 255 || (bytes.size() - 16) / 16 < list->numElements)
        __builtin_trap();
    const std::vector<uint8_t> disk = PayItemYTDDictInfo()->MemToDiskBytes(kHostByteOrder, 1, &*list);
    writeRecord(QByteArray(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size())), 3000);
}

void w2(const QByteArray& bytes, int order) {
    const std::optional<QByteArray> record = convert::ExportW2Adjustment(bytes, order, 1);
    if (!record)
        return;
    if (record->size() > bytes.size() + 4)
        __builtin_trap();
    if (record->size() <= 30000)
        writeRecord(*record, 3001);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t pick = in.byte();
    const int order = (pick & 1) ? 1 : 2;
    const auto rest = in.rest();
    const QByteArray bytes(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));
    switch ((pick >> 1) % 3) {
    case 0:
        report(bytes, order);
        break;
    case 1:
        yearToDate(bytes, order);
        break;
    default:
        w2(bytes, order);
        break;
    }
    return 0;
}
